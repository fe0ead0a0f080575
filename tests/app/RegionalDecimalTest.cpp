// The command's decimal separator, read without Qt, against the one the window shows: Qt's.
#include "app/RegionalDecimal.h"
#include "logic/Windows1251.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The window's rule: QLocale's separator in Windows-1251, the full stop where it holds no such
// character.
char SeparatorOfQtLocale(const QLocale& locale)
{
    const std::string separator = Utf8ToWindows1251(locale.decimalPoint().toStdString());
    return separator.size() == 1 && separator[0] != '?' ? separator[0] : '.';
}

// Every name this platform's Qt reads differently, and the separators of its own names.
std::vector<std::string> LocaleNamesToCompare()
{
    std::vector<std::string> names;
    std::vector<QString> languages;
    // Every code of two or three letters Qt takes for a language, the older ones included.
    for (char a = 'a'; a <= 'z'; ++a) {
        for (char b = 'a'; b <= 'z'; ++b) {
            for (char c = '`'; c <= 'z'; ++c) {
                std::string code{a, b};
                if (c != '`')
                    code += c;
                if (QLocale(QString::fromStdString(code)).language() != QLocale::C)
                    languages.push_back(QString::fromStdString(code));
            }
        }
    }
    QStringList territories;
    for (int t = 1; t <= QLocale::LastTerritory; ++t)
        territories << QLocale::territoryToCode(QLocale::Territory(t));
    territories.removeAll(QString());
    QStringList scripts;
    for (int s = 1; s <= QLocale::LastScript; ++s)
        scripts << QLocale::scriptToCode(QLocale::Script(s));
    scripts.removeAll(QString());
    for (const QString& language : languages) {
        names.push_back(language.toStdString());
        for (const QString& territory : territories)
            names.push_back((language + u'_' + territory).toStdString());
        for (const QString& script : scripts)
            names.push_back((language + u'_' + script).toStdString());
        // With the territories, the scripts the language is written in and one it is not.
        std::set<QString> written{QStringLiteral("Grek")};
        for (const QLocale& locale : QLocale::matchingLocales(QLocale(language).language(), QLocale::AnyScript, QLocale::AnyTerritory))
            written.insert(QLocale::scriptToCode(locale.script()));
        for (const QString& script : written) {
            for (const QString& territory : territories)
                names.push_back((language + u'_' + script + u'_' + territory).toStdString());
        }
    }
    // The ways the names are written in environments, and ways they are miswritten.
    for (const char* name :
         {"", "C", "POSIX", "C.UTF-8", "C.utf8", "c", "posix", "ru_RU.UTF-8", "ru_RU.utf8", "ru_RU.KOI8-R", "RU_ru", "Ru", "ru.UTF-8",
          "de_DE@euro", "de_DE.UTF-8@euro", "de_DE.ISO-8859-15@euro", "de-DE", "de_ch", "DE_CH", "de_CH.UTF-8", "de_CHE",
          "de_756", "de@CH", "de.CH", "de__CH", "de_CH_FOO", "_CH", " ru_RU", "ru_RU ", "ru_RU\t", "de_Abcd_CH", "de_latn_CH",
          "de_Latn_ch", "en_US.UTF-8", "en_US.UTF-8@euro", "en_POSIX", "de_POSIX", "en_de", "en_DEU", "deu_CH", "ger_CH", "rus",
          "sr_RS@latin", "sr_RS.UTF-8@latin", "uz_UZ@cyrillic", "ca_ES@valencia", "be_BY@latin", "tt_RU@iqtelif", "es_419",
          "es_MX_", "en150", "no_NO", "iw_IL", "in_ID", "xx_YY", "und_DE", "12_DE", "d\xc3\xa9_DE", "ru_RU\xff", "ru\xd0\xb9"})
        names.emplace_back(name);
    return names;
}

TEST(RegionalDecimal, EveryLocaleNameGivesQtsSeparator)
{
    int wrong = 0;
    std::string rows;
    for (const std::string& name : LocaleNamesToCompare()) {
        const char qt = SeparatorOfQtLocale(QLocale(QString::fromLatin1(name)));
        const char ours = DecimalSeparatorOfLocaleName(name);
        if (ours != qt && ++wrong <= 40)
            rows += "{\"" + name + "\", '" + qt + "'} (ours '" + ours + "')\n";
    }
    EXPECT_EQ(wrong, 0) << "Names whose separator differs from Qt's (Qt's first):\n" << rows;
}

// One environment: each variable set to a value, set empty ("") or unset (nullopt).
struct Environment {
    std::optional<const char*> all;
    std::optional<const char*> numeric;
    std::optional<const char*> lang;
    const char* other = nullptr;  // One more "NAME=value", read by neither.
    char separator;
};

const Environment Environments[] = {
    {{}, {}, {}, nullptr, '.'},
    {{}, {}, "", nullptr, '.'},
    {"", "", "", nullptr, '.'},
    {{}, {}, "ru_RU.UTF-8", nullptr, ','},
    {{}, {}, "ru_RU.CP1251", nullptr, ','},
    {"", {}, "ru_RU.UTF-8", nullptr, ','},
    {{}, "", "ru_RU.UTF-8", nullptr, ','},
    {"C", {}, "ru_RU.UTF-8", nullptr, '.'},
    {"POSIX", "ru_RU.UTF-8", "ru_RU.UTF-8", nullptr, '.'},
    {{}, "C", "de_DE.UTF-8", nullptr, '.'},
    {{}, "de_DE.UTF-8", "en_US.UTF-8", nullptr, ','},
    {{}, "en_US.UTF-8", "de_DE.UTF-8", nullptr, '.'},
    {"en_US.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", nullptr, '.'},
    {"ru_RU.UTF-8", "C", "C", nullptr, ','},
    {"de_DE@euro", {}, {}, nullptr, ','},
    {{}, {}, "de_DE.UTF-8@euro", nullptr, ','},
    {{}, {}, "C.UTF-8", nullptr, '.'},
    {{}, {}, "de_CH.UTF-8", nullptr, '.'},
    {{}, {}, "en_ZA.UTF-8", nullptr, ','},
    {{}, {}, "sr_RS@latin", nullptr, ','},
    {{}, {}, "ar_EG.UTF-8", nullptr, '.'},
    {{}, {}, "xx_YY.UTF-8", nullptr, '.'},
    {{}, {}, {}, "LC_MESSAGES=ru_RU.UTF-8", '.'},
    {{}, {}, "en_US.UTF-8", "LANGUAGE=ru", '.'},
    {{}, {}, "en_US.UTF-8", "LC_MONETARY=de_DE.UTF-8", '.'},
};

