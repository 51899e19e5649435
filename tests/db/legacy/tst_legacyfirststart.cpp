// The first-start wizard takes over the files of a version-1 installation:
// the wizard, the migration driver and the conversion together, as the
// program wires them.

#include "app/apptestsupport.h"
#include "app/frmfirststart.h"
#include "common/general.h"
#include "db/migration/dbmigrator.h"
#include "legacytestsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <sqlite3.h>

namespace {

class FakeDrives : public DriveProbe
{
public:
    FakeDrives()
    {
        m_drive.root = m_drive.device = QStringLiteral("/dev/sr0");
        m_drive.kind = DriveInfo::Kind::Optical;
    }
    DriveInfo driveOf(const QString &path) const override
    {
        return path == m_drive.root ? m_drive : DriveInfo{};
    }
    QList<DriveInfo> drives() const override { return {m_drive}; }

private:
    DriveInfo m_drive;
};

// Fills the pages up to the last one with valid choices.
void goToLastPage(frmFirstStart &w)
{
    w.cmdStep1_Weiter_Click();
    w.txtPersönlichBenutzername->setText(QStringLiteral("Anna"));
    w.cboGeburtsjahr->setCurrentIndex(0);
    w.cboLand->setCurrentIndex(0);
    emit w.cboLand->activated(0);
    w.cboBundesland->setCurrentIndex(0);
    w.cmdStep2_Weiter_Click();
    w.cboAllgemeinCDDVDCDROM->setCurrentIndex(0);
    w.cboAllgemeinCDDVDDVDROM->setCurrentIndex(0);
    w.cmdStep3_Weiter_Click();
    w.chkAllgemeinBackups->setChecked(false);
    w.cmdStep4_Weiter_Click();
}

} // namespace

class tst_LegacyFirstStart : public QObject
{
    Q_OBJECT

private slots:
    void takesOverVersion1Files();
};

