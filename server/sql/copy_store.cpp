// Copying one SQL store into another, table by table and column by column as the databases' own
// catalogs list them, so that a column added later moves without a word here.
#include <set>

#include "server/sql/migrations.h"
#include "server/sql/sql_store.h"

namespace server::sql {

namespace {

// Decides how copyInto carries a value: integers and booleans as 64-bit integers, bytes through
// bindBytes, text as text.
enum class Kind { integer, boolean, bytes, text };

struct Column {
    std::string name;
    Kind kind;
    bool numbered;  // by a sequence of the database's
};

// Lower-cased first, as the catalogs may spell a type either way; INTEGER, bigint and smallint
// then match by the "int" within them. A type word not recognised here is carried as text.
Kind kindOf(std::string type) {
    for (char& c : type)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (type.find("bool") != std::string::npos) return Kind::boolean;
    if (type.find("int") != std::string::npos) return Kind::integer;
    if (type == "blob" || type == "bytea") return Kind::bytes;
    return Kind::text;
}

// The names come from the list and the catalogs, never from outside; quoted all the same.
std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// Keeps the catalog's order, which copyInto relies on: column i of its SELECT is parameter i + 1
// of its INSERT. A table without columns throws here, before an INSERT with an empty list is
// built.
std::vector<Column> columnsOf(Connection& c, const std::string& table) {
    std::vector<Column> out;
    Query q(c, c.dialect().columns);
    q.bind(table);
    while (q.step()) out.push_back({q.text(0), kindOf(q.text(1)), q.integer(2) != 0});
    if (out.empty()) throw StoreError("the database has no table " + table);
    return out;
}

// A table the list lacks would be left behind without a word: refused before anything is copied.
void checkListed(Connection& c, const std::string& where) {
    // schema_version is let through though it is not copied: each database keeps its own.
    std::set<std::string> listed{"schema_version"};
    for (const CopiedTable& t : copiedTables()) listed.insert(t.name);
    Query q(c, c.dialect().tables);
    while (q.step())
        if (const std::string table = q.text(0); !listed.contains(table))
            throw StoreError(where + " has a table that migrate does not know: " + table);
}

// The search goes on after the inserted text, so a replacement that contains the word is not
// replaced again without end. The word must not be empty.
std::string replaced(std::string text, const std::string& word, const std::string& by) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
    return text;
}

}  // namespace

// Returns the rows copied per table, in the order of copiedTables. The target's changes are one
// transaction, so an exception at any table leaves none of the earlier ones behind.
std::vector<std::pair<std::string, std::int64_t>> SqlStore::copyInto(SqlStore& target) {
    Lease from(pool_);
    Lease to(target.pool_, Lease::write);
    Connection& s = *from;
    Connection& t = *to;
    checkListed(s, where_);
    checkListed(t, target.where_);
    // Not committed: its destructor rolls it back, which loses nothing since it only reads. Both
    // transactions are declared after the leases, so they end before the connections are given
    // back.
    Transaction reading(s, dialect_.beginSnapshot);
    Transaction writing(t, target.dialect_.beginWrite);
    for (const CopiedTable& table : copiedTables()) {
        if (table.seeded) continue;
        Query any(t, "SELECT 1 FROM " + quoted(table.name) + " LIMIT 1");
        if (any.step())
            throw StoreError(target.where_ + " is not empty (its table " + table.name +
                             " holds rows); migrate copies into an empty database only");
    }
    std::vector<std::pair<std::string, std::int64_t>> copied;
    for (const CopiedTable& table : copiedTables()) {
        const std::string name = quoted(table.name);
        const std::vector<Column> columns = columnsOf(s, table.name);
        std::string select, insert, values;
        for (const Column& col : columns) {
            const char* comma = select.empty() ? "" : ", ";
            // A boolean is read as the 1 or 0 that both databases take for one.
            select += comma + (col.kind == Kind::boolean ? "CAST(" + quoted(col.name) + " AS INTEGER)"
                                                         : quoted(col.name));
            insert += comma + quoted(col.name);
            values += std::string(comma) + "?";
        }
        insert = "INSERT INTO " + name + "(" + insert + ") VALUES(" + values + ")";
        // A seeded table already has rows in a fresh database; without the delete, the copied rows
        // would meet them under the same keys.
        if (table.seeded) Query(t, "DELETE FROM " + name).run();
        Query read(s, "SELECT " + select + " FROM " + name + " ORDER BY 1");
        std::int64_t rows = 0;
        for (; read.step(); ++rows) {
            // A new Query for each row starts its parameters at 1 again and resets the statement
            // when it goes; prepare finds the same statement by its text, so it is compiled once.
            Query write(t, insert);
            for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
                if (read.null(i))
                    write.bindNull();
                else if (const Kind kind = columns[static_cast<std::size_t>(i)].kind; kind == Kind::bytes)
                    write.bindBytes(read.text(i));
                else if (kind == Kind::text)
                    write.bind(read.text(i));
                else
                    write.bind(read.integer(i));
            }
            write.run();
        }
        // Ids inserted explicitly do not advance a sequence: after copying ids 1 to 40, it could
        // hand out 1 again. The target's own catalog is asked, since the source may number its
        // keys without a sequence.
        if (*target.dialect_.moveSequence)
            for (const Column& col : columnsOf(t, table.name))
                if (col.numbered)
                    Query(t, replaced(replaced(target.dialect_.moveSequence, "{table}", table.name),
                                      "{column}", col.name))
                        .run();
        copied.emplace_back(table.name, rows);
    }
    writing.commit();
    return copied;
}

}  // namespace server::sql
