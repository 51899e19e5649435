/*
 * Exercises a grid model, the paged buffer type and the record set that filters and sorts the
 * model, all against a freshly seeded catalogue database for each test run. Data goes in through
 * the model's load calls or through a record set opened on the same connection. The results are
 * then compared with fixed texts, or with a second model filled by the engine's own query. Tests
 * that change data write straight to the tables first and then ask the model or record set to
 * catch up. Functions ending in _data supply the named cases for the test of the same name, which
 * fetches them by column name.
 */
#include "audiofixture.h"

#include "platform/services.h"
#include "views/gridmodel.h"
#include "views/pagedbuffer.h"
#include "views/sqlrecordset.h"

#include <QColor>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>
#include <string>

// The grid model and the record set that sorts and filters it by
// re-querying.
class tst_GridModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so a table that
    // one row creates is not there for the next. The tests that use CREATE TABLE without IF NOT
    // EXISTS depend on that.
    void init()
    {
        fixture.reset(new AudioFixture);
        QVERIFY(fixture->seed());
    }
    // Runs after failed tests too. The old fixture is destroyed here, because reset(new ...) in
    // init() would otherwise construct the new one while the old still existed.
    void cleanup() { fixture.reset(); }

    // Rows are ordered by ID and the seeded keys are 1 to 4, so row r holds the ID r + 1: id(3) is
    // "4" and key "3" is found in row 2. An unknown key gives -1.
    void loadsEveryCellAsText()
    {
        GridModel model;
        ErrPair err;
        QVERIFY(
            model.load(QSqlDatabase::database(g_conMainDB),
                       QStringLiteral("SELECT ID, Songtitel, Interpret, Songlänge FROM AudioMain "
                                      "ORDER BY ID"),
                       {}, err));
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columns(), QStringList({"ID", "Songtitel", "Interpret", "Songlänge"}));
        QCOMPARE(model.text(0, 1), QStringLiteral("Dancing Queen"));
        QCOMPARE(model.text(2, 3), QStringLiteral("00:02:30"));
        QCOMPARE(model.id(3), QStringLiteral("4"));
        QCOMPARE(model.rowOfId(QStringLiteral("3")), 2);
        QCOMPARE(model.rowOfId(QStringLiteral("99")), -1);
        // Out of range and NULL give the empty text.
        QCOMPARE(model.text(4, 0), QString());
        // Without a role argument, data() answers for the display role, which here shows the same
        // text that is stored.
        QCOMPARE(model.data(model.index(2, 2)).toString(), QStringLiteral("Cure"));
    }

    // Yes/no columns of the catalogue read as words in the program's
    // language, also under another name in the statement; the stored value
    // stays what filters compare. A number column keeps its digits.
    void yesNoColumnsShowWords()
    {
        // The row with ID 2 becomes model row 1. It is the one expected to show the word for yes
        // below, while row 0 keeps the seeded value.
        QVERIFY(CommonFixture::exec(g_conMainDB, {"UPDATE tblAudioMain SET Schreibgeschützt = "
                                                  "-1 WHERE ID = 2"}));
        GridModel model;
        ErrPair err;
        const QString sql = QStringLiteral(
            "SELECT ID, Schreibgeschützt, IstCD AS [Is it a CD], Bewertung FROM AudioMain ORDER "
            "BY ID");
        QVERIFY2(model.load(QSqlDatabase::database(g_conMainDB), sql, {}, err),
                 qPrintable(err.strErrDescr));
        // data() gives the word that is shown and text() the stored value: for the same cell one
        // reads "Ja" and the other "-1".
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("Nein"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("Ja"));
        QCOMPARE(model.text(1, 1), QStringLiteral("-1"));
        // Either word will do, since the point is that the alias "Is it a CD" still shows a word
        // instead of digits.
        QVERIFY(model.data(model.index(0, 2)).toString() == QStringLiteral("Ja") ||
                model.data(model.index(0, 2)).toString() == QStringLiteral("Nein"));
        QCOMPARE(model.data(model.index(0, 3)).toString(), model.text(0, 3));

        // The provider receives a text number and the German text to fall back on. It translates
        // only the two numbers for yes and no and hands back the German for the rest.
        Services::setTextProvider([](int number, const QString &german) {
            return number == 64110   ? QStringLiteral("Yes")
                   : number == 64111 ? QStringLiteral("No")
                                     : german;
        });
        // The word is fetched while the provider is set but compared only after it has been taken
        // back. A failing QCOMPARE returns from the function at once and would leave the English
        // provider in place for later tests.
        const QString english = model.data(model.index(1, 1)).toString();
        Services::setTextProvider(nullptr);
        QCOMPARE(english, QStringLiteral("Yes"));
    }

    // Statements read one after the other whose result columns are named
    // alike show a column as yes/no by where it comes from, each time: a
    // number column under the name a yes/no column had before stays digits,
    // prepared anew or kept prepared.
    void yesNoFollowsTheColumnsOrigin()
    {
        const QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        const QString yesNo =
            QStringLiteral("SELECT ID, Schreibgeschützt AS Flag FROM tblAudioMain ORDER BY ID");
        const QString number =
            QStringLiteral("SELECT ID, Bewertung AS Flag FROM tblAudioMain ORDER BY ID");
        // The value -1 looks like a stored yes, but an expression comes from no table column, so
        // it has to stay digits.
        const QString expression =
            QStringLiteral("SELECT ID, -1 AS Flag FROM tblAudioMain ORDER BY ID");
        // Prepared once and loaded again in both rounds, after other statements with the same
        // column names have run in between. The expected kind is the same each time.
        QSqlQuery kept(db);
        QVERIFY(kept.prepare(yesNo));
        for (int round = 0; round < 2; ++round) {
            // The order covers each change that could carry over a wrong kind: yes/no to number,
            // number to expression, expression to yes/no, the same statement twice in a row, and
            // yes/no to number again.
            for (const QString &sql : {yesNo, number, expression, yesNo, yesNo, number}) {
                GridModel model;
                ErrPair err;
                QVERIFY2(model.load(db, sql, {}, err), qPrintable(err.strErrDescr));
                QCOMPARE(model.columns(), QStringList({"ID", "Flag"}));
                // columnKinds() gives a set of flags, so the yes/no bit is masked out before the
                // comparison. Only the first statement may have it set.
                QCOMPARE(bool(model.columnKinds(1) & GridModel::KindYesNo), sql == yesNo);
            }
            GridModel model;
            ErrPair err;
            QVERIFY2(model.load(kept, {}, err), qPrintable(err.strErrDescr));
            QVERIFY(model.columnKinds(1) & GridModel::KindYesNo);
        }
    }

    // Integers are written as digits by the grid itself: the same text the
    // engine gives, at both ends of their range too.
    void integersReadAsTheEngineWritesThem()
    {
        GridModel model;
        ErrPair err;
        // The second column is the engine's own writing of the first and serves as the expected
        // text. The smallest 64-bit integer is built by a subtraction because its digits without
        // the sign exceed the largest one, 9223372036854775807. The values 2.5 and -0.0 put
        // fractions into the same column.
        QVERIFY(model.load(QSqlDatabase::database(g_conMainDB),
                           QStringLiteral("WITH v(x) AS (VALUES (0), (-1), (7), (1234567890123), "
                                          "(-9223372036854775807 - 1), (9223372036854775807), "
                                          "(2.5), (-0.0)) SELECT x, CAST(x AS TEXT) FROM v"),
                           {}, err));
        QCOMPARE(model.rowCount(), 8);
        for (int r = 0; r < model.rowCount(); ++r)
            QCOMPARE(model.text(r, 0), model.text(r, 1));
        // A fixed text as well, so that the check on the lower end of the range does not rest on
        // comparing two columns of the same load.
        QCOMPARE(model.text(4, 0), QStringLiteral("-9223372036854775808"));
    }

    void loadsRowsBeyondManyPages()
    {
        // 20,000 rows of about 120 bytes: pool and offsets grow over many
        // pages while they are read.
        GridModel model;
        ErrPair err;
        // Each row mixes a number, a text padded to 100 digits, NULL, an empty text and a text
        // with a letter outside ASCII. NULL and the empty text both have to read as empty, without
        // shifting the cell that follows them.
        QVERIFY(model.load(QSqlDatabase::database(g_conMainDB),
                           QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                          "FROM n WHERE i < 20000) SELECT i, printf('%0100d', i), "
                                          "NULL, '', 'Ärzte ' || i FROM n"),
                           {}, err));
        QCOMPARE(model.rowCount(), 20000);
        // The first rows, some from the middle and the last one. An offset that went wrong while
        // the storage grew would show in the later ones.
        for (int r : {0, 1, 4095, 9999, 19999}) {
            QCOMPARE(model.id(r), QString::number(r + 1));
            QCOMPARE(model.text(r, 1), QStringLiteral("%1").arg(r + 1, 100, 10, QLatin1Char('0')));
            QCOMPARE(model.text(r, 2), QString());
            QCOMPARE(model.text(r, 3), QString());
            QCOMPARE(model.text(r, 4), QStringLiteral("Ärzte %1").arg(r + 1));
        }
        QCOMPARE(model.rowOfId(QStringLiteral("17000")), 16999);
        // A lower bound on the text alone. In UTF-8, row 20000 has 5 bytes for the number, 100 for
        // the padded one and 12 for "Ärzte 20000", which makes 117; only the rows with one-digit
        // numbers fall just below 110.
        QVERIFY(model.memoryUse() >= 20000 * 110);
        // The rows behind the removed one move up by one: ID 2 is now row 0, and the last row, ID
        // 20000, is now 19998 instead of 19999.
        model.removeRowAt(0);
        QCOMPARE(model.id(0), QStringLiteral("2"));
        QCOMPARE(model.text(19998, 4), QStringLiteral("Ärzte 20000"));
    }

    void pagedBufferEditsAsAVector_data()
    {
        // "at" means nothing to an append, and "newCount" is read only by a replace, where "count"
        // elements make way for "newCount" new ones.
        QTest::addColumn<int>("initial");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("newCount");
        QTest::newRow("append into an empty buffer") << 0 << "append" << 0 << 10 << 0;
        // 4090 + 20 = 4110 elements, so a single append has to pass element 4096.
        QTest::newRow("append across a page") << 4090 << "append" << 0 << 20 << 0;
        // The 4096 elements already there move back by 9000, further than their own length.
        QTest::newRow("insert in front, growing") << 4096 << "insert" << 0 << 9000 << 0;
        QTest::newRow("insert in the middle") << 100 << "insert" << 50 << 7 << 0;
        QTest::newRow("insert at the end") << 100 << "insert" << 100 << 7 << 0;
        QTest::newRow("erase in the middle") << 10000 << "erase" << 4000 << 5000 << 0;
        QTest::newRow("erase everything") << 300 << "erase" << 0 << 300 << 0;
        // The 990 elements behind the replaced range (5000 - 4010) have to move back by 2990,
        // giving 7990 in all.
        QTest::newRow("replace by a longer text") << 5000 << "replace" << 4000 << 10 << 3000;
        // The opposite direction: the tail closes up by 2996, leaving 5000 - 3000 + 4 = 2004
        // elements.
        QTest::newRow("replace by a shorter text") << 5000 << "replace" << 10 << 3000 << 4;
        QTest::newRow("replace by nothing") << 50 << "replace" << 10 << 20 << 0;
        QTest::newRow("replace of equal length") << 50 << "replace" << 10 << 20 << 20;
        // Small buffers live in the heap, large ones in pages of their own.
        QTest::newRow("append from the heap into pages") << 200000 << "append" << 0 << 100000 << 0;
        QTest::newRow("insert from the heap into pages") << 1000 << "insert" << 500 << 400000 << 0;
        QTest::newRow("erase from pages back into the heap")
            << 400000 << "erase" << 10 << 399000 << 0;
    }
    // Makes the same edit on a std::string and on the buffer and expects equal contents. Letters
    // are the values already there and digits the new ones, so an element in the wrong place is
    // easy to tell by its origin.
    void pagedBufferEditsAsAVector()
    {
        QFETCH(int, initial);
        QFETCH(QString, op);
        QFETCH(int, at);
        QFETCH(int, count);
        QFETCH(int, newCount);
        std::string expected;
        for (int i = 0; i < initial; ++i)
            expected.push_back(char('a' + i % 26));
        PagedBuffer<char> buffer;
        // Filled one element at a time, so the buffer's growth through push_back is covered before
        // the edit itself.
        for (char c : expected)
            buffer.push_back(c);
        std::string values;
        // Long enough for either use: an insert or append takes "count" values from it, a replace
        // takes "newCount". In "replace by a longer text" these are 10 and 3000.
        for (int i = 0; i < std::max(count, newCount); ++i)
            values.push_back(char('0' + i % 10));
        if (op == QLatin1String("append")) {
            buffer.append(values.data(), size_t(count));
            expected.append(values, 0, size_t(count));
        } else if (op == QLatin1String("insert")) {
            buffer.insert(size_t(at), values.data(), size_t(count));
            expected.insert(size_t(at), values, 0, size_t(count));
        } else if (op == QLatin1String("erase")) {
            buffer.erase(size_t(at), size_t(count));
            expected.erase(size_t(at), size_t(count));
        } else {
            buffer.replace(size_t(at), size_t(count), values.data(), size_t(newCount));
            expected.replace(size_t(at), size_t(count), values, 0, size_t(newCount));
        }
        // Moved whole, then shrunk to its pages: the values stay.
        PagedBuffer<char> moved(std::move(buffer));
        // The move has to leave the source empty, not merely in some unspecified state.
        QCOMPARE(buffer.size(), size_t(0));
        moved.shrinkToFit();
        // "erase everything" leaves no element, and data() may then be null; the empty literal
        // takes its place for that case.
        QCOMPARE(std::string(moved.data() ? moved.data() : "", moved.size()), expected);
        // The mapped size has to cover the elements and may exceed them by less than 4096 * 16 =
        // 65536 bytes. For the case that shrinks 400000 elements to 1000, the large mapping
        // therefore has to be given back.
        QVERIFY(moved.mappedBytes() >= moved.size());
        QVERIFY(moved.mappedBytes() < moved.size() + 4096 * 16);
    }

    // The second statement names a column that does not exist. The load reports an error, and the
    // four rows of the first load have to be there afterwards, so a failure must not clear the
    // model before the new rows are known to be good.
    void failedLoadKeepsRows()
    {
        GridModel model;
        ErrPair err;
        QVERIFY(model.load(QSqlDatabase::database(g_conMainDB),
                           QStringLiteral("SELECT ID FROM tblAudioMain"), {}, err));
        QVERIFY(!model.load(QSqlDatabase::database(g_conMainDB),
                            QStringLiteral("SELECT Nothing FROM tblAudioMain"), {}, err));
        QVERIFY(err.lngErrNo != 0);
        QCOMPARE(model.rowCount(), 4);
    }

    void appendsOneRowWithoutReload()
    {
        GridModel model;
        SqlRecordSet rs(&model);
        ErrPair err;
        QVERIFY(
            rs.open(g_conMainDB, QStringLiteral("SELECT ID, Songtitel FROM AudioMain"), {}, err));
        // The changed title of ID 1 is a marker: the append must not pick it up, so row 0 still
        // showing the old title proves that only the new row was read.
        QVERIFY(fixture->exec(
            g_conMainDB,
            {QStringLiteral("UPDATE tblAudioMain SET Liedtitel = 'changed' WHERE ID = 1"),
             QStringLiteral("INSERT INTO tblAudioMain (ID, Liedtitel, IsCD, Schreibgeschützt) "
                            "VALUES (5, 'New song', 0, 0)")}));
        // The spies are set up after open(), so they count only the signals of the append and of
        // the edits that follow. A view keeps its selection and scroll position on rowsInserted
        // but loses them on a reset.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QVERIFY(rs.appendRow(QStringLiteral("5"), err));
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.id(4), QStringLiteral("5"));
        QCOMPARE(model.text(4, 1), QStringLiteral("New song"));
        // The rows already there were not read again.
        QCOMPARE(model.text(0, 1), QStringLiteral("Dancing Queen"));
        QCOMPARE(reset.count(), 0);
        QCOMPARE(inserted.count(), 1);
        // An unknown key appends nothing; rows of other columns are refused.
        QVERIFY(rs.appendRow(QStringLiteral("99"), err));
        // The model holds two columns and this statement returns one, so its rows do not fit and
        // the call has to fail with the row count unchanged.
        QVERIFY(!model.appendRows(QSqlDatabase::database(g_conMainDB),
                                  QStringLiteral("SELECT ID FROM tblAudioMain"), {}, err));
        QCOMPARE(model.rowCount(), 5);

        // A saved entry's row is read again in place, longer or shorter.
        QVERIFY(rs.refreshRow(QStringLiteral("1"), 0, err));
        QCOMPARE(model.text(0, 1), QStringLiteral("changed"));
        QVERIFY(fixture->exec(g_conMainDB, {QStringLiteral("UPDATE tblAudioMain SET Liedtitel = "
                                                           "'a much longer title' WHERE ID = 2")}));
        QVERIFY(rs.refreshRow(QStringLiteral("2"), 1, err));
        QVERIFY(!rs.refreshRow(QStringLiteral("2"), 2, err)); // not that row's entry
        // All the rows are collected, not just the changed ones, because a longer title written
        // into row 1 could also damage its neighbours.
        QStringList titles;
        for (int r = 0; r < model.rowCount(); ++r)
            titles << model.id(r) + QLatin1Char('=') + model.text(r, 1);
        QCOMPARE(titles, (QStringList{"1=changed", "2=a much longer title", "3=Boys", "4=Help!",
                                      "5=New song"}));
        QCOMPARE(reset.count(), 0);
    }

    // Column 2 is shaded and column 1 is not. The unshaded cell has to return white itself, not an
    // empty value.
    void shadesTheSortColumn()
    {
        GridModel model;
        ErrPair err;
        QVERIFY(model.load(QSqlDatabase::database(g_conMainDB),
                           QStringLiteral("SELECT ID, Songtitel, Interpret FROM AudioMain"), {},
                           err));
        model.setShadedColumn(2);
        QCOMPARE(model.data(model.index(1, 2), Qt::BackgroundRole).value<QColor>(),
                 QColor(0xE0, 0xE0, 0xE0));
        QCOMPARE(model.data(model.index(1, 1), Qt::BackgroundRole).value<QColor>(),
                 QColor(Qt::white));
    }

    void sortsAndFiltersByRequery_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QString>("sortColumn");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("statement order") << ""
                                         << ""
                                         << "" << QStringList{"1", "2", "3", "4"};
        // Boys (3), Dancing Queen (1) and Help! (4) come in alphabetical order, with ID 2 last.
        QTest::newRow("title ascending") << ""
                                         << "Songtitel"
                                         << "ASC" << QStringList{"3", "1", "4", "2"};
        QTest::newRow("title descending") << ""
                                          << "Songtitel"
                                          << "DESC" << QStringList{"2", "4", "1", "3"};
        QTest::newRow("filter and sort") << "Interpret = 'beatles'"
                                         << "Songtitel"
                                         << "ASC" << QStringList{"4", "2"};
        // The star stands for any run of characters, and the lower-case b also has to find "Boys".
        QTest::newRow("wildcard") << "Songtitel LIKE 'b*'"
                                  << ""
                                  << "" << QStringList{"3"};
        // The doubled apostrophe is one apostrophe inside the text, so everything up to the last
        // quote is a single title that no row has. If the text ended early, OR 1=1 would bring
        // back all four rows.
        QTest::newRow("apostrophe stays data") << "Songtitel = 'x'' OR 1=1 --'"
                                               << ""
                                               << "" << QStringList{};
    }
    // The filter is set before the sort, and the sort has to keep it: "filter and sort" expects
    // two rows in title order. An empty criterion and an empty sort column are valid and leave the
    // statement's own order.
    void sortsAndFiltersByRequery()
    {
        QFETCH(QString, criteria);
        QFETCH(QString, sortColumn);
        QFETCH(QString, order);
        QFETCH(QStringList, ids);
        GridModel model;
        SqlRecordSet rs(&model);
        ErrPair err;
        QVERIFY(rs.open(
            g_conMainDB,
            QStringLiteral("SELECT ID, Songtitel, Interpret FROM AudioMain ORDER BY ID"), {}, err));
        QVERIFY2(rs.setFilter(criteria, err), qPrintable(err.strErrDescr));
        QVERIFY(rs.setSort(sortColumn, order, err));
        QStringList got;
        for (int r = 0; r < model.rowCount(); ++r)
            got << model.id(r);
        QCOMPARE(got, ids);
        // With no filter set, Filter() returns "0" instead of an empty text.
        QCOMPARE(rs.Filter(), criteria.isEmpty() ? QStringLiteral("0") : criteria);
    }

    // The grid sorts the rows it read itself where the order names result
    // columns (a statement's own ORDER BY, a click on a column header). On
    // a table of accents, case, spelt-out letters, NULL, empty text, mixed
    // numbers and texts and many ties, read in an order other than the key's,
    // every row comes where the engine's ORDER BY with the collation puts
    // it: ties as read for the statement's own order, by the key after a
    // click.
    void sortsInTheGridAsTheEngineOrders_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<QString>("sortColumn");
        QTest::addColumn<QString>("order");
        // The groups run from 0 to 4, so the condition holds for every row. It is there so that
        // the engine can read the table through the index on Grp, in an order other than the
        // key's.
        const QString base =
            QStringLiteral("SELECT ID, Name, Mixed, Grp FROM tblOrder WHERE Grp >= 0");
        QTest::newRow("own order") << base + " ORDER BY Name"
                                   << ""
                                   << ""
                                   << "";
        // Two ways of quoting a column name and a descending first term, all of which have to be
        // recognised as plain result columns.
        QTest::newRow("own order descending, two terms")
            << base + " ORDER BY [Name] DESC, \"Mixed\""
            << ""
            << ""
            << "";
        QTest::newRow("own order on numbers and texts") << base + " ORDER BY Mixed DESC;"
                                                        << ""
                                                        << ""
                                                        << "";
        QTest::newRow("own order, filtered") << base + " ORDER BY Name"
                                             << "Grp < 3"
                                             << ""
                                             << "";
        QTest::newRow("click ascending") << base + " ORDER BY Name"
                                         << ""
                                         << "Name"
                                         << "ASC";
        QTest::newRow("click descending, filtered") << base << "Name LIKE '*e*'"
                                                    << "Name"
                                                    << "DESC";
        QTest::newRow("click on numbers and texts") << base + " ORDER BY Name"
                                                    << ""
                                                    << "Mixed"
                                                    << "ASC";
        QTest::newRow("click on the key") << base << ""
                                          << "ID"
                                          << "DESC";
        // Left to the engine: an expression, a column number, a limit.
        QTest::newRow("expression") << base + " ORDER BY lower(Name), ID"
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("column number") << base + " ORDER BY 2"
                                       << ""
                                       << ""
                                       << "";
        // With a limit the order also decides which 30 of the 111 rows come at all, so sorting
        // rows that were already read cannot replace it.
        QTest::newRow("limit") << base + " ORDER BY Name LIMIT 30"
                               << ""
                               << "Mixed"
                               << "DESC";
    }
    void sortsInTheGridAsTheEngineOrders()
    {
        QFETCH(QString, statement);
        QFETCH(QString, criteria);
        QFETCH(QString, sortColumn);
        QFETCH(QString, order);
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        QVERIFY(fillOrderTable(db));
        GridModel model;
        SqlRecordSet rs(&model);
        ErrPair err;
        QVERIFY2(rs.open(g_conMainDB, statement, {}, err), qPrintable(err.strErrDescr));
        QVERIFY2(rs.setFilter(criteria, err), qPrintable(err.strErrDescr));
        QVERIFY2(rs.setSort(sortColumn, order, err), qPrintable(err.strErrDescr));
        // The reference: the record set's current statement with its bound values is run by the
        // engine, filter and order included. The two models then have to agree row by row.
        GridModel engine;
        QVariantList values;
        QVERIFY2(engine.load(db, rs.currentStatement(&values), values, err),
                 qPrintable(err.strErrDescr));
        // Keeps the comparison from passing on empty or tiny results; even the case with a limit
        // has 30 rows.
        QVERIFY(engine.rowCount() > 20);
        // The lines begin with the ID, so two rows that tie on the sort column still count as
        // different when swapped.
        QCOMPARE(rowTexts(model), rowTexts(engine));
    }

    // The rows sorted by the grid alone, against the engine's ORDER BY of
    // the same terms with the collation (the key breaking ties); refused
    // where the engine has to sort.
    void loadSortedSortsAsTheEngine_data()
    {
        // The terms are column names separated by commas, with a leading minus for descending
        // order. "orderBy" is the same order in SQL and stays empty where a refusal is expected.
        QTest::addColumn<QString>("terms");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<bool>("done");
        // The plus changes no value; in SQLite it keeps the term from being served by an index.
        QTest::newRow("text") << "Name,ID"
                              << "Name COLLATE UNOCASE, +ID" << true;
        QTest::newRow("text descending") << "-Name,ID"
                                         << "Name COLLATE UNOCASE DESC, +ID" << true;
        QTest::newRow("numbers, texts and NULL") << "Mixed,ID"
                                                 << "Mixed COLLATE UNOCASE, +ID" << true;
        // There is no key among the terms, so rows equal in group and name have to stay in the
        // order they were read.
        QTest::newRow("two terms, ties as read")
            << "Grp,-Name"
            << "Grp COLLATE UNOCASE, Name COLLATE UNOCASE DESC" << true;
        QTest::newRow("key alone, descending") << "-ID"
                                               << "ID COLLATE UNOCASE DESC" << true;
        QTest::newRow("no such column") << "Nothing"
                                        << "" << false;
        // The column exists, unlike in the case before, but some of its rows hold blobs, which is
        // reason enough to refuse.
        QTest::newRow("a blob") << "Bin,ID"
                                << "" << false;
    }
    void loadSortedSortsAsTheEngine()
    {
        QFETCH(QString, terms);
        QFETCH(QString, orderBy);
        QFETCH(bool, done);
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        QVERIFY(fillOrderTable(db));
        const QString read =
            QStringLiteral("SELECT ID, Name, Mixed, Grp, Bin FROM tblOrder WHERE Grp >= 0");
        QList<GridModel::SortTerm> sortTerms;
        // For example, "-Name,ID" becomes Name descending without regard to case, followed by ID
        // ascending. ID holds only integers, so it makes no difference that the reference for
        // "-ID" names the collation.
        for (const QString &t : terms.split(QLatin1Char(','))) {
            GridModel::SortTerm term;
            term.descending = t.startsWith(QLatin1Char('-'));
            term.column = term.descending ? t.mid(1) : t;
            term.noCase = term.column != QLatin1String("ID");
            sortTerms << term;
        }
        GridModel model;
        ErrPair err;
        // One row from an unrelated statement, so that a refusal can be seen to leave the model as
        // it was.
        QVERIFY(model.load(db, QStringLiteral("SELECT 1 AS ID"), {}, err));
        const GridModel::SortedLoad result = model.loadSorted(db, read, {}, sortTerms, err);
        // A refusal is not an error: it tells the caller to let the engine sort, so the error text
        // has to stay empty. There is no order to compare then, hence the early return.
        if (!done) {
            QVERIFY(result == GridModel::SortedLoad::Refused);
            QCOMPARE(err.strErrDescr, QString());
            // The rows stay.
            QCOMPARE(model.rowCount(), 1);
            return;
        }
        QVERIFY(result == GridModel::SortedLoad::Done);
        GridModel engine;
        QVERIFY2(engine.load(db, read + QStringLiteral(" ORDER BY ") + orderBy, {}, err),
                 qPrintable(err.strErrDescr));
        QCOMPARE(rowTexts(model), rowTexts(engine));
        // Rows keep their place in the order through later edits.
        const QString last = model.id(model.rowCount() - 1);
        // Removing the first row must take it out of the sorted order, not out of the order in
        // which the rows were read; the last row shown therefore stays last.
        model.removeRowAt(0);
        QCOMPARE(model.id(model.rowCount() - 1), last);
    }

    void refusedCriteriaKeepTheRows_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<int>("errNo");
        // The two cases have to be told apart by their error number: a column the result does not
        // have, and criteria that are more than a single condition.
        QTest::newRow("unknown column") << "Nothing = 'a'" << int(GridRecordSet::ItemNotFound);
        QTest::newRow("not translatable")
            << "Songtitel = 'a'; DROP TABLE x" << int(GridRecordSet::InvalidArguments);
    }
    void refusedCriteriaKeepTheRows()
    {
        QFETCH(QString, criteria);
        QFETCH(int, errNo);
        GridModel model;
        SqlRecordSet rs(&model);
        ErrPair err;
        QVERIFY(
            rs.open(g_conMainDB, QStringLiteral("SELECT ID, Songtitel FROM AudioMain"), {}, err));
        // A filter that works comes first and leaves one row. The refused one then has to leave
        // both the filter text and that row untouched.
        QVERIFY(rs.setFilter(QStringLiteral("Songtitel = 'Boys'"), err));
        QVERIFY(!rs.setFilter(criteria, err));
        QCOMPARE(err.lngErrNo, errNo);
        QCOMPARE(rs.Filter(), QStringLiteral("Songtitel = 'Boys'"));
        QCOMPARE(model.rowCount(), 1);
    }

    // Saved rows take new cells at the pool's end and moved, new and
    // removed rows only change the row order; the unused ranges are
    // gathered up now and then. After a long run of such edits on a sorted
    // grid every cell and the order are what a full re-query shows, and the
    // unused ranges do not pile up.
    void editedRowsShowWhatARequeryShows_data()
    {
        // "rows" is the size at the start, "remark" the limit for a remark's length (not reached
        // itself), and "steps" the number of edits.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("remark");
        QTest::addColumn<int>("steps");
        QTest::newRow("small grid, gathered up often") << 12 << 8 << 500;
        QTest::newRow("rows in pages of their own") << 3000 << 300 << 1200;
    }
    void editedRowsShowWhatARequeryShows()
    {
        QFETCH(int, rows);
        QFETCH(int, remark);
        QFETCH(int, steps);
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE tblEdits (ID INTEGER PRIMARY KEY, Titel TEXT, Jahr INTEGER, Bem TEXT)")));
        // A fixed seed repeats the same edits on each run, so a failure can be reproduced.
        QRandomGenerator random(4711);
        const QStringList starts{"Ärger", "apfel", "Zebra", "öl", "Übel", "mond", "Mond", "ß"};
        // One of eight starts that differ in accents and case, then 1 to 39 copies of one letter,
        // since the upper bound is excluded. Many titles thus share their beginning, and the order
        // depends on how the collation treats it.
        auto title = [&] {
            return starts.at(random.bounded(int(starts.size()))) + QLatin1Char(' ') +
                   QString(random.bounded(1, 40), QChar(u'a' + random.bounded(26)));
        };
        // Between 0 and remark - 1 characters, so an empty remark occurs beside the NULL ones
        // inserted below.
        auto remarkText = [&] { return QString(random.bounded(remark), QChar(u'x')); };
        QVERIFY(db.transaction());
        QSqlQuery insert(db);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO tblEdits VALUES (?, ?, ?, ?)")));
        int nextId = 1;
        for (; nextId <= rows; ++nextId) {
            insert.addBindValue(nextId);
            insert.addBindValue(title());
            insert.addBindValue(1950 + random.bounded(70));
            // About a quarter of the remarks are NULL.
            insert.addBindValue(random.bounded(4) == 0 ? QVariant() : QVariant(remarkText()));
            QVERIFY(insert.exec());
        }
        QVERIFY(db.commit());

        GridModel model;
        SqlRecordSet rs(&model);
        ErrPair err;
        QVERIFY(rs.open(g_conMainDB, QStringLiteral("SELECT ID, Titel, Jahr, Bem FROM tblEdits"),
                        {}, err));
        // Sorted by title, so an edit of the title can move its row while an edit of the remark
        // leaves it in place.
        QVERIFY(rs.setSort(QStringLiteral("Titel"), QStringLiteral("ASC"), err));
        // Loads the current statement into a new model and returns its rows together with the
        // memory they take. These are the two yardsticks for the edited model.
        auto requeried = [&] {
            GridModel fresh;
            QVariantList values;
            const QString sql = rs.currentStatement(&values);
            ErrPair e;
            fresh.load(db, sql, values, e);
            return std::make_pair(rowTexts(fresh), fresh.memoryUse());
        };
        // Counts the edits that needed no re-query. More than nine in ten are demanded at the end:
        // over 450 of 500, or over 1080 of 1200.
        int inPlace = 0;
        // One transaction: the edits need not reach the disk one by one.
        QVERIFY(db.transaction());
        for (int step = 1; step <= steps; ++step) {
            // 0 inserts, 1 deletes, 2 to 4 change the title, and 5 to 9 change remark and year. A
            // 1 turns into a title change once half of the starting rows are left, so the grid
            // never runs empty and bounded(rowCount()) below always has a range.
            const int op = random.bounded(10);
            const int picked = random.bounded(model.rowCount());
            QString id = model.id(picked);
            QSqlQuery w(db);
            if (op == 0) {
                // Continues behind the highest key given out so far, so the key of a deleted row
                // is not used again.
                id = QString::number(nextId++);
                QVERIFY(w.prepare(QStringLiteral("INSERT INTO tblEdits VALUES (?, ?, 2000, ?)")));
                w.addBindValue(id);
                w.addBindValue(title());
                w.addBindValue(remarkText());
            } else if (op == 1 && model.rowCount() > rows / 2) {
                QVERIFY(w.prepare(QStringLiteral("DELETE FROM tblEdits WHERE ID = ?")));
                w.addBindValue(id);
            } else if (op < 5) {
                QVERIFY(w.prepare(QStringLiteral("UPDATE tblEdits SET Titel = ? WHERE ID = ?")));
                w.addBindValue(title());
                w.addBindValue(id);
            } else {
                QVERIFY(w.prepare(
                    QStringLiteral("UPDATE tblEdits SET Bem = ?, Jahr = Jahr + 1 WHERE ID = ?")));
                w.addBindValue(remarkText());
                w.addBindValue(id);
            }
            QVERIFY2(w.exec(), qPrintable(w.lastError().text()));
            // The row the caller knows, a wrong one, or none.
            int row =
                step % 3 == 0 ? -1 : (step % 3 == 1 ? picked : (picked + 1) % model.rowCount());
            // One call covers inserted, deleted and changed entries alike; which one it is has to
            // be found out from the key. If it returns false the model may not be up to date, and
            // a full re-query brings it there before the next step.
            if (rs.refreshEntry(id, row, err))
                ++inPlace;
            else
                QVERIFY2(rs.Requery(err), qPrintable(err.strErrDescr));
            // 149 is not a multiple of 3, so the checks fall on all three kinds of row hint: step
            // 149 gave a wrong row, 298 the right one and 447 none. The last step is checked as
            // well.
            if (step % 149 == 0 || step == steps) {
                const auto [expected, freshBytes] = requeried();
                QCOMPARE(rowTexts(model), expected);
                // Unused ranges are gathered up: the rows take a bounded
                // multiple of what a fresh load takes, however many edits.
                QVERIFY2(model.memoryUse() <= 4 * freshBytes + 8192,
                         qPrintable(QStringLiteral("%1 bytes against %2 after %3 edits")
                                        .arg(model.memoryUse())
                                        .arg(freshBytes)
                                        .arg(step)));
            }
        }
        // Undoes the edits of the loop only; the table's first rows were committed before it.
        QVERIFY(db.rollback());
        // Nearly every edit took the in-place path, not a re-query.
        QVERIFY2(inPlace > steps * 9 / 10, qPrintable(QString::number(inPlace)));
    }

    // Each cell keeps the storage type the engine gave it, also in a column
    // whose texts cannot tell the types apart (NULL beside the empty text,
    // the number 10 beside the text '10'), and each fraction its value where
    // the engine's text rounds it (0.1 + 0.2 is written as 0.3, and shown
    // so): after the load, after a row that first mixes a column joins the
    // grid or replaces a row, and after the rows were gathered up.
    void keepsEachCellsType()
    {
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        QSqlQuery q(db);
        // Told and Mixed have no declared type, so SQLite converts nothing on insert, and the
        // number 10 and the text '10' stay different.
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE tblTypes (ID INTEGER, Told, Mixed)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO tblTypes VALUES (1, NULL, 10), (2, 'a', '10'), "
                                      "(3, NULL, ''), (4, 'b', NULL), (5, 'c', 2.5)")));
        GridModel model;
        ErrPair err;
        QVERIFY(model.load(db, QStringLiteral("SELECT * FROM tblTypes ORDER BY ID"), {}, err));
        // Compares each cell of the model with what typeof() says about the same entry in the
        // table. "stage" only names the step in the warning.
        auto check = [&](const char *stage) {
            static const QHash<QString, int> types{{"null", SQLITE_NULL},
                                                   {"integer", SQLITE_INTEGER},
                                                   {"real", SQLITE_FLOAT},
                                                   {"text", SQLITE_TEXT},
                                                   {"blob", SQLITE_BLOB}};
            QSqlQuery t(db);
            // Looked up by ID instead of by position, because the rows are put in places that do
            // not follow the key's order.
            t.prepare(QStringLiteral("SELECT typeof(ID), typeof(Told), typeof(Mixed), Mixed, "
                                     "CAST(Mixed AS TEXT) FROM tblTypes WHERE ID = ?"));
            for (int r = 0; r < model.rowCount(); ++r) {
                t.addBindValue(model.id(r));
                if (!t.exec() || !t.next())
                    return false;
                for (int c = 0; c < 3; ++c) {
                    if (model.cellType(r, c) != types.value(t.value(c).toString())) {
                        qWarning("%s: row %d, column %d: %d, the engine has %s", stage, r, c,
                                 model.cellType(r, c), qPrintable(t.value(c).toString()));
                        return false;
                    }
                }
                // The fraction has to be equal to the last bit, while the text has to be the
                // engine's rounded one. For 0.1 + 0.2 that means a value slightly above 0.3 shown
                // as "0.3".
                if (model.cellType(r, 2) == SQLITE_FLOAT &&
                    (model.fraction(r, 2) != t.value(3).toDouble() ||
                     model.text(r, 2) != t.value(4).toString())) {
                    // 17 significant digits tell any two doubles apart, so a difference hidden by
                    // the shorter text becomes visible.
                    qWarning("%s: row %d: %.17g (%s), the engine has %.17g", stage, r,
                             model.fraction(r, 2), qPrintable(model.text(r, 2)),
                             t.value(3).toDouble());
                    return false;
                }
            }
            return true;
        };
        QVERIFY(check("loaded"));
        // Writes to the table, reads that one row into a model of its own and hands it to
        // putRow(). "from" is the row to replace, or -1 for a new one, and "to" is where it has to
        // stand. The first part that fails ends the chain with false.
        auto save = [&](const QString &write, int id, int from, int to) {
            GridModel one;
            ErrPair e;
            return q.exec(write) &&
                   one.load(db, QStringLiteral("SELECT * FROM tblTypes WHERE ID = %1").arg(id), {},
                            e) &&
                   model.putRow(from, to, one);
        };
        // Told has held NULL and letters so far. From here on it also has an empty text, which
        // must not turn the NULL cells into empty texts or the other way round.
        QVERIFY(save(QStringLiteral("INSERT INTO tblTypes VALUES (6, '', 'x')"), 6, -1, 1));
        QVERIFY(check("a row with the empty text joined"));
        QVERIFY(save(QStringLiteral("INSERT INTO tblTypes VALUES (7, 'd', 0.1 + 0.2)"), 7, -1, 2));
        QVERIFY(check("a fraction the text rounds joined"));
        // ID 1 is still row 0, as the two new rows went in behind it. Its 10 becomes '10': the
        // text stays the same and only the type changes.
        QVERIFY(save(QStringLiteral("UPDATE tblTypes SET Told = '', Mixed = '10' WHERE ID = 1"), 1,
                     0, 3));
        QVERIFY(check("a row replaced and moved"));
        // Long texts written over one row: the unused ones take more than
        // a quarter of the pool from the second on and are gathered up.
        for (int i = 0; i < 8; ++i) {
            // 0.7 * 3 is slightly less than 2.1 but is written as 2.1 too, so going from one to
            // the other changes the value and not the text. The eight rounds run through the list
            // twice.
            static const QStringList values{"NULL", "''", "0.7 * 3", "2.1"};
            QVERIFY(save(QStringLiteral("UPDATE tblTypes SET Told = '%1', Mixed = %2 WHERE ID = 4")
                             .arg(QString(400, QChar(u'a' + i)), values.at(i % values.size())),
                         4, model.rowOfId("4"), 0));
            // Checked after each write, since the other rows' types and fractions have to survive
            // being gathered up as well.
            QVERIFY(check("rows gathered up"));
        }
    }

