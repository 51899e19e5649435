/*
 * Builds and runs the video category's panel: four pages of details above a grid of entries,
 * joined by one record, m_rec, that holds the entry being shown. Selecting a row leads to
 * LoadCurrentData, which saves pending edits first, reads the entry, marks its values in the
 * lookup lists and lets SetValues fill the boxes. User edits go into m_rec or stay in their box
 * until saveCurrentEntry gathers them, and they raise mblnDataChanged, while m_showing keeps the
 * filling of boxes from counting as an edit. The lookup lists must be loaded before an entry is
 * shown, because combos, menus and list boxes take their texts from them. What is enabled and
 * visible follows from the medium and the write protection, worked out by ArrangeDetailsForMedium
 * and CheckSchreibschutz.
 */
#include "views/video/ctlvideo.h"
#include "common/boundedtext.h"
#include "common/textcut.h"

#include "app/windows/progresswindow.h"
#include "common/columnabstractionlayer.h"
#include "common/directreads.h"
#include "common/gridcolwidth.h"
#include "common/lengthtext.h"
#include "common/localehelpers.h"
#include "common/menucontrolarray.h"
#include "common/systembeep.h"
#include "common/utilities.h"
#include "controls/ctlorvane.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/jetfunctions.h"
#include "lending/verleihmanager.h"
#include "platform/services.h"
#include "settings/user.h"
#include "shared/modtessaly.h"
#include "views/previewcoverlabel.h"
#include "views/selectedrowsrun.h"
#include "views/video/videostore.h"
#include "views/viewnumbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSqlDatabase>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <cfenv>
#include <cmath>

using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;
using Answer = MessageService::Answer;

namespace {

// Goes into the error texts built here, so that a log entry names the panel it came from.
const QString Module = QStringLiteral("ctlVideo");
const QString BaseStatement = QStringLiteral("SELECT * FROM VideoMain");

// Takes err by const reference: the module, kind and procedure are added to the logged text alone.
// A caller that hands err on, as InitWithValues does, has to add them to its own copy.
void logFailure(const ErrPair &err, const QString &kind, const QString &procedure)
{
    Krondel::logError(err.lngErrNo, Krondel::errorText(err.strErrDescr, Module, kind, procedure));
}

// Megabytes as the panel shows them: two decimals, no group separators.
QString megabytes(double mb)
{
    // The number of decimals is fixed, so 1536 stored kilobytes, passed in as 1.5, show as 1,50 in
    // a German locale. The text is read back by readNumber when the file size box loses the focus.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(mb, 'f', 2);
}

// The number selects the text in the user's language; the German text is handed along with it.
void info(int number, const QString &german)
{
    Services::messages().show(GetString(number, german), Icon::Information, Buttons::Ok);
}

// Two wordings, because the film number, the disc count and the file size are not refused for a
// decimal separator, whereas the bitrate, the year and the audio bitrate are.
const QString WrongNumber =
    QStringLiteral("Der von Ihnen eingegebene Wert ist falsch. Dieses Feld muss eine Zahl sein.");
const QString WrongWhole = QStringLiteral("Der von Ihnen eingegebene Wert ist falsch. Dieses Feld "
                                          "muss eine Ganzzahl ohne Komma oder Punkt sein.");

// A caption label, named after its German caption so that the language
// tables reach it ("Dateiname:" is lblDateiname).
QLabel *label(const QString &text, QWidget *parent)
{
    // The name is made of the letters and digits before the first colon or opening bracket:
    // "Bitrate (kbit/s):" gives lblBitrate and "DVD-Typ:" gives lblDVDTyp. Two captions of the
    // same wording get the same name, as "Codec:" does in the video and audio frames. Where
    // another name is needed the caller wraps the call in named(), which overwrites this one.
    auto *l = new QLabel(text, parent);
    QString name;
    for (const QChar c : text) {
        if (c == QLatin1Char('(') || c == QLatin1Char(':'))
            break;
        if (c.isLetterOrNumber())
            name += c;
    }
    l->setObjectName(QStringLiteral("lbl") + name);
    return l;
}

// Returns the widget with its own type, so that creating, naming and assigning it fit in one
// expression. The name is decoded as UTF-8 because some names hold umlauts, such as txtLänge, and
// fieldWidget finds widgets by exactly these names.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

// NoInsert keeps a typed text from becoming an item when Enter is pressed. The items stand for
// rows of a lookup list, and saveCurrentEntry reads the row number from an item's data, so an item
// without a row must not appear.
QComboBox *combo(QWidget *parent, const char *name, bool editable)
{
    auto *c = named(new QComboBox(parent), name);
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// A maxLen of 0 sets no limit here; it is used for boxes ruled otherwise: the length by
// LengthText, the release date by its input mask, and the entry date by being disabled.
QLineEdit *edit(QWidget *parent, const char *name, int maxLen)
{
    auto *e = named(new QLineEdit(parent), name);
    if (maxLen > 0)
        BoundedText::limit(e, maxLen);
    return e;
}

// Filling a box from code must not look like typing. The caller has to update m_rec itself, since
// no handler runs.
void setText(QLineEdit *e, const QString &text)
{
    const QSignalBlocker block(e);
    e->setText(text);
}

// The block matters more here than for line edits: QPlainTextEdit emits textChanged for changes
// made by code too, and the handler in connectHandlers writes the text into m_rec even while
// m_showing is set. Without it, ClearDetails would blank the record's long texts.
void setText(QPlainTextEdit *e, const QString &text)
{
    const QSignalBlocker block(e);
    e->setPlainText(text);
}

// This table and the four after it are indexed by VideoList, so their order must be the enum's:
// the two format lists first, then languages, subtitles, actors, countries, companies, directors
// and writers. A new list needs an entry in each of them and in the column table of buildPage2.
const char *const ListLabels[VideoListCount] = {
    "Bildformat:", "Tonformat:",     "Sprache:", "Untertitel:", "Schauspieler:",
    "Land:",       "Firma/Verleih:", "Regie:",   "Drehbuch:"};
const char *const ListTips[VideoListCount] = {
    "Bildformat hinzufügen",    "Tonformat hinzufügen",    "Sprache hinzufügen",
    "Untertitel hinzufügen",    "Schauspieler hinzufügen", "Land hinzufügen",
    "Firma/Verleih hinzufügen", "Regisseur hinzufügen",    "Drehbuchautor hinzufügen"};
// Object names of the pickers, the combo boxes from which a value is added to a list.
const char *const ListCombos[VideoListCount] = {
    "cboBildformatAuswahl", "cboTonformatAuswahl",    "cboSpracheAuswahl",
    "cboUntertitelAuswahl", "cboSchauspielerAuswahl", "cboLandAuswahl",
    "cboFirmaAuswahl",      "cboRegieAuswahl",        "cboDrehbuchAuswahl"};
const char *const ListButtons[VideoListCount] = {
    "cmdAddBildformat",    "cmdAddTonformat",       "cmdAddNewSprache",
    "cmdAddNewUntertitel", "cmdAddNewSchauspieler", "cmdAddNewLand",
    "cmdAddNewFirma",      "cmdAddNewRegie",        "cmdAddNewDrehbuch"};
const char *const ListBoxes[VideoListCount] = {"lstBildformat", "lstTonformat",    "lstSprache",
                                               "lstUntertitel", "lstSchauspieler", "lstLand",
                                               "lstFirma",      "lstRegie",        "lstDrehbuch"};

} // namespace

// ------------------------------------------------------------------ creation

ctlVideo::ctlVideo(QWidget *parent) : CategoryViewBase(parent)
{
    setObjectName(QStringLiteral("ctlVideo"));
    m_sortDescendsFirst = true;
    // The user's short date format, widened to two-digit days and months and
    // four-digit years.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // Each widening is guarded by a test for the long form, as replacing the single letter in "dd"
    // would give "dddd". For example "d/M/yy" becomes "dd/MM/yyyy", while "dd.MM.yy" has its year
    // widened and nothing else.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    if (!format.contains(QLatin1String("dd")))
        format.replace(QLatin1Char('d'), QLatin1String("dd"));
    if (!format.contains(QLatin1String("MM")))
        format.replace(QLatin1Char('M'), QLatin1String("MM"));
    // Formats that do not come out as two day, two month and four year letters, such as one with a
    // month name (MMM), fall back to a fixed pattern. dateMask relies on these three groups to
    // turn the format into an input mask.
    if (format.count(QLatin1Char('d')) != 2 || format.count(QLatin1Char('M')) != 2 ||
        format.count(QLatin1Char('y')) != 4)
        format = QStringLiteral("dd.MM.yyyy");
    mstrDateFormat = format;
    // The order of these calls matters: buildPanel needs the date format for the release date's
    // mask, buildMenus hangs its menus on buttons the panel created, and connectHandlers connects
    // both. ClearDetails touches the menus as well, so it cannot run before them.
    buildPanel();
    buildMenus();
    connectHandlers();
    buildEditMenus();
    modTessaly::LoadForm(this);
    ClearDetails();
    EnableDetails(false);
    // The details show on the first start; afterwards as the user left them.
    const QString visible = Services::settings().text(AppNames::Tavlin, AppNames::ProgrammSettings,
                                                      QStringLiteral("VideoDetailsVisible"));
    // An unset value counts as visible. "-1" is what the destructor writes for visible, and "True"
    // is accepted in any letter case; everything else, such as the destructor's "0", hides the
    // details.
    setDetailsVisible(visible.isEmpty() || visible == QLatin1String("-1") ||
                      visible.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
}

ctlVideo::~ctlVideo()
{
    // Written when the panel is destroyed, so the state takes in the last use of the two arrow
    // buttons; the constructor reads it back.
    Services::settings().setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                                  QStringLiteral("VideoDetailsVisible"),
                                  mblnDetailsVisible ? QStringLiteral("-1") : QStringLiteral("0"));
    // The two arrays work on menus that are children of this widget. They are deleted here, while
    // those menus still exist, since the children are destroyed after this body has run.
    delete mnuMediumFill;
    delete mnuQuelleFill;
}

// Turns the date format into a Qt input mask: "dd.MM.yyyy" becomes "00.00.0000;_". A 0 in a mask
// permits a digit without requiring it, and the part after the semicolon sets the blank character,
// which is why half-filled dates arrive with underscores. dateToText cuts off those last two
// characters to get an all-zero date.
QString ctlVideo::dateMask() const
{
    QString mask = mstrDateFormat;
    mask.replace(QLatin1String("yyyy"), QLatin1String("0000"));
    mask.replace(QLatin1String("dd"), QLatin1String("00"));
    mask.replace(QLatin1String("MM"), QLatin1String("00"));
    return mask + QStringLiteral(";_");
}

// Stacks the header, the tabbed details and the grid area. The grid itself already exists in the
// base class and is moved into the grid area here.
void ctlVideo::buildPanel()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *headerRow = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(headerRow);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    ctlOrvaneHeader = named(new ctlOrvane(headerRow), "ctlOrvane");
    ctlOrvaneHeader->setFormTitle(QStringLiteral("Video"));
    ctlOrvaneHeader->setFormLogo32Px(style()->standardIcon(QStyle::SP_DriveDVDIcon).pixmap(32, 32));
    ctlOrvaneHeader->setFormDescription(
        QStringLiteral("Verwalten Sie hier Ihre DVDs, Videokassetten und Videodateien."));
    headerLayout->addWidget(ctlOrvaneHeader, 1);
    auto *buttons = new QVBoxLayout;
    picMinimize = named(new QToolButton(headerRow), "picMinimize");
    picMinimize->setArrowType(Qt::UpArrow);
    picMinimize->setToolTip(QStringLiteral("Details ausblenden"));
    picMinimize->setAutoRaise(true);
    picMaximize = named(new QToolButton(headerRow), "picMaximize");
    picMaximize->setArrowType(Qt::DownArrow);
    picMaximize->setToolTip(QStringLiteral("Details einblenden"));
    picMaximize->setAutoRaise(true);
    buttons->addWidget(picMinimize);
    buttons->addWidget(picMaximize);
    headerLayout->addLayout(buttons);
    outer->addWidget(headerRow);

    // The check box sits in the corner of the tab widget and not on one of the pages, so
    // EnableDetails does not meet it when it walks the pages and sets it separately.
    chkSchreibschutz =
        named(new QCheckBox(QStringLiteral("Schreibgeschützt"), this), "chkSchreibschutz");
    tabDetails = named(new QTabWidget(this), "tabDetails");
    tabDetails->setCornerWidget(chkSchreibschutz, Qt::TopRightCorner);
    // buildPage2 has to run before buildPage3: it creates the groups of all nine lists, and page 3
    // then takes the two format groups over from it.
    tabDetails->addTab(buildPage1(), QStringLiteral("Filmeigenschaften"));
    tabDetails->addTab(buildPage2(), QStringLiteral("Filmdetails"));
    tabDetails->addTab(buildPage3(), QStringLiteral("Formateigenschaften"));
    tabDetails->addTab(buildPage4(), QStringLiteral("Persönliche Details"));
    // The panel keeps its natural height; the grid takes what is left.
    tabDetails->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    outer->addWidget(tabDetails);

    m_gridArea = new QWidget(this);
    auto *stack = new QGridLayout(m_gridArea);
    stack->setContentsMargins(0, 0, 0, 0);
    m_grid->setObjectName(QStringLiteral("flgVideo"));
    m_grid->setParent(m_gridArea);
    // The grid and the message for an empty result share one cell, so the message lies over the
    // grid. EnableDetails shows it when the details are disabled and hides it when they are
    // enabled.
    stack->addWidget(m_grid, 0, 0);
    lblNoEntriesFound = named(new QLabel(m_gridArea), "lblNoEntriesFound");
    lblNoEntriesFound->setAlignment(Qt::AlignCenter);
    QFont bold = lblNoEntriesFound->font();
    bold.setBold(true);
    lblNoEntriesFound->setFont(bold);
    lblNoEntriesFound->setText(
        GetString(821, QStringLiteral("Keine Datensätze für gewähltes Modul / Filter vorhanden")));
    stack->addWidget(lblNoEntriesFound, 0, 0, Qt::AlignCenter);
    outer->addWidget(m_gridArea, 1);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
}

