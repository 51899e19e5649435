/*
 * Drives the first-start wizard, page by page up to the finish on page 6, with fakes in place of
 * the drive probe, the database backend, the message boxes and the backup assistant. A test first
 * builds a WizardWorld, which sets the globals the wizard works on, then constructs the form and
 * mostly calls its click handlers directly. goTo passes the pages in between with valid choices,
 * so a test spells out just the page it is about. Results are read from the page number, the
 * recorded messages and exit codes, and from g_objUser once the wizard has been finished.
 */
#include "apptestsupport.h"

#include "app/frmfirststart.h"
#include "common/general.h"
#include "settings/frmeinstellungen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Answer = MessageService::Answer;

// The machine's drives as the test says.
class FakeDrives : public DriveProbe
{
public:
    explicit FakeDrives(QList<DriveInfo> drives) : m_drives(std::move(drives)) {}
    // Compares the whole path with root and device, first match wins: "/dev/sr0" finds the optical
    // drive, a path below it does not. An unknown path gives a default-made DriveInfo instead of
    // an error.
    DriveInfo driveOf(const QString &path) const override
    {
        for (const DriveInfo &d : m_drives) {
            if (d.root == path || d.device == path)
                return d;
        }
        return {};
    }
    QList<DriveInfo> drives() const override { return m_drives; }

private:
    QList<DriveInfo> m_drives;
};

// Stands in for the database layer: saveUser succeeds or fails as the constructor was told,
// DBConnect opens nothing and notes the main path it was given. Tests read both traces through
// WizardWorld::backend.
class SaveBackend : public AppBackend
{
public:
    explicit SaveBackend(bool ok) : m_ok(ok) {}
    bool saveUser(ErrPair &err) override
    {
        // Counted before the outcome is decided, so a refused save counts as well.
        ++saves;
        if (!m_ok) {
            err.lngErrNo = 3704;
            err.strErrDescr = QStringLiteral("Datenbank ist schreibgeschützt");
        }
        return m_ok;
    }
    bool DisconnectDB(ErrPair &) override { return true; }
    bool DBConnect(ErrPair &, const QString &main, const QString &) override
    {
        connected << main;
        return true;
    }
    QString GetDBVersion(qint16) override { return QStringLiteral("1.5"); }
    int saves = 0;
    QStringList connected;

private:
    bool m_ok;
};

// Works on variables the test owns. The interval is a reference and the maximum a pointer, so what
// the wizard sets through one instance is still there for the next one the factory makes; both
// variables must outlive the assistants.
class FakeBackup : public BackupAssistant
{
public:
    FakeBackup(quint8 &interval, QString folder, quint8 *max = nullptr)
        : m_interval(interval), m_folder(std::move(folder)), m_max(max)
    {
    }
    bool Init(ErrPair &) override { return true; }
    QString BackupVerzeichnis() const override { return m_folder; }
    quint8 Intervall() const override { return m_interval; }
    void setIntervall(quint8 value) override { m_interval = value; }
    // Without a variable for the maximum, as in backupChoice, the count reads as 0 and setting it
    // has no effect.
    quint8 BackupMax() const override { return m_max ? *m_max : 0; }
    void setBackupMax(quint8 value) override
    {
        if (m_max)
            *m_max = value;
    }
    bool StartBackup(bool, ErrPair &) override { return true; }

private:
    quint8 &m_interval;
    QString m_folder;
    quint8 *m_max;
};

// Root and device are the same path, so driveOf finds this drive by either of them.
DriveInfo opticalDrive()
{
    DriveInfo d;
    d.root = QStringLiteral("/dev/sr0");
    d.device = QStringLiteral("/dev/sr0");
    d.kind = DriveInfo::Kind::Optical;
    return d;
}

