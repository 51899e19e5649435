#pragma once

#include "common/lookuplists.h"
#include "lending/lendingdialoghooks.h"
#include "media/audiotagwriter.h"
#include "platform/appfolders.h"
#include "views/audio/audiorecord.h"
#include "views/audio/audiostore.h"
#include "views/categoryviewbase.h"
#include "views/previewcoverlabel.h"
#include "views/ratingbar.h"
#include "views/reportcommands/reportcommands.h"
#include "views/reportdata/audioreportdata.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <functional>
#include <memory>

namespace AudioStore {
class BulkScope;
}

class AnalysePimbrel;
class ctlHalvane;
class VerleihManager;
class ctlOrvane;
class frmAnimationFortschritt;
class MenuControlArray;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

// The audio view: the grid of tblAudioMain's entries over the category-view
// base, and the detail panel of the current entry, which the user edits,
// saves, creates and deletes, also for many selected rows at once.
class ctlAudio : public CategoryViewBase
{
    Q_OBJECT

public:
    explicit ctlAudio(QWidget *parent = nullptr);
    ~ctlAudio() override;

    // The new-entry wizard: gets the preset option and hands back the
    // chosen one (1 empty entry, 2 audio CD, 3 folder scan), for an audio
    // CD whether its data are typed in and the number block of its CD
    // number (both come in as the view holds them); false when cancelled.
    // Unset: an empty entry, or the preset option.
    using NewEntryWizard = std::function<bool(qint16 &intNewOption, bool &blnDirectDataInsert,
                                              qint16 &intNumberBlockID)>;
    static void setNewEntryWizard(NewEntryWizard wizard);
    // The cover-link wizard: category and type of the covers it offers; it
    // hands back the cover's name and ID for an existing cover (option 1)
    // or option 2 for a new one; false when cancelled. Unset: the command
    // to link a cover is off.
    using CoverLinkWizard =
        std::function<bool(const QString &strKategorie, const QString &strCoverTyp,
                           QString &strCoverName, QString &strCoverID, qint32 &intCoverLinkOption)>;
    static void setCoverLinkWizard(CoverLinkWizard wizard);

    // The view's file dialogs: open (save false) or save; returns the chosen
    // path, "" for a cancel. Unset: QFileDialog.
    using FileDialog = std::function<QString(bool save, const QString &title, const QString &filter,
                                             const QString &folder)>;
    static void setFileDialog(FileDialog dialog);

    // The choices of the batch-update wizard (see BatchUpdate).
    struct BatchChoices
    {
        qint16 intBatchOption = 0;
        bool blnBatchOnlySelection = false;
        QString strSQLQuery;
        qint16 intAudioSubTask = 0;
        qint16 intNumberBlockID = -1;
        bool blnBatchCDList = false;
        bool blnBatchOnlyAudioCDList = false;
        bool blnBatchAlsoDigitalCDList = false;
        qint16 intBatchDigitalCDListMin = -1;
        bool blnKeepCurrentNumbers = false;
    };
    // The batch-update wizard: gets the choices preset and returns whether
    // the user finished it. Unset: the run is cancelled.
    using BatchWizard = std::function<bool(BatchChoices &choices)>;
    static void setBatchWizard(BatchWizard wizard);

    bool InitWithValues(const QString &strSQLStatement, const QVariantList &values, ErrPair &err,
                        bool blnDoNotUseBaseSort = false, bool blnDoNotRestartDBConnection = false,
                        bool blnIsMyDVDArea = false) override;
    bool Terminate(bool blnIsUnexpectedTerminate, ErrPair &err) override;
    using CategoryView::Terminate;
    bool CreateNew(qint16 intNewOption, NewEntryRequest &request) override;
    using CategoryView::CreateNew;
    void SaveChanges() override;
    void UndoChanges() override;
    void Search(const QString &strNodeFilterName, const QString &strNodeFilterInXML,
                bool blnCreateFilter) override;
    bool FastSearch(QString &strUserNodeTag, bool &blnSelectNode, ErrPair &err) override;
    void CheckSchreibschutz(bool blnExternalCall = false) override;
    void SaveGridColWidth() override;
    bool Bidirection(const QString &strBidirectionTyp, ErrPair &err) override;
    void EnableFileDeleting(bool blnEnabled) override;
    void setESCAbort(bool blnAbort) override { mblnESCAbort = blnAbort; }
    void MultiChange() override;
    void OpenFile2Add() override;
    void PlayCurrentEntry() override;
    void Pause() override;
    void Stopp() override;
    void Add2Playlist() override;
    bool BatchUpdate(ErrPair &err) override;
    // The print, export and template commands (shared with the other views).
    bool DatenExport(qint16 &intExportType, QString &strSavedFileName) override;
    bool PrintCurrentData(QObject *LL11Report) override;
    bool EditPrintTemplates(QObject *LL11Report) override;

