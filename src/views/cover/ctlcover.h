#pragma once

#include "common/lookuplists.h"
#include "views/categoryviewbase.h"
#include "views/cover/coverhooks.h"
#include "views/cover/coverstore.h"
#include "views/cover/frmcoveransicht.h"

#include <QFrame>
#include <QImage>
#include <QList>
#include <QPointer>

class ctlOrvane;
class MenuControlArray;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QTabWidget;
class QToolButton;

// A picture box of the cover page: paints its picture fitted from the
// top-left corner, reports clicks, double clicks, the right button and
// dropped files.
class CoverBox : public QFrame
{
    Q_OBJECT
public:
    explicit CoverBox(QWidget *parent = nullptr);
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    void setMarked(bool marked);
    bool isMarked() const { return m_marked; }
    QSize paintedSize() const;

Q_SIGNALS:
    void clicked();
    void doubleClicked();
    void rightClicked(const QPoint &globalPos);
    void filesDropped(const QStringList &files);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QImage m_picture;
    bool m_marked = false;
};

// The cover view: the grid over CoverMain on the category-view base and the
// detail panel of one cover with its sides, disc images, type and category.
class ctlCover : public CategoryViewBase
{
    Q_OBJECT

public:
    explicit ctlCover(QWidget *parent = nullptr);
    ~ctlCover() override;

    static void setNewCoverWizard(NewCoverWizard wizard);
    static void setCoverExchange(CoverExchange *exchange);
    static void setCoverPrinter(CoverPrinter printer);
    static void setFileDialogs(CoverFileDialog open, CoverFileDialog save);
    static void setInputBox(CoverInputBox box);

    bool InitWithValues(const QString &strSQLStatement, const QVariantList &values, ErrPair &err,
                        bool blnDoNotUseBaseSort = false, bool blnDoNotRestartDBConnection = false,
                        bool blnIsMyDVDArea = false) override;
    bool Terminate(bool blnIsUnexpectedTerminate, ErrPair &err) override;
    using CategoryView::Terminate;
    bool CreateNew(qint16 intNewOption, NewEntryRequest &request) override;
    using CategoryView::CreateNew;
    void SaveChanges() override;
    void SaveCurrentData() override;
    void Search(const QString &strNodeFilterName, const QString &strNodeFilterInXML,
                bool blnCreateFilter) override;
    bool FastSearch(QString &strUserNodeTag, bool &blnSelectNode, ErrPair &err) override;
    void CheckSchreibschutz(bool blnExternalCall = false) override;
    // Prints the shown cover; page 1 front, 2 back, 3 inlay, 4 discs.
    void PrintCover(int intPreselectCover = 0);
    // The main window's print command: the shown cover, no page chosen. The
    // cover print tells its own failures, so the answer is always true.
    bool PrintCurrentData(QObject *LL11Report) override;
    GridRecordSet *CoverData() { return GridData(); }
    QString Name() const { return QStringLiteral("ctlCover"); }

    // Commands of the pop-up menus.
    void deleteSelected();
    void navigateToRecords();
    void openViewer();        // the active side
    void openDiscViewer();    // the disc at the scroll position
    void addPicture(const QString &side);
    void deletePicture(const QString &side);
    void savePictureAs(const QString &side);
    void uploadPicture(const QString &side);
    void searchOnline(bool blnIsNewEntry = false);
    // Stores a file as the side, or as a new disc image for "CD"; refused
    // files are told and stored nowhere.
    bool CreateNewCoverBitmap(const QString &strPath, const QString &side, ErrPair &err);
    // Files dropped on a box.
    void dropFiles(const QString &side, const QStringList &files);
    // Chooses the type or category of list row index (-1: none).
    void chooseTyp(int index, bool markChanged = true);
    void chooseKategorie(int index, bool markChanged = true);
    // Makes a side the active one (as a click on its box).
    void clickSide(const QString &side);
    void setDiscPosition(int position);
    void setDetailsVisible(bool visible);

    // State for the host and tests.
    bool dataChanged() const { return mblnDataChanged; }
    bool detailsEnabled() const { return mblnDetailsEnabled; }
    bool detailsVisible() const { return mblnDetailsVisible; }
    const CoverEntry &currentEntry() const { return m_entry; }
    const QList<DiscImage> &discImages() const { return m_discs; }
    QString activeSide() const { return mstrActiveCoverSide; }
    QString coverTypName() const;
    QString kategorieName() const;
    const LookupList &coverTypen() const { return ma2_strCoverTypen; }
    const LookupList &coverKategorien() const { return ma2_strCoverKategorien; }
    frmCoverAnsicht *viewer() const { return objCoverAnsicht; }
    // The grid's scroll tip for a row (1 the first data row), and the last
    // one shown.
    QString scrollTipText(qint32 row) const;
    QString lastScrollTip() const { return m_scrollTip; }
    QMenu *gridMenu() const { return mnuCoverGrid; }
    QMenu *sideMenu() const { return mnuCover; }
    QMenu *discMenu() const { return mnuCoverCD; }
    // Prepares the pop-up menus as a right click does, without showing them.
    void configGridMenu();
    void configSideMenu(const QString &side);
    void configDiscMenu();

