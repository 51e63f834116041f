// Shots of the shown page at chosen game times, and at the end of the run.
#include "platform/harness/shots.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/graphics_control.h"
#include "platform/harness/output_files.h"
#include "platform/png.h"

namespace {

struct Shot {
    int64_t ms; // SHOT_AT_END: the picture shown when the run stops
    std::string path;
    bool taken;
};

std::vector<Shot> shots;
size_t next_shot = 0; // the first shot not yet taken
bool shot_failed = false;

void take(Shot& shot)
{
    shot.taken = true;
    if (!write_png(shot.path.c_str(), shown_page(), SCREEN_WIDTH, SCREEN_HEIGHT)) {
        fprintf(stderr, "zaldor: cannot write the shot %s: %s\n", shot.path.c_str(), strerror(errno));
        remove_unfinished_output(shot.path.c_str());
        shot_failed = true;
    }
}

int64_t order(const Shot& s)
{
    return s.ms == SHOT_AT_END ? INT64_MAX : s.ms;
}

}

void reset_shots()
{
    shots.clear();
    next_shot = 0;
    shot_failed = false;
}

bool add_shot(int64_t ms, const char* path)
{
    FILE* f = fopen(path, "wb");
    if (f == nullptr) {
        return false;
    }
    fclose(f);
    shots.push_back(Shot{ms, path, false});
    // Shots are kept in time order, so a move of the clock looks only at the front.
    std::stable_sort(shots.begin(), shots.end(), [](const Shot& a, const Shot& b) { return order(a) < order(b); });
    return true;
}

void take_shots_before(int64_t t)
{
    while (next_shot < shots.size() && shots[next_shot].ms != SHOT_AT_END && shots[next_shot].ms < t) {
        take(shots[next_shot]);
        next_shot++;
    }
}

bool finish_shots()
{
    for (Shot& shot : shots) {
        if (!shot.taken) {
            take(shot);
        }
    }
    shots.clear();
    next_shot = 0;
    return !shot_failed;
}
