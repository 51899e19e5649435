// The audio view's lending: the lend and return dialogs from the panel and
// from the grid, and the lending of the selected rows.

#include "views/audio/ctlaudio.h"

#include "common/lookuplists.h"
#include "common/textcut.h"
#include "db/dbconnection.h"
#include "lending/lendingdialoghooks.h"
#include "lending/lendingrow.h"
#include "lending/verleihmanager.h"
#include "platform/services.h"
#include "views/audio/audiostore.h"
#include "views/selectedrowsrun.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>

namespace {

const QString Module = QStringLiteral("ctlAudio");
const QString Kategorie = QStringLiteral("Audio");

// Rewrites err.strErrDescr in place with the module and procedure added, so a caller that also
// shows the plain text to the user must read it first or pass a copy.
void logError(ErrPair &err, const QString &procedure)
{
    err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Sub"), procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
}

// The hooks are a function-local static, built on first use and shared by all ctlAudio instances;
// replacing them through setLendingDialogs changes the dialogs for every view at once.
LendingDialogHooks &lendingDialogs()
{
    static LendingDialogHooks hooks;
    return hooks;
}

} // namespace

void ctlAudio::setLendingDialogs(LendDialog lend, ReturnDialog giveBack)
{
    lendingDialogs().set(std::move(lend), std::move(giveBack));
}

// mnuAudio and mnuAudioFastOrder must exist before this runs, because the second menu is inserted
// in front of the latter's action.
void ctlAudio::buildLendingMenus()
{
    mnuVerleih = new QMenu(QStringLiteral("Verleih"), this);
    mnuVerleih->setObjectName(QStringLiteral("mnuVerleih"));
    mnuVerleihVerleihen = mnuVerleih->addAction(QStringLiteral("CD / Song verliehen"));
    mnuVerleihVerleihen->setObjectName(QStringLiteral("mnuVerleihVerleihen"));
    mnuVerleih->addSeparator();
    mnuVerleihZurück = mnuVerleih->addAction(QStringLiteral("CD / Song zurück"));
    mnuVerleihZurück->setObjectName(QStringLiteral("mnuVerleihZurück"));

    mnuVerleihFunktionen = new QMenu(QStringLiteral("Verleihfunktionen"), mnuAudio);
    mnuVerleihFunktionen->setObjectName(QStringLiteral("mnuVerleihFunktionen"));
    mnuAudio->insertMenu(mnuAudioFastOrder->menuAction(), mnuVerleihFunktionen);
    mnuAudioVerleihVerleihen =
        mnuVerleihFunktionen->addAction(QStringLiteral("CD / Song verliehen"));
    mnuAudioVerleihVerleihen->setObjectName(QStringLiteral("mnuAudioVerleihVerleihen"));
    mnuAudioVerleihZurück = mnuVerleihFunktionen->addAction(QStringLiteral("CD / Song zurück"));
    mnuAudioVerleihZurück->setObjectName(QStringLiteral("mnuAudioVerleihZurück"));

    // The flag tells the handlers where the click came from: true works on the entry in the panel
    // and leaves the change pending, false writes to the selected grid rows at once.
    connect(mnuVerleihVerleihen, &QAction::triggered, this, [this] { ShowVerleihManager(true); });
    connect(mnuVerleihZurück, &QAction::triggered, this,
            [this] { ShowVerleihManagerZurück(true); });
    connect(mnuAudioVerleihVerleihen, &QAction::triggered, this,
            [this] { ShowVerleihManager(false); });
    connect(mnuAudioVerleihZurück, &QAction::triggered, this,
            [this] { ShowVerleihManagerZurück(false); });
    lblVerliehenAn->installEventFilter(this);
    // The frame takes the click too, as the name is empty while nothing is lent.
    if (QWidget *frame = findChild<QWidget *>(QStringLiteral("fraVerliehen")))
        frame->installEventFilter(this);
}

// Returns true only if the menu was opened.
bool ctlAudio::ShowVerleihMenue(const QPoint &globalPos)
{
    if (!mblnMultiChange) {
        // A borrower's name in the combo box means the entry is lent, so exactly one of the two
        // actions is enabled here: with "Anna" in the box only the return can be chosen.
        mnuVerleihVerleihen->setEnabled(cboVerliehen->currentText().isEmpty());
        mnuVerleihZurück->setEnabled(!cboVerliehen->currentText().isEmpty());
    }
    // A pending lend or return blocks the menu, so a second one cannot replace it from here.
    // Disabled details block it too, unless the record is write-protected: such an entry can still
    // be lent and returned.
    if (mobjNewVerleihManager || (mblnDetailsDisabled && !m_rec.Schreibgeschützt))
        return false;
    mnuVerleih->popup(globalPos);
    return true;
}

void ctlAudio::ShowVerleihManager(bool blnFromDetails)
{
    std::unique_ptr<VerleihManager> lending;
    // A false result leaves the panel, the rows and any pending change as they were.
    if (!lendingDialogs().askLend(window(), lending))
        return;
    if (!blnFromDetails) {
        SetOrDeleteVerleihStatus(lending);
        return;
    }
    // From the panel nothing is written yet: the manager is kept as a member, the fields show the
    // new state, and mblnDataChanged marks the entry as changed.
    mobjNewVerleihManager = std::move(lending);
    cboVerliehen->setEditText(mobjNewVerleihManager->VerliehenAn());
    lblVerliehenAm->setText(mobjNewVerleihManager->VerliehenVom());
    lblVerliehenBis->setText(mobjNewVerleihManager->VerliehenBis());
    lblVerliehenAn->setText(cboVerliehen->currentText());
    mblnDataChanged = true;
}