// A world with the user's settings as a first start finds them.
struct WizardWorld : AppWorld
{
    // Has to exist before the form, since the wizard takes its presets from these globals while it
    // is constructed. By default there is one optical drive and saving succeeds.
    explicit WizardWorld(QList<DriveInfo> drives = {opticalDrive()}, bool saveOk = true)
        : drives(std::move(drives))
    {
        // The parameter hides the member of the same name and has already been moved from, so
        // this-> is needed: the probe must get the member, which lives as long as the world.
        DriveProbe::setInstance(&this->drives);
        backend = new SaveBackend(saveOk);
        AppBackend::setInstance(backend);
        g_strDBFolder = dbFolder();
        QDir().mkpath(dbFolder());
        g_strDBLanguage = QStringLiteral("DE");
        InitDBMappingValues();
        // A new user for each world keeps the choices stored by one test out of the next.
        g_objUser = std::make_unique<User>();
        g_objUser->setAutoSearchUpdateTavlin(true);
        // The archive is switched on here, yet loadPresets expects its box unticked when there is
        // no archive file: the file decides the preset, not this flag.
        g_objUser->setDVDArchivIsActive(true);
        frmFirstStart::setOldProgramFilesFolder(path(QStringLiteral("programs")));
    }
    // The probe holds the address of a member, so it is cleared in the destructor's body, which
    // runs before the members are destroyed.
    ~WizardWorld() { DriveProbe::setInstance(nullptr); }

    FakeDrives drives;
    SaveBackend *backend = nullptr;
};

// Fills the pages up to the given one with valid choices.
void goTo(frmFirstStart &w, int step)
{
    // Each step also asks for the current page. So goTo can go on from a later page, and a page
    // that refuses to be left stops the rest: asked for 6 and held on page 3, it runs neither page
    // 4 nor page 5.
    if (step > 1 && w.currentStep() == 1)
        w.cmdStep1_Weiter_Click();
    if (step > 2 && w.currentStep() == 2) {
        w.txtPersönlichBenutzername->setText(QStringLiteral("Anna"));
        w.cboGeburtsjahr->setCurrentIndex(0);
        w.cboLand->setCurrentIndex(0);
        // Qt emits activated for a user's choice, not for setCurrentIndex. It is sent by hand so
        // that the form fills the states, from which the next line picks one.
        emit w.cboLand->activated(0);
        w.cboBundesland->setCurrentIndex(0);
        w.cmdStep2_Weiter_Click();
    }
    if (step > 3 && w.currentStep() == 3) {
        // A drive the test has already chosen stays; just an empty choice gets the first entry.
        if (w.cboAllgemeinCDDVDCDROM->currentIndex() < 0)
            w.cboAllgemeinCDDVDCDROM->setCurrentIndex(0);
        if (w.cboAllgemeinCDDVDDVDROM->currentIndex() < 0)
            w.cboAllgemeinCDDVDDVDROM->setCurrentIndex(0);
        w.cmdStep3_Weiter_Click();
    }
    if (step > 4 && w.currentStep() == 4)
        w.cmdStep4_Weiter_Click();
    if (step > 5 && w.currentStep() == 5)
        w.cmdStep5_Weiter_Click();
}

QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with _data at the end of
// its name supplies the rows for the test of the same name, which reads them with QFETCH by column
// name.
class TestFirstStart : public QObject
{
    Q_OBJECT

private slots:
    void loadPresets_data();
    void loadPresets();
    void personalPageChecks_data();
    void personalPageChecks();
    void anotherCountryRefillsTheStates();
    void drives_data();
    void drives();
    void archiveStartModuleIsKeptWithTheArchiveOff();
    void finishStoresAndSaves();
    void failedSaveIsReported();
    void backupChoice_data();
    void backupChoice();
    void tickedBackupProposesAWorkingInterval_data();
    void tickedBackupProposesAWorkingInterval();
    void takeOverWithoutMigrationEnds();
    void cancelAsksFirst_data();
    void cancelAsksFirst();
};

void TestFirstStart::loadPresets_data()
{
    QTest::addColumn<bool>("archiveFile");
    QTest::newRow("archive in the database folder") << true;
    QTest::newRow("no archive") << false;
}

