// A kill in the middle of an automatic adding run: the real audio view and
// run in a child process that dies at a file; the catalogue it leaves is
// sound and holds only whole entries, as many as were committed.
#include "common/commonfixture.h"

#include "common/general.h"
#include "media/autoaddingrun.h"
#include "media/frmanimationautoadding.h"
#include "settings/user.h"
#include "views/audio/ctlaudio.h"
#include "views/audio/viewautoaddtarget.h"

#include <QApplication>
#include <QProcess>

#include <cstdio>
#include <cstring>

namespace {

// First argument of the child's command line. The test starts its own executable with it, and main
// then goes to runChild instead of running the tests.
const char *const ChildFlag = "--adding-child";
const int Files = 30;

// Gives the first column of the first row as text; the binds fill the question marks in order. A
// query that fails or has no row yields a text starting with "ERROR ", which no expected value
// here equals, so the comparison fails and shows the engine's reason.
QString value(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q(QSqlDatabase::database(g_conMainDB));
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec() || !q.next())
        return QStringLiteral("ERROR ") + q.lastError().text();
    return q.value(0).toString();
}

// A question in the child would wait for ever: it is printed and answered.
class PrintingMessages : public MessageService
{
public:
    Answer show(const QString &text, Icon, Buttons, const QString &, QWidget *) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return Answer::Yes;
    }
};

// The child: the run over the folder into the catalogue.
int runChild(char **argv)
{
    QTemporaryDir dir;
    Services::setSettings(new IniSettingsStore(dir.filePath(QStringLiteral("config"))));
    Services::setMessages(new PrintingMessages);
    ErrPair err;
    // The user database is opened only when the main one was. The exit codes tell a failed opening
    // (2), a failed view (3) and a wrong number of added files (4) apart, and the test prints
    // them.
    if (!DbFiles::openConnection(g_conMainDB, QString::fromLocal8Bit(argv[2]), DbFiles::Kind::Main,
                                 err) ||
        !DbFiles::openConnection(g_conUserDB, QString::fromLocal8Bit(argv[3]), DbFiles::Kind::User,
                                 err)) {
        qWarning("cannot open: %s", qPrintable(err.strErrDescr));
        return 2;
    }
    g_strDBLanguage = QStringLiteral("DE");
    InitDBMappingValues();
    g_objUser = std::make_unique<User>();
    g_objUser->setAudioModuleIsActive(true);
    g_objUser->setAutoImportSetting(0);
    g_objUser->setTrackSubFolders(true);
    g_objUser->setAutoFilterAudioAutoSync(false);
    ctlAudio view;
    view.show();
    if (!view.Init(QStringLiteral("SELECT ID, Songtitel, Interpret FROM AudioMain ORDER BY ID"),
                   err))
        return 3;
    const QString folder = QString::fromLocal8Bit(argv[4]);
    // The two hooks stand in for a person: the chooser hands over the folder from the command
    // line, and the empty summary wait returns at once, so the run needs no input.
    General::setFolderChooser([folder](QWidget *, const QString &) { return folder; });
    AutoAddingRun::setSummaryWait([](frmAnimationAutoAdding *) {});
    AutoAddingRun::setCommitInterval(std::atoi(argv[5]));
    ViewAutoAddTarget target(&view);
    AutoAddHost host;
    host.kategorieIndex = 3;
    host.view = &target;
    const AutoAddSummary summary = AutoAddingRun::CreateNewAutoAddEntry(host);
    // Reached only when nothing killed the run. Even the 0 for a full run fails the test, which
    // demands a crash.
    return summary.added == Files ? 0 : 4;
}

} // namespace

class tst_AutoAddingKill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killLeavesWholeEntriesAndASoundCatalogue_data()
    {
        QTest::addColumn<QString>("stopAt");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("entries");
        // Committed after every file: the twelve finished before the kill.
        QTest::newRow("commit per file") << "autoadding.file:12" << 0 << 12;
        // One group that was never committed: nothing, and no part of it.
        QTest::newRow("one open group") << "autoadding.file:12" << 3600000 << 0;
        // Killed after the 5th entry was kept, before its commit.
        QTest::newRow("entry kept, not committed") << "groupedwrites.entry:5" << 0 << 4;
    }

    void killLeavesWholeEntriesAndASoundCatalogue()
    {
        QFETCH(QString, stopAt);
        QFETCH(int, interval);
        QFETCH(int, entries);
        CommonFixture f;
        QVERIFY(f.openCatalogue());
        const QString folder = f.dir.filePath(QStringLiteral("music"));
        QDir().mkpath(folder);
        // Two digits with a leading zero, track01 to track30, make the order of the names the
        // order of the numbers; the check of the highest name at the end relies on it.
        for (int i = 1; i <= Files; ++i)
            QVERIFY(QFile::copy(
                QStringLiteral(TAVLIN_TEST_DATA "/media/mp3_id3v23.mp3"),
                folder + QStringLiteral("/track%1.mp3").arg(i, 2, 10, QLatin1Char('0'))));
        const QString mainFile = f.dir.filePath(QStringLiteral("de_Tavlin.db"));
        const QString userFile = f.dir.filePath(QStringLiteral("de_UserSettings.db"));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The place to stop at reaches the child through its environment, not its arguments. The
        // offscreen platform lets it show its window without a display.
        env.insert(QStringLiteral("TAVLIN_STOP_AT"), stopAt);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(ChildFlag), mainFile, userFile, folder,
                     QString::number(interval)});
        QVERIFY2(child.waitForFinished(120000),
                 qPrintable(QString::fromLocal8Bit(child.readAllStandardError())));
        // A child that ended by itself, with whatever code, leaves a catalogue that says nothing
        // about a kill, so this is checked before the catalogue is read.
        QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("exit code %1: %2")
                                .arg(child.exitCode())
                                .arg(QString::fromLocal8Bit(child.readAllStandardError()))));

        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pragma_integrity_check WHERE "
                                      "integrity_check <> 'ok'")),
                 QStringLiteral("0"));
        // Whole entries only: each with its file's name, path and tag, none
        // left as the new-entry placeholder.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM tblAudioMain")),
                 QString::number(entries));
        // Dateipfad holds the full path, file name included. This count and the plain row count
        // both have to equal the expected number, so no row can lack its title, artist or path.
        QCOMPARE(
            value(QStringLiteral(
                      "SELECT count(*) FROM tblAudioMain m JOIN tblInterpret i ON i.ID = "
                      "m.nInterpret WHERE m.Liedtitel = 'Second Title' AND i.Interpret = 'Fixture "
                      "Artist' AND m.Dateipfad = ? || '/' || m.Dateiname"),
                  {folder}),
            QString::number(entries));
        // With 12 entries the highest name has to be track12.mp3, with 4 track04.mp3. On an empty
        // table max gives NULL, hence the condition.
        if (entries > 0)
            QCOMPARE(value(QStringLiteral("SELECT max(Dateiname) FROM tblAudioMain")),
                     QStringLiteral("track%1.mp3").arg(entries, 2, 10, QLatin1Char('0')));
    }
};

int main(int argc, char **argv)
{
    // Program name, flag, two databases, folder and interval make six. This is tested before
    // QTest::qExec, which would read the arguments as its own.
    if (argc == 6 && std::strcmp(argv[1], ChildFlag) == 0) {
        QApplication app(argc, argv);
        return runChild(argv);
    }
    QApplication app(argc, argv);
    tst_AutoAddingKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_autoaddingkill.moc"
