#pragma once

#include "errlog/krondel.h"

#include <QString>

// The user's regional settings, German dates in the user's format, playing
// times as text and the classification of the Windows version. Every call
// asks the system again; nothing is kept.

// Locale items of GetSystemLocaleInfo.
constexpr qint32 LOCALE_SDECIMAL = 14;
constexpr qint32 LOCALE_SDATE = 29;
constexpr qint32 LOCALE_SSHORTDATE = 31;

// The value of a locale item of the user's locale (QLocale()); "" for an
// item it cannot tell (logged).
QString GetSystemLocaleInfo(qint32 lngLCType);

// The decimal separator, one character.
QString GetSystemDecimalSplitter();

// The date separator and the short date format widened to "MM", "dd" and
// "yyyy"; "." and "dd.MM.yyyy" when either cannot be read.
bool GetSystemDateFormat(QString &strDateSeparator, QString &strShortDate, ErrPair &err);

// The widening of a short date format (letter case ignored in each test
// and replacement): no "MM" -> every "M" doubled, no "dd" -> every "d"
// doubled, no "yyyy" -> every "yy" made "yyyy".
QString WidenShortDateFormat(const QString &strShortDate);

// "dd.MM.yyyy" (characters 3 and 6 not looked at) in the widened short date
// format; "" for another length or a date that is not valid.
QString GetLocaleDateFromGerman(const QString &strDate);

// A date as the data layer stores it ("YYYY-MM-DD", or with " HH:MM:SS")
// as every panel and grid shows it: in the short form (shortDate, else the
// widened one of GetSystemDateFormat), its time "HH:mm:ss" after it unless
// it is midnight. Other text, and a date that does not exist, come back as
// they are.
QString LocaleDateFromStored(const QString &stored, const QString &shortDate = QString());

// A number as the engine gives it as text ("29.97", "-1.5e-07") with the
// locale's decimal sign; other text comes back as it is.
QString LocaleNumberFromStored(const QString &stored);

// A measured value (a frame rate, say) as text in the locale's form: at
// most `decimals` places, trailing zeros left out, no grouping (29.970 ->
// "29,97" in German, "25" for 25.000).
QString LocaleDecimalText(double value, int decimals);

// The whole minutes of a running time given in seconds, as every list and
// printout shows it: a half minute rounds away from zero (150 s are 3
// minutes), as the engine's ROUND() of the video grid's view does.
qint32 WholeMinutes(qint64 seconds);

// A playing time: "Audio" in seconds, "Video" and "DVDArchiv" in minutes;
// time format 0 one number, 1 the clock form; units texts 603 to 605.
QString GetTimeFromLong(qint32 lngTime, qint32 lngTimeFormat, const QString &strModule,
                        bool blnWithUnit, bool blnAlwaysHours);

// The Windows version code of a version record: 0 Windows 98, 1 Windows 98
// SE, 2 Windows Me, 3 NT 4.0, 4 Windows 2000, 5 Windows XP, 6 major
// version 6, 9 everything else.
qint32 OSVersionCode(qint32 platformId, qint32 major, qint32 minor, qint32 buildNumber);

// The code of the running system. No Windows version record exists here,
// so it is 9: no layout shift for themed Windows versions.
qint32 GetOSVersion();
