// F1 in the column chooser, the sort dialog and the duplicate finder opens
// the page of the purpose, and the page (with its anchor) is shipped in
// both languages.
#include "maintenancefixture.h"

#include "maintenance/frmauswahldateneditor.h"
#include "maintenance/frmauswahldateneditorfilterupdater.h"
#include "maintenance/frmauswahllistenaufraeumen.h"
#include "maintenance/frmfinddublettenentries.h"
#include "maintenance/frmfindnolinkentries.h"
#include "maintenance/frmspaltenauswahl.h"
#include "maintenance/frmspaltensortierung.h"
#include "platform/appfolders.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// TAVLIN_BUILD_DIR must be defined by the build as a quoted string, since it is joined with the
// literal after it. The test thus reads the help pages from the build folder.
const QString Shipped = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin");

// Stands in for the browser and only notes the addresses. QDesktopServices calls the receiver's
// slot by its name, so the class needs Q_OBJECT and "open" must stay a slot with one QUrl
// parameter.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

} // namespace

// Each data row opens one window, presses F1 and compares the noted address with the expected
// page. After that the page is looked up on disk in both languages, so a wrong link and a page
// that was not shipped both fail.
class TestMaintenanceHelp : public QObject
{
    Q_OBJECT

    UrlRecorder m_urls;

private slots:
    void initTestCase()
    {
        // Applies to all addresses with the scheme "file" in this process, so no help page opens
        // on the desktop during the test.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
    }
    // The handler points to m_urls, a member of this object, so it is removed before the object
    // goes away.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void f1OpensThePage_data();
    void f1OpensThePage();
};

// "page" is the file name, with the anchor after "#" where one is expected. Purpose and function
// only matter to the chooser and the sort dialog and are empty for the other windows.
void TestMaintenanceHelp::f1OpensThePage_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("page");
    // The list view has a page of its own, so no anchor is expected. The print and export cases
    // share the page of their assistant and need the anchor to reach the right section.
    QTest::newRow("chooser, list view") << "chooser"
                                        << "Ansicht"
                                        << "Ansicht"
                                        << "Spaltenauswahl.html";
    QTest::newRow("chooser, report") << "chooser"
                                     << "Druck"
                                     << "Bericht"
                                     << "Druck_Assistent_Bericht.html#Spaltenauswahl";
    QTest::newRow("chooser, print sheet") << "chooser"
                                          << "Druck"
                                          << "Excel"
                                          << "Druck_Assistent_Excel.html#Spaltenauswahl";
    QTest::newRow("chooser, HTML export") << "chooser"
                                          << "Export"
                                          << "HTML"
                                          << "Export_Assistent_HTML.html#Spaltenauswahl";
    QTest::newRow("chooser, sheet export") << "chooser"
                                           << "Export"
                                           << "Excel"
                                           << "Export_Assistent_Excel.html#Spaltenauswahl";
    // The same assistant pages as for the chooser, but with the anchor of the sort dialog, so a
    // mix-up of the two windows is noticed.
    QTest::newRow("sort, report") << "sort"
                                  << "Druck"
                                  << "Bericht"
                                  << "Druck_Assistent_Bericht.html#Spaltensortierung";
    QTest::newRow("sort, print sheet") << "sort"
                                       << "Druck"
                                       << "Excel"
                                       << "Druck_Assistent_Excel.html#Spaltensortierung";
    QTest::newRow("sort, HTML export") << "sort"
                                       << "Export"
                                       << "HTML"
                                       << "Export_Assistent_HTML.html#Spaltensortierung";
    QTest::newRow("sort, sheet export") << "sort"
                                        << "Export"
                                        << "Excel"
                                        << "Export_Assistent_Excel.html#Spaltensortierung";
    // File names with spaces, and umlauts further down, check that the name comes through the
    // address unharmed.
    QTest::newRow("duplicate finder") << "finder"
                                      << ""
                                      << ""
                                      << "Suche nach Dubletten.html";
    QTest::newRow("lookup-list editor") << "editor"
                                        << ""
                                        << ""
                                        << "Auswahldaten_Editor.html";
    QTest::newRow("filter updater") << "updater"
                                    << ""
                                    << ""
                                    << "Auswahldaten_FilterUpdater.html";
    QTest::newRow("clean-up") << "cleanup"
                              << ""
                              << ""
                              << "Auswahllisten_Aufräumen.html";
    QTest::newRow("orphan finder") << "orphans"
                                   << ""
                                   << ""
                                   << "Suche nach verwaisten Datensätzen.html";
}

