// The window backend: the shown page in an SDL window, its keyboard, the
// speaker through the audio device, and waits to absolute deadlines.
#include "platform/sdl/window.h"
#include "platform/key_buffer.h"
#include "platform/sdl/quiet_stderr.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>

#include "platform/graphics.h"
#include "platform/nucleo.h"
#include "platform/harness/png.h"
#include "platform/palette.h"
#include "platform/harness/run.h"
#include "platform/sdl/x11_connection.h"
#include "platform/sdl/window_frame.h"
#include "platform/held_clock.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keys.h"

namespace ventana {

namespace {

constexpr int PIXELES = SCREEN_WIDTH * SCREEN_HEIGHT;
constexpr int64_t MILISEGUNDO = 1000000;
// Short waits end together on this grid of game time (see duermehasta).
constexpr int64_t GRANO = 10 * MILISEGUNDO;

SDL_Window* ventanasdl = nullptr;
SDL_Renderer* pintor = nullptr;
SDL_Texture* lienzo = nullptr;

// The picture the texture holds, so only rows that changed are converted again.
uint8_t mostrado[PIXELES];
bool forzar = true;                  // the window needs repainting whatever the page holds
uint32_t cambiosvistos = 0;          // the drawing layer's count of changes at the last present
int64_t periodo = 16666667;          // one frame of the display, in ns
int64_t ultimapresentacion = 0;
int64_t proximarevision = 0;         // wall time of the next look at the shown page
// Events are pumped when the connection says so, and now and then whatever it says.
constexpr int64_t BOMBEOMINIMO = 250 * MILISEGUNDO;
int64_t proximobombeo = 0;
bool completa = false;

// The keypad digit just given from its key event, whose text event follows.
char textoomitido = 0;

const uint8_t* paginamostrada()
{
    return pagina(visual_page());
}

bool paginacambiada()
{
    const uint8_t* p = paginamostrada();
    if (p == nullptr) {
        return false;
    }
    return std::memcmp(p, mostrado, PIXELES) != 0;
}

SDL_Rect marco()
{
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(pintor, &w, &h);
    return marcode(w, h);
}

// The palette as the texture's pixels.
uint32_t colores[16];
bool lienzolleno = false;            // the texture holds what mostrado holds

// Brings the texture up to the shown page, converting only the rows that changed.
void actualizalienzo()
{
    static const uint8_t negro[PIXELES] = {};
    const uint8_t* p = paginamostrada();
    if (p == nullptr) {
        p = negro;
    }
    int primera = -1;
    int ultima = -1;
    for (int y = 0; y < SCREEN_HEIGHT; y++) {
        int d = y * SCREEN_WIDTH;
        if (!lienzolleno || std::memcmp(p + d, mostrado + d, SCREEN_WIDTH) != 0) {
            if (primera < 0) {
                primera = y;
            }
            ultima = y;
        }
    }
    if (primera < 0) {
        return;
    }
    std::memcpy(mostrado + primera * SCREEN_WIDTH, p + primera * SCREEN_WIDTH,
                static_cast<size_t>(ultima - primera + 1) * SCREEN_WIDTH);
    SDL_Rect filas{0, primera, SCREEN_WIDTH, ultima - primera + 1};
    void* pixeles = nullptr;
    int paso = 0;
    if (SDL_LockTexture(lienzo, &filas, &pixeles, &paso) != 0) {
        return;
    }
    for (int y = primera; y <= ultima; y++) {
        auto* fila = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixeles) + (y - primera) * paso);
        const uint8_t* origen = mostrado + y * SCREEN_WIDTH;
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            fila[x] = colores[origen[x] & 15];
        }
    }
    SDL_UnlockTexture(lienzo);
    lienzolleno = true;
}

// Draws the texture into the renderer's back buffer.
void pinta()
{
    SDL_SetRenderDrawColor(pintor, 0, 0, 0, 255);
    SDL_RenderClear(pintor);
    SDL_Rect r = marco();
    SDL_RenderCopy(pintor, lienzo, nullptr, &r);
}

