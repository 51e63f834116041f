// Where the player's records are kept, set by the run harness, and what the run started from. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>
#include <string>

// A place that keeps records between runs, each level file's apart.
struct RecordsStore {
    // How the store knows the level file at this path (the SHA-256 of its
    // bytes, in lower-case hex); "" when it cannot be read.
    std::string (*identify)(const std::string& path);
    // False when none are kept for it; a store that cannot be read says so
    // in one line on standard error and answers false.
    bool (*read)(const std::string& level_file, uint32_t& maxscore, uint16_t& maxlines);
    // Keeps these; a failure is one line on standard error.
    void (*write)(const std::string& level_file, uint32_t maxscore, uint16_t maxlines);
};

// The store of this run, or nullptr when it keeps none (headless, a replay,
// a check, --defaults). Also forgets the last run's start.
void keep_records_in(const RecordsStore* store);

// A run that keeps no records starts from these instead of zeros: a key
// script's records line. Set after keep_records_in.
void start_records_from_script(uint32_t maxscore, uint16_t maxlines);

// The records the run started from; false when it started from zeros.
bool start_records(uint32_t& maxscore, uint16_t& maxlines);
