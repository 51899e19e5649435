/*
 * Routes statements on tree nodes to the database that the node's name selects, and joins SQL
 * conditions with their values. The functions for node rows go through runOnNode to
 * ExecuteFilterSQLOnDB, which picks the connection, runs the statement and logs a failure. The
 * condition functions run nothing: they hand back text, values and an error text, which have to
 * stay together until the statement is run.
 */
#include "common/treenodes.h"

#include "common/commonerrors_p.h"
#include "common/commonsql_p.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/sqlitelayer.h"

using namespace CommonErrors;

qint16 TreeNodeDatabase(const QString &strNodeName)
{
    static const QStringList userNodes = {
        QStringLiteral("Audio"),           QStringLiteral("Video"),
        QStringLiteral("Cover"),           QStringLiteral("DVDArchiv"),
        QStringLiteral("Audio.Dubletten"), QStringLiteral("Video.Dubletten"),
        QStringLiteral("DVDArchiv.MyDVDs")};
    static const QStringList userBranches = {
        QStringLiteral("Audio.User"), QStringLiteral("Video.User"), QStringLiteral("Cover.User"),
        QStringLiteral("DVDArchiv.User")};
    if (userNodes.contains(strNodeName, Qt::CaseInsensitive))
        return DB_USER;
    // A branch name counts anywhere in the node's name: "Audio.User.Rock" goes to the user
    // settings, while "Audio.Rock" matches neither list and goes to the main catalogue.
    for (const QString &branch : userBranches) {
        if (strNodeName.contains(branch, Qt::CaseInsensitive))
            return DB_USER;
    }
    return DB_MAIN;
}

bool ExecuteFilterSQLOnDB(const QString &strNodeName, const QString &strSQL,
                          bool blnReturnRecordset, QSqlQuery &rsResult, ErrPair &err,
                          const QVariantList &values)
{
    QSqlQuery query;
    if (!CommonSql::run(connectionFor(TreeNodeDatabase(strNodeName)), strSQL, values, query, err,
                        ModGlobal, Function, QStringLiteral("ExecuteFilterSQLOnDB"))) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    // rsResult is replaced only after a success with rows asked for; otherwise the caller's query
    // stays as it was.
    if (blnReturnRecordset)
        rsResult = std::move(query);
    return true;
}

namespace {

bool runOnNode(const QString &nodeName, const QString &sql, const QVariantList &values,
               bool returnRows, QSqlQuery &rows, ErrPair &err, const QString &procedure)
{
    // The failure is collected in a pair of its own and reaches err through raise, under the name
    // of the calling procedure. After a success err is untouched, which lets callers of
    // IsNodeNameInDB tell a missing row from a failure.
    ErrPair inner;
    if (ExecuteFilterSQLOnDB(nodeName, sql, returnRows, rows, inner, values))
        return true;
    raise(err, inner, ModGlobal, Function, procedure);
    return false;
}

const QString &noCase()
{
    // The leading blank lets this follow the last "?" of a WHERE directly; the collation then
    // governs that comparison with NodeName.
    static const QString c = QStringLiteral(" COLLATE ") + SqliteLayer::CollationName;
    return c;
}

} // namespace

bool SetNewTreeMedienNodeFilter(const QString &strNodeName, const QString &strNewSQLFilter,
                                const QString &strFilterInXML, ErrPair &err)
{
    QSqlQuery unused;
    // The values are bound by position: filter, filter in XML, then the name for the WHERE.
    return runOnNode(strNodeName,
                     QStringLiteral("UPDATE tblTreeMedien SET NodeFilter = ?, NodeFilterInXML = ? "
                                    "WHERE NodeName = ?") +
                         noCase(),
                     {CommonSql::textValue(strNewSQLFilter), CommonSql::textValue(strFilterInXML),
                      CommonSql::textValue(strNodeName)},
                     false, unused, err, QStringLiteral("SetNewTreeMedienNodeFilter"));
}

bool CreateNewTreeMedienNode(const QString &strNodeName, const QString &strNodeFilter,
                             const QString &strNodeIcon, const QString &strFilterInXML,
                             ErrPair &err)
{
    QSqlQuery unused;
    return runOnNode(strNodeName,
                     QStringLiteral("INSERT INTO tblTreeMedien (NodeName, NodeFilter, NodeIcon, "
                                    "NodeFilterInXML) VALUES (?, ?, ?, ?)"),
                     {CommonSql::textValue(strNodeName), CommonSql::textValue(strNodeFilter),
                      CommonSql::textValue(strNodeIcon), CommonSql::textValue(strFilterInXML)},
                     false, unused, err, QStringLiteral("CreateNewTreeMedienNode"));
}

bool IsNodeNameInDB(const QString &strNodeName, ErrPair &err)
{
    QSqlQuery rows;
    if (!runOnNode(
            strNodeName,
            QStringLiteral("SELECT NodeName FROM tblTreeMedien WHERE NodeName = ?") + noCase(),
            {CommonSql::textValue(strNodeName)}, true, rows, err, QStringLiteral("IsNodeNameInDB")))
        return false;
    return rows.next();
}

SqlCondition FixFilterSQL4DQE(const QString &strFilter)
{
    SqlCondition condition = FilterTranslator::translate(strFilter);
    // The invalid condition is still returned, so a caller that must not run it has to ask
    // isValid() itself.
    if (!condition.isValid())
        log(DbError::SyntaxError, condition.errorText, ModGlobal, Function,
            QStringLiteral("FixFilterSQL4DQE"));
    return condition;
}

SqlCondition FixAndAppendWhereClause(const SqlCondition &strWhereClause,
                                     const SqlCondition &strAppendClause)
{
    if (strWhereClause.isEmpty())
        return strAppendClause;
    SqlCondition joined;
    // The brackets keep an OR in the first clause together: "a = 1 OR b = 2" and "c = 3" give "(a
    // = 1 OR b = 2) AND c = 3". The appended clause gets none, so one with an OR at its top level
    // must bring its own.
    joined.sql =
        QLatin1Char('(') + strWhereClause.sql + QStringLiteral(") AND ") + strAppendClause.sql;
    // The values must stand in the order of their "?" in the joined text, the first clause's
    // before the appended one's.
    joined.values = strWhereClause.values + strAppendClause.values;
    // An error in either clause is carried on; when both have one, the first clause's text is
    // kept.
    joined.errorText =
        !strWhereClause.isValid() ? strWhereClause.errorText : strAppendClause.errorText;
    return joined;
}

SqlCondition FixAndAppendWhereClause(const SqlCondition &strWhereClause,
                                     const QString &strAppendClause)
{
    SqlCondition further;
    // No values go with this text, so it must not contain a "?".
    further.sql = strAppendClause;
    return FixAndAppendWhereClause(strWhereClause, further);
}
