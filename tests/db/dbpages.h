#pragma once

#include <QByteArray>

// A database file's pages with its header's counters left out: a file
// given its copy back through the engine holds the copy's pages and counts
// one more commit and one more schema change (which tells other
// connections to read it afresh).
inline QByteArray pagesOf(QByteArray bytes)
{
    if (bytes.size() >= 100) {
        bytes.replace(24, 4, QByteArray(4, '\0'));
        bytes.replace(40, 4, QByteArray(4, '\0'));
        bytes.replace(92, 4, QByteArray(4, '\0'));
    }
    return bytes;
}
