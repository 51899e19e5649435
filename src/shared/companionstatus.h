#pragma once

#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;

// The small status window of the look-up and cover components ("frmStatus"):
// a frame "Status:" around one line of progress text. While it is shown the
// pointer is the hourglass, and the user cannot close it (close box, Esc,
// Alt+F4): only the component's own code ends it with unload().
//
// A window with a start step is the way a component's dialog starts its
// network work after the dialog and this window are drawn: shown modally,
// it lets events run for the start delay (500 ms), runs the step once,
// and unloads itself when the step has returned. Without a start step the
// window is a plain busy message.
class CompanionStatusWindow : public QDialog
{
    Q_OBJECT

public:
    // designText: the label's text until the caller sets its own.
    explicit CompanionStatusWindow(const QString &designText, QWidget *owner = nullptr);
    ~CompanionStatusWindow() override;

    // Localises the window when it loads (the component's own loader);
    // without one the design texts stay.
    void setLocaliser(std::function<void(QWidget *)> localiser);

    // The step run once, delayMs after the window is shown modally.
    void setStartStep(std::function<void()> step, int delayMs = 500);

    // Shows the window without blocking.
    void showStatus();
    // Shows the window modally; with a start step, returns once the step
    // has run and the window has unloaded itself.
    int showModal();
    // The component's own close; harmless when the window is not shown.
    void unload();

    void setStatusText(const QString &text);
    QString statusText() const;

    QGroupBox *fraMain = nullptr;
    QLabel *lblStatus = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void load();
    void runStartStep();

    std::function<void(QWidget *)> m_localiser;
    std::function<void()> m_startStep;
    int m_startDelayMs = 500;
    bool m_loaded = false;
    bool m_unloading = false;
    bool m_cursorSet = false;
};
