#pragma once

#include "common/filtertranslator.h"

#include <QString>
#include <QVariantList>

// A category statement narrowed by filter criteria that a grid's record set
// could not evaluate: the criteria, translated to SQL with their values
// bound, become the statement's WHERE condition.
namespace QueryMode {

struct BoundStatement
{
    QString sql;
    // The values of the "?" placeholders of sql, in order.
    QVariantList values;
};

// Adds the condition to the statement's outermost query: in front of its
// GROUP BY, ORDER BY or LIMIT (or at its end when it has none of them) as
// "WHERE (condition)", or joined to a WHERE it already has as
// "WHERE (its condition) AND (condition)". Quoted texts, bracketed names and
// sub-selects of the statement are skipped. The statement itself carries no
// placeholders of its own. An empty condition leaves the statement as it is.
BoundStatement narrow(const QString &statement, const SqlCondition &condition);

} // namespace QueryMode
