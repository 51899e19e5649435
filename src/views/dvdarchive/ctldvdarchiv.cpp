/*
 * Runs the DVD view in two modes over one grid and one set of detail controls: the archive file,
 * which is shown but not edited here, and My DVDs in the main database. InitWithValues switches
 * the mode, opens connection and grid and selects a row; LoadCurrentData first saves a pending
 * change, then reads an entry and shows it through SetValues. Edits go from the boxes into
 * mudtCurrentEntry and raise mblnDataChanged, which SaveCurrentData acts on and clears. While the
 * program fills the boxes, m_filling must be set, or the handlers take the values for user input.
 */
#include "views/dvdarchive/ctldvdarchiv.h"
#include "common/textcut.h"

#include "db/dberror.h"
#include "db/jetfunctions.h"
#include "lending/verleihmanager.h"
#include "media/playerlayer.h"
#include "wizards/numberblockwizzard.h"

#include "common/boundedtext.h"
#include "common/gridcolwidth.h"
#include "common/localehelpers.h"
#include "common/utilities.h"
#include "controls/ctlorvane.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/dbfiles.h"
#include "db/dbversion.h"
#include "db/migration/dbmigrator.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "settings/user.h"
#include "views/dvdarchive/dvdarchivepage.h"
#include "views/dvdarchive/dvdarchivestore.h"
#include "views/previewcoverlabel.h"
#include "views/previewcoverstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString Module = QStringLiteral("ctlDVDArchiv");
// InitDBConnection compares the version of the archive file with this one and converts an older
// file up to it. Raising it needs a further migration step there, as the last one starts from 2.4.
QString g_programVersion = QStringLiteral("2.5");
// Hooks that take the place of the file dialog, the new-entry wizard and the number generator; an
// empty one leaves the built-in way in use. They are shared by all instances of the view.
ctlDVDArchiv::FileChooser g_fileChooser;
ctlDVDArchiv::NewEntryWizard g_newEntryWizard;
ctlDVDArchiv::NumberFromBlock g_numberFromBlock;
// How often the view asks the main window for the unfiltered My DVDs
// before it gives up.
constexpr int MaxMyDVDRequests = 5;

// Lets waiting events run between two steps. Handlers of this view may run inside the call, so its
// members have to be consistent before it.
void pump()
{
    Services::events().processEvents();
}

void logFailure(const ErrPair &err, const QString &kind, const QString &procedure)
{
    Krondel::logError(err.lngErrNo, Krondel::errorText(err.strErrDescr, Module, kind, procedure));
}

// The next free film number of a number block (a used-up block says so).
bool numberFromBlock(qint32 block, qint32 &number)
{
    ErrPair err;
    NumberBlockWizzard blocks;
    const bool ok = blocks.GenerateNumberFromBlock(qint16(block), number, 0, err);
    // A failure without an error number is handed on as false and not logged.
    if (!ok && err.lngErrNo != 0)
        logFailure(err, QStringLiteral("Function"), QStringLiteral("CreateNew"));
    // A number of 0 or less counts as none, and CreateNew then leaves the film number box as it
    // is.
    return ok && number > 0;
}

// Trims before it cuts, so leading blanks do not use up the length of the column: with a maxLength
// of 4, "  2007" still gives 2007.
QString cleaned(const QString &text, int maxLength)
{
    return TextCut::left(text.trimmed(), maxLength);
}

QString templateFolder()
{
    return AppFolders::templatesFolder() + QStringLiteral("/DVD-Archiv/");
}

} // namespace

// Turns the place of a left click into a rating in steps of ten. On a bar 200 pixels wide, x = 130
// gives 6.5 steps, which is rounded to the even 6 and reported as 60. The width test keeps the
// division from running on a bar without width, and the bounds keep the value within the bar's
// range. The bar does not change itself; the receiver of ratingClicked decides whether the value
// is taken.
void DVDRatingBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && width() > 0) {
        // Ten steps; a click halfway between two goes to the even one.
        const int step = int(Jet::roundHalfEven(event->position().x() * 10.0 / width()));
        const int value = qBound(0, step * 10, 100);
        emit ratingClicked(value);
    }
    QProgressBar::mousePressEvent(event);
}

QString ctlDVDArchiv::archiveConnectionName()
{
    return QStringLiteral("DVDArchivConnection");
}

void ctlDVDArchiv::setProgramVersion(const QString &version)
{
    // An empty version brings the default back.
    g_programVersion = version.isEmpty() ? QStringLiteral("2.5") : version;
}

void ctlDVDArchiv::setFileChooser(FileChooser chooser)
{
    g_fileChooser = std::move(chooser);
}

void ctlDVDArchiv::setNewEntryWizard(NewEntryWizard wizard)
{
    g_newEntryWizard = std::move(wizard);
}

const ctlDVDArchiv::FileChooser &ctlDVDArchiv::fileChooser()
{
    return g_fileChooser;
}

void ctlDVDArchiv::setNumberFromBlock(NumberFromBlock generator)
{
    g_numberFromBlock = std::move(generator);
}

ctlDVDArchiv::ctlDVDArchiv(QWidget *parent) : CategoryViewBase(parent)
{
    setObjectName(QStringLiteral("ctlDVDArchiv"));
    QString separator;
    ErrPair ignored;
    // The date format has to be known before buildUi, which shows it as the placeholder of the
    // release-date box.
    GetSystemDateFormat(separator, mstrShortDateFormat, ignored);
    // connectEditHandlers copies the box pointers into its tables, so the boxes must exist by
    // then. ClearDetails touches nearly the whole panel and comes last.
    buildUi();
    connectEditHandlers();
    buildItems();
    ClearDetails();
}

// The archive connection belongs to this view: InitDBConnection opens it under a fixed name, and
// Terminate or this destructor closes it.
ctlDVDArchiv::~ctlDVDArchiv()
{
    storeLayoutState();
    DbFiles::closeConnection(archiveConnectionName());
}

// ------------------------------------------------------------------ layout

