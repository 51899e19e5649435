#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;
class VerleihManager;

// The lend and return dialogs a view opens, from its panel or for the
// selected rows. They fill a new lending record and give true when
// confirmed; the return dialog gets the borrower and the due date it shows.
// Unset, the dialogs of the lending records run (tests put their own in).
class LendingDialogHooks
{
public:
    using LendDialog = std::function<bool(std::unique_ptr<VerleihManager> &lending)>;
    using ReturnDialog =
        std::function<bool(std::unique_ptr<VerleihManager> &giveBack, const QString &strVerliehenAn,
                           const QString &strVerliehenBis)>;

    void set(LendDialog lend, ReturnDialog giveBack);

    // True when the dialog was confirmed and handed back a record.
    bool askLend(QWidget *parent, std::unique_ptr<VerleihManager> &lending) const;
    bool askReturn(QWidget *parent, std::unique_ptr<VerleihManager> &giveBack,
                   const QString &strVerliehenAn, const QString &strVerliehenBis) const;

private:
    LendDialog m_lend;
    ReturnDialog m_return;
};
