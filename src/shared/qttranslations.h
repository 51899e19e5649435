#pragma once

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

} // namespace QtTranslations