void ctlDVDArchiv::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    ctlOrvaneHeader = new ctlOrvane(this);
    ctlOrvaneHeader->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvaneHeader->setFormLogo32Px(style()->standardIcon(QStyle::SP_DriveDVDIcon).pixmap(32, 32));
    outer->addWidget(ctlOrvaneHeader);

    chkSchreibschutz = new QCheckBox(GetString(54000, QStringLiteral("Schreibgeschützt")), this);
    chkSchreibschutz->setObjectName(QStringLiteral("chkSchreibschutz"));
    chkSchreibschutz->setToolTip(
        GetString(54001, QStringLiteral("Schützt den Datensatz vor Veränderungen")));
    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(chkSchreibschutz);
    outer->addLayout(top);

    splitter = new QSplitter(Qt::Vertical, this);
    tabDetails = new QTabWidget(splitter);
    tabDetails->setObjectName(QStringLiteral("tabDetails"));

    // First tab: the page, or the edit panel in its place.
    auto *pageTab = new QWidget(tabDetails);
    auto *pageLayout = new QVBoxLayout(pageTab);
    IEDVD = new QTextBrowser(pageTab);
    IEDVD->setObjectName(QStringLiteral("IEDVD"));
    // With both switches off the browser does not follow a link itself; a click just raises
    // anchorClicked, and the handler below decides.
    IEDVD->setOpenLinks(false);
    IEDVD->setOpenExternalLinks(false);
    // The page's links open in the user's browser, web addresses only.
    connect(IEDVD, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        // Besides the scheme a host is required, so relative links and file links in a template do
        // nothing. The scheme is put in lower case first, which lets HTTP and http pass alike.
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && !url.host().isEmpty() &&
            (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            PlayerLayer::openOrTell(url);
    });
    pageLayout->addWidget(IEDVD);

    fraOuterFrame = new QScrollArea(pageTab);
    fraOuterFrame->setWidgetResizable(true);
    auto *inner = new QWidget(fraOuterFrame);
    auto *innerLayout = new QVBoxLayout(inner);
    // A maxLength of 0 leaves the box without a limit. The release-date box uses this, since its
    // text is checked as a whole when the user leaves it.
    auto line = [inner](const char *name, int maxLength) {
        auto *e = new QLineEdit(inner);
        e->setObjectName(QString::fromUtf8(name));
        if (maxLength > 0)
            BoundedText::limit(e, maxLength);
        return e;
    };
    auto memo = [inner](const char *name) {
        auto *e = new QPlainTextEdit(inner);
        e->setObjectName(QString::fromUtf8(name));
        // Tab moves on to the next field instead of being typed into the text.
        e->setTabChangesFocus(true);
        e->setMaximumHeight(90);
        return e;
    };
    txtTitel = line("txtTitel", 255);
    txtOriginaltitel = line("txtOriginaltitel", 255);
    txtGenre = line("txtGenre", 50);
    txtLänge = line("txtLänge", 4);
    txtJahr = line("txtJahr", 4);
    txtFSK = line("txtFSK", 20);
    txtEAN = line("txtEAN", 13);
    chkIndiziert = new QCheckBox(inner);
    chkIndiziert->setObjectName(QStringLiteral("chkIndiziert"));
    txtInhalt = memo("txtInhalt");
    txtExtras = memo("txtExtras");
    txtSchauspieler = memo("txtSchauspieler");
    txtSprachen = line("txtSprachen", 255);
    txtUntertitel = line("txtUntertitel", 255);
    txtLand = line("txtLand", 255);
    txtRegie = line("txtRegie", 255);
    txtFirma = line("txtFirma", 50);
    txtBildformate = line("txtBildformate", 255);
    txtTonformate = line("txtTonformate", 255);
    // One character is the limit for typing; fillEditPanel widens it when the stored code is
    // longer.
    txtRegionalcode = line("txtRegionalcode", 1);
    txtDVDAnzahl = line("txtDVDAnzahl", 2);
    txtDVDTyp = line("txtDVDTyp", 10);
    txtDVDVö = line("txtDVDVö", 0);
    txtDVDVö->setPlaceholderText(mstrShortDateFormat);
    txtVerpackung = line("txtVerpackung", 50);
    txtMedium = line("txtMedium", 50);
    txtInfoLink = line("txtInfoLink", 255);

    auto group = [inner, innerLayout](int number, const char *german) {
        auto *g = new QGroupBox(GetString(number, QString::fromUtf8(german)), inner);
        auto *form = new QFormLayout(g);
        innerLayout->addWidget(g);
        return form;
    };
    auto label = [](int number, const char *german) {
        return GetString(number, QString::fromUtf8(german));
    };
    QFormLayout *f1 = group(54002, "Filmeigenschaften:");
    f1->addRow(label(54003, "Titel:"), txtTitel);
    f1->addRow(label(54004, "Originaltitel:"), txtOriginaltitel);
    f1->addRow(label(54005, "Genre:"), txtGenre);
    auto *lengthRow = new QHBoxLayout;
    lengthRow->addWidget(txtLänge);
    lengthRow->addWidget(new QLabel(label(54006, "min"), inner));
    f1->addRow(label(54007, "Länge:"), lengthRow);
    f1->addRow(label(54008, "Jahr:"), txtJahr);
    f1->addRow(label(54009, "FSK:"), txtFSK);
    f1->addRow(label(54010, "EAN:"), txtEAN);
    f1->addRow(label(54011, "Indiziert:"), chkIndiziert);
    f1->addRow(label(54012, "Inhalt:"), txtInhalt);
    QFormLayout *f2 = group(54013, "Filmdetails:");
    f2->addRow(label(54014, "Extras:"), txtExtras);
    f2->addRow(label(54015, "Schauspieler:"), txtSchauspieler);
    f2->addRow(label(54016, "Sprachen:"), txtSprachen);
    f2->addRow(label(54017, "Untertitel:"), txtUntertitel);
    f2->addRow(label(54018, "Land:"), txtLand);
    f2->addRow(label(54019, "Regie:"), txtRegie);
    QFormLayout *f3 = group(54020, "Formateigenschaften:");
    f3->addRow(label(54021, "Firma/Verleih:"), txtFirma);
    f3->addRow(label(54022, "Bildformate:"), txtBildformate);
    f3->addRow(label(54023, "Tonformate:"), txtTonformate);
    f3->addRow(label(54024, "Regionalcode:"), txtRegionalcode);
    f3->addRow(label(54025, "DVD-Anzahl:"), txtDVDAnzahl);
    f3->addRow(label(54026, "DVD-Typ:"), txtDVDTyp);
    f3->addRow(label(54027, "DVD-Veröffentlichung:"), txtDVDVö);
    f3->addRow(label(54028, "Verpackung:"), txtVerpackung);
    f3->addRow(label(54029, "Medium:"), txtMedium);
    QFormLayout *f4 = group(54030, "Weitere Infos:");
    f4->addRow(label(54031, "Online-Link:"), txtInfoLink);
    fraOuterFrame->setWidget(inner);
    fraOuterFrame->hide();
    pageLayout->addWidget(fraOuterFrame);
    cmdFinishEdit = new QPushButton(GetString(54032, QStringLiteral("Bearbeiten beenden")), pageTab);
    cmdFinishEdit->setObjectName(QStringLiteral("cmdFinishEdit"));
    cmdFinishEdit->hide();
    auto *finishRow = new QHBoxLayout;
    finishRow->addStretch();
    finishRow->addWidget(cmdFinishEdit);
    pageLayout->addLayout(finishRow);
    tabDetails->addTab(pageTab, GetString(54033, QStringLiteral("DVD-Eigenschaften")));

    // Second tab: the user data.
    auto *userTab = new QWidget(tabDetails);
    auto *userGrid = new QGridLayout(userTab);
    auto *fraBenutzer = new QGroupBox(GetString(54034, QStringLiteral("Benutzerangaben:")), userTab);
    auto *userForm = new QFormLayout(fraBenutzer);
    cboStatus = new QComboBox(fraBenutzer);
    cboStatus->setObjectName(QStringLiteral("cboStatus"));
    // Delete and Backspace clear the status (see eventFilter).
    cboStatus->installEventFilter(this);
    txtFilmNr = new QLineEdit(fraBenutzer);
    txtFilmNr->setObjectName(QStringLiteral("txtFilmNr"));
    BoundedText::limit(txtFilmNr, 9);
    // Shown but not editable: the date is set when CreateNewEntry makes the row.
    txtErfasstAm = new QLineEdit(fraBenutzer);
    txtErfasstAm->setObjectName(QStringLiteral("txtErfasstAm"));
    txtErfasstAm->setReadOnly(true);
    cboStandort = new QComboBox(fraBenutzer);
    cboStandort->setObjectName(QStringLiteral("cboStandort"));
    cboStandort->setEditable(true);
    // Free text is allowed, but typing adds nothing to the list; loadLookupLists fills it again
    // from the table after a save.
    cboStandort->setInsertPolicy(QComboBox::NoInsert);
    txtTrailer = new QLineEdit(fraBenutzer);
    txtTrailer->setObjectName(QStringLiteral("txtTrailer"));
    BoundedText::limit(txtTrailer, 255);
    txtBemerkung = new QPlainTextEdit(fraBenutzer);
    txtBemerkung->setObjectName(QStringLiteral("txtBemerkung"));
    txtBemerkung->setTabChangesFocus(true);
    txtBemerkung->setMaximumHeight(70);
    BoundedText::limit(txtBemerkung, 255);
    userForm->addRow(GetString(54035, QStringLiteral("Besitzstatus:")), cboStatus);
    userForm->addRow(GetString(54036, QStringLiteral("Film-Nr.:")), txtFilmNr);
    userForm->addRow(GetString(54037, QStringLiteral("Erfasst am:")), txtErfasstAm);
    userForm->addRow(GetString(54038, QStringLiteral("Standort:")), cboStandort);
    userForm->addRow(GetString(54039, QStringLiteral("Trailer:")), txtTrailer);
    userForm->addRow(GetString(54040, QStringLiteral("Bemerkung:")), txtBemerkung);
    userGrid->addWidget(fraBenutzer, 0, 0, 2, 1);

    auto *fraVerleih = new QGroupBox(GetString(54041, QStringLiteral("Verliehen:")), userTab);
    auto *lendForm = new QFormLayout(fraVerleih);
    lblVerliehenAn = new QLabel(fraVerleih);
    lblVerliehenAm = new QLabel(fraVerleih);
    lblVerliehenBis = new QLabel(fraVerleih);
    lendForm->addRow(GetString(54042, QStringLiteral("an:")), lblVerliehenAn);
    lendForm->addRow(GetString(54043, QStringLiteral("am:")), lblVerliehenAm);
    lendForm->addRow(GetString(54044, QStringLiteral("bis:")), lblVerliehenBis);
    userGrid->addWidget(fraVerleih, 0, 1);

    auto *fraCover = new QGroupBox(GetString(54045, QStringLiteral("Coververknüpfung:")), userTab);
    auto *coverLayout = new QVBoxLayout(fraCover);
    lblCovereintrag = new QLabel(fraCover);
    lblCovereintrag->setObjectName(QStringLiteral("lblCovereintrag"));
    coverLayout->addWidget(lblCovereintrag);
    userGrid->addWidget(fraCover, 1, 1);

    auto *fraBewertung = new QGroupBox(GetString(54046, QStringLiteral("Bewertung:")), userTab);
    auto *rateForm = new QGridLayout(fraBewertung);
    // bar and unit refer to the members passed in, not to locals. The assignments therefore set
    // those members, and the handler's captures by reference remain valid after buildUi has
    // returned.
    auto rating = [&](int row, int number, const char *german, DVDRatingBar *&bar, QLabel *&unit) {
        bar = new DVDRatingBar(fraBewertung);
        bar->setRange(0, 100);
        bar->setTextVisible(false);
        unit = new QLabel(QStringLiteral("0 %"), fraBewertung);
        rateForm->addWidget(new QLabel(GetString(number, QString::fromUtf8(german)), fraBewertung),
                            row, 0);
        rateForm->addWidget(bar, row, 1);
        rateForm->addWidget(unit, row, 2);
        connect(bar, &DVDRatingBar::ratingClicked, this, [this, &bar, &unit](int value) {
            // EnableDetails sets this flag, for instance for a write-protected entry, whose
            // ratings must not change by a click.
            if (mblnDetailsLocked)
                return;
            setRating(bar, unit, value);
        });
    };
    rating(0, 54047, "Film:", prgBewertungFilm, lblBewertungFilmEinheit);
    rating(1, 54048, "Bild:", prgBewertungBild, lblBewertungBildEinheit);
    rating(2, 54049, "Ton:", prgBewertungTon, lblBewertungTonEinheit);
    rating(3, 54050, "Extras:", prgBewertungExtras, lblBewertungExtrasEinheit);
    userGrid->addWidget(fraBewertung, 2, 0, 1, 2);
    tabDetails->addTab(userTab, GetString(54051, QStringLiteral("Persönliche Details")));

    auto *gridHolder = new QWidget(splitter);
    auto *gridLayout = new QGridLayout(gridHolder);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // The grid already exists here and is moved into the holder, where it shares one cell with the
    // label for an empty list.
    m_grid->setParent(gridHolder);
    gridLayout->addWidget(m_grid, 0, 0);
    lblNoEntriesFound = new QLabel(gridHolder);
    lblNoEntriesFound->setObjectName(QStringLiteral("lblNoEntriesFound"));
    lblNoEntriesFound->setAlignment(Qt::AlignCenter);
    // The label lies in the same cell as the grid, so mouse events are passed through to what is
    // below it.
    lblNoEntriesFound->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblNoEntriesFound->setText(
        GetString(821, QStringLiteral("Keine Datensätze für gewähltes Modul / Filter vorhanden")));
    gridLayout->addWidget(lblNoEntriesFound, 0, 0);
    splitter->addWidget(tabDetails);
    splitter->addWidget(gridHolder);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    outer->addWidget(splitter, 1);

    mnuDVDGrid = new QMenu(this);
    mnuDVDGrid->setObjectName(QStringLiteral("mnuDVDGrid"));
    mnuVideoDVDEdit = mnuDVDGrid->addAction(GetString(54052, QStringLiteral("DVD-Daten bearbeiten")));
    mnuVideoDVDEdit->setObjectName(QStringLiteral("mnuVideoDVDEdit"));
    connect(mnuVideoDVDEdit, &QAction::triggered, this, [this] { ShowEditMode(); });
    mnuVideoBrenvikQuery =
        mnuDVDGrid->addAction(GetString(54058, QStringLiteral("DVD-Daten aktualisieren")));
    mnuVideoBrenvikQuery->setObjectName(QStringLiteral("mnuVideoBrenvikQuery"));
    connect(mnuVideoBrenvikQuery, &QAction::triggered, this, [this] { mnuVideoBrenvikQuery_Click(); });
    mnuDVDGrid->addSeparator();
    mnuDVDGridVerwalten =
        mnuDVDGrid->addMenu(GetString(54059, QStringLiteral("DVD zur Verwaltung hinzufügen")));
    mnuDVDGridVerwalten->setObjectName(QStringLiteral("mnuDVDGridVerwalten"));
    const QString statuses[] = {GetString(54060, QStringLiteral("In Besitz")),
                                GetString(54061, QStringLiteral("Bestellt")),
                                GetString(54062, QStringLiteral("Auf Wunschliste"))};
    // The position in this array is what the click handler gets; it turns 0, 1 and 2 into the
    // status numbers 1, 2 and 3. The order of the texts must therefore stay as it is.
    for (int i = 0; i < 3; ++i) {
        mnuDVDGridVerwaltenStatus[i] = mnuDVDGridVerwalten->addAction(
            GetString(54063, QStringLiteral("mit Status ")) + QLatin1Char('"') + statuses[i] +
            QLatin1Char('"'));
        mnuDVDGridVerwaltenStatus[i]->setObjectName(
            QStringLiteral("mnuDVDGridVerwaltenStatus_%1").arg(i));
        connect(mnuDVDGridVerwaltenStatus[i], &QAction::triggered, this,
                [this, i] { mnuDVDGridVerwaltenStatus_Click(i); });
    }
    // The entries apply to the row under the menu: they are enabled only
    // while it is open over one.
    for (QAction *a : mnuDVDGrid->actions())
        a->setEnabled(false);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position relative to its viewport, so the viewport and not the
    // grid maps it to the screen. Mapping by the grid would shift it by the height of the header.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        flgDVDArchiv_MouseDown(m_grid->viewport()->mapToGlobal(pos));
    });
    connect(mnuDVDGrid, &QMenu::aboutToHide, this, [this] {
        // Triggered entries run after the menu hides; disable them later.
        QMetaObject::invokeMethod(this, [this] {
            for (QAction *a : mnuDVDGrid->actions())
                a->setEnabled(false);
            // These sit in the submenu and are not among the actions of mnuDVDGrid, so they need a
            // loop of their own.
            for (QAction *a : mnuDVDGridVerwaltenStatus)
                a->setEnabled(false);
        }, Qt::QueuedConnection);
    });
    connect(cmdFinishEdit, &QPushButton::clicked, this, [this] { cmdFinishEdit_Click(); });
}

// Shows a rating in the bar and its label, and copies it into the entry when it comes from the
// user. fillUserControls and ClearDetails call it under m_filling, where it returns before the
// copy; otherwise merely showing an entry would mark it as changed.
void ctlDVDArchiv::setRating(DVDRatingBar *bar, QLabel *unit, int value)
{
    bar->setValue(value);
    unit->setText(QString::number(value) + QStringLiteral(" %"));
    if (m_filling)
        return;
    // The bar itself tells which field is meant; what is not one of the first three is the rating
    // of the extras.
    if (bar == prgBewertungFilm)
        mudtCurrentEntry.bytBewertung = value;
    else if (bar == prgBewertungBild)
        mudtCurrentEntry.bytBildqualität = value;
    else if (bar == prgBewertungTon)
        mudtCurrentEntry.bytTonqualität = value;
    else
        mudtCurrentEntry.bytBewertungExtras = value;
    mblnDataChanged = true;
}

