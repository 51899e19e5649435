#pragma once

#include "lending/lendingdialoghooks.h"
#include "platform/appfolders.h"
#include "views/categoryviewbase.h"
#include "views/dvdarchive/dvdarchiverecord.h"
#include "views/reportcommands/reportcommands.h"

#include <QProgressBar>
#include <functional>
#include <memory>

class ArchiveUpdateWindow;
class ctlOrvane;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class PreviewCoverLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class VerleihManager;

// A rating bar of the user-data tab: a click sets the rating at the
// clicked place.
class DVDRatingBar : public QProgressBar
{
    Q_OBJECT
public:
    using QProgressBar::QProgressBar;
Q_SIGNALS:
    void ratingClicked(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// The DVD archive view: the shipped archive file (read only) or My DVDs of
// the main catalogue, chosen by Init. Every disc is shown as a page filled
// from the user's HTML template; in My DVDs the user data can be edited and
// saved, and the archive data in the edit mode.
class ctlDVDArchiv : public CategoryViewBase
{
    Q_OBJECT

public:
    // Print, export and report templates (shared with the other report views).
    bool DatenExport(qint16 &intExportType, QString &strSavedFileName) override;
    bool PrintCurrentData(QObject *LL11Report) override;
    bool EditPrintTemplates(QObject *LL11Report) override;

    explicit ctlDVDArchiv(QWidget *parent = nullptr);
    ~ctlDVDArchiv() override;

    // The name of the connection to the archive file.
    static QString archiveConnectionName();
    // The program's version that an archive file must carry ("2.5").
    static void setProgramVersion(const QString &version);
    // The view's open-file dialog: title, filter and the kind of file asked
    // for (the archive file when it is missing, a preview cover, a
    // trailer); an empty result counts as cancelled.
    using FileChooser =
        std::function<QString(QWidget *, const QString &, const QString &, AppFolders::FileKind)>;
    static void setFileChooser(FileChooser chooser);
    // The new-entry wizard of My DVDs: takes the preset option (0 the
    // user's last choice, 1 an empty entry, 2 a take-over) and status,
    // hands back the chosen option, status and number block; false when
    // cancelled. Until the wizard exists a stand-in hands back the presets.
    using NewEntryWizard =
        std::function<bool(qint16 &intNewOption, qint16 &intBesitzstatus, qint32 &lngNumberBlock)>;
    static void setNewEntryWizard(NewEntryWizard wizard);
    // The next number of a film-number block; false when the block is used
    // up (the number blocks have then told the user).
    using NumberFromBlock = std::function<bool(qint32 lngNumberBlock, qint32 &lngNumber)>;
    static void setNumberFromBlock(NumberFromBlock generator);

    bool InitWithValues(const QString &strSQLStatement, const QVariantList &values, ErrPair &err,
                        bool blnDoNotUseBaseSort = false, bool blnDoNotRestartDBConnection = false,
                        bool blnIsMyDVDArea = false) override;
    bool Terminate(bool blnIsUnexpectedTerminate, ErrPair &err) override;
    using CategoryView::Terminate;
    bool CreateNew(qint16 intNewOption, NewEntryRequest &request) override;
    using CategoryView::CreateNew;
    // The grid menu "DVD zur Verwaltung hinzufügen" with status Index + 1.
    void mnuDVDGridVerwaltenStatus_Click(int Index);
    // The grid menu "DVD-Daten aktualisieren".
    void mnuVideoBrenvikQuery_Click();
    void SaveChanges() override;
    void UndoChanges() override;
    void Search(const QString &strNodeFilterName, const QString &strNodeFilterInXML,
                bool blnCreateFilter) override;
    bool FastSearch(QString &strUserNodeTag, bool &blnSelectNode, ErrPair &err) override;
    void CheckSchreibschutz(bool blnExternalCall = false) override;
    void SaveGridColWidth() override;
    void GetMyEntryCounts() override;
    QString DVDArchivConnection() const override;

    GridRecordSet *DVDArchivData() { return GridData(); }
    QString Name() const { return QStringLiteral("ctlDVDArchiv"); }

    // Opens and checks the archive file (path, version, language).
    bool InitDBConnection(ErrPair &err);

    void ShowEditMode();
    void cmdFinishEdit_Click();

    bool dataChanged() const { return mblnDataChanged; }
    bool detailsLocked() const { return mblnDetailsLocked; }
    bool editMode() const;
    QString currentID() const { return mstrCurrentID; }
    QString shortDateFormat() const { return mstrShortDateFormat; }
    const DVDArchivEntry &currentEntry() const { return mudtCurrentEntry; }
    // The filled page as the browser shows it.
    QString pageHtml() const { return mstrPageHtml; }

    ctlOrvane *ctlOrvaneHeader = nullptr;
    QCheckBox *chkSchreibschutz = nullptr;
    QTabWidget *tabDetails = nullptr;
    QTextBrowser *IEDVD = nullptr;
    QScrollArea *fraOuterFrame = nullptr;
    QPushButton *cmdFinishEdit = nullptr;
    QSplitter *splitter = nullptr;
    QLabel *lblNoEntriesFound = nullptr;

    // Edit panel of the archive data.
    QLineEdit *txtTitel = nullptr;
    QLineEdit *txtOriginaltitel = nullptr;
    QLineEdit *txtGenre = nullptr;
    QLineEdit *txtLänge = nullptr;
    QLineEdit *txtJahr = nullptr;
    QLineEdit *txtFSK = nullptr;
    QLineEdit *txtEAN = nullptr;
    QCheckBox *chkIndiziert = nullptr;
    QPlainTextEdit *txtInhalt = nullptr;
    QPlainTextEdit *txtExtras = nullptr;
    QPlainTextEdit *txtSchauspieler = nullptr;
    QLineEdit *txtSprachen = nullptr;
    QLineEdit *txtUntertitel = nullptr;
    QLineEdit *txtLand = nullptr;
    QLineEdit *txtRegie = nullptr;
    QLineEdit *txtFirma = nullptr;
    QLineEdit *txtBildformate = nullptr;
    QLineEdit *txtTonformate = nullptr;
    QLineEdit *txtRegionalcode = nullptr;
    QLineEdit *txtDVDAnzahl = nullptr;
    QLineEdit *txtDVDTyp = nullptr;
    QLineEdit *txtDVDVö = nullptr;
    QLineEdit *txtVerpackung = nullptr;
    QLineEdit *txtMedium = nullptr;
    QLineEdit *txtInfoLink = nullptr;

    // User data (My DVDs).
    QComboBox *cboStatus = nullptr;
    QLineEdit *txtFilmNr = nullptr;
    QLineEdit *txtErfasstAm = nullptr;
    QComboBox *cboStandort = nullptr;
    QPlainTextEdit *txtBemerkung = nullptr;
    QLineEdit *txtTrailer = nullptr;
    QLabel *lblVerliehenAn = nullptr;
    QLabel *lblVerliehenAm = nullptr;
    QLabel *lblVerliehenBis = nullptr;
    QLabel *lblCovereintrag = nullptr;
    DVDRatingBar *prgBewertungFilm = nullptr;
    DVDRatingBar *prgBewertungBild = nullptr;
    DVDRatingBar *prgBewertungTon = nullptr;
    DVDRatingBar *prgBewertungExtras = nullptr;
    QLabel *lblBewertungFilmEinheit = nullptr;
    QLabel *lblBewertungBildEinheit = nullptr;
    QLabel *lblBewertungTonEinheit = nullptr;
    QLabel *lblBewertungExtrasEinheit = nullptr;

    QMenu *mnuDVDGrid = nullptr;
    QAction *mnuVideoDVDEdit = nullptr;
    QAction *mnuVideoBrenvikQuery = nullptr;
    QMenu *mnuDVDGridVerwalten = nullptr;
    QAction *mnuDVDGridVerwaltenStatus[3] = {nullptr, nullptr, nullptr};

    // ---- runs over selected rows, panel menus, preview cover, trailer,
    // ---- shop links, layout and grid events (ctldvdarchiv_items.cpp)

    // The lend and return dialogs; until a test sets them the real dialogs
    // of the lending records run.
    using LendDialog = LendingDialogHooks::LendDialog;
    using ReturnDialog = LendingDialogHooks::ReturnDialog;
    static void setLendingDialogs(LendDialog lend, ReturnDialog giveBack);
    // The cover-link wizard: category and type preselected, hands back the
    // option (1 an existing cover, 2 a new one) and the chosen cover's ID
    // and name; false when cancelled. Until it exists a stand-in cancels.
    using CoverLinkWizard =
        std::function<bool(const QString &strKategorie, const QString &strTyp,
                           QString &strCoverName, QString &strCoverID, qint16 &intCoverLinkOption)>;
    static void setCoverLinkWizard(CoverLinkWizard wizard);

    void PlayCurrentEntry() override;
    // "Eintrag löschen": the selected My DVDs and their lending records.
    void mnuVideoDelete_Click();
    // Lending from the panel (true) or for the selected rows (false).
    bool ShowVerleihMenue(const QPoint &globalPos);
    void ShowVerleihManager(bool blnFromDetails);
    void ShowVerleihManagerZurück(bool blnFromDetails);
    // Cover link from the panel (true) or for the selected rows (false).
    bool ShowCoverlinkMenue(const QPoint &globalPos);
    void ShowCoverVerknüpfung(bool blnFromDetails);
    void SetOrDeleteCoverLink(bool blnSetLink, const QString &strCoverID);
    void mnuCoverNav_Click();
    void mnuCoverDelete_Click();
    // The preview cover of the edit panel.
    bool imgVorschaucover_Click(const QPoint &globalPos);
    void mnuMiniCoverAdd_Click();
    void mnuMiniCoverDelete_Click();
    bool AddVorschaucover(const QString &strPath, ErrPair &err);
    // The trailer's file dialog.
    void imgTrailerDragDrop_DblClick();
    // "Weitere DVDs dieses FSK / Genres / Jahres" (0, 1, 2).
    void mnuDVDGridFastSearch_Click(int which);
    // The shop page's address for buying (false) or renting (true) the
    // loaded disc; empty without a service address.
    QString shopAddress(bool rent) const;
    void mnuDVDGridFastOrder_Click(bool rent);
    // The details panel shown or hidden (the header's two arrows).
    void setDetailsVisible(bool visible);
    bool detailsVisible() const { return mblnDetailsVisible; }
    // The scroll tip of a grid row: "Datensatz " + row + ": " + title.
    QString scrollTipText(qint32 lngRow) const;
    // The grid's cell tool tip after the mouse moved onto a cell.
    void gridMouseMoved(qint32 lngRow, qint32 lngCol);
    // Pops the grid menu up with its entries enabled for the selection.
    void flgDVDArchiv_MouseDown(const QPoint &globalPos);
    bool pendingLending() const { return bool(mobjNewVerleihManager); }

    QToolButton *picMinimize = nullptr;
    QToolButton *picMaximize = nullptr;
    PreviewCoverLabel *imgVorschaucover = nullptr;
    QMenu *mnuMiniCover = nullptr;
    QAction *mnuMiniCoverAdd = nullptr;
    QAction *mnuMiniCoverDelete = nullptr;
    QToolButton *imgVerleihen = nullptr;
    QMenu *mnuVerleih = nullptr;
    QAction *mnuVerleihVerleihen = nullptr;
    QAction *mnuVerleihZurück = nullptr;
    QToolButton *imgCover = nullptr;
    QMenu *mnuCover = nullptr;
    QAction *mnuCoverNav = nullptr;
    QAction *mnuCoverAdd = nullptr;
    QAction *mnuCoverDelete = nullptr;
    QToolButton *imgTrailerDragDrop = nullptr;
    QAction *mnuPlayTrailer = nullptr;
    QMenu *mnuCoverFunktionen = nullptr;
    QAction *mnuVideoCoverNav = nullptr;
    QAction *mnuVideoCoverAdd = nullptr;
    QAction *mnuVideoCoverDelete = nullptr;
    QMenu *mnuVerleihfunktionen = nullptr;
    QAction *mnuVideoVerleihVerleihen = nullptr;
    QAction *mnuVideoVerleihZurück = nullptr;
    QMenu *mnuDVDGridFastSearch = nullptr;
    QAction *mnuDVDGridFastSearchFSK = nullptr;
    QAction *mnuDVDGridFastSearchGenre = nullptr;
    QAction *mnuDVDGridFastSearchJahr = nullptr;
    QMenu *mnuDVDGridFastOrder = nullptr;
    QAction *mnuDVDGridFastOrderDVD = nullptr;
    QAction *mnuDVDGridFastOrderRentDVD = nullptr;
    QAction *mnuVideoDelete = nullptr;
    // ---- end of the items block
    // ---- Archive updates and automatic filters (archiveupdate.cpp) ----
public:
    bool UpdateDVDArchivAutoFilters(ErrPair &err) override;
    bool UpdateDVDArchivDB(bool blnCheckOnlyAvailability, ErrPair &err) override;
    // Imports the package the update window has just unpacked.
    void objDVDArchivUpdate_InstallUpdate(const QString &strCurrentUpdateVersion,
                                          bool blnIsHDUpdate, bool &blnWasSuccessFull);
    // Lines of the packages of the last update run that were not taken.
    int skippedUpdateLines() const { return m_skippedUpdateLines; }

private:
    ArchiveUpdateWindow *objDVDArchivUpdate = nullptr; // lives for one UpdateDVDArchivDB
    int m_skippedUpdateLines = 0;
    // ---- end of archive updates ----

protected:
    bool loadEntry(const QString &strID, ErrPair &err) override;
    void clearAndDisableDetails() override;
    bool moduleIsActive() const override;
    QString countStatement() const override;
    void loadFailed(const ErrPair &err) override;
    void showEvent(QShowEvent *event) override;

private:
    bool LoadCurrentData(const QString &strID, ErrPair &err);
    void SetValues();
    // The grid is read again afterwards with the cursor on selectID (the
    // saved entry when empty).
    bool SaveCurrentData(bool blnOnlyUserData, const QString &selectID = QString());
    QWidget *fieldWidget(const QString &column) const override;
    void ClearDetails();
    void EnableDetails(bool blnEnabled);
    void fillEditPanel();
    void fillUserControls();
    void loadLookupLists();
    void switchedOff();
    void connectEditHandlers();
    void setRating(DVDRatingBar *bar, QLabel *unit, int value);
    void buildUi();
    QString connection() const;
    bool showMyDVDsUnfiltered();
    bool CreateNewEntry(qint32 &lngID, qint32 intBesitzstatus, ErrPair &err);
    bool QueryDVDArchivAndAddData(qint32 lngID);
    void enableGridMenu();
    // Widens the columns proportionally when they leave part of the grid empty.
    void fillGridWidth();

    DVDArchivEntry mudtCurrentEntry;
    QString mstrCurrentID;
    QString mstrPageHtml;
    QString mstrShortDateFormat;
    bool mblnDataChanged = false;
    bool mblnDetailsLocked = false;
    bool mblnFinishingEdit = false;
    bool mblnSavingPendingEntry = false;
    bool m_filling = false;
    bool m_gridOpen = false;
    // The stored widths are widened to the grid once per Init: at Init when
    // the grid is shown, else at its first show. Later shows keep what the
    // user made of the columns.
    bool m_fillWidthPending = false;
    bool mblnInitDone = false;
    qint32 mlngLastArchivID = 0;
    qint32 mlngLastMyDVDID = 0;
    QString mstrSortColArchiv;
    QString mstrSortColMyDVDs;

    // ---- items block (ctldvdarchiv_items.cpp)
    bool eventFilter(QObject *watched, QEvent *event) override;
    void buildItems();
    void SetOrDeleteVerleihStatus(std::unique_ptr<VerleihManager> &objVerleihManager);
    bool savePendingEdit() override;
    // After a run: the grid read again and sorted, the remembered entry (or
    // the first row) loaded anew, and the counts raised.
    void afterRun(const QString &rememberedID);
    static const FileChooser &fileChooser();
    void SelectSpecialNodeTree(const QString &strNodeName, const QString &strNewSQLFilter);
    void showLendingOfEntry();
    void showPreviewCover();
    void restoreLayoutState();
    void storeLayoutState();
    std::unique_ptr<VerleihManager> mobjNewVerleihManager;
    bool mblnDetailsVisible = true;
    qint32 mlngMouseRow = 0;
    qint32 mlngMouseCol = 0;
    // ---- end of the items block

private:
    ReportCommands &reportCommands();
    std::unique_ptr<ReportCommands> m_reportCommands;
};
