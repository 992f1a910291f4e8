// A connection's life: (handshake,) wait, read one request, have it handled, write its answer,
// and again; every step under a deadline, nothing read beyond the limits.
#include "server/http_connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <cstring>
#include <optional>
#include <type_traits>

namespace server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

namespace {

using Clock = std::chrono::steady_clock;

// How long a connection that closes after an answer keeps reading and dropping what the client
// still sends: closing on unread bytes resets the connection, and the client would lose the answer.
constexpr auto lingerTime = std::chrono::seconds(2);
// Room beyond the header limit, so that pipelined requests arrive in few reads.
constexpr std::size_t readSlack = 4096;

template <class Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
    static constexpr bool tls = !std::is_same_v<Stream, tcp::socket>;

public:
    Connection(tcp::socket socket, const asio::ip::address& peer, ConnectionHost& host) requires(!tls)
        : peer_(peer),
          host_(host),
          executor_(socket.get_executor()),
          stream_(std::move(socket)),
          timer_(executor_) {}

    Connection(tcp::socket socket, const asio::ip::address& peer, ConnectionHost& host,
               std::shared_ptr<asio::ssl::context> context) requires(tls)
        : peer_(peer),
          host_(host),
          executor_(socket.get_executor()),
          context_(std::move(context)),
          stream_(std::move(socket), *context_),
          timer_(executor_) {}

    ~Connection() {
        settle();
        host_.closed(peer_);
    }

    void start() {
        if constexpr (tls) {
            // A handshake is held to a request's deadline: a client that stalls in it holds
            // no more than one that stalls in its headers.
            arm(host_.requestTimeout());
            stream_.async_handshake(asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](ErrorCode ec) {
                                        if (ec || self->closed_) return self->close();
                                        self->awaitRequest();
                                    });
        } else {
            awaitRequest();
        }
    }

