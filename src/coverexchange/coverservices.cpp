/*
 * Builds the search addresses for three cover services and turns their answers into a common list
 * of rows with caption, preview link and sides. searchAddress picks the service from the language
 * and gives the address to fetch; the reader that fits the service, one for HTML and two for XML,
 * then parses what came back and reports the result through the outcome of Answer. Base addresses,
 * names and keys come from the settings, and an empty base address leads to an empty search
 * address. Further helpers check links, fit pictures into a box and map the program's categories
 * to those of the services.
 */
#include "coverexchange/coverservices.h"

#include "shared/md5hashprovider.h"

#include "localisation/storages/cp1252.h"
#include "platform/services.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace CoverServices {

namespace {

// The settings section that both setting and setSetting use; they have to agree, or written values
// are not found again.
const QString Section = QStringLiteral("Mirelle");

// Callers append their own slash, so all trailing ones are removed: "base//" becomes "base".
QString withoutClosingSlash(QString base)
{
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString baseOf(Service service)
{
    switch (service) {
    case Service::Exchange:
        return withoutClosingSlash(setting(ExchangeBaseKey));
    case Service::English1:
        return withoutClosingSlash(setting(English1BaseKey));
    case Service::English2:
        return withoutClosingSlash(setting(English2BaseKey));
    }
    return {};
}

// The text between the first `open` at or after `from` and the next
// `close` after it; false when either is missing.
bool between(const QString &text, const QString &open, const QString &close, QString &out,
             qsizetype from = 0)
{
    // The search ignores case, so tags are found in either spelling.
    const qsizetype a = text.indexOf(open, from, Qt::CaseInsensitive);
    if (a < 0)
        return false;
    const qsizetype start = a + open.size();
    const qsizetype b = text.indexOf(close, start, Qt::CaseInsensitive);
    if (b < 0)
        return false;
    // Written only on success; on false the caller's text keeps its former value.
    out = text.mid(start, b - start);
    return true;
}

// Marks the answer as broken. Rows gathered before the error stay in it, so the outcome has to be
// checked before the rows are used.
void fail(Answer &answer, const QString &why, const QString &procedure)
{
    answer.outcome = Answer::Outcome::Broken;
    answer.err.lngErrNo = 91;
    answer.err.strErrDescr =
        Krondel::errorText(why, QStringLiteral("frmSearch"), QStringLiteral("Function"), procedure);
}

// A missing child yields a null element whose text is empty, so absent elements need no check by
// the callers.
QString childText(const QDomElement &e, const QString &name)
{
    return e.firstChildElement(name).text();
}

// Names containing "cd" are put in capitals as a whole, others get only a capital first letter:
// "cdfront" becomes "CDFRONT", "front" becomes "Front".
QString sideName2(const QString &name)
{
    if (name.contains(QLatin1String("cd"), Qt::CaseInsensitive))
        return name.toUpper();
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() + name.mid(1);
}

} // namespace

QString setting(const QString &key)
{
    return Services::settings().text(AppNames::Krondel, Section, key);
}

void setSetting(const QString &key, const QString &value)
{
    Services::settings().setValue(AppNames::Krondel, Section, key, value);
}

QString exchangeBase()
{
    return baseOf(Service::Exchange);
}

// Empty when no base address is set.
QString exchangeHost()
{
    return QUrl(exchangeBase()).host();
}

QString serviceName(Service service)
{
    switch (service) {
    case Service::Exchange:
        return setting(ExchangeNameKey);
    case Service::English1:
        return setting(English1NameKey);
    case Service::English2:
        return setting(English2NameKey);
    }
    return {};
}

// The order matters: categoryCode uses the position of a text in this list as the index into its
// code lists. A new category needs an entry at the same place in all three.
QStringList searchCategories()
{
    return {
        QStringLiteral("Audio"),     QStringLiteral("DVD"),         QStringLiteral("Blu-Ray"),
        QStringLiteral("HD-DVD"),    QStringLiteral("Video-CD"),    QStringLiteral("Video-VHS"),
        QStringLiteral("Dreamcast"), QStringLiteral("PlayStation"), QStringLiteral("PlayStation 2"),
        QStringLiteral("X-Box"),     QStringLiteral("PC-Games")};
}

// Finds the category text regardless of case and returns the code at the same position for the
// language. "PlayStation 2" is entry 8 and gives "psx2" for DE and "ps2" for EN. An unknown text
// or another language gives an empty code.
QString categoryCode(const QString &categoryText, const QString &language)
{
    static const QStringList de{
        QStringLiteral("audio"),     QStringLiteral("dvd"),   QStringLiteral("bluray"),
        QStringLiteral("hddvd"),     QStringLiteral("vcd"),   QStringLiteral("vhs"),
        QStringLiteral("dreamcast"), QStringLiteral("psx"),   QStringLiteral("psx2"),
        QStringLiteral("xbox"),      QStringLiteral("spiele")};
    static const QStringList en{
        QStringLiteral("music"),     QStringLiteral("dvd"), QStringLiteral("bluray"),
        QStringLiteral("hddvd"),     QStringLiteral("vcd"), QStringLiteral("vhs"),
        QStringLiteral("dreamcast"), QStringLiteral("psx"), QStringLiteral("ps2"),
        QStringLiteral("xbox"),      QStringLiteral("pc")};
    const QStringList texts = searchCategories();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (texts[i].compare(categoryText, Qt::CaseInsensitive) != 0)
            continue;
        if (language.compare(QLatin1String("DE"), Qt::CaseInsensitive) == 0)
            return de[i];
        if (language.compare(QLatin1String("EN"), Qt::CaseInsensitive) == 0)
            return en[i];
        return {};
    }
    return {};
}

