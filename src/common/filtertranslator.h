#pragma once

#include <QString>
#include <QVariantList>

class QSqlQuery;

// A condition for a WHERE clause: SQLite text in which every value stands
// as a "?" placeholder, and the values in the order of their placeholders.
// Build the statement around sql, prepare it, bind whatever comes before the
// condition, then bindTo(); values that come after it are bound afterwards.
struct SqlCondition
{
    QString sql;
    QVariantList values;
    // Why the criteria could not be translated; empty when they could. The
    // sql of such a condition is FilterTranslator::InvalidSql, which SQLite
    // refuses to prepare, so a statement built from it fails with the
    // invalid-SQL error (DbError::SyntaxError) instead of running without
    // its filter.
    QString errorText;

    bool isEmpty() const { return sql.isEmpty() && errorText.isEmpty(); }
    bool isValid() const { return errorText.isEmpty(); }

    // Appends the values to the query's positional bindings.
    void bindTo(QSqlQuery &query) const;
};

// Translates filter criteria, user data in the record-set filter dialect,
// into an SQLite condition:
//
// - Texts in apostrophes (or double quotes) with the quote doubled inside,
//   numbers, dates and True/False become bound values; nothing the user
//   typed is pasted into the SQL text. Text values compare without regard
//   to case for all of Unicode (COLLATE UNOCASE; LIKE is the registered
//   Unicode like()).
// - "*" at the start or end of a LIKE / NOT LIKE pattern becomes "%"; a "*"
//   inside a pattern is a plain character.
// - "= NULL" becomes "IS NULL", "<> NULL" becomes "IS NOT NULL".
// - Dates: "#mm/dd/yyyy#" (also "#m/d/yy#", "#yyyy-mm-dd#", each with an
//   optional time) and, unless the criteria mention "AudioCDToc", bare dates
//   in the user's widened short date format ("24.12.2006" in a German
//   locale) become the stored date form "YYYY-MM-DD HH:MM:SS". Text inside
//   quotes is never read as a date.
// - True and False become -1 and 0.
// - Names are written bare (letters, digits, "_", dotted parts) or in
//   brackets ("[Verliehen an]"); they come out bracketed.
// - Sub-selects ("ID IN(SELECT ID FROM ... WHERE ...)") and calls of the
//   registered Jet functions and of SQLite's plain functions pass through.
//
// The criteria can neither end the statement nor add one: ";", comments,
// unbalanced brackets, unknown characters, unknown functions (bracketed
// names before "(" too) and the words only a statement holds (SELECT,
// UNION, GROUP, ORDER, HAVING, LIMIT) outside a bracketed sub-select make
// the translation fail, as do criteria longer than MaxCriteriaLength.
// Callers still put the condition in brackets of their own.
namespace FilterTranslator {

// The widened short date format that bare dates are read with ("." and
// "dd.MM.yyyy" in a German locale).
struct DateFormat
{
    QString separator;
    QString shortDate;
};

// The user's format, as GetSystemDateFormat gives it.
DateFormat userDateFormat();

SqlCondition translate(const QString &criteria, const DateFormat &bareDates);
// Bare dates in the user's format.
SqlCondition translate(const QString &criteria);

// The sql of a condition that could not be translated.
extern const QString InvalidSql;

// Longer criteria are refused before they are read.
constexpr qsizetype MaxCriteriaLength = 64 * 1024;

} // namespace FilterTranslator
