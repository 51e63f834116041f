// The files a run writes: the speaker as WAV, shots of the shown page, and the real program's outputs.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/harness/png.h"
#include "platform/palette.h"
#include "platform/speaker.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_in_process.h"

namespace {

struct Wav {
    std::string cabecera;
    std::vector<int16_t> muestras;
};

Wav leewav(const std::string& ruta)
{
    std::string d = leefichero(ruta);
    Wav w;
    w.cabecera = d.substr(0, 44);
    for (size_t i = 44; i + 1 < d.size(); i += 2) {
        w.muestras.push_back(static_cast<int16_t>(uint8_t(d[i]) | uint8_t(d[i + 1]) << 8));
    }
    return w;
}

uint32_t le32(const std::string& s, size_t i)
{
    return uint8_t(s[i]) | uint8_t(s[i + 1]) << 8 | uint8_t(s[i + 2]) << 16 | uint32_t(uint8_t(s[i + 3])) << 24;
}

uint16_t le16(const std::string& s, size_t i)
{
    return static_cast<uint16_t>(uint8_t(s[i]) | uint8_t(s[i + 1]) << 8);
}

struct Cambio {
    int64_t t;
    uint32_t hz;
};

// The samples as the rules of the speaker describe them: a change at t ms
// governs from sample floor(t x 44.1); the phase restarts only from silence.
std::vector<int16_t> esperadas(const std::vector<Cambio>& cambios, int64_t fin)
{
    std::vector<int16_t> r;
    uint32_t hz = 0;
    uint64_t fase = 0;   // in 1/44100 of a cycle
    size_t siguiente = 0;
    int64_t total = fin * 441 / 10;
    for (int64_t n = 0; n < total; n++) {
        while (siguiente < cambios.size() && cambios[siguiente].t * 441 / 10 <= n) {
            if (hz == 0) {
                fase = 0;
            }
            hz = cambios[siguiente].hz;
            siguiente++;
        }
        if (hz == 0) {
            r.push_back(0);
            continue;
        }
        r.push_back(fase < 22050 ? 8192 : -8192);
        fase = (fase + hz) % 44100;
    }
    return r;
}

int64_t nonegros(const Picture& img)
{
    int64_t n = 0;
    for (uint8_t v : img.rgb) {
        n += v != 0;
    }
    return n;
}

bool pixel(const Picture& img, int x, int y, int color)
{
    const uint8_t* p = &img.rgb[(static_cast<size_t>(y) * img.width + x) * 3];
    return p[0] == PALETTE[color][0] && p[1] == PALETTE[color][1] && p[2] == PALETTE[color][2];
}

}

TEST(SquareWave, SamplesFollowGameTime)
{
    Carpeta dir;
    auto juego = [] {
        wait_ms(3);
        speaker_tone(1000);   // from sample 132 (3 x 44.1 = 132.3)
        wait_ms(10);
        speaker_tone(2000);   // the phase carries on
        wait_ms(7);
        speaker_off();
        wait_ms(5);
        speaker_tone(441);
        wait_ms(4);
        speaker_off();     // a silence that lasts no time still restarts the phase
        speaker_tone(441);
        wait_ms(3);
        return 0;
    };
    Resultado r = corre({"--headless", "--wav", dir / "s.wav"}, juego);
    EXPECT_EQ(r.estado, 0);
    Wav w = leewav(dir / "s.wav");
    const std::string& c = w.cabecera;
    ASSERT_EQ(c.size(), 44u);
    EXPECT_EQ(c.substr(0, 4), "RIFF");
    EXPECT_EQ(c.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(c, 16), 16u);
    EXPECT_EQ(le16(c, 20), 1);       // integer samples
    EXPECT_EQ(le16(c, 22), 1);       // mono
    EXPECT_EQ(le32(c, 24), 44100u);
    EXPECT_EQ(le32(c, 28), 88200u);
    EXPECT_EQ(le16(c, 32), 2);
    EXPECT_EQ(le16(c, 34), 16);
    EXPECT_EQ(c.substr(36, 4), "data");
    EXPECT_EQ(le32(c, 40), 2u * 1411);   // 32 ms
    EXPECT_EQ(le32(c, 4), 36u + 2 * 1411);

    std::vector<Cambio> cambios = {{3, 1000}, {13, 2000}, {20, 0}, {25, 441}, {29, 0}, {29, 441}};
    std::vector<int16_t> e = esperadas(cambios, 32);
    ASSERT_EQ(w.muestras.size(), e.size());
    EXPECT_EQ(w.muestras, e);
    EXPECT_EQ(w.muestras[131], 0);
    EXPECT_EQ(w.muestras[132], 8192);

    // 10 ms of 1000 Hz: twenty half cycles, so nineteen changes of sign between them.
    int cruces = 0;
    for (size_t i = 133; i < 573; i++) {
        cruces += (w.muestras[i] > 0) != (w.muestras[i - 1] > 0);
    }
    EXPECT_EQ(cruces, 19);
}

