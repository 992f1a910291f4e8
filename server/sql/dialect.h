// What SQLite and PostgreSQL truly say differently, and nothing else: the store's statements and
// migrations are written once, with `?` for parameters, TRUE and FALSE for booleans and a few
// type words in braces, and each database's dialect turns them into its own.
#pragma once

#include <string>
#include <string_view>

namespace server::sql {

struct Dialect {
    const char* name = "";  // as migrations name it: "sqlite", "postgresql"
    // Parameters: `?` as written, or numbered `$1`, `$2` ...
    bool numberedParameters = false;
    // Booleans: the words TRUE and FALSE become these (SQLite keeps booleans as 1 and 0, so that
    // its partial indexes match the statements' own terms).
    const char* trueWord = "TRUE";
    const char* falseWord = "FALSE";
    // Type words of the schema.
    const char* serialKey = "";   // {serial}: a key the database numbers
    const char* integerKey = "";  // {key}: an integer key given by the row
    const char* bigint = "";      // {bigint}
    const char* boolean = "";     // {boolean}
    const char* bytes = "";       // {bytes}

    // Locking. A write transaction's BEGIN, and a read one's that sees a single moment throughout.
    const char* beginWrite = "BEGIN";
    const char* beginSnapshot = "BEGIN";
    // Taken in the migrating transaction, so that instances starting together migrate once;
    // empty when BEGIN already excludes every other writer.
    const char* migrationLock = "";
    // Locks one account's row (its one parameter) for the transaction, so that one player's
    // verdicts go one at a time; empty when writers go one at a time anyway.
    const char* lockUser = "";
    // Writers of this process queue for one another: the database takes one at a time anyway,
    // and a queue is fairer than its busy handler's sleep and retry.
    bool oneWriter = false;

    // The catalog, for copying a database column by column (kes-server migrate). Every table of
    // the schema by name; and one table's columns (its one parameter) in order, each as its name,
    // its type's word and 1 where the database numbers it from a sequence.
    const char* tables = "";
    const char* columns = "";
    // Moves a numbering sequence past the ids a copy brought, with {table} and {column} in it;
    // empty where the next id is always one past the largest.
    const char* moveSequence = "";
};

// The statement or schema in this dialect's words. String literals are passed over.
std::string translate(const Dialect& dialect, std::string_view sql);

}  // namespace server::sql
