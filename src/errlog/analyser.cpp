// The system and component analysis report "AnalyserFile.log".

#include "errlog/krondel.h"
#include "errlog/krondel_p.h"

#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

using namespace KrondelInternal;

namespace {

const QString kReportFileName = QStringLiteral("AnalyserFile.log");

// Carries a file error's number and text from the helpers up to Analyser, which decides whether it
// goes into the error log or a message box.
struct Failure
{
    qint64 number = 0;
    QString description;
};

QString hyphenLine()
{
    return QString(88, QLatin1Char('-'));
}

// The report is single-byte text; what ISO-8859-1 cannot hold (file names
// mostly) is written as a numeric reference so that nothing is lost.
QByteArray toReportBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Up to FF the code point equals the ISO-8859-1 byte, so "ä", U+00E4, becomes the byte E4.
        if (c.unicode() <= 0xFF) {
            out += char(c.unicode());
            continue;
        }
        char32_t cp = c.unicode();
        // A character beyond U+FFFF takes two UTF-16 units. The pair D83D DE00 is joined to
        // U+1F600 and written as the single number 128512, and the extra step skips the low half.
        // A half without its partner is written with its own number.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, text.at(i + 1));
            ++i;
        }
        out += "&#" + QByteArray::number(quint32(cp)) + ';';
    }
    return out;
}

// The CR LF ending is added whatever the platform. Line breaks inside the text pass through
// unchanged, which the memory line of the header relies on.
QByteArray reportLine(const QString &text)
{
    return toReportBytes(text) + "\r\n";
}

QByteArray headerBlock()
{
    const QLocale locale = QLocale();
    const QString date = logDate(now().date());
    const QString time = logTime(now().time(), locale);
    QStringList lines;
    // "+" binds tighter than "<<", so a label and the value added to it form one list entry and
    // thus one line.
    lines << QStringLiteral("----------- Quorbel Krondel-Analyserfile Version 2.0 -----------")
          << QStringLiteral("+++++++++++++++++++++++++++ Erstellt am ") + date +
                 QStringLiteral(" um ") + time + QStringLiteral(" +++++++++++++++++++++++++")
          << QString()
          << QStringLiteral("-------------------------------- Systeminfo Version 2.1 "
                            "--------------------------------")
          << QStringLiteral("Betriebssystem: ") + GetOSVersion()
          // The memory text holds its own line break: lines 6 and 7.
          << QStringLiteral("Totaler physischer RAM-Speicher: ") + GetPhysicalMemory()
          << QStringLiteral("Prozessortyp: ") + GetProcessorType()
          << QStringLiteral("Freier Speicher auf C:\\ für aktuellen Benutzer: ") +
                 GetFreeDiskSpace()
          << hyphenLine() << QStringLiteral("Systemsprache: ") + GetLocaleValue(2)
          << QStringLiteral("Dezimaltrennzeichen: ") + GetLocaleValue(14)
          << QStringLiteral("Tausendertrennzeichen: ") + GetLocaleValue(15)
          << QStringLiteral("Währungstrennzeichen: ") + GetLocaleValue(22)
          << QStringLiteral("Währungstausendertrennzeichen: ") + GetLocaleValue(23)
          << QStringLiteral("Datumstrennzeichen: ") + GetLocaleValue(29)
          << QStringLiteral("Datumsformat (Kurz): ") + GetLocaleValue(31)
          << QStringLiteral("Zeittrennzeichen: ") + GetLocaleValue(30)
          << QStringLiteral("Zeitformat: ") + GetLocaleValue(4099) << QString() << hyphenLine()
          << QStringLiteral("Dateiname:                  Dateigrösse:        Erstellt:             "
                            "Version:")
          << hyphenLine();
    QByteArray out;
    for (const QString &line : lines)
        out += reportLine(line);
    return out;
}

bool writeHeader(const QString &path, Failure &failure)
{
    // The file comes into being complete or not at all. Analyser takes an existing file as proof
    // that the header is there, so a partly written one would never get the rest.
    QSaveFile out(path);
    const QByteArray text = headerBlock();
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        failure = {qint64(out.error()), out.errorString()};
        return false;
    }
    return true;
}

