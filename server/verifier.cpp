// The verifier's workers: each game in a fresh temporary folder holding the script, the level file and the tile file, the game run there confined, its trace read for the first game's end.
#include "server/verifier.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

bool write_whole(const fs::path& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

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
    ScratchFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/zaldor-verify-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path_.empty()) {
            fs::remove_all(path_, ignored);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const
    {
        return path_;
    }

private:
    std::string path_;
};

}

VerifiedRun first_game_of_trace(const std::string& trace)
{
    VerifiedRun v;
    v.result = VerifiedRun::Result::NO_GAME_END;
    int stage = 0;
    size_t start = 0;
    while (start < trace.size()) {
        size_t end = trace.find('\n', start);
        if (end == std::string::npos) {
            end = trace.size();
        }
        const std::string_view line(trace.data() + start, end - start);
        start = end + 1;
        // Only two kinds of event matter; the rest are not parsed at all.
        const bool is_level = line.find("\"level\",") != std::string_view::npos;
        const bool is_over = line.find("\"over\"") != std::string_view::npos;
        if (!is_level && !is_over) {
            continue;
        }
        const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        if (!event.is_object()) {
            v.result = VerifiedRun::Result::FAILED;
            v.failure = "the game's trace is not JSON Lines";
            return v;
        }
        const std::string kind = event.value("ev", "");
        if (kind == "level") {
            stage = event.value("round", 0);
        } else if (kind == "over") {
            v.result = VerifiedRun::Result::GAME_OVER;
            v.score = event.value("score", 0u);
            v.lines = event.value("lines", uint16_t{0});
            v.level = event.value("level", 0);
            v.stage = stage;
            v.end_ms = event.value("t", int64_t{0});
            return v;
        }
    }
    return v;
}

Verifier::Verifier(std::string game, std::string tile_file_bytes, int workers, size_t queue, ChildLimits limits)
    : game_(std::move(game)), tile_file_(std::move(tile_file_bytes)), capacity_(queue), limits_(limits)
{
    for (int i = 0; i < workers; i++) {
        workers_.emplace_back([this] { work(); });
    }
}

Verifier::~Verifier()
{
    finish();
}

std::optional<std::future<VerifiedRun>> Verifier::verify(GameToVerify game)
{
    std::packaged_task<VerifiedRun()> task([this, g = std::move(game)] { return run(g); });
    std::future<VerifiedRun> result = task.get_future();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (finishing_ || queue_.size() >= capacity_) {
            return std::nullopt;
        }
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    return result;
}

void Verifier::finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) {
        if (t.joinable()) {
            t.join();
        }
    }
}

void Verifier::work()
{
    for (;;) {
        std::packaged_task<VerifiedRun()> task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return finishing_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

VerifiedRun Verifier::run(const GameToVerify& game)
{
    VerifiedRun failed;
    ScratchFolder folder;
    const fs::path where = folder.path();
    if (folder.path().empty() || !write_whole(where / "keys", game.keys) ||
        !write_whole(where / "levels.dat", game.level_file) || !write_whole(where / "evgraph.dat", tile_file_)) {
        failed.failure = "no room for a verification's files";
        return failed;
    }
    const ChildEnd end =
        run_confined(game_,
                     {"zaldor", "--headless", "--data", ".", "--keys", "keys", "--seed", std::to_string(game.seed),
                      "--until", std::to_string(game.until_ms), "--trace", "trace.jsonl"},
                     folder.path(), limits_);
    if (!end.started) {
        failed.failure = "the game could not be started";
    } else if (end.killed_at_wall_limit) {
        failed.failure = "the game ran past its wall-clock limit";
    } else if (end.signal != 0) {
        failed.failure = std::string("the game was ended by signal ") + std::to_string(end.signal);
    } else if (end.exit_status != 0) {
        std::string said = read_whole(where / "stderr");
        said = said.substr(0, said.find('\n'));
        failed.failure = "the game ended with status " + std::to_string(end.exit_status) +
            (said.empty() ? std::string() : ": " + said);
    } else {
        return first_game_of_trace(read_whole(where / "trace.jsonl"));
    }
    return failed;
}
