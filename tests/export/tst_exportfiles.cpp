// The export engine's files: CSV, XML and the .xlsx workbook read back by
// outside readers, and what a run leaves behind when it is cancelled, when
// the user declines to overwrite and when a write fails halfway.
#include "exportfixture.h"

#include "export/dataexport.h"
#include "export/exportrows.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <csignal>
#include <sys/resource.h>

namespace {

// Debian's Python, which python3-openpyxl extends.
const QString Python = QStringLiteral("/usr/bin/python3");

// Reads the list AudioMain, whose column names differ from those of the table tblAudioMain that
// seed fills. ID comes first but is no data column in the output: CSV and the workbook leave it
// out, and XML makes it the id attribute. The order by ID lets the tests find a row by its
// position.
const QString Query =
    QStringLiteral("SELECT ID, Songtitel, Bemerkung, EAN, Songlänge FROM AudioMain ORDER BY ID");

// The values of the hostile rows as they stand in the catalogue (NULL as an
// invalid QVariant).
struct Row
{
    // Written to the table explicitly, so it must stay unique and below the numbers that the extra
    // rows receive.
    qint64 id;
    QVariant title, remark, ean;
    // The song length in seconds, as the table stores it; the export turns it into a time text.
    qint64 seconds;
};

const QList<Row> &hostile()
{
    // Each row holds what one of the formats must escape: separator, quotes, a line break and
    // leading zeros in the first; characters beyond Latin-1, a NULL and a formula in the second;
    // markup, the end of a CDATA section and a leading tab in the third. Several tests pick out a
    // row by its id or position, so new rows belong at the end, and the counts of rows in the
    // cancel test change with them.
    static const QList<Row> rows = {
        {1, QStringLiteral("a;b \"quoted\" 'single'"), QStringLiteral("line1\r\nline2"),
         QStringLiteral("007"), 226},
        {2, QStringLiteral("Ümlaut äöüß € 日本 😀"), QVariant(), QStringLiteral("=1+1"), 3723},
        {3, QStringLiteral("<tag> & </Data> ]]>"), QStringLiteral("\ttab; \"\""), QVariant(), 0},
    };
    return rows;
}

QString text(const QVariant &v)
{
    // CSV and XML have no sign for NULL, so a NULL is expected to come back as an empty text.
    return v.isNull() ? QString() : v.toString();
}

} // namespace

class tst_ExportFiles : public QObject
{
    Q_OBJECT

private:
    // Made anew by init and destroyed by cleanup for each test row, so the catalogue, the messages
    // and the files of one row do not reach the next.
    std::unique_ptr<ExportFixture> fx;
    // The path that the save dialog gives once answers is used up. Tests that need another
    // extension change it after init; the dialog reads it only when it is called.
    QString target;
    // Counts the calls of the save dialog, which shows whether a declined overwrite made it open
    // again.
    int chooserCalls = 0;
    QStringList answers; // paths the save dialog gives, in order

    void seed(int extra = 0)
    {
        // Writes to the table by its own column names and not to the list. The check macros return
        // from seed only, so a failed insert marks the test as failed but does not stop it.
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        for (const Row &r : hostile()) {
            q.prepare(
                QStringLiteral("INSERT INTO tblAudioMain (ID, Liedtitel, Bemerkung, EAN, "
                               "Liedlänge, IsCD, Schreibgeschützt) VALUES (?, ?, ?, ?, ?, 0, 0)"));
            q.addBindValue(r.id);
            // The invalid QVariant that stands for NULL is replaced by a null of type string, so
            // the driver gets a typed NULL. The same is done for the next two columns.
            q.addBindValue(r.title.isNull() ? QVariant(QMetaType(QMetaType::QString)) : r.title);
            q.addBindValue(r.remark.isNull() ? QVariant(QMetaType(QMetaType::QString)) : r.remark);
            q.addBindValue(r.ean.isNull() ? QVariant(QMetaType(QMetaType::QString)) : r.ean);
            q.addBindValue(r.seconds);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // The extra rows are given no ID and are numbered by SQLite after the largest one, so with
        // three hostile rows before them "Song 0" gets ID 4. seed(47) thus makes 50 rows.
        for (int i = 0; i < extra; ++i) {
            q.prepare(QStringLiteral("INSERT INTO tblAudioMain (Liedtitel, Bemerkung, IsCD, "
                                     "Schreibgeschützt) VALUES (?, ?, 0, 0)"));
            q.addBindValue(QStringLiteral("Song %1").arg(i));
            // Text that packs badly, so the workbook grows with the rows too.
            q.addBindValue(
                QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256)
                    .toHex());
            QVERIFY(q.exec());
        }
    }

