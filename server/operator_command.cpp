/*
 * Gives an account the operator role by writing to the store directly, with no call to a running
 * server. The words after the address are split into the password file and the settings, and
 * loadConfig turns the settings into the database to open. Address, settings and password are
 * checked before the store is opened, so bad input leaves it untouched. After that the password is
 * hashed, the account found or created, the role set and an audit entry written. Each failure
 * prints its reason to standard error and returns 1.
 */
#include "server/operator_command.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "server/core/config.h"
#include "server/core/service.h"
#include "server/core/site_text.h"
#include "server/sodium_crypto.h"
#include "server/sql/open_store.h"

namespace server {

int runOperator(const std::vector<std::string>& args) {
    if (args.size() < 2 || args[0] != "add") {
        std::fprintf(
            stderr,
            "usage: kes-server operator add EMAIL [--password-file FILE] [--config FILE] "
            "[--database DB]\n(the password is read from the file's or standard input's first line)\n");
        return 1;
    }
    const std::string email = args[1];
    std::string passwordFile;
    std::vector<std::string> settings;
    // Starts after "add" and the address. The number 16 is the length of "--password-file=". A
    // final --password-file with no value falls through to the settings, where loadConfig has to
    // judge it.
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--password-file" && i + 1 < args.size())
            passwordFile = args[++i];
        else if (args[i].starts_with("--password-file="))
            passwordFile = args[i].substr(16);
        else
            settings.push_back(args[i]);
    }
    if (!plausibleEmail(email)) {
        std::fprintf(stderr, "kes-server operator: that is not an e-mail address\n");
        return 1;
    }
    ConfigResult loaded = loadConfig(settings, ServerConfig{});
    if (!loaded.config) {
        std::fprintf(stderr, "kes-server operator: %s\n", loaded.error.c_str());
        return 1;
    }
    std::string password;
    if (passwordFile.empty()) {
        // At the end of input the password stays empty, and passwordProblem below is left to
        // decide on it.
        std::getline(std::cin, password);
    } else {
        std::ifstream in(passwordFile);
        // An empty file fails here just as one that cannot be opened, since there is no first line
        // to read.
        if (!in || !std::getline(in, password)) {
            std::fprintf(stderr, "kes-server operator: cannot read %s\n", passwordFile.c_str());
            return 1;
        }
    }
    // getline removes just the line feed; from a file with CRLF line ends the carriage return
    // would otherwise become part of the hashed password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (std::string problem = passwordProblem(password); !problem.empty()) {
        std::fprintf(stderr, "kes-server operator: %s\n", siteText(Language::english, problem).c_str());
        return 1;
    }
    try {
        const std::unique_ptr<sql::SqlStore> store = sql::openStore(databaseAddress(*loaded.config));
        SodiumCrypto crypto(loaded.config->hashOps, loaded.config->hashMemoryKiB);
        // Hashed before the account is looked up, so a failure here changes no account.
        const std::string hash = crypto.hashPassword(password);
        if (hash.empty()) {
            std::fprintf(stderr, "kes-server operator: the password could not be hashed\n");
            return 1;
        }
        const Millis now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        // An existing account is kept and has its password replaced. When createUser gives no id,
        // 0 is looked up instead, and finding nobody ends in the throw below.
        std::optional<User> user = store->findUser(email);
        if (user)
            store->setPasswordHash(user->id, hash);
        else
            user = store->userById(store->createUser(email, hash, now).value_or(0));
        if (!user) throw StoreError("the account could not be made");
        store->setRole(user->id, role::operatorRole);
        // Written last, so a role change that throws leaves no entry claiming it.
        store->audit({now, user->id, {}, "operator added", user->email + " (command line)"});
        std::printf("%s is an operator\n", user->email.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kes-server operator: %s\n", e.what());
        return 1;
    }
}

}  // namespace server
