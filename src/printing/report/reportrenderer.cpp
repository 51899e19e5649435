/*
 * Divides a report (list or cards) or a plain table into A4 pages and paints them with any
 * QPainter. paginate decides which rows go on which page; pageCount and drawPage both run it
 * afresh, so they agree only when called with the same dpi and unchanged data. render takes the
 * dpi from a paged device and draws page after page, and writePdf runs render on a PDF writer.
 * Heights reserved in paginate are used up again in drawPage, so a change to a row, title or gap
 * size has to be made in both.
 */
#include "printing/report/reportrenderer.h"
#include "platform/writefailure.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextLayout>

#include <algorithm>
#include <cerrno>

namespace Report {

namespace {

// The smallest font of the table print, in points.
constexpr double MinTablePoints = 7;

// Millimetres to device dots: 25.4 mm are one inch, so 2 mm at 300 dpi are about 23.6 dots. The
// result is not rounded.
double mm(double v, int dpi)
{
    return v * dpi / 25.4;
}

// 9 points give 12 pixels at 96 dpi and 38 (from 37.5) at 300 dpi. The lower limit of 1 is there
// because Qt refuses a pixel size of zero.
QFont font(double points, bool bold, int dpi)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // Sizes are given in points; the painter's device works in dots.
    f.setPixelSize(qMax(1, qRound(points * dpi / 72.0)));
    f.setBold(bold);
    return f;
}

// The height of one text line with its spacing, 1.45 times the font size: 9 points at 96 dpi give
// 17.4 dots. Both paginate and drawPage measure rows with it.
double lineHeight(double points, int dpi)
{
    return points * dpi / 72.0 * 1.45;
}

// A card's text box: the text wraps at the box's width (a word longer than
// the width breaks anywhere) and only the lines that fit the box's height
// are drawn, so nothing reaches a neighbouring box.
void drawBoxText(QPainter &p, const QRectF &box, QString text)
{
    // QTextLayout breaks lines at the line separator, not at a newline character. The pair goes
    // first, otherwise its carriage return would stay in the text.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, p.font(), p.device());
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<QTextLine> lines;
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set first, as it decides how much text the line takes and how high it
        // is.
        line.setLineWidth(box.width());
        // The small allowance keeps a line that fits exactly from being lost to rounding. The line
        // that no longer fits is not added to the list, so it is never drawn; a box lower than one
        // line stays empty.
        if (height + line.height() > box.height() + 0.01)
            break;
        line.setPosition(QPointF(0, height));
        height += line.height();
        lines.append(line);
    }
    layout.endLayout();
    for (const QTextLine &line : lines)
        line.draw(&p, box.topLeft());
}

// Header and footer lines take the values of the page's first entry.
double linesHeight(const QList<TextLine> &lines, int dpi)
{
    // Adds up the same steps that drawLines moves down, so the space kept free matches the space
    // drawn on.
    double h = 0;
    for (const TextLine &l : lines)
        h += lineHeight(l.size, dpi);
    return h;
}

void drawLines(QPainter &p, const QList<TextLine> &lines, double top, double left, double width,
               const Values &values, int page, int pages, int dpi)
{
    double y = top;
    for (const TextLine &l : lines) {
        const double h = lineHeight(l.size, dpi);
        p.setFont(font(l.size, l.bold, dpi));
        p.drawText(QRectF(left, y, width, h), int(l.align | Qt::AlignVCenter),
                   expand(l.text, values, page, pages));
        y += h;
    }
}

QPageLayout a4(bool landscape, double l, double t, double r, double b)
{
    return QPageLayout(QPageSize(QPageSize::A4),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(l, t, r, b), QPageLayout::Millimeter);
}

} // namespace

// The result of paginate for one dpi. first and count run in parallel, one entry for each page.
struct Renderer::Pagination
{
    // First row (list or table) or card of each page, and their count.
    QList<int> first;
    // Zero only on the single page of a report or table without rows.
    QList<int> count;
    // Cards side by side; drawPage derives a card's column and line from it.
    int perRowCards = 1;
    // Factor on the table's 9 point font, from 7/9 to 1.
    double tableScale = 1;
    // Table columns in device dots, cell margins included; left empty for reports.
    QList<double> colWidths;
};

