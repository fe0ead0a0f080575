/*
 * Checks that installQtTranslations reports whether it found a Qt catalogue for a locale, and that
 * QCoreApplication::translate then gives Qt's own dialog texts in that language. Each case runs
 * against an application object of its own, built and destroyed within one pass of the loop.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

namespace {

// One locale with the expected return of installQtTranslations (installed) and the text expected
// back (shown) for one context and source text.
struct TranslationCase {
    const char* name;
    QLocale locale;
    bool installed;
    const char* context;
    const char* sourceText;
    const char* shown;
};

// The locales are built from Qt's own data, so the machine needs no generated system locale.
TEST(QtTranslations, StandardDialogTextsFollowTheLocale)
{
    const TranslationCase cases[] = {
        {"russian_cancel_button", QLocale(QLocale::Russian, QLocale::Russia), true, "QPlatformTheme", "Cancel", "Отмена"},
        {"russian_file_dialog", QLocale(QLocale::Russian, QLocale::Russia), true, "QFileDialog", "File &name:", "&Имя файла:"},
        {"russian_without_country", QLocale(QLocale::Russian), true, "QPlatformTheme", "Cancel", "Отмена"},
        {"swedish_from_the_all_in_one_catalogue", QLocale(QLocale::Swedish, QLocale::Sweden), true, "QFileDialog", "File &name:", "Fil&namn:"},
        {"english_stays_english", QLocale(QLocale::English, QLocale::UnitedStates), true, "QPlatformTheme", "Cancel", "Cancel"},
        {"no_catalogue_stays_english", QLocale(QLocale::Esperanto), false, "QPlatformTheme", "Cancel", "Cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int argc = 1;
        char program[] = "qt_translations_tests";
        char* argv[] = {program, nullptr};
        // argc and argv are declared first so they outlive the application, which keeps references
        // to them.
        QCoreApplication application(argc, argv);
        EXPECT_EQ(installQtTranslations(application, c.locale), c.installed);
        // Where no catalogue loads, as for Esperanto, translate hands back the source text
        // unchanged.
        EXPECT_EQ(QCoreApplication::translate(c.context, c.sourceText).toStdString(), c.shown);
    }
}

}  // namespace
