// The video view's lending and cover links: the panel's menus, the hand-off
// to the lend, return and cover-link dialogs, and the runs that lend,
// return, link or unlink every selected row at once.

#include "common/textcut.h"
#include "views/video/ctlvideo.h"

#include "common/lookuplists.h"
#include "db/dbconnection.h"
#include "lending/lendingdialoghooks.h"
#include "lending/lendingrow.h"
#include "lending/verleihmanager.h"
#include "platform/services.h"
#include "settings/user.h"
#include "views/selectedrowsrun.h"
#include "views/video/videostore.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;
using Answer = MessageService::Answer;

namespace {

const QString Module = QStringLiteral("ctlVideo");
const QString Kategorie = QStringLiteral("Video");

// Rewrites err.strErrDescr in place with module and procedure added, then logs it. A caller that
// also shows the plain text to the user must do so before this call or pass in a copy.
void logError(ErrPair &err, const QString &kind, const QString &procedure)
{
    err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, kind, procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
}

// The static local is built on first use and shared by every ctlVideo, so setLendingDialogs needs
// no instance and may run before a view exists.
LendingDialogHooks &lendingDialogs()
{
    static LendingDialogHooks hooks;
    return hooks;
}

ctlVideo::CoverLinkWizard &coverLinkHook()
{
    // Starts out empty. ShowCoverVerknüpfung tests for that before it calls the hook.
    static ctlVideo::CoverLinkWizard hook;
    return hook;
}

// Without a user object the module counts as active, so the cover menu is held back only when a
// user is present and says no.
bool coverModuleActive()
{
    return !g_objUser || g_objUser->CoverModuleIsActive();
}

} // namespace

void ctlVideo::setLendingDialogs(LendDialog lend, ReturnDialog giveBack)
{
    lendingDialogs().set(std::move(lend), std::move(giveBack));
}

void ctlVideo::setCoverLinkWizard(CoverLinkWizard wizard)
{
    coverLinkHook() = std::move(wizard);
}

// True means nothing is left unsaved: either there was no change, or saveCurrentEntry succeeded.
// On false the edit is still pending and the caller has to stop.
bool ctlVideo::savePendingEdit()
{
    if (!mblnDataChanged)
        return true;
    return saveCurrentEntry();
}

// ------------------------------------------------------------------ lending

bool ctlVideo::ShowVerleihMenue(const QPoint &globalPos)
{
    // Outside multi-change the borrower field decides: empty allows lending, filled allows
    // returning, so the two are never offered together. In multi-change both entries keep the
    // state they had.
    if (!mblnMultiChangeMode) {
        mnuVerleihVerleihen->setEnabled(cboVerliehen->currentText().isEmpty());
        mnuVerleihZurück->setEnabled(!cboVerliehen->currentText().isEmpty());
    }
    // A staged lend or return in mobjNewVerleihManager blocks the menu, so a second one cannot
    // replace it. A disabled panel blocks it too, unless the entry is write-protected: lending
    // stays possible there.
    if (mstrCurrentID.isEmpty() || mobjNewVerleihManager ||
        (mblnDetailsDisabled && !m_rec.Schreibgeschützt))
        return false;
    mnuVerleih->popup(globalPos);
    return true;
}

// The dialog's result goes one of two ways. From the grid it is written to all selected rows at
// once; from the details panel it is only staged in mobjNewVerleihManager and shown, with the
// entry marked as changed.
void ctlVideo::ShowVerleihManager(bool blnFromDetails)
{
    std::unique_ptr<VerleihManager> lending;
    if (!lendingDialogs().askLend(window(), lending))
        return;
    if (!blnFromDetails) {
        SetOrDeleteVerleihStatus(lending);
        return;
    }
    // The three texts are read before the move, because afterwards lending is null. The manager is
    // in its member before the combo's text changes, so the change handler already finds it there.
    const QString person = lending->VerliehenAn();
    const QString from = lending->VerliehenVom();
    const QString until = lending->VerliehenBis();
    mobjNewVerleihManager = std::move(lending);
    // The combo's change handler shows the person, marks the entry changed
    // and logs the value for a multi-change.
    cboVerliehen->setEditText(person);
    lblVerliehenAm->setText(from);
    lblVerliehenBis->setText(until);
    mblnDataChanged = true;
}

