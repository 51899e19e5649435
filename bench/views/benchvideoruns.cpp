// Times the video view's runs over many selected entries on a catalogue,
// offscreen, in the grid the category's root gives (the columns stored
// with it in the user settings): a multi-change of genre and ownership
// status, a lending from the grid and the return, each from the command
// to the painted grid; then a delete of as many entries with their files
// (each a small file on the hard disk, going to a trash below a temporary
// folder) and one of as many without files beside it, each also up to the
// painted grid. The multi-change, the lending and the return run in rounds
// (medians with their spread); a delete runs once. Every figure holds the
// runs' pause before the first entry (1.5 s, for the user to see what
// starts), which the user waits through too; its share is printed.
//
// The selected entries are spread over the grid (every n-th row), as a
// user's selection of many entries in a sorted grid is spread over the file.
// Before each timed run the system is told to drop the catalogue's pages
// from its file cache, so the run reads what it needs from the disk. With a
// trace folder, the writes each run makes (its INSERT, UPDATE and DELETE
// statements with their values) go to <folder>/<run>.sql, for the sqlite3
// shell to do the same writes beside it (bench/views/videoruns.sh).
//
//   tavlin_bench_videoruns <catalogue> <settings database> [selected entries] [rounds]
//                          [trace folder]

#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "db/sqlitelayer.h"
#include "lending/verleihmanager.h"
#include "platform/eventpump.h"
#include "platform/services.h"
#include "settings/user.h"
#include "views/video/ctlvideo.h"

#include "benchsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelection>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The program's own pump (window events, the runs' fixed pause waited
// through); the pauses are counted as well.
class CountingPausePump : public QtEventPump
{
public:
    void wait(int ms) override
    {
        paused += ms;
        QtEventPump::wait(ms);
    }
    long long paused = 0;
};

// The writes of the statements run while it is set, with their values.
QFile *s_trace = nullptr;

int traceWrites(unsigned type, void *, void *statement, void *text)
{
    if (type != SQLITE_TRACE_STMT || !s_trace)
        return 0;
    // A trigger's statements come as comments: the shell runs the trigger
    // itself.
    const char *sql = static_cast<const char *>(text);
    if (!sql || std::strncmp(sql, "--", 2) == 0)
        return 0;
    while (*sql == ' ' || *sql == '\n')
        ++sql;
    if (strncasecmp(sql, "INSERT", 6) != 0 && strncasecmp(sql, "UPDATE", 6) != 0 &&
        strncasecmp(sql, "DELETE", 6) != 0 && strncasecmp(sql, "REPLACE", 7) != 0)
        return 0;
    char *expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    if (expanded) {
        s_trace->write(expanded);
        s_trace->write(";\n");
        sqlite3_free(expanded);
    }
    return 0;
}

