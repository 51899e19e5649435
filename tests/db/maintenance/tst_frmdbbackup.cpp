/*
 * Drives the backup settings dialog through its widgets and checks what ends up in row 1 of
 * tblBackupSettings. init() gives each test a new catalogue folder and the same stored settings,
 * the baseline. A test then types, picks options and clicks, and compares the dialog's state, the
 * messages or log text held by m_folder, and what stored() reads back. A value still at the
 * baseline shows that it was not written. The dialog loads its fields while it is built, so a test
 * that needs other settings calls store() before creating it.
 */
#include "db/maintenance/frmdbbackup.h"
#include "maintenancetestsupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// Qt Test calls the private slots as tests, apart from init() and cleanup(), which frame each test
// and each data row, and the _data() slots, which supply the rows for the test of the same name.
class TestFrmDBBackup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadShowsTheStoredSettings_data();
    void loadShowsTheStoredSettings();
    void okStoresEverythingAndCloses();
    void cancelStoresNothing();
    void applyThenCancelKeepsWhatWasApplied();
    void intervalWithoutFolderIsRefused();
    void neverWithoutFolderIsAccepted();
    void maximumMustBeANumber_data();
    void maximumMustBeANumber();
    void maximumThatIsNoByteKeepsTheDialogOpen();
    void folderButtonTakesTheChosenFolder();
    void loneSetFilesAreNamedAsKeptButNotCounted();

private:
    struct Row
    {
        QString folder;
        int interval = 0;
        int max = 0;
        int procedure = 0;
    };
    // Updates the row with ID 1 and inserts nothing, so that row has to exist already. QVERIFY
    // returns only from this helper, so after a failure here the calling test still runs on.
    void store(const Row &row) const
    {
        QSqlQuery q(connectionFor(DB_USER));
        q.prepare(QStringLiteral("UPDATE tblBackupSettings SET BackupVerzeichnis = ?, Intervall = "
                                 "?, BackupMax = ?, Verfahren = ? WHERE ID = 1"));
        q.addBindValue(row.folder);
        q.addBindValue(row.interval);
        q.addBindValue(row.max);
        q.addBindValue(row.procedure);
        QVERIFY(q.exec());
    }
    // Reads the table with a query of its own, not the dialog's fields. If the row cannot be read,
    // the result is an empty folder and three zeros.
    Row stored() const
    {
        QSqlQuery q(connectionFor(DB_USER));
        Row row;
        if (q.exec(QStringLiteral("SELECT BackupVerzeichnis, Intervall, BackupMax, Verfahren FROM "
                                  "tblBackupSettings WHERE ID = 1")) &&
            q.next()) {
            row = {q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(),
                   q.value(3).toInt()};
        }
        return row;
    }

    std::unique_ptr<CatalogueFolder> m_folder;
};

void TestFrmDBBackup::init()
{
    m_folder = std::make_unique<CatalogueFolder>();
    ErrPair err;
    QVERIFY(DBConnect(err));
    // This is the baseline that the tests compare with: folder /srv/backup, interval 7, maximum 5,
    // procedure 1. Changing a value here means changing the expectations in the tests for cancel,
    // refusal and overflow too.
    store({QStringLiteral("/srv/backup"), 7, 5, 1});
}

void TestFrmDBBackup::cleanup()
{
    // The chooser set by the folder button test refers to that test's local variables, so it must
    // not stay installed for a later test.
    General::setFolderChooser({});
    m_folder.reset();
}

void TestFrmDBBackup::loadShowsTheStoredSettings_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("procedure");
    QTest::addColumn<QString>("intervalOption"); // "" none
    QTest::addColumn<QString>("procedureOption");
    QTest::newRow("never, cancel") << 0 << 0 << "optNie"
                                   << "optBackupAbbrechen";
    QTest::newRow("daily, oldest") << 1 << 1 << "optTäglich"
                                   << "optNurÄltestenLöschen";
    QTest::newRow("2 days, all") << 2 << 2 << "opt2Tägig"
                                 << "optAlleLöschen";
    QTest::newRow("weekly") << 7 << 2 << "optWöchentlich"
                            << "optAlleLöschen";
    QTest::newRow("2 weeks") << 14 << 0 << "opt2Wöchentlich"
                             << "optBackupAbbrechen";
    // 3 and 9 belong to no option, so no radio button may be checked in either frame.
    QTest::newRow("unknown values") << 3 << 9 << ""
                                    << "";
}