void TestFirstStart::loadPresets()
{
    QFETCH(bool, archiveFile);
    WizardWorld world;
    const QString archive = world.dbFolder() + QStringLiteral("/DVD-Archiv.db");
    // An empty file is enough, since its existence is what counts. It must be there before the
    // form is constructed, because the presets are checked right after that.
    if (archiveFile) {
        QFile f(archive);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    frmFirstStart w;

    QCOMPARE(w.currentStep(), 1);
    // isVisibleTo tells whether the page would show if the window did, so the check works although
    // w is never shown.
    QVERIFY(!w.fraStep[2]->isVisibleTo(&w));
    QCOMPARE(w.chkDVDArchivAktivieren->isChecked(), archiveFile);
    QCOMPARE(w.txtDVDArchivDatenbank->text(),
             archiveFile ? QDir::toNativeSeparators(archive) : QString());
    QVERIFY(w.chkAllgemeinUpdates->isChecked());
    QVERIFY(!w.chkDVDArchivAktualisieren->isChecked());
    QVERIFY(w.chkAllgemeinBackups->isChecked());
    QVERIFY(!w.chkDatenübernahme->isChecked());
    // The same list is expected in both rows, so the archive is offered as start module even when
    // no archive file was found.
    QCOMPARE(items(w.cboAllgemeinStartmodul),
             (QStringList{"Audio", "Cover", "DVD-Archiv", "Video"}));
    QCOMPARE(w.cboAllgemeinStartmodul->currentText(), QStringLiteral("Audio"));
    // Index -1 means that nothing is chosen. Year and country are left to the user, and there are
    // no states until a country is picked.
    QCOMPARE(w.cboGeburtsjahr->currentIndex(), -1);
    QCOMPARE(w.cboGeburtsjahr->itemText(0), QStringLiteral("1930"));
    QCOMPARE(w.cboLand->currentIndex(), -1);
    QCOMPARE(w.cboBundesland->count(), 0);
    QVERIFY(w.lblStep1_Willkommen->text().contains(QLatin1Char('\n')));
}

void TestFirstStart::personalPageChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("year");
    QTest::addColumn<bool>("country");
    QTest::addColumn<bool>("state");
    QTest::addColumn<QString>("message"); // "" passes
    QTest::newRow("empty name") << "" << true << true << true << "keinen Benutzernamen";
    // Pins down that only a name without any characters is refused: three blanks lead on to page
    // 3.
    QTest::newRow("blanks pass") << "   " << true << true << true << "";
    QTest::newRow("no year") << "Anna" << false << true << true << "kein Geburtsjahr";
    // Without a country there are no states to choose from, so state is false here too. Exactly
    // one message is expected, about the country, so the missing state is not reported along with
    // it.
    QTest::newRow("no country") << "Anna" << true << false << false << "kein Land";
    QTest::newRow("no state") << "Anna" << true << true << false << "kein Bundesland";
}

void TestFirstStart::personalPageChecks()
{
    QFETCH(QString, name);
    QFETCH(bool, year);
    QFETCH(bool, country);
    QFETCH(bool, state);
    QFETCH(QString, message);
    WizardWorld world;
    frmFirstStart w;
    w.cmdStep1_Weiter_Click();
    w.txtPersönlichBenutzername->setText(name);
    if (year)
        w.cboGeburtsjahr->setCurrentIndex(3);
    if (country) {
        w.cboLand->setCurrentIndex(0);
        emit w.cboLand->activated(0);
    }
    if (state)
        w.cboBundesland->setCurrentIndex(0);
    w.cmdStep2_Weiter_Click();

    if (message.isEmpty()) {
        QCOMPARE(w.currentStep(), 3);
        QVERIFY(world.messages->shown.isEmpty());
    } else {
        QCOMPARE(w.currentStep(), 2);
        QCOMPARE(world.messages->shown.size(), 1);
        QVERIFY(world.shown(message));
    }
}

void TestFirstStart::anotherCountryRefillsTheStates()
{
    WizardWorld world;
    frmFirstStart w;
    const int germany = w.cboLand->findText(QStringLiteral("Deutschland"));
    const int austria = w.cboLand->findText(QStringLiteral("Österreich"));
    QVERIFY(germany >= 0 && austria >= 0);
    w.cboLand->setCurrentIndex(germany);
    emit w.cboLand->activated(germany);
    QVERIFY(w.cboBundesland->findText(QStringLiteral("Bayern")) >= 0);
    // A state is chosen first, so that the -1 below shows a dropped choice and not just one that
    // was never made.
    w.cboBundesland->setCurrentIndex(1);

    w.cboLand->setCurrentIndex(austria);
    emit w.cboLand->activated(austria);
    QCOMPARE(w.cboBundesland->currentIndex(), -1);
    QVERIFY(w.cboBundesland->findText(QStringLiteral("Tirol")) >= 0);
    // findText gives -1 for a text that is not there: the old country's states are replaced, not
    // added to.
    QCOMPARE(w.cboBundesland->findText(QStringLiteral("Bayern")), -1);
}

