// Opens the video view on a catalogue, offscreen, and times what the user
// waits for: opening the view in a fresh process and then saving one changed
// entry in each of a number of picked rows (the first row, then rows at
// random), the first save printed on its own beside the median and maximum
// of the later ones, then one save to a title another entry has; the
// statement into the model alone; Init up to the painted grid, loading one
// entry (the row, its lookups and the nine link tables, drawn into the
// panel), and the sort of the title column. Prints medians and the
// resident memory.
//
//   tavlin_bench_video <catalogue> <statement> [runs] [saved rows]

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
#include <random>
#include <vector>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: tavlin_bench_video <catalogue> <statement> [runs] [saved rows]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString statement = QString::fromUtf8(argv[2]);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const int savedRows = argc > 4 ? std::max(2, std::atoi(argv[4])) : 20;
    Services::setSettings(new IniSettingsStore(QDir::temp().filePath(
        QStringLiteral("tavlin-bench-video-%1").arg(QCoreApplication::applicationPid()))));
    Services::setMessages(new PrintingMessages);
    Services::settings().setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"),
                                  QStringLiteral("LogPath"), QDir::tempPath());
    ErrPair err;
    if (!DbFiles::openConnection(g_conMainDB, path, DbFiles::Kind::Main, err)) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], qPrintable(err.strErrDescr));
        return 1;
    }
    std::printf("resident before the view: %.1f MB\n", residentMB());
    // Saving right after the view opens: one save in each picked row, the
    // first row first, then rows at random. The remark and the title change
    // (the row moves where the grid is sorted by the title), each timed from
    // the save to the painted grid.
    {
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
        const int rows = fresh.Rows() - 1;
        // A save that cannot place its row reads the whole grid again.
        int rereads = 0;
        QObject::connect(fresh.model(), &QAbstractItemModel::modelReset, [&] { ++rereads; });
        std::mt19937 pick(70);
        std::uniform_int_distribution<int> anyRow(1, rows);
        double first = 0;
        std::vector<double> later;
        int strayed = 0;
        for (int i = 0; i < savedRows; ++i) {
            const int row = i == 0 ? 1 : anyRow(pick);
            fresh.SelSpezificRow(row);
            fresh.grab();
            const QString id = fresh.rowID(row);
            // Another entry's title with this entry's key: the row goes
            // somewhere else, and no other row has the same title (a title
            // another entry has is timed on its own below).
            const QString title =
                fresh.cellByColumnName(anyRow(pick), QStringLiteral("Filmtitel")) +
                QStringLiteral(" (gespeichert %1)").arg(id);
            fresh.txtTitel->setText(title);
            emit fresh.txtTitel->textEdited(title);
            QTest::keyClicks(fresh.txtBemerkung, QStringLiteral("x"));
            t.restart();
            fresh.SaveChanges();
            fresh.grab();
            const double ms = t.nsecsElapsed() / 1e6;
            if (i == 0)
                first = ms;
            else
                later.push_back(ms);
            if (fresh.rowID(fresh.currentRow()) != id)
                ++strayed;
        }
        if (strayed)
            std::fprintf(stderr, "%d saved entries were not the current row after the save\n",
                         strayed);
        std::printf("%-44s %8.1f ms\n", "first save after opening (row 1)", first);
        std::printf("%-44s %8.1f ms  (maximum %.1f ms, %d rows)\n",
                    "later saves, one per random row: median", median(later),
                    *std::max_element(later.begin(), later.end()), int(later.size()));
        std::printf("%-44s %8.2fx  (grid read again %d times)\n",
                    "first save / median of the later ones", first / median(later), rereads);
        {
            // A title another entry has: the row goes among the equal ones,
            // in the order of the keys, without reading the whole grid.
            const int row = anyRow(pick);
            fresh.SelSpezificRow(row);
            fresh.grab();
            const QString id = fresh.rowID(row);
            const QString title = fresh.cellByColumnName(anyRow(pick), QStringLiteral("Filmtitel"));
            fresh.txtTitel->setText(title);
            emit fresh.txtTitel->textEdited(title);
            QTest::keyClicks(fresh.txtBemerkung, QStringLiteral("x"));
            const int rereadsBefore = rereads;
            t.restart();
            fresh.SaveChanges();
            fresh.grab();
            std::printf("%-44s %8.1f ms  (grid read again %d times)\n",
                        "a save to a title another entry has", t.nsecsElapsed() / 1e6,
                        rereads - rereadsBefore);
            if (fresh.rowID(fresh.currentRow()) != id)
                std::fprintf(stderr,
                             "the entry saved to another's title was not the current row\n");
        }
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
        std::printf("%-44s %8.1f ms\n", "statement into the model alone", median(loads));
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
    std::printf("%-44s %8.1f ms  (%d rows, %d columns)\n", "Init to painted grid (27 lists)",
                median(inits), view->Rows() - 1, view->model()->columnCount());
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
        std::printf("%-44s %8.1f ms\n", "Init again (lookup lists loaded)", median(again));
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
    std::printf("%-44s %8.2f ms\n", "reading one entry (row, 9 link tables)", median(reads));
    std::printf("%-44s %8.2f ms\n", "row change: load and draw one entry", median(shows));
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
        std::printf("%-44s %8.1f ms\n", "sort by the title", median(sorts));
    }
    std::printf("resident at the end: %.1f MB\n", residentMB());
    view.reset();
    DbFiles::closeConnection(g_conMainDB);
    return 0;
}
