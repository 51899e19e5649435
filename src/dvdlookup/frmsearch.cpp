/*
 * Runs the film search dialog: it looks a title or EAN up in the offline database or through the
 * online service, lists the hits and loads the chosen film into a record. SearchDVD stores the
 * request and either takes a named archive DVD directly or opens the dialog. A search goes from
 * cmdSuchen_Click through ResetData and runStatus to StartSearch, which parses the answer and
 * calls showRows; saving goes from cmdSpeichern_Click through runStatus to StartDownload, which
 * parses the film and sets mblnDataLoaded. mblnOfflineAnswer remembers which source the listed
 * rows came from and so decides how title clicks, downloads and covers read their data. The rows
 * must be cleared by ResetData before showRows fills the list again.
 */
#include "dvdlookup/frmsearch.h"

#include "controls/ctlorvane.h"
#include "dvdlookup/brenvikglobals.h"
#include "dvdlookup/frmofflinebrenvikdetailview.h"
#include "dvdlookup/offlinebrenvik.h"
#include "localisation/storages/cp1252.h"
#include "platform/services.h"
#include "shared/apphelp.h"
#include "shared/companionstatus.h"
#include "shared/httpclient.h"
#include "shared/serviceaddress.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>


using Brenvik::frmSearch;
namespace {

const QString Module = QStringLiteral("frmSearch");
// Number of rows visible without scrolling; showRows caps the height of the list with it.
constexpr int VisibleRows = 8;

// A label of the result list: one line, elided where the column is too
// narrow (the tool tip holds the whole text); a title label reports clicks.
class RowLabel : public QLabel
{
public:
    // Without onClick the label is plain navy text; with it the label also gets the hand cursor
    // and the underline of a link.
    explicit RowLabel(QWidget *parent, std::function<void()> onClick = {})
        : QLabel(parent), m_onClick(std::move(onClick))
    {
        setTextFormat(Qt::PlainText);
        // The ignored width hint keeps a long title from widening the column and, through the
        // fixed-size layout, the whole dialog.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 128));
        setPalette(p);
        if (m_onClick) {
            setCursor(Qt::PointingHandCursor);
            QFont f = font();
            f.setUnderline(true);
            setFont(f);
        }
    }

protected:
    // Replaces QLabel's own drawing so that the text is elided for the current width at each
    // paint, while text() keeps the full string.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect area = contentsRect();
        painter.drawText(area, alignment() | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// Makes a white-on-navy column head. The background must be filled explicitly, because a child
// label otherwise lets its parent's background show through and the Window colour has no effect.
QLabel *columnHead(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    label->setContentsMargins(4, 1, 4, 1);
    return label;
}

// An online answer as text: UTF-8 where it is valid UTF-8, else code page
// 1252 (the services declare ISO-8859-1).
QString decodeAnswer(const QByteArray &body)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily: the bytes are converted when the QString is built, so hasError()
    // means something only after this line. A "für" sent in ISO-8859-1 holds the byte 0xFC, which
    // UTF-8 never uses, so that answer falls back to code page 1252.
    const QString text = utf8(body);
    return utf8.hasError() ? Cp1252::decode(body) : text;
}

// A tool tip that shows the text as it is, markup included.
QString plainToolTip(const QString &text)
{
    // An empty text gives an empty tip, so Qt shows none; wrapping it in the paragraph would
    // produce an empty box. Escaping keeps a title such as "<b>" readable instead of turning it
    // into formatting.
    return text.isEmpty() ? QString()
                          : QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
                                QStringLiteral("</p>");
}

} // namespace

// Builds the widgets, connects them, then localises them. The order at the end matters: the column
// widths are measured from the head texts, so they are fitted after localisation.
frmSearch::frmSearch(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Brenvik - DVD-Informationen suchen"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    header = new ctlOrvane(this);
    header->setObjectName(QStringLiteral("ctlOrvane"));
    header->setFormLogo32Px(QPixmap(QStringLiteral(":/dvdlookup/brenvik.png")));
    header->setFormTitle(QStringLiteral("Brenvik - DVD-Informationen suchen"));
    header->setFormDescription(QStringLiteral(
        "Brenvik ermöglicht, im Internet Informationen zu einer bestimmten DVD zu suchen."));

    fraSearch = new QGroupBox(QStringLiteral("Suchkriterien:"), this);
    fraSearch->setObjectName(QStringLiteral("fraSearch"));
    lblDatenbank = new QLabel(QStringLiteral("Datenbank wählen:"), fraSearch);
    lblDatenbank->setObjectName(QStringLiteral("lblDatenbank"));
    cboDatenbank = new QComboBox(fraSearch);
    cboDatenbank->setObjectName(QStringLiteral("cboDatenbank"));
    lblFilmTitel = new QLabel(QStringLiteral("Filmtitel / EAN:"), fraSearch);
    lblFilmTitel->setObjectName(QStringLiteral("lblFilmTitel"));
    lblFilmTitel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtFilmTitel = new QLineEdit(fraSearch);
    txtFilmTitel->setObjectName(QStringLiteral("txtFilmTitel"));
    lblDatenbank->setBuddy(cboDatenbank);
    lblFilmTitel->setBuddy(txtFilmTitel);
    auto *searchRow = new QHBoxLayout(fraSearch);
    searchRow->addWidget(lblDatenbank);
    searchRow->addWidget(cboDatenbank, 1);
    searchRow->addSpacing(12);
    searchRow->addWidget(lblFilmTitel);
    searchRow->addWidget(txtFilmTitel, 2);

    fraResults = new QGroupBox(QStringLiteral("Gefundene Filme:"), this);
    fraResults->setObjectName(QStringLiteral("fraResults"));
    QLabel *headTitle = columnHead(QStringLiteral("lblTitel"), QStringLiteral("Titel"), fraResults);
    m_headFsk = columnHead(QStringLiteral("lblFSK"), QStringLiteral("FSK"), fraResults);
    m_headLength =
        columnHead(QStringLiteral("lblLaufzeit"), QStringLiteral("Laufzeit"), fraResults);
    m_headGenre = columnHead(QStringLiteral("lblGenre"), QStringLiteral("Genre"), fraResults);
    auto *heads = new QHBoxLayout;
    heads->setSpacing(2);
    heads->addWidget(headTitle, 1);
    heads->addWidget(m_headFsk);
    heads->addWidget(m_headLength);
    heads->addWidget(m_headGenre);
    // Empty filler as wide as the vertical scroll bar; it ends the head row where the bar begins,
    // so the heads stand above their columns.
    m_headScrollRoom = new QWidget(fraResults);
    heads->addWidget(m_headScrollRoom);

    fraLimiter = new QScrollArea(fraResults);
    fraLimiter->setObjectName(QStringLiteral("fraLimiter"));
    fraLimiter->setFrameShape(QFrame::NoFrame);
    fraLimiter->setWidgetResizable(true);
    fraLimiter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar stays in place (disabled with up to eight rows), so the
    // rows line up with the column heads.
    fraLimiter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    m_rowArea = new QWidget;
    m_rowArea->setObjectName(QStringLiteral("fraScroll"));
    m_rowArea->setAutoFillBackground(true);
    QPalette white = m_rowArea->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_rowArea->setPalette(white);
    m_rowGrid = new QGridLayout(m_rowArea);
    m_rowGrid->setContentsMargins(0, 0, 0, 0);
    m_rowGrid->setVerticalSpacing(0);
    m_rowGrid->setHorizontalSpacing(2);
    // Column 0 holds the option buttons and column 1 the titles; the title takes all spare width,
    // as its head does.
    m_rowGrid->setColumnStretch(1, 1);
    fraLimiter->setWidget(m_rowArea);
    fraLimiter->hide();
    // The id of each button in this group is its row index, so a click passes the index straight
    // to optSelection_Click. idClicked reports clicks and not setChecked(), which is why
    // StartSearch calls the slot itself after checking a button.
    m_options = new QButtonGroup(this);
    m_options->setExclusive(true);
    connect(m_options, &QButtonGroup::idClicked, this, &frmSearch::optSelection_Click);

    auto *results = new QVBoxLayout(fraResults);
    results->addLayout(heads);
    results->addWidget(fraLimiter);

    cmdSuchen = new QPushButton(QStringLiteral("Suche&n"), this);
    cmdSuchen->setObjectName(QStringLiteral("cmdSuchen"));
    cmdSpeichern = new QPushButton(QStringLiteral("&Speichern"), this);
    cmdSpeichern->setObjectName(QStringLiteral("cmdSpeichern"));
    // Nothing can be taken over until a search has found a film.
    cmdSpeichern->setEnabled(false);
    cmdAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    for (QPushButton *b : {cmdSuchen, cmdSpeichern, cmdAbbrechen}) {
        // Push buttons in a QDialog are auto-default, so Return in the title field would press one
        // of them in addition to the search that returnPressed starts.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSuchen);
    buttons->addWidget(cmdSpeichern);
    buttons->addWidget(cmdAbbrechen);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->addWidget(fraSearch);
    body->addWidget(fraResults);
    body->addLayout(buttons);
    layout->addLayout(body);
    // Ties the dialog to its layout's size hint: it grows and shrinks with the result list and the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(488); // 7320 twips
    fraResults->setMinimumWidth(475);

    connect(cmdSuchen, &QPushButton::clicked, this, &frmSearch::cmdSuchen_Click);
    connect(cmdSpeichern, &QPushButton::clicked, this, &frmSearch::cmdSpeichern_Click);
    connect(cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(txtFilmTitel, &QLineEdit::returnPressed, this, &frmSearch::cmdSuchen_Click);

    // One client serves the search, the download, the cover and the usage notice.
    m_http = new HttpClient(nullptr, this);
    AppHelp::installKey(this, QStringLiteral("Video-Brenvik.html#BrenvikSuche"), Module);

    // Loading: localised, the online database offered and chosen.
    Brenvik::localise(this);
    cboDatenbank->addItem(textOnline());
    cboDatenbank->setCurrentIndex(0);
    fitColumns();
    // activated is sent for the user's choice and not for setCurrentIndex(), so code that switches
    // the entry has to update mblnSearchOffline itself.
    connect(cboDatenbank, &QComboBox::activated, this, &frmSearch::cboDatenbank_Click);
}

frmSearch::~frmSearch() = default;

// Gives each narrow column the larger of its head's width and the width of a long sample value.
// The same three widths go to the heads, the grid columns and, in showRows, the row labels;
// changing one place alone would put them out of line.
void frmSearch::fitColumns()
{
    const QFontMetrics fm(font());
    const int pad = fm.horizontalAdvance(QLatin1Char('x')) * 2;
    m_fskWidth =
        qMax(m_headFsk->sizeHint().width(), fm.horizontalAdvance(QStringLiteral("FSK-16")) + pad);
    m_lengthWidth = qMax(m_headLength->sizeHint().width(),
                         fm.horizontalAdvance(QStringLiteral("000 Min.")) + pad);
    m_genreWidth = qMax(m_headGenre->sizeHint().width(),
                        fm.horizontalAdvance(QStringLiteral("Science-Fiction")));
    m_headFsk->setFixedWidth(m_fskWidth);
    m_headLength->setFixedWidth(m_lengthWidth);
    m_headGenre->setFixedWidth(m_genreWidth);
    m_headScrollRoom->setFixedWidth(fraLimiter->verticalScrollBar()->sizeHint().width());
    m_rowGrid->setColumnMinimumWidth(2, m_fskWidth);
    m_rowGrid->setColumnMinimumWidth(3, m_lengthWidth);
    m_rowGrid->setColumnMinimumWidth(4, m_genreWidth);
}

// This text is both the combo box entry and what cboDatenbank_Click and StartSearch compare
// against, so the match holds in whatever language the text is in.
QString frmSearch::textOnline() const
{
    return Brenvik::text(31, QStringLiteral("OnlineBrenvik"));
}

QString frmSearch::textOffline() const
{
    return Brenvik::text(19, QStringLiteral("OfflineBrenvik"));
}

// A lngOfflineDVDID of 0 or more names an archive DVD; a negative one means a search by text. data
// is copied into the dialog's record first and written back on both ways out.
bool frmSearch::SearchDVD(const QString &strFilmtitel, udtBrenvik_Data &data,
                          bool blnSearchOfflineBrenvik, qint32 lngOfflineDVDID, ErrPair &err,
                          const QString &strUserID, const QString &strMedium,
                          const QString &strSearchLanguage)
{
    txtFilmTitel->setText(strFilmtitel);
    mudtBrenvikData = data;
    mblnSearchOffline = blnSearchOfflineBrenvik;
    mlngOfflineDVDID = lngOfflineDVDID;
    mstrUserID = strUserID;
    mstrMedium = strMedium;
    mstrSearchLanguage = strSearchLanguage;
    // An archive DVD named by the caller is the film to take: it comes from
    // the archive file whatever database the user prefers for searches.
    if (mlngOfflineDVDID >= 0)
        mblnSearchOffline = true;
    // The offline entry is offered only when the request starts offline; otherwise the combo box
    // holds just the online one. The new entry is the last, hence count() - 1.
    if (mblnSearchOffline) {
        cboDatenbank->addItem(textOffline());
        cboDatenbank->setCurrentIndex(cboDatenbank->count() - 1);
    }
    Q_UNUSED(err)
    if (mlngOfflineDVDID >= 0) {
        // The named DVD is taken without the user's help; a multibox asks
        // first, and what is not taken leaves the dialog open on its result.
        StartSearch(txtFilmTitel->text(), true);
        // StartSearch selects row 0 itself when exactly one film is found; with two or more the
        // selection stays at -1 and the user has to choose in the dialog.
        if (m_rows.size() == 1 && mintSelectedRow == 0) {
            cmdSpeichern_Click();
            // The save ran before exec(), so there is no dialog result to look at; the flag set by
            // StartDownload tells whether the film was taken.
            if (mblnDataLoaded) {
                data = mudtBrenvikData;
                return true;
            }
        }
    }
    exec();
    data = mudtBrenvikData;
    // The answer comes from the flag rather than from exec()'s result code, so both ways out
    // report success by the same rule.
    return mblnDataLoaded;
}

// Selects the preset title, so the user can type over it or press Return to search for it.
void frmSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtFilmTitel->setFocus();
    txtFilmTitel->selectAll();
}

// Accepting, rejecting and closing the window all end here, so the detail page and the status
// window go before the dialog does. Both are held by QPointer and read as null once deleted.
void frmSearch::done(int result)
{
    if (m_detailView)
        m_detailView->close();
    if (objStatus)
        objStatus->unload();
    QDialog::done(result);
}

// The entry's text, not its index, decides the source; a text that matches neither name leaves the
// flag as it was.
void frmSearch::cboDatenbank_Click()
{
    const QString chosen = cboDatenbank->currentText();
    if (chosen.compare(textOnline(), Qt::CaseInsensitive) == 0)
        mblnSearchOffline = false;
    else if (chosen.compare(textOffline(), Qt::CaseInsensitive) == 0)
        mblnSearchOffline = true;
}

void frmSearch::info(int number, const QString &german)
{
    Services::messages().show(Brenvik::text(number, german), MessageService::Icon::Information,
                              MessageService::Buttons::Ok, Brenvik::Product, this);
}

void frmSearch::logFailure(qint32 number, const QString &description, const QString &procedure)
{
    Brenvik::logError(number, description, Module, QStringLiteral("Sub"), procedure);
}

// Shows a status window and hands it the step to run. The return value is constantly true and
// tells nothing about the step; callers read the outcome from members such as mblnDataLoaded.
bool frmSearch::runStatus(int textNumber, const QString &german, std::function<void()> step)
{
    auto *status =
        new CompanionStatusWindow(QStringLiteral("Brenvik-Daten werden gesucht . . ."), this);
    // Held as a member so that done() can unload the window if the dialog ends while the step is
    // still going on.
    objStatus = status;
    status->setLocaliser([](QWidget *w) { Brenvik::localise(w); });
    status->setStatusText(Brenvik::text(textNumber, german));
    status->setStartStep(std::move(step));
    status->showModal();
    delete status;
    objStatus = nullptr;
    return true;
}

void frmSearch::cmdSuchen_Click()
{
    // Return in the title field calls this method directly and passes by the disabled button, so
    // the check keeps a second search from starting inside a running one.
    if (!cmdSuchen->isEnabled())
        return;
    mblnOfflineAnswer = false;
    // The list is emptied before every search, also after one that failed
    // half-way, so no old row is ever taken over.
    ResetData();
    // An empty title is accepted for an offline search with a DVD number of 0 or more, since the
    // number identifies the film.
    if (txtFilmTitel->text().isEmpty() && !(mblnSearchOffline && mlngOfflineDVDID >= 0)) {
        info(20,
             QStringLiteral("Sie haben noch keinen Filmtitel / EAN eingegeben, nach dem gesucht "
                            "werden soll."));
        return;
    }
    // Text and source are copied here and captured by value, so the step works with what was set
    // at the click even if the fields change while events are processed.
    const QString searchText = txtFilmTitel->text();
    const bool offline = mblnSearchOffline;
    runStatus(21, QStringLiteral("Brenvik-Daten werden gesucht . . ."),
              [this, searchText, offline] { StartSearch(searchText, offline); });
}

// Returns an empty text for an empty address, a failed request and an empty body alike. Only the
// failed request is logged; callers show one and the same message for all three.
QString frmSearch::fetchText(const QString &address, const QString &procedure)
{
    if (address.isEmpty())
        return {};
    const HttpClient::Result result = m_http->get(QUrl(address));
    if (!result.ok()) {
        logFailure(static_cast<qint32>(result.failure), result.errorText, procedure);
        return {};
    }
    return decodeAnswer(result.body);
}

// Gets an answer from the chosen source, parses it and fills the list. It does not clear old rows:
// cmdSuchen_Click does so first, while SearchDVD calls it on a list that is still empty. There is
// no early return, so the search button is enabled again at the end.
void frmSearch::StartSearch(const QString &searchText, bool offline)
{
    cmdSuchen->setEnabled(false);
    QString answer;
    // Becomes true for an offline search too, when the archive has no match and the user agrees to
    // search online.
    bool searchOnline = !offline;
    if (offline) {
        OfflineBrenvik database;
        answer = database.SearchDVD(searchText, mlngOfflineDVDID, mstrMedium);
        if (!answer.isEmpty()) {
            mblnOfflineAnswer = true;
        } else {
            const QString question = MessageService::join(
                {Brenvik::text(33, QStringLiteral("Es konnte kein entsprechender Eintrag in der "
                                                  "OfflineBrenvik gefunden werden.")),
                 QString(),
                 Brenvik::text(34, QStringLiteral("Wollen Sie nach ")) + searchText +
                     Brenvik::text(35, QStringLiteral(" online in der Brenvik suchen?"))});
            // After No the answer stays empty, so no rows are added and the title is selected for
            // another try.
            searchOnline = Services::messages().show(
                               question, MessageService::Icon::None, MessageService::Buttons::YesNo,
                               Brenvik::Product, this) == MessageService::Answer::Yes;
        }
    }
    if (searchOnline &&
        ServiceAddress::isUnset(ServiceAddress::dvdServiceSetting(mstrSearchLanguage))) {
        ServiceAddress::tellUnset(ServiceAddress::dvdServiceSetting(mstrSearchLanguage), this,
                                  Brenvik::Product);
        // Skips the request and with it the message about a missing connection, since the user has
        // just been told that the address is not set.
        searchOnline = false;
    }
    if (searchOnline) {
        // The medium "ALL", in any letter case, is sent as -1 instead of a media type.
        const bool allMedia = mstrMedium.compare(QStringLiteral("ALL"), Qt::CaseInsensitive) == 0;
        answer =
            fetchText(ServiceAddress::dvdSearch(
                          ServiceAddress::dvdServices(), mstrSearchLanguage, searchText,
                          allMedia ? -1 : modGlobalFunctions::GetMediaTypeFromMedium(mstrMedium)),
                      QStringLiteral("objStatus_StartSearch"));
        // The rows now come from the online service, so their tags must be read as online codes
        // and web addresses.
        mblnOfflineAnswer = false;
        // Brings the combo box into line after a switch from offline to online. The slot is called
        // by hand because setCurrentIndex() does not send activated; it clears mblnSearchOffline,
        // so the next search goes online as well.
        cboDatenbank->setCurrentIndex(cboDatenbank->findText(textOnline()));
        cboDatenbank_Click();
        Services::events().processEvents();
        if (answer.isEmpty())
            Services::messages().show(
                MessageService::join(
                    {Brenvik::text(
                         36, QStringLiteral("Es ist scheinbar keine Internetverbindung "
                                            "vorhanden, oder der Server ist nicht erreichbar.")),
                     Brenvik::text(
                         37,
                         QStringLiteral("Bitte stellen Sie sicher, dass Sie mit dem "
                                        "Internet verbunden sind und versuchen Sie es erneut."))}),
                MessageService::Icon::Information, MessageService::Buttons::Ok, Brenvik::Product,
                this);
    }
    Services::events().processEvents();
    if (!answer.isEmpty()) {
        // An offline answer is parsed as German whatever search language is set.
        if (mblnOfflineAnswer)
            mstrSearchLanguage = QStringLiteral("DE");
        ErrPair err;
        QList<BrenvikReader::SearchRow> rows;
        int films = 0;
        // rows receives the films to list and films their total in the answer, which can be larger
        // when the answer was cut.
        const bool found =
            BrenvikReader::ParseSearch(answer, mstrSearchLanguage, mstrMedium, rows, err, &films);
        m_rows = rows;
        m_filmCount = films;
        showRows();
        // Puts the global search language in place, which ends the temporary DE of an offline
        // answer; the later download works with this value.
        mstrSearchLanguage = Brenvik::globals().g_strSearchLanguage;
        if (found) {
            m_resetNext = true;
            cmdSpeichern->setEnabled(true);
            // A single hit is selected for the user. The row index is set by a direct call,
            // because checking the button in code does not send idClicked.
            if (m_rows.size() == 1) {
                if (QAbstractButton *b = m_options->button(0))
                    b->setChecked(true);
                optSelection_Click(0);
            }
        } else {
            txtFilmTitel->selectAll();
        }
    } else {
        txtFilmTitel->selectAll();
    }
    cmdSuchen->setEnabled(true);
}

// Adds one grid row per entry of m_rows. The index i is at once the grid row, the button id and
// the position in m_rows, so the list must not change while these widgets exist.
void frmSearch::showRows()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const BrenvikReader::SearchRow &r = m_rows.at(i);
        auto *option = new QRadioButton(m_rowArea);
        option->setObjectName(QStringLiteral("optSelection"));
        option->setProperty("Index", i);
        option->setProperty("Tag", r.optionTag);
        m_options->addButton(option, i);
        // The index is captured by value; lblTitelResult_Click checks it against m_rows before
        // use.
        auto *title = new RowLabel(m_rowArea, [this, i] { lblTitelResult_Click(i); });
        title->setObjectName(QStringLiteral("lblTitelResult"));
        // The caption doubles "&" for a label that reads access keys; this
        // label shows plain text, so it shows the title as it is.
        title->setText(r.titleToolTip);
        title->setToolTip(plainToolTip(r.titleToolTip));
        // Makes a centred cell whose fixed width equals that of its column head.
        auto makeLabel = [this](const QString &name, const QString &text, int width) {
            auto *l = new RowLabel(m_rowArea);
            l->setObjectName(name);
            l->setText(text);
            l->setToolTip(plainToolTip(text));
            l->setAlignment(Qt::AlignCenter);
            l->setFixedWidth(width);
            return l;
        };
        QLabel *fsk = makeLabel(QStringLiteral("lblFSKResult"), r.fsk, m_fskWidth);
        QLabel *length = makeLabel(QStringLiteral("lblLaufzeitResult"), r.laufzeit, m_lengthWidth);
        QLabel *genre = makeLabel(QStringLiteral("lblGenreResult"), r.genre, m_genreWidth);
        m_rowGrid->addWidget(option, i, 0);
        m_rowGrid->addWidget(title, i, 1);
        m_rowGrid->addWidget(fsk, i, 2);
        m_rowGrid->addWidget(length, i, 3);
        m_rowGrid->addWidget(genre, i, 4);
        // Remembered so that ResetData can delete exactly these widgets.
        m_rowWidgets << option << title << fsk << length << genre;
    }
    if (m_rows.isEmpty()) {
        fraLimiter->hide();
    } else {
        // Row 0 exists here because m_rows is not empty. The taller of its button and title
        // becomes the height of all rows, which makes the height calculated below fit whole rows.
        const int rowHeight = qMax(m_rowGrid->itemAtPosition(0, 0)->widget()->sizeHint().height(),
                                   m_rowGrid->itemAtPosition(0, 1)->widget()->sizeHint().height());
        for (int i = 0; i < m_rows.size(); ++i)
            m_rowGrid->setRowMinimumHeight(i, rowHeight);
        // With a row height of 20, 3 rows give a list 60 high and 12 rows give 160, with the
        // scroll bar enabled for the other four.
        fraLimiter->setFixedHeight(rowHeight * qMin<int>(VisibleRows, m_rows.size()));
        fraLimiter->verticalScrollBar()->setEnabled(m_rows.size() > VisibleRows);
        fraLimiter->show();
    }
    // The larger count is shown, so the number is never below the rows listed. With 120 films in
    // the answer and 50 rows the title reads "Gefundene Filme: 120 (davon 50 angezeigt)".
    QString found = Brenvik::text(22, QStringLiteral("Gefundene Filme: ")) +
                    QString::number(qMax<qsizetype>(m_filmCount, m_rows.size()));
    if (m_filmCount > m_rows.size())
        found += Brenvik::text(42, QStringLiteral(" (davon %1 angezeigt)")).arg(m_rows.size());
    fraResults->setTitle(found);
    // The height has to be settled before the dialog is centred again. Only y changes: with the
    // screen's centre at 540 and a height of 400 the dialog moves to 340, and x stays where the
    // user put it.
    adjustSize();
    if (QScreen *screen = this->screen())
        move(x(), screen->availableGeometry().center().y() - height() / 2);
}

