#include "media/unreadfileswindow.h"

#include "app/windows/busywindow.h"
#include "platform/boundedread.h"
#include "platform/services.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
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
        const qreal hang = block.text().startsWith(indent) ? step : 2 * step;
        QTextBlockFormat format = block.blockFormat();
        format.setLeftMargin(hang);
        format.setTextIndent(-hang);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
}

} // namespace

UnreadFilesWindow::UnreadFilesWindow(const QString &listPath, QWidget *owner)
    : QDialog(owner), m_listPath(listPath)
{
    setObjectName(QStringLiteral("frmUnreadFiles"));
    setWindowTitle(GetString(64481, QStringLiteral("Nicht eingelesene Dateien")));

    auto *where = new QLabel(this);
    where->setObjectName(QStringLiteral("lblListPath"));
    where->setTextFormat(Qt::PlainText);
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    where->setText(GetString(64482, QStringLiteral("Die Liste ist gespeichert in:")) +
                   QLatin1Char('\n') + QDir::toNativeSeparators(listPath));

    txtList = new QTextEdit(this);
    txtList->setObjectName(QStringLiteral("txtList"));
    txtList->setReadOnly(true);
    txtList->setAcceptRichText(false);
    txtList->setLineWrapMode(QTextEdit::WidgetWidth);
    // Paths have no spaces to wrap at.
    txtList->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The program wrote the list; a bound keeps a file put in its place from
    // filling the memory.
    constexpr qint64 MaxListBytes = 16 * BoundedRead::MiB;
    QFile file(listPath);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly) && BoundedRead::readAll(file, MaxListBytes, bytes))
        txtList->setPlainText(
            QString::fromUtf8(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    else
        txtList->setPlainText(
            GetString(64483, QStringLiteral("Die Liste konnte nicht gelesen werden:")) +
            QLatin1Char('\n') +
            (file.error() != QFileDevice::NoError ? file.errorString() : QString()));
    indentWrappedLines(txtList->document());

    cmdClose = new QPushButton(GetString(64484, QStringLiteral("&Schließen")), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(where);
    layout->addWidget(txtList, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);

    // Room for long paths, within the screen.
    QSize size(720, 420);
    if (const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    resize(size);
}

UnreadFilesWindow *UnreadFilesWindow::showList(const QString &listPath)
{
    auto *window = new UnreadFilesWindow(listPath, QApplication::activeWindow());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void UnreadFilesWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppWindows::openHelpPage(QStringLiteral("AutoAdding_Animation.html#UnreadList"),
                                 objectName());
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