// Main film data on the left in columns 0 to 3, the second block with the cover preview in column
// 4 beside them. The grid positions of the content and extras boxes are used again by
// cmdInhaltMinMax_Click.
QWidget *ctlVideo::buildPage1()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    txtTitel = edit(page, "txtTitel", 255);
    cboGenre = combo(page, "cboGenre", true);
    cboFSK = combo(page, "cboFSK", false);
    chkIndiziert = named(new QCheckBox(page), "chkIndiziert");
    auto *lblIndiziert = named(label(QStringLiteral("Indiziert:"), page), "lblIndiziert");
    QPalette red = lblIndiziert->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblIndiziert->setPalette(red);
    txtInhalt = named(new QPlainTextEdit(page), "txtInhalt");
    txtExtras = named(new QPlainTextEdit(page), "txtExtras");
    // A fixed height sets the minimum height too, which cmdInhaltMinMax_Click reads from the
    // extras box as the normal height of both boxes.
    for (QPlainTextEdit *box : {txtInhalt, txtExtras})
        box->setFixedHeight(box->fontMetrics().lineSpacing() * 4 + 12);
    g->addWidget(named(label(QStringLiteral("Titel:"), page), "lblTitel"), 0, 0);
    g->addWidget(txtTitel, 0, 1, 1, 3);
    g->addWidget(named(label(QStringLiteral("Genre:"), page), "lblGenre"), 1, 0);
    g->addWidget(cboGenre, 1, 1, 1, 3);
    g->addWidget(named(label(QStringLiteral("FSK:"), page), "lblFSK"), 2, 0);
    g->addWidget(cboFSK, 2, 1);
    g->addWidget(lblIndiziert, 2, 2, Qt::AlignRight);
    g->addWidget(chkIndiziert, 2, 3);
    g->addWidget(named(label(QStringLiteral("Inhalt:"), page), "lblInhalt"), 3, 0, Qt::AlignTop);
    // Row 3, column 1, spanning two columns: cmdInhaltMinMax_Click takes the box out and puts it
    // back at this very place with a larger or smaller row span. Moving it here means changing it
    // there.
    g->addWidget(txtInhalt, 3, 1, 1, 2);
    cmdInhaltMinMax = named(new QToolButton(page), "cmdInhaltMinMax");
    cmdInhaltMinMax->setArrowType(Qt::DownArrow);
    cmdInhaltMinMax->setAutoRaise(true);
    cmdInhaltMinMax->setToolTip(QStringLiteral("Inhalt maximieren/minimieren"));
    g->addWidget(cmdInhaltMinMax, 3, 3, Qt::AlignLeft | Qt::AlignTop);
    g->addWidget(named(label(QStringLiteral("Extras:"), page), "lblExtras"), 4, 0, Qt::AlignTop);
    g->addWidget(txtExtras, 4, 1, 1, 3);

    auto *mover = named(new QWidget(page), "DetailsMover01");
    auto *m = new QGridLayout(mover);
    m->setContentsMargins(0, 0, 0, 0);
    txtOriginaltitel = edit(mover, "txtOriginaltitel", 255);
    txtLänge = edit(mover, "txtLänge", 0);
    // As many hour places as typed: a mask of fixed places would cut the
    // hours of a length of 100 hours and more.
    LengthText::install(txtLänge);
    txtLänge->setToolTip(QStringLiteral("hh:mm:ss"));
    cboJahr = combo(mover, "cboJahr", true);
    // Five characters keep a film number within 99999, well inside the 32-bit field it is stored
    // in.
    txtFilmNr = edit(mover, "txtFilmNr", 5);
    txtEAN = edit(mover, "txtEAN", 13);
    {
        // Its thirteen digits stay whole however narrow the panel gets.
        QStyleOptionFrame frame;
        frame.initFrom(txtEAN);
        frame.lineWidth =
            txtEAN->hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        // The width wanted is that of thirteen zeros in the box's font plus its text margins. The
        // style then adds its frame to this content size, so that the minimum width fits whatever
        // style is in use.
        const QSize digits(txtEAN->fontMetrics().horizontalAdvance(QString(13, QLatin1Char('0'))) +
                               4 + txtEAN->textMargins().left() + txtEAN->textMargins().right(),
                           txtEAN->sizeHint().height());
        txtEAN->setMinimumWidth(
            style()->sizeFromContents(QStyle::CT_LineEdit, &frame, digits, txtEAN).width());
    }
    imgCoverVorschau = named(new PreviewCoverLabel(mover), "imgCoverVorschau");
    imgCoverVorschau->setFixedSize(96, 128);
    imgCoverVorschau->setFrameShape(QFrame::StyledPanel);
    imgCoverVorschau->setAlignment(Qt::AlignCenter);
    m->addWidget(named(label(QStringLiteral("Originaltitel:"), mover), "lblOriginaltitel"), 0, 0);
    m->addWidget(txtOriginaltitel, 0, 1, 1, 2);
    m->addWidget(named(label(QStringLiteral("Länge:"), mover), "lblLänge"), 1, 0);
    m->addWidget(txtLänge, 1, 1);
    m->addWidget(named(label(QStringLiteral("Jahr:"), mover), "lblJahr"), 2, 0);
    m->addWidget(cboJahr, 2, 1);
    m->addWidget(named(label(QStringLiteral("Film-Nr.:"), mover), "lblFilmNr"), 3, 0);
    m->addWidget(txtFilmNr, 3, 1);
    m->addWidget(named(label(QStringLiteral("EAN:"), mover), "lblEAN"), 4, 0);
    m->addWidget(txtEAN, 4, 1);
    m->addWidget(imgCoverVorschau, 1, 2, 4, 1, Qt::AlignRight | Qt::AlignTop);
    m->setRowStretch(5, 1);
    g->addWidget(mover, 0, 4, 5, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    return page;
}

// Creates, for each of the nine lists, a group of caption, picker, add button and list box, and
// places seven of them on this page. The groups of the two format lists are left without a place
// until buildPage3 takes them.
QWidget *ctlVideo::buildPage2()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    // Three columns: actors; languages, countries, companies; subtitles,
    // directors, writers.
    const int column[VideoListCount] = {-1, -1, 1, 2, 0, 1, 1, 2, 2};
    // Holds the next free row of each column. With the table above, languages, countries and
    // companies fill rows 0 to 2 of column 1, subtitles, directors and writers those of column 2,
    // and the actors span the same three rows in column 0.
    int next[3] = {0, 0, 0};
    for (int l = 0; l < VideoListCount; ++l) {
        auto *group = new QWidget(page);
        auto *v = new QGridLayout(group);
        v->setContentsMargins(0, 0, 0, 0);
        auto *lbl = named(label(QString::fromUtf8(ListLabels[l]), group), "");
        // The name follows the list's key instead of its caption, since a caption such as
        // "Firma/Verleih:" would give lblFirmaVerleih.
        lbl->setObjectName(QStringLiteral("lbl") +
                           QString::fromUtf8(videoListDef(VideoList(l)).key));
        cboAuswahl[l] = combo(group, ListCombos[l], true);
        cboAuswahl[l]->setToolTip(QStringLiteral(
            "Die Schreibweise dieses Eintrages können Sie im Auswahldateneditor verändern."));
        cmdAdd[l] = named(new QToolButton(group), ListButtons[l]);
        cmdAdd[l]->setText(QStringLiteral("+"));
        cmdAdd[l]->setToolTip(QString::fromUtf8(ListTips[l]));
        lstListe[l] = named(new QListWidget(group), ListBoxes[l]);
        lstListe[l]->setContextMenuPolicy(Qt::CustomContextMenu);
        // Three short lists stand beside one long one (the actors).
        if (VideoList(l) != VideoList::Schauspieler)
            lstListe[l]->setFixedHeight(lstListe[l]->fontMetrics().lineSpacing() * 3 + 8);
        v->addWidget(lbl, 0, 0, 1, 2);
        v->addWidget(cboAuswahl[l], 1, 0);
        v->addWidget(cmdAdd[l], 1, 1);
        v->addWidget(lstListe[l], 2, 0, 1, 2);
        v->setColumnStretch(0, 1);
        if (column[l] < 0)
            continue; // the format lists sit on the format page
        const int c = column[l];
        g->addWidget(group, next[c]++, c, c == 0 ? 3 : 1, 1);
        g->setColumnStretch(c, 1);
    }
    return page;
}

// Holds two alternative sets of frames: the DVD frame with the format lists in DetailsMover03, and
// the file frame with the video and audio frames in DetailsMover02. ArrangeDetailsForMedium shows
// one set and hides the other, according to the medium chosen on this page.
QWidget *ctlVideo::buildPage3()
{
    auto *page = new QWidget;
    auto *h = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    auto *common = new QGridLayout;
    txtMediumName = edit(page, "txtMediumName", 255);
    txtAnzahlCDs = edit(page, "txtAnzahlCDs", 2);
    imgMedium = named(new QToolButton(page), "imgMedium");
    imgQuelle = named(new QToolButton(page), "imgQuelle");
    // The two buttons stand in for combo boxes: a click opens their menu at once, and the chosen
    // entry shows as the button's icon. buildMenus attaches the menus later.
    for (QToolButton *b : {imgMedium, imgQuelle}) {
        b->setPopupMode(QToolButton::InstantPopup);
        b->setIconSize(QSize(32, 32));
        b->setMinimumSize(48, 40);
    }
    common->addWidget(named(label(QStringLiteral("Mediumname:"), page), "lblMediumname"), 0, 0);
    common->addWidget(txtMediumName, 0, 1, 1, 3);
    common->addWidget(named(label(QStringLiteral("Anzahl CDs/DVDs:"), page), "lblAnzahlCDs"), 1, 0);
    common->addWidget(txtAnzahlCDs, 1, 1);
    auto *fraMedium = named(new QGroupBox(QStringLiteral("Medium:"), page), "fraMedium");
    (new QVBoxLayout(fraMedium))->addWidget(imgMedium, 0, Qt::AlignCenter);
    auto *fraQuelle = named(new QGroupBox(QStringLiteral("Quelle:"), page), "fraQuelle");
    (new QVBoxLayout(fraQuelle))->addWidget(imgQuelle, 0, Qt::AlignCenter);
    common->addWidget(fraMedium, 1, 2);
    common->addWidget(fraQuelle, 1, 3);
    left->addLayout(common);

    fraDateiEigenschaften =
        named(new QGroupBox(QStringLiteral("Dateieigenschaften:"), page), "fraDateiEigenschaften");
    auto *fd = new QGridLayout(fraDateiEigenschaften);
    txtDateiName = edit(fraDateiEigenschaften, "txtDateiName", 255);
    txtDateiPfad = edit(fraDateiEigenschaften, "txtDateiPfad", 255);
    // Ten characters leave room for seven digits, a separator and two decimals, such as
    // 2097151,99, which is about the largest size fileSizeChanged accepts.
    txtDateigrösse = edit(fraDateiEigenschaften, "txtDateigrösse", 10);
    fd->addWidget(label(QStringLiteral("Dateiname:"), fraDateiEigenschaften), 0, 0);
    fd->addWidget(txtDateiName, 0, 1, 1, 2);
    fd->addWidget(label(QStringLiteral("Dateipfad:"), fraDateiEigenschaften), 1, 0);
    fd->addWidget(txtDateiPfad, 1, 1, 1, 2);
    fd->addWidget(label(QStringLiteral("Dateigröße:"), fraDateiEigenschaften), 2, 0);
    fd->addWidget(txtDateigrösse, 2, 1);
    fd->addWidget(
        named(label(QStringLiteral("MB"), fraDateiEigenschaften), "lblDateigrösseEinheit"), 2, 2);
    left->addWidget(fraDateiEigenschaften);

    fraDVDEigenschaften =
        named(new QGroupBox(QStringLiteral("DVD-Eigenschaften:"), page), "fraDVDEigenschaften");
    auto *dd = new QGridLayout(fraDVDEigenschaften);
    cboDVDTyp = combo(fraDVDEigenschaften, "cboDVDTyp", false);
    cboRegionalCode = combo(fraDVDEigenschaften, "cboRegionalCode", false);
    cboTVNorm = combo(fraDVDEigenschaften, "cboTVNorm", false);
    txtDVDVö = edit(fraDVDEigenschaften, "txtDVDVö", 0);
    // The mask is derived from mstrDateFormat at this moment, so the format must be settled before
    // the panel is built. The tool tip shows the same format to the user.
    txtDVDVö->setInputMask(dateMask());
    txtDVDVö->setToolTip(mstrDateFormat);
    cboVerpackung = combo(fraDVDEigenschaften, "cboVerpackung", true);
    dd->addWidget(label(QStringLiteral("DVD-Typ:"), fraDVDEigenschaften), 0, 0);
    dd->addWidget(cboDVDTyp, 0, 1);
    dd->addWidget(label(QStringLiteral("Regionalcode:"), fraDVDEigenschaften), 1, 0);
    dd->addWidget(cboRegionalCode, 1, 1);
    dd->addWidget(label(QStringLiteral("TV-Norm:"), fraDVDEigenschaften), 2, 0);
    dd->addWidget(cboTVNorm, 2, 1);
    dd->addWidget(label(QStringLiteral("Veröffentlichung:"), fraDVDEigenschaften), 3, 0);
    dd->addWidget(txtDVDVö, 3, 1);
    dd->addWidget(label(QStringLiteral("Verpackung:"), fraDVDEigenschaften), 4, 0);
    dd->addWidget(cboVerpackung, 4, 1);
    dd->setColumnStretch(1, 1);
    left->addWidget(fraDVDEigenschaften);
    left->addStretch(1);
    h->addLayout(left, 1);

    DetailsMover02 = named(new QWidget(page), "DetailsMover02");
    auto *m2 = new QVBoxLayout(DetailsMover02);
    m2->setContentsMargins(0, 0, 0, 0);
    auto *fraVideo = named(new QGroupBox(QStringLiteral("Videoeigenschaften:"), DetailsMover02),
                           "fraVideoEigenschaften");
    auto *fv = new QGridLayout(fraVideo);
    cboVideoCodec = combo(fraVideo, "cboVideoCodec", false);
    txtBitrate = edit(fraVideo, "txtBitrate", 4);
    cboFrameRate = combo(fraVideo, "cboFrameRate", true);
    cboAuflösung = combo(fraVideo, "cboAuflösung", true);
    fv->addWidget(label(QStringLiteral("Codec:"), fraVideo), 0, 0);
    fv->addWidget(cboVideoCodec, 0, 1);
    fv->addWidget(label(QStringLiteral("Bitrate (kbit/s):"), fraVideo), 1, 0);
    fv->addWidget(txtBitrate, 1, 1);
    fv->addWidget(label(QStringLiteral("Framerate:"), fraVideo), 2, 0);
    fv->addWidget(cboFrameRate, 2, 1);
    fv->addWidget(label(QStringLiteral("Auflösung:"), fraVideo), 3, 0);
    fv->addWidget(cboAuflösung, 3, 1);
    fv->setColumnStretch(1, 1);
    auto *fraAudio = named(new QGroupBox(QStringLiteral("Audioeigenschaften:"), DetailsMover02),
                           "fraAudioEigenschaften");
    auto *fa = new QGridLayout(fraAudio);
    cboAudioCodec = combo(fraAudio, "cboAudioCodec", false);
    cboAudioBitrate = combo(fraAudio, "cboAudioBitrate", true);
    cboFrequenz = combo(fraAudio, "cboFrequenz", false);
    txtKanäle = edit(fraAudio, "txtKanäle", 1);
    fa->addWidget(label(QStringLiteral("Codec:"), fraAudio), 0, 0);
    fa->addWidget(cboAudioCodec, 0, 1);
    fa->addWidget(label(QStringLiteral("Bitrate (kbit/s):"), fraAudio), 1, 0);
    fa->addWidget(cboAudioBitrate, 1, 1);
    fa->addWidget(label(QStringLiteral("Frequenz (Hz):"), fraAudio), 2, 0);
    fa->addWidget(cboFrequenz, 2, 1);
    fa->addWidget(label(QStringLiteral("Kanäle:"), fraAudio), 3, 0);
    fa->addWidget(txtKanäle, 3, 1);
    fa->setColumnStretch(1, 1);
    m2->addWidget(fraVideo);
    m2->addWidget(fraAudio);
    m2->addStretch(1);
    h->addWidget(DetailsMover02, 1);

    // The format lists are built with the other many-valued lists.
    DetailsMover03 = named(new QWidget(page), "DetailsMover03");
    auto *m3 = new QVBoxLayout(DetailsMover03);
    m3->setContentsMargins(0, 0, 0, 0);
    // The test for 0 below distinguishes the two frames, which holds because Bildformat is the
    // first value of VideoList.
    for (int l : {int(VideoList::Bildformat), int(VideoList::Tonformat)}) {
        auto *frame = new QGroupBox(QString::fromUtf8(ListLabels[l]), DetailsMover03);
        frame->setObjectName(l == 0 ? QStringLiteral("fraBildFormat")
                                    : QStringLiteral("fraTonFormat"));
        auto *fl = new QVBoxLayout(frame);
        // The group is found through its list box's parent, and its caption is the first item of
        // its layout because buildPage2 adds the label first. Changing the order there would hide
        // another widget here.
        QWidget *group = lstListe[l]->parentWidget();
        group->layout()->itemAt(0)->widget()->hide(); // the frame carries the caption
        group->setParent(frame);
        fl->addWidget(group);
        m3->addWidget(frame);
    }
    h->addWidget(DetailsMover03, 1);
    return page;
}

