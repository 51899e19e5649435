/*
 * Checks when the daily contact runs and which signals it raises, with the fake user settings and
 * fake server of OnlineWorld behind it. The contact tests build their world first, then an Online
 * object, call SyncTavlinWithServer with an ErrPair, and compare the signals received with the
 * number of saves the fake user counted. No state is shared between the tests, so their order does
 * not matter.
 */
#include "onlinefixture.h"

#include <QNetworkAccessManager>

class TestOnline : public QObject
{
    Q_OBJECT

private slots:
    void dailyContact_data();
    void dailyContact();
    void sameDayRunsOnce();
    void nextDayRunsAgain();
    void failedSaveIsReportedAndLogged();
    void initKeepsTheManager();
};

void TestOnline::dailyContact_data()
{
    QTest::addColumn<bool>("searchUpdates");
    QTest::addColumn<bool>("syncArchive");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QStringList>("events");
    const QString program = QStringLiteral("Check4TavlinUpdate");
    const QString dvd = QStringLiteral("Check4DVDArchivUpdate");
    // The list is ordered: raised fills up as the signals arrive, so program has to come before
    // dvd.
    QTest::newRow("both options, in order")
        << true << true << true << true << QStringList{program, dvd};
    QTest::newRow("options off") << false << false << true << true << QStringList{};
    QTest::newRow("updates only") << true << false << true << true << QStringList{program};
    // The archive signal needs syncArchive and at least one of video and archive: true/false and
    // false/true both give {dvd}, while false/false in the last row leaves {program}.
    QTest::newRow("archive, video only on") << false << true << true << false << QStringList{dvd};
    QTest::newRow("archive, archive only on") << false << true << false << true << QStringList{dvd};
    QTest::newRow("archive, video and archive off")
        << true << true << false << false << QStringList{program};
}

void TestOnline::dailyContact()
{
    QFETCH(bool, searchUpdates);
    QFETCH(bool, syncArchive);
    QFETCH(bool, video);
    QFETCH(bool, archive);
    QFETCH(QStringList, events);
    OnlineWorld world;
    world.user.searchUpdates = searchUpdates;
    world.user.syncArchive = syncArchive;
    world.user.videoActive = video;
    world.user.archiveActive = archive;
    Online online;
    QStringList raised;
    connect(&online, &Online::Check4TavlinUpdate, this,
            [&] { raised << QStringLiteral("Check4TavlinUpdate"); });
    connect(&online, &Online::Check4DVDArchivUpdate, this,
            [&] { raised << QStringLiteral("Check4DVDArchivUpdate"); });
    ErrPair err;
    QVERIFY(online.SyncTavlinWithServer(err));
    QCOMPARE(raised, events);
    QCOMPARE(world.user.saves, 1);
    QVERIFY(!err.isSet());
    // The contact itself sends nothing.
    QVERIFY(world.server.requests.isEmpty());
}

void TestOnline::sameDayRunsOnce()
{
    OnlineWorld world;
    world.user.syncArchive = true;
    Online online;
    int raised = 0;
    // The handlers call the contact again, as the main window does.
    ErrPair inner;
    // Both handlers call back while the outer contact is still running. The day must be noted
    // before the signals go out, otherwise each nested call would raise them again without end.
    connect(&online, &Online::Check4TavlinUpdate, this, [&] {
        ++raised;
        QVERIFY(online.SyncTavlinWithServer(inner));
    });
    connect(&online, &Online::Check4DVDArchivUpdate, this, [&] {
        ++raised;
        QVERIFY(online.SyncTavlinWithServer(inner));
    });
    ErrPair err;
    QVERIFY(online.SyncTavlinWithServer(err));
    QVERIFY(online.SyncTavlinWithServer(err));
    QCOMPARE(raised, 2);
    QCOMPARE(world.user.saves, 1);

    // A new object (a new program run) on the same day contacts again.
    Online restarted;
    QVERIFY(restarted.SyncTavlinWithServer(err));
    QCOMPARE(world.user.saves, 2);
}

void TestOnline::nextDayRunsAgain()
{
    OnlineWorld world;
    Online online;
    QDate today(2026, 12, 16);
    // The lambda captures today by reference, so changing the variable moves the object's clock.
    online.setClock([&] { return today; });
    int raised = 0;
    connect(&online, &Online::Check4TavlinUpdate, this, [&] { ++raised; });
    ErrPair err;
    QVERIFY(online.SyncTavlinWithServer(err));
    QVERIFY(online.SyncTavlinWithServer(err));
    today = today.addDays(1);
    QVERIFY(online.SyncTavlinWithServer(err));
    // The three calls fall on 16, 16 and 17 December 2026: the first and third raise the signal,
    // the second finds its day already contacted.
    QCOMPARE(raised, 2);
    QCOMPARE(online.lastContact(), today);
}

void TestOnline::failedSaveIsReportedAndLogged()
{
    OnlineWorld world;
    world.user.saveFails = true;
    world.user.syncArchive = true;
    Online online;
    int raised = 0;
    connect(&online, &Online::Check4TavlinUpdate, this, [&] { ++raised; });
    connect(&online, &Online::Check4DVDArchivUpdate, this, [&] { ++raised; });
    ErrPair err;
    QVERIFY(!online.SyncTavlinWithServer(err));
    QCOMPARE(err.lngErrNo, 3704);
    QCOMPARE(err.strErrDescr, QStringLiteral("Die Datenbank ist geschlossen. (Modul Online - "
                                             "Function SyncTavlinWithServer)"));
    QCOMPARE(raised, 0);
    QVERIFY(world.logText().contains(QStringLiteral("Function SyncTavlinWithServer")));
    // Nothing is shown to the user.
    QVERIFY(world.messages->shown.isEmpty());
    // The day counts as contacted: the next call returns at once.
    ErrPair again;
    QVERIFY(online.SyncTavlinWithServer(again));
    // The failed attempt is itself counted as a save, so 1 proves that the second call did not try
    // again.
    QCOMPARE(world.user.saves, 1);
}

void TestOnline::initKeepsTheManager()
{
    QNetworkAccessManager manager;
    Online online;
    ErrPair err;
    // The manager is declared before online and so is destroyed after it; the pointer kept by Init
    // stays valid for the object's whole life.
    QVERIFY(online.Init(&manager, err));
    QCOMPARE(online.inetHttp(), &manager);
}

QTEST_MAIN(TestOnline)
#include "tst_online.moc"
