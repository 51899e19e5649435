// The audio view's work with the files behind the entries: file details,
// tag writing, playback and playlists, cover links, preview covers, the
// batch update and the search entry points.

#include "errlog/krondel.h"
#include "views/audio/ctlaudio.h"
#include "platform/boundedread.h"

#include "app/windows/progresswindow.h"
#include "common/cdlistsql.h"
#include "common/columnabstractionlayer.h"
#include "common/directreads.h"
#include "common/general.h"
#include "common/lookuplists.h"
#include "common/treenodes.h"
#include "common/utilities.h"
#include "db/dbconnection.h"
#include "media/audioanalyser.h"
#include "media/audiotagwriter.h"
#include "media/paintlimiter.h"
#include "media/playerlayer.h"
#include "media/playlistwriter.h"
#include "media/unreadfiles.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "settings/user.h"
#include "shared/serviceaddress.h"
#include "views/audio/audiostore.h"
#include "views/audio/tagrefusals.h"
#include "views/batchrunner.h"
#include "views/categorysearch.h"
#include "views/previewcoverstore.h"
#include "views/viewhelpers.h"
#include "wizards/numberblockwizzard.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStorageInfo>
#include <QTableView>
#include <QUrl>

#include <cerrno>

using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;
using Answer = MessageService::Answer;

namespace {

// Passed with error texts as the module name, so log entries from these functions can be traced to
// this view; a few calls spell the same text out instead.
const QString Module = QStringLiteral("ctlAudio");

using ViewHelpers::pump;

// Adds the module name, so callers give just the kind of procedure and its name. It takes the
// ErrPair by reference and hands that same object on, so callers fill number and text first.
void logError(ErrPair &err, const QString &kind, const QString &procedure)
{
    ViewHelpers::logError(err, Module, kind, procedure);
}

Answer message(const QString &text, Icon icon, Buttons buttons = Buttons::Ok)
{
    return Services::messages().show(text, icon, buttons);
}

using ViewHelpers::sameText;

// The hook lives in a function-local static: it is built empty on first use and shared by every
// ctlAudio object. The reference returned is what lets setFileDialog replace it. While it is
// empty, chooseFile shows Qt's own dialogs.
ctlAudio::FileDialog &fileDialogHook()
{
    static ctlAudio::FileDialog hook;
    return hook;
}

// Shared like the file dialog hook, but with no built-in fallback: while it is empty the menu
// entries that add a cover link stay disabled and ShowCoverVerknüpfung returns at once.
ctlAudio::CoverLinkWizard &coverLinkWizardHook()
{
    static ctlAudio::CoverLinkWizard hook;
    return hook;
}

// While this hook is empty, BatchUpdate has no way to ask for its choices and returns true without
// doing anything.
ctlAudio::BatchWizard &batchWizardHook()
{
    static ctlAudio::BatchWizard hook;
    return hook;
}

// File type to medium row and codec text.
struct TypeRow
{
    // File name endings of this row, separated by single spaces because typeRowOf splits the text
    // at each space. An ending with a space in it could not be entered here.
    const char *types;
    // The text looked up in the medium list. GetANDSetFileInfos also uses it as the codec when the
    // codec list does not hold the codec text.
    const char *medium;
    // The text looked up first in the codec list; a codec named by the file's own header replaces
    // it later if that list holds it.
    const char *codec;
};
// Searched from top to bottom, and the first row with the ending wins, so an ending belongs in one
// row only. A new file type needs texts that the lookup lists hold; a medium that is not found
// clears the picker instead.
const TypeRow FileTypes[] = {
    {"MP3", "MP3", "MP3"},         {"WMA", "WMA", "WMA"},         {"AAC", "AAC", "AAC"},
    {"FLAC FLA", "FLAC", "FLAC"},  {"OGG", "Ogg", "Ogg Vorbis"},  {"APE", "APE", "APE"},
    {"MPC MPP MP+", "MPC", "MPC"}, {"MP4 M4A M4P", "MP4", "MP4"}, {"WAV", "WAV", "WAV"},
};

// Finds the table row by what follows the last dot. "live.set.m4a" gives "m4a", which matches the
// second word of "MP4 M4A M4P", so medium and codec are MP4. A name without a dot gives nullptr,
// as does an ending that is not in the table. The pointer refers to the static table, so callers
// may keep it but must not free it.
const TypeRow *typeRowOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return nullptr;
    const QString type = fileName.mid(dot + 1);
    for (const TypeRow &row : FileTypes) {
        const QStringList types = QString::fromLatin1(row.types).split(QLatin1Char(' '));
        for (const QString &t : types)
            if (sameText(t, type))
                return &row;
    }
    return nullptr;
}

// Whether entries of a medium can stand for a file whose tag is written:
// an LP or a track of an audio CD has none.
bool isTagMedium(const QString &medium)
{
    // Just these two texts are refused; whether the entry lies on a disk and its file can be
    // written is left to takesTag. EnableFileMenue uses this test alone, so the menu entry can be
    // enabled for a file that the write then passes over.
    return !sameText(medium, QStringLiteral("LP")) &&
           !sameText(medium, QStringLiteral("Audio-CD"));
}

// For these sources PlayCurrentEntry goes to the drive configured now and checks which disc is in
// it, instead of relying on the stored path alone.
bool isDiscSource(const QString &source)
{
    return sameText(source, g_strDeviceTypCDROM) || sameText(source, g_strDeviceTypDVDROM) ||
           sameText(source, g_strDeviceTypCDDVDROM);
}

} // namespace

// Replaces the dialog for all views at once. Passing an empty function brings Qt's dialogs back.
void ctlAudio::setFileDialog(FileDialog dialog)
{
    fileDialogHook() = std::move(dialog);
}

void ctlAudio::setBatchWizard(BatchWizard wizard)
{
    batchWizardHook() = std::move(wizard);
}

// Returns the chosen path, or an empty string when the user cancels. The start folder comes from
// the user's setting for this kind of file, and a choice is written back to it. An existing file
// chosen for saving is returned without a question, so a caller that writes must ask about
// overwriting itself, as CreatePlayList does.
QString ctlAudio::chooseFile(bool save, const QString &title, const QString &filter,
                             AppFolders::FileKind kind)
{
    // Pictures (preview covers) keep their folder apart from the music's, the
    // folder the cover view's picture dialogs remember too.
    const bool pictures = kind == AppFolders::FileKind::Pictures;
    // Stays empty when there is no user object; dialogStartFolderAfter then has to settle the
    // folder from the kind alone.
    QString remembered;
    if (g_objUser)
        remembered = pictures ? g_objUser->LastOpenPathCover() : g_objUser->LastOpenPathAudio();
    const QString folder = AppFolders::dialogStartFolderAfter(kind, remembered);
    QString path;
    // The hook gets the filter as the caller wrote it, with the part after the bar; the Qt branch
    // cuts that part off.
    if (fileDialogHook()) {
        path = fileDialogHook()(save, title, filter, folder);
    } else {
        // "Name (*.a *.b)|*.a;*.b" as the forms give it becomes Qt's form.
        QString qtFilter = filter.section(QLatin1Char('|'), 0, 0);
        // Qt's overwrite question is switched off because CreatePlayList asks its own; with both,
        // the user would have to answer twice.
        path = save ? QFileDialog::getSaveFileName(this, title, folder, qtFilter, nullptr,
                                                   QFileDialog::DontConfirmOverwrite)
                    : QFileDialog::getOpenFileName(this, title, folder, qtFilter);
    }
    // A cancelled dialog leaves the remembered folders as they were.
    if (!path.isEmpty()) {
        AppFolders::rememberFolder(kind, path);
        if (g_objUser && pictures)
            g_objUser->setLastOpenPathCover(QFileInfo(path).absolutePath());
        else if (g_objUser)
            g_objUser->setLastOpenPathAudio(QFileInfo(path).absolutePath());
    }
    return path;
}

// Reads the marked row of the lookup list, not the text of the combo box. Text typed into an
// editable combo that is not marked in the list is therefore not seen here; shopAddress falls back
// on the combo text for that reason. The row index is not needed and is dropped.
QString ctlAudio::markedValue(const LookupList &list) const
{
    qint32 index = -1;
    return GetSelection(list, index, false);
}

// Selects a value in the lookup list and in its combo box together. One row number serves both, so
// the combo must hold its entries in the same order as the list.
void ctlAudio::setFixedList(QComboBox *combo, LookupList &list, const QString &text)
{
    // A value the list does not hold is skipped; the field keeps its choice.
    const qint32 row = FindIndex4Entry(list, text);
    if (row < 0)
        return;
    // Earlier marks go first, so that the new row is the one markedValue finds afterwards.
    ErrPair ignored;
    ClearSelection(list, ignored);
    list.row(row).mark = LookupList::Marked;
    {
        // With the signals blocked, the handlers connected to the combo do not run for a change
        // made by code. The change flag is therefore set by hand below.
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(row);
    }
    mblnDataChanged = true;
}

// ------------------------------------------------------------------ menus