// Returns the dialog to the state without results: no selection, no loaded film, no rows, saving
// disabled. Selection and rows must go together, as the old index would otherwise point into the
// next result.
void frmSearch::ResetData()
{
    mintSelectedRow = -1;
    mblnDataLoaded = false;
    fraResults->setTitle(Brenvik::text(32, QStringLiteral("Gefundene Filme: ")));
    // buttons() returns a list of its own, so taking buttons out of the group does not disturb the
    // loop.
    for (QAbstractButton *b : m_options->buttons())
        m_options->removeButton(b);
    // Deleting a widget also takes it out of the grid layout, which leaves the grid empty for the
    // next showRows.
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    m_rows.clear();
    m_filmCount = 0;
    fraLimiter->hide();
    cmdSpeichern->setEnabled(false);
    m_resetNext = false;
    adjustSize();
}

void frmSearch::optSelection_Click(int index)
{
    mintSelectedRow = index;
}

// Needs a valid address with a host, so an empty text, a relative path or another scheme such as
// ftp is refused. QUrl keeps the scheme in lower case, so "HTTPS" passes the plain comparison too.
bool frmSearch::isWebAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https"));
}

// For offline rows the title opens the detail page of the DVD; for online rows it opens the web
// address in titleTag, and a title without a usable address does nothing.
void frmSearch::lblTitelResult_Click(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    const BrenvikReader::SearchRow &r = m_rows.at(index);
    if (mblnOfflineAnswer) {
        bool ok = false;
        // The part before the first bar is the DVD number: a tag starting "4711|" gives 4711.
        // Anything that is not a number is logged and opens no page.
        const qint32 id = r.optionTag.section(QLatin1Char('|'), 0, 0).toInt(&ok);
        if (!ok) {
            logFailure(13, QStringLiteral("Type mismatch"), QStringLiteral("lblTitelResult_Click"));
            return;
        }
        // The detail page is created at the first click and used again afterwards; the dialog is
        // its parent.
        if (!m_detailView)
            m_detailView = new frmOfflineBrenvikDetailView(this);
        m_detailView->LoadDetailView(id);
        return;
    }
    if (isWebAddress(r.titleTag))
        Brenvik::openWeb(QUrl(r.titleTag.trimmed()), this);
}

