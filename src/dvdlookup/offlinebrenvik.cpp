/*
 * Queries the DVD archive file and turns its rows into XML answers or an HTML detail page on disk.
 * A query runs in a short-lived ArchiveStatement, and its values are read by column position.
 * GetDVDData loads one row into m_record, which GetDVD and GetDVDDetailView then format; SearchDVD
 * and GetDVDCover take their values straight from the query and leave m_record alone. Failures go
 * through logOffline, which logs them and extends their text with the operation's name, so a
 * failure in GetDVDData is logged there and once more by its caller.
 */
#include "dvdlookup/offlinebrenvik.h"
#include "platform/boundedread.h"

#include "db/dberror.h"
#include "db/dbfiles.h"
#include "db/sqlitelayer.h"
#include "dvdlookup/brenvikglobals.h"
#include "dvdlookup/brenviktext.h"
#include "dvdlookup/ctlbrenvik.h"
#include "localisation/storages/cp1252.h"
#include "platform/appfolders.h"
#include "platform/services.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QVariant>

namespace {

// Reported when GetDVDData finds no row for the ID.
constexpr qint32 ErrNoCurrentRecord = 3021;
constexpr qint32 ErrFileAccess = 75;

// The order is a contract: SearchDVD and GetDVDData read by position, so ID is 0, EAN is 10,
// HasCover is 25, MultiBox is 26 and Medium is 27. A new column belongs at the end, here and in
// ResultColumns, or the numbers in both readers must move with it. HasCover tells whether a
// picture is stored without fetching its bytes.
const QString Columns = QStringLiteral(
    "ID, Titel, Originaltitel, FSK, [Länge], Regie, Schauspieler, Genre, Land, Jahr, EAN, "
    "[DVDVö], Studio, Bildformate, Tonformate, Sprachen, Untertitel, Extras, Indiziert, DVDTyp, "
    "DVDAnzahl, Regionalcode, Verpackung, InfoLink, Inhalt, (Cover IS NOT NULL) AS HasCover, "
    "MultiBox, Medium");
// The same columns as the ranked search's result names them.
const QString ResultColumns = QStringLiteral(
    "ID, Titel, Originaltitel, FSK, [Länge], Regie, Schauspieler, Genre, Land, Jahr, EAN, "
    "[DVDVö], Studio, Bildformate, Tonformate, Sprachen, Untertitel, Extras, Indiziert, DVDTyp, "
    "DVDAnzahl, Regionalcode, Verpackung, InfoLink, Inhalt, HasCover, MultiBox, Medium");

// One statement on its own read-only connection to the archive file; the
// connection ends with the object.
class ArchiveStatement
{
public:
    // The object's address makes the connection name, so two statements alive at the same time
    // cannot share one.
    ArchiveStatement()
        : m_name(QStringLiteral("OfflineBrenvik_%1").arg(reinterpret_cast<quintptr>(this)))
    {
    }
    ~ArchiveStatement()
    {
        // The query goes first, because Qt requires that no query is still using a connection when
        // it is removed. After a failed run m_query may still be null, and the reset then does
        // nothing.
        m_query.reset();
        DbFiles::closeConnection(m_name);
    }

    // Opens the connection, then prepares, binds and executes. The values fill the "?"
    // placeholders in list order. On false the reason is in err, and query() must not be used,
    // since m_query may not have been created.
    bool run(const QString &sql, const QVariantList &values, ErrPair &err)
    {
        const QString path = Brenvik::globals().g_strDVDArchivDBPath;
        if (path.isEmpty()) {
            err = {ErrFileAccess, QStringLiteral("Keine DVD-Archiv-Datei angegeben.")};
            return false;
        }
        if (!DbFiles::openConnection(m_name, path, DbFiles::Kind::DVDArchiv, err, true))
            return false;
        Services::events().processEvents();
        // The false argument fetches the connection opened above without trying to open it again.
        m_query = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_name, false));
        // Must be set before the query is prepared. Rows can then be visited with next() from
        // first to last but not revisited, which suits the single pass the callers make.
        m_query->setForwardOnly(true);
        if (!m_query->prepare(sql)) {
            err = {DbError::GeneralFailure, m_query->lastError().databaseText()};
            return false;
        }
        for (const QVariant &v : values)
            m_query->addBindValue(v);
        if (!m_query->exec()) {
            err = {DbError::GeneralFailure, m_query->lastError().databaseText()};
            return false;
        }
        return true;
    }

    // Valid after run has returned true, and no longer than this object lives, since the
    // destructor deletes the query.
    QSqlQuery &query() { return *m_query; }

