/*
 * Builds the item-search request, reads its XML answer into a short candidate list and saves
 * candidates' pictures to disk. Keywords cleaned by albumKeywords() or filmKeywords() go into
 * request(); its URL goes to fetch(), which hands the received body to read(). Hosts and access
 * key live in the settings store, and everything else travels in Answer and Item values, so the
 * calls share no other state. An empty host gives an empty URL, which fetch() answers without
 * using the client.
 */
#include "shared/productsearch.h"

#include "platform/appfolders.h"
#include "platform/services.h"
#include "shared/httpclient.h"
#include "shared/serviceaddress.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

const QString Section = QStringLiteral("ProductSearch");

bool isGerman(const QString &language)
{
    return language.compare(QStringLiteral("DE"), Qt::CaseInsensitive) == 0;
}

// Element names compared without their prefix: the answer's namespace
// does not matter.
QString localName(const QDomElement &e)
{
    // tagName() includes the prefix: in "ns:Item" the colon is at 2, so mid(3) gives "Item".
    const QString name = e.tagName();
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// Looks at direct children only. A null parent has none, so calls can be nested and a missing step
// simply ends in a null element.
QDomElement child(const QDomElement &parent, const QString &name)
{
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (localName(e) == name)
            return e;
    }
    return {};
}

// A missing element and an empty one both give an empty text.
QString childText(const QDomElement &parent, const QString &name)
{
    const QDomElement e = child(parent, name);
    return e.isNull() ? QString() : e.text();
}

} // namespace

