#pragma once

#include <QHash>
#include <QString>

// The first worksheet of a spreadsheet workbook, each cell as the text the
// spreadsheet shows for it. The format is told by the file's content, not
// its name: BIFF workbooks (.xls) are read with FreeXL, Office Open XML
// workbooks (.xlsx) with libzip and QXmlStreamReader. Nothing is written.
//
// Where a .xls file gives no number format (FreeXL does not expose them),
// numbers are shown in the General form and dates as FreeXL reports them
// ("YYYY-MM-DD", "HH:MM:SS").
class WorkbookSheet
{
public:
    // False with a description when the file is no readable workbook.
    bool load(const QString &path, QString &error);

    // Rows and columns count from 1; an empty or missing cell gives "".
    QString text(int row, int column) const;

    // The displayed text of a number under a spreadsheet number format code
    // ("General", "0.00", "000", "0%", "dd.mm.yyyy", "h:mm" ...).
    static QString formatNumber(double value, const QString &formatCode, bool date1904 = false);

private:
    bool loadXls(const QString &path, QString &error);
    bool loadXlsx(const QString &path, QString &error);
    void set(int row, int column, const QString &text);

    QHash<quint64, QString> m_cells;
};
