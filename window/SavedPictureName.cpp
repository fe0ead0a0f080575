/*
 * Builds the texts and names that the picture and table saves use. NameForSavedPicture picks a
 * picture's path and format from the typed name and the dialog's type, and ExtensionOf maps the
 * format back to an extension. SaveRefusalText and SaveOutOfMemoryText build the error report's
 * sentences, and SystemReasonText turns an errno value behind a System refusal into words.
 */
#include "window/SavedPictureName.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

// Why the system refused, in the window's language; a reason not named here keeps the system's words.
QString SystemReasonText(int error)
{
    // The codes listed are those a file write commonly meets; EACCES and EPERM share one text.
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись");
    case ENOSPC:
        return QStringLiteral("на диске нет места");
    case EDQUOT:
        return QStringLiteral("исчерпана дисковая квота");
    case EFBIG:
        return QStringLiteral("файл больше, чем разрешено");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case ENOENT:
        return QStringLiteral("такой папки нет");
    case ENOTDIR:
        return QStringLiteral("часть пути не папка");
    case ELOOP:
        return QStringLiteral("ссылки на этом пути ведут по кругу");
    case ENAMETOOLONG:
        return QStringLiteral("имя слишком длинное");
    case EISDIR:
        return QStringLiteral("это папка");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    default:
        // Any other code keeps its number and the C library's message, e.g. "системная ошибка 5
        // (…)" style text with strerror's words.
        return QStringLiteral("системная ошибка %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

}  // namespace

QString ExtensionOf(PictureFormat format)
{
    // Png leaves the switch and reaches the return below, as does any value outside the
    // enumerators.
    switch (format) {
    case PictureFormat::Svg:
        return QStringLiteral("svg");
    case PictureFormat::Pdf:
        return QStringLiteral("pdf");
    case PictureFormat::Png:
        break;
    }
    return QStringLiteral("png");
}

SavedPictureName NameForSavedPicture(const QString& typed, PictureFormat typeChosen)
{
    // Only the last path part counts, so a dot in a folder name such as "a.b/x" is no extension:
    // that name becomes "a.b/x.png".
    const QString fileName = QFileInfo(typed).fileName();
    // ".chart" alone is a hidden file's name, not an extension.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "out" with Svg chosen gives "out.svg" and Svg; ".chart" (dot at 0) gives ".chart.png".
    if (dot <= 0)
        return {typed + u'.' + ExtensionOf(typeChosen), typeChosen};
    // Once an extension is typed, the type chosen in the dialog is ignored; an extension
    // PictureFormatOfName does not know leaves the format empty.
    return {typed, PictureFormatOfName(fileName.mid(dot + 1).toStdString())};
}

QString UnsupportedPictureNameText(const QString& path)
{
    // Names only the file, not its folder, since the extension is what is wrong.
    return QStringLiteral("Изображение сохраняется только как PNG, SVG или PDF, а у имени «%1» другое расширение. "
                          "Выберите имя на .png, .svg или .pdf")
        .arg(QFileInfo(path).fileName());
}

QString SaveRefusalText(const QString& path, const OutputError& refusal, const QString& what)
{
    QString reason;
    switch (refusal.reason()) {
    case OutputError::Reason::IsProtected:
        reason = QStringLiteral("это файл статистики, который показывает график");
        break;
    case OutputError::Reason::NotARegularFile:
        reason = QStringLiteral("это не обычный файл");
        break;
    case OutputError::Reason::OwnerOnlyFolder:
        reason = QStringLiteral("файл в папке, где заменить его может только владелец");
        break;
    case OutputError::Reason::System:
        reason = SystemReasonText(refusal.systemError());
        break;
    }
    // The path is shown as the dialog gave it, not as the file system names it.
    return QStringLiteral("Не удалось сохранить %1 «%2»: %3").arg(what, path, reason);
}

QString SaveOutOfMemoryText(const QString& path, const QString& what)
{
    // For failures of the write other than an OutputError.
    return QStringLiteral("Не удалось сохранить %1 «%2»: не хватает памяти").arg(what, path);
}