    // cancelAt > 0: the progress window's cancel is pressed at that row.
    bool exportTo(int type, QString &written, ErrPair &err, int cancelAt = 0, bool print = false)
    {
        QSqlQuery rows(QSqlDatabase::database(g_conMainDB));
        // Must be set before exec to take effect. The export then has to get along with reading
        // the rows once from front to back.
        rows.setForwardOnly(true);
        // False is also the result of a failed export; here err stays unset, which tells the two
        // apart.
        if (!rows.exec(Query))
            return false;
        Export engine;
        // The pump has to be in place before the export starts, since it counts the events run
        // while the progress window is visible.
        if (cancelAt > 0) {
            auto *pump = new CancellingPump; // the registry owns it
            pump->cancelAt = cancelAt;
            Services::setEvents(pump);
        }
        // A printout goes through DataExport and names its own file, so type has no effect on it.
        // An ordinary export asks the save dialog. Both put the path in written.
        const bool ok = print ? DataExport::writePrintWorkbook(
                                    nullptr, rows, QStringLiteral("Audio"), QString(), written, err)
                              : engine.DatenExport(rows, type, QStringLiteral("Audio"), written,
                                                   false, err, QString());
        // Installs a plain pump again, so a later export in the same test is not cancelled, and
        // points the fixture's events at the pump that is now in use.
        if (cancelAt > 0)
            Services::setEvents(fx->events = new CountingEventPump);
        return ok;
    }

private slots:
    void init()
    {
        // A new fixture means a new temporary folder and a catalogue without the test's rows;
        // tests that need rows call seed themselves.
        fx = std::make_unique<ExportFixture>();
        QVERIFY(fx->open(Schema::Language::German));
        // The extension .dat belongs to none of the formats. It shows that an extension the user
        // typed is kept.
        target = fx->dir.filePath(QStringLiteral("out/Export.dat"));
        QDir().mkpath(QFileInfo(target).absolutePath());
        chooserCalls = 0;
        answers.clear();
        // Stands in for the save dialog: it gives the queued answers in order and then target. An
        // empty path in answers means that the user cancelled. The lambda refers to this object;
        // the fixture's destructor takes it out again.
        Export::setSaveChooser([this](QWidget *, const QString &, const QString &) {
            ++chooserCalls;
            return answers.isEmpty() ? target : answers.takeFirst();
        });
    }
    // QtTest calls this after a failed test as well, so the save dialog and the data folder are
    // put back before the next one starts.
    void cleanup() { fx.reset(); }

    void csvReadsBackThroughPython()
    {
        // Python's csv module is the independent reader: it undoes quoting and doubled quotes by
        // its own rules. Opening with newline='' keeps the CR LF inside the first remark as it is,
        // so it can be compared exactly.
        seed();
        QString written;
        ErrPair err;
        QVERIFY(exportTo(Export::Csv, written, err));
        QCOMPARE(written, target);
        QByteArray out;
        QVERIFY(ExportFixture::run(
            Python,
            {QStringLiteral("-c"),
             QStringLiteral("import csv,json,sys\n"
                            "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                            "    print(json.dumps(list(csv.reader(f, delimiter=';'))))"),
             target},
            out));
        const QJsonArray rows = QJsonDocument::fromJson(out).array();
        // One record more than there are rows, for the column titles. The line break inside a
        // quoted field must not make a further one.
        QCOMPARE(rows.size(), hostile().size() + 1);
        QCOMPARE(rows.at(0).toArray().toVariantList(),
                 (QVariantList{"Songtitel", "Bemerkung", "EAN", "Songlänge"}));
        for (int i = 0; i < hostile().size(); ++i) {
            const Row &r = hostile().at(i);
            const QJsonArray got = rows.at(i + 1).toArray();
            QCOMPARE(got.size(), 4);
            QCOMPARE(got.at(0).toString(), text(r.title));
            // A value a spreadsheet would run as a formula keeps an apostrophe.
            QCOMPARE(got.at(1).toString(),
                     r.id == 3 ? QStringLiteral("'\ttab; \"\"") : text(r.remark));
            // Only "=1+1" gets the apostrophe. "007" is left as it is, with its zeros.
            QCOMPARE(got.at(2).toString(), r.id == 2 ? QStringLiteral("'=1+1") : text(r.ean));
        }
        // Every line ends in CR LF; fields are quoted.
        QFile f(target);
        // The raw bytes are checked because the reader hides the quotes and accepts other line
        // ends. The file starts with a quote, so there is no byte order mark before it, and the
        // umlaut is written in UTF-8.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(
            f.readAll().startsWith("\"Songtitel\";\"Bemerkung\";\"EAN\";\"Songl\xc3\xa4nge\"\r\n"));
    }

