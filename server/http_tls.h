// The server's certificate and key, loaded again on request: renewed files are taken by new
// connections without a restart, while open ones keep the context they started with.
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <memory>
#include <mutex>
#include <string>

namespace server {

class TlsFiles {
public:
    // Throws std::runtime_error when the files cannot be loaded or do not belong together.
    TlsFiles(std::string cert, std::string key);

    std::shared_ptr<boost::asio::ssl::context> current() const;
    // Loads both files again; on failure throws and keeps the context in use.
    void reload();

private:
    std::shared_ptr<boost::asio::ssl::context> load() const;

    std::string cert_, key_;
    mutable std::mutex mutex_;
    std::shared_ptr<boost::asio::ssl::context> current_;
};

}  // namespace server
