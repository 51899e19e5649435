#pragma once

#include "errlog/krondel.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class CategoryView;

// The dialogs and procedures of other parts of the program that the main
// window opens from its menus, toolbars and event handlers. Each part
// registers its entry; a command whose entry is not registered stays
// disabled in the menus and toolbars, and a call that reaches it anyway
// does nothing. The settings dialog, the statistics window and the shell's
// "open" have built-in defaults, which tests replace.
namespace MainDialogs {

// frmFindNoLinkEntries: its Init with the four statements and the audio
// flag, then shown modally and unloaded.
struct NoLinkStatements
{
    QString strSQLLoadStatement;
    QString strSQLCountStatement;
    QString strSQLDeleteStatement;
    QString strSQLUpdateStatement;
    bool blnAudio = false;
};
using FindNoLinkEntries = std::function<void(QWidget *owner, const NoLinkStatements &statements)>;

// frmFindDublettenEntries: mstrActiveTab ("Audio" or "Video"), the caption
// of chkInterpret_Originaltitel, and the tags of the compared check boxes
// by control name (empty: the designed tags); shown modally. Its search
// stores the duplicates of the category.
struct DublettenSetup
{
    QString mstrActiveTab;
    QString interpretCaption;
    QHash<QString, QString> tags;
};
using FindDubletten = std::function<void(QWidget *owner, const DublettenSetup &setup)>;

// frmAuswahldatenEditor and frmAuswahllistenAufräumen: Init(strActiveTab,
// err); when it succeeds the dialog is shown modally. False with the error
// pair when Init failed (nothing shown).
using LookupListDialog =
    std::function<bool(QWidget *owner, const QString &strActiveTab, ErrPair &err)>;

// frmVerleihErinnerung: with blnOnlyWhenDue the window is loaded and shown
// only when its grid lists a lending due by today; otherwise always shown.
// True when it was shown.
using LendingReminder = std::function<bool(QWidget *owner, bool blnOnlyWhenDue)>;

// A window shown modally with nothing handed over (frmVerleihHistorie,
// frmBugReport, the settings dialog).
using ModalWindow = std::function<void(QWidget *owner)>;

// frmUpdateCenter: Init asks the update service; then the window may be
// shown. One object per call.
class UpdateCenter
{
public:
    virtual ~UpdateCenter() = default;
    // False when the answer cannot be read; blnUpdatesAvailable true when a
    // newer version or a patch not yet installed exists. blnUser: the user
    // asked for the check, so a failure is told to him, not only logged.
    virtual bool Init(bool &blnUpdatesAvailable, bool blnUser) = 0;
    virtual void showModal(QWidget *owner) = 0;
};
using UpdateCenterFactory = std::function<std::unique_ptr<UpdateCenter>()>;

// frmSpaltenauswahl: Init(strActiveTab, strActiveUsing, strActiveFunction,
// err, blnIsMyDVDArea), then shown modally and unloaded. False with the
// error pair when Init failed (nothing shown).
using ColumnChooser =
    std::function<bool(QWidget *owner, const QString &strActiveTab, const QString &strActiveUsing,
                       const QString &strActiveFunction, ErrPair &err, bool blnIsMyDVDArea)>;

// CreateNewAutoAddEntry: the folder scan and adding run for new media files
// of the category (KategorieIndex 3 audio, 2 video). The main window hands
// over the category's view and the locks the run takes and releases: the
// category's tree, both tab controls, the rebuild of the audio tree, and the
// status text.
struct AutoAddingHandover
{
    QWidget *owner = nullptr;
    int kategorieIndex = 0;
    CategoryView *view = nullptr;
    std::function<void(bool enabled)> treeEnabled;
    std::function<void(bool enabled)> tabsEnabled;
    std::function<void()> reInitAudioTree;
    std::function<void(const QString &)> setStatus;
};
using AutoAdding = std::function<void(const AutoAddingHandover &handover)>;

// Search.ReplaceSQLFilterPlaceholder: asks the user a value for each
// "$Vergleichswert" of interactive criteria and puts it in its place. False
// when the values could not be asked for: the criteria must not be applied.
// Unregistered: the search's own input box asks.
using PlaceholderReplacer = std::function<bool(QString &strCurrentSQLFilter)>;

// frmStatistik.Init with the DVD-archive view's connection name.
using Statistics = std::function<void(QWidget *owner, const QString &conDVDArchiv)>;

// The shell's "Open" on a file or an address.
using Opener = std::function<void(const QString &fileOrAddress)>;

void setFindNoLinkEntries(FindNoLinkEntries f);
void setFindDubletten(FindDubletten f);
void setAuswahldatenEditor(LookupListDialog f);
void setAuswahllistenAufraeumen(LookupListDialog f);
void setVerleihErinnerung(LendingReminder f);
void setVerleihHistorie(ModalWindow f);
void setUpdateCenter(UpdateCenterFactory f);
void setBugReport(ModalWindow f);
void setColumnChooser(ColumnChooser f);
void setAutoAdding(AutoAdding f);
void setPlaceholderReplacer(PlaceholderReplacer f);
// Empty restores the built-in default.
void setSettingsDialog(ModalWindow f);
void setStatistics(Statistics f);
void setOpener(Opener f);

const FindNoLinkEntries &findNoLinkEntries();
const FindDubletten &findDubletten();
const LookupListDialog &auswahldatenEditor();
const LookupListDialog &auswahllistenAufraeumen();
const LendingReminder &verleihErinnerung();
const ModalWindow &verleihHistorie();
const UpdateCenterFactory &updateCenter();
const ModalWindow &bugReport();
const ColumnChooser &columnChooser();
const AutoAdding &autoAdding();
bool replacePlaceholders(QString &strCurrentSQLFilter);
void showSettingsDialog(QWidget *owner);
void showStatistics(QWidget *owner, const QString &conDVDArchiv);
void open(const QString &fileOrAddress);

// The address of the product web site ("https://host"), from the setting
// "WebSite" of the section "ProgrammSettings"; empty when none is set.
QString webSite();

// Everything back to unregistered and the defaults (tests).
void reset();

} // namespace MainDialogs