// Each box copies what the user types into the loaded entry and marks it
// changed; boxes filled by the program run under m_filling and copy nothing.
void ctlDVDArchiv::connectEditHandlers()
{
    struct TextBinding
    {
        QLineEdit *box;
        QString DVDArchivEntry::*member;
    };
    // Year, region code and release date are not in this table, because their text is checked
    // first, by handlers of their own further down.
    const TextBinding lines[] = {
        {txtTitel, &DVDArchivEntry::strTitel},
        {txtOriginaltitel, &DVDArchivEntry::strOriginaltitel},
        {txtGenre, &DVDArchivEntry::strGenre},
        {txtFSK, &DVDArchivEntry::strFSK},
        {txtEAN, &DVDArchivEntry::strEAN},
        {txtSprachen, &DVDArchivEntry::strSprachen},
        {txtUntertitel, &DVDArchivEntry::strUntertitel},
        {txtLand, &DVDArchivEntry::strLand},
        {txtRegie, &DVDArchivEntry::strRegie},
        {txtFirma, &DVDArchivEntry::strStudio},
        {txtBildformate, &DVDArchivEntry::strBildformate},
        {txtTonformate, &DVDArchivEntry::strTonformate},
        {txtDVDTyp, &DVDArchivEntry::strDVDTyp},
        {txtVerpackung, &DVDArchivEntry::strVerpackung},
        {txtMedium, &DVDArchivEntry::strMedium},
        {txtInfoLink, &DVDArchivEntry::strInfoLink},
        {txtTrailer, &DVDArchivEntry::strTrailer},
    };
    for (const TextBinding &b : lines) {
        // Copied out of the table, because the handler lives on after the table and the loop
        // variable are gone.
        QString DVDArchivEntry::*member = b.member;
        connect(b.box, &QLineEdit::textChanged, this, [this, member](const QString &text) {
            if (m_filling)
                return;
            mudtCurrentEntry.*member = text;
            mblnDataChanged = true;
        });
    }
    struct MemoBinding
    {
        QPlainTextEdit *box;
        QString DVDArchivEntry::*member;
    };
    const MemoBinding memos[] = {
        {txtInhalt, &DVDArchivEntry::strInhalt},
        {txtExtras, &DVDArchivEntry::strExtras},
        {txtSchauspieler, &DVDArchivEntry::strSchauspieler},
        {txtBemerkung, &DVDArchivEntry::strBemerkung},
    };
    for (const MemoBinding &b : memos) {
        QString DVDArchivEntry::*member = b.member;
        // This signal carries no text, so the handler needs the box itself to read it.
        QPlainTextEdit *box = b.box;
        connect(box, &QPlainTextEdit::textChanged, this, [this, member, box] {
            if (m_filling)
                return;
            mudtCurrentEntry.*member = box->toPlainText();
            mblnDataChanged = true;
        });
    }
    // Numbers: only digits are taken; anything else is refused with the
    // whole-number message and the box goes back to the stored value.
    auto numberBox = [this](QLineEdit *box, qint32 DVDArchivEntry::*member) {
        connect(box, &QLineEdit::textChanged, this, [this, box, member](const QString &text) {
            if (m_filling)
                return;
            bool ok = true;
            // An empty box counts as 0, and a stored 0 is put back as an empty box. toInt refuses
            // letters, fractions and numbers beyond 32 bits, such as 12a or 3000000000; the second
            // test catches negative ones.
            const qint32 value = text.isEmpty() ? 0 : text.toInt(&ok);
            if (!ok || value < 0) {
                Services::messages().show(GetString(
                    822, QStringLiteral("Der von Ihnen eingegebene Wert ist falsch. Dieses Feld "
                                        "muss eine Ganzzahl ohne Komma oder Punkt sein.")));
                // Without the blocker, setText would raise textChanged and run this handler again
                // for the restored value.
                const QSignalBlocker block(box);
                box->setText(mudtCurrentEntry.*member ? QString::number(mudtCurrentEntry.*member)
                                                      : QString());
                return;
            }
            mudtCurrentEntry.*member = value;
            mblnDataChanged = true;
        });
    };
    numberBox(txtLänge, &DVDArchivEntry::lngLänge);
    numberBox(txtDVDAnzahl, &DVDArchivEntry::bytDVDAnzahl);
    numberBox(txtFilmNr, &DVDArchivEntry::lngFilmNr);
    connect(txtJahr, &QLineEdit::editingFinished, this, [this] {
        // The year is checked on leaving the box, as its first three digits would fail while
        // typing. The signal also comes when nothing was changed, and the comparison keeps that
        // from marking the entry.
        if (m_filling || txtJahr->text() == mudtCurrentEntry.strJahr)
            return;
        const QString text = txtJahr->text().trimmed();
        bool ok = true;
        if (!text.isEmpty())
            text.toInt(&ok);
        // An empty year is allowed; 2007 passes, while 207 and 20a7 are refused and replaced by
        // the stored year.
        if (!ok || (!text.isEmpty() && text.size() != 4)) {
            Services::messages().show(GetString(
                54053, QStringLiteral("Bitte geben Sie das Jahr vierstellig ein (z.B. 2007).")));
            const QSignalBlocker block(txtJahr);
            txtJahr->setText(mudtCurrentEntry.strJahr);
            return;
        }
        mudtCurrentEntry.strJahr = text;
        mblnDataChanged = true;
    });
    // A region code is one character: the numbers of the DVD regions and
    // the letters of the disc regions. What was stored stays as it is.
    connect(txtRegionalcode, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_filling)
            return;
        // A small letter is accepted and stored as a capital, while the box keeps showing what was
        // typed.
        const QString t = text.toUpper();
        const bool ok = t.isEmpty() || (t.size() == 1 && (t.at(0).isDigit() ||
                                                          QStringLiteral("ABC").contains(t.at(0))));
        if (!ok) {
            Services::messages().show(GetString(
                54054, QStringLiteral("Der Regionalcode ist eine Ziffer von 0 bis 8 oder einer "
                                      "der Buchstaben A, B oder C.")));
            const QSignalBlocker block(txtRegionalcode);
            txtRegionalcode->setText(mudtCurrentEntry.strRegionalcode);
            return;
        }
        mudtCurrentEntry.strRegionalcode = t;
        mblnDataChanged = true;
    });
    // The release date is stored in the data layer's form; only a complete
    // date of the user's format (or an empty box) reaches the entry.
    connect(txtDVDVö, &QLineEdit::editingFinished, this, [this] {
        if (m_filling)
            return;
        bool ok = true;
        // The entry holds the date in ISO form and the box in the user's format, so the two have
        // to be converted and cannot be compared directly.
        const QString iso =
            DVDArchivStore::isoFromUserDate(txtDVDVö->text(), mstrShortDateFormat, &ok);
        if (!ok) {
            Services::messages().show(
                GetString(54055, QStringLiteral("Bitte geben Sie ein vollständiges Datum ein: ")) +
                mstrShortDateFormat);
            const QSignalBlocker block(txtDVDVö);
            txtDVDVö->setText(
                DVDArchivStore::userDateFromIso(mudtCurrentEntry.strDVDVö, mstrShortDateFormat));
            return;
        }
        // Leaving the box without a change gives the same ISO text and does not mark the entry.
        if (iso != mudtCurrentEntry.strDVDVö) {
            mudtCurrentEntry.strDVDVö = iso;
            mblnDataChanged = true;
        }
    });
    connect(chkIndiziert, &QCheckBox::toggled, this, [this](bool checked) {
        if (m_filling)
            return;
        mudtCurrentEntry.blnIndiziert = checked;
        mblnDataChanged = true;
    });
    connect(cboStatus, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling)
            return;
        // The entry keeps the status as text, not as a list position; no selection is stored as
        // empty text.
        mudtCurrentEntry.strBesitzstatus = index < 0 ? QString() : cboStatus->itemText(index);
        mblnDataChanged = true;
    });
    connect(cboStandort, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (m_filling)
            return;
        // Follows the edit text, which covers both typing and picking from the list.
        mudtCurrentEntry.strStandort = text;
        mblnDataChanged = true;
    });
    connect(chkSchreibschutz, &QCheckBox::toggled, this, [this](bool checked) {
        if (m_filling)
            return;
        // The flag is set before CheckSchreibschutz, which reads it from the entry and locks or
        // frees the panel at once. In the database it changes with the next save.
        mudtCurrentEntry.blnSchreibgeschützt = checked;
        mblnDataChanged = true;
        CheckSchreibschutz(false);
    });
}

// ------------------------------------------------------------------ life cycle

QString ctlDVDArchiv::connection() const
{
    // Decides which database the grid and the loads use. The mode flag must therefore be set
    // before this is asked during a switch.
    return mblnIsMyDVDArea ? g_conMainDB : archiveConnectionName();
}

// Gives an empty name while the connection is not registered, which callers take as a sign that
// the archive still has to be opened. The test is for the registered name and does not tell
// whether the database behind it is open.
QString ctlDVDArchiv::DVDArchivConnection() const
{
    return QSqlDatabase::contains(archiveConnectionName()) ? archiveConnectionName() : QString();
}

// Without a user object the module counts as active.
bool ctlDVDArchiv::moduleIsActive() const
{
    return !g_objUser || g_objUser->DVDArchivIsActive();
}

QString ctlDVDArchiv::countStatement() const
{
    return QStringLiteral("SELECT COUNT(ID) AS [Counted] FROM tblDVDArchivMain");
}

// Reports how many entries the table holds and how many the current filter lists. Rows() counts
// one more than the entries, hence the minus 1 here and the tests for fewer than 2 rows elsewhere.
// With the module off, or the archive not connected, both counts stay 0.
void ctlDVDArchiv::GetMyEntryCounts()
{
    qint32 all = 0;
    qint32 current = 0;
    if (moduleIsActive() && (mblnIsMyDVDArea || !DVDArchivConnection().isEmpty())) {
        QString value;
        ErrPair err;
        if (DVDArchivStore::readFirstValue(connection(), countStatement(), value, err))
            all = value.toInt();
        current = Rows() - 1;
    }
    emit CurrentEntryCount(all, current);
}

// Turns the archive off in the user's settings and forgets its path. Once the module is turned on
// again, InitDBConnection finds no path and asks for the file.
void ctlDVDArchiv::switchedOff()
{
    if (g_objUser) {
        g_objUser->setDVDArchivDBPath(QString());
        g_objUser->setDVDArchivIsActive(false);
    }
}

