/*
 * Unpacks a zip archive into a folder in three passes. extract first checks names, file types and
 * sizes from the archive's directory against the limits, then unpacks into a temporary folder
 * inside the target, and last moves the top-level entries over those already there. A failure in
 * the first two passes leaves the existing entries of the target as they were. The list recorded
 * by the first pass steers the second.
 */
#include "online/updatearchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zip.h>

namespace {

struct Entry
{
    zip_uint64_t index = 0;
    QString name; // with "/" separators, relative
    bool folder = false;
    zip_uint64_t size = 0;
};

QString zipError(zip_t *archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

} // namespace

namespace UpdateArchive {

bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.contains(QChar(0)) || name.contains(QLatin1Char('\\')))
        return false;
    if (name.startsWith(QLatin1Char('/')))
        return false;
    // A drive letter ("C:") makes a name absolute on the system that made it.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    // Splitting exposes empty parts: "a//b" gives "a", "", "b" and is refused, while "a/b/" has
    // its empty part last and passes as a folder. ".." is compared with a whole part, so "a..b" is
    // allowed.
    const QStringList parts = name.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return false;
        // Only a folder entry may end in "/".
        if (part.isEmpty() && i != parts.size() - 1)
            return false;
    }
    return true;
}

bool extract(const QString &zipPath, const QString &targetFolder, QString &error,
             const Limits &limits)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        error = QStringLiteral("Die Datei ist kein lesbares Zip-Archiv (") +
                QString::fromLocal8Bit(zip_error_strerror(&ze)) + QStringLiteral(").");
        zip_error_fini(&ze);
        return false;
    }
    // Releases the archive on a failing exit and passes the result through. It must not be called
    // once the unpacking is over, because the archive is discarded there directly.
    const auto done = [archive](bool ok) {
        zip_discard(archive);
        return ok;
    };

    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > limits.maxEntries) {
        error = QStringLiteral("Das Archiv hat zu viele Einträge (") + QString::number(count) +
                QStringLiteral(").");
        return done(false);
    }

    // Every entry is checked before anything is written.
    QList<Entry> entries;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE)) {
            error =
                QStringLiteral("Ein Eintrag des Archivs ist nicht lesbar: ") + zipError(archive);
            return done(false);
        }
        Entry e;
        e.index = zip_uint64_t(i);
        e.name = QString::fromUtf8(st.name);
        e.size = st.size;
        if (!isSafeEntryName(e.name)) {
            error = QStringLiteral("Das Archiv enthält einen unzulässigen Namen: ") + e.name;
            return done(false);
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, e.index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            // The upper 16 bits hold the Unix mode: 0120777 masked with S_IFMT gives 0120000, a
            // symbolic link, and is refused; 0100644 gives a regular file. Type 0 means that none
            // was recorded and passes.
            const mode_t mode = mode_t(attributes >> 16);
            const mode_t type = mode & S_IFMT;
            if (type != 0 && type != S_IFREG && type != S_IFDIR) {
                error = QStringLiteral("Das Archiv enthält eine Verknüpfung oder Gerätedatei: ") +
                        e.name;
                return done(false);
            }
        }
        e.folder = e.name.endsWith(QLatin1Char('/'));
        if (e.folder)
            e.name.chop(1);
        total += qint64(e.size);
        // The size is also compared unsigned on its own, because 2^63 or more turns negative as
        // qint64 and would lower the total. With a limit of 1000, entries of 600 and 500 pass
        // singly but are refused at a total of 1100.
        if (e.size > zip_uint64_t(limits.maxTotalBytes) || total > limits.maxTotalBytes) {
            error = QStringLiteral("Das Archiv ist entpackt größer als erlaubt.");
            return done(false);
        }
        entries << e;
    }

    if (!QDir().mkpath(targetFolder)) {
        error = QStringLiteral("Der Ordner kann nicht angelegt werden: ") + targetFolder;
        return done(false);
    }
    // Lies inside the target so that the renames at the end stay on one file system. Its
    // destructor removes the folder with whatever is left in it, on failure as on success.
    QTemporaryDir staging(QDir(targetFolder).filePath(QStringLiteral(".unpack-XXXXXX")));
    if (!staging.isValid()) {
        error = QStringLiteral("Im Ordner kann nicht entpackt werden: ") + targetFolder;
        return done(false);
    }
    const QDir stage(staging.path());
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (const Entry &e : entries) {
        const QString path = stage.filePath(e.name);
        if (e.folder) {
            if (!stage.mkpath(e.name)) {
                error = QStringLiteral("Der Ordner kann nicht angelegt werden: ") + e.name;
                return done(false);
            }
            continue;
        }
        // An archive need not list its folders, so the parent of "a/b.txt" is made here; mkpath
        // also succeeds when it exists.
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            error = QStringLiteral("Der Ordner kann nicht angelegt werden: ") + e.name;
            return done(false);
        }
        zip_file_t *in = zip_fopen_index(archive, e.index, 0);
        if (!in) {
            error = QStringLiteral("Ein Eintrag kann nicht gelesen werden: ") + e.name +
                    QStringLiteral(" (") + zipError(archive) + QLatin1Char(')');
            return done(false);
        }
        QFile out(path);
        // NewOnly makes a second entry of the same name fail instead of overwriting the first.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            zip_fclose(in);
            error = QStringLiteral("Die Datei kann nicht geschrieben werden: ") + e.name;
            return done(false);
        }
        zip_uint64_t written = 0;
        bool ok = true;
        for (;;) {
            const zip_int64_t n = zip_fread(in, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0) {
                ok = false;
                error = QStringLiteral("Ein Eintrag ist beschädigt: ") + e.name;
                break;
            }
            if (n == 0)
                break;
            // Counted and compared before the write: if an entry announced with 100 bytes yields
            // 65536, none of them are written. This way the total accepted in the first pass also
            // bounds what is unpacked.
            written += zip_uint64_t(n);
            // A size that lies in the directory must not unpack more.
            if (written > e.size) {
                ok = false;
                error = QStringLiteral("Ein Eintrag ist größer als angegeben: ") + e.name;
                break;
            }
            if (out.write(buffer.constData(), n) != n) {
                ok = false;
                error = QStringLiteral("Die Datei kann nicht geschrieben werden: ") + e.name;
                break;
            }
        }
        zip_fclose(in);
        out.close();
        // Catches data that ends early, for example 80 bytes read where 100 were announced.
        if (ok && written != e.size) {
            ok = false;
            error = QStringLiteral("Ein Eintrag ist unvollständig: ") + e.name;
        }
        if (!ok)
            return done(false);
    }
    zip_discard(archive);

    // All arrived: each top-level entry replaces its namesake in the folder.
    const QDir target(targetFolder);
    // Hidden is needed for names with a leading dot, which would otherwise stay behind and be
    // deleted with the temporary folder.
    const QStringList top =
        stage.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    // A folder is replaced as a whole, not merged: files in the old one that the archive lacks are
    // gone. After a failure, the names handled before it stay replaced.
    for (const QString &name : top) {
        const QString dest = target.filePath(name);
        const QFileInfo existing(dest);
        // exists() follows a link, so a dangling one is found by isSymLink(). A link to a folder
        // goes to QFile::remove, which deletes the link and not the contents behind it.
        if (existing.exists() || existing.isSymLink()) {
            const bool removed = existing.isDir() && !existing.isSymLink()
                                     ? QDir(dest).removeRecursively()
                                     : QFile::remove(dest);
            if (!removed) {
                error = QStringLiteral("Die vorhandene Datei kann nicht ersetzt werden: ") + name;
                return false;
            }
        }
        if (!QDir().rename(stage.filePath(name), dest)) {
            error = QStringLiteral("Die entpackte Datei kann nicht verschoben werden: ") + name;
            return false;
        }
    }
    return true;
}

} // namespace UpdateArchive
