// The window device: key events to bytes, the speaker's mixer, and a real window on a virtual X server.
//
// On the X server: the picture, the keyboard, the clock, the whole program.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include "game/program.h"
#include "platform/device.h"
#include "platform/graphics.h"
#include "platform/held_clock.h"
#include "platform/keyboard.h"
#include "platform/keyboard_control.h"
#include "platform/overlay.h"
#include "platform/pc_keys.h"
#include "platform/png.h"
#include "platform/run_end.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/window_frame.h"
#include "platform/sdl/window_read_back.h"
#include "platform/settings_control.h"
#include "platform/shown_page.h"
#include "platform/square_wave.h"
#include "platform/trace.h"
#include "tests/sdl/key_events.h"
#include "tests/support/fixtures.h"
#include "tests/support/in_process.h"
#include "tests/support/png_reader.h"
#include "tests/support/xvfb.h"

namespace {

std::vector<uint8_t> bytes_of(const SDL_Keysym& k)
{
    uint8_t b[2];
    int n = sdl_key_bytes(k, b);
    return std::vector<uint8_t>(b, b + n);
}

TEST(WindowKeys, KeysWithoutTextGiveTheirBytes)
{
    struct Case {
        const char* name;
        SDL_Keysym key;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN), {13}},
        {"keypad enter", keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), {13}},
        {"escape", keysym(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), {27}},
        {"backspace", keysym(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), {8}},
        {"tab", keysym(SDL_SCANCODE_TAB, SDLK_TAB), {9}},
        {"up", keysym(SDL_SCANCODE_UP, SDLK_UP), {0, 72}},
        {"down", keysym(SDL_SCANCODE_DOWN, SDLK_DOWN), {0, 80}},
        {"left", keysym(SDL_SCANCODE_LEFT, SDLK_LEFT), {0, 75}},
        {"right", keysym(SDL_SCANCODE_RIGHT, SDLK_RIGHT), {0, 77}},
        {"home", keysym(SDL_SCANCODE_HOME, SDLK_HOME), {0, 71}},
        {"end", keysym(SDL_SCANCODE_END, SDLK_END), {0, 79}},
        {"page up", keysym(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), {0, 73}},
        {"page down", keysym(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), {0, 81}},
        {"insert", keysym(SDL_SCANCODE_INSERT, SDLK_INSERT), {0, 82}},
        {"delete", keysym(SDL_SCANCODE_DELETE, SDLK_DELETE), {0, 83}},
        {"f1", keysym(SDL_SCANCODE_F1, SDLK_F1), {0, 59}},
        {"f10", keysym(SDL_SCANCODE_F10, SDLK_F10), {0, 68}},
        {"f11", keysym(SDL_SCANCODE_F11, SDLK_F11), {0, 133}},
        {"f12", keysym(SDL_SCANCODE_F12, SDLK_F12), {0, 134}},
        // The keypad gives digits by position, Num Lock on or off (off, its
        // keys arrive as cursor keys).
        {"keypad 8, num lock on", keysym(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), {'8'}},
        {"keypad 8, num lock off", keysym(SDL_SCANCODE_KP_8, SDLK_UP), {'8'}},
        {"keypad 4, num lock off", keysym(SDL_SCANCODE_KP_4, SDLK_LEFT), {'4'}},
        {"keypad 0", keysym(SDL_SCANCODE_KP_0, SDLK_INSERT), {'0'}},
        {"keypad 1", keysym(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM), {'1'}},
        {"keypad 9", keysym(SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NUM), {'9'}},
        // Printable keys wait for their text, which knows the layout and Shift.
        {"letter k", keysym(SDL_SCANCODE_K, SDLK_k), {}},
        {"shifted k", keysym(SDL_SCANCODE_K, SDLK_k, KMOD_LSHIFT), {}},
        {"digit 5", keysym(SDL_SCANCODE_5, SDLK_5), {}},
        {"space", keysym(SDL_SCANCODE_SPACE, SDLK_SPACE), {}},
        {"shift alone", keysym(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bytes_of(c.key), c.bytes) << c.name;
    }
}

TEST(WindowKeys, TextInTheConsoleCodePage)
{
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"K", {75}},
        {"k", {107}},
        {" ", {32}},
        {"~", {126}},
        {"q5", {'q', '5'}},
        {"\xC3\xB1", {0xA4}},     // n with tilde
        {"\xC3\x87", {0x80}},     // C cedilla
        {"\xC2\xBF", {0xA8}},     // inverted question mark
        {"\xC3\x9F", {0xE1}},     // sharp s
        {"\xE2\x82\xAC", {}},     // the euro sign has no byte
        {"\xF0\x9F\x98\x80", {}}, // nor has an emoji
        {"\x7F", {}},
        {"a\xA4"
         "b",
         {'a', 'b'}}, // a stray continuation byte
        {"\xC3"
         "a",
         {'a'}}, // a cut sequence
    };
    for (const Case& c : cases) {
        uint8_t b[8];
        int n = sdl_text_bytes(c.text, b, 8);
        EXPECT_EQ(std::vector<uint8_t>(b, b + n), c.bytes) << c.text;
    }
    uint8_t b[2];
    EXPECT_EQ(sdl_text_bytes("abc", b, 2), 2);
}

