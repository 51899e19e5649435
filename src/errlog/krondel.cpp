#include "errlog/krondel.h"
#include "errlog/krondel_p.h"

#include "platform/appfolders.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStorageInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString kTitle = QStringLiteral("Quorbel - Krondel");
const QString kLogFileName = QStringLiteral("LogFile.xml");
const QString kDefaultSupportMail = QStringLiteral("support@tavlin.example");
const QByteArray kCrLf = QByteArrayLiteral("\r\n");
const QByteArray kLogEnd = QByteArrayLiteral("</LOG>");
// How long a writer waits for another program's write: attempts and the
// pause between them (about five seconds in all, for a disk slow to sync).
constexpr int kLockAttempts = 250;
constexpr int kLockPauseMs = 20;
// How much of the log's end is read first, and at most while looking for
// its last entry (a log not of our layout may have none).
constexpr qint64 kTailBytes = 64 * 1024;
constexpr qint64 kMaxTailBytes = 4 * 1024 * 1024;

std::function<QDateTime()> &clockOverride()
{
    static std::function<QDateTime()> f;
    return f;
}

std::function<QString()> &userOverride()
{
    static std::function<QString()> f;
    return f;
}

struct Failure
{
    qint64 number = 0;
    QString description;
    // What the system said (errno), 0 when unknown; locked: another
    // program held the log, or its lock could not be taken.
    int systemError = 0;
    bool locked = false;
};

Failure fileFailure(const QFileDevice &file)
{
    return {qint64(file.error()), file.errorString(), errno};
}

// Whether this start of the program told already that its log cannot be
// written, and how many entries could not be written since.
std::atomic<bool> g_logFailureTold{false};
std::atomic<qint64> g_unwrittenEntries{0};

// Why the log in folder cannot be written, in words in the user's language.
QString failureReason(const QString &folder, const Failure &failure)
{
    const QStorageInfo drive(folder);
    if (drive.isValid() && drive.isReadOnly())
        return GetString(9291, QStringLiteral("Sein Datenträger ist schreibgeschützt."));
    if (failure.systemError == ENOSPC || failure.systemError == EDQUOT ||
        (drive.isValid() && drive.bytesAvailable() == 0))
        return GetString(9292, QStringLiteral("Auf seinem Datenträger ist kein Platz mehr frei."));
    if (failure.locked)
        return GetString(9293, QStringLiteral("Ein anderes Programm hält es gesperrt."));
    return GetString(9294, QStringLiteral("Die Datei oder ihr Ordner lässt sich nicht "
                                          "beschreiben."));
}

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || isLineBreak(c);
}

// The number of the last "</ErrNNNNN>" line before `end`, or -1 when there is none.
qint64 lastEntryNumber(const QByteArray &text, qsizetype end)
{
    const QByteArray tag = QByteArrayLiteral("</Err");
    qsizetype from = end - tag.size();
    while (from >= 0) {
        const qsizetype pos = text.lastIndexOf(tag, from);
        if (pos < 0)
            break;
        from = pos - 1;
        if (pos > 0 && !isLineBreak(text.at(pos - 1)))
            continue;
        qsizetype i = pos + tag.size();
        const qsizetype digitsStart = i;
        if (i < end && text.at(i) == '-')
            ++i;
        while (i < end && text.at(i) >= '0' && text.at(i) <= '9')
            ++i;
        if (i >= end || text.at(i) != '>')
            continue;
        if (i + 1 < end && !isLineBreak(text.at(i + 1)))
            continue;
        bool ok = false;
        const qint64 n = text.mid(digitsStart, i - digitsStart).toLongLong(&ok);
        if (ok && n >= 0)
            return n;
    }
    return -1;
}

