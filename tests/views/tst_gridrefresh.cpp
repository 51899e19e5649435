// After a save the grid reads only the saved entry's row where it can: the
// rows, their order and the selection must be exactly what a full re-query
// shows, for every kind of edit.

#include "db/sqlitelayer.h"
#include "maintenance/columnsql.h"
#include "platform/services.h"
#include "runwatch.h"
#include "views/categoryviewbase.h"
#include "views/multichangelog.h"
#include "views/selectedrowsrun.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

const QString Conn = QStringLiteral("refreshTest");

// A category view with the grid of the base; it remembers what it loaded.
class FakeView : public CategoryViewBase
{
public:
    bool InitWithValues(const QString &, const QVariantList &, ErrPair &, bool, bool, bool) override
    {
        return true;
    }
    bool Terminate(bool, ErrPair &) override { return true; }
    bool CreateNew(qint16, NewEntryRequest &) override { return true; }
    void SaveChanges() override {}
    void Search(const QString &, const QString &, bool) override {}
    bool FastSearch(QString &, bool &, ErrPair &) override { return true; }
    void CheckSchreibschutz(bool) override {}

    bool open(const QString &statement, const QString &filter, const QString &sortColumn,
              const QString &sortOrder)
    {
        ErrPair err;
        if (!openGrid(Conn, statement, {}, err))
            return false;
        if (!filter.isEmpty() && !m_recordSet.setFilter(filter, err))
            return false;
        if (!sortColumn.isEmpty()) {
            mlngSortCol = qint32(m_model->columns().indexOf(sortColumn));
            mstrSortOrder = sortOrder;
        }
        RestoreGridSort();
        return true;
    }
    void saved(const QString &id, const QString &select) { afterSave(id, select); }
    void requery(const QString &id) { requeryAndSelect(id); }
    // The multi-change write over the entries, step per entry.
    SelectedRowsRun::Result multiChange(const QStringList &ids, const SelectedRowsRun::Step &step)
    {
        MultiChangeLog log;
        log.setIDs(ids);
        return runMultiChange(log, QString(), QString(), QStringLiteral(" von "), step, {});
    }
    bool filterBy(const QString &criteria)
    {
        ErrPair err;
        return m_recordSet.setFilter(criteria, err);
    }

    QString loaded;
    bool cleared = false;

protected:
    bool loadEntry(const QString &id, ErrPair &) override
    {
        loaded = id;
        cleared = false;
        return true;
    }
    void clearAndDisableDetails() override
    {
        loaded.clear();
        cleared = true;
    }
    bool moduleIsActive() const override { return true; }
    QString countStatement() const override { return {}; }
    void loadFailed(const ErrPair &) override {}
};

// Everything the user sees of the grid.
QStringList snapshot(FakeView &view)
{
    QStringList lines;
    for (int r = 0; r < view.model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < view.model()->columnCount(); ++c)
            cells << view.model()->text(r, c);
        lines << cells.join(QLatin1Char('|'));
    }
    lines << QStringLiteral("current %1, selected %2, loaded %3, cleared %4")
                 .arg(view.currentRow())
                 .arg(view.selectedIDs().join(QLatin1Char(',')), view.loaded)
                 .arg(view.cleared);
    return lines;
}

// The grid's rows alone, without the line of its current and selected rows.
QStringList rowsOf(FakeView &view)
{
    QStringList lines = snapshot(view);
    lines.removeLast();
    return lines;
}

} // namespace

class tst_GridRefresh : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Forty films in tblF whose titles and genres repeat; a film's Ref
    // must name a row of tblP by the end of its transaction.
    static void makeFilms()
    {
        QSqlQuery q(QSqlDatabase::database(Conn));
        QVERIFY(q.exec(QStringLiteral("DROP TABLE IF EXISTS tblF")));
        QVERIFY(q.exec(QStringLiteral("DROP TABLE IF EXISTS tblP")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE tblP (ID INTEGER PRIMARY KEY)")));
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE tblF (ID INTEGER PRIMARY KEY, Titel TEXT, Genre TEXT, Ref INTEGER "
            "REFERENCES tblP(ID) DEFERRABLE INITIALLY DEFERRED)")));
        QVERIFY(q.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
            "INSERT INTO tblF SELECT i, 'Titel ' || (i % 7), CASE i % 3 WHEN 0 THEN 'Drama' "
            "WHEN 1 THEN NULL ELSE 'Krimi' END, NULL FROM n")));
    }
    // Every third film from the second.
    static QStringList filmsOfTheRun()
    {
        QStringList ids;
        for (int i = 2; i <= 40; i += 3)
            ids << QString::number(i);
        return ids;
    }
    // Each film's genre changed. With refused the last one refers to a row
    // that is not there: the commit at the end of the run is refused.
    static SelectedRowsRun::Step genreStep(const QStringList &ids, bool refused)
    {
        return [ids, refused](const QString &id, ErrPair &) {
            QSqlQuery w(QSqlDatabase::database(Conn));
            return w.prepare(QStringLiteral("UPDATE tblF SET Genre = 'G' || (ID % 4), Ref = ? "
                                            "WHERE ID = ?")) &&
                   (w.addBindValue(refused && id == ids.last() ? QVariant(999) : QVariant()),
                    w.addBindValue(id.toInt()), w.exec());
        };
    }

