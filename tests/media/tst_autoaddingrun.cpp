// The automatic adding run against a recording stand-in for the view: what
// it counts, lists, asks, locks and releases.

#include "common/commonfixture.h"

#include "common/general.h"
#include "db/dberror.h"
#include "db/dbfiles.h"
#include "media/audioanalyser.h"
#include "media/autoaddingrun.h"
#include "media/frmanimationautoadding.h"
#include "media/playerlayer.h"
#include "media/unreadfiles.h"
#include "media/unreadfileswindow.h"
#include "platform/appfolders.h"
#include "settings/user.h"
#include "support/faultydisk.h"
#include "support/smalldisk.h"
#include "support/unprivileged.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

class FakeView : public AutoAddTarget
{
public:
    bool GetANDSetFileInfos(const QString &file, bool isNew, ErrPair &err) override
    {
        const QString name = QFileInfo(file).fileName();
        calls << (isNew ? QStringLiteral("new ") : QStringLiteral("refresh ")) + name;
        lastFile = name;
        ++files;
        // As the analysis tells a length reckoned from part of the file.
        udtAudioHeaderAndTag.blnDurationEstimated = name.startsWith(QLatin1String("long"));
        if (onFile)
            onFile(files);
        if (!pendingEdit.isEmpty()) {
            // A view stores the user's pending edit before it makes a new
            // entry, unless that was stored already.
            storePendingEdit();
        }
        written = true;
        writeError.clear();
        if (writeRows && isNew) {
            // The entry is made before the file turns out bad, as a view
            // may do.
            QSqlQuery q(QSqlDatabase::database(g_conMainDB));
            q.prepare(QStringLiteral("INSERT INTO tblAudioMain (Dateiname, IsCD, "
                                     "Schreibgeschützt, Vorschaucover) VALUES (?, 0, 0, ?)"));
            q.addBindValue(name);
            q.addBindValue(coverBytes > 0 ? QByteArray(coverBytes, char('A' + files % 26))
                                          : QByteArray());
            written = q.exec();
            // As a view does, it says why the catalogue refused the entry.
            if (!written)
                DbError::fill(writeError, q.lastError(), QStringLiteral("ctlAudio"),
                              QStringLiteral("Sub"), QStringLiteral("SaveCurrentData"));
        }
        if (name.startsWith(QLatin1String("refused"))) {
            // A row the catalogue refuses only when the group commits.
            QSqlQuery q(QSqlDatabase::database(g_conMainDB));
            q.exec(QStringLiteral("INSERT INTO tstCommitGuard (nAlbum) VALUES (999999)"));
        }
        if (name.startsWith(QLatin1String("bad"))) {
            err.lngErrNo = 321;
            err.strErrDescr =
                QStringLiteral("Die Datei enthält keine lesbaren Audiodaten: ") + file;
            return false;
        }
        return true;
    }
    bool SaveChanges(ErrPair *why) override
    {
        calls << QStringLiteral("save");
        storePendingEdit();
        if (why)
            *why = written ? ErrPair{} : writeError;
        // A view that cannot write its entry says so, and why.
        if (lastFile.startsWith(QLatin1String("unsaved"))) {
            if (why)
                *why = {19, QStringLiteral("Die Regel des Katalogs lehnt den Eintrag ab "
                                           "(Modul ctlAudio - Sub SaveCurrentData)")};
            return false;
        }
        return written;
    }
    void storePendingEdit()
    {
        if (pendingEdit.isEmpty())
            return;
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        q.prepare(QStringLiteral("INSERT INTO tblAudioMain (Dateiname, IsCD, "
                                 "Schreibgeschützt) VALUES (?, 0, 0)"));
        q.addBindValue(pendingEdit);
        q.exec();
        pendingEdit.clear();
    }
    void UndoChanges() override { calls << QStringLiteral("undo"); }
    void RequeryGrid() override { calls << QStringLiteral("requery"); }
    bool GetRowFromID(qint32 &row, const QString &id) override
    {
        calls << QStringLiteral("row ") + id;
        if (id == QLatin1String("77"))
            return false; // not among the grid's rows
        row = id.toInt();
        return true;
    }
    void SelSpezificRow(qint32 row) override { calls << QStringLiteral("select %1").arg(row); }
    void GetMyEntryCounts() override { calls << QStringLiteral("counts"); }
    void setEnableGrid(bool on) override { calls << QStringLiteral("grid %1").arg(on); }
    void setDoNotRestoreSort(bool on) override { calls << QStringLiteral("nosort %1").arg(on); }
    void RestoreGridSort() override { calls << QStringLiteral("sort"); }

    QStringList calls;
    int files = 0;
    std::function<void(int)> onFile; // with the number of files read so far
    QString lastFile;
    bool writeRows = false;
    bool written = true;
    ErrPair writeError;  // why the catalogue refused the last entry's row
    int coverBytes = 0;  // the size of the cover each new entry gets
    QString pendingEdit; // an edit of the user's that the view has not stored yet
};

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

} // namespace

class tst_AutoAddingRun : public QObject
{
    Q_OBJECT

