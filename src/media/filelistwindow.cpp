/*
 * Builds a read-only dialog from a title, a heading and one ready-made list text, and gives each
 * line of that text a hanging indent. The constructor creates, fills and sizes the window but does
 * not show it; showWindow does that without blocking and leaves the deletion to Qt. keyPressEvent
 * takes F1 for the help page kept at construction and passes other keys to QDialog.
 */
#include "media/filelistwindow.h"

#include "app/windows/busywindow.h"
#include "platform/services.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// A line that wraps goes on indented: a file's reason (the list indents it
// by four spaces) under its own first letter, any other line (a path)
// deeper, so that neither looks like the next file.
void indentWrappedLines(QTextDocument *document)
{
    const QString indent(4, QLatin1Char(' '));
    const qreal step = QFontMetricsF(document->defaultFont()).horizontalAdvance(indent);
    QTextCursor cursor(document);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The negative text indent cancels the margin for a block's first row only. A path starts
        // at 0 and wraps to 2 * step; a reason also starts at 0, but its own four spaces put its
        // first letter at step, where its wrapped rows begin.
        const qreal hang = block.text().startsWith(indent) ? step : 2 * step;
        QTextBlockFormat format = block.blockFormat();
        format.setLeftMargin(hang);
        format.setTextIndent(-hang);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
}

} // namespace

FileListWindow::FileListWindow(const QString &title, const QString &heading, const QString &list,
                               const QString &helpPage, QWidget *owner)
    : QDialog(owner), m_helpPage(helpPage)
{
    setWindowTitle(title);

    lblHeading = new QLabel(this);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblHeading->setTextFormat(Qt::PlainText);
    lblHeading->setWordWrap(true);
    lblHeading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblHeading->setText(heading);

    txtList = new QTextEdit(this);
    txtList->setObjectName(QStringLiteral("txtList"));
    txtList->setReadOnly(true);
    txtList->setAcceptRichText(false);
    txtList->setLineWrapMode(QTextEdit::WidgetWidth);
    // Paths have no spaces to wrap at.
    txtList->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    txtList->setPlainText(list);
    // Must follow setPlainText, which replaces the blocks that carry these formats.
    indentWrappedLines(txtList->document());

    cmdClose = new QPushButton(GetString(64484, QStringLiteral("&Schließen")), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(txtList, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);

    // Room for long paths, within the screen.
    QSize size(720, 420);
    // Each side is bounded by itself: 640 x 480 available gives a limit of 576 x 432, so the
    // window becomes 576 x 420.
    if (const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    resize(size);
}

void FileListWindow::showWindow(FileListWindow *window)
{
    // Closing deletes the window, so it must come from new, and the caller's pointer is dead
    // afterwards.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
}

void FileListWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppWindows::openHelpPage(m_helpPage, objectName());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
