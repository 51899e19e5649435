/*
 * Looks up preview covers for an album and hands one picture back as a file path together with a
 * product code. SearchMiniCover builds the request, has ParseSearch fetch the hits and turn them
 * into cards, then either shows the dialog or takes the first card itself. The OK button and that
 * automatic choice both go through cmdOK_Click, which copies the picture to a fixed name and fills
 * mudtMiniCoverResult. The copy has to happen before done runs, because done deletes the candidate
 * files the cards point to.
 */
#include "cdlookup/frmminicoverwizzard.h"
#include "platform/boundedread.h"

#include "cdlookup/halvanetexts.h"
#include "controls/ctlorvane.h"
#include "errlog/krondel.h"
#include "platform/services.h"
#include "shared/apphelp.h"
#include "shared/companionstatus.h"
#include "shared/httpclient.h"
#include "shared/localedate.h"
#include "shared/productsearch.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace Halvane {

namespace {

const QString Module = QStringLiteral("frmMiniCoverWizzard");

QString text(int number, const QString &german)
{
    return HalvaneTexts::get(number, german);
}

void message(const QString &body, MessageService::Icon icon)
{
    Services::messages().show(body, icon, MessageService::Buttons::Ok, HalvaneTexts::Product);
}

// Adds module, kind and procedure to the text before logging, so an entry names its origin.
// Nothing is shown to the user here.
void log(qint32 number, const QString &description, const QString &kind, const QString &procedure)
{
    Krondel::logError(number, Krondel::errorText(description, Module, kind, procedure), 0,
                      HalvaneTexts::Product);
}

PreviewCoverWizard::Design design()
{
    PreviewCoverWizard::Design d;
    d.caption = QStringLiteral("Vorschaucover-Assistent");
    d.description = QStringLiteral(
        "Es wurde mehr als ein passendes Vorschaucover für die eingelegte CD gefunden.");
    d.frameCaption = QStringLiteral("Wählen Sie das passende Vorschaucover:");
    d.captions = {{QStringLiteral("lblAlbumLabel"), QStringLiteral("Albumtitel:")},
                  {QStringLiteral("lblInterpretLabel"), QStringLiteral("Interpret:")},
                  {QStringLiteral("lblReleaseLabel"), QStringLiteral("Veröffentlicht:")},
                  {QStringLiteral("lblEANLabel"), QStringLiteral("EAN:")}};
    // Sizes are in twips, 1440 to the inch: at 96 dpi 1365 twips are 91 pixels and 2040 are 136.
    d.pictureWidthTwips = 1365;
    d.pictureHeightTwips = 1365;
    d.valueWidthTwips = 2040;
    return d;
}

// The chosen picture goes to the host only as a file that holds a picture.
bool copyPicture(const QString &source, const QString &target, QString &why)
{
    QFile in(source);
    // An empty name and a file that has vanished end in the same message; the target is not
    // touched in either case.
    if (source.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("The chosen preview cover was not downloaded.");
        return false;
    }
    QByteArray bytes;
    if (!BoundedRead::readAll(in, BoundedRead::PictureBytes, bytes)) {
        why = BoundedRead::tooLargeText(source, BoundedRead::PictureBytes);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit(). If opening, a
    // short write or the commit fails, an earlier target stays as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        why = QStringLiteral("The preview cover cannot be written.");
        return false;
    }
    return true;
}

} // namespace

frmMiniCoverWizzard::frmMiniCoverWizzard(HttpClient &http, QWidget *parent)
    : PreviewCoverWizard(design(), parent), m_http(http)
{
    setObjectName(Module);
    header->setFormLogo32Px(QPixmap(QStringLiteral(":/shared/wizard.png")));
    HalvaneTexts::load(this);
    connect(this, &PreviewCoverWizard::okClicked, this, &frmMiniCoverWizzard::cmdOK_Click);
    connect(this, &PreviewCoverWizard::helpRequested, this, &frmMiniCoverWizzard::openHelp);
    m_folder = ProductSearch::handoverFolder();
}

frmMiniCoverWizzard::~frmMiniCoverWizzard()
{
    // Covers a wizard destroyed without having been closed through done.
    ProductSearch::removeCandidateFiles(m_folder, candidatePrefix());
}

void frmMiniCoverWizzard::openHelp()
{
    AppHelp::openPage(mblnSearchAudioCDCover ? QStringLiteral("Audio-CDDB.html#Vorschaucover")
                                             : QStringLiteral("Audio-Vorschaucoversuche.html"),
                      Module, QStringLiteral("Sub Form_KeyUp"), this);
}

