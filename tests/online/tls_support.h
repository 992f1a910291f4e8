// TLS pieces of the online tests: self-signed certificates made with the openssl program, and a
// small TLS server on 127.0.0.1 that answers every request with one body.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace onlinetest {

// Runs a program (found on PATH) to its end with standard output and error thrown away; its
// exit status, or -1 when it could not be started.
inline int runQuietly(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &status, 0);
        status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

// A self-signed certificate (which is its own authority) and its key, in `dir` as
// <name>.pem and <name>.key. `altNames` is the subjectAltName list, e.g. "IP:127.0.0.1".
struct Certificate {
    std::string cert, key;
    bool made = false;
};

inline Certificate makeCertificate(const std::filesystem::path& dir, const std::string& name,
                                   const std::string& altNames) {
    Certificate c{(dir / (name + ".pem")).string(), (dir / (name + ".key")).string()};
    c.made = runQuietly({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", "/CN=" + name,
                         "-addext", "subjectAltName=" + altNames, "-keyout", c.key, "-out", c.cert}) == 0;
    return c;
}

// tests/online/fixtures/tls_answer_server.py as a child process: listens on a free port of
// 127.0.0.1 and stops when this object closes its standard input.
class TlsAnswerServer {
public:
    TlsAnswerServer(const Certificate& certificate, const std::string& body) {
        std::string script = std::string(KES_SOURCE_DIR) + "/tests/online/fixtures/tls_answer_server.py";
        std::vector<std::string> args = {"python3", script, certificate.cert, certificate.key, body};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return;
        if (pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        // The first line is the port; a server that has not said it within 10 s failed.
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid_ > 0 && line.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[64];
            ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        if (line.find('\n') != std::string::npos) port_ = static_cast<std::uint16_t>(std::stoi(line));
    }

    ~TlsAnswerServer() {
        if (input_ >= 0) ::close(input_);
        if (pid_ <= 0) return;
        // Closing its input ends it; a server that hangs is killed after two seconds.
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            usleep(10000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    TlsAnswerServer(const TlsAnswerServer&) = delete;
    TlsAnswerServer& operator=(const TlsAnswerServer&) = delete;

    std::uint16_t port() const { return port_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace onlinetest