void TestFirstStart::drives_data()
{
    QTest::addColumn<bool>("withDrive");
    QTest::newRow("optical drive") << true;
    QTest::newRow("no optical drive") << false;
}

void TestFirstStart::drives()
{
    QFETCH(bool, withDrive);
    WizardWorld world(withDrive ? QList<DriveInfo>{opticalDrive()} : QList<DriveInfo>{});
    frmFirstStart w;
    goTo(w, 3);
    QCOMPARE(w.currentStep(), 3);
    // The DVD-ROM list begins with the entry for no drive even when there is one. So the same
    // drive has index 1 in that list and index 0 in the CD-ROM list.
    QCOMPARE(items(w.cboAllgemeinCDDVDDVDROM).constFirst(),
             QStringLiteral("-- Nicht vorhanden --"));

    if (withDrive) {
        QCOMPARE(items(w.cboAllgemeinCDDVDCDROM), QStringList{QStringLiteral("/dev/sr0: CD-ROM")});
        // Nothing is chosen for the user.
        w.cmdStep3_Weiter_Click();
        QCOMPARE(w.currentStep(), 3);
        QVERIFY(world.shown(QStringLiteral("kein CD-ROM ausgewählt")));
        w.cboAllgemeinCDDVDCDROM->setCurrentIndex(0);
        w.cboAllgemeinCDDVDDVDROM->setCurrentIndex(1);
    }
    // Without a drive the page can be left all the same.
    w.cmdStep3_Weiter_Click();
    QCOMPARE(w.currentStep(), 4);
    goTo(w, 6);
    w.cmdStep6_Fertigstellen_Click();
    // A missing drive is stored in two ways: as an empty string for the CD-ROM, as "-" for the
    // DVD-ROM.
    QCOMPARE(g_objUser->CDROMLetter(), withDrive ? QStringLiteral("/dev/sr0") : QString());
    QCOMPARE(g_objUser->DVDROMLetter(),
             withDrive ? QStringLiteral("/dev/sr0") : QStringLiteral("-"));

    if (withDrive)
        return;
    // Without a drive the settings dialog finds nothing missing in what the
    // wizard stored: no warning, and the same words for "not present".
    world.messages->shown.clear();
    // Constructing the dialog is enough, it need not be shown. The messages were cleared just
    // before, so those found now come from it and not from the wizard.
    frmEinstellungen settings;
    QVERIFY2(!world.shown(QStringLiteral("CD-Laufwerke ist nicht vorhanden")),
             qPrintable(world.shownTexts().join(u'|')));
    QCOMPARE(
        settings.findChild<QComboBox *>(QStringLiteral("cboAllgemeinCDDVDDVDROM"))->currentText(),
        QStringLiteral("-- Nicht vorhanden --"));
}

void TestFirstStart::archiveStartModuleIsKeptWithTheArchiveOff()
{
    WizardWorld world;
    frmFirstStart w;
    goTo(w, 3);
    w.cboAllgemeinCDDVDCDROM->setCurrentIndex(0);
    w.cboAllgemeinCDDVDDVDROM->setCurrentIndex(0);
    // The entries carry the module number as item data. In this list of four, 4 is no valid index,
    // so the entry has to be sought with findData; the same number is expected back from
    // StartupModule.
    w.cboAllgemeinStartmodul->setCurrentIndex(w.cboAllgemeinStartmodul->findData(4));
    w.chkDVDArchivAktivieren->setChecked(false);
    w.cmdStep3_Weiter_Click();
    // The wizard asks nothing about the start module: page 4 follows.
    QCOMPARE(w.currentStep(), 4);
    QVERIFY(world.messages->shown.isEmpty());
    // The archive update follows the archive switch.
    QVERIFY(!w.chkDVDArchivAktualisieren->isEnabled());
    goTo(w, 6);
    w.cmdStep6_Fertigstellen_Click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(int(g_objUser->StartupModule()), 4);
    QVERIFY(!g_objUser->DVDArchivIsActive());
}

