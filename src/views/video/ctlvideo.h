#pragma once

#include "db/dbconnection.h"

#include "common/lookuplists.h"
#include "lending/lendingdialoghooks.h"
#include "views/categoryviewbase.h"
#include "views/multichangelog.h"
#include "views/ratingbar.h"
#include "views/reportcommands/reportcommands.h"
#include "views/video/videolookupcontrol.h"
#include "views/video/videorecord.h"
#include "views/video/videostore.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class VerleihManager;
class VideoPortablePlayers;
struct VideoTakeOver;
class ctlOrvane;
class MenuControlArray;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class PreviewCoverLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

// The video view: the grid of tblVideoMain's entries over the category-view
// base, and the detail panel of the current entry on four pages, which the
// user edits (many-valued lists, medium and source included), saves, undoes
// and deletes.
class ctlVideo : public CategoryViewBase
{
    Q_OBJECT

public:
    // Print, export and report templates (shared with the other report views).
    bool DatenExport(qint16 &intExportType, QString &strSavedFileName) override;
    bool PrintCurrentData(QObject *LL11Report) override;
    bool EditPrintTemplates(QObject *LL11Report) override;

    explicit ctlVideo(QWidget *parent = nullptr);
    ~ctlVideo() override;

    bool InitWithValues(const QString &strSQLStatement, const QVariantList &values, ErrPair &err,
                        bool blnDoNotUseBaseSort = false, bool blnDoNotRestartDBConnection = false,
                        bool blnIsMyDVDArea = false) override;
    bool Terminate(bool blnIsUnexpectedTerminate, ErrPair &err) override;
    using CategoryView::Terminate;
    bool CreateNew(qint16 intNewOption, NewEntryRequest &request) override;
    using CategoryView::CreateNew;
    void SaveChanges() override;
    void UndoChanges() override;
    // The filter editor and the quick search over the films, through the
    // views' shared search.
    void Search(const QString &strNodeFilterName, const QString &strNodeFilterInXML,
                bool blnCreateFilter) override
    {
        openFilterEditor(QStringLiteral("Video"), g_conMainDB, strNodeFilterName,
                         strNodeFilterInXML, blnCreateFilter);
    }
    bool FastSearch(QString &strUserNodeTag, bool &blnSelectNode, ErrPair &err) override
    {
        return openQuickSearch(QStringLiteral("Video"), g_conMainDB, strUserNodeTag,
                               blnSelectNode, err);
    }
    void CheckSchreibschutz(bool blnExternalCall = false) override;
    void SaveGridColWidth() override;
    void EnableFileDeleting(bool blnEnabled) override;
    void setESCAbort(bool blnAbort) override { mblnESCAbort = blnAbort; }

    GridRecordSet *VideoData() { return GridData(); }
    QString Name() const { return QStringLiteral("ctlVideo"); }

    // Deletes the selected entries, with their files when blnWithFile.
    void DeleteSelected(bool blnWithFile);
    // Saves the current entry; false when the save failed (the edits stay).
    void SaveCurrentData() override { saveCurrentEntry(); }
    // Saves the panel's entry; the grid is read again afterwards with the
    // cursor on selectID (the saved entry when empty).
    bool saveCurrentEntry(const QString &selectID = QString());
    QWidget *fieldWidget(const QString &column) const override;

    // Medium groups.
    static bool IsDiscMedium(const QString &medium);
    static bool IsFileMedium(const QString &medium);
    static qint32 GetSeconds(const QString &strTime);
    static QString GetTime(qint32 lngSeconds);

    // State for the host and tests.
    bool dataChanged() const { return mblnDataChanged; }
    bool detailsDisabled() const { return mblnDetailsDisabled; }
    bool detailsVisible() const { return mblnDetailsVisible; }
    bool isDVD() const { return mblnIsDVD; }
    bool isVideoTape() const { return mblnIsVideoTape; }
    QString currentID() const { return mstrCurrentID; }
    const VideoRecord &currentEntry() const { return m_rec; }
    QMenu *gridMenu() const { return mnuVideo; }
    void setDetailsVisible(bool visible);
    // Opens the grid menu as a right click on the grid does.
    void EnableGridMenueForClick();

    // The values shown in a many-valued list box.
    QStringList listValues(VideoList list) const;
    // The add button of a list with the text in its combo box.
    void addToList(VideoList list);
    // The list menu's commands on a list.
    void removeFromList(VideoList list, int row);
    void removeAllFromList(VideoList list);

