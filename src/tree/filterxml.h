#pragma once

#include "errlog/krondel.h"

#include <QList>
#include <QString>

// One expression of a filter, as a row of the filter editor's criteria grid
// holds it: the texts of its seven cells.
struct FilterRow
{
    QString KlammerAuf;     // "(" or empty
    QString Spalte;         // shown column name
    QString Operator;       // the operator as shown ("=", "enthält", ...)
    QString Vergleichswert; // compare value, may be empty
    QString KlammerZu;      // ")" or empty
    QString Verknüpfung;    // link to the next row as shown ("UND"/"ODER" localised)
    QString IsNumeric;      // "True" or "False"

    bool operator==(const FilterRow &) const = default;
};

// The saved-filter XML ("XMLNodeFilter Version 1.0") and the operators of
// the filter dialect. Saved filters, the filter editor and the updater of
// saved filters all read and write the XML through here.
namespace FilterXml {

// Operator codes 0..9 and their shown texts: "=", ">", "<", ">=", "<=", "<>",
// then the localised texts 477 "enthält", 479 "beginnt", 478 "enthält nicht",
// 480 "beginnt nicht".
// A code ("0".."9") gives the shown text, a shown text its code; anything
// else gives the empty text.
QString GetOperatorEnum(const QString &strOperator);

// The link words of the grid in the current language (texts 475, 476).
QString andWord();
QString orWord();
// Whether a link text means AND: the current language's text 475 or the
// AND word of any language the program has written ("UND", "AND").
bool isAndLink(const QString &link);

// "True"/"False" for the Boolean texts "True", "False", "Wahr", "Falsch"
// (letter case ignored); false for any other text.
bool booleanText(const QString &text, QString &normalised);

// Writes the XML of the rows: declaration, comment, <Filter>, nine lines
// per row, </Filter>, joined by CR LF. The link words are stored in a form
// of their own ("UND"/"ODER"), whatever the language, so that a filter saved
// under one language reads under the other.
QString write(const QList<FilterRow> &rows);

// Reads the rows of an XML text in any layout. Operators come back as the
// shown texts of the current language, link words as the current
// language's words, IsNumeric as "True"/"False". False with the pair filled
// (text 735 and number 1234 for a text that is no XML, TooLarge with its
// own text for one over XmlGuard::MaxSize, refused before it is parsed) on
// failure; rows then holds what was read before the failure.
constexpr qint32 TooLarge = 7; // the program's number for "out of memory"
QString tooLargeText();
bool read(const QString &strFilterInXML, QList<FilterRow> &rows, ErrPair &err);

} // namespace FilterXml
