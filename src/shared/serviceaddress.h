#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QWidget;

// The one builder of addresses on the maker's web service, for the program
// and the companion components (requests, usage notices, shop links).
//
// The service base address is one setting ("ServiceBase" in the program
// settings), the server's address ending in "/". Every address is the base,
// "Services/", the page, and for a query "?" and its keys in their fixed
// order, each "key=value" joined by "&", every value percent-encoded. With
// an empty base every builder returns the empty text: nothing is sent.
namespace ServiceAddress {

// The setting, with a closing "/" added when it lacks one; "" when unset.
QString baseAddress();
void setBaseAddress(const QString &base); // writes the setting

// Base + "Services/" + page; "" without a base.
QString pageAddress(const QString &page);

using Keys = QList<QPair<QString, QString>>;
// The page's address with its query, keys in the given order.
QString request(const QString &page, const Keys &keys);

// Percent-encoding of a query value: the text's UTF-8 bytes, or its bytes
// in code page 1252 (characters the code page lacks become "?"); letters,
// digits and "-._~" stay, everything else is "%XX".
QString encodeUtf8(const QString &value);
QString encodeCp1252(const QString &value);

// What every request of the main program carries.
struct Identity
{
    QString guid;  // User.GUID, with its braces
    int major = 2; // program version
    int minor = 5;
    int revision = 500;
};

// The identifier as sent: the stored GUID without the braces around it.
QString idFromGuid(const QString &guid);

// "UpdateCenter.aspx": ID, Version, Build (three digits at least),
// Language (the localisation, upper case), Mode.
inline const QString ModeVersionUpdate = QStringLiteral("VersionUpdate");
inline const QString ModeVersionPatches = QStringLiteral("VersionPatches");
QString updateCenter(const Identity &who, const QString &localisation, const QString &mode);

// "DVDArchivUpdate.aspx": ID, Version, Build (no leading zeros), Language
// (of the databases), Mode ("Update" or "UpdateHD"), ArchivState.
QString dvdArchivUpdate(const Identity &who, const QString &dbLanguage, bool hd,
                        const QString &archivState);

// "BugReport.aspx", without a query.
QString bugReport();

// The usage notices of the companion controls ("OnlineRequest.aspx").
enum class Notice {
    CddbDownload,    // audio-CD look-up, a disc was found
    CddbUpload,      // audio-CD look-up, a disc was submitted
    BrenvikDownload, // DVD information look-up, after a download
    MirelleDownload, // cover exchange, a found cover was saved
    MirelleUpload    // cover exchange, after an upload (no language key)
};
// id is the identifier as the main program hands it over (no braces);
// Version is always "25".
QString usageNotice(Notice notice, const QString &id, const QString &language,
                    const QString &keyword);

// The two DVD information services of the DVD look-up component. Their
// hosts, the English service's port and its partner key are settings of the
// component (application "Krondel", section "Brenvik"); an empty host sends
// nothing. The partner key goes into the digest only, never into an
// address or the log.
struct DvdServices
{
    QString germanHost;     // "DVDServiceHostDE": host, or host:port
    QString englishHost;    // "DVDServiceHostEN"
    int englishPort = 8080; // "DVDServicePortEN"
    QString partnerKey;     // "DVDServicePartnerKey"
};
DvdServices dvdServices();
void setDvdServices(const DvdServices &services); // writes the settings

// The search and download requests for the search language "DE" or "EN"
// (any case); "" for another language or an empty host. mediaType < 0
// leaves the media-type key out (the medium filter "ALL"). Values are
// percent-encoded over their code-page-1252 bytes; the English digest is
// the MD5 of the partner key and the text (an 11-digit number gets a
// leading "0" first, in the query and in the digest).
QString dvdSearch(const DvdServices &services, const QString &language, const QString &text,
                  int mediaType);
QString dvdDownload(const DvdServices &services, const QString &language, const QString &code);

// Where an address a command needs is set: the settings file of the
// application, its section and the key.
struct Setting
{
    QString application;
    QString section;
    QString key;
};
Setting baseSetting(); // "ServiceBase" of the program settings
// "DVDServiceHostDE" or "DVDServiceHostEN" for the search language.
Setting dvdServiceSetting(const QString &language);
// True when the setting holds no address.
bool isUnset(const Setting &setting);

// What a command says when the address it needs is not set: that nothing
// was sent, and which key of which section in which file to fill in.
QString unsetText(const Setting &setting);
// Shows unsetText() through the message service (information icon).
void tellUnset(const Setting &setting, QWidget *parent = nullptr, const QString &title = {});

} // namespace ServiceAddress