    // The loaded lending of the current entry (null when it is not lent),
    // and a lending or return the user entered, written with the next save.
    const VerleihManager *loadedLending() const { return mobjVerleihManager.get(); }
    const VerleihManager *pendingLending() const { return mobjNewVerleihManager.get(); }
    void setPendingLending(std::unique_ptr<VerleihManager> lending);

    // Files dropped on the trailer box.
    void txtTrailer_OLEDragDrop(const QMimeData *data);
    // Chooses the trailer file in a file dialog.
    void imgTrailerDragDrop_DblClick();

    // Choosing a medium or source by its list row (-1 none).
    void mnuMediumFill_Click(int Index);
    void mnuQuelleFill_Click(int Index);
    void mnuMediumRemoveSelection_Click();
    // The tip shown while the scroll box is dragged: the record at the top.
    QString scrollTipText(qint32 lngRow) const;
    // Enlarges the content box over the extras box, or back.
    void cmdInhaltMinMax_Click();
    void mnuQuelleRemoveSelection_Click();

    // The panel's controls (named as the form names them).
    ctlOrvane *ctlOrvaneHeader = nullptr;
    QToolButton *picMinimize = nullptr;
    QToolButton *picMaximize = nullptr;
    QCheckBox *chkSchreibschutz = nullptr;
    QTabWidget *tabDetails = nullptr;
    QLineEdit *txtTitel = nullptr;
    QComboBox *cboGenre = nullptr;
    QComboBox *cboFSK = nullptr;
    QCheckBox *chkIndiziert = nullptr;
    QPlainTextEdit *txtInhalt = nullptr;
    QPlainTextEdit *txtExtras = nullptr;
    QLineEdit *txtOriginaltitel = nullptr;
    QLineEdit *txtLänge = nullptr;
    QComboBox *cboJahr = nullptr;
    QLineEdit *txtFilmNr = nullptr;
    QLineEdit *txtEAN = nullptr;
    PreviewCoverLabel *imgCoverVorschau = nullptr;
    QComboBox *cboAuswahl[VideoListCount] = {};
    QToolButton *cmdAdd[VideoListCount] = {};
    QListWidget *lstListe[VideoListCount] = {};
    QGroupBox *fraDateiEigenschaften = nullptr;
    QGroupBox *fraDVDEigenschaften = nullptr;
    QLineEdit *txtMediumName = nullptr;
    QLineEdit *txtAnzahlCDs = nullptr;
    QLineEdit *txtDateiName = nullptr;
    QLineEdit *txtDateiPfad = nullptr;
    QLineEdit *txtDateigrösse = nullptr;
    QComboBox *cboDVDTyp = nullptr;
    QComboBox *cboRegionalCode = nullptr;
    QComboBox *cboTVNorm = nullptr;
    QLineEdit *txtDVDVö = nullptr;
    QComboBox *cboVerpackung = nullptr;
    QToolButton *imgMedium = nullptr;
    QToolButton *imgQuelle = nullptr;
    QWidget *DetailsMover02 = nullptr;
    QWidget *DetailsMover03 = nullptr;
    QComboBox *cboVideoCodec = nullptr;
    QLineEdit *txtBitrate = nullptr;
    QComboBox *cboFrameRate = nullptr;
    QComboBox *cboAuflösung = nullptr;
    QComboBox *cboAudioCodec = nullptr;
    QComboBox *cboAudioBitrate = nullptr;
    QComboBox *cboFrequenz = nullptr;
    QLineEdit *txtKanäle = nullptr;
    QPlainTextEdit *txtBemerkung = nullptr;
    QComboBox *cboStandort = nullptr;
    QLineEdit *txtTrailer = nullptr;
    QToolButton *imgTrailerDragDrop = nullptr;
    QLabel *lblCovereintrag = nullptr;
    QComboBox *cboVerliehen = nullptr;
    QLabel *lblVerliehenAn = nullptr;
    QLabel *lblVerliehenAm = nullptr;
    QLabel *lblVerliehenBis = nullptr;
    QComboBox *cboStatus = nullptr;
    RatingBar *prgBewertungFilm = nullptr;
    RatingBar *prgBewertungBild = nullptr;
    RatingBar *prgBewertungTon = nullptr;
    RatingBar *prgBewertungExtras = nullptr;
    QLabel *lblBewertungEinheit[4] = {};
    QLineEdit *txtErfasstAm = nullptr;
    QLabel *lblNoEntriesFound = nullptr;

