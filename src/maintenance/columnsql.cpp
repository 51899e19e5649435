#include "maintenance/columnsql.h"

#include "common/cdlistsql.h"
#include "common/columnabstractionlayer.h"
#include "db/sqlitelayer.h"
#include "settings/user.h"

#include <QRegularExpression>

namespace ColumnSql {

QString sortSetting(const QString &category, const QString &purpose)
{
    const User *u = g_objUser.get();
    if (!u)
        return QString();
    if (category == QLatin1String("Audio")) {
        if (purpose == QLatin1String("Ansicht"))
            return u->SortColAudioView();
        if (purpose == QLatin1String("Druck"))
            return u->SortColAudioPrint();
        if (purpose == QLatin1String("Export"))
            return u->SortColAudioExport();
    } else if (category == QLatin1String("Video")) {
        if (purpose == QLatin1String("Ansicht"))
            return u->SortColVideoView();
        if (purpose == QLatin1String("Druck"))
            return u->SortColVideoPrint();
        if (purpose == QLatin1String("Export"))
            return u->SortColVideoExport();
    } else if (category == QLatin1String("DVDArchiv")) {
        if (purpose == QLatin1String("Ansicht"))
            return u->SortColDVDArchivView();
        if (purpose == QLatin1String("Druck"))
            return u->SortColDVDArchivPrint();
        if (purpose == QLatin1String("Export"))
            return u->SortColDVDArchivExport();
    }
    return QString();
}

bool setSortSetting(const QString &category, const QString &purpose, const QString &text)
{
    User *u = g_objUser.get();
    if (!u)
        return false;
    const bool view = purpose == QLatin1String("Ansicht");
    const bool print = purpose == QLatin1String("Druck");
    const bool exp = purpose == QLatin1String("Export");
    if (category == QLatin1String("Audio")) {
        if (view)
            u->setSortColAudioView(text);
        else if (print)
            u->setSortColAudioPrint(text);
        else if (exp)
            u->setSortColAudioExport(text);
        else
            return false;
    } else if (category == QLatin1String("Video")) {
        if (view)
            u->setSortColVideoView(text);
        else if (print)
            u->setSortColVideoPrint(text);
        else if (exp)
            u->setSortColVideoExport(text);
        else
            return false;
    } else if (category == QLatin1String("DVDArchiv")) {
        if (view)
            u->setSortColDVDArchivView(text);
        else if (print)
            u->setSortColDVDArchivPrint(text);
        else if (exp)
            u->setSortColDVDArchivExport(text);
        else
            return false;
    } else {
        return false;
    }
    return true;
}

QString quoted(const QString &displayName)
{
    // A closing bracket inside the name is doubled, as SQLite reads it.
    QString name = displayName;
    name.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QList<SortLevel> parseSortText(const QString &text)
{
    QList<SortLevel> levels;
    if (text.isEmpty())
        return levels;
    for (const QString &part : text.split(QStringLiteral(", "))) {
        SortLevel level;
        const qsizetype blank = part.indexOf(QLatin1Char(' '));
        if (blank < 0) {
            level.column = part;
        } else {
            level.column = part.left(blank);
            level.direction = part.mid(blank + 1).section(QLatin1Char(' '), 0, 0);
        }
        levels << level;
    }
    return levels;
}

QString sortTerm(const QString &displayName)
{
    return quoted(displayName) + QStringLiteral(" COLLATE ") + SqliteLayer::CollationName;
}

QString orderByOf(const QString &sortText, bool withCdNumber)
{
    const QString cdNumber =
        withCdNumber ? VirtualColumnName(QStringLiteral("CDNr"), QStringLiteral("Audio"))
                     : QString();
    QStringList terms;
    for (const SortLevel &level : parseSortText(sortText)) {
        if (level.column.isEmpty())
            continue;
        const QString dir = level.direction.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0
                                ? QStringLiteral(" DESC")
                            : level.direction.isEmpty() ? QString()
                                                        : QStringLiteral(" ASC");
        if (!cdNumber.isEmpty() && level.column == cdNumber) {
            // The shared rewrite works on the bare name; its every whole
            // occurrence is then quoted.
            QString term = ModifyCDNrOrderClause(level.column);
            const QRegularExpression bare(QStringLiteral("(?<![\\w\\[])") +
                                          QRegularExpression::escape(level.column) +
                                          QStringLiteral("(?![\\w\\]])"));
            term.replace(bare, quoted(level.column));
            terms << term + dir;
        } else {
            terms << sortTerm(level.column) + dir;
        }
    }
    return terms.join(QStringLiteral(", "));
}

} // namespace ColumnSql
