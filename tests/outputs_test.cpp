// The files a run writes: the speaker as WAV, shots of the shown page, and the real program's outputs.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/palette.h"
#include "platform/png.h"
#include "platform/speaker.h"
#include "tests/support/fixtures.h"
#include "tests/support/in_process.h"
#include "tests/support/png_reader.h"

namespace {

// The first 44 bytes are kept raw for the header checks, and everything after them is read as
// signed 16-bit little-endian samples.
struct Wav {
    std::string header;
    std::vector<int16_t> samples;
};

// Bytes are taken in pairs from offset 44. The loop needs i + 1 inside the data, so a lone
// trailing byte is dropped, and a file of 44 bytes or fewer yields no samples.
Wav read_wav(const std::string& path)
{
    std::string d = read_file(path);
    Wav w;
    w.header = d.substr(0, 44);
    for (size_t i = 44; i + 1 < d.size(); i += 2) {
        // The low byte comes first and the high byte is shifted up by 8, then the result is
        // reinterpreted as signed: the bytes 00 E0 give 0xE000, which is -8192.
        w.samples.push_back(static_cast<int16_t>(uint8_t(d[i]) | uint8_t(d[i + 1]) << 8));
    }
    return w;
}

// Little-endian 32-bit read at offset i. The top byte is widened to uint32_t before its shift by
// 24, so a byte of 0x80 or more lands in bit 31 of an unsigned value rather than of an int.
uint32_t le32(const std::string& s, size_t i)
{
    return uint8_t(s[i]) | uint8_t(s[i + 1]) << 8 | uint8_t(s[i + 2]) << 16 | uint32_t(uint8_t(s[i + 3])) << 24;
}

uint16_t le16(const std::string& s, size_t i)
{
    return static_cast<uint16_t>(uint8_t(s[i]) | uint8_t(s[i + 1]) << 8);
}

// One speaker call as the tests list it: t is game time in ms, and hz is the new frequency, with 0
// standing for speaker_off.
struct ToneChange {
    int64_t t;
    uint32_t hz;
};

// The samples as the rules of the speaker describe them: a change at t ms
// governs from sample floor(t x 44.1); the phase restarts only from silence.
std::vector<int16_t> expected_samples(const std::vector<ToneChange>& changes, int64_t end)
{
    std::vector<int16_t> r;
    uint32_t hz = 0;
    uint64_t phase = 0; // in 1/44100 of a cycle
    size_t next = 0;
    // Length of the stream in samples, truncated: 32 ms gives 32 x 441 / 10 = 1411, and 2499 ms
    // gives 110205.
    int64_t total = end * 441 / 10;
    for (int64_t n = 0; n < total; n++) {
        // Every change whose start sample is at or before n applies here, in list order. {29, 0}
        // and {29, 441} both start at sample 1278, so hz passes through 0 and the second change
        // resets the phase.
        while (next < changes.size() && changes[next].t * 441 / 10 <= n) {
            // Going from one tone straight to another keeps the phase, so a change of pitch does
            // not restart the wave.
            if (hz == 0) {
                phase = 0;
            }
            hz = changes[next].hz;
            next++;
        }
        if (hz == 0) {
            r.push_back(0);
            continue;
        }
        // The first half of each cycle is +8192 and the second half is -8192. At 1000 Hz the phase
        // runs 0, 1000, ..., 22000, giving 23 positive samples, then 22 negative, and it wraps to
        // 900 for the next cycle.
        r.push_back(phase < 22050 ? 8192 : -8192);
        phase = (phase + hz) % 44100;
    }
    return r;
}

// Counts non-zero colour bytes rather than pixels, so a pixel with three lit channels adds 3; the
// tests only compare the count with zero.
int64_t non_black(const Picture& picture)
{
    int64_t n = 0;
    for (uint8_t v : picture.rgb) {
        n += v != 0;
    }
    return n;
}

// Pixels are stored row by row, three bytes each. x and y must lie inside the picture, and colour
// must index PALETTE.
bool pixel_is(const Picture& picture, int x, int y, int colour)
{
    const uint8_t* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
    return p[0] == PALETTE[colour][0] && p[1] == PALETTE[colour][1] && p[2] == PALETTE[colour][2];
}

}

