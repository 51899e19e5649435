// Times the video view's runs over many selected entries on a catalogue,
// offscreen, in the grid the category's root gives (the columns stored
// with it in the user settings), each from the user's command to the
// painted grid: a multi-change of genre and ownership status (its opening
// over the selection and its save, each timed too) once with the grid
// sorted on each column named by --sorts (the changed column and another
// one), a lending from the grid and the return; then a delete of as many
// entries with their files (each a small file on the hard disk, going to a
// trash below a temporary folder) and one of as many without files beside
// it. The files lie in many folders (one or two a film, below folders of
// the first letters, as a collection is sorted), each of the size of a
// film (700 MB to 4 GB; sparse, only its first 64 KB written, so that they
// take no room: moving one to the trash renames it all the same). Every run
// goes in rounds (medians with their spread), each round's
// deletes on the catalogue as the earlier rounds left it; a new entry and a
// single save of one entry's title are timed in rounds too. Each run's
// figure comes with the machine's load (its one-minute average) as the run
// starts. Every run figure holds the
// runs' pause before the first entry (1.5 s, for the user to see what
// starts), which the user waits through too and the runs fill with their
// work; its share and its idle part are printed.
//
// The selected entries are spread over the grid (every n-th row), as a
// user's selection of many entries in a sorted grid is spread over the file.
// Before each timed run the system is told to drop the catalogue's pages
// from its file cache, so the run reads what it needs from the disk (with
// --warm it is read through instead, as the shell's copy is before its
// run). With a trace folder, the writes each run makes (its INSERT,
// UPDATE and DELETE statements with their values) go to <folder>/<run>.sql
// (a delete with files lists its files, path and size, in <run>.files),
// and --after names a command run (untimed) after each run with the run's
// name and that file: bench/views/videoruns.sh lets the sqlite3 shell do the
// same writes there, so that the rounds of both sides interleave.
//
// Where a run's time goes: with TAVLIN_BENCH_PROFILE set, each run is
// followed by the engine's time of its costliest statements (summed by
// statement text, with their counts) and the process's I/O counters before
// and after it; with TAVLIN_BENCH_PERF_CTL naming the control fifo of
// `perf record --control=fifo:<fifo> -D -1`, perf samples the timed runs
// only.
// With TAVLIN_BENCH_READS=<file> the statements of the single saves and new
// entries go to that file as they end, with their time and the pages they
// missed in the connection's cache (where a run's time goes).
//
//   tavlin_bench_videoruns <catalogue> <settings database> [selected entries] [rounds]
//                          [trace folder] [--sorts=<column>,<column>] [--warm]
//                          [--after=<command>]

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
#include <QHash>
#include <QHeaderView>
#include <QItemSelection>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

namespace {

// The program's own pump (window events, the runs' fixed pause, which the
// runs fill with their work); the pauses are counted, and the part of them
// left idle, waited out with nothing left to do.
class CountingPausePump : public QtEventPump
{
public:
    void beginWait(int ms) override
    {
        paused += ms;
        filling = true;
        QtEventPump::beginWait(ms);
    }
    void endWait() override
    {
        QtEventPump::endWait();
        filling = false;
    }
    void wait(int ms) override
    {
        if (!filling)
            paused += ms;
        idle += ms;
        QtEventPump::wait(ms);
    }
    long long paused = 0;
    long long idle = 0;
    bool filling = false;
};

// The writes of the statements run while it is set, with their values.
QFile *s_trace = nullptr;

// With TAVLIN_BENCH_PROFILE set, the engine's time of each statement
// text over the run, printed after it: where the run's time goes.
bool s_profile = false;
QHash<QByteArray, QPair<qint64, int>> s_spent;
QByteArray s_ioBefore;

// With TAVLIN_BENCH_PERF_CTL naming perf's control fifo, perf samples the
// timed runs only.
void perfControl(const char *command)
{
    const QByteArray fifo = qgetenv("TAVLIN_BENCH_PERF_CTL");
    if (fifo.isEmpty())
        return;
    QFile f(QString::fromLocal8Bit(fifo));
    if (f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        f.write(QByteArray(command) + '\n');
}

QByteArray ioNow()
{
    QFile f(QStringLiteral("/proc/self/io"));
    f.open(QIODevice::ReadOnly);
    return f.readAll().replace('\n', ' ');
}

// With TAVLIN_BENCH_READS set, every statement of the single saves and
// new entries goes to that file as it ends: the run, its time in
// microseconds, the pages it missed in the connection's cache, its text.
FILE *s_reads = nullptr;
QByteArray s_readsRun;
int s_missedBefore = 0;

int missedPages(sqlite3 *h)
{
    int missed = 0, highest = 0;
    sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_MISS, &missed, &highest, 0);
    return missed;
}

// The statements of the run of that name go to the file (none for "").
void readsOf(const QByteArray &run)
{
    s_readsRun = run;
    s_missedBefore = missedPages(SqliteLayer::handle(QSqlDatabase::database(g_conMainDB)));
}

void profileStatement(void *statement, void *nanoseconds)
{
    auto *stmt = static_cast<sqlite3_stmt *>(statement);
    const int missed = missedPages(sqlite3_db_handle(stmt));
    char *expanded = sqlite3_expanded_sql(stmt);
    std::fprintf(s_reads, "%s\t%.0f\t%d\t%.200s\n", s_readsRun.constData(),
                 *static_cast<qint64 *>(nanoseconds) / 1e3, missed - s_missedBefore,
                 expanded ? expanded : sqlite3_sql(stmt));
    s_missedBefore = missed;
    sqlite3_free(expanded);
}

int traceWrites(unsigned type, void *, void *statement, void *text)
{
    if (type == SQLITE_TRACE_PROFILE) {
        if (s_profile) {
            auto &spent = s_spent[QByteArray(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)))];
            spent.first += *static_cast<const qint64 *>(text);
            ++spent.second;
        }
        if (s_reads && !s_readsRun.isEmpty())
            profileStatement(statement, text);
        return 0;
    }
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
// The machine's load as the run starts goes with its figure.
bool s_warm = false;
double s_load = 0;

