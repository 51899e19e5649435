#include "common/textcut.h"

namespace TextCut {

namespace {

qsizetype boundary(const QString &text, qsizetype width)
{
    const qsizetype keep = width < 0 || text.size() <= width ? text.size() : width;
    // A high surrogate as the last unit kept has lost its partner, by this
    // cut or before the text came here.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        return keep - 1;
    return keep;
}

} // namespace

QString left(const QString &text, qsizetype width)
{
    return text.left(boundary(text, width));
}

bool truncate(QString &text, qsizetype width)
{
    const qsizetype keep = boundary(text, width);
    if (keep >= text.size())
        return false;
    text.truncate(keep);
    return true;
}

} // namespace TextCut
