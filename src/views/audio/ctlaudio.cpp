/*
 * Runs the audio view: a grid of entries and a tabbed panel that edits the current one.
 * LoadCurrentData stores pending edits, reads the entry into m_rec, marks its keys in the lookup
 * lists, and SetValues draws the panel from both. Field handlers put a change into m_rec, a list
 * mark or a combo's text and set mblnDataChanged. saveCurrentEntry writes one entry through
 * saveSingle or, in multi-change mode, the changes collected in m_multiLog to the selected entries
 * through saveMulti. The constructor builds panel and menus before connecting handlers, and
 * InitWithValues opens grid and lists before an entry loads.
 */
#include "views/audio/ctlaudio.h"
#include "views/storesupport.h"
#include "platform/boundedread.h"

#include "db/dberror.h"
#include "db/jetfunctions.h"
#include "lending/verleihmanager.h"
#include "views/viewnumbers.h"

#include "app/windows/progresswindow.h"
#include "cdlookup/halvane.h"
#include "common/boundedtext.h"
#include "common/columnabstractionlayer.h"
#include "common/directreads.h"
#include "common/gridcolwidth.h"
#include "common/lengthtext.h"
#include "common/localehelpers.h"
#include "common/lookuporder.h"
#include "common/menucontrolarray.h"
#include "common/systembeep.h"
#include "common/textcut.h"
#include "common/treenodes.h"
#include "common/utilities.h"
#include "controls/ctlorvane.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/writegroup.h"
#include "platform/services.h"
#include "settings/user.h"
#include "shared/modtessaly.h"
#include "views/audio/audiostore.h"
#include "views/selectedrowsrun.h"
#include "views/viewhelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSqlDatabase>
#include <QStackedLayout>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cfenv>
#include <cmath>
#include <limits>

using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;
using Answer = MessageService::Answer;

namespace {

const QString Module = QStringLiteral("ctlAudio");
// Marks a multi-change slot whose field the user emptied. An empty slot means the field was not
// touched, so the two states need different texts: LogMultiChangings writes this marker, and
// applyMultiChange and saveMulti turn it back into an empty value.
const QString ClearField = QStringLiteral("ClearField");
const QString BaseStatement = QStringLiteral("SELECT * FROM AudioMain");

// The hook is a function-local static, so it is built on first use and shared by the instances of
// the view. It can therefore be set before a view exists. While it is unset, CreateNew does
// without the wizard and reads option 0 as option 1.
ctlAudio::NewEntryWizard &wizardHook()
{
    static ctlAudio::NewEntryWizard hook;
    return hook;
}

using ViewHelpers::pump;

// Adds module, kind and procedure to the logged text and leaves err as it is. A caller that also
// hands the extended text on must extend err after this call, as InitWithValues does, or the log
// entry would carry the context twice.
void logFailure(const ErrPair &err, const QString &kind, const QString &procedure)
{
    Krondel::logError(err.lngErrNo, Krondel::errorText(err.strErrDescr, Module, kind, procedure));
}

void info(int number, const QString &german)
{
    Services::messages().show(GetString(number, german), Icon::Information, Buttons::Ok);
}

// The name is decoded as UTF-8 because several object names hold umlauts, such as lblLänge; read
// as Latin-1 they would become other names and a search by object name would miss them.
QLabel *unitLabel(const QString &text, QWidget *parent, const char *name)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    return l;
}

} // namespace

// ------------------------------------------------------------------ creation

void ctlAudio::setNewEntryWizard(NewEntryWizard wizard)
{
    wizardHook() = std::move(wizard);
}

// The order of the steps matters. buildMenus attaches its menus to buttons that buildPanel made,
// connectHandlers needs both, and ClearDetails resets the medium and source pickers through their
// menu arrays. Moved ahead of the menus, ClearDetails would reach pointers that are not set yet.
ctlAudio::ctlAudio(QWidget *parent) : CategoryViewBase(parent)
{
    setObjectName(QStringLiteral("ctlAudio"));
    buildPanel();
    buildMenus();
    buildFileMenus();
    buildLendingMenus();
    connectHandlers();
    connectFileHandlers();
    m_halvane = new ctlHalvane(this);
    m_halvane->hide();
    ClearDetails();
    DisableDetails();
    // The design texts stay where the storage has none.
    modTessaly::LoadForm(this);
    pump();
    // The panel's state of the last run: hidden only when stored so.
    const QString visible = Services::settings().text(AppNames::Tavlin, AppNames::ProgrammSettings,
                                                      QStringLiteral("AudioDetailsVisible"));
    if (visible == QLatin1String("0") ||
        visible.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        setDetailsVisible(false);
}

ctlAudio::~ctlAudio()
{
    Services::settings().setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                                  QStringLiteral("AudioDetailsVisible"),
                                  mblnDetailsVisible ? QStringLiteral("-1") : QStringLiteral("0"));
    // The two arrays go before the menus they were made for: the menus are children of this
    // widget, and Qt deletes children after this destructor body has finished.
    delete mnuMediumFill;
    delete mnuQuelleFill;
}

// Creates the panel's widgets and places the grid, which the base class already owns, below them.
// The object names are more than labels: eventFilter recognises the lending frame by its name, and
// fieldWidget finds the box of a column by it. A renamed widget has to be renamed there too.
void ctlAudio::buildPanel()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);

    // Header with the buttons that hide and show the panel.
    auto *headerRow = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(headerRow);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    ctlOrvaneHeader = new ctlOrvane(headerRow);
    ctlOrvaneHeader->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvaneHeader->setFormTitle(QStringLiteral("Audio"));
    ctlOrvaneHeader->setFormLogo32Px(style()->standardIcon(QStyle::SP_DriveCDIcon).pixmap(32, 32));
    ctlOrvaneHeader->setFormDescription(
        QStringLiteral("Verwalten Sie hier Ihre Audio-CDs und Audiodateien."));
    headerLayout->addWidget(ctlOrvaneHeader, 1);
    auto *buttons = new QVBoxLayout;
    picMinimize = new QToolButton(headerRow);
    picMinimize->setObjectName(QStringLiteral("picMinimize"));
    picMinimize->setArrowType(Qt::UpArrow);
    picMinimize->setToolTip(QStringLiteral("Details ausblenden"));
    picMinimize->setAutoRaise(true);
    picMaximize = new QToolButton(headerRow);
    picMaximize->setObjectName(QStringLiteral("picMaximize"));
    picMaximize->setArrowType(Qt::DownArrow);
    picMaximize->setToolTip(QStringLiteral("Details einblenden"));
    picMaximize->setAutoRaise(true);
    buttons->addWidget(picMinimize);
    buttons->addWidget(picMaximize);
    headerLayout->addLayout(buttons);
    outer->addWidget(headerRow);

    chkSchreibschutz = new QCheckBox(QStringLiteral("Schreibgeschützt"), this);
    chkSchreibschutz->setObjectName(QStringLiteral("chkSchreibschutz"));

    tabDetails = new QTabWidget(this);
    tabDetails->setObjectName(QStringLiteral("tabDetails"));
    // As the corner widget of the tab bar the write-protection box belongs to none of the pages,
    // so it can be reached whichever tab is open.
    tabDetails->setCornerWidget(chkSchreibschutz, Qt::TopRightCorner);

    // Page 1: the song.
    auto *page1 = new QWidget;
    auto *g1 = new QGridLayout(page1);
    // Puts the label into column col and its field into the next one, so a second pair in the same
    // row starts at column 2. A span of 3 lets a field fill columns 1 to 3 and end flush with the
    // rows that hold two pairs, as the title does above genre and year.
    auto addRow = [](QGridLayout *g, int row, int col, QLabel *label, QWidget *field,
                     int span = 1) {
        g->addWidget(label, row, col);
        g->addWidget(field, row, col + 1, 1, span);
    };
    txtTitel = new QLineEdit(page1);
    txtTitel->setObjectName(QStringLiteral("txtTitel"));
    BoundedText::limit(txtTitel, 255);
    cboInterpret = new QComboBox(page1);
    cboInterpret->setObjectName(QStringLiteral("cboInterpret"));
    cboAlbum = new QComboBox(page1);
    cboAlbum->setObjectName(QStringLiteral("cboAlbum"));
    cboCDNr = new QComboBox(page1);
    cboCDNr->setObjectName(QStringLiteral("cboCDNr"));
    txtEAN = new QLineEdit(page1);
    txtEAN->setObjectName(QStringLiteral("txtEAN"));
    BoundedText::limit(txtEAN, 13);
    txtSongNr = new QLineEdit(page1);
    txtSongNr->setObjectName(QStringLiteral("txtSongNr"));
    BoundedText::limit(txtSongNr, 3);
    txtLänge = new QLineEdit(page1);
    txtLänge->setObjectName(QStringLiteral("txtLänge"));
    // Any number of hours; the box puts what was typed into the form
    // h:mm:ss when it is left.
    LengthText::install(txtLänge);
    txtLänge->setToolTip(QStringLiteral("h:mm:ss"));
    cboGenre = new QComboBox(page1);
    cboGenre->setObjectName(QStringLiteral("cboGenre"));
    cboJahr = new QComboBox(page1);
    cboJahr->setObjectName(QStringLiteral("cboJahr"));
    // With NoInsert a typed text does not become an item of the box by itself; a new value gets
    // there after a save has added its row and the list is reloaded. The size policy takes the
    // width from the minimum length of 8 characters, so the width does not depend on the items of
    // a long list.
    for (QComboBox *c : {cboInterpret, cboAlbum, cboCDNr, cboGenre, cboJahr}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(8);
    }
    imgCoverVorschau = new PreviewCoverLabel(page1);
    imgCoverVorschau->setObjectName(QStringLiteral("imgCoverVorschau"));
    imgCoverVorschau->setFixedSize(90, 90);
    imgCoverVorschau->setFrameShape(QFrame::StyledPanel);
    imgCoverVorschau->setAlignment(Qt::AlignCenter);
    addRow(g1, 0, 0, unitLabel(QStringLiteral("Titel:"), page1, "lblTitel"), txtTitel, 3);
    addRow(g1, 1, 0, unitLabel(QStringLiteral("Interpret:"), page1, "lblInterpret"), cboInterpret,
           3);
    addRow(g1, 2, 0, unitLabel(QStringLiteral("Album:"), page1, "lblAlbum"), cboAlbum, 3);
    addRow(g1, 3, 0, unitLabel(QStringLiteral("Genre:"), page1, "lblGenre"), cboGenre);
    addRow(g1, 3, 2, unitLabel(QStringLiteral("Jahr:"), page1, "lblJahr"), cboJahr);
    addRow(g1, 4, 0, unitLabel(QStringLiteral("Song-Nr.:"), page1, "lblSongNr"), txtSongNr);
    addRow(g1, 4, 2, unitLabel(QStringLiteral("Länge:"), page1, "lblLänge"), txtLänge);
    addRow(g1, 5, 0, unitLabel(QStringLiteral("CD-Nr.:"), page1, "lblCDNr"), cboCDNr);
    addRow(g1, 5, 2, unitLabel(QStringLiteral("EAN:"), page1, "lblEAN"), txtEAN);
    g1->addWidget(imgCoverVorschau, 0, 4, 4, 1, Qt::AlignTop | Qt::AlignRight);
    g1->setColumnStretch(1, 1);
    g1->setColumnStretch(3, 1);
    g1->setRowStretch(6, 1);
    tabDetails->addTab(page1, QStringLiteral("Song"));

    // Page 2: file and audio properties.
    auto *page2 = new QWidget;
    auto *h2 = new QHBoxLayout(page2);
    fraDateiEigenschaften = new QGroupBox(QStringLiteral("Dateieigenschaften"), page2);
    fraDateiEigenschaften->setObjectName(QStringLiteral("fraDateiEigenschaften"));
    auto *g2 = new QGridLayout(fraDateiEigenschaften);
    txtMediumName = new QLineEdit(fraDateiEigenschaften);
    txtMediumName->setObjectName(QStringLiteral("txtMediumName"));
    BoundedText::limit(txtMediumName, 255);
    txtDateiName = new QLineEdit(fraDateiEigenschaften);
    txtDateiName->setObjectName(QStringLiteral("txtDateiName"));
    BoundedText::limit(txtDateiName, 255);
    txtDateiPfad = new QLineEdit(fraDateiEigenschaften);
    txtDateiPfad->setObjectName(QStringLiteral("txtDateiPfad"));
    BoundedText::limit(txtDateiPfad, 255);
    txtDateigrösse = new QLineEdit(fraDateiEigenschaften);
    txtDateigrösse->setObjectName(QStringLiteral("txtDateigrösse"));
    // Room for the largest size shown: 2^31 KB are "2.097.152,00" MB.
    BoundedText::limit(txtDateigrösse, 12);
    // Medium and source are picked from a menu that opens at once on a click. The button itself
    // shows the choice as icon and text, or a dash when there is none; the key is kept as the
    // marked row of the lookup list.
    imgMedium = new QToolButton(fraDateiEigenschaften);
    imgMedium->setObjectName(QStringLiteral("imgMedium"));
    imgMedium->setPopupMode(QToolButton::InstantPopup);
    imgMedium->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    imgQuelle = new QToolButton(fraDateiEigenschaften);
    imgQuelle->setObjectName(QStringLiteral("imgQuelle"));
    imgQuelle->setPopupMode(QToolButton::InstantPopup);
    imgQuelle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Wide enough for the longest source name beside its icon.
    for (QToolButton *picker : {imgMedium, imgQuelle})
        picker->setMinimumWidth(
            picker->fontMetrics().horizontalAdvance(QStringLiteral("Netzlaufwerk")) + 60);
    addRow(g2, 0, 0, unitLabel(QStringLiteral("Medium:"), fraDateiEigenschaften, "lblMedium"),
           imgMedium);
    addRow(g2, 0, 2, unitLabel(QStringLiteral("Quelle:"), fraDateiEigenschaften, "lblQuelle"),
           imgQuelle);
    addRow(g2, 1, 0,
           unitLabel(QStringLiteral("Mediumname:"), fraDateiEigenschaften, "lblMediumName"),
           txtMediumName, 3);
    addRow(g2, 2, 0, unitLabel(QStringLiteral("Dateiname:"), fraDateiEigenschaften, "lblDateiName"),
           txtDateiName, 3);
    addRow(g2, 3, 0, unitLabel(QStringLiteral("Dateipfad:"), fraDateiEigenschaften, "lblDateiPfad"),
           txtDateiPfad, 3);
    addRow(g2, 4, 0,
           unitLabel(QStringLiteral("Dateigrösse:"), fraDateiEigenschaften, "lblDateigrösse"),
           txtDateigrösse);
    g2->addWidget(unitLabel(QStringLiteral("MB"), fraDateiEigenschaften, "lblDateigrösseEinheit"),
                  4, 2);
    // A double click reads a chosen file's details into the entry.
    imgDragDrop = new QLabel(fraDateiEigenschaften);
    imgDragDrop->setObjectName(QStringLiteral("imgDragDrop"));
    imgDragDrop->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16, 16));
    imgDragDrop->setToolTip(QStringLiteral("Dateidetails zu aktuellem Eintrag einlesen"));
    g2->addWidget(imgDragDrop, 4, 3, Qt::AlignRight);
    g2->setColumnStretch(1, 1);
    g2->setColumnStretch(3, 1);
    h2->addWidget(fraDateiEigenschaften, 3);
    DetailsMover02 = new QGroupBox(QStringLiteral("Audioeigenschaften"), page2);
    // The object name differs from the member's name. Code that looks the frame up by name has to
    // ask for fraAudioEigenschaften.
    DetailsMover02->setObjectName(QStringLiteral("fraAudioEigenschaften"));
    auto *g3 = new QGridLayout(DetailsMover02);
    // Codec and frequency are not editable, so their value is a row of the list and not a text.
    // That is why SetValues sets them by index, and why eventFilter offers Delete and Backspace as
    // the way to empty them.
    cboCodec = new QComboBox(DetailsMover02);
    cboCodec->setObjectName(QStringLiteral("cboCodec"));
    cboBitrate = new QComboBox(DetailsMover02);
    cboBitrate->setObjectName(QStringLiteral("cboBitrate"));
    cboBitrate->setEditable(true);
    cboBitrate->setInsertPolicy(QComboBox::NoInsert);
    cboFrequenz = new QComboBox(DetailsMover02);
    cboFrequenz->setObjectName(QStringLiteral("cboFrequenz"));
    txtKanäle = new QLineEdit(DetailsMover02);
    txtKanäle->setObjectName(QStringLiteral("txtKanäle"));
    // A byte's three places: files of more than nine channels are read.
    BoundedText::limit(txtKanäle, 3);
    addRow(g3, 0, 0, unitLabel(QStringLiteral("Codec:"), DetailsMover02, "lblCodec"), cboCodec);
    addRow(g3, 1, 0, unitLabel(QStringLiteral("Bitrate:"), DetailsMover02, "lblBitrate"),
           cboBitrate);
    g3->addWidget(unitLabel(QStringLiteral("kbp/s"), DetailsMover02, "lblBitrateEinheit"), 1, 2);
    addRow(g3, 2, 0, unitLabel(QStringLiteral("Frequenz:"), DetailsMover02, "lblFrequenz"),
           cboFrequenz);
    g3->addWidget(unitLabel(QStringLiteral("Hz"), DetailsMover02, "lblFrequenzEinheit"), 2, 2);
    addRow(g3, 3, 0, unitLabel(QStringLiteral("Kanäle:"), DetailsMover02, "lblKanäle"), txtKanäle);
    g3->setRowStretch(4, 1);
    h2->addWidget(DetailsMover02, 2);
    tabDetails->addTab(page2, QStringLiteral("Datei"));

    // Page 3: the user's data, lending, ratings, cover link.
    auto *page3 = new QWidget;
    auto *h3 = new QHBoxLayout(page3);
    auto *left = new QVBoxLayout;
    fraBenutzerangaben = new QGroupBox(QStringLiteral("Benutzerangaben"), page3);
    fraBenutzerangaben->setObjectName(QStringLiteral("fraBenutzerangaben"));
    auto *g4 = new QGridLayout(fraBenutzerangaben);
    txtBemerkung = new QPlainTextEdit(fraBenutzerangaben);
    txtBemerkung->setObjectName(QStringLiteral("txtBemerkung"));
    txtBemerkung->setTabChangesFocus(true);
    txtBemerkung->setMaximumHeight(txtBemerkung->fontMetrics().height() * 4);
    BoundedText::limit(txtBemerkung, 255);
    cboStandort = new QComboBox(fraBenutzerangaben);
    cboStandort->setObjectName(QStringLiteral("cboStandort"));
    cboStandort->setEditable(true);
    cboStandort->setInsertPolicy(QComboBox::NoInsert);
    addRow(g4, 0, 0, unitLabel(QStringLiteral("Bemerkung:"), fraBenutzerangaben, "lblBemerkung"),
           txtBemerkung);
    addRow(g4, 1, 0, unitLabel(QStringLiteral("Standort:"), fraBenutzerangaben, "lblStandort"),
           cboStandort);
    txtErfasstAm = new QLineEdit(fraBenutzerangaben);
    txtErfasstAm->setObjectName(QStringLiteral("txtErfasstAm"));
    // Stays disabled for good: EnableDetails does not list this box, so the date of entry is shown
    // but cannot be typed over.
    txtErfasstAm->setEnabled(false);
    addRow(g4, 2, 0, unitLabel(QStringLiteral("Erfasst am:"), fraBenutzerangaben, "lblErfasstAm"),
           txtErfasstAm);
    g4->setColumnStretch(1, 1);
    left->addWidget(fraBenutzerangaben);
    fraCoververknüpfung = new QGroupBox(QStringLiteral("Coververknüpfung"), page3);
    fraCoververknüpfung->setObjectName(QStringLiteral("fraCoververknüpfung"));
    auto *h5 = new QHBoxLayout(fraCoververknüpfung);
    lblCovereintrag = new QLabel(fraCoververknüpfung);
    lblCovereintrag->setObjectName(QStringLiteral("lblCovereintrag"));
    // Plain text keeps a cover name that contains tags from being laid out as rich text, which a
    // label would otherwise detect by itself. The borrower's label below is set up the same way.
    lblCovereintrag->setTextFormat(Qt::PlainText);
    h5->addWidget(lblCovereintrag, 1);
    left->addWidget(fraCoververknüpfung);
    left->addStretch(1);
    h3->addLayout(left, 3);

    auto *right = new QVBoxLayout;
    auto *fraVerliehen = new QGroupBox(QStringLiteral("Verliehen"), page3);
    fraVerliehen->setObjectName(QStringLiteral("fraVerliehen"));
    auto *g6 = new QGridLayout(fraVerliehen);
    // The box is hidden and disabled but still in use. It holds the borrower's text that
    // saveSingle reads through comboOf, while lblVerliehenAn shows the same text to the user.
    // Setting the label alone would therefore not change what is saved.
    cboVerliehen = new QComboBox(fraVerliehen);
    cboVerliehen->setObjectName(QStringLiteral("cboVerliehen"));
    cboVerliehen->setEditable(true);
    cboVerliehen->setVisible(false);
    cboVerliehen->setEnabled(false);
    lblVerliehenAn = new QLabel(fraVerliehen);
    lblVerliehenAn->setObjectName(QStringLiteral("lblVerliehenAn"));
    lblVerliehenAn->setTextFormat(Qt::PlainText);
    lblVerliehenAm = new QLabel(fraVerliehen);
    lblVerliehenAm->setObjectName(QStringLiteral("lblVerliehenAm"));
    lblVerliehenBis = new QLabel(fraVerliehen);
    lblVerliehenBis->setObjectName(QStringLiteral("lblVerliehenBis"));
    addRow(g6, 0, 0, unitLabel(QStringLiteral("An:"), fraVerliehen, "lblVerliehenAnCaption"),
           lblVerliehenAn);
    addRow(g6, 1, 0, unitLabel(QStringLiteral("Am:"), fraVerliehen, "lblVerliehenAmCaption"),
           lblVerliehenAm);
    addRow(g6, 2, 0, unitLabel(QStringLiteral("Bis:"), fraVerliehen, "lblVerliehenBisCaption"),
           lblVerliehenBis);
    g6->setColumnStretch(1, 1);
    right->addWidget(fraVerliehen);
    auto *fraBewertung = new QGroupBox(QStringLiteral("Bewertung:"), page3);
    fraBewertung->setObjectName(QStringLiteral("fraBewertung"));
    auto *g7 = new QGridLayout(fraBewertung);
    prgBewertungSong = new RatingBar(fraBewertung);
    prgBewertungSong->setObjectName(QStringLiteral("prgBewertungSong"));
    prgBewertungTon = new RatingBar(fraBewertung);
    prgBewertungTon->setObjectName(QStringLiteral("prgBewertungTon"));
    // The range of 0 to 100 is the percentage stored in the record, and it fits the quint8 fields.
    // ratingClicked turns the position of a click into a rating by the bar's width, which is fixed
    // at 120 pixels here.
    for (RatingBar *b : {prgBewertungSong, prgBewertungTon}) {
        b->setRange(0, 100);
        b->setTextVisible(false);
        b->setFixedWidth(120);
    }
    lblBewertungSongEinheit =
        unitLabel(QStringLiteral("0 %"), fraBewertung, "lblBewertungSongEinheit");
    lblBewertungTonEinheit =
        unitLabel(QStringLiteral("0 %"), fraBewertung, "lblBewertungTonEinheit");
    addRow(g7, 0, 0, unitLabel(QStringLiteral("Song:"), fraBewertung, "lblBewertungSong"),
           prgBewertungSong);
    g7->addWidget(lblBewertungSongEinheit, 0, 2);
    addRow(g7, 1, 0, unitLabel(QStringLiteral("Ton:"), fraBewertung, "lblBewertungTon"),
           prgBewertungTon);
    g7->addWidget(lblBewertungTonEinheit, 1, 2);
    g7->setColumnStretch(3, 1);
    right->addWidget(fraBewertung);
    right->addStretch(1);
    h3->addLayout(right, 2);
    tabDetails->addTab(page3, QStringLiteral("Benutzerangaben"));

    outer->addWidget(tabDetails);

    // The grid with the notice shown over it while there is no entry.
    m_gridArea = new QWidget(this);
    auto *stack = new QGridLayout(m_gridArea);
    stack->setContentsMargins(0, 0, 0, 0);
    m_grid->setObjectName(QStringLiteral("flgAudio"));
    // The grid moves into the same layout cell as the notice. Because the label is created later
    // it lies above the grid, and DisableDetails raises it again when it shows it.
    m_grid->setParent(m_gridArea);
    stack->addWidget(m_grid, 0, 0);
    lblNoEntriesFound = new QLabel(m_gridArea);
    lblNoEntriesFound->setObjectName(QStringLiteral("lblNoEntriesFound"));
    lblNoEntriesFound->setText(
        QStringLiteral("Keine Datensätze für gewähltes Modul / Filter vorhanden"));
    lblNoEntriesFound->setToolTip(QStringLiteral(
        "Drücken Sie Strg+N (neu)/ Strg+D (Online-DB Anfrage) um einen neuen Datensatz anzulegen"));
    lblNoEntriesFound->setAlignment(Qt::AlignCenter);
    QFont bold = lblNoEntriesFound->font();
    bold.setBold(true);
    lblNoEntriesFound->setFont(bold);
    lblNoEntriesFound->setText(
        GetString(821, QStringLiteral("Keine Datensätze für gewähltes Modul / Filter vorhanden")));
    stack->addWidget(lblNoEntriesFound, 0, 0, Qt::AlignCenter);
    outer->addWidget(m_gridArea, 1);

    // Lets the grid report a right click as a signal with its position instead of opening a menu
    // itself; showGridMenu answers it.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
}

