// One level's preset well painted into page 0 with the game's painters, for the designer's tools.
#pragma once

// The region of page 0 the well and its frame cover (e = 12), and where its
// cells start: cell (row, column) is the 12x12 square at
// WELL_CELLS_X + 12 * column, WELL_CELLS_Y + 12 * row.
constexpr int WELL_FRAME_X = 185;
constexpr int WELL_FRAME_Y = 29;
constexpr int WELL_FRAME_WIDTH = 134;
constexpr int WELL_FRAME_HEIGHT = 254;
constexpr int WELL_CELLS_X = 192;
constexpr int WELL_CELLS_Y = 36;
constexpr int CELL_SIZE = 12;

// Level n's well as the level starts, before the preset's full rows go: the
// bevelled frame, the preset's bricks and the level's background elsewhere.
// Sets level to n (the background is the current level's).
void paint_level_well(int n);
