// The DVD archive view: the archive file's connection checks, the detail
// page, and My-DVD entries through load, edit, save and reload.

#include "common/commonfixture.h"
#include "db/dberror.h"
#include "otherprogram.h"
#include "support/englishtables.h"

#include "db/dbfiles.h"
#include "db/schema/schema.h"
#include "media/playerlayer.h"
#include "platform/appfolders.h"
#include "settings/user.h"
#include "views/dvdarchive/ctldvdarchiv.h"
#include "views/dvdarchive/dvdarchivepage.h"
#include "views/dvdarchive/dvdarchivestore.h"
#include <QSignalSpy>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

namespace {

// The query text is the same for the archive and for My DVDs. Which of the two a view loads is
// decided by the last argument of Init, so Init(MyDVDs, err) without it opens the archive, as
// TakeOverWorld::setUp does.
const char *const MyDVDs = "SELECT * FROM DVDArchivMain";

// Adds to the common fixture the state this view reads from globals: the user settings, the file
// chooser and the archive's named connection. Tests declare the fixture before the view, so the
// view is destroyed first and the destructor here closes a connection that no view uses any more.
class ArchivFixture : public CommonFixture
{
public:
    // The User object is made anew for each fixture, so settings from one test don't reach the
    // next. The archive is switched on here because the connection checks switch it off when they
    // refuse a file, and the chooser is emptied so that a test has to install its own.
    ArchivFixture()
    {
        g_objUser.reset(new User);
        g_objUser->setDVDArchivIsActive(true);
        ctlDVDArchiv::setFileChooser({});
    }
    // The connection is registered under a fixed name for the whole process, so it is closed here
    // or the next test would meet the file of this one. This runs before the base class is torn
    // down. The chooser goes too, because a test's lambda holds references to locals that are gone
    // by now.
    ~ArchivFixture()
    {
        DbFiles::closeConnection(ctlDVDArchiv::archiveConnectionName());
        ctlDVDArchiv::setFileChooser({});
        g_objUser.reset();
    }

    // An archive file of the layout with a few sample discs.
    QString makeArchive(const QString &name, Schema::Language language, int discs = 5)
    {
        // Returns the full path, or an empty string when the file could not be made; the reason
        // then appears as a warning in the test output. The default of 5 discs matters to
        // archiveModeShowsTheDiscReadOnly, which expects 6 rows from it.
        const QString path = dir.filePath(name);
        ErrPair err;
        const bool ok = Schema::makeDatabaseFile(
            path,
            [&](QSqlDatabase &db, ErrPair &e) {
                // The layout has to exist before the samples go in. The && stops after a failed
                // layout, so e keeps that first error and is not overwritten by a failure that
                // merely follows from it.
                return Schema::createDVDArchiv(db, language, e) &&
                       Schema::fillSampleArchive(db, language, discs, e);
            },
            err);
        if (!ok)
            qWarning("makeArchive: %s", qPrintable(err.strErrDescr));
        return ok ? path : QString();
    }