    QMenu *mnuMedium = nullptr;
    QMenu *mnuQuelle = nullptr;
    MenuControlArray *mnuMediumFill = nullptr;
    MenuControlArray *mnuQuelleFill = nullptr;
    QAction *mnuMediumRemoveSelection = nullptr;
    QToolButton *cmdInhaltMinMax = nullptr;
    QAction *mnuQuelleRemoveSelection = nullptr;
    QMenu *mnuListe = nullptr;
    QAction *mnuListeRemoveEntry = nullptr;
    QAction *mnuListeRemoveAllEntries = nullptr;

    QMenu *mnuVideo = nullptr;
    QAction *mnuVideoNeu = nullptr;
    QAction *mnuVideoDelete = nullptr;
    QAction *mnuVideoLine06 = nullptr;
    QAction *mnuVideoDeleteEntryAndFile = nullptr;

    // The lookup lists behind the panel.
    LookupList ma2_strLookup[VideoLookupCount];
    LookupList ma2_strListe[VideoListCount];

    // ------------------------------------------------------------------
    // New entries, multi-change, search, lending and cover links.

    // What the new-entry wizard hands back: the option (1 empty entry, 2
    // disc with the DVD look-up, 3 reading files; 0 none), the key of the
    // chosen medium and of the number block.
    struct NewEntryChoice
    {
        qint16 intNewOption = 0;
        qint32 intMedium = -1;
        qint16 intNumberBlockID = -1;
    };
    // The new-entry wizard: gets the preset option (0: the last one) and
    // returns whether the user finished it. Unset: the option asked, an
    // empty entry for 0.
    using NewEntryWizard = std::function<bool(NewEntryChoice &choice)>;
    static void setNewEntryWizard(NewEntryWizard wizard);
    // The DVD look-up step of a new disc entry: true when a film was chosen
    // and taken into the panel. Unset: the view's own DVD information look-up.
    using DvdLookupStep = std::function<bool(ctlVideo &view, bool blnNewSearch,
                                             qint32 lngOfflineBrenvikID,
                                             const QString &strDVDTitel)>;
    static void setDvdLookupStep(DvdLookupStep step);
    // What the cover-link wizard gets and hands back: category and cover
    // type as its filters, the chosen cover's key and name, the option (1
    // an existing cover, 2 a new one; 0 none).
    struct CoverLinkChoice
    {
        QString strKategorie;
        QString strCoverTyp;
        QString strCoverName;
        QString strCoverID;
        qint16 intCoverLinkOption = 0;
    };
    // The cover-link wizard; true when finished. Unset: cancelled.
    using CoverLinkWizard = std::function<bool(CoverLinkChoice &choice)>;
    static void setCoverLinkWizard(CoverLinkWizard wizard);
    // The lend and return dialogs: they fill a new lending record and give
    // true when confirmed. The return dialog gets the borrower and the due
    // date it shows. Unset: the dialogs of the lending records.
    using LendDialog = LendingDialogHooks::LendDialog;
    using ReturnDialog = LendingDialogHooks::ReturnDialog;
    static void setLendingDialogs(LendDialog lend, ReturnDialog giveBack);

    // The option the last CreateNew carried out (0 none).
    qint16 lastNewOption() const { return m_lastNewOption; }
    // The DVD look-up of a new disc entry (see setDvdLookupStep).
    bool dvdLookupForNewEntry(bool blnNewSearch, qint32 lngOfflineBrenvikID,
                              const QString &strDVDTitel);

    // Multi-change: the carried fields, as logged.
    enum MultiChangeSlot {
        MCDVDTyp,
        MCRegionalCode,
        MCTVNorm,
        MCVerpackung,
        MCVideoCodec,
        MCFrameRate,
        MCAufloesung,
        MCAudioCodec,
        MCAudioBitrate,
        MCFrequenz,
        MCKanaele,
        MCVerliehen,
        MCStatus,
        MCStandort,
        MCMedium,
        MCQuelle,
        MCIndiziert,
        MCSchreibschutz,
        MCCover,
        MCGenre,
        MCJahr,
        MCFSK,
        MCSlotCount
    };
    void MultiChange() override;
    bool multiChangeActive() const { return mblnMultiChangeMode; }
    const MultiChangeLog &multiChangeLog() const { return m_mcLog; }
    // The medium kinds of the selected rows differ (disc, file, tape).
    bool multiChangeMixed() const { return m_mcMixed; }

