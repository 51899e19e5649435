/*
 * Drives the video view the way a user and its main window do, and checks the outcome in the
 * database, the panel, the grid and the messages. init() seeds a new fixture and known settings
 * before each case or data row, open() builds the view on them, and cleanup() takes the view down
 * before the fixture and clears the hooks set on ctlVideo. Dialogs and look-ups are replaced by
 * lambdas, and event pumps press Cancel or delete a row at a chosen point of a run. Where a case
 * is about the cost of a run, it counts SQLite statements or key scans and compares a run over two
 * entries with one over many.
 */
#include "videofixture.h"
#include "viewrows.h"

#include "app/windows/progresswindow.h"
#include "common/systembeep.h"
#include "db/sqlitelayer.h"
#include "englishtexts.h"
#include "lending/verleihmanager.h"
#include "otherprogram.h"
#include "runwatch.h"
#include "settings/user.h"
#include "storedrow.h"
#include "support/newentryplacing.h"
#include "views/categorysearch.h"
#include "views/video/ctlvideo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <functional>
#include <sqlite3.h>

using Answer = MessageService::Answer;

namespace {

// Presses the progress window's Cancel once the run has written `after`
// entries.
class CancellingPump : public EventPump
{
public:
    // The count is compared for equality, so the press happens when the pump is called while
    // exactly `after` entries are done; a run that passed that count between two calls would not
    // be cancelled.
    explicit CancellingPump(int after) : m_after(after) {}
    void processEvents() override
    {
        // `pressed` takes the result of pressCancel(), so the press is tried again at the next
        // call while it reports false, and not repeated once it reports true. Cases check the flag
        // to be sure the cancel really took place.
        if (!pressed && m_watch.done() == m_after)
            pressed = RunWatch::pressCancel();
    }
    // Returns at once instead of sleeping and keeps the length asked for, so that a case runs fast
    // and can still check the pause, as multiChangeCancelled does with its 1500 ms.
    void wait(int ms) override { waited << ms; }
    bool pressed = false;
    QList<int> waited;

private:
    qsizetype m_after;
    RunWatch m_watch;
};

// Deletes an entry behind the view's back when the run has done `after`
// entries, so that loading the next one fails.
class DeletingPump : public EventPump
{
public:
    // The ID is appended to the SQL text as it stands and so has to be a plain number. It is moved
    // into the member, since the parameter is a copy already.
    DeletingPump(int after, QString id) : m_after(after), m_id(std::move(id)) {}
    void processEvents() override
    {
        if (!done && m_watch.done() == m_after) {
            // Set before the query runs, so the DELETE is sent at most once, whatever its outcome.
            done = true;
            // Uses the connection named g_conMainDB, the same one exec() and the statement
            // counters use, not one of its own as deleteElsewhere() does.
            QSqlQuery q(QSqlDatabase::database(g_conMainDB));
            q.exec(QStringLiteral("DELETE FROM tblVideoMain WHERE ID = ") + m_id);
        }
    }
    void wait(int) override {}
    bool done = false;

private:
    qsizetype m_after;
    QString m_id;
    RunWatch m_watch;
};

// The search engine as the quick search leaves it: a result list with a
// condition.
class ListSearch : public CategorySearch
{
public:
    using CategorySearch::CategorySearch;
    // Succeeds without setting anything; the cases go through OpenFastSearch().
    bool OpenSearch(const QString &, const QString &, const QString &, const QString &,
                    const QString &, bool, bool, ErrPair &) override
    {
        return true;
    }
    bool OpenFastSearch(const QString &, const QString &statement, QString &, const QString &module,
                        const QString &, quint8 &mode, QString &lastFilter, ErrPair &) override
    {
        // Keeps what the view handed over, then answers through the reference parameters. The
        // condition set here is the text that quickSearchListLandsOnUserNode expects back as the
        // tag and in the stored node.
        seenStatement = statement;
        seenModule = module;
        mode = 2;
        lastFilter = QStringLiteral("Filmtitel LIKE 'A*'");
        return true;
    }
    // Leaves the filter text as it came, so the condition reaches the tree node unchanged.
    bool ReplaceSQLFilterPlaceholder(QString &) override { return true; }
    bool SaveFilterNode(const QString &, const QString &, const QString &, QString &,
                        bool &) override
    {
        return false;
    }
    // Static because the factory gives the object away to the view as a unique_ptr; the case can
    // read the values without holding the object. They outlast a case, so a later search
    // overwrites them.
    static inline QString seenStatement;
    static inline QString seenModule;
};

// Builds what a confirmed lending dialog would leave: a borrower and the span from 1 to 15
// February 2026. The name goes in unchanged, blanks included, which lendingOverSelectedRows relies
// on. The caller owns the result.
std::unique_ptr<VerleihManager> lendingTo(const QString &person)
{
    auto lending = std::make_unique<VerleihManager>();
    lending->setVerliehenAn(person);
    ErrPair err;
    lending->setVerliehenVom(QStringLiteral("01.02.2026"), err);
    lending->setVerliehenBis(QStringLiteral("15.02.2026"), err);
    return lending;
}

} // namespace

// The video view's new entries, multi-change, quick filters, shared lookup
// lists, lending and cover links, on real catalogue files.
class tst_VideoEdit : public QObject
{
    Q_OBJECT

private:
    // Declared before the view and so destroyed after it, the same order cleanup() keeps. Its
    // messages member collects the message boxes and takes queued answers.
    std::unique_ptr<VideoFixture> fixture;
    // Empty until a case calls open(); the helpers that use it must not be called earlier.
    std::unique_ptr<ctlVideo> view;
    // The kinds reported by BidirectionUsed, in order. With statusTexts it lives across several
    // open() calls of a case and is emptied by init().
    QStringList bidirections;
    QStringList statusTexts;

    void open(const QString &statement =
                  QStringLiteral("SELECT ID, Filmtitel, Medium FROM VideoMain ORDER BY ID"))
    {
        // The new view is built before reset() deletes the one before, so for a moment two exist.
        // Cases that measure several runs call open() once for each, to start from a freshly read
        // grid.
        view.reset(new ctlVideo);
        view->resize(1000, 760);
        // Both signals are connected before Init(), so anything the view reports while it loads is
        // recorded too. The arguments are references the receiver could change; the lambdas just
        // copy them.
        connect(view.get(), &CategoryView::BidirectionUsed, this,
                [this](QString &typ) { bidirections << typ; });
        connect(view.get(), &CategoryView::SetCurrentStatusInfo, this,
                [this](QString &s) { statusTexts << s; });
        ErrPair err;
        QVERIFY2(view->Init(statement, err), qPrintable(err.strErrDescr));
    }

    void selectRowOf(const QString &id) { ViewRows::selectRowOf(*view, id); }

    // One row after the other, as the user picks them.
    void selectRows(const QStringList &ids) { ViewRows::pickRows(*view, ids); }

    // The statements that had one of the main table's columns among their
    // results while action ran; -1 when the connection has no handle.
    static int readsOf(const QList<QByteArray> &columns, const std::function<void()> &action)
    {
        // The counting needs SQLite's own handle below Qt's driver. Callers compare with >= 0, so
        // the -1 of an unavailable handle fails the case instead of looking like a low count.
        sqlite3 *h = SqliteLayer::handle(QSqlDatabase::database(g_conMainDB));
        if (!h)
            return -1;
        // SQLite calls back through a plain function pointer, so the lambda below can capture
        // nothing; the wanted columns and the counter travel through this struct as the context
        // pointer.
        struct Count
        {
            const QList<QByteArray> &columns;
            int reads = 0;
        } count{columns};
        // The profile event comes once a statement has finished and hands over the statement
        // itself, whose result columns can then be examined. A connection has one trace hook, so
        // action must not set its own.
        sqlite3_trace_v2(
            h, SQLITE_TRACE_PROFILE,
            [](unsigned, void *context, void *p, void *) {
                auto *c = static_cast<Count *>(context);
                auto *stmt = static_cast<sqlite3_stmt *>(p);
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    // Table and origin name give the stored column behind a result column, also
                    // when it is read through a view such as VideoMain or under an alias. Both are
                    // null for an expression, hence the null checks before strcmp.
                    const char *table = sqlite3_column_table_name(stmt, i);
                    const char *origin = sqlite3_column_origin_name(stmt, i);
                    // Counts matching result columns, not statements: one that returns both
                    // Filminhalt and nFSK adds 2. The cases compare two counts taken the same way,
                    // so this does not disturb them.
                    if (table && origin && std::strcmp(table, "tblVideoMain") == 0 &&
                        c->columns.contains(QByteArray(origin)))
                        ++c->reads;
                }
                return 0;
            },
            &count);
        action();
        // The hook is taken out before the function returns, because it points at `count` on this
        // stack frame. The reads a case makes afterwards to check its result are not counted
        // either.
        sqlite3_trace_v2(h, 0, nullptr, nullptr);
        return count.reads;
    }
    // Whether every entry's genre reads as given.
    bool allOfGenre(const QStringList &ids, const QString &genre)
    {
        return std::all_of(ids.cbegin(), ids.cend(), [&](const QString &id) {
            return cell(QStringLiteral("SELECT IFNULL((SELECT VideoGenre FROM tblVideoGenre WHERE "
                                       "ID = nVideoGenre), '-') FROM tblVideoMain WHERE ID = ") +
                        id) == genre;
        });
    }

    // Texts in English from the language storage, until cleanup.
    void useEnglish()
    {
        QVERIFY(EnglishTexts::use(QFINDTESTDATA("../../resources/language/views.strings.tsv")));
    }

    // Deletes entries through a connection of its own, as another program
    // does.
    bool deleteElsewhere(const QStringList &ids) const
    {
        return OtherProgram::deleteEntries(QStringLiteral("tblVideoMain"), ids);
    }

    QString cell(const QString &sql) const { return fixture->cell(sql); }
    // The name goes between quotes as it is, so it must hold no apostrophe. The result is text;
    // callers turn it into a number where the choice structs want one.
    QString mediumID(const QString &name) const
    {
        return cell(QStringLiteral("SELECT ID FROM tblMedium WHERE Medium = '%1'").arg(name));
    }
    bool exec(const QString &sql) const
    {
        // Reports failure by its return value alone, so callers wrap it in QVERIFY; a setup
        // statement that failed would otherwise leave a case testing the seeded data.
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        return q.exec(sql);
    }
    bool noProgressWindow() const
    {
        // Looks at visibility, so a progress window that is hidden but not yet deleted counts as
        // gone.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<frmAnimationFortschritt *>(w) && w->isVisible())
                return false;
        return true;
    }

