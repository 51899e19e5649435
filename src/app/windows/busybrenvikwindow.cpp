/*
 * Shows a tool window with an animated picture and a wait cursor while the program works. A
 * guarded pointer holds the current window: instance() builds one when none is live,
 * loadedInstance() only looks. Unloading ends in unloadHandler(), which gives the normal cursor
 * back.
 */
#include "app/windows/busybrenvikwindow.h"

#include "controls/ctlzintra.h"
#include "errlog/krondel.h"
#include "platform/appfolders.h"
#include "platform/services.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
QPointer<frmAnimationBrenvik> s_instance;
}

frmAnimationBrenvik *frmAnimationBrenvik::instance(QWidget *owner)
{
    // An unloaded window still exists until its deferred deletion runs, so a null test alone would
    // hand out a window that has already closed.
    if (!s_instance || s_instance->isUnloaded())
        s_instance = new frmAnimationBrenvik(owner);
    return s_instance;
}

frmAnimationBrenvik *frmAnimationBrenvik::loadedInstance()
{
    return s_instance && !s_instance->isUnloaded() ? s_instance.data() : nullptr;
}

frmAnimationBrenvik::frmAnimationBrenvik(QWidget *owner)
    : BusyWindow(QStringLiteral("frmAnimationBrenvik"), true, owner)
{
    setWindowTitle(QStringLiteral("Brenvik"));
    setHelpPage(QStringLiteral("Brenvik_Animation.html"));
    ctlZintra = new ::ctlZintra(this);
    ctlZintra->setObjectName(QStringLiteral("ctlZintra"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(ctlZintra, 0, Qt::AlignCenter);

    AppWindows::localiseForm(this);
    if (!ctlZintra->LoadGifFile(
            AppFolders::resourcesFolder() + QStringLiteral("/Animation_Brenvik.gif"), true)) {
        Krondel::logError(1234,
                          GetString(18, QStringLiteral("Fehler beim Laden des animierten Gif für "
                                                       "die Brenvik-Animation.")),
                          objectName(), QStringLiteral("Sub"), QStringLiteral("Form_Load"));
        ctlZintra->hide(); // shown without animation, in its designed size
    } else {
        Services::events().processEvents();
        // Reached only when the animation loaded. unloadHandler() unsets the cursor in either
        // case, which does nothing if none was set.
        setCursor(Qt::WaitCursor);
        Services::events().processEvents();
    }
    fixSize(1020, 1020);
}

void frmAnimationBrenvik::unloadHandler()
{
    unsetCursor();
    Services::events().processEvents();
}