// Records the writes of the next run into <folder>/<name>.sql (nothing
// without a folder); the catalogue's pages leave the system's file cache.
void beforeRun(const QString &catalogue, const QString &folder, const QString &name)
{
    delete s_trace;
    s_trace = nullptr;
    if (!folder.isEmpty()) {
        s_trace = new QFile(QDir(folder).filePath(name + QStringLiteral(".sql")));
        s_trace->open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    const int fd = ::open(QFile::encodeName(catalogue).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

void afterRun()
{
    delete s_trace;
    s_trace = nullptr;
}

long long count(const QString &where)
{
    QSqlQuery q(QSqlDatabase::database(g_conMainDB));
    q.exec(QStringLiteral("SELECT COUNT(*) FROM tblVideoMain WHERE ") + where);
    return q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tavlin_bench_videoruns <catalogue> <settings database> "
                             "[selected entries]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int wanted = argc > 3 ? std::max(2, std::atoi(argv[3])) : 10000;
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    const QString traceFolder = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();
    Services::setSettings(new IniSettingsStore(QDir::temp().filePath(
        QStringLiteral("tavlin-bench-videoruns-%1").arg(QCoreApplication::applicationPid()))));
    Services::setMessages(new PrintingMessages(MessageService::Answer::Yes));
    auto *pump = new CountingPausePump;
    Services::setEvents(pump);
    Services::settings().setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"),
                                  QStringLiteral("LogPath"), QDir::tempPath());
    ErrPair err;
    if (!DbFiles::openConnection(g_conMainDB, path, DbFiles::Kind::Main, err) ||
        !DbFiles::openConnection(g_conUserDB, QString::fromLocal8Bit(argv[2]), DbFiles::Kind::User,
                                 err)) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    sqlite3_trace_v2(SqliteLayer::handle(QSqlDatabase::database(g_conMainDB)), SQLITE_TRACE_STMT,
                     traceWrites, nullptr);
    g_strDBLanguage = QStringLiteral("DE");
    InitDBMappingValues();
    g_objUser = std::make_unique<User>();
    g_objUser->setVideoModuleIsActive(true);
    g_objUser->setCoverModuleIsActive(true);

    ctlVideo view;
    view.setDetailsVisible(true);
    view.resize(1400, 900);
    view.show();
    // No statement: the grid the category's root node stores.
    if (!view.Init(QString(), err)) {
        std::fprintf(stderr, "Init failed: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    const int selected = std::min(wanted, view.Rows() - 1);
    // Every n-th row of the grid as it stands, from the first.
    auto picked = [&] {
        const int rows = view.Rows() - 1;
        QList<int> list;
        for (int k = 0; k < selected; ++k)
            list << int(qint64(k) * rows / selected);
        return list;
    };
    auto selectPicked = [&] {
        QItemSelection selection;
        const int last = view.model()->columnCount() - 1;
        for (const int row : picked())
            selection.select(view.model()->index(row, 0), view.model()->index(row, last));
        view.grid()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    };
    view.grab();
    std::printf("catalogue: %d entries, %d selected, %d columns; resident %.1f MB\n",
                view.Rows() - 1, selected, view.model()->columnCount(), residentMB());

    ctlVideo::setLendingDialogs(
        [](std::unique_ptr<VerleihManager> &lending) {
            lending = std::make_unique<VerleihManager>();
            lending->setVerliehenAn(QStringLiteral("Benchmark-Leiher"));
            return true;
        },
        [](std::unique_ptr<VerleihManager> &giveBack, const QString &, const QString &) {
            giveBack = std::make_unique<VerleihManager>();
            giveBack->setZurück(true);
            return true;
        });
    std::vector<double> multis, lends, giveBacks;
    long long changed = 0, lent = 0, stillLent = 0;
    const long long pausedBefore = pump->paused;
    for (int round = 1; round <= rounds; ++round) {
        // Multi-change: genre and ownership status of every selected entry
        // (another genre each round, so that every round writes).
        const QString genre = QStringLiteral("Benchmark-Genre %1").arg(round);
        selectPicked();
        view.MultiChange();
        if (!view.multiChangeActive())
            return 1;
        view.cboGenre->setEditText(genre);
        const int status = view.cboStatus->findText(QStringLiteral("Bestellt"));
        view.cboStatus->setCurrentIndex(std::max(0, status));
        emit view.cboStatus->activated(std::max(0, status));
        beforeRun(path, traceFolder, QStringLiteral("multi-%1").arg(round));
        QElapsedTimer t;
        t.start();
        view.SaveChanges();
        view.grab();
        multis.push_back(t.nsecsElapsed() / 1e6);
        afterRun();
        std::printf("multi round %d: %.1f ms\n", round, multis.back());
        changed = count(QStringLiteral("nVideoGenre = (SELECT ID FROM tblVideoGenre WHERE "
                                       "VideoGenre = '%1')")
                            .arg(genre));

        selectPicked();
        beforeRun(path, traceFolder, QStringLiteral("lend-%1").arg(round));
        t.restart();
        view.ShowVerleihManager(false);
        view.grab();
        lends.push_back(t.nsecsElapsed() / 1e6);
        afterRun();
        std::printf("lend round %d: %.1f ms\n", round, lends.back());
        lent = count(QStringLiteral("nVerliehen = (SELECT ID FROM tblLeiher WHERE Person = "
                                    "'Benchmark-Leiher')"));
        selectPicked();
        beforeRun(path, traceFolder, QStringLiteral("return-%1").arg(round));
        t.restart();
        view.ShowVerleihManagerZurück(false);
        view.grab();
        giveBacks.push_back(t.nsecsElapsed() / 1e6);
        afterRun();
        std::printf("return round %d: %.1f ms\n", round, giveBacks.back());
        stillLent = count(QStringLiteral("nVerliehen IS NOT NULL"));
    }
    std::printf("(the figures below hold the pauses before the first entry: %lld ms in %d runs)\n",
                pump->paused - pausedBefore, 3 * rounds);
    std::printf("%-46s %s  (%.3f ms per entry; %lld entries took it)\n",
                "multi-change of genre and status", qPrintable(withSpread(multis)),
                median(multis) / selected, changed);
    std::printf("%-46s %s  (%.3f ms per entry; %lld entries lent)\n", "lending from the grid",
                qPrintable(withSpread(lends)), median(lends) / selected, lent);
    std::printf("%-46s %s  (%.3f ms per entry; %lld entries still lent)\n",
                "returning from the grid", qPrintable(withSpread(giveBacks)),
                median(giveBacks) / selected, stillLent);

    // Deleting with files: the selected entries get a file each on the hard
    // disk; the trash is a fresh one of the home's file system.
    QTemporaryDir home(QDir::home().filePath(QStringLiteral("tavlin-bench-XXXXXX")));
    const QString data = home.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    {
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE tblVideoMain SET Dateipfad = ?, nQuelle = (SELECT ID "
                                 "FROM tblQuelle WHERE Quelle = 'Festplatte') WHERE ID = ?"));
        for (const int row : picked()) {
            const QString id = view.rowID(row + 1);
            const QString file = home.filePath(QStringLiteral("film%1.avi").arg(id));
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write("frames");
            q.bindValue(0, file);
            q.bindValue(1, id);
            q.exec();
        }
        db.commit();
    }
    const long long before = count(QStringLiteral("1 = 1"));
    selectPicked();
    beforeRun(path, traceFolder, QStringLiteral("delete-files"));
    QElapsedTimer t;
    t.start();
    view.DeleteSelected(true);
    view.grab();
    const double withFiles = t.nsecsElapsed() / 1e6;
    afterRun();
    std::printf("delete-files round 1: %.1f ms\n", withFiles);
    const long long inTrash =
        QDir(data + QStringLiteral("/Trash/files")).entryList(QDir::Files).size();
    std::printf("%-46s %9.1f ms  (%.3f ms per entry; %lld entries gone, %lld files in the trash)\n",
                "deleting with files", withFiles, withFiles / selected,
                before - count(QStringLiteral("1 = 1")), inTrash);
    const long long left = count(QStringLiteral("1 = 1"));
    selectPicked();
    beforeRun(path, traceFolder, QStringLiteral("delete"));
    t.restart();
    view.DeleteSelected(false);
    view.grab();
    const double withoutFiles = t.nsecsElapsed() / 1e6;
    afterRun();
    std::printf("delete round 1: %.1f ms\n", withoutFiles);
    std::printf("%-46s %9.1f ms  (%.3f ms per entry; %lld entries gone)\n",
                "deleting without files (beside it)", withoutFiles, withoutFiles / selected,
                left - count(QStringLiteral("1 = 1")));
    std::printf("pauses before the first entry, waited through: %lld ms in all; resident at the "
                "end %.1f MB\n",
                pump->paused, residentMB());
    ctlVideo::setLendingDialogs({}, {});
    g_objUser.reset();
    DbFiles::closeConnection(g_conUserDB);
    DbFiles::closeConnection(g_conMainDB);
    return 0;
}
