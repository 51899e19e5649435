#include "audiofixture.h"

#include "views/gridmodel.h"
#include "views/sqlrecordset.h"

#include <QColor>

// The grid model and the record set that sorts and filters it by
// re-querying.
class tst_GridModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        fixture.reset(new AudioFixture);
        QVERIFY(fixture->seed());
    }
    void cleanup() { fixture.reset(); }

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
        QCOMPARE(model.data(model.index(2, 2)).toString(), QStringLiteral("Cure"));
    }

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
        QVERIFY(fixture->exec(
            g_conMainDB,
            {QStringLiteral("UPDATE tblAudioMain SET Liedtitel = 'changed' WHERE ID = 1"),
             QStringLiteral("INSERT INTO tblAudioMain (ID, Liedtitel, IsCD, Schreibgeschützt) "
                            "VALUES (5, 'New song', 0, 0)")}));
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
        QStringList titles;
        for (int r = 0; r < model.rowCount(); ++r)
            titles << model.id(r) + QLatin1Char('=') + model.text(r, 1);
        QCOMPARE(titles, (QStringList{"1=changed", "2=a much longer title", "3=Boys", "4=Help!",
                                      "5=New song"}));
        QCOMPARE(reset.count(), 0);
    }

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
        QTest::newRow("title ascending") << ""
                                         << "Songtitel"
                                         << "ASC" << QStringList{"3", "1", "4", "2"};
        QTest::newRow("title descending") << ""
                                          << "Songtitel"
                                          << "DESC" << QStringList{"2", "4", "1", "3"};
        QTest::newRow("filter and sort") << "Interpret = 'beatles'"
                                         << "Songtitel"
                                         << "ASC" << QStringList{"4", "2"};
        QTest::newRow("wildcard") << "Songtitel LIKE 'b*'"
                                  << ""
                                  << "" << QStringList{"3"};
        QTest::newRow("apostrophe stays data") << "Songtitel = 'x'' OR 1=1 --'"
                                               << ""
                                               << "" << QStringList{};
    }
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
        QCOMPARE(rs.Filter(), criteria.isEmpty() ? QStringLiteral("0") : criteria);
    }

    void refusedCriteriaKeepTheRows_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<int>("errNo");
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
        QVERIFY(rs.setFilter(QStringLiteral("Songtitel = 'Boys'"), err));
        QVERIFY(!rs.setFilter(criteria, err));
        QCOMPARE(err.lngErrNo, errNo);
        QCOMPARE(rs.Filter(), QStringLiteral("Songtitel = 'Boys'"));
        QCOMPARE(model.rowCount(), 1);
    }

private:
    std::unique_ptr<AudioFixture> fixture;
};

QTEST_MAIN(tst_GridModel)
#include "tst_gridmodel.moc"
