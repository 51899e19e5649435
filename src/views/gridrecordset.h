#pragma once

#include "errlog/krondel.h"

#include <QString>

// The rows a category view's grid shows, as the main window handles them:
// a filter in the record-set dialect over the loaded rows, and a re-query.
// The view owns it; the pointer stays valid until the view's next Init or
// Terminate.
class GridRecordSet
{
public:
    // Criteria that the record set cannot evaluate (wrong type, out of
    // range, in conflict).
    static constexpr qint32 InvalidArguments = 3001;
    // Criteria that name a field the record set lacks.
    static constexpr qint32 ItemNotFound = 3265;

    virtual ~GridRecordSet() = default;

    // The filter now applied; "0" while there is none.
    virtual QString Filter() const = 0;
    // Applies criteria ("" removes the filter). False with InvalidArguments
    // or ItemNotFound (and the description) when the criteria are refused;
    // the rows shown stay as they were then.
    virtual bool setFilter(const QString &criteria, ErrPair &err) = 0;
    // Reads the rows of the statement again, keeping the filter.
    virtual bool Requery(ErrPair &err) = 0;
};
