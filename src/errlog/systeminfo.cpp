// Facts of the machine and of the user's locale for the analysis report.
// None of these passes a failure on: what cannot be read gives an empty
// text or a zero.

#include "errlog/krondel_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSysInfo>

namespace {

// The Debian/Linux counterpart of the system folder: where the shared
// libraries of the system live.
const QString kDefaultSystemFolder = QStringLiteral("/usr/lib");

QString &systemFolderOverride()
{
    static QString s;
    return s;
}

QByteArray readProcFile(const QString &path)
{
    // /proc files report a size of 0, so read until the end.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The run of separator characters after the first field of a date or time
// pattern ("dd.MM.yy" gives ".", "h:mm AP" gives ":").
QString separatorOf(const QString &pattern, const QString &fallback)
{
    bool quoted = false;
    bool seenField = false;
    QString run;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            if (!run.isEmpty())
                break;
            continue;
        }
        if (quoted)
            continue;
        if (c.isLetter()) {
            if (!run.isEmpty())
                break;
            seenField = true;
        } else if (seenField) {
            run += c;
        }
    }
    return run.isEmpty() ? fallback : run;
}

} // namespace

namespace KrondelInternal {

void setSystemFolder(const QString &folder)
{
    systemFolderOverride() = folder;
}

QString osText(const QString &productName, const QString &kernelType, const QString &kernelVersion)
{
    QString text = productName.trimmed();
    if (text.isEmpty() || text.compare(QStringLiteral("unknown"), Qt::CaseInsensitive) == 0)
        text = QStringLiteral("Unbekanntes Betriebssystem");
    // The kernel stands where the service pack stood: in parentheses.
    QString kernel = kernelType.trimmed();
    if (!kernel.isEmpty())
        kernel[0] = kernel.at(0).toUpper();
    const QString version = kernelVersion.trimmed();
    if (!version.isEmpty())
        kernel = kernel.isEmpty() ? version : kernel + QLatin1Char(' ') + version;
    if (!kernel.isEmpty())
        text += QStringLiteral(" (") + kernel + QLatin1Char(')');
    return text;
}

QString GetOSVersion()
{
    return osText(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

QString megabyteText(double bytes, const QLocale &locale)
{
    // "##.00": no digit before the separator below one megabyte.
    QString text = QString::number(bytes / 1024.0 / 1024.0, 'f', 2);
    if (text.startsWith(QStringLiteral("0.")))
        text.remove(0, 1);
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text + QStringLiteral(" MB");
}

void memoryFromMeminfo(const QByteArray &meminfo, quint64 &total, quint64 &available)
{
    total = 0;
    available = 0;
    quint64 free = 0;
    bool haveAvailable = false;
    for (const QByteArray &line : meminfo.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon).trimmed();
        QByteArray value = line.mid(colon + 1).trimmed();
        quint64 factor = 1;
        if (value.endsWith(" kB")) {
            value.chop(3);
            factor = 1024;
        }
        bool ok = false;
        const quint64 n = value.trimmed().toULongLong(&ok) * factor;
        if (!ok)
            continue;
        if (key == "MemTotal") {
            total = n;
        } else if (key == "MemAvailable") {
            available = n;
            haveAvailable = true;
        } else if (key == "MemFree") {
            free = n;
        }
    }
    // Old kernels give no MemAvailable; free memory is the nearest figure.
    if (!haveAvailable)
        available = free;
}

QString GetPhysicalMemory()
{
    quint64 total = 0;
    quint64 available = 0;
    memoryFromMeminfo(readProcFile(QStringLiteral("/proc/meminfo")), total, available);
    const QLocale locale = QLocale();
    return megabyteText(double(total), locale) + QStringLiteral("\r\nDavon noch frei : ") +
           megabyteText(double(available), locale);
}

QString processorFromCpuinfo(const QByteArray &cpuinfo)
{
    for (const QByteArray &line : cpuinfo.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        if (line.left(colon).trimmed() == "model name")
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return {};
}

QString GetProcessorType()
{
    return processorFromCpuinfo(readProcFile(QStringLiteral("/proc/cpuinfo")));
}

QString GetFreeDiskSpace()
{
    // The volume of the home folder stands for drive C:.
    const QStorageInfo storage(QDir::homePath());
    const qint64 bytes = storage.isValid() && storage.isReady() ? storage.bytesAvailable() : 0;
    return megabyteText(double(qMax<qint64>(bytes, 0)), QLocale());
}

QString GetSystemDir(bool blnWithBackslash)
{
    const QString folder =
        systemFolderOverride().isEmpty() ? kDefaultSystemFolder : systemFolderOverride();
    if (!QFileInfo(folder).isDir())
        return {};
    QString text = QDir::cleanPath(folder);
    if (blnWithBackslash && !text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

QString timeSeparator(const QLocale &locale)
{
    return separatorOf(locale.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
}

QString dateSeparator(const QLocale &locale)
{
    return separatorOf(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("."));
}

QString longTimePattern(const QLocale &locale)
{
    // Qt's long form names the time zone ("t"); the time pattern of the
    // report is hours, minutes and seconds only.
    const QString pattern = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) {
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
            while (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('t'))
                ++i;
            continue;
        }
        out += c;
    }
    return out.trimmed();
}

QString GetLocaleValue(qint32 lngLCType)
{
    return GetLocaleValue(lngLCType, QLocale());
}

QString GetLocaleValue(qint32 lngLCType, const QLocale &locale)
{
    switch (lngLCType) {
    case 2: { // name of the language
        const QString language = locale.nativeLanguageName();
        if (language.isEmpty())
            return QLocale::languageToString(locale.language());
        const QString territory = locale.nativeTerritoryName();
        return territory.isEmpty() ? language
                                   : language + QStringLiteral(" (") + territory + QLatin1Char(')');
    }
    // Qt keeps no separate separators for money amounts; its currency
    // texts use the number separators.
    case 14:
    case 22:
        return locale.decimalPoint();
    case 15:
    case 23:
        return locale.groupSeparator();
    case 29:
        return dateSeparator(locale);
    case 30:
        return timeSeparator(locale);
    case 31:
        return locale.dateFormat(QLocale::ShortFormat);
    case 4099:
        return longTimePattern(locale);
    default:
        return {};
    }
}

} // namespace KrondelInternal