namespace ProductSearch {

ServiceAddress::Setting hostSetting(const QString &language)
{
    const bool german = language.compare(QStringLiteral("DE"), Qt::CaseInsensitive) == 0;
    return {AppNames::Krondel, Section,
            german ? QStringLiteral("HostDE") : QStringLiteral("HostINT")};
}

Hosts hosts()
{
    const SettingsStore &store = Services::settings();
    // Trimmed, so that a setting of blanks only counts as empty and request() builds nothing from
    // it.
    return {store.text(AppNames::Krondel, Section, QStringLiteral("HostDE")).trimmed(),
            store.text(AppNames::Krondel, Section, QStringLiteral("HostINT")).trimmed()};
}

void setHosts(const Hosts &h)
{
    SettingsStore &store = Services::settings();
    // Written as given; hosts() trims on reading.
    store.setValue(AppNames::Krondel, Section, QStringLiteral("HostDE"), h.german);
    store.setValue(AppNames::Krondel, Section, QStringLiteral("HostINT"), h.international);
}

QString configuredAccessKey()
{
    return Services::settings().text(AppNames::Krondel, Section, QStringLiteral("AccessKey"));
}

void setConfiguredAccessKey(const QString &key)
{
    Services::settings().setValue(AppNames::Krondel, Section, QStringLiteral("AccessKey"), key);
}

QString albumKeywords(const QString &albumTitle)
{
    QString text = albumTitle;
    // Only whole words: "Volume", "Revolver" or "CD10" keep their letters.
    static const QStringList marks = {QStringLiteral("Vol."), QStringLiteral("Vol"),
                                      QStringLiteral("CD1"),  QStringLiteral("CD 1"),
                                      QStringLiteral("CD2"),  QStringLiteral("CD 2")};
    // "Vol." has to come before "Vol": the shorter mark also matches in "Vol. 2" and would leave
    // the dot behind.
    for (const QString &mark : marks) {
        // The look-behind spells out letters and digits as Unicode properties, because \b and \w
        // know only ASCII by default. escape() makes the dot of "Vol." a literal one.
        QString pattern = QStringLiteral("(?<![\\p{L}\\p{N}_])") + QRegularExpression::escape(mark);
        // A mark ending in a dot may be followed directly by a number: "Vol.2" leaves "2". The
        // others must end there, so "CD 1" does not match in "CD 12".
        if (!mark.endsWith(QLatin1Char('.')))
            pattern += QStringLiteral("(?![\\p{L}\\p{N}_])");
        text.remove(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    }
    // "Hits (CD 1) Live" is "Hits () Live" by now; the empty brackets go here. Blanks inside the
    // text stay doubled, as only the ends are trimmed.
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open >= 0) {
        const qsizetype close = text.indexOf(QLatin1Char(')'), open);
        // An opening bracket that is never closed gives close = -1, and the text is kept whole.
        if (close > open)
            text.remove(open, close - open + 1);
    }
    return text.trimmed();
}

QString filmKeywords(const QString &searchText, const QString &medium)
{
    QString keywords = searchText.trimmed();
    if (medium.compare(QStringLiteral("ALL"), Qt::CaseInsensitive) != 0) {
        // " Heat " with "Blu-ray Disc" gives "Heat Blu-ray".
        QString m = medium;
        m.replace(QStringLiteral("Blu-ray Disc"), QStringLiteral("Blu-ray"), Qt::CaseInsensitive);
        keywords += QLatin1Char(' ') + m;
    }
    return keywords;
}

QUrl request(const Hosts &h, const QString &language, const QString &accessKey,
             const QString &keywords, Index index, Encoding encoding)
{
    const QString host = isGerman(language) ? h.german : h.international;
    if (host.isEmpty())
        return {};
    // The encoding decides the bytes sent: "ü" becomes "%C3%BC" in UTF-8 and "%FC" in code page
    // 1252.
    const auto encode = [encoding](const QString &value) {
        return encoding == Encoding::Utf8 ? ServiceAddress::encodeUtf8(value)
                                          : ServiceAddress::encodeCp1252(value);
    };
    QString text = QStringLiteral("http://") + host +
                   QStringLiteral("/onca/xml?Service=AWSECommerceService&AWSAccessKeyId=$DevToken"
                                  "&Operation=ItemSearch&Version=2007-10-15"
                                  "&ResponseGroup=ItemAttributes,Images&SearchIndex=") +
                   (index == Index::Music ? QStringLiteral("Music") : QStringLiteral("DVD")) +
                   QStringLiteral("&Keywords=");
    // The key is encoded like any value, so it cannot add keys of its own.
    text.replace(QStringLiteral("$DevToken"), encode(accessKey), Qt::CaseInsensitive);
    // Appended after the key was filled in, so the replacement never runs over the user's text.
    text += encode(keywords);
    // StrictMode makes a malformed text, such as one from a mistyped host, an invalid URL instead
    // of repairing it.
    return QUrl(text, QUrl::StrictMode);
}

QString maskedAddress(const QUrl &address)
{
    QString text = address.toString();
    // The match ends at the next "&", so the parameters after the key stay readable.
    text.replace(QRegularExpression(QStringLiteral("(AWSAccessKeyId=)[^&]*")),
                 QStringLiteral("\\1***"));
    return text;
}

QString Item::code(const QString &language) const
{
    return isGerman(language) ? ean : upc;
}

Answer read(const QByteArray &document)
{
    Answer answer;
    QDomDocument doc;
    // Parsed without namespace processing, so tag names keep their prefix and need localName().
    if (!doc.setContent(document)) {
        answer.status = Answer::Status::NotLoaded;
        return answer;
    }
    // A failure is all or nothing: items collected before it are dropped too.
    const auto fail = [&answer](const QString &why) {
        answer.status = Answer::Status::Failed;
        answer.errNo = LoadErrorNumber;
        answer.errDescr = why;
        answer.items.clear();
        return answer;
    };
    const QDomElement root = doc.documentElement();
    if (localName(root) != QLatin1String("ItemSearchResponse"))
        return fail(QStringLiteral("The answer holds no ItemSearchResponse."));
    // A missing OperationRequest passes as no error. A refusal has the status Read and no items,
    // so callers must look at serviceError to tell it from an empty result.
    if (!childText(child(root, QStringLiteral("OperationRequest")), QStringLiteral("Errors"))
             .isEmpty()) {
        answer.status = Answer::Status::Read;
        answer.serviceError = true;
        return answer;
    }
    const QDomElement items = child(root, QStringLiteral("Items"));
    if (items.isNull())
        return fail(QStringLiteral("The answer holds no Items."));
    for (QDomElement item = items.firstChildElement(); !item.isNull();
         item = item.nextSiblingElement()) {
        if (localName(item) != QLatin1String("Item"))
            continue;
        // Only items with an image count: if the second of seven has none, items 1, 3, 4, 5 and 6
        // are taken and the seventh is not examined.
        if (answer.items.size() == MaxCandidates)
            break;
        const QDomElement image = child(item, QStringLiteral("MediumImage"));
        if (image.isNull())
            continue;
        const QDomElement url = child(image, QStringLiteral("URL"));
        // An item without an image is skipped, but an image without a URL element fails the whole
        // answer.
        if (url.isNull())
            return fail(QStringLiteral("An item's MediumImage holds no URL."));
        // Without ItemAttributes the texts stay empty and the item is still kept for its picture.
        const QDomElement attributes = child(item, QStringLiteral("ItemAttributes"));
        Item found;
        found.pictureUrl = url.text().trimmed();
        found.title = childText(attributes, QStringLiteral("Title"));
        found.artist = childText(attributes, QStringLiteral("Artist"));
        found.releaseDate = childText(attributes, QStringLiteral("ReleaseDate"));
        found.ean = childText(attributes, QStringLiteral("EAN"));
        found.upc = childText(attributes, QStringLiteral("UPC"));
        found.audienceRating = childText(attributes, QStringLiteral("AudienceRating"));
        found.runningTime = childText(attributes, QStringLiteral("RunningTime"));
        answer.items.append(found);
    }
    answer.status = Answer::Status::Read;
    return answer;
}

Answer fetch(HttpClient &client, const QUrl &address)
{
    // The default Answer is NotLoaded, so an empty address, a failed request and a body that is
    // not XML look the same to the caller.
    if (address.isEmpty())
        return {};
    const HttpClient::Result result = client.get(address);
    if (!result.ok())
        return {};
    return read(result.body);
}

bool downloadPicture(HttpClient &client, const QString &link, const QString &filePath, QString &why)
{
    // Done before the link is looked at, so that no earlier picture is left under this name when
    // the link is empty or the download fails.
    if (QFile::exists(filePath) && !QFile::remove(filePath)) {
        why = QStringLiteral("An older picture file cannot be deleted.");
        return false;
    }
    // True means that nothing failed, not that a file exists.
    if (link.isEmpty())
        return true;
    const QUrl address(link.trimmed());
    if (!HttpClient::isAllowedScheme(address)) {
        why = QStringLiteral("The picture link is not an http or https address.");
        return false;
    }
    const HttpClient::Result result = client.get(address);
    if (!result.ok()) {
        why = result.errorText;
        return false;
    }
    // QSaveFile writes to a temporary file and renames it in commit(), so a short write leaves no
    // partial picture at filePath.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(result.body) != result.body.size() ||
        !file.commit()) {
        why = QStringLiteral("The picture file cannot be written.");
        return false;
    }
    return true;
}

QString handoverFolder()
{
    const QString folder = AppFolders::commonDataFolder() + QStringLiteral("/Temp");
    if (!AppFolders::makePrivateFolder(folder))
        return QString();
    return folder;
}

void removeCandidateFiles(const QString &folder, const QString &prefix)
{
    // QDir takes an empty path as the current directory, where the pictures would then be deleted.
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    // prefix becomes part of a wildcard pattern, so it must not contain "*", "?" or "[".
    const QStringList names =
        dir.entryList({prefix + QStringLiteral("*.jpg")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        dir.remove(name);
}

} // namespace ProductSearch
