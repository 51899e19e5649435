/*
 * Looks up the album and track data of an audio CD in a CDDB database, over HTTP or in a local
 * folder, or lets the user enter them and sends such entries to the server. QueryCDDB reads the
 * disc's table of contents, derives the disc ID and query from it, and hands over to one of the
 * HalvaneRoads steps. These steps pass data to each other through the control's HalvaneState, so
 * the identity must be in place before any of them runs. Offline results are dressed up as server
 * answers, so the same parser serves both sources. Failures travel as Raised within a step and as
 * an ErrPair between steps.
 */
#include "cdlookup/halvane.h"

#include "cdlookup/frmminicoverwizzard.h"
#include "cdlookup/halvaneforms.h"
#include "cdlookup/halvanestate.h"
#include "cdlookup/halvanetexts.h"
#include "cdlookup/mqueryfs.h"
#include "cdlookup/submission.h"
#include "controls/frminfo.h"
#include "disctoc/pimbrel.h"
#include "errlog/krondel.h"
#include "platform/services.h"
#include "shared/companionstatus.h"
#include "shared/httpclient.h"
#include "shared/serviceaddress.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace {

const QString Product = QStringLiteral("Halvane");
const QString Section = QStringLiteral("Halvane");
const QString Crlf = QStringLiteral("\r\n");
// Reported for transfers that fail in some way other than a missing connection, both when fetching
// and when submitting.
constexpr qint32 ErrTransfer = 35750;

// An error raised inside a look-up step; the step's handler catches it.
struct Raised
{
    // A thrown number must not be 0: QueryCDDB reads a 0 in the pair as an ordinary "nothing
    // found" and would report no error.
    qint32 number;
    QString description;
};

QString T(int number, const QString &german)
{
    return HalvaneTexts::get(number, german);
}

// Lets pending events run between the blocking steps, so that a new status text can be drawn.
// Handlers may therefore run in the middle of a look-up, while the shared state is only partly
// filled.
void pump()
{
    Services::events().processEvents();
}

MessageService::Answer message(const QString &text, MessageService::Icon icon,
                               MessageService::Buttons buttons = MessageService::Buttons::Ok)
{
    return Services::messages().show(text, icon, buttons, Product);
}

// The handler's end: the pair gets the description with this procedure's
// suffix, and the error goes to the log.
void handle(const Raised &e, ErrPair &err, const QString &kind, const QString &procedure)
{
    err.lngErrNo = e.number;
    err.strErrDescr =
        Krondel::errorText(e.description, QStringLiteral("ctlHalvane"), kind, procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr, 0, Product);
}

// Gives the wording for the status line that submit puts together. A status without a case here
// yields an empty phrase.
QString reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return QStringLiteral("OK");
    case 404:
        return QStringLiteral("Not Found");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 501:
        return QStringLiteral("Not Implemented");
    default:
        return {};
    }
}

// The dialogs used when the host has set none. Each call builds a fresh form, so no selection or
// input carries over from an earlier call.
class OwnDialogs : public HalvaneDialogs
{
public:
    explicit OwnDialogs(std::function<QString(const QString &)> mediaText)
        : m_mediaText(std::move(mediaText))
    {
    }
    int chooseMatch(const QStringList &titles) override
    {
        frmFuzzyMatch form;
        return form.GetSelection(titles);
    }
    qint32 userAction(bool offline) override
    {
        frmEntryWizzard form;
        return form.GetUserAction(offline);
    }
    QString userData(SubmitFormArgs &args) override
    {
        frmSubmitData form(m_mediaText);
        return form.GetUserData(args);
    }

private:
    std::function<QString(const QString &)> m_mediaText;
};

} // namespace

// The look-up steps of the control.
class HalvaneRoads
{
public:
    // Holds references only and is built on the stack for one QueryCDDB call. Whatever a step
    // finds has to go into the control's state to outlive it.
    explicit HalvaneRoads(ctlHalvane &c) : c(c), s(*c.m) {}

    void reset();
    bool queryOnline(ErrPair &err);
    bool queryOffline(ErrPair &err);
    bool queryUserData(qint16 &sendOption, ErrPair &err);
    void submit(const QString &text);

private:
    QString fetch(const QString &address);
    void notice(ServiceAddress::Notice kind);
    HalvaneDialogs &dialogs();
    CompanionStatusWindow &status() { return c.statusWindow(); }

