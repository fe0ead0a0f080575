#pragma once

#include "output/OutputFile.h"
#include "batch/PictureFile.h"

#include <QString>

#include <optional>

// The name the window's save writes, from the name typed in its dialog and the type chosen in the
// dialog's list. The name typed is the name written: one without an extension gets the chosen
// type's, and one whose extension is no picture's is refused, never given a second extension.
struct SavedPictureName {
    QString path;
    // Nothing when the extension is no picture's: nothing may be written under that name.
    std::optional<PictureFormat> format;
};
SavedPictureName NameForSavedPicture(const QString& typed, PictureFormat typeChosen);

// The extension, without its dot, that names `format` ("png", "svg", "pdf").
QString ExtensionOf(PictureFormat format);

// The window's Russian texts for a save that cannot be done, each a whole sentence for the error
// report, naming the file as the user typed it; `what` is what was to be saved, after «сохранить»
// («изображение», «таблицу»).
QString UnsupportedPictureNameText(const QString& path);
QString SaveRefusalText(const QString& path, const OutputError& refusal, const QString& what = QStringLiteral("изображение"));
QString SaveOutOfMemoryText(const QString& path, const QString& what = QStringLiteral("изображение"));
