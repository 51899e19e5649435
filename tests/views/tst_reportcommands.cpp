// The print, export and template commands shared by the report views,
// through a stand-in view over the video report data of a real catalogue.
#include "videofixture.h"

#include "platform/appfolders.h"
#include "platform/services.h"
#include "printing/report/exportbridge.h"
#include "printing/report/printout.h"
#include "printing/report/reportengine.h"
#include "settings/user.h"
#include "settings/usersettingsrecord.h"
#include "views/categoryviewbase.h"
#include "views/reportcommands/reportcommands.h"
#include "views/reportdata/videoreportdata.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A category view with nothing but the grid of the base.
class FakeView : public CategoryViewBase
{
public:
    // The overrides of this class report success and leave their reference arguments untouched, so
    // a caller finds there what it put in.
    bool InitWithValues(const QString &, const QVariantList &, ErrPair &, bool, bool, bool) override
    {
        return true;
    }
    bool Terminate(bool, ErrPair &) override { return true; }
    bool CreateNew(qint16, NewEntryRequest &) override { return true; }
    void SaveChanges() override {}
    void Search(const QString &, const QString &, bool) override {}
    bool FastSearch(QString &, bool &, ErrPair &) override { return true; }
    void CheckSchreibschutz(bool) override {}

protected:
    bool loadEntry(const QString &, ErrPair &) override { return true; }
    void clearAndDisableDetails() override {}
    bool moduleIsActive() const override { return true; }
    QString countStatement() const override { return {}; }
    void loadFailed(const ErrPair &) override {}
};

// Keeps the value of the field "Titel" of every printed row.
class RowEngine : public ReportEngine
{
public:
    QStringList printedTitles;
    QStringList designed;
    // Holds the last declared value of the field and is not cleared between rows. A row comes out
    // empty only when an empty value is declared for it.
    QString currentTitle;
    int declareField(const QString &n, const QString &v, quint32) override
    {
        if (n == QLatin1String("Titel"))
            currentTitle = v;
        return 0;
    }
    // The calls that just answer 0 keep nothing; they let a print run go through to its end
    // without a real engine.
    int declareVariable(const QString &, const QString &, quint32) override { return 0; }
    int beginFields() override { return 0; }
    int beginVariables() override { return 0; }
    // Keeps only the file name of the path, so the expected text does not depend on the folder in
    // which the template lies.
    int designer(QWidget *, const QString &, int type, const QString &path) override
    {
        designed << QStringLiteral("%1:%2").arg(type).arg(QFileInfo(path).fileName());
        return 0;
    }
    int print() override { return 0; }
    // Takes whatever title was declared last, so the fields of a row must be declared before this
    // call.
    int printFields() override
    {
        printedTitles << currentTitle;
        return 0;
    }
    int fieldsEnd() override { return 0; }
    int printEnd(int) override { return 0; }
    int previewDelete(const QString &, const QString &) override { return 0; }
    int preview(const QString &, const QString &, QWidget *) override { return 0; }
    int progressText(const QString &, int) override { return 0; }
    int printWithBoxStart(int, const QString &, int, int, QWidget *, const QString &) override
    {
        return 0;
    }
    int setStringOption(int, const QString &) override { return 0; }
    int prohibitAction(int) override { return 0; }
};

} // namespace

