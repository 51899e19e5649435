// Starts the program as main() does (start window, databases, main window)
// and ends the process as soon as the main window has been painted with its
// grids showing their rows: timed from outside, the whole process is what
// the user waits for from the start to a usable window. Prints the time
// from main() to the painted window and to the grids shown with their rows
// too. A window that asks something on the way (a first start, a
// question) ends the run with a message instead of a figure.
//
// With TAVLIN_BENCH_STATEMENTS naming a file, every statement the start
// runs is written to it, one a line: the database file, the microseconds
// the engine took from its first step to its reset (with the program's work
// between the steps), the rows it handed out and the statement with its
// bound values, separated by tabs (so that the shell can run the same statements
// beside the program).
//
//   tavlin_bench_start

#include "app/frmsplashscreen.h"
#include "app/frmtavlin.h"
#include "app/programparts.h"
#include "app/windows/busywindow.h"
#include "platform/heaptuning.h"
#include "platform/services.h"
#include "shared/modtessaly.h"
#include "shared/qttranslations.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <unordered_map>

namespace {

FILE *statementLog = nullptr;
std::mutex statementLock;
std::unordered_map<sqlite3_stmt *, long long> rowsHandedOut;

int traceStatement(unsigned type, void *, void *p, void *x)
{
    auto *stmt = static_cast<sqlite3_stmt *>(p);
    const std::lock_guard<std::mutex> lock(statementLock);
    if (type == SQLITE_TRACE_ROW) {
        ++rowsHandedOut[stmt];
        return 0;
    }
    char *sql = sqlite3_expanded_sql(stmt);
    const char *file = sqlite3_db_filename(sqlite3_db_handle(stmt), "main");
    std::string line = sql ? sql : sqlite3_sql(stmt);
    sqlite3_free(sql);
    for (char &c : line) {
        if (c == '\n' || c == '\t' || c == '\r')
            c = ' ';
    }
    // A connection without a file (a schema made in memory) runs in memory
    // in the shell too.
    std::fprintf(statementLog, "%s\t%lld\t%lld\t%s\n",
                 file && *file ? file : ":memory:", *static_cast<sqlite3_int64 *>(x) / 1000,
                 rowsHandedOut[stmt], line.c_str());
    rowsHandedOut.erase(stmt);
    return 0;
}

// Runs for every connection the program opens (the Qt driver uses the same
// engine library).
int traceConnection(sqlite3 *db, const char **, const struct sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE | SQLITE_TRACE_ROW, traceStatement, nullptr);
    return SQLITE_OK;
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (const char *path = std::getenv("TAVLIN_BENCH_STATEMENTS")) {
        statementLog = std::fopen(path, "w");
        if (!statementLog) {
            std::perror(path);
            return 1;
        }
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceConnection));
    }
    HeapTuning::keepFreedMemoryForReuse();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavlin V2"));
    QApplication::setOrganizationName(QStringLiteral("Tavlin"));
    app.setQuitOnLastWindowClosed(false);
    QtTranslations::installForInstallation();
    QtTranslations::applyLocaleForInstallation();
    AppWindows::setFormLocaliser([](QWidget *form) { modTessaly::LoadForm(form); });
    ProgramParts::registerAll();

    // Looks for the shown main window between the start's own steps.
    QTimer watch;
    watch.setInterval(2);
    bool painted = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmTavlin *>(top) && top->isVisible()) {
                if (!painted) {
                    top->grab();
                    painted = true;
                    std::printf("main() to the painted main window: %.1f ms\n",
                                sinceMain.nsecsElapsed() / 1e6);
                }
                // The load is over when the shown grids hold their rows.
                bool rows = false;
                for (QAbstractItemView *grid : top->findChildren<QTableView *>()) {
                    if (grid->isVisible() && grid->model() && grid->model()->rowCount() > 0)
                        rows = true;
                }
                if (!rows)
                    return;
                top->grab();
                std::printf("main() to the grids shown with their rows: %.1f ms\n",
                            sinceMain.nsecsElapsed() / 1e6);
                std::fflush(stdout);
                if (statementLog) {
                    const std::lock_guard<std::mutex> lock(statementLock);
                    std::fflush(statementLog);
                }
                // The end of the process is not part of the start.
                _exit(0);
            }
        }
        if (QWidget *modal = QApplication::activeModalWidget()) {
            const auto *box = qobject_cast<QMessageBox *>(modal);
            std::fprintf(stderr, "the start asks something: %s\n",
                         qPrintable(box ? box->text() : modal->windowTitle()));
            _exit(1);
        }
    });
    watch.start();
    auto *splash = new frmSplashScreen();
    splash->Form_Load();
    return app.exec();
}
