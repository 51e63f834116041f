// SHA-256 in lower-case hex, as the board knows level files and the page's build.
#pragma once
#include <string>

std::string sha256_hex(const std::string& bytes);
