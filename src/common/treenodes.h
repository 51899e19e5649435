#pragma once

#include "common/filtertranslator.h"
#include "errlog/krondel.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// Rows of tblTreeMedien, which both databases hold, and the criteria of
// saved filters as SQL.
//
// A node lives in the user settings when its name equals (letter case
// ignored) "Audio", "Video", "Cover", "DVDArchiv", "Audio.Dubletten",
// "Video.Dubletten" or "DVDArchiv.MyDVDs", or contains "Audio.User",
// "Video.User", "Cover.User" or "DVDArchiv.User"; every other node lives in
// the main catalogue.

// The database selector that a node name routes to.
qint16 TreeNodeDatabase(const QString &strNodeName);

// Runs the statement on the node's database. With blnReturnRecordset the
// forward-only result is handed back in rsResult. Values the user typed go
// into "?" and values.
bool ExecuteFilterSQLOnDB(const QString &strNodeName, const QString &strSQL,
                          bool blnReturnRecordset, QSqlQuery &rsResult, ErrPair &err,
                          const QVariantList &values = {});

// Sets NodeFilter and NodeFilterInXML of the node's row (name compared
// without regard to case). A node without a row changes nothing and still
// succeeds.
bool SetNewTreeMedienNodeFilter(const QString &strNodeName, const QString &strNewSQLFilter,
                                const QString &strFilterInXML, ErrPair &err);

// Inserts a node row; the callers check the name with IsNodeNameInDB first.
bool CreateNewTreeMedienNode(const QString &strNodeName, const QString &strNodeFilter,
                             const QString &strNodeIcon, const QString &strFilterInXML,
                             ErrPair &err);

// Whether the node's database has a row of that name (letter case ignored).
// False both for no row (pair untouched) and for a failure (pair filled).
bool IsNodeNameInDB(const QString &strNodeName, ErrPair &err);

// Saved criteria as an SQLite condition (FilterTranslator::translate with
// the user's date format). Criteria that cannot be translated are logged and
// give an invalid condition, whose statement fails when it is run.
SqlCondition FixFilterSQL4DQE(const QString &strFilter);

// "(" + condition + ") AND " + further condition, or the further condition
// alone when the first is empty; the values follow in the same order.
SqlCondition FixAndAppendWhereClause(const SqlCondition &strWhereClause,
                                     const SqlCondition &strAppendClause);
// The further condition as fixed program text without values.
SqlCondition FixAndAppendWhereClause(const SqlCondition &strWhereClause,
                                     const QString &strAppendClause);