// Appends one entry to the log in `folder`. The file is replaced whole and
// only once the new text is complete, so a failure leaves the old log.
bool writeEntry(const QString &folder, qint32 number, const QString &description, qint32 line,
                const QString &product, const QString &user, Failure &failure)
{
    const QString path = KrondelInternal::joinPath(folder, kLogFileName);

    // Another program (a second instance, a component) may be between its
    // read and its replace: without the lock one of the two entries would
    // be lost while both writes report success.
    QLockFile lock(path + QStringLiteral(".lock"));
    bool locked = false;
    for (int attempt = 0; attempt < kLockAttempts && !locked; ++attempt) {
        locked = lock.tryLock(0);
        if (locked || lock.error() != QLockFile::LockFailedError)
            break;
        Services::events().wait(kLockPauseMs);
    }
    if (!locked) {
        failure = {qint64(QFileDevice::OpenError),
                   lock.error() == QLockFile::LockFailedError
                       ? QStringLiteral("The log is in use by another program: ") + path
                       : QStringLiteral("The log cannot be locked: ") + path,
                   errno, lock.error() == QLockFile::LockFailedError};
        return false;
    }

    // Only the log's end is read and written: its closing line and the
    // number of its last entry. An entry then costs the same however long
    // the log has grown.
    QByteArray tail;
    qint64 tailStart = 0;
    QFile file(path);
    // A pipe or a device at the log's name is never opened: the open would
    // wait for a writer, and the program with it.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        failure = {qint64(QFileDevice::OpenError),
                   QStringLiteral("The log is not a regular file: ") + path};
        return false;
    }
    if (info.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            failure = fileFailure(file);
            return false;
        }
        const qint64 size = file.size();
        for (qint64 window = kTailBytes;; window *= 4) {
            tailStart = qMax<qint64>(0, size - window);
            if (!file.seek(tailStart)) {
                failure = fileFailure(file);
                return false;
            }
            tail = file.read(size - tailStart);
            if (file.error() != QFileDevice::NoError) {
                failure = fileFailure(file);
                return false;
            }
            if (tailStart == 0 || window >= kMaxTailBytes ||
                lastEntryNumber(tail, tail.size()) >= 0)
                break;
        }
        file.close();
    }

    KrondelInternal::LogAppend plan = KrondelInternal::planLogAppend(
        tail, tailStart == 0, number, description, line, product, user);
    if (tailStart + plan.keep + plan.text.size() > KrondelInternal::MaxLogBytes &&
        (tailStart > 0 || !tail.isEmpty())) {
        // The log would grow past its bound: it becomes the previous log
        // (whole and valid as it is) and the entry starts a new one.
        const QString previous =
            KrondelInternal::joinPath(folder, QLatin1String(KrondelInternal::PreviousLogFileName));
        if (::rename(QFile::encodeName(path).constData(),
                     QFile::encodeName(previous).constData()) != 0) {
            failure = {qint64(QFileDevice::RenameError),
                       QStringLiteral("The log cannot be renamed to ") + previous};
            return false;
        }
        tail.clear();
        tailStart = 0;
        plan = KrondelInternal::planLogAppend({}, true, number, description, line, product, user);
    }

    // Unbuffered: a write that fails leaves nothing behind in a buffer that
    // a later seek or resize would try to write again.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        failure = fileFailure(file);
        return false;
    }
    const qint64 at = tailStart + plan.keep;
    const QByteArray oldEnd = tail.mid(plan.keep);
    const qint64 oldSize = at + oldEnd.size();
    // The part of the new text beyond the old end goes first: only it needs
    // new room on the disk, and while it is written the log still ends with
    // its closing line. The old end is overwritten once that part is there.
    const qint64 head = qMin<qint64>(oldEnd.size(), plan.text.size());
    const QByteArray beyond = plan.text.mid(head);
    const bool written = file.seek(at + head) && file.write(beyond) == beyond.size() &&
                         file.seek(at) && file.write(plan.text.constData(), head) == head &&
                         file.resize(at + plan.text.size());
    if (!written) {
        failure = fileFailure(file);
        // Back to the old size and the old end, so the log stays as it was.
        if (file.resize(oldSize) && file.seek(at))
            file.write(oldEnd);
        return false;
    }
    return true;
}

} // namespace

