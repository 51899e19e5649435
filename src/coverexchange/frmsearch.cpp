/*
 * Searches cover services for a title, lists the hits with their sides and hands a chosen side to
 * the host as a picture file. Language "DE" uses one site whose pages are fetched and read here;
 * "EN" uses one of two XML services, and the user drags the picture from the browser into a drop
 * field. A search runs from cmdSuchen_Click through a status window to objStatus_StartSearch and
 * ParseResult, which fills m_rows. Saving writes the temporary cover file first and then emits
 * DownloadedCover. The setters must be called before SetDefaultValues, because the form is built
 * once and its texts and visible fields depend on the language.
 */
#include "coverexchange/frmsearch.h"
#include "platform/boundedread.h"

#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "coverexchange/mirellelocal.h"
#include "coverexchange/mirellestatus.h"
#include "localisation/loader/tessaly.h"
#include "localisation/storages/cp1252.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "shared/apphelp.h"
#include "shared/httpclient.h"
#include "shared/serviceaddress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QVBoxLayout>


using Mirelle::frmSearch;
using Mirelle::frmSearchHelp;
using Icon = MessageService::Icon;

namespace {
QString safeText(const HttpClient::Result &r)
{
    return CoverServices::failureText(int(r.failure), r.httpStatus, r.timedOut);
}
} // namespace

namespace {

const QString Module = QStringLiteral("frmSearch");
const QString HelpPage = QStringLiteral("Cover-Mirelle.html#MirelleSuche");
const int RowsShown = 8;

// Compares without regard to case. It serves for cover types such as "DVD" as well as for
// languages.
bool isLanguage(const QString &value, const char *code)
{
    return value.compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
}

// An empty search text must leave the text alone: QString::replace would otherwise insert the new
// text around every character, so "ab" with "x" would become "xaxbx". This happens when the other
// service has no name in the settings.
QString replacedNoCase(QString text, const QString &what, const QString &by)
{
    if (what.isEmpty())
        return text;
    return text.replace(what, by, Qt::CaseInsensitive);
}

// The caption and header title while the service in use has no name in
// the settings: "… @ " and "… bei " with nothing after them would say
// nothing.
QString unnamedTitle()
{
    return MirelleLocal::text(38, QStringLiteral("Mirelle-Coversuche"));
}

} // namespace

// QLabel has no clicked signal, so a callback stands in for it. It runs on the release of any
// mouse button, and an unset callback does nothing.
class PreviewLabel : public QLabel
{
public:
    explicit PreviewLabel(QWidget *parent) : QLabel(parent) {}
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (onClick)
            onClick();
    }
};

// ---------------------------------------------------------------- drop field

CoverDropField::CoverDropField(int widthTwips, int heightTwips, const QString &hint,
                               const QString &toolTip, QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    // The size is fixed, so the drawn size that LoadAndStretchCoverPreview works out once stays
    // right for every later paint.
    setFixedSize(Twips::toPixels(widthTwips), Twips::toPixels(heightTwips));
    setAcceptDrops(true);
    setToolTip(toolTip);
    auto *layout = new QVBoxLayout(this);
    lblHint = new QLabel(hint, this);
    lblHint->setAlignment(Qt::AlignCenter);
    lblHint->setWordWrap(true);
    lblHint->setToolTip(toolTip);
    layout->addWidget(lblHint);
}

// Keeps the picture in full size and works out only the size to draw; the scaling itself happens
// in paintEvent. An unreadable file is logged and leaves the earlier picture as it was.
bool CoverDropField::LoadAndStretchCoverPreview(const QString &strFileName)
{
    QImageReader reader(strFileName);
    const QImage image = reader.read();
    if (image.isNull()) {
        MirelleLocal::log(481, reader.errorString(), QStringLiteral("frmSearch"),
                          QStringLiteral("Sub"), QStringLiteral("LoadAndStretchCoverPreview"));
        return false;
    }
    m_picture = QPixmap::fromImage(image);
    m_drawn = CoverServices::fitPicture(image.size(), size());
    update();
    return true;
}

// Clearing the tag matters as much as clearing the picture: cmdSpeichern_Click takes an empty tag
// to mean that nothing was dropped here.
void CoverDropField::reset()
{
    m_picture = QPixmap();
    m_drawn = QSize();
    tag.clear();
    lblHint->show();
    update();
}

// Qt delivers a drop only after the enter event was accepted. The test is coarse, by kind of data;
// frmSearch::takeDrop decides whether it is really a picture.
void CoverDropField::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() || event->mimeData()->hasImage())
        event->acceptProposedAction();
}

void CoverDropField::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    Q_EMIT dropped(event->mimeData());
}

// The frame is painted first and the picture over it from the top left corner, scaled to m_drawn.
void CoverDropField::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_picture.isNull() || m_drawn.isEmpty())
        return;
    QPainter painter(this);
    painter.drawPixmap(QRect(QPoint(0, 0), m_drawn), m_picture);
}

// --------------------------------------------------------------- the dialog

frmSearch::frmSearch(QWidget *parent)
    : QDialog(parent), m_tempDir(AppFolders::tempFolder() + QStringLiteral("/CoverSearch-XXXXXX"))
{
    setObjectName(QStringLiteral("frmSearch"));
    // The default for a dialog that is read after closing; ctlMirelle turns the attribute on for
    // its debug mode.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_http = new HttpClient(nullptr, this);
}

frmSearch::~frmSearch() = default;

