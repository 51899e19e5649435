// The export wizard offscreen: which options a template set allows, the
// CD-list refusal, Finish against Cancel, what is stored, and the statement
// handed back for each case.
#include "exportfixture.h"

#include "export/dataexport.h"
#include "export/frmexportassistent.h"
#include "maintenance/columnsql.h"
#include "settings/user.h"
#include "shared/modtessaly.h"

#include "app/windows/busywindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace {

// The switches of one template set, as writeConfig() stores them. init() fills them by position,
// so a member put in between shifts the meaning of the sets written there: {true, true, false,
// true, true, false} reads as jump bar, paging, no dynamic columns, details, personal details, no
// CD list.
struct SetFlags
{
    bool quick, browse, dynamic, supported, personal, cdExport;
};

// Puts a set where the wizard looks for it, under Export and the category in the templates folder;
// the file's base name is the name the combo box shows. The switches but CDExport are written
// under a German and an English element name with the same value, so either spelling gives the
// same answer. A failed open returns from this helper alone, and the caller runs on.
void writeConfig(const QString &category, const QString &name, const SetFlags &f)
{
    const QString folder = AppFolders::templatesFolder() + QStringLiteral("/Export/") + category;
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // On is a word and off is a digit, so the wizard's reader has to take both forms.
    auto b = [](bool v) { return v ? "TRUE" : "0"; };
    // Some element names carry umlauts, so the text is put together as a QString and encoded at
    // the end, to match the UTF-8 of its XML declaration. A place marker that stands twice is
    // filled twice by the one arg() call.
    file.write(
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Config>"
            "<Schnellsprungleiste>%1</Schnellsprungleiste><QuickAccessBar>%1</QuickAccessBar>"
            "<Blätternleiste>%2</Blätternleiste><BrowseBar>%2</BrowseBar>"
            "<DynamischeSpalten>%3</DynamischeSpalten><DynamicColumns>%3</DynamicColumns>"
            "<Details><Unterstützt>%4</Unterstützt><Supported>%4</Supported>"
            "<Persönlich>%5</Persönlich><Personal>%5</Personal><CDExport>%6</CDExport>"
            "</Details></Config>")
            .arg(b(f.quick), b(f.browse), b(f.dynamic), b(f.supported), b(f.personal),
                 b(f.cdExport))
            .toUtf8());
}

// Takes the pages that the help would open in the browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Kept in the order of arrival, which f1OpensThePageOfTheStep() compares.
    QList<QUrl> opened;
public slots:
    // Qt calls this by its name, given as the string "open". It has to stay a slot that takes a
    // QUrl; after a renaming the code would still compile, but no page would arrive.
    void open(const QUrl &url) { opened << url; }
};

// The folder the build fills. It has to be there before the tests run: f1OpensThePageOfTheStep()
// takes it as the program folder, and englishTexts() reads Language.ini and links the Language
// folder from it.
const QString Shipped = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin");

} // namespace

Q_DECLARE_METATYPE(SetFlags)

class tst_ExportWizard : public QObject
{
    Q_OBJECT

private:
    // Made in init() and dropped in cleanup(), which QtTest runs around each data row, so the
    // messages counted in one row are not those of another.
    std::unique_ptr<ExportFixture> fx;
    // How many dialogs the wizard asked to run since init(). The runner set there counts them in
    // place of showing them.
    int choosers = 0;

