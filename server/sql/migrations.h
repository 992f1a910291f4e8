// The schema's history, one list for every database: applied in order at opening, each in the
// migrating transaction, and numbered by their place in it.
#pragma once

#include <string>
#include <vector>

#include "server/sql/dialect.h"

namespace server::sql {

// A piece of a migration: for every database (`only` null), or for the one whose dialect has
// that name, where the two have no words in common (triggers).
struct Fragment {
    const char* only = nullptr;
    const char* sql = "";
};
using Migration = std::vector<Fragment>;

// Never edit one that has shipped; add the next.
const std::vector<Migration>& migrations();

// A table of the schema as kes-server migrate copies it.
struct CopiedTable {
    const char* name;
    // Rows the table's migration put in and triggers keep: replaced by the source's, after the
    // tables that move them.
    bool seeded = false;
};

// Every table the migrations make (but schema_version), each after the tables it refers to: the
// order kes-server migrate copies them in, every column the database lists. A migration that adds
// a table adds it here too; a new column needs nothing.
const std::vector<CopiedTable>& copiedTables();

// Fills the block counts of both lists (empty before) from the lists as they stand.
extern const char* const rankCountsFromLists;

// The statements of one migration in that dialect's words.
std::string migrationSql(const Migration& migration, const Dialect& dialect);

}  // namespace server::sql
