// The routes of competitions, school classes and the publisher's desk. The desk's pages need an
// operator's session, its forms their CSRF token (checked in route for every POST), and each of
// its actions is audited.
#include <algorithm>
#include <charconv>
#include <map>

#include "protocol/game_id.h"
#include "server/core/competition.h"
#include "server/core/service.h"
#include "server/core/site_text.h"

namespace server {

namespace {

// Standings pages hold this many rows; the review page takes four times as many, 200 scores, in
// one go.
constexpr std::int64_t pageSize = 50;

// Reads a number only when the whole text is one: "12" gives 12, while "12x", " 12", "+12" and an
// empty text give nothing. A number too large for 64 bits is refused as well, not cut down.
// Negative numbers pass, and are left to the lookup to miss.
std::optional<std::int64_t> idParam(std::string_view text) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Takes the optional that idParam returns, so a missing or malformed id and an unknown one end
// alike, in nullopt. The result is a copy: freezing the competition in the store afterwards does
// not change it, and a caller that needs the new state has to look it up again.
std::optional<Competition> findCompetition(Store& store, std::optional<std::int64_t> id) {
    if (!id) return std::nullopt;
    for (Competition& c : store.competitions())
        if (c.id == *id) return c;
    return std::nullopt;
}

Reply notFoundPage() { return {Status::notFound, pages::NotFound{}, {}}; }

Reply forbidden(std::string why) { return {Status::forbidden, pages::Forbidden{std::move(why)}, {}}; }

// Any text given to a stored field: printable, no control characters but line breaks in rules.
bool cleanText(std::string_view s, bool lines) {
    return std::all_of(s.begin(), s.end(), [lines](char c) {
        // Without the cast, bytes of 0x80 and above, which make up the non-ASCII letters of UTF-8,
        // would be negative where char is signed, and names with such letters would be refused.
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 || (lines && (c == '\n' || c == '\r'));
    });
}

}  // namespace

// Gives the user when the session holds the wanted role, and otherwise fills `refusal`, which the
// caller must return at once. `refusal` is left untouched on success, so it says nothing then.
std::optional<User> ScoreService::withRole(const WebRequest& q, const char* wanted, Reply& refusal) {
    std::optional<User> user = sessionOf(q);
    if (!user) {
        refusal = forbidden("forbidden.logIn");
        return std::nullopt;
    }
    const std::string held = store_.roleOf(user->id);
    // An operator passes for every role asked for, so the informer's pages open to operators too.
    if (held != wanted && held != role::operatorRole) {
        refusal = forbidden(std::string("forbidden.") + wanted);
        return std::nullopt;
    }
    return user;
}

// The time comes from the server's clock at the moment of the call. Callers write the entry after
// the store has taken the change, so a refused form leaves no trace of an action that did not
// happen.
void ScoreService::audit(const User& by, std::string action, std::string detail) {
    store_.audit({clock_(), by.id, {}, std::move(action), std::move(detail)});
}

// Every standings read in these routes goes through here, because the freeze has to come before
// the scores are read. It judges by the caller's copy of the competition, whose `frozen` is not
// updated by the call.
std::vector<Standing> ScoreService::standingsOf(const Competition& c, bool verifiedOnly) {
    // A competition over is frozen at its first look: what was final then stays final.
    if (!c.frozen && finished(c, clock_())) store_.freezeCompetition(c.id, clock_());
    return store_.standings(c.id, verifiedOnly);
}

// Joins three lists by id: the classes, who is in which class, and the verified standings.
// rankClasses then orders them, and its bare ids are turned back into full classes for the page.
std::vector<pages::ClassRow> ScoreService::classRows(const Competition& c) {
    const std::vector<SchoolClass> classes = store_.classesOf(c.id);
    std::map<std::int64_t, std::int64_t> classOf;
    for (const auto& [user, k] : store_.classMembers(c.id)) classOf[user] = k;
    std::map<std::int64_t, ClassScores> scores;
    // Each class gets an entry before any score is added, so a class without a single scoring
    // player still appears, unranked, instead of vanishing from the list.
    for (const SchoolClass& k : classes) scores[k.id].classId = k.id;
    // Players who belong to no class of this competition are passed over; their scores count for
    // no class.
    for (const Standing& s : standingsOf(c, true))
        if (auto it = classOf.find(s.userId); it != classOf.end())
            scores[it->second].bestScores.push_back(s.entry.score);
    std::vector<ClassScores> all;
    for (auto& entry : scores) all.push_back(std::move(entry.second));
    std::vector<pages::ClassRow> rows;
    // The outer loop runs over the ranks so that the rows keep the order of rankClasses; looping
    // over the classes first would lose it.
    for (const ClassRank& r : rankClasses(std::move(all)))
        for (const SchoolClass& k : classes)
            if (k.id == r.classId) rows.push_back({k, r});
    return rows;
}

// Shows one page of a competition's standings. The whole list is fetched and then cut, since the
// number of players and of pages comes from its full length.
Reply ScoreService::competitionList(const WebRequest& q, std::int64_t id) {
    std::optional<Competition> c = findCompetition(store_, id);
    if (!c) return notFoundPage();
    pages::StandingsPage view;
    // The list players trust is the default; /scores lists every registered score.
    view.verifiedOnly = q.path == "/" || param(q.query, "verified") == "1";
    std::vector<Standing> all = standingsOf(*c, view.verifiedOnly);
    // standingsOf may just have frozen the competition in the store, and the copy held here would
    // still say it is open. Reading it again lets the page show the state its standings belong to.
    if (!c->frozen && finished(*c, clock_())) c = findCompetition(store_, id);
    view.competition = *c;
    // A competition closed from the desk is frozen before its period ends, so the clock alone
    // would still call it running.
    view.finished = finished(*c, clock_()) || c->frozen;
    view.players = static_cast<std::int64_t>(all.size());
    // Rounds up: 101 players give (101 + 49) / 50 = 3 pages. With no players the division gives 0,
    // and the maximum keeps one empty page, which the clamp below needs as its upper bound.
    view.pages = std::max<std::int64_t>(1, (view.players + pageSize - 1) / pageSize);
    // A missing or malformed page number means the first page, and one out of range is pulled to
    // the nearest: page 99 of 3 becomes 3. Clamping before the multiplication below keeps the
    // index inside the list and free of overflow.
    view.page = std::clamp<std::int64_t>(idParam(param(q.query, "page")).value_or(1), 1, view.pages);
    // Page 2 of 101 players covers the indexes 50 to 99, and page 3 only index 100, as the end is
    // the smaller of the page's end and the list's.
    for (std::int64_t i = (view.page - 1) * pageSize; i < std::min(view.players, view.page * pageSize); ++i)
        view.entries.push_back(all[static_cast<std::size_t>(i)].entry);
    // `unverifiedWhy` runs parallel to `entries`, one verdict for each row of this page in the
    // same order, so it has to be filled after the rows are chosen.
    if (!view.verifiedOnly)
        for (ListEntry& e : view.entries) view.unverifiedWhy.push_back(verdictOf(e));
    return {Status::ok, std::move(view), {}};
}

Reply ScoreService::competitionsPage(const WebRequest&) {
    return {Status::ok, pages::CompetitionsPage{store_.competitions(), clock_()}, {}};
}

Reply ScoreService::classList(const WebRequest& q) {
    std::optional<Competition> c = findCompetition(store_, idParam(param(q.query, "competition")));
    // Without a usable competition in the address, the running one that began last is shown; only
    // when none is running does the page answer 404.
    if (!c) c = currentCompetition(store_.competitions(), clock_());
    if (!c) return notFoundPage();
    return {Status::ok, pages::ClassList{*c, classRows(*c)}, {}};
}

// Each lookup runs only if the one before it found something, so the single test of `c` covers a
// bad id, an unknown class and a class whose competition is gone.
Reply ScoreService::classPage(const WebRequest& q) {
    std::optional<std::int64_t> id = idParam(param(q.query, "id"));
    std::optional<SchoolClass> k;
    if (id) k = store_.classById(*id);
    std::optional<Competition> c;
    if (k) c = findCompetition(store_, k->competitionId);
    if (!c) return notFoundPage();
    pages::ClassPage view{*c, *k, {}, 0};
    std::vector<std::int64_t> members;
    for (const auto& [user, classId] : store_.classMembers(c->id))
        if (classId == k->id) members.push_back(user);
    // Counts everyone who joined, while `players` below holds only members with a standing, so the
    // two can differ.
    view.members = static_cast<std::int64_t>(members.size());
    // Unverified scores are included here, unlike in classRows, so a player listed on this page
    // may add nothing to the class's rank.
    for (const Standing& s : standingsOf(*c, false))
        if (std::find(members.begin(), members.end(), s.userId) != members.end())
            view.players.push_back(s.entry);
    return {Status::ok, std::move(view), {}};
}

Reply ScoreService::informerPage(const WebRequest& q) {
    Reply refusal;
    std::optional<User> user = withRole(q, role::informer, refusal);
    if (!user) return refusal;
    pages::InformerPage view;
    // `open` takes competitions that have not ended, also those yet to begin, so classes can be
    // made ahead of time. The user's own classes are gathered from all competitions, ended ones
    // included.
    for (const Competition& c : store_.competitions()) {
        if (!finished(c, clock_())) view.open.push_back(c);
        for (const SchoolClass& k : store_.classesOf(c.id))
            if (k.informerId == user->id) view.classes.push_back(k);
    }
    return {Status::ok, std::move(view), {{"Cache-Control", "no-store"}}};
}

Reply ScoreService::makeClass(const WebRequest& q) {
    const Params form = parseUrlEncoded(q.body);
    Reply refusal;
    std::optional<User> user = withRole(q, role::informer, refusal);
    if (!user) return refusal;
    // The page is built before the form is checked because it doubles as the error answer: `view`
    // refers into it, and the checks only have to fill in `problem`.
    Reply page = informerPage(q);
    auto& view = std::get<pages::InformerPage>(page.view);
    SchoolClass k;
    k.informerId = user->id;
    k.school = param(form, "school");
    k.name = param(form, "name");
    std::optional<std::int64_t> grade = idParam(param(form, "grade"));
    std::optional<Competition> c = findCompetition(store_, idParam(param(form, "competition")));
    // The checks form one chain, so the first problem found is the one reported. Lengths are
    // counted in bytes, which means a letter that takes two bytes in UTF-8 counts twice.
    if (!c || finished(*c, clock_()))
        view.problem = "problem.pickCompetition";
    else if (k.school.empty() || k.school.size() > 100 || k.name.empty() || k.name.size() > 50 ||
             !cleanText(k.school, false) || !cleanText(k.name, false))
        view.problem = "problem.classNames";
    else if (!grade || *grade < 1 || *grade > 12)
        view.problem = "problem.grade";
    if (!view.problem.empty()) {
        page.status = Status::badRequest;
        return page;
    }
    k.competitionId = c->id;
    // The grade was held to 1 to 12 above, so the narrowing cannot lose anything.
    k.grade = static_cast<std::int32_t>(*grade);
    // Eight letters and digits are easy to hand out; a clash is tried again.
    for (int attempt = 0; attempt < 5 && view.made.empty(); ++attempt) {
        // Cut to eight characters and raised to capitals before it is stored, so the code shown to
        // the informer is exactly the one in the store.
        std::string code = crypto_.randomCode().substr(0, 8);
        for (char& ch : code)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        k.code = code;
        // A false answer leaves `made` empty, which sends the loop round with a fresh code, up to
        // five times in all.
        if (store_.addClass(k)) view.made = code;
    }
    // Five failures end in an answer of unavailable, not in a complaint about the form, as nothing
    // the informer typed was wrong.
    if (view.made.empty()) {
        view.problem = "problem.noFreeCode";
        page.status = Status::unavailable;
        return page;
    }
    // `page` was built before the class existed, so it is built anew to list the class, and the
    // code is carried over to it.
    Reply again = informerPage(q);
    std::get<pages::InformerPage>(again.view).made = view.made;
    return again;
}

// Returns an empty string when the user has joined, and otherwise the key of the text that says
// why not.
std::string ScoreService::joinWithCode(std::int64_t userId, const std::string& code) {
    // An overlong code is answered as unknown without asking the store.
    std::optional<SchoolClass> k = code.size() <= 16 ? store_.classByCode(code) : std::nullopt;
    if (!k) return "problem.noClass";
    std::optional<Competition> c = findCompetition(store_, k->competitionId);
    if (!c || finished(*c, clock_())) return "problem.classOver";
    if (!store_.joinClass(userId, k->id)) return "problem.inClass";
    return {};
}

Reply ScoreService::joinClass(const WebRequest& q) {
    const Params form = parseUrlEncoded(q.body);
    // Every account may join a class: a session and its token are all it needs.
    std::optional<User> user = sessionOf(q);
    if (!user) return forbidden("forbidden.logIn");
    const std::string problem = joinWithCode(user->id, param(form, "code"));
    // Success answers with a redirect, so reloading the page that follows does not send the form
    // again.
    if (problem.empty())
        return {Status::seeOther,
                pages::Moved{"/user/default.asp?gameid=" + std::to_string(protocol::gameId)},
                {}};
    // The request is copied and turned into a GET so that userPage is asked to show the page, not
    // to handle another form.
    WebRequest shown = q;
    shown.method = "GET";
    Reply page = userPage(shown);
    // userPage may answer with some other view; then the problem has no place to go and only the
    // status tells of the failure.
    if (auto* view = std::get_if<pages::PlayerPage>(&page.view)) view->classProblem = problem;
    page.status = Status::badRequest;
    return page;
}

// Serves both the plain desk and, through deskWith, the answer to a form that was refused. That is
// why the form handlers can pass on their own request.
Reply ScoreService::desk(const WebRequest& q) {
    Reply refusal;
    std::optional<User> op = withRole(q, role::operatorRole, refusal);
    if (!op) return refusal;
    pages::DeskPage view;
    view.competitions = store_.competitions();
    view.audit = store_.auditLog(50);
    view.zones = knownZones();
    view.now = clock_();
    view.operatorEmail = op->email;
    // Only the desk's own outcomes: the address is no way to put words in its page.
    if (const std::string done = "done." + param(q.query, "done"); hasSiteText(done)) view.done = done;
    return {Status::ok, std::move(view), {{"Cache-Control", "no-store"}}};
}

namespace {

// Takes a finished desk page and marks it as the answer to a failed form. If the page holds
// another view, the status is still set but the problem is dropped.
Reply deskWith(Reply page, Status status, std::string problem) {
    page.status = status;
    if (auto* view = std::get_if<pages::DeskPage>(&page.view)) view->problem = std::move(problem);
    return page;
}

// `done` names the outcome (a "done." key of the site's texts).
Reply backToDesk(const char* done) {
    return {Status::seeOther, pages::Moved{std::string("/desk?done=") + done}, {}};
}

}  // namespace

Reply ScoreService::deskCompetition(const WebRequest& q) {
    const Params form = parseUrlEncoded(q.body);
    Reply refusal;
    std::optional<User> op = withRole(q, role::operatorRole, refusal);
    if (!op) return refusal;
    // The order must match the members of CompetitionForm, as this is filled by position: five of
    // its six texts could be swapped without the compiler noticing.
    CompetitionForm f{param(form, "name"),          param(form, "zone"),     param(form, "first"),
                      param(form, "last"),          param(form, "rules_en"), param(form, "rules_sv"),
                      param(form, "invited") == "1"};
    CompetitionMaking made = makeCompetition(f);
    // Tested only when makeCompetition found nothing wrong, so its more specific problem comes
    // first. Replacing `made` also drops the competition, and the next line then handles both
    // kinds of failure. Zone and dates need no such test: the zone must be a known one, and the
    // dates are written anew from parsed values.
    if (made.competition &&
        (!cleanText(f.name, false) || !cleanText(f.rulesEnglish, true) || !cleanText(f.rulesSwedish, true)))
        made = {{}, "problem.controlCharacters"};
    if (!made.competition) return deskWith(desk(q), Status::badRequest, made.problem);
    const std::int64_t id = store_.addCompetition(*made.competition);
    // The dates and the zone come from the made competition, so the log shows the default zone
    // where the form left it empty.
    audit(*op, "create competition",
          "#" + std::to_string(id) + " " + f.name + ", " + made.competition->firstDay + " to " +
              made.competition->lastDay + " " + made.competition->zone +
              (f.invitedOnly ? ", invited classes" : ", open"));
    return backToDesk("created");
}

Reply ScoreService::deskClose(const WebRequest& q) {
    const Params form = parseUrlEncoded(q.body);
    Reply refusal;
    std::optional<User> op = withRole(q, role::operatorRole, refusal);
    if (!op) return refusal;
    std::optional<Competition> c = findCompetition(store_, idParam(param(form, "competition")));
    if (!c) return deskWith(desk(q), Status::badRequest, "problem.noCompetition");
    // Closing twice is refused, so the moment and the standings of the first freeze are not
    // replaced.
    if (c->frozen) return deskWith(desk(q), Status::conflict, "problem.closed");
    store_.freezeCompetition(c->id, clock_());
    audit(*op, "close competition", "#" + std::to_string(c->id) + " " + c->name);
    return backToDesk("closed");
}

Reply ScoreService::deskHide(const WebRequest& q) {
    const Params form = parseUrlEncoded(q.body);
    Reply refusal;
    std::optional<User> op = withRole(q, role::operatorRole, refusal);
    if (!op) return refusal;
    const std::string what = param(form, "what"), target = param(form, "target"),
                      reason = param(form, "reason");
    if (reason.size() > 300 || !cleanText(reason, false))
        return deskWith(desk(q), Status::badRequest, "problem.reason");
    // One form does both jobs: a reason hides, and an empty reason shows again. The store calls
    // below get the same text, and the verb only names the action in the audit log.
    const char* verb = reason.empty() ? "show" : "hide";
    if (what == "registration") {
        std::optional<std::int64_t> id = idParam(target);
        if (!id || !store_.registrationById(*id))
            return deskWith(desk(q), Status::badRequest, "problem.noRegistration");
        store_.hideRegistration(*id, reason);
        // idParam accepted the whole of `target` above, so it is plain number text and can go into
        // the log as it came.
        audit(*op, std::string(verb) + " registration", "#" + target + (reason.empty() ? "" : ": " + reason));
    } else if (what == "player") {
        std::optional<User> player = store_.findUser(target);
        if (!player) return deskWith(desk(q), Status::badRequest, "problem.noAccount");
        store_.hidePlayer(player->id, reason);
        audit(*op, std::string(verb) + " player", player->email + (reason.empty() ? "" : ": " + reason));
    } else {
        return deskWith(desk(q), Status::badRequest, "problem.hideWhat");
    }
    // A form that names a competition returns to that competition's standings, others to the desk.
    // The address is written from the parsed number, so none of the form's own text ends up in it.
    if (std::optional<std::int64_t> back = idParam(param(form, "competition")))
        return {Status::seeOther, pages::Moved{"/desk/standings?competition=" + std::to_string(*back)}, {}};
    return backToDesk(reason.empty() ? "shown" : "hidden");
}

Reply ScoreService::deskInformer(const WebRequest& q) {
    const Params form = parseUrlEncoded(q.body);
    Reply refusal;
    std::optional<User> op = withRole(q, role::operatorRole, refusal);
    if (!op) return refusal;
    std::optional<User> user = store_.findUser(param(form, "email"));
    if (!user) return deskWith(desk(q), Status::badRequest, "problem.noAccount");
    // An operator is refused, since setting the informer role here would take the place of the
    // role they hold.
    if (store_.roleOf(user->id) == role::operatorRole)
        return deskWith(desk(q), Status::conflict, "problem.operator");
    store_.setRole(user->id, role::informer);
    audit(*op, "make informer", user->email);
    return backToDesk("informer");
}

Reply ScoreService::deskStandings(const WebRequest& q) {
    Reply refusal;
    std::optional<User> op = withRole(q, role::operatorRole, refusal);
    if (!op) return refusal;
    std::optional<Competition> c = findCompetition(store_, idParam(param(q.query, "competition")));
    if (!c) return notFoundPage();
    pages::DeskStandings view;
    // Has to come before the competition is read for the view: this call may freeze it, and the
    // page should show that.
    view.standings = standingsOf(*c, false);
    view.competition = *findCompetition(store_, c->id);
    view.classes = classRows(*c);
    return {Status::ok, std::move(view), {{"Cache-Control", "no-store"}}};
}

Reply ScoreService::deskExport(const WebRequest& q) {
    Reply refusal;
    std::optional<User> op = withRole(q, role::operatorRole, refusal);
    if (!op) return refusal;
    std::optional<Competition> c = findCompetition(store_, idParam(param(q.query, "competition")));
    if (!c) return notFoundPage();
    std::map<std::int64_t, std::string> names;
    for (const SchoolClass& k : store_.classesOf(c->id)) names[k.id] = k.name + ", " + k.school;
    std::vector<std::pair<std::int64_t, std::string>> classOf;
    // A membership whose class is not in `names` gets an empty name from the map lookup, so the
    // player still appears in the export.
    for (const auto& [user, k] : store_.classMembers(c->id)) classOf.emplace_back(user, names[k]);
    // Unverified scores are exported too, and the standings are frozen first if the competition is
    // over.
    const std::string csv = pages::standingsCsv(standingsOf(*c, false), classOf);
    audit(*op, "export standings", "#" + std::to_string(c->id) + " " + c->name);
    return {Status::ok,
            pages::CsvFile{"competition-" + std::to_string(c->id) + ".csv", csv},
            {{"Cache-Control", "no-store"}}};
}

Reply ScoreService::deskReview(const WebRequest& q) {
    Reply refusal;
    std::optional<User> op = withRole(q, role::operatorRole, refusal);
    if (!op) return refusal;
    pages::DeskReview view;
    view.items = store_.scoresToReview(pageSize * 4);
    const std::string done = param(q.query, "done");
    // Only these two words are turned into a text key; anything else in the address is ignored.
    if (done == "accepted" || done == "rejected") view.done = "review." + done;
    return {Status::ok, std::move(view), {{"Cache-Control", "no-store"}}};
}

// Accept makes the score verified; reject keeps it unverified with the operator's reason, which
// its player is shown. Either is audited, and only a score still waiting can be decided.
Reply ScoreService::deskDecide(const WebRequest& q) {
    const Params form = parseUrlEncoded(q.body);
    Reply refusal;
    std::optional<User> op = withRole(q, role::operatorRole, refusal);
    if (!op) return refusal;
    // Answers a refused decision with the review list read afresh, so a score decided in the
    // meantime is no longer offered.
    auto again = [&](Status status, const char* problem) {
        Reply page = deskReview(q);
        page.status = status;
        if (auto* view = std::get_if<pages::DeskReview>(&page.view)) view->problem = problem;
        return page;
    };
    const std::string id = param(form, "registration"), decision = param(form, "decision");
    // Each score in the form has a reason field of its own, named by its id: registration 17 uses
    // "reason-17". Reasons typed beside other scores are not read.
    const std::string reason = param(form, "reason-" + id);
    const std::optional<std::int64_t> number = idParam(id);
    const std::optional<Registration> r = number ? store_.registrationById(*number) : std::nullopt;
    // Covers a malformed id, an unknown registration and one that is no longer waiting, for
    // instance because another operator decided it while this page was open.
    if (!r || !r->toReview) return again(Status::conflict, "review.gone");
    // Applies to both decisions, so an overlong reason stops an accept as well, although an accept
    // does not use it.
    if (reason.size() > 300 || !cleanText(reason, false))
        return again(Status::badRequest, "review.badReason");
    const std::optional<User> player = store_.userById(r->userId);
    const std::string what = "#" + id + " " + std::to_string(r->score) + " points of " +
                             (player ? player->email : std::string("?"));
    if (decision == "accept") {
        store_.setVerdict(*number, true, "");
        // `r` was read before setVerdict, so this records the verdict that had sent the score to
        // review, which the store has just replaced.
        audit(*op, "accept review", what + " (" + r->verdict + ")");
        return {Status::seeOther, pages::Moved{"/desk/review?done=accepted"}, {}};
    }
    if (decision != "reject") return again(Status::badRequest, "review.choose");
    // A rejection needs a reason because the text becomes the stored verdict.
    if (reason.empty()) return again(Status::badRequest, "review.noReason");
    store_.setVerdict(*number, false, "rejected at review: " + reason);
    audit(*op, "reject review", what + ": " + reason);
    return {Status::seeOther, pages::Moved{"/desk/review?done=rejected"}, {}};
}

}  // namespace server
