// libcurl behind platform::HttpClient. Built against <curl/curl.h> for its types and constants,
// but the library itself is opened with dlopen, so the game starts and plays without it.
#include "platform/curl/curl_http_client.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace platform::curl {

namespace {

// Error numbers of the library are moved into a range of their own, so that no failure can be
// read as one of the score server's answer codes.
constexpr std::int32_t transportBase = 12000;

using SteadyClock = std::chrono::steady_clock;

}  // namespace

// Every function the client calls, looked up once by name. The types come from the header, so a
// mismatch with the library's interface is a compile error, not a crash.
struct CurlHttpClient::Api {
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_perform) easyPerform;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_easy_strerror) easyStrerror;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
    decltype(&curl_url) url;
    decltype(&curl_url_set) urlSet;
    decltype(&curl_url_get) urlGet;
    decltype(&curl_url_cleanup) urlCleanup;
    decltype(&curl_free) free;
};

namespace {

struct ReplySink {
    std::string* data;
    std::size_t limit;
    bool capped = false;
};

extern "C" std::size_t writeReply(char* ptr, std::size_t size, std::size_t count, void* userdata) {
    auto* sink = static_cast<ReplySink*>(userdata);
    std::size_t n = size * count;
    std::size_t room = sink->limit - sink->data->size();
    if (n > room) {
        // The answer is read once, up to the limit; what follows is not wanted, and stopping the
        // transfer here is the only way to leave it unread.
        sink->data->append(ptr, room);
        sink->capped = true;
        return 0;
    }
    sink->data->append(ptr, n);
    return n;
}

// The idle watch: libcurl has no limit on the time between two bytes (its low-speed check and
// its progress counters see neither header bytes nor TLS records), so the bytes are counted on
// the sockets themselves, which libcurl reports as it creates them. The watch starts once the
// connection stands: until then the connect time-out alone applies.
struct IdleWatch {
    const CurlHttpClient::Api* api;
    CURL* handle;
    std::chrono::milliseconds limit;
    std::vector<curl_socket_t> sockets;
    bool connected = false;
    std::uint64_t lastBytes = 0;
    SteadyClock::time_point lastActivity{};
    bool idledOut = false;
    const std::atomic<bool>* aborted = nullptr;  // the player gave the attempt up
};

extern "C" int noteSocket(void* userdata, curl_socket_t socket, curlsocktype) {
    auto* w = static_cast<IdleWatch*>(userdata);
    if (std::find(w->sockets.begin(), w->sockets.end(), socket) == w->sockets.end())
        w->sockets.push_back(socket);
    return CURL_SOCKOPT_OK;
}

// Bytes received plus bytes the peer acknowledged, or nullopt while no connection stands. A
// kernel whose TCP_INFO lacks the byte counts (before Linux 4.1) leaves `progress`, libcurl's
// own body figures, as the next best measure.
std::optional<std::uint64_t> bytesMoved(const IdleWatch& w, std::uint64_t progress) {
    curl_off_t connectedAfter = 0;
    if (w.api->easyGetinfo(w.handle, CURLINFO_CONNECT_TIME_T, &connectedAfter) != CURLE_OK ||
        connectedAfter <= 0)
        return std::nullopt;
    std::uint64_t total = 0;
    bool counted = false;
    for (curl_socket_t socket : w.sockets) {
        // A socket of a failed attempt is closed by now and answers nothing.
        tcp_info info{};
        socklen_t length = sizeof info;
        if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
            length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
            continue;
        total += info.tcpi_bytes_received + info.tcpi_bytes_acked;
        counted = true;
    }
    return counted ? total : progress;
}

// Called by libcurl often while bytes move and about once a second while none do.
extern "C" int watchProgress(void* userdata, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* w = static_cast<IdleWatch*>(userdata);
    if (w->aborted && w->aborted->load()) return 1;
    auto now = SteadyClock::now();
    std::optional<std::uint64_t> bytes = bytesMoved(*w, static_cast<std::uint64_t>(down + up));
    if (!bytes) return 0;
    if (!w->connected || *bytes != w->lastBytes) {
        w->connected = true;
        w->lastBytes = *bytes;
        w->lastActivity = now;
        return 0;
    }
    if (now - w->lastActivity > w->limit) {
        w->idledOut = true;
        return 1;
    }
    return 0;
}

}  // namespace

CurlHttpClient::CurlHttpClient(CurlOptions options) : options_(std::move(options)) {}

CurlHttpClient::~CurlHttpClient() { close(); }

