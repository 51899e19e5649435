/*
 * Connects the category views with the export engine. A run clears its results, lets the wizard
 * settle format, scope and statement, adds the tree filter if the selection was kept, executes the
 * statement and hands the open query to an Export object that writes the file. The print path has
 * neither wizard nor query of its own and passes the caller's rows straight to the engine as a
 * workbook. In a run, a category other than Audio or Video is handled as the DVD archive.
 */
#include "export/dataexport.h"

#include "db/dbconnection.h"
#include "export/export.h"
#include "export/exportdetails.h"
#include "export/frmexportassistent.h"
#include "platform/services.h"
#include "settings/user.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

QString DataExportPrintPath(const QString &category); // exportexcel.cpp

namespace DataExport {

QString printWorkbookPath(const QString &category)
{
    return DataExportPrintPath(category);
}

QString restrictStatement(const QString &statement, const QString &condition)
{
    // A statement without "ORDER " comes back unchanged, so the filter acts only on sorted
    // statements, and these must not have a WHERE of their own. With the condition "A=1", "SELECT
    // ID FROM T ORDER BY N" becomes "SELECT ID FROM T WHERE A=1 ORDER BY N".
    static const QRegularExpression order(QStringLiteral("ORDER "),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out = statement;
    return out.replace(order, QStringLiteral("WHERE ") + condition + QStringLiteral(" ORDER "));
}

bool run(QWidget *owner, const QString &category, bool blnExportOnlySelection, qint16 intExportType,
         const QString &strTreeFilter, QString &strSavedFileName, ErrPair &err,
         ExportDetails *details)
{
    err.clear();
    strSavedFileName.clear();
    const QString module = category == QLatin1String("Audio")   ? QStringLiteral("ctlAudio")
                           : category == QLatin1String("Video") ? QStringLiteral("ctlVideo")
                                                                : QStringLiteral("ctlDVDArchiv");
    bool onlySelection = blnExportOnlySelection;
    qint16 type = intExportType;
    QString statement;
    {
        // The block destroys the wizard before the query runs and the progress window appears. A
        // cancel here returns true with an empty file name and no error.
        frmExportAssistent wizard(owner);
        if (!wizard.Init(category, onlySelection, type, statement))
            return true;
    }
    if (type < 1 || type > 4) {
        const int number = category == QLatin1String("Audio")   ? 875
                           : category == QLatin1String("Video") ? 1160
                                                                : 1091;
        err.lngErrNo = 12345;
        err.strErrDescr = Krondel::errorText(
            GetString(number,
                      QStringLiteral("NoOption wurde im Export-Assistenten zurückgegeben!")),
            module, QStringLiteral("Function"), QStringLiteral("DatenExport"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    // Stays empty unless the restriction was applied, because the engine counts the rows for its
    // progress display with this same condition.
    QString filter;
    if (onlySelection && !strTreeFilter.trimmed().isEmpty() &&
        !strTreeFilter.contains(QLatin1String("SELECT ID,"), Qt::CaseInsensitive)) {
        filter = strTreeFilter;
        statement = restrictStatement(statement, filter);
    }
    QSqlQuery rows(QSqlDatabase::database(g_conMainDB, false));
    // Has to be set before exec. The rows are then not cached, so the engine can only walk forward
    // through them.
    rows.setForwardOnly(true);
    if (!rows.exec(statement)) {
        err.lngErrNo = 3001;
        err.strErrDescr =
            Krondel::errorText(rows.lastError().text(), module, QStringLiteral("Function"),
                               QStringLiteral("DatenExport"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    // Declared before the engine and therefore destroyed after it, as the engine is given only the
    // raw pointer.
    std::unique_ptr<ExportDetails> own;
    if (!details && type == Export::Html) {
        const int format = category == QLatin1String("Audio") ? g_objUser->AudioOutputTimeFormat()
                           : category == QLatin1String("Video")
                               ? g_objUser->VideoOutputTimeFormat()
                               : g_objUser->DVDArchivOutputTimeFormat();
        const bool pages = category == QLatin1String("Audio")
                               ? g_objUser->ExportHTMLCDPrintDetails()
                               : g_objUser->ExportHTMLDVDDetails();
        own = ExportDetails::forCategory(category, format, pages);
        details = own.get();
    }
    Export engine(owner, details);
    QString file;
    if (!engine.DatenExport(rows, type, category, file, false, err, filter))
        return false;
    strSavedFileName = file;
    return true;
}

bool writePrintWorkbook(QWidget *owner, QSqlQuery &rsData, const QString &category,
                        const QString &strSQLFilter, QString &path, ErrPair &err)
{
    Export engine(owner);
    return engine.DatenExport(rsData, Export::Excel, category, path, true, err, strSQLFilter);
}

} // namespace DataExport
