/*
 * Runs the filter editor and the quick search over one module's main statement and turns what the
 * user enters into criteria text. Both entry points read the statement's columns by preparing it,
 * test that it gives a row, build the list of searchable columns and then run a modal dialog whose
 * events are answered here. Field names, field types and extended rows are shared state: positions
 * in them are meaningful only after readMainStatement and then buildPossibleCols have run. The
 * criteria use asterisk wildcards and comparisons with NULL, so those run here go through
 * FixFilterSQL4DQE first.
 */
#include "tree/search.h"

#include "common/columnabstractionlayer.h"
#include "common/lengthtext.h"
#include "common/treenodes.h"
#include "db/dbconnection.h"
#include "db/schema/mainschema_p.h"
#include "db/sqlitelayer.h"
#include "errlog/krondel.h"
#include "platform/services.h"
#include "settings/modglobalsettings.h"
#include "tree/filtergrid.h"
#include "tree/frmfastsearch.h"
#include "tree/frmsavefilter.h"
#include "tree/frmsearch.h"

#include <QComboBox>
#include <QHash>
#include <QInputDialog>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <sqlite3.h>

namespace {

const QString Module = QStringLiteral("Search");

// One box shared by all Search objects, held in a function static so that it exists before its
// first use. While none is set, ReplaceSQLFilterPlaceholder asks through QInputDialog instead.
Search::InputBox &inputBox()
{
    static Search::InputBox box;
    return box;
}

// Pending events are handled inside this call, so slots and paint handlers can run in the middle
// of the calling method. Members that such handlers read must be consistent before it is called.
void pump()
{
    Services::events().processEvents();
}

// ADO data type codes of the catalogue's column kinds.
int adoTypeOfKind(Schema::ColKind kind)
{
    // The codes matter mainly through CheckDataType: 11, 7 and the number codes are in its list,
    // while 202, 203 and 205 are not and so count as text. The switch has no default; the return
    // after it covers a value outside the named kinds.
    switch (kind) {
    case Schema::ColKind::Counter:
    case Schema::ColKind::Long:
        return 3;
    case Schema::ColKind::Integer:
        return 2;
    case Schema::ColKind::Byte:
        return 17;
    case Schema::ColKind::Double:
        return 5;
    case Schema::ColKind::Text:
        return 202;
    case Schema::ColKind::Memo:
        return 203;
    case Schema::ColKind::Date:
        return 7;
    case Schema::ColKind::Binary:
        return 205;
    case Schema::ColKind::Bit:
    case Schema::ColKind::NullableBit:
        return 11;
    }
    return 202;
}

// Column kinds by "table.column" in lower case, so lookups must lower both parts as
// adoTypeOfColumn does. The hash is built on the first call and kept for the life of the process.
// If a key occurs twice, the later column replaces the earlier one.
const QHash<QString, Schema::ColKind> &catalogueKinds()
{
    static const QHash<QString, Schema::ColKind> kinds = [] {
        QHash<QString, Schema::ColKind> h;
        const QList<Schema::TableDef> tables = Schema::mainCatalogueTables();
        for (const Schema::TableDef &t : tables) {
            for (const Schema::ColumnDef &c : t.columns)
                h.insert(t.name.toLower() + QLatin1Char('.') + c.name.toLower(), c.kind);
        }
        return h;
    }();
    return kinds;
}

// The data type of a result column: by the catalogue column it comes from,
// else by its declared type.
int adoTypeOfColumn(sqlite3_stmt *stmt, int i)
{
    // SQLite reports the real table and column behind a result column even when it has an alias.
    // Both are null for an expression such as a sum, which then falls through to the declared
    // type.
    const char *table = sqlite3_column_table_name(stmt, i);
    const char *origin = sqlite3_column_origin_name(stmt, i);
    if (table && origin) {
        const QString key = QString::fromUtf8(table).toLower() + QLatin1Char('.') +
                            QString::fromUtf8(origin).toLower();
        const auto it = catalogueKinds().constFind(key);
        if (it != catalogueKinds().constEnd())
            return adoTypeOfKind(it.value());
    }
    // An expression has no declared type, which gives an empty text here and so ends as 202. The
    // tests look for parts of the name, so "BIGINT" gives 3 and "DOUBLE PRECISION" gives 5, while
    // "NUMERIC" matches none of them and is treated as text.
    const QString decl = QString::fromUtf8(sqlite3_column_decltype(stmt, i)).toUpper();
    if (decl.contains(QLatin1String("INT")))
        return 3;
    if (decl.contains(QLatin1String("REAL")) || decl.contains(QLatin1String("DOUB")) ||
        decl.contains(QLatin1String("FLOA")))
        return 5;
    if (decl.contains(QLatin1String("BLOB")))
        return 205;
    return 202;
}

// Names and data types of the columns of a statement, without running it.
bool columnsOf(const QString &connection, const QString &statement, QStringList &names,
               QList<int> &types, ErrPair &err)
{
    // Both lists are emptied before anything can fail, so after an error the caller holds no
    // columns of an earlier statement. On success they have equal length and share their index.
    names.clear();
    types.clear();
    // The false argument keeps Qt from opening a closed connection just for this query. A missing
    // handle is then reported as the closed-object error below.
    sqlite3 *h = SqliteLayer::handle(QSqlDatabase::database(connection, false));
    if (!h) {
        err.lngErrNo = 3704;
        err.strErrDescr = QStringLiteral("Der Vorgang ist für ein geschlossenes Objekt nicht "
                                         "zulässig.");
        return false;
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = statement.toUtf8();
    // Preparing compiles the statement without stepping it, so no row is read however large the
    // table is. The length passed is that of the UTF-8 bytes, not of the QString's characters.
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        err.lngErrNo = -2147217900;
        // The text is copied into the QString at once, because SQLite owns the buffer and later
        // calls on the same handle may overwrite it.
        err.strErrDescr = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(stmt);
        return false;
    }
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        names << QString::fromUtf8(sqlite3_column_name(stmt, i));
        types << adoTypeOfColumn(stmt, i);
    }
    sqlite3_finalize(stmt);
    return true;
}

// The statement with a condition in front of its ORDER part.
struct Narrowed
{
    QString sql;
    QVariantList values;
};