// Builds the two picker menus and the grid's context menu. The pickers start with one placeholder
// item each, which their MenuControlArray takes over; loadLookupLists fills the arrays later. The
// entry that clears the choice stands outside the array and is told apart by its action pointer.
void ctlAudio::buildMenus()
{
    mnuMedium = new QMenu(QStringLiteral("Medium"), this);
    mnuMedium->setObjectName(QStringLiteral("mnuMedium"));
    auto *mediumItem0 = mnuMedium->addAction(QStringLiteral("Leereintrag"));
    mediumItem0->setObjectName(QStringLiteral("mnuMediumFill"));
    mnuMediumFill = new MenuControlArray(mnuMedium, mediumItem0);
    mnuMedium->addSeparator();
    mnuMediumRemoveSelection = mnuMedium->addAction(QStringLiteral("Auswahl löschen"));
    mnuMediumRemoveSelection->setObjectName(QStringLiteral("mnuMediumRemoveSelection"));
    imgMedium->setMenu(mnuMedium);

    mnuQuelle = new QMenu(QStringLiteral("Quelle"), this);
    mnuQuelle->setObjectName(QStringLiteral("mnuQuelle"));
    auto *quelleItem0 = mnuQuelle->addAction(QStringLiteral("Leereintrag"));
    quelleItem0->setObjectName(QStringLiteral("mnuQuelleFill"));
    mnuQuelleFill = new MenuControlArray(mnuQuelle, quelleItem0);
    mnuQuelle->addSeparator();
    mnuQuelleRemoveSelection = mnuQuelle->addAction(QStringLiteral("Auswahl löschen"));
    mnuQuelleRemoveSelection->setObjectName(QStringLiteral("mnuQuelleRemoveSelection"));
    imgQuelle->setMenu(mnuQuelle);

    mnuAudio = new QMenu(QStringLiteral("Audio"), this);
    mnuAudio->setObjectName(QStringLiteral("mnuAudio"));
    mnuAudioNew = mnuAudio->addAction(QStringLiteral("Neuer Eintrag"));
    mnuAudioNew->setObjectName(QStringLiteral("mnuAudioNew"));
    mnuAudio->addSeparator();
    mnuAudioFastSearch = mnuAudio->addMenu(QStringLiteral("Weitere Songs dieses"));
    mnuAudioFastSearch->setObjectName(QStringLiteral("mnuAudioFastSearch"));
    mnuAudioFastSearchAlbum = mnuAudioFastSearch->addAction(QStringLiteral("Albums"));
    mnuAudioFastSearchAlbum->setObjectName(QStringLiteral("mnuAudioFastSearchAlbum"));
    mnuAudioFastSearchGenre = mnuAudioFastSearch->addAction(QStringLiteral("Genres"));
    mnuAudioFastSearchGenre->setObjectName(QStringLiteral("mnuAudioFastSearchGenre"));
    mnuAudioFastSearchInterpret = mnuAudioFastSearch->addAction(QStringLiteral("Interpreten"));
    mnuAudioFastSearchInterpret->setObjectName(QStringLiteral("mnuAudioFastSearchInterpret"));
    mnuAudioFastSearchJahr = mnuAudioFastSearch->addAction(QStringLiteral("Jahres"));
    mnuAudioFastSearchJahr->setObjectName(QStringLiteral("mnuAudioFastSearchJahr"));
    mnuAudio->addSeparator();
    mnuAudioDelete = mnuAudio->addAction(QStringLiteral("Eintrag löschen"));
    mnuAudioDelete->setObjectName(QStringLiteral("mnuAudioDelete"));
    mnuAudioLine07 = mnuAudio->addSeparator();
    mnuAudioLine07->setObjectName(QStringLiteral("mnuAudioLine07"));
    mnuAudioDeleteEntryAndFile = mnuAudio->addAction(QStringLiteral("Eintrag und Datei löschen"));
    mnuAudioDeleteEntryAndFile->setObjectName(QStringLiteral("mnuAudioDeleteEntryAndFile"));
    // Deleting the file along with the entry is hidden at first. EnableFileDeleting shows or hides
    // the line and the entry together.
    mnuAudioLine07->setVisible(false);
    mnuAudioDeleteEntryAndFile->setVisible(false);
}