void ctlAudio::buildFileMenus()
{
    auto action = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto submenu = [](QMenu *menu, const char *name, const QString &caption) {
        QMenu *m = menu->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // The new entries at the top go in front of this action. If the menu is still empty, value(0)
    // gives a null pointer, and Qt then appends instead of inserting.
    QAction *first = mnuAudio->actions().value(0);
    mnuAudioPlay = new QAction(QStringLiteral("Play"), mnuAudio);
    mnuAudioPlay->setObjectName(QStringLiteral("mnuAudioPlay"));
    // This and the next two insertions all name the same action as their successor, so the entries
    // appear in the order of the calls: play, playlist, player submenu, separator, then the old
    // first entry.
    mnuAudio->insertAction(first, mnuAudioPlay);
    mnuAudioCreatePlaylist = new QAction(QStringLiteral("Playlist erstellen"), mnuAudio);
    mnuAudioCreatePlaylist->setObjectName(QStringLiteral("mnuAudioCreatePlaylist"));
    mnuAudio->insertAction(first, mnuAudioCreatePlaylist);
    mnuAudioWinAmp = new QMenu(QStringLiteral("WinAmp - Funktionen"), mnuAudio);
    mnuAudioWinAmp->setObjectName(QStringLiteral("mnuAudioWinAmp"));
    mnuAudio->insertMenu(first, mnuAudioWinAmp);
    mnuAudioWinAmpAdd2Playlist = action(mnuAudioWinAmp, "mnuAudioWinAmpAdd2Playlist",
                                        QStringLiteral("Zur Playlist hinzufügen"));
    mnuAudio->insertSeparator(first);

    mnuAudio->addSeparator();
    mnuAudioFileFunctions =
        submenu(mnuAudio, "mnuAudioFileFunctions", QStringLiteral("Dateifunktionen"));
    mnuAudioFileFunctionsCopyToPlayer =
        submenu(mnuAudioFileFunctions, "mnuAudioFileFunctionsCopyToPlayer",
                QStringLiteral("Auf portablen Player kopieren"));
    mnuAudioFileFunctionsNav2Folder =
        action(mnuAudioFileFunctions, "mnuAudioFileFunctionsNav2Folder",
               QStringLiteral("Zu Ordner der Datei navigieren"));
    mnuAudioTagWriteBack =
        action(mnuAudio, "mnuAudioTagWriteBack", QStringLiteral("Tag zurück in Datei schreiben"));
    mnuAudio->addSeparator();
    mnuAudioCoverFunktionen =
        submenu(mnuAudio, "mnuAudioCoverFunktionen", QStringLiteral("Coverfunktionen"));
    mnuAudioCoverNav =
        action(mnuAudioCoverFunktionen, "mnuAudioCoverNav", QStringLiteral("zu Cover navigieren"));
    mnuAudioCoverAdd = action(mnuAudioCoverFunktionen, "mnuAudioCoverAdd",
                              QStringLiteral("Eintrag mit Cover verknüpfen"));
    mnuAudioCoverDelete = action(mnuAudioCoverFunktionen, "mnuAudioCoverDelete",
                                 QStringLiteral("Coververknüpfung löschen"));
    // Stays disabled until EnableFileMenue finds both rows and a cover link wizard.
    mnuAudioCoverAdd->setEnabled(false);
    mnuAudioFastOrder =
        submenu(mnuAudio, "mnuAudioFastOrder", QStringLiteral("Kauf-/ Leihoptionen"));
    mnuAudioFastOrderAlbum = action(mnuAudioFastOrder, "mnuAudioFastOrderAlbum",
                                    QStringLiteral("Dieses Album bestellen"));
    mnuAudioFastOrderDownloadAlbum = action(mnuAudioFastOrder, "mnuAudioFastOrderDownloadAlbum",
                                            QStringLiteral("Dieses Album downloaden"));
    mnuAudioFastOrderInterpret = action(mnuAudioFastOrder, "mnuAudioFastOrderInterpret",
                                        QStringLiteral("Weitere Alben des Interpreten"));

    // A popup of its own for the cover field of the panel, with the view as its parent. It looks
    // like the submenu above but acts differently: its add and delete entries change the panel's
    // record, while those of the submenu write to the selected rows.
    mnuCover = new QMenu(QStringLiteral("Cover"), this);
    mnuCover->setObjectName(QStringLiteral("mnuCover"));
    mnuCoverNav = action(mnuCover, "mnuCoverNav", QStringLiteral("zu Cover navigieren"));
    mnuCoverAdd = action(mnuCover, "mnuCoverAdd", QStringLiteral("Eintrag mit Cover verknüpfen"));
    mnuCover->addSeparator();
    mnuCoverDelete = action(mnuCover, "mnuCoverDelete", QStringLiteral("Coververknüpfung löschen"));

    mnuVorschaucover = new QMenu(QStringLiteral("Vorschaucover"), this);
    mnuVorschaucover->setObjectName(QStringLiteral("mnuVorschaucover"));
    mnuVorschaucoverAdd =
        action(mnuVorschaucover, "mnuVorschaucoverAdd", QStringLiteral("Vorschaucover auswählen"));
    mnuVorschaucoverSearchOnline = action(mnuVorschaucover, "mnuVorschaucoverSearchOnline",
                                          QStringLiteral("Vorschaucover online suchen"));
    mnuVorschaucover->addSeparator();
    mnuVorschaucoverDelete =
        action(mnuVorschaucover, "mnuVorschaucoverDelete", QStringLiteral("Vorschaucover löschen"));
}

// Sets the menu entries for the entry shown now. It reads the marked medium and m_rec, so it has
// to run after the record is loaded; run earlier, it would judge the entry shown before.
void ctlAudio::EnableFileMenue(bool hasRows)
{
    const QString medium = markedValue(ma2_strMedium);
    const bool tagMedium = isTagMedium(medium);
    // This pass sets the plain case. The cover navigation is in the list too and is narrowed
    // further down, so the order of the two must stay.
    for (QAction *a : {mnuAudioPlay, mnuAudioCreatePlaylist, mnuAudioFileFunctionsNav2Folder,
                       mnuAudioCoverNav, mnuAudioCoverDelete, mnuAudioFastOrderAlbum,
                       mnuAudioFastOrderDownloadAlbum, mnuAudioFastOrderInterpret})
        a->setEnabled(hasRows);
    mnuAudioTagWriteBack->setEnabled(hasRows && tagMedium);
    // Without a user object the condition is false before the setting is read, so the entry is
    // disabled and no null pointer is used.
    mnuAudioWinAmpAdd2Playlist->setEnabled(hasRows && g_objUser && g_objUser->UseWinAmp4Audio());
    // Narrows what the loop set: without a linked cover there is nothing to navigate to.
    mnuAudioCoverNav->setEnabled(hasRows && !m_rec.nCover.isEmpty());
    mnuAudioCoverAdd->setEnabled(hasRows && bool(coverLinkWizardHook()));
    mnuAudioVerleihVerleihen->setEnabled(hasRows);
    mnuAudioVerleihZurück->setEnabled(hasRows);
}

// Needs the actions made by buildFileMenus, so it runs after it, and once per view: connections to
// lambdas are not recognised as duplicates, and a second call would make each click act twice.
void ctlAudio::connectFileHandlers()
{
    // Fewer than two rows is treated as a grid without entries, the same limit ShowCoverlinkMenue
    // uses, so a double click there plays nothing.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (Rows() >= 2)
            PlayCurrentEntry();
    });
    connect(mnuAudioPlay, &QAction::triggered, this, [this] { PlayCurrentEntry(); });
    connect(mnuAudioCreatePlaylist, &QAction::triggered, this, [this] { CreatePlayList(); });
    connect(mnuAudioWinAmpAdd2Playlist, &QAction::triggered, this, [this] { Add2Playlist(); });
    connect(mnuAudioTagWriteBack, &QAction::triggered, this,
            [this] { mnuAudioTagWriteBack_Click(); });
    connect(mnuAudioFileFunctionsNav2Folder, &QAction::triggered, this,
            [this] { mnuAudioFileFunctionsNav2Folder_Click(); });
    // False asks for deletion, for which the cover ID is not used.
    connect(mnuAudioCoverDelete, &QAction::triggered, this,
            [this] { SetOrDeleteCoverLink(false, QString()); });
    connect(mnuAudioCoverAdd, &QAction::triggered, this, [this] { ShowCoverVerknüpfung(false); });
    connect(mnuCoverAdd, &QAction::triggered, this, [this] { ShowCoverVerknüpfung(true); });
    // Pending edits are saved before the view is left, and the cover ID is read after that. The
    // signal gets a copy, so a receiver that changes it does not touch m_rec.
    connect(mnuAudioCoverNav, &QAction::triggered, this, [this] {
        pump();
        SaveChanges();
        QString id = m_rec.nCover;
        emit Navigate2Cover(id);
    });
    // An empty address opens nothing. The handlers below capture this lambda by value, so each
    // keeps its own copy after this method has returned.
    auto shop = [this](ShopCommand command) {
        const QString address = shopAddress(command);
        if (!address.isEmpty())
            PlayerLayer::openOrTell(QUrl(address));
    };
    connect(mnuAudioFastOrderAlbum, &QAction::triggered, this,
            [=] { shop(ShopCommand::OrderAlbum); });
    connect(mnuAudioFastOrderDownloadAlbum, &QAction::triggered, this,
            [=] { shop(ShopCommand::DownloadAlbum); });
    connect(mnuAudioFastOrderInterpret, &QAction::triggered, this,
            [=] { shop(ShopCommand::ArtistAlbums); });
    auto navigate = [this] {
        pump();
        SaveChanges();
        QString id = m_rec.nCover;
        emit Navigate2Cover(id);
    };
    connect(mnuCoverNav, &QAction::triggered, this, navigate);
    connect(mnuCoverDelete, &QAction::triggered, this, [this] { mnuCoverDelete_Click(); });
    // fileDropEvent compares the watched object with these two and opens the cover menu on a mouse
    // press. Without the filter a click on them would not open it.
    lblCovereintrag->installEventFilter(this);
    fraCoververknüpfung->installEventFilter(this);
    connect(mnuVorschaucoverAdd, &QAction::triggered, this,
            [this] { mnuVorschaucoverAdd_Click(); });
    connect(mnuVorschaucoverSearchOnline, &QAction::triggered, this, [this] {
        // Takes the text as it stands in the combo, so an album typed but not yet saved can be
        // searched for; the batch update searches by the marked list value instead.
        QString album = cboAlbum->currentText();
        bool fuzzy = true;
        SearchVorschaucoverOnline(album, fuzzy, fuzzy);
    });
    connect(mnuVorschaucoverDelete, &QAction::triggered, this,
            [this] { mnuVorschaucoverDelete_Click(); });
    imgCoverVorschau->installEventFilter(this);
    // The view and its viewport both have to accept drops, but the filter goes on the viewport,
    // because an item view receives its drag events there and fileDropEvent tests for exactly that
    // object.
    m_grid->setAcceptDrops(true);
    m_grid->viewport()->setAcceptDrops(true);
    m_grid->viewport()->installEventFilter(this);
    txtDateiPfad->setAcceptDrops(true);
    txtDateiPfad->installEventFilter(this);
    imgDragDrop->installEventFilter(this);
}

// Decides which cover actions fit the current entry and opens the popup, or leaves it closed.
// Everything is enabled first and then taken back case by case, so no state of an earlier call
// lingers.
void ctlAudio::ShowCoverlinkMenue(const QPoint &globalPos)
{
    const bool linked = !m_rec.nCover.isEmpty();
    if (Rows() < 2) {
        mnuCoverNav->setEnabled(false);
        mnuCoverAdd->setEnabled(false);
        mnuCoverDelete->setEnabled(false);
        return;
    }
    mnuCoverNav->setEnabled(true);
    mnuCoverAdd->setEnabled(bool(coverLinkWizardHook()));
    mnuCoverDelete->setEnabled(true);
    // Without a user object the cover module counts as active.
    const bool active = !g_objUser || g_objUser->CoverModuleIsActive();
    // For a single entry the menu opens when there is a link to follow or the details can be
    // edited. A linked entry with disabled details still gets it; an unlinked one with disabled
    // details gets none.
    if ((linked || !mblnDetailsDisabled) && !mblnMultiChange) {
        if (!linked) {
            mnuCoverNav->setEnabled(false);
            mnuCoverDelete->setEnabled(false);
        }
        // A write-protected entry keeps just the navigation: adding and deleting would change its
        // record.
        if (m_rec.Schreibgeschützt) {
            mnuCoverAdd->setEnabled(false);
            mnuCoverDelete->setEnabled(false);
        }
        if (active)
            mnuCover->popup(globalPos);
    } else if (mblnMultiChange && !m_rec.Schreibgeschützt) {
        // While several entries are changed together, there is no single cover to navigate to.
        // Deleting stays enabled even if the shown record has no link, because the other entries
        // may have one.
        mnuCoverNav->setEnabled(false);
        if (active)
            mnuCover->popup(globalPos);
    }
}

void ctlAudio::setCoverLinkWizard(CoverLinkWizard wizard)
{
    coverLinkWizardHook() = std::move(wizard);
}

// Lets the wizard choose a cover and then links it by one of two routes. From the details panel it
// changes only the record shown, and the link is stored with the next save. From the audio menu it
// goes to SetOrDeleteCoverLink, which writes to all selected rows at once. A wizard that returns
// false changes nothing.
void ctlAudio::ShowCoverVerknüpfung(bool blnFromDetails)
{
    const CoverLinkWizard &wizard = coverLinkWizardHook();
    if (!wizard)
        return;
    QString name;
    QString id;
    qint32 option = 0;
    if (!wizard(QStringLiteral("Audio"), QStringLiteral("CD"), name, id, option))
        return;
    // Option 2 has a new cover created under the name of the marked album, and option 1 takes the
    // ID and name the wizard filled in. Anything else is logged and ends the call before a link is
    // touched.
    if (option == 2) {
        QString kategorie = QStringLiteral("Audio");
        QString typ = QStringLiteral("CD");
        name = markedValue(ma2_strAlbum);
        bool successful = false;
        // The receiver reports through the last argument, which is read right after the emit, so
        // it must be connected directly and not queued. Without a receiver the flag stays false
        // and no link is made.
        emit CreateCover(kategorie, typ, id, name, successful);
        if (!successful)
            return;
    } else if (option != 1) {
        Krondel::logError(
            12345,
            Krondel::errorText(GetString(57829, QStringLiteral("NoOption wurde im "
                                                               "CoverVerknüpfungs-Assistenten "
                                                               "zurückgegeben!")),
                               QStringLiteral("ctlAudio"), QStringLiteral("Sub"),
                               QStringLiteral("ShowCoverVerknüpfung")));
        return;
    }
    // The record and the label change together, and LogMultiChangings is told the slot and the new
    // ID, so the change also counts while several entries are edited.
    if (blnFromDetails) {
        m_rec.nCover = id;
        m_rec.CoverName = name;
        lblCovereintrag->setText(name);
        mblnDataChanged = true;
        LogMultiChangings(SlotCover, id);
    } else {
        SetOrDeleteCoverLink(true, id);
    }
}

// Removes the link in the panel without a question. It reaches the database with the next save,
// while the delete entry of the audio menu asks first and writes to the selected rows directly.
void ctlAudio::mnuCoverDelete_Click()
{
    m_rec.nCover.clear();
    m_rec.CoverName.clear();
    lblCovereintrag->clear();
    mblnDataChanged = true;
    LogMultiChangings(SlotCover, QString());
}

