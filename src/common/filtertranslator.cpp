/*
 * Translates filter criteria written in the Jet dialect into an SQLite condition with placeholders
 * and a matching list of values. The lexer cuts the text into tokens and refuses whatever it does
 * not know, a second pass checks where statement words stand, and the last loop writes the tokens
 * out again. Literals are never copied into the SQL: each becomes a "?" and an entry in the list,
 * in the same order. Any refusal ends in a condition that cannot be prepared, together with an
 * error text, so a caller that ignores the text still gets a failing statement.
 */
#include "common/filtertranslator.h"

#include "common/localehelpers.h"
#include "db/sqlitelayer.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>

// The values are bound by position. Call this after prepare, and at the point where this
// condition's placeholders come among the others of the statement.
void SqlCondition::bindTo(QSqlQuery &query) const
{
    for (const QVariant &value : values)
        query.addBindValue(value);
}

namespace FilterTranslator {

// "!" on its own is no SQLite token, so any statement holding this text
// fails to prepare, wherever a caller put it.
const QString InvalidSql = QStringLiteral("!untranslatable criteria!");

namespace {

// Value covers quoted texts, dates, numbers and TRUE or FALSE. Null stands apart because a
// comparison with it has to be rewritten. A Function token is always followed by an Open token,
// which the output loop relies on.
enum class Kind { Name, Keyword, Function, Value, Null, Op, Open, Close, Comma };

// One piece of the criteria. Value tokens carry their content in value and leave text empty; the
// other kinds carry the text that goes into the SQL.
struct Token
{
    // Has no default, so a lexer branch that accepts a token must set it.
    Kind kind;
    QString text;   // output form (names bracketed, keywords upper case)
    QVariant value; // Value tokens
    // True for quoted texts alone. Dates are strings in value as well, but they must get neither a
    // LIKE pattern nor a collation.
    bool isText = false;
};

// Words that pass into the SQL unbracketed. A bare word missing here is taken for a column name
// and bracketed. NULL, TRUE and FALSE are missing because name() handles them before it looks
// here.
const QSet<QString> &keywords()
{
    static const QSet<QString> k = {
        QStringLiteral("AND"),      QStringLiteral("OR"),     QStringLiteral("NOT"),
        QStringLiteral("LIKE"),     QStringLiteral("IN"),     QStringLiteral("IS"),
        QStringLiteral("BETWEEN"),  QStringLiteral("SELECT"), QStringLiteral("FROM"),
        QStringLiteral("WHERE"),    QStringLiteral("AS"),     QStringLiteral("GROUP"),
        QStringLiteral("BY"),       QStringLiteral("ORDER"),  QStringLiteral("HAVING"),
        QStringLiteral("DISTINCT"), QStringLiteral("ASC"),    QStringLiteral("DESC"),
        QStringLiteral("EXISTS"),   QStringLiteral("INNER"),  QStringLiteral("LEFT"),
        QStringLiteral("OUTER"),    QStringLiteral("JOIN"),   QStringLiteral("ON"),
        QStringLiteral("UNION"),    QStringLiteral("ALL"),    QStringLiteral("LIMIT")};
    return k;
}

// Words that only a statement can hold. Outside a bracketed sub-select they
// would make the criteria more than one condition (a second SELECT, a
// grouping of the caller's statement), so they are refused there.
bool isStatementWord(const QString &keyword)
{
    // These words must also be in keywords(): a word that is not would become a bracketed name and
    // never reach this test.
    static const QSet<QString> w = {QStringLiteral("SELECT"), QStringLiteral("UNION"),
                                    QStringLiteral("GROUP"),  QStringLiteral("ORDER"),
                                    QStringLiteral("HAVING"), QStringLiteral("LIMIT")};
    return w.contains(keyword);
}

// The functions a criterion may call: the Jet functions that the database
// layer registers and SQLite's own plain ones.
const QSet<QString> &functions()
{
    // Entries are in upper case, since name() converts a word before it looks it up. LEFT is also
    // a keyword, and an opening bracket after it decides for the function.
    static const QSet<QString> f = {
        QStringLiteral("ISNUMERIC"), QStringLiteral("VAL"),        QStringLiteral("ISNULL"),
        QStringLiteral("NZ"),        QStringLiteral("CLNG"),       QStringLiteral("CINT"),
        QStringLiteral("CDBL"),      QStringLiteral("CSTR"),       QStringLiteral("FIX"),
        QStringLiteral("INT"),       QStringLiteral("LEN"),        QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),     QStringLiteral("MID"),        QStringLiteral("UCASE"),
        QStringLiteral("LCASE"),     QStringLiteral("INSTR"),      QStringLiteral("YEAR"),
        QStringLiteral("MONTH"),     QStringLiteral("DAY"),        QStringLiteral("HOUR"),
        QStringLiteral("MINUTE"),    QStringLiteral("SECOND"),     QStringLiteral("NOW"),
        QStringLiteral("DATE"),      QStringLiteral("DATESERIAL"), QStringLiteral("TIMESERIAL"),
        QStringLiteral("FORMAT"),    QStringLiteral("FIRST"),      QStringLiteral("LAST"),
        QStringLiteral("IIF"),       QStringLiteral("TRIM"),       QStringLiteral("LTRIM"),
        QStringLiteral("RTRIM"),     QStringLiteral("ABS"),        QStringLiteral("ROUND"),
        QStringLiteral("MAX"),       QStringLiteral("MIN"),        QStringLiteral("COUNT"),
        QStringLiteral("SUM"),       QStringLiteral("AVG")};
    return f;
}

bool isNameStart(QChar c)
{
    // isLetter accepts letters beyond ASCII, so a field name such as "Länge" needs no brackets.
    return c.isLetter() || c == QLatin1Char('_');
}
bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Dates are compared as stored text, so each literal takes the database layer's own format. A date
// without a time means midnight.
QString storedDate(const QDate &date, const QTime &time = QTime(0, 0))
{
    return SqliteLayer::toDbDateTime(QDateTime(date, time));
}

// Jet's reading of a two-digit year.
int fullYear(const QString &digits)
{
    // "29" gives 2029 and "30" gives 1930. A year of more than two digits is taken as written.
    const int y = digits.toInt();
    if (digits.size() > 2)
        return y;
    return y < 30 ? 2000 + y : 1900 + y;
}

// The content of a "#...#" literal: US order as Jet reads it, or ISO, with
// an optional time.
bool parseJetDate(const QString &content, QString &stored)
{
    // Both patterns number the groups of the time alike (4 hour, 5 minute, 6 second, 7 half of the
    // day), so one block below reads it for either form. Keep the numbering equal when changing
    // one of them.
    static const QRegularExpression us(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})"
                       "(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*(AM|PM)?)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression iso(
        QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})"
                       "(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*(AM|PM)?)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    QDate date;
    QRegularExpressionMatch m = us.match(content);
    if (m.hasMatch()) {
        // Month first: 3/4/2021 is the 4th of March. There is no second try with the day first, so
        // 13/4/2021 asks for month 13 and is refused below.
        date = QDate(fullYear(m.captured(3)), m.captured(1).toInt(), m.captured(2).toInt());
    } else {
        m = iso.match(content);
        if (!m.hasMatch())
            return false;
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    if (m.capturedLength(4) > 0) {
        int hour = m.captured(4).toInt();
        const QString half = m.captured(7).toUpper();
        if (!half.isEmpty()) {
            if (hour < 1 || hour > 12)
                return false;
            // On the twelve-hour clock 12 counts as 0: 12:05 AM gives 0 and 12:05 PM gives 0 + 12
            // = 12, while 3 PM gives 15. That is why the range 1 to 12 is checked first.
            hour = (hour % 12) + (half == QLatin1String("PM") ? 12 : 0);
        }
        // Without seconds, group 6 is empty and toInt gives 0. QTime refuses values such as minute
        // 75.
        time = QTime(hour, m.captured(5).toInt(), m.captured(6).toInt());
        if (!time.isValid())
            return false;
    }
    stored = storedDate(date, time);
    return true;
}

