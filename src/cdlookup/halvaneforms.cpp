/*
 * Builds the look-up's three modal dialogs: a list to pick one of several disc entries, a choice
 * of what to do when nothing was found, and a form to enter or correct a record and turn it into a
 * submission text. Each one is used through a single call that resets the form with prepare, runs
 * exec and returns what the button handlers stored in a member. In the submission form the red
 * background is itself the error state: ValidateData sets it, editing or leaving a field clears
 * it. The track table holds the song data, and the fields below it edit one row at a time.
 */
#include "cdlookup/halvaneforms.h"

#include "cdlookup/halvanetexts.h"
#include "cdlookup/submission.h"
#include "common/boundedtext.h"
#include "controls/ctlorvane.h"
#include "disctoc/pimbrel.h"
#include "errlog/krondel.h"
#include "platform/services.h"
#include "shared/apphelp.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These exact values are compared as well as painted: isMarked and isCellMarked recognise an error
// by equality with Red. A second shade used for marking would not be seen by them.
const QColor Red(255, 0, 0);
const QColor White(255, 255, 255);

ctlOrvane *makeHeader(QWidget *form, const QString &title, const QString &description)
{
    auto *header = new ctlOrvane(form);
    header->setObjectName(QStringLiteral("ctlOrvane"));
    header->setFormTitle(title);
    header->setFormDescription(description);
    header->setFormLogo32Px(halvaneLogo());
    header->setProductLogo32Px(halvaneLogo());
    return header;
}

// Returns the pointer it was given with its own type, so a widget can be created, named and
// assigned in one expression.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    return named(new QPushButton(caption, parent), name);
}

// Numeric as the old IsNumeric saw it: a number after trimming.
bool isNumeric(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// The leading number of a text, 0 when it has none.
int leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    // Stops at the first character that is not a digit: "1999a" gives 1999, "1e3" gives 1, "-5"
    // gives 0.
    while (end < t.size() && t.at(end).isDigit())
        ++end;
    // Nine digits always fit an int; a longer run would overflow toInt and come back as 0.
    return t.left(qMin<qsizetype>(end, 9)).toInt();
}

} // namespace

// Draws the disc once and keeps it in a static; later calls return a cheap shared copy. A QPixmap
// needs the running GUI application, so the drawing waits for the first call and must not move to
// a namespace-level constant.
QPixmap halvaneLogo()
{
    static QPixmap logo;
    if (logo.isNull()) {
        QPixmap p(32, 32);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        QRadialGradient shine(QPointF(12, 12), 18);
        shine.setColorAt(0, QColor(236, 240, 255));
        shine.setColorAt(0.6, QColor(170, 190, 225));
        shine.setColorAt(1, QColor(110, 130, 180));
        painter.setPen(QPen(QColor(60, 70, 110), 1));
        painter.setBrush(shine);
        painter.drawEllipse(QRectF(2, 2, 28, 28));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(12, 12, 8, 8));
        // The painter lets go of the pixmap before it is copied into the static.
        painter.end();
        logo = p;
    }
    return logo;
}

// ---------------------------------------------------------------- frmFuzzyMatch

frmFuzzyMatch::frmFuzzyMatch(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFuzzyMatch"));
    setWindowTitle(QStringLiteral("FuzzyMatch"));
    ctlOrvane_ = makeHeader(
        this, QStringLiteral("FuzzyMatch"),
        QStringLiteral("Es wurde mehr als ein passender Eintrag für die eingelegte CD gefunden."));
    fraMain = named(
        new QGroupBox(QStringLiteral("Bitte wählen Sie einen der Einträge aus der Liste :"), this),
        "fraMain");
    lstCDDBResults = named(new QListWidget(fraMain), "lstCDDBResults");
    auto *inner = new QVBoxLayout(fraMain);
    inner->addWidget(lstCDDBResults);
    cmdOK = button(this, "cmdOK", QStringLiteral("&OK"));
    cmdAbort = button(this, "cmdAbort", QStringLiteral("&Abbrechen"));
    cmdOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAbort);
    auto *body = new QVBoxLayout;
    body->addWidget(fraMain);
    body->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ctlOrvane_);
    outer->addLayout(body);
    // The margins belong to the body alone; the outer layout has none, so the header reaches the
    // edges of the dialog.
    body->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin),
                             style()->pixelMetric(QStyle::PM_LayoutTopMargin),
                             style()->pixelMetric(QStyle::PM_LayoutRightMargin),
                             style()->pixelMetric(QStyle::PM_LayoutBottomMargin));
    // The result is 1-based: row 0 becomes 1. With no current row currentRow() is -1, which
    // becomes 0, the value for no choice.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        m_result = lstCDDBResults->currentRow() + 1;
        accept();
    });
    connect(cmdAbort, &QPushButton::clicked, this, [this] {
        m_result = 0;
        reject();
    });
    // A double click goes through the OK button, so it takes the same path and result as a click
    // there.
    connect(lstCDDBResults, &QListWidget::itemDoubleClicked, cmdOK, &QPushButton::click);
    HalvaneTexts::load(this);
}

