// The HTML branch of an export run: a static site from a template set.

#include "export/export.h"
#include "platform/boundedread.h"

#include "common/columnabstractionlayer.h"
#include "common/general.h"
#include "common/localehelpers.h"
#include "export/exportdetails.h"
#include "export/exportencoding.h"
#include "export/exportfiles.h"
#include "export/exportrows.h"
#include "export/exporttemplates.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "settings/user.h"
#include "views/reportdata/reportcommon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <charconv>

namespace {

const QString Module = QStringLiteral("Export");

// The comparison ignores case, so "AUDIO" and "audio" select the same category.
bool sameKey(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The width of 2 is a minimum: 7 becomes "07", while 100 stays "100".
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Page numbers here are 1-based, so page 3 is "Index_03.html". The written files, the paging links
// and the rewritten jump links take their names from here, which keeps link and file in step. The
// previous and next placeholders build the same stem themselves, so a change of the pattern has to
// be made there too.
QString pageFile(int p)
{
    return QStringLiteral("Index_") + twoDigits(p) + QStringLiteral(".html");
}

// The tags of the engine in the catalogue's language.
struct Tags
{
    explicit Tags(bool g) : german(g) {}
    bool german;
    // The literals are read as UTF-8 because several German tags hold umlauts; read as Latin-1
    // they would not match the template text.
    QString t(const char *de, const char *en) const { return QString::fromUtf8(german ? de : en); }
};

// The sub-folders a site holds beside its pages.
const QStringList SiteFolders = {QStringLiteral("Covers"), QStringLiteral("Resources"),
                                 QStringLiteral("Details")};

// A record's ID as part of a file name.
QString idFileName(const QString &id)
{
    // Characters other than letters, digits, hyphen and underscore are dropped, so "A-12/3" gives
    // "A-123". An ID with nothing left gives "_", so the file name is not empty. Details links,
    // details pages and cover paths all use this function and must go on doing so, or the links
    // would miss their files.
    QString out;
    for (QChar c : id) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            out += c;
    }
    return out.isEmpty() ? QStringLiteral("_") : out;
}

bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The size check below has to use the encoded bytes, since the text's length in UTF-16 units
    // need not equal them. The flush brings a failed buffered write to light here, where the
    // result can still be returned.
    const QByteArray bytes = ExportEncoding::toCp1252(text);
    return f.write(bytes) == bytes.size() && f.flush();
}

// The jump letter of a title: its first character in upper case, escaped.
QString jumpLetter(const QString &title)
{
    // Working on whole code points keeps a character outside the basic plane from being cut into
    // half a surrogate pair. The upper case can be longer than the one character taken: "ä" gives
    // "Ä", but "ß" gives "SS".
    const QList<uint> cps = title.toUcs4();
    if (cps.isEmpty())
        return QString();
    return ExportEncoding::htmlEscaped(
        QString::fromUcs4(reinterpret_cast<const char32_t *>(cps.constData()), 1).toUpper());
}

// Accepts a length as "h:m:s" text or as a plain number of seconds: "01:02:03" gives 3600 + 120 +
// 3 = 3723, and 245 stays 245. Text that has neither form converts to 0.
qint32 secondsOfTime(const QVariant &v)
{
    const QStringList parts = v.toString().split(QLatin1Char(':'));
    if (parts.size() == 3)
        return parts.at(0).toInt() * 3600 + parts.at(1).toInt() * 60 + parts.at(2).toInt();
    return v.toInt();
}

// The counterpart of writeText for content that is already encoded. The conditions run from left
// to right, so nothing is written unless the open succeeded, and a short write counts as failure.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() &&
           f.flush();
}

// A template split at its tags: literal bytes (tag -1) or one tag with the
// text it was written as.
struct TemplatePiece
{
    // Callers number their tags from 0, so a negative value marks a literal without clashing with
    // any of them.
    int tag = -1;
    QByteArray text; // Windows-1252 bytes
};

// Splits once so that the row and page loops only append ready bytes instead of searching the
// template again. With the tag "$X" numbered 1, "a$Xb" becomes {-1, "a"}, {1, "$X"}, {-1, "b"}.
// Empty text gives an empty list.
QList<TemplatePiece> splitTemplate(const QString &text, const QList<QPair<QString, int>> &tagList)
{
    QList<TemplatePiece> pieces;
    qsizetype from = 0;
    for (;;) {
        qsizetype best = -1;
        int which = -1;
        for (int i = 0; i < tagList.size(); ++i) {
            // An empty tag would match at the current position with length 0, and the outer loop
            // would not move on.
            if (tagList.at(i).first.isEmpty())
                continue;
            const qsizetype at = text.indexOf(tagList.at(i).first, from, Qt::CaseInsensitive);
            // The leftmost match wins. The strict comparison means that of two tags starting at
            // the same place the one listed first is taken, so a tag that is the beginning of
            // another belongs after it in the list.
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                which = i;
            }
        }
        if (best < 0)
            break;
        // Literal text is added only when there is some, so two adjacent tags leave no empty piece
        // between them.
        if (best > from)
            pieces.append({-1, ExportEncoding::toCp1252(text.mid(from, best - from))});
        const qsizetype length = tagList.at(which).first.size();
        // The text is taken from the template and not from the tag list, because matching ignores
        // case. A caller that puts the tag back unchanged thus restores its original spelling.
        pieces.append({tagList.at(which).second, ExportEncoding::toCp1252(text.mid(best, length))});
        from = best + length;
    }
    if (from < text.size())
        pieces.append({-1, ExportEncoding::toCp1252(text.mid(from))});
    return pieces;
}