// Takes the selected film over. Both buttons are disabled first, because events are processed
// during the download and another search or save could otherwise start; each way out that keeps
// the dialog open enables them again.
void frmSearch::cmdSpeichern_Click()
{
    cmdSpeichern->setEnabled(false);
    cmdSuchen->setEnabled(false);
    const auto enableBoth = [this] {
        cmdSpeichern->setEnabled(true);
        cmdSuchen->setEnabled(true);
    };
    if (mintSelectedRow < 0 || mintSelectedRow >= m_rows.size()) {
        info(25, QStringLiteral("Sie müssen zuerst einen Film wählen."));
        enableBoth();
        return;
    }
    const QString tag = m_rows.at(mintSelectedRow).optionTag;
    // The tag reads code, bar, multibox mark; the code goes to StartDownload unchanged, as a DVD
    // number or as the service's own code.
    const QString code = tag.section(QLatin1Char('|'), 0, 0);
    bool multibox = false;
    BrenvikReader::textToBool(tag.section(QLatin1Char('|'), 1), multibox);
    if (multibox) {
        const QString question = MessageService::join(
            {Brenvik::text(26, QStringLiteral("Bei dem gewählten Film/ DVD handlet es sich um eine "
                                              "Multibox, welche mehrere Filme enthält.")),
             QString(),
             Brenvik::text(27, QStringLiteral("Tavlin verwaltet je Datensatz nur einen Film. Daher "
                                              "wird empfohlen, die gewünschten Filme einzeln zu "
                                              "suchen und in Tavlin einzutragen.")),
             QString(),
             Brenvik::text(28, QStringLiteral("Drücken Sie Abbrechen um die Filme nun einzeln zu "
                                              "suchen."))});
        if (Services::messages().show(question, MessageService::Icon::None,
                                      MessageService::Buttons::OkCancel, Brenvik::Product,
                                      this) == MessageService::Answer::Cancel) {
            // The named DVD is given up, so the next search goes by the title the user enters and
            // no longer by this number.
            mlngOfflineDVDID = -1;
            enableBoth();
            return;
        }
    }
    // runStatus does not report success, so mblnDataLoaded decides below whether the dialog closes
    // or stays open on its list.
    runStatus(29, QStringLiteral("Brenvik-Daten werden geladen . . ."),
              [this, code] { StartDownload(code); });
    if (mblnDataLoaded) {
        Services::events().processEvents();
        accept();
        return;
    }
    enableBoth();
}

