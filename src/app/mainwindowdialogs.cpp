/*
 * Lets other parts of the program supply the dialogs and actions of the main window as functions,
 * so that callers need not know who provides them. The setters put each function into one shared
 * registry. Ten of the slots are handed out as they are, so their callers must cope with an empty
 * one. The other four, for placeholders, settings, statistics and opening, are called from here
 * and fall back to a built-in behaviour while their slot is empty.
 */
#include "app/mainwindowdialogs.h"

#include "db/statistics/frmstatistik.h"
#include "media/playerlayer.h"
#include "platform/services.h"
#include "settings/frmeinstellungen.h"
#include "tree/search.h"

#include <QFileInfo>
#include <QUrl>

namespace MainDialogs {

namespace {

// Every slot starts empty. A new slot needs a setter and either a getter or a function with a
// fallback; reset covers it without a change.
struct Registry
{
    FindNoLinkEntries findNoLinkEntries;
    FindDubletten findDubletten;
    LookupListDialog auswahldatenEditor;
    LookupListDialog auswahllistenAufraeumen;
    LendingReminder verleihErinnerung;
    ModalWindow verleihHistorie;
    UpdateCenterFactory updateCenter;
    ModalWindow bugReport;
    ColumnChooser columnChooser;
    AutoAdding autoAdding;
    PlaceholderReplacer placeholderReplacer;
    ModalWindow settingsDialog;
    Statistics statistics;
    Opener opener;
};

Registry &registry()
{
    // Built on first use, so a setter may run even during static initialisation. Later access
    // takes no lock.
    static Registry r;
    return r;
}

} // namespace

void setFindNoLinkEntries(FindNoLinkEntries f)
{
    // Like the other setters, this replaces an earlier function; passing an empty one clears the
    // slot.
    registry().findNoLinkEntries = std::move(f);
}
void setFindDubletten(FindDubletten f)
{
    registry().findDubletten = std::move(f);
}
void setAuswahldatenEditor(LookupListDialog f)
{
    registry().auswahldatenEditor = std::move(f);
}
void setAuswahllistenAufraeumen(LookupListDialog f)
{
    registry().auswahllistenAufraeumen = std::move(f);
}
void setVerleihErinnerung(LendingReminder f)
{
    registry().verleihErinnerung = std::move(f);
}
void setVerleihHistorie(ModalWindow f)
{
    registry().verleihHistorie = std::move(f);
}
void setUpdateCenter(UpdateCenterFactory f)
{
    registry().updateCenter = std::move(f);
}
void setBugReport(ModalWindow f)
{
    registry().bugReport = std::move(f);
}
void setColumnChooser(ColumnChooser f)
{
    registry().columnChooser = std::move(f);
}
void setAutoAdding(AutoAdding f)
{
    registry().autoAdding = std::move(f);
}
void setPlaceholderReplacer(PlaceholderReplacer f)
{
    registry().placeholderReplacer = std::move(f);
}
void setSettingsDialog(ModalWindow f)
{
    registry().settingsDialog = std::move(f);
}
void setStatistics(Statistics f)
{
    registry().statistics = std::move(f);
}
void setOpener(Opener f)
{
    registry().opener = std::move(f);
}

const FindNoLinkEntries &findNoLinkEntries()
{
    // A reference to the slot itself, not a copy: a later setter call or reset changes what the
    // caller sees through it.
    return registry().findNoLinkEntries;
}
const FindDubletten &findDubletten()
{
    return registry().findDubletten;
}
const LookupListDialog &auswahldatenEditor()
{
    return registry().auswahldatenEditor;
}
const LookupListDialog &auswahllistenAufraeumen()
{
    return registry().auswahllistenAufraeumen;
}
const LendingReminder &verleihErinnerung()
{
    return registry().verleihErinnerung;
}
const ModalWindow &verleihHistorie()
{
    return registry().verleihHistorie;
}
const UpdateCenterFactory &updateCenter()
{
    return registry().updateCenter;
}
const ModalWindow &bugReport()
{
    return registry().bugReport;
}
const ColumnChooser &columnChooser()
{
    return registry().columnChooser;
}
const AutoAdding &autoAdding()
{
    return registry().autoAdding;
}

bool replacePlaceholders(QString &strCurrentSQLFilter)
{
    // The string goes on by reference, so a registered replacer can change the caller's filter in
    // place, and its result is returned unchanged.
    if (registry().placeholderReplacer)
        return registry().placeholderReplacer(strCurrentSQLFilter);
    // One search object for the call, as every caller of the search does.
    Search search;
    return search.ReplaceSQLFilterPlaceholder(strCurrentSQLFilter);
}

void showSettingsDialog(QWidget *owner)
{
    if (registry().settingsDialog) {
        registry().settingsDialog(owner);
        return;
    }
    // A fresh dialog every time; it is released when it closes.
    frmEinstellungen dialog(owner);
    // exec returns only when the dialog is closed, so a local object lives long enough.
    dialog.exec();
}

void showStatistics(QWidget *owner, const QString &conDVDArchiv)
{
    if (registry().statistics) {
        registry().statistics(owner, conDVDArchiv);
        return;
    }
    frmStatistik dialog(owner);
    // There is no exec here, and the dialog is destroyed when this function returns, so all use of
    // it has to happen within Init.
    dialog.Init(conDVDArchiv);
}

void open(const QString &fileOrAddress)
{
    // A registered opener gets the text as it came, before any decision between file and address.
    if (registry().opener) {
        registry().opener(fileOrAddress);
        return;
    }
    // A file that exists opens with its program; anything else is an
    // address.
    const QUrl url = QFileInfo::exists(fileOrAddress) ? QUrl::fromLocalFile(fileOrAddress)
                                                      : QUrl::fromUserInput(fileOrAddress);
    PlayerLayer::openOrTell(url);
}

QString webSite()
{
    // Read afresh on each call, so a changed setting counts at once; a value of blanks only comes
    // back empty.
    return Services::settings()
        .text(AppNames::Tavlin, AppNames::ProgrammSettings, QStringLiteral("WebSite"))
        .trimmed();
}

void reset()
{
    // Empties all slots at once, which brings back the four built-in behaviours. References from
    // the getters stay valid, since the registry object remains, but now show empty functions.
    registry() = Registry();
}

} // namespace MainDialogs
