/*
 * Reads the first worksheet of an .xls or .xlsx workbook into a hash of display texts keyed by row
 * and column. load picks the reader from the file's leading bytes: loadXls goes through FreeXL,
 * loadXlsx unpacks the package with libzip and parses its XML. Both store cells through set, and
 * text reads them back. Numbers from .xlsx cells pass through formatNumber, which picks a section
 * of the cell's number format and sends it to the date or plain-number formatter; .xls numbers get
 * the general form.
 */
#include "localisation/storages/workbookreader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtMath>

#include <freexl.h>
#include <zip.h>

#include <cmath>

namespace {

// Row in the high half, column in the low half: row 2, column 3 gives 0x0000000200000003. The
// casts to 32 bits keep the column from spilling into the row.
quint64 cellKey(int row, int column)
{
    return (quint64(quint32(row)) << 32) | quint32(column);
}

// Text of a number without a format of its own: 3.0 gives "3", 0.25 gives "0.25", 1e20 gives
// "1E+20".
QString generalNumber(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("#NUM!");
    // Whole numbers below 1e15 fit a qint64 exactly and are written in full, without an exponent.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 comes out as "0.3".
    return QString::number(v, 'g', 15).toUpper();
}

// Splits a format code into its sections at ';' outside quotes.
QStringList sections(const QString &code)
{
    // Quotes and backslashes are kept in the sections, because the formatters interpret them
    // later. For example, 0;"a;b" splits into two sections, 0 and "a;b" with its quotes.
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        // An escaped character is copied together with its backslash, so an escaped semicolon does
        // not split and an escaped quote does not open a quoted part.
        if (!quoted && c == QLatin1Char('\\') && i + 1 < code.size()) {
            cur += c;
            cur += code.at(++i);
            continue;
        }
        if (!quoted && c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last section has no semicolon after it. The list therefore has at least one entry, an
    // empty one for an empty code.
    out << cur;
    return out;
}

// The section without quoted text, escapes and [..] parts, for tests on
// its placeholders.
QString bare(const QString &section)
{
    // For example, [Red]"kg"0.0 becomes 0.0.
    QString out;
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        // The flag is set before the append and cleared after it, so both brackets are dropped
        // along with what they enclose.
        if (c == QLatin1Char('['))
            bracket = true;
        if (!bracket)
            out += c;
        if (c == QLatin1Char(']'))
            bracket = false;
    }
    return out;
}

// Expects the output of bare: the "d" of a colour such as [Red] or a letter in quoted text would
// otherwise turn a number format into a date format.
bool isDateFormat(const QString &bareSection)
{
    const QString l = bareSection.toLower();
    for (const QChar c : l) {
        if (c == QLatin1Char('y') || c == QLatin1Char('d') || c == QLatin1Char('h') ||
            c == QLatin1Char('s'))
            return true;
    }
    // An "m" alone is taken as a month, unless digit placeholders show that the format is for a
    // number.
    return l.contains(QLatin1Char('m')) && !l.contains(QLatin1Char('0')) &&
           !l.contains(QLatin1Char('#'));
}

// Turns a day count with a fraction for the time into text. 45292.5 with dd.mm.yyyy h:mm gives
// "01.01.2024 12:00".
QString formatDate(double serial, const QString &section, bool date1904)
{
    qint64 days = qint64(std::floor(serial));
    qint64 secs = qRound64((serial - double(days)) * 86400.0);
    // Rounding to seconds can reach a full day: a fraction of 0.999999 gives 86400. It is carried
    // into the date, since QTime would wrap to midnight of the same day.
    if (secs >= 86400) {
        ++days;
        secs -= 86400;
    }
    // The 1900 date system counts a 29 February 1900 that did not exist. Serials from 61 on
    // therefore start one day earlier: 59 is 28 February 1900 and 61 is 1 March 1900.
    QDate epoch =
        date1904 ? QDate(1904, 1, 1) : (days < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
    const QDate date = epoch.addDays(days);
    const QTime time = QTime(0, 0).addSecs(int(secs));
    // The C locale gives English month and day names whatever the machine's language is.
    const QLocale cl = QLocale::c();
    // Looked up ahead of the tokens, because the hour usually stands before the AM/PM mark that
    // changes it.
    const bool ampm = section.contains(QStringLiteral("AM/PM"), Qt::CaseInsensitive);

    // Tokens first, so that "m" can be told apart: minutes after an hour or
    // before seconds, months elsewhere.
    struct Token
    {
        QChar kind; // y m d h s a, or 0 for literal text
        // Length of the letter run, which selects the form: 2 for mm, 3 for mmm. Literal tokens
        // carry 0.
        int count;
        QString literal;
    };
    QList<Token> tokens;
    for (qsizetype i = 0; i < section.size();) {
        const QChar c = section.at(i);
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"')) {
            // A quote that is not closed takes in the rest of the section.
            const qsizetype end = section.indexOf(QLatin1Char('"'), i + 1);
            tokens.append(
                {QChar(), 0, section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1)});
            i = end < 0 ? section.size() : end + 1;
        } else if (c == QLatin1Char('\\') && i + 1 < section.size()) {
            tokens.append({QChar(), 0, QString(section.at(i + 1))});
            i += 2;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = section.indexOf(QLatin1Char(']'), i);
            i = end < 0 ? section.size() : end + 1;
        } else if (section.mid(i, 5).compare(QStringLiteral("AM/PM"), Qt::CaseInsensitive) == 0) {
            // Taken as one token; otherwise its two letters M would be read as months or minutes.
            tokens.append({QLatin1Char('a'), 5, {}});
            i += 5;
        } else if (QStringLiteral("ymdhs").contains(lc)) {
            // A run of one letter in either case makes one token, so YYYY and yyyy are equal.
            int n = 0;
            while (i < section.size() && section.at(i).toLower() == lc) {
                ++n;
                ++i;
            }
            tokens.append({lc, n, {}});
        } else {
            tokens.append({QChar(), 0, QString(c)});
            ++i;
        }
    }
    QString out;
    // Kind of the last token that was not literal. Literals leave it alone, so in h:mm the "m"
    // still sees the hour across the colon.
    QChar lastKind;
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        const Token &tok = tokens.at(t);
        if (tok.kind.isNull()) {
            out += tok.literal;
            continue;
        }
        const int n = tok.count;
        switch (tok.kind.unicode()) {
        case 'y':
            // One or two letters give the two-digit year, 2005 as "05"; longer runs give the full
            // year.
            out += n <= 2 ? QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'))
                          : QString::number(date.year());
            break;
        case 'm': {
            // In h:mm the hour comes before, in mm:ss the next non-literal token is the seconds,
            // so both are minutes. In dd.mm.yyyy neither holds and it is the month.
            bool minute = lastKind == QLatin1Char('h');
            for (qsizetype u = t + 1; !minute && u < tokens.size(); ++u) {
                if (tokens.at(u).kind.isNull())
                    continue;
                minute = tokens.at(u).kind == QLatin1Char('s');
                break;
            }
            // Only one or two letters can mean minutes; a longer run is a month name even after an
            // hour. The run length is the minimum width, so 5 gives "5" for m and "05" for mm.
            if (minute && n <= 2)
                out += QStringLiteral("%1").arg(time.minute(), n, 10, QLatin1Char('0'));
            else if (n <= 2)
                out += QStringLiteral("%1").arg(date.month(), n, 10, QLatin1Char('0'));
            else if (n == 3)
                out += cl.monthName(date.month(), QLocale::ShortFormat);
            else if (n == 5)
                out += cl.monthName(date.month()).left(1);
            else
                out += cl.monthName(date.month());
            break;
        }
        // One or two letters give the day number, three the short weekday name, more the full
        // name.
        case 'd':
            if (n <= 2)
                out += QStringLiteral("%1").arg(date.day(), n, 10, QLatin1Char('0'));
            else if (n == 3)
                out += cl.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += cl.dayName(date.dayOfWeek());
            break;
        case 'h': {
            int h = time.hour();
            // On the 12-hour clock hour 0 and hour 12 both show as 12, and 13 shows as 1.
            if (ampm) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += QStringLiteral("%1").arg(h, qMin(n, 2), 10, QLatin1Char('0'));
            break;
        }
        case 's':
            out += QStringLiteral("%1").arg(time.second(), qMin(n, 2), 10, QLatin1Char('0'));
            break;
        case 'a':
            out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        }
        lastKind = tok.kind;
    }
    return out;
}

