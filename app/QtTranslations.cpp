#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>

bool installQtTranslations(QCoreApplication& application, const QLocale& locale)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The "qtbase" catalogue holds every text of the modules this program uses. A few languages
    // (Swedish, Slovenian, ...) ship only the older all-in-one "qt" catalogue, so that one is the
    // fallback. Where both exist, "qt" merely pulls in "qtbase" and catalogues of modules this
    // program does not use, so loading it as well would only load "qtbase" twice.
    for (const char* catalogue : {"qtbase", "qt"}) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(locale, QString::fromLatin1(catalogue), QStringLiteral("_"), folder))
            continue;
        translator->setParent(&application);
        QCoreApplication::installTranslator(translator.release());
        return true;
    }
    return false;
}
