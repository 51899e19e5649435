// Opens the audio view on a catalogue, offscreen, and times what the user
// waits for: Init up to the painted grid, a sort by each shown column
// (again up to the painted grid), and a new entry beside a single save of a
// title in the grid sorted on the title, warm and cold. Prints medians with
// their spread and the resident memory. With runs 0 only the first opening of the view is timed
// (run.sh times the whole process beside the shell's).
//
//   tavlin_bench_views <catalogue> <statement> [runs]

#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "platform/services.h"
#include "views/audio/ctlaudio.h"
#include "views/sqlrecordset.h"

#include "benchsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tavlin_bench_views <catalogue> <statement> [runs]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString statement = QString::fromUtf8(argv[2]);
    const int runs = argc > 3 ? std::max(0, std::atoi(argv[3])) : 5;
    setUpRunServices("views");
    ErrPair err;
    if (!DbFiles::openConnection(g_conMainDB, path, DbFiles::Kind::Main, err)) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], qPrintable(err.strErrDescr));
        return 1;
    }
    if (runs == 0) {
        ctlAudio view;
        view.resize(1400, 900);
        view.show();
        QElapsedTimer t;
        t.start();
        if (!view.Init(statement, err)) {
            std::fprintf(stderr, "Init failed: %s\n", qPrintable(err.strErrDescr));
            return 1;
        }
        view.grab();
        std::printf("%-40s %8.1f ms\n", "opening the view (first Init, painted)",
                    t.nsecsElapsed() / 1e6);
        return 0;
    }
    std::printf("resident before the view: %.1f MB\n", residentMB());
    {
        // The statement alone into the grid's model: the share of the engine.
        std::vector<double> loads;
        for (int r = 0; r < runs; ++r) {
            GridModel model;
            QElapsedTimer t;
            t.start();
            if (!model.load(QSqlDatabase::database(g_conMainDB), statement, {}, err))
                return 1;
            loads.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("%-40s %s\n", "statement into the model alone", qPrintable(withSpread(loads)));
    }
    {
        // The same through the grid's record set, as Init reads it: its own
        // ORDER BY compared with the grid's collation (sorted by the grid
        // where the order names result columns).
        std::vector<double> loads;
        for (int r = 0; r < runs; ++r) {
            GridModel model;
            SqlRecordSet rs(&model);
            QElapsedTimer t;
            t.start();
            if (!rs.open(g_conMainDB, statement, {}, err))
                return 1;
            loads.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("%-40s %s\n", "statement into the grid's record set",
                    qPrintable(withSpread(loads)));
    }

    std::vector<double> inits;
    std::unique_ptr<ctlAudio> view;
    for (int r = 0; r < runs; ++r) {
        view.reset(new ctlAudio);
        view->resize(1400, 900);
        view->show();
        QElapsedTimer t;
        t.start();
        if (!view->Init(statement, err)) {
            std::fprintf(stderr, "Init failed: %s\n", qPrintable(err.strErrDescr));
            return 1;
        }
        view->grab();
        inits.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%-40s %s  (%d rows, %d columns)\n", "Init to painted grid (in the process)",
                qPrintable(withSpread(inits)), view->Rows() - 1, view->model()->columnCount());
    {
        // Init again on the open view: the lookup lists are loaded already.
        std::vector<double> again;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            if (!view->Init(statement, err))
                return 1;
            view->grab();
            again.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("%-40s %s\n", "Init again (lookup lists loaded)",
                    qPrintable(withSpread(again)));
    }
    std::printf("resident with the grid: %.1f MB (rows take %.1f MB)\n", residentMB(),
                view->model()->memoryUse() / 1048576.0);

    for (int c = 1; c < view->model()->columnCount(); ++c) {
        std::vector<double> sorts;
        for (int r = 0; r < 2 * ((runs + 1) / 2); ++r) {
            view->setCurrentCell(1, c);
            QElapsedTimer t;
            t.start();
            view->Sort();
            view->grab();
            sorts.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("sort by %-32s %s\n", qPrintable(view->model()->columns().at(c)),
                    qPrintable(withSpread(sorts)));
    }
    std::printf("resident after the sorts: %.1f MB\n", residentMB());

    // A single save of one entry's title and a new entry, in the grid
    // sorted on the title (both place one row), each from the command to
    // the painted grid, in rounds: warm, and cold with the catalogue's pages
    // dropped from the system's file cache before each. The new entry's
    // title is saved after it, untimed.
    const int title = int(view->model()->columns().indexOf(QStringLiteral("Songtitel")));
    for (int click = 0; title > 0 && click < 3; ++click) {
        if (view->sortCol() == title && view->sortOrder() == QLatin1String("ASC"))
            break;
        view->setCurrentCell(1, title);
        view->Sort();
    }
    if (title > 0 && view->sortCol() == title) {
        std::vector<double> singles[2], news[2], ratios[2];
        for (int round = 1; round <= std::max(3, runs); ++round) {
            for (int cold = 0; cold < 2; ++cold) {
                view->SelSpezificRow((view->Rows() - 1) / 2 + round);
                view->txtTitel->setText(
                    QStringLiteral("Benchmark-Titel %1-%2").arg(round).arg(cold));
                settleFile(path, cold);
                QElapsedTimer t;
                t.start();
                view->SaveChanges();
                view->grab();
                singles[cold].push_back(t.nsecsElapsed() / 1e6);
                settleFile(path, cold);
                t.restart();
                if (!view->CreateNew(0)) {
                    std::fprintf(stderr, "the new entry failed\n");
                    return 1;
                }
                view->grab();
                news[cold].push_back(t.nsecsElapsed() / 1e6);
                ratios[cold].push_back(news[cold].back() / singles[cold].back());
                view->txtTitel->setText(QStringLiteral("Benchmark-Neu %1-%2").arg(round).arg(cold));
                view->SaveChanges();
            }
        }
        for (int cold = 0; cold < 2; ++cold) {
            const char *state = cold ? "cold" : "warm";
            std::printf("%s: %-34s %s\n", state, "single save of a title",
                        qPrintable(withSpread(singles[cold])));
            std::printf("%s: %-34s %s  (%.2fx the single save; by round %s)\n", state, "new entry",
                        qPrintable(withSpread(news[cold])),
                        median(news[cold]) / median(singles[cold]),
                        qPrintable(withSpread(ratios[cold], "x", 2)));
        }
    }
    view.reset();
    DbFiles::closeConnection(g_conMainDB);
    return 0;
}
