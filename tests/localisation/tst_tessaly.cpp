// The loader: choice and binding of the storage, text look-up with the
// German fallback, and the form walk over real widgets.

#include "testsupport.h"

#include "localisation/loader/tessaly.h"
#include "localisation/storages/cp1252.h"
#include "localisation/storages/istorage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

// Stand-ins for the header controls: the loader knows them by class name and
// property names only.
class ctlOrvane : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString FormTitle MEMBER m_title)
    Q_PROPERTY(QString FormDescription MEMBER m_description)
public:
    using QWidget::QWidget;
    // MEMBER ties the property straight to this field, so a write by property name lands here
    // without a setter. The German start value shows whether the loader has replaced the text.
    QString m_title = QStringLiteral("Titel");
    QString m_description = QStringLiteral("Beschreibung");
};

// Same idea as the control above, but with SettingTitle and SettingDescription as property names.
// Tests read its public fields directly, because the form holds it by its concrete type.
class ctl_Esmolt : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString SettingTitle MEMBER m_title)
    Q_PROPERTY(QString SettingDescription MEMBER m_description)
public:
    using QWidget::QWidget;
    QString m_title = QStringLiteral("Archiv");
    QString m_description = QStringLiteral("Einstellungen des Archivs");
};

// A user control of the program: it localises itself, the form's walk
// leaves it alone.
class ctlInnerView : public QWidget
{
    Q_OBJECT
public:
    // The label is built as a child of the control, so it is found both by findChild in TestForm
    // and by a Load called on the control itself.
    explicit ctlInnerView(QWidget *parent) : QWidget(parent)
    {
        auto *label = new QLabel(QStringLiteral("Innen"), this);
        label->setObjectName(QStringLiteral("lblInside"));
    }
};

namespace broken {
// A header control without its description property.
class ctlOrvane : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString FormTitle MEMBER m_title)
public:
    using QWidget::QWidget;
    // Without FormDescription the loader can write the title but not the second property.
    // failingControlStopsTheWalk uses this to break a walk halfway through a control. Qt reports
    // the class name with its namespace, yet the test expects it to be handled as a header
    // control.
    QString m_title = QStringLiteral("Titel");
};
} // namespace broken

namespace {

// Differs from the stored text "One", so a comparison tells at once whether an answer came from
// the storage or from the caller's fallback.
const QString kFallback = QStringLiteral("Deutscher Text");

// Answers from a table and remembers every key asked, in order.
class RecordingStorage : public IStorage
{
public:
    // Only borrows the list. The list has to outlive the loader that owns this storage, which is
    // why tests declare it before the loader.
    explicit RecordingStorage(QStringList *asked) : m_asked(asked) {}
    // Reports success without looking at the path, so loaders built on this storage need no files
    // and no configured path.
    bool ConnectStorage(const QString &, qint32 &, QString &) override { return true; }
    void DisconnectStorage() override {}
    // String look-ups hand back the fallback and leave no trace in the list; just menu and control
    // keys are recorded.
    QString GetString(qint32, const QString &fallback) override { return fallback; }
    // The "M:" prefix keeps menu keys apart from control keys in the single list, so a test can
    // check their order relative to each other. The empty answer stands for "no text found".
    QString GetMenueCaption(const QString &key) override
    {
        m_asked->append(QStringLiteral("M:") + key);
        return {};
    }
    QString GetControlProperty(const QString &key) override
    {
        m_asked->append(QStringLiteral("C:") + key);
        return {};
    }

private:
    QStringList *m_asked;
};

// Returns the same pointer with its concrete type, so a widget can be created, named and stored in
// one expression. The object name matters because the loader builds its keys from it.
template <class T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A small form with one control of each kind and the layout containers the
// key scheme leaves out.
struct TestForm
{
    // Owns the widgets below through Qt's parent chain. The raw pointers are therefore valid only
    // as long as this form lives, and nothing deletes them separately.
    QMainWindow window;
    QLabel *lblName;
    QTabWidget *tabMain;
    QCheckBox *chkArchiv;
    ctl_Esmolt *esmolt;
    QPushButton *cmdDatenbank;
    QPushButton *cmdAbbrechen;
    QLabel *lblRouter;
    QComboBox *cboArt;
    QTableWidget *flgListe;
    // Typed as plain QWidget because it holds one of two unrelated classes, depending on the
    // constructor flag. Its title is therefore read by property name, see headerTitle().
    QWidget *header;
    QLabel *innerLabel;
    QTabBar *tabKategorie;
    QMenu *mnuEdit;
    QAction *mnuEditAusdruckDown;
    QAction *mnuRecent;
    QAction *save;
    QLabel *pnlStatus;

