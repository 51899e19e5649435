#include "views/sqlrecordset.h"

#include "views/gridmodel.h"

#include <QSqlDatabase>

namespace {

QString quotedName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace

bool SqlRecordSet::open(const QString &connection, const QString &statement,
                        const QVariantList &values, ErrPair &err)
{
    m_connection = connection;
    m_statement = statement;
    m_values = values;
    m_criteria.clear();
    m_condition = SqlCondition();
    m_sortColumn.clear();
    m_sortOrder.clear();
    m_open = false;
    if (!m_model->load(QSqlDatabase::database(m_connection, false), statement, values, err))
        return false;
    m_open = true;
    return true;
}

void SqlRecordSet::close()
{
    m_open = false;
    m_criteria.clear();
    m_condition = SqlCondition();
}

QString SqlRecordSet::Filter() const
{
    return m_criteria.isEmpty() ? QStringLiteral("0") : m_criteria;
}

QString SqlRecordSet::currentStatement(QVariantList *values) const
{
    QVariantList v = m_values;
    if (m_condition.sql.isEmpty() && m_sortColumn.isEmpty()) {
        if (values)
            *values = v;
        return m_statement;
    }
    // The statement's own result columns (the names the grid shows) are
    // what filter and sort name, so both apply to it as a whole.
    QString sql = QStringLiteral("SELECT * FROM (") + m_statement + QLatin1Char(')');
    if (!m_condition.sql.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + m_condition.sql;
        v += m_condition.values;
    }
    if (!m_sortColumn.isEmpty()) {
        sql += QStringLiteral(" ORDER BY ") + quotedName(m_sortColumn) +
               QStringLiteral(" COLLATE UNOCASE ") +
               (m_sortOrder.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0
                    ? QStringLiteral("DESC")
                    : QStringLiteral("ASC"));
    }
    if (values)
        *values = v;
    return sql;
}

bool SqlRecordSet::setFilter(const QString &criteria, ErrPair &err)
{
    err.clear();
    const QString trimmed = criteria.trimmed();
    SqlCondition condition;
    if (!trimmed.isEmpty() && trimmed != QLatin1String("0")) {
        condition = FilterTranslator::translate(trimmed);
        if (!condition.isValid()) {
            err.lngErrNo = InvalidArguments;
            err.strErrDescr = condition.errorText;
            return false;
        }
    }
    const QString oldCriteria = m_criteria;
    const SqlCondition oldCondition = m_condition;
    m_criteria = trimmed == QLatin1String("0") ? QString() : trimmed;
    m_condition = condition;
    if (!m_open)
        return true;
    ErrPair e;
    if (!Requery(e)) {
        m_criteria = oldCriteria;
        m_condition = oldCondition;
        err.lngErrNo = e.strErrDescr.contains(QLatin1String("no such column"), Qt::CaseInsensitive)
                           ? ItemNotFound
                           : InvalidArguments;
        err.strErrDescr = e.strErrDescr;
        return false;
    }
    return true;
}

bool SqlRecordSet::Requery(ErrPair &err)
{
    err.clear();
    QVariantList values;
    const QString sql = currentStatement(&values);
    return m_model->load(QSqlDatabase::database(m_connection, false), sql, values, err);
}

bool SqlRecordSet::appendRow(const QString &strID, ErrPair &err)
{
    err.clear();
    if (!m_open || m_model->columns().isEmpty())
        return false;
    const QString sql = QStringLiteral("SELECT * FROM (") + m_statement +
                        QStringLiteral(") WHERE ") + quotedName(m_model->columns().first()) +
                        QStringLiteral(" = ?");
    QVariantList values = m_values;
    values << strID;
    return m_model->appendRows(QSqlDatabase::database(m_connection, false), sql, values, err);
}

bool SqlRecordSet::refreshRow(const QString &strID, int row, ErrPair &err)
{
    err.clear();
    if (!m_open || m_model->columns().isEmpty() || m_model->id(row) != strID)
        return false;
    const QString sql = QStringLiteral("SELECT * FROM (") + m_statement +
                        QStringLiteral(") WHERE ") + quotedName(m_model->columns().first()) +
                        QStringLiteral(" = ?");
    QVariantList values = m_values;
    values << strID;
    return m_model->replaceRow(row, QSqlDatabase::database(m_connection, false), sql, values, err);
}

void SqlRecordSet::setSortOnly(const QString &column, const QString &order)
{
    m_sortColumn = order.isEmpty() ? QString() : column;
    m_sortOrder = order;
}

bool SqlRecordSet::setSort(const QString &column, const QString &order, ErrPair &err)
{
    setSortOnly(column, order);
    if (!m_open) {
        err.clear();
        return true;
    }
    return Requery(err);
}