TEST(SquareWave, StreamEndsWhereTheRunStops)
{
    Carpeta dir;
    auto juego = [] {
        speaker_tone(500);
        for (;;) {
            wait_ms(1000);
        }
        return 0;
    };
    Resultado r = corre({"--headless", "--wav", dir / "s.wav", "--until", "2500"}, juego);
    EXPECT_EQ(r.estado, 0);
    Wav w = leewav(dir / "s.wav");
    EXPECT_EQ(le32(w.cabecera, 40), 2u * 110250);
    ASSERT_EQ(w.muestras.size(), 110250u);
    EXPECT_EQ(w.muestras, esperadas({{0, 500}}, 2500));
}

TEST(Fotos, EachShowsThePageShownAtItsTime)
{
    Carpeta dir;
    auto juego = [] {
        int driver = VGA;
        int modo = 1;
        initgraph(&driver, &modo, "");
        putpixel(1, 1, 15);
        wait_ms(100);
        putpixel(2, 1, 4);
        wait_ms(100);
        setvisualpage(1);
        wait_ms(100);
        setvisualpage(0);
        putpixel(639, 349, 14);
        wait_ms(100);
        return 0;
    };
    std::vector<std::string> args = {"--headless", "--until", "350"};
    const char* nombres[] = {"0:a", "99:b", "100:c", "250:d", "349:e", "350:f", "99999:g", "end:h"};
    for (const char* n : nombres) {
        std::string s = n;
        size_t dos = s.find(':');
        args.insert(args.end(), {"--shot", s.substr(0, dos + 1) + dir / (s.substr(dos + 1) + ".png")});
    }
    Resultado r = corre(args, juego);
    EXPECT_EQ(r.estado, 0);

    struct Esperada {
        const char* fichero;
        int64_t puntos;   // non-black pixels
        bool blanco, rojo, amarillo;
    };
    const Esperada casos[] = {
        {"a", 1, true, false, false},   // taken as the first wait begins
        {"b", 1, true, false, false},   // inside the first wait
        {"c", 2, true, true, false},
        {"d", 0, false, false, false},  // page 1 is shown
        {"e", 3, true, true, true},
        {"f", 3, true, true, true},     // at the limit: the final picture
        {"g", 3, true, true, true},     // never reached
        {"h", 3, true, true, true},
    };
    for (const Esperada& e : casos) {
        Picture img;
        std::string error;
        ASSERT_TRUE(read_png(dir / (std::string(e.fichero) + ".png"), img, error)) << e.fichero << ": " << error;
        EXPECT_EQ(img.width, 640u);
        EXPECT_EQ(img.height, 350u);
        EXPECT_EQ(nonegros(img) > 0, e.puntos > 0) << e.fichero;
        EXPECT_EQ(pixel(img, 1, 1, 15), e.blanco) << e.fichero;
        EXPECT_EQ(pixel(img, 2, 1, 4), e.rojo) << e.fichero;
        EXPECT_EQ(pixel(img, 639, 349, 14), e.amarillo) << e.fichero;
    }
}

