// The .xlsx workbook of an export run and the temporary print workbook.

#include "export/export.h"

#include "common/columnabstractionlayer.h"
#include "common/localehelpers.h"
#include "export/exportfiles.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "settings/user.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QTime>

#include <xlsxwriter.h>

namespace {

// The longest text a cell holds.
constexpr int MaxCellText = 32767;

// The look of one cell; borders 0 none, 1 thin, 2 medium.
struct CellLook
{
    bool bold = false;
    bool centred = false;
    bool shaded = false;
    bool text = false;
    quint8 left = 0, right = 0, top = 0, bottom = 0;
    quint32 key() const
    {
        // Packs the look into one number: a bit for each flag, then two bits for each border,
        // enough for the values 0 to 2. Bold text with a medium left edge gives 1 + 8 + 32 = 41. A
        // new field needs bits of its own, or different looks would share one format.
        return quint32(bold) | quint32(centred) << 1 | quint32(shaded) << 2 | quint32(text) << 3 |
               quint32(left) << 4 | quint32(right) << 6 | quint32(top) << 8 | quint32(bottom) << 10;
    }
};

// Hands out one workbook format per distinct look, so that a large sheet does not create a format
// for every cell. The formats belong to the workbook and must not be used once it is closed.
class Formats
{
public:
    explicit Formats(lxw_workbook *wb) : m_wb(wb) {}
    lxw_format *get(const CellLook &l)
    {
        const quint32 k = l.key();
        // value() gives a null pointer for a look not seen before, which leads on to creating it.
        if (lxw_format *f = m_cache.value(k))
            return f;
        lxw_format *f = workbook_add_format(m_wb);
        auto border = [](quint8 b) {
            return b == 2 ? LXW_BORDER_MEDIUM : b == 1 ? LXW_BORDER_THIN : LXW_BORDER_NONE;
        };
        if (l.bold)
            format_set_bold(f);
        if (l.centred) {
            format_set_align(f, LXW_ALIGN_CENTER);
            format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
        }
        if (l.shaded) {
            // Palette entry 15 of the default palette.
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, 0xC0C0C0);
        }
        // "@" is the spreadsheet's text format; a cell carrying it is not reinterpreted as a
        // number or date when edited.
        if (l.text)
            format_set_num_format(f, "@");
        format_set_left(f, border(l.left));
        format_set_right(f, border(l.right));
        format_set_top(f, border(l.top));
        format_set_bottom(f, border(l.bottom));
        m_cache.insert(k, f);
        return f;
    }

private:
    lxw_workbook *m_wb;
    QHash<quint32, lxw_format *> m_cache;
};

// A sheet name the workbook accepts: none of []:*?/\, at most 31 characters.
QString sheetName(QString name)
{
    static const QString bad = QStringLiteral("[]:*?/\\");
    for (QChar &c : name) {
        if (bad.contains(c))
            c = QLatin1Char('-');
    }
    // The cut comes before the apostrophe test because it can leave an apostrophe at the end,
    // where a sheet name may not have one. If either end has one, all apostrophes in the name are
    // replaced.
    name = name.left(31);
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        name.replace(QLatin1Char('\''), QLatin1Char('-'));
    return name.isEmpty() ? QStringLiteral(" ") : name;
}

// Seconds of a song length, given as "h:mm:ss" text or as a number.
qint32 secondsOf(const QVariant &v)
{
    const QString text = v.toString();
    const QStringList parts = text.split(QLatin1Char(':'));
    // "1:02:03" gives 3600 + 120 + 3 = 3723. A value that does not have three parts is taken as a
    // plain number of seconds, and toInt gives 0 when it is none.
    if (parts.size() == 3)
        return parts.at(0).toInt() * 3600 + parts.at(1).toInt() * 60 + parts.at(2).toInt();
    return v.toInt();
}

} // namespace

QString DataExportPrintPath(const QString &category);

QString DataExportPrintPath(const QString &category)
{
    // The name depends only on the category and the interface text, so each printout of a category
    // goes to the same path as the one before.
    return QDir(AppFolders::tempFolder())
        .filePath(QStringLiteral("Tavlin - ") + category +
                  GetString(62651, QStringLiteral("-Druck")) + QStringLiteral(".xlsx"));
}

