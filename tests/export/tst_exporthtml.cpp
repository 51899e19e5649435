// The HTML export over template sets made by the test: list pages, paging
// and quick-jump links, dynamic and fixed columns, details pages with and
// without the personal section, the CD list, hostile titles as text, and
// what a refused, cancelled or failed run leaves of the old site.
#include "exportfixture.h"

#include "common/cdlistsql.h"
#include "common/general.h"
#include "export/exportdetails.h"
#include "export/exportfiles.h"
#include "export/exporttemplates.h"
#include "platform/boundedread.h"
#include "settings/user.h"
#include "shared/xmlguard.h"
#include "support/peakmemory.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

// Fills the fixed placeholders from the ID alone; some IDs fail.
class FakeDetails : public ExportDetails
{
public:
    // IDs listed here get no answer: ReplaceDetails returns without touching the caller's text,
    // which is how a handler that found nothing looks to the exporter.
    QSet<QString> failing;
    // Titles by ID as decimal text. seedFilms fills this along with the database, so the title the
    // handler gives and the one in the table agree; an ID that is not in the map yields an empty
    // title.
    QMap<QString, QString> titles;
    // Counts the calls, including those for failing IDs, so 0 proves that the exporter did not get
    // as far as asking for a row.
    int requests = 0;
    // Answers in two ways. For the song rows of a CD (details and cdList both set) it appends to
    // out, so text already there stays; in the other cases it replaces out as a whole. Tests that
    // compare whole pages depend on this difference.
    void ReplaceDetails(const QString &id, const QString &part, QString &out, const QString &cover,
                        bool details, bool cdList) override
    {
        ++requests;
        // out keeps whatever the caller passed in. If the exporter reused its buffer without
        // clearing it, the text of the row before would show up again here.
        if (failing.contains(id))
            return;
        Q_UNUSED(cover)
        if (details && cdList) {
            // Two songs per CD, each on a line of its own that begins with the line break. For ID
            // 7 and the part "<li>$Songtitel</li>" this appends "\r\n<li>Song 7.1</li>\r\n<li>Song
            // 7.2</li>".
            for (int song = 1; song <= 2; ++song)
                out += QStringLiteral("\r\n") +
                       QString(part).replace(QStringLiteral("$Songtitel"),
                                             QStringLiteral("Song %1.%2").arg(id).arg(song));
            return;
        }
        // The title is escaped here, as the list row or page takes this text over as HTML. It goes
        // in before the ID, so a "$ID" inside a title would be replaced too.
        out = QString(part)
                  .replace(QStringLiteral("$Titel"), titles.value(id).toHtmlEscaped())
                  .replace(QStringLiteral("$ID"), id);
    }
};

// The switches of one template set for writeSet. The defaults give a German set with everything on
// except the CD export; a test changes just the fields it is about.
struct SetDescription
{
    // Chooses the language of the tags in the part files only. The configuration is written with
    // the names of both languages, so it does not depend on this field.
    bool german = true;
    bool quick = true, browse = true, dynamic = true, supported = true, personal = true,
         cdExport = false;
};

