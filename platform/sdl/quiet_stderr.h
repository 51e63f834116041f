// Keeps the libraries under SDL from writing to standard error while a
// device is probed: the game's only word on a missing display is its own
// message. Only platform/ includes this.
#pragma once
#include <fcntl.h>
#include <unistd.h>

class Callado {
public:
    Callado()
    {
        guardado = dup(2);
        int nulo = open("/dev/null", O_WRONLY);
        if (guardado >= 0 && nulo >= 0) {
            dup2(nulo, 2);
        }
        if (nulo >= 0) {
            close(nulo);
        }
    }

    ~Callado()
    {
        if (guardado >= 0) {
            dup2(guardado, 2);
            close(guardado);
        }
    }

    Callado(const Callado&) = delete;
    Callado& operator=(const Callado&) = delete;

private:
    int guardado = -1;
};