// One cell of the dynamic layout, escaped and in Windows-1252.
void appendCell(QByteArray &out, const ExportRows &rows, int j, int role, const QString &id,
                const QLocale &locale, const QString &category, int filmFormat)
{
    // These values repeat the order of the Role enumeration in Export2HTML, whose values arrive
    // here as a plain int. Both lists have to be changed together.
    enum { Plain, SongLength, FilmLength, TitleLink };
    const ExportRows::Kind kind = rows.kind(j);
    // Null is handled before the role, so a null title gets no link and a null length is not shown
    // as a zero time.
    if (kind == ExportRows::Kind::Null) {
        out += "&nbsp;";
        return;
    }
    auto appendText = [&out](const QString &text) {
        ExportEncoding::appendHtmlFromUtf8(out, text.toUtf8());
    };
    switch (role) {
    // Song lengths may be stored as time text or as a number, hence the conversion to seconds;
    // film lengths are read directly as a number. Both cases return, because the formatted time
    // replaces the raw value written further down.
    case SongLength:
        appendText(GetTimeFromLong(secondsOfTime(rows.value(j)), g_objUser->AudioOutputTimeFormat(),
                                   category, true, false));
        return;
    case FilmLength:
        appendText(GetTimeFromLong(rows.value(j).toInt(), filmFormat, category, true, false));
        return;
    // Only the opening half of the link is written here. The break leads on to the value itself,
    // and the end of the function closes the link under the same condition.
    case TitleLink:
        out += "<a href='Details/";
        out += ExportEncoding::toCp1252(idFileName(id));
        out += ".html' target='_blank'>";
        break;
    default:
        break;
    }
    switch (kind) {
    case ExportRows::Kind::Integer: {
        // A 64-bit integer needs at most 20 characters with its sign, so the buffer is large
        // enough. No terminator is needed, since the append below is given the length.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, rows.integer(j)).ptr;
        out.append(digits, end - digits);
        break;
    }
    case ExportRows::Kind::Real:
        // Real numbers follow the passed locale, for instance in their decimal separator, whereas
        // the integers above are written as bare digits without grouping.
        appendText(locale.toString(rows.real(j)));
        break;
    default:
        // The field's UTF-8 bytes go straight to the escaping encoder, which saves building a
        // QString for each text cell.
        ExportEncoding::appendHtmlFromUtf8(out, rows.bytes(j));
    }
    if (role == TitleLink)
        out += "</a>";
}

} // namespace

// Builds the links for page p of P, with the current page as a bare number: p = 2 and P = 3 gives
// a link 1, the plain 2 and a link 3, separated by " | ". A P below 1 gives an empty string.
// Export2HTML builds the same markup as bytes for its own pages, so the two have to stay alike.
QString Export::CreatePagingLinks(int p, int P)
{
    QString out;
    for (int i = 1; i <= P; ++i) {
        if (i == p)
            out += QString::number(i);
        else
            out += QStringLiteral("<a href='") + pageFile(i) + QStringLiteral("' target='_self'>") +
                   QString::number(i) + QStringLiteral("</a>");
        if (i < P)
            out += QStringLiteral(" | ");
    }
    return out;
}

// Removes the first section together with both of its markers: "a<X>b</X>c" becomes "ac". If
// either marker is missing the text comes back unchanged, so a template without the section is
// valid input.
QString Export::cutSection(const QString &text, const QString &open, const QString &close)
{
    const qsizetype a = text.indexOf(open, 0, Qt::CaseInsensitive);
    if (a < 0)
        return text;
    // The search starts behind the opening marker, so a closing marker that stands earlier in the
    // text is not paired with it.
    const qsizetype b = text.indexOf(close, a + open.size(), Qt::CaseInsensitive);
    if (b < 0)
        return text;
    return text.left(a) + text.mid(b + close.size());
}

// A section that stays loses its two markers: they are the engine's, not
// HTML, and a page holding them (German ones with umlauts above all) is
// not valid HTML.
static QString keepSection(QString text, const QString &open, const QString &close)
{
    // The parameter is a copy, so the caller's text stays intact. Unlike cutSection, this works on
    // all occurrences and does not need the markers to form a pair.
    text.remove(open, Qt::CaseInsensitive);
    text.remove(close, Qt::CaseInsensitive);
    return text;
}

