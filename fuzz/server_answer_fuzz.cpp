// The score server's answer: any bytes give a result code, a version and a bounded message, and
// an answer without a leading number never reads as a code the dialog acts on.
#include <string_view>

#include "fuzz_check.h"
#include "online/score_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const online::ServerAnswer answer = online::interpretAnswer(text);
    KES_FUZZ_CHECK(answer.message.size() <= online::RegistrationRecord::messageCapacity);
    KES_FUZZ_CHECK(text.find(answer.message) != std::string_view::npos);
    std::size_t i = text.find_first_not_of(" \t\r\n");
    if (i != std::string_view::npos && (text[i] == '+' || text[i] == '-')) ++i;
    const bool leadingNumber = i < text.size() && text[i] >= '0' && text[i] <= '9';
    if (!leadingNumber) KES_FUZZ_CHECK(answer.resultCode == online::resultcode::unreadableAnswer);
    return 0;
}
