/*
 * Checks drive detection, the folder dialog and registry access without touching the real machine.
 * FakeDrives registers itself as the DriveProbe instance and answers from a fixed drive table,
 * FakeUser holds the configured CD and DVD drives, and the store of the fixture stands in for the
 * registry. All three are set up once in initTestCase and shared by the tests, so a test that
 * depends on the configured drives sets them first, and one that changes the language or the
 * folder chooser puts it back. The volume classification is a static function and needs none of
 * this.
 */
#include "commonfixture.h"
#include "fakeuser.h"

#include "common/general.h"

// Drive kinds by a machine's drives and the configured CD and DVD drives,
// the folder dialog, and the settings store as a registry.
class TestGeneral : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void namesDriveKinds_data();
    void namesDriveKinds();
    void englishDriveKinds();
    void findsOpticalDrives_data();
    void findsOpticalDrives();
    void configuredDriveForASource_data();
    void configuredDriveForASource();
    void folderDialog();
    void registryValues();
    void classifiesVolumes_data();
    void classifiesVolumes();

private:
    std::unique_ptr<CommonFixture> m_fixture;
};

namespace {

// A machine with five drives. The table is a member with an initializer, so it is already filled
// when the constructor body hands the object to setInstance. The destructor takes the registration
// back, which keeps the probe from pointing at a deleted object.
class FakeDrives : public DriveProbe
{
public:
    FakeDrives() { setInstance(this); }
    ~FakeDrives() override { setInstance(nullptr); }

    DriveInfo driveOf(const QString &path) const override
    {
        DriveInfo best;
        for (const DriveInfo &d : m_drives) {
            // An exact device name wins at once, whatever has matched so far. Without this,
            // /dev/sr0 would be taken for a path below the root directory and reported as the hard
            // disk.
            if (path == d.device)
                return d;
            // The root is compared with a slash at its end, so that /media/disc does not match a
            // sibling such as /media/discs. The root directory already ends in a slash and must
            // not get a second one, or nothing would lie below it.
            const bool below = path == d.root || path.startsWith(d.root.endsWith(QLatin1Char('/'))
                                                                     ? d.root
                                                                     : d.root + QLatin1Char('/'));
            // The longest matching root wins. /media/disc/track01.wav lies below both / (length 1)
            // and /media/disc (length 11), and the second is kept wherever it stands in the table.
            if (below && d.root.size() > best.root.size())
                best = d;
        }
        // A path that matches nothing, such as the relative name nowhere, gets a default
        // DriveInfo, which the tests expect to be named Sonstige.
        return best;
    }
    QList<DriveInfo> drives() const override { return m_drives; }

private:
    // The last drive has no disc in it: its root is the device name itself, as there is no mount
    // point to give.
    const QList<DriveInfo> m_drives = {
        {"/", "/dev/sda2", DriveInfo::Kind::Fixed},
        {"/mnt/share", "server:/export", DriveInfo::Kind::Network},
        {"/media/usb", "/dev/sdb1", DriveInfo::Kind::Other},
        {"/media/disc", "/dev/sr0", DriveInfo::Kind::Optical},
        {"/dev/sr1", "/dev/sr1", DriveInfo::Kind::Optical},
    };
};

// Owned by the test class: created in initTestCase and deleted in cleanupTestCase. The tests
// change the fields of g_user directly.
FakeDrives *g_drives = nullptr;
FakeUser *g_user = nullptr;

} // namespace

void TestGeneral::initTestCase()
{
    m_fixture = std::make_unique<CommonFixture>();
    // The language has to be set before InitDBMappingValues, since the drive names expected below
    // are those of the language in force at that call.
    g_strDBLanguage = QStringLiteral("DE");
    InitDBMappingValues();
    g_drives = new FakeDrives;
    g_user = new FakeUser;
}

void TestGeneral::cleanupTestCase()
{
    // Taken down in the reverse order of the setup, with the fixture last.
    delete g_user;
    delete g_drives;
    m_fixture.reset();
}

void TestGeneral::namesDriveKinds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("dvd");
    QTest::addColumn<QString>("cd");
    QTest::addColumn<QString>("kind");
    QTest::newRow("file on the hard disk") << "/home/user/a.mp3"
                                           << ""
                                           << ""
                                           << "Festplatte";
    QTest::newRow("network share") << "/mnt/share/films/x.avi"
                                   << ""
                                   << ""
                                   << "Netzlaufwerk";
    QTest::newRow("USB stick") << "/media/usb"
                               << ""
                               << ""
                               << "Sonstige";
    QTest::newRow("no drive") << "nowhere"
                              << ""
                              << ""
                              << "Sonstige";
    // The rows from here on share an optical drive and differ in the configured devices. The name
    // is DVD-ROM if the drive is the DVD drive alone, CD/DVD-ROM if it is set for both, and CD-ROM
    // in the remaining cases, even with no DVD drive set.
    QTest::newRow("no DVD drive set") << "/media/disc/track01.wav"
                                      << ""
                                      << "/dev/sr0"
                                      << "CD-ROM";
    QTest::newRow("DVD and CD drive") << "/media/disc"
                                      << "/dev/sr0"
                                      << "/dev/sr0"
                                      << "CD/DVD-ROM";
    QTest::newRow("DVD drive only") << "/dev/sr0"
                                    << "/dev/sr0"
                                    << "/dev/sr1"
                                    << "DVD-ROM";
    QTest::newRow("DVD drive is another") << "/media/disc"
                                          << "/dev/sr1"
                                          << "/dev/sr0"
                                          << "CD-ROM";
    // /DEV/SR0 does not count as /dev/sr0 here, so the drive is not recognised as the DVD drive.
    // IsCDDriveAvailable, tested further down, does ignore case.
    QTest::newRow("comparison is exact") << "/media/disc"
                                         << "/DEV/SR0"
                                         << ""
                                         << "CD-ROM";
}