    // Runs statements on a file outside the program's connections.
    static bool onFile(const QString &path, const QStringList &statements)
    {
        // A connection name of its own keeps these statements apart from the program's
        // connections, so a test can prepare a file before the view opens it. The name is fixed,
        // therefore calls must not be nested.
        const QString name = QStringLiteral("fixture-file");
        bool ok = true;
        {
            // The inner block ends the life of db and q before removeDatabase is called. Qt
            // requires that no database or query object still refers to a connection when it is
            // removed; otherwise it warns and the open queries stop working.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            ok = db.open();
            QSqlQuery q(db);
            for (const QString &s : statements) {
                // After the first failure ok is false and the remaining statements are skipped, so
                // the warning names the statement that really failed. A file that could not be
                // opened runs nothing and also returns false.
                if (ok && !q.exec(s)) {
                    qWarning("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
                    ok = false;
                }
            }
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

    // Seeds three entries that tests rely on by ID: 4711 has most columns filled and points to
    // location 901 and borrower 901, 1000000 is nearly all NULL, and 1000001 is write-protected
    // (Schreibgeschützt is -1). The location and the borrower go in first so that the references
    // of 4711 have their targets. Changing a value here changes expected results in many tests
    // below.
    bool seedMyDVDs()
    {
        return exec(g_conMainDB,
                    {"INSERT INTO tblDVDArchivStandort (ID, Standort) VALUES (901, 'Regal')",
                     "INSERT INTO tblLeiher (ID, Person) VALUES (901, 'Anna & Ben')",
                     "INSERT INTO tblDVDArchivMain (ID, Titel, Genre, Länge, Jahr, Regionalcode, "
                     "DVDVö, FilmNr, Bemerkung, Bewertung, Schreibgeschützt, ErfasstAm, "
                     "nStandort, nBesitzstatus, nVerliehen, Medium) VALUES "
                     "(4711, 'Alpha', 'Drama', 101, 1999, 'B', '2004-05-06', 12, 'eins', 80, 0, "
                     "'2008-01-02', 901, 1, 901, 'Blu-ray Disc'), "
                     "(1000000, 'Beta', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, "
                     "'2008-01-03', NULL, NULL, NULL, NULL), "
                     "(1000001, 'Gamma', 'Krimi', 90, 2001, '2', NULL, 7, 'drei', 0, -1, "
                     "'2008-01-04', NULL, NULL, NULL, 'DVD')"});
    }

    QString cell(const QString &sql) const
    {
        const QStringList r = rows(g_conMainDB, sql);
        return r.isEmpty() ? QStringLiteral("<none>") : r.first();
    }
};

// Moves the view to the entry and reports whether it really arrived there. It is false when the
// grid does not list the ID, and also when the view stays on another entry, for example because a
// pending change could not be saved. Tests that expect such a refusal call GetRowFromID and
// SelSpezificRow themselves.
bool selectID(ctlDVDArchiv &view, const QString &id)
{
    qint32 row = 0;
    if (!view.GetRowFromID(row, id))
        return false;
    view.SelSpezificRow(row);
    return view.currentID() == id;
}

} // namespace

// Qt Test runs the private slots as separate tests, and a slot ending in _data supplies the rows
// for the slot of the same name. The tests that need a catalogue build their own fixture in a
// temporary place, so they can be run singly. Global hooks that a test installs beyond the
// fixture's, such as the text provider or the URL opener, have to be taken back by that test.
class TestDVDArchivView : public QObject
{
    Q_OBJECT

private slots:
    void connection_data();
    void connection();
    void conversionOfAnOlderFile();
    void archiveModeShowsTheDiscReadOnly();
    void page_data();
    void page();
    void pageWordsInTheLanguage();
    void pageTemplateFile();
    void pageLinksAndPictures();
    void coverSizeOnThePage_data();
    void coverSizeOnThePage();
    void gridColumnsFillTheGrid();
    void myDVDColumns_data();
    void myDVDColumns();
    void myDVDSaveOnAHeldCatalogueKeepsTheTyping();
    void myDVDSaveBesideAnotherProgram_data();
    void myDVDSaveBesideAnotherProgram();
    void editModeKeepsStoredValues();
    void halfTypedDateIsRefused();
    void failedSaveStaysPending();
    void ownershipStatusCleared_data();
    void ownershipStatusCleared();
    void myDVDFilterOnTheArchive();
    void failedLoadLocksThePanel();
    void undoAndWriteProtection();
    void takeOver_data();
    void takeOver();
    void takeOverTwiceAndMissingRows();
    void ownEntries();
    void handedToTheVideoView();
    void refreshFromTheArchive();
};

// What the checks of the archive file make of each kind of file.
void TestDVDArchivView::connection_data()
{
    QTest::addColumn<QString>("version");   // written into tblVersion ("-" no row)
    QTest::addColumn<QString>("language");  // of the file
    QTest::addColumn<QString>("pathKind");  // "file", "missing", "garbage"
    QTest::addColumn<QString>("chooser");   // "", "file", "cancel"
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("firstMessage");  // text number, 0 none
    QTest::addColumn<bool>("activeAfter");
    QTest::addColumn<bool>("pathKept");

    // The last three values describe the state after the check: the text number of the first
    // message, whether the archive is still switched on, and whether its path is still stored. The
    // refusals in this table clear both settings, while an accepted file keeps them.
    QTest::newRow("current, same language") << "2.5" << "DE" << "file" << "" << true << 0 << true << true;
    QTest::newRow("language differs only in case") << "2.5" << "de" << "file" << "" << true << 0 << true << true;
    QTest::newRow("English file") << "2.5" << "EN" << "file" << "" << false << 1262 << false << false;
    QTest::newRow("newer 2.6") << "2.6" << "DE" << "file" << "" << false << 1034 << false << false;
    // Version parts are compared as whole numbers: 10 is more than 5, so 2.10 is the newer one.
    // Read as a decimal fraction, 2.10 would be smaller than 2.5 and the file would wrongly count
    // as old.
    QTest::newRow("2.10 is newer than 2.5") << "2.10" << "DE" << "file" << "" << false << 1034 << false << false;
    QTest::newRow("no version row") << "-" << "DE" << "file" << "" << false << 1030 << false << false;
    QTest::newRow("version no number") << "zwei" << "DE" << "file" << "" << false << 1030 << false << false;
    QTest::newRow("conversion declined") << "2.4" << "DE" << "file" << "" << false << 1025 << false << false;
    QTest::newRow("missing, file chosen") << "2.5" << "DE" << "missing" << "file" << true << 1021 << true << true;
    QTest::newRow("missing, dialog cancelled") << "2.5" << "DE" << "missing" << "cancel" << false << 1021 << false << false;
    // This is a failure, not a refusal: it is reported through the error pair and the log instead
    // of a message, and both settings stay as they were.
    QTest::newRow("no database") << "2.5" << "DE" << "garbage" << "" << false << 0 << true << true;
}

void TestDVDArchivView::connection()
{
    QFETCH(QString, version);
    QFETCH(QString, language);
    QFETCH(QString, pathKind);
    QFETCH(QString, chooser);
    QFETCH(bool, result);
    QFETCH(int, firstMessage);
    QFETCH(bool, activeAfter);
    QFETCH(bool, pathKept);

    ArchivFixture f;
    QVERIFY(f.openCatalogue());
    const QString file = f.makeArchive(QStringLiteral("DVD-Archiv.db"), Schema::Language::German);
    QVERIFY(!file.isEmpty());
    QStringList change;
    // "-" takes the version row out altogether, and the language column of the data row plays no
    // part then. The other rows overwrite version and language of a complete German file, so each
    // case differs from a good file in just the values under test.
    if (version == QLatin1String("-"))
        change << QStringLiteral("DELETE FROM tblVersion");
    else
        change << QStringLiteral("UPDATE tblVersion SET Version = '%1', [Language] = '%2'")
                      .arg(version, language);
    QVERIFY(ArchivFixture::onFile(file, change));
    QString path = file;
    // The folder "gone" is not created, so nothing can exist at this path. The good archive made
    // above stays available as the file that the chooser may hand back.
    if (pathKind == QLatin1String("missing"))
        path = f.dir.filePath(QStringLiteral("gone/DVD-Archiv.db"));
    if (pathKind == QLatin1String("garbage")) {
        path = f.dir.filePath(QStringLiteral("garbage.db"));
        QFile g(path);
        QVERIFY(g.open(QIODevice::WriteOnly));
        // The file exists and can be opened for reading, but it lacks the header SQLite looks for.
        // That leads past the check for a missing file and into the error of the database engine.
        g.write(QByteArray(4096, 'x'));
    }
    g_objUser->setDVDArchivDBPath(path);
    int asked = 0;
    // The counter shows whether the dialog was needed at all. An empty string stands for a
    // cancelled dialog. The lambda refers to locals of this test, and the fixture's destructor
    // removes it.
    ctlDVDArchiv::setFileChooser(
        [&](QWidget *, const QString &title, const QString &, AppFolders::FileKind) {
            ++asked;
            Q_UNUSED(title)
            return chooser == QLatin1String("file") ? file : QString();
        });
    // The conversion question is answered No.
    f.messages->queueAnswer(MessageService::Answer::Ok);
    f.messages->queueAnswer(MessageService::Answer::No);
    const int logBefore = f.logEntries();

    // The view is created after the settings, the chooser and the answers are in place, and
    // InitDBConnection is called directly, so only the checks of the file run and no grid is
    // loaded yet.
    ctlDVDArchiv view;
    ErrPair err;
    err.lngErrNo = 77; // left alone by the refusals
    QCOMPARE(view.InitDBConnection(err), result);
    // The chooser is asked once when the file is missing and not at all otherwise. In particular,
    // a file refused for its version or language does not lead to the dialog.
    QCOMPARE(asked, pathKind == QLatin1String("missing") ? 1 : 0);
    if (firstMessage == 0)
        QVERIFY2(f.messages->shown.isEmpty(), qPrintable(f.messages->shown.value(0).text));
    else
        QVERIFY(!f.messages->shown.isEmpty());
    QCOMPARE(g_objUser->DVDArchivIsActive(), activeAfter);
    QCOMPARE(g_objUser->DVDArchivDBPath().isEmpty(), !pathKept);
    if (result)
        QCOMPARE(view.DVDArchivConnection(), ctlDVDArchiv::archiveConnectionName());
    // Cancelling is the user's decision and not an error: the marker 77 is replaced by 0, nothing
    // is added to the log, and the last message tells him that no archive was chosen.
    if (chooser == QLatin1String("cancel")) {
        QCOMPARE(err.lngErrNo, 0);
        QCOMPARE(f.logEntries(), logBefore);
        QVERIFY(f.messages->shown.last().text.startsWith(
            QStringLiteral("Sie haben keine DVD-Archiv Datenbank ausgewählt")));
    }
    if (pathKind == QLatin1String("garbage")) {
        // A value other than 0 and 77 proves that the check put a real error number into the pair.
        // The description ends with the module and the function, and the failure is logged once.
        QVERIFY(err.lngErrNo != 0 && err.lngErrNo != 77);
        QVERIFY(err.strErrDescr.endsWith(
            QStringLiteral(" (Modul ctlDVDArchiv - Function InitDBConnection)")));
        QCOMPARE(f.logEntries(), logBefore + 1);
    }
    // The first message names its case.
    struct Start
    {
        int number;
        const char *text;
    };
    // Only the beginnings are compared, since the full texts go on with details of the file. The
    // rows without a message carry number 0, which matches no entry here, so the loop checks
    // nothing for them.
    const Start starts[] = {
        {1262, "Die Sprachversion Ihrer DVD-Archiv Datenbank ("},
        {1034, "Sie haben eine neuere Version der DVD-Archiv Datenbank (V"},
        {1030, "Es ist ein Problem beim Konvertieren der DVD-Archiv Datenbank aufgetreten."},
        {1025, "Sie haben eine neue Version von Tavlin installiert (V2.5)."},
        {1021, "Die DVD-Archiv - Datenbank wurde nicht gefunden."},
    };
    for (const Start &s : starts) {
        if (s.number == firstMessage)
            QVERIFY2(f.messages->shown.first().text.startsWith(QString::fromUtf8(s.text)),
                     qPrintable(f.messages->shown.first().text));
    }
    // Declining gives two messages, the question and then the notice that the conversion was
    // broken off. The error number is still 77, so declining counts as a refusal and not as a
    // failure.
    if (firstMessage == 1025) {
        QCOMPARE(f.messages->shown.size(), 2);
        QVERIFY(f.messages->shown.at(1).text.startsWith(
            QStringLiteral("Sie haben die Konvertierung Ihrer DVD-Archiv Datenbank abgebrochen.")));
        QCOMPARE(err.lngErrNo, 77);
    }
    // A refused file never leaves a loop or a grid behind: Init on it shows
    // the switched-off page and reports success when nothing failed.
    if (!result && pathKind != QLatin1String("garbage")) {
        // The first check has switched the archive off and cleared its path, so both are set
        // again; without this Init would not get as far as the refusal a second time. The answers
        // are queued again for the same reason.
        g_objUser->setDVDArchivIsActive(true);
        g_objUser->setDVDArchivDBPath(path);
        f.messages->shown.clear();
        f.messages->queueAnswer(MessageService::Answer::Ok);
        f.messages->queueAnswer(MessageService::Answer::No);
        // Starts as true so that the false expected below can come only from the signal. The
        // signal passes its value by reference, which is why the lambda takes a bool &.
        bool enabled = true;
        connect(&view, &CategoryView::MyDVDDetailsEnabled, &view,
                [&](bool &value) { enabled = value; });
        ErrPair initErr;
        view.Init(QStringLiteral("SELECT * FROM DVDArchivMain"), initErr);
        QVERIFY(!enabled);
        // Rows() counts one more than the entries, as in the other tests (5 discs give 6, 3
        // entries give 4). A result of 1 therefore means an empty grid.
        QCOMPARE(view.Rows(), 1);
    }
}

void TestDVDArchivView::conversionOfAnOlderFile()
{
    ArchivFixture f;
    QVERIFY(f.openCatalogue());
    const QString file = f.makeArchive(QStringLiteral("DVD-Archiv.db"), Schema::Language::German);
    // Turns a current file into an older one: the version table loses its language column, the
    // version becomes 2.4, and disc 1 gets the age rating without its leading zero. Each of these
    // is something the conversion has to put right, and the checks below read them back one by
    // one.
    QVERIFY(ArchivFixture::onFile(
        file, {QStringLiteral("ALTER TABLE tblVersion DROP COLUMN [Language]"),
               QStringLiteral("UPDATE tblVersion SET Version = '2.4'"),
               QStringLiteral("UPDATE tblDVDArchivMain SET FSK = '6' WHERE ID = 1")}));
    g_objUser->setDVDArchivDBPath(file);
    f.messages->queueAnswer(MessageService::Answer::Yes);
    ctlDVDArchiv view;
    ErrPair err;
    QVERIFY2(view.InitDBConnection(err), qPrintable(err.strErrDescr));
    QCOMPARE(f.messages->shown.size(), 1);
    QCOMPARE(f.messages->shown.first().buttons, MessageService::Buttons::YesNo);
    // The language column is back and filled with DE, and the version is the current one. The
    // query runs on the view's own connection, so it also shows that the converted file is the one
    // in use.
    QCOMPARE(ArchivFixture::rows(ctlDVDArchiv::archiveConnectionName(),
                                 QStringLiteral("SELECT Version, [Language] FROM tblVersion")),
             QStringList{QStringLiteral("2.5|DE")});
    // The conversion rewrites stored values as well as the layout: the one-digit rating "6"
    // becomes "06".
    QCOMPARE(ArchivFixture::rows(ctlDVDArchiv::archiveConnectionName(),
                                 QStringLiteral("SELECT FSK FROM tblDVDArchivMain WHERE ID = 1")),
             QStringList{QStringLiteral("06")});
    QVERIFY(g_objUser->DVDArchivIsActive());
}

void TestDVDArchivView::archiveModeShowsTheDiscReadOnly()
{
    ArchivFixture f;
    QVERIFY(f.openCatalogue());
    const QString file = f.makeArchive(QStringLiteral("DVD-Archiv.db"), Schema::Language::German);
    g_objUser->setDVDArchivDBPath(file);
    ctlDVDArchiv view;
    // Starts as true, so the check for false further down proves that the signal was sent in
    // archive mode. The same connection reports the change to true when the view is switched to My
    // DVDs.
    bool enabled = true;
    connect(&view, &CategoryView::MyDVDDetailsEnabled, &view, [&](bool &v) { enabled = v; });
    ErrPair err;
    QVERIFY2(view.Init(QStringLiteral("SELECT * FROM DVDArchivMain"), err),
             qPrintable(err.strErrDescr));
    // Five sample discs and one row more, because Rows() is always one above the number of entries
    // in these tests.
    QCOMPARE(view.Rows(), 6);
    QVERIFY(!enabled);
    QVERIFY(!view.tabDetails->isTabVisible(1));
    // isVisibleTo asks whether the box would show if the view did. The view is not shown in this
    // test, so isVisible would be false in any case and would prove nothing.
    QVERIFY(!view.chkSchreibschutz->isVisibleTo(&view));
    QVERIFY(!view.currentID().isEmpty());
    const DVDArchivEntry &e = view.currentEntry();
    QVERIFY(!e.strTitel.isEmpty());
    // The title is looked for in its escaped form, because that is how the page carries it. The
    // next check makes sure that the placeholder itself was replaced.
    QVERIFY(view.pageHtml().contains(e.strTitel.toHtmlEscaped()));
    QVERIFY(!view.pageHtml().contains(QStringLiteral("$Titel")));
    // Nothing is ever written in the archive.
    view.ShowEditMode();
    QVERIFY(!view.editMode());
    // The whole table is joined into one text, so a change in any column of any disc would show in
    // the comparison after SaveChanges.
    const QString before = ArchivFixture::rows(ctlDVDArchiv::archiveConnectionName(),
                                               QStringLiteral("SELECT * FROM tblDVDArchivMain"))
                               .join(QLatin1Char('\n'));
    view.SaveChanges();
    QCOMPARE(ArchivFixture::rows(ctlDVDArchiv::archiveConnectionName(),
                                 QStringLiteral("SELECT * FROM tblDVDArchivMain"))
                 .join(QLatin1Char('\n')),
             before);
    // The switch to My DVDs and back restores the archive row.
    QVERIFY(f.seedMyDVDs());
    // The last argument switches the same view to My DVDs. The details become enabled, the second
    // tab returns, and the row count changes to 4 for the three seeded entries.
    QVERIFY(view.Init(QStringLiteral("SELECT * FROM DVDArchivMain"), err, false, false, true));
    QVERIFY(enabled);
    QCOMPARE(view.Rows(), 4);
    QVERIFY(view.tabDetails->isTabVisible(1));
    // The counts are delivered through a signal, not as a return value. The start value -1 cannot
    // be a count, so it would reveal a signal that was not sent.
    qint32 all = -1, visible = -1;
    connect(&view, &CategoryView::CurrentEntryCount, &view, [&](qint32 &a, qint32 &v) {
        all = a;
        visible = v;
    });
    view.GetMyEntryCounts();
    QCOMPARE(all, 3);
    QCOMPARE(visible, 3);
}

void TestDVDArchivView::page_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("extras");
    QTest::addColumn<QString>("inhalt");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("expected");

    // The columns follow the order language, template, title, extras, plot, link and expected
    // text. Values that a template uses but the row does not give, such as Drama, 101 and 4711,
    // are fixed in page().
    QTest::newRow("German set") << "DE" << "[$Titel|$Genre|$Länge|$ID]" << "Alpha" << "" << ""
                                << "" << "[Alpha|Drama|101|4711]";
    // The language code works in lower case too. Placeholders belong to one language: in the
    // English set $Title and $Runtime are replaced, while the German $Titel remains as plain text.
    QTest::newRow("English set, German stays") << "en" << "[$Title|$Titel|$Runtime]" << "Alpha"
                                               << "" << "" << "" << "[Alpha|$Titel|101]";
    QTest::newRow("other letter case") << "DE" << "[$titel|$GENRE]" << "Alpha" << "" << "" << ""
                                       << "[Alpha|Drama]";
    QTest::newRow("markup in a title is escaped") << "DE" << "<h1>$Titel</h1>"
                                                  << "Tom & Jerry <b>" << "" << "" << ""
                                                  << "<h1>Tom &amp; Jerry &lt;b&gt;</h1>";
    // The title itself contains "$Genre". It must come out unchanged while the real placeholder
    // after it becomes Drama, so text that was put in may not be searched for placeholders again.
    // Replacing one name after the other over the whole page would break this.
    QTest::newRow("a placeholder in a value stays") << "DE" << "$Titel/$Genre" << "Der $Genre-Film"
                                                    << "" << "" << "" << "Der $Genre-Film/Drama";
    QTest::newRow("longer name first") << "DE" << "$Originaltitel|$Titel" << "A" << "" << "" << ""
                                       << "Orig|A";
    // The list is split at the comma, each part is trimmed, escaped and given a "- " in front, and
    // the parts are joined with a line break tag. That tag has to be added after the escaping or
    // it would be shown as text.
    QTest::newRow("extras, one per line") << "DE" << "$Extras" << "A" << "Trailer, <Interview>"
                                          << "" << "" << "- Trailer<br>- &lt;Interview&gt;";
    QTest::newRow("no extras") << "DE" << "[$Extras]" << "A" << "" << "" << "" << "[]";
    // A Windows line end counts as one break, so "one\r\ntwo" gives a single <br> and not two.
    QTest::newRow("plot lines") << "EN" << "$Topic" << "A" << "" << "one\r\ntwo & three" << ""
                                << "one<br>two &amp; three";
    QTest::newRow("http link") << "DE" << "<a href=\"$InfoLink\">" << "A" << "" << ""
                               << "http://example.org/a?b=1&c=2"
                               << "<a href=\"http://example.org/a?b=1&amp;c=2\">";
    QTest::newRow("script link dropped") << "DE" << "<a href=\"$InfoLink\">" << "A" << "" << ""
                                         << "javascript:alert(1)" << "<a href=\"\">";
    // The link stands inside a quoted attribute, and the quotation mark in this value would end it
    // early and let the rest act as an attribute of its own. Such a link is dropped as a whole,
    // the same as one with a scheme other than a web address.
    QTest::newRow("a link that would leave the attribute is dropped")
        << "DE" << "<a href=\"$InfoLink\">" << "A" << "" << "" << "https://x.org/\"onclick=\"x"
        << "<a href=\"\">";
    // The page gets a fixed resource name for the cover instead of a file name. coverSize later
    // recognises the disc's cover among the other pictures of a page.
    QTest::newRow("cover") << "DE" << "<img src=\"$Cover\">" << "A" << "" << "" << ""
                           << "<img src=\"tavlin-cover:cover\">";
    QTest::newRow("indexed, in words") << "DE" << "Indiziert: $Indiziert" << "A" << "" << ""
                                       << "" << "Indiziert: Nein";
}

// In an English program the page says yes or no in English.
void TestDVDArchivView::pageWordsInTheLanguage()
{
    EnglishTables english(QStringLiteral("views"));
    // The provider is global and refers to the local table, so it must be gone before this
    // function ends. That is why both texts are made first, the provider is removed, and the
    // comparisons follow: a failing QCOMPARE returns at once and would otherwise leave a reference
    // to a destroyed object.
    Services::setTextProvider([&english](int number, const QString &german) {
        return english.GetString(number, german);
    });
    DVDArchivEntry e;
    e.blnIndiziert = true;
    const QString yes = DVDArchivPage::fill(QStringLiteral("Indexed: $Indexed"), e,
                                            QStringLiteral("EN"));
    e.blnIndiziert = false;
    const QString no = DVDArchivPage::fill(QStringLiteral("Indexed: $Indexed"), e,
                                           QStringLiteral("EN"));
    Services::setTextProvider(nullptr);
    QCOMPARE(yes, QStringLiteral("Indexed: Yes"));
    QCOMPARE(no, QStringLiteral("Indexed: No"));
}

void TestDVDArchivView::page()
{
    QFETCH(QString, language);
    QFETCH(QString, templ);
    QFETCH(QString, title);
    QFETCH(QString, extras);
    QFETCH(QString, inhalt);
    QFETCH(QString, link);
    QFETCH(QString, expected);
    // No fixture is needed, because fill works on the entry and the template alone. Fields not set
    // here keep their defaults; blnIndiziert, for example, is what the row "indexed, in words"
    // shows as Nein.
    DVDArchivEntry e;
    e.lngID = 4711;
    e.strTitel = title;
    e.strOriginaltitel = QStringLiteral("Orig");
    e.strGenre = QStringLiteral("Drama");
    e.lngLänge = 101;
    e.strExtras = extras;
    e.strInhalt = inhalt;
    e.strInfoLink = link;
    QCOMPARE(DVDArchivPage::fill(templ, e, language), expected);
}

// The shipped templates carry every placeholder of their language; a
// template file of the user's is read when it is there.
void TestDVDArchivView::pageTemplateFile()
{
    // Filling with an empty entry is enough: known placeholders are replaced by empty or default
    // text, while an unknown or misspelt one stays in the page and is found by its "$".
    for (const QString &language : {QStringLiteral("DE"), QStringLiteral("EN")}) {
        const QString filled =
            DVDArchivPage::fill(DVDArchivPage::defaultTemplate(language), DVDArchivEntry(), language);
        QVERIFY2(!filled.contains(QLatin1Char('$')), qPrintable(language));
    }
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Klassisch.html")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<p>Eigene: $Titel</p>").toUtf8());
    file.close();
    DVDArchivEntry e;
    e.strTitel = QStringLiteral("Ä & Ö");
    // loadTemplate is given the folder with its closing slash and the template's name without the
    // ending .html.
    const QString folder = dir.path() + QLatin1Char('/');
    QCOMPARE(DVDArchivPage::fill(DVDArchivPage::loadTemplate(folder, QStringLiteral("Klassisch"),
                                                             QStringLiteral("DE")),
                                 e, QStringLiteral("DE")),
             QStringLiteral("<p>Eigene: Ä &amp; Ö</p>"));
    // A template saved in the Windows code page reads as such.
    QFile latin(dir.filePath(QStringLiteral("Alt.html")));
    QVERIFY(latin.open(QIODevice::WriteOnly));
    // These bytes are ü, an en dash and the euro sign in Windows code page 1252, and they are not
    // valid UTF-8. The dash and the euro sign tell this code page from Latin-1, where 0x96 and
    // 0x80 are control characters.
    latin.write("<p>F\xfcr $Titel \x96 \x80</p>");
    latin.close();
    QCOMPARE(DVDArchivPage::loadTemplate(folder, QStringLiteral("Alt"), QStringLiteral("DE")),
             QStringLiteral("<p>Für $Titel – €</p>"));
    // A template that is gone: the shipped one stands in.
    QCOMPARE(DVDArchivPage::loadTemplate(folder, QStringLiteral("Weg"), QStringLiteral("EN")),
             DVDArchivPage::defaultTemplate(QStringLiteral("EN")));
    // An empty name, meaning that no template was chosen, leads to the shipped template in the
    // same way as a name without a file.
    QCOMPARE(DVDArchivPage::loadTemplate(folder, QString(), QStringLiteral("DE")),
             DVDArchivPage::defaultTemplate(QStringLiteral("DE")));
}

