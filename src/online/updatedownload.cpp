/*
 * Turns downloaded bytes into a named file in a folder by way of a locked, hidden temporary file.
 * Data enters IncomingFile through QIODevice::write(), which ends in writeData(): there the bytes
 * go to the file, then into two running hashes and a byte count. The order is start(), the writes,
 * matches(), keep(); keep() compares nothing, so a caller with expected values asks matches()
 * first. saveInto() takes the same path for bytes already in memory. The lock set in start() is
 * what removeLeftovers() tests to tell a running download from an abandoned one.
 */
#include "online/updatedownload.h"

#include "platform/appfolders.h"
#include "platform/writefailure.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

namespace UpdateDownload {

bool matches(const QByteArray &bytes, const Expected &expected)
{
    if (expected.size >= 0 && bytes.size() != expected.size)
        return false;
    const auto same = [&bytes](const QString &hex, QCryptographicHash::Algorithm algorithm) {
        // toHex() gives lower case, so the announced text is trimmed and lowered first: " AB12 "
        // compares as "ab12".
        return hex.trimmed().isEmpty() || QCryptographicHash::hash(bytes, algorithm).toHex() ==
                                              hex.trimmed().toLower().toLatin1();
    };
    return same(expected.md5, QCryptographicHash::Md5) &&
           same(expected.sha256, QCryptographicHash::Sha256);
}

QString safeFileName(const QUrl &address)
{
    // Decoding comes before the split, so an encoded slash separates too: "x%2Fsetup.bin" gives
    // "setup.bin". An address ending in a slash gives an empty segment and, further down,
    // "Update.bin".
    const QString segment = address.path(QUrl::FullyDecoded).section(QLatin1Char('/'), -1);
    QString name;
    for (const QChar c : segment) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                           c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_');
        name += plain ? c : QLatin1Char('_');
    }
    // The end is kept, not the start, so the extension survives the cut.
    if (name.size() > 120)
        name = name.right(120);
    // After the cut: a name starting with a dot would be a hidden file.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty() || name.count(QLatin1Char('_')) == name.size())
        name = QStringLiteral("Update.bin");
    return name;
}

QString saveInto(const QString &folder, const QString &fileName, const QByteArray &bytes)
{
    IncomingFile file(folder, fileName);
    if (!file.start() || file.write(bytes) != bytes.size())
        return {};
    return file.keep();
}

namespace {

bool usableName(const QString &folder, const QString &fileName)
{
    return !folder.isEmpty() && !fileName.isEmpty() && !fileName.contains(QLatin1Char('/'));
}

const QString TempTemplate = QStringLiteral(".download-XXXXXX");

// The file's lock is a lock on the open file itself, which the system gives
// up when the holder ends however it ends.
bool lockFile(int fd)
{
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool sameHex(const QByteArray &hash, const QString &hex)
{
    return hex.trimmed().isEmpty() || hash.toHex() == hex.trimmed().toLower().toLatin1();
}

} // namespace

void removeLeftovers(const QString &folder)
{
    // Must fit TempTemplate: a changed prefix or number of X there needs the same change here, or
    // leftovers stay.
    static const QRegularExpression ours(QStringLiteral("^\\.download-[A-Za-z0-9]{6}$"));
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (info.isSymLink() || !ours.match(info.fileName()).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(info.absoluteFilePath());
        // O_NOFOLLOW makes the open fail if a link took the name after the check above; lockFile()
        // then gets -1 and nothing is removed.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (lockFile(fd))
            ::unlink(path.constData()); // removed while held: no download takes it meanwhile
        if (fd >= 0)
            ::close(fd);
    }
}

IncomingFile::IncomingFile(const QString &folder, const QString &fileName)
    : m_folder(folder), m_fileName(fileName), m_md5(QCryptographicHash::Md5),
      m_sha256(QCryptographicHash::Sha256)
{
}

IncomingFile::~IncomingFile() = default;

bool IncomingFile::start()
{
    if (!usableName(m_folder, m_fileName) || !AppFolders::makePrivateFolder(m_folder))
        return false;
    removeLeftovers(m_folder);
    // Hidden: safeFileName() never gives a name starting with a dot.
    m_file = std::make_unique<QTemporaryFile>(QDir(m_folder).filePath(TempTemplate));
    if (!m_file->open() || !lockFile(int(m_file->handle()))) {
        m_file.reset();
        return false;
    }
    m_md5.reset();
    m_sha256.reset();
    m_written = 0;
    // QIODevice refuses writes until it is open, so this comes last, when the file, the hashes and
    // the count are ready.
    return open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 IncomingFile::readData(char *, qint64)
{
    return -1;
}

qint64 IncomingFile::writeData(const char *data, qint64 size)
{
    if (!m_file)
        return -1;
    const qint64 n = m_file->write(data, size);
    if (n != size) {
        setErrorString(WriteFailure::reason(*m_file, errno));
        return -1;
    }
    // Hashed after the full write, so hashes and count cover just the bytes the file took.
    const QByteArrayView bytes(data, size);
    m_md5.addData(bytes);
    m_sha256.addData(bytes);
    m_written += n;
    return n;
}

bool IncomingFile::matches(const Expected &expected) const
{
    if (expected.size >= 0 && m_written != expected.size)
        return false;
    return sameHex(m_md5.result(), expected.md5) && sameHex(m_sha256.result(), expected.sha256);
}

QString IncomingFile::keep()
{
    if (!m_file || !m_file->flush())
        return {};
    close();
    m_file->close();
    m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QDir dir(m_folder);
    const QFileInfo info(m_fileName);
    // For "a.tar.gz" the base is "a.tar" and the suffix ".gz", so the second copy becomes "a.tar
    // (2).gz".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // An existing file is never replaced: rename refuses a name in use.
    QString path = dir.filePath(m_fileName);
    // The first pass tries the plain name, the pass with n = 3 tries " (2)", and the last, n =
    // 9999, tries " (9998)".
    for (int n = 2; n < 10000; ++n) {
        if (!QFileInfo::exists(path) && m_file->rename(path)) {
            // Before the reset: the temporary file object would otherwise delete the file just
            // named.
            m_file->setAutoRemove(false);
            m_file.reset();
            return path;
        }
        path = dir.filePath(base + QStringLiteral(" (%1)").arg(n) + suffix);
    }
    return {};
}

} // namespace UpdateDownload
