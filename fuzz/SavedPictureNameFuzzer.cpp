// The save dialog's name rule, NameForSavedPicture(), for any name typed (any UTF-16, lone
// surrogates and NULs included) and either type chosen, against the rule written out plainly: the
// file name is what follows the last slash; a dot in it after its first character starts the
// extension, at its last dot. Without an extension the chosen type's is added with a dot; with one,
// the name is kept as typed and the type is the one the extension names ("png", "svg" or "pdf", in
// any letter case), or none. The name written is the name typed, or that name with the extension
// added: never a second extension, never anything dropped.
#include "fuzz/FuzzCheck.h"
#include "window/SavedPictureName.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

std::optional<PictureFormat> FormatOfExtensionPlainly(const QString& extension)
{
    const QString lower = extension.toLower();
    if (extension.size() != 3 || lower.size() != 3)
        return std::nullopt;
    if (lower == u"png")
        return PictureFormat::Png;
    if (lower == u"svg")
        return PictureFormat::Svg;
    if (lower == u"pdf")
        return PictureFormat::Pdf;
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const PictureFormat chosen = input.PickValueInArray({PictureFormat::Png, PictureFormat::Svg, PictureFormat::Pdf});
    // Mostly names spelt in Latin-1, where the rule's characters lie; sometimes any UTF-16 at all.
    QString typed;
    if (input.ConsumeBool()) {
        const std::string bytes = input.ConsumeRemainingBytesAsString();
        typed = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    } else {
        while (input.remaining_bytes() >= 2)
            typed += QChar(input.ConsumeIntegral<char16_t>());
    }

    const SavedPictureName name = NameForSavedPicture(typed, chosen);

    const QString fileName = typed.mid(typed.lastIndexOf(u'/') + 1);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0) {
        FUZZ_CHECK(name.path == typed + u'.' + ExtensionOf(chosen));
        FUZZ_CHECK(name.format == chosen);
    } else {
        FUZZ_CHECK(name.path == typed);
        FUZZ_CHECK(name.format == FormatOfExtensionPlainly(fileName.mid(dot + 1)));
    }
    // A type given is the one the written name's extension names.
    if (name.format)
        FUZZ_CHECK(name.path.endsWith(u'.' + ExtensionOf(*name.format), Qt::CaseInsensitive));
    return 0;
}
