// The start with older databases and the program's own migration driver:
// the chains of both files run through one step loop to the program's
// version, and a migration stopped part-way (as by a kill) is undone from
// the safety copies by the next start, which then offers it again.

#include "apptestsupport.h"

#include "app/frmsplashscreen.h"
#include "db/dbpages.h"
#include "db/migration/dbmigrator.h"
#include "db/migration/migrationfixtures.h"
#include "db/migration/migrationmarker.h"

namespace {

using Answer = MessageService::Answer;

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString versionOf(const QString &path)
{
    QString version;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("versionof"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT Version FROM tblVersion WHERE ID = 1")) && q.next())
                version = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("versionof"));
    return version;
}

} // namespace

class TestStartMigration : public QObject
{
    Q_OBJECT

private slots:
    void olderDatabasesReachTheProgramVersion_data();
    void olderDatabasesReachTheProgramVersion();
    void stoppedMigrationIsUndoneAtTheNextStart_data();
    void stoppedMigrationIsUndoneAtTheNextStart();
    void unrestorableCopyEndsTheStart();

private:
    struct Run
    {
        std::unique_ptr<frmSplashScreen> splash;
        int mainWindowLoads = 0;
    };
    static void start(Run &run)
    {
        run.splash = std::make_unique<frmSplashScreen>();
        run.splash->setMainWindowLoader([&run] { ++run.mainWindowLoads; });
        run.splash->setFirstStartRunner([] {});
        run.splash->Form_Load();
    }
    // Both files of an older version in the database folder, and the
    // migration driver and its recovery as the program registers them.
    static bool prepare(AppWorld &world, const QString &mainVersion, const QString &userVersion)
    {
        world.install();
        QDir().mkpath(world.dbFolder());
        QString why;
        const bool made = MigrationFixtures::makeMainCatalogue(main(world), mainVersion,
                                                               Schema::Language::German, &why) &&
                          MigrationFixtures::makeUserSettings(user(world), userVersion,
                                                              Schema::Language::German, &why);
        if (!made)
            qWarning("fixtures: %s", qPrintable(why));
        AppHooks::setMigrator(&migrateDatabases);
        AppHooks::setMigrationRecovery(&DBMigrator::RecoverInterruptedMigration);
        return made;
    }
    static QString main(const AppWorld &world)
    {
        return world.dbFolder() + QStringLiteral("/Tavlin.db");
    }
    static QString user(const AppWorld &world)
    {
        return world.dbFolder() + QStringLiteral("/UserSettings.db");
    }
};

void TestStartMigration::olderDatabasesReachTheProgramVersion_data()
{
    QTest::addColumn<QString>("mainVersion");
    QTest::addColumn<QString>("userVersion");
    QTest::newRow("both 2.0") << "2.0"
                              << "2.0";
    QTest::newRow("catalogue 2.2, settings 2.4") << "2.2"
                                                 << "2.4";
    QTest::newRow("catalogue current, settings 2.3") << "2.5"
                                                     << "2.3";
}

void TestStartMigration::olderDatabasesReachTheProgramVersion()
{
    QFETCH(QString, mainVersion);
    QFETCH(QString, userVersion);
    AppWorld world;
    QVERIFY(prepare(world, mainVersion, userVersion));
    Run run;
    start(run); // every question answered Yes

    QVERIFY2(run.splash->startupFinished(), qPrintable(world.shownTexts().join("\n---\n")));
    QCOMPARE(world.exitCodes.size(), 0);
    QCOMPARE(versionOf(main(world)), QStringLiteral("2.5"));
    QCOMPARE(versionOf(user(world)), QStringLiteral("2.5"));
    QVERIFY(!MigrationMarker::exists(world.dbFolder()));
    // The copies were offered for deletion and deleted.
    QVERIFY(world.shown(QStringLiteral("Datenbanksicherungen löschen")));
    QCOMPARE(QDir(world.dbFolder()).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("Tavlin.db"), QStringLiteral("UserSettings.db")}));
}

void TestStartMigration::stoppedMigrationIsUndoneAtTheNextStart_data()
{
    QTest::addColumn<QString>("mainVersion");
    QTest::addColumn<QString>("userVersion");
    QTest::addColumn<QString>("stopAt");
    QTest::newRow("after step 2.2 of the catalogue") << "2.0"
                                                     << "2.0"
                                                     << "after 2.1 -> 2.2 of Tavlin.db";
    QTest::newRow("catalogue done, settings not begun") << "2.3"
                                                        << "2.3"
                                                        << "after 2.4 -> 2.5 of Tavlin.db";
    QTest::newRow("after a step of the settings") << "2.4"
                                                  << "2.1"
                                                  << "after 2.1 -> 2.2 of UserSettings.db";
}