    ctlHalvane &c;
    HalvaneState &s;
};

struct ctlHalvane::Private
{
    // When empty, a plain AnalysePimbrel is created for each use.
    PimbrelFactory pimbrel;
    // Not owned. While it is set it takes precedence over own, so the host must keep the object
    // alive until it sets another one or null.
    HalvaneDialogs *dialogs = nullptr;
    std::unique_ptr<OwnDialogs> own;
    // Created by http() on first use and then shared by look-ups, submissions, notices and the
    // mini cover search.
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<CompanionStatusWindow> status;
};

// ------------------------------------------------------------------ the control

ctlHalvane::ctlHalvane(QWidget *parent)
    : QWidget(parent), m(std::make_unique<HalvaneState>()), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("ctlHalvane"));
    HalvaneTexts::acquire();
    m->ma1_strCategories = cddbCategories();
    // The factory is looked up when the form asks for the media text, not here, so one set later
    // through setPimbrelFactory is still used.
    d->own = std::make_unique<OwnDialogs>([this](const QString &drive) {
        std::unique_ptr<AnalysePimbrel> pimbrel =
            d->pimbrel ? d->pimbrel() : std::make_unique<AnalysePimbrel>();
        return pimbrel ? pimbrel->GetMediaText(drive) : QString();
    });
}

ctlHalvane::~ctlHalvane()
{
    // The window and the other helpers go before the texts are released, because the window's
    // localiser calls HalvaneTexts. The release balances the acquire in the constructor.
    if (d->status)
        d->status->unload();
    d.reset();
    HalvaneTexts::release();
}

QString ctlHalvane::defaultCDDBServer()
{
    return Services::settings()
        .text(AppNames::Krondel, Section, QStringLiteral("DefaultCDDBServer"),
              QStringLiteral("gnudb.gnudb.org"))
        .trimmed();
}

// Read from the settings at each request, unlike the server name, which QueryCDDB keeps once it
// has taken the default.
QString ctlHalvane::helloHost()
{
    return Services::settings()
        .text(AppNames::Krondel, Section, QStringLiteral("HelloHost"), QStringLiteral("localhost"))
        .trimmed();
}

void ctlHalvane::setPimbrelFactory(PimbrelFactory factory)
{
    d->pimbrel = std::move(factory);
}

void ctlHalvane::setDialogs(HalvaneDialogs *dialogs)
{
    d->dialogs = dialogs;
}

HttpClient &ctlHalvane::http()
{
    if (!d->http)
        d->http = std::make_unique<HttpClient>(nullptr, this);
    return *d->http;
}

CompanionStatusWindow &ctlHalvane::statusWindow()
{
    // Unloading the window leaves this pointer set, so a later showStatus works on the same object
    // and the localiser is installed once.
    if (!d->status) {
        d->status = std::make_unique<CompanionStatusWindow>(
            QStringLiteral("CDDB-Daten werden geladen . . ."));
        d->status->setLocaliser([](QWidget *w) { HalvaneTexts::load(w); });
    }
    return *d->status;
}

void ctlHalvane::KomponentAnalyse()
{
    clsKrondel().Analyser(Product);
}

void ctlHalvane::ShowAbout()
{
    frmInfo::showFor(componentTitle(), majorVersion, minorVersion, halvaneLogo());
}

void ctlHalvane::ClearExtendedUDT()
{
    m->mudtCDDBDataExtended = udtCDDB_Data_Extended();
}

bool ctlHalvane::QueryMiniCover(const QString &strAlbumTitle, bool blnSearchAudioCDCover,
                                qint32 &lngErrNo, QString &strErrDescr)
{
    // Data from the previous search are dropped first, so a failed search does not leave an older
    // cover's details behind as its result.
    ClearExtendedUDT();
    // The default is stored, not just used for this search: SearchLanguage returns "DE"
    // afterwards, and the usage notices get it too.
    if (m->searchLanguage.isEmpty())
        m->searchLanguage = QStringLiteral("DE");
    // Each search starts from the designed window with one card.
    Halvane::frmMiniCoverWizzard wizard(http());
    ErrPair err;
    if (wizard.SearchMiniCover(strAlbumTitle, m->mudtCDDBDataExtended, m->developerToken, m->fuzzy,
                               blnSearchAudioCDCover, err.lngErrNo, err.strErrDescr,
                               m->searchLanguage))
        return true;
    // Raised takes a copy of the number and text, because handle overwrites the same pair while it
    // reads them. The caller's parameters are written only on this path; a successful search
    // leaves them as they were.
    handle(Raised{err.lngErrNo, err.strErrDescr}, err, QStringLiteral("Function"),
           QStringLiteral("QueryMiniCover"));
    lngErrNo = err.lngErrNo;
    strErrDescr = err.strErrDescr;
    return false;
}

