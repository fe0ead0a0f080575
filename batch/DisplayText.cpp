/*
 * Converts between the program's Windows-1251 byte texts and Qt strings, and turns Qt file names
 * into local paths.
 */
#include "batch/DisplayText.h"

#include "logic/Windows1251.h"

#include <QFile>

QString FromWindows1251(std::string_view bytes)
{
    QString text;
    FromWindows1251(bytes, text);
    return text;
}

void FromWindows1251(std::string_view bytes, QString& out)
{
    // Each byte becomes exactly one character, so the length is known in advance and the storage
    // is filled in place.
    out.resize(static_cast<qsizetype>(bytes.size()));
    QChar* chars = out.data();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        chars[i] = QChar(Windows1251ToUnicode(static_cast<unsigned char>(bytes[i])));
}

std::string ToWindows1251(const QString& text)
{
    return Utf8ToWindows1251(text.toStdString());
}

std::filesystem::path LocalFilePath(const QString& file)
{
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}
