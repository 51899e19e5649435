/*
 * Converts filter rows between the texts shown in the editor and a stored XML form that does not
 * depend on the language. On the way out, write turns operators into code numbers and link words
 * into fixed words; on the way in, read reverses both with the current language's texts. Both
 * directions share GetOperatorEnum and the link word tests, so a change there affects saving and
 * loading alike. A failed read logs the error and returns it in the ErrPair.
 */
#include "tree/filterxml.h"

#include "errlog/krondel.h"
#include "platform/services.h"
#include "shared/xmlguard.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

namespace FilterXml {

namespace {

const QString Module = QStringLiteral("Search");

// The link words as the XML keeps them.
const QString StoredAnd = QStringLiteral("UND");
const QString StoredOr = QStringLiteral("ODER");

// The position in this list is the code stored in saved filters, so reordering or inserting
// entries would change the meaning of filters already saved.
QStringList shownOperators()
{
    return {QStringLiteral("="),
            QStringLiteral(">"),
            QStringLiteral("<"),
            QStringLiteral(">="),
            QStringLiteral("<="),
            QStringLiteral("<>"),
            GetString(477, QStringLiteral("enthält")),
            GetString(479, QStringLiteral("beginnt")),
            GetString(478, QStringLiteral("enthält nicht")),
            GetString(480, QStringLiteral("beginnt nicht"))};
}

bool isOrWord(const QString &link)
{
    return link.compare(orWord(), Qt::CaseInsensitive) == 0 ||
           link.compare(StoredOr, Qt::CaseInsensitive) == 0 ||
           link.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0;
}

// Text that matches neither link word is stored unchanged.
QString storedLink(const QString &link)
{
    if (isAndLink(link))
        return StoredAnd;
    if (isOrWord(link))
        return StoredOr;
    return link;
}

QString shownLink(const QString &stored)
{
    if (isAndLink(stored))
        return andWord();
    if (isOrWord(stored))
        return orWord();
    return stored;
}

// The number starts at 1 and is padded to at least two digits: index 0 gives Data01, index 99
// gives Data100.
QString rowName(int i)
{
    return QStringLiteral("Data") + QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

} // namespace

// Works in both directions, and the input decides which: "7" gives the shown text of "beginnt",
// ">=" gives "3".
QString GetOperatorEnum(const QString &strOperator)
{
    const QStringList ops = shownOperators();
    bool numeric = false;
    strOperator.trimmed().toDouble(&numeric);
    // Numeric input is only ever treated as a code and must match its plain decimal form, so "12"
    // and "05" both give the empty text.
    if (numeric) {
        for (int code = 0; code < ops.size(); ++code) {
            if (strOperator.trimmed() == QString::number(code))
                return ops.at(code);
        }
        return {};
    }
    for (int code = 0; code < ops.size(); ++code) {
        if (strOperator.compare(ops.at(code), Qt::CaseInsensitive) == 0)
            return QString::number(code);
    }
    return {};
}

QString andWord()
{
    return GetString(475, QStringLiteral("UND"));
}

QString orWord()
{
    return GetString(476, QStringLiteral("ODER"));
}

bool isAndLink(const QString &link)
{
    return link.compare(andWord(), Qt::CaseInsensitive) == 0 ||
           link.compare(StoredAnd, Qt::CaseInsensitive) == 0 ||
           link.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0;
}

// Leaves normalised untouched when it returns false.
bool booleanText(const QString &text, QString &normalised)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("Wahr"), Qt::CaseInsensitive) == 0) {
        normalised = QStringLiteral("True");
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("Falsch"), Qt::CaseInsensitive) == 0) {
        normalised = QStringLiteral("False");
        return true;
    }
    return false;
}