private:
    QString m_name;
    std::unique_ptr<QSqlQuery> m_query;
};

// The query must stand on a row. A NULL column becomes an empty string, so callers need no null
// check of their own for text.
QString text(const QSqlQuery &q, int i)
{
    return q.value(i).isNull() ? QString() : q.value(i).toString();
}

// One entry with the operation's suffix; the suffixed text goes back into
// the pair, so an operation above it logs the description with both.
void logOffline(ErrPair &err, const QString &kind, const QString &procedure);
// Accepts a pair built in place at the call. Inside, err is a named variable and so binds to the
// other overload, which is why this does not call itself. The extended text is lost with the
// temporary.
void logOffline(ErrPair &&err, const QString &kind, const QString &procedure)
{
    logOffline(err, kind, procedure);
}

void logOffline(ErrPair &err, const QString &kind, const QString &procedure)
{
    // Logged before the text is extended: logError gets the procedure as separate arguments, and
    // the description should not carry it as well at this level.
    Brenvik::logError(err.lngErrNo, err.strErrDescr, QStringLiteral("OfflineBrenvik"), kind,
                      procedure);
    err.strErrDescr =
        Krondel::errorText(err.strErrDescr, QStringLiteral("OfflineBrenvik"), kind, procedure);
}

// Neither name nor content is escaped here. Callers pass text columns through escaped first, and
// numbers and fixed words as they are.
QString element(const QString &name, const QString &content)
{
    return QLatin1Char('<') + name + QLatin1Char('>') + content + QStringLiteral("</") + name +
           QLatin1Char('>');
}

// Text written into an element: "&", quotes, "<" and ">" as entities.
QString escaped(const QString &value)
{
    return OfflineBrenvik::ReplaceSpecialCharacters(value);
}

// SearchDVD writes its Multibox value in this form, while GetDVD writes "1" or "0" for the same
// element, so a reader of both answers has to know both forms.
QString asBoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

const QString XmlHead = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");

} // namespace

// Turns "A, B" into "A , B"; "A,B" has no blank after the comma and stays as it is. Apply it once
// per value: a second pass would find ", " again and add another blank.
QString OfflineBrenvik::FixSeperatorFormat(const QString &value)
{
    return QString(value).replace(QStringLiteral(", "), QStringLiteral(" , "));
}

// Apply once per value, since a second pass would escape the "&" of the entities made by the
// first.
QString OfflineBrenvik::ReplaceSpecialCharacters(const QString &value)
{
    QString s = value;
    // Has to come first. The replacements below insert entities that start with "&", and these
    // would be escaped again if this step followed them.
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&#039;"));
    // The ellipsis and, below it, the en dash do not exist in ISO-8859-1, the encoding named in
    // XmlHead, so plain ASCII takes their place.
    s.replace(QChar(0x2026), QStringLiteral("..."));
    s.replace(QChar(0x2013), QLatin1Char('-'));
    // "<" and ">" would break the answer's markup.
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    // Control characters other than tab and line ends are not allowed in XML.
    QString clean;
    clean.reserve(s.size());
    for (const QChar c : s) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r') &&
            c != QLatin1Char('\n'))
            continue;
        // XML 1.0 excludes these two code points as well. Surrogate halves pass through, so
        // characters beyond U+FFFF stay whole.
        if (c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            continue;
        clean += c;
    }
    return clean;
}

// Used for the detail page. Unlike ReplaceSpecialCharacters it leaves apostrophes, ellipses, en
// dashes and control characters as they are.
QString OfflineBrenvik::htmlEscape(const QString &value)
{
    return value.toHtmlEscaped();
}