    // Portable players: the player entries of the copy submenu, rebuilt
    // whenever the grid's menu opens, and the copy of the selected rows'
    // files to one player.
    void LoadPortablePlayerMenueList();
    void CopyFiles2Player(qint32 intPlayerID);
    QMenu *copyToPlayerMenu() const { return mnuAudioFileFunctionsCopyToPlayer; }

    // Reads an audio file into a new entry or into the current one.
    bool GetANDSetFileInfos(const QString &strFileName, bool blnIsNewEntry, ErrPair &err) override;
    void setDoNotRestoreSort(bool value) override;
    // The lend and return dialogs: they fill a new lending record and give
    // true when confirmed. The return dialog gets the borrower and the due
    // date it shows. Unset: the dialogs of the lending records.
    using LendDialog = LendingDialogHooks::LendDialog;
    using ReturnDialog = LendingDialogHooks::ReturnDialog;
    static void setLendingDialogs(LendDialog lend, ReturnDialog giveBack);
    // Lending and returning: from the panel (kept until the entry is saved)
    // or for every selected row at once.
    void ShowVerleihManager(bool blnFromDetails);
    void ShowVerleihManagerZurück(bool blnFromDetails);
    void SetOrDeleteVerleihStatus(std::unique_ptr<VerleihManager> &objVerleihManager);
    // The panel's lending menu; false when it does not open.
    bool ShowVerleihMenue(const QPoint &globalPos);
    QMenu *mnuVerleih = nullptr;
    QAction *mnuVerleihVerleihen = nullptr;
    QAction *mnuVerleihZurück = nullptr;
    QMenu *mnuVerleihFunktionen = nullptr;
    QAction *mnuAudioVerleihVerleihen = nullptr;
    QAction *mnuAudioVerleihZurück = nullptr;

    // Files dropped on the grid become new entries (a folder stands for
    // the audio files below it); on the path field, the first file fills
    // the current entry.
    void flgAudio_OLEDragDrop(const QStringList &files);
    void txtDateiPfad_OLEDragDrop(const QStringList &files);
    // Tells the user that the file given for the current entry was not read.
    // The file details of one file for the current entry; the user is told
    // when the file could not be read, or not fully.
    void readFileDetails(const QString &path);
    void fileNotRead(const QString &path, const QString &reason);
    // Writes the panel's tag fields into the entry's file.
    bool WriteMediaTag(bool blnOnlyWhenChanged, ErrPair &err);
    // The error numbers of a tag write that failed: the file kept its tag;
    // the file took it all the same, though not as planned (see
    // AudioTagWriter::tagWritten()).
    static constexpr qint32 TagNotWritten = 54321;
    static constexpr qint32 TagWrittenAside = 54322;
    // Grid commands over the selected rows.
    void mnuAudioTagWriteBack_Click();
    // The clock the tag write-back's paint limit goes by (milliseconds);
    // tests give their own.
    void setTagRunClock(std::function<qint64()> clock) { m_tagRunClock = std::move(clock); }
    void CreatePlayList();
    void SetOrDeleteCoverLink(bool blnSet, const QString &strCoverID);
    // Links the panel's entry (blnFromDetails) or the selected rows to the
    // cover the cover-link wizard gives.
    void ShowCoverVerknüpfung(bool blnFromDetails);
    // The preview cover of the current entry.
    bool AddVorschaucover(const QString &strFilePath, bool blnSkipSizeWarning, ErrPair &err);
    void DeleteVorschaucover();
    // The album title as a search text: volume and disc marks and the
    // first bracketed part removed.
    static QString OptimizeAlbumTitle(QString &strAlbumTitle);
    // The address of a shop command (album order, album download, artist).
    enum class ShopCommand { OrderAlbum, DownloadAlbum, ArtistAlbums };
    QString shopAddress(ShopCommand command);

