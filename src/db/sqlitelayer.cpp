/*
 * Gives a SQLite connection opened through QtSql the functions, collation, lock waiting and sync
 * setting that statements ported from Jet rely on. prepare() takes the raw sqlite3 handle out of
 * the QtSql driver, applies the settings and then registers the callbacks of the anonymous
 * namespace, which SQLite calls while it runs statements. Those callbacks share a few helpers that
 * read an argument or set a result, and they leave the matching and conversion rules to the Jet
 * functions. The remaining functions open write transactions, build a top-n query that keeps ties,
 * and convert between QDateTime and the stored date text.
 */
#include "db/sqlitelayer.h"

#include "db/jetfunctions.h"
#include "db/rowwatch.h"

#include <QDate>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace {

// --- argument and result helpers ---------------------------------------------

bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

QString textOf(sqlite3_value *v)
{
    // The text call has to come before the length call: it converts the value to UTF-16, and the
    // byte count then belongs to that converted buffer. Two bytes make one char16_t, hence the
    // division by 2 below.
    const void *data = sqlite3_value_text16(v);
    const int bytes = sqlite3_value_bytes16(v);
    if (!data)
        return QString();
    return QString::fromUtf16(static_cast<const char16_t *>(data), bytes / 2);
}

// Like textOf() but without a copy. The view points into SQLite's own buffer, so use it only
// within the current callback and before the same value is converted to another encoding.
QStringView textViewOf(sqlite3_value *v)
{
    const void *data = sqlite3_value_text16(v);
    const int bytes = sqlite3_value_bytes16(v);
    if (!data)
        return QStringView();
    return QStringView(static_cast<const char16_t *>(data), bytes / 2);
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    // SQLITE_TRANSIENT makes SQLite copy the text before the call returns. This is needed because
    // the buffer belongs to a QString that is often a temporary of the caller. The length is given
    // in bytes, so two for each UTF-16 unit.
    sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

// A numeric argument as Jet converts it: numbers as they are, texts that
// read as numbers; nullopt for anything else.
std::optional<double> numberOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_TEXT:
        return Jet::toNumber(textViewOf(v));
    // NULL and blobs end here. Callers that must return NULL for NULL test isNull() first,
    // otherwise it would be reported as a type mismatch.
    default:
        return std::nullopt;
    }
}

void resultNumber(sqlite3_context *ctx, double d)
{
    // Whole results go back as integers, so 2.0 shows as 2 while 2.5 stays a real. The bound lies
    // just below 2^53 (about 9.007e15), up to which a double holds each whole number exactly;
    // larger ones stay real, as do infinities.
    if (std::floor(d) == d && std::fabs(d) < 9.0e15)
        sqlite3_result_int64(ctx, sqlite3_int64(d));
    else
        sqlite3_result_double(ctx, d);
}

// Only sets the error on the context; the caller still has to return without setting another
// result. The -1 lets SQLite measure the message itself.
void typeMismatch(sqlite3_context *ctx)
{
    sqlite3_result_error(ctx, "Type mismatch", -1);
}

QDateTime dateOf(sqlite3_value *v)
{
    // Dates are stored as text, so a number, NULL or blob gives an invalid QDateTime, which
    // datePartFunc() reports as a type mismatch.
    if (sqlite3_value_type(v) == SQLITE_TEXT)
        return SqliteLayer::fromDbDateTime(textOf(v));
    return QDateTime();
}

// --- like() and the collation --------------------------------------------------

// The folded pattern is kept with the statement, so each row folds only
// its own text.
void freePattern(void *p)
{
    // SQLite holds the pattern as a plain pointer, so the cast must name the very type that
    // likeFunc() allocates.
    delete static_cast<std::u32string *>(p);
}

void likeFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // As in SQL, a NULL pattern, text or escape makes the result NULL, not false.
    if (isNull(argv[0]) || isNull(argv[1]) || (argc == 3 && isNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    char32_t escape = 0;
    if (argc == 3) {
        // The escape character is folded the same way as the pattern, so that a letter used as
        // escape still matches its folded form there. The length is tested after folding: an empty
        // text or several characters are refused.
        const std::u32string e =
            Jet::foldUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[2])),
                          sqlite3_value_bytes(argv[2]));
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.front();
    }
    // SQLite keeps this data only for an argument that is constant in the statement. It is null on
    // the first row, and again whenever the pattern comes from a column or another changing
    // expression.
    auto *pattern = static_cast<std::u32string *>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern) {
        pattern = new std::u32string(
            Jet::foldUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                          sqlite3_value_bytes(argv[0])));
        // From here on SQLite owns the string and may already have deleted it, so the old pointer
        // must not be used again; the next line asks for it anew.
        sqlite3_set_auxdata(ctx, 0, pattern, freePattern);
        // SQLite frees it at once when it cannot keep it; fold for this row then.
        pattern = static_cast<std::u32string *>(sqlite3_get_auxdata(ctx, 0));
        if (!pattern) {
            // This copy lives on the stack for a single row, so nothing has to be handed to SQLite
            // or freed.
            const std::u32string once =
                Jet::foldUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                              sqlite3_value_bytes(argv[0]));
            sqlite3_result_int(
                ctx, Jet::likeMatchUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])),
                                        sqlite3_value_bytes(argv[1]), once, escape, argc == 3));
            return;
        }
    }
    // like(pattern, text): "text LIKE pattern".
    sqlite3_result_int(
        ctx, Jet::likeMatchUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])),
                                sqlite3_value_bytes(argv[1]), *pattern, escape, argc == 3));
}

// Called by SQLite for comparisons and sorting under the collation. The lengths are byte counts
// and the texts need not end in a zero byte, so both lengths are passed on.
int collateNoCase(void *, int lenA, const void *a, int lenB, const void *b)
{
    return Jet::compareNoCaseUtf8(static_cast<const char *>(a), lenA, static_cast<const char *>(b),
                                  lenB);
}

// --- Jet functions ---------------------------------------------------------------

void isNumericFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    bool numeric = false;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        numeric = true;
        break;
    case SQLITE_TEXT:
        numeric = Jet::isNumericText(textViewOf(argv[0]));
        break;
    default:
        break;
    }
    // True is -1, the stored form of a Boolean, so the result can be compared with a yes/no
    // column. NULL and blobs give 0, not NULL.
    sqlite3_result_int(ctx, numeric ? -1 : 0);
}

void valFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Numbers pass through with their type unchanged; only other values are read as text by
    // Jet::val().
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER ||
        sqlite3_value_type(argv[0]) == SQLITE_FLOAT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    resultNumber(ctx, Jet::val(textViewOf(argv[0])));
}

void isNullFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_int(ctx, isNull(argv[0]) ? -1 : 0);
}

void nzFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Nz(NULL, 0) gives 0 and Nz(NULL) gives an empty text. The second argument is returned as it
    // is, so it may itself be NULL.
    if (!isNull(argv[0]))
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

// Serves CLng and CInt, which differ only in their bounds. NULL stays NULL, and a value that is no
// number is an error, not 0.
template <qint64 Min, qint64 Max>
void toIntegerFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto n = numberOf(argv[0]);
    if (!n) {
        typeMismatch(ctx);
        return;
    }
    // Rounding comes before the range test, so the test sees the value that will be returned.
    // CInt(32767.4) becomes 32767 and passes; CInt(32767.5) goes to the even neighbour 32768 and
    // overflows. CInt(2.5) gives 2.
    const double r = Jet::roundHalfEven(*n);
    if (r < double(Min) || r > double(Max)) {
        sqlite3_result_error(ctx, "Overflow", -1);
        return;
    }
    sqlite3_result_int64(ctx, sqlite3_int64(r));
}

void cdblFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // The result stays a real even when it is whole, unlike in the functions that use
    // resultNumber().
    const auto n = numberOf(argv[0]);
    if (!n)
        typeMismatch(ctx);
    else
        sqlite3_result_double(ctx, *n);
}

void cstrFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        break;
    case SQLITE_FLOAT:
        // Fifteen significant digits hide the binary rest of a double: 0.1 + 0.2 becomes "0.3".
        // Integers and texts take the default branch and keep SQLite's own text form.
        resultText(ctx, QString::number(sqlite3_value_double(argv[0]), 'g', 15));
        break;
    default:
        resultText(ctx, textOf(argv[0]));
        break;
    }
}

