#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Every message box of the program goes through this service, so tests can
// answer it. Texts are already localised by the caller; the parts of a
// message are joined by line breaks.
class MessageService
{
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
    enum class Answer { Ok, Cancel, Yes, No, Retry };

    virtual ~MessageService() = default;

    virtual Answer show(const QString &text, Icon icon = Icon::Information,
                        Buttons buttons = Buttons::Ok, const QString &title = defaultTitle(),
                        QWidget *parent = nullptr) = 0;

    static QString defaultTitle() { return QStringLiteral("Tavlin V2"); }
    static QString join(const QStringList &parts) { return parts.join(QLatin1Char('\n')); }
    // A list of count lines for a message, one per line: a long one is cut
    // after the first few (line(i) gives line i, only those are asked for)
    // and ends with "… und n weitere".
    static QString list(qsizetype count, const std::function<QString(qsizetype)> &line);
};

// Shows a real QMessageBox.
class WidgetMessageService : public MessageService
{
public:
    Answer show(const QString &text, Icon icon, Buttons buttons, const QString &title,
                QWidget *parent) override;
};

// Used where no GUI exists (tests, command-line tools): remembers the
// messages and gives back scripted answers (default: the first button).
class RecordingMessageService : public MessageService
{
public:
    struct Shown
    {
        QString text;
        Icon icon;
        Buttons buttons;
        QString title;
    };

    Answer show(const QString &text, Icon icon, Buttons buttons, const QString &title,
                QWidget *parent) override;

    void queueAnswer(Answer a) { m_answers.append(a); }
    QList<Shown> shown;

private:
    QList<Answer> m_answers;
};