QString ctlHalvane::CDDBServer() const
{
    return m->cddbServer;
}
void ctlHalvane::setCDDBServer(const QString &value)
{
    m->cddbServer = value;
}
QString ctlHalvane::ApplicationName() const
{
    return m->applicationName;
}
void ctlHalvane::setApplicationName(const QString &value)
{
    // The name becomes one field of the greeting, whose fields are separated by "+", so it must
    // not contain spaces. " My App " is stored as "My-App", and that is also what the getter
    // returns.
    m->applicationName = value.trimmed().replace(QLatin1Char(' '), QLatin1Char('-'));
}
QString ctlHalvane::ApplicationVersion() const
{
    return m->applicationVersion;
}
void ctlHalvane::setApplicationVersion(const QString &value)
{
    // Same reason as for the name, but with an underscore: "1.2 beta" becomes "1.2_beta".
    m->applicationVersion = value.trimmed().replace(QLatin1Char(' '), QLatin1Char('_'));
}
QString ctlHalvane::UserID() const
{
    return m->userID;
}
void ctlHalvane::setUserID(const QString &value)
{
    m->userID = value;
}
QString ctlHalvane::OfflineCDDBFolder() const
{
    return m->offlineFolder;
}
// Stored unchecked; queryOffline tests whether the folder exists and raises the error there.
void ctlHalvane::setOfflineCDDBFolder(const QString &value)
{
    m->offlineFolder = value;
}
bool ctlHalvane::OfflineCDDBFileFormatUnix() const
{
    return m->offlineUnix;
}
void ctlHalvane::setOfflineCDDBFileFormatUnix(bool value)
{
    m->offlineUnix = value;
}
bool ctlHalvane::SearchOffline() const
{
    return m->searchOffline;
}
void ctlHalvane::setSearchOffline(bool value)
{
    m->searchOffline = value;
}
bool ctlHalvane::FuzzyMatchEnabled() const
{
    return m->fuzzy;
}
// Applies to the disc look-up, online and offline, as well as to the mini cover search.
void ctlHalvane::setFuzzyMatchEnabled(bool value)
{
    m->fuzzy = value;
}
bool ctlHalvane::ShowData() const
{
    return m->showData;
}
void ctlHalvane::setShowData(bool value)
{
    m->showData = value;
}
bool ctlHalvane::TestSubmission() const
{
    return m->testSubmission;
}
// Has an effect only in submit, where it is passed on to the submission headers.
void ctlHalvane::setTestSubmission(bool value)
{
    m->testSubmission = value;
}
QString ctlHalvane::DeveloperToken() const
{
    return m->developerToken;
}
void ctlHalvane::setDeveloperToken(const QString &value)
{
    m->developerToken = value;
}
void ctlHalvane::setGenres(const QStringList &value)
{
    m->ma1_strGenres = value;
}
// Returns the state by value. After a failed or cancelled QueryCDDB it may hold cleared or partly
// filled data, so check that call's result first.
udtCDDB_Data ctlHalvane::CDDBData() const
{
    return m->mudtCDDBData;
}
udtCDDB_Data_Extended ctlHalvane::CDDBDataExtended() const
{
    return m->mudtCDDBDataExtended;
}
QString ctlHalvane::SearchLanguage() const
{
    return m->searchLanguage;
}
void ctlHalvane::setSearchLanguage(const QString &value)
{
    m->searchLanguage = value;
}

// For callers that need only success or failure. The error details are dropped here, but handle
// has already logged them.
bool ctlHalvane::QueryCDDB(const QString &strCDROM_Letter, bool blnDirectInsert)
{
    qint32 number = 0;
    QString description;
    return QueryCDDB(strCDROM_Letter, blnDirectInsert, number, description);
}