    // Chooses a set as a user would: the index is set, then the click handler is called by hand,
    // so that the option rules are applied to the new set. findText() gives -1 for a name that is
    // not installed; the check then leaves this helper, not the test that called it.
    void pick(frmExportAssistent &w, const QString &set)
    {
        const int index = w.cboStep2_HTML_Vorlage->findText(set);
        QVERIFY(index >= 0);
        w.cboStep2_HTML_Vorlage->setCurrentIndex(index);
        w.cboStep2_HTML_Vorlage_Click();
    }

private slots:
    // Runs before each data row. If the fixture does not open, the check fails here and QtTest
    // leaves out the test that would have followed.
    void init()
    {
        fx = std::make_unique<ExportFixture>();
        QVERIFY(fx->open());
        choosers = 0;
        // The column chooser and the sort dialog are closed at once.
        frmExportAssistent::setDialogRunner([this](QDialog &) { ++choosers; });
        // For video, one set that can do nearly everything and one that can do next to nothing.
        // "Alles" has fixed columns, so its statement comes from the sort setting without a
        // chooser.
        writeConfig(QStringLiteral("Video"), QStringLiteral("Alles"),
                    {true, true, false, true, true, false});
        // Dynamic columns are the one switch that is on here, which takes away the sort choice on
        // the HTML page.
        writeConfig(QStringLiteral("Video"), QStringLiteral("Schlicht"),
                    {false, false, true, false, false, false});
        // The one set with CDExport on: the refusal in cdListNeedsAnAlbumOption() and the album
        // statements hang on it.
        writeConfig(QStringLiteral("Audio"), QStringLiteral("CD-Liste"),
                    {true, true, false, true, false, true});
        // The counterpart to the CD list: bar and paging work, but there is no CD export, and the
        // dynamic columns bring up the chooser at Finish.
        writeConfig(QStringLiteral("Audio"), QStringLiteral("Songs"),
                    {true, true, true, false, false, false});
    }
    // The runner is static and holds this object's pointer, so it is taken away before the fixture
    // goes. QtTest calls this after a failed test as well.
    void cleanup()
    {
        frmExportAssistent::setDialogRunner({});
        fx.reset();
    }

    // Opens with the rich set, then changes to the plain one in the same wizard, so that options
    // have to be switched off again and not just start off.
    void optionRulesFollowTheSet()
    {
        g_objUser->setExportHTMLTemplateVideo(QStringLiteral("Alles"));
        g_objUser->setExportHTMLDVDDetails(true);
        frmExportAssistent w;
        // The last argument is the format to start with: 0 opens on the first step, 1 on the HTML
        // page, 2 on the Excel page, and 3, for CSV, on the last step, as there is no page of
        // options for it. The second argument is the choice to export just the selection.
        w.open(QStringLiteral("Video"), false, 0);
        QCOMPARE(w.currentStep(), 1);
        QVERIFY(w.optStep1_HTML->isChecked());
        w.cmdStep1_Weiter_Click();
        QCOMPARE(w.currentStep(), 2);
        QCOMPARE(w.cboStep2_HTML_Vorlage->currentText(), QStringLiteral("Alles"));
        QVERIFY(w.chkStep2_HTML_Schnellsprungleiste->isEnabled());
        // Sorting is offered because "Alles" has fixed columns; further down the plain set, with
        // dynamic ones, takes it away.
        QVERIFY(w.cboStep2_HTML_Sortierung->isEnabled());
        QVERIFY(w.chkStep2_HTML_DVDPersonalDetails->isEnabled());
        // The wizard is never shown here, so isVisible() would be false for any box and the check
        // would prove nothing. isVisibleTo() asks whether the box would appear once the wizard
        // does.
        QVERIFY(!w.chkStep2_HTML_CDListe->isVisibleTo(&w));
        QVERIFY(!w.chkStep2_HTML_DigitalCDList->isVisibleTo(&w));
        // Paging off disables the entries per page, on enables them.
        w.chkStep2_HTML_Blaettern->setChecked(false);
        QVERIFY(!w.txtStep2_HTML_BlaetternElemente->isEnabled());
        w.chkStep2_HTML_Blaettern->setChecked(true);
        QVERIFY(w.txtStep2_HTML_BlaetternElemente->isEnabled());
        // The plain set: no bar, no paging, dynamic columns, no details.
        pick(w, QStringLiteral("Schlicht"));
        QVERIFY(!w.chkStep2_HTML_Schnellsprungleiste->isEnabled());
        QVERIFY(!w.chkStep2_HTML_Schnellsprungleiste->isChecked());
        QVERIFY(!w.chkStep2_HTML_Blaettern->isChecked());
        // Follows from the unticked paging box: the set has no paging, so the entries per page go
        // with it.
        QVERIFY(!w.txtStep2_HTML_BlaetternElemente->isEnabled());
        QVERIFY(!w.cboStep2_HTML_Sortierung->isEnabled());
        QVERIFY(!w.cmdStep2_HTML_Sortierung->isEnabled());
        QVERIFY(!w.chkStep2_HTML_DVDDetails->isEnabled());
        QVERIFY(!w.chkStep2_HTML_DVDDetails->isChecked());
        QVERIFY(!w.chkStep2_HTML_DVDPersonalDetails->isEnabled());
        QCOMPARE(w.helpPage(), QStringLiteral("Export_Assistent_HTML.html"));
    }

