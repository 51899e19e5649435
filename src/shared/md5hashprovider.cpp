/*
 * Hashes a text by encoding it one character at a time into single bytes and passing the result to
 * Qt's MD5, with a logged error and an empty text if the digest has an unexpected size.
 */
#include "shared/md5hashprovider.h"

#include "errlog/krondel.h"
#include "localisation/storages/cp1252.h"

#include <QCryptographicHash>

MD5HashProvider::MD5HashProvider(const QString &product) : m_product(product) {}

QByteArray MD5HashProvider::inputBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // Encoding each UTF-16 unit separately confines a failure to its own "?", so the byte count
    // equals text.size().
    for (const QChar c : text) {
        QByteArray one;
        if (!Cp1252::encode(QString(c), one) || one.size() != 1)
            one = QByteArrayLiteral("?");
        bytes += one;
    }
    return bytes;
}

QString MD5HashProvider::GetPasswordHash(const QString &text) const
{
    const QByteArray digest = QCryptographicHash::hash(inputBytes(text), QCryptographicHash::Md5);
    if (digest.size() != 16) {
        Krondel::logError(0, QStringLiteral("DLL gab Fehler aus. Hash-Value ungültig!"),
                          QStringLiteral("MD5HashProvider"), QStringLiteral("Function"),
                          QStringLiteral("GetPasswordHash"), m_product);
        return {};
    }
    return QString::fromLatin1(digest.toHex());
}
