// The run core: the random generator, text files, game time and the key queue, stop rules, recordings, the command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/textfile.h"
#include "platform/trace.h"
#include "tests/support/run_in_process.h"

namespace {

// What the small games below saw, written out for comparison.
std::string visto;
bool corrio = false;

void anota(const std::string& s)
{
    visto += s + " ";
}

std::string tiempos(const std::string& trazado)
{
    std::string r;
    for (const std::string& l : lineasde(trazado)) {
        size_t a = l.find("\"t\":");
        r += l.substr(a + 4, l.find(',', a) - a - 4) + " ";
    }
    return r;
}

}

TEST(Azar, FirstValuesOfASeed)
{
    // By hand: state = state x 1103515245 + 12345 mod 2^32, value = bits 16 to 30.
    struct Caso {
        uint16_t semilla;
        int16_t valores[6];
    };
    const Caso casos[] = {
        {0, {0, 21468, 9988, 22117, 3498, 16927}},
        {4242, {26623, 32318, 19077, 32266, 1065, 23368}},
        {65535, {3238, 11170, 25403, 26479, 27206, 17979}},
    };
    for (const Caso& c : casos) {
        seed_random(c.semilla);
        for (int16_t v : c.valores) {
            EXPECT_EQ(random_value(), v) << "seed " << c.semilla;
        }
    }
}

TEST(Azar, SeedOfTheRunComesFromOptionThenScript)
{
    Carpeta dir;
    escribefichero(dir / "s.keys", "seed 4242\n0 a\n");
    auto juego = [] {
        seed_random(1);
        seed_random_for_run();
        visto = std::to_string(random_value());
        return 0;
    };
    EXPECT_EQ(corre({"--headless", "--seed", "4242"}, juego).estado, 0);
    EXPECT_EQ(visto, "26623");
    corre({"--headless", "--keys", dir / "s.keys"}, juego);
    EXPECT_EQ(visto, "26623");
    corre({"--headless", "--keys", dir / "s.keys", "--seed", "0"}, juego);
    EXPECT_EQ(visto, "0");
}

TEST(Texto, CarriageReturnsDroppedAndDataCutAt1A)
{
    Carpeta dir;
    escribefichero(dir / "a.txt", std::string("uno\r\ndos\rtres\n\r\ncuatro\x1A" "cinco\n"));
    ASSERT_TRUE(open_text_file((dir / "a.txt").c_str()));
    std::string leido;
    char buf[90];
    while (int n = read_line_piece(buf, sizeof buf)) {
        leido += std::string(buf, n) + "|";
    }
    EXPECT_EQ(leido, "uno\n|dostres\n|\n|cuatro|");
    close_text_file();
}

TEST(Texto, PiecesOfAtMost89Characters)
{
    Carpeta dir;
    std::string datos = std::string(88, 'a') + "\n" + std::string(89, 'b') + "\r\n" + std::string(90, 'c') + "\n";
    escribefichero(dir / "l.txt", datos);
    ASSERT_TRUE(open_text_file((dir / "l.txt").c_str()));
    std::vector<std::string> piezas;
    char buf[90];
    while (int n = read_line_piece(buf, sizeof buf)) {
        EXPECT_EQ(buf[n], '\0');
        piezas.push_back(std::string(buf, n));
    }
    std::vector<std::string> esperadas = {std::string(88, 'a') + "\n", std::string(89, 'b'), "\n",
                                          std::string(89, 'c'), "c\n"};
    EXPECT_EQ(piezas, esperadas);
    close_text_file();
}

TEST(Texto, BlocksAndFilesThatCannotBeRead)
{
    Carpeta dir;
    escribefichero(dir / "b.dat", std::string("\x01\x0D\x02\x03", 4));
    ASSERT_TRUE(open_text_file((dir / "b.dat").c_str()));
    uint8_t buf[8] = {};
    EXPECT_EQ(read_block(buf, 2), 2);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[1], 2);
    EXPECT_EQ(read_block(buf, 8), 1);
    EXPECT_EQ(buf[0], 3);
    EXPECT_EQ(read_block(buf, 8), 0);

    EXPECT_FALSE(open_text_file(dir.ruta().c_str()));
    EXPECT_FALSE(open_text_file((dir / "missing.dat").c_str()));
    EXPECT_EQ(read_line_piece(reinterpret_cast<char*>(buf), 8), 0);
}

