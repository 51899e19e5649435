/*
 * Turns dates, numbers and playing times into text for the user's locale and sorts Windows version
 * numbers into a small code. The date functions build on one another: GetSystemLocaleInfo reads a
 * raw locale item, GetSystemDateFormat widens the short date format and supplies a fallback, and
 * the two date converters fill that format. The number functions ask QLocale directly. No state is
 * shared, so no order of calls is needed. Dates and stored texts that cannot be converted come
 * back empty or unchanged instead of raising an error.
 */
#include "common/localehelpers.h"

#include "common/commonerrors_p.h"
#include "platform/services.h"

#include <QDate>
#include <QLocale>
#include <QTime>

using namespace CommonErrors;

namespace {

// The separator of a date format: its first character that is no letter.
QString dateSeparatorOf(const QString &format)
{
    // "dd.MM.yy" gives "." and "M/d/yy" gives "/". A format of letters alone gives the empty text,
    // which GetSystemLocaleInfo then logs.
    for (const QChar c : format) {
        if (!c.isLetter())
            return QString(c);
    }
    return QString();
}

} // namespace

QString GetSystemLocaleInfo(qint32 lngLCType)
{
    const QLocale locale;
    QString value;
    switch (lngLCType) {
    case LOCALE_SDECIMAL:
        value = locale.decimalPoint();
        break;
    case LOCALE_SDATE:
        value = dateSeparatorOf(locale.dateFormat(QLocale::ShortFormat));
        break;
    case LOCALE_SSHORTDATE:
        value = locale.dateFormat(QLocale::ShortFormat);
        break;
    default:
        break;
    }
    // An unknown item code and an item the locale leaves empty both end here. The caller gets the
    // empty text and has to bring its own fallback.
    if (value.isEmpty())
        log(InvalidProcedureCall,
            QStringLiteral("The locale has no value for item %1").arg(lngLCType), ModGlobal,
            Function, QStringLiteral("GetSystemLocaleInfo"));
    return value;
}

QString GetSystemDecimalSplitter()
{
    QString result = GetSystemLocaleInfo(LOCALE_SDECIMAL);
    // In a German locale 1.1 with one place reads "1,1", so the character at index 1 is the
    // separator.
    if (result.isEmpty()) {
        // The separator that the number formatting itself uses.
        result = QLocale().toString(1.1, 'f', 1).mid(1, 1);
    }
    return result;
}

QString WidenShortDateFormat(const QString &strShortDate)
{
    QString format = strShortDate;
    // "d.M.yy" becomes "d.MM.yy", then "dd.MM.yy", then "dd.MM.yyyy". Each test keeps a part that
    // is already wide from growing again: "MM" would turn into "MMMM", which Qt reads as the full
    // month name. An empty format stays empty, and GetSystemDateFormat relies on that.
    if (!format.contains(QLatin1String("MM"), Qt::CaseInsensitive))
        format.replace(QLatin1Char('M'), QLatin1String("MM"), Qt::CaseInsensitive);
    if (!format.contains(QLatin1String("dd"), Qt::CaseInsensitive))
        format.replace(QLatin1Char('d'), QLatin1String("dd"), Qt::CaseInsensitive);
    if (!format.contains(QLatin1String("yyyy"), Qt::CaseInsensitive))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"), Qt::CaseInsensitive);
    return format;
}

bool GetSystemDateFormat(QString &strDateSeparator, QString &strShortDate, ErrPair &err)
{
    Q_UNUSED(err) // nothing here fails beyond the logged empty locale items
    strDateSeparator = GetSystemLocaleInfo(LOCALE_SDATE);
    strShortDate = WidenShortDateFormat(GetSystemLocaleInfo(LOCALE_SSHORTDATE));
    // Both are replaced even if only one is missing, so that the separator and the format fit
    // together.
    if (strDateSeparator.isEmpty() || strShortDate.isEmpty()) {
        strDateSeparator = QStringLiteral(".");
        strShortDate = QStringLiteral("dd.MM.yyyy");
    }
    return true;
}

QString GetLocaleDateFromGerman(const QString &strDate)
{
    if (strDate.size() != 10)
        return QString();
    QString separator;
    QString format;
    ErrPair err;
    GetSystemDateFormat(separator, format, err);
    // For "31.12.2024" and the format "MM/dd/yyyy" the steps give "MM/dd/2024", "MM/31/2024" and
    // "12/31/2024". Reading the result back with the same format turns down a day such as
    // "31.02.2024".
    QString result = format;
    result.replace(QLatin1String("yyyy"), strDate.mid(6, 4), Qt::CaseInsensitive);
    result.replace(QLatin1String("dd"), strDate.mid(0, 2), Qt::CaseInsensitive);
    result.replace(QLatin1String("MM"), strDate.mid(3, 2), Qt::CaseInsensitive);
    if (!QLocale().toDate(result, format).isValid())
        return QString();
    return result;
}