// Returns false both for errors and for a plain miss or a cancelled dialog. The two output
// parameters are written only when a Raised reaches the handler below.
bool ctlHalvane::QueryCDDB(const QString &strCDROM_Letter, bool blnDirectInsert, qint32 &lngErrNo,
                           QString &strErrDescr)
{
    HalvaneRoads roads(*this);
    ErrPair err{lngErrNo, strErrDescr};
    std::unique_ptr<AnalysePimbrel> pimbrel;
    try {
        roads.reset();
        m->mstrDriveLetter = strCDROM_Letter;
        if (m->applicationName.isEmpty())
            setApplicationName(componentTitle());
        // Both defaults go through the setters, so they get the same replacement of spaces as
        // values set by the host.
        if (m->applicationVersion.isEmpty())
            setApplicationVersion(QString::number(majorVersion) + QLatin1Char('.') +
                                  QString::number(minorVersion));
        // The default is kept in the state, so a later change of the setting is not noticed until
        // CDDBServer is set to empty.
        if (m->cddbServer.isEmpty())
            m->cddbServer = defaultCDDBServer();

        pimbrel = d->pimbrel ? d->pimbrel() : std::make_unique<AnalysePimbrel>();
        // A factory that returns null is treated like an unreadable disc: the line stays empty and
        // the message below appears.
        m->mstrTOCLine = pimbrel ? pimbrel->GetPimbrel(m->mstrDriveLetter).trimmed() : QString();
        // A missing disc is told to the user directly and is not an error for the caller, whose
        // number and text stay unchanged.
        if (m->mstrTOCLine.isEmpty()) {
            message(T(15, QStringLiteral("Es ist entweder keine CD im CD-ROM eingelegt oder es ist "
                                         "ein CD-ROM Error aufgetreten.")),
                    MessageService::Icon::Critical);
            return false;
        }
        if (!m->mstrTOCLine.contains(QLatin1Char(' ')))
            throw Raised{1234, T(16, QStringLiteral("Toc ist fehlerhaft aufgebaut."))};
        DiscIdentity id;
        // The outer handler catches nothing but Raised, so the standard exceptions have to be
        // turned into numbered errors here. Otherwise they would leave QueryCDDB and reach the
        // host.
        try {
            id = computeDiscIdentity(m->mstrTOCLine);
        } catch (const std::invalid_argument &) {
            throw Raised{13, QStringLiteral("Type mismatch")};
        } catch (const std::overflow_error &) {
            throw Raised{6, QStringLiteral("Overflow")};
        }
        // The steps below take the disc's identity from the state and not as arguments, so it must
        // be complete before the first of them is called.
        m->mintTrackCount = id.trackCount;
        m->mcolTrackLengths = id.trackLengths;
        m->mstrDiscID = id.discId;
        m->mstrQuery = id.query;

        bool found = false;
        if (blnDirectInsert) {
            // A 1 means that the entry is not sent to the server. It is only the form's starting
            // value; queryUserData acts on what the form hands back.
            qint16 option = 1;
            found = roads.queryUserData(option, err);
        } else if (m->searchOffline) {
            found = roads.queryOffline(err);
        } else {
            found = roads.queryOnline(err);
        }
        if (!found) {
            // A number other than 0 means that the step failed, not that it found nothing. The
            // step has already logged the error, and raising it again logs it a second time under
            // this procedure's name. Errors of dialogs nested within a step stay there and arrive
            // here as a plain miss.
            if (err.lngErrNo != 0)
                throw Raised{err.lngErrNo, err.strErrDescr};
            return false;
        }
        // Offers a found record for editing. Data the user has just entered are skipped, since
        // mblnOwnData shows that the form has already been open. Cancelling the form makes the
        // whole query return false, although a record was found.
        if (m->showData && !m->mblnOwnData) {
            ErrPair own;
            qint16 option = 1;
            if (!roads.queryUserData(option, own))
                return false;
        }
        // A record with fewer tracks than the disc is completed to the
        // disc's tracks, so that every track gets its number and length.
        auto &tracks = m->mudtCDDBData.a2_strTrackInfos;
        // With 12 tracks on the disc and 10 in the record, two blank entries are appended and all
        // 12 are numbered "1" to "12". With 14 in the record nothing is removed, and the last two
        // keep the values they had. The padding also keeps the index in the loop below within
        // range.
        while (tracks.size() < m->mcolTrackLengths.size())
            tracks.append(udtTrackInfo());
        for (int i = 0; i < m->mcolTrackLengths.size(); ++i) {
            tracks[i][mintTrackNumber] = QString::number(i + 1);
            tracks[i][mintTrackTime] = QString::number(m->mcolTrackLengths.at(i));
        }
        return true;
    } catch (const Raised &e) {
        handle(e, err, QStringLiteral("Function"), QStringLiteral("QueryCDDB"));
        lngErrNo = err.lngErrNo;
        strErrDescr = err.strErrDescr;
        return false;
    }
}

