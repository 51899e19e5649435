// The print engine against a recording report engine, our report engine's
// PDF output, the table print, the designer and both wizards.
#include "../../support/englishtables.h"
#include "db/dbconnection.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "platform/settingsstore.h"
#include "printing/report/exportbridge.h"
#include "printing/report/frmdruckassistent.h"
#include "printing/report/frmdruckvorlagenassistent.h"
#include "printing/report/printout.h"
#include "printing/report/qtreportengine.h"
#include "printing/report/reportdesigner.h"
#include "printing/report/reportengine.h"
#include "printing/report/reportrenderer.h"
#include "printing/report/reporttemplates.h"
#include "settings/user.h"
#include "settings/usersettingsrecord.h"
#include "shared/modtessaly.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <optional>

namespace {

// Records every call; answers can be scripted per operation.
class RecordingEngine : public ReportEngine
{
public:
    // One text per call in the order of calling, the operation first and its arguments after
    // colons. Tests compare positions in this list and count entries by prefix, so the wording is
    // part of what they rely on.
    QStringList calls;
    // What printWithBoxStart answers: 0 lets the print go on, and the tests put in negative values
    // to make the start fail.
    int startResult = 0;
    int abortAtRow = -1; // progressText answers -99 from this row on
    // The number of the printFields call that fails, counted from 1. The counter is raised before
    // it is compared, so -1 never matches.
    int failPrintFieldsAt = -1;
    int printFieldsCalls = 0;
    // Counts from 1 with each progress call. With abortAtRow = 3 the first two calls give 0, and
    // the third and later ones give UserAbort.
    int progressCalls = 0;
    QList<int> percents;

    // The type isn't recorded, so the tests see name and value only, for example "field:Titel=T1".
    int declareField(const QString &n, const QString &v, quint32) override
    {
        calls << QStringLiteral("field:") + n + QLatin1Char('=') + v;
        return 0;
    }
    int declareVariable(const QString &n, const QString &v, quint32) override
    {
        calls << QStringLiteral("var:") + n + QLatin1Char('=') + v;
        return 0;
    }
    int beginFields() override
    {
        calls << QStringLiteral("beginFields");
        return 0;
    }
    int beginVariables() override
    {
        calls << QStringLiteral("beginVariables");
        return 0;
    }
    // Only the file name is recorded, which keeps the expected text independent of the temporary
    // folder.
    int designer(QWidget *, const QString &, int type, const QString &path) override
    {
        calls << QStringLiteral("designer:%1:%2").arg(type).arg(QFileInfo(path).fileName());
        return 0;
    }
    int print() override
    {
        calls << QStringLiteral("print");
        return 0;
    }
    int printFields() override
    {
        calls << QStringLiteral("printFields");
        // With failPrintFieldsAt = 2 the first call gives 0, the second -7, and a third would give
        // 0 again.
        return ++printFieldsCalls == failPrintFieldsAt ? -7 : 0;
    }
    int fieldsEnd() override
    {
        calls << QStringLiteral("fieldsEnd");
        return 0;
    }
    int printEnd(int f) override
    {
        calls << QStringLiteral("printEnd:%1").arg(f);
        return 0;
    }
    int previewDelete(const QString &, const QString &) override
    {
        calls << QStringLiteral("previewDelete");
        return 0;
    }
    int preview(const QString &, const QString &, QWidget *) override
    {
        calls << QStringLiteral("preview");
        return 0;
    }
    int progressText(const QString &, int percent) override
    {
        ++progressCalls;
        percents << percent;
        calls << QStringLiteral("progress");
        return abortAtRow >= 0 && progressCalls >= abortAtRow ? UserAbort : 0;
    }
    // A list started from Liste.lrpt with the options 512 is recorded as "start:2:Liste.lrpt:512".
    int printWithBoxStart(int type, const QString &path, int options, int, QWidget *,
                          const QString &) override
    {
        calls << QStringLiteral("start:%1:%2:%3")
                     .arg(type)
                     .arg(QFileInfo(path).fileName())
                     .arg(options);
        return startResult;
    }
    int setStringOption(int o, const QString &v) override
    {
        calls << QStringLiteral("option:%1:%2").arg(o).arg(v);
        return 0;
    }
    int prohibitAction(int item) override
    {
        calls << QStringLiteral("prohibit:%1").arg(item);
        return 0;
    }
    // Counts by prefix, so "print" also takes in printFields and printEnd; a caller that wants the
    // plain prints has to subtract those two.
    int count(const QString &prefix) const
    {
        return int(std::count_if(calls.cbegin(), calls.cend(),
                                 [&](const QString &c) { return c.startsWith(prefix); }));
    }
};

// Reads a PDF back with the external pdftotext, whose "-" sends the text to standard output and
// whose -layout keeps table columns side by side. If the program can't be started the result is
// empty, and the text checks of the callers fail.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfInfo(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The words of a PDF with their boxes (points), as pdftotext places them.
struct PdfWord
{
    QString text;
    // In points, with y growing downwards from the top of the page, so a larger bottom lies lower
    // on the paper.
    QRectF box;
};
// With -bbox the tool writes a line of markup for each word with its corner coordinates; the
// expression picks these lines and ignores the rest.
QList<PdfWord> pdfWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Twice the time of the other helpers, as this one is used on the table with 718 rows.
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Static, so the pattern is compiled once and shared by later calls.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Group 5 is the word, groups 1 and 2 the upper left corner, and groups 3 and 4 the lower
        // right one.
        words << PdfWord{m.captured(5),
                         QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
    }
    return words;
}

// Without a "Pages:" line the capture is empty and the result 0, which no test accepts as a page
// count.
int pdfPages(const QString &pdf)
{
    const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    return re.match(pdfInfo(pdf)).captured(1).toInt();
}

} // namespace

