// Opens a catalogue through the program's database layer and reads every
// row of the grids' saved queries, as a grid model loads them (one
// forward-only query, all columns of every row kept). Prints the median
// of several runs per query.
//
//   tavlin_bench_db <catalogue> [runs]

#include "db/dbfiles.h"
#include "db/rowreader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes its own copy, so sorting leaves the caller's run order alone. With an even number of runs
// the upper of the two middle values is returned: 4 runs give index 2, the third smallest. The
// list must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tavlin_bench_db <catalogue> [runs]\n");
        return 2;
    }
    // A count that is not a number, zero or negative ends as 1, so median() gets at least one
    // time.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QString path = QString::fromLocal8Bit(argv[1]);

    std::vector<double> openTimes;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        ErrPair err;
        if (!DbFiles::openConnection(QStringLiteral("bench"), path, DbFiles::Kind::Main, err)) {
            std::fprintf(stderr, "cannot open %s: %s\n", argv[1], qPrintable(err.strErrDescr));
            return 1;
        }
        openTimes.push_back(t.nsecsElapsed() / 1e6);
        // The connection of the last run stays open, as the queries below use it: with 5 runs, the
        // first four are closed again.
        if (r + 1 < runs)
            DbFiles::closeConnection(QStringLiteral("bench"));
    }
    std::printf("%-58s %8.2f ms\n", "open catalogue (connection, functions)", median(openTimes));

    const char *const statements[] = {
        "SELECT * FROM AudioMain",
        "SELECT * FROM VideoMain",
        "SELECT * FROM DVDArchivMain",
        "SELECT * FROM AudioMain ORDER BY Interpret COLLATE UNOCASE",
        "SELECT * FROM AudioMain WHERE Songtitel LIKE '%lomi%'",
    };
    // The false keeps Qt from opening the connection here; it is already open from the last timed
    // run.
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench"), false);
    for (const char *statement : statements) {
        std::vector<double> times;
        qsizetype rows = 0;
        for (int r = 0; r < runs; ++r) {
            // The clock covers preparing, running and copying out the values, but not freeing
            // them: cells is destroyed after the time is taken.
            QElapsedTimer t;
            t.start();
            QSqlQuery q(db);
            // Has to be set before exec(); the driver then need not keep the rows already passed.
            q.setForwardOnly(true);
            if (!q.exec(QString::fromUtf8(statement))) {
                std::fprintf(stderr, "%s failed\n", statement);
                return 1;
            }
            const int columns = q.record().count();
            std::vector<QVariant> cells;
            cells.reserve(size_t(columns) * 1024);
            // Starts again in each run, so that the printed count is that of one run and not the
            // sum.
            rows = 0;
            while (q.next()) {
                for (int c = 0; c < columns; ++c)
                    cells.push_back(q.value(c));
                ++rows;
            }
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("%-58s %8.2f ms  (%lld rows)\n", statement, median(times), qlonglong(rows));
    }
    // The same grids through the row reader on the sqlite3 handle, and the
    // audio grid's own statement (its shown columns, sorted by artist).
    for (const char *statement :
         {"SELECT * FROM AudioMain", "SELECT * FROM VideoMain", "SELECT * FROM DVDArchivMain",
          "SELECT ID, Interpret, Album, Songtitel, Songlänge, Genre, Jahr, CDNr, SongNr, "
          "Bewertung, "
          "Medium, Verliehen FROM AudioMain ORDER BY Interpret"}) {
        std::vector<double> times;
        qsizetype rows = 0;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            // Made anew inside the loop, so that each run fills an empty set.
            RowSet set;
            ErrPair err;
            if (!readRows(db, QString::fromUtf8(statement), {}, set, err)) {
                std::fprintf(stderr, "%s\n", qPrintable(err.strErrDescr));
                return 1;
            }
            rows = set.rowCount();
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        QString label = QStringLiteral("readRows: ") + QString::fromUtf8(statement);
        // Cuts to the width of the name column, 55 characters plus three dots being 58. The audio
        // grid's statement ends after "Songl" this way.
        if (label.size() > 58)
            label = label.left(55) + QStringLiteral("...");
        std::printf("%-58s %8.2f ms  (%lld rows)\n", qPrintable(label), median(times),
                    qlonglong(rows));
    }
    return 0;
}
