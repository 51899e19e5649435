#include "cdlookup/mqueryfs.h"

#include "errlog/krondel.h"
#include "localisation/storages/cp1252.h"
#include "platform/eventpump.h"
#include "platform/services.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
// A real entry has a few hundred lines of at most 256 characters; an entry
// longer than this is refused rather than held.
constexpr int MaxEntryLines = 10000;
constexpr qsizetype MaxLineChars = 4096;
constexpr qint64 BlockBytes = 256 * 1024;

void logFs(qint32 number, const QString &description, const QString &procedure)
{
    Krondel::logError(number, description, QStringLiteral("mQueryFS"), QStringLiteral("Function"),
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

// The lines of a file in code page 1252, split at LF as a split of the
// whole text would give them (the text after the last LF is a line too),
// holding one block and one line at a time. Missing, locked or unreadable
// files give no line, and so does anything that is no regular file (a link
// to a device or a pipe never ends). A file that grows past the cap or has
// a line longer than any real one ends with failed() set.
class LineReader
{
public:
    explicit LineReader(const QString &path)
    {
        // Not blocking: opening a pipe would wait for a writer.
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxFileBytes ||
            st.st_size == 0 || !m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            m_done = true;
        }
    }

    bool failed() const { return m_failed; }

    // The next line without its LF, valid until the next call.
    bool next(QStringView &line)
    {
        while (!m_done) {
            const qsizetype lf = m_text.indexOf(QLatin1Char('\n'), m_pos);
            const qsizetype end = lf < 0 ? m_text.size() : lf;
            if (end - m_pos > MaxLineChars)
                return fail();
            if (lf >= 0 || m_end) {
                line = QStringView(m_text).mid(m_pos, end - m_pos);
                m_pos = end + 1;
                m_done = lf < 0;
                return true;
            }
            if (!readBlock())
                return fail();
        }
        return false;
    }

    // Moves to the next occurrence of text, which holds no LF: the next
    // line then starts there. False when the file has none.
    bool find(const QString &text)
    {
        while (!m_done) {
            const qsizetype at = m_text.indexOf(text, m_pos);
            if (at >= 0) {
                m_pos = at;
                return true;
            }
            // Only the start of an occurrence that a block boundary splits.
            m_pos = qMax(m_pos, m_text.size() - text.size() + 1);
            if (m_end)
                m_done = true;
            else if (!readBlock())
                fail();
        }
        return false;
    }

private:
    bool fail()
    {
        m_failed = true;
        m_done = true;
        return false;
    }

    bool readBlock()
    {
        QByteArray block(BlockBytes, Qt::Uninitialized);
        const qint64 n = m_file.read(block.data(), BlockBytes);
        if (n < 0)
            return false;
        m_read += n;
        if (m_read > MaxFileBytes)
            return false;
        m_end = n == 0;
        block.truncate(qsizetype(n));
        m_text = m_text.mid(m_pos) + Cp1252::decode(block);
        m_pos = 0;
        return true;
    }

    QFile m_file;
    QString m_text;
    qsizetype m_pos = 0;
    qint64 m_read = 0;
    bool m_end = false;
    bool m_done = false;
    bool m_failed = false;
};

QString cleanLine(QStringView line)
{
    qsizetype end = line.size();
    while (end > 0 &&
           (line.at(end - 1) == QLatin1Char(' ') || line.at(end - 1) == QLatin1Char('\r')))
        --end;
    return line.first(end).toString();
}

// Hands the disc's entry (see the header) to take, line by line without the
// empty ones, and tells whether it was found whole. Unix layout: the entry
// is the file from its first line, and the disc ID may stand anywhere in
// the file. Windows layout: it starts at the line after the first one
// holding the disc ID, and its last line ends with the end marker.
bool readEntry(const QString &root, const QString &category, const QString &fileName,
               const QString &discId, const QString &endMarker, bool unixLayout,
               const QString &procedure, const std::function<void(const QString &)> &take)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || discId.isEmpty() ||
        discId.contains(QLatin1Char('\n')) || endMarker.isEmpty())
        return false;
    const QString path = folderOf(root, category) + QLatin1Char('/') + fileName;
    LineReader reader(path);
    QStringView line;
    // Windows layout: the entry starts after the rest of the ID's line,
    // unless the end marker comes within it.
    if (!unixLayout &&
        (!reader.find(discId) || !reader.next(line) || line.indexOf(endMarker) >= 0)) {
        if (reader.failed())
            logFs(7, QStringLiteral("Line or file too long: ") + path, procedure);
        return false;
    }
    bool idSeen = !unixLayout;
    bool ended = false;
    int count = 0;
    while (!ended && reader.next(line)) {
        if (++count > MaxEntryLines) {
            logFs(7, QStringLiteral("Entry longer than %1 lines: ").arg(MaxEntryLines) + path,
                  procedure);
            return false;
        }
        if (!idSeen)
            idSeen = line.indexOf(discId) >= 0;
        const qsizetype marker = line.indexOf(endMarker);
        ended = marker >= 0;
        if (ended && !unixLayout)
            line = line.first(marker + endMarker.size());
        const QString cleaned = cleanLine(line);
        if (!cleaned.isEmpty())
            take(cleaned);
    }
    // Unix layout: the ID may stand anywhere in the file.
    if (ended && !idSeen)
        idSeen = reader.find(discId);
    if (reader.failed())
        logFs(7, QStringLiteral("Line or file too long: ") + path, procedure);
    return idSeen && ended && !reader.failed();
}

} // namespace

namespace mQueryFS {

QString GetPossibleFile(const QString &root, const QString &category, const QString &discId,
                        bool unixLayout)
{
    int first = 0;
    if (!hexByte(discId.left(2), first)) {
        logFs(13, QStringLiteral("Type mismatch"), QStringLiteral("GetPossibleFile"));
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
    // Names come as the file system lists them; a folder of many names
    // reaches the event loop only now and then.
    QDirIterator names(folder.path(), QDir::Files);
    PumpThrottle pump;
    while (names.hasNext()) {
        const QString name = names.nextFileInfo().fileName();
        pump.step();
        if (!range.match(name).hasMatch() || !isRegularFile(folder.filePath(name)))
            continue;
        int from = 0;
        int to = 0;
        if (!hexByte(name.left(2), from) || !hexByte(name.right(2), to)) {
            logFs(13, QStringLiteral("Type mismatch"), QStringLiteral("GetPossibleFile"));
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
    QString match;
    bool titled = false;
    PumpThrottle pump;
    const bool found = readEntry(root, category, fileName, discId, endMarker, unixLayout,
                                 QStringLiteral("GetCDTitle"), [&](const QString &line) {
                                     pump.step();
                                     if (!line.contains(QStringLiteral("DTITLE=")))
                                         return;
                                     // Appended in place: an entry may have many DTITLE lines.
                                     if (!titled)
                                         match = category + QLatin1Char(' ') + discId +
                                                 QLatin1Char(' ');
                                     match += QStringView(line).mid(7);
                                     titled = true;
                                 });
    return found ? match : QString();
}

QString GetCDInfo(const QString &root, const QString &category, const QString &fileName,
                  const QString &discId, const QString &endMarker, bool unixLayout)
{
    QString entry;
    const bool found = readEntry(root, category, fileName, discId, endMarker, unixLayout,
                                 QStringLiteral("GetCDInfo"), [&](const QString &line) {
                                     entry += line;
                                     entry += QStringLiteral("\r\n");
                                 });
    return found ? entry + QLatin1Char('.') : QString();
}

} // namespace mQueryFS
