// Starting a browser with posix_spawnp: no shell ever sees the address.
#include "platform/posix/posix_browser.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// Hands an address to the first program of a chain that accepts it. open tries the entries in
// order; attempt starts one without a shell, polls it until it exits or the settle time runs out,
// and reports whether the address counts as delivered. Children that outlast the wait are kept in
// running_, and reap collects them at the next open or at destruction, so finished ones do not
// pile up as zombies.
extern char** environ;

namespace platform::posix {

namespace {

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has unspecified content, so it is cleared before the next word.
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace

PosixBrowser::PosixBrowser() : PosixBrowser(defaultChain(std::getenv("BROWSER"))) {}

PosixBrowser::PosixBrowser(Chain chain, std::uint32_t settleMs)
    : chain_(std::move(chain)), settleMs_(settleMs) {}

// reap does not wait, so a browser that is still open neither delays the destructor nor is closed
// by it.
PosixBrowser::~PosixBrowser() { reap(); }

PosixBrowser::Chain PosixBrowser::defaultChain(const char* browserEnv) {
    Chain chain{{"xdg-open"}};
    if (browserEnv) {
        std::string entries(browserEnv);
        std::size_t start = 0;
        // For "a:b" start takes the values 0 and 2, then 4, which is past size 3 and ends the
        // loop. Empty entries, as in "a::b", yield no words and are skipped.
        while (start <= entries.size()) {
            std::size_t end = entries.find(':', start);
            if (end == std::string::npos) end = entries.size();
            auto words = splitWords(entries.substr(start, end - start));
            if (!words.empty()) chain.push_back(std::move(words));
            start = end + 1;
        }
    }
    for (const char* name :
         {"x-www-browser", "firefox", "chromium", "google-chrome", "epiphany-browser", "konqueror"})
        chain.push_back({name});
    return chain;
}

bool PosixBrowser::open(std::string_view address) {
    reap();
    for (const auto& words : chain_)
        if (!words.empty() && attempt(words, address)) return true;
    return false;
}

bool PosixBrowser::attempt(const std::vector<std::string>& words, std::string_view address) {
    std::vector<std::string> args;
    bool placed = false;
    for (const auto& w : words) {
        std::string arg = w;
        if (auto pos = arg.find("%s"); pos != std::string::npos) {
            arg.replace(pos, 2, address);
            placed = true;
        }
        args.push_back(std::move(arg));
    }
    if (!placed) args.emplace_back(address);
    std::vector<char*> argv;
    // The pointers refer into the strings of args, so they are taken only once args is complete; a
    // later push_back could move them.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;

    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(settleMs_);
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        // A non-zero exit or a death by signal within the settle time makes open try the next
        // entry.
        if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0) return true;  // reaped elsewhere: it did start
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    running_.push_back(pid);  // a browser that stays: reaped at a later call
    return true;
}

void PosixBrowser::reap() {
    std::erase_if(running_, [](pid_t pid) {
        int status = 0;
        // waitpid gives 0 only while the child runs; a collected child and one that is no longer
        // ours (-1) both leave the list.
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

}  // namespace platform::posix