bool Export::Export2Excel(QSqlQuery &rsData, QString &strFileName, const QString &strCallingSource,
                          bool blnPrintOverExcel, ErrPair &err, const QString &strSQLFilter)
{
    const QString procedure = QStringLiteral("Export2Excel");
    QString path;
    if (blnPrintOverExcel) {
        path = DataExportPrintPath(strCallingSource);
        // The temporary workbook is created in this folder, so the folder has to exist first.
        QDir().mkpath(QFileInfo(path).absolutePath());
    } else if (!chooseTarget(62652, QStringLiteral("Excel-Export speichern unter:"), 62653,
                             QStringLiteral("Excel-Arbeitsmappen"), QStringLiteral(" (*.xlsx)"),
                             62654, 62655, path)) {
        // A dismissed dialog counts as success: the empty file name tells the caller that nothing
        // was written.
        strFileName.clear();
        return true;
    }
    // The extension is added only to a name without any: "Liste" becomes "Liste.xlsx", while a
    // name with another extension stays as typed.
    if (!blnPrintOverExcel && !path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) &&
        QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");

    // The count only feeds the progress display; the export loop itself runs until the query has
    // no further row.
    const qint32 n = countRows(strCallingSource, strSQLFilter);
    showProgress(GetString(62656, QStringLiteral("Exportieren")),
                 GetString(62658, QStringLiteral(" von ")), n);
    if (blnPrintOverExcel && m_progress)
        m_progress->setWindowTitle(GetString(62657, QStringLiteral("Ausdruck")));

    // Printing and exporting have separate settings for title, borders and shading, so each value
    // is picked by the kind of run.
    const bool header =
        blnPrintOverExcel ? g_objUser->PrintExcelHeader() : g_objUser->ExportExcelHeader();
    const QString headerText =
        blnPrintOverExcel ? g_objUser->PrintExcelHeaderText() : g_objUser->ExportExcelHeaderText();
    const bool colBorder =
        blnPrintOverExcel ? g_objUser->PrintExcelColBorder() : g_objUser->ExportExcelColBorder();
    const bool rowBorder =
        blnPrintOverExcel ? g_objUser->PrintExcelRowBorder() : g_objUser->ExportExcelRowBorder();
    const bool shading = blnPrintOverExcel ? g_objUser->PrintExcelRowHighlighting()
                                           : g_objUser->ExportExcelRowHighlighting();

    // The workbook is written beside its target and renamed over it at the end.
    QTemporaryFile temp(QFileInfo(path).absolutePath() + QStringLiteral("/.") +
                        QFileInfo(path).fileName() + QStringLiteral(".XXXXXX"));
    // Opening creates the file and settles its unique name, which is why the name is read
    // afterwards. It is then closed because the library writes to it by path. Until the end, temp
    // deletes the file whenever the method returns early.
    if (!temp.open())
        return fail(err, 75, temp.errorString(), procedure);
    const QString tempPath = temp.fileName();
    temp.close();

    lxw_workbook *wb = workbook_new(QFile::encodeName(tempPath).constData());
    if (!wb)
        return fail(err, 75, QStringLiteral("The workbook cannot be created: ") + tempPath,
                    procedure);
    const QString shortDate = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    QString name;
    // A printout without title rows gets a blank sheet name; an export carries the dated name in
    // either case.
    if (blnPrintOverExcel)
        name = header ? GetString(62659, QStringLiteral("Tavlin-Druck vom ")) + shortDate
                      : QStringLiteral(" ");
    else
        name = GetString(62660, QStringLiteral("Tavlin-Export vom ")) + shortDate;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetName(name).toUtf8().constData());
    Formats formats(wb);

    const QSqlRecord rec = rsData.record();
    // Field 0 is the ID and is not exported. With four fields c is 3, and fields 1 to 3 go to
    // sheet columns 0 to 2. kinds, widths and the row values are all indexed by sheet column.
    const int c = rec.count() - 1;
    const QString songLength =
        VirtualColumnName(QStringLiteral("Songlänge"), QStringLiteral("Audio"));
    const QString filmLength =
        VirtualColumnName(QStringLiteral("Filmlänge"), QStringLiteral("Video"));
    const bool video = strCallingSource.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0;
    const int filmFormat =
        video ? g_objUser->VideoOutputTimeFormat() : g_objUser->DVDArchivOutputTimeFormat();
    enum Kind { Plain, SongLength, FilmLength };
    QList<Kind> kinds;
    QList<int> widths;
    for (int j = 1; j <= c; ++j) {
        const QString f = rec.fieldName(j);
        // The two length columns hold seconds and are recognised by their field name, so they can
        // be written as formatted times instead of numbers.
        kinds << (f.compare(songLength, Qt::CaseInsensitive) == 0   ? SongLength
                  : f.compare(filmLength, Qt::CaseInsensitive) == 0 ? FilmLength
                                                                    : Plain);
        widths << f.size() + 2;
    }

    // With titles, rows 0 and 1 hold them and the column names stand in row 2; without, the column
    // names are in row 0. Data starts at h + 1 in both cases.
    const int h = header ? 2 : 0; // header row, counted from 0
    auto inner = [](bool on) { return quint8(on ? 1 : 0); };
    // Gives a cell its borders: medium along the outer frame, thin or none inside. With three
    // columns, column 0 has a medium left edge and column 2 a medium right one.
    auto look = [&](int row, int col, bool last) {
        CellLook l;
        l.left = col == 0 ? 2 : inner(colBorder);
        l.right = col == c - 1 ? 2 : inner(colBorder);
        l.top = row == 0 ? 2 : inner(rowBorder);
        l.bottom = last ? 2 : inner(rowBorder);
        return l;
    };

    // Which row is the last is known only after the loop, so its values are kept and the row is
    // written a second time with the closing edge. The second write replaces the cells of the
    // first.
    QList<QVariant> lastValues;
    auto writeRow = [&](int row, const QList<QVariant> &values, bool last) {
        // Every second data row is shaded, starting with the second: for h = 0 these are rows 2, 4
        // and so on, for h = 2 rows 4, 6 and so on.
        const bool shaded = shading && ((row - h) % 2 == 0);
        for (int j = 0; j < c; ++j) {
            CellLook l = look(row, j, last);
            l.shaded = shaded;
            const QVariant &v = values.at(j);
            // An empty value still gets a formatted blank cell, otherwise borders and shading
            // would have gaps. The test precedes the time formatting, so a missing length stays
            // empty instead of showing as zero.
            if (v.isNull()) {
                worksheet_write_blank(ws, lxw_row_t(row), lxw_col_t(j), formats.get(l));
                continue;
            }
            QString text;
            bool number = false;
            double value = 0;
            if (kinds.at(j) == SongLength)
                text = GetTimeFromLong(secondsOf(v), g_objUser->AudioOutputTimeFormat(),
                                       strCallingSource, false, true);
            else if (kinds.at(j) == FilmLength)
                text = GetTimeFromLong(v.toInt(), filmFormat, strCallingSource, false, false);
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int ||
                     v.typeId() == QMetaType::Double || v.typeId() == QMetaType::ULongLong ||
                     v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Bool) {
                number = true;
                value = v.toDouble();
                // For a number the text serves only to measure the column width.
                text = v.toString();
            } else {
                text = v.toString();
            }
            if (number) {
                worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(j), value, formats.get(l));
            } else {
                // Text stays text: a string cell in text format, never a formula.
                l.text = true;
                // The library refuses a string over the cell limit, so the text is cut to keep the
                // cell filled.
                worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(j),
                                       text.left(MaxCellText).toUtf8().constData(), formats.get(l));
            }
            // Widths grow with the longest text seen plus 2, but contents count for at most 80
            // characters: a text of 200 asks for 82. A longer column name keeps its own width.
            widths[j] = qMax(widths.at(j), int(qMin(text.size(), 80)) + 2);
        }
    };

    int i = h; // the row last written
    qint32 k = 0;
    bool cancelled = false;
    PumpThrottle pump;
    // The query already stands on its first row here, so each pass reads before it advances.
    // Testing next() first would lose that row.
    do {
        // The step comes before the row is read, so a cancel at row k leaves k - 1 rows written,
        // and on the first row i still equals h.
        if (!step(++k)) {
            cancelled = true;
            break;
        }
        QList<QVariant> values;
        values.reserve(c);
        for (int j = 1; j <= c; ++j)
            values << rsData.value(j);
        ++i;
        writeRow(i, values, false);
        lastValues = values;
        pump.step();
    } while (rsData.next());

    // A cancelled printout leaves nothing; a cancelled export keeps the rows
    // written so far and is finished like a whole one.
    if (cancelled && blnPrintOverExcel) {
        // Closing frees the workbook but also writes its file, so the removal has to follow it.
        workbook_close(wb);
        QFile::remove(tempPath);
        strFileName.clear();
        return fail(err, 12121, GetString(62661, QStringLiteral("Drucken wurde abgebrochen!")),
                    procedure);
    }
    // The last row carries the frame's lower edge.
    if (i > h)
        writeRow(i, lastValues, true);

    // Header row and title rows.
    for (int j = 0; j < c; ++j) {
        // The column names can be written after the data because the library holds all cells in
        // memory until the workbook is closed. They are always bold, centred and shaded, whatever
        // the shading setting.
        CellLook l = look(h, j, false);
        l.bold = l.centred = l.shaded = true;
        l.text = true;
        worksheet_write_string(ws, lxw_row_t(h), lxw_col_t(j),
                               rec.fieldName(j + 1).left(MaxCellText).toUtf8().constData(),
                               formats.get(l));
    }
    if (header) {
        QString title = headerText;
        // The date placeholder in the user's title text is replaced in any letter case.
        title.replace(GetString(62662, QStringLiteral("$Datum")), shortDate, Qt::CaseInsensitive);
        const QString user = QStringLiteral("User: ") + g_objUser->NickName();
        for (int r = 0; r < 2; ++r) {
            CellLook l;
            // A title spans all columns, so it carries both outer edges itself. Row 0 is the bold,
            // shaded title with the frame's top edge; row 1 names the user.
            l.left = l.right = 2;
            l.top = r == 0 ? 2 : inner(rowBorder);
            l.bottom = inner(rowBorder);
            l.centred = true;
            l.text = true;
            l.bold = l.shaded = r == 0;
            const QByteArray text = (r == 0 ? title : user).left(MaxCellText).toUtf8();
            // The library merges only ranges of more than one cell, so a single-column sheet gets
            // an ordinary cell.
            if (c > 1)
                worksheet_merge_range(ws, lxw_row_t(r), 0, lxw_row_t(r), lxw_col_t(c - 1),
                                      text.constData(), formats.get(l));
            else
                worksheet_write_string(ws, lxw_row_t(r), 0, text.constData(), formats.get(l));
        }
    }
    // The widths are final only now that all rows have been measured. The null format leaves the
    // cells' own formats in force.
    for (int j = 0; j < c; ++j)
        worksheet_set_column(ws, lxw_col_t(j), lxw_col_t(j), widths.at(j), nullptr);
    worksheet_set_zoom(ws, 85);
    worksheet_activate(ws);

    // Only this call writes the file, so problems such as a full disk show up here. It also frees
    // the workbook, its sheet and formats, which must not be touched afterwards.
    const lxw_error closed = workbook_close(wb);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(tempPath);
        return fail(err, 75, QString::fromUtf8(lxw_strerror(closed)), procedure);
    }
    if (!ExportFiles::moveOver(tempPath, path)) {
        QFile::remove(tempPath);
        return fail(err, 75, QStringLiteral("The workbook cannot be put in place: ") + path,
                    procedure);
    }
    // The file has been moved to its target, so temp no longer has anything to delete. The caller
    // learns the path only after the move succeeded.
    temp.setAutoRemove(false);
    strFileName = path;
    return true;
}