void ctlAudio::ShowVerleihManagerZurück(bool blnFromDetails)
{
    QString person;
    QString until;
    // The dialog is prefilled only when a single entry is meant: one selected row from the grid,
    // or the panel outside multi-change. With three rows selected from the grid, both strings stay
    // empty.
    if ((selectedRowCount() == 1 && !blnFromDetails) || (!mblnMultiChange && blnFromDetails)) {
        // Turns doubled ampersands from the label back into single ones, so "Tom && Ann" reaches
        // the dialog as "Tom & Ann". text() returns a copy, so the label keeps its own text.
        person = lblVerliehenAn->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        until = lblVerliehenBis->text();
    }
    std::unique_ptr<VerleihManager> giveBack;
    if (!lendingDialogs().askReturn(window(), giveBack, person, until))
        return;
    if (!blnFromDetails) {
        SetOrDeleteVerleihStatus(giveBack);
        return;
    }
    // The pending return takes the place of any manager held before, and the emptied fields show
    // the entry as no longer lent.
    mobjNewVerleihManager = std::move(giveBack);
    cboVerliehen->setEditText(QString());
    lblVerliehenAn->clear();
    lblVerliehenAm->clear();
    lblVerliehenBis->clear();
    mblnDataChanged = true;
}

// Every path resets objVerleihManager, so the caller's pointer is empty afterwards and must not be
// used again.
void ctlAudio::SetOrDeleteVerleihStatus(std::unique_ptr<VerleihManager> &objVerleihManager)
{
    // The rows first: the save of a pending edit selects its entry alone.
    const QStringList ids = selectedIDs();
    if (ids.isEmpty() || !savePendingBeforeRun()) {
        objVerleihManager.reset();
        return;
    }
    const bool giveBack = objVerleihManager->Zurück();
    // Stays empty for a return; only the lending branch below fills it.
    QString borrowerID;
    ErrPair err;
    if (!giveBack) {
        // Trimmed before it is cut, so leading blanks don't use up any of the 50 characters.
        QString name = TextCut::left(objVerleihManager->VerliehenAn().trimmed(), 50);
        bool added = false;
        // The borrower is looked up once, before the run, so all rows of a lending share the same
        // ID.
        if (!AudioStore::ensureLookup(AudioLookup::Verliehen, name, borrowerID, added, err)) {
            // The catalogue refused the borrower (busy, say): no entry is lent.
            tellNotChanged(ids, err.strErrDescr, &ctlAudio::captionOf);
            logError(err, QStringLiteral("SetOrDeleteVerleihStatus"));
            objVerleihManager.reset();
            return;
        }
        reloadLookup(AudioLookup::Verliehen);
        QString typ = QStringLiteral("Verliehen");
        emit BidirectionUsed(typ);
    }
    // One transaction per entry: a row's lending record stands or falls
    // with its entry; entries done before a Cancel or a failure stay written.
    SelectedRowsRun::Options options;
    options.title = GetString(933, QStringLiteral("FastChange"));
    options.ofWord = GetString(934, QStringLiteral(" von "));
    options.connection = g_conMainDB;
    options.firstWait = 1500;
    SelectedRowsRun runner(this);
    const SelectedRowsRun::Result result =
        runner.run(ids, options, [&](const QString &id, ErrPair &stepErr) {
            // The inner callback writes the borrower to the entry itself and reports through its
            // own err, while stepErr carries the outcome of the whole step back to the runner.
            return LendingRow::save(
                *objVerleihManager, borrowerID, id, Kategorie,
                [&](const QString &borrower, ErrPair &err) {
                    return AudioStore::setBorrower(id, borrower, err);
                },
                stepErr);
        });
    // Released only after the run, since the step dereferences it for each row.
    objVerleihManager.reset();
    if (!result.ok()) {
        // A copy, because logError rewrites the description and the message below needs the plain
        // text.
        ErrPair runErr = result.err;
        logError(runErr, QStringLiteral("SetOrDeleteVerleihStatus"));
    }
    tellNotChanged(result.notDone, result.err.strErrDescr, &ctlAudio::captionOf, result.goneNames);
}

void ctlAudio::showLendingOfEntry()
{
    // Cleared first, so an entry that isn't lent, or whose lending record fails to load, doesn't
    // show the dates of the one before it.
    lblVerliehenAm->clear();
    lblVerliehenBis->clear();
    if (m_rec.nVerliehen.isEmpty())
        return;
    VerleihManager current;
    ErrPair err;
    // The record is found by borrower, entry and category together, the same three values the
    // lending run passes to LendingRow::save.
    if (current.Load(m_rec.nVerliehen.toInt(), m_rec.ID, Kategorie, err)) {
        lblVerliehenAm->setText(current.VerliehenVom());
        lblVerliehenBis->setText(current.VerliehenBis());
    }
}
