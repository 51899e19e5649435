// Starts the program as main() does (start window, databases, main window)
// and ends the process as soon as the main window has been painted with its
// grids showing their rows: timed from outside, the whole process is what
// the user waits for from the start to a usable window. Prints the time
// from main() to the painted window and to the grids shown with their rows
// too. A window that asks something on the way (a first start, a
// question) ends the run with a message instead of a figure. The main
// window shows once the splash window's wait (3.6 s) is over, the grids
// being read meanwhile: the time from main() to the last grid holding its
// rows (seen between the reading's steps, which let events run) is printed
// too, as what the reading itself takes.
//
// With TAVLIN_BENCH_STATEMENTS naming a file, every statement the start
// runs is written to it, one a line: the database file, the microseconds
// the engine took from its first step to its reset (with the program's work
// between the steps), the rows it handed out and the statement with its
// bound values, separated by tabs (so that the shell can run the same statements
// beside the program).
//
// With TAVLIN_BENCH_QUICKSEARCH naming a text, the start is followed by a
// quick search in the video category, as a user makes it: the category's
// tab clicked, its grid shown with its rows, the quick search opened from
// the menu, the text typed key by key into its box (the film titles
// containing it, all matches listed) and Enter pressed; timed from the
// first key to the grid painted with the matching rows ("typed text to the
// painted result grid: <ms> ms (<rows> rows of <rows before>), <ms> ms of
// them in fixed waits"): the program's own fixed waits (a node's selection
// waits 500 ms before it filters) are told apart. The statement log then
// holds a line "-- quick search" where the typing starts.
//
//   tavlin_bench_start

#include "app/frmsplashscreen.h"
#include "app/frmtavlin.h"
#include "app/programparts.h"
#include "app/windows/busywindow.h"
#include "platform/eventpump.h"
#include "platform/heaptuning.h"
#include "platform/services.h"
#include "shared/modtessaly.h"
#include "shared/qttranslations.h"
#include "tree/frmfastsearch.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>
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

// The grid of the page shown in the main window, with its rows.
QTableView *shownGrid(QWidget *top)
{
    for (QTableView *grid : top->findChildren<QTableView *>()) {
        if (grid->isVisible() && grid->model() && grid->model()->rowCount() > 0 &&
            grid->width() > 200)
            return grid;
    }
    return nullptr;
}

// Types the text key by key, as a keyboard does: also letters beyond ASCII
// (umlauts), which have no key code of their own here.
void typeText(QWidget *into, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(into, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(into, &release);
    }
}

// The program's pump, the time spent in its fixed waits added up.
class CountingPump : public QtEventPump
{
public:
    void wait(int ms) override
    {
        QElapsedTimer clock;
        clock.start();
        QtEventPump::wait(ms);
        waitedNs += clock.nsecsElapsed();
    }
    qint64 waitedNs = 0;
};

// The quick search of TAVLIN_BENCH_QUICKSEARCH after the start, in steps
// the watch below takes one at a time.
struct QuickSearch
{
    QString text;
    enum Step { Tab, Opened, Typed, Done } step = Tab;
    QTableView *grid = nullptr;
    int rowsBefore = 0;
    QElapsedTimer clock;
    CountingPump *pump = nullptr;
    qint64 waitedBefore = 0;

