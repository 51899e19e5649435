#include "app/installsettings.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestInstallSettings : public QObject
{
    Q_OBJECT

private slots:
    void importWritesEveryValueOnce();
    void importOfMissingFileFails();
    void databasesCopiedOnlyWhenMissing_data();
    void databasesCopiedOnlyWhenMissing();
    void missingShippedDatabaseReported();

private:
    static void writeFile(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
};

void TestInstallSettings::importWritesEveryValueOnce()
{
    QTemporaryDir dir;
    const QString reg = dir.filePath(QStringLiteral("Tavlin.reg"));
    writeFile(reg, "[Krondel/Tavlin V2]\nAppPath={app}\nLogPath={app}\n"
                   "[Tavlin V2/StartSettings]\nDB-Path=Default\nFirstStart=1\n"
                   "[Tavlin V2/ProgrammSettings]\nWindowSizeX=11940\n");
    IniSettingsStore store(dir.filePath(QStringLiteral("cfg")));
    // The user already moved his catalogue: a reinstallation keeps that.
    store.setValue(QStringLiteral("Tavlin V2"), QStringLiteral("StartSettings"),
                   QStringLiteral("DB-Path"), QStringLiteral("/data/mine.db"));

    const auto r = InstallSettings::importSettingsFile(reg, store);
    QVERIFY(r.ok);
    QCOMPARE(r.written.size(), 4);
    QCOMPARE(store.text(QStringLiteral("Krondel"), QStringLiteral("Tavlin V2"),
                        QStringLiteral("AppPath")),
             QStringLiteral("{app}"));
    QCOMPARE(store.text(QStringLiteral("Tavlin V2"), QStringLiteral("StartSettings"),
                        QStringLiteral("DB-Path")),
             QStringLiteral("/data/mine.db"));
    QCOMPARE(store.text(QStringLiteral("Tavlin V2"), QStringLiteral("StartSettings"),
                        QStringLiteral("FirstStart")),
             QStringLiteral("1"));

    const auto again = InstallSettings::importSettingsFile(reg, store, true);
    QVERIFY(again.ok);
    QCOMPARE(again.written.size(), 5);
    QCOMPARE(store.text(QStringLiteral("Tavlin V2"), QStringLiteral("StartSettings"),
                        QStringLiteral("DB-Path")),
             QStringLiteral("Default"));
}

void TestInstallSettings::importOfMissingFileFails()
{
    QTemporaryDir dir;
    IniSettingsStore store(dir.filePath(QStringLiteral("cfg")));
    const auto r =
        InstallSettings::importSettingsFile(dir.filePath(QStringLiteral("none.reg")), store);
    QVERIFY(!r.ok);
    QCOMPARE(r.problems.size(), 1);
    QVERIFY(r.written.isEmpty());
}

void TestInstallSettings::databasesCopiedOnlyWhenMissing_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("userHasCatalogue");
    QTest::newRow("german, fresh") << false << false;
    QTest::newRow("english, fresh") << true << false;
    QTest::newRow("german, catalogue kept") << false << true;
}

void TestInstallSettings::databasesCopiedOnlyWhenMissing()
{
    QFETCH(bool, english);
    QFETCH(bool, userHasCatalogue);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    writeFile(program + QStringLiteral("/Datenbank/Neu/Tavlin_Neu.db"), "german template");
    writeFile(program + QStringLiteral("/Database/New/Tavlin_New.db"), "english template");
    writeFile(program + (english ? QStringLiteral("/Database") : QStringLiteral("/Datenbank")) +
                  QStringLiteral("/UserSettings.db"),
              "settings");
    const QString dbFolder = dir.filePath(QStringLiteral("data/Datenbank"));
    if (userHasCatalogue)
        writeFile(dbFolder + QStringLiteral("/Tavlin.db"), "the user's own catalogue");

    const auto r = InstallSettings::installDatabases(program, dbFolder, english);
    QVERIFY2(r.ok, qPrintable(r.problems.join(QLatin1Char('\n'))));
    QFile cat(dbFolder + QStringLiteral("/Tavlin.db"));
    QVERIFY(cat.open(QIODevice::ReadOnly));
    const QByteArray expected = userHasCatalogue ? "the user's own catalogue"
                                : english        ? "english template"
                                                 : "german template";
    QCOMPARE(cat.readAll(), expected);
    QVERIFY(QFile::exists(dbFolder + QStringLiteral("/UserSettings.db")));
    QVERIFY(!QFile::exists(dbFolder + QStringLiteral("/Tavlin.db.part")));
    QCOMPARE(QFileInfo(dbFolder).permissions() & 0x0077, QFileDevice::Permissions());
}

void TestInstallSettings::missingShippedDatabaseReported()
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    writeFile(program + QStringLiteral("/Datenbank/UserSettings.db"), "settings");
    const QString dbFolder = dir.filePath(QStringLiteral("db"));
    const auto r = InstallSettings::installDatabases(program, dbFolder, false);
    QVERIFY(!r.ok);
    QCOMPARE(r.problems.size(), 1);
    QVERIFY(!QFile::exists(dbFolder + QStringLiteral("/Tavlin.db")));
    QVERIFY(QFile::exists(dbFolder + QStringLiteral("/UserSettings.db")));
}

QTEST_GUILESS_MAIN(TestInstallSettings)
#include "tst_installsettings.moc"
