// Opens the video view on a catalogue, offscreen, and times what the user
// waits for: opening the view in a fresh process; then, in rounds, the
// view opened again on the statement and on each peer statement (the same
// grid sorted on other or more columns) in turn, each followed by one save of a
// changed entry in each of a number of rows picked at random (the first
// save after the opening apart from the later ones) and one save to a title
// another entry has; the statement into the model alone; Init up to the
// painted grid, loading one entry (the row, its lookups and the nine link
// tables, drawn into the panel), and the sort of the title column. Every
// figure is a median with its spread; the saves of each peer statement are
// set beside those of the statement round by round.
//
// With runs 0 only the opening is timed (for a first opening from a cold
// page cache beside the shell's, see video.sh). TAVLIN_BENCH_BEFORE_OPENING
// names a shell command run before each opening of the rounds (video.sh
// drops the page cache with it, so that the saves of those rounds run
// cold).
//
//   tavlin_bench_video <catalogue> <statement> [runs] [saved rows] [peer statement ...]

#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "platform/services.h"
#include "views/video/ctlvideo.h"
#include "views/video/videostore.h"

#include "benchsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// What the saves of one round took.
struct SaveRound
{
    double first = 0;
    std::vector<double> later;
    double equalTitle = 0;
    int rereads = 0;
    int strayed = 0;
};

