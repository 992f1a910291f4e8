// The loopback HTTP server of the transport tests.
#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>

namespace testing_online {

namespace {

bool waitReadable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

std::string lower(std::string s) {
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
    addr.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener_, 8);
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
}

void LoopbackServer::queue(Response response) {
    std::lock_guard lock(mutex_);
    responses_.push_back(std::move(response));
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string LoopbackServer::header(const Request& request, const std::string& name) {
    std::string all = lower(request.headers);
    std::string key = "\r\n" + lower(name) + ":";
    auto pos = ("\r\n" + all).find(key);
    if (pos == std::string::npos) return {};
    std::size_t start = pos + key.size() - 2;
    std::size_t end = request.headers.find("\r\n", start);
    std::string value = request.headers.substr(start, end - start);
    value.erase(0, value.find_first_not_of(' '));
    return value;
}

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

void LoopbackServer::handle(int client) {
    std::string data;
    char buffer[4096];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::size_t headerEnd = std::string::npos;
    std::size_t contentLength = 0;
    while (std::chrono::steady_clock::now() < deadline && !stop_) {
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) break;
        if (!waitReadable(client, 50)) continue;
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        data.append(buffer, static_cast<std::size_t>(n));
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            Request probe;
            probe.headers = data.substr(0, headerEnd);
            std::string length = header(probe, "Content-Length");
            contentLength = length.empty() ? 0 : std::stoul(length);
        }
    }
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
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (!responses_.empty()) {
            response = std::move(responses_.front());
            responses_.pop_front();
        }
    }
    for (int waited = 0; waited < response.stallMs && !stop_; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " X\r\nContent-Length: " +
                        std::to_string(response.body.size()) +
                        "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + response.body;
    std::size_t sent = 0;
    while (sent < reply.size()) {
        ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    if (sent == reply.size()) ++answered_;
}

}  // namespace testing_online