void beforeRun(const QString &catalogue, const QString &folder, const QString &name)
{
    s_spent.clear();
    delete s_trace;
    s_trace = nullptr;
    if (!folder.isEmpty()) {
        s_trace = new QFile(QDir(folder).filePath(name + QStringLiteral(".sql")));
        s_trace->open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    settleFile(catalogue, !s_warm);
    s_load = loadNow();
    if (s_profile)
        s_ioBefore = ioNow();
    perfControl("enable");
}

// The command run after each run (untimed), with the run's name and its
// trace file.
QString s_after;
QString s_traceFolder;

void afterRun(const QString &name)
{
    perfControl("disable");
    if (s_profile) {
        QList<QPair<qint64, QByteArray>> list;
        for (auto it = s_spent.cbegin(); it != s_spent.cend(); ++it)
            list.append({it->first, QByteArray::number(it->second) + "x " + it.key().left(160)});
        std::sort(list.begin(), list.end(), std::greater<>());
        for (qsizetype i = 0; i < std::min<qsizetype>(list.size(), 12); ++i)
            std::printf("  profile %s: %.1f ms %s\n", qPrintable(name), list.at(i).first / 1e6,
                        list.at(i).second.constData());
        s_spent.clear();
        std::printf("  io before %s\n  io after  %s\n", s_ioBefore.constData(),
                    ioNow().constData());
    }
    delete s_trace;
    s_trace = nullptr;
    if (!s_after.isEmpty() && !s_traceFolder.isEmpty())
        QProcess::execute(s_after,
                          {name, QDir(s_traceFolder).filePath(name + QStringLiteral(".sql"))});
}

// A title typed over the old one as the user types it: the panel marks the
// entry changed from the typing (a text set from code is no edit, and its
// save writes nothing).
void typeTitle(QLineEdit *field, const QString &title)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, title);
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
    // Each figure shows as its run ends, also through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList args = app.arguments().mid(1);
    QStringList sorts{QStringLiteral("Genre"), QStringLiteral("Filmtitel")};
    // The groups of runs to time (all by default): multi, lend (with the
    // return), new (a single save and a new entry), delete.
    QStringList only;
    for (qsizetype i = args.size() - 1; i >= 0; --i) {
        const QString a = args.at(i);
        if (a == QLatin1String("--warm"))
            s_warm = true;
        else if (a.startsWith(QLatin1String("--sorts=")))
            sorts = a.mid(8).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (a.startsWith(QLatin1String("--after=")))
            s_after = a.mid(8);
        else if (a.startsWith(QLatin1String("--runs=")))
            only = a.mid(7).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else
            continue;
        args.removeAt(i);
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tavlin_bench_videoruns <catalogue> <settings database> "
                             "[selected entries] [rounds] [trace folder] [--sorts=a,b] [--warm] "
                             "[--after=command] [--runs=multi,lend,new,delete]\n");
        return 2;
    }
    const auto wants = [&only](const char *group) {
        return only.isEmpty() || only.contains(QLatin1String(group));
    };
    const QString path = args.at(0);
    const int wanted = args.size() > 2 ? std::max(2, args.at(2).toInt()) : 10000;
    const int rounds = args.size() > 3 ? std::max(1, args.at(3).toInt()) : 3;
    s_traceFolder = args.value(4);
    setUpRunServices("videoruns", MessageService::Answer::Yes);
    auto *pump = new CountingPausePump;
    Services::setEvents(pump);
    ErrPair err;
    if (!DbFiles::openConnection(g_conMainDB, path, DbFiles::Kind::Main, err) ||
        !DbFiles::openConnection(g_conUserDB, args.at(1), DbFiles::Kind::User, err)) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    s_profile = qEnvironmentVariableIsSet("TAVLIN_BENCH_PROFILE");
    if (!qEnvironmentVariableIsEmpty("TAVLIN_BENCH_READS"))
        s_reads = std::fopen(qgetenv("TAVLIN_BENCH_READS").constData(), "w");
    sqlite3_trace_v2(SqliteLayer::handle(QSqlDatabase::database(g_conMainDB)),
                     SQLITE_TRACE_STMT | (s_profile || s_reads ? SQLITE_TRACE_PROFILE : 0),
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
    // The grid sorted ascending on a column, as a click on its header sorts
    // it (untimed); false when the grid shows no such column.
    auto sortOn = [&](const QString &name) {
        const int column = int(view.model()->columns().indexOf(name));
        if (column <= 0)
            return false;
        for (int click = 0; click < 3; ++click) {
            if (view.recordSet()->sortColumn() == name &&
                view.recordSet()->sortOrder() == QLatin1String("ASC"))
                return true;
            emit view.grid()->horizontalHeader()->sectionClicked(column);
        }
        return view.recordSet()->sortColumn() == name;
    };
    view.grab();
    std::printf("catalogue: %d entries, %d selected, %d columns, %s; resident %.1f MB\n",
                view.Rows() - 1, selected, view.model()->columnCount(), s_warm ? "warm" : "cold",
                residentMB());
    for (const QString &name : std::as_const(sorts)) {
        if (!view.model()->columns().contains(name)) {
            std::fprintf(stderr, "the grid shows no column %s (it shows %s)\n", qPrintable(name),
                         qPrintable(view.model()->columns().join(QLatin1String(", "))));
            return 1;
        }
    }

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
    QList<std::vector<double>> opens(sorts.size()), saves(sorts.size()), multis(sorts.size());
    std::vector<double> lends, giveBacks;
    long long changed = 0, lent = 0, stillLent = 0;
    const long long pausedBefore = pump->paused, idleBefore = pump->idle;
    int runs = 0;
    QElapsedTimer t;
    for (int round = 1; round <= rounds; ++round) {
        // Multi-change: genre and ownership status of every selected entry
        // (another genre each run, so that every run writes), in each sort.
        for (qsizetype k = 0; k < sorts.size() && wants("multi"); ++k) {
            if (!sortOn(sorts.at(k)))
                return 1;
            const QString genre = QStringLiteral("Benchmark-Genre %1-%2").arg(round).arg(k);
            const QString name = QStringLiteral("multi-%1-%2").arg(sorts.at(k)).arg(round);
            selectPicked();
            beforeRun(path, s_traceFolder, name);
            t.start();
            view.MultiChange();
            view.grab();
            const double opened = t.nsecsElapsed() / 1e6;
            if (!view.multiChangeActive())
                return 1;
            // The user's edits in the panel (not timed: the user's own pace).
            view.cboGenre->setEditText(genre);
            const int status = view.cboStatus->findText(QStringLiteral("Bestellt"));
            view.cboStatus->setCurrentIndex(std::max(0, status));
            emit view.cboStatus->activated(std::max(0, status));
            t.restart();
            view.SaveChanges();
            view.grab();
            const double saved = t.nsecsElapsed() / 1e6;
            afterRun(name);
            ++runs;
            opens[k].push_back(opened);
            saves[k].push_back(saved);
            multis[k].push_back(opened + saved);
            std::printf("%s round %d: %.1f ms (opening %.1f ms, save %.1f ms; load %.2f)\n",
                        qPrintable(QStringLiteral("multi-") + sorts.at(k)), round, opened + saved,
                        opened, saved, s_load);
            changed = count(QStringLiteral("nVideoGenre = (SELECT ID FROM tblVideoGenre WHERE "
                                           "VideoGenre = '%1')")
                                .arg(genre));
        }

        if (!wants("lend"))
            continue;
        selectPicked();
        beforeRun(path, s_traceFolder, QStringLiteral("lend-%1").arg(round));
        t.restart();
        view.ShowVerleihManager(false);
        view.grab();
        lends.push_back(t.nsecsElapsed() / 1e6);
        afterRun(QStringLiteral("lend-%1").arg(round));
        ++runs;
        std::printf("lend round %d: %.1f ms (load %.2f)\n", round, lends.back(), s_load);
        lent = count(QStringLiteral("nVerliehen = (SELECT ID FROM tblLeiher WHERE Person = "
                                    "'Benchmark-Leiher')"));
        selectPicked();
        beforeRun(path, s_traceFolder, QStringLiteral("return-%1").arg(round));
        t.restart();
        view.ShowVerleihManagerZurück(false);
        view.grab();
        giveBacks.push_back(t.nsecsElapsed() / 1e6);
        afterRun(QStringLiteral("return-%1").arg(round));
        ++runs;
        std::printf("return round %d: %.1f ms (load %.2f)\n", round, giveBacks.back(), s_load);
        stillLent = count(QStringLiteral("nVerliehen IS NOT NULL"));
    }
    std::printf("(the figures below hold the pauses before the first entry: %lld ms in %d runs, "
                "%lld ms of them idle, the rest filled with the runs' work)\n",
                pump->paused - pausedBefore, runs, pump->idle - idleBefore);
    for (qsizetype k = 0; k < sorts.size() && wants("multi"); ++k) {
        const QString what = QStringLiteral("multi-change, grid sorted on ") + sorts.at(k);
        std::printf("%-46s %s  (%.3f ms per entry; %lld entries took it)\n", qPrintable(what),
                    qPrintable(withSpread(multis[k])), median(multis[k]) / selected, changed);
        std::printf("%-46s %s\n", "  its opening", qPrintable(withSpread(opens[k])));
        std::printf("%-46s %s\n", "  its save", qPrintable(withSpread(saves[k])));
    }
    if (wants("lend")) {
        std::printf("%-46s %s  (%.3f ms per entry; %lld entries lent)\n", "lending from the grid",
                    qPrintable(withSpread(lends)), median(lends) / selected, lent);
        std::printf("%-46s %s  (%.3f ms per entry; %lld entries still lent)\n",
                    "returning from the grid", qPrintable(withSpread(giveBacks)),
                    median(giveBacks) / selected, stillLent);
    }

    // A single save of one entry's title and a new entry, in the grid
    // sorted on the title: both place one row.
    if (!sortOn(sorts.value(1, sorts.value(0))))
        return 1;
    std::vector<double> singles, news;
    for (int round = 1; wants("new") && round <= std::max(3, rounds); ++round) {
        qint32 row = (view.Rows() - 1) / 2 + round;
        view.SelSpezificRow(row);
        typeTitle(view.txtTitel, QStringLiteral("Benchmark-Titel %1").arg(round));
        const QString single = QStringLiteral("single-save-%1").arg(round);
        beforeRun(path, s_traceFolder, single);
        readsOf(single.toUtf8());
        t.restart();
        view.SaveChanges();
        view.grab();
        singles.push_back(t.nsecsElapsed() / 1e6);
        readsOf({});
        afterRun(single);
        std::printf("single-save round %d: %.1f ms (load %.2f)\n", round, singles.back(), s_load);
        const QString fresh = QStringLiteral("new-entry-%1").arg(round);
        beforeRun(path, s_traceFolder, fresh);
        readsOf(fresh.toUtf8());
        t.restart();
        if (!view.CreateNew(0))
            return 1;
        view.grab();
        news.push_back(t.nsecsElapsed() / 1e6);
        readsOf({});
        afterRun(fresh);
        std::printf("new-entry round %d: %.1f ms (load %.2f)\n", round, news.back(), s_load);
        typeTitle(view.txtTitel, QStringLiteral("Benchmark-Neu %1").arg(round));
        view.SaveChanges();
    }
    if (wants("new")) {
        std::printf("%-46s %s\n", "single save of a title", qPrintable(withSpread(singles)));
        std::printf("%-46s %s  (%.2fx the single save)\n", "new entry",
                    qPrintable(withSpread(news)), median(news) / median(singles));
    }
    if (!wants("delete")) {
        ctlVideo::setLendingDialogs({}, {});
        g_objUser.reset();
        DbFiles::closeConnection(g_conUserDB);
        DbFiles::closeConnection(g_conMainDB);
        return 0;
    }

    // Deleting with files, in rounds: each round the selected entries (of
    // the grid as it stands) get a file each on the hard disk and are
    // deleted with them; then as many others are deleted without files
    // beside it. The trash is a fresh one of the home's file system.
    QTemporaryDir home(QDir::home().filePath(QStringLiteral("tavlin-bench-XXXXXX")));
    const QString data = home.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    std::vector<double> withFiles, withoutFiles;
    long long gone = 0, goneWithout = 0, inTrash = 0;
    for (int round = 1; round <= rounds; ++round) {
        const QString name = QStringLiteral("delete-files-%1").arg(round);
        {
            QFile listed(s_traceFolder.isEmpty()
                             ? QString()
                             : QDir(s_traceFolder).filePath(name + QStringLiteral(".files")));
            if (!s_traceFolder.isEmpty())
                listed.open(QIODevice::WriteOnly | QIODevice::Truncate);
            QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
            db.transaction();
            QSqlQuery q(db);
            q.prepare(
                QStringLiteral("UPDATE tblVideoMain SET Dateipfad = ?, nQuelle = (SELECT "
                               "ID FROM tblQuelle WHERE Quelle = 'Festplatte') WHERE ID = ?"));
            static const QByteArray head = [] {
                QByteArray b(65536, Qt::Uninitialized);
                for (int i = 0; i < b.size(); ++i)
                    b[i] = char(i * 131 + 7);
                return b;
            }();
            for (const int row : picked()) {
                const QString id = view.rowID(row + 1);
                const qint64 key = id.toLongLong();
                const QString folder = home.filePath(QStringLiteral("Filme/%1/Film %2")
                                                         .arg(QChar(u'A' + int(key % 26)))
                                                         .arg(key / 2));
                QDir().mkpath(folder);
                const QString file = folder + QStringLiteral("/film%1.mkv").arg(id);
                const qint64 size = 700'000'000LL + (key * 7919 % 3300) * 1'000'000LL;
                QFile f(file);
                f.open(QIODevice::WriteOnly);
                f.write(head);
                f.resize(size);
                f.close();
                if (listed.isOpen())
                    listed.write(QFile::encodeName(file) + '\t' + QByteArray::number(size) + '\n');
                q.bindValue(0, file);
                q.bindValue(1, id);
                q.exec();
            }
            db.commit();
        }
        const long long before = count(QStringLiteral("1 = 1"));
        selectPicked();
        beforeRun(path, s_traceFolder, name);
        t.restart();
        view.DeleteSelected(true);
        view.grab();
        withFiles.push_back(t.nsecsElapsed() / 1e6);
        afterRun(name);
        std::printf("delete-files round %d: %.1f ms (load %.2f)\n", round, withFiles.back(),
                    s_load);
        const long long left = count(QStringLiteral("1 = 1"));
        gone += before - left;
        const QString without = QStringLiteral("delete-%1").arg(round);
        selectPicked();
        beforeRun(path, s_traceFolder, without);
        t.restart();
        view.DeleteSelected(false);
        view.grab();
        withoutFiles.push_back(t.nsecsElapsed() / 1e6);
        afterRun(without);
        std::printf("delete round %d: %.1f ms (load %.2f)\n", round, withoutFiles.back(), s_load);
        goneWithout += left - count(QStringLiteral("1 = 1"));
    }
    inTrash = QDir(data + QStringLiteral("/Trash/files")).entryList(QDir::Files).size();
    std::printf("%-46s %s  (%.3f ms per entry; %lld entries gone, %lld files in the trash)\n",
                "deleting with files", qPrintable(withSpread(withFiles)),
                median(withFiles) / selected, gone, inTrash);
    std::printf("%-46s %s  (%.3f ms per entry; %lld entries gone)\n",
                "deleting without files (beside it)", qPrintable(withSpread(withoutFiles)),
                median(withoutFiles) / selected, goneWithout);
    std::printf("pauses before the first entry, waited through: %lld ms in all; resident at the "
                "end %.1f MB\n",
                pump->paused, residentMB());
    ctlVideo::setLendingDialogs({}, {});
    g_objUser.reset();
    DbFiles::closeConnection(g_conUserDB);
    DbFiles::closeConnection(g_conMainDB);
    return 0;
}
