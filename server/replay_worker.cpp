// The replay worker: a fork and exec of the server program, fed over pipes, killed at its deadline.
#include "server/replay_worker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <vector>

#include "platform/zlib/zlib_compressor.h"
#include "replay/recording.h"
#include "resources/embedded.h"
#include "sim/replayer.h"

namespace server {

static_assert(maxRecordingBytes == replay::maxFileBytes, "the server takes what the reader reads");

namespace {

#if defined(__SANITIZE_ADDRESS__)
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

// The error text goes last on the line, the rest are numbers: no quoting needed.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

std::string formatOutcome(const ReplayOutcome& o) {
    switch (o.kind) {
    case ReplayOutcome::Kind::unreadable: return "unreadable " + oneLine(o.error) + "\n";
    case ReplayOutcome::Kind::replayed:
        return "replayed " + std::to_string(o.ok) + " " + std::to_string(o.finished) + " " +
               std::to_string(o.score) + " " + std::to_string(o.playTime) + " " + std::to_string(o.ticks) +
               " " + std::to_string(o.tickSpan) + " " + oneLine(o.error) + "\n";
    default: return "failed " + oneLine(o.error) + "\n";
    }
}

ReplayOutcome parseOutcome(std::string_view line) {
    ReplayOutcome o;
    std::istringstream in{std::string(line)};
    std::string kind;
    in >> kind;
    auto rest = [&] {
        std::string text;
        std::getline(in >> std::ws, text);
        return text;
    };
    if (kind == "unreadable") {
        o.kind = ReplayOutcome::Kind::unreadable;
        o.error = rest();
    } else if (kind == "replayed" &&
               in >> o.ok >> o.finished >> o.score >> o.playTime >> o.ticks >> o.tickSpan) {
        o.kind = ReplayOutcome::Kind::replayed;
        o.error = rest();
    } else {
        o.kind = ReplayOutcome::Kind::failed;
        o.error = "the worker gave no result";
    }
    return o;
}

int runReplayWorker(int input, int output) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    ssize_t n;
    while ((n = read(input, buffer, sizeof buffer)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > replay::maxFileBytes) break;
    }
    ReplayOutcome o;
    platform::zlib::ZlibCompressor zlib;
    std::string error;
    if (bytes.size() > replay::maxFileBytes) {
        o.kind = ReplayOutcome::Kind::unreadable;
        o.error = "longer than " + std::to_string(replay::maxFileBytes) + " bytes";
    } else if (auto recording = replay::decode(bytes, zlib, error)) {
        const sim::ReplayResult r = sim::replayGame(*recording, resources::embedded());
        const sim::TickTiming timing = sim::tickTiming(*recording);
        o.kind = ReplayOutcome::Kind::replayed;
        o.ok = r.ok;
        o.error = r.error;
        o.finished = r.finished;
        o.score = r.score;
        o.playTime = r.playTime;
        o.ticks = timing.ticks;
        o.tickSpan = timing.span;
    } else {
        o.kind = ReplayOutcome::Kind::unreadable;
        o.error = error;
    }
    const std::string line = formatOutcome(o);
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t w = write(output, line.data() + done, line.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return 1;
        done += static_cast<std::size_t>(w);
    }
    return 0;
}

ProcessReplayWorker::ProcessReplayWorker(std::string program, WorkerLimits limits)
    : program_(std::move(program)), limits_(limits) {}

ReplayOutcome ProcessReplayWorker::replay(std::string_view recording) {
    ReplayOutcome failed;
    failed.kind = ReplayOutcome::Kind::failed;
    if (running_.fetch_add(1) >= limits_.concurrent) {
        running_.fetch_sub(1);
        failed.kind = ReplayOutcome::Kind::busy;
        return failed;
    }
    struct Release {
        std::atomic<int>& n;
        ~Release() { n.fetch_sub(1); }
    } release{running_};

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
    std::string mode = "replay-worker";
    char* argv[] = {program_.data(), mode.data(), nullptr};
    const rlimit cpu{static_cast<rlim_t>(limits_.cpuSeconds), static_cast<rlim_t>(limits_.cpuSeconds + 1)};
    const rlim_t bytes = static_cast<rlim_t>(limits_.addressSpaceMiB) << 20;
    const rlimit memory{bytes, bytes};
    const rlimit noCore{0, 0};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        // The server's sockets and database stay out of the child.
        close_range(3, ~0u, 0);
        setrlimit(RLIMIT_CPU, &cpu);
        setrlimit(RLIMIT_CORE, &noCore);
        if (limitAddressSpace && limits_.addressSpaceMiB > 0) setrlimit(RLIMIT_AS, &memory);
        execv(argv[0], argv);
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        failed.error = "cannot start the worker";
        return failed;
    }
    fcntl(toChild[1], F_SETFL, O_NONBLOCK);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits_.wallSeconds);
    std::size_t written = 0;
    std::string out;
    int in = toChild[1];
    bool timedOut = false;
    while (true) {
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
            if (out.size() < 4096) out.append(buffer, static_cast<std::size_t>(n));
        }
    }
    if (in >= 0) close(in);
    close(fromChild[0]);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        failed.error = "over " + std::to_string(limits_.wallSeconds) + " s";
        return failed;
    }
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        failed.error = sig == SIGXCPU || sig == SIGKILL ? "over its CPU time"
                                                        : "the worker ended on signal " + std::to_string(sig);
        return failed;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failed.error = "the worker failed (out of memory?)";
        return failed;
    }
    return parseOutcome(out.substr(0, out.find('\n')));
}

}  // namespace server