TEST(Tiempo, WaitsStampsAndBlockingReads)
{
    Carpeta dir;
    escribefichero(dir / "k", "50 x y\n100 a\n100 b\n250 up\n");
    auto juego = [] {
        auto mira = [] { anota(std::to_string(game_time()) + (key_waiting() ? "+" : "-")); };
        mira();
        wait_ms(49);
        mira();
        wait_ms(1);
        mira();
        discard_keys();   // x and y, visible now; a is not yet
        mira();
        wait_ms(49);
        mira();
        wait_ms(1);
        mira();
        anota(std::string(1, static_cast<char>(read_key())));
        anota(std::string(1, static_cast<char>(read_key())));
        mira();
        uint8_t cero = read_key();   // blocks until 250
        uint8_t scan = read_key();
        anota(std::to_string(cero) + "," + std::to_string(scan) + "@" + std::to_string(game_time()));
        read_key();   // nothing left: the run stops here
        corrio = true;
        return 5;
    };
    visto.clear();
    corrio = false;
    Resultado r = corre({"--headless", "--keys", dir / "k"}, juego);
    EXPECT_EQ(r.estado, 0);
    EXPECT_FALSE(corrio);
    EXPECT_EQ(visto, "0- 49- 50+ 50- 99- 100+ a b 100- 0,72@250 ");
    EXPECT_EQ(game_time(), 250);
}

