#pragma once

#include "errlog/krondel.h"
#include "views/dvdarchive/dvdarchiverecord.h"
#include "views/storesupport.h"

#include <QString>
#include <QStringList>

#include <functional>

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
// alsoInTransaction (the pending lending) runs after the row was written,
// with the borrower's ID ("" for none), inside the same transaction. Only
// the columns whose values differ from the entry's asRead are written (all
// of them when it is empty), and asRead takes what was written. others,
// when given (a save of the panel), weighs them against what another
// program wrote since that read (StoreSupport::weighOtherChanges).
using AlsoInTransaction = std::function<bool(const QString &strIDLeiher, ErrPair &err)>;
bool save(const QString &connection, DVDArchivEntry &entry, ErrPair &err,
          const AlsoInTransaction &alsoInTransaction = {},
          StoreSupport::OtherChanges *others = nullptr);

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

// ---- the runs over selected rows and the preview cover (on the main
// ---- catalogue; the caller's transaction wraps each entry)

// Deletes a My-DVD entry and its lending records, unless it is write-
// protected; removed tells whether the row went.
bool remove(const QString &connection, const QString &strID, bool &removed, ErrPair &err);
// nVerliehen of the entry: the borrower's ID, or NULL for "".
bool setBorrower(const QString &connection, const QString &strID, const QString &strIDLeiher,
                 ErrPair &err);
// nCover of an entry that is not write-protected: the cover's ID, or NULL.
bool setCoverLink(const QString &connection, const QString &strID, const QString &strCoverID,
                  ErrPair &err);
// The borrower's ID by name (letter case ignored), added when missing.
bool borrowerID(const QString &connection, const QString &strPerson, QString &strIDLeiher,
                ErrPair &err);
// The dates of the entry's open lending ("YYYY-MM-DD"); empty when none.
bool openLending(const QString &connection, const QString &strID, QString &von, QString &bis,
                 ErrPair &err);
// The preview cover of an entry that is not write-protected: NULL.
bool clearPreviewCover(const QString &connection, const QString &strID, ErrPair &err);

} // namespace DVDArchivStore