namespace {

bool isDigitAt(const QString &text, qsizetype i)
{
    // ASCII digits only; QChar::isDigit() would also accept the digits of other scripts.
    return text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9';
}

// "dddd-dd-dd", and " dd:dd:dd" after it when long enough.
bool hasStoredDateShape(const QString &text)
{
    if (text.size() != 10 && text.size() != 19)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Indexes 10, 13 and 16 occur only in the text of 19 characters. Ranges are not tested
        // here: month 13 has the right shape and is turned down by QDate in LocaleDateFromStored.
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (!separator) {
            if (!isDigitAt(text, i))
                return false;
            continue;
        }
        const char wanted = i < 10 ? '-' : i == 10 ? ' ' : ':';
        if (text.at(i) != QLatin1Char(wanted))
            return false;
    }
    return true;
}

} // namespace

QString LocaleDateFromStored(const QString &stored, const QString &shortDate)
{
    if (!hasStoredDateShape(stored))
        return stored;
    const QDate date = QDate::fromString(stored.left(10), QStringLiteral("yyyy-MM-dd"));
    // The time starts after the blank at index 10. A date alone counts as midnight, so no time is
    // added to it below.
    const QTime time = stored.size() == 19
                           ? QTime::fromString(stored.mid(11), QStringLiteral("HH:mm:ss"))
                           : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return stored;
    QString format = shortDate;
    if (format.isEmpty()) {
        QString separator;
        ErrPair ignored;
        GetSystemDateFormat(separator, format, ignored);
    }
    QString out = date.toString(format);
    if (time != QTime(0, 0))
        out += QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
    return out;
}

QString LocaleNumberFromStored(const QString &stored)
{
    const qsizetype dot = stored.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return stored;
    // The conversion only tests that the text is a number. The text itself is edited, so its
    // digits and exponent stay as stored: "-1.5e-07" becomes "-1,5e-07".
    bool ok = false;
    stored.toDouble(&ok);
    if (!ok)
        return stored;
    QString out = stored;
    out.replace(dot, 1, QLocale().decimalPoint());
    return out;
}

QString LocaleDecimalText(double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', decimals);
    const QString point = locale.decimalPoint();
    // With three places 25 goes from "25,000" to "25," and then "25". Without the test for a
    // decimal point a whole number such as "100" would lose its zeros.
    if (decimals > 0 && text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

qint32 WholeMinutes(qint64 seconds)
{
    // Rounding the magnitude treats both signs alike: 149 s give 179 / 60 = 2, 150 s give 3 and
    // -90 s give -2. Integer division cuts towards zero, so adding 30 to -90 directly would give
    // -1.
    const qint64 magnitude = (qAbs(seconds) + 30) / 60;
    return qint32(seconds < 0 ? -magnitude : magnitude);
}

QString GetTimeFromLong(qint32 lngTime, qint32 lngTimeFormat, const QString &strModule,
                        bool blnWithUnit, bool blnAlwaysHours)
{
    const auto two = [](qint32 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // The plain number stays for a module or time format that no branch below handles.
    QString result = QString::number(lngTime);
    if (strModule.compare(QLatin1String("Audio"), Qt::CaseInsensitive) == 0) {
        // 3725 s become "1:02:05". 125 s become "2:05", or "0:02:05" with blnAlwaysHours.
        if (lngTimeFormat == 1) {
            const qint32 hours = lngTime / 3600;
            const qint32 minutes = (lngTime % 3600) / 60;
            const qint32 seconds = lngTime % 60;
            if (hours > 0 || blnAlwaysHours)
                result = QString::number(hours) + QLatin1Char(':') + two(minutes) +
                         QLatin1Char(':') + two(seconds);
            else
                result = QString::number(minutes) + QLatin1Char(':') + two(seconds);
            if (blnWithUnit)
                result += hours > 0 ? GetString(603, QStringLiteral(" Std."))
                                    : GetString(604, QStringLiteral(" Min."));
        } else if (lngTimeFormat == 0 && blnWithUnit) {
            result += GetString(605, QStringLiteral(" Sek."));
        }
    } else if (strModule.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0 ||
               strModule.compare(QLatin1String("DVDArchiv"), Qt::CaseInsensitive) == 0) {
        if (lngTimeFormat == 1) {
            // Minutes become hours and minutes here: 95 gives "1:35".
            result = QString::number(lngTime / 60) + QLatin1Char(':') + two(lngTime % 60);
            if (blnWithUnit)
                result += GetString(603, QStringLiteral(" Std."));
        } else if (lngTimeFormat == 0 && blnWithUnit) {
            result += GetString(604, QStringLiteral(" Min."));
        }
    }
    return result;
}

qint32 OSVersionCode(qint32 platformId, qint32 major, qint32 minor, qint32 buildNumber)
{
    // Only the low word of the build number, read as a signed number.
    const qint16 build = static_cast<qint16>(buildNumber & 0xffff);
    // 9 stays for each combination without a branch of its own, such as platform 2 with version
    // 5.2.
    qint32 code = 9;
    if (platformId == 2) {
        if (major == 4)
            code = 3;
        else if (major == 5 && minor == 0)
            code = 4;
        else if (major == 5 && minor == 1)
            code = 5;
        else if (major == 6)
            code = 6;
    } else if (platformId == 1) {
        // The masked build counts here: 0x040A07CE has the low word 1998 and gives 0.
        if (major > 4 || (major == 4 && minor == 10))
            code = build == 1998 ? 0 : 1;
        else if (major == 4 && minor == 90)
            code = 2;
    }
    return code;
}

qint32 GetOSVersion()
{
    // An empty version record.
    return OSVersionCode(0, 0, 0, 0);
}