// Loads one part of the chosen template set. Both failures are logged and give an empty string,
// but only a refused read is also reported through refused. A part that cannot be opened therefore
// leaves the export running with empty text, while a refused one lets the caller stop.
QString Export::LoadHTMLTemplateFile(const QString &strCallingSource, const QString &strFileName,
                                     QString *refused)
{
    const QString folder =
        ExportTemplates::setFolder(strCallingSource, ExportTemplates::chosen(strCallingSource));
    QFile f(folder + QLatin1Char('/') + strFileName);
    // Without a folder the path would be "/" plus the file name and point at the root of the file
    // system, so the empty folder is ruled out before the open is tried.
    if (folder.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        Krondel::logError(53, Krondel::errorText(QStringLiteral("File not found: ") + f.fileName(),
                                                 Module, QStringLiteral("Function"),
                                                 QStringLiteral("LoadHTMLTemplateFile")));
        return QString();
    }
    QByteArray bytes;
    if (!BoundedRead::readAll(f, BoundedRead::TemplateBytes, bytes)) {
        const QString why = BoundedRead::tooLargeText(f.fileName(), BoundedRead::TemplateBytes);
        Krondel::logError(7, Krondel::errorText(why, Module, QStringLiteral("Function"),
                                                QStringLiteral("LoadHTMLTemplateFile")));
        // The first refusal is kept. The caller loads several parts with the same string and
        // reports one message at the end, and refused may also be null when a caller does not need
        // the reason.
        if (refused && refused->isEmpty())
            *refused = why;
        return QString();
    }
    // Template files are Windows-1252, the same encoding the pages are written in.
    return ExportEncoding::fromCp1252(bytes);
}

// Reads whether the template set wants the dynamic column layout. Problems are logged and not
// returned, and the answer is then false, which selects the fixed row.
void Export::LoadHTMLTemplateConfig(const QString &strCallingSource, bool &blnDynamicColumns)
{
    blnDynamicColumns = false;
    ExportTemplates::Config config;
    QString error;
    bool value = false;
    if (!config.load(ExportTemplates::configFile(strCallingSource,
                                                 ExportTemplates::chosen(strCallingSource)),
                     error)) {
        error = GetString(62681, QStringLiteral("Es ist ein Fehler beim Lesen der Template-Config "
                                                "aufgetreten.")) +
                QStringLiteral(" ") + error;
        Krondel::logError(12345, Krondel::errorText(error, Module, QStringLiteral("Sub"),
                                                    QStringLiteral("LoadHTMLTemplateConfig")));
        return;
    }
    // The flag has a German and an English key. It is read into a local, so the caller's variable
    // changes only after a successful read.
    if (!config.flag(QStringLiteral("DynamischeSpalten"), QStringLiteral("DynamicColumns"),
                     ReportData::isGerman(), value, error)) {
        Krondel::logError(12345, Krondel::errorText(error, Module, QStringLiteral("Sub"),
                                                    QStringLiteral("LoadHTMLTemplateConfig")));
        return;
    }
    blnDynamicColumns = value;
}

