#pragma once

// Statement helpers shared by the sources of this folder.

#include "errlog/krondel.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace CommonSql {

// Prepares and runs a statement forward-only with its bound values. On
// failure (also a connection that is not open) fills err with the mapped
// number and the description followed by the module suffix, writes no log
// entry and returns false.
bool run(const QSqlDatabase &db, const QString &sql, const QVariantList &values, QSqlQuery &query,
         ErrPair &err, const QString &module, const QString &kind, const QString &procedure);

// The text of a field value as the callers read it: integers as their plain
// digits, other numbers in the user's locale, texts as they are.
QString valueText(const QVariant &value);

// A text to bind: a null QString would be bound as NULL, where the
// statement means the empty text.
inline QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// Pumps pending window events once.
void pump();

} // namespace CommonSql