    // The quick filters "Weitere Filme dieses" and the shared lookup lists.
    enum class QuickFilter { FSK, Genre, Jahr };
    void FastSearchThis(QuickFilter which);
    bool Bidirection(const QString &strBidirectionTyp, ErrPair &err) override;

    // Lending from the panel (kept until the entry is saved) or for every
    // selected row at once.
    bool ShowVerleihMenue(const QPoint &globalPos);
    void ShowVerleihManager(bool blnFromDetails);
    void ShowVerleihManagerZurück(bool blnFromDetails);
    void SetOrDeleteVerleihStatus(std::unique_ptr<VerleihManager> &objNewVerleihManager);

    // Cover links: the panel's menu, the wizard, the run over the selected
    // rows, and the cover type of a medium.
    bool ShowCoverlinkMenue(const QPoint &globalPos);
    void ShowCoverVerknüpfung(bool blnFromDetails);
    void SetOrDeleteCoverLink(bool blnSetLink, const QString &strCoverID);
    void mnuCoverDelete_Click();
    void NavigateToCover();
    static QString MapMedium2CoverType(const QString &strMedium);

    QMenu *mnuVideoFastSearch = nullptr;
    QAction *mnuVideoFastSearchFSK = nullptr;
    QAction *mnuVideoFastSearchGenre = nullptr;
    QAction *mnuVideoFastSearchJahr = nullptr;
    QMenu *mnuVerleih = nullptr;
    QAction *mnuVerleihVerleihen = nullptr;
    QAction *mnuVerleihZurück = nullptr;
    QMenu *mnuVerleihfunktionen = nullptr;
    QAction *mnuVideoVerleihVerleihen = nullptr;
    QAction *mnuVideoVerleihZurück = nullptr;
    QMenu *mnuCover = nullptr;
    QAction *mnuCoverNav = nullptr;
    QAction *mnuCoverAdd = nullptr;
    QAction *mnuCoverDelete = nullptr;
    QMenu *mnuCoverFunktionen = nullptr;
    QAction *mnuVideoCoverNav = nullptr;
    QAction *mnuVideoCoverAdd = nullptr;
    QAction *mnuVideoCoverDelete = nullptr;

private:
    // The entry's name in a closing message: its title (or file name) and
    // its file.
    static QString captionOf(const QString &id);
    void buildEditMenus();
    void connectMultiChangeLogging();
    bool editEventFilter(QObject *watched, QEvent *event);
    bool returnToWholeCategory();
    bool MakeMultiChangeSettings(ErrPair &err);
    void DisableIrrelevantsForMultichange();
    void DisableFormateigenschaften();
    void LogMultiChangings(int slot, const QString &value);
    void logListChange(VideoList list, const QString &value, bool added);
    void ResetOldValues();
    void endMultiChangeMode();
    bool saveMultiChange();
    bool applyMultiChange(VideoRecord &rec, VideoStore::PendingLookups &lookups,
                          bool &changed) const;
    bool savePendingEdit() override;
    void editMenusForGridClick();

    MultiChangeLog m_mcLog{MCSlotCount, VideoListCount};
    bool mblnMultiChangeMode = false;
    bool mblnMultiChangeRunning = false;
    bool m_mcMixed = false;
    qint16 m_lastNewOption = 0;
    // ------------------------------------------------------------------

    // ---------------------------------------------------------------------
    // Look-ups, files, preview covers, batch update, playback and links
    // (ctlvideo_lookup.cpp, ctlvideo_files.cpp, ctlvideo_preview.cpp,
    // ctlvideo_playback.cpp, ctlvideo_links.cpp).
public:
    // The DVD information control the view hosts; tests install a fake.
    using LookupControlFactory = std::function<std::unique_ptr<VideoLookupControl>(QWidget *)>;
    static void setLookupControlFactory(LookupControlFactory factory);
    // The portable-player side the view calls; empty: no players.
    static void setPortablePlayers(std::shared_ptr<VideoPortablePlayers> players);