// Int rounds down and Fix cuts towards zero, which differs only below zero: Int(-2.5) is -3,
// Fix(-2.5) is -2.
template <bool Floor> void truncFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto n = numberOf(argv[0]);
    if (!n)
        typeMismatch(ctx);
    else
        resultNumber(ctx, Floor ? std::floor(*n) : std::trunc(*n));
}

void lenFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, sqlite3_value_bytes16(argv[0]) / 2);
}

// Left(text, n) and Right(text, n): NULL in, NULL out; a negative count is
// Jet's "invalid procedure call".
template <bool FromLeft> void sideFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLite converts the count: a real loses its fraction and a text that is no number becomes 0,
    // giving an empty result. A count beyond the length returns the whole text.
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
        return;
    }
    const QString text = textOf(argv[0]);
    resultText(ctx, FromLeft ? text.left(n) : text.right(n));
}

void midFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc == 3 && isNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 start = sqlite3_value_int64(argv[1]);
    // With two arguments -1 tells QString::mid() to read to the end. An explicit negative length
    // would mean the same there, so it is refused below before it can get that far.
    const qint64 length = argc == 3 ? sqlite3_value_int64(argv[2]) : -1;
    if (start < 1 || (argc == 3 && length < 0)) {
        sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
        return;
    }
    // Jet counts from 1 and QString from 0: Mid('abcdef', 3, 2) becomes mid(2, 2) and gives "cd".
    resultText(ctx, textOf(argv[0]).mid(start - 1, length));
}

template <bool Upper> void caseFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        resultText(ctx, Upper ? textOf(argv[0]).toUpper() : textOf(argv[0]).toLower());
}

// InStr([start,] text, search): 1-based position, 0 when missing; Jet's
// queries compare text without regard to case.
void inStrFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // The optional start comes first, so with three arguments the text and the search text move up
    // by one place.
    const int first = argc == 3 ? 1 : 0;
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const qint64 start = argc == 3 ? sqlite3_value_int64(argv[0]) : 1;
    if (start < 1) {
        sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
        return;
    }
    const QString text = textOf(argv[first]);
    const QString search = textOf(argv[first + 1]);
    // An empty search text is still found directly behind the last character: InStr(4, 'abc', '')
    // gives 4, while InStr(4, 'abc', 'c') gives 0.
    if (start > text.size() + (search.isEmpty() ? 1 : 0)) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const qsizetype pos = text.indexOf(search, start - 1, Qt::CaseInsensitive);
    // indexOf() returns -1 when nothing is found, so adding 1 gives both the 1-based position and
    // the 0 for "missing".
    sqlite3_result_int64(ctx, pos + 1);
}

enum class DatePart { Year, Month, Day, Hour, Minute, Second };

// One instance for each part, so that each can be registered under its own name without user data.
// Text that cannot be read as a stored date is an error; only NULL gives NULL.
template <DatePart Part> void datePartFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDateTime dt = dateOf(argv[0]);
    if (!dt.isValid()) {
        typeMismatch(ctx);
        return;
    }
    int v = 0;
    switch (Part) {
    case DatePart::Year:
        v = dt.date().year();
        break;
    case DatePart::Month:
        v = dt.date().month();
        break;
    case DatePart::Day:
        v = dt.date().day();
        break;
    case DatePart::Hour:
        v = dt.time().hour();
        break;
    case DatePart::Minute:
        v = dt.time().minute();
        break;
    case DatePart::Second:
        v = dt.time().second();
        break;
    }
    sqlite3_result_int(ctx, v);
}

void nowFunc(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, SqliteLayer::toDbDateTime(QDateTime::currentDateTime()));
}

void dateFunc(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Today at midnight in the full stored form, so that it compares correctly as text with stored
    // dates.
    resultText(ctx, SqliteLayer::toDbDateTime(QDateTime(QDate::currentDate(), QTime(0, 0))));
}

// Starts at 1 January and adds month - 1 and day - 1. DateSerial(2023, 14, 0) goes 13 months on to
// 2024-02-01 and one day back to 2024-01-31. Months are added while the day is still 1, so no
// short month can shift the date.
void dateSerialFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    for (int i = 0; i < 3; ++i) {
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    // Out-of-range months and days roll over, as in Jet.
    const QDate d = QDate(int(sqlite3_value_int64(argv[0])), 1, 1)
                        .addMonths(sqlite3_value_int64(argv[1]) - 1)
                        .addDays(sqlite3_value_int64(argv[2]) - 1);
    // Reached for a year that QDate does not know, such as 0; adding months or days leaves such a
    // date invalid.
    if (!d.isValid()) {
        sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
        return;
    }
    resultText(ctx, SqliteLayer::toDbDateTime(QDateTime(d, QTime(0, 0))));
}

void timeSerialFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    for (int i = 0; i < 3; ++i) {
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    qint64 secs = sqlite3_value_int64(argv[0]) * 3600 + sqlite3_value_int64(argv[1]) * 60 +
                  sqlite3_value_int64(argv[2]);
    // Only the time of day is kept. TimeSerial(25, 0, 0) is 90000 seconds, which leaves 3600 and
    // gives "01:00:00". The remainder keeps the sign in C++, so TimeSerial(0, -1, 0) leaves -60,
    // and adding a day makes it "23:59:00".
    secs %= 86400;
    if (secs < 0)
        secs += 86400;
    resultText(ctx, QTime(0, 0).addSecs(int(secs)).toString(QStringLiteral("HH:mm:ss")));
}

void formatFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // The variant keeps numbers apart from text, so that Jet::format() can tell which of the two
    // it was given.
    QVariant value;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        value = qlonglong(sqlite3_value_int64(argv[0]));
        break;
    case SQLITE_FLOAT:
        value = sqlite3_value_double(argv[0]);
        break;
    default:
        value = textOf(argv[0]);
        break;
    }
    // A NULL pattern is treated like a missing one.
    const QString pattern = argc > 1 && !isNull(argv[1]) ? textOf(argv[1]) : QString();
    resultText(ctx, Jet::format(value, pattern));
}

// First() and Last(): the value of the first and of the last row of a group.
struct PickState
{
    // An owned copy made by sqlite3_value_dup(); pickStep() frees it before replacing it and
    // pickFinal() after returning it.
    sqlite3_value *value;
    // Records that a row has come, whatever its value, so that First does not move on to a later
    // row.
    bool seen;
};

template <bool Last> void pickStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // SQLite allocates this block zeroed on the first row of a group and returns the same block
    // for the later ones, so value starts null and seen false. Null means out of memory.
    auto *st = static_cast<PickState *>(sqlite3_aggregate_context(ctx, sizeof(PickState)));
    if (!st)
        return;
    if (st->seen && !Last)
        return;
    if (st->value)
        sqlite3_value_free(st->value);
    // The argument is valid only during this call, so it has to be copied. A NULL in the row is
    // copied as a value too: First of NULL, 5 is NULL, not 5. Which row is first or last depends
    // on the order in which SQLite delivers them.
    st->value = sqlite3_value_dup(argv[0]);
    st->seen = true;
}

void pickFinal(sqlite3_context *ctx)
{
    // Size 0 asks for the block without creating it, so a group without rows gets a null pointer
    // here and the result NULL.
    auto *st = static_cast<PickState *>(sqlite3_aggregate_context(ctx, 0));
    if (!st || !st->value) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLite copies the value into the result, so the state's own copy can be freed right after.
    sqlite3_result_value(ctx, st->value);
    sqlite3_value_free(st->value);
    st->value = nullptr;
}

// One row of the registration table. A function with an optional argument has one entry for each
// argument count, and its callback looks at argc.
struct ScalarDef
{
    const char *name;
    int args;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
    // Allows SQLite to reuse a result for the same arguments. It must be false for anything that
    // reads the clock.
    bool deterministic;
};