// Has to run before the dialog is shown: it replaces the previous list and selects the first
// entry, so OK has a row to report.
void frmFuzzyMatch::prepare(const QStringList &a1_strCDDBResults)
{
    lstCDDBResults->clear();
    lstCDDBResults->addItems(a1_strCDDBResults);
    m_result = 1;
    if (lstCDDBResults->count() > 0)
        lstCDDBResults->setCurrentRow(0);
}

// Returns a position in the given list counted from 1, so the caller subtracts 1 to index it.
int frmFuzzyMatch::GetSelection(const QStringList &a1_strCDDBResults)
{
    prepare(a1_strCDDBResults);
    exec();
    return m_result;
}

void frmFuzzyMatch::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1)
        AppHelp::openPage(QStringLiteral("Audio-CDDB.html#FuzzyMatch"), objectName(),
                          QStringLiteral("Form_KeyUp"), this);
    // The base class still gets the key after the help page was opened.
    QDialog::keyReleaseEvent(event);
}

// -------------------------------------------------------------- frmEntryWizzard

frmEntryWizzard::frmEntryWizzard(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEntryWizzard"));
    setWindowTitle(QStringLiteral("Auswahl-Assistent"));
    ctlOrvane_ = makeHeader(
        this, QStringLiteral("Auswahl-Assistent"),
        QStringLiteral("Es wurde kein passender Eintrag für die eingelegte CD gefunden."));
    auto *styler1 = named(new QWidget(this), "XPStyler01");
    fraStep1 = named(new QGroupBox(QStringLiteral("Was wollen Sie tun:"), styler1), "fraStep1");
    optStep1_OnlineCDDB = named(
        new QRadioButton(QStringLiteral("Daten für CD in online CDDB-Datenbank suchen"), fraStep1),
        "optStep1_OnlineCDDB");
    optStep1_Submit =
        named(new QRadioButton(
                  QStringLiteral("Daten für CD per Hand eintragen (mit CD-Text Unterstützung)"),
                  fraStep1),
              "optStep1_Submit");
    optStep1_Cancel =
        named(new QRadioButton(QStringLiteral("CDDB-Suche für aktuelle CD abbrechen"), fraStep1),
              "optStep1_Cancel");
    optStep1_OnlineCDDB->setChecked(true);
    auto *options = new QVBoxLayout(fraStep1);
    options->addWidget(optStep1_OnlineCDDB);
    options->addWidget(optStep1_Submit);
    options->addWidget(optStep1_Cancel);
    auto *l1 = new QVBoxLayout(styler1);
    l1->setContentsMargins(0, 0, 0, 0);
    l1->addWidget(fraStep1);

    auto *styler2 = named(new QWidget(this), "XPStyler02");
    cmdStep1_Weiter = button(styler2, "cmdStep1_Weiter", QStringLiteral("&Weiter"));
    cmdAbbrechen = button(styler2, "cmdAbbrechen", QStringLiteral("&Abbrechen"));
    cmdStep1_Weiter->setDefault(true);
    auto *l2 = new QHBoxLayout(styler2);
    l2->setContentsMargins(0, 0, 0, 0);
    l2->addStretch();
    l2->addWidget(cmdStep1_Weiter);
    l2->addWidget(cmdAbbrechen);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin),
                             style()->pixelMetric(QStyle::PM_LayoutTopMargin),
                             style()->pixelMetric(QStyle::PM_LayoutRightMargin),
                             style()->pixelMetric(QStyle::PM_LayoutBottomMargin));
    body->addWidget(styler1);
    body->addStretch();
    body->addWidget(styler2);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ctlOrvane_);
    outer->addLayout(body);

    // isVisibleTo(this) asks whether the option would show within this dialog, whatever the state
    // of the dialog itself. The hidden online option thus cannot yield 1 even if it were still
    // checked.
    connect(cmdStep1_Weiter, &QPushButton::clicked, this, [this] {
        if (optStep1_OnlineCDDB->isChecked() && optStep1_OnlineCDDB->isVisibleTo(this))
            m_action = 1;
        else if (optStep1_Submit->isChecked())
            m_action = 0;
        else if (optStep1_Cancel->isChecked())
            m_action = 2;
        accept();
    });
    // Needs no assignment: prepare has set m_action to 2, and only the Weiter button changes it.
    // Esc and the close box end the same way.
    connect(cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    HalvaneTexts::load(this);
}

void frmEntryWizzard::prepare(bool blnSearchedOffline)
{
    // Cancel is the starting value, so any exit other than the Weiter button counts as cancelled.
    m_action = 2;
    // After the online search the online option is not offered again; the
    // manual entry comes first and is chosen.
    optStep1_OnlineCDDB->setVisible(blnSearchedOffline);
    // A hidden radio button must not stay the checked one, so the choice moves along with the
    // visibility.
    if (blnSearchedOffline)
        optStep1_OnlineCDDB->setChecked(true);
    else
        optStep1_Submit->setChecked(true);
}

