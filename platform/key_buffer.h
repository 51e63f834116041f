// The key presses a backend has taken and the run has not collected yet,
// shared by the window and the browser, which both hand them over the same
// way (recogeteclas, ignorateclas). Only platform/ includes this.
#pragma once
#include <cstdint>
#include <cstring>

struct Pulsaciones {
    uint8_t bytes[64];
    int n = 0;

    // A press that does not fit is lost: the game is not reading, as with a
    // full keyboard buffer.
    void mete(const uint8_t* b, int largo)
    {
        if (n + largo > static_cast<int>(sizeof bytes)) {
            return;
        }
        std::memcpy(bytes + n, b, static_cast<size_t>(largo));
        n += largo;
    }

    // Hands over up to max bytes in order, never splitting an extended key's
    // zero from its scan code.
    int saca(uint8_t* destino, int max)
    {
        int dados = 0;
        while (dados < n) {
            int largo = bytes[dados] == 0 ? 2 : 1;
            if (dados + largo > max) {
                break;
            }
            dados += largo;
        }
        std::memcpy(destino, bytes, static_cast<size_t>(dados));
        std::memmove(bytes, bytes + dados, static_cast<size_t>(n - dados));
        n -= dados;
        return dados;
    }
};

namespace ventana {

// Bytes typed and not yet taken; a press is never split.
extern Pulsaciones pendientes;
// While set (a key script replays), the player's presses are dropped.
extern bool ignorando;

}
