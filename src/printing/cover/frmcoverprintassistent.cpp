/*
 * Shows one modal page of cover print settings, fills it from the global user object and writes it
 * back when the window closes. The constructor draws the small pictures, builds and connects the
 * controls and ends with Form_Load, which copies the user's values into them. Init then runs the
 * window and returns mblnContinue, the flag set by the two closing buttons and by Enter. Closing
 * leads to storeSettings through closeEvent, done or both, and m_stored lets only the first
 * effective call write. Without a user object nothing is loaded or stored.
 */
#include "printing/cover/frmcoverprintassistent.h"

#include "common/boundedtext.h"
#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "errlog/krondel.h"
#include "printing/cover/coverprinters.h"
#include "settings/user.h"
#include "shared/apphelp.h"
#include "shared/modtessaly.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cfenv>
#include <cmath>

namespace {

const QString FormName = QStringLiteral("frmCoverPrintAssistent");
const QString HelpPage = QStringLiteral("Cover-Druck_Assistent.html");
// storeSettings logs 13 for a text that is no number and 6 for a font size that rounds to a value
// outside 0 to 255.
constexpr qint32 ErrTypeMismatch = 13;
constexpr qint32 ErrOverflow = 6;

const QColor Sheet(255, 255, 255);
const QColor Edge(96, 96, 96);
const QColor Front(70, 130, 200);
const QColor Back(150, 185, 225);
const QColor Inside(225, 232, 240);

// A new QPixmap holds undefined pixels, so the fill must come before any drawing.
QPixmap canvas(int w, int h)
{
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

// Leaves its pen and brush set on the painter. With a one pixel pen drawRect covers one pixel more
// than the rectangle's width and height, so a 48 by 66 canvas takes QRect(0, 0, 47, 65); a larger
// one would lose its right and bottom edges.
void sheet(QPainter &p, const QRect &r)
{
    p.setPen(Edge);
    p.setBrush(Sheet);
    p.drawRect(r);
}

// A portrait sheet with the front above the wider back.
QPixmap simpleFrontPicture()
{
    QPixmap pm = canvas(48, 66);
    QPainter p(&pm);
    sheet(p, QRect(0, 0, 47, 65));
    p.setPen(Edge);
    p.setBrush(Front);
    p.drawRect(QRect(12, 6, 23, 23));
    p.setBrush(Back);
    p.drawRect(QRect(8, 34, 31, 24));
    return pm;
}

// A landscape sheet with the inside page left of the front.
QPixmap extendedFrontPicture()
{
    QPixmap pm = canvas(72, 50);
    QPainter p(&pm);
    sheet(p, QRect(0, 0, 71, 49));
    p.setPen(QPen(Edge, 1, Qt::DashLine));
    p.setBrush(Inside);
    p.drawRect(QRect(10, 12, 26, 26));
    p.setPen(Edge);
    p.setBrush(Front);
    // Starts at x = 36, where the inside page ends (10 + 26), so its solid edge covers the dashed
    // one on the line they share.
    p.drawRect(QRect(36, 12, 26, 26));
    return pm;
}

// A portrait sheet with the two discs, their centres marked.
QPixmap discPositionsPicture()
{
    QPixmap pm = canvas(48, 66);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    sheet(p, QRect(0, 0, 47, 65));
    // The centres lie at a quarter and three quarters of the 66 pixel height. With a radius of 13
    // the discs reach from 3.5 to 29.5 and from 36.5 to 62.5, so they do not touch.
    for (const QPointF &c : {QPointF(24, 16.5), QPointF(24, 49.5)}) {
        p.setPen(Edge);
        p.setBrush(Back);
        p.drawEllipse(c, 13, 13);
        p.setBrush(Sheet);
        p.drawEllipse(c, 3, 3);
        p.setPen(QPen(Qt::red, 1));
        p.drawLine(c - QPointF(5, 0), c + QPointF(5, 0));
        p.drawLine(c - QPointF(0, 5), c + QPointF(0, 5));
    }
    return pm;
}

// The form logo: a printer with a sheet.
QPixmap printerLogo()
{
    QPixmap pm = canvas(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Edge);
    p.setBrush(Sheet);
    // Half-pixel coordinates put the one pixel outline on pixel centres, which keeps it sharp
    // under antialiasing. The order matters: the body drawn next hides this sheet's lower edge,
    // and the second sheet lies on top of the body.
    p.drawRect(QRectF(9.5, 3.5, 13, 10));
    p.setBrush(QColor(110, 110, 120));
    p.drawRoundedRect(QRectF(3.5, 12.5, 25, 11), 2, 2);
    p.setBrush(Sheet);
    p.drawRect(QRectF(8.5, 19.5, 15, 9));
    p.setBrush(Front);
    p.drawRect(QRectF(11.5, 21.5, 5, 5));
    return pm;
}

// The frames' bold titles are not passed on to the controls inside them.
QFont plainFont()
{
    QFont f;
    // Not redundant: the call marks the weight as set explicitly, and only such attributes resist
    // inheritance from the parent widget. Family and size are still inherited.
    f.setBold(false);
    return f;
}

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(plainFont());
    return l;
}

QLabel *picture(const char *name, const QPixmap &pixmap, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setPixmap(pixmap);
    l->setFixedSize(pixmap.size());
    return l;
}

// A maxLength of 32767 (a line edit's own) leaves the box without a limit.
QLineEdit *edit(const char *name, int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength < 32767)
        BoundedText::limit(e, maxLength);
    e->setFont(plainFont());
    return e;
}