// Mirrors ShowVerleihManager for returns: the grid route writes immediately, the details route
// stages the return and empties the borrower fields.
void ctlVideo::ShowVerleihManagerZurück(bool blnFromDetails)
{
    QString person;
    QString until;
    // Person and date are handed to the dialog only when they belong to exactly one entry: one
    // selected row, or details outside multi-change. Otherwise both stay empty, since the labels
    // would describe just one of several entries.
    if ((!blnFromDetails && selectedRowCount() == 1) || (blnFromDetails && !mblnMultiChangeMode)) {
        // The label holds ampersands doubled so that they are displayed; the dialog needs the
        // plain name, so "Tom && Ina" becomes "Tom & Ina".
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
    mobjNewVerleihManager = std::move(giveBack);
    cboVerliehen->setEditText(QString());
    lblVerliehenAn->clear();
    lblVerliehenAm->clear();
    lblVerliehenBis->clear();
    mblnDataChanged = true;
}

// Writes one lend or return to every selected row. The pointer comes by reference and is null on
// every way out, so the caller must not use the manager afterwards.
void ctlVideo::SetOrDeleteVerleihStatus(std::unique_ptr<VerleihManager> &objNewVerleihManager)
{
    if (!objNewVerleihManager)
        return;
    // The rows first: the save of a pending edit selects its entry alone.
    const QStringList ids = selectedIDs();
    if (!savePendingBeforeRun()) {
        objNewVerleihManager.reset();
        return;
    }
    // For a return the whole borrower look-up is skipped and borrowerID stays empty, which is the
    // value handed to LendingRow::save.
    const bool giveBack = objNewVerleihManager->Zurück();
    QString borrowerID;
    if (!giveBack) {
        // Trimming comes before the cut, so leading blanks do not use up the 50 characters, and a
        // name made of blanks alone becomes empty and is refused below.
        const QString name = TextCut::left(objNewVerleihManager->VerliehenAn().trimmed(), 50);
        bool added = false;
        ErrPair err;
        // The || stops at an empty name, so the catalogue is never asked to create a nameless
        // borrower. In that case err is still unset and gets its number and text here.
        // tellNotChanged runs before logError, which would change the description.
        if (name.isEmpty() || !VideoStore::ensureBorrower(name, borrowerID, added, err)) {
            // The catalogue refused the borrower (busy, say): no entry is lent.
            if (err.isSet())
                tellNotChanged(ids, err.strErrDescr, &ctlVideo::captionOf);
            else {
                err.lngErrNo = 12345;
                err.strErrDescr = GetString(
                    49005, QStringLiteral("Für den Verleih ist kein Entleiher angegeben."));
            }
            logError(err, QStringLiteral("Sub"), QStringLiteral("SetOrDeleteVerleihStatus"));
            objNewVerleihManager.reset();
            return;
        }
        // A borrower created just now is missing from the loaded list, so the look-up is read
        // again; a known one needs no reload.
        if (added)
            reloadLookup(VideoLookup::Verliehen);
        QString typ = QStringLiteral("Verliehen");
        emit BidirectionUsed(typ);
    }
    // The entry's borrower and its history row are one transaction; the
    // entries done before a Cancel or a failure stay written.
    SelectedRowsRun::Options options;
    options.title = GetString(55020, QStringLiteral("FastChange"));
    options.ofWord = GetString(55021, QStringLiteral(" von "));
    options.connection = g_conMainDB;
    options.firstWait = 1500;
    SelectedRowsRun runner(this);
    // The run borrows the manager for each row, while objNewVerleihManager keeps owning it. The
    // reset must therefore stay behind the run.
    VerleihManager *record = objNewVerleihManager.get();
    const SelectedRowsRun::Result result =
        runner.run(ids, options, [&](const QString &id, ErrPair &stepErr) {
            // LendingRow::save receives the write to the video row as a callback, so it needs no
            // knowledge of VideoStore and decides itself which borrower value is passed on.
            return LendingRow::save(
                *record, borrowerID, id, Kategorie,
                [&](const QString &borrower, ErrPair &err) {
                    return VideoStore::setBorrower(id, borrower, err);
                },
                stepErr);
        });
    objNewVerleihManager.reset();
    if (!result.ok()) {
        // Logged from a copy, because logError rewrites the text and tellNotChanged below still
        // shows the plain one.
        ErrPair err = result.err;
        logError(err, QStringLiteral("Sub"), QStringLiteral("SetOrDeleteVerleihStatus"));
    }
    tellNotChanged(result.notDone, result.err.strErrDescr, &ctlVideo::captionOf, result.goneNames);
}

// ------------------------------------------------------------------ cover links

QString ctlVideo::MapMedium2CoverType(const QString &strMedium)
{
    // The tests run in this order and the first hit wins. A medium that matches none gives an
    // empty string, so the wizard is then started without a cover type.
    if (IsFileMedium(strMedium))
        return QStringLiteral("CD");
    if (IsDiscMedium(strMedium))
        return QStringLiteral("DVD");
    if (strMedium.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Video");
    return QString();
}

bool ctlVideo::ShowCoverlinkMenue(const QPoint &globalPos)
{
    // Fewer than two rows counts as an empty grid, the same limit the mnuVideo handler in
    // connectLookupHandlers uses.
    if (Rows() < 2) {
        mnuCoverNav->setEnabled(false);
        mnuCoverAdd->setEnabled(false);
        mnuCoverDelete->setEnabled(false);
        return false;
    }
    // All three are switched on first because the code below only switches off; otherwise a state
    // from the last opening would stick.
    mnuCoverNav->setEnabled(true);
    mnuCoverAdd->setEnabled(true);
    mnuCoverDelete->setEnabled(true);
    const bool linked = !m_rec.nCover.isEmpty();
    // A linked entry gets the menu even with the details disabled, so its cover can still be
    // reached. An unlinked, editable one is left with adding only; a linked, write-protected one
    // with navigation only.
    if ((linked || !mblnDetailsDisabled) && !mblnMultiChangeMode) {
        if (!linked) {
            mnuCoverNav->setEnabled(false);
            mnuCoverDelete->setEnabled(false);
        }
        if (m_rec.Schreibgeschützt) {
            mnuCoverAdd->setEnabled(false);
            mnuCoverDelete->setEnabled(false);
        }
        if (!coverModuleActive())
            return false;
        mnuCover->popup(globalPos);
        return true;
    }
    // Over several entries there is no single cover to go to, so only adding and deleting remain.
    if (mblnMultiChangeMode && !m_rec.Schreibgeschützt) {
        mnuCoverNav->setEnabled(false);
        if (!coverModuleActive())
            return false;
        mnuCover->popup(globalPos);
        return true;
    }
    return false;
}

// Clears the link in the panel's record only; the row changes when the entry is saved. Rows are
// unlinked directly by SetOrDeleteCoverLink.
void ctlVideo::mnuCoverDelete_Click()
{
    m_rec.nCover.clear();
    m_rec.CoverName.clear();
    lblCovereintrag->clear();
    mblnDataChanged = true;
    LogMultiChangings(MCCover, QString());
}

void ctlVideo::NavigateToCover()
{
    // Events still waiting are handled first, so that their effect on the entry is part of the
    // save. If the save fails, the view is not left.
    Services::events().processEvents();
    if (!saveCurrentEntry())
        return;
    QString id = m_rec.nCover;
    emit Navigate2Cover(id);
}

// Asks the wizard for a cover and, if wanted, has a new one created. The link is then staged in
// the panel or written to the selected rows, depending on blnFromDetails.
void ctlVideo::ShowCoverVerknüpfung(bool blnFromDetails)
{
    const QString typ = MapMedium2CoverType(markedValue(VideoLookup::Medium));
    CoverLinkChoice choice;
    choice.strKategorie = Kategorie;
    choice.strCoverTyp = typ;
    // Until the wizard is there, the link is cancelled.
    if (!coverLinkHook() || !coverLinkHook()(choice))
        return;
    QString coverID = choice.strCoverID;
    QString coverName = choice.strCoverName;
    // Option 0 means the wizard finished without a choice: it is logged and nothing is linked.
    // Option 2 creates a cover; any other value uses the ID and name the wizard returned.
    if (choice.intCoverLinkOption == 0) {
        ErrPair err;
        err.lngErrNo = 12345;
        err.strErrDescr = GetString(
            55030,
            QStringLiteral("NoOption wurde im CoverVerknüpfungs-Assistenten zurückgegeben!"));
        logError(err, QStringLiteral("Sub"), QStringLiteral("ShowCoverVerknüpfung"));
        return;
    }
    if (choice.intCoverLinkOption == 2) {
        QString kategorie = Kategorie;
        QString newTyp = MapMedium2CoverType(markedValue(VideoLookup::Medium));
        coverName = txtTitel->text();
        coverID.clear();
        // The slot answers through the signal's arguments, so it has to be connected directly.
        // With no slot connected, successful stays false and no link to an empty ID is made.
        bool successful = false;
        emit CreateCover(kategorie, newTyp, coverID, coverName, successful);
        if (!successful)
            return;
    }
    if (blnFromDetails) {
        m_rec.nCover = coverID;
        m_rec.CoverName = coverName;
        lblCovereintrag->setText(coverName);
        mblnDataChanged = true;
        LogMultiChangings(MCCover, coverID);
        return;
    }
    SetOrDeleteCoverLink(true, coverID);
}

// Sets or removes the link on all selected rows. Only removal asks first; an empty selection ends
// before any question or save.
void ctlVideo::SetOrDeleteCoverLink(bool blnSetLink, const QString &strCoverID)
{
    const QStringList ids = selectedIDs();
    if (ids.isEmpty())
        return;
    if (!blnSetLink) {
        const QString question =
            ids.size() == 1
                ? GetString(55031, QStringLiteral("Wollen Sie die Verknüpfung zum Cover \"")) +
                      m_rec.CoverName + GetString(55032, QStringLiteral("\" wirklich löschen?"))
                : GetString(
                      55033,
                      QStringLiteral("Wollen Sie die Verknüpfung zu den Covern wirklich löschen?"));
        if (Services::messages().show(question, Icon::Question, Buttons::YesNo,
                                      QStringLiteral("Tavlin V2")) != Answer::Yes)
            return;
    }
    if (!savePendingBeforeRun())
        return;
    // Remembered after the save and before the run, so the comparison in the step keeps to the
    // entry that was current at the start.
    const QString current = mstrCurrentID;
    SelectedRowsRun::Options options;
    options.title = GetString(55034, QStringLiteral("FastChange"));
    options.ofWord = GetString(55035, QStringLiteral(" von "));
    options.connection = g_conMainDB;
    options.firstWait = 1500;
    SelectedRowsRun runner(this);
    // An empty ID is what removes the link, so strCoverID is ignored when blnSetLink is false.
    const QString coverID = blnSetLink ? strCoverID : QString();
    const SelectedRowsRun::Result result =
        runner.run(ids, options, [&](const QString &id, ErrPair &stepErr) {
            bool changed = false;
            if (!VideoStore::setCoverLink(id, coverID, changed, stepErr))
                return false;
            // Only a row that took the link changes the panel's link.
            if (changed && id == current)
                m_rec.nCover = coverID;
            // A row whose link did not change still counts as done; only a failed write is
            // reported to the run as an error.
            return true;
        });
    if (!result.ok()) {
        ErrPair err = result.err;
        logError(err, QStringLiteral("Sub"), QStringLiteral("SetOrDeleteCoverLink"));
    }
}
