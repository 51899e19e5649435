#pragma once

#include <QString>
#include <functional>

class QWidget;

// What the catalogue file commands need of the main window. The main
// window fills it once; an unset entry is simply skipped.
struct MainWindowHost
{
    // Owner of the command's dialogs and windows.
    QWidget *window = nullptr;
    // frmTavlin.CloseConnections(False): the views end, both connections close.
    std::function<void()> closeConnections;
    // frmTavlin.Init(True): the tree and the views load again.
    std::function<void()> init;
    // The text of the status panel "Status".
    std::function<void(const QString &text)> setStatus;
    // The open-file dialog of "Datenbank wechseln": the chosen file, or ""
    // when the user cancelled. filterDescription and pattern as the dialog
    // lists them ("Tavlin Datenbank (Tavlin.db)", "Tavlin.db").
    std::function<QString(const QString &title, const QString &filterDescription,
                          const QString &pattern)>
        chooseFile;
    // Unloads the main window (its normal shut-down) and ends the program.
    std::function<void()> unloadAndEnd;
};
