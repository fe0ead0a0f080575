#include "window/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include <span>

std::optional<QString> ShowOpenDialog(QWidget* parent, const QString& lastPath)
{
    QFileDialog dialog(parent);
    // Any name is accepted; one that names no file then fails to open like any unreadable file.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly);
    if (!lastPath.isEmpty())
        dialog.selectFile(lastPath);
    FitDetailColumnsToTheirTexts(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

namespace {

// A name filter of the save dialog and the picture's format it stands for.
struct SaveFilter {
    QString text;
    PictureFormat format;
};

std::optional<SaveDialogAnswer> ShowSaveDialogWith(QWidget* parent, const SaveDialogStart& start, const QString& title,
                                                   std::span<const SaveFilter> filters, std::optional<PictureFormat> suggestedFormat)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The program asks about replacing once it knows the name it will write and that it may.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList names;
    for (const SaveFilter& filter : filters)
        names << filter.text;
    dialog.setNameFilters(names);
    for (const SaveFilter& filter : filters) {
        if (filter.format == suggestedFormat)
            dialog.selectNameFilter(filter.text);
    }
    // A name given with its folder would move the dialog into the folder and keep only the last
    // part in the name box; given apart, the name box shows the whole text, folders and all.
    dialog.setDirectory(start.folder);
    dialog.selectFile(start.name);
    FitDetailColumnsToTheirTexts(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    SaveDialogAnswer answer{dialog.selectedFiles().constFirst()};
    answer.folder = dialog.directory().absolutePath();
    for (const SaveFilter& filter : filters) {
        if (filter.text == dialog.selectedNameFilter())
            answer.type = filter.format;
    }
    return answer;
}

}  // namespace

std::optional<SaveDialogAnswer> ShowSaveDialog(QWidget* parent, const SaveDialogStart& start)
{
    const SaveFilter filters[] = {
        {QStringLiteral("Изображение PNG (*.png)"), PictureFormat::Png},
        {QStringLiteral("Рисунок SVG (*.svg)"), PictureFormat::Svg},
        {QStringLiteral("Документ PDF (*.pdf)"), PictureFormat::Pdf},
    };
    return ShowSaveDialogWith(parent, start, QStringLiteral("Сохранить изображение"), filters,
                              PictureFormatOfFileName(start.name.toStdString()));
}

std::optional<SaveDialogAnswer> ShowCsvSaveDialog(QWidget* parent, const SaveDialogStart& start)
{
    const SaveFilter filters[] = {{QStringLiteral("Таблица CSV (*.csv)"), PictureFormat::Png}};
    return ShowSaveDialogWith(parent, start, QStringLiteral("Сохранить таблицу итогов"), filters, std::nullopt);
}

bool AskToReplace(QWidget* parent, const QString& path, const QString& title)
{
    QMessageBox box(QMessageBox::Warning, title,
                    QStringLiteral("Файл «%1» уже существует. Заменить его?").arg(QFileInfo(path).fileName()),
                    QMessageBox::Yes | QMessageBox::No, parent);
    // The name is the user's, shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Заменить"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Отмена"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

SaveDialogStart StartAfterRefusal(const SaveDialogAnswer& answer, const QString& refusedPath)
{
    const QFileInfo refused(refusedPath);
    if (!answer.folder.isEmpty()) {
        const QString typed = QDir(answer.folder).relativeFilePath(refused.absoluteFilePath());
        if (!typed.startsWith(QStringLiteral("../")) && typed != QStringLiteral(".."))
            return {answer.folder, typed};
    }
    // A name outside the dialog's folder goes back with its own folder, which the dialog moves to.
    return {refused.absolutePath(), refused.fileName()};
}

void FitDetailColumnsToTheirTexts(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr)
        return;
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}
