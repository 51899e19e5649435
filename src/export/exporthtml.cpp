// The HTML branch of an export run: a static site from a template set.

#include "export/export.h"

#include "common/columnabstractionlayer.h"
#include "common/general.h"
#include "common/localehelpers.h"
#include "export/exportdetails.h"
#include "export/exportencoding.h"
#include "export/exportfiles.h"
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

namespace {

const QString Module = QStringLiteral("Export");

bool sameKey(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString pageFile(int p)
{
    return QStringLiteral("Index_") + twoDigits(p) + QStringLiteral(".html");
}

// The tags of the engine in the catalogue's language.
struct Tags
{
    explicit Tags(bool g) : german(g) {}
    bool german;
    QString t(const char *de, const char *en) const { return QString::fromUtf8(german ? de : en); }
};

// The sub-folders a site holds beside its pages.
const QStringList SiteFolders = {QStringLiteral("Covers"), QStringLiteral("Resources"),
                                 QStringLiteral("Details")};

bool isPageName(const QString &file)
{
    return file.startsWith(QLatin1String("index"), Qt::CaseInsensitive) &&
           file.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
}

// A record's ID as part of a file name.
QString idFileName(const QString &id)
{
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
    const QByteArray bytes = ExportEncoding::toCp1252(text);
    return f.write(bytes) == bytes.size() && f.flush();
}

// The text split at every occurrence of a placeholder (letter case
// ignored), so that a part filled many times is searched once.
QStringList splitAt(const QString &text, const QString &placeholder)
{
    QStringList parts;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(placeholder, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        parts << text.mid(from, at - from);
        from = at + placeholder.size();
    }
    parts << text.mid(from);
    return parts;
}

// The jump letter of a title: its first character in upper case, escaped.
QString jumpLetter(const QString &title)
{
    const QList<uint> cps = title.toUcs4();
    if (cps.isEmpty())
        return QString();
    return ExportEncoding::htmlEscaped(
        QString::fromUcs4(reinterpret_cast<const char32_t *>(cps.constData()), 1).toUpper());
}

qint32 secondsOfTime(const QVariant &v)
{
    const QStringList parts = v.toString().split(QLatin1Char(':'));
    if (parts.size() == 3)
        return parts.at(0).toInt() * 3600 + parts.at(1).toInt() * 60 + parts.at(2).toInt();
    return v.toInt();
}

} // namespace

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

QString Export::cutSection(const QString &text, const QString &open, const QString &close)
{
    const qsizetype a = text.indexOf(open, 0, Qt::CaseInsensitive);
    if (a < 0)
        return text;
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
    text.remove(open, Qt::CaseInsensitive);
    text.remove(close, Qt::CaseInsensitive);
    return text;
}

QString Export::LoadHTMLTemplateFile(const QString &strCallingSource, const QString &strFileName)
{
    const QString folder =
        ExportTemplates::setFolder(strCallingSource, ExportTemplates::chosen(strCallingSource));
    QFile f(folder + QLatin1Char('/') + strFileName);
    if (folder.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        Krondel::logError(53, Krondel::errorText(QStringLiteral("File not found: ") + f.fileName(),
                                                 Module, QStringLiteral("Function"),
                                                 QStringLiteral("LoadHTMLTemplateFile")));
        return QString();
    }
    return ExportEncoding::fromCp1252(f.readAll());
}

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
    if (!config.flag(QStringLiteral("DynamischeSpalten"), QStringLiteral("DynamicColumns"),
                     ReportData::isGerman(), value, error)) {
        Krondel::logError(12345, Krondel::errorText(error, Module, QStringLiteral("Sub"),
                                                    QStringLiteral("LoadHTMLTemplateConfig")));
        return;
    }
    blnDynamicColumns = value;
}

