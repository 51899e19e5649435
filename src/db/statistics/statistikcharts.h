#pragma once

#include "errlog/krondel.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The data behind the statistics window: the chart entries each category
// offers, the statement of each entry, and the reading of its rows. The
// statements come only from the fixed tables in statistikcharts.cpp; the
// few values they need (the row limit, the empty text) are bound.
namespace StatistikCharts {

enum class Module { Audio, Video, Cover, DVDArchiv };

// How many values a chart shows.
constexpr int ChartTop = 10;

// One entry of a chart list: its text (number and German text for
// GetString) and its chart code.
struct ChartEntry
{
    int textNo;
    QString german;
    int code;
};

// The entries of a category's list in the order the list shows them. The
// DVD archive offers the four My-DVD charts only when the user's own DVDs
// are kept in the main catalogue (DVDArchivManagesDVDModule 1).
QList<ChartEntry> chartEntries(Module module, bool managesMyDVDs);

struct ChartStatement
{
    QString sql;
    QVariantList values; // bound in order
    // Runs on the DVD archive file (archive codes 1 to 4); otherwise on the
    // main catalogue.
    bool onArchiv = false;
};

// The statement of a chart code; false for a code the category does not
// have. Each statement gives the columns ChartData and Counter, most
// frequent value first, values of equal count in alphabetical order: the
// ChartTop most frequent and the values tied with the last of them. Text
// values are grouped without regard to case.
bool chartStatement(Module module, int code, ChartStatement &out);

struct ChartRow
{
    QVariant data;  // ChartData: the value (NULL for an empty lookup value)
    qint64 counter; // Counter
};

// Runs the statement on db and reads at most ChartTop rows. On failure
// returns false with err filled (module suffix of the caller's names).
bool readChartRows(const QSqlDatabase &db, const ChartStatement &statement, QList<ChartRow> &rows,
                   ErrPair &err, const QString &module, const QString &procedure);

// The number of discs in a DVD archive file ("SELECT COUNT(ID) ... FROM
// tblDVDArchivMain"); 0 when there is no row.
bool readArchivCount(const QSqlDatabase &db, qint64 &count, ErrPair &err, const QString &module,
                     const QString &procedure);

} // namespace StatistikCharts