void tst_LegacyFirstStart::takesOverVersion1Files()
{
    AppWorld world;
    FakeDrives drives;
    DriveProbe::setInstance(&drives);
    auto *messages = new LegacyTest::ScriptedMessages; // keeps the safety copies
    Services::setMessages(messages);
    // What the program registers at start-up.
    AppHooks::setMigrator(&migrateDatabases);
    registerLegacyConversion();

    // The installed files of version 2.5, open as the start-up leaves them.
    g_strDBFolder = world.dbFolder();
    g_strMainDBPath = world.dbFolder() + QStringLiteral("/Tavlin.db");
    g_strDBLanguage = QStringLiteral("DE");
    InitDBMappingValues();
    QVERIFY(world.makeDatabases());
    const QString templ = world.path(QStringLiteral("template-2.0.db"));
    QVERIFY(LegacyFixtures::makeTemplate20(templ, Schema::Language::German));
    const QString oldMain = world.path(QStringLiteral("old/Tavlin.db"));
    const QString oldUser = world.path(QStringLiteral("old/UserSettings.db"));
    QDir().mkpath(world.path(QStringLiteral("old")));
    QVERIFY(LegacyFixtures::makeOldCatalogue(oldMain, QStringLiteral("1.0"), templ));
    QVERIFY(LegacyFixtures::makeOldUserSettings(oldUser, QStringLiteral("1.0")));
    const QByteArray original = LegacyTest::bytesOf(oldMain);
    ErrPair err;
    QVERIFY(DBConnect(err));
    g_objUser = std::make_unique<User>();
    // A second copy of the program has the installed catalogue open: the
    // converted catalogue reaches it through the engine, never by a rename
    // over the file it holds.
    sqlite3 *secondCopy = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(g_strMainDBPath).constData(), &secondCopy,
                             SQLITE_OPEN_READWRITE, nullptr),
             SQLITE_OK);
    const auto secondCopySees = [secondCopy](const char *statement) {
        sqlite3_stmt *q = nullptr;
        QString value;
        if (sqlite3_prepare_v2(secondCopy, statement, -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(q, 0)));
        sqlite3_finalize(q);
        return value;
    };
    QCOMPARE(secondCopySees("SELECT count(*) FROM tblAudioMain"), QStringLiteral("0"));
    frmFirstStart::setOldProgramFilesFolder(world.path(QStringLiteral("programs")));

    {
        frmFirstStart w;
        goToLastPage(w);
        w.chkDatenübernahme->setChecked(true);
        w.txtDatenbankenV1Tavlin->setText(oldMain);
        w.txtDatenbankenV1UserDB->setText(oldUser);
        w.cmdStep5_Weiter_Click();
        QCOMPARE(w.currentStep(), 6);
        w.cmdStep6_Fertigstellen_Click();
    }

    QVERIFY2(world.exitCodes.isEmpty(),
             qPrintable(messages->shown.join(QStringLiteral("\n---\n"))));
    QVERIFY(!messages->anyContains(QStringLiteral("Bei der Übernahme der Daten aus einer")));
    // The program goes on with the installed files, which now hold the
    // converted catalogue and the old private filters as public ones.
    const QString installed = world.dbFolder() + QStringLiteral("/Tavlin.db");
    QCOMPARE(g_strMainDBPath, installed);
    QCOMPARE(GetDBVersion(DB_MAIN), QStringLiteral("2.5"));
    QCOMPARE(GetDBVersion(DB_USER), QStringLiteral("2.5"));
    QCOMPARE(secondCopySees("SELECT count(*) FROM tblAudioMain WHERE ID IN (1, 6, 8)"),
             QStringLiteral("3"));
    sqlite3_close(secondCopy);
    DisconnectDB(err);
    COMPARE_ROWS(LegacyTest::rowsOf(installed,
                                    QStringLiteral("SELECT a.Liedtitel, i.Interpret, a.Bewertung "
                                                   "FROM tblAudioMain a LEFT JOIN tblInterpret i "
                                                   "ON i.ID = a.nInterpret WHERE a.ID IN (1, 6, 8) "
                                                   "ORDER BY a.ID")),
                 (QStringList{"Zu spät | Die Ärzte | 70", "Doppelt | Die Ärzte | 30",
                              "Ost klein | Mara Ost | 30"}));
    COMPARE_ROWS(
        LegacyTest::rowsOf(installed, QStringLiteral("SELECT f.Filmtitel, s.Sprache FROM "
                                                     "tblVideoUntertitel l JOIN tblVideoMain f ON "
                                                     "f.ID = l.IDVideo JOIN tblSprache s ON s.ID = "
                                                     "l.IDUntertitel ORDER BY l.rowid")),
        (QStringList{"Das Boot | Deutsch", "Das Boot | Englisch", "Das Boot | Französisch",
                     "Stille Küste | Deutsch"}));
    QCOMPARE(LegacyTest::valueOf(installed, QStringLiteral("SELECT count(*) FROM tblTreeMedien "
                                                           "WHERE NodeName IN "
                                                           "('Audio.Global.Krimis', "
                                                           "'Video.Global.Große Filme')"))
                 .toInt(),
             2);
    QVERIFY(messages->anyContains(QStringLiteral("nicht alles unverändert")));
    // The old files were converted to 1.1 in place; their originals stay
    // beside them as the user kept the safety copies, and nothing else of
    // the conversion is left anywhere.
    QCOMPARE(LegacyTest::bytesOf(world.path(QStringLiteral("old/Tavlin_Old.db"))), original);
    QCOMPARE(QDir(world.path(QStringLiteral("old"))).entryList(QDir::Files, QDir::Name),
             (QStringList{"Tavlin.db", "Tavlin_Old.db", "UserSettings.db", "UserSettings_Old.db"}));
    QCOMPARE(QDir(world.dbFolder()).entryList(QDir::Files, QDir::Name),
             (QStringList{"Tavlin.db", "UserSettings.db"}));
    DriveProbe::setInstance(nullptr);
}

QTEST_MAIN(tst_LegacyFirstStart)
#include "tst_legacyfirststart.moc"
