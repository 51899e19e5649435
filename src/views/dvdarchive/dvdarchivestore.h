#pragma once

#include "errlog/krondel.h"
#include "views/dvdarchive/dvdarchiverecord.h"

#include <QString>
#include <QStringList>

// The SQL of the DVD archive view: reading one disc from the archive file or
// from My DVDs, and writing the user data of a My-DVD entry.
namespace DVDArchivStore {

// Reads the disc strID on the connection. In the archive only the shared
// columns are read; the user data of entry stays as it was. On failure
// entry is untouched.
bool load(const QString &connection, bool isMyDVD, const QString &strID, DVDArchivEntry &entry,
          ErrPair &err);

// Writes the loaded My-DVD entry in one transaction: a location or a
// borrower that is not in its list yet is added first (found without
// regard to letter case), then the row. Nothing is written on failure.
bool save(const QString &connection, const DVDArchivEntry &entry, ErrPair &err);

// Copies the disc columns of the archive row id (title to multi-box, and
// the medium) into My DVDs: as a new row with the date and status given
// (status <= 0: none), or over the existing row, whose user data stays.
// Both in one statement; err 3021 when the archive has no such row, and
// then nothing is written.
bool copyFromArchive(const QString &archiveConnection, const QString &mainConnection, qint32 id,
                     bool insert, qint32 status, const QString &erfasstAm, ErrPair &err);

// A new empty own entry: the next own ID (1000000 and up), no title.
bool insertOwnEntry(const QString &connection, const QString &erfasstAm, qint32 &id, ErrPair &err);

// The text of a lookup list (location, ownership status), sorted.
QStringList listValues(const QString &connection, const QString &table, const QString &column);

// The first field of the first row as text ("" when there is no row).
bool readFirstValue(const QString &connection, const QString &sql, QString &value, ErrPair &err);

// Date of the data layer ("YYYY-MM-DD") from the user's short form and
// back; an empty text stays empty, an invalid one gives a null result.
QString isoFromUserDate(const QString &text, const QString &format, bool *ok);
QString userDateFromIso(const QString &iso, const QString &format);

} // namespace DVDArchivStore