// Opens the archive file and lets it through only when it fits this program: it finds the path or
// asks for it, opens the file, converts an older version and compares the language. Reasons the
// user has been told about switch the module off. Failures of the database engine go through
// engineFailure, which logs them and leaves the module on, so a later attempt can use the same
// path.
bool ctlDVDArchiv::InitDBConnection(ErrPair &err)
{
    using Icon = MessageService::Icon;
    MessageService &box = Services::messages();
    // Closed first, since the same name is registered again for the file opened below.
    DbFiles::closeConnection(archiveConnectionName());
    pump();
    QString path = g_objUser ? g_objUser->DVDArchivDBPath() : QString();
    if (path.isEmpty() || !QFile::exists(path)) {
        box.show(GetString(1021, QStringLiteral("Die DVD-Archiv - Datenbank wurde nicht gefunden.")) +
                     QStringLiteral("\n\n") +
                     GetString(1022, QStringLiteral("Bitte wählen Sie diese im folgenden "
                                                    "Datei-Auswahldialog aus.")),
                 Icon::Critical);
        const QString title = GetString(1023, QStringLiteral("DVD-Archiv - Datenbank auswählen"));
        const QString filter =
            GetString(1024, QStringLiteral("DVD-Archiv Datenbank (DVD-Archiv.db)")) +
            QStringLiteral(" (DVD-Archiv.db)");
        const QString chosen =
            g_fileChooser
                ? g_fileChooser(this, title, filter, AppFolders::FileKind::Catalogue)
                : QFileDialog::getOpenFileName(
                      this, title,
                      AppFolders::dialogStartFolder(AppFolders::FileKind::Catalogue, path), filter);
        AppFolders::rememberFolder(AppFolders::FileKind::Catalogue, chosen);
        if (chosen.isEmpty()) {
            box.show(GetString(1039, QStringLiteral("Sie haben keine DVD-Archiv Datenbank "
                                                    "ausgewählt und der alte Pfad ist nichtmehr "
                                                    "gültig.")) +
                         QStringLiteral("\n") +
                         GetString(1040, QStringLiteral("Die Datenbank kann nicht geöffnet werden "
                                                        "und das DVD-Archiv wird daher "
                                                        "deaktiviert.")),
                     Icon::Critical);
            switchedOff();
            // The number 0 marks the cancelled dialog as no error, so InitWithValues shows the
            // switched-off view instead of reporting a failure.
            err.lngErrNo = 0;
            err.strErrDescr = Krondel::errorText(QStringLiteral("Cancel was selected."), Module,
                                                 QStringLiteral("Function"),
                                                 QStringLiteral("InitDBConnection"));
            return false;
        }
        // The new path is stored before the file is checked; the checks below that switch the
        // module off empty it again.
        path = chosen;
        if (g_objUser)
            g_objUser->setDVDArchivDBPath(path);
    }
    // Logs the failure and passes it on with a number of at least GeneralFailure's when none was
    // given, because the caller takes only numbers from 1 up as an error.
    auto engineFailure = [&](const ErrPair &e) {
        err.lngErrNo = e.lngErrNo ? e.lngErrNo : DbError::GeneralFailure;
        err.strErrDescr = Krondel::errorText(e.strErrDescr, Module, QStringLiteral("Function"),
                                             QStringLiteral("InitDBConnection"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    };
    ErrPair e;
    if (!DbFiles::openConnection(archiveConnectionName(), path, DbFiles::Kind::DVDArchiv, e))
        return engineFailure(e);
    pump();
    QString version;
    if (!DVDArchivStore::readFirstValue(archiveConnectionName(),
                                        QStringLiteral("SELECT Version from tblVersion"), version,
                                        e))
        return engineFailure(e);
    pump();
    const QString program = g_programVersion;
    bool comparable = false;
    // Tells how the program stands to the file: above 0 the file is older and gets converted,
    // below 0 it is newer and is refused, and at 0 they match. comparable has to be looked at
    // first, as order means nothing for a version that cannot be read.
    const int order = DbVersion::compare(program, version, &comparable);
    const QString conversionFailed =
        GetString(1030, QStringLiteral("Es ist ein Problem beim Konvertieren der DVD-Archiv "
                                       "Datenbank aufgetreten.")) +
        QStringLiteral("\n") +
        GetString(1031, QStringLiteral("Die aktuelle Version von Tavlin kann das DVD-Archiv "
                                       "daher nicht laden und deaktiviert dieses!"));
    if (!comparable) {
        // No step knows a file without a readable version.
        box.show(conversionFailed, Icon::Information);
        switchedOff();
        return false;
    }
    if (order < 0) {
        box.show(GetString(1034, QStringLiteral("Sie haben eine neuere Version der DVD-Archiv "
                                                "Datenbank (V")) +
                     version +
                     GetString(1035, QStringLiteral("), welche nicht mit Ihrer installierten "
                                                    "Tavlin - Version (")) +
                     program + GetString(1036, QStringLiteral(") kompatibel ist! ")) +
                     GetString(1037, QStringLiteral("Möglicherweise hatten Sie vorher eine "
                                                    "aktuellere Version von Tavlin installiert, "
                                                    "und nun wieder auf eine ältere Version "
                                                    "gewechselt.")) +
                     QStringLiteral("\n\n") +
                     GetString(1038, QStringLiteral("Bitte installieren Sie wieder die neueste "
                                                    "Version von Tavlin!")),
                 Icon::Information);
        switchedOff();
        return false;
    }
    if (order > 0) {
        const auto answer = box.show(
            GetString(1025, QStringLiteral("Sie haben eine neue Version von Tavlin installiert "
                                           "(V")) +
                program + GetString(1026, QStringLiteral(").")) + QStringLiteral("\n") +
                GetString(1027, QStringLiteral("Dies erfordert nun eine Konvertierung Ihrer "
                                               "DVD-Archiv Datenbank (V")) +
                version + GetString(1028, QStringLiteral(")!")) + QStringLiteral("\n\n") +
                GetString(1029, QStringLiteral("Drücken Sie Ja um Ihre DVD-Archiv Datenbank zur "
                                               "aktuellen Version zu konvertieren.")),
            Icon::None, MessageService::Buttons::YesNo);
        if (answer != MessageService::Answer::Yes) {
            box.show(GetString(1032, QStringLiteral("Sie haben die Konvertierung Ihrer DVD-Archiv "
                                                    "Datenbank abgebrochen.")) +
                         QStringLiteral("\n") +
                         GetString(1033, QStringLiteral("Die aktuelle Version von Tavlin kann das "
                                                        "DVD-Archiv daher nicht laden und "
                                                        "deaktiviert dieses!")),
                     Icon::Information);
            switchedOff();
            return false;
        }
        DBMigrator migrator;
        // The connection opened above is fetched without opening it anew.
        QSqlDatabase db = QSqlDatabase::database(archiveConnectionName(), false);
        // Each round picks the step that fits the current version, and the step moves version on:
        // a 2.3 file under program version 2.5 runs the 2.4 step and then the 2.5 step. For a new
        // version, add its step to this chain.
        while (!DbVersion::same(version, program)) {
            const QString before = version;
            ErrPair stepErr;
            bool ok = false;
            if (DbVersion::same(version, QStringLiteral("2.0")))
                ok = migrator.MigrationDVDArchivDB2_1(version, db, stepErr);
            else if (DbVersion::same(version, QStringLiteral("2.1")))
                ok = migrator.MigrationDVDArchivDB2_2(version, db, stepErr);
            else if (DbVersion::same(version, QStringLiteral("2.2")))
                ok = migrator.MigrationDVDArchivDB2_3(version, db, stepErr);
            else if (DbVersion::same(version, QStringLiteral("2.3")))
                ok = migrator.MigrationDVDArchivDB2_4(version, db, stepErr);
            else if (DbVersion::same(version, QStringLiteral("2.4")))
                ok = migrator.MigrationDVDArchivDB2_5(version, db, stepErr);
            // A version without a step, or a step that did not move on,
            // ends the conversion instead of looping.
            if (!ok || DbVersion::same(before, version)) {
                box.show(conversionFailed, Icon::Information);
                switchedOff();
                // An error of the step goes on to the caller; without one, the caller sees just
                // the switched-off module.
                if (stepErr.isSet())
                    err = stepErr;
                return false;
            }
        }
    }
    QString language;
    if (!DVDArchivStore::readFirstValue(archiveConnectionName(),
                                        QStringLiteral("SELECT [Language] from tblVersion"),
                                        language, e))
        return engineFailure(e);
    pump();
    // Compared without regard to case, so "de" and "DE" match.
    if (language.compare(g_strDBLanguage, Qt::CaseInsensitive) != 0) {
        box.show(GetString(1262, QStringLiteral("Die Sprachversion Ihrer DVD-Archiv Datenbank (")) +
                     language +
                     GetString(1263, QStringLiteral(") unterscheidet sich von der "
                                                    "Anwendungsdatenbank (")) +
                     g_strDBLanguage + GetString(1264, QStringLiteral(").")) +
                     QStringLiteral("\n") +
                     GetString(1265, QStringLiteral("Tavlin kann nur identische Sprachversionen "
                                                    "der Datenbanken laden.")) +
                     QStringLiteral("\n\n") +
                     GetString(1266, QStringLiteral("Das DVD-Archiv kann daher nicht geladen "
                                                    "werden und wird deaktiviert!")),
                 Icon::Information);
        switchedOff();
        return false;
    }
    return true;
}

// Switches the view to a mode and a filter. The steps build on each other: save and remember what
// the old mode showed, change the mode, connect if needed, open the grid, and then restore widths,
// sorting and the last row. A module that is switched off, without an error number, still returns
// true with a message in place of the list; false stands for a connection or query that failed.
bool ctlDVDArchiv::InitWithValues(const QString &strSQLStatement, const QVariantList &values,
                                  ErrPair &err, bool blnDoNotUseBaseSort,
                                  bool blnDoNotRestartDBConnection, bool blnIsMyDVDArea)
{
    err.clear();
    mblnInitDone = true;
    // Remember where the user was in the mode being left.
    if (m_gridOpen) {
        // Has to run while mblnIsMyDVDArea still names the mode being left, because
        // SaveCurrentData writes in My DVDs and returns at once in the archive.
        if (mblnDataChanged) {
            pump();
            SaveCurrentData(false);
        }
        // Without a loaded entry this gives 0, which stands for no remembered row further down.
        const qint32 id = mstrCurrentID.toInt();
        // The sort column is remembered by its header text and looked up again by name, so it is
        // found wherever the next statement puts it. Columns from 1 up count; anything lower means
        // unsorted.
        const QString sortHeader =
            mlngSortCol > 0 ? m_model->headerData(mlngSortCol, Qt::Horizontal).toString()
                            : QString();
        if (mblnIsMyDVDArea) {
            mlngLastMyDVDID = id;
            mstrSortColMyDVDs = sortHeader;
        } else {
            mlngLastArchivID = id;
            mstrSortColArchiv = sortHeader;
        }
        closeGrid();
        m_gridOpen = false;
    }
    // From here on connection(), loads and saves refer to the new mode.
    mblnIsMyDVDArea = blnIsMyDVDArea;
    ClearDetails();
    ctlOrvaneHeader->setFormTitle(
        mblnIsMyDVDArea ? GetString(1013, QStringLiteral("DVD-Verwaltung"))
                        : GetString(1015, QStringLiteral("DVD-Archiv")));
    ctlOrvaneHeader->setFormDescription(
        mblnIsMyDVDArea
            ? GetString(1014, QStringLiteral(
                                  "Hier verwalten und organisieren Sie Ihre eigene DVD-Sammlung."))
            : GetString(1016, QStringLiteral("Im DVD-Archiv stehen Ihnen alle aktuell verfügbaren "
                                             "DVDs zur Verfügung.")));
    // Tab 1 holds the personal details, which exist for the user's own DVDs only.
    tabDetails->setTabVisible(1, mblnIsMyDVDArea);
    chkSchreibschutz->setVisible(mblnIsMyDVDArea);

    bool result = true;
    bool active = moduleIsActive();
    // My DVDs live in the main database and need no archive file. For the archive the connection
    // is renewed, unless the caller asks to keep it and there is one to keep.
    if (active && !mblnIsMyDVDArea &&
        (!blnDoNotRestartDBConnection || DVDArchivConnection().isEmpty())) {
        ErrPair connErr;
        if (!InitDBConnection(connErr)) {
            active = false;
            // An error number makes the whole call fail. Without one the user already knows the
            // reason, and the view just appears as switched off.
            if (connErr.lngErrNo >= 1) {
                err = connErr;
                result = false;
            }
        }
    }
    // The setting is asked again, as events were handled while the connection was set up.
    if (!active || !moduleIsActive()) {
        closeGrid();
        lblNoEntriesFound->setText(GetString(
            54056,
            QStringLiteral("DVD-Archiv wurde deaktiviert. Aktivierung in Einstellungen möglich.")));
        lblNoEntriesFound->show();
        EnableDetails(false);
        bool enabled = false;
        emit MyDVDDetailsEnabled(enabled);
        bool state = false;
        emit DisableTreeAndRegister(state);
        return result;
    }
    lblNoEntriesFound->setText(
        GetString(821, QStringLiteral("Keine Datensätze für gewähltes Modul / Filter vorhanden")));
    // Opening My DVDs records this view as the one that manages the user's DVDs. enableGridMenu
    // and the status entries of the menu go by that setting.
    if (mblnIsMyDVDArea && g_objUser)
        g_objUser->setDVDArchivManagesDVDModule(1);

    QString sql = strSQLStatement;
    if (sql.trimmed().isEmpty())
        sql = QStringLiteral("SELECT * FROM DVDArchivMain");
    if (!openGrid(connection(), sql, values, err)) {
        if (err.lngErrNo == DbError::MissingParameter) {
            // A filter of My DVDs run on the archive names a column it lacks:
            // the user is told where to run it; nothing went wrong.
            Services::messages().show(
                GetString(1019, QStringLiteral("Der aktuell gewählte Filter kann nur in der "
                                               "DVD-Verwaltung ausgeführt werden.")) +
                    QStringLiteral("\n\n") +
                    GetString(1020, QStringLiteral("Wechseln Sie über den Filterbaum-Eintrag "
                                                   "\"Meine DVDs\" zur Verwaltung und führen "
                                                   "Sie den Filter dort erneut aus!")),
                MessageService::Icon::Information, MessageService::Buttons::Ok,
                QStringLiteral("Tavlin V2"));
        } else {
            logFailure(err, QStringLiteral("Function"), QStringLiteral("Init"));
        }
        err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Function"),
                                             QStringLiteral("Init"));
        EnableDetails(false);
        lblNoEntriesFound->setVisible(true);
        bool enabled = mblnIsMyDVDArea;
        emit MyDVDDetailsEnabled(enabled);
        bool state = true;
        emit DisableTreeAndRegister(state);
        return false;
    }
    // Set once the query has opened. Saving the widths, closing the grid and the wait in
    // showMyDVDsUnfiltered go by this flag.
    m_gridOpen = true;
    // The lists must be filled before a row is selected, since fillUserControls looks up the
    // status and the location in them.
    loadLookupLists();
    GridColWidth widths;
    ErrPair ignored;
    widths.GetColWidth(m_grid, QStringLiteral("tblDVDArchivCols"), ignored, mblnIsMyDVDArea);
    fitHeaders();
    // The free width can be shared out only when the viewport has its real size. While the grid is
    // hidden the flag stays set, and showEvent does the work later.
    m_fillWidthPending = true;
    if (m_grid->isVisible())
        fillGridWidth();
    pump();
    // blnDoNotUseBaseSort keeps the column the user last sorted this mode by; otherwise the one
    // from the user's settings is taken.
    const QString sortName =
        blnDoNotUseBaseSort ? (mblnIsMyDVDArea ? mstrSortColMyDVDs : mstrSortColArchiv)
                            : (g_objUser ? g_objUser->SortColDVDArchivView() : QString());
    mlngSortCol = GetColPosFromName(sortName, m_grid);
    mlngSortColSel = mlngSortCol;
    RestoreGridSort();
    pump();
    // Row 1 is the first entry and serves when no entry is remembered for this mode.
    qint32 row = 1;
    const qint32 lastID = mblnIsMyDVDArea ? mlngLastMyDVDID : mlngLastArchivID;
    if (lastID != 0)
        GetRowFromID(row, QString::number(lastID));
    SelSpezificRow(row);
    lblNoEntriesFound->setVisible(Rows() < 2);
    bool enabled = mblnIsMyDVDArea;
    emit MyDVDDetailsEnabled(enabled);
    bool state = true;
    emit DisableTreeAndRegister(state);
    return result;
}

// Closes the grid and the archive connection. In the normal case the widths and a pending change
// are saved first, while the grid is still open. After an unexpected end the change and the
// unsaved lending are dropped, so nothing is written to a database that may be gone.
bool ctlDVDArchiv::Terminate(bool blnIsUnexpectedTerminate, ErrPair &err)
{
    err.clear();
    if (blnIsUnexpectedTerminate) {
        mblnDataChanged = false;
        mobjNewVerleihManager.reset();
    }
    if (m_gridOpen) {
        if (!blnIsUnexpectedTerminate) {
            SaveGridColWidth();
            if (mblnDataChanged)
                SaveCurrentData(false);
        }
        closeGrid();
        m_gridOpen = false;
    }
    DbFiles::closeConnection(archiveConnectionName());
    mstrCurrentID.clear();
    pump();
    return true;
}

// Stores the widths under the same table name and mode flag that InitWithValues reads them with,
// so it belongs before a change of mode. Without an open grid there are no columns to store.
void ctlDVDArchiv::SaveGridColWidth()
{
    if (!m_gridOpen)
        return;
    GridColWidth widths;
    pump();
    ErrPair ignored;
    widths.SetColWidth(m_grid, QStringLiteral("tblDVDArchivCols"), ignored, mblnIsMyDVDArea);
}

void ctlDVDArchiv::loadLookupLists()
{
    // m_filling holds back this view's handlers, and the blockers hold back the signals of the two
    // boxes, because clearing and filling them changes their current entry several times.
    m_filling = true;
    {
        const QSignalBlocker a(cboStatus);
        const QSignalBlocker b(cboStandort);
        cboStatus->clear();
        cboStandort->clear();
        // Both lists stay empty in the archive, which has no personal data.
        if (mblnIsMyDVDArea) {
            cboStatus->addItems(DVDArchivStore::listValues(
                g_conMainDB, QStringLiteral("tblBesitzstatus"), QStringLiteral("Besitzstatus")));
            cboStandort->addItems(DVDArchivStore::listValues(
                g_conMainDB, QStringLiteral("tblDVDArchivStandort"), QStringLiteral("Standort")));
        }
        // A combo box that was empty selects its first item when items are added. Without this
        // reset an entry would seem to have a status it does not have; fillUserControls sets the
        // right one.
        cboStatus->setCurrentIndex(-1);
        cboStandort->setCurrentIndex(-1);
    }
    m_filling = false;
}

// ------------------------------------------------------------------ loading

void ctlDVDArchiv::loadFailed(const ErrPair &err)
{
    logFailure(err, QStringLiteral("Sub"), QStringLiteral("flgDVDArchiv_RowColChange"));
}

bool ctlDVDArchiv::loadEntry(const QString &strID, ErrPair &err)
{
    return LoadCurrentData(strID, err);
}

// Brings the entry strID into the panel. A pending change of the entry being left is saved first;
// then the row is read, and mudtCurrentEntry and mstrCurrentID are replaced together. True is also
// returned when the panel deliberately keeps its entry, for example because the change could not
// be saved. False means that the row could not be read and the panel has been emptied.
bool ctlDVDArchiv::LoadCurrentData(const QString &strID, ErrPair &err)
{
    err.clear();
    // SaveCurrentData moves the grid's cursor at its end. A load started from there stops here, or
    // it would begin a second save inside the first.
    if (mblnSavingPendingEntry)
        return true;
    pump();
    // Edit mode ends while the edited entry is still the loaded one. The pending mark survives
    // this, so the save below still takes place.
    if (mblnIsMyDVDArea && editMode())
        cmdFinishEdit_Click();
    if (mblnDataChanged) {
        // Copied before the save, so that the cursor can be put back on this entry whatever
        // happens to mstrCurrentID meanwhile.
        const QString pendingID = mstrCurrentID;
        mblnSavingPendingEntry = true;
        // The grid shows the saved row; the cursor goes where the user went.
        const bool saved = SaveCurrentData(false, strID);
        mblnSavingPendingEntry = false;
        if (!saved) {
            // The change stays pending on its own entry; the cursor is set
            // back without loading (and saving) that entry once more.
            returnToUnsavedEntry(pendingID);
            return true;
        }
    }
    if (Rows() < 2)
        return true;
    // Read into a copy: when the read fails, the loaded entry is untouched, which the branch for a
    // refused read relies on.
    DVDArchivEntry entry = mudtCurrentEntry;
    if (!DVDArchivStore::load(connection(), mblnIsMyDVDArea, strID, entry, err)) {
        // Nothing of a row that could not be read reaches the panel, and no
        // later save can write into another row.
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
        mudtCurrentEntry = DVDArchivEntry();
        ClearDetails();
        EnableDetails(false);
        // A lost connection is restored by its owner. The main database is requested by signal,
        // while this view reopens the archive file itself.
        if (DbError::isConnectionLoss(err.lngErrNo)) {
            if (mblnIsMyDVDArea) {
                emit RestartDBConnection();
            } else {
                ErrPair own;
                InitDBConnection(own);
            }
        }
        return false;
    }
    mudtCurrentEntry = entry;
    // Taken from the row that was read, so the ID and the entry belong together for the next save.
    mstrCurrentID = QString::number(entry.lngID);
    // A lending begun for the previous entry must not be stored with this one.
    mobjNewVerleihManager.reset();
    SetValues();
    pump();
    // Needs the new entry in place, since its write protection decides whether the panel is
    // locked.
    CheckSchreibschutz(false);
    pump();
    return true;
}

void ctlDVDArchiv::fillGridWidth()
{
    // Columns narrower than the grid share out the empty space, so that
    // their texts are not cut beside an empty half of the grid.
    m_fillWidthPending = false;
    QHeaderView *header = m_grid->horizontalHeader();
    const int available = m_grid->viewport()->width();
    int used = 0;
    // Column 0 is left out here and in the loop below, so its width is neither counted nor
    // changed.
    for (int c = 1; c < header->count(); ++c)
        if (!header->isSectionHidden(c))
            used += header->sectionSize(c);
    // Nothing to share out when the columns already fill the grid. A sum of 0 means that no column
    // is visible, and it would be divided by below.
    if (used <= 0 || available <= used)
        return;
    int spare = available - used;
    // Each visible column gets a share in proportion to its width, starting with the last. In a
    // grid of 600 with columns of 100 and 300, the spare 200 goes as 150 to the second and 50 to
    // the first. The minimum of 1 and the cap at spare keep narrow columns from going empty-handed
    // and the total from passing the viewport.
    for (int c = header->count() - 1; c >= 1 && spare > 0; --c) {
        if (header->isSectionHidden(c))
            continue;
        // Multiplied in 64 bits, before the division, so that neither an overflow nor early
        // rounding spoils the share.
        const int extra = qMax(1, int(qint64(available - used) * header->sectionSize(c) / used));
        header->resizeSection(c, header->sectionSize(c) + qMin(extra, spare));
        spare -= qMin(extra, spare);
    }
}

// Catches up on the widths when the grid was opened while hidden. The flag is cleared by
// fillGridWidth, so widths the user changes later are not touched by the next show.
void ctlDVDArchiv::showEvent(QShowEvent *event)
{
    CategoryViewBase::showEvent(event);
    if (m_gridOpen && m_fillWidthPending)
        fillGridWidth();
}

// Builds the page of the loaded entry: the template is filled first, because the size of the cover
// is read from the finished HTML, then the cover is decoded and the page is set. The pending mark
// is cleared at the end, so a caller with unsaved changes has to keep it and set it again, as
// cmdFinishEdit_Click does.
void ctlDVDArchiv::SetValues()
{
    const QString templ = DVDArchivPage::loadTemplate(
        templateFolder(), g_objUser ? g_objUser->DVDArchivTemplate() : QString(),
        g_strDBLanguage);
    pump();
    // Dates are stored in the data layer's form and shown in the user's.
    DVDArchivEntry shown = mudtCurrentEntry;
    // Changed in the copy only; the entry itself must keep the ISO form for the save.
    shown.strDVDVö = DVDArchivStore::userDateFromIso(shown.strDVDVö, mstrShortDateFormat);
    mstrPageHtml = DVDArchivPage::fill(templ, shown, g_strDBLanguage);
    // The cover is read at the size the page shows it.
    QImage cover;
    const QByteArray &bytes = mudtCurrentEntry.bytCover;
    if (!bytes.isEmpty()) {
        // When the size of the picture cannot be told, it is decoded in full. Otherwise it is
        // scaled to what the page asks for, and an empty size leaves the cover null, so the blank
        // picture below is used.
        const QSize natural = PreviewCoverStore::sizeOf(bytes);
        if (!natural.isValid()) {
            cover.loadFromData(bytes);
        } else {
            const QSize shown = DVDArchivPage::coverSize(mstrPageHtml, natural);
            if (!shown.isEmpty())
                cover = PreviewCoverStore::scaledImage(bytes, shown, Qt::IgnoreAspectRatio);
        }
    }
    // Covers that are missing or cannot be decoded get the blank picture. Should that file be
    // missing too, one transparent pixel still gives the page a valid image.
    if (cover.isNull()) {
        cover.load(AppFolders::resourcesFolder() + QStringLiteral("/blank_cover.gif"));
        if (cover.isNull()) {
            cover = QImage(1, 1, QImage::Format_ARGB32);
            cover.fill(Qt::transparent);
        }
    }
    IEDVD->document()->addResource(QTextDocument::ImageResource, QUrl(DVDArchivPage::coverUrl()),
                                   cover);
    // At the end of edit mode the personal controls already show the pending values and are left
    // alone.
    if (mblnIsMyDVDArea && !mblnFinishingEdit)
        fillUserControls();
    // Pictures a template names by a relative path lie beside it.
    IEDVD->setSearchPaths({templateFolder()});
    IEDVD->setHtml(mstrPageHtml);
    // setHtml drops the resources of the previous document.
    IEDVD->document()->addResource(QTextDocument::ImageResource, QUrl(DVDArchivPage::coverUrl()),
                                   cover);
    pump();
    mblnDataChanged = false;
}

// Shows the personal data of the loaded entry. It all runs under m_filling, so the handlers
// neither copy the values back nor mark the entry as changed. The lending dates are just cleared
// here, and showLendingOfEntry follows once the flag is off.
void ctlDVDArchiv::fillUserControls()
{
    m_filling = true;
    const DVDArchivEntry &e = mudtCurrentEntry;
    QString an = e.strVerliehen;
    lblVerliehenAn->setText(an);
    lblVerliehenAm->clear();
    lblVerliehenBis->clear();
    // Matched without regard to case. A status that is not in the list gives -1 and shows as no
    // selection.
    cboStatus->setCurrentIndex(
        e.strBesitzstatus.isEmpty() ? -1 : cboStatus->findText(e.strBesitzstatus, Qt::MatchFixedString));
    txtErfasstAm->setText(DVDArchivStore::userDateFromIso(e.strErfasstAm, mstrShortDateFormat));
    lblCovereintrag->setText(e.strCoverName);
    setRating(prgBewertungFilm, lblBewertungFilmEinheit, e.bytBewertung);
    setRating(prgBewertungBild, lblBewertungBildEinheit, e.bytBildqualität);
    setRating(prgBewertungTon, lblBewertungTonEinheit, e.bytTonqualität);
    setRating(prgBewertungExtras, lblBewertungExtrasEinheit, e.bytBewertungExtras);
    txtBemerkung->setPlainText(e.strBemerkung);
    // The index comes first because setting it also changes the edit text. The text set afterwards
    // keeps the stored spelling, and shows a location the list does not hold.
    cboStandort->setCurrentIndex(cboStandort->findText(e.strStandort, Qt::MatchFixedString));
    cboStandort->setEditText(e.strStandort);
    txtTrailer->setText(e.strTrailer);
    // 0 stands for no number and is shown as an empty box, in line with the handler, which reads
    // an empty box as 0.
    txtFilmNr->setText(e.lngFilmNr == 0 ? QString() : QString::number(e.lngFilmNr));
    chkSchreibschutz->setChecked(e.blnSchreibgeschützt);
    m_filling = false;
    showLendingOfEntry();
}

// ------------------------------------------------------------------ edit mode and saving

bool ctlDVDArchiv::editMode() const
{
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while
    // another tab or another view is in front, and edit mode would seem to be over.
    return !fraOuterFrame->isHidden();
}

// Copies the loaded entry into the edit boxes. Each control that belongs to the archive columns
// needs a line here and a handler in connectEditHandlers, or it would show the value of an earlier
// entry or lose what is typed.
void ctlDVDArchiv::fillEditPanel()
{
    m_filling = true;
    const DVDArchivEntry &e = mudtCurrentEntry;
    txtTitel->setText(e.strTitel);
    txtOriginaltitel->setText(e.strOriginaltitel);
    txtGenre->setText(e.strGenre);
    txtLänge->setText(QString::number(e.lngLänge));
    txtJahr->setText(e.strJahr);
    txtFSK->setText(e.strFSK);
    txtEAN->setText(e.strEAN);
    chkIndiziert->setChecked(e.blnIndiziert);
    txtInhalt->setPlainText(e.strInhalt);
    txtExtras->setPlainText(e.strExtras);
    txtSchauspieler->setPlainText(e.strSchauspieler);
    txtSprachen->setText(e.strSprachen);
    txtUntertitel->setText(e.strUntertitel);
    txtLand->setText(e.strLand);
    txtRegie->setText(e.strRegie);
    txtFirma->setText(e.strStudio);
    txtBildformate->setText(e.strBildformate);
    txtTonformate->setText(e.strTonformate);
    // What was stored is shown as it is, also where the box's own check
    // would refuse it (a region letter, a longer text).
    BoundedText::limit(txtRegionalcode, qMax(1, int(e.strRegionalcode.size())));
    txtRegionalcode->setText(e.strRegionalcode);
    txtDVDAnzahl->setText(QString::number(e.bytDVDAnzahl));
    txtDVDTyp->setText(e.strDVDTyp);
    txtDVDVö->setText(DVDArchivStore::userDateFromIso(e.strDVDVö, mstrShortDateFormat));
    txtVerpackung->setText(e.strVerpackung);
    txtMedium->setText(e.strMedium);
    txtInfoLink->setText(e.strInfoLink);
    showPreviewCover();
    m_filling = false;
}

void ctlDVDArchiv::ShowEditMode()
{
    // Archive entries cannot be edited, and without a loaded entry there is no row to write to.
    if (!mblnIsMyDVDArea || mstrCurrentID.isEmpty())
        return;
    tabDetails->setCurrentIndex(0);
    IEDVD->hide();
    fraOuterFrame->show();
    cmdFinishEdit->show();
    // A change already pending, such as a rating set on the other tab, has to outlast the filling
    // of the boxes.
    const bool changed = mblnDataChanged;
    fillEditPanel();
    mblnDataChanged = changed;
}

// Puts the page back in place of the edit panel. Nothing is saved here: the edits already sit in
// mudtCurrentEntry, and the page is rebuilt from it when there are some. SetValues clears the
// pending mark, so the mark is set again afterwards; without that the edits would be shown but not
// written by the next save.
void ctlDVDArchiv::cmdFinishEdit_Click()
{
    IEDVD->show();
    fraOuterFrame->hide();
    cmdFinishEdit->hide();
    const bool changed = mblnDataChanged;
    mblnFinishingEdit = true;
    if (changed)
        SetValues();
    mblnDataChanged = changed;
    mblnFinishingEdit = false;
}

// Writes the loaded entry into the main database, together with a lending made in the panel. It
// works on a copy that replaces mudtCurrentEntry after success; after a failure the entry, the
// pending mark and the lending stay for another attempt. blnOnlyUserData takes the personal fields
// from the panel and the rest from the stored row. selectID is handed to afterSave as the row to
// go to. In the archive, or without a loaded entry, there is nothing to save and the result is
// true.
bool ctlDVDArchiv::SaveCurrentData(bool blnOnlyUserData, const QString &selectID)
{
    if (!mblnIsMyDVDArea || mstrCurrentID.isEmpty())
        return true;
    DVDArchivEntry e = mudtCurrentEntry;
    if (!blnOnlyUserData) {
        // The boxes limit the length but let blanks at the ends through, and values that were
        // loaded have not passed a box at all. So the texts are trimmed and cut once more before
        // the write.
        e.strTitel = cleaned(e.strTitel, 255);
        e.strOriginaltitel = cleaned(e.strOriginaltitel, 255);
        e.strGenre = cleaned(e.strGenre, 255);
        e.strJahr = cleaned(e.strJahr, 4);
        e.strFSK = cleaned(e.strFSK, 20);
        e.strEAN = cleaned(e.strEAN, 13);
        e.strSprachen = cleaned(e.strSprachen, 255);
        e.strUntertitel = cleaned(e.strUntertitel, 255);
        e.strLand = cleaned(e.strLand, 255);
        e.strRegie = cleaned(e.strRegie, 255);
        e.strStudio = cleaned(e.strStudio, 50);
        e.strBildformate = cleaned(e.strBildformate, 255);
        e.strTonformate = cleaned(e.strTonformate, 255);
        e.strRegionalcode = cleaned(e.strRegionalcode, 1);
        e.strDVDTyp = cleaned(e.strDVDTyp, 10);
        e.strVerpackung = cleaned(e.strVerpackung, 50);
        e.strMedium = cleaned(e.strMedium, 50);
        e.strInfoLink = cleaned(e.strInfoLink, 255);
    } else {
        // Only the user data: the archive columns keep what the row holds.
        DVDArchivEntry stored;
        ErrPair readErr;
        if (DVDArchivStore::load(g_conMainDB, true, mstrCurrentID, stored, readErr)) {
            // The stored row becomes the base and the personal fields are laid over it. A new
            // personal column has to be added to this list, or a save of the user data alone would
            // write back its old value.
            DVDArchivEntry user = e;
            e = stored;
            e.lngFilmNr = user.lngFilmNr;
            e.strBemerkung = user.strBemerkung;
            e.bytBewertung = user.bytBewertung;
            e.bytBildqualität = user.bytBildqualität;
            e.bytTonqualität = user.bytTonqualität;
            e.bytBewertungExtras = user.bytBewertungExtras;
            e.blnSchreibgeschützt = user.blnSchreibgeschützt;
            e.strStandort = user.strStandort;
            e.strBesitzstatus = user.strBesitzstatus;
            e.strVerliehen = user.strVerliehen;
            e.strCoverID = user.strCoverID;
            e.strTrailer = user.strTrailer;
            // Compared with what the panel read, not with this read.
            e.asRead = user.asRead;
        }
    }
    // These four are personal fields, so they are cleaned on both ways.
    e.strBemerkung = cleaned(e.strBemerkung, 255);
    e.strTrailer = cleaned(e.strTrailer, 255);
    e.strStandort = cleaned(e.strStandort, 255);
    e.strVerliehen = cleaned(e.strVerliehen, 50);
    ErrPair err;
    // The lending or return made in the panel goes into the save's
    // transaction.
    DVDArchivStore::AlsoInTransaction lending;
    // Without a lending manager the function stays empty and the save has nothing extra to do.
    if (mobjNewVerleihManager) {
        lending = [this](const QString &strIDLeiher, ErrPair &lendErr) {
            if (mobjNewVerleihManager->Save(strIDLeiher, mstrCurrentID, QStringLiteral("DVD-Archiv"),
                                            lendErr))
                return true;
            // A refusal without an error means that the borrower is missing. It is turned into an
            // error, because the code below returns without a message when err is not set.
            if (!lendErr.isSet()) {
                lendErr.lngErrNo = 12345;
                lendErr.strErrDescr = GetString(
                    59027, QStringLiteral("Für den Verleih ist kein Entleiher angegeben."));
            }
            return false;
        };
    }
    // What another program wrote since the panel read the entry is weighed.
    StoreSupport::OtherChanges others;
    if (!saveOverOtherChanges(others, err, [&](ErrPair &saveErr) {
            return DVDArchivStore::save(g_conMainDB, e, saveErr, lending, &others);
        })) {
        // No error is set, so there is nothing to log or to tell; the change stays pending.
        if (!err.isSet())
            return false;
        err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Sub"),
                                             QStringLiteral("SaveCurrentData"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        // The change stays pending; the user learns why it was not stored.
        tellSaveFailed(err, GetString(54057, QStringLiteral("Die Änderungen konnten nicht "
                                                            "gespeichert werden:")));
        return false;
    }
    // A lending made in the panel may have brought a new borrower, whom the
    // other views' borrower lists learn of.
    const bool lentToSomeone =
        mobjNewVerleihManager && !mobjNewVerleihManager->Zurück() && !e.strVerliehen.isEmpty();
    // The panel goes on with the trimmed and cut values, as they were stored.
    mudtCurrentEntry = e;
    // Cleared before the signal and the pump below, so that code running from there finds nothing
    // left to save.
    mobjNewVerleihManager.reset();
    mblnDataChanged = false;
    if (lentToSomeone) {
        QString typ = QStringLiteral("Verliehen");
        emit BidirectionUsed(typ);
    }
    pump();
    loadLookupLists();
    // The panel shows what is stored, the other program's values with it.
    if (others.any && !mblnSavingPendingEntry) {
        // Reading the entry again also brings the values its next save is compared with. During a
        // save started by LoadCurrentData this is left out, as another entry is about to be shown.
        ErrPair loadErr;
        const QString id = mstrCurrentID; // the load sets it anew
        if (!LoadCurrentData(id, loadErr))
            loadFailed(loadErr);
    }
    afterSave(mstrCurrentID, selectID);
    return true;
}

// Finds the control that shows a database column. Some names differ: Studio is shown in txtFirma,
// and nStandort and nBesitzstatus belong to the two combo boxes. A column that gets a control in
// the panel needs a line here as well.
QWidget *ctlDVDArchiv::fieldWidget(const QString &column) const
{
    return widgetOf(column, {{"Titel", txtTitel},
                             {"Originaltitel", txtOriginaltitel},
                             {"FSK", txtFSK},
                             {"Länge", txtLänge},
                             {"Regie", txtRegie},
                             {"Schauspieler", txtSchauspieler},
                             {"Genre", txtGenre},
                             {"Land", txtLand},
                             {"Jahr", txtJahr},
                             {"EAN", txtEAN},
                             {"DVDVö", txtDVDVö},
                             {"Studio", txtFirma},
                             {"Bildformate", txtBildformate},
                             {"Tonformate", txtTonformate},
                             {"Sprachen", txtSprachen},
                             {"Untertitel", txtUntertitel},
                             {"Extras", txtExtras},
                             {"Indiziert", chkIndiziert},
                             {"DVDTyp", txtDVDTyp},
                             {"DVDAnzahl", txtDVDAnzahl},
                             {"Regionalcode", txtRegionalcode},
                             {"Verpackung", txtVerpackung},
                             {"InfoLink", txtInfoLink},
                             {"Inhalt", txtInhalt},
                             {"FilmNr", txtFilmNr},
                             {"Bemerkung", txtBemerkung},
                             {"Bewertung", prgBewertungFilm},
                             {"Bildqualität", prgBewertungBild},
                             {"Tonqualität", prgBewertungTon},
                             {"BewertungExtras", prgBewertungExtras},
                             {"Schreibgeschützt", chkSchreibschutz},
                             {"ErfasstAm", txtErfasstAm},
                             {"nStandort", cboStandort},
                             {"nBesitzstatus", cboStatus},
                             {"Trailer", txtTrailer},
                             {"Medium", txtMedium}});
}

void ctlDVDArchiv::SaveChanges()
{
    // Taking the focus away makes a box that is still being edited raise editingFinished. The year
    // and the release date reach the entry only then, so this must happen before the pending mark
    // is looked at.
    m_grid->setFocus();
    pump();
    if (mblnDataChanged)
        SaveCurrentData(false);
    // With an empty list there is no entry whose protection could be applied.
    if (Rows() < 2)
        return;
    CheckSchreibschutz(false);
}

// Throws the edits away by reading the stored row again. The mark and the lending have to be
// cleared first, because LoadCurrentData would otherwise save the very change that is to be
// undone.
void ctlDVDArchiv::UndoChanges()
{
    mblnDataChanged = false;
    mobjNewVerleihManager.reset();
    if (mstrCurrentID.isEmpty())
        return;
    ErrPair err;
    if (!LoadCurrentData(mstrCurrentID, err))
        logFailure(err, QStringLiteral("Sub"), QStringLiteral("UndoChanges"));
}

// Locks or frees the panel according to the loaded entry's write protection. EnableDetails(false)
// locks more than is wanted here, so part of it is taken back: the check box, to lift the
// protection, the grid, to move to other entries, and the remark, which stays enabled but
// read-only so that a long text can be scrolled. The label for an empty list is hidden again too.
void ctlDVDArchiv::CheckSchreibschutz(bool blnExternalCall)
{
    // While that label is shown there is no entry to judge, so a call from outside changes
    // nothing.
    if (blnExternalCall && !lblNoEntriesFound->isHidden())
        return;
    bool enabled = mblnIsMyDVDArea;
    emit MyDVDDetailsEnabled(enabled);
    if (mudtCurrentEntry.blnSchreibgeschützt) {
        EnableDetails(false);
        chkSchreibschutz->setEnabled(true);
        m_grid->setEnabled(true);
        txtBemerkung->setEnabled(true);
        txtBemerkung->setReadOnly(true);
        lblNoEntriesFound->hide();
    } else {
        EnableDetails(true);
        txtBemerkung->setReadOnly(false);
    }
}

// Enables or locks the personal controls and the grid. False is meant for a panel without a usable
// entry, which is why it also brings up the label over the grid; CheckSchreibschutz corrects this
// for an entry that is just protected.
void ctlDVDArchiv::EnableDetails(bool blnEnabled)
{
    cboStatus->setEnabled(blnEnabled);
    lblCovereintrag->setEnabled(blnEnabled);
    // The ratings check this flag when clicked.
    mblnDetailsLocked = !blnEnabled;
    for (QWidget *w : std::initializer_list<QWidget *>{
             prgBewertungFilm, prgBewertungBild, prgBewertungTon, prgBewertungExtras, txtBemerkung,
             cboStandort, txtTrailer, txtFilmNr, chkSchreibschutz})
        w->setEnabled(blnEnabled);
    // buildUi does not create this one, so it is tested before use.
    if (imgTrailerDragDrop)
        imgTrailerDragDrop->setEnabled(blnEnabled);
    lblNoEntriesFound->setVisible(!blnEnabled);
    m_grid->setEnabled(blnEnabled);
}

// Empties the controls, ends edit mode and drops a pending change and an unsaved lending.
// mudtCurrentEntry and mstrCurrentID are left alone, so a caller that wants no entry to stay
// loaded resets them too, as clearAndDisableDetails does.
void ctlDVDArchiv::ClearDetails()
{
    mobjNewVerleihManager.reset();
    if (imgVorschaucover)
        imgVorschaucover->clearPicture();
    IEDVD->clear();
    mstrPageHtml.clear();
    m_filling = true;
    lblVerliehenAn->clear();
    lblVerliehenAm->clear();
    lblVerliehenBis->clear();
    cboStatus->setCurrentIndex(-1);
    txtErfasstAm->clear();
    lblCovereintrag->clear();
    for (auto [bar, unit] : {std::pair{prgBewertungFilm, lblBewertungFilmEinheit},
                             std::pair{prgBewertungBild, lblBewertungBildEinheit},
                             std::pair{prgBewertungTon, lblBewertungTonEinheit},
                             std::pair{prgBewertungExtras, lblBewertungExtrasEinheit}})
        setRating(bar, unit, 0);
    txtBemerkung->clear();
    cboStandort->setCurrentIndex(-1);
    cboStandort->setEditText(QString());
    txtTrailer->clear();
    txtFilmNr->clear();
    chkSchreibschutz->setChecked(false);
    // The search also finds the boxes of the personal tab and the edit fields inside combo boxes,
    // so those outside the edit panel are skipped.
    for (QLineEdit *box : findChildren<QLineEdit *>()) {
        if (box->parent() && fraOuterFrame->isAncestorOf(box))
            box->clear();
    }
    // Set after the loop, which has emptied these two boxes as well.
    txtLänge->setText(QStringLiteral("0"));
    txtDVDAnzahl->setText(QStringLiteral("0"));
    txtInhalt->clear();
    txtExtras->clear();
    txtSchauspieler->clear();
    chkIndiziert->setChecked(false);
    m_filling = false;
    // Done by hand and not through cmdFinishEdit_Click, which would rebuild the page from the
    // entry if a change were still pending.
    if (editMode()) {
        IEDVD->show();
        fraOuterFrame->hide();
        cmdFinishEdit->hide();
    }
    mblnDataChanged = false;
}

void ctlDVDArchiv::clearAndDisableDetails()
{
    // An empty grid has no loaded entry that a later save could write.
    mstrCurrentID.clear();
    mudtCurrentEntry = DVDArchivEntry();
    ClearDetails();
    EnableDetails(false);
}

// Sets up the menu for the row it opens over. Editing and refreshing need a single, unprotected
// entry of My DVDs and are hidden in the archive.
void ctlDVDArchiv::enableGridMenu()
{
    const bool hasRows = Rows() > 1 && !mstrCurrentID.isEmpty();
    const bool single = selectedRowCount() <= 1;
    mnuVideoDVDEdit->setVisible(mblnIsMyDVDArea);
    mnuVideoBrenvikQuery->setVisible(mblnIsMyDVDArea);
    mnuVideoDVDEdit->setEnabled(hasRows && mblnIsMyDVDArea && single &&
                                !mudtCurrentEntry.blnSchreibgeschützt);
    mnuVideoBrenvikQuery->setEnabled(hasRows && mblnIsMyDVDArea && single &&
                                     !mudtCurrentEntry.blnSchreibgeschützt);
    // Where added DVDs go decides when adding is possible. If this view manages them, they are
    // added from the archive into My DVDs, so the entry is off in My DVDs itself. If the video
    // module does, both modes can hand over a DVD as long as that module is active.
    const bool managesHere = !g_objUser || g_objUser->DVDArchivManagesDVDModule() != 0;
    const bool add = managesHere ? (hasRows && !mblnIsMyDVDArea)
                                 : (g_objUser && g_objUser->VideoModuleIsActive() && hasRows);
    mnuDVDGridVerwalten->menuAction()->setEnabled(add);
    for (QAction *a : mnuDVDGridVerwaltenStatus)
        a->setEnabled(add);
}

// ------------------------------------------------------------------ search and new entries

void ctlDVDArchiv::Search(const QString &strNodeFilterName, const QString &strNodeFilterInXML,
                          bool blnCreateFilter)
{
    // A pending change is written first, so the filter works on what the panel shows.
    SaveChanges();
    openFilterEditor(QStringLiteral("DVDArchiv"), connection(), strNodeFilterName,
                     strNodeFilterInXML, blnCreateFilter);
}

bool ctlDVDArchiv::FastSearch(QString &strUserNodeTag, bool &blnSelectNode, ErrPair &err)
{
    SaveChanges();
    if (mstrSortOrder.isEmpty())
        mstrSortOrder = QStringLiteral("ASC");
    return openQuickSearch(QStringLiteral("DVDArchiv"), connection(), strUserNodeTag,
                           blnSelectNode, err);
}

bool ctlDVDArchiv::showMyDVDsUnfiltered()
{
    // The main window selects the node, which runs Init in My DVDs. A main
    // window that does not get there within a few requests ends the wait.
    for (int i = 0; i < MaxMyDVDRequests; ++i) {
        QString node = QStringLiteral("DVDArchiv.MyDVDs");
        QString filter;
        emit SelectSpecialTreeNode(node, filter);
        pump();
        // The request has got through when the mode, the open grid and the filter "0", taken here
        // as unfiltered, are all in place. Events were pumped before the test, so a delayed switch
        // is noticed too.
        if (mblnIsMyDVDArea && m_gridOpen && m_recordSet.Filter() == QLatin1String("0"))
            return true;
    }
    return false;
}

// Adds a DVD to My DVDs. Option 1 makes an empty entry, 2 takes a disc from the archive, and 0
// leaves the choice to the wizard. The disc is settled while the old mode is still shown; then the
// view changes to the unfiltered My DVDs, the wizard is asked and the row is made. The entry
// counts are reported on each way out, also after a failure.
bool ctlDVDArchiv::CreateNew(qint16 intNewOption, NewEntryRequest &request)
{
    qint32 archiveID = request.lngOfflineBrenvikID;
    qint16 status = request.intBesitzstatus;
    bool result = false;
    ErrPair err;
    // -1 means that the caller named no disc, so the loaded one is taken. This must come before
    // showMyDVDsUnfiltered, which replaces mudtCurrentEntry by an entry of the other mode.
    if (archiveID == -1 && Rows() > 1 && selectedRowCount() > 0 && !mstrCurrentID.isEmpty())
        archiveID = mudtCurrentEntry.lngID;
    if (intNewOption == 2 && archiveID == -1) {
        Services::messages().show(GetString(
            1068, QStringLiteral("Um eine DVD aus dem Archiv in die Verwaltung zu übernehmen, muss "
                                 "die gewünschte DVD zuvor in der Listenansicht selektiert "
                                 "werden!")));
        GetMyEntryCounts();
        return false;
    }
    // In My DVDs an open choice becomes an empty entry.
    if (intNewOption == 0 && mblnIsMyDVDArea)
        intNewOption = 1;
    // CreateNewEntry looks up the new row in the grid, so the grid has to show My DVDs without a
    // filter that could hide it.
    if (!showMyDVDsUnfiltered()) {
        err.lngErrNo = 12345;
        err.strErrDescr = GetString(54064, QStringLiteral("Die eigenen DVDs konnten nicht "
                                                          "angezeigt werden."));
        logFailure(err, QStringLiteral("Function"), QStringLiteral("CreateNew"));
        GetMyEntryCounts();
        return false;
    }
    qint32 block = 0;
    bool finished = true;
    if (g_newEntryWizard) {
        // The wizard answers through its arguments. A false result ends without an entry and
        // without an error; an option other than 1 or 2 ends in the error branch at the bottom.
        finished = g_newEntryWizard(intNewOption, status, block);
    } else if (intNewOption == 0) {
        // Stand-in of the wizard: the preset choices, an empty entry when
        // none is given.
        intNewOption = 1;
    }
    if (finished) {
        if (intNewOption == 1) {
            qint32 id = -1;
            result = CreateNewEntry(id, -1, err);
            if (result)
                ShowEditMode();
            else if (err.isSet())
                logFailure(err, QStringLiteral("Function"), QStringLiteral("CreateNew"));
        } else if (intNewOption == 2) {
            // Without a chosen status the DVD gets 1, which the grid menu offers as its first
            // status.
            if (status == -1)
                status = 1;
            qint32 id = archiveID;
            if (CreateNewEntry(id, status, err)) {
                result = true;
                if (!g_objUser || g_objUser->AutoCreateDVDArchivNumbers()) {
                    qint32 number = 0;
                    bool numbered = false;
                    // The film number comes from the chosen number block, or is one above the
                    // highest in use: after 41 comes 42. Without a number in the table MAX gives
                    // NULL, next is empty and the count starts at 1.
                    if (g_objUser && g_objUser->AutoCreateDVDArchivNumbersFromBlocks()) {
                        numbered = g_numberFromBlock ? g_numberFromBlock(block, number)
                                                     : numberFromBlock(block, number);
                    } else {
                        QString next;
                        ErrPair ignored;
                        DVDArchivStore::readFirstValue(
                            g_conMainDB, QStringLiteral("SELECT MAX(FilmNr) + 1 FROM tblDVDArchivMain"),
                            next, ignored);
                        number = next.isEmpty() ? 1 : next.toInt();
                        numbered = number > 0;
                    }
                    // Written into the box and not into the entry: its handler copies the number
                    // over and marks the change.
                    if (numbered)
                        txtFilmNr->setText(QString::number(number));
                }
                // The archive columns were just copied into the row, so the user data alone is
                // saved.
                SaveCurrentData(true);
                if (!g_objUser || g_objUser->NewDVDArchivAutoCreateCover()) {
                    QString kategorie = QStringLiteral("Video");
                    QString typ = QStringLiteral("DVD");
                    QString coverID;
                    QString coverName = mudtCurrentEntry.strTitel;
                    bool successful = false;
                    // The receiver answers through the cover ID, the name and the success flag, so
                    // it has to finish before the emit returns. The link is put into the entry and
                    // marked as pending; it is not saved at this point.
                    emit CreateCover(kategorie, typ, coverID, coverName, successful);
                    if (successful) {
                        mudtCurrentEntry.strCoverID = coverID;
                        mudtCurrentEntry.strCoverName = coverName;
                        lblCovereintrag->setText(coverName);
                        mblnDataChanged = true;
                    }
                }
            } else if (err.lngErrNo == 0 && err.strErrDescr.isEmpty()) {
                result = true; // already in My DVDs, now selected
            } else {
                logFailure(err, QStringLiteral("Function"), QStringLiteral("CreateNew"));
            }
        } else {
            err.lngErrNo = 12345;
            err.strErrDescr = GetString(1069, QStringLiteral("NoOption wurde im Neu-Assistenten "
                                                             "zurückgegeben!"));
            logFailure(err, QStringLiteral("Function"), QStringLiteral("CreateNew"));
        }
    }
    GetMyEntryCounts();
    return result;
}

// Makes a row in the main database and moves the grid to it, which must be showing My DVDs. An
// lngID of -1 inserts an empty entry and takes on its new ID; any other value copies that disc
// from the archive. False with a cleared err means that the DVD was already there and has been
// selected, and CreateNew counts that as success. False with err set is a failure.
bool ctlDVDArchiv::CreateNewEntry(qint32 &lngID, qint32 intBesitzstatus, ErrPair &err)
{
    err.clear();
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    if (lngID == -1) {
        if (!DVDArchivStore::insertOwnEntry(g_conMainDB, today, lngID, err)) {
            tellReadRefused(err, true);
            return false;
        }
    } else {
        QString count;
        DVDArchivStore::readFirstValue(
            g_conMainDB,
            QStringLiteral("SELECT COUNT(ID) AS [Counted] FROM tblDVDArchivMain WHERE ID = ") +
                QString::number(lngID),
            count, err);
        if (count.toInt() > 0) {
            Services::messages().show(
                GetString(1096, QStringLiteral("Sie haben die aktuell gewählte DVD bereits zu "
                                               "Ihren DVDs hinzugefügt.")) +
                QStringLiteral("\n\n") +
                GetString(1097, QStringLiteral("Die bereits in der Verwaltung vorhandene DVD wird "
                                               "nun selektiert.")));
            qint32 row = 0;
            GetRowFromID(row, QString::number(lngID));
            SelSpezificRow(row);
            // Cleared so that the caller can tell this case from a failure.
            err.clear();
            return false;
        }
        // The row is made with the archive's data in one statement, so a
        // disc the archive no longer holds leaves no empty row behind.
        if (!DVDArchivStore::copyFromArchive(archiveConnectionName(), g_conMainDB, lngID, true,
                                             intBesitzstatus, today, err)) {
            // 3021 comes back when the archive holds no disc with this ID. The user is told here,
            // and the error goes on under a number of its own.
            if (err.lngErrNo == 3021) {
                Services::messages().show(
                    GetString(1078, QStringLiteral("Die DVD-Daten konnten nicht aktualisiert "
                                                   "werden, da diese nicht im aktuell geladenen "
                                                   "DVD-Archiv gefunden werden konnten!")) +
                    QStringLiteral("\n\n") +
                    GetString(1079, QStringLiteral("Aktualisieren Sie das aktuell geladene "
                                                   "DVD-Archiv, oder stellen Sie in den "
                                                   "Einstellungen wieder das ursprüngliche Archiv, "
                                                   "aus dem Sie die DVD übernommen haben, ein.")));
                err.lngErrNo = 12346;
                return false;
            }
            // The restart is requested only when tellReadRefused has not taken up the error.
            if (!tellReadRefused(err, true) && DbError::isConnectionLoss(err.lngErrNo))
                emit RestartDBConnection();
            return false;
        }
    }
    pump();
    ErrPair requeryErr;
    // The grid does not know the new row until its record set is read again. The sorting has to be
    // restored before the row is looked up, since it changes the positions.
    m_recordSet.Requery(requeryErr);
    pump();
    RestoreGridSort();
    qint32 row = 0;
    if (!GetRowFromID(row, QString::number(lngID))) {
        Services::messages().show(
            GetString(1074, QStringLiteral("Es ist ein Fehler beim Anlegen des neuen Datensatzes "
                                           "aufgetreten.")) +
                QStringLiteral("\n\n") +
                GetString(1075, QStringLiteral("Bitte versuchen Sie es erneut.")),
            MessageService::Icon::Critical);
        err.lngErrNo = 12345;
        err.strErrDescr =
            GetString(1076, QStringLiteral("Es ist ein Fehler beim Anlegen des neuen Datensatzes "
                                           "aufgetreten. Die aktuelle Zeile konnte nicht per "
                                           "GetRowFromID bestimmt werden."));
        return false;
    }
    SelSpezificRow(row);
    // Loading the row has cleared the mark, so it is set after the selection. The new entry then
    // goes through a save even if the user types nothing.
    mblnDataChanged = true;
    return true;
}

// Refreshes an own entry with the archive's current data. The status text is set and the tree
// locked during the work, and both are put back before the single return, whatever the copy gave.
bool ctlDVDArchiv::QueryDVDArchivAndAddData(qint32 lngID)
{
    QString status = GetString(1077, QStringLiteral("DVD wird in die Verwaltung übernommen"));
    emit SetCurrentStatusInfo(status);
    pump();
    bool state = false;
    emit DisableTreeAndRegister(state);
    pump();
    ErrPair err;
    // Called with false where CreateNewEntry passes true, because the row already exists here.
    bool result = DVDArchivStore::copyFromArchive(archiveConnectionName(), g_conMainDB, lngID,
                                                  false, 0, QString(), err);
    if (result) {
        pump();
        // The ID is noted before the save, which may change the loaded entry. Saving the user data
        // alone matters here: it takes the other columns from the row just refreshed, while a full
        // save would write the panel's older values over them.
        const QString id = QString::number(mudtCurrentEntry.lngID);
        SaveCurrentData(true);
        qint32 row = 0;
        GetRowFromID(row, id);
        // Goes back to the entry after the save.
        SelSpezificRow(row);
    } else if (err.lngErrNo == 3021) {
        Services::messages().show(
            GetString(1078, QStringLiteral("Die DVD-Daten konnten nicht aktualisiert werden, da "
                                           "diese nicht im aktuell geladenen DVD-Archiv gefunden "
                                           "werden konnten!")) +
            QStringLiteral("\n\n") +
            GetString(1079, QStringLiteral("Aktualisieren Sie das aktuell geladene DVD-Archiv, "
                                           "oder stellen Sie in den Einstellungen wieder das "
                                           "ursprüngliche Archiv, aus dem Sie die DVD übernommen "
                                           "haben, ein.")));
    } else {
        logFailure(err, QStringLiteral("Function"), QStringLiteral("QueryDVDArchivAndAddData"));
    }
    state = true;
    emit DisableTreeAndRegister(state);
    pump();
    QString empty;
    emit SetCurrentStatusInfo(empty);
    return result;
}

// Adds the DVD under the menu with the chosen status: entry 0 gives status 1, entry 2 gives 3.
// When this view manages the DVDs, it goes through CreateNew with option 2 and a fixed ID;
// otherwise the ID, title and status are handed to the video module by signal. The title is the
// German one for a German database and the original one for other languages.
void ctlDVDArchiv::mnuDVDGridVerwaltenStatus_Click(int Index)
{
    const qint16 status = qint16(Index + 1);
    if (!g_objUser || g_objUser->DVDArchivManagesDVDModule() != 0) {
        NewEntryRequest request;
        request.intBesitzstatus = status;
        request.lngOfflineBrenvikID = mudtCurrentEntry.lngID;
        CreateNew(2, request);
        return;
    }
    qint32 id = mudtCurrentEntry.lngID;
    QString title = g_strDBLanguage.compare(QStringLiteral("DE"), Qt::CaseInsensitive) == 0
                        ? mudtCurrentEntry.strTitel
                        : mudtCurrentEntry.strOriginaltitel;
    qint16 s = status;
    emit AddDVD2VideoModule(id, title, s);
}

void ctlDVDArchiv::mnuVideoBrenvikQuery_Click()
{
    if (mudtCurrentEntry.blnSchreibgeschützt || mstrCurrentID.isEmpty())
        return;
    // IDs from 1000000 up are treated as entries the user made empty. They have no counterpart in
    // the archive, so there is nothing to refresh them from.
    if (mudtCurrentEntry.lngID >= 1000000) {
        Services::messages().show(
            GetString(1051, QStringLiteral("Die Aktualisierung der DVD-Daten ist nur für DVDs, "
                                           "welche aus dem DVD-Archiv übernommen wurden, "
                                           "möglich.")) +
            QStringLiteral("\n") +
            GetString(1052, QStringLiteral("DVDs, welche als leerer DVD-Datensatz angelegt "
                                           "wurden, können nicht aktualisiert werden!")));
        return;
    }
    QueryDVDArchivAndAddData(mudtCurrentEntry.lngID);
}