// ------------------------------------------------------------------- the roads

void HalvaneRoads::reset()
{
    // Clears what a look-up produces and leaves the host's settings alone. The extended data are
    // not touched either, since they belong to QueryMiniCover.
    s.mbytLookupState = 0;
    s.mstrCategory.clear();
    s.mstrQuery.clear();
    s.mintRevision = 0;
    s.mblnOwnData = false;
    s.mblnFoundData = false;
    s.mstrDiscID.clear();
    s.mstrTOCLine.clear();
    s.mintTrackCount = 0;
    s.mcolTrackLengths.clear();
    udtCDDB_Data &data = s.mudtCDDBData;
    HalvaneState::resetTracks(data);
    data.strCDYear.clear();
    data.strCDGenre.clear();
    data.strInterpret.clear();
    data.strAlbumName.clear();
    data.strNotesInfo.clear();
}

HalvaneDialogs &HalvaneRoads::dialogs()
{
    // Decided at each call, so a change through setDialogs takes effect with the next dialog.
    return c.d->dialogs ? *c.d->dialogs : *c.d->own;
}

// One GET; "" when there is no connection (or it timed out). Answers come in
// ISO-8859-1, the character set of protocol level 5.
QString HalvaneRoads::fetch(const QString &address)
{
    // The address is joined from unescaped pieces; TolerantMode lets QUrl encode characters such
    // as spaces.
    const HttpClient::Result r = c.http().get(QUrl(address, QUrl::TolerantMode));
    // An answer with an error status still returns its body, so the caller's parser decides what
    // it is worth. Only failures that are neither a status nor a missing connection are raised.
    if (r.ok() || r.failure == HttpClient::Failure::HttpStatus)
        return QString::fromLatin1(r.body);
    if (r.noConnection())
        return {};
    throw Raised{ErrTransfer, r.errorText};
}

// Usage notices are told and forgotten: their outcome changes nothing.
void HalvaneRoads::notice(ServiceAddress::Notice kind)
{
    // Takes the album name from the current record, so call this only after the record has been
    // parsed. An empty address means that there is nothing to send.
    const QString address =
        ServiceAddress::usageNotice(kind, s.userID, s.searchLanguage, s.mudtCDDBData.strAlbumName);
    if (!address.isEmpty())
        c.http().get(QUrl(address));
}

