#pragma once

#include <QByteArray>
#include <QString>

class QDomDocument;

// Outside XML (service answers, update lists, saved filters) is read only
// when it nests no deeper than any real document of ours does: a document
// nested thousands of levels deep costs the DOM far more than linear time
// and its recursion deep stacks.
namespace XmlGuard {

constexpr int MaxDepth = 256;

// Whether no element of the document lies deeper than maxDepth; one
// streaming pass that stops at the first element too deep. Broken XML
// passes: the parser that follows reports it.
bool depthWithin(const QByteArray &xml, int maxDepth = MaxDepth);
bool depthWithin(const QString &xml, int maxDepth = MaxDepth);

// QDomDocument::setContent after the depth check; false for a document too
// deep, which then stays empty.
bool setContent(QDomDocument &doc, const QByteArray &xml);
bool setContent(QDomDocument &doc, const QString &xml);

} // namespace XmlGuard
