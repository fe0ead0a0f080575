#include "chart/SeriesLabels.h"

#include <algorithm>

namespace {

// Whether every character of `text` lies in Latin-1, so that its label takes a byte a character.
bool IsLatin1(QStringView text)
{
    char16_t bits = 0;
    for (const QChar c : text)
        bits |= c.unicode();
    return bits < 0x100;
}

}  // namespace

SeriesLabels::KeptText SeriesLabels::KeepText(QStringView text)
{
    const QStringView kept = text.first(std::min(text.size(), static_cast<qsizetype>(MaxLabelLength)));
    const std::size_t length = static_cast<std::size_t>(kept.size());
    const bool wide = !IsLatin1(kept);
    return {kept, wide ? length * sizeof(char16_t) : length, wide};
}

void SeriesLabels::WriteKeptText(char* into, const KeptText& kept)
{
    if (kept.wide) {
        std::memcpy(into, kept.text.utf16(), kept.bytes);
        return;
    }
    for (std::size_t i = 0; i < kept.bytes; ++i)
        into[i] = static_cast<char>(kept.text[static_cast<qsizetype>(i)].unicode());
}