    // The order of creation is part of the test data: the key list in formWalkKeys follows it, and
    // failingControlStopsTheWalk needs cmdAbbrechen before the header and tabKategorie after it.
    // Moving a widget here changes both expectations.
    explicit TestForm(bool brokenHeader = false)
    {
        window.setObjectName(QStringLiteral("frmTest"));
        window.setWindowTitle(QStringLiteral("Testformular"));
        auto *central = named(new QWidget(&window), "centralWidget");
        window.setCentralWidget(central);
        lblName = named(new QLabel(QStringLiteral("Name:"), central), "lblName");

        tabMain = named(new QTabWidget(central), "TabMain");
        // Created without a parent; addTab takes it over, so it is released with the tab widget.
        auto *page = named(new QWidget, "tabAllgemein");
        tabMain->addTab(page, QStringLiteral("Allgemein"));
        // Two nested frames between the page and its controls. They exist to show that the key
        // goes from TabMain directly to the control, for example
        // frmTest.TabMain.chkDVDArchivAktivieren.
        auto *outer = named(new QWidget(page), "fraDVDArchivScrollOuter");
        auto *inner = named(new QWidget(outer), "fraDVDArchivScrollInner");
        chkArchiv = named(new QCheckBox(QStringLiteral("Archiv aktivieren"), inner),
                          "chkDVDArchivAktivieren");
        esmolt = named(new ctl_Esmolt(inner), "ctlGroupArchiv");

        // Another container missing from keys: the button inside it is asked as
        // frmTest.cmdDVDArchivDatenbank, as if it sat directly on the form.
        auto *styler = named(new QWidget(central), "XPStylerDVDArchiv01");
        cmdDatenbank =
            named(new QPushButton(QStringLiteral("Datenbank..."), styler), "cmdDVDArchivDatenbank");
        // A group box does stay in the path, whereas the styler inside it does not. The button
        // below thus becomes frmTest.fraStep1.cmdAbbrechen(1).
        auto *fraStep1 = named(new QGroupBox(QStringLiteral("Schritt 1"), central), "fraStep1");
        auto *styler2 = named(new QWidget(fraStep1), "XPStyler01_Step1");
        cmdAbbrechen = named(new QPushButton(QStringLiteral("Abbrechen"), styler2), "cmdAbbrechen");
        // A dynamic property that marks a member of a control array. The loader appends its value
        // to the name, so Index 1 gives cmdAbbrechen(1).
        cmdAbbrechen->setProperty("Index", 1);
        // An ordinary label whose name happens to contain "outer". It shows that the skip word is
        // matched anywhere in the name and regardless of case.
        lblRouter = named(new QLabel(QStringLiteral("Router"), central), "lblRouter");
        cboArt = named(new QComboBox(central), "cboArt");
        // Items are keyed from 0, so "Kassette" is ItemText(2).
        cboArt->addItems({QStringLiteral("CD"), QStringLiteral("DVD"), QStringLiteral("Kassette")});
        // No rows are needed, since only column headers are localised. Setting the labels creates
        // the header items; without them horizontalHeaderItem() would return null and the tests
        // dereference it.
        flgListe = named(new QTableWidget(0, 2, central), "flgListe");
        flgListe->setHorizontalHeaderLabels({QStringLiteral("Titel"), QStringLiteral("Jahr")});
        if (brokenHeader)
            header = named(new broken::ctlOrvane(central), "ctlHeader");
        else
            header = named(new ctlOrvane(central), "ctlHeader");
        auto *view = named(new ctlInnerView(central), "ctlInner");
        // findChild gives the first label below the control, and it has just one. Tests use it to
        // prove that the form's walk did not reach inside.
        innerLabel = view->findChild<QLabel *>();
        // A bare tab bar is keyed from 1, unlike the tab widget above, which is keyed from 0.
        // "Video" has Qt index 1 but the key TabCaption(2).
        tabKategorie = named(new QTabBar(central), "tabKategorie");
        tabKategorie->addTab(QStringLiteral("Audio"));
        tabKategorie->addTab(QStringLiteral("Video"));
        // A child of the window in Qt's ownership tree, yet a top-level window on screen. A walk
        // over children has to leave it and its label out.
        auto *other = named(new QDialog(&window), "frmOther");
        named(new QLabel(QStringLiteral("Anderes Fenster"), other), "lblOther");

        mnuEdit = named(window.menuBar()->addMenu(QStringLiteral("&Bearbeiten")), "mnuEdit");
        mnuEditAusdruckDown =
            named(mnuEdit->addAction(QStringLiteral("Ausdruck nach unten")), "mnuEditAusdruckDown");
        mnuRecent = named(mnuEdit->addAction(QStringLiteral("Zuletzt")), "mnuRecent");
        // Menu entries use the same index rule as controls: Index 2 gives the key mnuRecent(2).
        mnuRecent->setProperty("Index", 2);
        // A separator is an action too, but the expected key list has no entry for it.
        mnuEdit->addSeparator();

        auto *toolBar = named(window.addToolBar(QStringLiteral("Werkzeuge")), "tlbMain");
        // The object name "Save" becomes the argument of the button's keys, as in
        // ButtonCaption(Save).
        save = named(toolBar->addAction(QStringLiteral("Speichern")), "Save");
        // Deliberately left without an object name: the walk still asks for it, with empty
        // parentheses as in ButtonCaption().
        toolBar->addAction(QStringLiteral("Ohne Schlüssel"));

        named(window.statusBar(), "stbMain");
        // Has no parent until addWidget below hands it to the status bar. It is keyed as a panel
        // of stbMain and not as a label.
        pnlStatus = named(new QLabel(QStringLiteral("Bereit")), "pnlStatus");
        window.statusBar()->addWidget(pnlStatus);
    }