    // The grid's record set (AudioData).
    GridRecordSet *AudioData() { return GridData(); }
    QString Name() const { return QStringLiteral("ctlAudio"); }

    // Grid commands of the context menu.
    void DeleteSelected(bool blnWithFile);

    // The audio-CD look-up the view holds, and where it reads discs
    // (null: the machine's drives).
    ctlHalvane *halvane() const { return m_halvane; }
    using PimbrelFactory = std::function<std::unique_ptr<AnalysePimbrel>()>;
    void setPimbrelFactory(PimbrelFactory factory);
    bool cddbQueryRunning() const { return mblnCDDBQueryRunning; }
    // What the new-entry wizard chose for an audio CD: typing the data in
    // instead of a look-up, and the number block of the CD number.
    void setAudioCDChoice(bool blnDirectDataInsert, qint16 intNumberBlockID);
    // The settings dialog the drive check opens (unset: frmEinstellungen).
    static void setSettingsDialog(std::function<void()> dialog);

    // The web search for the current entry's preview cover: asks for the
    // search text (proposed: the album title shortened), runs the CD
    // look-up's preview-cover wizard and takes the chosen picture and code.
    void SearchVorschaucoverOnline(QString &strAlbum, bool blnSetFuzzyMatch,
                                   bool blnFuzzyMatchEnabled);
    // The input box of the search text (unset: a real one); "" is cancel.
    static void setAlbumPrompt(std::function<QString(const QString &proposal)> prompt);

    // Length conversions of the length field.
    qint32 GetSeconds(const QString &strTime);
    static QString GetTime(qint32 lngSeconds);

    // State for the host and tests.
    bool dataChanged() const { return mblnDataChanged; }
    bool tagDataChanged() const { return mblnTagDataChanged; }
    bool multiChangeActive() const { return mblnMultiChange; }
    bool detailsDisabled() const { return mblnDetailsDisabled; }
    bool detailsVisible() const { return mblnDetailsVisible; }
    QString currentID() const { return mstrCurrentID; }
    const AudioRecord &currentEntry() const { return m_rec; }
    QMenu *gridMenu() const { return mnuAudio; }
    void setDetailsVisible(bool visible);

    // The panel's controls (named as the form names them).
    ctlOrvane *ctlOrvaneHeader = nullptr;
    QToolButton *picMinimize = nullptr;
    QToolButton *picMaximize = nullptr;
    QCheckBox *chkSchreibschutz = nullptr;
    QTabWidget *tabDetails = nullptr;
    QLineEdit *txtTitel = nullptr;
    QComboBox *cboInterpret = nullptr;
    QComboBox *cboAlbum = nullptr;
    QComboBox *cboCDNr = nullptr;
    QLineEdit *txtEAN = nullptr;
    QLineEdit *txtSongNr = nullptr;
    QLineEdit *txtLänge = nullptr;
    QComboBox *cboGenre = nullptr;
    QComboBox *cboJahr = nullptr;
    PreviewCoverLabel *imgCoverVorschau = nullptr;
    QGroupBox *fraDateiEigenschaften = nullptr;
    QLineEdit *txtMediumName = nullptr;
    QLineEdit *txtDateiName = nullptr;
    QLineEdit *txtDateiPfad = nullptr;
    QLabel *imgDragDrop = nullptr;
    QLineEdit *txtDateigrösse = nullptr;
    QToolButton *imgMedium = nullptr;
    QToolButton *imgQuelle = nullptr;
    QGroupBox *DetailsMover02 = nullptr;
    QComboBox *cboCodec = nullptr;
    QComboBox *cboBitrate = nullptr;
    QComboBox *cboFrequenz = nullptr;
    QLineEdit *txtKanäle = nullptr;
    QGroupBox *fraBenutzerangaben = nullptr;
    QPlainTextEdit *txtBemerkung = nullptr;
    QComboBox *cboStandort = nullptr;
    QComboBox *cboVerliehen = nullptr;
    QLabel *lblVerliehenAn = nullptr;
    QLabel *lblVerliehenAm = nullptr;
    QLabel *lblVerliehenBis = nullptr;
    RatingBar *prgBewertungSong = nullptr;
    RatingBar *prgBewertungTon = nullptr;
    QLabel *lblBewertungSongEinheit = nullptr;
    QLabel *lblBewertungTonEinheit = nullptr;
    QLineEdit *txtErfasstAm = nullptr;
    QGroupBox *fraCoververknüpfung = nullptr;
    QLabel *lblCovereintrag = nullptr;
    QLabel *lblNoEntriesFound = nullptr;