void presenta()
{
    actualizalienzo();
    cambiosvistos = nucleo::cambiospantalla();
    pinta();
    SDL_RenderPresent(pintor);
    ultimapresentacion = ahorans();
    proximobombeo = ultimapresentacion;
    forzar = false;
}

// Once a frame at most: the shown page is presented if it was drawn on. The
// drawing layer counts its changes: comparing the page itself each frame
// would cost more than all the waiting.
void revisa(int64_t ahora)
{
    if (ahora < proximarevision) {
        return;
    }
    proximarevision = ahora + periodo;
    if (forzar || nucleo::cambiospantalla() != cambiosvistos) {
        presenta();
    }
}

void midefrecuencia()
{
    SDL_DisplayMode modo;
    int pantalla = SDL_GetWindowDisplayIndex(ventanasdl);
    if (pantalla >= 0 && SDL_GetCurrentDisplayMode(pantalla, &modo) == 0 && modo.refresh_rate >= 30 &&
        modo.refresh_rate <= 500) {
        periodo = 1000000000 / modo.refresh_rate;
    } else {
        periodo = 16666667;
    }
}

void encola(const uint8_t* b, int n)
{
    if (ignorando || (paradas() & PARADAPAUSA) != 0) {
        return;
    }
    pendientes.mete(b, n);
}

void cambiapausa()
{
    if ((paradas() & PARADAPAUSA) != 0) {
        sueltareloj(PARADAPAUSA);
        SDL_SetWindowTitle(ventanasdl, "ZALDOR");
    } else {
        detienereloj(PARADAPAUSA);
        SDL_SetWindowTitle(ventanasdl, "ZALDOR (pausa)");
    }
}