    std::unique_ptr<CommonFixture> f;
    QString folder;
    FakeView view;
    QStringList locks;
    QStringList cells;
    QPointer<frmAnimationAutoAdding> window;
    QString opened;

    // The error lists written so far.
    static QStringList lists()
    {
        const QDir dir(AutoAddingRun::errorListFolder());
        QStringList paths;
        for (const QString &name :
             dir.entryList({UnreadFiles::fileNamePrefix() + QLatin1Char('*')}, QDir::Files))
            paths << dir.filePath(name);
        return paths;
    }

    // Entries (id, file name) for files in the folder, which a run with
    // setting 1 refreshes.
    bool addKnown(std::initializer_list<std::pair<const char *, const char *>> entries) const
    {
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        q.prepare(QStringLiteral("INSERT INTO tblAudioMain (ID, Dateiname, Dateipfad, IsCD, "
                                 "Schreibgeschützt) VALUES (?, ?, ?, 0, 0)"));
        for (const auto &[id, name] : entries) {
            q.addBindValue(QString::fromLatin1(id));
            q.addBindValue(QString::fromLatin1(name));
            q.addBindValue(folder + QLatin1Char('/') + QString::fromLatin1(name));
            if (!q.exec())
                return false;
        }
        return true;
    }

    // The file names of the entries another connection sees in the
    // catalogue file, in the order they were made.
    static QStringList storedNames(const QString &file)
    {
        QStringList names;
        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(file);
            if (!other.open())
                return {QStringLiteral("not opened")};
            QSqlQuery q(other);
            q.exec(QStringLiteral("SELECT Dateiname FROM tblAudioMain ORDER BY ID"));
            while (q.next())
                names << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        return names;
    }

    AutoAddSummary run()
    {
        AutoAddHost host;
        host.kategorieIndex = 3;
        host.view = &view;
        host.treeEnabled = [this](bool on) { locks << QStringLiteral("tree %1").arg(on); };
        host.tabsEnabled = [this](bool on) { locks << QStringLiteral("tabs %1").arg(on); };
        host.reInitAudioTree = [this] { locks << QStringLiteral("rebuild"); };
        return AutoAddingRun::CreateNewAutoAddEntry(host);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<CommonFixture>();
        QVERIFY(f->openCatalogue());
        g_objUser.reset(new User);
        g_objUser->setTrackSubFolders(true);
        g_objUser->setAutoImportSetting(2);
        g_objUser->setAutoFilterAudioAutoSync(true);
        folder = f->dir.filePath(QStringLiteral("music"));
        General::setFolderChooser([this](QWidget *, const QString &) { return folder; });
        AutoAddingRun::setSummaryWait([this](frmAnimationAutoAdding *w) {
            cells =
                QStringList{w->flgDetails->item(1, 1)->text(), w->flgDetails->item(1, 2)->text()};
        });
        AutoAddingRun::setAddingWindowHook([this](frmAnimationAutoAdding *w) { window = w; });
        PlayerLayer::setUrlOpener([this](const QUrl &url) {
            opened = url.toLocalFile();
            return true;
        });
        view = FakeView();
        locks.clear();
        cells.clear();
        opened.clear();
    }

    void cleanup()
    {
        General::setFolderChooser({});
        AutoAddingRun::setSummaryWait({});
        AutoAddingRun::setAddingWindowHook({});
        PlayerLayer::setUrlOpener({});
        for (const QString &list : lists())
            QFile::remove(list);
        g_objUser.reset();
        f.reset();
    }

    void locksOnceAndSortsOnce()
    {
        for (const char *name : {"a.mp3", "b.mp3", "sub/c.ogg"})
            touch(folder + QLatin1Char('/') + QString::fromLatin1(name));
        const AutoAddSummary s = run();
        QCOMPARE(s.added, 3);
        QCOMPARE(cells, (QStringList{"3", ""}));
        QCOMPARE(view.calls, (QStringList{"grid 0", "nosort 1", "save", "new a.mp3", "save",
                                          "new b.mp3", "save", "new c.ogg", "save", "counts",
                                          "select 1", "grid 1", "nosort 0", "sort"}));
        QCOMPARE(locks, (QStringList{"tree 0", "tabs 0", "rebuild", "tree 1", "tabs 1"}));
        QVERIFY(f->messages->shown.isEmpty());
        QVERIFY(s.errorList.isEmpty());
    }

    // The adding window shows a file's name as it is, whatever markup the
    // name looks like.
    void currentFileNameIsShownAsItIs()
    {
        const QString name = QStringLiteral("<b>Tom &amp; Jerry.mp3");
        touch(folder + QLatin1Char('/') + name);
        QString shown;
        int shownWidth = 0;
        int nameWidth = 0;
        view.onFile = [&](int) {
            QVERIFY(window);
            QLabel *label = window->lblCurrentFile;
            shown = label->text();
            shownWidth = label->sizeHint().width();
            nameWidth = label->fontMetrics().horizontalAdvance(name);
        };
        QCOMPARE(run().added, 1);
        QCOMPARE(shown, name);
        // Rendered as markup, the name would lose its tags and entities.
        QVERIFY2(shownWidth >= nameWidth,
                 qPrintable(QStringLiteral("%1 < %2").arg(shownWidth).arg(nameWidth)));
    }