private:
    enum class Phase { idle, reading, handling, writing, closing };

    tcp::socket& lowest() {
        if constexpr (tls)
            return stream_.next_layer();
        else
            return stream_;
    }

    void awaitRequest() {
        parser_.emplace(host_.limits(), host_.routeLimit());
        continueSent_ = false;
        if (begin_ < end_) {
            // Pipelined: the next request is here already.
            beginRequest();
            parse();
            return;
        }
        phase_ = Phase::idle;
        begin_ = end_ = 0;
        arm(host_.idleTimeout());
        // TLS may have read the next request along with the records before it, out of the
        // socket's sight: only a read of the stream finds it.
        if constexpr (tls) return read();
        // An idle plain connection holds no read buffer, so that thousands of them cost little.
        std::vector<char>().swap(buffer_);
        lowest().async_wait(tcp::socket::wait_read, [self = this->shared_from_this()](ErrorCode ec) {
            if (ec || self->closed_) return self->close();
            self->read();
        });
    }

    void beginRequest() {
        phase_ = Phase::reading;
        started_ = Clock::now();
        arm(host_.requestTimeout());
    }

    void read() {
        if (buffer_.empty()) buffer_.resize(host_.limits().headerBytes + readSlack);
        if (begin_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        // Only a line the parser cannot take whole (a chunk's size line) fills it.
        if (end_ == buffer_.size()) return refuse(400);
        stream_.async_read_some(
            asio::buffer(buffer_.data() + end_, buffer_.size() - end_),
            [self = this->shared_from_this()](ErrorCode ec, std::size_t n) { self->onRead(ec, n); });
    }

    void onRead(ErrorCode ec, std::size_t n) {
        if (closed_) return;
        if (timedOut_ && phase_ == Phase::reading) return refuse(408);
        if (ec) return close();
        end_ += n;
        if (phase_ == Phase::idle) beginRequest();
        parse();
    }

    void parse() {
        ParseRefusal why = ParseRefusal::none;
        begin_ += parser_->feed(buffer_.data() + begin_, end_ - begin_, why);
        switch (why) {
        case ParseRefusal::headerTooLarge: return refuse(431);
        case ParseRefusal::bodyTooLarge: return refuse(413);
        case ParseRefusal::malformed: return refuse(400);
        case ParseRefusal::none: break;
        }
        if (parser_->is_done()) return handle();
        if (parser_->is_header_done() && parser_->expectsContinue() && !continueSent_) {
            continueSent_ = true;
            static const std::string goOn = "HTTP/1.1 100 Continue\r\n\r\n";
            asio::async_write(stream_, asio::buffer(goOn),
                              [self = this->shared_from_this()](ErrorCode ec, std::size_t) {
                                  if (ec || self->closed_) return self->close();
                                  self->read();
                              });
            return;
        }
        read();
    }

    void handle() {
        phase_ = Phase::handling;
        // The handler's own limits bound its time (the replay worker's wall clock, the store's).
        disarm();
        ParsedRequest q;
        q.method = parser_->method();
        q.target = parser_->target();
        q.body = parser_->takeBody();
        q.cookie = parser_->cookie();
        q.originHeader = parser_->originHeader();
        q.host = parser_->host();
        q.origin = host_.origin(peer_, tls, *parser_);
        q.keepAlive = parser_->keep_alive();
        q.start = started_;
        parser_.reset();
        dispatched_ = true;
        host_.dispatch([self = this->shared_from_this(), q = std::move(q)] {
            std::string answer = self->host_.handler().answer(q);
            asio::post(self->executor_, [self, answer = std::move(answer), close = !q.keepAlive]() mutable {
                self->write(std::move(answer), close);
            });
        });
    }

    void refuse(int status) {
        std::string method, target;
        if (parser_) method = parser_->method(), target = parser_->target();
        write(
            host_.handler().refusal(status, method, target, ClientOrigin{addressText(peer_), tls}, started_),
            true);
    }

    // The dispatched request's answer is out, or never will be.
    void settle() {
        if (dispatched_) host_.answered();
        dispatched_ = false;
    }

    void write(std::string answer, bool closeAfter) {
        if (closed_) return settle();
        phase_ = Phase::writing;
        timedOut_ = false;
        out_ = std::move(answer);
        // A client that does not take its answer is dropped like one that does not send.
        arm(host_.requestTimeout());
        asio::async_write(stream_, asio::buffer(out_),
                          [self = this->shared_from_this(), closeAfter](ErrorCode ec, std::size_t) {
                              self->settle();
                              if (ec || self->closed_) return self->close();
                              std::string().swap(self->out_);
                              if (closeAfter) return self->finish();
                              self->awaitRequest();
                          });
    }

    void finish() {
        phase_ = Phase::closing;
        arm(lingerTime);
        // The end of the answer, then what still comes is read and dropped (through TLS, as records)
        // until the client closes or the linger time is up.
        ErrorCode ignored;
        lowest().shutdown(tcp::socket::shutdown_send, ignored);
        drain();
    }

    void drain() {
        if (buffer_.size() < readSlack) buffer_.resize(readSlack);
        stream_.async_read_some(asio::buffer(buffer_.data(), readSlack),
                                [self = this->shared_from_this()](ErrorCode ec, std::size_t) {
                                    if (ec || self->closed_) return self->close();
                                    self->drain();
                                });
    }

    void arm(std::chrono::milliseconds after) {
        timer_.expires_after(after);
        timer_.async_wait([self = this->shared_from_this(), generation = ++generation_](ErrorCode ec) {
            if (ec || generation != self->generation_ || self->closed_) return;
            self->timedOut_ = true;
            // A request under way is answered 408 by the read that this ends; anything else is closed.
            ErrorCode ignored;
            if (self->phase_ == Phase::reading)
                self->lowest().cancel(ignored);
            else
                self->close();
        });
    }

    void disarm() {
        ++generation_;
        timer_.cancel();
    }

    void close() {
        if (closed_) return;
        closed_ = true;
        disarm();
        ErrorCode ignored;
        lowest().close(ignored);
    }

    const asio::ip::address peer_;
    ConnectionHost& host_;
    asio::any_io_executor executor_;
    std::shared_ptr<asio::ssl::context> context_;  // outlives the stream that uses it
    Stream stream_;
    asio::steady_timer timer_;
    std::uint64_t generation_ = 0;
    Phase phase_ = Phase::idle;
    bool timedOut_ = false;
    bool closed_ = false;
    bool continueSent_ = false;
    bool dispatched_ = false;
    Clock::time_point started_ = Clock::now();
    std::optional<RequestParser> parser_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;  // unparsed bytes in buffer_
    std::string out_;
};

}  // namespace

void serveConnection(tcp::socket socket, const asio::ip::address& peer, ConnectionHost& host) {
    std::make_shared<Connection<tcp::socket>>(std::move(socket), peer, host)->start();
}

void serveTlsConnection(tcp::socket socket, const asio::ip::address& peer,
                        std::shared_ptr<asio::ssl::context> context, ConnectionHost& host) {
    std::make_shared<Connection<asio::ssl::stream<tcp::socket>>>(std::move(socket), peer, host,
                                                                 std::move(context))
        ->start();
}

}  // namespace server
