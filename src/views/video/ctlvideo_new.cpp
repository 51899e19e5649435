// The video view's new entries: the new-entry wizard's hand-off, the new
// row, its film number, the DVD look-up step and the new entry's cover.

#include "views/video/ctlvideo.h"

#include "common/lookuplists.h"
#include "db/dberror.h"
#include "platform/services.h"
#include "settings/user.h"
#include "views/video/videostore.h"
#include "wizards/numberblockwizzard.h"
#include "views/viewhelpers.h"

#include <QLabel>
#include <QLineEdit>

using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;

namespace {

const QString Module = QStringLiteral("ctlVideo");

ctlVideo::NewEntryWizard &newEntryHook()
{
    static ctlVideo::NewEntryWizard hook;
    return hook;
}

ctlVideo::DvdLookupStep &dvdLookupHook()
{
    static ctlVideo::DvdLookupStep hook;
    return hook;
}

void logError(ErrPair &err, const QString &kind, const QString &procedure)
{
    ViewHelpers::logError(err, Module, kind, procedure);
}

bool userFlag(bool (User::*getter)() const, bool fallback)
{
    return g_objUser ? (g_objUser.get()->*getter)() : fallback;
}

// How often the main window is asked for the unfiltered list before the
// user is told.
constexpr int UnfilteredListTries = 3;

} // namespace

void ctlVideo::setNewEntryWizard(NewEntryWizard wizard)
{
    newEntryHook() = std::move(wizard);
}

void ctlVideo::setDvdLookupStep(DvdLookupStep step)
{
    dvdLookupHook() = std::move(step);
}

bool ctlVideo::dvdLookupForNewEntry(bool blnNewSearch, qint32 lngOfflineBrenvikID,
                                    const QString &strDVDTitel)
{
    if (!dvdLookupHook())
        return QueryBrenvikAndAddBrenvikData(blnNewSearch, lngOfflineBrenvikID, strDVDTitel, false);
    return dvdLookupHook()(*this, blnNewSearch, lngOfflineBrenvikID, strDVDTitel);
}

bool ctlVideo::returnToWholeCategory()
{
    // The main window answers by selecting the category's root node, which
    // removes the filter; one that does not is not asked forever.
    for (int i = 0; i < UnfilteredListTries && m_recordSet.Filter() != QLatin1String("0"); ++i) {
        emit SelectMainCategory();
        Services::events().processEvents();
    }
    if (m_recordSet.Filter() == QLatin1String("0"))
        return true;
    Services::messages().show(
        GetString(55005, QStringLiteral("Die Liste konnte nicht auf alle Einträge zurückgesetzt "
                                        "werden. Der neue Eintrag wurde nicht angelegt.")),
        Icon::Information, Buttons::Ok);
    return false;
}

