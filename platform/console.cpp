// The text console before graphics open: clearing a terminal, formatted output, a warning line on standard error.
#include "platform/console.h"

#include <cstdarg>
#include <cstdio>

#include <unistd.h>

void clear_console()
{
    // Escape codes in a redirected output would only be noise in the file.
    if (isatty(fileno(stdout))) {
        fputs("\033[2J\033[H", stdout);
        fflush(stdout);
    }
}

void console_print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}

void console_warning(const char* format, ...)
{
    std::fflush(stdout);
    std::fputs("zaldor: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}
