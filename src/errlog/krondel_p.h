#pragma once

// Internal operations of the error log, the analysis report and the system
// information, exposed for the library's own sources and its tests.
// Components use errlog/krondel.h only.

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace KrondelInternal {

// ---- folders and messages -------------------------------------------------

// Reads "AppPath" or "LogPath" of the product's section (application
// "Krondel"). An empty or missing value shows the missing-setting message
// and gives false. A value naming no existing folder gives the user's
// temporary folder. The folder never ends in a separator.
bool GetRegistryPath(const QString &product, const QString &key, QString &folder);

// The user's temporary folder without a trailing separator.
QString tempFolder();

// Shows one of the library's own boxes: critical icon, OK, title
// "Quorbel - Krondel", lines joined by CR LF (an empty line stays empty).
void showMessage(const QStringList &lines);

// Entries that could not be written anywhere since the start; the first of
// them was told, the others were not. Forgetting starts anew (for tests).
qint64 unwrittenEntries();
void forgetLogFailureTold();

// The lines of the messages that name the support address.
QString supportLineDe();
QString supportLineEn();
QString checkInstallationLineDe();
QString checkInstallationLineEn();

// folder + "/" + name, also for the root folder.
QString joinPath(const QString &folder, const QString &name);

// ---- log file format ------------------------------------------------------

// Decimal, at least five digits, zero-padded, minus sign in front.
QString formatNumber(qint64 value);

// Makes a text safe for the ISO-8859-1 log: the five characters XML
// reserves become entity references, line breaks, tabs and other control
// characters character references (those XML 1.0 forbids become U+FFFD),
// and everything beyond ISO-8859-1 a numeric character reference. The
// result holds only Latin-1 characters.
QString escapeText(const QString &text);

// Same, for the text of an XML comment, which must not hold "--".
QString escapeComment(const QString &text);

// The locale's time separator (":" where it cannot be told).
QString timeSeparator(const QLocale &locale);
// The locale's date separator ("." where it cannot be told).
QString dateSeparator(const QLocale &locale);
// The locale's long time pattern without a time zone.
QString longTimePattern(const QLocale &locale);

// "dd.MM.yyyy" and "HH:mm:ss" with the locale's time separator.
QString logDate(const QDate &date);
QString logTime(const QTime &time, const QLocale &locale);

// The complete new log text: the old text (may be empty) with one entry
// more. The entry's number follows the last entry the old text holds; a
// text that does not end in the closing "</LOG>" is kept whole.
QByteArray appendLogEntry(const QByteArray &oldText, qint32 number, const QString &description,
                          qint32 line, const QString &product, const QString &user);

// The same as a change to the log's end: oldText is the file's last bytes
// (wholeFile: all of it); the first keep bytes of it stay, text follows them.
struct LogAppend
{
    qsizetype keep = 0;
    QByteArray text;
};
LogAppend planLogAppend(const QByteArray &oldText, bool wholeFile, qint32 number,
                        const QString &description, qint32 line, const QString &product,
                        const QString &user);

// An entry's description is cut to this many characters (a character is
// never split) and marked with CutMark.
constexpr qsizetype MaxDescriptionChars = 64 * 1024;
inline constexpr char CutMark[] = " [...]";
QString cutDescription(const QString &description);

// A log that an entry would take past this size becomes the previous log
// (PreviousLogFileName, replacing an older one) and a new log is started.
constexpr qint64 MaxLogBytes = 8 * 1024 * 1024;
inline constexpr char PreviousLogFileName[] = "LogFile.previous.xml";

// ---- system information -----------------------------------------------------

QString GetOSVersion();
QString GetPhysicalMemory();
QString GetProcessorType();
QString GetFreeDiskSpace();
QString GetSystemDir(bool blnWithBackslash);
// One item of the user's locale, by the item numbers the report uses
// (2, 14, 15, 22, 23, 29, 30, 31, 4099); other numbers give "".
QString GetLocaleValue(qint32 lngLCType);
QString GetLocaleValue(qint32 lngLCType, const QLocale &locale);

// The pieces behind them, separated from the machine for tests.
QString osText(const QString &productName, const QString &kernelType, const QString &kernelVersion);
QString megabyteText(double bytes, const QLocale &locale);
// Total and available bytes from the text of /proc/meminfo (0 where missing).
void memoryFromMeminfo(const QByteArray &meminfo, quint64 &total, quint64 &available);
// The first "model name" of the text of /proc/cpuinfo, or "".
QString processorFromCpuinfo(const QByteArray &cpuinfo);

// ---- analysis report --------------------------------------------------------

// Whether the program-folder listing takes a file: the extensions EXE,
// DLL, OCX and OLB in any case, shared libraries (".so", ".so.N") and
// ELF executables.
bool isProgramFile(const QString &path);
// The version a file shows in the report: the numbers of a versioned
// shared library name ("libx.so.1.2" gives "1.2"), otherwise "".
QString fileVersion(const QString &path);
// name ; size Bytes ; created ; version
QString fileLine(const QString &path);
// The creation time in the user's locale: short date, a blank, long time;
// the time is left out at exactly midnight.
QString creationText(const QDateTime &created, const QLocale &locale);

// ---- seams for tests --------------------------------------------------------

// The clock (empty: the real one), the logon name (empty function: the
// real one) and the system folder (empty: the default library folder).
void setClock(std::function<QDateTime()> clock);
void setUserName(std::function<QString()> userName);
void setSystemFolder(const QString &folder);

QDateTime now();
QString userName();

} // namespace KrondelInternal
