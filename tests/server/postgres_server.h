// A PostgreSQL server of the tests' own: initdb and pg_ctl in a temporary folder, on a free
// loopback port, started once per test program and stopped at its end. Each test takes a fresh
// database of it.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace servertest {

class PostgresServer {
public:
    static constexpr const char* bin = "/usr/lib/postgresql/15/bin";

    // The one server of this program, started on first use; null when PostgreSQL is not
    // installed or does not start.
    static PostgresServer* shared() {
        static std::once_flag once;
        static std::unique_ptr<PostgresServer> server;
        std::call_once(once, [] {
            if (!std::filesystem::exists(std::string(bin) + "/initdb")) return;
            auto s = std::make_unique<PostgresServer>();
            if (s->start()) server = std::move(s);
        });
        return server.get();
    }

    ~PostgresServer() {
        if (started_)
            run(std::string(bin) + "/pg_ctl -D " + dir_ + "/data -m immediate stop >/dev/null 2>&1");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A new, empty database, as a connection address.
    std::string freshDatabase() {
        std::string name = "kes_test_" + std::to_string(++databases_);
        run(std::string(bin) + "/psql -q -h 127.0.0.1 -p " + std::to_string(port_) +
            " -U postgres -d postgres -c 'CREATE DATABASE " + name + "' >/dev/null 2>&1");
        return address(name);
    }
    std::string address(const std::string& database) const {
        return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + database;
    }
    int port() const { return port_; }
    // Stops and starts the server again on the same port and data (a restart under load).
    bool restart() {
        return run(std::string(bin) + "/pg_ctl -D " + dir_ + "/data -m fast -w restart -l " + dir_ +
                   "/log >/dev/null 2>&1");
    }

private:
    // As root, the server's programs run as the postgres user, which they insist on.
    std::string as(const std::string& command) const {
        return geteuid() == 0 ? "runuser -u postgres -- " + command : command;
    }
    bool run(const std::string& command) const { return std::system(as(command).c_str()) == 0; }

    static int freePort() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        int port = ntohs(a.sin_port);
        close(fd);
        return port;
    }

    bool start() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kes-pg-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        if (geteuid() == 0 && std::system(("chown postgres " + dir_).c_str()) != 0) return false;
        if (!run(std::string(bin) + "/initdb -D " + dir_ +
                 "/data -U postgres --auth=trust -E UTF8 >/dev/null 2>&1"))
            return false;
        port_ = freePort();
        std::string options = "-c listen_addresses=127.0.0.1 -c port=" + std::to_string(port_) +
                              " -c unix_socket_directories=" + dir_ + " -c max_connections=200";
        started_ = run(std::string(bin) + "/pg_ctl -D " + dir_ + "/data -w -l " + dir_ + "/log -o '" +
                       options + "' start >/dev/null 2>&1");
        return started_;
    }

    std::string dir_;
    int port_ = 0;
    int databases_ = 0;
    bool started_ = false;
};

}  // namespace servertest
