/*
 * Compares texts in the two orders SQLite reads them in, and reads a table's size and its later
 * rows. compareCDNr falls back on compareBinary for texts with the same number. The maxId that
 * readState gives can go to readRowsAfter as afterId, which then reads just the rows with higher
 * keys. Table and column names become part of the statement text, so they must be fixed program
 * text.
 */
#include "common/lookuporder.h"

#include "db/jetfunctions.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace LookupOrder {

namespace {

// UTF-16 units in code point order: the surrogates (code points above
// U+FFFF) after the rest of the plane.
int rank(char16_t c)
{
    // Surrogates move to 0xF800 and up, and the units from 0xE000 move down into the gap: 0xFF5E
    // ranks 0xF75E, below 0xD83D, which ranks 0xF83D.
    if (c >= 0xD800 && c <= 0xDFFF)
        return c + 0x2000;
    return c >= 0xE000 ? c - 0x800 : c;
}

} // namespace

int compareBinary(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x != y)
            return rank(x) < rank(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareCDNr(QStringView a, QStringView b)
{
    const bool numA = Jet::isNumericText(a);
    const bool numB = Jet::isNumericText(b);
    if (numA != numB)
        return numA ? -1 : 1; // IsNumeric is -1 for a number
    const double valA = Jet::val(a);
    const double valB = Jet::val(b);
    if (valA != valB)
        return valA < valB ? -1 : 1;
    // Texts with the same number still need an order: "01" and "1" are both 1, and "01" goes first
    // by its first unit.
    return compareBinary(a, b);
}

bool readState(const QSqlDatabase &db, const QString &table, const QString &column,
               TableState &state)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Values of other kinds sort before texts (NULL and numbers) or after
    // them (blobs): the first and the last value tell.
    if (!q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM %2), (SELECT COALESCE(MAX(ID), 0) "
                               "FROM %2), (SELECT typeof(%1) FROM %2 ORDER BY %1 LIMIT 1), "
                               "(SELECT typeof(%1) FROM %2 ORDER BY %1 DESC LIMIT 1)")
                    .arg(column, table)) ||
        !q.next())
        return false;
    state.rows = q.value(0).toLongLong();
    state.maxId = q.value(1).toLongLong();
    const auto text = [](const QVariant &type) {
        // An empty table gives NULL here and counts as all text; a stored NULL gives the text
        // "null" and does not.
        return type.isNull() || type.toString() == QLatin1String("text");
    };
    state.allText = text(q.value(2)) && text(q.value(3));
    return true;
}

bool readRowsAfter(const QSqlDatabase &db, const QString &table, const QString &column,
                   qint64 afterId, QList<Row> &rows)
{
    rows.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ID, %1, typeof(%1) FROM %2 WHERE ID > ? ORDER BY ID")
                  .arg(column, table));
    q.addBindValue(afterId);
    if (!q.exec())
        return false;
    while (q.next()) {
        if (q.value(2).toString() != QLatin1String("text"))
            return false;
        rows << Row{q.value(0).toLongLong(), q.value(1).toString()};
    }
    return true;
}

} // namespace LookupOrder
