// Walks a text source of the generator as keyword lines: text after '#' is a comment, blank lines
// are skipped, and each line gives its first word and a stream of the rest.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace resgen {

class KeywordLines {
public:
    // Errors go to `error`, which must outlive the walk.
    KeywordLines(std::string_view text, std::string& error) : in_{std::string(text)}, error_(error) {}

    // Moves to the next line that has a keyword; false at the end, after which errors name line 0,
    // that is the source as a whole.
    bool next() {
        std::string line;
        while (std::getline(in_, line)) {
            ++lineNumber_;
            if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
            words_.clear();
            words_.str(line);
            if (words_ >> key_) return true;
        }
        lineNumber_ = 0;
        return false;
    }

    const std::string& key() const { return key_; }
    std::istringstream& words() { return words_; }
    int lineNumber() const { return lineNumber_; }

    // "line N: what", the form of every source error.
    std::string where(const std::string& what) const {
        return "line " + std::to_string(lineNumber_) + ": " + what;
    }
    // Sets the error to where(what); gives the empty result a parser returns on it.
    std::nullopt_t fail(const std::string& what) {
        error_ = where(what);
        return std::nullopt;
    }

private:
    std::istringstream in_;
    std::istringstream words_;
    std::string key_;
    int lineNumber_ = 0;
    std::string& error_;
};

}  // namespace resgen