void TestGeneral::namesDriveKinds()
{
    QFETCH(QString, path);
    QFETCH(QString, dvd);
    QFETCH(QString, cd);
    QFETCH(QString, kind);
    g_user->dvdrom = dvd;
    g_user->cdrom = cd;
    QCOMPARE(General().GetQuellDevices(path), kind);
}

void TestGeneral::englishDriveKinds()
{
    g_strDBLanguage = QStringLiteral("EN");
    InitDBMappingValues();
    const General general;
    QCOMPARE(general.GetQuellDevices(QStringLiteral("/home")), QStringLiteral("Hard disk"));
    QCOMPARE(general.GetQuellDevices(QStringLiteral("/mnt/share")),
             QStringLiteral("Network drive"));
    QCOMPARE(general.GetQuellDevices(QStringLiteral("/media/usb")), QStringLiteral("Other"));
    // Later tests use German names again, such as Festplatte as a source, so the language and the
    // names built from it are both put back.
    g_strDBLanguage = QStringLiteral("DE");
    InitDBMappingValues();
}

void TestGeneral::findsOpticalDrives_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<bool>("optical");
    QTest::newRow("device") << "/dev/sr0" << true;
    QTest::newRow("device in capitals") << "/DEV/SR0" << true;
    QTest::newRow("mount point") << "/media/disc" << true;
    QTest::newRow("drive without disc") << "/dev/sr1" << true;
    QTest::newRow("hard disk") << "/" << false;
    QTest::newRow("empty") << "" << false;
}

void TestGeneral::findsOpticalDrives()
{
    QFETCH(QString, drive);
    QFETCH(bool, optical);
    g_user->dvdrom = QStringLiteral("/dev/sr0");
    // The log is shared by the whole class, hence the count before the call. A drive that is not
    // found, or an empty name, must not add an entry.
    const int before = m_fixture->logEntries();
    QCOMPARE(IsCDDriveAvailable(drive), optical);
    QCOMPARE(m_fixture->logEntries(), before);
}

void TestGeneral::configuredDriveForASource_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cd");
    QTest::addColumn<QString>("dvd");
    QTest::addColumn<QString>("root");
    QTest::newRow("DVD in small letters, mounted") << "dvd-rom"
                                                   << "/dev/sr1"
                                                   << "/dev/sr0"
                                                   << "/media/disc";
    // With no disc mounted the result is the device name, /dev/sr1, because that is the root this
    // drive has in the table.
    QTest::newRow("CD drive without disc") << "CD-ROM"
                                           << "/dev/sr1"
                                           << "/dev/sr0"
                                           << "/dev/sr1";
    QTest::newRow("CD/DVD drive is the CD drive") << "CD/DVD-ROM"
                                                  << "/dev/sr0"
                                                  << ""
                                                  << "/media/disc";
    QTest::newRow("hard disk") << "Festplatte"
                               << "/dev/sr0"
                               << "/dev/sr0"
                               << "";
    // A DVD source does not fall back on the CD drive: with no DVD drive set the result is empty
    // although /dev/sr0 is configured for CDs.
    QTest::newRow("not configured") << "DVD-ROM"
                                    << "/dev/sr0"
                                    << ""
                                    << "";
}

void TestGeneral::configuredDriveForASource()
{
    QFETCH(QString, kind);
    QFETCH(QString, cd);
    QFETCH(QString, dvd);
    QFETCH(QString, root);
    g_user->cdrom = cd;
    g_user->dvdrom = dvd;
    QCOMPARE(GetDriveCharFromDeviceTyp(kind), root);
    QCOMPARE(DriveRootOfPath(QStringLiteral("/media/disc/VIDEO_TS/VTS_01_1.VOB")),
             QStringLiteral("/media/disc"));
}

