#pragma once

#include "batch/PictureFormat.h"

#include <QString>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

// The window's dialogs, each behind a seam that tests answer without a modal window.

// Asks for a file to load, given the path chosen last; nothing means the user cancelled.
using OpenDialog = std::function<std::optional<QString>(QWidget* parent, const QString& lastPath)>;

// Where the save dialog opens: in `folder`, with `name` in its name box. `name` is the text a user
// would type there, so it may lead into a folder below `folder` ("saves/chart.png").
struct SaveDialogStart {
    QString folder;
    QString name;
};
// What the save dialog gives back: the name typed, made whole against the folder the dialog was in
// (`folder`), and the type chosen in its list.
struct SaveDialogAnswer {
    QString path;
    PictureFormat type = PictureFormat::Png;
    // Where the dialog was when the user accepted; empty where the dialog does not say.
    QString folder = QString();
};
using SaveDialog = std::function<std::optional<SaveDialogAnswer>(QWidget* parent, const SaveDialogStart& start)>;

// Asks whether the existing file `path` may be replaced.
using ReplaceQuestion = std::function<bool(QWidget* parent, const QString& path)>;

// The desktop's own dialogs, which the window uses unless a test gives its own.
std::optional<QString> ShowOpenDialog(QWidget* parent, const QString& lastPath);
std::optional<SaveDialogAnswer> ShowSaveDialog(QWidget* parent, const SaveDialogStart& start);
// The save dialog of the table of totals: CSV files only; the answer's type says nothing.
std::optional<SaveDialogAnswer> ShowCsvSaveDialog(QWidget* parent, const SaveDialogStart& start);
// `title` is the dialog's caption, what is being done.
bool AskToReplace(QWidget* parent, const QString& path, const QString& title = QStringLiteral("Сохранить изображение"));

// The save dialog's start after a name it refused, such that the text in its name box still means
// the place the user meant: the folder it was in with the text typed there, or, where the answer
// does not say the folder, the file's own folder with its bare name.
SaveDialogStart StartAfterRefusal(const SaveDialogAnswer& answer, const QString& refusedPath);

// Qt's own file dialog sizes its detail columns for English; in Russian the size, type and date
// would be cut short ("75 …йты"). The columns after the name take the width of their texts and
// the name column the rest. A dialog of the desktop's own (no such view) is left as it is.
void FitDetailColumnsToTheirTexts(QFileDialog& dialog);
