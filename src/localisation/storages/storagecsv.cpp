/*
 * Fills the three key tables from up to three TAB-separated files, in the order controls, menus,
 * strings. ConnectStorage has readFile parse each file that exists; the first failure is logged
 * and ends the loading, while rows added before it stay in the tables. Call DisconnectStorage
 * before connecting again, or the keys still held are met as duplicates.
 */
#include "localisation/storages/storagecsv.h"

#include "localisation/localisationlog.h"
#include "localisation/storages/cp1252.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The line feed has to go first, since a carriage return is at the end only after that; LF, CRLF
// and an unterminated last line all work.
QByteArray chopLineEnd(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}
} // namespace

bool StorageCSV::ConnectStorage(const QString &strStoragePath, qint32 &lngErrNo,
                                QString &strErrDescr)
{
    for (const Table table : {Controls, Menus, Strings}) {
        const QString path = tablePath(strStoragePath, table);
        // A missing file is no error: its table stays empty.
        if (!QFileInfo(path).isFile())
            continue;
        qint32 number = 0;
        QString description;
        if (!readFile(path, table, number, description)) {
            lngErrNo = number;
            strErrDescr = description +
                          QStringLiteral(" (Modul StorageCSV - Function IStorage_ConnectStorage)");
            LocalisationLog::write(lngErrNo, strErrDescr, __LINE__,
                                   LocalisationLog::StorageProduct);
            return false;
        }
    }
    return true;
}

bool StorageCSV::readFile(const QString &path, Table table, qint32 &number, QString &description)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        number = ErrFileAccess;
        description = standardText(number) + QStringLiteral(" (") + path + QLatin1Char(')');
        return false;
    }
    // Only a file of zero bytes fails here; one with just a header line gives an empty table.
    if (file.atEnd()) {
        number = ErrPastEnd;
        description = standardText(number);
        return false;
    }
    file.readLine(); // the header line; its content is never looked at
    while (!file.atEnd()) {
        const QByteArray line = chopLineEnd(file.readLine());
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0) {
            // An empty line or one without TAB has no text field.
            number = ErrSubscript;
            description = standardText(number);
            return false;
        }
        // The text ends at a second TAB, and later fields are ignored. For "12", TAB, "Hallo",
        // TAB, tab is 2 and next is 8, so 8 - 2 - 1 = 5 bytes are taken; without a second TAB, -1
        // takes the rest.
        const qsizetype next = line.indexOf('\t', tab + 1);
        const QString keyText = Cp1252::decode(line.left(tab));
        const QString text = Cp1252::decode(line.mid(tab + 1, next < 0 ? -1 : next - tab - 1));
        if (!addRow(table, storageKey(keyText), text)) {
            number = ErrDuplicateKey;
            description = standardText(number);
            return false;
        }
    }
    if (file.error() != QFileDevice::NoError) {
        number = ErrFileAccess;
        description = standardText(number) + QStringLiteral(" (") + path + QLatin1Char(')');
        return false;
    }
    return true;
}
