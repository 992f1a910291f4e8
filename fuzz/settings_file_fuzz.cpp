// Settings files: what the store writes back reads as the same values and keeps every line it
// could not read, byte for byte, however often it is rewritten.
#include <string>

#include "fuzz_check.h"
#include "platform/posix/file_store.h"

namespace {

using platform::posix::FileStore;

constexpr const char* settingsKey = "SOFTWARE\\ovista\\Kelvara_Energy_Saver";

FileStore::Parsed parse(const std::string& text) {
    return FileStore::parse({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

bool same(const FileStore::Parsed& a, const FileStore::Parsed& b) {
    if (a.entries.size() != b.entries.size() || a.unreadable != b.unreadable) return false;
    for (std::size_t i = 0; i < a.entries.size(); ++i)
        if (a.entries[i].name != b.entries[i].name || a.entries[i].value.type != b.entries[i].value.type ||
            a.entries[i].value.data != b.entries[i].value.data)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto first = FileStore::parse({data, size});
    for (const auto& e : first.entries) {
        if (e.value.type == platform::ValueType::Number32) KES_FUZZ_CHECK(e.value.data.size() == 4);
        if (e.value.type == platform::ValueType::Text)
            KES_FUZZ_CHECK(!e.value.data.empty() && e.value.data.back() == 0);
    }
    const std::string written = FileStore::format(settingsKey, first);
    const auto second = parse(written);
    KES_FUZZ_CHECK(same(first, second));
    KES_FUZZ_CHECK(FileStore::format(settingsKey, second) == written);
    return 0;
}
