// The run's records (the highest score and the most lines): where a run starts them from, and their changes.
#pragma once
#include <cstdint>

// Once the level file is read: true, with the records this run starts from,
// when it starts from any (kept by an earlier run of live play for this same
// level file, or given by the key script it replays); false: from zeros.
bool kept_records(uint32_t& maxscore, uint16_t& maxlines);

// The game over screen changed the records: a run that keeps them writes them.
void records_changed(uint32_t maxscore, uint16_t maxlines);