    QMenu *mnuMedium = nullptr;
    QMenu *mnuQuelle = nullptr;
    MenuControlArray *mnuMediumFill = nullptr;
    MenuControlArray *mnuQuelleFill = nullptr;
    QAction *mnuMediumRemoveSelection = nullptr;
    QAction *mnuQuelleRemoveSelection = nullptr;

    QMenu *mnuAudio = nullptr;
    QAction *mnuAudioNew = nullptr;
    QMenu *mnuAudioFastSearch = nullptr;
    QAction *mnuAudioFastSearchAlbum = nullptr;
    QAction *mnuAudioFastSearchGenre = nullptr;
    QAction *mnuAudioFastSearchInterpret = nullptr;
    QAction *mnuAudioFastSearchJahr = nullptr;
    QAction *mnuAudioDelete = nullptr;
    QAction *mnuAudioLine07 = nullptr;
    QAction *mnuAudioDeleteEntryAndFile = nullptr;
    QAction *mnuAudioPlay = nullptr;
    QAction *mnuAudioCreatePlaylist = nullptr;
    QMenu *mnuAudioWinAmp = nullptr;
    QAction *mnuAudioWinAmpAdd2Playlist = nullptr;
    QMenu *mnuAudioFileFunctions = nullptr;
    QMenu *mnuAudioFileFunctionsCopyToPlayer = nullptr;
    QAction *mnuAudioFileFunctionsNav2Folder = nullptr;
    QMenu *mnuAudioCoverFunktionen = nullptr;
    QAction *mnuAudioCoverNav = nullptr;
    QAction *mnuAudioCoverAdd = nullptr;
    QAction *mnuAudioCoverDelete = nullptr;
    QMenu *mnuAudioFastOrder = nullptr;
    QAction *mnuAudioFastOrderAlbum = nullptr;
    QAction *mnuAudioFastOrderDownloadAlbum = nullptr;
    QAction *mnuAudioFastOrderInterpret = nullptr;
    QAction *mnuAudioTagWriteBack = nullptr;

    QMenu *mnuCover = nullptr;
    QAction *mnuCoverNav = nullptr;
    QAction *mnuCoverAdd = nullptr;
    QAction *mnuCoverDelete = nullptr;
    // Opens the panel's cover menu as the cover-link area's click does.
    void ShowCoverlinkMenue(const QPoint &globalPos);
    void mnuCoverDelete_Click();

    QMenu *mnuVorschaucover = nullptr;
    QAction *mnuVorschaucoverAdd = nullptr;
    QAction *mnuVorschaucoverSearchOnline = nullptr;
    QAction *mnuVorschaucoverDelete = nullptr;

    // Choosing a medium or source by its list row (-1 none).
    void mnuMediumFill_Click(int Index);
    void mnuQuelleFill_Click(int Index);

    // The lookup lists behind the panel.
    LookupList ma2_strCodec, ma2_strBitrate, ma2_strFrequenz, ma2_strAlbum, ma2_strInterpret,
        ma2_strGenre, ma2_strJahr, ma2_strCDNr, ma2_strStandort, ma2_strVerliehen, ma2_strMedium,
        ma2_strQuelle;