namespace KrondelInternal {

void setClock(std::function<QDateTime()> clock)
{
    clockOverride() = std::move(clock);
}
void setUserName(std::function<QString()> userName)
{
    userOverride() = std::move(userName);
}

QDateTime now()
{
    if (clockOverride())
        return clockOverride()();
    return QDateTime::currentDateTime();
}

QString userName()
{
    if (userOverride())
        return userOverride()();
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name;
}

QString tempFolder()
{
    // The user's private folder only: never the shared one, where another
    // user could plant a link in the log's place.
    QString folder = AppFolders::tempFolder();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString supportLineDe()
{
    return QStringLiteral("Bitte verständigen Sie Quorbel (") + Krondel::supportAddress() +
           QStringLiteral(").");
}

QString supportLineEn()
{
    return QStringLiteral("Please inform Quorbel (") + Krondel::supportAddress() +
           QStringLiteral(").");
}

void forgetLogFailureTold()
{
    g_logFailureTold = false;
    g_unwrittenEntries = 0;
}

qint64 unwrittenEntries()
{
    return g_unwrittenEntries;
}

void showMessage(const QStringList &lines)
{
    Services::messages().show(lines.join(QStringLiteral("\r\n")), MessageService::Icon::Critical,
                              MessageService::Buttons::Ok, kTitle);
}

QString checkInstallationLineDe()
{
    return QStringLiteral("Bitte prüfen Sie ob die Anwendung fehlerfrei installiert wurde und "
                          "verständigen Sie bei weiteren Problemen Quorbel (") +
           Krondel::supportAddress() + QStringLiteral(").");
}

QString checkInstallationLineEn()
{
    return QStringLiteral("Please check whether the application has been installed correctly and "
                          "please inform Quorbel (") +
           Krondel::supportAddress() + QStringLiteral(") if you encounter further problems.");
}

bool GetRegistryPath(const QString &product, const QString &key, QString &folder)
{
    const QString value = Services::settings().text(AppNames::Krondel, product, key);
    if (value.isEmpty()) {
        showMessage({QStringLiteral("Kein Eintag in Windows-Registry gefunden!"),
                     checkInstallationLineDe(), QString(),
                     QStringLiteral("No entry found in Windows-Registry!"),
                     checkInstallationLineEn()});
        return false;
    }
    const QFileInfo info(value);
    if (!info.isDir()) {
        // A folder that is gone sends the output to the temporary folder.
        folder = tempFolder();
        return !folder.isEmpty();
    }
    folder = QDir::cleanPath(info.absoluteFilePath());
    return true;
}

QString formatNumber(qint64 value)
{
    const QString digits = QString::number(value < 0 ? -value : value);
    const QString padded = digits.rightJustified(5, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + padded : padded;
}

QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    const auto reference = [&out](char32_t cp) {
        out += QStringLiteral("&#") + QString::number(quint32(cp)) + QLatin1Char(';');
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t cp = text.at(i).unicode();
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        } else if (QChar::isSurrogate(cp)) {
            cp = 0xFFFD; // a lone half of a pair is no character
        }
        switch (cp) {
        case '&':
            out += QStringLiteral("&amp;");
            continue;
        case '<':
            out += QStringLiteral("&lt;");
            continue;
        case '>':
            out += QStringLiteral("&gt;");
            continue;
        case '"':
            out += QStringLiteral("&quot;");
            continue;
        case '\'':
            out += QStringLiteral("&apos;");
            continue;
        case '\t':
        case '\n':
        case '\r':
            reference(cp);
            continue; // keeps each entry on its three lines
        default:
            break;
        }
        if (cp < 0x20 || cp == 0xFFFE || cp == 0xFFFF)
            reference(0xFFFD); // not allowed in XML 1.0, not even as a reference
        else if ((cp >= 0x7F && cp <= 0x9F) || cp > 0xFF)
            reference(cp);
        else
            out += QChar(char16_t(cp));
    }
    return out;
}

QString escapeComment(const QString &text)
{
    QString out = escapeText(text);
    out.replace(QLatin1Char('-'), QStringLiteral("&#45;"));
    return out;
}

QString logDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString logTime(const QTime &time, const QLocale &locale)
{
    const QString sep = timeSeparator(locale);
    const auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    return two(time.hour()) + sep + two(time.minute()) + sep + two(time.second());
}

QByteArray appendLogEntry(const QByteArray &oldText, qint32 number, const QString &description,
                          qint32 line, const QString &product, const QString &user)
{
    const LogAppend plan = planLogAppend(oldText, true, number, description, line, product, user);
    return oldText.left(plan.keep) + plan.text;
}

QString cutDescription(const QString &description)
{
    if (description.size() <= MaxDescriptionChars)
        return description;
    qsizetype end = MaxDescriptionChars;
    if (description.at(end - 1).isHighSurrogate())
        --end; // the pair stays whole: it goes with the cut part
    return description.left(end) + QLatin1String(CutMark);
}

LogAppend planLogAppend(const QByteArray &oldText, bool wholeFile, qint32 number,
                        const QString &description, qint32 line, const QString &product,
                        const QString &user)
{
    const QLocale locale = QLocale();
    LogAppend plan;
    QByteArray &text = plan.text;

    qsizetype end = oldText.size();
    while (end > 0 && isBlank(oldText.at(end - 1)))
        --end;
    if (end == 0 && wholeFile) {
        // No log yet, or one without any text: start with the header.
        const QString date = logDate(now().date());
        const QString time = logTime(now().time(), locale);
        const QStringList header = {
            QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
            QStringLiteral("<!-- Quorbel XML-Krondel-Logfile Version 2.0 -->"),
            QStringLiteral("<!-- ") +
                GetString(9187, QStringLiteral("Erstellt für %1")).arg(escapeComment(product)) +
                QStringLiteral(" -->"),
            QStringLiteral("<!-- ") +
                GetString(9188, QStringLiteral("Erstellt am %1 um %2")).arg(date, time) +
                QStringLiteral(" -->"),
            QStringLiteral("<LOG>")};
        for (const QString &l : header)
            text += l.toLatin1() + kCrLf;
    } else {
        const qsizetype closeAt = end - kLogEnd.size();
        if (closeAt >= 0 && oldText.mid(closeAt, kLogEnd.size()) == kLogEnd &&
            (closeAt == 0 || isLineBreak(oldText.at(closeAt - 1)))) {
            // Everything before the closing line stays byte for byte.
            plan.keep = closeAt;
        } else {
            // Not our layout: keep all of it and go on after it.
            plan.keep = oldText.size();
            if (oldText.isEmpty() || !isLineBreak(oldText.back()))
                text += kCrLf;
        }
    }

    const qint64 last = lastEntryNumber(oldText, plan.keep);
    const QString n = formatNumber(last < 0 ? 0 : last + 1);
    const QString date = logDate(now().date());
    const QString time = logTime(now().time(), locale);
    const QString entry =
        QStringLiteral("<ErrNum>") + formatNumber(number) + QStringLiteral("</ErrNum><ErrLine>") +
        formatNumber(line) + QStringLiteral("</ErrLine><ErrDescr>") +
        escapeText(cutDescription(description)) + QStringLiteral("</ErrDescr><Date>") + date +
        QStringLiteral("</Date><Time>") + time + QStringLiteral("</Time><User>") +
        escapeText(user) + QStringLiteral("</User><Product>") + escapeText(product) +
        QStringLiteral("</Product>");
    text += (QStringLiteral("<Err") + n + QLatin1Char('>')).toLatin1() + kCrLf;
    text += entry.toLatin1() + kCrLf;
    text += (QStringLiteral("</Err") + n + QLatin1Char('>')).toLatin1() + kCrLf;
    text += kLogEnd + kCrLf;
    return plan;
}

} // namespace KrondelInternal