TEST(SquareWave, SamplesFollowGameTime)
{
    TempFolder dir;
    auto game = [] {
        wait_ms(3);
        speaker_tone(1000); // from sample 132 (3 x 44.1 = 132.3)
        wait_ms(10);
        speaker_tone(2000); // the phase carries on
        wait_ms(7);
        speaker_off();
        wait_ms(5);
        speaker_tone(441);
        wait_ms(4);
        speaker_off(); // a silence that lasts no time still restarts the phase
        speaker_tone(441);
        wait_ms(3);
        return 0;
    };
    // The game runs in this process on the headless platform, with its speaker output written to
    // s.wav.
    RunResult r = run_in_process({"--headless", "--wav", dir / "s.wav"}, game);
    EXPECT_EQ(r.status, 0);
    Wav w = read_wav(dir / "s.wav");
    const std::string& h = w.header;
    // The header must be complete before the fixed offsets below are read.
    ASSERT_EQ(h.size(), 44u);
    EXPECT_EQ(h.substr(0, 4), "RIFF");
    EXPECT_EQ(h.substr(8, 8), "WAVEfmt ");
    // The format chunk is 16 bytes long. The byte rate of 88200 is 44100 samples of 2 bytes each,
    // which matches the block size of 2 and 16 bits per sample.
    EXPECT_EQ(le32(h, 16), 16u);
    EXPECT_EQ(le16(h, 20), 1); // integer samples
    EXPECT_EQ(le16(h, 22), 1); // mono
    EXPECT_EQ(le32(h, 24), 44100u);
    EXPECT_EQ(le32(h, 28), 88200u);
    EXPECT_EQ(le16(h, 32), 2);
    EXPECT_EQ(le16(h, 34), 16);
    EXPECT_EQ(h.substr(36, 4), "data");
    // The waits add up to 3 + 10 + 7 + 5 + 4 + 3 = 32 ms, and 32 x 44.1 truncates to 1411 samples
    // of 2 bytes.
    EXPECT_EQ(le32(h, 40), 2u * 1411); // 32 ms
    // The RIFF size counts everything after its own field: the remaining 36 header bytes plus the
    // data.
    EXPECT_EQ(le32(h, 4), 36u + 2 * 1411);

    // The game's calls at their cumulative times; the two entries at 29 are the zero-length
    // silence.
    std::vector<ToneChange> changes = {{3, 1000}, {13, 2000}, {20, 0}, {25, 441}, {29, 0}, {29, 441}};
    std::vector<int16_t> e = expected_samples(changes, 32);
    ASSERT_EQ(w.samples.size(), e.size());
    EXPECT_EQ(w.samples, e);
    // The first tone starts at 3 x 44.1 = 132.3, so sample 131 is still silence and sample 132
    // opens the wave on its positive half.
    EXPECT_EQ(w.samples[131], 0);
    EXPECT_EQ(w.samples[132], 8192);

    // 10 ms of 1000 Hz: twenty half cycles, so nineteen changes of sign between them.
    int sign_changes = 0;
    // The window covers samples 132 to 572. The 2000 Hz change starts at 13 x 44.1 = 573.3, which
    // is sample 573, so only the 1000 Hz tone is counted.
    for (size_t i = 133; i < 573; i++) {
        sign_changes += (w.samples[i] > 0) != (w.samples[i - 1] > 0);
    }
    EXPECT_EQ(sign_changes, 19);
}

TEST(SquareWave, StreamEndsWhereTheRunStops)
{
    TempFolder dir;
    auto game = [] {
        speaker_tone(500);
        for (;;) {
            wait_ms(1000);
        }
        return 0;
    };
    // --until 2500 stops the endless game. The stream then holds 2500 x 44.1 = 110250 samples, and
    // its data size is twice that in bytes.
    RunResult r = run_in_process({"--headless", "--wav", dir / "s.wav", "--until", "2500"}, game);
    EXPECT_EQ(r.status, 0);
    Wav w = read_wav(dir / "s.wav");
    EXPECT_EQ(le32(w.header, 40), 2u * 110250);
    ASSERT_EQ(w.samples.size(), 110250u);
    EXPECT_EQ(w.samples, expected_samples({{0, 500}}, 2500));
}

