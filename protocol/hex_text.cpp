// Hexadecimal digits and percent-encoding.
#include "protocol/hex_text.h"

namespace protocol {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string encodeQueryValue(std::string_view text) {
    std::string out;
    for (char ch : text) {
        // Without the cast, a byte above 0x7F could be negative where char is signed, and c >> 4
        // would index before the start of hexDigits.
        auto c = static_cast<unsigned char>(ch);
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~' || c == '@';
        if (keep) {
            out.push_back(ch);
        } else {
            // "%" itself is not kept, so "50% a" becomes "50%25%20a" and stays unambiguous.
            out.push_back('%');
            out.push_back(hexDigits[c >> 4]);
            out.push_back(hexDigits[c & 0x0F]);
        }
    }
    return out;
}

}  // namespace protocol
