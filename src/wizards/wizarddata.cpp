/*
 * Runs the queries behind the wizard lists and builds the SQL text of the ordered album list. The
 * plain lists go through entries and the icon lists through iconList; both empty the output list
 * first, run one forward-only query and report trouble through fail. Table and column names are
 * pasted into the SQL as text, while the filter names of linkableCovers are bound as values.
 * Visible columns come from the user database, the other lists from the main one. orderedAlbumList
 * runs no query itself, it only returns a statement.
 */
#include "wizards/wizarddata.h"

#include "common/cdlistsql.h"
#include "common/columnabstractionlayer.h"
#include "db/dbconnection.h"
#include "db/sqlitelayer.h"
#include "errlog/krondel.h"
#include "platform/services.h"

#include <QSqlError>
#include <QSqlQuery>

namespace WizardData {

namespace {

// Must be called right after the failed step, while the query still holds its lastError. The
// number is the same for each failure here; the driver's text and the function name tell them
// apart.
void fail(ErrPair &err, const QSqlQuery &q, const QString &function)
{
    err.lngErrNo = 3001;
    err.strErrDescr = Krondel::errorText(q.lastError().text(), QStringLiteral("WizardData"),
                                         QStringLiteral("Function"), function);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
}

// Expects the key in column 0 and the text in column 1 of the statement. The values belong to the
// ? marks in order. On failure out is empty, because it is cleared before the query starts; true
// with an empty list means that no row with a text was found.
bool entries(const QString &sql, const QString &connection, QList<Entry> &out, ErrPair &err,
             const QVariantList &values = {})
{
    out.clear();
    // The false keeps Qt from opening a closed connection here; the query then fails and the
    // failure reaches err.
    QSqlQuery q(QSqlDatabase::database(connection, false));
    // Rows are read once from front to back, so they need not be cached; the mode has to be set
    // before exec.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        fail(err, q, QStringLiteral("entries"));
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        fail(err, q, QStringLiteral("entries"));
        return false;
    }
    while (q.next()) {
        // A row whose text is NULL is skipped; one with an empty string stays in the list.
        if (q.isNull(1))
            continue;
        out << Entry{q.value(0).toInt(), q.value(1).toString()};
    }
    return true;
}

} // namespace

// The names and the condition go into the statement unquoted, so they must be valid SQL fragments.
// The condition comes without its keyword: "IsAudioMedium = 0" becomes " WHERE IsAudioMedium = 0",
// and an empty one adds nothing.
bool iconList(const QString &table, const QString &column, const QString &where,
              QList<IconEntry> &out, ErrPair &err)
{
    out.clear();
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    q.setForwardOnly(true);
    // Sorted by name as the user reads it: letter case aside.
    const QString sql =
        QStringLiteral("SELECT ID, %1, Icon FROM %2%3 ORDER BY %1 COLLATE %4")
            .arg(column, table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where,
                 SqliteLayer::CollationName);
    if (!q.exec(sql)) {
        fail(err, q, QStringLiteral("LoadPictureAndComboData"));
        return false;
    }
    while (q.next()) {
        IconEntry e;
        e.id = q.value(0).toInt();
        // Unlike in entries, a NULL text does not drop the row: it becomes an empty text.
        e.text = q.value(1).toString();
        const QByteArray bytes = q.value(2).toByteArray();
        // Fewer than two bytes count as no picture; other bytes that do
        // not decode leave the row out, as a failed icon read does.
        if (!q.isNull(2) && bytes.size() >= 2 && !e.icon.loadFromData(bytes))
            continue;
        out << e;
    }
    return true;
}

// A medium whose IsAudioMedium is NULL is left out too, since NULL = 0 is not true in SQL.
bool videoMedia(QList<IconEntry> &out, ErrPair &err)
{
    return iconList(QStringLiteral("tblMedium"), QStringLiteral("Medium"),
                    QStringLiteral("IsAudioMedium = 0"), out, err);
}

bool coverTypes(QList<IconEntry> &out, ErrPair &err)
{
    return iconList(QStringLiteral("tblCoverTyp"), QStringLiteral("CoverTyp"), QString(), out, err);
}

bool coverCategories(QList<IconEntry> &out, ErrPair &err)
{
    return iconList(QStringLiteral("tblCoverKategorie"), QStringLiteral("Kategorie"), QString(),
                    out, err);
}