// A recording's end mark stops the replay as the recorded run stopped: the
// events of its last millisecond kept, none after, game time and sound
// ending there; --until, when earlier, still wins.
TEST(SquareWave, EndMarkStopsTheReplayWhereTheRunEnded)
{
    TempFolder dir;
    auto game = [] {
        speaker_tone(500);
        for (;;) {
            wait_ms(500);
        }
        return 0;
    };
    // Each case gives a script holding only a seed and an end mark, an optional --until, and the
    // game time the run should stop at.
    const struct {
        const char* script;
        std::vector<std::string> until;
        int64_t ends_at;
    } cases[] = {
        {"seed 1\n# end 2500\n", {}, 2500},
        {"seed 1\n# end 2500\n", {"--until", "4000"}, 2500},
        {"seed 1\n# end 2500\n", {"--until", "1200"}, 1200},
        {"seed 1\n# end 2499\n", {}, 2499},
    };
    // Every case reuses the same file names, so each run overwrites the previous script and WAV.
    for (const auto& c : cases) {
        write_file(dir / "k", c.script);
        std::vector<std::string> args{"--headless", "--keys", dir / "k", "--wav", dir / "s.wav"};
        args.insert(args.end(), c.until.begin(), c.until.end());
        RunResult r = run_in_process(args, game);
        EXPECT_EQ(r.status, 0);
        // game_time() is read after run_in_process returns; the test expects the clock to keep the
        // value it stopped at.
        EXPECT_EQ(game_time(), c.ends_at) << c.script;
        // For the 2499 ms case this is 2499 x 441 / 10 = 110205 samples, with the fraction
        // dropped.
        const size_t samples = static_cast<size_t>(c.ends_at * 441 / 10);
        Wav w = read_wav(dir / "s.wav");
        ASSERT_EQ(w.samples.size(), samples) << c.script;
        EXPECT_EQ(w.samples, expected_samples({{0, 500}}, c.ends_at));
    }
}