// Every named key of the PC's table reaches the game by the name SDL gives
// its key code: a name SDL does not use would leave that key dead.
TEST(WindowKeys, EveryNamedKeyArrivesBySdlsName)
{
    for (const PcKey& row : pc_keys()) {
        if (row.sdl_name == nullptr) {
            continue;
        }
        SDL_Keycode sym = SDL_GetKeyFromName(row.sdl_name);
        ASSERT_NE(sym, SDLK_UNKNOWN) << row.sdl_name;
        uint8_t want[2];
        int n = pc_key_bytes(row, want);
        EXPECT_EQ(bytes_of(keysym(SDL_GetScancodeFromName(row.sdl_name), sym)), std::vector<uint8_t>(want, want + n))
            << row.sdl_name;
    }
}

// The picture at whole window pixels for each of its pixels, each as near
// the shape it had on a 4:3 monitor as the room allows, centred; only a
// screen smaller than the picture gets the largest 4:3 instead.
TEST(WindowFrame, PictureAtWholePixels)
{
    struct Case {
        int w, h;
        SDL_Rect r;
    };
    const Case cases[] = {
        {640, 350, {0, 0, 640, 350}},        {640, 480, {0, 65, 640, 350}},    {1280, 700, {0, 0, 1280, 700}},
        {1366, 740, {43, 20, 1280, 700}},    {1024, 768, {192, 34, 640, 700}}, {1920, 1080, {320, 15, 1280, 1050}},
        {3840, 2160, {640, 30, 2560, 2100}}, {600, 400, {33, 0, 533, 400}},
    };
    for (const Case& c : cases) {
        SDL_Rect r = picture_frame(c.w, c.h);
        EXPECT_EQ(r.x, c.r.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.r.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.r.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.r.h) << c.w << "x" << c.h;
    }
}

// The window opens at the largest whole-pixel picture the desktop holds with
// room for a title bar: twice across and down on a 1366x768 screen.
TEST(WindowFrame, OpensAtTheLargestWholePixelPicture)
{
    struct Case {
        int w, h;
        SDL_Point size;
    };
    const Case cases[] = {
        {1366, 740, {1280, 700}}, {1366, 768, {1280, 700}},   {1024, 768, {640, 700}},
        {800, 600, {640, 350}},   {2560, 1400, {1280, 1050}}, {500, 300, {640, 350}},
    };
    for (const Case& c : cases) {
        const SDL_Point size = opening_size(c.w, c.h);
        EXPECT_EQ(size.x, c.size.x) << c.w << "x" << c.h;
        EXPECT_EQ(size.y, c.size.y) << c.w << "x" << c.h;
    }
}

// The mixer fed buffer by buffer, with the clock exactly where the mixer is.
std::vector<int16_t> mixed(int total, int buffer)
{
    std::vector<int16_t> out(static_cast<size_t>(total));
    int done = 0;
    while (done < total) {
        int n = std::min(buffer, total - done);
        mix(out.data() + done, n, mixer_position(), NO_SAMPLE_LIMIT, false);
        done += n;
    }
    return out;
}

TEST(SpeakerMixer, SweepOfFortyTonesIsHeardToneByTone)
{
    // Forty 1 ms tones, then silence: what the device plays must follow the
    // generator sample by sample, whatever the size of the device's buffers.
    const int total = sample_at(60);
    std::vector<int16_t> reference;
    {
        SquareWave wave;
        int next = 0;
        for (int i = 0; i < total; i++) {
            while (next <= 40 && sample_at(next) <= i) {
                wave.change(next < 40 ? 400 + 100 * static_cast<uint32_t>(next) : 0);
                next++;
            }
            reference.push_back(wave.next_sample());
        }
    }
    for (int buffer : {512, 256, 37, 1}) {
        reset_mixer();
        mix(nullptr, 0, 0, NO_SAMPLE_LIMIT, false);
        for (int t = 0; t <= 40; t++) {
            queue_tone_change(sample_at(t), t < 40 ? 400 + 100 * static_cast<uint32_t>(t) : 0);
        }
        std::vector<int16_t> s = mixed(total, buffer);
        int end = sample_at(40);
        for (int i = 0; i < end; i++) {
            ASSERT_NE(s[i], 0) << "buffer " << buffer << ", sample " << i;
            ASSERT_EQ(s[i] > 0, reference[i] > 0) << "buffer " << buffer << ", sample " << i;
        }
        // Past the short fades the level is steady: no sample louder than the generator.
        for (int i = 64; i < end; i++) {
            ASSERT_EQ(s[i], reference[i] / 2) << "buffer " << buffer << ", sample " << i;
        }
        EXPECT_LT(std::abs(s[0]), std::abs(s[31])) << "the tone starts with a fade";
        for (int i = end + 64; i < total; i++) {
            ASSERT_EQ(s[i], 0) << "buffer " << buffer << ", sample " << i;
        }
    }
}

