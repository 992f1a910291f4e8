// TLS contexts over OpenSSL, through asio::ssl.
#include "server/http_tls.h"

#include <openssl/ssl.h>

#include <stdexcept>

namespace server {

namespace ssl = boost::asio::ssl;

// No lock is needed yet, as no other thread can know the object. A throw from load() means there
// is no TlsFiles at all, so current_ is never null afterwards.
TlsFiles::TlsFiles(std::string cert, std::string key) : cert_(std::move(cert)), key_(std::move(key)) {
    current_ = load();
}

std::shared_ptr<ssl::context> TlsFiles::load() const {
    auto c = std::make_shared<ssl::context>(ssl::context::tls_server);
    try {
        // Ruling out these versions leaves TLS 1.2 and later.
        c->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                       ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
        c->use_certificate_chain_file(cert_);
        c->use_private_key_file(key_, ssl::context::pem);
    } catch (const boost::system::system_error&) {
        throw std::runtime_error("cannot load the certificate " + cert_ + " with the key " + key_);
    }
    if (SSL_CTX_check_private_key(c->native_handle()) != 1)
        throw std::runtime_error("the key " + key_ + " does not belong to the certificate " + cert_);
    // An idle connection gives its record buffers back, so that thousands can be held.
    SSL_CTX_set_mode(c->native_handle(), SSL_MODE_RELEASE_BUFFERS);
    return c;
}

// The caller gets a share in the context, which keeps it alive for its connection even after
// reload() has put another in its place.
std::shared_ptr<ssl::context> TlsFiles::current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

void TlsFiles::reload() {
    // Loaded before the lock is taken: current() never waits for file reading, and a throw leaves
    // current_ untouched.
    auto fresh = load();
    std::lock_guard lock(mutex_);
    current_ = std::move(fresh);
}

}  // namespace server
