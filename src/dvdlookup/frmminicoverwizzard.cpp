/*
 * Finds preview covers for a film, lets the user pick one and leaves the picked picture as a file
 * for the host. SearchMiniCover gets an answer from the offline database, the DVD service or the
 * product search, and one of the two Parse methods turns it into rows, with GetMiniCover storing a
 * candidate picture per row. cmdOK_Click copies the chosen candidate to a separate file and fills
 * the result record, which SearchMiniCover then hands to its caller. The candidate files are
 * temporary and are swept away whenever the wizard is done, so the copy must come first.
 */
#include "dvdlookup/frmminicoverwizzard.h"
#include "platform/boundedread.h"

#include "controls/ctlorvane.h"
#include "dvdlookup/brenvikglobals.h"
#include "dvdlookup/offlinebrenvik.h"
#include "platform/services.h"
#include "shared/apphelp.h"
#include "shared/companionstatus.h"
#include "shared/httpclient.h"
#include "shared/localedate.h"
#include "shared/productsearch.h"
#include "shared/serviceaddress.h"
#include "shared/xmlguard.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>

namespace Brenvik {

namespace {

const QString Module = QStringLiteral("frmMiniCoverWizzard");
// The one number for failures raised in this class. It must not be 0, because SearchMiniCover
// reads false with 0 from ParseAmazonSearch as a missing connection.
constexpr qint32 LoadError = 12345;

MessageService::Answer message(const QString &body, MessageService::Icon icon,
                               MessageService::Buttons buttons = MessageService::Buttons::Ok)
{
    return Services::messages().show(body, icon, buttons, Product);
}

PreviewCoverWizard::Design design()
{
    PreviewCoverWizard::Design d;
    d.caption = QStringLiteral("Vorschaucover-Assistent");
    d.description = QStringLiteral(
        "Es wurde mehr als ein passendes Vorschaucover für den zu suchenden Film gefunden.");
    d.frameCaption = QStringLiteral("Wählen Sie das passende Vorschaucover:");
    d.captions = {{QStringLiteral("lblFilmtitelLabel"), QStringLiteral("Filmtitel:")},
                  {QStringLiteral("lblFSKLabel"), QStringLiteral("FSK:")},
                  {QStringLiteral("lblLaufzeitLabel"), QStringLiteral("Laufzeit:")},
                  {QStringLiteral("lblGenreLabel"), QStringLiteral("Genre:")},
                  {QStringLiteral("lblEANLabel"), QStringLiteral("EAN:")}};
    d.pictureWidthTwips = 1230;
    d.pictureHeightTwips = 1680;
    d.valueWidthTwips = 2205;
    return d;
}

QString childText(const QDomElement &parent, const QString &name)
{
    return parent.firstChildElement(name).text();
}

// The callers pass different text numbers for the same wording: 4 and 5 for the DVD service, 7 and
// 8 for the product search.
QString noConnection(int first, int second)
{
    return MessageService::join(
        {text(first, QStringLiteral("Es ist scheinbar keine Internetverbindung vorhanden, oder "
                                    "der Server ist nicht erreichbar.")),
         text(second, QStringLiteral("Bitte stellen Sie sicher, dass Sie mit dem Internet "
                                     "verbunden sind und versuchen Sie es erneut."))});
}

} // namespace

frmMiniCoverWizzard::frmMiniCoverWizzard(QWidget *parent) : PreviewCoverWizard(design(), parent)
{
    setObjectName(Module);
    header->setFormLogo32Px(QPixmap(QStringLiteral(":/dvdlookup/brenvik.png")));
    localise(this);
    m_http = new HttpClient(nullptr, this);
    connect(this, &PreviewCoverWizard::okClicked, this, &frmMiniCoverWizzard::cmdOK_Click);
    connect(this, &PreviewCoverWizard::helpRequested, this, &frmMiniCoverWizzard::openHelp);
    // Candidates and the chosen picture share this folder. It can be empty when no folder could be
    // made, which ParseAmazonSearch checks before it loads pictures.
    m_folder = ProductSearch::handoverFolder();
}

// Sweeps again for a wizard that is destroyed without passing through done().
frmMiniCoverWizzard::~frmMiniCoverWizzard()
{
    ProductSearch::removeCandidateFiles(m_folder, candidatePrefix());
}

void frmMiniCoverWizzard::openHelp()
{
    AppHelp::openPage(QStringLiteral("Video-Vorschaucoversuche.html"), Module,
                      QStringLiteral("Sub Form_KeyUp"), this);
}

// Returns false only when the product search fails with an error number. Cancelling, finding
// nothing or lacking a connection is told to the user where needed and returns true with an empty
// record.
bool frmMiniCoverWizzard::SearchMiniCover(
    const QString &strFilmtitel, udtBrenvik_Data_Extended &udtBrenvikDataExtended,
    qint32 intSearchMode, qint32 lngOfflineDVDID, qint32 &lngErrNo, QString &strErrDescr,
    const QString &strDeveloperToken, const QString &strMedium, const QString &strSearchLanguage)
{
    mlngOfflineDVDID = lngOfflineDVDID;
    mstrMedium = strMedium;
    mstrSearchLanguage = strSearchLanguage;
    mblnOfflineAnswer = false;
    // Both records are cleared before the first exit, so an early end cannot leave the cover of a
    // previous search with the caller.
    mudtBrenvikDataExtended = udtBrenvik_Data_Extended();
    udtBrenvikDataExtended = mudtBrenvikDataExtended;

    // The common exit for a search that ends without a reportable error; done() removes candidate
    // files already written.
    const auto end = [this] {
        done(QDialog::Rejected);
        return true;
    };
    bool found = false;
    bool online = intSearchMode == mintOnlineBrenvik;
    QString answer;
    // An empty offline answer leads to the question whether to search online. On Yes only the
    // online flag changes; intSearchMode stays offline, and the check further down still sends the
    // service's answer to ParseBrenvikSearch.
    if (intSearchMode == mintOfflineBrenvik) {
        answer = OfflineBrenvik().SearchDVD(strFilmtitel, mlngOfflineDVDID, mstrMedium);
        if (!answer.isEmpty()) {
            mblnOfflineAnswer = true;
        } else {
            const QString question = MessageService::join(
                {text(1, QStringLiteral("Es konnte kein entsprechendes Vorschaucover in der "
                                        "OfflineBrenvik gefunden werden.")),
                 QString(),
                 text(2, QStringLiteral("Wollen Sie nach einem Vorschaucover für ")) +
                     strFilmtitel + text(3, QStringLiteral(" online in der Brenvik suchen?"))});
            if (message(question, MessageService::Icon::None, MessageService::Buttons::YesNo) !=
                MessageService::Answer::Yes)
                return end();
            online = true;
        }
    }
    // Asked before an address is built, so an unset service gets its own message instead of the
    // one about a missing connection.
    if (online && ServiceAddress::isUnset(ServiceAddress::dvdServiceSetting(mstrSearchLanguage))) {
        ServiceAddress::tellUnset(ServiceAddress::dvdServiceSetting(mstrSearchLanguage), this,
                                  Product);
        return end();
    }
    if (online) {
        // The medium goes out as a number: "ALL" in any case gives -1, "Blu-ray Disc" gives 4, and
        // a text that GetMediaTypeFromMedium does not know gives 1, as for "DVD".
        const QString address = ServiceAddress::dvdSearch(
            ServiceAddress::dvdServices(), mstrSearchLanguage, strFilmtitel,
            mstrMedium.compare(QStringLiteral("ALL"), Qt::CaseInsensitive) == 0
                ? -1
                : modGlobalFunctions::GetMediaTypeFromMedium(mstrMedium));
        m_lastRequest = HttpClient::loggableAddress(QUrl(address));
        if (!address.isEmpty()) {
            const HttpClient::Result result = m_http->get(QUrl(address));
            if (result.ok())
                answer = result.text();
        }
        mblnOfflineAnswer = false;
        // An empty address, a failed request and an empty reply all arrive here as an empty answer
        // and share one message.
        if (answer.isEmpty()) {
            message(noConnection(4, 5), MessageService::Icon::Information);
            return end();
        }
    }
    if (intSearchMode == mintOfflineBrenvik || intSearchMode == mintOnlineBrenvik) {
        // An offline answer is read with the German element names, such as Titel and Laufzeit,
        // whatever language the caller asked for.
        if (mblnOfflineAnswer)
            mstrSearchLanguage = QStringLiteral("DE");
        ErrPair own;
        if (!ParseBrenvikSearch(answer, found, own))
            return end();
    } else if (intSearchMode == mintAmazonWS) {
        // A token handed in by the host wins over the configured access key.
        const QString key =
            strDeveloperToken.isEmpty() ? ProductSearch::configuredAccessKey() : strDeveloperToken;
        const QUrl request =
            ProductSearch::request(ProductSearch::hosts(), mstrSearchLanguage, key,
                                   ProductSearch::filmKeywords(strFilmtitel, mstrMedium),
                                   ProductSearch::Index::DVD, ProductSearch::Encoding::Cp1252);
        // Keeps the masked form, as lastRequest() makes this text available outside the class.
        m_lastRequest = ProductSearch::maskedAddress(request);
        if (request.isEmpty()) {
            ServiceAddress::tellUnset(ProductSearch::hostSetting(mstrSearchLanguage), this,
                                      Product);
            return end();
        }
        ErrPair err;
        if (!ParseAmazonSearch(request, found, err)) {
            // False without an error number means that nothing was loaded, which is treated as a
            // connection problem and not as a failure of the search.
            if (err.lngErrNo == 0) {
                message(noConnection(7, 8), MessageService::Icon::Information);
                return end();
            }
            message(text(6, QStringLiteral("Es ist ein Fehler beim Laden der Vorschaucover "
                                           "aufgetreten.")),
                    MessageService::Icon::Critical);
            lngErrNo = err.lngErrNo;
            strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Function"),
                                             QStringLiteral("SearchMiniCover"));
            Krondel::logError(lngErrNo, strErrDescr, 0, Product);
            done(QDialog::Rejected);
            return false;
        }
    }
    if (!found) {
        message(text(9, QStringLiteral("Es wurden keine Vorschaucover für den zu suchenden Film "
                                       "gefunden.")),
                MessageService::Icon::Information);
        return end();
    }
    // A single candidate is taken without showing the wizard. The done() that follows also covers
    // a cmdOK_Click that failed and so did not close; after a success it merely sweeps once more,
    // as the chosen copy has another name.
    if (rowCount() == 1) {
        selectRow(0);
        cmdOK_Click();
        done(QDialog::Rejected);
    } else {
        exec();
    }
    // After a cancel this is still the cleared record, with blnLoaded false.
    udtBrenvikDataExtended = mudtBrenvikDataExtended;
    return true;
}