    // Goes by property name, so it works for both header classes.
    QString headerTitle() const { return header->property("FormTitle").toString(); }
};

// Writes the lines as Windows-1252 with CRLF after each one, including the last. Fields are
// separated by tabs that the caller puts in. A failing QVERIFY marks the test as failed but
// returns only from this helper.
void writeCsv(const QString &path, const QStringList &lines)
{
    QByteArray bytes;
    QVERIFY(Cp1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), bytes));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// The test functions share one environment that collects log entries and message boxes. Many
// checks count entries exactly, so they rely on init() emptying both lists beforehand.
class TestTessaly : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_env = new TestEnvironment; }
    // Qt Test calls this before each test function and also before each data row, so the rows of
    // extensionChoosesStorage start with an empty log as well.
    void init()
    {
        m_env->log.clear();
        m_env->messages().shown.clear();
    }
    void cleanupTestCase() { delete m_env; }

    void extensionChoosesStorage_data();
    void extensionChoosesStorage();
    void missingStorageFile();
    void emptyPathLogsOnce();
    void brokenStorageStaysBound();
    void fileDeletedAfterBinding();

    void formWalkKeys();
    void loadWritesTexts();
    void keepFlagFalseClears();
    void failingControlStopsTheWalk();
    void getControlAndGetMenue();
    void userControlAndEmptyList();
    void commonDialogTitleIsReported();

private:
    // Takes the folder by reference because the files live only as long as the caller's
    // QTemporaryDir, which cannot be copied.
    QString englishStorage(QTemporaryDir &dir);
    TestEnvironment *m_env = nullptr;
};

// Each row gives a file name and whether the loader should bind a storage for it. Upper case and a
// missing dot are accepted: "Control_tcsv" still ends in "csv".
void TestTessaly::extensionChoosesStorage_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("bound");
    QTest::newRow("csv") << "Control_t.csv" << true;
    QTest::newRow("CSV upper case") << "Control_t.CSV" << true;
    QTest::newRow("csv without dot") << "Control_tcsv" << true;
    QTest::newRow("mdb") << "Control_t.mdb" << true;
    QTest::newRow("xls") << "Control_t.xls" << true;
    // Only the last three characters count: "LSX" chooses nothing.
    QTest::newRow("xlsx") << "Control_t.xlsx" << false;
    QTest::newRow("txt") << "Control_t.txt" << false;
}

