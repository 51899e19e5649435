#pragma once

#include <QValidator>

// Keeps a line edit's text free of half characters. The box's length limit
// cuts typed or pasted text by UTF-16 units and can leave half of a
// surrogate pair (an emoji, say) behind, which would be stored as invalid
// UTF-8; such a half is dropped, so the text ends on a whole character.
class WholeCharacters : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c.isHighSurrogate() && i + 1 < input.size() && input.at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
            if (c.isSurrogate()) {
                input.remove(i, 1);
                if (pos > i)
                    --pos;
                --i;
            }
        }
        return Acceptable;
    }
};