// Only the address is kept, so the document must outlive this renderer and its copies. The methods
// test m_table to tell a table from a report.
Renderer::Renderer(const Document &doc) : m_doc(&doc) {}
Renderer::Renderer(const Table &table) : m_table(&table) {}

QPageLayout Renderer::pageLayout() const
{
    // A table has fixed margins, 20 mm at the sides and 25 mm above and below; a report brings its
    // own from the template.
    if (m_table)
        return a4(m_table->landscape, 20, 25, 20, 25);
    const Template &t = m_doc->layout;
    return a4(t.landscape, t.marginLeft, t.marginTop, t.marginRight, t.marginBottom);
}

// Yields at least one page even without rows, since both loops run once before they test. Widths
// and heights are in dots of the given dpi.
Renderer::Pagination Renderer::paginate(int dpi) const
{
    Pagination pg;
    const QRectF area = pageLayout().paintRectPixels(dpi);
    if (m_table) {
        // The columns' natural widths at 9 points.
        const Table &t = *m_table;
        // The headings set the number of columns: surplus cells of a row are neither measured nor
        // drawn. Without headings one column remains, which also keeps the divisor below above
        // zero.
        const int cols = qMax(t.headers.size(), 1);
        const QFontMetricsF fm(font(9, false, dpi));
        // Headings are drawn bold, so they are measured bold.
        const QFontMetricsF bm(font(9, true, dpi));
        QList<double> widths(cols, 0);
        for (int c = 0; c < t.headers.size(); ++c)
            widths[c] = bm.horizontalAdvance(t.headers.at(c));
        for (const QStringList &row : t.rows)
            for (int c = 0; c < qMin(cols, int(row.size())); ++c)
                widths[c] = qMax(widths[c], fm.horizontalAdvance(row.at(c)));
        // Fit to the page by a smaller font down to a size still read
        // easily; what is wider still takes from the widest columns, whose
        // texts are cut with an ellipsis. The cells' margins do not shrink
        // with the font (a short column would have no room left). Every
        // column stays; the rows go on more pages.
        const double pad = mm(2, dpi);
        double text = 0;
        for (double w : widths)
            text += w;
        const double room = area.width() - cols * pad;
        // With room for 600 dots, texts of 700 give a scale of 0.86, about 7.7 points. Texts of
        // 900 would need 0.67, which is raised to 7/9, and the columns are narrowed below instead.
        pg.tableScale = text > room ? qMax(room / text, MinTablePoints / 9.0) : 1.0;
        for (double &w : widths)
            w = w * pg.tableScale + pad;
        // The widest columns get one width, so that all fit.
        QList<double> sorted = widths;
        // Going from the narrowest column up, each one that needs no more than an even share of
        // what is left keeps its width. The first that needs more sets the limit for itself and
        // all wider ones. With 600 dots and columns of 100, 300 and 400, the first stays below its
        // share of 200, the second exceeds (600 - 100) / 2 = 250, and the result is 100, 250 and
        // 250. Columns that fit together are never cut.
        std::sort(sorted.begin(), sorted.end());
        double narrower = 0;
        for (int i = 0; i < cols; ++i) {
            const double even = (area.width() - narrower) / (cols - i);
            if (sorted.at(i) > even) {
                for (double &w : widths)
                    w = qMin(w, even);
                break;
            }
            narrower += sorted.at(i);
        }
        pg.colWidths = widths;
        const double rowH = lineHeight(9 * pg.tableScale, dpi);
        const double titleH = t.title.isEmpty() ? 0 : lineHeight(12, dpi) * 1.5;
        int row = 0;
        bool firstPage = true;
        do {
            // Every page repeats the heading row; the title takes space on the first page only.
            const double avail = area.height() - rowH - (firstPage ? titleH : 0);
            // At least one row a page, or the loop would never advance where no row fits.
            const int n = qMax(1, int(avail / rowH));
            pg.first << row;
            // The last page takes what is left: 50 rows with room for 20 and then 22 a page give
            // counts of 20, 22 and 8.
            pg.count << qMin(n, int(t.rows.size()) - row);
            row += n;
            firstPage = false;
        } while (row < t.rows.size());
        return pg;
    }
    const Template &t = m_doc->layout;
    const double head = linesHeight(t.header, dpi);
    const double foot = linesHeight(t.footer, dpi);
    // Header and footer may use up the whole area; the limit keeps the height positive, and
    // perPage is still at least 1.
    const double body = qMax(1.0, area.height() - head - foot);
    int perPage = 1;
    if (t.kind == Kind::List) {
        const double rowH = lineHeight(t.bodySize, dpi);
        // One row for the column headings.
        perPage = qMax(1, int(body / rowH) - 1);
    } else {
        // Each card takes its width plus a 2 mm gap, the last in a row included. On 170 mm, cards
        // of 80 mm need 82 each, so two fit. drawPage places the cards with the same gap.
        pg.perRowCards = qMax(1, int(area.width() / mm(t.cardWidth + 2, dpi)));
        const int rowsOfCards = qMax(1, int(body / mm(t.cardHeight + 2, dpi)));
        perPage = pg.perRowCards * rowsOfCards;
    }
    int row = 0;
    do {
        pg.first << row;
        pg.count << qMin(perPage, int(m_doc->rows.size()) - row);
        row += perPage;
    } while (row < m_doc->rows.size());
    return pg;
}