    void entriesAreGroupedAndAFailingFileLeavesNothing()
    {
        for (const char *name : {"a.mp3", "bad.mp3", "c.mp3", "unsaved.mp3", "z.mp3"})
            touch(folder + QLatin1Char('/') + QString::fromLatin1(name));
        view.writeRows = true;
        f->messages->queueAnswer(MessageService::Answer::Yes); // go on after bad.mp3
        f->messages->queueAnswer(MessageService::Answer::No);  // no list
        const AutoAddSummary s = run();
        // An entry that cannot be stored ends the run; it is listed.
        QCOMPARE(s.added, 2);
        QCOMPARE(s.failed, 2);
        QVERIFY(!view.calls.contains(QStringLiteral("new z.mp3")));
        // The view drops the entry that was rolled back, so that nothing
        // stores it later.
        QCOMPARE(view.calls.mid(view.calls.indexOf(QStringLiteral("new unsaved.mp3")), 3),
                 (QStringList{"new unsaved.mp3", "save", "undo"}));
        QCOMPARE(view.calls.count(QStringLiteral("undo")), 1);
        QCOMPARE(cells.first(), QStringLiteral("2"));
        // The question says why the file was not read, as the log does.
        QVERIFY2(f->messages->shown.first().text.contains(
                     QStringLiteral("Die Datei enthält keine lesbaren Audiodaten.")),
                 qPrintable(f->messages->shown.first().text));
        // Committed: another connection sees the entries of the files that
        // were read, and nothing of the two that failed.
        const QStringList names = storedNames(QSqlDatabase::database(g_conMainDB).databaseName());
        QCOMPARE(names, (QStringList{"a.mp3", "c.mp3"}));
    }

    // The user's unsaved edit is stored before the run: a first file that
    // fails rolls back its own entry only.
    void pendingEditSurvivesAFailingFirstFile()
    {
        touch(folder + QStringLiteral("/bad.mp3"));
        touch(folder + QStringLiteral("/good.mp3"));
        view.writeRows = true;
        view.pendingEdit = QStringLiteral("edited by the user");
        f->messages->queueAnswer(MessageService::Answer::Yes); // go on after bad.mp3
        f->messages->queueAnswer(MessageService::Answer::No);  // no list
        const AutoAddSummary s = run();
        QCOMPARE(s.added, 1);
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        QVERIFY(q.exec(QStringLiteral("SELECT Dateiname FROM tblAudioMain ORDER BY ID")));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        QCOMPARE(names, (QStringList{"edited by the user", "good.mp3"}));
    }