void TestStartMigration::stoppedMigrationIsUndoneAtTheNextStart()
{
    QFETCH(QString, mainVersion);
    QFETCH(QString, userVersion);
    QFETCH(QString, stopAt);
    AppWorld world;
    QVERIFY(prepare(world, mainVersion, userVersion));
    const QByteArray mainBytes = bytesOf(main(world));
    const QByteArray userBytes = bytesOf(user(world));

    // First start: the migration stops where the program was killed.
    QStringList points;
    DBMigratorHooks::setInterruptionProbe([&points, &stopAt](const QString &point) {
        points << point;
        return point == stopAt;
    });
    {
        Run run;
        start(run);
        QVERIFY(!run.splash->startupFinished());
    }
    QVERIFY2(points.contains(stopAt), qPrintable(points.join(QLatin1Char('\n'))));
    QVERIFY(MigrationMarker::exists(world.dbFolder()));
    QVERIFY(bytesOf(main(world)) != mainBytes || bytesOf(user(world)) != userBytes);
    DBMigratorHooks::setInterruptionProbe({});

    // Second start: both files are back, byte for byte, before anything is
    // opened; the user is told and asked again, and says no this time.
    world.messages->shown.clear();
    world.messages->queueAnswer(Answer::Ok); // the message about the restore
    world.messages->queueAnswer(Answer::No); // the migration question
    {
        Run run;
        start(run);
        QVERIFY(!run.splash->startupFinished());
    }
    const QStringList texts = world.shownTexts();
    QVERIFY2(texts.size() >= 2, qPrintable(texts.join("\n---\n")));
    QVERIFY2(texts.at(0).contains(QStringLiteral("wurde beim letzten Start von Tavlin "
                                                 "unterbrochen")) &&
                 texts.at(0).contains(QDir::toNativeSeparators(main(world))) &&
                 texts.at(0).contains(QDir::toNativeSeparators(user(world))),
             qPrintable(texts.join("\n---\n")));
    QVERIFY(world.shown(QStringLiteral("Drücken Sie Ja um Ihre Datenbank")));
    QCOMPARE(pagesOf(bytesOf(main(world))), pagesOf(mainBytes));
    QCOMPARE(pagesOf(bytesOf(user(world))), pagesOf(userBytes));
    QVERIFY(!MigrationMarker::exists(world.dbFolder()));

    // Third start: the migration runs from the true old versions to the end.
    world.messages->shown.clear();
    {
        Run run;
        start(run);
        QVERIFY2(run.splash->startupFinished(), qPrintable(world.shownTexts().join("\n---\n")));
    }
    QVERIFY(!world.shown(QStringLiteral("unterbrochen")));
    QCOMPARE(versionOf(main(world)), QStringLiteral("2.5"));
    QCOMPARE(versionOf(user(world)), QStringLiteral("2.5"));
    QVERIFY(!MigrationMarker::exists(world.dbFolder()));
}

void TestStartMigration::unrestorableCopyEndsTheStart()
{
    AppWorld world;
    QVERIFY(prepare(world, QStringLiteral("2.0"), QStringLiteral("2.0")));
    DBMigratorHooks::setInterruptionProbe([](const QString &point) {
        return point == QLatin1String("after 2.0 -> 2.1 of Tavlin.db");
    });
    {
        Run run;
        start(run);
    }
    DBMigratorHooks::setInterruptionProbe({});
    // The catalogue's copy cannot take the catalogue's place: a folder of
    // that name stands in the way.
    QVERIFY(QFile::remove(main(world)));
    QVERIFY(QDir().mkpath(main(world) + QStringLiteral("/blocked")));
    world.messages->shown.clear();
    world.exitCodes.clear();
    Run run;
    start(run);
    QVERIFY(!run.splash->startupFinished());
    QCOMPARE(world.exitCodes.size(), 1);
    QVERIFY2(world.shown(QStringLiteral("konnten nicht aus ihren Sicherheitskopien")),
             qPrintable(world.shownTexts().join("\n---\n")));
    // Nothing was opened or asked, and the marker stays for the next try.
    QVERIFY(!world.shown(QStringLiteral("Drücken Sie Ja um Ihre Datenbank")));
    QVERIFY(MigrationMarker::exists(world.dbFolder()));
    QVERIFY(QFileInfo::exists(world.dbFolder() + QStringLiteral("/Tavlin_2_0.db")));
}

QTEST_MAIN(TestStartMigration)
#include "tst_startmigration.moc"
