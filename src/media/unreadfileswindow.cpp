#include "media/unreadfileswindow.h"

#include "app/windows/busywindow.h"
#include "platform/boundedread.h"
#include "platform/services.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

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

    txtList = new QPlainTextEdit(this);
    txtList->setObjectName(QStringLiteral("txtList"));
    txtList->setReadOnly(true);
    txtList->setLineWrapMode(QPlainTextEdit::WidgetWidth);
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
