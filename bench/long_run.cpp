// Long run: a bot plays the endless closing level for hours of game time, headless, and the trace is checked event by event.
//
// Usage: bench_long_run [DATA_FOLDER [HOURS [SEED]]]
//   DATA_FOLDER  folder holding evgraph.dat; left out or given as "", the data
//                the build puts beside the program (../share/zaldor from its folder)
//   HOURS        game time to play in each of the two runs, in hours (default 10)
//   SEED         the game's seed (default 4242)
//
// The level file holds one short level, so the closing level (elevator and
// defects on, five-brick pieces) comes at once. The bot sees the falling
// piece in the miniature well, as a player would, places it by a plain
// heuristic that likes clearing four or five rows, and drops it. A game lost
// is followed by another. Two runs: one with the counters as the bot earns
// them, one where they are set near their tops (bonus 255, score and lines
// just below their wrap) on reaching the closing level, which no bot climbs
// to by itself. Each must end by its time limit; every piece event is
// checked against the one before: awards times the bonus, lines, the bonus
// held at 255, speed within 0 to 600, the height against the well, the
// counters wrapping as their widths give. Prints the figures of each run;
// exit status 0 when all held, 1 otherwise.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "drivers/placement_bot.h"
#include "game/pieces.h"
#include "game/program.h"
#include "game/state.h"
#include "game/well.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/harness/run.h"
#include "platform/pilot.h"
#include "platform/textfile_control.h"

namespace fs = std::filesystem;

