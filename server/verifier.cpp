// The verifier's workers: each game in a fresh temporary folder holding the script, the level file and the tile file, the game run there confined, its trace read for the first game's end.
#include "server/verifier.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// Gives true only if the file could be opened and every byte was written; the stream's state after
// the write carries both outcomes.
bool write_whole(const fs::path& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

// Binary mode, so the bytes come back exactly as stored, with no newline translation.
std::string read_whole(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// A folder of its own for one verification, removed with all it holds.
class ScratchFolder {
public:
    // TMPDIR is used only when it is an absolute path. mkdtemp fills in the XXXXXX of pattern in
    // place, so on success pattern holds the new folder's name. On failure path_ stays empty, and
    // callers must check for that before writing into it.
    ScratchFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/zaldor-verify-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    // Removes the whole tree and ignores any error. An empty path, left by a failed mkdtemp,
    // removes nothing.
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path_.empty()) {
            fs::remove_all(path_, ignored);
        }
    }
    // Copying is deleted so that only one object ever removes a given folder.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const
    {
        return path_;
    }

private:
    std::string path_;
};

// Hands each event of a trace whose line holds one of the marks, parsed, to
// on_event until it answers false; only those lines are parsed at all.
// False when such a line is not JSON.
template <typename OnEvent>
bool each_event(const std::string& trace, std::initializer_list<std::string_view> marks, OnEvent on_event)
{
    // Walks the trace one line at a time. For "a\nb\n" the lines are "a" and "b"; the trailing
    // newline moves start to the end and ends the loop. Lines that hold none of the marks are
    // skipped unparsed.
    size_t start = 0;
    while (start < trace.size()) {
        size_t end = trace.find('\n', start);
        if (end == std::string::npos) {
            end = trace.size();
        }
        const std::string_view line(trace.data() + start, end - start);
        start = end + 1;
        if (std::none_of(marks.begin(), marks.end(),
                         [&](std::string_view mark) { return line.find(mark) != std::string_view::npos; })) {
            continue;
        }
        // Parsing with exceptions off yields a discarded value for bad text. That value is not an
        // object, so a malformed line, or valid JSON that is not an object, ends the walk with
        // false.
        const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        if (!event.is_object()) {
            return false;
        }
        // Stopping early counts as a successful read, so lines after the stop are never checked.
        if (!on_event(event)) {
            return true;
        }
    }
    return true;
}

constexpr std::string_view NOT_JSON_LINES = "the game's trace is not JSON Lines";

}

// The result starts as NO_GAME_END and changes only on an "over" event or a bad line. The mark
// "\"level\"," needs a comma after the quoted word, so "levelend" lines and fields like "level":5
// do not match it. The kind check below still decides what each event is.
VerifiedRun first_game_of_trace(const std::string& trace)
{
    VerifiedRun v;
    v.result = VerifiedRun::Result::NO_GAME_END;
    int stage = 0;
    const bool read = each_event(trace, {"\"level\",", "\"over\""}, [&](const nlohmann::json& event) {
        const std::string kind = event.value("ev", "");
        if (kind == "level") {
            // The stage is taken from the "round" of the latest level event before the game's end.
            // With no level event it stays 0.
            stage = event.value("round", 0);
        } else if (kind == "over") {
            v.result = VerifiedRun::Result::GAME_OVER;
            // The type of each default sets the type read, and a missing field gives that zero.
            v.score = event.value("score", 0u);
            v.lines = event.value("lines", uint16_t{0});
            v.level = event.value("level", 0);
            v.stage = stage;
            v.end_ms = event.value("t", int64_t{0});
            return false;
        }
        return true;
    });
    // Only a bad line before the first "over" turns the result into FAILED. Once the game has
    // ended, the walk has already stopped.
    if (!read) {
        v.result = VerifiedRun::Result::FAILED;
        v.failure = NOT_JSON_LINES;
    }
    return v;
}

