#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Byte forms of the export files. Pages and template parts are Windows-1252,
// the XML file is its declared ISO-8859-1; a character the code page has no
// byte for is written as a numeric character reference, so nothing is lost.
namespace ExportEncoding {

// Windows-1252 bytes; characters outside it become "&#N;".
QByteArray toCp1252(const QString &text);
// The same, appended to out.
void appendCp1252(QByteArray &out, QStringView text);
// UTF-8 text (as the database gives it) escaped for HTML text or an
// attribute (& < > " ' as entities, CR LF as "<br>") and appended as
// Windows-1252 bytes; bytes that are no UTF-8 become U+FFFD.
void appendHtmlFromUtf8(QByteArray &out, QByteArrayView utf8);
// Text of Windows-1252 bytes (the five unused bytes map to U+FFFD).
QString fromCp1252(const QByteArray &bytes);
// ISO-8859-1 bytes; characters beyond U+00FF become "&#N;".
QByteArray toLatin1(const QString &text);

// Escapes a value for XML text or a double-quoted attribute: & < > " ',
// CR as "&#13;" (so a reader keeps it), other control characters that XML
// 1.0 forbids are left out.
QString xmlEscaped(const QString &text);
// A column name as an XML element name: characters a name cannot hold
// become "_", and a name that cannot start as it is gets a "_" in front.
QString xmlName(const QString &name);
// Escapes a value for HTML text or an attribute in single or double quotes.
QString htmlEscaped(const QString &text);

} // namespace ExportEncoding