// The detail page as the user meets it: pictures that the template takes
// from its own folder show, its web links open in the browser, other links
// are left alone.
// The size at which a template shows the disc's cover, for a cover of
// 1600x1200: what the picture tags give, the aspect filling in.
void TestDVDArchivView::coverSizeOnThePage_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QSize>("shown");
    // With both sizes given the picture is shown exactly so, even though 100x50 does not have the
    // 4:3 shape of the cover.
    QTest::newRow("width and height")
        << "<img src=\"$Cover\" width=\"100\" height=\"50\">" << QSize(100, 50);
    // The missing side follows from the shape of the cover: 120 * 1200 / 1600 = 90. In the next
    // row it is the width that is worked out, 60 * 1600 / 1200 = 80.
    QTest::newRow("width") << "<p>$Titel <img src=\"$Cover\" width=\"120\"></p>" << QSize(120, 90);
    QTest::newRow("height") << "<img src=\"$Cover\" height=\"60\">" << QSize(80, 60);
    QTest::newRow("natural size") << "<img src=\"$Cover\">" << QSize(1600, 1200);
    // The cover appears with widths 60 and 240. The larger one decides, and its height is 240 * 3
    // / 4 = 180, so a picture made for that size is sharp enough in both places.
    QTest::newRow("twice: the larger")
        << "<table><tr><td><img src=\"$Cover\" width=\"60\"></td></tr></table>"
           "<img src=\"$Cover\" width=\"240\">"
        << QSize(240, 180);
    QTest::newRow("other pictures do not count")
        << "<img src=\"logo.png\" width=\"500\"><img src=\"$Cover\" width=\"40\">" << QSize(40, 30);
    // A size of 0x0 says that the page does not show the cover. It is not the same as an invalid
    // QSize, which would be -1x-1.
    QTest::newRow("no cover") << "<p>$Titel</p>" << QSize(0, 0);
}