// Connects the fields to the record. Two kinds of signals are used on purpose of their behaviour:
// textChanged and editTextChanged also fire when code sets a text, so whoever fills the panel must
// block signals or set m_filling; textEdited, activated and clicked come from the user's own
// action, which lets a handler correct its box without being called again.
void ctlAudio::connectHandlers()
{
    connect(picMinimize, &QToolButton::clicked, this, [this] { setDetailsVisible(false); });
    connect(picMaximize, &QToolButton::clicked, this, [this] { setDetailsVisible(true); });

    // Wires an editable lookup box: typing goes to lookupComboChanged, choosing an item to
    // lookupComboClicked. The list is captured by reference on purpose, because the handler marks
    // the chosen row in the member itself; a copy would take the mark and be lost to the save.
    // byValue tells whether the row is found by the item's text or by its item data.
    auto lookupCombo = [this](QComboBox *c, int len, Slot slot, bool tag, LookupList &list,
                              bool byValue) {
        connect(c, &QComboBox::editTextChanged, this,
                [=, this] { lookupComboChanged(c, len, slot, tag); });
        connect(c, &QComboBox::activated, this,
                [=, this, &list] { lookupComboClicked(c, list, slot, byValue, tag); });
    };
    lookupCombo(cboInterpret, 100, SlotInterpret, true, ma2_strInterpret, true);
    lookupCombo(cboAlbum, 100, SlotAlbum, true, ma2_strAlbum, true);
    lookupCombo(cboCDNr, 255, SlotCDNr, false, ma2_strCDNr, false);
    lookupCombo(cboGenre, 50, SlotGenre, true, ma2_strGenre, false);
    lookupCombo(cboStandort, 255, SlotStandort, false, ma2_strStandort, false);
    lookupCombo(cboVerliehen, 50, SlotVerliehen, false, ma2_strVerliehen, false);
    // Year and bit rate accept whole numbers, so their typing goes through numberComboChanged; 825
    // and 822 are the numbers of the messages it shows for a wrong value.
    connect(cboJahr, &QComboBox::editTextChanged, this,
            [this] { numberComboChanged(cboJahr, 825, SlotJahr, true); });
    connect(cboJahr, &QComboBox::activated, this,
            [this] { lookupComboClicked(cboJahr, ma2_strJahr, SlotJahr, false, true); });
    connect(cboBitrate, &QComboBox::editTextChanged, this,
            [this] { numberComboChanged(cboBitrate, 822, SlotBitrate, false); });
    connect(cboBitrate, &QComboBox::activated, this,
            [this] { lookupComboClicked(cboBitrate, ma2_strBitrate, SlotBitrate, false, false); });
    connect(cboCodec, &QComboBox::activated, this,
            [this] { lookupComboClicked(cboCodec, ma2_strCodec, SlotCodec, false, false); });
    connect(cboFrequenz, &QComboBox::activated, this, [this] {
        lookupComboClicked(cboFrequenz, ma2_strFrequenz, SlotFrequenz, false, false);
    });
    cboCodec->installEventFilter(this);
    cboFrequenz->installEventFilter(this);
    // These boxes are filled on first use, and the first sign of it can arrive at the combo (its
    // arrow is pressed) or at its line edit (the focus enters the text). Both are watched. The
    // line edits exist here because buildPanel made the boxes editable.
    for (QComboBox *combo : {cboInterpret, cboAlbum, cboCDNr}) {
        combo->installEventFilter(this);
        combo->lineEdit()->installEventFilter(this);
    }

    // The title is not logged for multi-change: MakeMultiChangeSettings disables the box, since
    // one title for several entries makes no sense. The same holds for file name and path below,
    // which setFileDetailsEnabled closes in that mode.
    connect(txtTitel, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_rec.Liedtitel = t;
        mblnDataChanged = true;
        mblnTagDataChanged = true;
    });
    connect(txtMediumName, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_rec.MediumName = t;
        mblnDataChanged = true;
        LogMultiChangings(SlotMediumName, t);
    });
    connect(txtEAN, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_rec.EAN = t;
        mblnDataChanged = true;
        LogMultiChangings(SlotEAN, t);
    });
    connect(txtBemerkung, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = txtBemerkung->toPlainText();
        m_rec.Bemerkung = t;
        mblnDataChanged = true;
        LogMultiChangings(SlotBemerkung, t);
    });
    connect(txtDateiName, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_rec.Dateiname = t;
        mblnDataChanged = true;
    });
    connect(txtDateiPfad, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_rec.Dateipfad = t;
        mblnDataChanged = true;
    });
    connect(txtDateigrösse, &QLineEdit::textEdited, this, [this] { fileSizeChanged(); });
    connect(txtDateigrösse, &QLineEdit::editingFinished, this, [this] { fileSizeLostFocus(); });
    connect(txtSongNr, &QLineEdit::textEdited, this, [this] { songNrChanged(); });
    connect(txtKanäle, &QLineEdit::textEdited, this, [this] { channelsChanged(); });
    // An emptied box would show nothing while the record holds a number, so leaving it empty puts
    // a 0 there.
    connect(txtKanäle, &QLineEdit::editingFinished, this, [this] {
        if (txtKanäle->text().isEmpty())
            txtKanäle->setText(QStringLiteral("0"));
    });
    // Typing just marks the entry as changed. The seconds reach m_rec when the box is left, or
    // through saveSingle when a save comes while the box still has the focus.
    connect(txtLänge, &QLineEdit::textEdited, this, [this] { mblnDataChanged = true; });
    connect(txtLänge, &QLineEdit::editingFinished, this, [this] { lengthLostFocus(); });
    connect(chkSchreibschutz, &QCheckBox::clicked, this, [this] { schreibschutzClicked(); });
    connect(prgBewertungSong, &RatingBar::clicked, this, [this](Qt::MouseButton b, int x) {
        ratingClicked(prgBewertungSong, lblBewertungSongEinheit, SlotBewertungSong, b, x);
    });
    connect(prgBewertungTon, &RatingBar::clicked, this, [this](Qt::MouseButton b, int x) {
        ratingClicked(prgBewertungTon, lblBewertungTonEinheit, SlotBewertungTon, b, x);
    });
    for (QLineEdit *box : {txtEAN, txtDateiName, txtDateiPfad, txtDateigrösse, txtTitel,
                           txtMediumName, txtSongNr, txtKanäle, txtLänge})
        box->installEventFilter(this);

    // The clearing entry is compared first, because it carries no row index. For the other items
    // the tag is the row in the medium list, which pickerChosen expects.
    connect(mnuMedium, &QMenu::triggered, this, [this](QAction *a) {
        if (a == mnuMediumRemoveSelection)
            pickerCleared(true);
        else if (!a->isSeparator())
            pickerChosen(true, MenuControlArray::tag(a).toInt());
    });
    connect(mnuQuelle, &QMenu::triggered, this, [this](QAction *a) {
        if (a == mnuQuelleRemoveSelection)
            pickerCleared(false);
        else if (!a->isSeparator())
            pickerChosen(false, MenuControlArray::tag(a).toInt());
    });

    connect(m_grid, &QWidget::customContextMenuRequested, this, &ctlAudio::showGridMenu);
    // rowAt gives -1 when there is no row at the top; one added makes that 0, and the check below
    // ends the handler without a tip.
    connect(m_grid->verticalScrollBar(), &QScrollBar::sliderMoved, this, [this](int value) {
        // The scroll tip: the row at the top with its artist and title.
        const int row = m_grid->rowAt(0) + 1;
        Q_UNUSED(value)
        if (row < 1)
            return;
        // Rows are counted from 1 in the view and from 0 in the model, hence the step back by one
        // in the calls of text. The same conversion appears wherever a view row meets the model.
        QToolTip::showText(QCursor::pos(),
                           GetString(826, QStringLiteral("Datensatz ")) + QString::number(row) +
                               QStringLiteral(": ") + m_model->text(row - 1, mintColInterpret) +
                               QStringLiteral(" - ") + m_model->text(row - 1, mintColSongtitel),
                           m_grid);
    });
    connect(mnuAudioNew, &QAction::triggered, this, [this] { CreateNew(0); });
    connect(mnuAudioDelete, &QAction::triggered, this, [this] { DeleteSelected(false); });
    connect(mnuAudioDeleteEntryAndFile, &QAction::triggered, this,
            [this] { DeleteSelected(true); });
    // Builds a filter from the value marked in a lookup list, that is, from the entry shown in the
    // panel, and hands it to the user node of the tree. The year is passed unquoted because it is
    // compared as a number; album, genre and artist are texts.
    auto quickFilter = [this](const QString &native, LookupList &list, bool quoted) {
        qint32 index = -1;
        const QString value = GetSelection(list, index, false);
        SelectSpecialNodeTree(QStringLiteral("Audio.User"),
                              quickFilterCondition(QStringLiteral("Audio"), native, value, quoted));
    };
    connect(mnuAudioFastSearchAlbum, &QAction::triggered, this,
            [=, this] { quickFilter(QStringLiteral("Album"), ma2_strAlbum, true); });
    connect(mnuAudioFastSearchGenre, &QAction::triggered, this,
            [=, this] { quickFilter(QStringLiteral("Genre"), ma2_strGenre, true); });
    connect(mnuAudioFastSearchInterpret, &QAction::triggered, this,
            [=, this] { quickFilter(QStringLiteral("Interpret"), ma2_strInterpret, true); });
    connect(mnuAudioFastSearchJahr, &QAction::triggered, this,
            [=, this] { quickFilter(QStringLiteral("Jahr"), ma2_strJahr, false); });
}

// Fills one of the long lists into its box the first time the box is used. removeOne returns false
// once that has happened, so later focus events cost next to nothing. The list itself was read by
// loadLookupLists. Filling would replace the text shown, so it is kept and put back, with signals
// blocked so that nothing of this counts as an edit.
void ctlAudio::fillCombo(QComboBox *combo)
{
    if (!m_unfilledCombos.removeOne(combo))
        return;
    LookupList &list = combo == cboInterpret ? ma2_strInterpret
                       : combo == cboAlbum   ? ma2_strAlbum
                                             : ma2_strCDNr;
    const QString text = combo->currentText();
    const QSignalBlocker block(combo);
    ErrPair err;
    LoadComboDataFromArray(list, combo, err);
    setEditText(combo, text);
}

// Handles what the watched widgets do not report by signals. Returning true ends the event here,
// as for a dropped file, the lending frame and the preview picture; the other branches do their
// work and let the event go on to the base class, so the widget still reacts to it.
bool ctlAudio::eventFilter(QObject *watched, QEvent *event)
{
    if (fileDropEvent(watched, event))
        return true;
    if ((watched == lblVerliehenAn || watched->objectName() == QLatin1String("fraVerliehen")) &&
        event->type() == QEvent::MouseButtonPress) {
        ShowVerleihMenue(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    if (watched == imgCoverVorschau && event->type() == QEvent::MouseButtonRelease) {
        // The preview menu stays closed while the panel is disabled. Its delete entry needs a
        // picture to delete; in multi-change mode other selected entries may have one even if the
        // shown entry has none, so there it is enabled as well unless this entry is
        // write-protected.
        if (!mblnDetailsDisabled) {
            mnuVorschaucoverDelete->setEnabled(!m_rec.Vorschaucover.isEmpty() ||
                                               (mblnMultiChange && !m_rec.Schreibgeschützt));
            mnuVorschaucover->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        }
        return true;
    }
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) &&
        !m_unfilledCombos.isEmpty()) {
        // The box is filled before the event travels on to it, so that a press on the arrow
        // already opens the complete list.
        for (QComboBox *combo : {cboInterpret, cboAlbum, cboCDNr}) {
            if (watched == combo || watched == combo->lineEdit())
                fillCombo(combo);
        }
    }
    // Codec and frequency have no text that could be deleted, so the two keys are taken to mean no
    // choice. pickListCleared ignores them while the panel is disabled.
    if (event->type() == QEvent::KeyRelease && (watched == cboCodec || watched == cboFrequenz)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            auto *combo = static_cast<QComboBox *>(watched);
            pickListCleared(combo, combo == cboCodec ? ma2_strCodec : ma2_strFrequenz,
                            combo == cboCodec ? SlotCodec : SlotFrequenz);
        }
    } else if (event->type() == QEvent::FocusIn) {
        // The selection is queued so that it runs after the box has dealt with the focus event
        // itself. Selecting at once would leave the box's own handling to follow and possibly to
        // change the selection. With this view as context object the call is dropped if the view
        // is destroyed first.
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QMetaObject::invokeMethod(
                this, [this, box] { SelectAllText(box); }, Qt::QueuedConnection);
    }
    return CategoryViewBase::eventFilter(watched, event);
}

void ctlAudio::resizeEvent(QResizeEvent *event)
{
    CategoryViewBase::resizeEvent(event);
    relayout();
}

void ctlAudio::relayout()
{
    m_gridArea->updateGeometry();
}

// Shows or hides the tabs and keeps the two buttons opposite to each other. Showing the panel
// takes height from the grid, which can push the current row out of sight, so that row is scrolled
// to the top. The state is stored by the destructor.
void ctlAudio::setDetailsVisible(bool visible)
{
    mblnDetailsVisible = visible;
    tabDetails->setVisible(visible);
    picMinimize->setEnabled(visible);
    picMaximize->setEnabled(!visible);
    if (visible) {
        pump();
        const qint32 row = currentRow();
        if (row > 0)
            m_grid->scrollTo(m_model->index(row - 1, 1), QAbstractItemView::PositionAtTop);
    }
    relayout();
}

// ------------------------------------------------------------------ life cycle

bool ctlAudio::moduleIsActive() const
{
    // Without a user object the module counts as active, so the view works before the settings are
    // there.
    return !g_objUser || g_objUser->AudioModuleIsActive();
}

QString ctlAudio::countStatement() const
{
    // COUNT(*) counts the rows from the index pages; COUNT(ID) would read
    // every row's key to test it for NULL, which a key never is.
    return QStringLiteral("SELECT COUNT(*) AS [Counted] FROM tblAudioMain");
}

// Opens the grid for a statement and then sets the notice and the tree to match. With the module
// switched off initGrid returns true without opening anything, so the result is still a success
// while the panel is emptied and the tree disabled. A call with blnDoNotUseBaseSort leaves the
// notice and the tree as they are when the module is active.
bool ctlAudio::InitWithValues(const QString &strSQLStatement, const QVariantList &values,
                              ErrPair &err, bool blnDoNotUseBaseSort, bool, bool)
{
    err.clear();
    bool result = initGrid(strSQLStatement, values, err, blnDoNotUseBaseSort);
    if (!result)
        logFailure(err, QStringLiteral("Function"), QStringLiteral("Init"));
    if (!moduleIsActive()) {
        closeGrid();
        pump();
        lblNoEntriesFound->setText(GetString(
            820, QStringLiteral(
                     "Audio-Modul wurde deaktiviert. Aktivierung in Einstellungen möglich.")));
        ClearDetails();
        DisableDetails();
        pump();
        bool state = false;
        emit DisableTreeAndRegister(state);
    } else if (!blnDoNotUseBaseSort) {
        lblNoEntriesFound->setText(GetString(
            821, QStringLiteral("Keine Datensätze für gewähltes Modul / Filter vorhanden")));
        pump();
        bool state = true;
        emit DisableTreeAndRegister(state);
    }
    // Extended here, after logFailure, which adds the same context for the log itself.
    if (!result)
        err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Function"),
                                             QStringLiteral("Init"));
    return result;
}

// Closes the old grid, opens the new one and prepares it for use. Pending edits are saved while
// the old grid is still open, because the save refreshes rows in it. The lookup lists have to be
// read before the first row is selected, since loading an entry marks its keys in them; they are
// read once and kept until Terminate.
bool ctlAudio::initGrid(const QString &statement, const QVariantList &values, ErrPair &err,
                        bool blnDoNotUseBaseSort)
{
    const PaintHold hold(this);
    if (m_gridOpen) {
        if (mblnDataChanged) {
            pump();
            saveCurrentEntry();
        }
        closeGrid();
        m_gridOpen = false;
        pump();
    }
    if (!moduleIsActive())
        return true;
    const QString sql = gridStatement(statement, QStringLiteral("Audio"), BaseStatement);
    // The grid shows lengths as text; sorted, 100 hours come after 25.
    m_recordSet.setLengthColumns(
        {VirtualColumnName(QStringLiteral("Songlänge"), QStringLiteral("Audio"))});
    if (!openGrid(g_conMainDB, sql, values, err))
        return false;
    m_gridOpen = true;
    if (!m_lookupsLoaded) {
        if (!loadLookupLists(err))
            return false;
        m_lookupsLoaded = true;
    }
    pump();
    GridColWidth widths;
    // An error while the column widths are read is not passed on: the grid is usable with other
    // widths, so it does not make the opening fail.
    ErrPair ignored;
    widths.GetColWidth(m_grid, QStringLiteral("tblAudioCols"), ignored, false);
    fitHeaders();
    pump();
    // The positions depend on the columns the current statement delivers, so they are looked up
    // again on each opening. The scroll tip reads artist and title through them.
    mintColInterpret = GetColPosFromName(
        VirtualColumnName(QStringLiteral("Interpret"), QStringLiteral("Audio")), m_grid);
    mintColSongtitel = GetColPosFromName(
        VirtualColumnName(QStringLiteral("Songtitel"), QStringLiteral("Audio")), m_grid);
    // The base sort comes from the user's settings. When a caller asks to leave it out, the sort
    // column chosen before stays, and RestoreGridSort works with that one.
    if (!blnDoNotUseBaseSort) {
        mlngSortCol =
            GetColPosFromName(g_objUser ? g_objUser->SortColAudioView() : QString(), m_grid);
        mlngSortColSel = mlngSortCol;
    }
    RestoreGridSort();
    pump();
    SelSpezificRow(1);
    return true;
}

// Reads the twelve lookup lists from one table of targets, where a list feeds either a combo box
// or a picker menu. A failing list ends the whole step with false; m_lookupsLoaded then stays
// unset, so the next opening reads them again. m_filling is set during the work and must be reset
// on every way out, or the field handlers would stay silent.
bool ctlAudio::loadLookupLists(ErrPair &err)
{
    struct Load
    {
        LookupList *list;
        QComboBox *combo;
        MenuControlArray *menu;
        const char *sql;
    };
    // Codec and medium are shared with other categories and limited here to the audio ones; -1 is
    // how Jet stores true. An entry may still carry a key from outside this selection, which is
    // why saveSingle keeps a stored key that the list does not offer.
    const Load loads[] = {
        {&ma2_strCodec, cboCodec, nullptr,
         "SELECT ID, Codec FROM tblAudioCodec WHERE IsAudioCodec = -1 ORDER BY Codec"},
        {&ma2_strBitrate, cboBitrate, nullptr, audioLookupDef(AudioLookup::Bitrate).listSql},
        {&ma2_strFrequenz, cboFrequenz, nullptr,
         "SELECT ID, Frequenz FROM tblFrequenz ORDER BY Frequenz"},
        {&ma2_strAlbum, cboAlbum, nullptr, audioLookupDef(AudioLookup::Album).listSql},
        {&ma2_strInterpret, cboInterpret, nullptr, audioLookupDef(AudioLookup::Interpret).listSql},
        {&ma2_strGenre, cboGenre, nullptr, audioLookupDef(AudioLookup::Genre).listSql},
        {&ma2_strJahr, cboJahr, nullptr, audioLookupDef(AudioLookup::Jahr).listSql},
        {&ma2_strCDNr, cboCDNr, nullptr, audioLookupDef(AudioLookup::CDNr).listSql},
        {&ma2_strStandort, cboStandort, nullptr, audioLookupDef(AudioLookup::Standort).listSql},
        {&ma2_strVerliehen, cboVerliehen, nullptr, audioLookupDef(AudioLookup::Verliehen).listSql},
        {&ma2_strMedium, nullptr, mnuMediumFill,
         "SELECT ID, Medium FROM tblMedium WHERE IsAudioMedium = -1 ORDER BY Medium"},
        {&ma2_strQuelle, nullptr, mnuQuelleFill,
         "SELECT ID, Quelle FROM tblQuelle ORDER BY Quelle"},
    };
    m_filling = true;
    m_unfilledCombos.clear();
    for (const Load &l : loads) {
        // The picker menus have no combo box, so the pointer can be null here; QSignalBlocker
        // accepts that and does nothing.
        const QSignalBlocker block(l.combo);
        const bool deferred = l.combo == cboInterpret || l.combo == cboAlbum || l.combo == cboCDNr;
        // Artist, album and CD number can be long. Their rows are read now, but the boxes stay
        // empty and are noted in m_unfilledCombos until fillCombo serves them. The box is cleared
        // so that items of an earlier reading do not remain.
        if (deferred) {
            l.combo->clear();
            m_unfilledCombos << l.combo;
        }
        if (!LoadComboOrMenueData(*l.list, deferred, QString::fromLatin1(l.sql), l.combo, l.menu,
                                  err)) {
            m_filling = false;
            return false;
        }
        // The pictures are read after their list because they are arranged by its rows:
        // mnuMediumFill_Click takes picture and row by the same index. The source list below works
        // in the same way.
        if (l.list == &ma2_strMedium &&
            !LoadPicDataOfList(QStringLiteral("SELECT ID, Icon FROM tblMedium"), ma1_picMedium,
                               ma2_strMedium, err)) {
            m_filling = false;
            return false;
        }
        if (l.list == &ma2_strQuelle &&
            !LoadPicDataOfList(QStringLiteral("SELECT ID, Icon FROM tblQuelle"), ma1_picQuelle,
                               ma2_strQuelle, err)) {
            m_filling = false;
            return false;
        }
        // A combo box selects its first item when items are added to an empty one. Without this
        // reset the panel would show a value no entry has.
        if (l.combo)
            l.combo->setCurrentIndex(-1);
    }
    m_filling = false;
    return true;
}

