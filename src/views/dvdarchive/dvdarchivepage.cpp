/*
 * Turns an HTML template with $ placeholders and one DVD entry into a finished page. loadTemplate
 * supplies the template text, from a file or else from defaultTemplate, and fill replaces the
 * placeholders with escaped entry values. The cover placeholder becomes the fixed address from
 * coverUrl, and coverSize looks for that same address in a page to work out how large the picture
 * is shown. The functions keep no state between calls, but loadTemplate and fill should get the
 * same language, because the placeholder names differ between German and English.
 */
#include "views/dvdarchive/dvdarchivepage.h"

#include "localisation/storages/cp1252.h"
#include "views/viewhelpers.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>

namespace DVDArchivPage {

namespace {

// One placeholder under both of its names. The strings are UTF-8, since some German names contain
// umlauts, and fill decodes them with fromUtf8.
struct Placeholder
{
    const char *german;
    const char *english;
};

// The values are row numbers in placeholders and also the cases in value(), so a new field needs
// an entry at the same position in both lists and a case there. FieldCount has to stay last, as it
// sizes the table and ends the loop in fill.
enum Field {
    FID, FTitel, FOriginaltitel, FFSK, FLaenge, FRegie, FSchauspieler, FGenre, FLand, FJahr,
    FEAN, FDVDVoe, FStudio, FBildformate, FTonformate, FSprachen, FUntertitel, FExtras,
    FIndiziert, FDVDTyp, FDVDAnzahl, FRegionalcode, FVerpackung, FInfoLink, FMedium, FInhalt,
    FCover, FieldCount
};

// Rows follow the order of Field. A missing row would still compile, but its null names would
// become an empty alternative in fill's pattern, which matches at positions where no placeholder
// stands.
const Placeholder placeholders[FieldCount] = {
    {"$ID", "$ID"},
    {"$Titel", "$Title"},
    {"$Originaltitel", "$OriginalTitle"},
    {"$FSK", "$Rating"},
    {"$Länge", "$Runtime"},
    {"$Regie", "$Direction"},
    {"$Schauspieler", "$Actors"},
    {"$Genre", "$Genre"},
    {"$Land", "$Country"},
    {"$Jahr", "$Year"},
    {"$EAN", "$UPC"},
    {"$DVDVö", "$DVDRelease"},
    {"$Studio", "$Studio"},
    {"$Bildformate", "$VideoFormats"},
    {"$Tonformate", "$AudioFormats"},
    {"$Sprachen", "$Languages"},
    {"$Untertitel", "$Subtitles"},
    {"$Extras", "$Extras"},
    {"$Indiziert", "$Indexed"},
    {"$DVDTyp", "$DVDType"},
    {"$DVDAnzahl", "$DVDCount"},
    {"$Regionalcode", "$Region"},
    {"$Verpackung", "$Packaging"},
    {"$InfoLink", "$InfoLink"},
    {"$Medium", "$Media"},
    {"$Inhalt", "$Topic"},
    {"$Cover", "$Cover"},
};

// Only "DE" in either case counts as German. Anything else, such as "EN", "de-DE" or an empty
// string, selects the English names and template.
bool isGerman(const QString &language)
{
    return language.compare(QStringLiteral("DE"), Qt::CaseInsensitive) == 0;
}

// Returns the text that stands in for one placeholder. Free text is HTML-escaped here because fill
// pastes the result into the page unchanged, so a title like "A < B" arrives as "A &lt; B".
QString value(int field, const DVDArchivEntry &e)
{
    switch (field) {
    case FID: return QString::number(e.lngID);
    case FTitel: return e.strTitel.toHtmlEscaped();
    case FOriginaltitel: return e.strOriginaltitel.toHtmlEscaped();
    case FFSK: return e.strFSK.toHtmlEscaped();
    case FLaenge: return QString::number(e.lngLänge);
    case FRegie: return e.strRegie.toHtmlEscaped();
    case FSchauspieler: return e.strSchauspieler.toHtmlEscaped();
    case FGenre: return e.strGenre.toHtmlEscaped();
    case FLand: return e.strLand.toHtmlEscaped();
    case FJahr: return e.strJahr.toHtmlEscaped();
    case FEAN: return e.strEAN.toHtmlEscaped();
    case FDVDVoe: return e.strDVDVö.toHtmlEscaped();
    case FStudio: return e.strStudio.toHtmlEscaped();
    case FBildformate: return e.strBildformate.toHtmlEscaped();
    case FTonformate: return e.strTonformate.toHtmlEscaped();
    case FSprachen: return e.strSprachen.toHtmlEscaped();
    case FUntertitel: return e.strUntertitel.toHtmlEscaped();
    case FExtras:
        // Without this an entry with no extras would show a lone dash.
        if (e.strExtras.isEmpty())
            return QString();
        // Makes one dashed line per extra: "Trailer, Making of" becomes "- Trailer<br>- Making
        // of". Escaping comes first, otherwise the inserted <br> tags would be escaped as well.
        return QStringLiteral("- ") +
               e.strExtras.toHtmlEscaped().replace(QStringLiteral(", "), QStringLiteral("<br>- "));
    case FIndiziert: return ViewHelpers::yesNo(e.blnIndiziert);
    case FDVDTyp: return e.strDVDTyp.toHtmlEscaped();
    case FDVDAnzahl: return QString::number(e.bytDVDAnzahl);
    case FRegionalcode: return e.strRegionalcode.toHtmlEscaped();
    case FVerpackung: return e.strVerpackung.toHtmlEscaped();
    case FInfoLink: {
        const QUrl url(e.strInfoLink.trimmed(), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // Only web addresses get through. An empty, malformed or ftp address gives an empty
        // string, so the placeholder simply vanishes from the page.
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return QString();
        // The escaping comes on top of the URL encoding because the text lands inside an href
        // attribute, where an & between query parameters has to be written as &amp;.
        return url.toString(QUrl::FullyEncoded).toHtmlEscaped();
    }
    case FMedium: return e.strMedium.toHtmlEscaped();
    case FInhalt: {
        QString s = e.strInhalt.toHtmlEscaped();
        // The pair has to go before the single line feed. In the other order "a\r\nb" would keep a
        // stray carriage return in front of the <br>.
        s.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        s.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        return s;
    }
    case FCover: return coverUrl();
    default: return QString();
    }
}

} // namespace

// The address that links fill and coverSize: value() writes it for the cover placeholder, and
// coverSize recognises the cover by comparing image names with it.
QString coverUrl()
{
    return QStringLiteral("tavlin-cover:cover");
}

// Returns the size at which the page shows the cover, given the picture's natural size. It expects
// HTML that fill has already processed, since an unfilled $Cover does not match coverUrl().
// Without a cover in the page the result is 0 x 0.
QSize coverSize(const QString &html, const QSize &natural)
{
    // Parsing builds no layout and loads no picture.
    QTextDocument page;
    page.setHtml(html);
    QSize largest(0, 0);
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            if (image.name() != coverUrl())
                continue;
            const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth);
            const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight);
            // With neither attribute set the natural size stands. With one set, the other side
            // follows the picture's proportions: width 120 and a natural size of 300 x 400 give
            // 120 x 160. The checks for a side above zero prevent a division by zero.
            QSize size = natural;
            if (hasWidth && hasHeight)
                size = QSize(qRound(image.width()), qRound(image.height()));
            else if (hasWidth && natural.width() > 0)
                size = QSize(qRound(image.width()),
                             qRound(image.width() * natural.height() / natural.width()));
            else if (hasHeight && natural.height() > 0)
                size = QSize(qRound(image.height() * natural.width() / natural.height()),
                             qRound(image.height()));
            // If the cover appears several times, the one with the largest area wins. The product
            // is formed in 64 bits so that large dimensions cannot overflow an int.
            if (qint64(size.width()) * size.height() > qint64(largest.width()) * largest.height())
                largest = size;
        }
    }
    return largest;
}

