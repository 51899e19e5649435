#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

// A report template of our own: an XML file ending ".LRPT" (a list, one
// table row per entry) or ".DRPT" (a card per entry with positioned text
// and picture boxes). A file of 0 bytes, or none, is a new template of its
// kind. Sizes are millimetres, fonts points.
namespace Report {

enum class Kind { List, Card };

// The kind a template path stands for: ".DRPT" (any case) is a card,
// everything else a list.
Kind kindOfPath(const QString &path);

// One value as the print engine holds it: its text and its field-type code.
// A picture value is held as the picture itself, read when the row was
// printed (its file may be gone by the time the page is drawn).
struct Value
{
    QString text;
    quint32 code = 0;
    QImage picture;
};
using Values = QHash<QString, Value>;

struct TextLine
{
    QString text; // with "[Field]" and the page tokens
    double size = 10;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
};

struct Column
{
    QString caption;
    QString text;      // "[Field]" expressions
    double width = 20; // share of the row
    Qt::Alignment align = Qt::AlignLeft;
};

struct Box
{
    bool picture = false;
    QString text; // text box: expression; picture box: the field name
    double x = 0, y = 0, w = 40, h = 8;
    double size = 10;
    bool bold = false;
};

struct Template
{
    Kind kind = Kind::List;
    bool landscape = false;
    double marginLeft = 15, marginTop = 15, marginRight = 15, marginBottom = 15;
    double bodySize = 9;
    QList<TextLine> header;
    QList<TextLine> footer;
    QList<Column> columns; // list
    double cardWidth = 90; // card
    double cardHeight = 55;
    bool cardBorder = true;
    QList<Box> boxes;

    // A new template of a kind: a title line, page x of n, no columns or
    // boxes yet.
    static Template newOf(Kind kind);
};

// Reads a template; a missing or empty file gives a new one of the kind the
// path says. False with the reason when the file cannot be read or is not
// one of ours.
bool load(const QString &path, Template &out, QString &error);
// Writes through a temporary file; the old file stays when it fails.
bool save(const QString &path, const Template &t, QString &error);
// The file's content for the template.
QByteArray toXml(const Template &t);

// Expands "[Field]" with the values' texts (a field not declared stays as
// written) and the page tokens "{Seite}"/"{Page}", "{Seiten}"/"{Pages}",
// "{Datum}"/"{Date}".
QString expand(const QString &expression, const Values &values, int page = 0, int pages = 0);

// expand() for a card's text box, where the literal text around a field
// belongs to it: a field with an empty value takes its separator before it
// (", ", " - ", " ("), a closing bracket right after it and, as the last
// field, the text after it (" min") along, and the first field shown drops
// the separator in front of it; so "[Album] ([Jahr])" without a year gives
// "Album", and "[Genre], [Jahr], [Länge]" without a length "Drama, 1999".
QString expandCompact(const QString &expression, const Values &values, int page = 0, int pages = 0);

// The field names an expression refers to.
QStringList fieldsOf(const QString &expression);

} // namespace Report