// Personal notes, trailer and cover name on the left; lending, ownership, ratings and the entry
// date on the right.
QWidget *ctlVideo::buildPage4()
{
    auto *page = new QWidget;
    auto *h = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    auto *fraBenutzer =
        named(new QGroupBox(QStringLiteral("Benutzerangaben:"), page), "fraBenutzerangaben");
    auto *fb = new QGridLayout(fraBenutzer);
    txtBemerkung = named(new QPlainTextEdit(fraBenutzer), "txtBemerkung");
    txtBemerkung->setMaximumHeight(70);
    BoundedText::limit(txtBemerkung, 255);
    cboStandort = combo(fraBenutzer, "cboStandort", true);
    txtTrailer = edit(fraBenutzer, "txtTrailer", 255);
    // The filter lets eventFilter take over a file dropped on the box, which would otherwise be
    // treated as text by the line edit.
    txtTrailer->installEventFilter(this);
    imgTrailerDragDrop = named(new QToolButton(fraBenutzer), "imgTrailerDragDrop");
    imgTrailerDragDrop->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    imgTrailerDragDrop->setAutoRaise(true);
    imgTrailerDragDrop->setToolTip(
        GetString(49006, QStringLiteral("Klicken Sie hier, um einen Trailer auszuwählen.")));
    imgTrailerDragDrop->installEventFilter(this);
    connect(imgTrailerDragDrop, &QToolButton::clicked, this,
            [this] { imgTrailerDragDrop_DblClick(); });
    fb->addWidget(label(QStringLiteral("Bemerkung:"), fraBenutzer), 0, 0, Qt::AlignTop);
    fb->addWidget(txtBemerkung, 0, 1);
    fb->addWidget(label(QStringLiteral("Standort:"), fraBenutzer), 1, 0);
    fb->addWidget(cboStandort, 1, 1);
    fb->addWidget(label(QStringLiteral("Trailer:"), fraBenutzer), 2, 0);
    auto *trailerRow = new QHBoxLayout;
    trailerRow->setContentsMargins(0, 0, 0, 0);
    trailerRow->addWidget(txtTrailer, 1);
    trailerRow->addWidget(imgTrailerDragDrop);
    fb->addLayout(trailerRow, 2, 1);
    left->addWidget(fraBenutzer);
    auto *fraCover =
        named(new QGroupBox(QStringLiteral("Coververknüpfung:"), page), "fraCoververknüpfung");
    lblCovereintrag = named(new QLabel(fraCover), "lblCovereintrag");
    (new QVBoxLayout(fraCover))->addWidget(lblCovereintrag);
    left->addWidget(fraCover);
    left->addStretch(1);
    h->addLayout(left, 1);

    auto *mover = named(new QWidget(page), "DetailsMover04");
    auto *right = new QVBoxLayout(mover);
    right->setContentsMargins(0, 0, 0, 0);
    auto *fraVerleih = named(new QGroupBox(QStringLiteral("Verleih:"), mover), "fraVerleih");
    auto *fvl = new QGridLayout(fraVerleih);
    // This combo stays hidden and disabled and serves as the holder of the borrower: SetValues
    // selects the value in it, saveCurrentEntry reads it like the other editable combos, and
    // lblVerliehenAn shows its text.
    cboVerliehen = combo(fraVerleih, "cboVerliehen", true);
    cboVerliehen->hide();
    cboVerliehen->setEnabled(false);
    lblVerliehenAn = named(new QLabel(fraVerleih), "lblVerliehenAn");
    // A borrower's name is shown literally, also when it contains something Qt would take for
    // markup.
    lblVerliehenAn->setTextFormat(Qt::PlainText);
    lblVerliehenAm = named(new QLabel(fraVerleih), "lblVerliehenAm");
    lblVerliehenBis = named(new QLabel(fraVerleih), "lblVerliehenBis");
    fvl->addWidget(label(QStringLiteral("Verliehen an:"), fraVerleih), 0, 0);
    fvl->addWidget(lblVerliehenAn, 0, 1);
    fvl->addWidget(label(QStringLiteral("Am:"), fraVerleih), 1, 0);
    fvl->addWidget(lblVerliehenAm, 1, 1);
    fvl->addWidget(label(QStringLiteral("Bis:"), fraVerleih), 2, 0);
    fvl->addWidget(lblVerliehenBis, 2, 1);
    fvl->setColumnStretch(1, 1);
    right->addWidget(fraVerleih);
    auto *fraStatus = named(new QGroupBox(QStringLiteral("Besitzstatus:"), mover), "fraStatus");
    cboStatus = combo(fraStatus, "cboStatus", false);
    (new QVBoxLayout(fraStatus))->addWidget(cboStatus);
    right->addWidget(fraStatus);
    auto *fraBewertung = named(new QGroupBox(QStringLiteral("Bewertung:"), mover), "fraBewertung");
    auto *fw = new QGridLayout(fraBewertung);
    // The order film, picture, sound, extras is shared by the arrays in SetValues, ClearDetails,
    // connectHandlers and ratingClicked. They address a rating by its position, so a change of
    // order has to be made in all of them.
    const char *const bars[4] = {"prgBewertungFilm", "prgBewertungBild", "prgBewertungTon",
                                 "prgBewertungExtras"};
    const char *const captions[4] = {"Film:", "Bild:", "Ton:", "Extras:"};
    const char *const units[4] = {"lblBewertungFilmEinheit", "lblBewertungBildEinheit",
                                  "lblBewertungTonEinheit", "lblBewertungExtrasEinheit"};
    // Addresses of the member pointers, so that one loop can create the four bars and store each
    // in its own member.
    RatingBar **targets[4] = {&prgBewertungFilm, &prgBewertungBild, &prgBewertungTon,
                              &prgBewertungExtras};
    for (int i = 0; i < 4; ++i) {
        auto *bar = named(new RatingBar(fraBewertung), bars[i]);
        bar->setRange(0, 100);
        bar->setTextVisible(false);
        bar->setMaximumHeight(14);
        *targets[i] = bar;
        lblBewertungEinheit[i] = named(new QLabel(QStringLiteral("0 %"), fraBewertung), units[i]);
        fw->addWidget(label(QString::fromUtf8(captions[i]), fraBewertung), i, 0);
        fw->addWidget(bar, i, 1);
        fw->addWidget(lblBewertungEinheit[i], i, 2);
    }
    fw->setColumnStretch(1, 1);
    right->addWidget(fraBewertung);
    auto *fraErfasst = named(new QGroupBox(QStringLiteral("Erfasst am:"), mover), "fraErfasstAm");
    txtErfasstAm = edit(fraErfasst, "txtErfasstAm", 0);
    txtErfasstAm->setEnabled(false);
    (new QVBoxLayout(fraErfasst))->addWidget(txtErfasstAm);
    right->addWidget(fraErfasst);
    right->addStretch(1);
    h->addWidget(mover, 1);
    return page;
}

// Creates the medium and source menus, the context menu of the list boxes and that of the grid.
// The first entry of the medium and source menus is handed to a MenuControlArray, which
// loadLookupLists later passes on to be filled from the lookup table.
void ctlVideo::buildMenus()
{
    mnuMedium = named(new QMenu(QStringLiteral("Medium"), this), "mnuMedium");
    auto *mediumItem0 = mnuMedium->addAction(QStringLiteral("Leereintrag"));
    mediumItem0->setObjectName(QStringLiteral("mnuMediumFill"));
    mnuMediumFill = new MenuControlArray(mnuMedium, mediumItem0);
    mnuMedium->addSeparator();
    mnuMediumRemoveSelection =
        named(mnuMedium->addAction(QStringLiteral("Auswahl löschen")), "mnuMediumRemoveSelection");
    imgMedium->setMenu(mnuMedium);
    mnuQuelle = named(new QMenu(QStringLiteral("Quelle"), this), "mnuQuelle");
    auto *quelleItem0 = mnuQuelle->addAction(QStringLiteral("Leereintrag"));
    quelleItem0->setObjectName(QStringLiteral("mnuQuelleFill"));
    mnuQuelleFill = new MenuControlArray(mnuQuelle, quelleItem0);
    mnuQuelle->addSeparator();
    mnuQuelleRemoveSelection =
        named(mnuQuelle->addAction(QStringLiteral("Auswahl löschen")), "mnuQuelleRemoveSelection");
    imgQuelle->setMenu(mnuQuelle);

    mnuListe = named(new QMenu(QStringLiteral("Liste"), this), "mnuListe");
    mnuListeRemoveEntry =
        named(mnuListe->addAction(QStringLiteral("Eintrag entfernen")), "mnuListeRemoveEntry");
    mnuListe->addSeparator();
    mnuListeRemoveAllEntries = named(mnuListe->addAction(QStringLiteral("Alle Einträge entfernen")),
                                     "mnuListeRemoveAllEntries");

    mnuVideo = named(new QMenu(QStringLiteral("Video"), this), "mnuVideo");
    mnuVideoNeu = named(mnuVideo->addAction(QStringLiteral("Neuer Eintrag")), "mnuVideoNeu");
    mnuVideo->addSeparator();
    mnuVideoDelete =
        named(mnuVideo->addAction(QStringLiteral("Eintrag löschen")), "mnuVideoDelete");
    mnuVideoLine06 = mnuVideo->addSeparator();
    mnuVideoLine06->setObjectName(QStringLiteral("mnuVideoLine06"));
    mnuVideoDeleteEntryAndFile =
        named(mnuVideo->addAction(QStringLiteral("Eintrag und Datei löschen")),
              "mnuVideoDeleteEntryAndFile");
    // Deleting the file along with the entry stays out of the menu until EnableFileDeleting(true)
    // is called; the separator above goes with it.
    mnuVideoLine06->setVisible(false);
    mnuVideoDeleteEntryAndFile->setVisible(false);
    buildLookupMenus();
}