namespace {

// One level of one line, its preset leaving column 4 open where pieces
// enter: the closing level follows after the first row.
const char LONG_RUN_LEVELS[] = "nivel 1\n"
                               "nombre LONG RUN\n"
                               "lineas 1\n"
                               "altura 1\n"
                               "pantalla\n"
                               "1234.67890\n";

struct Bot {
    bool counters_near_top = false; // set the counters near their tops on the closing level
    bool counters_set = false;      // done for the game being played
    int64_t last_sent = -1;         // one byte per game millisecond: no discard loop runs for ever
    Plan plan;
};
Bot bot;

// The falling piece as painted in the miniature of the level being played:
// cells painted there over empty well cells, matched against every shape.
bool find_falling_piece(Placement& seen)
{
    const uint8_t* page = page_pixels(0);
    int xs[5];
    int ys[5];
    int count = 0;
    int colour = -1;
    for (int row = 0; row < 20; row++) {
        for (int col = 0; col < 10; col++) {
            const uint8_t c = miniature_colour(page, row, col);
            if (matriz[row][col] == EMPTY && c != 0) {
                if (count == 5) {
                    return false;
                }
                xs[count] = col;
                ys[count] = row;
                colour = c;
                count++;
            }
        }
    }
    if (count == 0) {
        return false;
    }
    for (int16_t m = static_cast<int16_t>(first_piece()); m <= last_piece(); m++) {
        if (nladrillos[m] != count || pcolor[m] + 8 != colour) {
            continue;
        }
        for (int8_t r = 0; r < npos[m]; r++) {
            // The origin that puts brick 0 on each painted cell in turn.
            for (int k = 0; k < count; k++) {
                Placement p{m, r, 0, 0};
                p.col = static_cast<int8_t>(xs[k] - coord[m][r * count * 2]);
                p.row = static_cast<int8_t>(ys[k] - coord[m][r * count * 2 + 1]);
                bool matches = true;
                for (int i = 0; i < count && matches; i++) {
                    bool painted = false;
                    for (int j = 0; j < count; j++) {
                        painted = painted || (xs[j] == brick_x(p, i) && ys[j] == brick_y(p, i));
                    }
                    matches = painted;
                }
                if (matches) {
                    seen = p;
                    return true;
                }
            }
        }
    }
    return false;
}

// Higher is better, by the classic features of stacking games: a low
// landing, rows cleared with the piece's own bricks, few changes between
// full and empty cells along rows and columns, no holes, no deep wells. Four
// and five rows at once count extra: they raise the bonus.
double value_of_drop(const Placement& p)
{
    int8_t w[WELL_ROWS][WELL_COLUMNS];
    int own_bricks;
    const int full_rows = drop_into(p, w, own_bricks);
    const int n = nladrillos[p.m];
    int top = WELL_ROWS;
    int bottom = 0;
    for (int i = 0; i < n; i++) {
        top = brick_y(p, i) < top ? brick_y(p, i) : top;
        bottom = brick_y(p, i) > bottom ? brick_y(p, i) : bottom;
    }
    const double landing_height = WELL_ROWS - (top + bottom) / 2.0;
    int row_transitions = 0;
    int column_transitions = 0;
    int holes = 0;
    int well_depths = 0;
    for (int row = 0; row < WELL_ROWS; row++) {
        bool previous_full = true; // the walls count as full
        for (int col = 0; col < WELL_COLUMNS; col++) {
            const bool full = w[row][col] != EMPTY;
            row_transitions += full != previous_full;
            previous_full = full;
        }
        row_transitions += !previous_full;
    }
    for (int col = 0; col < WELL_COLUMNS; col++) {
        bool previous_full = false;
        int depth = 0;
        for (int row = 0; row < WELL_ROWS; row++) {
            const bool full = w[row][col] != EMPTY;
            column_transitions += full != previous_full;
            holes += !full && previous_full;
            previous_full = full;
            const bool left_full = col == 0 || w[row][col - 1] != EMPTY;
            const bool right_full = col == WELL_COLUMNS - 1 || w[row][col + 1] != EMPTY;
            if (!full && left_full && right_full && col != WELL_COLUMNS - 1) {
                depth++;
                well_depths += depth;
            } else {
                depth = 0;
            }
        }
        column_transitions += !previous_full;
    }
    // The last column is kept open for clears of four or five rows.
    int in_last_column = 0;
    for (int i = 0; i < n; i++) {
        in_last_column += brick_x(p, i) == WELL_COLUMNS - 1;
    }
    const double big_clear = full_rows >= 4 ? 30.0 * full_rows : -3.0 * in_last_column;
    return -landing_height + full_rows * own_bricks - row_transitions - column_transitions - 4.0 * holes - well_depths +
        big_clear;
}

void pilot(bool blocking)
{
    const int64_t now = game_time();
    // A blocking read always gets its key; a discard loop asks without blocking.
    if (!blocking && now <= bot.last_sent) {
        return;
    }
    // The stage card, the game over screen and the menu: any key will do,
    // and space starts a game.
    Placement seen;
    if (blocking || !find_falling_piece(seen)) {
        if (blocking || level == 0 || now > bot.last_sent + 1000) {
            bot.last_sent = now;
            queue_key(' ');
        }
        return;
    }
    if (level == 1) {
        bot.counters_set = false;
    } else if (bot.counters_near_top && !bot.counters_set && level == lastlevel) {
        // The bot cannot climb that high itself: the counters start near the
        // top of their widths, so the hours that follow show them held or
        // wrapping as the widths give.
        bot.counters_set = true;
        bonus = 255;
        score = 4294960000u;
        lines = 65530;
    }
    bot.last_sent = now;
    queue_key(next_key(bot.plan, seen, value_of_drop));
}

// Field k of a flat JSON line, as a number; -1 when absent. The long run
// reads its trace as it goes, without the tests' reader.
long long number_field(const std::string& l, const char* k)
{
    const std::string key = std::string("\"") + k + "\":";
    const size_t i = l.find(key);
    return i == std::string::npos ? -1 : std::strtoll(l.c_str() + i + key.size(), nullptr, 10);
}

std::string text_field(const std::string& l, const char* k)
{
    const std::string key = std::string("\"") + k + "\":\"";
    const size_t i = l.find(key);
    if (i == std::string::npos) {
        return "";
    }
    const size_t start = i + key.size();
    return l.substr(start, l.find('"', start) - start);
}

uint32_t clear_award(long long rows)
{
    return rows == 1 ? 100 : rows == 2 ? 250 : rows == 4 ? 5000 : rows == 5 ? 25000 : 500;
}

struct Figures {
    long long pieces = 0;
    long long games = 0;
    long long on_closing_level = 0;   // pieces landed on the closing level
    long long clears_by_rows[7] = {}; // by rows of the first clearing, 6 for 6 or more
    long long score_wraps = 0;
    long long lines_wraps = 0;
    long long highest_bonus = 0;
    long long bonus_255_from = -1; // game time the bonus first reached 255
    long long pieces_at_255 = 0;   // pieces landed with the bonus held at 255
    long long longest_gap = 0;     // the longest game time between two landings in a game
    long long faults = 0;
    std::string last_piece; // the last piece event
};

// Reads the trace as it is, line by line, checking each piece against the one before.
// counters_near_top: the first piece of each closing level carries the
// counters the bot set; it is taken as the new start instead of being checked.
void check_trace(const fs::path& file, bool counters_near_top, Figures& f)
{
    bool take_as_start = false;
    std::ifstream in(file);
    std::string l;
    long long score = 0;
    long long lines = 0;
    long long bonus = 1;
    long long previous_t = -1;
    auto fault = [&](const char* what) {
        if (f.faults++ < 10) {
            std::fprintf(stderr, "long_run: %s\n  %s\n", what, l.c_str());
        }
    };
    while (std::getline(in, l)) {
        const std::string kind = text_field(l, "ev");
        const long long t = number_field(l, "t");
        if (kind == "level") {
            take_as_start = counters_near_top && number_field(l, "level") == 2;
            score = number_field(l, "score");
            bonus = number_field(l, "bonus");
            if (number_field(l, "level") == 1) {
                lines = 0;
                f.games++;
            }
            previous_t = t;
            continue;
        }
        if (kind == "levelend") {
            score = number_field(l, "score");
            continue;
        }
        if (kind != "piece") {
            continue;
        }
        f.pieces++;
        f.last_piece = l;
        const long long n = number_field(l, "rows");
        if (take_as_start) {
            take_as_start = false;
            score = number_field(l, "score");
            lines = number_field(l, "lines");
            bonus = number_field(l, "bonus");
            previous_t = t;
            continue;
        }
        if (n < 0 || n > 20) {
            fault("rows outside 0 to 20");
        }
        f.clears_by_rows[n > 6 ? 6 : n]++;
        const uint32_t expected_score = static_cast<uint32_t>(score + (n > 0 ? clear_award(n) * bonus : 0));
        const long long s = number_field(l, "score");
        if (s != expected_score) {
            fault("the score is not the award times the bonus, modulo 2^32");
        }
        f.score_wraps += s < score;
        const uint16_t expected_lines = static_cast<uint16_t>(lines + n);
        const long long ln = number_field(l, "lines");
        if (ln != expected_lines) {
            fault("lines did not grow by the rows cleared, modulo 2^16");
        }
        f.lines_wraps += ln < lines;
        long long b = bonus;
        if ((n == 4 || n == 5) && b < 255) {
            b++;
        }
        if (number_field(l, "bonus") != b) {
            fault("the bonus did not follow the clear, or left 1 to 255");
        }
        const long long speed = number_field(l, "speed");
        if (speed < 0 || speed > 600) {
            fault("speed outside 0 to 600");
        }
        const std::string well = text_field(l, "well");
        long long stack_height = 0;
        bool cells_sound = well.size() == 200;
        for (size_t i = 0; i < well.size(); i++) {
            cells_sound = cells_sound && (well[i] == '.' || (well[i] >= '0' && well[i] <= '9'));
            if (stack_height == 0 && well[i] != '.') {
                stack_height = 20 - static_cast<long long>(i) / 10;
            }
        }
        if (!cells_sound) {
            fault("a well cell that is neither empty nor 0 to 9");
        }
        if (number_field(l, "height") != stack_height) {
            fault("height does not agree with the well");
        }
        if (number_field(l, "level") == 2) {
            f.on_closing_level++;
            if (number_field(l, "linestogo") != 0) {
                fault("lines to go on the closing level");
            }
        }
        if (t - previous_t > f.longest_gap) {
            f.longest_gap = t - previous_t;
        }
        previous_t = t;
        score = s;
        lines = ln;
        bonus = b;
        f.highest_bonus = b > f.highest_bonus ? b : f.highest_bonus;
        if (b == 255) {
            f.pieces_at_255++;
            if (f.bonus_255_from < 0) {
                f.bonus_255_from = t;
            }
        }
    }
}

// One run of the given game time; prints its figures. True when all held.
bool play_run(const fs::path& data_folder, long long ms, const std::string& seed, bool counters_near_top)
{
    const fs::path folder = fs::temp_directory_path() / ("long_run." + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::error_code ec;
    fs::copy_file(data_folder / "evgraph.dat", folder / "evgraph.dat", fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "long_run: no evgraph.dat in %s\n", data_folder.c_str());
        fs::remove_all(folder, ec);
        return false;
    }
    {
        std::ofstream f(folder / "levels.dat");
        f << LONG_RUN_LEVELS;
    }
    const fs::path previous_folder = fs::current_path();
    fs::current_path(folder);

    std::vector<std::string> args = {"bench_long_run", "--headless",       "--seed",  seed,
                                     "--until",        std::to_string(ms), "--trace", "trace.jsonl"};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    bot = Bot{};
    bot.counters_near_top = counters_near_top;
    set_pilot(pilot);
    const auto started = std::chrono::steady_clock::now();
    const int status = run_program(static_cast<int>(args.size()), argv.data(), program_main);
    const double wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    set_pilot(nullptr);
    const long long reached = game_time();

    Figures f;
    check_trace(folder / "trace.jsonl", counters_near_top, f);
    const auto trace_bytes = fs::file_size(folder / "trace.jsonl", ec);
    fs::current_path(previous_folder);
    fs::remove_all(folder, ec);

    std::printf("%s\n",
                counters_near_top ? "counters set near their tops on reaching the closing level"
                                  : "counters as the bot earns them");
    std::printf("  exit status          %d\n", status);
    std::printf("  game time reached    %lld ms of %lld\n", reached, ms);
    std::printf("  wall time            %.1f s (%.0f x real time)\n", wall_seconds,
                wall_seconds > 0 ? reached / 1000.0 / wall_seconds : 0.0);
    std::printf("  trace                %.1f MB\n", static_cast<double>(trace_bytes) / 1e6);
    std::printf("  games                %lld\n", f.games);
    std::printf("  pieces landed        %lld (%lld on the closing level)\n", f.pieces, f.on_closing_level);
    std::printf("  clears by rows       1:%lld 2:%lld 3:%lld 4:%lld 5:%lld 6+:%lld\n", f.clears_by_rows[1],
                f.clears_by_rows[2], f.clears_by_rows[3], f.clears_by_rows[4], f.clears_by_rows[5],
                f.clears_by_rows[6]);
    std::printf("  bonus                highest %lld", f.highest_bonus);
    if (f.bonus_255_from >= 0) {
        std::printf(", 255 from %lld ms on, %lld pieces landed there", f.bonus_255_from, f.pieces_at_255);
    }
    std::printf("\n  score wrapped        %lld times at 2^32\n", f.score_wraps);
    std::printf("  lines wrapped        %lld times at 2^16\n", f.lines_wraps);
    std::printf("  longest between two landings  %lld ms\n", f.longest_gap);
    std::printf("  last piece           score %lld, lines %lld, bonus %lld, speed %lld, height %lld\n",
                number_field(f.last_piece, "score"), number_field(f.last_piece, "lines"),
                number_field(f.last_piece, "bonus"), number_field(f.last_piece, "speed"),
                number_field(f.last_piece, "height"));
    std::printf("  faults found         %lld\n", f.faults);
    std::fflush(stdout);

    // The run ends only by its time limit: a crash or a stall never gets here
    // with the clock at the limit.
    return status == 0 && reached == ms && f.faults == 0 && f.on_closing_level > 0;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path data_folder =
        argc > 1 && *argv[1] != '\0' ? fs::absolute(argv[1]) : fs::path(installed_data_folder());
    const double hours = argc > 2 ? std::atof(argv[2]) : 10.0;
    const std::string seed = argc > 3 ? argv[3] : "4242";
    const long long ms = static_cast<long long>(hours * 3600000.0);
    std::printf("long_run: seed %s, %.2f hours of game time a run, data from %s\n", seed.c_str(), hours,
                data_folder.c_str());
    const bool earned_held = play_run(data_folder, ms, seed, false);
    const bool near_top_held = play_run(data_folder, ms, seed, true);
    return earned_held && near_top_held ? 0 : 1;
}