platform::HttpLoadStatus CurlHttpClient::load() {
    platform::HttpLoadStatus status;
    if (api_) {
        status.ok = true;
        status.library = libraryLoaded_;
        return status;
    }
    // A missing library is reported under the first name; a library that loads but lacks a
    // function is the more telling failure and is reported instead.
    const std::vector<std::string>& candidates = options_.libraries;
    if (!candidates.empty()) status.library = candidates.front();

    for (const std::string& name : candidates) {
        void* lib = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) continue;
        auto api = std::make_unique<Api>();
        struct Entry {
            const char* name;
            void** slot;
        };
        // Looked up in this order; the first one missing is reported.
        const Entry entries[] = {
            {"curl_easy_init", reinterpret_cast<void**>(&api->easyInit)},
            {"curl_easy_setopt", reinterpret_cast<void**>(&api->easySetopt)},
            {"curl_easy_perform", reinterpret_cast<void**>(&api->easyPerform)},
            {"curl_easy_getinfo", reinterpret_cast<void**>(&api->easyGetinfo)},
            {"curl_easy_cleanup", reinterpret_cast<void**>(&api->easyCleanup)},
            {"curl_easy_strerror", reinterpret_cast<void**>(&api->easyStrerror)},
            {"curl_slist_append", reinterpret_cast<void**>(&api->slistAppend)},
            {"curl_slist_free_all", reinterpret_cast<void**>(&api->slistFreeAll)},
            {"curl_url", reinterpret_cast<void**>(&api->url)},
            {"curl_url_set", reinterpret_cast<void**>(&api->urlSet)},
            {"curl_url_get", reinterpret_cast<void**>(&api->urlGet)},
            {"curl_url_cleanup", reinterpret_cast<void**>(&api->urlCleanup)},
            {"curl_free", reinterpret_cast<void**>(&api->free)},
        };
        const char* missing = nullptr;
        for (const Entry& e : entries) {
            void* sym = dlsym(lib, e.name);
            if (!sym) {
                missing = e.name;
                break;
            }
            *e.slot = sym;
        }
        if (missing) {
            // Incomplete: not kept, so the next attempt loads and looks up again.
            dlclose(lib);
            if (status.function.empty()) {
                status.library = name;
                status.function = missing;
            }
            continue;
        }
        library_ = lib;
        libraryLoaded_ = name;
        api_ = std::move(api);
        status = {true, name, ""};
        return status;
    }
    return status;
}

void CurlHttpClient::fail(std::int32_t code, std::string text) {
    lastError_.code = code;
    lastError_.text = std::move(text);
}

bool CurlHttpClient::openSession(std::string_view userAgent) {
    if (!api_) {
        fail(transportBase + CURLE_FAILED_INIT, "the internet library is not loaded");
        return false;
    }
    close();
    aborted_ = false;
    easy_ = api_->easyInit();
    if (!easy_) {
        fail(transportBase + CURLE_FAILED_INIT, api_->easyStrerror(CURLE_FAILED_INIT));
        return false;
    }
    userAgent_ = userAgent;
    return true;
}

bool CurlHttpClient::connect(std::string_view host, std::uint16_t port, bool tls) {
    if (!easy_) {
        fail(transportBase + CURLE_FAILED_INIT, "no open session");
        return false;
    }
    // The host comes from the build or the environment; a character that would end the host
    // part of the URL must not smuggle in a path, a user or another port.
    bool valid = !host.empty() && port != 0 && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-' || c == '_';
    });
    if (!valid) {
        fail(transportBase + CURLE_URL_MALFORMAT, "invalid host name");
        return false;
    }
    host_ = host;
    port_ = port;
    tls_ = tls;
    return true;
}