using namespace KrondelInternal;

bool clsKrondel::ErrLog(qint32 lngErrNumber, const QString &strErrDescription, qint32 lngErrLine,
                        const QString &strProduct)
{
    if (strProduct.isEmpty()) {
        showMessage({QStringLiteral("Es wurde kein Produktname übergeben!"), supportLineDe(),
                     QString(), QStringLiteral("Product name has not been specified!"),
                     supportLineEn()});
        return false;
    }

    QString folder;
    if (!GetRegistryPath(strProduct, QStringLiteral("LogPath"), folder)) {
        showMessage({QStringLiteral("Es trat ein Fehler beim Bestimmen des Logging-Pfades auf!"),
                     checkInstallationLineDe(), QString(),
                     QStringLiteral("Error specifying logging path!"), checkInstallationLineEn()});
        return false;
    }

    // Pending events run before the log is read, never between reading and
    // writing: an entry logged meanwhile is already in the file we read.
    Services::events().processEvents();

    const QString user = userName();
    Failure failure;
    if (writeEntry(folder, lngErrNumber, strErrDescription, lngErrLine, strProduct, user, failure))
        return true;

    // A log folder that cannot be written, or a log that stays locked, keeps
    // its old log untouched; the entry goes to the temporary folder, where a
    // missing folder sends it too.
    const QString temp = tempFolder();
    Failure tempFailure;
    if (!temp.isEmpty() && QDir::cleanPath(folder) != temp &&
        writeEntry(temp, lngErrNumber, strErrDescription, lngErrLine, strProduct, user,
                   tempFailure))
        return true;

    // A log that cannot be written fails every entry after it the same
    // way (a disk turned read-only, a full one): told once per start, in
    // words, and the entries after that are only counted.
    ++g_unwrittenEntries;
    if (g_logFailureTold.exchange(true))
        return false;
    showMessage({GetString(9290, QStringLiteral("Das Fehlerprotokoll %1 kann nicht geschrieben "
                                                "werden."))
                     .arg(QDir::toNativeSeparators(joinPath(folder, kLogFileName))),
                 failureReason(folder, failure),
                 GetString(9295, QStringLiteral("Weitere Fehler, die nicht ins Protokoll "
                                                "geschrieben werden können, werden bis zum "
                                                "nächsten Start nicht mehr gemeldet."))});
    return false;
}