    void xmlReadsBackThroughXmllint()
    {
        seed();
        QString written;
        ErrPair err;
        QVERIFY(exportTo(Export::Xml, written, err));
        QByteArray out;
        // The first run only parses: xmllint ends with an error code when the file is not well
        // formed, and run then returns false.
        QVERIFY(ExportFixture::run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), target},
                                   out));
        // xmllint reads the declared ISO-8859-1 and the references and
        // writes the document again in UTF-8.
        QVERIFY(ExportFixture::run(QStringLiteral("xmllint"),
                                   {QStringLiteral("--encode"), QStringLiteral("UTF-8"), target},
                                   out));
        QXmlStreamReader xml(out);
        QList<QStringList> rows;
        QStringList ids;
        while (!xml.atEnd()) {
            xml.readNext();
            // Each Data element opens a new row, and each other element except the root adds a
            // field to the last one. Fields are therefore found by position, in the order of the
            // query, not by name.
            if (xml.isStartElement() && xml.name() == QLatin1String("Data")) {
                ids << xml.attributes().value(QLatin1String("id")).toString();
                rows.append(QStringList());
            } else if (xml.isStartElement() && xml.name() != QLatin1String("Export")) {
                rows.last() << xml.readElementText();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(rows.size(), hostile().size());
        for (int i = 0; i < hostile().size(); ++i) {
            const Row &r = hostile().at(i);
            QCOMPARE(ids.at(i), QString::number(r.id));
            QCOMPARE(rows.at(i).value(0), text(r.title));
            // The first remark holds CR LF. A parser turns a bare CR LF into a single LF, so the
            // text comes back whole only if the CR was written as a character reference.
            QCOMPARE(rows.at(i).value(1), text(r.remark));
            QCOMPARE(rows.at(i).value(2), text(r.ean));
        }
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"));
        // The two characters are U+65E5 = 26085 and U+672C = 26412. The declared ISO-8859-1 has no
        // byte for them, so writing them directly would lose them.
        QVERIFY(bytes.contains("&#26085;&#26412;")); // beyond Latin-1: references
        QVERIFY(bytes.endsWith("</Export>\r\n"));
    }

    void workbookLayoutThroughOpenpyxl_data()
    {
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("innerLines");
        // The rows switch title rows and inner lines together. The outer frame must be there in
        // both, so the second row shows that it does not hang on the inner lines.
        QTest::newRow("title rows, grid") << true << true;
        QTest::newRow("no title rows, frame only") << false << false;
    }
    void workbookLayoutThroughOpenpyxl()
    {
        QFETCH(bool, header);
        QFETCH(bool, innerLines);
        seed();
        // The workbook reads the options from the shared settings object, so they have to be set
        // before the export. cleanup drops the fixture, and the next test loads them again.
        g_objUser->setNickName(QStringLiteral("Anna"));
        g_objUser->setExportExcelHeader(header);
        g_objUser->setExportExcelHeaderText(QStringLiteral("Liste vom $DATUM"));
        g_objUser->setExportExcelColBorder(innerLines);
        g_objUser->setExportExcelRowBorder(innerLines);
        g_objUser->setExportExcelRowHighlighting(true);
        g_objUser->setAudioOutputTimeFormat(1);
        // openpyxl checks the extension when it is given a path, so the usual .dat target would be
        // refused here.
        target = fx->dir.filePath(QStringLiteral("out/Liste.xlsx"));
        QString written;
        ErrPair err;
        QVERIFY2(exportTo(Export::Excel, written, err), qPrintable(err.strErrDescr));
        QByteArray out;
        // The script prints one JSON object with what the checks below need. Cells are numbered
        // from 1 in openpyxl but from 0 in the JSON lists. Frame and number format are taken from
        // the last row, the inner line from the row before it, where no outer frame gets in the
        // way on the right of column 2.
        QVERIFY(ExportFixture::run(
            Python,
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import json,sys,openpyxl\n"
                 "wb=openpyxl.load_workbook(sys.argv[1]); ws=wb.active\n"
                 "cell=lambda r,c: ws.cell(row=r,column=c)\n"
                 "print(json.dumps({'name':ws.title,'zoom':ws.sheet_view.zoomScale,\n"
                 " 'merged':sorted(str(m) for m in ws.merged_cells.ranges),\n"
                 " 'rows':[[cell(r,c).value for c in range(1,5)] for r in range(1,ws.max_row+1)],\n"
                 " 'types':[[cell(r,c).data_type for c in range(1,5)] for r in "
                 "range(1,ws.max_row+1)],\n"
                 " 'bold':[cell(r,1).font.b for r in range(1,ws.max_row+1)],\n"
                 " 'fill':[cell(r,1).fill.fgColor.rgb if cell(r,1).fill.fill_type=='solid' else "
                 "None for r in range(1,ws.max_row+1)],\n"
                 " 'numfmt':cell(ws.max_row,1).number_format,\n"
                 " 'left':cell(ws.max_row,1).border.left.style,'bottom':cell(ws.max_row,2).border."
                 "bottom.style,\n"
                 " 'inner':cell(ws.max_row-1,2).border.right.style,\n"
                 " 'width':ws.column_dimensions['A'].width}))"),
             target},
            out));
        const QJsonObject o = QJsonDocument::fromJson(out).object();
        QVERIFY(o.value("name").toString().startsWith(QStringLiteral("Tavlin-Export vom ")));
        // Excel does not allow a slash in a sheet name, so a date in a form such as 3/5/27 cannot
        // go in unchanged.
        QVERIFY(!o.value("name").toString().contains(QLatin1Char('/')));
        QCOMPARE(o.value("zoom").toInt(), 85);
        const QJsonArray rows = o.value("rows").toArray();
        const QJsonArray types = o.value("types").toArray();
        // With title rows the column titles are at index 2 and the data start at 3; without them,
        // at 0 and 1. The sheet then has 2 + 1 + 3 = 6 rows or 0 + 1 + 3 = 4.
        const int h = header ? 2 : 0; // rows before the column headers
        QCOMPARE(rows.size(), h + 1 + hostile().size());
        if (header) {
            // Each title row is merged over the four data columns. ID has no column, or the range
            // would reach E.
            QCOMPARE(o.value("merged").toArray().toVariantList(), (QVariantList{"A1:D1", "A2:D2"}));
            const QString title = rows.at(0).toArray().at(0).toString();
            QVERIFY(title.startsWith(QStringLiteral("Liste vom ")));
            // The placeholder must have been replaced, in whatever case it might be left over.
            QVERIFY(!title.contains(QStringLiteral("$DATUM"), Qt::CaseInsensitive));
            QCOMPARE(rows.at(1).toArray().at(0).toString(), QStringLiteral("User: Anna"));
        } else {
            QVERIFY(o.value("merged").toArray().isEmpty());
        }
        QCOMPARE(rows.at(h).toArray().at(2).toString(), QStringLiteral("EAN"));
        QVERIFY(o.value("bold").toArray().at(h).toBool());
        // Text stays text: "007" and "=1+1" are strings, never a number or a formula.
        QCOMPARE(rows.at(h + 1).toArray().at(2).toString(), QStringLiteral("007"));
        QCOMPARE(types.at(h + 1).toArray().at(2).toString(), QStringLiteral("s"));
        QCOMPARE(rows.at(h + 2).toArray().at(2).toString(), QStringLiteral("=1+1"));
        QCOMPARE(types.at(h + 2).toArray().at(2).toString(), QStringLiteral("s"));
        QCOMPARE(rows.at(h + 1).toArray().at(0).toString(), text(hostile().at(0).title));
        QCOMPARE(rows.at(h + 2).toArray().at(0).toString(), text(hostile().at(1).title));
        // The song length in the user's time format, hours always shown.
        QCOMPARE(rows.at(h + 2).toArray().at(3).toString(), QStringLiteral("1:02:03"));
        // A NULL gives a cell without a value, not one with an empty text.
        QVERIFY(rows.at(h + 3).toArray().at(2).isNull());
        // Every second data row is shaded, the first is not.
        const QJsonArray fill = o.value("fill").toArray();
        QVERIFY(fill.at(h + 1).isNull());
        QVERIFY(!fill.at(h + 2).isNull());
        // "@" is the text format, so a value that is edited later in the spreadsheet stays text
        // too.
        QCOMPARE(o.value("numfmt").toString(), QStringLiteral("@"));
        QCOMPARE(o.value("left").toString(), QStringLiteral("medium"));
        QCOMPARE(o.value("bottom").toString(), QStringLiteral("medium"));
        // Without inner lines the style is null in the JSON, which reads as an empty string and
        // compares equal to QString().
        QCOMPARE(o.value("inner").toString(), innerLines ? QStringLiteral("thin") : QString());
        // The column must be wider than the first title, which has 21 characters, so that it can
        // be read without widening.
        QVERIFY(o.value("width").toDouble() > double(text(hostile().at(0).title).size()));
    }

    // The progress counts the category's list; counted on its table, the
    // count must still be the list's where rows could drop out or double:
    // keys that name no lookup row, an entry lent twice and not returned,
    // a lending whose borrower is gone.
    void progressCountsTheListsRows_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("lending");
        // The same thing has up to four names: the category passed to the count, the table, the
        // list and the text stored with a lending. For the archive the last one has a hyphen and
        // the first has not.
        QTest::newRow("audio") << "Audio" << "tblAudioMain" << "AudioMain" << "Audio";
        QTest::newRow("video") << "Video" << "tblVideoMain" << "VideoMain" << "Video";
        QTest::newRow("archive") << "DVDArchiv" << "tblDVDArchivMain" << "DVDArchivMain"
                                 << "DVD-Archiv";
    }
    void progressCountsTheListsRows()
    {
        QFETCH(QString, category);
        QFETCH(QString, table);
        QFETCH(QString, list);
        QFETCH(QString, lending);
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        QSqlQuery q(db);
        auto run = [&q](const QString &sql) { QVERIFY2(q.exec(sql), qPrintable(sql)); };
        // The rows below hold keys that lead nowhere, which SQLite would refuse while foreign keys
        // are enforced. Switching them on again does not check rows that are already there.
        run(QStringLiteral("PRAGMA foreign_keys = OFF"));
        run(QStringLiteral("INSERT INTO tblLeiher (ID, Person) VALUES (71, 'Ada')"));
        const QString title = table == QLatin1String("tblAudioMain")   ? QStringLiteral("Liedtitel")
                              : table == QLatin1String("tblVideoMain") ? QStringLiteral("Filmtitel")
                                                                       : QStringLiteral("Titel");
        const QString key = table == QLatin1String("tblAudioMain") ? QStringLiteral("nGenre")
                                                                   : QStringLiteral("nCover");
        // Five entries, of which the odd ones get the key 999999 that names no lookup row and the
        // even ones 1. The three names are filled in by one arg call; the next one replaces both
        // places of %4, so entry 3 has the title T3.
        for (int id = 1; id <= 5; ++id)
            run(QStringLiteral("INSERT INTO %1 (ID, %2, %3, ErfasstAm) VALUES (%4, 'T%4', %5, "
                               "'2024-01-01 00:00:00')")
                    .arg(table, title, key)
                    .arg(id)
                    .arg(id % 2 ? 999999 : 1));
        // Entry 2 lent twice and not back, entry 3 to a borrower gone.
        for (const auto &[entry, person] : {std::pair{2, 71}, {2, 71}, {3, 404}})
            run(QStringLiteral("INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Von, "
                               "Zurück) VALUES (%1, %2, '%3', '2024-05-01 00:00:00', 0)")
                    .arg(person)
                    .arg(entry)
                    .arg(lending));
        run(QStringLiteral("PRAGMA foreign_keys = ON"));
        const auto listCount = [&](const QString &where) {
            QSqlQuery c(db);
            const QString sql = QStringLiteral("SELECT COUNT(ID) FROM ") + list +
                                (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
            // A failed query gives -1, which cannot pass for a number of rows.
            return c.exec(sql) && c.next() ? c.value(0).toInt() : -1;
        };
        // Checks the list itself first: five entries in the table must stay five, neither dropped
        // for a bad key nor doubled by the two lendings of entry 2.
        QCOMPARE(listCount(QString()), 5);
        QCOMPARE(ExportCount::categoryRows(db, category, QString()), listCount(QString()));
        // The same filter text is used on the table and on the list, so it may name only columns
        // that both have. It leaves the entries 3, 4 and 5.
        const QString filter = QStringLiteral("ID > 2");
        QCOMPARE(ExportCount::categoryRows(db, category, filter), listCount(filter));
        // Fixes the number as well, since two counts that are wrong in the same way would still
        // agree.
        QCOMPARE(listCount(filter), 3);
    }

    void emptySetAndCancelledDialogWriteNothing()
    {
        // Starts with a value so that the test sees written being cleared when nothing is
        // exported.
        QString written = QStringLiteral("old");
        ErrPair err;
        QVERIFY(exportTo(Export::Csv, written, err)); // no rows at all
        QVERIFY(written.isEmpty());
        // An empty result shows one message and returns true before the user is asked for a file
        // name.
        QCOMPARE(fx->messages->shown.size(), 1);
        QCOMPARE(chooserCalls, 0);
        seed();
        answers << QString(); // the dialog is cancelled
        QVERIFY(exportTo(Export::Xml, written, err));
        QVERIFY(written.isEmpty());
        // A cancelled dialog is no error: the call returns true, and the empty path is the only
        // sign that there is no file.
        QVERIFY(!err.isSet());
        QCOMPARE(ExportFixture::filesBelow(QFileInfo(target).absolutePath()), QStringList());
    }

    void overwriteNoThenYes()
    {
        seed();
        {
            // The block closes the file, so its contents are on disk before it is copied and
            // before the export looks for it.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old contents, longer than nothing");
        }
        const QString other = fx->dir.filePath(QStringLiteral("out/Other.csv"));
        QFile::copy(target, other);
        // Both files exist, so each is asked about. The dialog gives Other.csv, the answer is No,
        // the dialog comes again with target, and the answer is Yes. The order of the two queues
        // must match.
        answers << other << target;
        fx->messages->queueAnswer(MessageService::Answer::No);
        fx->messages->queueAnswer(MessageService::Answer::Yes);
        QString written;
        ErrPair err;
        QVERIFY(exportTo(Export::Csv, written, err));
        QCOMPARE(chooserCalls, 2);
        QCOMPARE(written, target);
        QFile declined(other);
        QVERIFY(declined.open(QIODevice::ReadOnly));
        // Declining must leave the file as it was, byte for byte; it may not be opened for writing
        // before the answer.
        QCOMPARE(declined.readAll(), QByteArray("old contents, longer than nothing"));
        QFile replaced(target);
        QVERIFY(replaced.open(QIODevice::ReadOnly));
        QVERIFY(replaced.readAll().startsWith("\"Songtitel\""));
    }

    // A name typed without an extension is written with the export's own;
    // an existing file of that name is asked about first.
    void nameWithoutExtensionGetsTheExports_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("CSV") << int(Export::Csv) << ".csv";
        QTest::newRow("XML") << int(Export::Xml) << ".xml";
    }
    void nameWithoutExtensionGetsTheExports()
    {
        QFETCH(int, format);
        QFETCH(QString, suffix);
        seed();
        // The existing file has the full name and the typed one has not, so the question comes
        // only if the extension is added before the export checks for the file.
        const QString typed = fx->dir.filePath(QStringLiteral("out/Liste"));
        {
            QFile existing(typed + suffix);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("keep me");
        }
        // One answer is enough: when the dialog comes again the list is empty and it gives target,
        // which does not exist yet and so needs no question.
        answers << typed;
        fx->messages->queueAnswer(MessageService::Answer::No);
        QString written;
        ErrPair err;
        QVERIFY(exportTo(format, written, err));
        // Declined: the dialog came again (and gave the fixture's target).
        QCOMPARE(chooserCalls, 2);
        QCOMPARE(written, target);
        QFile kept(typed + suffix);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me"));

        // With the file gone the same name is accepted at once, so no further answer is queued.
        QFile::remove(typed + suffix);
        answers << typed;
        QVERIFY(exportTo(format, written, err));
        QCOMPARE(written, typed + suffix);
        QVERIFY(QFileInfo::exists(typed + suffix));
        QVERIFY(!QFileInfo::exists(typed));
    }

    void csvCellsNeverRunAsFormulas_data()
    {
        // A QVariant rather than a string, so that a row can also bind a real number, as "stored
        // number" does.
        QTest::addColumn<QVariant>("value"); // stored in Bemerkung
        QTest::addColumn<QByteArray>("field");
        // The expected bytes are the whole field with its quotes. The apostrophe goes inside them
        // and the quotes of the value are doubled: =HYPERLINK("x") becomes "'=HYPERLINK(""x"")".
        QTest::newRow("equals") << QVariant("=HYPERLINK(\"x\")")
                                << QByteArray("\"'=HYPERLINK(\"\"x\"\")\"");
        QTest::newRow("plus") << QVariant("+cmd|' /C calc'!A0")
                              << QByteArray("\"'+cmd|' /C calc'!A0\"");
        QTest::newRow("minus") << QVariant("-2+3") << QByteArray("\"'-2+3\"");
        QTest::newRow("at") << QVariant("@SUM(1)") << QByteArray("\"'@SUM(1)\"");
        QTest::newRow("tab") << QVariant("\t=1") << QByteArray("\"'\t=1\"");
        QTest::newRow("carriage return") << QVariant("\r=1") << QByteArray("\"'\r=1\"");
        // A sign in front of a plain number is harmless, so "-5,25" and "+1e5" keep their form
        // while "-2+3" gets the apostrophe. The value must be a number to its end, with comma or
        // point and with an exponent.
        QTest::newRow("negative number as text") << QVariant("-5,25") << QByteArray("\"-5,25\"");
        QTest::newRow("signed exponent") << QVariant("+1e5") << QByteArray("\"+1e5\"");
        QTest::newRow("stored number") << QVariant(-7) << QByteArray("\"-7\"");
        QTest::newRow("formula later in the text") << QVariant("a=1") << QByteArray("\"a=1\"");
        // Blanks a spreadsheet passes over, and the full-width signs.
        QTest::newRow("space before equals") << QVariant(" =1+1") << QByteArray("\"' =1+1\"");
        QTest::newRow("spaces before at") << QVariant("   @SUM(1)")
                                          << QByteArray("\"'   @SUM(1)\"");
        QTest::newRow("line break before equals") << QVariant("\n=1+1") << QByteArray("\"'\n=1+1\"");
        QTest::newRow("line breaks and spaces before plus")
            << QVariant("\r\n +cmd") << QByteArray("\"'\r\n +cmd\"");
        QTest::newRow("no-break space before minus")
            << QVariant(QStringLiteral("\u00A0-2+3")) << QByteArray("\"'\xC2\xA0-2+3\"");
        QTest::newRow("ideographic space before equals")
            << QVariant(QStringLiteral("\u3000=1")) << QByteArray("\"'\xE3\x80\x80=1\"");
        QTest::newRow("full-width equals")
            << QVariant(QStringLiteral("\uFF1DHYPERLINK(1)"))
            << QByteArray("\"'\xEF\xBC\x9DHYPERLINK(1)\"");
        // The literal is split because the digit 1 would otherwise be read as part of the hex
        // escape before it. Other rows with a digit after the escape do the same.
        QTest::newRow("full-width plus") << QVariant(QStringLiteral("\uFF0B1+1"))
                                         << QByteArray("\"'\xEF\xBC\x8B" "1+1\"");
        QTest::newRow("full-width minus") << QVariant(QStringLiteral("\uFF0D1+1"))
                                          << QByteArray("\"'\xEF\xBC\x8D" "1+1\"");
        QTest::newRow("full-width at") << QVariant(QStringLiteral("\uFF20SUM(1)"))
                                       << QByteArray("\"'\xEF\xBC\xA0SUM(1)\"");
        QTest::newRow("space before full-width equals")
            << QVariant(QStringLiteral(" \uFF1D1")) << QByteArray("\"' \xEF\xBC\x9D" "1\"");
        // Blanks alone do not call for an apostrophe: what follows them is a number here and plain
        // text in the next row.
        QTest::newRow("space before a number") << QVariant(" -5") << QByteArray("\" -5\"");
        QTest::newRow("space before text") << QVariant(" abc") << QByteArray("\" abc\"");
        QTest::newRow("full-width sign later")
            << QVariant(QStringLiteral("a\uFF1D1")) << QByteArray("\"a\xEF\xBC\x9D" "1\"");
        QTest::newRow("empty") << QVariant("") << QByteArray("\"\"");
    }
    void csvCellsNeverRunAsFormulas()
    {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, field);
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        q.prepare(QStringLiteral("INSERT INTO tblAudioMain (ID, Liedtitel, Bemerkung, IsCD, "
                                 "Schreibgeschützt) VALUES (1, 'x', ?, 0, 0)"));
        q.addBindValue(value);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QString written;
        ErrPair err;
        QVERIFY(exportTo(Export::Csv, written, err));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        // Songtitel;Bemerkung;EAN;Songlänge; the field may hold line breaks.
        const QByteArray record = all.mid(all.indexOf('\n') + 1);
        // The separator after the field is part of the comparison, so extra characters at its end
        // are noticed. The file is not split into lines, because some values hold line breaks. The
        // header has none, so the record starts after the first LF.
        const QByteArray start = QByteArray("\"x\";") + field + ';';
        QVERIFY2(record.startsWith(start), record.constData());
    }

    void cancelKeepsTheRowsWrittenSoFar_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("csv") << int(Export::Csv);
        QTest::newRow("xml") << int(Export::Xml);
        QTest::newRow("xlsx") << int(Export::Excel);
    }
    void cancelKeepsTheRowsWrittenSoFar()
    {
        QFETCH(int, type);
        seed(47); // 50 rows
        {
            // An old file is there first, so the run shows that a cancelled export replaces it
            // just as a whole one does.
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the user's old file");
        }
        fx->messages->queueAnswer(MessageService::Answer::Yes);
        QString written;
        ErrPair err;
        // Pressed while row 10 is written, seen before row 11.
        QVERIFY(exportTo(type, written, err, 10));
        QVERIFY(!err.isSet());
        QCOMPARE(written, target); // offered like a whole export
        QByteArray out;
        if (type == Export::Csv) {
            // The records are counted by a CSV reader and not by line ends, because the first row
            // holds a line break inside a field.
            QVERIFY(ExportFixture::run(
                Python,
                {QStringLiteral("-c"),
                 QStringLiteral("import csv,sys\n"
                                "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                "    print(len(list(csv.reader(f, delimiter=';'))))"),
                 target},
                out));
            QCOMPARE(out.trimmed().toInt(), 11); // the header and ten rows
        } else if (type == Export::Xml) {
            QVERIFY(ExportFixture::run(
                QStringLiteral("xmllint"),
                {QStringLiteral("--xpath"), QStringLiteral("count(//Data)"), target}, out));
            QCOMPARE(out.trimmed().toInt(), 10); // and the file is whole XML
        } else {
            // The target ends in .dat, so openpyxl is given an open file instead of a path, whose
            // extension it would refuse. The blank in 'Song ' keeps the column title "Songtitel"
            // out of the count.
            QVERIFY(ExportFixture::run(
                Python,
                {QStringLiteral("-c"),
                 QStringLiteral("import openpyxl,sys\n"
                                "ws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).active\n"
                                "print(sum(1 for r in ws.iter_rows(values_only=True) "
                                "if r[0] and str(r[0]).startswith('Song ')))"),
                 target},
                out));
            QCOMPARE(out.trimmed().toInt(), 7); // rows 4 to 10 are the "Song n" rows
        }
        // Hidden files are listed as well, so a temporary file left by the cancelled run would
        // show up here.
        QCOMPARE(ExportFixture::filesBelow(QFileInfo(target).absolutePath()),
                 QStringList{QFileInfo(target).fileName()});
    }

    void songLengthsOfADayAndMoreKeepTheirHours_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("print");
        QTest::newRow("csv") << int(Export::Csv) << false;
        QTest::newRow("xml") << int(Export::Xml) << false;
        QTest::newRow("xlsx") << int(Export::Excel) << false;
        QTest::newRow("printout") << int(Export::Excel) << true;
    }
    void songLengthsOfADayAndMoreKeepTheirHours()
    {
        QFETCH(int, type);
        QFETCH(bool, print);
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        // 90000 seconds are 25 hours and 360000 are 100. A time of day starts again after 24 hours
        // and would show 1:00:00 and 4:00:00.
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO tblAudioMain (ID, Liedtitel, Liedlänge, IsCD, Schreibgeschützt) "
            "VALUES (1, 'Ein Tag', 90000, 0, 0), (2, 'Vier Tage', 360000, 0, 0)")));
        g_objUser->setAudioOutputTimeFormat(1);
        // The script below opens the workbook as a file object, so the extension matters only for
        // the name the user would see.
        if (type == Export::Excel)
            target = fx->dir.filePath(QStringLiteral("out/Liste.xlsx"));
        QString written;
        ErrPair err;
        QVERIFY2(exportTo(type, written, err, 0, print), qPrintable(err.strErrDescr));
        // Every cell's text, in the order of the file.
        QByteArray cells;
        if (type == Export::Excel) {
            // Reads written and not target, because the printout chooses its own path.
            QVERIFY(ExportFixture::run(
                Python,
                {QStringLiteral("-c"),
                 QStringLiteral("import openpyxl,sys\n"
                                "ws = openpyxl.load_workbook(open(sys.argv[1], 'rb')).active\n"
                                "print('|'.join(str(v) for r in ws.iter_rows(values_only=True) "
                                "for v in r if v is not None))"),
                 written},
                cells));
        } else {
            QFile f(written);
            QVERIFY(f.open(QIODevice::ReadOnly));
            cells = f.readAll();
        }
        // Both texts are looked for in the whole content, so one check serves each format. The
        // second must come after the first, as the rows are ordered by ID.
        const int day = cells.indexOf("25:00:00");
        QVERIFY2(day >= 0, cells.constData());
        QVERIFY2(cells.indexOf("100:00:00") > day, cells.constData());
    }

    void cancelledPrintoutIs12121()
    {
        seed(5);
        // On Unix Qt takes the temporary folder from TMPDIR, so the printout stays inside the
        // fixture's folder and a workbook from an earlier run cannot disturb the check for a
        // missing file.
        qputenv("TMPDIR", fx->dir.filePath(QStringLiteral("tmp")).toLocal8Bit());
        QDir().mkpath(fx->dir.filePath(QStringLiteral("tmp")));
        QString path;
        ErrPair err;
        // Here a cancel counts as a failure with its own number and leaves no file, while a
        // cancelled export succeeds and keeps its rows.
        QVERIFY(!exportTo(Export::Excel, path, err, 1, true));
        QCOMPARE(err.lngErrNo, 12121);
        QVERIFY(!QFileInfo::exists(DataExport::printWorkbookPath(QStringLiteral("Audio"))));
        // Not cancelled: the workbook is there, named for printing.
        QVERIFY(exportTo(Export::Excel, path, err, 0, true));
        QCOMPARE(path, DataExport::printWorkbookPath(QStringLiteral("Audio")));
        QVERIFY(path.endsWith(QStringLiteral("Tavlin - Audio-Druck.xlsx")));
        QVERIFY(QFileInfo::exists(path));
        qunsetenv("TMPDIR");
    }

    void writeFailingHalfwayKeepsOldFile_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("csv") << int(Export::Csv);
        QTest::newRow("xml") << int(Export::Xml);
        QTest::newRow("xlsx") << int(Export::Excel);
    }
    void writeFailingHalfwayKeepsOldFile()
    {
        QFETCH(int, type);
        // 803 rows with 64 hex digits each make over 51 KB as text. Hex digits pack to about half
        // at best, so the compressed workbook passes 8 KB as well.
        seed(800); // well beyond the limit in every format
        const QByteArray old(1000, 'o');
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        fx->messages->queueAnswer(MessageService::Answer::Yes);
        // The file-size limit makes the system refuse writes past 8 KB.
        std::signal(SIGXFSZ, SIG_IGN);
        // The old limit is kept so that it can be put back. Only the soft limit is lowered: a
        // process without special rights may raise that again, but not the hard one.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 8192;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString written;
        ErrPair err;
        const bool ok = exportTo(type, written, err);
        // Put back before the first check, since a failed QVERIFY leaves the function at once and
        // the limit would then hold for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(!ok);
        QVERIFY(err.isSet());
        QVERIFY(err.strErrDescr.endsWith(QStringLiteral(" (Modul Export - Function DatenExport)")));
        // After a failure no path is given, so a caller cannot offer a file that was not written.
        QVERIFY(written.isEmpty());
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The old bytes survive only if the new contents go to another file that takes the
        // target's place once it is complete. Writing straight into the target would have
        // destroyed them.
        QCOMPARE(f.readAll(), old);
        QCOMPARE(ExportFixture::filesBelow(QFileInfo(target).absolutePath()),
                 QStringList{QFileInfo(target).fileName()});
    }
};

// Starts a QApplication, which the progress window needs as a widget; the variant without a
// display used for plain logic would not do here.
QTEST_MAIN(tst_ExportFiles)
#include "tst_exportfiles.moc"
