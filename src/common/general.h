#pragma once

#include "platform/appfolders.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

// Drives as Linux knows them. A drive is named by its root: the mount
// point of a mounted volume ("/media/user/DISC"), or the device path of an
// optical drive ("/dev/sr0"); any path on the drive also names it. The
// configured CD and DVD drives (UserSettingsAccess::CDROMLetter,
// DVDROMLetter) are device paths.
struct DriveInfo
{
    enum class Kind { Fixed, Network, Optical, Other };
    QString root;   // mount point, or the device path of an unmounted optical drive
    QString device; // "/dev/sr0", "/dev/sda2", "server:/export", ...
    Kind kind = Kind::Other;
};

// Where the drive kinds come from: the mounted volumes (QStorageInfo,
// /proc/mounts), the optical devices /dev/sr*, and /sys/class/block for the
// removable flag. Tests install their own probe.
class DriveProbe
{
public:
    virtual ~DriveProbe() = default;
    // The drive that holds path; kind Other and an empty root when none does.
    virtual DriveInfo driveOf(const QString &path) const;
    // Every drive of the machine.
    virtual QList<DriveInfo> drives() const;

    // The kind of a volume: optical by its device (/dev/sr*, /dev/cdrom...)
    // or an ISO 9660 / UDF file system, network by its file system (NFS,
    // SMB, SSHFS, ...), fixed for a block device whose disk is not
    // removable, other for the rest.
    static DriveInfo::Kind kindOf(const QString &device, const QString &fileSystemType);

    // The installed probe (never null); ownership stays with the caller,
    // nullptr restores the system's.
    static const DriveProbe &instance();
    static void setInstance(const DriveProbe *probe);
};

// Drive kinds, the folder dialog and the settings store as a registry.
// Holds no state; create one where needed.
class General
{
public:
    // The drive-type name of the drive (root or any path on it), one of the
    // six g_strDeviceTyp... names: fixed disk Festplatte, network drive
    // Netzlaufwerk, optical drive CD-ROM / DVD-ROM / CD/DVD-ROM by the
    // configured drives (exact comparison), anything else (removable media,
    // RAM disks, no drive) Sonstige.
    QString GetQuellDevices(const QString &strDeviceLetter) const;

    // The folder the user picks (QFileDialog::getExistingDirectory, owned
    // by parent, strTitle as caption); strDefault when the user cancels.
    // The dialog opens in strDefault, else in the user's folder of kind.
    QString BrowseForFolder(QWidget *parent, const QString &strTitle, const QString &strDefault,
                            AppFolders::FileKind kind = AppFolders::FileKind::Documents) const;

    // The registry of the settings store: Root is the application ("Tavlin
    // V2", "Krondel"), Key the section, Field the value's name. Results are
    // the platform's codes: 0 success, 2 key or value not found, 5 the
    // store refused the write. A key exists while its section holds a value;
    // a write never creates one. A 16- or 32-bit whole number is written as
    // a number, a text as a text; any other kind writes nothing and gives 0.
    qint32 WriteRegistry(const QString &Root, const QString &Key, const QString &Field,
                         const QVariant &Value) const;
    // Reads a number or a text into Value (the plain digits of a 32-bit
    // whole number read as the number); a missing value leaves Value as it
    // was and gives 2.
    qint32 ReadRegistry(const QString &Root, const QString &Key, const QString &Field,
                        QVariant &Value) const;

    // Stands in for the folder dialog in tests: returns the chosen folder or
    // "" for a cancel. An empty function restores the dialog.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &title)>;
    static void setFolderChooser(FolderChooser chooser);
};

// Registry result codes.
constexpr qint32 REGISTRY_SUCCESS = 0;
constexpr qint32 REGISTRY_NOT_FOUND = 2;
constexpr qint32 REGISTRY_ACCESS_DENIED = 5;

// The configured drive for a source kind: "CD-ROM" and "CD/DVD-ROM" (letter
// case ignored) the CD drive, "DVD-ROM" the DVD drive, each as its root
// (the mount point while a disc is mounted, else the device path); "" for
// any other kind and for a drive that is not configured. A path recorded
// from a disc is played from the drive now configured by putting this root
// in place of the path's old root (DriveRootOfPath).
QString GetDriveCharFromDeviceTyp(const QString &strDeviceTyp);

// Whether strDriveLetter (a root or device path, letter case ignored) is
// one of the machine's CD or DVD drives.
bool IsCDDriveAvailable(const QString &strDriveLetter);

// The root of the drive that holds path; "" when it lies on none.
QString DriveRootOfPath(const QString &path);
