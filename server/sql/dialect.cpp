/*
 * Rewrites SQL written once for both databases into one dialect's words, in a single pass from
 * left to right. Each turn of the loop consumes a literal, a parameter, a type word, a plain word
 * or one other character, so replaced text is not scanned again.
 */
#include "server/sql/dialect.h"

#include <cctype>
#include <string_view>

namespace server::sql {

namespace {

// The cast matters: isalnum is undefined for the negative values a plain char may hold.
bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

std::string translate(const Dialect& dialect, std::string_view sql) {
    const std::pair<std::string_view, const char*> words[] = {
        {"{serial}", dialect.serialKey}, {"{key}", dialect.integerKey}, {"{bigint}", dialect.bigint},
        {"{boolean}", dialect.boolean},  {"{bytes}", dialect.bytes},
    };
    std::string out;
    out.reserve(sql.size() + 16);
    int parameter = 0;
    for (std::size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        if (c == '\'') {  // a literal, through its closing quote ('' inside is two of them)
            const std::size_t end = sql.find('\'', i + 1);
            // A literal left open runs to the end of the text.
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end + 1;
            out.append(sql.substr(i, stop - i));
            i = stop;
            continue;
        }
        if (c == '?') {
            // Numbers follow the order of appearance, which is the order Query binds in: "a = ?
            // AND b = ?" becomes "a = $1 AND b = $2".
            out += dialect.numberedParameters ? "$" + std::to_string(++parameter) : "?";
            ++i;
            continue;
        }
        if (c == '{') {
            bool replaced = false;
            for (const auto& [word, type] : words)
                if (sql.substr(i).starts_with(word)) {
                    out += type;
                    i += word.size();
                    replaced = true;
                    break;
                }
            // A brace that opens no known type word is copied as it stands.
            if (replaced) continue;
        }
        if (wordChar(c) && (i == 0 || !wordChar(sql[i - 1]))) {
            std::size_t end = i;
            while (end < sql.size() && wordChar(sql[end])) ++end;
            // Whole words are compared, case and all, so IS_TRUE and true pass unchanged.
            const std::string_view word = sql.substr(i, end - i);
            if (word == "TRUE")
                out += dialect.trueWord;
            else if (word == "FALSE")
                out += dialect.falseWord;
            else
                out.append(word);
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace server::sql