void TestTessaly::extensionChoosesStorage()
{
    QFETCH(QString, fileName);
    QFETCH(bool, bound);
    QTemporaryDir dir;
    const QString path = dir.path() + QLatin1Char('/') + fileName;
    // The strings are expected beside the control file under a matching name: Control_t.csv goes
    // with String_t.csv.
    const QString strings =
        dir.path() + QLatin1Char('/') +
        QString(fileName).replace(QStringLiteral("Control_"), QStringLiteral("String_"));
    // Picks the kind of test file by the same last three characters. "Control_t.xlsx" gives "LSX"
    // and so falls through to the text files below.
    const QString ext = fileName.right(3).toUpper();
    if (ext == QLatin1String("MDB")) {
        {
            // The inner block ends the life of the database handle and the query before
            // removeDatabase is called. Qt warns that the connection is still in use if either of
            // them survives until then.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
            // An SQLite file under an .mdb name; the test expects the storage chosen by that
            // extension to read it. Only the strings table is created because only GetString is
            // called.
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE tblStrings (ID INTEGER, English TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO tblStrings VALUES (1, 'One')")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("mk"));
    } else if (ext == QLatin1String("XLS")) {
        // The workbooks come from the test data folder and are renamed to the names the loader
        // will look for, e.g. String_test.xls to String_t.xls.
        for (const char *prefix : {"Control_", "String_"}) {
            QVERIFY(QFile::copy(QStringLiteral(TAVLIN_TEST_DATA "/localisation/") +
                                    QLatin1String(prefix) + QStringLiteral("test.xls"),
                                dir.path() + QLatin1Char('/') + QLatin1String(prefix) +
                                    QStringLiteral("t.xls")));
        }
    } else {
        // Also written for the rows that must not bind. The files then exist, so the refusal comes
        // from the extension and not from a missing file.
        writeCsv(path, {QStringLiteral("Key\tText")});
        writeCsv(strings, {QStringLiteral("ID\tText"), QStringLiteral("1\tOne")});
    }

    Tessaly loader;
    loader.setLocalizeStoragePath(path);
    // The first look-up triggers the binding, so hasBoundStorage() is checked only after it.
    QCOMPARE(loader.GetString(1, kFallback), bound ? QStringLiteral("One") : kFallback);
    QCOMPARE(loader.hasBoundStorage(), bound);
    if (!bound) {
        // Error 91, logged by the binding and by the look-up, at every look-up.
        QCOMPARE(loader.GetString(1, kFallback), kFallback);
        // Two look-ups with two entries each. Unlike a missing file, an unknown extension is not
        // remembered as already reported.
        QCOMPARE(m_env->log.size(), 4);
        QCOMPARE(m_env->log.at(0).number, 91);
        QVERIFY(m_env->log.at(1).text.endsWith(QLatin1String(
            " (Modul Tessaly - Function ConnectStorage) (Modul Tessaly - Function GetString)")));
    } else {
        QVERIFY(m_env->log.isEmpty());
    }
}

void TestTessaly::missingStorageFile()
{
    // The folder exists but the file is never written. The inner block below ends the first
    // loader, so that the second one starts without any memory of the earlier report.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Control_missing.csv");
    const QString text =
        QStringLiteral("Die angegebene Lokalisierungsdatei ist nicht vorhanden (") + path +
        QStringLiteral(")!");
    {
        Tessaly loader;
        loader.setLocalizeStoragePath(path);
        QCOMPARE(loader.GetString(5, kFallback), kFallback);
        QCOMPARE(loader.GetString(6, kFallback), kFallback);
        QCOMPARE(m_env->log.size(), 1);
        // The second look-up added nothing: the fault is reported once per loader, while both
        // calls still answer with the fallback.
        QCOMPARE(m_env->log.first().number, 12345);
        QCOMPARE(m_env->log.first().text,
                 text + QStringLiteral(" (Modul Tessaly - Function ConnectStorage)"));
        QCOMPARE(m_env->log.first().product, QStringLiteral("Tessaly"));

        // Load: reported once already, so it localises nothing and succeeds.
        TestForm form;
        QVERIFY(loader.Load(QStringLiteral("frmTest"), &form.window));
        QCOMPARE(form.lblName->text(), QStringLiteral("Name:"));
        QCOMPARE(m_env->log.size(), 1);
    }
    // A new loader reports it again; its first Load fails with the error.
    m_env->log.clear();
    Tessaly loader;
    loader.setLocalizeStoragePath(path);
    TestForm form;
    qint32 number = 0;
    QString description;
    // This overload hands the error back through number and description. The text grows on its way
    // up: ConnectStorage appends its name first, then Load.
    QVERIFY(!loader.Load(QStringLiteral("frmTest"), &form.window, true, number, description));
    QCOMPARE(number, 12345);
    QCOMPARE(description, text + QStringLiteral(" (Modul Tessaly - Function ConnectStorage)"
                                                " (Modul Tessaly - Function Load)"));
    // The same loader again: the error has been delivered, so this call succeeds and leaves the
    // log at one entry.
    QVERIFY(loader.Load(QStringLiteral("frmTest"), &form.window));
    QCOMPARE(m_env->log.size(), 1);
    QVERIFY(m_env->messages().shown.isEmpty());
}

void TestTessaly::emptyPathLogsOnce()
{
    // No path is ever set. GetString, Load and GetControl all run into this, and together they may
    // log it only once.
    Tessaly loader;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(loader.GetString(100 + i, kFallback), kFallback);
    TestForm form;
    loader.Load(QStringLiteral("frmTest"), &form.window);
    loader.GetControl(form.lblName, QStringLiteral("frmTest"));
    QCOMPARE(form.lblName->text(), QStringLiteral("Name:"));
    // One entry in the log, and no box for every text.
    QCOMPARE(m_env->log.size(), 1);
    // Compares just the beginning, so the check does not depend on what follows the message.
    QVERIFY(m_env->log.first().text.startsWith(
        QLatin1String("Es ist keine Lokalisierungsdatei konfiguriert (LocalizeStoragePath nicht "
                      "gesetzt!).")));
    QVERIFY(m_env->messages().shown.isEmpty());
}

// A fault while reading the strings does not undo the binding. The call that hits it answers
// German, and later calls use the rows read so far.
void TestTessaly::brokenStorageStaysBound()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Control_b.csv");
    writeCsv(path, {QStringLiteral("Key\tText")});
    // The strings file breaks after its first row.
    writeCsv(dir.path() + QStringLiteral("/String_b.csv"),
             {QStringLiteral("ID\tText"), QStringLiteral("1\tOne"), QStringLiteral("broken"),
              QStringLiteral("2\tTwo")});
    // The row "broken" has no tab and therefore no text column. Row 1 comes before it and is kept,
    // row 2 comes after it and is lost.
    Tessaly loader;
    loader.setLocalizeStoragePath(path);
    // The failing binding answers German and is logged by storage, binding and look-up.
    QCOMPARE(loader.GetString(1, kFallback), kFallback);
    QCOMPARE(m_env->log.size(), 3);
    QCOMPARE(m_env->log.at(0).product, QStringLiteral("Varnel"));
    QCOMPARE(m_env->log.at(1).text,
             QStringLiteral("Es ist ein Fehler beim Verbinden der Lokalisierungsdatenbank (CSV) "
                            "aufgetreten. (Modul Tessaly - Function ConnectStorage)"));
    QCOMPARE(m_env->log.at(1).number, 9);
    // Later look-ups ask the storage, which kept the rows before the fault.
    QVERIFY(loader.hasBoundStorage());
    // The same ID gave the fallback a moment ago. ID 2 still does, and without a new entry, since
    // a missing text is not an error.
    QCOMPARE(loader.GetString(1, kFallback), QStringLiteral("One"));
    QCOMPARE(loader.GetString(2, kFallback), kFallback);
    QCOMPARE(m_env->log.size(), 3);
}

// Looks at what still needs the file once a storage is bound: string look-ups go on without it,
// whereas Load checks for it again.
void TestTessaly::fileDeletedAfterBinding()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Control_d.csv");
    writeCsv(path, {QStringLiteral("Key\tText"), QStringLiteral("frmTest.lblName.Caption\tName")});
    writeCsv(dir.path() + QStringLiteral("/String_d.csv"),
             {QStringLiteral("ID\tText"), QStringLiteral("1\tOne")});
    Tessaly loader;
    loader.setLocalizeStoragePath(path);
    QCOMPARE(loader.GetString(1, kFallback), QStringLiteral("One"));
    // A new path does not change the bound storage.
    loader.setLocalizeStoragePath(dir.path() + QStringLiteral("/Control_other.csv"));
    QCOMPARE(loader.GetString(1, kFallback), QStringLiteral("One"));
    // Set back so that the file deleted next is the one the loader is configured with.
    loader.setLocalizeStoragePath(path);

    QVERIFY(QFile::remove(path));
    QCOMPARE(loader.GetString(1, kFallback), QStringLiteral("One"));
    TestForm form;
    qint32 number = 0;
    QString description;
    // Load reports the missing file even though a storage is bound. The next call succeeds without
    // localising: the label keeps "Name:" although the storage was given "Name" for it.
    QVERIFY(!loader.Load(QStringLiteral("frmTest"), &form.window, true, number, description));
    QCOMPARE(number, 12345);
    QVERIFY(loader.Load(QStringLiteral("frmTest"), &form.window));
    QCOMPARE(form.lblName->text(), QStringLiteral("Name:"));
}