// Sorts the section into a prefix, placeholders and a suffix, then builds the digits from the
// absolute value and puts the sign in front. 1234.5 with #,##0.00 "kg" gives "1,234.50 kg".
QString formatPlainNumber(double v, const QString &section, bool withSign)
{
    // Literal text before the first and after the last placeholder stays.
    QString prefix;
    QString suffix;
    QString digits;
    bool seenPlaceholder = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        QString literal;
        if (c == QLatin1Char('"')) {
            const qsizetype end = section.indexOf(QLatin1Char('"'), i + 1);
            literal = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            // Left on the closing quote; the loop's own step moves past it.
            i = end < 0 ? section.size() : end;
        } else if (c == QLatin1Char('\\') && i + 1 < section.size()) {
            literal = section.at(++i);
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = section.indexOf(QLatin1Char(']'), i);
            i = end < 0 ? section.size() : end;
            continue;
        } else if (c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // padding directives take the next character
            continue;
        } else if (QStringLiteral("0#?.,").contains(c)) {
            seenPlaceholder = true;
            digits += c;
            continue;
        } else {
            literal = c;
        }
        (seenPlaceholder ? suffix : prefix) += literal;
    }
    // A percent sign is itself literal text but scales the value: 0.25 with 0% gives "25%".
    if (prefix.contains(QLatin1Char('%')) || suffix.contains(QLatin1Char('%')))
        v *= 100.0;
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? digits : digits.left(point);
    const QString fracPart = point < 0 ? QString() : digits.mid(point + 1);
    const int decimals = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')) +
                             fracPart.count(QLatin1Char('?')));
    // Zeros force leading digits, while # does not: 7 with 000 gives "007".
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const bool grouping = intPart.contains(QLatin1Char(','));

    // Rounds to the wanted decimals. The sign is left off here, so that padding and grouping work
    // on digits alone.
    QString number = QString::number(std::fabs(v), 'f', decimals);
    QString whole = number.section(QLatin1Char('.'), 0, 0);
    const QString frac = number.section(QLatin1Char('.'), 1);
    // Without a zero before the point, a lone 0 is dropped: 0.5 with #.00 gives ".50".
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (grouping) {
        // Works from the right, so an insertion does not move the positions still to come: 1234567
        // becomes 1234,567 and then 1,234,567.
        for (qsizetype pos = whole.size() - 3; pos > 0; pos -= 3)
            whole.insert(pos, QLatin1Char(','));
    }
    QString out = whole;
    if (decimals > 0)
        out += QLatin1Char('.') + frac;
    // A value that rounds to zero loses its minus: -0.001 with 0.00 gives "0.00", not "-0.00".
    const bool negative = v < 0 && number.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (withSign && negative ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}

} // namespace