// The pattern of a bare date: three runs of digits whose widths follow the
// short date format, joined by the separator. length is the number of
// characters such a date takes.
QRegularExpression bareDatePattern(const DateFormat &format, qsizetype &length)
{
    length = 0;
    const QString &sep = format.separator;
    const QString &fmt = format.shortDate;
    const qsizetype first = fmt.indexOf(sep);
    const qsizetype last = fmt.lastIndexOf(sep);
    // Two separators are needed. One alone gives last equal to first, and an empty or leading
    // separator gives a first below 1. The empty pattern returned then means that bare dates are
    // not recognised.
    if (sep.isEmpty() || first < 1 || last <= first)
        return QRegularExpression();
    const qsizetype w1 = first;
    const qsizetype w2 = last - first - 1;
    const qsizetype w3 = fmt.size() - last - 1;
    if (w2 < 1 || w3 < 1)
        return QRegularExpression();
    // For "dd.MM.yyyy" with "." the separators stand at 2 and 5, so the widths are 2, 2 and 4, the
    // length is 8 + 2 = 10 and the pattern is "^\d{2}\.\d{2}\.\d{4}$". The separator is escaped,
    // as a plain dot would match any character.
    length = w1 + w2 + w3 + 2 * sep.size();
    const QString s = QRegularExpression::escape(sep);
    return QRegularExpression(
        QStringLiteral("^\\d{%1}%2\\d{%3}%2\\d{%4}$").arg(w1).arg(s).arg(w2).arg(w3));
}

