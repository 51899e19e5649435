#include "common/textcut.h"

namespace TextCut {

namespace {

qsizetype boundary(const QString &text, qsizetype width)
{
    if (width < 0 || text.size() <= width)
        return text.size();
    // A high surrogate as the last unit kept would lose its partner.
    if (width > 0 && text.at(width - 1).isHighSurrogate() && text.at(width).isLowSurrogate())
        return width - 1;
    return width;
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