int Renderer::pageCount(int dpi) const
{
    return paginate(dpi).first.size();
}

// Draws one page, counted from 0, in dots from the corner of the full sheet, margins included. A
// page out of range draws nothing. The painter gets its state back on both ways out.
void Renderer::drawPage(QPainter &p, int page, int dpi) const
{
    const Pagination pg = paginate(dpi);
    if (page < 0 || page >= pg.first.size())
        return;
    const int pages = pg.first.size();
    const QRectF area = pageLayout().paintRectPixels(dpi);
    const QRectF full = pageLayout().fullRectPixels(dpi);
    p.save();
    p.setPen(Qt::black);
    if (m_table) {
        const Table &t = *m_table;
        // The sheet name and page number lie in the 25 mm margins, 13 mm from the paper's edge,
        // and take no space from the rows.
        const double headerMargin = mm(13, dpi);
        p.setFont(font(9, false, dpi));
        if (t.printHeader)
            p.drawText(QRectF(area.left(), headerMargin, area.width(), lineHeight(9, dpi)),
                       Qt::AlignHCenter | Qt::AlignTop, t.sheetName);
        if (t.pageNumbers) {
            QString text = t.pageText;
            // On the second of five pages "&P/&N" becomes "2/5".
            text.replace(QLatin1String("&P"), QString::number(page + 1));
            text.replace(QLatin1String("&N"), QString::number(pages));
            p.drawText(QRectF(area.left(), full.height() - headerMargin - lineHeight(9, dpi),
                              area.width(), lineHeight(9, dpi)),
                       Qt::AlignHCenter | Qt::AlignBottom, text);
        }
        double total = 0;
        for (double w : pg.colWidths)
            total += w;
        const double left = area.left() + (area.width() - total) / 2; // centred horizontally
        double y = area.top();
        if (page == 0 && !t.title.isEmpty()) {
            p.setFont(font(12, true, dpi));
            p.drawText(QRectF(left, y, total, lineHeight(12, dpi)), Qt::AlignLeft, t.title);
            // The same height that paginate set aside for the title.
            y += lineHeight(12, dpi) * 1.5;
        }
        const double rowH = lineHeight(9 * pg.tableScale, dpi);
        // Draws one row at y and moves y down, so the calls must come in the order of the rows.
        auto drawRow = [&](const QStringList &cells, bool bold, bool shade) {
            if (shade)
                p.fillRect(QRectF(left, y, total, rowH), QColor(230, 236, 245));
            p.setFont(font(9 * pg.tableScale, bold, dpi));
            double x = left;
            const QFontMetricsF fm(p.font());
            for (int c = 0; c < pg.colWidths.size(); ++c) {
                const QRectF cell(x, y, pg.colWidths.at(c), rowH);
                // 1 mm on each side, together the 2 mm that paginate added to every column.
                const QRectF inner = cell.adjusted(mm(1, dpi), 0, -mm(1, dpi), 0);
                // value() gives an empty text where a row has fewer cells than there are headings.
                p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                           fm.elidedText(cells.value(c), Qt::ElideRight, inner.width()));
                // The heading row gets its cell borders even when the column borders are off.
                if (t.colBorder || bold)
                    p.drawRect(cell);
                x += pg.colWidths.at(c);
            }
            if (t.rowBorder)
                p.drawLine(QPointF(left, y + rowH), QPointF(left + total, y + rowH));
            y += rowH;
        };
        drawRow(t.headers, true, false);
        for (int i = 0; i < pg.count.at(page); ++i) {
            // The index counts through the whole table, so the shading goes on alternating across
            // a page break.
            const int r = pg.first.at(page) + i;
            drawRow(t.rows.at(r), false, t.highlight && r % 2 == 1);
        }
        p.restore();
        return;
    }
    const Template &t = m_doc->layout;
    // A page without rows has no first entry to read, so empty values stand in.
    const Values pageValues = pg.count.at(page) > 0 ? m_doc->rows.at(pg.first.at(page)) : Values();
    drawLines(p, t.header, area.top(), area.left(), area.width(), pageValues, page + 1, pages, dpi);
    const double foot = linesHeight(t.footer, dpi);
    drawLines(p, t.footer, area.bottom() - foot, area.left(), area.width(), pageValues, page + 1,
              pages, dpi);
    double y = area.top() + linesHeight(t.header, dpi);
    if (t.kind == Kind::List) {
        const double rowH = lineHeight(t.bodySize, dpi);
        double share = 0;
        for (const Column &c : t.columns)
            share += c.width;
        // Column widths are shares of the page: 2, 1 and 1 on 400 dots give 200, 100 and 100. The
        // lower limit prevents a division by zero.
        share = qMax(share, 1.0);
        auto cellRects = [&](double top) {
            QList<QRectF> out;
            double x = area.left();
            for (const Column &c : t.columns) {
                const double w = area.width() * c.width / share;
                out << QRectF(x, top, w, rowH);
                x += w;
            }
            return out;
        };
        QList<QRectF> cells = cellRects(y);
        p.setFont(font(t.bodySize, true, dpi));
        for (int c = 0; c < t.columns.size(); ++c)
            p.drawText(cells.at(c).adjusted(mm(0.5, dpi), 0, -mm(0.5, dpi), 0),
                       int(t.columns.at(c).align | Qt::AlignVCenter), t.columns.at(c).caption);
        p.drawLine(QPointF(area.left(), y + rowH), QPointF(area.right(), y + rowH));
        y += rowH;
        p.setFont(font(t.bodySize, false, dpi));
        const QFontMetricsF fm(p.font());
        for (int i = 0; i < pg.count.at(page); ++i) {
            const Values &row = m_doc->rows.at(pg.first.at(page) + i);
            cells = cellRects(y);
            for (int c = 0; c < t.columns.size(); ++c) {
                const Column &col = t.columns.at(c);
                const QRectF cell = cells.at(c).adjusted(mm(0.5, dpi), 0, -mm(0.5, dpi), 0);
                const QStringList names = fieldsOf(col.text);
                // A picture is drawn only when the column consists of one field in brackets and
                // nothing else; with other text around the field, or without a picture in it, the
                // cell is drawn as text.
                if (names.size() == 1 &&
                    col.text.trimmed() == QLatin1Char('[') + names.first() + QLatin1Char(']')) {
                    const auto v = row.constFind(names.first());
                    if (v != row.cend() && !v->picture.isNull()) {
                        // Fits the picture into the cell without distortion: 400 by 200 in a cell
                        // of 100 by 20 becomes 40 by 20.
                        const QImage img = v->picture.scaled(
                            cell.size().toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
                        p.drawImage(cell.topLeft(), img);
                        continue;
                    }
                }
                p.drawText(cell, int(col.align | Qt::AlignVCenter),
                           fm.elidedText(expand(col.text, row, page + 1, pages), Qt::ElideRight,
                                         cell.width()));
            }
            y += rowH;
        }
    } else {
        for (int i = 0; i < pg.count.at(page); ++i) {
            const Values &row = m_doc->rows.at(pg.first.at(page) + i);
            const int col = i % pg.perRowCards;
            const int line = i / pg.perRowCards;
            const QPointF origin(area.left() + col * mm(t.cardWidth + 2, dpi),
                                 y + line * mm(t.cardHeight + 2, dpi));
            if (t.cardBorder)
                p.drawRect(QRectF(origin, QSizeF(mm(t.cardWidth, dpi), mm(t.cardHeight, dpi))));
            for (const Box &b : t.boxes) {
                // Box positions are millimetres from the card's own corner.
                const QRectF r(origin.x() + mm(b.x, dpi), origin.y() + mm(b.y, dpi), mm(b.w, dpi),
                               mm(b.h, dpi));
                if (b.picture) {
                    // A picture box holds the bare field name, without the brackets a list column
                    // uses. With no picture the box stays empty; its text is never drawn.
                    const auto v = row.constFind(b.text.trimmed());
                    if (v != row.cend() && !v->picture.isNull()) {
                        const QImage img = v->picture.scaled(r.size().toSize(), Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation);
                        p.drawImage(r.topLeft(), img);
                    }
                    continue;
                }
                // Must come before drawBoxText, which lays out the text with the painter's font.
                p.setFont(font(b.size, b.bold, dpi));
                drawBoxText(p, r, expandCompact(b.text, row, page + 1, pages));
            }
        }
    }
    p.restore();
}

