// Tavlin: the program starts with its start window, whose start sequence
// opens the databases and then shows the main window.
#include "app/frmsplashscreen.h"
#include "app/programparts.h"
#include "app/windows/busywindow.h"
#include "platform/heaptuning.h"
#include "platform/services.h"
#include "shared/modtessaly.h"
#include "shared/qttranslations.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    HeapTuning::keepFreedMemoryForReuse();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavlin V2"));
    QApplication::setOrganizationName(QStringLiteral("Tavlin"));
    // Windows come and go during the start (messages while the start window
    // is hidden); the program ends with its main window.
    app.setQuitOnLastWindowClosed(false);
    // Qt's own buttons and dialogs speak the installation's language.
    QtTranslations::installForInstallation();
    QtTranslations::applyLocaleForInstallation();

    // The visual-style option of the View menu takes effect here: off gives
    // the plain classic look.
    if (Services::settings().text(AppNames::Tavlin, AppNames::ProgrammSettings,
                                  QStringLiteral("AnsichtXPStyle")) == QStringLiteral("0")) {
        if (QStyle *classic = QStyleFactory::create(QStringLiteral("Windows")))
            QApplication::setStyle(classic);
    }

    AppWindows::setFormLocaliser([](QWidget *form) { modTessaly::LoadForm(form); });
    // Before the start sequence opens the databases: DBConnect's repair,
    // the backup assistant and the migration driver.
    ProgramParts::registerAll();

    auto *splash = new frmSplashScreen();
    splash->Form_Load();
    return app.exec();
}
