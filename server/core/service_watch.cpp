// The web edition's routes: a kept recording's page and its bytes, the game's page, and the
// engine's files.
#include <charconv>

#include "server/core/engine_files.h"
#include "server/core/service.h"

namespace server {

namespace {

// The pages run the engine's two scripts and compile its WebAssembly, fetch the recording and the
// song (and post the score form and the recording) here, and nothing else.
constexpr const char* watchPolicy =
    "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; style-src 'self'; "
    "img-src 'self'; media-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

// "ID" or "ID/recording" after /watch/: an id of digits only.
struct WatchTarget {
    std::int64_t registrationId = 0;
    bool recording = false;
};

std::optional<WatchTarget> watchTarget(std::string_view rest) {
    WatchTarget t;
    constexpr std::string_view suffix = "/recording";
    if (rest.ends_with(suffix)) {
        t.recording = true;
        rest.remove_suffix(suffix.size());
    }
    if (rest.empty() || rest.size() > 18 || rest.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::from_chars(rest.data(), rest.data() + rest.size(), t.registrationId);
    return t;
}

Reply noRecording() { return {Status::notFound, pages::NoRecording{}, {}}; }

}  // namespace

Reply ScoreService::watch(const WebRequest& q) {
    const std::optional<WatchTarget> target = watchTarget(std::string_view(q.path).substr(watchPath.size()));
    if (!target) return noRecording();
    // A game kept off the list is not shown here either.
    std::optional<Registration> game = store_.registrationById(target->registrationId);
    if (!game || !game->hiddenReason.empty()) return noRecording();
    std::optional<std::string> recording = store_.recordingOf(target->registrationId);
    if (!recording) return noRecording();
    if (target->recording)
        return {Status::ok,
                Bytes{"application/octet-stream", std::move(*recording)},
                {{"Cache-Control", "private, max-age=3600"}}};
    std::optional<User> player = store_.userById(game->userId);
    pages::WatchPage page{
        target->registrationId, player ? player->email : std::string(),    game->score, game->at,
        game->verified,         EngineFiles(config_.webEngine).installed()};
    return {Status::ok, std::move(page), {{"Content-Security-Policy", watchPolicy}}};
}

Reply ScoreService::play(const WebRequest& q) {
    return {Status::ok,
            pages::PlayPage{EngineFiles(config_.webEngine).installed(), chooseLanguage(q)},
            {{"Content-Security-Policy", watchPolicy}}};
}

Reply ScoreService::engineFile(const WebRequest& q) {
    std::optional<EngineFile> file =
        EngineFiles(config_.webEngine).file(std::string_view(q.path).substr(enginePath.size()));
    if (!file) return {Status::notFound, pages::NotFound{}, {}};
    return {Status::ok,
            Bytes{std::move(file->contentType), std::move(file->bytes)},
            {{"Cache-Control", "public, max-age=3600"}}};
}

}  // namespace server
