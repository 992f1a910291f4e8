// The loopback HTTP server of the transport tests.
#include "loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace onlinetest {

namespace {

// True when a read or accept would not block, which includes a peer that has closed. A timeout and
// a poll error both give false. With 0 ms it looks without waiting.
bool waitReadable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

std::string lower(std::string s) {
    // The parameter is unsigned because tolower is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

LoopbackServer::LoopbackServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below, so several
    // servers can run side by side.
    addr.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener_, 8);
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The thread starts last because serve uses the listener at once. From here on, the request
    // and response lists are shared and need the mutex.
    thread_ = std::thread([this] { serve(); });
}

// The order matters: the flag ends the loops, join waits for the thread, and the listener is
// closed once nobody polls it. The waits in the thread are short, so the join is too.
LoopbackServer::~LoopbackServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
}

// Replies go out in the order queued, one for each recorded request. When none is left, a default
// Response is sent.
void LoopbackServer::queue(Response response) {
    std::lock_guard lock(mutex_);
    responses_.push_back(std::move(response));
}

// Returns a copy made under the lock, so the caller can go through it while the thread adds more.
std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string LoopbackServer::header(const Request& request, const std::string& name) {
    std::string all = lower(request.headers);
    std::string key = "\r\n" + lower(name) + ":";
    // The added line break lets the first header match like the others. The search ignores case,
    // but the value is cut from the original text.
    auto pos = ("\r\n" + all).find(key);
    if (pos == std::string::npos) return {};
    // Takes off the two characters added in front. For "X" in "Host: a\r\nX: b" the match is at 9
    // and the key is 4 long, so the value starts at 11. On the last header, end is npos and the
    // value runs to the end of the text.
    std::size_t start = pos + key.size() - 2;
    std::size_t end = request.headers.find("\r\n", start);
    std::string value = request.headers.substr(start, end - start);
    value.erase(0, value.find_first_not_of(' '));
    return value;
}

// Clients are served one at a time. While handle stalls or trickles a reply, the next connection
// waits in the listener's queue.
void LoopbackServer::serve() {
    while (!stop_) {
        if (!waitReadable(listener_, 50)) continue;
        int client = accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        ++connections_;
        handle(client);
        close(client);
    }
}

// Timed by the clock, not by counting short sleeps: on a loaded machine each sleep overruns, and a
// pause meant to stay inside a client's idle limit would grow past it.
void LoopbackServer::pause(int ms) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Sleeps of at most 10 ms let a stop request cut a long pause short.
    while (!stop_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(10), until - std::chrono::steady_clock::now()));
}

void LoopbackServer::handle(int client) {
    std::string data;
    char buffer[4096];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::size_t headerEnd = std::string::npos;
    std::size_t contentLength = 0;
    while (std::chrono::steady_clock::now() < deadline && !stop_) {
        // The 4 is the blank line after the headers. With headerEnd at 120 and a length of 30, the
        // request is complete at 154 bytes.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) break;
        if (!waitReadable(client, 50)) continue;
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        // A client that closes or fails before its request is complete leaves no entry in the
        // list.
        if (n <= 0) return;
        data.append(buffer, static_cast<std::size_t>(n));
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            Request probe;
            probe.headers = data.substr(0, headerEnd);
            std::string length = header(probe, "Content-Length");
            contentLength = length.empty() ? 0 : std::stoul(length);
        }
    }
    // Without complete headers there is nothing to record. If the deadline passes with just the
    // body unfinished, the request goes on with the part that came.
    if (headerEnd == std::string::npos) return;

    Request request;
    std::size_t lineEnd = data.find("\r\n");
    std::string line = data.substr(0, lineEnd);
    request.method = line.substr(0, line.find(' '));
    std::size_t pathStart = line.find(' ') + 1;
    request.path = line.substr(pathStart, line.find(' ', pathStart) - pathStart);
    request.headers = data.substr(lineEnd + 2, headerEnd - lineEnd - 2);
    request.body = data.substr(headerEnd + 4, contentLength);

    Response response;
    {
        // The lock covers the two lists alone. Holding it through the pause and the sending would
        // block queue and requests for the length of a slow reply.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (!responses_.empty()) {
            response = std::move(responses_.front());
            responses_.pop_front();
        }
    }
    pause(response.stallMs);

    std::string head = "HTTP/1.1 " + std::to_string(response.status) +
                       " X\r\nContent-Length: " + std::to_string(response.body.size()) +
                       "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
    std::string reply = head + response.body;
    auto sendAll = [client](const char* data, std::size_t size) {
        std::size_t sent = 0;
        while (sent < size) {
            // send may take part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
            // into an error return, where SIGPIPE would end the whole test program.
            ssize_t n = send(client, data + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    };
    if (response.byteIntervalMs <= 0) {
        if (sendAll(reply.data(), reply.size())) ++answered_;
        return;
    }
    int one = 1;
    // Without this, the system could gather the single bytes into larger packets and spoil the
    // interval.
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Unless the headers are to trickle too, they go out in one piece and the loop starts at the
    // body.
    std::size_t first = response.trickleHeaders ? 0 : head.size();
    if (!sendAll(reply.data(), first)) return;
    for (std::size_t i = first; i < reply.size() && !stop_; ++i) {
        pause(response.byteIntervalMs);
        // A client that gave up shows as a failed send (or, on loopback, one more at most).
        if (!sendAll(reply.data() + i, 1)) return;
        if (waitReadable(client, 0)) {
            char probe;
            // A result of 0 means the client has closed its side. Peeking leaves any real data in
            // the socket.
            if (recv(client, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0) return;
        }
    }
    ++answered_;
}

LoopbackServer::FullBacklog::FullBacklog() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // The smallest queue, on a listener that does not accept, makes later clients hang while
    // connecting.
    listen(listener_, 0);
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Connections that are never accepted fill the queue; the first one whose connect does not
    // complete shows that the next one will not either.
    for (int i = 0; i < 16 && !full_; ++i) {
        // Non-blocking, since an ordinary connect would hang here as soon as the queue is full.
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        fillers_.push_back(fd);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) continue;
        pollfd p{fd, POLLOUT, 0};
        // A poll that times out after 200 ms means the connection is still pending, so the queue
        // is full. An answer in time means it had room, and the loop tries another.
        full_ = poll(&p, 1, 200) == 0;
    }
}

LoopbackServer::FullBacklog::~FullBacklog() {
    // The socket whose connect did not complete is in this list as well.
    for (int fd : fillers_) close(fd);
    close(listener_);
}

}  // namespace onlinetest
