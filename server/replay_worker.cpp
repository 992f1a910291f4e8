// Replays in child processes: a fork and exec of the worker program, fed over pipes, killed at its
// deadline; a bounded queue in front of a fixed number of them.
#include "server/replay_worker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace server {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Runs the worker program once for each recording and turns whatever becomes of it into an
// outcome. replay() first gets a slot, or answers busy, and then calls run() outside the lock, so
// replays go on side by side. run() forks, feeds the recording and collects the answer in one poll
// loop, then reaps the child and judges its end before it parses the line. The mutex guards only
// the two counts, of running and of waiting replays.
constexpr bool limitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool limitAddressSpace = false;
#else
constexpr bool limitAddressSpace = true;
#endif
#else
constexpr bool limitAddressSpace = true;
#endif

constexpr const char* workerName = "kes-replay-worker";

}  // namespace

std::string findReplayWorker(const std::string& self) {
    char path[4096];
    // readlink adds no terminating zero, so the length it returns is what bounds the name. When
    // `self` is not a link, it is taken as the path itself.
    const ssize_t n = readlink(self.c_str(), path, sizeof path - 1);
    std::string program = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : self;
    // Without a slash rfind gives npos, and npos + 1 is 0: the directory is empty and the
    // candidates are relative to the current one.
    const std::string dir = program.substr(0, program.rfind('/') + 1);
    for (const std::string& candidate : {dir + workerName, dir + "../libexec/kes-server/" + workerName})
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    return {};
}

ProcessReplayWorker::ProcessReplayWorker(std::string program, WorkerLimits limits)
    : program_(std::move(program)), limits_(limits) {}

ReplayOutcome ProcessReplayWorker::replay(std::string_view recording) {
    ReplayOutcome busy;
    busy.kind = ReplayOutcome::Kind::busy;
    {
        std::unique_lock lock(mutex_);
        if (running_ >= limits_.concurrent) {
            // With the default limits, 4 replays run and 16 wait; the 21st caller is turned away
            // at once.
            if (waiting_ >= limits_.queued) return busy;
            ++waiting_;
            const bool free = slotFree_.wait_for(lock, std::chrono::seconds(limits_.wallSeconds),
                                                 [&] { return running_ < limits_.concurrent; });
            // Taken back on both ways out, after a timeout too, or the queue would slowly fill
            // with callers long gone.
            --waiting_;
            if (!free) return busy;
        }
        ++running_;
    }
    ReplayOutcome outcome = run(recording);
    {
        std::lock_guard lock(mutex_);
        --running_;
    }
    // One slot came free, so one waiter is enough to wake; it checks the count again under the
    // lock.
    slotFree_.notify_one();
    return outcome;
}

ReplayOutcome ProcessReplayWorker::run(std::string_view recording) {
    ReplayOutcome failed;
    failed.kind = ReplayOutcome::Kind::failed;
    if (program_.empty()) {
        failed.error = std::string("no ") + workerName + " beside the server";
        return failed;
    }

    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) {
        failed.error = "no pipe";
        return failed;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        failed.error = "no pipe";
        return failed;
    }
    // Everything the child needs is made before the fork: after it, only calls that are safe in
    // the child of a threaded process.
    char* argv[] = {program_.data(), nullptr};
    // The soft limit sends SIGXCPU, the hard one a second later SIGKILL: with 20 s, at 20 and 21.
    const rlimit cpu{static_cast<rlim_t>(limits_.cpuSeconds), static_cast<rlim_t>(limits_.cpuSeconds + 1)};
    const rlim_t bytes = static_cast<rlim_t>(limits_.addressSpaceMiB) << 20;
    const rlimit memory{bytes, bytes};
    const rlimit noCore{0, 0};
    const pid_t pid = fork();
    if (pid == 0) {
        // dup2 clears the close-on-exec flag on the copy, so the standard input and output survive
        // execv while the pipes' own descriptors do not.
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        // The server's sockets and database stay out of the child.
        close_range(3, ~0u, 0);
        setrlimit(RLIMIT_CPU, &cpu);
        setrlimit(RLIMIT_CORE, &noCore);
        if (limitAddressSpace && limits_.addressSpaceMiB > 0) setrlimit(RLIMIT_AS, &memory);
        execv(argv[0], argv);
        // Reached only when execv fails. _exit runs none of the server's exit handlers and flushes
        // none of its buffers in the copy.
        _exit(127);
    }
    // The parent must drop the child's ends: while it held the writing end of the answer pipe, it
    // would see no end of output.
    close(toChild[0]);
    close(fromChild[1]);
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        failed.error = "cannot start the worker";
        return failed;
    }
    // A blocking write of a long recording could hang past the deadline while the child is not
    // reading.
    fcntl(toChild[1], F_SETFL, O_NONBLOCK);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits_.wallSeconds);
    std::size_t written = 0;
    std::string out;
    int in = toChild[1];
    bool timedOut = false;
    while (true) {
        // Closing the pipe is what tells the worker that the recording is complete; an empty one
        // is closed on the first round.
        if (in >= 0 && written == recording.size()) {
            close(in);
            in = -1;
        }
        pollfd fds[2] = {{fromChild[0], POLLIN, 0}, {in, POLLOUT, 0}};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        if (poll(fds, in >= 0 ? 2 : 1, static_cast<int>(left)) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (in >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(in, recording.data() + written, recording.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EAGAIN) {
                close(in);  // the child stopped reading; its answer says why
                in = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            char buffer[4096];
            const ssize_t n = read(fromChild[0], buffer, sizeof buffer);
            if (n <= 0) break;
            // Past the cap the output is still read but dropped, so a talkative child does not
            // block on a full pipe.
            if (out.size() < 4096) out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    if (in >= 0) close(in);
    close(fromChild[0]);
    // Before the wait below, which has no time limit of its own.
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        failed.error = "over " + std::to_string(limits_.wallSeconds) + " s";
        return failed;
    }
    if (WIFSIGNALED(status)) {
        // A SIGKILL sent at the deadline was answered above, so one seen here is put down to the
        // hard CPU limit.
        const int sig = WTERMSIG(status);
        failed.error = sig == SIGXCPU || sig == SIGKILL ? "over its CPU time"
                                                        : "the worker ended on signal " + std::to_string(sig);
        return failed;
    }
    // A program that could not be executed ends here too, with status 127.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failed.error = "the worker failed (out of memory?)";
        return failed;
    }
    return parseOutcome(out.substr(0, out.find('\n')));
}

}  // namespace server