TEST(Fotos, PaletteColoursAreExact)
{
    Carpeta dir;
    const uint8_t ega[16][3] = {{0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                {170, 0, 0},    {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                {85, 85, 85},   {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    // The file packs two pixels a byte: an odd width ends each row on half a byte.
    struct Caso {
        int ancho, alto;
    };
    for (const Caso& c : {Caso{16, 3}, Caso{5, 4}, Caso{1, 1}}) {
        const int n = c.ancho * c.alto;
        std::vector<uint8_t> colores(static_cast<size_t>(n));
        for (int i = 0; i < n; i++) {
            colores[i] = static_cast<uint8_t>(i % 16);
        }
        ASSERT_TRUE(write_png((dir / "p.png").c_str(), colores.data(), c.ancho, c.alto));
        Picture img;
        std::string error;
        ASSERT_TRUE(read_png(dir / "p.png", img, error)) << error;
        EXPECT_EQ(img.bit_depth, 4);
        EXPECT_EQ(img.colour_type, 3) << "not a palette image";
        ASSERT_EQ(img.width, static_cast<uint32_t>(c.ancho));
        ASSERT_EQ(img.height, static_cast<uint32_t>(c.alto));
        for (int i = 0; i < n; i++) {
            for (int k = 0; k < 3; k++) {
                EXPECT_EQ(img.rgb[i * 3 + k], ega[i % 16][k]) << c.ancho << "x" << c.alto << ", colour " << i % 16;
            }
        }
    }
    std::vector<uint8_t> colores(16 * 3);
    // A shot that cannot be written is reported with errno's reason.
    errno = 0;
    EXPECT_FALSE(write_png((dir / "none/p.png").c_str(), colores.data(), 16, 3));
    EXPECT_EQ(errno, ENOENT);
}

TEST(Programa, HeadlessRunWithoutDataFiles)
{
    Carpeta dir;
    std::string orden = "cd '" + dir.ruta() + "' && '" + lone_binary() + "' --headless --until 1000 --trace t.jsonl"
                        " --wav s.wav --shot end:s.png --shot 10:d.png --record r.keys --seed 9 > out.txt 2> err.txt";
    int estado = std::system(orden.c_str());
    ASSERT_TRUE(WIFEXITED(estado));
    // The loader finds no files: status 1, its messages printed, nothing drawn.
    EXPECT_EQ(WEXITSTATUS(estado), 1);
    EXPECT_NE(leefichero(dir / "out.txt").find("Total errors"), std::string::npos);
    EXPECT_EQ(leefichero(dir / "t.jsonl"), "");
    EXPECT_EQ(leefichero(dir / "r.keys"), "seed 9\n");
    EXPECT_EQ(leefichero(dir / "s.wav").size(), 44u);
    for (const char* f : {"s.png", "d.png"}) {
        Picture img;
        std::string error;
        ASSERT_TRUE(read_png(dir / f, img, error)) << error;
        EXPECT_EQ(img.width, 640u);
        EXPECT_EQ(img.height, 350u);
        EXPECT_EQ(nonegros(img), 0);
    }
}

TEST(Programa, RefusalsOfTheCommandLine)
{
    Carpeta dir;
    escribefichero(dir / "k", "seed 1\n0 a\n\n10 b c\n5 d\n");
    struct Caso {
        std::string args;
        int estado;
        const char* mensaje;
    };
    const Caso casos[] = {
        {"--frobnicate", 64, "--frobnicate"},
        {"--headless --keys k", 64, "line 5"},
        {"--headless --trace nodir/t.jsonl", 73, "nodir/t.jsonl"},
    };
    for (const Caso& c : casos) {
        std::string orden = "cd '" + dir.ruta() + "' && '" ZALDOR_BINARY "' " + c.args + " > out.txt 2> err.txt";
        int estado = std::system(orden.c_str());
        ASSERT_TRUE(WIFEXITED(estado));
        EXPECT_EQ(WEXITSTATUS(estado), c.estado) << c.args;
        std::string errores = leefichero(dir / "err.txt");
        EXPECT_NE(lineasde(errores).at(0).find(c.mensaje), std::string::npos) << errores;
        EXPECT_EQ(leefichero(dir / "out.txt"), "") << c.args;
    }
}