    // A commit the catalogue refuses: the summary counts only what reached
    // the catalogue, and a message says how many entries were not stored.
    void refusedCommitIsToldAndNotCounted_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("notStored");
        QTest::addColumn<int>("notTried");
        // One group for the whole run: its final commit is refused.
        QTest::newRow("final commit")
            << QStringList{"a.mp3", "b.mp3", "refused.mp3"} << 3600000 << 0 << 3 << 0;
        // A commit per file: the second is refused, the run ends there.
        QTest::newRow("commit during the run")
            << QStringList{"a.mp3", "refused.mp3", "z.mp3"} << 0 << 1 << 1 << 1;
    }
    void refusedCommitIsToldAndNotCounted()
    {
        QFETCH(QStringList, names);
        QFETCH(int, interval);
        QFETCH(int, stored);
        QFETCH(int, notStored);
        QFETCH(int, notTried);
        // A deferred key: the engine checks it at the commit, not at the
        // insert.
        QVERIFY(CommonFixture::exec(
            g_conMainDB, {"CREATE TABLE tstCommitGuard (nAlbum INTEGER REFERENCES tblAlbum(ID) "
                          "DEFERRABLE INITIALLY DEFERRED)"}));
        for (const QString &name : names)
            touch(folder + QLatin1Char('/') + name);
        view.writeRows = true;
        AutoAddingRun::setCommitInterval(interval);
        const auto restore = qScopeGuard([] { AutoAddingRun::setCommitInterval(1000); });
        const AutoAddSummary s = run();

        QCOMPARE(f->rows(g_conMainDB, QStringLiteral("SELECT COUNT(*) FROM tblAudioMain")),
                 QStringList{QString::number(stored)});
        QCOMPARE(s.added, stored);
        QCOMPARE(cells.first(), QString::number(stored));
        QVERIFY(!view.calls.contains(QStringLiteral("new z.mp3")));
        // The view drops the rows it showed for the entries that were lost.
        QCOMPARE(view.calls.count(QStringLiteral("requery")), 1);
        QCOMPARE(f->messages->shown.size(), 1);
        const auto &shown = f->messages->shown.first();
        QVERIFY2(shown.text.startsWith(QStringLiteral("Der Katalog hat das Speichern der "
                                                      "eingelesenen Einträge abgelehnt")),
                 qPrintable(shown.text));
        QVERIFY2(
            shown.text.contains(QStringLiteral("Nicht gespeicherte Einträge: %1\n").arg(notStored)),
            qPrintable(shown.text));
        QCOMPARE(shown.icon, MessageService::Icon::Critical);
        // The engine's words are the log's; the user reads where they are.
        QVERIFY2(!shown.text.contains(QStringLiteral("constraint"), Qt::CaseInsensitive),
                 qPrintable(shown.text));
        QVERIFY2(shown.text.contains(QStringLiteral("Der genaue Grund steht im Fehlerprotokoll.")),
                 qPrintable(shown.text));
        QCOMPARE(
            shown.text.contains(QStringLiteral("nicht mehr eingelesen wurden: %1").arg(notTried)),
            notTried > 0);
        QVERIFY(!shown.text.contains(QStringLiteral("nicht mehr eingelesen wurden: 0")));
        QVERIFY(f->lastLogText().contains(QStringLiteral("CreateNewAutoAddEntry")));
    }

    // The group commits by itself once its covers outgrow the page cache.
    // When the catalogue refuses such a commit, the run ends with the
    // refusal message naming each entry it lost, counts what the catalogue
    // holds, and lists no file as unreadable.
    void refusedSelfMadeCommitIsToldAndNotCounted_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("reason");
        // Whether the group committed just before the refused file, so
        // that the refusal meets the entry's own first write.
        QTest::addColumn<bool>("commitBefore");
        const std::pair<const char *, const char *> refusals[] = {
            {"held", "von einem anderen Programm benutzt"},
            {"full", "kein Platz mehr frei"},
            {"read-only", "kann nicht geschrieben werden"},
        };
        for (const auto &[refusal, reason] : refusals) {
            for (const bool commitBefore : {false, true})
                QTest::addRow("%s%s", refusal, commitBefore ? ", after a commit" : "")
                    << QString::fromLatin1(refusal) << QString::fromUtf8(reason) << commitBefore;
        }
    }
    void refusedSelfMadeCommitIsToldAndNotCounted()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, reason);
        QFETCH(bool, commitBefore);
        // Enough covers for several groups: the run commits none itself.
        constexpr int Files = 45;
        constexpr int RefusedFrom = 25;
        for (int i = 1; i <= Files; ++i)
            touch(folder + QStringLiteral("/%1.mp3").arg(i, 2, 10, QLatin1Char('0')));
        view.writeRows = true;
        view.coverBytes = 1024 * 1024;
        AutoAddingRun::setCommitInterval(std::numeric_limits<int>::max());
        const auto restore = qScopeGuard([] { AutoAddingRun::setCommitInterval(1000); });

        // The catalogue in a folder of its own: on a small disk of its own
        // where the disk fills.
        std::unique_ptr<SmallDisk> disk;
        QString catalogueFolder = f->dir.filePath(QStringLiteral("catalogue"));
        if (refusal == QLatin1String("full")) {
            disk = std::make_unique<SmallDisk>(128 * 1024 * 1024);
            QVERIFY2(disk->mounted(), "mounting a small tmpfs needs root");
            catalogueFolder = disk->path() + QStringLiteral("/catalogue");
        }
        QVERIFY(QDir().mkpath(catalogueFolder));
        const QString file = catalogueFolder + QStringLiteral("/Tavlin.db");
        {
            const QString old = QSqlDatabase::database(g_conMainDB).databaseName();
            DbFiles::closeConnection(g_conMainDB);
            QVERIFY(QFile::copy(QUrl(old).isLocalFile() ? QUrl(old).toLocalFile() : old, file));
            ErrPair err;
            QVERIFY2(DbFiles::openConnection(g_conMainDB, file, DbFiles::Kind::Main, err),
                     qPrintable(err.strErrDescr));
        }
        // Permissions hold for the run as for an ordinary user.
        std::unique_ptr<UnprivilegedScope> user;
        if (refusal == QLatin1String("read-only")) {
            user = std::make_unique<UnprivilegedScope>(f->dir.path());
            QVERIFY(user->ok());
        }
        sqlite3 *reader = nullptr;
        sqlite3_stmt *reading = nullptr;
        const auto lift = [&] {
            if (reading)
                sqlite3_finalize(reading);
            reading = nullptr;
            if (reader)
                sqlite3_close(reader);
            reader = nullptr;
            ::chmod(QFile::encodeName(catalogueFolder).constData(), 0755);
            if (disk)
                QFile::remove(disk->path() + QStringLiteral("/filler"));
        };
        const auto lifted = qScopeGuard(lift);
        view.onFile = [&](int n) {
            // The group's interval ends with the file before.
            if (commitBefore && n == RefusedFrom - 1)
                AutoAddingRun::setCommitInterval(0);
            if (n != RefusedFrom)
                return;
            AutoAddingRun::setCommitInterval(std::numeric_limits<int>::max());
            if (refusal == QLatin1String("held")) {
                // Another program reads the catalogue and keeps reading.
                QVERIFY(sqlite3_open_v2(QFile::encodeName(file).constData(), &reader,
                                        SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK);
                QVERIFY(sqlite3_prepare_v2(reader, "SELECT ID FROM tblAudioMain", -1, &reading,
                                           nullptr) == SQLITE_OK);
                QVERIFY(sqlite3_step(reading) == SQLITE_ROW);
            } else if (refusal == QLatin1String("full")) {
                QVERIFY(disk->fillUpTo(64 * 1024));
            } else {
                QCOMPARE(::chmod(QFile::encodeName(catalogueFolder).constData(), 0555), 0);
            }
        };
        const AutoAddSummary s = run();
        lift();
        user.reset();

        const int stored = f->rows(g_conMainDB, QStringLiteral("SELECT COUNT(*) FROM tblAudioMain"))
                               .value(0)
                               .toInt();
        // A group's hold is bounded by time too: a commit may come at the
        // very file where the refusal starts.
        QVERIFY2(view.files >= RefusedFrom, "the refusal came before the files ran out");
        QVERIFY2(stored > 0, "a group was committed before the refusal");
        QCOMPARE(s.added, stored);
        QCOMPARE(cells.first(), QString::number(stored));
        QCOMPARE(s.failed, 0);
        QVERIFY(!view.calls.contains(QStringLiteral("new %1.mp3").arg(Files)));
        QCOMPARE(f->messages->shown.size(), 1);
        const auto &shown = f->messages->shown.first();
        QCOMPARE(shown.icon, MessageService::Icon::Critical);
        QVERIFY2(shown.text.startsWith(QStringLiteral("Der Katalog hat das Speichern der "
                                                      "eingelesenen Einträge abgelehnt")),
                 qPrintable(shown.text));
        // Every file read is stored or named as not stored.
        const int lost = view.files - stored;
        QVERIFY2(shown.text.contains(QStringLiteral("Nicht gespeicherte Einträge: %1\n").arg(lost)),
                 qPrintable(shown.text));
        QVERIFY2(shown.text.contains(folder + QStringLiteral("/%1.mp3").arg(stored + 1)),
                 qPrintable(shown.text));
        QCOMPARE(view.calls.count(QStringLiteral("requery")), 1);
        // Said in the user's words, the engine's are the log's; and the
        // files the run did not come to are counted.
        QVERIFY2(shown.text.contains(reason), qPrintable(shown.text));
        for (const char *english : {"database", "Unable to", "disk I/O"})
            QVERIFY2(!shown.text.contains(QLatin1String(english), Qt::CaseInsensitive),
                     qPrintable(shown.text));
        QVERIFY2(shown.text.contains(
                     QStringLiteral("nicht mehr eingelesen wurden: %1").arg(Files - view.files)),
                 qPrintable(shown.text));
        QVERIFY(f->lastLogText().contains(QStringLiteral("CreateNewAutoAddEntry")));
    }

    // The question after an unreadable file waits with every entry read
    // before it committed: another connection sees them all.
    void questionWaitsWithNothingUncommitted()
    {
        for (const char *name : {"a.mp3", "b.mp3", "bad.mp3", "c.mp3"})
            touch(folder + QLatin1Char('/') + QString::fromLatin1(name));
        view.writeRows = true;
        // Looks into the catalogue from a second connection when the
        // question comes.
        class Peeking : public MessageService
        {
        public:
            Peeking(QString file, QStringList &seen, bool &asked)
                : m_file(std::move(file)), m_seen(seen), m_asked(asked)
            {
            }
            Answer show(const QString &text, Icon, Buttons buttons, const QString &,
                        QWidget *) override
            {
                if (buttons != Buttons::YesNo || !text.contains(QLatin1String("bad.mp3")))
                    return Answer::No;
                {
                    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                                   QStringLiteral("peek"));
                    other.setDatabaseName(m_file);
                    if (other.open()) {
                        QSqlQuery q(other);
                        if (q.exec(
                                QStringLiteral("SELECT Dateiname FROM tblAudioMain ORDER BY ID")))
                            while (q.next())
                                m_seen << q.value(0).toString();
                    }
                }
                QSqlDatabase::removeDatabase(QStringLiteral("peek"));
                m_asked = true;
                return Answer::Yes;
            }

        private:
            QString m_file;
            QStringList &m_seen;
            bool &m_asked;
        };
        QStringList seen;
        bool asked = false;
        // The service takes the place of the fixture's for the rest of the
        // test.
        Services::setMessages(
            new Peeking(QSqlDatabase::database(g_conMainDB).databaseName(), seen, asked));
        f->messages = nullptr;
        const AutoAddSummary s = run();
        QVERIFY(asked);
        QCOMPARE(seen, (QStringList{"a.mp3", "b.mp3"}));
        QCOMPARE(s.added, 3);
    }

    void moreThanHundredFailuresStop()
    {
        for (int i = 0; i < 105; ++i)
            touch(folder + QStringLiteral("/bad%1.mp3").arg(i, 3, 10, QLatin1Char('0')));
        touch(folder + QStringLiteral("/zgood.mp3"));
        f->messages->queueAnswer(MessageService::Answer::Yes); // go on after the first
        f->messages->queueAnswer(MessageService::Answer::Ok);  // the stop
        f->messages->queueAnswer(MessageService::Answer::Yes); // show the list
        const AutoAddSummary s = run();
        QCOMPARE(s.added, 0);
        QCOMPARE(s.failed, 101);
        QCOMPARE(cells.first(), QStringLiteral("0"));
        QCOMPARE(f->messages->shown.size(), 3);
        QVERIFY(f->messages->shown.at(1).text.startsWith(
            QStringLiteral("Es traten bei mehr als 100 Dateien Fehler")));
        QCOMPARE(f->messages->shown.at(1).icon, MessageService::Icon::Critical);
        QVERIFY(!view.calls.contains(QStringLiteral("new bad101.mp3")));
        QCOMPARE(lists(), QStringList{opened});
        QCOMPARE(s.errorList, opened);
        QFile list(opened);
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(list.readAll()).split(QStringLiteral("\r\n"));
        // heading, each path with its reason, the end of the last line
        QCOMPARE(lines.size(), 1 + 2 * 101 + 1);
        QCOMPARE(lines.at(1), folder + QStringLiteral("/bad000.mp3"));
        QCOMPARE(lines.at(2), QStringLiteral("    Die Datei enthält keine lesbaren Audiodaten."));
        QCOMPARE(lines.at(201), folder + QStringLiteral("/bad100.mp3"));
        QVERIFY(view.calls.endsWith(QStringLiteral("sort")));
    }

    // Each run writes a list of its own, private to the user, into the
    // process's own folder: a list another session left in the user's
    // temporary folder is neither shown nor overwritten, and a second run's
    // list holds its own files only.
    void eachRunHasAListOfItsOwn()
    {
        const QString shared =
            AppFolders::tempFolder() + QStringLiteral("/tmpAutoAdding_Errors.txt");
        {
            QFile other(shared);
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("another session's list\r\n");
        }
        const auto removeShared = qScopeGuard([shared] { QFile::remove(shared); });
        touch(folder + QStringLiteral("/bad1.mp3"));
        f->messages->queueAnswer(MessageService::Answer::Yes); // go on
        f->messages->queueAnswer(MessageService::Answer::Yes); // show the list
        const AutoAddSummary first = run();
        QCOMPARE(first.errorList, opened);
        QVERIFY(opened != shared);
        QVERIFY2(opened.startsWith(AutoAddingRun::errorListFolder() + QLatin1Char('/')),
                 qPrintable(opened));
        QCOMPARE(QFileInfo(opened).permissions() & 0x0077, 0);
        QCOMPARE(QFileInfo(QFileInfo(opened).absolutePath()).permissions() & 0x0077, 0);

        QFile::remove(folder + QStringLiteral("/bad1.mp3"));
        touch(folder + QStringLiteral("/bad2.mp3"));
        view = FakeView();
        f->messages->queueAnswer(MessageService::Answer::Yes);
        f->messages->queueAnswer(MessageService::Answer::Yes);
        const AutoAddSummary second = run();
        QVERIFY(second.errorList != first.errorList);
        QFile list(second.errorList);
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(list.readAll());
        QVERIFY2(text.contains(QStringLiteral("/bad2.mp3")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("bad1")), qPrintable(text));
        QFile other(shared);
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("another session's list\r\n"));
    }

    // Where no outside program takes the list, it is shown in a window of
    // the program, read-only, with the files and their reasons.
    void listShownInTheProgramWhenNoProgramTakesIt()
    {
        PlayerLayer::setUrlOpener([this](const QUrl &url) {
            opened = url.toLocalFile();
            return false;
        });
        touch(folder + QStringLiteral("/a.mp3"));
        touch(folder + QStringLiteral("/bad.mp3"));
        f->messages->queueAnswer(MessageService::Answer::Yes);
        f->messages->queueAnswer(MessageService::Answer::Yes);
        const AutoAddSummary s = run();
        QCOMPARE(s.errorList, opened);
        QCOMPARE(f->messages->shown.size(), 2); // no "no program found"
        UnreadFilesWindow *shown = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *list = qobject_cast<UnreadFilesWindow *>(w); list && list->isVisible())
                shown = list;
        QVERIFY(shown);
        const auto close = qScopeGuard([shown] { delete shown; });
        QCOMPARE(shown->listPath(), opened);
        QVERIFY(shown->txtList->isReadOnly());
        QCOMPARE(shown->txtList->toPlainText(),
                 QStringLiteral("Folgende Audio-Dateien konnten nicht durch AutoAdding "
                                "eingelesen werden:\n") +
                     folder +
                     QStringLiteral("/bad.mp3\n    Die Datei enthält keine lesbaren "
                                    "Audiodaten.\n"));
        shown->cmdClose->click();
        QVERIFY(!shown->isVisible());
    }

    // A file whose name, or its folder's name, is not valid UTF-8 cannot be
    // reached by its name as the program reads it: it is listed with that
    // reason and counted, so the files found and the list add up.
    void nameThatIsNoUtf8IsListedWithItsReason_data()
    {
        QTest::addColumn<QByteArray>("badFolder"); // empty: none
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("listed");
        QTest::newRow("file name")
            << QByteArray() << QByteArray("/caf\xe9.mp3") << QStringLiteral("/caf\uFFFD.mp3");
        QTest::newRow("folder name") << QByteArray("/caf\xe9") << QByteArray("/caf\xe9/b.mp3")
                                     << QStringLiteral("/caf\uFFFD/b.mp3");
    }

    void nameThatIsNoUtf8IsListedWithItsReason()
    {
        QFETCH(QByteArray, badFolder);
        QFETCH(QByteArray, file);
        QFETCH(QString, listed);
        touch(folder + QStringLiteral("/a.mp3"));
        const QByteArray raw = QFile::encodeName(folder);
        if (!badFolder.isEmpty())
            QVERIFY(::mkdir((raw + badFolder).constData(), 0700) == 0);
        const int fd = ::open((raw + file).constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        const auto remove = qScopeGuard([&] {
            ::unlink((raw + file).constData());
            if (!badFolder.isEmpty())
                ::rmdir((raw + badFolder).constData());
        });
        touch(folder + QStringLiteral("/z.mp3"));
        f->messages->queueAnswer(MessageService::Answer::Yes); // show the list
        const AutoAddSummary s = run();
        QCOMPARE(s.added, 2);
        QCOMPARE(s.failed, 1);
        QCOMPARE(view.files, 2);
        QCOMPARE(f->messages->shown.size(), 1);
        QFile list(opened);
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(list.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(1), folder + listed);
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("    Der Name der Datei oder eines ihrer "
                                                       "Ordner ist in der Zeichenkodierung des "
                                                       "Systems (UTF-8) nicht gültig")),
                 qPrintable(lines.at(2)));
    }

    void firstFailureAnsweredNoStops()
    {
        for (const char *name : {"a.mp3", "bad.mp3", "c.mp3"})
            touch(folder + QLatin1Char('/') + QString::fromLatin1(name));
        f->messages->queueAnswer(MessageService::Answer::No);
        const AutoAddSummary s = run();
        QCOMPARE(s.added, 1);
        QCOMPARE(s.failed, 0);
        QVERIFY(!view.calls.contains(QStringLiteral("new c.mp3")));
        QCOMPARE(f->messages->shown.size(), 1); // no list, so no question about it
        QVERIFY(s.errorList.isEmpty());
        QCOMPARE(lists(), QStringList());
        QVERIFY(!locks.contains(QStringLiteral("rebuild")));
        QCOMPARE(cells.first(), QStringLiteral("1"));
    }

    void cancelWhileAddingAndTheNextRunStartsClean()
    {
        for (int i = 1; i <= 5; ++i)
            touch(folder + QStringLiteral("/%1.mp3").arg(i));
        // Cancel while the second file is in hand: it is finished, the run
        // stops before the third.
        view.onFile = [this](int file) {
            if (file == 2 && window)
                window->cmdAbbrechen->click();
        };
        AutoAddSummary s = run();
        QCOMPARE(s.added, 2);
        QCOMPARE(cells.first(), QStringLiteral("2"));
        QVERIFY(!locks.contains(QStringLiteral("rebuild")));
        QVERIFY(locks.endsWith(QStringLiteral("tabs 1")));

        // A cancel during the last file of a run does not stop the next one.
        view = FakeView();
        view.onFile = [this](int file) {
            if (file == 5 && window)
                window->cmdAbbrechen->click();
        };
        run();
        view = FakeView();
        s = run();
        QCOMPARE(s.added, 5);
    }

    // A commit whose disk takes long keeps the window's events running: a
    // timer turns and the adding window's Cancel is taken while the commit
    // waits for its sync, and the commit stores what it would have.
    void windowTurnsWhileACommitWaitsForTheDisk_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("waits") << false;
        QTest::newRow("cancelled meanwhile") << true;
    }

    void windowTurnsWhileACommitWaitsForTheDisk()
    {
        QFETCH(bool, cancel);
        for (const char *name : {"a.mp3", "b.mp3", "c.mp3"})
            touch(folder + QLatin1Char('/') + QString::fromLatin1(name));
        view.writeRows = true;
        FaultyDisk::Installed layer;
        QVERIFY(layer.ok);
        const QString name = QSqlDatabase::database(g_conMainDB).databaseName();
        const QString file = QUrl(name).isLocalFile() ? QUrl(name).toLocalFile() : name;
        DbFiles::closeConnection(g_conMainDB);
        ErrPair err;
        QVERIFY2(DbFiles::openConnection(g_conMainDB, file, DbFiles::Kind::Main, err),
                 qPrintable(err.strErrDescr));
        // Window events run for real here (the fixture's pump only counts).
        Services::setEvents(new QtEventPump);
        // A commit after every file; the second file's waits for the disk.
        AutoAddingRun::setCommitInterval(0);
        const auto restore = qScopeGuard([] {
            AutoAddingRun::setCommitInterval(1000);
            FaultyDisk::g_holdSyncs = false;
        });
        view.onFile = [](int n) { FaultyDisk::g_holdSyncs = n == 2; };
        int turnsWhileSyncing = 0;
        QTimer turns;
        turns.setInterval(5);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            if (!FaultyDisk::g_syncWaiting || ++turnsWhileSyncing < 3)
                return;
            if (cancel && window)
                QTest::mouseClick(window->cmdAbbrechen, Qt::LeftButton);
            FaultyDisk::g_holdSyncs = false;
        });
        turns.start();
        const AutoAddSummary s = run();
        turns.stop();
        QVERIFY2(turnsWhileSyncing >= 3, qPrintable(QString::number(turnsWhileSyncing)));
        QCOMPARE(s.added, cancel ? 2 : 3);
        QCOMPARE(view.calls.contains(QStringLiteral("new c.mp3")), !cancel);
        QVERIFY(f->messages->shown.isEmpty());
        // Stored: another connection sees the entries.
        const QStringList stored =
            cancel ? QStringList{"a.mp3", "b.mp3"} : QStringList{"a.mp3", "b.mp3", "c.mp3"};
        QCOMPARE(storedNames(file), stored);
    }

    void refreshesKnownEntries()
    {
        for (const char *name : {"new.mp3", "known.mp3", "badknown.mp3", "filtered.mp3"})
            touch(folder + QLatin1Char('/') + QString::fromLatin1(name));
        g_objUser->setAutoImportSetting(1);
        QVERIFY(addKnown({{"11", "known.mp3"}, {"12", "badknown.mp3"}, {"77", "filtered.mp3"}}));
        f->messages->queueAnswer(MessageService::Answer::No); // the list question
        const AutoAddSummary s = run();
        QCOMPARE(s.added, 1);
        QCOMPARE(s.updated, 1); // the failed refresh and the filtered entry do not count
        QCOMPARE(s.failed, 1);
        QCOMPARE(cells, (QStringList{"1", "1"}));
        QVERIFY(view.calls.contains(QStringLiteral("refresh known.mp3")));
        QVERIFY(!view.calls.contains(QStringLiteral("refresh filtered.mp3")));
        QCOMPARE(f->messages->shown.size(), 1);
        QVERIFY(f->messages->shown.first().text.startsWith(
            QStringLiteral("Es wurden Fehler beim Einlesen")));
        QCOMPARE(lists(), QStringList());
    }

    // A refreshed entry that cannot be stored ends the run; its file is
    // listed with that reason, not with the reason of a file read before
    // it.
    void refreshNotStoredIsListedWithItsOwnReason()
    {
        for (const char *name : {"badknown.mp3", "unsavedknown.mp3"})
            touch(folder + QLatin1Char('/') + QString::fromLatin1(name));
        g_objUser->setAutoImportSetting(1);
        QVERIFY(addKnown({{"11", "badknown.mp3"}, {"12", "unsavedknown.mp3"}}));
        f->messages->queueAnswer(MessageService::Answer::Yes); // show the list
        const AutoAddSummary s = run();
        QCOMPARE(s.updated, 0);
        QCOMPARE(s.failed, 2);
        QCOMPARE(view.calls.filter(QStringLiteral("refresh ")),
                 (QStringList{"refresh badknown.mp3", "refresh unsavedknown.mp3"}));
        QFile list(s.errorList);
        QVERIFY(list.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(list.readAll()),
                 QStringLiteral("Folgende Audio-Dateien konnten nicht durch AutoAdding "
                                "eingelesen werden:\r\n") +
                     folder +
                     QStringLiteral("/badknown.mp3\r\n"
                                    "    Die Datei enthält keine lesbaren Audiodaten.\r\n") +
                     folder +
                     QStringLiteral("/unsavedknown.mp3\r\n"
                                    "    Der Eintrag konnte nicht gespeichert werden. Die Regel "
                                    "des Katalogs lehnt den Eintrag ab.\r\n"));
    }

    // A file stored with a length reckoned from part of it counts as added
    // and is named in the list, under a line that says so.
    void estimatedLengthIsListed()
    {
        for (const char *name : {"a.mp3", "longvbr.mp3"})
            touch(folder + QLatin1Char('/') + QString::fromLatin1(name));
        f->messages->queueAnswer(MessageService::Answer::Yes); // show the list
        const AutoAddSummary s = run();
        QCOMPARE(s.added, 2);
        QCOMPARE(s.failed, 0);
        QFile list(s.errorList);
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(list.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.mid(1),
                 (QStringList{QStringLiteral("Dateien, deren Länge nur geschätzt ist (sie sind zu "
                                             "lang, um ihre Frames alle zu lesen):"),
                              folder + QStringLiteral("/longvbr.mp3"), QString()}));
    }

    // The start folder chosen is where the next automatic adding opens, also
    // after a restart: it is kept in the settings (another user's settings
    // do not know it), apart from the audio files' dialogs.
    void startFolderIsKeptAcrossARestart()
    {
        touch(folder + QStringLiteral("/a.mp3"));
        QCOMPARE(run().added, 1);
        f->store = new IniSettingsStore(f->dir.filePath(QStringLiteral("other-config")));
        Services::setSettings(f->store);
        QVERIFY(AppFolders::dialogStartFolder(AppFolders::FileKind::AutoAddingMusic) != folder);
        f->store = new IniSettingsStore(f->dir.filePath(QStringLiteral("config")));
        Services::setSettings(f->store);
        QCOMPARE(AppFolders::dialogStartFolder(AppFolders::FileKind::AutoAddingMusic), folder);
        QVERIFY(AppFolders::dialogStartFolder(AppFolders::FileKind::Music) != folder);
    }
};

QTEST_MAIN(tst_AutoAddingRun)
#include "tst_autoaddingrun.moc"
