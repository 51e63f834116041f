// Faults met in the window: no audio device, and the window closed at any moment.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "game/program.h"
#include "platform/clock.h"
#include "platform/held_clock.h"
#include "tests/support/run_in_process.h"
#include "tests/support/xvfb.h"

namespace {

// Runs in a real window, the audio driver set for each test and put back after.
class FallosX : public ConXvfb {
protected:
    void SetUp() override
    {
        ConXvfb::SetUp();
        if (IsSkipped()) {
            return;
        }
        const char* sonido = std::getenv("SDL_AUDIODRIVER");
        audioanterior = sonido != nullptr ? sonido : "";
        hayaudioanterior = sonido != nullptr;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    void TearDown() override
    {
        if (hayaudioanterior) {
            setenv("SDL_AUDIODRIVER", audioanterior.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

    std::string audioanterior;
    bool hayaudioanterior = false;
};

// The headless run of the same script, up to where the window run stopped.
Resultado sinventana(const ConDatos& d, const std::string& guion, int64_t hasta)
{
    return corre({"--headless", "--keys", guion, "--until", std::to_string(hasta), "--trace", d / "t-sin",
                  "--shot", "end:" + d / "fin-sin.png", "--wav", d / "w-sin"},
                 program_main);
}

// The window run's sound, which ends at ms, is the headless run's up to
// there (that one goes on to the next millisecond, to hold the events of ms).
bool mismosonido(const std::string& ventana, const std::string& sin, int64_t ms)
{
    const size_t datos = static_cast<size_t>(ms * 441 / 10) * 2;
    return ventana.size() == 44 + datos && sin.size() >= ventana.size() &&
           ventana.compare(44, datos, sin, 44, datos) == 0;
}

void empuja(SDL_Event ev)
{
    SDL_PushEvent(&ev);
}

}  // namespace

// Without a working audio device the window plays on in silence: the same
// game as headless, nothing printed.
TEST_F(FallosX, SinSonidoJuegaCallado)
{
    ConDatos d;
    // A game started, a piece brought down (its landing sweep sounds), the
    // game quit (the sweep of the game over screen), the run quit.
    escribefichero(d / "k", "seed 3\n10 space\n20 x\n600 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n"
                            "+200 s\n+100 s\n+300 q\n+2000 x\n+100 x\n+100 q\n");
    // No driver asked for is what a machine without a sound card meets: every
    // driver SDL knows fails to open.
    for (const char* driver : {"dummy", "nosuchdriver", static_cast<const char*>(nullptr)}) {
        if (driver != nullptr) {
            setenv("SDL_AUDIODRIVER", driver, 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
        const std::string nombre = driver != nullptr ? driver : "SDL's own choice";
        Resultado r = corre({"--keys", d / "k", "--trace", d / "t", "--wav", d / "w"}, program_main);
        EXPECT_EQ(r.estado, 0) << nombre;
        EXPECT_EQ(r.errores, "") << nombre;
        const int64_t hasta = game_time();
        Resultado h = sinventana(d, d / "k", hasta + 1);
        ASSERT_EQ(h.estado, 0);
        const std::string traza = leefichero(d / "t");
        EXPECT_NE(traza.find("\"ev\":\"quit\""), std::string::npos) << nombre << ": the run did not reach its end";
        EXPECT_EQ(traza, leefichero(d / "t-sin")) << nombre;
        EXPECT_TRUE(mismosonido(leefichero(d / "w"), leefichero(d / "w-sin"), hasta)) << nombre;
    }
}

// Closing the window ends the run at once and cleanly, wherever the game
// waits: in the window's pause, at the stage card, on the key definition
// screen. What was written up to then is what a headless run of the same
// script writes up to the same moment.
TEST_F(FallosX, CerrarLaVentanaAcabaLimpio)
{
    struct Caso {
        const char* nombre;
        const char* guion;
        bool pausa;
    };
    const Caso casos[] = {
        {"the pause", "seed 8\n10 space\n20 x\n600000 y\n", true},
        {"the stage card", "seed 8\n10 space\n600000 x\n", false},
        {"the key definition screen", "seed 8\n10 k\n600000 x\n", false},
    };
    for (const Caso& c : casos) {
        ConDatos d;
        escribefichero(d / "k", c.guion);
        // The pause is checked on the game's own clock: while it holds, a
        // second of waiting moves game time not at all.
        int64_t paused_at = -1;
        int64_t paused_after = -1;
        std::thread cierre([&] {
            if (c.pausa) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                SDL_Event p{};
                p.type = SDL_KEYDOWN;
                p.key.keysym.scancode = SDL_SCANCODE_PAUSE;
                p.key.keysym.sym = SDLK_PAUSE;
                empuja(p);
                while ((clock_holds() & HELD_BY_PAUSE) == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                paused_at = held_clock_ns();
                std::this_thread::sleep_for(std::chrono::milliseconds(1000));
                paused_after = held_clock_ns();
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            }
            SDL_Event q{};
            q.type = SDL_QUIT;
            empuja(q);
        });
        Resultado r = corre({"--keys", d / "k", "--until", "30000", "--trace", d / "t", "--shot",
                             "end:" + d / "fin.png", "--wav", d / "w"},
                            program_main);
        cierre.join();
        const int64_t hasta = game_time();
        EXPECT_EQ(r.estado, 0) << c.nombre;
        EXPECT_EQ(r.errores, "") << c.nombre;
        EXPECT_LT(hasta, 30000) << c.nombre << ": the run went on to its limit";
        if (c.pausa) {
            EXPECT_GE(paused_at, 0) << c.nombre;
            EXPECT_EQ(paused_after, paused_at) << c.nombre << ": game time moved during the pause";
        }
        Resultado h = sinventana(d, d / "k", hasta + 1);
        ASSERT_EQ(h.estado, 0);
        EXPECT_EQ(leefichero(d / "t"), leefichero(d / "t-sin")) << c.nombre;
        EXPECT_TRUE(leefichero(d / "fin.png") == leefichero(d / "fin-sin.png")) << c.nombre << ": the last picture differs";
        EXPECT_TRUE(mismosonido(leefichero(d / "w"), leefichero(d / "w-sin"), hasta)) << c.nombre;
    }
}