// Makes the missing folders and replaces a file that is already there. A failing QVERIFY marks the
// test as failed but returns only from this helper, so the calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A set configured in both languages; its parts use the tags of one.
void writeSet(const QString &category, const QString &name, const SetDescription &s)
{
    const QString base =
        AppFolders::templatesFolder() + QStringLiteral("/Export/") + category + QLatin1Char('/');
    // Switches are written as "true" or "0". The other spelling of a set switch, "1", is covered
    // by largeConfigurationIsReadInBoundedMemory.
    auto b = [](bool v) { return v ? "true" : "0"; };
    // Each switch stands under its German and its English element name with the same value;
    // CDExport has one name for both. The six values go in with one arg call, so %1 to %5 are
    // filled at both of their places.
    const QByteArray config =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config>"
            "<Schnellsprungleiste>%1</Schnellsprungleiste><QuickAccessBar>%1</QuickAccessBar>"
            "<Blätternleiste>%2</Blätternleiste><BrowseBar>%2</BrowseBar>"
            "<DynamischeSpalten>%3</DynamischeSpalten><DynamicColumns>%3</DynamicColumns>"
            "<Details><Unterstützt>%4</Unterstützt><Supported>%4</Supported>"
            "<Persönlich>%5</Persönlich><Personal>%5</Personal>"
            "<CDExport>%6</CDExport></Details></Config>\n")
            .arg(b(s.quick), b(s.browse), b(s.dynamic), b(s.supported), b(s.personal),
                 b(s.cdExport))
            .toUtf8();
    writeFile(base + name + QStringLiteral(".xml"), config);
    const bool g = s.german;
    // Picks the German or the English spelling of a tag. The literals are UTF-8 in the source and
    // become Unicode here; part turns them into single bytes later.
    auto t = [g](const char *de, const char *en) { return QString::fromUtf8(g ? de : en); };
    // Part files are Windows-1252: "ä" is one byte.
    auto part = [&](const QString &file, const QString &text) {
        QByteArray bytes;
        // Code points below 256 become the byte of the same value, which suits the umlauts used
        // here. Anything above, such as the euro sign, would turn into a question mark, so the
        // part texts must stay within that range.
        for (QChar c : text)
            bytes += char(c.unicode() < 256 ? c.unicode() : '?');
        writeFile(base + name + QLatin1Char('/') + file, bytes);
    };
    // Letters A, M and Z begin titles made by seedFilms, while Q begins none, so one header shows
    // both the rewritten and the untouched jump link. The first arg call fills %1 to %9 and leaves
    // %10, which the second call then fills as the lowest number still open.
    part(
        QStringLiteral("List_Header.html"),
        QStringLiteral(
            "<html><head><title>Liste</title></head><body><p>%1 Einträge</p>"
            "<div>%2<p><a href=\"#A\">A</a> <a href=\"#M\">M</a> <a href=\"#Z\">Z</a> "
            "<a href=\"#Q\">Q</a></p>%3</div>"
            "<div>%4<p>%5/%6: %7 <a href='%8.html'>&lt;</a> <a href='%9.html'>&gt;</a></p>%10</div>"
            "<table>")
            .arg(t("$DatensätzeGesamt", "$TotalRecords"),
                 t("<Schnellsprungleiste>", "<QuickAccessBar>"),
                 t("</Schnellsprungleiste>", "</QuickAccessBar>"),
                 t("<Blätternleiste>", "<BrowseBar>"), t("$AktuelleSeite", "$CurrentPage"),
                 t("$SeitenGesamt", "$TotalPages"), t("$SeitenNavigation", "$PageNavigation"),
                 t("$LetzteSeite", "$PreviousPage"), t("$NächsteSeite", "$NextPage"))
            .arg(t("</Blätternleiste>", "</BrowseBar>")));
    // The footer repeats only the page navigation. The browse section therefore occurs twice on a
    // page, once in the head and once in the foot.
    part(QStringLiteral("List_Footer.html"),
         QStringLiteral("</table><div>%1<p>%2</p>%3</div></body></html>")
             .arg(t("<Blätternleiste>", "<BrowseBar>"), t("$SeitenNavigation", "$PageNavigation"),
                  t("</Blätternleiste>", "</BrowseBar>")));
    // With dynamic columns the heading and the row are frames, and the part for one column is a
    // file of its own that goes in where the element tag stands. Without them a single row part
    // names its placeholders itself, and no heading parts are written.
    if (s.dynamic) {
        part(QStringLiteral("List_Header_Row.html"),
             QStringLiteral("<tr><th>#</th><Header_Row_Element /></tr>"));
        part(QStringLiteral("List_Header_Row_Element.html"),
             QStringLiteral("<th>%1</th>").arg(t("$Spaltentitel", "$ColumnTitle")));
        part(QStringLiteral("List_Row.html"),
             QStringLiteral("<tr><td>%1$Titel</td><List_Row_Element /></tr>")
                 .arg(t("<SchnellsprungLink />", "<QuickAccessLink />")));
        part(QStringLiteral("List_Row_Element.html"),
             QStringLiteral("<td>%1</td>").arg(t("$Spaltenwert", "$ColumnValue")));
    } else {
        // The fixed row carries its own link to the details page, without a target. In the dynamic
        // set the exporter makes that link, so the tests expect different markup for the two
        // kinds.
        part(QStringLiteral("List_Row.html"),
             QStringLiteral("<tr><td>%1<a href='Details/$ID.html'>$Titel</a></td></tr>")
                 .arg(t("<SchnellsprungLink />", "<QuickAccessLink />")));
    }
    part(QStringLiteral("Resources/style.css"), QStringLiteral("body { color: black; }"));
    part(QStringLiteral("Details/Resources/details.css"), QStringLiteral("h1 { }"));
    // The text "privat" between the two section tags is the marker that tells whether the personal
    // section was kept or cut.
    part(
        QStringLiteral("Details/Details_Page.html"),
        QStringLiteral("<html><head><title>$ID</title></head><body><h1>$Titel</h1>%1<p>privat</p>%2"
                       "</body></html>")
            .arg(t("<PersönlicheDetails>", "<PersonalDetails>"),
                 t("</PersönlicheDetails>", "</PersonalDetails>")));
    // For a CD with songs the page is put together from three parts: this head, one row per song
    // and the foot. Details_Page.html is the page for a single record.
    part(QStringLiteral("Details/Details_Header.html"),
         QStringLiteral("<html><head><title>CD</title></head><body><h1>$Titel</h1><ul>"));
    part(QStringLiteral("Details/Details_Row.html"), QStringLiteral("<li>$Songtitel</li>"));
    part(QStringLiteral("Details/Details_Footer.html"), QStringLiteral("</ul></body></html>"));
}

// Reads the page as one byte per character, which matches how the parts are written. A file that
// can't be opened gives an empty string, so comparing with QString() holds for a missing page as
// well as for an empty one.
QString readPage(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());
}

} // namespace

// A typical test opens the fixture's database in one language, seeds films, writes and selects a
// template set, runs exportVideo and then looks at the files below the site folder. The order
// matters: the set's tags must suit the language that was opened, and old site files and queued
// answers must be in place before the export starts.
class tst_ExportHtml : public QObject
{
    Q_OBJECT

private:
    // Built anew for each test, as databases, settings, messages and the temporary folder all
    // belong to it.
    std::unique_ptr<ExportFixture> fx;
    // The site folder below the fixture's temporary folder. The folder dialog answers with it
    // whenever a test has queued nothing else.
    QString out;
    QStringList folders; // answers of the folder dialog, "" a cancel
    FakeDetails fake;

    // Adds films with IDs 1 to count and tells the fake handler their titles. With 230 films, 1 to
    // 149 are "Affe", 150 to 200 "Mond" and 201 to 230 "Zorro". A hostile title takes the place of
    // film 2 and leaves the numbering as it is.
    void seedFilms(int count, const QString &hostile = QString())
    {
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        // One transaction around all the inserts saves a separate commit for each of up to 230
        // rows.
        QSqlDatabase::database(g_conMainDB).transaction();
        for (int i = 1; i <= count; ++i) {
            // Titles sort by number; the letters: A on pages 1 and 2, M from
            // row 150, Z from row 201.
            const QString title =
                i == 2 && !hostile.isEmpty() ? hostile
                : i > 200  ? QStringLiteral("Zorro %1").arg(i, 3, 10, QLatin1Char('0'))
                : i >= 150 ? QStringLiteral("Mond %1").arg(i, 3, 10, QLatin1Char('0'))
                           : QStringLiteral("Affe %1").arg(i, 3, 10, QLatin1Char('0'));
            q.prepare(QStringLiteral("INSERT INTO tblVideoMain (ID, Filmtitel, IsDVD, Indiziert, "
                                     "Schreibgeschützt) VALUES (?, ?, 0, 0, 0)"));
            q.addBindValue(i);
            q.addBindValue(title);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            fake.titles.insert(QString::number(i), title);
        }
        QSqlDatabase::database(g_conMainDB).commit();
    }