// Fetches the picture for one row and returns its path, or an empty text when no file came about.
// The link is a DVD number for an offline answer and a picture address otherwise.
QString frmMiniCoverWizzard::GetMiniCover(const QString &link, int row)
{
    // The row number keeps the names apart: row 2 gives tmpMiniCovers_Brenvik2.jpg.
    const QString file =
        QDir(m_folder).filePath(candidatePrefix() + QString::number(row) + QStringLiteral(".jpg"));
    QString why;
    if (mblnOfflineAnswer) {
        // A leftover file of the same name would pass the existence check at the end and show a
        // wrong picture when the database holds none.
        QFile::remove(file);
        bool ok = false;
        const qint32 id = link.trimmed().toInt(&ok);
        const QByteArray bytes = ok ? OfflineBrenvik().GetDVDCover(id) : QByteArray();
        if (!bytes.isEmpty()) {
            // QSaveFile puts the file in place only on commit(), so a failed write leaves no
            // partial picture behind.
            QSaveFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
                !out.commit())
                why = QStringLiteral("The picture file cannot be written.");
        }
    } else {
        ProductSearch::downloadPicture(*m_http, link, file, why);
    }
    // A picture that fails is logged and no more; the film keeps its row and the search goes on.
    if (!why.isEmpty())
        logError(LoadError, why, Module, QStringLiteral("Function"),
                 QStringLiteral("GetMiniCover"));
    Services::events().processEvents();
    return QFile::exists(file) ? file : QString();
}

