// The browser backend: the canvas, the page's keys, Web Audio, and waits that yield to the browser.
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/graphics.h"
#include "platform/key_buffer.h"
#include "platform/nucleo.h"
#include "platform/palette.h"
#include "platform/sdl/window.h"
#include "platform/web/browser_keys.h"

// What the page's script (pagina.js) does for the backend.
EM_JS(void, webabrepagina, (), { Module['abre'](); });
EM_JS(void, webcierrapagina, (), { Module['cierra'](); });
EM_JS(void, webpinta, (const uint8_t* rgba, int bytes), { Module['pinta'](HEAPU8.subarray(rgba, rgba + bytes)); });
EM_JS(void, webtono, (double t, int hz), { Module['tono'](t, hz); });
EM_JS(void, webcalla, (int si), { Module['calla'](si); });
EM_JS(void, webtitulo, (int pausa), { Module['titulo'](pausa); });

namespace ventana {

namespace {

constexpr int PIXELES = SCREEN_WIDTH * SCREEN_HEIGHT;
// One frame of the browser's display, in ms: the game gives the browser a
// turn at least this often, however far behind its deadlines it is.
constexpr double MARCO = 1000.0 / 60;

// Why the clock is held; several may hold it at once.
constexpr uint8_t PARADAPAUSA = 1;       // the Pause key
constexpr uint8_t PARADAFOCO = 2;        // the page hidden or left
constexpr uint8_t PARADAPRESENTA = 4;    // the wipe's passes are being shown

double ancla = 0;           // wall ms of game time 0, moved on by each hold
double detenidodesde = 0;
uint8_t razones = 0;

bool abierta = false;
bool enpase = false;        // inside a pass of the wipe: the page is half drawn
uint8_t mostrado[PIXELES];  // what the canvas shows, in colour numbers
uint8_t rgba[PIXELES * 4];
uint32_t cambiosvistos = 0;
bool forzar = true;
double ultimapresentacion = -1e9;
double ultimacedida = 0;

double ahora()
{
    return emscripten_get_now();
}

void detiene(uint8_t razon)
{
    if (razones == 0) {
        detenidodesde = ahora();
    }
    razones = static_cast<uint8_t>(razones | razon);
}

void suelta(uint8_t razon)
{
    if ((razones & razon) == 0) {
        return;
    }
    razones = static_cast<uint8_t>(razones & ~razon);
    if (razones == 0) {
        ancla += ahora() - detenidodesde;
    }
}

// The wall time at which game time reaches t, were nothing to hold it from now on.
double muro(int64_t t)
{
    double desplazado = razones != 0 ? ahora() - detenidodesde : 0;
    return ancla + desplazado + static_cast<double>(t);
}

const uint8_t* paginamostrada()
{
    return pagina(visual_page());
}

void presenta()
{
    const uint8_t* p = paginamostrada();
    if (p != nullptr) {
        std::memcpy(mostrado, p, PIXELES);
    } else {
        std::memset(mostrado, 0, PIXELES);
    }
    uint8_t* d = rgba;
    for (int i = 0; i < PIXELES; i++, d += 4) {
        const uint8_t* c = PALETTE[mostrado[i] & 15];
        d[0] = c[0];
        d[1] = c[1];
        d[2] = c[2];
        d[3] = 255;
    }
    webpinta(rgba, static_cast<int>(sizeof rgba));
    cambiosvistos = nucleo::cambiospantalla();
    forzar = false;
    ultimapresentacion = ahora();
}

// The page drawn on since the last present is shown, once a frame at most:
// the canvas is only seen when the browser gets its turn anyway.
void revisa()
{
    if (!abierta || (!forzar && nucleo::cambiospantalla() == cambiosvistos)) {
        return;
    }
    if (forzar || ahora() >= ultimapresentacion + MARCO - 1) {
        presenta();
    }
}

// Gives the browser its turn for about ms: it paints, plays and delivers keys meanwhile.
void cede(double ms)
{
    unsigned int n = ms <= 0 ? 0 : static_cast<unsigned int>(std::ceil(ms));
    emscripten_sleep(n);
    ultimacedida = ahora();
}

void encola(const uint8_t* b, int n)
{
    if (ignorando || (razones & PARADAPAUSA) != 0) {
        return;
    }
    pendientes.mete(b, n);
}

void cambiapausa()
{
    if ((razones & PARADAPAUSA) != 0) {
        suelta(PARADAPAUSA);
    } else {
        detiene(PARADAPAUSA);
    }
    bool pausa = (razones & PARADAPAUSA) != 0;
    webtitulo(pausa ? 1 : 0);
    webcalla((razones & (PARADAPAUSA | PARADAFOCO)) != 0 ? 1 : 0);
}

}

bool abre()
{
    abierta = true;
    pendientes.n = 0;
    razones = 0;
    forzar = true;
    presenta();
    ancla = ahora();
    ultimacedida = ancla;
    // The page may already be hidden: it says so now.
    webabrepagina();
    return true;
}

void cierra()
{
    abierta = false;
    webcierrapagina();
}

int64_t reloj()
{
    double t = (razones != 0 ? detenidodesde : ahora()) - ancla;
    return static_cast<int64_t>(t);
}

void duermehasta(int64_t t)
{
    for (;;) {
        revisa();
        if ((razones & (PARADAPAUSA | PARADAFOCO)) != 0) {
            cede(MARCO);
            continue;
        }
        double falta = muro(t) - ahora();
        if (falta <= 0) {
            // Behind its deadlines the game runs on without sleeping, as a
            // browser's shortest sleep lasts several ms; but the page must
            // still be painted and its keys delivered.
            if (ahora() >= ultimacedida + MARCO) {
                cede(0);
            }
            return;
        }
        cede(falta < MARCO ? falta : MARCO);
    }
}

void esperaevento()
{
    revisa();
    if (pendientes.n == 0) {
        cede(1);
    }
}

void refresca()
{
    if (!abierta) {
        return;
    }
    const uint8_t* p = paginamostrada();
    if (!forzar && (p == nullptr || std::memcmp(p, mostrado, PIXELES) == 0)) {
        return;
    }
    // Each pass gets a frame of its own, so the wipe is seen growing; that
    // time is the page's, not the game's.
    detiene(PARADAPRESENTA);
    enpase = true;
    double cuando = ultimapresentacion + MARCO;
    if (ahora() < cuando) {
        cede(cuando - ahora());
    }
    presenta();
    enpase = false;
    suelta(PARADAPRESENTA);
}

void tono(int64_t t, uint32_t hz)
{
    webtono(static_cast<double>(t), static_cast<int>(hz));
}

}

