#pragma once

#include <QString>

class QWidget;

// The program's help: one HTML page per window, in a folder per language
// ("Help/de", "Help/en") of the program folder, opened in the user's
// browser. Every window opens its pages through openPage().
namespace AppHelp {

// The folder of the pages in the installation's language: "en" for an
// English installation, "de" otherwise (German is also the texts' fallback).
QString languageFolder();
// The same for a given language code ("DE", "EN").
QString languageFolder(const QString &languageCode);

// Opens page ("Audio-Modul.html", "Einstieg.html#Step4") in the browser.
// A missing page, or one the desktop cannot open, is logged under module
// and procedure and told to the user in a message over parent; false then.
bool openPage(const QString &page, const QString &module, const QString &procedure,
              QWidget *parent = nullptr);

// F1 anywhere in window opens page; failures are logged under module's
// "Sub Form_KeyUp". For windows without a key handler of their own.
void installKey(QWidget *window, const QString &page, const QString &module);

} // namespace AppHelp