// Picks the section by the value's sign, then the formatter by the section's placeholders. An
// empty code, which also results from an unknown style, counts as General.
QString WorkbookSheet::formatNumber(double value, const QString &formatCode, bool date1904)
{
    if (formatCode.isEmpty() ||
        formatCode.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ||
        formatCode == QLatin1String("@"))
        return generalNumber(value);
    const QStringList parts = sections(formatCode);
    QString section = parts.value(0);
    bool withSign = true;
    // The second section brings its own mark for negatives, so the value is made positive and no
    // minus is added: -5 with #,##0.00;(#,##0.00) gives "(5.00)".
    if (value < 0 && parts.size() >= 2) {
        section = parts.at(1);
        withSign = false;
        value = -value;
    } else if (value == 0 && parts.size() >= 3) {
        // A third section is for zero, which may be text alone: 0 with 0;-0;"none" gives "none".
        section = parts.at(2);
    }
    // The tests use the bare form, but the formatters get the full section, because its quoted and
    // escaped text belongs in the output.
    const QString plain = bare(section);
    if (plain.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return generalNumber(value);
    if (isDateFormat(plain))
        return formatDate(value, section, date1904);
    // Exponent formats are not followed; the value gets its general form, so 12345 with 0.00E+00
    // stays "12345".
    if (plain.contains(QLatin1Char('E'), Qt::CaseInsensitive))
        return generalNumber(value);
    return formatPlainNumber(value, section, withSign);
}

void WorkbookSheet::set(int row, int column, const QString &text)
{
    // Empty cells take no entry, since text answers an absent cell with an empty string as well.
    if (!text.isEmpty())
        m_cells.insert(cellKey(row, column), text);
}

QString WorkbookSheet::text(int row, int column) const
{
    // An absent cell and an empty one look alike. StorageExcel relies on this to find the end of
    // the rows, including past the last row of the sheet.
    return m_cells.value(cellKey(row, column));
}

bool WorkbookSheet::load(const QString &path, QString &error)
{
    // Cleared before anything can fail, so a failed load does not leave the previous sheet's cells
    // behind.
    m_cells.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The workbook cannot be opened: ") + file.errorString();
        return false;
    }
    // The content decides, not the file name, so a workbook with the wrong extension still finds
    // its reader. A file too short for either signature is refused below.
    const QByteArray magic = file.read(8);
    // Closed first, because both readers open the file again by its path.
    file.close();
    if (magic.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return loadXls(path, error);
    if (magic.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return loadXlsx(path, error);
    error = QStringLiteral("The file is no spreadsheet workbook");
    return false;
}

bool WorkbookSheet::loadXls(const QString &path, QString &error)
{
    const void *handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (rc != FREEXL_OK) {
        // FreeXL may hand out a handle even when opening fails, and it has to be released too.
        if (handle)
            freexl_close(handle);
        error = QStringLiteral("The workbook cannot be read (FreeXL error %1)").arg(rc);
        return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        freexl_close(handle);
        error = QStringLiteral("The first worksheet of the workbook cannot be read");
        return false;
    }
    // FreeXL counts rows and columns from 0, the sheet from 1, hence the + 1 when storing.
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            // A cell that cannot be read is passed over and so reads as empty; it does not fail
            // the load.
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK)
                continue;
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                text = QString::number(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                // Number formats are not applied here, unlike in loadXlsx.
                text = generalNumber(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                // FreeXL delivers dates and times as ready text, so they are taken over in the
                // same way as strings.
                text = QString::fromUtf8(cell.value.text_value);
                break;
            default:
                break;
            }
            set(int(r) + 1, int(c) + 1, text);
        }
    }
    freexl_close(handle);
    return true;
}