// Handles the events of the filtered widgets. True means the event is used up; false lets the
// widget handle it itself. Checks for single widgets come first, since what follows the grid test
// deals only with drag and drop.
bool ctlAudio::fileDropEvent(QObject *watched, QEvent *event)
{
    if (watched == imgDragDrop && event->type() == QEvent::MouseButtonDblClick) {
        OpenFile2Add();
        return true;
    }
    if ((watched == lblCovereintrag || watched == fraCoververknüpfung) &&
        event->type() == QEvent::MouseButtonPress) {
        // Any mouse button opens the menu at the pointer. The press is used up even when the menu
        // decides not to open.
        ShowCoverlinkMenue(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    // The target decides what a drop means: on the grid each file becomes a new entry, on the path
    // field one file is read into the entry shown.
    const bool onGrid = watched == m_grid->viewport();
    if (!onGrid && watched != txtDateiPfad)
        return false;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // QDragEnterEvent derives from QDragMoveEvent, so this one cast is valid for both event
        // types. Both have to be accepted, or Qt would not deliver the drop.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!drag->mimeData()->hasUrls())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    if (event->type() != QEvent::Drop)
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    QStringList files;
    // Only local files are kept. A drop that holds nothing but web addresses leaves the list empty
    // and is passed on unaccepted.
    for (const QUrl &url : drop->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    if (files.isEmpty())
        return false;
    drop->acceptProposedAction();
    if (onGrid)
        flgAudio_OLEDragDrop(files);
    else
        txtDateiPfad_OLEDragDrop(files);
    return true;
}

// ------------------------------------------------------------------ file details

bool ctlAudio::GetANDSetFileInfos(const QString &strFileName, bool blnIsNewEntry, ErrPair &err)
{
    // Reads a file and puts its details into the panel, for a new entry or the current one. The
    // order is: analyse, check that the file can be read, create the entry if asked, then fill the
    // fields. A file refused by the checks thus leaves no empty entry behind. Nothing is saved
    // here; the callers do that. On false, err says why and the failure has been logged.
    err.clear();
    bool analysed = false;
    ErrPair analysisErr;
    {
        // The analyser exists only inside this block, so it is gone before the file is opened
        // again below. Its result stays behind in the global udtAudioHeaderAndTag.
        AudioAnalyser analyser;
        analysed = analyser.GetHeaderAndTag(strFileName, analysisErr);
    }
    // A copy, because the global is overwritten by the next analysis; creating an entry further
    // down runs a good deal of other code before the values are used.
    const AudioHeaderAndTag tag = udtAudioHeaderAndTag;
    // A write-protected entry, or no entry at all, counts as success without a change, so
    // readFileDetails shows no failure message for it.
    if (!blnIsNewEntry && (m_rec.Schreibgeschützt || mstrCurrentID.isEmpty()))
        return true;
    // A file that cannot be read makes no entry and changes none: checked
    // before the new entry exists, so no placeholder entry is left behind.
    QFile probe(strFileName);
    // Opening the file is the actual test of whether it can be read; the file is closed again
    // right after it.
    const QFileInfo info(strFileName);
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly)) {
        // Number 53 stands for a path that does not exist, 75 for one that exists but is no file
        // or cannot be opened. A folder, for example, gets 75 with the text of notAFileText.
        err.lngErrNo = info.exists() ? 75 : 53;
        err.strErrDescr =
            (err.lngErrNo == 53 ? GetString(48000, QStringLiteral("Datei nicht gefunden: "))
             : !info.isFile()
                 ? UnreadFiles::notAFileText()
                 : GetString(48043,
                             QStringLiteral("Die Datei lässt sich nicht zum Lesen öffnen: "))) +
            strFileName;
        logError(err, QStringLiteral("Function"), QStringLiteral("GetANDSetFileInfos"));
        return false;
    }
    probe.close();
    // An empty or damaged file, or one without an audio stream, is a read
    // failure rather than an entry of empty values. (A file whose values
    // failed to convert still gives its own name, path and size.)
    if (!analysed && !analysisErr.isSet()) {
        // Reached only if the analysis failed without reporting an error of its own. If it did
        // report one, the method goes on, fills in name, path, size, medium and source, and
        // returns true before the tag fields.
        err.lngErrNo = 321;
        err.strErrDescr =
            tag.strReadFailure.isEmpty()
                ? GetString(61029, QStringLiteral("Die Datei enthält keine lesbaren Audiodaten: ")) +
                      strFileName
                : tag.strReadFailure + QLatin1Char(' ') + strFileName;
        logError(err, QStringLiteral("Function"), QStringLiteral("GetANDSetFileInfos"));
        return false;
    }
    if (blnIsNewEntry) {
        // Set just around CreateNewEntry, so that code running inside it can tell an entry made
        // for a file from one made by hand. It is reset before the result is tested, so a failed
        // creation does not leave it on.
        mblnAddingFileEntry = true;
        const bool created = CreateNewEntry(err);
        mblnAddingFileEntry = false;
        if (!created) {
            logError(err, QStringLiteral("Function"), QStringLiteral("GetANDSetFileInfos"));
            return false;
        }
    }

    const QFileInfo file(strFileName);
    txtDateiName->setText(file.fileName());
    txtDateiPfad->setText(strFileName);
    {
        // Blocked so that the field's handlers do not take this for an input of the user. The
        // field shows megabytes and the record keeps kilobytes: a file of 5242880 bytes shows 5
        // with two decimals, and 5120 is stored.
        const QSignalBlocker block(txtDateigrösse);
        txtDateigrösse->setText(QLocale().toString(double(file.size()) / 1024.0 / 1024.0, 'f', 2));
    }
    m_rec.Dateigrösse = qint32(qRound64(double(file.size()) / 1024.0));
    mblnDataChanged = true;

    // Medium and codec by the file type.
    const TypeRow *type = typeRowOf(file.fileName());
    qint32 mediumRow = -1;
    // An unknown ending leaves mediumRow at -1, which clears the medium picker below, and leaves
    // the codec field alone.
    if (type) {
        mediumRow = FindIndex4Entry(ma2_strMedium, QString::fromLatin1(type->medium));
        // The codec list may know a codec by its short name only ("OGG" for
        // Ogg Vorbis): then the entry named like the medium is taken.
        const QString codec = QString::fromUtf8(type->codec);
        setFixedList(cboCodec, ma2_strCodec,
                     FindIndex4Entry(ma2_strCodec, codec) >= 0 ? codec
                                                               : QString::fromLatin1(type->medium));
    }
    // The first argument tells the two pickers apart: true is the medium here, false the source
    // further down.
    if (mediumRow >= 0)
        pickerChosen(true, mediumRow);
    else
        pickerCleared(true);

    // Source by the drive's kind, and the drive's label as medium name;
    // while many files are read in one go, once per folder.
    FolderSource folderSource;
    // The folder's path is the key, so all files of one folder share a single query of the drive.
    const auto known = m_folderSources.constFind(file.absolutePath());
    if (known != m_folderSources.constEnd()) {
        folderSource = *known;
    } else {
        folderSource.driveType = General().GetQuellDevices(strFileName);
        // A network drive is not asked for a volume, and the medium name is left as it was.
        if (!sameText(folderSource.driveType, g_strDeviceTypNetzlaufwerk)) {
            const QStorageInfo volume(file.absolutePath());
            folderSource.hasVolume = volume.isValid() && volume.isReady();
            if (folderSource.hasVolume)
                folderSource.volumeName = volume.name();
        }
        // Only a run of many files, marked by this flag, adds to the map. flgAudio_OLEDragDrop
        // turns it on and off through setDoNotRestoreSort.
        if (mblnDoNotRestoreSort)
            m_folderSources.insert(file.absolutePath(), folderSource);
    }
    const QString &driveType = folderSource.driveType;
    const qint32 sourceRow = FindIndex4Entry(ma2_strQuelle, driveType);
    if (sourceRow >= 0)
        pickerChosen(false, sourceRow);
    else
        pickerCleared(false);
    // The label stored here is what PlayCurrentEntry later compares with the disc in the drive, so
    // it is taken over exactly, even if it is empty.
    if (!sameText(driveType, g_strDeviceTypNetzlaufwerk) && folderSource.hasVolume)
        m_rec.MediumName = folderSource.volumeName;

    // The analysis reported an error but the file itself could be read: the tag fields keep what
    // they held.
    if (!analysed)
        return true;

    // The codec from the header takes precedence over the one guessed from the ending. If the list
    // does not hold it, setFixedList leaves the earlier choice in place.
    if (!tag.strCodec.isEmpty() && !sameText(tag.strCodec, QStringLiteral("Unknown")))
        setFixedList(cboCodec, ma2_strCodec, tag.strCodec);
    // Without a sample rate the field is emptied; otherwise the choice of the entry shown before
    // would remain and look like a value of this file.
    if (!tag.strSampleRate.isEmpty()) {
        setFixedList(cboFrequenz, ma2_strFrequenz, tag.strSampleRate);
    } else {
        ErrPair ignored;
        ClearSelection(ma2_strFrequenz, ignored);
        const QSignalBlocker block(cboFrequenz);
        cboFrequenz->setCurrentIndex(-1);
    }
    cboBitrate->setEditText(tag.strBitrate);
    // Setting the text is followed by the field's own handler, called by hand, so that whatever
    // depends on the input follows the new value. The length and the track number below do the
    // same.
    txtKanäle->setText(QString::number(tag.bytChannels));
    channelsChanged();
    // A duration of 0 means the length was not found, and the field keeps its content.
    if (tag.lngDuration != 0) {
        txtLänge->setText(GetTime(tag.lngDuration));
        lengthLostFocus();
    }
    txtTitel->setText(tag.strTitle);
    cboInterpret->setEditText(tag.strArtist);
    cboAlbum->setEditText(tag.strAlbum);
    // A genre text in the tag wins. Without one, only the numbers 1 to 125 are looked up: 0 cannot
    // be told from a number that was not set, and from 126 on the lookup has no key. In those
    // cases the empty text clears the field.
    if (!tag.strGenre.isEmpty() || tag.bytGenreID == 0 || tag.bytGenreID >= 126) {
        cboGenre->setEditText(tag.strGenre);
    } else {
        // The genre lookup's keys 1 to 126 stand for the numeric genres 0 to 125.
        ErrPair ignored;
        ClearSelection(ma2_strGenre, ignored);
        QString text;
        // The keys start at 1 and the tag's numbers at 0, so number 17 is found under key "18".
        const QString key = QString::number(tag.bytGenreID + 1);
        for (qsizetype i = 0; i < ma2_strGenre.rowCount(); ++i) {
            if (ma2_strGenre.row(i).id == key) {
                ma2_strGenre.row(i).mark = LookupList::Marked;
                text = ma2_strGenre.row(i).value;
                break;
            }
        }
        // Stays empty when no row has the key.
        cboGenre->setEditText(text);
    }
    cboJahr->setEditText(tag.strYear);
    // Track 0 and anything above 999 leave the field empty: 12 becomes "12", 1000 becomes nothing.
    txtSongNr->setText(tag.intTrack != 0 && tag.intTrack <= 999 ? QString::number(tag.intTrack)
                                                                : QString());
    songNrChanged();
    if (tag.blnHasPicture && !tag.bytPicture.isEmpty()) {
        // The analyser hands the picture's bytes on; they are stored with
        // the entry's save, in the same write.
        m_rec.Vorschaucover = tag.bytPicture;
        m_rec.VorschaucoverWithSave = true;
        imgCoverVorschau->setPicture(tag.bytPicture);
    }
    // The tag fields now hold what the file gave: the save has nothing to
    // write back into the file just read (the automatic adding least of all).
    mblnTagDataChanged = false;
    return true;
}

// Adds each dropped file as an entry of its own. Folders are expanded first, so the progress total
// is known; then each file is read, entered and stored before the next. The user can stop between
// two files, and what was added until then stays.
void ctlAudio::flgAudio_OLEDragDrop(const QStringList &files)
{
    returnToWholeCategory();
    QStringList paths;
    for (const QString &file : files) {
        if (QFileInfo(file).isDir()) {
            // Folders are searched with all their subfolders. QDirIterator promises no order, so
            // the paths of each folder are sorted; the dropped items themselves keep the order of
            // the drop.
            QDirIterator it(file, QDir::Files, QDirIterator::Subdirectories);
            QStringList found;
            while (it.hasNext())
                found << it.next();
            found.sort();
            paths << found;
        } else {
            paths << file;
        }
    }
    // Holds back the sorting of the grid while entries are added and lets the drive details be
    // kept per folder. It has to be switched off again before RestoreGridSort below.
    setDoNotRestoreSort(true);
    const QString von = GetString(828, QStringLiteral(" von "));
    auto *progress = new frmAnimationFortschritt(window());
    progress->setWindowTitle(GetString(827, QStringLiteral("Hinzufügen")));
    progress->setWindowFlag(Qt::WindowStaysOnTopHint);
    progress->prgFortschritt->setMaximum(int(paths.size()));
    progress->lblFortschritt->setText(QStringLiteral("0") + von + QString::number(paths.size()));
    // The click only sets a flag. The loop looks at it before the next file, so the file in hand
    // is always finished.
    connect(progress, &frmAnimationFortschritt::AbortAnimationFortschritt, this,
            [this](bool &abort) { mblnAbort = abort; });
    progress->show();
    const AudioAnalyser analyser;
    // A file that cannot be read is met as the automatic adding meets it:
    // asked once whether to go on, listed, the other files added.
    UnreadFiles unread(UnreadFiles::dropTexts(GetString(
        48021, QStringLiteral("Folgende Audio-Dateien konnten nicht eingelesen werden:"))));
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // Events are handled before the flag is tested; otherwise a click on Cancel would not be
        // noticed until a file later. The flag is cleared on leaving, so that it does not stop the
        // next run too.
        pump();
        if (mblnAbort) {
            mblnAbort = false;
            break;
        }
        // A file the analyser does not recognise is passed over without a word, but it still
        // counts in the progress, which therefore reaches its total.
        if (analyser.IsValidFile(paths.at(i))) {
            ErrPair err;
            if (GetANDSetFileInfos(paths.at(i), true, err)) {
                // Stored at once, so that nothing read waits unstored for
                // a question; one the view cannot store (it has said why)
                // ends the drop.
                if (!savePendingBeforeRun())
                    break;
            } else if (!unread.readFailed(paths.at(i),
                                          err.isSet() ? err.strErrDescr
                                                      : udtAudioHeaderAndTag.strReadFailure,
                                          {}, udtAudioHeaderAndTag.strReadFailure)) {
                break;
            }
        }
        progress->lblFortschritt->setText(QString::number(i + 1) + von +
                                          QString::number(paths.size()));
        progress->prgFortschritt->setValue(int(i + 1));
        pump();
    }
    setDoNotRestoreSort(false);
    // The last entry read is saved before the grid is sorted again.
    if (mblnDataChanged)
        SaveChanges();
    // Sorting follows only after the flag is off and the last change is stored, since it rebuilds
    // the grid the entry is shown in.
    RestoreGridSort();
    // An empty filter and the text "0" both mean that no filter is active; BatchUpdate makes the
    // same test. With a filter the selection is left alone.
    if (m_recordSet.Filter() == QLatin1String("0") || m_recordSet.Filter().isEmpty())
        SelSpezificRow(1);
    progress->close();
    // Deletion is left to the event loop, because events for the window may still be waiting.
    progress->deleteLater();
    GetMyEntryCounts();
    // The list of unread files is offered last, when the grid is complete and the progress window
    // is gone.
    unread.offer(Krondel::errorPlace(QStringLiteral("ctlAudio"), QStringLiteral("Sub"),
                                     QStringLiteral("flgAudio_OLEDragDrop")));
}