    // The choices of the batch-update wizard, preset by the view.
    struct BatchChoices
    {
        qint32 intBatchOption = 0;
        bool blnBatchOnlySelection = false;
        QString strSQLQuery;
        qint32 intVideoSubTask = 0;
        qint16 intNumberBlockID = 0;
        bool blnKeepCurrentNumbers = false;
    };
    // The batch-update wizard: gets the choices preset and returns whether
    // the user finished it. Empty: the run is cancelled.
    using BatchWizard = std::function<bool(BatchChoices &choices)>;
    static void setBatchWizard(BatchWizard wizard);

    // Dialog stand-ins: a file dialog (save or open) and the input box.
    using FileDialog = std::function<QString(bool save, const QString &title, const QString &filter,
                                             const QString &startFolder)>;
    static void setFileDialog(FileDialog dialog);
    using InputBox = std::function<QString(const QString &prompt, const QString &proposal)>;
    static void setInputBox(InputBox box);
    // The volume label of a drive root (tests: a fixed answer; empty
    // function: the file system's label). A null text means "not ready".
    using VolumeLabelReader = std::function<QString(const QString &root)>;
    static void setVolumeLabelReader(VolumeLabelReader reader);
    // The settings dialog that the drive check offers.
    static void setSettingsDialog(std::function<void()> dialog);

    // DVD information look-up of the current entry (see the look-up file).
    bool QueryBrenvikAndAddBrenvikData(bool blnNewEntry, qint32 lngOfflineBrenvikID,
                                       const QString &strDVDTitel, bool blnCompleteOnly);
    void SetBrenvikProperties();
    void mnuVideoBrenvikQuery_Click();
    // Applies a taken film to the current entry.
    void WriteBrenvikDataResults(bool blnNewEntry, bool blnCompleteOnly);
    bool CheckDVDROMSetting(ErrPair &err);

    // File details.
    bool GetANDSetFileInfos(const QString &strFileName, bool blnIsNewEntry, ErrPair &err) override;
    void OpenFile2Add() override;
    static QString FindBiggestFile(const QString &strType, const QString &strFolder);
    void flgVideo_OLEDragDrop(const QStringList &files);
    void txtDateiPfad_OLEDragDrop(const QStringList &files);
    // A new row (medium and status keys, -1 none) selected as the current entry.
    bool CreateNewEntry(qint32 intMedium, qint32 intBesitzstatus, ErrPair &err);

    // Preview covers.
    bool AddVorschaucover(const QString &strFilePath, ErrPair &err);
    void SearchVorschaucoverOnline(const QString &strFilmtitel);
    void mnuMiniCoverAdd_Click();
    void mnuMiniCoverDelete_Click();

    bool BatchUpdate(ErrPair &err) override;

    // Playback, playlists, portable players, the file's folder.
    void PlayCurrentEntry() override;
    void Pause() override;
    void Stopp() override;
    void mnuVideoPlayTrailer_Click();
    void CreatePlayList(bool blnTrailer);
    void LoadPortablePlayerMenueList();
    static void configurePortablePlayers();
    void CopyFiles2Player(qint32 intPlayerID);
    void mnuVideoFileFunctionsNav2Folder_Click();

    // Information and shop links.
    enum class ShopMode { Buy, Rent };
    QString shopAddress(ShopMode mode) const;
    void imgInfoLink_Click();
    void mnuDVDLinkEdit_Click();
    void mnuDVDLinkDelete_Click();
    void openShop(ShopMode mode);
    // A typed link as it is stored.
    static QString linkFromInput(const QString &typed);
    // The address a stored link opens; empty when it is not http or https.
    static QUrl openableLink(const QString &link);

    VideoLookupControl *lookupControl();
    static QString readVolumeLabel(const QString &root);
    // The value marked in a lookup list of the panel.
    QString markedValue(VideoLookup kind) const;

