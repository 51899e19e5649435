// The DVD archive view's commands on My DVDs: deleting, lending and cover
// links over the selected rows and from the panel, the preview cover, the
// trailer and ratings, the grid menu and its links, the details state, and
// one pass through the view from the archive to a lent disc and back.

#include "app/windows/progresswindow.h"
#include "common/commonfixture.h"
#include "db/dbfiles.h"
#include "lending/verleihmanager.h"
#include "media/playerlayer.h"
#include "platform/boundedread.h"
#include "settings/user.h"
#include "shared/serviceaddress.h"
#include "views/dvdarchive/ctldvdarchiv.h"
#include "views/dvdarchive/dvdarchivepage.h"
#include "views/dvdarchive/dvdarchivestore.h"

#include "largecover.h"
#include "platform/boundedread.h"
#include "runwatch.h"
#include "viewrows.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// The same statement is passed to Init for the archive and for My DVDs; the last argument of Init
// decides which of the two the view shows.
const char *const MyDVDs = "SELECT * FROM DVDArchivMain";

// An event pump that presses Cancel of the progress window once the run
// has written `after` entries, and notes the pauses waited for and how
// many entries were written when each began.
class CancellingPump : public EventPump
{
public:
    // With 0 the pump presses nothing and merely records pauses, which is how the tests without a
    // Cancel use it.
    explicit CancellingPump(int after) : m_after(after) {}
    void processEvents() override
    {
        if (m_after <= 0)
            return;
        // The count is cleared only when the press succeeded, so a failed press is tried again at
        // the next call and a successful one is not repeated.
        if (m_watch.done() == m_after && RunWatch::pressCancel())
            m_after = 0;
    }
    // Returns at once instead of sleeping, so a run's pauses cost the test no time. A request for
    // 1500 ms before the first entry is written is noted as "1500 after 0".
    void wait(int ms) override { waits << QStringLiteral("%1 after %2").arg(ms).arg(m_watch.done()); }
    QStringList waits;

private:
    qsizetype m_after;
    RunWatch m_watch;
};

class World : public CommonFixture
{
public:
    World()
    {
        g_objUser.reset(new User);
        g_objUser->setDVDArchivIsActive(true);
        g_objUser->setDVDArchivManagesDVDModule(1);
        // The delete question is on by default; a test that expects no message has to switch it
        // off itself.
        g_objUser->setQuestionBeforDelete(true);
        g_objUser->setCoverModuleIsActive(true);
        ctlDVDArchiv::setFileChooser({});
        ctlDVDArchiv::setLendingDialogs({}, {});
        ctlDVDArchiv::setCoverLinkWizard({});
    }
    ~World()
    {
        // The view goes first, while the user object and the archive connection still exist. Left
        // to the member's own destruction it would be destroyed after this body, when both are
        // already gone.
        view.reset();
        ctlDVDArchiv::setFileChooser({});
        ctlDVDArchiv::setLendingDialogs({}, {});
        ctlDVDArchiv::setCoverLinkWizard({});
        PlayerLayer::setUrlOpener({});
        // The connection is found by a static name, so it would outlive this World and the next
        // one would meet it still tied to this World's file.
        DbFiles::closeConnection(ctlDVDArchiv::archiveConnectionName());
        g_objUser.reset();
    }

    // A German sample archive of the given number of discs, made the user's
    // archive file.
    bool useSampleArchive(int discs)
    {
        const QString file = dir.filePath(QStringLiteral("DVD-Archiv.db"));
        ErrPair err;
        // The callback fills the new database. The tables have to exist before the discs are
        // inserted, and the && skips the filling when creating them has failed.
        if (!Schema::makeDatabaseFile(
                file,
                [discs](QSqlDatabase &db, ErrPair &e) {
                    return Schema::createDVDArchiv(db, Schema::Language::German, e) &&
                           Schema::fillSampleArchive(db, Schema::Language::German, discs, e);
                },
                err))
            return false;
        // Set after the file has been made successfully, so a failure leaves the user's earlier
        // path in place.
        g_objUser->setDVDArchivDBPath(file);
        return true;
    }

    // Four My DVDs: 4711 lent to "Anna & Ben" (with a returned lending
    // before), 1000000, 1000001 write-protected with a cover link and its
    // own lending history, 1000002. An audio lending shares the number 4711.
    bool setUp()
    {
        // The catalogue must be open before the inserts run; the || skips them when opening fails.
        // Borrowers and covers are inserted before the discs that refer to them. Beta carries a
        // link as well, to cover 77, and -1 is the stored value for write-protected.
        if (!openCatalogue() ||
            !exec(g_conMainDB,
                  {"INSERT INTO tblLeiher (ID, Person) VALUES (901, 'Anna & Ben')",
                   "INSERT INTO tblCover (ID, Name) VALUES (77, 'Hülle'), (78, 'Schuber')",
                   "INSERT INTO tblDVDArchivMain (ID, Titel, Genre, FSK, Jahr, Schreibgeschützt, "
                   "ErfasstAm, nVerliehen, nCover) VALUES "
                   "(4711, 'Alpha', 'Rock''n Roll', '16', 1999, 0, '2008-01-02', 901, NULL), "
                   "(1000000, 'Beta', NULL, NULL, NULL, 0, '2008-01-03', NULL, 77), "
                   "(1000001, 'Gamma', 'Krimi', NULL, 2001, -1, '2008-01-04', NULL, 78), "
                   "(1000002, 'Delta', NULL, NULL, NULL, 0, '2008-01-05', NULL, NULL)",
                   "INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Von, Bis, Zurück) "
                   "VALUES (901, 4711, 'DVD-Archiv', '2009-01-01', '2009-01-10', 1), "
                   "(901, 4711, 'DVD-Archiv', '2010-02-03', '2010-02-17', 0), "
                   "(901, 1000001, 'DVD-Archiv', '2009-05-01', '2009-05-02', 1), "
                   "(901, 4711, 'Audio', '2009-05-01', '2009-05-02', 0)"}))
            return false;
        // Created after the rows are in place, so the first Init already finds the four discs.
        view = std::make_unique<ctlDVDArchiv>();
        ErrPair err;
        return view->Init(QString::fromLatin1(MyDVDs), err, false, false, true);
    }

    // Loads an entry the way a user would, by its grid row, and then checks that the view really
    // arrived there. It returns false both when the ID is not in the grid and when the view stayed
    // on another entry, so callers wrap it in QVERIFY.
    bool select(const QString &id)
    {
        qint32 row = 0;
        if (!view->GetRowFromID(row, id))
            return false;
        view->SelSpezificRow(row);
        return view->currentID() == id;
    }

    // Marks rows for the commands that work on a selection. The tests call it after select() to
    // have a loaded entry that differs from the marked rows.
    void selectRows(const QStringList &ids) { ViewRows::selectRows(*view, ids); }

    QString cell(const QString &sql) const
    {
        const QStringList r = rows(g_conMainDB, sql);
        return r.isEmpty() ? QStringLiteral("<none>") : r.join(QLatin1Char(';'));
    }

    // Grid rows count from 1, so row 0 is skipped. The sort is by text, which puts "1000000"
    // before "4711"; expected lists have to be written in that order.
    QStringList gridIDs() const
    {
        QStringList ids;
        for (int r = 1; r < view->Rows(); ++r)
            ids << view->rowID(r);
        ids.sort();
        return ids;
    }

    // Held by pointer so that a test can destroy the view early or replace it while the database
    // and the user object live on.
    std::unique_ptr<ctlDVDArchiv> view;
};

// Stands for a completed lending dialog. The dates are fixed at 2011-03-04 to 2011-03-18, and the
// tests look for exactly these in the history and the labels.
std::unique_ptr<VerleihManager> lendingTo(const QString &person)
{
    auto lending = std::make_unique<VerleihManager>();
    lending->setVerliehenAn(person);
    lending->setVomDate(QDate(2011, 3, 4));
    lending->setBisDate(QDate(2011, 3, 18));
    return lending;
}