void cambiapantallacompleta()
{
    completa = !completa;
    SDL_SetWindowFullscreen(ventanasdl, completa ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(completa ? SDL_DISABLE : SDL_ENABLE);
    forzar = true;
}

void atiendeteclado(const SDL_KeyboardEvent& k)
{
    bool alt = (k.keysym.mod & KMOD_ALT) != 0;
    bool intro = k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER;
    textoomitido = 0;
    if (alt && intro) {
        if (k.repeat == 0) {
            cambiapantallacompleta();
        }
        return;
    }
    if (k.keysym.sym == SDLK_PAUSE) {
        if (k.repeat == 0) {
            cambiapausa();
        }
        return;
    }
    uint8_t b[2];
    int n = sdl_key_bytes(k.keysym, b);
    if (n == 1 && b[0] >= '0' && b[0] <= '9') {
        textoomitido = static_cast<char>(b[0]);
    }
    if (n > 0) {
        encola(b, n);
    }
}

void atiendetexto(const char* texto)
{
    if (textoomitido != 0 && texto[0] == textoomitido && texto[1] == 0) {
        textoomitido = 0;
        return;
    }
    uint8_t b[SDL_TEXTINPUTEVENT_TEXT_SIZE];
    int n = sdl_text_bytes(texto, b, static_cast<int>(sizeof b));
    for (int i = 0; i < n; i++) {
        encola(b + i, 1);
    }
}

void atiende(const SDL_Event& ev)
{
    switch (ev.type) {
    case SDL_QUIT:
        throw RunEnd{0};
    case SDL_KEYDOWN:
        atiendeteclado(ev.key);
        break;
    case SDL_TEXTINPUT:
        atiendetexto(ev.text.text);
        break;
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            throw RunEnd{0};
        case SDL_WINDOWEVENT_FOCUS_LOST:
            detienereloj(PARADAFOCO);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            sueltareloj(PARADAFOCO);
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            midefrecuencia();
            forzar = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            forzar = true;
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

void atiendeeventos()
{
    SDL_Event ev;
    while (SDL_PollEvent(&ev) != 0) {
        atiende(ev);
    }
    proximobombeo = ahorans() + BOMBEOMINIMO;
}

// While the game waits, most frames bring nothing; a present may leave events
// read off the connection, so one is always followed by a pump.
void atiendeeventossihay(int64_t ahora)
{
    if (ahora >= proximobombeo || hayavisos()) {
        atiendeeventos();
    }
}

// Sleeps until an event or about the next look at the page, whichever is first.
void esperaunmarco()
{
    int64_t falta = proximarevision - ahorans();
    int ms = falta <= 0 ? 1 : static_cast<int>((falta + MILISEGUNDO - 1) / MILISEGUNDO);
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, ms) != 0) {
        atiende(ev);
        atiendeeventos();
    }
    revisa(ahorans());
}

// Holds the clock while the window spends time of its own.
struct Retencion {
    Retencion() { detienereloj(PARADAPRESENTA); }
    ~Retencion() { sueltareloj(PARADAPRESENTA); }
    Retencion(const Retencion&) = delete;
    Retencion& operator=(const Retencion&) = delete;
};

// A test asks for what the window shows, read back from the renderer and
// brought back to 640x350 colour numbers: one sample at the middle of each
// pixel's patch. Nothing is written if a sample is not a palette colour.
void capturaventana(const char* fichero)
{
    actualizalienzo();
    pinta();
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(pintor, &w, &h);
    auto* leidos = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(w) * h * 4));
    auto* indices = static_cast<uint8_t*>(std::malloc(PIXELES));
    if (leidos == nullptr || indices == nullptr ||
        SDL_RenderReadPixels(pintor, nullptr, SDL_PIXELFORMAT_ARGB8888, leidos, w * 4) != 0) {
        std::free(leidos);
        std::free(indices);
        return;
    }
    SDL_Rect r = marco();
    bool bien = true;
    for (int y = 0; y < SCREEN_HEIGHT && bien; y++) {
        int wy = r.y + static_cast<int>((2 * y + 1) * static_cast<int64_t>(r.h) / (2 * SCREEN_HEIGHT));
        for (int x = 0; x < SCREEN_WIDTH && bien; x++) {
            int wx = r.x + static_cast<int>((2 * x + 1) * static_cast<int64_t>(r.w) / (2 * SCREEN_WIDTH));
            uint32_t v = leidos[static_cast<size_t>(wy) * w + wx];
            int c = 0;
            while (c < 16 && (PALETTE[c][0] != ((v >> 16) & 255) || PALETTE[c][1] != ((v >> 8) & 255) ||
                              PALETTE[c][2] != (v & 255))) {
                c++;
            }
            bien = c < 16;
            indices[y * SCREEN_WIDTH + x] = static_cast<uint8_t>(c);
        }
    }
    if (bien) {
        write_png(fichero, indices, SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    std::free(leidos);
    std::free(indices);
}

// OpenGL drawn by the processor (no graphics card, a virtual display) costs
// several milliseconds a frame; SDL's own software path costs far less there.
bool glporprograma(SDL_Renderer* r)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    using LeeCadena = const unsigned char* (*)(unsigned int);
    auto lee = reinterpret_cast<LeeCadena>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* nombre = lee != nullptr ? lee(0x1F01) : nullptr;    // GL_RENDERER
    if (nombre == nullptr) {
        return false;
    }
    const char* n = reinterpret_cast<const char*>(nombre);
    return std::strstr(n, "llvmpipe") != nullptr || std::strstr(n, "softpipe") != nullptr ||
           std::strstr(n, "swrast") != nullptr;
}

SDL_Renderer* creapintor(SDL_Window* v)
{
    SDL_Renderer* r = SDL_CreateRenderer(v, -1, 0);
    // A renderer the player chose by SDL's own setting is kept as it is.
    if (r != nullptr && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr && glporprograma(r)) {
        SDL_DestroyRenderer(r);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r = SDL_CreateRenderer(v, -1, SDL_RENDERER_SOFTWARE);
    }
    if (r == nullptr) {
        r = SDL_CreateRenderer(v, -1, SDL_RENDERER_SOFTWARE);
    }
    return r;
}

}