// Adds the condition as the statement's WHERE part, so the statement must not have one of its own.
// "SELECT * FROM T ORDER BY A" with the condition "B = ?" becomes "SELECT * FROM T WHERE (B = ?)
// ORDER BY A". An empty condition leaves the statement as it is and binds nothing.
Narrowed narrow(const QString &statement, const SqlCondition &condition)
{
    Narrowed n{statement, {}};
    if (condition.sql.isEmpty())
        return n;
    const QString where = QStringLiteral(" WHERE (") + condition.sql + QStringLiteral(") ");
    static const QRegularExpression order(QStringLiteral("\\sORDER\\s"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = order.match(statement);
    // The match starts at the white space before ORDER. That one character is left out by the + 1,
    // since the inserted WHERE part already ends with a space.
    if (m.hasMatch())
        n.sql = statement.left(m.capturedStart()) + where + statement.mid(m.capturedStart() + 1);
    else
        n.sql = statement + where;
    n.values = condition.values;
    return n;
}

// Values are bound by position, so their order in the list must be that of the question marks in
// the text. On success the query stands before its first row and the caller has to call next().
bool runQuery(QSqlQuery &q, const Narrowed &n, ErrPair &err)
{
    if (!q.prepare(n.sql)) {
        err.lngErrNo = -2147217900;
        err.strErrDescr = q.lastError().text();
        return false;
    }
    for (const QVariant &v : n.values)
        q.addBindValue(v);
    if (!q.exec()) {
        err.lngErrNo = -2147217900;
        err.strErrDescr = q.lastError().text();
        return false;
    }
    return true;
}

// Whether a statement gives a row, reading no more of them than the first:
// an ordered statement hands out its first row only after it read and sorted
// all of them, while inside EXISTS the engine drops the order and stops at
// the first row it finds.
bool hasRow(QSqlQuery &q, const Narrowed &n, bool &found, ErrPair &err)
{
    // The statement is about to stand inside brackets, where a closing semicolon would be a syntax
    // error. The loop also takes off several of them with spaces between, as in "SELECT 1; ;".
    QString inner = n.sql.trimmed();
    while (inner.endsWith(QLatin1Char(';')))
        inner = inner.chopped(1).trimmed();
    if (!runQuery(
            q, Narrowed{QStringLiteral("SELECT EXISTS (") + inner + QStringLiteral(")"), n.values},
            err))
        return false;
    // EXISTS itself always gives one row holding 0 or 1, so the value decides and not the presence
    // of a row. The return value says only whether the query ran.
    found = q.next() && q.value(0).toInt() != 0;
    return true;
}

// A column name as the criteria write it: bare when it is one word,
// bracketed otherwise.
QString criteriaName(const QString &column)
{
    static const QRegularExpression word(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_]*$"));
    if (word.match(column).hasMatch())
        return column;
    // A name such as "Mein Titel" becomes "[Mein Titel]". A closing bracket within the name is
    // dropped, because it would end the bracketed name too early.
    QString inner = column;
    inner.remove(QLatin1Char(']'));
    return QLatin1Char('[') + inner + QLatin1Char(']');
}

QString bracketed(const QString &identifier)
{
    QString inner = identifier;
    inner.replace(QStringLiteral("]"), QStringLiteral("]]"));
    return QLatin1Char('[') + inner + QLatin1Char(']');
}

// FilterXml brings the accepted spellings to "True" or "False". A text it does not recognise
// counts as not true, so a caller that must tell unknown from false has to ask booleanText itself.
bool textIsTrue(const QString &text)
{
    QString n;
    return FilterXml::booleanText(text, n) && n == QLatin1String("True");
}

} // namespace

// The type codes that CheckDataType reports as numeric. Bit columns (11) and dates (7) are among
// them, so their compare values are written without quotes where they form a literal.
const int Search::ma1_strNumericTypes[15] = {20, 128, 11, 14, 5,  3,  131, 4,
                                             2,  16,  21, 19, 18, 17, 7};

Search::Search(QWidget *owner) : m_owner(owner) {}

Search::~Search()
{
    // No dialog may be open at this point; deleting a null pointer does nothing.
    delete objFastSearch.data();
    delete objSearch.data();
}

void Search::setInputBox(InputBox box)
{
    inputBox() = std::move(box);
}

void Search::logError(const ErrPair &err, const QString &kind, const QString &procedure) const
{
    // Without a procedure the description carries its module suffix already.
    if (procedure.isEmpty())
        Krondel::logError(err.lngErrNo, err.strErrDescr);
    else
        Krondel::logError(err.lngErrNo, err.strErrDescr, Module, kind, procedure);
}

// Gives 1 for a code in the numeric list and 2 for any other. The Boolean flag is only ever set to
// true here and never cleared, so the caller must pass it in as false.
int Search::CheckDataType(int intDataType, bool &blnIsBooleanDataType) const
{
    for (int code : ma1_strNumericTypes) {
        if (code == intDataType) {
            if (intDataType == 11)
                blnIsBooleanDataType = true;
            return 1;
        }
    }
    return 2;
}

// ------------------------------------------------------------------ columns

bool Search::readMainStatement(const QString &statement, ErrPair &err)
{
    // The names and types land in two parallel lists that are indexed together from here on. After
    // a failure both are empty.
    return columnsOf(mconDB, statement, m_fields, m_fieldTypes, err);
}

bool Search::buildPossibleCols()
{
    // The first field is left out, so a position here is one less than in m_fields. With the
    // fields ID, A, B and the extended rows X, Y the list is A, B, X, Y: X is at position 2, which
    // is m_fields.size() - 1. Code that starts from a field number instead finds X at 3, which is
    // m_fields.size(). Both countings occur below, so this order must not change.
    ma1_strPossibleCols = m_fields.mid(1);
    const bool extended = LoadExtendedSearchdata();
    if (extended) {
        for (const ExtendedRow &r : std::as_const(ma2_strExtendedSearchdata))
            ma1_strPossibleCols << r[0];
    }
    return extended;
}

bool Search::LoadExtendedSearchdata()
{
    // The extended columns come from a query named after the module, and for this module it is not
    // asked. False means that the main statement's columns are the whole list.
    if (mstrCallingModule == QLatin1String("Cover"))
        return false;
    QSqlQuery q(QSqlDatabase::database(mconDB, false));
    if (!q.exec(
            QStringLiteral("SELECT * FROM ") +
            bracketed(QStringLiteral("qry") + mstrCallingModule + QStringLiteral("Suchdaten")))) {
        ErrPair err{q.lastError().nativeErrorCode().toInt(), q.lastError().text()};
        logError(err, QStringLiteral("Sub"), QStringLiteral("LoadExtendedSearchdata"));
        return false;
    }
    QList<ExtendedRow> rows;
    // Reading starts with one blank row, and a new one is added only once the last has a name. A
    // record with an empty name is therefore overwritten by the next record instead of staying in
    // the list.
    rows.append(ExtendedRow{});
    while (q.next()) {
        if (!rows.last()[0].isEmpty())
            rows.append(ExtendedRow{});
        ExtendedRow &r = rows.last();
        // The places of a row as the code below uses them: 0 is the name shown to the user, 1 the
        // table searched, 2 the column of the main or link table that points to it, 3 the column
        // compared, 4 the flag for having no value list, and 5 a link table.
        r[0] = q.value(0).toString();
        r[1] = q.value(1).toString();
        r[2] = q.value(2).isNull() ? QString() : q.value(2).toString();
        r[3] = q.value(3).toString();
        r[4] = q.value(4).toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False");
        if (mstrCallingModule == QLatin1String("Video") && q.record().count() > 5)
            r[5] = q.value(5).isNull() ? QString() : q.value(5).toString();
    }
    pump();
    // The starting row is still blank, so the query gave nothing usable. The stored rows are
    // replaced only after this test.
    if (rows.size() == 1 && rows.first()[0].isEmpty() && rows.first()[3].isEmpty())
        return false;
    ma2_strExtendedSearchdata = rows;
    return true;
}

int Search::GetColNrByName(const QString &strColName) const
{
    // The comparison ignores case and the first match wins, so an extended column named like a
    // main column is not reached by its name. An unknown name gives 0, the same as the first
    // column.
    for (int i = 0; i < ma1_strPossibleCols.size(); ++i) {
        if (ma1_strPossibleCols.at(i).compare(strColName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return 0;
}

QString Search::GetExtendedSearchSQL(const QString &strColName, const QString &strCondition) const
{
    // Wraps a condition on an extended column into one on the main table's ID, so that it can be
    // joined to other conditions by AND and OR. k is the extended row's index: with three fields,
    // position 2 gives 2 - (3 - 1) = 0. A position outside the extended rows gives an empty text.
    const int k = GetColNrByName(strColName) - (m_fields.size() - 1);
    if (k < 0 || k >= ma2_strExtendedSearchdata.size())
        return {};
    const ExtendedRow &r = ma2_strExtendedSearchdata.at(k);
    const QString m = mstrCallingModule;
    const QString s =
        QStringLiteral("ID IN(SELECT ID FROM tbl") + m + QStringLiteral("Main WHERE ");
    // Without a pointing column the compared column belongs to the main table itself, and one
    // subselect is enough.
    if (r[2].isEmpty())
        return s + strCondition + QLatin1Char(')');
    // The main table points directly at the searched table. For module M, table T and column K
    // this gives "ID IN(SELECT ID FROM tblMMain WHERE K IN(SELECT ID FROM T WHERE ...))".
    if (r[5].isEmpty())
        return s + r[2] + QStringLiteral(" IN(SELECT ID FROM ") + r[1] + QStringLiteral(" WHERE ") +
               strCondition + QStringLiteral("))");
    // The main table is reached through the link table, whose column "ID" plus the module name
    // holds the main ID. The three closing brackets match the outer subselect, the link table's
    // and the searched table's.
    return s + QStringLiteral("ID IN(SELECT ID") + m + QStringLiteral(" AS ID FROM ") + r[5] +
           QStringLiteral(" WHERE ") + r[2] + QStringLiteral(" IN(SELECT ID FROM ") + r[1] +
           QStringLiteral(" WHERE ") + strCondition + QStringLiteral(")))");
}

QString Search::valueListStatement(const QString &strColName, int intTop) const
{
    // A negative number means no limit, which fills the complete value list. GetColDatatype passes
    // 1, as it needs no more than the column's type.
    const QString limit =
        intTop >= 0 ? QStringLiteral(" LIMIT ") + QString::number(intTop) : QString();
    const int p = GetColNrByName(strColName);
    const int r = m_fields.size() - 1;
    QString column;
    QString table;
    if (p < r) {
        column = bracketed(strColName);
        table = bracketed(mstrCallingModule + QStringLiteral("Main"));
    } else {
        const int k = p - r;
        if (k >= ma2_strExtendedSearchdata.size())
            return {};
        const ExtendedRow &row = ma2_strExtendedSearchdata.at(k);
        // Such a column offers no value list. Callers take the empty text as the sign for that and
        // must not run it.
        if (textIsTrue(row[4]))
            return {};
        column = bracketed(row[3]);
        table = bracketed(row[1]);
    }
    // Values that are equal under the collation fold into one entry, and the same collation sorts
    // them. UNOCASE is not built into SQLite, so the connection must have it registered or
    // preparing this statement fails.
    return QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
           QStringLiteral(" GROUP BY ") + column + QStringLiteral(" COLLATE UNOCASE ORDER BY ") +
           column + QStringLiteral(" COLLATE UNOCASE") + limit;
}

// intColNr counts as m_fields does: 0 is the first field, and numbers from m_fields.size() on are
// extended columns. intDataType becomes 1 for numeric or 2 for text. It keeps the caller's value
// when the number is out of range or the type cannot be read.
void Search::GetColDatatype(int intColNr, int &intDataType, bool &blnIsBooleanDataType)
{
    const int n = m_fields.size();
    if (intColNr < n) {
        if (intColNr >= 0)
            intDataType = CheckDataType(m_fieldTypes.at(intColNr), blnIsBooleanDataType);
        return;
    }
    const int r = intColNr - n;
    if (r >= ma2_strExtendedSearchdata.size())
        return;
    // Without a value list there is no statement to take a type from, so the column counts as
    // text.
    if (textIsTrue(ma2_strExtendedSearchdata.at(r)[4])) {
        intDataType = 2;
        return;
    }
    // The field number is one more than the position in the list of possible columns, which starts
    // without the first field; hence the - 1. The statement is only prepared, and its single
    // column tells the type.
    const QString statement = valueListStatement(ma1_strPossibleCols.value(intColNr - 1), 1);
    QStringList names;
    QList<int> types;
    ErrPair err;
    if (statement.isEmpty() || !columnsOf(mconDB, statement, names, types, err) ||
        types.isEmpty()) {
        logError(err, QStringLiteral("Sub"), QStringLiteral("objSearch_GetColDatatype"));
        return;
    }
    intDataType = CheckDataType(types.first(), blnIsBooleanDataType);
    pump();
}

// Appends to the combo box without clearing it, so the caller decides what stands there before.
// The box stays unchanged when the column has no value list.
void Search::GetColVergleichswerte(const QString &strColName, QComboBox *cboVergleichswerte)
{
    const QString statement = valueListStatement(strColName, -1);
    if (statement.isEmpty() || !cboVergleichswerte)
        return;
    QStringList names;
    QList<int> types;
    ErrPair err;
    if (!columnsOf(mconDB, statement, names, types, err)) {
        logError(err, QStringLiteral("Sub"), QStringLiteral("objSearch_GetColVergleichswerte"));
        return;
    }
    // SQLite stores flags as integers, so the type has to come from the prepared statement.
    // Without it the list would offer 0 and 1 in place of True and False.
    const bool boolean = !types.isEmpty() && types.first() == 11;
    QSqlQuery q(QSqlDatabase::database(mconDB, false));
    q.setForwardOnly(true);
    if (!q.exec(statement)) {
        logError(ErrPair{-2147217900, q.lastError().text()}, QStringLiteral("Sub"),
                 QStringLiteral("objSearch_GetColVergleichswerte"));
        return;
    }
    while (q.next()) {
        const QVariant v = q.value(0);
        // Rows without a value give no entry. An empty text is not null and does appear in the
        // list.
        if (v.isNull())
            continue;
        if (boolean)
            cboVergleichswerte->addItem(v.toInt() != 0 ? QStringLiteral("True")
                                                       : QStringLiteral("False"));
        else
            cboVergleichswerte->addItem(v.toString());
    }
}

// ------------------------------------------------------------------ filter editor

bool Search::OpenSearch(const QString &conDBConnection, const QString &strMainSQLStatement,
                        const QString &strCallingModule, const QString &strNodeFilterName,
                        const QString &strFilterInXML, bool blnCreateFilter,
                        bool blnShowCompareValues, ErrPair &err)
{
    // The place is appended to the description here, which is why logError gets no procedure. The
    // lambda may run before the editor exists, since deleting a null pointer does nothing.
    auto fail = [&] {
        err.strErrDescr += Krondel::errorPlace(QStringLiteral("Search"), QStringLiteral("Function"),
                                               QStringLiteral("OpenSearch"));
        logError(err, QString(), QString());
        delete objSearch.data();
        return false;
    };
    mconDB = conDBConnection;
    mstrMainSQLStatement = strMainSQLStatement;
    mstrCallingModule = strCallingModule;
    if (!readMainStatement(strMainSQLStatement, err))
        return fail();
    {
        QSqlQuery q(QSqlDatabase::database(mconDB, false));
        q.setForwardOnly(true);
        if (!hasRow(q, Narrowed{strMainSQLStatement, {}}, m_hasRows, err))
            return fail();
    }
    // An empty result is no error: the method returns true without having shown the editor.
    // m_hasRows is what tells this case from a completed dialog.
    if (!m_hasRows) {
        pump();
        return true;
    }
    buildPossibleCols();

    // The events are connected before the editor gets its columns and filter, so that those it
    // raises while being filled are already answered. They return results through reference
    // arguments, which needs direct calls; that holds while both objects live in the same thread.
    objSearch = new frmSearch(m_owner);
    connect(objSearch, &frmSearch::GetColDatatype, this,
            [this](int &intColNr, int &intDataType, bool &blnIsBoolean) {
                GetColDatatype(intColNr, intDataType, blnIsBoolean);
            });
    connect(objSearch, &frmSearch::GetColVergleichswerte, this,
            [this](QString &strColName, QComboBox *combo) {
                GetColVergleichswerte(strColName, combo);
            });
    connect(
        objSearch, &frmSearch::LoadFilterFromXML, this, [this](QString &xml, QTableWidget *grid) {
            ErrPair e;
            if (!LoadFilterFromXML(xml, grid, e)) {
                logError(e, QStringLiteral("Sub"), QStringLiteral("objSearch_LoadFilterFromXML"));
                // The editor opens empty; the user is told why.
                if (e.lngErrNo == FilterXml::TooLarge)
                    Services::messages().show(FilterXml::tooLargeText(),
                                              MessageService::Icon::Warning);
            }
        });
    connect(objSearch, &frmSearch::CreateFilterStringAndXMLFromGrid, this,
            [this](QTableWidget *grid, QString &filter, QString &xml, bool &ok) {
                ErrPair e;
                ok = CreateFilterStringAndXML(grid, filter, xml, e);
                if (!ok)
                    logError(e, QStringLiteral("Sub"),
                             QStringLiteral("objSearch_CreateFilterStringAndXMLFromGrid"));
            });
    connect(objSearch, &frmSearch::ProbeTestFilter, this, &Search::ProbeTestFilter);
    connect(objSearch, &frmSearch::SaveFilter, this, &Search::SaveFilter);

    if (!objSearch->SetPossibleCols(ma1_strPossibleCols, err))
        return fail();
    pump();
    objSearch->setShowCompareValues(blnShowCompareValues);
    if (!objSearch->SetFilterValues(strNodeFilterName, strFilterInXML, blnCreateFilter, err))
        return fail();
    // exec() returns only when the editor closes, and its events call back into this object
    // meanwhile. The column lists must therefore stay as they are until then.
    objSearch->exec();
    pump();
    delete objSearch.data();
    return true;
}

bool Search::LoadFilterFromXML(const QString &strFilterInXML, QList<FilterRow> &rows, ErrPair &err)
{
    return FilterXml::read(strFilterInXML, rows, err);
}

bool Search::LoadFilterFromXML(const QString &strFilterInXML, QTableWidget *flgFilterGrid,
                               ErrPair &err)
{
    QList<FilterRow> rows;
    const bool ok = FilterXml::read(strFilterInXML, rows, err);
    // Text that is no XML leaves the grid as it was; otherwise the grid
    // holds what was read.
    if (ok || err.lngErrNo != 1234)
        FilterGrid::setRows(flgFilterGrid, rows);
    return ok;
}

QString Search::numericLiteralOrQuoted(const QString &value)
{
    // What may stand without quotes: a number with point or comma, a date between # signs, a date
    // with an optional time, a time, or true and false. The anchors make the whole text count, so
    // "12" passes, while "12 OR 1" does not and comes back as one quoted text.
    static const QRegularExpression literal(
        QStringLiteral("^(?:[-+]?\\d+(?:[.,]\\d+)?(?:[eE][-+]?\\d+)?"
                       "|#[0-9/.: -]+#"
                       "|\\d{1,4}[./-]\\d{1,2}[./-]\\d{1,4}(?: \\d{1,2}:\\d{2}(?::\\d{2})?)?"
                       "|\\d{1,2}:\\d{2}(?::\\d{2})?"
                       "|true|false)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString t = value.trimmed();
    if (t.isEmpty() || literal.match(t).hasMatch())
        return t;
    // The untrimmed value is quoted, so spaces at its ends stay part of the text. O'Neil becomes
    // 'O''Neil'.
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString Search::songLengthName() const
{
    return VirtualColumnName(QStringLiteral("Songlänge"), QStringLiteral("Audio"));
}

bool Search::isSongLength(const QString &column) const
{
    return column.compare(songLengthName(), Qt::CaseInsensitive) == 0;
}

bool Search::CreateFilterStringAndXML(const QList<FilterRow> &rows, QString &strFilter,
                                      QString &strFilterInXML, ErrPair &err,
                                      bool blnLoadAvailableCols, const QString &strCurrentModule)
{
    strFilter.clear();
    strFilterInXML.clear();
    // Lets a filter be built without either dialog having been opened. The columns are loaded once
    // from the module's main table; later calls find more than one column and skip this. Loading
    // also replaces the current module and connection, which GetExtendedSearchSQL and the value
    // lists use afterwards.
    if (!strCurrentModule.isEmpty() && blnLoadAvailableCols && ma1_strPossibleCols.size() <= 1) {
        mstrCallingModule = strCurrentModule;
        mconDB = g_conMainDB;
        const QString statement =
            QStringLiteral("SELECT * FROM ") + strCurrentModule + QStringLiteral("Main");
        if (!readMainStatement(statement, err)) {
            err.strErrDescr +=
                Krondel::errorPlace(QStringLiteral("Search"), QStringLiteral("Function"),
                                    QStringLiteral("CreateFilterStringAndXML"));
            logError(err, QString(), QString());
            return false;
        }
        buildPossibleCols();
        pump();
    }

    const QString placeholder = GetString(736, QStringLiteral("$Vergleichswert"));
    const int realCount = m_fields.size() - 1;
    for (int i = 0; i < rows.size(); ++i) {
        const FilterRow &row = rows.at(i);
        const int pos = GetColNrByName(row.Spalte);
        // With no columns loaded realCount is -1 and the unknown name gives position 0, which
        // would look extended. The test for an empty list prevents that, and the name is then used
        // as a plain column.
        const bool extended = !ma1_strPossibleCols.isEmpty() && pos >= realCount;
        QString c = row.Spalte;
        // The condition must name the real column of the searched table, not the name shown to the
        // user. GetExtendedSearchSQL below still gets the shown name, because it looks the row up
        // by it.
        if (extended && pos - realCount < ma2_strExtendedSearchdata.size())
            c = ma2_strExtendedSearchdata.at(pos - realCount)[3];
        c = criteriaName(c);

        QString numeric;
        // An unreadable flag is not refused here. The four LIKE forms compare as text and do not
        // need it; the other operators end in the type mismatch.
        const bool flagKnown = FilterXml::booleanText(row.IsNumeric, numeric);
        const bool isNumeric = flagKnown && numeric == QLatin1String("True");
        // Song lengths are stored as text, so their value needs quotes even when the row is marked
        // numeric.
        const bool quoted = !isNumeric || isSongLength(row.Spalte);
        QString v = row.Vergleichswert;
        v.replace(QLatin1Char('\''), QStringLiteral("''"));
        // A length "h:mm:ss" in the stored form ("01:02:05").
        bool lengthValue = false;
        if (isSongLength(row.Spalte) && v.count(QLatin1Char(':')) == 2) {
            qint64 hours = 0;
            int minutes = 0;
            int seconds = 0;
            lengthValue = LengthText::split(v, hours, minutes, seconds);
            if (lengthValue)
                v = LengthText::normalised(v, 2);
        }
        // A value of a numeric column stands unquoted only as one literal
        // (or as the placeholder of an interactive filter).
        QString value;
        if (quoted)
            value = QLatin1Char('\'') + v + QLatin1Char('\'');
        else if (row.Vergleichswert.trimmed().compare(placeholder, Qt::CaseInsensitive) == 0)
            value = row.Vergleichswert.trimmed();
        else
            value = numericLiteralOrQuoted(row.Vergleichswert);

        const QString op = row.Operator;
        const bool emptyValue = row.Vergleichswert.isEmpty();
        QString e;
        // The four text operators are stored in the rows as the words shown to the user, so they
        // are compared with the current language's texts. They use v, whose apostrophes are
        // doubled, and set their own quotes around the wildcards. An empty value is allowed and
        // gives '**' or '*'.
        if (op.compare(GetString(477, QStringLiteral("enthält")), Qt::CaseInsensitive) == 0) {
            e = c + QStringLiteral(" LIKE '*") + v + QStringLiteral("*'");
        } else if (op.compare(GetString(479, QStringLiteral("beginnt")), Qt::CaseInsensitive) ==
                   0) {
            e = c + QStringLiteral(" LIKE '") + v + QStringLiteral("*'");
        } else if (op.compare(GetString(478, QStringLiteral("enthält nicht")),
                              Qt::CaseInsensitive) == 0) {
            e = c + QStringLiteral(" NOT LIKE '*") + v + QStringLiteral("*'");
        } else if (op.compare(GetString(480, QStringLiteral("beginnt nicht")),
                              Qt::CaseInsensitive) == 0) {
            e = c + QStringLiteral(" NOT LIKE '") + v + QStringLiteral("*'");
        } else if (op == QLatin1String("=") && emptyValue) {
            if (!flagKnown)
                goto typeMismatch;
            // Empty means no value for a number. For a text it also means a text of length zero,
            // hence the second comparison.
            e = isNumeric ? c + QStringLiteral(" = NULL ")
                          : c + QStringLiteral(" = NULL OR ") + c + QStringLiteral(" = ''");
        } else if (op == QLatin1String("<>") && emptyValue) {
            if (!flagKnown)
                goto typeMismatch;
            // The negated form joins with AND, since a text that is not empty must be neither null
            // nor of length zero.
            e = isNumeric ? c + QStringLiteral(" <> NULL ")
                          : c + QStringLiteral(" <> NULL AND ") + c + QStringLiteral(" <> ''");
        } else {
            if (!flagKnown)
                goto typeMismatch;
            if (lengthValue && (op == QLatin1String("<") || op == QLatin1String("<=") ||
                                op == QLatin1String(">") || op == QLatin1String(">="))) {
                // Lengths are texts with as many hour places as they need:
                // the longer text is the longer length, texts of one size
                // compare as they read.
                const QString size = QString::number(v.size());
                // For "<=" and "01:02:05" this gives (LEN(c) < 8 OR (LEN(c) = 8 AND c <=
                // '01:02:05')). The first sign alone compares the sizes, as equal sizes belong to
                // the second part. Comparing only the texts would put "99:00:00" after
                // "100:00:00", because 9 sorts after 1.
                e = QStringLiteral("(LEN(") + c + QStringLiteral(") ") + op.left(1) +
                    QLatin1Char(' ') + size + QStringLiteral(" OR (LEN(") + c +
                    QStringLiteral(") = ") + size + QStringLiteral(" AND ") + c + QLatin1Char(' ') +
                    op + QLatin1Char(' ') + value + QStringLiteral("))");
            } else if (op == QLatin1String("="))
                e = c + QStringLiteral(" = ") + value;
            else if (op == QLatin1String("<>"))
                e = c + QStringLiteral(" = NULL OR ") + c + QStringLiteral(" <> ") + value;
            else
                e = c + QLatin1Char(' ') + op + QLatin1Char(' ') + value;
        }

        {
            // The block keeps these variables in a scope of their own, since C++ forbids the goto
            // statements above to jump past their initialisation. These tests can contain an OR
            // and need brackets: AND binds tighter and would otherwise take only half of the
            // expression.
            const bool nullTest =
                (op == QLatin1String("=") && emptyValue) || op == QLatin1String("<>");
            QString w = nullTest ? QStringLiteral("( ") + e + QStringLiteral(" )") : e;
            // Wrapping comes before the row's own brackets are added. Those group whole rows and
            // must stay outside the subselect.
            if (extended)
                w = GetExtendedSearchSQL(row.Spalte, w);
            if (row.KlammerAuf == QLatin1String("("))
                strFilter += QStringLiteral("( ");
            strFilter += w;
            if (row.KlammerZu == QLatin1String(")"))
                strFilter += QStringLiteral(" )");
            // The link of a row joins it to the next one, so that of the last row is not written.
            // Anything that isAndLink does not accept becomes OR.
            if (i < rows.size() - 1)
                strFilter += FilterXml::isAndLink(row.Verknüpfung) ? QStringLiteral(" AND ")
                                                                   : QStringLiteral(" OR ");
        }
        // Keeps a finished row from running on into the error part below, which is reached only by
        // goto.
        continue;

    // The rows before this one are already in strFilter, while the XML is still empty. Callers
    // must go by the return value and not use the partial text.
    typeMismatch:
        err.lngErrNo = 13;
        err.strErrDescr = Krondel::errorText(QStringLiteral("Type mismatch"),
                                             QStringLiteral("Search"), QStringLiteral("Function"),
                                             QStringLiteral("CreateFilterStringAndXML"));
        logError(err, QString(), QString());
        return false;
    }
    // The XML takes the rows as they were entered. Doubled apostrophes, normalised lengths and
    // replaced column names exist only in the filter text, so the editor shows the user's own
    // input again.
    strFilterInXML = FilterXml::write(rows);
    return true;
}

bool Search::CreateFilterStringAndXML(QTableWidget *flgFilterGrid, QString &strFilter,
                                      QString &strFilterInXML, ErrPair &err,
                                      bool blnLoadAvailableCols, const QString &strCurrentModule)
{
    return CreateFilterStringAndXML(FilterGrid::rows(flgFilterGrid), strFilter, strFilterInXML, err,
                                    blnLoadAvailableCols, strCurrentModule);
}

bool Search::SaveFilterNode(const QString &strMainNodeName, const QString &strNodeFilter,
                            const QString &strNodeFilterInXML, QString &strNodeName,
                            bool &blnCreateFilter)
{
    // With the editor open the dialog becomes its child and so stays above it; otherwise it
    // belongs to the owner window.
    frmSaveFilter dialog(objSearch ? static_cast<QWidget *>(objSearch.data()) : m_owner);
    return dialog.Init(strMainNodeName, strNodeFilter, strNodeFilterInXML, strNodeName,
                       blnCreateFilter);
}

// ------------------------------------------------------------------ placeholders

bool Search::ReplaceSQLFilterPlaceholder(QString &strCriteria)
{
    // Asks the user once for each placeholder and writes the answers into strCriteria itself. True
    // means that none is left, also when there was none to begin with. False comes only from a
    // placeholder at the very start, and by then earlier answers may already be in the text.
    const QString p = GetString(736, QStringLiteral("$Vergleichswert"));
    if (p.isEmpty() || !strCriteria.contains(p, Qt::CaseInsensitive))
        return true;
    for (;;) {
        const int at = strCriteria.indexOf(p, 0, Qt::CaseInsensitive);
        if (at < 0)
            return true;
        if (at == 0) {
            // Nothing stands before it: no expression to name.
            logError(
                ErrPair{5, Krondel::errorText(QStringLiteral("Invalid procedure call or argument"),
                                              QStringLiteral("Search"), QStringLiteral("Function"),
                                              QStringLiteral("ReplaceSQLFilterPlaceholder"))},
                QString(), QString());
            return false;
        }

        // The label: the column of the expression "column operator value".
        const int b1 = strCriteria.lastIndexOf(QLatin1Char(' '), at - 1);
        // b1 is the space before the value and b2 the one before the operator. In "Jahr =
        // $Vergleichswert" the placeholder starts at 7, b1 is 6 and b2 is 4. The column name ends
        // just before b2.
        const int b2 = b1 > 0 ? strCriteria.lastIndexOf(QLatin1Char(' '), b1 - 1) : -1;
        QString label;
        // A bracketed name can contain spaces, so it is taken from its opening bracket on. In
        // "[Mein Titel] = $Vergleichswert" b2 is 12 and open is 0, which gives the 10 characters
        // from position 1.
        if (b2 > 0 && strCriteria.at(b2 - 1) == QLatin1Char(']')) {
            const int open = strCriteria.lastIndexOf(QLatin1Char('['), b2 - 1);
            label = strCriteria.mid(open + 1, b2 - open - 2);
        } else if (b2 >= 0) {
            int b3 = b2 > 0 ? strCriteria.lastIndexOf(QLatin1Char(' '), b2 - 1) : -1;
            label = strCriteria.mid(b3 + 1, b2 - b3 - 1);
            // In "Titel NOT LIKE '*...'" the word before LIKE is NOT, so the column is one word
            // further to the left.
            if (label == QLatin1String("NOT") && b3 > 0) {
                const int b4 = strCriteria.lastIndexOf(QLatin1Char(' '), b3 - 1);
                label = strCriteria.mid(b4 + 1, b3 - b4 - 1);
            }
        } else {
            label = strCriteria.left(at).trimmed();
        }
        // A bracket opened directly before the name, as in "WHERE (Jahr", would otherwise show in
        // the prompt.
        label.remove(QLatin1Char('('));

        const QString crlf = QStringLiteral("\r\n");
        const QString prompt =
            GetString(737, QStringLiteral("Sie haben einen interaktiven Filter gewählt.")) + crlf +
            crlf +
            GetString(738, QStringLiteral("Bitte geben Sie den Vergleichswert für die Spalte ")) +
            crlf + QLatin1Char('"') + label + GetString(739, QStringLiteral("\" ein."));
        // Cancelling the Qt dialog gives an empty text, so it is handled like an empty answer.
        QString answer;
        if (inputBox()) {
            answer = inputBox()(m_owner, prompt);
        } else {
            answer = QInputDialog::getText(m_owner, MessageService::defaultTitle(), prompt);
        }

        // Inside a quoted text the answer is part of that text; outside it
        // is one literal or becomes a quoted text of its own.
        const int quotes = strCriteria.left(at).count(QLatin1Char('\''));
        QString replacement;
        if (quotes % 2 == 1) {
            replacement = answer;
            replacement.replace(QLatin1Char('\''), QStringLiteral("''"));
        } else {
            // An empty answer still needs something to the right of the operator, so it becomes an
            // empty quoted text.
            replacement =
                answer.trimmed().isEmpty() ? QStringLiteral("''") : numericLiteralOrQuoted(answer);
        }
        strCriteria.replace(at, p.size(), replacement);
    }
}

// ------------------------------------------------------------------ quick search

bool Search::OpenFastSearch(const QString &conDBConnection, const QString &strMainSQLStatement,
                            QString &strCurrentSQLFilter, const QString &strCallingModule,
                            const QString &strCurrentColName, quint8 &bytLastResultMode,
                            QString &strLastFilter, ErrPair &err)
{
    // Every way out goes through here, so the caller always gets the last result mode and filter,
    // also after an error. If no search ran in the dialog, these are the values the members held
    // before.
    auto finish = [&](bool result) {
        bytLastResultMode = mbytLastResultMode;
        strLastFilter = mstrLastFilter;
        delete objFastSearch.data();
        return result;
    };
    auto fail = [&] {
        err.strErrDescr += Krondel::errorPlace(QStringLiteral("Search"), QStringLiteral("Function"),
                                               QStringLiteral("OpenFastSearch"));
        logError(err, QString(), QString());
        return finish(false);
    };
    mconDB = conDBConnection;
    mstrMainSQLStatement = strMainSQLStatement;
    // A complete SELECT is no condition that could be put behind WHERE, so the quick search then
    // works on all rows of the main statement. Otherwise the caller's text is changed in place and
    // carries the user's answers back.
    if (strCurrentSQLFilter.trimmed().startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive)) {
        mstrCurrentSQLFilter.clear();
    } else {
        // Values that cannot be asked for cancel the search rather than
        // search all rows.
        if (!ReplaceSQLFilterPlaceholder(strCurrentSQLFilter))
            return finish(true);
        mstrCurrentSQLFilter = strCurrentSQLFilter;
    }
    mstrCallingModule = strCallingModule;

    // Only the columns are wanted from this copy, and the order does not affect them. The full
    // statement is still used for the row test and for the jump, where the order decides which
    // match comes first.
    QString bare = strMainSQLStatement;
    {
        static const QRegularExpression order(QStringLiteral("\\sORDER\\s.*$"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
        bare.remove(order);
    }
    if (!readMainStatement(bare, err))
        return fail();
    {
        QSqlQuery q(QSqlDatabase::database(mconDB, false));
        q.setForwardOnly(true);
        // The filter in force narrows the test, so the search opens only if the rows the user
        // currently sees are not empty.
        const SqlCondition current = mstrCurrentSQLFilter.isEmpty()
                                         ? SqlCondition{}
                                         : FixFilterSQL4DQE(mstrCurrentSQLFilter);
        if (!hasRow(q, narrow(strMainSQLStatement, current), m_hasRows, err))
            return fail();
    }
    if (!m_hasRows) {
        Services::messages().show(GetString(733, QStringLiteral("Für den ausgeführten Filter sind "
                                                                "keine Daten vorhanden, in denen "
                                                                "Sie suchen können.")),
                                  MessageService::Icon::Information);
        pump();
        return finish(true);
    }
    buildPossibleCols();

    objFastSearch = new frmFastSearch(m_owner);
    connect(objFastSearch, &frmFastSearch::Search, this,
            [this](QString &text, int &col, quint8 &mode, quint8 &result) {
                FastSearch_Search(text, col, mode, result);
            });
    // The quick search has no use for the Boolean flag, but GetColDatatype needs a variable for it
    // that starts as false.
    connect(objFastSearch, &frmFastSearch::GetColDatatype, this, [this](int &col, int &type) {
        bool ignored = false;
        GetColDatatype(col, type, ignored);
    });
    ErrPair own;
    if (!objFastSearch->SetPossibleCols(ma1_strPossibleCols, strCurrentColName, strCallingModule,
                                        own)) {
        err = own;
        return fail();
    }
    pump();
    objFastSearch->exec();
    pump();
    return finish(true);
}

// Builds the condition for one column. The text must have its apostrophes doubled already, as
// FastSearch_Search does. Modes 0, 1 and 2 compare as contained, equal and leading text; mode 3
// compares a bare literal or a length. False means that the text is no valid length.
bool Search::fastSearchCondition(const QString &column, const QString &text, quint8 mode,
                                 QString &condition) const
{
    const QString c = criteriaName(column);
    switch (mode) {
    case 0:
        condition = c + QStringLiteral(" LIKE '*") + text + QStringLiteral("*'");
        return true;
    case 1:
        condition = c + QStringLiteral(" = '") + text + QStringLiteral("'");
        return true;
    case 2:
        condition = c + QStringLiteral(" LIKE '") + text + QStringLiteral("*'");
        return true;
    case 3: {
        if (!isSongLength(column)) {
            // text has its apostrophes doubled already.
            QString plain = text;
            // numericLiteralOrQuoted doubles apostrophes itself, so the doubling is undone first.
            // Otherwise O'Neil would end up with four of them.
            plain.replace(QStringLiteral("''"), QStringLiteral("'"));
            condition = c + QStringLiteral(" = ") + numericLiteralOrQuoted(plain);
            return true;
        }
        // "m:ss" or "h:mm:ss", any number of hours (a length, not a time
        // of day).
        QString t = text.trimmed();
        // A length with one colon gets an hour part: "3:05" becomes "0:3:05". A bare "45" becomes
        // "0:45", which still has only one colon and is refused below.
        if (t.count(QLatin1Char(':')) < 2)
            t.prepend(QStringLiteral("0:"));
        qint64 hours = 0;
        int minutes = 0;
        int seconds = 0;
        // Hours have no upper limit, but minutes and seconds must stay below 60. "75:00" is
        // therefore refused and has to be entered as "1:15:00".
        if (!LengthText::split(t, hours, minutes, seconds) || t.count(QLatin1Char(':')) != 2 ||
            minutes > 59 || seconds > 59)
            return false;
        // The stored form of a song length.
        condition = c + QStringLiteral(" = '") + LengthText::normalised(t, 2) + QStringLiteral("'");
        return true;
    }
    default:
        // Any other mode gives an empty condition, which FastSearch_Search stores as no filter.
        condition.clear();
        return true;
    }
}

// Collects the first column of every row that meets both the filter in force and the new
// condition. The main statement must therefore give the ID first. The rows come in the statement's
// own order, which is the order the jumps follow.
bool Search::jumpMatches(const QString &condition, bool extended, QStringList &ids, ErrPair &err)
{
    Q_UNUSED(extended)
    ids.clear();
    const SqlCondition current =
        mstrCurrentSQLFilter.isEmpty() ? SqlCondition{} : FixFilterSQL4DQE(mstrCurrentSQLFilter);
    SqlCondition cond = FixFilterSQL4DQE(condition);
    if (!cond.isValid()) {
        // A condition that could not be translated is reported before the brackets go around it,
        // since an empty text in brackets would no longer look empty.
        err.lngErrNo = -2147217900;
        err.strErrDescr = cond.errorText;
        return false;
    }
    // Both in brackets of their own, so that an OR of either stays inside.
    cond.sql = QLatin1Char('(') + cond.sql + QLatin1Char(')');
    const SqlCondition joined = FixAndAppendWhereClause(current, cond);
    QSqlQuery q(QSqlDatabase::database(mconDB, false));
    q.setForwardOnly(true);
    if (!runQuery(q, narrow(mstrMainSQLStatement, joined), err))
        return false;
    while (q.next())
        ids << q.value(0).toString();
    return true;
}

// Handles one search from the dialog. intSearchIn is a field number as in GetColDatatype, so 0 is
// the first field and extended columns start at m_fields.size(). Result mode 1 jumps to a record;
// in any mode the condition is kept as the last filter, which OpenFastSearch hands to its caller.
void Search::FastSearch_Search(QString strSearchFor, int intSearchIn, quint8 bytSearchMode,
                               quint8 bytResultMode)
{
    mbytLastResultMode = bytResultMode;
    strSearchFor.replace(QLatin1Char('\''), QStringLiteral("''"));
    const int n = m_fields.size();
    const bool extended = intSearchIn >= n;
    QString column;
    if (extended) {
        // With five fields, number 5 is extended row 0 and stands at position 4 of the possible
        // columns. That is why the row is found by intSearchIn - n here, but its shown name by
        // intSearchIn - 1 further down.
        const int r = intSearchIn - n;
        if (r < 0 || r >= ma2_strExtendedSearchdata.size())
            return;
        column = ma2_strExtendedSearchdata.at(r)[3];
    } else {
        column = m_fields.value(intSearchIn);
    }
    QString condition;
    // On a value that cannot be used the method ends before mstrLastFilter is set, so the filter
    // of the previous search stays.
    if (!fastSearchCondition(column, strSearchFor, bytSearchMode, condition)) {
        logError(ErrPair{13, Krondel::errorText(QStringLiteral("Type mismatch"),
                                                QStringLiteral("Search"), QStringLiteral("Sub"),
                                                QStringLiteral("objFastSearch_Search"))},
                 QString(), QString());
        return;
    }
    if (extended)
        condition = GetExtendedSearchSQL(ma1_strPossibleCols.value(intSearchIn - 1), condition);

    if (bytResultMode == 1 && !condition.isEmpty()) {
        LastFastSearch &mem = mudtLastFastSearch;
        // The same text, mode and column as last time mean "find next"; the case of the text does
        // not matter. Anything else starts a new search at its first match.
        const bool repetition =
            mem.blnPositioned && strSearchFor.compare(mem.strSearchFor, Qt::CaseInsensitive) == 0 &&
            bytSearchMode == mem.bytSearchMode && intSearchIn == mem.intSearchIn;
        if (!repetition) {
            ErrPair err;
            // The matches are read once and kept, so the following jumps only step through this
            // list without asking the database again.
            if (!jumpMatches(condition, extended, mem.matches, err)) {
                err.strErrDescr +=
                    Krondel::errorPlace(QStringLiteral("Search"), QStringLiteral("Sub"),
                                        QStringLiteral("objFastSearch_Search"));
                logError(err, QString(), QString());
                return;
            }
            mem.position = 0;
            mem.blnPositioned = true;
            mem.strSearchFor = strSearchFor;
            mem.bytSearchMode = bytSearchMode;
            mem.intSearchIn = intSearchIn;
        } else if (mem.position < mem.matches.size()) {
            // The position stops at the size of the list. With two matches the calls give 0, 1 and
            // then 2, and it stays at 2, so each further repetition shows the message again
            // instead of starting over.
            ++mem.position;
        }
        if (mem.position >= mem.matches.size()) {
            Services::messages().show(
                GetString(734, QStringLiteral("Es wurde kein (weiterer) Datensatz gefunden.")),
                MessageService::Icon::Information, MessageService::Buttons::Ok,
                MessageService::defaultTitle(), objFastSearch);
        } else {
            // A copy is passed on, so that a receiver changing it cannot alter the kept list.
            QString id = mem.matches.at(mem.position);
            emit Jump2Data(id);
        }
    }
    // Reached in jump mode too, also when no match was found. An empty condition clears the last
    // filter.
    mstrLastFilter = condition;
}