private:
    // Uses the stored texts, not the words shown for yes/no columns. NULL and the empty text give
    // the same line here; telling them apart is left to keepsEachCellsType().
    static QStringList rowTexts(const GridModel &m)
    {
        QStringList lines;
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList line;
            for (int c = 0; c < m.columnCount(); ++c)
                line << m.text(r, c);
            lines << line.join(QLatin1Char('|'));
        }
        return lines;
    }
    // Names with accents, case, spelt-out letters and exact ties; a column
    // of mixed numbers and texts; a group read through its index, so that
    // rows come in an order other than the key's.
    static bool fillOrderTable(QSqlDatabase &db)
    {
        // Needs a database without the table, which init() provides for each data row. Returns
        // false on a failed statement so that the caller's QVERIFY ends the test.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CREATE TABLE tblOrder (ID INTEGER PRIMARY KEY, Name TEXT, "
                                   "Mixed, Grp INTEGER, Bin BLOB)")) ||
            !q.exec(QStringLiteral("CREATE INDEX tblOrder_Grp ON tblOrder(Grp)")))
            return false;
        // Exact duplicates give true ties. One name spells its first letter as A plus a combining
        // mark instead of a single character, and one starts with a character outside the 16-bit
        // range, which QString holds as two units. The texts "10" and "9" sort as texts, with "10"
        // first.
        const QVariantList names{"Ärzte",
                                 "Zebra",
                                 "Ærø",
                                 "Öl",
                                 "öl",
                                 "OL",
                                 "ol",
                                 "Arzte",
                                 "arzte",
                                 "ARZTE",
                                 QVariant(),
                                 "",
                                 "ß",
                                 "ss",
                                 "SS",
                                 "Straße",
                                 "strasse",
                                 "Ölig",
                                 "Éclair",
                                 "eclair",
                                 "zebra",
                                 "Zebra",
                                 "Aerø",
                                 "aero",
                                 "Œuvre",
                                 "oeuvre",
                                 "Ärzte",
                                 "ärzte",
                                 QString::fromUtf8("A\u0308rzte"),
                                 QString::fromUtf8("\U0001D538bc"),
                                 "Z",
                                 "z",
                                 "10",
                                 "9",
                                 "Zebras",
                                 QVariant(),
                                 ""};
        // 10 and 10.0 are equal as numbers, while "10" is a text. SQLite puts NULL first, then the
        // numbers by value, then the texts, so the grid has to order by type before it compares
        // values.
        const QVariantList mixed{10, 9.5,  "10", "abc", QVariant(), -3,  10.0, "Abc",     "",
                                 2,  "Öl", 2.5,  "ol",  -3.5,       "9", 1e15, QVariant()};
        if (!db.transaction())
            return false;
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO tblOrder VALUES (?, ?, ?, ?, ?)"));
        // 37 names three times over give 111 rows, so each name ties with at least two others.
        const int count = int(names.size()) * 3;
        for (int i = 0; i < count; ++i) {
            // The keys run against the groups' order.
            insert.addBindValue(1000 - (i * 41) % count);
            insert.addBindValue(names.at(i % names.size()));
            // A step of 7 through 17 values gives the repeats of a name different partners: the
            // first name comes in rows 0, 37 and 74 with 10, NULL and the empty text. That makes
            // the second sort term matter.
            insert.addBindValue(mixed.at((i * 7) % mixed.size()));
            insert.addBindValue(i % 5);
            // Rows 0, 9, 18 and so on hold a blob, 13 of the 111, and the others NULL. A sort on
            // this column therefore meets blobs only in some rows.
            insert.addBindValue(i % 9 == 0 ? QVariant(QByteArray("\x01\x02", 2)) : QVariant());
            if (!insert.exec())
                return false;
        }
        return db.commit();
    }

    // Owned here and filled only between init() and cleanup(); outside a running test it is null.
    std::unique_ptr<AudioFixture> fixture;
};

// Provides main(). The class with Q_OBJECT stands in a source file and not in a header, so the
// code moc generates for it has to be included after it.
QTEST_MAIN(tst_GridModel)
#include "tst_gridmodel.moc"
