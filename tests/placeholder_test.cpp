// PLACEHOLDER: removed once real tests exist.
#include <gtest/gtest.h>
#include "game/estado.h"
TEST(Estado, TeclasPorDefecto)
{
    iniciaestado();
    EXPECT_EQ(keygiroi, '5');
    EXPECT_EQ(kkeymirror, 255);
}
