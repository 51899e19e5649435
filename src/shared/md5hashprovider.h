#pragma once

#include <QString>

// The MD5 digest of a text (RFC 1321), written as 32 lower-case hexadecimal
// digits. The text is hashed as its bytes in code page 1252, one byte per
// character, so an umlaut counts as one byte and not as UTF-8; a character
// the code page lacks is hashed as "?". The services that check the digest
// compute it the same way.
class MD5HashProvider
{
public:
    // product: the component whose error log takes a failure.
    explicit MD5HashProvider(const QString &product = QStringLiteral("Brenvik"));

    // The digest, or the empty text after a logged failure.
    QString GetPasswordHash(const QString &text) const;

    // The bytes that are hashed.
    static QByteArray inputBytes(const QString &text);

private:
    QString m_product;
};
