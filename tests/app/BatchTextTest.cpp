// The command's texts, made without Qt, byte for byte as Qt made them when the command loaded it:
// the failure lines, the wrong command line's lines and the summary's UTF-8.
#include "app/BatchModes.h"
#include "batch/DisplayText.h"
#include "batch/ErrorReport.h"
#include "logic/Windows1251.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QByteArray Bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Names and messages from outside: valid UTF-8, the ways it goes wrong, control characters.
std::vector<std::string> Texts()
{
    std::vector<std::string> texts = {
        "", "Cannot open file \"/tmp/a.txt\". No such file or directory", "ends in a full stop.", "ends in a space ",
        "Файл", "\xc3\xa9", "\xc3", "\xc3\x28", "\xa0\xa1", "\xe2\x82\xac", "\xe2\x82", "\xe2\x82\x28", "\xe2\x28\xa1",
        "\xf0\x90\x8c\xbc", "\xf0\x90\x8c", "\xf0\x28\x8c\xbc", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xf8\x88\x80\x80\x80",
        "\xc0\xaf", "\xc1\xbf", "\xe0\x80\xaf", "\xe0\x9f\xbf", "\xf0\x80\x80\xaf", "\xed\xa0\x80", "\xed\xbf\xbf",
        "\xed\x9f\xbf", "\xef\xbb\xbf" "BOM", "\xef\xbb\xbf\xef\xbb\xbf", "a\xef\xbb\xbf", "\xef\xbb", "\xef\xbb\xbf\n", "\xef\xbf\xbe", "\xef\xbf\xbf", "\xef\xb7\x90", "\xf4\x8f\xbf\xbf", "\xfe\xff",
        "name\nwith\tcontrol\rcharacters\x1b[31m\x7f", "a\n", "a\x01", "-", ".", "/", "\xff", "x\x80y",
    };
    QRandomGenerator random(2026);
    for (int i = 0; i < 20000; ++i) {
        std::string text(random.bounded(1, 12), '\0');
        for (char& c : text) {
            // Mostly bytes that make or break UTF-8, some ASCII and control characters.
            const quint32 pick = random.bounded(8);
            c = static_cast<char>(pick < 5 ? 0x80 + random.bounded(0x80) : pick < 7 ? 0x20 + random.bounded(0x60) : random.bounded(0x20));
            if (c == '\0')
                c = '\x01';
        }
        texts.push_back(text);
    }
    return texts;
}

TEST(BatchText, FailureAndUsageLinesAreWhatQtMadeOfThem)
{
    for (const std::string& text : Texts()) {
        SCOPED_TRACE(QByteArray(Bytes(text).toHex(' ')).toStdString());
        // As Qt read, ended and escaped the texts.
        EXPECT_EQ(AsValidUtf8(text), QString::fromLocal8Bit(Bytes(text)).toUtf8().toStdString());
        const QString failure = ErrorReportText(QString::fromLocal8Bit(Bytes(text)));
        EXPECT_EQ(FailureLine(text.c_str()),
                  QString::fromStdString(EscapeControlCharacters(failure.toStdString())).toUtf8().toStdString());
        const QString usage = ErrorReportText(QString::fromLocal8Bit(EscapeControlCharacters(text).c_str()));
        EXPECT_EQ(UsageErrorLines(text),
                  QStringLiteral("quellbrook-statistics: %1\nTry 'quellbrook-statistics --help' for more.").arg(usage).toUtf8().toStdString());
        if (HasFailure())
            break;
    }
}

TEST(BatchText, EveryWindows1251ByteIsTheUtf8QtMadeOfIt)
{
    for (int byte = 1; byte < 256; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        EXPECT_EQ(Windows1251ToUtf8(text), FromWindows1251(text).toUtf8().toStdString()) << "byte " << byte;
    }
}

}  // namespace