// Reads one file into the current entry. With several, the user is told that only one is
// supported, and the first is read all the same.
void ctlAudio::txtDateiPfad_OLEDragDrop(const QStringList &files)
{
    if (files.isEmpty())
        return;
    if (files.size() > 1)
        message(
            GetString(842,
                      QStringLiteral("Sie haben mehrere Dateien per Drag & Drop in das Feld "
                                     "gezogen. Es wird allerdings nur eine Datei unterstützt.")) +
                QStringLiteral("\n") +
                GetString(843, QStringLiteral(
                                   "Wenn Sie mehrere Dateien gleichzeitig zur Datenbank hinzufügen "
                                   "wolllen, ziehen Sie diese in die Listenansicht.")),
            Icon::Information);
    readFileDetails(files.first());
}

// Reads a chosen file into the current entry and saves straight away, while a file dropped on the
// path field leaves the new values unsaved. The save also runs after a failed read and then stores
// edits that were pending before.
void ctlAudio::OpenFile2Add()
{
    const QString path = chooseFile(false, GetString(860, QStringLiteral("Dateidetails einlesen")),
                                    AudioAnalyser().AudioFileFilter());
    if (path.isEmpty())
        return;
    readFileDetails(path);
    SaveChanges();
}

// Reads into the current entry and reports a failure to the user. The reason comes from err; if
// that is not set, the analyser's text takes its place.
void ctlAudio::readFileDetails(const QString &path)
{
    ErrPair err;
    if (!GetANDSetFileInfos(path, false, err))
        fileNotRead(path, err.isSet() ? err.strErrDescr : udtAudioHeaderAndTag.strReadFailure);
}

void ctlAudio::fileNotRead(const QString &path, const QString &reason)
{
    // The entry keeps its values; without a word the user would take the
    // file's details for read.
    const QString why = UnreadFiles::reasonText(reason, path);
    message(GetString(48004, QStringLiteral("Die Datei konnte nicht eingelesen werden; der "
                                            "Eintrag bleibt unverändert:")) +
                QStringLiteral("\n\n") + path +
                (why.isEmpty() ? QString() : QStringLiteral("\n\n") + why),
            Icon::Warning);
}

// ------------------------------------------------------------------ tags

namespace {

// How often a run of tag writes lets its windows paint, in milliseconds.
constexpr int TagRunPaintMs = 50;

} // namespace

// Writes the panel's values into the file of the current entry. True means that nothing went
// wrong, not that the file was written: an unchanged tag, or a file that takes none, gives true as
// well.
bool ctlAudio::WriteMediaTag(bool blnOnlyWhenChanged, ErrPair &err)
{
    err.clear();
    if (blnOnlyWhenChanged && !mblnTagDataChanged)
        return true;
    // The path comes from the record, but medium and source from the marks in the lists, so a
    // choice not yet saved already decides whether the file takes a tag.
    return writeTagOf(m_rec.Dateipfad, markedValue(ma2_strMedium), markedValue(ma2_strQuelle),
                      panelTagFields(), err);
}

// Collects the texts as they stand in the panel, unsaved edits included. The tag run calls it for
// writing ahead and again, through WriteMediaTag, for the actual write; both must give the same
// values for the prepared copy to be used.
AudioTagFields ctlAudio::panelTagFields() const
{
    AudioTagFields fields;
    fields.title = txtTitel->text();
    fields.artist = cboInterpret->currentText();
    fields.album = cboAlbum->currentText();
    fields.genre = cboGenre->currentText();
    fields.year = cboJahr->currentText();
    fields.track = txtSongNr->text();
    return fields;
}

namespace {

// Whether the file of an entry takes its tag: a file on a disk, of a
// medium with tags (not WAV, LP or audio CD), that can be written.
bool takesTag(const QString &path, const QString &medium, const QString &source)
{
    // The tests on the texts come first, so the file system is asked only for entries on a hard
    // disk or network drive.
    if (!isTagMedium(medium))
        return false;
    if (!sameText(source, g_strDeviceTypFestplatte) &&
        !sameText(source, g_strDeviceTypNetzlaufwerk))
        return false;
    // A missing file and one that cannot be written count as taking no tag. writeTagOf therefore
    // passes over them as a success, and they do not appear among the failures.
    const QFileInfo file(path);
    return !path.isEmpty() && file.isFile() && file.isWritable();
}

} // namespace

// The one place where a tag is written, used with panel values by WriteMediaTag and with stored
// records by writeTagsOf. On false, err holds a text for the user and one of two numbers that
// TagRunFailures sorts by.
bool ctlAudio::writeTagOf(const QString &path, const QString &medium, const QString &source,
                          const AudioTagFields &fields, ErrPair &err)
{
    err.clear();
    if (!takesTag(path, medium, source))
        return true;
    AudioTagWriter writer;
    if (!writer.write(path, fields)) {
        // The text names the file and why it kept its tag, in the user's
        // language; the log takes the place in the code and what the
        // system said as well.
        err.lngErrNo = writer.tagWritten() ? TagWrittenAside : TagNotWritten;
        err.strErrDescr = writer.lastErrorText();
        const QString detail = writer.lastErrorDetail();
        // The system's own wording is added in brackets for the log only; err keeps the plain text
        // that the message shows.
        Krondel::logError(err.lngErrNo,
                          Krondel::errorText(
                              err.strErrDescr + (detail.isEmpty() ? QString()
                                                                  : QStringLiteral(" (") + detail +
                                                                        QLatin1Char(')')),
                              Module, QStringLiteral("Function"), QStringLiteral("WriteMediaTag")));
        return false;
    }
    return true;
}

namespace {

// Why a folder did not reach the disk, in the user's words, by the
// system's error number.
QString syncFailure(int error)
{
    // A used-up quota is reported like a full disk. A number without a text of its own is shown to
    // the user: error 13, for instance, gives "Nummer 13" in the last text.
    switch (error) {
    case EIO:
        return GetString(48012, QStringLiteral("der Datenträger meldete einen Lese- oder "
                                               "Schreibfehler"));
    case ENOSPC:
    case EDQUOT:
        return GetString(48013, QStringLiteral("der Datenträger ist voll"));
    case EROFS:
        return GetString(48014, QStringLiteral("der Datenträger nimmt keine Änderungen an"));
    default:
        return GetString(48015, QStringLiteral("der Datenträger meldete einen Fehler (Nummer %1)"))
            .arg(error);
    }
}

// Ends a run of tag writes before it reports: the folders its renames went
// into reach the disk. For one that does not, the files are written, but a
// power cut may still give them their old tag: the user is told so (the
// text returned, with the folder and why in his language), and the log
// keeps the reason as the system gave it.
QString finishTagRun(AudioTagWriter::Run &run)
{
    QString why, folder;
    int error = 0;
    // The result is returned as text and not shown here, so the caller can join it with the other
    // parts into one message. An empty string means that every folder reached the disk.
    if (run.finish(&why, &folder, &error))
        return QString();
    Krondel::logError(54321, Krondel::errorText(QStringLiteral("A folder of written files did "
                                                               "not reach the disk: ") +
                                                    why,
                                                Module, QStringLiteral("Function"),
                                                QStringLiteral("WriteMediaTag")));
    return GetString(48006, QStringLiteral("Die Tags wurden geschrieben, doch ein Ordner der "
                                           "Dateien ließ sich nicht sicher auf den Datenträger "
                                           "schreiben; nach einem Stromausfall könnten seine "
                                           "Dateien wieder ihren alten Tag haben:")) +
           QStringLiteral("\n\n") + QDir::toNativeSeparators(folder) + QStringLiteral(": ") +
           syncFailure(error);
}

// The value of a lookup list's entry of the key; empty for none.
QString listValue(const LookupList &list, const QString &id)
{
    // An empty key ends the loop before the first row, so a list row with an empty key is never
    // taken for a match. If a key occurs twice, the first row counts.
    for (qsizetype i = 0; !id.isEmpty() && i < list.rowCount(); ++i)
        if (list.row(i).id == id)
            return list.row(i).value;
    return QString();
}

// The files a run of tag writes did not write as planned: those left as
// they were (named in the message, or for several in a window of their
// own), and those that took the new tag all the same (changed meanwhile,
// their changed version beside them), under a headline of their own.
struct TagRunFailures
{
    // Files that still have their old tag.
    TagRefusals kept;
    // Finished texts for files that have the new tag. They are kept apart because the headline
    // above the others would be wrong for them.
    QStringList writtenAside;

    // Sorts a failure by the number writeTagOf set, so err must be passed on as it was filled
    // there. The path is needed only for files that kept their tag.
    void add(const QString &path, const ErrPair &err)
    {
        if (err.lngErrNo == ctlAudio::TagWrittenAside)
            writtenAside << err.strErrDescr;
        else
            kept.add(path, err.strErrDescr);
    }

    // The parts of the run's message: these files, then the files a Cancel
    // left with their old tag (under cancelled, %1 their count), then the
    // folder that did not reach the disk (unsynced, empty for none).
    QStringList messageParts(const QStringList &notReached, const QString &cancelled,
                             const QString &unsynced) const
    {
        // Builds the parts in a fixed order and leaves out those that are empty, so a run without
        // trouble gives an empty list and no message. With one file not reached, its path stands
        // in the message itself; with three, the message gives the number 3 and points to the
        // window.
        QStringList parts;
        if (!kept.isEmpty())
            parts << kept.messagePart();
        if (!writtenAside.isEmpty())
            parts << GetString(48010, QStringLiteral("Folgende Dateien haben den neuen Tag, doch "
                                                     "nicht ohne Weiteres:")) +
                         QStringLiteral("\n\n") + writtenAside.join(QLatin1Char('\n'));
        // One file is named here; several in the window with the refusals.
        if (notReached.size() == 1)
            parts << cancelled.arg(1) + QStringLiteral("\n\n") + notReached.first();
        else if (!notReached.isEmpty())
            parts << cancelled.arg(notReached.size()) + QLatin1Char(' ') +
                         GetString(48051, QStringLiteral("Das Fenster der nicht geschriebenen "
                                                         "Tags nennt sie."));
        if (!unsynced.isEmpty())
            parts << unsynced;
        return parts;
    }

