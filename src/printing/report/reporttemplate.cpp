/*
 * Reads and writes report templates as XML and expands the field expressions they contain. Loading
 * walks the XML as one stream of start elements and fills a local template, which reaches the
 * caller once the parse has ended without an error. Saving goes the other way: the template
 * becomes a byte array in memory and is then written through a temporary file. The reader and the
 * writer share their element and attribute names by convention alone, so a name changed in one has
 * to be changed in the other. The expansion functions hold no state between calls apart from their
 * compiled patterns.
 */
#include "printing/report/reporttemplate.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Report {

namespace {

// The writer puts this name on the outermost element and load() refuses a file whose first element
// has another, so changing it shuts out the files already saved.
const QString Root = QStringLiteral("tavlinreport");

// Tests single bits, so a value that also carries a vertical flag still gives its horizontal word:
// Qt::AlignCenter yields "center". What is neither centred nor right, justified text included, is
// written as "left".
QString alignText(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

// The way back from alignText(). A missing attribute arrives as an empty view and, like an unknown
// word, gives left.
Qt::Alignment alignOf(const QStringView s)
{
    if (s == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (s == QLatin1String("right"))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// An absent attribute is an empty text, which does not convert, so missing and malformed numbers
// both end in the fallback. The conversion expects a decimal point whatever the user's locale,
// which matches what QString::number() writes in toXml().
double num(const QXmlStreamAttributes &a, const char *name, double fallback)
{
    bool ok = false;
    const double v = a.value(QLatin1String(name)).toDouble(&ok);
    return ok ? v : fallback;
}

// The text goes out as element content, not as an attribute; load() fetches it with
// readElementText(). The writer escapes "<" and "&" in it.
void writeLine(QXmlStreamWriter &w, const TextLine &l)
{
    w.writeStartElement(QStringLiteral("line"));
    w.writeAttribute(QStringLiteral("size"), QString::number(l.size));
    w.writeAttribute(QStringLiteral("bold"), l.bold ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("align"), alignText(l.align));
    w.writeCharacters(l.text);
    w.writeEndElement();
}

} // namespace

// The five characters are the dot and the four letters. A shorter path is compared as a whole,
// does not match and counts as a list.
Kind kindOfPath(const QString &path)
{
    return path.right(5).compare(QLatin1String(".DRPT"), Qt::CaseInsensitive) == 0 ? Kind::Card
                                                                                   : Kind::List;
}

// The tokens in the footer are stored as written, to be replaced by expand() with the page and
// date of the moment. Margins, sizes and the empty lists come from the defaults of Template.
Template Template::newOf(Kind kind)
{
    Template t;
    t.kind = kind;
    t.header.append({QStringLiteral("Tavlin V2"), 14, true, Qt::AlignHCenter});
    t.footer.append({QStringLiteral("{Datum}"), 8, false, Qt::AlignLeft});
    t.footer.append({QStringLiteral("{Seite} / {Seiten}"), 8, false, Qt::AlignRight});
    return t;
}

bool load(const QString &path, Template &out, QString &error)
{
    const Kind kind = kindOfPath(path);
    QFile file(path);
    // Nothing to read is a success, not an error. There is no root element to tell the kind here,
    // so the path's ending decides.
    if (!file.exists() || file.size() == 0) {
        out = Template::newOf(kind);
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    // Starts with the defaults of Template, so an attribute missing in the file keeps its default.
    // The caller's template is left alone until the end, so a failed load does not change it.
    Template t;
    t.kind = kind;
    QXmlStreamReader r(&file);
    // This also fails when the content is no XML at all, so such a file gets this message and not
    // the parser's own.
    if (!r.readNextStartElement() || r.name() != Root) {
        error = QStringLiteral("%1 is not a report template").arg(QFileInfo(path).fileName());
        return false;
    }
    // From here on the file's own kind outweighs the path's ending: a ".LRPT" file that says
    // "card" loads as a card. Any other word, or none, means a list.
    t.kind = r.attributes().value(QLatin1String("kind")) == QLatin1String("card") ? Kind::Card
                                                                                  : Kind::List;
    // Where the next "line" element belongs. It is null outside header and footer, and a line
    // found there is skipped.
    QList<TextLine> *lines = nullptr;
    // Looks at start elements at any depth. A wrapper such as "columns" needs no branch of its
    // own: it is passed over and its children come up in the next rounds.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement() &&
            (r.name() == QLatin1String("header") || r.name() == QLatin1String("footer")))
            lines = nullptr;
        if (!r.isStartElement())
            continue;
        const QXmlStreamAttributes a = r.attributes();
        // A view into the reader's own data, valid until the reader moves. The branches below that
        // call readElementText() move it, so the name must not be used after that call.
        const QStringView n = r.name();
        if (n == QLatin1String("page")) {
            t.landscape = a.value(QLatin1String("orientation")) == QLatin1String("landscape");
            // The present value is the fallback, so an attribute left out, or one that is no
            // number, changes nothing.
            t.marginLeft = num(a, "left", t.marginLeft);
            t.marginTop = num(a, "top", t.marginTop);
            t.marginRight = num(a, "right", t.marginRight);
            t.marginBottom = num(a, "bottom", t.marginBottom);
            t.bodySize = num(a, "size", t.bodySize);
        } else if (n == QLatin1String("header")) {
            lines = &t.header;
        } else if (n == QLatin1String("footer")) {
            lines = &t.footer;
        } else if (n == QLatin1String("line") && lines) {
            TextLine l;
            l.size = num(a, "size", 10);
            l.bold = a.value(QLatin1String("bold")) == QLatin1String("1");
            l.align = alignOf(a.value(QLatin1String("align")));
            // Reads up to the closing tag of the line. An element nested inside is an error for
            // this call, which ends the loop and is reported below.
            l.text = r.readElementText();
            lines->append(l);
        } else if (n == QLatin1String("column")) {
            Column c;
            c.caption = a.value(QLatin1String("caption")).toString();
            // Keeps a share of the row from being zero or negative: "0" becomes 1, while a missing
            // or unreadable width becomes 20.
            c.width = qMax(1.0, num(a, "width", 20));
            c.align = alignOf(a.value(QLatin1String("align")));
            c.text = r.readElementText();
            t.columns.append(c);
        } else if (n == QLatin1String("card")) {
            // A card side is at least 10 mm. The border is on unless the attribute is exactly "0",
            // so a file without it keeps the border; "bold" works the other way and needs exactly
            // "1".
            t.cardWidth = qMax(10.0, num(a, "width", t.cardWidth));
            t.cardHeight = qMax(10.0, num(a, "height", t.cardHeight));
            t.cardBorder = a.value(QLatin1String("border")) != QLatin1String("0");
        } else if (n == QLatin1String("box")) {
            Box b;
            b.picture = a.value(QLatin1String("type")) == QLatin1String("picture");
            b.x = num(a, "x", 0);
            b.y = num(a, "y", 0);
            // Width and height have a floor of 1 mm, the position has none. Boxes keep the order
            // of the file.
            b.w = qMax(1.0, num(a, "w", 40));
            b.h = qMax(1.0, num(a, "h", 8));
            b.size = num(a, "size", 10);
            b.bold = a.value(QLatin1String("bold")) == QLatin1String("1");
            b.text = r.readElementText();
            t.boxes.append(b);
        }
    }
    // The loop ends on a parse error as well as at the end of the document, so the two are told
    // apart here.
    if (r.hasError()) {
        error = QStringLiteral("%1: %2 (line %3)")
                    .arg(QFileInfo(path).fileName(), r.errorString())
                    .arg(r.lineNumber());
        return false;
    }
    out = t;
    return true;
}

bool save(const QString &path, const Template &t, QString &error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray xml = toXml(t);
    // commit() is the step that replaces the old file. A short write stops before it, and the
    // temporary file is then discarded with the QSaveFile.
    if (file.write(xml) != xml.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

// The kind decides which part is written: a list loses its boxes and card size on the way, a card
// its columns. Header and footer elements are written even when they hold no lines.
QByteArray toXml(const Template &t)
{
    QByteArray xml;
    QBuffer file(&xml);
    file.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&file);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(Root);
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("kind"),
                     t.kind == Kind::Card ? QStringLiteral("card") : QStringLiteral("list"));
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("orientation"),
                     t.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    // QString::number() writes a decimal point in any locale and at most six significant digits,
    // so 12.3456789 is stored as 12.3457.
    w.writeAttribute(QStringLiteral("left"), QString::number(t.marginLeft));
    w.writeAttribute(QStringLiteral("top"), QString::number(t.marginTop));
    w.writeAttribute(QStringLiteral("right"), QString::number(t.marginRight));
    w.writeAttribute(QStringLiteral("bottom"), QString::number(t.marginBottom));
    w.writeAttribute(QStringLiteral("size"), QString::number(t.bodySize));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("header"));
    for (const TextLine &l : t.header)
        writeLine(w, l);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("footer"));
    for (const TextLine &l : t.footer)
        writeLine(w, l);
    w.writeEndElement();
    if (t.kind == Kind::List) {
        w.writeStartElement(QStringLiteral("columns"));
        for (const Column &c : t.columns) {
            w.writeStartElement(QStringLiteral("column"));
            w.writeAttribute(QStringLiteral("caption"), c.caption);
            w.writeAttribute(QStringLiteral("width"), QString::number(c.width));
            w.writeAttribute(QStringLiteral("align"), alignText(c.align));
            w.writeCharacters(c.text);
            w.writeEndElement();
        }
        w.writeEndElement();
    } else {
        w.writeStartElement(QStringLiteral("card"));
        w.writeAttribute(QStringLiteral("width"), QString::number(t.cardWidth));
        w.writeAttribute(QStringLiteral("height"), QString::number(t.cardHeight));
        w.writeAttribute(QStringLiteral("border"),
                         t.cardBorder ? QStringLiteral("1") : QStringLiteral("0"));
        for (const Box &b : t.boxes) {
            w.writeStartElement(QStringLiteral("box"));
            w.writeAttribute(QStringLiteral("type"),
                             b.picture ? QStringLiteral("picture") : QStringLiteral("text"));
            w.writeAttribute(QStringLiteral("x"), QString::number(b.x));
            w.writeAttribute(QStringLiteral("y"), QString::number(b.y));
            w.writeAttribute(QStringLiteral("w"), QString::number(b.w));
            w.writeAttribute(QStringLiteral("h"), QString::number(b.h));
            w.writeAttribute(QStringLiteral("size"), QString::number(b.size));
            w.writeAttribute(QStringLiteral("bold"),
                             b.bold ? QStringLiteral("1") : QStringLiteral("0"));
            w.writeCharacters(b.text);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

// Goes through the expression once from left to right, and text put in is not searched again, so a
// value that itself contains "[X]" stays as it is. With Album = "Blue", page 2 of 5, "[Album]
// {Seite}/{Seiten}" gives "Blue 2/5".
QString expand(const QString &expression, const Values &values, int page, int pages)
{
    // Group 1 is a field name in square brackets, group 2 a word in braces. One match fills just
    // one of them, which is how the loop tells them apart.
    static const QRegularExpression token(QStringLiteral("\\[([^\\[\\]]+)\\]|\\{(\\w+)\\}"));
    QString out;
    qsizetype last = 0;
    auto it = token.globalMatch(expression);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += expression.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        if (m.capturedLength(1) > 0) {
            // The name must match in letter case, unlike the page words below. A declared field
            // with an empty text gives nothing, while an undeclared one keeps its brackets.
            const auto v = values.constFind(m.captured(1));
            out += v == values.cend() ? m.captured(0) : v->text;
            continue;
        }
        const QString word = m.captured(2).toLower();
        if (word == QLatin1String("seite") || word == QLatin1String("page"))
            out += QString::number(page);
        else if (word == QLatin1String("seiten") || word == QLatin1String("pages"))
            out += QString::number(pages);
        else if (word == QLatin1String("datum") || word == QLatin1String("date"))
            out += QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
        else
            out += m.captured(0);
    }
    out += expression.mid(last);
    return out;
}

// Works in two passes: the first cuts the expression into units of lead, value and tail, the
// second joins the units whose value is not blank. For "[A], [B] min" with A empty and B = "90", B
// is the first one shown, loses its ", " and gives "90 min".
QString expandCompact(const QString &expression, const Values &values, int page, int pages)
{
    static const QRegularExpression field(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    static const QRegularExpression closing(QStringLiteral("^\\s*[)\\]]"));
    // Takes away separators at the start of a lead and stops at other text. The lead " (" becomes
    // "(", so "[Album] ([Jahr])" without an album gives "(1999)".
    static const QRegularExpression separator(QStringLiteral("^[\\s,;:/\\-|–]+"));
    struct Unit
    {
        QString lead;  // the literal text in front of the field
        QString value; // the field's text ("[Name]" when not declared)
        QString tail;  // a closing bracket right after the field
        bool shown = false;
    };
    QList<Unit> units;
    qsizetype last = 0;
    auto it = field.globalMatch(expression);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        Unit u;
        u.lead = expression.mid(last, m.capturedStart() - last);
        const auto v = values.constFind(m.captured(1));
        u.value = v == values.cend() ? m.captured(0) : v->text;
        // A value of blanks counts as empty. An undeclared field is shown, since its "[Name]" is
        // text.
        u.shown = !u.value.trimmed().isEmpty();
        last = m.capturedEnd();
        // The bracket is looked for directly behind the field and then skipped, so it belongs to
        // this unit and does not turn up in the lead of the next.
        const QRegularExpressionMatch c = closing.match(expression.mid(last));
        if (c.hasMatch()) {
            u.tail = c.captured(0);
            last += c.capturedLength(0);
        }
        units.append(u);
    }
    if (units.isEmpty())
        return expand(expression, values, page, pages);
    // The page tokens are literal text here.
    const auto literal = [&](const QString &text) { return expand(text, {}, page, pages); };
    QString out;
    bool first = true;
    for (int i = 0; i < units.size(); ++i) {
        const Unit &u = units.at(i);
        if (!u.shown)
            continue;
        QString lead = u.lead;
        // The first unit of the expression keeps its lead even so, because that text opens the
        // expression and separates nothing.
        if (first && i > 0)
            lead.remove(separator);
        // Only the lead passes through expand(). The value is added as it is, so braces inside a
        // value are not taken for page tokens.
        out += literal(lead) + u.value + u.tail;
        first = false;
    }
    if (units.constLast().shown)
        out += literal(expression.mid(last));
    return out;
}

// Names come in the order of the expression, and a field used twice is listed twice. Page tokens
// in braces are not fields and are left out.
QStringList fieldsOf(const QString &expression)
{
    static const QRegularExpression field(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    QStringList out;
    auto it = field.globalMatch(expression);
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

} // namespace Report
