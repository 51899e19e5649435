#pragma once

#include "errlog/krondel.h"

#include <QString>
#include <QStringList>
#include <QVector>

// One number block as loaded or about to be saved. ID -1: none loaded, or
// not stored yet; -1 in the numbers: not set.
struct NumberBlock
{
    qint16 ID = -1;
    QString Name;
    qint32 Startnummer = -1;
    qint32 Endnummer = -1;
    quint8 Modul = 0;
};

// The one record the wizard and the manager dialog share.
extern NumberBlock udtNumberBlock;

// A row of the name list: the display text "Name (start-end)" and the key.
struct NumberBlockName
{
    QString text;
    QString id;
};

// Named ranges of running numbers per category (CD numbers of audio
// entries, film numbers of video entries and of My DVDs) and the next free
// number of a block. The only code that touches tblNummernBlöcke.
class NumberBlockWizzard
{
public:
    // The module code of a category key: "Audio" 0, "Video" 1,
    // "DVDArchiv" 2, anything else 0.
    static quint8 moduleCode(const QString &strCallingModule);

    // The category's blocks by start number, followed by one empty row.
    void GetNumberBlockNameList(const QString &strCallingModule,
                                QVector<NumberBlockName> &a2_strNumberBlocks);
    // Clears udtNumberBlock and fills it from the block, when there is one.
    void LoadSetting(qint16 intSettingID);
    // Stores udtNumberBlock: a new row for ID -1, else the row of its ID.
    void SaveSetting();
    void DeleteSetting(qint16 intSettingID);
    // The next free number of the block: one more than the highest number
    // in use inside its range, its start number when none is. Beyond the
    // block's end: a message for the kind (0 new entry, 1 batch update),
    // -1 and false with the pair untouched. A failure fills the pair.
    bool GenerateNumberFromBlock(qint16 intSettingID, qint32 &lngGeneratedNumber,
                                 qint32 bytMessageType, ErrPair &err);
    void CleanUpGlobalUDT();
};