void TestDVDArchivView::coverSizeOnThePage()
{
    QFETCH(QString, templ);
    QFETCH(QSize, shown);
    DVDArchivEntry entry;
    entry.strTitel = QStringLiteral("Film");
    // coverSize reads the finished page and not the template, so the page has to go through fill
    // first, which turns $Cover into the resource name of the cover.
    const QString html = DVDArchivPage::fill(templ, entry, QStringLiteral("DE"));
    QCOMPARE(DVDArchivPage::coverSize(html, QSize(1600, 1200)), shown);
}

void TestDVDArchivView::pageLinksAndPictures()
{
    ArchivFixture f;
    QVERIFY(f.openCatalogue());
    // The data root is set before the templates folder is asked for, so the template is written
    // below the fixture's folder. It is global and is put back at the end of the test.
    AppFolders::setCommonDataRoot(f.dir.filePath(QStringLiteral("data")));
    const QString folder = AppFolders::templatesFolder() + QStringLiteral("/DVD-Archiv/");
    // Creates the template folder and the picture folder in one go. This has to come first,
    // because QFile::open and QImage::save do not create missing folders.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("Eigene")));
    QFile page(folder + QStringLiteral("Eigene.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<p><img src=\"Eigene/logo.png\"> $Titel <a href=\"https://example.org/"
               "film\">Web</a> <a href=\"file:///etc/passwd\">Datei</a></p>");
    page.close();
    // The unusual size of 12x8 identifies the picture: when the page hands it back with these
    // measures, it was really read from the template's folder.
    QImage logo(12, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QVERIFY(logo.save(folder + QStringLiteral("Eigene/logo.png")));
    g_objUser->setDVDArchivTemplate(QStringLiteral("Eigene"));
    g_objUser->setDVDArchivDBPath(
        f.makeArchive(QStringLiteral("DVD-Archiv.db"), Schema::Language::German));
    QList<QUrl> opened;
    // Takes the place of the system's browser and notes what would have been opened. It refers to
    // the local list, so it is removed after the view in the inner block is gone.
    PlayerLayer::setUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    {
        ctlDVDArchiv view;
        ErrPair err;
        QVERIFY2(view.Init(QStringLiteral("SELECT * FROM DVDArchivMain"), err),
                 qPrintable(err.strErrDescr));
        QVERIFY(view.pageHtml().contains(QStringLiteral("Eigene/logo.png")));
        // Asks for the picture as the browser widget does while it lays out the page, with the
        // relative address from the template. The resource arrives as the bytes of the file, so it
        // is decoded before its size is compared.
        const QVariant picture = view.IEDVD->loadResource(QTextDocument::ImageResource,
                                                          QUrl(QStringLiteral("Eigene/logo.png")));
        QImage shown;
        QVERIFY(shown.loadFromData(picture.toByteArray()));
        QCOMPARE(shown.size(), QSize(12, 8));
        // The clicks are sent as signals, so the test doesn't depend on where the links lie on the
        // page. Of the two only the web address may reach the opener; the file link must have no
        // effect.
        emit view.IEDVD->anchorClicked(QUrl(QStringLiteral("https://example.org/film")));
        emit view.IEDVD->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/film"))});
    }
    PlayerLayer::setUrlOpener({});
    AppFolders::setCommonDataRoot(QString());
}

// On a wide window the archive's columns take the grid's whole width
// instead of leaving half of it empty.
void TestDVDArchivView::gridColumnsFillTheGrid()
{
    ArchivFixture f;
    QVERIFY(f.openCatalogue());
    g_objUser->setDVDArchivDBPath(
        f.makeArchive(QStringLiteral("DVD-Archiv.db"), Schema::Language::German));
    ctlDVDArchiv view;
    // The size is set and the view shown before Init, so that the grid has its real width when the
    // columns are laid out.
    view.resize(1600, 900);
    view.show();
    ErrPair err;
    QVERIFY2(view.Init(QStringLiteral("SELECT * FROM DVDArchivMain"), err),
             qPrintable(err.strErrDescr));
    QHeaderView *header = view.grid()->horizontalHeader();
    int used = 0;
    // Adds up the visible columns, leaving out column 0. The comparison below allows one pixel for
    // each column, since dividing the width into whole pixels can leave a small remainder.
    for (int c = 1; c < header->count(); ++c)
        if (!header->isSectionHidden(c))
            used += header->sectionSize(c);
    QVERIFY2(
        used >= view.grid()->viewport()->width() - header->count(),
        qPrintable(QStringLiteral("%1 of %2").arg(used).arg(view.grid()->viewport()->width())));

    // A column the user narrowed stays narrow when the view comes back.
    int narrowed = 1;
    // Looks for the first visible column, since a hidden one has no width to compare. The new
    // width lies slightly above the header's minimum, so the header itself does not correct it.
    while (header->isSectionHidden(narrowed))
        ++narrowed;
    const int narrow = header->minimumSectionSize() + 4;
    header->resizeSection(narrowed, narrow);
    // Showing the view again is the moment at which columns could be spread over the grid once
    // more. The user's width must survive it.
    view.hide();
    view.show();
    QCOMPARE(header->sectionSize(narrowed), narrow);
}

// Every column of a My-DVD row through load, an edit in the panel, save
// and reload.
void TestDVDArchivView::myDVDColumns_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("box");       // object name of the box typed into
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");    // the column after saving

    // Spaces are trimmed before the cut: of the 303 characters typed, the 300 x remain, and 255 of
    // them are stored. Cutting first would leave the leading blanks inside the limit and store
    // fewer of the letters.
    QTest::newRow("title trimmed and cut") << "4711" << "txtTitel" << ("  " + QString(300, 'x') + " ")
                                           << "Titel" << QString(255, 'x');
    QTest::newRow("title of a NULL row") << "1000000" << "txtTitel" << "Neu" << "Titel" << "Neu";
    // An emptied box is stored as NULL and not as an empty string, so the entry looks the same as
    // one that had no value from the start. The number boxes follow the same rule.
    QTest::newRow("genre emptied") << "4711" << "txtGenre" << "" << "Genre" << "NULL";
    QTest::newRow("length") << "1000000" << "txtLänge" << "95" << "Länge" << "95";
    QTest::newRow("length emptied") << "4711" << "txtLänge" << "" << "Länge" << "NULL";
    // Unlike the title, the plot keeps its blanks and line breaks at both ends.
    QTest::newRow("plot kept as typed") << "4711" << "txtInhalt" << " a\nb " << "Inhalt" << " a\nb ";
    QTest::newRow("cast") << "1000000" << "txtSchauspieler" << "X, Y" << "Schauspieler" << "X, Y";
    // The box is called txtFirma but its column is Studio. The limit differs from that of the
    // title: 60 characters typed, 50 stored.
    QTest::newRow("studio cut to 50") << "4711" << "txtFirma" << QString(60, 's') << "Studio"
                                      << QString(50, 's');
    QTest::newRow("region digit") << "1000000" << "txtRegionalcode" << "2" << "Regionalcode" << "2";
    QTest::newRow("region letter") << "1000000" << "txtRegionalcode" << "b" << "Regionalcode" << "B";
    QTest::newRow("medium") << "4711" << "txtMedium" << "DVD" << "Medium" << "DVD";
    QTest::newRow("link") << "4711" << "txtInfoLink" << "https://a.example" << "InfoLink"
                          << "https://a.example";
    QTest::newRow("film number") << "1000000" << "txtFilmNr" << "42" << "FilmNr" << "42";
    // For the film number 0 means none, so the 12 of entry 4711 becomes NULL and not 0.
    QTest::newRow("film number 0 is NULL") << "4711" << "txtFilmNr" << "0" << "FilmNr" << "NULL";
    QTest::newRow("remark") << "1000000" << "txtBemerkung" << "neu" << "Bemerkung" << "neu";
    QTest::newRow("trailer") << "4711" << "txtTrailer" << "/v/t.mkv" << "Trailer" << "/v/t.mkv";
}

// Another program holds the catalogue longer than the engine waits: the
// user learns why in his words, the typed title stays for the next save, and
// the connection is not restarted under it.
void TestDVDArchivView::myDVDSaveOnAHeldCatalogueKeepsTheTyping()
{
    ArchivFixture f;
    QVERIFY(f.openCatalogue());
    QVERIFY(f.seedMyDVDs());
    ctlDVDArchiv view;
    ErrPair err;
    QVERIFY(view.Init(QString::fromLatin1(MyDVDs), err, false, false, true));
    QVERIFY(selectID(view, QStringLiteral("4711")));
    view.ShowEditMode();
    // The other connection takes hold of the catalogue after the entry is loaded and in edit mode,
    // so that only the save meets it. The program's waiting time is shortened so that the test
    // does not sit out the normal one.
    OtherProgram::Connection other(f);
    QVERIFY(other.hold());
    QVERIFY(OtherProgram::Connection::shortenTheProgramsWait());
    QSignalSpy restarts(&view, &CategoryView::RestartDBConnection);
    // Real key strokes go into the focused box, as from the user. selectAll makes the first key
    // replace the old title instead of adding to it.
    view.txtTitel->setFocus();
    view.txtTitel->selectAll();
    QTest::keyClicks(view.txtTitel, QStringLiteral("Getippt"));
    f.messages->shown.clear();
    view.SaveChanges();
    QCOMPARE(f.messages->shown.size(), 1);
    const QStringList told = f.messages->shown.last().text.split(QLatin1Char('\n'));
    // The reason must be a line of its own in the message, so the text is split into lines and
    // compared whole.
    QVERIFY2(told.contains(OtherProgram::HeldReason), qPrintable(told.join(u'|')));
    QCOMPARE(restarts.count(), 0);
    QCOMPARE(view.txtTitel->text(), QStringLiteral("Getippt"));
    QVERIFY(view.dataChanged());

    // Nothing is typed again: the second save has to write the title that was kept in the box, and
    // only then is the entry no longer marked as changed.
    QVERIFY(other.release());
    view.SaveChanges();
    QCOMPARE(f.cell(QStringLiteral("SELECT Titel FROM tblDVDArchivMain WHERE ID = 4711")),
             QStringLiteral("Getippt"));
    QVERIFY(!view.dataChanged());
}

// Another program changes the genre, the remark and the rating of entry
// 4711 (and for "both" its title) while it is shown here; the user types a
// title, saves, then types a remark of his own, which overwrites the other
// program's only after his word. Every column the user did not change stays
// as the other program left it.
void TestDVDArchivView::myDVDSaveBesideAnotherProgram_data()
{
    QTest::addColumn<bool>("both");
    QTest::addColumn<int>("answer"); // over the title
    QTest::addColumn<QString>("title");
    // The answer in the first row is a filler. Nothing is asked when the title changed only here,
    // and the test queues an answer only for the rows with both set.
    QTest::newRow("title only here") << false << int(MessageService::Answer::Ok) << "Getippt";
    QTest::newRow("both, mine") << true << int(MessageService::Answer::Yes) << "Getippt";
    QTest::newRow("both, theirs") << true << int(MessageService::Answer::No) << "Von A";
}

void TestDVDArchivView::myDVDSaveBesideAnotherProgram()
{
    QFETCH(bool, both);
    QFETCH(int, answer);
    QFETCH(QString, title);
    ArchivFixture f;
    QVERIFY(f.openCatalogue());
    QVERIFY(f.seedMyDVDs());
    ctlDVDArchiv view;
    ErrPair err;
    QVERIFY(view.Init(QString::fromLatin1(MyDVDs), err, false, false, true));
    QVERIFY(selectID(view, QStringLiteral("4711")));
    view.ShowEditMode();
    // Reads the complete row by column name, with NULL as a word of its own. Comparing whole rows
    // also catches columns this test does not name, which a save of the entire entry would have
    // put back to their old values.
    const auto row = [&f] {
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        q.exec(QStringLiteral("SELECT * FROM tblDVDArchivMain WHERE ID = 4711"));
        QMap<QString, QString> out;
        if (q.next()) {
            for (int c = 0; c < q.record().count(); ++c)
                out.insert(q.record().fieldName(c),
                           q.value(c).isNull() ? QStringLiteral("NULL") : q.value(c).toString());
        }
        return out;
    };
    OtherProgram::Connection other(f);
    QVERIFY(other.isOpen());
    // The change comes after the panel has loaded the entry, so the panel still holds the old
    // genre, remark and rating. For "both" the title is appended to the same statement.
    QVERIFY(other.exec(QStringLiteral("UPDATE tblDVDArchivMain SET Genre = 'Jazz', Bemerkung = "
                                      "'von A', Bewertung = NULL%1 WHERE ID = 4711")
                           .arg(both ? QStringLiteral(", Titel = 'Von A'") : QString())));
    // Taken after the other program's change and before the save. From here on only the fields the
    // user typed are altered in it, so the comparison demands that the rest stay as the other
    // program left them.
    QMap<QString, QString> expected = row();
    QVERIFY(!expected.isEmpty());
    view.txtTitel->setFocus();
    view.txtTitel->selectAll();
    QTest::keyClicks(view.txtTitel, QStringLiteral("Getippt"));
    f.messages->shown.clear();
    if (both)
        f.messages->queueAnswer(MessageService::Answer(answer));
    view.SaveChanges();
    QCOMPARE(f.messages->shown.size(), both ? 1 : 0);
    if (both) // the field named by its caption
        QCOMPARE(f.messages->shown.first().text.split(QLatin1Char('\n')).value(1),
                 QStringLiteral("Titel"));
    QVERIFY(!view.dataChanged());
    expected[QStringLiteral("Titel")] = title;
    QCOMPARE(row(), expected);

    // The panel now shows what is stored, the other program's remark with
    // it; what the user types over it is his own change.
    view.ShowEditMode();
    QCOMPARE(view.txtTitel->text(), title);
    QCOMPARE(view.txtBemerkung->toPlainText(), QStringLiteral("von A"));
    view.txtBemerkung->setFocus();
    view.txtBemerkung->selectAll();
    QTest::keyClicks(view.txtBemerkung, QStringLiteral("von B"));
    f.messages->shown.clear();
    // No question is expected now. The panel had already loaded "von A" when the user typed over
    // it, so the stored remark is the one he saw, and his text is a plain change.
    view.SaveChanges();
    QCOMPARE(f.messages->shown.size(), 0);
    expected[QStringLiteral("Bemerkung")] = QStringLiteral("von B");
    QCOMPARE(row(), expected);
}

void TestDVDArchivView::myDVDColumns()
{
    QFETCH(QString, id);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    QFETCH(QString, stored);

    ArchivFixture f;
    QVERIFY(f.openCatalogue());
    QVERIFY(f.seedMyDVDs());
    // The columns are listed in a fixed order, and the list of names further down must keep the
    // same order, because the changed column is found by its position in it.
    const QString otherColumns =
        QStringLiteral("SELECT Titel, Genre, Länge, Jahr, Regionalcode, DVDVö, FilmNr, "
                       "Bemerkung, Bewertung, ErfasstAm, nStandort, nBesitzstatus, nVerliehen, "
                       "Medium FROM tblDVDArchivMain WHERE ID = ") +
        id;
    const QString before = f.cell(otherColumns);
    ctlDVDArchiv view;
    ErrPair err;
    QVERIFY(view.Init(QString::fromLatin1(MyDVDs), err, false, false, true));
    QVERIFY(selectID(view, id));
    view.ShowEditMode();
    QWidget *w = view.findChild<QWidget *>(box);
    QVERIFY2(w, qPrintable(box));
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        // setText obeys the maximum length, so with the box's own limit the long title would be
        // cut before the save sees it.
        line->setMaxLength(32767); // what is pasted is cut by the save
        line->setText(typed);
        // setText does not send editingFinished, which Qt sends when the user leaves the box or
        // presses Enter. It is sent by hand so that the view takes the value over.
        emit line->editingFinished();
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
        memo->setPlainText(typed);
    }
    QVERIFY(view.dataChanged());
    view.SaveChanges();
    QVERIFY(!view.dataChanged());
    QCOMPARE(f.cell(QStringLiteral("SELECT [%1] FROM tblDVDArchivMain WHERE ID = %2")
                        .arg(column, id)),
             stored);
    // Nothing else of the row moved; the stored values come back.
    // An empty rating the user did not touch stays NULL.
    QStringList a = before.split(QLatin1Char('|'));
    QStringList b = f.cell(otherColumns).split(QLatin1Char('|'));
    const int changed = QStringList{"Titel", "Genre", "Länge", "Jahr", "Regionalcode", "DVDVö",
                                    "FilmNr", "Bemerkung", "Bewertung", "ErfasstAm", "nStandort",
                                    "nBesitzstatus", "nVerliehen", "Medium"}
                            .indexOf(column);
    // The changed column is removed from both lists before they are compared; for Genre that is
    // position 1. Columns outside the list, such as Inhalt or Studio, give -1, and then the lists
    // must agree completely.
    if (changed >= 0) {
        a.removeAt(changed);
        b.removeAt(changed);
    }
    QCOMPARE(b, a);
    QVERIFY(selectID(view, id));
    // An undo right after a save has nothing to take back. It must leave the saved title in place,
    // which is compared with a fresh load from the store.
    view.UndoChanges();
    DVDArchivEntry reloaded;
    QVERIFY(DVDArchivStore::load(g_conMainDB, true, id, reloaded, err));
    QCOMPARE(view.currentEntry().strTitel, reloaded.strTitel);
}