namespace {

// Owns a read-only libzip handle for the length of loadXlsx, so its many early returns need no
// clean-up. Check isOpen before reading.
class ZipArchive
{
public:
    explicit ZipArchive(const QString &path)
    {
        int err = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
        if (!m_zip) {
            zip_error_t ze;
            // libzip gives a bare code when opening fails; a temporary error object turns it into
            // a message.
            zip_error_init_with_code(&ze, err);
            m_error = QString::fromLocal8Bit(zip_error_strerror(&ze));
            zip_error_fini(&ze);
        }
    }
    ~ZipArchive()
    {
        // Releases the archive without writing anything back.
        if (m_zip)
            zip_discard(m_zip);
    }
    bool isOpen() const { return m_zip; }
    QString error() const { return m_error; }
    bool contains(const QString &name) const
    {
        return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
    }
    // Unpacks a whole entry into data. False means that the entry is absent, has no known size or
    // came out shorter than announced.
    bool read(const QString &name, QByteArray &data) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        const QByteArray n = name.toUtf8();
        if (zip_stat(m_zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return false;
        zip_file_t *f = zip_fopen(m_zip, n.constData(), 0);
        if (!f)
            return false;
        data.resize(qsizetype(st.size));
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        // A read error comes back as -1 and a damaged entry as fewer bytes; neither matches the
        // size.
        return got == zip_int64_t(st.size);
    }

private:
    zip_t *m_zip = nullptr;
    QString m_error;
};

// "B12" -> column 2 (row part ignored); 0 when there is no column.
int columnOf(QStringView ref)
{
    // Letters are digits in base 26 with A as 1: "AB7" gives 1 * 26 + 2 = 28. An absent reference
    // gives 0, and the caller then counts on from the previous cell.
    int col = 0;
    for (const QChar c : ref) {
        if (!c.isLetter())
            break;
        col = col * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return col;
}

// All text of <t> elements below the current element (rich text runs
// joined; phonetic runs left out), ending at its end element.
QString readTextRuns(QXmlStreamReader &xml)
{
    // The reader must stand on the start element whose text is wanted; its name is kept to
    // recognise the end. Afterwards the reader stands on that end element.
    QString out;
    const QString end = xml.name().toString();
    // Depth inside phonetic runs; their <t> elements are left out while it is above 0.
    int phonetic = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                out += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return out;
}

QString relationshipId(const QXmlStreamAttributes &attrs)
{
    // The attribute is matched by local name and by having a namespace, so the prefix chosen in
    // the file does not matter.
    for (const auto &a : attrs) {
        if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
            return a.value().toString();
    }
    return {};
}

// Number formats with these ids are not spelled out in the styles part, so their codes have to be
// supplied here.
QString builtInFormat(int id)
{
    switch (id) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
    case 13:
        // The fraction formats are shown as decimals: a half gives "0.5".
        return QStringLiteral("General");
    case 14:
        return QStringLiteral("dd.mm.yyyy");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("dd.mm.yyyy h:mm");
    case 37:
        return QStringLiteral("#,##0 ;(#,##0)");
    case 38:
        return QStringLiteral("#,##0 ;(#,##0)");
    case 39:
        return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40:
        return QStringLiteral("#,##0.00;(#,##0.00)");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0");
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    default:
        return QStringLiteral("General");
    }
}

QString resolveTarget(const QString &target)
{
    // Targets with a leading slash count from the package root, others from the folder of the
    // workbook part. Entry names in the archive have no leading slash, so both
    // worksheets/sheet1.xml and /xl/worksheets/sheet1.xml become xl/worksheets/sheet1.xml.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

} // namespace

// Follows the package's references in order: the workbook part names the first sheet, the
// relationships give its path, and shared strings and styles are loaded before the cells that
// refer to them by index.
bool WorkbookSheet::loadXlsx(const QString &path, QString &error)
{
    ZipArchive zip(path);
    if (!zip.isOpen()) {
        error = QStringLiteral("The workbook cannot be opened: ") + zip.error();
        return false;
    }
    QByteArray data;
    if (!zip.read(QStringLiteral("xl/workbook.xml"), data)) {
        error = QStringLiteral("The workbook has no xl/workbook.xml");
        return false;
    }
    QString firstSheetId;
    bool date1904 = false;
    {
        QXmlStreamReader xml(data);
        while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const auto v = xml.attributes().value(QLatin1String("date1904"));
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet") && firstSheetId.isEmpty()) {
                // The first sheet in the workbook's list is used; its id is a key into the
                // relationships, not a path.
                firstSheetId = relationshipId(xml.attributes());
            }
        }
        if (xml.hasError() || firstSheetId.isEmpty()) {
            error = QStringLiteral("The workbook's sheet list cannot be read");
            return false;
        }
    }
    QString sheetPath;
    // Usual places of the two parts, kept unless a relationship names others.
    QString sharedPath = QStringLiteral("xl/sharedStrings.xml");
    QString stylesPath = QStringLiteral("xl/styles.xml");
    if (zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), data)) {
        QXmlStreamReader xml(data);
        while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
            if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
                continue;
            const auto attrs = xml.attributes();
            const QString target = resolveTarget(attrs.value(QLatin1String("Target")).toString());
            const auto type = attrs.value(QLatin1String("Type"));
            if (attrs.value(QLatin1String("Id")) == firstSheetId)
                sheetPath = target;
            else if (type.endsWith(QLatin1String("/sharedStrings")))
                sharedPath = target;
            else if (type.endsWith(QLatin1String("/styles")))
                stylesPath = target;
        }
    }
    // Also reached when the relationships part is absent, as there is no default path for the
    // sheet.
    if (sheetPath.isEmpty()) {
        error = QStringLiteral("The workbook's first worksheet cannot be found");
        return false;
    }

    // Cells refer to these texts by position, so an empty entry is kept as well. A workbook
    // without this part still loads.
    QStringList shared;
    if (zip.read(sharedPath, data)) {
        QXmlStreamReader xml(data);
        while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                shared << readTextRuns(xml);
        }
    }

    QStringList xfFormats; // number format code per cell style index
    if (zip.read(stylesPath, data)) {
        QHash<int, QString> custom;
        QList<int> xfIds;
        QXmlStreamReader xml(data);
        // Elements named xf also stand in other style lists. Counting those would shift the
        // indexes that the cells use, so only those within cellXfs are taken.
        bool inCellXfs = false;
        while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
            if (xml.isStartElement()) {
                const auto attrs = xml.attributes();
                if (xml.name() == QLatin1String("numFmt"))
                    custom.insert(attrs.value(QLatin1String("numFmtId")).toInt(),
                                  attrs.value(QLatin1String("formatCode")).toString());
                else if (xml.name() == QLatin1String("cellXfs"))
                    inCellXfs = true;
                else if (inCellXfs && xml.name() == QLatin1String("xf"))
                    xfIds << attrs.value(QLatin1String("numFmtId")).toInt();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
        // Resolved after the whole part is read; a code given in the file wins over the built-in
        // one for the same id.
        for (const int id : std::as_const(xfIds))
            xfFormats << custom.value(id, builtInFormat(id));
    }

    if (!zip.read(sheetPath, data)) {
        error = QStringLiteral("The workbook's first worksheet cannot be read");
        return false;
    }
    QXmlStreamReader xml(data);
    int row = 0;
    int column = 0;
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::Invalid) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            // The row number is optional in the file; without it, rows count on from the previous
            // one.
            row = r > 0 ? r : row + 1;
            column = 0;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const auto attrs = xml.attributes();
        const int c = columnOf(attrs.value(QLatin1String("r")));
        // Same for the column: with no usable reference, the cell follows its left neighbour.
        column = c > 0 ? c : column + 1;
        const QString type = attrs.value(QLatin1String("t")).toString();
        const int style = attrs.value(QLatin1String("s")).toInt();
        QString value;
        QString inlineText;
        // Read the cell's children up to its end.
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c"))
                break;
            // Other children, such as a formula, are passed over; the stored result in <v> is what
            // counts.
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("v"))
                value = xml.readElementText();
            else if (xml.name() == QLatin1String("is"))
                inlineText = readTextRuns(xml);
        }
        QString text;
        if (type == QLatin1String("s")) {
            // The value is an index into the shared texts; one beyond the list gives an empty
            // text, which set does not store.
            text = shared.value(value.toInt());
        } else if (type == QLatin1String("inlineStr")) {
            text = inlineText;
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            text = value;
        } else if (type == QLatin1String("b")) {
            text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == QLatin1String("d")) {
            const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
            if (dt.isValid()) {
                const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
                const double serial = double(epoch.msecsTo(dt)) / 86400000.0;
                // The serial above is counted from 1899-12-30, so it belongs to the 1900 system
                // even when the workbook uses 1904 dates.
                text = formatNumber(serial, xfFormats.value(style), false);
            } else {
                text = value;
            }
        } else if (!value.isEmpty()) {
            bool ok = false;
            const double v = value.toDouble(&ok);
            // A value that does not parse as a number is kept as written.
            text = ok ? formatNumber(v, xfFormats.value(style), date1904) : value;
        }
        set(row, column, text);
    }
    if (xml.hasError()) {
        error = QStringLiteral("The worksheet is damaged: ") + xml.errorString();
        // The cells read before the fault are dropped, so the caller does not see half a sheet.
        m_cells.clear();
        return false;
    }
    return true;
}
