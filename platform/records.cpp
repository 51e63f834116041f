// The run's records: started from a key script's records line or from the device's store for the level file played, and kept there as they change.
#include "platform/records.h"

#include "platform/records_control.h"
#include "platform/textfile_control.h"

namespace {

const RecordsStore* store = nullptr;
// The level file as the store knows it, once the game has asked.
std::string level_file;
bool scripted = false;
uint32_t start_score = 0;
uint16_t start_lines = 0;

}

void keep_records_in(const RecordsStore* s)
{
    store = s;
    level_file.clear();
    scripted = false;
    start_score = 0;
    start_lines = 0;
}

void start_records_from_script(uint32_t maxscore, uint16_t maxlines)
{
    scripted = true;
    start_score = maxscore;
    start_lines = maxlines;
}

bool start_records(uint32_t& maxscore, uint16_t& maxlines)
{
    maxscore = start_score;
    maxlines = start_lines;
    return start_score != 0 || start_lines != 0;
}

bool kept_records(uint32_t& maxscore, uint16_t& maxlines)
{
    if (!scripted && store != nullptr) {
        // Known by its bytes, so records follow the file wherever it is and
        // an edited file starts afresh.
        level_file = store->identify(opened_path_of("levels.dat"));
        if (level_file.empty() || !store->read(level_file, start_score, start_lines)) {
            start_score = 0;
            start_lines = 0;
        }
    }
    maxscore = start_score;
    maxlines = start_lines;
    return start_score != 0 || start_lines != 0;
}

void records_changed(uint32_t maxscore, uint16_t maxlines)
{
    if (store != nullptr && !level_file.empty()) {
        store->write(level_file, maxscore, maxlines);
    }
}