    // The window of the files refused and, where several, those a Cancel
    // left with their old tag.
    void showList(const QStringList &notReached, QWidget *owner)
    {
        // Adds the files a Cancel left to the refusals, but only if there are several, since a
        // single one was already named in the message. This changes kept, so messageParts has to
        // be called before it and with the same list.
        if (notReached.size() > 1)
            for (const QString &path : notReached)
                kept.addCancelled(path);
        kept.showList(owner);
    }
};

} // namespace

// Writes the tags from the stored records passed in, without loading them into the panel. Artist,
// album, genre and year are keys in the record and are turned into text through the lookup lists,
// so these must be up to date before the call.
void ctlAudio::writeTagsOf(const QList<AudioRecord> &rows)
{
    if (rows.isEmpty())
        return;
    const auto valueOf = listValue;
    // One file after the other, with the progress window: a file that
    // keeps its tag is named with the reason and the run goes on; a Cancel
    // stops it between two files.
    TagRunFailures failed;
    // Steps count from 1, so this number is also the index of the first row not begun. With five
    // rows and a Cancel after the third, it is 3, and the indexes 3 and 4 remain.
    qint32 reached = 0;
    // Lives for the whole loop and is ended once by finishTagRun, so the folders are brought to
    // disk together and not after each file.
    AudioTagWriter::Run run;
    runWithProgress(qint32(rows.size()), GetString(48001, QStringLiteral("Tags schreiben")),
                    GetString(48002, QStringLiteral(" von ")), mblnAbort, [&](qint32 step) {
                        reached = step;
                        const AudioRecord &rec = rows.at(step - 1);
                        AudioTagFields fields;
                        fields.title = rec.Liedtitel;
                        fields.artist = valueOf(ma2_strInterpret, rec.nInterpret);
                        fields.album = valueOf(ma2_strAlbum, rec.nAlbum);
                        fields.genre = valueOf(ma2_strGenre, rec.nGenre);
                        fields.year = valueOf(ma2_strJahr, rec.nJahr);
                        // A track number of 0 or less is written as an empty text.
                        fields.track = rec.SongNr > 0 ? QString::number(rec.SongNr) : QString();
                        ErrPair err;
                        if (!writeTagOf(rec.Dateipfad, valueOf(ma2_strMedium, rec.nMedium),
                                        valueOf(ma2_strQuelle, rec.nQuelle), fields, err))
                            failed.add(rec.Dateipfad, err);
                        // Going on after a failure is deliberate: the failed file is listed and
                        // the remaining ones still get their tags.
                        return true;
                    });
    const QString unsynced = finishTagRun(run);
    // After a Cancel the catalogue holds the new values of every row, and
    // the files not reached their old tags: the user learns which.
    QStringList notReached;
    // Only files that would have taken a tag are named; an entry on a disc or without a file loses
    // nothing by the Cancel.
    for (qsizetype i = reached; i < rows.size(); ++i) {
        const AudioRecord &rec = rows.at(i);
        if (takesTag(rec.Dateipfad, valueOf(ma2_strMedium, rec.nMedium),
                     valueOf(ma2_strQuelle, rec.nQuelle)))
            notReached << QDir::toNativeSeparators(rec.Dateipfad);
    }
    const QStringList parts = failed.messageParts(
        notReached,
        GetString(48005, QStringLiteral("Abgebrochen: Der Tag dieser %1 Dateien wurde nicht "
                                        "geschrieben; sie behalten ihren alten Tag, der Katalog "
                                        "enthält schon die neuen Werte:")),
        unsynced);
    if (!parts.isEmpty())
        message(parts.join(QStringLiteral("\n\n")), Icon::Warning);
    failed.showList(notReached, window());
}

// Writes the tags of the selected entries from the panel, one row after the other. To save time
// the next row is loaded while the current file is being brought to disk, so the panel can already
// show the next entry before a write returns. Code added to the loop must not assume that m_rec
// still belongs to the file just written.
void ctlAudio::mnuAudioTagWriteBack_Click()
{
    TagRunFailures failed;
    AudioTagWriter::Run run;
    QList<qint32> rows;
    QStringList rowIDs;
    // Both lists run in parallel: the row number selects, and the ID confirms that the row still
    // shows the same entry.
    selectedGridRows(rows, rowIDs);
    // Number of the step in hand, counted from 1. As an index it points to the row after it, which
    // is how loadNext uses it: in step 3, rows.at(3) is the fourth row.
    qsizetype reached = 0;
    // The row loaded into the panel ahead of its turn, 0 for none.
    qint32 loadedAhead = 0;
    {
        // Each row is selected and loaded into the panel, whose values the
        // write takes. Painting the grid, the panel and the progress window
        // for every file would add a third to the view's own work for it:
        // they are painted at most every TagRunPaintMs, and as the run ends.
        PaintLimiter painting(TagRunPaintMs, m_tagRunClock);
        // The next row is loaded while the disk takes the copy of the file
        // in hand, and the helper writes its file's copy from the panel's
        // values meanwhile; not over an edit made meanwhile, whose save is
        // left to the row's turn. At its turn the write goes on from there
        // when the panel still shows those values (else it starts anew).
        const auto loadNext = [&] {
            // Does nothing after the last row. A pending edit also keeps the next row from being
            // loaded, because selecting another row would interfere with it.
            if (reached >= rows.size() || mblnDataChanged)
                return;
            SelSpezificRow(rows.at(reached));
            // If another entry is shown than expected, loadedAhead stays 0 and the row is loaded
            // again when its turn comes.
            if (currentID() != rowIDs.at(reached))
                return;
            loadedAhead = rows.at(reached);
            // Applies the same test as the write itself, so no copy is prepared for a file that
            // will not be written.
            if (!mblnDataChanged &&
                takesTag(m_rec.Dateipfad, markedValue(ma2_strMedium), markedValue(ma2_strQuelle)))
                run.writeAhead(m_rec.Dateipfad, panelTagFields());
        };
        runWithProgress(qint32(rows.size()), GetString(48001, QStringLiteral("Tags schreiben")),
                        GetString(48002, QStringLiteral(" von ")), mblnAbort, [&](qint32 step) {
                            reached = step;
                            const qint32 row = rows.at(step - 1);
                            // Reads the mark and clears it in one go, so a row loaded ahead is
                            // used for one step only. The row is selected again unless it was
                            // loaded ahead and the panel still shows its ID.
                            if (std::exchange(loadedAhead, 0) != row ||
                                currentID() != rowIDs.at(step - 1)) {
                                SelSpezificRow(row);
                                pump();
                            }
                            painting.pump();
                            // Copied before the write, because loadNext can replace m_rec while
                            // the write is running; a failure must be listed under the file it
                            // belongs to.
                            const QString path = m_rec.Dateipfad;
                            if (path.isEmpty())
                                return true;
                            ErrPair err;
                            // The callback is set for this one write and removed after it. Left in
                            // place, it could load a row at a moment when the loop does not expect
                            // it.
                            run.whileNextSyncs(loadNext);
                            if (!WriteMediaTag(false, err))
                                failed.add(path, err);
                            run.whileNextSyncs({});
                            return true;
                        });
        // A Cancel seen once the next row was loaded: the panel shows the
        // last entry handled again.
        if (loadedAhead != 0 && reached > 0)
            SelSpezificRow(rows.at(reached - 1));
    }
    // Everything after the last step begun, which after a complete run is an empty list.
    const QStringList notReachedIDs = rowIDs.mid(reached);
    const QString unsynced = finishTagRun(run);
    // Every file that kept its old tag is named with the reason; the
    // others are written. After a Cancel, the files of the entries not
    // reached kept theirs: the user learns which.
    QStringList notReached;
    for (const QString &id : notReachedIDs) {
        // Entries that were not reached never came into the panel, so their records are read from
        // the store. One that cannot be loaded is left out of the list.
        AudioRecord rec;
        ErrPair ignored;
        if (AudioStore::load(id, rec, ignored) &&
            takesTag(rec.Dateipfad, listValue(ma2_strMedium, rec.nMedium),
                     listValue(ma2_strQuelle, rec.nQuelle)))
            notReached << QDir::toNativeSeparators(rec.Dateipfad);
    }
    const QStringList parts = failed.messageParts(
        notReached,
        GetString(48011, QStringLiteral("Abgebrochen: Der Tag dieser %1 Dateien wurde nicht "
                                        "geschrieben; sie behalten ihren alten Tag:")),
        unsynced);
    if (!parts.isEmpty())
        message(parts.join(QStringLiteral("\n\n")), Icon::Warning);
    failed.showList(notReached, window());
}

// ------------------------------------------------------------------ runs over rows

void ctlAudio::selectedGridRows(QList<qint32> &rows, QStringList &rowIDs) const
{
    // The rows of the selection, found in one pass over the grid.
    const QStringList ids = selectedIDs();
    // Maps an ID to its place in the selection, so one pass over the grid is enough however many
    // rows are selected. If an ID occurs twice, its last place counts and the entry appears once.
    QHash<QString, qsizetype> wanted;
    for (qsizetype i = 0; i < ids.size(); ++i)
        wanted.insert(ids.at(i), i);
    // Grid rows count from 1 here, so 0 can mark an ID that was not found. If the selection is
    // "7", "3" and these stand at model rows 4 and 0, the list becomes 5, 1.
    QList<qint32> found(ids.size(), 0);
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const auto it = wanted.constFind(m_model->id(r));
        if (it != wanted.constEnd())
            found[*it] = r + 1;
    }
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (found.at(i) > 0) {
            rows << found.at(i);
            rowIDs << ids.at(i);
        }
    }
}

// Runs the work once per selected row and returns the IDs of the rows a Cancel left out. The work
// takes no argument and finds its entry in m_rec. The callers here that build playlists ignore the
// result or count the rows themselves.
QStringList ctlAudio::runOverSelectedRows(const QString &caption, const QString &von,
                                          const std::function<void()> &work)
{
    QList<qint32> rows;
    QStringList rowIDs;
    selectedGridRows(rows, rowIDs);
    qsizetype reached = 0;
    runOverRows(rows, caption, von, mblnAbort, [&](qint32 count) {
        // Noted before the work starts, so a row whose work has begun does not count as left out.
        // With five rows and two begun, the last three IDs are returned.
        reached = count;
        work();
        return true;
    });
    return rowIDs.mid(reached);
}

// ------------------------------------------------------------------ playback

