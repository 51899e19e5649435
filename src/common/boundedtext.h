#pragma once

#include <QValidator>

class QLineEdit;
class QPlainTextEdit;

// Text boxes bounded by a column's width. Widths count UTF-16 units, as
// QString::size() and a line edit's length limit do. A limit that counts
// units can split a character of two units (an emoji, say) and keep its
// first half, which would be stored as invalid UTF-8; every bounded box is
// set up here, so that it ends on a whole character however the text came
// in (typed, pasted, dropped or set by the program).
namespace BoundedText {

// The box takes at most maxLength units and never half a character.
void limit(QLineEdit *box, int maxLength);
// A plain-text box has no limit of its own: a longer text is cut to whole
// characters (with the input beep) as it changes. The cut runs before the
// box's other change handlers when limit() is called before they are
// connected, as the views do when they build their panels.
void limit(QPlainTextEdit *box, int maxLength);
// The limit given to a box by limit(), -1 for a box without one.
int limitOf(const QObject *box);

// Drops the halves of split characters (unpaired surrogates) from a line
// edit's text: what is left ends on whole characters. Set by limit(), which
// most boxes should use; a box with an input mask of its own takes it alone.
class WholeCharacters : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

} // namespace BoundedText