// Closes the view's data. In the normal case widths and pending edits are saved first. After an
// unexpected end the edits are dropped instead, because a save could not rely on the connection
// any more. The lists are read again on the next opening, since m_lookupsLoaded is reset.
bool ctlAudio::Terminate(bool blnIsUnexpectedTerminate, ErrPair &err)
{
    err.clear();
    if (moduleIsActive()) {
        if (!blnIsUnexpectedTerminate)
            SaveGridColWidth();
        else
            mblnDataChanged = false;
    }
    if (m_gridOpen) {
        if (!blnIsUnexpectedTerminate && mblnDataChanged) {
            // Taking the focus away makes a box that is being edited finish: its editingFinished
            // handler runs and puts a typed length into m_rec. Without that the save below could
            // store the old value.
            m_grid->setFocus();
            pump();
            saveCurrentEntry();
        }
        closeGrid();
        m_gridOpen = false;
    }
    pump();
    mstrCurrentID.clear();
    m_lookupsLoaded = false;
    return true;
}

// ------------------------------------------------------------------ loading

void ctlAudio::loadFailed(const ErrPair &err)
{
    logFailure(err, QStringLiteral("Sub"), QStringLiteral("flgAudio_RowColChange"));
}

bool ctlAudio::loadEntry(const QString &strID, ErrPair &err)
{
    return LoadCurrentData(strID, err);
}

// Brings an entry into the panel in a fixed order: store what is pending, read the row, mark its
// keys in the lists, set which fields are open, draw the values, apply the write protection. True
// does not always mean that strID is shown; it is also returned when the panel keeps its entry
// because a save or a read was refused.
bool ctlAudio::LoadCurrentData(const QString &strID, ErrPair &err)
{
    err.clear();
    // The save started below refreshes the grid, and that can ask for a load again. This check
    // ends such a nested call, which would otherwise run while the outer one is in the middle of
    // its work.
    if (mblnSaveFromLoad && !mblnMultiChangeSaving)
        return true;
    pump();
    if (mblnDataChanged) {
        pump();
        // The ID is kept before the save, because the refresh that follows a save may change the
        // current entry, and the way back needs the one the edits belong to.
        const QString pendingID = mstrCurrentID;
        mblnSaveFromLoad = true;
        const bool saved = saveCurrentEntry();
        mblnSaveFromLoad = false;
        if (!saved) {
            // The edits stay in the panel: the cursor goes back to their
            // entry instead of loading another one over them.
            returnToUnsavedEntry(pendingID);
            return true;
        }
    } else if (!mblnMultiChangeSaving && mblnMultiChange) {
        // Leaving multi-change mode without a change: the collected values and IDs are dropped
        // with the mode. Left in place they would be applied to the next selection.
        ResetOldValues();
        mblnMultiChange = false;
        QString empty;
        emit SetCurrentStatusInfo(empty);
    }
    // A count below 2 stands for a grid without entries throughout this view, so there is nothing
    // to read.
    if (Rows() < 2)
        return true;

    // Read into a local record first. m_rec keeps the shown entry until the reading has succeeded,
    // which the branch for a refused read relies on.
    AudioRecord rec;
    if (!AudioStore::load(strID, rec, err)) {
        // Nothing of a row that could not be read reaches the panel, and no
        // later save can write into it.
        err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Function"),
                                             QStringLiteral("LoadCurrentData"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        // Held by another program: the panel keeps its entry, and the
        // cursor goes back to it.
        if (tellReadRefused(err)) {
            returnToUnsavedEntry(mstrCurrentID);
            return true;
        }
        mstrCurrentID.clear();
        m_rec = AudioRecord();
        ClearDetails();
        DisableDetails();
        if (DbError::isConnectionLoss(err.lngErrNo))
            emit RestartDBConnection();
        return false;
    }
    m_rec = rec;
    mstrCurrentID = rec.ID;
    ErrPair ignored;
    struct Mark
    {
        LookupList *list;
        const QString *id;
    };
    // Pairs each lookup list with the record's key for it. The marked row is how the rest of the
    // view learns the current value: SetValues, the quick filters and the pickers ask the list,
    // not the record.
    const Mark marks[] = {
        {&ma2_strInterpret, &rec.nInterpret}, {&ma2_strAlbum, &rec.nAlbum},
        {&ma2_strGenre, &rec.nGenre},         {&ma2_strJahr, &rec.nJahr},
        {&ma2_strCDNr, &rec.nCDNr},           {&ma2_strStandort, &rec.nStandort},
        {&ma2_strVerliehen, &rec.nVerliehen}, {&ma2_strCodec, &rec.nCodec},
        {&ma2_strFrequenz, &rec.nFrequenz},   {&ma2_strBitrate, &rec.nBitDatenrate},
        {&ma2_strMedium, &rec.nMedium},       {&ma2_strQuelle, &rec.nQuelle}};
    // The old mark is cleared before the key is tested, so an entry without a value ends up with
    // no marked row instead of keeping that of the entry shown before.
    for (const Mark &m : marks) {
        ClearSelection(*m.list, ignored);
        if (m.id->isEmpty())
            continue;
        // A value another program added since the list was read: the list
        // takes it, so that the panel shows it and a save keeps it (while
        // many entries are added, the lists are read once at the end).
        if (!mblnDoNotRestoreSort && m.list->indexOfId(*m.id) < 0) {
            // The list's kind is found by comparing addresses. Codec, frequency, medium and source
            // are not among the eight kinds, so they are not reloaded; an unknown key of theirs
            // stays unmarked and is preserved by SelectedOrStoredKey when the entry is saved.
            for (int k = 0; k < 8; ++k) {
                if (&listOf(AudioLookup(k)) == m.list)
                    reloadLookup(AudioLookup(k));
            }
        }
        SetSelection(*m.list, *m.id, QString(), ignored);
    }
    // Needs the medium marked above, since the medium decides which fields are open.
    // CheckSchreibschutz comes last because it disables again what this step enables.
    ArrangeDetailsForMedium();
    pump();
    SetValues();
    pump();
    CheckSchreibschutz(false);
    pump();
    return true;
}

// Sets a box to a text without raising a signal. The index is set first, as setting it also
// replaces the edit text; the text follows and has the last word. The search ignores case: for
// rock it may find the item Rock, yet the box still shows rock. A text that is not in the list
// gets index -1 and stands on its own.
void ctlAudio::setEditText(QComboBox *combo, const QString &text)
{
    const QSignalBlocker block(combo);
    // No text is no choice; looking for it would read every item.
    combo->setCurrentIndex(text.isEmpty() ? -1 : combo->findText(text, Qt::MatchFixedString));
    combo->setEditText(text);
}

// Shows the marked row of a list in its box. By index works for the boxes that are not editable
// and were filled in the order of the list. The others are set by text, which also works while a
// long list has not been filled into its box yet.
void ctlAudio::setCurrentCombo(QComboBox *combo, const LookupList &list, bool byIndex)
{
    qint32 index = -1;
    const QString value = GetSelection(list, index, false);
    const QSignalBlocker block(combo);
    if (byIndex)
        combo->setCurrentIndex(index);
    else
        setEditText(combo, value);
}

void ctlAudio::SetValues()
{
    // The panel is drawn from the record; no field handler runs.
    m_filling = true;
    const QSignalBlocker b1(txtMediumName), b2(txtDateiName), b3(txtDateiPfad), b4(txtDateigrösse),
        b5(txtKanäle), b6(txtBemerkung), b7(chkSchreibschutz), b8(txtErfasstAm), b9(txtTitel),
        b10(txtSongNr), b11(txtLänge), b12(txtEAN);
    txtMediumName->setText(m_rec.MediumName);
    txtDateiName->setText(m_rec.Dateiname);
    txtDateiPfad->setText(m_rec.Dateipfad);
    // The record holds kilobytes and the box shows megabytes: 1536 is shown as 1.5 with two
    // decimals, written in the user's locale. fileSizeChanged converts back.
    txtDateigrösse->setText(QLocale().toString(m_rec.Dateigrösse / 1024.0, 'f', 2));
    setCurrentCombo(cboCodec, ma2_strCodec, true);
    setCurrentCombo(cboBitrate, ma2_strBitrate, false);
    setCurrentCombo(cboFrequenz, ma2_strFrequenz, true);
    txtKanäle->setText(QString::number(m_rec.Kanäle));
    setCurrentCombo(cboVerliehen, ma2_strVerliehen, false);
    lblVerliehenAn->setText(cboVerliehen->currentText());
    showLendingOfEntry();
    txtBemerkung->setPlainText(m_rec.Bemerkung);
    setCurrentCombo(cboStandort, ma2_strStandort, false);
    chkSchreibschutz->setChecked(m_rec.Schreibgeschützt);
    // Takes the first ten characters, the date part of the stored text, and leaves out a time that
    // may follow.
    txtErfasstAm->setText(LocaleDateFromStored(m_rec.ErfasstAm.left(10)));
    qint32 index = -1;
    GetSelection(ma2_strMedium, index, false);
    // Called here to draw the button and the check mark. An index of -1, when nothing is marked,
    // shows the dash. The call sets no change flag; that is left to pickerChosen, so drawing does
    // not turn into an edit.
    mnuMediumFill_Click(index);
    index = -1;
    GetSelection(ma2_strQuelle, index, false);
    mnuQuelleFill_Click(index);
    prgBewertungSong->setValue(m_rec.Bewertung);
    lblBewertungSongEinheit->setText(QString::number(m_rec.Bewertung) + QStringLiteral(" %"));
    prgBewertungTon->setValue(m_rec.Tonqualität);
    lblBewertungTonEinheit->setText(QString::number(m_rec.Tonqualität) + QStringLiteral(" %"));
    lblCovereintrag->setText(m_rec.CoverName);
    txtTitel->setText(m_rec.Liedtitel);
    setCurrentCombo(cboAlbum, ma2_strAlbum, false);
    setCurrentCombo(cboCDNr, ma2_strCDNr, false);
    // 0 stands for no song number and is shown as an empty box; songNrChanged stores an emptied
    // box as 0 again.
    txtSongNr->setText(m_rec.SongNr == 0 ? QString() : QString::number(m_rec.SongNr));
    txtLänge->setText(GetTime(m_rec.Liedlänge));
    setCurrentCombo(cboInterpret, ma2_strInterpret, false);
    setCurrentCombo(cboGenre, ma2_strGenre, false);
    setCurrentCombo(cboJahr, ma2_strJahr, false);
    txtEAN->setText(m_rec.EAN);
    imgCoverVorschau->setPicture(m_rec.Vorschaucover);
    m_filling = false;
    // Reset last, so that whatever the drawing did to the flags does not make the freshly loaded
    // entry look edited and trigger a save on the next row change.
    mblnDataChanged = false;
    mblnTagDataChanged = false;
}

void ctlAudio::SaveChanges()
{
    // The focus moves to the grid first, which lets a field that is being edited hand over its
    // value before the flag is tested.
    m_grid->setFocus();
    pump();
    if (mblnDataChanged)
        saveCurrentEntry();
    if (Rows() < 2)
        return;
    CheckSchreibschutz(false);
}

// Goes back to the stored entry by reading it again. The change flag has to be cleared first,
// because LoadCurrentData saves pending edits before it reads and would store exactly what is to
// be undone. A lending prepared in the panel is dropped too, as it would otherwise be written with
// the next save.
void ctlAudio::UndoChanges()
{
    mobjNewVerleihManager.reset();
    mblnDataChanged = false;
    if (!m_rowToAppend.isEmpty() && m_rowToAppend == mstrCurrentID) {
        // A new entry that never reached the grid: it was taken back with
        // its writes, there is nothing to read again.
        m_rowToAppend.clear();
        mstrCurrentID.clear();
        m_rec = AudioRecord();
        ClearDetails();
        DisableDetails();
        return;
    }
    ErrPair err;
    if (!mstrCurrentID.isEmpty() && !LoadCurrentData(mstrCurrentID, err))
        logFailure(err, QStringLiteral("Sub"), QStringLiteral("UndoChanges"));
}

void ctlAudio::Search(const QString &strNodeFilterName, const QString &strNodeFilterInXML,
                      bool blnCreateFilter)
{
    openFilterEditor(QStringLiteral("Audio"), g_conMainDB, strNodeFilterName, strNodeFilterInXML,
                     blnCreateFilter);
}

bool ctlAudio::FastSearch(QString &strUserNodeTag, bool &blnSelectNode, ErrPair &err)
{
    return openQuickSearch(QStringLiteral("Audio"), g_conMainDB, strUserNodeTag, blnSelectNode,
                           err);
}

// ------------------------------------------------------------------ saving

QString ctlAudio::lookupText(QComboBox *combo) const
{
    return combo->currentText();
}

// Returns the member itself, so callers can mark rows in it and compare its address. Verliehen
// leaves the switch and is answered by the last line.
LookupList &ctlAudio::listOf(AudioLookup kind)
{
    switch (kind) {
    case AudioLookup::Bitrate:
        return ma2_strBitrate;
    case AudioLookup::Album:
        return ma2_strAlbum;
    case AudioLookup::Interpret:
        return ma2_strInterpret;
    case AudioLookup::Genre:
        return ma2_strGenre;
    case AudioLookup::Jahr:
        return ma2_strJahr;
    case AudioLookup::CDNr:
        return ma2_strCDNr;
    case AudioLookup::Standort:
        return ma2_strStandort;
    case AudioLookup::Verliehen:
        break;
    }
    return ma2_strVerliehen;
}

// The boxes stand in the numeric order of AudioLookup and are picked by that number. The key table
// in saveSingle and the slot table in saveMulti rely on the same order; a kind that is added or
// moved has to change in all of them, or a value would be saved into the wrong column.
QComboBox *ctlAudio::comboOf(AudioLookup kind) const
{
    QComboBox *const combos[] = {cboBitrate, cboAlbum, cboInterpret, cboGenre,
                                 cboJahr,    cboCDNr,  cboStandort,  cboVerliehen};
    return combos[int(kind)];
}

void ctlAudio::reloadLookupList(int list)
{
    reloadLookup(AudioLookup(list));
}

// Brings a lookup list up to date without disturbing the panel. Text and marked key are remembered
// and put back afterwards, because new rows can shift the index of the marked one and refilling a
// box replaces its text. Signals are blocked, so a reload is not taken for an edit.
void ctlAudio::reloadLookup(AudioLookup kind)
{
    QComboBox *combo = comboOf(kind);
    LookupList &list = listOf(kind);
    const QString text = combo->currentText();
    qint32 index = -1;
    // With true as the last argument GetSelection gives the key of the marked row, with false its
    // text. The key is what stays valid when the rows move.
    const QString marked = GetSelection(list, index, true);
    const QSignalBlocker block(combo);
    ErrPair err;
    const AudioLookupDef &def = audioLookupDef(kind);
    // The values added since the list was read go into their place; the
    // list is read whole only when that cannot be told.
    if (MergeNewLookupRows(list, QString::fromLatin1(def.table), QString::fromLatin1(def.column),
                           kind == AudioLookup::CDNr ? LookupOrder::compareCDNr
                                                     : LookupOrder::compareBinary)) {
        // A long list whose box was not used yet reaches it when first used.
        if (!m_unfilledCombos.contains(combo)) {
            combo->clear();
            LoadComboDataFromArray(list, combo, err);
        }
    } else {
        LoadComboOrMenueData(list, false, QString::fromLatin1(def.listSql), combo, nullptr, err);
        // After the full reading the box has its items, so it no longer waits for its first use.
        m_unfilledCombos.removeOne(combo);
    }
    // Marks the row again by its key. With no mark before, none is set, and the box below may
    // still hold a text that has no row yet.
    if (!marked.isEmpty())
        SetSelection(list, marked, QString(), err);
    setEditText(combo, text);
}

// True means that nothing is pending any more, either because there was nothing or because it was
// stored. After false the edits are still in the panel, and the caller should not load another
// entry over them.
bool ctlAudio::savePendingEdit()
{
    if (!mblnDataChanged)
        return true;
    return saveCurrentEntry();
}

bool ctlAudio::saveCurrentEntry()
{
    return mblnMultiChange ? saveMulti() : saveSingle();
}

// Stores the panel as one entry. The steps are: commit the length box, write the file's tag when
// that is switched on, collect keys and texts, write the row, then refresh the grid. When the
// write fails, m_rec and the change flags keep their state, so the user can try again with nothing
// lost.
bool ctlAudio::saveSingle()
{
    if (mstrCurrentID.isEmpty()) {
        // With no current entry there is no row to write to, so the flags are simply reset and the
        // save counts as done.
        mblnDataChanged = false;
        mblnTagDataChanged = false;
        return true;
    }
    // Commit what a focused field still holds.
    if (txtLänge->hasFocus())
        lengthLostFocus();
    // The changed tag goes into the file first, as the panel shows it; a
    // file that keeps its old tag is named, the entry is saved all the same.
    if (!mblnMultiChangeSaving && !mblnAddingFileEntry && g_objUser && g_objUser->AutoTagWrite() &&
        !m_rec.Dateipfad.isEmpty()) {
        ErrPair tagErr;
        if (!WriteMediaTag(true, tagErr))
            Services::messages().show(
                tagErr.lngErrNo == TagWrittenAside
                    ? GetString(48010, QStringLiteral("Folgende Dateien haben den neuen Tag, doch "
                                                      "nicht ohne Weiteres:")) +
                          QStringLiteral("\n\n") + tagErr.strErrDescr
                    : GetString(48003, QStringLiteral("Der Tag folgender Dateien konnte nicht "
                                                      "geschrieben werden; die Dateien sind "
                                                      "unverändert:")) +
                          QStringLiteral("\n\n") + tagErr.strErrDescr,
                Icon::Warning, Buttons::Ok);
    }
    // Works on a copy. The write sets lookup keys in the record it gets, and m_rec must not take
    // them over unless the row was really stored.
    AudioRecord rec = m_rec;
    rec.ID = mstrCurrentID;
    ErrPair ignored;
    // A key the list does not offer (a codec or medium of the video lists)
    // stays as stored while nothing else is chosen.
    rec.nCodec = SelectedOrStoredKey(ma2_strCodec, m_rec.nCodec);
    rec.nFrequenz = SelectedOrStoredKey(ma2_strFrequenz, m_rec.nFrequenz);
    rec.nMedium = SelectedOrStoredKey(ma2_strMedium, m_rec.nMedium);
    rec.nQuelle = SelectedOrStoredKey(ma2_strQuelle, m_rec.nQuelle);
    AudioStore::PendingLookups lookups;
    // In the order of AudioLookup, so that k addresses the same field here, in comboOf and in
    // listOf.
    const QString *keys[8] = {&rec.nBitDatenrate, &rec.nAlbum, &rec.nInterpret, &rec.nGenre,
                              &rec.nJahr,         &rec.nCDNr,  &rec.nStandort,  &rec.nVerliehen};
    for (int k = 0; k < 8; ++k) {
        // Hands over all eight fields, touched or not, as the text of their box. The store finds
        // the row for a text or adds one, and as it writes just the columns that differ, an
        // unchanged field costs no write.
        lookups.used[k] = true;
        lookups.values[k].text = lookupText(comboOf(AudioLookup(k)));
        // The entry's own value, shown as it is, keeps its key: another row
        // of the same text is not the user's choice.
        const LookupList &list = listOf(AudioLookup(k));
        // Two artists may have the same text under two keys. Going by text alone the entry could
        // move to the other row on a save that touched something else. So when the list's text for
        // the entry's own key equals the text in the box, the key is passed along; once the text
        // was edited, it is left out and the text decides.
        const qsizetype own = keys[k]->isEmpty() ? -1 : list.indexOfId(*keys[k]);
        if (own >= 0 && list.row(own).value == lookups.values[k].text)
            lookups.values[k].id = *keys[k];
    }
    QList<AudioLookup> inserted;
    ErrPair err;
    // What another program wrote since the panel read the entry is weighed
    // for the user's own save; a run's entries were read in its writes.
    StoreSupport::OtherChanges others;
    StoreSupport::OtherChanges *weigh =
        mblnMultiChangeSaving || mblnAddingFileEntry ? nullptr : &others;
    // The writing function sets rec and inserted back to this state whenever it starts, so a
    // repeated attempt begins with what the panel holds and not with keys and additions of an
    // attempt that was rolled back.
    const AudioRecord typed = rec;
    if (!saveOverOtherChanges(others, err, [&](ErrPair &e) {
            rec = typed;
            inserted.clear();
            return writeEntry(rec, lookups, inserted, e, weigh);
        })) {
        // False without an error set is passed on without log entry or message; it is not a
        // failure of the database.
        if (!err.isSet())
            return false;
        err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Sub"),
                                             QStringLiteral("SaveCurrentData"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        // The user learns that his changes are not stored; they stay in the
        // panel.
        tellSaveFailed(err, QString(), !mblnMultiChangeSaving);
        return false;
    }
    // Takes over the record as stored, including the keys of lookup rows that were added with it.
    m_rec = rec;
    m_rec.VorschaucoverWithSave = false;
    afterLookupsInserted(inserted);
    mblnDataChanged = false;
    mblnTagDataChanged = false;
    if (mblnMultiChangeSaving)
        return true;
    // The panel shows what is stored, the other program's values with it.
    if (others.any && !mblnSaveFromLoad) {
        // Reads the entry again to show values another program wrote. The change flags are already
        // reset, so this load does not save once more. When the save itself was started by a load,
        // another entry is about to be shown and the step is left out.
        ErrPair loadErr;
        if (!LoadCurrentData(m_rec.ID, loadErr))
            loadFailed(loadErr);
    }
    saveCommonEnd();
    return true;
}

// Writes a record with or without a lending. Without one the store's save brings its own
// transaction. With one the transaction is opened here, around the row and the lending's history
// row, so neither can exist without the other.
bool ctlAudio::writeEntry(AudioRecord &rec, const AudioStore::PendingLookups &lookups,
                          QList<AudioLookup> &inserted, ErrPair &err,
                          StoreSupport::OtherChanges *others)
{
    bool saved = false;
    if (mobjNewVerleihManager) {
        // A lending or return made in the panel is written with the entry:
        // both or neither.
        saved = AudioStore::begin(err) && AudioStore::write(rec, lookups, inserted, err, others);
        if (saved) {
            const bool giveBack = mobjNewVerleihManager->Zurück();
            ErrPair lendErr;
            // Comes after the write, because that is what puts the borrower's key into
            // rec.nVerliehen when the name was new. A return passes an empty borrower. A false
            // result counts as a failure when it comes with an error.
            if (!mobjNewVerleihManager->Save(giveBack ? QString() : rec.nVerliehen, rec.ID,
                                             QStringLiteral("Audio"), lendErr) &&
                lendErr.isSet()) {
                err = lendErr;
                saved = false;
            }
        }
        if (saved)
            saved = AudioStore::commit(err);
        else
            AudioStore::rollback();
        // Dropped after the commit and not earlier: if the commit fails, the prepared lending is
        // still there for the next attempt.
        if (saved)
            mobjNewVerleihManager.reset();
    } else {
        saved = AudioStore::save(rec, lookups, inserted, err, others);
    }
    return saved;
}

// Maps a column to the widget that shows it. The table is built once and holds object names
// instead of pointers, since it is shared by the instances of the view. A column without an entry,
// or a name without a widget, gives nullptr, which callers must expect.
QWidget *ctlAudio::fieldWidget(const QString &column) const
{
    static const QHash<QString, QString> widgets = [] {
        QHash<QString, QString> out;
        const char *const pairs[][2] = {{"Dateiname", "txtDateiName"},
                                        {"Dateipfad", "txtDateiPfad"},
                                        {"Dateigrösse", "txtDateigrösse"},
                                        {"Liedtitel", "txtTitel"},
                                        {"Liedlänge", "txtLänge"},
                                        {"SongNr", "txtSongNr"},
                                        {"Kanäle", "txtKanäle"},
                                        {"Bewertung", "prgBewertungSong"},
                                        {"Tonqualität", "prgBewertungTon"},
                                        {"Bemerkung", "txtBemerkung"},
                                        {"Schreibgeschützt", "chkSchreibschutz"},
                                        {"MediumName", "txtMediumName"},
                                        {"EAN", "txtEAN"},
                                        {"nCodec", "cboCodec"},
                                        {"nFrequenz", "cboFrequenz"},
                                        {"nMedium", "imgMedium"},
                                        {"nQuelle", "imgQuelle"},
                                        {"nBitDatenrate", "cboBitrate"},
                                        {"nAlbum", "cboAlbum"},
                                        {"nInterpret", "cboInterpret"},
                                        {"nGenre", "cboGenre"},
                                        {"nJahr", "cboJahr"},
                                        {"nCDNr", "cboCDNr"},
                                        {"nStandort", "cboStandort"}};
        for (const auto &pair : pairs)
            out.insert(QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1]));
        return out;
    }();
    const QString name = widgets.value(column);
    return name.isEmpty() ? nullptr : findChild<QWidget *>(name);
}

