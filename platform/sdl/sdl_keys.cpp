// SDL's key events as the bytes a PC keyboard gave the game.
#include "platform/sdl/sdl_keys.h"

#include "platform/code_page.h"
#include "platform/pc_keys.h"

int sdl_key_bytes(const SDL_Keysym& key, uint8_t out[2])
{
    // The keypad by position: with Num Lock off its keys would move the cursor.
    if (key.scancode >= SDL_SCANCODE_KP_1 && key.scancode <= SDL_SCANCODE_KP_9) {
        out[0] = static_cast<uint8_t>('1' + (key.scancode - SDL_SCANCODE_KP_1));
        return 1;
    }
    if (key.scancode == SDL_SCANCODE_KP_0) {
        out[0] = '0';
        return 1;
    }
    // The keypad's Enter is Enter to the game, though SDL names it apart.
    const PcKey* named = pc_key_from_sdl_name(SDL_GetKeyName(key.sym == SDLK_KP_ENTER ? SDLK_RETURN : key.sym));
    return named != nullptr ? pc_key_bytes(*named, out) : 0;
}

int sdl_text_bytes(const char* text, uint8_t* out, int max)
{
    int n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0 && n < max) {
        uint32_t c;
        int b = code_page::next_utf8(p, c) ? code_page::byte_from_unicode(c) : -1;
        if (b >= 0) {
            out[n] = static_cast<uint8_t>(b);
            n++;
        }
    }
    return n;
}