// An entry replaces a built-in function only for its own argument count: Date() without arguments
// comes from here, while SQLite's date('now') with arguments stays available. Names are matched
// without regard to ASCII case.
const ScalarDef scalarFunctions[] = {
    {"IsNumeric", 1, isNumericFunc, true},
    {"Val", 1, valFunc, true},
    {"IsNull", 1, isNullFunc, true},
    {"Nz", 1, nzFunc, true},
    {"Nz", 2, nzFunc, true},
    {"CLng", 1,
     toIntegerFunc<std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()>, true},
    {"CInt", 1,
     toIntegerFunc<std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()>, true},
    {"CDbl", 1, cdblFunc, true},
    {"CStr", 1, cstrFunc, true},
    {"Fix", 1, truncFunc<false>, true},
    {"Int", 1, truncFunc<true>, true},
    {"Len", 1, lenFunc, true},
    {"Left", 2, sideFunc<true>, true},
    {"Right", 2, sideFunc<false>, true},
    {"Mid", 2, midFunc, true},
    {"Mid", 3, midFunc, true},
    {"UCase", 1, caseFunc<true>, true},
    {"LCase", 1, caseFunc<false>, true},
    {"InStr", 2, inStrFunc, true},
    {"InStr", 3, inStrFunc, true},
    {"Year", 1, datePartFunc<DatePart::Year>, true},
    {"Month", 1, datePartFunc<DatePart::Month>, true},
    {"Day", 1, datePartFunc<DatePart::Day>, true},
    {"Hour", 1, datePartFunc<DatePart::Hour>, true},
    {"Minute", 1, datePartFunc<DatePart::Minute>, true},
    {"Second", 1, datePartFunc<DatePart::Second>, true},
    {"Now", 0, nowFunc, false},
    {"Date", 0, dateFunc, false},
    {"DateSerial", 3, dateSerialFunc, true},
    {"TimeSerial", 3, timeSerialFunc, true},
    {"Format", 1, formatFunc, true},
    {"Format", 2, formatFunc, true},
};

} // namespace

