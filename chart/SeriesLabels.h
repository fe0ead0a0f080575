#pragma once

#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// How the series keeps its labels: one byte buffer for all of them, a label whose characters all
// lie in Latin-1 taking a byte a character, any other two (UTF-16 code units in the machine's byte
// order, marked wide). Both the series' own appends and the threads of a bulk append write them
// this way.
struct SeriesLabels {
    // Far more than any axis or legend can show.
    static constexpr std::size_t MaxLabelLength = std::size_t(1) << 20;
    // Labels are found through blocks of this many points: an end offset within a block fits 31
    // bits even if every label in it were a wide one of MaxLabelLength characters. The two parts of
    // a bulk append meet where a block ends, so each starts its own blocks.
    static constexpr std::size_t LabelBlockShift = 9;
    static constexpr std::size_t LabelBlockSize = std::size_t(1) << LabelBlockShift;
    // The top bit of a label's end offset marks a wide label.
    static constexpr std::uint32_t WideLabelBit = std::uint32_t(1) << 31;
    static_assert(LabelBlockSize * 2 * MaxLabelLength < WideLabelBit);

    // How a label given as UTF-16 text is kept: a byte a character where every character lies in
    // Latin-1, else as it is.
    struct KeptText {
        QStringView text;  // At most MaxLabelLength characters.
        std::size_t bytes;
        bool wide;
    };
    // Inline, as they were beside the series' append: they run for every point appended alone.
    static KeptText KeepText(QStringView text)
    {
        const QStringView kept = text.first(std::min(text.size(), static_cast<qsizetype>(MaxLabelLength)));
        const std::size_t length = static_cast<std::size_t>(kept.size());
        const bool wide = !IsLatin1(kept);
        return {kept, wide ? length * sizeof(char16_t) : length, wide};
    }
    // Writes the label's `kept.bytes` bytes at `into`.
    static void WriteKeptText(char* into, const KeptText& kept)
    {
        if (kept.wide) {
            std::memcpy(into, kept.text.utf16(), kept.bytes);
            return;
        }
        for (std::size_t i = 0; i < kept.bytes; ++i)
            into[i] = static_cast<char>(kept.text[static_cast<qsizetype>(i)].unicode());
    }
    // Whether every character of `text` lies in Latin-1, so that its label takes a byte a character.
    static bool IsLatin1(QStringView text)
    {
        char16_t bits = 0;
        for (const QChar c : text)
            bits |= c.unicode();
        return bits < 0x100;
    }

    // Copies `length` bytes and says whether every one of them lies below 128. Most labels are a
    // few characters: two loads and two stores that may overlap copy and test up to 16 of them,
    // where a call to memcpy would cost more than the copy.
    static bool CopyAscii(char* into, const char* from, std::size_t length)
    {
        const auto copyEnds = [&]<typename Word>(Word) {
            Word first;
            Word last;
            std::memcpy(&first, from, sizeof(Word));
            std::memcpy(&last, from + length - sizeof(Word), sizeof(Word));
            std::memcpy(into, &first, sizeof(Word));
            std::memcpy(into + length - sizeof(Word), &last, sizeof(Word));
            return ((first | last) & static_cast<Word>(0x8080808080808080u)) == 0;
        };
        if (length > 16) {
            std::memcpy(into, from, length);
            unsigned char bits = 0;
            for (std::size_t i = 0; i < length; ++i)
                bits |= static_cast<unsigned char>(from[i]);
            return bits < 0x80;
        }
        if (length >= 8)
            return copyEnds(std::uint64_t());
        if (length >= 4)
            return copyEnds(std::uint32_t());
        if (length == 0)
            return true;
        // The first, middle and last bytes are every byte of one to three.
        const char first = from[0];
        const char middle = from[length / 2];
        const char last = from[length - 1];
        into[0] = first;
        into[length / 2] = middle;
        into[length - 1] = last;
        return ((static_cast<unsigned char>(first) | static_cast<unsigned char>(middle) | static_cast<unsigned char>(last)) & 0x80) == 0;
    }
};
