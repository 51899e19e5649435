#pragma once

#include <QLocale>
#include <QString>

// Qt's own texts (the buttons of message boxes, the file and folder dialogs,
// the context menus of text boxes) in the installation's language, from the
// translations that Qt ships.
namespace QtTranslations {

// Installs Qt's translations for languageCode ("DE", "EN") into the
// application; an earlier installation is replaced. English needs none.
// False when the language's translations cannot be loaded.
bool install(const QString &languageCode);

// The same for the installation's language ("Language.ini").
bool installForInstallation();

// The locale in which dates, numbers and sizes are shown and read: the
// system's, unless the process runs in the bare "C"/"POSIX" locale, then the
// one of the installation's language (German de_DE, English en_GB).
QLocale localeFor(const QString &languageCode, const QLocale &system = QLocale::system());
// Makes localeFor() the default locale, which QLocale() gives everywhere.
void applyLocale(const QString &languageCode, const QLocale &system = QLocale::system());
void applyLocaleForInstallation();

} // namespace QtTranslations