// A stored value the box's own check would refuse is shown and saved as it
// is; the location typed is found without regard to case.
void TestDVDArchivView::editModeKeepsStoredValues()
{
    ArchivFixture f;
    QVERIFY(f.openCatalogue());
    QVERIFY(f.seedMyDVDs());
    ctlDVDArchiv view;
    ErrPair err;
    QVERIFY(view.Init(QString::fromLatin1(MyDVDs), err, false, false, true));
    QVERIFY(selectID(view, QStringLiteral("4711")));
    // The entry stores the numbers 901 for location and borrower, and the panel shows the names
    // behind them. The ampersand in the borrower's name has to come through unchanged.
    QCOMPARE(view.cboStandort->currentText(), QStringLiteral("Regal"));
    QCOMPARE(view.lblVerliehenAn->text(), QStringLiteral("Anna & Ben"));
    QCOMPARE(view.txtFilmNr->text(), QStringLiteral("12"));
    view.ShowEditMode();
    QVERIFY(view.editMode());
    // Filling the boxes for editing must not count as a change, or merely opening the edit mode
    // would lead to a save.
    QVERIFY(!view.dataChanged());
    QCOMPARE(view.txtRegionalcode->text(), QStringLiteral("B"));
    QCOMPARE(view.txtDVDVö->text(), QDate(2004, 5, 6).toString(view.shortDateFormat()));
    view.txtTitel->setText(QStringLiteral("Alpha II"));
    view.cboStandort->setEditText(QStringLiteral("REGAL"));
    // Ends the edit mode without saving: the page already shows the new title, while the change is
    // still pending.
    view.cmdFinishEdit_Click();
    QVERIFY(!view.editMode());
    QVERIFY(view.dataChanged());
    QVERIFY(view.pageHtml().contains(QStringLiteral("Alpha II")));
    QVERIFY(view.pageHtml().contains(QDate(2004, 5, 6).toString(view.shortDateFormat())));
    // Moving to another row saves first; the cursor stays on the row moved to.
    QVERIFY(selectID(view, QStringLiteral("1000000")));
    QCOMPARE(view.model()->id(view.grid()->currentIndex().row()), QStringLiteral("1000000"));
    QCOMPARE(f.cell(QStringLiteral("SELECT Titel, Regionalcode, DVDVö, nStandort FROM "
                                   "tblDVDArchivMain WHERE ID = 4711")),
             QStringLiteral("Alpha II|B|2004-05-06|901"));
    QCOMPARE(f.cell(QStringLiteral("SELECT COUNT(*) FROM tblDVDArchivStandort")),
             QStringLiteral("1"));
    // A new location is added once.
    view.cboStandort->setEditText(QStringLiteral("Keller"));
    view.SaveChanges();
    QCOMPARE(f.cell(QStringLiteral("SELECT Standort FROM tblDVDArchivStandort s JOIN "
                                   "tblDVDArchivMain m ON m.nStandort = s.ID WHERE m.ID = 1000000")),
             QStringLiteral("Keller"));
}