// The result is valid only after exec returns; prepare is needed on each call because the dialog
// may have been used before.
qint32 frmEntryWizzard::GetUserAction(bool blnSearchedOffline)
{
    prepare(blnSearchedOffline);
    exec();
    return m_action;
}

void frmEntryWizzard::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1)
        AppHelp::openPage(QStringLiteral("Audio-CDDB.html"), objectName(),
                          QStringLiteral("Form_KeyUp"), this);
    QDialog::keyReleaseEvent(event);
}

// ---------------------------------------------------------------- frmSubmitData

frmSubmitData::frmSubmitData(std::function<QString(const QString &)> mediaText, QWidget *parent)
    : QDialog(parent), m_mediaText(std::move(mediaText))
{
    setObjectName(QStringLiteral("frmSubmitData"));
    setWindowTitle(QStringLiteral("Eintragen/ Senden von CDDB-Informationen"));
    ctlOrvane_ = makeHeader(
        this, QStringLiteral("Eintragen/ Senden von CDDB-Informationen"),
        QStringLiteral("Die gewünschte CD wurde nicht gefunden, bzw. entsprach nicht Ihren "
                       "Kriterien. Die Daten können Sie nachfolgend per Hand eintragen, bzw. "
                       "ändern und anschließend in die Datenbank übernehmen sowie an CDDB "
                       "übermitteln."));

    fraAlbumInfos =
        named(new QGroupBox(QStringLiteral("Albuminformationen:"), this), "fraAlbumInfos");
    // These two helpers keep parent, object name and text or limit together for the many labels
    // and fields below.
    const auto label = [](QWidget *parent, const char *name, const QString &text) {
        return named(new QLabel(text, parent), name);
    };
    const auto edit = [](QWidget *parent, const char *name, int limit, const QString &tip) {
        auto *e = named(new QLineEdit(parent), name);
        BoundedText::limit(e, limit);
        e->setToolTip(tip);
        return e;
    };
    lblAlbumInterpret = label(fraAlbumInfos, "lblAlbumInterpret", QStringLiteral("Interpret:"));
    txtAlbumInterpret =
        edit(fraAlbumInfos, "txtAlbumInterpret", 100,
             QStringLiteral("Interpret der CD. Bei verschiedenen z.B. Various/ Diverse..."));
    lblAlbumName = label(fraAlbumInfos, "lblAlbumName", QStringLiteral("Album:"));
    txtAlbum = edit(fraAlbumInfos, "txtAlbum", 100,
                    QStringLiteral("Name des Albums, bei Samplern evtl. auch CD-Nr."));
    lblJahr = label(fraAlbumInfos, "lblJahr", QStringLiteral("Jahr:"));
    txtJahr = edit(fraAlbumInfos, "txtJahr", 4, QStringLiteral("Aufnahmejahr der CD."));
    // Room for five digits, one more than the four that the limit allows, plus a little for the
    // frame.
    txtJahr->setMaximumWidth(txtJahr->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                             16);
    lblGenre = label(fraAlbumInfos, "lblGenre", QStringLiteral("Genre:"));
    cboGenre = named(new QComboBox(fraAlbumInfos), "cboGenre");
    // Editable, so that a genre outside the list can be typed; NoInsert keeps such text from being
    // added to the list. The category below stays a fixed list, which is why ValidateData checks
    // its index but the text of the genre.
    cboGenre->setEditable(true);
    cboGenre->setInsertPolicy(QComboBox::NoInsert);
    cboGenre->setToolTip(QStringLiteral("Genre der CD, wenn einordenbar. Ansonsten \"Other\"."));
    lblKategorie = label(fraAlbumInfos, "lblKategorie", QStringLiteral("Kategorie:"));
    cboKategorie = named(new QComboBox(fraAlbumInfos), "cboKategorie");
    cboKategorie->setToolTip(
        QStringLiteral("Kategorie der CD. Hier bitte die passendste wählen. Alternativ \"misc\"."));
    lblNotes = label(fraAlbumInfos, "lblNotes", QStringLiteral("Notizen:"));
    txtNotes = named(new QPlainTextEdit(fraAlbumInfos), "txtNotes");
    txtNotes->setToolTip(QStringLiteral("Optional. Sonstiges, Kommentare."));
    // Without this, Tab would put a tab character into the notes instead of moving on to the next
    // field.
    txtNotes->setTabChangesFocus(true);
    txtNotes->setFixedHeight(txtNotes->fontMetrics().lineSpacing() * 3 + 12);
    auto *album = new QGridLayout(fraAlbumInfos);
    album->addWidget(lblAlbumInterpret, 0, 0);
    album->addWidget(txtAlbumInterpret, 0, 1, 1, 2);
    album->addWidget(lblAlbumName, 1, 0);
    album->addWidget(txtAlbum, 1, 1, 1, 2);
    album->addWidget(lblJahr, 2, 0);
    album->addWidget(txtJahr, 2, 1);
    album->addWidget(lblGenre, 3, 0);
    album->addWidget(cboGenre, 3, 1, 1, 2);
    album->addWidget(lblKategorie, 4, 0);
    album->addWidget(cboKategorie, 4, 1, 1, 2);
    album->addWidget(lblNotes, 5, 0, Qt::AlignTop);
    album->addWidget(txtNotes, 5, 1, 1, 2);
    album->setColumnStretch(2, 1);

    fraTrackInfos =
        named(new QGroupBox(QStringLiteral("Songinformationen:"), this), "fraTrackInfos");
    flgTracks = named(new QTableWidget(1, 3, fraTrackInfos), "flgTracks");
    // Cells are not edited in place. Changes go through the fields below and cmdAdd_Click, which
    // also clears the row's mark.
    flgTracks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flgTracks->setSelectionMode(QAbstractItemView::SingleSelection);
    flgTracks->verticalHeader()->hide();
    flgTracks->setHorizontalHeaderLabels({QStringLiteral("#"),
                                          HalvaneTexts::get(12, QStringLiteral("Interpret")),
                                          HalvaneTexts::get(13, QStringLiteral("Songtitel"))});
    // 340, 2650 and 3225 twips.
    flgTracks->setColumnWidth(0, 23);
    // The pixel widths come from 15 twips to the pixel: 2650 / 15 is 176.7, rounded to 177.
    flgTracks->setColumnWidth(1, 177);
    flgTracks->setColumnWidth(2, 215);
    flgTracks->horizontalHeader()->setStretchLastSection(true);
    // The sum of the three columns plus 24 pixels to spare, 439 in all.
    flgTracks->setMinimumWidth(23 + 177 + 215 + 24);
    lblNr = label(fraTrackInfos, "lblNr", QStringLiteral("Nr.:"));
    txtNr = edit(fraTrackInfos, "txtNr", 2, QString());
    txtNr->setMaximumWidth(txtNr->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    lblInterpret = label(fraTrackInfos, "lblInterpret", QStringLiteral("Interpret:"));
    txtInterpret =
        edit(fraTrackInfos, "txtInterpret", 100,
             QStringLiteral(
                 "Interpret, wenn mehrere vorhanden. Ansonsten kann es leer gelassen werden."));
    lblSongtitel = label(fraTrackInfos, "lblSongtitel", QStringLiteral("Songtitel:"));
    txtSongtitel =
        edit(fraTrackInfos, "txtSongtitel", 255, QStringLiteral("Songtitel, evtl. auch Version"));
    cmdAdd = named(new QToolButton(fraTrackInfos), "cmdAdd");
    cmdAdd->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    cmdAdd->setToolTip(QStringLiteral("Daten hinzufügen"));
    auto *fields = new QGridLayout;
    fields->addWidget(lblNr, 0, 0);
    fields->addWidget(txtNr, 0, 1);
    fields->addWidget(lblInterpret, 0, 2);
    fields->addWidget(txtInterpret, 0, 3);
    fields->addWidget(lblSongtitel, 1, 2);
    fields->addWidget(txtSongtitel, 1, 3);
    fields->addWidget(cmdAdd, 1, 4);
    fields->setColumnStretch(3, 1);
    auto *tracks = new QVBoxLayout(fraTrackInfos);
    tracks->addWidget(flgTracks, 1);
    tracks->addLayout(fields);

    fraOptionen =
        named(new QGroupBox(QStringLiteral("Übernahme-/ Sendeoptionen:"), this), "fraOptionen");
    cboOptionen = named(new QComboBox(fraOptionen), "cboOptionen");
    auto *opts = new QVBoxLayout(fraOptionen);
    opts->addWidget(cboOptionen);

    lblErrormessages =
        label(this, "lblErrormessages",
              QStringLiteral("Es sind Fehler beim Überprüfen der Daten aufgetreten. Tragen Sie die "
                             "fehlenden Daten in die rot markierten Felder ein, bzw. entfernen Sie "
                             "Schrägstriche \" / \" sowie Gedankenstriche \" - \"."));
    lblErrormessages->setWordWrap(true);
    QPalette redText = lblErrormessages->palette();
    redText.setColor(QPalette::WindowText, Red);
    lblErrormessages->setPalette(redText);
    lblErrormessages->hide();
    // The label's room stays while it is hidden, so the form does not jump.
    QSizePolicy keep = lblErrormessages->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    lblErrormessages->setSizePolicy(keep);

    imgHalvane = named(new QLabel(this), "imgHalvane");
    imgHalvane->setPixmap(halvaneLogo());
    cmdSenden = button(this, "cmdSenden", QStringLiteral("&Übernehmen"));
    cmdAbbrechen = button(this, "cmdAbbrechen", QStringLiteral("&Abbrechen"));
    // QDialog lets Enter press an auto-default button. With both switched off, Enter in a text
    // field neither sends nor discards the form.
    cmdSenden->setAutoDefault(false);
    cmdAbbrechen->setAutoDefault(false);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(imgHalvane, 0, Qt::AlignTop);
    bottom->addWidget(lblErrormessages, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdSenden);
    buttons->addWidget(cmdAbbrechen);
    bottom->addLayout(buttons);

    auto *left = new QVBoxLayout;
    left->addWidget(fraAlbumInfos);
    left->addWidget(fraOptionen);
    left->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(fraTrackInfos, 1);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin),
                             style()->pixelMetric(QStyle::PM_LayoutTopMargin),
                             style()->pixelMetric(QStyle::PM_LayoutRightMargin),
                             style()->pixelMetric(QStyle::PM_LayoutBottomMargin));
    body->addLayout(columns, 1);
    body->addLayout(bottom);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ctlOrvane_);
    outer->addLayout(body, 1);

    for (QWidget *w : {static_cast<QWidget *>(txtAlbumInterpret), static_cast<QWidget *>(txtAlbum),
                       static_cast<QWidget *>(txtJahr), static_cast<QWidget *>(cboGenre),
                       static_cast<QWidget *>(cboKategorie)}) {
        w->setAutoFillBackground(true);
    }
    // The combo box and its inner line edit are both watched, because the focus event of an
    // editable combo box can arrive at either object.
    cboKategorie->installEventFilter(this);
    cboGenre->installEventFilter(this);
    if (cboGenre->lineEdit())
        cboGenre->lineEdit()->installEventFilter(this);

    // Any change of the text takes the mark away at once; whether the new text is good is decided
    // at the next ValidateData.
    connect(txtAlbum, &QLineEdit::textChanged, this, [this] { mark(txtAlbum, false); });
    connect(txtAlbumInterpret, &QLineEdit::textChanged, this,
            [this] { mark(txtAlbumInterpret, false); });
    connect(txtJahr, &QLineEdit::textChanged, this, &frmSubmitData::txtJahr_Change);
    connect(flgTracks, &QTableWidget::currentCellChanged, this,
            [this](int, int, int, int) { showCurrentRow(); });
    // currentCellChanged stays silent when the current cell is clicked again. This connection
    // reloads the fields in that case too, which discards text typed there but not yet added.
    connect(flgTracks, &QTableWidget::cellClicked, this, [this](int, int) { showCurrentRow(); });
    connect(cmdAdd, &QToolButton::clicked, this, &frmSubmitData::cmdAdd_Click);
    connect(cmdSenden, &QPushButton::clicked, this, &frmSubmitData::cmdSenden_Click);
    // An empty submission text is what finish takes as cancelled.
    connect(cmdAbbrechen, &QPushButton::clicked, this, [this] {
        m_submitText.clear();
        reject();
    });
    HalvaneTexts::load(this);
}

