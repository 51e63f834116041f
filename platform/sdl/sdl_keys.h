// SDL's key events as the bytes a PC keyboard gave the game. Private to the platform: the game never includes it.
#pragma once
#include <SDL.h>

#include <cstdint>

// The bytes of a key press that types no text of its own: control keys,
// extended keys (0 and the scan code) and the keypad's digits, which give
// digits whatever Num Lock says. 0 bytes: the key's text event tells, or the
// key gives nothing.
int sdl_key_bytes(const SDL_Keysym& key, uint8_t out[2]);

// The bytes of typed text (UTF-8), one per character, in the console's code
// page; characters it lacks are dropped. Returns how many were stored.
int sdl_text_bytes(const char* text, uint8_t* out, int max);