// Compares the complete list in order, so a missing, additional, repeated or moved key fails the
// test. Because the storage answers with empty texts, the walk runs on the German form throughout.
void TestTessaly::formWalkKeys()
{
    QStringList asked;
    // The loader takes ownership of the storage; the test keeps access to the keys through its own
    // list.
    Tessaly loader(std::make_unique<RecordingStorage>(&asked));
    TestForm form;
    QVERIFY(loader.Load(QStringLiteral("frmTest"), &form.window));
    const QStringList expected = {
        QStringLiteral("C:frmTest.Caption"),
        QStringLiteral("C:frmTest.lblName.Caption"),
        QStringLiteral("C:frmTest.lblName.ToolTipText"),
        QStringLiteral("C:frmTest.TabMain.TabCaption(0)"),
        // Tab page and both scroll frames are left out of the path.
        QStringLiteral("C:frmTest.TabMain.chkDVDArchivAktivieren.Caption"),
        QStringLiteral("C:frmTest.TabMain.chkDVDArchivAktivieren.ToolTipText"),
        QStringLiteral("C:frmTest.TabMain.ctlGroupArchiv.SettingTitle"),
        QStringLiteral("C:frmTest.TabMain.ctlGroupArchiv.SettingDescription"),
        QStringLiteral("C:frmTest.cmdDVDArchivDatenbank.Caption"),
        QStringLiteral("C:frmTest.cmdDVDArchivDatenbank.ToolTipText"),
        QStringLiteral("C:frmTest.fraStep1.Caption"),
        QStringLiteral("C:frmTest.fraStep1.ToolTipText"),
        QStringLiteral("C:frmTest.fraStep1.cmdAbbrechen(1).Caption"),
        QStringLiteral("C:frmTest.fraStep1.cmdAbbrechen(1).ToolTipText"),
        // lblRouter holds "Outer": never asked.
        QStringLiteral("C:frmTest.cboArt.ItemText(0)"),
        QStringLiteral("C:frmTest.cboArt.ItemText(1)"),
        QStringLiteral("C:frmTest.cboArt.ItemText(2)"),
        QStringLiteral("C:frmTest.cboArt.ToolTipText"),
        QStringLiteral("C:frmTest.flgListe.ColumnName(0)"),
        QStringLiteral("C:frmTest.flgListe.ColumnName(1)"),
        QStringLiteral("C:frmTest.ctlHeader.FormTitle"),
        QStringLiteral("C:frmTest.ctlHeader.FormDescription"),
        QStringLiteral("C:frmTest.ctlHeader.ToolTipText"),
        // ctlInner is a user control: neither it nor its label is asked.
        QStringLiteral("C:frmTest.tabKategorie.TabCaption(1)"),
        QStringLiteral("C:frmTest.tabKategorie.TabToolTipText(1)"),
        QStringLiteral("C:frmTest.tabKategorie.TabCaption(2)"),
        QStringLiteral("C:frmTest.tabKategorie.TabToolTipText(2)"),
        // The dialog frmOther is a window of its own.
        QStringLiteral("M:frmTest.mnuEdit"),
        QStringLiteral("M:frmTest.mnuEditAusdruckDown"),
        QStringLiteral("M:frmTest.mnuRecent(2)"),
        QStringLiteral("C:frmTest.tlbMain.ButtonCaption(Save)"),
        QStringLiteral("C:frmTest.tlbMain.ButtonToolTipText(Save)"),
        QStringLiteral("C:frmTest.tlbMain.ButtonCaption()"),
        QStringLiteral("C:frmTest.tlbMain.ButtonToolTipText()"),
        QStringLiteral("C:frmTest.stbMain.PanelText(pnlStatus)"),
        QStringLiteral("C:frmTest.stbMain.PanelToolTipText(pnlStatus)"),
    };
    // The list also fixes the phases of the walk: form title, controls, menus, toolbar, status
    // bar. Menu keys carry no parent, so the entry below mnuEdit is frmTest.mnuEditAusdruckDown.
    QCOMPARE(asked, expected);
}

