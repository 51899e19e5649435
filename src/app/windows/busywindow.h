#pragma once

#include "shared/apphelp.h"

#include <QWidget>

#include <functional>

// What the busy and progress windows and the about box share: the
// localisation of a window when it loads, the help pages, and a window that
// only the program itself can close.
namespace AppWindows {

// The localisation of a whole window (its caption and its controls, keyed by
// object names). Installed by the program once the localisation runs; until
// then windows keep their German design texts.
using FormLocaliser = std::function<void(QWidget *form)>;
void setFormLocaliser(FormLocaliser localiser);
void localiseForm(QWidget *form);

// The program's one help opener (shared/apphelp.h) under the name that
// windows built earlier call; failures go to the module's "Sub Form_KeyUp".
inline bool openHelpPage(const QString &page, const QString &module)
{
    return AppHelp::openPage(page, module, QStringLiteral("Form_KeyUp"));
}

// Label texts carry the two characters "\n" where a line break belongs.
QString formatLineBreaks(const QString &text);

} // namespace AppWindows

// A window shown while the program works: not modal, and the user cannot
// close it (close box, Alt+F4, the end of the session). Only unload(), run
// by the program, closes it; the window is then deleted.
class BusyWindow : public QWidget
{
    Q_OBJECT

public:
    // The program's own close; runs the window's unload handler.
    void unload();
    bool isUnloaded() const { return m_unloaded; }

    // Keeps the window above all other windows of the desktop.
    void SetTopMost();

protected:
    // A tool window has a small title bar and no task-bar entry.
    BusyWindow(const QString &name, bool toolWindow, QWidget *owner);

    // Fixes the window's size: the designed size, or more where the texts
    // need it.
    void fixSize(int widthTwips, int heightTwips);
    // F1 opens this help page.
    void setHelpPage(const QString &page) { m_helpPage = page; }
    virtual void unloadHandler() {}

    void closeEvent(QCloseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_closingByProgram = false;
    bool m_unloaded = false;
    bool m_placed = false;
    QString m_helpPage;
};
