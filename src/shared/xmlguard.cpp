/*
 * Parses XML into a DOM only after a length test and a streaming pass over the element nesting
 * have both succeeded, so the cheapest test runs first and a rejected text does not reach the DOM
 * parser.
 */
#include "shared/xmlguard.h"

#include <QDomDocument>
#include <QXmlStreamReader>

namespace {

bool withinDepth(QXmlStreamReader &reader, int maxDepth)
{
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

namespace XmlGuard {

bool depthWithin(const QByteArray &xml, int maxDepth)
{
    QXmlStreamReader reader(xml);
    return withinDepth(reader, maxDepth);
}

bool depthWithin(const QString &xml, int maxDepth)
{
    QXmlStreamReader reader(xml);
    return withinDepth(reader, maxDepth);
}

bool setContent(QDomDocument &doc, const QByteArray &xml)
{
    // Cleared first, so that a rejected text cannot leave the previous content in doc.
    doc.clear();
    return sizeWithin(xml) && depthWithin(xml) && static_cast<bool>(doc.setContent(xml));
}

bool setContent(QDomDocument &doc, const QString &xml)
{
    doc.clear();
    return sizeWithin(xml) && depthWithin(xml) && static_cast<bool>(doc.setContent(xml));
}

} // namespace XmlGuard
