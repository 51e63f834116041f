// Line clearing, settling of lasting bricks and the elevator on hand-made wells.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/elevator.h"
#include "game/line_clearing.h"
#include "game/state.h"
#include "game/well.h"
#include "levels/tile_file.h"
#include "platform/random.h"

namespace {

// Fills the well from text rows, the last one being row 19; rows not
// given are empty. '.' is an empty cell, a digit a brick code.
void set_well(const std::vector<std::string>& rows)
{
    for (auto& row : matriz) {
        for (auto& cell : row) {
            cell = EMPTY;
        }
    }
    const int first = 20 - static_cast<int>(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < 10; ++c) {
            const char ch = rows[i][static_cast<size_t>(c)];
            matriz[first + static_cast<int>(i)][c] = ch == '.' ? EMPTY : static_cast<int8_t>(ch - '0');
        }
    }
}

std::string well_text()
{
    std::string s;
    for (const auto& row : matriz) {
        for (const int8_t cell : row) {
            s += cell == EMPTY ? '.' : static_cast<char>('0' + cell);
        }
        s += '\n';
    }
    return s;
}

std::string well_text(const std::vector<std::string>& rows)
{
    set_well(rows);
    return well_text();
}

struct Case {
    const char* name;
    std::vector<std::string> before;
    int16_t count;
    std::vector<std::string> after;
};

class LineClearing : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        e = 12;
        level = 1;
        // The painters copy tiles by their stored size: blank tiles whatever
        // an earlier test left there.
        std::memset(bitnada, 0, sizeof bitnada);
        std::memset(bitbrick, 0, sizeof bitbrick);
    }
};

TEST_F(LineClearing, OneCallRemovesFullRowsAndSettlesNines)
{
    const std::vector<Case> cases = {
        {"nothing full: a 9 over holes still settles, a plain brick still hangs",
         {"..3.......", "..........", "8.........", "1.........", "9.........", "..........", "..........",
          ".9........", ".2........"},
         0,
         {"..3.......", "..........", "..........", "..........", "..........", "..........", "8.........",
          "19........", "92........"}},
        {"two 9s over separate holes both come to rest on the brick",
         {"9.........", "..........", "9.........", "..........", "..........", "..........", "..........",
          "5........."},
         0,
         {"9.........", "9.........", "5........."}},
        {"two full rows with a part row between",
         {"1.........", "2222222222", "3.3.......", "4444444444", "5........."},
         2,
         {"1.........", "3.3.......", "5........."}},
        {"a full row keeps its 9 column; it may be full again for the next call",
         {"55.5555555", "2292222222", "3333333.33"},
         1,
         {"5595555555", "3333333.33"}},
        {"a row of 9s goes whole; the full row that drops in goes too",
         {"55.5555555", "2292222222", "9999999999"},
         3,
         {"..9......."}},
        {"an 8 three rows up holds itself and what is above it",
         {"3.........", "8.........", "1.........", "2.........", "4444444444"},
         1,
         {"3.........", "8.........", "..........", "1.........", "2........."}},
        {"an 8 right above the removed row leaves the cell under it empty",
         {"8.5.......", "4444444444"},
         1,
         {"8.........", "..5......."}},
        {"an 8 inside a full row goes with the row", {"1.........", "8444444444"}, 1, {"1........."}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_well(c.before);
        EXPECT_EQ(borralineas(), c.count);
        EXPECT_EQ(well_text(), well_text(c.after));
    }
}

TEST_F(LineClearing, RowFullAgainGoesInTheNextCall)
{
    set_well({"55.5555555", "2292222222", "3333333.33"});
    EXPECT_EQ(borralineas(), 1);
    EXPECT_EQ(borralineas(), 1);
    EXPECT_EQ(well_text(), well_text({"..9.......", "3333333.33"}));
    EXPECT_EQ(borralineas(), 0);
}

TEST_F(LineClearing, ReajusteTakesTheNineDownWithWhatIsAboveIt)
{
    set_well({"3.........", "8.........", "9.........", "..........", "..........", "..........", "1.1......."});
    reajuste();
    EXPECT_EQ(well_text(), well_text({"3.........", "8.........", "9.........", "1.1......."}));
}

// The pushed row is replayed from the same seed by the rule: a gap test
// for every cell, a colour value only for bricks, so 10 + k values in all.
TEST_F(LineClearing, ElevatorRaisesTheWellAndPushesInARandomRow)
{
    const uint16_t seed = 7;
    seed_random(seed);
    std::string expected_row;
    int bricks = 0;
    for (int c = 0; c < 10; ++c) {
        if (int32_t{random_value()} * 3 / 32768 == 0) {
            expected_row += '.';
        } else {
            expected_row += static_cast<char>('0' + int32_t{random_value()} * 5 / 32768 + 1);
            ++bricks;
        }
    }
    const int16_t next = random_value();
    ASSERT_GT(bricks, 0);
    ASSERT_LT(bricks, 10);

    std::vector<std::string> before(20, "..........");
    before[0] = "7.........";
    before[18] = "1.2.3.4.5.";
    before[19] = "6666666.66";
    set_well(before);
    seed_random(seed);
    autolift();

    std::vector<std::string> after(20, "..........");
    after[17] = "1.2.3.4.5.";
    after[18] = "6666666.66";
    after[19] = expected_row;
    EXPECT_EQ(well_text(), well_text(after));
    EXPECT_EQ(random_value(), next);
}

} // namespace
