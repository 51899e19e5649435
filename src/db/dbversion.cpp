/*
 * Parses dotted versions into whole numbers and compares them part by part; every public function
 * rests on the one parser.
 */
#include "db/dbversion.h"

#include <QList>
#include <QStringList>

namespace DbVersion {

namespace {

bool parse(const QString &text, QList<qint64> &parts)
{
    parts.clear();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (const QString &piece : trimmed.split(QLatin1Char('.'))) {
        // split() keeps empty pieces, so "1..2" and "2." are refused here; nine digits always fit
        // a qint64.
        if (piece.isEmpty() || piece.size() > 9)
            return false;
        for (const QChar c : piece) {
            if (c < u'0' || c > u'9')
                return false;
        }
        parts << piece.toLongLong();
    }
    return true;
}

} // namespace

bool isValid(const QString &version)
{
    QList<qint64> parts;
    return parse(version, parts);
}

int compare(const QString &a, const QString &b, bool *ok)
{
    QList<qint64> pa;
    QList<qint64> pb;
    const bool valid = parse(a, pa) && parse(b, pb);
    if (ok)
        *ok = valid;
    if (!valid)
        return 0;
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Parts past the end of the shorter list count as 0: "2.5" against "2.5.1" ends with 0
        // against 1 and gives -1.
        const qint64 x = i < pa.size() ? pa.at(i) : 0;
        const qint64 y = i < pb.size() ? pb.at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool same(const QString &a, const QString &b)
{
    bool ok = false;
    // compare() also gives 0 for invalid texts, so ok must be tested too, and only after the call
    // has set it.
    return compare(a, b, &ok) == 0 && ok;
}

} // namespace DbVersion