QString OfflineBrenvik::SearchDVD(const QString &strSearch4TitleOrEAN, qint32 lngSearch4ID,
                                  const QString &strMedium)
{
    QString answer;
    {
        QString where;
        QVariantList values;
        // -1 stands for "no ID given". With another value the search text and the medium are
        // ignored.
        if (lngSearch4ID == -1) {
            // "Heat" becomes "%Heat%". An empty text gives "%%", which matches a row as soon as
            // one of the three columns is not NULL.
            const QString pattern = QLatin1Char('%') + strSearch4TitleOrEAN + QLatin1Char('%');
            where = QStringLiteral("(Titel LIKE ? OR Originaltitel LIKE ? OR EAN LIKE ?)");
            values << pattern << pattern << pattern;
            if (strMedium.compare(QStringLiteral("ALL"), Qt::CaseInsensitive) != 0) {
                where += QStringLiteral(" AND Medium = ? COLLATE ") + SqliteLayer::CollationName;
                // Added last because its placeholder follows the three LIKE ones, and binding goes
                // by position.
                values << strMedium;
            }
        } else {
            where = QStringLiteral("ID = ?");
            values << lngSearch4ID;
        }
        const QString inner = QStringLiteral("SELECT ") + Columns +
                              QStringLiteral(" FROM tblDVDArchivMain WHERE ") + where;
        // The outer select works on the result of inner, where the cover test is already a column
        // called HasCover. ResultColumns therefore uses that name and keeps the order, so the
        // positions read below hold.
        const QString sql = SqliteLayer::selectTopWithTies(
            ResultColumns, inner, QStringLiteral("Titel COLLATE ") + SqliteLayer::CollationName, 50,
            QStringLiteral("ID"));
        ArchiveStatement statement;
        ErrPair err;
        if (!statement.run(sql, values, err)) {
            logOffline(err, QStringLiteral("Function"), QStringLiteral("SearchDVD"));
            return {};
        }
        QSqlQuery &q = statement.query();
        qint32 row = 0;
        while (q.next()) {
            // The head is written with the first row, so a search without a match returns "" and
            // not an empty root element.
            if (row == 0)
                answer = XmlHead + QStringLiteral("<Brenvik OverAllResults=\"00\">");
            ++row;
            const QString id = QString::number(q.value(0).toInt());
            // Rows are numbered from 1 in result order, so the third hit sits in an element called
            // DVD3.
            const QString name = QStringLiteral("DVD") + QString::number(row);
            answer += QLatin1Char('<') + name + QLatin1Char('>');
            answer += element(QStringLiteral("UID"), id);
            answer += element(QStringLiteral("Titel"), escaped(text(q, 1)));
            answer += element(QStringLiteral("FSK"), escaped(text(q, 3)));
            // A NULL running time comes out as 0, not as an empty element.
            answer += element(QStringLiteral("Laufzeit"), QString::number(q.value(4).toInt()));
            answer += element(QStringLiteral("Genre"), escaped(text(q, 7)));
            answer += element(QStringLiteral("Link"), escaped(text(q, 23)));
            answer += element(QStringLiteral("Multibox"), asBoolText(q.value(26).toInt() != 0));
            answer += element(QStringLiteral("EANCode"), escaped(text(q, 10)));
            // Carries the ID, the same number GetDVDCover takes, when a picture is stored;
            // otherwise the element is empty.
            answer +=
                element(QStringLiteral("Coverlink"), q.value(25).toInt() != 0 ? id : QString());
            answer +=
                element(QStringLiteral("Mediatype"),
                        QString::number(modGlobalFunctions::GetMediaTypeFromMedium(text(q, 27))));
            answer += QStringLiteral("</") + name + QLatin1Char('>');
        }
        // next() returns false at the end of the rows and on a read error alike; the query's last
        // error tells the two apart.
        if (q.lastError().isValid()) {
            // What was built so far stays unfinished, so the reader reports
            // it as unreadable.
            logOffline({DbError::GeneralFailure, q.lastError().databaseText()},
                       QStringLiteral("Function"), QStringLiteral("SearchDVD"));
            return answer;
        }
        // Closes the root only if the first row opened it.
        if (row > 0)
            answer += QStringLiteral("</Brenvik>");
    }
    return answer;
}