// Reads the XML of the DVD service or the offline database into rows. A readable answer without
// usable films returns true with found false; false is kept for an answer that cannot be used.
bool frmMiniCoverWizzard::ParseBrenvikSearch(const QString &answer, bool &found, ErrPair &err)
{
    found = false;
    CompanionStatusWindow status(QStringLiteral("Brenvik-Daten werden gesucht . . ."));
    status.setLocaliser([](QWidget *w) { localise(w); });
    status.setStatusText(text(11, QStringLiteral("Vorschaucover werden geladen .")));
    status.showStatus();
    Services::events().processEvents();

    const auto failed = [&] {
        err.lngErrNo = LoadError;
        err.strErrDescr = Krondel::errorText(
            text(13, QStringLiteral("Es ist ein Fehler beim Laden der Vorschaucover aufgetreten.")),
            Module, QStringLiteral("Function"), QStringLiteral("ParseBrenvikSearch"));
        Krondel::logError(err.lngErrNo, err.strErrDescr, 0, Product);
        status.unload();
        return false;
    };
    QDomDocument doc;
    // The text must parse, hold no errorDocument element at any depth and have Brenvik as its root
    // before a film is read.
    if (!XmlGuard::setContent(doc, answer) ||
        !doc.elementsByTagName(QStringLiteral("errorDocument")).isEmpty() ||
        doc.documentElement().tagName() != QLatin1String("Brenvik"))
        return failed();
    status.setStatusText(text(12, QStringLiteral("Vorschaucover werden geladen ..")));
    const bool german = isGerman(mstrSearchLanguage);
    const bool allMedia = mstrMedium.compare(QStringLiteral("ALL"), Qt::CaseInsensitive) == 0;
    int placed = 0;
    for (QDomElement film = doc.documentElement().firstChildElement(); !film.isNull();
         film = film.nextSiblingElement()) {
        Services::events().processEvents();
        // Counts placed rows and not films read, so films without a cover do not use up the limit.
        if (placed == ProductSearch::MaxCandidates)
            break;
        const QString link = childText(film, QStringLiteral("Coverlink")).trimmed();
        if (link.isEmpty())
            continue;
        // The wizard starts with row 0 in place, so the first film fills it and later ones add a
        // row. The index also names the picture file.
        const int k = placed > 0 ? loadRow() : 0;
        clearRow(k);
        setPictureFile(k, GetMiniCover(link, k));
        QString title = childText(film, german ? QStringLiteral("Titel") : QStringLiteral("Title"));
        // A search over all media can list one film several times, so the medium is added to the
        // title: Mediatype 4 turns "Titel" into "Titel [Blu-ray Disc]".
        if (allMedia) {
            bool ok = false;
            const int type = childText(film, QStringLiteral("Mediatype")).trimmed().toInt(&ok);
            title = ok ? title + QStringLiteral(" [") +
                             modGlobalFunctions::GetMediumFromMediatype(type) + QLatin1Char(']')
                       : QString();
        }
        setValue(k, Filmtitel, title);
        setValue(k, FSK,
                 childText(film, german ? QStringLiteral("FSK") : QStringLiteral("Rating")));
        const QString minutes =
            childText(film, german ? QStringLiteral("Laufzeit") : QStringLiteral("Runtime"));
        setValue(k, Laufzeit, minutes + QStringLiteral(" Min."));
        setValue(k, Genre, childText(film, QStringLiteral("Genre")));
        setValue(k, EAN,
                 childText(film, german ? QStringLiteral("EANCode") : QStringLiteral("Upc")));
        ++placed;
        found = true;
    }
    status.unload();
    Services::events().processEvents();
    return true;
}