void TestFirstStart::finishStoresAndSaves()
{
    WizardWorld world;
    frmFirstStart w;
    goTo(w, 3);
    w.cboAllgemeinStartmodul->setCurrentIndex(w.cboAllgemeinStartmodul->findData(3));
    w.chkDVDArchivAktivieren->setChecked(false);
    // The path is set while the archive is switched off. It must be stored all the same, in both
    // DVDArchivDBPath and OfflineBrenvikPath.
    w.txtDVDArchivDatenbank->setText(QStringLiteral("/data/DVD-Archiv.db"));
    goTo(w, 4);
    w.chkAllgemeinUpdates->setChecked(false);
    w.chkDVDArchivAktualisieren->setChecked(true); // disabled, still stored
    goTo(w, 6);
    QCOMPARE(w.currentStep(), 6);
    w.cmdStep6_Fertigstellen_Click();

    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(world.backend->saves, 1);
    const User &u = *g_objUser;
    // Anna, 1930 and Deutschland are what goTo chose on page 2, the latter two as the entries at
    // index 0.
    QCOMPARE(u.NickName(), QStringLiteral("Anna"));
    QCOMPARE(u.Geburtsjahr(), QStringLiteral("1930"));
    QCOMPARE(u.Land(), QStringLiteral("Deutschland"));
    QVERIFY(!u.Bundesland().isEmpty());
    QCOMPARE(int(u.StartupModule()), 3);
    QVERIFY(!u.DVDArchivIsActive());
    QCOMPARE(u.DVDArchivDBPath(), QStringLiteral("/data/DVD-Archiv.db"));
    QCOMPARE(u.OfflineBrenvikPath(), QStringLiteral("/data/DVD-Archiv.db"));
    QVERIFY(!u.AutoSearchUpdateTavlin());
    QVERIFY(u.AutoSyncDVDArchiv());
    QVERIFY(world.exitCodes.isEmpty());
}

void TestFirstStart::failedSaveIsReported()
{
    // With false, saveUser fails and hands over the description that is looked for below.
    WizardWorld world({opticalDrive()}, false);
    frmFirstStart w;
    goTo(w, 6);
    w.cmdStep6_Fertigstellen_Click();

    // The user must see both the wizard's own sentence and the reason the backend gave.
    QVERIFY(world.shown(QStringLiteral("Ihre Einstellungen konnten nicht gespeichert werden")));
    QVERIFY(world.shown(QStringLiteral("Datenbank ist schreibgeschützt")));
    // The start goes on with the choices made.
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(g_objUser->NickName(), QStringLiteral("Anna"));
    QVERIFY(world.exitCodes.isEmpty());
}

void TestFirstStart::backupChoice_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("dialogInterval"); // what the backup dialog leaves
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("not ticked") << false << 7 << "/backup" << 0 << 0;
    // The dialog leaves 7, but without a backup folder the wizard sets the interval back to 0, so
    // no plan is kept that has nowhere to write.
    QTest::newRow("interval without folder") << true << 7 << "" << 0 << 1;
    QTest::newRow("interval with folder") << true << 7 << "/backup" << 7 << 1;
}

void TestFirstStart::backupChoice()
{
    QFETCH(bool, ticked);
    QFETCH(int, dialogInterval);
    QFETCH(QString, folder);
    QFETCH(int, interval);
    QFETCH(int, dialogs);
    WizardWorld world;
    // Starts at 1, which no row expects, so a 0 or a 7 at the end proves that the value was really
    // written.
    quint8 stored = 1;
    int shownDialogs = 0;
    // Plays the user who picks an interval in the dialog. It writes the variable that FakeBackup
    // refers to, so the wizard reads the choice back through the assistant.
    AppHooks::setBackupDialog([&](QWidget *) {
        ++shownDialogs;
        stored = quint8(dialogInterval);
    });
    AppHooks::setBackupFactory([&] { return std::make_unique<FakeBackup>(stored, folder); });
    frmFirstStart w;
    goTo(w, 4);
    w.chkAllgemeinBackups->setChecked(ticked);
    w.cmdStep4_Weiter_Click();

    QCOMPARE(w.currentStep(), 5);
    QCOMPARE(shownDialogs, dialogs);
    QCOMPARE(int(stored), interval);
}

void TestFirstStart::tickedBackupProposesAWorkingInterval_data()
{
    QTest::addColumn<int>("storedInterval");
    QTest::addColumn<int>("storedMax");
    QTest::addColumn<int>("shownInterval");
    QTest::addColumn<int>("shownMax");
    QTest::newRow("nothing set: weekly, five kept") << 0 << 0 << 7 << 5;
    QTest::newRow("user's own values stay") << 2 << 3 << 2 << 3;
    // A stored 0 counts as not set, and each value is filled in by itself: 14 and 0 become 14 and
    // 5, while 2 and 3 stay as they are.
    QTest::newRow("interval set, no count") << 14 << 0 << 14 << 5;
}