QGroupBox *frame(const char *name, const QString &title, QWidget *parent)
{
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(QString::fromLatin1(name));
    QFont bold = g->font();
    bold.setBold(true);
    g->setFont(bold);
    return g;
}

// A number in the user's format, without thousands separators.
QString numberText(double value)
{
    // Under a German locale 1234.5 becomes "1234,5". The shortest form has just enough digits to
    // read back as the same double, so showing and storing a value does not change it.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// The controls and layouts belong to their Qt parents, which delete them; the public pointers own
// nothing.
frmCoverPrintAssistent::frmCoverPrintAssistent(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Coverdruck-Assistent"));
    setModal(true);

    // The :: is needed because the member of the same name hides the class in this scope.
    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormTitle(QStringLiteral("Coverdruck-Assistent"));
    ctlOrvane->setFormDescription(QStringLiteral(
        "Unterstützt Sie beim Drucken von Audio- & Videocover in verschiedenen Formaten."));
    ctlOrvane->setFormLogo32Px(printerLogo());
    ctlOrvane->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));

    fraDruckeinstellungen =
        frame("fraDruckeinstellungen", QStringLiteral("Druckeinstellungen:"), this);
    QWidget *f = fraDruckeinstellungen;

    imgCoverEinfach = picture("imgCoverEinfach", simpleFrontPicture(), f);
    optCDFrontEinfach = new QRadioButton(QStringLiteral("CD-Front einfach drucken"), f);
    optCDFrontEinfach->setObjectName(QStringLiteral("optCDFrontEinfach"));
    optCDFrontEinfach->setFont(plainFont());
    imgCoverErweitert = picture("imgCoverErweitert", extendedFrontPicture(), f);
    optCDFrontErweitert = new QRadioButton(QStringLiteral("CD-Front erweitert drucken"), f);
    optCDFrontErweitert->setObjectName(QStringLiteral("optCDFrontErweitert"));
    optCDFrontErweitert->setFont(plainFont());

    linTrenner = new QFrame(f);
    linTrenner->setObjectName(QStringLiteral("linTrenner"));
    linTrenner->setFrameShape(QFrame::VLine);
    linTrenner->setFrameShadow(QFrame::Sunken);

    imgCDCoverPos = picture("imgCDCoverPos", discPositionsPicture(), f);
    fraCDPositionen = frame("fraCDPositionen", QStringLiteral("CD-Mittelpunkte:"), f);
    lblLeft = label("lblLeft", QStringLiteral("von Links:"), fraCDPositionen);
    lblRight = label("lblRight", QStringLiteral("von Oben:"), fraCDPositionen);
    lblCDPos1 = label("lblCDPos1", QStringLiteral("CD 1:"), fraCDPositionen);
    lblCDPos2 = label("lblCDPos2", QStringLiteral("CD 2:"), fraCDPositionen);
    txtCD1Posx = edit("txtCD1Posx", 6, fraCDPositionen);
    txtCD1Posy = edit("txtCD1Posy", 6, fraCDPositionen);
    txtCD2Posx = edit("txtCD2Posx", 6, fraCDPositionen);
    txtCD2Posy = edit("txtCD2Posy", 6, fraCDPositionen);
    auto *positions = new QGridLayout(fraCDPositionen);
    positions->addWidget(lblLeft, 0, 1, 1, 2);
    positions->addWidget(lblRight, 0, 3, 1, 2);
    positions->addWidget(lblCDPos1, 1, 0);
    positions->addWidget(lblCDPos2, 2, 0);
    const QList<QLineEdit *> boxes{txtCD1Posx, txtCD1Posy, txtCD2Posx, txtCD2Posy};
    for (int i = 0; i < boxes.size(); ++i) {
        QLineEdit *box = boxes[i];
        box->setAlignment(Qt::AlignCenter);
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-00,000")) + 12);
        QLabel *unit = label("lblEinheitCDPos", QStringLiteral("cm"), fraCDPositionen);
        unit->setProperty("Index", i);
        lblEinheitCDPos.append(unit);
        // Two boxes to a row, each followed by its unit: i = 1 goes to row 1, column 3, and i = 2
        // to row 2, column 1. Row 0 holds the headings and column 0 the disc labels.
        positions->addWidget(box, 1 + i / 2, 1 + 2 * (i % 2));
        positions->addWidget(unit, 1 + i / 2, 2 + 2 * (i % 2));
    }

    fraCoverFonts = frame("fraCoverFonts", QStringLiteral("Schriftarten:"), f);
    lblCoverFont = label("lblCoverFont", QStringLiteral("Schriftart:"), fraCoverFonts);
    txtCoverFont = edit("txtCoverFont", 32767, fraCoverFonts);
    // Disabled like the size box: both change only through cmdSelectCoverFont_Click, together with
    // the bold and italic flags, which have no control of their own.
    txtCoverFont->setEnabled(false);
    lblCoverFontSize = label("lblCoverFontSize", QStringLiteral("Schriftgrösse:"), fraCoverFonts);
    txtCoverFontSize = edit("txtCoverFontSize", 32767, fraCoverFonts);
    txtCoverFontSize->setEnabled(false);
    txtCoverFontSize->setFixedWidth(
        txtCoverFontSize->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    lblCoverFontBSP = label("lblCoverFontBSP", QStringLiteral("Bsp.:"), fraCoverFonts);
    txtCoverFontBSP = edit("txtCoverFontBSP", 32767, fraCoverFonts);
    txtCoverFontBSP->setText(QStringLiteral("ABC abc 123"));
    txtCoverFontBSP->setEnabled(false);
    cmdSelectCoverFont = new QPushButton(QStringLiteral("..."), fraCoverFonts);
    cmdSelectCoverFont->setObjectName(QStringLiteral("cmdSelectCoverFont"));
    cmdSelectCoverFont->setFont(plainFont());
    // A push button in a dialog is auto-default and would take the default role from
    // cmdStep1_Weiter while it has the focus.
    cmdSelectCoverFont->setAutoDefault(false);
    cmdSelectCoverFont->setFixedWidth(Twips::toPixels(375));
    auto *fonts = new QGridLayout(fraCoverFonts);
    fonts->addWidget(lblCoverFont, 0, 0);
    fonts->addWidget(txtCoverFont, 0, 1, 1, 2);
    fonts->addWidget(cmdSelectCoverFont, 0, 3);
    fonts->addWidget(lblCoverFontSize, 1, 0);
    fonts->addWidget(txtCoverFontSize, 1, 1);
    fonts->addWidget(lblCoverFontBSP, 2, 0);
    fonts->addWidget(txtCoverFontBSP, 2, 1, 1, 2);
    fonts->setColumnStretch(2, 1);

    lblCoverPrinter = label("lblCoverPrinter", QStringLiteral("Drucker:"), f);
    cboCoverPrinter = new QComboBox(f);
    cboCoverPrinter->setObjectName(QStringLiteral("cboCoverPrinter"));
    cboCoverPrinter->setFont(plainFont());
    cboCoverPrinter->setMinimumContentsLength(20);
    // The width follows the 20 characters set above and not the installed printers, so a long name
    // cannot widen the window.
    cboCoverPrinter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblCoverPrinter->setBuddy(cboCoverPrinter);
    chkPrintCutLines = new QCheckBox(QStringLiteral("Schneidehilfslinien drucken"), f);
    chkPrintCutLines->setObjectName(QStringLiteral("chkPrintCutLines"));
    chkPrintCutLines->setFont(plainFont());
    chkPrintCovername = new QCheckBox(QStringLiteral("Covername auf Innenseite drucken"), f);
    chkPrintCovername->setObjectName(QStringLiteral("chkPrintCovername"));
    chkPrintCovername->setFont(plainFont());

    cmdAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    cmdAbbrechen->setProperty("Index", 1);
    cmdAbbrechen->setAutoDefault(false);
    cmdStep1_Weiter = new QPushButton(QStringLiteral("&Weiter"), this);
    cmdStep1_Weiter->setObjectName(QStringLiteral("cmdStep1_Weiter"));
    cmdStep1_Weiter->setDefault(true);

    // The two fronts at the left of the divider, everything else right of it.
    auto *left = new QVBoxLayout;
    auto *simple = new QHBoxLayout;
    simple->addWidget(imgCoverEinfach);
    simple->addWidget(optCDFrontEinfach);
    simple->addStretch();
    left->addLayout(simple);
    left->addSpacing(Twips::toPixels(240));
    left->addWidget(imgCoverErweitert, 0, Qt::AlignHCenter);
    left->addWidget(optCDFrontErweitert);
    left->addStretch();

    auto *right = new QVBoxLayout;
    auto *discRow = new QHBoxLayout;
    discRow->addWidget(imgCDCoverPos, 0, Qt::AlignTop);
    discRow->addWidget(fraCDPositionen, 1);
    right->addLayout(discRow);
    right->addWidget(fraCoverFonts);
    auto *printerRow = new QHBoxLayout;
    printerRow->addWidget(lblCoverPrinter);
    printerRow->addWidget(cboCoverPrinter, 1);
    right->addLayout(printerRow);
    right->addWidget(chkPrintCutLines);
    right->addWidget(chkPrintCovername);

    auto *settings = new QHBoxLayout(fraDruckeinstellungen);
    settings->addLayout(left);
    settings->addWidget(linTrenner);
    settings->addLayout(right, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAbbrechen);
    buttons->addWidget(cmdStep1_Weiter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(ctlOrvane);
    auto *body = new QVBoxLayout;
    const int margin = Twips::toPixels(120);
    body->setContentsMargins(margin, margin, margin, margin);
    body->addWidget(fraDruckeinstellungen);
    body->addLayout(buttons);
    layout->addLayout(body);

    // One connection covers both directions, since the two radio buttons share a parent and
    // exclude each other. The disabled box keeps its tick, and storeSettings stores it all the
    // same.
    connect(optCDFrontEinfach, &QRadioButton::toggled, this,
            [this](bool on) { chkPrintCovername->setEnabled(!on); });
    connect(cmdSelectCoverFont, &QPushButton::clicked, this,
            &frmCoverPrintAssistent::cmdSelectCoverFont_Click);
    connect(cmdStep1_Weiter, &QPushButton::clicked, this,
            &frmCoverPrintAssistent::cmdStep1_Weiter_Click);
    connect(cmdAbbrechen, &QPushButton::clicked, this, &frmCoverPrintAssistent::cmdAbbrechen_Click);
    AppHelp::installKey(this, HelpPage, FormName);
    // The window sees Enter before its controls do.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    // Comes last, as it needs the controls and connections. The filters installed above cover only
    // widgets that exist by now; the font dialog is created later, so Enter there does not end the
    // wizard.
    Form_Load();
}

void frmCoverPrintAssistent::Form_Load()
{
    modTessaly::LoadForm(this);
    if (!g_objUser)
        return;
    const User &u = *g_objUser;
    const bool einfach = u.CDFrontEinfachDrucken();
    optCDFrontEinfach->setChecked(einfach);
    optCDFrontErweitert->setChecked(!einfach);
    // Needed beside the connection: optCDFrontEinfach starts unchecked, so setting it to false
    // emits no toggled signal.
    chkPrintCovername->setEnabled(!einfach);
    chkPrintCutLines->setChecked(u.PrintCutLines());
    chkPrintCovername->setChecked(u.PrintCoverName());
    txtCD1Posx->setText(numberText(u.CD1PosX()));
    txtCD1Posy->setText(numberText(u.CD1PosY()));
    txtCD2Posx->setText(numberText(u.CD2PosX()));
    txtCD2Posy->setText(numberText(u.CD2PosY()));
    txtCoverFont->setText(u.CoverFontName());
    txtCoverFontSize->setText(QString::number(u.CoverFontSize()));
    mblnCoverFontBold = u.CoverFontBold();
    mblnCoverFontItalic = u.CoverFontItalic();
    setSampleFont();
    // Must come before the selection below, because it refills the list and leaves it without a
    // choice.
    GetPrinters();
    // A printer that is no longer installed leaves the list without a choice.
    cboCoverPrinter->setCurrentIndex(
        u.CoverPrinter().isEmpty() ? -1
                                   : cboCoverPrinter->findText(u.CoverPrinter(), Qt::MatchExactly));
}

void frmCoverPrintAssistent::GetPrinters()
{
    cboCoverPrinter->clear();
    cboCoverPrinter->addItems(CoverPrinters::system().printerNames());
    // addItems on an empty combo box selects the first entry; without this reset a printer would
    // look chosen that nobody picked.
    cboCoverPrinter->setCurrentIndex(-1);
}

// Takes over family, weight and slant but not the size, so the sample always fits its box's usual
// height.
void frmCoverPrintAssistent::setSampleFont()
{
    QFont sample = txtCoverFontBSP->font();
    sample.setFamily(txtCoverFont->text());
    sample.setBold(mblnCoverFontBold);
    sample.setItalic(mblnCoverFontItalic);
    txtCoverFontBSP->setFont(sample);
}

// The result of exec is no help here, because both buttons end in close, which finishes the dialog
// as rejected. The flag starts as false, so Escape and the title bar count as cancelling. Each run
// needs a new window, since m_stored is not reset.
bool frmCoverPrintAssistent::Init()
{
    exec();
    return mblnContinue;
}

void frmCoverPrintAssistent::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    cmdStep1_Weiter->setFocus();
}

