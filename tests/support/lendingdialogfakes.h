#pragma once

#include "lending/verleihmanager.h"

#include <QString>

#include <memory>

// Stand-ins for the lend and return dialogs in runs through the main window:
// every entry is lent to one borrower, and every return is confirmed.
namespace LendingDialogFakes {

inline auto lendTo(const QString &borrower)
{
    return [borrower](std::unique_ptr<VerleihManager> &lending) {
        lending = std::make_unique<VerleihManager>();
        lending->setVerliehenAn(borrower);
        return true;
    };
}

inline auto confirmReturn()
{
    return [](std::unique_ptr<VerleihManager> &giveBack, const QString &, const QString &) {
        giveBack = std::make_unique<VerleihManager>();
        giveBack->setZurück(true);
        return true;
    };
}

} // namespace LendingDialogFakes