// ParseMovie calls this through the context to get the cover. False means that no cover was
// fetched, with the reason in why; an offline link is a DVD number, an online one a web address.
bool frmSearch::fetchCover(const QString &link, bool offline, QByteArray &bytes, QString &why)
{
    if (offline) {
        bool ok = false;
        const qint32 id = link.trimmed().toInt(&ok);
        if (!ok) {
            why = QStringLiteral("Type mismatch (Coverlink)");
            return false;
        }
        // Counts as success whatever the archive returns, so bytes may be empty here.
        bytes = OfflineBrenvik().GetDVDCover(id);
        return true;
    }
    // Only a web address is fetched; anything else in the answer is left.
    if (!isWebAddress(link)) {
        why = QStringLiteral("Die Adresse des Vorschaucovers ist keine http- oder https-Adresse.");
        return false;
    }
    const HttpClient::Result result = m_http->get(QUrl(link.trimmed()));
    if (!result.ok()) {
        why = result.errorText;
        return false;
    }
    bytes = result.body;
    return true;
}

void frmSearch::sendUsageNotice()
{
    // An empty address means that no notice is to be sent, and the method ends without a log
    // entry.
    const QString address = ServiceAddress::usageNotice(
        ServiceAddress::Notice::BrenvikDownload, mstrUserID, Brenvik::globals().g_strSearchLanguage,
        mudtBrenvikData.strFilmtitel);
    if (address.isEmpty())
        return;
    // The answer is not read; a failure is logged and changes nothing.
    const HttpClient::Result result = m_http->get(QUrl(address));
    if (!result.ok())
        logFailure(static_cast<qint32>(result.failure), result.errorText,
                   QStringLiteral("objStatus_StartDownload"));
}

