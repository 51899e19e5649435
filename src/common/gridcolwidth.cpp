/*
 * Carries column widths between a grid's header and the user database, converting between stored
 * twips and screen pixels. Loading and saving build their SELECT with the same helper, so the n-th
 * row means the same grid column in both directions. Loading resizes sections while it reads;
 * saving first collects the row IDs and then updates row by row. Both return false with err filled
 * on failure, and what was done before a failure in the column loop is kept.
 */
#include "common/gridcolwidth.h"

#include "common/commonerrors_p.h"
#include "common/commonsql_p.h"
#include "db/dbconnection.h"
#include "db/sqlitelayer.h"

#include <QHeaderView>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTreeView>
#include <cmath>

using namespace CommonErrors;

namespace {

const QString Module = QStringLiteral("GridColWidth");

// Gives null for any other kind of view and for a null grid, which the callers report as
// InvalidProcedureCall.
QHeaderView *headerOf(QAbstractItemView *grid)
{
    if (auto *table = qobject_cast<QTableView *>(grid))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<QTreeView *>(grid))
        return tree->header();
    return nullptr;
}

// Filter and order decide which row belongs to which grid column, so a change here shifts widths
// for loading and saving alike. IsVisible is fixed at -1 by the condition, which leaves
// Reihenfolge to set the order. Table and column names are put into the text because SQL
// parameters can stand for values only.
QString statement(const QString &columns, const QString &table, bool myDvdArea)
{
    const QString condition = table == QLatin1String("tblDVDArchivCols") && !myDvdArea
                                  ? QStringLiteral("AND IsExtendedCol=0")
                                  : QString();
    return QStringLiteral(
               "SELECT %1 FROM %2 WHERE IsVisible = -1 %3 ORDER BY IsVisible, Reihenfolge")
        .arg(columns, table, condition);
}

// Falls back to 96 without a widget or with a resolution of 0 or less, which also keeps
// pixelsToTwips from dividing by zero.
int dpiOf(const QWidget *widget)
{
    const int dpi = widget ? widget->logicalDpiX() : 96;
    return dpi > 0 ? dpi : 96;
}

} // namespace

// An inch has 1440 twips, so at 96 dpi a pixel is 15 twips: 1500 twips give 100 pixels. Rounding
// makes a round trip inexact: 1000 twips give 67 pixels, which go back as 1005.
int GridColWidth::twipsToPixels(int twips, const QWidget *widget)
{
    return int(std::lround(double(twips) * dpiOf(widget) / 1440.0));
}

int GridColWidth::pixelsToTwips(int pixels, const QWidget *widget)
{
    return int(std::lround(double(pixels) * 1440.0 / dpiOf(widget)));
}

bool GridColWidth::GetColWidth(QAbstractItemView *flgGrid2Config, const QString &strColTable,
                               ErrPair &err, bool blnIsMyDVDArea)
{
    const QString procedure = QStringLiteral("GetColWidth");
    QHeaderView *header = headerOf(flgGrid2Config);
    if (!header) {
        fail(err, InvalidProcedureCall, description(InvalidProcedureCall), Module, Function,
             procedure);
        return false;
    }
    QSqlQuery query;
    if (!CommonSql::run(connectionFor(DB_USER),
                        statement(QStringLiteral("Spaltenbreite"), strColTable, blnIsMyDVDArea), {},
                        query, err, Module, Function, procedure)) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    for (int column = 1; query.next(); ++column) {
        // Valid sections end at count() - 1: a header with 5 sections takes 4 rows, and a fifth
        // row ends the load with an error. The sections already resized keep their new widths.
        if (column >= header->count()) {
            fail(err, SubscriptOutOfRange, description(SubscriptOutOfRange), Module, Function,
                 procedure);
            return false;
        }
        header->resizeSection(column, twipsToPixels(query.value(0).toInt(), flgGrid2Config));
    }
    // Assigning an empty query releases the finished SELECT before pump runs.
    query = QSqlQuery();
    CommonSql::pump();
    return true;
}

bool GridColWidth::SetColWidth(QAbstractItemView *flgGrid2Config, const QString &strColTable,
                               ErrPair &err, bool blnIsMyDVDArea)
{
    const QString procedure = QStringLiteral("SetColWidth");
    QHeaderView *header = headerOf(flgGrid2Config);
    if (!header) {
        fail(err, InvalidProcedureCall, description(InvalidProcedureCall), Module, Function,
             procedure);
        return false;
    }
    QSqlDatabase db = connectionFor(DB_USER);
    QSqlQuery query;
    if (!CommonSql::run(db, statement(QStringLiteral("ID"), strColTable, blnIsMyDVDArea), {}, query,
                        err, Module, Function, procedure)) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    // The IDs are read completely and the SELECT is released before the first UPDATE, so no cursor
    // is open on the table while its rows change.
    QList<QVariant> ids;
    while (query.next())
        ids << query.value(0);
    query = QSqlQuery();
    if (ids.isEmpty()) {
        CommonSql::pump();
        return true;
    }

    // Commit and rollback below depend on this flag; when it is false, this method calls neither
    // and leaves the transaction as it is.
    const bool ownTransaction = SqliteLayer::beginWrite(db);
    const QString update =
        QStringLiteral("UPDATE %1 SET Spaltenbreite = ? WHERE ID = ?").arg(strColTable);
    for (int column = 1; column <= ids.size(); ++column) {
        // The rows before a failure keep their new widths, as each row was
        // saved when the cursor moved on.
        const auto stop = [&] {
            // A failed commit here is rolled back without touching err, so the caller still sees
            // the error that stopped the loop.
            if (ownTransaction && !db.commit())
                db.rollback();
            return false;
        };
        if (column >= header->count()) {
            fail(err, SubscriptOutOfRange, description(SubscriptOutOfRange), Module, Function,
                 procedure);
            return stop();
        }
        // Column 1 pairs with ids.at(0), as section 0 has no row. At 96 dpi a section of 80 pixels
        // is stored as 1200 twips.
        const int twips = pixelsToTwips(header->sectionSize(column), flgGrid2Config);
        if (!CommonSql::run(db, update, {twips, ids.at(column - 1)}, query, err, Module, Function,
                            procedure)) {
            Krondel::logError(err.lngErrNo, err.strErrDescr);
            return stop();
        }
    }
    query = QSqlQuery();
    // The commit error is copied into err before the rollback, which could replace lastError().
    if (ownTransaction && !db.commit()) {
        failSql(err, db.lastError(), Module, Function, procedure);
        db.rollback();
        return false;
    }
    CommonSql::pump();
    CommonSql::pump();
    return true;
}