private Q_SLOTS:
    // Runs once before all cases. Code that asks for the default locale then gets German date and
    // number forms on any machine, matching expected texts such as 01.03.2026.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void init()
    {
        // Runs before each data row as well, so the rows of one case do not see each other's
        // changes. The four seeded films are the base of the counts 4 and 5 in the cases.
        fixture.reset(new VideoFixture);
        QVERIFY(fixture->seed());
        setSystemBeepHandler([] {});
        bidirections.clear();
        statusTexts.clear();
        g_objUser = std::make_unique<User>();
        g_objUser->setVideoModuleIsActive(true);
        g_objUser->setCoverModuleIsActive(true);
        // Numbers are on and blocks off as a starting point, so a new disc gets the highest number
        // plus one. createNew overrides both from its data row.
        g_objUser->setAutoCreateDVDNumbers(true);
        g_objUser->setAutoCreateDVDNumbersFromBlocks(false);
        // The DVD look-up answers "no film chosen" unless a case sets a film.
        ctlVideo::setDvdLookupStep([](ctlVideo &, bool, qint32, const QString &) { return false; });
    }
    void cleanup()
    {
        // The view goes first, as it is still bound to the fixture's databases; fixture and
        // settings follow.
        view.reset();
        fixture.reset();
        g_objUser.reset();
        setSystemBeepHandler({});
        // Setting empty functions drops the lambdas of the finished case. Many of them capture its
        // locals by reference, and those no longer exist when the next case starts.
        ctlVideo::setNewEntryWizard({});
        ctlVideo::setDvdLookupStep({});
        ctlVideo::setCoverLinkWizard({});
        ctlVideo::setLendingDialogs({}, {});
        setCategorySearchFactory({});
        Services::setTextProvider({});
    }

    // ---------------------------------------------------------------- new entries

    void createNew_data()
    {
        // Option 1 makes an empty entry and 2 a disc. In the other columns, requestStatus -1 asks
        // for no ownership status and filmNr 0 stands for a stored NULL.
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("autoNumbers");
        // "start-end": numbers from that block; "none": blocks on, none chosen
        QTest::addColumn<QString>("block");
        QTest::addColumn<bool>("emptyCatalogue");
        QTest::addColumn<int>("requestStatus");
        QTest::addColumn<int>("filmNr");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("blockMessage");
        // An empty entry gets neither number nor status although numbering is on; both belong to
        // the disc option, which stores status 1 when the request names none.
        QTest::newRow("empty entry, numbers on")
            << 1 << true << "" << false << -1 << 0 << "<none>" << false;
        // The expected 10 is one above the highest seeded number, 9. With the films deleted, the
        // next row starts from 1.
        QTest::newRow("disc, highest plus one")
            << 2 << true << "" << false << -1 << 10 << "1" << false;
        QTest::newRow("disc, empty catalogue")
            << 2 << true << "" << true << -1 << 1 << "1" << false;
        // No film has a number from 100 to 199 yet, so the block's first number is given.
        QTest::newRow("disc, fresh block")
            << 2 << true << "100-199" << false << -1 << 100 << "1" << false;
        // Within 5 to 20 the highest number in use is 9, so the new disc gets 10, not the block's
        // start.
        QTest::newRow("disc, block in use")
            << 2 << true << "5-20" << false << -1 << 10 << "1" << false;
        // The block ends at 9 and 9 is taken. No number is stored, and the user gets the one
        // message this table expects.
        QTest::newRow("disc, exhausted block")
            << 2 << true << "7-9" << false << -1 << 0 << "1" << true;
        QTest::newRow("disc, numbers off") << 2 << false << "" << false << -1 << 0 << "1" << false;
        // The status 2 of the request takes the place of the 1 a disc gets by default.
        QTest::newRow("archive hand-over with status")
            << 2 << true << "" << false << 2 << 10 << "2" << false;
        // The default settings number from blocks, but no block was chosen.
        QTest::newRow("disc, blocks on, none chosen")
            << 2 << true << "none" << false << -1 << 10 << "1" << false;
    }
    void createNew()
    {
        QFETCH(int, option);
        QFETCH(bool, autoNumbers);
        QFETCH(QString, block);
        QFETCH(bool, emptyCatalogue);
        QFETCH(int, requestStatus);
        QFETCH(int, filmNr);
        QFETCH(QString, status);
        QFETCH(bool, blockMessage);
        if (emptyCatalogue) {
            // The tables that refer to films are emptied first and tblVideoMain last, so no row is
            // left pointing at a deleted film.
            for (const char *t : {"tblVideoSchauspieler", "tblVideoSprache", "tblVideoUntertitel",
                                  "tblLeihhistorie", "tblVideoMain"})
                QVERIFY(exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t))));
        }
        g_objUser->setAutoCreateDVDNumbers(autoNumbers);
        // The text \"none\" is not empty either, so it switches blocks on while blockChosen stays
        // false; that is how the row with blocks on and none chosen comes about.
        g_objUser->setAutoCreateDVDNumbersFromBlocks(!block.isEmpty());
        const bool blockChosen = !block.isEmpty() && block != QLatin1String("none");
        if (blockChosen) {
            // \"5-20\" splits into start 5 and end 20. The block is stored under ID 5, the same
            // number the wizard lambda returns as its choice.
            const QStringList range = block.split(QLatin1Char('-'));
            QVERIFY(exec(QStringLiteral("INSERT INTO tblNummernBlöcke (ID, Name, Startnummer, "
                                        "Endnummer, Modul) VALUES (5, 'Regal', %1, %2, 1)")
                             .arg(range[0], range[1])));
        }
        const QString dvd = mediumID(QStringLiteral("DVD"));
        // Plays the wizard: it fills the choice and returns true for finished. It captures locals
        // by reference, which holds because CreateNew() calls it while this case is still running.
        ctlVideo::setNewEntryWizard([&](ctlVideo::NewEntryChoice &choice) {
            choice.intNewOption = qint16(option);
            choice.intMedium = dvd.toInt();
            choice.intNumberBlockID = blockChosen ? 5 : -1;
            return true;
        });
        open();
        // CreateNew() is given option 0 and the wizard supplies the real one, which
        // lastNewOption() then has to report.
        NewEntryRequest request;
        request.intBesitzstatus = qint16(requestStatus);
        QVERIFY(view->CreateNew(0, request));
        QCOMPARE(view->lastNewOption(), qint16(option));
        const QString id = cell(QStringLiteral("SELECT MAX(ID) FROM tblVideoMain"));
        QCOMPARE(view->currentID(), id);
        // A new entry counts as changed from the start. That is why the title below can be set by
        // setText() without textEdited() and is still saved.
        QVERIFY(view->dataChanged());
        QCOMPARE(fixture->messages->shown.size(), blockMessage ? 1 : 0);
        view->txtTitel->setText(QStringLiteral("Neu"));
        view->SaveChanges();
        QVERIFY(!view->dataChanged());
        // The ID is fixed at the end and %1 stays open, so the same text reads one column after
        // the other.
        const QString row = QStringLiteral("SELECT %1 FROM tblVideoMain WHERE ID = ") + id;
        QCOMPARE(cell(row.arg("IFNULL(Dateiname, 'null')")), QStringLiteral("null"));
        // Just the first ten characters are compared, the date without a time that may follow it.
        QCOMPARE(cell(row.arg("substr(ErfasstAm, 1, 10)")),
                 QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(cell(row.arg("IFNULL(FilmNr, 'NULL')")),
                 filmNr == 0 ? QStringLiteral("NULL") : QString::number(filmNr));
        QCOMPARE(cell(row.arg("IFNULL(nBesitzstatus, '<none>')")), status);
        QCOMPARE(cell(row.arg("IFNULL(nMedium, '')")), option == 2 ? dvd : QString());
        // While an entry is new its Dateiname can hold the mark '--NewEntry--'; after the save no
        // row may carry it, and the new one holds NULL as checked above.
        QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM tblVideoMain WHERE Dateiname = "
                                     "'--NewEntry--'")),
                 QStringLiteral("0"));
    }

    // A new entry's row is read alone and takes its place in the grid's
    // sort, where a fresh query of the whole grid shows it. Neither is the
    // grid searched for it (the placing tells its row) nor are the entries
    // counted row by row, and the cursor goes straight to it: the first
    // row's entry is not loaded on the way.
    void newEntryTakesItsPlaceWithoutReadingTheGridAgain()
    {
        // Descending: the new entry's empty title comes last.
        open(QStringLiteral("SELECT ID, Filmtitel, Medium FROM VideoMain ORDER BY Filmtitel DESC"));
        qint32 from = 0;
        // The cursor is put on entry 3 first, so that a jump through the first row on the way to
        // the new entry would show up as an extra load.
        QVERIFY(view->GetRowFromID(from, QStringLiteral("3")));
        view->SelSpezificRow(from);
        QString id;
        // A failing check inside the shared helper returns from the helper alone. The case
        // therefore asks currentTestFailed() before it uses id, which may not have been filled.
        makeNewEntryPlacedAlone(*view, g_conMainDB, QStringLiteral("tblVideoMain"), 0, id);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(id, cell(QStringLiteral("SELECT MAX(ID) FROM tblVideoMain")));
    }

    // Cancelling the wizard creates nothing and still counts; option 3 hands
    // over to the main window's reading of files.
    void createNewWithoutARow_data()
    {
        // `finished` is the wizard's return value and `autoAdding` the number of StartAutoAdding
        // signals expected. Option 3 succeeds without a row, while a finished wizard with option 0
        // counts as failure.
        QTest::addColumn<bool>("finished");
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("autoAdding");
        QTest::newRow("cancelled") << false << 1 << false << 0;
        QTest::newRow("reading files") << true << 3 << true << 1;
        QTest::newRow("no option") << true << 0 << false << 0;
    }
    void createNewWithoutARow()
    {
        QFETCH(bool, finished);
        QFETCH(int, option);
        QFETCH(bool, result);
        QFETCH(int, autoAdding);
        ctlVideo::setNewEntryWizard([&](ctlVideo::NewEntryChoice &choice) {
            choice.intNewOption = qint16(option);
            return finished;
        });
        open();
        int counts = 0;
        int started = 0;
        // Connected after open(), so the counts cover CreateNew() alone. At least one
        // CurrentEntryCount signal is expected in each row of the table, the cancelled one
        // included.
        connect(view.get(), &CategoryView::CurrentEntryCount, this,
                [&](qint32 &, qint32 &) { ++counts; });
        connect(view.get(), &CategoryView::StartAutoAdding, this, [&] { ++started; });
        QCOMPARE(view->CreateNew(option), result);
        QCOMPARE(started, autoAdding);
        QVERIFY(counts > 0);
        QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM tblVideoMain")), QStringLiteral("4"));
    }

    // The stand-in wizard makes an empty entry; the DVD look-up answers "no
    // film chosen" until it is there.
    void standInsWithoutWizard()
    {
        open();
        // No wizard is set here, so option 0 falls back to an empty entry: lastNewOption() reports
        // 1, and the four films become five.
        QVERIFY(view->CreateNew(0));
        QCOMPARE(view->lastNewOption(), qint16(1));
        QVERIFY(!view->dvdLookupForNewEntry(true, -1, QString()));
        QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM tblVideoMain")), QStringLiteral("5"));
    }

    // A disc whose look-up found a film gets a new cover of its medium's
    // type, named after the film; archive key 0 is a key like any other.
    void discLookupReachesTheCoverStep()
    {
        // Numbering is off because it plays no part here; the automatic cover is what leads from
        // the look-up to the cover step. Cover 77 is inserted so that the key the signal returns
        // points at a real row.
        g_objUser->setAutoCreateDVDNumbers(false);
        g_objUser->setNewVideoAutoCreateCover(true);
        QVERIFY(exec(QStringLiteral("INSERT INTO tblCover (ID, Name) VALUES (77, 'Aliens')")));
        const QString blu = mediumID(QStringLiteral("Blu-ray Disc"));
        // Sets the medium and nothing else; option 2 comes from the CreateNew() call below.
        ctlVideo::setNewEntryWizard([&](ctlVideo::NewEntryChoice &choice) {
            choice.intMedium = blu.toInt();
            return true;
        });
        QList<QVariantList> lookups;
        // Puts the title into the panel as a found film would and returns true. The cover step
        // reads that title, so the look-up has to come before it.
        ctlVideo::setDvdLookupStep(
            [&](ctlVideo &v, bool newSearch, qint32 archiveID, const QString &title) {
                lookups << QVariantList{newSearch, archiveID, title};
                v.txtTitel->setText(QStringLiteral("Aliens"));
                return true;
            });
        open();
        QStringList asked;
        // Answers for the cover view through the reference parameters: coverID and ok are what the
        // video view goes on with. The lambda stores kind, type and name before it answers.
        connect(view.get(), &CategoryView::CreateCover, this,
                [&](QString &kategorie, QString &typ, QString &coverID, QString &name, bool &ok) {
                    asked << kategorie << typ << name;
                    coverID = QStringLiteral("77");
                    ok = true;
                });
        NewEntryRequest request;
        request.lngOfflineBrenvikID = 0;
        request.strDVDTitel = QStringLiteral("Aliens");
        QVERIFY(view->CreateNew(2, request));
        // One look-up, not a new search, with the archive key 0 passed through. A check that took
        // 0 for \"no key\" would show here.
        QCOMPARE(lookups, (QList<QVariantList>{{false, 0, QStringLiteral("Aliens")}}));
        // The medium is a Blu-ray disc and the cover type still \"DVD\": MapMedium2CoverType()
        // gives both discs the same type.
        QCOMPARE(asked, (QStringList{"Video", "DVD", "Aliens"}));
        QCOMPARE(view->lblCovereintrag->text(), QStringLiteral("Aliens"));
        view->SaveChanges();
        QCOMPARE(cell(QStringLiteral("SELECT nCover FROM tblVideoMain WHERE ID = (SELECT MAX(ID) "
                                     "FROM tblVideoMain)")),
                 QStringLiteral("77"));
    }

    // A main window that does not lift the filter is asked a bounded number
    // of times, then the user is told and nothing is made.
    void filteredListThatStaysFiltered()
    {
        open();
        ErrPair err;
        // The filter leaves one film in the grid. The lambda below counts the requests for the
        // main category but does not lift the filter, so the view can never get the list it wants.
        QVERIFY(view->GridData()->setFilter(QStringLiteral("Filmtitel = 'Alien'"), err));
        int asked = 0;
        connect(view.get(), &CategoryView::SelectMainCategory, this, [&] { ++asked; });
        QVERIFY(!view->CreateNew(1));
        // The upper bound matters: a view that waited for the filter to go would loop forever
        // here. One message and an unchanged count of 4 show that it gave up before making a row.
        QVERIFY(asked > 0 && asked <= 3);
        QCOMPARE(fixture->messages->shown.size(), 1);
        QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM tblVideoMain")), QStringLiteral("4"));
    }

    // ---------------------------------------------------------------- multi-change

    void multiChangeFields_data()
    {
        // `field` is a whole query with %1 for the entry's ID, run on entries 1, 2 and 3 after the
        // save. Entry 3 is write-protected, so its value is the seeded one in all rows.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("action");   // untouched, clear, value
        QTest::addColumn<QString>("writable"); // Alien afterwards
        QTest::addColumn<QString>("writableBrazil");
        QTest::addColumn<QString>("protectedRow"); // Casablanca afterwards
        const QString genre = QStringLiteral(
            "SELECT IFNULL((SELECT VideoGenre FROM tblVideoGenre WHERE ID = nVideoGenre), '-') "
            "FROM tblVideoMain WHERE ID = %1");
        QTest::newRow("genre untouched") << genre << "untouched"
                                         << "Weltraumhorror"
                                         << "Ärztedrama"
                                         << "Ärztedrama";
        QTest::newRow("genre cleared") << genre << "clear"
                                       << "-"
                                       << "-"
                                       << "Ärztedrama";
        QTest::newRow("genre value") << genre << "value"
                                     << "Western"
                                     << "Western"
                                     << "Ärztedrama";
        const QString fsk = QStringLiteral(
            "SELECT IFNULL((SELECT FSK FROM tblFSK WHERE ID = nFSK), '-') FROM tblVideoMain "
            "WHERE ID = %1");
        QTest::newRow("age rating untouched") << fsk << "untouched"
                                              << "-"
                                              << "-"
                                              << "-";
        // No seeded film here has an age rating, so clearing would prove nothing; the case gives
        // entry 1 the rating FSK-12 first for this row.
        QTest::newRow("age rating cleared") << fsk << "clear"
                                            << "-"
                                            << "-"
                                            << "-";
        QTest::newRow("age rating value") << fsk << "value"
                                          << "FSK-16"
                                          << "FSK-16"
                                          << "-";
        // A ticked flag is stored as -1 and an unticked one as 0.
        const QString indexed = QStringLiteral("SELECT Indiziert FROM tblVideoMain WHERE ID = %1");
        QTest::newRow("index untouched") << indexed << "untouched"
                                         << "0"
                                         << "0"
                                         << "0";
        QTest::newRow("index value") << indexed << "value"
                                     << "-1"
                                     << "-1"
                                     << "0";
    }
    // Opening a multi-change takes the selected rows as they stand, top to
    // bottom, each entry once, without a pass over all of the grid's keys;
    // a pending edit saved first may move them, and they are found anew.
    void multiChangeOpensWithoutAPassOverTheKeys()
    {
        // Adds films with the IDs 10 to 60, 51 in all, so that a pass over the keys would be a
        // real one.
        QVERIFY(exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
            "INSERT INTO tblVideoMain (ID, Filmtitel) SELECT i, 'Film ' || i FROM n")));
        int scans = -1;
        // Opens a new view, picks the rows, and returns the IDs of the multi-change log, or an
        // empty list when the mode did not start. `scans` is left holding the key scans of
        // MultiChange() alone, as the difference of two readings.
        auto opening = [&](const QStringList &ids, bool edited) {
            open();
            selectRows(ids);
            if (edited)
                QTest::keyClicks(view->txtTitel, QStringLiteral(" neu"));
            const int before = view->model()->keyScans();
            view->MultiChange();
            scans = view->model()->keyScans() - before;
            return view->multiChangeActive() ? view->multiChangeLog().ids() : QStringList();
        };
        // Picked from the bottom up; the log lists them as the grid does.
        QStringList many;
        // 60, 58 and so on down to 10: 26 entries, picked against the order of the grid.
        for (int i = 60; i >= 10; i -= 2)
            many << QString::number(i);
        // Reads the expected order from the grid itself instead of assuming it, by a lambda called
        // on the spot that walks the rows and keeps the picked IDs.
        const QStringList inGrid = [&] {
            open();
            QStringList out;
            for (int r = 0; r < view->model()->rowCount(); ++r)
                if (many.contains(view->model()->id(r)))
                    out << view->model()->id(r);
            return out;
        }();
        QCOMPARE(inGrid.size(), many.size());
        QCOMPARE(opening(many, false), inGrid);
        QCOMPARE(scans, 0);
        // Two rows picked as 2, 1 come out as 1, 2.
        QCOMPARE(opening({"2", "1"}, false), QStringList({"1", "2"}));
        QCOMPARE(scans, 0);
        // The edit of the current entry is saved, and the rows read again once.
        const QStringList afterEdit = opening(many, true);
        // After a pending edit the check is on which entries are in the log, not on their order,
        // and at least one scan is expected because the save reads the rows again.
        QCOMPARE(afterEdit.size(), many.size());
        QCOMPARE(QSet<QString>(afterEdit.cbegin(), afterEdit.cend()),
                 QSet<QString>(many.cbegin(), many.cend()));
        QVERIFY(scans >= 1);
    }

    // A genre typed for a multi-change is looked up (and added when new)
    // once for the run, not once for each entry: every entry gets its key.
    void multiChangeLooksUpATypedGenreOnce_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("new genre") << "Spätwestern"
                                   << "Spätwestern";
        // The stored spelling wins over the typed one, also for a letter outside ASCII such as Ä,
        // which SQLite's own case folding does not cover.
        QTest::newRow("known genre, other letter case") << "ärztedrama"
                                                        << "Ärztedrama";
    }
    void multiChangeLooksUpATypedGenreOnce()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QVERIFY(exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
            "INSERT INTO tblVideoMain (ID, Filmtitel) SELECT i, 'Film ' || i FROM n")));
        sqlite3 *h = SqliteLayer::handle(QSqlDatabase::database(g_conMainDB));
        QVERIFY(h);
        // Returns the number of look-ups of one run, or -1 when the mode did not start or some
        // entry did not get the genre, so a low count cannot come from a run that wrote nothing.
        auto lookupsIn = [&](const QStringList &ids) {
            open();
            selectRows(ids);
            view->MultiChange();
            if (!view->multiChangeActive())
                return -1;
            // The panel may show the genre of the run before.
            view->cboGenre->setEditText(QString());
            // A line edit signals no change when it is given the text it already shows; emptying
            // it first makes this setting count as an edit in the second run too.
            view->cboGenre->setEditText(typed);
            int lookups = 0;
            sqlite3_trace_v2(
                h, SQLITE_TRACE_STMT,
                [](unsigned, void *context, void *, void *text) {
                    // For this trace event SQLite passes the statement's text as the last
                    // argument. Each started statement that reads a key or name from tblVideoGenre
                    // by a condition adds one.
                    if (std::strstr(static_cast<const char *>(text), "FROM tblVideoGenre WHERE"))
                        ++*static_cast<int *>(context);
                    return 0;
                },
                &lookups);
            view->SaveChanges();
            // Tracing has to stop before allOfGenre(): its own query contains \"FROM tblVideoGenre
            // WHERE\" and would be counted for each entry.
            sqlite3_trace_v2(h, 0, nullptr, nullptr);
            return allOfGenre(ids, stored) ? lookups : -1;
        };
        QStringList many;
        for (int i = 10; i <= 60; i += 2)
            many << QString::number(i);
        // The first run is the measure for the second over 26 entries. For the new genre it is
        // also the run that adds it, while the second finds it stored; both have to need the same
        // number of look-ups.
        const int forTwo = lookupsIn({"1", "2"});
        QVERIFY(forTwo > 0);
        QCOMPARE(lookupsIn(many), forTwo);
        // A single row for the genre shows that neither the second run nor the other spelling
        // added it again.
        QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM tblVideoGenre WHERE VideoGenre = '%1'")
                          .arg(stored)),
                 QStringLiteral("1"));
    }

    void multiChangeFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, action);
        QFETCH(QString, writable);
        QFETCH(QString, writableBrazil);
        QFETCH(QString, protectedRow);
        // Gives entry 1 a rating to lose. Without it the expected '-' would be true before the
        // save.
        if (field.contains(QLatin1String("FSK")) && action == QLatin1String("clear"))
            QVERIFY(exec(QStringLiteral("UPDATE tblVideoMain SET nFSK = (SELECT ID FROM tblFSK "
                                        "WHERE FSK = 'FSK-12') WHERE ID = 1")));
        open();
        selectRows({"1", "2", "3"});
        view->MultiChange();
        QVERIFY(view->multiChangeActive());
        // value(0) gives an empty text when no status was sent, so the comparison fails cleanly
        // instead of reading past the list.
        QCOMPARE(statusTexts.value(0), QStringLiteral("MultiChange aktiv"));
        QCOMPARE(view->multiChangeLog().ids(), (QStringList{"1", "2", "3"}));
        const bool value = action == QLatin1String("value");
        // Which control to work is read off the column names in the query text, so a new data row
        // needs a query that names one of these columns.
        if (field.contains(QLatin1String("VideoGenre"))) {
            if (action != QLatin1String("untouched"))
                view->cboGenre->setEditText(value ? QStringLiteral("Western") : QString());
        } else if (field.contains(QLatin1String("FSK"))) {
            if (value) {
                // setCurrentIndex() does not send activated(), which Qt keeps for a choice by the
                // user; the case sends it by hand so that the view takes this as one.
                const int i = view->cboFSK->findText(QStringLiteral("FSK-16"));
                view->cboFSK->setCurrentIndex(i);
                emit view->cboFSK->activated(i);
            } else if (action == QLatin1String("clear")) {
                // Clearing goes by the Delete key, and the key's release is what is sent to the
                // box.
                view->cboFSK->setFocus();
                QTest::keyRelease(view->cboFSK, Qt::Key_Delete);
            }
        } else if (field.contains(QLatin1String("Indiziert"))) {
            // A click changes the tick and sends the signals of a user's click, where setChecked()
            // would leave out clicked().
            if (value)
                view->chkIndiziert->click();
        }
        // Untouched: the save still walks the selection, changing nothing.
        if (action == QLatin1String("untouched"))
            view->cboStandort->setEditText(QStringLiteral("Regal"));
        view->SaveChanges();
        QVERIFY(!view->multiChangeActive());
        QVERIFY(view->multiChangeLog().isEmpty());
        QVERIFY(noProgressWindow());
        // The mode's text is taken back by an empty one, which is the last status sent.
        QCOMPARE(statusTexts.last(), QString());
        QCOMPARE(cell(field.arg(1)), writable);
        QCOMPARE(cell(field.arg(2)), writableBrazil);
        QCOMPARE(cell(field.arg(3)), protectedRow);
        QCOMPARE(cell(QStringLiteral("SELECT Schreibgeschützt FROM tblVideoMain WHERE ID = 3")),
                 QStringLiteral("-1"));
    }

    // A multi-change reads no entry's preview cover (it never writes one:
    // reading them copied tens of kilobytes a film), however many entries
    // it changes; only the entry the panel shows afterwards has its cover
    // read. Every cover stays as it was.
    void multiChangeLeavesPreviewCoversUnread()
    {
        QVERIFY(exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
            "INSERT INTO tblVideoMain (ID, Filmtitel) SELECT i, 'Film ' || i FROM n")));
        // The length 5000 + ID makes each cover's size differ, and the content is random, so a
        // cover copied from one entry to another would change the text compared at the end.
        QVERIFY(exec(QStringLiteral("UPDATE tblVideoMain SET MiniCover = randomblob(5000 + ID)")));
        // Packs all covers into one text in the order of the IDs; hex() turns each blob into
        // characters that can be joined and compared.
        const QString covers =
            QStringLiteral("SELECT group_concat(ID || ':' || hex(MiniCover)) FROM "
                           "(SELECT ID, MiniCover FROM tblVideoMain ORDER BY ID)");
        const QString before = cell(covers);
        // Returns the cover reads of one save, or -1 when the mode did not start or a genre did
        // not arrive. The genre is typed over the selected text, as a user would enter it.
        auto coverReadsIn = [&](const QStringList &ids, const QString &genre) {
            open();
            selectRows(ids);
            view->MultiChange();
            if (!view->multiChangeActive())
                return -1;
            view->cboGenre->setFocus();
            view->cboGenre->lineEdit()->selectAll();
            QTest::keyClicks(view->cboGenre->lineEdit(), genre);
            // The statements that had the cover among their results.
            const int reads = readsOf({"MiniCover"}, [&] { view->SaveChanges(); });
            return allOfGenre(ids, genre) ? reads : -1;
        };
        QStringList many;
        for (int i = 10; i <= 30; ++i)
            many << QString::number(i);
        // The two runs type different genres, so the second has something to write in any case.
        // Equal counts for 2 and for 21 entries mean that the reads do not grow with the
        // selection.
        const int forTwo = coverReadsIn({"1", "2"}, QStringLiteral("Western"));
        QVERIFY(forTwo >= 0);
        QCOMPARE(coverReadsIn(many, QStringLiteral("Italowestern")), forTwo);
        QCOMPARE(cell(covers), before);
    }

    // A multi-change reads of its entries only the columns it may write and
    // the few it needs besides: a column it never writes (the plot, the
    // link, an untouched lookup) is read only for the entry the panel shows
    // afterwards, however many entries it changes. What it writes lands
    // over the stored value (read, so that a value that differs is written),
    // and every other column stays as stored, NULLs as NULLs.
    void multiChangeReadsOnlyWhatItWrites_data()
    {
        // `stored` is a piece of an UPDATE's SET list that puts a value different from the
        // expected one into the entries before the run.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored"); // what the entries hold before
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::newRow("genre typed") << "genre"
                                     << "nVideoGenre = NULL"
                                     << "SELECT IFNULL((SELECT VideoGenre FROM tblVideoGenre WHERE "
                                        "ID = nVideoGenre), '-') FROM tblVideoMain WHERE ID = %1"
                                     << "Western";
        // The user types 0 over a stored 6. The 0 has to be written, not taken for an empty field.
        QTest::newRow("channels typed over others")
            << "channels"
            << "Kanäle = 6"
            << "SELECT Kanäle FROM tblVideoMain WHERE ID = %1"
            << "0";
        QTest::newRow("index taken off") << "index"
                                         << "Indiziert = -1"
                                         << "SELECT Indiziert FROM tblVideoMain WHERE ID = %1"
                                         << "0";
    }
    void multiChangeReadsOnlyWhatItWrites()
    {
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        QVERIFY(exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
            "INSERT INTO tblVideoMain (ID, Filmtitel) SELECT i, 'Film ' || i FROM n")));
        // Has no WHERE clause, so all films start alike: a plot and a link to be left alone,
        // several NULLs to stay NULL, and the value from the data row.
        QVERIFY(
            exec(QStringLiteral(
                     "UPDATE tblVideoMain SET Filminhalt = 'Inhalt ' || ID, InfoLink = 'http://x/' "
                     "|| ID, "
                     "FilmNr = NULL, Bewertung = NULL, EAN = NULL, MiniCover = randomblob(3000), "
                     // One file medium: the format fields stay open.
                     "nMedium = (SELECT ID FROM tblMedium WHERE Medium = 'AVI'), ") +
                 stored));
        // quote() turns a NULL into the word NULL. Joined bare, one NULL column would make the
        // whole row NULL, and a change from NULL to an empty text would go unseen.
        const QString others = QStringLiteral(
            "SELECT group_concat(r, '|') FROM (SELECT quote(Filmtitel) || quote(Filminhalt) || "
            "quote(InfoLink) || quote(FilmNr) || quote(Bewertung) || quote(EAN) || quote(nFSK) || "
            "quote(nMedium) || quote(Schreibgeschützt) || hex(MiniCover) || quote(%1) AS r FROM "
            "tblVideoMain ORDER BY ID)");
        // Picks a column this row of the table does not write: Kanäle for genre and index,
        // nVideoGenre for channels. It takes the %1 in the text above and has to stay as it was.
        const QString notWritten = field == QLatin1String("genre") ? QStringLiteral("Kanäle")
                                   : field == QLatin1String("channels")
                                       ? QStringLiteral("nVideoGenre")
                                       : QStringLiteral("Kanäle");
        const QString before = cell(others.arg(notWritten));
        // Opens, changes and saves for the given IDs and returns the counted reads. The -1 stands
        // for a mode that did not start or an entry without the expected value.
        auto readsIn = [&](const QStringList &ids) {
            open();
            selectRows(ids);
            view->MultiChange();
            if (!view->multiChangeActive())
                return -1;
            if (field == QLatin1String("genre")) {
                view->cboGenre->setFocus();
                view->cboGenre->lineEdit()->selectAll();
                QTest::keyClicks(view->cboGenre->lineEdit(), expected);
            } else if (field == QLatin1String("channels")) {
                view->txtKanäle->setFocus();
                view->txtKanäle->selectAll();
                QTest::keyClicks(view->txtKanäle, expected);
            } else {
                // The panel shows the current entry's tick; taken off.
                if (!view->chkIndiziert->isChecked())
                    QTest::mouseClick(view->chkIndiziert, Qt::LeftButton);
                // A box that was off has just been ticked, so this click ends at off in either
                // case and counts as the user's change.
                QTest::mouseClick(view->chkIndiziert, Qt::LeftButton);
            }
            // The statements that had the plot or the age rating among their
            // results.
            const int reads = readsOf({"Filminhalt", "nFSK"}, [&] { view->SaveChanges(); });
            // Checked after readsOf() has ended its trace, so these queries do not enter the
            // count.
            for (const QString &id : ids) {
                if (cell(check.arg(id)) != expected)
                    return -1;
            }
            return reads;
        };
        QStringList many;
        for (int i = 10; i <= 30; ++i)
            many << QString::number(i);
        // The baseline holds the reads for the entry shown after the save. A run over 21 entries
        // has to match it, which a read for each entry could not.
        const int forTwo = readsIn({"1", "2"});
        QVERIFY(forTwo >= 0);
        QCOMPARE(readsIn(many), forTwo);
        QCOMPARE(cell(others.arg(notWritten)), before);
    }

    // A multi-change done within its first pause places its grid rows
    // there and shows them once its commit stored them: after the pause
    // the grid's keys are not searched. The grid then shows what a fresh
    // query shows, every cell in its order (a write-protected entry kept,
    // the genre typed new in its list), and the entry that was current.
    // A Cancel within the pause leaves grid, panel and list as they were.
    void multiChangeShowsItsRowsOnceCommitted_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("stored") << false;
        QTest::newRow("cancelled within the pause") << true;
    }
    void multiChangeShowsItsRowsOnceCommitted()
    {
        QFETCH(bool, cancelled);
        // The added films share the genre with the lowest key and the grid is sorted by genre, so
        // the typed genre moves their rows as well as changing a cell.
        QVERIFY(exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
            "INSERT INTO tblVideoMain (ID, Filmtitel, nVideoGenre) SELECT i, 'Film ' || i, "
            "(SELECT MIN(ID) FROM tblVideoGenre) FROM n")));
        // The protection is stored as 1 here, while other cases store -1; entry 14 has to be left
        // alone all the same.
        QVERIFY(exec(QStringLiteral("UPDATE tblVideoMain SET Schreibgeschützt = 1 WHERE ID = 14")));
        const QString statement = QStringLiteral(
            "SELECT ID, Filmtitel, Genre, Verliehen FROM VideoMain ORDER BY Genre, ID");
        // One text for each row, its cells joined by '|', in the order of the grid. Comparing two
        // such lists checks contents and row order at once.
        const auto gridOf = [](ctlVideo &v) {
            QStringList rows;
            for (int r = 0; r < v.model()->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < v.model()->columnCount(); ++c)
                    cells << v.model()->text(r, c);
                rows << cells.join(QLatin1Char('|'));
            }
            return rows;
        };
        const QString genreOf14 =
            QStringLiteral("SELECT IFNULL(nVideoGenre, '-') FROM tblVideoMain WHERE ID = 14");
        const QString protectedGenre = cell(genreOf14);
        open(statement);
        // Entries 10, 12 and so on to 30, then 1 and 4. The protected 14 and the current 16 are
        // among them.
        QStringList ids;
        for (int i = 10; i <= 30; i += 2)
            ids << QString::number(i);
        ids << QStringLiteral("1") << QStringLiteral("4");
        // Makes 16 the current entry before the selection; the last check expects the cursor on it
        // again after its row has moved.
        selectRowOf(QStringLiteral("16"));
        selectRows(ids);
        const QStringList before = gridOf(*view);
        auto *pause = new PauseUntilDone;
        pause->cancel = cancelled;
        QStringList atPauseEnd;
        int scansAtPauseEnd = -1;
        // Called by the pump at the end of the pause. It notes what the grid shows and how many
        // key scans were made, the two values the checks below start from.
        pause->atEnd = [&] {
            atPauseEnd = gridOf(*view);
            scansAtPauseEnd = view->model()->keyScans();
        };
        Services::setEvents(pause);
        // An ordinary pump goes back in even when a check fails. The guard is declared after the
        // locals that atEnd refers to and so runs before they are gone.
        const auto restore = qScopeGuard([] { Services::setEvents(new QtEventPump); });
        view->MultiChange();
        QVERIFY(view->multiChangeActive());
        view->cboGenre->setFocus();
        view->cboGenre->lineEdit()->selectAll();
        QTest::keyClicks(view->cboGenre->lineEdit(), QStringLiteral("Bergfilm"));
        view->SaveChanges();
        // At the end of the pause the grid still shows the old rows: nothing is shown that the
        // commit has not stored yet.
        QCOMPARE(atPauseEnd, before);
        QCOMPARE(allOfGenre({"10", "30", "1"}, QStringLiteral("Bergfilm")), !cancelled);
        QCOMPARE(cell(genreOf14), protectedGenre);
        // A second view that reads the same statement from the database gives the expected grid,
        // so the placed rows are compared with a real query.
        ctlVideo fresh;
        ErrPair err;
        QVERIFY2(fresh.Init(statement, err), qPrintable(err.strErrDescr));
        QCOMPARE(gridOf(*view), gridOf(fresh));
        // After a cancel the grid equals the one before the run. After a store the scan count has
        // not risen since the pause ended, so showing the rows needed no search.
        if (cancelled)
            QCOMPARE(gridOf(*view), before);
        else
            QCOMPARE(view->model()->keyScans(), scansAtPauseEnd);
        // The new genre joins the panel's list after a commit and stays out of it after a cancel.
        QCOMPARE(view->cboGenre->findText(QStringLiteral("Bergfilm")) >= 0, !cancelled);
        QCOMPARE(view->currentID(), QStringLiteral("16"));
    }

    // After a change of many entries and a lending from the grid, the panel
    // loads the entry that was current once, and not row 1's on the way.
    void runLoadsTheCurrentEntryOnce_data()
    {
        QTest::addColumn<bool>("lending");
        QTest::addColumn<QString>("current");
        QTest::newRow("multi-change, current entry further down") << false << "4";
        QTest::newRow("multi-change, current entry in row 1") << false << "1";
        QTest::newRow("lending, current entry further down") << true << "4";
    }
    void runLoadsTheCurrentEntryOnce()
    {
        QFETCH(bool, lending);
        QFETCH(QString, current);
        // The first dialog lends, the second, for returns, is left empty because this case does
        // not open it. The rows without lending do not use either.
        ctlVideo::setLendingDialogs(
            [](std::unique_ptr<VerleihManager> &lent) {
                lent = lendingTo(QStringLiteral("Bert"));
                return true;
            },
            {});
        open();
        selectRowOf(current);
        selectRows({"1", "2", "4"});
        // For a multi-change the edit is made before the trace starts, so what MultiChange()
        // itself loads is not counted.
        if (!lending) {
            view->MultiChange();
            QVERIFY(view->multiChangeActive());
            view->cboGenre->setFocus();
            view->cboGenre->lineEdit()->selectAll();
            QTest::keyClicks(view->cboGenre->lineEdit(), QStringLiteral("Western"));
        }
        sqlite3 *h = SqliteLayer::handle(QSqlDatabase::database(g_conMainDB));
        QVERIFY(h);
        // The panel's reads, each as it starts: its entry's row with the
        // cover's name.
        int loads = 0;
        sqlite3_trace_v2(
            h, SQLITE_TRACE_STMT,
            [](unsigned, void *context, void *p, void *) {
                // Here the trace event passes the statement, and sqlite3_sql() gives its text. The
                // alias CoverName marks the panel's query among all the others.
                if (std::strstr(sqlite3_sql(static_cast<sqlite3_stmt *>(p)), "AS CoverName"))
                    ++*static_cast<int *>(context);
                return 0;
            },
            &loads);
        if (lending)
            view->ShowVerleihManager(false);
        else
            view->SaveChanges();
        sqlite3_trace_v2(h, 0, nullptr, nullptr);
        // Makes sure that the run did its work, since a run that did nothing could also load the
        // entry once.
        QVERIFY(lending ? !cell(QStringLiteral("SELECT nVerliehen FROM tblVideoMain WHERE ID = 4"))
                               .isEmpty()
                        : allOfGenre({"1", "2", "4"}, QStringLiteral("Western")));
        QCOMPARE(loads, 1);
        QCOMPARE(view->currentID(), current);
    }

    // Lifting the write protection reaches the protected entries too; a
    // protected entry whose values the change does not touch is not written.
    // "Auswahl löschen" of the medium and source pickers empties the field,
    // in one entry or in every entry of a multi-change.
    void pickerSelectionCleared_data()
    {
        // `item` is the object name of the menu action and `column` the key it empties. One ID in
        // `rows` tests the plain save, two the multi-change.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("medium, one entry") << "mnuMediumRemoveSelection"
                                           << "nMedium" << QStringList{"2"};
        QTest::newRow("medium, multi-change") << "mnuMediumRemoveSelection"
                                              << "nMedium" << QStringList{"1", "2"};
        QTest::newRow("source, one entry") << "mnuQuelleRemoveSelection"
                                           << "nQuelle" << QStringList{"2"};
        QTest::newRow("source, multi-change") << "mnuQuelleRemoveSelection"
                                              << "nQuelle" << QStringList{"1", "2"};
    }
    void pickerSelectionCleared()
    {
        QFETCH(QString, item);
        QFETCH(QString, column);
        QFETCH(QStringList, rows);
        open();
        selectRowOf(QStringLiteral("2"));
        // With a single row the current entry, 2, is edited directly, and no mode is started.
        if (rows.size() > 1) {
            selectRows(rows);
            view->MultiChange();
            QVERIFY(view->multiChangeActive());
        }
        // Menu actions are children of the view, so the action is found by its object name and
        // triggered without opening the menu.
        auto *action = view->findChild<QAction *>(item);
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Auswahl löschen"));
        action->trigger();
        QVERIFY(view->dataChanged());
        view->SaveChanges();
        QVERIFY(!view->dataChanged());
        // Expects as many \"NULL\" texts as there are entries in the run: [\"NULL\", \"NULL\"] for
        // 1 and 2.
        QCOMPARE(fixture->rows(g_conMainDB, QStringLiteral("SELECT IFNULL(%1, 'NULL') FROM "
                                                           "tblVideoMain WHERE ID IN (%2)")
                                                .arg(column, rows.join(QLatin1Char(',')))),
                 QStringList(QList<QString>(rows.size(), QStringLiteral("NULL"))));
        // Entries outside the run keep theirs.
        QCOMPARE(cell(QStringLiteral("SELECT IFNULL(nMedium, 'NULL') FROM tblVideoMain WHERE "
                                     "ID = 3")),
                 mediumID(QStringLiteral("Video")));
    }

    // The first run lifts the protection of entry 3 together with entry 1. The second selects a
    // protected entry, 4, with an open one and changes just the genre, which must pass the
    // protected one by.
    void multiChangeWriteProtection()
    {
        QVERIFY(exec(QStringLiteral("UPDATE tblVideoMain SET Schreibgeschützt = -1 WHERE ID = 4")));
        open();
        selectRows({"1", "3"});
        view->MultiChange();
        // Two clicks end where the box may have started, yet the field counts as touched. The 0 is
        // therefore written, and entry 3 goes from -1 to 0.
        view->chkSchreibschutz->click(); // ticked
        view->chkSchreibschutz->click(); // and off again
        view->SaveChanges();
        QCOMPARE(cell(QStringLiteral("SELECT Schreibgeschützt FROM tblVideoMain WHERE ID = 3")),
                 QStringLiteral("0"));
        QCOMPARE(cell(QStringLiteral("SELECT Schreibgeschützt FROM tblVideoMain WHERE ID = 1")),
                 QStringLiteral("0"));

        const QString before = fixture->snapshot().join(u'\n');
        selectRows({"1", "4"});
        view->MultiChange();
        view->cboGenre->setEditText(QStringLiteral("Western"));
        view->SaveChanges();
        QCOMPARE(
            cell(QStringLiteral("SELECT IFNULL(nVideoGenre, '-') FROM tblVideoMain WHERE ID = 4")),
            QStringLiteral("-"));
        // A snapshot that differs shows that the run wrote something; without this, the unchanged
        // genre of entry 4 could come from a save that did nothing.
        QVERIFY(before != fixture->snapshot().join(u'\n')); // Alien took it
    }

    // Picture formats are added once per entry however often they were
    // logged, also one an entry has already, and the entries keep their own.
    void multiChangeAddsFormats()
    {
        // Entry 2 starts with the format of the lowest key. The same format is added again below,
        // and its name is read from the table instead of being written into the case.
        QVERIFY(exec(QStringLiteral("INSERT INTO tblVideoBildformat (IDVideo, IDBildformat) "
                                    "SELECT 2, ID FROM tblBildformat ORDER BY ID LIMIT 1")));
        const QString own =
            cell(QStringLiteral("SELECT Bildformat FROM tblBildformat ORDER BY ID LIMIT 1"));
        // Two discs: the format fields stay open.
        QVERIFY(exec(QStringLiteral("UPDATE tblVideoMain SET nMedium = (SELECT ID FROM tblMedium "
                                    "WHERE Medium = 'DVD') WHERE ID = 2")));
        open();
        selectRows({"1", "2"});
        view->MultiChange();
        // 21:9 is added twice and then the format entry 2 has already. The log keeps all three in
        // the order of the clicks; doubles are dropped when the entries are written.
        for (const QString &format : {QStringLiteral("21:9"), QStringLiteral("21:9"), own}) {
            view->cboAuswahl[int(VideoList::Bildformat)]->setEditText(format);
            view->cmdAdd[int(VideoList::Bildformat)]->click();
        }
        QCOMPARE(view->multiChangeLog().listValues(int(VideoList::Bildformat)),
                 (QStringList{"21:9", "21:9", own}));
        view->SaveChanges();
        const QString formats = QStringLiteral(
            "SELECT group_concat(Bildformat, '|') FROM (SELECT Bildformat FROM tblVideoBildformat "
            "JOIN tblBildformat ON tblBildformat.ID = IDBildformat WHERE IDVideo = %1 ORDER BY "
            "Bildformat)");
        // Each entry ends with two formats. Entry 1 gets both, and entry 2 gets 21:9 beside its
        // own, not its own a second time. The list is sorted to match the query's ORDER BY.
        QStringList both{own, QStringLiteral("21:9")};
        both.sort();
        QCOMPARE(cell(formats.arg(1)), both.join(u'|'));
        QCOMPARE(cell(formats.arg(2)), both.join(u'|'));
    }

    // Which selections mix medium kinds, and what a mixed one locks.
    void mixedMedia_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("mixed");
        // \"DVD\" and \"dvd\" lead to the same medium, as the case looks the name up without
        // regard to letter case.
        QTest::newRow("same disc") << "DVD"
                                   << "dvd" << false;
        QTest::newRow("two tapes") << "Video"
                                   << "Video" << false;
        QTest::newRow("two discs") << "DVD"
                                   << "Blu-ray Disc" << false;
        // Unlike kinds of file medium still belong together, as the two discs do in the row above;
        // it is the step from one group to another that makes a selection mixed.
        QTest::newRow("two files") << "Video-CD"
                                   << "DivX" << false;
        QTest::newRow("disc and file") << "DVD"
                                       << "MKV" << true;
        QTest::newRow("tape and disc") << "Video"
                                       << "DVD" << true;
        // An empty name finds no medium, so the entry's key becomes NULL. No medium next to a disc
        // counts as mixed.
        QTest::newRow("none and disc") << ""
                                       << "DVD" << true;
        // Media in neither the disc nor the file group are mixed with each other when they differ,
        // whereas two equal tapes above are not.
        QTest::newRow("two outside both groups") << "CD"
                                                 << "LP" << true;
    }
    void mixedMedia()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, mixed);
        auto setMedium = [&](int id, const QString &medium) {
            return exec(QStringLiteral("UPDATE tblVideoMain SET nMedium = (SELECT ID FROM "
                                       "tblMedium WHERE Medium = '%1' COLLATE NOCASE LIMIT 1) "
                                       "WHERE ID = %2")
                            .arg(medium)
                            .arg(id));
        };
        QVERIFY(setMedium(1, first));
        QVERIFY(setMedium(2, second));
        open();
        // Entry 1 is loaded first; the panel's disc and file fields follow its medium when the
        // selection is not mixed.
        selectRowOf(QStringLiteral("1"));
        selectRows({"1", "2"});
        view->MultiChange();
        QVERIFY(view->multiChangeActive());
        QCOMPARE(view->multiChangeMixed(), mixed);
        // A mixed selection locks both the disc type and the channels. Otherwise each is open just
        // when the panel shows a disc or its file properties.
        QCOMPARE(view->cboDVDTyp->isEnabled(), !mixed && view->isDVD());
        QCOMPARE(view->txtKanäle->isEnabled(), !mixed && !view->fraDateiEigenschaften->isHidden());
        // The title is locked and the genre open in any multi-change, mixed or not.
        QVERIFY(!view->txtTitel->isEnabled());
        QVERIFY(view->cboGenre->isEnabled());
    }

    // One selected row is no multi-change; a load without changes ends the
    // mode quietly.
    void modeOnlyWithSeveralRows()
    {
        open();
        selectRows({"1"});
        // With one row the call has no effect: the mode stays off and no status text is sent, so
        // the list compared at the end holds the texts of the second try alone.
        view->MultiChange();
        QVERIFY(!view->multiChangeActive());
        QVERIFY(statusTexts.isEmpty());
        selectRows({"1", "2"});
        view->MultiChange();
        QVERIFY(view->multiChangeActive());
        // Loading another entry leaves the mode. Nothing was edited, so nothing is saved; the
        // empty status text ends the display and the title is open again.
        selectRowOf(QStringLiteral("4"));
        QVERIFY(!view->multiChangeActive());
        QCOMPARE(statusTexts, (QStringList{"MultiChange aktiv", ""}));
        QVERIFY(view->txtTitel->isEnabled());
    }

    // Cancel after the first entry: that one is written, the others stay,
    // and the mode, its log and its window are gone.
    void multiChangeCancelled()
    {
        // Presses Cancel when one entry is done. The entries follow the grid's order 1, 2, 4, so
        // entry 1 has its new genre and the other two are still to come.
        auto *pump = new CancellingPump(1);
        Services::setEvents(pump);
        open();
        selectRows({"1", "2", "4"});
        view->MultiChange();
        view->cboGenre->setEditText(QStringLiteral("Western"));
        view->SaveChanges();
        QVERIFY(pump->pressed);
        // The run asked for exactly one pause, of 1500 ms. The pump recorded it and returned at
        // once.
        QCOMPARE(pump->waited, QList<int>{1500});
        const QString genre = QStringLiteral(
            "SELECT IFNULL((SELECT VideoGenre FROM tblVideoGenre WHERE ID = nVideoGenre), '-') "
            "FROM tblVideoMain WHERE ID = %1");
        QCOMPARE(cell(genre.arg(1)), QStringLiteral("Western"));
        QCOMPARE(cell(genre.arg(2)), QStringLiteral("Ärztedrama"));
        QCOMPARE(cell(genre.arg(4)), QStringLiteral("-"));
        QVERIFY(!view->multiChangeActive());
        QVERIFY(view->multiChangeLog().isEmpty());
        QVERIFY(noProgressWindow());
        // A cancel also drops the edit in the panel, so no later save can write the genre into the
        // current entry.
        QVERIFY(!view->dataChanged());
    }

    // A save writes only what the user changed: the columns he did not
    // change keep their stored values exactly, NULLs (Alien and Dune have
    // no size, data rate, qualities or channels), a release date stored
    // with its time or in another form, and a rating with a fraction; in a
    // save of the title and in a multi-change of the genre.
    void unchangedColumnsKeepTheirStoredValues_data()
    {
        QTest::addColumn<QString>("releaseDate");
        QTest::addColumn<bool>("multi");
        // Two forms of one day: one with a time, one in German order. Reading either into a date
        // field and writing it back would give another text than the stored one.
        for (const char *date : {"2014-05-13 00:00:00", "13.05.2014"}) {
            QTest::newRow(QByteArray("title saved, date ") + date) << date << false;
            QTest::newRow(QByteArray("genre multi-change, date ") + date) << date << true;
        }
    }
    void unchangedColumnsKeepTheirStoredValues()
    {
        QFETCH(QString, releaseDate);
        QFETCH(bool, multi);
        // Set on entries 1 and 4, which the case saves. The 7.5 would lose its fraction if the
        // panel's rating were written back as a whole number.
        QVERIFY(exec(QStringLiteral("UPDATE tblVideoMain SET DVDVÖ = '%1', Bewertung = 7.5 "
                                    "WHERE ID IN (1, 4)")
                         .arg(releaseDate)));
        // Another row of Alien's genre: Alien keeps its own.
        QVERIFY(exec(QStringLiteral(
            "INSERT INTO tblVideoGenre (ID, VideoGenre) VALUES (800, 'Weltraumhorror')")));
        const QString changed = multi ? QStringLiteral("nVideoGenre") : QStringLiteral("Filmtitel");
        // Lists an entry's columns with storage type and value, as in \"Bewertung: real 7.5\",
        // leaving out the one column the case changes. A change of type alone would be noticed
        // too.
        auto stored = [&](const char *id) {
            return StoredRow::of(g_conMainDB, QStringLiteral("tblVideoMain"),
                                 QString::fromLatin1(id), {changed});
        };
        const QStringList alien = stored("1"), dune = stored("4");
        // Checks the starting point: entry 4 really holds a NULL size and a rating with a
        // fraction, or keeping them would prove nothing.
        QVERIFY(dune.contains(QStringLiteral("Dateigrösse: null NULL")));
        QVERIFY(dune.contains(QStringLiteral("Bewertung: real 7.5")));
        open();
        if (multi) {
            selectRows({"1", "4"});
            view->MultiChange();
            QVERIFY(view->multiChangeActive());
            view->cboGenre->setEditText(QStringLiteral("Western"));
        } else {
            for (const char *id : {"1", "4"}) {
                // Loading the second entry saves the first.
                selectRowOf(QString::fromLatin1(id));
                // setText() does not send textEdited(), which Qt keeps for typing; the case sends
                // it so that the view sees a user's edit.
                view->txtTitel->setText(view->txtTitel->text() + QStringLiteral(" II"));
                emit view->txtTitel->textEdited(view->txtTitel->text());
            }
        }
        // In the title rows this saves entry 4; entry 1 was saved when entry 4 was loaded.
        view->SaveChanges();
        QVERIFY(!view->dataChanged());
        const QString genre = QStringLiteral(
            "SELECT IFNULL((SELECT VideoGenre FROM tblVideoGenre WHERE ID = nVideoGenre), '-') || "
            "'|' || Filmtitel FROM tblVideoMain WHERE ID = %1");
        // Each entry has to show the changed column and still hold the other: the genre run keeps
        // the titles, the title run keeps the genres.
        QCOMPARE(cell(genre.arg(1)), multi ? QStringLiteral("Western|Alien")
                                           : QStringLiteral("Weltraumhorror|Alien II"));
        QCOMPARE(cell(genre.arg(4)),
                 multi ? QStringLiteral("Western|Dune") : QStringLiteral("-|Dune II"));
        QCOMPARE(stored("1"), alien);
        QCOMPARE(stored("4"), dune);
    }

    // Keys the panel's lists do not offer, as a catalogue of an older
    // version or another program holds them (a medium of the audio lists,
    // codecs whose rows are gone): a save of the title keeps them, and the
    // stored disc flag, which follows the medium only when the user picks
    // one; a picked medium replaces the key it shows nothing of.
    void keysTheListsDoNotOfferAreKept_data()
    {
        // `stored` is put into the UPDATE as its SET list. 9001 and 9002 are codec keys without a
        // row of their own.
        QTest::addColumn<QString>("stored");   // what the entry holds before the save
        QTest::addColumn<QString>("pick");     // the medium the user picks ("" none)
        QTest::addColumn<QString>("expected"); // medium|IsDVD|video codec|audio codec after it
        const QString lp = QStringLiteral("nMedium = (SELECT ID FROM tblMedium WHERE Medium = "
                                          "'LP'), IsDVD = 0, nVideoCodec = 9001");
        QTest::newRow("audio medium") << lp << ""
                                      << "LP|0|9001|NULL";
        QTest::newRow("audio medium of an entry marked a disc")
            << "nMedium = (SELECT ID FROM tblMedium WHERE Medium = 'Audio-CD'), IsDVD = -1"
            << ""
            << "Audio-CD|-1|NULL|NULL";
        // A file medium marked as a disc: the flag -1 does not fit the medium but is kept, because
        // the user picks none.
        QTest::newRow("disc flag its medium does not give")
            << "nMedium = (SELECT ID FROM tblMedium WHERE Medium = 'AVI'), IsDVD = -1"
            << ""
            << "AVI|-1|NULL|NULL";
        QTest::newRow("codecs of rows gone") << "nVideoCodec = 9001, nAudioCodec = 9002"
                                             << ""
                                             << "DVD|-1|9001|9002";
        // Picking DVD replaces the medium and sets the flag from 0 to -1. The codec key 9001 was
        // not touched and stays.
        QTest::newRow("medium picked instead of an audio medium") << lp << "DVD"
                                                                  << "DVD|-1|9001|NULL";
    }
    void keysTheListsDoNotOfferAreKept()
    {
        QFETCH(QString, stored);
        QFETCH(QString, pick);
        QFETCH(QString, expected);
        QVERIFY(exec(QStringLiteral("UPDATE tblVideoMain SET %1 WHERE ID = 1").arg(stored)));
        // Names the columns that may differ between the two readings of the row; all the others
        // are compared as stored. Without a pick, medium and flag are among those that must stay.
        const QStringList changed = pick.isEmpty() ? QStringList{"Filmtitel"}
                                                   : QStringList{"Filmtitel", "nMedium", "IsDVD"};
        const QStringList before = StoredRow::of(g_conMainDB, QStringLiteral("tblVideoMain"),
                                                 QStringLiteral("1"), changed);
        open();
        QCOMPARE(view->currentID(), QStringLiteral("1"));
        view->txtTitel->setText(QStringLiteral("Alien II"));
        emit view->txtTitel->textEdited(view->txtTitel->text());
        if (!pick.isEmpty()) {
            QAction *chosen = nullptr;
            // The medium is picked from the menu behind its picture. QVERIFY follows because an
            // action that is not found would leave a null pointer for the signal.
            for (QAction *a : view->imgMedium->menu()->actions()) {
                if (a->text() == pick)
                    chosen = a;
            }
            QVERIFY(chosen);
            // Sends the menu's own signal with the action, as a click on it would, without opening
            // the menu.
            emit view->imgMedium->menu()->triggered(chosen);
        }
        view->SaveChanges();
        QVERIFY(!view->dataChanged());
        QCOMPARE(cell(QStringLiteral(
                     "SELECT IFNULL((SELECT Medium FROM tblMedium WHERE ID = nMedium), 'NULL') "
                     "|| '|' || IsDVD || '|' || IFNULL(nVideoCodec, 'NULL') || '|' || "
                     "IFNULL(nAudioCodec, 'NULL') FROM tblVideoMain WHERE ID = 1")),
                 expected);
        QCOMPARE(cell(QStringLiteral("SELECT Filmtitel FROM tblVideoMain WHERE ID = 1")),
                 QStringLiteral("Alien II"));
        QCOMPARE(StoredRow::of(g_conMainDB, QStringLiteral("tblVideoMain"), QStringLiteral("1"),
                               changed),
                 before);
    }

    // Entries another program deleted after the user chose them are passed
    // over: the run changes all the others, the entries before and after
    // them, and names the gone ones as the grid showed them, in the user's
    // language; its end steps still happen, and a later save of one entry
    // works as before.
    void multiChangePassesOverGoneEntries_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("midRun"); // deleted while the run writes, else before
        QTest::newRow("deleted before the run, German") << false << false;
        QTest::newRow("deleted while the run writes, English") << true << true;
    }
    void multiChangePassesOverGoneEntries()
    {
        QFETCH(bool, english);
        QFETCH(bool, midRun);
        if (english)
            useEnglish();
        DeletingPump *pump = nullptr;
        if (midRun) {
            // Entry 2 goes as soon as entry 1 is done, just before its own turn. Entries 3 and 4
            // are still there and have to be handled after it.
            pump = new DeletingPump(1, QStringLiteral("2"));
            Services::setEvents(pump);
        }
        open();
        selectRows({"1", "2", "3", "4"});
        view->MultiChange();
        QVERIFY(view->multiChangeActive());
        if (!midRun)
            QVERIFY(deleteElsewhere({"2", "3"}));
        view->cboGenre->setEditText(QStringLiteral("Western"));
        // Taken before the save, so that the check for one message more is independent of messages
        // that came earlier.
        const qsizetype shown = fixture->messages->shown.size();
        view->SaveChanges();
        if (pump)
            QVERIFY(pump->done);
        const QString genre = QStringLiteral(
            "SELECT IFNULL((SELECT VideoGenre FROM tblVideoGenre WHERE ID = nVideoGenre), '-') "
            "FROM tblVideoMain WHERE ID = %1");
        QCOMPARE(cell(genre.arg(1)), QStringLiteral("Western"));
        QCOMPARE(cell(genre.arg(2)), QStringLiteral("<none>"));
        // Casablanca is write-protected, when it is still there.
        QCOMPARE(cell(genre.arg(3)),
                 midRun ? QStringLiteral("Ärztedrama") : QStringLiteral("<none>"));
        QCOMPARE(cell(genre.arg(4)), QStringLiteral("Western"));
        QCOMPARE(fixture->messages->shown.size(), shown + 1);
        // The text is the number of entries passed over, then a line for each with title and
        // medium as the grid showed them: 1 for the deletion during the run, 2 for the one before
        // it.
        const QString gone = midRun ? QStringLiteral("1\nBrazil – AVI")
                                    : QStringLiteral("2\nBrazil – AVI\nCasablanca – Video");
        QCOMPARE(fixture->messages->shown.last().text,
                 english ? QStringLiteral("These entries were passed over because another "
                                          "program deleted them meanwhile: ") +
                               gone
                         : QStringLiteral("Diese Einträge wurden übergangen, weil ein anderes "
                                          "Programm sie inzwischen gelöscht hat: ") +
                               gone);
        QVERIFY(!view->multiChangeActive());
        QVERIFY(view->multiChangeLog().isEmpty());
        QVERIFY(noProgressWindow());
        // Four seeded films less one leave 3 and less two leave 2, so Rows() is one more than the
        // entries in the grid.
        QCOMPARE(view->Rows(), midRun ? 4 : 3); // the grid was read again
        QCOMPARE(statusTexts.last(), QString());
        // A plain edit and save after the run; it would fail if the mode, its log or the deleted
        // entries were still held by the view.
        selectRowOf(QStringLiteral("4"));
        view->txtTitel->setText(QStringLiteral("Dune II"));
        emit view->txtTitel->textEdited(view->txtTitel->text());
        view->SaveChanges();
        QCOMPARE(cell(QStringLiteral("SELECT Filmtitel FROM tblVideoMain WHERE ID = 4")),
                 QStringLiteral("Dune II"));
    }

    // ---------------------------------------------------------------- lending

    // The grid lends and returns every selected row, write-protected ones
    // included, each with its history row; a new borrower is added once.
    void lendingOverSelectedRows()
    {
        // The first lambda plays the lending dialog, the second the return dialog. Both hand a new
        // VerleihManager over by the reference to the unique_ptr and return true for confirmed.
        ctlVideo::setLendingDialogs(
            [](std::unique_ptr<VerleihManager> &lending) {
                // The two leading blanks have to be gone when the borrower is stored, as the
                // queries below look for the bare name.
                lending = lendingTo(QStringLiteral("  Bert"));
                return true;
            },
            [](std::unique_ptr<VerleihManager> &giveBack, const QString &, const QString &) {
                giveBack = std::make_unique<VerleihManager>();
                giveBack->setZurück(true);
                ErrPair err;
                giveBack->setVerliehenBis(QStringLiteral("20.02.2026"), err);
                return true;
            });
        open();
        selectRows({"1", "3"});
        view->ShowVerleihManager(false);
        QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM tblLeiher WHERE Person = 'Bert'")),
                 QStringLiteral("1"));
        const QString bert = cell(QStringLiteral("SELECT ID FROM tblLeiher WHERE Person = 'Bert'"));
        for (const char *id : {"1", "3"}) {
            QCOMPARE(cell(QStringLiteral("SELECT nVerliehen FROM tblVideoMain WHERE ID = %1")
                              .arg(QLatin1String(id))),
                     bert);
            // One open history row for each entry and borrower: Zurück = 0 means not yet returned.
            QCOMPARE(
                cell(QStringLiteral("SELECT COUNT(*) FROM tblLeihhistorie WHERE nGeliehen = "
                                    "%1 AND Kategorie = 'Video' AND Zurück = 0 AND nLeiher = %2")
                         .arg(QLatin1String(id), bert)),
                QStringLiteral("1"));
        }
        // The new borrower is announced once for the whole run, not once for each of the two
        // entries.
        QCOMPARE(bidirections, QStringList{"Verliehen"});
        QVERIFY(noProgressWindow());
        QCOMPARE(view->currentID(), QStringLiteral("1"));
        QCOMPARE(view->lblVerliehenAn->text(), QStringLiteral("Bert"));

        // The selection is made again, since the first run reads the grid anew; the return then
        // has to reach both entries once more.
        selectRows({"1", "3"});
        view->ShowVerleihManagerZurück(false);
        QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM tblVideoMain WHERE nVerliehen IS NOT "
                                     "NULL AND ID IN (1, 3)")),
                 QStringLiteral("0"));
        // No open history row is left for either entry: the return closes the row the lending
        // made.
        QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM tblLeihhistorie WHERE Kategorie = "
                                     "'Video' AND nGeliehen IN (1, 3) AND Zurück = 0")),
                 QStringLiteral("0"));
    }

    // A lending over entries of which another program deleted one lends the
    // others and records no lending for the gone one.
    void lendingPassesOverGoneEntries()
    {
        ctlVideo::setLendingDialogs(
            [](std::unique_ptr<VerleihManager> &lending) {
                lending = lendingTo(QStringLiteral("Bert"));
                return true;
            },
            {});
        open();
        selectRows({"1", "2", "4"});
        // Deleted through another connection after the selection, so the view still lists entry 2
        // as chosen.
        QVERIFY(deleteElsewhere({"2"}));
        const qsizetype shown = fixture->messages->shown.size();
        view->ShowVerleihManager(false);
        const QString lent = QStringLiteral(
            "SELECT COUNT(*) FROM tblLeihhistorie h JOIN tblLeiher l ON l.ID = h.nLeiher WHERE "
            "l.Person = 'Bert' AND h.Kategorie = 'Video' AND h.nGeliehen = %1");
        // The three counts are joined as text: one row for entry 1, none for 2, one for 4 gives
        // \"101\".
        QCOMPARE(cell(lent.arg(1)) + cell(lent.arg(2)) + cell(lent.arg(4)), QStringLiteral("101"));
        QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM tblVideoMain v JOIN tblLeiher l ON "
                                     "l.ID = v.nVerliehen WHERE l.Person = 'Bert'")),
                 QStringLiteral("2"));
        QCOMPARE(fixture->messages->shown.size(), shown + 1);
        QCOMPARE(fixture->messages->shown.last().text,
                 QStringLiteral("Diese Einträge wurden übergangen, weil ein anderes Programm sie "
                                "inzwischen gelöscht hat: 1\nBrazil – AVI"));
        QVERIFY(noProgressWindow());
    }

    // The return dialog gets the borrower and due date of one selected row,
    // nothing for several.
    void returnDialogPresets()
    {
        QStringList seen;
        ctlVideo::setLendingDialogs(
            {}, [&](std::unique_ptr<VerleihManager> &, const QString &who, const QString &until) {
                seen << who + QLatin1Char('|') + until;
                return false;
            });
        // Borrower 901 is a seeded one. The due date is stored as 2026-03-01 in the history and
        // reaches the dialog as 01.03.2026.
        QVERIFY(exec(QStringLiteral("UPDATE tblVideoMain SET nVerliehen = 901 WHERE ID = 2")));
        QVERIFY(exec(QStringLiteral("UPDATE tblLeihhistorie SET Bis = '2026-03-01' WHERE "
                                    "Kategorie = 'Video'")));
        open();
        selectRowOf(QStringLiteral("2"));
        view->ShowVerleihManagerZurück(false);
        selectRows({"1", "2"});
        view->ShowVerleihManagerZurück(false);
        // For two selected rows both texts come empty, which leaves just the '|' between them.
        QCOMPARE(seen, (QStringList{"Anna|01.03.2026", "|"}));
    }

    // Cancel after the third row leaves exactly three rows lent.
    void lendingCancelledAfterThirdRow()
    {
        // Four rows are chosen and the press comes when three are done. Entry 3 is write-protected
        // and still among them, since lending does not heed the protection.
        auto *pump = new CancellingPump(3);
        Services::setEvents(pump);
        ctlVideo::setLendingDialogs(
            [](std::unique_ptr<VerleihManager> &lending) {
                lending = lendingTo(QStringLiteral("Anna"));
                return true;
            },
            {});
        open();
        selectRows({"1", "2", "3", "4"});
        view->ShowVerleihManager(false);
        QVERIFY(pump->pressed);
        // 901 is the key of the existing borrower the dialog names, so no new one is added.
        QCOMPARE(cell(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM tblVideoMain "
                                     "WHERE nVerliehen = 901 ORDER BY ID)")),
                 QStringLiteral("1,2,3"));
        // The history has to agree with the entries: three open rows, none for the entry after the
        // cancel.
        QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM tblLeihhistorie WHERE Kategorie = "
                                     "'Video' AND Zurück = 0")),
                 QStringLiteral("3"));
        QVERIFY(noProgressWindow());
    }

    // A pending panel edit is saved before the run and the entry is loaded
    // again after it: the edit stays, the run's borrower is not overwritten.
    void lendingKeepsPendingPanelEdit()
    {
        ctlVideo::setLendingDialogs(
            [](std::unique_ptr<VerleihManager> &lending) {
                lending = lendingTo(QStringLiteral("Carla"));
                return true;
            },
            {});
        open();
        selectRowOf(QStringLiteral("1"));
        // The edit is left unsaved on purpose; ShowVerleihManager() has to save it before it
        // writes the borrower into the same row.
        view->txtTitel->setText(QStringLiteral("Alien – Director's Cut"));
        emit view->txtTitel->textEdited(view->txtTitel->text());
        QVERIFY(view->dataChanged());
        selectRows({"1", "2"});
        view->ShowVerleihManager(false);
        QCOMPARE(cell(QStringLiteral("SELECT Filmtitel FROM tblVideoMain WHERE ID = 1")),
                 QStringLiteral("Alien – Director's Cut"));
        const QString carla =
            cell(QStringLiteral("SELECT ID FROM tblLeiher WHERE Person = 'Carla'"));
        QCOMPARE(cell(QStringLiteral("SELECT nVerliehen FROM tblVideoMain WHERE ID = 1")), carla);
        // The save of the edit selects its entry alone; the run still takes
        // every row that was selected.
        QCOMPARE(cell(QStringLiteral("SELECT nVerliehen FROM tblVideoMain WHERE ID = 2")), carla);
        QCOMPARE(view->cboVerliehen->currentText(), QStringLiteral("Carla"));
        QVERIFY(!view->dataChanged());
        // The panel was loaded again with the new borrower, so a further save must not put the
        // old, empty one back.
        view->SaveChanges();
        QCOMPARE(cell(QStringLiteral("SELECT nVerliehen FROM tblVideoMain WHERE ID = 1")), carla);
    }

    // The panel's lending menu: open for a locked write-protected entry,
    // closed while a lending made in the panel waits for the save.
    void panelLendingMenu()
    {
        ctlVideo::setLendingDialogs(
            [](std::unique_ptr<VerleihManager> &lending) {
                lending = lendingTo(QStringLiteral("Anna"));
                return true;
            },
            {});
        open();
        selectRowOf(QStringLiteral("3"));
        // The panel of entry 3 is locked by its write protection; the menu opens all the same.
        QVERIFY(view->detailsDisabled());
        QVERIFY(view->ShowVerleihMenue(QPoint(10, 10)));
        // The menu is hidden after each opening, so that it does not stay open over the next step.
        view->mnuVerleih->hide();
        selectRowOf(QStringLiteral("1"));
        QVERIFY(view->ShowVerleihMenue(QPoint(10, 10)));
        // An entry that is not lent can be lent but not returned.
        QVERIFY(view->mnuVerleihVerleihen->isEnabled());
        QVERIFY(!view->mnuVerleihZurück->isEnabled());
        view->mnuVerleih->hide();
        // With true the lending comes from the panel and waits for the save, shown by
        // pendingLending(); with false, as in the cases above, it is written for the selected rows
        // at once.
        view->ShowVerleihManager(true);
        QVERIFY(view->pendingLending());
        QCOMPARE(view->lblVerliehenAn->text(), QStringLiteral("Anna"));
        QVERIFY(!view->ShowVerleihMenue(QPoint(10, 10)));
        view->SaveChanges();
        // Only the save writes the borrower into the entry and makes the history row, exactly one.
        QCOMPARE(cell(QStringLiteral("SELECT nVerliehen FROM tblVideoMain WHERE ID = 1")),
                 QStringLiteral("901"));
        QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM tblLeihhistorie WHERE nGeliehen = 1 "
                                     "AND Kategorie = 'Video' AND Zurück = 0")),
                 QStringLiteral("1"));
    }

    // ---------------------------------------------------------------- cover links

    // Linking skips write-protected rows but counts them; cancel after the
    // third row leaves three rows linked; a pending panel edit stays.
    void coverLinksOverSelectedRows_data()
    {
        QTest::addColumn<int>("cancelAfter"); // 0: none
        QTest::addColumn<QString>("linked");
        QTest::newRow("all rows") << 0 << "1,2,4";
        // The third row is entry 3, which is write-protected: it counts as done but is not linked.
        // Cancel after three rows therefore leaves 1 and 2.
        QTest::newRow("cancel after the third") << 3 << "1,2";
    }
    void coverLinksOverSelectedRows()
    {
        QFETCH(int, cancelAfter);
        QFETCH(QString, linked);
        CancellingPump *pump = nullptr;
        if (cancelAfter > 0) {
            pump = new CancellingPump(cancelAfter);
            Services::setEvents(pump);
        }
        QVERIFY(exec(QStringLiteral("INSERT INTO tblCover (ID, Name) VALUES (77, 'Regal A')")));
        // Plays the wizard's choice of an existing cover: option 1, with the key and the name of
        // the row inserted above.
        ctlVideo::setCoverLinkWizard([](ctlVideo::CoverLinkChoice &choice) {
            choice.strCoverID = QStringLiteral("77");
            choice.strCoverName = QStringLiteral("Regal A");
            choice.intCoverLinkOption = 1;
            return true;
        });
        open();
        selectRowOf(QStringLiteral("1"));
        // A title edit is pending when the run starts; it has to be stored, and the panel shows
        // the entry with its new cover afterwards.
        view->txtTitel->setText(QStringLiteral("Alien 1979"));
        emit view->txtTitel->textEdited(view->txtTitel->text());
        selectRows({"1", "2", "3", "4"});
        view->ShowCoverVerknüpfung(false);
        QCOMPARE(cell(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM tblVideoMain "
                                     "WHERE nCover = 77 ORDER BY ID)")),
                 linked);
        QCOMPARE(cell(QStringLiteral("SELECT Filmtitel FROM tblVideoMain WHERE ID = 1")),
                 QStringLiteral("Alien 1979"));
        QCOMPARE(view->currentID(), QStringLiteral("1"));
        QCOMPARE(view->lblCovereintrag->text(), QStringLiteral("Regal A"));
        QVERIFY(noProgressWindow());
        // Checked where a cancel was planned, so that the short list of linked rows cannot come
        // from another cause.
        if (pump)
            QVERIFY(pump->pressed);
    }

    // Removing asks with the cover's name for one row, in general for
    // several; No changes nothing.
    void removingCoverLinks()
    {
        QVERIFY(exec(QStringLiteral("INSERT INTO tblCover (ID, Name) VALUES (77, 'Regal A')")));
        // Links all four films, the protected one too, so that what a removal leaves can be read
        // from the list of IDs.
        QVERIFY(exec(QStringLiteral("UPDATE tblVideoMain SET nCover = 77")));
        open();
        selectRowOf(QStringLiteral("1"));
        // The answer is queued before the call, because the question is asked and answered within
        // it.
        fixture->messages->queueAnswer(Answer::No);
        view->SetOrDeleteCoverLink(false, QString());
        QCOMPARE(
            fixture->messages->shown.last().text,
            QStringLiteral("Wollen Sie die Verknüpfung zum Cover \"Regal A\" wirklich löschen?"));
        QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM tblVideoMain WHERE nCover = 77")),
                 QStringLiteral("4"));
        selectRows({"1", "2", "3"});
        fixture->messages->queueAnswer(Answer::Yes);
        view->SetOrDeleteCoverLink(false, QString());
        QCOMPARE(fixture->messages->shown.last().text,
                 QStringLiteral("Wollen Sie die Verknüpfung zu den Covern wirklich löschen?"));
        // Entries 1 and 2 lose the link. Entry 3 was selected but is write-protected, and 4 was
        // not selected, so both keep it.
        QCOMPARE(cell(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM tblVideoMain "
                                     "WHERE nCover = 77 ORDER BY ID)")),
                 QStringLiteral("3,4"));
        QVERIFY(view->lblCovereintrag->text().isEmpty());
    }

    // The stand-in wizard cancels; a new cover that the cover view did not
    // make links nothing.
    void coverWizardCancelledOrNoCover()
    {
        open();
        selectRows({"1", "2"});
        // No wizard is set here, and the call ends without linking anything.
        view->ShowCoverVerknüpfung(false);
        QCOMPARE(cell(QStringLiteral("SELECT COUNT(*) FROM tblVideoMain WHERE nCover IS NOT NULL")),
                 QStringLiteral("0"));
        ctlVideo::setCoverLinkWizard([](ctlVideo::CoverLinkChoice &choice) {
            // Option 2 asks for a new cover, which the view requests by the CreateCover signal.
            // The lambda below answers with ok = false.
            choice.intCoverLinkOption = 2;
            return true;
        });
        QStringList asked;
        connect(view.get(), &CategoryView::CreateCover, this,
                [&](QString &, QString &typ, QString &, QString &name, bool &ok) {
                    asked << typ << name;
                    ok = false;
                });
        selectRowOf(QStringLiteral("1"));
        view->ShowCoverVerknüpfung(true);
        // The request names the type that belongs to the entry's medium and the film's title as
        // the cover's name.
        QCOMPARE(asked, (QStringList{"DVD", "Alien"}));
        // The refusal leaves no pending change in the panel.
        QVERIFY(!view->dataChanged());
    }

    void coverTypes_data()
    {
        QTest::addColumn<QString>("medium");
        QTest::addColumn<QString>("type");
        // A file medium and a Video-CD both map to a CD cover. The odd letter case in these rows
        // shows that the name is compared without regard to it.
        QTest::newRow("file") << "XviD"
                              << "CD";
        QTest::newRow("video CD") << "super video-cd"
                                  << "CD";
        QTest::newRow("blu-ray lower case") << "blu-ray disc"
                                            << "DVD";
        QTest::newRow("tape") << "Video"
                              << "Video";
        // A medium without a cover type, and no medium at all, give an empty text and not a
        // default type.
        QTest::newRow("other") << "LP"
                               << "";
        QTest::newRow("none") << ""
                              << "";
    }
    void coverTypes()
    {
        QFETCH(QString, medium);
        QFETCH(QString, type);
        QCOMPARE(ctlVideo::MapMedium2CoverType(medium), type);
    }

    // ---------------------------------------------------------------- search

    // A quick-search result list becomes the filter of "Video.User".
    void quickSearchListLandsOnUserNode()
    {
        // The factory hands over a new search object each time, owned by the view as a unique_ptr;
        // the widget it gets becomes the argument of the CategorySearch constructor.
        setCategorySearchFactory([](QWidget *owner) -> std::unique_ptr<CategorySearch> {
            return std::make_unique<ListSearch>(owner);
        });
        open();
        QString tag;
        bool select = false;
        ErrPair err;
        // Fills tag and select through references: the condition to go to and whether the tree
        // should select its node.
        QVERIFY(view->FastSearch(tag, select, err));
        QVERIFY(select);
        QCOMPARE(tag, QStringLiteral("Filmtitel LIKE 'A*'"));
        QCOMPARE(ListSearch::seenModule, QStringLiteral("Video"));
        // The condition is also stored in the user database, not in the catalogue, under the node
        // the tree then selects.
        QCOMPARE(fixture->rows(g_conUserDB, QStringLiteral("SELECT NodeFilter FROM tblTreeMedien "
                                                           "WHERE NodeName = 'Video.User'")),
                 QStringList{"Filmtitel LIKE 'A*'"});
    }

    // "Weitere Filme dieses": the condition on the displayed column, quoted
    // with doubled apostrophes, bare for the year, "= NULL" without a value.
    void quickFilters_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("condition");
        // The genre's name holds two apostrophes. Each is doubled in the condition, so the name
        // Rock'n'Roll becomes 'Rock''n''Roll'.
        QTest::newRow("genre with apostrophe") << int(ctlVideo::QuickFilter::Genre) << "5"
                                               << "Genre = 'Rock''n''Roll'";
        QTest::newRow("year bare") << int(ctlVideo::QuickFilter::Jahr) << "1"
                                   << "Jahr = 1979";
        // An entry without a value gives \"= NULL\" as plain text, without quotes, for a name
        // column and for the year alike.
        QTest::newRow("no age rating") << int(ctlVideo::QuickFilter::FSK) << "1"
                                       << "FSK = NULL";
        QTest::newRow("no year") << int(ctlVideo::QuickFilter::Jahr) << "4"
                                 << "Jahr = NULL";
    }
    void quickFilters()
    {
        QFETCH(int, which);
        QFETCH(QString, entry);
        QFETCH(QString, condition);
        // The genre and a film 5 that uses it are added before open(), so the grid and the panel's
        // list already know them.
        QVERIFY(exec(QStringLiteral("INSERT INTO tblVideoGenre (ID, VideoGenre) VALUES (903, "
                                    "'Rock''n''Roll')")));
        QVERIFY(exec(QStringLiteral("INSERT INTO tblVideoMain (ID, Filmtitel, nVideoGenre) "
                                    "VALUES (5, 'Elvis', 903)")));
        open();
        QStringList shown;
        // The signal carries node and condition by reference; the case keeps both and compares
        // them with the stored filter.
        connect(view.get(), &CategoryView::SelectSpecialTreeNode, this,
                [&](QString &node, QString &filter) { shown << node << filter; });
        selectRowOf(entry);
        view->FastSearchThis(ctlVideo::QuickFilter(which));
        // The condition sent to the tree and the one stored for the node have to be the same text,
        // or a later opening of the node would show another list.
        QCOMPARE(shown, (QStringList{"Video.User", condition}));
        QCOMPARE(fixture->rows(g_conUserDB, QStringLiteral("SELECT NodeFilter FROM tblTreeMedien "
                                                           "WHERE NodeName = 'Video.User'")),
                 QStringList{condition});
    }

    // Another view added a year: the list learns it, the typed year and the
    // changed flag stay.
    void bidirectionKeepsTypedText_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("unchanged entry") << false;
        QTest::newRow("changed entry") << true;
    }
    void bidirectionKeepsTypedText()
    {
        QFETCH(bool, changed);
        open();
        selectRowOf(QStringLiteral("2"));
        if (changed) {
            view->cboJahr->setEditText(QStringLiteral("2001"));
            QVERIFY(view->dataChanged());
        }
        // Written straight to the table, as another view would do it; the panel's list does not
        // know 1888 until Bidirection() is called.
        QVERIFY(exec(QStringLiteral("INSERT INTO tblJahr (Jahr) VALUES (1888)")));
        ErrPair err;
        // The kind is given in small letters and still finds the year list.
        QVERIFY(view->Bidirection(QStringLiteral("jahr"), err));
        QVERIFY(view->cboJahr->findText(QStringLiteral("1888")) >= 0);
        // Entry 2 has no year, so the unchanged panel stays empty. The typed 2001 has to outlast
        // the refilling of the list, which must not count as an edit either.
        QCOMPARE(view->cboJahr->currentText(), changed ? QStringLiteral("2001") : QString());
        QCOMPARE(view->dataChanged(), changed);
        // A kind this view has no list for is no error: the call returns true.
        QVERIFY(view->Bidirection(QStringLiteral("Unbekannt"), err));
    }
};

// Makes the main function that builds the application object and runs the cases; init() and
// cleanup() are called around each of them by Qt's test framework.
QTEST_MAIN(tst_VideoEdit)
#include "tst_videoedit.moc"
