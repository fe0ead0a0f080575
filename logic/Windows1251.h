#pragma once

#include <string>
#include <string_view>

// The one code page of statistics files and of the program's texts. Every byte maps to one
// character; the byte 0x98, unassigned in the code page, maps to U+FFFD.
char16_t Windows1251ToUnicode(unsigned char byte);
std::string Windows1251ToUtf8(std::string_view bytes);
// Characters the code page cannot hold become '?'; invalid UTF-8 bytes likewise.
std::string Utf8ToWindows1251(std::string_view utf8);