// A hold stops the clock at its limit: the mixer plays out what comes before
// it, a silence queued right at the hold included (the sweep before the game
// over wipe), then sustains what sounded there. A pause mutes it all.
TEST(SpeakerMixer, HoldPlaysUpToItsStartThenSustains)
{
    std::vector<int16_t> s(200);
    auto all_silent = [&](int from) {
        return std::all_of(s.begin() + from, s.end(), [](int16_t v) { return v == 0; });
    };
    auto none_silent = [&](int from) {
        return std::none_of(s.begin() + from, s.end(), [](int16_t v) { return v == 0; });
    };

    // The tone stops just as the hold begins: it is heard to the end, and not after.
    reset_mixer();
    mix(nullptr, 0, 1000, NO_SAMPLE_LIMIT, false);
    queue_tone_change(1000, 880);
    queue_tone_change(1500, 0);
    mix(s.data(), 200, 1000, NO_SAMPLE_LIMIT, false);
    EXPECT_TRUE(none_silent(32));
    mix(s.data(), 200, 1200, 1500, false);
    EXPECT_TRUE(none_silent(0));
    mix(s.data(), 200, 1400, 1500, false);
    EXPECT_TRUE(std::none_of(s.begin(), s.begin() + 100, [](int16_t v) { return v == 0; }));
    EXPECT_TRUE(all_silent(140)) << "the silence due as the hold began is not heard";
    EXPECT_EQ(mixer_position(), 1500);
    for (int held = 0; held < 3; held++) {
        mix(s.data(), 200, 1500, 1500, false);
        EXPECT_TRUE(all_silent(40)) << "the tone sounds on through the hold";
        EXPECT_EQ(mixer_position(), 1500);
    }

    // A tone sounding when the hold begins sustains until it is released.
    reset_mixer();
    mix(nullptr, 0, 1000, NO_SAMPLE_LIMIT, false);
    queue_tone_change(1000, 880);
    queue_tone_change(1500, 0);
    mix(s.data(), 200, 1000, NO_SAMPLE_LIMIT, false);
    for (int held = 0; held < 3; held++) {
        mix(s.data(), 200, 1300, 1300, false);
        EXPECT_TRUE(none_silent(0));
        EXPECT_EQ(mixer_position(), 1300);
    }
    // Released, play goes on from there, and the silence comes at 1500.
    mix(s.data(), 200, 1300, NO_SAMPLE_LIMIT, false);
    EXPECT_TRUE(none_silent(0));
    mix(s.data(), 200, 1500, NO_SAMPLE_LIMIT, false);
    EXPECT_TRUE(all_silent(40));

    // Paused: the speaker fades out at once, game time still reaches the
    // hold's limit, and play resumes with the tone the game left on.
    reset_mixer();
    mix(nullptr, 0, 1000, NO_SAMPLE_LIMIT, false);
    queue_tone_change(1000, 880);
    mix(s.data(), 200, 1000, NO_SAMPLE_LIMIT, false);
    mix(s.data(), 200, 1200, 1300, true);
    EXPECT_TRUE(all_silent(40));
    mix(s.data(), 200, 1300, 1300, true);
    EXPECT_TRUE(all_silent(0));
    EXPECT_EQ(mixer_position(), 1300);
    mix(s.data(), 200, 1300, NO_SAMPLE_LIMIT, false);
    EXPECT_TRUE(none_silent(32));
}

TEST(SpeakerMixer, FollowsTheClockWithoutSmallJumps)
{
    reset_mixer();
    std::vector<int16_t> s(512);
    mix(s.data(), 512, 10000, NO_SAMPLE_LIMIT, false);
    EXPECT_EQ(mixer_position(), 10512);
    // A buffer asked for a little early is eased towards the clock, not jumped to it.
    mix(s.data(), 512, 10512 - 400, NO_SAMPLE_LIMIT, false);
    EXPECT_EQ(mixer_position(), 10512 - 50 + 512);
    // A stall of a second is caught up at once, and the changes it passed take effect.
    queue_tone_change(20000, 440);
    mix(s.data(), 512, 54100, NO_SAMPLE_LIMIT, false);
    EXPECT_EQ(mixer_position(), 54100 + 512);
    EXPECT_NE(s[0], 0);
}

// A real window on the virtual X server, with the drawing layer ready and the audio driver that needs no device.
class Window : public XvfbTest {
protected:
    static void SetUpTestSuite()
    {
        XvfbTest::SetUpTestSuite();
        if (!display.empty()) {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
    }

    void SetUp() override
    {
        XvfbTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        int driver = VGA;
        int mode = 1;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), 0);
    }
};

// Some of everything: colours, diagonals, the screen's last row and column.
void draw_sample()
{
    for (int c = 0; c < 16; c++) {
        setfillstyle(SOLID_FILL, c);
        setcolor(c == 0 ? 15 : c);
        rectangle(c * 40, 0, c * 40 + 39, 60);
        floodfill(c * 40 + 20, 30, c == 0 ? 15 : c);
    }
    setcolor(14);
    line(0, 61, 639, 349);
    line(639, 61, 0, 349);
    setcolor(9);
    line(0, 349, 639, 349);
    line(639, 62, 639, 349);
    setcolor(12);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
    outtextxy(200, 150, "ZALDOR 0123");
}

std::vector<uint8_t> shown_pixels()
{
    return std::vector<uint8_t>(shown_page(), shown_page() + SCREEN_WIDTH * SCREEN_HEIGHT);
}

// What the window system shows of the device's window now, read the way
// the device's own capture reads the window's pixels; a sample off the
// palette reads as 16. Read over SDL's own connection, so after everything
// the device sent. Where the window is not all on the screen, the window's
// own pixels stand in. Empty when the window cannot be read back: on a
// virtual X server the device draws into the window's own pixels, which keep
// what they showed (a graphics card's back buffer is undefined after a
// present).
std::vector<uint8_t> window_picture()
{
    // The device opens one window at a time; SDL numbers windows from 1.
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 64 && window == nullptr; id++) {
        window = SDL_GetWindowFromID(id);
    }
    if (window == nullptr) {
        return {};
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return read_back_picture(window);
    }
    Display* x = info.info.x11.display;
    const ::Window w = info.info.x11.window;
    XWindowAttributes a;
    int at_x = 0;
    int at_y = 0;
    ::Window child = 0;
    if (XGetWindowAttributes(x, w, &a) == 0 || a.map_state != IsViewable ||
        XTranslateCoordinates(x, w, a.root, 0, 0, &at_x, &at_y, &child) == 0 || at_x < 0 || at_y < 0 ||
        at_x + a.width > WidthOfScreen(a.screen) || at_y + a.height > HeightOfScreen(a.screen)) {
        return read_back_picture(window);
    }
    XImage* image = XGetImage(x, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                              ZPixmap);
    if (image == nullptr) {
        return {};
    }
    std::vector<uint32_t> words(static_cast<size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; y++) {
        for (int x_at = 0; x_at < a.width; x_at++) {
            words[static_cast<size_t>(y) * a.width + x_at] = static_cast<uint32_t>(XGetPixel(image, x_at, y)) & 0xFFFFFF;
        }
    }
    XDestroyImage(image);
    return picture_from_words(words, a.width, a.height);
}