    // One step; true when the run is over.
    bool advance(QWidget *top)
    {
        switch (step) {
        case Tab: {
            auto *tabs = top->findChild<QTabBar *>(QStringLiteral("tabKategorie"));
            for (int i = 0; tabs && i < tabs->count(); ++i) {
                if (tabs->tabData(i).toString() == QLatin1String("Video"))
                    tabs->setCurrentIndex(i);
            }
            auto *pages = top->findChild<QStackedWidget *>();
            if (!pages)
                return false;
            QTableView *g = shownGrid(pages->currentWidget() ? pages->currentWidget() : top);
            if (!g || g->model()->rowCount() < 2)
                return false;
            grid = g;
            rowsBefore = g->model()->rowCount();
            step = Opened;
            // The dialog is modal: the next steps run inside its loop.
            for (QAction *a : top->findChildren<QAction *>()) {
                if (a->objectName() == QLatin1String("mnuDatenFastSearch")) {
                    QTimer::singleShot(0, a, &QAction::trigger);
                    return false;
                }
            }
            std::fprintf(stderr, "the main window has no quick search\n");
            _exit(1);
        }
        case Opened: {
            auto *dialog = qobject_cast<frmFastSearch *>(QApplication::activeModalWidget());
            if (!dialog)
                return false;
            const int column = dialog->cboSuchenIn->findText(QStringLiteral("Filmtitel"));
            dialog->cboSuchenIn->setCurrentIndex(std::max(0, column));
            dialog->cboVergleichen->setCurrentIndex(
                std::max(0, dialog->cboVergleichen->findData(0)));
            dialog->optFilter->setChecked(true);
            if (statementLog) {
                const std::lock_guard<std::mutex> lock(statementLock);
                std::fprintf(statementLog, "-- quick search\n");
            }
            waitedBefore = pump->waitedNs;
            clock.start();
            typeText(dialog->txtSuchenNach, text);
            QTest::keyClick(dialog->txtSuchenNach, Qt::Key_Return);
            step = Typed;
            return false;
        }
        case Typed: {
            if (QApplication::activeModalWidget())
                return false;
            QTableView *g = shownGrid(top);
            if (!g || g->model()->rowCount() == rowsBefore)
                return false;
            top->grab();
            std::printf("typed text to the painted result grid: %.1f ms (%d rows of %d), "
                        "%.1f ms of them in fixed waits\n",
                        clock.nsecsElapsed() / 1e6, g->model()->rowCount(), rowsBefore,
                        (pump->waitedNs - waitedBefore) / 1e6);
            step = Done;
            return true;
        }
        case Done:
            return true;
        }
        return true;
    }
};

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

    QuickSearch search;
    search.text = qEnvironmentVariable("TAVLIN_BENCH_QUICKSEARCH");
    search.pump = new CountingPump;
    Services::setEvents(search.pump);
    bool started = false;

    // Looks for the shown main window between the start's own steps.
    QTimer watch;
    watch.setInterval(2);
    bool painted = false;
    int gridsRead = 0;
    double lastGridRead = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmTavlin *>(top) && !top->isVisible()) {
                int read = 0;
                for (QAbstractItemView *grid : top->findChildren<QTableView *>())
                    read += grid->model() && grid->model()->rowCount() > 0 ? 1 : 0;
                if (read > gridsRead) {
                    gridsRead = read;
                    lastGridRead = sinceMain.nsecsElapsed() / 1e6;
                }
            }
            if (qobject_cast<frmTavlin *>(top) && top->isVisible()) {
                if (!painted) {
                    top->grab();
                    painted = true;
                    std::printf("main() to the painted main window: %.1f ms\n",
                                sinceMain.nsecsElapsed() / 1e6);
                    std::printf("main() to the last grid read: %.1f ms\n", lastGridRead);
                }
                // The load is over when the shown grids hold their rows.
                bool rows = false;
                for (QAbstractItemView *grid : top->findChildren<QTableView *>()) {
                    if (grid->isVisible() && grid->model() && grid->model()->rowCount() > 0)
                        rows = true;
                }
                if (!rows)
                    return;
                if (started) {
                    if (!search.advance(top))
                        return;
                    std::fflush(stdout);
                    if (statementLog) {
                        const std::lock_guard<std::mutex> lock(statementLock);
                        std::fflush(statementLog);
                    }
                    _exit(0);
                }
                top->grab();
                std::printf("main() to the grids shown with their rows: %.1f ms\n",
                            sinceMain.nsecsElapsed() / 1e6);
                std::fflush(stdout);
                if (statementLog) {
                    const std::lock_guard<std::mutex> lock(statementLock);
                    std::fflush(statementLog);
                }
                if (!search.text.isEmpty()) {
                    started = true;
                    return;
                }
                // The end of the process is not part of the start.
                _exit(0);
            }
        }
        if (QWidget *modal = QApplication::activeModalWidget();
            modal && !qobject_cast<frmFastSearch *>(modal)) {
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
