// Writing the answer to a registration.
#include "protocol/registration_answer.h"

namespace protocol {

std::string writeRegistrationAnswer(std::int32_t code, std::int32_t version, std::string_view loginCode) {
    std::string answer = std::to_string(code) + "\n" + std::to_string(version) + "\n";
    if (!loginCode.empty()) answer += std::string(loginCode) + "\n";
    return answer;
}

}  // namespace protocol
