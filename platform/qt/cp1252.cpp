// Qt's strings to and from Windows-1252, through the one table the game keeps.
#include "platform/qt/cp1252.h"

#include "text/cp1252.h"

namespace platform::qt {

QString fromCp1252(std::string_view bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        out.append(QChar(static_cast<char16_t>(text::unicodeFromCp1252(b))));
    }
    return out;
}

std::string toCp1252(const QString& string) {
    std::string out;
    out.reserve(static_cast<std::size_t>(string.size()));
    for (QChar ch : string) {
        // A surrogate has no byte of its own: a character beyond the BMP becomes two "?".
        const auto byte = text::cp1252FromUnicode(ch.unicode());
        out += byte ? static_cast<char>(*byte) : '?';
    }
    return out;
}

}  // namespace platform::qt