void TestDVDArchivView::halfTypedDateIsRefused()
{
    ArchivFixture f;
    QVERIFY(f.openCatalogue());
    QVERIFY(f.seedMyDVDs());
    ctlDVDArchiv view;
    ErrPair err;
    QVERIFY(view.Init(QString::fromLatin1(MyDVDs), err, false, false, true));
    QVERIFY(selectID(view, QStringLiteral("4711")));
    view.ShowEditMode();
    // "12.0" is the beginning of a date and cannot be read as one. Leaving the box brings one
    // message and the stored date returns, so nothing is pending that a save could write.
    view.txtDVDVö->setText(QStringLiteral("12.0"));
    emit view.txtDVDVö->editingFinished();
    QCOMPARE(f.messages->shown.size(), 1);
    QVERIFY(!view.dataChanged());
    QCOMPARE(view.txtDVDVö->text(), QDate(2004, 5, 6).toString(view.shortDateFormat()));
    // Typed in the format of the panel, stored as an ISO date. The display format follows the
    // view, so the test asks shortDateFormat for it instead of writing the text out.
    view.txtDVDVö->setText(QDate(2010, 11, 12).toString(view.shortDateFormat()));
    emit view.txtDVDVö->editingFinished();
    view.SaveChanges();
    QCOMPARE(f.cell(QStringLiteral("SELECT DVDVö FROM tblDVDArchivMain WHERE ID = 4711")),
             QStringLiteral("2010-11-12"));
    // An empty box is a valid entry, unlike a half-typed date: the date is taken away and NULL is
    // stored.
    view.txtDVDVö->clear();
    emit view.txtDVDVö->editingFinished();
    view.SaveChanges();
    QCOMPARE(f.cell(QStringLiteral("SELECT DVDVö FROM tblDVDArchivMain WHERE ID = 4711")),
             QStringLiteral("NULL"));
}

void TestDVDArchivView::failedSaveStaysPending()
{
    ArchivFixture f;
    QVERIFY(f.openCatalogue());
    QVERIFY(f.seedMyDVDs());
    ctlDVDArchiv view;
    ErrPair err;
    QVERIFY(view.Init(QString::fromLatin1(MyDVDs), err, false, false, true));
    QVERIFY(selectID(view, QStringLiteral("4711")));
    // The trigger makes each update of the table fail inside the engine, a fault the view cannot
    // foresee from the values typed.
    QVERIFY(ArchivFixture::exec(
        g_conMainDB, {"CREATE TRIGGER refuse BEFORE UPDATE ON tblDVDArchivMain BEGIN "
                      "SELECT RAISE(ABORT, 'refused'); END"}));
    view.cboStandort->setEditText(QStringLiteral("Dachboden"));
    view.txtBemerkung->setPlainText(QStringLiteral("geändert"));
    view.SaveChanges();
    QVERIFY(view.dataChanged());
    QCOMPARE(f.messages->shown.size(), 1);
    QCOMPARE(f.messages->shown.first().icon, MessageService::Icon::Critical);
    // The new location went with the refused row.
    QCOMPARE(f.cell(QStringLiteral("SELECT COUNT(*) FROM tblDVDArchivStandort")),
             QStringLiteral("1"));
    // Another row is not loaded over the pending change.
    qint32 row = 0;
    QVERIFY(view.GetRowFromID(row, QStringLiteral("1000000")));
    // Moving to another row first tries to save the pending change, which fails again. The view
    // therefore stays on 4711 with the typed remark, and the grid's cursor goes back to that row.
    // The second message in the count comes from this attempt.
    view.SelSpezificRow(row);
    QCOMPARE(view.currentID(), QStringLiteral("4711"));
    QCOMPARE(view.currentEntry().strBemerkung, QStringLiteral("geändert"));
    // The refused save of the row change is told once.
    QCOMPARE(f.messages->shown.size(), 2);
    QCOMPARE(view.model()->id(view.grid()->currentIndex().row()), QStringLiteral("4711"));
    QVERIFY(ArchivFixture::exec(g_conMainDB, {"DROP TRIGGER refuse"}));
    // With the trigger gone the same pending values are saved without being typed again, and this
    // time the new location is added together with the entry.
    view.SaveChanges();
    QVERIFY(!view.dataChanged());
    QCOMPARE(f.cell(QStringLiteral("SELECT Bemerkung, s.Standort FROM tblDVDArchivMain m JOIN "
                                   "tblDVDArchivStandort s ON s.ID = m.nStandort WHERE m.ID = 4711")),
             QStringLiteral("geändert|Dachboden"));
}

void TestDVDArchivView::ownershipStatusCleared_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Delete") << int(Qt::Key_Delete);
    QTest::newRow("Backspace") << int(Qt::Key_Backspace);
}

// The ownership status can be taken away again: the entry is then saved
// with none.
void TestDVDArchivView::ownershipStatusCleared()
{
    QFETCH(int, key);
    ArchivFixture f;
    QVERIFY(f.openCatalogue());
    QVERIFY(f.seedMyDVDs());
    ctlDVDArchiv view;
    ErrPair err;
    QVERIFY(view.Init(QString::fromLatin1(MyDVDs), err, false, false, true));
    QVERIFY(selectID(view, QStringLiteral("4711")));
    // The seeded entry has an ownership status, so there is something to clear. Without this check
    // an index of -1 after the key press would prove nothing.
    QVERIFY(view.cboStatus->currentIndex() >= 0);
    QVERIFY(view.cboStatus->isEnabled());
    QTest::keyClick(view.cboStatus, Qt::Key(key));
    QCOMPARE(view.cboStatus->currentIndex(), -1);
    QVERIFY(view.dataChanged());
    view.SaveChanges();
    QVERIFY(!view.dataChanged());
    QCOMPARE(f.cell(QStringLiteral("SELECT IFNULL(nBesitzstatus, 'NULL') FROM tblDVDArchivMain "
                                   "WHERE ID = 4711")),
             QStringLiteral("NULL"));
}

// A filter that names a column only My DVDs have, run on the archive: the
// user is told where to run it, and nothing is logged as an error.
void TestDVDArchivView::myDVDFilterOnTheArchive()
{
    ArchivFixture f;
    QVERIFY(f.openCatalogue());
    g_objUser->setDVDArchivDBPath(
        f.makeArchive(QStringLiteral("DVD-Archiv.db"), Schema::Language::German));
    ctlDVDArchiv view;
    ErrPair err;
    QVERIFY(view.Init(QStringLiteral("SELECT * FROM DVDArchivMain"), err));
    // Counted after the first, successful load, so only what the refused filter adds would show.
    // The filter names nBesitzstatus, a column of My DVDs that the archive lacks.
    const int logged = f.logEntries();
    QVERIFY(!view.Init(QStringLiteral("SELECT * FROM DVDArchivMain WHERE nBesitzstatus = 1"), err));
    QCOMPARE(err.lngErrNo, DbError::MissingParameter);
    QCOMPARE(f.messages->shown.size(), 1);
    QCOMPARE(f.messages->shown.first().text,
             QStringLiteral("Der aktuell gewählte Filter kann nur in der DVD-Verwaltung ausgeführt "
                            "werden.\n\nWechseln Sie über den Filterbaum-Eintrag \"Meine DVDs\" "
                            "zur Verwaltung und führen Sie den Filter dort erneut aus!"));
    QCOMPARE(f.messages->shown.first().icon, MessageService::Icon::Information);
    QCOMPARE(f.logEntries(), logged);
}