bool ctlVideo::CreateNew(qint16 intNewOption, NewEntryRequest &request)
{
    bool result = false;
    m_lastNewOption = 0;
    if (!returnToWholeCategory()) {
        GetMyEntryCounts();
        return false;
    }
    NewEntryChoice choice;
    choice.intNewOption = intNewOption;
    // A disc taken over from the archive brings its medium into the wizard.
    if (request.lngOfflineBrenvikID != -1 && g_objUser)
        choice.intMedium = VideoStore::archiveDiscMedium(g_objUser->DVDArchivDBPath(),
                                                         request.lngOfflineBrenvikID);
    bool finished = true;
    if (newEntryHook())
        finished = newEntryHook()(choice);
    else if (choice.intNewOption == 0)
        choice.intNewOption = 1;
    if (finished) {
        ErrPair err;
        switch (choice.intNewOption) {
        case 0:
            err.lngErrNo = 12345;
            err.strErrDescr = GetString(
                55001, QStringLiteral("NoOption wurde im Neu-Assistenten zurückgegeben!"));
            logError(err, QStringLiteral("Function"), QStringLiteral("CreateNew"));
            break;
        case 1:
            result = CreateNewEntry(-1, -1, err);
            if (!result)
                logError(err, QStringLiteral("Function"), QStringLiteral("CreateNew"));
            break;
        case 2: {
            const qint32 status = request.intBesitzstatus == -1 ? 1 : request.intBesitzstatus;
            if (!CreateNewEntry(choice.intMedium, status, err)) {
                logError(err, QStringLiteral("Function"), QStringLiteral("CreateNew"));
                break;
            }
            if (userFlag(&User::AutoCreateDVDNumbers, true)) {
                qint32 number = -1;
                bool numbered = false;
                ErrPair numberErr;
                // Without a chosen block the next free number is taken, so
                // that no block the user never set up is complained about.
                if (userFlag(&User::AutoCreateDVDNumbersFromBlocks, true) &&
                    choice.intNumberBlockID > 0) {
                    // An exhausted block tells the user itself; the entry
                    // then stays without a number.
                    NumberBlockWizzard blocks;
                    numbered = blocks.GenerateNumberFromBlock(choice.intNumberBlockID, number, 0,
                                                              numberErr);
                } else {
                    numbered = VideoStore::nextFilmNumber(number, numberErr);
                }
                if (numbered && number >= 0) {
                    txtFilmNr->setText(QString::number(number));
                    numberBoxChanged(txtFilmNr);
                } else if (numberErr.isSet()) {
                    logError(numberErr, QStringLiteral("Function"), QStringLiteral("CreateNew"));
                }
            }
            const bool found =
                dvdLookupForNewEntry(request.lngOfflineBrenvikID == -1, request.lngOfflineBrenvikID,
                                     request.strDVDTitel);
            if (found && userFlag(&User::NewVideoAutoCreateCover, false)) {
                QString kategorie = QStringLiteral("Video");
                QString typ = MapMedium2CoverType(markedValue(VideoLookup::Medium));
                QString name = txtTitel->text();
                QString coverID;
                bool successful = false;
                emit CreateCover(kategorie, typ, coverID, name, successful);
                if (successful) {
                    m_rec.nCover = coverID;
                    m_rec.CoverName = name;
                    lblCovereintrag->setText(name);
                    mblnDataChanged = true;
                    LogMultiChangings(MCCover, coverID);
                }
            }
            result = true;
            break;
        }
        case 3:
            emit StartAutoAdding();
            result = true;
            break;
        default:
            result = true;
            break;
        }
        m_lastNewOption = choice.intNewOption;
    }
    GetMyEntryCounts();
    return result;
}

bool ctlVideo::CreateNewEntry(qint32 intMedium, qint32 intBesitzstatus, ErrPair &err)
{
    err.clear();
    // A pending edit of another entry is written before the grid moves.
    if (mblnDataChanged && !saveCurrentEntry()) {
        err.lngErrNo = 12345;
        err.strErrDescr =
            GetString(23001, QStringLiteral("Der Eintrag konnte nicht gespeichert werden."));
        return false;
    }
    QString newID;
    if (!VideoStore::create(intMedium, intBesitzstatus, newID, err)) {
        err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Function"),
                                             QStringLiteral("CreateNewEntry"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        // While many entries are added in one go, the run that adds them
        // ends on a refused write and says so: the connection is not
        // restarted under it, nor for a catalogue another program holds.
        if (!mblnDoNotRestoreSort && !tellReadRefused(err, true) &&
            DbError::isConnectionLoss(err.lngErrNo))
            emit RestartDBConnection();
        return false;
    }
    qint32 row = 0;
    // While many entries are added in one go (the grid is sorted once at
    // the end), the new row is appended instead of reading the grid again.
    if (mblnDoNotRestoreSort && m_recordSet.appendRow(newID, err) && m_model->rowCount() > 0 &&
        m_model->id(m_model->rowCount() - 1) == newID) {
        row = m_model->rowCount();
    } else {
        row = placeNewEntry(newID, err);
    }
    if (row == 0) {
        Services::messages().show(
            GetString(55002,
                      QStringLiteral(
                          "Es ist ein Fehler beim Anlegen des neuen Datensatzes aufgetreten.")) +
                QStringLiteral("\n\n") +
                GetString(55003, QStringLiteral("Bitte versuchen Sie es erneut.")),
            Icon::Critical, Buttons::Ok, QStringLiteral("Tavlin V2"));
        err.lngErrNo = 12345;
        err.strErrDescr = Krondel::errorText(
            GetString(55004, QStringLiteral("Es ist ein Fehler beim Anlegen des neuen Datensatzes "
                                            "aufgetreten. Die aktuelle Zeile konnte nicht per "
                                            "GetRowFromID bestimmt werden.")),
            Module, QStringLiteral("Function"), QStringLiteral("CreateNewEntry"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    SelSpezificRow(row);
    mblnDataChanged = true;
    txtTitel->setFocus();
    return true;
}

QString ctlVideo::markedValue(VideoLookup kind) const
{
    qint32 index = -1;
    return GetSelection(ma2_strLookup[int(kind)], index, false);
}
