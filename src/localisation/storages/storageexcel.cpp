/*
 * Fills the key tables from three workbooks, one per table, when the storage connects.
 * ConnectStorage loads each existing workbook into a WorkbookSheet, walks its rows and hands key
 * and text to addRow. The first unreadable workbook or rejected row ends the whole run, and rows
 * added before it are not taken back here.
 */
#include "localisation/storages/storageexcel.h"

#include "localisation/localisationlog.h"
#include "localisation/storages/workbookreader.h"
#include "platform/appfolders.h"

#include <QFileInfo>

namespace {
// Column numbers count from 1, as WorkbookSheet does.
struct Columns
{
    int key;
    int text;
};
// Per table (controls, menus, strings): normal and translator columns.
constexpr Columns kNormal[3] = {{1, 2}, {1, 2}, {1, 2}};
constexpr Columns kTranslator[3] = {{2, 6}, {2, 4}, {1, 4}};
} // namespace

QString StorageExcel::translatorModeMarker()
{
    return AppFolders::programFolder() + QStringLiteral("/Tessaly.Storage.TranslatorMode.cfg");
}

bool StorageExcel::ConnectStorage(const QString &strStoragePath, qint32 &lngErrNo,
                                  QString &strErrDescr)
{
    // Stays 0 while all goes well; the caller's error arguments are written only on failure.
    qint32 number = 0;
    QString description;
    for (const Table table : {Controls, Menus, Strings}) {
        const QString path = tablePath(strStoragePath, table);
        // A missing workbook is no error: its table stays as it is.
        if (!QFileInfo(path).isFile())
            continue;
        WorkbookSheet sheet;
        QString error;
        if (!sheet.load(path, error)) {
            number = ErrWorkbook;
            description = error + QStringLiteral(" (") + path + QLatin1Char(')');
            break;
        }
        // Column 1 decides where the rows end, even in translator mode, where controls and menus
        // take their key from column 2.
        for (int row = 2; !sheet.text(row, 1).isEmpty(); ++row) {
            // The marker is looked at row by row, as the rows are read.
            const Columns cols =
                QFileInfo::exists(translatorModeMarker()) ? kTranslator[table] : kNormal[table];
            const QString text = sheet.text(row, cols.text);
            // A refused row is reported as a duplicate key.
            if (!addRow(table, storageKey(sheet.text(row, cols.key)), text)) {
                number = ErrDuplicateKey;
                description = standardText(number);
                break;
            }
        }
        if (number != 0)
            break;
    }
    if (number == 0)
        return true;
    lngErrNo = number;
    strErrDescr =
        description + QStringLiteral(" (Modul StorageExcel - Function IStorage_ConnectStorage)");
    LocalisationLog::write(lngErrNo, strErrDescr, __LINE__, LocalisationLog::StorageProduct);
    return false;
}