// Replaces the placeholders in a single pass over the template. Inserted values are not searched
// again, so a title that itself contains "$Genre" stays as it is. Names known only in the other
// language, such as "$Actors" in a German template, are left standing.
QString fill(const QString &templ, const DVDArchivEntry &entry, const QString &language)
{
    const bool german = isGerman(language);
    // The longest name first, so "$Titel" does not take the start of
    // "$Titelmusik" nor "$ID" the start of a longer name.
    QList<int> order;
    for (int i = 0; i < FieldCount; ++i)
        order << i;
    auto name = [german](int i) {
        return QString::fromUtf8(german ? placeholders[i].german : placeholders[i].english);
    };
    // The regular expression takes the first alternative that matches, not the longest, so this
    // order decides. Lengths are compared on the decoded strings, where "$Länge" counts six
    // characters, not seven bytes.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return name(a).size() > name(b).size(); });
    QStringList alternatives;
    QHash<QString, int> byName;
    for (int i : order) {
        // Escaping makes the leading $ a literal character; bare, it would mean the end of the
        // text.
        alternatives << QRegularExpression::escape(name(i));
        // The pattern ignores case, so keys are stored in lower case and the match is lowered
        // before the lookup. "$TITEL" and "$titel" both find FTitel.
        byName.insert(name(i).toLower(), i);
    }
    const QRegularExpression re(alternatives.join(QLatin1Char('|')),
                                QRegularExpression::CaseInsensitiveOption);
    QString out;
    out.reserve(templ.size() + 1024);
    qsizetype pos = 0;
    auto it = re.globalMatch(templ);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies the literal text between the previous match and this one. For "$Titel ($Jahr)"
        // the second round adds " (" before the year, and the closing bracket is left for the line
        // after the loop.
        out += QStringView(templ).mid(pos, m.capturedStart() - pos);
        out += value(byName.value(m.captured().toLower()), entry);
        pos = m.capturedEnd();
    }
    out += QStringView(templ).mid(pos);
    return out;
}