// Returns false only when the search itself failed, and only then fills the error pair. An unset
// host, no connection, no hits and a cancelled dialog all return true, so the caller has to read
// blnLoaded to learn whether a cover was chosen. That flag is never reset here: pass in a cleared
// record.
bool frmMiniCoverWizzard::SearchMiniCover(const QString &strAlbumTitle,
                                          udtCDDB_Data_Extended &udtCDDBDataExtended,
                                          const QString &strDeveloperToken,
                                          bool blnFuzzyMatchEnabled, bool blnSearchAudioCDCover,
                                          qint32 &lngErrNo, QString &strErrDescr,
                                          const QString &strSearchLanguage)
{
    // Works on a copy. cmdOK_Click changes it only after the picture is written, so a cancelled
    // dialog later hands back the values that came in.
    mudtMiniCoverResult = udtCDDBDataExtended;
    mstrSearchLanguage = strSearchLanguage;
    mblnSearchAudioCDCover = blnSearchAudioCDCover;
    if (!blnSearchAudioCDCover)
        header->setFormDescription(text(1, QStringLiteral("Es wurde mehr als ein passendes "
                                                          "Vorschaucover für das zu suchende "
                                                          "Album gefunden.")));

    const QString key =
        strDeveloperToken.isEmpty() ? ProductSearch::configuredAccessKey() : strDeveloperToken;
    const QUrl request = ProductSearch::request(
        ProductSearch::hosts(), strSearchLanguage, key, ProductSearch::albumKeywords(strAlbumTitle),
        ProductSearch::Index::Music, ProductSearch::Encoding::Utf8);
    // Kept before the host check, so lastRequest() belongs to this call even when nothing is sent.
    m_lastRequest = ProductSearch::maskedAddress(request);
    if (request.isEmpty()) {
        // An unset host is no missing connection: say where to set it.
        ServiceAddress::tellUnset(ProductSearch::hostSetting(strSearchLanguage), this,
                                  HalvaneTexts::Product);
        done(QDialog::Rejected);
        return true;
    }

    bool found = false;
    ErrPair err;
    switch (ParseSearch(request, found, err)) {
    case Outcome::NotLoaded:
        message(MessageService::join(
                    {text(3, QStringLiteral("Es ist scheinbar keine Internetverbindung vorhanden, "
                                            "oder der Server ist nicht erreichbar.")),
                     text(4, QStringLiteral("Bitte stellen Sie sicher, dass Sie mit dem Internet "
                                            "verbunden sind und versuchen Sie es erneut."))}),
                MessageService::Icon::Information);
        done(QDialog::Rejected);
        return true;
    case Outcome::Failed:
        message(text(2, QStringLiteral("Es ist ein Fehler beim Laden der Vorschaucover "
                                       "aufgetreten.")),
                MessageService::Icon::Critical);
        lngErrNo = err.lngErrNo;
        // ParseSearch has already wrapped and logged this text; the second wrapping adds the
        // calling function for the host.
        strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Function"),
                                         QStringLiteral("SearchMiniCover"));
        Krondel::logError(lngErrNo, strErrDescr, 0, HalvaneTexts::Product);
        done(QDialog::Rejected);
        return false;
    case Outcome::Read:
        break;
    }
    if (!found) {
        message(text(5, QStringLiteral("Es wurden keine Vorschaucover für das aktuelle Album "
                                       "gefunden.")),
                MessageService::Icon::Information);
        done(QDialog::Rejected);
        return true;
    }
    // With a single hit, or with the choice switched off, the first card is taken without showing
    // the dialog.
    if (rowCount() >= 2 && blnFuzzyMatchEnabled) {
        exec();
    } else {
        selectRow(0);
        cmdOK_Click();
        // cmdOK_Click returns without closing when the picture cannot be copied, so done is called
        // here in either case to remove the candidate files. The dialog's result code is not read
        // afterwards.
        done(QDialog::Rejected);
    }
    udtCDDBDataExtended = mudtMiniCoverResult;
    return true;
}