namespace SqliteLayer {

// The handle still belongs to the QtSql driver: do not close it, and do not keep it beyond the
// connection.
sqlite3 *handle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // Another driver returns another handle type, so the type name is checked before the cast. The
    // variant's data is the address of the stored pointer, hence the one dereference below.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

// Stops at the first registration that SQLite refuses and names it in errorText; what was
// registered before that stays on the connection.
bool registerFunctions(sqlite3 *db, QString *errorText)
{
    auto fail = [&](const char *what) {
        if (errorText)
            *errorText = QString::fromUtf8(what) + QStringLiteral(": ") +
                         QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    };
    if (!db)
        return fail("no database handle");
    // Text is stored as UTF-8: LIKE and the collation read it as it is.
    if (sqlite3_create_collation_v2(db, CollationName.toUtf8().constData(), SQLITE_UTF8, nullptr,
                                    collateNoCase, nullptr) != SQLITE_OK)
        return fail("collation");
    // SQLite turns "x LIKE y" into a call of like() with two arguments and adds a third for
    // ESCAPE. Both counts must be replaced, or one form would keep the built-in ASCII folding.
    for (int args : {2, 3}) {
        if (sqlite3_create_function_v2(db, "like", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                       nullptr, likeFunc, nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail("like");
    }
    for (const ScalarDef &f : scalarFunctions) {
        // The text encoding is a preference: these callbacks read their text mostly as UTF-16,
        // whereas like() above asks for UTF-8.
        const int flags = SQLITE_UTF16 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            return fail(f.name);
    }
    // An aggregate has no scalar callback but a step and a final one. First and Last share the
    // final one, as they differ only in which row pickStep() keeps.
    if (sqlite3_create_function_v2(db, "First", 1, SQLITE_UTF8, nullptr, nullptr, pickStep<false>,
                                   pickFinal, nullptr) != SQLITE_OK)
        return fail("First");
    if (sqlite3_create_function_v2(db, "Last", 1, SQLITE_UTF8, nullptr, nullptr, pickStep<true>,
                                   pickFinal, nullptr) != SQLITE_OK)
        return fail("Last");
    return true;
}

// Call it right after opening and outside a transaction: within one, SQLite refuses to change
// synchronous and silently ignores foreign_keys. After a failure the connection may be set up only
// in part.
bool prepare(QSqlDatabase &db, QString *errorText)
{
    sqlite3 *h = handle(db);
    if (!h) {
        if (errorText)
            *errorText = QStringLiteral("The connection is not an open SQLite connection.");
        return false;
    }
    // Lets SQLite return its extended result codes, which tell the variants of an error apart.
    sqlite3_extended_result_codes(h, 1);
    RowWatch::install(h);
    if (!applyFileSettings(h, errorText))
        return false;
    QSqlQuery q(db);
    // secure_delete stays as the engine is built (Debian's zeroes what is
    // deleted): a deleted entry, its remark or its cover, is gone from the
    // file the user may pass on, not only after a compaction.
    if (!q.exec(QStringLiteral("PRAGMA foreign_keys=ON"))) {
        if (errorText)
            *errorText = q.lastError().text();
        return false;
    }
    // The statement is closed before functions are registered.
    q.finish();
    // like() replaces a built-in function, and SQLite answers SQLITE_BUSY to such a replacement
    // while a statement is still running on the connection.
    return registerFunctions(h, errorText);
}

namespace {

// Asks for another connection's lock again every BusyRetryMs until
// BusyWaitMs have passed. The engine's own handler waits in steps growing
// to 100 ms, long enough to miss every gap a run leaves between its
// commits.
int busyRetry(void *, int count)
{
    // count is the number of earlier calls for the same lock. With 5000 ms to wait and 2 ms a
    // step, it gives up at count 2500, and the waiting statement then fails as busy. Sleeps are
    // counted, not clock time, so the real wait can be longer.
    if (qint64(count) * BusyRetryMs >= BusyWaitMs)
        return 0;
    sqlite3_sleep(BusyRetryMs);
    return 1;
}

} // namespace

bool applyFileSettings(sqlite3 *h, QString *errorText)
{
    if (!h) {
        if (errorText)
            *errorText = QStringLiteral("no database handle");
        return false;
    }
    sqlite3_busy_handler(h, busyRetry, nullptr);
    char *message = nullptr;
    if (sqlite3_exec(h, "PRAGMA synchronous=EXTRA", nullptr, nullptr, &message) != SQLITE_OK) {
        if (errorText)
            *errorText = QString::fromUtf8(message ? message : sqlite3_errmsg(h));
        // The message is allocated by SQLite and must be released with sqlite3_free(), which
        // accepts null; errorText already has its own copy.
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool beginWrite(const QSqlDatabase &db, QSqlError &error)
{
    sqlite3 *h = handle(db);
    if (!h) {
        error =
            QSqlError(QString(), QStringLiteral("connection not open"), QSqlError::ConnectionError);
        return false;
    }
    // The call gives 1 for read-only, 0 for writable and -1 for an unknown database name, so only
    // an exact 1 counts.
    const bool readOnly = sqlite3_db_readonly(h, "main") == 1;
    QSqlQuery q(db);
    if (q.exec(readOnly ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    // error is written only on failure. On success the caller owns an open transaction and has to
    // commit it or roll it back.
    error = q.lastError();
    return false;
}

bool beginWrite(const QSqlDatabase &db, QString *errorText)
{
    QSqlError error;
    if (beginWrite(db, error))
        return true;
    if (errorText)
        *errorText = error.text();
    return false;
}

// With n = 2 and the keys 1, 2, 2, 3 the ranks are 1, 2, 2, 4, so three rows are returned. The
// parts are pasted in as SQL, so they must be fixed texts of the program. All four go into one
// arg() call, so a %1 inside the statement is not replaced again. In the finished text orderBy
// stands before statement, which matters for the order of positional placeholders.
QString selectTopWithTies(const QString &columns, const QString &statement, const QString &orderBy,
                          qint64 n, const QString &thenBy)
{
    // RANK() gives a row one plus the number of rows ordered strictly before
    // it, so the rows ranked n or better are the first n and their ties.
    QString sql = QStringLiteral("SELECT %1 FROM (SELECT *, RANK() OVER (ORDER BY %2) AS "
                                 "[TopRank] FROM (%3)) WHERE [TopRank] <= %4 ORDER BY [TopRank]")
                      .arg(columns, orderBy, statement, QString::number(n));
    if (!thenBy.isEmpty())
        sql += QStringLiteral(", ") + thenBy;
    return sql;
}

QString toDbDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    // Fractions of a second are dropped and no time zone is written.
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime fromDbDateTime(const QString &text)
{
    const QString t = text.trimmed();
    // The full form is tried first. Otherwise the first ten characters are read as a date at
    // midnight, so "2024-03-05" gives 2024-03-05 00:00:00, and a time part in another form is
    // dropped.
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    // Empty text and text that does not begin with a date end here as an invalid QDateTime, which
    // callers test with isValid().
    if (!dt.date().isValid())
        return QDateTime();
    return dt;
}

} // namespace SqliteLayer