// Asks the server in two stages: the query yields a category and disc ID, and the read then
// fetches that record. Returns false with an untouched pair when the user gives up or there is no
// connection.
bool HalvaneRoads::queryOnline(ErrPair &err)
{
    bool result = false;
    try {
        status().showStatus();
        status().setStatusText(T(17, QStringLiteral("CDDB-Daten werden gesucht .")));
        pump();
        const QString base =
            QStringLiteral("http://") + s.cddbServer + QStringLiteral("/~cddb/cddb.cgi/?cmd=");
        // Both commands end with the same greeting. Host "localhost", name "My-App" and version
        // "1.2" give "&hello=cddb+localhost+My-App+1.2&proto=5".
        const QString greeting = QStringLiteral("&hello=cddb+") + ctlHalvane::helloHost() +
                                 QLatin1Char('+') + s.applicationName + QLatin1Char('+') +
                                 s.applicationVersion + QStringLiteral("&proto=5");
        const QString answer = fetch(base + QStringLiteral("cddb+query+") + s.mstrQuery + greeting);
        status().setStatusText(T(18, QStringLiteral("CDDB-Daten werden gesucht . .")));
        pump();
        if (answer.isEmpty()) {
            status().unload();
            pump();
            message(T(24, QStringLiteral("Es ist scheinbar keine Internetverbindung vorhanden, "
                                         "oder der Server ist nicht erreichbar.")) +
                        Crlf +
                        T(25, QStringLiteral("Bitte stellen Sie sicher, dass Sie mit dem Internet "
                                             "verbunden sind und versuchen Sie es erneut.")),
                    MessageService::Icon::Information);
        } else {
            // Hidden before parsing, because the parser may call back into chooseMatch and the
            // status window should not be in the way of that dialog.
            status().hide();
            pump();
            ErrPair own;
            CddbAnswer::ParseLookupResult(
                s, answer, s.fuzzy,
                [this](const QStringList &titles) { return dialogs().chooseMatch(titles); }, own);
            // State 0 means that no entry was settled on. The user may then type the data in; any
            // answer other than 0 ends the query without an error.
            if (s.mbytLookupState == 0) {
                status().unload();
                pump();
                if (dialogs().userAction(false) == 0) {
                    // This pair stays local, so an error during the entry is logged by
                    // queryUserData but does not reach QueryCDDB.
                    ErrPair entry;
                    // A 0 proposes sending the entry, as the server has just shown that it has
                    // none for this disc.
                    qint16 option = 0;
                    result = queryUserData(option, entry);
                }
            } else {
                status().showStatus();
                status().setStatusText(T(19, QStringLiteral("CDDB-Daten werden geladen . . .")));
                pump();
                const QString readAddress = base + QStringLiteral("cddb+read+") + s.mstrCategory +
                                            QLatin1Char('+') + s.mstrDiscID + greeting;
                const QString record = fetch(readAddress);
                pump();
                // Also reached when the connection is lost between the two requests, since fetch
                // returns "" for that as well. The address goes into the text so that the log
                // shows which record was asked for.
                if (record.isEmpty())
                    throw Raised{1234,
                                 T(22, QStringLiteral("OnlineCDDB lieferte auf Detailrequest (")) +
                                     readAddress + T(23, QStringLiteral(") keine Ergebnisse!"))};
                ErrPair reader;
                CddbAnswer::ParseReadResult(s, record, reader);
                // The state was not 0 before the parser ran, so a 0 now means that the record
                // could not be read.
                if (s.mbytLookupState == 0)
                    throw Raised{1234,
                                 T(20, QStringLiteral("OnlineCDDB lieferte auf Detailrequest (")) +
                                     readAddress +
                                     T(21, QStringLiteral(") keine korrekten Ergebnisse!"))};
                notice(ServiceAddress::Notice::CddbDownload);
                result = true;
            }
        }
    } catch (const Raised &e) {
        handle(e, err, QStringLiteral("Function"), QStringLiteral("QueryOnlineCDDB"));
        result = false;
    }
    // Runs on every path, including after a caught error, so that no status window is left on the
    // screen.
    status().unload();
    pump();
    return result;
}

