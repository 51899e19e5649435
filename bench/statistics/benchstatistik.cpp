// Times the statistics window on a large catalogue: opening it (building
// the window, filling the general tab and the four first charts, showing
// and painting it) and every chart statement on its own. A DVD archive of
// the given number of sample discs is made beside a fresh settings file in
// a temporary folder; the catalogue itself is only read.
//
//   tavlin_bench_statistics <catalogue> [archive discs] [runs] [picture folder]
//
// With a picture folder, each tab of the last opened window is saved there
// as a PNG.

#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "db/schema/schema.h"
#include "db/statistics/frmstatistik.h"
#include "db/statistics/statistikcharts.h"
#include "platform/services.h"
#include "settings/user.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The one name under which the archive database is opened, handed to the window, looked up for the
// chart statements and closed at the end; all four places must agree on it.
const QString ArchivConnection = QStringLiteral("benchDVDArchiv");

// Takes its own copy of the times, so sorting leaves the caller's vector in run order. An even
// count gives the upper of the two middle values: of 4 times, index 2, the third smallest. The
// vector must not be empty, which holds because runs is at least 1.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Passes build on to Schema::makeDatabaseFile and prints the path and the error text on failure,
// so callers only need to stop.
bool makeFile(const QString &path, const std::function<bool(QSqlDatabase &, ErrPair &)> &build)
{
    ErrPair err;
    if (Schema::makeDatabaseFile(path, build, err))
        return true;
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(err.strErrDescr));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tavlin_bench_statistics <catalogue> [archive discs] [runs] "
                             "[picture folder]\n");
        return 2;
    }
    const QString catalogue = QString::fromLocal8Bit(argv[1]);
    // atoi gives 0 for text that is no number, so such an argument means 0 discs here and, through
    // the clamp below, 1 run.
    const int discs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 20000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const QString pictures = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();

    // The folder is deleted with its contents when main returns, after the connections to the
    // files in it are closed below.
    QTemporaryDir work;
    // The error log and the settings stay in the temporary folder.
    Services::setSettings(new IniSettingsStore(work.filePath(QStringLiteral("config"))));
    const QString userPath = work.filePath(QStringLiteral("UserSettings.db"));
    const QString archivPath = work.filePath(QStringLiteral("DVD-Archiv.db"));
    QElapsedTimer made;
    made.start();
    // The steps are chained: the archive is begun only once the settings file exists, and the
    // sample discs go in only after the archive's tables were created.
    if (!makeFile(userPath,
                  [](QSqlDatabase &db, ErrPair &e) {
                      return Schema::createUserSettings(db, Schema::Language::German, e);
                  }) ||
        !makeFile(archivPath, [discs](QSqlDatabase &db, ErrPair &e) {
            return Schema::createDVDArchiv(db, Schema::Language::German, e) &&
                   Schema::fillSampleArchive(db, Schema::Language::German, discs, e);
        }))
        return 1;
    std::printf("made a DVD archive of %d discs in %.1f s\n", discs, made.elapsed() / 1000.0);

    // Set before DBConnect, which is given no path of its own, only the error pair.
    g_strMainDBPath = catalogue;
    g_strDBFolder = work.path();
    ErrPair err;
    if (!DBConnect(err) ||
        !DbFiles::openConnection(ArchivConnection, archivPath, DbFiles::Kind::DVDArchiv, err)) {
        std::fprintf(stderr, "cannot open the databases: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    // The archive settings must be in place before the first window is built, so that every run
    // opens with the same ones.
    g_objUser = std::make_unique<User>();
    g_objUser->setDVDArchivIsActive(true);
    g_objUser->setDVDArchivManagesDVDModule(1);
    g_objUser->setDVDArchivDBPath(archivPath);

    std::vector<double> openTimes;
    // Each run builds a new window, so construction is counted every time. The window is destroyed
    // at the end of the pass, after its time was taken.
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        frmStatistik form;
        form.setDVDArchivConnection(ArchivConnection);
        form.Form_Load();
        form.show();
        // Paints at once; the program never enters the event loop, so a merely scheduled paint
        // would not be part of the time.
        form.repaint();
        openTimes.push_back(t.nsecsElapsed() / 1e6);
        // Comes after the time is stored, so saving pictures does not count. With 5 runs only r =
        // 4 gets here.
        if (r + 1 == runs && !pictures.isEmpty()) {
            QDir().mkpath(pictures);
            auto *tabs = form.findChild<QTabWidget *>(QStringLiteral("regMain"));
            for (int tab = 0; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                form.grab().save(QDir(pictures).filePath(QStringLiteral("tab%1.png").arg(tab)));
            }
        }
    }
    std::printf("%-52s median %7.1f ms, slowest %7.1f ms (%d runs)\n",
                "open the window (load, 4 charts, show, paint)", median(openTimes),
                *std::max_element(openTimes.begin(), openTimes.end()), runs);

    using namespace StatistikCharts;
    const std::pair<Module, const char *> modules[] = {{Module::Audio, "Audio"},
                                                       {Module::Video, "Video"},
                                                       {Module::Cover, "Cover"},
                                                       {Module::DVDArchiv, "DVD-Archiv"}};
    // The largest of the medians, not of the single times: runs of 5, 6 and 90 ms count as 6.
    double slowest = 0;
    for (const auto &[module, name] : modules) {
        for (const ChartEntry &entry : chartEntries(module, true)) {
            ChartStatement statement;
            chartStatement(module, entry.code, statement);
            // The false keeps Qt from opening the connection here; the archive was already opened
            // above.
            const QSqlDatabase db = statement.onArchiv
                                        ? QSqlDatabase::database(ArchivConnection, false)
                                        : connectionFor(DB_MAIN);
            std::vector<double> times;
            QList<ChartRow> rows;
            for (int r = 0; r < runs; ++r) {
                // Only reading the rows is timed; choosing the statement and the connection is
                // done once, before the runs.
                QElapsedTimer t;
                t.start();
                if (!readChartRows(db, statement, rows, err, QStringLiteral("bench"),
                                   QStringLiteral("chart"))) {
                    std::fprintf(stderr, "%s failed: %s\n", qPrintable(entry.german),
                                 qPrintable(err.strErrDescr));
                    return 1;
                }
                times.push_back(t.nsecsElapsed() / 1e6);
            }
            const double m = median(times);
            slowest = std::max(slowest, m);
            std::printf("  %-11s %-40s %7.1f ms (%lld values)\n", name,
                        entry.german.toUtf8().constData(), m, qlonglong(rows.size()));
        }
    }
    std::printf("%-52s %7.1f ms\n", "slowest chart statement (median)", slowest);

    g_objUser.reset();
    // The loop's QSqlDatabase handles are out of scope by now; Qt warns when a connection is
    // removed while a handle still uses it.
    DbFiles::closeConnection(ArchivConnection);
    DisconnectDB(err);
    return 0;
}