    // Slots of the multi-change log.
    enum Slot {
        SlotCodec,
        SlotBitrate,
        SlotFrequenz,
        SlotKanaele,
        SlotMediumName,
        SlotVerliehen,
        SlotStandort,
        SlotBemerkung,
        SlotBewertungSong,
        SlotBewertungTon,
        SlotSchreibschutz,
        SlotCover,
        SlotMedium,
        SlotQuelle,
        SlotVorschaucover,
        SlotInterpret,
        SlotAlbum,
        SlotGenre,
        SlotJahr,
        SlotCDNr,
        SlotEAN,
        SlotCount
    };
    QString multiChangeSlot(Slot slot) const { return m_multiLog[slot]; }

protected:
    bool loadEntry(const QString &strID, ErrPair &err) override;
    void clearAndDisableDetails() override;
    bool moduleIsActive() const override;
    QString countStatement() const override;
    void loadFailed(const ErrPair &err) override;
    bool savePendingEdit() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildFileMenus();
    void EnableFileMenue(bool hasRows);
    bool fileDropEvent(QObject *watched, QEvent *event);
    void connectFileHandlers();
    QString chooseFile(bool save, const QString &title, const QString &filter,
                       AppFolders::FileKind kind = AppFolders::FileKind::Music);
    // The run over the selected rows: the rows are collected first, then
    // each is made current and handed to work, with a cancellable progress
    // window. The entries a Cancel left out are returned.
    QStringList runOverSelectedRows(const QString &caption, const QString &von,
                                    const std::function<void()> &work);
    // The grid's rows of the selected entries (numbered from 1), in the
    // selection's order, and their entries' IDs.
    void selectedGridRows(QList<qint32> &rows, QStringList &rowIDs) const;
    QString markedValue(const LookupList &list) const;
    void setFixedList(QComboBox *combo, LookupList &list, const QString &text);
    void batchNewNumber(const BatchChoices &choices, bool &blnStop);
    void batchStep(const BatchChoices &choices, bool &blnStop);
    void mnuAudioFileFunctionsNav2Folder_Click();
    void mnuVorschaucoverAdd_Click();
    void mnuVorschaucoverDelete_Click();
    bool mblnAddingFileEntry = false;
    // While many entries are added in one go: the new entry as it was
    // created goes into the panel without being read back, and its row
    // joins the grid once it is stored (m_rowToAppend).
    void startNewEntry(const AudioRecord &created);
    QString m_rowToAppend;
    std::unique_ptr<AudioStore::BulkScope> m_bulkWrites;
    // The source kind and volume name of each folder read meanwhile.
    struct FolderSource
    {
        QString driveType;
        bool hasVolume = false;
        QString volumeName;
    };
    QHash<QString, FolderSource> m_folderSources;
    void buildLendingMenus();
    void showLendingOfEntry();
    // A lending or return made in the panel, written with the entry.
    std::unique_ptr<VerleihManager> mobjNewVerleihManager;

    void buildPanel();
    void buildMenus();
    void connectHandlers();
    bool initGrid(const QString &statement, const QVariantList &values, ErrPair &err,
                  bool blnDoNotUseBaseSort);
    bool loadLookupLists(ErrPair &err);

    bool LoadCurrentData(const QString &strID, ErrPair &err);
    void SetValues();
    bool saveCurrentEntry();
    bool saveSingle();
    // The panel's save of rec (with the pending lending, if any).
    bool writeEntry(AudioRecord &rec, const AudioStore::PendingLookups &lookups,
                    QList<AudioLookup> &inserted, ErrPair &err, StoreSupport::OtherChanges *others);
    QWidget *fieldWidget(const QString &column) const override;
    bool saveMulti();
    // The tag of one file as the entry's fields give it; files of media
    // without tags (WAV, LP, audio CD) and not on a disk are left alone.
    bool writeTagOf(const QString &path, const QString &medium, const QString &source,
                    const AudioTagFields &fields, ErrPair &err);
    // The tag fields the panel shows for the current entry.
    AudioTagFields panelTagFields() const;
    // The tags of the rows a multi-change wrote; the files that kept their
    // old tag are named.
    void writeTagsOf(const QList<AudioRecord> &rows);
    // The grid after a save; after a multi-change, which wrote other rows
    // than the current one, runIDs are the entries of its run (their rows
    // are read again and placed, not the whole grid).
    void saveCommonEnd(const QStringList &runIDs = {});
    void afterLookupsInserted(const QList<AudioLookup> &inserted);
    bool CreateNewEntry(ErrPair &err);
    // A new audio CD with the automatic cover: its tracks shown and taken
    // into multi-change, a cover named after the album asked of the host.
    void createCoverForNewCD(const QString &strAlbum, const QString &strAudioCDToc);
    void returnToWholeCategory();