// Ties the controls to m_rec and to mblnDataChanged. Most text boxes write their field on each
// keystroke; the length is taken over when editing finishes, and the release date and the combos
// are read by saveCurrentEntry.
void ctlVideo::connectHandlers()
{
    connect(picMinimize, &QToolButton::clicked, this, [this] { setDetailsVisible(false); });
    connect(picMaximize, &QToolButton::clicked, this, [this] { setDetailsVisible(true); });
    connect(m_grid, &QWidget::customContextMenuRequested, this, &ctlVideo::showGridMenu);
    // While the user drags the scroll box, the tip names the row at the top.
    connect(m_grid->verticalScrollBar(), &QScrollBar::sliderMoved, this, [this] {
        // rowAt counts from 0 and scrollTipText from 1, hence the added one. When no row lies at
        // the top, rowAt gives -1, the sum is 0 and the tip comes back empty.
        const QString tip = scrollTipText(m_grid->rowAt(0) + 1);
        if (!tip.isEmpty())
            QToolTip::showText(QCursor::pos(), tip, m_grid);
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { PlayCurrentEntry(); });
    connect(mnuVideoNeu, &QAction::triggered, this, [this] { CreateNew(0); });
    connect(mnuVideoDelete, &QAction::triggered, this, [this] { DeleteSelected(false); });
    connect(mnuVideoDeleteEntryAndFile, &QAction::triggered, this,
            [this] { DeleteSelected(true); });

    // Marks the entry as edited unless SetValues or ClearDetails is filling the panel just then.
    auto changed = [this] {
        if (!m_showing)
            mblnDataChanged = true;
    };
    // Free-text boxes.
    struct Text
    {
        // Pairs a box with the record's field it edits. The pointer to member lets one handler
        // serve all the boxes of the table; a new free-text field needs a row here besides its
        // lines in SetValues and ClearDetails.
        QLineEdit *box;
        QString VideoRecord::*field;
    };
    const Text texts[] = {{txtTitel, &VideoRecord::Filmtitel},
                          {txtOriginaltitel, &VideoRecord::Originaltitel},
                          {txtDateiName, &VideoRecord::Dateiname},
                          {txtDateiPfad, &VideoRecord::Dateipfad},
                          {txtEAN, &VideoRecord::EAN},
                          {txtMediumName, &VideoRecord::MediumName},
                          {txtTrailer, &VideoRecord::Trailer}};
    for (const Text &t : texts) {
        QLineEdit *box = t.box;
        auto field = t.field;
        // textEdited comes from user input and not from setText, so m_rec changes here when the
        // user types and stays as loaded while the panel is filled.
        connect(box, &QLineEdit::textEdited, this, [this, box, field, changed] {
            m_rec.*field = box->text();
            changed();
        });
        box->installEventFilter(this);
    }
    struct Memo
    {
        QPlainTextEdit *box;
        QString VideoRecord::*field;
    };
    for (const Memo &m :
         {Memo{txtInhalt, &VideoRecord::Filminhalt}, Memo{txtExtras, &VideoRecord::Extras},
          Memo{txtBemerkung, &VideoRecord::Bemerkung}}) {
        QPlainTextEdit *box = m.box;
        auto field = m.field;
        // textChanged has no variant for user input alone. The field is written in any case and
        // just the flag depends on m_showing, so code that fills these boxes has to block their
        // signals, as setText does.
        connect(box, &QPlainTextEdit::textChanged, this, [this, box, field, changed] {
            m_rec.*field = box->toPlainText();
            changed();
        });
    }
    // These four share numberBoxChanged, which checks the text on each keystroke; the event filter
    // tidies three of them when they lose the focus.
    for (QLineEdit *box : {txtAnzahlCDs, txtKanäle, txtFilmNr, txtBitrate}) {
        connect(box, &QLineEdit::textEdited, this, [this, box] { numberBoxChanged(box); });
        box->installEventFilter(this);
    }
    connect(txtDateigrösse, &QLineEdit::textEdited, this, &ctlVideo::fileSizeChanged);
    txtDateigrösse->installEventFilter(this);
    connect(txtLänge, &QLineEdit::textEdited, this, changed);
    // The typed text is brought into the form with colons and turned into seconds, so 01:30:00
    // becomes 5400. The comparison catches a change by the normalising or by GetSeconds' limits.
    // saveCurrentEntry emits this signal itself when the box still has the focus.
    connect(txtLänge, &QLineEdit::editingFinished, this, [this] {
        const QString text = LengthText::normalised(txtLänge->text(), 2);
        setText(txtLänge, text);
        const qint32 seconds = GetSeconds(text);
        if (seconds != m_rec.Filmlänge)
            mblnDataChanged = true;
        m_rec.Filmlänge = seconds;
    });
    connect(txtDVDVö, &QLineEdit::textEdited, this, changed);
    connect(txtDVDVö, &QLineEdit::editingFinished, this, [this] {
        // displayText contains the mask's blanks, which become zeros: "24.12.____" turns into
        // "24.12.0000". The record's date is not touched here; textToDate judges the text when the
        // entry is saved.
        QString text = txtDVDVö->displayText();
        text.replace(QLatin1Char('_'), QLatin1Char('0'));
        setText(txtDVDVö, text);
    });

    // Lookup combos.
    for (int k = 0; k < VideoLookupCount; ++k) {
        // Medium and source have no combo box and are skipped; their choices arrive through the
        // menus at the end of this method.
        QComboBox *c = comboOf(VideoLookup(k));
        if (!c)
            continue;
        connect(c, &QComboBox::activated, this, changed);
        if (c->isEditable()) {
            const VideoLookupDef &def = videoLookupDef(VideoLookup(k));
            const int maxLen = def.maxLen;
            // Year and audio bitrate are limited to digits and a fixed length by
            // numberComboChanged; the other editable combos are cut at the length their definition
            // gives.
            const bool number =
                VideoLookup(k) == VideoLookup::Jahr || VideoLookup(k) == VideoLookup::AudioBitrate;
            connect(c, &QComboBox::editTextChanged, this, [this, c, maxLen, number, k] {
                if (m_showing)
                    return;
                if (number)
                    numberComboChanged(c, VideoLookup(k) == VideoLookup::Jahr ? 1101 : 1100);
                else if (c->currentText().size() > maxLen) {
                    SystemBeep();
                    // Without the block, putting back the shortened text would call this handler
                    // again.
                    const QSignalBlocker block(c);
                    c->setEditText(TextCut::left(c->currentText(), maxLen));
                }
                if (VideoLookup(k) == VideoLookup::Verliehen)
                    lblVerliehenAn->setText(c->currentText());
                mblnDataChanged = true;
            });
        } else {
            // A combo that cannot be edited offers no way to empty it. The filter lets Delete and
            // Backspace do so.
            c->installEventFilter(this);
        }
    }
    for (int l = 0; l < VideoListCount; ++l) {
        QComboBox *c = cboAuswahl[l];
        // Text in a picker is not part of the entry until addToList takes it over, so typing here
        // is cut to 50 characters but does not mark the entry as edited.
        connect(c, &QComboBox::editTextChanged, this, [c] {
            if (c->currentText().size() > 50) {
                SystemBeep();
                const QSignalBlocker block(c);
                c->setEditText(TextCut::left(c->currentText(), 50));
            }
        });
        // An editable combo passes its focus and mouse events partly through its inner line edit.
        // Both are watched so that eventFilter can fill the picker whichever the user reaches
        // first.
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
        connect(cmdAdd[l], &QToolButton::clicked, this, [this, l] { addToList(VideoList(l)); });
        connect(lstListe[l], &QWidget::customContextMenuRequested, this,
                [this, l](const QPoint &pos) {
                    // The list boxes of a protected entry stay enabled for scrolling, so the menu
                    // that changes them has to be refused here.
                    if (mblnDetailsDisabled || !lstListe[l]->currentItem())
                        return;
                    // Remembers which list the shared context menu was opened for; its two actions
                    // work on this index and do nothing while it is negative.
                    mstrActiveList = l;
                    mnuListe->popup(lstListe[l]->viewport()->mapToGlobal(pos));
                });
    }
    connect(mnuListeRemoveEntry, &QAction::triggered, this, [this] {
        if (mstrActiveList >= 0)
            removeFromList(VideoList(mstrActiveList), lstListe[mstrActiveList]->currentRow());
    });
    connect(mnuListeRemoveAllEntries, &QAction::triggered, this, [this] {
        if (mstrActiveList >= 0)
            removeAllFromList(VideoList(mstrActiveList));
    });

    // clicked is emitted for the user's clicks and not for setChecked, so showing an entry does
    // not count as a change.
    connect(chkIndiziert, &QCheckBox::clicked, this, [this] {
        m_rec.Indiziert = chkIndiziert->isChecked();
        mblnDataChanged = true;
    });
    connect(chkSchreibschutz, &QCheckBox::clicked, this, &ctlVideo::schreibschutzClicked);
    RatingBar *bars[4] = {prgBewertungFilm, prgBewertungBild, prgBewertungTon, prgBewertungExtras};
    for (int i = 0; i < 4; ++i)
        connect(bars[i], &RatingBar::clicked, this,
                [this, i](Qt::MouseButton b, int x) { ratingClicked(i, b, x); });
    connect(cmdInhaltMinMax, &QToolButton::clicked, this, [this] { cmdInhaltMinMax_Click(); });
    connect(mnuMediumRemoveSelection, &QAction::triggered, this,
            [this] { mnuMediumRemoveSelection_Click(); });
    connect(mnuQuelleRemoveSelection, &QAction::triggered, this,
            [this] { mnuQuelleRemoveSelection_Click(); });
    // One handler serves the whole menu: the tag of the chosen action is the row of the lookup
    // list it stands for. The action that removes the selection has its own handler and is left
    // out.
    connect(mnuMedium, &QMenu::triggered, this, [this](QAction *a) {
        if (!a->isSeparator() && a != mnuMediumRemoveSelection)
            pickerChosen(true, MenuControlArray::tag(a).toInt());
    });
    connect(mnuQuelle, &QMenu::triggered, this, [this](QAction *a) {
        if (!a->isSeparator() && a != mnuQuelleRemoveSelection)
            pickerChosen(false, MenuControlArray::tag(a).toInt());
    });
}

// Handles what the controls' signals do not cover: dropped trailers, late filling of pickers,
// emptying of fixed combos and tidying of number boxes. The two handlers asked first may consume
// an event, in which case nothing below sees it.
bool ctlVideo::eventFilter(QObject *watched, QEvent *event)
{
    if (editEventFilter(watched, event) || lookupEvent(watched, event))
        return true;
    // The chooser is a button and answers its click; the second click of a
    // double click must not open the dialog again.
    if (watched == imgTrailerDragDrop && event->type() == QEvent::MouseButtonDblClick)
        return true;
    if (watched == txtTrailer && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        txtTrailer_OLEDragDrop(drop->mimeData());
        // The drop is accepted and consumed here, so that the line edit does not insert the
        // dropped data as text as well.
        drop->acceptProposedAction();
        return true;
    }
    // The picker is filled before the event goes on to the combo box, so a click on its arrow
    // already opens the full list. m_unfilled makes this happen once after the lists were loaded.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        for (int l = 0; l < VideoListCount; ++l) {
            if (m_unfilled[l] && (watched == cboAuswahl[l] || watched == cboAuswahl[l]->lineEdit()))
                fillPicker(l);
        }
    }
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *c = qobject_cast<QComboBox *>(watched);
        // Index -1 means no value. The record is not changed here, as saveCurrentEntry reads the
        // combo's current item.
        if (c && !c->isEditable() && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
            c->setCurrentIndex(-1);
            mblnDataChanged = true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        // Queued, so that the text is selected after the box has dealt with the focus and with the
        // mouse press that may have caused it. Selecting at once would be undone by the press
        // placing the cursor.
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (event->type() == QEvent::FocusOut) {
        // Reformats the typed size to two decimals; text that is no number shows as 0. Only the
        // display changes, since fileSizeChanged has stored the value while it was typed.
        if (watched == txtDateigrösse) {
            double mb = 0;
            if (readNumber(txtDateigrösse->text(), mb))
                setText(txtDateigrösse, megabytes(mb));
            else
                setText(txtDateigrösse, QStringLiteral("0"));
        } else if (watched == txtBitrate || watched == txtAnzahlCDs || watched == txtKanäle) {
            // An emptied number box shows 0 again, and the bitrate loses leading zeros: "0800"
            // becomes "800".
            auto *box = static_cast<QLineEdit *>(watched);
            if (box->text().isEmpty())
                setText(box, QStringLiteral("0"));
            else if (watched == txtBitrate)
                setText(box, QString::number(box->text().toInt()));
        }
    }
    return CategoryViewBase::eventFilter(watched, event);
}

void ctlVideo::imgTrailerDragDrop_DblClick()
{
    // A trailer can be chosen only with an entry loaded and open for changes, as the path is
    // written straight into m_rec.
    if (mblnDetailsDisabled || mstrCurrentID.isEmpty())
        return;
    // The trailer's folder is not remembered for the other file dialogs.
    const QString path = chooseFile(
        false, GetString(1105, QStringLiteral("Trailer auswählen")),
        GetString(1106, QStringLiteral("Alle Dateien")) + QStringLiteral(" (*.*)|*.*"), false);
    if (path.isEmpty())
        return;
    setText(txtTrailer, path);
    m_rec.Trailer = path;
    mblnDataChanged = true;
}

// Called by eventFilter for a drop on the trailer box. Data without a local file at the head of
// its list, such as a web address, is logged and leaves the trailer as it was; further files of
// the same drop are ignored.
void ctlVideo::txtTrailer_OLEDragDrop(const QMimeData *data)
{
    // A dropped file list gives the trailer its first file's path.
    const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
    if (urls.isEmpty() || !urls.first().isLocalFile()) {
        Krondel::logError(13, Krondel::errorText(QStringLiteral("Type mismatch"), Module,
                                                 QStringLiteral("Sub"),
                                                 QStringLiteral("txtTrailer_OLEDragDrop")));
        return;
    }
    if (mblnDetailsDisabled)
        return;
    setText(txtTrailer, urls.first().toLocalFile());
    // The record takes the text the box holds after the assignment, so that what is stored and
    // what is shown agree.
    m_rec.Trailer = txtTrailer->text();
    mblnDataChanged = true;
}

// Hiding the details leaves their contents and any pending edit untouched. The two arrow buttons
// are enabled in turn, so the one that would change nothing is locked.
void ctlVideo::setDetailsVisible(bool visible)
{
    mblnDetailsVisible = visible;
    tabDetails->setVisible(visible);
    picMinimize->setEnabled(visible);
    picMaximize->setEnabled(!visible);
    if (visible) {
        // The details take space from the grid when they appear, so the current row is scrolled to
        // the top of what remains. currentRow counts from 1 and the model from 0; values below 1
        // mean there is no row to scroll to.
        const qint32 row = currentRow();
        if (row > 0)
            m_grid->scrollTo(m_model->index(row - 1, 1), QAbstractItemView::PositionAtTop);
    }
}

// Gives the combo box of a lookup, or null for a kind without one. Medium and source are chosen
// through menus and give null, so callers looping over all kinds have to test the result.
QComboBox *ctlVideo::comboOf(VideoLookup kind) const
{
    switch (kind) {
    case VideoLookup::Jahr:
        return cboJahr;
    case VideoLookup::VideoCodec:
        return cboVideoCodec;
    case VideoLookup::Aufloesung:
        return cboAuflösung;
    case VideoLookup::TVNorm:
        return cboTVNorm;
    case VideoLookup::FrameRate:
        return cboFrameRate;
    case VideoLookup::AudioCodec:
        return cboAudioCodec;
    case VideoLookup::Frequenz:
        return cboFrequenz;
    case VideoLookup::AudioBitrate:
        return cboAudioBitrate;
    case VideoLookup::RegionalCode:
        return cboRegionalCode;
    case VideoLookup::DVDTyp:
        return cboDVDTyp;
    case VideoLookup::FSK:
        return cboFSK;
    case VideoLookup::Genre:
        return cboGenre;
    case VideoLookup::Verpackung:
        return cboVerpackung;
    case VideoLookup::Status:
        return cboStatus;
    case VideoLookup::Verliehen:
        return cboVerliehen;
    case VideoLookup::Standort:
        return cboStandort;
    default:
        return nullptr;
    }
}

// ------------------------------------------------------------------ life cycle

bool ctlVideo::moduleIsActive() const
{
    // Without a user object the module counts as active.
    return !g_objUser || g_objUser->VideoModuleIsActive();
}

QString ctlVideo::countStatement() const
{
    // COUNT(*) counts the rows from the index pages; COUNT(ID) would read
    // every row's key to test it for NULL, which a key never is.
    return QStringLiteral("SELECT COUNT(*) AS [Counted] FROM tblVideoMain");
}

