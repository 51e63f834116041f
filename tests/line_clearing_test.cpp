// Line clearing, settling of lasting bricks and the elevator on hand-made wells.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/elevator.h"
#include "game/state.h"
#include "game/line_clearing.h"
#include "game/well.h"
#include "levels/tile_file.h"
#include "platform/random.h"

namespace {

// Fills the well from text rows, the last one being row 19; rows not
// given are empty. '.' is an empty cell, a digit a brick code.
void ponpozo(const std::vector<std::string>& filas)
{
    for (auto& fila : matriz) {
        for (auto& celda : fila) {
            celda = EMPTY;
        }
    }
    const int primera = 20 - static_cast<int>(filas.size());
    for (size_t i = 0; i < filas.size(); ++i) {
        for (int c = 0; c < 10; ++c) {
            const char ch = filas[i][static_cast<size_t>(c)];
            matriz[primera + static_cast<int>(i)][c] =
                ch == '.' ? EMPTY : static_cast<int8_t>(ch - '0');
        }
    }
}

std::string pozotexto()
{
    std::string s;
    for (const auto& fila : matriz) {
        for (const int8_t celda : fila) {
            s += celda == EMPTY ? '.' : static_cast<char>('0' + celda);
        }
        s += '\n';
    }
    return s;
}

std::string pozotexto(const std::vector<std::string>& filas)
{
    ponpozo(filas);
    return pozotexto();
}

struct caso {
    const char* nombre;
    std::vector<std::string> antes;
    int16_t cuenta;
    std::vector<std::string> despues;
};

class Lineas : public ::testing::Test {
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

TEST_F(Lineas, UnaLlamadaQuitaFilasYAsientaNueves)
{
    const std::vector<caso> casos = {
        {"nothing full: a 9 over holes still settles, a plain brick still hangs",
         {"..3.......", "..........", "8.........", "1.........", "9.........",
          "..........", "..........", ".9........", ".2........"},
         0,
         {"..3.......", "..........", "..........", "..........", "..........",
          "..........", "8.........", "19........", "92........"}},
        {"two 9s over separate holes both come to rest on the brick",
         {"9.........", "..........", "9.........", "..........", "..........",
          "..........", "..........", "5........."},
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
        {"an 8 inside a full row goes with the row",
         {"1.........", "8444444444"},
         1,
         {"1........."}},
    };

    for (const caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ponpozo(c.antes);
        EXPECT_EQ(borralineas(), c.cuenta);
        EXPECT_EQ(pozotexto(), pozotexto(c.despues));
    }
}

TEST_F(Lineas, LaFilaLlenaOtraVezSaleEnLaLlamadaSiguiente)
{
    ponpozo({"55.5555555", "2292222222", "3333333.33"});
    EXPECT_EQ(borralineas(), 1);
    EXPECT_EQ(borralineas(), 1);
    EXPECT_EQ(pozotexto(), pozotexto({"..9.......", "3333333.33"}));
    EXPECT_EQ(borralineas(), 0);
}

TEST_F(Lineas, ReajusteLlevaElNueveAlFondoConLoDeEncima)
{
    ponpozo({"3.........", "8.........", "9.........", "..........", "..........",
             "..........", "1.1......."});
    reajuste();
    EXPECT_EQ(pozotexto(), pozotexto({"3.........", "8.........", "9.........", "1.1......."}));
}

// The pushed row is replayed from the same seed by the rule: a gap test
// for every cell, a colour value only for bricks, so 10 + k values in all.
TEST_F(Lineas, ElAscensorSubeElPozoYMeteUnaFilaAlAzar)
{
    const uint16_t semilla = 7;
    seed_random(semilla);
    std::string esperada;
    int ladrillos = 0;
    for (int c = 0; c < 10; ++c) {
        if (int32_t{random_value()} * 3 / 32768 == 0) {
            esperada += '.';
        } else {
            esperada += static_cast<char>('0' + int32_t{random_value()} * 5 / 32768 + 1);
            ++ladrillos;
        }
    }
    const int16_t siguiente = random_value();
    ASSERT_GT(ladrillos, 0);
    ASSERT_LT(ladrillos, 10);

    std::vector<std::string> antes(20, "..........");
    antes[0] = "7.........";
    antes[18] = "1.2.3.4.5.";
    antes[19] = "6666666.66";
    ponpozo(antes);
    seed_random(semilla);
    autolift();

    std::vector<std::string> despues(20, "..........");
    despues[17] = "1.2.3.4.5.";
    despues[18] = "6666666.66";
    despues[19] = esperada;
    EXPECT_EQ(pozotexto(), pozotexto(despues));
    EXPECT_EQ(random_value(), siguiente);
}

} // namespace