// An empty list gives a Filter element without children, which read accepts as a filter with no
// rows.
QString write(const QList<FilterRow> &rows)
{
    QString body;
    QXmlStreamWriter xml(&body);
    // One element per line, no indentation; the lines are joined by CR LF
    // below.
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(0);
    xml.writeComment(QStringLiteral(" Tavlin - XMLNodeFilter Version 1.0 "));
    xml.writeStartElement(QStringLiteral("Filter"));
    for (int i = 0; i < rows.size(); ++i) {
        const FilterRow &r = rows.at(i);
        xml.writeStartElement(rowName(i));
        xml.writeTextElement(QStringLiteral("KlammerAuf"), r.KlammerAuf);
        xml.writeTextElement(QStringLiteral("Spalte"), r.Spalte);
        // The row must hold the operator's shown text here, since a code would be turned back into
        // its text.
        xml.writeTextElement(QStringLiteral("Operator"), GetOperatorEnum(r.Operator));
        xml.writeTextElement(QStringLiteral("Vergleichswert"), r.Vergleichswert);
        xml.writeTextElement(QStringLiteral("IsNumeric"), r.IsNumeric);
        xml.writeTextElement(QStringLiteral("KlammerZu"), r.KlammerZu);
        xml.writeTextElement(QStringLiteral("Verknüpfung"), storedLink(r.Verknüpfung));
        xml.writeEndElement();
    }
    xml.writeEndElement();

    // The writer is never asked for an XML declaration, so it is put in front here; skipping empty
    // parts keeps blank lines from the formatting out of the result.
    QStringList lines = body.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.prepend(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    return lines.join(QStringLiteral("\r\n"));
}

QString tooLargeText()
{
    return GetString(9189, QStringLiteral("Der gespeicherte Filter ist größer als %1 MB und wird "
                                          "nicht gelesen."))
        .arg(XmlGuard::MaxSize / (1024 * 1024));
}

bool read(const QString &strFilterInXML, QList<FilterRow> &rows, ErrPair &err)
{
    rows.clear();
    const QString suffix = Krondel::errorPlace(QStringLiteral("Search"), QStringLiteral("Function"),
                                               QStringLiteral("LoadFilterFromXML"));
    // Fills the pair, logs it and returns false, so that each error exit below can simply return
    // its result.
    auto fail = [&](qint32 number, const QString &description) {
        err.lngErrNo = number;
        err.strErrDescr = description + suffix;
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    };

    if (!XmlGuard::sizeWithin(strFilterInXML))
        return fail(TooLarge, tooLargeText());
    QDomDocument doc;
    if (!XmlGuard::setContent(doc, strFilterInXML))
        return fail(1234, GetString(735, QStringLiteral("Fehler beim Einlesen der Filterdaten "
                                                        "aufgetreten.")));
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("Filter"))
        return fail(91, QStringLiteral("Object variable or With block variable not set"));

    // Each child element of the root counts as a row whatever its tag, so the order in the
    // document, not the number in names like Data01, sets the row order.
    for (QDomElement data = root.firstChildElement(); !data.isNull();
         data = data.nextSiblingElement()) {
        FilterRow r;
        QString values[7];
        // The order here fixes the indexes used on values below, for example 6 for IsNumeric. It
        // differs from the order in which write emits the elements, which does no harm because
        // each is looked up by name.
        static const char *const names[7] = {"KlammerAuf",     "Spalte",    "Operator",
                                             "Vergleichswert", "KlammerZu", "Verknüpfung",
                                             "IsNumeric"};
        for (int k = 0; k < 7; ++k) {
            const QDomElement e = data.firstChildElement(QString::fromUtf8(names[k]));
            // A missing element ends the read, while one that is present but empty just gives an
            // empty text.
            if (e.isNull())
                return fail(91, QStringLiteral("Object variable or With block variable not set"));
            values[k] = e.text();
        }
        QString numeric;
        // IsNumeric must be one of the Boolean words, so an empty element fails here although
        // other fields may be empty.
        if (!booleanText(values[6], numeric))
            return fail(13, QStringLiteral("Type mismatch"));
        r.KlammerAuf = values[0];
        r.Spalte = values[1];
        // An unknown code such as "12" does not fail the read; the row is kept with an empty
        // operator.
        r.Operator = GetOperatorEnum(values[2]);
        r.Vergleichswert = values[3];
        r.KlammerZu = values[4];
        r.Verknüpfung = shownLink(values[5]);
        r.IsNumeric = numeric;
        // Only complete rows are appended: if the third row fails, the list holds the first two.
        rows.append(r);
    }
    return true;
}

} // namespace FilterXml
