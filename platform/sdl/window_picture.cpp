// The window's picture: only the rows that changed are scaled, overlay and all, into the window's own pixels, or into a texture the size of the picture on the window where a renderer draws it.
#include "platform/sdl/window_picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/held_clock.h"
#include "platform/overlay.h"
#include "platform/palette.h"
#include "platform/sdl/window_frame.h"
#include "platform/sdl/x11_connection.h"
#include "platform/settings_control.h"
#include "platform/shown_page.h"

namespace {

// Waits that nothing calls sooner end together on a grid of game time no
// coarser than a frame at 60 Hz: the picture changes no faster, and the
// sound is queued OUTPUT_DELAY_NS ahead, which covers a wake that late.
constexpr int64_t COARSEST_WAKE_GRID = 16666667;
// How long the first start shows where the help is, unless a key ends it sooner.
constexpr int64_t HINT_SHOWN_FOR = 6000 * NS_PER_MS;
// How long a failed save of the settings is told.
constexpr int64_t NOT_SAVED_SHOWN_FOR = 8000 * NS_PER_MS;

SDL_Window* window = nullptr;
// None: the picture is scaled straight into the window's own pixels, which
// SDL shows as they are; a renderer would need a texture as large and a copy
// of it at every present.
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
SDL_Surface* surface = nullptr; // the window's own pixels the scaled picture was last written to
bool picture_is_open = false;
// The pixel the window system paints wherever nothing was drawn yet, where
// the first picture's rows can be put straight; NO_BACKGROUND: none.
int64_t window_background = NO_BACKGROUND;

PresentedPicture presented;            // the page as the scaled picture holds it
uint8_t composed[SCREEN_PIXELS];       // the page with an overlay drawn over it
Overlay shown_overlay = Overlay::NONE; // what the scaled picture shows over the page
bool must_repaint = true;              // the window needs repainting whatever the page holds
int64_t frame = 16666667;              // one frame of the display
int64_t wake_grid = COARSEST_WAKE_GRID;
int64_t last_present = 0; // wall time of the last present; 0: none since the window opened
bool help_shown = false;
int64_t hint_until = 0; // wall time the hint goes; 0: none
int failed_saves_told = 0;
int64_t not_saved_until = 0; // wall time the line telling of a failed save goes; 0: none

// The palette as the scaled picture's pixels, in their format.
uint32_t picture_colours[16];
Uint32 picture_format = SDL_PIXELFORMAT_ARGB8888;
// The picture's frame on the window when it was last scaled; w 0: never.
SDL_Rect scaled{0, 0, 0, 0};
// For each of the scaled picture's columns and rows, the page's column or row it shows.
std::vector<int> source_column;
std::vector<int> source_row;
// The scaled picture's rows written since the window last got them; h 0: none.
SDL_Rect unpainted_rows{0, 0, 0, 0};
// The first picture over the window's black background goes straight to the
// window system, its rows that are not black only: the window system has
// painted the black, and the window's own pixels, new memory, would cost
// both ends a fault a page. They get the whole first picture at the next
// update, a frame later at the soonest, before any row drawn since.
bool first_picture_deferred = false;
// SDL's software renderer draws into the window's own pixels, which keep
// what they were given, as the window's pixels drawn straight do: a present
// then needs only the rows that changed.
bool window_keeps_picture = false;

// The window's own pixels, where they are 32-bit words the picture can be
// written to; null otherwise.
SDL_Surface* window_pixels()
{
    SDL_Surface* s = SDL_GetWindowSurface(window);
    return s != nullptr && s->format->BytesPerPixel == 4 ? s : nullptr;
}

SDL_Rect picture_frame_now()
{
    int w = 0;
    int h = 0;
    if (renderer != nullptr) {
        SDL_GetRendererOutputSize(renderer, &w, &h);
    } else if (SDL_Surface* s = window_pixels()) {
        w = s->w;
        h = s->h;
    }
    return picture_frame(w, h);
}

Overlay wanted_overlay(int64_t now)
{
    if (help_shown) {
        return Overlay::HELP;
    }
    const uint8_t holds = clock_holds();
    if ((holds & HELD_BY_PAUSE) != 0) {
        return Overlay::PAUSED;
    }
    if ((holds & HELD_BY_FOCUS) != 0) {
        return Overlay::FOCUS_LOST;
    }
    if (now < not_saved_until) {
        return Overlay::NOT_SAVED;
    }
    return now < hint_until ? Overlay::HINT : Overlay::NONE;
}

// A save of the settings that failed since the last look is told for a while.
void look_for_failed_saves(int64_t now)
{
    if (failed_settings_saves() != failed_saves_told) {
        failed_saves_told = failed_settings_saves();
        not_saved_until = now + NOT_SAVED_SHOWN_FOR;
    }
}

// The palette in the format the scaled picture is written in.
bool map_colours(Uint32 format)
{
    SDL_PixelFormat* pixel_format = SDL_AllocFormat(format);
    if (pixel_format == nullptr) {
        return false;
    }
    picture_format = format;
    for (int i = 0; i < 16; i++) {
        picture_colours[i] = SDL_MapRGB(pixel_format, PALETTE[i][0], PALETTE[i][1], PALETTE[i][2]);
    }
    SDL_FreeFormat(pixel_format);
    return true;
}

// Asked of the whole page on each pass of the opening wipe, and of each
// row scaled: a block of eight words at a time costs a fraction of a look at
// each byte.
bool all_black(const uint8_t* pixels, int count)
{
    static_assert(SCREEN_WIDTH % 64 == 0 && SCREEN_PIXELS % 64 == 0, "rows and the page are whole blocks");
    for (int i = 0; i < count; i += 64) {
        uint64_t lit = 0;
        for (int j = 0; j < 64; j += 8) {
            uint64_t word;
            std::memcpy(&word, pixels + i + j, sizeof word);
            lit |= word;
        }
        if (lit != 0) {
            return false;
        }
    }
    return true;
}

// Whether the scaled picture still fits r where it is written: the
// window's own pixels are made anew when the window changes size.
bool fitted(const SDL_Rect& r)
{
    if (r.w != scaled.w || r.h != scaled.h || r.x != scaled.x || r.y != scaled.y) {
        return false;
    }
    return renderer != nullptr ? texture != nullptr : surface != nullptr && window_pixels() == surface;
}

// Makes the scaled picture the picture's size on the window, so it is shown
// there pixel for pixel: stretching 640x350 on every present cost the
// processor far more than scaling here, once, only the rows that changed.
// The page's pixel shown at each of its pixels is the one under that
// pixel's middle.
bool fit_picture(const SDL_Rect& r)
{
    if (fitted(r)) {
        return true;
    }
    const int w = std::max(r.w, 1);
    const int h = std::max(r.h, 1);
    if (renderer == nullptr) {
        surface = window_pixels();
        if (surface == nullptr || r.x < 0 || r.y < 0 || r.x + w > surface->w || r.y + h > surface->h) {
            surface = nullptr;
            return false;
        }
        first_picture_deferred = false;
        if (surface->format->format != picture_format && !map_colours(surface->format->format)) {
            surface = nullptr;
            return false;
        }
    } else if (texture == nullptr || w != scaled.w || h != scaled.h) {
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
        texture = SDL_CreateTexture(renderer, picture_format, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (texture == nullptr) {
            return false;
        }
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    }
    scaled = SDL_Rect{r.x, r.y, w, h};
    source_column.resize(static_cast<size_t>(w));
    for (int x = 0; x < w; x++) {
        source_column[static_cast<size_t>(x)] = static_cast<int>((2 * x + 1) * static_cast<int64_t>(SCREEN_WIDTH) / (2 * w));
    }
    source_row.resize(static_cast<size_t>(h));
    for (int y = 0; y < h; y++) {
        source_row[static_cast<size_t>(y)] = static_cast<int>((2 * y + 1) * static_cast<int64_t>(SCREEN_HEIGHT) / (2 * h));
    }
    return true;
}

// One of the scaled picture's rows, from the page's row it shows.
void scale_row(uint32_t* row, const uint8_t* source)
{
    for (int x = 0; x < scaled.w; x++) {
        row[x] = picture_colours[source[source_column[static_cast<size_t>(x)]] & 15];
    }
}

// The picture the scaled picture holds: the page as last presented, with the overlay over it.
const uint8_t* presented_picture()
{
    return shown_overlay != Overlay::NONE ? composed : presented.pixels;
}

// Where the scaled picture's rows are written: the texture's, locked, or
// the window's own.
bool lock_rows(const SDL_Rect& rows, void*& pixels, int& pitch)
{
    if (renderer != nullptr) {
        return SDL_LockTexture(texture, &rows, &pixels, &pitch) == 0;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return false;
    }
    pixels = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(scaled.y + rows.y) * surface->pitch +
             static_cast<ptrdiff_t>(scaled.x) * 4;
    pitch = surface->pitch;
    return true;
}

void unlock_rows()
{
    if (renderer != nullptr) {
        SDL_UnlockTexture(texture);
    } else if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
}

// The next present is the window's first, over its background of the picture's black.
bool first_picture_over_background()
{
    return renderer == nullptr && last_present == 0 && window_background == picture_colours[0];
}

// The black bars around the picture, in the window's own pixels.
void clear_bars()
{
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect bars[4] = {
        {0, 0, surface->w, scaled.y},
        {0, scaled.y + scaled.h, surface->w, surface->h - scaled.y - scaled.h},
        {0, scaled.y, scaled.x, scaled.h},
        {scaled.x + scaled.w, scaled.y, surface->w - scaled.x - scaled.w, scaled.h},
    };
    for (const SDL_Rect& bar : bars) {
        if (bar.w > 0 && bar.h > 0) {
            SDL_FillRect(surface, &bar, black);
        }
    }
}

// Scales count of the picture's rows from the scaled picture's row first
// to pixels, a row every pitch bytes; a page's row shown on several rows is
// scaled once.
void write_rows(const uint8_t* picture, int first, int count, void* pixels, int pitch)
{
    const uint32_t* previous = nullptr;
    int previous_page_row = -1;
    for (int y = 0; y < count; y++) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        const int page_row = source_row[static_cast<size_t>(first + y)];
        if (previous != nullptr && page_row == previous_page_row) {
            std::memcpy(row, previous, static_cast<size_t>(scaled.w) * 4);
        } else {
            scale_row(row, picture + page_row * SCREEN_WIDTH);
        }
        previous = row;
        previous_page_row = page_row;
    }
}

// The first picture, sent straight, into the window's own pixels: every
// row and the bars.
void write_deferred_first_picture()
{
    if (!first_picture_deferred || surface == nullptr) {
        return;
    }
    first_picture_deferred = false;
    void* pixels = nullptr;
    int pitch = 0;
    if (!lock_rows(SDL_Rect{0, 0, scaled.w, scaled.h}, pixels, pitch)) {
        return;
    }
    write_rows(presented_picture(), 0, scaled.h, pixels, pitch);
    unlock_rows();
    clear_bars();
}

// Brings the scaled picture up to the shown page and the overlay over it,
// converting only the rows that changed.
void update_picture()
{
    look_for_failed_saves(wall_ns());
    const Overlay overlay = wanted_overlay(wall_ns());
    const SDL_Rect r = picture_frame_now();
    const bool refit = !fitted(r);
    if (refit) {
        must_repaint = true;
    }
    // What the first picture left out goes under what changed since; a
    // repaint writes every row anyway.
    if (first_picture_deferred && !first_picture_over_background()) {
        if (must_repaint) {
            first_picture_deferred = false;
        } else {
            write_deferred_first_picture();
        }
    }
    int first = 0;
    int last = 0;
    bool changed = presented.take_changed_rows(first, last);
    // Without a renderer a repaint writes every row again: the window's
    // pixels may have been made anew.
    if (overlay != shown_overlay || refit || (renderer == nullptr && must_repaint)) {
        first = 0;
        last = SCREEN_HEIGHT - 1;
        changed = true;
        shown_overlay = overlay;
    }
    if (!changed || !fit_picture(r)) {
        return;
    }
    const uint8_t* picture = presented.pixels;
    if (overlay != Overlay::NONE) {
        std::memcpy(composed, presented.pixels, sizeof composed);
        draw_overlay(composed, overlay, current_settings());
        picture = composed;
    }
    // The scaled picture's rows that show the page's rows first to last.
    const auto top = std::lower_bound(source_row.begin(), source_row.end(), first);
    const auto bottom = std::upper_bound(top, source_row.end(), last);
    if (top == bottom) {
        return;
    }
    SDL_Rect rows{0, static_cast<int>(top - source_row.begin()), scaled.w, static_cast<int>(bottom - top)};
    // Sent as it is shown, and written into the window's own pixels later.
    if (first_picture_over_background()) {
        first_picture_deferred = true;
        return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (!lock_rows(rows, pixels, pitch)) {
        presented.filled = false;
        return;
    }
    write_rows(picture, rows.y, rows.h, pixels, pitch);
    unlock_rows();
    SDL_UnionRect(&unpainted_rows, &rows, &unpainted_rows);
}

// Makes ready what the next present shows: all of the window, or only the
// rows that changed where the window keeps the rest. A renderer gets the
// texture drawn into its back buffer; the window's own pixels already hold
// the rows, and need only the bars.
void paint(bool all)
{
    if (renderer == nullptr) {
        if (all && surface != nullptr && !first_picture_over_background()) {
            clear_bars();
        }
        return;
    }
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const SDL_Rect r = picture_frame(w, h);
    if (all || !window_keeps_picture) {
        // The picture covers everything but the bars; the texture is copied
        // without blending, so only bars need clearing.
        if (r.w != w || r.h != h) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
        }
        SDL_RenderCopy(renderer, texture, nullptr, &r);
    } else if (unpainted_rows.h > 0) {
        const SDL_Rect to{r.x + unpainted_rows.x, r.y + unpainted_rows.y, unpainted_rows.w, unpainted_rows.h};
        SDL_RenderCopy(renderer, texture, &unpainted_rows, &to);
    }
    unpainted_rows = SDL_Rect{0, 0, 0, 0};
}

// The first picture in a window that shows only its black background: the
// window system has painted the black, and the picture's other rows are
// put straight, each page row's rows at once from a buffer a few rows long.
void send_first_picture()
{
    const uint8_t* picture = presented_picture();
    std::vector<uint32_t> rows;
    for (int y = 0; y < scaled.h;) {
        const int page_row = source_row[static_cast<size_t>(y)];
        int count = 1;
        while (y + count < scaled.h && source_row[static_cast<size_t>(y + count)] == page_row) {
            count++;
        }
        if (!all_black(picture + page_row * SCREEN_WIDTH, SCREEN_WIDTH)) {
            rows.resize(static_cast<size_t>(count) * scaled.w);
            write_rows(picture, y, count, rows.data(), scaled.w * 4);
            put_rows(scaled.x, scaled.y + y, scaled.w, count, rows.data());
        }
        y += count;
    }
    finish_row_puts();
}

// Shows what was painted: the renderer's back buffer, or the window's own
// pixels, all of them or the rows that changed.
void show(bool all)
{
    if (renderer != nullptr) {
        SDL_RenderPresent(renderer);
        return;
    }
    if (surface == nullptr) {
        return;
    }
    if (all && first_picture_over_background()) {
        send_first_picture();
    } else if (all) {
        SDL_UpdateWindowSurface(window);
    } else if (unpainted_rows.h > 0) {
        const SDL_Rect rows{scaled.x, scaled.y + unpainted_rows.y, scaled.w, unpainted_rows.h};
        SDL_UpdateWindowSurfaceRects(window, &rows, 1);
    }
    unpainted_rows = SDL_Rect{0, 0, 0, 0};
}

// The texture takes the window's own 32-bit pixel format when the renderer
// has it: SDL then copies its rows as they are, without converting every
// pixel of every present.
Uint32 best_texture_format()
{
    const Uint32 window_format = SDL_GetWindowPixelFormat(window);
    SDL_RendererInfo info;
    if (SDL_BYTESPERPIXEL(window_format) == 4 && SDL_GetRendererInfo(renderer, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; i++) {
            if (info.texture_formats[i] == window_format) {
                return window_format;
            }
        }
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

}

bool open_picture(SDL_Window* w, SDL_Renderer* r, bool hint, int64_t background)
{
    window = w;
    renderer = r;
    window_background = NO_BACKGROUND;
    first_picture_deferred = false;
    texture = nullptr;
    surface = nullptr;
    scaled = SDL_Rect{0, 0, 0, 0};
    unpainted_rows = SDL_Rect{0, 0, 0, 0};
    if (renderer != nullptr) {
        SDL_RendererInfo info;
        window_keeps_picture = SDL_GetRendererInfo(renderer, &info) == 0 && std::strcmp(info.name, "software") == 0;
        if (!map_colours(best_texture_format())) {
            return false;
        }
    } else {
        window_keeps_picture = true;
        const SDL_Surface* s = window_pixels();
        if (s == nullptr || !map_colours(s->format->format)) {
            return false;
        }
    }
    if (!fit_picture(picture_frame_now())) {
        close_picture();
        return false;
    }
    if (background != NO_BACKGROUND && renderer == nullptr && prepare_row_puts(window)) {
        window_background = background;
    }
    picture_is_open = true;
    presented.filled = false;
    shown_overlay = Overlay::NONE;
    help_shown = false;
    measure_refresh_rate(window);
    hint_until = hint ? wall_ns() + HINT_SHOWN_FOR : 0;
    failed_saves_told = failed_settings_saves();
    not_saved_until = 0;
    // The first picture is shown as soon as the game has drawn one, not a
    // black one first.
    must_repaint = true;
    last_present = 0;
    return true;
}

void close_picture()
{
    if (help_shown) {
        close_help();
    }
    finish_row_puts();
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    surface = nullptr;
    renderer = nullptr;
    window = nullptr;
    picture_is_open = false;
}

bool picture_open()
{
    return picture_is_open;
}

void measure_refresh_rate(SDL_Window* window)
{
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30 &&
        mode.refresh_rate <= 500) {
        frame = 1000000000 / mode.refresh_rate;
    } else {
        frame = 16666667;
    }
    wake_grid = std::min(frame, COARSEST_WAKE_GRID);
}

int64_t frame_ns()
{
    return frame;
}

int64_t wake_grid_ns()
{
    return wake_grid;
}

void repaint_picture()
{
    must_repaint = true;
}

bool picture_changed(int64_t now)
{
    look_for_failed_saves(now);
    return must_repaint || shown_page_changes() != presented.changes_seen || wanted_overlay(now) != shown_overlay;
}

void present_picture()
{
    update_picture();
    paint(must_repaint);
    show(must_repaint);
    last_present = wall_ns();
    must_repaint = false;
}

int64_t last_present_ns()
{
    return last_present;
}

// Until the first present the window is black: the wipe over the black page
// that opens the program shows nothing there, and a frame spent on each pass
// would only hold back the first picture.
bool pass_changes_picture()
{
    if (last_present == 0) {
        return !all_black(shown_page(), SCREEN_PIXELS);
    }
    return must_repaint || presented.differs();
}

void paint_whole_picture()
{
    update_picture();
    paint(true);
    write_deferred_first_picture();
}

int64_t overlay_deadline(int64_t now)
{
    int64_t deadline = NEVER;
    for (const int64_t until : {hint_until, not_saved_until}) {
        if (now < until) {
            deadline = std::min(deadline, until);
        }
    }
    return deadline;
}

void close_hint()
{
    hint_until = 0;
}

bool help_open()
{
    return help_shown;
}

void open_help()
{
    help_shown = true;
    hint_until = 0;
    hold_clock(HELD_BY_HELP);
}

void close_help()
{
    help_shown = false;
    release_clock(HELD_BY_HELP);
}
