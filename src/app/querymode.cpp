/*
 * Adds a filter condition to an SQL text by working on the string itself, without parsing the
 * statement as a whole. narrow asks findClauses for two positions, the outermost WHERE and the
 * clause that has to follow it, then cuts the text there and puts it together again. findClauses
 * walks the text once and tests for keywords only outside quotes, brackets and parentheses. No
 * state is kept between calls.
 */
#include "app/querymode.h"

namespace QueryMode {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Whether the keyword starts at i as a whole word.
bool keywordAt(const QString &s, qsizetype i, QLatin1StringView word)
{
    // The characters on both sides decide: WHERE is not found in "somewhere" or "where_id", where
    // a name goes on before or after it.
    if (i > 0 && isNameChar(s.at(i - 1)))
        return false;
    if (i + word.size() > s.size())
        return false;
    if (QStringView(s).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype end = i + word.size();
    return end == s.size() || !isNameChar(s.at(end));
}

// Whether "ORDER BY" / "GROUP BY" starts at i (any blanks between).
bool twoWordKeywordAt(const QString &s, qsizetype i, QLatin1StringView first)
{
    if (!keywordAt(s, i, first))
        return false;
    qsizetype j = i + first.size();
    while (j < s.size() && s.at(j).isSpace())
        ++j;
    return j > i + first.size() && keywordAt(s, j, QLatin1StringView("BY"));
}

struct Clauses
{
    qsizetype where = -1; // start of the outermost WHERE
    qsizetype tail = -1;  // start of GROUP BY / HAVING / ORDER BY / LIMIT after it
};

Clauses findClauses(const QString &s)
{
    Clauses c;
    int depth = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s.at(i);
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('[') ||
            ch == QLatin1Char('`')) {
            const QChar close = ch == QLatin1Char('[') ? QLatin1Char(']') : ch;
            qsizetype j = i + 1;
            while (j < s.size()) {
                if (s.at(j) == close) {
                    // A doubled quote stands for itself.
                    if (close != QLatin1Char(']') && j + 1 < s.size() && s.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Resumes at the closing quote, which the loop's ++i then steps over; an unclosed
            // quote puts j at the end and so ends the scan.
            i = j;
            continue;
        }
        if (ch == QLatin1Char('(')) {
            ++depth;
            continue;
        }
        if (ch == QLatin1Char(')')) {
            --depth;
            continue;
        }
        // The WHERE of a sub-select sits at depth 1 or more and is passed over here.
        if (depth != 0 || !ch.isLetter())
            continue;
        if (c.where < 0 && keywordAt(s, i, QLatin1StringView("WHERE"))) {
            c.where = i;
        } else if (twoWordKeywordAt(s, i, QLatin1StringView("ORDER")) ||
                   twoWordKeywordAt(s, i, QLatin1StringView("GROUP")) ||
                   keywordAt(s, i, QLatin1StringView("HAVING")) ||
                   keywordAt(s, i, QLatin1StringView("LIMIT"))) {
            // Stopping here keeps where, if set, in front of tail, as the cuts in narrow require.
            c.tail = i;
            return c;
        }
    }
    return c;
}

} // namespace

BoundStatement narrow(const QString &statement, const SqlCondition &condition)
{
    BoundStatement result{statement, {}};
    if (condition.isEmpty())
        return result;
    const Clauses c = findClauses(statement);
    const qsizetype tail = c.tail >= 0 ? c.tail : statement.size();
    QString head = statement.left(tail);
    const QString rest = statement.mid(tail);
    // Keep the blank that separated the clauses.
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    QString narrowed;
    if (c.where >= 0) {
        // The 5 is the length of WHERE. The parentheses hold an OR together: "a=1 OR b=2" narrowed
        // by "c=?" becomes "WHERE (a=1 OR b=2) AND (c=?)"; without them AND would bind first and
        // a=1 alone would pass.
        const QString existing = head.mid(c.where + 5).trimmed();
        narrowed = head.left(c.where) + QStringLiteral("WHERE (") + existing +
                   QStringLiteral(") AND (") + condition.sql + QLatin1Char(')');
    } else {
        narrowed = head + QStringLiteral(" WHERE (") + condition.sql + QLatin1Char(')');
    }
    if (!rest.isEmpty())
        narrowed += QLatin1Char(' ') + rest;
    result.sql = narrowed;
    result.values = condition.values;
    return result;
}

} // namespace QueryMode
