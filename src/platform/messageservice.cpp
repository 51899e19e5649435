#include "platform/messageservice.h"

#include "platform/services.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

QString MessageService::list(qsizetype count, const std::function<QString(qsizetype)> &line)
{
    // A message box grows with its text; more lines than these make it
    // taller than the screen.
    constexpr qsizetype Shown = 10;
    const qsizetype shown = count <= Shown + 1 ? count : Shown;
    QStringList lines;
    for (qsizetype i = 0; i < shown; ++i)
        lines << line(i);
    if (shown < count)
        lines << GetString(23043, QStringLiteral("… und ")) + QString::number(count - shown) +
                     GetString(23044, QStringLiteral(" weitere"));
    return join(lines);
}

MessageService::Answer WidgetMessageService::show(const QString &text, Icon icon, Buttons buttons,
                                                  const QString &title, QWidget *parent)
{
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (icon) {
    case Icon::None: break;
    case Icon::Information: qicon = QMessageBox::Information; break;
    case Icon::Warning: qicon = QMessageBox::Warning; break;
    case Icon::Critical: qicon = QMessageBox::Critical; break;
    case Icon::Question: qicon = QMessageBox::Question; break;
    }
    QMessageBox::StandardButtons qbuttons = QMessageBox::Ok;
    switch (buttons) {
    case Buttons::Ok: qbuttons = QMessageBox::Ok; break;
    case Buttons::OkCancel: qbuttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: qbuttons = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel:
        qbuttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case Buttons::RetryCancel: qbuttons = QMessageBox::Retry | QMessageBox::Cancel; break;
    }
    // Without an owner the box belongs to the window the user works in, so
    // it opens centred on it rather than somewhere on the screen.
    if (!parent)
        parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    // On the heap: an owner that goes away while the box is open (a busy
    // window unloaded by the work behind it) takes the box with it.
    QPointer<QMessageBox> box = new QMessageBox(qicon, title, text, qbuttons, parent);
    const int result = box->exec();
    delete box.data();
    switch (result) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Retry: return Answer::Retry;
    default: return Answer::Cancel;
    }
}

MessageService::Answer RecordingMessageService::show(const QString &text, Icon icon,
                                                     Buttons buttons, const QString &title,
                                                     QWidget *)
{
    shown.append({text, icon, buttons, title});
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    switch (buttons) {
    case Buttons::YesNo:
    case Buttons::YesNoCancel: return Answer::Yes;
    case Buttons::RetryCancel: return Answer::Retry;
    default: return Answer::Ok;
    }
}