bool Export::Export2HTML(QSqlQuery &rsData, QString &strFileName, const QString &strCallingSource,
                         ErrPair &err, const QString &strSQLFilter)
{
    Q_UNUSED(strSQLFilter)
    const QString procedure = QStringLiteral("Export2HTML");
    const Tags tags(ReportData::isGerman());
    using ExportEncoding::htmlEscaped;

    // 1. The output folder.
    QString F;
    for (;;) {
        F = General().BrowseForFolder(
            m_owner,
            GetString(62673,
                      QStringLiteral("Bitte wählen Sie den Ausgabeordner für die Exportdateien")),
            QString());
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
            strFileName.clear();
            return true;
        }
        while (F.size() > 1 && F.endsWith(QLatin1Char('/')))
            F.chop(1);
        g_objUser->setLastOpenPathAudio(F);
        // Everything the export replaces is counted: the pages and other
        // files, and the three folders of a site.
        const QDir dir(F);
        QStringList replaced;
        for (const QString &sub : SiteFolders) {
            if (QFileInfo(dir.filePath(sub)).isDir())
                replaced << sub;
        }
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

    // 2. and 3. The template set and the details pages.
    const bool audio = sameKey(strCallingSource, "Audio");
    const bool video = sameKey(strCallingSource, "Video");
    const QString listHeader =
        LoadHTMLTemplateFile(strCallingSource, QStringLiteral("List_Header.html"));
    const QString listRow = LoadHTMLTemplateFile(strCallingSource, QStringLiteral("List_Row.html"));
    const QString listFooter =
        LoadHTMLTemplateFile(strCallingSource, QStringLiteral("List_Footer.html"));
    bool dynamic = false;
    LoadHTMLTemplateConfig(strCallingSource, dynamic);
    const bool cdList = audio && g_objUser->ExportHTMLCDPrint();
    if (cdList)
        dynamic = false; // a CD list always uses the fixed row
    QString headerRow, headerRowElement, rowElement;
    if (dynamic) {
        headerRow = LoadHTMLTemplateFile(strCallingSource, QStringLiteral("List_Header_Row.html"));
        headerRowElement =
            LoadHTMLTemplateFile(strCallingSource, QStringLiteral("List_Header_Row_Element.html"));
        rowElement =
            LoadHTMLTemplateFile(strCallingSource, QStringLiteral("List_Row_Element.html"));
    }
    // Audio details pages exist only for a CD list: the songs of each CD.
    bool details = false;
    QString detailsHeader, detailsRow, detailsFooter, detailsPage;
    if (audio && cdList && g_objUser->ExportHTMLCDPrintDetails()) {
        details = true;
        detailsHeader =
            LoadHTMLTemplateFile(strCallingSource, QStringLiteral("Details/Details_Header.html"));
        detailsRow =
            LoadHTMLTemplateFile(strCallingSource, QStringLiteral("Details/Details_Row.html"));
        detailsFooter =
            LoadHTMLTemplateFile(strCallingSource, QStringLiteral("Details/Details_Footer.html"));
    } else if (!audio && g_objUser->ExportHTMLDVDDetails()) {
        details = true;
        detailsPage =
            LoadHTMLTemplateFile(strCallingSource, QStringLiteral("Details/Details_Page.html"));
    }

    // 4. and 5. The rows really exported decide the count and the pages.
    const QSqlRecord rec = rsData.record();
    const int fields = rec.count();
    QList<QVariantList> rows;
    do {
        QVariantList values;
        values.reserve(fields);
        for (int j = 0; j < fields; ++j)
            values << rsData.value(j);
        rows << values;
    } while (rsData.next());
    const qint32 N = qint32(rows.size());
    const bool paging = g_objUser->ExportHTMLPaging();
    const int perPage = g_objUser->ExportHTMLPagingElements();
    if (paging && perPage < 1)
        return fail(err, 12346,
                    GetString(62701, QStringLiteral("Die Anzahl der Datensätze pro Seite muss "
                                                    "mindestens 1 sein.")),
                    procedure);
    int P = paging ? int((N - 1) / perPage) + 1 : 1;
    const bool fastJump = g_objUser->ExportHTMLFastJump();

    // 6. Progress.
    showProgress(GetString(62679, QStringLiteral("Exportieren")),
                 GetString(62680, QStringLiteral(" von ")), N);
    Services::events().processEvents();

    // 7. The site is built in a folder of its own beside the old one.
    QTemporaryDir build(F + QStringLiteral("/.tavlin-export-XXXXXX"));
    if (!build.isValid())
        return fail(err, 75, build.errorString(), procedure);
    const QString T = build.path();
    const QString setFolder =
        ExportTemplates::setFolder(strCallingSource, ExportTemplates::chosen(strCallingSource));
    const QString startPage = AppFolders::resourcesFolder() + QStringLiteral("/index.html");
    if (QFileInfo::exists(startPage))
        QFile::copy(startPage, T + QStringLiteral("/index.html"));
    if (!dynamic || details)
        QDir().mkpath(T + QStringLiteral("/Covers"));
    if (!setFolder.isEmpty())
        ExportFiles::copyFolder(setFolder + QStringLiteral("/Resources"),
                                T + QStringLiteral("/Resources"));
    if (details) {
        QDir().mkpath(T + QStringLiteral("/Details"));
        if (!setFolder.isEmpty())
            ExportFiles::copyFolder(setFolder + QStringLiteral("/Details/Resources"),
                                    T + QStringLiteral("/Details/Resources"));
    }

    // The title column gives the jump letters.
    const QString titleColumn =
        audio ? VirtualColumnName(QStringLiteral("Songtitel"), QStringLiteral("Audio"))
              : VirtualColumnName(QStringLiteral("Filmtitel"), QStringLiteral("Video"));
    int titleIndex = -1;
    for (int j = 1; j < fields; ++j) {
        if (rec.fieldName(j).compare(titleColumn, Qt::CaseInsensitive) == 0) {
            titleIndex = j;
            break;
        }
    }
    const QString songLength =
        VirtualColumnName(QStringLiteral("Songlänge"), QStringLiteral("Audio"));
    const QString filmLength =
        VirtualColumnName(QStringLiteral("Filmlänge"), QStringLiteral("Video"));
    const QString songTitle =
        VirtualColumnName(QStringLiteral("Songtitel"), QStringLiteral("Audio"));
    const QString filmTitle =
        VirtualColumnName(QStringLiteral("Filmtitel"), QStringLiteral("Video"));
    const int filmFormat =
        video ? g_objUser->VideoOutputTimeFormat() : g_objUser->DVDArchivOutputTimeFormat();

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
    auto pagingText = [&](QString text, int p) {
        const auto ci = Qt::CaseInsensitive;
        text.replace(tags.t("$AktuelleSeite", "$CurrentPage"), QString::number(p), ci);
        text.replace(tags.t("$SeitenGesamt", "$TotalPages"), QString::number(P), ci);
        text.replace(tags.t("$SeitenNavigation", "$PageNavigation"), CreatePagingLinks(p, P), ci);
        text.replace(tags.t("$LetzteSeite", "$PreviousPage"),
                     QStringLiteral("Index_") + twoDigits(p == 1 ? P : p - 1), ci);
        text.replace(tags.t("$NächsteSeite", "$NextPage"),
                     QStringLiteral("Index") +
                         (p == P ? QStringLiteral("_01") : QLatin1Char('_') + twoDigits(p + 1)),
                     ci);
        return text;
    };

    // The column headings of the dynamic layout.
    QString headings;
    if (dynamic) {
        QString elements;
        for (int j = 1; j < fields; ++j) {
            QString e = headerRowElement;
            e.replace(tags.t("$Spaltentitel", "$ColumnTitle"),
                      ReportData::htmlText(rec.fieldName(j)), Qt::CaseInsensitive);
            elements += QStringLiteral("\r\n") + e;
        }
        headings = headerRow;
        headings.replace(QStringLiteral("<Header_Row_Element />"), elements, Qt::CaseInsensitive);
    }

    // The page on which each letter first occurs, known from the rows
    // before any page is written; the bar's links point there.
    QStringList jumpOrder;
    QHash<QString, int> jumpPage;
    if (fastJump && paging && titleIndex > 0) {
        for (int r = 0; r < N; ++r) {
            const QString letter = jumpLetter(rows.at(r).at(titleIndex).toString());
            if (!letter.isEmpty() && !jumpPage.contains(letter)) {
                jumpPage.insert(letter, r / perPage + 1);
                jumpOrder << letter;
            }
        }
    }
    const QStringList rowElementParts = splitAt(rowElement, tags.t("$Spaltenwert", "$ColumnValue"));
    const QStringList listRowParts = splitAt(listRow, QStringLiteral("<List_Row_Element />"));
    qint32 k = 0;
    int written = 0;
    for (int p = 1; p <= P; ++p) {
        QString page;
        QString head = listHeader;
        head = fastJump ? keepSection(head, quickOpen, quickClose)
                        : cutSection(head, quickOpen, quickClose);
        head = paging ? keepSection(pagingText(head, p), browseOpen, browseClose)
                      : cutSection(head, browseOpen, browseClose);
        head.replace(tags.t("$DatensätzeGesamt", "$TotalRecords"), QString::number(N),
                     Qt::CaseInsensitive);
        for (const QString &letter : std::as_const(jumpOrder)) {
            const QString from = QStringLiteral("<a href=\"#") + letter + QStringLiteral("\">");
            const qsizetype at = head.indexOf(from, 0, Qt::CaseInsensitive);
            if (at >= 0)
                head.replace(at, from.size(),
                             QStringLiteral("<a href=\"") + pageFile(jumpPage.value(letter)) +
                                 QLatin1Char('#') + letter + QStringLiteral("\">"));
        }
        page += head;
        page += headings;

        // One anchor per letter and page: a page holds each name once.
        QSet<QString> anchored;
        const int first = paging ? (p - 1) * perPage : 0;
        const int last = paging ? qMin(N, p * perPage) : N;
        for (int r = first; r < last; ++r) {
            if (!step(++k)) {
                closeProgress();
                strFileName.clear();
                return true; // cancelled: the temporary site goes, the old one stays
            }
            const QVariantList &values = rows.at(r);
            const QString id = values.at(0).toString();
            QString row;
            if (dynamic) {
                QString cells;
                for (int j = 1; j < fields; ++j) {
                    const QVariant &v = values.at(j);
                    const QString name = rec.fieldName(j);
                    QString cell;
                    if (v.isNull())
                        cell = QStringLiteral("&nbsp;");
                    else if (name.compare(songLength, Qt::CaseInsensitive) == 0)
                        cell = ReportData::htmlText(
                            GetTimeFromLong(secondsOfTime(v), g_objUser->AudioOutputTimeFormat(),
                                            strCallingSource, true, false));
                    else if (name.compare(filmLength, Qt::CaseInsensitive) == 0)
                        cell = ReportData::htmlText(
                            GetTimeFromLong(v.toInt(), filmFormat, strCallingSource, true, false));
                    else if (details && (name.compare(songTitle, Qt::CaseInsensitive) == 0 ||
                                         name.compare(filmTitle, Qt::CaseInsensitive) == 0))
                        cell = QStringLiteral("<a href='Details/") + idFileName(id) +
                               QStringLiteral(".html' target='_blank'>") +
                               ReportData::htmlText(v.toString()) + QStringLiteral("</a>");
                    else
                        cell = ReportData::htmlText(v.typeId() == QMetaType::Double
                                                        ? QLocale().toString(v.toDouble())
                                                        : v.toString());
                    cells += QStringLiteral("\r\n") + rowElementParts.join(cell);
                }
                row = listRowParts.join(cells);
            } else {
                row = ask(id, listRow, false, cdList);
            }
            // Jump anchors.
            const QString linkTag = tags.t("<SchnellsprungLink />", "<QuickAccessLink />");
            const QString linkIdTag = tags.t("<SchnellsprungLinkID />", "<QuickAccessLinkID />");
            if (fastJump && titleIndex > 0) {
                const QString safe = jumpLetter(values.at(titleIndex).toString());
                if (!safe.isEmpty() && !anchored.contains(safe)) {
                    anchored.insert(safe);
                    row.replace(linkTag,
                                QStringLiteral("<a name='") + safe + QStringLiteral("'></a>"),
                                Qt::CaseInsensitive);
                    row.replace(linkIdTag, QStringLiteral("id='") + safe + QLatin1Char('\''),
                                Qt::CaseInsensitive);
                } else {
                    row.remove(linkTag, Qt::CaseInsensitive);
                    row.remove(linkIdTag, Qt::CaseInsensitive);
                }
            } else if (!fastJump) {
                row.remove(linkTag, Qt::CaseInsensitive);
                row.remove(linkIdTag, Qt::CaseInsensitive);
            }
            page += row;

            if (details) {
                QString detailsText;
                if (cdList) {
                    detailsText = ask(id, detailsHeader, true, false);
                    detailsText += QStringLiteral("\r\n") + ask(id, detailsRow, true, true);
                    detailsText += QStringLiteral("\r\n") + detailsFooter;
                } else {
                    detailsText = ask(id, detailsPage, true, false);
                    const QString open = tags.t("<PersönlicheDetails>", "<PersonalDetails>");
                    const QString close = tags.t("</PersönlicheDetails>", "</PersonalDetails>");
                    detailsText = g_objUser->ExportHTMLDVDPersonalDetails()
                                      ? keepSection(detailsText, open, close)
                                      : cutSection(detailsText, open, close);
                }
                if (!writeText(T + QStringLiteral("/Details/") + idFileName(id) +
                                   QStringLiteral(".html"),
                               detailsText))
                    return fail(err, 75, QStringLiteral("Cannot write a details page"), procedure);
            }
            Services::events().processEvents();
        }

        QString foot = listFooter;
        foot = paging ? keepSection(pagingText(foot, p), browseOpen, browseClose)
                      : cutSection(foot, browseOpen, browseClose);
        page += foot;
        if (!writeText(T + QLatin1Char('/') + pageFile(p), page))
            return fail(err, 75, QStringLiteral("Cannot write ") + pageFile(p), procedure);
        written = p;
    }
    P = written;

    // The complete site takes the place of the old one.
    QDir out(F);
    for (const QString &file : out.entryList(QDir::Files | QDir::Hidden)) {
        if (isPageName(file))
            out.remove(file);
    }
    bool moved = true;
    for (const QString &sub : SiteFolders) {
        const QString old = out.filePath(sub);
        if (QFileInfo(old).isDir())
            QDir(old).removeRecursively();
        else if (QFileInfo::exists(old))
            QFile::remove(old);
        if (QFileInfo(T + QLatin1Char('/') + sub).exists())
            moved = ExportFiles::moveOver(T + QLatin1Char('/') + sub, old) && moved;
    }
    for (const QString &file : QDir(T).entryList(QDir::Files)) {
        moved = ExportFiles::moveOver(T + QLatin1Char('/') + file, out.filePath(file)) && moved;
    }
    if (!moved)
        return fail(err, 75, QStringLiteral("The site could not be moved into ") + F, procedure);
    strFileName = out.filePath(pageFile(1));
    return true;
}
