#include "common/lengthtext.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

#include <limits>

namespace LengthText {

namespace {

const QRegularExpression &form()
{
    static const QRegularExpression re(QStringLiteral("^(\\d*)(?::(\\d{0,2}))?(?::(\\d{0,2}))?$"));
    return re;
}

class Validator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        qint64 hours = 0;
        int minutes = 0;
        int seconds = 0;
        if (!split(input, hours, minutes, seconds))
            return Invalid;
        // Minutes and seconds above 59 are told and count as 59 when the
        // box is left; what is stored then must still fit.
        const qint64 total = hours * 3600 + qMin(minutes, 59) * 60 + qMin(seconds, 59);
        return total > std::numeric_limits<qint32>::max() ? Invalid : Acceptable;
    }
};

} // namespace

bool split(const QString &text, qint64 &hours, int &minutes, int &seconds)
{
    const QRegularExpressionMatch m = form().match(text);
    // Ten hour places are more than 32 bits of seconds hold anyway.
    if (!m.hasMatch() || m.capturedLength(1) > 10)
        return false;
    hours = m.captured(1).toLongLong();
    minutes = m.captured(2).toInt();
    seconds = m.captured(3).toInt();
    return true;
}

QString normalised(const QString &text, int hourPlaces)
{
    qint64 hours = 0;
    int minutes = 0;
    int seconds = 0;
    if (!split(text, hours, minutes, seconds))
        return text;
    // Minutes and seconds of 60 and more stay as typed: the reading tells
    // them.
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return QString::number(hours).rightJustified(hourPlaces, QLatin1Char('0')) + QLatin1Char(':') +
           two(minutes) + QLatin1Char(':') + two(seconds);
}

void install(QLineEdit *box)
{
    box->setInputMask(QString());
    box->setValidator(new Validator(box));
}

} // namespace LengthText
