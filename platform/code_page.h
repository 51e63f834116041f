// Typed characters as the bytes of the console's code page, for the window's and the browser's keyboards. Private to the platform: the game never includes it.
#pragma once
#include <cstdint>

namespace code_page {

// The code page's byte for a Unicode character: printable ASCII as itself,
// the accented letters and signs of 128 and up; -1 when the page lacks it.
int byte_from_unicode(uint32_t c);

// Decodes the UTF-8 character at p (which is not at the end of the text)
// and moves p past it. False for a malformed sequence, which is skipped.
bool next_utf8(const unsigned char*& p, uint32_t& c);

}