// Builds the whole site in a separate folder and swaps it in at the end, so a failure while
// building leaves the old pages in place. Rows are written in one pass into one body per page;
// heads and feet follow because they need the final counts. Success returns true with strFileName
// set to the first page. Giving up the folder choice also returns true, but with strFileName
// empty, so callers have to check the name as well.
bool Export::Export2HTML(QSqlQuery &rsData, QString &strFileName, const QString &strCallingSource,
                         ErrPair &err, const QString &strSQLFilter)
{
    Q_UNUSED(strSQLFilter)
    const QString procedure = QStringLiteral("Export2HTML");
    const Tags tags(ReportData::isGerman());
    using ExportEncoding::htmlEscaped;

    // 1. The output folder.
    QString F;
    // Repeats until the user picks a folder with nothing to replace, agrees to overwrite, or gives
    // up. Declining to overwrite falls out of the bottom of the loop and opens the folder dialog
    // again.
    for (;;) {
        F = General().BrowseForFolder(
            m_owner,
            GetString(62673,
                      QStringLiteral("Bitte wählen Sie den Ausgabeordner für die Exportdateien")),
            QString(), AppFolders::FileKind::WebExport);
        if (F.isEmpty()) {
            const auto again = Services::messages().show(
                MessageService::join(
                    {GetString(62674, QStringLiteral("Sie haben keinen Ausgabeordner für die "
                                                     "Exportdateien gewählt.")),
                     QString(),
                     GetString(62675, QStringLiteral("Wollen Sie nun einen Ordner auswählen?"))}),
                MessageService::Icon::Question, MessageService::Buttons::YesNo);
            if (again == MessageService::Answer::Yes)
                continue;
            Services::messages().show(
                GetString(62676, QStringLiteral("Sie haben keinen Ausgabeorder gewählt. Der "
                                                "Export wird nun abgebrochen.")),
                MessageService::Icon::Information);
            // The empty name is what tells this cancel apart from a finished export, as both
            // return true.
            strFileName.clear();
            return true;
        }
        // Trailing slashes go so that later paths join cleanly: "/a//" becomes "/a". The size
        // check keeps the root "/" from becoming empty.
        while (F.size() > 1 && F.endsWith(QLatin1Char('/')))
            F.chop(1);
        // Everything the export replaces is counted: the pages and other
        // files, and the three folders of a site.
        const QDir dir(F);
        QStringList replaced;
        for (const QString &sub : SiteFolders) {
            if (QFileInfo(dir.filePath(sub)).isDir())
                replaced << sub;
        }
        // Hidden and system files count as well, so a folder that merely looks empty still leads
        // to the question. Other sub-folders than those of a site do not.
        const bool hasFiles = !dir.entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty();
        if (!hasFiles && replaced.isEmpty())
            break;
        QStringList parts = {GetString(
            62677, QStringLiteral("In dem gewählten Ausgabeordner befinden Sie bereits Dateien."))};
        if (!replaced.isEmpty())
            parts << GetString(62700, QStringLiteral("Ersetzt werden auch die Ordner: ")) +
                         replaced.join(QStringLiteral(", "));
        parts << QString() << GetString(62678, QStringLiteral("Wollen Sie diese überschreiben?"));
        if (Services::messages().show(MessageService::join(parts), MessageService::Icon::Question,
                                      MessageService::Buttons::YesNo) ==
            MessageService::Answer::Yes)
            break;
    }

    // 2. and 3. The template set and the details pages. A part over the
    // size a template may have ends the export before anything is built.
    QString refused;
    const bool audio = sameKey(strCallingSource, "Audio");
    const bool video = sameKey(strCallingSource, "Video");
    const QString listHeader =
        LoadHTMLTemplateFile(strCallingSource, QStringLiteral("List_Header.html"), &refused);
    const QString listRow =
        LoadHTMLTemplateFile(strCallingSource, QStringLiteral("List_Row.html"), &refused);
    const QString listFooter =
        LoadHTMLTemplateFile(strCallingSource, QStringLiteral("List_Footer.html"), &refused);
    bool dynamic = false;
    LoadHTMLTemplateConfig(strCallingSource, dynamic);
    // The CD list exists for audio only. It overrules the template set's dynamic flag, so it has
    // to be decided after the configuration is read and before the dynamic parts are loaded.
    const bool cdList = audio && g_objUser->ExportHTMLCDPrint();
    if (cdList)
        dynamic = false; // a CD list always uses the fixed row
    QString headerRow, headerRowElement, rowElement;
    // These parts are loaded only when they are used; otherwise a set made for fixed rows would
    // log missing files on each export.
    if (dynamic) {
        headerRow = LoadHTMLTemplateFile(strCallingSource, QStringLiteral("List_Header_Row.html"),
                                         &refused);
        headerRowElement = LoadHTMLTemplateFile(
            strCallingSource, QStringLiteral("List_Header_Row_Element.html"), &refused);
        rowElement = LoadHTMLTemplateFile(strCallingSource, QStringLiteral("List_Row_Element.html"),
                                          &refused);
    }
    // Audio details pages exist only for a CD list: the songs of each CD.
    bool details = false;
    QString detailsHeader, detailsRow, detailsFooter, detailsPage;
    if (audio && cdList && g_objUser->ExportHTMLCDPrintDetails()) {
        details = true;
        detailsHeader = LoadHTMLTemplateFile(
            strCallingSource, QStringLiteral("Details/Details_Header.html"), &refused);
        detailsRow = LoadHTMLTemplateFile(strCallingSource,
                                          QStringLiteral("Details/Details_Row.html"), &refused);
        detailsFooter = LoadHTMLTemplateFile(
            strCallingSource, QStringLiteral("Details/Details_Footer.html"), &refused);
    } else if (!audio && g_objUser->ExportHTMLDVDDetails()) {
        details = true;
        detailsPage = LoadHTMLTemplateFile(strCallingSource,
                                           QStringLiteral("Details/Details_Page.html"), &refused);
    }
    // One check after all the loads covers every part, since each call hands over the same string.
    // Nothing has been created on disk at this point.
    if (!refused.isEmpty())
        return fail(err, 7, refused, procedure);

    // 4. to 6. The progress counts the category's rows; the rows really
    // exported decide the count and the pages.
    const qint32 counted = countRows(strCallingSource, strSQLFilter);
    const bool paging = g_objUser->ExportHTMLPaging();
    const int perPage = g_objUser->ExportHTMLPagingElements();
    // The page of a row is its index divided by this number, so zero would be a division by zero.
    // Without paging the value is not used and may be anything.
    if (paging && perPage < 1)
        return fail(err, 12346,
                    GetString(62701, QStringLiteral("Die Anzahl der Datensätze pro Seite muss "
                                                    "mindestens 1 sein.")),
                    procedure);
    const bool fastJump = g_objUser->ExportHTMLFastJump();
    showProgress(GetString(62679, QStringLiteral("Exportieren")),
                 GetString(62680, QStringLiteral(" von ")), counted);
    // Pending events are handled once here, so the progress display can appear before the longer
    // work starts.
    Services::events().processEvents();

    // 7. A swap that an earlier run left halfway is completed first; the
    // site is then built in a folder of its own beside the old one.
    SiteSwap::finish(F);
    // Until setAutoRemove is switched off near the end, the build folder belongs to this object,
    // and the early returns below need no clean-up of their own.
    SiteSwap::BuildFolder build(F);
    if (!build.isValid())
        return fail(err, 75, build.errorString(), procedure);
    const QString T = build.path();
    const QString setFolder =
        ExportTemplates::setFolder(strCallingSource, ExportTemplates::chosen(strCallingSource));
    const QString startPage = AppFolders::resourcesFolder() + QStringLiteral("/index.html");
    if (QFileInfo::exists(startPage))
        QFile::copy(startPage, T + QStringLiteral("/index.html"));
    // Cover paths are handed out only by the ask function, which serves the fixed rows and the
    // details pages. A dynamic list without details therefore needs no Covers folder.
    if (!dynamic || details)
        QDir().mkpath(T + QStringLiteral("/Covers"));
    // An empty set folder would turn the source into "/Resources" at the root of the file system.
    if (!setFolder.isEmpty())
        ExportFiles::copyFolder(setFolder + QStringLiteral("/Resources"),
                                T + QStringLiteral("/Resources"));
    if (details) {
        // Opening a file for writing does not create its folder, so this must exist before the row
        // loop writes the first details page.
        QDir().mkpath(T + QStringLiteral("/Details"));
        if (!setFolder.isEmpty())
            ExportFiles::copyFolder(setFolder + QStringLiteral("/Details/Resources"),
                                    T + QStringLiteral("/Details/Resources"));
    }

    // What each column is, decided once: the title column gives the jump
    // letters, the two lengths are shown as times, the title links to the
    // details page.
    const QSqlRecord rec = rsData.record();
    const int fields = rec.count();
    const QString titleColumn =
        audio ? VirtualColumnName(QStringLiteral("Songtitel"), QStringLiteral("Audio"))
              : VirtualColumnName(QStringLiteral("Filmtitel"), QStringLiteral("Video"));
    const QString songLength =
        VirtualColumnName(QStringLiteral("Songlänge"), QStringLiteral("Audio"));
    const QString filmLength =
        VirtualColumnName(QStringLiteral("Filmlänge"), QStringLiteral("Video"));
    const QString songTitle =
        VirtualColumnName(QStringLiteral("Songtitel"), QStringLiteral("Audio"));
    const QString filmTitle =
        VirtualColumnName(QStringLiteral("Filmtitel"), QStringLiteral("Video"));
    enum Role { Plain, SongLength, FilmLength, TitleLink };
    // Every column starts as Plain, and only a match below changes that. The values are passed to
    // appendCell as int.
    QList<Role> roles(fields, Plain);
    // Stays -1 when the query has no title column; the row loop then leaves the jump tags alone.
    int titleIndex = -1;
    // Column 0 is the record's ID. It names files and is not shown, so the loops over visible
    // columns begin at 1.
    for (int j = 1; j < fields; ++j) {
        const QString name = rec.fieldName(j);
        // The first matching column wins if the name occurs more than once.
        if (titleIndex < 0 && name.compare(titleColumn, Qt::CaseInsensitive) == 0)
            titleIndex = j;
        if (name.compare(songLength, Qt::CaseInsensitive) == 0)
            roles[j] = SongLength;
        else if (name.compare(filmLength, Qt::CaseInsensitive) == 0)
            roles[j] = FilmLength;
        else if (details && (name.compare(songTitle, Qt::CaseInsensitive) == 0 ||
                             name.compare(filmTitle, Qt::CaseInsensitive) == 0))
            roles[j] = TitleLink;
    }
    const int filmFormat =
        video ? g_objUser->VideoOutputTimeFormat() : g_objUser->DVDArchivOutputTimeFormat();

    // Has the details handler fill one template part for a record, and passes the path of that
    // record's cover inside the build folder. Without a handler the answer is an empty string.
    auto ask = [&](const QString &id, const QString &part, bool isDetails, bool isCdList) {
        // Every request starts empty: a handler that fails gives an empty
        // part, never the previous record's.
        QString answer;
        if (m_details)
            m_details->ReplaceDetails(id, part, answer,
                                      T + QStringLiteral("/Covers/") + idFileName(id) +
                                          QStringLiteral(".jpg"),
                                      isDetails, isCdList);
        return answer;
    };

    const QString quickOpen = tags.t("<Schnellsprungleiste>", "<QuickAccessBar>");
    const QString quickClose = tags.t("</Schnellsprungleiste>", "</QuickAccessBar>");
    const QString browseOpen = tags.t("<Blätternleiste>", "<BrowseBar>");
    const QString browseClose = tags.t("</Blätternleiste>", "</BrowseBar>");
    const QString linkTag = tags.t("<SchnellsprungLink />", "<QuickAccessLink />");
    const QString linkIdTag = tags.t("<SchnellsprungLinkID />", "<QuickAccessLinkID />");

    // The column headings of the dynamic layout.
    QString headings;
    if (dynamic) {
        QString elements;
        // Repeats the heading element for each visible column: a query of ID, title and length
        // gives two headings. Titles are escaped before they go into the template.
        for (int j = 1; j < fields; ++j) {
            QString e = headerRowElement;
            e.replace(tags.t("$Spaltentitel", "$ColumnTitle"),
                      ReportData::htmlText(rec.fieldName(j)), Qt::CaseInsensitive);
            elements += QStringLiteral("\r\n") + e;
        }
        headings = headerRow;
        // The joined elements replace the placeholder in the surrounding heading row. A row
        // without the placeholder stays as it is and shows no column titles.
        headings.replace(QStringLiteral("<Header_Row_Element />"), elements, Qt::CaseInsensitive);
    }

    // The row parts of the dynamic layout, split once at their tags.
    enum Tag { Cells, Value, Link, LinkId };
    // The jump tags may stand in the row or in the cell template, so both lists look for them. The
    // pieces are used by the dynamic branch only; fixed rows go through the handler as text.
    const QList<TemplatePiece> rowPieces = splitTemplate(
        listRow,
        {{QStringLiteral("<List_Row_Element />"), Cells}, {linkTag, Link}, {linkIdTag, LinkId}});
    const QList<TemplatePiece> cellPieces = splitTemplate(
        rowElement,
        {{tags.t("$Spaltenwert", "$ColumnValue"), Value}, {linkTag, Link}, {linkIdTag, LinkId}});

    // 8. and 9. One pass over the rows writes the rows of every page into
    // that page's body, and the details pages; the heads and feet, which
    // need the count, follow when the rows are known.
    ExportRows rows(rsData);
    // Indexed from 0, while file names and the jumpPage values count from 1.
    QList<QByteArray> bodies;
    QStringList jumpOrder;
    // Maps a letter to the first page it occurs on. It is filled only with paging and supplies the
    // targets for the links in the page head.
    QHash<QString, int> jumpPage;
    QSet<QString> anchored; // one anchor per letter and page
    // Remembers the escaped upper-case form by the title's first code point, so rows that begin
    // alike do not repeat the conversion.
    QHash<char32_t, QString> letters;
    const QLocale locale;
    PumpThrottle pump;
    qint32 N = 0;
    bool aborted = false;

    auto letterOf = [&](int column) -> QString {
        if (rows.kind(column) == ExportRows::Kind::Null)
            return QString();
        // No UTF-8 character is longer than 4 bytes, so the first 4 are enough for the first code
        // point. A following character may be cut by this, which does no harm because only the
        // first one is used. Other kinds of value go through their text form.
        const QString first = rows.kind(column) == ExportRows::Kind::Text
                                  ? QString::fromUtf8(rows.bytes(column).first(
                                        qMin<qsizetype>(rows.bytes(column).size(), 4)))
                                  : rows.value(column).toString();
        const QList<uint> cps = first.toUcs4();
        if (cps.isEmpty())
            return QString();
        const char32_t c = cps.first();
        auto it = letters.constFind(c);
        if (it == letters.constEnd())
            it = letters.insert(c, jumpLetter(QString::fromUcs4(&c, 1)));
        return *it;
    };

    // The body runs before the first advance, so the first row must already be current when the
    // loop starts.
    do {
        // The step is given the 1-based number of the coming row. A cancel leaves before anything
        // of that row is written, so N counts finished rows only.
        if (!step(N + 1)) {
            aborted = true;
            break;
        }
        // N is still the 0-based index of this row: with 50 rows per page, row 49 falls on page 0
        // and row 50 on page 1.
        const int page = paging ? N / perPage : 0;
        // Reached on the first row of each page. Anchors work per file, so a letter that continues
        // from the previous page must get a fresh one here.
        if (page >= bodies.size()) {
            bodies.resize(page + 1);
            anchored.clear();
        }
        // The reference stays valid for this pass, because the list is resized only above, before
        // it is taken.
        QByteArray &body = bodies[page];
        const ExportRows::Kind idKind = rows.kind(0);
        const QString id = idKind == ExportRows::Kind::Integer ? QString::number(rows.integer(0))
                                                               : rows.value(0).toString();

        // The jump anchor of the row: the first row of a letter on a page
        // carries it; without a title column the tags stay as they are.
        enum { KeepTags, Anchor, RemoveTags } jump = fastJump ? KeepTags : RemoveTags;
        QString letter;
        if (fastJump && titleIndex > 0) {
            letter = letterOf(titleIndex);
            // A null or empty title has no letter, and a letter already anchored on this page
            // needs no second anchor; both cases drop the tags from the row.
            if (!letter.isEmpty() && !anchored.contains(letter)) {
                anchored.insert(letter);
                jump = Anchor;
                // Without paging the head's "#A" links already point into the one page, so no page
                // numbers are recorded.
                if (paging && !jumpPage.contains(letter)) {
                    jumpPage.insert(letter, page + 1);
                    jumpOrder << letter;
                }
            } else {
                jump = RemoveTags;
            }
        }
        // Takes the two jump tags only: Link becomes a named anchor and LinkId an id attribute for
        // an element the template opens itself. With RemoveTags neither branch applies and the tag
        // vanishes. The letter was escaped when it was formed, so it is only encoded here.
        auto appendJump = [&](const TemplatePiece &piece) {
            if (jump == Anchor)
                body += piece.tag == Link
                            ? "<a name='" + ExportEncoding::toCp1252(letter) + "'></a>"
                            : "id='" + ExportEncoding::toCp1252(letter) + '\'';
            else if (jump == KeepTags)
                body += piece.text;
        };

        if (dynamic) {
            // Walks the prepared pieces in template order, so literals, cells and jump tags land
            // in the body where the template has them. At the cells tag the whole cell template is
            // repeated per visible column.
            for (const TemplatePiece &piece : rowPieces) {
                if (piece.tag < 0) {
                    body += piece.text;
                } else if (piece.tag == Cells) {
                    for (int j = 1; j < fields; ++j) {
                        body += "\r\n";
                        for (const TemplatePiece &cell : cellPieces) {
                            if (cell.tag < 0)
                                body += cell.text;
                            else if (cell.tag == Value)
                                appendCell(body, rows, j, roles.at(j), id, locale, strCallingSource,
                                           filmFormat);
                            else
                                appendJump(cell);
                        }
                    }
                } else {
                    appendJump(piece);
                }
            }
        } else {
            // The handler fills the fixed row first, and the jump tags are resolved in its answer.
            // They take effect only where the answer still contains them.
            QString row = ask(id, listRow, false, cdList);
            if (jump == Anchor) {
                row.replace(linkTag,
                            QStringLiteral("<a name='") + letter + QStringLiteral("'></a>"),
                            Qt::CaseInsensitive);
                row.replace(linkIdTag, QStringLiteral("id='") + letter + QLatin1Char('\''),
                            Qt::CaseInsensitive);
            } else if (jump == RemoveTags) {
                // Tags of rows without an anchor have to go, as they are not HTML. In the KeepTags
                // case neither branch runs and the row stays as the handler returned it.
                row.remove(linkTag, Qt::CaseInsensitive);
                row.remove(linkIdTag, Qt::CaseInsensitive);
            }
            ExportEncoding::appendCp1252(body, row);
        }

        if (details) {
            QString detailsText;
            // The CD page is made of three parts: the header is filled as a details part, the row
            // additionally as a CD list, and the footer is used as loaded without asking the
            // handler.
            if (cdList) {
                detailsText = ask(id, detailsHeader, true, false);
                detailsText += QStringLiteral("\r\n") + ask(id, detailsRow, true, true);
                detailsText += QStringLiteral("\r\n") + detailsFooter;
            } else {
                detailsText = ask(id, detailsPage, true, false);
                const QString open = tags.t("<PersönlicheDetails>", "<PersonalDetails>");
                const QString close = tags.t("</PersönlicheDetails>", "</PersonalDetails>");
                // The setting decides whether the personal section stays without its markers or is
                // cut out with its content. This runs on the handler's answer, so values already
                // filled into the section are removed with it.
                detailsText = g_objUser->ExportHTMLDVDPersonalDetails()
                                  ? keepSection(detailsText, open, close)
                                  : cutSection(detailsText, open, close);
            }
            if (!writeText(T + QStringLiteral("/Details/") + idFileName(id) +
                               QStringLiteral(".html"),
                           detailsText))
                return fail(err, 75, QStringLiteral("Cannot write a details page"), procedure);
        }
        // Counted only after the row and its details page are complete, so the total shown in the
        // head matches what was written.
        ++N;
        pump.step();
    } while (rows.advance());
    // The loop ends both at the last row and on a read error, and only this check tells them
    // apart. Without it a partial list would replace the old site as if it were complete.
    if (!rows.ok())
        return fail(err, 3001, rows.errorText(), procedure);

    // A cancel keeps the rows written so far: the site holds their pages,
    // counted and linked as a whole of their own.
    Q_UNUSED(aborted)
    const int P = paging ? int(qMax(N - 1, 0) / perPage) + 1 : 1;
    // Makes the list match the page count, which is at least 1, so an export without rows still
    // gets one page with an empty body. With 50 per page, 100 rows give 99 / 50 + 1 = 2 pages and
    // 101 rows give 3.
    bodies.resize(P);

    // The head and foot are the same on every page but for the paging
    // placeholders: they are prepared once and split at those.
    enum PageTag { CurrentPage, TotalPages, Navigation, PreviousPage, NextPage };
    const QList<QPair<QString, int>> pageTags = {
        {tags.t("$AktuelleSeite", "$CurrentPage"), CurrentPage},
        {tags.t("$SeitenGesamt", "$TotalPages"), TotalPages},
        {tags.t("$SeitenNavigation", "$PageNavigation"), Navigation},
        {tags.t("$LetzteSeite", "$PreviousPage"), PreviousPage},
        {tags.t("$NächsteSeite", "$NextPage"), NextPage}};
    QString head = listHeader;
    head = fastJump ? keepSection(head, quickOpen, quickClose)
                    : cutSection(head, quickOpen, quickClose);
    head = paging ? keepSection(head, browseOpen, browseClose)
                  : cutSection(head, browseOpen, browseClose);
    // Uses the rows really exported and not the number counted for the progress, which differs
    // after a cancel.
    head.replace(tags.t("$DatensätzeGesamt", "$TotalRecords"), QString::number(N),
                 Qt::CaseInsensitive);
    // Turns the link to "#A" into one to "Index_03.html#A" when A first occurs on page 3. The list
    // is empty without paging, and a letter the head has no link for is skipped.
    for (const QString &letter : std::as_const(jumpOrder)) {
        const QString from = QStringLiteral("<a href=\"#") + letter + QStringLiteral("\">");
        const qsizetype at = head.indexOf(from, 0, Qt::CaseInsensitive);
        if (at >= 0)
            head.replace(at, from.size(),
                         QStringLiteral("<a href=\"") + pageFile(jumpPage.value(letter)) +
                             QLatin1Char('#') + letter + QStringLiteral("\">"));
    }
    QString foot = listFooter;
    foot = paging ? keepSection(foot, browseOpen, browseClose)
                  : cutSection(foot, browseOpen, browseClose);
    // Without paging the text becomes a single literal piece, so page placeholders that stand
    // outside the cut section are not replaced.
    const QList<TemplatePiece> headPieces =
        paging ? splitTemplate(head, pageTags)
               : QList<TemplatePiece>{{-1, ExportEncoding::toCp1252(head)}};
    const QList<TemplatePiece> footPieces =
        paging ? splitTemplate(foot, pageTags)
               : QList<TemplatePiece>{{-1, ExportEncoding::toCp1252(foot)}};
    // The page navigation links every page but the current one: all links
    // are written once, and each page takes them with its own number
    // instead of its link.
    QByteArray links;
    // One entry more than there are pages, so that both lists can be indexed by the 1-based page
    // number; entry 0 is not used.
    QList<qsizetype> linkFrom(P + 1), linkTo(P + 1);
    for (int i = 1; i <= P && paging; ++i) {
        // The two offsets enclose the link without its separator. The link to page 1 is 44 bytes
        // long and the separator 3, so page 1 spans 0 to 44 and page 2 spans 47 to 91.
        linkFrom[i] = links.size();
        links += "<a href='" + pageFile(i).toLatin1() + "' target='_self'>" +
                 QByteArray::number(i) + "</a>";
        linkTo[i] = links.size();
        if (i < P)
            links += " | ";
    }
    auto appendPieces = [&](QByteArray &page, const QList<TemplatePiece> &pieces, int p) {
        for (const TemplatePiece &piece : pieces) {
            switch (piece.tag) {
            case CurrentPage:
                page += QByteArray::number(p);
                break;
            case TotalPages:
                page += QByteArray::number(P);
                break;
            case Navigation:
                // Copies everything before the page's own link, then its bare number, then
                // everything after the link. For page 2 of 3 this gives link 1, the plain 2 and
                // link 3, with the separators kept from the shared text.
                page.append(links.constData(), linkFrom[p]);
                page += QByteArray::number(p);
                page.append(links.constData() + linkTo[p], links.size() - linkTo[p]);
                break;
            case PreviousPage:
                // Browsing wraps around: the first page leads back to the last, and the last one
                // on to page 1. Only the stem of the file name is written, so the template has to
                // supply the ".html".
                page += "Index_" + twoDigits(p == 1 ? P : p - 1).toLatin1();
                break;
            case NextPage:
                page += p == P ? QByteArray("Index_01") : "Index_" + twoDigits(p + 1).toLatin1();
                break;
            default:
                // Literal pieces carry tag -1, which matches none of the cases above, and so
                // arrive here.
                page += piece.text;
            }
        }
    };
    // Empty for the fixed layout, where the list header has to bring any column titles itself.
    const QByteArray headingBytes = ExportEncoding::toCp1252(headings);
    QByteArray page;
    for (int p = 1; p <= P; ++p) {
        page.clear();
        appendPieces(page, headPieces, p);
        page += headingBytes;
        page += bodies.at(p - 1);
        appendPieces(page, footPieces, p);
        // The rows are now copied into the page, so their memory is released before the next page
        // is put together.
        bodies[p - 1] = QByteArray();
        if (!writeBytes(T + QLatin1Char('/') + pageFile(p), page))
            return fail(err, 75, QStringLiteral("Cannot write ") + pageFile(p), procedure);
        pump.step();
    }

    // 10. The complete site takes the place of the old one.
    // From here the build folder belongs to the swap: when the swap stops
    // halfway its journal needs the folder to complete it later.
    build.setAutoRemove(false);
    QString error;
    if (!SiteSwap::swap(F, T, SiteFolders, error)) {
        // A journal in the output folder means the swap stopped halfway, and the next export into
        // that folder completes it from the build folder. Without a journal there is nothing to
        // complete, so the build folder is deleted by hand, its automatic removal being off by
        // now.
        if (!QFileInfo::exists(QDir(F).filePath(SiteSwap::JournalName)))
            QDir(T).removeRecursively();
        return fail(err, 75,
                    QStringLiteral("The site could not be moved into ") + F + QStringLiteral(": ") +
                        error,
                    procedure);
    }
    // The caller gets the first list page, Index_01.html, and not the start page index.html, which
    // is copied only when the resources hold one.
    strFileName = QDir(F).filePath(pageFile(1));
    return true;
}