bool abre()
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    {
        Callado callado;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            return false;
        }
    }
    // Without a display SDL settles for a driver that shows nothing; the
    // player would face a game running unseen. Only asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* pedido = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)
        && (pedido == nullptr || std::strcmp(pedido, driver) != 0)) {
        SDL_Quit();
        return false;
    }
    // The largest whole multiple of 640x480 that fits the desktop, with room for a title bar.
    int escala = 1;
    SDL_Rect util;
    if (SDL_GetDisplayUsableBounds(0, &util) == 0) {
        while (640 * (escala + 1) <= util.w && 480 * (escala + 1) + 40 <= util.h) {
            escala++;
        }
    }
    ventanasdl = SDL_CreateWindow("ZALDOR", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * escala,
                                  480 * escala, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (ventanasdl != nullptr) {
        pintor = creapintor(ventanasdl);
    }
    if (pintor != nullptr) {
        lienzo = SDL_CreateTexture(pintor, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH,
                                   SCREEN_HEIGHT);
    }
    if (lienzo == nullptr) {
        cierra();
        return false;
    }
    for (int i = 0; i < 16; i++) {
        colores[i] = 0xFF000000u | static_cast<uint32_t>(PALETTE[i][0]) << 16 |
                     static_cast<uint32_t>(PALETTE[i][1]) << 8 | PALETTE[i][2];
    }
    lienzolleno = false;
    SDL_SetWindowMinimumSize(ventanasdl, 320, 240);
    buscaconexion(ventanasdl);
    midefrecuencia();
    SDL_StartTextInput();
    pendientes.n = 0;
    textoomitido = 0;
    completa = false;
    presenta();
    proximarevision = ahorans() + periodo;
    abresonido();
    arrancareloj();
    return true;
}

void cierra()
{
    if (lienzo != nullptr) {
        const char* captura = std::getenv("ZALDOR_CAPTURA");
        if (captura != nullptr && captura[0] != 0) {
            capturaventana(captura);
        }
    }
    cierrasonido();
    olvidaconexion();
    if (lienzo != nullptr) {
        SDL_DestroyTexture(lienzo);
        lienzo = nullptr;
    }
    if (pintor != nullptr) {
        SDL_DestroyRenderer(pintor);
        pintor = nullptr;
    }
    if (ventanasdl != nullptr) {
        SDL_DestroyWindow(ventanasdl);
        ventanasdl = nullptr;
    }
    SDL_Quit();
}

int64_t reloj()
{
    return relojns() / MILISEGUNDO;
}

void duermehasta(int64_t t)
{
    int64_t meta = t * MILISEGUNDO;
    // The game waits 1 ms at a time, and waking a thousand times a second
    // costs more than the 1% of a core this may take. So short waits end
    // together on a grid of GRANO: each still ends at or after its deadline,
    // and deadlines stay absolute, so nothing drifts; the screen shows a frame
    // at most every 16 ms anyway, and sound keeps its own exact timing.
    int64_t agrupada = (meta + GRANO - 1) / GRANO * GRANO;
    for (;;) {
        if (paradas() != 0) {
            esperaunmarco();
            continue;
        }
        int64_t ahora = ahorans();
        if (ahora >= proximarevision) {
            atiendeeventossihay(ahora);
            revisa(ahora);
            continue;
        }
        if (ahora >= murodetiempo(meta)) {
            return;
        }
        int64_t despierta = murodetiempo(agrupada);
        // A long wait still looks at the window once a frame.
        if (despierta > proximarevision + GRANO) {
            despierta = proximarevision;
        }
        duermehastans(despierta);
        atiendeeventossihay(ahorans());
    }
}

void esperaevento()
{
    atiendeeventos();
    revisa(ahorans());
    if (pendientes.n == 0) {
        esperaunmarco();
    }
}

void refresca()
{
    if (lienzo == nullptr) {
        return;
    }
    atiendeeventos();
    if (!forzar && !paginacambiada()) {
        return;
    }
    Retencion retenido;
    // Each pass gets a frame of its own, so the wipe is seen growing.
    int64_t cuando = ultimapresentacion + periodo;
    if (ahorans() < cuando) {
        duermehastans(cuando);
    }
    presenta();
    proximarevision = ultimapresentacion + periodo;
}

void tono(int64_t t, uint32_t hz)
{
    tonoensonido(t, hz);
}

}

// SDL leaves the desktop bus library's caches allocated at exit; sanitized
// builds check for leaks, and that one is not ours to mend.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

// The leak checker lists the suppressions it used on standard error; a game
// with no display must print nothing but its own message.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