    // Runs one export of the seeded films with the fake handler and returns the exporter's own
    // result. A cancelAt above 0 cancels the run at that pump of the event loop; 0 lets it run to
    // its end.
    bool exportVideo(QString &written, ErrPair &err, int cancelAt = 0,
                     const QString &category = QStringLiteral("Video"))
    {
        // The title column's name depends on the language, so it is looked up and not written out.
        // The second column is an alias of the ID, which gives the lists a plain column headed
        // "Nummer".
        const QString title =
            VirtualColumnName(QStringLiteral("Filmtitel"), QStringLiteral("Video"));
        QSqlQuery rows(QSqlDatabase::database(g_conMainDB));
        // Must be set before exec. The exporter can then only step forward through the rows, so
        // one that went back or jumped to count them would fail here.
        rows.setForwardOnly(true);
        if (!rows.exec(QStringLiteral("SELECT ID, [%1], ID AS Nummer FROM VideoMain ORDER BY ID")
                           .arg(title)))
            return false;
        Export engine(nullptr, &fake);
        if (cancelAt > 0) {
            // The cancelling pump is put in place only for this run. The matching step after the
            // export installs a counting pump again and stores it in fx->events, so the fixture's
            // pointer and the installed pump are the same object afterwards.
            auto *pump = new CancellingPump;
            pump->cancelAt = cancelAt;
            Services::setEvents(pump);
        }
        const bool ok =
            engine.DatenExport(rows, Export::Html, category, written, false, err, QString());
        if (cancelAt > 0)
            Services::setEvents(fx->events = new CountingEventPump);
        return ok;
    }

    // Writes a video set and selects it in the user settings. Both are needed, as the exporter
    // finds the set through the name in the settings.
    void useSet(const QString &name, const SetDescription &desc)
    {
        writeSet(QStringLiteral("Video"), name, desc);
        g_objUser->setExportHTMLTemplateVideo(name);
    }

    // Lets xmllint parse the page as HTML and returns what it complains about; an empty list means
    // no complaint.
    static QStringList htmlProblems(const QString &file)
    {
        QProcess p;
        p.start(QStringLiteral("xmllint"),
                {QStringLiteral("--html"), QStringLiteral("--noout"), file});
        p.waitForFinished(60000);
        QStringList problems;
        if (p.exitCode() != 0)
            problems << QStringLiteral("exit code %1").arg(p.exitCode());
        // The HTML parser recovers from bad markup and goes on, so the exit code is not relied on
        // alone: lines of its error output that contain "error" are collected too.
        for (const QString &line :
             QString::fromUtf8(p.readAllStandardError()).split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("error")))
                problems << line;
        }
        return problems;
    }