void TestFrmDBBackup::loadShowsTheStoredSettings()
{
    QFETCH(int, interval);
    QFETCH(int, procedure);
    QFETCH(QString, intervalOption);
    QFETCH(QString, procedureOption);
    store({QStringLiteral("/srv/backup"), interval, 12, procedure});

    frmDBBackup dlg;
    QCOMPARE(dlg.txtBackupPath->text(), QStringLiteral("/srv/backup"));
    QCOMPARE(dlg.txtMaxBackups->text(), QStringLiteral("12"));
    QStringList checked;
    // Collects the checked buttons of the whole dialog, so a button checked by mistake fails the
    // test as well as a missing one. Both lists are sorted because only the names count, not the
    // order of the children.
    for (QRadioButton *b : dlg.findChildren<QRadioButton *>()) {
        if (b->isChecked())
            checked << b->objectName();
    }
    checked.sort();
    QStringList expected;
    for (const QString &name : {intervalOption, procedureOption}) {
        if (!name.isEmpty())
            expected << name;
    }
    expected.sort();
    QCOMPARE(checked, expected);
    // The options sit in their frames, in the designed order.
    QCOMPARE(dlg.optTäglich->parentWidget(), dlg.fraSicherungsintervall);
    QCOMPARE(dlg.optAlleLöschen->parentWidget(), dlg.fraVerfahrenNachMax);
    QLayout *procedures = dlg.fraVerfahrenNachMax->layout();
    QVERIFY(procedures->indexOf(dlg.optAlleLöschen) <
            procedures->indexOf(dlg.optNurÄltestenLöschen));
    QVERIFY(procedures->indexOf(dlg.optNurÄltestenLöschen) <
            procedures->indexOf(dlg.optBackupAbbrechen));
}

void TestFrmDBBackup::okStoresEverythingAndCloses()
{
    frmDBBackup dlg;
    dlg.show();
    // The blanks around the path are there to be trimmed: the stored folder is compared without
    // them. All four values differ from the baseline, so each comparison below proves a write.
    dlg.txtBackupPath->setText(QStringLiteral("  /media/usb/Sicherung  "));
    dlg.opt2Wöchentlich->setChecked(true);
    dlg.txtMaxBackups->setText(QStringLiteral("9"));
    dlg.optAlleLöschen->setChecked(true);
    dlg.cmdOK->click();

    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const Row row = stored();
    QCOMPARE(row.folder, QStringLiteral("/media/usb/Sicherung"));
    QCOMPARE(row.interval, 14);
    QCOMPARE(row.max, 9);
    QCOMPARE(row.procedure, 2);
    QVERIFY(m_folder->messageTexts().isEmpty());
}

void TestFrmDBBackup::cancelStoresNothing()
{
    frmDBBackup dlg;
    dlg.show();
    dlg.txtBackupPath->setText(QStringLiteral("/elsewhere"));
    dlg.optTäglich->setChecked(true);
    dlg.txtMaxBackups->setText(QStringLiteral("3"));
    dlg.cmdAbbrechen->click();

    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    const Row row = stored();
    QCOMPARE(row.folder, QStringLiteral("/srv/backup"));
    QCOMPARE(row.interval, 7);
    QCOMPARE(row.max, 5);
    QCOMPARE(row.procedure, 1);
}

void TestFrmDBBackup::applyThenCancelKeepsWhatWasApplied()
{
    frmDBBackup dlg;
    dlg.show();
    // Applying stores 20 and leaves the dialog open. Cancelling afterwards drops the 30 but does
    // not take back the 20, nor return to the 5 from init().
    dlg.txtMaxBackups->setText(QStringLiteral("20"));
    dlg.cmdÜbernehmen->click();
    QVERIFY(dlg.isVisible());
    QCOMPARE(stored().max, 20);

    dlg.txtMaxBackups->setText(QStringLiteral("30"));
    dlg.cmdAbbrechen->click();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(stored().max, 20);
}

void TestFrmDBBackup::intervalWithoutFolderIsRefused()
{
    frmDBBackup dlg;
    dlg.show();
    // A path of blanks counts as no folder once it is trimmed. Null and empty strings compare
    // equal in Qt, so QString() below matches either.
    dlg.txtBackupPath->setText(QStringLiteral("   "));
    dlg.optTäglich->setChecked(true);
    dlg.txtMaxBackups->setText(QStringLiteral("8"));
    dlg.optAlleLöschen->setChecked(true);
    dlg.cmdOK->click();

    QVERIFY(dlg.isVisible());
    QCOMPARE(m_folder->messageTexts(),
             QStringList({QStringLiteral("Sie haben ein Intervall gewählt, aber keinen "
                                         "Backupordner.\nBitte wählen Sie auch einen "
                                         "Backupordner aus!")}));
    // Folder and interval were stored before the test; the rest was not.
    const Row row = stored();
    QCOMPARE(row.folder, QString());
    QCOMPARE(row.interval, 1);
    QCOMPARE(row.max, 5);
    QCOMPARE(row.procedure, 1);
}

void TestFrmDBBackup::neverWithoutFolderIsAccepted()
{
    frmDBBackup dlg;
    dlg.show();
    // Interval 0 needs no folder, so the same empty path that is refused with a daily interval is
    // accepted here.
    dlg.txtBackupPath->clear();
    dlg.optNie->setChecked(true);
    dlg.cmdOK->click();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(stored().interval, 0);
    QCOMPARE(stored().folder, QString());
}