QString digest(const QString &text)
{
    return MD5HashProvider(QStringLiteral("Mirelle")).GetPasswordHash(text);
}

// Percent-encodes the text as Windows-1252 bytes instead of UTF-8, so "ü" becomes "%FC" and not
// "%C3%BC".
static QString encoded(const QString &value)
{
    QByteArray bytes;
    for (const QChar c : value) {
        QByteArray one;
        // Characters are converted one by one so that a single one without a Windows-1252 byte
        // turns into a question mark and the rest of the text survives.
        if (!Cp1252::encode(QString(c), one))
            one = QByteArrayLiteral("?");
        bytes += one;
    }
    return QString::fromLatin1(bytes.toPercentEncoding());
}

// Returns an empty address for an unknown language or a service without a base address. For EN,
// service 1 is the first English one and any other number means the second. The two differ in more
// than the path: the first hashes key then text and ignores the category code, the second hashes
// text then key and sends the code.
QString searchAddress(const QString &language, int englishService, const QString &searchText,
                      const QString &code)
{
    if (language.compare(QLatin1String("DE"), Qt::CaseInsensitive) == 0) {
        const QString base = baseOf(Service::Exchange);
        if (base.isEmpty())
            return {};
        return base + QStringLiteral("/search.php?action=search&what=") + encoded(searchText) +
               QStringLiteral("&category=") + encoded(code);
    }
    if (language.compare(QLatin1String("EN"), Qt::CaseInsensitive) != 0)
        return {};
    const QString partner = setting(PartnerIdKey);
    if (englishService == 1) {
        const QString base = baseOf(Service::English1);
        if (base.isEmpty())
            return {};
        // The digest is taken over the plain search text, not over its percent-encoded form.
        return base + QStringLiteral("/api/search/") + encoded(partner) + QLatin1Char('/') +
               digest(setting(PartnerKeyAKey) + searchText) + QLatin1Char('/') +
               encoded(searchText);
    }
    const QString base = baseOf(Service::English2);
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/api/covers?userid=") + encoded(partner) +
           QStringLiteral("&title=") + encoded(searchText) + QStringLiteral("&hash=") +
           digest(searchText + setting(PartnerKeyBKey)) + QStringLiteral("&section=") +
           encoded(code);
}

