#pragma once

#include "errlog/krondel.h"

#include <QString>

class QUrl;
class QWidget;

class QWidget;
class Tessaly;

// What every part of the DVD look-up component shares: the component-wide
// settings that the controls' properties write, the component's own
// localisation loader, its error log entries and its message boxes.
namespace Brenvik {

inline const QString Product = QStringLiteral("Brenvik");
// The component's file name, as its language storages use it
// ("Language/String_brenvik_DE.csv").
inline const QString ProgramFileName = QStringLiteral("brenvik");

// modGlobalSettings: one set for all controls of the component.
struct GlobalSettings
{
    QString g_strDVDArchivDBPath;
    QString g_strDVDArchivTemplateFile;
    QString g_strDVDArchivTemplateImagePath;
    QString g_strSearchLanguage;
};
GlobalSettings &globals();

// The loader is made when the first control starts and released when the
// last one ends; a control in between makes a new one (as at its start).
void acquireLoader();
void releaseLoader();
Tessaly *loader();
int loaderUsers();

// Text number of the component's own storage, German fallback.
QString text(int number, const QString &german);
// Localises a form of the component by its objectName, keeping design texts.
void localise(QWidget *form);

// One error log entry under the component's name.
void logError(qint32 number, const QString &description, const QString &module, const QString &kind,
              const QString &procedure);

bool isGerman(const QString &language);

// A web page in the user's browser; the user is told when none took it.
void openWeb(const QUrl &address, QWidget *parent = nullptr);

} // namespace Brenvik
