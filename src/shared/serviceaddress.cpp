/*
 * Composes the addresses of the maker's web service and of two DVD information services from
 * settings, and tells the user which setting to fill in when one is missing. Page requests run
 * through request() and pageAddress() down to baseAddress(), which reads the settings store at
 * each call. dvdSearch() and dvdDownload() instead work on a DvdServices value that the caller
 * passes in, normally from dvdServices(). Nothing is sent from here: an empty text tells the
 * caller that there is no address to use.
 */
#include "shared/serviceaddress.h"

#include "localisation/storages/cp1252.h"
#include "platform/services.h"
#include "shared/md5hashprovider.h"

#include <QDir>
#include <QUrl>

namespace {

const QString BaseKey = QStringLiteral("ServiceBase");

// Only major and minor, as in "2.5"; the revision travels separately as Build.
QString version(const ServiceAddress::Identity &who)
{
    return QString::number(who.major) + QLatin1Char('.') + QString::number(who.minor);
}

} // namespace

namespace ServiceAddress {

QString baseAddress()
{
    QString base =
        Services::settings().text(AppNames::Tavlin, AppNames::ProgrammSettings, BaseKey).trimmed();
    // An empty base must stay empty: with a "/" added it would pass for a set one, and
    // pageAddress() would return an address without a server.
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

void setBaseAddress(const QString &base)
{
    // Stored as given; blanks and a missing closing "/" are dealt with in baseAddress().
    Services::settings().setValue(AppNames::Tavlin, AppNames::ProgrammSettings, BaseKey, base);
}

QString pageAddress(const QString &page)
{
    const QString base = baseAddress();
    return base.isEmpty() ? QString() : base + QStringLiteral("Services/") + page;
}

QString request(const QString &page, const Keys &keys)
{
    QString address = pageAddress(page);
    if (address.isEmpty())
        return {};
    QStringList pairs;
    // Only the values are encoded. Keys go in as they are, so they must consist of characters that
    // a query allows.
    for (const auto &[key, value] : keys)
        pairs << key + QLatin1Char('=') + encodeUtf8(value);
    if (!pairs.isEmpty())
        address += QLatin1Char('?') + pairs.join(QLatin1Char('&'));
    return address;
}

QString encodeUtf8(const QString &value)
{
    // The encoded form is plain ASCII, so fromLatin1() loses nothing. "A&B=C" becomes "A%26B%3DC",
    // which keeps a value from starting a key of its own.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString encodeCp1252(const QString &value)
{
    QByteArray bytes;
    // Encoded one character at a time, so that a character missing from the code page costs only
    // itself and not the whole text. The substitute is percent-encoded like the rest: "Łä" gives
    // "%3F%E4".
    for (const QChar c : value) {
        QByteArray one;
        if (!Cp1252::encode(QString(c), one))
            one = QByteArrayLiteral("?");
        bytes += one;
    }
    return QString::fromLatin1(bytes.toPercentEncoding());
}

QString idFromGuid(const QString &guid)
{
    // Braces go only as a pair: "{AB}" gives "AB", while "{AB" is returned unchanged.
    if (guid.size() >= 2 && guid.startsWith(QLatin1Char('{')) && guid.endsWith(QLatin1Char('}')))
        return guid.mid(1, guid.size() - 2);
    return guid;
}

// Build is padded with zeros to three places: revision 5 is sent as "005", 500 as "500" and 1200
// in full.
QString updateCenter(const Identity &who, const QString &localisation, const QString &mode)
{
    return request(
        QStringLiteral("UpdateCenter.aspx"),
        {{QStringLiteral("ID"), idFromGuid(who.guid)},
         {QStringLiteral("Version"), version(who)},
         {QStringLiteral("Build"), QStringLiteral("%1").arg(who.revision, 3, 10, QLatin1Char('0'))},
         {QStringLiteral("Language"), localisation.toUpper()},
         {QStringLiteral("Mode"), mode}});
}

// Here revision 5 is sent as "5", and the language keeps the case in which it is passed.
QString dvdArchivUpdate(const Identity &who, const QString &dbLanguage, bool hd,
                        const QString &archivState)
{
    return request(
        QStringLiteral("DVDArchivUpdate.aspx"),
        {{QStringLiteral("ID"), idFromGuid(who.guid)},
         {QStringLiteral("Version"), version(who)},
         {QStringLiteral("Build"), QString::number(who.revision)},
         {QStringLiteral("Language"), dbLanguage},
         {QStringLiteral("Mode"), hd ? QStringLiteral("UpdateHD") : QStringLiteral("Update")},
         {QStringLiteral("ArchivState"), archivState}});
}

QString bugReport()
{
    return pageAddress(QStringLiteral("BugReport.aspx"));
}

QString usageNotice(Notice notice, const QString &id, const QString &language,
                    const QString &keyword)
{
    // These defaults fit a download; the upload cases override what differs. A Notice added
    // without a case below would be sent as a download with an empty Module.
    QString detail = QStringLiteral("Download");
    QString module;
    bool withLanguage = true;
    switch (notice) {
    case Notice::CddbDownload:
        module = QStringLiteral("CDDB");
        break;
    case Notice::CddbUpload:
        detail = QStringLiteral("Upload");
        module = QStringLiteral("CDDB");
        break;
    case Notice::BrenvikDownload:
        module = QStringLiteral("Brenvik");
        break;
    case Notice::MirelleDownload:
        module = QStringLiteral("Mirelle");
        break;
    case Notice::MirelleUpload:
        detail = QStringLiteral("Upload");
        module = QStringLiteral("Mirelle");
        withLanguage = false;
        break;
    }
    Keys keys{{QStringLiteral("ID"), id},
              {QStringLiteral("Version"), QStringLiteral("25")},
              {QStringLiteral("Mode"), QStringLiteral("Inform")},
              {QStringLiteral("ModeDetail"), detail}};
    // Appended at this point so that Language stands between ModeDetail and Module; without it the
    // other keys keep their order.
    if (withLanguage)
        keys.append({QStringLiteral("Language"), language});
    keys.append({QStringLiteral("Module"), module});
    keys.append({QStringLiteral("Keyword"), keyword});
    return request(QStringLiteral("OnlineRequest.aspx"), keys);
}

DvdServices dvdServices()
{
    const SettingsStore &store = Services::settings();
    const QString section = QStringLiteral("Brenvik");
    DvdServices services;
    // Trimmed because usableHost() refuses a host with a blank in it.
    services.germanHost =
        store.text(AppNames::Krondel, section, QStringLiteral("DVDServiceHostDE")).trimmed();
    services.englishHost =
        store.text(AppNames::Krondel, section, QStringLiteral("DVDServiceHostEN")).trimmed();
    bool ok = false;
    const int port =
        store.value(AppNames::Krondel, section, QStringLiteral("DVDServicePortEN"), 8080)
            .toInt(&ok);
    // Text that is not a number, zero, negative values and anything above 65535 fall back to 8080,
    // so "abc" and 70000 both give 8080.
    services.englishPort = ok && port > 0 && port < 65536 ? port : 8080;
    // Not trimmed, unlike the hosts: each character counts in the digest.
    services.partnerKey =
        store.text(AppNames::Krondel, section, QStringLiteral("DVDServicePartnerKey"));
    return services;
}

// Writes the values unchecked; dvdServices() trims the hosts and checks the port when it reads
// them back.
void setDvdServices(const DvdServices &services)
{
    SettingsStore &store = Services::settings();
    const QString section = QStringLiteral("Brenvik");
    store.setValue(AppNames::Krondel, section, QStringLiteral("DVDServiceHostDE"),
                   services.germanHost);
    store.setValue(AppNames::Krondel, section, QStringLiteral("DVDServiceHostEN"),
                   services.englishHost);
    store.setValue(AppNames::Krondel, section, QStringLiteral("DVDServicePortEN"),
                   services.englishPort);
    store.setValue(AppNames::Krondel, section, QStringLiteral("DVDServicePartnerKey"),
                   services.partnerKey);
}

namespace {

// None stands for a search language that neither service covers; the builders answer it with an
// empty text.
enum class DvdLanguage { None, German, English };

DvdLanguage dvdLanguage(const QString &language)
{
    if (language.compare(QStringLiteral("DE"), Qt::CaseInsensitive) == 0)
        return DvdLanguage::German;
    if (language.compare(QStringLiteral("EN"), Qt::CaseInsensitive) == 0)
        return DvdLanguage::English;
    return DvdLanguage::None;
}

// A host setting may carry a port; anything that would change the path
// (a slash, a query, blanks) makes it unusable.
bool usableHost(const QString &host)
{
    if (host.isEmpty())
        return false;
    for (const QChar c : host) {
        // The colon admits a port, and with the square brackets also an IPv6 host. Letters outside
        // ASCII pass as well.
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') ||
              c == QLatin1Char(':') || c == QLatin1Char('[') || c == QLatin1Char(']')))
            return false;
    }
    return true;
}

// The base ends in "?", so callers append their first key without a separator. An unusable host
// gives the same empty text as an unset one.
QString germanBase(const DvdServices &services)
{
    return usableHost(services.germanHost) ? QStringLiteral("http://") + services.germanHost +
                                                 QStringLiteral("/partner/tavlin/tavlin.php?")
                                           : QString();
}

// The port always comes from englishPort, whereas the German host carries its own if it needs one.
QString englishBase(const DvdServices &services)
{
    return usableHost(services.englishHost)
               ? QStringLiteral("http://") + services.englishHost + QLatin1Char(':') +
                     QString::number(services.englishPort) + QStringLiteral("/Mother/xmlservice?")
               : QString();
}

// Compares with "0" to "9" because QChar::isDigit() would also accept the digits of other scripts.
bool isElevenDigits(const QString &text)
{
    if (text.size() != 11)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

QString dvdSearch(const DvdServices &services, const QString &language, const QString &text,
                  int mediaType)
{
    switch (dvdLanguage(language)) {
    case DvdLanguage::German: {
        const QString base = germanBase(services);
        if (base.isEmpty())
            return {};
        QString address = base + QStringLiteral("action=search&suchbegriff=") + encodeCp1252(text) +
                          QStringLiteral("&version=25");
        // Zero is a media type like any other and is sent; only negative values leave the key out.
        // The two services name this key differently, "mediatype" here and "media" in the English
        // request.
        if (mediaType >= 0)
            address += QStringLiteral("&mediatype=") + QString::number(mediaType);
        return address;
    }
    case DvdLanguage::English: {
        const QString base = englishBase(services);
        if (base.isEmpty())
            return {};
        // An 11-digit UPC is sent as the 12-digit code.
        const QString keyword = isElevenDigits(text) ? QLatin1Char('0') + text : text;
        // The digest is taken over the partner key directly followed by the unencoded keyword. It
        // has to be the same keyword as in the query: "12345678901" goes into both as
        // "012345678901".
        const QString hash = MD5HashProvider().GetPasswordHash(services.partnerKey + keyword);
        QString address = base + QStringLiteral("action=search&DevId=tavlin&keyword=") +
                          encodeCp1252(keyword) + QStringLiteral("&Hash=") + hash +
                          QStringLiteral("&version=25");
        if (mediaType >= 0)
            address += QStringLiteral("&media=") + QString::number(mediaType);
        return address;
    }
    case DvdLanguage::None:
        break;
    }
    return {};
}

QString dvdDownload(const DvdServices &services, const QString &language, const QString &code)
{
    switch (dvdLanguage(language)) {
    case DvdLanguage::German: {
        const QString base = germanBase(services);
        return base.isEmpty() ? QString()
                              : base + QStringLiteral("action=get&dvdcode=") + encodeCp1252(code) +
                                    QStringLiteral("&version=25");
    }
    case DvdLanguage::English: {
        const QString base = englishBase(services);
        if (base.isEmpty())
            return {};
        // The digest covers the code before percent-encoding, while the query carries its encoded
        // form.
        const QString hash = MD5HashProvider().GetPasswordHash(services.partnerKey + code);
        return base + QStringLiteral("action=get&DevId=tavlin&dvdcode=") + encodeCp1252(code) +
               QStringLiteral("&Hash=") + hash + QStringLiteral("&version=25");
    }
    case DvdLanguage::None:
        break;
    }
    return {};
}

Setting baseSetting()
{
    return {AppNames::Tavlin, AppNames::ProgrammSettings, BaseKey};
}

// Every language but "EN" leads to the German host's setting.
Setting dvdServiceSetting(const QString &language)
{
    const bool english = language.compare(QStringLiteral("EN"), Qt::CaseInsensitive) == 0;
    return {AppNames::Krondel, QStringLiteral("Brenvik"),
            english ? QStringLiteral("DVDServiceHostEN") : QStringLiteral("DVDServiceHostDE")};
}

// Trims as baseAddress() and dvdServices() do, so a setting of blanks only is unset here too.
bool isUnset(const Setting &setting)
{
    return Services::settings()
        .text(setting.application, setting.section, setting.key)
        .trimmed()
        .isEmpty();
}

QString unsetText(const Setting &setting)
{
    // The file the user edits: the store's own where it is one on disk.
    const auto *ini = dynamic_cast<const IniSettingsStore *>(&Services::settings());
    // A store that is not an IniSettingsStore has no file to ask for, so the path is put together
    // from the default root and the application's name.
    const QString file = ini ? ini->fileFor(setting.application)
                             : IniSettingsStore::defaultRoot() + QLatin1Char('/') +
                                   setting.application + QStringLiteral(".ini");
    // The three values are filled in by one arg() call, so a "%1" or "%2" inside a path is not
    // taken for a placeholder. That call applies to the second text only.
    return GetString(9182,
                     QStringLiteral("Für diesen Befehl ist keine Adresse eines "
                                    "Online-Dienstes eingestellt; es wurde nichts gesendet.")) +
           QStringLiteral("\n\n") +
           GetString(9183, QStringLiteral("Tragen Sie die Adresse als \"%1\" im Abschnitt [%2] "
                                          "der Datei \"%3\" ein."))
               .arg(setting.key, setting.section, QDir::toNativeSeparators(file));
}

void tellUnset(const Setting &setting, QWidget *parent, const QString &title)
{
    // An empty title is replaced by the message service's default one.
    Services::messages().show(unsetText(setting), MessageService::Icon::Information,
                              MessageService::Buttons::Ok,
                              title.isEmpty() ? MessageService::defaultTitle() : title, parent);
}

} // namespace ServiceAddress