// Cuts the criteria into tokens in one pass from left to right. m_pos is the shared position: each
// reading method starts at it and moves it past what it took. An object serves for one run.
class Lexer
{
public:
    Lexer(const QString &text, const DateFormat &format, bool bareDates)
        : m_text(text), m_format(format)
    {
        if (bareDates)
            m_bareDate = bareDatePattern(format, m_bareDateLength);
    }

    // error must be empty on entry, because a text in it after bareDate() is read as a failure. On
    // false, tokens may hold the pieces read so far and must not be used.
    bool run(QList<Token> &tokens, QString &error)
    {
        int depth = 0;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c.isSpace()) {
                ++m_pos;
                continue;
            }
            Token t;
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                if (!quoted(c, t, error))
                    return false;
            } else if (c == QLatin1Char('[') || isNameStart(c)) {
                if (!name(t, error))
                    return false;
            } else if (c == QLatin1Char('#')) {
                if (!jetDate(t, error))
                    return false;
            } else if (c.isDigit() && bareDate(t, error)) {
                // taken
            } else if (!error.isEmpty()) {
                // bareDate() also returns false for text that is simply no date. The error text
                // tells the two cases apart: without one, the digits are tried as a number.
                return false;
            } else if (c.isDigit() || (c == QLatin1Char('.') && nextIsDigit())) {
                if (!number(t, error))
                    return false;
            } else if (c == QLatin1Char('(')) {
                t.kind = Kind::Open;
                t.text = QStringLiteral("(");
                ++depth;
                ++m_pos;
            } else if (c == QLatin1Char(')')) {
                // Checked at each closing bracket and not just by the total. "a = 1) OR (b = 2"
                // has as many of one as of the other, yet its first ")" would close a bracket that
                // the caller put around the condition.
                if (--depth < 0) {
                    error = QStringLiteral("A closing bracket has no opening bracket");
                    return false;
                }
                t.kind = Kind::Close;
                t.text = QStringLiteral(")");
                ++m_pos;
            } else if (c == QLatin1Char(',')) {
                t.kind = Kind::Comma;
                t.text = QStringLiteral(",");
                ++m_pos;
            } else if (!op(t, error)) {
                return false;
            }
            tokens << t;
        }
        if (depth != 0) {
            error = QStringLiteral("A bracket is not closed");
            return false;
        }
        return true;
    }

