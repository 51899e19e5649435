/*
 * Locates the localisation storage through a small language file and connects the main program's
 * texts to it. The start without arguments creates the global loader, has the other overload set
 * its storage path, then installs a text provider that reads the global on every call. Read
 * failures and files with too few lines end in the localisation log, while a missing file is
 * passed over silently.
 */
#include "shared/modtessaly.h"
#include "platform/boundedread.h"

#include "errlog/krondel.h"
#include "localisation/localisationlog.h"
#include "localisation/storages/cp1252.h"
#include "platform/appfolders.h"
#include "platform/services.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

std::unique_ptr<Tessaly> g_objTessaly;

namespace {

constexpr qint32 ErrSubscript = 9;
constexpr qint32 ErrPastEnd = 62;
constexpr qint32 ErrFileAccess = 75;

// The lines of a language file; false with an error number when it cannot
// be read.
bool readLines(const QString &path, QStringList &lines, qint32 &number, QString &description)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        number = ErrFileAccess;
        description = QStringLiteral("Path/File access error (") + path + QLatin1Char(')');
        return false;
    }
    QByteArray bytes;
    if (!BoundedRead::readAll(file, BoundedRead::LanguageBytes, bytes)) {
        number = 7;
        description = QStringLiteral("Language file larger than %1 MB, not read (")
                          .arg(BoundedRead::LanguageBytes / BoundedRead::MiB) +
                      path + QLatin1Char(')');
        return false;
    }
    QString text = Cp1252::decode(bytes);
    // Without this a CR would stay at the end of each value and end up inside the storage path. A
    // final line break yields one more, empty element, and an empty file yields one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines = text.split(QLatin1Char('\n'));
    return true;
}

QString valueOf(const QString &line)
{
    // Only the first "=" splits, so "a=b=c" gives "b=c", and "a=" gives an empty value.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.mid(eq + 1);
}

} // namespace

namespace modTessaly {

void InitTessaly(Tessaly &loader, const QString &programFileName, const QString &product,
                 const QString &programFolder)
{
    QString file =
        programFolder + QStringLiteral("/Language_") + programFileName + QStringLiteral(".ini");
    if (!QFileInfo(file).isFile()) {
        file = programFolder + QStringLiteral("/Language.ini");
        if (!QFileInfo(file).isFile())
            return;
    }
    QStringList lines;
    qint32 number = 0;
    QString description;
    if (readLines(file, lines, number, description)) {
        // Indices 1 to 3 are read below, so fewer than four elements must be caught here.
        if (lines.size() < 4) {
            number = ErrSubscript;
            description = QStringLiteral("Subscript out of range (") + file + QLatin1Char(')');
        } else {
            // The file's order is not the path's order: with "x", "a=_DE", "b=Control_", "c=.csv"
            // and "tavlin", the name becomes "Control_" + "tavlin" + "_DE" + ".csv".
            loader.setLocalizeStoragePath(programFolder + QStringLiteral("/Language/") +
                                          valueOf(lines.at(2)) + programFileName +
                                          valueOf(lines.at(1)) + valueOf(lines.at(3)));
            return;
        }
    }
    // Both failures arrive here, with number and description already set by readLines or the
    // length check.
    LocalisationLog::write(number,
                           Krondel::errorText(description, QStringLiteral("modTessaly"),
                                              QStringLiteral("Sub"), QStringLiteral("InitTessaly")),
                           __LINE__, product);
}

void InitTessaly()
{
    g_objTessaly = std::make_unique<Tessaly>();
    InitTessaly(*g_objTessaly, ProgramFileName, QStringLiteral("Tavlin V2"),
                AppFolders::programFolder());
    // Nothing is captured, so the provider follows a replaced loader and returns the German text
    // once there is none.
    Services::setTextProvider([](int number, const QString &german) {
        return g_objTessaly ? g_objTessaly->GetString(number, german) : german;
    });
}

void TerminateTessaly()
{
    // The provider is detached before the loader is destroyed, so no text request can reach it
    // during its release.
    Services::setTextProvider(nullptr);
    g_objTessaly.reset();
}

bool LoadForm(QWidget *form)
{
    if (!g_objTessaly || !form)
        return false;
    return g_objTessaly->Load(form->objectName(), form, true);
}

} // namespace modTessaly

namespace modGlobalFunction {

QString GetCurrentLocalization()
{
    // Only the general file is consulted here, not the program's own one that InitTessaly prefers.
    const QString file = AppFolders::programFolder() + QStringLiteral("/Language.ini");
    if (!QFileInfo(file).isFile())
        return {};
    QStringList lines;
    qint32 number = 0;
    QString description;
    if (readLines(file, lines, number, description)) {
        // A file of one line has no second line to read.
        if (lines.size() >= 2)
            return lines.at(1).right(2);
        // Reached by a single line without a line break; with one, the second element is empty and
        // the result is empty without a log entry.
        number = ErrPastEnd;
        description = QStringLiteral("Input past end of file");
    }
    LocalisationLog::write(number,
                           Krondel::errorText(description, QStringLiteral("modGlobalFunction"),
                                              QStringLiteral("Function"),
                                              QStringLiteral("GetCurrentLocalization")),
                           __LINE__, QStringLiteral("Tavlin V2"));
    return {};
}

} // namespace modGlobalFunction
