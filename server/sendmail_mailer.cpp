// Starting the mail program and feeding it one message.
#include "server/sendmail_mailer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace server {

SendmailMailer::SendmailMailer(std::string program, std::string from)
    : program_(std::move(program)), from_(std::move(from)) {}

bool SendmailMailer::send(const Mail& mail) {
    if (program_.empty()) return false;
    // The addresses were checked by the caller; a leading "-" still cannot become an option
    // after the "--".
    std::vector<std::string> args = {program_, "-i", "-f", from_, "--", mail.to};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[0]);
    if (rc != 0) {
        close(pipeFds[1]);
        return false;
    }
    std::string message = "From: " + from_ + "\nTo: " + mail.to + "\nSubject: " + mail.subject +
                          "\nMIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\n" + mail.body;
    // A program that exits early must not kill the server with SIGPIPE: MSG_NOSIGNAL is for
    // sockets only, so the signal is ignored process-wide in main().
    const char* p = message.data();
    std::size_t left = message.size();
    while (left > 0) {
        ssize_t n = write(pipeFds[1], p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    close(pipeFds[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (true) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return false;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return left == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace server