void frmCoverPrintAssistent::cmdSelectCoverFont_Click()
{
    QFont preset(txtCoverFont->text());
    bool ok = false;
    // setPointSizeF needs a size above 0, so an unreadable or zero size leaves the preset at the
    // default size.
    const double size = QLocale().toDouble(txtCoverFontSize->text(), &ok);
    if (ok && size > 0)
        preset.setPointSizeF(size);
    preset.setBold(mblnCoverFontBold);
    preset.setItalic(mblnCoverFontItalic);
    QFontDialog dialog(preset, this);
    dialog.setObjectName(QStringLiteral("dlgOpen"));
    dialog.setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::ScalableFonts);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    txtCoverFont->setText(chosen.family());
    // A fraction such as 10,5 stays visible here and is rounded only when storeSettings writes the
    // size.
    txtCoverFontSize->setText(numberText(chosen.pointSizeF()));
    mblnCoverFontBold = chosen.bold();
    mblnCoverFontItalic = chosen.italic();
    setSampleFont();
}

// close runs closeEvent and with it storeSettings, so storing has been attempted before Init
// returns true.
void frmCoverPrintAssistent::cmdStep1_Weiter_Click()
{
    mblnContinue = true;
    close();
}

// Cancels only the way to the print window: changed settings are stored as after Weiter.
void frmCoverPrintAssistent::cmdAbbrechen_Click()
{
    mblnContinue = false;
    close();
}

