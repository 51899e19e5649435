#include "export/exportrows.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

namespace {

sqlite3_stmt *statementOf(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    if (!result)
        return nullptr;
    const QVariant handle = result->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

// A text that a spreadsheet reads as a number: optional sign, digits with
// at most one decimal point or comma, an optional exponent.
bool isPlainNumber(QByteArrayView t)
{
    qsizetype i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9')
            digits = true;
        else if ((c == '.' || c == ',') && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        const qsizetype start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        if (i == start)
            return false;
    }
    return i == t.size();
}

} // namespace

ExportRows::ExportRows(QSqlQuery &query) : m_query(query)
{
    m_columns = query.record().count();
    // The statement stands on the row QtSql last fetched only for a
    // forward-only query: a scrollable one may have read ahead.
    if (query.isForwardOnly())
        m_stmt = statementOf(query);
    if (m_stmt && sqlite3_column_count(m_stmt) != m_columns)
        m_stmt = nullptr;
}

ExportRows::~ExportRows()
{
    if (m_stmt)
        m_query.finish();
}

bool ExportRows::advance()
{
    if (m_ended)
        return false;
    if (!m_stmt) {
        if (m_query.next())
            return true;
        m_ended = true;
        if (m_query.lastError().isValid()) {
            m_ok = false;
            m_error = m_query.lastError().text();
        }
        return false;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_ended = true;
    if (rc != SQLITE_DONE) {
        m_ok = false;
        m_error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
    }
    return false;
}

ExportRows::Kind ExportRows::kind(int column) const
{
    if (m_stmt) {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            return Kind::Integer;
        case SQLITE_FLOAT:
            return Kind::Real;
        case SQLITE_TEXT:
            return Kind::Text;
        case SQLITE_BLOB:
            return Kind::Blob;
        default:
            return Kind::Null;
        }
    }
    const QVariant v = m_query.value(column);
    if (v.isNull())
        return Kind::Null;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::QByteArray:
        return Kind::Blob;
    default:
        return Kind::Text;
    }
}

QByteArrayView ExportRows::bytes(int column) const
{
    if (m_stmt) {
        // Text is asked for as text, so the bytes are UTF-8 whatever the
        // file's encoding.
        const char *data =
            sqlite3_column_type(m_stmt, column) == SQLITE_BLOB
                ? static_cast<const char *>(sqlite3_column_blob(m_stmt, column))
                : reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
    }
    const QVariant v = m_query.value(column);
    m_converted = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
    return m_converted;
}

qint64 ExportRows::integer(int column) const
{
    return m_stmt ? sqlite3_column_int64(m_stmt, column) : m_query.value(column).toLongLong();
}

double ExportRows::real(int column) const
{
    return m_stmt ? sqlite3_column_double(m_stmt, column) : m_query.value(column).toDouble();
}

QVariant ExportRows::value(int column) const
{
    if (!m_stmt)
        return m_query.value(column);
    switch (kind(column)) {
    case Kind::Integer:
        return QVariant(qlonglong(integer(column)));
    case Kind::Real:
        return QVariant(real(column));
    case Kind::Text: {
        const QByteArrayView b = bytes(column);
        return QVariant(QString::fromUtf8(b.data(), b.size()));
    }
    case Kind::Blob: {
        const QByteArrayView b = bytes(column);
        return QVariant(QByteArray(b.data(), b.size()));
    }
    case Kind::Null:
        break;
    }
    return QVariant();
}

namespace ExportCsv {

namespace {

bool startsWithAt(QByteArrayView text, qsizetype at, QByteArrayView part)
{
    return text.size() - at >= part.size() && text.sliced(at, part.size()) == part;
}

// The length in UTF-8 bytes of a blank at the position that a spreadsheet
// passes over before a formula sign (spaces, line breaks, the no-break and
// the ideographic space, the zero-width ones), or 0.
qsizetype blankAt(QByteArrayView text, qsizetype at)
{
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        return 1;
    for (const char *blank : {"\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\x8B", "\xEF\xBB\xBF"}) {
        if (startsWithAt(text, at, blank))
            return qsizetype(qstrlen(blank));
    }
    return 0;
}

// Whether a formula sign starts at the position: "=", "+", "-", "@" or
// their full-width forms.
bool formulaSignAt(QByteArrayView text, qsizetype at)
{
    if (at >= text.size())
        return false;
    const char c = text[at];
    if (c == '=' || c == '+' || c == '-' || c == '@')
        return true;
    for (const char *sign : {"\xEF\xBC\x9D", "\xEF\xBC\x8B", "\xEF\xBC\x8D", "\xEF\xBC\xA0"}) {
        if (startsWithAt(text, at, sign))
            return true;
    }
    return false;
}

bool runsAsFormula(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    if (text[0] == '\t' || text[0] == '\r')
        return !isPlainNumber(text);
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype n = blankAt(text, at);
        if (n == 0)
            break;
        at += n;
    }
    return formulaSignAt(text, at) && !isPlainNumber(text.sliced(at));
}

} // namespace

void appendField(QByteArray &out, QByteArrayView text, bool isText)
{
    out += '"';
    if (isText && runsAsFormula(text))
        out += '\'';
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf('"', from);
        if (at < 0) {
            out.append(text.data() + from, text.size() - from);
            break;
        }
        out.append(text.data() + from, at + 1 - from);
        out += '"';
        from = at + 1;
    }
    out += '"';
}

} // namespace ExportCsv

namespace ExportCount {

qint32 categoryRows(const QSqlDatabase &db, const QString &strCallingSource,
                    const QString &strSQLFilter)
{
    const bool video = strCallingSource.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0;
    const bool archive =
        strCallingSource.compare(QLatin1String("DVDArchiv"), Qt::CaseInsensitive) == 0;
    QString statement;
    if (strSQLFilter.isEmpty()) {
        // Each list holds one row for every row of its table: it joins the
        // lookups by their keys, the open lending by its key (one at most)
        // and, the second part, the table again by its key. Counted on the
        // table, the list's joins are not run for every row (a third of a
        // CSV export's time otherwise).
        statement = QStringLiteral("SELECT COUNT(*) FROM ") +
                    (video     ? QStringLiteral("tblVideoMain")
                     : archive ? QStringLiteral("tblDVDArchivMain")
                               : QStringLiteral("tblAudioMain"));
    } else {
        statement = QStringLiteral("SELECT COUNT(ID) AS [Counted] FROM ") +
                    (video     ? QStringLiteral("VideoMain")
                     : archive ? QStringLiteral("DVDArchivMain")
                               : QStringLiteral("AudioMain")) +
                    QStringLiteral(" WHERE ") + strSQLFilter;
    }
    QSqlQuery q(db);
    const qint32 n = q.exec(statement) && q.next() ? q.value(0).toInt() : 0;
    q.finish();
    return n;
}

} // namespace ExportCount
