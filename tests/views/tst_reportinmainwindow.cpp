/*
 * Drives the main window through two prints, two exports and a template edit, and checks what each
 * leaves behind: PDF text, export files, the saved template. Dialogs, preview and designer are
 * replaced by handlers installed just before a command runs and taken out after it, so the test
 * makes the choices a user would. The steps share one catalogue, one user object and one template
 * folder and build on each other: the tree filter set early is still in place for the exports, and
 * the designer changes the list template copied in at the start.
 */
#include "app/apptestsupport.h"

#include "app/frmtavlin.h"
#include "printing/report/exportbridge.h"
#include "printing/report/frmdruckassistent.h"
#include "printing/report/printout.h"
#include "printing/report/qtreportengine.h"
#include "printing/report/reportdesigner.h"
#include "printing/report/reportrenderer.h"
#include "views/audio/ctlaudio.h"
#include "views/categorykeys.h"
#include "views/categorytree.h"
#include "views/reportcommands/reportcommands.h"

#include <QComboBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableWidget>

// Printing, exporting and template design of the audio view, run from the
// main window's commands on a seeded catalogue.
class tst_ReportInMainWindow : public QObject
{
    Q_OBJECT

private:
    // The real print wizard, started with or without the selection and
    // finished on its report page; its choices are handed back.
    static void finishPrintWizard(QWidget *owner, const QString &module, bool selection,
                                  bool &only, qint32 &option, QString &statement)
    {
        // The click handlers are called directly and in wizard order, so no event loop has to run
        // here. The choices are read while the wizard still exists, as it goes out of scope on
        // return.
        frmDruckAssistent wizard(owner);
        wizard.prepare(module, selection, 1);
        wizard.cmdStep2_Weiter_Click(1);
        wizard.cmdStep3_Fertigstellen_Click();
        only = wizard.onlySelection();
        option = wizard.printOption();
        ErrPair e;
        statement = wizard.buildStatement(e);
    }

private Q_SLOTS:
    // One long slot, because later steps need what earlier ones set up. A failing check returns
    // from it at once, and the steps after it don't run.
    void printExportAndDesign()
    {
        AppWorld world;
        ErrPair err;
        // German, as the start-up reads it from the catalogue.
        QVERIFY2(world.openCatalogue(err, QStringLiteral("DE")),
                 qPrintable(err.strErrDescr));
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO tblInterpret (ID, Interpret) VALUES (901, 'Abba'), (902, 'Beatles')")));
        // One Abba song against two Beatles songs, so a filtered output can be told from an
        // unfiltered one by whether Waterloo is in it.
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO tblAudioMain (ID, Liedtitel, nInterpret, IsCD, Schreibgeschützt) VALUES "
            "(1, 'Waterloo', 901, 0, 0), (2, 'Michelle', 902, 0, 0), (3, 'Girl', 902, 0, 0)")));
        QVERIFY(AppWorld::loadUser(err));
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setStartupModule(1);
        // Installed before the window is built, since the test then looks for a ctlAudio among the
        // window's children.
        AppHooks::setViewCreator(Kategorie::Audio, [](QWidget *parent) -> CategoryView * {
            return new ctlAudio(parent);
        });
        // The shipped list template in the user's template folder.
        const QString folder = PrintOut::templateFolder(QStringLiteral("Audio"));
        // QFile::copy creates no folders, so this one must exist first. File names are appended to
        // it directly, so the path has to end in a separator.
        QVERIFY(AppFolders::makePrivateFolder(folder));
        const QString shipped =
            QFINDTESTDATA("../../resources/program/Ressourcen/Berichtvorlagen/DE/Audio/Liste.LRPT");
        QVERIFY(QFile::copy(shipped, folder + QStringLiteral("Liste.LRPT")));
        g_objUser->setPrintLLTemplateAudio(QStringLiteral("Liste.LRPT"));

        // Declared after the world and so destroyed before it: the window never outlives the
        // catalogue it shows.
        frmTavlin w;
        w.Form_Load();
        w.show();
        auto *view = w.findChild<ctlAudio *>();
        QVERIFY(view);
        // The view filtered by a node of the tree.
        w.ctl_TreeView->SetTreeNodeStatement(qint16(Kategorie::Audio), QStringLiteral("Audio.User"),
                                             QStringLiteral("Interpret = 'Beatles'"));
        w.ctl_TreeView->SelectTreeNode(qint16(Kategorie::Audio), QStringLiteral("Audio.User"));
        QCOMPARE(view->Rows(), 3);

        // Print: the real wizard, finished on the report page.
        bool startedFiltered = false;
        ReportCommands::setPrintWizard([&](QWidget *owner, const QString &module, bool &only,
                                           qint32 &option, QString &statement) {
            // The incoming value is noted first, because the next call overwrites it. Passing it
            // twice works since the selection is taken by value and the result by reference.
            startedFiltered = only;
            finishPrintWizard(owner, module, only, only, option, statement);
            return true;
        });
        const QString pdf = world.dbFolder() + QStringLiteral("/print.pdf");
        QtReportEngine::setPreviewHandler([&](const Report::Document &doc, QWidget *) {
            QString e;
            QVERIFY2(Report::Renderer(doc).writePdf(pdf, e), qPrintable(e));
        });
        w.tabTavlin->setCurrentIndex(Kategorie::Audio);
        w.PrintCurrentData();
        // The handlers capture locals of this slot by reference, so they are cleared as soon as
        // the command has returned.
        QtReportEngine::setPreviewHandler({});
        ReportCommands::setPrintWizard({});
        QVERIFY(startedFiltered);
        QProcess text;
        // Needs pdftotext on the search path; the lone dash sends the text to standard output. The
        // wait also fails if the program can't be started.
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(printed.contains(QStringLiteral("Michelle")) &&
                     printed.contains(QStringLiteral("Girl")),
                 qPrintable(printed));
        QVERIFY(!printed.contains(QStringLiteral("Waterloo")));
        QVERIFY(printed.contains(QStringLiteral("Seite 1 von 1")));

        // The shipped CD list: one row per album with its totals.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO tblAlbum (ID, Album) VALUES (901, 'Help!')")));
        // Both Beatles songs get the same album and the same AudioCDToc, which lets them come out
        // as one row. Waterloo keeps IsCD 0 and has no album.
        QVERIFY(q.exec(QStringLiteral("UPDATE tblAudioMain SET nAlbum = 901, IsCD = -1, "
                                      "AudioCDToc = 'T1', Liedlänge = 150 WHERE ID IN (2, 3)")));
        QVERIFY(QFile::copy(QFINDTESTDATA("../../resources/program/Ressourcen/Berichtvorlagen/DE/"
                                          "Audio/CD-Liste.LRPT"),
                            folder + QStringLiteral("CD-Liste.LRPT")));
        g_objUser->setPrintLLTemplateAudio(QStringLiteral("CD-Liste.LRPT"));
        g_objUser->setAudioOutputCDList(true);
        ReportCommands::setPrintWizard([&](QWidget *owner, const QString &module, bool &only,
                                           qint32 &option, QString &statement) {
            // Unlike in the first print, the wizard is prepared without the selection, whatever
            // the command passed in.
            finishPrintWizard(owner, module, false, only, option, statement);
            return true;
        });
        QtReportEngine::setPreviewHandler([&](const Report::Document &doc, QWidget *) {
            QString e;
            QVERIFY2(Report::Renderer(doc).writePdf(pdf, e), qPrintable(e));
        });
        // The second print goes to the same path. Without this, a preview that never came would
        // leave the first print's text to be read below.
        QFile::remove(pdf);
        w.PrintCurrentData();
        QtReportEngine::setPreviewHandler({});
        ReportCommands::setPrintWizard({});
        QProcess cdText;
        cdText.start(QStringLiteral("pdftotext"),
                     {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(cdText.waitForFinished(30000));
        const QString cdList = QString::fromUtf8(cdText.readAllStandardOutput());
        QVERIFY2(cdList.contains(QStringLiteral("Help!")),
                 qPrintable(cdList + world.shownTexts().join('|')));
        QVERIFY2(cdList.contains(QStringLiteral("Beatles")), qPrintable(cdList));
        QVERIFY2(!cdList.contains(QStringLiteral("Waterloo")), qPrintable(cdList));
        // Two songs of 150 seconds: the album's totals, though the first
        // print loaded the same entry as a song.
        QVERIFY2(cdList.contains(QRegularExpression(QStringLiteral("Help!\\s+2\\s+5 Min\\."))),
                 qPrintable(cdList));
        g_objUser->setPrintLLTemplateAudio(QStringLiteral("Liste.LRPT"));

        // Export as CSV and as HTML through the export's entry.
        QStringList written;
        ExportBridge::setWizard([&](QWidget *, const QString &, bool &, qint16 &type, QString &s) {
            // The list of written files picks the type: it is empty on the first export, giving 3
            // and a CSV file, and holds one name on the second, giving 1 and HTML.
            type = written.isEmpty() ? 3 : 1;
            s = QStringLiteral("SELECT ID FROM AudioMain ORDER BY ID");
            return true;
        });
        ExportBridge::setDataExport([&](const ExportBridge::Request &r, QString &file, ErrPair &) {
            QStringList ids;
            ReportCommands::readIDs(r.statement, r.values, ids, err);
            QString body;
            // Each entry starts from a fresh pattern and an empty answer. With Michelle and Girl
            // the pieces "Michelle;" and "Girl;" add up to the CSV text compared below.
            for (QString id : ids) {
                QString part = r.exportType == 1 ? QStringLiteral("<p>$Songtitel</p>")
                                                 : QStringLiteral("$Songtitel;");
                QString answer;
                QString cover;
                bool details = false;
                bool cdList = false;
                r.replaceDetails(id, part, answer, cover, details, cdList);
                body += answer;
            }
            file = world.dbFolder() + (r.exportType == 1 ? QStringLiteral("/export.html")
                                                         : QStringLiteral("/export.csv"));
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write(body.toUtf8());
            written << file;
            return true;
        });
        // Queued before each call, as a question put during the export is answered while
        // DatenExport is still running.
        world.messages->queueAnswer(MessageService::Answer::No);
        w.DatenExport(0);
        world.messages->queueAnswer(MessageService::Answer::No);
        w.DatenExport(0);
        ExportBridge::setWizard({});
        ExportBridge::setDataExport({});
        // Stops the slot unless both exports wrote a file, so the two at() calls below stay in
        // range.
        QCOMPARE(written.size(), 2);
        QFile csv(written.at(0));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The wizard's statement names no filter, yet Waterloo must be absent and the order must
        // follow the IDs 2 and 3.
        QCOMPARE(csv.readAll(), QByteArray("Michelle;Girl;"));
        QFile html(written.at(1));
        QVERIFY(html.open(QIODevice::ReadOnly));
        QVERIFY(html.readAll().contains("<p>Michelle</p>"));

        // Edit the template: the designer gets the audio fields.
        ReportCommands::setTemplateWizard([](QWidget *, const QString &, QString &file) {
            file = QStringLiteral("Liste.LRPT");
            return true;
        });
        // Works on the file at the path handed in: load, append one field, save. A failed load
        // returns before anything is written.
        QtReportEngine::setDesignerHandler([](QWidget *, const QString &, int, const QString &path,
                                              const QList<QtReportEngine::DeclaredField> &fields) {
            ReportDesigner designer(path, fields);
            if (!designer.loadTemplate())
                return -1;
            designer.addField(QStringLiteral("Genre"));
            return designer.saveTemplate() ? 0 : -1;
        });
        w.EditPrintTemplates();
        QtReportEngine::setDesignerHandler({});
        ReportCommands::setTemplateWizard({});
        Report::Template t;
        QString error;
        // Read back from disk, so the check covers what was saved and not just the designer's
        // state. The added field must be the last column.
        QVERIFY(Report::load(folder + QStringLiteral("Liste.LRPT"), t, error));
        QCOMPARE(t.columns.last().text, QStringLiteral("[Genre]"));
        // Covers the messages of the whole run, not only those of the template edit.
        QVERIFY(world.shownTexts().filter(QStringLiteral("Fehler")).isEmpty());
        w.close();
    }
};

// Supplies main() with the application object the widgets need. The moc include has to follow
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_ReportInMainWindow)
#include "tst_reportinmainwindow.moc"