// Leaves the row in m_record for the caller. On failure m_record keeps its former content, and err
// holds the number and a text that already names this procedure.
bool OfflineBrenvik::GetDVDData(qint32 id, ErrPair &err)
{
    ArchiveStatement statement;
    if (!statement.run(QStringLiteral("SELECT ") + Columns +
                           QStringLiteral(" FROM tblDVDArchivMain WHERE ID = ?"),
                       {id}, err)) {
        logOffline(err, QStringLiteral("Function"), QStringLiteral("GetDVDData"));
        return false;
    }
    QSqlQuery &q = statement.query();
    // An unknown ID is a failure here, whereas SearchDVD and GetDVDCover answer it with an empty
    // result and log nothing.
    if (!q.next()) {
        err = {ErrNoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current "
                                                  "record has been deleted.")};
        logOffline(err, QStringLiteral("Function"), QStringLiteral("GetDVDData"));
        return false;
    }
    ArchivDVD r;
    r.ID = q.value(0).toInt();
    r.Titel = text(q, 1);
    r.Originaltitel = text(q, 2);
    r.FSK = text(q, 3);
    r.Länge = q.value(4).toInt();
    r.Regie = text(q, 5);
    r.Schauspieler = text(q, 6);
    r.Genre = text(q, 7);
    r.Land = text(q, 8);
    // Going through a whole number keeps a year stored as 1999.0 from showing decimals. The null
    // test comes first because a NULL would otherwise turn into "0".
    r.Jahr = q.value(9).isNull() ? QString() : QString::number(q.value(9).toLongLong());
    r.EAN = text(q, 10);
    r.DVDVö = q.value(11).isNull() ? QString() : BrenvikText::formatStoredDate(text(q, 11));
    r.Studio = text(q, 12);
    r.Bildformate = text(q, 13);
    r.Tonformate = text(q, 14);
    r.Sprachen = text(q, 15);
    r.Untertitel = text(q, 16);
    r.Extras = text(q, 17);
    r.Indiziert = q.value(18).toInt() != 0;
    r.DVDTyp = text(q, 19);
    // Clamped before the cast, because quint8 would wrap: 300 becomes 255 and not 44, and -1
    // becomes 0 and not 255.
    r.DVDAnzahl = static_cast<quint8>(qBound(0, q.value(20).toInt(), 255));
    r.Regionalcode = text(q, 21);
    r.Verpackung = text(q, 22);
    r.InfoLink = text(q, 23);
    r.Inhalt = text(q, 24);
    r.Cover = q.value(25).toInt() != 0 ? QString::number(r.ID) : QString();
    r.MultiBox = q.value(26).toInt() != 0;
    r.Medium = text(q, 27);
    // Replaced in one step once all values are read, and before events are processed, so code
    // reached from there does not see a half-filled record.
    m_record = r;
    Services::events().processEvents();
    return true;
}