// Writes a picture of the given size, as GIF or JPEG by the file's ending, and returns the path. A
// failure gives an empty string, so the caller tests the result with isEmpty().
QString writeImage(const QString &path, int width, int height)
{
    if (!path.endsWith(QLatin1String("gif"), Qt::CaseInsensitive)) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image.save(path, "JPG") ? path : QString();
    }
    // Qt reads GIF but does not write it: a two-colour GIF of the size
    // whose image data sets the first pixel only.
    QByteArray gif("GIF89a");
    // GIF stores sizes as 16-bit values with the low byte first: a height of 340 is 0x154 and goes
    // out as 0x54, then 0x01.
    auto word = [&gif](int v) {
        gif.append(char(v & 0xff));
        gif.append(char((v >> 8) & 0xff));
    };
    word(width);
    word(height);
    // The length is passed because the data contains zero bytes; without it append would take the
    // literal as a C string and stop at the first of them.
    gif.append("\x80\x00\x00", 3);
    gif.append("\x00\x00\x00\xff\xff\xff", 6);
    gif.append(',');
    // The picture starts at offset 0, 0 and repeats the full width and height, so it covers the
    // whole canvas.
    word(0);
    word(0);
    word(width);
    word(height);
    gif.append('\0');
    gif.append("\x02\x02\x44\x01\x00", 5);
    gif.append(';');
    QFile f(path);
    // Counts as written only if the file took every byte; a short write gives the empty string
    // like a failed open. The file is closed when f goes out of scope, before the caller uses the
    // path.
    return f.open(QIODevice::WriteOnly) && f.write(gif) == gif.size() ? path : QString();
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name. Each test builds its own World, so the rows one test changes
// do not reach another.
class TestDVDArchivRuns : public QObject
{
    Q_OBJECT

private slots:
    void deleting_data();
    void deleting();
    void deletingKeepsOtherEntriesEdits();
    void lendingRun_data();
    void lendingRun();
    void panelLending();
    void panelLendingFailsAsAWhole();
    void coverLinkRun();
    void coverLinkFromPanel_data();
    void coverLinkFromPanel();
    void previewCover_data();
    void previewCover();
    void previewCoverIsReadAtTheShownSize_data();
    void previewCoverIsReadAtTheShownSize();
    void trailer_data();
    void trailer();
    void ratings_data();
    void ratings();
    void gridMenu();
    void moreOfThisAndShop();
    void detailsStateIsKept();
    void endToEndOnTheSampleArchive();
    void grabForReview();
};

// The remaining IDs are listed in text order to match gridIDs(). A cancelAfter of 0 means that
// Cancel is not pressed.
void TestDVDArchivRuns::deleting_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("ask");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<QStringList>("remaining");

    // The selection includes the write-protected 1000001, which a confirmed delete has to pass
    // over: 4711 and 1000000 go, 1000001 stays along with the unselected 1000002.
    const QStringList three{"4711", "1000000", "1000001"};
    QTest::newRow("three, one write-protected")
        << three << true << true << 0 << QStringList{"1000001", "1000002"};
    QTest::newRow("answer no") << three << true << false << 0
                               << QStringList{"1000000", "1000001", "1000002", "4711"};
    QTest::newRow("no question") << QStringList{"1000002"} << false << true << 0
                                 << QStringList{"1000000", "1000001", "4711"};
    // The pump cancels once one entry is done, so 4711 is gone and the other two selected entries
    // are still there.
    QTest::newRow("cancel after the first")
        << three << true << true << 1 << QStringList{"1000000", "1000001", "1000002"};
}

// Runs the delete command over a selection and compares the messages, the table, the grid, the
// lending histories and the covers with the data row.
void TestDVDArchivRuns::deleting()
{
    QFETCH(QStringList, selected);
    QFETCH(bool, ask);
    QFETCH(bool, yes);
    QFETCH(int, cancelAfter);
    QFETCH(QStringList, remaining);

    World w;
    QVERIFY(w.setUp());
    RecordingMessageService *messages = w.messages;
    g_objUser->setQuestionBeforDelete(ask);
    // The answer is queued before the command because the question is asked and answered inside
    // the call. Without a question it simply stays unused.
    messages->queueAnswer(yes ? MessageService::Answer::Yes : MessageService::Answer::No);
    // The pump has to be in place before the command starts, since it can press Cancel only from
    // within the run's own event processing.
    Services::setEvents(new CancellingPump(cancelAfter));
    w.selectRows(selected);
    w.view->mnuVideoDelete_Click();

    // The question, and after a Cancel that kept entries how many it kept.
    QCOMPARE(messages->shown.size(), (ask ? 1 : 0) + (cancelAfter > 0 ? 1 : 0));
    // The report comes after the question, hence last(). For the cancelled row it reads 1 of 3
    // entries.
    if (cancelAfter > 0)
        QCOMPARE(messages->shown.last().text,
                 QStringLiteral("Abgebrochen: %1 von %2 Einträgen sind erledigt und bleiben so, "
                                "die übrigen sind unverändert.")
                     .arg(cancelAfter)
                     .arg(selected.size()));
    if (ask) {
        QCOMPARE(messages->shown.first().text,
                 QStringLiteral("Wollen Sie wirklich diese %1 Datensätze löschen?")
                     .arg(selected.size()));
        QCOMPARE(messages->shown.first().buttons, MessageService::Buttons::YesNo);
    }
    // Sorted as text to agree with the expected list; sorted as numbers, 4711 would come first and
    // the comparison would fail on order alone.
    QCOMPARE(QStringList(
                 World::rows(g_conMainDB, QStringLiteral("SELECT ID FROM tblDVDArchivMain ORDER BY "
                                                         "CAST(ID AS TEXT)"))),
             remaining);
    // The grid must agree with the table, so deleted rows have to vanish from the view as well as
    // from the database.
    QCOMPARE(w.gridIDs(), remaining);
    // The history goes with its entry only; the audio lending of the same
    // number and the protected entry's history stay.
    const bool alphaGone = !remaining.contains(QStringLiteral("4711"));
    // 4711 has two DVD lendings, one returned and one open. They go together with the entry or
    // stay together with it.
    QCOMPARE(w.cell(QStringLiteral("SELECT COUNT(*) FROM tblLeihhistorie WHERE nGeliehen = 4711 "
                                   "AND Kategorie = 'DVD-Archiv'")),
             alphaGone ? QStringLiteral("0") : QStringLiteral("2"));
    // One audio row and one row of 1000001 make 2, the same in each data row because none of them
    // removes 1000001.
    QCOMPARE(w.cell(QStringLiteral("SELECT COUNT(*) FROM tblLeihhistorie WHERE Kategorie = "
                                   "'Audio' OR nGeliehen = 1000001")),
             QStringLiteral("2"));
    // The cover of a deleted entry stays.
    QCOMPARE(w.cell(QStringLiteral("SELECT COUNT(*) FROM tblCover")), QStringLiteral("2"));
    // Whatever the outcome, even after a No, the view ends on the first row, and the loaded entry
    // is the one that row shows.
    QCOMPARE(w.view->currentRow(), 1);
    QCOMPARE(w.view->currentID(), w.view->rowID(1));
    // The progress window may still exist once the run is over, but it must not be visible. Other
    // top-level widgets fail the cast and pass the check.
    const auto progress = qApp->topLevelWidgets();
    for (QWidget *win : progress)
        QVERIFY(!qobject_cast<frmAnimationFortschritt *>(win) || !win->isVisible());
}

// Edits of a kept entry are stored before the delete; those of a deleted
// one are dropped without a message.
void TestDVDArchivRuns::deletingKeepsOtherEntriesEdits()
{
    World w;
    QVERIFY(w.setUp());
    g_objUser->setQuestionBeforDelete(false);
    QVERIFY(w.select(QStringLiteral("1000002")));
    w.view->txtBemerkung->setPlainText(QStringLiteral("behalten"));
    QVERIFY(w.view->dataChanged());
    // The mark moves to 4711 while the edit of 1000002 is still unsaved, so the command has to
    // store an entry it is not deleting.
    w.selectRows({QStringLiteral("4711")});
    w.view->mnuVideoDelete_Click();
    QCOMPARE(w.cell(QStringLiteral("SELECT Bemerkung FROM tblDVDArchivMain WHERE ID = 1000002")),
             QStringLiteral("behalten"));
    QCOMPARE(w.cell(QStringLiteral("SELECT COUNT(*) FROM tblDVDArchivMain WHERE ID = 4711")),
             QStringLiteral("0"));

    // The second half makes the edited entry the one that is deleted. Its edit has no row left to
    // go to.
    QVERIFY(w.select(QStringLiteral("1000000")));
    w.view->txtBemerkung->setPlainText(QStringLiteral("weg"));
    w.selectRows({QStringLiteral("1000000")});
    w.view->mnuVideoDelete_Click();
    QCOMPARE(w.cell(QStringLiteral("SELECT COUNT(*) FROM tblDVDArchivMain WHERE ID = 1000000")),
             QStringLiteral("0"));
    // A change flag left standing here would make a later save write to a row that no longer
    // exists.
    QVERIFY(!w.view->dataChanged());
    QVERIFY(w.messages->shown.isEmpty());
}

