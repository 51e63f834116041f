// A line that a person wrote, without the blanks at its ends: the settings file's lines, the tile file's source.
#pragma once
#include <string>
#include <string_view>

// Spaces, tabs, carriage returns and newlines cut from both ends.
inline std::string trim(std::string_view s)
{
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return "";
    }
    return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}
