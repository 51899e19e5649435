/*
 * Sorts the machine's volumes into fixed, network, optical and other drives, and answers questions
 * about them by drive-type name, root or configured setting. Volume data flows from QStorageInfo
 * through infoOf and kindOf into DriveInfo records, which the functions further down get from the
 * installed probe. Optical drives are then told apart by comparing them with the user's CD and DVD
 * settings. The folder dialog and the registry-style access to the settings store stand apart from
 * this. The shared state is two replaceable hooks, the probe and the folder chooser, held in
 * function statics without a lock, so install them before other threads call in.
 */
#include "common/general.h"

#include "common/usersettingsaccess.h"
#include "db/dbconnection.h"
#include "platform/appfolders.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>

namespace {

// Tries the name as given, then the file it links to. A link with another name that leads to
// /dev/sr0 is therefore recognised too; a path that does not exist resolves to an empty text and
// fails the second test.
bool isOpticalDevice(const QString &device)
{
    static const QRegularExpression optical(
        QStringLiteral("^/dev/(sr\\d+|scd\\d+|cdrom\\d*|dvd\\d*|cdrw\\d*|dvdrw\\d*)$"));
    return optical.match(device).hasMatch() ||
           optical.match(QFileInfo(device).canonicalFilePath()).hasMatch();
}

bool isNetworkFileSystem(const QString &fsType)
{
    static const QSet<QString> network = {
        QStringLiteral("nfs"),         QStringLiteral("nfs4"),
        QStringLiteral("cifs"),        QStringLiteral("smb3"),
        QStringLiteral("smbfs"),       QStringLiteral("sshfs"),
        QStringLiteral("fuse.sshfs"),  QStringLiteral("davfs"),
        QStringLiteral("fuse.davfs2"), QStringLiteral("9p"),
        QStringLiteral("afs"),         QStringLiteral("ceph"),
        QStringLiteral("glusterfs"),   QStringLiteral("fuse.glusterfs"),
        QStringLiteral("ncpfs")};
    return network.contains(fsType);
}

// A block device whose disk reports itself removable (USB sticks, card
// readers).
bool isRemovable(const QString &device)
{
    // Links are resolved first because /sys/class/block lists kernel names such as sdb1. A source
    // like "server:/export" resolves to nothing and counts as not removable.
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    if (name.isEmpty())
        return false;
    const QString node = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    // A whole disk has its own "removable" file, a partition has none: sdb1 resolves to a folder
    // inside that of sdb, so the parent is tried second. The first file that opens decides.
    for (const QString &candidate :
         {node + QStringLiteral("/removable"), node + QStringLiteral("/../removable")}) {
        QFile file(candidate);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed() == "1";
    }
    // With no readable flag the device counts as built in, so kindOf reports a /dev/ device as
    // Fixed.
    return false;
}

} // namespace

DriveInfo::Kind DriveProbe::kindOf(const QString &device, const QString &fsType)
{
    // Optical comes first since /dev/sr0 also starts with /dev/ and would otherwise reach the disk
    // test below. By its file system, an ISO image mounted through a loop device counts as optical
    // as well.
    if (isOpticalDevice(device) || fsType == QLatin1String("iso9660") ||
        fsType == QLatin1String("udf"))
        return DriveInfo::Kind::Optical;
    if (isNetworkFileSystem(fsType))
        return DriveInfo::Kind::Network;
    // Sources without a /dev/ path, such as tmpfs, fall through to Other together with removable
    // disks.
    if (device.startsWith(QLatin1String("/dev/")) && !isRemovable(device))
        return DriveInfo::Kind::Fixed;
    return DriveInfo::Kind::Other;
}

