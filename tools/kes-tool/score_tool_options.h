// The options and machine facts that kes-tool score-form and kes-tool register share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "build_config.h"
#include "commands.h"
#include "online/http_transport.h"
#include "online/machine_identity.h"
#include "online/registration_record.h"
#include "online/score_registration.h"
#include "platform/posix/file_store.h"
#include "platform/posix/posix_system_info.h"

namespace kestool {

// What the score commands share: the record given as options and this machine's facts.
struct ScoreToolOptions {
    online::RegistrationRecord record;
    std::optional<std::int32_t> speed;  // fixed instead of measured
    std::string program;                // the file whose checksum is sent; empty: kes-tool itself
    std::string host;                   // register: overrides the configured score server
    std::string curlLibrary;            // empty: the default libraries
    std::string replayPath;             // register: the recording sent after a recorded answer
};

// Reads the record's options (and, for register, --host and --curl-library). Prints the problem
// and returns false on bad input.
bool parseScoreToolOptions(const char* command, Args args, bool forRegister, ScoreToolOptions& o);

// The options' lines of both commands' usage texts.
extern const char* const scoreOptionsUsage;

// This machine, with another program's file for the checksum when one is named.
class ToolSystemInfo : public platform::posix::PosixSystemInfo {
public:
    explicit ToolSystemInfo(std::string program) : program_(std::move(program)) {}
    std::string programPath() override {
        return program_.empty() ? PosixSystemInfo::programPath() : program_;
    }

private:
    std::string program_;
};

// The game's registration code as the game runs it on this machine: its settings store, its
// facts and its identity, with the options' fixed speed, posting over `http` to `host`.
struct ToolRegistration {
    ToolRegistration(const ScoreToolOptions& o, platform::HttpClient& http, std::string host)
        : system(o.program), transport(http, std::move(host)) {
        registration.setFixedSpeed(o.speed);
    }

    platform::posix::FileStore store{platform::posix::FileStore::defaultRoot()};
    ToolSystemInfo system;
    online::HttpTransport transport;
    online::MachineIdentity identity{store, system};
    online::ScoreRegistration registration{transport, identity, system, buildconfig::scrambleKey};
};

}  // namespace kestool
