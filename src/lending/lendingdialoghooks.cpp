/*
 * Routes a lend or return request to an installed callback or, where none is set, to the built-in
 * modal dialog, and turns the outcome into one answer for the caller.
 */
#include "lending/lendingdialoghooks.h"

#include "lending/frmverleihmanager.h"
#include "lending/verleihmanager.h"

void LendingDialogHooks::set(LendDialog lend, ReturnDialog giveBack)
{
    m_lend = std::move(lend);
    m_return = std::move(giveBack);
}

bool LendingDialogHooks::askLend(QWidget *parent, std::unique_ptr<VerleihManager> &lending) const
{
    bool confirmed = false;
    if (m_lend) {
        confirmed = m_lend(lending);
    } else {
        frmVerleihManager dialog(parent);
        confirmed = dialog.Init(lending);
    }
    // A confirmation without a record counts as a cancel, so true also promises the caller a
    // non-null pointer.
    return confirmed && lending;
}

bool LendingDialogHooks::askReturn(QWidget *parent, std::unique_ptr<VerleihManager> &giveBack,
                                   const QString &strVerliehenAn,
                                   const QString &strVerliehenBis) const
{
    bool confirmed = false;
    if (m_return) {
        confirmed = m_return(giveBack, strVerliehenAn, strVerliehenBis);
    } else {
        frmVerleihManagerZurück dialog(parent);
        confirmed = dialog.Init(giveBack, strVerliehenAn, strVerliehenBis);
    }
    return confirmed && giveBack;
}