// The backup dialog that ticking opens shows a plan that backs up, not the
// stored "never" with no set kept.
void TestFirstStart::tickedBackupProposesAWorkingInterval()
{
    QFETCH(int, storedInterval);
    QFETCH(int, storedMax);
    QFETCH(int, shownInterval);
    QFETCH(int, shownMax);
    WizardWorld world;
    quint8 interval = quint8(storedInterval);
    quint8 max = quint8(storedMax);
    int seenInterval = -1;
    int seenMax = -1;
    // Notes the plan at the moment the dialog opens and changes nothing. The proposal must
    // therefore be stored before the dialog is called; afterwards would be too late for
    // seenInterval and seenMax.
    AppHooks::setBackupDialog([&](QWidget *) {
        seenInterval = interval;
        seenMax = max;
    });
    AppHooks::setBackupFactory(
        [&] { return std::make_unique<FakeBackup>(interval, QStringLiteral("/backup"), &max); });
    frmFirstStart w;
    goTo(w, 4);
    w.chkAllgemeinBackups->setChecked(true);
    w.cmdStep4_Weiter_Click();
    QCOMPARE(seenInterval, shownInterval);
    QCOMPARE(seenMax, shownMax);
    QCOMPARE(int(interval), shownInterval);
}

void TestFirstStart::takeOverWithoutMigrationEnds()
{
    WizardWorld world;
    frmFirstStart w;
    goTo(w, 5);
    w.chkDatenübernahme->setChecked(true);
    w.txtDatenbankenV1UserDB->setText(QStringLiteral("/old/UserSettings.db"));
    w.cmdStep5_Weiter_Click();
    QCOMPARE(w.currentStep(), 5); // the old catalogue is missing
    QVERIFY(world.shown(QStringLiteral("keine Tavlin - Datenbank gewählt")));
    w.txtDatenbankenV1Tavlin->setText(QStringLiteral("/old/Tavlin.db"));
    w.cmdStep5_Weiter_Click();
    w.cmdStep6_Fertigstellen_Click();

    // The take-over cannot be completed here. The settings are saved once all the same, the old
    // main database is connected once, and the failure is reported together with a single request
    // to end the program.
    QCOMPARE(world.backend->saves, 1);
    QCOMPARE(world.backend->connected, QStringList{QStringLiteral("/old/Tavlin.db")});
    QVERIFY(world.shown(QStringLiteral("Bei der Übernahme der Daten")));
    QCOMPARE(world.exitCodes.size(), 1);
}

void TestFirstStart::cancelAsksFirst_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("cancel, no") << false << false;
    QTest::newRow("cancel, yes") << false << true;
    QTest::newRow("close box, yes") << true << true;
}

void TestFirstStart::cancelAsksFirst()
{
    QFETCH(bool, closeBox);
    QFETCH(bool, confirm);
    WizardWorld world;
    frmFirstStart w;
    w.show();
    goTo(w, 2);
    w.txtPersönlichBenutzername->setText(QStringLiteral("Anna"));
    // Queued in advance, because the question is asked and answered while the click or the close
    // is still being handled.
    world.messages->queueAnswer(confirm ? Answer::Yes : Answer::No);
    if (closeBox)
        QVERIFY(!w.close()); // the close is refused; the cancel handler decides
    else
        w.cmdAbbrechen[1]->click();

    QVERIFY(world.shown(QStringLiteral("Wollen Sie diesen wirklich beenden?")));
    // The second message and the exit code belong to Yes alone. Page, typed name and the number of
    // saves are the same after either answer.
    QCOMPARE(world.shown(QStringLiteral("kann Tavlin nicht gestartet werden")), confirm);
    QCOMPARE(world.exitCodes.size(), confirm ? 1 : 0);
    QCOMPARE(w.currentStep(), 2);
    QCOMPARE(w.txtPersönlichBenutzername->text(), QStringLiteral("Anna"));
    QCOMPARE(world.backend->saves, 0);
}

// The .moc file has to be included here because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
