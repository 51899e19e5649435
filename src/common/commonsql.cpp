/*
 * Runs one statement with bound values and turns field values into text. The query goes back to
 * the caller still open, so the caller steps through the rows, and the logging of a failure is
 * left to it as well.
 */
#include "common/commonsql_p.h"

#include "db/dberror.h"
#include "platform/services.h"

#include <QLocale>
#include <QSqlError>

namespace CommonSql {

bool run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QSqlQuery &query,
         ErrPair &err, const QString &module, const QString &kind, const QString &procedure)
{
    if (!db.isValid() || !db.isOpen()) {
        err.lngErrNo = DbError::ClosedObject;
        err.strErrDescr = Krondel::errorText(
            QStringLiteral("Operation is not allowed when the object is closed."), module, kind,
            procedure);
        return false;
    }
    // Assigning a new query drops any result the caller's object still held. Preparing comes
    // before binding, since addBindValue fills the placeholders from left to right.
    query = QSqlQuery(db);
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant &v : values)
            query.addBindValue(v);
        ok = query.exec();
    }
    if (!ok) {
        DbError::fill(err, query.lastError(), module, kind, procedure);
        return false;
    }
    return true;
}

QString valueText(const QVariant &value)
{
    // QVariant's own text for a double has a decimal point in any locale, so 2.5 goes through
    // QLocale to read "2,5" under a German one.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QLocale().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

void pump()
{
    Services::events().processEvents();
}

} // namespace CommonSql