// Enter counts as Weiter whichever control has the focus, cmdAbbrechen and the font button
// included. Returning true swallows the key, so the focused control does not act on it too.
bool frmCoverPrintAssistent::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdStep1_Weiter_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmCoverPrintAssistent::closeEvent(QCloseEvent *event)
{
    // Also for a window that was never shown.
    storeSettings();
    QDialog::closeEvent(event);
}

// Escape reaches this through reject without a closeEvent, so storing is needed here too. Closing
// a visible window passes through both.
void frmCoverPrintAssistent::done(int result)
{
    storeSettings();
    QDialog::done(result);
}

// Stores the settings in their order; a value that is no number stops there,
// the settings before it stored and those from it on unchanged.
void frmCoverPrintAssistent::storeSettings()
{
    if (m_stored || !g_objUser)
        return;
    // Set before the values are read, so that a failed attempt is not repeated and logged again by
    // the second call.
    m_stored = true;
    User &u = *g_objUser;
    const auto fail = [](qint32 number, const QString &text) {
        Krondel::logError(number, text, FormName, QStringLiteral("Sub"),
                          QStringLiteral("Form_Unload"));
    };
    u.setCDFrontEinfachDrucken(optCDFrontEinfach->isChecked());
    u.setPrintCutLines(chkPrintCutLines->isChecked());
    u.setPrintCoverName(chkPrintCovername->isChecked());

    const QLocale locale;
    // With "abc" in txtCD2Posx the three options above and the CD 1 values are stored, while CD 2,
    // the font and the printer keep their old values.
    const QList<std::pair<QLineEdit *, void (User::*)(double)>> positions{
        {txtCD1Posx, &User::setCD1PosX},
        {txtCD1Posy, &User::setCD1PosY},
        {txtCD2Posx, &User::setCD2PosX},
        {txtCD2Posy, &User::setCD2PosY}};
    for (const auto &[box, set] : positions) {
        bool ok = false;
        // Reads with the default locale, as numberText writes, so "12,5" gives 12.5 under a German
        // one. An empty box counts as no number.
        const double value = locale.toDouble(box->text().trimmed(), &ok);
        if (!ok)
            return fail(ErrTypeMismatch, QStringLiteral("Typen unverträglich: ") + box->text());
        (u.*set)(value);
    }

    u.setCoverFontName(txtCoverFont->text());
    bool ok = false;
    const double size = locale.toDouble(txtCoverFontSize->text().trimmed(), &ok);
    if (!ok)
        return fail(ErrTypeMismatch,
                    QStringLiteral("Typen unverträglich: ") + txtCoverFontSize->text());
    // A half goes to the even neighbour.
    const int previous = std::fegetround();
    // nearbyint follows the thread's rounding mode, which is therefore set here and restored right
    // after. 10.5 becomes 10 and 11.5 becomes 12.
    std::fesetround(FE_TONEAREST);
    const double whole = std::nearbyint(size);
    std::fesetround(previous);
    // Checked after rounding and before the cast to quint8: 255.4 passes as 255, while 255.5
    // becomes 256 and is refused.
    if (whole < 0 || whole > 255)
        return fail(ErrOverflow, QStringLiteral("Überlauf: ") + txtCoverFontSize->text());
    u.setCoverFontSize(quint8(whole));

    u.setCoverFontBold(mblnCoverFontBold);
    u.setCoverFontItalic(mblnCoverFontItalic);
    // No choice is stored as an empty name, which Form_Load turns back into index -1. A stored
    // printer missing from the list is thus cleared unless the user picks another.
    u.setCoverPrinter(cboCoverPrinter->currentIndex() < 0 ? QString()
                                                          : cboCoverPrinter->currentText());
}
