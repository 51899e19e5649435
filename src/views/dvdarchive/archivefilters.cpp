/*
 * Turns the values found in an archive database into folders of tree filters and stores them in
 * tblTreeMedien. readSources collects the raw lists; fskFolder, genreFolder, yearFolder and, by
 * way of topActors, actorFolder turn them into nodes, each a name, a criterion and an icon;
 * writeFolders then replaces the stored nodes folder by folder in one transaction. A folder is
 * replaced only if its source had values, so an empty source leaves the stored nodes alone. Failed
 * database steps return false and fill the ErrPair.
 */
#include "views/dvdarchive/archivefilters.h"

#include "common/textcut.h"
#include "db/dberror.h"
#include "db/sqlitelayer.h"
#include "views/viewnumbers.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace ArchiveFilters {

namespace {

const QString Module = QStringLiteral("ctlDVDArchiv");
const QString Procedure = QStringLiteral("UpdateDVDArchivAutoFilters");
constexpr int NodeNameWidth = 255;

QString doubled(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString equalsCriterion(const QString &column, const QString &value)
{
    return column + QStringLiteral(" = '") + doubled(value) + QLatin1Char('\'');
}

// Adds a node unless the folder has one of that name already (two values
// that differ only in case or by "." and "_" would make one name twice).
void addNode(Folder &folder, QSet<QString> &names, const Node &node)
{
    const QString key = node.name.toCaseFolded();
    if (names.contains(key))
        return;
    names.insert(key);
    folder.nodes << node;
}

// Appends the first column of each row and skips nulls, though not empty texts. The query name is
// pasted into the statement because SQL cannot bind a table name.
bool readColumn(QSqlQuery &q, const QString &query, QStringList &values, ErrPair &err)
{
    if (!q.exec(QStringLiteral("SELECT * FROM ") + query)) {
        DbError::fill(err, q.lastError(), Module, QStringLiteral("Function"), Procedure);
        return false;
    }
    while (q.next()) {
        if (!q.isNull(0))
            values << q.value(0).toString();
    }
    return true;
}

Folder valueFolder(const QString &prefix, const QStringList &values, const QString &column,
                   const QString &icon)
{
    Folder folder;
    folder.prefix = prefix;
    folder.rebuild = !values.isEmpty();
    QSet<QString> names;
    for (const QString &v : values)
        addNode(folder, names, {nodePart(prefix, v), equalsCriterion(column, v), icon});
    return folder;
}

} // namespace

bool readSources(const QString &archiveConnection, Sources &sources, ErrPair &err)
{
    // readColumn appends, so lists left from an earlier call must be emptied first.
    sources = Sources();
    // The false stops Qt from opening the connection here; an unknown name gives an invalid
    // database, which also counts as not open.
    QSqlDatabase db = QSqlDatabase::database(archiveConnection, false);
    if (!db.isOpen()) {
        err.lngErrNo = DbError::ClosedObject;
        err.strErrDescr = Krondel::errorText(QStringLiteral("The archive file is not open"), Module,
                                             QStringLiteral("Function"), Procedure);
        return false;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The chain stops at the first failing query, leaving its error in err and the later lists
    // empty.
    return readColumn(q, QStringLiteral("qryFSKList"), sources.fsk, err) &&
           readColumn(q, QStringLiteral("qryGenreList"), sources.genres, err) &&
           readColumn(q, QStringLiteral("qryJahrList"), sources.years, err) &&
           readColumn(q, QStringLiteral("qrySchauspielerList"), sources.actorLists, err);
}

// Dots separate the levels of a node name, so a dot in the value becomes an underscore: "Sci.Fi"
// turns into "Sci_Fi". The prefix is kept whole and the value gets the rest of the width: the 21
// characters of "DVDArchiv.Auto.Genre." leave 234.
QString nodePart(const QString &prefix, const QString &value)
{
    QString part = value;
    part.replace(QLatin1Char('.'), QLatin1Char('_'));
    return prefix + TextCut::left(part, NodeNameWidth - prefix.size());
}

Folder fskFolder(const QStringList &values, const QString &column)
{
    const QString prefix = QStringLiteral("DVDArchiv.Auto.FSK.");
    const QString icon = QStringLiteral("AutoFilter_Video_FSK");
    Folder folder;
    folder.prefix = prefix;
    folder.rebuild = !values.isEmpty();
    QSet<QString> names;
    for (const QString &v : values) {
        double number = 0;
        QString name;
        // Numbers are rounded and padded, so "6" becomes FSK-06 and sorts before FSK-12. Infinity
        // and NaN are kept out because they have no integer value. The criterion below still
        // compares the value as it was read.
        if (readNumber(v, number) && std::isfinite(number)) {
            const qint64 n = qint64(std::round(number));
            name = prefix + QStringLiteral("FSK-") +
                   nodePart(QString(), QString::number(n).rightJustified(2, QLatin1Char('0')));
        } else if (v.compare(QLatin1String("o. A."), Qt::CaseInsensitive) == 0) {
            name = prefix + QStringLiteral("ohne");
        } else {
            name = nodePart(prefix, v);
        }
        addNode(folder, names, {name, equalsCriterion(column, v), icon});
    }
    return folder;
}

Folder genreFolder(const QStringList &values, const QString &column)
{
    return valueFolder(QStringLiteral("DVDArchiv.Auto.Genre."), values, column,
                       QStringLiteral("AutoFilter_Video_Genre"));
}

Folder yearFolder(const QStringList &values, const QString &column)
{
    return valueFolder(QStringLiteral("DVDArchiv.Auto.Jahr."), values, column,
                       QStringLiteral("AutoFilter_Video_Jahr"));
}

// Counts how often each name occurs, ignoring case and keeping the first spelling seen. pump, if
// given, runs once for each comma-separated piece. A negative limit returns all counted names, 0
// none.
QList<Actor> topActors(const QStringList &actorLists, int limit, const std::function<void()> &pump)
{
    QList<Actor> actors;
    QHash<QString, qsizetype> index; // case-folded name -> place in actors
    for (const QString &list : actorLists) {
        for (const QString &part : list.split(QLatin1Char(','))) {
            if (pump)
                pump();
            const QString name = part.trimmed();
            if (name.size() < 3)
                continue;
            const QString key = name.toCaseFolded();
            const auto it = index.constFind(key);
            if (it == index.constEnd()) {
                index.insert(key, actors.size());
                actors << Actor{name, 1};
            } else {
                ++actors[*it].count;
            }
        }
    }
    // Equal counts are ordered by name, which settles who falls inside the limit; std::sort alone
    // leaves ties in no fixed order.
    std::sort(actors.begin(), actors.end(), [](const Actor &a, const Actor &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    if (limit >= 0 && actors.size() > limit)
        actors.resize(limit);
    return actors;
}

QString actorCriterion(const QString &actor)
{
    // The lists are names joined by "," with or without a blank after it.
    // Each form is compared whole; "=" and InStr take no wildcards.
    const QString a = doubled(actor);
    // The lengths come from the undoubled name, since Left and Right cut stored text: O'Hara has 6
    // characters, so 7 with a comma and 8 with comma and blank.
    const QString len1 = QString::number(actor.size() + 1);
    const QString len2 = QString::number(actor.size() + 2);
    // One call to arg with all three texts replaces the markers in a single pass, so a "%2" inside
    // a name is not taken for a marker.
    const QString test =
        QStringLiteral("Schauspieler = '%1' OR Left(Schauspieler, %2) = '%1,' OR "
                       "Right(Schauspieler, %2) = ',%1' OR Right(Schauspieler, %3) = ', %1' OR "
                       "InStr(Schauspieler, ',%1,') > 0 OR InStr(Schauspieler, ', %1,') > 0")
            .arg(a, len1, len2);
    return QStringLiteral("ID IN (SELECT ID FROM tblDVDArchivMain WHERE ") + test +
           QLatin1Char(')');
}

// sourceHadRows is passed separately because rows may hold no usable name. The folder is then
// still rebuilt, which removes the old nodes and adds none.
Folder actorFolder(const QList<Actor> &actors, bool sourceHadRows)
{
    const QString prefix = QStringLiteral("DVDArchiv.Auto.Schauspieler.");
    Folder folder;
    folder.prefix = prefix;
    folder.rebuild = sourceHadRows;
    QSet<QString> names;
    for (const Actor &a : actors)
        addNode(folder, names,
                {nodePart(prefix, a.name), actorCriterion(a.name),
                 QStringLiteral("AutoFilter_Video_Schauspieler")});
    return folder;
}

bool writeFolders(const QString &connection, const QList<Folder> &folders, ErrPair &err)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    // Undoes the deletions and insertions made so far, so no folder stays half rebuilt.
    auto fail = [&](const QSqlError &e) {
        DbError::fill(err, e, Module, QStringLiteral("Function"), Procedure);
        db.rollback();
        return false;
    };
    if (QSqlError begun; !SqliteLayer::beginWrite(db, begun))
        return fail(begun);
    QSqlQuery remove(db);
    QSqlQuery insert(db);
    // Comparing the leading characters with the prefix selects a whole folder, and NOCASE includes
    // stored names in other ASCII case. Both statements are prepared once and bound again for each
    // folder or node.
    if (!remove.prepare(QStringLiteral("DELETE FROM tblTreeMedien WHERE substr(NodeName, 1, ?) "
                                       "= ? COLLATE NOCASE")) ||
        !insert.prepare(QStringLiteral("INSERT INTO tblTreeMedien (NodeName, NodeFilter, "
                                       "NodeIcon, NodeFilterInXML) VALUES (?, ?, ?, '')")))
        return fail(remove.lastError().isValid() ? remove.lastError() : insert.lastError());
    for (const Folder &folder : folders) {
        if (!folder.rebuild)
            continue;
        remove.bindValue(0, folder.prefix.size());
        remove.bindValue(1, folder.prefix);
        if (!remove.exec())
            return fail(remove.lastError());
        for (const Node &n : folder.nodes) {
            insert.bindValue(0, n.name);
            insert.bindValue(1, n.filter);
            insert.bindValue(2, n.icon);
            if (!insert.exec())
                return fail(insert.lastError());
        }
    }
    if (!db.commit())
        return fail(db.lastError());
    return true;
}

} // namespace ArchiveFilters
