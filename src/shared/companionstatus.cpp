/*
 * Shows a small busy window with a wait cursor and can run one piece of work while it is open.
 * showStatus() and showModal() both go through load(), which localises the window and sets the
 * cursor; unload() undoes this and closes it. The flags keep the cursor calls paired and decide
 * whether a close request is obeyed. Localiser and start step must be set before the window is
 * shown.
 */
#include "shared/companionstatus.h"

#include "platform/services.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

CompanionStatusWindow::CompanionStatusWindow(const QString &designText, QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("Status"));
    fraMain = new QGroupBox(QStringLiteral("Status:"), this);
    fraMain->setObjectName(QStringLiteral("fraMain"));
    lblStatus = new QLabel(designText, fraMain);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    QFont bold = lblStatus->font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    lblStatus->setFont(bold);
    auto *inner = new QVBoxLayout(fraMain);
    inner->addWidget(lblStatus);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(fraMain);
    // The layout fixes the window to its size hint: the user cannot resize it, and it grows when a
    // longer status text is set.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    // Room for the longer progress texts the components set later.
    lblStatus->setMinimumWidth(lblStatus->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
}

CompanionStatusWindow::~CompanionStatusWindow()
{
    // Covers a window destroyed without unload(). Override cursors form a stack, so each one set
    // must be restored exactly once.
    if (m_cursorSet)
        QApplication::restoreOverrideCursor();
}

void CompanionStatusWindow::setLocaliser(std::function<void(QWidget *)> localiser)
{
    m_localiser = std::move(localiser);
}

void CompanionStatusWindow::setStartStep(std::function<void()> step, int delayMs)
{
    m_startStep = std::move(step);
    m_startDelayMs = delayMs;
}

void CompanionStatusWindow::setStatusText(const QString &text)
{
    lblStatus->setText(text);
}

QString CompanionStatusWindow::statusText() const
{
    return lblStatus->text();
}

void CompanionStatusWindow::load()
{
    // A second call before unload() would push another wait cursor, which the single m_cursorSet
    // flag could not account for.
    if (m_loaded)
        return;
    m_loaded = true;
    m_unloading = false;
    if (m_localiser) {
        // The caller's own text survives the localisation of the design text.
        const QString text = lblStatus->text();
        m_localiser(this);
        lblStatus->setText(text);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_cursorSet = true;
    Services::events().processEvents();
}

void CompanionStatusWindow::showStatus()
{
    load();
    show();
    Services::events().processEvents();
}

int CompanionStatusWindow::showModal()
{
    load();
    // The timer fires only once events are processed, so the step starts inside the loop of exec()
    // below. Calling it directly would run it before the dialog is shown.
    if (m_startStep)
        QTimer::singleShot(0, this, &CompanionStatusWindow::runStartStep);
    return exec();
}

void CompanionStatusWindow::runStartStep()
{
    // The dialog and this window are drawn while the delay runs.
    Services::events().wait(m_startDelayMs);
    // Runs a copy, so the step stays intact even if it calls setStartStep() itself.
    if (auto step = m_startStep)
        step();
    unload();
}

void CompanionStatusWindow::unload()
{
    // The flag makes a repeated unload() leave the cursor stack alone.
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    // Must be set before done(), as closeEvent() and reject() let a close through only while it is
    // true. The next load() clears it.
    m_unloading = true;
    if (isVisible())
        done(QDialog::Accepted);
    m_loaded = false;
    Services::events().processEvents();
}

void CompanionStatusWindow::closeEvent(QCloseEvent *event)
{
    if (m_unloading)
        event->accept();
    else
        event->ignore();
}

void CompanionStatusWindow::reject()
{
    // Esc would close a dialog; only the component's code does.
    if (m_unloading)
        QDialog::reject();
}