    // Takes the wizard to Finish with settings that the set cannot honour, and looks at what is
    // left in the user's settings afterwards.
    void unsupportedOptionsAreStoredOff()
    {
        g_objUser->setExportHTMLTemplateVideo(QStringLiteral("Schlicht"));
        // These three start as true, so the false read at the end can only have come from the
        // wizard.
        g_objUser->setExportHTMLFastJump(true);
        g_objUser->setExportHTMLDVDDetails(true);
        g_objUser->setExportHTMLDVDPersonalDetails(true);
        frmExportAssistent w;
        w.open(QStringLiteral("Video"), false, 1);
        // The personal box is disabled and shown off, as it will be stored.
        QVERIFY(!w.chkStep2_HTML_DVDPersonalDetails->isEnabled());
        QVERIFY(!w.chkStep2_HTML_DVDPersonalDetails->isChecked());
        // The argument is the index of the button within the second step: 1 belongs to the HTML
        // page, 0 to the Excel page.
        w.cmdStep2_Weiter_Click(1);
        w.cmdStep3_Fertigstellen_Click();
        QVERIFY(w.finished());
        QVERIFY(!g_objUser->ExportHTMLFastJump());
        QVERIFY(!g_objUser->ExportHTMLPaging());
        QVERIFY(!g_objUser->ExportHTMLDVDDetails());
        QVERIFY(!g_objUser->ExportHTMLDVDPersonalDetails());
        QCOMPARE(g_objUser->ExportHTMLTemplateVideo(), QStringLiteral("Schlicht"));
    }