frmMiniCoverWizzard::Outcome frmMiniCoverWizzard::ParseSearch(const QUrl &request, bool &found,
                                                              ErrPair &err)
{
    found = false;
    CompanionStatusWindow status(QStringLiteral("CDDB-Daten werden geladen . . ."));
    status.setLocaliser([](QWidget *w) { HalvaneTexts::load(w); });
    status.setStatusText(text(7, QStringLiteral("Vorschaucover werden geladen .")));
    status.showStatus();
    // Gives the status window a chance to paint before the download starts.
    Services::events().processEvents();

    const ProductSearch::Answer answer = ProductSearch::fetch(m_http, request);
    if (answer.status == ProductSearch::Answer::Status::NotLoaded) {
        status.unload();
        return Outcome::NotLoaded;
    }
    status.setStatusText(text(8, QStringLiteral("Vorschaucover werden geladen ..")));
    Services::events().processEvents();
    // The common way out for errors: fills the pair, logs it and takes the status window down
    // before the caller shows its message.
    const auto failed = [&](qint32 number, const QString &why) {
        err.lngErrNo = number;
        err.strErrDescr = Krondel::errorText(why, Module, QStringLiteral("Function"),
                                             QStringLiteral("ParseSearch"));
        Krondel::logError(err.lngErrNo, err.strErrDescr, 0, HalvaneTexts::Product);
        status.unload();
        return Outcome::Failed;
    };
    if (answer.status == ProductSearch::Answer::Status::Failed)
        return failed(answer.errNo, answer.errDescr);
    // With an empty folder QDir would build paths relative to the current directory, and the
    // pictures would land there.
    if (m_folder.isEmpty())
        return failed(ProductSearch::LoadErrorNumber,
                      QStringLiteral("The folder for preview covers cannot be made."));

    for (int k = 0; k < answer.items.size(); ++k) {
        Services::events().processEvents();
        const ProductSearch::Item &item = answer.items.at(k);
        // Hit 0 uses the row that is already there; each further hit needs a new one, so card k
        // always shows item k.
        if (k > 0)
            loadRow();
        QString file = QDir(m_folder).filePath(candidatePrefix() + QString::number(k) +
                                               QStringLiteral(".jpg"));
        QString why;
        // A failed download is logged and the loop goes on: the card still appears with its texts,
        // only without a picture.
        if (!ProductSearch::downloadPicture(m_http, item.pictureUrl, file, why))
            log(ProductSearch::LoadErrorNumber, why, QStringLiteral("Function"),
                QStringLiteral("GetMiniCover"));
        clearRow(k);
        setPictureFile(k, QFile::exists(file) ? file : QString());
        setValue(k, Album, item.title);
        setValue(k, Interpret, item.artist);
        setValue(k, Release, LocaleDate::GetLocaleDateFromYYYYMMDD(item.releaseDate));
        setValue(k, EAN, item.code(mstrSearchLanguage));
        // One item is enough, even without a picture; an empty answer leaves found false and is
        // still Outcome::Read.
        found = true;
    }
    status.unload();
    Services::events().processEvents();
    return Outcome::Read;
}

void frmMiniCoverWizzard::cmdOK_Click()
{
    const int chosen = selectedRow();
    // Reached when OK is pressed with no card selected; the dialog stays open.
    if (chosen < 0 || chosen >= rowCount()) {
        message(text(6, QStringLiteral("Sie müssen zuerst ein Vorschaucover wählen.")),
                MessageService::Icon::Information);
        return;
    }
    // The target starts with "tmpMiniCover_", the candidates with "tmpMiniCovers_". The chosen
    // file therefore does not carry the candidate prefix that done passes to the clean-up, and
    // both names must stay distinct in this way.
    const QString target = QDir(m_folder).filePath(chosenFileName());
    QString why;
    // Loaded, code and path only once the host has a picture to read.
    if (!hasPicture(chosen)) {
        why = QStringLiteral("The chosen preview cover holds no picture.");
    } else if (copyPicture(pictureFile(chosen), target, why)) {
        mudtMiniCoverResult.blnLoaded = true;
        mudtMiniCoverResult.strCDUPC = value(chosen, EAN);
        mudtMiniCoverResult.strMiniCoverPath = target;
        // Comes last, since accept() calls done and with it the removal of the source file.
        accept();
        return;
    }
    // Both failures arrive here with their reason in why. The record is unchanged and a shown
    // dialog stays open for another choice.
    log(ProductSearch::LoadErrorNumber, why, QStringLiteral("Sub"), QStringLiteral("cmdOK_Click"));
}

// QDialog's accept() and reject() both pass through this virtual method, so either way of closing
// clears the candidates.
void frmMiniCoverWizzard::done(int result)
{
    ProductSearch::removeCandidateFiles(m_folder, candidatePrefix());
    PreviewCoverWizard::done(result);
}

} // namespace Halvane