// The first level event fixes first_level, and anything but 1 stops the walk with NOT_FROM_FIRST.
// Every later level event moves reached_level. For example, with last_level 30, a trace reaching
// level 12 and then "over" stays NOT_CLEARED with reached_level 12.
CheckedLevelFile clear_of_trace(const std::string& trace, int last_level)
{
    CheckedLevelFile c;
    c.result = CheckedLevelFile::Result::NOT_CLEARED;
    const bool read = each_event(trace, {"\"level\",", "\"levelend\"", "\"over\""}, [&](const nlohmann::json& event) {
        const std::string kind = event.value("ev", "");
        if (kind == "level") {
            c.reached_level = event.value("level", 0);
            if (c.first_level == 0) {
                c.first_level = c.reached_level;
                if (c.first_level != 1) {
                    c.result = CheckedLevelFile::Result::NOT_FROM_FIRST;
                    return false;
                }
            }
        } else if (kind == "levelend" && event.value("level", 0) == last_level) {
            // Levels follow one another from the first: this one ends them all.
            c.result = CheckedLevelFile::Result::CLEARED;
            c.clear_ms = event.value("t", int64_t{0});
            return false;
        } else if (kind == "over") {
            return false;
        }
        return true;
    });
    if (!read) {
        c.result = CheckedLevelFile::Result::FAILED;
        c.failure = NOT_JSON_LINES;
    }
    return c;
}

Verifier::Verifier(std::string game, std::string replay, std::string level_summary, std::string tile_file_bytes,
                   int workers, size_t queue, ChildLimits limits)
    : game_(std::move(game))
    , replay_(std::move(replay))
    , level_summary_(std::move(level_summary))
    , tile_file_(std::move(tile_file_bytes))
    , capacity_(queue)
    , limits_(limits)
{
    // Workers start at once, each running work() until finish().
    for (int i = 0; i < workers; i++) {
        workers_.emplace_back([this] { work(); });
    }
}

Verifier::~Verifier()
{
    // Joining in the destructor ensures no worker still runs a task that captured this once the
    // members go away.
    finish();
}

template <typename Result, typename Job> std::optional<std::future<Result>> Verifier::enqueue(Job job)
{
    // The packaged_task is move-only but std::function needs a copyable callable, so the task is
    // shared through a pointer. A refused job's task is dropped along with its future.
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
    std::future<Result> result = task->get_future();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Capacity counts only the tasks waiting in the queue, not those already running on a
        // worker.
        if (finishing_ || queue_.size() >= capacity_) {
            return std::nullopt;
        }
        queue_.push_back([task] { (*task)(); });
    }
    wake_.notify_one();
    return result;
}

std::optional<std::future<VerifiedRun>> Verifier::verify(GameToVerify game)
{
    // The job is moved into the lambda, and the lambda calls run on this Verifier from a worker
    // thread.
    return enqueue<VerifiedRun>([this, g = std::move(game)] { return run(g); });
}

std::optional<std::future<CheckedLevelFile>> Verifier::check(LevelFileToCheck file)
{
    return enqueue<CheckedLevelFile>([this, f = std::move(file)] { return run(f); });
}

void Verifier::finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Once this flag is set, enqueue refuses new jobs. Workers still drain the queue before
        // they exit.
        finishing_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) {
        // The joinable check makes a second call, such as the destructor's after an explicit
        // finish, skip the threads already joined.
        if (t.joinable()) {
            t.join();
        }
    }
}

void Verifier::work()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The wait ends on shutdown or new work. A worker returns only when the queue is
            // empty, so queued tasks still run after finish.
            wake_.wait(lock, [&] { return finishing_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // The task runs outside the lock, so other workers can take tasks meanwhile.
        task();
    }
}

namespace {

// A program's end: "" when it exited with one of the statuses expected,
// else what went wrong, in words.
std::string failure_of(const char* what, const ChildEnd& end, std::initializer_list<int> expected,
                       const fs::path& folder)
{
    const std::string name(what);
    // Checks run in order: not started, past the wall-clock limit, ended by a signal, then the
    // exit status. With expected {0, 1}, status 1 gives "". Status 2 with a stderr file reading
    // "bad file\nmore" gives "the game ended with status 2: bad file".
    if (!end.started) {
        return name + " could not be started";
    }
    if (end.killed_at_wall_limit) {
        return name + " ran past its wall-clock limit";
    }
    if (end.signal != 0) {
        return name + " was ended by signal " + std::to_string(end.signal);
    }
    for (int status : expected) {
        if (end.exit_status == status) {
            return "";
        }
    }
    std::string said = read_whole(folder / "stderr");
    said = said.substr(0, said.find('\n'));
    return name + " ended with status " + std::to_string(end.exit_status) + (said.empty() ? "" : ": " + said);
}

std::vector<std::string> output_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Empty lines are dropped, and a last line without a newline is kept.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

}