namespace Krondel {
QString errorText(const QString &description, const QString &module, const QString &kind,
                  const QString &procedure)
{
    return description + errorPlace(module, kind, procedure);
}
QString errorPlace(const QString &module, const QString &kind, const QString &procedure)
{
    return QStringLiteral(" (") + moduleWord() + QLatin1Char(' ') + module + QStringLiteral(" - ") +
           kind + QLatin1Char(' ') + procedure + QLatin1Char(')');
}
QString moduleWord()
{
    return GetString(9186, QStringLiteral("Modul"));
}
bool hasErrorPlace(const QString &description)
{
    return description.contains(QStringLiteral(" (") + moduleWord() + QLatin1Char(' '));
}
QString withoutErrorPlace(const QString &description)
{
    const qsizetype place =
        description.lastIndexOf(QStringLiteral(" (") + moduleWord() + QLatin1Char(' '));
    return (place >= 0 ? description.left(place) : description).trimmed();
}
bool logError(qint32 number, const QString &description, qint32 line, const QString &product)
{
    return clsKrondel().ErrLog(number, description, line, product);
}
bool logError(qint32 number, const QString &description, const QString &module, const QString &kind,
              const QString &procedure, const QString &product)
{
    return logError(number, errorText(description, module, kind, procedure), 0, product);
}
QString supportAddress()
{
    const QString mail = Services::settings().text(AppNames::Krondel, QStringLiteral("Krondel"),
                                                   QStringLiteral("SupportMail"));
    return mail.isEmpty() ? kDefaultSupportMail : mail;
}
} // namespace Krondel