// Announces lookup values that got a new row. The list of the kind is updated, and for a kind with
// a bidirection name the signal tells the host, so that other views showing the same table can
// follow; Bidirection is the receiving side in this view.
void ctlAudio::afterLookupsInserted(const QList<AudioLookup> &inserted)
{
    for (AudioLookup kind : inserted) {
        lookupValuesAdded(int(kind));
        if (const char *key = audioLookupDef(kind).bidirection) {
            QString typ = QString::fromLatin1(key);
            emit BidirectionUsed(typ);
        }
    }
}

// Brings the grid in line with what was stored, in the cheapest way that fits: append the row of
// an entry just created in a bulk run, refresh a single row in place while sorting is held back,
// or refresh and sort the usual way. A list of IDs means that many rows were changed and goes
// straight to the last way.
void ctlAudio::saveCommonEnd(const QStringList &runIDs)
{
    const bool manyRows = !runIDs.isEmpty();
    if (!manyRows && !m_rowToAppend.isEmpty() && m_rowToAppend == m_rec.ID) {
        // A new entry of many added in one go: its row, read once as
        // stored, goes to the end of the grid (sorted once at the end) and
        // becomes the current row; the panel shows the entry already.
        m_rowToAppend.clear();
        ErrPair err;
        // Appending counts as done when the last row of the model really is the new entry.
        // Otherwise the method goes on to the refresh below.
        if (m_recordSet.appendRow(m_rec.ID, err) && m_model->rowCount() > 0 &&
            m_model->id(m_model->rowCount() - 1) == m_rec.ID) {
            showCurrentRow(m_model->rowCount());
            return;
        }
    }
    // The row the cursor is on can be another one than the saved entry, as when a row change
    // caused the save. It is remembered by its ID, since a refresh or a sort can give it a new
    // number.
    const QString id = mlngCurrentRow > 0 ? rowID(mlngCurrentRow) : mstrCurrentID;
    // While many entries are added or refreshed in one go (the grid is
    // sorted once at the end), only the saved entry's row is read again, in
    // place.
    if (mblnDoNotRestoreSort && !m_rec.ID.isEmpty() && !manyRows) {
        ErrPair err;
        int saved = -1;
        // Tries the current row and the last one first, where a bulk run usually has its entry,
        // before the whole model is searched for the ID.
        for (int candidate : {int(mlngCurrentRow) - 1, m_model->rowCount() - 1}) {
            if (saved < 0 && candidate >= 0 && candidate < m_model->rowCount() &&
                m_model->id(candidate) == m_rec.ID)
                saved = candidate;
        }
        if (saved < 0)
            saved = m_model->rowOfId(m_rec.ID);
        if (saved >= 0 && m_recordSet.refreshRow(m_rec.ID, saved, err)) {
            // The panel shows what was just stored: the row stays current
            // without being read again.
            if (saved + 1 == currentRow() && mlngCurrentRow == saved + 1)
                return;
            pump();
            if (Rows() < 2)
                return;
            // Selects the remembered row again by looking up its present number.
            qint32 row = 0;
            GetRowFromID(row, id);
            SelSpezificRow(row);
            return;
        }
    }
    if (manyRows)
        refreshAndSelect(runIDs, id);
    else
        afterSave(m_rec.ID.isEmpty() ? id : m_rec.ID, id);
}

// Applies the collected changes to the record of one row. A slot has three states: empty leaves
// the field alone, ClearField empties it, and another text is the new value. writeProtected is the
// state before the run: such a row takes the new protection setting and nothing else, so lifting
// the protection and changing a field in one run changes the field in unprotected rows alone.
bool ctlAudio::applyMultiChange(AudioRecord &rec, bool writeProtected, bool &changed)
{
    changed = false;
    auto slot = [this](Slot s) { return m_multiLog[s]; };
    auto cleared = [](const QString &v) { return v == ClearField ? QString() : v; };
    if (!slot(SlotSchreibschutz).isEmpty()) {
        const bool value =
            slot(SlotSchreibschutz) == QLatin1String("1") ||
            slot(SlotSchreibschutz).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        changed = changed || value != rec.Schreibgeschützt;
        rec.Schreibgeschützt = value;
    }
    if (writeProtected)
        return true;
    // Set without comparing the fields, since the store compares them with what was read and
    // leaves equal columns out.
    changed = true;
    auto byValue = [&](LookupList &list, const QString &value, QString &target) {
        if (value.isEmpty())
            return;
        const QString v = cleared(value);
        if (v.isEmpty()) {
            target.clear();
            return;
        }
        // A text that is not in the list leaves the key as it is; lists handled here are picked
        // from and do not get new rows.
        const qint32 row = FindIndex4Entry(list, v);
        if (row >= 0)
            target = list.row(row).id;
    };
    byValue(ma2_strCodec, slot(SlotCodec), rec.nCodec);
    byValue(ma2_strFrequenz, slot(SlotFrequenz), rec.nFrequenz);
    // ClearField becomes an empty text, whose conversion gives 0, so an emptied number field is
    // stored as 0. The ratings below are treated in the same way.
    if (!slot(SlotKanaele).isEmpty())
        rec.Kanäle = quint8(cleared(slot(SlotKanaele)).toUInt());
    if (!slot(SlotMediumName).isEmpty())
        rec.MediumName = cleared(slot(SlotMediumName));
    if (!slot(SlotBemerkung).isEmpty())
        rec.Bemerkung = cleared(slot(SlotBemerkung));
    if (!slot(SlotBewertungSong).isEmpty())
        rec.Bewertung = quint8(cleared(slot(SlotBewertungSong)).toUInt());
    if (!slot(SlotBewertungTon).isEmpty())
        rec.Tonqualität = quint8(cleared(slot(SlotBewertungTon)).toUInt());
    if (!slot(SlotCover).isEmpty())
        rec.nCover = cleared(slot(SlotCover));
    if (!slot(SlotMedium).isEmpty()) {
        const QString v = cleared(slot(SlotMedium));
        byValue(ma2_strMedium, slot(SlotMedium), rec.nMedium);
        // IsCD follows the medium in the same step: Audio-CD sets it, another medium or a cleared
        // one resets it. pickerChosen and pickerCleared keep the same rule for a single entry.
        rec.IsCD = !v.isEmpty() && v.compare(QLatin1String("Audio-CD"), Qt::CaseInsensitive) == 0;
    }
    byValue(ma2_strQuelle, slot(SlotQuelle), rec.nQuelle);
    if (!slot(SlotEAN).isEmpty())
        rec.EAN = cleared(slot(SlotEAN));
    return true;
}