// Opens the grid for a statement and puts the panel into the state that fits the module's setting.
// A module that is switched off is no error: initGrid then returns true with the grid closed, and
// the message and the locked panel are set here.
bool ctlVideo::InitWithValues(const QString &strSQLStatement, const QVariantList &values,
                              ErrPair &err, bool blnDoNotUseBaseSort, bool, bool)
{
    err.clear();
    const bool result = initGrid(strSQLStatement, values, err, blnDoNotUseBaseSort);
    if (!result) {
        logFailure(err, QStringLiteral("Function"), QStringLiteral("Init"));
        // logFailure left err as it was, so the module and procedure are added here once more for
        // the caller.
        err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Function"),
                                             QStringLiteral("Init"));
    }
    if (!moduleIsActive()) {
        closeGrid();
        lblNoEntriesFound->setText(GetString(
            1098, QStringLiteral(
                      "Video-Modul wurde deaktiviert. Aktivierung in Einstellungen möglich.")));
        ClearDetails();
        EnableDetails(false);
        // The value says whether the tree and its page are usable, whatever the signal's name
        // suggests: false goes out for a module switched off, true for one that is on.
        bool state = false;
        emit DisableTreeAndRegister(state);
    } else {
        lblNoEntriesFound->setText(GetString(
            821, QStringLiteral("Keine Datensätze für gewähltes Modul / Filter vorhanden")));
        // A category switched on again takes back the tree and its page; a
        // run that reads the grid anew keeps them locked.
        if (!blnDoNotUseBaseSort) {
            bool state = true;
            emit DisableTreeAndRegister(state);
        }
    }
    return result;
}

// Closes the open grid, runs the new statement and restores widths, sorting and the selected row.
// Calling it again with the grid open is allowed.
bool ctlVideo::initGrid(const QString &statement, const QVariantList &values, ErrPair &err,
                        bool blnDoNotUseBaseSort)
{
    const PaintHold hold(this);
    if (m_gridOpen) {
        // The pending edit belongs to a row of the grid about to be closed, so it is saved before
        // that.
        if (mblnDataChanged)
            SaveCurrentData();
        closeGrid();
        m_gridOpen = false;
    }
    // Checked after the old grid was closed: a module just switched off ends up with no open grid
    // and no error.
    if (!moduleIsActive())
        return true;
    const QString sql = gridStatement(statement, QStringLiteral("Video"), BaseStatement);
    if (!openGrid(g_conMainDB, sql, values, err))
        return false;
    // Set before the lookups are read. If reading them fails, the next call still closes this
    // grid, and m_lookupsLoaded stays false so that the lists are tried again.
    m_gridOpen = true;
    if (!m_lookupsLoaded) {
        if (!loadLookupLists(err))
            return false;
        m_lookupsLoaded = true;
    }
    GridColWidth widths;
    ErrPair ignored;
    widths.GetColWidth(m_grid, QStringLiteral("tblVideoCols"), ignored, false);
    fitHeaders();
    // Remembered for scrollTipText, which shows the title of the row at the top. It has to be
    // found anew for each statement, as the columns may differ.
    mintFilmtitelCol = GetColPosFromName(
        VirtualColumnName(QStringLiteral("Filmtitel"), QStringLiteral("Video")), m_grid);
    // When the caller wants the present sorting kept, the sort column members stay as they are and
    // RestoreGridSort works with them; otherwise the user's preferred column replaces them.
    if (!blnDoNotUseBaseSort) {
        mlngSortCol =
            GetColPosFromName(g_objUser ? g_objUser->SortColVideoView() : QString(), m_grid);
        mlngSortColSel = mlngSortCol;
    }
    RestoreGridSort();
    // Comes last because showing an entry marks rows in the lookup lists and picks texts from
    // them; by now they are loaded.
    SelSpezificRow(1);
    return true;
}

// Reads the single-valued lookups into their combos or menus, then the icons, then the many-valued
// lists. The first failure ends it with err filled, and initGrid leaves m_lookupsLoaded false.
bool ctlVideo::loadLookupLists(ErrPair &err)
{
    for (int k = 0; k < VideoLookupCount; ++k) {
        QComboBox *c = comboOf(VideoLookup(k));
        // Medium and source fill a menu, the other kinds a combo box. For the two menu kinds c is
        // null, which QSignalBlocker accepts.
        MenuControlArray *menu = VideoLookup(k) == VideoLookup::Medium   ? mnuMediumFill
                                 : VideoLookup(k) == VideoLookup::Quelle ? mnuQuelleFill
                                                                         : nullptr;
        const QSignalBlocker block(c);
        if (!LoadComboOrMenueData(ma2_strLookup[k], false,
                                  QString::fromUtf8(videoLookupDef(VideoLookup(k)).listSql), c,
                                  menu, err))
            return false;
        if (c)
            c->setCurrentIndex(-1);
    }
    // The icons are read after the lists they belong to, as each call is given its list.
    // showMedium and mnuQuelleFill_Click then use one index for both the list row and the icon.
    if (!LoadPicDataOfList(QStringLiteral("SELECT ID, Icon FROM tblMedium"), ma_picMedium,
                           ma2_strLookup[int(VideoLookup::Medium)], err) ||
        !LoadPicDataOfList(QStringLiteral("SELECT ID, Icon FROM tblQuelle"), ma_picQuelle,
                           ma2_strLookup[int(VideoLookup::Quelle)], err))
        return false;
    // The pickers' lists (actors, directors … may be long) fill their combo
    // box when the user first reaches it, not while the grid opens.
    for (int l = 0; l < VideoListCount; ++l) {
        const QSignalBlocker block(cboAuswahl[l]);
        cboAuswahl[l]->clear();
        if (!LoadComboOrMenueData(ma2_strListe[l], true, videoListSql(VideoList(l)), cboAuswahl[l],
                                  nullptr, err))
            return false;
        // The values are in memory now but not in the combo box; fillPicker moves them there and
        // clears this flag.
        m_unfilled[l] = true;
    }
    return true;
}

// Fills a picker's combo box from the list in memory, without another query. Calls after the first
// do nothing until the lists are loaded again.
void ctlVideo::fillPicker(int l)
{
    if (!m_unfilled[l])
        return;
    m_unfilled[l] = false;
    QComboBox *c = cboAuswahl[l];
    // Filling the box and resetting its index change the text of an editable combo, so what the
    // user had typed is kept aside and put back last.
    const QString text = c->currentText();
    const QSignalBlocker block(c);
    ErrPair err;
    LoadComboDataFromArray(ma2_strListe[l], c, err);
    c->setCurrentIndex(-1);
    c->setEditText(text);
}

// Reads one lookup table again, after a save added a value or when an entry holds a key the list
// lacks. The text shown before is selected again, letter case ignored, because its position may
// have moved; a text no longer in the list leaves nothing selected.
void ctlVideo::reloadLookup(VideoLookup kind)
{
    QComboBox *c = comboOf(kind);
    const QSignalBlocker block(c);
    const QString text = c ? c->currentText() : QString();
    ErrPair err;
    LoadComboOrMenueData(ma2_strLookup[int(kind)], false,
                         QString::fromUtf8(videoLookupDef(kind).listSql), c, nullptr, err);
    if (c)
        c->setCurrentIndex(c->findText(text, Qt::MatchFixedString));
}

void ctlVideo::reloadList(VideoList list)
{
    // This call fills the combo box directly, so the later filling by fillPicker is no longer due.
    m_unfilled[int(list)] = false;
    const QSignalBlocker block(cboAuswahl[int(list)]);
    ErrPair err;
    LoadComboOrMenueData(ma2_strListe[int(list)], false, videoListSql(list), cboAuswahl[int(list)],
                         nullptr, err);
    cboAuswahl[int(list)]->setCurrentIndex(-1);
}

// Ends the panel's work on the catalogue. After an unexpected end, pending edits are dropped and
// column widths are not stored; otherwise both are saved, and that has to happen while the grid is
// still open.
bool ctlVideo::Terminate(bool blnIsUnexpectedTerminate, ErrPair &err)
{
    err.clear();
    if (moduleIsActive() && !blnIsUnexpectedTerminate)
        SaveGridColWidth();
    if (blnIsUnexpectedTerminate)
        mblnDataChanged = false;
    if (m_gridOpen) {
        if (mblnDataChanged) {
            // Taking the focus away from the box being edited lets its handlers for the end of
            // editing run before the save reads the panel.
            m_grid->setFocus();
            SaveCurrentData();
        }
        closeGrid();
        m_gridOpen = false;
    }
    mstrCurrentID.clear();
    mobjVerleihManager.reset();
    mobjNewVerleihManager.reset();
    // Makes the next initGrid read the lookup tables again.
    m_lookupsLoaded = false;
    return true;
}

void ctlVideo::SaveGridColWidth()
{
    if (!m_gridOpen)
        return;
    GridColWidth widths;
    ErrPair ignored;
    widths.SetColWidth(m_grid, QStringLiteral("tblVideoCols"), ignored, false);
}

// ------------------------------------------------------------------ loading

void ctlVideo::loadFailed(const ErrPair &err)
{
    logFailure(err, QStringLiteral("Sub"), QStringLiteral("flgVideo_RowColChange"));
}

bool ctlVideo::loadEntry(const QString &strID, ErrPair &err)
{
    return LoadCurrentData(strID, err);
}

// Shows the entry with the given key, saving a pending edit of the previous one first. It also
// returns true when it loaded nothing because the cursor went back to an unsaved or still shown
// entry; false means the new entry could not be read and the panel was emptied.
bool ctlVideo::LoadCurrentData(const QString &strID, ErrPair &err)
{
    err.clear();
    // The save below refreshes the grid, which may select rows and come back here. Such inner
    // calls must load nothing, as the outer call goes on to load the entry the user chose.
    if (mblnSavingBeforeLoad)
        return true;
    if (mblnDataChanged) {
        // Taken before the save, so that the cursor can be sent back to this entry when the save
        // fails.
        const QString pendingID = mstrCurrentID;
        mblnSavingBeforeLoad = true;
        // The grid shows the saved values, order and filter membership, with
        // the cursor on the entry the user moved to.
        const bool saved = saveCurrentEntry(strID);
        mblnSavingBeforeLoad = false;
        if (!saved) {
            // The edits stay: the cursor goes back to their entry.
            returnToUnsavedEntry(pendingID);
            return true;
        }
    }
    // Loading another entry ends a multi-change the user left unchanged.
    endMultiChangeMode();
    // Rows counts one more than the entries, so a value below 2 means the grid is empty and there
    // is nothing to load.
    if (Rows() < 2)
        return true;
    // Read into a record of its own: until the read has succeeded, m_rec and the panel keep the
    // entry shown so far.
    VideoRecord rec;
    if (!VideoStore::load(strID, rec, err)) {
        // Nothing of an entry that could not be read reaches the panel, and
        // no later save writes into it.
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
        m_rec = VideoRecord();
        ClearDetails();
        EnableDetails(false);
        if (DbError::isConnectionLoss(err.lngErrNo))
            emit RestartDBConnection();
        return false;
    }
    m_rec = rec;
    mstrCurrentID = rec.ID;
    // Lending objects belong to one entry. A pending one left from the previous entry would
    // otherwise be saved with this one.
    mobjNewVerleihManager.reset();
    mobjVerleihManager.reset();
    if (const QString lender = rec.lookup[int(VideoLookup::Verliehen)]; !lender.isEmpty()) {
        // An entry marked lent without an open lending row shows no dates.
        auto lending = std::make_unique<VerleihManager>();
        ErrPair none;
        if (lending->Load(lender.toInt(), rec.ID, QStringLiteral("Video"), none))
            mobjVerleihManager = std::move(lending);
    }
    // Keeps the keys of the linked values as they were read. saveCurrentEntry hands them to the
    // store beside the record's present links.
    for (int l = 0; l < VideoListCount; ++l) {
        m_loadedLinks[l].clear();
        for (const LookupLinks::LinkValue &v : std::as_const(rec.links[l]))
            m_loadedLinks[l] << v.id;
    }
    ErrPair ignored;
    for (int k = 0; k < VideoLookupCount; ++k) {
        // Marks of the previous entry go first. The mark on a list's row is how the current value
        // travels from here to SetValues, which asks GetSelection for it.
        ClearSelection(ma2_strLookup[k], ignored);
        // By key alone: a lookup row with an empty value is not the entry's.
        LookupList &list = ma2_strLookup[k];
        // An empty key means the entry has no value of this kind, and no row is marked.
        qsizetype i = rec.lookup[k].isEmpty() ? -1 : list.indexOfId(rec.lookup[k]);
        // A value another program added since the list was read: the list
        // takes it, so that the panel shows it and a save keeps it (while
        // many entries are added, the lists are read once at the end).
        if (i < 0 && !mblnDoNotRestoreSort && !rec.lookup[k].isEmpty() && comboOf(VideoLookup(k))) {
            reloadLookup(VideoLookup(k));
            i = list.indexOfId(rec.lookup[k]);
        }
        if (i >= 0)
            list.row(i).mark = LookupList::Marked;
    }
    // Runs after the marks are set, as it reads them. The write protection follows last, because
    // SetValues may enable controls when it shows the medium.
    SetValues();
    CheckSchreibschutz(false);
    return true;
}

// Shows a list's values from m_rec and empties its picker. The rows of the list box stand in the
// same order as m_rec.links, and removeFromList depends on that.
void ctlVideo::SetListSelections(VideoList list)
{
    const int l = int(list);
    const QSignalBlocker block(cboAuswahl[l]);
    cboAuswahl[l]->setCurrentIndex(-1);
    cboAuswahl[l]->setEditText(QString());
    lstListe[l]->clear();
    for (const QString &value : listValues(list))
        lstListe[l]->addItem(value);
}

// Gives one text for each linked value. A value not yet saved carries its own text; a saved one
// has an empty text and is found by its key. A key the list lacks gives an empty string instead of
// being left out, so that positions still match those in m_rec.links.
QStringList ctlVideo::listValues(VideoList list) const
{
    const LookupList &lookup = ma2_strListe[int(list)];
    QStringList out;
    for (const LookupLinks::LinkValue &v : m_rec.links[int(list)]) {
        QString text = v.text;
        // The list of actors holds one row per actor of the catalogue.
        if (const qsizetype i = text.isEmpty() ? lookup.indexOfId(v.id) : -1; i >= 0)
            text = lookup.row(i).value;
        out << text;
    }
    return out;
}

QString ctlVideo::dateToText(const QString &iso) const
{
    // The first ten characters are the date; a time behind them is cut off. So "2004-05-17
    // 00:00:00" shows as 17.05.2004 with the format dd.MM.yyyy, and an empty or unreadable value
    // as 00.00.0000.
    const QDate date = QDate::fromString(iso.left(10), Qt::ISODate);
    if (!date.isValid()) {
        QString zero = dateMask();
        zero.chop(2); // the blank character
        return zero;
    }
    return date.toString(mstrDateFormat);
}

// The reverse of dateToText. A box without digits or with zeros alone means no date: iso becomes
// empty and the result is true. "17.05.2004" gives "2004-05-17", while "31.02.2004" or a date with
// a missing month gives false and leaves iso as it was.
bool ctlVideo::textToDate(const QString &text, QString &iso) const
{
    QString digits = text;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (digits.isEmpty() || digits.count(QLatin1Char('0')) == digits.size()) {
        iso.clear();
        return true;
    }
    QString filled = text;
    // Blanks become zeros, so that an incomplete date fails the check for validity and is reported
    // by saveCurrentEntry.
    filled.replace(QLatin1Char('_'), QLatin1Char('0'));
    const QDate date = QDate::fromString(filled, mstrDateFormat);
    if (!date.isValid())
        return false;
    iso = date.toString(Qt::ISODate);
    return true;
}