private:
    // Lets ".5" start a number. A dot before anything else falls through to op(), which refuses
    // it.
    bool nextIsDigit() const { return m_pos + 1 < m_text.size() && m_text.at(m_pos + 1).isDigit(); }

    bool quoted(QChar quote, Token &t, QString &error)
    {
        QString value;
        // Starts behind the opening quote. A doubled quote stands for one of the text: 'It''s'
        // gives It's. The other kind of quote is an ordinary character, so "It's" needs no
        // doubling.
        qsizetype i = m_pos + 1;
        for (;;) {
            if (i >= m_text.size()) {
                error = QStringLiteral("A quoted text is not closed");
                return false;
            }
            const QChar c = m_text.at(i);
            if (c == quote) {
                if (i + 1 < m_text.size() && m_text.at(i + 1) == quote) {
                    value += quote;
                    i += 2;
                    continue;
                }
                break;
            }
            value += c;
            ++i;
        }
        m_pos = i + 1;
        if (value.isNull())
            value = QStringLiteral(""); // '' is an empty text, not NULL
        t.kind = Kind::Value;
        t.value = value;
        t.isText = true;
        return true;
    }

    // Reads a name of one or more parts joined by dots, then decides what it is: a literal word, a
    // keyword, a function or a column. The caller has checked that a bracket or a name start is at
    // m_pos, and the loop checks the same before it goes on to a further part.
    bool name(Token &t, QString &error)
    {
        QStringList parts;
        bool bracketed = false;
        for (;;) {
            if (m_text.at(m_pos) == QLatin1Char('[')) {
                const qsizetype end = m_text.indexOf(QLatin1Char(']'), m_pos + 1);
                const QString part = end < 0 ? QString() : m_text.mid(m_pos + 1, end - m_pos - 1);
                // An unclosed bracket leaves part empty and is refused here together with "[]". An
                // inner "[" or a line break is refused as well.
                if (part.isEmpty() || part.contains(QLatin1Char('[')) ||
                    part.contains(QLatin1Char('\n')) || part.contains(QLatin1Char('\r'))) {
                    error = QStringLiteral("A bracketed name is not valid");
                    return false;
                }
                parts << part;
                bracketed = true;
                m_pos = end + 1;
            } else {
                const qsizetype start = m_pos;
                while (m_pos < m_text.size() && isNamePart(m_text.at(m_pos)))
                    ++m_pos;
                parts << m_text.mid(start, m_pos - start);
            }
            // The dot is taken as a joint only when another part follows it. Otherwise it is left
            // for run() to judge.
            if (m_pos + 1 < m_text.size() && m_text.at(m_pos) == QLatin1Char('.') &&
                (m_text.at(m_pos + 1) == QLatin1Char('[') || isNameStart(m_text.at(m_pos + 1)))) {
                ++m_pos;
                continue;
            }
            break;
        }
        // Looks ahead without moving m_pos, so "Len (x)" is a call too and the bracket still
        // becomes a token of its own.
        const bool call = nextNonSpace() == QLatin1Char('(');
        // Brackets or a table prefix turn a reserved word into a column: [Order] is a name, while
        // a bare Order is a keyword.
        if (parts.size() == 1 && !bracketed) {
            const QString upper = parts.first().toUpper();
            if (upper == QLatin1String("NULL")) {
                t.kind = Kind::Null;
                t.text = upper;
                return true;
            }
            if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
                t.kind = Kind::Value;
                // Jet stores True as -1, so a comparison with a yes/no column has to use that
                // number and not SQLite's 1.
                t.value = upper == QLatin1String("TRUE") ? -1 : 0;
                return true;
            }
            // A bracket alone does not make a call: "IN (" and "AND (" stay keywords. "LEFT(" is a
            // function, because LEFT is in both lists.
            if (keywords().contains(upper) && !(call && functions().contains(upper))) {
                t.kind = Kind::Keyword;
                t.text = upper;
                return true;
            }
        }
        if (call) {
            // A name before "(" is called, bracketed or not: SQLite calls
            // "[random]()" as it calls "random()".
            if (parts.size() != 1 || !functions().contains(parts.first().toUpper())) {
                error = QStringLiteral("Unknown function %1").arg(parts.join(QLatin1Char('.')));
                return false;
            }
            // Bracketed, as LEFT, RIGHT and ISNULL are SQLite keywords
            // that cannot be called by their bare name.
            t.kind = Kind::Function;
            t.text = QLatin1Char('[') + parts.first() + QLatin1Char(']');
            return true;
        }
        // "tblCD.Title" becomes "[tblCD].[Title]". In brackets SQLite reads a part as an
        // identifier, even if it is spelled like one of its keywords.
        for (QString &part : parts)
            part = QLatin1Char('[') + part + QLatin1Char(']');
        t.kind = Kind::Name;
        t.text = parts.join(QLatin1Char('.'));
        return true;
    }

    QChar nextNonSpace() const
    {
        for (qsizetype i = m_pos; i < m_text.size(); ++i) {
            if (!m_text.at(i).isSpace())
                return m_text.at(i);
        }
        // The null character at the end of the text equals no bracket, so callers need no test for
        // the end.
        return QChar();
    }

    bool jetDate(Token &t, QString &error)
    {
        // The literal ends at the next number sign, and what stands between is judged by
        // parseJetDate alone, whatever the user's own date format is.
        const qsizetype end = m_text.indexOf(QLatin1Char('#'), m_pos + 1);
        QString stored;
        if (end < 0 || !parseJetDate(m_text.mid(m_pos + 1, end - m_pos - 1), stored)) {
            error = QStringLiteral("A date between number signs is not valid");
            return false;
        }
        m_pos = end + 1;
        t.kind = Kind::Value;
        t.value = stored;
        return true;
    }

    // A bare date in the user's format; false without error when the text
    // here is none. Only the characters a date can take are looked at, so
    // probing at every digit stays linear in the length of the criteria.
    bool bareDate(Token &t, QString &error)
    {
        // Holds when bare dates are switched off or the user's format gave no usable pattern.
        if (!m_bareDate.isValid() || m_bareDate.pattern().isEmpty())
            return false;
        // A date does not begin in the middle of a name or a number.
        if (m_pos > 0) {
            const QChar before = m_text.at(m_pos - 1);
            if (isNamePart(before) || before == QLatin1Char('.'))
                return false;
        }
        const qsizetype end = m_pos + m_bareDateLength;
        if (end > m_text.size())
            return false;
        // Nor does it run on: in "01.02.20213" the first ten characters have the right shape, but
        // a digit follows them.
        if (end < m_text.size() && isNamePart(m_text.at(end)))
            return false;
        // A view of fixed length, so no copy is made until the shape has matched.
        const QStringView candidate = QStringView(m_text).mid(m_pos, m_bareDateLength);
        if (!m_bareDate.match(candidate).hasMatch())
            return false;
        const QString text = candidate.toString();
        const QDate date = QLocale().toDate(text, m_format.shortDate);
        // The shape fits but the calendar does not, as with 31.02.2021. Setting the error makes
        // run() stop here with a message about the date, before number() can report something less
        // clear.
        if (!date.isValid()) {
            error = QStringLiteral("%1 is not a valid date").arg(text);
            return false;
        }
        m_pos = end;
        t.kind = Kind::Value;
        t.value = storedDate(date);
        return true;
    }

    // Reads digits, an optional fraction and an optional exponent. The sign is not part of it:
    // "-5" gives an operator and a value.
    bool number(Token &t, QString &error)
    {
        const qsizetype start = m_pos;
        bool decimal = false;
        while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
            ++m_pos;
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('.')) {
            decimal = true;
            ++m_pos;
            while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                ++m_pos;
        }
        if (m_pos < m_text.size() &&
            (m_text.at(m_pos) == QLatin1Char('e') || m_text.at(m_pos) == QLatin1Char('E'))) {
            qsizetype i = m_pos + 1;
            if (i < m_text.size() &&
                (m_text.at(i) == QLatin1Char('+') || m_text.at(i) == QLatin1Char('-')))
                ++i;
            // The "e" belongs to the number only if a digit follows, after a sign or directly. In
            // "5e" it is left standing, and the test below then refuses it.
            if (i < m_text.size() && m_text.at(i).isDigit()) {
                decimal = true;
                m_pos = i;
                while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                    ++m_pos;
            }
        }
        // "12abc" and "1.2.3" are errors. Without this test they would fall apart into two tokens
        // side by side.
        if (m_pos < m_text.size() &&
            (isNamePart(m_text.at(m_pos)) || m_text.at(m_pos) == QLatin1Char('.'))) {
            error = QStringLiteral("A number is followed by %1").arg(m_text.at(m_pos));
            return false;
        }
        const QString digits = m_text.mid(start, m_pos - start);
        bool ok = false;
        // Whole numbers are bound as integers, so SQLite calculates with them as such: 7/2 gives
        // 3. One too large for 64 bits, such as 9223372036854775808, leaves ok false and is read
        // as a double instead.
        if (!decimal) {
            const qlonglong whole = digits.toLongLong(&ok);
            if (ok)
                t.value = whole;
        }
        if (!ok)
            t.value = digits.toDouble(&ok);
        if (!ok) {
            error = QStringLiteral("%1 is not a number").arg(digits);
            return false;
        }
        t.kind = Kind::Value;
        return true;
    }

    bool op(Token &t, QString &error)
    {
        const QStringView rest = QStringView(m_text).mid(m_pos);
        // Comes before the single "-" and "/", which would otherwise be accepted one by one. It
        // also refuses "5--3", which has to be written "5 - -3".
        if (rest.startsWith(QLatin1String("--")) || rest.startsWith(QLatin1String("/*"))) {
            error = QStringLiteral("Comments are not allowed");
            return false;
        }
        static const QLatin1String twoChar[] = {QLatin1String("<="), QLatin1String(">="),
                                                QLatin1String("<>"), QLatin1String("!=")};
        // The pairs are tried before single characters. Split in two, "<=" would come out as "<
        // =", which is no operator in SQL.
        for (const QLatin1String &o : twoChar) {
            if (rest.startsWith(o)) {
                t.kind = Kind::Op;
                // One spelling for both, so the rewriting of a comparison with NULL has just "<>"
                // to look for.
                t.text = o == QLatin1String("!=") ? QStringLiteral("<>") : QString(o);
                m_pos += 2;
                return true;
            }
        }
        const QChar c = m_text.at(m_pos);
        // The complete list of single operators. Anything else, such as a semicolon or a question
        // mark, ends in the error below, so the placeholders in the output are those that
        // translate() wrote.
        if (QStringLiteral("=<>+-*/").contains(c)) {
            t.kind = Kind::Op;
            t.text = c;
            ++m_pos;
            return true;
        }
        error = QStringLiteral("The character %1 is not allowed").arg(c);
        return false;
    }

    // The text and the format are held by reference, so both must outlive the lexer.
    const QString &m_text;
    const DateFormat &m_format;
    QRegularExpression m_bareDate;
    qsizetype m_bareDateLength = 0;
    qsizetype m_pos = 0;
};

