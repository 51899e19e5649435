// Opens the quick search of the video view on a catalogue, offscreen, as
// the view opens it (its grid's statement, no node filter), and closes the
// dialog as soon as it is up; beside it, in the same round, the statements
// that opening ran (caught on the first one, with their bound values) run
// on a connection of the engine's own defaults with the program's
// functions loaded (the shell's peer, tavlin_connectionfunctions). Each
// round gives the opening / its statements; every figure is a median with
// its spread. TAVLIN_BENCH_BEFORE_OPENING names a shell command run before
// the opening and before the statements of each round (quicksearch.sh drops
// the page cache with it, for cold rounds).
//
//   tavlin_bench_quicksearch <catalogue> <functions module> <statement> [runs]

#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "db/sqlitelayer.h"
#include "platform/services.h"
#include "tree/search.h"

#include "../views/benchsupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

namespace {

int catchStatement(unsigned, void *list, void *stmt, void *)
{
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
    if (sql)
        static_cast<QList<QByteArray> *>(list)->append(QByteArray(sql));
    sqlite3_free(sql);
    return 0;
}

void beforeTimed()
{
    const char *before = std::getenv("TAVLIN_BENCH_BEFORE_OPENING");
    if (before && *before && std::system(before) != 0)
        std::fprintf(stderr, "the command before the timed part failed\n");
}

// Milliseconds the engine takes for the statements, every row stepped, on a
// connection of its own defaults; -1 where one fails.
double runStatements(const QString &catalogue, const QByteArray &functions,
                     const QList<QByteArray> &statements)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(catalogue).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK)
        return -1;
    sqlite3_enable_load_extension(db, 1);
    char *error = nullptr;
    if (sqlite3_load_extension(db, functions.constData(), nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "cannot load %s: %s\n", functions.constData(), error);
        sqlite3_free(error);
        sqlite3_close(db);
        return -1;
    }
    for (const QByteArray &sql : statements) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) !=
            SQLITE_OK) {
            std::fprintf(stderr, "cannot run %s: %s\n", sql.constData(), sqlite3_errmsg(db));
            sqlite3_close(db);
            return -1;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: tavlin_bench_quicksearch <catalogue> <functions module> "
                             "<statement> [runs]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QByteArray functions(argv[2]);
    const QString statement = QString::fromUtf8(argv[3]);
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
    setUpRunServices("quicksearch");
    ErrPair err;
    if (!DbFiles::openConnection(g_conMainDB, path, DbFiles::Kind::Main, err)) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], qPrintable(err.strErrDescr));
        return 1;
    }
    sqlite3 *handle = SqliteLayer::handle(QSqlDatabase::database(g_conMainDB));

    std::vector<double> openings, engine, ratios;
    QList<QByteArray> statements;
    for (int r = 0; r < runs; ++r) {
        beforeTimed();
        if (r == 0)
            sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, catchStatement, &statements);
        Search search;
        QElapsedTimer t;
        double shown = -1;
        // The opening lets events run before its dialog is up: looked for
        // until it is.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                shown = t.nsecsElapsed() / 1e6;
                watch.stop();
                dialog->reject();
            }
        });
        watch.start();
        quint8 mode = 0;
        QString last;
        QString criteria;
        t.start();
        if (!search.OpenFastSearch(g_conMainDB, statement, criteria, QStringLiteral("Video"),
                                   QStringLiteral("Filmtitel"), mode, last, err)) {
            std::fprintf(stderr, "the quick search failed: %s\n", qPrintable(err.strErrDescr));
            return 1;
        }
        if (r == 0)
            sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        if (shown < 0) {
            std::fprintf(stderr, "the quick search showed no dialog\n");
            return 1;
        }
        beforeTimed();
        const double ms = runStatements(path, functions, statements);
        if (ms < 0)
            return 1;
        openings.push_back(shown);
        engine.push_back(ms);
        ratios.push_back(shown / ms);
    }
    std::printf("the opening runs %lld statements:\n", qlonglong(statements.size()));
    for (const QByteArray &sql : std::as_const(statements))
        std::printf("  %s\n", sql.left(150).constData());
    std::printf("%-44s %s\n", "quick search opened (dialog up)", qPrintable(withSpread(openings)));
    std::printf("%-44s %s\n", "its statements, engine defaults", qPrintable(withSpread(engine)));
    std::printf("%-44s %s\n", "opening / its statements, by round",
                qPrintable(withSpread(ratios, "x", 2)));
    return 0;
}