Answer readExchangePage(const QString &page, const QString &code)
{
    Answer answer;
    const QString marker = QStringLiteral("Gefundene Cover:");
    const qsizetype m = page.indexOf(marker, 0, Qt::CaseInsensitive);
    if (m < 0) {
        answer.outcome = Answer::Outcome::Unreadable;
        return answer;
    }
    // Skips the marker and the one character after it. The count then runs to the next tag, or to
    // the end of the page if there is none.
    const QString rest = page.mid(m + marker.size() + 1);
    answer.count = rest.left(rest.indexOf(QLatin1Char('<')) < 0 ? rest.size()
                                                                : rest.indexOf(QLatin1Char('<')));
    bool isNumber = false;
    // toInt also returns 0 for text that is no number, so isNumber is needed to tell a real zero;
    // other text goes on to the table.
    if (answer.count.trimmed().toInt(&isNumber) == 0 && isNumber) {
        answer.outcome = Answer::Outcome::NoResults;
        return answer;
    }
    const qsizetype t = rest.indexOf(QLatin1String("<table width=100%"), 0, Qt::CaseInsensitive);
    if (t < 0) {
        fail(answer, QStringLiteral("Die Ergebnistabelle fehlt."), QStringLiteral("ParseResult"));
        return answer;
    }
    QString table = rest.mid(t);
    // The first CR LF ends the table; its own lines are separated by bare line feeds.
    const qsizetype crlf = table.indexOf(QLatin1String("\r\n"));
    if (crlf >= 0)
        table.truncate(crlf);
    const QStringList lines = table.split(QLatin1Char('\n'));
    const qsizetype n = lines.size();
    const bool audio = code.compare(QLatin1String("audio"), Qt::CaseInsensitive) == 0;
    answer.outcome = Answer::Outcome::Rows;
    for (qsizetype i = 0; i < n; ++i) {
        // 600 lines are 50 blocks of twelve. A line beyond them marks the answer as capped and
        // ends the reading.
        if (i >= 600) {
            answer.capped = true;
            break;
        }
        const qsizetype p = i % 12;
        // The sum depends only on where the block starts, so the loop stops at the start of a
        // block and never inside one. A block is read only if at least one more line follows it:
        // with 25 lines the second block gives 24 - 12 = 12 and is read, with 24 lines it gives 11
        // and is not.
        if ((n - 1 - i) + p < 12)
            break;
        const QString &line = lines[i];
        if (p == 2) {
            Row row;
            QString title;
            if (audio) {
                if (!between(line, QStringLiteral("<strong>"), QStringLiteral("</strong>"),
                             title)) {
                    fail(answer, QStringLiteral("Titelzeile ohne Titel."),
                         QStringLiteral("ParseResult"));
                    return answer;
                }
                row.caption = title;
            } else {
                const qsizetype s = line.indexOf(QLatin1String("<strong>"), 0, Qt::CaseInsensitive);
                // The subtitle tag is searched only behind the opening title tag, whose length is
                // 8.
                const qsizetype small =
                    s < 0 ? -1 : line.indexOf(QLatin1String("<small>"), s + 8, Qt::CaseInsensitive);
                QString subtitle;
                if (small < 0 || !between(line, QStringLiteral("<small>"),
                                          QStringLiteral("</small>"), subtitle)) {
                    fail(answer, QStringLiteral("Titelzeile ohne Titel."),
                         QStringLiteral("ParseResult"));
                    return answer;
                }
                // The title ends one character before the subtitle tag. With the title tag at 0
                // and the subtitle tag at 12, the length is 12 - 1 - 8 = 3. If the tags touch, the
                // length would be -1, which mid takes as the whole rest of the line; qMax turns it
                // into 0.
                title = line.mid(s + 8, qMax<qsizetype>(0, small - 1 - (s + 8)));
                row.caption =
                    subtitle.isEmpty() ? title : title + QStringLiteral(" --> ") + subtitle;
            }
            answer.rows.append(row);
        } else if (p == 5 && !answer.rows.isEmpty()) {
            QString link;
            // The result is not checked: a row without a preview link stays in the list with an
            // empty one.
            between(line, QStringLiteral("javascript:openCentered('"), QStringLiteral("'"), link);
            answer.rows.last().previewLink = link;
        } else if (p == 9 && !answer.rows.isEmpty()) {
            Row &row = answer.rows.last();
            QString rest9 = line;
            // Each side follows a bar and a space; text before the first bar is skipped. At most
            // eight sides are taken.
            while (row.sides.size() != 8) {
                const qsizetype bar = rest9.indexOf(QLatin1String("| "));
                if (bar < 0)
                    break;
                rest9 = rest9.mid(bar + 2);
                Side side;
                if (!between(rest9, QStringLiteral("<strong>"), QStringLiteral("</strong>"),
                             side.name) ||
                    !between(rest9, QStringLiteral("('"), QStringLiteral("'"), side.link)) {
                    // A side without name or link ends the reading of this row only. The sides
                    // before it are kept, and the flag tells that the list is incomplete.
                    row.sidesRead = false;
                    break;
                }
                row.sides.append(side);
            }
        }
    }
    return answer;
}