// "*" at either end of a LIKE pattern is the dialect's wildcard.
QString likePattern(QString pattern)
{
    // "*rock*" becomes "%rock%", and a star inside the pattern stays a plain character. A lone "*"
    // is replaced by the first step, after which the second finds nothing. "%" and "_" keep their
    // SQL meaning.
    if (pattern.startsWith(QLatin1Char('*')))
        pattern[0] = QLatin1Char('%');
    if (pattern.endsWith(QLatin1Char('*')))
        pattern[pattern.size() - 1] = QLatin1Char('%');
    return pattern;
}

// Statement words stand only inside a bracketed sub-select, and SELECT only
// at its start or after UNION [ALL] within it.
bool checkStatementWords(const QList<Token> &tokens, QString &error)
{
    QList<bool> subSelects; // one per open bracket: whether it holds a sub-select
    // Counts the open sub-selects around the current token. A plain bracket inside one does not
    // lower it, so statement words stay allowed at deeper levels of the same sub-select.
    int insideSubSelect = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens.at(i);
        if (t.kind == Kind::Open) {
            // The bracket counts as a sub-select only if SELECT is the very next token: "ID IN
            // (SELECT" does, "ID IN (1" does not.
            const bool sub = i + 1 < tokens.size() && tokens.at(i + 1).kind == Kind::Keyword &&
                             tokens.at(i + 1).text == QLatin1String("SELECT");
            subSelects << sub;
            insideSubSelect += sub ? 1 : 0;
            continue;
        }
        if (t.kind == Kind::Close) {
            // Takes the entry of the matching bracket off the list. The lexer has already made
            // sure that the brackets pair up.
            if (!subSelects.isEmpty() && subSelects.takeLast())
                --insideSubSelect;
            continue;
        }
        if (t.kind != Kind::Keyword || !isStatementWord(t.text))
            continue;
        bool allowed = insideSubSelect > 0;
        if (allowed && t.text == QLatin1String("SELECT")) {
            // There is a token before this one, because a sub-select can only be open after an
            // Open token.
            const Token &before = tokens.at(i - 1);
            allowed = before.kind == Kind::Open ||
                      (before.kind == Kind::Keyword && (before.text == QLatin1String("UNION") ||
                                                        before.text == QLatin1String("ALL")));
        }
        if (!allowed) {
            error = QStringLiteral("%1 is only allowed in a sub-select").arg(t.text);
            return false;
        }
    }
    return true;
}

