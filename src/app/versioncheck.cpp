#include "app/versioncheck.h"

#include <QList>
#include <QStringList>

namespace VersionCheck {

namespace {
bool parse(const QString &text, QList<qint64> &parts)
{
    parts.clear();
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (const QString &piece : t.split(QLatin1Char('.'))) {
        if (piece.isEmpty())
            return false;
        for (const QChar c : piece) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        bool ok = false;
        const qint64 n = piece.toLongLong(&ok);
        if (!ok)
            return false;
        parts << n;
    }
    return true;
}
} // namespace

int compare(const QString &a, const QString &b, bool *ok)
{
    QList<qint64> pa, pb;
    const bool good = parse(a, pa) && parse(b, pb);
    if (ok)
        *ok = good;
    if (!good)
        return 0;
    const qsizetype n = qMax(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = i < pa.size() ? pa.at(i) : 0;
        const qint64 y = i < pb.size() ? pb.at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool isReadable(const QString &version)
{
    QList<qint64> parts;
    return parse(version, parts);
}

Outcome check(const QString &programVersion, const QString &mainVersion, const QString &userVersion)
{
    if (!isReadable(mainVersion) || !isReadable(userVersion))
        return Outcome::Unreadable;
    const int m = compare(mainVersion, programVersion);
    const int u = compare(userVersion, programVersion);
    if (m > 0 || u > 0)
        return Outcome::Newer;
    if (m < 0 || u < 0)
        return Outcome::Older;
    return Outcome::Current;
}

} // namespace VersionCheck
