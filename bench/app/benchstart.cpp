// Starts the program as main() does (start window, databases, main window)
// and ends the process as soon as the main window has been painted once:
// timed from outside, the whole process is what the user waits for from
// the start to a usable window. Prints the time from main() to the painted
// window too. A window that asks something on the way (a first start, a
// question) ends the run with a message instead of a figure.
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
#include <QTimer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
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
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<frmTavlin *>(top) && top->isVisible()) {
                top->grab();
                std::printf("main() to the painted main window: %.1f ms\n",
                            sinceMain.nsecsElapsed() / 1e6);
                std::fflush(stdout);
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
