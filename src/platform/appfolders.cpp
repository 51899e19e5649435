/*
 * Works out where the program's files, the user's data, temporary files and file dialogs belong,
 * and makes the private folders among them. Most paths are built afresh from two roots,
 * programFolder() and commonDataRoot(), so a new override takes effect at once; asking for such a
 * path creates nothing, which is left to ensureCommonFolders(). tempFolder() and runTempFolder()
 * differ: they create on demand and check on each call that the folder is still private. Dialog
 * folders pass through the program's settings, written by rememberFolder() and read back by
 * dialogStartFolder().
 */
#include "platform/appfolders.h"

#include "platform/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString &programOverride()
{
    static QString s;
    return s;
}
QString &commonOverride()
{
    static QString s;
    return s;
}
// When neither folder exists the preferred path comes back all the same, so callers can get a path
// that is not there yet.
QString firstExisting(const QString &base, const QString &preferred, const QString &fallback)
{
    const QString p = base + QLatin1Char('/') + preferred;
    if (QFileInfo(p).isDir())
        return p;
    const QString f = base + QLatin1Char('/') + fallback;
    if (QFileInfo(f).isDir())
        return f;
    return p;
}
} // namespace

namespace AppFolders {

QString programFolder()
{
    if (!programOverride().isEmpty())
        return programOverride();
    const QString appDir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // With the binary in /opt/x/bin this is /opt/x/share/tavlin; when that is no folder, the
    // binary's own folder serves.
    const QString shared = QDir::cleanPath(appDir + QStringLiteral("/../share/tavlin"));
    if (QFileInfo(shared).isDir())
        return shared;
    return appDir;
}

void setProgramFolder(const QString &path)
{
    programOverride() = path;
}

QString languageFolder()
{
    return programFolder() + QStringLiteral("/Language");
}

QString resourcesFolder()
{
    return firstExisting(programFolder(), QStringLiteral("Ressourcen"),
                         QStringLiteral("Resources"));
}

QString migrationDataFolder()
{
    return resourcesFolder() + QStringLiteral("/Migrationsdaten");
}

QString helpFolder()
{
    return programFolder() + QStringLiteral("/Help");
}

QString commonDataRoot()
{
    if (!commonOverride().isEmpty())
        return commonOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

void setCommonDataRoot(const QString &path)
{
    commonOverride() = path;
}

QString dialogStartFolder(const QString &preset)
{
    if (!preset.isEmpty()) {
        const QFileInfo info(QDir::fromNativeSeparators(preset));
        // A relative preset is refused, as it would depend on the working folder. "/a/b.txt" comes
        // back whole, with its file name, when /a exists, even if b.txt does not.
        if (info.isAbsolute() && (info.isDir() || info.absoluteDir().exists()))
            return info.absoluteFilePath();
    }
    if (QFileInfo(databaseFolder()).isDir())
        return databaseFolder();
    return QDir::homePath();
}

namespace {

const QString FolderSection = QStringLiteral("DialogFolders");

QString folderKey(FileKind kind)
{
    // These texts are the keys in the settings: changing one loses the folder remembered for that
    // kind.
    switch (kind) {
    case FileKind::Music:
        return QStringLiteral("Music");
    case FileKind::Videos:
        return QStringLiteral("Videos");
    case FileKind::Pictures:
        return QStringLiteral("Pictures");
    case FileKind::Documents:
        return QStringLiteral("Documents");
    case FileKind::Catalogue:
        return QStringLiteral("Catalogue");
    case FileKind::Programs:
        return QStringLiteral("Programs");
    case FileKind::DataExport:
        return QStringLiteral("DataExport");
    case FileKind::WebExport:
        return QStringLiteral("WebExport");
    case FileKind::AutoAddingMusic:
        return QStringLiteral("AutoAddingMusic");
    case FileKind::AutoAddingVideos:
        return QStringLiteral("AutoAddingVideos");
    }
    return QString();
}

} // namespace

void rememberFolder(FileKind kind, const QString &chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    const QFileInfo info(QDir::fromNativeSeparators(chosenPath));
    // For a file "/m/a.mp3" this stores "/m"; a path that does not exist counts as a file, so its
    // parent is stored.
    Services::settings().setValue(AppNames::Tavlin, FolderSection, folderKey(kind),
                                  info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}

QString rememberedFolder(FileKind kind)
{
    return Services::settings().text(AppNames::Tavlin, FolderSection, folderKey(kind));
}

QString dialogStartFolderAfter(FileKind kind, const QString &olderRemembered)
{
    // An empty preset lets dialogStartFolder() look up the kind's own folder. If that one is no
    // longer usable, the standard folder follows, not the older one.
    return dialogStartFolder(kind, rememberedFolder(kind).isEmpty() ? olderRemembered : QString());
}

QString dialogStartFolder(FileKind kind, const QString &preset)
{
    for (const QString &candidate : {preset, rememberedFolder(kind)}) {
        if (candidate.isEmpty())
            continue;
        const QFileInfo info(QDir::fromNativeSeparators(candidate));
        if (info.isAbsolute() && (info.isDir() || info.absoluteDir().exists()))
            return info.absoluteFilePath();
    }
    QStandardPaths::StandardLocation location = QStandardPaths::DocumentsLocation;
    switch (kind) {
    case FileKind::Music:
    case FileKind::AutoAddingMusic:
        location = QStandardPaths::MusicLocation;
        break;
    case FileKind::Videos:
    case FileKind::AutoAddingVideos:
        location = QStandardPaths::MoviesLocation;
        break;
    case FileKind::Pictures:
        location = QStandardPaths::PicturesLocation;
        break;
    case FileKind::Documents:
    case FileKind::DataExport:
    case FileKind::WebExport:
        break;
    case FileKind::Catalogue:
        return dialogStartFolder(QString());
    case FileKind::Programs:
        return QDir::homePath();
    }
    const QString standard = QStandardPaths::writableLocation(location);
    if (!standard.isEmpty() && QFileInfo(standard).isDir())
        return standard;
    return QDir::homePath();
}

QString commonDataFolder()
{
    return commonDataRoot() + QStringLiteral("/Tavlin V2");
}

QString databaseFolder()
{
    return firstExisting(commonDataFolder(), QStringLiteral("Datenbank"),
                         QStringLiteral("Database"));
}

QString logFolder()
{
    return commonDataFolder() + QStringLiteral("/Log");
}
QString templatesFolder()
{
    return commonDataFolder() + QStringLiteral("/Templates");
}
QString updatesFolder()
{
    return commonDataFolder() + QStringLiteral("/Updates");
}
namespace {

// A folder the user alone owns and reaches: a real folder (no link), owned
// by the user, with the permissions 0700. One that was ever open to others
// is not narrowed and taken: anybody could have planted links in it.
bool isOwnPrivateFolder(const QString &path)
{
    struct stat st
    {
    };
    const QByteArray native = QFile::encodeName(path);
    // lstat() looks at the link itself, so a link to a proper folder fails S_ISDIR. The mask 07777
    // takes in the special bits: 01700 is refused just like 0755.
    return ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 07777) == S_IRWXU;
}

} // namespace

QString tempFolder()
{
    const QString root = QDir::tempPath();
    const QString folder = root + QStringLiteral("/Tavlin-") + QString::number(::geteuid());
    ::mkdir(QFile::encodeName(folder).constData(), S_IRWXU);
    // mkdir() fails when the folder is there from an earlier run, so its result is not used; this
    // check decides.
    if (isOwnPrivateFolder(folder))
        return folder;

    // The usual name is taken by another user or a link, or its folder is
    // open to others: this process uses a fresh folder of its own with a
    // name nobody can foresee.
    static QString fallbackRoot;
    static QString fallback;
    // The fallback is kept while the temporary root is the same and the folder still private. On
    // the first call, or after a failed mkdtemp(), it is empty, so lstat() fails and a new one is
    // tried.
    if (fallbackRoot != root || !isOwnPrivateFolder(fallback)) {
        QByteArray pattern = QFile::encodeName(folder) + "-XXXXXX";
        fallback = ::mkdtemp(pattern.data()) ? QFile::decodeName(pattern) : QString();
        fallbackRoot = root;
    }
    return fallback;
}

QString runTempFolder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    static QString parent;
    const QString current = tempFolder();
    // The folder can disappear or change while the program runs, so a kept one is tested on each
    // call. After a failed creation isValid() is false and the next call tries again.
    if (!dir || !dir->isValid() || parent != current || !isOwnPrivateFolder(dir->path())) {
        dir.reset();
        if (current.isEmpty())
            return {};
        dir = std::make_unique<QTemporaryDir>(current + QStringLiteral("/run-XXXXXX"));
        parent = current;
        if (!dir->isValid())
            return {};
    }
    return dir->path();
}

bool makePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    // mkpath() also succeeds for an existing folder and leaves its mode alone, so the permissions
    // are set here; they apply to the last folder of the path, not to its parents.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool ensureCommonFolders(bool english)
{
    const QString base = commonDataFolder();
    bool ok = makePrivateFolder(base);
    const QString de = base + QStringLiteral("/Datenbank");
    const QString en = base + QStringLiteral("/Database");
    // A database folder under either name is enough, so a change of language does not put a
    // second, empty one beside it.
    if (!QFileInfo(de).isDir() && !QFileInfo(en).isDir())
        ok = makePrivateFolder(english ? en : de) && ok;
    // The call stands before "&& ok" so that an earlier failure does not skip the remaining
    // folders.
    ok = makePrivateFolder(logFolder()) && ok;
    ok = makePrivateFolder(templatesFolder()) && ok;
    ok = makePrivateFolder(updatesFolder()) && ok;
    return ok;
}

} // namespace AppFolders