// Applies the collected changes to the selected entries in one run. Each row is read fresh,
// changed and written in a scope of its own, so one failing row does not take the others with it.
// Tags go into the files afterwards, then the collected state is dropped and the grid refreshed.
// The result is true when no row failed.
bool ctlAudio::saveMulti()
{
    QString status = GetString(857, QStringLiteral("MultiChangings werden gespeichert"));
    emit SetCurrentStatusInfo(status);
    // A copy, because ResetOldValues empties the member before the refresh at the end needs the
    // IDs.
    const QStringList ids = ma1_strMultiChangeIDs;

    // The lookup fields the user touched: their texts, resolved per row.
    const Slot lookupSlots[8] = {SlotBitrate, SlotAlbum, SlotInterpret, SlotGenre,
                                 SlotJahr,    SlotCDNr,  SlotStandort,  SlotVerliehen};
    // The mode ends before the writing starts, so that field signals are no longer logged; the
    // second flag tells the other methods that a run is under way.
    mblnMultiChange = false;
    mblnMultiChangeSaving = true;
    // A lending or return made in the panel goes to every taken row with
    // its history row, also to write-protected ones.
    if (mobjNewVerleihManager)
        m_multiLog[SlotVerliehen] =
            mobjNewVerleihManager->Zurück()
                ? ClearField
                : TextCut::left(mobjNewVerleihManager->VerliehenAn().trimmed(), 50);
    // The preview picture chosen for the entry in the panel: read once, the
    // picture stored there stands in when its file is gone meanwhile.
    const QString previewSlot = m_multiLog[SlotVorschaucover];
    QByteArray previewBytes;
    if (!previewSlot.isEmpty() && previewSlot != ClearField) {
        QFile picture(previewSlot);
        const QString ending = previewSlot.right(3);
        if ((ending.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
             ending.compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0) &&
            picture.open(QIODevice::ReadOnly))
            BoundedRead::readAll(picture, BoundedRead::PictureBytes, previewBytes);
        if (previewBytes.isEmpty())
            previewBytes = m_rec.Vorschaucover;
    }
    // Artist, album, genre and year are the logged fields that the file tags carry. A run that
    // changed none of them does not collect rows for the tag writing.
    const bool tagsTouched = !m_multiLog[SlotInterpret].isEmpty() ||
                             !m_multiLog[SlotAlbum].isEmpty() || !m_multiLog[SlotGenre].isEmpty() ||
                             !m_multiLog[SlotJahr].isEmpty();
    QList<AudioRecord> tagRows;
    // The rows are written in a grouped run: a row that fails is rolled
    // back alone and logged, the others stay; Cancel keeps what is done.
    const QSqlDatabase db = QSqlDatabase::database(m_recordSet.connection(), false);
    bool ok = true;
    bool loadStopped = false;
    // Rows rolled back alone, and the engine's last word on them.
    QStringList failedIDs;
    QString failedReason;
    SelectedRowsRun::Options options;
    options.title = GetString(858, QStringLiteral("MultiChange"));
    options.ofWord = GetString(859, QStringLiteral(" von "));
    options.connection = m_recordSet.connection();
    options.requery = false;
    options.firstWait = 1500;
    // The lookup values the rows added, for their lists to be read again
    // should a Cancel within the pause drop them.
    QList<AudioLookup> addedLookups;
    options.dropped = [&] {
        tagRows.clear();
        failedIDs.clear();
        failedReason.clear();
        ok = true;
        loadStopped = false;
        for (AudioLookup kind : std::as_const(addedLookups))
            lookupValuesAdded(int(kind));
        addedLookups.clear();
    };
    SelectedRowsRun runner(this);
    // The names of the entries as the run read them: a catalogue that
    // refused the run's commit may not be readable any more.
    QHash<QString, QString> captions;
    const SelectedRowsRun::Result result =
        runner.run(ids, options, [&](const QString &id, ErrPair &stopErr) {
            mblnDataChanged = false;
            mblnTagDataChanged = false;
            AudioRecord rec;
            ErrPair err;
            if (!AudioStore::load(id, rec, err)) {
                // A row that cannot be loaded ends the run; the rows before
                // it keep their change. One another program deleted is
                // passed over (the runner names it).
                stopErr = err;
                if (err.lngErrNo != StoreSupport::EntryGone)
                    loadStopped = true;
                return false;
            }
            captions.insert(id, entryCaption(id, rec.Liedtitel, rec.Dateiname, rec.Dateipfad));
            const bool writeProtected = rec.Schreibgeschützt;
            bool changed = false;
            // The protection is read from the record before this call, because the call can change
            // it. The lookup loop and the preview picture below go by the earlier state as well.
            applyMultiChange(rec, writeProtected, changed);
            AudioStore::PendingLookups lookups;
            for (int k = 0; k < 8; ++k) {
                const QString value = m_multiLog[lookupSlots[k]];
                // A write-protected row takes only a new borrower.
                if (value.isEmpty() || (writeProtected && AudioLookup(k) != AudioLookup::Verliehen))
                    continue;
                lookups.used[k] = true;
                // An emptied field is handed over as used with an empty text, which differs from a
                // field not used at all: the first removes the value, the second leaves it.
                lookups.values[k].text = value == ClearField ? QString() : value;
                changed = true;
            }
            // A protected row whose protection stays as it is and that gets no borrower ends here,
            // before a write is opened for it.
            if (!changed)
                return true;
            WriteScope entry(db);
            // Handles the failure of a single row: log it, undo its writes and note it for the
            // message at the end. It returns true so that the run continues with the next row;
            // false would stop it.
            auto failed = [&](const ErrPair &e) {
                logFailure(e, QStringLiteral("Sub"), QStringLiteral("SaveCurrentData"));
                entry.rollback();
                ok = false;
                failedIDs << id;
                failedReason = e.strErrDescr;
                return true;
            };
            QList<AudioLookup> inserted;
            if (!AudioStore::write(rec, lookups, inserted, err))
                return failed(err);
            if (!writeProtected && !previewSlot.isEmpty()) {
                const bool stored = previewSlot == ClearField
                                        ? AudioStore::clearPreviewCover(rec.ID, err)
                                        : previewBytes.isEmpty() || AudioStore::setPreviewCover(
                                                                        rec.ID, previewBytes, err);
                if (!stored)
                    return failed(err);
            }
            if (mobjNewVerleihManager) {
                ErrPair lendErr;
                if (!mobjNewVerleihManager->Save(mobjNewVerleihManager->Zurück() ? QString()
                                                                                 : rec.nVerliehen,
                                                 rec.ID, QStringLiteral("Audio"), lendErr) &&
                    lendErr.isSet())
                    return failed(lendErr);
            }
            if (!entry.commit())
                return failed(ErrPair{-1, entry.errorText()});
            // Placed after the row's commit, so a value whose row was rolled back is not
            // announced. The kinds are also noted in addedLookups in case the run's commit group
            // is dropped later.
            afterLookupsInserted(inserted);
            for (AudioLookup kind : std::as_const(inserted))
                if (!addedLookups.contains(kind))
                    addedLookups << kind;
            if (tagsTouched && !writeProtected && !rec.Dateipfad.isEmpty())
                tagRows << rec;
            return true;
        });
    if (!result.ok()) {
        logFailure(result.err, QStringLiteral("Sub"), QStringLiteral("SaveCurrentData"));
        ok = false;
    }
    // The files take the new tag only once the catalogue took the change
    // (the rows that failed are not among them): after a row that could not
    // be loaded, the rows before it when all of them were committed.
    const bool rowsKept =
        result.ok() || (loadStopped && result.done == ids.indexOf(result.failedID));
    // The second condition of rowsKept compares counts: if the third of five entries cannot be
    // loaded, its index is 2, and with two entries done the ones before it are complete, so their
    // files may take the tag.
    if (rowsKept && g_objUser && g_objUser->AutoTagWrite())
        writeTagsOf(tagRows);
    // Done after the run and the tag writing, because both still use the collected values, and the
    // run also uses the prepared lending that is dropped here.
    ResetOldValues();
    mblnMultiChangeSaving = false;
    mblnDataChanged = false;
    mblnTagDataChanged = false;
    QString empty;
    emit SetCurrentStatusInfo(empty);
    if (!ok || !result.gone.isEmpty())
        tellNotChanged(
            ok ? QStringList() : failedIDs + result.notDone,
            result.ok() ? failedReason : result.err.strErrDescr,
            [&captions](const QString &id) {
                const auto known = captions.constFind(id);
                return known != captions.cend() ? *known : captionOf(id);
            },
            result.goneNames);
    saveCommonEnd(ids);
    return ok;
}

// ------------------------------------------------------------------ creating

void ctlAudio::returnToWholeCategory()
{
    // The host answers by selecting the category root, which removes the
    // filter; a host that does not is not asked forever.
    for (int i = 0; i < 3 && m_recordSet.Filter() != QLatin1String("0"); ++i) {
        emit SelectMainCategory();
        pump();
    }
}

// Starts one of the ways to add entries: 1 makes an empty entry, 2 reads a disc, 3 asks the host
// to add files automatically. The grid goes back to the whole category first, since a new row
// might not pass an active filter and would then not be found. For option 3 true means that the
// adding was requested.
bool ctlAudio::CreateNew(qint16 intNewOption, NewEntryRequest &)
{
    bool result = false;
    returnToWholeCategory();
    qint16 option = intNewOption;
    bool finished = true;
    if (wizardHook()) {
        // The wizard works on copies. If it is cancelled, the remembered choices for discs stay as
        // they were, no entry is made and the result is false.
        bool direct = m_cdDirectInsert;
        qint16 block = m_cdNumberBlockID;
        finished = wizardHook()(option, direct, block);
        if (finished)
            setAudioCDChoice(direct, block);
    } else if (option == 0)
        option = 1;
    if (finished) {
        ErrPair err;
        switch (option) {
        case 1:
            result = CreateNewEntry(err);
            if (!result)
                logFailure(err, QStringLiteral("Function"), QStringLiteral("CreateNew"));
            break;
        case 3:
            emit StartAutoAdding();
            result = true;
            break;
        case 2: {
            QString album;
            QString toc;
            result = QueryCDDBAndAddCDDBData(m_cdDirectInsert, album, toc, m_cdNumberBlockID);
            // The disc's filter is built from its TOC and album, so with neither known there is
            // nothing to collect the tracks by.
            if (result && g_objUser && g_objUser->NewAudioAutoCreateCover() &&
                (!toc.isEmpty() || !album.isEmpty()))
                createCoverForNewCD(album, toc);
            break;
        }
        default:
            Krondel::logError(12345,
                              Krondel::errorText(
                                  GetString(846, QStringLiteral("NoOption wurde im Neu-Assistenten "
                                                                "zurückgegeben!")),
                                  Module, QStringLiteral("Function"), QStringLiteral("CreateNew")));
            break;
        }
    }
    GetMyEntryCounts();
    return result;
}

// Links one new cover to the tracks of a disc: filter the grid to them, select them, switch to
// multi-change mode and have the cover made. Nothing is written here; the link waits as an
// ordinary pending edit.
void ctlAudio::createCoverForNewCD(const QString &strAlbum, const QString &strAudioCDToc)
{
    // The last track is still pending in the panel: written first, so that
    // the disc's filter finds it with the others.
    if (mblnDataChanged && !saveCurrentEntry())
        return;
    QString node = QStringLiteral("Audio.User");
    // An album that is NULL passes too, so a disc read without an album name still finds its
    // tracks. Both texts have their apostrophes masked, as a name like Rock'n'Roll would end the
    // literal early.
    QString filter =
        QStringLiteral("ID IN(SELECT tblAudioMain.ID FROM tblAudioMain LEFT JOIN tblAlbum ON "
                       "tblAlbum.ID = tblAudioMain.nAlbum WHERE IsCD=-1 AND AudioCDToc='") +
        MaskApostrophe4SQL(strAudioCDToc) + QStringLiteral("' AND (Album='") +
        MaskApostrophe4SQL(strAlbum) + QStringLiteral("' OR Album IS NULL))");
    emit SelectSpecialTreeNode(node, filter);
    pump();
    SelectAllEntrys();
    pump();
    // Does nothing for a single row, so a disc with one track stays in normal mode, where
    // LogMultiChangings below has no effect and m_rec carries the link.
    MultiChange();
    QString kategorie = QStringLiteral("Audio");
    QString typ = QStringLiteral("CD");
    QString coverID;
    QString coverName = strAlbum;
    bool successful = false;
    // The receiver fills coverID, coverName and successful through the references. This works
    // because the signal is delivered while the emit is running; without a receiver successful
    // stays false and the method ends.
    emit CreateCover(kategorie, typ, coverID, coverName, successful);
    if (!successful)
        return;
    // The link is written by the next save: to every track in multi-change
    // mode, else to the one entry.
    m_rec.nCover = coverID;
    m_rec.CoverName = coverName;
    lblCovereintrag->setText(coverName);
    mblnDataChanged = true;
    LogMultiChangings(SlotCover, coverID);
}

// Adds a row to the database first and then shows it. In normal use it is placed in the grid and
// selected. While many entries are added, the panel takes over the created record directly, and
// the grid gets the row when the entry is saved.
bool ctlAudio::CreateNewEntry(ErrPair &err)
{
    returnToWholeCategory();
    // While many entries are added in one go, the entry still pending is
    // stored first, as a row change would store it.
    if (mblnDoNotRestoreSort && mblnDataChanged && !saveCurrentEntry()) {
        err.lngErrNo = 12345;
        err.strErrDescr = Krondel::errorText(
            GetString(23001, QStringLiteral("Der Eintrag konnte nicht gespeichert werden.")),
            Module, QStringLiteral("Function"), QStringLiteral("CreateNewEntry"));
        return false;
    }
    QString newID;
    AudioRecord created;
    if (!AudioStore::create(newID, err, &created)) {
        // While many entries are added in one go, the run that adds them
        // ends on a refused write and says so (a catalogue held by another
        // program refuses as a lost one does): the connection is not
        // restarted under it, nor for a catalogue another program holds.
        if (!mblnDoNotRestoreSort && !tellReadRefused(err, true) &&
            DbError::isConnectionLoss(err.lngErrNo))
            emit RestartDBConnection();
        return false;
    }
    if (mblnDoNotRestoreSort) {
        startNewEntry(created);
        mblnDataChanged = true;
        return true;
    }
    // A result of 0 means the new row was not found in the grid. Rows count from 1, so 0 can serve
    // as this answer.
    const qint32 row = placeNewEntry(newID, err);
    if (row == 0) {
        Services::messages().show(
            GetString(851,
                      QStringLiteral(
                          "Es ist ein Fehler beim Anlegen des neuen Datensatzes aufgetreten.")) +
                QStringLiteral("\n\n") +
                GetString(852, QStringLiteral("Bitte versuchen Sie es erneut.")),
            Icon::Critical, Buttons::Ok);
        err.lngErrNo = 12345;
        err.strErrDescr = Krondel::errorText(
            GetString(853, QStringLiteral("Es ist ein Fehler beim Anlegen des neuen Datensatzes "
                                          "aufgetreten. Die aktuelle Zeile konnte nicht per "
                                          "GetRowFromID bestimmt werden.")),
            Module, QStringLiteral("Function"), QStringLiteral("CreateNewEntry"));
        return false;
    }
    SelSpezificRow(row);
    // Set after the selection, because selecting loads the row and resets the flag. It makes sure
    // that the new entry is saved even if the user types nothing.
    mblnDataChanged = true;
    txtTitel->setFocus();
    return true;
}

// Puts a created record into the panel without a database read. m_rowToAppend notes that the grid
// does not know the row yet: saveCommonEnd appends it, and UndoChanges uses it to see that there
// is nothing to reload.
void ctlAudio::startNewEntry(const AudioRecord &created)
{
    // What loading the new row would show, without reading it back.
    ClearDetails();
    m_rec = created;
    mstrCurrentID = created.ID;
    m_rowToAppend = created.ID;
    ErrPair ignored;
    // The marks of the previous entry must go, because the save takes codec, frequency, medium and
    // source from them; a mark left over would give its value to the new entry.
    for (LookupList *list : {&ma2_strInterpret, &ma2_strAlbum, &ma2_strGenre, &ma2_strJahr,
                             &ma2_strCDNr, &ma2_strStandort, &ma2_strVerliehen, &ma2_strCodec,
                             &ma2_strFrequenz, &ma2_strBitrate, &ma2_strMedium, &ma2_strQuelle})
        ClearSelection(*list, ignored);
    {
        const QSignalBlocker b1(txtErfasstAm), b2(txtDateigrösse), b3(txtLänge);
        txtErfasstAm->setText(LocaleDateFromStored(m_rec.ErfasstAm.left(10)));
        txtDateigrösse->setText(QLocale().toString(0.0, 'f', 2));
        txtLänge->setText(GetTime(0));
    }
    // ClearDetails resets mblnDataChanged but not this flag, so it is done here.
    mblnTagDataChanged = false;
    ArrangeDetailsForMedium();
    CheckSchreibschutz(false);
}

// Ties the store's bulk scope to the time in which sorting is held back. Switching on twice keeps
// the scope that exists; switching off ends it and with it the store's cached lookup tables. The
// folder sources are forgotten on both occasions, so a run does not start with those of an earlier
// one.
void ctlAudio::setDoNotRestoreSort(bool value)
{
    CategoryViewBase::setDoNotRestoreSort(value);
    m_folderSources.clear();
    if (value && !m_bulkWrites)
        m_bulkWrites = std::make_unique<AudioStore::BulkScope>();
    else if (!value)
        m_bulkWrites.reset();
}

// ------------------------------------------------------------------ deleting

bool ctlAudio::moveToTrashAllowed(const AudioRecord &rec) const
{
    qint32 index = -1;
    QString source;
    for (qsizetype i = 0; i < ma2_strQuelle.rowCount(); ++i) {
        if (ma2_strQuelle.row(i).id == rec.nQuelle && !rec.nQuelle.isEmpty())
            source = ma2_strQuelle.row(i).value;
    }
    Q_UNUSED(index)
    const bool fileSource = source.compare(g_strDeviceTypNetzlaufwerk, Qt::CaseInsensitive) == 0 ||
                            source.compare(g_strDeviceTypFestplatte, Qt::CaseInsensitive) == 0;
    // A file may go to the trash when the entry's source is a network drive or a hard disk and the
    // path leads to an existing file. An entry with another source or none keeps its file.
    return fileSource && !source.isEmpty() && !rec.Dateipfad.isEmpty() &&
           QFileInfo(rec.Dateipfad).isFile();
}

// Gives the text by which a message names an entry, read fresh from the database. If the row
// cannot be read, the ID itself stands in, so a message has something to show.
QString ctlAudio::captionOf(const QString &id)
{
    AudioRecord rec;
    ErrPair loadErr;
    if (!AudioStore::load(id, rec, loadErr))
        return id;
    return entryCaption(id, rec.Liedtitel, rec.Dateiname, rec.Dateipfad);
}

