#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;

// Outside XML (service answers, update lists, saved filters) is read only
// when it is no larger and nests no deeper than any real document of ours
// does: a document nested thousands of levels deep costs the DOM far more
// than linear time and its recursion deep stacks, and a huge one makes the
// parser ask for memory it cannot have, which ends the program.
namespace XmlGuard {

constexpr int MaxDepth = 256;
// Bytes of an XML text, or characters of one held as a QString: a saved
// filter is a few kilobytes, a service answer is capped by the HTTP client
// at 8 MiB.
constexpr qsizetype MaxSize = 16 * 1024 * 1024;

// Whether the text is within MaxSize; checked before anything is parsed.
inline bool sizeWithin(const QByteArray &xml)
{
    return xml.size() <= MaxSize;
}
inline bool sizeWithin(const QString &xml)
{
    return xml.size() <= MaxSize;
}

// Whether no element of the document lies deeper than maxDepth; one
// streaming pass that stops at the first element too deep. Broken XML
// passes: the parser that follows reports it.
bool depthWithin(const QByteArray &xml, int maxDepth = MaxDepth);
bool depthWithin(const QString &xml, int maxDepth = MaxDepth);

// QDomDocument::setContent after the size and depth checks; false for a
// document too large or too deep, which then stays empty.
bool setContent(QDomDocument &doc, const QByteArray &xml);
bool setContent(QDomDocument &doc, const QString &xml);

} // namespace XmlGuard
