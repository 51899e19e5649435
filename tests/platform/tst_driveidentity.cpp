// The identity of a file system that survives a replug: a mount whose
// source the UUID links name is known by that UUID under any device number
// and at any place, a subfolder of it mounted alone is another identity, a
// file system nothing names has none; a FAT or exFAT volume is known by the
// serial in its boot sector.
#include "platform/driveidentity.h"
#include "support/fatimage.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

Q_DECLARE_METATYPE(FatImage::Kind)

class tst_DriveIdentity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        DriveIdentity::setUuidLinks(QString());
        DriveIdentity::setMountTable(QString());
    }

    void mountsAreKnownByWhatNamesThem()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString device = dir.filePath(QStringLiteral("disk-1"));
        const QString links = dir.filePath(QStringLiteral("by-uuid"));
        QVERIFY(QDir().mkpath(links));
        {
            QFile f(device);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(device, links + QStringLiteral("/CAFE-0001")));
        DriveIdentity::setUuidLinks(links);

        // A small file system whose source is the linked file, seen at two
        // places, and one of its folders mounted alone.
        const QByteArray first = QFile::encodeName(dir.filePath(QStringLiteral("first")));
        const QByteArray second = QFile::encodeName(dir.filePath(QStringLiteral("second")));
        const QByteArray sub = QFile::encodeName(dir.filePath(QStringLiteral("sub")));
        for (const QByteArray &place : {first, second, sub})
            QVERIFY(QDir().mkpath(QFile::decodeName(place)));
        QVERIFY2(::mount(QFile::encodeName(device).constData(), first.constData(), "tmpfs",
                         MS_NOSUID | MS_NODEV, "size=1m") == 0,
                 "mounting a small tmpfs needs root or a user namespace");
        const auto unmount = qScopeGuard([&] {
            for (const QByteArray &place : {sub, second, first})
                ::umount2(place.constData(), MNT_DETACH);
        });
        QVERIFY(QDir().mkpath(QFile::decodeName(first) + QStringLiteral("/music")));
        QCOMPARE(::mount(first.constData(), second.constData(), nullptr, MS_BIND, nullptr), 0);
        QCOMPARE(
            ::mount((first + "/music").constData(), sub.constData(), nullptr, MS_BIND, nullptr), 0);

        const QString identity = DriveIdentity::of(QFile::decodeName(first));
        QVERIFY2(identity.contains(QStringLiteral("CAFE-0001")), qPrintable(identity));
        QCOMPARE(DriveIdentity::of(QFile::decodeName(first) + QStringLiteral("/music")), identity);
        QCOMPARE(DriveIdentity::of(QFile::decodeName(second)), identity);
        const QString alone = DriveIdentity::of(QFile::decodeName(sub));
        QVERIFY2(alone.contains(QStringLiteral("CAFE-0001")) && alone != identity,
                 qPrintable(alone));

        // Nothing names it any more: it is known by its device alone.
        QVERIFY(QFile::remove(links + QStringLiteral("/CAFE-0001")));
        QCOMPARE(DriveIdentity::of(QFile::decodeName(first)), QString());
        QCOMPARE(DriveIdentity::of(dir.filePath(QStringLiteral("missing"))), QString());
    }

    // A stick is plugged in again (its device has another name, its serial
    // is the same) or another one is mounted in its place; the images are
    // read as they are, and the mount table names them as the sources.
    void fatVolumesAreKnownByTheirSerial_data()
    {
        QTest::addColumn<FatImage::Kind>("kind");
        QTest::addColumn<QString>("type");
        QTest::newRow("FAT") << FatImage::Kind::Fat << QStringLiteral("vfat");
        QTest::newRow("exFAT") << FatImage::Kind::ExFat << QStringLiteral("exfat");
    }

    void fatVolumesAreKnownByTheirSerial()
    {
        QFETCH(FatImage::Kind, kind);
        QFETCH(QString, type);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString first = dir.filePath(QStringLiteral("sdb1"));
        const QString again = dir.filePath(QStringLiteral("sdc1"));
        const QString other = dir.filePath(QStringLiteral("sdd1"));
        QVERIFY(FatImage::make(kind, first, QStringLiteral("1234ABCD")));
        QVERIFY(QFile::copy(first, again));
        QVERIFY(FatImage::make(kind, other, QStringLiteral("5678DCBA")));
        QCOMPARE(DriveIdentity::serialOf(first), QStringLiteral("1234-ABCD"));
        QCOMPARE(DriveIdentity::serialOf(again), QStringLiteral("1234-ABCD"));
        QCOMPARE(DriveIdentity::serialOf(other), QStringLiteral("5678-DCBA"));
        // A file that holds no file system has no serial.
        QCOMPARE(DriveIdentity::serialOf(dir.filePath(QStringLiteral("sdb1-missing"))), QString());

        const QString stick = dir.filePath(QStringLiteral("stick"));
        QVERIFY(QDir().mkpath(stick + QStringLiteral("/music")));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(stick).constData(), &st), 0);
        const QString table = dir.filePath(QStringLiteral("mountinfo"));
        const auto mountedFrom = [&](const QString &source, const QString &asType) {
            QFile f(table);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
            f.write(QStringLiteral("36 25 %1:%2 / %3 rw,relatime shared:1 - %4 %5 rw\n")
                        .arg(major(st.st_dev))
                        .arg(minor(st.st_dev))
                        .arg(stick, asType, source)
                        .toUtf8());
            return true;
        };
        DriveIdentity::setMountTable(table);

        QVERIFY(mountedFrom(first, type));
        const QString identity = DriveIdentity::of(stick);
        QVERIFY2(identity.contains(QStringLiteral("1234-ABCD")), qPrintable(identity));
        QVERIFY(!DriveIdentity::keepsInodes(identity));
        QCOMPARE(DriveIdentity::of(stick + QStringLiteral("/music")), identity);
        QVERIFY(mountedFrom(again, type));
        QCOMPARE(DriveIdentity::of(stick), identity);
        QVERIFY(mountedFrom(other, type));
        const QString otherIdentity = DriveIdentity::of(stick);
        QVERIFY2(otherIdentity.contains(QStringLiteral("5678-DCBA")), qPrintable(otherIdentity));
        QVERIFY(otherIdentity != identity);
        // A file system that keeps its inode numbers is not taken for one
        // that makes them up.
        QVERIFY(mountedFrom(first, QStringLiteral("ext4")));
        QVERIFY(DriveIdentity::keepsInodes(DriveIdentity::of(stick)));
    }
};

QTEST_GUILESS_MAIN(tst_DriveIdentity)

#include "tst_driveidentity.moc"
