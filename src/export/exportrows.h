#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

class QSqlDatabase;
class QSqlQuery;
struct sqlite3_stmt;

// The rows of an executed export query, from the row it stands on to its
// end, read once and in order.
//
// Where the query runs on an SQLite connection the cells come straight
// from its statement: text as the engine's UTF-8 bytes and numbers as
// numbers, with no QVariant or QString made for a cell that needs no
// conversion. The query is finished when the rows end, since it was
// stepped past QtSql's knowledge. Any other query is read through QSqlQuery.
class ExportRows
{
public:
    enum class Kind { Null, Integer, Real, Text, Blob };

    // query: executed and standing on its first row.
    explicit ExportRows(QSqlQuery &query);
    ~ExportRows();
    ExportRows(const ExportRows &) = delete;
    ExportRows &operator=(const ExportRows &) = delete;

    int columnCount() const { return m_columns; }
    // To the next row; false when there is none (the rows have ended).
    bool advance();
    // False when stepping failed rather than reaching the end.
    bool ok() const { return m_ok; }
    QString errorText() const { return m_error; }

    Kind kind(int column) const;
    // A text or blob cell's bytes (UTF-8 for text); valid until advance().
    QByteArrayView bytes(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // The cell as QSqlQuery::value() gives it.
    QVariant value(int column) const;

private:
    QSqlQuery &m_query;
    sqlite3_stmt *m_stmt = nullptr;
    mutable QByteArray m_converted;
    QString m_error;
    int m_columns = 0;
    bool m_ok = true;
    bool m_ended = false;
};

namespace ExportCsv {

// Appends one CSV field: the value in double quotes, quotes inside doubled.
// A text that a spreadsheet would run as a formula gets a leading
// apostrophe: one that begins with a tab or a carriage return, or with "=",
// "+", "-", "@" or their full-width forms after any blanks (spaces, line
// breaks, no-break, ideographic and zero-width spaces), unless the rest is
// a plain number.
void appendField(QByteArray &out, QByteArrayView utf8Text, bool isText);

} // namespace ExportCsv

namespace ExportCount {

// The rows of a category's own list (AudioMain, VideoMain or DVDArchivMain
// by the calling source's name), with the criteria where given: what an
// export's progress counts to. 0 when the count fails.
qint32 categoryRows(const QSqlDatabase &db, const QString &strCallingSource,
                    const QString &strSQLFilter);

} // namespace ExportCount