TEST_F(Window, ShowsTheVisualPage)
{
    TempFolder folder;
    const std::string capture = folder / "window.png";
    const std::string expected = folder / "page.png";
    setenv("ZALDOR_WINDOW_CAPTURE", capture.c_str(), 1);

    ASSERT_TRUE(SCREEN_DEVICE.open());
    draw_sample();
    SCREEN_DEVICE.show_now();
    SCREEN_DEVICE.close();
    ASSERT_TRUE(write_png(expected.c_str(), page_pixels(0), SCREEN_WIDTH, SCREEN_HEIGHT));
    const std::string shown = read_file(capture);
    EXPECT_FALSE(shown.empty()) << "the window showed colours off the palette";
    EXPECT_TRUE(shown == read_file(expected)) << "the window does not show page 0";

    // Page 1 shows black while page 0 keeps its picture.
    ASSERT_TRUE(SCREEN_DEVICE.open());
    setvisualpage(1);
    SCREEN_DEVICE.close();
    setvisualpage(0);
    std::vector<uint8_t> black(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    ASSERT_TRUE(write_png(expected.c_str(), black.data(), SCREEN_WIDTH, SCREEN_HEIGHT));
    EXPECT_TRUE(read_file(capture) == read_file(expected)) << "page 1 is not black";
    unsetenv("ZALDOR_WINDOW_CAPTURE");
}

std::vector<uint8_t> take_typed()
{
    SCREEN_DEVICE.wait_for_key();
    uint8_t b[64];
    int n = SCREEN_DEVICE.take_keys(b, 64);
    return std::vector<uint8_t>(b, b + n);
}

int64_t held_clock_ms()
{
    return held_clock_ns() / 1000000;
}

TEST_F(Window, KeyboardPauseAndClose)
{
    ASSERT_TRUE(SCREEN_DEVICE.open());

    // A keypad digit with Num Lock on brings its text too: one byte, not two.
    press(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8");
    press(SDL_SCANCODE_K, SDLK_k, KMOD_LSHIFT, "K");
    press(SDL_SCANCODE_LEFT, SDLK_LEFT);
    press(SDL_SCANCODE_8, SDLK_8, 0, "8");
    EXPECT_EQ(take_typed(), (std::vector<uint8_t>{'8', 'K', 0, 75, '8'}));

    // Alt+Enter is the window's own.
    press(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    press(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    press(SDL_SCANCODE_RETURN, SDLK_RETURN);
    EXPECT_EQ(take_typed(), (std::vector<uint8_t>{13}));

    // An extended key is never split between two takes.
    press(SDL_SCANCODE_A, SDLK_a, 0, "a");
    press(SDL_SCANCODE_UP, SDLK_UP);
    SCREEN_DEVICE.wait_for_key();
    uint8_t b[2];
    ASSERT_EQ(SCREEN_DEVICE.take_keys(b, 2), 1);
    EXPECT_EQ(b[0], 'a');
    ASSERT_EQ(SCREEN_DEVICE.take_keys(b, 2), 2);
    EXPECT_EQ(b[1], 72);

    // Pause holds game time and drops what is typed meanwhile; it never reaches the game.
    press(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
    SCREEN_DEVICE.wait_for_key();
    EXPECT_NE(clock_holds() & HELD_BY_PAUSE, 0);
    const int64_t paused_at = held_clock_ms();
    press(SDL_SCANCODE_Q, SDLK_q, 0, "q");
    for (int i = 0; i < 5; i++) {
        SCREEN_DEVICE.wait_for_key();
    }
    EXPECT_EQ(held_clock_ms(), paused_at);
    press(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
    EXPECT_TRUE(take_typed().empty());
    EXPECT_EQ(clock_holds() & HELD_BY_PAUSE, 0);
    const int64_t goal = held_clock_ms() + 30;
    SCREEN_DEVICE.sleep_until(goal);
    EXPECT_GE(held_clock_ms(), goal);

    // A replay ignores the player's keys; live play queues them.
    const struct {
        bool live;
        bool queued;
    } runs[] = {{false, false}, {true, true}};
    for (const auto& run : runs) {
        reset_keyboard(StampedKeys{}, run.live);
        const Device* before = device;
        device = &SCREEN_DEVICE;
        press(SDL_SCANCODE_S, SDLK_s, 0, "s");
        SCREEN_DEVICE.wait_for_key();
        collect_typed_keys();
        device = before;
        int64_t stamp = 0;
        uint8_t byte = 0;
        EXPECT_EQ(peek_unread_key(stamp, byte), run.queued) << "live " << run.live;
    }
    reset_keyboard(StampedKeys{}, false);

    // Closing the window ends the run from inside any wait.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    bool closed = false;
    try {
        SCREEN_DEVICE.sleep_until(held_clock_ms() + 100000);
    } catch (const RunEnd& end) {
        closed = true;
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_TRUE(closed);
    SCREEN_DEVICE.close();
}

// Each pass of the wipe reaches the window on its own, exactly as drawn, and
// showing them costs the game no time: the window holds the clock while it
// waits for each pass's frame.
TEST_F(Window, WipePassesAreShownWithoutSpendingGameTime)
{
    ASSERT_TRUE(SCREEN_DEVICE.open());
    draw_sample();
    SCREEN_DEVICE.show_now();
    std::vector<uint8_t> last = window_picture();
    ASSERT_FALSE(last.empty()) << "the window cannot be read back: it is drawn by a graphics card";
    ASSERT_TRUE(last == shown_pixels()) << "the window does not show the sample";
    int64_t played_ns = 0;
    int64_t spent_ns = 0;
    // Twenty-one passes, each drawing something new on the shown page.
    setcolor(0);
    for (int pass = 0; pass <= 20; pass++) {
        line(0, 80 + pass, 639, 80 + pass);
        const int64_t wall_before = wall_ns();
        const int64_t before = held_clock_ns();
        SCREEN_DEVICE.show_now();
        played_ns += held_clock_ns() - before;
        spent_ns += wall_ns() - wall_before;
        EXPECT_EQ(clock_holds() & HELD_BY_PRESENTING, 0) << "pass " << pass << " left the clock held";
        const std::vector<uint8_t> now = window_picture();
        EXPECT_TRUE(now != last) << "pass " << pass << " was not presented";
        EXPECT_TRUE(now == shown_pixels()) << "pass " << pass << " is not shown as drawn";
        last = now;
    }
    // Only the few steps around the hold may count: compared with the time
    // the passes took, not with a figure a loaded machine could exceed.
    EXPECT_LT(played_ns, spent_ns / 4) << "the passes cost game time";
    SCREEN_DEVICE.close();
}

// The wipe that opens the program runs over a black page before anything is
// presented: it changes nothing the player sees, so none of its passes is
// presented, not even with the first start's hint wanted over the page, and
// the first picture the window shows is the one drawn after it: a single lit
// pixel in the page's last corner is enough.
TEST_F(Window, OpeningWipeOverTheBlackPagePresentsNothing)
{
    TempFolder folder;
    keep_settings_in(folder / "settings");
    ASSERT_TRUE(SCREEN_DEVICE.open());
    const std::vector<uint8_t> black(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    for (int pass = 0; pass <= 20; pass++) {
        SCREEN_DEVICE.show_now();
    }
    const std::vector<uint8_t> after_wipe = window_picture();
    ASSERT_FALSE(after_wipe.empty()) << "the window cannot be read back: it is drawn by a graphics card";
    EXPECT_TRUE(after_wipe == black) << "a pass over the black page was presented";
    putpixel(SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, 9);
    SCREEN_DEVICE.show_now();
    EXPECT_EQ(window_picture().back(), 9) << "a lone pixel in the page's last corner was not presented";
    draw_sample();
    SCREEN_DEVICE.show_now();
    const std::vector<uint8_t> first = window_picture();
    EXPECT_TRUE(first != black) << "the first picture drawn was not presented";
    EXPECT_TRUE(first != shown_pixels()) << "the first start's hint is not over the first picture";
    SCREEN_DEVICE.close();
    keep_settings_in("");
}

// The first picture goes straight to the window system, only its rows that
// are not black over the black background the window opened with: bands of
// colour between black rows, and a lone pixel in the page's last corner.
// Later pictures change rows that were black, and the window's own pixels
// get the whole first picture under them, so the screen and the window's
// pixels both show every picture as drawn.
TEST_F(Window, FirstPictureShowsOnTheScreenAsDrawnAndLaterOnesOverIt)
{
    ASSERT_TRUE(SCREEN_DEVICE.open());
    for (int band = 0; band < 5; band++) {
        setcolor(9 + band);
        for (int y = 30 + band * 60; y <= 40 + band * 64; y++) {
            line(band * 40, y, 600 - band * 40, y);
        }
    }
    putpixel(SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, 14);
    SCREEN_DEVICE.show_now();
    EXPECT_TRUE(window_picture() == shown_pixels()) << "the screen does not show the first picture";
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    setcolor(12);
    line(100, 20, 500, 20);
    SCREEN_DEVICE.show_now();
    EXPECT_TRUE(window_picture() == shown_pixels()) << "the screen does not show the second picture";
    EXPECT_TRUE(read_back_picture(window) == shown_pixels()) << "the window's own pixels lack the first picture";
    setcolor(14);
    line(100, 345, 500, 345);
    SCREEN_DEVICE.show_now();
    EXPECT_TRUE(window_picture() == shown_pixels()) << "the screen does not show the third picture";
    SCREEN_DEVICE.close();
}

// The whole program in the window, replaying a script: the window opens,
// shows what the shot shows, and the run ends normally.
TEST_F(Window, ProgramPlaysInTheWindow)
{
    DataFolder d;
    write_file(d / "keys.txt", "2500 q\n");
    // timeout ends a run that hangs, so the test fails instead of stalling.
    std::string command = "cd '" + d.path() + "' && ZALDOR_WINDOW_CAPTURE=window.png timeout 60 '" + ZALDOR_BINARY +
        "' --keys keys.txt --shot end:final.png > output.txt 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << read_file(d / "output.txt");
    const std::string final_shot = read_file(d / "final.png");
    ASSERT_FALSE(final_shot.empty());
    EXPECT_TRUE(read_file(d / "window.png") == final_shot) << "the window did not show the final picture";

    // With no display at all, the program says so and stops.
    command = "cd '" + d.path() + "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 60 '" +
        ZALDOR_BINARY + "' > output.txt 2>&1";
    status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(read_file(d / "output.txt").find("ERROR: Necesita tarjeta gr"), std::string::npos);
}

// The window's own pictures go over the page at present time: the game's
// pages (what shots and traces see) never hold them.
void settle()
{
    for (int i = 0; i < 3; i++) {
        SCREEN_DEVICE.wait_for_key();
    }
}

void send_window_event(SDL_WindowEventID what)
{
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    push(ev);
}

TEST_F(Window, PauseFocusAndHelpAreShownOverThePageNeverInIt)
{
    keep_settings_in("");
    ASSERT_TRUE(SCREEN_DEVICE.open());
    draw_sample();
    settle();
    const std::vector<uint8_t> page = shown_pixels();
    ASSERT_TRUE(window_picture() == page) << "the window does not show the page";

    struct Case {
        const char* name;
        void (*show)();
        void (*hide)();
        uint8_t holds;
    };
    const Case cases[] = {
        {"pause", [] { press(SDL_SCANCODE_PAUSE, SDLK_PAUSE); }, [] { press(SDL_SCANCODE_PAUSE, SDLK_PAUSE); },
         HELD_BY_PAUSE},
        {"focus lost", [] { send_window_event(SDL_WINDOWEVENT_FOCUS_LOST); },
         [] { send_window_event(SDL_WINDOWEVENT_FOCUS_GAINED); }, HELD_BY_FOCUS},
        // F1 opens the help and any key closes it: neither reaches the game.
        {"help", [] { press(SDL_SCANCODE_F1, SDLK_F1); }, [] { press(SDL_SCANCODE_A, SDLK_a, 0, "a"); }, HELD_BY_HELP},
    };
    for (const Case& c : cases) {
        c.show();
        settle();
        EXPECT_EQ(clock_holds(), c.holds) << c.name;
        const std::vector<uint8_t> shown = window_picture();
        EXPECT_TRUE(shown != page) << c.name << " is not shown";
        EXPECT_TRUE(shown_pixels() == page) << c.name << " was drawn into the page";
        c.hide();
        settle();
        EXPECT_EQ(clock_holds(), 0) << c.name;
        EXPECT_TRUE(window_picture() == page) << c.name << " stays on the picture";
        uint8_t typed[8];
        EXPECT_EQ(SCREEN_DEVICE.take_keys(typed, 8), 0) << c.name << ": a key of the window reached the game";
    }
    SCREEN_DEVICE.close();
}

// Whatever its size, the window shows every pixel of the page, whole
// multiples or not, with black bars where the shape leaves room; and a change
// after a resize is shown in the new size.
TEST_F(Window, ResizedWindowShowsThePage)
{
    keep_settings_in("");
    ASSERT_TRUE(SCREEN_DEVICE.open());
    draw_sample();
    settle();
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    const struct {
        int w;
        int h;
    } sizes[] = {{800, 600}, {1000, 500}, {701, 957}, {660, 500}, {1280, 960}};
    setcolor(10);
    int row = 100;
    for (const auto& size : sizes) {
        SDL_SetWindowSize(window, size.w, size.h);
        settle();
        EXPECT_TRUE(window_picture() == shown_pixels()) << size.w << "x" << size.h;
        line(0, row, 639, row);
        row += 7;
        settle();
        EXPECT_TRUE(window_picture() == shown_pixels()) << size.w << "x" << size.h << ", drawn into";
    }
    SCREEN_DEVICE.close();
}

// On the tests' 1024x768 screen the window opens at 640x700, each pixel of
// the picture two window pixels tall, shows it so, and cannot be made
// smaller than the picture.
TEST_F(Window, OpensAtWholePixelsAndNeverSmallerThanThePicture)
{
    keep_settings_in("");
    ASSERT_TRUE(SCREEN_DEVICE.open());
    draw_sample();
    settle();
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 700);
    EXPECT_TRUE(window_picture() == shown_pixels());
    SDL_SetWindowSize(window, 320, 240);
    settle();
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_GE(w, 640);
    EXPECT_GE(h, 350);
    EXPECT_TRUE(window_picture() == shown_pixels());
    SCREEN_DEVICE.close();
}

// The first start of live play, with no settings file yet, shows for a while
// how to play and where the help is, until a key is pressed; it writes the
// file, so the next start does not show it again.
TEST_F(Window, FirstStartShowsWhereTheHelpIsOnce)
{
    TempFolder folder;
    const std::string settings = folder / "settings";
    for (const bool first : {true, false}) {
        keep_settings_in(settings);
        ASSERT_TRUE(SCREEN_DEVICE.open()) << SDL_GetError();
        draw_sample();
        settle();
        EXPECT_EQ(window_picture() != shown_pixels(), first) << (first ? "first start" : "later start");
        if (first) {
            press(SDL_SCANCODE_X, SDLK_x, 0, "x");
            EXPECT_EQ(take_typed(), std::vector<uint8_t>{'x'}) << "the key that closes the hint is the game's";
            settle();
            EXPECT_TRUE(window_picture() == shown_pixels()) << "a key did not close the hint";
            EXPECT_EQ(read_file(settings), settings_text(default_settings())) << "the first start was not remembered";
        }
        SCREEN_DEVICE.close();
        keep_settings_in("");
    }
}

// A change of the settings that cannot be saved (here a file stands where
// its folder should) is told in the window, in one line over the top of the
// page, never in it; the change holds for the run.
TEST_F(Window, AFailedSaveIsToldOverThePage)
{
    TempFolder folder;
    write_file(folder / "config", "a file, not a folder\n");
    keep_settings_in(folder / "config/zaldor/settings");
    ASSERT_TRUE(SCREEN_DEVICE.open());
    draw_sample();
    // No file could be written, so this is a first start: a key closes its hint.
    press(SDL_SCANCODE_X, SDLK_x, 0, "x");
    take_typed();
    settle();
    const std::vector<uint8_t> page = shown_pixels();
    ASSERT_TRUE(window_picture() == page);
    PlayerSettings changed = default_settings();
    changed.sound_on = false;
    testing::internal::CaptureStderr();
    settings_changed(changed);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    settle();
    const std::vector<uint8_t> shown = window_picture();
    EXPECT_TRUE(shown_pixels() == page) << "the line was drawn into the page";
    ASSERT_TRUE(shown != page) << "the failed save is not told";
    size_t last_row_told = 0;
    for (size_t i = 0; i < page.size(); i++) {
        if (shown[i] != page[i]) {
            last_row_told = i / SCREEN_WIDTH;
        }
    }
    EXPECT_LT(last_row_told, 24u) << "more than one line over the page";
    EXPECT_FALSE(current_settings().sound_on) << "the change does not hold";
    SCREEN_DEVICE.close();
    keep_settings_in("");
}

// The first start's hint goes where the title has nothing: every pixel the
// window shows apart from the page is over black.
TEST_F(Window, FirstStartHintCoversNothingOfTheTitle)
{
    DataFolder d;
    ScopedEnvironment config("XDG_CONFIG_HOME", d / "config");
    ScopedEnvironment capture("ZALDOR_WINDOW_CAPTURE", d / "window.png");
    std::thread closer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        SDL_Event q{};
        q.type = SDL_QUIT;
        push(q);
    });
    const RunResult r = run_in_process({"--shot", "end:" + d / "page.png"}, program_main);
    closer.join();
    ASSERT_EQ(r.status, 0) << r.err;
    Picture window;
    Picture page;
    std::string error;
    ASSERT_TRUE(read_png(d / "window.png", window, error)) << error;
    ASSERT_TRUE(read_png(d / "page.png", page, error)) << error;
    ASSERT_EQ(window.rgb.size(), page.rgb.size());
    size_t hint_pixels = 0;
    size_t over_the_title = 0;
    for (size_t i = 0; i < page.rgb.size(); i += 3) {
        if (std::memcmp(&window.rgb[i], &page.rgb[i], 3) != 0) {
            hint_pixels++;
            over_the_title += page.rgb[i] != 0 || page.rgb[i + 1] != 0 || page.rgb[i + 2] != 0;
        }
    }
    EXPECT_GT(hint_pixels, 0u) << "the first start shows no hint";
    EXPECT_EQ(over_the_title, 0u) << "the hint covers the title";
}

// Pressed in a game while the key map is the default one, the arrows give
// the keypad's digits (left 4, right 6, down 2, up 5); at the menu, after
// the game, or with keys of the player's own they are themselves.
TEST_F(Window, ArrowsAreTheKeypadInAGameWithTheDefaultKeys)
{
    keep_settings_in("");
    ASSERT_TRUE(SCREEN_DEVICE.open());
    const struct {
        SDL_Scancode scan;
        SDL_Keycode sym;
        uint8_t digit;
        uint8_t scan_code;
    } arrows[] = {{SDL_SCANCODE_LEFT, SDLK_LEFT, '4', 75},
                  {SDL_SCANCODE_RIGHT, SDLK_RIGHT, '6', 77},
                  {SDL_SCANCODE_DOWN, SDLK_DOWN, '2', 80},
                  {SDL_SCANCODE_UP, SDLK_UP, '5', 72}};
    auto typed_by_arrows = [&](bool as_digits, const char* where) {
        for (const auto& a : arrows) {
            press(a.scan, a.sym);
            const std::vector<uint8_t> expected =
                as_digits ? std::vector<uint8_t>{a.digit} : std::vector<uint8_t>{0, a.scan_code};
            EXPECT_EQ(take_typed(), expected) << where << ", arrow " << SDL_GetKeyName(a.sym);
        }
    };
    typed_by_arrows(false, "at the menu");
    trace_event("level", "");
    typed_by_arrows(true, "in a game");
    PlayerSettings own = default_settings();
    own.keys[3] = 'a';
    settings_changed(own);
    typed_by_arrows(false, "in a game with the player's keys");
    settings_changed(default_settings());
    trace_event("over", "");
    typed_by_arrows(false, "after the game");
    SCREEN_DEVICE.close();
}

// What the help says of the keys: that the arrows play too while the keys
// are the defaults, and for a key bound to more than one action what it does,
// by the order the falling piece tests the key map in.
TEST(HelpNotes, TellTheArrowsAndWhatAKeyBoundTwiceDoes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, uint8_t>> keys; // index in the key map, key
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"the defaults", {}, {"With these keys the arrows play too: left 4, right 6, down 2, up 5."}},
        {"a turn and a move", {{0, '4'}}, {"4 does rotate left and move left at once"}},
        {"two turns", {{1, '5'}}, {"5 does rotate left, not rotate right"}},
        {"down and the end", {{4, 'q'}}, {"q does move down, not end the game (end the game on a defective piece)"}},
        {"the mirror and the sound",
         {{5, '8'}},
         {"8 does mirror, not sound on or off (sound on or off on a defective piece or one of four bricks)"}},
        {"the sound and the end", {{5, 'q'}}, {"q does sound on or off and end the game at once"}},
        {"two keys twice",
         {{2, '4'}, {6, 's'}},
         {"4 does move left, not move right", "s does sound on or off and end the game at once"}},
    };
    for (const Case& c : cases) {
        PlayerSettings s = default_settings();
        for (const auto& [index, key] : c.keys) {
            s.keys[index] = key;
        }
        std::vector<std::string> notes;
        for (const HelpNote& note : help_notes(s)) {
            notes.push_back(note.text);
            EXPECT_EQ(note.twice, note.text.find("arrows") == std::string::npos) << c.name;
        }
        EXPECT_EQ(notes, c.notes) << c.name;
    }
}

TEST(GamepadKeys, ButtonsGiveThePlayersKeys)
{
    PlayerSettings s = default_settings();
    // The player moved left to the cursor key, an extended key.
    s.keys[3] = 75;
    s.extended[3] = true;
    const struct {
        SDL_GameControllerButton button;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {0, 75}}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {'6'}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {'2'}},   {SDL_CONTROLLER_BUTTON_A, {'5'}},
        {SDL_CONTROLLER_BUTTON_B, {'9'}},           {SDL_CONTROLLER_BUTTON_X, {'8'}},
        {SDL_CONTROLLER_BUTTON_Y, {'8'}},           {SDL_CONTROLLER_BUTTON_START, {' '}},
        {SDL_CONTROLLER_BUTTON_BACK, {'q'}},        {SDL_CONTROLLER_BUTTON_DPAD_UP, {}},
        {SDL_CONTROLLER_BUTTON_GUIDE, {}},
    };
    for (const auto& c : cases) {
        uint8_t b[2];
        const int n = gamepad_button_bytes(c.button, s, b);
        EXPECT_EQ(std::vector<uint8_t>(b, b + n), c.bytes) << SDL_GameControllerGetStringForButton(c.button);
    }
}

// A gamepad plugged in while the window is open (SDL's virtual one) plays:
// the game gets exactly the bytes the keyboard would give.
TEST_F(Window, GamepadPluggedInPlays)
{
    keep_settings_in("");
    ASSERT_TRUE(SCREEN_DEVICE.open());
    // Gamepads are looked for once the first picture is up.
    draw_sample();
    settle();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    for (int i = 0; i < 20 && !gamepads_open(); i++) {
        take_typed();
    }
    ASSERT_TRUE(gamepads_open()) << "the window did not take the gamepad";
    const struct {
        SDL_GameControllerButton button;
        std::vector<uint8_t> bytes;
    } presses[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {'4'}},
        {SDL_CONTROLLER_BUTTON_A, {'5'}},
        {SDL_CONTROLLER_BUTTON_START, {' '}},
        {SDL_CONTROLLER_BUTTON_BACK, {'q'}},
    };
    for (const auto& p : presses) {
        SDL_JoystickSetVirtualButton(stick, p.button, SDL_PRESSED);
        std::vector<uint8_t> typed;
        for (int i = 0; i < 10 && typed.empty(); i++) {
            typed = take_typed();
        }
        EXPECT_EQ(typed, p.bytes) << SDL_GameControllerGetStringForButton(p.button);
        SDL_JoystickSetVirtualButton(stick, p.button, SDL_RELEASED);
        take_typed();
    }
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    for (int i = 0; i < 20 && gamepads_open(); i++) {
        take_typed();
    }
    EXPECT_FALSE(gamepads_open()) << "the gamepad pulled out is still held";
    SCREEN_DEVICE.close();
}