// The unusable SQL takes the place of an empty condition on purpose: empty means no filter, and a
// caller that skipped errorText would then get every row.
SqlCondition failed(const QString &error)
{
    SqlCondition c;
    c.sql = InvalidSql;
    c.errorText = error;
    return c;
}

} // namespace

DateFormat userDateFormat()
{
    // The error pair is not passed on. If the separator or the format stays empty,
    // bareDatePattern() finds no date shape and bare dates are not recognised.
    DateFormat f;
    ErrPair err;
    GetSystemDateFormat(f.separator, f.shortDate, err);
    return f;
}

SqlCondition translate(const QString &criteria)
{
    return translate(criteria, userDateFormat());
}

SqlCondition translate(const QString &criteria, const DateFormat &bareDates)
{
    SqlCondition result;
    // Before any other work: no saved filter comes near this length, and
    // longer text only costs time.
    if (criteria.size() > MaxCriteriaLength)
        return failed(
            QStringLiteral("The criteria are longer than %1 characters").arg(MaxCriteriaLength));
    // Blank criteria give an empty sql without an error. Callers have to test for that before they
    // write a WHERE in front of it.
    if (criteria.trimmed().isEmpty())
        return result;

    // Criteria on a disc's table of contents hold digit groups that only
    // look like dates.
    const bool withBareDates = !criteria.contains(QLatin1String("AudioCDToc"), Qt::CaseInsensitive);
    QList<Token> tokens;
    QString error;
    // The word check runs after the lexer has succeeded, as it counts on complete tokens and
    // paired brackets.
    if (!Lexer(criteria, bareDates, withBareDates).run(tokens, error) ||
        !checkStatementWords(tokens, error))
        return failed(error);

    // The output is built piece by piece: "Len(Title)>3 AND Genre=NULL" becomes "[Len]([Title]) >
    // ? AND [Genre] IS NULL", with 3 as the one value.
    QString sql;
    bool glueNext = true; // no blank before the next piece
    // Puts a blank before a piece unless it is the first, follows an opening bracket or asks to be
    // glued on. It resets glueNext, so a case that wants no blank after its piece must set the
    // flag after the call.
    auto put = [&](const QString &piece, bool glueBefore = false) {
        if (!glueNext && !glueBefore)
            sql += QLatin1Char(' ');
        sql += piece;
        glueNext = false;
    };

    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens.at(i);
        // Looks one token ahead, because "=" and "<>" have to be written differently in front of
        // NULL.
        const bool nullFollows = i + 1 < tokens.size() && tokens.at(i + 1).kind == Kind::Null;
        switch (t.kind) {
        case Kind::Op:
            // In SQL "x = NULL" is never true, so it becomes IS NULL, and the extra step skips the
            // NULL token already covered. Other operators keep the NULL as it stands.
            if (nullFollows && t.text == QLatin1String("=")) {
                put(QStringLiteral("IS NULL"));
                ++i;
            } else if (nullFollows && t.text == QLatin1String("<>")) {
                put(QStringLiteral("IS NOT NULL"));
                ++i;
            } else {
                put(t.text);
            }
            break;
        case Kind::Value: {
            // Only the text directly after LIKE is a pattern, which includes NOT LIKE. In "Title =
            // '*'" the star stays a star.
            const bool likeOperand = i > 0 && tokens.at(i - 1).kind == Kind::Keyword &&
                                     tokens.at(i - 1).text == QLatin1String("LIKE");
            if (t.isText && likeOperand) {
                // No collation is written here, since SQLite's LIKE does not use one.
                result.values << likePattern(t.value.toString());
                put(QStringLiteral("?"));
            } else {
                // The value and its "?" are added together, which keeps the list in the order of
                // the placeholders. Texts name the collation explicitly, as SQLite then compares
                // with it even if the column was declared with another.
                result.values << t.value;
                put(t.isText ? QStringLiteral("? COLLATE ") + SqliteLayer::CollationName
                             : QStringLiteral("?"));
            }
            break;
        }
        case Kind::Function:
            put(t.text);
            glueNext = true;
            // Skips the Open token and writes the bracket here, so that it joins the function name
            // without a blank. For a bracket that only groups, the Open case below puts the blank
            // in front.
            ++i; // the "(" that follows
            put(QStringLiteral("("), true);
            glueNext = true;
            break;
        case Kind::Open:
            put(t.text);
            glueNext = true;
            break;
        case Kind::Close:
        case Kind::Comma:
            put(t.text, true);
            break;
        case Kind::Name:
        case Kind::Keyword:
        case Kind::Null:
            put(t.text);
            break;
        }
    }
    result.sql = sql;
    return result;
}

} // namespace FilterTranslator