// Writes three files that differ only in their prefix, for controls, menus and strings, and
// returns the path of the control file. The loader finds the other two from it.
QString TestTessaly::englishStorage(QTemporaryDir &dir)
{
    const QString path = dir.path() + QStringLiteral("/Control_tavlin_EN.csv");
    // Holds texts for only part of the form. The gaps, such as ItemText(1) or the caption of
    // cmdDVDArchivDatenbank, let tests see what happens to German texts without a translation. One
    // key is partly in upper case to show that case does not matter.
    writeCsv(path,
             {
                 QStringLiteral("Key\tText"),
                 QStringLiteral("frmTest.Caption\tTest form"),
                 QStringLiteral("frmTest.lblName.Caption\tName (EN):"),
                 QStringLiteral("FRMTEST.TABMAIN.chkDVDArchivAktivieren.Caption\tEnable archive"),
                 QStringLiteral("frmTest.TabMain.TabCaption(0)\tGeneral"),
                 QStringLiteral("frmTest.TabMain.ctlGroupArchiv.SettingTitle\tArchive"),
                 QStringLiteral("frmTest.fraStep1.cmdAbbrechen(1).Caption\tCancel"),
                 QStringLiteral("frmTest.fraStep1.cmdAbbrechen(1).ToolTipText\tStops the wizard"),
                 QStringLiteral("frmTest.cboArt.ItemText(2)\tTape"),
                 QStringLiteral("frmTest.flgListe.ColumnName(1)\tYear"),
                 QStringLiteral("frmTest.ctlHeader.FormTitle\tTitle"),
                 QStringLiteral("frmTest.tabKategorie.TabCaption(2)\tVideo (EN)"),
                 QStringLiteral("frmTest.tlbMain.ButtonCaption(Save)\tSave"),
                 QStringLiteral("frmTest.stbMain.PanelText(pnlStatus)\tReady"),
             });
    writeCsv(dir.path() + QStringLiteral("/Menue_tavlin_EN.csv"),
             {QStringLiteral("Key\tText"), QStringLiteral("frmTest.mnuEdit\t&Edit"),
              QStringLiteral("frmTest.mnuRecent(2)\tRecent")});
    writeCsv(dir.path() + QStringLiteral("/String_tavlin_EN.csv"),
             {QStringLiteral("ID\tText"), QStringLiteral("250\tSize")});
    return path;
}