    ctlOrvane *ctlOrvaneHeader = nullptr;
    QToolButton *picMinimize = nullptr;
    QToolButton *picMaximize = nullptr;
    QCheckBox *chkSchreibschutz = nullptr;
    QTabWidget *tabDetails = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtBreite = nullptr;
    QLineEdit *txtHoehe = nullptr;
    QLineEdit *txtDateityp = nullptr;
    QLineEdit *txtDateigroesse = nullptr;
    QGroupBox *fraCoverKategorie = nullptr;
    QGroupBox *fraCoverTyp = nullptr;
    QLabel *imgCoverKategorie = nullptr;
    QLabel *imgCoverTyp = nullptr;
    QGroupBox *fraCoverseiten = nullptr;
    CoverBox *picCoverFront = nullptr;
    CoverBox *picCoverBack = nullptr;
    CoverBox *picCoverInlay = nullptr;
    CoverBox *picCoverCD = nullptr;
    QLabel *lblFront = nullptr;
    QLabel *lblBack = nullptr;
    QLabel *lblInlay = nullptr;
    QLabel *lblCDs = nullptr;
    QScrollBar *VScrollCD = nullptr;
    QLabel *lblNoEntriesFound = nullptr;

    QMenu *mnuCoverGrid = nullptr;
    QAction *mnuCoverGridAnsicht = nullptr;
    QAction *mnuCoverGridNavigation = nullptr;
    QAction *mnuCoverGridMirelle = nullptr;
    QAction *mnuCoverGridNew = nullptr;
    QAction *mnuCoverGridDelete = nullptr;
    QMenu *mnuCover = nullptr;
    QAction *mnuCoverAnsicht = nullptr;
    QAction *mnuCoverAdd = nullptr;
    QAction *mnuCoverOnlineSuchen = nullptr;
    QAction *mnuCoverSaveAs = nullptr;
    QAction *mnuCoverUpload = nullptr;
    QAction *mnuCoverDel = nullptr;
    QMenu *mnuCoverCD = nullptr;
    QAction *mnuCoverCDAnsicht = nullptr;
    QAction *mnuCoverCDAdd = nullptr;
    QAction *mnuCoverCDOnlineSuchen = nullptr;
    QAction *mnuCoverCDSaveAs = nullptr;
    QAction *mnuCoverCDUpload = nullptr;
    QAction *mnuCoverCDDel = nullptr;
    QMenu *mnuCoverTyp = nullptr;
    QMenu *mnuCoverKategorie = nullptr;

protected:
    bool loadEntry(const QString &strID, ErrPair &err) override;
    void clearAndDisableDetails() override;
    bool moduleIsActive() const override;
    QString countStatement() const override;
    void loadFailed(const ErrPair &err) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The save behind SaveCurrentData; false when the entry could not be
    // written (told and logged) and its edits are still pending.
    bool saveEntry();
    QWidget *fieldWidget(const QString &column) const override;
    bool initGrid(const QString &statement, const QVariantList &values, ErrPair &err,
                  bool blnDoNotUseBaseSort);
    void buildPanel();
    void buildMenus();
    bool loadLookupLists(ErrPair &err);
    void SetValues();
    void ClearDetails();
    void EnableDetails(bool enabled);
    void EnableCoverSides(bool enabled);
    void SetCoverSideCaptions();
    void ArrangeCoverSides();
    void showFacts(const QImage &picture, const QString &type, const QString &size);
    void refreshDiscBox();
    void reloadDiscs();
    CoverBox *boxOf(const QString &side) const;
    QLabel *labelOf(const QString &side) const;
    QImage pictureOf(const QString &side) const;
    QString typeOf(const QString &side) const;
    double sizeOf(const QString &side) const;
    void showInViewer(const QImage &picture, const QString &type, double size, QLabel *label,
                      bool show);
    void viewerRequest(qint32 intCoverRequest);
    void viewerSave();
    void viewerUpload();
    void viewerPrint();
    void closeViewer();
    CoverExchangeRequest exchangeRequest() const;
    void downloadedCover(const QString &file, QString side);
    void fillTypMenu();
    void fillKategorieMenu();

    CoverEntry m_entry;
    QList<DiscImage> m_discs;
    QString mstrActiveCoverSide = QStringLiteral("Front");
    // The disc box's word until a cover type names another; localised as
    // the view is made.
    QString mstrCDCaption;
    LookupList ma2_strCoverTypen;
    LookupList ma2_strCoverKategorien;
    QList<QImage> ma1_picCoverTypIcons;
    QList<QImage> ma1_picCoverKategorieIcons;
    bool mblnDataChanged = false;
    bool mblnDetailsEnabled = false;
    bool mblnDetailsVisible = true;
    bool mblnIsSaving = false;
    bool mblnSearchRunning = false;
    QString m_scrollTip;
    void setGridColumnWidths();
    bool mblnAbortRequested = false;
    bool mblnMirelleDebugMode = false;
    bool m_initialised = false;
    bool m_settingValues = false;
    QPointer<frmCoverAnsicht> objCoverAnsicht;
    QWidget *m_detailsArea = nullptr;
};