// Copies m_rec and the marked lookup rows into the controls. It needs the marks LoadCurrentData
// sets, and it ends with the entry counted as unchanged.
void ctlVideo::SetValues()
{
    m_showing = true;
    const VideoRecord &r = m_rec;
    setText(txtTitel, r.Filmtitel);
    setText(txtOriginaltitel, r.Originaltitel);
    setText(txtInhalt, r.Filminhalt);
    setText(txtExtras, r.Extras);
    setText(txtBemerkung, r.Bemerkung);
    setText(txtDateiName, r.Dateiname);
    setText(txtDateiPfad, r.Dateipfad);
    setText(txtEAN, r.EAN);
    setText(txtMediumName, r.MediumName);
    setText(txtTrailer, r.Trailer);
    // Stored in kilobytes and shown in megabytes; fileSizeChanged converts the other way.
    setText(txtDateigrösse, megabytes(r.Dateigrösse / 1024.0));
    setText(txtLänge, GetTime(r.Filmlänge));
    setText(txtBitrate, QString::number(r.Datenrate));
    setText(txtAnzahlCDs, QString::number(r.CDAnzahl));
    setText(txtKanäle, QString::number(r.Kanäle));
    // Film number 0 stands for none and leaves the box empty, as numberBoxChanged turns an empty
    // box back into 0.
    setText(txtFilmNr, r.FilmNr == 0 ? QString() : QString::number(r.FilmNr));
    setText(txtDVDVö, dateToText(r.DVDVÖ));
    setText(txtErfasstAm, LocaleDateFromStored(r.ErfasstAm.left(10)));
    {
        const QSignalBlocker b1(chkIndiziert), b2(chkSchreibschutz);
        chkIndiziert->setChecked(r.Indiziert);
        chkSchreibschutz->setChecked(r.Schreibgeschützt);
    }
    const quint8 ratings[4] = {r.Bewertung, r.Bildqualität, r.Tonqualität, r.BewertungExtras};
    RatingBar *bars[4] = {prgBewertungFilm, prgBewertungBild, prgBewertungTon, prgBewertungExtras};
    for (int i = 0; i < 4; ++i) {
        bars[i]->setValue(ratings[i]);
        lblBewertungEinheit[i]->setText(QString::number(ratings[i]) + QStringLiteral(" %"));
    }
    for (int k = 0; k < VideoLookupCount; ++k) {
        QComboBox *c = comboOf(VideoLookup(k));
        if (!c)
            continue;
        qint32 index = -1;
        const QString value = GetSelection(ma2_strLookup[k], index, false);
        const QSignalBlocker block(c);
        // The index is set before the text, since choosing an item in an editable combo replaces
        // its text. With no marked row the index is -1.
        c->setCurrentIndex(index);
        if (c->isEditable())
            c->setEditText(value);
    }
    // Read after the loop above has put the borrower into the hidden combo.
    lblVerliehenAn->setText(cboVerliehen->currentText());
    lblVerliehenAm->setText(
        mobjVerleihManager ? LendingDates::toShortText(mobjVerleihManager->vomDate()) : QString());
    lblVerliehenBis->setText(
        mobjVerleihManager ? LendingDates::toShortText(mobjVerleihManager->bisDate()) : QString());
    lblCovereintrag->setText(r.CoverName);
    imgCoverVorschau->setPicture(r.MiniCover);
    for (int l = 0; l < VideoListCount; ++l)
        SetListSelections(VideoList(l));
    qint32 index = -1;
    GetSelection(ma2_strLookup[int(VideoLookup::Medium)], index, false);
    // Showing the entry leaves its stored disc flag alone: it follows the
    // medium only when the user changes that.
    showMedium(index);
    GetSelection(ma2_strLookup[int(VideoLookup::Quelle)], index, false);
    mnuQuelleFill_Click(index);
    // Reset at the end, when the last control is filled, so that nothing done here is taken for an
    // edit.
    m_showing = false;
    mblnDataChanged = false;
}

// ------------------------------------------------------------------ saving

void ctlVideo::SaveChanges()
{
    // The protection is checked again afterwards whether or not something was saved, as long as
    // the grid holds an entry.
    if (mblnDataChanged)
        SaveCurrentData();
    if (Rows() > 1)
        CheckSchreibschutz(false);
}

// Takes ownership of a lending or return that is to be stored with the entry's next save. It marks
// the entry as edited, so that the save takes place even if no field was changed; passing null
// drops a pending one and leaves the flag alone.
void ctlVideo::setPendingLending(std::unique_ptr<VerleihManager> lending)
{
    mobjNewVerleihManager = std::move(lending);
    if (mobjNewVerleihManager)
        mblnDataChanged = true;
}

void ctlVideo::UndoChanges()
{
    endMultiChangeMode();
    // Must be cleared before the entry is loaded again: LoadCurrentData saves whatever is pending,
    // so the edits to be undone would be written instead.
    mblnDataChanged = false;
    mobjNewVerleihManager.reset();
    if (mstrCurrentID.isEmpty())
        return;
    ErrPair err;
    if (!LoadCurrentData(mstrCurrentID, err))
        loadFailed(err);
}

// Called from within the entry's save. Borrower and entry key come from the record handed in by
// the store and not from m_rec, which still holds the state before the save.
bool ctlVideo::saveLendingOf(VerleihManager &lending, const VideoRecord &saved, ErrPair &err)
{
    if (lending.Save(saved.lookup[int(VideoLookup::Verliehen)], saved.ID, QStringLiteral("Video"),
                     err))
        return true;
    // A lending without a borrower is refused without a reason.
    if (!err.isSet()) {
        // An error number is needed here: saveCurrentEntry shows and logs nothing for a failure
        // without one.
        err.lngErrNo = 12345;
        err.strErrDescr =
            GetString(49005, QStringLiteral("Für den Verleih ist kein Entleiher angegeben."));
    }
    return false;
}

// Gathers the panel's state, has the store write it and brings lists and grid up to date. False
// means nothing was taken over and the edits remain pending. selectID names the entry the cursor
// shall stand on afterwards; empty means the current one.
bool ctlVideo::saveCurrentEntry(const QString &selectID)
{
    if (mblnMultiChangeMode)
        return saveMultiChange();
    // With no entry loaded there is nothing to write to, so the flag is dropped and the caller may
    // go on.
    if (mstrCurrentID.isEmpty()) {
        mblnDataChanged = false;
        return true;
    }
    // What a focused box still holds.
    if (txtLänge->hasFocus())
        emit txtLänge->editingFinished();
    // Works on a copy, so that a refused date or a failed save leaves m_rec as the user edited it.
    VideoRecord rec = m_rec;
    rec.ID = mstrCurrentID;
    // A date the box shows as it was loaded stays as stored (with its time,
    // or in a form the box cannot show).
    if (txtDVDVö->displayText() != dateToText(m_rec.DVDVÖ) &&
        !textToDate(txtDVDVö->displayText(), rec.DVDVÖ)) {
        Services::messages().show(
            GetString(49001, QStringLiteral("Das Veröffentlichungsdatum ist kein gültiges Datum. "
                                            "Der Eintrag wurde nicht gespeichert.")),
            Icon::Information, Buttons::Ok);
        return false;
    }
    // Collects the chosen value of each lookup as a key, a text, or both. Three cases: menus give
    // the key of the marked row, editable combos their text with the key if it is still the
    // entry's own, and fixed combos the key of the selected row.
    VideoStore::PendingLookups lookups;
    for (int k = 0; k < VideoLookupCount; ++k) {
        lookups.used[k] = true;
        QComboBox *c = comboOf(VideoLookup(k));
        qint32 index = -1;
        if (!c) {
            // The last argument asks for the row's key, where SetValues passes false to get its
            // text.
            lookups.values[k].id = GetSelection(ma2_strLookup[k], index, true);
        } else if (c->isEditable()) {
            // The typed text decides, matched against the table on saving;
            // the entry's own value, shown as it is, keeps its key (another
            // row of the same text is not the user's choice).
            lookups.values[k].text = c->currentText();
            const LookupList &list = ma2_strLookup[k];
            const qsizetype own = rec.lookup[k].isEmpty() ? -1 : list.indexOfId(rec.lookup[k]);
            if (own >= 0 && list.row(own).value == lookups.values[k].text)
                lookups.values[k].id = rec.lookup[k];
        } else {
            // An item's data is its row in the lookup list, which need not equal its position in
            // the combo. The range check covers a missing selection and a row number beyond the
            // list.
            const int row = c->currentIndex() >= 0 ? c->itemData(c->currentIndex()).toInt() : -1;
            if (row >= 0 && row < ma2_strLookup[k].rowCount()) {
                lookups.values[k].id = ma2_strLookup[k].row(row).id;
                // A value a look-up or a file brought, which the table lacks.
                if (lookups.values[k].id.isEmpty())
                    lookups.values[k].text = ma2_strLookup[k].row(row).value;
            }
        }
        // A key the list does not hold (a medium of the audio lists, a row
        // gone) is not shown: while the box shows nothing, it stays stored.
        if (lookups.values[k].id.isEmpty() && lookups.values[k].text.trimmed().isEmpty() &&
            !rec.lookup[k].isEmpty() && ma2_strLookup[k].indexOfId(rec.lookup[k]) < 0)
            lookups.used[k] = false;
    }
    VideoStore::Inserted inserted;
    ErrPair err;
    // The pending lending or return goes into the same transaction.
    VideoStore::AlsoInTransaction lending;
    // The function runs inside the store's save, while mobjNewVerleihManager is still set; it is
    // released further down, after the save has succeeded. A failed save therefore keeps the
    // lending pending for the next attempt.
    if (mobjNewVerleihManager) {
        lending = [this](const VideoRecord &saved, ErrPair &e) {
            return saveLendingOf(*mobjNewVerleihManager, saved, e);
        };
    }
    // What another program wrote since the panel read the entry is weighed.
    StoreSupport::OtherChanges others;
    if (!saveOverOtherChanges(others, err, [&](ErrPair &e) {
            return VideoStore::save(rec, lookups, m_loadedLinks, inserted, e, lending, nullptr,
                                    &others);
        })) {
        // A failure without an error number ends quietly; the others get their text completed,
        // logged and shown.
        if (!err.isSet())
            return false;
        err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Sub"),
                                             QStringLiteral("SaveCurrentData"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        tellSaveFailed(err);
        return false;
    }
    // From here on m_rec is the record as the store left it, including keys given to newly added
    // values.
    m_rec = rec;
    mobjNewVerleihManager.reset();
    for (int l = 0; l < VideoListCount; ++l) {
        m_loadedLinks[l].clear();
        for (LookupLinks::LinkValue &v : m_rec.links[l]) {
            // Once stored, the values are known by key and their own text is dropped, so
            // listValues takes the wording from the lookup list. Lists that gained a value are
            // therefore read again below.
            v.text.clear();
            m_loadedLinks[l] << v.id;
        }
    }
    mblnDataChanged = false;
    for (VideoLookup kind : std::as_const(inserted.lookups)) {
        reloadLookup(kind);
        // For lookups with such a key, the signal passes it on so that receivers can learn the
        // table has a new value.
        if (const char *key = videoLookupDef(kind).bidirection) {
            QString typ = QString::fromLatin1(key);
            emit BidirectionUsed(typ);
        }
    }
    for (VideoList list : std::as_const(inserted.lists)) {
        reloadList(list);
        // Languages and subtitles share their table.
        if (list == VideoList::Sprache)
            reloadList(VideoList::Untertitel);
        else if (list == VideoList::Untertitel)
            reloadList(VideoList::Sprache);
    }
    // The panel shows what is stored, the other program's values with it.
    if (others.any && !mblnSavingBeforeLoad) {
        ErrPair loadErr;
        // The flag was cleared above, so this load does not start another save. When the save
        // itself came from LoadCurrentData, the load is skipped: that call goes on to read the
        // entry chosen.
        if (!LoadCurrentData(m_rec.ID, loadErr))
            loadFailed(loadErr);
    }
    // Also after the save a row change starts: the grid shows the saved
    // values, order and filter membership, the cursor on the row chosen.
    afterSave(m_rec.ID.isEmpty() ? mstrCurrentID : m_rec.ID,
              selectID.isEmpty() ? mstrCurrentID : selectID);
    return true;
}

// Finds the control that edits a database column: first through the lookup definitions, then
// through a table of object names. Medium and source have no combo, so they fall through to the
// table, which gives their buttons. An unknown column gives null.
QWidget *ctlVideo::fieldWidget(const QString &column) const
{
    for (int k = 0; k < VideoLookupCount; ++k) {
        if (column == QString::fromUtf8(videoLookupDef(VideoLookup(k)).column)) {
            if (QComboBox *box = comboOf(VideoLookup(k)))
                return box;
        }
    }
    // Built at the first call and kept. The names must match the object names given in the page
    // builders, since a mismatch shows up as a null result and not as an error.
    static const QHash<QString, QString> widgets = [] {
        QHash<QString, QString> out;
        const char *const pairs[][2] = {{"Dateiname", "txtDateiName"},
                                        {"Dateipfad", "txtDateiPfad"},
                                        {"Dateigrösse", "txtDateigrösse"},
                                        {"Filmtitel", "txtTitel"},
                                        {"Originaltitel", "txtOriginaltitel"},
                                        {"Filmlänge", "txtLänge"},
                                        {"Datenrate", "txtBitrate"},
                                        {"Filminhalt", "txtInhalt"},
                                        {"Extras", "txtExtras"},
                                        {"Bewertung", "prgBewertungFilm"},
                                        {"Bemerkung", "txtBemerkung"},
                                        {"Bildqualität", "prgBewertungBild"},
                                        {"Tonqualität", "prgBewertungTon"},
                                        {"CDAnzahl", "txtAnzahlCDs"},
                                        {"MediumName", "txtMediumName"},
                                        {"Kanäle", "txtKanäle"},
                                        {"FilmNr", "txtFilmNr"},
                                        {"BewertungExtras", "prgBewertungExtras"},
                                        {"Indiziert", "chkIndiziert"},
                                        {"Schreibgeschützt", "chkSchreibschutz"},
                                        {"EAN", "txtEAN"},
                                        {"DVDVÖ", "txtDVDVö"},
                                        {"Trailer", "txtTrailer"},
                                        {"nMedium", "imgMedium"},
                                        {"nQuelle", "imgQuelle"}};
        for (const auto &pair : pairs)
            out.insert(QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1]));
        return out;
    }();
    const QString name = widgets.value(column);
    return name.isEmpty() ? nullptr : findChild<QWidget *>(name);
}

