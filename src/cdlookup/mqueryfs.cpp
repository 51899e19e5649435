#include "cdlookup/mqueryfs.h"

#include "errlog/krondel.h"
#include "localisation/storages/cp1252.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

void logFs(const QString &description, const QString &procedure)
{
    Krondel::logError(13, description, QStringLiteral("mQueryFS"), QStringLiteral("Function"),
                      procedure, QStringLiteral("Halvane"));
}

bool hexByte(const QString &text, int &value)
{
    static const QRegularExpression twoHex(QStringLiteral("\\A[0-9a-fA-F]{2}\\z"));
    if (!twoHex.match(text).hasMatch())
        return false;
    value = text.toInt(nullptr, 16);
    return true;
}

QString folderOf(const QString &root, const QString &category)
{
    QString path = root;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + category;
}

// Whether path names a regular file, itself or through links.
bool isRegularFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

// Missing, locked or unreadable files read as "", and so does anything
// that is no regular file (a link to a device or a pipe never ends) or
// grows past the cap while it is read.
QString readWhole(const QString &path)
{
    // Not blocking: opening a pipe would wait for a writer.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxFileBytes) {
        ::close(fd);
        return {};
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(st.st_size));
    char block[64 * 1024];
    for (;;) {
        const qint64 n = f.read(block, sizeof block);
        if (n < 0)
            return {};
        if (n == 0)
            break;
        if (bytes.size() + n > MaxFileBytes)
            return {};
        bytes.append(block, qsizetype(n));
    }
    return Cp1252::decode(bytes);
}

QString cleanLine(QString line)
{
    qsizetype end = line.size();
    while (end > 0 &&
           (line.at(end - 1) == QLatin1Char(' ') || line.at(end - 1) == QLatin1Char('\r')))
        --end;
    line.truncate(end);
    return line;
}

// The lines of the disc's entry (see the header), or false.
bool entryLines(const QString &root, const QString &category, const QString &fileName,
                const QString &discId, const QString &endMarker, bool unixLayout,
                QStringList &lines)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')))
        return false;
    const QString text = readWhole(folderOf(root, category) + QLatin1Char('/') + fileName);
    if (text.isEmpty() || discId.isEmpty())
        return false;
    const qsizetype at = text.indexOf(discId);
    if (at < 0)
        return false;
    QString part = text;
    if (!unixLayout) {
        const qsizetype end = text.indexOf(endMarker, at);
        if (end < 0)
            return false;
        part = text.mid(at, end + endMarker.size() - at);
    }
    for (const QString &line : part.split(QLatin1Char('\n')))
        lines << cleanLine(line);
    if (!unixLayout)
        lines.removeFirst();
    return true;
}

} // namespace

namespace mQueryFS {

QString GetPossibleFile(const QString &root, const QString &category, const QString &discId,
                        bool unixLayout)
{
    int first = 0;
    if (!hexByte(discId.left(2), first)) {
        logFs(QStringLiteral("Type mismatch"), QStringLiteral("GetPossibleFile"));
        return {};
    }
    const QDir folder(folderOf(root, category));
    if (unixLayout) {
        // Only a file named exactly by the ID, without extension.
        if (discId.contains(QLatin1Char('/')) || discId.contains(QLatin1Char('.')))
            return {};
        return isRegularFile(folder.filePath(discId)) ? discId : QString();
    }
    static const QRegularExpression range(QStringLiteral("\\A..to..\\z"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QStringList names = folder.entryList(QDir::Files, QDir::Unsorted);
    for (const QString &name : names) {
        Services::events().processEvents();
        if (!range.match(name).hasMatch() || !isRegularFile(folder.filePath(name)))
            continue;
        int from = 0;
        int to = 0;
        if (!hexByte(name.left(2), from) || !hexByte(name.right(2), to)) {
            logFs(QStringLiteral("Type mismatch"), QStringLiteral("GetPossibleFile"));
            return {};
        }
        if (from <= first && first <= to)
            return name;
    }
    return {};
}

QString GetCDTitle(const QString &root, const QString &category, const QString &fileName,
                   const QString &discId, const QString &endMarker, bool unixLayout)
{
    QStringList lines;
    if (!entryLines(root, category, fileName, discId, endMarker, unixLayout, lines))
        return {};
    QString match;
    bool titled = false;
    for (const QString &line : std::as_const(lines)) {
        Services::events().processEvents();
        if (line.contains(QStringLiteral("DTITLE="))) {
            // Appended in place: an entry may have many DTITLE lines.
            if (!titled)
                match = category + QLatin1Char(' ') + discId + QLatin1Char(' ');
            match += QStringView(line).mid(7);
            titled = true;
        }
        if (line.contains(endMarker))
            return match;
    }
    return {};
}

QString GetCDInfo(const QString &root, const QString &category, const QString &fileName,
                  const QString &discId, const QString &endMarker, bool unixLayout)
{
    QStringList lines;
    if (!entryLines(root, category, fileName, discId, endMarker, unixLayout, lines))
        return {};
    QString entry;
    for (const QString &line : std::as_const(lines)) {
        entry += line + QStringLiteral("\r\n");
        if (line.contains(endMarker))
            return entry + QLatin1Char('.');
    }
    return {};
}

} // namespace mQueryFS