// Qt Test runs the slots in the order of their declaration, on one set of objects built in
// initTestCase. The node filter and the installed wizards outlast a test, so a test that depends
// on them sets them itself or relies on its place in the order.
class tst_ReportCommands : public QObject
{
    Q_OBJECT

private:
    VideoFixture m_fixture;
    QTemporaryDir m_dir;
    // Handed to Services and kept here as a plain pointer to read the shown messages; this class
    // does not delete it.
    RecordingMessageService *m_messages = nullptr;
    std::unique_ptr<FakeView> m_view;
    std::unique_ptr<VideoReportData> m_data;
    std::unique_ptr<ReportCommands> m_commands;
    // Read anew each time the view asks for the tree filter, so a test only has to assign it
    // before the command.
    QString m_nodeFilter;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_fixture.seed());
        AppFolders::setCommonDataRoot(m_dir.path());
        m_messages = new RecordingMessageService;
        Services::setMessages(m_messages);
        Services::setEvents(new CountingEventPump);
        g_objUser = std::make_unique<User>();
        // Gives the new user a default for each field except the one at GuidPosition, which is
        // left as the constructor made it.
        for (const UserSettingsRecord::Field &f : UserSettingsRecord::Fields)
            if (f.position != UserSettingsRecord::GuidPosition)
                g_objUser->setValue(f.position, UserSettingsRecord::defaultValue(f));
        QVERIFY(AppFolders::makePrivateFolder(PrintOut::templateFolder(QStringLiteral("Video"))));
        m_view = std::make_unique<FakeView>();
        // The slot answers by writing into the signal's reference argument. That works because
        // sender and receiver live in one thread, where the slot runs before the emit returns.
        connect(m_view.get(), &CategoryView::GetCurrentTreeNodeSQLFilter, this,
                [this](QString &filter) { filter = m_nodeFilter; });
        m_data = std::make_unique<VideoReportData>();
        ReportCommands::Part part;
        part.moduleKey = QStringLiteral("Video");
        part.moduleName = QStringLiteral("ctlVideo");
        part.noOptionExport = 1160;
        part.noOptionPrint = 1161;
        // Captured by value in the callbacks below, which are called long after this local is
        // gone.
        const ReportData::ReportContext ctx;
        part.defineFields = [ctx](ReportData::FieldSink &sink, bool list) {
            VideoReport::objPrint_DefineReportFields(sink, list, ctx);
        };
        // Loads the entry into m_data, from which setValues then reads the record; the load
        // therefore has to come first for each row.
        part.ensureLoaded = [this](const QString &id, const QString &cover, bool, ErrPair &err) {
            return m_data->ensureLoaded(id, cover, err);
        };
        // With empty set, a default record takes the place of m_data's, so that a row without an
        // entry cannot show the values of the film loaded before it.
        part.setValues = [this, ctx](ReportData::FieldSink &sink, bool list, bool empty) {
            ErrPair ignored;
            VideoReport::SetValues4Report(
                sink, list, empty ? VideoReportRecord() : m_data->record(), ctx, ignored);
        };
        part.setValues4Export = [this, ctx](const QString &t, const QString &c, bool d) {
            return VideoReport::SetValues4Export(t, c, d, *m_data, ctx);
        };
        // The commands get a bare pointer to the view, which must therefore outlive them;
        // cleanupTestCase resets them in that order.
        m_commands = std::make_unique<ReportCommands>(m_view.get(), part);
    }
    void cleanupTestCase()
    {
        m_commands.reset();
        m_view.reset();
        g_objUser.reset();
        // The handlers are set through static functions and would outlive this object. One of them
        // holds references to locals of exportThroughTheBridge, so it must not be called once that
        // test has returned.
        ReportCommands::setPrintWizard({});
        ReportCommands::setTemplateWizard({});
        ExportBridge::setWizard({});
        ExportBridge::setDataExport({});
    }

    void filterAtEveryOrder_data()
    {
        QTest::addColumn<QString>("nodeFilter");
        QTest::addColumn<QStringList>("ids");
        // Film 1 is "Alien", matched by the pattern with the star, and film 4 is "Dune".
        QTest::newRow("criteria bound at both ORDERs")
            << "Filmtitel = 'Dune' OR Filmtitel LIKE 'Al*'" << QStringList{"1", "4"};
        // The doubled quotes belong to the text, so the value is x' OR '1'='1 as a whole. No film
        // has that title; read as conditions, it would let every film through.
        QTest::newRow("a quote in a value stays a value")
            << "Filmtitel = 'x'' OR ''1''=''1'" << QStringList{};
        QTest::newRow("a whole statement: no filter")
            << "SELECT ID, Filmtitel FROM tblVideoMain" << QStringList{"1", "2", "3", "4"};
        QTest::newRow("no node filter") << "" << QStringList{"1", "2", "3", "4"};
    }
    void filterAtEveryOrder()
    {
        QFETCH(QString, nodeFilter);
        QFETCH(QStringList, ids);
        m_nodeFilter = nodeFilter;
        // One ORDER BY sits in the subquery and one outside, the outer one partly in lower case,
        // so both places and both spellings must be found. The outer sort by ID fixes the order of
        // the expected list.
        QString statement = QStringLiteral("SELECT ID FROM (SELECT ID, Filmtitel FROM tblVideoMain "
                                           "ORDER BY Filmtitel) order BY ID");
        QVariantList values;
        QString filterText;
        // Starts as true so that the check below shows that the call itself resets it.
        bool cancelled = true;
        ErrPair err;
        QVERIFY(m_commands->applySelectionFilter(statement, values, filterText, cancelled, err));
        QVERIFY(!cancelled);
        QStringList got;
        QVERIFY2(ReportCommands::readIDs(statement, values, got, err), qPrintable(err.strErrDescr));
        QCOMPARE(got, ids);
        // Only the row that narrows the list without emptying it is counted: its two criteria are
        // bound at two ORDER BYs, which makes 2 conditions and 2 x 2 = 4 values.
        if (!ids.isEmpty() && ids.size() < 4) {
            QCOMPARE(int(statement.count(QStringLiteral("WHERE ("))), 2);
            QCOMPARE(int(values.size()), 4);
        }
    }

    // By title the rows sort as Alien, B, Dune, so the missing entry 999 falls between two films
    // that load. If its fields were not declared again as empty, the engine would print "Alien"
    // twice.
    void rowThatCannotLoadPrintsEmpty()
    {
        g_objUser->setPrintLLTemplateVideo(QStringLiteral("Liste.LRPT"));
        ReportCommands::setPrintWizard(
            [](QWidget *, const QString &module, bool &only, qint32 &option, QString &statement) {
                Q_UNUSED(module)
                only = false;
                option = 1;
                // 999 is no entry of the catalogue.
                statement = QStringLiteral(
                    "SELECT ID FROM (SELECT ID, Filmtitel FROM tblVideoMain WHERE ID IN (1, 4) "
                    "UNION ALL SELECT 999, 'B') ORDER BY Filmtitel");
                return true;
            });
        RowEngine engine;
        QVERIFY(m_commands->PrintCurrentData(&engine));
        QCOMPARE(engine.printedTitles,
                 QStringList({QStringLiteral("Alien"), QString(), QStringLiteral("Dune")}));
    }

    // A wizard that returns true with option 0 makes the print fail, while one that returns false
    // counts as a cancel and the command succeeds. The engine is shared by both calls, so the last
    // check covers both: no row was printed.
    void wizardWithoutOption()
    {
        ReportCommands::setPrintWizard(
            [](QWidget *, const QString &, bool &, qint32 &option, QString &) {
                option = 0;
                return true;
            });
        RowEngine engine;
        QVERIFY(!m_commands->PrintCurrentData(&engine));
        ReportCommands::setPrintWizard(
            [](QWidget *, const QString &, bool &, qint32 &, QString &) { return false; });
        QVERIFY(m_commands->PrintCurrentData(&engine)); // cancelled: nothing failed
        QVERIFY(engine.printedTitles.isEmpty());
    }

    // The first half needs a bridge without handlers, so no earlier test may install one. The
    // command then still returns true, empties the file name and shows a message.
    void exportThroughTheBridge()
    {
        m_messages->shown.clear();
        qint16 type = 0;
        QString saved = QStringLiteral("x");
        QVERIFY(m_commands->DatenExport(type, saved));
        QVERIFY(saved.isEmpty());
        QVERIFY(m_messages->shown.first().text.contains(QStringLiteral("nicht verfügbar")));

        ExportBridge::setWizard([](QWidget *, const QString &, bool &only, qint16 &t, QString &s) {
            only = true;
            t = 3;
            s = QStringLiteral("SELECT ID, Filmtitel FROM VideoMain ORDER BY Filmtitel");
            return true;
        });
        ExportBridge::Request seen;
        QString answer;
        // Stands in for the real export: it keeps the request for the checks below and calls
        // replaceDetails for film 1, as an export does for a row, so that the filled template ends
        // up in answer.
        ExportBridge::setDataExport([&](const ExportBridge::Request &r, QString &file, ErrPair &) {
            seen = r;
            QString id = QStringLiteral("1");
            QString templ = QStringLiteral("<td>$Titel</td>");
            QString cover;
            bool details = false;
            bool cdList = false;
            r.replaceDetails(id, templ, answer, cover, details, cdList);
            file = QStringLiteral("/tmp/out.csv");
            return true;
        });
        // One criterion and one ORDER BY in the wizard's statement give exactly one bound value,
        // unlike the four in filterAtEveryOrder.
        m_nodeFilter = QStringLiteral("Filmtitel = 'Alien'");
        QVERIFY(m_commands->DatenExport(type, saved));
        QCOMPARE(type, qint16(3));
        QCOMPARE(saved, QStringLiteral("/tmp/out.csv"));
        QCOMPARE(seen.filter, m_nodeFilter);
        QCOMPARE(seen.values.size(), 1);
        QVERIFY(seen.statement.contains(QStringLiteral("WHERE (")));
        QCOMPARE(answer, QStringLiteral("<td>Alien</td>"));
    }

    // The wizard supplies a bare file name; the designer must be opened exactly once, for that
    // file and with type 3.
    void editTemplate()
    {
        ReportCommands::setTemplateWizard([](QWidget *, const QString &, QString &file) {
            file = QStringLiteral("Karte.drpt");
            return true;
        });
        RowEngine engine;
        QVERIFY(m_commands->EditPrintTemplates(&engine));
        QCOMPARE(engine.designed, QStringList({QStringLiteral("3:Karte.drpt")}));
    }
};

QTEST_MAIN(tst_ReportCommands)
#include "tst_reportcommands.moc"
