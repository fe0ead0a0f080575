#pragma once

class QCoreApplication;
class QLocale;

// Installs Qt's own translation for locale's language, found in Qt's translations folder, so that the
// standard dialogs (file dialog, message box) speak the user's language. The application owns the
// translator. Returns false, leaving Qt's texts in English, when Qt has no translation for it.
bool installQtTranslations(QCoreApplication& application, const QLocale& locale);
