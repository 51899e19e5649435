#pragma once

#include <QString>
#include <QtGlobal>

// The error log. Every component appends its failures to one XML log
// "LogFile.xml" in the log folder its settings name (application
// "Krondel", section = product name, value "LogPath"), and the bug report
// asks for a system and component analysis "AnalyserFile.log".
//
// The object keeps no state; create one where needed, as many as you like.
class clsKrondel
{
public:
    // Appends one entry. Never throws and never passes a failure on: a
    // failure ends in a message box (title "Quorbel - Krondel") and false.
    // The log is replaced whole through a temporary file, so it is either
    // the old one or the old one plus the entry. Writers of all programs
    // take turns through the lock file "LogFile.xml.lock" beside the log,
    // waiting about five seconds at most; a log folder that is missing or
    // cannot be written, or a log that stays locked, sends the entry to the
    // temporary folder. A description is cut at 64 Ki characters; a log
    // that would grow past 8 MiB is kept as "LogFile.previous.xml" (an
    // older one goes) and a new "LogFile.xml" is started.
    bool ErrLog(qint32 lngErrNumber, const QString &strErrDescription, qint32 lngErrLine,
                const QString &strProduct);

    // Appends the product's block to "AnalyserFile.log" (with the machine
    // header when the file is new).
    bool Analyser(const QString &strProduct);
};

// The error pair of operations that can fail: number and description
// (with the module suffix).
struct ErrPair
{
    qint32 lngErrNo = 0;
    QString strErrDescr;

    bool isSet() const { return lngErrNo != 0 || !strErrDescr.isEmpty(); }
    void clear()
    {
        lngErrNo = 0;
        strErrDescr.clear();
    }
};

namespace Krondel {

// description + " (Modul " + module + " - " + kind + " " + procedure + ")",
// kind being "Sub", "Function" or "Property"; "Modul" is the word of the
// program's language (moduleWord()).
QString errorText(const QString &description, const QString &module, const QString &kind,
                  const QString &procedure);
// The place alone: " (Modul " + module + " - " + kind + " " + procedure + ")".
QString errorPlace(const QString &module, const QString &kind, const QString &procedure);
QString moduleWord();
// Whether a description already ends with the place errorText() adds.
bool hasErrorPlace(const QString &description);
// The description without that place, for the user (the place is the
// log's).
QString withoutErrorPlace(const QString &description);

// The usual end of an error handler: one entry under the product name.
bool logError(qint32 number, const QString &description, qint32 line = 0,
              const QString &product = QStringLiteral("Tavlin V2"));

// Same, building the text with errorText().
bool logError(qint32 number, const QString &description, const QString &module, const QString &kind,
              const QString &procedure, const QString &product = QStringLiteral("Tavlin V2"));

// The support address shown in the log's own messages (a setting of the
// library: application "Krondel", section "Krondel", value "SupportMail").
QString supportAddress();

} // namespace Krondel