namespace {

DriveInfo infoOf(const QStorageInfo &storage)
{
    DriveInfo info;
    info.root = storage.rootPath();
    info.device = QString::fromLocal8Bit(storage.device());
    info.kind = DriveProbe::kindOf(info.device, QString::fromLatin1(storage.fileSystemType()));
    return info;
}

QStringList opticalDevices()
{
    QStringList devices;
    const QDir dev(QStringLiteral("/dev"));
    // QDir::System is needed because device nodes are not regular files and QDir::Files alone
    // would leave them out.
    for (const QString &name : dev.entryList({QStringLiteral("sr*")}, QDir::System | QDir::Files))
        devices << dev.filePath(name);
    return devices;
}

// Hands out a reference to the pointer so that setInstance can assign through it; null stands for
// the built-in probe.
const DriveProbe *&currentProbe()
{
    static const DriveProbe *probe = nullptr;
    return probe;
}

General::FolderChooser &folderChooser()
{
    static General::FolderChooser chooser;
    return chooser;
}

// The test for an empty setting keeps an unconfigured drive from matching a DriveInfo whose root
// or device is empty. The comparison is exact, including letter case.
bool matchesDrive(const QString &configured, const DriveInfo &drive)
{
    return !configured.isEmpty() && (configured == drive.device || configured == drive.root);
}

} // namespace

DriveInfo DriveProbe::driveOf(const QString &path) const
{
    // A device node lies in the file system of /dev, so QStorageInfo would describe that instead
    // of the disc. The drive is looked up by device instead: with a disc mounted at
    // /media/user/DISC, "/dev/sr0" gives that mount point as root. As drives() is virtual, a probe
    // that overrides it alone also changes this answer.
    if (path.startsWith(QLatin1String("/dev/")) && isOpticalDevice(path)) {
        for (const DriveInfo &drive : drives()) {
            if (drive.device == path)
                return drive;
        }
        // An optical path not found in the list is its own root and device.
        return DriveInfo{path, path, DriveInfo::Kind::Optical};
    }
    const QStorageInfo storage(path);
    if (path.isEmpty() || !storage.isValid())
        return DriveInfo();
    return infoOf(storage);
}

QList<DriveInfo> DriveProbe::drives() const
{
    QList<DriveInfo> result;
    QSet<QString> devices;
    for (const QStorageInfo &storage : QStorageInfo::mountedVolumes()) {
        const DriveInfo info = infoOf(storage);
        result << info;
        devices.insert(info.device);
    }
    // Mounted volumes are listed first and their devices noted, so a drive with a mounted disc is
    // not added again under its device path.
    for (const QString &device : opticalDevices()) {
        if (!devices.contains(device))
            result << DriveInfo{device, device, DriveInfo::Kind::Optical};
    }
    return result;
}

const DriveProbe &DriveProbe::instance()
{
    static const DriveProbe system;
    return currentProbe() ? *currentProbe() : system;
}

void DriveProbe::setInstance(const DriveProbe *probe)
{
    // Just the pointer is kept, so the probe must outlive its use; pass nullptr before destroying
    // it.
    currentProbe() = probe;
}

QString General::GetQuellDevices(const QString &strDeviceLetter) const
{
    const DriveInfo drive = DriveProbe::instance().driveOf(strDeviceLetter);
    switch (drive.kind) {
    case DriveInfo::Kind::Fixed:
        return g_strDeviceTypFestplatte;
    case DriveInfo::Kind::Network:
        return g_strDeviceTypNetzlaufwerk;
    case DriveInfo::Kind::Other:
        return g_strDeviceTypSonstige;
    case DriveInfo::Kind::Optical:
        break;
    }
    // Names the optical drive from the settings. If CD and DVD are both set to /dev/sr0, that
    // drive is the combined type; if just DVD is, it is the DVD type. An optical drive that is not
    // the configured DVD drive gets the CD type, even if it matches neither setting.
    const UserSettingsAccess &user = UserSettingsAccess::instance();
    const QString dvd = user.DVDROMLetter();
    if (dvd.isEmpty() || !matchesDrive(dvd, drive))
        return g_strDeviceTypCDROM;
    return matchesDrive(user.CDROMLetter(), drive) ? g_strDeviceTypCDDVDROM : g_strDeviceTypDVDROM;
}

QString General::BrowseForFolder(QWidget *parent, const QString &strTitle,
                                 const QString &strDefault, AppFolders::FileKind kind) const
{
    QString folder;
    // An installed chooser takes the place of the dialog and receives neither the start folder nor
    // the kind.
    if (folderChooser())
        folder = folderChooser()(parent, strTitle);
    else
        folder = QFileDialog::getExistingDirectory(parent, strTitle,
                                                   AppFolders::dialogStartFolder(kind, strDefault));
    // On a cancel the default goes back unchanged, without path cleaning, and no folder is
    // remembered.
    if (folder.isEmpty())
        return strDefault;
    AppFolders::rememberFolder(kind, folder);
    return QDir::cleanPath(folder);
}

