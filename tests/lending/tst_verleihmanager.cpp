// The lending records: loading and saving one lending, the lists of open
// and closed lendings, and marking rows of the open list as returned.
#include "lendingfixture.h"

#include "common/localehelpers.h"
#include "db/sqlitelayer.h"
#include "db/statementcache.h"
#include "support/savepointtrace.h"

#include <QRegularExpression>

using namespace LendingData;

// Checks the lending records against the database itself. A VerleihManager is given its values,
// and Save either lends an entry or, with Zurück set, closes its open row; the tests then read
// tblLeihhistorie through SQL and compare the rows as text. In that table Zurück is 0 for an open
// row and -1 for a closed one. The tests of LendingReturn::markReturned also compare the marks of
// the lent entries, which must change together with the history. Today stands for 2024-05-15.
class TestVerleihManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<CommonFixture> m_fx;

    // Expected texts go through the conversion that the lending code offers, so the tests do not
    // depend on the date format of the machine.
    static QString shortDate(const QDate &d) { return LendingDates::toShortText(d); }

private slots:
    void init()
    {
        // History rows are addressed by fixed IDs such as 7 and 8 below, which works because each
        // test and each data row starts from a newly filled catalogue.
        m_fx = std::make_unique<CommonFixture>();
        QVERIFY(m_fx->openCatalogue());
        QVERIFY(fill());
    }
    void cleanup()
    {
        m_fx.reset();
        LendingClock::setToday({});
    }

    void loadReadsTheOpenLending_data()
    {
        QTest::addColumn<int>("borrower");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QDate>("von");
        QTest::addColumn<QDate>("bis");
        QTest::newRow("audio track")
            << int(Anna) << "10"
            << "Audio" << true << "Anna" << QDate(2024, 5, 1) << QDate(2024, 5, 15);
        // Audio has an open entry 1 as well, lent to Anna until 2024-05-14, so the category has to
        // decide which lending is read.
        QTest::newRow("same ID, other category")
            << int(Bernd) << "1"
            << "Video" << true << "Bernd" << QDate(2024, 5, 1) << QDate(2024, 5, 16);
        // Track 10 is lent, but to Anna. The borrower is part of the search, so asking for Bernd
        // finds nothing.
        QTest::newRow("other borrower") << int(Bernd) << "10"
                                        << "Audio" << false << QString() << QDate() << QDate();
        // Anna has already returned Video 2, and a closed row must not be taken for the current
        // lending.
        QTest::newRow("closed lending only") << int(Anna) << "2"
                                             << "Video" << false << QString() << QDate() << QDate();
    }
    void loadReadsTheOpenLending()
    {
        QFETCH(int, borrower);
        QFETCH(QString, entry);
        QFETCH(QString, category);
        QFETCH(bool, found);
        QFETCH(QString, person);
        QFETCH(QDate, von);
        QFETCH(QDate, bis);
        VerleihManager v;
        ErrPair err;
        // The count is taken as a starting point, because opening and filling the catalogue may
        // have logged something as well.
        const int logged = m_fx->logEntries();
        QCOMPARE(v.Load(borrower, entry, category, err), found);
        // After a miss the object reads as empty: no person and two invalid dates, for which the
        // data rows pass QString() and QDate().
        QCOMPARE(v.VerliehenAn(), person);
        QCOMPARE(v.vomDate(), von);
        QCOMPARE(v.bisDate(), bis);
        if (found) {
            QCOMPARE(err.lngErrNo, 0);
            QCOMPARE(v.VerliehenBis(), shortDate(bis));
        } else {
            // A miss is reported in three ways: Load returns false, the error pair gets a number
            // and a description that names the class, and the log grows by one entry.
            QCOMPARE(err.lngErrNo, 12345);
            QVERIFY(err.strErrDescr.startsWith(
                QStringLiteral("Kein aktueller Verleihstatus für übergebenen Datensatz")));
            QVERIFY(err.strErrDescr.contains(QStringLiteral("VerleihManager")));
            QCOMPARE(m_fx->logEntries(), logged + 1);
            // Unset dates read as a bare midnight, not as empty texts.
            QCOMPARE(v.VerliehenVom(), QStringLiteral("00:00:00"));
        }
    }

    void datesAreShortDateTexts()
    {
        VerleihManager v;
        ErrPair err;
        // 29 cannot be a month, so a mix-up of day and month would be noticed. The value goes both
        // ways, from text to date and back to text.
        QVERIFY(v.setVerliehenVom(shortDate(QDate(2024, 2, 29)), err));
        QCOMPARE(v.vomDate(), QDate(2024, 2, 29));
        QCOMPARE(v.VerliehenVom(), shortDate(QDate(2024, 2, 29)));
        // A text that is no date is refused with an error, and the due date stays unset instead of
        // getting some default day.
        QVERIFY(!v.setVerliehenBis(QStringLiteral("morgen"), err));
        QCOMPARE(err.lngErrNo, 13);
        QVERIFY(!v.bisDate().isValid());
    }

    // A second lending closes the first (old due date, empty remark) and
    // leaves exactly one open row.
    void lendingAgainClosesTheOpenRow()
    {
        VerleihManager v;
        v.setVomDate(Today);
        // Fourteen days after 2024-05-15 is 2024-05-29, the Bis of the new row below.
        v.setBisDate(Today.addDays(14));
        ErrPair err;
        QVERIFY(v.Save(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Video"), err));
        const QStringList rows = CommonFixture::rows(
            g_conMainDB, QStringLiteral("SELECT nLeiher, Von, Bis, Zurück, Bemerkung FROM "
                                        "tblLeihhistorie WHERE Kategorie = 'Video' AND "
                                        "nGeliehen = 1 ORDER BY ID"));
        // In order of ID: Bernd's row, open until now, closed with its due date of 2024-05-16; a
        // lending that had been closed before; and the new open row. Closing without a remark
        // stores an empty text, while the new row holds NULL.
        QCOMPARE(rows,
                 (QStringList{"2|2024-05-01|2024-05-16|-1|", "3|2024-02-01|2024-02-20|-1|Kratzer",
                              "1|2024-05-15|2024-05-29|0|NULL"}));
        // The audio entry with the same ID keeps its own lending.
        QVERIFY(openRows().contains(QStringLiteral("Audio:1")));
    }

    // Lending many entries (a run over the grid's selection) opens a
    // savepoint for each: its statements are prepared for the first entry
    // and reused, so many entries prepare no more of them than two.
    void lendingManyEntriesPreparesItsSavepointOnce()
    {
        // The trace is installed on the SQLite connection itself, below Qt's SQL classes, so the
        // raw handle is needed.
        sqlite3 *h = SqliteLayer::handle(QSqlDatabase::database(g_conMainDB));
        QVERIFY(h);
        auto traced = [&](int entries, int from) {
            // Emptying the cache gives both runs the same start; otherwise the second would find
            // the statements that the first had prepared.
            StatementCache::clear();
            SavepointTrace trace;
            trace.install(h);
            for (int id = from; id < from + entries; ++id) {
                VerleihManager v;
                v.setVomDate(Today);
                ErrPair err;
                if (!v.Save(QStringLiteral("1"), QString::number(id), QStringLiteral("Video"), err))
                    trace.runs = -1;
            }
            // The trace is a local variable, so it is taken off the connection before the lambda
            // ends and the variable goes away.
            SavepointTrace::remove(h);
            return trace;
        };
        // The runs use the IDs 100 to 101 and 200 to 229. They do not overlap, so no Save has to
        // close a row that another one opened, and the work per entry stays the same.
        const SavepointTrace two = traced(2, 100);
        const SavepointTrace many = traced(30, 200);
        QVERIFY(two.runs > 0);
        // Thirty entries are fifteen times two, so the executed savepoint statements grow with the
        // entries while the newly prepared ones stay level.
        QCOMPARE(many.runs, two.runs * 15);
        QCOMPARE(many.fresh, two.fresh);
        // The pattern takes three-digit IDs that begin with 1 or 2, which leaves out the lent
        // Video:1 of the fixture: 2 + 30 gives 32.
        QCOMPARE(openRows().filter(QRegularExpression(QStringLiteral("^Video:[12]\\d\\d$"))).size(),
                 32);
    }

    void saveWithoutBorrowerWritesNothing()
    {
        const QStringList before = history();
        VerleihManager v;
        ErrPair err;
        // A number set beforehand shows that Save leaves the error pair alone: a missing borrower
        // gives false but is not reported as an error.
        err.lngErrNo = 99;
        QVERIFY(!v.Save(QString(), QStringLiteral("13"), QStringLiteral("Audio"), err));
        QCOMPARE(err.lngErrNo, 99);
        QCOMPARE(history(), before);
    }

    void returnClosesTheRowWithDateAndCleanRemark_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("stored");
        QTest::newRow("apostrophes") << "  Bernd's Kopie  "
                                     << "Bernd's Kopie";
        const QString longRemark = QStringLiteral("  ") + QString(300, QLatin1Char('x'));
        // Blanks are trimmed before the text is cut. Cutting first would keep the two leading
        // blanks among the 255 characters and leave only 253 after trimming.
        QTest::newRow("300 characters") << longRemark << QString(255, QLatin1Char('x'));
    }
    void returnClosesTheRowWithDateAndCleanRemark()
    {
        QFETCH(QString, remark);
        QFETCH(QString, stored);
        VerleihManager v;
        // With Zurück set, Save closes the open row instead of lending, and it needs no borrower;
        // hence the empty first argument below.
        v.setZurück(true);
        v.setBisDate(Today);
        v.setBemerkung(remark);
        ErrPair err;
        QVERIFY(v.Save(QString(), QStringLiteral("1"), QStringLiteral("DVD-Archiv"), err));
        QCOMPARE(v.Bemerkung(), stored);
        // Row 8 is the DVD's lending, due on 2024-05-14; the return day takes the place of that
        // date.
        QCOMPARE(
            CommonFixture::rows(g_conMainDB, QStringLiteral("SELECT Bis, Zurück, Bemerkung FROM "
                                                            "tblLeihhistorie WHERE ID = 8")),
            QStringList{QStringLiteral("2024-05-15|-1|") + stored});
    }

    void returnWithoutOpenRowChangesNothing()
    {
        const QStringList before = history();
        VerleihManager v;
        v.setZurück(true);
        v.setBisDate(Today);
        ErrPair err;
        // Audio 13 has no open lending. Having nothing to close counts as success, so the caller
        // gets true and no row is added.
        QVERIFY(v.Save(QString(), QStringLiteral("13"), QStringLiteral("Audio"), err));
        QCOMPARE(history(), before);
    }

    // Closing the old row and adding the new one stand or fall together.
    void failedLendingKeepsTheOldRowOpen()
    {
        // One failing write has to undo the whole Save. A closed old row without a new one would
        // lose the lending, and a new row beside an open old one would leave the entry lent twice.
        QVERIFY(failWritesTo(7));
        const QStringList before = history();
        VerleihManager v;
        v.setVomDate(Today);
        v.setBisDate(Today);
        ErrPair err;
        QVERIFY(!v.Save(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Video"), err));
        QCOMPARE(err.lngErrNo, 3001);
        QVERIFY(err.strErrDescr.contains(QStringLiteral("injected failure")));
        QCOMPARE(history(), before);
    }

    void openLendings_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("rows");
        // Each text holds ID, category, title, borrower, start and due date. Anna's tracks 10 and
        // 11 of the Blue Album disc share one row under ID 10, while Bernd's track 12 of the same
        // disc has a row of its own.
        const QStringList due = {
            "1|DVD-Archiv|DVD A|O'Brien|2024-05-01|2024-05-14",
            "1|Audio|Green Album - Song A|Anna|2024-05-01|2024-05-14",
            "10|Audio|Blue Album (Audio-CD)|Anna|2024-05-01|2024-05-15",
            "12|Audio|Blue Album (Audio-CD)|Bernd|2024-05-02|2024-05-15",
            "20|Audio|Green Album - Live (Audio-CD)|Bernd|2024-05-01|2024-05-15"};
        // The limit is inclusive: lendings due on 2024-05-15 itself are listed, those due on the
        // 16th only when everything is asked for.
        QTest::newRow("due by today") << false << due;
        QTest::newRow("all") << true
                             << due + QStringList{"21|Audio|Green Album - Other|Bernd|2024-05-01|"
                                                  "2024-05-16",
                                                  "1|Video|Film A|Bernd|2024-05-01|2024-05-16"};
    }
    void openLendings()
    {
        QFETCH(bool, all);
        QFETCH(QStringList, rows);
        // The record set is handed over as a unique_ptr and stays usable after the temporary
        // manager is gone.
        std::unique_ptr<LendingRecordSet> rs = VerleihManager().LoadVerleihStatus(all);
        QVERIFY(rs);
        QCOMPARE(rs->fieldNames(),
                 (QStringList{"ID", "Kategorie", "Titel", "Verliehen an", "Am", "Bis"}));
        QStringList got;
        for (int r = 0; r < rs->rowCount(); ++r) {
            QStringList cells;
            // value() gives the stored form with ISO dates, in contrast to text(), which gives the
            // form shown to the user.
            for (int c = 0; c < rs->columnCount(); ++c)
                cells << rs->value(r, c).toString();
            got << cells.join(QLatin1Char('|'));
        }
        // Sorted by due date, category, title: compare within each day.
        QCOMPARE(got.size(), rows.size());
        for (const QString &row : rows)
            QVERIFY2(got.contains(row), qPrintable(row));
        // ISO dates sort as text in the same order as the days they name, so comparing strings is
        // enough.
        for (int r = 1; r < rs->rowCount(); ++r)
            QVERIFY(rs->value(r - 1, 5).toString() <= rs->value(r, 5).toString());
        // Shown dates are short dates.
        QCOMPARE(rs->text(0, 5), shortDate(QDate(2024, 5, 14)));
    }

    void historyTakesABoundCondition_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QStringList>("ids");
        // Column 0 holds the ID of the lent entry and not that of the history row, so 1 turns up
        // for several categories. The order of the rows is compared too.
        QTest::newRow("whole history")
            << QString() << QVariantList() << QStringList{"1", "1", "2", "1"};
        // The condition names the column by its heading, in double quotes because of the blank;
        // the values fill the question marks.
        QTest::newRow("apostrophe in the value")
            << "\"Verliehen an\" = ?" << QVariantList{"O'Brien"} << QStringList{"1"};
        // Spliced into the SQL text, this value would make the condition true for the whole
        // history. Bound, it is compared as a name, and no borrower has that name.
        QTest::newRow("an injection stays a value")
            << "\"Verliehen an\" = ?" << QVariantList{"x' OR '1'='1"} << QStringList();
    }
    void historyTakesABoundCondition()
    {
        QFETCH(QString, condition);
        QFETCH(QVariantList, values);
        QFETCH(QStringList, ids);
        std::unique_ptr<LendingRecordSet> rs = VerleihManager().LoadHistorie(condition, values);
        QVERIFY(rs);
        QCOMPARE(rs->columnCount(), 8);
        QStringList got;
        for (int r = 0; r < rs->rowCount(); ++r)
            got << rs->value(r, 0).toString();
        QCOMPARE(got, ids);
    }

    void englishCatalogueNamesTheDueColumnUntil()
    {
        // The German catalogue from init is closed before the English one is opened on the same
        // connection name.
        m_fx.reset();
        m_fx = std::make_unique<CommonFixture>();
        QVERIFY(m_fx->openCatalogue(Schema::Language::English));
        QVERIFY(fill());
        QCOMPARE(VerleihManager::dueColumnName(), QStringLiteral("Until"));
        // Finding five rows, as in the German catalogue, shows that the limit on the due date
        // still works under the other column name.
        std::unique_ptr<LendingRecordSet> rs = VerleihManager().LoadVerleihStatus(false);
        QVERIFY(rs);
        QCOMPARE(rs->fieldNames().value(5), QStringLiteral("Until"));
        QCOMPARE(rs->rowCount(), 5);
    }

    // Marking rows returned: which entries come back, and what the history
    // holds afterwards.
    void markReturned_data()
    {
        QTest::addColumn<QList<LendingReturn::Row>>("rows");
        QTest::addColumn<QStringList>("returned");
        const auto row = [](const char *cat, int id, const char *person, QDate von, QDate bis) {
            return LendingReturn::Row{QString::fromUtf8(cat), id, QString::fromUtf8(person), von,
                                      bis};
        };
        const QDate may1(2024, 5, 1);
        QTest::newRow("one DVD") << QList<LendingReturn::Row>{row("DVD-Archiv", 1, "O'Brien", may1,
                                                                  QDate(2024, 5, 14))}
                                 << QStringList{"DVD-Archiv:1"};
        // The rows are passed with Video first, but the expected entries are sorted by category
        // and ID, because they are compared with a query that returns them in this order.
        QTest::newRow("several")
            << QList<LendingReturn::Row>{row("Video", 1, "Bernd", may1, QDate(2024, 5, 16)),
                                         row("Audio", 1, "Anna", may1, QDate(2024, 5, 14))}
            << QStringList{"Audio:1", "Video:1"};
        // The tracks behind Anna's row only, not Bernd's track of the disc.
        QTest::newRow("CD row") << QList<LendingReturn::Row>{row("Audio", 10, "Anna", may1,
                                                                 QDate(2024, 5, 15))}
                                << QStringList{"Audio:10", "Audio:11"};
        // A song whose title ends in "(Audio-CD)" is just that song.
        QTest::newRow("song titled like a CD")
            << QList<LendingReturn::Row>{row("Audio", 20, "Bernd", may1, QDate(2024, 5, 15))}
            << QStringList{"Audio:20"};
    }
    void markReturned()
    {
        QFETCH(QList<LendingReturn::Row>, rows);
        QFETCH(QStringList, returned);
        const QStringList openBefore = openRows();
        const QStringList marksBefore = marks();
        // One manager carries the return day and the remark for the rows passed in; markReturned
        // takes the entries from the rows themselves.
        VerleihManager v;
        v.setZurück(true);
        v.setBisDate(Today);
        v.setBemerkung(QStringLiteral("zurück"));
        ErrPair err;
        QVERIFY(LendingReturn::markReturned(rows, v, err));

        QStringList expectedOpen = openBefore;
        QStringList expectedMarks = marksBefore;
        for (const QString &entry : returned) {
            expectedOpen.removeOne(entry);
            // Marks read like "Audio:1=...". The equals sign is part of the search, or "Audio:1"
            // would also match the mark of "Audio:10".
            int at = 0;
            while (at < expectedMarks.size() &&
                   !expectedMarks.at(at).startsWith(entry + QLatin1Char('=')))
                ++at;
            QVERIFY(at < expectedMarks.size());
            expectedMarks[at] = entry + QStringLiteral("=NULL");
        }
        QCOMPARE(openRows(), expectedOpen);
        QCOMPARE(marks(), expectedMarks);
        // The day and the remark single out the rows closed by this call. An entry closed by
        // mistake, such as Bernd's track 12 along with Anna's disc, would appear here as an extra
        // one.
        const QStringList closedToday = CommonFixture::rows(
            g_conMainDB, QStringLiteral("SELECT Kategorie || ':' || nGeliehen FROM tblLeihhistorie "
                                        "WHERE Zurück = -1 AND Bis = '2024-05-15' AND Bemerkung = "
                                        "'zurück' ORDER BY Kategorie, nGeliehen"));
        QCOMPARE(closedToday, returned);
    }

    // A write that fails halfway leaves every entry lent.
    void failedReturnChangesNothing()
    {
        QVERIFY(failWritesTo(8)); // the DVD's lending row
        const QStringList historyBefore = history();
        const QStringList marksBefore = marks();
        const int logged = m_fx->logEntries();
        VerleihManager v;
        v.setZurück(true);
        v.setBisDate(Today);
        ErrPair err;
        const QDate may1(2024, 5, 1);
        // Anna's disc stands before the DVD, so there is work on tracks 10 and 11 to be taken back
        // when the DVD's row fails.
        QVERIFY(!LendingReturn::markReturned(
            {{QStringLiteral("Audio"), 10, QStringLiteral("Anna"), may1, Today},
             {QStringLiteral("DVD-Archiv"), 1, QStringLiteral("O'Brien"), may1,
              QDate(2024, 5, 14)}},
            v, err));
        QVERIFY(err.strErrDescr.contains(QStringLiteral("injected failure")));
        // The failure is logged once for the whole call, not once for each row.
        QCOMPARE(m_fx->logEntries(), logged + 1);
        QCOMPARE(history(), historyBefore);
        QCOMPARE(marks(), marksBefore);
    }
};

// These tests create no widgets, so an application object without a user interface is enough.
QTEST_GUILESS_MAIN(TestVerleihManager)
#include "tst_verleihmanager.moc"
