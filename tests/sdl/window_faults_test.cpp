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
#include "tests/support/fixtures.h"
#include "tests/support/in_process.h"
#include "tests/support/trace_reader.h"
#include "tests/support/xvfb.h"

namespace {

// Runs in a real window, the audio driver set for each test and put back after.
class WindowFaults : public XvfbTest {
protected:
    void SetUp() override
    {
        XvfbTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        had_audio_driver = driver != nullptr;
        previous_audio_driver = had_audio_driver ? driver : "";
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    void TearDown() override
    {
        if (had_audio_driver) {
            setenv("SDL_AUDIODRIVER", previous_audio_driver.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

    std::string previous_audio_driver;
    bool had_audio_driver = false;
};

// The headless run of the same script, up to where the window run stopped.
RunResult headless_run(const DataFolder& d, const std::string& script, int64_t until)
{
    return run_in_process({"--headless", "--keys", script, "--until", std::to_string(until), "--trace",
                           d / "t-headless", "--shot", "end:" + d / "end-headless.png", "--wav", d / "w-headless"},
                          program_main);
}

// The window run's sound, which ends at ms, is the headless run's up to
// there (that one goes on to the next millisecond, to hold the events of ms).
bool same_sound(const std::string& window, const std::string& headless, int64_t ms)
{
    const size_t data = static_cast<size_t>(ms * 441 / 10) * 2;
    return window.size() == 44 + data && headless.size() >= window.size() &&
        window.compare(44, data, headless, 44, data) == 0;
}

void push(SDL_Event ev)
{
    SDL_PushEvent(&ev);
}

} // namespace

// Without a working audio device the window plays on in silence: the same
// game as headless, nothing printed.
TEST_F(WindowFaults, WithoutSoundPlaysSilently)
{
    DataFolder d;
    // A game started, a piece brought down (its landing sweep sounds), the
    // game quit (the sweep of the game over screen), the run quit.
    write_file(d / "k",
               "seed 3\n10 space\n20 x\n600 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2\n"
               "+200 s\n+100 s\n+300 q\n+2000 x\n+100 x\n+100 q\n");
    // No driver asked for is what a machine without a sound card meets: every
    // driver SDL knows fails to open.
    for (const char* driver : {"dummy", "nosuchdriver", static_cast<const char*>(nullptr)}) {
        if (driver != nullptr) {
            setenv("SDL_AUDIODRIVER", driver, 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
        const std::string name = driver != nullptr ? driver : "SDL's own choice";
        RunResult r = run_in_process({"--keys", d / "k", "--trace", d / "t", "--wav", d / "w"}, program_main);
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.err, "") << name;
        const int64_t until = game_time();
        RunResult h = headless_run(d, d / "k", until + 1);
        ASSERT_EQ(h.status, 0);
        EXPECT_FALSE(events_of_kind(read_trace(d / "t"), "quit").empty()) << name << ": the run did not reach its end";
        EXPECT_EQ(read_file(d / "t"), read_file(d / "t-headless")) << name;
        EXPECT_TRUE(same_sound(read_file(d / "w"), read_file(d / "w-headless"), until)) << name;
    }
}

// Closing the window ends the run at once and cleanly, wherever the game
// waits: in the window's pause, at the stage card, on the key definition
// screen. What was written up to then is what a headless run of the same
// script writes up to the same moment.
TEST_F(WindowFaults, ClosingTheWindowEndsCleanly)
{
    struct Case {
        const char* name;
        const char* script;
        bool pause;
    };
    const Case cases[] = {
        {"the pause", "seed 8\n10 space\n20 x\n600000 y\n", true},
        {"the stage card", "seed 8\n10 space\n600000 x\n", false},
        {"the key definition screen", "seed 8\n10 k\n600000 x\n", false},
    };
    for (const Case& c : cases) {
        DataFolder d;
        write_file(d / "k", c.script);
        // The pause is checked on the game's own clock: while it holds, a
        // second of waiting moves game time not at all.
        int64_t paused_at = -1;
        int64_t paused_after = -1;
        // The closer acts on the wall clock, as a player would, while the run
        // waits; nothing is asserted on how long anything took.
        std::thread closer([&] {
            if (c.pause) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                SDL_Event p{};
                p.type = SDL_KEYDOWN;
                p.key.keysym.scancode = SDL_SCANCODE_PAUSE;
                p.key.keysym.sym = SDLK_PAUSE;
                push(p);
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
            push(q);
        });
        RunResult r = run_in_process({"--keys", d / "k", "--until", "30000", "--trace", d / "t", "--shot",
                                      "end:" + d / "end.png", "--wav", d / "w"},
                                     program_main);
        closer.join();
        const int64_t until = game_time();
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_LT(until, 30000) << c.name << ": the run went on to its limit";
        if (c.pause) {
            EXPECT_GE(paused_at, 0) << c.name;
            EXPECT_EQ(paused_after, paused_at) << c.name << ": game time moved during the pause";
        }
        RunResult h = headless_run(d, d / "k", until + 1);
        ASSERT_EQ(h.status, 0);
        EXPECT_EQ(read_file(d / "t"), read_file(d / "t-headless")) << c.name;
        EXPECT_TRUE(read_file(d / "end.png") == read_file(d / "end-headless.png"))
            << c.name << ": the last picture differs";
        EXPECT_TRUE(same_sound(read_file(d / "w"), read_file(d / "w-headless"), until)) << c.name;
    }
}
