// One client connection: reads requests one at a time under the limits and deadlines, has each
// handled off the I/O threads, and writes the answers back in order.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "server/http_client_address.h"
#include "server/http_handler.h"
#include "server/http_parser.h"

namespace server {

// What a connection needs from the front end that accepted it; it outlives every connection.
class ConnectionHost {
public:
    virtual ~ConnectionHost() = default;
    virtual const HttpLimits& limits() const = 0;
    virtual const RequestParser::RouteLimit& routeLimit() const = 0;
    virtual std::chrono::milliseconds idleTimeout() const = 0;
    virtual std::chrono::milliseconds requestTimeout() const = 0;
    virtual ClientOrigin origin(const boost::asio::ip::address& peer, bool tls,
                                const RequestParser& request) const = 0;
    virtual HttpHandler& handler() = 0;
    // Runs `job` on a worker thread; answered() follows once its answer is written or cannot be.
    virtual void dispatch(std::function<void()> job) = 0;
    virtual void answered() = 0;
    // The connection from `peer` has ended.
    virtual void closed(const boost::asio::ip::address& peer) = 0;
};

// Starts serving an accepted socket; the connection keeps itself alive until it ends.
void serveConnection(boost::asio::ip::tcp::socket socket, const boost::asio::ip::address& peer,
                     ConnectionHost& host);
void serveTlsConnection(boost::asio::ip::tcp::socket socket, const boost::asio::ip::address& peer,
                        std::shared_ptr<boost::asio::ssl::context> context, ConnectionHost& host);

}  // namespace server