    QToolButton *imgInfoLink = nullptr;
    QLabel *imgDragDrop = nullptr;
    QMenu *mnuMiniCover = nullptr;
    QAction *mnuMiniCoverAdd = nullptr;
    QAction *mnuMiniCoverSearchOnline = nullptr;
    QAction *mnuMiniCoverDelete = nullptr;
    QMenu *mnuDVDLink = nullptr;
    QAction *mnuDVDLinkEdit = nullptr;
    QAction *mnuDVDLinkDelete = nullptr;
    QAction *mnuVideoBrenvikQuery = nullptr;
    QAction *mnuVideoPlay = nullptr;
    QAction *mnuVideoPlayTrailer = nullptr;
    QAction *mnuVideoCreatePlaylist = nullptr;
    QAction *mnuVideoCreatePlaylistTrailer = nullptr;
    QMenu *mnuVideoFileFunctionsCopyToPlayer = nullptr;
    QAction *mnuVideoFileFunctionsCopyToPlayerConfigure = nullptr;
    QAction *mnuVideoFileFunctionsNav2Folder = nullptr;
    QMenu *mnuVideoFastOrder = nullptr;
    QAction *mnuVideoFastOrderDVD = nullptr;
    QAction *mnuVideoFastOrderRentDVD = nullptr;
    QList<QAction *> mnuVideoFileFunctionsCopyToPlayerSelect;

private:
    void buildLookupMenus();
    void connectLookupHandlers();
    bool lookupEvent(QObject *watched, QEvent *event);
    void applyTakeOver(const VideoTakeOver &changes);
    bool setLookupText(VideoLookup kind, const QString &text, bool addWhenMissing);
    QString chooseFile(bool save, const QString &title, const QString &filter,
                       bool rememberFolder = true);
    QString askText(const QString &prompt, const QString &proposal);
    QString mediumArgument() const;
    QList<qint32> selectedRowsInOrder() const;
    // Writes the pending lending or return of a saved entry, inside the
    // save's transaction; a lending without a borrower fails with its text.
    static bool saveLendingOf(VerleihManager &lending, const VideoRecord &saved, ErrPair &err);
    bool m_batchRunning = false;
    std::unique_ptr<VideoLookupControl> m_lookup;
    // ---------------------------------------------------------------------

protected:
    bool loadEntry(const QString &strID, ErrPair &err) override;
    void clearAndDisableDetails() override;
    bool moduleIsActive() const override;
    QString countStatement() const override;
    void loadFailed(const ErrPair &err) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanel();
    QWidget *buildPage1();
    QWidget *buildPage2();
    QWidget *buildPage3();
    QWidget *buildPage4();
    void buildMenus();
    void connectHandlers();
    bool initGrid(const QString &statement, const QVariantList &values, ErrPair &err,
                  bool blnDoNotUseBaseSort);
    bool loadLookupLists(ErrPair &err);
    void reloadLookup(VideoLookup kind);
    void reloadList(VideoList list);
    void fillPicker(int list);

    bool LoadCurrentData(const QString &strID, ErrPair &err);
    void SetValues();
    void SetListSelections(VideoList list);

    void ClearDetails();
    void EnableDetails(bool enabled);
    void ArrangeDetailsForMedium();
    // Shows the medium of that list row (-1 none) and arranges the panel for
    // it; the record's disc flag stays as it is.
    void showMedium(int Index);
    void EnableGridMenue(bool enabled);
    void showGridMenu(const QPoint &pos);

    // Field handlers.
    void numberBoxChanged(QLineEdit *box);
    void numberComboChanged(QComboBox *combo, int number);
    void fileSizeChanged();
    void ratingClicked(int bar, Qt::MouseButton button, int x);
    void schreibschutzClicked();
    void pickerChosen(bool medium, int index);
    QString dateMask() const;
    QString dateToText(const QString &iso) const;
    bool textToDate(const QString &text, QString &iso) const;

    QComboBox *comboOf(VideoLookup kind) const;

    VideoRecord m_rec;
    std::unique_ptr<VerleihManager> mobjVerleihManager;
    std::unique_ptr<VerleihManager> mobjNewVerleihManager;
    QStringList m_loadedLinks[VideoListCount];
    QString mstrCurrentID;
    QString mstrDateFormat;
    bool mblnDataChanged = false;
    bool mblnSavingBeforeLoad = false;
    bool m_inhaltEnlarged = false;
    qint32 mintFilmtitelCol = 1;
    bool mblnDetailsDisabled = false;
    bool mblnIsDVD = false;
    bool mblnIsVideoTape = false;
    bool mblnAbort = false;
    bool mblnESCAbort = false;
    bool mblnDetailsVisible = false;
    bool m_lookupsLoaded = false;
    bool m_gridOpen = false;
    bool m_showing = false;
    int mstrActiveList = -1;
    bool m_unfilled[VideoListCount] = {};
    QList<QImage> ma_picMedium;
    QList<QImage> ma_picQuelle;
    QWidget *m_gridArea = nullptr;

private:
    ReportCommands &reportCommands();
    std::unique_ptr<ReportCommands> m_reportCommands;
};
