/*
 * Converts between the one-byte code page and Unicode. Decoding maps each byte to one UTF-16 unit
 * by range arithmetic or HighTable, then writes it as UTF-8. Encoding reads UTF-8 one sequence at
 * a time and maps each character back through the same ranges and a linear search of HighTable.
 */
#include "logic/Windows1251.h"

#include <array>

namespace {

// Bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order, and 0x00..0x7F are ASCII.
constexpr std::array<char16_t, 64> HighTable = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Writes at most three bytes, which covers every value below 0x10000; its only caller passes a
// char16_t. For example, U+0410 becomes 0xD0 0x90.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char FromUnicode(char32_t c)
{
    if (c < 0x80)
        return static_cast<char>(c);
    // The block of 64 letters maps by offset alone: U+0411 gives byte 0xC1.
    if (c >= 0x0410 && c <= 0x044F)
        return static_cast<char>(0xC0 + (c - 0x0410));
    // Index i stands for byte 0x80 + i. The U+FFFD slot is skipped, so the replacement character
    // becomes '?' and not byte 0x98.
    for (std::size_t i = 0; i < HighTable.size(); ++i) {
        if (HighTable[i] == c && c != 0xFFFD)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

char16_t Windows1251ToUnicode(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    if (byte >= 0xC0)
        return static_cast<char16_t>(0x0410 + (byte - 0xC0));
    return HighTable[byte - 0x80];
}

std::string Windows1251ToUtf8(std::string_view bytes)
{
    std::string out;
    // A Cyrillic letter takes two UTF-8 bytes; some HighTable characters take three, so the string
    // may still grow past this.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes)
        AppendUtf8(out, Windows1251ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToWindows1251(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // A lead byte of the form 110xxxxx gives length 2, 1110xxxx gives 3 and 11110xxx gives 4.
        // A continuation byte or a byte of 0xF8 and above gives 0.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > utf8.size()) {
            out += '?';
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        out += valid ? FromUnicode(c) : '?';
        // After a bad continuation byte only one byte is consumed, so the bytes after it are read
        // afresh as possible lead bytes.
        i += valid ? length : 1;
    }
    return out;
}
