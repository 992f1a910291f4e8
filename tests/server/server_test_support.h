// Shared pieces of the server tests: a temporary folder, a score form as the game builds it, a
// mailer that keeps what it is given, and the real kes-server started as a process.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "online/score_form.h"
#include "protocol/counter_cells.h"
#include "server/core/mailer.h"

// Tests reach the score server through these pieces either in process or over a real port.
// gameForm builds a form with the game's own builder, and withField then alters one field and
// leaves the rest, so that a single check fails. ServerProcess's constructor returns once the port
// is known from the log, the program has ended or twenty seconds have passed. Check running()
// before using host(), since the port stays 0 after a failed start.
extern char** environ;

namespace servertest {

inline constexpr protocol::ScrambleKey testKey = {0x4B, 0x65, 0x6C, 0x76, 0x61, 0x72, 0x61, 0x21};

class TempDir {
public:
    TempDir() {
        // mkdtemp writes the folder's final name over the X's, so it needs a string it may change.
        std::string pattern = (std::filesystem::temp_directory_path() / "kes-server-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The form the game posts for `score` by `user`, with every check consistent.
inline std::string gameForm(const std::string& user, const std::string& password, std::int32_t score,
                            const protocol::ScrambleKey& key = testKey, std::int32_t gameTime = 61000) {
    online::RegistrationRecord r;
    r.userName = user;
    r.password = password;
    r.score = score;
    r.gameTime = gameTime;
    r.totalTime = 3600000;
    r.checks = protocol::CounterCells::encode(score < 0 ? -score : score);
    protocol::Fingerprint fp{98, "CPU INTEL PENTIUM Ver 6.1 Build 0", 0x1234ABCD, 250000,
                             "67452301-AB89-EFCD-0123-456789ABCDEF"};
    return online::buildScoreForm(r, fp, key);
}

// `form` with the value of `field` replaced by the scrambled `plain`.
inline std::string withField(std::string form, const std::string& field, const std::string& plain,
                             const protocol::ScrambleKey& key = testKey) {
    std::string body = "&" + form;
    std::size_t at = body.find("&" + field + "=") + field.size() + 2;
    std::size_t end = body.find('&', at);
    body.replace(at, end == std::string::npos ? std::string::npos : end - at,
                 field == "f2" ? plain : protocol::scramble(plain, key));
    return body.substr(1);
}

class RecordingMailer : public server::Mailer {
public:
    bool configured() const override { return on; }
    // The mail is kept whatever works says, so sent also counts mails reported as failed.
    bool send(const server::Mail& mail) override {
        std::lock_guard lock(mutex);
        sent.push_back(mail);
        return works;
    }
    bool on = true;
    bool works = true;
    std::mutex mutex;
    std::vector<server::Mail> sent;
};

// The kes-server program on a free loopback port, with its standard error in a file.
class ServerProcess {
public:
    explicit ServerProcess(std::vector<std::string> args, const std::string& logFile,
                           const std::string& binary = KES_BINARY_DIR "/server/kes-server")
        : log_(logFile) {
        std::vector<std::string> all = {binary, "--port", "0"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (pid_ > 0 && port_ == 0 && std::chrono::steady_clock::now() < deadline) {
            std::string text = log();
            std::size_t at = text.find("listening on ");
            if (at != std::string::npos) {
                std::size_t colon = text.find(':', text.find("//", at) + 2);
                std::size_t end = text.find(' ', colon);
                if (colon != std::string::npos && end != std::string::npos)
                    port_ = std::stoi(text.substr(colon + 1, end - colon - 1));
            }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~ServerProcess() { stop(); }

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    bool running() const { return pid_ > 0 && port_ > 0; }
    // The exit status when the program ended by itself at start-up.
    int exitStatus() const { return exitStatus_; }
    std::string log() const {
        std::ifstream in(log_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // SIGTERM and wait; the exit status.
    int stop() { return end(SIGTERM); }
    // As a crash would end it.
    void kill9() { end(SIGKILL); }

private:
    // Later calls return the stored status. A program ended by the signal gives 128 plus its
    // number, so kill9 leaves 137.
    int end(int sig) {
        if (pid_ <= 0) return exitStatus_;
        kill(pid_, sig);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exitStatus_;
    }

    std::string log_;
    pid_t pid_ = -1;
    int port_ = 0;
    int exitStatus_ = -1;
};

}  // namespace servertest