void ctlAudio::PlayCurrentEntry()
{
    // Plays the file of the current entry. First the path to play is worked out, for a disc with a
    // check that the right one is in the drive; then the file must exist; then the user's settings
    // choose the player. Each failed check ends the call.
    const QString stored = m_rec.Dateipfad;
    if (stored.isEmpty()) {
        message(
            GetString(921, QStringLiteral(
                               "Der ausgewählte Datensatz enthält keinen Pfad zu einer Datei.")),
            Icon::Information);
        return;
    }
    const QString medium = markedValue(ma2_strMedium);
    const QString source = markedValue(ma2_strQuelle);
    // Tracks of an audio CD have player settings of their own and are checked by the disc's table
    // of contents instead of its label.
    const bool cdTrack = sameText(medium, QStringLiteral("Audio-CD"));
    QString target = stored;
    if (isDiscSource(source)) {
        // The file is played from the drive configured now: its root takes
        // the place of the root the path was recorded on.
        ErrPair ignored;
        // Without a usable drive setting, or a drive for this kind of source, nothing is played.
        if (!CheckCDROMSetting(ignored))
            return;
        const QString drive = GetDriveCharFromDeviceTyp(source);
        if (drive.isEmpty())
            return;
        // The table of contents stored with the entry identifies the disc, so another audio CD in
        // the drive is noticed before a wrong track is played.
        if (cdTrack && readToc() != m_rec.AudioCDToc) {
            message(GetString(899, QStringLiteral("Bitte legen Sie die CD \"")) + m_rec.MediumName +
                        GetString(900, QStringLiteral("\" in das Laufwerk \"")) + drive +
                        GetString(901, QStringLiteral("\" und versuchen Sie es erneut.")),
                    Icon::Information);
            return;
        }
        const QString oldRoot = DriveRootOfPath(stored);
        // The root is replaced only if the stored path does not exist as it is. If the old root is
        // /media/disc1 and the drive is /media/cdrom, then /media/disc1/a/b.mp3 becomes
        // /media/cdrom/a/b.mp3. Leading slashes have to go first, because QDir::filePath returns
        // an absolute path unchanged and would ignore the drive.
        if (!QFileInfo::exists(stored) && !oldRoot.isEmpty()) {
            QString rest = stored.mid(oldRoot.size());
            while (rest.startsWith(QLatin1Char('/')))
                rest.remove(0, 1);
            target = QDir(drive).filePath(rest);
        }
        if (!cdTrack) {
            // For the message only: without a medium name the album tells the user which disc to
            // look for. The comparison below uses the medium name itself.
            const QString expected =
                m_rec.MediumName.isEmpty() ? markedValue(ma2_strAlbum) : m_rec.MediumName;
            const QString label = QStorageInfo(drive).name();
            if (!sameText(label, m_rec.MediumName)) {
                message(GetString(902, QStringLiteral("Bitte legen Sie die CD \"")) + expected +
                            GetString(903, QStringLiteral("\" in das Laufwerk \"")) + drive +
                            GetString(904, QStringLiteral("\" und versuchen Sie es erneut.")),
                        Icon::Information);
                return;
            }
        }
    }
    // The text depends on where the file came from, because the remedy differs: clean up the
    // database, connect to the other computer or insert the medium. A disc gets no text here,
    // since the checks above already asked for the right one.
    if (!QFileInfo::exists(target)) {
        if (sameText(source, g_strDeviceTypFestplatte))
            message(GetString(915, QStringLiteral(
                                       "Die angegebende Datei konnte nicht gefunden werden.")) +
                        QLatin1Char('\n') +
                        GetString(916,
                                  QStringLiteral(
                                      "Um verweiste Einträge zu entfernen, gehen Sie auf das Menü "
                                      "Extras - Datenbank aufräumen - Verweiste Einträge finden!")),
                    Icon::Critical);
        else if (sameText(source, g_strDeviceTypNetzlaufwerk))
            message(GetString(917, QStringLiteral("Die Datei kommt von einem Netzlaufwerk.")) +
                        QLatin1Char('\n') +
                        GetString(918, QStringLiteral("Möglicherweise ist Ihr Computer nicht mit "
                                                      "dem relevanten Rechner verbunden.")),
                    Icon::Critical);
        else if (sameText(source, g_strDeviceTypSonstige))
            message(
                GetString(919, QStringLiteral("Die Datei kommt von einem nicht identifizierten "
                                              "Laufwerk (MO-Drive, Zip-Drive, etc.).")) +
                    QLatin1Char('\n') +
                    GetString(920,
                              QStringLiteral(
                                  "Möglicherweise ist der relevante Datenträger nicht verfügbar.")),
                Icon::Critical);
        return;
    }
    // All three choices are false without a user object, and then no player is started.
    const bool useDefault =
        g_objUser && (cdTrack ? g_objUser->UseDefault4AudioCD() : g_objUser->UseDefault4Audio());
    const bool usePlayer =
        g_objUser && (cdTrack ? g_objUser->UseWinAmp4AudioCD() : g_objUser->UseWinAmp4Audio());
    const bool useOwn = g_objUser && (cdTrack ? g_objUser->UseUserPlayer4AudioCD()
                                              : g_objUser->UseUserPlayer4Audio());
    // The order decides if several settings are on: the default program comes before the player,
    // and the player before the user's own program.
    if (useDefault) {
        if (!PlayerLayer::openWithDefault(target)) {
            if (cdTrack)
                message(
                    GetString(910, QStringLiteral("Es ist kein Standardplayer mit dem Medium ")) +
                        medium + GetString(911, QStringLiteral(" verknüpft.")) + QLatin1Char('\n') +
                        GetString(912,
                                  QStringLiteral("Die CD kann daher nicht abgespielt werden.")),
                    Icon::Information);
            else
                message(
                    GetString(907, QStringLiteral("Es ist kein Standardplayer mit dem Medium ")) +
                        medium + GetString(908, QStringLiteral(" verknüpft.")) + QLatin1Char('\n') +
                        GetString(909,
                                  QStringLiteral("Die Datei kann daher nicht abgespielt werden.")),
                    Icon::Information);
        }
    } else if (usePlayer) {
        PlayerLayer::player(PlayerLayer::Command::Play, target);
        pump();
    } else if (useOwn) {
        const QString program =
            cdTrack ? g_objUser->UserPlayerPath4AudioCD() : g_objUser->UserPlayerPath4Audio();
        // A missing path, a path that is no file and a program that does not start all lead to the
        // same message below.
        if (!program.isEmpty() && QFileInfo(program).isFile() &&
            PlayerLayer::startProgram(program, target))
            return;
        if (cdTrack)
            message(
                GetString(905, QStringLiteral("Sie haben für den benutzerdefinierten Audio-CD "
                                              "Player einen ungültigen Player angegeben.")) +
                    QLatin1Char('\n') +
                    GetString(906,
                              QStringLiteral(
                                  "Gehen die in die Einstellungen auf die Registerkarte \"Audio\" "
                                  "und wählen Sie dort einen gültigen Audio-CD Player aus.")),
                Icon::Critical);
        else
            message(
                GetString(913,
                          QStringLiteral("Sie haben für den benutzerdefinierten Multimediaplayer "
                                         "einen ungültigen Player angegeben.")) +
                    QLatin1Char('\n') +
                    GetString(914,
                              QStringLiteral(
                                  "Gehen die in die Einstellungen auf die Registerkarte \"Audio\" "
                                  "und wählen Sie dort einen gültigen Multimediaplayer aus.")),
                Icon::Critical);
    }
}

void ctlAudio::Pause()
{
    PlayerLayer::player(PlayerLayer::Command::Pause);
    pump();
}

void ctlAudio::Stopp()
{
    PlayerLayer::player(PlayerLayer::Command::Stop);
    pump();
}

// Sends each selected entry to the player in the order of the selection. Entries without a path
// are passed over.
void ctlAudio::Add2Playlist()
{
    runOverSelectedRows(GetString(925, QStringLiteral("Hinzufügen")),
                        GetString(926, QStringLiteral(" von ")), [this] {
                            if (m_rec.Dateipfad.isEmpty())
                                return;
                            PlayerLayer::player(PlayerLayer::Command::Enqueue, m_rec.Dateipfad);
                            pump();
                        });
}

void ctlAudio::CreatePlayList()
{
    QString path;
    // Repeats the dialog until a new name is chosen or overwriting is confirmed. Answering No asks
    // for another name; only a cancelled dialog ends the whole action.
    for (;;) {
        path = chooseFile(true, GetString(927, QStringLiteral("Playlist speichern unter:")),
                          GetString(928, QStringLiteral("Playlisten")) +
                              QStringLiteral(" (*.m3u)|*.m3u"));
        if (path.isEmpty())
            return;
        if (!QFileInfo::exists(path))
            break;
        if (message(
                GetString(929, QStringLiteral("Die von Ihnen ausgewählte Datei besteht schon.")) +
                    QLatin1Char('\n') +
                    GetString(930, QStringLiteral("Wollen Sie sie überschreiben?")),
                Icon::None, Buttons::YesNo) == Answer::Yes)
            break;
    }
    PlaylistWriter writer(path);
    if (!writer.open()) {
        ErrPair err{75, writer.errorString()};
        logError(err, QStringLiteral("Sub"), QStringLiteral("CreatePlayList"));
        return;
    }
    // Stays true only while every step succeeds. The call stands before the && each time, so later
    // paths are still added after a failure and finish runs in any case.
    bool written = true;
    qint32 rows = 0;
    // Counted before the run, because the run moves through the rows itself.
    const qint32 selected = selectedRowCount();
    runOverSelectedRows(GetString(931, QStringLiteral("Hinzufügen")),
                        GetString(932, QStringLiteral(" von ")), [&] {
                            // Entries without a path count too, as this number is compared with
                            // the selection to notice a Cancel. With ten rows selected and two of
                            // them without a path, it still reaches 10 while eight paths are
                            // written.
                            ++rows;
                            if (m_rec.Dateipfad.isEmpty())
                                return;
                            written = writer.addPath(m_rec.Dateipfad) && written;
                            pump();
                        });
    written = writer.finish() && written;
    if (!written) {
        ErrPair err{75, writer.errorString()};
        logError(err, QStringLiteral("Sub"), QStringLiteral("CreatePlayList"));
        return;
    }
    // A run the user cancelled wrote only part of the rows: it is not
    // reported as created.
    if (rows < selected)
        return;
    if (message(
            GetString(1245,
                      QStringLiteral(
                          "Die Playlist mit den selektierten Songs wurde erfolgreich erstellt.")) +
                QLatin1Char('\n') +
                GetString(1246, QStringLiteral("Wollen Sie die Playlist jetzt öffnen?")),
            Icon::Question, Buttons::YesNo) != Answer::Yes)
        return;
    if (!PlayerLayer::openWithDefault(path))
        message(
            GetString(
                1247,
                QStringLiteral(
                    "Es ist kein Standardplayer mit der erstellten Playlist (*.m3u) verknüpft.")) +
                QLatin1Char('\n') +
                GetString(1248, QStringLiteral("Die Playlist kann daher nicht abgespielt werden.")),
            Icon::Information);
}

// Opens the folder that holds the file. Only hard disks and network drives are allowed; for other
// sources, or without a path, the user is told so.
void ctlAudio::mnuAudioFileFunctionsNav2Folder_Click()
{
    const QString source = markedValue(ma2_strQuelle);
    if ((!sameText(source, g_strDeviceTypNetzlaufwerk) &&
         !sameText(source, g_strDeviceTypFestplatte)) ||
        m_rec.Dateipfad.isEmpty()) {
        message(GetString(823, QStringLiteral("Die gewählte Datei liegt nicht auf einer der "
                                              "lokalen Festplatten oder einem Netzlaufwerk.")) +
                    QStringLiteral("\n\n") +
                    GetString(824, QStringLiteral("Die Navigation zu Ordnern auf CD-ROMs oder "
                                                  "sonstigen Laufwerken wird nicht unterstützt!")),
                Icon::Information);
        return;
    }
    // absolutePath leaves out the file name, so the folder is opened and not the file.
    PlayerLayer::openOrTell(QUrl::fromLocalFile(QFileInfo(m_rec.Dateipfad).absolutePath()));
}

// ------------------------------------------------------------------ shop links