// Builds the answer from m_record after GetDVDData has filled it, so currentRecord() afterwards
// returns this row.
QString OfflineBrenvik::GetDVD(qint32 lngDVDID)
{
    ErrPair err;
    if (!GetDVDData(lngDVDID, err)) {
        logOffline(err, QStringLiteral("Function"), QStringLiteral("GetDVD"));
        return {};
    }
    const ArchivDVD &r = m_record;
    // For the columns treated as comma-separated lists. Genre and Studio go through escaped alone
    // and keep their ", " as stored.
    const auto listed = [](const QString &v) { return escaped(FixSeperatorFormat(v)); };
    QString a = XmlHead + QStringLiteral("<Brenvik>");
    a += element(QStringLiteral("Filmtitel"), escaped(r.Titel));
    a += element(QStringLiteral("FSK"), escaped(r.FSK));
    a += element(QStringLiteral("Laufzeit"), QString::number(r.Länge));
    a += element(QStringLiteral("Regie"), listed(r.Regie));
    a += element(QStringLiteral("Genre"), escaped(r.Genre));
    // Needs no escaping: GetDVDData sets it to the decimal ID or leaves it empty.
    a += element(QStringLiteral("Coverlink"), r.Cover);
    a += element(QStringLiteral("Filminhalt"), escaped(r.Inhalt));
    a += element(QStringLiteral("Originaltitel"), escaped(r.Originaltitel));
    a += element(QStringLiteral("Herstellungsland"), listed(r.Land));
    a += element(QStringLiteral("Herstellungsjahr"), escaped(r.Jahr));
    a += element(QStringLiteral("Darsteller"), listed(r.Schauspieler));
    a += element(QStringLiteral("Studio"), escaped(r.Studio));
    a += element(QStringLiteral("CDAnzahl"), QString::number(r.DVDAnzahl));
    a += element(QStringLiteral("DVDTyp"), escaped(r.DVDTyp));
    a += element(QStringLiteral("Regionalcode"), escaped(r.Regionalcode));
    a += element(QStringLiteral("Bildformate"), listed(r.Bildformate));
    a += element(QStringLiteral("Tonformate"), listed(r.Tonformate));
    a += element(QStringLiteral("Sprachen"), listed(r.Sprachen));
    a += element(QStringLiteral("Untertitel"), listed(r.Untertitel));
    a += element(QStringLiteral("Extras"), listed(r.Extras));
    a += element(QStringLiteral("EANCode"), escaped(r.EAN));
    a += element(QStringLiteral("VÖDatum"), escaped(r.DVDVö));
    a += element(QStringLiteral("Indiziert"),
                 r.Indiziert ? QStringLiteral("1") : QStringLiteral("0"));
    a +=
        element(QStringLiteral("Multibox"), r.MultiBox ? QStringLiteral("1") : QStringLiteral("0"));
    a += element(QStringLiteral("Verpackung"), escaped(r.Verpackung));
    a += element(QStringLiteral("InfoLink"), escaped(r.InfoLink));
    a += element(QStringLiteral("Mediatype"),
                 QString::number(modGlobalFunctions::GetMediaTypeFromMedium(r.Medium)));
    a += QStringLiteral("</Brenvik>");
    return a;
}

// An empty result has three causes: the query failed, there is no such row, or its Cover is NULL.
// The first is logged, the other two are not.
QByteArray OfflineBrenvik::GetDVDCover(qint32 lngDVDID)
{
    ArchiveStatement statement;
    ErrPair err;
    if (!statement.run(QStringLiteral("SELECT Cover FROM tblDVDArchivMain WHERE ID = ?"),
                       {lngDVDID}, err)) {
        logOffline(err, QStringLiteral("Function"), QStringLiteral("GetDVDCover"));
        return {};
    }
    QByteArray bytes;
    if (statement.query().next() && !statement.query().value(0).isNull())
        bytes = statement.query().value(0).toByteArray();
    Services::events().processEvents();
    return bytes;
}

namespace {

// The template's text: UTF-8 where it is valid UTF-8, else code page 1252.
QString decodeTemplate(const QByteArray &bytes, bool &utf8)
{
    // Stateless makes an incomplete sequence at the end of the bytes count as an error, not as the
    // start of a further block.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    // Can be asked only after the conversion above has run. A lone byte E4, "ä" in code page 1252,
    // followed by a plain letter is invalid UTF-8 and leads to the fallback; pure ASCII passes as
    // UTF-8.
    utf8 = !decoder.hasError();
    return utf8 ? text : Cp1252::decode(bytes);
}

// Writes the page in the encoding found by decodeTemplate, so a charset named inside the template
// still fits the result.
QByteArray encodeTemplate(const QString &text, bool utf8)
{
    if (utf8)
        return text.toUtf8();
    QByteArray bytes;
    // Encoded one character at a time, so a character that code page 1252 lacks costs a single "?"
    // and the rest of the page survives.
    for (const QChar c : text) {
        QByteArray one;
        bytes += Cp1252::encode(QString(c), one) ? one : QByteArrayLiteral("?");
    }
    return bytes;
}

} // namespace