// Expects the device to have been given pageLayout() already, since the shift below is worked out
// from that layout. False when the device cannot be started, a new page fails or the painter
// cannot finish.
bool Renderer::render(QPagedPaintDevice &device) const
{
    QPainter p;
    if (!p.begin(&device))
        return false;
    const int dpi = device.logicalDpiX();
    // The painter's origin is the paint rectangle; pages are drawn in full
    // page coordinates.
    const QRectF full = pageLayout().fullRectPixels(dpi);
    // With a left margin of 20 mm at 300 dpi, everything moves about 236 dots to the left, so the
    // paint area's edge falls on the device's zero.
    const QRectF paint = pageLayout().paintRectPixels(dpi);
    const int pages = pageCount(dpi);
    for (int i = 0; i < pages; ++i) {
        // The device starts with its first page open, so only later ones are requested.
        if (i > 0 && !device.newPage())
            return false;
        p.save();
        p.translate(-paint.left() + full.left(), -paint.top() + full.top());
        drawPage(p, i, dpi);
        p.restore();
    }
    return p.end();
}

bool Renderer::writePdf(const QString &path, QString &error) const
{
    // QSaveFile writes to a temporary file and replaces the one at path only on commit, so a
    // failure leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = WriteFailure::reason(file, errno);
        return false;
    }
    {
        // The writer lives in its own block so that it is gone before the file is committed.
        QPdfWriter pdf(&file);
        // render reads this back as its dpi, so the page division is worked out for 300 dpi.
        pdf.setResolution(300);
        pdf.setPageLayout(pageLayout());
        pdf.setTitle(m_table ? m_table->sheetName : m_doc->title);
        pdf.setCreator(QStringLiteral("Tavlin V2"));
        if (!render(pdf)) {
            // Keeps a partly drawn document from ever replacing the file at path.
            file.cancelWriting();
            error = QStringLiteral("The pages could not be drawn.");
            return false;
        }
    }
    // Write errors met along the way, such as a full disk, also make the commit fail.
    if (!file.commit()) {
        error = WriteFailure::reason(file, errno);
        return false;
    }
    return true;
}

} // namespace Report