// Sets the background that isMarked reads back; there is no separate flag. Setting White on an
// unmarked field is harmless, so callers need not ask first.
void frmSubmitData::mark(QWidget *field, bool red)
{
    QPalette p = field->palette();
    p.setColor(QPalette::Base, red ? Red : White);
    field->setPalette(p);
    // The inner line edit of an editable combo box paints its own background and needs the palette
    // as well.
    if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit())
        combo->lineEdit()->setPalette(p);
}

bool frmSubmitData::isMarked(const QWidget *field)
{
    return field->palette().color(QPalette::Base) == Red;
}

// A row's mark sits on the title cell, column 2. Without an item there nothing happens, so the
// cell must exist before it is marked.
void frmSubmitData::markCell(int row, bool red)
{
    if (QTableWidgetItem *item = flgTracks->item(row, 2))
        item->setBackground(red ? Red : White);
}

bool frmSubmitData::isCellMarked(int row) const
{
    const QTableWidgetItem *item = flgTracks->item(row, 2);
    return item && item->background().color() == Red;
}

// Creates the item when the cell has none, as after clearContents(). The table owns the item from
// setItem on.
void frmSubmitData::setCell(int row, int column, const QString &text)
{
    QTableWidgetItem *item = flgTracks->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        flgTracks->setItem(row, column, item);
    }
    item->setText(text);
}