// The values of the product's section beyond its two folders: names of
// files in the system folder. The store lists its keys by name, so the
// folders are passed over by their names rather than by position.
QStringList systemFileNames(const QString &product)
{
    SettingsStore &settings = Services::settings();
    QStringList names;
    for (const QString &key : settings.keys(AppNames::Krondel, product)) {
        if (key.compare(QStringLiteral("AppPath"), Qt::CaseInsensitive) == 0 ||
            key.compare(QStringLiteral("LogPath"), Qt::CaseInsensitive) == 0)
            continue;
        const QVariant value = settings.value(AppNames::Krondel, product, key);
        // INI values with commas read back as lists.
        names << (value.typeId() == QMetaType::QStringList
                      ? value.toStringList().join(QStringLiteral(", "))
                      : value.toString());
    }
    return names;
}

// Gathers the entry's file lines. Stops at the first failure, keeping the
// lines gathered so far.
bool collectFileLines(const QString &programFolder, const QString &product, QByteArray &entry,
                      Failure &failure)
{
    // Takes the files directly in the program folder, hidden ones included, sorted by name without
    // regard to case. Subfolders are not entered.
    const QFileInfoList files =
        QDir(programFolder)
            .entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        if (isProgramFile(file.absoluteFilePath()))
            entry += reportLine(fileLine(file.absoluteFilePath()));
    }

    const QStringList names = systemFileNames(product);
    const QString systemFolder = GetSystemDir(false);
    // Without a system folder the names cannot be located; the entry then ends with the program
    // files and still counts as complete.
    if (systemFolder.isEmpty())
        return true;
    for (const QString &name : names) {
        const QFileInfo info(joinPath(systemFolder, name));
        if (info.isFile()) {
            entry += reportLine(fileLine(info.absoluteFilePath()));
            continue;
        }
        // Reached when the name is not a file. If its parent folder exists, the line below records
        // it as not found and the loop goes on. If the folder is missing too, as for "Sub/x.dll"
        // without a folder Sub, gathering stops.
        if (!QFileInfo(info.absolutePath()).isDir()) {
            // A name in a folder that does not exist is a failure, not a
            // missing file.
            QFile probe(info.absoluteFilePath());
            // With the folder missing this open cannot succeed; it is made to obtain the system's
            // error number and text for the message.
            probe.open(QIODevice::ReadOnly);
            failure = {qint64(probe.error()), probe.errorString()};
            return false;
        }
        // Keeps the four fields of fileLine, with the remark in place of the size and with date
        // and version blank.
        entry += reportLine(name + QStringLiteral(" ; konnte nicht gefunden werden ;  ; "));
    }
    return true;
}

QStringList folderFailureLines(const QString &german, const QString &english)
{
    return {german, checkInstallationLineDe(), QString(), english, checkInstallationLineEn()};
}

} // namespace

namespace KrondelInternal {

// Tries the name first and opens the file only when neither the extension nor a versioned library
// name has decided and the file is executable.
bool isProgramFile(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        // Takes what follows the last dot, in upper case, so "tool.Exe" counts as well.
        const QString ext = name.mid(dot + 1).toUpper();
        if (ext == QLatin1String("EXE") || ext == QLatin1String("DLL") ||
            ext == QLatin1String("OCX") || ext == QLatin1String("OLB") ||
            ext == QLatin1String("SO"))
            return true;
    }
    // For names such as "libx.so.1.2": the text after their last dot is "2", which the list above
    // does not know. Being static, the pattern is built once.
    static const QRegularExpression versionedLibrary(QStringLiteral("\\.so(\\.\\d+)+$"),
                                                     QRegularExpression::CaseInsensitiveOption);
    if (versionedLibrary.match(name).hasMatch())
        return true;
    // Programs carry no extension here: an executable file counts when it
    // is an ELF binary (scripts and data with an x bit do not).
    if (!info.isExecutable())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than four bytes yields fewer and so compares unequal. The literal is split
    // because "E" is a hex digit and would otherwise be read as part of the escape before it.
    return file.read(4) == QByteArrayLiteral("\x7f"
                                             "ELF");
}