// The sound follows the game a moment behind on the wall clock, so the clock
// must tell game time at a wall time just past, holds and all.
TEST(HeldClock, TellsGameTimeAtAnEarlierWallTime)
{
    auto pause_a_little = [] { std::this_thread::sleep_for(std::chrono::milliseconds(3)); };
    start_held_clock();
    pause_a_little();
    const int64_t before = wall_ns();
    const int64_t game_before = held_clock_ns_at(before);
    pause_a_little();
    hold_clock(HELD_BY_PRESENTING);
    const int64_t held_game = held_clock_ns();
    const int64_t in_hold = wall_ns();
    pause_a_little();
    const int64_t later_in_hold = wall_ns();
    EXPECT_EQ(held_clock_ns_at(in_hold), held_game);
    EXPECT_EQ(held_clock_ns_at(later_in_hold), held_game);
    EXPECT_EQ(held_game - game_before, held_clock_ns_at(in_hold) - held_clock_ns_at(before));
    release_clock(HELD_BY_PRESENTING);
    pause_a_little();
    const int64_t after = wall_ns();
    // Told again once the hold is over, the past stays as it was.
    EXPECT_EQ(held_clock_ns_at(before), game_before);
    EXPECT_EQ(held_clock_ns_at(later_in_hold), held_game);
    // After it only the wall time since its end counts.
    const int64_t since_hold = held_clock_ns_at(after) - held_game;
    EXPECT_GT(since_hold, 0);
    EXPECT_LE(since_hold, after - later_in_hold);
    // With nothing held between two times, game time moves as the wall does.
    pause_a_little();
    const int64_t end = wall_ns();
    EXPECT_EQ(held_clock_ns_at(end) - held_clock_ns_at(after), end - after);
}

}
