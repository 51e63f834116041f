// Window events as a player's keyboard gives them, pushed into SDL's queue for the window device to read.
#pragma once
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>

inline SDL_Keysym keysym(SDL_Scancode scan, SDL_Keycode sym, uint16_t mod = 0)
{
    SDL_Keysym k{};
    k.scancode = scan;
    k.sym = sym;
    k.mod = mod;
    return k;
}

// Safe from any thread: SDL's queue takes events from all of them.
inline void push(const SDL_Event& ev)
{
    SDL_Event copy = ev;
    EXPECT_EQ(SDL_PushEvent(&copy), 1);
}

// A key as the player types it: its key event, and its text when it has one.
inline void press(SDL_Scancode scan, SDL_Keycode sym, uint16_t mod = 0, const char* text = nullptr)
{
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym = keysym(scan, sym, mod);
    push(ev);
    if (text != nullptr) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        std::strncpy(t.text.text, text, sizeof t.text.text - 1);
        push(t);
    }
}