// One save in each of `count` rows picked at random, right after the view
// opened: the remark, the title and the original title change (the row
// moves where the grid is sorted by either title; half the saves, picked at
// random, empty the original title), each timed from the save to the painted grid; then
// one save to a title another entry has (the row goes among the equal ones).
SaveRound saveRows(ctlVideo &view, std::mt19937 &pick, int count)
{
    SaveRound round;
    const int rows = view.Rows() - 1;
    std::uniform_int_distribution<int> anyRow(1, rows);
    // A save that cannot place its row reads the whole grid again.
    const QMetaObject::Connection counting =
        QObject::connect(view.model(), &QAbstractItemModel::modelReset, [&] { ++round.rereads; });
    auto save = [&](bool equalTitle) {
        const int row = anyRow(pick);
        view.SelSpezificRow(row);
        view.grab();
        const QString id = view.rowID(row);
        // Another entry's title; made unique with this entry's key unless
        // the save is to go among equal titles.
        QString title = view.cellByColumnName(anyRow(pick), QStringLiteral("Filmtitel"));
        if (!equalTitle)
            title += QStringLiteral(" (gespeichert %1)").arg(id);
        view.txtTitel->setText(title);
        emit view.txtTitel->textEdited(title);
        const QString original =
            pick() % 2 ? QString()
                       : view.cellByColumnName(anyRow(pick), QStringLiteral("Originaltitel")) +
                             QStringLiteral(" (gespeichert %1)").arg(id);
        view.txtOriginaltitel->setText(original);
        emit view.txtOriginaltitel->textEdited(original);
        QTest::keyClicks(view.txtBemerkung, QStringLiteral("x"));
        QElapsedTimer t;
        t.start();
        view.SaveChanges();
        view.grab();
        const double ms = t.nsecsElapsed() / 1e6;
        if (view.rowID(view.currentRow()) != id)
            ++round.strayed;
        return ms;
    };
    for (int i = 0; i < count; ++i) {
        const double ms = save(false);
        if (i == 0)
            round.first = ms;
        else
            round.later.push_back(ms);
    }
    round.equalTitle = save(true);
    QObject::disconnect(counting);
    return round;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: tavlin_bench_video <catalogue> <statement> [runs] [saved rows] "
                     "[peer statement ...]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString statement = QString::fromUtf8(argv[2]);
    const int runs = argc > 3 ? std::max(0, std::atoi(argv[3])) : 5;
    const int savedRows = argc > 4 ? std::max(2, std::atoi(argv[4])) : 20;
    QStringList statements{statement};
    for (int a = 5; a < argc; ++a)
        statements << QString::fromUtf8(argv[a]);
    setUpRunServices("video");
    ErrPair err;
    if (!DbFiles::openConnection(g_conMainDB, path, DbFiles::Kind::Main, err)) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], qPrintable(err.strErrDescr));
        return 1;
    }
    std::printf("resident before the view: %.1f MB\n", residentMB());
    {
        // The first opening of the view in this process.
        ctlVideo fresh;
        fresh.setDetailsVisible(true);
        fresh.resize(1400, 900);
        fresh.show();
        QElapsedTimer t;
        t.start();
        if (!fresh.Init(statement, err)) {
            std::fprintf(stderr, "Init failed: %s\n", qPrintable(err.strErrDescr));
            return 1;
        }
        fresh.grab();
        std::printf("%-44s %8.1f ms\n", "opening the view (first Init, painted)",
                    t.nsecsElapsed() / 1e6);
        if (runs == 0)
            return 0;

        // Rounds: the view opened on each statement in turn and saved in.
        std::mt19937 pick(70);
        std::vector<std::vector<double>> firsts(statements.size()), laters(statements.size()),
            equals(statements.size()), opens(statements.size());
        std::vector<std::vector<double>> ratios(statements.size());
        std::vector<int> rereads(statements.size()), strayed(statements.size());
        for (int r = 0; r < runs; ++r) {
            std::vector<double> roundMedians;
            for (int s = 0; s < statements.size(); ++s) {
                const char *before = std::getenv("TAVLIN_BENCH_BEFORE_OPENING");
                if (before && *before && std::system(before) != 0)
                    std::fprintf(stderr, "the command before the opening failed\n");
                t.restart();
                if (!fresh.Init(statements.at(s), err)) {
                    std::fprintf(stderr, "Init failed: %s\n", qPrintable(err.strErrDescr));
                    return 1;
                }
                fresh.grab();
                opens[s].push_back(t.nsecsElapsed() / 1e6);
                const SaveRound round = saveRows(fresh, pick, savedRows);
                firsts[s].push_back(round.first);
                laters[s].push_back(median(round.later));
                equals[s].push_back(round.equalTitle);
                rereads[s] += round.rereads;
                strayed[s] += round.strayed;
                roundMedians.push_back(median(round.later));
            }
            for (size_t s = 1; s < roundMedians.size(); ++s)
                ratios[s].push_back(roundMedians[s] / roundMedians[0]);
        }
        for (int s = 0; s < statements.size(); ++s) {
            std::printf("-- saves in the grid of %s\n",
                        s == 0 ? "the statement"
                               : qPrintable(QStringLiteral("peer statement %1: ").arg(s) +
                                            statements.at(s)));
            std::printf("%-44s %s\n", "Init again on it (painted)",
                        qPrintable(withSpread(opens[s])));
            std::printf("%-44s %s\n", "first save after the opening (random row)",
                        qPrintable(withSpread(firsts[s])));
            std::printf("%-44s %s\n", "later saves (median of each round)",
                        qPrintable(withSpread(laters[s])));
            std::printf("%-44s %s\n", "a save to a title another entry has",
                        qPrintable(withSpread(equals[s])));
            std::printf("%-44s %d times in %d saves\n", "grid read again", rereads[s],
                        runs * (savedRows + 1));
            if (strayed[s])
                std::fprintf(stderr, "%d saved entries were not the current row after the save\n",
                             strayed[s]);
        }
        for (int s = 1; s < statements.size(); ++s)
            std::printf(
                "%-44s %s\n",
                qPrintable(QStringLiteral("later saves, peer %1 / statement, by round").arg(s)),
                qPrintable(withSpread(ratios[size_t(s)], "x", 2)));
    }

    {
        std::vector<double> loads;
        for (int r = 0; r < runs; ++r) {
            GridModel model;
            QElapsedTimer t;
            t.start();
            if (!model.load(QSqlDatabase::database(g_conMainDB), statement, {}, err))
                return 1;
            loads.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("%-44s %s\n", "statement into the model alone", qPrintable(withSpread(loads)));
    }

    std::vector<double> inits;
    std::unique_ptr<ctlVideo> view;
    for (int r = 0; r < runs; ++r) {
        view.reset(new ctlVideo);
        view->setDetailsVisible(true);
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
    std::printf("%-44s %s  (%d rows, %d columns)\n", "Init to painted grid (27 lists)",
                qPrintable(withSpread(inits)), view->Rows() - 1, view->model()->columnCount());
    {
        std::vector<double> again;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            if (!view->Init(statement, err))
                return 1;
            view->grab();
            again.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("%-44s %s\n", "Init again (lookup lists loaded)",
                    qPrintable(withSpread(again)));
    }
    std::printf("resident with the grid: %.1f MB (rows take %.1f MB)\n", residentMB(),
                view->model()->memoryUse() / 1048576.0);

    // One entry: the data object alone, then the row change in the view.
    const int rows = view->Rows() - 1;
    std::vector<double> reads, shows;
    for (int i = 0; i < 50; ++i) {
        const int row = 1 + int((qint64(i) * 7919) % rows);
        VideoRecord rec;
        QElapsedTimer t;
        t.start();
        if (!VideoStore::load(view->rowID(row), rec, err))
            return 1;
        reads.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        view->SelSpezificRow(row);
        view->grab();
        shows.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%-44s %s\n", "reading one entry (row, 9 link tables)",
                qPrintable(withSpread(reads, "ms", 2)));
    std::printf("%-44s %s\n", "row change: load and draw one entry",
                qPrintable(withSpread(shows, "ms", 2)));
    {
        const int col = view->model()->columns().indexOf(QStringLiteral("Filmtitel"));
        std::vector<double> sorts;
        for (int r = 0; r < 2 * ((runs + 1) / 2); ++r) {
            view->setCurrentCell(1, std::max(1, col));
            QElapsedTimer t;
            t.start();
            view->Sort();
            view->grab();
            sorts.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("%-44s %s\n", "sort by the title", qPrintable(withSpread(sorts)));
    }
    std::printf("resident at the end: %.1f MB\n", residentMB());
    view.reset();
    DbFiles::closeConnection(g_conMainDB);
    return 0;
}