bool HalvaneRoads::queryOffline(ErrPair &err)
{
    bool result = false;
    const QString marker = QStringLiteral("PLAYORDER=");
    try {
        if (s.offlineFolder.isEmpty() || !QFileInfo(s.offlineFolder).isDir())
            throw Raised{12345, T(26, QStringLiteral("Der eingestellte OfflineCDDB-Ordner ist "
                                                     "nicht vorhanden."))};
        status().showStatus();
        status().setStatusText(T(27, QStringLiteral("CDDB-Daten werden gesucht .")));
        pump();
        int count = 0;
        QString matches;
        // The same disc ID can exist in several categories, so the search goes through all of them
        // and collects one title line for each hit.
        for (const QString &category : std::as_const(s.ma1_strCategories)) {
            const QString file =
                mQueryFS::GetPossibleFile(s.offlineFolder, category, s.mstrDiscID, s.offlineUnix);
            pump();
            if (file.isEmpty())
                continue;
            const QString line = mQueryFS::GetCDTitle(s.offlineFolder, category, file, s.mstrDiscID,
                                                      marker, s.offlineUnix);
            pump();
            if (!line.isEmpty()) {
                ++count;
                matches += line + Crlf;
            }
        }
        // Builds the answer a server would give, so that ParseLookupResult can be used unchanged.
        // No hit gives "202", one hit gives "200 " and its line, and two hits give the "210"
        // heading, both lines and a final ".".
        QString answer;
        if (count == 0)
            answer = QStringLiteral("202 No match for disc ID ") + s.mstrDiscID + QLatin1Char('.');
        else if (count == 1)
            answer = QStringLiteral("200 ") + matches;
        else
            answer = QStringLiteral("210 Found exact matches, list follows (until terminating "
                                    "`.')") +
                     Crlf + matches + QLatin1Char('.');
        status().setStatusText(T(28, QStringLiteral("CDDB-Daten werden gesucht . .")));
        pump();
        status().hide();
        pump();
        ErrPair own;
        CddbAnswer::ParseLookupResult(
            s, answer, s.fuzzy,
            [this](const QStringList &titles) { return dialogs().chooseMatch(titles); }, own);
        if (s.mbytLookupState != 0) {
            status().showStatus();
            status().setStatusText(T(29, QStringLiteral("CDDB-Daten werden geladen . . .")));
            pump();
            // The file is looked up again because the loop kept only the title lines. The category
            // now in the state is that of the chosen match.
            const QString file = mQueryFS::GetPossibleFile(s.offlineFolder, s.mstrCategory,
                                                           s.mstrDiscID, s.offlineUnix);
            pump();
            const QString entry = mQueryFS::GetCDInfo(s.offlineFolder, s.mstrCategory, file,
                                                      s.mstrDiscID, marker, s.offlineUnix);
            pump();
            const QString which = s.mstrCategory + QLatin1Char('+') + s.mstrDiscID;
            if (entry.isEmpty())
                throw Raised{1234,
                             T(32, QStringLiteral("OfflineCDDB lieferte auf Detailrequest (")) +
                                 which + T(33, QStringLiteral(") keine Ergebnisse!"))};
            ErrPair reader;
            // The local file has no protocol heading, so one is put in front; the parser then sees
            // the same form as in an online read.
            CddbAnswer::ParseReadResult(s,
                                        QStringLiteral("210 ") + s.mstrCategory + QLatin1Char(' ') +
                                            s.mstrDiscID +
                                            QStringLiteral(" CD database entry follows (until "
                                                           "terminating `.')") +
                                            Crlf + entry,
                                        reader);
            if (s.mbytLookupState == 0)
                throw Raised{1234,
                             T(30, QStringLiteral("OfflineCDDB lieferte auf Detailrequest (")) +
                                 which + T(31, QStringLiteral(") keine korrekten Ergebnisse!"))};
            result = true;
        } else {
            status().unload();
            pump();
            // 0 opens the entry form and 1 tries the server instead; any other value ends the
            // query with false. As in queryOnline, errors from these follow-up steps stay in a
            // local pair.
            const qint32 action = dialogs().userAction(true);
            ErrPair other;
            if (action == 0) {
                qint16 option = 0;
                result = queryUserData(option, other);
            } else if (action == 1) {
                result = queryOnline(other);
            }
        }
    } catch (const Raised &e) {
        handle(e, err, QStringLiteral("Function"), QStringLiteral("QueryOfflineCDDB"));
        result = false;
    }
    status().unload();
    pump();
    return result;
}

bool HalvaneRoads::queryUserData(qint16 &sendOption, ErrPair &err)
{
    try {
        if (s.mblnFoundData) {
            // The largest value of a signed 16-bit number. Raising the error here keeps the
            // increment from going past it.
            if (s.mintRevision == 32767)
                throw Raised{6, QStringLiteral("Overflow")};
            // A changed record must carry a higher revision than the one found, for example 4
            // after 3. A new entry keeps the 0 from reset.
            ++s.mintRevision;
        }
        SubmitFormArgs args;
        args.strPimbrel = s.mstrTOCLine;
        args.strDiscID = s.mstrDiscID;
        args.strCategory = s.mstrCategory;
        args.intRevision = s.mintRevision;
        args.strDriveLetter = s.mstrDriveLetter;
        args.a1_strGenre = s.ma1_strGenres;
        args.a1_strCategorie = s.ma1_strCategories;
        args.udtCDDBData = s.mudtCDDBData;
        args.blnFoundData = s.mblnFoundData;
        args.intSendOption = sendOption;
        const QString text = dialogs().userData(args);
        // Taken over before parsing and sending, because submit puts this category into its
        // headers.
        s.mstrCategory = args.strCategory;
        sendOption = args.intSendOption;
        pump();
        // The form received the old tracks through args; they are cleared here so that the entered
        // text starts from an empty track list. This also happens when the form is cancelled.
        HalvaneState::resetTracks(s.mudtCDDBData);
        pump();
        if (text.isEmpty())
            return false;
        // After a miss the state is still 0, which below would count as a parsing failure. It is
        // therefore set to another value before the parser runs.
        s.mbytLookupState = 2;
        s.mblnOwnData = true;
        ErrPair reader;
        CddbAnswer::ParseReadResult(s, QStringLiteral("210") + text, reader);
        if (s.mbytLookupState == 0)
            throw Raised{1234, T(34, QStringLiteral("QueryUserData lieferte (eigene Daten: ")) +
                                   text + T(35, QStringLiteral(") keine korrekten Ergebnisse!"))};
        // The outcome of sending does not change the result: submit handles its own failures, and
        // the entered data stay usable even if the server never gets them.
        if (sendOption == 0)
            submit(text);
        return true;
    } catch (const Raised &e) {
        handle(e, err, QStringLiteral("Function"), QStringLiteral("QueryUserData"));
        return false;
    }
}

