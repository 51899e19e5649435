#pragma once

#include "errlog/krondel.h"

#include <QString>
#include <QVariantList>

class QComboBox;

// Single values and counts read straight from the catalogue, and text
// prepared before it goes into SQL, XML or a tree-node key.
//
// The statements run as they are given on the connection of the database
// selector (0 main catalogue, 1 user settings; other values fail). Where a
// statement needs a value that the user typed, write "?" and pass the value
// in values: it is bound, never pasted.

// Field 0 of the first row as text; strDefault for no row, a NULL value,
// and a failure (logged).
QString GetDBValueDirect(const QString &strSQL, const QString &strDefault, qint16 intDB,
                         const QVariantList &values = {});

// One lookup value of the main catalogue: a statement ending in "ID=" and a
// key. Nothing follows the last "ID=" (any case): "" without running it.
// No row, a NULL value (logged) and a failure (logged) give "".
QString LoadSelection(const QString &strSQL);

// Field 0 of every row joined with strSeparator (a NULL adds nothing, but
// after a non-empty text the separator still comes). A statement whose last
// "ID = " (any case) has nothing after it is not run. After a failure
// (logged), the text joined so far.
QString LoadmSelection(const QString &strSQL, const QString &strSeparator);

// The total count (strCountSQL on the main catalogue) and, with
// blnWithFilter, the count of the rows that strFilter lets through.
// strFilter is record-set filter criteria (see common/filtertranslator.h);
// "0", the filter of a record set without one, and an empty text count all
// rows. A count that is not read keeps the caller's value. Criteria that
// are not valid give false with DbError::SyntaxError, without a log entry;
// other failures are logged. Window events run after each count.
bool GetEntryCounts(qint32 &lngAllEntries, qint32 &lngCurrentEntries, const QString &strCountSQL,
                    const QString &strFilter, bool blnWithFilter, ErrPair &err);

// Every apostrophe doubled.
QString MaskApostrophe4SQL(const QString &strText);

// Every "&" written as "&amp;" (also that of an entity already there).
QString MaskAmpersand4XML(const QString &strText);

// Every "." replaced by "_"; with blnTellUser, texts 599 and 600 tell the
// user when a dot was replaced.
QString CheckFilterName4Dot(const QString &strText, bool blnTellUser);

// Trims blanks (blnTrim), then cuts to intMaxLen characters when that is 0
// or more, beeping first (blnBeep) when it had to cut; a character made of
// two UTF-16 units is never split (TextCut). Writes the result back into
// strInput and returns it.
QString CleanInput4DB(QString &strInput, qint16 intMaxLen, bool blnBeep, bool blnTrim);

// CleanInput4DB on the edit text of an editable combo box, keeping the
// caret where it was (at the end when the text became shorter).
void PreCleanInput4DB(QComboBox *cboControl, qint16 intMaxLen, bool blnBeep, bool blnTrim);
