#pragma once

#include "errlog/krondel.h"

#include <QString>
#include <functional>

class VerleihManager;

// One row of a lending or return run over a view's selected rows: the
// view's store writes the entry's borrower (none on a return), then the
// lending record is saved for the entry. A record that has nothing to save
// for the entry (false without an error) does not stop the run.
namespace LendingRow {

using BorrowerWriter = std::function<bool(const QString &borrowerID, ErrPair &err)>;

bool save(VerleihManager &record, const QString &borrowerID, const QString &entryID,
          const QString &kategorie, const BorrowerWriter &writeBorrower, ErrPair &err);

} // namespace LendingRow