// A cell without an item reads as empty text, so callers need no null check.
QString frmSubmitData::cell(int row, int column) const
{
    const QTableWidgetItem *item = flgTracks->item(row, column);
    return item ? item->text() : QString();
}

bool frmSubmitData::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // Leaving a list clears its mark, whatever it holds.
        if (watched == cboKategorie)
            mark(cboKategorie, false);
        else if (watched == cboGenre || (cboGenre->lineEdit() && watched == cboGenre->lineEdit()))
            mark(cboGenre, false);
    }
    // The event is only observed and still goes its normal way; swallowing FocusOut would upset
    // the widget's own focus handling.
    return QDialog::eventFilter(watched, event);
}

// Resets the whole form and then fills it, so one dialog can serve several discs. The order
// matters: the table must have its rows and the lists their entries before the record or the CD
// text is written into them, and the clearing must come before both.
void frmSubmitData::prepare(const SubmitFormArgs &args)
{
    m_submitText.clear();
    m_discId = args.strDiscID;
    m_revision = args.intRevision;
    m_category = args.strCategory;
    m_sendOption = args.intSendOption;
    m_toc = args.strPimbrel.split(QLatin1Char(' '));
    // Caps the list at 100 entries by joining the tail into the last one. With 103 parts, the
    // first 99 stay and parts 99 to 102 become one entry with spaces between, so no text is lost.
    if (m_toc.size() > 100) {
        const QString rest = m_toc.mid(99).join(QLatin1Char(' '));
        m_toc = m_toc.mid(0, 99);
        m_toc << rest;
    }
    // The list has one entry more than there are tracks: 13 entries mean 12 tracks. An empty text
    // still splits into one empty entry and gives 0.
    m_trackCount = int(m_toc.size()) - 1;

    QStringList categories = args.a1_strCategorie;
    // The same sorted copy fills the list and is searched further down, so the index found there
    // fits the list.
    categories.sort(Qt::CaseInsensitive);
    cboKategorie->clear();
    cboKategorie->addItems(categories);
    QStringList genres = args.a1_strGenre;
    genres.removeAll(QString());
    genres.sort(Qt::CaseInsensitive);
    cboGenre->clear();
    cboGenre->addItems(genres);
    // addItems() makes the first genre current in an empty list. Both lines undo that, so the
    // genre starts empty and has to be chosen or typed.
    cboGenre->setCurrentIndex(-1);
    cboGenre->setEditText(QString());

    cboOptionen->clear();
    // The item data 0 and 1 equal the positions. The preselection below uses the position and
    // cmdSenden_Click the data, so a new entry must keep both in step.
    cboOptionen->addItem(HalvaneTexts::get(42, QStringLiteral("Daten übernehmen & senden")), 0);
    cboOptionen->addItem(
        HalvaneTexts::get(43, QStringLiteral("Daten nur übernehmen (nicht senden)")), 1);

    flgTracks->clearContents();
    // At least one row stays, even for a track count of 0, because the code below and
    // showCurrentRow work with row 0.
    flgTracks->setRowCount(qMax(1, m_trackCount));
    for (int r = 0; r < flgTracks->rowCount(); ++r) {
        setCell(r, 0, QString::number(r + 1));
        setCell(r, 1, QString());
        setCell(r, 2, QString());
        // Comes after setCell, which creates the title item the mark is put on.
        markCell(r, false);
        flgTracks->item(r, 0)->setBackground(palette().color(QPalette::Button));
    }
    lblErrormessages->hide();
    for (QWidget *w : {static_cast<QWidget *>(txtAlbumInterpret), static_cast<QWidget *>(txtAlbum),
                       static_cast<QWidget *>(txtJahr), static_cast<QWidget *>(cboGenre),
                       static_cast<QWidget *>(cboKategorie)})
        mark(w, false);
    txtAlbumInterpret->clear();
    txtAlbum->clear();
    txtJahr->clear();
    txtNotes->clear();

    // The search is case-sensitive. An empty or unknown category gives -1, which leaves the list
    // without a choice, and ValidateData then refuses the form until one is picked.
    const qsizetype category =
        args.strCategory.isEmpty() ? -1 : categories.indexOf(args.strCategory);
    cboKategorie->setCurrentIndex(int(category));
    cboOptionen->setCurrentIndex(
        args.intSendOption >= 0 && args.intSendOption <= 1 ? args.intSendOption : -1);

    // Either a found record or the disc's own CD text fills the form, never both.
    if (args.blnFoundData)
        LoadCDDBData(args.udtCDDBData);
    else
        CheckForCDText(args.strDriveLetter);
    flgTracks->setCurrentCell(0, 2);
    // Called directly, since setCurrentCell sends no signal if the cell was already current, while
    // its contents have just changed.
    showCurrentRow();
}