private slots:
    // Runs before each test and again for each data row, so neither settings, files nor handler
    // answers carry over. Tests change these defaults after it.
    void init()
    {
        fx = std::make_unique<ExportFixture>();
        fake = FakeDetails();
        out = fx->dir.filePath(QStringLiteral("site"));
        QDir().mkpath(out);
        folders.clear();
        // Queued answers are used up in order; when none is left, the answer is the site folder. A
        // test that wants a cancelled dialog must therefore queue an empty string explicitly.
        General::setFolderChooser([this](QWidget *, const QString &) {
            return folders.isEmpty() ? out : folders.takeFirst();
        });
        g_objUser->setExportHTMLFastJump(true);
        g_objUser->setExportHTMLPaging(true);
        // 100 films to a page. The page numbers in the tests rest on this: film 101 opens page 2
        // and film 201 opens page 3.
        g_objUser->setExportHTMLPagingElements(100);
        g_objUser->setExportHTMLDVDDetails(true);
        g_objUser->setExportHTMLDVDPersonalDetails(true);
    }
    void cleanup()
    {
        // The chooser refers to this object's members, so it is taken out before the fixture goes.
        General::setFolderChooser({});
        fx.reset();
    }

    void pagesAndJumpLinks_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pages");
        // The rows lie around the page limit: 100 films fill one page exactly, 101 put a single
        // film on a second page, and 230 give pages of 100, 100 and 30 and are the only row to
        // reach the letter Z.
        QTest::newRow("de 100") << true << 100 << 1;
        QTest::newRow("de 101") << true << 101 << 2;
        QTest::newRow("en 230") << false << 230 << 3;
    }
    void pagesAndJumpLinks()
    {
        QFETCH(bool, german);
        QFETCH(int, records);
        QFETCH(int, pages);
        QVERIFY(fx->open(german ? Schema::Language::German : Schema::Language::English));
        seedFilms(records);
        SetDescription desc;
        desc.german = german;
        useSet(QStringLiteral("Filme"), desc);
        QString written;
        ErrPair err;
        QVERIFY2(exportVideo(written, err), qPrintable(err.strErrDescr));
        // The path handed back is the first page, not the folder and not the page written last.
        QCOMPARE(written, out + QStringLiteral("/Index_01.html"));
        QStringList expected;
        // Page numbers have at least two digits. Comparing the whole sorted list finds a page too
        // many as well as one missing, for example an empty Index_02.html after exactly 100 films.
        for (int p = 1; p <= pages; ++p)
            expected << QStringLiteral("Index_%1.html").arg(p, 2, 10, QLatin1Char('0'));
        QCOMPARE(QDir(out).entryList({QStringLiteral("Index_*.html")}, QDir::Files, QDir::Name),
                 expected);
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/Resources/style.css")));
        QCOMPARE(
            QDir(out + QStringLiteral("/Details")).entryList({QStringLiteral("*.html")}).size(),
            records);
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/Details/Resources/details.css")));
        // Nothing of the build folder is left.
        QCOMPARE(QDir(out)
                     .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)
                     .filter(QStringLiteral(".tavlin"))
                     .size(),
                 0);

        for (int p = 1; p <= pages; ++p) {
            const QString page = readPage(out + QLatin1Char('/') + expected.at(p - 1));
            // The links to the previous and next page wrap around: with three pages, page 1 goes
            // back to Index_03 and page 3 goes on to Index_01. A single page links to itself both
            // ways.
            const QString prev =
                QStringLiteral("Index_%1").arg(p == 1 ? pages : p - 1, 2, 10, QLatin1Char('0'));
            const QString next =
                p == pages ? QStringLiteral("Index_01")
                           : QStringLiteral("Index_%1").arg(p + 1, 2, 10, QLatin1Char('0'));
            // The word after the number is fixed text of the test's header in both languages, so
            // only the number comes from the exporter.
            QVERIFY(page.contains(QStringLiteral("%1 Einträge").arg(records)));
            QVERIFY(page.contains(QStringLiteral("%1/%2: ").arg(p).arg(pages)));
            // This shows only that the navigation is put into the page. What the links should look
            // like is checked by pagingLinks with literal text.
            QVERIFY(page.contains(Export::CreatePagingLinks(p, pages)));
            QVERIFY(page.contains(QStringLiteral("<a href='%1.html'>&lt;</a>").arg(prev)));
            QVERIFY(page.contains(QStringLiteral("<a href='%1.html'>&gt;</a>").arg(next)));
            // The A link points at page 1 everywhere; Z at its first page;
            // Q begins no title and keeps the template's link.
            QVERIFY(page.contains(QStringLiteral("<a href=\"Index_01.html#A\">A</a>")));
            // Film 201 is the first "Zorro" and the first row of page 3, so smaller exports have
            // no Z to link to.
            if (records > 200)
                QVERIFY(page.contains(QStringLiteral("<a href=\"Index_03.html#Z\">Z</a>")));
            QVERIFY(page.contains(QStringLiteral("<a href=\"#Q\">Q</a>")));
            // One anchor per letter and page.
            const int anchorsA = int(page.count(QStringLiteral("<a name='A'></a>")));
            // Films 1 to 149 begin with A, so a page has the anchor when its first row lies below
            // that limit. For page 2 of 101 films, 100 < 101 gives 1; for page 2 of 230, 100 < 149
            // gives 1; page 3 gives 0.
            QCOMPARE(anchorsA, p <= 2 && (p - 1) * 100 < qMin(records, 149) ? 1 : 0);
            QVERIFY2(
                htmlProblems(out + QLatin1Char('/') + expected.at(p - 1)).isEmpty(),
                qPrintable(htmlProblems(out + QLatin1Char('/') + expected.at(p - 1)).join('\n')));
        }
        // Dynamic columns: headings and the title linking to its details page.
        const QString first = readPage(out + QStringLiteral("/Index_01.html"));
        // The heading is the alias from exportVideo's query, so it shows that headings are taken
        // from the result's columns.
        QVERIFY(first.contains(QStringLiteral("<th>Nummer</th>")));
        // The element part holds nothing but the value placeholder, so the link around the title,
        // with its own target, comes from the exporter.
        QVERIFY(first.contains(
            QStringLiteral("<a href='Details/1.html' target='_blank'>Affe 001</a>")));
        QVERIFY(readPage(out + QStringLiteral("/Details/1.html"))
                    .contains(QStringLiteral("<p>privat</p>")));
        QVERIFY(htmlProblems(out + QStringLiteral("/Details/1.html")).isEmpty());
    }

    // The site's folder is the web-site export's own: the next export opens
    // there, also after a restart, while the audio files' dialogs and the
    // data export keep the folders they chose.
    void siteFolderIsRememberedApart()
    {
        // Opened without a language, as in the other tests that use a German set and look for
        // German messages.
        QVERIFY(fx->open());
        seedFilms(3);
        useSet(QStringLiteral("Filme"), SetDescription());
        const QString music = fx->dir.filePath(QStringLiteral("music"));
        const QString lists = fx->dir.filePath(QStringLiteral("lists"));
        QVERIFY(QDir().mkpath(music) && QDir().mkpath(lists));
        g_objUser->setLastOpenPathAudio(music);
        // The folder is remembered from the path of a file in it; the check after the export
        // expects the folder alone.
        AppFolders::rememberFolder(AppFolders::FileKind::DataExport,
                                   lists + QStringLiteral("/Liste.csv"));
        QString written;
        ErrPair err;
        QVERIFY2(exportVideo(written, err), qPrintable(err.strErrDescr));
        QCOMPARE(g_objUser->LastOpenPathAudio(), music);
        QCOMPARE(AppFolders::dialogStartFolder(AppFolders::FileKind::DataExport), lists);
        // A new settings store over the configuration folder plays the restart: the site folder
        // must have been saved to be found again, not merely kept in memory.
        fx->store = new IniSettingsStore(fx->dir.filePath(QStringLiteral("config")));
        Services::setSettings(fx->store);
        QCOMPARE(AppFolders::dialogStartFolder(AppFolders::FileKind::WebExport), out);
    }

    void hostileTitleIsText()
    {
        QVERIFY(fx->open());
        // One title with everything that could break out of its place: tags, both kinds of quotes,
        // an entity that is already escaped and must be escaped once more, an umlaut and the euro
        // sign, which lies outside Latin-1.
        const QString hostile = QStringLiteral("<script>alert(1)</script>\"'&amp; Ü€");
        seedFilms(3, hostile);
        useSet(QStringLiteral("Filme"), SetDescription());
        QString written;
        ErrPair err;
        QVERIFY(exportVideo(written, err));
        const QString page = readPage(written);
        QVERIFY(!page.contains(QStringLiteral("<script>")));
        QVERIFY2(htmlProblems(written).isEmpty(), qPrintable(htmlProblems(written).join('\n')));
        // The browser builds the page and shows the title as text.
        QByteArray dom;
        // The browser gets a profile folder of its own below the fixture's folder, so the user's
        // profile has no influence on the run and is not changed by it.
        const QString profile = fx->dir.filePath(QStringLiteral("chromium"));
        QVERIFY(ExportFixture::run(
            QStringLiteral("chromium"),
            {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
             QStringLiteral("--disable-gpu"), QStringLiteral("--user-data-dir=") + profile,
             QStringLiteral("--dump-dom"), QUrl::fromLocalFile(written).toString()},
            dom));
        const QString text = QString::fromUtf8(dom);
        // The dump is written from the parsed page, where text gets only <, > and & escaped. The
        // quotes therefore appear plain, and the title's literal "&amp;" comes back as
        // "&amp;amp;". Had the exporter left it unescaped, a single "&amp;" would stand here.
        QVERIFY2(
            text.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;\"'&amp;amp; Ü€")),
            qPrintable(text.left(2000)));
        QVERIFY(!text.contains(QStringLiteral("<script>alert")));
    }

    void fixedColumnsPersonalSectionAndFailedHandler_data()
    {
        QTest::addColumn<bool>("personal");
        QTest::newRow("personal details kept") << true;
        QTest::newRow("personal details cut") << false;
    }
    void fixedColumnsPersonalSectionAndFailedHandler()
    {
        QFETCH(bool, personal);
        QVERIFY(fx->open(Schema::Language::English));
        seedFilms(3);
        // Without dynamic columns the list row is filled by the handler, so a failing ID shows in
        // the list and not just on its details page.
        SetDescription desc;
        desc.german = false;
        desc.dynamic = false;
        useSet(QStringLiteral("Films"), desc);
        // The set itself allows the personal section in both data rows, so it is the user's
        // setting alone that decides here.
        g_objUser->setExportHTMLDVDPersonalDetails(personal);
        fake.failing = {QStringLiteral("2")};
        QString written;
        ErrPair err;
        QVERIFY(exportVideo(written, err));
        const QString page = readPage(written);
        QVERIFY(page.contains(QStringLiteral("<a href='Details/1.html'>Affe 001</a>")));
        QVERIFY(page.contains(QStringLiteral("<a href='Details/3.html'>Affe 003</a>")));
        // The failed row is empty, not the row before it again.
        QCOMPARE(page.count(QStringLiteral("Affe 001")), 1);
        // The folder for covers is made even though the fake handler ignores the cover it is
        // given.
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/Covers")));
        // Holds whether the page of the failed film is empty or was not written at all, as
        // readPage returns the same for both.
        QCOMPARE(readPage(out + QStringLiteral("/Details/2.html")), QString());
        QCOMPARE(
            readPage(out + QStringLiteral("/Details/1.html")).contains(QStringLiteral("privat")),
            personal);
        // The section's tags must go in either case, also when the text between them is kept. The
        // searched text is the end shared by the opening and the closing tag.
        QVERIFY(!readPage(out + QStringLiteral("/Details/1.html"))
                     .contains(QStringLiteral("PersonalDetails>")));
    }

    void cdListWithSongs()
    {
        QVERIFY(fx->open());
        SetDescription desc;
        desc.dynamic = true; // ignored: a CD list always uses the fixed row
        desc.cdExport = true;
        writeSet(QStringLiteral("Audio"), QStringLiteral("CDs"), desc);
        g_objUser->setExportHTMLTemplateAudio(QStringLiteral("CDs"));
        g_objUser->setExportHTMLCDPrint(true);
        g_objUser->setExportHTMLCDPrintDetails(true);
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        // Both songs are marked as belonging to CDs with -1, the value the database uses for true
        // in these columns. Their own titles differ from the album titles given to the handler
        // below.
        QVERIFY(q.exec(
            QStringLiteral("INSERT INTO tblAudioMain (ID, Liedtitel, IsCD, Schreibgeschützt) "
                           "VALUES (7, 'Erste', -1, 0), (8, 'Zweite', -1, 0)")));
        fake.titles = {{QStringLiteral("7"), QStringLiteral("Album A")},
                       {QStringLiteral("8"), QStringLiteral("Album B")}};
        QSqlQuery rows(QSqlDatabase::database(g_conMainDB));
        QVERIFY(rows.exec(QStringLiteral("SELECT ID, Songtitel FROM AudioMain ORDER BY ID")));
        Export engine(nullptr, &fake);
        QString written;
        ErrPair err;
        // The exporter is called directly here, as exportVideo is tied to the film query.
        QVERIFY(engine.DatenExport(rows, Export::Html, QStringLiteral("Audio"), written, false, err,
                                   QString()));
        // "Album B" is known only to the handler, while the table holds "Zweite" for this row.
        // Finding it shows that the list was filled through the handler and the fixed row, though
        // the set asks for dynamic columns.
        QVERIFY(readPage(written).contains(QStringLiteral("Album B")));
        // Compared to the last character because the line breaks come from two sides: the exporter
        // puts one after the head and one before the foot, and the handler begins each song with
        // one. That makes the empty line before the first song.
        QCOMPARE(
            readPage(out + QStringLiteral("/Details/7.html")),
            QStringLiteral("<html><head><title>CD</title></head><body><h1>Album A</h1><ul>\r\n"
                           "\r\n<li>Song 7.1</li>\r\n<li>Song 7.2</li>\r\n</ul></body></html>"));
    }

    void overwriteQuestionCountsSiteFolders()
    {
        QVERIFY(fx->open());
        seedFilms(3);
        useSet(QStringLiteral("Filme"), SetDescription());
        // Only a "Covers" folder: still asked. No, then the dialog is
        // cancelled and the user gives up: nothing is touched.
        writeFile(out + QStringLiteral("/Covers/keep.jpg"), "jpeg");
        // The first dialog answers with the site folder, the second with an empty string, which
        // counts as cancelled.
        folders << out << QString();
        fx->messages->queueAnswer(MessageService::Answer::No); // overwrite?
        fx->messages->queueAnswer(MessageService::Answer::No); // choose again?
        // Filled beforehand, so that finding it empty later shows the export cleared it.
        QString written = QStringLiteral("x");
        ErrPair err;
        // Giving up is not a failure: the call returns true and the empty path says that nothing
        // was written.
        QVERIFY(exportVideo(written, err));
        QVERIFY(written.isEmpty());
        // The two questions answered above and one further message. The first must name the folder
        // that made the exporter ask.
        QCOMPARE(fx->messages->shown.size(), 3);
        QVERIFY(fx->messages->shown.at(0).text.contains(QStringLiteral("Covers")));
        QCOMPARE(ExportFixture::filesBelow(out), QStringList{QStringLiteral("Covers/keep.jpg")});
        // No row was asked for, so the user's refusal came before any page was built.
        QCOMPARE(fake.requests, 0);
    }

    void failureKeepsOldSite()
    {
        QVERIFY(fx->open());
        seedFilms(230);
        useSet(QStringLiteral("Filme"), SetDescription());
        // With no rows to a page the list can't be divided into pages, so the export has to end
        // with an error.
        g_objUser->setExportHTMLPagingElements(0); // refused
        writeFile(out + QStringLiteral("/Index_01.html"), "old page");
        writeFile(out + QStringLiteral("/Details/5.html"), "old details");
        const QStringList before = ExportFixture::filesBelow(out);
        // The user has agreed to overwrite, so what keeps the old site here is the failure and not
        // the answer.
        fx->messages->queueAnswer(MessageService::Answer::Yes);
        QString written;
        ErrPair err;
        // Unlike giving up at the question, a refused setting returns false and sets the error;
        // the written path is empty in both cases.
        QVERIFY(!exportVideo(written, err));
        QVERIFY(err.isSet());
        QVERIFY(written.isEmpty());
        QCOMPARE(ExportFixture::filesBelow(out), before);
        // The list of names alone would not show a page that was replaced under the same name, so
        // the content is compared too.
        QCOMPARE(readPage(out + QStringLiteral("/Index_01.html")), QStringLiteral("old page"));
    }

    // A part of the template set over the size a template may have ends the
    // export with that reason before anything is built: the old site stays.
    void oversizedTemplateKeepsOldSite()
    {
        QVERIFY(fx->open());
        seedFilms(20);
        useSet(QStringLiteral("Filme"), SetDescription());
        {
            // The part is emptied and set to one byte above the limit, the smallest size that must
            // be refused. The block closes the file before the export reads it.
            QFile row(AppFolders::templatesFolder() +
                      QStringLiteral("/Export/Video/Filme/List_Row.html"));
            QVERIFY(row.open(QIODevice::WriteOnly));
            QVERIFY(row.resize(BoundedRead::TemplateBytes + 1));
        }
        writeFile(out + QStringLiteral("/Index_01.html"), "old page");
        const QStringList before = ExportFixture::filesBelow(out);
        fx->messages->queueAnswer(MessageService::Answer::Yes);
        QString written;
        ErrPair err;
        QVERIFY(!exportVideo(written, err));
        // The message must name the part and give the reason; another failure would also keep the
        // old site, but for the wrong cause.
        QVERIFY2(err.strErrDescr.contains(QStringLiteral("List_Row.html")),
                 qPrintable(err.strErrDescr));
        QVERIFY2(err.strErrDescr.contains(QStringLiteral("größer als")),
                 qPrintable(err.strErrDescr));
        QVERIFY(written.isEmpty());
        QCOMPARE(ExportFixture::filesBelow(out), before);
        QCOMPARE(readPage(out + QStringLiteral("/Index_01.html")), QStringLiteral("old page"));
    }

    // A set's configuration comes from outside: one nested far deeper than
    // any real one, or larger than a template may be, is refused before it
    // is parsed, with a message naming the file and saying why.
    void hostileConfigurationIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size"); // made this long with zeros when above 0
        QTest::addColumn<QString>("says");
        const int depth = 100000;
        // The document is well formed, with each opened level closed again, so its depth is the
        // only ground for refusing it.
        QTest::newRow("100,000 levels deep")
            << "<?xml version=\"1.0\"?><Config>" + QByteArray("<a>").repeated(depth) +
                   QByteArray("</a>").repeated(depth) + "</Config>"
            << qint64(0) << QStringLiteral("tiefer als %1 Ebenen").arg(XmlGuard::MaxDepth);
        // Just the beginning is given; the test then lengthens the file to one byte above the
        // limit. What results is not valid XML either, so the expected text about the size shows
        // that the size was checked first.
        QTest::newRow("larger than a template")
            << QByteArray("<?xml version=\"1.0\"?><Config>") << BoundedRead::TemplateBytes + 1
            << QStringLiteral("größer als %1 MB").arg(BoundedRead::TemplateBytes / (1024 * 1024));
    }
    void hostileConfigurationIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(QString, says);
        const QString path = ExportTemplates::configFile(QStringLiteral("Video"),
                                                         QStringLiteral("Tief"));
        writeFile(path, bytes);
        if (size > 0) {
            // Opened for reading and writing because WriteOnly would empty the file and lose the
            // beginning just written. resize then lengthens it to the wanted size.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(size));
        }
        ExportTemplates::Config config;
        QString error;
        QVERIFY(!config.load(path, error));
        // The message shows the path in the platform's own notation, so it is converted before the
        // search.
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        QVERIFY2(error.contains(says), qPrintable(error));
    }

    // A configuration as large as a template may be, thousands of empty
    // elements before its values, is read in memory near its size (a tree
    // of it took 600 MB), and its values are found as in a small one.
    void largeConfigurationIsReadInBoundedMemory_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("name");
        // The two rows look for a value directly below the root and for one inside Details. The
        // first is written as "true", the second as "1", and both must be read as set.
        QTest::newRow("German, top level") << true << QString() << "DynamischeSpalten";
        QTest::newRow("English, in Details") << false << "Details"
                                             << "Supported";
    }
    void largeConfigurationIsReadInBoundedMemory()
    {
        QFETCH(bool, german);
        QFETCH(QString, parent);
        QFETCH(QString, name);
        const QString path =
            ExportTemplates::configFile(QStringLiteral("Video"), QStringLiteral("Gross"));
        {
            QByteArray bytes("<?xml version=\"1.0\"?><Config>");
            // The values stand behind all the empty elements, so the reader has to get through the
            // whole file to find them. Details also begins with such an element, which must not
            // hide the one after it.
            const QByteArray tail = "<DynamischeSpalten>true</DynamischeSpalten><Details><e/>"
                                    "<Supported>1</Supported></Details></Config>";
            const QByteArray empty("<e/>");
            // The whole-number division rounds down, so the file stays within the limit and falls
            // short of it by at most three bytes, as an empty element has four.
            bytes += empty.repeated((BoundedRead::TemplateBytes - bytes.size() - tail.size()) /
                                    empty.size());
            bytes += tail;
            writeFile(path, bytes);
        }
        // Measuring begins after the block above has freed the test's own copy of the file, so
        // that copy is not counted as the reader's.
        PeakMemory::Growth growth;
        QVERIFY(growth.isValid());
        ExportTemplates::Config config;
        QString error;
        QVERIFY2(config.load(path, error), qPrintable(error));
        // Starts as false, so that true can only have come from the file.
        bool value = false;
        QVERIFY2(config.flag(name, name, german, value, error, parent, parent), qPrintable(error));
        QVERIFY(value);
        // A name the file does not hold where it is looked for.
        QVERIFY(!config.flag(QStringLiteral("e"), QStringLiteral("e"), german, value, error,
                             QStringLiteral("Schnellsprungleiste"),
                             QStringLiteral("QuickAccessBar")));
        // The bound leaves room for the file and some working memory, but not for a tree of its
        // elements.
        QVERIFY2(growth.mib() < 64, qPrintable(QStringLiteral("%1 MiB").arg(growth.mib())));
    }

    void cancelKeepsThePagesWrittenSoFar()
    {
        QVERIFY(fx->open());
        seedFilms(230);
        useSet(QStringLiteral("Filme"), SetDescription());
        // Two files of the old site that the shortened run does not write again, and one file that
        // is no part of a site. The first two must go and the last must stay.
        writeFile(out + QStringLiteral("/Index_03.html"), "old page 3");
        writeFile(out + QStringLiteral("/Details/230.html"), "old details");
        writeFile(out + QStringLiteral("/notes.txt"), "the user's own file");
        fx->messages->queueAnswer(MessageService::Answer::Yes);
        QString written;
        ErrPair err;
        // The 150th pump is after row 149 (the first comes when the
        // progress shows): rows 1 to 149 are written.
        QVERIFY(exportVideo(written, err, 150));
        // A cancelled run counts as a success that ended early: no error is set, and the path of
        // the first page is returned.
        QVERIFY(!err.isSet());
        QCOMPARE(written, out + QStringLiteral("/Index_01.html"));
        // Page 2 begins with film 101, so it is the page the cancel cuts short, after film 149.
        const QString page2 = readPage(out + QStringLiteral("/Index_02.html"));
        QVERIFY(page2.contains(QStringLiteral("Affe 149")));
        QVERIFY(!page2.contains(QStringLiteral("Mond 150")));
        QVERIFY(page2.contains(QStringLiteral("</body>"))); // finished with its foot
        // The old site is gone as a whole; the pages written are linked as
        // a site of their own, and the user's own file stays.
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/Index_03.html")));
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/Details/230.html")));
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/Details/149.html")));
        // The navigation has to count the two pages that exist, not the three that 230 films would
        // have made.
        QVERIFY(!page2.contains(QStringLiteral("Index_03.html")));
        QCOMPARE(readPage(out + QStringLiteral("/notes.txt")),
                 QStringLiteral("the user's own file"));
        // Names that begin with a dot are listed only with the Hidden flag; without it the check
        // would pass whatever was left.
        QCOMPARE(
            QDir(out)
                .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                .filter(QStringLiteral(".tavlin")),
            QStringList());
    }

    // A swap that a killed run left halfway, and build folders of runs that
    // died before their swap: the next export finishes the swap, removes
    // the leftovers and writes its whole new site.
    void nextExportCleansAnInterruptedRun()
    {
        QVERIFY(fx->open());
        seedFilms(5);
        useSet(QStringLiteral("Filme"), SetDescription());
        // What a killed export leaves: its build folder and its lock, which
        // names a process that is gone.
        writeFile(out + QStringLiteral("/.tavlin-export-dead01/Index_01.html"), "never swapped");
        QVERIFY(SiteSwap::markBuild(out + QStringLiteral("/.tavlin-export-dead01")));
        QProcess gone;
        // A process that ends at once supplies a process number that was real and is now gone.
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForStarted());
        // Read between start and end, as QProcess gives 0 for the number once the process has
        // finished.
        const qint64 pid = gone.processId();
        // Waiting also collects the finished process. Until then the system would still list its
        // number, and the lock could pass for one in use.
        QVERIFY(gone.waitForFinished());
        // The number stands on the lock's first line; the lines after it are left empty.
        writeFile(out + QStringLiteral("/.tavlin-export-dead01.lock"),
                  QByteArray::number(pid) + "\n\n\n");
        fx->messages->queueAnswer(MessageService::Answer::Yes);
        QString written;
        ErrPair err;
        QVERIFY(exportVideo(written, err));
        // Film 5 is the last one seeded, so the new site is complete and the page does not come
        // from the leftover folder.
        QVERIFY(readPage(written).contains(QStringLiteral("Affe 005")));
        QCOMPARE(
            QDir(out)
                .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                .filter(QStringLiteral(".tavlin")),
            QStringList());
    }

    // The shipped sets of both languages over the categories' real report
    // data: every page is valid HTML and no placeholder is left.
    void shippedSetsWithReportData_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("set");
        QTest::addColumn<bool>("cdList");
        // Each row names the language, the category, the set and whether it is exported as a CD
        // list. Set names differ by language and must match the shipped ones exactly.
        QTest::newRow("de songs") << true << "Audio"
                                  << "Songliste" << false;
        QTest::newRow("de CDs") << true << "Audio"
                                << "CD-Liste" << true;
        QTest::newRow("de films") << true << "Video"
                                  << "Filmliste" << false;
        QTest::newRow("de my DVDs") << true << "DVDArchiv"
                                    << "Meine DVDs" << false;
        QTest::newRow("en songs") << false << "Audio"
                                  << "Song list" << false;
        QTest::newRow("en CDs") << false << "Audio"
                                << "CD list" << true;
        QTest::newRow("en films") << false << "Video"
                                  << "Film list" << false;
        QTest::newRow("en my DVDs") << false << "DVDArchiv"
                                    << "My DVDs" << false;
    }
    void shippedSetsWithReportData()
    {
        QFETCH(bool, german);
        QFETCH(QString, category);
        QFETCH(QString, set);
        QFETCH(bool, cdList);
        QVERIFY(fx->open(german ? Schema::Language::German : Schema::Language::English));
        QStringList problems;
        // Installs from the build's shared folder into the fixture's templates folder; the third
        // argument asks for the English sets.
        QVERIFY(ExportTemplates::install(QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin"),
                                         AppFolders::templatesFolder(), !german, problems));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QVERIFY(ExportTemplates::list(category).contains(set));
        AppFolders::setProgramFolder(QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin"));
        // The titles carry tags and an ampersand, and some begin with an umlaut. Both songs lie on
        // the one album, so the CD list is made from a single CD.
        QVERIFY(CommonFixture::exec(
            g_conMainDB,
            {"INSERT INTO tblAlbum (ID, Album) VALUES (1, 'Blue <b>')",
             "INSERT INTO tblAudioMain (ID, Liedtitel, Liedlänge, IsCD, AudioCDToc, nAlbum, "
             "SongNr, "
             "Schreibgeschützt) VALUES (1, 'Eins & <i>', 61, -1, 'T', 1, 1, 0), "
             "(2, 'Zwei', 3600, -1, 'T', 1, 2, 0)",
             "INSERT INTO tblVideoMain (ID, Filmtitel, Filmlänge, IsDVD, Indiziert, "
             "Schreibgeschützt) "
             "VALUES (1, 'Film <b>', 5400, -1, 0, 0), (2, 'Ärger', 60, 0, 0, 0)",
             "INSERT INTO tblDVDArchivMain (ID, Titel, Indiziert, Schreibgeschützt, ErfasstAm) "
             "VALUES "
             "(1, 'DVD <b>', 0, 0, '2024-01-01'), (2, 'Ödland', 0, 0, '2024-01-02')"}));
        User &u = *g_objUser;
        if (category == QLatin1String("Audio"))
            u.setExportHTMLTemplateAudio(set);
        else if (category == QLatin1String("Video"))
            u.setExportHTMLTemplateVideo(set);
        else
            u.setExportHTMLTemplateDVDArchiv(set);
        // Both CD settings follow the row, so an ordinary song list is not treated as a CD list
        // even though its songs are marked as CD songs.
        u.setExportHTMLCDPrint(cdList);
        u.setExportHTMLCDPrintDetails(cdList);
        u.setAudioOutputCDList(true);
        const QString title =
            VirtualColumnName(category == QLatin1String("Audio") ? QStringLiteral("Songtitel")
                                                                 : QStringLiteral("Filmtitel"),
                              category);
        // A CD list shows the album under the name of the title column, and the alias makes it
        // look like any other list to the exporter. Nothing separates FROM and ORDER BY from %3,
        // so the text of qryCDListe has to bring its own spaces at both ends.
        const QString statement =
            cdList ? QStringLiteral("SELECT ID, [%1] AS [%2] FROM%3ORDER BY [%2]")
                         .arg(VirtualColumnName(QStringLiteral("Album"), QStringLiteral("Audio")),
                              title, qryCDListe(0, -1))
                   : QStringLiteral("SELECT * FROM %1Main ORDER BY [%2]").arg(category, title);
        QSqlQuery rows(QSqlDatabase::database(g_conMainDB));
        QVERIFY2(rows.exec(statement), qPrintable(rows.lastError().text()));
        // The real handler of the category and not the fake. It is made before the exporter and
        // outlives it, as the exporter gets only a plain pointer.
        auto details = ExportDetails::forCategory(category, 1, true);
        Export engine(nullptr, details.get());
        QString written;
        ErrPair err;
        QVERIFY2(engine.DatenExport(rows, Export::Html, category, written, false, err, QString()),
                 qPrintable(err.strErrDescr));
        AppFolders::setProgramFolder(QString());
        // Besides the numbered pages a shipped set must also give the site an index.html.
        QVERIFY(QFileInfo::exists(out + QStringLiteral("/index.html")));
        QStringList pages = {written};
        for (const QString &d :
             QDir(out + QStringLiteral("/Details")).entryList({QStringLiteral("*.html")}))
            pages << out + QStringLiteral("/Details/") + d;
        // A plain song list has no details pages, so its list page stands alone; the films, the
        // DVDs and the CD lists must have at least one.
        QCOMPARE(pages.size() > 1, category != QLatin1String("Audio") || cdList);
        // A dollar sign followed by at least two letters, accented ones included, so
        // "$NächsteSeite" is found while an amount such as "$5" is not.
        static const QRegularExpression placeholder(
            QStringLiteral("\\$[A-Za-z\\x{C0}-\\x{FF}]{2,}"));
        for (const QString &page : std::as_const(pages)) {
            const QString text = readPage(page);
            QVERIFY2(!placeholder.match(text).hasMatch(),
                     qPrintable(page + QLatin1Char(' ') + placeholder.match(text).captured()));
            // The records contain these tags, so they may appear only escaped. This also means
            // that the shipped templates can't use plain <b> or <i> themselves without failing
            // here.
            QVERIFY2(!text.contains(QStringLiteral("<b>")) && !text.contains(QStringLiteral("<i>")),
                     qPrintable(page));
            QVERIFY2(htmlProblems(page).isEmpty(), qPrintable(htmlProblems(page).join('\n')));
        }
        // Only the plain lists are held to the count of two records; a CD list passes without it.
        QVERIFY(readPage(written).contains(german ? QStringLiteral("2 Einträge")
                                                  : QStringLiteral("2 entries")) ||
                cdList);
    }

    void pagingLinks()
    {
        // The current page is plain text and the others are links, divided by a bar.
        QCOMPARE(Export::CreatePagingLinks(2, 3),
                 QStringLiteral("<a href='Index_01.html' target='_self'>1</a> | 2 | "
                                "<a href='Index_03.html' target='_self'>3</a>"));
        QVERIFY(Export::CreatePagingLinks(150, 150).startsWith(
            QStringLiteral("<a href='Index_01.html'")));
        // Two digits are the least and not the most: page 100 gets its full number and no page of
        // a large site is left out.
        QVERIFY(Export::CreatePagingLinks(1, 150).contains(QStringLiteral("'Index_100.html'")));
        // The tags are compared without regard to case, and only the first section is cut,
        // together with its tags; the second stays as it is.
        QCOMPARE(Export::cutSection(QStringLiteral("a<X>b</x>c<X>d</X>"), QStringLiteral("<x>"),
                                    QStringLiteral("</x>")),
                 QStringLiteral("ac<X>d</X>"));
        // The closing tag stands before the opening one, so they form no section and the text
        // comes back unchanged.
        QCOMPARE(Export::cutSection(QStringLiteral("a</X>b<X>c"), QStringLiteral("<X>"),
                                    QStringLiteral("</X>")),
                 QStringLiteral("a</X>b<X>c"));
    }
};

QTEST_MAIN(tst_ExportHtml)
#include "tst_exporthtml.moc"