// The borrowers are listed in the order 4711, 1000000, 1000001. The openRows are ordered by number
// and left empty when no lending is open. The presetName is compared for returns only.
void TestDVDArchivRuns::lendingRun_data()
{
    QTest::addColumn<bool>("giveBack");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<QString>("borrowers");  // nVerliehen of 4711, 1000000, 1000001
    QTest::addColumn<QString>("openRows");   // open DVD lendings: nGeliehen|Von
    QTest::addColumn<QString>("presetName"); // what the return dialog was given

    // 4711 is already lent to 901. Lending it again moves it to 902 and replaces its open row of
    // 2010 with the new one of 2011. Write protection does not hold back a lending.
    QTest::newRow("lend, a lent and a write-protected entry")
        << false << QStringList{"4711", "1000001"} << 0 << "902|NULL|902"
        << "4711|2011-03-04;1000001|2011-03-04" << QString();
    // The run reaches 1000000 first and is then cancelled, so 4711 keeps its borrower 901 and its
    // open row of 2010-02-03.
    QTest::newRow("lend, cancel after one")
        << false << QStringList{"1000000", "1000001", "4711"} << 1 << "901|902|NULL"
        << "4711|2010-02-03;1000000|2011-03-04" << QString();
    // With several rows the return dialog is given no name. 1000000 was not lent, and returning it
    // leaves it NULL.
    QTest::newRow("return of several rows")
        << true << QStringList{"4711", "1000000"} << 0 << "NULL|NULL|NULL"
        << ""
        << "";
    // The name given for a single row is "Delta", the borrower of the loaded entry 1000002,
    // although the marked row 4711 is lent to somebody else.
    QTest::newRow("return of one row") << true << QStringList{"4711"} << 0 << "NULL|NULL|NULL"
                                       << ""
                                       << "Delta";
}

// The grid's lending runs: every selected row and its history in its own
// transaction, the loaded entry (not selected, with an edit) untouched by
// the run and loaded again afterwards.
void TestDVDArchivRuns::lendingRun()
{
    QFETCH(bool, giveBack);
    QFETCH(QStringList, selected);
    QFETCH(int, cancelAfter);
    QFETCH(QString, borrowers);
    QFETCH(QString, openRows);
    QFETCH(QString, presetName);

    World w;
    QVERIFY(w.setUp());
    // Gives the loaded entry a borrower of its own, so that the test can tell whether the run over
    // the other rows touches it.
    QVERIFY(World::exec(g_conMainDB,
                        {"INSERT INTO tblLeiher (ID, Person) VALUES (902, 'Delta')",
                         "UPDATE tblDVDArchivMain SET nVerliehen = 902 WHERE ID = 1000002"}));
    QVERIFY(w.select(QStringLiteral("1000002")));
    // An unsaved edit on the loaded entry; the run has to store it first, or loading the entry
    // again afterwards would lose it.
    w.view->txtBemerkung->setPlainText(QStringLiteral("offen"));
    // Tells a dialog that was not opened apart from one that was opened with an empty name.
    QString givenName = QStringLiteral("<not asked>");
    ctlDVDArchiv::setLendingDialogs(
        [](std::unique_ptr<VerleihManager> &out) {
            out = lendingTo(QStringLiteral("delta")); // found without regard to case
            return true;
        },
        [&givenName](std::unique_ptr<VerleihManager> &out, const QString &name, const QString &) {
            givenName = name;
            out = std::make_unique<VerleihManager>();
            out->setZurück(true);
            out->setBisDate(QDate(2011, 4, 1));
            return true;
        });
    // The pointer is kept so that the recorded pauses can be read after the run.
    auto *pump = new CancellingPump(cancelAfter);
    Services::setEvents(pump);
    w.selectRows(selected);
    // The argument false runs over the marked grid rows; the panel tests pass true and change the
    // loaded entry instead.
    if (giveBack)
        w.view->ShowVerleihManagerZurück(false);
    else
        w.view->ShowVerleihManager(false);
    // The user sees the window for a moment before the first row.
    QCOMPARE(pump->waits, QStringList{QStringLiteral("1500 after 0")});

    // The comparison ID = 4711 yields 1 for that row, so sorting by it descending puts 4711 first,
    // in the order of the borrowers column. The expected "902|NULL|902" becomes "902;NULL;902"
    // because cell() joins rows with semicolons.
    QCOMPARE(w.cell(QStringLiteral("SELECT nVerliehen FROM tblDVDArchivMain WHERE ID IN (4711, "
                                   "1000000, 1000001) ORDER BY ID = 4711 DESC, ID")),
             borrowers.replace(QLatin1Char('|'), QLatin1Char(';')));
    // The loaded entry is left out, so the result speaks for the rows the run could have changed.
    QCOMPARE(w.cell(QStringLiteral("SELECT nGeliehen, Von FROM tblLeihhistorie WHERE Kategorie = "
                                   "'DVD-Archiv' AND Zurück = 0 AND nGeliehen <> 1000002 ORDER BY "
                                   "nGeliehen")),
             openRows.isEmpty() ? QStringLiteral("<none>") : openRows);
    // The dialog returned "delta" in lower case. Two borrowers still being there shows that the
    // run used the existing "Delta" and added no third.
    QCOMPARE(w.cell(QStringLiteral("SELECT COUNT(*) FROM tblLeiher")), QStringLiteral("2"));
    if (giveBack)
        QCOMPARE(givenName, presetName);
    // The loaded entry: its edit was stored before the run, its lending is
    // its own, and it is the loaded entry again.
    QCOMPARE(w.cell(QStringLiteral(
                 "SELECT Bemerkung, nVerliehen FROM tblDVDArchivMain WHERE ID = 1000002")),
             QStringLiteral("offen|902"));
    // After the run the view must be back on the entry loaded before it, with nothing left
    // unsaved.
    QCOMPARE(w.view->currentID(), QStringLiteral("1000002"));
    QVERIFY(!w.view->dataChanged());
}