// Called by the page's script on each key press; 1 when the key is the
// game's, so the browser's own action for it is blocked.
extern "C" EMSCRIPTEN_KEEPALIVE int webpulsa(const char* tecla, const char* codigo)
{
    using namespace ventana;
    if (std::strcmp(codigo, "Pause") == 0) {
        cambiapausa();
        return 1;
    }
    uint8_t b[2];
    int n = web::browser_key_bytes(tecla, codigo, b);
    if (n > 0) {
        encola(b, n);
    }
    return n > 0 ? 1 : 0;
}

// The page is seen and has the focus (1) or not (0): the game stands still meanwhile.
extern "C" EMSCRIPTEN_KEEPALIVE void webfoco(int activa)
{
    using namespace ventana;
    if (activa != 0) {
        suelta(PARADAFOCO);
    } else {
        detiene(PARADAFOCO);
    }
    webcalla((razones & (PARADAPAUSA | PARADAFOCO)) != 0 ? 1 : 0);
}

// Shows the shown page on the canvas now and gives the game time it belongs
// to; -1 while a pass of the wipe is half drawn. Lets a test compare the
// canvas with a headless shot at that time.
extern "C" EMSCRIPTEN_KEEPALIVE double webmuestra()
{
    using namespace ventana;
    if (!abierta || enpase) {
        return -1;
    }
    presenta();
    return static_cast<double>(nucleo::tiempo);
}

// Writes out what the files of the run hold so far (a recording to fetch).
extern "C" EMSCRIPTEN_KEEPALIVE void webvuelca()
{
    fflush(nullptr);
}