    // The audio-CD look-up and the writing of its results.
    bool QueryCDDBAndAddCDDBData(bool blnDirectDataInsert, QString &strAlbum,
                                 QString &strAudioCDToc, qint16 intNumberBlockID);
    bool CheckCDROMSetting(ErrPair &err);
    bool CheckAudioCDEntry(QString &strAudioCDToc, bool &blnAbort, ErrPair &err);
    void SetHalvaneProperties();
    void WriteCDDBDataResults(qint16 intNumberBlockID);
    void createAlbumFilter();
    QString readToc();

    void ClearDetails();
    void ResetOldValues();
    void DisableDetails();
    void EnableDetails();
    void setFileDetailsEnabled(bool enabled);
    void setAudioPropertiesEnabled(bool enabled);
    void ArrangeDetailsForMedium();
    void EnableGridMenue(bool enabled);
    bool MakeMultiChangeSettings(bool blnMultiChange, ErrPair &err);
    void LogMultiChangings(Slot slot, const QString &value);
    void SelectAllText(QLineEdit *box);
    void showGridMenu(const QPoint &pos);

    // Field handlers.
    void lookupComboChanged(QComboBox *combo, int maxLen, Slot slot, bool tagField);
    void numberComboChanged(QComboBox *combo, int number, Slot slot, bool tagField);
    void lookupComboClicked(QComboBox *combo, LookupList &list, Slot slot, bool byValue,
                            bool tagField);
    void pickListCleared(QComboBox *combo, LookupList &list, Slot slot);
    void fileSizeChanged();
    void fileSizeLostFocus();
    void songNrChanged();
    void channelsChanged();
    void lengthLostFocus();
    void ratingClicked(RatingBar *bar, QLabel *unit, Slot slot, Qt::MouseButton button, int x);
    void schreibschutzClicked();
    void setCurrentCombo(QComboBox *combo, const LookupList &list, bool byIndex);
    void pickerChosen(bool medium, int index);
    void pickerCleared(bool medium);

    QString lookupText(QComboBox *combo) const;
    static void setEditText(QComboBox *combo, const QString &text);
    void reloadLookup(AudioLookup kind);
    void reloadLookupList(int list) override;
    LookupList &listOf(AudioLookup kind);
    QComboBox *comboOf(AudioLookup kind) const;
    bool applyMultiChange(AudioRecord &rec, bool writeProtected, bool &changed);
    bool moveToTrashAllowed(const AudioRecord &rec) const;
    // The entry's name in a closing message: its title (or file name) and
    // its file.
    static QString captionOf(const QString &id);
    void relayout();

    AudioRecord m_rec;
    QString mstrCurrentID;
    bool mblnDataChanged = false;
    bool mblnTagDataChanged = false;
    bool mblnMultiChange = false;
    bool mblnMultiChangeSaving = false;
    bool mblnSaveFromLoad = false;
    bool mblnDetailsDisabled = false;
    bool mblnAbort = false;
    std::function<qint64()> m_tagRunClock;
    bool mblnESCAbort = false;
    bool mblnDetailsVisible = true;
    bool m_lookupsLoaded = false;
    bool m_gridOpen = false;
    bool m_filling = false;
    QString m_multiLog[SlotCount];
    QStringList ma1_strMultiChangeIDs;
    QList<QImage> ma1_picMedium;
    QList<QImage> ma1_picQuelle;
    qint16 mintColInterpret = 1;
    qint16 mintColSongtitel = 1;
    QWidget *m_gridArea = nullptr;
    ctlHalvane *m_halvane = nullptr;
    PimbrelFactory m_pimbrel;
    bool mblnCDDBQueryRunning = false;
    bool m_cdDirectInsert = false;
    qint16 m_cdNumberBlockID = 0;
    qint32 mlngCDNr = 0;
    // The long lists (artists, albums, CD numbers) fill their combo box
    // when the user first reaches it, not while the grid opens.
    QList<QComboBox *> m_unfilledCombos;
    void fillCombo(QComboBox *combo);

    // The report data of the entry loaded last and the commands using it.
    ReportCommands &reportCommands();
    std::unique_ptr<AudioReportData> mudtAudioReportData;
    std::unique_ptr<ReportCommands> m_reportCommands;
};