void TestDVDArchivView::failedLoadLocksThePanel()
{
    ArchivFixture f;
    QVERIFY(f.openCatalogue());
    QVERIFY(f.seedMyDVDs());
    ctlDVDArchiv view;
    ErrPair err;
    QVERIFY(view.Init(QString::fromLatin1(MyDVDs), err, false, false, true));
    QVERIFY(selectID(view, QStringLiteral("4711")));
    // The row goes away behind the grid's back.
    QVERIFY(ArchivFixture::exec(g_conMainDB,
                                {"DELETE FROM tblDVDArchivMain WHERE ID = 1000001"}));
    qint32 row = 0;
    QVERIFY(view.GetRowFromID(row, QStringLiteral("1000001")));
    view.SelSpezificRow(row);
    // After the failed load the view stands on no entry at all. If it kept 4711 as the current
    // one, whatever appears in the panel could be saved into that entry.
    QVERIFY(view.currentID().isEmpty());
    QVERIFY(view.detailsLocked());
    QVERIFY(view.pageHtml().isEmpty());
    QVERIFY(view.currentEntry().strTitel.isEmpty());
    const QString before = f.cell(QStringLiteral("SELECT Bemerkung FROM tblDVDArchivMain WHERE "
                                                 "ID = 4711"));
    // setPlainText works even on a locked box, so this puts text into the panel past the lock.
    // SaveChanges must still write nothing, and entry 4711, shown before, keeps its remark.
    view.txtBemerkung->setPlainText(QStringLiteral("in die falsche Zeile"));
    view.SaveChanges();
    QCOMPARE(f.cell(QStringLiteral("SELECT Bemerkung FROM tblDVDArchivMain WHERE ID = 4711")),
             before);
}

void TestDVDArchivView::undoAndWriteProtection()
{
    ArchivFixture f;
    QVERIFY(f.openCatalogue());
    QVERIFY(f.seedMyDVDs());
    ctlDVDArchiv view;
    ErrPair err;
    QVERIFY(view.Init(QString::fromLatin1(MyDVDs), err, false, false, true));
    QVERIFY(selectID(view, QStringLiteral("1000001")));
    // Entry 1000001 is stored with write protection. Its boxes are read-only, but the check box
    // has to stay usable, since it is the way to lift the protection, and the grid stays usable
    // for moving on.
    QVERIFY(view.detailsLocked());
    QVERIFY(view.chkSchreibschutz->isEnabled());
    QVERIFY(view.txtBemerkung->isReadOnly());
    QVERIFY(view.grid()->isEnabled());
    // Lifting the protection unlocks the panel at once and is itself a change that waits for a
    // save. The undo below therefore has to bring back the check mark as well as the remark.
    view.chkSchreibschutz->setChecked(false);
    QVERIFY(!view.detailsLocked());
    QVERIFY(view.dataChanged());
    view.txtBemerkung->setPlainText(QStringLiteral("weg"));
    view.UndoChanges();
    QVERIFY(!view.dataChanged());
    QCOMPARE(view.txtBemerkung->toPlainText(), QStringLiteral("drei"));
    QVERIFY(view.chkSchreibschutz->isChecked());
    QCOMPARE(f.cell(QStringLiteral("SELECT Bemerkung, Schreibgeschützt FROM tblDVDArchivMain "
                                   "WHERE ID = 1000001")),
             QStringLiteral("drei|-1"));
}

namespace {

// An archive with disc 4711, the view on it, and a main window stand-in
// that answers the request for My DVDs by showing them.
struct TakeOverWorld
{
    ArchivFixture f;
    std::unique_ptr<ctlDVDArchiv> view;
    QString archiveTitle;
    int coverRequests = 0;
    QString coverName;

    bool setUp(const QString &coverAnswer = QString())
    {
        if (!f.openCatalogue())
            return false;
        const QString file =
            f.makeArchive(QStringLiteral("DVD-Archiv.db"), Schema::Language::German);
        if (file.isEmpty() ||
            !ArchivFixture::onFile(
                file, {QStringLiteral("UPDATE tblDVDArchivMain SET ID = 4711, Titel = 'Tom & "
                                      "Jerry', Originaltitel = 'Cat and Mouse' WHERE ID = "
                                      "(SELECT MIN(ID) FROM tblDVDArchivMain)")}))
            return false;
        g_objUser->setDVDArchivDBPath(file);
        // With 1 a disc is taken over into My DVDs; handedToTheVideoView sets 0 and the disc goes
        // to the video module instead. The settings below turn on the automatic cover and film
        // numbers, which single tests change again.
        g_objUser->setDVDArchivManagesDVDModule(1);
        g_objUser->setNewDVDArchivAutoCreateCover(true);
        g_objUser->setAutoCreateDVDArchivNumbers(true);
        g_objUser->setAutoCreateDVDArchivNumbersFromBlocks(false);
        if (!ArchivFixture::exec(g_conMainDB,
                                 {"INSERT INTO tblCover (ID, Name) VALUES (77, 'Hülle')"}))
            return false;
        view = std::make_unique<ctlDVDArchiv>();
        // Does what the main window does when asked for the My DVDs node: it shows them in the
        // same view. The signal is handled directly, so the view has already switched when the
        // emitting code goes on.
        QObject::connect(view.get(), &CategoryView::SelectSpecialTreeNode, view.get(),
                         [this](QString &node, QString &) {
                             if (node == QLatin1String("DVDArchiv.MyDVDs")) {
                                 ErrPair e;
                                 view->Init(QString::fromLatin1(MyDVDs), e, false, true, true);
                             }
                         });
        // Answers the request for a cover: an empty coverAnswer means that none was made. The
        // answer is captured by value because the connection lives longer than this function; the
        // counter and the name are kept for the checks.
        QObject::connect(view.get(), &CategoryView::CreateCover, view.get(),
                         [this, coverAnswer](QString &, QString &, QString &id, QString &name,
                                             bool &ok) {
                             ++coverRequests;
                             coverName = name;
                             ok = !coverAnswer.isEmpty();
                             id = coverAnswer;
                         });
        ErrPair err;
        // Loads the archive, since the argument for My DVDs is not given, and then puts the view
        // on the prepared disc, where the take-over starts.
        if (!view->Init(QString::fromLatin1(MyDVDs), err))
            return false;
        return selectID(*view, QStringLiteral("4711"));
    }
};

} // namespace

void TestDVDArchivView::takeOver_data()
{
    QTest::addColumn<bool>("numbers");
    QTest::addColumn<bool>("fromBlocks");
    QTest::addColumn<int>("blockNumber"); // 0: the block is used up
    QTest::addColumn<QString>("filmNr");

    // The test stores an entry with film number 12 first, so the next one is 12 + 1 = 13.
    QTest::newRow("next film number") << true << false << 0 << "13";
    QTest::newRow("no film numbers") << false << false << 0 << "NULL";
    QTest::newRow("number from a block") << true << true << 501 << "501";
    // A used-up block gives no number. The disc is still taken over, with NULL as its film number,
    // and does not fall back to 13.
    QTest::newRow("block used up") << true << true << 0 << "NULL";
    // -1: the program's own number blocks, block 3 running from 501.
    QTest::newRow("number from a stored block") << true << true << -1 << "501";
}

