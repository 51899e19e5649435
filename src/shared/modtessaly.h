#pragma once

#include "localisation/loader/tessaly.h"

#include <QString>
#include <memory>

class QWidget;

// The main program's localisation loader, from InitTessaly() until
// TerminateTessaly(). GetString() of platform/services.h goes through it.
extern std::unique_ptr<Tessaly> g_objTessaly;

// The start of localisation. The language file in the program folder,
// "Language_" + program file name + ".ini" where it exists, else
// "Language.ini", names the storage: lines 2, 3 and 4 each give a value (the
// text after the first "=", or the whole line), and the storage path is
//     program folder + "/Language/" + value 3 + program file name + value 2 + value 4
// e.g. ".../Language/Control_tavlin_DE.csv". Line 1 is not read; line 2 ends
// in the language code ("DE", "EN"). Lines end in CR LF (a bare LF is taken
// as well).
namespace modTessaly {

// The main program's file name, as the language file and the storages use it.
inline const QString ProgramFileName = QStringLiteral("tavlin");

// For the main program, called once at start before any text is asked for:
// creates g_objTessaly (replacing an earlier one), sets its storage path and
// installs it as the text provider of GetString(). Without a language file
// the path stays empty and every text is the German one.
void InitTessaly();

// At the end of the program: GetString() falls back to German again and the
// loader (with its storage) is released.
void TerminateTessaly();

// The same start for a component that holds its own loader (the companion
// controls): sets the loader's storage path from the language file of
// programFileName in programFolder; a failure is logged under product with
// " (Modul modTessaly - Sub InitTessaly)" and leaves the path unset.
void InitTessaly(Tessaly &loader, const QString &programFileName, const QString &product,
                 const QString &programFolder);

// Localises a form or user control of the main program by its objectName
// (g_objTessaly->Load with the keep flag); false without a loader.
bool LoadForm(QWidget *form);

} // namespace modTessaly

namespace modGlobalFunction {

// The language code of the installed localisation: the last two characters
// of line 2 of "Language.ini" in the program folder ("DE", "EN"), or the
// empty text without that file.
QString GetCurrentLocalization();

} // namespace modGlobalFunction
