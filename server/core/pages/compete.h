// The views of competitions, school classes and the publisher's desk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/core/competition.h"
#include "server/core/site_text.h"
#include "server/core/store.h"

namespace server::pages {

// One competition's standings, a page of them; with no competition running, the list says so.
struct StandingsPage {
    Competition competition;
    bool finished = false;  // its standings are final and kept as they were
    bool verifiedOnly = true;
    std::int64_t players = 0;
    std::int64_t page = 1, pages = 1;
    std::vector<ListEntry> entries;
    std::vector<std::string> unverifiedWhy;  // with every score: one an entry, as verdictOf keeps it
    Language language = Language::english;
};

struct CompetitionsPage {
    std::vector<Competition> competitions;
    Millis now = 0;
    Language language = Language::english;
};

struct ClassRow {
    SchoolClass schoolClass;
    ClassRank rank;
};

struct ClassList {
    Competition competition;
    std::vector<ClassRow> rows;
    Language language = Language::english;
};

struct ClassPage {
    Competition competition;
    SchoolClass schoolClass;
    std::vector<ListEntry> players;  // the class's players on the competition's list, in its order
    std::int64_t members = 0;
    Language language = Language::english;
};

// An informer's page: the classes they made, and the form for another.
struct InformerPage {
    std::vector<Competition> open;  // competitions a class can be made for
    std::vector<SchoolClass> classes;
    std::string problem, made;  // `problem` a key of the site's texts; `made` the new class's code
    std::string csrf;           // the forms' token
    Language language = Language::english;
};

// A page refused to the signed-in account (or to nobody signed in).
struct Forbidden {
    std::string why;  // a key of the site's texts
    Language language = Language::english;
};

// The desk's start: competitions to create and close, roles to grant, and the audit log.
struct DeskPage {
    std::vector<Competition> competitions;
    std::vector<AuditEntry> audit;
    std::vector<std::string> zones;
    Millis now = 0;
    std::string operatorEmail;
    std::string problem, done;  // keys of the site's texts
    std::string csrf;           // the forms' token
    Language language = Language::english;
};

// One competition at the desk: its standings with a hiding form on every row, and its winners.
struct DeskStandings {
    Competition competition;
    std::vector<Standing> standings;
    std::vector<ClassRow> classes;
    std::string csrf;  // the forms' token
    Language language = Language::english;
};

// The scores that replayed true but not like real play, each with the desk's accept and reject.
struct DeskReview {
    std::vector<ReviewItem> items;
    std::string problem, done;  // plain text
    std::string csrf;           // the forms' token
    Language language = Language::english;
};

struct CsvFile {
    std::string fileName;
    std::string body;  // UTF-8, with its byte-order mark
};

std::string render(const StandingsPage& view);
std::string render(const CompetitionsPage& view);
std::string render(const ClassList& view);
std::string render(const ClassPage& view);
std::string render(const InformerPage& view);
std::string render(const Forbidden& view);
std::string render(const DeskPage& view);
std::string render(const DeskStandings& view);
std::string render(const DeskReview& view);
std::string render(const CsvFile& view);

// A CSV of the standings: RFC 4180 quoting, CRLF line ends, a byte-order mark so that a
// spreadsheet reads the text as UTF-8, and every cell a spreadsheet would read as a formula made
// inert with a leading apostrophe.
std::string standingsCsv(const std::vector<Standing>& standings,
                         const std::vector<std::pair<std::int64_t, std::string>>& classOfPlayer);
std::string csvCell(std::string_view text);

}  // namespace server::pages
