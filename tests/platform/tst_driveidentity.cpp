// The identity of a file system that survives a replug: a mount whose
// source the UUID links name is known by that UUID under any device number
// and at any place, a subfolder of it mounted alone is another identity, a
// file system nothing names has none.
#include "platform/driveidentity.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>

class tst_DriveIdentity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { DriveIdentity::setUuidLinks(QString()); }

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
};

QTEST_GUILESS_MAIN(tst_DriveIdentity)

#include "tst_driveidentity.moc"