// Builds the form on first use instead of in the constructor, so that the language set in between
// is known. The flag is set before the call, so a nested call returns instead of building a second
// set of controls.
void frmSearch::ensureLoaded()
{
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

// One fixed path for every saved side: each save replaces the file of the one before, and the host
// gets this same path each time.
QString frmSearch::coverFilePath() const
{
    return m_tempDir.filePath(QStringLiteral("tmpCover.jpg"));
}

// The order counts. The controls are built with their German design texts, then MirelleLocal::load
// works on them, then the two titles are remembered with their placeholder, and only then is the
// service name put in.
void frmSearch::Form_Load()
{
    // "$Mirelle" is a placeholder in the caption and the header title; it gives way to the name of
    // the service in use.
    setWindowTitle(QStringLiteral("Mirelle @ $Mirelle"));
    auto *main = new QVBoxLayout(this);
    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormLogo32Px(MirelleLocal::picture(MirelleLocal::Picture::Icon));
    ctlOrvane->setFormTitle(QStringLiteral("Mirelle-Suche bei $Mirelle"));
    ctlOrvane->setFormDescription(
        QStringLiteral("Mirelle ermöglicht, im Internet nach einem bestimmten Cover zu suchen."));
    main->addWidget(ctlOrvane);

    fraSuchkriterien = new QGroupBox(QStringLiteral("Suchkriterien:"), this);
    fraSuchkriterien->setObjectName(QStringLiteral("fraSuchkriterien"));
    auto *criteria = new QGridLayout(fraSuchkriterien);
    auto *lblKategorie = new QLabel(QStringLiteral("Kategorie wählen:"), fraSuchkriterien);
    lblKategorie->setObjectName(QStringLiteral("lblKategorie"));
    cboKategorie = new QComboBox(fraSuchkriterien);
    cboKategorie->setObjectName(QStringLiteral("cboKategorie"));
    auto *lblSuchbegriff = new QLabel(QStringLiteral("Suchbegriff:"), fraSuchkriterien);
    lblSuchbegriff->setObjectName(QStringLiteral("lblSuchbegriff"));
    txtSuchbegriff = new QLineEdit(fraSuchkriterien);
    txtSuchbegriff->setObjectName(QStringLiteral("txtSuchbegriff"));
    lblKategorie->setBuddy(cboKategorie);
    lblSuchbegriff->setBuddy(txtSuchbegriff);
    criteria->addWidget(lblKategorie, 0, 0);
    criteria->addWidget(cboKategorie, 0, 1);
    criteria->addWidget(lblSuchbegriff, 1, 0);
    criteria->addWidget(txtSuchbegriff, 1, 1);
    criteria->setColumnStretch(1, 1);
    main->addWidget(fraSuchkriterien);

    fraResults = new QGroupBox(QStringLiteral("Gefundene Cover:"), this);
    fraResults->setObjectName(QStringLiteral("fraResults"));
    auto *resultsLayout = new QVBoxLayout(fraResults);
    fraLimiter = new QScrollArea(fraResults);
    fraLimiter->setObjectName(QStringLiteral("fraLimiter"));
    fraLimiter->setWidgetResizable(true);
    fraLimiter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fraScroll = new QWidget;
    fraScroll->setObjectName(QStringLiteral("fraScroll"));
    m_rowsLayout = new QVBoxLayout(fraScroll);
    // The stretch stays the last item of the layout and keeps few rows at the top. createRow
    // counts on it when it inserts a new row just before the end.
    m_rowsLayout->addStretch(1);
    fraLimiter->setWidget(fraScroll);
    // Row 0 must exist before MirelleLocal::load runs, because every further row copies its texts.
    // It is never removed afterwards.
    m_rows.append(createRow(0));
    resultsLayout->addWidget(fraLimiter);
    main->addWidget(fraResults, 1);

    fraSpeichernAls = new QGroupBox(QStringLiteral("Speichern als:"), this);
    fraSpeichernAls->setObjectName(QStringLiteral("fraSpeichernAls"));
    auto *saveAs = new QVBoxLayout(fraSpeichernAls);
    auto *fields = new QHBoxLayout;
    const QString tip = QStringLiteral("Ziehen Sie das gewünschte %1 aus dem Browser per Drag&Drop "
                                       "(ziehen und halten) hier her");
    picFront = new CoverDropField(2040, 1320, QStringLiteral("Drag && Drop des Front- Covers hier"),
                                  tip.arg(QStringLiteral("Front-Cover")), fraSpeichernAls);
    picBack = new CoverDropField(1635, 1320, QStringLiteral("Drag && Drop des Back-Covers hier"),
                                 tip.arg(QStringLiteral("Back-Cover")), fraSpeichernAls);
    picInlay =
        new CoverDropField(1635, 1320, QStringLiteral("Drag && Drop des Inlay / Booklet hier"),
                           tip.arg(QStringLiteral("Inlay/Booklet")), fraSpeichernAls);
    picCD = new CoverDropField(1320, 1320, QStringLiteral("Drag && Drop des CD-/DVD- Covers hier"),
                               tip.arg(QStringLiteral("CD-/DVD-Cover")), fraSpeichernAls);
    const QStringList fieldNames{QStringLiteral("picFront"), QStringLiteral("picBack"),
                                 QStringLiteral("picInlay"), QStringLiteral("picCD")};
    const QStringList hintNames{
        QStringLiteral("lblFrontDragDropInfo"), QStringLiteral("lblBackDragDropInfo"),
        QStringLiteral("lblInlayDragDropInfo"), QStringLiteral("lblCDDragDropInfo")};
    const QList<CoverDropField *> all{picFront, picBack, picInlay, picCD};
    for (int i = 0; i < all.size(); ++i) {
        all[i]->setObjectName(fieldNames[i]);
        all[i]->lblHint->setObjectName(hintNames[i]);
        // "&&" is the design text's way to show one "&".
        all[i]->lblHint->setText(
            all[i]->lblHint->text().replace(QLatin1String("&&"), QLatin1String("&")));
        fields->addWidget(all[i]);
        CoverDropField *field = all[i];
        connect(field, &CoverDropField::dropped, this,
                [this, field](const QMimeData *data) { takeDrop(field, data); });
    }
    fields->addStretch(1);
    saveAs->addLayout(fields);
    auto *options = new QHBoxLayout;
    optFront = new QRadioButton(QStringLiteral("Front/ DVD-/ Video-Hülle"), fraSpeichernAls);
    optFront->setObjectName(QStringLiteral("optFront"));
    // The tag is the side name that sideText hands to the host; the visible text may differ from
    // it.
    optFront->setProperty("Tag", QStringLiteral("Front"));
    optBack = new QRadioButton(QStringLiteral("Back"), fraSpeichernAls);
    optBack->setObjectName(QStringLiteral("optBack"));
    optBack->setProperty("Tag", QStringLiteral("Back"));
    optInlay = new QRadioButton(QStringLiteral("Inlay/ Booklet"), fraSpeichernAls);
    optInlay->setObjectName(QStringLiteral("optInlay"));
    optInlay->setProperty("Tag", QStringLiteral("Inlay"));
    optCD = new QRadioButton(QStringLiteral("CD/ DVD"), fraSpeichernAls);
    optCD->setObjectName(QStringLiteral("optCD"));
    optCD->setProperty("Tag", QStringLiteral("CD"));
    optFront->setChecked(true);
    for (QRadioButton *o : {optFront, optBack, optInlay, optCD})
        options->addWidget(o);
    options->addStretch(1);
    saveAs->addLayout(options);
    // Stays hidden until a search succeeds and the extension is enabled, see showSaveAs.
    fraSpeichernAls->hide();
    main->addWidget(fraSpeichernAls);

    auto *buttons = new QHBoxLayout;
    cmdSuchen = new QPushButton(QStringLiteral("Suche&n"), this);
    cmdSuchen->setObjectName(QStringLiteral("cmdSuchen"));
    cmdSpeichern = new QPushButton(QStringLiteral("&Speichern"), this);
    cmdSpeichern->setObjectName(QStringLiteral("cmdSpeichern"));
    cmdSpeichern->setEnabled(false);
    cmdAbbrechen = new QPushButton(QStringLiteral("S&chließen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    buttons->addWidget(cmdSuchen);
    buttons->addStretch(1);
    buttons->addWidget(cmdSpeichern);
    buttons->addWidget(cmdAbbrechen);
    main->addLayout(buttons);
    // Enter in the search field already starts the search through returnPressed. An auto-default
    // button would react to the same key press and be clicked too.
    cmdSuchen->setAutoDefault(false);
    cmdSpeichern->setAutoDefault(false);
    cmdAbbrechen->setAutoDefault(false);

    connect(cmdSuchen, &QPushButton::clicked, this, [this] { cmdSuchen_Click(); });
    connect(cmdSpeichern, &QPushButton::clicked, this, [this] { cmdSpeichern_Click(); });
    connect(cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(txtSuchbegriff, &QLineEdit::returnPressed, this, [this] { cmdSuchen_Click(); });

    MirelleLocal::load(this);
    // Remembered while the placeholder is still in them, so that cboKategorie_Click can start
    // again from these texts when the service changes.
    m_captionDesign = windowTitle();
    m_titleDesign = ctlOrvane->FormTitle();

    // The entries are added before the signal is connected. Filling an empty box already selects
    // entry 0, so the setCurrentIndex(0) below changes nothing and emits nothing; that is why the
    // English case calls cboKategorie_Click itself.
    cboKategorie->addItems(CoverServices::searchCategories());
    connect(cboKategorie, &QComboBox::currentIndexChanged, this, [this] { cboKategorie_Click(); });
    cboKategorie->setCurrentIndex(0);
    m_selectedList = -1;
    // Needs row 0, the drop fields and the Save button, so it cannot move further up.
    ResetData();
    if (!isLanguage(m_language, "DE")) {
        cboKategorie_Click();
    } else {
        // For "DE" the picture is downloaded from the chosen side's page, so nothing has to be
        // dropped. There is also only one service, so its name is put in once, here.
        for (CoverDropField *f : all)
            f->hide();
        const QString name = CoverServices::serviceName(CoverServices::Service::Exchange);
        setWindowTitle(name.isEmpty()
                           ? unnamedTitle()
                           : replacedNoCase(windowTitle(), QStringLiteral("$Mirelle"), name));
        ctlOrvane->setFormTitle(name.isEmpty() ? unnamedTitle()
                                               : replacedNoCase(ctlOrvane->FormTitle(),
                                                                QStringLiteral("$Mirelle"), name));
    }
}

// For the English services the category decides which one is asked: "Audio" gives 1, any other
// category 0. The titles follow that choice. For "DE" there is nothing to switch.
void frmSearch::cboKategorie_Click()
{
    if (isLanguage(m_language, "DE"))
        return;
    m_englishService =
        cboKategorie->currentText().compare(QLatin1String("Audio"), Qt::CaseInsensitive) == 0 ? 1
                                                                                              : 0;
    const QString name =
        CoverServices::serviceName(m_englishService == 1 ? CoverServices::Service::English1
                                                         : CoverServices::Service::English2);
    const QString other =
        CoverServices::serviceName(m_englishService == 1 ? CoverServices::Service::English2
                                                         : CoverServices::Service::English1);
    // The header starts again from its design text, because the last call has already replaced the
    // placeholder in it.
    ctlOrvane->setFormTitle(m_titleDesign);
    if (auto loader = MirelleLocal::acquire())
        loader->GetControl(ctlOrvane, objectName(), true);
    // A caption without a name (the other service had none) starts again
    // from the design.
    QString caption = windowTitle() == unnamedTitle() ? m_captionDesign : windowTitle();
    // With services named Alpha and Beta, a change to Beta turns "Mirelle @ Alpha" into "Mirelle @
    // Beta" here, and the next line finds nothing left to do. On a caption fresh from the design
    // it is the other way round: only the placeholder is there to be replaced.
    caption = replacedNoCase(caption, other, name);
    caption = replacedNoCase(caption, QStringLiteral("$Mirelle"), name);
    setWindowTitle(name.isEmpty() ? unnamedTitle() : caption);
    ctlOrvane->setFormTitle(
        name.isEmpty() ? unnamedTitle()
                       : replacedNoCase(ctlOrvane->FormTitle(), QStringLiteral("$Mirelle"), name));
}

// Call it after the setters and before showing the dialog. Choosing an entry fires
// cboKategorie_Click, so for the English services the preselected category also picks the service.
// A text that is not in the list leaves the current entry.
void frmSearch::SetDefaultValues()
{
    ensureLoaded();
    txtSuchbegriff->setText(m_coverSearchName);
    const QString text = CoverServices::searchPreselection(m_coverKategorie, m_coverTyp);
    if (!text.isEmpty()) {
        const int i = cboKategorie->findText(text, Qt::MatchFixedString);
        if (i >= 0)
            cboKategorie->setCurrentIndex(i);
    }
}

// F1 is used up here; other keys go on to QDialog, which closes the dialog on Escape.
void frmSearch::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(HelpPage, Module, QStringLiteral("Form_KeyUp"), this);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmSearch::event(QEvent *event)
{
    // Activation may come before Form_Load has made the field, hence the second test. Selecting
    // the whole term lets the user type a new one straight over it.
    if (event->type() == QEvent::WindowActivate && txtSuchbegriff) {
        txtSuchbegriff->setFocus();
        txtSuchbegriff->selectAll();
    }
    return QDialog::event(event);
}

// ------------------------------------------------------------------ search

void frmSearch::cmdSuchen_Click()
{
    ensureLoaded();
    // Set once a search has succeeded. The old rows must go before the next answer, because addRow
    // only appends.
    if (m_searchReset)
        ResetData();
    if (txtSuchbegriff->text().isEmpty()) {
        MirelleLocal::message(
            this,
            MirelleLocal::text(5, QStringLiteral("Sie müssen einen Suchbegriff eingeben, "
                                                 "bevor sie nach dem Cover suchen können.")),
            Icon::Information);
        txtSuchbegriff->setFocus();
        return;
    }
    // The service of the chosen language needs its address before anything
    // is sent; without it the user learns where to set it.
    const QString baseKey = isLanguage(m_language, "DE") ? CoverServices::ExchangeBaseKey
                            : m_englishService == 1      ? CoverServices::English1BaseKey
                                                         : CoverServices::English2BaseKey;
    // A language other than "DE" and "EN" passes this test and ends in objStatus_StartSearch,
    // where searchAddress gives back an empty address.
    if ((isLanguage(m_language, "DE") || isLanguage(m_language, "EN")) &&
        CoverServices::setting(baseKey).trimmed().isEmpty()) {
        ServiceAddress::tellUnset({AppNames::Krondel, QStringLiteral("Mirelle"), baseKey}, this,
                                  MirelleLocal::Product);
        return;
    }
    const QString code = CoverServices::categoryCode(cboKategorie->currentText(), m_language);
    const QString text = txtSuchbegriff->text();
    // The request does not run here but in objStatus_StartSearch, when the status window emits
    // StartSearch. The connection and InitSearch therefore have to come before showModal.
    MirelleStatus status(this);
    connect(&status, &MirelleStatus::StartSearch, this, &frmSearch::objStatus_StartSearch);
    status.setStatusText(MirelleLocal::text(6, QStringLiteral("Cover werden gesucht . . .")));
    status.InitSearch(text, code);
    status.showModal();
}

void frmSearch::objStatus_StartSearch(const QString &strSearchText, const QString &strKategorie)
{
    // Search is off while the request runs; every way out of this method has to turn it on again.
    cmdSuchen->setEnabled(false);
    const QString address =
        CoverServices::searchAddress(m_language, m_englishService, strSearchText, strKategorie);
    if (address.isEmpty()) {
        MirelleLocal::log(5, QStringLiteral("Keine Suchadresse für die Sprache ") + m_language,
                          Module, QStringLiteral("Sub"), QStringLiteral("objStatus_StartSearch"));
        cmdSuchen->setEnabled(true);
        return;
    }
    // get() returns with the finished result. Processing events afterwards lets the windows catch
    // up with their painting.
    const HttpClient::Result result = m_http->get(QUrl(address));
    Services::events().processEvents();
    // A missing connection is an everyday case and is not logged. The user sees the same message
    // for it, for other failures and for an empty answer.
    if (!result.ok() && !result.noConnection())
        MirelleLocal::log(35761, safeText(result), Module, QStringLiteral("Sub"),
                          QStringLiteral("objStatus_StartSearch"));
    if (!result.ok() || result.body.isEmpty()) {
        MirelleLocal::message(
            this,
            MirelleLocal::text(
                13, QStringLiteral("Es scheint keine Verbindung zum Internet zu bestehen.")) +
                QLatin1Char('\n') +
                MirelleLocal::text(
                    14, QStringLiteral("Bitte prüfen Sie, ob Sie online sind, und versuchen "
                                       "Sie es erneut.")),
            Icon::Information);
        cmdSuchen->setEnabled(true);
        return;
    }
    // Save is enabled only further down, so an answer without usable rows does not turn it on. The
    // term is selected for another try.
    if (!ParseResult(result.body, strKategorie)) {
        txtSuchbegriff->setFocus();
        txtSuchbegriff->selectAll();
        cmdSuchen->setEnabled(true);
        return;
    }
    if (m_extension)
        showSaveAs();
    m_searchReset = true;
    cmdSpeichern->setEnabled(true);
    cmdSuchen->setEnabled(true);
}

// Offers only the sides that fit the cover type: a DVD has no Back, and for a video only Front
// remains. All three are enabled first, so that a type set earlier leaves no trace.
void frmSearch::showSaveAs()
{
    optBack->setEnabled(true);
    optInlay->setEnabled(true);
    optCD->setEnabled(true);
    if (isLanguage(m_coverTyp, "DVD")) {
        optBack->setEnabled(false);
    } else if (isLanguage(m_coverTyp, "Video")) {
        optBack->setEnabled(false);
        optInlay->setEnabled(false);
        optCD->setEnabled(false);
    }
    fraSpeichernAls->show();
    adjustSize();
    // Lets the enlarged dialog be drawn before the modal help opens on top of it.
    Services::events().processEvents();
    if (isLanguage(m_language, "EN"))
        frmSearchHelp::showIfWanted(this);
}

// Cuts the title after its first colon and appends the new count, so counts don't pile up:
// "Gefundene Cover: 12" with "7" becomes "Gefundene Cover: 7". A title without a colon is kept
// whole and extended.
void frmSearch::setResultsCount(const QString &count)
{
    QString caption = fraResults->title();
    const qsizetype colon = caption.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        caption.truncate(colon + 1);
    fraResults->setTitle(caption + QLatin1Char(' ') + count);
}

// Picks the reader by language and service, shows what it found and returns true only for the
// outcome Rows. The "DE" page is decoded from code page 1252 first, while the XML readers get the
// raw bytes.
bool frmSearch::ParseResult(const QByteArray &answer, const QString &strKategorie)
{
    using Outcome = CoverServices::Answer::Outcome;
    CoverServices::Answer parsed;
    if (isLanguage(m_language, "DE"))
        parsed = CoverServices::readExchangePage(Cp1252::decode(answer), strKategorie);
    else if (m_englishService == 1)
        parsed = CoverServices::readFirstEnglish(answer);
    else
        parsed = CoverServices::readSecondEnglish(answer, strKategorie);

    const QString text10 =
        QStringLiteral("Es ist ein Fehler beim Laden der Suchergebnisse aufgetreten.");
    switch (parsed.outcome) {
    case Outcome::Unreadable:
        // Nothing was found that could be saved: Save stays off.
        MirelleLocal::message(this, MirelleLocal::text(10, text10), Icon::Critical);
        return false;
    case Outcome::NoResults:
        setResultsCount(parsed.count);
        MirelleLocal::message(
            this, MirelleLocal::text(7, QStringLiteral("Es wurden keine Ergebnisse gefunden.")),
            Icon::Information);
        return false;
    // A broken answer may still carry the rows read before the break. They are shown like the
    // others, and only after that is the error logged and false returned.
    case Outcome::Broken:
    case Outcome::Rows:
        break;
    }
    // A null count means that the answer gave none and the title stays; an empty one that is not
    // null still replaces the old count.
    if (!parsed.count.isNull())
        setResultsCount(parsed.count);
    fraLimiter->show();
    for (const CoverServices::Row &row : parsed.rows) {
        Services::events().processEvents();
        addRow(row);
        // A row whose sides could not be read stays in the list with its title; the message
        // appears once for each such row.
        if (!row.sidesRead)
            MirelleLocal::message(this, MirelleLocal::text(8, text10), Icon::Critical);
    }
    // Must follow setResultsCount, which cuts off everything after the colon and would take this
    // addition with it.
    if (parsed.capped)
        fraResults->setTitle(fraResults->title() +
                             MirelleLocal::text(9, QStringLiteral(" (davon 50 angezeigt)")));
    if (parsed.outcome == Outcome::Broken) {
        // Keeps only the part of the description before " (Modul", because module and procedure
        // are passed to the log separately. "Fehler X (Modul Y)" is logged as "Fehler X".
        MirelleLocal::log(parsed.err.lngErrNo,
                          parsed.err.strErrDescr.section(QStringLiteral(" (Modul"), 0, 0), Module,
                          QStringLiteral("Function"), QStringLiteral("ParseResult"));
        return false;
    }
    return true;
}

void frmSearch::addRow(const CoverServices::Row &row)
{
    // Row 0 of the design is reused by the first title after a reset.
    ResultRow *target = nullptr;
    // The caption has to be null, not just empty; ResetData puts row 0 into exactly this state.
    // Once a title has been written into it, the next one gets a row of its own.
    if (m_rows.size() == 1 && m_rows[0].caption.isNull() && m_rows[0].lstResults->count() == 0 &&
        m_rows[0].links.isEmpty()) {
        target = &m_rows[0];
    } else {
        // The size before the append is the new row's position, which its click handlers keep as
        // their index. The pointer is taken after the append, since growing the list may move its
        // elements.
        m_rows.append(createRow(m_rows.size()));
        target = &m_rows.last();
    }
    target->caption = row.caption;
    target->previewLink = row.previewLink;
    // A label without a buddy shows "&" as it is.
    target->lblTitel->setText(row.caption);
    target->links.clear();
    target->lstResults->clear();
    // List entries and links are filled side by side: entry i of the list belongs to links[i], and
    // the click handlers depend on that.
    for (const CoverServices::Side &side : row.sides) {
        target->lstResults->addItem(side.name);
        target->links.append(side.link);
    }
    // Up to eight rows are shown at once; more scroll.
    const int shown = qMin<int>(m_rows.size(), RowsShown);
    const QMargins margins = m_rowsLayout->contentsMargins();
    const int rowHeight = m_rows[0].lblTitel->parentWidget()->sizeHint().height();
    // Row heights, the gaps between them, the margins and the frame on both sides. With 3 rows of
    // 40, spacing 6, margins of 9 and 9 and a frame of 1 that is 120 + 12 + 18 + 2 = 152. With 12
    // rows the sum still counts only 8.
    fraLimiter->setMinimumHeight(shown * rowHeight + (shown - 1) * m_rowsLayout->spacing() +
                                 margins.top() + margins.bottom() + 2 * fraLimiter->frameWidth());
    if (isVisible())
        adjustSize();
}

// Makes the widgets of one row. All of them are children of one line widget, so deleting that
// widget removes the row; ResultRow only points to them. The index must equal the row's later
// position in m_rows, because the handlers use it to find their row.
frmSearch::ResultRow frmSearch::createRow(int index)
{
    ResultRow r;
    auto *line = new QWidget(fraScroll);
    auto *grid = new QGridLayout(line);
    grid->setContentsMargins(0, 0, 0, 0);
    r.lblTitel = new QLabel(line);
    r.lblTitel->setObjectName(QStringLiteral("lblTitel"));
    // Titles come from the services: shown as text, never as markup.
    r.lblTitel->setTextFormat(Qt::PlainText);
    r.lblTitel->setProperty("Index", index);
    r.lblTitel->setStyleSheet(QStringLiteral("background-color: rgb(255,255,192);"));
    r.lblVorschau = new PreviewLabel(line);
    r.lblVorschau->setObjectName(QStringLiteral("lblVorschau"));
    r.lblVorschau->setProperty("Index", index);
    r.lblVorschau->setAlignment(Qt::AlignCenter);
    r.lblVorschau->setCursor(Qt::PointingHandCursor);
    r.lblVorschau->setStyleSheet(QStringLiteral(
        "color: rgb(0,0,255); text-decoration: underline; background-color: rgb(255,255,192);"));
    r.lblVorschau->onClick = [this, index] { lblVorschau_Click(index); };
    r.lstResults = new QListWidget(line);
    r.lstResults->setObjectName(QStringLiteral("lstResults"));
    r.lstResults->setProperty("Index", index);
    r.lstResults->setFlow(QListView::LeftToRight);
    r.lstResults->setStyleSheet(QStringLiteral("background-color: rgb(192,255,192);"));
    r.lstResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    r.lstResults->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for a single line of text; entries run from left to right and both scroll bars are off.
    r.lstResults->setFixedHeight(r.lstResults->fontMetrics().height() + 8);
    // An empty m_rows means that row 0 is being made, which brings its own design texts.
    if (m_rows.isEmpty()) {
        r.lblVorschau->setText(QStringLiteral("Vorschau"));
        r.lblVorschau->setToolTip(QStringLiteral("Vorschau der möglichen Cover"));
        r.lstResults->setToolTip(QStringLiteral("Covervorschau durch Doppelklick"));
    } else {
        // A further row takes the (localised) texts of row 0.
        r.lblVorschau->setText(m_rows[0].lblVorschau->text());
        r.lblVorschau->setToolTip(m_rows[0].lblVorschau->toolTip());
        r.lstResults->setToolTip(m_rows[0].lstResults->toolTip());
    }
    // Both clicks are reported for every language. lstResults_Click opens pages only for "EN",
    // lstResults_DblClick only for "DE".
    connect(r.lstResults, &QListWidget::itemClicked, this,
            [this, index] { lstResults_Click(index); });
    connect(r.lstResults, &QListWidget::itemDoubleClicked, this,
            [this, index] { lstResults_DblClick(index); });
    grid->addWidget(r.lblTitel, 0, 0);
    grid->addWidget(r.lblVorschau, 0, 1);
    grid->addWidget(r.lstResults, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    // The last item of the layout is the stretch, so count() - 1 places the row after the other
    // rows and before the stretch.
    m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, line);
    return r;
}

// Brings the result area back to its state before a search: only row 0 is left, empty and hidden.
// The texts in the search fields are not touched.
void frmSearch::ResetData()
{
    m_selectedList = -1;
    fraResults->setTitle(MirelleLocal::text(12, QStringLiteral("Gefundene Cover:")));
    // Rows are taken from the end, so the indexes held by the remaining rows stay right. The
    // label's parent is the line widget that owns the whole row.
    while (m_rows.size() > 1) {
        ResultRow r = m_rows.takeLast();
        delete r.lblTitel->parentWidget();
    }
    // A null caption together with an empty list and no links is what lets addRow fill this row
    // again.
    m_rows[0].caption = QString();
    m_rows[0].lstResults->clear();
    m_rows[0].links.clear();
    m_rows[0].previewLink.clear();
    for (CoverDropField *f : {picFront, picBack, picInlay, picCD})
        f->reset();
    fraLimiter->hide();
    // Takes back the height set by addRow; otherwise the dialog could not shrink again.
    fraLimiter->setMinimumHeight(0);
    cmdSpeichern->setEnabled(false);
    if (isVisible())
        adjustSize();
}

// A row outside the list gives an empty text rather than an invalid access.
QString frmSearch::rowCaption(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].lblTitel->text() : QString();
}

QStringList frmSearch::rowSides(int row) const
{
    QStringList sides;
    if (row >= 0 && row < m_rows.size()) {
        for (int i = 0; i < m_rows[row].lstResults->count(); ++i)
            sides << m_rows[row].lstResults->item(i)->text();
    }
    return sides;
}

// ------------------------------------------------------- choosing a side

void frmSearch::chooseSide(int list, int entry)
{
    if (list < 0 || list >= m_rows.size())
        return;
    // Setting the current row in code emits no itemClicked, so the click handler is called
    // directly and the choice takes the same path as a mouse click.
    m_rows[list].lstResults->setCurrentRow(entry);
    lstResults_Click(list);
}

// Keeps at most one side selected across all lists and remembers in m_selectedList which list
// holds it. For "EN" the click also opens the side's page, from which the user drags the picture.
void frmSearch::lstResults_Click(int index)
{
    if (m_clickBusy)
        return;
    m_selectedList = index;
    // Read before the loop below, which clears the selection of this list too.
    const int entry = m_rows[index].lstResults->currentRow();
    {
        // Holds m_clickBusy while the selections change, so a call arriving in between returns at
        // the top. The block ends before a page is opened.
        ReentryGuard guard(m_clickBusy);
        for (ResultRow &r : m_rows)
            r.lstResults->setCurrentRow(-1);
        m_rows[index].lstResults->setCurrentRow(entry);
    }
    if (isLanguage(m_language, "EN") && entry >= 0) {
        // value() gives an empty text when there is no link for the entry; webUrl then gives an
        // empty address and nothing is opened.
        const QUrl url = CoverServices::webUrl(m_rows[index].links.value(entry));
        if (!url.isEmpty())
            MirelleLocal::openWeb(url);
    }
}

// For "DE" only: a single click just chooses the side for saving, and the double click shows its
// page. The site's links may be relative, hence siteUrl instead of webUrl.
void frmSearch::lstResults_DblClick(int index)
{
    if (!isLanguage(m_language, "DE") || index < 0 || index >= m_rows.size())
        return;
    const int entry = m_rows[index].lstResults->currentRow();
    if (entry < 0)
        return;
    const QUrl url = CoverServices::siteUrl(m_rows[index].links.value(entry));
    if (!url.isEmpty())
        MirelleLocal::openWeb(url);
}

void frmSearch::lblVorschau_Click(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // Stays empty for a language that is neither "DE" nor "EN", and for a link that is not a web
    // address; nothing is opened then.
    QUrl url;
    if (isLanguage(m_language, "DE"))
        url = CoverServices::siteUrl(m_rows[index].previewLink);
    else if (isLanguage(m_language, "EN"))
        url = CoverServices::webUrl(m_rows[index].previewLink);
    if (!url.isEmpty())
        MirelleLocal::openWeb(url);
}

// ------------------------------------------------------------------ drops

void frmSearch::takeDrop(CoverDropField *field, const QMimeData *data)
{
    // Empty means failure: each branch sets the path only once it has a picture file and clears it
    // again if writing fails. All failures thus end in the one message below.
    QString path;
    if (data && data->hasUrls() && !data->urls().isEmpty()) {
        // Only the first address of a drop counts. Addresses also take precedence over picture
        // data when a drop carries both.
        const QUrl url = data->urls().constFirst();
        if (url.isLocalFile()) {
            // Only a picture is taken: anything else would reach the cover
            // entry as a broken side.
            path = url.toLocalFile();
            // format() is empty when no image reader recognises the file. A local file is used
            // where it lies, without a copy, so it must still be there when the user saves.
            if (!QFileInfo(path).isFile() || QImageReader(path).format().isEmpty())
                path.clear();
        } else if (!CoverServices::webUrl(url.toString()).isEmpty()) {
            // Browsers hand over the picture's address: fetch it.
            const HttpClient::Result result = m_http->get(url);
            QImage probe;
            // Decoding is the proof that the answer is a picture; a web page sent in its place
            // fails here. The decoded image is then dropped and the received bytes are stored
            // unchanged.
            if (result.ok() && probe.loadFromData(result.body)) {
                // The number goes up with every stored drop, so a picture for one field cannot
                // overwrite the file that another field's tag still names.
                path = m_tempDir.filePath(QStringLiteral("drop%1").arg(++m_dropCount));
                QSaveFile out(path);
                if (!out.open(QIODevice::WriteOnly) ||
                    out.write(result.body) != result.body.size() || !out.commit())
                    path.clear();
            } else if (!result.ok()) {
                MirelleLocal::log(35761, safeText(result), Module, QStringLiteral("Sub"),
                                  QStringLiteral("picFront_OLEDragDrop"));
            }
        }
    } else if (data && data->hasImage()) {
        // Picture data without an address has no file of its own, so it is stored as PNG to give
        // the field a path like the other cases.
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull()) {
            path = m_tempDir.filePath(QStringLiteral("drop%1.png").arg(++m_dropCount));
            if (!image.save(path, "PNG"))
                path.clear();
        }
    }
    if (path.isEmpty()) {
        MirelleLocal::message(
            this,
            MirelleLocal::text(35,
                               QStringLiteral("Das per Drag&Drop hinzugefügte Cover konnte nicht "
                                              "geladen werden.")) +
                QStringLiteral("\n\n") +
                MirelleLocal::text(
                    36, QStringLiteral("Prüfen Sie, ob Sie auch das richtige Cover (nicht "
                                       "Vorschaucover) gewählt haben und versuchen Sie es "
                                       "erneut.")),
            Icon::Critical);
        return;
    }
    field->LoadAndStretchCoverPreview(path);
    // The tag is what saving reads later; the picture in the field is only the preview.
    field->tag = path;
    field->lblHint->hide();
    // The side option follows the field, so Save takes the picture dropped last unless the user
    // chooses another side.
    if (field == picFront)
        optFront->setChecked(true);
    else if (field == picBack)
        optBack->setChecked(true);
    else if (field == picInlay)
        optInlay->setChecked(true);
    else
        optCD->setChecked(true);
}

// ------------------------------------------------------------------ saving

QString frmSearch::sideText() const
{
    // Gives the side name from the chosen option's tag, with "Front" if no option is checked.
    for (QRadioButton *o : {optFront, optBack, optInlay, optCD}) {
        if (o->isChecked())
            return o->property("Tag").toString();
    }
    return QStringLiteral("Front");
}

// Pairs each option with its drop field; it must agree with the pairing at the end of takeDrop.
CoverDropField *frmSearch::chosenField() const
{
    if (optBack->isChecked())
        return picBack;
    if (optInlay->isChecked())
        return picInlay;
    if (optCD->isChecked())
        return picCD;
    return picFront;
}

// QSaveFile puts the file in place only with commit(). If opening, writing or committing fails,
// the result is false and no half-written picture appears under the cover's name.
bool frmSearch::writeCoverFile(const QByteArray &bytes)
{
    QSaveFile out(coverFilePath());
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

// Gets the chosen side into the cover file, for "DE" by download and otherwise from the drop
// field, and then tells the host. Each early return before that has shown its message and turned
// the buttons on again.
void frmSearch::cmdSpeichern_Click()
{
    ensureLoaded();
    cmdSpeichern->setEnabled(false);
    cmdSuchen->setEnabled(false);
    const auto enableAgain = [this] {
        cmdSpeichern->setEnabled(true);
        cmdSuchen->setEnabled(true);
    };
    const QString text3 =
        MirelleLocal::text(
            3, QStringLiteral("Es ist scheinbar keine Internetverbindung vorhanden, oder der "
                              "Server ist nicht erreichbar.")) +
        QLatin1Char('\n') +
        MirelleLocal::text(
            4, QStringLiteral("Bitte stellen Sie sicher, dass Sie mit dem Internet verbunden "
                              "sind und versuchen Sie es erneut."));
    if (isLanguage(m_language, "DE")) {
        // The second test is needed because m_selectedList names only the list; that list may have
        // no current entry.
        if (m_selectedList < 0 || m_rows[m_selectedList].lstResults->currentRow() < 0) {
            MirelleLocal::message(
                this, MirelleLocal::text(1, QStringLiteral("Sie müssen zuerst ein Cover wählen.")),
                Icon::Information);
            enableAgain();
            return;
        }
        const ResultRow &row = m_rows[m_selectedList];
        const QUrl url = CoverServices::siteUrl(row.links.value(row.lstResults->currentRow()));
        QString page;
        // An address that siteUrl rejects leaves the page empty, as does a failed request; both
        // lead to the connection message.
        if (!url.isEmpty()) {
            const HttpClient::Result result = m_http->get(url);
            if (result.ok())
                page = Cp1252::decode(result.body);
            else
                MirelleLocal::log(35761, safeText(result), Module, QStringLiteral("Sub"),
                                  QStringLiteral("cmdSpeichern_Click"));
        }
        if (page.isEmpty()) {
            MirelleLocal::message(this, text3, Icon::Information);
            enableAgain();
            return;
        }
        if (!ParseRequest(page)) {
            MirelleLocal::message(
                this,
                MirelleLocal::text(
                    2, QStringLiteral("Es ist ein Fehler beim Download des Covers aufgetreten.")),
                Icon::Critical);
            enableAgain();
            return;
        }
    } else {
        CoverDropField *field = chosenField();
        if (field->tag.isEmpty()) {
            // Number of the first of two neighbouring texts. Front uses 27 and 28, Back 29 and 30,
            // Inlay 31 and 32, CD 33 and 34; the second is always first + 1.
            int first = 27;
            QString a, b;
            if (field == picFront) {
                a = QStringLiteral("Sie müssen für die gewählte \"Speichern als\"-Option das "
                                   "gewünschte Front-Cover per Drag&Drop aus dem Browser in das "
                                   "vorgesehene Drag&Drop-Feld ziehen.");
                b = QStringLiteral("Hierzu öffnen Sie die gewünschte Coverseite (durch Klick auf "
                                   "\"Front\") des gewünschten Covers im Browser und ziehen das "
                                   "Cover per Drag&Drop auf das Drag&Drop-Feld des Front-Covers.");
            } else if (field == picBack) {
                first = 29;
                a = QStringLiteral("Sie müssen für die gewählte \"Speichern als\"-Option das "
                                   "gewünschte Back-Cover per Drag&Drop aus dem Browser in das "
                                   "vorgesehene Drag&Drop-Feld ziehen.");
                b = QStringLiteral("Hierzu öffnen Sie die gewünschte Coverseite (durch Klick auf "
                                   "\"Back\") des gewünschten Covers im Browser und ziehen das "
                                   "Cover per Drag&Drop auf das Drag&Drop-Feld des Back-Covers.");
            } else if (field == picInlay) {
                first = 31;
                a = QStringLiteral("Sie müssen für die gewählte \"Speichern als\"-Option das "
                                   "gewünschte Inlay/Booklet per Drag&Drop aus dem Browser in das "
                                   "vorgesehene Drag&Drop-Feld ziehen.");
                b = QStringLiteral("Hierzu öffnen Sie die gewünschte Coverseite (durch Klick auf "
                                   "\"Inlay\") des gewünschten Covers im Browser und ziehen das "
                                   "Cover per Drag&Drop auf das Drag&Drop-Feld des Inlay/Booklet.");
            } else {
                first = 33;
                a = QStringLiteral("Sie müssen für die gewählte \"Speichern als\"-Option das "
                                   "gewünschte CD-/DVD-Cover per Drag&Drop aus dem Browser in das "
                                   "vorgesehene Drag&Drop-Feld ziehen.");
                b = QStringLiteral(
                    "Hierzu öffnen Sie die gewünschte Coverseite (durch Klick auf \"CD1\") des "
                    "gewünschten Covers im Browser und ziehen das Cover per Drag&Drop auf das "
                    "Drag&Drop-Feld des CD-/DVD-Covers.");
            }
            MirelleLocal::message(this,
                                  MirelleLocal::text(first, a) + QStringLiteral("\n\n") +
                                      MirelleLocal::text(first + 1, b),
                                  Icon::Information);
            enableAgain();
            return;
        }
        QFile in(field->tag);
        QByteArray bytes;
        // The order of the tests does the work: open, read up to the size limit, then write the
        // cover file. The bytes are copied as they are, so the file is named .jpg even when a PNG
        // was dropped.
        if (!in.open(QIODevice::ReadOnly) ||
            !BoundedRead::readAll(in, BoundedRead::PictureBytes, bytes) ||
            !writeCoverFile(bytes)) {
            MirelleLocal::message(this, text3, Icon::Information);
            enableAgain();
            return;
        }
    }

    // Without the extension no side can be chosen, and the host gets the fixed word "Default".
    QString side = QStringLiteral("Default");
    if (m_extension) {
        side = sideText();
    } else {
        // The dialog leaves the screen before the host handles the cover; processing events makes
        // that visible at once.
        hide();
        Services::events().processEvents();
    }
    // The file is complete at this point. Its path is used again by the next save, so the signal's
    // receiver has to take the picture before then.
    Q_EMIT DownloadedCover(coverFilePath(), side);

    const QString keyword =
        m_selectedList < 0 ? txtSuchbegriff->text() : m_rows[m_selectedList].caption;
    // The cover has already been handed over here. If the notice fails, the search name stays as
    // it was, and the buttons come back only if the dialog is still on screen.
    if (!sendUsageNotice(keyword)) {
        if (isVisible())
            enableAgain();
        return;
    }
    // The chosen title becomes the search name. Without a chosen row, as when a picture was
    // dropped without clicking a side, the name stays.
    if (m_selectedList >= 0)
        m_coverSearchName = m_rows[m_selectedList].caption;
    // Without the extension one cover ends the dialog. With it the dialog stays open, so that
    // further sides can be saved one after another.
    if (!m_extension) {
        done(QDialog::Accepted);
        return;
    }
    enableAgain();
}

// Returns false only when a request was made and failed. An empty address means that there is
// nothing to send, which counts as done so that saving can finish.
bool frmSearch::sendUsageNotice(const QString &keyword)
{
    const QString address = ServiceAddress::usageNotice(ServiceAddress::Notice::MirelleDownload,
                                                        m_userId, m_language, keyword);
    if (address.isEmpty())
        return true;
    const HttpClient::Result result = m_http->get(QUrl(address));
    if (!result.ok()) {
        MirelleLocal::log(35761, safeText(result), Module, QStringLiteral("Sub"),
                          QStringLiteral("cmdSpeichern_Click"));
        return false;
    }
    return true;
}

bool frmSearch::ParseRequest(const QString &strCoverResultPageData)
{
    // Tested before the status window opens, so a page without a picture link fails without any
    // window appearing.
    if (CoverServices::pictureLink(strCoverResultPageData).isEmpty())
        return false;
    bool ok = false;
    MirelleStatus status(this);
    // The handler writes into the local ok by reference. That holds because the status window is
    // local too and showModal returns before this method ends.
    connect(&status, &MirelleStatus::StartDownload, this,
            [this, &ok](const QString &page) { ok = objStatus_StartDownload(page); });
    status.setStatusText(
        MirelleLocal::text(11, QStringLiteral("Cover wird heruntergeladen . . .")));
    status.InitDownload(strCoverResultPageData);
    status.showModal();
    // A failed download hands nothing over.
    return ok;
}

bool frmSearch::objStatus_StartDownload(const QString &strResultData)
{
    // An earlier side's picture must never be handed over for this one.
    QFile::remove(coverFilePath());
    const QUrl url = CoverServices::siteUrl(CoverServices::pictureLink(strResultData));
    QString why;
    // Becomes true only in the last branch, after the picture was fetched, decoded and written. In
    // each other branch the text in why names the step that failed, and no cover file is left
    // behind.
    bool ok = false;
    if (url.isEmpty()) {
        why = QStringLiteral("Die Seite nennt kein Bild.");
    } else {
        const HttpClient::Result result = m_http->get(url);
        QImage probe;
        if (!result.ok())
            why = safeText(result);
        else if (!probe.loadFromData(result.body))
            why = QStringLiteral("Die Antwort ist kein Bild.");
        else if (!writeCoverFile(result.body))
            why = QStringLiteral("Die Bilddatei kann nicht geschrieben werden.");
        else
            ok = true;
    }
    Services::events().processEvents();
    if (!ok)
        MirelleLocal::log(35761, why, Module, QStringLiteral("Sub"),
                          QStringLiteral("objStatus_StartDownload"));
    return ok;
}

// ----------------------------------------------------------- help hint

frmSearchHelp::frmSearchHelp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSearchHelp"));
    setWindowTitle(QStringLiteral("Hilfe zur Mirelle-Suche"));
    auto *main = new QVBoxLayout(this);
    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormLogo32Px(MirelleLocal::picture(MirelleLocal::Picture::Icon));
    ctlOrvane->setFormTitle(QStringLiteral("Hilfe zur Mirelle-Suche"));
    ctlOrvane->setFormDescription(
        QStringLiteral("Die Mirelle-Suche ermöglicht, im Internet schnell und einfach nach Covers "
                       "zu suchen. Um das "
                       "Speichern einzelner Coverseiten/Coverbilder ebenfalls einfach und schnell "
                       "durchzuführen, lesen "
                       "Sie bitte folgende Hilfe einmalig durch."));
    main->addWidget(ctlOrvane);
    imgHilfe = new QLabel(this);
    imgHilfe->setObjectName(QStringLiteral("imgHilfe"));
    imgHilfe->setPixmap(MirelleLocal::picture(MirelleLocal::Picture::DragHint));
    imgHilfe->setAlignment(Qt::AlignCenter);
    main->addWidget(imgHilfe, 1);
    auto *bottom = new QHBoxLayout;
    chkDoNotShowAgain =
        new QCheckBox(QStringLiteral("Hilfe für die Mirelle-Suche nicht mehr anzeigen"), this);
    chkDoNotShowAgain->setObjectName(QStringLiteral("chkDoNotShowAgain"));
    cmdAbbrechen = new QPushButton(QStringLiteral("S&chließen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    bottom->addWidget(chkDoNotShowAgain);
    bottom->addStretch(1);
    bottom->addWidget(cmdAbbrechen);
    main->addLayout(bottom);
    connect(cmdAbbrechen, &QPushButton::clicked, this, [this] { cmdAbbrechen_Click(); });
    // Runs once all controls exist and have their names.
    MirelleLocal::load(this);
    // The header's long description needs the window's full width.
    setMinimumWidth(Twips::toPixels(11610));
}

// An unset value reads as "-1" and the help is shown. Any other value, such as the "0" written by
// cmdAbbrechen_Click, keeps it away.
bool frmSearchHelp::isWanted()
{
    return Services::settings().text(AppNames::Tavlin, AppNames::ProgrammSettings,
                                     QStringLiteral("MirelleHelpVisible"),
                                     QStringLiteral("-1")) == QLatin1String("-1");
}

// Modal and local: the call returns once the help is closed, and the window is gone with it.
void frmSearchHelp::showIfWanted(QWidget *parent)
{
    if (!isWanted())
        return;
    frmSearchHelp help(parent);
    help.exec();
}

// The tick is stored only through this button. Closing the window by Escape or its title bar takes
// another path, and the help appears again next time.
void frmSearchHelp::cmdAbbrechen_Click()
{
    if (chkDoNotShowAgain->isChecked())
        Services::settings().setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                                      QStringLiteral("MirelleHelpVisible"), QStringLiteral("0"));
    accept();
}

void frmSearchHelp::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("Cover-Mirelle.html#MirelleSuche"),
                          QStringLiteral("frmSearchHelp"), QStringLiteral("Form_KeyUp"), this);
        return;
    }
    QDialog::keyPressEvent(event);
}