void TestFrmDBBackup::maximumMustBeANumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("letters") << QStringLiteral("ab") << true;
    QTest::newRow("number") << QStringLiteral("42") << false;
    QTest::newRow("negative number") << QStringLiteral("-1") << false;
}

void TestFrmDBBackup::maximumMustBeANumber()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    frmDBBackup dlg;
    dlg.show();
    // OK is never clicked, so the refusal has to come from setting the text. The list comparison
    // also demands exactly one message: putting the field back to 0 must not raise a second one.
    dlg.txtMaxBackups->setText(typed);
    if (refused) {
        QCOMPARE(m_folder->messageTexts(),
                 QStringList({QStringLiteral(
                     "Die maximale Anzahl von Backups ist ein numerisches Feld.")}));
        QCOMPARE(dlg.txtMaxBackups->text(), QStringLiteral("0"));
        // The 0 is left selected, so the next key typed replaces it.
        QCOMPARE(dlg.txtMaxBackups->selectedText(), QStringLiteral("0"));
    } else {
        QVERIFY(m_folder->messageTexts().isEmpty());
        QCOMPARE(dlg.txtMaxBackups->text(), typed);
    }
}

void TestFrmDBBackup::maximumThatIsNoByteKeepsTheDialogOpen()
{
    frmDBBackup dlg;
    dlg.show();
    dlg.txtBackupPath->setText(QStringLiteral("/new/place"));
    dlg.optTäglich->setChecked(true);
    // -1 passes as a number while typing but does not fit the stored maximum, so the failure comes
    // only on saving. Folder and interval are written by then (/new/place and 1), while maximum
    // and procedure stay at 5 and 1.
    dlg.txtMaxBackups->setText(QStringLiteral("-1"));
    dlg.optAlleLöschen->setChecked(true);
    dlg.cmdOK->click();

    QVERIFY(dlg.isVisible());
    const Row row = stored();
    QCOMPARE(row.folder, QStringLiteral("/new/place"));
    QCOMPARE(row.interval, 1);
    QCOMPARE(row.max, 5);
    QCOMPARE(row.procedure, 1);
    QVERIFY(m_folder->logText().contains(
        QStringLiteral("Overflow (Modul frmDBBackup - Function SaveSettings)")));
}

void TestFrmDBBackup::folderButtonTakesTheChosenFolder()
{
    QStringList titles;
    QString answer = QStringLiteral("/chosen");
    // The lambda captures by reference, so clearing answer later changes what the second click
    // gets.
    General::setFolderChooser([&](QWidget *, const QString &title) {
        titles << title;
        return answer;
    });
    frmDBBackup dlg;
    dlg.show();
    dlg.cmdBackupPath->click();
    QCOMPARE(dlg.txtBackupPath->text(), QStringLiteral("/chosen"));
    answer.clear(); // cancelled
    dlg.cmdBackupPath->click();
    QCOMPARE(dlg.txtBackupPath->text(), QStringLiteral("/chosen"));
    // Two titles prove that the chooser was asked both times, so the path stayed because of the
    // empty answer and not because the second click did nothing.
    QCOMPARE(titles, QStringList(2, QStringLiteral("Bitte Backupordner wählen")));
}

// A set file whose partner is missing is kept by the assistant; the dialog
// names it so the user knows it is no backup that counts.
void TestFrmDBBackup::loneSetFilesAreNamedAsKeptButNotCounted()
{
    const QString folder = m_folder->path(QStringLiteral("backup"));
    QVERIFY(QDir().mkpath(folder));
    // Only the first file lacks its partner. The two plain files of 2023.05.02 form a pair, and
    // the .kopie1 file must not be listed.
    for (const char *name : {"2023.05.01_Tavlin.db", "2023.05.02_Tavlin.db",
                             "2023.05.02_UserSettings.db", "2023.05.02_Tavlin.db.kopie1"}) {
        QFile f(QDir(folder).filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    store({folder, 7, 5, 1});
    frmDBBackup withLone;
    const QLabel *said = withLone.findChild<QLabel *>(QStringLiteral("lblEinzelneDateien"));
    QVERIFY(said);
    // The dialog is never shown, so isVisible() would be false in any case; isHidden() tells
    // whether the label itself was hidden.
    QVERIFY(!said->isHidden());
    QCOMPARE(said->text(), QStringLiteral("Einzelne Dateien ohne ihren Partner bleiben erhalten, "
                                          "zählen aber nicht als Backup:\n2023.05.01_Tavlin.db"));

    QVERIFY(QFile(QDir(folder).filePath(QStringLiteral("2023.05.01_Tavlin.db"))).remove());
    // A second dialog is needed to have the folder looked at again. The pair and the .kopie1 file
    // are still there, and they alone must not bring up the label.
    frmDBBackup allComplete;
    QVERIFY(allComplete.findChild<QLabel *>(QStringLiteral("lblEinzelneDateien"))->isHidden());
}

// Supplies main(). The Q_OBJECT class is defined in this .cpp, so its moc output has to be
// included after it.
QTEST_MAIN(TestFrmDBBackup)
#include "tst_frmdbbackup.moc"
