/*
 * Keeps text boxes within a length counted in UTF-16 units without leaving half a surrogate pair.
 * A line edit combines its own length limit with a validator that repairs the text in place, while
 * a plain-text box is cut in a textChanged handler. Both record the limit as a dynamic property,
 * which limitOf reads back.
 */
#include "common/boundedtext.h"

#include "common/systembeep.h"
#include "common/textcut.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

namespace BoundedText {

namespace {

constexpr char LimitProperty[] = "wholeCharacterLimit";

} // namespace

QValidator::State WholeCharacters::validate(QString &input, int &pos) const
{
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (c.isHighSurrogate() && i + 1 < input.size() && input.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) {
            // With "a" plus a lone high surrogate and pos 2, the unit at index 1 goes and pos
            // becomes 1. Stepping i back makes the loop examine the unit that moved into the gap.
            input.remove(i, 1);
            if (pos > i)
                --pos;
            --i;
        }
    }
    return Acceptable;
}

void limit(QLineEdit *box, int maxLength)
{
    box->setProperty(LimitProperty, maxLength);
    box->setMaxLength(maxLength);
    // The validator runs after the length limit has cut the text, on every
    // change, and drops the half left at the end.
    if (!dynamic_cast<const WholeCharacters *>(box->validator()))
        box->setValidator(new WholeCharacters(box));
}

void limit(QPlainTextEdit *box, int maxLength)
{
    box->setProperty(LimitProperty, maxLength);
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maxLength] {
        QString text = box->toPlainText();
        if (!TextCut::truncate(text, maxLength))
            return;
        {
            // Without the blocker, setPlainText would emit textChanged and enter this handler
            // again.
            const QSignalBlocker block(box);
            box->setPlainText(text);
            box->moveCursor(QTextCursor::End);
        }
        SystemBeep();
    });
}

int limitOf(const QObject *box)
{
    const QVariant v = box ? box->property(LimitProperty) : QVariant();
    return v.isValid() ? v.toInt() : -1;
}

} // namespace BoundedText