void TestGeneral::folderDialog()
{
    QString answer = QStringLiteral("/data/music/");
    QString askedTitle;
    // The chooser replaces the dialog and captures two local variables by reference. It therefore
    // has to be removed before this function returns, which the last line does.
    General::setFolderChooser([&](QWidget *, const QString &title) {
        askedTitle = title;
        return answer;
    });
    const General general;
    QCOMPARE(
        general.BrowseForFolder(nullptr, QStringLiteral("Ordner wählen"), QStringLiteral("/old")),
        QStringLiteral("/data/music"));
    QCOMPARE(askedTitle, QStringLiteral("Ordner wählen"));
    // An empty answer stands for a cancelled dialog: the caller gets the start folder back, /old
    // here, or an empty string if there was none. A chosen folder loses its trailing slash, as the
    // comparison above shows.
    answer.clear();
    QCOMPARE(general.BrowseForFolder(nullptr, QString(), QStringLiteral("/old")),
             QStringLiteral("/old"));
    QCOMPARE(general.BrowseForFolder(nullptr, QString(), QString()), QString());
    General::setFolderChooser({});
}

void TestGeneral::registryValues()
{
    const QString app = QStringLiteral("Tavlin V2");
    const QString key = QStringLiteral("Engine");
    const General general;
    // The marker shows that a failed read leaves the output argument as it was.
    QVariant value = QStringLiteral("untouched");
    QCOMPARE(general.WriteRegistry(app, key, QStringLiteral("MaxLocksPerFile"), 100000),
             REGISTRY_NOT_FOUND);
    QCOMPARE(general.ReadRegistry(app, key, QStringLiteral("MaxLocksPerFile"), value),
             REGISTRY_NOT_FOUND);
    QCOMPARE(value, QVariant(QStringLiteral("untouched")));

    // Writing does not create a key. A first value is put straight into the store so that the key
    // exists, and the same write that has just returned REGISTRY_NOT_FOUND then succeeds.
    m_fixture->store->setValue(app, key, QStringLiteral("Existing"), QStringLiteral("x"));
    QCOMPARE(general.WriteRegistry(app, key, QStringLiteral("MaxLocksPerFile"), 100000),
             REGISTRY_SUCCESS);
    QCOMPARE(general.WriteRegistry(app, key, QStringLiteral("Path"), QStringLiteral("C:\\Temp")),
             REGISTRY_SUCCESS);
    // A bool and a double report success but are not stored, so the return code alone does not
    // prove that a value was written.
    QCOMPARE(general.WriteRegistry(app, key, QStringLiteral("Flag"), true), REGISTRY_SUCCESS);
    QCOMPARE(general.WriteRegistry(app, key, QStringLiteral("Ratio"), 1.5), REGISTRY_SUCCESS);
    QVERIFY(!m_fixture->store->contains(app, key, QStringLiteral("Flag")));
    QVERIFY(!m_fixture->store->contains(app, key, QStringLiteral("Ratio")));

    QCOMPARE(general.ReadRegistry(app, key, QStringLiteral("MaxLocksPerFile"), value),
             REGISTRY_SUCCESS);
    QCOMPARE(value.toInt(), 100000);
    // toInt would also turn the string 100000 into the number, so the type is checked separately
    // to show that an int comes back as an int.
    QCOMPARE(value.typeId(), int(QMetaType::Int));
    QCOMPARE(general.ReadRegistry(app, key, QStringLiteral("Path"), value), REGISTRY_SUCCESS);
    QCOMPARE(value, QVariant(QStringLiteral("C:\\Temp")));
    value = 7;
    QCOMPARE(general.ReadRegistry(app, key, QStringLiteral("Missing"), value), REGISTRY_NOT_FOUND);
    QCOMPARE(value, QVariant(7));
}

void TestGeneral::classifiesVolumes_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("fileSystem");
    QTest::addColumn<int>("kind");
    QTest::newRow("optical device") << "/dev/sr0"
                                    << "udf" << int(DriveInfo::Kind::Optical);
    // The device name does not point to an optical drive here, so the file system has to decide.
    QTest::newRow("disc image file system") << "/dev/loop3"
                                            << "iso9660" << int(DriveInfo::Kind::Optical);
    QTest::newRow("NFS") << "server:/export"
                         << "nfs4" << int(DriveInfo::Kind::Network);
    QTest::newRow("SMB") << "//server/share"
                         << "cifs" << int(DriveInfo::Kind::Network);
    QTest::newRow("SSHFS") << "user@host:"
                           << "fuse.sshfs" << int(DriveInfo::Kind::Network);
    // The device name is enough for a fixed disk; the row does not rely on such a disk being
    // present.
    QTest::newRow("block device") << "/dev/nosuchdisk1"
                                  << "ext4" << int(DriveInfo::Kind::Fixed);
    QTest::newRow("RAM disk") << "tmpfs"
                              << "tmpfs" << int(DriveInfo::Kind::Other);
}

void TestGeneral::classifiesVolumes()
{
    QFETCH(QString, device);
    QFETCH(QString, fileSystem);
    QFETCH(int, kind);
    QCOMPARE(int(DriveProbe::kindOf(device, fileSystem)), kind);
}

QTEST_MAIN(TestGeneral)
#include "tst_general.moc"
