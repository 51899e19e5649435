/*
 * Prints the records of a module either through the report engine or as a table, and opens the
 * designer for report templates. PrintCurrentData picks the way; for reports the class emits
 * signals that ask for field declarations and row values, while the engine is driven page by page
 * and row by row. PrintOutSink passes such declarations on to the engine through
 * DefineLL11DataFields. Failures travel back in an ErrPair, whereas situations the user has
 * already been told about, or has caused by stopping, count as success.
 */
#include "printing/report/printout.h"

#include "common/usersettingsaccess.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "printing/report/exportbridge.h"
#include "printing/report/reportengine.h"
#include "printing/report/reportpreview.h"
#include "printing/report/reportrenderer.h"
#include "settings/user.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <cfenv>
#include <cmath>

namespace {

const QString Module = QStringLiteral("PrintOut");

// A function-local static is created on first use, so setTablePreview works however early it is
// called. The reference lets the setter replace the one shared function.
PrintOut::TablePreview &tablePreview()
{
    static PrintOut::TablePreview p;
    return p;
}

// Fills err, logs it and returns false, so callers can write "return fail(...)". An error from
// Print2LL or Print2Excel passes through twice, the second time in PrintCurrentData, which adds
// its own name to the text.
bool fail(ErrPair &err, qint32 number, const QString &text, const QString &procedure)
{
    err.lngErrNo = number;
    err.strErrDescr = Krondel::errorText(text, Module, QStringLiteral("Function"), procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
    return false;
}

// Half to the even neighbour, as the percentage is specified.
int percentOf(int row, int count)
{
    // nearbyint follows the current rounding mode, so the mode is set here and put back afterwards
    // for other code on this thread. Row 1 of 8 is 12.5 and gives 12; row 3 of 8 is 37.5 and gives
    // 38. count must not be 0.
    const int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double v = std::nearbyint(double(row) * 100.0 / double(count));
    std::fesetround(old);
    return int(v);
}

} // namespace

// Passing an empty function brings back the built-in ReportPreview, because Print2Excel tests
// whether one is set.
void PrintOut::setTablePreview(TablePreview preview)
{
    tablePreview() = std::move(preview);
}

// Ends with a slash, so a file name can be appended as it is. The template wizard, printing and
// the designer all use this path and so agree on the folder.
QString PrintOut::templateFolder(const QString &module)
{
    return AppFolders::templatesFolder() + QStringLiteral("/Report/") + module + QLatin1Char('/');
}

// Any module other than Audio and Video falls to the DVD archive setting. Without a user object
// the name is empty.
QString PrintOut::storedTemplate(const QString &module)
{
    if (!g_objUser)
        return {};
    if (module.compare(QLatin1String("Audio"), Qt::CaseInsensitive) == 0)
        return g_objUser->PrintLLTemplateAudio();
    if (module.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0)
        return g_objUser->PrintLLTemplateVideo();
    return g_objUser->PrintLLTemplateDVDArchiv();
}

QString PrintOut::cdListWord()
{
    return ReportData::isGerman() ? QStringLiteral("CD-Liste") : QStringLiteral("CD-List");
}

// Depends on the current language. The English word "CD-List" is also found in "Meine
// CD-Liste.lrpt", but under German a template named "CD-List.lrpt" does not match.
bool PrintOut::isCDListName(const QString &name)
{
    return name.contains(cdListWord(), Qt::CaseInsensitive);
}

// The name is fixed for each module, so repeated table prints use the same file. Print2Excel
// removes it when it is done.
QString PrintOut::workbookPath(const QString &module)
{
    return AppFolders::runTempFolder() + QStringLiteral("/Tavlin - ") + module +
           GetString(725, QStringLiteral("-Druck")) + QStringLiteral(".xlsx");
}

// Print2LL deletes the file at this path once the record with that id has been printed.
QString PrintOut::previewCoverPath(const QString &id)
{
    return AppFolders::runTempFolder() + QStringLiteral("/CoverPreview") + id +
           QStringLiteral(".jpg");
}

// No records is not an error: the user gets a message and the result is true. A print type other
// than 1 or 2 prints nothing and also returns true.
bool PrintOut::PrintCurrentData(const Source &rsData, qint32 intPrintType,
                                const QString &strCallingSource, ErrPair &err,
                                const QString &strSQLFilter, ReportEngine *LL11Report,
                                QWidget *owner)
{
    if (rsData.ids.isEmpty()) {
        Services::messages().show(
            GetString(724, QStringLiteral("Für das aktuelle Modul oder den aktiven Filter sind "
                                          "keine Daten vorhanden, welche gedruckt werden können.")),
            MessageService::Icon::Information);
        return true;
    }
    // The called function reports into its own pair, so err is changed only when printing really
    // failed.
    ErrPair inner;
    bool ok = true;
    if (intPrintType == 1)
        ok = Print2LL(rsData, strCallingSource, LL11Report, owner, inner);
    else if (intPrintType == 2)
        ok = Print2Excel(rsData, strCallingSource, inner, strSQLFilter, owner);
    if (!ok)
        return fail(err, inner.lngErrNo, inner.strErrDescr, QStringLiteral("PrintCurrentData"));
    return true;
}

// Sequence: declare the fields, start the job, print the rows, close the fields, end the job, show
// the preview and delete its data. A list is filled row by row with printFields, while a card
// takes one print call per record.
bool PrintOut::Print2LL(const Source &rsData, const QString &module, ReportEngine *engine,
                        QWidget *owner, ErrPair &err)
{
    const QString procedure = QStringLiteral("Print2LL");
    if (!engine)
        return fail(err, 12345, QStringLiteral("Kein Berichtsmodul vorhanden."), procedure);
    const QString fileName = storedTemplate(module);
    const QString path = templateFolder(module) + fileName;
    // The extension alone decides. Anything but .DRPT, an empty name included, is printed as a
    // list.
    const bool card = path.right(5).compare(QLatin1String(".DRPT"), Qt::CaseInsensitive) == 0;
    bool isList = !card;
    bool cdList =
        module.compare(QLatin1String("Audio"), Qt::CaseInsensitive) == 0 && isCDListName(fileName);
    // The rows really handed over are the ones counted, so the progress
    // reaches 100 and never divides by nothing.
    const int count = int(rsData.ids.size());
    Services::events().processEvents();

    // The fields are declared before the job starts, so they are known when the engine opens the
    // template.
    emit DefineReportFields(engine, isList);
    engine->setStringOption(ReportEngine::OutputsOption, QStringLiteral("PRN;PDF"));
    const int start = engine->printWithBoxStart(
        card ? ReportEngine::ObjectCard : ReportEngine::ObjectList, path, ReportEngine::ToPreview,
        0, owner, GetString(727, QStringLiteral("Daten werden verarbeitet...")));
    // The user is told what to do, so this returns true and no second error is raised. No job is
    // running yet, so none has to be ended.
    if (start == ReportEngine::NoPrinter || start == ReportEngine::NoDefaultPrinter) {
        Services::messages().show(
            GetString(728, QStringLiteral("In Ihrem System ist kein Drucker definiert.")) +
                QStringLiteral("\n\n") +
                GetString(729, QStringLiteral("Bitte installieren Sie einen und versuchen Sie es "
                                              "erneut.")),
            MessageService::Icon::Critical);
        return true;
    }
    if (start != 0) {
        QString text = QStringLiteral("LL11Err: ") + QString::number(start) +
                       GetString(730, QStringLiteral(" Fehler beim Aufruf von "
                                                     "LlPrintWithBoxStart."));
        if (!engine->lastError().isEmpty())
            text += QLatin1Char(' ') + engine->lastError();
        return fail(err, 12345, text, procedure);
    }
    // From here on every way out ends the job.
    auto failJob = [&](int result) {
        engine->printEnd(0);
        return fail(err, 12345,
                    QStringLiteral("LL11Err: ") + QString::number(result) +
                        (engine->lastError().isEmpty() ? QString()
                                                       : QLatin1Char(' ') + engine->lastError()),
                    procedure);
    };
    int result = 0;
    // A list needs its page opened before the first row can be placed, and print is repeated as
    // long as the engine asks for it.
    if (!card) {
        do {
            result = engine->print();
        } while (result == ReportEngine::CallAgain);
        if (result < 0)
            return failJob(result);
    }
    // Holds the latest progress result. It is tested at the head of the next round, so the row
    // being printed when the user stops is still completed; a stop on the last row is caught after
    // the loop.
    int last = start;
    int row = 0;
    bool aborted = false;
    for (const QString &id : rsData.ids) {
        if (last == ReportEngine::UserAbort) {
            aborted = true;
            break;
        }
        ++row;
        // Fresh copies for each row, so whatever a receiver does to them cannot carry over to the
        // next one.
        QString recordID = id;
        bool cd = cdList;
        bool list = !card;
        emit SetReportRowValues(recordID, engine, cd, list);
        if (!card) {
            // CallAgain means the row has not been fully placed: print moves the job on and
            // printFields tries again. The values are still set, so SetReportRowValues is emitted
            // once per record.
            result = engine->printFields();
            while (result == ReportEngine::CallAgain) {
                result = engine->print();
                // CallAgain is left out of the error test here, since it asks for another round
                // and is no failure.
                if (result < 0 && result != ReportEngine::CallAgain)
                    return failJob(result);
                result = engine->printFields();
            }
        } else {
            result = engine->print();
        }
        if (result < 0)
            return failJob(result);
        // Removed only after the row's print calls, so the image is still there while the row is
        // being output.
        const QString cover = previewCoverPath(id);
        if (QFile::exists(cover))
            QFile::remove(cover);
        last = engine->progressText(GetString(731, QStringLiteral("Daten werden verarbeitet...")),
                                    percentOf(row, count));
        Services::events().processEvents();
    }
    // A stop in the progress box ends the job at once; what was printed
    // still goes to the preview.
    if (aborted || last == ReportEngine::UserAbort)
        engine->printEnd(0);
    // Closing the fields may need several rounds too, so the call is repeated while the engine
    // returns CallAgain.
    do {
        result = engine->fieldsEnd();
    } while (result == ReportEngine::CallAgain);
    engine->printEnd(0);
    engine->preview(path, QString(), owner);
    Services::events().processEvents();
    // Comes after preview, which still needs the data that is deleted here.
    engine->previewDelete(path, QString());
    return true;
}

// The writer produces both a workbook file and the table in memory. What the user sees is the
// table; the workbook is temporary and is removed on success as well as on failure.
bool PrintOut::Print2Excel(const Source &rsData, const QString &module, ErrPair &err,
                           const QString &filter, QWidget *owner)
{
    const QString procedure = QStringLiteral("Print2Excel");
    const ExportBridge::PrintWorkbook &writer = ExportBridge::printWorkbook();
    if (!writer) {
        ExportBridge::tellNotAvailable();
        return true;
    }
    ExportBridge::PrintRequest request{rsData.statement, rsData.values,        module,
                                       filter,           workbookPath(module), owner};
    Report::Table table;
    ErrPair exportErr;
    const bool written = writer(request, table, exportErr);
    // Shared by both ways out after the writer has run. The existence test covers a writer that
    // stopped before creating the file.
    auto cleanUp = [&] {
        if (QFile::exists(request.workbookPath))
            QFile::remove(request.workbookPath);
        Services::events().processEvents();
    };
    if (!written) {
        cleanUp();
        // A stop by the user is no error, so the caller gets true and nothing is logged.
        if (exportErr.lngErrNo == ExportBridge::UserStopped)
            return true;
        return fail(err, exportErr.lngErrNo, exportErr.strErrDescr, procedure);
    }
    // The page setup of the table print.
    if (g_objUser) {
        // Without a user object the table keeps the values it already has. For the orientation 0
        // means portrait and any other number landscape.
        table.printHeader = g_objUser->PrintExcelHeader();
        table.pageNumbers = g_objUser->PrintExcelPrintPageNo();
        table.landscape = g_objUser->PrintExcelOrientation() != 0;
        table.colBorder = g_objUser->PrintExcelColBorder();
        table.rowBorder = g_objUser->PrintExcelRowBorder();
        table.highlight = g_objUser->PrintExcelRowHighlighting();
    }
    table.pageText = GetString(726, QStringLiteral("Seite &P von &N"));
    // A sheet name set by the writer is kept, as it also becomes the title of the preview.
    if (table.sheetName.isEmpty())
        table.sheetName = QStringLiteral("Tavlin - ") + module;
    if (tablePreview()) {
        tablePreview()(table, owner);
    } else {
        // exec blocks until the preview is closed, so the clean-up below does not run while it is
        // open.
        ReportPreview preview(Report::Renderer(table), table.sheetName, owner);
        preview.exec();
    }
    Services::events().processEvents();
    cleanUp();
    return true;
}

// Hands every value to the engine as text, with nFieldType saying how to treat it. bIsLLField
// chooses between a field and a variable. A missing engine is logged and gives false.
bool PrintOut::DefineLL11DataFields(ReportEngine *LL11Report, const QString &sVarname,
                                    const QVariant &sContent, quint32 nFieldType, bool bIsLLField)
{
    if (!LL11Report) {
        Krondel::logError(12345, QStringLiteral("Kein Berichtsmodul vorhanden."), Module,
                          QStringLiteral("Function"), QStringLiteral("DefineLL11DataFields"));
        return false;
    }
    const QString text = sContent.toString();
    if (bIsLLField)
        LL11Report->declareField(sVarname, text, nFieldType);
    else
        LL11Report->declareVariable(sVarname, text, nFieldType);
    return true;
}

// Opens the designer on a template of the module. The fields are declared first, so that they are
// on offer while the report is being designed.
bool PrintOut::EditLLTemplate(const QString &strTemplateFileName, const QString &strCallingSource,
                              ReportEngine *LL11Report, QWidget *owner, ErrPair &err)
{
    const QString procedure = QStringLiteral("EditLLTemplate");
    if (!LL11Report)
        return fail(err, 12345, QStringLiteral("Kein Berichtsmodul vorhanden."), procedure);
    const QString path = templateFolder(strCallingSource) + strTemplateFileName;
    const bool card = Report::kindOfPath(path) == Report::Kind::Card;
    bool isList = !card;
    emit DefineReportFields(LL11Report, isList);
    // An empty file is a new template: the designer starts it afresh and
    // writes it only when the user saves.
    if (QFileInfo(path).isFile() && QFileInfo(path).size() == 0)
        QFile::remove(path);
    // Barred before designer opens, so these actions are unavailable from the start.
    for (int item : {524, 519, 726, 515})
        LL11Report->prohibitAction(item);
    Services::events().processEvents();
    const int result =
        LL11Report->designer(owner, GetString(732, QStringLiteral("Tavlin V2 Report-Designer")),
                             card ? ReportEngine::ObjectCard : ReportEngine::ObjectList, path);
    Services::events().processEvents();
    // Any result other than 0 is reported as an error, together with the engine's own text.
    if (result != 0)
        return fail(err, 12345,
                    QStringLiteral("LL11Err: ") + QString::number(result) + QLatin1Char(' ') +
                        LL11Report->lastError(),
                    procedure);
    return true;
}

// Without an engine this does nothing, and clearVariables behaves the same way.
void PrintOutSink::clearFields()
{
    if (m_engine)
        m_engine->beginFields();
}

void PrintOutSink::clearVariables()
{
    if (m_engine)
        m_engine->beginVariables();
}

// Needs no check of its own: DefineLL11DataFields logs a missing engine. Its result is dropped, so
// a caller does not learn of the failure.
void PrintOutSink::declare(const QString &name, const QVariant &value, quint32 code, bool asField)
{
    m_printOut.DefineLL11DataFields(m_engine, name, value, code, asField);
}