// Loads the film with this code from the source the list came from and parses it into
// mudtBrenvikData. Success shows solely in mblnDataLoaded; each failure shows its own message and
// leaves the flag false.
void frmSearch::StartDownload(const QString &code)
{
    QString answer;
    if (mblnOfflineAnswer) {
        bool ok = false;
        const qint32 id = code.toInt(&ok);
        if (ok)
            answer = OfflineBrenvik().GetDVD(id);
        else
            logFailure(13, QStringLiteral("Type mismatch"),
                       QStringLiteral("objStatus_StartDownload"));
        // One message covers both a code that is not a number and a DVD for which the archive
        // gives no data.
        if (answer.isEmpty())
            info(38,
                 QStringLiteral("Es konnten keine Daten aus der OfflineBrenvik geladen werden."));
    } else if (ServiceAddress::isUnset(ServiceAddress::dvdServiceSetting(mstrSearchLanguage))) {
        ServiceAddress::tellUnset(ServiceAddress::dvdServiceSetting(mstrSearchLanguage), this,
                                  Brenvik::Product);
    } else {
        answer = fetchText(
            ServiceAddress::dvdDownload(ServiceAddress::dvdServices(), mstrSearchLanguage, code),
            QStringLiteral("objStatus_StartDownload"));
        if (answer.isEmpty())
            Services::messages().show(
                MessageService::join(
                    {Brenvik::text(
                         39, QStringLiteral("Es ist scheinbar keine Internetverbindung "
                                            "vorhanden, oder der Server ist nicht erreichbar.")),
                     Brenvik::text(
                         40,
                         QStringLiteral("Bitte stellen Sie sicher, dass Sie mit dem "
                                        "Internet verbunden sind und versuchen Sie es erneut."))}),
                MessageService::Icon::Information, MessageService::Buttons::Ok, Brenvik::Product,
                this);
    }
    Services::events().processEvents();
    if (!answer.isEmpty()) {
        if (mblnOfflineAnswer)
            mstrSearchLanguage = QStringLiteral("DE");
        BrenvikReader::MovieContext context;
        context.workingLanguage = mstrSearchLanguage;
        // Passed separately because the working language may just have been set to DE for an
        // offline answer.
        context.globalLanguage = Brenvik::globals().g_strSearchLanguage;
        context.offlineAnswer = mblnOfflineAnswer;
        // Lets the parser ask for the cover while it reads, without knowing about the archive or
        // the HTTP client; the lambda is used while this dialog is alive and waiting.
        context.fetchCover = [this](const QString &link, bool offline, QByteArray &bytes,
                                    QString &why) { return fetchCover(link, offline, bytes, why); };
        ErrPair err;
        const bool read = BrenvikReader::ParseMovie(answer, context, mudtBrenvikData, err);
        // Set back before the result is checked, so a failed read does not leave DE behind for the
        // next request.
        mstrSearchLanguage = Brenvik::globals().g_strSearchLanguage;
        if (!read) {
            Services::messages().show(
                Brenvik::text(
                    41, QStringLiteral(
                            "Es ist ein Fehler beim Laden der Filminformationen aufgetreten.")),
                MessageService::Icon::Critical, MessageService::Buttons::Ok, Brenvik::Product,
                this);
        } else {
            // The film is taken once it is read; the notice cannot undo that.
            mblnDataLoaded = true;
            // The notice belongs to films from the online service; one from the archive sends
            // nothing.
            if (!mblnOfflineAnswer)
                sendUsageNotice();
        }
    }
    // Reached after success and failure alike, so the buttons are usable again as soon as the step
    // ends.
    cmdSpeichern->setEnabled(true);
    cmdSuchen->setEnabled(true);
}