void TestMaintenanceHelp::f1OpensThePage()
{
    QFETCH(QString, window);
    QFETCH(QString, purpose);
    QFETCH(QString, function);
    QFETCH(QString, page);
    MaintenanceFixture f;
    QVERIFY(f.open());
    // The help pages are looked for below the program folder, so it must point to the built files
    // before F1 is pressed.
    AppFolders::setProgramFolder(Shipped);
    // The recorder is shared by all data rows; without this the count of one below would fail from
    // the second row on.
    m_urls.opened.clear();
    ErrPair err;
    std::unique_ptr<QWidget> w;
    if (window == QLatin1String("chooser")) {
        auto *c = new frmSpaltenauswahl;
        // The window is owned before Init is checked, because a failing QVERIFY returns at once
        // and would otherwise leave it behind.
        w.reset(c);
        QVERIFY(c->Init("Audio", purpose, function, err, false));
    } else if (window == QLatin1String("sort")) {
        auto *s = new frmSpaltensortierung;
        w.reset(s);
        QVERIFY(s->prepare("Audio", purpose, function, "", nullptr, err));
    } else if (window == QLatin1String("editor")) {
        w.reset(new frmAuswahldatenEditor);
    } else if (window == QLatin1String("updater")) {
        w.reset(new frmAuswahldatenEditorFilterUpdater);
    } else if (window == QLatin1String("cleanup")) {
        w.reset(new frmAuswahllistenAufraeumen);
    } else if (window == QLatin1String("orphans")) {
        w.reset(new frmFindNoLinkEntries);
    } else {
        // Takes "finder" and any other name, so a mistyped window in the data ends up as the
        // duplicate finder.
        w.reset(new frmFindDublettenEntries);
    }
    w->show();
    QTest::keyClick(w.get(), Qt::Key_F1);
    // Put back before the checks start, since the first one that fails leaves the function and the
    // changed folder would stay for the next row.
    AppFolders::setProgramFolder(QString());

    // A message box would mean that the help could not be opened, so its text becomes the failure
    // message. value(0) gives an empty entry when there is none.
    QVERIFY2(f.messages->shown.isEmpty(), qPrintable(f.messages->shown.value(0).text));
    QCOMPARE(m_urls.opened.size(), 1);
    const QUrl url = m_urls.opened.constFirst();
    // "Druck_Assistent_Excel.html#Spaltenauswahl" splits into the file name as section 0 and the
    // anchor as section 1. Without a "#" section 1 is empty, just like the fragment of an address
    // that has none.
    QCOMPARE(url.fileName(), page.section('#', 0, 0));
    QCOMPARE(url.fragment(), page.section('#', 1));
    // Both languages use the same, German, file name in their own folder, whichever language the
    // window itself opened.
    for (const char *lang : {"de", "en"}) {
        QFile file(Shipped + QStringLiteral("/Help/%1/").arg(QLatin1String(lang)) +
                   page.section('#', 0, 0));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString anchor = page.section('#', 1);
        // The anchor is searched as plain text, such as id="Spaltenauswahl", so the pages must
        // write the attribute with double quotes and no spaces. Pages without an anchor only need
        // to exist and be readable.
        if (!anchor.isEmpty())
            QVERIFY(QString::fromUtf8(file.readAll()).contains("id=\"" + anchor + "\""));
    }
}

QTEST_MAIN(TestMaintenanceHelp)
#include "tst_maintenancehelp.moc"
