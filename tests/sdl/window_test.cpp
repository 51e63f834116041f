// The window backend: key events to bytes, the speaker's mixer, and a real
// window on a virtual X server (picture, keyboard, clock, the whole program).
#include <gtest/gtest.h>
#include <SDL.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/pc_keys.h"
#include "platform/square_wave.h"
#include "platform/harness/png.h"
#include "platform/harness/run.h"
#include "platform/device.h"
#include "platform/held_clock.h"
#include "platform/keyboard.h"
#include "platform/keyboard_control.h"
#include "platform/run_end.h"
#include "platform/sdl/window_frame.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keys.h"
#include "tests/support/run_in_process.h"
#include "tests/support/xvfb.h"

namespace {

SDL_Keysym tecla(SDL_Scancode scan, SDL_Keycode sym, uint16_t mod = 0)
{
    SDL_Keysym k{};
    k.scancode = scan;
    k.sym = sym;
    k.mod = mod;
    return k;
}

std::vector<uint8_t> bytesde(const SDL_Keysym& k)
{
    uint8_t b[2];
    int n = sdl_key_bytes(k, b);
    return std::vector<uint8_t>(b, b + n);
}

TEST(VentanaTeclas, TeclasSinTextoDanSusBytes)
{
    struct Caso {
        const char* nombre;
        SDL_Keysym tecla;
        std::vector<uint8_t> bytes;
    };
    const Caso casos[] = {
        {"enter", tecla(SDL_SCANCODE_RETURN, SDLK_RETURN), {13}},
        {"keypad enter", tecla(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), {13}},
        {"escape", tecla(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), {27}},
        {"backspace", tecla(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), {8}},
        {"tab", tecla(SDL_SCANCODE_TAB, SDLK_TAB), {9}},
        {"up", tecla(SDL_SCANCODE_UP, SDLK_UP), {0, 72}},
        {"down", tecla(SDL_SCANCODE_DOWN, SDLK_DOWN), {0, 80}},
        {"left", tecla(SDL_SCANCODE_LEFT, SDLK_LEFT), {0, 75}},
        {"right", tecla(SDL_SCANCODE_RIGHT, SDLK_RIGHT), {0, 77}},
        {"home", tecla(SDL_SCANCODE_HOME, SDLK_HOME), {0, 71}},
        {"end", tecla(SDL_SCANCODE_END, SDLK_END), {0, 79}},
        {"page up", tecla(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), {0, 73}},
        {"page down", tecla(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), {0, 81}},
        {"insert", tecla(SDL_SCANCODE_INSERT, SDLK_INSERT), {0, 82}},
        {"delete", tecla(SDL_SCANCODE_DELETE, SDLK_DELETE), {0, 83}},
        {"f1", tecla(SDL_SCANCODE_F1, SDLK_F1), {0, 59}},
        {"f10", tecla(SDL_SCANCODE_F10, SDLK_F10), {0, 68}},
        {"f11", tecla(SDL_SCANCODE_F11, SDLK_F11), {0, 133}},
        {"f12", tecla(SDL_SCANCODE_F12, SDLK_F12), {0, 134}},
        // The keypad gives digits by position, Num Lock on or off (off, its
        // keys arrive as cursor keys).
        {"keypad 8, num lock on", tecla(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), {'8'}},
        {"keypad 8, num lock off", tecla(SDL_SCANCODE_KP_8, SDLK_UP), {'8'}},
        {"keypad 4, num lock off", tecla(SDL_SCANCODE_KP_4, SDLK_LEFT), {'4'}},
        {"keypad 0", tecla(SDL_SCANCODE_KP_0, SDLK_INSERT), {'0'}},
        {"keypad 1", tecla(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM), {'1'}},
        {"keypad 9", tecla(SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NUM), {'9'}},
        // Printable keys wait for their text, which knows the layout and Shift.
        {"letter k", tecla(SDL_SCANCODE_K, SDLK_k), {}},
        {"shifted k", tecla(SDL_SCANCODE_K, SDLK_k, KMOD_LSHIFT), {}},
        {"digit 5", tecla(SDL_SCANCODE_5, SDLK_5), {}},
        {"space", tecla(SDL_SCANCODE_SPACE, SDLK_SPACE), {}},
        {"shift alone", tecla(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), {}},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(bytesde(c.tecla), c.bytes) << c.nombre;
    }
}

TEST(VentanaTeclas, TextoEnLaPaginaDeLaConsola)
{
    struct Caso {
        const char* texto;
        std::vector<uint8_t> bytes;
    };
    const Caso casos[] = {
        {"K", {75}},
        {"k", {107}},
        {" ", {32}},
        {"~", {126}},
        {"q5", {'q', '5'}},
        {"\xC3\xB1", {0xA4}},          // n with tilde
        {"\xC3\x87", {0x80}},          // C cedilla
        {"\xC2\xBF", {0xA8}},          // inverted question mark
        {"\xC3\x9F", {0xE1}},          // sharp s
        {"\xE2\x82\xAC", {}},          // the euro sign has no byte
        {"\xF0\x9F\x98\x80", {}},      // nor has an emoji
        {"\x7F", {}},
        {"a\xA4" "b", {'a', 'b'}},     // a stray continuation byte
        {"\xC3" "a", {'a'}},           // a cut sequence
    };
    for (const Caso& c : casos) {
        uint8_t b[8];
        int n = sdl_text_bytes(c.texto, b, 8);
        EXPECT_EQ(std::vector<uint8_t>(b, b + n), c.bytes) << c.texto;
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
        EXPECT_EQ(bytesde(tecla(SDL_GetScancodeFromName(row.sdl_name), sym)), std::vector<uint8_t>(want, want + n))
            << row.sdl_name;
    }
}

TEST(VentanaMarco, LaImagenLlenaLaVentanaA4Por3)
{
    struct Caso {
        int w, h;
        SDL_Rect r;
    };
    const Caso casos[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}},    // bars left and right
        {800, 800, {0, 100, 800, 600}},        // bars above and below
        {641, 480, {0, 0, 640, 480}},
        {3840, 2160, {480, 0, 2880, 2160}},
    };
    for (const Caso& c : casos) {
        SDL_Rect r = picture_frame(c.w, c.h);
        EXPECT_EQ(r.x, c.r.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.r.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.r.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.r.h) << c.w << "x" << c.h;
    }
}