// Reads the product search's items into rows. The two kinds of false differ by err: untouched when
// nothing was loaded, filled and logged when the answer or the picture folder failed.
bool frmMiniCoverWizzard::ParseAmazonSearch(const QUrl &request, bool &found, ErrPair &err)
{
    found = false;
    CompanionStatusWindow status(QStringLiteral("Brenvik-Daten werden gesucht . . ."));
    status.setLocaliser([](QWidget *w) { localise(w); });
    status.setStatusText(text(14, QStringLiteral("Vorschaucover werden geladen .")));
    status.showStatus();
    Services::events().processEvents();

    const ProductSearch::Answer answer = ProductSearch::fetch(*m_http, request);
    if (answer.status == ProductSearch::Answer::Status::NotLoaded) {
        status.unload();
        return false;
    }
    status.setStatusText(text(15, QStringLiteral("Vorschaucover werden geladen ..")));
    Services::events().processEvents();
    // The folder is checked together with the answer, since the pictures have nowhere to go
    // without it; an empty errDescr then selects the folder's text.
    if (answer.status == ProductSearch::Answer::Status::Failed || m_folder.isEmpty()) {
        err.lngErrNo = LoadError;
        err.strErrDescr = Krondel::errorText(
            answer.errDescr.isEmpty()
                ? QStringLiteral("The folder for preview covers cannot be made.")
                : answer.errDescr,
            Module, QStringLiteral("Function"), QStringLiteral("ParseAmazonSearch"));
        Krondel::logError(err.lngErrNo, err.strErrDescr, 0, Product);
        status.unload();
        return false;
    }
    for (int k = 0; k < answer.items.size(); ++k) {
        Services::events().processEvents();
        const ProductSearch::Item &item = answer.items.at(k);
        // Each item gets a row here, with or without a picture, so item index and row index stay
        // equal.
        if (k > 0)
            loadRow();
        clearRow(k);
        setPictureFile(k, GetMiniCover(item.pictureUrl, k));
        setValue(k, Filmtitel, item.title);
        setValue(k, FSK, item.audienceRating);
        setValue(k, Laufzeit, item.runningTime + QStringLiteral(" Min."));
        // The items' release date takes the place of the genre, so the label of this row is
        // changed along with the value.
        setCaption(k, Genre, text(16, QStringLiteral("Veröffentlicht:")));
        setValue(k, Genre, LocaleDate::GetLocaleDateFromYYYYMMDD(item.releaseDate));
        setValue(k, EAN, item.code(mstrSearchLanguage));
        found = true;
    }
    status.unload();
    Services::events().processEvents();
    return true;
}