// "DVD zur Verwaltung hinzufügen" with status Bestellt on disc 4711.
void TestDVDArchivView::takeOver()
{
    QFETCH(bool, numbers);
    QFETCH(bool, fromBlocks);
    QFETCH(int, blockNumber);
    QFETCH(QString, filmNr);

    TakeOverWorld w;
    QVERIFY(w.setUp(QStringLiteral("77")));
    QVERIFY(ArchivFixture::exec(
        g_conMainDB, {"INSERT INTO tblDVDArchivMain (ID, Titel, FilmNr, ErfasstAm) VALUES "
                      "(1000000, 'Eigene', 12, '2008-01-01')"}));
    g_objUser->setAutoCreateDVDArchivNumbers(numbers);
    g_objUser->setAutoCreateDVDArchivNumbersFromBlocks(fromBlocks);
    qint32 askedBlock = -1;
    // With -1 no replacement is installed, so the number comes from the block stored here, and its
    // first number 501 is free. askedBlock is set by hand in this case, because nothing reports
    // which block was asked.
    if (blockNumber < 0) {
        QVERIFY(ArchivFixture::exec(
            g_conMainDB, {"INSERT INTO tblNummernBlöcke (ID, Name, Startnummer, Endnummer, Modul) "
                          "VALUES (3, 'Regal', 501, 600, 2)"}));
        askedBlock = 3;
    } else {
        // Replaces the number blocks and notes which one was asked for. It returns false for 0,
        // which stands for a block without numbers left.
        ctlDVDArchiv::setNumberFromBlock([&](qint32 block, qint32 &number) {
            askedBlock = block;
            number = blockNumber;
            return blockNumber != 0;
        });
    }
    // Plays the wizard and checks what it is opened with: option 2 is the take-over, and status 2
    // comes from the menu entry 1 clicked below. For other values it gives up, and the test then
    // fails at its first check. Block 3 is its answer.
    ctlDVDArchiv::setNewEntryWizard([](qint16 &option, qint16 &status, qint32 &block) {
        // The take-over page opens with the preset status.
        if (option != 2 || status != 2)
            return false;
        block = 3;
        return true;
    });
    // The disc is read from the archive before the take-over, to be compared with the new entry.
    // hex() turns the cover picture into text, so the picture is compared byte for byte along with
    // the other columns.
    const QString archived = ArchivFixture::rows(
        ctlDVDArchiv::archiveConnectionName(),
        QStringLiteral("SELECT Titel, Originaltitel, FSK, Länge, Genre, DVDVö, Regionalcode, "
                       "hex(Cover), MultiBox, Medium FROM tblDVDArchivMain WHERE ID = 4711"))
                                 .value(0);
    w.view->mnuDVDGridVerwaltenStatus_Click(1);
    // Both hooks are static and refer to locals of this test. They are cleared before the first
    // check, because a failing check leaves the function at once.
    ctlDVDArchiv::setNewEntryWizard({});
    ctlDVDArchiv::setNumberFromBlock({});

    QVERIFY(w.view->mblnIsMyDVDArea);
    QCOMPARE(w.view->currentID(), QStringLiteral("4711"));
    QCOMPARE(w.f.cell(QStringLiteral(
                 "SELECT Titel, Originaltitel, FSK, Länge, Genre, DVDVö, Regionalcode, hex(Cover), "
                 "MultiBox, Medium FROM tblDVDArchivMain WHERE ID = 4711")),
             archived);
    QCOMPARE(w.f.cell(QStringLiteral(
                 "SELECT nBesitzstatus, ErfasstAm, FilmNr FROM tblDVDArchivMain WHERE ID = 4711")),
             QStringLiteral("2|%1|%2").arg(QDate::currentDate().toString(Qt::ISODate), filmNr));
    if (fromBlocks && numbers)
        QCOMPARE(askedBlock, 3);
    // The cover is made under the disc's title and linked by the next save.
    QCOMPARE(w.coverRequests, 1);
    QCOMPARE(w.coverName, QStringLiteral("Tom & Jerry"));
    QCOMPARE(w.view->lblCovereintrag->text(), QStringLiteral("Tom & Jerry"));
    // The cover was made after the entry had been stored, so its link is still a pending change.
    // Only SaveChanges writes the 77 into nCover.
    QVERIFY(w.view->dataChanged());
    w.view->SaveChanges();
    QCOMPARE(w.f.cell(QStringLiteral("SELECT nCover FROM tblDVDArchivMain WHERE ID = 4711")),
             QStringLiteral("77"));
}

void TestDVDArchivView::takeOverTwiceAndMissingRows()
{
    TakeOverWorld w;
    QVERIFY(w.setUp());
    NewEntryRequest request;
    request.intBesitzstatus = 1;
    QVERIFY(w.view->CreateNew(2, request)); // the stand-in wizard takes the presets
    QCOMPARE(w.f.cell(QStringLiteral("SELECT COUNT(*) FROM tblDVDArchivMain")),
             QStringLiteral("1"));
    // A cover was requested although setUp got no cover answer, so the request failed. The entry
    // is there all the same: a missing cover does not undo the take-over.
    QCOMPARE(w.coverRequests, 1);
    w.view->SaveChanges();

    // Again, from the archive: the existing row is selected.
    ErrPair err;
    // Goes back to the archive, where the same disc is selected again for a second take-over.
    QVERIFY(w.view->Init(QString::fromLatin1(MyDVDs), err));
    QVERIFY(selectID(*w.view, QStringLiteral("4711")));
    w.f.messages->shown.clear();
    // Returns true though nothing is added: the user is told that he already has the disc, and his
    // entry is selected, which is what the caller needs in either case.
    QVERIFY(w.view->CreateNew(2, request));
    QCOMPARE(w.f.messages->shown.size(), 1);
    QVERIFY(w.f.messages->shown.first().text.startsWith(
        QStringLiteral("Sie haben die aktuell gewählte DVD bereits")));
    QCOMPARE(w.f.cell(QStringLiteral("SELECT COUNT(*) FROM tblDVDArchivMain")),
             QStringLiteral("1"));
    QCOMPARE(w.view->currentID(), QStringLiteral("4711"));

    // A disc the archive does not hold leaves no row.
    w.f.messages->shown.clear();
    NewEntryRequest missing;
    // Names the disc in the request instead of taking the selected one. The archive holds no 4712,
    // so the copy fails, and the count of 1 shows that no half-made entry stays behind.
    missing.lngOfflineBrenvikID = 4712;
    QVERIFY(!w.view->CreateNew(2, missing));
    QCOMPARE(w.f.messages->shown.size(), 1);
    QVERIFY(w.f.messages->shown.first().text.startsWith(
        QStringLiteral("Die DVD-Daten konnten nicht aktualisiert werden")));
    QCOMPARE(w.f.cell(QStringLiteral("SELECT COUNT(*) FROM tblDVDArchivMain")),
             QStringLiteral("1"));

    // A main window that never shows My DVDs ends the wait.
    ctlDVDArchiv lonely;
    QVERIFY(lonely.Init(QString::fromLatin1(MyDVDs), err));
    QVERIFY(selectID(lonely, QStringLiteral("4711")));
    int requests = 0;
    connect(&lonely, &CategoryView::SelectSpecialTreeNode, &lonely,
            [&](QString &, QString &) { ++requests; });
    // The handler counts the requests but does not switch the view. CreateNew has to give up after
    // a limited number of tries and return false; waiting for the switch without a limit would
    // hang the program.
    QVERIFY(!lonely.CreateNew(2));
    QVERIFY(requests > 0 && requests < 10);
    QVERIFY(!lonely.mblnIsMyDVDArea);
}

void TestDVDArchivView::ownEntries()
{
    TakeOverWorld w;
    QVERIFY(w.setUp());
    NewEntryRequest request;
    const bool made = w.view->CreateNew(2, request);
    QVERIFY2(made, qPrintable(w.f.lastLogText()));
    w.view->SaveChanges();
    // Own entries are numbered from 1000000 upwards, apart from the archive's IDs. The entry 4711
    // taken over before does not influence them, and the second own entry gets the next number.
    for (const QString &expected : {QStringLiteral("1000000"), QStringLiteral("1000001")}) {
        QVERIFY(w.view->CreateNew(1));
        QCOMPARE(w.view->currentID(), expected);
        QVERIFY(w.view->editMode());
        w.view->SaveChanges();
        QCOMPARE(w.f.cell(QStringLiteral("SELECT Titel, FilmNr, nBesitzstatus FROM "
                                         "tblDVDArchivMain WHERE ID = ") +
                          expected),
                 QStringLiteral("NULL|NULL|NULL"));
    }
    // Option 2 with nothing selected: refused before anything changes.
    w.f.messages->shown.clear();
    ErrPair err;
    // The condition matches no disc, so the archive is open with nothing selected. CreateNew must
    // then refuse before it asks for My DVDs, and the view remains in the archive.
    QVERIFY(w.view->Init(QStringLiteral("SELECT * FROM DVDArchivMain WHERE ID < 0"), err));
    QVERIFY(!w.view->CreateNew(2));
    QCOMPARE(w.f.messages->shown.size(), 1);
    QVERIFY(!w.view->mblnIsMyDVDArea);
}

void TestDVDArchivView::handedToTheVideoView()
{
    TakeOverWorld w;
    QVERIFY(w.setUp());
    g_objUser->setDVDArchivManagesDVDModule(0);
    qint32 id = 0;
    QString title;
    qint16 status = 0;
    connect(w.view.get(), &CategoryView::AddDVD2VideoModule, w.view.get(),
            [&](qint32 &i, QString &t, qint16 &s) {
                id = i;
                title = t;
                status = s;
            });
    // In an English program the original title is handed over instead of the German one. The
    // global is set back right after the click, before a failing check could leave it changed for
    // later tests.
    g_strDBLanguage = QStringLiteral("EN");
    w.view->mnuDVDGridVerwaltenStatus_Click(2);
    g_strDBLanguage = QStringLiteral("DE");
    QCOMPARE(id, 4711);
    QCOMPARE(title, QStringLiteral("Cat and Mouse"));
    // The menu entries count from 0 and the statuses from 1, so entry 2 gives status 3, as entry 1
    // gives status 2 in takeOver.
    QCOMPARE(status, qint16(3));
    QCOMPARE(w.f.cell(QStringLiteral("SELECT COUNT(*) FROM tblDVDArchivMain")),
             QStringLiteral("0"));
}

void TestDVDArchivView::refreshFromTheArchive()
{
    TakeOverWorld w;
    QVERIFY(w.setUp());
    NewEntryRequest request;
    QVERIFY(w.view->CreateNew(2, request));
    w.view->SaveChanges();
    // Changes the stored entry directly: a title that differs from the archive's and a remark that
    // exists only here. UndoChanges then lets the panel load these values before the refresh
    // starts.
    QVERIFY(ArchivFixture::exec(g_conMainDB,
                                {"UPDATE tblDVDArchivMain SET Titel = 'alt', Bemerkung = 'meins' "
                                 "WHERE ID = 4711"}));
    w.view->UndoChanges();
    w.view->mnuVideoBrenvikQuery_Click();
    // The refresh replaces the title with the archive's and leaves the user's own remark alone.
    // The panel must show the new title too, which the next check reads from the current entry.
    QCOMPARE(w.f.cell(QStringLiteral("SELECT Titel, Bemerkung FROM tblDVDArchivMain WHERE ID = "
                                     "4711")),
             QStringLiteral("Tom & Jerry|meins"));
    QCOMPARE(w.view->currentEntry().strTitel, QStringLiteral("Tom & Jerry"));
    // An own entry has no archive row to read.
    QVERIFY(w.view->CreateNew(1));
    w.f.messages->shown.clear();
    w.view->mnuVideoBrenvikQuery_Click();
    QCOMPARE(w.f.messages->shown.size(), 1);
    QVERIFY(w.f.messages->shown.first().text.startsWith(
        QStringLiteral("Die Aktualisierung der DVD-Daten ist nur")));
}

QTEST_MAIN(TestDVDArchivView)
#include "tst_dvdarchiveview.moc"