// The version comes from the file name, not from the content: "libx.so.1.2.3" gives "1.2.3", while
// "x.dll" and "libx.so" give an empty text and leave the last field of their report line blank.
QString fileVersion(const QString &path)
{
    static const QRegularExpression soVersion(QStringLiteral("\\.so\\.(\\d+(?:\\.\\d+)*)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = soVersion.match(QFileInfo(path).fileName());
    return match.hasMatch() ? match.captured(1) : QString();
}

QString creationText(const QDateTime &created, const QLocale &locale)
{
    // Converted first, because the midnight test below is meant for local time.
    const QDateTime local = created.toLocalTime();
    QString text = locale.toString(local.date(), QLocale::ShortFormat);
    const QTime t = local.time();
    // A time of exactly 00:00:00 is left out and the date stands alone; fractions of a second are
    // not considered.
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0)
        text += QLatin1Char(' ') + locale.toString(t, longTimePattern(locale));
    return text;
}

// Gives name, size in bytes, creation time and version, separated by " ; ". The not-found line in
// collectFileLines follows the same layout, so a change here has to be made there too.
QString fileLine(const QString &path)
{
    const QFileInfo info(path);
    // Not every file system keeps a creation time; the last change is the
    // nearest one there.
    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.lastModified();
    return info.fileName() + QStringLiteral(" ; ") + QString::number(info.size()) +
           QStringLiteral(" Bytes ; ") + creationText(created, QLocale()) + QStringLiteral(" ; ") +
           fileVersion(path);
}

} // namespace KrondelInternal

// Checks the product name and both folders, makes sure the report file exists, then appends one
// entry for the product. The result is true only if every file line was gathered and the entry was
// written and closed without error.
bool clsKrondel::Analyser(const QString &strProduct)
{
    if (strProduct.isEmpty()) {
        showMessage({QStringLiteral("Es wurde kein Produktname übergeben!"), supportLineDe(),
                     QString(), QStringLiteral("Product name has not been specified!"),
                     supportLineEn()});
        return false;
    }

    QString programFolder;
    if (!GetRegistryPath(strProduct, QStringLiteral("AppPath"), programFolder)) {
        showMessage(folderFailureLines(
            QStringLiteral("Es trat ein Fehler beim Bestimmen des Anwendungs-Pfades auf!"),
            QStringLiteral("Error specifying application path!")));
        return false;
    }
    QString logFolder;
    if (!GetRegistryPath(strProduct, QStringLiteral("LogPath"), logFolder)) {
        showMessage(folderFailureLines(
            QStringLiteral("Es trat ein Fehler beim Bestimmen des Logging-Pfades auf!"),
            QStringLiteral("Error specifying logging path!")));
        return false;
    }

    const QString path = joinPath(logFolder, kReportFileName);
    // The header is written once, when the file does not exist yet. Later runs append to the same
    // file, so entries of several runs and products pile up under one header.
    if (!QFileInfo::exists(path)) {
        Failure failure;
        if (!writeHeader(path, failure)) {
            // No box for this one: it ends in the error log like any failure
            // a component's handler catches.
            clsKrondel().ErrLog(
                qint32(failure.number),
                Krondel::errorText(failure.description, QStringLiteral("clsKrondel"),
                                   QStringLiteral("Function"), QStringLiteral("Analyser")),
                0, strProduct);
            return false;
        }
    }

    // Starts with an empty line that sets the entry off from what stands before it.
    QByteArray entry = "\r\n";
    entry += reportLine(QStringLiteral("---------------- Quorbel Krondel-Analyseeintrag für ") +
                        strProduct + QStringLiteral(" ----------------"));
    Failure failure;
    // Even when gathering breaks off, the lines found so far are written below; complete then
    // keeps the method from reporting success.
    const bool complete = collectFileLines(programFolder, strProduct, entry, failure);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // A failure to open or write replaces one from gathering, so the message shows the later
        // error. If only gathering failed, none of the branches applies and its own failure
        // reaches the message unchanged.
        failure = {qint64(file.error()), file.errorString()};
    } else if (file.write(entry) != entry.size()) {
        failure = {qint64(file.error()), file.errorString()};
    } else if (complete) {
        // Buffered data may reach the disk only on closing, so a full disk can first show here.
        // The error is therefore checked after close and not straight after write.
        file.close();
        if (file.error() == QFileDevice::NoError)
            return true;
        failure = {qint64(file.error()), file.errorString()};
    }

    const QString no = QString::number(failure.number);
    showMessage({QStringLiteral("Fehler Nr. ") + no + QStringLiteral(" - ") + failure.description,
                 QStringLiteral("in Krondel.dll (Analyser) aufgetreten!"), supportLineDe(),
                 QString(),
                 QStringLiteral("Error no. ") + no + QStringLiteral(" - ") + failure.description,
                 QStringLiteral("occurred in Krondel.dll (Analyser)!"), supportLineEn()});
    return false;
}
