#pragma once

#include "localisation/storages/keytablestorage.h"

// The text-file storage: three tab-separated files (controls, menus,
// strings), read into memory at connect. The storage path names the
// controls file; the other two carry "Menue_" or "String_" in place of
// "Control_" in the file name.
//
// File format: single-byte text (code page 1252), lines ending in CR LF
// (a bare LF is taken as well); line 1 is a header and is skipped; every
// further line is key text, TAB, text (further fields are ignored). Texts
// are taken exactly as written: no quoting, no escapes.
class StorageCSV : public KeyTableStorage
{
public:
    bool ConnectStorage(const QString &strStoragePath, qint32 &lngErrNo,
                        QString &strErrDescr) override;

private:
    // Reads one file into its table; false with number/description set.
    bool readFile(const QString &path, Table table, qint32 &number, QString &description);
};