VerifiedRun Verifier::run(const GameToVerify& game)
{
    // The default result is FAILED, which every early return keeps.
    VerifiedRun failed;
    ScratchFolder folder;
    const fs::path where = folder.path();
    // The empty-path test comes first, so nothing is written relative to the current directory
    // when no folder was made.
    if (folder.path().empty() || !write_whole(where / "keys", game.keys) ||
        !write_whole(where / "levels.dat", game.level_file) || !write_whole(where / "evgraph.dat", tile_file_)) {
        failed.failure = "no room for a verification's files";
        return failed;
    }
    const ChildEnd end =
        run_confined(replay_,
                     {"replay", "--headless", "--data", ".", "--keys", "keys", "--seed", std::to_string(game.seed),
                      "--until", std::to_string(game.until_ms), "--trace", "trace.jsonl"},
                     folder.path(), limits_);
    // Only exit status 0 counts as a finished run.
    failed.failure = failure_of("the game", end, {0}, where);
    if (!failed.failure.empty()) {
        return failed;
    }
    // The outcome now rests on the trace alone; a trace that is not JSON Lines gives FAILED.
    return first_game_of_trace(read_whole(where / "trace.jsonl"));
}

CheckedLevelFile Verifier::run(const LevelFileToCheck& file)
{
    CheckedLevelFile checked;
    ScratchFolder folder;
    const fs::path where = folder.path();
    if (folder.path().empty() || !write_whole(where / "keys", file.keys) ||
        !write_whole(where / "levels.dat", file.level_file) || !write_whole(where / "evgraph.dat", tile_file_)) {
        checked.failure = "no room for a verification's files";
        return checked;
    }

    // The game's own check says whether the file may be played at all.
    const ChildEnd check = run_confined(game_, {"zaldor", "--check", "--data", "."}, folder.path(), limits_);
    // Here status 1 is expected too: it means the game's check refused the file, not that the
    // check failed.
    checked.failure = failure_of("the game's check", check, {0, 1}, where);
    if (!checked.failure.empty()) {
        return checked;
    }
    if (check.exit_status == 1) {
        checked.result = CheckedLevelFile::Result::LOADER_REFUSED;
        // The check's printed faults are kept line by line, read from the stdout file in the
        // folder.
        checked.messages = output_lines(read_whole(where / "stdout"));
        return checked;
    }

    const ChildEnd summary = run_confined(level_summary_, {"level_summary", "summary.json"}, folder.path(), limits_);
    checked.failure = failure_of("the level file's summary", summary, {0}, where);
    if (!checked.failure.empty()) {
        return checked;
    }
    const nlohmann::json read = nlohmann::json::parse(read_whole(where / "summary.json"), nullptr, false);
    // The object test comes first, which makes value() and the later operator[] and get calls safe
    // to reach. Any other shape of summary is a failure.
    if (!read.is_object() || !read.value("levels", nlohmann::json()).is_number_integer() ||
        !read.value("stages", nlohmann::json()).is_array()) {
        checked.failure = "the level file's summary is not what it should be";
        return checked;
    }
    const int level_count = read["levels"].get<int>();
    std::vector<std::string> stages;
    for (const nlohmann::json& name : read["stages"]) {
        // A stage name that is not a string is kept as an empty string, so the names keep their
        // positions.
        stages.push_back(name.is_string() ? name.get<std::string>() : std::string());
    }

    const ChildEnd clear =
        run_confined(replay_,
                     {"replay", "--headless", "--data", ".", "--keys", "keys", "--seed", std::to_string(file.seed),
                      "--until", std::to_string(file.until_ms), "--trace", "trace.jsonl"},
                     folder.path(), limits_);
    checked.failure = failure_of("the game", clear, {0}, where);
    if (!checked.failure.empty()) {
        return checked;
    }
    // The file's level count serves as the last level, so with 30 levels only a "levelend" of
    // level 30 gives CLEARED.
    CheckedLevelFile played = clear_of_trace(read_whole(where / "trace.jsonl"), level_count);
    played.level_count = level_count;
    played.stages = std::move(stages);
    return played;
}
