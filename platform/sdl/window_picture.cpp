// The window's picture: only the rows that changed are scaled into a texture the size of the picture on the window, overlay and all.
#include "platform/sdl/window_picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/held_clock.h"
#include "platform/overlay.h"
#include "platform/palette.h"
#include "platform/sdl/window_frame.h"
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

SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;

PresentedPicture presented;            // the page as the texture holds it
uint8_t composed[SCREEN_PIXELS];       // the page with an overlay drawn over it
Overlay shown_overlay = Overlay::NONE; // what the texture shows over the page
bool must_repaint = true;              // the window needs repainting whatever the page holds
int64_t frame = 16666667;              // one frame of the display
int64_t wake_grid = COARSEST_WAKE_GRID;
int64_t last_present = 0; // wall time of the last present; 0: none since the window opened
bool help_shown = false;
int64_t hint_until = 0; // wall time the hint goes; 0: none
int failed_saves_told = 0;
int64_t not_saved_until = 0; // wall time the line telling of a failed save goes; 0: none

// The palette as the texture's pixels, in its format.
uint32_t texture_colours[16];
Uint32 texture_format = SDL_PIXELFORMAT_ARGB8888;
int texture_width = 0;
int texture_height = 0;
// For each of the texture's columns and rows, the page's column or row it shows.
std::vector<int> source_column;
std::vector<int> source_row;
// The texture's rows written since the window last got them; h 0: none.
SDL_Rect unpainted_rows{0, 0, 0, 0};
// SDL's software renderer draws into the window's own pixels, which keep
// what they were given: a present then needs only the rows that changed.
bool window_keeps_picture = false;

SDL_Rect picture_frame_now()
{
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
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

// Makes the texture the picture's size on the window, so it is copied there
// pixel for pixel: stretching 640x350 on every present cost the processor far
// more than scaling here, once, only the rows that changed. The page's pixel
// shown at each of the texture's pixels is the one under that pixel's middle.
bool fit_texture(const SDL_Rect& r)
{
    if (texture != nullptr && r.w == texture_width && r.h == texture_height) {
        return true;
    }
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
    }
    texture_width = std::max(r.w, 1);
    texture_height = std::max(r.h, 1);
    texture = SDL_CreateTexture(renderer, texture_format, SDL_TEXTUREACCESS_STREAMING, texture_width, texture_height);
    if (texture == nullptr) {
        return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    source_column.resize(static_cast<size_t>(texture_width));
    for (int x = 0; x < texture_width; x++) {
        source_column[static_cast<size_t>(x)] =
            static_cast<int>((2 * x + 1) * static_cast<int64_t>(SCREEN_WIDTH) / (2 * texture_width));
    }
    source_row.resize(static_cast<size_t>(texture_height));
    for (int y = 0; y < texture_height; y++) {
        source_row[static_cast<size_t>(y)] =
            static_cast<int>((2 * y + 1) * static_cast<int64_t>(SCREEN_HEIGHT) / (2 * texture_height));
    }
    return true;
}

// Brings the texture up to the shown page and the overlay over it,
// converting only the rows that changed.
void update_texture()
{
    look_for_failed_saves(wall_ns());
    const Overlay overlay = wanted_overlay(wall_ns());
    int first = 0;
    int last = 0;
    bool changed = presented.take_changed_rows(first, last);
    const SDL_Rect r = picture_frame_now();
    const bool refit = texture == nullptr || r.w != texture_width || r.h != texture_height;
    if (refit) {
        must_repaint = true;
    }
    if (overlay != shown_overlay || refit) {
        first = 0;
        last = SCREEN_HEIGHT - 1;
        changed = true;
        shown_overlay = overlay;
    }
    if (!changed || !fit_texture(r)) {
        return;
    }
    const uint8_t* picture = presented.pixels;
    if (overlay != Overlay::NONE) {
        std::memcpy(composed, presented.pixels, sizeof composed);
        draw_overlay(composed, overlay, current_settings());
        picture = composed;
    }
    // The texture's rows that show the page's rows first to last.
    const auto top = std::lower_bound(source_row.begin(), source_row.end(), first);
    const auto bottom = std::upper_bound(top, source_row.end(), last);
    if (top == bottom) {
        return;
    }
    SDL_Rect rows{0, static_cast<int>(top - source_row.begin()), texture_width, static_cast<int>(bottom - top)};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, &rows, &pixels, &pitch) != 0) {
        presented.filled = false;
        return;
    }
    const uint32_t* previous = nullptr;
    for (int y = 0; y < rows.h; y++) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        const int page_row = source_row[static_cast<size_t>(rows.y + y)];
        if (previous != nullptr && page_row == source_row[static_cast<size_t>(rows.y + y - 1)]) {
            std::memcpy(row, previous, static_cast<size_t>(texture_width) * 4);
        } else {
            const uint8_t* source = picture + page_row * SCREEN_WIDTH;
            for (int x = 0; x < texture_width; x++) {
                row[x] = texture_colours[source[source_column[static_cast<size_t>(x)]] & 15];
            }
        }
        previous = row;
    }
    SDL_UnlockTexture(texture);
    SDL_UnionRect(&unpainted_rows, &rows, &unpainted_rows);
}

// Draws the texture into the renderer's back buffer: all of it, or only the
// rows that changed where the window keeps the rest.
void paint(bool all)
{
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

// The texture takes the window's own 32-bit pixel format when the renderer
// has it: SDL then copies its rows as they are, without converting every
// pixel of every present.
Uint32 best_texture_format(SDL_Window* window)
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

// Asked of the whole page on each pass of the opening wipe: a block of
// eight words at a time costs a fraction of a look at each byte.
bool page_is_black(const uint8_t* page)
{
    static_assert(SCREEN_PIXELS % 64 == 0, "the page is whole blocks");
    for (int i = 0; i < SCREEN_PIXELS; i += 64) {
        uint64_t lit = 0;
        for (int j = 0; j < 64; j += 8) {
            uint64_t word;
            std::memcpy(&word, page + i + j, sizeof word);
            lit |= word;
        }
        if (lit != 0) {
            return false;
        }
    }
    return true;
}

}

bool open_picture(SDL_Window* window, SDL_Renderer* r, bool hint)
{
    renderer = r;
    SDL_RendererInfo info;
    window_keeps_picture = SDL_GetRendererInfo(renderer, &info) == 0 && std::strcmp(info.name, "software") == 0;
    texture_format = best_texture_format(window);
    SDL_PixelFormat* pixel_format = SDL_AllocFormat(texture_format);
    if (pixel_format == nullptr) {
        return false;
    }
    for (int i = 0; i < 16; i++) {
        texture_colours[i] = SDL_MapRGB(pixel_format, PALETTE[i][0], PALETTE[i][1], PALETTE[i][2]);
    }
    SDL_FreeFormat(pixel_format);
    if (!fit_texture(picture_frame_now())) {
        return false;
    }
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
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    renderer = nullptr;
}

bool picture_open()
{
    return texture != nullptr;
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
    update_texture();
    paint(must_repaint);
    SDL_RenderPresent(renderer);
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
        return !page_is_black(shown_page());
    }
    return must_repaint || presented.differs();
}

void paint_whole_picture()
{
    update_texture();
    paint(true);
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
