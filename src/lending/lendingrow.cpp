/*
 * Writes the borrower first and the lending record second, and stops at the first real error.
 */
#include "lending/lendingrow.h"

#include "lending/verleihmanager.h"

bool LendingRow::save(VerleihManager &record, const QString &borrowerID, const QString &entryID,
                      const QString &kategorie, const BorrowerWriter &writeBorrower, ErrPair &err)
{
    // A return clears the borrower, whatever ID was passed.
    const QString borrower = record.Zurück() ? QString() : borrowerID;
    if (!writeBorrower(borrower, err))
        return false;
    ErrPair lendErr;
    if (!record.Save(borrower, entryID, kategorie, lendErr) && lendErr.isSet()) {
        err = lendErr;
        return false;
    }
    return true;
}