// The panel's lending: the menu by the borrower shown, nothing written
// until the save, which writes row and history together.
void TestDVDArchivRuns::panelLending()
{
    World w;
    QVERIFY(w.setUp());
    ctlDVDArchiv::setLendingDialogs(
        [](std::unique_ptr<VerleihManager> &out) {
            out = lendingTo(QStringLiteral("Clara"));
            return true;
        },
        [](std::unique_ptr<VerleihManager> &out, const QString &name, const QString &bis) {
            if (name != QLatin1String("Anna & Ben") ||
                bis != LendingDates::toShortText(QDate(2010, 2, 17)))
                return false;
            out = std::make_unique<VerleihManager>();
            out->setZurück(true);
            out->setBisDate(QDate(2010, 2, 20));
            out->setBemerkung(QStringLiteral("heil"));
            return true;
        });
    QVERIFY(w.select(QStringLiteral("4711")));
    QCOMPARE(w.view->lblVerliehenAn->text(), QStringLiteral("Anna & Ben"));
    // The date comes from the open lending, which ends on 2010-02-17, and not from the earlier one
    // that was returned on 2009-01-10.
    QCOMPARE(w.view->lblVerliehenBis->text(), LendingDates::toShortText(QDate(2010, 2, 17)));
    QVERIFY(w.view->ShowVerleihMenue(QPoint()));
    // The disc is lent, so the menu offers taking it back but not lending it again.
    QVERIFY(!w.view->mnuVerleihVerleihen->isEnabled());
    QVERIFY(w.view->mnuVerleihZurück->isEnabled());
    w.view->ShowVerleihManagerZurück(true);
    // The return now exists in the panel alone: the borrower's label is already empty, while the
    // table still holds 901.
    QVERIFY(w.view->pendingLending());
    QVERIFY(w.view->lblVerliehenAn->text().isEmpty());
    QVERIFY(!w.view->ShowVerleihMenue(QPoint())); // one change per save
    QCOMPARE(w.cell(QStringLiteral("SELECT nVerliehen FROM tblDVDArchivMain WHERE ID = 4711")),
             QStringLiteral("901"));
    w.view->SaveChanges();
    QCOMPARE(w.cell(QStringLiteral("SELECT nVerliehen FROM tblDVDArchivMain WHERE ID = 4711")),
             QStringLiteral("NULL"));
    // A return closes the existing open row, changing its end date and adding the remark. The
    // filter on 2010 picks that row out of the disc's three, since the others start in 2009.
    QCOMPARE(w.cell(QStringLiteral("SELECT Bis, Bemerkung FROM tblLeihhistorie WHERE nGeliehen = "
                                   "4711 AND Von LIKE '2010%'")),
             QStringLiteral("2010-02-20|heil"));
    QVERIFY(!w.view->pendingLending());

    // Lending to a new borrower; the write-protected entry can be lent, a
    // locked panel of another entry offers nothing.
    QStringList bidirections;
    // Bidirections are recorded from here on, to show that the signal comes with the save and not
    // with the dialog.
    connect(w.view.get(), &CategoryView::BidirectionUsed, w.view.get(),
            [&bidirections](QString &typ) { bidirections << typ; });
    // The save cleared the pending change, so the menu is available again and lending is enabled
    // now that the disc is back.
    QVERIFY(w.view->ShowVerleihMenue(QPoint()));
    QVERIFY(w.view->mnuVerleihVerleihen->isEnabled());
    w.view->ShowVerleihManager(true);
    QCOMPARE(w.view->lblVerliehenAm->text(), LendingDates::toShortText(QDate(2011, 3, 4)));
    QVERIFY(bidirections.isEmpty());              // nothing written yet
    QVERIFY(w.select(QStringLiteral("1000001"))); // leaving saves without a question
    // The other views hear of the borrower the save may have added.
    QCOMPARE(bidirections, QStringList{"Verliehen"});
    // The joins find a row only if the disc, the new borrower and one open DVD lending agree, so
    // this single line proves that the three tables were written together.
    QCOMPARE(w.cell(QStringLiteral("SELECT l.Person, h.Von, h.Bis FROM tblDVDArchivMain m JOIN "
                                   "tblLeiher l ON l.ID = m.nVerliehen JOIN tblLeihhistorie h ON "
                                   "h.nGeliehen = m.ID AND h.Zurück = 0 AND h.Kategorie = "
                                   "'DVD-Archiv' WHERE m.ID = 4711")),
             QStringLiteral("Clara|2011-03-04|2011-03-18"));
    // The details of 1000001 are locked against edits, yet the lending menu is still offered.
    QVERIFY(w.view->detailsLocked());
    QVERIFY(w.view->ShowVerleihMenue(QPoint()));
    QVERIFY(w.select(QStringLiteral("1000002")));
    w.view->CheckSchreibschutz(false);
    QVERIFY(!w.view->detailsLocked());
    QVERIFY(w.view->ShowVerleihMenue(QPoint()));
}

// A lending that cannot be written leaves the row unwritten too, and the
// change stays pending.
void TestDVDArchivRuns::panelLendingFailsAsAWhole()
{
    World w;
    QVERIFY(w.setUp());
    ctlDVDArchiv::setLendingDialogs(
        [](std::unique_ptr<VerleihManager> &out) {
            out = lendingTo(QStringLiteral("Clara"));
            return true;
        },
        {});
    QVERIFY(w.select(QStringLiteral("1000002")));
    // An ordinary edit is added so that the test can see whether it is held back together with the
    // lending.
    w.view->txtBemerkung->setPlainText(QStringLiteral("neu"));
    w.view->ShowVerleihManager(true);
    // The trigger makes SQLite refuse new history rows. It is created after the dialog, so the
    // failure falls into the save, at a point where the disc's row may already have been changed.
    QVERIFY(World::exec(g_conMainDB,
                        {"CREATE TRIGGER refuse BEFORE INSERT ON tblLeihhistorie BEGIN SELECT "
                         "RAISE(ABORT, 'refused'); END"}));
    w.view->SaveChanges();
    // Edit and lending both remain pending, so the user loses nothing and can save again.
    QVERIFY(w.view->dataChanged());
    QVERIFY(w.view->pendingLending());
    // The remark is NULL too: the failed history row undid the whole save and not just the
    // borrower.
    QCOMPARE(w.cell(QStringLiteral(
                 "SELECT Bemerkung, nVerliehen FROM tblDVDArchivMain WHERE ID = 1000002")),
             QStringLiteral("NULL|NULL"));
    // Clara must not stay behind either; the single borrower is the one from the setup.
    QCOMPARE(w.cell(QStringLiteral("SELECT COUNT(*) FROM tblLeiher")), QStringLiteral("1"));
    QCOMPARE(w.messages->shown.size(), 1);
    QCOMPARE(w.messages->shown.first().icon, MessageService::Icon::Critical);
}

// The grid's cover-link runs: write-protected rows stay, the question names
// the cover for one row, the wizard's stand-in cancels.
void TestDVDArchivRuns::coverLinkRun()
{
    World w;
    QVERIFY(w.setUp());
    // The links of the four discs in one line, compared as a whole after each step so that a
    // change to a wrong row shows as well.
    const QString links = QStringLiteral("SELECT ID, nCover FROM tblDVDArchivMain ORDER BY ID");
    const QString before = w.cell(links);
    // The loaded entry stays outside the selection, so that the run's effect on it can be checked
    // later.
    QVERIFY(w.select(QStringLiteral("1000002")));
    w.selectRows({QStringLiteral("4711"), QStringLiteral("1000001")});
    w.view->ShowCoverVerknüpfung(false); // the stand-in cancels
    QCOMPARE(w.cell(links), before);

    ctlDVDArchiv::setCoverLinkWizard([](const QString &kategorie, const QString &typ, QString &name,
                                        QString &id, qint16 &option) {
        if (kategorie != QLatin1String("Video") || typ != QLatin1String("DVD"))
            return false;
        option = 1;
        id = QStringLiteral("77");
        name = QStringLiteral("Hülle");
        return true;
    });
    w.selectRows({QStringLiteral("4711"), QStringLiteral("1000001")});
    // With 0 the pump just records, so the run goes through to its end.
    auto *pump = new CancellingPump(0);
    Services::setEvents(pump);
    w.view->ShowCoverVerknüpfung(false);
    // 4711 receives cover 77. 1000001 was marked as well but keeps its 78, because it is
    // write-protected.
    QCOMPARE(w.cell(links), QStringLiteral("4711|77;1000000|77;1000001|78;1000002|NULL"));
    // The user sees the window for a moment before the first row.
    QCOMPARE(pump->waits, QStringList{QStringLiteral("1500 after 0")});
    // The run wrote to other rows; the loaded entry must be the same as before and must not have
    // picked up the new link.
    QCOMPARE(w.view->currentID(), QStringLiteral("1000002"));
    QVERIFY(w.view->currentEntry().strCoverID.isEmpty());

    QVERIFY(w.select(QStringLiteral("1000000")));
    w.messages->queueAnswer(MessageService::Answer::No);
    // An empty cover ID asks for the link to be removed, and false again means the marked grid
    // rows. One marked row is asked about by the cover's name.
    w.view->SetOrDeleteCoverLink(false, QString());
    QCOMPARE(w.messages->shown.last().text,
             QStringLiteral("Wollen Sie die Verknüpfung zum Cover \"Hülle\" wirklich löschen?"));
    QCOMPARE(w.cell(links), QStringLiteral("4711|77;1000000|77;1000001|78;1000002|NULL"));
    w.selectRows({QStringLiteral("4711"), QStringLiteral("1000000"), QStringLiteral("1000001")});
    w.messages->queueAnswer(MessageService::Answer::Yes);
    // Cleared so that the next comparison sees the pauses of the second run alone.
    pump->waits.clear();
    w.view->SetOrDeleteCoverLink(false, QString());
    QCOMPARE(pump->waits, QStringList{QStringLiteral("1500 after 0")});
    QCOMPARE(w.messages->shown.last().text,
             QStringLiteral("Wollen Sie die Verknüpfung zu den Covern wirklich löschen?"));
    // 4711 and 1000000 lose their link, while the write-protected 1000001 keeps 78 although it was
    // marked.
    QCOMPARE(w.cell(links), QStringLiteral("4711|NULL;1000000|NULL;1000001|78;1000002|NULL"));
}