TEST(Shots, EachShowsThePageShownAtItsTime)
{
    TempFolder dir;
    // Timeline: white at 0, red at 100, page 1 shown from 200, page 0 shown again with yellow
    // added at 300; the last wait runs past the 350 ms limit.
    auto game = [] {
        int driver = VGA;
        int mode = 1;
        initgraph(&driver, &mode, "");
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
    // Each shot is written as "time:name". "end" asks for the picture at the end of the run, and
    // 99999 lies past the limit.
    const char* shots[] = {"0:a", "99:b", "100:c", "250:d", "349:e", "350:f", "99999:g", "end:h"};
    for (const char* shot : shots) {
        std::string s = shot;
        size_t colon = s.find(':');
        // colon + 1 keeps the colon in the prefix, so "99:b" becomes "99:" followed by the path of
        // b.png.
        args.insert(args.end(), {"--shot", s.substr(0, colon + 1) + dir / (s.substr(colon + 1) + ".png")});
    }
    RunResult r = run_in_process(args, game);
    EXPECT_EQ(r.status, 0);

    struct Expected {
        const char* file;
        int64_t pixels; // non-black pixels
        bool white, red, yellow;
    };
    const Expected cases[] = {
        {"a", 1, true, false, false},                                // taken as the first wait begins
        {"b", 1, true, false, false},                                // inside the first wait
        {"c", 2, true, true, false},  {"d", 0, false, false, false}, // page 1 is shown
        {"e", 3, true, true, true},   {"f", 3, true, true, true},    // at the limit: the final picture
        {"g", 3, true, true, true},                                  // never reached
        {"h", 3, true, true, true},
    };
    for (const Expected& e : cases) {
        Picture picture;
        std::string error;
        ASSERT_TRUE(read_png(dir / (std::string(e.file) + ".png"), picture, error)) << e.file << ": " << error;
        EXPECT_EQ(picture.width, 640u);
        EXPECT_EQ(picture.height, 350u);
        // Only zero against non-zero is compared, since non_black counts bytes and not pixels.
        EXPECT_EQ(non_black(picture) > 0, e.pixels > 0) << e.file;
        EXPECT_EQ(pixel_is(picture, 1, 1, 15), e.white) << e.file;
        EXPECT_EQ(pixel_is(picture, 2, 1, 4), e.red) << e.file;
        EXPECT_EQ(pixel_is(picture, 639, 349, 14), e.yellow) << e.file;
    }
}

TEST(Shots, PaletteColoursAreExact)
{
    TempFolder dir;
    // The RGB value each of the 16 colour indices must come back as after a write and a read.
    const uint8_t ega[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
    // The file packs two pixels a byte: an odd width ends each row on half a byte.
    struct Size {
        int width, height;
    };
    // 16x3 holds every index three times, 5x4 has an odd width, and 1x1 is a single half-filled
    // byte.
    for (const Size& size : {Size{16, 3}, Size{5, 4}, Size{1, 1}}) {
        const int n = size.width * size.height;
        std::vector<uint8_t> colours(static_cast<size_t>(n));
        for (int i = 0; i < n; i++) {
            // Indices cycle from 0 to 15, so the 5x4 case gives 0 to 15 and then 0 to 3.
            colours[i] = static_cast<uint8_t>(i % 16);
        }
        ASSERT_TRUE(write_png((dir / "p.png").c_str(), colours.data(), size.width, size.height));
        Picture picture;
        std::string error;
        ASSERT_TRUE(read_png(dir / "p.png", picture, error)) << error;
        // A 4-bit palette image, PNG colour type 3.
        EXPECT_EQ(picture.bit_depth, 4);
        EXPECT_EQ(picture.colour_type, 3) << "not a palette image";
        ASSERT_EQ(picture.width, static_cast<uint32_t>(size.width));
        ASSERT_EQ(picture.height, static_cast<uint32_t>(size.height));
        for (int i = 0; i < n; i++) {
            for (int k = 0; k < 3; k++) {
                EXPECT_EQ(picture.rgb[i * 3 + k], ega[i % 16][k])
                    << size.width << "x" << size.height << ", colour " << i % 16;
            }
        }
    }
    // Gives write_png a buffer large enough for 16 x 3 pixels in the failing call.
    std::vector<uint8_t> colours(16 * 3);
    // A shot that cannot be written is reported with errno's reason.
    errno = 0;
    // There is no folder "none" under dir, so the file cannot be created.
    EXPECT_FALSE(write_png((dir / "none/p.png").c_str(), colours.data(), 16, 3));
    EXPECT_EQ(errno, ENOENT);
}

TEST(Program, HeadlessRunWithoutDataFiles)
{
    TempFolder dir;
    // The real binary runs through the shell inside the temporary folder, with every output named
    // relative to it and both of its streams caught in files.
    std::string command = "cd '" + dir.path() + "' && '" + lone_binary() +
        "' --headless --until 1000 --trace t.jsonl"
        " --wav s.wav --shot end:s.png --shot 10:d.png --record r.keys --seed 9 > out.txt 2> err.txt";
    int status = std::system(command.c_str());
    // WEXITSTATUS is only meaningful after a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    // The loader finds no files: status 1, its messages printed, nothing drawn.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(read_file(dir / "out.txt").find("Total errors"), std::string::npos);
    // The outputs are still created: an empty trace, a recording holding only the seed line, and a
    // WAV that is a bare 44-byte header.
    EXPECT_EQ(read_file(dir / "t.jsonl"), "");
    EXPECT_EQ(read_file(dir / "r.keys"), "seed 9\n");
    EXPECT_EQ(read_file(dir / "s.wav").size(), 44u);
    // Both the end shot and the shot at 10 ms are written at full size and all black.
    for (const char* f : {"s.png", "d.png"}) {
        Picture picture;
        std::string error;
        ASSERT_TRUE(read_png(dir / f, picture, error)) << error;
        EXPECT_EQ(picture.width, 640u);
        EXPECT_EQ(picture.height, 350u);
        EXPECT_EQ(non_black(picture), 0);
    }
}

TEST(Program, RefusalsOfTheCommandLine)
{
    TempFolder dir;
    write_file(dir / "k", "seed 1\n0 a\n\n10 b c\n5 d\n");
    struct Case {
        std::string args;
        int status;
        const char* message;
    };
    // Each case gives the arguments, the expected exit status, and text that must appear on the
    // first line of stderr.
    const Case cases[] = {
        {"--frobnicate", 64, "--frobnicate"},
        {"--headless --keys k", 64, "line 5"},
        {"--headless --trace nodir/t.jsonl", 73, "nodir/t.jsonl"},
    };
    for (const Case& c : cases) {
        // ZALDOR_BINARY is pasted in as a string literal here, where the other program test uses
        // lone_binary().
        std::string command = "cd '" + dir.path() + "' && '" ZALDOR_BINARY "' " + c.args + " > out.txt 2> err.txt";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
        std::string err = read_file(dir / "err.txt");
        EXPECT_NE(lines_of(err).at(0).find(c.message), std::string::npos) << err;
        // A refusal writes nothing to stdout.
        EXPECT_EQ(read_file(dir / "out.txt"), "") << c.args;
    }
}
