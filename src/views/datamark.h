#pragma once

#include <QtGlobal>

// A mark of the main catalogue's state, taken before an entry is read: while
// it stands, neither another connection committed to the file nor this one
// changed a row, so the entry is as it was read.
struct DataMark
{
    qint64 version = -1; // the engine's data version, moved by other connections
    qint64 changes = -1; // the rows this connection changed so far
    bool known() const { return version >= 0 && changes >= 0; }
    bool operator==(const DataMark &other) const
    {
        return version == other.version && changes == other.changes;
    }
};