// Runs with the default keep flag: texts found in the storage replace the German ones, and those
// not found stay as they were.
void TestTessaly::loadWritesTexts()
{
    QTemporaryDir dir;
    Tessaly loader;
    loader.setLocalizeStoragePath(englishStorage(dir));
    TestForm form;
    QVERIFY(loader.Load(QStringLiteral("frmTest"), &form.window));

    QCOMPARE(form.window.windowTitle(), QStringLiteral("Test form"));
    QCOMPARE(form.lblName->text(), QStringLiteral("Name (EN):"));
    // Found although the stored key spells the form and tab names in capitals.
    QCOMPARE(form.chkArchiv->text(), QStringLiteral("Enable archive"));
    QCOMPARE(form.tabMain->tabText(0), QStringLiteral("General"));
    QCOMPARE(form.esmolt->m_title, QStringLiteral("Archive"));
    QCOMPARE(form.esmolt->m_description, QStringLiteral("Einstellungen des Archivs"));
    QCOMPARE(form.cmdAbbrechen->text(), QStringLiteral("Cancel"));
    QCOMPARE(form.cmdAbbrechen->toolTip(), QStringLiteral("Stops the wizard"));
    QCOMPARE(form.cmdDatenbank->text(), QStringLiteral("Datenbank..."));
    // ItemText(1) has no row, so the item stays German between translated neighbours.
    QCOMPARE(form.cboArt->itemText(1), QStringLiteral("DVD"));
    QCOMPARE(form.cboArt->itemText(2), QStringLiteral("Tape"));
    QCOMPARE(form.flgListe->horizontalHeaderItem(0)->text(), QStringLiteral("Titel"));
    QCOMPARE(form.flgListe->horizontalHeaderItem(1)->text(), QStringLiteral("Year"));
    QCOMPARE(form.headerTitle(), QStringLiteral("Title"));
    // Qt index 1 corresponds to the stored key TabCaption(2), because bare tab bars are keyed from
    // 1.
    QCOMPARE(form.tabKategorie->tabText(1), QStringLiteral("Video (EN)"));
    QCOMPARE(form.mnuEdit->title(), QStringLiteral("&Edit"));
    QCOMPARE(form.mnuRecent->text(), QStringLiteral("Recent"));
    QCOMPARE(form.mnuEditAusdruckDown->text(), QStringLiteral("Ausdruck nach unten"));
    // The toolbar button shows its own caption; the menu caption is the text.
    QCOMPARE(form.save->iconText(), QStringLiteral("Save"));
    QCOMPARE(form.save->text(), QStringLiteral("Speichern"));
    QCOMPARE(form.pnlStatus->text(), QStringLiteral("Ready"));
    QCOMPARE(form.innerLabel->text(), QStringLiteral("Innen"));
    QCOMPARE(loader.GetString(250, QStringLiteral("Größe")), QStringLiteral("Size"));
    // ID 251 is not stored, so the caller's own text comes back. The empty log below confirms that
    // such gaps are not reported.
    QCOMPARE(loader.GetString(251, QStringLiteral("Breite")), QStringLiteral("Breite"));
    QVERIFY(m_env->log.isEmpty());
}

// The same storage as in loadWritesTexts, but with the keep flag false: a text without a
// translation is emptied instead of staying German.
void TestTessaly::keepFlagFalseClears()
{
    QTemporaryDir dir;
    Tessaly loader;
    loader.setLocalizeStoragePath(englishStorage(dir));
    TestForm form;
    // Tool tips start out empty, so one is set here; otherwise the check that it gets cleared
    // would pass without proving anything.
    form.lblRouter->setToolTip(QStringLiteral("Weg"));
    QVERIFY(loader.Load(QStringLiteral("frmTest"), &form.window, false));
    QCOMPARE(form.lblName->text(), QStringLiteral("Name (EN):"));
    QCOMPARE(form.cmdDatenbank->text(), QString());
    QCOMPARE(form.cboArt->itemText(1), QString());
    QCOMPARE(form.flgListe->horizontalHeaderItem(0)->text(), QString());
    QCOMPARE(form.mnuEditAusdruckDown->text(), QString());
    QCOMPARE(form.esmolt->m_description, QString());
    // A skip word in its own name: never asked, so cleared.
    QCOMPARE(form.lblRouter->text(), QString());
    QCOMPARE(form.lblRouter->toolTip(), QString());
    // Not part of the form's walk: untouched.
    QCOMPARE(form.innerLabel->text(), QStringLiteral("Innen"));
}