// The mixer fed buffer by buffer, with the clock exactly where the mixer is.
std::vector<int16_t> mezclado(int total, int trozo)
{
    std::vector<int16_t> salida(static_cast<size_t>(total));
    int hecho = 0;
    while (hecho < total) {
        int n = std::min(trozo, total - hecho);
        mix(salida.data() + hecho, n, mixer_position(), MixerPace::RUNNING);
        hecho += n;
    }
    return salida;
}

TEST(VentanaMezcla, UnBarridoDeCuarentaTonosSeOyeEscalonATono)
{
    // Forty 1 ms tones, then silence: what the device plays must follow the
    // generator sample by sample, whatever the size of the device's buffers.
    const int total = sample_at(60);
    std::vector<int16_t> referencia;
    {
        SquareWave onda;
        int siguiente = 0;
        for (int i = 0; i < total; i++) {
            while (siguiente <= 40 && sample_at(siguiente) <= i) {
                onda.change(siguiente < 40 ? 400 + 100 * static_cast<uint32_t>(siguiente) : 0);
                siguiente++;
            }
            referencia.push_back(onda.next_sample());
        }
    }
    for (int trozo : {512, 256, 37, 1}) {
        reset_mixer();
        mix(nullptr, 0, 0, MixerPace::RUNNING);
        for (int t = 0; t <= 40; t++) {
            queue_tone_change(sample_at(t), t < 40 ? 400 + 100 * static_cast<uint32_t>(t) : 0);
        }
        std::vector<int16_t> s = mezclado(total, trozo);
        int fin = sample_at(40);
        for (int i = 0; i < fin; i++) {
            ASSERT_NE(s[i], 0) << "buffer " << trozo << ", sample " << i;
            ASSERT_EQ(s[i] > 0, referencia[i] > 0) << "buffer " << trozo << ", sample " << i;
        }
        // Past the short fades the level is steady: no sample louder than the generator.
        for (int i = 64; i < fin; i++) {
            ASSERT_EQ(s[i], referencia[i] / 2) << "buffer " << trozo << ", sample " << i;
        }
        EXPECT_LT(std::abs(s[0]), std::abs(s[31])) << "the tone starts with a fade";
        for (int i = fin + 64; i < total; i++) {
            ASSERT_EQ(s[i], 0) << "buffer " << trozo << ", sample " << i;
        }
    }
}