    // Whatever the chosen set cannot do is greyed and off, never greyed
    // and still ticked.
    void greyedOptionsAreOff_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("set");
        // The whole list is compared with the sorted names the test finds, so the names in a row
        // have to stand in sorted order too.
        QTest::addColumn<QStringList>("greyed"); // the boxes the set cannot use
        QTest::newRow("video, every option") << "Video"
                                             << "Alles" << QStringList();
        // These are object names, not the names of the members: the paging box is
        // chkStep2_HTML_Blaettern in C++, but its object name has the umlaut and so goes through
        // fromUtf8().
        QTest::newRow("video, plain set")
            << "Video"
            << "Schlicht"
            << QStringList{QString::fromUtf8("chkStep2_HTML_Blättern"), "chkStep2_HTML_DVDDetails",
                           "chkStep2_HTML_DVDPersonalDetails", "chkStep2_HTML_Schnellsprungleiste"};
        // The set has no personal details, yet no DVD box is expected: a box that the audio page
        // does not show is passed over.
        QTest::newRow("audio, CD list set") << "Audio"
                                            << "CD-Liste" << QStringList();
        // The bar and paging are on in this set, so just the three boxes of the CD list are
        // greyed.
        QTest::newRow("audio, song set")
            << "Audio"
            << "Songs"
            << QStringList{"chkStep2_HTML_CDListe", "chkStep2_HTML_CDListeDetails",
                           "chkStep2_HTML_DigitalCDList"};
    }
    // Walks the check boxes of the HTML page and gathers the disabled ones. The exact comparison
    // at the end fails for a box greyed without need as well as for one left enabled that the set
    // cannot use.
    void greyedOptionsAreOff()
    {
        QFETCH(QString, category);
        QFETCH(QString, set);
        QFETCH(QStringList, greyed);
        User &u = *g_objUser;
        // Both settings get the name, though a set of that name is installed for one category
        // only; the wizard reads the one for the category it is opened with.
        u.setExportHTMLTemplateVideo(set);
        u.setExportHTMLTemplateAudio(set);
        // With these settings on, a box that is greyed but keeps its stored value would still be
        // ticked, which is the state this test rules out.
        u.setExportHTMLFastJump(true);
        u.setExportHTMLPaging(true);
        u.setExportHTMLDVDDetails(true);
        u.setExportHTMLDVDPersonalDetails(true);
        u.setExportHTMLCDPrint(true);
        u.setExportHTMLCDPrintDetails(true);
        u.setAudioOutputCDList(true);
        u.setAudioOutputDigitalTracksCDList(true);
        frmExportAssistent w;
        w.open(category, false, 1);
        QCOMPARE(w.cboStep2_HTML_Vorlage->currentText(), set);
        QStringList found;
        // findChildren() also goes down into the group boxes and pages. The name's prefix leaves
        // out the Excel page and the first step.
        for (QCheckBox *box : w.findChildren<QCheckBox *>()) {
            if (!box->objectName().startsWith(QLatin1String("chkStep2_HTML")) ||
                !box->isVisibleTo(&w) || box->isEnabled())
                continue;
            found << box->objectName();
            // The message names the box, as the loop itself would not tell which one failed.
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        }
        found.sort();
        QCOMPARE(found, greyed);
    }

    // With no set installed there is nothing to read: the wizard opens on
    // its HTML step without an error in the log.
    void noSetLogsNothing()
    {
        // Removes the two sets that init() wrote but leaves the empty folder, so the case is "no
        // set" and not "no folder".
        QDir(AppFolders::templatesFolder() + QStringLiteral("/Export/Video")).removeRecursively();
        QDir().mkpath(AppFolders::templatesFolder() + QStringLiteral("/Export/Video"));
        // Compared with the count after opening, so entries made while the test was set up do not
        // matter.
        const int before = fx->logEntries();
        frmExportAssistent w;
        w.open(QStringLiteral("Video"), false, 1);
        QCOMPARE(w.cboStep2_HTML_Vorlage->count(), 0);
        QCOMPARE(fx->logEntries(), before);
    }

    // A CD list needs at least one of its two sources, the CDs or the digital albums. With
    // neither, Weiter stays on the page and tells the user; with one, it goes on.
    void cdListNeedsAnAlbumOption()
    {
        g_objUser->setExportHTMLTemplateAudio(QStringLiteral("CD-Liste"));
        g_objUser->setAudioOutputCDList(false);
        g_objUser->setAudioOutputDigitalTracksCDList(false);
        frmExportAssistent w;
        w.open(QStringLiteral("Audio"), false, 1);
        // Nothing was finished yet: opening the wizard already sets this from the chosen set. The
        // song set further down turns it off in the same way.
        QVERIFY(g_objUser->ExportHTMLCDPrint());
        QVERIFY(w.chkStep2_HTML_CDListe->isEnabled());
        // The details box depends on the two sources: it is disabled while neither is ticked and
        // comes on with the digital list below.
        QVERIFY(!w.chkStep2_HTML_CDListeDetails->isEnabled());
        QTest::keyClick(w.txtStep2_HTML_BlaetternElemente, Qt::Key_Return); // Enter acts as Weiter
        QCOMPARE(w.currentStep(), 2);
        // One refusal, one message. The count stays at one to the end of the test, which shows
        // that the later steps told the user nothing.
        QCOMPARE(fx->messages->shown.size(), 1);
        QVERIFY(fx->messages->shown.at(0).text.contains(QStringLiteral("CD-Liste")));
        w.chkStep2_HTML_DigitalCDList->setChecked(true);
        QVERIFY(w.chkStep2_HTML_CDListeDetails->isEnabled());
        QVERIFY(w.txtStep2_HTML_DigitalCDList->isEnabled());
        QTest::keyClick(w.txtStep2_HTML_BlaetternElemente, Qt::Key_Return);
        QCOMPARE(w.currentStep(), 3);
        // The songs set is no CD list: no check.
        g_objUser->setExportHTMLTemplateAudio(QStringLiteral("Songs"));
        // A second wizard, as the template setting is read when a wizard opens; the first one
        // keeps the CD list set.
        frmExportAssistent songs;
        songs.open(QStringLiteral("Audio"), false, 1);
        QVERIFY(!g_objUser->ExportHTMLCDPrint());
        QVERIFY(!songs.chkStep2_HTML_CDListe->isEnabled());
        songs.cmdStep2_Weiter_Click(1);
        QCOMPARE(songs.currentStep(), 3);
        QCOMPARE(fx->messages->shown.size(), 1);
    }

    // Text that is no number is refused just as zero is.
    void pageSizeBelowOneIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("no number") << QStringLiteral("x");
    }
    // After the refusal the same wizard has to accept a valid number, so the refusal must leave it
    // usable.
    void pageSizeBelowOneIsRefused()
    {
        QFETCH(QString, text);
        g_objUser->setExportHTMLTemplateVideo(QStringLiteral("Alles"));
        g_objUser->setExportHTMLPaging(true);
        frmExportAssistent w;
        w.open(QStringLiteral("Video"), false, 1);
        w.txtStep2_HTML_BlaetternElemente->setText(text);
        // Stays on step 2 with one message; the valid 25 then takes the same button on to step 3.
        w.cmdStep2_Weiter_Click(1);
        QCOMPARE(w.currentStep(), 2);
        QCOMPARE(fx->messages->shown.size(), 1);
        w.txtStep2_HTML_BlaetternElemente->setText(QStringLiteral("25"));
        w.cmdStep2_Weiter_Click(1);
        w.cmdStep3_Fertigstellen_Click();
        // The cast gives both sides the type of the setting, which QCOMPARE needs.
        QCOMPARE(g_objUser->ExportHTMLPagingElements(), qint16(25));
    }

    // Goes through the HTML and the Excel page to the last step and cancels there, with boxes
    // changed on the way.
    void cancelStoresNothing()
    {
        g_objUser->setExportHTMLTemplateVideo(QStringLiteral("Alles"));
        // Both settings start on and both boxes are unticked below, so a value stored in spite of
        // Cancel would show up as false.
        g_objUser->setExportHTMLFastJump(true);
        g_objUser->setExportExcelHeader(true);
        for (int type : {1, 2}) {
            frmExportAssistent w;
            w.open(QStringLiteral("Video"), false, qint16(type));
            w.chkStep2_HTML_Schnellsprungleiste->setChecked(false);
            w.chkStep2_Excel_Ueberschrift->setChecked(false);
            w.cmdStep2_Weiter_Click(type == 1 ? 1 : 0);
            // Index 2 is the Cancel button of the third step, the last place where the user can
            // still turn back.
            w.cmdAbbrechen[2]->click();
            bool only = true;
            qint16 option = 9;
            // A value no statement could have, to show that collect() leaves the text alone when
            // it returns false.
            QString sql = QStringLiteral("untouched");
            QVERIFY(!w.collect(only, option, sql));
            QCOMPARE(sql, QStringLiteral("untouched"));
        }
        QVERIFY(g_objUser->ExportHTMLFastJump());
        QVERIFY(g_objUser->ExportExcelHeader());
        // The column chooser belongs to Finish: the Excel round brings it up once in statements(),
        // but here, cancelled one click earlier, it never ran.
        QCOMPARE(choosers, 0);
    }

    // A row gives the start and the end of the statement, not the whole. An empty end matches
    // anything; for those rows the test still asks for an ORDER BY somewhere.
    void statements_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("expectedStart");
        QTest::addColumn<QString>("expectedEnd");
        QTest::addColumn<int>("chooserRuns");
        // Without a stored sort the title column is used, so the statement is never without an
        // order.
        QTest::newRow("video fixed, empty sort: title") << "Video" << 1 << "Alles"
                                                        << ""
                                                        << "SELECT ID, [Filmtitel] FROM VideoMain"
                                                        << " ORDER BY [Filmtitel]" << 0;
        // The stored text has bare names; in the statement they stand in brackets, with their
        // directions and their order kept.
        QTest::newRow("video fixed, sort setting") << "Video" << 1 << "Alles"
                                                   << "Jahr DESC, Filmtitel ASC"
                                                   << "SELECT ID, [Filmtitel] FROM VideoMain"
                                                   << " ORDER BY [Jahr] DESC, [Filmtitel] ASC" << 0;
        // A row of a CD list is an album, handed on under the column name of a song title. The
        // empty sort therefore falls back to [Songtitel], which here holds the album.
        QTest::newRow("audio CD list, empty sort")
            << "Audio" << 1 << "CD-Liste"
            << ""
            << "SELECT ID, [Album] AS [Songtitel] FROM (SELECT"
            << "ORDER BY [Songtitel]" << 0;
        // The stored name Interpret becomes [Interpretx], a column of the inner SELECT. The
        // direction is carried over.
        QTest::newRow("audio CD list, artist sort")
            << "Audio" << 1 << "CD-Liste"
            << "Interpret DESC"
            << "SELECT ID, [Album] AS [Songtitel] FROM (SELECT"
            << "ORDER BY [Interpretx] DESC" << 0;
        // Which columns come out is up to the chooser, so the row fixes no more than the leading
        // ID.
        QTest::newRow("audio dynamic: chooser") << "Audio" << 1 << "Songs"
                                                << ""
                                                << "SELECT ID, "
                                                << "" << 1;
        // CSV and XLSX have no template set, hence the empty name; their columns come from the
        // chooser.
        QTest::newRow("csv: chooser") << "DVDArchiv" << 3 << ""
                                      << ""
                                      << "SELECT ID, "
                                      << "" << 1;
        QTest::newRow("xlsx: chooser") << "Video" << 2 << ""
                                       << ""
                                       << "SELECT ID, "
                                       << "" << 1;
    }
    // Runs one export from opening to collect(), then has the database execute the statement.
    void statements()
    {
        QFETCH(QString, category);
        QFETCH(int, type);
        QFETCH(QString, set);
        QFETCH(QString, sort);
        QFETCH(QString, expectedStart);
        QFETCH(QString, expectedEnd);
        QFETCH(int, chooserRuns);
        if (category == QLatin1String("Audio"))
            g_objUser->setExportHTMLTemplateAudio(set);
        else
            g_objUser->setExportHTMLTemplateVideo(set);
        // Without a source for the albums, the CD list rows would be refused at step 2 and never
        // reach the last step.
        g_objUser->setAudioOutputCDList(true);
        QVERIFY(ColumnSql::setSortSetting(category, QStringLiteral("Export"), sort));
        frmExportAssistent w;
        w.open(category, true, qint16(type));
        // A CSV export opens on step 3 already, so there is no Weiter to press.
        if (type <= 2)
            w.cmdStep2_Weiter_Click(type == 1 ? 1 : 0);
        QCOMPARE(w.currentStep(), 3);
        QCOMPARE(w.helpPage(), type == 1   ? QStringLiteral("Export_Assistent_HTML.html")
                               : type == 2 ? QStringLiteral("Export_Assistent_Excel.html")
                                           : QStringLiteral("Export_Assistent.html"));
        QTest::keyClick(w.cmdStep3_Fertigstellen, Qt::Key_Enter); // Enter finishes
        // These start with values other than the expected ones, so a collect() that returned true
        // without filling them would fail below.
        bool only = false;
        qint16 option = 0;
        QString sql;
        QVERIFY(w.collect(only, option, sql));
        // The second argument of open() comes back here unchanged.
        QVERIFY(only);
        QCOMPARE(int(option), type);
        QCOMPARE(choosers, chooserRuns);
        QVERIFY2(sql.startsWith(expectedStart), qPrintable(sql));
        QVERIFY2(sql.endsWith(expectedEnd), qPrintable(sql));
        QVERIFY(sql.contains(QStringLiteral("ORDER BY")));
        // The statement runs on the catalogue.
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1Char('\n') + sql));
    }

    // Presses F1 on each of the three steps with Excel chosen. The last two give the same page, as
    // the help follows the format from step 2 on.
    void f1OpensThePageOfTheStep()
    {
        AppFolders::setProgramFolder(Shipped);
        UrlCatcher urls;
        // Takes over file addresses, so the test starts no browser and can read which page was
        // asked for.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
        frmExportAssistent w;
        w.open(QStringLiteral("Video"), false, 0);
        w.show();
        QTest::keyClick(w.cmdStep1_Weiter, Qt::Key_F1);
        w.optStep1_Excel->setChecked(true);
        w.cmdStep1_Weiter_Click();
        QTest::keyClick(w.cmdStep2_Weiter[0], Qt::Key_F1);
        w.cmdStep2_Weiter_Click(0);
        QTest::keyClick(&w, Qt::Key_F1);
        // Done before the first comparison: a failed one leaves the function, and Qt would keep a
        // handler whose object is gone.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        AppFolders::setProgramFolder(QString());
        // A message here would mean that the help had something to complain about, such as a page
        // it did not find.
        QCOMPARE(fx->messages->shown.size(), 0);
        QStringList pages;
        for (const QUrl &u : urls.opened)
            pages << QFileInfo(u.toLocalFile()).fileName();
        QCOMPARE(pages, (QStringList{"Export_Assistent.html", "Export_Assistent_Excel.html",
                                     "Export_Assistent_Excel.html"}));
    }

    // The English storages the build writes reach every page; with
    // TAVLIN_GRAB_DIR set the pages are saved as pictures there.
    void englishTexts()
    {
        // A program folder of the test's own: its Language.ini is rewritten for each language,
        // while the storages are reached through a link to the build's folder. The shipped ini is
        // just read.
        const QString program = fx->dir.filePath(QStringLiteral("program"));
        QDir().mkpath(program);
        QFile ini(Shipped + QStringLiteral("/Language.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray german = ini.readAll();
        QVERIFY(QFile::link(Shipped + QStringLiteral("/Language"),
                            program + QStringLiteral("/Language")));
        const QString grab = qEnvironmentVariable("TAVLIN_GRAB_DIR");
        // For "_DE" the replacement changes nothing, so the shipped text is used as it is. The
        // copy is needed because replace() works in place, and the German text has to survive for
        // the second round.
        for (const QByteArray &code : {QByteArray("_DE"), QByteArray("_EN")}) {
            QFile english(program + QStringLiteral("/Language.ini"));
            QVERIFY(english.open(QIODevice::WriteOnly | QIODevice::Truncate));
            english.write(QByteArray(german).replace("_DE", code));
            english.close();
            // The order matters: the ini is closed and the folder set before InitTessaly(), and
            // the localiser is in place before a wizard is made.
            AppFolders::setProgramFolder(program);
            modTessaly::InitTessaly();
            AppWindows::setFormLocaliser([](QWidget *form) { modTessaly::LoadForm(form); });
            for (const QString &category : {QStringLiteral("Audio"), QStringLiteral("Video")}) {
                g_objUser->setExportHTMLTemplateAudio(QStringLiteral("CD-Liste"));
                g_objUser->setExportHTMLTemplateVideo(QStringLiteral("Alles"));
                frmExportAssistent w;
                w.open(category, false, 0);
                w.show();
                // Does nothing unless a folder for pictures was named. The leading underscore of
                // the code is cut off, which gives names such as wizard_EN_Audio_2html.png.
                auto save = [&](const QString &step) {
                    if (!grab.isEmpty())
                        w.grab().save(QDir(grab).filePath(
                            QStringLiteral("wizard_%1_%2_%3.png")
                                .arg(QString::fromLatin1(code.mid(1)), category, step)));
                };
                save(QStringLiteral("1"));
                if (code == "_EN") {
                    QCOMPARE(w.windowTitle(), QStringLiteral("Export wizard"));
                    QCOMPARE(w.optStep1_Excel->text(),
                             QStringLiteral("XLSX workbook - simple lists you can adjust"));
                    QCOMPARE(w.cmdAbbrechen[1]->text(), QStringLiteral("&Cancel"));
                    QCOMPARE(w.fraStep2_HTML_Optionen->title(), QStringLiteral("Export options:"));
                    QVERIFY(w.lblStep3_Tipp->text().startsWith(
                        QStringLiteral("Tavlin now exports the entries in the chosen format.\n")));
                    // One button with two meanings: its text depends on the category, so it also
                    // shows that the audio wording is not overwritten by the video one or the
                    // other way round.
                    QCOMPARE(w.optStep2_HTML_LaufzeitSek->text(),
                             category == QLatin1String("Audio")
                                 ? QStringLiteral("Length in seconds (226 sec.)")
                                 : QStringLiteral("Running time in minutes (112 min.)"));
                }
                w.cmdStep1_Weiter_Click();
                save(QStringLiteral("2html"));
                w.cmdStep2_Weiter_Click(1);
                save(QStringLiteral("3"));
            }
            // The wizards above take the HTML path, so the Excel page needs one of its own.
            frmExportAssistent x;
            x.open(QStringLiteral("Video"), false, 2);
            x.show();
            if (!grab.isEmpty())
                x.grab().save(QDir(grab).filePath(
                    QStringLiteral("wizard_%1_excel.png").arg(QString::fromLatin1(code.mid(1)))));
            // Undone in reverse of the setup, so that the next language starts from nothing
            // loaded.
            AppWindows::setFormLocaliser({});
            modTessaly::TerminateTessaly();
            AppFolders::setProgramFolder(QString());
        }
    }

    // The views' entry point: the wizard (CSV, only the selection), the
    // statement restricted to the tree's condition, the rows exported.
    void runExportsTheFilteredRows()
    {
        QVERIFY(CommonFixture::exec(
            g_conMainDB,
            {"INSERT INTO tblVideoMain (ID, Filmtitel, IsDVD, Indiziert, Schreibgeschützt) "
             "VALUES (1, 'Alpha', 0, 0, 0), (2, 'Beta', 0, 0, 0), (3, 'Gamma', 0, 0, 0)"}));
        // Makes Filmtitel the one column chosen for the export, which is why the file below has a
        // single column.
        QVERIFY(MaintenanceFixture::choose(QStringLiteral("Video"), QStringLiteral("Export"),
                                           {QStringLiteral("Filmtitel")}));
        const QString target = fx->dir.filePath(QStringLiteral("run.csv"));
        Export::setSaveChooser([&](QWidget *, const QString &, const QString &) { return target; });
        // run() does not return before its modal wizard closes, so the clicks have to be queued
        // first; the timer fires inside the wizard's own event loop. The check for the pointer
        // leaves just this function, not the test.
        QTimer::singleShot(0, [] {
            auto *w = qobject_cast<frmExportAssistent *>(QApplication::activeModalWidget());
            QVERIFY(w);
            // The true handed to run() arrives as a ticked box.
            QVERIFY(w->chkStep1_ExportOnlySelection->isChecked());
            w->optStep1_CSV->setChecked(true);
            // With CSV chosen, this goes from the first step straight to the last, so Finish can
            // follow at once.
            w->cmdStep1_Weiter_Click();
            w->cmdStep3_Fertigstellen_Click();
        });
        QString saved;
        ErrPair err;
        QVERIFY2(DataExport::run(nullptr, QStringLiteral("Video"), true, 0,
                                 QStringLiteral("[Filmtitel] <> 'Beta'"), saved, err),
                 qPrintable(err.strErrDescr));
        QCOMPARE(saved, target);
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Only the chosen column: the export adds none of its own.
        QCOMPARE(f.readAll(), QByteArray("\"Filmtitel\"\r\n\"Alpha\"\r\n\"Gamma\"\r\n"));
        // The keyword is found whatever its case, the condition goes in before it, and it is
        // written back in capitals.
        QCOMPARE(DataExport::restrictStatement(QStringLiteral("SELECT ID FROM X order BY a"),
                                               QStringLiteral("b = 1")),
                 QStringLiteral("SELECT ID FROM X WHERE b = 1 ORDER BY a"));
    }

    // P is the stored sort and C the column to sort by. C takes the place of the first entry,
    // ascending, and the later entries stay.
    void sortMerge_data()
    {
        QTest::addColumn<QString>("P");
        QTest::addColumn<QString>("C");
        QTest::addColumn<QString>("merged");
        QTest::newRow("new first") << "Album ASC, Interpret DESC"
                                   << "Jahr"
                                   << "Jahr ASC, Interpret DESC";
        // Just the first entry is looked at: the column may then stand twice, and the second
        // mention is kept as it was.
        QTest::newRow("later column") << "Album ASC, Interpret DESC"
                                      << "Interpret"
                                      << "Interpret ASC, Interpret DESC";
        // The comparison ignores case, and the stored spelling wins over the one passed in.
        QTest::newRow("already first") << "Album ASC, Interpret DESC"
                                       << "album"
                                       << "Album ASC, Interpret DESC";
        // An entry without a direction is replaced by a name without one; no ASC is added.
        QTest::newRow("bare name") << "Filmtitel"
                                   << "Jahr"
                                   << "Jahr";
        QTest::newRow("empty stays") << ""
                                     << "Jahr"
                                     << "";
    }
    void sortMerge()
    {
        QFETCH(QString, P);
        QFETCH(QString, C);
        QFETCH(QString, merged);
        QCOMPARE(frmExportAssistent::mergeSort(P, C), merged);
    }
};

QTEST_MAIN(tst_ExportWizard)
#include "tst_exportwizard.moc"