// ------------------------------------------------------------------ lists

void ctlVideo::addToList(VideoList list)
{
    // Takes the picker's text into the entry's list in m_rec. Nothing is written to the database
    // before the save; a value the lookup table lacks is carried as text without a key until then.
    const int l = int(list);
    QComboBox *c = cboAuswahl[l];
    QString text = c->currentText().trimmed();
    if (text.isEmpty())
        return;
    mblnDataChanged = true;
    logListChange(list, text, true);
    // A picked or known value goes in by its key (letter case ignored); a
    // new one waits for the save, so that undoing drops it.
    QString id;
    for (qsizetype i = 0; i < ma2_strListe[l].rowCount(); ++i) {
        if (!ma2_strListe[l].row(i).id.isEmpty() &&
            QString::compare(ma2_strListe[l].row(i).value, text, Qt::CaseInsensitive) == 0) {
            id = ma2_strListe[l].row(i).id;
            // The table's spelling replaces the typed one, so "english" becomes "English" if that
            // is how the table has it.
            text = ma2_strListe[l].row(i).value;
            break;
        }
    }
    QList<LookupLinks::LinkValue> &values = m_rec.links[l];
    // A value may be listed once. Known values are compared by key, new ones by their text against
    // the other new ones; a repeated value just empties the picker.
    for (const LookupLinks::LinkValue &v : std::as_const(values)) {
        const bool same =
            id.isEmpty()
                ? v.id.isEmpty() && QString::compare(v.text, text, Qt::CaseInsensitive) == 0
                : v.id == id;
        if (same) {
            SetListSelections(list);
            return;
        }
    }
    // A link carries either a key or a text, never both: listValues and the comparison above rely
    // on an empty text for known values.
    values << LookupLinks::LinkValue{id, id.isEmpty() ? text : QString()};
    // The list shows its values in the order of the lookup list.
    const QStringList shown = listValues(list);
    // The links hold keys and not texts, so positions are sorted by the shown texts and the links
    // rearranged after them. Shown texts Zoe, Adam give the order 1, 0 and so Adam, Zoe. Letter
    // case is ignored, and equal texts keep their sequence.
    QList<int> order(values.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return QString::localeAwareCompare(shown[a].toLower(), shown[b].toLower()) < 0;
    });
    QList<LookupLinks::LinkValue> sorted;
    for (int i : order)
        sorted << values[i];
    values = sorted;
    SetListSelections(list);
}

// The row of the list box is also the position in m_rec.links, as SetListSelections fills the box
// in that order. A row of -1, when nothing is selected, is ignored.
void ctlVideo::removeFromList(VideoList list, int row)
{
    QList<LookupLinks::LinkValue> &values = m_rec.links[int(list)];
    if (row < 0 || row >= values.size())
        return;
    // Logged before the removal, because the text is looked up through the link that is about to
    // go.
    logListChange(list, listValues(list).value(row), false);
    values.removeAt(row);
    SetListSelections(list);
    mblnDataChanged = true;
}

void ctlVideo::removeAllFromList(VideoList list)
{
    // The count is taken beforehand, since the list shrinks with each step; removing row 0 that
    // many times empties it and logs each value.
    const int count = lstListe[int(list)]->count();
    for (int i = 0; i < count; ++i)
        removeFromList(list, 0);
}

// ------------------------------------------------------------------ deleting

QString ctlVideo::captionOf(const QString &id)
{
    // Falls back to the key when the entry cannot be read, so that a message still names
    // something.
    VideoRecord rec;
    ErrPair err;
    if (!VideoStore::load(id, rec, err))
        return id;
    return entryCaption(id, rec.Filmtitel, rec.Dateiname, rec.Dateipfad);
}

// Deletes the selected entries, and on request their files, after asking the user. The steps
// particular to videos are given to deleteEntries as functions in a DeleteParts.
void ctlVideo::DeleteSelected(bool blnWithFile)
{
    const QStringList ids = selectedIDs();
    if (ids.isEmpty())
        return;
    // Asked unless the user has switched the question off; without a user object it is asked.
    if (!g_objUser || g_objUser->QuestionBeforDelete()) {
        const QString question =
            GetString(1116, QStringLiteral("Wollen Sie wirklich diese ")) +
            QString::number(ids.size()) + GetString(1117, QStringLiteral(" Datensätze ")) +
            (blnWithFile ? GetString(1118, QStringLiteral("(inkl. Datei) ")) : QString()) +
            GetString(1119, QStringLiteral("löschen?"));
        if (Services::messages().show(question, Icon::None, Buttons::YesNo) != Answer::Yes)
            return;
    }
    // A pending edit is saved first; when that fails nothing is deleted.
    if (mblnDataChanged && !saveCurrentEntry())
        return;
    // A failure ends the run; the entries before it stay. A file goes to the
    // trash after its entry's delete is committed; an entry whose file
    // cannot go there stays.
    DeleteParts parts;
    parts.title = GetString(1120, QStringLiteral("Löschen"));
    parts.ofWord = GetString(1121, QStringLiteral(" von "));
    parts.table = QStringLiteral("tblVideoMain");
    // Reports through deleted whether the entry was removed, apart from the error in err.
    parts.remove = [](const QString &id, bool &deleted, ErrPair &err) {
        return VideoStore::remove(id, deleted, err);
    };
    // Gives the path of a file that may be deleted with its entry, or an empty string. It needs an
    // existing file and a source that is the hard disk or a network drive. If the file exists but
    // the source is another one, or none, keptBySource tells the caller that the file was left for
    // this reason.
    parts.fileOf = [this](const QString &id, bool &keptBySource) {
        QString path;
        QString sourceID;
        ErrPair err;
        if (!VideoStore::fileOf(id, path, sourceID, err) || path.isEmpty())
            return QString();
        QString source;
        const LookupList &q = ma2_strLookup[int(VideoLookup::Quelle)];
        for (qsizetype i = 0; i < q.rowCount(); ++i) {
            if (!sourceID.isEmpty() && q.row(i).id == sourceID)
                source = q.row(i).value;
        }
        const bool fileSource =
            !source.isEmpty() &&
            (source.compare(g_strDeviceTypNetzlaufwerk, Qt::CaseInsensitive) == 0 ||
             source.compare(g_strDeviceTypFestplatte, Qt::CaseInsensitive) == 0);
        const bool isFile = QFileInfo(path).isFile();
        keptBySource = isFile && !fileSource;
        return fileSource && isFile ? path : QString();
    };
    parts.caption = &ctlVideo::captionOf;
    // The source is stored after the cover: reading it walks the cover's
    // pages, which the delete frees then.
    parts.rowStatement = VideoStore::fileOfSql();
    const DeleteOutcome outcome = deleteEntries(ids, blnWithFile, parts, QStringLiteral("ctlVideo"),
                                                QStringLiteral("mnuVideoDelete_Click"));
    // The outcome names the entries that are really gone, which may be fewer than selected if the
    // run ended early.
    refreshRowsOf(ids, nullptr, outcome.gone);
    mblnDataChanged = false;
    RestoreGridSort();
    SelSpezificRow(1);
    GetMyEntryCounts();
}

// ------------------------------------------------------------------ panel state

void ctlVideo::clearAndDisableDetails()
{
    ClearDetails();
    EnableDetails(false);
}

// Empties the controls without touching m_rec or mstrCurrentID; a caller that gives up the entry,
// as LoadCurrentData does, resets these itself. m_showing keeps the handlers from marking an edit.
void ctlVideo::ClearDetails()
{
    m_showing = true;
    // Reaches the hidden borrower combo and the pickers of the lists too.
    for (QComboBox *c : findChildren<QComboBox *>()) {
        const QSignalBlocker block(c);
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(QString());
    }
    for (QListWidget *l : lstListe)
        l->clear();
    for (QLineEdit *e : {txtMediumName, txtDateiName, txtDateiPfad, txtErfasstAm, txtTrailer,
                         txtTitel, txtOriginaltitel, txtFilmNr, txtEAN})
        setText(e, QString());
    for (QLineEdit *e : {txtDateigrösse, txtBitrate, txtKanäle, txtAnzahlCDs})
        setText(e, QStringLiteral("0"));
    setText(txtLänge, QStringLiteral("00:00:00"));
    // An empty date gives the all-zero text that textToDate reads as no date.
    setText(txtDVDVö, dateToText(QString()));
    for (QPlainTextEdit *e : {txtBemerkung, txtInhalt, txtExtras})
        setText(e, QString());
    lblVerliehenAn->clear();
    lblVerliehenAm->clear();
    lblVerliehenBis->clear();
    mobjVerleihManager.reset();
    mobjNewVerleihManager.reset();
    lblCovereintrag->clear();
    RatingBar *bars[4] = {prgBewertungFilm, prgBewertungBild, prgBewertungTon, prgBewertungExtras};
    for (int i = 0; i < 4; ++i) {
        bars[i]->setValue(0);
        lblBewertungEinheit[i]->setText(QStringLiteral("0 %"));
    }
    {
        const QSignalBlocker b1(chkIndiziert), b2(chkSchreibschutz);
        chkIndiziert->setChecked(false);
        chkSchreibschutz->setChecked(false);
    }
    imgCoverVorschau->clearPicture();
    // The medium flags and the arrangement stay as they were.
    const bool disc = mblnIsDVD, tape = mblnIsVideoTape;
    ErrPair ignored;
    ClearSelection(ma2_strLookup[int(VideoLookup::Medium)], ignored);
    ClearSelection(ma2_strLookup[int(VideoLookup::Quelle)], ignored);
    imgMedium->setIcon(QIcon());
    imgMedium->setToolTip(QString());
    imgQuelle->setIcon(QIcon());
    imgQuelle->setToolTip(QString());
    ClearMenüSelection(mnuMediumFill, ignored);
    ClearMenüSelection(mnuQuelleFill, ignored);
    mblnIsDVD = disc;
    mblnIsVideoTape = tape;
    m_showing = false;
    mblnDataChanged = false;
}

// Switches the input controls of the four pages together. What must differ from the common state
// has to be set after this call, as CheckSchreibschutz and ArrangeDetailsForMedium do.
void ctlVideo::EnableDetails(bool enabled)
{
    bool state = enabled;
    emit FileDetailsEnabled(state);
    for (QWidget *page : {tabDetails->widget(0), tabDetails->widget(1), tabDetails->widget(2),
                          tabDetails->widget(3)}) {
        for (QWidget *w : page->findChildren<QWidget *>()) {
            if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
                qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QListWidget *>(w) ||
                qobject_cast<QCheckBox *>(w) || qobject_cast<RatingBar *>(w) ||
                (qobject_cast<QToolButton *>(w) && w != imgMedium && w != imgQuelle))
                w->setEnabled(enabled);
        }
    }
    // The loop above has enabled these two along with the rest; borrower and entry date are not
    // for typing and are locked again.
    cboVerliehen->setEnabled(false);
    txtErfasstAm->setEnabled(false);
    chkSchreibschutz->setEnabled(enabled);
    QPalette p = lblCovereintrag->palette();
    p.setColor(QPalette::WindowText,
               enabled ? QColor(Qt::black) : palette().color(QPalette::Disabled, QPalette::Text));
    lblCovereintrag->setPalette(p);
    mblnDetailsDisabled = !enabled;
    // Disabled details normally mean there is no entry, so the message appears. CheckSchreibschutz
    // hides it again for a protected entry, which is disabled but present.
    lblNoEntriesFound->setVisible(!enabled);
}

