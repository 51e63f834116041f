// The API (runs, submissions verified by the game, boards, key scripts) and the page, with every refusal a status and one English sentence.
#include "server/board.h"

#include <chrono>
#include <cstdio>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include "platform/harness/key_script.h"
#include "server/clock.h"
#include "server/digest.h"
#include "server/log.h"

using nlohmann::json;

namespace {

// The 1 MB the refusals name: 1 << 20 is 1,048,576 bytes of key script, checked on the raw text
// before any parsing is attempted.
constexpr size_t MAX_SCRIPT_BYTES = 1 << 20;
constexpr size_t MAX_KEY_LINES = 200000;
// Names and titles are limited in characters, not bytes: text_refusal counts each UTF-8 sequence
// once, so a 16-character name with accents may be up to 64 bytes long.
constexpr size_t MAX_NAME = 16;
constexpr size_t MAX_TITLE = 40;
// The 64 KB the refusal names: 64 << 10 is 65,536 bytes of level file text.
constexpr size_t MAX_LEVEL_FILE_BYTES = 64 << 10;
// The largest page size for both the published list and a board; number_parameter turns anything
// above it into -1, which the handlers refuse.
constexpr int64_t MAX_LIMIT = 100;
// The loader's messages quoted in a refusal; the answer's list holds them all.
constexpr size_t QUOTED_MESSAGES = 10;
// The loader prints this line whatever the file holds, so loader_refusal leaves it out of the
// faults it quotes.
const char LOADER_GREETING[] = "WAIT A MOMENT.......";

// The page runs WebAssembly ('wasm-unsafe-eval'), keeps its styles in its
// own page, and talks only to this server.
const char CONTENT_SECURITY_POLICY[] =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; connect-src 'self'; worker-src 'self'; manifest-src 'self'; "
    "object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// An answer's body as JSON; the charset keeps the library from compressing
// each small answer again.
void send_json(httplib::Response& res, int status, const json& body)
{
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

// Every refusal has the same shape, {"error": sentence}, so a client reads one field whatever the
// status.
void refuse(httplib::Response& res, int status, const std::string& sentence)
{
    send_json(res, status, json{{"error", sentence}});
}

// A 503 with Retry-After in seconds, used when a verifier or the database cannot take the request
// now and a retry later may work.
void busy(httplib::Response& res, const std::string& sentence, int retry_after)
{
    res.set_header("Retry-After", std::to_string(retry_after));
    refuse(res, 503, sentence);
}

// Lower-case only: a digest written in upper case fails here and is answered as unknown rather
// than looked up.
bool is_sha256(const std::string& s)
{
    return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// 32 lower-case hex characters, the length random_hex(16) gives a run id, so malformed ids never
// reach the database.
bool is_run_id(const std::string& s)
{
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Each random byte becomes two hex characters, high nibble first, so 16 bytes give a 32-character
// id.
std::string random_hex(size_t bytes)
{
    std::string raw(bytes, '\0');
    // RAND_bytes returns 1 only on success; the exception thrown otherwise reaches the server's
    // exception handler and becomes a 500.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("the random generator failed");
    }
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : raw) {
        text += hex[c >> 4];
        text += hex[c & 15];
    }
    return text;
}

// The run's game seed, drawn from the same generator as the ids so a player cannot predict it
// before the run starts.
uint16_t random_seed()
{
    unsigned char two[2];
    if (RAND_bytes(two, 2) != 1) {
        throw std::runtime_error("the random generator failed");
    }
    // The first byte is the high one: bytes 0x12 and 0x34 give seed 0x1234.
    return static_cast<uint16_t>(two[0] << 8 | two[1]);
}

// A query parameter as a whole number in range; fallback when absent, -1 when bad.
int64_t number_parameter(const httplib::Request& req, const char* name, int64_t fallback, int64_t high)
{
    // An absent parameter takes the caller's default: limit 10, offset 0.
    if (!req.has_param(name)) {
        return fallback;
    }
    const std::string v = req.get_param_value(name);
    // At most nine digits keeps stoll far from overflow; signs, spaces and an empty value all give
    // -1.
    if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    const int64_t n = std::stoll(v);
    // A value over high is -1 too, so ?limit=101 is refused like ?limit=abc; ?limit=0 passes here
    // and is refused by the caller's check for at least 1.
    return n <= high ? n : -1;
}

// The body as a JSON object, or a refusal already written.
std::optional<json> json_body(const httplib::Request& req, httplib::Response& res)
{
    // Parsing without exceptions yields a discarded value on bad JSON, which is not an object, so
    // malformed text and non-object JSON get the same 400.
    json body = json::parse(req.body, nullptr, false);
    if (!body.is_object()) {
        refuse(res, 400, "The request's body is not a JSON object.");
        return std::nullopt;
    }
    return body;
}

struct ParsedKeys {
    KeyScript script;
    std::string error;
};

ParsedKeys parse_keys(const std::string& keys)
{
    ParsedKeys parsed;
    // The stream reads straight from the string's buffer; mode "r" never writes through the cast,
    // and the stream is closed before the string can go away.
    FILE* f = fmemopen(const_cast<char*>(keys.data()), keys.size(), "r");
    if (f == nullptr) {
        parsed.error = "it cannot be read";
        return parsed;
    }
    // An empty text returns a default script with no error, without calling the reader; the seed
    // and level checks in ranked_script still apply to it.
    if (keys.empty()) {
        fclose(f);
        return parsed;
    }
    read_key_script(f, parsed.script, parsed.error);
    fclose(f);
    return parsed;
}

class Board {
public:
    // Only references are held: the database, verifier and options must outlive the Board, which
    // serve_board keeps alive through the handlers' shared pointer.
    Board(Database& db, Verifier& verifier, const ServerOptions& o) : db_(db), verifier_(verifier), options_(o) { }

    // Gives a client a run id and seed to play with; the "publish" flag asks for a clear, a run on
    // a level file the board does not hold yet.
    void start_run(const httplib::Request& req, httplib::Response& res)
    {
        const auto body = json_body(req, res);
        if (!body) {
            return;
        }
        const auto levels = body->find("levels");
        if (levels == body->end() || !levels->is_string() || !is_sha256(levels->get<std::string>())) {
            refuse(res, 400, "The level file must be given as its SHA-256, in lower-case hex.");
            return;
        }
        const auto publish = body->find("publish");
        if (publish != body->end() && !publish->is_boolean()) {
            refuse(res, 400, "The publish field must be true or false.");
            return;
        }
        const bool publishing = publish != body->end() && publish->get<bool>();
        const std::string level_file = levels->get<std::string>();
        // Four cases: unknown and not publishing is 404; known and publishing is 200 with nothing
        // made; unknown and publishing makes a clear; known and not publishing makes a ranked run.
        const bool known = db_.knows_level_file(level_file);
        if (!known && !publishing) {
            refuse(res, 404, "This board knows no level file with that SHA-256.");
            return;
        }
        if (known && publishing) {
            // Nothing to publish and no clear to play: the file is here.
            send_json(res, 200, json{{"levels", level_file}});
            return;
        }
        const int64_t now = now_ms();
        // Runs and clears both count toward the per-address limit: at runs_per_minute runs made in
        // the last 60,000 ms, the next one is refused with 429.
        if (db_.runs_since(req.remote_addr, now - 60000) >= options_.runs_per_minute) {
            res.set_header("Retry-After", "60");
            refuse(res, 429, "Too many runs from your address in the last minute; try again in a minute.");
            return;
        }
        // A clear is a run on a file the board does not know yet.
        const Run run{random_hex(16), level_file, random_seed(), now, false};
        if (publishing) {
            db_.add_clear(run, req.remote_addr);
        } else {
            db_.add_run(run, req.remote_addr);
        }
        // The seed goes back to the client, which must write it into the key script; ranked_script
        // refuses a script with any other seed.
        send_json(res, 201, json{{"run", run.id}, {"seed", run.seed}});
    }

    void publish(const httplib::Request& req, httplib::Response& res)
    {
        // Taken before the body is parsed and checked, so the server's own work does not shorten
        // the time the player is credited with.
        const int64_t arrived = now_ms();
        const auto body = json_body(req, res);
        if (!body) {
            return;
        }
        std::string fields[5];
        const char* const names[5] = {"title", "name", "levels", "run", "keys"};
        const char* const what[5] = {"title", "maker's name", "level file's text", "clear's run", "clear's key script"};
        // All five fields must be strings; the first missing one names itself in the refusal, e.g.
        // a body without "keys" gets "The clear's key script must be given as a string."
        for (int i = 0; i < 5; i++) {
            const auto field = body->find(names[i]);
            if (field == body->end() || !field->is_string()) {
                refuse(res, 400, std::string("The ") + what[i] + " must be given as a string.");
                return;
            }
            fields[i] = field->get<std::string>();
        }
        const auto& [title, maker, levels, id, script_text] = fields;
        // The title is refused before the name, so a body with both faults hears only of the
        // title.
        for (const std::string& why : {text_refusal("title", title, MAX_TITLE), name_refusal(maker)}) {
            if (!why.empty()) {
                refuse(res, 400, why);
                return;
            }
        }
        if (levels.size() > MAX_LEVEL_FILE_BYTES) {
            refuse(res, 413, "The level file is larger than 64 KB.");
            return;
        }
        if (levels.find('\0') != std::string::npos) {
            refuse(res, 400, "The level file holds a NUL character.");
            return;
        }
        if (script_text.size() > MAX_SCRIPT_BYTES) {
            refuse(res, 413, "The key script is larger than 1 MB.");
            return;
        }
        // The file is identified by the digest of the text sent; if that digest is known, 200
        // answers with it and nothing else is checked or stored.
        const std::string sha = sha256_hex(levels);
        if (db_.knows_level_file(sha)) {
            // Published already (or the board's own): that entry, unchanged.
            send_json(res, 200, json{{"levels", sha}});
            return;
        }
        // Looked up as a clear, so a ranked run's id is not accepted here.
        const std::optional<Run> clear = is_run_id(id) ? db_.clear(id) : std::nullopt;
        if (!clear) {
            refuse(res, 404, "There is no run for a clear with that id.");
            return;
        }
        if (clear->submitted) {
            refuse(res, 409, "This clear was used already.");
            return;
        }
        // Example: run_expiry_s 600 allows at most 600,000 ms between the run's creation and this
        // request's arrival.
        const int64_t elapsed = arrived - clear->created_ms;
        if (elapsed > options_.run_expiry_s * 1000) {
            refuse(res, 410, "This clear's run has expired; start a new one.");
            return;
        }
        // A clear is bound to the digest given when it started, so it cannot be used to publish a
        // different file.
        if (clear->level_file != sha) {
            refuse(res, 400, "The clear was played on another level file.");
            return;
        }
        const std::optional<KeyScript> script = ranked_script(script_text, clear->seed, res);
        if (!script) {
            return;
        }
        // Checked after the cheap refusals and before the costly verification, over the last
        // 3,600,000 ms.
        if (db_.publications_since(req.remote_addr, arrived - 3600000) >= options_.publications_per_hour) {
            res.set_header("Retry-After", "3600");
            refuse(res, 429, "Too many level files published from your address in the last hour; try again later.");
            return;
        }
        // Example: a run created 90,000 ms before arrival with allowance_ms 2,000 gives latest_end
        // 92,000, and the verifier is told to stop at 92,001.
        const int64_t latest_end = elapsed + options_.allowance_ms;
        // An empty result means no verifier could take the job now; the client is told to retry in
        // 5 seconds.
        auto queued = verifier_.check({levels, script_text, clear->seed, latest_end + 1});
        if (!queued) {
            log_verification(id, "refused: every verifier is busy", 0);
            busy(res, "Every verifier is busy; try again in a few seconds.", 5);
            return;
        }
        const auto started = std::chrono::steady_clock::now();
        // Blocks this server thread until the verifier answers; took is logged with each outcome.
        const CheckedLevelFile checked = queued->get();
        const int64_t took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        // The script's last time stamp, 0 for a script without key lines, decides whether an
        // unfinished clear was cut off by the time limit.
        const int64_t last_stamp = script->stamps.empty() ? 0 : script->stamps.back();
        using Result = CheckedLevelFile::Result;
        switch (checked.result) {
        case Result::FAILED:
            log_verification(id, "failed: " + checked.failure, took);
            refuse(res, 422, "The level file and its clear could not be verified: " + checked.failure + ".");
            return;
        case Result::LOADER_REFUSED: {
            log_verification(id, "refused: the loader finds faults in the level file", took);
            json answer{{"error", loader_refusal(checked.messages)}, {"messages", checked.messages}};
            send_json(res, 422, answer);
            return;
        }
        case Result::NOT_FROM_FIRST:
            log_verification(id, "refused: the clear starts at level " + std::to_string(checked.first_level), took);
            refuse(res, 422,
                   "The clear starts at level " + std::to_string(checked.first_level) +
                       ", not at the level file's first level.");
            return;
        case Result::NOT_CLEARED:
            // A script reaching latest_end was stopped by the limit, so the failure to clear is
            // reported as play faster than real time.
            if (last_stamp >= latest_end) {
                log_verification(id, "refused: faster than real time", took);
                refuse(res, 422,
                       "The clear ends later in game time than the time since its run began, so it was not played "
                       "in real time.");
                return;
            }
            log_verification(id, "refused: the clear ends in level " + std::to_string(checked.reached_level), took);
            // A reached_level of 0 means no game started, which gets its own ending to the
            // sentence.
            refuse(res, 422,
                   "The clear does not finish the level file's last level, level " +
                       std::to_string(checked.level_count) +
                       (checked.reached_level == 0
                            ? std::string(": no game starts in it.")
                            : ": its first game ends in level " + std::to_string(checked.reached_level) + "."));
            return;
        case Result::CLEARED:
            break;
        }
        // The stage names are stored as JSON text; published_json parses them back for each
        // answer.
        json stages = json::array();
        for (const std::string& name : checked.stages) {
            stages.push_back(name);
        }
        const Publication publication{sha,           levels,          title, maker,       checked.level_count,
                                      stages.dump(), req.remote_addr, id,    script_text, checked.clear_ms};
        // The database decides again: another clear may have published the file, or this clear may
        // have been used, while verification ran.
        switch (db_.publish(publication, now_ms())) {
        case Published::NOW:
            log_verification(id,
                             "published " + sha + ": " + std::to_string(checked.level_count) + " levels cleared at " +
                                 std::to_string(checked.clear_ms) + " ms",
                             took);
            send_json(res, 201, json{{"levels", sha}});
            return;
        case Published::ALREADY:
            log_verification(id, "published meanwhile by another clear", took);
            send_json(res, 200, json{{"levels", sha}});
            return;
        case Published::CLEAR_USED:
            log_verification(id, "refused: the clear was used meanwhile", took);
            refuse(res, 409, "This clear was used already.");
            return;
        }
    }

    void published(const httplib::Request& req, httplib::Response& res)
    {
        // The sort defaults to "new"; limit and offset are parsed before the sort is checked, but
        // a bad sort is reported first.
        const std::string sort = req.has_param("sort") ? req.get_param_value("sort") : "new";
        const int64_t limit = number_parameter(req, "limit", 10, MAX_LIMIT);
        const int64_t offset = number_parameter(req, "offset", 0, 100000000);
        if (sort != "new" && sort != "played" && sort != "top") {
            refuse(res, 400, "The sort must be new, played or top.");
            return;
        }
        if (limit < 1 || offset < 0) {
            refuse(res, 400, "The limit must be a whole number from 1 to 100, and the offset one from 0.");
            return;
        }
        const PublishedOrder order = sort == "new" ? PublishedOrder::NEW
            : sort == "played"                     ? PublishedOrder::PLAYED
                                                   : PublishedOrder::TOP;
        json files = json::array();
        for (const PublishedFile& f : db_.published(order, limit, offset)) {
            files.push_back(published_json(f));
        }
        res.set_header("Cache-Control", "no-cache");
        send_json(res, 200, json{{"files", files}});
    }

    void published_one(const httplib::Request& req, httplib::Response& res)
    {
        // The digest captured by the route's pattern, checked for form before any lookup.
        const std::string sha = req.matches[1];
        const std::optional<PublishedFile> f = is_sha256(sha) ? db_.published_file(sha) : std::nullopt;
        if (!f) {
            refuse(res, 404, "No level file with that SHA-256 is published here.");
            return;
        }
        res.set_header("Cache-Control", "no-cache");
        send_json(res, 200, published_json(*f));
    }

    void level_file(const httplib::Request& req, httplib::Response& res)
    {
        const std::string sha = req.matches[1];
        // Only the file's text is sent, never its metadata; an unknown or malformed digest gets
        // the same 404.
        const std::optional<std::string> bytes = is_sha256(sha) ? db_.level_file(sha) : std::nullopt;
        if (!bytes) {
            refuse(res, 404, "This board knows no level file with that SHA-256.");
            return;
        }
        // Its name is its content: it never changes, so it is kept.
        res.set_header("Cache-Control", "public, max-age=31536000, immutable");
        // The copy is shared with the provider, so it outlives this handler until the library has
        // sent every byte.
        auto text = std::make_shared<std::string>(*bytes);
        res.set_content_provider(text->size(), "text/plain; charset=utf-8",
                                 [text](size_t offset, size_t length, httplib::DataSink& sink) {
                                     sink.write(text->data() + offset, length);
                                     return true;
                                 });
    }

    void submit(const httplib::Request& req, httplib::Response& res)
    {
        // As in publish, arrival is taken first so checking the body does not count against the
        // player.
        const int64_t arrived = now_ms();
        const std::string id = req.matches[1];
        const auto body = json_body(req, res);
        if (!body) {
            return;
        }
        const auto name = body->find("name");
        const auto keys = body->find("keys");
        if (name == body->end() || !name->is_string()) {
            refuse(res, 400, "The name must be given as a string.");
            return;
        }
        if (keys == body->end() || !keys->is_string()) {
            refuse(res, 400, "The key script must be given as a string.");
            return;
        }
        const std::string& player = name->get_ref<const std::string&>();
        const std::string& script_text = keys->get_ref<const std::string&>();
        if (const std::string why = name_refusal(player); !why.empty()) {
            refuse(res, 400, why);
            return;
        }
        if (script_text.size() > MAX_SCRIPT_BYTES) {
            refuse(res, 413, "The key script is larger than 1 MB.");
            return;
        }
        // Expired or used runs are found here but refused below, with 410 and 409.
        const std::optional<Run> run = is_run_id(id) ? db_.run(id) : std::nullopt;
        if (!run) {
            refuse(res, 404, "There is no run with that id.");
            return;
        }
        if (run->submitted) {
            refuse(res, 409, "This run was submitted already.");
            return;
        }
        const int64_t elapsed = arrived - run->created_ms;
        if (elapsed > options_.run_expiry_s * 1000) {
            refuse(res, 410, "This run has expired; start a new one.");
            return;
        }
        const std::optional<KeyScript> parsed = ranked_script(script_text, run->seed, res);
        if (!parsed) {
            return;
        }
        const KeyScript& script = *parsed;
        // The run's file is looked up again because it may no longer be on the board between start
        // and submit.
        const std::optional<std::string> level_file = db_.level_file(run->level_file);
        if (!level_file) {
            refuse(res, 404, "This run's level file is no longer on this board.");
            return;
        }
        // A game played in real time ends, in game time, before the wall
        // time since its run began; the allowance covers the clocks' small
        // differences. The child stops there: a game still on is too late.
        const int64_t latest_end = elapsed + options_.allowance_ms;
        // The verifier replays the script on the run's seed and file, stopping at latest_end + 1
        // ms of game time.
        auto queued = verifier_.verify({script_text, run->seed, *level_file, latest_end + 1});
        if (!queued) {
            log_verification(id, "refused: every verifier is busy", 0);
            busy(res, "Every verifier is busy; try again in a few seconds.", 5);
            return;
        }
        const auto started = std::chrono::steady_clock::now();
        const VerifiedRun game = queued->get();
        const int64_t took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
        if (game.result == VerifiedRun::Result::FAILED) {
            log_verification(id, "failed: " + game.failure, took);
            refuse(res, 422, "The game could not be verified: " + game.failure + ".");
            return;
        }
        const int64_t last_stamp = script.stamps.empty() ? 0 : script.stamps.back();
        // Either the game ended after the real time allowed, or no game ended and the script ran
        // up to the limit; both mean the game was played faster than real time.
        if ((game.result == VerifiedRun::Result::GAME_OVER && game.end_ms > latest_end) ||
            (game.result == VerifiedRun::Result::NO_GAME_END && last_stamp >= latest_end)) {
            log_verification(id, "refused: faster than real time", took);
            refuse(res, 422,
                   "The game ends later in game time than the time since its run began, so it was not played in "
                   "real time.");
            return;
        }
        // A script that stops before latest_end without a game over is refused as incomplete, not
        // as too fast.
        if (game.result == VerifiedRun::Result::NO_GAME_END) {
            log_verification(id, "refused: no game ended", took);
            refuse(res, 422, "The key script ends before its first game does.");
            return;
        }
        const VerifiedGame entry{player, script_text, game.score, game.lines, game.level, game.stage, game.end_ms};
        // False when another submission for this run was stored while verification ran, so only
        // one entry per run is kept.
        if (!db_.submit(id, entry, now_ms())) {
            log_verification(id, "refused: submitted meanwhile", took);
            refuse(res, 409, "This run was submitted already.");
            return;
        }
        // The rank is read after the entry is stored, so it counts this game among the board's.
        const int64_t rank = db_.rank(id);
        log_verification(id,
                         "accepted: score " + std::to_string(game.score) + ", lines " + std::to_string(game.lines) +
                             ", level " + std::to_string(game.level) + ", rank " + std::to_string(rank),
                         took);
        send_json(res, 200, json{{"score", game.score}, {"lines", game.lines}, {"level", game.level}, {"rank", rank}});
    }

    void board(const httplib::Request& req, httplib::Response& res)
    {
        const std::string level_file = req.matches[1];
        const int64_t limit = number_parameter(req, "limit", 10, MAX_LIMIT);
        // Offsets up to 100,000,000 are allowed; larger or malformed ones are refused with the
        // limit.
        const int64_t offset = number_parameter(req, "offset", 0, 100000000);
        if (limit < 1 || offset < 0) {
            refuse(res, 400, "The limit must be a whole number from 1 to 100, and the offset one from 0.");
            return;
        }
        const std::vector<BoardEntry> board =
            is_sha256(level_file) ? db_.board(level_file, limit, offset) : std::vector<BoardEntry>();
        // Asked only of an empty page, so a board read is one query.
        if (board.empty() && (!is_sha256(level_file) || !db_.knows_level_file(level_file))) {
            refuse(res, 404, "This board knows no level file with that SHA-256.");
            return;
        }
        json entries = json::array();
        // Ranks continue from the offset: offset 20 numbers the page's entries 21, 22 and on.
        int64_t rank = offset;
        for (const BoardEntry& e : board) {
            entries.push_back({{"rank", ++rank},
                               {"name", e.name},
                               {"score", e.score},
                               {"lines", e.lines},
                               {"level", e.level},
                               {"stage", e.stage},
                               {"date", iso_date(e.date_ms)},
                               {"run", e.run}});
        }
        res.set_header("Cache-Control", "no-cache");
        send_json(res, 200, json{{"entries", entries}});
    }

    // One entry per board the database lists, with its level file digest and entry count, unpaged.
    void boards(const httplib::Request&, httplib::Response& res)
    {
        json all = json::array();
        for (const BoardSummary& b : db_.boards()) {
            all.push_back({{"levels", b.level_file}, {"entries", b.entries}});
        }
        res.set_header("Cache-Control", "no-cache");
        send_json(res, 200, json{{"boards", all}});
    }

    void keys(const httplib::Request& req, httplib::Response& res)
    {
        const std::string id = req.matches[1];
        // Only verified games have stored scripts, so an unsubmitted run's id gets 404.
        const std::optional<std::string> script = is_run_id(id) ? db_.keys(id) : std::nullopt;
        if (!script) {
            refuse(res, 404, "There is no verified game with that run id.");
            return;
        }
        // Given as it was verified; sent as it is, not compressed again per request.
        auto text = std::make_shared<std::string>(*script);
        // The id is 32 hex characters at this point, so it is placed in the quoted file name as it
        // is.
        res.set_header("Content-Disposition", "attachment; filename=\"" + id + ".keys\"");
        res.set_content_provider(text->size(), "text/plain; charset=utf-8",
                                 [text](size_t offset, size_t length, httplib::DataSink& sink) {
                                     sink.write(text->data() + offset, length);
                                     return true;
                                 });
    }

private:
    // The script of a ranked game (a clear is one): read, with the run's
    // seed and no level line; nullopt with the refusal written.
    static std::optional<KeyScript> ranked_script(const std::string& text, uint16_t seed, httplib::Response& res)
    {
        // A NUL in the text is refused before the reader sees it.
        if (text.find('\0') != std::string::npos) {
            refuse(res, 400, "The key script holds a NUL character.");
            return std::nullopt;
        }
        ParsedKeys parsed = parse_keys(text);
        if (!parsed.error.empty()) {
            refuse(res, 400, "The key script is not valid: " + parsed.error + ".");
            return std::nullopt;
        }
        // Counted after parsing: 200,000 key lines is the most a ranked script may hold.
        if (parsed.script.stamps.size() > MAX_KEY_LINES) {
            refuse(res, 413, "The key script has more than 200,000 key lines.");
            return std::nullopt;
        }
        // The seed must be the run's, so a game recorded on another seed cannot be submitted for
        // this run.
        if (parsed.script.seed != seed) {
            refuse(res, 400, "The key script's seed is not this run's.");
            return std::nullopt;
        }
        // A level line would start the game past the menu; ranked games and clears must begin from
        // it.
        if (parsed.script.level != 0) {
            refuse(res, 400, "A ranked game starts from the menu, so the key script may not have a level line.");
            return std::nullopt;
        }
        return std::move(parsed.script);
    }

    // One sentence quoting what the loader said of the file's faults: the
    // first few, and always its last line, the total.
    static std::string loader_refusal(const std::vector<std::string>& messages)
    {
        // Trailing spaces are trimmed from each message; a line of only spaces becomes an empty
        // quotation.
        std::vector<std::string> said;
        for (const std::string& m : messages) {
            if (m != LOADER_GREETING) {
                said.push_back("\"" + m.substr(0, m.find_last_not_of(' ') + 1) + "\"");
            }
        }
        std::string quoted;
        for (size_t i = 0; i < said.size(); i++) {
            // With 13 quoted messages, the first 10 are kept, then "(2 more)", then the 13th; with
            // 11, all 11 are kept and no count appears.
            if (i < QUOTED_MESSAGES || i + 1 == said.size()) {
                quoted += (quoted.empty() ? "" : " ") + said[i];
            } else if (i == QUOTED_MESSAGES) {
                quoted += " (" + std::to_string(said.size() - QUOTED_MESSAGES - 1) + " more)";
            }
        }
        return "The game's loader refuses this level file: " + (quoted.empty() ? "it says nothing" : quoted) + ".";
    }

    static json published_json(const PublishedFile& f)
    {
        // A stored stages text that is not a JSON array is answered as an empty array rather than
        // failing the request.
        json stages = json::parse(f.stages, nullptr, false);
        return json{{"levels", f.sha256},
                    {"title", f.title},
                    {"maker", f.maker},
                    {"date", iso_date(f.date_ms)},
                    {"stages", stages.is_array() ? stages : json::array()},
                    {"level_count", f.level_count},
                    {"plays", f.plays},
                    {"best", f.best ? json(*f.best) : json(nullptr)},
                    {"clear", f.clear}};
    }

    Database& db_;
    Verifier& verifier_;
    const ServerOptions& options_;
};

// True when the header's text contains the encoding's name anywhere; quality values are not read.
bool accepts(const httplib::Request& req, const char* encoding)
{
    const std::string accepted = req.get_header_value("Accept-Encoding");
    return accepted.find(encoding) != std::string::npos;
}

void serve_page_file(const httplib::Request& req, httplib::Response& res, const PageFiles& page)
{
    // Page files are looked up by request path; with no page loaded at all the 404 tells the
    // operator how to name one.
    const PageFile* file = page.find(req.path);
    if (file == nullptr) {
        res.status = 404;
        res.set_content(page.size() == 0 ? "This board serves no page: zaldor-server --page DIR names one.\n"
                                         : "Not found.\n",
                        "text/plain; charset=utf-8");
        return;
    }
    // Brotli is preferred, then gzip, then the plain bytes; a file without a compressed form is
    // always sent plain.
    const std::string* body = &file->plain;
    std::string encoding;
    if (!file->brotli.empty() && accepts(req, "br")) {
        body = &file->brotli;
        encoding = "br";
    } else if (!file->gzip.empty() && accepts(req, "gzip")) {
        body = &file->gzip;
        encoding = "gzip";
    }
    // The tag combines the page's digest with the chosen encoding, e.g. digest abc sent as brotli
    // is "abc-br", so each encoding of a file has its own tag.
    const std::string tag = "\"" + page.digest() + (encoding.empty() ? "" : "-" + encoding) + "\"";
    res.set_header("ETag", tag);
    // Asked again each time, and answered 304 until the next build.
    res.set_header("Cache-Control", "no-cache");
    res.set_header("Vary", "Accept-Encoding");
    // Only an exact match of the one tag gives 304; a header listing several tags gets the full
    // body.
    if (req.get_header_value("If-None-Match") == tag) {
        res.status = 304;
        return;
    }
    if (!encoding.empty()) {
        res.set_header("Content-Encoding", encoding);
    }
    res.status = 200;
    // A provider with its length is sent as it is: the library compresses
    // only bodies, and these are compressed already.
    res.set_content_provider(body->size(), file->type, [body](size_t offset, size_t length, httplib::DataSink& sink) {
        sink.write(body->data() + offset, length);
        return true;
    });
}

}

// Names follow the same rules as titles with a limit of 16 characters.
std::string name_refusal(const std::string& name)
{
    return text_refusal("name", name, MAX_NAME);
}

// Empty text or control characters are refused whatever the length; an empty string back means the
// text is accepted.
std::string text_refusal(const std::string& what, const std::string& text, size_t longest)
{
    if (text.empty()) {
        return "The " + what + " is empty.";
    }
    size_t characters = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The sequence length comes from the lead byte alone, so any byte from 0x80 to 0xDF starts
        // a two-byte sequence.
        const size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        // The mask keeps the lead byte's payload bits: 0x7F >> 2 is 0x1F. For é (C3 A9): 0xC3 &
        // 0x1F is 3, then 3 << 6 | 0x29 is 0xE9, one character.
        uint32_t code = length == 1 ? c : c & (0x7F >> length);
        // A sequence cut short by the end of the text is decoded from the bytes there are; i then
        // passes the end and the loop stops.
        for (size_t k = 1; k < length && i + k < text.size(); k++) {
            code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        // Code points below 0x20, DEL (0x7F) and 0x80 to 0x9F are refused.
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            return "The " + what + " holds control characters.";
        }
        i += length;
        characters++;
    }
    // Example: a 17-character name against MAX_NAME 16 gives "The name is longer than 16
    // characters."
    if (characters > longest) {
        return "The " + what + " is longer than " + std::to_string(longest) + " characters.";
    }
    return "";
}