// Accepts only a well-formed answer with the expected root and a success status; anything else is
// unreadable. Without any title it reports no results.
Answer readSecondEnglish(const QByteArray &xml, const QString &code)
{
    Answer answer;
    QDomDocument doc;
    if (!doc.setContent(xml) || doc.documentElement().tagName() != QLatin1String("response") ||
        doc.documentElement()
                .firstChildElement(QStringLiteral("status"))
                .text()
                .compare(QLatin1String("success"), Qt::CaseInsensitive) != 0) {
        answer.outcome = Answer::Outcome::Unreadable;
        return answer;
    }
    const QDomElement root = doc.documentElement();
    // Finds title elements at any depth, not just directly below the root.
    const QDomNodeList titles = doc.elementsByTagName(QStringLiteral("title"));
    if (titles.isEmpty()) {
        answer.count = QStringLiteral("0");
        answer.outcome = Answer::Outcome::NoResults;
        return answer;
    }
    // The count stands in an element named after the category code, so it is empty if the answer
    // has none for this code.
    answer.count = root.firstChildElement(QStringLiteral("stats")).firstChildElement(code).text();
    answer.outcome = Answer::Outcome::Rows;
    for (int i = 0; i < titles.size(); ++i) {
        const QDomElement title = titles.at(i).toElement();
        Row row;
        row.caption = childText(title, QStringLiteral("name"));
        // The first part serves as the preview; the loop below lists it among the sides as well.
        row.previewLink =
            childText(title.firstChildElement(QStringLiteral("part")), QStringLiteral("link"));
        for (QDomElement part = title.firstChildElement(QStringLiteral("part"));
             !part.isNull() && row.sides.size() < 8;
             part = part.nextSiblingElement(QStringLiteral("part")))
            row.sides.append({sideName2(childText(part, QStringLiteral("name"))),
                              childText(part, QStringLiteral("link"))});
        answer.rows.append(row);
    }
    // Fifty titles or more mark the answer as capped, although all of them are in the rows.
    answer.capped = titles.size() >= 50;
    return answer;
}