TEST(Tiempo, StopRules)
{
    auto esperas = [] {
        for (;;) {
            wait_ms(300);
            trace_event("tic", "");
        }
        return 0;
    };
    auto lecturas = [] {
        for (;;) {
            read_key();
            trace_event("key", "");
        }
        return 0;
    };
    struct Caso {
        std::vector<std::string> args;
        const char* guion;
        int (*juego)();
        const char* primeros;   // the first stamps of the trace
        size_t eventos;
        int64_t final;
    };
    const Caso casos[] = {
        {{"--until", "1000"}, nullptr, esperas, "300 600 900 ", 3, 1000},
        {{"--until", "900"}, nullptr, esperas, "300 600 ", 2, 900},
        {{"--until", "0"}, nullptr, esperas, "", 0, 0},
        {{}, nullptr, esperas, "300 600 ", 1999, 600000},             // no keys: 0 + 600000
        {{}, "1000 a\n", esperas, "300 600 ", 2003, 601000},          // last stamp + 600000
        {{"--until", "5000"}, "1000 a\n", esperas, "300 600 ", 16, 5000},
        {{"--until", "500"}, "100 a\n700 b\n", lecturas, "100 ", 1, 500},
        {{"--until", "700"}, "100 a\n700 b\n", lecturas, "100 ", 1, 700},  // a byte stamped at the limit
        {{"--until", "0"}, "0 a\n", lecturas, "", 0, 0},
        {{}, "100 a\n200 b\n", lecturas, "100 200 ", 2, 200},         // the script runs out
    };
    for (const Caso& c : casos) {
        Carpeta dir;
        std::vector<std::string> args = {"--headless", "--trace", dir / "t.jsonl"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (c.guion != nullptr) {
            escribefichero(dir / "k", c.guion);
            args.insert(args.end(), {"--keys", dir / "k"});
        }
        Resultado r = corre(args, c.juego);
        std::string t = tiempos(leefichero(dir / "t.jsonl"));
        std::string nombre = testing::PrintToString(args);
        EXPECT_EQ(r.estado, 0) << nombre;
        EXPECT_EQ(t.substr(0, std::string(c.primeros).size()), c.primeros) << nombre;
        EXPECT_EQ(lineasde(leefichero(dir / "t.jsonl")).size(), c.eventos) << nombre;
        EXPECT_EQ(game_time(), c.final) << nombre;
    }
}

TEST(Grabacion, RecordingReplaysTheSameRun)
{
    Carpeta dir;
    escribefichero(dir / "k", "seed 77\n"
                              "5 a\n"
                              "+0 b\n"
                              "300 up down\n"
                              "301 0x00\n"
                              "301 0x41\n"
                              "2000 0x00 q\n"
                              "9000 space #\n");
    // The last line is bad: '#' may not be a key.
    Resultado malo = corre({"--headless", "--keys", dir / "k"}, [] { return 0; });
    EXPECT_EQ(malo.estado, 64);
    EXPECT_NE(malo.errores.find("line 8:"), std::string::npos) << malo.errores;
    EXPECT_EQ(lineasde(malo.errores).size(), 1u);

    std::string guion = leefichero(dir / "k");
    escribefichero(dir / "k", guion.substr(0, guion.size() - 3) + "\n9500 0x00\n");
    auto juego = [] {
        seed_random_for_run();
        for (;;) {
            if (key_waiting()) {
                uint8_t b = read_key();
                char campos[64];
                std::snprintf(campos, sizeof campos, ",\"b\":%u,\"r\":%d", b, random_value());
                trace_event("key", campos);
            } else {
                wait_ms(static_cast<uint16_t>(1 + random_value() % 97));
            }
        }
        return 0;
    };
    Resultado r1 = corre({"--headless", "--keys", dir / "k", "--record", dir / "r1", "--trace", dir / "t1"}, juego);
    EXPECT_EQ(r1.estado, 0);
    EXPECT_EQ(leefichero(dir / "r1"), "seed 77\n"
                                      "5 a b\n"
                                      "300 up down\n"
                                      "301 f7\n"
                                      "2000 0x00 q\n"
                                      "9000 space\n"
                                      "9500 0x00\n");
    Resultado r2 = corre({"--headless", "--keys", dir / "r1", "--record", dir / "r2", "--trace", dir / "t2"}, juego);
    EXPECT_EQ(r2.estado, 0);
    std::string t1 = leefichero(dir / "t1");
    EXPECT_EQ(lineasde(t1).size(), 12u);
    EXPECT_EQ(t1, leefichero(dir / "t2"));
    EXPECT_EQ(leefichero(dir / "r1"), leefichero(dir / "r2"));
}

TEST(LineaDeOrdenes, BadOptionsStopBeforeAnything)
{
    const std::vector<std::vector<std::string>> casos = {
        {"--bogus"},
        {"--headless", "extra"},
        {"--seed"},
        {"--seed", "65536"},
        {"--seed", "-1"},
        {"--seed", "12x"},
        {"--seed", "1", "--seed", "2"},
        {"--until", ""},
        {"--until", "-5"},
        {"--shot", "abc"},
        {"--shot", "100"},
        {"--shot", "100:"},
        {"--shot", "x:f.png"},
        {"--keys"},
        {"--headless=yes"},
        {"--trace"},
    };
    for (const auto& args : casos) {
        corrio = false;
        Resultado r = corre(args, [] {
            corrio = true;
            return 0;
        });
        std::string nombre = testing::PrintToString(args);
        EXPECT_EQ(r.estado, 64) << nombre;
        EXPECT_FALSE(corrio) << nombre;
        EXPECT_EQ(r.errores.rfind("zaldor: ", 0), 0u) << nombre;
        EXPECT_NE(r.errores.find("\nusage: zaldor"), std::string::npos) << nombre;
    }

    Resultado ayuda = corre({"--help"}, [] { return 3; });
    EXPECT_EQ(ayuda.estado, 0);
    EXPECT_EQ(ayuda.salida.rfind("usage: zaldor", 0), 0u);

    // Both spellings of a value work.
    corre({"--headless", "--seed=4242"}, [] {
        seed_random_for_run();
        visto = std::to_string(random_value());
        return 0;
    });
    EXPECT_EQ(visto, "26623");
}

TEST(LineaDeOrdenes, MissingScriptAndUnwritableOutputs)
{
    Carpeta dir;
    Resultado sin = corre({"--headless", "--keys", dir / "none.keys"}, [] { return 0; });
    EXPECT_NE(sin.estado, 0);
    EXPECT_NE(sin.errores.find(dir / "none.keys"), std::string::npos);

    const std::string malo = dir / "no-such-dir/out";
    const std::vector<std::vector<std::string>> casos = {
        {"--trace", malo},
        {"--wav", malo},
        {"--record", malo},
        {"--shot", "10:" + malo},
        {"--shot", "end:" + malo},
        {"--trace", dir / "t", "--shot", "end:" + dir / "s.png", "--shot", "0:" + malo},
    };
    for (const auto& c : casos) {
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.begin(), c.end());
        corrio = false;
        Resultado r = corre(args, [] {
            corrio = true;
            return 0;
        });
        std::string nombre = testing::PrintToString(args);
        EXPECT_EQ(r.estado, 73) << nombre;
        EXPECT_FALSE(corrio) << nombre;
        EXPECT_EQ(lineasde(r.errores).size(), 1u) << nombre;
        EXPECT_NE(r.errores.find(malo), std::string::npos) << nombre << r.errores;
    }
    // The shot of a refused run is never drawn.
    EXPECT_EQ(leefichero(dir / "s.png"), "");
}
