// Hexadecimal digits and percent-encoded query values, as the score form, the browser addresses
// and the score server write and read them.
#pragma once

#include <string>
#include <string_view>

namespace protocol {

// Upper-case digits, as every hex text of ours is written.
inline constexpr char hexDigits[] = "0123456789ABCDEF";

// The value of a hexadecimal digit of either case, or -1.
int hexDigitValue(char c);

// `text` percent-encoded as one value of a URL query: every byte but the unreserved characters
// (letters, digits, "-", ".", "_", "~") and "@" becomes %XX, so a typed "&", "=", "#" or blank
// cannot change the address, while an e-mail address reads unchanged.
std::string encodeQueryValue(std::string_view text);

}  // namespace protocol