// Compares the whole name, letter case ignored, so the names here have to match the values of the
// medium table. An empty name is no disc.
bool ctlVideo::IsDiscMedium(const QString &medium)
{
    for (const char *m : {"DVD", "Blu-ray Disc", "HD DVD", "WMV HD"})
        if (medium.compare(QLatin1String(m), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ArrangeDetailsForMedium does not ask this list: it shows the file frames for each medium that is
// neither a disc nor a tape, also for none.
bool ctlVideo::IsFileMedium(const QString &medium)
{
    for (const char *m : {"Video-CD", "Super Video-CD", "AVI", "DivX", "MKV", "MOV", "MPEG",
                          "MPEG4", "OGM", "RM", "WMV", "XviD"})
        if (medium.compare(QLatin1String(m), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Enables everything first and then locks or hides what does not fit the medium. A disc shows the
// DVD frame and the formats, a tape shows the same but locked and without a medium name, and any
// other medium shows the file, video and audio frames.
void ctlVideo::ArrangeDetailsForMedium()
{
    // While several entries are changed at once, the panel's state is not this method's to set.
    if (mblnMultiChangeMode)
        return;
    EnableDetails(true);
    const bool disc = mblnIsDVD || mblnIsVideoTape;
    fraDVDEigenschaften->setVisible(disc);
    DetailsMover03->setVisible(disc);
    fraDateiEigenschaften->setVisible(!disc);
    DetailsMover02->setVisible(!disc);
    // A tape shows the disc frames, but locked.
    fraDVDEigenschaften->setEnabled(mblnIsDVD);
    DetailsMover03->setEnabled(mblnIsDVD);
    fraDateiEigenschaften->setEnabled(!disc);
    DetailsMover02->setEnabled(!disc);
    txtMediumName->setEnabled(!mblnIsVideoTape);
    // EnableDetails(true) above has announced file details as usable; this second signal corrects
    // that for discs and tapes.
    bool state = !disc;
    emit FileDetailsEnabled(state);
}

// Applies the write protection in m_rec to the panel. It may be called at any time, for both
// states: a protected entry is locked except for what serves reading, an unprotected one gets the
// arrangement of its medium.
void ctlVideo::CheckSchreibschutz(bool blnExternalCall)
{
    if (Rows() < 2) {
        bool state = false;
        emit FileDetailsEnabled(state);
        return;
    }
    Q_UNUSED(blnExternalCall)
    // A protected entry stays readable: its long texts and many-valued
    // lists scroll (in grey, read-only) and its information link opens.
    const bool protectedEntry = m_rec.Schreibgeschützt;
    const auto setGrey = [this, protectedEntry](QWidget *w) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, protectedEntry
                                       ? palette().color(QPalette::Disabled, QPalette::Text)
                                       : palette().color(QPalette::Active, QPalette::Text));
        w->setPalette(p);
    };
    if (protectedEntry) {
        // Locks everything first; the lines after it open the exceptions again, so their order
        // matters. The check box must stay usable, or the protection could not be lifted, and the
        // message for an empty grid is hidden because there is an entry.
        EnableDetails(false);
        chkSchreibschutz->setEnabled(true);
        imgInfoLink->setEnabled(true);
        lblNoEntriesFound->setVisible(false);
    }
    // Starts at the languages and so passes over the two format lists, which come first in the
    // enum.
    for (int l = int(VideoList::Sprache); l < VideoListCount; ++l) {
        if (protectedEntry)
            lstListe[l]->setEnabled(true);
        setGrey(lstListe[l]);
    }
    for (QPlainTextEdit *box : {txtBemerkung, txtInhalt, txtExtras}) {
        if (protectedEntry)
            box->setEnabled(true);
        // Set in both directions, so that the boxes become writable again when an unprotected
        // entry follows a protected one.
        box->setReadOnly(protectedEntry);
        setGrey(box);
    }
    if (!protectedEntry)
        ArrangeDetailsForMedium();
}

void ctlVideo::EnableGridMenue(bool enabled)
{
    mnuVideoDelete->setEnabled(enabled);
    mnuVideoDeleteEntryAndFile->setEnabled(enabled);
}

// Sets the grid menu's actions before it opens. Deleting with the file is offered when the shown
// entry's source is a network drive or the hard disk, the same condition DeleteSelected applies to
// each entry. A new entry can be created even in an empty grid.
void ctlVideo::EnableGridMenueForClick()
{
    if (Rows() < 2) {
        EnableGridMenue(false);
    } else {
        EnableGridMenue(true);
        qint32 index = -1;
        const QString source = GetSelection(ma2_strLookup[int(VideoLookup::Quelle)], index, false);
        if (source.compare(g_strDeviceTypNetzlaufwerk, Qt::CaseInsensitive) != 0 &&
            source.compare(g_strDeviceTypFestplatte, Qt::CaseInsensitive) != 0)
            mnuVideoDeleteEntryAndFile->setEnabled(false);
    }
    mnuVideoNeu->setEnabled(true);
    editMenusForGridClick();
}

void ctlVideo::showGridMenu(const QPoint &pos)
{
    EnableGridMenueForClick();
    mnuVideo->popup(m_grid->viewport()->mapToGlobal(pos));
}

// Controls whether the action is in the menu at all; whether it can be chosen is decided by
// EnableGridMenueForClick each time the menu opens.
void ctlVideo::EnableFileDeleting(bool blnEnabled)
{
    mnuVideoLine06->setVisible(blnEnabled);
    mnuVideoDeleteEntryAndFile->setVisible(blnEnabled);
}

// ------------------------------------------------------------------ field handlers

void ctlVideo::numberBoxChanged(QLineEdit *box)
{
    // Checks the text on each keystroke and writes the number into the field of the box. The film
    // number has its own rules: empty means 0, and a fraction is rounded half to even, so 2.5
    // gives 2 and 3.5 gives 4.
    const QString text = box->text();
    double value = 0;
    const bool number = readNumber(text, value);
    if (box == txtFilmNr) {
        if (text.isEmpty()) {
            m_rec.FilmNr = 0;
        } else if (!number) {
            info(1133, WrongNumber);
            setText(box, QString());
            box->selectAll();
            m_rec.FilmNr = 0;
        } else {
            m_rec.FilmNr = qint32(Jet::roundHalfEven(value));
        }
        mblnDataChanged = true;
        return;
    }
    // The bitrate must be typed as a whole number; the disc count and the channels merely must not
    // be negative, and a fraction is dropped when they are stored.
    const bool whole = box == txtBitrate;
    if (!number ||
        (whole && (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('.')))) ||
        value < 0) {
        if (box == txtAnzahlCDs)
            info(1127, WrongNumber);
        else if (box == txtKanäle)
            info(1134, QStringLiteral("Der von Ihnen eingegebene Wert ist falsch. Dieses Feld "
                                      "muss eine ganze Zahl sein."));
        else
            info(1128, WrongWhole);
        // The box is set to 0 and selected, so that the next key replaces it. setText emits
        // nothing to the handler, hence the value is set to 0 by hand below.
        setText(box, QStringLiteral("0"));
        box->selectAll();
        value = 0;
    }
    // Limited to 0 to 255 before the conversion, as a larger number would not fit into the
    // byte-sized field.
    if (box == txtAnzahlCDs)
        m_rec.CDAnzahl = quint8(qBound(0.0, value, 255.0));
    else if (box == txtKanäle)
        m_rec.Kanäle = quint8(qBound(0.0, value, 255.0));
    else
        m_rec.Datenrate = qint32(value);
    mblnDataChanged = true;
}

// Empties the combo with a message when its text is no whole number and cuts it to four characters
// when it is longer: "20045" becomes "2004". An empty text is allowed. number selects the message,
// which differs for year and audio bitrate.
void ctlVideo::numberComboChanged(QComboBox *combo, int number)
{
    const QString text = combo->currentText();
    bool ok = true;
    if (!text.isEmpty()) {
        text.toInt(&ok);
        ok = ok && !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('.'));
    }
    // Both corrections change the text, which would call the handler again without this block.
    const QSignalBlocker block(combo);
    if (!ok) {
        info(number, WrongWhole);
        combo->setEditText(QString());
    } else if (text.size() > 4) {
        SystemBeep();
        combo->setEditText(text.left(4));
    }
}

// Checks the typed megabytes and stores them as kilobytes in m_rec. Text that is no number, or a
// negative one, is reported and stored as 0.
void ctlVideo::fileSizeChanged()
{
    double mb = 0;
    if (!readNumber(txtDateigrösse->text(), mb) || mb < 0) {
        info(1130, WrongNumber);
        setText(txtDateigrösse, QStringLiteral("0"));
        txtDateigrösse->selectAll();
        m_rec.Dateigrösse = 0;
        mblnDataChanged = true;
        return;
    }
    // Kilobytes are a Long: the megabytes may reach 2097151.
    const double maxMb = double(std::numeric_limits<qint32>::max()) / 1024.0;
    if (mb > maxMb) {
        SystemBeep();
        Services::messages().show(GetString(49004, QStringLiteral("Der maximale Wert ist %1."))
                                      .arg(QLocale().toString(maxMb, 'f', 2)),
                                  Icon::Information, Buttons::Ok);
        // Rounded down to whole megabytes, so that 2097151 times 1024, which is 2147482624, fits
        // into 32 bits.
        mb = std::floor(maxMb);
        setText(txtDateigrösse, QString::number(qint64(mb)));
    }
    // For example 1.5 megabytes become 1536 kilobytes. The shown text is left as typed until the
    // box loses the focus.
    m_rec.Dateigrösse = qint32(Jet::roundHalfEven(mb * 1024.0));
    mblnDataChanged = true;
}

// Turns the position of a left click on a rating bar into a rating and writes it to the bar, its
// label and the record. bar is the position in the shared order of film, picture, sound and
// extras, which both arrays here follow.
void ctlVideo::ratingClicked(int bar, Qt::MouseButton button, int x)
{
    if (mblnDetailsDisabled || button != Qt::LeftButton)
        return;
    RatingBar *bars[4] = {prgBewertungFilm, prgBewertungBild, prgBewertungTon, prgBewertungExtras};
    const int rating = RatingBar::ratingAt(x, bars[bar]->width());
    bars[bar]->setValue(rating);
    quint8 *fields[4] = {&m_rec.Bewertung, &m_rec.Bildqualität, &m_rec.Tonqualität,
                         &m_rec.BewertungExtras};
    *fields[bar] = quint8(rating);
    lblBewertungEinheit[bar]->setText(QString::number(rating) + QStringLiteral(" %"));
    mblnDataChanged = true;
}

void ctlVideo::schreibschutzClicked()
{
    // The record is updated first, because CheckSchreibschutz reads the protection from m_rec and
    // not from the check box. The new state is stored with the next save.
    m_rec.Schreibgeschützt = chkSchreibschutz->isChecked();
    mblnDataChanged = true;
    CheckSchreibschutz(false);
}

// Expects hours, minutes and seconds separated by colons; fewer parts give 0, and a part that is
// no number counts as 0. Minutes and seconds above 59 are reported and limited to 59, so 1:75:10
// gives 3600 + 3540 + 10 = 7150.
qint32 ctlVideo::GetSeconds(const QString &strTime)
{
    const QStringList parts = strTime.split(QLatin1Char(':'));
    if (parts.size() < 3)
        return 0;
    const qint64 hours = parts.value(0).toLongLong();
    int minutes = parts.value(1).toInt();
    int seconds = parts.value(2).toInt();
    if (minutes > 59) {
        info(1151, QStringLiteral("Sie haben eine ungültige Zahl für die Minuten angegeben."));
        minutes = 59;
    }
    if (seconds > 59) {
        info(1152, QStringLiteral("Sie haben eine ungültige Zahl für die Sekunden angegeben."));
        seconds = 59;
    }
    return qint32(hours * 3600 + minutes * 60 + seconds);
}

// The reverse of GetSeconds: 5400 gives 01:30:00. Two digits are the least width and not a limit,
// so 360000 seconds show as 100:00:00.
QString ctlVideo::GetTime(qint32 lngSeconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(lngSeconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((lngSeconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(lngSeconds % 60, 2, 10, QLatin1Char('0'));
}

// Takes the choice from the medium or source menu; index is the row in the lookup list. The test
// is needed because the two buttons stay enabled when the details are locked.
void ctlVideo::pickerChosen(bool medium, int index)
{
    if (mblnDetailsDisabled)
        return;
    if (medium)
        mnuMediumFill_Click(index);
    else
        mnuQuelleFill_Click(index);
    mblnDataChanged = true;
}

// Besides showing the medium, a choice by the user sets the record's disc flag. An index of -1
// removes the medium, and the flag becomes false.
void ctlVideo::mnuMediumFill_Click(int Index)
{
    showMedium(Index);
    m_rec.IsDVD = mblnIsDVD;
}

// Marks the row in the lookup list, ticks its menu entry and updates the button and the panel. The
// mark is what saveCurrentEntry stores. An index outside the list clears the medium, which the
// button shows as a dash.
void ctlVideo::showMedium(int Index)
{
    LookupList &list = ma2_strLookup[int(VideoLookup::Medium)];
    ErrPair ignored;
    ClearSelection(list, ignored);
    ClearMenüSelection(mnuMediumFill, ignored);
    QString value;
    if (Index >= 0 && Index < list.rowCount()) {
        list.row(Index).mark = LookupList::Marked;
        value = list.row(Index).value;
        if (QAction *a = mnuMediumFill->item(Index))
            a->setChecked(true);
    }
    imgMedium->setIcon(Index >= 0 && Index < ma_picMedium.size() && !ma_picMedium[Index].isNull()
                           ? QIcon(QPixmap::fromImage(ma_picMedium[Index]))
                           : QIcon());
    imgMedium->setText(value.isEmpty() ? QStringLiteral("–") : value);
    imgMedium->setToolTip(value);
    // Both flags derive from the medium's name and steer ArrangeDetailsForMedium. An empty name
    // gives neither, so the file frames appear.
    mblnIsDVD = IsDiscMedium(value);
    mblnIsVideoTape = value.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0;
    // Arranging enables the controls, which would unlock a protected entry. That is avoided while
    // such an entry is loaded.
    if (!m_rec.Schreibgeschützt || mstrCurrentID.isEmpty())
        ArrangeDetailsForMedium();
}

QString ctlVideo::scrollTipText(qint32 lngRow) const
{
    // Rows are counted from 1 here, and Rows() is one more than the last of them. Anything outside
    // gives an empty text, and the caller then shows no tip.
    if (lngRow < 1 || lngRow >= Rows())
        return QString();
    // The model counts from 0, hence the row less one. When the title column was not found, column
    // 1 stands in for it.
    return GetString(1102, QStringLiteral("Datensatz ")) + QString::number(lngRow) +
           QStringLiteral(": ") + m_model->text(lngRow - 1, qMax(1, mintFilmtitelCol));
}

void ctlVideo::cmdInhaltMinMax_Click()
{
    // The enlarged content box takes the extras box's place as well.
    auto *grid = qobject_cast<QGridLayout *>(txtInhalt->parentWidget()->layout());
    if (!grid)
        return;
    // Each click switches between the two states, which the rest of the method derives from this
    // flag.
    m_inhaltEnlarged = !m_inhaltEnlarged;
    // The extras box keeps its fixed height even while hidden, so it always tells the normal
    // height.
    const int normal = txtExtras->minimumHeight();
    grid->removeWidget(txtInhalt);
    // The box has to be taken out and added again to change its row span: two rows when enlarged,
    // one otherwise. Its height then covers both boxes and the gap, so 80 pixels with a spacing of
    // 6 give 166.
    grid->addWidget(txtInhalt, 3, 1, m_inhaltEnlarged ? 2 : 1, 2);
    txtInhalt->setFixedHeight(m_inhaltEnlarged ? 2 * normal + grid->verticalSpacing() : normal);
    txtExtras->setVisible(!m_inhaltEnlarged);
    if (QWidget *label =
            txtExtras->parentWidget()->findChild<QWidget *>(QStringLiteral("lblExtras")))
        label->setVisible(!m_inhaltEnlarged);
    cmdInhaltMinMax->setArrowType(m_inhaltEnlarged ? Qt::UpArrow : Qt::DownArrow);
}

void ctlVideo::mnuMediumRemoveSelection_Click()
{
    if (mblnDetailsDisabled)
        return;
    // Row -1 matches no medium, so the mark, icon, text and disc flag are cleared and the panel
    // changes to the file frames.
    mnuMediumFill_Click(-1);
    mblnDataChanged = true;
}

void ctlVideo::mnuQuelleRemoveSelection_Click()
{
    if (mblnDetailsDisabled)
        return;
    mnuQuelleFill_Click(-1);
    mblnDataChanged = true;
}

// Serves the user's choice as well as SetValues, and so does not raise mblnDataChanged itself;
// pickerChosen and the removal do that. The chosen row is kept as a mark in the lookup list, from
// which saveCurrentEntry takes the key. Unlike the medium, the source does not alter the
// arrangement of the panel.
void ctlVideo::mnuQuelleFill_Click(int Index)
{
    LookupList &list = ma2_strLookup[int(VideoLookup::Quelle)];
    ErrPair ignored;
    ClearSelection(list, ignored);
    ClearMenüSelection(mnuQuelleFill, ignored);
    QString value;
    if (Index >= 0 && Index < list.rowCount()) {
        list.row(Index).mark = LookupList::Marked;
        value = list.row(Index).value;
        if (QAction *a = mnuQuelleFill->item(Index))
            a->setChecked(true);
    }
    imgQuelle->setIcon(Index >= 0 && Index < ma_picQuelle.size() && !ma_picQuelle[Index].isNull()
                           ? QIcon(QPixmap::fromImage(ma_picQuelle[Index]))
                           : QIcon());
    imgQuelle->setText(value.isEmpty() ? QStringLiteral("–") : value);
    imgQuelle->setToolTip(value);
}