void General::setFolderChooser(FolderChooser chooser)
{
    folderChooser() = std::move(chooser);
}

qint32 General::WriteRegistry(const QString &Root, const QString &Key, const QString &Field,
                              const QVariant &Value) const
{
    SettingsStore &store = Services::settings();
    // The key is checked before the kind of value, so a value of an unsupported kind gives 2 for a
    // missing key and 0 for an existing one.
    if (store.keys(Root, Key).isEmpty())
        return REGISTRY_NOT_FOUND;
    QVariant stored;
    switch (Value.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
        stored = Value.toInt();
        break;
    case QMetaType::QString:
        stored = Value.toString();
        break;
    // A bool, a double or a 64-bit number ends here: success is reported although the store is not
    // called.
    default:
        return REGISTRY_SUCCESS;
    }
    return store.setValue(Root, Key, Field, stored) ? REGISTRY_SUCCESS : REGISTRY_ACCESS_DENIED;
}

qint32 General::ReadRegistry(const QString &Root, const QString &Key, const QString &Field,
                             QVariant &Value) const
{
    const SettingsStore &store = Services::settings();
    if (store.keys(Root, Key).isEmpty() || !store.contains(Root, Key, Field))
        return REGISTRY_NOT_FOUND;
    const QVariant stored = store.value(Root, Key, Field);
    switch (stored.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        Value = stored.toInt();
        break;
    case QMetaType::QString: {
        // The INI store keeps no kinds: a whole number written as a number
        // comes back as its digits.
        const QString text = stored.toString();
        bool number = false;
        const qint32 n = text.toInt(&number);
        // The number must print back to the same text. "42" and "-12" become numbers, while "007"
        // and "+5" stay texts because they would lose characters, and "3000000000" stays one
        // because it exceeds 32 bits.
        if (number && QString::number(n) == text)
            Value = n;
        else
            Value = text;
        break;
    }
    // A stored value of another kind leaves Value as it was, yet the result is success.
    default:
        break;
    }
    return REGISTRY_SUCCESS;
}

QString GetDriveCharFromDeviceTyp(const QString &strDeviceTyp)
{
    const UserSettingsAccess &user = UserSettingsAccess::instance();
    QString configured;
    if (strDeviceTyp.compare(QLatin1String("CD-ROM"), Qt::CaseInsensitive) == 0 ||
        strDeviceTyp.compare(QLatin1String("CD/DVD-ROM"), Qt::CaseInsensitive) == 0)
        configured = user.CDROMLetter();
    else if (strDeviceTyp.compare(QLatin1String("DVD-ROM"), Qt::CaseInsensitive) == 0)
        configured = user.DVDROMLetter();
    if (configured.isEmpty())
        return QString();
    // The setting may be a device or a mount point; either leads to the current root. With
    // "/dev/sr0" configured and a disc at /media/user/DISC, the result is the mount point.
    for (const DriveInfo &drive : DriveProbe::instance().drives()) {
        if (matchesDrive(configured, drive))
            return drive.root;
    }
    // A configured drive that the probe does not list is returned as it was configured.
    return configured;
}

bool IsCDDriveAvailable(const QString &strDriveLetter)
{
    if (strDriveLetter.isEmpty())
        return false;
    const General general;
    const QStringList opticalNames = {QStringLiteral("CD-ROM"), QStringLiteral("DVD-ROM"),
                                      QStringLiteral("CD/DVD-ROM")};
    for (const DriveInfo &drive : DriveProbe::instance().drives()) {
        // The probe is asked again for each root, and the type name it leads to decides. The names
        // GetQuellDevices returns for optical drives must therefore stay equal to the three listed
        // here, apart from letter case.
        const QString kind = general.GetQuellDevices(drive.root);
        if (!opticalNames.contains(kind, Qt::CaseInsensitive))
            continue;
        if (strDriveLetter.compare(drive.root, Qt::CaseInsensitive) == 0 ||
            strDriveLetter.compare(drive.device, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString DriveRootOfPath(const QString &path)
{
    return DriveProbe::instance().driveOf(path).root;
}