// Deletes the selected entries after a question, on request with their files. The question is also
// asked when there is no user object. The deleting itself is shared code that gets the details of
// this view through DeleteParts. Afterwards the grid is refreshed and sorted, the first row
// selected and the number of protected entries reported.
void ctlAudio::DeleteSelected(bool blnWithFile)
{
    const QStringList ids = selectedIDs();
    if (ids.isEmpty())
        return;
    if (!g_objUser || g_objUser->QuestionBeforDelete()) {
        const QString question =
            GetString(830, QStringLiteral("Wollen Sie wirklich diese ")) +
            QString::number(ids.size()) + GetString(831, QStringLiteral(" Datensätze ")) +
            (blnWithFile ? GetString(832, QStringLiteral("(inkl. Datei) ")) : QString()) +
            GetString(833, QStringLiteral("löschen?"));
        if (Services::messages().show(question, Icon::None, Buttons::YesNo) != Answer::Yes)
            return;
    }
    // Only the edits of an entry that goes are dropped; another entry's
    // edits are saved first.
    if (mblnDataChanged) {
        // In multi-change mode the pending changes belong to several entries, so they are saved
        // even if the shown one is among those to be deleted. If that save fails, nothing is
        // deleted.
        if (ids.contains(mstrCurrentID) && !mblnMultiChange) {
            mblnDataChanged = false;
            mblnTagDataChanged = false;
        } else if (!saveCurrentEntry()) {
            return;
        }
    }
    // A failing entry is rolled back alone and ends the run; the entries
    // before it stay. A file goes to the trash after its entry's delete is
    // committed; an entry whose file cannot go there stays.
    DeleteParts parts;
    parts.title = GetString(834, QStringLiteral("Löschen"));
    parts.ofWord = GetString(835, QStringLiteral(" von "));
    parts.table = QStringLiteral("tblAudioMain");
    parts.remove = [](const QString &id, bool &deleted, ErrPair &err) {
        return AudioStore::remove(id, deleted, err);
    };
    // Answers which file goes with an entry. An empty path has two meanings, told apart by
    // keptBySource: it is set when a file exists but its source does not allow the trash, and left
    // alone when there is no file or the row cannot be read.
    parts.fileOf = [this](const QString &id, bool &keptBySource) {
        AudioRecord rec;
        ErrPair loadErr;
        if (!AudioStore::load(id, rec, loadErr))
            return QString();
        if (moveToTrashAllowed(rec))
            return rec.Dateipfad;
        keptBySource = !rec.Dateipfad.isEmpty() && QFileInfo(rec.Dateipfad).isFile();
        return QString();
    };
    parts.caption = &ctlAudio::captionOf;
    parts.rowStatement = StoreSupport::entrySql(QStringLiteral("tblAudioMain"));
    const DeleteOutcome outcome =
        deleteEntries(ids, blnWithFile, parts, Module, QStringLiteral("mnuAudioDelete_Click"));
    const int protectedCount = outcome.protectedCount;
    refreshRowsOf(ids, nullptr, outcome.gone);
    pump();
    RestoreGridSort();
    SelSpezificRow(1);
    GetMyEntryCounts();
    if (protectedCount > 0) {
        Services::messages().show(
            QString::number(protectedCount) +
                GetString(23002,
                          QStringLiteral(" schreibgeschützte Einträge wurden nicht gelöscht.")),
            Icon::Information, Buttons::Ok);
    }
}

// ------------------------------------------------------------------ panel state

void ctlAudio::clearAndDisableDetails()
{
    ClearDetails();
    DisableDetails();
}

// Empties the panel but leaves m_rec and mstrCurrentID alone; callers set those themselves. It
// also drops a prepared lending and resets the change flag, so a caller that wants the entry saved
// has to set the flag after this call.
void ctlAudio::ClearDetails()
{
    mobjNewVerleihManager.reset();
    m_filling = true;
    // Boxes that hold their text already are left alone: setting a text
    // lays it out anew, which adds up when many entries are made in a row.
    const auto setBox = [](QLineEdit *box, const QString &text) {
        if (box->text() == text)
            return;
        const QSignalBlocker b(box);
        box->setText(text);
    };
    for (QLineEdit *box :
         {txtMediumName, txtDateiName, txtDateiPfad, txtTitel, txtSongNr, txtEAN, txtErfasstAm})
        setBox(box, QString());
    setBox(txtDateigrösse, QStringLiteral("0"));
    setBox(txtKanäle, QStringLiteral("0"));
    setBox(txtLänge, QStringLiteral("0:00:00"));
    {
        const QSignalBlocker b4(txtBemerkung), b5(chkSchreibschutz);
        if (!txtBemerkung->toPlainText().isEmpty())
            txtBemerkung->clear();
        chkSchreibschutz->setChecked(false);
    }
    // These two are not editable and are emptied by index; the boxes below hold a free text and
    // are emptied by text.
    for (QComboBox *c : {cboCodec, cboFrequenz}) {
        const QSignalBlocker b(c);
        c->setCurrentIndex(-1);
    }
    for (QComboBox *c : {cboBitrate, cboVerliehen, cboStandort, cboAlbum, cboCDNr, cboInterpret,
                         cboGenre, cboJahr})
        setEditText(c, QString());
    lblVerliehenAn->clear();
    lblVerliehenAm->clear();
    lblVerliehenBis->clear();
    prgBewertungSong->setValue(0);
    lblBewertungSongEinheit->setText(QStringLiteral("0 %"));
    prgBewertungTon->setValue(0);
    lblBewertungTonEinheit->setText(QStringLiteral("0 %"));
    lblCovereintrag->clear();
    // Besides the button this clears the mark in the medium list, and the next line does so for
    // the source.
    mnuMediumFill_Click(-1);
    mnuQuelleFill_Click(-1);
    imgCoverVorschau->clearPicture();
    m_filling = false;
    mblnDataChanged = false;
}

// Forgets a multi-change: the lending prepared in the panel, the IDs and the collected values.
// Empty slots mean untouched fields, so a new selection starts with no change logged.
void ctlAudio::ResetOldValues()
{
    mobjNewVerleihManager.reset();
    ma1_strMultiChangeIDs.clear();
    for (QString &s : m_multiLog)
        s.clear();
}

// Closes the fields of the panel. The flag mblnDetailsDisabled matters as well, because ratings,
// pickers and the preview picture are not stopped by a disabled widget here but ask for it. The
// notice appears when the grid has no entries.
void ctlAudio::DisableDetails()
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             txtMediumName,    txtDateiName, txtDateiPfad, txtDateigrösse, cboCodec,
             cboBitrate,       cboFrequenz,  txtKanäle,    txtBemerkung,   cboStandort,
             chkSchreibschutz, txtTitel,     cboAlbum,     cboCDNr,        txtEAN,
             txtSongNr,        txtLänge,     cboInterpret, cboGenre,       cboJahr,
             imgMedium,        imgQuelle})
        w->setEnabled(false);
    bool enabled = false;
    emit FileDetailsEnabled(enabled);
    lblCovereintrag->setEnabled(false);
    mblnDetailsDisabled = true;
    lblNoEntriesFound->setVisible(Rows() < 2);
    if (Rows() < 2)
        lblNoEntriesFound->raise();
}

// The counterpart of DisableDetails; a field added to one list belongs into the other. It opens
// the file fields too, so callers narrow the state afterwards, as ArrangeDetailsForMedium does for
// a CD.
void ctlAudio::EnableDetails()
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             txtMediumName,    txtDateiName, txtDateiPfad, txtDateigrösse, cboCodec,
             cboBitrate,       cboFrequenz,  txtKanäle,    txtBemerkung,   cboStandort,
             chkSchreibschutz, txtTitel,     cboAlbum,     cboCDNr,        txtEAN,
             txtSongNr,        txtLänge,     cboInterpret, cboGenre,       cboJahr,
             imgMedium,        imgQuelle})
        w->setEnabled(true);
    bool enabled = true;
    emit FileDetailsEnabled(enabled);
    lblCovereintrag->setEnabled(true);
    mblnDetailsDisabled = false;
    lblNoEntriesFound->setVisible(false);
}

void ctlAudio::setFileDetailsEnabled(bool enabled)
{
    txtDateiName->setEnabled(enabled);
    txtDateiPfad->setEnabled(enabled);
    imgDragDrop->setEnabled(enabled);
    bool e = enabled;
    emit FileDetailsEnabled(e);
    txtDateigrösse->setEnabled(enabled);
}

void ctlAudio::setAudioPropertiesEnabled(bool enabled)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{cboCodec, cboBitrate, cboFrequenz, txtKanäle})
        w->setEnabled(enabled);
}

// Opens the fields that fit the medium. In multi-change mode it returns at once, as the states set
// by MakeMultiChangeSettings must not be replaced.
void ctlAudio::ArrangeDetailsForMedium()
{
    if (mblnMultiChange)
        return;
    EnableDetails();
    qint32 index = -1;
    const QString medium = GetSelection(ma2_strMedium, index, false);
    // A CD track and a record on LP have no file, so file details and audio properties are closed
    // for them. An entry without a medium counts as one with a file unless IsCD is set.
    const bool hasFile =
        medium.compare(QLatin1String("LP"), Qt::CaseInsensitive) != 0 && !m_rec.IsCD;
    setFileDetailsEnabled(hasFile);
    setAudioPropertiesEnabled(hasFile);
}

// Opens or closes the panel by the protection of the entry in m_rec, so m_rec must be up to date
// before the call. A call from outside on an empty grid just reports that file details are not
// available.
void ctlAudio::CheckSchreibschutz(bool blnExternalCall)
{
    if (blnExternalCall && Rows() < 2) {
        bool enabled = false;
        emit FileDetailsEnabled(enabled);
        return;
    }
    if (mstrCurrentID.isEmpty())
        return;
    if (m_rec.Schreibgeschützt) {
        DisableDetails();
        // Two fields are opened again: the check box, or the protection could not be lifted, and
        // the remark, which stays readable and can be scrolled but not edited. The text colour of
        // disabled widgets shows that state.
        chkSchreibschutz->setEnabled(true);
        txtBemerkung->setEnabled(true);
        txtBemerkung->setReadOnly(true);
        QPalette p = txtBemerkung->palette();
        p.setColor(QPalette::Text, palette().color(QPalette::Disabled, QPalette::Text));
        txtBemerkung->setPalette(p);
        lblNoEntriesFound->setVisible(false);
    } else {
        // Takes back what the protected state did to the remark; the other fields get their state
        // from ArrangeDetailsForMedium.
        txtBemerkung->setReadOnly(false);
        txtBemerkung->setPalette(palette());
        ArrangeDetailsForMedium();
    }
}

void ctlAudio::EnableGridMenue(bool enabled)
{
    for (QAction *a :
         {mnuAudioFastSearchAlbum, mnuAudioFastSearchGenre, mnuAudioFastSearchInterpret,
          mnuAudioFastSearchJahr, mnuAudioDelete, mnuAudioDeleteEntryAndFile})
        a->setEnabled(enabled);
}

// Sets the states of the menu entries and opens the menu. Everything is enabled first and then
// narrowed, since the states of the last opening would otherwise remain. The entry in the panel is
// consulted for one selected row.
void ctlAudio::showGridMenu(const QPoint &pos)
{
    const bool hasRows = Rows() >= 2;
    if (!hasRows) {
        EnableGridMenue(false);
        EnableFileMenue(false);
    } else if (!mblnMultiChange) {
        // In multi-change mode the entries keep the states the mode gave
        // them.
        EnableGridMenue(true);
        EnableFileMenue(true);
        // The trash can be refused for two reasons, the source or a missing file. The menu entry
        // is closed for the source alone; with a missing file it stays open, and the entry can
        // still be deleted this way.
        if (!moveToTrashAllowed(m_rec)) {
            qint32 index = -1;
            const QString source = GetSelection(ma2_strQuelle, index, false);
            if (source.compare(g_strDeviceTypNetzlaufwerk, Qt::CaseInsensitive) != 0 &&
                source.compare(g_strDeviceTypFestplatte, Qt::CaseInsensitive) != 0)
                mnuAudioDeleteEntryAndFile->setEnabled(false);
        }
        // With one row the entry in the panel decides; with several every
        // row may differ, so only the way to one cover is closed.
        const qint32 selected = selectedRowCount();
        if (selected > 1)
            mnuAudioCoverNav->setEnabled(false);
        if (selected == 1) {
            if (m_rec.nCover.isEmpty()) {
                mnuAudioCoverNav->setEnabled(false);
                mnuAudioCoverDelete->setEnabled(false);
            }
            if (m_rec.Schreibgeschützt) {
                mnuAudioCoverAdd->setEnabled(false);
                mnuAudioCoverDelete->setEnabled(false);
            }
            // Lent means that the hidden borrower box holds a name. Lending and returning exclude
            // each other, so exactly one of the two is open.
            const bool lent = !cboVerliehen->currentText().isEmpty();
            mnuAudioVerleihVerleihen->setEnabled(!lent);
            mnuAudioVerleihZurück->setEnabled(lent);
        }
    }
    mnuAudioCoverFunktionen->menuAction()->setEnabled(!g_objUser ||
                                                      g_objUser->CoverModuleIsActive());
    mnuAudioNew->setEnabled(true);
    LoadPortablePlayerMenueList();
    mnuAudio->popup(m_grid->viewport()->mapToGlobal(pos));
}

void ctlAudio::EnableFileDeleting(bool blnEnabled)
{
    mnuAudioLine07->setVisible(blnEnabled);
    mnuAudioDeleteEntryAndFile->setVisible(blnEnabled);
}

void ctlAudio::SaveGridColWidth()
{
    GridColWidth widths;
    pump();
    ErrPair err;
    widths.SetColWidth(m_grid, QStringLiteral("tblAudioCols"), err, false);
}

// Called when a lookup table shared with other views got a new value elsewhere. The matching list
// is reloaded; a name that is not known here changes nothing and still gives true.
bool ctlAudio::Bidirection(const QString &strBidirectionTyp, ErrPair &err)
{
    err.clear();
    if (!moduleIsActive())
        return true;
    // The change flag is kept and put back, so that a reload caused by another view neither marks
    // this entry as edited nor hides edits that are pending.
    const bool changed = mblnDataChanged;
    if (strBidirectionTyp.compare(QLatin1String("Jahr"), Qt::CaseInsensitive) == 0)
        reloadLookup(AudioLookup::Jahr);
    else if (strBidirectionTyp.compare(QLatin1String("AudioBitrate"), Qt::CaseInsensitive) == 0)
        reloadLookup(AudioLookup::Bitrate);
    else if (strBidirectionTyp.compare(QLatin1String("Verliehen"), Qt::CaseInsensitive) == 0)
        reloadLookup(AudioLookup::Verliehen);
    pump();
    mblnDataChanged = changed;
    return true;
}

// ------------------------------------------------------------------ multi-change

void ctlAudio::MultiChange()
{
    // With fewer than two rows selected the view stays in normal mode.
    if (selectedRowCount() < 2)
        return;
    ErrPair err;
    MakeMultiChangeSettings(true, err);
    QString status = GetString(898, QStringLiteral("MultiChange aktiv"));
    emit SetCurrentStatusInfo(status);
}

// Prepares the panel for changing several entries at once: fields that belong to a single entry
// are closed, earlier collected values dropped and the selected IDs remembered. ResetOldValues
// must come before the IDs are stored, as it empties them. The mode flag is set last, so that
// nothing done here is logged as a change.
bool ctlAudio::MakeMultiChangeSettings(bool blnMultiChange, ErrPair &err)
{
    err.clear();
    mnuCoverAdd->setEnabled(!m_rec.Schreibgeschützt);
    mnuCoverDelete->setEnabled(!m_rec.Schreibgeschützt);
    mnuAudioCoverNav->setEnabled(false);
    mnuCoverNav->setEnabled(false);
    for (QAction *a : {mnuAudioCoverAdd, mnuAudioCoverDelete, mnuAudioVerleihVerleihen,
                       mnuAudioVerleihZurück, mnuVerleihVerleihen, mnuVerleihZurück})
        a->setEnabled(true);
    // A write-protected entry in the panel keeps its fields closed, since DisableDetails has
    // already been applied to it.
    if (!m_rec.Schreibgeschützt) {
        EnableDetails();
        setFileDetailsEnabled(false);
        txtTitel->setEnabled(!blnMultiChange);
        txtLänge->setEnabled(!blnMultiChange);
        txtSongNr->setEnabled(!blnMultiChange);
    }
    ResetOldValues();
    const QStringList ids = selectedIDs();
    // The medium column of the grid (the last column when it shows none
    // under that name).
    int mediumCol = m_model->columnCount() - 1;
    const QString mediumName = VirtualColumnName(QStringLiteral("Medium"), QStringLiteral("Audio"));
    for (int c = 1; c < m_model->columnCount(); ++c) {
        if (m_model->columns().at(c).compare(mediumName, Qt::CaseInsensitive) == 0)
            mediumCol = c;
    }
    QString previous;
    bool lpOrCD = false;
    // The rows of all from one pass over the keys.
    const QHash<QString, int> rowOf = m_model->rowsOfIds(ids);
    for (int i = 0; i < ids.size(); ++i) {
        const int row = rowOf.value(ids.at(i), -1);
        const QString medium = m_model->text(row, mediumCol);
        const auto isCD = [](const QString &m) {
            return m.compare(QLatin1String("Audio-CD"), Qt::CaseInsensitive) == 0;
        };
        // Comparing neighbours is enough: a selection that mixes CDs with other media has at least
        // one place where the two meet. Audio-CD followed by LP closes the medium name, while LP
        // followed by another medium that is no CD leaves it open.
        if (i > 0 && medium.compare(previous, Qt::CaseInsensitive) != 0 &&
            (isCD(medium) || isCD(previous)))
            txtMediumName->setEnabled(false);
        if (isCD(medium) || medium.compare(QLatin1String("LP"), Qt::CaseInsensitive) == 0)
            lpOrCD = true;
        previous = medium;
    }
    ma1_strMultiChangeIDs = ids;
    // One LP or CD in the selection is enough to close codec, bit rate, frequency and channels,
    // because the values would go to that entry too.
    if (lpOrCD)
        setAudioPropertiesEnabled(false);
    mblnMultiChange = true;
    return true;
}