// Parses the answer twice: the DOM supplies titles and covers, and a stream reader finds the first
// attribute of the root and of the first err element below it. The root's attribute decides
// between success and error.
Answer readFirstEnglish(const QByteArray &xml)
{
    Answer answer;
    QDomDocument doc;
    if (!doc.setContent(xml) || doc.documentElement().tagName() != QLatin1String("rsp")) {
        answer.outcome = Answer::Outcome::Unreadable;
        return answer;
    }
    const QDomElement root = doc.documentElement();
    // The DOM keeps no order of attributes: read the first ones by position.
    QString rootFirst;
    QString errFirst;
    {
        QXmlStreamReader reader(xml);
        int depth = 0;
        bool inErr = false;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                // Depth 1 is the root and depth 2 its direct children, so an err element nested
                // deeper is not taken for the error of the answer.
                ++depth;
                const QXmlStreamAttributes attributes = reader.attributes();
                const QString first =
                    attributes.isEmpty() ? QString() : attributes.first().value().toString();
                if (depth == 1)
                    rootFirst = first;
                else if (depth == 2 && !inErr && reader.name() == QLatin1String("err")) {
                    errFirst = first;
                    // Later err elements are ignored; the first one decides.
                    inErr = true;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
    }
    if (rootFirst.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0) {
        const QDomNodeList titles = doc.elementsByTagName(QStringLiteral("title"));
        answer.count = QString::number(titles.size());
        answer.outcome = Answer::Outcome::Rows;
        for (int i = 0; i < titles.size(); ++i) {
            const QDomElement title = titles.at(i).toElement();
            const QDomElement covers = title.firstChildElement(QStringLiteral("covers"));
            Row row;
            row.caption = childText(title, QStringLiteral("name"));
            row.previewLink =
                childText(covers.firstChildElement(QStringLiteral("cover")), QStringLiteral("url"));
            for (QDomElement cover = covers.firstChildElement(QStringLiteral("cover"));
                 !cover.isNull() && row.sides.size() < 8;
                 cover = cover.nextSiblingElement(QStringLiteral("cover")))
                row.sides.append({childText(cover, QStringLiteral("type")),
                                  childText(cover, QStringLiteral("url"))});
            answer.rows.append(row);
        }
        answer.capped = titles.size() >= 50;
        return answer;
    }
    bool isNumber = false;
    // Error number 3 is treated as an empty result. Any other number, or none at all, makes the
    // answer unreadable.
    if (errFirst.trimmed().toInt(&isNumber) == 3 && isNumber) {
        answer.count = QStringLiteral("0");
        answer.outcome = Answer::Outcome::NoResults;
        return answer;
    }
    answer.outcome = Answer::Outcome::Unreadable;
    return answer;
}

// Finds the first anchor with the expected target, then the quoted href from there on, and returns
// the text up to the closing quote. Empty if any of the three is missing. The link is returned as
// it stands in the page, possibly relative.
QString pictureLink(const QString &sidePage)
{
    const qsizetype m =
        sidePage.indexOf(QLatin1String("<a target=\"_new\" href="), 0, Qt::CaseInsensitive);
    if (m < 0)
        return {};
    const QString rest = sidePage.mid(m);
    const qsizetype h = rest.indexOf(QLatin1String("href=\""), 0, Qt::CaseInsensitive);
    if (h < 0)
        return {};
    // 6 is the length of the href attribute's start including its opening quote.
    const QString piece = rest.mid(h + 6);
    const qsizetype q = piece.indexOf(QLatin1Char('"'));
    return q < 0 ? QString() : piece.left(q);
}

// Lets through only http and https addresses that have a host and parse strictly. Everything else,
// such as a file or javascript link, becomes an empty QUrl.
QUrl webUrl(const QString &link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ? url : QUrl();
}

// Makes a link found on the exchange's pages absolute and passes it through webUrl, so relative
// and absolute links obey the same rules.
QUrl siteUrl(const QString &link)
{
    const QUrl url(link.trimmed());
    if (!url.isValid() || link.trimmed().isEmpty())
        return {};
    if (url.isRelative()) {
        const QString base = exchangeBase();
        if (base.isEmpty())
            return {};
        // The added slash keeps the last folder of the base: "pic.php" resolved against
        // "base/forum/" stays in forum, whereas without the slash it would replace it.
        return webUrl(QUrl(base + QLatin1Char('/')).resolved(url).toString());
    }
    return webUrl(url.toString());
}

// The numbers have to match the enum's order, or messages get swapped. timedOut matters only for
// failure 1 and httpStatus only for failure 5.
QString failureText(int failure, int httpStatus, bool timedOut)
{
    // The order of HttpClient::Failure.
    switch (failure) {
    case 0:
        return QStringLiteral("Die Antwort war leer.");
    case 1:
        return timedOut ? QStringLiteral("Zeitüberschreitung der Anfrage.")
                        : QStringLiteral("Keine Verbindung zum Server.");
    case 2:
        return QStringLiteral("Ungültige Adresse.");
    case 3:
        return QStringLiteral("Die Antwort ist zu groß.");
    case 4:
        return QStringLiteral("Die Antwort ist unvollständig.");
    case 5:
        return QStringLiteral("Der Server antwortete mit dem Status %1.").arg(httpStatus);
    case 6:
        return QStringLiteral("Die Anfrage wurde abgebrochen.");
    default:
        return QStringLiteral("Die Anfrage ist fehlgeschlagen.");
    }
}

// Scales the picture to the largest size that fits the box and keeps its proportions; small
// pictures are enlarged. A picture without width or height gives an invalid size.
QSize fitPicture(const QSize &picture, const QSize &box)
{
    const double W = picture.width();
    const double H = picture.height();
    const double BW = box.width();
    const double BH = box.height();
    if (W < 1 || H < 1)
        return {};
    if (W > H) {
        // A wide picture is first fitted to the box's width, and to its height only if it is then
        // too tall. For a box of 100 by 50, a picture of 300 by 200 would become 66.7 high, so it
        // ends as 75 by 50. Comparing as float keeps tiny rounding differences from tipping the
        // choice.
        const double h = H / (W / BW);
        if (float(h) <= float(BH))
            return {qRound(BW), qRound(h)};
        return {qRound(W / (H / BH)), qRound(BH)};
    }
    const double w = W / (H / BH);
    if (float(w) <= float(BW))
        return {qRound(w), qRound(BH)};
    return {qRound(BW), qRound(H / (W / BW))};
}

// Returns one of the texts of searchCategories, or nothing if no category fits. The type counts
// only for "Video"; upper and lower case make no difference.
QString searchPreselection(const QString &kategorie, const QString &typ)
{
    const auto is = [](const QString &a, const char *b) {
        return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };
    if (is(kategorie, "Video")) {
        if (is(typ, "CD"))
            return QStringLiteral("Video-CD");
        if (is(typ, "DVD"))
            return QStringLiteral("DVD");
        if (is(typ, "Video"))
            return QStringLiteral("Video-VHS");
        return {};
    }
    if (is(kategorie, "Audio"))
        return QStringLiteral("Audio");
    if (is(kategorie, "Dreamcast"))
        return QStringLiteral("Dreamcast");
    if (is(kategorie, "X-Box"))
        return QStringLiteral("X-Box");
    if (is(kategorie, "PSX"))
        return QStringLiteral("PlayStation");
    if (is(kategorie, "PS2"))
        return QStringLiteral("PlayStation 2");
    if (is(kategorie, "PC"))
        return QStringLiteral("PC-Games");
    return {};
}

// The order is tied to the code list in uploadCode. This list is shorter than searchCategories and
// names the last entry "PC-Spiele" instead of "PC-Games".
QStringList uploadCategories()
{
    return {
        QStringLiteral("Audio"),         QStringLiteral("DVD"),       QStringLiteral("Video-CD"),
        QStringLiteral("Video-VHS"),     QStringLiteral("Dreamcast"), QStringLiteral("PlayStation"),
        QStringLiteral("PlayStation 2"), QStringLiteral("X-Box"),     QStringLiteral("PC-Spiele")};
}

QString uploadCode(const QString &categoryText)
{
    static const QStringList codes{
        QStringLiteral("audio"), QStringLiteral("dvd"),       QStringLiteral("vcd"),
        QStringLiteral("vhs"),   QStringLiteral("dreamcast"), QStringLiteral("psx"),
        QStringLiteral("psx2"),  QStringLiteral("xbox"),      QStringLiteral("spiele")};
    // The match is exact, including case. "PC-Spiele" is entry 8 and gives "spiele"; an unknown
    // text gives an empty code.
    const qsizetype i = uploadCategories().indexOf(categoryText);
    return i < 0 ? QString() : codes[i];
}

// The counterpart of searchPreselection for uploadCategories, but here the comparison respects
// case.
QString uploadPreselection(const QString &kategorie, const QString &typ)
{
    if (kategorie == QLatin1String("Video")) {
        if (typ == QLatin1String("CD"))
            return QStringLiteral("Video-CD");
        if (typ == QLatin1String("DVD"))
            return QStringLiteral("DVD");
        if (typ == QLatin1String("Video"))
            return QStringLiteral("Video-VHS");
        return {};
    }
    // These three categories are named alike in the upload list and can be returned unchanged.
    if (kategorie == QLatin1String("Audio") || kategorie == QLatin1String("Dreamcast") ||
        kategorie == QLatin1String("X-Box"))
        return kategorie;
    if (kategorie == QLatin1String("PSX"))
        return QStringLiteral("PlayStation");
    if (kategorie == QLatin1String("PS2"))
        return QStringLiteral("PlayStation 2");
    if (kategorie == QLatin1String("PC"))
        return QStringLiteral("PC-Spiele");
    return {};
}

// Joins the title, with underscores for blanks, and the extension of the local file: "AC/DC Live"
// and "front.jpg" give "AC_DC_Live.jpg". Without a dot in the path the name gets no extension.
QString remoteName(const QString &title, const QString &localPath)
{
    // The name must stay inside its category folder on the host.
    const auto confine = [](QString part) {
        part.replace(QLatin1Char('/'), QLatin1Char('_'));
        part.replace(QLatin1Char('\\'), QLatin1Char('_'));
        part.replace(QLatin1String(".."), QLatin1String("__"));
        return part;
    };
    QString name = confine(QString(title).replace(QLatin1Char(' '), QLatin1Char('_')));
    const qsizetype dot = localPath.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        // A title ending in dots would run into the extension's dot (and
        // lose it to the confinement): the extension keeps its one dot.
        while (name.endsWith(QLatin1Char('.')))
            name.chop(1);
        // The last dot is searched in the whole path, so the piece behind it can contain a folder
        // separator; it is confined like the title for that reason.
        name += confine(localPath.mid(dot));
    }
    return name;
}

} // namespace CoverServices