QProcessEnvironment EnvironmentOf(const Environment& row, const QString& localeFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_NUMERIC", "LC_MESSAGES", "LC_MONETARY", "LOCPATH"})
        environment.remove(QString::fromLatin1(name));
    const auto set = [&](const char* name, const std::optional<const char*>& value) {
        if (value)
            environment.insert(QString::fromLatin1(name), QString::fromLatin1(*value));
    };
    set("LC_ALL", row.all);
    set("LC_NUMERIC", row.numeric);
    set("LANG", row.lang);
    if (row.other != nullptr) {
        const QString other = QString::fromLatin1(row.other);
        environment.insert(other.section(u'=', 0, 0), other.section(u'=', 1));
    }
    // Where the C library looks for its locales: those made below, or none at all.
    environment.insert(QStringLiteral("LOCPATH"), localeFolder);
    return environment;
}

QByteArray RunToTheEnd(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

std::string Describe(const Environment& row)
{
    // Appended to a string of its own rather than joined with `"\"" + std::string(*v)`: GCC 12 at -O3
    // takes that join for an overlapping copy (a false -Wrestrict).
    const auto value = [](const std::optional<const char*>& v) {
        if (!v)
            return std::string("unset");
        std::string quoted = "\"";
        quoted.append(*v).append("\"");
        return quoted;
    };
    return "LC_ALL " + value(row.all) + ", LC_NUMERIC " + value(row.numeric) + ", LANG " + value(row.lang)
           + (row.other != nullptr ? std::string(", ") + row.other : std::string());
}

// The command reads the environment as the window's Qt does: the separator of its numbers, and the
// language of the system's reasons in its failure lines.
TEST(RegionalDecimal, TheCommandReadsEveryEnvironmentAsTheWindowDoes)
{
    // The locales installed for the C library, and none: neither Qt nor the command asks it.
    QTemporaryDir installed;
    ASSERT_TRUE(installed.isValid());
    for (const char* locale : {"ru_RU.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", "en_ZA.UTF-8", "de_CH.UTF-8", "ru_RU.CP1251"}) {
        const QString name = QString::fromLatin1(locale);
        QProcess::execute(QStringLiteral("localedef"), {QStringLiteral("-i"), name.section(u'.', 0, 0), QStringLiteral("-f"),
                                                        name.section(u'.', 1), installed.filePath(name)});
        ASSERT_TRUE(QFileInfo::exists(installed.filePath(name))) << "localedef made no " << name.toStdString();
    }
    for (const QString& localeFolder : {installed.path(), installed.filePath(QStringLiteral("none"))}) {
        for (const Environment& row : Environments) {
            const QProcessEnvironment environment = EnvironmentOf(row, localeFolder);
            const QByteArray qt = RunToTheEnd(QStringLiteral(TEST_PROGRAM), {QStringLiteral("--print-system-decimal")}, environment);
            const QByteArray reason = RunToTheEnd(QStringLiteral(TEST_PROGRAM), {QStringLiteral("--print-missing-file-reason")}, environment);
            QProcess missing;
            missing.setProcessEnvironment(environment);
            missing.start(QStringLiteral(PROGRAM), {QStringLiteral("--summary"), QStringLiteral("/nonexistent/file.txt")});
            ASSERT_TRUE(missing.waitForFinished(60000));
            const QByteArray summary = RunToTheEnd(QStringLiteral(PROGRAM), {QStringLiteral("--summary"), QStringLiteral(EXAMPLES_DIR "/earnings.txt")},
                                           environment);
            // "Всего заработано 3054,5 $": the separator stands after the total's whole part.
            const qsizetype total = summary.indexOf("3054");
            ASSERT_GE(total, 0) << summary.toStdString();
            const char command = summary.at(total + 4);
            SCOPED_TRACE(Describe(row) + (localeFolder == installed.path() ? ", installed" : ", not installed"));
            EXPECT_EQ(qt.toStdString(), std::string(1, row.separator));
            EXPECT_EQ(command, row.separator);
            EXPECT_EQ(missing.readAllStandardError().toStdString(),
                      "Cannot open file \"/nonexistent/file.txt\". " + reason.toStdString() + ".\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The window's own reading, in a process of its own: Qt reads the environment once.
    if (argc == 2 && std::strcmp(argv[1], "--print-system-decimal") == 0) {
        std::putchar(SeparatorOfQtLocale(QLocale::system()));
        return 0;
    }
    // The reason the C library gives for a missing file once Qt's application object has started,
    // as Qt reads it.
    if (argc == 2 && std::strcmp(argv[1], "--print-missing-file-reason") == 0) {
        const QCoreApplication application(argc, argv);
        std::fputs(QString::fromLocal8Bit(std::strerror(ENOENT)).toUtf8().constData(), stdout);
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
