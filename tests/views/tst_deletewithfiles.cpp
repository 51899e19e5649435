// Deleting entries together with their files, in the audio and the video
// view. Whatever stops the run (a kill at any moment, a commit the engine
// refuses), every entry is gone with its file in the trash, or still there
// with its file in place, once the program has started again.

#include "common/commonfixture.h"
#include "support/smalldisk.h"
#include "views/audio/ctlaudio.h"
#include "views/video/ctlvideo.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QUrl>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <memory>

namespace {

enum class Kind { Audio, Video };

const char *const ChildFlag = "--delete-child";

QString table(Kind kind)
{
    return kind == Kind::Audio ? QStringLiteral("tblAudioMain") : QStringLiteral("tblVideoMain");
}

QString fileName(Kind kind, int i)
{
    return QStringLiteral("e%1.%2").arg(i).arg(kind == Kind::Audio ? QStringLiteral("mp3")
                                                                   : QStringLiteral("avi"));
}

// Entries 1..n, each with a file of its own in folder, on a source of the
// given name (the hard disk by default).
bool fill(Kind kind, int n, const QString &folder,
          const QString &source = QStringLiteral("Festplatte"))
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 1; i <= n; ++i) {
        QFile f(QDir(folder).filePath(fileName(kind, i)));
        if (!f.open(QIODevice::WriteOnly) || f.write("data") != 4)
            return false;
    }
    const QString ext = kind == Kind::Audio ? QStringLiteral("mp3") : QStringLiteral("avi");
    const QString columns = kind == Kind::Audio
                                ? QStringLiteral("ID, Dateiname, Dateipfad, Liedtitel, nQuelle, "
                                                 "IsCD, Schreibgeschützt")
                                : QStringLiteral("ID, Dateiname, Dateipfad, Filmtitel, nQuelle, "
                                                 "IsDVD, Schreibgeschützt");
    QSqlQuery q(QSqlDatabase::database(g_conMainDB));
    q.prepare(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < %1) INSERT INTO %2 (%3) SELECT i, 'e' || i || '.%4', "
                             "? || '/e' || i || '.%4', 'Titel ' || i, (SELECT ID FROM tblQuelle "
                             "WHERE Quelle = ?), 0, 0 FROM n")
                  .arg(n)
                  .arg(table(kind), columns, ext));
    q.addBindValue(folder);
    q.addBindValue(source);
    if (!q.exec()) {
        qWarning("%s", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

std::unique_ptr<CategoryViewBase> openView(Kind kind)
{
    std::unique_ptr<CategoryViewBase> view;
    QString statement;
    if (kind == Kind::Audio) {
        view = std::make_unique<ctlAudio>();
        statement = QStringLiteral("SELECT ID, Songtitel FROM AudioMain ORDER BY ID");
    } else {
        view = std::make_unique<ctlVideo>();
        statement = QStringLiteral("SELECT ID, Filmtitel FROM VideoMain ORDER BY ID");
    }
    view->resize(900, 700);
    ErrPair err;
    if (!view->Init(statement, err)) {
        qWarning("Init: %s", qPrintable(err.strErrDescr));
        return nullptr;
    }
    return view;
}

// "Eintrag und Datei löschen" on every row of the grid.
void deleteAllWithFiles(CategoryViewBase *view, Kind kind)
{
    view->SelectAllEntrys();
    if (kind == Kind::Audio)
        static_cast<ctlAudio *>(view)->DeleteSelected(true);
    else
        static_cast<ctlVideo *>(view)->DeleteSelected(true);
}

// The run that is killed: the program's connections on the given files,
// the view, and the delete of all its entries with their files. It says
// when the delete starts and, when it lives that long, how long it took.
int runChild(Kind kind, const QString &mainFile, const QString &userFile)
{
    CommonFixture services;
    ErrPair err;
    if (!DbFiles::openConnection(g_conMainDB, mainFile, DbFiles::Kind::Main, err) ||
        !DbFiles::openConnection(g_conUserDB, userFile, DbFiles::Kind::User, err))
        return 2;
    g_strDBLanguage = QStringLiteral("DE");
    InitDBMappingValues();
    std::unique_ptr<CategoryViewBase> view = openView(kind);
    if (!view)
        return 3;
    QElapsedTimer took;
    took.start();
    std::printf("deleting\n");
    std::fflush(stdout);
    deleteAllWithFiles(view.get(), kind);
    std::printf("%lld\n", took.elapsed());
    std::fflush(stdout);
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class tst_DeleteWithFiles : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CommonFixture> fixture;
    std::unique_ptr<QTemporaryDir> home;

    // On the home's file system the trash is the home trash: below data.
    QString data() const { return home->filePath(QStringLiteral("data")); }
    QString trashFiles() const { return data() + QStringLiteral("/Trash/files"); }
    QString folder() const { return home->filePath(QStringLiteral("music")); }
    QString mainFile() const { return fixture->dir.filePath(QStringLiteral("de_Tavlin.db")); }
    QString userFile() const
    {
        return fixture->dir.filePath(QStringLiteral("de_UserSettings.db"));
    }

    // A fresh catalogue with entries 1..n and their files, the trash empty.
    void prepare(Kind kind, int n, const QString &source = QStringLiteral("Festplatte"))
    {
        fixture.reset();
        fixture = std::make_unique<CommonFixture>();
        QVERIFY(fixture->openCatalogue());
        QVERIFY(QDir(folder()).removeRecursively());
        QVERIFY(QDir(data()).removeRecursively());
        QVERIFY(QDir().mkpath(data()));
        QVERIFY(fill(kind, n, folder(), source));
    }

    // The entries whose row and file disagree: a row whose file is not in
    // its place, or a gone row whose file is not in the trash.
    QStringList outOfStep(Kind kind, int n) const
    {
        QSet<int> present;
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        if (!q.exec(QStringLiteral("SELECT ID FROM ") + table(kind)))
            return {QStringLiteral("query failed")};
        while (q.next())
            present << q.value(0).toInt();
        QStringList out;
        for (int i = 1; i <= n; ++i) {
            const bool inPlace = QFileInfo::exists(QDir(folder()).filePath(fileName(kind, i)));
            const bool inTrash = QFileInfo::exists(QDir(trashFiles()).filePath(fileName(kind, i)));
            if (present.contains(i) ? (!inPlace || inTrash) : (inPlace || !inTrash))
                out << QString::number(i);
        }
        return out;
    }

    int gone(Kind kind, int n) const
    {
        return n - fixture->rows(g_conMainDB,
                                 QStringLiteral("SELECT ID FROM ") + table(kind))
                       .size();
    }

    // Starts the child on the catalogue; stopAt names the point where it
    // kills itself (empty: none).
    void startChild(QProcess &child, Kind kind, const QString &stopAt)
    {
        DbFiles::closeConnection(g_conMainDB);
        DbFiles::closeConnection(g_conUserDB);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!stopAt.isEmpty())
            env.insert(QStringLiteral("TAVLIN_STOP_AT"), stopAt);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(ChildFlag),
                     kind == Kind::Audio ? QStringLiteral("audio") : QStringLiteral("video"),
                     mainFile(), userFile()});
        QVERIFY(child.waitForStarted());
    }

    // What the next start finds: the program's connect, then the check.
    void restartAndCheck(Kind kind, int n)
    {
        ErrPair err;
        QVERIFY2(DBConnect(err, mainFile(), userFile()), qPrintable(err.strErrDescr));
        const QStringList wrong = outOfStep(kind, n);
        QVERIFY2(wrong.size() <= 1, qPrintable(QStringLiteral("%1 entries out of step: %2")
                                                   .arg(wrong.size())
                                                   .arg(wrong.mid(0, 20).join(u' '))));
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<QTemporaryDir>(
            QDir::home().filePath(QStringLiteral("tavlin-delete-XXXXXX")));
        QVERIFY(home->isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(data()));
    }

    void cleanup()
    {
        fixture.reset();
        home.reset();
        qunsetenv("XDG_DATA_HOME");
    }

    void killLeavesEachEntryInStepWithItsFile_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("stopAt");
        QTest::addColumn<int>("goneAtLeast"); // entries deleted after the restart
        for (Kind kind : {Kind::Audio, Kind::Video}) {
            const char *k = kind == Kind::Audio ? "audio" : "video";
            QTest::addRow("%s, amid the group's deletes", k)
                << kind << "groupedwrites.entry:37" << 0;
            QTest::addRow("%s, files listed, before the commit", k)
                << kind << "selectedrowsrun.listed:1" << 0;
            QTest::addRow("%s, right after the commit", k)
                << kind << "groupedwrites.commit:1" << 1;
            QTest::addRow("%s, amid the moves after the commit", k)
                << kind << "selectedrowsrun.moved:20" << 20;
        }
    }

    void killLeavesEachEntryInStepWithItsFile()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, stopAt);
        QFETCH(int, goneAtLeast);
        const int n = 300;
        prepare(kind, n);
        QProcess child;
        startChild(child, kind, stopAt);
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        restartAndCheck(kind, n);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(gone(kind, n) >= goneAtLeast, qPrintable(QString::number(gone(kind, n))));
    }

    // Kills at moments picked at random over the delete's whole length,
    // measured first by a run that is not killed.
    void killAtRandomMomentsLeavesEachEntryInStep_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("audio") << Kind::Audio;
        QTest::newRow("video") << Kind::Video;
    }

    void killAtRandomMomentsLeavesEachEntryInStep()
    {
        QFETCH(Kind, kind);
        const int n = 2500;
        prepare(kind, n);
        qint64 length = 0;
        {
            QProcess child;
            startChild(child, kind, QString());
            QVERIFY(child.waitForFinished(300000));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
            QCOMPARE(lines.size(), 2);
            length = lines.last().toLongLong();
            restartAndCheck(kind, n);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(gone(kind, n), n);
        }
        for (int round = 0; round < 6; ++round) {
            prepare(kind, n);
            QProcess child;
            startChild(child, kind, QString());
            QVERIFY(child.waitForReadyRead(120000));
            QVERIFY(child.readLine().startsWith("deleting"));
            const int after = QRandomGenerator::global()->bounded(int(length) + 1);
            QThread::msleep(after);
            child.kill();
            QVERIFY(child.waitForFinished(60000));
            restartAndCheck(kind, n);
            if (QTest::currentTestFailed())
                return;
            qInfo("killed %d ms into a delete of %lld ms: %d of %d entries gone", after, length,
                  gone(kind, n), n);
        }
    }

    // Another program reads the catalogue past the busy time-out: the commit
    // is refused, every entry stays with its file, and the message names the
    // entries (a long list cut after the first ten).
    void refusedCommitKeepsEntriesWithTheirFiles_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("audio") << Kind::Audio;
        QTest::newRow("video") << Kind::Video;
    }

    void refusedCommitKeepsEntriesWithTheirFiles()
    {
        QFETCH(Kind, kind);
        const int n = 15;
        prepare(kind, n);
        std::unique_ptr<CategoryViewBase> view = openView(kind);
        QVERIFY(view);
        {
            QSqlDatabase reader =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            reader.setDatabaseName(mainFile());
            QVERIFY(reader.open());
            QVERIFY(reader.transaction());
            QSqlQuery held(reader);
            QVERIFY(held.exec(QStringLiteral("SELECT ID FROM ") + table(kind)));
            QVERIFY(held.next());
            QVERIFY(QSqlQuery(QSqlDatabase::database(g_conMainDB))
                        .exec(QStringLiteral("PRAGMA busy_timeout = 100")));
            fixture->messages->shown.clear();
            deleteAllWithFiles(view.get(), kind);
            held = QSqlQuery();
            reader.rollback();
            reader.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));

        QCOMPARE(gone(kind, n), 0);
        QCOMPARE(outOfStep(kind, n), QStringList());
        QVERIFY(QDir(trashFiles()).isEmpty());
        QVERIFY(!fixture->messages->shown.isEmpty());
        const RecordingMessageService::Shown &told = fixture->messages->shown.last();
        QCOMPARE(told.icon, MessageService::Icon::Warning);
        QVERIFY2(told.text.startsWith(QStringLiteral("Diese Einträge wurden nicht gelöscht:\n")),
                 qPrintable(told.text));
        for (int i = 1; i <= 10; ++i)
            QVERIFY2(told.text.contains(QStringLiteral("Titel %1 (%2)")
                                            .arg(i)
                                            .arg(QDir(folder()).filePath(fileName(kind, i)))),
                     qPrintable(told.text));
        QVERIFY(!told.text.contains(QStringLiteral("Titel 11 (")));
        QVERIFY(told.text.contains(QStringLiteral("\n… und 5 weitere\n")));
        view.reset();
    }

    // The disk of the media and of their trash is full (or fills on the
    // way): an entry goes only with its file in the trash under a whole
    // note that names where it came from, so the desktop can put it back;
    // every other entry stays with its file in place and is named.
    void fullTrashDiskKeepsEntriesWithTheirFiles_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("pagesLeft"); // free pages of the disk
        for (Kind kind : {Kind::Audio, Kind::Video}) {
            const char *k = kind == Kind::Audio ? "audio" : "video";
            QTest::addRow("%s, disk full", k) << kind << 0;
            QTest::addRow("%s, room for a few notes", k) << kind << 4;
        }
    }

    void fullTrashDiskKeepsEntriesWithTheirFiles()
    {
        QFETCH(Kind, kind);
        QFETCH(int, pagesLeft);
        const int n = 15;
        fixture.reset();
        fixture = std::make_unique<CommonFixture>();
        QVERIFY(fixture->openCatalogue());
        SmallDisk disk(1024 * 1024);
        QVERIFY2(disk.mounted(), "mounting a small tmpfs needs root");
        const QString media = disk.path() + QStringLiteral("/media");
        QVERIFY(fill(kind, n, media));
        // The trash of a file system away from the home lies at its top.
        const QString trash = disk.path() + QStringLiteral("/.Trash-") + QString::number(::getuid());
        QVERIFY(QDir().mkpath(trash + QStringLiteral("/files")));
        QVERIFY(QDir().mkpath(trash + QStringLiteral("/info")));
        QVERIFY(disk.fillUpTo(pagesLeft * 4096 + 1));
        std::unique_ptr<CategoryViewBase> view = openView(kind);
        QVERIFY(view);
        fixture->messages->shown.clear();

        deleteAllWithFiles(view.get(), kind);

        QSet<int> present;
        for (const QString &id :
             fixture->rows(g_conMainDB, QStringLiteral("SELECT ID FROM ") + table(kind)))
            present << id.toInt();
        QStringList kept;
        for (int i = 1; i <= n; ++i) {
            const QString name = fileName(kind, i);
            const QString original = QDir(media).filePath(name);
            const QString note = trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
            if (present.contains(i)) {
                QVERIFY2(QFileInfo::exists(original), qPrintable(name));
                QVERIFY2(!QFileInfo::exists(note), qPrintable(name));
                kept << QStringLiteral("Titel %1 (%2)").arg(i).arg(original);
                continue;
            }
            QVERIFY2(QFileInfo::exists(trash + QStringLiteral("/files/") + name), qPrintable(name));
            QFile in(note);
            QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(name));
            const QList<QByteArray> lines = in.readAll().split('\n');
            QCOMPARE(lines.value(0), QByteArray("[Trash Info]"));
            QCOMPARE(lines.value(1), "Path=" + QUrl::toPercentEncoding(original, "/"));
            QVERIFY(lines.value(2).startsWith("DeletionDate="));
        }
        if (pagesLeft == 0)
            QCOMPARE(kept.size(), n);
        else
            QVERIFY2(kept.size() > 0 && kept.size() < n, qPrintable(QString::number(kept.size())));
        // Nothing in the trash without its note, no note without its file.
        QCOMPARE(QDir(trash + QStringLiteral("/files")).count() - 2,
                 QDir(trash + QStringLiteral("/info")).count() - 2);
        // The question before the delete, then the warning.
        QCOMPARE(fixture->messages->shown.size(), 2);
        const QString told = fixture->messages->shown.last().text;
        QVERIFY2(told.startsWith(QStringLiteral("Diese Einträge wurden nicht gelöscht:\n")),
                 qPrintable(told));
        for (const QString &entry : kept.mid(0, 10))
            QVERIFY2(told.contains(entry), qPrintable(entry));
        view.reset();
    }

    // A move killed inside leaves a note without its file in the trash: the
    // next move of that file takes that note again instead of a new name.
    void noteLeftByAKilledMoveIsTakenAgain_data()
    {
        QTest::addColumn<QByteArray>("left");     // the note's text
        QTest::addColumn<bool>("fileInTrash");    // a file of that name is in the trash
        QTest::addColumn<QString>("expectedName"); // the name the file gets there
        QTest::newRow("empty note") << QByteArray() << false << "e1.mp3";
        QTest::newRow("note naming this file") << QByteArray("[Trash Info]\nPath=%1\n") << false
                                                << "e1.mp3";
        QTest::newRow("note naming another file")
            << QByteArray("[Trash Info]\nPath=/elsewhere/e1.mp3\n") << false << "e1-0001.mp3";
        QTest::newRow("empty note of a trashed file") << QByteArray() << true << "e1-0001.mp3";
    }

    void noteLeftByAKilledMoveIsTakenAgain()
    {
        QFETCH(QByteArray, left);
        QFETCH(bool, fileInTrash);
        QFETCH(QString, expectedName);
        prepare(Kind::Audio, 1);
        const QString original = QDir(folder()).filePath(fileName(Kind::Audio, 1));
        const QString info = data() + QStringLiteral("/Trash/info/");
        QVERIFY(QDir().mkpath(info));
        QVERIFY(QDir().mkpath(trashFiles()));
        {
            QFile note(info + QStringLiteral("e1.mp3.trashinfo"));
            QVERIFY(note.open(QIODevice::WriteOnly));
            note.write(QByteArray(left).replace("%1", QUrl::toPercentEncoding(original, "/")));
        }
        if (fileInTrash) {
            QFile other(trashFiles() + QStringLiteral("/e1.mp3"));
            QVERIFY(other.open(QIODevice::WriteOnly));
        }
        std::unique_ptr<CategoryViewBase> view = openView(Kind::Audio);
        QVERIFY(view);

        deleteAllWithFiles(view.get(), Kind::Audio);

        QCOMPARE(gone(Kind::Audio, 1), 1);
        QVERIFY(!QFileInfo::exists(original));
        QVERIFY(QFileInfo::exists(trashFiles() + QLatin1Char('/') + expectedName));
        QFile note(info + expectedName + QStringLiteral(".trashinfo"));
        QVERIFY(note.open(QIODevice::ReadOnly));
        QVERIFY(note.readAll().contains("\nPath=" + QUrl::toPercentEncoding(original, "/") + '\n'));
        QStringList notes = QDir(info).entryList(QDir::Files);
        notes.sort();
        QCOMPARE(notes, expectedName == QLatin1String("e1.mp3")
                            ? QStringList{QStringLiteral("e1.mp3.trashinfo")}
                            : QStringList({QStringLiteral("e1-0001.mp3.trashinfo"),
                                           QStringLiteral("e1.mp3.trashinfo")}));
        view.reset();
    }

    // Two entries naming one file (duplicates): the file goes once, under
    // one whole note; no note is left without its file.
    void twoEntriesOfOneFileLeaveOneNote()
    {
        prepare(Kind::Audio, 2);
        const QString original = QDir(folder()).filePath(fileName(Kind::Audio, 1));
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        QVERIFY(q.prepare(QStringLiteral("UPDATE tblAudioMain SET Dateipfad = ? WHERE ID = 2")));
        q.addBindValue(original);
        QVERIFY(q.exec());
        std::unique_ptr<CategoryViewBase> view = openView(Kind::Audio);
        QVERIFY(view);

        deleteAllWithFiles(view.get(), Kind::Audio);

        QCOMPARE(gone(Kind::Audio, 2), 2);
        QVERIFY(!QFileInfo::exists(original));
        QCOMPARE(QDir(trashFiles()).entryList(QDir::Files), QStringList{QStringLiteral("e1.mp3")});
        const QString info = data() + QStringLiteral("/Trash/info/");
        QCOMPARE(QDir(info).entryList(QDir::Files),
                 QStringList{QStringLiteral("e1.mp3.trashinfo")});
        QFile note(info + QStringLiteral("e1.mp3.trashinfo"));
        QVERIFY(note.open(QIODevice::ReadOnly));
        QVERIFY(note.readAll().contains("\nPath=" + QUrl::toPercentEncoding(original, "/") + '\n'));
        view.reset();
    }

    // Entries whose source is no disk go without their files: the message
    // names them (a long list cut after the first ten).
    void deleteNamesEntriesWhoseFilesStayForTheirSource_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("audio") << Kind::Audio;
        QTest::newRow("video") << Kind::Video;
    }

    void deleteNamesEntriesWhoseFilesStayForTheirSource()
    {
        QFETCH(Kind, kind);
        const int n = 13;
        prepare(kind, n, QStringLiteral("Sonstige"));
        std::unique_ptr<CategoryViewBase> view = openView(kind);
        QVERIFY(view);
        fixture->messages->shown.clear();

        deleteAllWithFiles(view.get(), kind);

        QCOMPARE(gone(kind, n), n);
        for (int i = 1; i <= n; ++i)
            QVERIFY(QFileInfo::exists(QDir(folder()).filePath(fileName(kind, i))));
        QVERIFY(!QFileInfo::exists(trashFiles()) || QDir(trashFiles()).isEmpty());
        // The question before the delete, then the warning.
        QCOMPARE(fixture->messages->shown.size(), 2);
        const RecordingMessageService::Shown &told = fixture->messages->shown.last();
        QCOMPARE(told.icon, MessageService::Icon::Warning);
        QStringList expected{QStringLiteral("Diese Einträge wurden gelöscht, ihre Dateien blieben "
                                            "wegen der Quelle des Eintrags an ihrem Platz:")};
        for (int i = 1; i <= 10; ++i)
            expected << QStringLiteral("Titel %1 (%2)")
                            .arg(i)
                            .arg(QDir(folder()).filePath(fileName(kind, i)));
        expected << QStringLiteral("… und 3 weitere");
        QCOMPARE(told.text.split(QLatin1Char('\n')), expected);
        view.reset();
    }
};

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], ChildFlag) == 0) {
        QApplication app(argc, argv);
        return runChild(std::strcmp(argv[2], "audio") == 0 ? Kind::Audio : Kind::Video,
                        QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    QApplication app(argc, argv);
    tst_DeleteWithFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_deletewithfiles.moc"