// No collation is named here, so the column's own one decides the order, not the one iconList asks
// for.
bool ownershipStatuses(QList<Entry> &out, ErrPair &err)
{
    return entries(QStringLiteral("SELECT ID, Besitzstatus FROM tblBesitzstatus ORDER BY "
                                  "Besitzstatus"),
                   g_conMainDB, out, err);
}

bool categoryNames(QList<Entry> &out, ErrPair &err)
{
    return entries(QStringLiteral("SELECT ID, Kategorie FROM tblCoverKategorie ORDER BY Kategorie"),
                   g_conMainDB, out, err);
}

bool typeNames(QList<Entry> &out, ErrPair &err)
{
    return entries(QStringLiteral("SELECT ID, CoverTyp FROM tblCoverTyp ORDER BY CoverTyp"),
                   g_conMainDB, out, err);
}

// Inner quotes are doubled before the outer ones are added, or those would be doubled as well.
// Example: a"b becomes "a""b".
QString quotedIdentifier(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Each name filter adds its condition and its value in the same step, so marks and values stay
// paired whichever filters are set. With only a category given there is one ? and one value; with
// no filter there is no WHERE at all.
bool linkableCovers(const QString &typeName, const QString &categoryName, bool unlinkedOnly,
                    QList<Entry> &out, ErrPair &err)
{
    const QString cover = QStringLiteral("Cover");
    const QString name = quotedIdentifier(VirtualColumnName(QStringLiteral("Name"), cover));
    QStringList conditions;
    QVariantList values;
    if (!typeName.isEmpty()) {
        conditions << quotedIdentifier(VirtualColumnName(QStringLiteral("CoverTyp"), cover)) +
                          QStringLiteral(" = ?");
        values << typeName;
    }
    if (!categoryName.isEmpty()) {
        conditions << quotedIdentifier(VirtualColumnName(QStringLiteral("Kategorie"), cover)) +
                          QStringLiteral(" = ?");
        values << categoryName;
    }
    if (unlinkedOnly) {
        // The IS NOT NULL tests are essential: a single NULL in a subquery's result would make NOT
        // IN unknown for the unlinked covers, and none of them would be listed.
        conditions << QStringLiteral(
            "ID NOT IN (SELECT nCover FROM tblAudioMain WHERE nCover IS NOT NULL) AND ID NOT IN "
            "(SELECT nCover FROM tblVideoMain WHERE nCover IS NOT NULL) AND ID NOT IN (SELECT "
            "nCover FROM tblDVDArchivMain WHERE nCover IS NOT NULL)");
    }
    QString sql = QStringLiteral("SELECT ID, ") + name + QStringLiteral(" FROM CoverMain");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + name;
    return entries(sql, g_conMainDB, out, err, values);
}

// A module other than "Video" reads the audio table. A failed read shows only in err, as the
// returned list is then empty just as when no column is visible.
QStringList visibleColumns(const QString &module, ErrPair &err)
{
    QList<Entry> list;
    const QString table = module == QLatin1String("Video") ? QStringLiteral("tblVideoCols")
                                                           : QStringLiteral("tblAudioCols");
    entries(QStringLiteral("SELECT ID, SpalteShow FROM ") + table +
                QStringLiteral(" WHERE IsVisible=-1 ORDER BY SpalteShow"),
            g_conUserDB, list, err);
    QStringList names;
    for (const Entry &e : list)
        names << e.text;
    return names;
}

// Relies on qryCDListe ending in a closing part of two characters: they are cut off, ORDER BY goes
// in, and one bracket closes the statement again. A text shorter than that comes back unchanged.
QString orderedAlbumList(int mode, int minDigitalTracks, const QString &sortColumn)
{
    QString list = qryCDListe(mode, minDigitalTracks);
    if (list.size() < 2)
        return list;
    const QString interpret =
        VirtualColumnName(QStringLiteral("Interpret"), QStringLiteral("Audio"));
    QString expression;
    // Tested before the mode, so the artist column gets its x suffix in mode 3 too.
    if (sortColumn == interpret) {
        // The list's own artist column: "Diverse" for albums of several
        // artists.
        expression = quotedIdentifier(interpret + QLatin1Char('x'));
    } else if (mode == 3) {
        // The union's rows: its columns are named as the list's.
        expression = quotedIdentifier(sortColumn);
    } else {
        expression = QStringLiteral("qAlbumSong.") + quotedIdentifier(sortColumn);
    }
    list.chop(2);
    return list + QStringLiteral(" ORDER BY ") + expression + QLatin1Char(')');
}

} // namespace WizardData