private slots:
    void init()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Conn);
        db.setDatabaseName(m_dir.filePath(QStringLiteral("grid.db")));
        QVERIFY(db.open());
        QVERIFY(SqliteLayer::prepare(db));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("DROP TABLE IF EXISTS tblT")));
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE tblT (ID INTEGER PRIMARY KEY, Titel TEXT, Jahr INTEGER, Genre TEXT)")));
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO tblT VALUES (1, 'Alpha', 1990, 'Drama'), (2, 'beta', 1985, 'Komödie'), "
            "(3, 'Gamma', NULL, 'Drama'), (4, 'delta', 2001, 'Krimi'), (5, 'Echo', 1990, "
            "'Drama'), (6, 'Ähre', 1970, 'Krimi'), (7, 'foxtrot', 1962, NULL)")));
        // Rows read in another order than their keys': the table keeps them
        // as they were written.
        QVERIFY(q.exec(QStringLiteral("DROP TABLE IF EXISTS tblU")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE tblU (ID INTEGER, Name TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO tblU VALUES (5, 'b'), (12, 'a'), (9, 'B'), "
                                      "(1, 'b'), (7, 'A'), (30, 'c')")));
    }

    void cleanup()
    {
        QSqlDatabase::database(Conn).close();
        QSqlDatabase::removeDatabase(Conn);
    }

    void showsWhatAFullRequeryShows_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("sortColumn");
        QTest::addColumn<QString>("sortOrder");
        QTest::addColumn<QString>("edit"); // the save's write; empty: nothing written
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("select"); // the entry selected after it
        QTest::addColumn<bool>("oneRow");    // only the saved row is read

        const QString all = QStringLiteral("SELECT ID, Titel, Jahr, Genre FROM tblT");
        QTest::newRow("sort column changed, moves down")
            << all << ""
            << "Titel"
            << "ASC"
            << "UPDATE tblT SET Titel = 'zulu' WHERE ID = 1"
            << "1"
            << "1" << true;
        QTest::newRow("sort column changed, moves up, descending")
            << all << ""
            << "Titel"
            << "DESC"
            << "UPDATE tblT SET Titel = 'Zeta' WHERE ID = 2"
            << "2"
            << "2" << true;
        QTest::newRow("letter case and umlaut in the sort")
            << all << ""
            << "Titel"
            << "ASC"
            << "UPDATE tblT SET Titel = 'ärger' WHERE ID = 5"
            << "5"
            << "5" << true;
        QTest::newRow("equal years: ties in key order")
            << all << ""
            << "Jahr"
            << "ASC"
            << "UPDATE tblT SET Jahr = 1990 WHERE ID = 4"
            << "4"
            << "4" << true;
        QTest::newRow("year emptied, descending") << all << ""
                                                  << "Jahr"
                                                  << "DESC"
                                                  << "UPDATE tblT SET Jahr = NULL WHERE ID = 2"
                                                  << "2"
                                                  << "2" << true;
        QTest::newRow("another column changed") << all << ""
                                                << "Titel"
                                                << "ASC"
                                                << "UPDATE tblT SET Genre = 'Western' WHERE ID = 3"
                                                << "3"
                                                << "3" << true;
        QTest::newRow("left the filter") << all << "Genre = 'Drama'"
                                         << "Titel"
                                         << "ASC"
                                         << "UPDATE tblT SET Genre = 'Krimi' WHERE ID = 5"
                                         << "5"
                                         << "5" << true;
        QTest::newRow("empty grid after the save") << all << "Jahr = 2001"
                                                   << ""
                                                   << ""
                                                   << "UPDATE tblT SET Jahr = 2002 WHERE ID = 4"
                                                   << "4"
                                                   << "4" << true;
        QTest::newRow("write-protected: nothing written") << all << ""
                                                          << "Jahr"
                                                          << "ASC"
                                                          << ""
                                                          << "6"
                                                          << "6" << true;
        QTest::newRow("saved entry, another one selected")
            << all << ""
            << "Titel"
            << "ASC"
            << "UPDATE tblT SET Titel = 'aaa' WHERE ID = 7"
            << "7"
            << "4" << true;
        QTest::newRow("statement's own order") << all + " ORDER BY Titel"
                                               << ""
                                               << ""
                                               << ""
                                               << "UPDATE tblT SET Titel = 'Charlie' WHERE ID = 6"
                                               << "6"
                                               << "6" << true;
        QTest::newRow("statement's own order, equal values")
            << all + " ORDER BY Genre"
            << ""
            << ""
            << ""
            << "UPDATE tblT SET Genre = 'Drama' WHERE ID = 4"
            << "4"
            << "4" << true;
        QTest::newRow("statement's own order, equal values, descending")
            << all + " ORDER BY Jahr DESC"
            << ""
            << ""
            << ""
            << "UPDATE tblT SET Jahr = 1990 WHERE ID = 7"
            << "7"
            << "7" << true;
        QTest::newRow("statement's own order, equal values, filtered")
            << all + " ORDER BY Genre"
            << "Jahr > 1965"
            << ""
            << ""
            << "UPDATE tblT SET Genre = 'Krimi' WHERE ID = 5"
            << "5"
            << "5" << true;
        QTest::newRow("statement's own order with another collation, equal values")
            << all + " ORDER BY Genre COLLATE NOCASE"
            << ""
            << ""
            << ""
            << "UPDATE tblT SET Genre = 'Drama' WHERE ID = 4"
            << "4"
            << "4" << true;
        QTest::newRow("statement ordered by an expression")
            << all + " ORDER BY Jahr + 1"
            << ""
            << ""
            << ""
            << "UPDATE tblT SET Jahr = 1900 WHERE ID = 4"
            << "4"
            << "4" << true;
        QTest::newRow("statement ordered by an expression, equal values")
            << all + " ORDER BY Jahr / 10 DESC"
            << ""
            << ""
            << ""
            << "UPDATE tblT SET Jahr = 1995 WHERE ID = 7"
            << "7"
            << "7" << true;
        // The engine alone knows where the row goes among equal years.
        QTest::newRow("ordered by a column the grid does not show")
            << "SELECT ID, Titel, Genre FROM tblT ORDER BY Jahr"
            << ""
            << ""
            << ""
            << "UPDATE tblT SET Titel = 'Xaver' WHERE ID = 5"
            << "5"
            << "5" << false;
        QTest::newRow("ordered by an expression of a column the grid does not show")
            << "SELECT ID, Titel, Genre FROM tblT ORDER BY Jahr + 1"
            << ""
            << ""
            << ""
            << "UPDATE tblT SET Jahr = 1900 WHERE ID = 4"
            << "4"
            << "4" << false;
        QTest::newRow("no order, title changed") << all << ""
                                                 << ""
                                                 << ""
                                                 << "UPDATE tblT SET Titel = 'Zulu' WHERE ID = 2"
                                                 << "2"
                                                 << "2" << true;
    }

    void showsWhatAFullRequeryShows()
    {
        QFETCH(QString, statement);
        QFETCH(QString, filter);
        QFETCH(QString, sortColumn);
        QFETCH(QString, sortOrder);
        QFETCH(QString, edit);
        QFETCH(QString, id);
        QFETCH(QString, select);
        QFETCH(bool, oneRow);

        FakeView view;
        QVERIFY(view.open(statement, filter, sortColumn, sortOrder));
        qint32 row = 0;
        QVERIFY(view.GetRowFromID(row, id));
        view.SelSpezificRow(row);
        QCOMPARE(view.loaded, id);
        if (!edit.isEmpty()) {
            QSqlQuery q(QSqlDatabase::database(Conn));
            QVERIFY2(q.exec(edit), qPrintable(edit));
        }

        QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
        view.saved(id, select);
        QCOMPARE(resets.isEmpty(), oneRow);
        const QStringList refreshed = snapshot(view);

        // The same grid read whole.
        FakeView whole;
        QVERIFY(whole.open(statement, filter, sortColumn, sortOrder));
        whole.requery(select);
        QCOMPARE(refreshed, snapshot(whole));
    }

    // Rows equal in the statement's own order follow in key order, however
    // they were read, so that a saved row among equal ones has one place:
    // the save reads only its row and puts it there.
    void equalValuesFollowInKeyOrder_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("loaded"); // the keys in grid order
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("saved"); // the keys after the save

        QTest::newRow("ascending, moves among equal values")
            << "Name"
            << "7,12,1,5,9,30"
            << "UPDATE tblU SET Name = 'a' WHERE ID = 30"
            << "30"
            << "7,12,30,1,5,9";
        QTest::newRow("descending, key still ascending among equal values")
            << "Name DESC"
            << "30,1,5,9,7,12"
            << "UPDATE tblU SET Name = 'B' WHERE ID = 12"
            << "12"
            << "30,1,5,9,12,7";
        QTest::newRow("value unchanged, another column saved")
            << "Name"
            << "7,12,1,5,9,30"
            << "UPDATE tblU SET ID = ID WHERE ID = 5"
            << "5"
            << "7,12,1,5,9,30";
        QTest::newRow("key first in the order") << "ID"
                                                << "1,5,7,9,12,30"
                                                << "UPDATE tblU SET Name = 'z' WHERE ID = 9"
                                                << "9"
                                                << "1,5,7,9,12,30";
    }

    void equalValuesFollowInKeyOrder()
    {
        QFETCH(QString, order);
        QFETCH(QString, loaded);
        QFETCH(QString, edit);
        QFETCH(QString, id);
        QFETCH(QString, saved);
        const QString statement = QStringLiteral("SELECT ID, Name FROM tblU ORDER BY ") + order;
        auto keys = [](FakeView &view) {
            QStringList ids;
            for (int r = 0; r < view.model()->rowCount(); ++r)
                ids << view.model()->id(r);
            return ids.join(QLatin1Char(','));
        };
        FakeView view;
        QVERIFY(view.open(statement, {}, {}, {}));
        QCOMPARE(keys(view), loaded);
        qint32 row = 0;
        QVERIFY(view.GetRowFromID(row, id));
        view.SelSpezificRow(row);
        QSqlQuery q(QSqlDatabase::database(Conn));
        QVERIFY2(q.exec(edit), qPrintable(edit));

        QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
        view.saved(id, id);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(keys(view), saved);
        QCOMPARE(view.rowID(view.currentRow()), id);
        FakeView whole;
        QVERIFY(whole.open(statement, {}, {}, {}));
        whole.requery(id);
        QCOMPARE(snapshot(view), snapshot(whole));
    }

    // Saves one after the other in one grid, as the user makes them: each
    // reads only its row (with the same statement, kept prepared) and the
    // grid is what a full re-query shows, also after the rows' storage was
    // gathered up and after the filter changed between two saves.
    void repeatedSavesShowWhatAFullRequeryShows_data()
    {
        QTest::addColumn<QString>("sortColumn");
        QTest::addColumn<QString>("sortOrder");
        // In turn: "id=Titel" saves a new title, "?criteria" sets a filter.
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("first, middle and last row, each moving")
            << "Titel"
            << "ASC" << QStringList{"6=Mike", "3=Zulu", "7=Anton", "5=Kilo", "1=Yankee", "4=Bravo"};
        QTest::newRow("first, middle and last row, staying")
            << "Titel"
            << "DESC" << QStringList{"7=foxtrott", "5=Echos", "6=Ähren", "7=fox"};
        QTest::newRow("one row over and over, its cells gathered up")
            << "Jahr"
            << "ASC" << QStringList{"3=a",      "3=bb",      "3=ccc",      "3=dddd", "3=eeeee",
                                    "3=ffffff", "3=ggggggg", "3=hhhhhhhh", "2=i",    "3=jjjjjjjjj"};
        QTest::newRow("a filter set between saves")
            << "Titel"
            << "ASC"
            << QStringList{"1=Omega", "?Genre = 'Drama'", "5=Aber", "3=Zett", "?", "2=Quelle"};
        QTest::newRow("no sort") << ""
                                 << "" << QStringList{"1=Zulu", "4=Alpha", "7=Mitte", "1=Ende"};
    }

    void repeatedSavesShowWhatAFullRequeryShows()
    {
        QFETCH(QString, sortColumn);
        QFETCH(QString, sortOrder);
        QFETCH(QStringList, steps);
        const QString all = QStringLiteral("SELECT ID, Titel, Jahr, Genre FROM tblT");
        QString filter;
        FakeView view;
        QVERIFY(view.open(all, filter, sortColumn, sortOrder));
        for (const QString &step : std::as_const(steps)) {
            if (step.startsWith(QLatin1Char('?'))) {
                filter = step.mid(1);
                QVERIFY(view.filterBy(filter));
                continue;
            }
            const QString id = step.section(QLatin1Char('='), 0, 0);
            qint32 row = 0;
            QVERIFY2(view.GetRowFromID(row, id), qPrintable(step));
            view.SelSpezificRow(row);
            QSqlQuery q(QSqlDatabase::database(Conn));
            QVERIFY(q.prepare(QStringLiteral("UPDATE tblT SET Titel = ? WHERE ID = ?")));
            q.addBindValue(step.section(QLatin1Char('='), 1));
            q.addBindValue(id.toInt());
            QVERIFY(q.exec());

            QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
            view.saved(id, id);
            QVERIFY2(resets.isEmpty(), qPrintable(step));
            FakeView whole;
            QVERIFY(whole.open(all, filter, sortColumn, sortOrder));
            whole.requery(id);
            QCOMPARE(snapshot(view), snapshot(whole));
        }
    }

    // A grid sorted on two or three columns, as the sort dialog orders it:
    // a save reads only its row and puts it among the rows equal in the
    // first levels by the next ones (each with its own direction and the
    // case- and accent-blind comparison, the CD number numbers first and by
    // value), then by the key.
    void severalSortLevelsPlaceTheRow_data()
    {
        QTest::addColumn<QString>("sortText");
        // In turn: "id:Column=value" ("NULL" empties the cell).
        QTest::addColumn<QStringList>("steps");
        const QStringList steps{"4:Bem=nur die Bemerkung",
                                "6:Titel=arger",
                                "2:Jahr=1990",
                                "8:Titel=NULL",
                                "3:Jahr=NULL",
                                "1:Titel=Zebra",
                                "7:Jahr=2001",
                                "5:Titel=ärger",
                                "9:Bem=a",
                                "2:CDNr=10",
                                "6:CDNr=B",
                                "4:CDNr=NULL",
                                "9:CDNr=2",
                                "5:CDNr=02"};
        QTest::newRow("two levels") << "Jahr, Titel" << steps;
        QTest::newRow("two levels, the second descending") << "Jahr ASC, Titel DESC" << steps;
        QTest::newRow("three levels, the first descending") << "Jahr DESC, Titel, Bem" << steps;
        QTest::newRow("three levels, the last descending") << "Titel, Jahr, Bem DESC" << steps;
        QTest::newRow("CD number, then title") << "CDNr, Titel" << steps;
        QTest::newRow("title, then CD number descending") << "Titel, CDNr DESC" << steps;
    }

    void severalSortLevelsPlaceTheRow()
    {
        QFETCH(QString, sortText);
        QFETCH(QStringList, steps);
        QSqlDatabase db = QSqlDatabase::database(Conn);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("DROP TABLE IF EXISTS tblL")));
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE tblL (ID INTEGER, Jahr INTEGER, Titel TEXT, Bem TEXT, CDNr TEXT)")));
        // Few years, titles equal but for case and accents and CD numbers
        // (texts, numbers among them), written against the keys' order.
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO tblL VALUES (9, 1990, 'Ärger', 'b', '1'), (3, 2001, 'zebra', 'a', '2'), "
            "(7, 1990, 'Arger', 'a', '1'), (1, 1990, 'arger', 'b', '10'), "
            "(8, 2001, 'Zebra', 'b', 'A'), (2, 1985, 'Ärger', 'a', '1'), "
            "(6, 2001, 'Mond', 'a', NULL), (4, 1990, 'Arger', 'a', '9'), "
            "(5, 1985, 'mond', 'b', '2')")));
        const QString statement =
            QStringLiteral("SELECT ID, Jahr, Titel, Bem, CDNr FROM tblL ORDER BY ") +
            ColumnSql::orderByOf(sortText, true);
        FakeView view;
        QVERIFY(view.open(statement, {}, {}, {}));
        for (const QString &step : std::as_const(steps)) {
            const QString id = step.section(QLatin1Char(':'), 0, 0);
            const QString column =
                step.section(QLatin1Char(':'), 1).section(QLatin1Char('='), 0, 0);
            const QString value = step.section(QLatin1Char('='), 1);
            qint32 row = 0;
            QVERIFY2(view.GetRowFromID(row, id), qPrintable(step));
            view.SelSpezificRow(row);
            QSqlQuery w(db);
            QVERIFY(w.prepare(QStringLiteral("UPDATE tblL SET %1 = ? WHERE ID = ?").arg(column)));
            w.addBindValue(value == QLatin1String("NULL")    ? QVariant()
                           : column == QLatin1String("Jahr") ? QVariant(value.toInt())
                                                             : QVariant(value));
            w.addBindValue(id.toInt());
            QVERIFY(w.exec());

            QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
            view.saved(id, id);
            QVERIFY2(resets.isEmpty(), qPrintable(step));
            QCOMPARE(view.rowID(view.currentRow()), id);
            FakeView whole;
            QVERIFY(whole.open(statement, {}, {}, {}));
            whole.requery(id);
            QCOMPARE(snapshot(view), snapshot(whole));
        }
    }

    // Columns as a user's catalogue fills them: a place that is NULL, the
    // empty text (cleared once) or a text; a value that holds integers,
    // fractions (0.3 beside 0.1 + 0.2, which the engine writes alike),
    // texts, NULL and the empty text side by side; a picture that is a blob
    // in one row. Sorted on them by a click on the header, by the sort
    // dialog on several levels, or by the statement's own order with
    // another collation, each way round: every save reads only its row (no
    // reset, no layout change) and puts it where the engine's fresh query of
    // the grid's statement puts it, also where only the cell's type or the
    // digits past the written ones changed (NULL to '', the text '10' to the
    // number 10, 0.3 to 0.1 + 0.2).
    void mixedColumnsPlaceTheRow_data()
    {
        QTest::addColumn<QString>("order"); // the statement's own ORDER BY
        QTest::addColumn<QString>("sortColumn");
        QTest::addColumn<QString>("sortOrder");

        QTest::newRow("place, header, ascending") << ""
                                                  << "Ort"
                                                  << "ASC";
        QTest::newRow("place, header, descending") << ""
                                                   << "Ort"
                                                   << "DESC";
        QTest::newRow("value, header, ascending") << ""
                                                  << "Wert"
                                                  << "ASC";
        QTest::newRow("value, header, descending") << ""
                                                   << "Wert"
                                                   << "DESC";
        QTest::newRow("place, then title") << ColumnSql::orderByOf("Ort, Titel", false) << ""
                                           << "";
        QTest::newRow("value descending, then place")
            << ColumnSql::orderByOf("Wert DESC, Ort", false) << ""
            << "";
        QTest::newRow("place descending, value, title descending")
            << ColumnSql::orderByOf("Ort DESC, Wert, Titel DESC", false) << ""
            << "";
        QTest::newRow("byte order, then value descending") << "Ort COLLATE BINARY, Wert DESC"
                                                           << ""
                                                           << "";
        QTest::newRow("letter case ignored, descending") << "Wert COLLATE NOCASE DESC"
                                                         << ""
                                                         << "";
        QTest::newRow("picture, header, descending") << ""
                                                     << "Bild"
                                                     << "DESC";
        QTest::newRow("picture, then value descending")
            << ColumnSql::orderByOf("Bild, Wert DESC", false) << ""
            << "";
    }

    void mixedColumnsPlaceTheRow()
    {
        QFETCH(QString, order);
        QFETCH(QString, sortColumn);
        QFETCH(QString, sortOrder);
        QSqlDatabase db = QSqlDatabase::database(Conn);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("DROP TABLE IF EXISTS tblM")));
        // Wert has no type of its own: each value keeps the one it was
        // written with.
        QVERIFY(q.exec(
            QStringLiteral("CREATE TABLE tblM (ID INTEGER, Titel TEXT, Ort TEXT, Wert, Bild)")));
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO tblM VALUES (9, 'Ida', NULL, 'Abc', NULL), (1, 'Anna', NULL, 3, NULL), "
            "(2, 'bert', '', 0.1 + 0.2, NULL), (3, 'Cäsar', 'Bonn', '10', NULL), "
            "(4, 'dora', NULL, 10, NULL), (5, 'Emil', 'berlin', 'abc', NULL), "
            "(6, 'Fritz', '', NULL, NULL), (7, 'gustav', 'Ärzte', '', NULL), "
            "(8, 'Hans', 'bonn', -1, NULL), (10, 'Jan', 'Köln', 10.0, NULL), "
            "(11, 'Karl', 'Ulm', 0.3, x'00ff')")));
        // In turn: "id:Column=value"; NULL, '' (the empty text), #number,
        // x (a blob).
        const QStringList steps{"4:Ort=''",
                                "2:Ort=NULL",
                                "6:Ort=aachen",
                                "5:Ort=''",
                                "1:Wert=10",
                                "3:Wert=#10",
                                "8:Wert=''",
                                "6:Wert=#2.5",
                                "7:Wert=NULL",
                                "1:Wert=#0.30000000000000004",
                                "11:Wert=#0.30000000000000004",
                                "2:Wert=#0.3",
                                "9:Wert=#-7",
                                "2:Titel=Zeno",
                                "11:Bild=NULL",
                                "4:Ort=Bonn",
                                "3:Bild=x",
                                "10:Ort=NULL",
                                "5:Wert=#3.0",
                                "1:Ort=''",
                                "3:Ort=NULL"};
        const QString statement =
            QStringLiteral("SELECT ID, Titel, Ort, Wert, Bild FROM tblM") +
            (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order);
        FakeView view;
        QVERIFY(view.open(statement, {}, sortColumn, sortOrder));
        // The keys in the order of the engine's fresh query of the grid.
        auto engineOrder = [&] {
            QVariantList values;
            QSqlQuery fresh(db);
            fresh.prepare(view.recordSet()->currentStatement(&values));
            for (const QVariant &v : std::as_const(values))
                fresh.addBindValue(v);
            QStringList keys;
            if (fresh.exec()) {
                while (fresh.next())
                    keys << fresh.value(0).toString();
            }
            return keys;
        };
        auto gridOrder = [&] {
            QStringList keys;
            for (int r = 0; r < view.model()->rowCount(); ++r)
                keys << view.model()->id(r);
            return keys;
        };
        QCOMPARE(gridOrder(), engineOrder());
        for (const QString &step : steps) {
            const QString id = step.section(QLatin1Char(':'), 0, 0);
            const QString column =
                step.section(QLatin1Char(':'), 1).section(QLatin1Char('='), 0, 0);
            const QString value = step.section(QLatin1Char('='), 1);
            qint32 row = 0;
            QVERIFY2(view.GetRowFromID(row, id), qPrintable(step));
            view.SelSpezificRow(row);
            QSqlQuery w(db);
            QVERIFY(w.prepare(QStringLiteral("UPDATE tblM SET %1 = ? WHERE ID = ?").arg(column)));
            if (value == QLatin1String("NULL"))
                w.addBindValue(QVariant());
            else if (value == QLatin1String("''"))
                w.addBindValue(QString(""));
            else if (value == QLatin1String("x"))
                w.addBindValue(QByteArray("\x01\x02", 2));
            else if (value.startsWith(QLatin1Char('#')) && value.contains(QLatin1Char('.')))
                w.addBindValue(value.mid(1).toDouble());
            else if (value.startsWith(QLatin1Char('#')))
                w.addBindValue(value.mid(1).toLongLong());
            else
                w.addBindValue(value);
            w.addBindValue(id.toInt());
            QVERIFY(w.exec());

            QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
            QSignalSpy layouts(view.model(), &QAbstractItemModel::layoutChanged);
            view.saved(id, id);
            QVERIFY2(resets.isEmpty() && layouts.isEmpty(), qPrintable(step));
            QCOMPARE(view.rowID(view.currentRow()), id);
            const QStringList expected = engineOrder();
            QVERIFY2(expected.size() == 11, qPrintable(step));
            QCOMPARE(gridOrder(), expected);
            FakeView whole;
            QVERIFY(whole.open(statement, {}, sortColumn, sortOrder));
            whole.requery(id);
            QCOMPARE(snapshot(view), snapshot(whole));
        }
    }

    // A run over many entries (a multi-change, a lending, a delete) ends
    // with the grid as a full re-query shows it, reading only the rows of
    // its entries: an entry changed behind the grid's back, not in the run,
    // still shows what the grid read before. Rows stay, move in the sort,
    // leave the filter or go with their entries; the entry that was
    // current is current again.
    void runReadsOnlyItsEntriesRows_data()
    {
        QTest::addColumn<QString>("order"); // the statement's own ORDER BY
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("sortColumn");
        QTest::addColumn<QString>("sortOrder");
        QTest::addColumn<QString>("write"); // each entry's write, ? its key
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("leave");       // entries leave the grid
        QTest::addColumn<bool>("multiChange"); // the multi-change's run, else a plain one

        const QStringList spread{"3", "8", "13", "21", "30", "17"};
        QTest::newRow("statement's order, values change")
            << ""
            << ""
            << ""
            << ""
            << "UPDATE tblR SET Genre = 'Western' WHERE ID = ?" << spread << false << false;
        QTest::newRow("header sort, the rows move")
            << ""
            << ""
            << "Jahr"
            << "ASC"
            << "UPDATE tblR SET Jahr = 2100 - Jahr - ID WHERE ID = ?" << spread << false << false;
        QTest::newRow("titles descending, the rows move")
            << ""
            << ""
            << "Titel"
            << "DESC"
            << "UPDATE tblR SET Titel = 'Ärger ' || (ID % 4) WHERE ID = ?" << spread << false
            << false;
        QTest::newRow("two levels of the statement's order")
            << ColumnSql::orderByOf("Genre, Jahr DESC", false) << ""
            << ""
            << ""
            << "UPDATE tblR SET Genre = NULL, Jahr = Jahr + 1 WHERE ID = ?" << spread << false
            << false;
        QTest::newRow("entries leave the filter") << ""
                                                  << "Genre = 'Drama'"
                                                  << "Titel"
                                                  << "ASC"
                                                  << "UPDATE tblR SET Genre = 'Krimi' WHERE ID = ?"
                                                  << QStringList{"12", "4", "28"} << true << false;
        QTest::newRow("entries deleted, header sort")
            << ""
            << ""
            << "Titel"
            << "ASC"
            << "DELETE FROM tblR WHERE ID = ?" << spread << true << false;
        QTest::newRow("entries deleted, statement's order")
            << ""
            << ""
            << ""
            << ""
            << "DELETE FROM tblR WHERE ID = ?" << spread << true << false;
        QTest::newRow("multi-change, header sort, the rows move")
            << ""
            << ""
            << "Jahr"
            << "DESC"
            << "UPDATE tblR SET Jahr = 1979 + ID % 3 WHERE ID = ?" << spread << false << true;
        QTest::newRow("multi-change, entries leave the filter")
            << ""
            << "Genre = 'Drama'"
            << ""
            << ""
            << "UPDATE tblR SET Genre = NULL WHERE ID = ?" << QStringList{"20", "8"} << true
            << true;
    }

    void runReadsOnlyItsEntriesRows()
    {
        QFETCH(QString, order);
        QFETCH(QString, filter);
        QFETCH(QString, sortColumn);
        QFETCH(QString, sortOrder);
        QFETCH(QString, write);
        QFETCH(QStringList, ids);
        QFETCH(bool, leave);
        QFETCH(bool, multiChange);
        QSqlDatabase db = QSqlDatabase::database(Conn);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("DROP TABLE IF EXISTS tblR")));
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE tblR (ID INTEGER PRIMARY KEY, Titel TEXT, Jahr INTEGER, Genre TEXT, "
            "Bem TEXT)")));
        // Titles and years that repeat, a genre now and then missing.
        QVERIFY(q.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
            "INSERT INTO tblR SELECT i, CASE i % 3 WHEN 0 THEN 'alpha' WHEN 1 THEN 'Beta' "
            "ELSE 'gamma' END || ' ' || (i % 7), 1980 + i % 5, CASE i % 4 WHEN 0 THEN 'Drama' "
            "WHEN 1 THEN 'Krimi' WHEN 2 THEN NULL ELSE 'Komödie' END, 'b' || i FROM n")));
        const QString statement =
            QStringLiteral("SELECT ID, Titel, Jahr, Genre, Bem FROM tblR") +
            (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order);
        FakeView view;
        QVERIFY(view.open(statement, filter, sortColumn, sortOrder));
        qint32 row = 0;
        QVERIFY(view.GetRowFromID(row, ids.first()));
        view.SelSpezificRow(row);
        // The entry changed behind the grid: the first row not in the run.
        QString behind;
        for (int r = 0; r < view.model()->rowCount() && behind.isEmpty(); ++r) {
            if (!ids.contains(view.model()->id(r)))
                behind = view.model()->id(r);
        }
        QVERIFY(q.exec(QStringLiteral("UPDATE tblR SET Bem = 'changed' WHERE ID = ") + behind));

        const SelectedRowsRun::Step step = [&](const QString &id, ErrPair &) {
            QSqlQuery w(QSqlDatabase::database(Conn));
            return w.prepare(write) && (w.addBindValue(id.toInt()), w.exec());
        };
        QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
        SelectedRowsRun::Result result;
        if (multiChange) {
            result = view.multiChange(ids, step);
        } else {
            SelectedRowsRun::Options options;
            options.connection = Conn;
            SelectedRowsRun runner(&view);
            result = runner.run(ids, options, step);
        }
        QVERIFY(result.ok());
        QCOMPARE(int(result.done), int(ids.size()));

        QVERIFY(view.GetRowFromID(row, behind));
        QCOMPARE(view.model()->text(row - 1, 4), QStringLiteral("b") + behind);
        if (!leave)
            QVERIFY(resets.isEmpty());
        // The first row where the entry that was current went.
        if (view.GetRowFromID(row, ids.first()))
            QCOMPARE(view.currentRow(), row);
        else
            QCOMPARE(view.currentRow(), 1);
        // Apart from that entry the grid is what a fresh query gives.
        QVERIFY(q.exec(QStringLiteral("UPDATE tblR SET Bem = 'b' || ID WHERE ID = ") + behind));
        FakeView whole;
        QVERIFY(whole.open(statement, filter, sortColumn, sortOrder));
        QCOMPARE(rowsOf(view), rowsOf(whole));
    }

    // A run costs its own rows and no more: however many of its rows move
    // in the sort, the grid's keys are read as often as for a run of two
    // entries, the grid is not read again, and it ends as a fresh query
    // shows it (rows moved next to one another among equal values too).
    void runReadsTheKeysAsOftenForManyEntriesAsForTwo_data()
    {
        QTest::addColumn<QString>("order"); // the statement's own ORDER BY
        QTest::addColumn<QString>("sortColumn");
        QTest::addColumn<QString>("sortOrder");
        QTest::addColumn<QString>("write"); // each entry's write, ? its key
        QTest::addColumn<bool>("multiChange");
        QTest::newRow("multi-change, sorted on the changed column")
            << ""
            << "Genre"
            << "ASC"
            << "UPDATE tblR SET Genre = 'G' || (ID % 5) WHERE ID = ?" << true;
        QTest::newRow("run, sorted descending on the changed column")
            << ""
            << "Jahr"
            << "DESC"
            << "UPDATE tblR SET Jahr = 2000 - ID % 7 WHERE ID = ?" << false;
        QTest::newRow("multi-change, the statement's order on the changed column")
            << ColumnSql::orderByOf("Genre, Titel", false) << ""
            << ""
            << "UPDATE tblR SET Genre = 'Z' || (ID % 3), Titel = 'T' WHERE ID = ?" << true;
        QTest::newRow("run, sorted on another column")
            << ""
            << "Titel"
            << "ASC"
            << "UPDATE tblR SET Genre = 'anders' WHERE ID = ?" << false;
    }

    void runReadsTheKeysAsOftenForManyEntriesAsForTwo()
    {
        QFETCH(QString, order);
        QFETCH(QString, sortColumn);
        QFETCH(QString, sortOrder);
        QFETCH(QString, write);
        QFETCH(bool, multiChange);
        QSqlDatabase db = QSqlDatabase::database(Conn);
        QSqlQuery q(db);
        const QString statement =
            QStringLiteral("SELECT ID, Titel, Jahr, Genre FROM tblR") +
            (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order);
        // The keys read in a run over the entries, on a fresh table.
        auto scansOf = [&](const QStringList &ids, int &resets) {
            q.exec(QStringLiteral("DROP TABLE IF EXISTS tblR"));
            q.exec(QStringLiteral("CREATE TABLE tblR (ID INTEGER PRIMARY KEY, Titel TEXT, "
                                  "Jahr INTEGER, Genre TEXT)"));
            q.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                "INSERT INTO tblR SELECT i, 'Titel ' || (i % 9), 1980 + i % 11, CASE i % 3 "
                "WHEN 0 THEN 'Drama' WHEN 1 THEN NULL ELSE 'Krimi' END FROM n"));
            FakeView view;
            if (!view.open(statement, QString(), sortColumn, sortOrder))
                return -1;
            qint32 row = 0;
            view.GetRowFromID(row, ids.first());
            view.SelSpezificRow(row);
            const SelectedRowsRun::Step step = [&](const QString &id, ErrPair &) {
                QSqlQuery w(QSqlDatabase::database(Conn));
                return w.prepare(write) && (w.addBindValue(id.toInt()), w.exec());
            };
            QSignalSpy reset(view.model(), &QAbstractItemModel::modelReset);
            const int before = view.model()->keyScans();
            SelectedRowsRun::Result result;
            if (multiChange) {
                result = view.multiChange(ids, step);
            } else {
                SelectedRowsRun::Options options;
                options.connection = Conn;
                SelectedRowsRun runner(&view);
                result = runner.run(ids, options, step);
            }
            const int scans = view.model()->keyScans() - before;
            resets = int(reset.size());
            if (!result.ok() || result.done != ids.size())
                return -1;
            FakeView whole;
            if (!whole.open(statement, QString(), sortColumn, sortOrder))
                return -1;
            const QStringList shown = rowsOf(view);
            const QStringList fresh = rowsOf(whole);
            if (shown != fresh) {
                qWarning("grid: %s\nfresh: %s", qPrintable(shown.join(QLatin1Char(' '))),
                         qPrintable(fresh.join(QLatin1Char(' '))));
                return -1;
            }
            return scans;
        };
        QStringList many;
        for (int i = 1; i <= 60; i += 2)
            many << QString::number(i);
        int resets = 0;
        const int forTwo = scansOf({"1", "3"}, resets);
        QVERIFY(forTwo >= 0);
        QCOMPARE(resets, 0);
        const int forMany = scansOf(many, resets);
        QVERIFY(forMany >= 0);
        QCOMPARE(resets, 0);
        QCOMPARE(forMany, forTwo);
    }

    // A run placing its rows in a grid sorted on texts (in the program's
    // collation or in byte order) or on whole numbers compares their cells
    // without a statement per comparison, and the grid ends as a fresh
    // query shows it.
    void runComparesTextsAndWholeNumbersWithoutStatements_data()
    {
        QTest::addColumn<QString>("order"); // the statement's own ORDER BY
        QTest::addColumn<QString>("sortColumn");
        QTest::addColumn<QString>("sortOrder");
        QTest::addColumn<QString>("write"); // each entry's write, ? its key
        QTest::newRow("multi-change, sorted on the changed text")
            << ""
            << "Genre"
            << "ASC"
            << "UPDATE tblC SET Genre = CASE ID % 5 WHEN 0 THEN 'ärger' WHEN 1 THEN 'Ärger' "
               "WHEN 2 THEN 'drama' WHEN 3 THEN 'Drama' ELSE 'Drama' END WHERE ID = ?";
        QTest::newRow("multi-change, sorted descending on whole numbers")
            << ""
            << "Jahr"
            << "DESC"
            << "UPDATE tblC SET Jahr = CASE WHEN ID % 4 = 0 THEN -ID ELSE 1990 + ID % 3 END "
               "WHERE ID = ?";
        QTest::newRow("multi-change, the statement's order in bytes, then numbers")
            << "Genre COLLATE BINARY, Jahr DESC"
            << ""
            << ""
            << "UPDATE tblC SET Genre = CASE ID % 3 WHEN 0 THEN 'b' WHEN 1 THEN 'B' ELSE 'bb' "
               "END, Jahr = ID % 4 WHERE ID = ?";
    }

    void runComparesTextsAndWholeNumbersWithoutStatements()
    {
        QFETCH(QString, order);
        QFETCH(QString, sortColumn);
        QFETCH(QString, sortOrder);
        QFETCH(QString, write);
        QSqlDatabase db = QSqlDatabase::database(Conn);
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("DROP TABLE IF EXISTS tblC")));
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE tblC (ID INTEGER PRIMARY KEY, Titel TEXT, Jahr INTEGER, Genre TEXT)")));
        QVERIFY(q.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 80) "
            "INSERT INTO tblC SELECT i, 'Titel ' || (i % 9), CASE WHEN i % 10 = 0 THEN NULL "
            "ELSE 1980 + i % 11 END, CASE i % 4 WHEN 0 THEN 'Drama' WHEN 1 THEN NULL WHEN 2 "
            "THEN 'krimi' ELSE 'Äther' END FROM n")));
        const QString statement =
            QStringLiteral("SELECT ID, Titel, Jahr, Genre FROM tblC") +
            (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order);
        FakeView view;
        QVERIFY(view.open(statement, QString(), sortColumn, sortOrder));
        QStringList ids;
        for (int i = 1; i <= 80; i += 2)
            ids << QString::number(i);
        const SelectedRowsRun::Step step = [&](const QString &id, ErrPair &) {
            QSqlQuery w(QSqlDatabase::database(Conn));
            return w.prepare(write) && (w.addBindValue(id.toInt()), w.exec());
        };
        int comparisons = 0;
        sqlite3 *h = SqliteLayer::handle(db);
        sqlite3_trace_v2(
            h, SQLITE_TRACE_STMT,
            [](unsigned, void *context, void *, void *text) {
                if (QByteArray(static_cast<const char *>(text)).startsWith("SELECT CASE WHEN ?1"))
                    ++*static_cast<int *>(context);
                return 0;
            },
            &comparisons);
        const SelectedRowsRun::Result result = view.multiChange(ids, step);
        sqlite3_trace_v2(h, 0, nullptr, nullptr);
        QVERIFY(result.ok());
        QCOMPARE(int(result.done), int(ids.size()));
        FakeView whole;
        QVERIFY(whole.open(statement, QString(), sortColumn, sortOrder));
        QCOMPARE(rowsOf(view), rowsOf(whole));
        QCOMPARE(comparisons, 0);
    }

    // A run reads the grid row of each entry right after it wrote it,
    // while the entry's pages are still in the engine's cache, once for
    // each entry, and none of them after its last commit; the grid then
    // shows what a fresh query shows. Where a commit is refused (a
    // reference the catalogue does not hold) the rows read show nothing
    // stored: the grid shows the entries as they stayed.
    void runReadsEachRowAsItsEntryIsWritten_data()
    {
        QTest::addColumn<bool>("multiChange");
        QTest::addColumn<QString>("sortColumn");
        QTest::addColumn<bool>("refused");
        QTest::newRow("run, sorted on the changed column") << false << "Genre" << false;
        QTest::newRow("multi-change, sorted on another column") << true << "Titel" << false;
        QTest::newRow("multi-change, sorted on the changed column") << true << "Genre" << false;
        QTest::newRow("run, its commit refused") << false << "Genre" << true;
        QTest::newRow("multi-change, its commit refused") << true << "Titel" << true;
    }

    void runReadsEachRowAsItsEntryIsWritten()
    {
        QFETCH(bool, multiChange);
        QFETCH(QString, sortColumn);
        QFETCH(bool, refused);
        QSqlDatabase db = QSqlDatabase::database(Conn);
        QSqlQuery q(db);
        makeFilms();
        const QString statement = QStringLiteral("SELECT ID, Titel, Genre FROM tblF");
        FakeView view;
        QVERIFY(view.open(statement, QString(), sortColumn, QStringLiteral("ASC")));
        const QStringList ids = filmsOfTheRun();
        const SelectedRowsRun::Step step = genreStep(ids, refused);
        struct Trace
        {
            int reads = 0;
            int readsAfterCommit = 0;
        } trace;
        sqlite3 *h = SqliteLayer::handle(db);
        sqlite3_trace_v2(
            h, SQLITE_TRACE_STMT,
            [](unsigned, void *context, void *, void *text) {
                auto *t = static_cast<Trace *>(context);
                const QByteArray sql(static_cast<const char *>(text));
                if (sql.startsWith("COMMIT")) {
                    t->readsAfterCommit = 0;
                } else if (sql.startsWith("SELECT * FROM (SELECT ID, Titel, Genre FROM tblF")) {
                    ++t->reads;
                    ++t->readsAfterCommit;
                }
                return 0;
            },
            &trace);
        SelectedRowsRun::Result result;
        if (multiChange) {
            result = view.multiChange(ids, step);
        } else {
            SelectedRowsRun::Options options;
            options.connection = Conn;
            options.commitInterval = 60 * 1000;
            SelectedRowsRun runner(&view);
            result = runner.run(ids, options, step);
        }
        sqlite3_trace_v2(h, 0, nullptr, nullptr);
        QCOMPARE(result.ok(), !refused);
        QCOMPARE(int(result.done), refused ? 0 : int(ids.size()));
        if (!refused) {
            QCOMPARE(trace.reads, int(ids.size()));
            QCOMPARE(trace.readsAfterCommit, 0);
        }
        QCOMPARE(q.exec(QStringLiteral("SELECT COUNT(*) FROM tblF WHERE Genre LIKE 'G_'")) &&
                         q.next()
                     ? q.value(0).toInt()
                     : -1,
                 refused ? 0 : int(ids.size()));
        FakeView whole;
        QVERIFY(whole.open(statement, QString(), sortColumn, QStringLiteral("ASC")));
        QCOMPARE(rowsOf(view), rowsOf(whole));
    }

    // A multi-change that ends within its first pause works out the grid's
    // refresh (the rows placed, the current entry found) while the pause
    // lasts: after the pause the grid's keys are not searched. The grid
    // shows nothing of the run before its commit, and a Cancel within the
    // pause or a refused commit leave it as a fresh query shows it, the
    // entry that was current selected again.
    void multiChangeWorksOutItsRefreshWithinThePause_data()
    {
        QTest::addColumn<QString>("sortColumn");
        QTest::addColumn<QString>("ending"); // stored, refused, cancelled
        QTest::newRow("sorted on the changed column, stored") << "Genre"
                                                              << "stored";
        QTest::newRow("sorted on another column, stored") << "Titel"
                                                          << "stored";
        QTest::newRow("statement's order, stored") << ""
                                                   << "stored";
        QTest::newRow("sorted on the changed column, commit refused") << "Genre"
                                                                      << "refused";
        QTest::newRow("sorted on the changed column, cancelled in the pause") << "Genre"
                                                                              << "cancelled";
    }

    void multiChangeWorksOutItsRefreshWithinThePause()
    {
        QFETCH(QString, sortColumn);
        QFETCH(QString, ending);
        makeFilms();
        const QString statement = QStringLiteral("SELECT ID, Titel, Genre FROM tblF");
        FakeView view;
        QVERIFY(view.open(statement, QString(), sortColumn, QStringLiteral("ASC")));
        const QStringList ids = filmsOfTheRun();
        // The current entry is one the run moves.
        qint32 row = 0;
        QVERIFY(view.GetRowFromID(row, ids.at(3)));
        view.SelSpezificRow(row);
        const QStringList before = rowsOf(view);
        const bool refused = ending == QLatin1String("refused");
        const SelectedRowsRun::Step step = genreStep(ids, refused);
        // At the pause's end the grid is noted.
        auto *pause = new PauseUntilDone;
        pause->cancel = ending == QLatin1String("cancelled");
        QStringList atPauseEnd;
        int scansAtPauseEnd = -1;
        pause->atEnd = [&] {
            atPauseEnd = rowsOf(view);
            scansAtPauseEnd = view.model()->keyScans();
        };
        Services::setEvents(pause);
        const auto restore = qScopeGuard([] { Services::setEvents(new QtEventPump); });
        const SelectedRowsRun::Result result = view.multiChange(ids, step);
        QCOMPARE(result.ok(), !refused);
        QCOMPARE(result.cancelled, ending == QLatin1String("cancelled"));
        QCOMPARE(int(result.done), ending == QLatin1String("stored") ? int(ids.size()) : 0);
        QCOMPARE(atPauseEnd, before);
        if (ending == QLatin1String("stored"))
            QCOMPARE(view.model()->keyScans(), scansAtPauseEnd);
        FakeView whole;
        QVERIFY(whole.open(statement, QString(), sortColumn, QStringLiteral("ASC")));
        QCOMPARE(rowsOf(view), rowsOf(whole));
        if (ending != QLatin1String("stored"))
            QCOMPARE(rowsOf(view), before);
        QVERIFY(view.GetRowFromID(row, ids.at(3)));
        QCOMPARE(view.currentRow(), row);
        QCOMPARE(view.loaded, ids.at(3));
    }

    // The run over selected entries takes them in the order they were
    // picked: rows added one by one or as a range go to the end, a row
    // taken out of the selection leaves the order and goes to its end when
    // it is picked again, a new selection starts the order anew.
    void picksKeepTheirOrder_data()
    {
        QTest::addColumn<QString>("picks"); // +r adds row r, -r takes it out, r-s a range, =r alone
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("one by one") << "+5 +1 +3" << QStringList{"6", "2", "4"};
        QTest::newRow("one taken out and picked again")
            << "+2 +0 +4 -0 +6 +0" << QStringList{"3", "5", "7", "1"};
        QTest::newRow("a range after single rows")
            << "+6 2-4 +0" << QStringList{"7", "3", "4", "5", "1"};
        QTest::newRow("a range overlapping the rows picked")
            << "+3 +1 2-4" << QStringList{"4", "2", "3", "5"};
        QTest::newRow("a new selection starts anew") << "+1 +2 =5 +0" << QStringList{"6", "1"};
        QTest::newRow("a range taken out")
            << "0-5 -2 -3 +3" << QStringList{"1", "2", "5", "6", "4"};
    }

    void picksKeepTheirOrder()
    {
        QFETCH(QString, picks);
        QFETCH(QStringList, ids);
        FakeView view;
        QVERIFY(view.open(QStringLiteral("SELECT ID, Titel, Jahr, Genre FROM tblT ORDER BY ID"),
                          QString(), QString(), QString()));
        QItemSelectionModel *selection = view.grid()->selectionModel();
        // The grid opens with its first row picked.
        selection->clearSelection();
        const int last = view.model()->columnCount() - 1;
        for (const QString &pick : picks.split(QLatin1Char(' '))) {
            const QChar how = pick.at(0);
            const QStringList rows = (how.isDigit() ? pick : pick.mid(1)).split(QLatin1Char('-'));
            const QItemSelection range(view.model()->index(rows.first().toInt(), 0),
                                       view.model()->index(rows.last().toInt(), last));
            if (how == QLatin1Char('-'))
                selection->select(range, QItemSelectionModel::Deselect);
            else if (how == QLatin1Char('='))
                selection->select(range, QItemSelectionModel::ClearAndSelect);
            else
                selection->select(range, QItemSelectionModel::Select);
        }
        QCOMPARE(view.selectedIDs(), ids);
    }
};

QTEST_MAIN(tst_GridRefresh)
#include "tst_gridrefresh.moc"