// Runs from the OK button and, for a single candidate, directly from SearchMiniCover. It closes
// the wizard only after the picture has been written.
void frmMiniCoverWizzard::cmdOK_Click()
{
    const int chosen = selectedRow();
    if (chosen < 0 || chosen >= rowCount()) {
        message(text(10, QStringLiteral("Sie müssen zuerst ein Vorschaucover wählen.")),
                MessageService::Icon::Information);
        return;
    }
    // The name is fixed, so the next chosen cover replaces this one and the host has to read it
    // before then.
    const QString target = QDir(m_folder).filePath(chosenFileName());
    QString why;
    QFile in(pictureFile(chosen));
    // Loaded, code and path only once the host has a picture to read.
    if (!hasPicture(chosen) || !in.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("The chosen preview cover holds no picture.");
    } else {
        QByteArray bytes;
        QSaveFile out(target);
        // Reading stops at the PictureBytes limit, and a larger file is refused with its own text.
        if (!BoundedRead::readAll(in, BoundedRead::PictureBytes, bytes)) {
            why = BoundedRead::tooLargeText(in.fileName(), BoundedRead::PictureBytes);
        } else if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() &&
                   out.commit()) {
            mudtBrenvikDataExtended.strDVDUPC = value(chosen, EAN);
            mudtBrenvikDataExtended.strMiniCoverPath = target;
            mudtBrenvikDataExtended.blnLoaded = true;
            // Leads to done(), which deletes the candidate files, so it must follow the commit.
            accept();
            return;
        } else {
            why = QStringLiteral("The preview cover cannot be written.");
        }
    }
    // The wizard stays open after a failure when it is on screen, and the user can choose another
    // row.
    logError(LoadError, why, Module, QStringLiteral("Sub"), QStringLiteral("cmdOK_Click"));
}

void frmMiniCoverWizzard::done(int result)
{
    // The chosen file survives this: "tmpMiniCover_Brenvik.jpg" does not begin with the prefix
    // "tmpMiniCovers_Brenvik". Renaming either one must keep that difference.
    ProductSearch::removeCandidateFiles(m_folder, candidatePrefix());
    PreviewCoverWizard::done(result);
}

} // namespace Brenvik