void serve_board(httplib::Server& server, Database& db, Verifier& verifier, const PageFiles& page,
                 const ServerOptions& options)
{
    // Shared by every route's handler, so the Board lives as long as the server holds them.
    auto board = std::make_shared<Board>(db, verifier, options);
    // Sent on every answer, API, page and error alike.
    server.set_default_headers({{"Content-Security-Policy", CONTENT_SECURITY_POLICY},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "no-referrer"},
                                {"X-Frame-Options", "DENY"},
                                {"Cross-Origin-Opener-Policy", "same-origin"},
                                {"Cross-Origin-Resource-Policy", "same-origin"}});
    // A database that cannot be reached is a 503 for the one request.
    auto guarded = [board](void (Board::*handler)(const httplib::Request&, httplib::Response&)) {
        // Each route calls its Board method through this wrapper; only DatabaseUnavailable is
        // caught here, so other exceptions go on to the exception handler.
        return [board, handler](const httplib::Request& req, httplib::Response& res) {
            try {
                ((*board).*handler)(req, res);
            } catch (const DatabaseUnavailable& e) {
                log_line(std::string("database: ") + e.what());
                // Any attachment header a handler set is dropped, so the 503's JSON is not offered
                // as a download.
                res.headers.erase("Content-Disposition");
                busy(res, "The board's database cannot be reached; try again in a few seconds.", 5);
            }
        };
    };
    server.Post("/api/runs", guarded(&Board::start_run));
    // POST to a run's id submits its game; GET on the same id plus /keys is a separate route that
    // fetches its script.
    server.Post(R"(/api/runs/([^/]+))", guarded(&Board::submit));
    server.Get(R"(/api/runs/([^/]+)/keys)", guarded(&Board::keys));
    server.Get(R"(/api/boards/([^/]+))", guarded(&Board::board));
    server.Get("/api/boards", guarded(&Board::boards));
    server.Post("/api/levels", guarded(&Board::publish));
    server.Get("/api/levels", guarded(&Board::published));
    server.Get(R"(/api/levels/([^/]+)/about)", guarded(&Board::published_one));
    server.Get(R"(/api/levels/([^/]+))", guarded(&Board::level_file));
    // Registered before the page's catch-all, so an unknown API path gets a JSON refusal, not a
    // page file or plain-text 404.
    server.Get(R"(/api/.*)",
               [](const httplib::Request&, httplib::Response& res) { refuse(res, 404, "There is no such API call."); });
    // The page is captured by reference, so it must outlive the server.
    server.Get(R"(/.*)",
               [&page](const httplib::Request& req, httplib::Response& res) { serve_page_file(req, res, page); });
    // The library's own refusals (a body too large, a method it does not
    // serve...) get a sentence too, unless the handler wrote one.
    server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // A body already written, or a 304 that must have none, is left as the handler made it.
        if (!res.body.empty() || res.status == 304) {
            return;
        }
        // Paths starting with /api/ get the JSON shape; all others get plain text.
        const bool api = req.path.rfind("/api/", 0) == 0;
        const std::string sentence = res.status == 413 ? "The request is too large."
            : res.status == 404                        ? "There is no such API call."
            : res.status == 405                        ? "This method is not served here."
                                                       : "The request could not be served.";
        if (api) {
            refuse(res, res.status, sentence);
        } else {
            res.set_content(sentence + "\n", "text/plain; charset=utf-8");
        }
    });
    // Any exception a handler or the library lets out is logged with its message, or "unknown" if
    // it is not a std::exception, and answered with a 500 in JSON.
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr e) {
        std::string what = "unknown";
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what = x.what();
        } catch (...) {
        }
        log_line("error: " + what);
        refuse(res, 500, "The server failed to answer; the fault is logged.");
    });
    // Returning Unhandled lets routing go on; this runs first for each request.
    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        request_started();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Called once each request has been answered, with its final status.
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) { log_request(req, res); });
}