QString ctlAudio::OptimizeAlbumTitle(QString &strAlbumTitle)
{
    // "Vol" goes only as a word of its own, so Revolution and Volume stay.
    static const QRegularExpression marks[] = {
        QRegularExpression(QStringLiteral("\\bVol\\."), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("\\bVol\\b"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("CD1"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("CD 1"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("CD2"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("CD 2"), QRegularExpression::CaseInsensitiveOption),
    };
    // Changes the caller's string as well as returning it. "Vol." is removed before "Vol", or its
    // dot would stay behind. The spaces around removed parts remain: "Best Vol. 2 CD1 (Live)" ends
    // as "Best", two spaces, "2" and two more spaces.
    for (const QRegularExpression &mark : marks)
        strAlbumTitle.remove(mark);
    // Removes the first part in brackets, and the same text wherever else it occurs. An opening
    // bracket without a closing one after it stays. The part ends at the first closing bracket, so
    // "(a (b) c)" leaves " c)".
    const qsizetype open = strAlbumTitle.indexOf(QLatin1Char('('));
    if (open >= 0) {
        const qsizetype close = strAlbumTitle.indexOf(QLatin1Char(')'), open + 1);
        if (close > open) {
            const QString part = strAlbumTitle.mid(open, close - open + 1);
            strAlbumTitle.remove(part, Qt::CaseInsensitive);
        }
    }
    return strAlbumTitle;
}

// Builds the address for one of the three shop commands. Ordering an album is the starting point;
// a download changes partner and mode, and the artist's albums change only the search word.
QString ctlAudio::shopAddress(ShopCommand command)
{
    const bool german = g_strDBLanguage == QLatin1String("DE");
    // An empty setting counts as missing and gives the fallback.
    auto setting = [](const char *key, const char *fallback) {
        const QString v = Services::settings().text(AppNames::Tavlin, AppNames::ProgrammSettings,
                                                    QString::fromLatin1(key));
        return v.isEmpty() ? QString::fromLatin1(fallback) : v;
    };
    QString affiliate = setting("ShopAffiliateBuy", "Amazon");
    QString mode = QStringLiteral("Buy");
    QString album = markedValue(ma2_strAlbum);
    // An album that is not in the lookup list has no mark, so the text of the combo is used.
    // Cleaning up the title then works on this local copy, and the panel is not changed.
    if (album.isEmpty())
        album = cboAlbum->currentText();
    QString keyword = OptimizeAlbumTitle(album);
    if (command == ShopCommand::DownloadAlbum) {
        affiliate = german ? setting("ShopAffiliateDownloadDE", "Musicload")
                           : setting("ShopAffiliateDownload", "iTunes");
        mode = QStringLiteral("Download");
    } else if (command == ShopCommand::ArtistAlbums) {
        keyword = cboInterpret->currentText();
    }
    // Without a user object this and the country below are empty, and the address is built all the
    // same.
    const QString guid = g_objUser ? g_objUser->GUID() : QString();
    const ServiceAddress::Identity who;
    // The values are encoded, so an album title cannot change the address.
    return ServiceAddress::request(
        QStringLiteral("AffiliateRedirect.aspx"),
        {{QStringLiteral("ID"), ServiceAddress::idFromGuid(guid)},
         {QStringLiteral("Version"),
          QString::number(who.major) + QLatin1Char('.') + QString::number(who.minor)},
         {QStringLiteral("Country"), g_objUser ? g_objUser->Land() : QString()},
         {QStringLiteral("Affiliate"), affiliate},
         {QStringLiteral("Mode"), mode},
         {QStringLiteral("Language"), german ? QStringLiteral("DE") : QStringLiteral("EN-US")},
         {QStringLiteral("Search"), QStringLiteral("Music")},
         {QStringLiteral("Keyword"), keyword}});
}

// ------------------------------------------------------------------ covers

void ctlAudio::SetOrDeleteCoverLink(bool blnSet, const QString &strCoverID)
{
    // Sets or removes the cover link of all selected entries directly in the database. Only
    // removing asks first. The edit mode of the panel plays no part, unlike in the cover menu of
    // the details.
    const QStringList ids = selectedIDs();
    if (ids.isEmpty())
        return;
    if (!blnSet) {
        const QString question =
            ids.size() == 1
                ? GetString(935, QStringLiteral("Wollen Sie die Verknüpfung zum Cover \"")) +
                      m_rec.CoverName + GetString(936, QStringLiteral("\" wirklich löschen?"))
                : GetString(937, QStringLiteral(
                                     "Wollen Sie die Verknüpfung zu den Covern wirklich löschen?"));
        if (message(question, Icon::None, Buttons::YesNo) != Answer::Yes)
            return;
    }
    // Pending edits must be stored first, because the current entry is loaded anew after the run
    // and they would be lost. If they cannot be stored, no link is changed.
    if (!savePendingBeforeRun())
        return;
    // Each row in a transaction of its own: the rows done before a Cancel
    // or a failure keep their new link; the grid is read again and the
    // entry that was current loaded anew.
    SelectedRowsRun::Options options;
    options.title = GetString(938, QStringLiteral("FastChange"));
    options.ofWord = GetString(939, QStringLiteral(" von "));
    options.connection = g_conMainDB;
    options.firstWait = 1500;
    SelectedRowsRun runner(this);
    // An empty ID is what tells the store to remove the link, so whatever ID was passed along is
    // ignored when deleting.
    const QString cover = blnSet ? strCoverID : QString();
    const SelectedRowsRun::Result result =
        runner.run(ids, options, [&cover](const QString &id, ErrPair &err) {
            return AudioStore::setCoverLink(id, cover, err);
        });
    if (!result.ok()) {
        ErrPair err = result.err;
        logError(err, QStringLiteral("Sub"), QStringLiteral("SetOrDeleteCoverLink"));
    }
}

// Checks a picture file, stores it for the current entry at once and shows it. True is also
// returned when there is no file to take, so callers cannot conclude from it that a picture was
// stored; false means that the picture was refused or could not be saved.
bool ctlAudio::AddVorschaucover(const QString &strFilePath, bool blnSkipSizeWarning, ErrPair &err)
{
    err.clear();
    if (strFilePath.isEmpty() || !QFileInfo(strFilePath).isFile())
        return true;
    // The content tells the format (JPEG, PNG or GIF, as the refusal says),
    // whatever the name ends in.
    PreviewCoverStore::Picture picture;
    switch (PreviewCoverStore::read(strFilePath, picture, err)) {
    case PreviewCoverStore::Read::NoFile:
        return true;
    case PreviewCoverStore::Read::NotAPicture:
        err.lngErrNo = 481;
        err.strErrDescr =
            GetString(56010, QStringLiteral("Die gewählte Datei ist kein Bild im Format JPEG, PNG "
                                            "oder GIF und wurde nicht als Vorschaucover "
                                            "übernommen.")) +
            QLatin1Char('\n') + QDir::toNativeSeparators(strFilePath);
        // The user's choice, not a fault of the program: said, not logged.
        message(err.strErrDescr, Icon::Warning);
        return false;
    case PreviewCoverStore::Read::Failed: {
        // A file too large is said; one that cannot be opened is logged.
        const bool tooLarge = err.lngErrNo == 7;
        if (tooLarge)
            message(err.strErrDescr, Icon::Warning);
        // Both kinds of failure go to the log, the large file in addition to its message.
        logError(err, QStringLiteral("Function"), QStringLiteral("AddVorschaucover"));
        return false;
    }
    case PreviewCoverStore::Read::Ok:
        break;
    }
    // The warning starts above 180 pixels on either side: 200x90 is reported, 180x180 is not. It
    // only informs, and the picture is stored anyway. During a CDDB query or while several entries
    // are saved it is left out, as it would interrupt the run.
    if (!blnSkipSizeWarning) {
        const QSize size = picture.size;
        if ((size.width() > 180 || size.height() > 180) && !mblnCDDBQueryRunning &&
            !mblnMultiChangeSaving)
            message(
                GetString(940,
                          QStringLiteral(
                              "Das gewählte Vorschaucover ist deutlich größer als 90x90 Pixel.")) +
                    QLatin1Char('\n') +
                    GetString(941, QStringLiteral("Dies kann die Datenbankgröße unnötig steigern "
                                                  "und die Performance verschlechtern.")) +
                    QStringLiteral("\n\n") +
                    GetString(942, QStringLiteral("Verwenden Sie daher als Vorschaucover keine "
                                                  "echten Covers aus der Coververwaltung!")),
                Icon::Information);
    }
    // The database comes first. If it fails, the record and the panel keep the old picture and
    // still agree with what is stored.
    if (!AudioStore::setPreviewCover(mstrCurrentID, picture.bytes, err)) {
        logError(err, QStringLiteral("Function"), QStringLiteral("AddVorschaucover"));
        return false;
    }
    m_rec.Vorschaucover = picture.bytes;
    // Decoded when the panel is painted, at the panel's size.
    imgCoverVorschau->setPicture(picture.bytes);
    return true;
}

// Asks no question; mnuVorschaucoverDelete_Click does that before the call. The copy in the record
// is cleared only if the store reported success and the entry is not write-protected.
void ctlAudio::DeleteVorschaucover()
{
    ErrPair err;
    if (!AudioStore::clearPreviewCover(mstrCurrentID, err))
        logError(err, QStringLiteral("Sub"), QStringLiteral("DeleteVorschaucover"));
    else if (!m_rec.Schreibgeschützt)
        m_rec.Vorschaucover.clear();
    imgCoverVorschau->clearPicture();
}

// Lets the user pick a picture for the current entry. The dialog keeps a folder for pictures apart
// from that for music.
void ctlAudio::mnuVorschaucoverAdd_Click()
{
    const QString path = chooseFile(
        false,
        GetString(838, QStringLiteral("Bitte wählen Sie ein Vorschaucover aus (ca. 90x90 Pixel).")),
        GetString(839, QStringLiteral("Vorschaucover")) +
            QStringLiteral(" (*.jpg,*.gif,*.png)|*.jpg;*.jpeg;*.gif;*.png"),
        AppFolders::FileKind::Pictures);
    if (path.isEmpty())
        return;
    // A picture that was not taken (too large, unreadable) changes nothing,
    // in multi-change mode neither: the rows keep their own covers.
    ErrPair err;
    if (!AddVorschaucover(path, false, err))
        return;
    mblnDataChanged = true;
    // The path is handed over and not the picture itself, so the file has to stay where it is
    // until changes to several entries are saved.
    LogMultiChangings(SlotVorschaucover, path);
}

void ctlAudio::mnuVorschaucoverDelete_Click()
{
    if (message(GetString(840, QStringLiteral("Wollen Sie das Vorschaucover wirklich löschen?")),
                Icon::None, Buttons::YesNo) != Answer::Yes)
        return;
    DeleteVorschaucover();
    mblnDataChanged = true;
    LogMultiChangings(SlotVorschaucover, QString());
}

// ------------------------------------------------------------------ batch update

void ctlAudio::batchNewNumber(const BatchChoices &choices, bool &blnStop)
{
    // Gives the entry or album in the panel its next number. The number is only put into the
    // field; storing it is left to the following save.
    QString number;
    if (g_objUser && g_objUser->AutoCreateCDNumbersFromBlocks()) {
        qint32 generated = -1;
        ErrPair err;
        if (!NumberBlockWizzard().GenerateNumberFromBlock(choices.intNumberBlockID, generated, 1,
                                                          err)) {
            // A block that yields no number ends the whole batch, since the following steps would
            // fail in the same way.
            blnStop = true;
            return;
        }
        number = QString::number(generated);
    } else {
        // Takes the highest number plus one and looks only at values that are numeric. With 7, 12
        // and "A3" in the table the result is 13. If the table gives no value, the fallback "1" is
        // used.
        number =
            GetDBValueDirect(QStringLiteral("SELECT Max(CLng(CDNr))+1 AS [Max] FROM tblCDNr WHERE "
                                            "IsNumeric(CDNr)"),
                             QStringLiteral("1"), 0);
    }
    cboCDNr->setEditText(number);
}

// One step of the batch for what the panel shows, either a single entry or several under
// MultiChange. Only the options 1 (preview cover) and 3 (number) do anything here; blnStop is set
// only by the numbering.
void ctlAudio::batchStep(const BatchChoices &choices, bool &blnStop)
{
    // Read-only entries are passed over.
    if (m_rec.Schreibgeschützt)
        return;
    if (choices.intBatchOption == 1) {
        QString album = markedValue(ma2_strAlbum);
        SearchVorschaucoverOnline(album, true, true);
    } else if (choices.intBatchOption == 3) {
        batchNewNumber(choices, blnStop);
    }
}

// Runs the batch the wizard describes. It locks the tree, narrows the entries by a condition, and
// then works either row by row or album by album. True also covers a cancelled wizard, an empty
// result and a run ended early; false is left for errors, which err describes.
bool ctlAudio::BatchUpdate(ErrPair &err)
{
    err.clear();
    mblnESCAbort = false;
    BatchChoices choices;
    // Proposes to the wizard that only the current selection be worked on if a filter is active;
    // the wizard can change this.
    choices.blnBatchOnlySelection =
        m_recordSet.Filter() != QLatin1String("0") && !m_recordSet.Filter().isEmpty();
    if (!batchWizardHook() || !batchWizardHook()(choices))
        return true;

    bool locked = false;
    // False locks the tree and the tabs, and true releases them again in finish.
    emit DisableTreeAndRegister(locked);
    bool result = false;
    bool stopped = false;
    // Every way out from here on has to call this first, or the tree stays locked and the status
    // text remains.
    auto finish = [&] {
        QString empty;
        emit SetCurrentStatusInfo(empty);
        bool unlocked = true;
        emit DisableTreeAndRegister(unlocked);
        pump();
    };
    auto nothingToDo = [&] {
        message(GetString(885, QStringLiteral(
                                   "Für den aktiven Filter und Ihre Batch-Einstellungen sind keine "
                                   "Daten vorhanden, welche verarbeitet werden können.")) +
                    QLatin1Char('\n') +
                    GetString(886, QStringLiteral("Evtl. sind bereits alle entsprechenden "
                                                  "Datensätze auf dem aktuellen Stand.")),
                Icon::Information);
    };

    if (!choices.blnBatchOnlySelection)
        returnToWholeCategory();
    pump();
    // Option 0 means that the wizard came back without a choice; this is logged as an error, as in
    // ShowCoverVerknüpfung.
    if (choices.intBatchOption == 0) {
        err.lngErrNo = 12345;
        err.strErrDescr = GetString(
            894, QStringLiteral("NoOption wurde im BatchUpdate-Assistenten zurückgegeben!"));
        logError(err, QStringLiteral("Function"), QStringLiteral("BatchUpdate"));
        finish();
        return false;
    }
    // This option starts an import or a search for entries with missing files. It needs no
    // condition and no loop, and goes straight to the closing save and message.
    if (choices.intBatchOption == 2) {
        if (choices.intAudioSubTask == 1) {
            if (g_objUser)
                g_objUser->setAutoImportSetting(1);
            CreateNew(3);
        } else if (choices.intAudioSubTask == 2) {
            emit StartSearchNoLinkEntries();
        }
    } else if (choices.intBatchOption == 1 || choices.intBatchOption == 3) {
        // The filter of the current tree node, unless it is a full statement.
        SqlCondition filter;
        // The condition is kept in two forms: filter holds the SQL with its bound values for the
        // queries, and this keeps the text as the tree gave it.
        QString usedNodeFilter;
        if (choices.blnBatchOnlySelection) {
            QString nodeFilter;
            emit GetCurrentTreeNodeSQLFilter(nodeFilter);
            // Interactive criteria get their values from the user first;
            // criteria whose values were not given are not applied.
            if (std::unique_ptr<CategorySearch> search = createCategorySearch(this)) {
                if (!search->ReplaceSQLFilterPlaceholder(nodeFilter)) {
                    finish();
                    return true;
                }
            }
            if (!nodeFilter.isEmpty() &&
                !nodeFilter.contains(QLatin1String("SELECT ID,"), Qt::CaseInsensitive)) {
                filter = FixFilterSQL4DQE(nodeFilter);
                usedNodeFilter = nodeFilter;
            }
        }
        // The same condition as criteria for the tree node.
        QString criteriaText = filter.sql.isEmpty() ? QString() : usedNodeFilter;
        // Extends both forms together, so that the queries and the tree node mean the same
        // entries. The old criteria go into brackets: "A OR B" followed by "C" becomes "(A OR B)
        // AND C". Without the brackets the new condition would apply to B alone.
        auto append = [&](const QString &condition) {
            filter = FixAndAppendWhereClause(filter, condition);
            criteriaText = criteriaText.isEmpty()
                               ? condition.trimmed()
                               : QLatin1Char('(') + criteriaText + QStringLiteral(") AND ") +
                                     condition.trimmed();
        };
        if (choices.intBatchOption == 1) {
            // Limits the search to entries that have no preview cover yet, so existing pictures
            // are not replaced.
            append(
                QStringLiteral(" ID IN (SELECT ID FROM tblAudioMain WHERE Vorschaucover IS NULL)"));
        } else if (choices.blnKeepCurrentNumbers) {
            // With the current numbers kept, only entries without a number are left to work on.
            append(QLatin1Char(' ') +
                   VirtualColumnName(QStringLiteral("CDNr"), QStringLiteral("Audio")) +
                   QStringLiteral(" IS NULL"));
        } else {
            // Numbers are given anew: the old ones of all entries that meet the condition are
            // reset before the first step. From here on the entries have no number until the run
            // reaches them.
            if (!AudioStore::resetCDNumbers(filter.sql, filter.values, err)) {
                logError(err, QStringLiteral("Function"), QStringLiteral("BatchUpdate"));
                finish();
                return false;
            }
            // The number list still holds the values just reset and has to be read again before
            // the panel uses it.
            reloadLookup(AudioLookup::CDNr);
        }
        // Two ways to run: over single entries, each a step of its own, or over albums, where all
        // tracks of one album are changed in one step.
        if (!choices.blnBatchCDList) {
            // Only these cases have added a condition that the tree must show. After a reset the
            // grid already stands on the right entries.
            if (choices.intBatchOption == 1 || choices.blnKeepCurrentNumbers) {
                // The tree shows the rows to work on.
                QString node = QStringLiteral("Audio.User");
                QString criteria = criteriaText;
                emit SelectSpecialTreeNode(node, criteria);
                pump();
            }
            // In this mode the wizard's strSQLQuery names a grid column, whereas the album mode
            // takes it as a query. An unknown column gives column 1. The sorting matters beyond
            // display, because new numbers are given in the order of the rows.
            const qint32 col = qMax<qint32>(1, GetColPosFromName(choices.strSQLQuery, m_grid));
            mlngSortCol = mlngSortColSel = col;
            mstrSortOrder = QStringLiteral("ASC");
            RestoreGridSort();
            SelectAllEntrys();
            const QStringList ids = selectedIDs();
            if (ids.isEmpty()) {
                nothingToDo();
                finish();
                return true;
            }
            BatchRunner::Hooks hooks;
            // Reports a press of Escape once and clears the flag, so that it does not stop a later
            // run as well.
            hooks.escape = [this] {
                if (!mblnESCAbort)
                    return false;
                mblnESCAbort = false;
                return true;
            };
            hooks.status = [this](const QString &text) {
                QString status = text;
                emit SetCurrentStatusInfo(status);
            };
            hooks.pump = pump;
            hooks.wait = [](int ms) { Services::events().wait(ms); };
            // The row is looked up by ID for every step, since saving an entry can move the rows
            // of the grid.
            hooks.select = [this](const QString &id) {
                qint32 row = 0;
                GetRowFromID(row, id);
                SelSpezificRow(row);
            };
            hooks.connection = m_recordSet.connection();
            hooks.work = [&](const QString &) {
                bool stop = false;
                batchStep(choices, stop);
                // Turns the stop flag of a step into the end of the run.
                return stop ? BatchRunner::Step::End : BatchRunner::Step::Next;
            };
            const BatchRunner::Outcome outcome = BatchRunner::run(
                ids,
                {GetString(891, QStringLiteral("Batch-Update (")),
                 GetString(892, QStringLiteral(" von ")), GetString(893, QStringLiteral(")"))},
                hooks);
            // A step ended the run itself: the method leaves without the closing save and message.
            // A stop by the user takes the other way, through both of them.
            if (outcome == BatchRunner::Outcome::Ended) {
                finish();
                return true;
            }
            stopped = outcome == BatchRunner::Outcome::Stopped;
        } else {
            qint32 total = 0, ignored = 0;
            ErrPair countErr;
            // The number of all entries in the table, used below to notice an album selection that
            // covers everything.
            GetEntryCounts(total, ignored,
                           QStringLiteral("SELECT COUNT(ID) AS [Counted] FROM tblAudioMain"),
                           QString(), false, countErr);
            // Audio CDs and digital albums together give 3 and audio CDs alone 1; every other
            // combination gives 2.
            const int mode = choices.blnBatchOnlyAudioCDList && choices.blnBatchAlsoDigitalCDList
                                 ? 3
                                 : (choices.blnBatchOnlyAudioCDList ? 1 : 2);
            const QString albumList = choices.strSQLQuery.isEmpty()
                                          ? qryCDListe(mode, choices.intBatchDigitalCDListMin)
                                          : choices.strSQLQuery;
            const QString where =
                filter.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter.sql;
            const QString albumCount =
                GetDBValueDirect(QStringLiteral("SELECT COUNT(*) FROM ") +
                                     qryCDListe(mode, choices.intBatchDigitalCDListMin) + where,
                                 QStringLiteral("0"), 0, filter.values);
            QString status = GetString(877, QStringLiteral("Batch-Update (0 von ")) + albumCount +
                             GetString(878, QStringLiteral(")"));
            emit SetCurrentStatusInfo(status);
            // The false argument keeps Qt from opening the connection here; it has to be open
            // already.
            QSqlQuery albums(QSqlDatabase::database(g_conMainDB, false));
            albums.setForwardOnly(true);
            const QString cdFlag =
                VirtualColumnName(QStringLiteral("IstCD"), QStringLiteral("Audio"));
            if (!albums.prepare(QStringLiteral("SELECT * FROM ") + albumList + where)) {
                err.lngErrNo = 3001;
                err.strErrDescr = albums.lastError().text();
                logError(err, QStringLiteral("Function"), QStringLiteral("BatchUpdate"));
                finish();
                return false;
            }
            // The values are bound by position, so they must keep the order of the placeholders in
            // the condition.
            for (const QVariant &v : filter.values)
                albums.addBindValue(v);
            if (!albums.exec()) {
                err.lngErrNo = 3001;
                err.strErrDescr = albums.lastError().text();
                logError(err, QStringLiteral("Function"), QStringLiteral("BatchUpdate"));
                finish();
                return false;
            }
            // The album keys first: the tree selections below re-query the grid.
            QList<QPair<QString, bool>> rows;
            const int idxCol = albums.record().indexOf(QStringLiteral("IDx"));
            // A list without this column gives -1, and all its albums are then treated as digital
            // ones.
            const int flagCol = albums.record().indexOf(cdFlag);
            while (albums.next())
                rows.append({albums.value(idxCol).toString(),
                             flagCol >= 0 && albums.value(flagCol).toInt() != 0});
            // Releases the result before the loop below sends other statements over the same
            // connection.
            albums.finish();
            if (rows.isEmpty()) {
                nothingToDo();
                finish();
                return true;
            }
            qint32 i = 0;
            for (const auto &album : rows) {
                // Tested before each album, so an album that has been started is not left half
                // done by this check.
                if (mblnESCAbort) {
                    mblnESCAbort = false;
                    stopped = true;
                    break;
                }
                QString node = QStringLiteral("Audio.User");
                // Finds the tracks of the album from the one key the list gives. For an audio CD
                // these are the entries with the same album and the same table of contents as that
                // entry; for a digital album the ungrouped list supplies them by IDx.
                const QString albumTracks =
                    album.second
                        ? QStringLiteral(
                              "ID IN(SELECT tblAudioMain_Ungrouped.ID FROM tblAudioMain INNER JOIN "
                              "tblAudioMain AS tblAudioMain_Ungrouped ON tblAudioMain.nAlbum = "
                              "tblAudioMain_Ungrouped.nAlbum WHERE "
                              "tblAudioMain_Ungrouped.AudioCDToc=tblAudioMain.AudioCDToc AND "
                              "tblAudioMain.ID=") +
                              album.first + QLatin1Char(')')
                        : QStringLiteral("ID IN(SELECT ID FROM ") +
                              qryCDListeDigital_Ungrouped(choices.intBatchDigitalCDListMin) +
                              QStringLiteral(" WHERE IDx=") + album.first + QLatin1Char(')');
                // The node gets the album's keys: plain criteria that every
                // filter of the grid understands.
                const QString keys = LoadmSelection(
                    QStringLiteral("SELECT ID FROM tblAudioMain WHERE ") + albumTracks,
                    QStringLiteral(","));
                // If no keys come back, the album's own key stands in, because an empty "IN ()" is
                // no valid SQL.
                QString albumFilter = QStringLiteral("ID IN (") +
                                      (keys.isEmpty() ? album.first : keys) + QLatin1Char(')');
                emit SelectSpecialTreeNode(node, albumFilter);
                pump();
                // The pauses with event handling around them let the tree and the grid follow the
                // new node, and let a press of Escape arrive, before the rows are selected.
                Services::events().wait(500);
                pump();
                ++i;
                status = GetString(879, QStringLiteral("Batch-Update (")) + QString::number(i) +
                         GetString(880, QStringLiteral(" von ")) + albumCount +
                         GetString(881, QStringLiteral(")"));
                emit SetCurrentStatusInfo(status);
                pump();
                Services::events().wait(500);
                pump();
                SelectAllEntrys();
                const qint32 selected = selectedRowCount();
                // A selection as large as the whole table suggests that the album's filter did not
                // take effect, and the step would then change every entry. A table with 50 entries
                // or fewer goes on without a question; from 51 on the user decides.
                if (selected == total) {
                    if (mblnESCAbort) {
                        stopped = true;
                        break;
                    }
                    if (selected > 50 &&
                        message(
                            GetString(882,
                                      QStringLiteral("Es wurden mehr als 50 Datensätze für einen "
                                                     "einzigen Batch-Schritt selektiert.")) +
                                QLatin1Char('\n') +
                                GetString(
                                    883, QStringLiteral("Möglicherweise handelt es sich hierbei um "
                                                        "eine Fehlauswahl (z.B. ausgelöst durch "
                                                        "Abbruch der Datenbankverbindung)!")) +
                                QStringLiteral("\n\n") +
                                GetString(884,
                                          QStringLiteral(
                                              "Soll das Batch-Update jetzt abgebrochen werden "
                                              "(empfohlen wenn Auswahl alle Datensätze umfasst)?")),
                            Icon::Question, Buttons::YesNo) == Answer::Yes) {
                        stopped = true;
                        break;
                    }
                }
                // Puts all tracks of the album under one change, so the step below runs once and
                // gives the whole album a single number or cover.
                MultiChange();
                bool stop = false;
                batchStep(choices, stop);
                // As in the row mode, a step that ends the run leaves without the closing message.
                if (stop) {
                    finish();
                    return true;
                }
            }
        }
    }
    // Stores what the last step left in the panel; no further row follows that would cause it to
    // be saved.
    SaveChanges();
    // After a stop by the user the word for success is left out of the sentence.
    message(GetString(895, QStringLiteral("Die Batch-Updates wurden ")) +
                (stopped ? QString() : GetString(896, QStringLiteral("erfolgreich "))) +
                GetString(897, QStringLiteral("beendet.")),
            Icon::None);
    result = true;
    finish();
    return result;
}