// A failing control ends the walk at once, and nothing already written is taken back. The form is
// left partly translated.
void TestTessaly::failingControlStopsTheWalk()
{
    QTemporaryDir dir;
    Tessaly loader;
    loader.setLocalizeStoragePath(englishStorage(dir));
    TestForm form(true);
    qint32 number = 0;
    QString description;
    QVERIFY(!loader.Load(QStringLiteral("frmTest"), &form.window, true, number, description));
    QCOMPARE(number, 12345);
    // Load replaces the control's own error with one that names the control and the form. The
    // original number 438 remains visible only in the log.
    QCOMPARE(description,
             QStringLiteral(
                 "Es ist ein Fehler beim Laden der Lokalisierung für das folgende "
                 "Control aufgetreten: ctlHeader in frmTest (Modul Tessaly - Function Load)"));
    // Its first property was written, the controls after it stay German.
    QCOMPARE(form.headerTitle(), QStringLiteral("Title"));
    QCOMPARE(form.cmdAbbrechen->text(), QStringLiteral("Cancel"));
    // The storage does hold "Video (EN)" for this tab, so the German text proves that the walk
    // never got here. The same goes for the menu title below.
    QCOMPARE(form.tabKategorie->tabText(1), QStringLiteral("Video"));
    QCOMPARE(form.mnuEdit->title(), QStringLiteral("&Bearbeiten"));
    // Logged twice: by the control's own step and by Load.
    QCOMPARE(m_env->log.size(), 2);
    QCOMPARE(m_env->log.at(0).number, 438);
    QVERIFY(m_env->log.at(0).text.endsWith(
        QLatin1String(" (Modul Tessaly - Function GetControlLocalization)")));
}

// Localises single controls and menu entries without a walk. GetControl has to build the full key
// by itself: for chkArchiv it must climb through the frames and the page to reach frmTest.TabMain.
void TestTessaly::getControlAndGetMenue()
{
    QTemporaryDir dir;
    Tessaly loader;
    loader.setLocalizeStoragePath(englishStorage(dir));
    TestForm form;
    // A title already changed at run time is simply overwritten by the stored one.
    form.header->setProperty("FormTitle", QStringLiteral("Suche bei %1"));
    loader.GetControl(form.header, QStringLiteral("frmTest"));
    QCOMPARE(form.headerTitle(), QStringLiteral("Title"));
    loader.GetControl(form.chkArchiv, QStringLiteral("frmTest"));
    QCOMPARE(form.chkArchiv->text(), QStringLiteral("Enable archive"));
    loader.GetMenue(form.mnuRecent, QStringLiteral("frmTest"));
    QCOMPARE(form.mnuRecent->text(), QStringLiteral("Recent"));
    // No row exists for this entry, and the false flag therefore empties it, just as in a full
    // walk.
    loader.GetMenue(form.mnuEditAusdruckDown, QStringLiteral("frmTest"), false);
    QCOMPARE(form.mnuEditAusdruckDown->text(), QString());
    QVERIFY(m_env->log.isEmpty());
}

void TestTessaly::userControlAndEmptyList()
{
    QStringList asked;
    Tessaly loader(std::make_unique<RecordingStorage>(&asked));
    // A user control: keyed under its own name, no window title asked.
    QWidget host;
    // The control sits in a host widget, yet the host does not show up in the keys: the path
    // starts at the control being loaded.
    auto *view = named(new ctlInnerView(&host), "ctlInner");
    QVERIFY(loader.Load(QStringLiteral("ctlInner"), view));
    QCOMPARE(asked, QStringList({QStringLiteral("C:ctlInner.lblInside.Caption"),
                                 QStringLiteral("C:ctlInner.lblInside.ToolTipText")}));
    // An empty form: nothing asked, not even its title.
    asked.clear();
    // Has no child widgets, and that alone stops the title look-up. The form in the next test has
    // dialogs as children, and its caption is asked.
    QWidget empty;
    empty.setObjectName(QStringLiteral("frmEmpty"));
    QVERIFY(loader.Load(QStringLiteral("frmEmpty"), &empty));
    QVERIFY(asked.isEmpty());
}

// File dialogs are not localised. One with a title of its own brings up a message box, but Load
// still succeeds and the title stays as it was.
void TestTessaly::commonDialogTitleIsReported()
{
    QStringList asked;
    Tessaly loader(std::make_unique<RecordingStorage>(&asked));
    QWidget form;
    form.setObjectName(QStringLiteral("frmDialogs"));
    auto *titled = named(new QFileDialog(&form, QStringLiteral("Datei wählen")), "dlgTitled");
    // Created without a title, so it must not raise a message; the count of one below belongs to
    // dlgTitled.
    named(new QFileDialog(&form), "dlgPlain");
    QVERIFY(loader.Load(QStringLiteral("frmDialogs"), &form));
    QCOMPARE(m_env->messages().shown.size(), 1);
    QCOMPARE(m_env->messages().shown.first().text,
             QStringLiteral("CommonDialog.DialogTitle gesetzt! Diese Eigenschaft wird aktuell "
                            "nicht unterstützt!"));
    QCOMPARE(titled->windowTitle(), QStringLiteral("Datei wählen"));
    // Only the form's own caption was asked; neither dialog produced a key.
    QCOMPARE(asked, QStringList({QStringLiteral("C:frmDialogs.Caption")}));
}

// Provides the main function with a QApplication, which the widgets need. The moc output is
// included below because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TestTessaly)
#include "tst_tessaly.moc"