std::optional<std::string> CurlHttpClient::post(std::string_view path, std::string_view header,
                                                std::string_view body, std::size_t maxReply) {
    if (!easy_ || host_.empty()) {
        fail(transportBase + CURLE_FAILED_INIT, "not connected");
        return std::nullopt;
    }
    std::string url = (tls_ ? "https://" : "http://") + host_ + ":" + std::to_string(port_);
    url.append(path);
    std::string headerLine(header);
    std::string bodyCopy(body);
    std::string reply;
    ReplySink sink{&reply, maxReply};
    CURL* h = easy_;
    IdleWatch watch{};
    watch.api = api_.get();
    watch.handle = h;
    watch.limit = std::chrono::milliseconds(options_.idleTimeoutMs);
    watch.aborted = &aborted_;
    if (aborted_) {
        fail(transportBase + CURLE_ABORTED_BY_CALLBACK, "aborted");
        return std::nullopt;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The request carries the one extra header line and nothing of the library's own making:
    // empty "Expect:" and "Accept:" entries remove the "Expect: 100-continue" libcurl adds to a
    // longer body and the "Accept: */*" it adds to every request.
    curl_slist* headers = nullptr;
    for (const char* line : {headerLine.c_str(), "Expect:", "Accept:"}) {
        curl_slist* longer = api_->slistAppend(headers, line);
        if (!longer) {
            if (headers) api_->slistFreeAll(headers);
            fail(transportBase + CURLE_OUT_OF_MEMORY, api_->easyStrerror(CURLE_OUT_OF_MEMORY));
            return std::nullopt;
        }
        headers = longer;
    }
    api_->easySetopt(h, CURLOPT_URL, url.c_str());
    api_->easySetopt(h, CURLOPT_USERAGENT, userAgent_.c_str());
    api_->easySetopt(h, CURLOPT_NOSIGNAL, 1L);
    api_->easySetopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    api_->easySetopt(h, CURLOPT_POST, 1L);
    api_->easySetopt(h, CURLOPT_POSTFIELDS, bodyCopy.data());
    api_->easySetopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(bodyCopy.size()));
    api_->easySetopt(h, CURLOPT_HTTPHEADER, headers);
    api_->easySetopt(h, CURLOPT_WRITEFUNCTION, &writeReply);
    api_->easySetopt(h, CURLOPT_WRITEDATA, &sink);
    // Only the scheme asked for, never a redirect, and a certificate that must check out: the
    // library's defaults already verify, but they are the whole protection, so they are stated.
    api_->easySetopt(h, CURLOPT_PROTOCOLS_STR, tls_ ? "https" : "http");
    api_->easySetopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    api_->easySetopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    api_->easySetopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    api_->easySetopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!options_.caFile.empty()) {
        // The given authorities alone: the system's folder of certificates is not consulted.
        api_->easySetopt(h, CURLOPT_CAINFO, options_.caFile.c_str());
        api_->easySetopt(h, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    }
    api_->easySetopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeoutMs));
    api_->easySetopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.overallTimeoutMs));
    api_->easySetopt(h, CURLOPT_NOPROGRESS, 0L);
    api_->easySetopt(h, CURLOPT_XFERINFOFUNCTION, &watchProgress);
    api_->easySetopt(h, CURLOPT_XFERINFODATA, &watch);
    api_->easySetopt(h, CURLOPT_SOCKOPTFUNCTION, &noteSocket);
    api_->easySetopt(h, CURLOPT_SOCKOPTDATA, &watch);
    // Every post makes its own connection, so the watch sees the socket it is made on.
    api_->easySetopt(h, CURLOPT_FORBID_REUSE, 1L);

    CURLcode rc = api_->easyPerform(h);
    long status = 0;
    api_->easyGetinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // The handle is reused by the next post of this session: nothing may point into this frame.
    api_->easySetopt(h, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    api_->easySetopt(h, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    api_->easySetopt(h, CURLOPT_POSTFIELDS, static_cast<char*>(nullptr));
    api_->easySetopt(h, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
    api_->easySetopt(h, CURLOPT_XFERINFODATA, static_cast<void*>(nullptr));
    api_->easySetopt(h, CURLOPT_NOPROGRESS, 1L);
    api_->easySetopt(h, CURLOPT_SOCKOPTFUNCTION, static_cast<curl_sockopt_callback>(nullptr));
    api_->easySetopt(h, CURLOPT_SOCKOPTDATA, static_cast<void*>(nullptr));
    api_->slistFreeAll(headers);

    if (rc == CURLE_ABORTED_BY_CALLBACK && !watch.idledOut) {
        fail(transportBase + CURLE_ABORTED_BY_CALLBACK, "aborted");
        return std::nullopt;
    }
    if (rc == CURLE_ABORTED_BY_CALLBACK && watch.idledOut) {
        fail(transportBase + CURLE_OPERATION_TIMEDOUT,
             "no byte moved for " + std::to_string(options_.idleTimeoutMs) + " ms");
        return std::nullopt;
    }
    if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && sink.capped)) {
        fail(transportBase + rc, errorBuffer[0] ? std::string(errorBuffer) : api_->easyStrerror(rc));
        return std::nullopt;
    }
    if (status < 200 || status > 299) {
        fail(static_cast<std::int32_t>(status), "HTTP status " + std::to_string(status));
        return std::nullopt;
    }
    return reply;
}

void CurlHttpClient::close() {
    if (easy_ && api_) api_->easyCleanup(easy_);
    easy_ = nullptr;
    host_.clear();
    port_ = 0;
    tls_ = false;
}

void CurlHttpClient::abort() { aborted_ = true; }

platform::HttpError CurlHttpClient::lastError() const { return lastError_; }

std::optional<std::string> CurlHttpClient::canonicalizeUrl(std::string_view url) {
    if (!api_) return std::nullopt;
    CURLU* u = api_->url();
    if (!u) return std::nullopt;
    std::string input(url);
    std::optional<std::string> result;
    char* out = nullptr;
    if (api_->urlSet(u, CURLUPART_URL, input.c_str(), CURLU_URLENCODE) == CURLUE_OK &&
        api_->urlGet(u, CURLUPART_URL, &out, 0) == CURLUE_OK && out) {
        result = std::string(out);
    }
    if (out) api_->free(out);
    api_->urlCleanup(u);
    return result;
}

}  // namespace platform::curl
