/*
 * Runs export, printing and template editing for a category view, with the parts that differ per
 * category supplied as callbacks in m_part. Export and printing follow the same path: a wizard
 * yields a statement and an option, the tree node's filter is worked into the statement if only
 * the selection is wanted, and the engine then calls back for each entry, which is loaded before
 * its values are handed over. Errors are logged here and reported as false, while a cancelled
 * wizard or search counts as success.
 */
#include "views/reportcommands/reportcommands.h"

#include "common/treenodes.h"
#include "db/dbconnection.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "printing/report/exportbridge.h"
#include "printing/report/frmdruckassistent.h"
#include "printing/report/frmdruckvorlagenassistent.h"
#include "printing/report/printout.h"
#include "printing/report/reportengine.h"
#include "views/categorysearch.h"
#include "views/categoryviewbase.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Function-local statics, so the holder is constructed on first use whatever the order of static
// initialisation. While it is empty, the built-in dialog is used.
ReportCommands::PrintWizard &printWizard()
{
    static ReportCommands::PrintWizard w;
    return w;
}
ReportCommands::TemplateWizard &templateWizard()
{
    static ReportCommands::TemplateWizard w;
    return w;
}

} // namespace

void ReportCommands::setPrintWizard(PrintWizard wizard)
{
    printWizard() = std::move(wizard);
}
void ReportCommands::setTemplateWizard(TemplateWizard wizard)
{
    templateWizard() = std::move(wizard);
}

ReportCommands::ReportCommands(CategoryViewBase *view, Part part)
    : m_view(view), m_part(std::move(part))
{
}

void ReportCommands::logError(const ErrPair &err, const QString &kind,
                              const QString &procedure) const
{
    Krondel::logError(err.lngErrNo, err.strErrDescr, m_part.moduleName, kind, procedure);
}

bool ReportCommands::gridFiltered() const
{
    const QString f = m_view->recordSet()->Filter();
    // A filter text of "0" counts as no filter, just like an empty one.
    return !f.isEmpty() && f != QLatin1String("0");
}

// Works the current tree node's filter into the statement. A true result does not yet mean go on:
// the caller must also look at cancelled. Statement and values are assigned only at the end, so an
// error or a cancelled search leaves both as they were.
bool ReportCommands::applySelectionFilter(QString &statement, QVariantList &values,
                                          QString &filterText, bool &cancelled, ErrPair &err)
{
    cancelled = false;
    filterText.clear();
    QString nodeFilter;
    // The text comes back through the reference argument of the signal. If no slot fills it, it
    // stays empty and the statement remains unfiltered.
    emit m_view->GetCurrentTreeNodeSQLFilter(nodeFilter);
    if (std::unique_ptr<CategorySearch> search = createCategorySearch(m_view)) {
        // Placeholders have to be replaced before the filter is converted below; a false result
        // here is treated as the user's cancelling.
        if (!search->ReplaceSQLFilterPlaceholder(nodeFilter)) {
            cancelled = true;
            return true;
        }
    }
    // An empty filter, or one containing a whole "SELECT ID," query, can't be put into a WHERE
    // clause, so the statement stays as it is and filterText stays empty.
    if (nodeFilter.isEmpty() ||
        nodeFilter.contains(QLatin1String("SELECT ID,"), Qt::CaseInsensitive))
        return true;
    const SqlCondition condition = FixFilterSQL4DQE(nodeFilter);
    if (!condition.isValid()) {
        err.lngErrNo = 3001;
        err.strErrDescr = condition.errorText;
        return false;
    }
    // Every "ORDER " gets the filter, each with its own bound values in
    // the order of the placeholders.
    static const QRegularExpression order(QStringLiteral("ORDER "),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out;
    QVariantList bound;
    qsizetype last = 0;
    int places = 0;
    auto it = order.globalMatch(statement);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += statement.mid(last, m.capturedStart() - last);
        // "SELECT ID FROM T ORDER BY Name" with the condition "A = ?" becomes "SELECT ID FROM T
        // WHERE (A = ?) ORDER BY Name". The parentheses keep an OR inside the condition together.
        // The statement must not already have a WHERE before its ORDER.
        out += QStringLiteral("WHERE (") + condition.sql + QStringLiteral(") ORDER ");
        last = m.capturedEnd();
        ++places;
    }
    // The rest after the last match; without any match this is the whole statement.
    out += statement.mid(last);
    // Values of the statement itself come first: the wizards' statements
    // have none, so the filter's values repeat per place.
    bound = values;
    // Two places and a condition with the values 5 and 7 give 5, 7, 5, 7, matching the
    // placeholders from left to right.
    for (int i = 0; i < places; ++i)
        bound += condition.values;
    statement = out;
    values = bound;
    filterText = nodeFilter;
    return true;
}