TEST(VentanaMezcla, PausaCallaYRetencionSostieneElTono)
{
    reset_mixer();
    mix(nullptr, 0, 1000, MixerPace::RUNNING);
    queue_tone_change(1000, 880);
    queue_tone_change(1500, 0);
    std::vector<int16_t> s(200);
    mix(s.data(), 200, 1000, MixerPace::RUNNING);
    EXPECT_NE(s[199], 0);

    // Held (the wipe): the tone sounds on and the silence due at 1500 waits.
    mix(s.data(), 200, 5000, MixerPace::HELD);
    mix(s.data(), 200, 5000, MixerPace::HELD);
    EXPECT_EQ(mixer_position(), 1200);
    for (int16_t v : s) {
        ASSERT_NE(v, 0);
    }

    // Paused: the speaker fades out and stays silent; game time stands.
    mix(s.data(), 200, 5000, MixerPace::SILENT);
    EXPECT_EQ(mixer_position(), 1200);
    for (int i = 40; i < 200; i++) {
        ASSERT_EQ(s[i], 0) << i;
    }

    // Play resumes where it stood: the tone comes back, then the silence at 1500.
    mix(s.data(), 200, 1200, MixerPace::RUNNING);
    EXPECT_NE(s[199], 0);
    mix(s.data(), 200, 1400, MixerPace::RUNNING);
    EXPECT_NE(s[99], 0);
    for (int i = 140; i < 200; i++) {
        ASSERT_EQ(s[i], 0) << i;
    }
}

TEST(VentanaMezcla, SigueAlRelojSinSaltosPequenos)
{
    reset_mixer();
    std::vector<int16_t> s(512);
    mix(s.data(), 512, 10000, MixerPace::RUNNING);
    EXPECT_EQ(mixer_position(), 10512);
    // A buffer asked for a little early is eased towards the clock, not jumped to it.
    mix(s.data(), 512, 10512 - 400, MixerPace::RUNNING);
    EXPECT_EQ(mixer_position(), 10512 - 50 + 512);
    // A stall of a second is caught up at once, and the changes it passed take effect.
    queue_tone_change(20000, 440);
    mix(s.data(), 512, 54100, MixerPace::RUNNING);
    EXPECT_EQ(mixer_position(), 54100 + 512);
    EXPECT_NE(s[0], 0);
}