// The enabled column has one digit per menu entry, 1 for enabled. Without a link there is nothing
// to go to or delete, which gives "010"; a write-protected entry still lets the user go to its
// cover, which gives "100".
void TestDVDArchivRuns::coverLinkFromPanel_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("enabled"); // Nav, Add, Delete

    QTest::newRow("no link") << "1000002" << true << "010";
    QTest::newRow("a link") << "1000000" << true << "111";
    QTest::newRow("write-protected with a link") << "1000001" << true << "100";
}

void TestDVDArchivRuns::coverLinkFromPanel()
{
    QFETCH(QString, id);
    QFETCH(bool, shown);
    QFETCH(QString, enabled);

    World w;
    QVERIFY(w.setUp());
    QVERIFY(w.select(id));
    QCOMPARE(w.view->ShowCoverlinkMenue(QPoint()), shown);
    QString state;
    // Builds the digits in the order of the enabled column, so the order of this list must not
    // change without the data.
    for (QAction *a : {w.view->mnuCoverNav, w.view->mnuCoverAdd, w.view->mnuCoverDelete})
        state += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(state, enabled);

    // Going to the cover stores a pending edit first.
    if (id == QLatin1String("1000000")) {
        QString target;
        // The receiver writes into a local variable; the signal is delivered within the click, so
        // the target is known right after it.
        QObject::connect(w.view.get(), &CategoryView::Navigate2Cover, w.view.get(),
                         [&target](QString &coverID) { target = coverID; });
        w.view->txtBemerkung->setPlainText(QStringLiteral("vorher"));
        w.view->mnuCoverNav_Click();
        QCOMPARE(target, QStringLiteral("77"));
        QCOMPARE(
            w.cell(QStringLiteral("SELECT Bemerkung FROM tblDVDArchivMain WHERE ID = 1000000")),
            QStringLiteral("vorher"));
    }

    // The panel: a new cover made by the cover view is linked by the save;
    // removing a link asks nothing and goes with the save.
    if (id != QLatin1String("1000002"))
        return;
    ctlDVDArchiv::setCoverLinkWizard(
        [](const QString &, const QString &, QString &, QString &, qint16 &option) {
            option = 2;
            return true;
        });
    QString askedName;
    // Plays the cover view, which answers through the reference parameters. This works because the
    // call is direct: ID and ok are filled in before the emit returns.
    QObject::connect(w.view.get(), &CategoryView::CreateCover, w.view.get(),
                     [&askedName](QString &, QString &, QString &coverID, QString &name, bool &ok) {
                         askedName = name;
                         coverID = QStringLiteral("78");
                         ok = true;
                     });
    w.view->ShowCoverVerknüpfung(true);
    // The new cover is to be named after the disc, so the signal has to carry the entry's title.
    QCOMPARE(askedName, QStringLiteral("Delta"));
    QCOMPARE(w.view->lblCovereintrag->text(), QStringLiteral("Delta"));
    QVERIFY(w.view->dataChanged());
    w.view->SaveChanges();
    QCOMPARE(w.cell(QStringLiteral("SELECT nCover FROM tblDVDArchivMain WHERE ID = 1000002")),
             QStringLiteral("78"));
    // Clears the link in the panel. The database is not read until after the save that follows.
    w.view->mnuCoverDelete_Click();
    QVERIFY(w.messages->shown.isEmpty());
    w.view->SaveChanges();
    QCOMPARE(w.cell(QStringLiteral("SELECT nCover FROM tblDVDArchivMain WHERE ID = 1000002")),
             QStringLiteral("NULL"));
}

// The ending of the file selects its format. The changed column is separate from stored because
// the two differ for the PNG.
void TestDVDArchivRuns::previewCover_data()
{
    QTest::addColumn<QString>("file"); // "" : the dialog is cancelled
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("changed");

    // 300 by 400 is over the advised size: the user is warned, but the picture is stored all the
    // same. The capital ending goes through the same path as a small one.
    QTest::newRow("large jpeg") << "big.JPG" << 300 << 400 << true << true << true;
    QTest::newRow("gif of the largest advised size")
        << "ok.gif" << 240 << 340 << false << true << true;
    // A PNG is neither stored nor warned about, although the entry counts as changed afterwards.
    QTest::newRow("png") << "other.png" << 100 << 100 << false << false << true;
    // A file over the size a picture may have is refused with its reason.
    QTest::newRow("over the picture bound") << "huge.jpg" << 0 << 0 << true << false << false;
    QTest::newRow("cancelled") << "" << 0 << 0 << false << false << false;
}

void TestDVDArchivRuns::previewCover()
{
    QFETCH(QString, file);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, warned);
    QFETCH(bool, stored);
    QFETCH(bool, changed);

    World w;
    QVERIFY(w.setUp());
    QVERIFY(w.select(QStringLiteral("1000002")));
    QString path;
    if (!file.isEmpty()) {
        path = w.dir.filePath(file);
        if (file.startsWith(QLatin1String("huge"))) {
            QFile huge(path);
            QVERIFY(huge.open(QIODevice::WriteOnly));
            // One byte over the limit is enough. Resizing sets the length without writing a
            // picture, since the refusal has to come from the size alone.
            QVERIFY(huge.resize(BoundedRead::PictureBytes + 1));
        } else if (file.endsWith(QLatin1String("png"))) {
            QImage image(width, height, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(path, "PNG"));
        } else {
            QVERIFY(!writeImage(path, width, height).isEmpty());
        }
    }
    // Answers only the dialog for the preview cover; if another file dialog were opened, it would
    // be taken as cancelled and the stored rows would fail.
    ctlDVDArchiv::setFileChooser(
        [path](QWidget *, const QString &title, const QString &, AppFolders::FileKind) {
            return title.contains(QLatin1String("Vorschaucover")) ? path : QString();
        });
    w.view->ShowEditMode();
    QVERIFY(w.view->imgVorschaucover_Click(QPoint()));
    // There is no cover yet, so there is nothing to delete.
    QVERIFY(!w.view->mnuMiniCoverDelete->isEnabled());
    w.view->mnuMiniCoverAdd_Click();
    QCOMPARE(w.messages->shown.size(), warned ? 1 : 0);
    QCOMPARE(w.view->dataChanged(), changed);
    // No SaveChanges comes before this read, so a chosen picture must have reached the column
    // through the add command itself. The length of a NULL is NULL, which cell() returns as text.
    const QString bytes =
        w.cell(QStringLiteral("SELECT length(Cover) FROM tblDVDArchivMain WHERE ID = 1000002"));
    if (stored) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The same length as the file: the picture is stored as it was read and not encoded again.
        QCOMPARE(bytes, QString::number(f.size()));
        QVERIFY(!w.view->imgVorschaucover->pixmap().isNull());
        // Deleting asks and empties the column and the box.
        QVERIFY(w.view->imgVorschaucover_Click(QPoint()));
        QVERIFY(w.view->mnuMiniCoverDelete->isEnabled());
        w.messages->queueAnswer(MessageService::Answer::Yes);
        w.view->mnuMiniCoverDelete_Click();
        // Deleting also reaches the table without a save.
        QCOMPARE(w.cell(QStringLiteral("SELECT Cover FROM tblDVDArchivMain WHERE ID = 1000002")),
                 QStringLiteral("NULL"));
        QVERIFY(w.view->imgVorschaucover->pixmap().isNull());
    } else {
        QCOMPARE(bytes, QStringLiteral("NULL"));
    }
    // A locked panel offers nothing.
    QVERIFY(w.select(QStringLiteral("1000001")));
    QVERIFY(!w.view->imgVorschaucover_Click(QPoint()));
}

// A preview cover is stored as its file's bytes and shown stretched to the
// box's size, read at that size: with too little memory allowed for
// decoding the picture whole, the box shows it all the same, from a chosen
// picture file and a stored entry alike, and the detail page shows it at
// the size its template gives.
void TestDVDArchivRuns::previewCoverIsReadAtTheShownSize_data()
{
    // The two ways a picture gets into the box: through the file dialog, or by loading an entry
    // that already has one.
    QTest::addColumn<QString>("road");
    QTest::newRow("picture file chosen") << "file";
    QTest::newRow("stored entry shown") << "entry";
}

