// What becomes of an output file the run could not write whole.
#pragma once
#include <filesystem>
#include <system_error>

// Removes it, so nothing cut short passes for the run's output; a device or
// a pipe named as the output is no file of ours and stays.
inline void remove_unfinished_output(const char* path)
{
    std::error_code ignored;
    if (path != nullptr && std::filesystem::is_regular_file(path, ignored)) {
        std::filesystem::remove(path, ignored);
    }
}