// The built-in page. Its placeholders must be spelled as in the column of the same language above,
// or fill leaves them visible. The cover gets a width only, so coverSize derives its height from
// the picture.
QString defaultTemplate(const QString &language)
{
    if (isGerman(language)) {
        return QStringLiteral(
            "<html><body>"
            "<table width=\"100%\"><tr><td valign=\"top\" width=\"130\">"
            "<img src=\"$Cover\" width=\"120\"></td><td valign=\"top\">"
            "<h2>$Titel</h2><p><i>$Originaltitel</i></p>"
            "<table>"
            "<tr><td><b>Nr.:</b></td><td>$ID</td></tr>"
            "<tr><td><b>Genre:</b></td><td>$Genre</td></tr>"
            "<tr><td><b>FSK:</b></td><td>$FSK</td></tr>"
            "<tr><td><b>Länge:</b></td><td>$Länge Min.</td></tr>"
            "<tr><td><b>Regie:</b></td><td>$Regie</td></tr>"
            "<tr><td><b>Schauspieler:</b></td><td>$Schauspieler</td></tr>"
            "<tr><td><b>Land / Jahr:</b></td><td>$Land $Jahr</td></tr>"
            "<tr><td><b>Studio:</b></td><td>$Studio</td></tr>"
            "<tr><td><b>EAN:</b></td><td>$EAN</td></tr>"
            "<tr><td><b>DVD-Veröffentlichung:</b></td><td>$DVDVö</td></tr>"
            "<tr><td><b>Medium:</b></td><td>$Medium ($DVDTyp, $DVDAnzahl)</td></tr>"
            "<tr><td><b>Regionalcode:</b></td><td>$Regionalcode</td></tr>"
            "<tr><td><b>Verpackung:</b></td><td>$Verpackung</td></tr>"
            "<tr><td><b>Bildformate:</b></td><td>$Bildformate</td></tr>"
            "<tr><td><b>Tonformate:</b></td><td>$Tonformate</td></tr>"
            "<tr><td><b>Sprachen:</b></td><td>$Sprachen</td></tr>"
            "<tr><td><b>Untertitel:</b></td><td>$Untertitel</td></tr>"
            "<tr><td><b>Indiziert:</b></td><td>$Indiziert</td></tr>"
            "<tr><td><b>Info:</b></td><td><a href=\"$InfoLink\">$InfoLink</a></td></tr>"
            "</table></td></tr></table>"
            "<h3>Inhalt</h3><p>$Inhalt</p><h3>Extras</h3><p>$Extras</p>"
            "</body></html>");
    }
    return QStringLiteral(
        "<html><body>"
        "<table width=\"100%\"><tr><td valign=\"top\" width=\"130\">"
        "<img src=\"$Cover\" width=\"120\"></td><td valign=\"top\">"
        "<h2>$Title</h2><p><i>$OriginalTitle</i></p>"
        "<table>"
        "<tr><td><b>No.:</b></td><td>$ID</td></tr>"
        "<tr><td><b>Genre:</b></td><td>$Genre</td></tr>"
        "<tr><td><b>Rating:</b></td><td>$Rating</td></tr>"
        "<tr><td><b>Runtime:</b></td><td>$Runtime min.</td></tr>"
        "<tr><td><b>Direction:</b></td><td>$Direction</td></tr>"
        "<tr><td><b>Actors:</b></td><td>$Actors</td></tr>"
        "<tr><td><b>Country / year:</b></td><td>$Country $Year</td></tr>"
        "<tr><td><b>Studio:</b></td><td>$Studio</td></tr>"
        "<tr><td><b>UPC:</b></td><td>$UPC</td></tr>"
        "<tr><td><b>DVD release:</b></td><td>$DVDRelease</td></tr>"
        "<tr><td><b>Media:</b></td><td>$Media ($DVDType, $DVDCount)</td></tr>"
        "<tr><td><b>Region:</b></td><td>$Region</td></tr>"
        "<tr><td><b>Packaging:</b></td><td>$Packaging</td></tr>"
        "<tr><td><b>Video formats:</b></td><td>$VideoFormats</td></tr>"
        "<tr><td><b>Audio formats:</b></td><td>$AudioFormats</td></tr>"
        "<tr><td><b>Languages:</b></td><td>$Languages</td></tr>"
        "<tr><td><b>Subtitles:</b></td><td>$Subtitles</td></tr>"
        "<tr><td><b>Indexed:</b></td><td>$Indexed</td></tr>"
        "<tr><td><b>Info:</b></td><td><a href=\"$InfoLink\">$InfoLink</a></td></tr>"
        "</table></td></tr></table>"
        "<h3>Plot</h3><p>$Topic</p><h3>Extras</h3><p>$Extras</p>"
        "</body></html>");
}

// Folder and name are joined as they are, so folder must end with a separator. A blank name or a
// file that cannot be opened leads to the built-in template, while an empty file that opens gives
// an empty page.
QString loadTemplate(const QString &folder, const QString &name, const QString &language)
{
    if (!name.trimmed().isEmpty()) {
        QFile file(folder + name + QStringLiteral(".html"));
        if (file.open(QIODevice::ReadOnly)) {
            // Templates written by older editors are in the Windows code page.
            const QByteArray bytes = file.readAll();
            // Stateless makes a sequence cut off at the end of the file count as an error instead
            // of being held back for more input.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // Decoding happens in this conversion to QString, so hasError() may only be asked
            // afterwards. An "ä" stored as the single byte E4 before "nge" is invalid UTF-8, which
            // sends the whole file through Cp1252 and keeps "$Länge" recognisable to fill.
            const QString text = utf8(bytes);
            return utf8.hasError() ? Cp1252::decode(bytes) : text;
        }
    }
    return defaultTemplate(language);
}

} // namespace DVDArchivPage
