#pragma once

#include <QString>
#include <QtGlobal>

// Unpacks a downloaded DVD-archive update (a zip file) into a folder,
// keeping its inner folders. The archive comes from the network, so every
// entry is checked before anything is written: no absolute names, no "..",
// no links or device files, and limits on the number of entries and on the
// unpacked size. A bad archive is refused whole; the folder then stays as
// it was. The entries are unpacked into a private folder beside the target
// first and moved into place only when all of them arrived.
namespace UpdateArchive {

struct Limits
{
    qint64 maxEntries = 100000;
    qint64 maxTotalBytes = 512LL * 1024 * 1024;
};

bool extract(const QString &zipPath, const QString &targetFolder, QString &error,
             const Limits &limits = Limits());

// True when an entry name stays inside the folder it is unpacked into.
bool isSafeEntryName(const QString &name);

} // namespace UpdateArchive
