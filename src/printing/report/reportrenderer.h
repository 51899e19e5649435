#pragma once

#include "printing/report/reporttemplate.h"

#include <QPageLayout>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace Report {

// What one print job collected: the template and, per printed entry, the
// values declared for it (a list row or a card).
struct Document
{
    Template layout;
    QString title;
    QList<Values> rows;
};

// A plain table for the table print: the header row repeated on every page,
// with the page setup of the print workbook.
struct Table
{
    QString sheetName; // the centre header when printHeader is set
    QString title;     // the workbook's heading above the table ("" none)
    QStringList headers;
    QList<QStringList> rows;
    bool printHeader = true; // centre header: the sheet's name
    bool pageNumbers = true; // centre footer: pageText with &P and &N
    QString pageText = QStringLiteral("Seite &P von &N");
    bool landscape = false;
    bool colBorder = true;
    bool rowBorder = true;
    bool highlight = true;
};

// Lays out and draws documents and tables on any paged device (PDF, printer,
// preview pictures). Pages are A4.
class Renderer
{
public:
    explicit Renderer(const Document &doc);
    explicit Renderer(const Table &table);

    QPageLayout pageLayout() const;
    // Pages at the device's resolution.
    int pageCount(int dpi = 72) const;
    // Draws page (0-based) into a painter whose device has the page layout's
    // full page at dpi.
    void drawPage(QPainter &p, int page, int dpi) const;
    // Draws every page onto a device already set to pageLayout().
    bool render(QPagedPaintDevice &device) const;
    // Writes a PDF file through a temporary file; false when it fails.
    bool writePdf(const QString &path, QString &error) const;

private:
    struct Pagination;
    Pagination paginate(int dpi) const;

    const Document *m_doc = nullptr;
    const Table *m_table = nullptr;
};

} // namespace Report
