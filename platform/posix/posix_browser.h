// platform::Browser as a chain of programs started without a shell: xdg-open, then $BROWSER,
// then the usual browsers.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/browser.h"

namespace platform::posix {

class PosixBrowser : public Browser {
public:
    // One program and its arguments per attempt. A word "%s" (or containing it) is replaced by
    // the address; without one the address is added as the last argument.
    using Chain = std::vector<std::vector<std::string>>;

    // The desktop's chain, $BROWSER read now.
    PosixBrowser();
    // `settleMs`: how long an attempt may take to fail. A program that exits with a failure in
    // that time passes the address on to the next one; one still running counts as started.
    explicit PosixBrowser(Chain chain, std::uint32_t settleMs = 2000);
    ~PosixBrowser() override;

    bool open(std::string_view address) override;

    // xdg-open, the entries of `browserEnv` (colon-separated, words split at blanks), then the
    // usual browsers.
    static Chain defaultChain(const char* browserEnv);

private:
    bool attempt(const std::vector<std::string>& words, std::string_view address);
    void reap();

    Chain chain_;
    std::uint32_t settleMs_;
    std::vector<pid_t> running_;  // started and not yet reaped
};

}  // namespace platform::posix