void HalvaneRoads::submit(const QString &text)
{
    status().showStatus();
    status().setStatusText(T(36, QStringLiteral("CDDB-Daten werden gesendet .")));
    if (text.isEmpty()) {
        status().unload();
        return;
    }
    // The protocol's character set; the length counts characters.
    const QByteArray body = text.toLatin1();
    // Latin-1 uses one byte per character, so "é" counts as 1 where UTF-8 would count 2. The
    // length is therefore taken from the encoded body that is sent.
    const auto headers =
        submissionHeaders(s.mstrCategory, s.mstrDiscID, ctlHalvane::helloHost(), s.testSubmission,
                          s.applicationName, s.applicationVersion, body.size());
    const QUrl address(QStringLiteral("http://") + s.cddbServer +
                       QStringLiteral("/~cddb/submit.cgi"));
    // Repeats only when there is no connection and the user answers Yes; the same body and headers
    // are used again. Any answer from the server leaves the loop.
    for (;;) {
        const HttpClient::Result r = c.http().post(address, body, headers);
        status().setStatusText(T(37, QStringLiteral("CDDB-Daten werden gesendet . .")));
        pump();
        if (r.noConnection()) {
            const auto again = message(
                T(40, QStringLiteral("Es ist scheinbar keine Internetverbindung vorhanden, oder "
                                     "der Server ist nicht erreichbar.")) +
                    Crlf +
                    T(41, QStringLiteral("Falls Sie die Daten nun senden wollen, stellen Sie "
                                         "sicher, das Sie mit dem Internet verbunden sind und "
                                         "drücken Sie JA.")),
                MessageService::Icon::None, MessageService::Buttons::YesNo);
            if (again == MessageService::Answer::Yes)
                continue;
            status().unload();
            return;
        }
        if (r.httpStatus == 0) {
            // No status line to read.
            Krondel::logError(ErrTransfer,
                              Krondel::errorText(r.errorText, QStringLiteral("ctlHalvane"),
                                                 QStringLiteral("Sub"),
                                                 QStringLiteral("SubmitCDDBData")),
                              0, Product);
            status().unload();
            return;
        }
        // The client delivers only the number, while submissionAnswerMessage expects a whole
        // status line, so one is rebuilt. Status 500 gives "HTTP/1.1 500 Internal Server Error"; a
        // status unknown to reasonPhrase ends after the number and a space.
        const QString statusLine = QStringLiteral("HTTP/1.1 ") + QString::number(r.httpStatus) +
                                   QLatin1Char(' ') + reasonPhrase(r.httpStatus);
        const QString text38 =
            T(38, QStringLiteral("Bitte verständigen Sie ")) + Krondel::supportAddress();
        const QString problem = submissionAnswerMessage(statusLine, text38);
        if (!problem.isEmpty())
            message(problem, MessageService::Icon::Critical);
        break;
    }
    status().setStatusText(T(39, QStringLiteral("CDDB-Daten werden gesendet . . .")));
    pump();
    // Reached after any answer with a status, even one that led to a problem message. The exits
    // for a missing connection and a missing status return earlier and send no notice.
    notice(ServiceAddress::Notice::CddbUpload);
    status().unload();
}