// A real window on the virtual X server, with the drawing layer ready and the audio driver that needs no device.
class VentanaX : public ConXvfb {
protected:
    static void SetUpTestSuite()
    {
        ConXvfb::SetUpTestSuite();
        if (!pantalla.empty()) {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
    }

    void SetUp() override
    {
        ConXvfb::SetUp();
        if (IsSkipped()) {
            return;
        }
        int driver = VGA;
        int modo = 1;
        initgraph(&driver, &modo, "");
        ASSERT_EQ(graphresult(), 0);
    }
};

// Some of everything: colours, diagonals, the screen's last row and column.
void dibujamuestra()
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

TEST_F(VentanaX, LaVentanaMuestraLaPaginaVisual)
{
    Carpeta carpeta;
    std::string captura = carpeta / "ventana.png";
    std::string esperada = carpeta / "pagina.png";
    setenv("ZALDOR_CAPTURA", captura.c_str(), 1);

    ASSERT_TRUE(SCREEN_DEVICE.open());
    dibujamuestra();
    SCREEN_DEVICE.show_now();
    SCREEN_DEVICE.close();
    ASSERT_TRUE(write_png(esperada.c_str(), page_pixels(0), SCREEN_WIDTH, SCREEN_HEIGHT));
    std::string vista = leefichero(captura);
    EXPECT_FALSE(vista.empty()) << "the window showed colours off the palette";
    EXPECT_TRUE(vista == leefichero(esperada)) << "the window does not show page 0";

    // Page 1 shows black while page 0 keeps its picture.
    ASSERT_TRUE(SCREEN_DEVICE.open());
    setvisualpage(1);
    SCREEN_DEVICE.close();
    setvisualpage(0);
    std::vector<uint8_t> negro(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    ASSERT_TRUE(write_png(esperada.c_str(), negro.data(), SCREEN_WIDTH, SCREEN_HEIGHT));
    EXPECT_TRUE(leefichero(captura) == leefichero(esperada)) << "page 1 is not black";
    unsetenv("ZALDOR_CAPTURA");
}

void empuja(const SDL_Event& ev)
{
    SDL_Event copia = ev;
    ASSERT_EQ(SDL_PushEvent(&copia), 1);
}

void pulsa(SDL_Scancode scan, SDL_Keycode sym, uint16_t mod = 0, const char* texto = nullptr)
{
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym = tecla(scan, sym, mod);
    empuja(ev);
    if (texto != nullptr) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        std::strncpy(t.text.text, texto, sizeof t.text.text - 1);
        empuja(t);
    }
}

std::vector<uint8_t> recoge()
{
    SCREEN_DEVICE.wait_for_key();
    uint8_t b[64];
    int n = SCREEN_DEVICE.take_keys(b, 64);
    return std::vector<uint8_t>(b, b + n);
}

TEST_F(VentanaX, TecladoPausaYCierre)
{
    ASSERT_TRUE(SCREEN_DEVICE.open());

    // A keypad digit with Num Lock on brings its text too: one byte, not two.
    pulsa(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8");
    pulsa(SDL_SCANCODE_K, SDLK_k, KMOD_LSHIFT, "K");
    pulsa(SDL_SCANCODE_LEFT, SDLK_LEFT);
    pulsa(SDL_SCANCODE_8, SDLK_8, 0, "8");
    EXPECT_EQ(recoge(), (std::vector<uint8_t>{'8', 'K', 0, 75, '8'}));

    // Alt+Enter is the window's own.
    pulsa(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    pulsa(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    pulsa(SDL_SCANCODE_RETURN, SDLK_RETURN);
    EXPECT_EQ(recoge(), (std::vector<uint8_t>{13}));

    // An extended key is never split between two takes.
    pulsa(SDL_SCANCODE_A, SDLK_a, 0, "a");
    pulsa(SDL_SCANCODE_UP, SDLK_UP);
    SCREEN_DEVICE.wait_for_key();
    uint8_t b[2];
    ASSERT_EQ(SCREEN_DEVICE.take_keys(b, 2), 1);
    EXPECT_EQ(b[0], 'a');
    ASSERT_EQ(SCREEN_DEVICE.take_keys(b, 2), 2);
    EXPECT_EQ(b[1], 72);

    // Pause holds game time and drops what is typed meanwhile; it never reaches the game.
    pulsa(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
    SCREEN_DEVICE.wait_for_key();
    int64_t quieto = (held_clock_ns() / 1000000);
    pulsa(SDL_SCANCODE_Q, SDLK_q, 0, "q");
    for (int i = 0; i < 5; i++) {
        SCREEN_DEVICE.wait_for_key();
    }
    EXPECT_EQ((held_clock_ns() / 1000000), quieto);
    pulsa(SDL_SCANCODE_PAUSE, SDLK_PAUSE);
    EXPECT_TRUE(recoge().empty());
    int64_t t = (held_clock_ns() / 1000000) + 30;
    SCREEN_DEVICE.sleep_until(t);
    EXPECT_GE((held_clock_ns() / 1000000), t);

    // A replay ignores the player's keys; live play queues them.
    const struct {
        bool live;
        bool queued;
    } runs[] = {{false, false}, {true, true}};
    for (const auto& run : runs) {
        reset_keyboard(KeyScript{}, run.live);
        const Device* before = device;
        device = &SCREEN_DEVICE;
        pulsa(SDL_SCANCODE_S, SDLK_s, 0, "s");
        SCREEN_DEVICE.wait_for_key();
        collect_typed_keys();
        device = before;
        int64_t stamp = 0;
        uint8_t byte = 0;
        EXPECT_EQ(peek_unread_key(stamp, byte), run.queued) << "live " << run.live;
    }
    reset_keyboard(KeyScript{}, false);

    // Closing the window ends the run from inside any wait.
    SDL_Event fin{};
    fin.type = SDL_QUIT;
    empuja(fin);
    bool cerrada = false;
    try {
        SCREEN_DEVICE.sleep_until((held_clock_ns() / 1000000) + 100000);
    } catch (const RunEnd& f) {
        cerrada = true;
        EXPECT_EQ(f.status, 0);
    }
    EXPECT_TRUE(cerrada);
    SCREEN_DEVICE.close();
}

TEST_F(VentanaX, LasPasadasDelBarridoSeVenSinGastarTiempoDeJuego)
{
    ASSERT_TRUE(SCREEN_DEVICE.open());
    dibujamuestra();
    SCREEN_DEVICE.show_now();
    using Reloj = std::chrono::steady_clock;
    auto inicio = Reloj::now();
    int64_t antes = (held_clock_ns() / 1000000);
    // Twenty-one passes, each drawing something new on the shown page.
    setcolor(0);
    for (int g = 0; g <= 20; g++) {
        line(0, 80 + g, 639, 80 + g);
        SCREEN_DEVICE.show_now();
    }
    int64_t jugado = (held_clock_ns() / 1000000) - antes;
    auto pared = std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::now() - inicio).count();
    // Each pass had a frame of its own, and none of that was game time.
    EXPECT_GE(pared, 40);
    EXPECT_LE(jugado, 5) << "wall " << pared << " ms";
    SCREEN_DEVICE.close();
}

// The whole program in the window, replaying a script: the window opens,
// shows what the shot shows, and the run ends normally.
TEST_F(VentanaX, ElProgramaJuegaEnLaVentana)
{
    namespace fs = std::filesystem;
    Carpeta carpeta;
    for (const char* f : {"evgraph.dat", "levels.dat"}) {
        fs::copy_file(fs::path(ZALDOR_DATA_DIR) / f, carpeta / f);
    }
    escribefichero(carpeta / "teclas.txt", "2500 q\n");
    std::string orden = "cd '" + carpeta.ruta() + "' && ZALDOR_CAPTURA=ventana.png timeout 60 '" + ZALDOR_BINARY +
                        "' --keys teclas.txt --shot end:final.png > salida.txt 2>&1";
    int estado = std::system(orden.c_str());
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << leefichero(carpeta / "salida.txt");
    std::string final = leefichero(carpeta / "final.png");
    ASSERT_FALSE(final.empty());
    EXPECT_TRUE(leefichero(carpeta / "ventana.png") == final) << "the window did not show the final picture";

    // With no display at all, the program says so and stops.
    orden = "cd '" + carpeta.ruta() + "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 60 '" + ZALDOR_BINARY +
            "' > salida.txt 2>&1";
    estado = std::system(orden.c_str());
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 2);
    EXPECT_NE(leefichero(carpeta / "salida.txt").find("ERROR: Necesita tarjeta gr"), std::string::npos);
}

}