// Notes the latest value of a field for the run. An emptied field is noted as ClearField, because
// an empty slot would read as not touched. Outside the mode and while the panel is being filled
// nothing is noted.
void ctlAudio::LogMultiChangings(Slot slot, const QString &value)
{
    if (!mblnMultiChange || m_filling)
        return;
    m_multiLog[slot] = value.isEmpty() ? ClearField : value;
}

// ------------------------------------------------------------------ field handlers

void ctlAudio::SelectAllText(QLineEdit *box)
{
    box->setSelection(0, int(box->text().size()));
}

// Takes a typed lookup text. It is cleaned and cut to the length of its column with signals
// blocked, as the correction would otherwise call this handler again. The list's mark is left
// alone: for these fields saveSingle goes by the text in the box.
void ctlAudio::lookupComboChanged(QComboBox *combo, int maxLen, Slot slot, bool tagField)
{
    if (m_filling)
        return;
    if (combo == cboVerliehen)
        lblVerliehenAn->setText(combo->currentText());
    {
        const QSignalBlocker block(combo);
        PreCleanInput4DB(combo, qint16(maxLen), true, false);
    }
    mblnDataChanged = true;
    if (tagField)
        mblnTagDataChanged = true;
    LogMultiChangings(slot, combo->currentText());
}

// Checks a typed whole number. 19,5 brings the message and empties the box, and 20245 is cut to
// 2024 with a beep. An empty box is allowed and means no value. The corrected text is what gets
// logged.
void ctlAudio::numberComboChanged(QComboBox *combo, int number, Slot slot, bool tagField)
{
    if (m_filling)
        return;
    QString text = combo->currentText();
    bool numeric = false;
    text.toLongLong(&numeric);
    if (!text.isEmpty() &&
        (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('.')) || !numeric)) {
        info(number, QStringLiteral("Der von Ihnen eingegebene Wert ist falsch. Dieses Feld muss "
                                    "eine Ganzzahl ohne Komma oder Punkt sein."));
        const QSignalBlocker block(combo);
        combo->setEditText(QString());
        text.clear();
    } else if (text.size() > 4 &&
               (combo != cboBitrate || (combo->lineEdit() && combo->lineEdit()->isModified()))) {
        // Typed, four places; a bit rate read from a file stays whole (a
        // WAV of 200 channels has 141120 kbit/s).
        SystemBeep();
        const QSignalBlocker block(combo);
        text.truncate(4);
        combo->setEditText(text);
        if (combo->lineEdit())
            combo->lineEdit()->setCursorPosition(4);
    }
    mblnDataChanged = true;
    if (tagField)
        mblnTagDataChanged = true;
    LogMultiChangings(slot, text);
}

// Takes a choice from the drop-down list. The old mark goes first so that one row at most is
// marked. The row comes from the item's text or, for the boxes filled with row numbers as item
// data, from that number; a row outside the list is not marked.
void ctlAudio::lookupComboClicked(QComboBox *combo, LookupList &list, Slot slot, bool byValue,
                                  bool tagField)
{
    if (m_filling)
        return;
    ErrPair ignored;
    ClearSelection(list, ignored);
    const int item = combo->currentIndex();
    if (item >= 0) {
        const qint32 row =
            byValue ? FindIndex4Entry(list, combo->itemText(item)) : combo->itemData(item).toInt();
        if (row >= 0 && row < list.rowCount())
            list.row(row).mark = LookupList::Marked;
    }
    mblnDataChanged = true;
    if (tagField)
        mblnTagDataChanged = true;
    LogMultiChangings(slot, combo->currentText());
}

// Removes the choice of a box that cannot be edited. Clearing the box alone would not do, because
// the save reads the mark in the list.
void ctlAudio::pickListCleared(QComboBox *combo, LookupList &list, Slot slot)
{
    if (mblnDetailsDisabled)
        return;
    {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(-1);
    }
    ErrPair ignored;
    ClearSelection(list, ignored);
    mblnDataChanged = true;
    LogMultiChangings(slot, QString());
}

// Converts the typed megabytes into whole kilobytes: 1.5 becomes 1536. The upper limit is tested
// before the cast, since a larger number does not fit into qint32. Halves are rounded to the even
// number, so 2.5 kilobytes become 2 and 3.5 become 4.
void ctlAudio::fileSizeChanged()
{
    double mb = 0;
    // A size the stored kilobytes cannot hold is refused like a wrong one.
    if (readNumber(txtDateigrösse->text(), mb) && mb >= 0 &&
        mb * 1024.0 <= std::numeric_limits<qint32>::max()) {
        m_rec.Dateigrösse = qint32(Jet::roundHalfEven(mb * 1024.0));
        mblnDataChanged = true;
        return;
    }
    info(841, QStringLiteral(
                  "Der von Ihnen eingegebene Wert ist falsch. Dieses Feld muss eine Zahl sein."));
    // Set by code, the text does not raise textEdited, so the handler is not entered a second
    // time.
    txtDateigrösse->setText(QStringLiteral("0"));
    m_rec.Dateigrösse = 0;
    mblnDataChanged = true;
    SelectAllText(txtDateigrösse);
}

// Brings the box into its form with two decimals when it is left. The record is not touched, as it
// got its kilobytes while the user was typing; 1.234 is shown as 1.23 but stays 1264 kilobytes.
void ctlAudio::fileSizeLostFocus()
{
    const QString text = txtDateigrösse->text();
    const QSignalBlocker block(txtDateigrösse);
    if (text.isEmpty()) {
        txtDateigrösse->setText(QStringLiteral("0"));
        return;
    }
    double mb = 0;
    if (readNumber(text, mb))
        txtDateigrösse->setText(QLocale().toString(mb, 'f', 2));
}

// Stores the typed song number, with 0 for an emptied box. The box takes three characters, so the
// number fits into qint16. It is part of the file's tag, hence the second flag.
void ctlAudio::songNrChanged()
{
    const QString text = txtSongNr->text();
    double n = 0;
    if (text.isEmpty()) {
        m_rec.SongNr = 0;
    } else if (readNumber(text, n)) {
        m_rec.SongNr = qint16(Jet::roundHalfEven(n));
    } else {
        info(845,
             QStringLiteral(
                 "Der von Ihnen eingegebene Wert ist falsch. Dieses Feld muss eine Zahl sein."));
        txtSongNr->clear();
        m_rec.SongNr = 0;
        SelectAllText(txtSongNr);
    }
    mblnDataChanged = true;
    mblnTagDataChanged = true;
}

void ctlAudio::channelsChanged()
{
    const QString text = txtKanäle->text();
    double n = 0;
    // The range is checked before the cast to quint8, where 256 would turn into 0 unnoticed.
    if (readNumber(text, n) && n >= 0 && n <= 255) {
        m_rec.Kanäle = quint8(Jet::roundHalfEven(n));
        mblnDataChanged = true;
        LogMultiChangings(SlotKanaele, text);
        return;
    }
    info(844, QStringLiteral("Der von Ihnen eingegebene Wert ist falsch. Dieses Feld muss eine "
                             "ganze Zahl sein."));
    txtKanäle->setText(QStringLiteral("0"));
    m_rec.Kanäle = 0;
    mblnDataChanged = true;
    // The rejected input is logged as 0, so that a run stores what the box shows after the
    // correction.
    LogMultiChangings(SlotKanaele, QStringLiteral("0"));
    SelectAllText(txtKanäle);
}

// Rewrites the typed length in its normal form and stores it as seconds. The entry is marked as
// changed when the seconds differ, so leaving an untouched box causes no save. saveSingle calls
// this too, for a box that still has the focus.
void ctlAudio::lengthLostFocus()
{
    const QString text = LengthText::normalised(txtLänge->text(), 1);
    if (txtLänge->text() != text) {
        const QSignalBlocker block(txtLänge);
        txtLänge->setText(text);
    }
    const qint32 seconds = GetSeconds(text);
    if (seconds != m_rec.Liedlänge)
        mblnDataChanged = true;
    m_rec.Liedlänge = seconds;
}

// Turns h:mm:ss into seconds: 1:02:03 gives 3600 + 120 + 3 = 3723. A text without three numeric
// parts is logged and gives 0. Minutes and seconds above 59 are reported and taken as 59, so
// 0:75:10 counts as 0:59:10, which is 3550.
qint32 ctlAudio::GetSeconds(const QString &strTime)
{
    const QStringList parts = strTime.split(QLatin1Char(':'));
    bool okH = false, okM = false, okS = false;
    // value gives an empty text for a part that is missing, and its conversion fails; short input
    // is caught by the check below without reaching past the list.
    const qint64 hours = parts.value(0).toLongLong(&okH);
    int minutes = parts.value(1).toInt(&okM);
    int seconds = parts.value(2).toInt(&okS);
    if (parts.size() != 3 || !okH || !okM || !okS || hours < 0 || minutes < 0 || seconds < 0) {
        Krondel::logError(13, Krondel::errorText(QStringLiteral("Type mismatch"), Module,
                                                 QStringLiteral("Function"),
                                                 QStringLiteral("GetSeconds")));
        return 0;
    }
    if (minutes > 59) {
        Services::messages().show(
            GetString(855,
                      QStringLiteral("Sie haben eine ungültige Zahl für die Minuten angegeben.")),
            Icon::Critical, Buttons::Ok);
        minutes = 59;
    }
    if (seconds > 59) {
        Services::messages().show(
            GetString(856,
                      QStringLiteral("Sie haben eine ungültige Zahl für die Sekunden angegeben.")),
            Icon::Critical, Buttons::Ok);
        seconds = 59;
    }
    // Added up in 64 bits so that the limit can be tested. The longest length that fits is
    // 596523:14:07; a longer one is logged and gives 0.
    const qint64 total = hours * 3600 + minutes * 60 + seconds;
    if (total > std::numeric_limits<qint32>::max()) {
        Krondel::logError(6, Krondel::errorText(QStringLiteral("Overflow"), Module,
                                                QStringLiteral("Function"),
                                                QStringLiteral("GetSeconds")));
        return 0;
    }
    return qint32(total);
}

// The reverse of GetSeconds for values from 0 up: 3723 becomes 1:02:03. Hours are written without
// padding and may have any number of digits; 0 gives 0:00:00, the same text ClearDetails puts into
// the box.
QString ctlAudio::GetTime(qint32 lngSeconds)
{
    const qint32 hours = lngSeconds / 3600;
    const qint32 minutes = (lngSeconds % 3600) / 60;
    const qint32 seconds = lngSeconds % 60;
    return QString::number(hours) + QLatin1Char(':') +
           QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')) + QLatin1Char(':') +
           QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
}

// Sets a rating by a left click. The test of mblnDetailsDisabled is needed because the bars are
// not among the widgets that DisableDetails closes. The bar tells which of the two record fields
// takes the value.
void ctlAudio::ratingClicked(RatingBar *bar, QLabel *unit, Slot slot, Qt::MouseButton button, int x)
{
    if (button != Qt::LeftButton || mblnDetailsDisabled)
        return;
    const int rating = RatingBar::ratingAt(x, bar->width());
    bar->setValue(rating);
    if (bar == prgBewertungSong)
        m_rec.Bewertung = quint8(rating);
    else
        m_rec.Tonqualität = quint8(rating);
    unit->setText(QString::number(rating) + QStringLiteral(" %"));
    mblnDataChanged = true;
    LogMultiChangings(slot, QString::number(rating));
}

// Runs on the user's click and not when SetValues sets the check mark. The record must be changed
// before CheckSchreibschutz, which opens or closes the panel by it. The logged 1 or 0 is what
// applyMultiChange reads back.
void ctlAudio::schreibschutzClicked()
{
    m_rec.Schreibgeschützt = chkSchreibschutz->isChecked();
    mblnDataChanged = true;
    LogMultiChangings(SlotSchreibschutz,
                      m_rec.Schreibgeschützt ? QStringLiteral("1") : QStringLiteral("0"));
    CheckSchreibschutz(false);
}

// Shows a medium as chosen in three places: button, menu item and list mark. The index is the same
// for the list's row, its picture and its menu item. An index outside the list means no choice. It
// serves drawing and picking alike, so it sets neither the change flag nor IsCD.
void ctlAudio::mnuMediumFill_Click(int Index)
{
    ErrPair ignored;
    ClearMenüSelection(mnuMediumFill, ignored);
    ClearSelection(ma2_strMedium, ignored);
    if (Index < 0 || Index >= ma2_strMedium.rowCount()) {
        imgMedium->setIcon(QIcon());
        imgMedium->setText(QStringLiteral("-"));
        imgMedium->setToolTip(QString());
        return;
    }
    const LookupRow &row = ma2_strMedium.row(Index);
    const QImage icon = ma1_picMedium.value(Index);
    imgMedium->setIcon(icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon)));
    imgMedium->setText(row.value);
    imgMedium->setToolTip(row.value);
    if (QAction *item = mnuMediumFill->item(Index)) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    ma2_strMedium.row(Index).mark = LookupList::Marked;
}

// Does for the source what mnuMediumFill_Click does for the medium. The mark it sets is the value
// that saveSingle stores as the source key.
void ctlAudio::mnuQuelleFill_Click(int Index)
{
    ErrPair ignored;
    ClearMenüSelection(mnuQuelleFill, ignored);
    ClearSelection(ma2_strQuelle, ignored);
    if (Index < 0 || Index >= ma2_strQuelle.rowCount()) {
        imgQuelle->setIcon(QIcon());
        imgQuelle->setText(QStringLiteral("-"));
        imgQuelle->setToolTip(QString());
        return;
    }
    const LookupRow &row = ma2_strQuelle.row(Index);
    const QImage icon = ma1_picQuelle.value(Index);
    imgQuelle->setIcon(icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon)));
    imgQuelle->setText(row.value);
    imgQuelle->setToolTip(row.value);
    if (QAction *item = mnuQuelleFill->item(Index)) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    ma2_strQuelle.row(Index).mark = LookupList::Marked;
}

// Takes a pick from one of the two menus. For the medium the order matters: the mark and IsCD have
// to be set before ArrangeDetailsForMedium, which reads both. The caption is logged and not the
// key, because applyMultiChange looks the row up by its text.
void ctlAudio::pickerChosen(bool medium, int index)
{
    if (mblnDetailsDisabled)
        return;
    if (medium) {
        mnuMediumFill_Click(index);
        const QString caption = ma2_strMedium.rowCount() > index && index >= 0
                                    ? ma2_strMedium.row(index).value
                                    : QString();
        m_rec.IsCD = caption.compare(QLatin1String("Audio-CD"), Qt::CaseInsensitive) == 0;
        ArrangeDetailsForMedium();
        mblnDataChanged = true;
        LogMultiChangings(SlotMedium, caption);
    } else {
        mnuQuelleFill_Click(index);
        mblnDataChanged = true;
        LogMultiChangings(SlotQuelle, index >= 0 && index < ma2_strQuelle.rowCount()
                                          ? ma2_strQuelle.row(index).value
                                          : QString());
    }
}

// The counterpart of pickerChosen for the clearing entry. Without a medium the entry is no CD any
// more, so the file fields open again. The empty text is logged as ClearField and empties the
// field in the selected rows.
void ctlAudio::pickerCleared(bool medium)
{
    if (mblnDetailsDisabled)
        return;
    if (medium) {
        mnuMediumFill_Click(-1);
        m_rec.IsCD = false;
        ArrangeDetailsForMedium();
        mblnDataChanged = true;
        LogMultiChangings(SlotMedium, QString());
    } else {
        mnuQuelleFill_Click(-1);
        mblnDataChanged = true;
        LogMultiChangings(SlotQuelle, QString());
    }
}