// Works in a fixed order: load the record, read the template, fill in the fields, put the cover
// file in place, insert its path, write the page. Besides returning the path it leaves the cover
// image and the working copy on disk, both under names that the next call uses again.
QString OfflineBrenvik::GetDVDDetailView(qint32 lngDVDID)
{
    // Logs and yields the empty path, so a failed check can leave the method in a single return.
    const auto fail = [](qint32 number, const QString &description) {
        logOffline({number, description}, QStringLiteral("Function"),
                   QStringLiteral("GetDVDDetailView"));
        return QString();
    };
    ErrPair err;
    if (!GetDVDData(lngDVDID, err))
        return fail(err.lngErrNo, err.strErrDescr);

    const Brenvik::GlobalSettings &g = Brenvik::globals();
    QString workingCopy = g.g_strDVDArchivTemplateFile;
    // The page is written beside its template, for example Detail.html gives Detail.htm.
    workingCopy.replace(QStringLiteral(".html"), QStringLiteral(".htm"), Qt::CaseInsensitive);
    // A template name without ".html" would leave both paths equal, and writing the page would
    // overwrite the template, so this is refused along with an empty setting.
    if (workingCopy.isEmpty() || workingCopy == g.g_strDVDArchivTemplateFile)
        return fail(ErrFileAccess, QStringLiteral("Path/File access error (template)"));
    QFile templ(g.g_strDVDArchivTemplateFile);
    if (!templ.open(QIODevice::ReadOnly))
        return fail(ErrFileAccess, QStringLiteral("Path/File access error (") + templ.fileName() +
                                       QLatin1Char(')'));
    QByteArray templateBytes;
    // Reading is limited to TemplateBytes, and a failure here is reported as a template that is
    // too large.
    if (!BoundedRead::readAll(templ, BoundedRead::TemplateBytes, templateBytes))
        return fail(ErrFileAccess,
                    BoundedRead::tooLargeText(templ.fileName(), BoundedRead::TemplateBytes));
    bool utf8 = true;
    QString page = decodeTemplate(templateBytes, utf8);
    templ.close();
    Services::events().processEvents();

    const bool german = Brenvik::isGerman(g.g_strSearchLanguage);
    const ArchivDVD &r = m_record;
    const auto h = [](const QString &v) { return htmlEscape(v); };
    QString extras;
    // "A, B" becomes two lines, each starting with "- ". The parts are escaped singly so that the
    // line-break tags put between them stay markup. With no extras the text stays empty and no
    // lone dash appears.
    if (!r.Extras.isEmpty()) {
        QStringList parts;
        for (const QString &part : r.Extras.split(QStringLiteral(", ")))
            parts << h(part);
        extras = QStringLiteral("- ") + parts.join(QStringLiteral("<br>- "));
    }
    QStringList paragraphs;
    // Splits at CR LF pairs only; the pieces are escaped before the line-break tags join them, as
    // with the extras.
    for (const QString &part : r.Inhalt.split(QStringLiteral("\r\n")))
        paragraphs << h(part);
    // Entries are applied from top to bottom as plain substring replacements. Within one language
    // a name must therefore not be the beginning of a later one, or it would consume part of it.
    // Values are put in as they stand, so text has to be escaped here. Inhalt is last, so its text
    // is not searched for the other names in this table.
    const struct
    {
        const char16_t *german;
        const char16_t *english;
        QString value;
    } fields[] = {
        {u"$ID", u"$ID", QString::number(r.ID)},
        {u"$Titel", u"$Title", h(r.Titel)},
        {u"$Originaltitel", u"$OriginalTitle", h(r.Originaltitel)},
        {u"$FSK", u"$Rating", h(r.FSK)},
        {u"$Länge", u"$Runtime", QString::number(r.Länge)},
        {u"$Regie", u"$Direction", h(r.Regie)},
        {u"$Schauspieler", u"$Actors", h(r.Schauspieler)},
        {u"$Genre", u"$Genre", h(r.Genre)},
        {u"$Land", u"$Country", h(r.Land)},
        {u"$Jahr", u"$Year", h(r.Jahr)},
        {u"$EAN", u"$UPC", h(r.EAN)},
        {u"$DVDVö", u"$DVDRelease", h(r.DVDVö)},
        {u"$Studio", u"$Studio", h(r.Studio)},
        {u"$Bildformate", u"$VideoFormats", h(r.Bildformate)},
        {u"$Tonformate", u"$AudioFormats", h(r.Tonformate)},
        {u"$Sprachen", u"$Languages", h(r.Sprachen)},
        {u"$Untertitel", u"$Subtitles", h(r.Untertitel)},
        {u"$Extras", u"$Extras", extras},
        {u"$Indiziert", u"$Indexed", asBoolText(r.Indiziert)},
        {u"$DVDTyp", u"$DVDType", h(r.DVDTyp)},
        {u"$DVDAnzahl", u"$DVDCount", QString::number(r.DVDAnzahl)},
        {u"$Regionalcode", u"$Region", h(r.Regionalcode)},
        {u"$Verpackung", u"$Packaging", h(r.Verpackung)},
        {u"$InfoLink", u"$InfoLink", h(r.InfoLink)},
        {u"$Medium", u"$Media", h(r.Medium)},
        {u"$Inhalt", u"$Topic", paragraphs.join(QStringLiteral("<br>"))},
    };
    // The search language decides which set of names is filled. Letter case does not matter, so
    // "$TITEL" works too, but "$Title" stays in the page when the language is German.
    for (const auto &f : fields)
        page.replace(QString::fromUtf16(german ? f.german : f.english), f.value,
                     Qt::CaseInsensitive);

    const QString coverPath = g.g_strDVDArchivTemplateImagePath + QStringLiteral("/Cover.jpg");
    // The picture of the DVD shown before must go, because the existence test further down would
    // otherwise take it for the cover of this one.
    if (QFileInfo::exists(coverPath) && !QFile::remove(coverPath))
        return fail(ErrFileAccess,
                    QStringLiteral("Path/File access error (") + coverPath + QLatin1Char(')'));
    const QByteArray picture = GetDVDCover(lngDVDID);
    // A value of fewer than two bytes counts as no picture.
    if (picture.size() >= 2) {
        // The target file appears only on commit, so a failed write leaves no partial image
        // behind.
        QSaveFile cover(coverPath);
        if (!cover.open(QIODevice::WriteOnly) || cover.write(picture) != picture.size() ||
            !cover.commit())
            return fail(ErrFileAccess,
                        QStringLiteral("Path/File access error (") + coverPath + QLatin1Char(')'));
    }
    Services::events().processEvents();
    QString shownCover = coverPath;
    if (!QFileInfo::exists(coverPath)) {
        // With no picture the page points to Cover.gif instead of Cover.jpg, filled from the blank
        // image. A missing blank image or a failed copy does not stop the page from being built.
        shownCover = QString(coverPath).replace(QStringLiteral("jpg"), QStringLiteral("gif"),
                                                Qt::CaseInsensitive);
        // The language's resources folder; an installation has only one of
        // the two, so the one it has serves the other language as well.
        QString blank = AppFolders::programFolder() +
                        (german ? QStringLiteral("/Ressourcen") : QStringLiteral("/Resources")) +
                        QStringLiteral("/blank_cover.gif");
        if (!QFileInfo::exists(blank))
            blank = AppFolders::resourcesFolder() + QStringLiteral("/blank_cover.gif");
        if (QFileInfo::exists(blank)) {
            // QFile::copy does not overwrite, so the copy from an earlier call has to be removed
            // first. It also takes over the source's permissions, hence the owner's read and write
            // rights set afterwards: the blank image may be read-only.
            QFile::remove(shownCover);
            if (QFile::copy(blank, shownCover))
                QFile::setPermissions(shownCover, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    // Done after the table, because the choice between the real picture and the blank one is known
    // only now.
    page.replace(QStringLiteral("$Cover"), h(shownCover), Qt::CaseInsensitive);

    // An earlier working copy stays intact unless the new page has been written completely.
    QSaveFile out(workingCopy);
    const QByteArray bytes = encodeTemplate(page, utf8);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return fail(ErrFileAccess,
                    QStringLiteral("Path/File access error (") + workingCopy + QLatin1Char(')'));
    Services::events().processEvents();
    return workingCopy;
}
