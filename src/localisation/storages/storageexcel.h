#pragma once

#include "localisation/storages/keytablestorage.h"

// The spreadsheet storage: three workbooks (controls, menus, strings; the
// paths made as for the text-file storage), each read once at connect from
// its first worksheet into the same key tables as StorageCSV. Row 1 is a
// header; rows are read from row 2 down to the first row whose column 1 is
// empty. Normal mode takes the key from column 1 and the text from column 2.
// While the file "Tessaly.Storage.TranslatorMode.cfg" lies in the program
// folder, the translators' columns are read instead: controls key 2 / text
// 6, menus key 2 / text 4, strings key 1 / text 4.
class StorageExcel : public KeyTableStorage
{
public:
    bool ConnectStorage(const QString &strStoragePath, qint32 &lngErrNo,
                        QString &strErrDescr) override;

    static QString translatorModeMarker(); // full path of the marker file

    static constexpr qint32 ErrWorkbook = 1004;
};