// Checks the print code from the user settings down to the finished PDF. The tests name a template
// in g_objUser, connect to the signals of a PrintOut and start PrintCurrentData, either with
// RecordingEngine to see the order of calls or with QtReportEngine to get a real document.
// Settings, messages, the preview and export hooks and the database language are global, so a test
// that installs or changes a hook or the language puts it back before its final comparisons.
class tst_ReportPrinting : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // A borrowed view of the message service given to Services; tests queue answers in it and read
    // what was shown.
    RecordingMessageService *m_messages = nullptr;

    QString folder(const QString &module) const { return PrintOut::templateFolder(module); }
    // Creates the file or replaces its content. Without bytes it leaves an empty file, which the
    // code under test takes for a new template.
    void touch(const QString &path, const QByteArray &bytes = QByteArray())
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A print through the engine with a handler that declares ID and Titel.
    bool runPrint(RecordingEngine &engine, const QString &module, const QStringList &ids,
                  QList<bool> *cdFlags = nullptr, ErrPair *errOut = nullptr)
    {
        // The handlers are connected with out as their context, so they end with it and can't be
        // called after the local variables they refer to are gone.
        PrintOut out;
        // The list flag decides how a value is declared: a list gets fields, a card gets
        // variables. The handler just passes it on to the sink.
        connect(&out, &PrintOut::DefineReportFields, &out, [&](ReportEngine *e, bool &list) {
            PrintOutSink sink(out, e);
            // Clearing comes before declaring and shows up in the recording as beginFields, the
            // first call of a print.
            sink.clearFields();
            sink.clearVariables();
            sink.declare(QStringLiteral("Titel"), QStringLiteral("Beispiel"), 0x10000000, list);
        });
        connect(&out, &PrintOut::SetReportRowValues, &out,
                [&](QString &id, ReportEngine *e, bool &cd, bool &list) {
                    // Keeps the CD list flag of each row for cdListWord; other tests pass no list.
                    if (cdFlags)
                        *cdFlags << cd;
                    PrintOutSink sink(out, e);
                    // Row values begin with "T", so id 1 gives "Titel=T1". The declaration above
                    // says "Beispiel", and counting the prefix "Titel=T" therefore finds the rows
                    // alone.
                    sink.declare(QStringLiteral("Titel"), QStringLiteral("T") + id, 0x10000000,
                                 list);
                });
        ErrPair err;
        PrintOut::Source source;
        source.ids = ids;
        // The 1 asks for a report, while the table tests pass 2. The engine is handed in, so the
        // recording one takes the place of the real one.
        const bool ok = out.PrintCurrentData(source, 1, module, err, QString(), &engine, nullptr);
        if (errOut)
            *errOut = err;
        return ok;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        AppFolders::setCommonDataRoot(m_dir.path());
        Services::setSettings(new IniSettingsStore(m_dir.filePath(QStringLiteral("config"))));
        // The pointer is kept beside the registration because the tests need the recording class,
        // not just the service interface.
        m_messages = new RecordingMessageService;
        Services::setMessages(m_messages);
        Services::setEvents(new CountingEventPump);
        g_objUser = std::make_unique<User>();
        // Starts from the default of each setting except the GUID; later tests change single
        // settings and leave the rest.
        for (const UserSettingsRecord::Field &f : UserSettingsRecord::Fields)
            if (f.position != UserSettingsRecord::GuidPosition)
                g_objUser->setValue(f.position, UserSettingsRecord::defaultValue(f));
        // The template folders must exist before a test writes or looks for a template in them.
        for (const char *m : {"Audio", "Video", "DVDArchiv"})
            QVERIFY(AppFolders::makePrivateFolder(folder(QString::fromLatin1(m))));
        g_strDBLanguage = QStringLiteral("DE");
    }
    void cleanupTestCase() { g_objUser.reset(); }
    // Runs before each test and each data row, so a count of shown messages starts from zero.
    void init() { m_messages->shown.clear(); }

    void listOrCard_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<bool>("card");
        // The ending decides without regard to case: .drpt makes a card, and whatever else, even
        // .txt, is treated as a list.
        QTest::newRow("list") << "Liste.lrpt" << false;
        QTest::newRow("card") << "Karte.DRPT" << true;
        QTest::newRow("other ending is a list") << "Liste.txt" << false;
    }
    void listOrCard()
    {
        QFETCH(QString, templ);
        QFETCH(bool, card);
        g_objUser->setPrintLLTemplateVideo(templ);
        RecordingEngine engine;
        QVERIFY(
            runPrint(engine, QStringLiteral("Video"), {QStringLiteral("1"), QStringLiteral("2")}));
        // The engine knows a card as type 3 and a list as type 2.
        const QString type = card ? QStringLiteral("3") : QStringLiteral("2");
        // Declarations, outputs, start, rows, end, preview, in this order.
        const int start =
            int(engine.calls.indexOf(QStringLiteral("start:%1:%2:512").arg(type, templ)));
        // indexOf gives -1 when the start is missing, and 0 would mean that nothing had been
        // declared before it; both are failures.
        QVERIFY2(start > 0, qPrintable(engine.calls.join(QLatin1Char(' '))));
        QCOMPARE(engine.calls.at(0), QStringLiteral("beginFields"));
        // The permitted outputs have to be set last before the start.
        QCOMPARE(engine.calls.at(start - 1), QStringLiteral("option:47:PRN;PDF"));
        QCOMPARE(
            engine.count(card ? QStringLiteral("var:Titel=T") : QStringLiteral("field:Titel=T")),
            2);
        // A list prints one table line per entry through printFields. A card has no table, so both
        // entries are printed as whole pages instead.
        QCOMPARE(engine.count(QStringLiteral("printFields")), card ? 0 : 2);
        // A list prints its head once; a card prints once per entry.
        QCOMPARE(engine.count(QStringLiteral("print")) -
                     engine.count(QStringLiteral("printFields")) -
                     engine.count(QStringLiteral("printEnd")),
                 card ? 2 : 1);
        // The end of the job must come before the preview, and the preview's data may be deleted
        // only after it was shown.
        QCOMPARE(engine.calls.mid(engine.calls.size() - 4),
                 QStringList({QStringLiteral("fieldsEnd"), QStringLiteral("printEnd:0"),
                              QStringLiteral("preview"), QStringLiteral("previewDelete")}));
    }

    void cdListWord_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<bool>("cdList");
        // The word may stand anywhere in the name: "Meine CD-Liste.LRPT" is a CD list.
        QTest::newRow("German") << "DE"
                                << "Audio"
                                << "Meine CD-Liste.LRPT" << true;
        // Case makes no difference, so "cd-list" is found in an English catalogue.
        QTest::newRow("English") << "EN"
                                 << "Audio"
                                 << "cd-list.LRPT" << true;
        // "CD-Liste" contains "CD-List", so the German name is also recognised where the English
        // word is looked for.
        QTest::newRow("German word in an English catalogue") << "EN"
                                                             << "Audio"
                                                             << "CD-Liste.LRPT" << true;
        // The other direction doesn't hold: "CD-List" lacks the final e that the German word
        // needs.
        QTest::newRow("English word in a German catalogue") << "DE"
                                                            << "Audio"
                                                            << "CD-List.LRPT" << false;
        // Only the audio module knows CD lists; the same name in the video module means nothing
        // special.
        QTest::newRow("video") << "DE"
                               << "Video"
                               << "CD-Liste.LRPT" << false;
    }
    void cdListWord()
    {
        QFETCH(QString, language);
        QFETCH(QString, module);
        QFETCH(QString, templ);
        QFETCH(bool, cdList);
        g_strDBLanguage = language;
        // Both settings get the name, as the module of the row decides which of them is read.
        g_objUser->setPrintLLTemplateAudio(templ);
        g_objUser->setPrintLLTemplateVideo(templ);
        RecordingEngine engine;
        QList<bool> flags;
        QVERIFY(runPrint(engine, module, {QStringLiteral("5")}, &flags));
        // Put back before the comparison, which would leave the test on a mismatch and let the
        // language reach the following ones.
        g_strDBLanguage = QStringLiteral("DE");
        // One id gives exactly one row and so one flag.
        QCOMPARE(flags, QList<bool>({cdList}));
    }

    void emptySetPrintsNothing()
    {
        RecordingEngine engine;
        // No entries is not an error: the result is true and the user gets one message, but the
        // engine isn't called at all.
        QVERIFY(runPrint(engine, QStringLiteral("Audio"), {}));
        QVERIFY(engine.calls.isEmpty());
        QCOMPARE(m_messages->shown.size(), 1);
        QVERIFY(
            m_messages->shown.first().text.startsWith(QStringLiteral("Für das aktuelle Modul")));
    }

    void progressAndAbort()
    {
        g_objUser->setPrintLLTemplateVideo(QStringLiteral("Liste.LRPT"));
        QStringList ids;
        // Eight entries make steps of 12.5 percent, so every other row falls on a half: row 5
        // gives 62.5 and is reported as 62, row 7 gives 87.5 and is reported as 88.
        for (int i = 1; i <= 8; ++i)
            ids << QString::number(i);
        RecordingEngine all;
        QVERIFY(runPrint(all, QStringLiteral("Video"), ids));
        // Half to the even neighbour: 12.5 gives 12, 37.5 gives 38.
        QCOMPARE(all.percents, QList<int>({12, 25, 38, 50, 62, 75, 88, 100}));

        RecordingEngine stopped;
        // The third progress call answers that the user wants to stop.
        stopped.abortAtRow = 3;
        // Stopping isn't a failure: the result stays true, the job is ended properly and the pages
        // printed so far are previewed.
        QVERIFY(runPrint(stopped, QStringLiteral("Video"), ids));
        // The values of a row are declared before its progress is reported, so the row at which
        // the print stops is still among the three.
        QCOMPARE(stopped.count(QStringLiteral("field:Titel=T")), 3);
        QVERIFY(stopped.calls.contains(QStringLiteral("printEnd:0")));
        QVERIFY(stopped.calls.contains(QStringLiteral("preview")));
    }

    void previewCoverIsRemoved()
    {
        g_objUser->setPrintLLTemplateVideo(QStringLiteral("Liste.LRPT"));
        // The id is part of the file name, which gives each entry a picture path of its own.
        const QString cover = PrintOut::previewCoverPath(QStringLiteral("77"));
        QVERIFY(cover.endsWith(QStringLiteral("/CoverPreview77.jpg")));
        RecordingEngine engine;
        PrintOut out;
        bool existedWhileRow = false;
        connect(&out, &PrintOut::SetReportRowValues, &out,
                [&](QString &id, ReportEngine *, bool &, bool &) {
                    QFile f(PrintOut::previewCoverPath(id));
                    // The handler writes the picture where a cover would be put for this row; the
                    // flag proves that it was really there before it is found missing below.
                    existedWhileRow = f.open(QIODevice::WriteOnly) && f.write("x") == 1;
                });
        ErrPair err;
        PrintOut::Source source;
        source.ids = {QStringLiteral("77")};
        QVERIFY(out.PrintCurrentData(source, 1, QStringLiteral("Video"), err, QString(), &engine,
                                     nullptr));
        QVERIFY(existedWhileRow);
        // The print removes the file itself once it is done, so handlers needn't clean up.
        QVERIFY(!QFile::exists(cover));
    }

    // Another user plants links under the shared temporary folder where the
    // print's files used to lie: the preview cover, the workbook and the
    // private folder's own name. A card print and a table print run; no
    // write reaches the links' targets.
    void plantedLinksAreNotFollowed()
    {
        QTemporaryDir shared;
        QTemporaryDir victim;
        const QString target = victim.filePath(QStringLiteral("precious.txt"));
        // The content "keep" is the witness: a write through one of the links would replace it.
        touch(target, "keep");
        const QStringList names{QStringLiteral("CoverPreview77.jpg"),
                                QStringLiteral("Tavlin - Video-Druck.xlsx"),
                                QStringLiteral("Tavlin-") + QString::number(::geteuid())};
        // The name starting with "Tavlin-" stands for a folder and is linked to the victim folder.
        // "Tavlin - Video-Druck.xlsx" has a blank after Tavlin, so it is linked to the file, as is
        // the cover.
        for (const QString &name : names)
            QVERIFY(QFile::link(name.startsWith(QStringLiteral("Tavlin-")) ? victim.path() : target,
                                shared.filePath(name)));
        const QByteArray oldTmp = qgetenv("TMPDIR");
        // Qt takes its temporary folder from TMPDIR on Unix, so from here on temporary paths lead
        // into the prepared folder.
        qputenv("TMPDIR", QFile::encodeName(shared.path()));

        g_objUser->setPrintLLTemplateVideo(QStringLiteral("Liste.LRPT"));
        RecordingEngine engine;
        PrintOut out;
        QString coverWritten;
        // Writes a cover at the path the print hands out and remembers it for the checks below.
        connect(&out, &PrintOut::SetReportRowValues, &out,
                [&](QString &id, ReportEngine *, bool &, bool &) {
                    coverWritten = PrintOut::previewCoverPath(id);
                    QFile f(coverWritten);
                    if (f.open(QIODevice::WriteOnly))
                        f.write("cover");
                });
        QString workbook;
        // Stands in for the spreadsheet export: it writes to the requested path and returns a
        // small table, so that the table print goes through.
        ExportBridge::setPrintWorkbook(
            [&](const ExportBridge::PrintRequest &r, Report::Table &t, ErrPair &) {
                workbook = r.workbookPath;
                QFile f(workbook);
                if (f.open(QIODevice::WriteOnly))
                    f.write("sheet");
                t.headers = {QStringLiteral("Titel")};
                return true;
            });
        PrintOut::setTablePreview([](const Report::Table &, QWidget *) {});
        ErrPair err;
        PrintOut::Source source;
        source.ids = {QStringLiteral("77")};
        source.statement = QStringLiteral("SELECT ID, [Titel] FROM VideoMain");
        // Kind 1 uses the recording engine and produces the cover; kind 2 needs no engine and
        // produces the workbook.
        const bool card = out.PrintCurrentData(source, 1, QStringLiteral("Video"), err, QString(),
                                               &engine, nullptr);
        const bool table = out.PrintCurrentData(source, 2, QStringLiteral("Video"), err, QString(),
                                                nullptr, nullptr);
        // The hooks are global and refer to local variables. They and TMPDIR are put back before
        // the first check, since a failing check returns at once.
        PrintOut::setTablePreview({});
        ExportBridge::setPrintWorkbook({});
        qputenv("TMPDIR", oldTmp);

        QVERIFY(card && table);
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The linked file must still have its old content.
        QCOMPARE(kept.readAll(), QByteArray("keep"));
        // Hidden files are listed too, so nothing may have been created through the linked folder
        // either.
        QCOMPARE(QDir(victim.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("precious.txt")});
        // Both paths must have been handed out, must lie outside the victim folder and must not
        // sit directly in the shared one.
        for (const QString &path : {coverWritten, workbook}) {
            QVERIFY2(!path.isEmpty() && !path.startsWith(victim.path()), qPrintable(path));
            const QFileInfo folder(QFileInfo(path).absolutePath());
            QVERIFY2(folder.absoluteFilePath() != QFileInfo(shared.path()).absoluteFilePath(),
                     qPrintable(path));
            QVERIFY(!folder.isSymLink());
            // The folder of each file must refuse reading and writing to the group and to others;
            // masking with these four bits has to leave nothing.
            QCOMPARE(folder.permissions() & (QFile::ReadOther | QFile::WriteOther |
                                             QFile::ReadGroup | QFile::WriteGroup),
                     QFileDevice::Permissions());
        }
    }

    void startFailures_data()
    {
        QTest::addColumn<int>("startResult");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        // -11 and -15 mean a system without a printer. The user is told so, and the call counts as
        // handled, hence true.
        QTest::newRow("no printer") << -11 << true << "In Ihrem System ist kein Drucker definiert.";
        QTest::newRow("no default printer")
            << -15 << true << "In Ihrem System ist kein Drucker definiert.";
        // Another negative result is passed to the caller as an error and not explained in a
        // message of its own.
        QTest::newRow("other failure") << -3 << false << "";
    }
    void startFailures()
    {
        QFETCH(int, startResult);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        RecordingEngine engine;
        engine.startResult = startResult;
        ErrPair err;
        // The outcome alone doesn't tell the cases apart for the user, so the message or the error
        // text is checked below.
        QCOMPARE(runPrint(engine, QStringLiteral("Video"), {QStringLiteral("1")}, nullptr, &err),
                 ok);
        // After a failed start no row may be asked for.
        QCOMPARE(engine.count(QStringLiteral("field:Titel=T")), 0);
        // No job was opened, so none may be closed.
        QCOMPARE(engine.count(QStringLiteral("printEnd")), 0);
        if (ok)
            QVERIFY(m_messages->shown.first().text.startsWith(text));
        else
            QVERIFY(err.strErrDescr.startsWith(QStringLiteral("LL11Err: -3")));
    }

    void failureEndsTheOpenJob()
    {
        RecordingEngine engine;
        // The second of three entries fails, which leaves the job open in the middle of the rows.
        engine.failPrintFieldsAt = 2;
        ErrPair err;
        QVERIFY(!runPrint(engine, QStringLiteral("Video"),
                          {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, nullptr,
                          &err));
        // The job is closed exactly once in spite of the failure, but the incomplete print isn't
        // shown.
        QCOMPARE(engine.count(QStringLiteral("printEnd:0")), 1);
        QCOMPARE(engine.count(QStringLiteral("preview")), 0);
        // The description names the function in which the error was caught.
        QVERIFY(err.strErrDescr.contains(QStringLiteral("PrintOut - Function PrintCurrentData")));
    }

    // Our engine: the whole road from declarations to a PDF file.
    void listAndCardToPdf_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QStringList>("expected");
        // 250 entries don't fit on one page, so this row also tries page breaks and the page
        // number in the footer.
        QTest::newRow("250 entries as a list")
            << "Liste.LRPT" << 250
            << QStringList{QStringLiteral("Titel 1 von Künstler"), QStringLiteral("Titel 250 von"),
                           QStringLiteral("Seite 1 von "), QStringLiteral("Nummer")};
        // The ninth entry is the one whose number field holds "abc", so nine cards are enough to
        // see it printed.
        QTest::newRow("cards") << "Karte.DRPT" << 9
                               << QStringList{QStringLiteral("Titel 9 von Künstler"),
                                              QStringLiteral("Nr. abc")};
    }
    void listAndCardToPdf()
    {
        QFETCH(QString, templ);
        QFETCH(int, entries);
        QFETCH(QStringList, expected);
        // The kind follows from the ending, so one test body serves both list and card.
        Report::Template t = Report::Template::newOf(Report::kindOfPath(templ));
        t.header = {{QStringLiteral("Meine Titel"), 14, true, Qt::AlignHCenter}};
        t.footer = {{QStringLiteral("Seite {Seite} von {Seiten}"), 8, false, Qt::AlignRight}};
        // A list prints the columns and a card the boxes. Both are filled here, and the kind of
        // the template decides which of them appears on paper.
        t.columns = {{QStringLiteral("Nummer"), QStringLiteral("[Nr]"), 10, Qt::AlignRight},
                     {QStringLiteral("Titel"), QStringLiteral("[Titel] von [Interpret]"), 60,
                      Qt::AlignLeft}};
        t.boxes = {{false, QStringLiteral("[Titel] von [Interpret]"), 2, 2, 80, 6, 10, true},
                   {false, QStringLiteral("Nr. [Nr]"), 2, 10, 40, 6, 9, false}};
        QString error;
        // The file goes to the folder of the video module, since PrintCurrentData looks there for
        // the name stored in the user settings.
        QVERIFY2(Report::save(folder(QStringLiteral("Video")) + templ, t, error),
                 qPrintable(error));
        g_objUser->setPrintLLTemplateVideo(templ);
        QStringList ids;
        for (int i = 1; i <= entries; ++i)
            ids << QString::number(i);
        const QString pdf = m_dir.filePath(templ + QStringLiteral(".pdf"));
        // Replaces the preview window by writing the document to a PDF. The handler is global and
        // refers to pdf, so it is removed again after the print.
        QtReportEngine::setPreviewHandler([&](const Report::Document &doc, QWidget *) {
            QString e;
            QVERIFY2(Report::Renderer(doc).writePdf(pdf, e), qPrintable(e));
        });
        QtReportEngine engine;
        PrintOut out;
        // The fields aren't declared in advance here; clearing is enough, because each row
        // declares its values itself.
        connect(&out, &PrintOut::DefineReportFields, &out, [&](ReportEngine *e, bool &list) {
            PrintOutSink sink(out, e);
            sink.clearFields();
            sink.clearVariables();
        });
        connect(&out, &PrintOut::SetReportRowValues, &out,
                [&](QString &id, ReportEngine *e, bool &, bool &list) {
                    PrintOutSink sink(out, e);
                    sink.declare(QStringLiteral("Titel"), QStringLiteral("Titel ") + id, 0x10000000,
                                 list);
                    sink.declare(QStringLiteral("Interpret"), QStringLiteral("Künstler"),
                                 0x10000000, list);
                    // A number field that holds text prints as that text.
                    sink.declare(QStringLiteral("Nr"),
                                 id == QLatin1String("9") ? QStringLiteral("abc") : id, 0x08000000,
                                 list);
                });
        ErrPair err;
        PrintOut::Source source;
        source.ids = ids;
        QVERIFY(out.PrintCurrentData(source, 1, QStringLiteral("Video"), err, QString(), &engine,
                                     nullptr));
        QtReportEngine::setPreviewHandler({});
        const QString text = pdfText(pdf);
        // The start of the text is added to the message, so a failure shows what was printed
        // instead.
        for (const QString &e : expected)
            QVERIFY2(text.contains(e),
                     qPrintable(e + QStringLiteral(" missing in:\n") + text.left(2000)));
        const int pages = pdfPages(pdf);
        if (templ.endsWith(QLatin1String("LRPT"))) {
            // 250 lines must spread over more than three pages.
            QVERIFY(pages > 3);
            // The last page carries the same number twice, for example "Seite 6 von 6" with 6
            // pages, which proves that the total was known while printing.
            QVERIFY(text.contains(QStringLiteral("Seite %1 von %1").arg(pages)));
        }
    }

    // A card's text box: the literal text around an empty field goes with
    // it, so no stray brackets, separators or units are printed.
    void compactCardText_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("values"); // name=text
        QTest::addColumn<QString>("printed");
        QTest::newRow("all there") << "[Genre], [Jahr], [Länge]"
                                   << QStringList{"Genre=Drama", "Jahr=1999", "Länge=2:00 Std."}
                                   << "Drama, 1999, 2:00 Std.";
        // The empty year stands between two separators, and only one of them may remain.
        QTest::newRow("middle empty")
            << "[Genre], [Jahr], [Länge]" << QStringList{"Genre=Drama", "Jahr=", "Länge=2:00 Std."}
            << "Drama, 2:00 Std.";
        // Without the first value its following separator has to go, or the text would begin with
        // a comma.
        QTest::newRow("first empty")
            << "[Genre], [Jahr], [Länge]" << QStringList{"Genre=", "Jahr=1999", "Länge=2:00 Std."}
            << "1999, 2:00 Std.";
        // The same applies at the end: the comma before the empty length is dropped.
        QTest::newRow("last empty")
            << "[Genre], [Jahr], [Länge]" << QStringList{"Genre=Drama", "Jahr=1999", "Länge="}
            << "Drama, 1999";
        // Both brackets and the blank before them belong to the empty year and vanish with it.
        QTest::newRow("bracket empty")
            << "[Album] ([Jahr])" << QStringList{"Album=Kind of Blue", "Jahr="} << "Kind of Blue";
        // Here the brackets stay because their own field has a value; only the blank that parted
        // them from the album is dropped.
        QTest::newRow("bracket alone")
            << "[Album] ([Jahr])" << QStringList{"Album=", "Jahr=1959"} << "(1959)";
        // The unit goes with its value, and so does the separator in front: "Jazz" is left, not
        // "Jazz, min".
        QTest::newRow("unit after an empty value")
            << "[Genre], [Länge] min" << QStringList{"Genre=Jazz", "Länge="} << "Jazz";
        QTest::newRow("unit kept") << "[Länge] min" << QStringList{"Länge=45"} << "45 min";
        // "Nr" is the label of the empty number, and the dash has nothing left to separate, so
        // only "Keller" is printed.
        QTest::newRow("label of an empty value")
            << "Nr [FilmNr] - [Standort]" << QStringList{"FilmNr=", "Standort=Keller"} << "Keller";
        // With no value at all the literal text goes too, and the box stays blank.
        QTest::newRow("all empty")
            << "Nr [FilmNr] - [Standort]" << QStringList{"FilmNr=", "Standort="} << "";
        // A name that isn't in the row is no empty field. It is printed with its square brackets,
        // which makes a misspelt field visible.
        QTest::newRow("undeclared stays")
            << "[Titel] ([Unbekannt])" << QStringList{"Titel=T"} << "T ([Unbekannt])";
        // {Seite} isn't a row value; it is replaced by the page number 3 handed over in the call.
        QTest::newRow("page tokens")
            << "Seite {Seite}: [Titel]" << QStringList{"Titel=T"} << "Seite 3: T";
    }
    void compactCardText()
    {
        QFETCH(QString, expression);
        QFETCH(QStringList, values);
        QFETCH(QString, printed);
        Report::Values row;
        // Each entry is split at its first equals sign, and what follows becomes the value, also
        // when it is empty. "Jahr=" thus declares an empty year, unlike a year that is left out.
        for (const QString &v : values)
            row.insert(v.section(QLatin1Char('='), 0, 0),
                       Report::Value{v.section(QLatin1Char('='), 1), 0x10000000, {}});
        QCOMPARE(Report::expandCompact(expression, row, 3, 4), printed);
    }

    // The shipped video card with a title far longer than its box: the
    // title wraps inside its box's height and the rest is cut, so no word
    // of it reaches the line below (positions read with pdftotext -bbox).
    void longTitleStaysInItsBox()
    {
        Report::Template t;
        QString error;
        // QFINDTESTDATA finds the shipped template from the source folder, so the real layout is
        // tested and not a copy.
        QVERIFY2(Report::load(QFINDTESTDATA("../../../resources/program/Ressourcen/"
                                            "Berichtvorlagen/DE/Video/Karte.DRPT"),
                              t, error),
                 qPrintable(error));
        // 26 words with a distinct first and last one: the first must be printed, and the last
        // must fall to the cut.
        const QString title = QStringLiteral("Titelanfang ") +
                              QStringLiteral("Wortreiche Fortsetzung ").repeated(12) +
                              QStringLiteral("Titelende");
        Report::Values row;
        // The names are read as UTF-8 because one of them contains an umlaut.
        const auto put = [&row](const char *name, const QString &text) {
            row.insert(QString::fromUtf8(name), Report::Value{text, 0x10000000, {}});
        };
        put("Titel", title);
        put("Genre", QStringLiteral("Drama"));
        // Year and location are left empty to see the separators beside them disappear.
        put("Jahr", QString());
        put("Länge", QStringLiteral("2:00 Std."));
        put("Regie", QStringLiteral("Regisseurin"));
        put("Schauspieler", QStringLiteral("Schauspielerin"));
        put("FilmNr", QStringLiteral("7"));
        put("Standort", QString());
        Report::Document doc{t, QStringLiteral("Karten"), {row}};
        const QString pdf = m_dir.filePath(QStringLiteral("card.pdf"));
        QVERIFY2(Report::Renderer(doc).writePdf(pdf, error), qPrintable(error));

        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        const QRegularExpression word(
            QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                           "yMax=\"([\\d.]+)\">([^<]*)</word>"));
        QList<QPair<QString, QRectF>> words;
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            words.append({m.captured(5),
                          QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                 QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
        }
        // A word counts as part of the title if it occurs here; the other values are chosen so
        // that they share no word with it.
        const QStringList titleWords = title.split(QLatin1Char(' '));
        // Grows to the smallest rectangle around all title words. It begins null, so the first
        // word sets it and later ones are united with it.
        QRectF titleArea;
        QRectF genreLine;
        for (const auto &[text, box] : words) {
            if (titleWords.contains(text))
                titleArea = titleArea.isNull() ? box : titleArea.united(box);
            else if (text.startsWith(QLatin1String("Drama")))
                genreLine = box;
        }
        // Both must have been found, otherwise the comparisons below would be made with null
        // rectangles.
        QVERIFY2(!titleArea.isNull() && !genreLine.isNull(), qPrintable(html.left(3000)));
        // The title box is 6 mm (17 points) high and 51 mm (144.6 points) wide.
        QVERIFY2(titleArea.height() <= 17.1, qPrintable(QString::number(titleArea.height())));
        // A tenth of a point is allowed for rounding: 51 mm are about 144.57 points.
        QVERIFY2(titleArea.width() <= 144.7, qPrintable(QString::number(titleArea.width())));
        // As y grows downwards, this says that the title ends above the line with the genre.
        QVERIFY(titleArea.bottom() <= genreLine.top());
        // The last word must be missing from the page altogether, not merely lie outside the box.
        QVERIFY(!html.contains(QStringLiteral(">Titelende<")));
        // No word of the title touches a word of another box.
        for (const auto &[text, box] : words) {
            if (titleWords.contains(text))
                continue;
            // Compares each word that isn't from the title with each one that is; touching boxes
            // would mean overprinted text.
            for (const auto &[other, otherBox] : words) {
                if (titleWords.contains(other))
                    QVERIFY2(!box.intersects(otherBox),
                             qPrintable(text + QLatin1String(" / ") + other));
            }
        }
        // Empty values leave no stray separators.
        const QString text = pdfText(pdf);
        // The year between genre and length is empty, so one comma is left of two.
        QVERIFY2(text.contains(QStringLiteral("Drama, 2:00 Std.")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Drama, ,")));
        QVERIFY(!text.contains(QStringLiteral("Nr 7 -")));
    }

    void shippedCdListShowsAlbumTotals()
    {
        // Reads the template as it is shipped, so a change to its fields or labels is noticed
        // here.
        const QString shipped = QFINDTESTDATA(
            "../../../resources/program/Ressourcen/Berichtvorlagen/DE/Audio/CD-Liste.LRPT");
        QVERIFY(!shipped.isEmpty());
        Report::Document doc;
        QString error;
        QVERIFY2(Report::load(shipped, doc.layout, error), qPrintable(error));
        Report::Values album;
        album.insert(QStringLiteral("Album"), {QStringLiteral("Abbey Road"), 0x10000000, {}});
        album.insert(QStringLiteral("Interpret"), {QStringLiteral("The Band"), 0x10000000, {}});
        // The total is handed over as a ready value; the template only places it.
        album.insert(QStringLiteral("GesamtTracks"), {QStringLiteral("17"), 0x08000000, {}});
        album.insert(QStringLiteral("GesamtLänge"), {QStringLiteral("47 Min."), 0x10000000, {}});
        doc.rows << album;
        const QString pdf = m_dir.filePath(QStringLiteral("cdlist.pdf"));
        QVERIFY(Report::Renderer(doc).writePdf(pdf, error));
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Abbey Road")));
        QVERIFY(text.contains(QStringLiteral("17")));
        QVERIFY(text.contains(QStringLiteral("47 Min.")));
        // The capital L of the field name GesamtLänge isn't in the data's texts or in this label,
        // so the word found here comes from the template.
        QVERIFY(text.contains(QStringLiteral("Gesamtlänge")));
    }

    void tablePrintLandscape()
    {
        Report::Table table;
        table.sheetName = QStringLiteral("Tavlin - Audio");
        table.title = QStringLiteral("Tavlin V2 Druck");
        table.headers = {QStringLiteral("Titel"), QStringLiteral("Interpret")};
        // The rows contain only "Lied" and "Band", so "Interpret" stands in the header alone and
        // its count can be compared with the pages.
        for (int i = 0; i < 200; ++i)
            table.rows << QStringList{QStringLiteral("Lied %1").arg(i), QStringLiteral("Band")};
        table.landscape = true;
        const QString pdf = m_dir.filePath(QStringLiteral("table.pdf"));
        QString error;
        QVERIFY(Report::Renderer(table).writePdf(pdf, error));
        const QString info = pdfInfo(pdf);
        // pdfinfo gives the width first and the height second.
        const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)"));
        const auto m = size.match(info);
        QVERIFY(m.hasMatch());
        // A page wider than high is what landscape means here; the paper format itself isn't
        // fixed.
        QVERIFY(m.captured(1).toDouble() > m.captured(2).toDouble());
        const int pages = pdfPages(pdf);
        QVERIFY(pages > 1);
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("Tavlin V2 Druck")));
        // The last page's footer repeats the page count as both numbers.
        QVERIFY(text.contains(QStringLiteral("Seite %1 von %1").arg(pages)));
        // The header row stands on every page.
        QCOMPARE(int(text.count(QStringLiteral("Interpret"))), pages);
    }

    // A table wider than the page keeps every column (the short year
    // beside a long remark) and a font that can be read; the rows go on
    // more pages.
    void tablePrintKeepsEveryColumnReadable()
    {
        Report::Table table;
        table.sheetName = QStringLiteral("Tavlin - Audio");
        table.headers = {QStringLiteral("Songtitel"), QStringLiteral("Bemerkung"),
                         QStringLiteral("Jahr")};
        // 300 characters, far more than fit beside the other columns, so the remark has to wrap.
        const QString remark = QStringLiteral("lang ").repeated(60);
        for (int i = 0; i < 718; ++i)
            table.rows << QStringList{QStringLiteral("Lied %1").arg(i), remark,
                                      QStringLiteral("1976")};
        const QString pdf = m_dir.filePath(QStringLiteral("wide.pdf"));
        QString error;
        QVERIFY(Report::Renderer(table).writePdf(pdf, error));
        const int pages = pdfPages(pdf);
        const QList<PdfWord> words = pdfWords(pdf);
        // Counting the years shows that the narrow last column is neither pushed off the page nor
        // dropped in any row.
        int years = 0;
        int yearHeaders = 0;
        for (const PdfWord &w : words) {
            if (w.text == QLatin1String("1976")) {
                ++years;
                // 7 points at least (a line of about 6 points of glyphs),
                // within the A4 page's 595 points.
                QVERIFY2(w.box.height() >= 6, qPrintable(QString::number(w.box.height())));
                QVERIFY(w.box.right() <= 595);
            }
            if (w.text == QLatin1String("Jahr"))
                ++yearHeaders;
        }
        // Each of the 718 rows has its year exactly once, so page breaks neither lose nor repeat a
        // row.
        QCOMPARE(years, 718);
        // The header with the last column stands on each page.
        QCOMPARE(yearHeaders, pages);
    }

    void designerMakesAListTemplate()
    {
        const QString path = folder(QStringLiteral("Audio")) + QStringLiteral("Neu.lrpt");
        touch(path); // a new template is an empty file
        // Name, sample text and type of each field. The sample is what the designer prints in
        // place of real data.
        QList<QtReportEngine::DeclaredField> fields = {
            {QStringLiteral("Songtitel"), QStringLiteral("Titel des Songs"), 0x10000000},
            {QStringLiteral("SongNr"), QStringLiteral("14"), 0x08000000}};
        {
            // The scope ends this designer before the file is read, so the checks see what was
            // saved and not what a window still holds.
            ReportDesigner designer(path, fields);
            QVERIFY(designer.loadTemplate());
            // The number is added first, so it becomes column 0 and the title column 1.
            designer.addField(QStringLiteral("SongNr"));
            designer.addField(QStringLiteral("Songtitel"));
            QVERIFY(designer.saveTemplate());
        }
        Report::Template t;
        QString error;
        QVERIFY(Report::load(path, t, error));
        QCOMPARE(t.columns.size(), 2);
        // A field's name is put in square brackets to form the column's expression.
        QCOMPARE(t.columns.at(1).text, QStringLiteral("[Songtitel]"));
        // SongNr was declared as a number and is therefore aligned to the right without being told
        // so.
        QCOMPARE(t.columns.at(0).align, Qt::Alignment(Qt::AlignRight));
        ReportDesigner reopened(path, fields);
        QVERIFY(reopened.loadTemplate());
        QCOMPARE(reopened.tblItems->rowCount(), 2);
        // Printed with the samples.
        Report::Document doc;
        doc.layout = reopened.currentTemplate();
        // One row of samples is enough to print the layout, with "Titel des Songs" in the title
        // column.
        doc.rows << reopened.sampleValues();
        const QString pdf = m_dir.filePath(QStringLiteral("designer.pdf"));
        QVERIFY(Report::Renderer(doc).writePdf(pdf, error));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Titel des Songs")));
    }

    // Closing the designer with something unsaved asks first; a new
    // template counts as unsaved until it is saved once.
    void designerAsksBeforeClosing_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("answer"); // -1: no question expected
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("savedColumns"); // -1: no file
        // The answers are stored as ints so that -1 can stand for no question in the same column.
        const int yes = int(MessageService::Answer::Yes);
        const int no = int(MessageService::Answer::No);
        const int cancel = int(MessageService::Answer::Cancel);
        // Discarding a new template leaves no file behind, as nothing was written before.
        QTest::newRow("new, untouched, discarded") << true << false << no << true << -1;
        // Saving without having added anything gives a valid template with 0 columns.
        QTest::newRow("new, untouched, saved") << true << false << yes << true << 0;
        QTest::newRow("new, cancelled") << true << true << cancel << false << -1;
        // Nothing is unsaved here, so the window closes without a question.
        QTest::newRow("saved, unchanged") << false << false << -1 << true << 1;
        QTest::newRow("saved, changed, discarded") << false << true << no << true << 1;
        // The saved template has one column, and the added field makes two.
        QTest::newRow("saved, changed, saved") << false << true << yes << true << 2;
        QTest::newRow("saved, changed, cancelled") << false << true << cancel << false << 1;
    }
    void designerAsksBeforeClosing()
    {
        QFETCH(bool, isNew);
        QFETCH(bool, edit);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(int, savedColumns);
        const QString path = m_dir.filePath(QStringLiteral("closing.lrpt"));
        // The path is the same for each row, so the file of the row before must go first; a new
        // template depends on its absence.
        QFile::remove(path);
        const QList<QtReportEngine::DeclaredField> fields = {
            {QStringLiteral("Songtitel"), QStringLiteral("Titel des Songs"), 0x10000000},
            {QStringLiteral("SongNr"), QStringLiteral("14"), 0x08000000}};
        if (!isNew) {
            Report::Template t = Report::Template::newOf(Report::Kind::List);
            t.columns = {
                {QStringLiteral("Titel"), QStringLiteral("[Songtitel]"), 60, Qt::AlignLeft}};
            QString error;
            QVERIFY(Report::save(path, t, error));
        }
        ReportDesigner designer(path, fields);
        // Loading must succeed for a missing file too, which is how a new template begins.
        QVERIFY(designer.loadTemplate());
        if (edit)
            designer.addField(QStringLiteral("SongNr"));
        // The window has to be shown, because visibility is what tells below whether it was
        // closed.
        designer.show();
        // The answer is queued before the click, as the question is asked while the click is
        // handled.
        if (answer >= 0)
            m_messages->queueAnswer(MessageService::Answer(answer));
        designer.cmdClose->click();
        // At most one question, and none where the row expects none.
        QCOMPARE(m_messages->shown.size(), answer >= 0 ? 1 : 0);
        if (answer >= 0)
            QCOMPARE(m_messages->shown.first().icon, MessageService::Icon::Question);
        QCOMPARE(!designer.isVisible(), closed);
        // For a new template that wasn't saved, the designer mustn't have created a file.
        if (savedColumns < 0) {
            QVERIFY(!QFileInfo::exists(path));
        } else {
            Report::Template t;
            QString error;
            QVERIFY(Report::load(path, t, error));
            QCOMPARE(int(t.columns.size()), savedColumns);
        }
        // Once saved, closing asks nothing more.
        if (!closed) {
            // After a cancelled closing the window is still usable: it saves, and the second click
            // closes it. The count of 1 is the question from the first click.
            QVERIFY(designer.saveTemplate());
            designer.cmdClose->click();
            QVERIFY(!designer.isVisible());
            QCOMPARE(m_messages->shown.size(), 1);
        }
    }

    void templateListing()
    {
        const QString dir = m_dir.filePath(QStringLiteral("listing"));
        QDir().mkpath(dir);
        // readme.txt has another ending and is left out, so three of the four files are listed.
        for (const char *f : {"Liste.lrpt", "Karte.DRPT", "readme.txt", "A.B.DRPT"})
            touch(dir + QLatin1Char('/') + QString::fromLatin1(f));
        QList<ReportTemplates::Entry> entries;
        QVERIFY(ReportTemplates::list(dir, entries));
        QHash<QString, int> kinds;
        for (const auto &e : entries)
            kinds.insert(e.name, e.kind);
        QCOMPARE(kinds.size(), 3);
        // Kind 0 is a list and 1 a card. The default -1 keeps a missing name apart from a list.
        QCOMPARE(kinds.value(QStringLiteral("Liste"), -1), 0);
        QCOMPARE(kinds.value(QStringLiteral("Karte"), -1), 1);
        // Only the last ending is cut off, so a dot within the name stays.
        QCOMPARE(kinds.value(QStringLiteral("A.B"), -1), 1);
        // A folder that doesn't exist is reported as false, and the entries of the call before are
        // cleared.
        QVERIFY(!ReportTemplates::list(dir + QStringLiteral("/missing"), entries));
        QVERIFY(entries.isEmpty());
    }

    void templateNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "Monat" << true;
        // Dots within a name are allowed; only a name made of dots alone is refused below.
        QTest::newRow("with blank and dot") << "Meine CD-Liste 2.0" << true;
        // A name becomes a file in the module's folder, so separators that would lead elsewhere
        // are refused, the backslash included.
        QTest::newRow("separator") << "../Video/X" << false;
        QTest::newRow("dots") << ".." << false;
        QTest::newRow("colon") << "a:b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
    }
    void templateNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(ReportTemplates::isValidName(name), valid);
    }

    void templateWizardOnDisk()
    {
        // The blocks below share this folder and build on each other: Alt is the source of the
        // copies, and Monat from the first block is chosen again in the last.
        const QString dir = folder(QStringLiteral("DVDArchiv"));
        touch(dir + QStringLiteral("Alt.LRPT"), "old");
        // New template: the file appears only at Finish.
        {
            frmDruckvorlagenAssistent w;
            w.prepare(QStringLiteral("DVDArchiv"));
            w.cmdStep1_Weiter_Click();
            // The blanks around the name are removed before the file name is formed.
            w.txtStep2_Neu_BerichtName->setText(QStringLiteral("  Monat "));
            // The argument 1 confirms the page for a new template; 0 is used for the page on
            // editing one.
            w.cmdStep2_Weiter_Click(1);
            QCOMPARE(w.templateFileName(), QStringLiteral("Monat.lrpt"));
            // Step 2 only decides on the name, so cancelling at this point would leave nothing
            // behind.
            QVERIFY(!QFile::exists(dir + QStringLiteral("Monat.lrpt")));
            w.cmdStep3_Fertigstellen_Click();
            QVERIFY(w.finished());
            // The new file is empty, which marks it as a template that the designer has still to
            // fill.
            QCOMPARE(QFileInfo(dir + QStringLiteral("Monat.lrpt")).size(), 0);
        }
        // Copy over an existing template, Yes, then Cancel: the old one stays.
        {
            touch(dir + QStringLiteral("Kopie.LRPT"), "mine");
            frmDruckvorlagenAssistent w;
            w.prepare(QStringLiteral("DVDArchiv"));
            w.optStep1_Bearbeiten->setChecked(true);
            w.cmdStep1_Weiter_Click();
            w.cboStep2_Bearbeiten_Vorlage->setCurrentIndex(
                w.cboStep2_Bearbeiten_Vorlage->findText(QStringLiteral("Alt")));
            w.chkStep2_Bearbeiten_KopieErzeugen->setChecked(true);
            w.txtStep2_Bearbeiten_KopieName->setText(QStringLiteral("Kopie"));
            // Kopie already exists, so step 2 asks whether it may be replaced; the answer must be
            // waiting by then.
            m_messages->queueAnswer(MessageService::Answer::Yes);
            w.cmdStep2_Weiter_Click(0);
            QCOMPARE(w.templateFileName(), QStringLiteral("Kopie.LRPT"));
            w.cmdAbbrechen_Click();
            QVERIFY(!w.finished());
            QFile f(dir + QStringLiteral("Kopie.LRPT"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Agreeing to the overwriting changes nothing yet, since the copying is left to
            // Finish.
            QCOMPARE(f.readAll(), QByteArray("mine"));
        }
        // The same copy finished replaces it with the source.
        {
            frmDruckvorlagenAssistent w;
            w.prepare(QStringLiteral("DVDArchiv"));
            w.optStep1_Bearbeiten->setChecked(true);
            w.cmdStep1_Weiter_Click();
            w.cboStep2_Bearbeiten_Vorlage->setCurrentIndex(
                w.cboStep2_Bearbeiten_Vorlage->findText(QStringLiteral("Alt")));
            w.chkStep2_Bearbeiten_KopieErzeugen->setChecked(true);
            w.txtStep2_Bearbeiten_KopieName->setText(QStringLiteral("Kopie"));
            m_messages->queueAnswer(MessageService::Answer::Yes);
            w.cmdStep2_Weiter_Click(0);
            w.cmdStep3_Fertigstellen_Click();
            QFile f(dir + QStringLiteral("Kopie.LRPT"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // This time Finish was reached, and the copy holds the content of Alt.
            QCOMPARE(f.readAll(), QByteArray("old"));
        }
        // Overwrite refused: messages 95/96, nothing changes.
        {
            frmDruckvorlagenAssistent w;
            w.prepare(QStringLiteral("DVDArchiv"));
            w.cmdStep1_Weiter_Click();
            w.txtStep2_Neu_BerichtName->setText(QStringLiteral("Alt"));
            // Earlier blocks have left messages; they are cleared so that the check below sees
            // this block's own.
            m_messages->shown.clear();
            m_messages->queueAnswer(MessageService::Answer::No);
            w.cmdStep2_Weiter_Click(1);
            // An empty file name means that the step was refused and no template is chosen.
            QVERIFY(w.templateFileName().isEmpty());
            QVERIFY(m_messages->shown.last().text.startsWith(QStringLiteral("Das Erzeugen")));
        }
        // A name with a path is refused with 91/92 and nothing is written.
        {
            frmDruckvorlagenAssistent w;
            w.prepare(QStringLiteral("DVDArchiv"));
            w.cmdStep1_Weiter_Click();
            w.txtStep2_Neu_BerichtName->setText(QStringLiteral("../Audio/Böse"));
            m_messages->shown.clear();
            w.cmdStep2_Weiter_Click(1);
            QVERIFY(w.templateFileName().isEmpty());
            QVERIFY(m_messages->shown.first().text.startsWith(QStringLiteral("Der Berichtname")));
            // Without the check the name would have created a file in the folder of the audio
            // module.
            QVERIFY(!QFile::exists(folder(QStringLiteral("Audio")) + QStringLiteral("Böse.lrpt")));
        }
        // Editing without a copy hands back the upper-case ending, no file touched.
        {
            frmDruckvorlagenAssistent w;
            w.prepare(QStringLiteral("DVDArchiv"));
            w.optStep1_Bearbeiten->setChecked(true);
            w.cmdStep1_Weiter_Click();
            w.cboStep2_Bearbeiten_Vorlage->setCurrentIndex(
                w.cboStep2_Bearbeiten_Vorlage->findText(QStringLiteral("Monat")));
            w.cmdStep2_Weiter_Click(0);
            QCOMPARE(w.templateFileName(), QStringLiteral("Monat.LRPT"));
        }
    }

    void sortMerge_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("result");
        // Only the first column name is exchanged and its direction kept. The rest is left alone,
        // so Album may stand there twice.
        QTest::newRow("first word replaced") << "Interpret ASC, Album ASC"
                                             << "Album"
                                             << "Album ASC, Album ASC";
        QTest::newRow("already first") << "Album ASC"
                                       << "Album"
                                       << "Album ASC";
        // There is no direction to keep, and none is added.
        QTest::newRow("empty") << ""
                               << "Titel"
                               << "Titel";
        // The direction belongs to the place, not to the column: Album takes over ASC from
        // Interpret, and its old entry keeps DESC.
        QTest::newRow("keeps directions") << "Interpret ASC, Album DESC"
                                          << "Album"
                                          << "Album ASC, Album DESC";
    }
    void sortMerge()
    {
        QFETCH(QString, stored);
        QFETCH(QString, chosen);
        QFETCH(QString, result);
        QCOMPARE(frmDruckAssistent::mergeSort(stored, chosen), result);
    }

    void printOrder_data()
    {
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("order");
        // Names go into the statement in square brackets, and the collation stands between name
        // and direction.
        QTest::newRow("known columns quoted") << "Genre DESC, Jahr ASC"
                                              << "[Genre] COLLATE UNOCASE DESC, [Jahr] COLLATE UNOCASE ASC";
        // The text is split at commas, and each part must name a known column. "Genre; DROP TABLE
        // x" is none, so it is dropped as a whole and only Jahr remains.
        QTest::newRow("unknown names dropped") << "Genre; DROP TABLE x, Jahr"
                                               << "[Jahr] COLLATE UNOCASE";
        // Without a sort the print still has a fixed order, by the title column of the module.
        QTest::newRow("empty sort orders by title") << ""
                                                    << "[Filmtitel]";
    }
    void printOrder()
    {
        QFETCH(QString, sort);
        QFETCH(QString, order);
        // The list holds the columns that may appear in the order; names outside it never reach
        // the statement.
        QCOMPARE(frmDruckAssistent::orderBy(QStringLiteral("Video"), sort,
                                            {QStringLiteral("Genre"), QStringLiteral("Jahr")},
                                            false),
                 order);
    }

    void printWizardStoresOnlyOnFinish()
    {
        touch(folder(QStringLiteral("Audio")) + QStringLiteral("Meine CD-Liste.LRPT"));
        g_objUser->setPrintLLTemplateAudio(QStringLiteral("Meine CD-Liste.LRPT"));
        // Both contents of a CD list are switched off, which is the state that step 2 has to
        // refuse.
        g_objUser->setAudioOutputCDList(false);
        g_objUser->setAudioOutputDigitalTracksCDList(false);
        {
            frmDruckAssistent w;
            w.prepare(QStringLiteral("Audio"), false, 0);
            QVERIFY(w.chkStep2_LL_CDListe->isEnabled());
            w.cmdStep1_Weiter_Click();
            m_messages->shown.clear();
            // The refusal shows one message and stays on step 2.
            w.cmdStep2_Weiter_Click(1); // a CD list without either option is refused
            QCOMPARE(m_messages->shown.size(), 1);
            // The wizard is never shown here, so isVisible would be false throughout; isVisibleTo
            // asks whether the page would be visible inside it.
            QVERIFY(w.fraStep2_LL->isVisibleTo(&w));
            w.chkStep2_LL_CDListe->setChecked(true);
            w.optStep2_LL_LaufzeitSek->setChecked(true);
            w.cmdStep2_Weiter_Click(1);
            QVERIFY(w.fraStep3->isVisibleTo(&w));
            w.reject(); // Cancel on step 3
        }
        // The choices made before cancelling lived only in the window.
        QVERIFY(!g_objUser->AudioOutputCDList());
        QCOMPARE(int(g_objUser->AudioOutputTimeFormat()), 1);
        {
            frmDruckAssistent w;
            // A new wizard reads the unchanged settings, so the choices have to be made once more.
            w.prepare(QStringLiteral("Audio"), false, 0);
            w.cmdStep1_Weiter_Click();
            w.chkStep2_LL_CDListe->setChecked(true);
            w.optStep2_LL_LaufzeitSek->setChecked(true);
            w.cmdStep2_Weiter_Click(1);
            w.cmdStep3_Fertigstellen_Click();
        }
        QVERIFY(g_objUser->AudioOutputCDList());
        // Choosing this option stores 0, against the 1 that was there before.
        QCOMPARE(int(g_objUser->AudioOutputTimeFormat()), 0);
        QCOMPARE(g_objUser->PrintLLTemplateAudio(), QStringLiteral("Meine CD-Liste.LRPT"));
    }

    // The wizards in English: every key of the text table belongs to a
    // control, and the controls take the English texts.
    void englishTexts()
    {
        auto tables = std::make_unique<EnglishTables>(QStringLiteral("printingreport"));
        // The table belongs to g_objTessaly after the next line; this pointer serves to see which
        // keys were asked for.
        EnglishTables *english = tables.get();
        g_objTessaly = std::make_unique<Tessaly>(std::move(tables));
        Services::setTextProvider([](int number, const QString &german) {
            return g_objTessaly->GetString(number, german);
        });
        {
            // Both wizards are prepared before the keys are compared, so that together they have
            // asked for their texts.
            frmDruckAssistent print;
            print.prepare(QStringLiteral("Video"), false, 0);
            frmDruckvorlagenAssistent templ;
            templ.prepare(QStringLiteral("Video"));
            QStringList unused;
            for (auto it = english->controls.cbegin(); it != english->controls.cend(); ++it)
                if (!english->asked.contains(it.key()))
                    unused << it.key();
            // The names of the unused keys form the failure text, which points straight to the
            // entries without a control.
            QVERIFY2(unused.isEmpty(), qPrintable(unused.join(QLatin1Char(' '))));
            QCOMPARE(print.windowTitle(), QStringLiteral("Print wizard"));
            QCOMPARE(print.cmdAbbrechen[3]->text(), QStringLiteral("&Cancel"));
            QCOMPARE(print.optStep2_LL_LaufzeitSek->text(),
                     QStringLiteral("Running time in minutes (112 min.)"));
            QVERIFY(print.lblStep3_Tipp->text().contains(QLatin1Char('\n')));
            QCOMPARE(templ.optStep1_Neu->text(),
                     QStringLiteral("Create and edit a new print template"));
        }
        // First the provider, then the table it reads from; the other order would leave a provider
        // that uses a null pointer.
        Services::setTextProvider(nullptr);
        g_objTessaly.reset();
    }

    // The table print: the export writes the workbook and hands the table
    // back; our preview shows it with the page setup of the settings.
    void tablePrint_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("pageNumbers");
        QTest::addColumn<qint32>("exportError");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("shown");
        // The orientation 0 is portrait, and each other value in these rows is landscape.
        QTest::newRow("portrait with page numbers") << 0 << true << 0 << true << true;
        QTest::newRow("1 is landscape") << 1 << false << 0 << true << true;
        QTest::newRow("2 is landscape too") << 2 << true << 0 << true << true;
        // 12121 is the error number for a stop by the user: no preview opens, but the print counts
        // as successful. 3001 stands for other errors and makes it fail.
        QTest::newRow("stopped by the user") << 0 << true << 12121 << true << false;
        QTest::newRow("export failed") << 0 << true << 3001 << false << false;
    }
    void tablePrint()
    {
        QFETCH(int, orientation);
        QFETCH(bool, pageNumbers);
        QFETCH(qint32, exportError);
        QFETCH(bool, ok);
        QFETCH(bool, shown);
        g_objUser->setPrintExcelOrientation(quint8(orientation));
        g_objUser->setPrintExcelPrintPageNo(pageNumbers);
        QString workbook;
        ExportBridge::setPrintWorkbook(
            [&](const ExportBridge::PrintRequest &r, Report::Table &t, ErrPair &err) {
                workbook = r.workbookPath;
                QFile f(workbook);
                f.open(QIODevice::WriteOnly);
                f.write("sheet");
                // The file is written before the error is reported, so the test also shows that a
                // half-finished workbook is removed.
                if (exportError) {
                    err.lngErrNo = exportError;
                    err.strErrDescr = QStringLiteral("stopped");
                    return false;
                }
                t.headers = {QStringLiteral("Titel")};
                t.rows = {{QStringLiteral("Alien")}};
                return true;
            });
        // Stays empty unless the preview is called, which tells a missing preview from one with an
        // empty table.
        std::optional<Report::Table> seen;
        PrintOut::setTablePreview([&](const Report::Table &t, QWidget *) { seen = t; });
        PrintOut out;
        ErrPair err;
        PrintOut::Source source;
        source.ids = {QStringLiteral("1")};
        source.statement = QStringLiteral("SELECT ID, [Titel] FROM VideoMain ORDER BY [Titel]");
        QCOMPARE(out.PrintCurrentData(source, 2, QStringLiteral("Video"), err, QString(), nullptr,
                                      nullptr),
                 ok);
        // Both hooks refer to local variables of this test and are taken away before a check can
        // end it.
        PrintOut::setTablePreview({});
        ExportBridge::setPrintWorkbook({});
        QVERIFY(workbook.endsWith(QStringLiteral("/Tavlin - Video-Druck.xlsx")));
        QVERIFY(!QFile::exists(workbook)); // removed after the print, also after a stop
        QCOMPARE(seen.has_value(), shown);
        if (shown) {
            // The export leaves the page setup out, so these values come from the user settings.
            QCOMPARE(seen->landscape, orientation != 0);
            QCOMPARE(seen->pageNumbers, pageNumbers);
            // The placeholders are handed on as they are; the numbers are known only when pages
            // are made.
            QCOMPARE(seen->pageText, QStringLiteral("Seite &P von &N"));
        }
    }

    void tablePrintWithoutExport()
    {
        m_messages->shown.clear();
        PrintOut out;
        ErrPair err;
        PrintOut::Source source;
        source.ids = {QStringLiteral("1")};
        // With no export installed the user gets a message and the result is true. This relies on
        // the other tests having removed their hooks.
        QVERIFY(out.PrintCurrentData(source, 2, QStringLiteral("Audio"), err, QString(), nullptr,
                                     nullptr));
        QVERIFY(m_messages->shown.first().text.contains(QStringLiteral("nicht verfügbar")));
    }

    // The designer opens on a template of the module's folder; an empty
    // file is a new template, so it is removed first.
    void designerCall()
    {
        const QString path = folder(QStringLiteral("Audio")) + QStringLiteral("Leer.drpt");
        touch(path);
        RecordingEngine engine;
        PrintOut out;
        // Begins as true, so false below proves that the signal was sent and that .drpt was taken
        // for a card.
        bool declaredAsList = true;
        connect(&out, &PrintOut::DefineReportFields, &out,
                [&](ReportEngine *, bool &list) { declaredAsList = list; });
        ErrPair err;
        QVERIFY(out.EditLLTemplate(QStringLiteral("Leer.drpt"), QStringLiteral("Audio"), &engine,
                                   nullptr, err));
        QVERIFY(!declaredAsList);
        // The recording engine creates no file, so the removal of the empty one stays visible.
        QVERIFY(!QFile::exists(path));
        // The prohibited actions must be set before the designer opens. The type 3 is the same one
        // that a card print uses.
        QCOMPARE(engine.calls,
                 QStringList({QStringLiteral("prohibit:524"), QStringLiteral("prohibit:519"),
                              QStringLiteral("prohibit:726"), QStringLiteral("prohibit:515"),
                              QStringLiteral("designer:3:Leer.drpt")}));
    }
};

// Provides main with the application object that widgets need. The moc output is included below
// because the test class with Q_OBJECT is declared in this source file.
QTEST_MAIN(tst_ReportPrinting)
#include "tst_reportprinting.moc"