// Collects the first column of the result, so the statement must select the entry's ID first. The
// order of the rows becomes the order of the list.
bool ReportCommands::readIDs(const QString &statement, const QVariantList &values, QStringList &ids,
                             ErrPair &err)
{
    ids.clear();
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    // The rows are read once from front to back, so the driver need not keep them for going back.
    q.setForwardOnly(true);
    if (!q.prepare(statement)) {
        err.lngErrNo = 3001;
        err.strErrDescr = q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        err.lngErrNo = 3001;
        err.strErrDescr = q.lastError().text();
        return false;
    }
    while (q.next())
        ids << q.value(0).toString();
    return true;
}

bool ReportCommands::DatenExport(qint16 &intExportType, QString &strSavedFileName)
{
    const QString procedure = QStringLiteral("DatenExport");
    strSavedFileName.clear();
    const ExportBridge::Wizard &wizard = ExportBridge::wizard();
    const ExportBridge::DataExport &exporter = ExportBridge::dataExport();
    // Both hooks are needed, as the wizard yields the request that the exporter carries out. If
    // either is unset, the user is told and nothing counts as failed.
    if (!wizard || !exporter) {
        ExportBridge::tellNotAvailable();
        return true;
    }
    // Starts out from the grid's state: a filtered grid suggests exporting just the selection.
    bool onlySelection = gridFiltered();
    QString statement;
    if (!wizard(m_view, m_part.moduleKey, onlySelection, intExportType, statement))
        return true;
    ErrPair err;
    // A finished wizard without an option is an error and is logged, unlike a cancelled one.
    if (intExportType == 0) {
        err.lngErrNo = 12345;
        err.strErrDescr =
            GetString(m_part.noOptionExport, QStringLiteral("NoOption wurde im Export-Assistenten "
                                                            "zurückgegeben!"));
        logError(err, QStringLiteral("Function"), procedure);
        return false;
    }
    // Other types end quietly, without an error and without a file name.
    if (intExportType < 1 || intExportType > 4)
        return true;
    ExportBridge::Request request;
    request.statement = statement;
    request.module = m_part.moduleKey;
    request.exportType = intExportType;
    request.owner = m_view;
    if (onlySelection) {
        bool cancelled = false;
        if (!applySelectionFilter(request.statement, request.values, request.filter, cancelled,
                                  err)) {
            logError(err, QStringLiteral("Function"), procedure);
            return false;
        }
        if (cancelled)
            return true;
    }
    // Captures only this and no locals of the method; errors go into a loadErr of its own and are
    // logged on the spot. When loading fails, answer keeps the value it came with.
    request.replaceDetails = [this](QString &id, QString &templ, QString &answer, QString &cover,
                                    bool &details, bool &cdList) {
        ErrPair loadErr;
        // Categories that write no cover on export pass an empty path on to loading and to the
        // values.
        const QString coverPath = m_part.exportWritesCover ? cover : QString();
        if (!m_part.ensureLoaded(id, coverPath, cdList, loadErr)) {
            logError(loadErr, QStringLiteral("Sub"), QStringLiteral("objExport_ReplaceDetails"));
            return;
        }
        // The separate CD list text needs all three: details wanted, an entry with a CD list, and
        // a category that offers the callback. If it fails, answer is left alone and the general
        // values are not used instead.
        if (details && cdList && m_part.cdListDetails) {
            QString result;
            if (m_part.cdListDetails(id, templ, coverPath, result, loadErr))
                answer = result;
            else
                logError(loadErr, QStringLiteral("Sub"),
                         QStringLiteral("objExport_ReplaceDetails"));
            return;
        }
        answer = m_part.setValues4Export(templ, coverPath, details);
    };
    QString saved;
    // Optional hook, called before the exporter starts asking for entries.
    if (m_part.forgetLoaded)
        m_part.forgetLoaded();
    if (!exporter(request, saved, err)) {
        logError(err, QStringLiteral("Function"), procedure);
        return false;
    }
    strSavedFileName = saved;
    return true;
}