// Writes category and send option back only together with a submission text; after a cancelled
// form the caller's values stay as they were.
QString frmSubmitData::finish(SubmitFormArgs &args) const
{
    if (!m_submitText.isEmpty()) {
        args.strCategory = m_category;
        args.intSendOption = m_sendOption;
    }
    return m_submitText;
}

// An empty return value means cancelled. The members read by finish are set while exec runs, so
// the three steps cannot be reordered.
QString frmSubmitData::GetUserData(SubmitFormArgs &args)
{
    prepare(args);
    exec();
    return finish(args);
}

void frmSubmitData::LoadCDDBData(const udtCDDB_Data &data)
{
    txtAlbumInterpret->setText(data.strInterpret);
    txtAlbum->setText(data.strAlbumName);
    // Setting the text runs txtJahr_Change, so a year that is not a number brings up its message
    // and is cleared here as well.
    txtJahr->setText(data.strCDYear);
    if (!data.strCDGenre.isEmpty())
        cboGenre->setEditText(data.strCDGenre);
    txtNotes->setPlainText(
        QString(data.strNotesInfo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The artist column is filled only if some track differs from the album artist, and then for
    // all rows. Album "A" with tracks by A and B shows both names; with A throughout the column
    // stays blank.
    bool severalArtists = false;
    for (const auto &track : data.a2_strTrackInfos)
        if (track[mintInterpret] != data.strInterpret)
            severalArtists = true;
    // Bounded by both sizes, since the record and the disc's TOC may disagree on the number of
    // tracks.
    for (int i = 0; i < data.a2_strTrackInfos.size() && i < flgTracks->rowCount(); ++i) {
        if (severalArtists)
            setCell(i, 1, data.a2_strTrackInfos.at(i)[mintInterpret]);
        setCell(i, 2, data.a2_strTrackInfos.at(i)[mintSongName]);
    }
}

// Offers the disc's CD text as a starting point. Without a reader function, without text or
// without a Yes the form stays empty as prepare left it.
void frmSubmitData::CheckForCDText(const QString &strDriveLetter)
{
    const QString line = m_mediaText ? m_mediaText(strDriveLetter) : QString();
    if (line.isEmpty())
        return;
    const auto answer = Services::messages().show(
        MessageService::join(
            {HalvaneTexts::get(
                 10, QStringLiteral("Auf der Audio-CD wurden Informationen (CD-Text) zu den "
                                    "enthaltenen Songs gefunden.")),
             QString(),
             HalvaneTexts::get(11, QStringLiteral("Wollen Sie diese Informationen übernehmen?"))}),
        MessageService::Icon::None, MessageService::Buttons::YesNo, HalvaneTexts::Product, this);
    if (answer != MessageService::Answer::Yes)
        return;
    // The line holds the album fields first and then one field per track. value() returns an empty
    // string past the end, so a short line leaves the later fields blank instead of failing.
    const QStringList fields = line.split(QLatin1Char('|'));
    txtAlbumInterpret->setText(fields.value(mintAlbumArtist));
    txtAlbum->setText(fields.value(mintAlbumName));
    txtJahr->setText(fields.value(mintAlbumYear));
    if (!fields.value(mintAlbumGenre).isEmpty())
        cboGenre->setEditText(fields.value(mintAlbumGenre));
    txtNotes->setPlainText(fields.value(mintAlbumNotes));
    for (int k = mintAlbumTracks; k < fields.size(); ++k) {
        // Field mintAlbumTracks belongs to row 0, the next one to row 1; fields beyond the last
        // row are dropped.
        const int row = k - mintAlbumTracks;
        if (row >= flgTracks->rowCount())
            break;
        const QString &field = fields.at(k);
        // The empty field still uses up its row, so later titles keep their track numbers.
        if (field.isEmpty())
            continue;
        // A field such as "A - B" becomes artist A and title B. Only if " - " does not split it is
        // " / " tried, and a field with neither is the title as a whole. The spaces are part of
        // the separator, so "Hip-Hop" stays in one piece.
        QStringList parts = field.split(QStringLiteral(" - "));
        if (parts.size() < 2)
            parts = field.split(QStringLiteral(" / "));
        setCell(row, 1, parts.size() >= 2 ? parts.at(0) : QString());
        setCell(row, 2, parts.size() >= 2 ? parts.at(1) : field);
    }
    // If all rows name the album artist, the column is emptied, as the form leaves it blank for a
    // disc by one artist. A single row with another name, or with none while the album has one,
    // keeps the whole column.
    bool allAlbumArtist = true;
    for (int r = 0; r < flgTracks->rowCount(); ++r)
        if (cell(r, 1) != fields.value(mintAlbumArtist))
            allAlbumArtist = false;
    if (allAlbumArtist)
        for (int r = 0; r < flgTracks->rowCount(); ++r)
            setCell(r, 1, QString());
}

// Copies the current row into the entry fields and overwrites what is typed there. With no current
// row it shows row 0.
void frmSubmitData::showCurrentRow()
{
    const int row = qMax(0, flgTracks->currentRow());
    txtNr->setText(cell(row, 0));
    txtInterpret->setText(cell(row, 1));
    txtSongtitel->setText(cell(row, 2));
}

// Keeps the current column and loads the fields directly, because selecting the cell that is
// already current sends no signal.
void frmSubmitData::selectRow(int row)
{
    flgTracks->setCurrentCell(row, qMax(0, flgTracks->currentColumn()));
    showCurrentRow();
}

// Stores the fields in the table's current row; the text in txtNr is not used for finding it. Both
// texts have to be read before the current cell moves, as that move reloads the fields from the
// next row.
void frmSubmitData::cmdAdd_Click()
{
    const int row = qMax(0, flgTracks->currentRow());
    setCell(row, 1, txtInterpret->text());
    setCell(row, 2, txtSongtitel->text());
    markCell(row, false);
    // Wraps round after the last track: with 12 tracks, row 11 is followed by row 0. A count of 0
    // also stays on row 0.
    const int next = row + 1 < m_trackCount ? row + 1 : 0;
    flgTracks->setCurrentCell(next, 2);
    flgTracks->scrollToItem(flgTracks->item(next, 2), QAbstractItemView::EnsureVisible);
    showCurrentRow();
    // Focus goes back to the artist field, so the tracks can be typed one after another.
    txtInterpret->setFocus();
}

// Runs at each change, so one wrong character, as in "19x", brings the message and empties the
// field. The range is left to ValidateData, since a half-typed "19" must be allowed.
void frmSubmitData::txtJahr_Change()
{
    if (m_inYearChange)
        return;
    const QString text = txtJahr->text();
    if (text.isEmpty())
        return;
    if (!isNumeric(text)) {
        Services::messages().show(
            HalvaneTexts::get(14, QStringLiteral("Das Jahr muss ein numerischer Wert sein!")),
            MessageService::Icon::Information, MessageService::Buttons::Ok, HalvaneTexts::Product,
            this);
        // clear() sends textChanged and so calls this method again before it returns; the flag
        // ends that inner call at once.
        m_inYearChange = true;
        txtJahr->clear();
        m_inYearChange = false;
    } else {
        mark(txtJahr, false);
    }
}

// Checks everything without stopping at the first error, so all faulty places are marked in one
// go. It only sets marks: those of earlier runs go away through editing, leaving a list or
// prepare.
bool frmSubmitData::ValidateData()
{
    bool ok = true;
    const auto check = [&ok](QWidget *field, bool bad) {
        if (bad) {
            mark(field, true);
            ok = false;
        }
    };
    // CDDB records put artist and title into one line with " / " between them, so the same
    // sequence inside a name would split it in the wrong place. A slash without spaces, as in
    // "AC/DC", passes.
    const QString slash = QStringLiteral(" / ");
    check(txtAlbumInterpret,
          txtAlbumInterpret->text().isEmpty() || txtAlbumInterpret->text().contains(slash));
    check(txtAlbum, txtAlbum->text().isEmpty() || txtAlbum->text().contains(slash));
    check(cboKategorie, cboKategorie->currentIndex() < 0);
    check(cboGenre, cboGenre->currentText().isEmpty());
    // The year is optional. If given, its leading digits must lie from 1900 to 2100, both
    // included: "1e3" passes the number check while typing but reads as 1 and is refused here.
    if (!txtJahr->text().isEmpty()) {
        const int year = leadingNumber(txtJahr->text());
        check(txtJahr, year < 1900 || year > 2100);
    }
    for (int r = 0; r < flgTracks->rowCount(); ++r) {
        const QString title = cell(r, 2);
        // Titles may not hold " - " either, the sequence that separates artist and title in a
        // track.
        if (title.isEmpty() || title.contains(QStringLiteral(" - ")) || title.contains(slash)) {
            // Moves the selection to the faulty row, which also loads it into the entry fields.
            // The loop goes on, so with several errors the last one ends up selected while all are
            // marked.
            flgTracks->setCurrentCell(r, 2);
            markCell(r, true);
            ok = false;
        }
    }
    if (!ok)
        lblErrormessages->show();
    return ok;
}

// Turns the checked form into the submission text. If the check fails, the dialog stays open with
// its marks and nothing is stored.
void frmSubmitData::cmdSenden_Click()
{
    if (!ValidateData())
        return;
    SubmissionFields f;
    f.toc = m_toc;
    f.discId = m_discId;
    f.revision = m_revision;
    f.artist = txtAlbumInterpret->text();
    f.album = txtAlbum->text();
    f.year = txtJahr->text();
    f.genre = cboGenre->currentText();
    f.notes = txtNotes->toPlainText();
    // Takes every table row in track order, as a pair of artist and title; a blank artist is
    // passed on blank.
    for (int r = 0; r < flgTracks->rowCount(); ++r)
        f.rows.append({cell(r, 1), cell(r, 2)});
    // Text, category and option are stored before accept(), because finish reads them once exec
    // has returned.
    m_submitText = buildSubmissionText(f);
    m_category = cboKategorie->currentText();
    m_sendOption = qint16(cboOptionen->currentData().toInt());
    accept();
}

void frmSubmitData::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1)
        AppHelp::openPage(QStringLiteral("Audio-CD_Manuell.html"), objectName(),
                          QStringLiteral("Form_KeyUp"), this);
    QDialog::keyReleaseEvent(event);
}
