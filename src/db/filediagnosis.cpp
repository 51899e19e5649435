/*
 * Works out from a file's attributes, its header and its size why it could not be opened, and
 * turns the result into a sentence. The tests run in order and the first that matches decides. The
 * caller must already know that opening failed: a file that passes every test is reported as
 * damaged, not as sound.
 */
#include "db/filediagnosis.h"

#include "platform/services.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

// The database file header: 16 bytes of magic text, the page size at 16
// (two bytes, 1 meaning 65536), the change counter at 24, the page count at
// 28, and at 92 the change counter for which that page count is valid.
constexpr int HeaderSize = 100;
// The length is given because the text ends in a zero byte that belongs to the magic and would
// otherwise be cut off.
const QByteArray Magic("SQLite format 3\0", 16);

quint32 bigEndian(const QByteArray &bytes, int offset, int size)
{
    quint32 value = 0;
    // Each step shifts the value up one byte: 0x10, 0x00 gives 4096. The quint8 cast keeps bytes
    // above 0x7f from being sign-extended.
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(offset + i));
    return value;
}

} // namespace

namespace DbDiagnosis {

Fault diagnose(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Fault::Missing;
    if (!info.isFile() || !info.isReadable() || !info.isWritable())
        return Fault::NoAccess;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fault::NoAccess;
    const QByteArray header = file.read(HeaderSize);
    if (header.size() < HeaderSize || !header.startsWith(Magic))
        return Fault::NotADatabase;
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 5000 & 4999
    // is not.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return Fault::NotADatabase;
    const qint64 size = info.size();
    if (size % pageSize != 0)
        return Fault::Truncated;
    const quint32 pageCount = bigEndian(header, 28, 4);
    const bool countValid = bigEndian(header, 24, 4) == bigEndian(header, 92, 4);
    // Catches an end cut off at a page boundary: 10 pages of 4096 need 40960 bytes, so a size of
    // 36864 passes the remainder test but fails here.
    if (countValid && pageCount > 0 && size < qint64(pageCount) * pageSize)
        return Fault::Truncated;
    // Less than a few pages free: the engine cannot even write its journal.
    const QStorageInfo drive(info.absolutePath());
    if (drive.isValid() && drive.isReady() && drive.bytesAvailable() < 16 * qint64(pageSize))
        return Fault::DiskFull;
    return Fault::Damaged;
}

QString describe(Fault fault)
{
    switch (fault) {
    case Fault::None:
        // No fault has no sentence: the empty string at the end is returned.
        break;
    case Fault::Missing:
        return GetString(9190, QStringLiteral("Die Datei ist nicht vorhanden."));
    case Fault::NoAccess:
        return GetString(9191, QStringLiteral("Tavlin darf die Datei nicht lesen oder nicht "
                                              "ändern (fehlende Zugriffsrechte)."));
    case Fault::NotADatabase:
        return GetString(9192, QStringLiteral("Die Datei ist keine Datenbank, oder ihr Anfang "
                                              "ist zerstört."));
    case Fault::Truncated:
        return GetString(9193, QStringLiteral("Die Datei ist unvollständig: ihr Ende fehlt, "
                                              "etwa nach einem abgebrochenen Kopieren."));
    case Fault::Damaged:
        return GetString(9194, QStringLiteral("Der Inhalt der Datei ist beschädigt."));
    case Fault::DiskFull:
        return GetString(9198, QStringLiteral("Auf dem Laufwerk der Datei ist kein freier "
                                              "Speicher mehr; die Datei selbst ist nicht "
                                              "beschädigt."));
    }
    return QString();
}

} // namespace DbDiagnosis
