// libcurl behind platform::HttpClient. The few libcurl types and constants used are declared
// here, as libcurl documents them, because only the run-time library is installed.
#include "platform/curl/curl_http_client.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace curlplatform {

namespace {

using CurlCode = int;
using CurlOption = int;
using CurlInfo = int;
using CurlUCode = int;
struct CurlSlist {
    char* data;
    CurlSlist* next;
};

constexpr CurlCode kCurleOk = 0;
constexpr CurlCode kCurleFailedInit = 2;
constexpr CurlCode kCurleWriteError = 23;
constexpr CurlCode kCurleOutOfMemory = 27;
constexpr CurlCode kCurleOperationTimedOut = 28;
constexpr CurlCode kCurleAbortedByCallback = 42;

constexpr CurlOption kOptWriteData = 10001;
constexpr CurlOption kOptUrl = 10002;
constexpr CurlOption kOptErrorBuffer = 10010;
constexpr CurlOption kOptPostFields = 10015;
constexpr CurlOption kOptUserAgent = 10018;
constexpr CurlOption kOptNoProgress = 43;
constexpr CurlOption kOptXferInfoData = 10057;
constexpr CurlOption kOptXferInfoFunction = 20219;
constexpr CurlOption kOptHttpHeader = 10023;
constexpr CurlOption kOptPost = 47;
constexpr CurlOption kOptPostFieldSize = 60;
constexpr CurlOption kOptNoSignal = 99;
constexpr CurlOption kOptWriteFunction = 20011;
constexpr CurlOption kOptConnectTimeoutMs = 156;
constexpr CurlInfo kInfoResponseCode = 0x200000 + 2;

constexpr int kUrlPartUrl = 0;
constexpr unsigned kUrlEncode = 1u << 7;

constexpr std::size_t kErrorSize = 256;  // CURL_ERROR_SIZE

// Error numbers of the library are moved into a range of their own, so that no failure can be
// read as one of the score server's answer codes.
constexpr std::int32_t kTransportBase = 12000;

using SteadyClock = std::chrono::steady_clock;

struct ReplySink {
    std::string* data;
    std::size_t limit;
    bool capped = false;
    // The receive time-out: how long the transfer may go without a byte moving either way.
    std::chrono::milliseconds idleLimit{0};
    SteadyClock::time_point lastActivity = SteadyClock::now();
    std::int64_t lastDown = 0;
    std::int64_t lastUp = 0;
    bool idledOut = false;
    const std::atomic<bool>* aborted = nullptr;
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

// The library calls this often (at least once a second) during a transfer; it ends a transfer
// that has stalled, as the receive time-out of the Windows library did.
extern "C" int watchProgress(void* userdata, std::int64_t, std::int64_t down, std::int64_t,
                             std::int64_t up) {
    auto* sink = static_cast<ReplySink*>(userdata);
    if (sink->aborted && sink->aborted->load()) return 1;
    auto now = SteadyClock::now();
    if (down != sink->lastDown || up != sink->lastUp) {
        sink->lastDown = down;
        sink->lastUp = up;
        sink->lastActivity = now;
        return 0;
    }
    if (now - sink->lastActivity > sink->idleLimit) {
        sink->idledOut = true;
        return 1;
    }
    return 0;
}

}  // namespace

struct CurlHttpClient::Api {
    void* (*easyInit)();
    CurlCode (*easySetopt)(void*, CurlOption, ...);
    CurlCode (*easyPerform)(void*);
    CurlCode (*easyGetinfo)(void*, CurlInfo, ...);
    void (*easyCleanup)(void*);
    const char* (*easyStrerror)(CurlCode);
    CurlSlist* (*slistAppend)(CurlSlist*, const char*);
    void (*slistFreeAll)(CurlSlist*);
    void* (*url)();
    CurlUCode (*urlSet)(void*, int, const char*, unsigned);
    CurlUCode (*urlGet)(void*, int, char**, unsigned);
    void (*urlCleanup)(void*);
    void (*free)(void*);
};

CurlHttpClient::CurlHttpClient(CurlOptions options) : options_(std::move(options)) {}

CurlHttpClient::~CurlHttpClient() { close(); }

platform::HttpLoadStatus CurlHttpClient::load() {
    platform::HttpLoadStatus status;
    status.library = options_.libraryName;
    if (api_) {
        status.ok = true;
        return status;
    }
    void* lib = dlopen(options_.libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) return status;

    auto api = std::make_unique<Api>();
    // Looked up in this order; the first one missing is reported.
    struct Entry {
        const char* name;
        void** slot;
    };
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
    for (const Entry& e : entries) {
        void* sym = dlsym(lib, e.name);
        if (!sym) {
            // Incomplete: not kept, so the next attempt loads and looks up again.
            dlclose(lib);
            status.function = e.name;
            return status;
        }
        *e.slot = sym;
    }
    library_ = lib;
    api_ = std::move(api);
    status.ok = true;
    return status;
}

void CurlHttpClient::fail(std::int32_t code, std::string text) {
    lastError_.code = code;
    lastError_.text = std::move(text);
}

bool CurlHttpClient::openSession(std::string_view userAgent) {
    if (!api_) {
        fail(kTransportBase + kCurleFailedInit, "the internet library is not loaded");
        return false;
    }
    close();
    aborted_ = false;
    easy_ = api_->easyInit();
    if (!easy_) {
        fail(kTransportBase + kCurleFailedInit, api_->easyStrerror(kCurleFailedInit));
        return false;
    }
    userAgent_ = userAgent;
    return true;
}

bool CurlHttpClient::connect(std::string_view host, std::uint16_t port) {
    if (!easy_) {
        fail(kTransportBase + kCurleFailedInit, "no open session");
        return false;
    }
    // The host comes from the build or the environment; a character that would end the host
    // part of the URL must not smuggle in a path, a user or another port.
    bool valid = !host.empty() && port != 0 &&
                 std::all_of(host.begin(), host.end(), [](char c) {
                     return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
                 });
    if (!valid) {
        fail(kTransportBase + 3 /* CURLE_URL_MALFORMAT */, "invalid host name");
        return false;
    }
    host_ = host;
    port_ = port;
    return true;
}

std::optional<std::string> CurlHttpClient::post(std::string_view path, std::string_view header,
                                                std::string_view body, std::size_t maxReply) {
    if (!easy_ || host_.empty()) {
        fail(kTransportBase + kCurleFailedInit, "not connected");
        return std::nullopt;
    }
    std::string url = "http://" + host_ + ":" + std::to_string(port_);
    url.append(path);
    std::string headerLine(header);
    std::string bodyCopy(body);
    std::string reply;
    ReplySink sink{&reply, maxReply};
    sink.idleLimit = std::chrono::milliseconds(options_.receiveTimeoutMs);
    sink.aborted = &aborted_;
    if (aborted_) {
        fail(kTransportBase + kCurleAbortedByCallback, "aborted");
        return std::nullopt;
    }
    char errorBuffer[kErrorSize] = {};

    CurlSlist* headers = api_->slistAppend(nullptr, headerLine.c_str());
    // An empty "Expect:" keeps libcurl from adding "Expect: 100-continue" to a longer body: the
    // request carries the one extra header line and nothing of the library's own making.
    CurlSlist* withExpect = headers ? api_->slistAppend(headers, "Expect:") : nullptr;
    if (!withExpect) {
        if (headers) api_->slistFreeAll(headers);
        fail(kTransportBase + kCurleOutOfMemory, api_->easyStrerror(kCurleOutOfMemory));
        return std::nullopt;
    }
    headers = withExpect;
    void* h = easy_;
    api_->easySetopt(h, kOptUrl, url.c_str());
    api_->easySetopt(h, kOptUserAgent, userAgent_.c_str());
    api_->easySetopt(h, kOptNoSignal, 1L);
    api_->easySetopt(h, kOptErrorBuffer, errorBuffer);
    api_->easySetopt(h, kOptPost, 1L);
    api_->easySetopt(h, kOptPostFields, bodyCopy.data());
    api_->easySetopt(h, kOptPostFieldSize, static_cast<long>(bodyCopy.size()));
    api_->easySetopt(h, kOptHttpHeader, headers);
    api_->easySetopt(h, kOptWriteFunction, &writeReply);
    api_->easySetopt(h, kOptWriteData, &sink);
    api_->easySetopt(h, kOptConnectTimeoutMs, static_cast<long>(options_.connectTimeoutMs));
    api_->easySetopt(h, kOptNoProgress, 0L);
    api_->easySetopt(h, kOptXferInfoFunction, &watchProgress);
    api_->easySetopt(h, kOptXferInfoData, &sink);

    CurlCode rc = api_->easyPerform(h);
    long status = 0;
    api_->easyGetinfo(h, kInfoResponseCode, &status);
    // The handle is reused by the next post of this session: nothing may point into this frame.
    api_->easySetopt(h, kOptHttpHeader, static_cast<CurlSlist*>(nullptr));
    api_->easySetopt(h, kOptErrorBuffer, static_cast<char*>(nullptr));
    api_->easySetopt(h, kOptPostFields, static_cast<char*>(nullptr));
    api_->easySetopt(h, kOptWriteData, static_cast<void*>(nullptr));
    api_->easySetopt(h, kOptXferInfoData, static_cast<void*>(nullptr));
    api_->easySetopt(h, kOptNoProgress, 1L);
    api_->slistFreeAll(headers);

    if (rc == kCurleAbortedByCallback && !sink.idledOut) {
        fail(kTransportBase + kCurleAbortedByCallback, "aborted");
        return std::nullopt;
    }
    if (rc == kCurleAbortedByCallback && sink.idledOut) {
        fail(kTransportBase + kCurleOperationTimedOut, "no answer within the receive time-out");
        return std::nullopt;
    }
    if (rc != kCurleOk && !(rc == kCurleWriteError && sink.capped)) {
        fail(kTransportBase + rc, errorBuffer[0] ? std::string(errorBuffer) : api_->easyStrerror(rc));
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
}

void CurlHttpClient::abort() { aborted_ = true; }

platform::HttpError CurlHttpClient::lastError() const { return lastError_; }

std::optional<std::string> CurlHttpClient::canonicalizeUrl(std::string_view url) {
    if (!api_) return std::nullopt;
    void* u = api_->url();
    if (!u) return std::nullopt;
    std::string input(url);
    std::optional<std::string> result;
    char* out = nullptr;
    if (api_->urlSet(u, kUrlPartUrl, input.c_str(), kUrlEncode) == 0 &&
        api_->urlGet(u, kUrlPartUrl, &out, 0) == 0 && out) {
        result = std::string(out);
    }
    if (out) api_->free(out);
    api_->urlCleanup(u);
    return result;
}

}  // namespace curlplatform