void TestDVDArchivRuns::previewCoverIsReadAtTheShownSize()
{
    QFETCH(QString, road);
    World w;
    QVERIFY(w.setUp());
    // The picture is made before the limit object exists. The limit then holds to the end of the
    // test, and the check after it proves that decoding the picture whole really fails under it.
    const QByteArray bytes = LargeCover::jpeg();
    const LargeCover::DecodeLimit limit;
    QVERIFY(QImage::fromData(bytes).isNull());
    if (road == QLatin1String("file")) {
        QVERIFY(w.select(QStringLiteral("1000002")));
        const QString path = w.dir.filePath(QStringLiteral("cover.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        // Closed before the command runs, so that the view reads the complete file and not what
        // has been flushed so far.
        file.close();
        ctlDVDArchiv::setFileChooser([path](QWidget *, const QString &, const QString &,
                                            AppFolders::FileKind) { return path; });
        w.view->ShowEditMode();
        w.view->mnuMiniCoverAdd_Click();
        // The size warning, read from the picture's header.
        QCOMPARE(w.messages->shown.size(), 1);
    } else {
        // Puts the bytes into the table past the view and then loads the entry, so the picture
        // takes the path of a stored cover. Binding keeps the binary data out of the SQL text.
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        QVERIFY(
            q.prepare(QStringLiteral("UPDATE tblDVDArchivMain SET Cover = ? WHERE ID = 1000002")));
        q.addBindValue(bytes);
        QVERIFY(q.exec());
        QVERIFY(w.select(QStringLiteral("1000002")));
        // The page's template limits the size, and the large cover comes out at 120 by 90. The
        // image resource must already have that size, so it was not decoded whole and scaled while
        // drawing.
        const QSize onPage = DVDArchivPage::coverSize(w.view->pageHtml(), LargeCover::Size);
        QCOMPARE(onPage, QSize(120, 90));
        const QImage page =
            w.view->IEDVD->document()
                ->resource(QTextDocument::ImageResource, QUrl(DVDArchivPage::coverUrl()))
                .value<QImage>();
        QCOMPARE(page.size(), onPage);
        // The size alone would also fit a blank image; the colour at the centre shows that the
        // picture itself was decoded.
        QVERIFY(LargeCover::isCoverColour(page.pixelColor(page.rect().center())));
    }
    // Read directly and not through cell(), because the bytes have to be compared unchanged and
    // not as text.
    QSqlQuery stored(QSqlDatabase::database(g_conMainDB));
    QVERIFY(stored.exec(QStringLiteral("SELECT Cover FROM tblDVDArchivMain WHERE ID = 1000002")));
    QVERIFY(stored.next());
    QCOMPARE(stored.value(0).toByteArray(), bytes);
    QCOMPARE(w.view->currentEntry().bytCover, bytes);
    // The box belongs to the edit panel.
    w.view->ShowEditMode();
    PreviewCoverLabel *box = w.view->imgVorschaucover;
    // Measured against the contents rectangle, the area inside the label's frame.
    LargeCover::verifyShown(box, box->contentsRect().size());
}

void TestDVDArchivRuns::trailer_data()
{
    QTest::addColumn<QString>("trailer"); // "FILE": a file that exists
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("message");

    QTest::newRow("existing file") << "FILE" << true << QString();
    // The file exists but the opener reports failure, which gives its own message, different from
    // the one for a missing trailer.
    QTest::newRow("no program for the type")
        << "FILE" << false
        << "Es ist kein Standardplayer für das Format des Trailers vorhanden.\nDer Trailer kann "
           "daher nicht abgespielt werden.";
    // Shared by the three rows without a playable local file: a deleted one, no path, and a web
    // address, which is not a file on disk either.
    const QString none = QStringLiteral("Der ausgewählte Datensatz enthält keinen Pfad zu einem "
                                        "Trailer, oder der vorhandene Trailer wurde gelöscht.");
    QTest::newRow("deleted file") << "/nonexistent/trailer.mkv" << true << none;
    QTest::newRow("empty") << "" << true << none;
    QTest::newRow("web address") << "http://example.org/t.mp4" << true << none;
}

// Playing takes the path typed and not yet saved.
void TestDVDArchivRuns::trailer()
{
    QFETCH(QString, trailer);
    QFETCH(bool, opens);
    QFETCH(QString, message);

    World w;
    QVERIFY(w.setUp());
    QVERIFY(w.select(QStringLiteral("1000002")));
    // The placeholder is replaced by a real path in the test's folder. The file stays empty, since
    // the test needs only its existence.
    if (trailer == QLatin1String("FILE")) {
        trailer = w.dir.filePath(QStringLiteral("trailer.mkv"));
        QFile f(trailer);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QList<QUrl> opened;
    // Records the address and returns the result the data row asks for, so no player is started.
    PlayerLayer::setUrlOpener([&](const QUrl &url) {
        opened << url;
        return opens;
    });
    ctlDVDArchiv::setFileChooser([trailer](QWidget *, const QString &, const QString &,
                                           AppFolders::FileKind) { return trailer; });
    // The double click takes the chooser's answer into the text box. An empty answer is a cancel
    // and must not mark the entry as changed.
    w.view->imgTrailerDragDrop_DblClick();
    QCOMPARE(w.view->txtTrailer->text(), trailer);
    QCOMPARE(w.view->dataChanged(), !trailer.isEmpty());
    // Entering the box selects its whole text.
    QFocusEvent focus(QEvent::FocusIn);
    // The focus event is sent directly, as the window is not shown. Pending events are then
    // processed, so that a selection made through the event loop is in place before it is read.
    QApplication::sendEvent(w.view->txtTrailer, &focus);
    QCoreApplication::processEvents();
    QCOMPARE(w.view->txtTrailer->selectedText(), trailer);
    w.view->PlayCurrentEntry();
    if (message.isEmpty()) {
        QVERIFY(w.messages->shown.isEmpty());
    } else {
        QCOMPARE(w.messages->shown.size(), 1);
        QCOMPARE(w.messages->shown.first().text, message);
    }
    const bool exists = QFileInfo(trailer).isFile();
    // The opener is called once for an existing file, even when it then reports failure, and not
    // at all for the other rows.
    QCOMPARE(opened, exists ? QList<QUrl>{QUrl::fromLocalFile(trailer)} : QList<QUrl>{});
}

// The value is rounded to tens, with halves going to the even ten: 0.25 gives 2.5 tens and so 20,
// while 0.35 gives 3.5 tens and so 40. The right button changes nothing and leaves the 80 the test
// starts from.
void TestDVDArchivRuns::ratings_data()
{
    QTest::addColumn<double>("at"); // share of the bar's width
    QTest::addColumn<bool>("left");
    QTest::addColumn<int>("value");

    QTest::newRow("first twentieth") << 0.04 << true << 0;
    QTest::newRow("a quarter: half to even") << 0.25 << true << 20;
    QTest::newRow("35 hundredths: half to even") << 0.35 << true << 40;
    QTest::newRow("right end") << 1.0 << true << 100;
    QTest::newRow("right button") << 0.5 << false << 80;
}

void TestDVDArchivRuns::ratings()
{
    QFETCH(double, at);
    QFETCH(bool, left);
    QFETCH(int, value);

    World w;
    QVERIFY(w.setUp());
    // Starting at 80 makes each left click of the table a real change, including the one that sets
    // 0.
    QVERIFY(World::exec(g_conMainDB,
                        {"UPDATE tblDVDArchivMain SET Bildqualität = 80 WHERE ID = 1000002"}));
    QVERIFY(w.select(QStringLiteral("1000002")));
    w.view->tabDetails->setCurrentIndex(1);
    // A width of 200 puts every share of the table on a whole pixel.
    w.view->prgBewertungBild->setFixedWidth(200);
    w.view->resize(800, 700);
    w.view->show();
    // The click is aimed at a pixel, so the layout must be done first; the width check after it
    // makes sure the bar really got its 200 pixels.
    QVERIFY(QTest::qWaitForWindowExposed(w.view.get()));
    DVDRatingBar *bar = w.view->prgBewertungBild;
    QCOMPARE(bar->width(), 200);
    // The share 1.0 would give x = 200, one pixel outside the bar, so it is limited to 199. A
    // share of 0.25 gives x = 50.
    const QPoint p(qMin(bar->width() - 1, qRound(at * bar->width())), bar->height() / 2);
    QTest::mouseClick(bar, left ? Qt::LeftButton : Qt::RightButton, {}, p);
    // A click at the right edge is the last pixel: the nearest step is 100.
    QCOMPARE(bar->value(), value);
    QCOMPARE(w.view->currentEntry().bytBildqualität, value);
    // Only a left click counts as an edit. After a right click the save below has nothing new to
    // write and the column keeps its 80.
    QCOMPARE(w.view->dataChanged(), left);
    w.view->SaveChanges();
    QCOMPARE(w.cell(QStringLiteral("SELECT Bildqualität FROM tblDVDArchivMain WHERE ID = 1000002")),
             QString::number(value));
}

// The menu by mode and selection, the scroll tip and the cell tool tip.
void TestDVDArchivRuns::gridMenu()
{
    World w;
    QVERIFY(w.setUp());
    QVERIFY(w.select(QStringLiteral("4711")));
    // Sets the menu's entries for the current mode and selection, so it is called again after each
    // change the test makes.
    w.view->flgDVDArchiv_MouseDown(QPoint());
    QVERIFY(w.view->mnuPlayTrailer->isVisible());
    QVERIFY(w.view->mnuVideoDelete->isVisible() && w.view->mnuVideoDelete->isEnabled());
    QVERIFY(!w.view->mnuVideoVerleihVerleihen->isEnabled()); // lent
    QVERIFY(w.view->mnuVideoVerleihZurück->isEnabled());
    QVERIFY(!w.view->mnuVideoCoverNav->isEnabled()); // no link
    QVERIFY(w.view->mnuVideoCoverAdd->isEnabled());
    QVERIFY(w.view->mnuVideoDVDEdit->isEnabled());

    // One of the two rows is lent and the other has a cover link. Commands for a single disc are
    // switched off, while lending, returning and removing links are offered for the mixed
    // selection.
    w.selectRows({QStringLiteral("4711"), QStringLiteral("1000000")});
    w.view->flgDVDArchiv_MouseDown(QPoint());
    QVERIFY(!w.view->mnuVideoCoverNav->isEnabled());
    QVERIFY(w.view->mnuVideoCoverDelete->isEnabled());
    QVERIFY(!w.view->mnuVideoDVDEdit->isEnabled());
    QVERIFY(!w.view->mnuVideoBrenvikQuery->isEnabled());
    QVERIFY(w.view->mnuVideoVerleihVerleihen->isEnabled());
    QVERIFY(w.view->mnuVideoVerleihZurück->isEnabled());

    // Without the cover module the whole submenu is disabled, whatever the selected rows contain.
    g_objUser->setCoverModuleIsActive(false);
    w.view->flgDVDArchiv_MouseDown(QPoint());
    QVERIFY(!w.view->mnuCoverFunktionen->menuAction()->isEnabled());

    // The scroll tip names the row and its title; the tool tip follows the
    // cell under the mouse and stays on an empty one.
    qint32 row = 0;
    QVERIFY(w.view->GetRowFromID(row, QStringLiteral("1000001")));
    QCOMPARE(w.view->scrollTipText(row), QStringLiteral("Datensatz %1: Gamma").arg(row));
    int titleCol = -1;
    // Looks up the title's column by its content, so the test does not depend on the column order.
    // Grid rows count from 1 and model rows from 0, hence row - 1; column 0 is skipped.
    for (int c = 1; c < w.view->model()->columnCount(); ++c) {
        if (w.view->model()->text(row - 1, c) == QLatin1String("Gamma"))
            titleCol = c;
    }
    QVERIFY(titleCol > 0);
    w.view->gridMouseMoved(row, titleCol);
    QCOMPARE(w.view->grid()->viewport()->toolTip(), QStringLiteral("Gamma"));
    qint32 emptyRow = 0;
    QVERIFY(w.view->GetRowFromID(emptyRow, QStringLiteral("1000000")));
    w.view->gridMouseMoved(emptyRow, 0 == titleCol ? 1 : titleCol);
    QCOMPARE(w.view->grid()->viewport()->toolTip(), QStringLiteral("Beta"));

    // The archive shows only its entries.
    QVERIFY(w.useSampleArchive(3));
    ErrPair err;
    // The last argument false switches the same view from My DVDs to the archive, which reads the
    // file made just before.
    QVERIFY(w.view->Init(QString::fromLatin1(MyDVDs), err, false, false, false));
    w.view->flgDVDArchiv_MouseDown(QPoint());
    QStringList visible;
    // Collects the visible entries in menu order, with a dash for a separator, so that one
    // comparison covers wording, order and separators.
    for (QAction *a : w.view->mnuDVDGrid->actions()) {
        if (a->isVisible())
            visible << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    QCOMPARE(visible, (QStringList{"Weitere DVDs dieses", "Kauf-/ Leihoptionen", "-",
                                   "DVD zur Verwaltung hinzufügen"}));
}

void TestDVDArchivRuns::moreOfThisAndShop()
{
    World w;
    QVERIFY(w.setUp());
    QVERIFY(w.select(QStringLiteral("4711")));
    QStringList nodes;
    // Notes node and filter as one text; the signal's receiver is what would normally move the
    // tree to that node.
    QObject::connect(
        w.view.get(), &CategoryView::SelectSpecialTreeNode, w.view.get(),
        [&nodes](QString &node, QString &filter) { nodes << node + QLatin1Char('|') + filter; });
    w.view->mnuDVDGridFastSearch_Click(1);
    w.view->mnuDVDGridFastSearch_Click(2);
    // The quote in the genre is doubled, so the filter stays valid SQL when it is put into a
    // statement.
    QCOMPARE(nodes,
             (QStringList{"DVDArchiv.User|Genre = 'Rock''n Roll'", "DVDArchiv.User|Jahr = 1999"}));
    // Two searches leave one row: the second filter replaced the first under the same node name.
    QCOMPARE(World::rows(g_conUserDB, QStringLiteral("SELECT NodeFilter FROM tblTreeMedien WHERE "
                                                     "NodeName = 'DVDArchiv.User'")),
             QStringList{QStringLiteral("Jahr = 1999")});

    ServiceAddress::setBaseAddress(QStringLiteral("http://127.0.0.1:9/"));
    g_objUser->setLand(QStringLiteral("DE"));
    // The title now has an ampersand, which would end the keyword parameter early if it went into
    // the address unencoded; it has to appear as %26. The row is changed past the view, so the
    // entry is selected again before the address is built.
    QVERIFY(World::exec(g_conMainDB,
                        {"UPDATE tblDVDArchivMain SET Titel = 'Tom & Jerry' WHERE ID = 4711"}));
    QVERIFY(w.select(QStringLiteral("4711")));
    const QString buy = w.view->shopAddress(false);
    QVERIFY2(buy.contains(QLatin1String("Services/AffiliateRedirect.aspx?ID=")), qPrintable(buy));
    QVERIFY(buy.contains(QLatin1String("&Affiliate=Amazon&Mode=Buy&Language=DE")));
    QVERIFY(buy.endsWith(QLatin1String("&Search=Movie&Keyword=Tom%20%26%20Jerry")));
    // Changing the database language switches the language part of the address from DE to EN-US.
    g_strDBLanguage = QStringLiteral("EN");
    const QString rent = w.view->shopAddress(true);
    QVERIFY(rent.contains(QLatin1String("&Affiliate=Netflix&Mode=Rent&Language=EN-US")));
    QList<QUrl> opened;
    // Takes the address instead of a browser, so the command can be run and its single call
    // counted.
    PlayerLayer::setUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    w.view->mnuDVDGridFastOrder_Click(true);
    QCOMPARE(opened.size(), 1);
    // Without a base address there is no shop address. This also clears the global setting for the
    // tests that follow.
    ServiceAddress::setBaseAddress(QString());
    QVERIFY(w.view->shopAddress(false).isEmpty());
}

void TestDVDArchivRuns::detailsStateIsKept()
{
    World w;
    QVERIFY(w.setUp());
    QVERIFY(w.view->detailsVisible());
    w.view->picMinimize->click();
    QVERIFY(!w.view->detailsVisible());
    // The window is not shown in this test, so isVisible() would be false in either state;
    // isHidden() tells whether the tab was hidden on purpose.
    QVERIFY(w.view->tabDetails->isHidden());
    QVERIFY(w.view->picMaximize->isEnabled());
    w.view.reset();
    // Read after the view is gone, so the check holds whether the click or the destructor writes
    // the setting.
    QCOMPARE(Services::settings().text(AppNames::Tavlin, AppNames::ProgrammSettings,
                                       QStringLiteral("DVDArchivDetailsVisible")),
             QStringLiteral("0"));
    // A second view, without Init, has to take the state from the stored setting. It is declared
    // after w and so is destroyed while the user object still exists.
    ctlDVDArchiv again;
    QVERIFY(!again.detailsVisible());
    again.picMaximize->click();
    QVERIFY(again.detailsVisible());
    QVERIFY(!again.tabDetails->isHidden());
}

// From the sample archive a disc goes into My DVDs with a new cover, is
// edited and lent, and the archive comes back on the same row and sort.
void TestDVDArchivRuns::endToEndOnTheSampleArchive()
{
    // Opens the catalogue without the four discs of setUp(), so the disc added later is the only
    // entry in My DVDs.
    World w;
    QVERIFY(w.openCatalogue());
    QVERIFY(w.useSampleArchive(40));
    ErrPair err;
    g_objUser->setNewDVDArchivAutoCreateCover(true);
    g_objUser->setAutoCreateDVDArchivNumbers(true);
    g_objUser->setAutoCreateDVDArchivNumbersFromBlocks(false);
    QVERIFY(World::exec(g_conMainDB, {"INSERT INTO tblCover (ID, Name) VALUES (500, 'Neu')"}));
    w.view = std::make_unique<ctlDVDArchiv>();
    ctlDVDArchiv &view = *w.view;
    view.resize(900, 700);
    view.show();
    // Takes the part of the window around the view: when the view asks for the My DVDs node, the
    // handler switches it there within the same call. Without it the view would stay in the
    // archive.
    QObject::connect(&view, &CategoryView::SelectSpecialTreeNode, &view,
                     [&view](QString &node, QString &) {
                         ErrPair e;
                         if (node == QLatin1String("DVDArchiv.MyDVDs"))
                             view.Init(QString::fromLatin1(MyDVDs), e, false, true, true);
                     });
    QObject::connect(&view, &CategoryView::CreateCover, &view,
                     [](QString &, QString &, QString &id, QString &, bool &ok) {
                         id = QStringLiteral("500");
                         ok = true;
                     });
    QVERIFY(view.Init(QString::fromLatin1(MyDVDs), err, false, false, false));
    // Row 7 is selected below, so the archive has to hold enough discs for it.
    QVERIFY(view.Rows() > 10);
    // The archive sorted by the second column, descending, on row 7.
    view.setCurrentCell(1, 2);
    // Sorting the same column twice turns the order round, which leaves it descending. Order,
    // column and entry are then remembered for the comparison at the end.
    view.Sort();
    view.Sort();
    const QString order = view.sortOrder();
    const qint32 sortCol = view.sortCol();
    view.SelSpezificRow(7);
    const QString archiveID = view.currentID();
    const QString title = view.currentEntry().strTitel;
    QVERIFY(!archiveID.isEmpty());

    // Adds the disc to My DVDs and makes the view ask for that node, so the area has already
    // changed when the next line looks.
    view.mnuDVDGridVerwaltenStatus_Click(0);
    QVERIFY(view.mblnIsMyDVDArea);
    QCOMPARE(view.currentID(), archiveID);
    // The automatically created cover carries the disc's title.
    QCOMPARE(view.lblCovereintrag->text(), title);
    view.ShowEditMode();
    // The apostrophe tests the title on its way into SQL and into the page, where it may appear
    // either escaped or as it is.
    view.txtTitel->setText(title + QStringLiteral(" (Director's Cut)"));
    view.cmdFinishEdit_Click();
    ctlDVDArchiv::setLendingDialogs(
        [](std::unique_ptr<VerleihManager> &out) {
            out = lendingTo(QStringLiteral("Ole"));
            return true;
        },
        {});
    view.ShowVerleihManager(true);
    QVERIFY(view.pageHtml().contains(QStringLiteral("Director&#39;s Cut")) ||
            view.pageHtml().contains(QStringLiteral("Director's Cut")));

    // Back to the archive: the edit and the lending are stored on the way.
    QVERIFY(view.Init(QString::fromLatin1(MyDVDs), err, true, false, false));
    // One row shows that the title, the cover, the borrower and the ownership state all arrived,
    // although nothing here called SaveChanges: leaving My DVDs had to store them.
    QCOMPARE(w.cell(QStringLiteral("SELECT m.Titel, m.nCover, l.Person, m.nBesitzstatus FROM "
                                   "tblDVDArchivMain m JOIN tblLeiher l ON l.ID = m.nVerliehen "
                                   "WHERE m.ID = ") +
                    archiveID),
             title + QStringLiteral(" (Director's Cut)|500|Ole|1"));
    QCOMPARE(w.cell(QStringLiteral("SELECT COUNT(*) FROM tblLeihhistorie WHERE Zurück = 0 AND "
                                   "Kategorie = 'DVD-Archiv' AND nGeliehen = ") +
                    archiveID),
             QStringLiteral("1"));
    QVERIFY(!view.mblnIsMyDVDArea);
    QCOMPARE(view.currentID(), archiveID);
    // Init was called this time with true as its third argument, and the view comes back with the
    // remembered column, order and row.
    QCOMPARE(view.sortCol(), sortCol);
    QCOMPARE(view.sortOrder(), order);
    // The title is the old one: the edit went into the My DVDs entry and left the archive's own
    // untouched.
    QCOMPARE(view.currentEntry().strTitel, title);
}

// With GRAB30 set to a folder: the My-DVD page, its personal details and
// the edit panel in German and English, as pictures for a look.
void TestDVDArchivRuns::grabForReview()
{
    // Without the variable the test ends at once and passes, so an ordinary run writes no
    // pictures.
    const QString folder = qEnvironmentVariable("GRAB30");
    if (folder.isEmpty())
        return;
    const QString tables = QFINDTESTDATA("../../resources/language");
    for (const bool english : {false, true}) {
        // Stays empty for German, and the lookup then falls back to the German text it is given.
        QHash<int, QString> texts;
        if (english) {
            for (const QFileInfo &fi : QDir(tables).entryInfoList({"*.strings.tsv"})) {
                QFile f(fi.filePath());
                QVERIFY(f.open(QIODevice::ReadOnly));
                for (const QString &line :
                     QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
                    // The first field of a line is the text's number and the third its
                    // translation. Lines starting with # and lines with fewer than three fields
                    // are skipped.
                    const QStringList parts = line.split(QLatin1Char('\t'));
                    if (parts.size() >= 3 && !line.startsWith(QLatin1Char('#')))
                        texts.insert(parts.at(0).toInt(), parts.at(2));
                }
            }
        }
        // Set before the World is built, because the view may take its texts while it is being
        // constructed. The table is captured by value, so the provider does not depend on the
        // local variable.
        Services::setTextProvider(
            [texts](int n, const QString &german) { return texts.value(n, german); });
        World w;
        QVERIFY(w.setUp());
        QVERIFY(w.select(QStringLiteral("4711")));
        w.view->resize(900, 720);
        w.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.view.get()));
        const QString tag = english ? QStringLiteral("EN") : QStringLiteral("DE");
        w.view->tabDetails->setCurrentIndex(1);
        // Lets the tab change be laid out and painted before the picture is taken.
        QCoreApplication::processEvents();
        w.view->grab().save(folder + QStringLiteral("/dvd_user_") + tag + QStringLiteral(".png"));
        w.view->ShowEditMode();
        QCoreApplication::processEvents();
        w.view->grab().save(folder + QStringLiteral("/dvd_edit_") + tag + QStringLiteral(".png"));
        w.view->flgDVDArchiv_MouseDown(QPoint(100, 100));
        QCoreApplication::processEvents();
        w.view->mnuDVDGrid->grab().save(folder + QStringLiteral("/dvd_menu_") + tag +
                                        QStringLiteral(".png"));
        // The open popup is closed before the view it belongs to is destroyed, and the text
        // provider is reset so that the next language starts clean.
        w.view->mnuDVDGrid->hide();
        Services::setTextProvider({});
    }
}

// Supplies main() with a QApplication, which the widgets need. The include after it is required
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestDVDArchivRuns)
#include "tst_dvdarchiveruns.moc"