bool ReportCommands::PrintCurrentData(QObject *LL11Report, qint32 intPrintOption)
{
    const QString procedure = QStringLiteral("PrintCurrentData");
    // Gives null if the object is null or no ReportEngine.
    auto *engine = qobject_cast<ReportEngine *>(LL11Report);
    bool onlySelection = gridFiltered();
    QString statement;
    bool finished = false;
    if (printWizard()) {
        // A wizard that has been set replaces the dialog and has to deliver the same: an option
        // and a statement, with false for cancelled.
        finished =
            printWizard()(m_view, m_part.moduleKey, onlySelection, intPrintOption, statement);
    } else {
        frmDruckAssistent wizard(m_view);
        finished = wizard.Init(m_part.moduleKey, onlySelection, intPrintOption, statement);
    }
    if (!finished)
        return true;
    ErrPair err;
    if (intPrintOption == 0) {
        err.lngErrNo = 12345;
        err.strErrDescr =
            GetString(m_part.noOptionPrint,
                      QStringLiteral("NoOption wurde im Druck-Assistenten zurückgegeben!"));
        logError(err, QStringLiteral("Sub"), procedure);
        return false;
    }
    // Only options 1 and 2 go on to print; other values end quietly as a success.
    if (intPrintOption != 1 && intPrintOption != 2)
        return true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Services::events().processEvents();
    // The destructor puts the cursor back on every return below. Being declared before objPrint,
    // it runs after objPrint has been destroyed.
    struct Restore
    {
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            Services::events().processEvents();
        }
    } restore;
    PrintOut::Source source;
    source.statement = statement;
    QString filterText;
    if (onlySelection) {
        bool cancelled = false;
        if (!applySelectionFilter(source.statement, source.values, filterText, cancelled, err)) {
            logError(err, QStringLiteral("Sub"), procedure);
            return false;
        }
        if (cancelled)
            return true;
    }
    // All IDs are read before printing starts, so this query is finished by the time single
    // entries are loaded.
    if (!readIDs(source.statement, source.values, source.ids, err)) {
        logError(err, QStringLiteral("Sub"), procedure);
        return false;
    }
    if (m_part.forgetLoaded)
        m_part.forgetLoaded();
    PrintOut objPrint;
    // The handlers capture locals by reference. That holds because the connections end with
    // objPrint, which lives in this same method.
    QObject::connect(&objPrint, &PrintOut::DefineReportFields, &objPrint,
                     [&](ReportEngine *e, bool &isList) {
                         PrintOutSink sink(objPrint, e);
                         m_part.defineFields(sink, isList);
                     });
    // Called for a row to print: the entry is loaded first, then its values go through the sink to
    // the engine.
    QObject::connect(&objPrint, &PrintOut::SetReportRowValues, &objPrint,
                     [&](QString &id, ReportEngine *e, bool &cdList, bool &isList) {
                         PrintOutSink sink(objPrint, e);
                         ErrPair loadErr;
                         const QString cover = PrintOut::previewCoverPath(id);
                         if (!m_part.ensureLoaded(id, cover, cdList, loadErr)) {
                             logError(loadErr, QStringLiteral("Sub"),
                                      QStringLiteral("objPrint_SetReportRowValues"));
                             // The row prints empty rather than with the last entry's values.
                             m_part.setValues(sink, isList, true);
                             return;
                         }
                         m_part.setValues(sink, isList, false);
                     });
    if (!objPrint.PrintCurrentData(source, intPrintOption, m_part.moduleKey, err, filterText,
                                   engine, m_view)) {
        logError(err, QStringLiteral("Sub"), procedure);
        return false;
    }
    return true;
}

bool ReportCommands::EditPrintTemplates(QObject *LL11Report)
{
    const QString procedure = QStringLiteral("EditPrintTemplates");
    auto *engine = qobject_cast<ReportEngine *>(LL11Report);
    QString fileName;
    bool finished = false;
    if (templateWizard()) {
        finished = templateWizard()(m_view, m_part.moduleKey, fileName);
    } else {
        frmDruckvorlagenAssistent wizard(m_view);
        finished = wizard.Init(m_part.moduleKey, fileName);
    }
    if (!finished)
        return true;
    // Editing a template needs only the field definitions, so no handler for row values is
    // connected and no entry is loaded.
    PrintOut objPrint;
    QObject::connect(&objPrint, &PrintOut::DefineReportFields, &objPrint,
                     [&](ReportEngine *e, bool &isList) {
                         PrintOutSink sink(objPrint, e);
                         m_part.defineFields(sink, isList);
                     });
    ErrPair err;
    if (!objPrint.EditLLTemplate(fileName, m_part.moduleKey, engine, m_view, err)) {
        logError(err, QStringLiteral("Function"), procedure);
        return false;
    }
    return true;
}
