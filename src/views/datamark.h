#pragma once

#include <QtGlobal>

// A mark of the main catalogue's state, taken before an entry is read: while
// it stands, neither another connection committed to the file nor this one
// changed a row, so the entry is as it was read.
struct DataMark
{
    const void *connection = nullptr; // the two counts hold for this one only
    qint64 version = -1;              // the engine's data version, moved by other connections
    qint64 changes = -1;              // the rows this connection changed so far
    bool known() const { return connection && version >= 0 && changes >= 0; }
    bool operator==(const DataMark &other) const
    {
        return connection == other.connection && version == other.version &&
               changes == other.changes;
    }
};
