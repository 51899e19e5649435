#pragma once

#include "views/storesupport.h"

#include "errlog/krondel.h"
#include "views/video/videorecord.h"

#include <QList>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>
#include <functional>

// The video view's data object: every statement of the view's entry
// editing runs here, on the main catalogue, with user text bound.
namespace VideoStore {

// A single-valued lookup field as the panel leaves it: the key of the
// chosen row, or a typed text that is looked up (letter case ignored) and
// added when new.
struct LookupText
{
    QString id;
    QString text;
};

struct PendingLookups
{
    LookupText values[VideoLookupCount];
    bool used[VideoLookupCount] = {};
};

// What a save added to lookup tables, for reloading their lists.
struct Inserted
{
    QList<VideoLookup> lookups;
    QList<VideoList> lists;
};

// Reads the row and the links of its nine many-valued fields. Nothing of
// the record changes unless everything was read.
bool load(const QString &strID, VideoRecord &rec, ErrPair &err);
// A row as loadForChange read it, for a save in the same transaction to
// compare with: the row, and the values a save would bind for the record
// read from it (so that the save need not read the record from the row
// again).
struct StoredRow
{
    QSqlRecord row;
    QVariantList values;
    quint64 shape = 0; // StoreSupport::readEntryRow's number of the row's fields
};

// What a change of many entries reads of each (a multi-change): the row
// and the links of the lists given, without the cover's name and without
// the preview cover's bytes (the record's MiniCover stays empty, and a save
// of the record leaves the stored one as it is; a new one given is
// written); the other lists stay empty, and a save of the record leaves
// their links as they are. stored takes the row's values as read, for a
// save in the same transaction to compare with. Nothing of the record
// changes unless everything was read. written, when given, names the
// columns the change may write: of the others only those it reads besides
// are read (the key, the title and file its messages name, the write
// protection, the borrower a lending goes to); the rest read as NULL, as
// the preview cover does, so that the save finds them unchanged and leaves
// them as stored (reading them cost a run as much as the engine's seek).
bool loadForChange(const QString &strID, const QList<VideoList> &lists, VideoRecord &rec,
                   StoredRow &stored, ErrPair &err, const QStringList *written = nullptr);
// Marks columns of the record as found (by a file's analysis): the next
// save writes them even where their values read as the stored ones, so that
// a 0 found (no sound track) replaces a NULL.
void markFound(VideoRecord &rec, const QStringList &columns);
// The entry's file and the key of its source (a delete with files reads
// no more of it).
bool fileOf(const QString &strID, QString &strPath, QString &strSourceID, ErrPair &err);
// The statement fileOf runs, the key its one value.
QString fileOfSql();

// Writes the row, the new lookup values and the changed links in one
// transaction; loadedLinks are the IDs each list was loaded with. also runs
// last inside the same transaction (the pending lending). A failed step
// rolls everything back. The record's lookup and link keys are set. Only
// the columns the record changed are written: those whose values differ
// from what the row as read reads as (a NULL that reads as 0 stays NULL).
// That row is stored when given (the row as read in the transaction the
// save runs in, loadForChange), else the record's asRead, else the save
// reads it; the record's asRead then holds what is stored. others, when
// given (a save of the panel), weighs the columns the save changes against
// what another program wrote since that read (StoreSupport::weighOtherChanges).
using AlsoInTransaction = std::function<bool(const VideoRecord &rec, ErrPair &err)>;
bool save(VideoRecord &rec, const PendingLookups &lookups,
          const QStringList (&loadedLinks)[VideoListCount], Inserted &inserted, ErrPair &err,
          const AlsoInTransaction &also = {}, const StoredRow *stored = nullptr,
          StoreSupport::OtherChanges *others = nullptr);

// Deletes the entry, its links and its lending history in one transaction
// unless it is write-protected; deleted tells whether the row went. An
// entry that is gone fails with StoreSupport::EntryGone.
bool remove(const QString &strID, bool &deleted, ErrPair &err);

// --- new entries and the runs over selected entries

// Inserts a new entry with its capture date (today) and, when 0 or more,
// its medium and ownership status, in one transaction; strNewID is its key.
bool create(qint32 intMedium, qint32 intBesitzstatus, QString &strNewID, ErrPair &err);
// The key in the catalogue's medium list of the medium of an entry of the
// DVD archive file (an HD DVD, a Blu-ray Disc), -1 when the entry, its
// medium or the medium in the list is not found.
qint32 archiveDiscMedium(const QString &archiveFile, qint32 archiveID);
// The highest film number plus one, 1 in a catalogue without one.
bool nextFilmNumber(qint32 &lngNumber, ErrPair &err);
// The key of the borrower of that name, added when new.
bool ensureBorrower(const QString &strPerson, QString &strID, bool &blnAdded, ErrPair &err);
// Sets (or with "" clears) the entry's borrower; write-protected entries
// too. An entry that is gone fails with StoreSupport::EntryGone.
bool setBorrower(const QString &strID, const QString &strBorrowerID, ErrPair &err);
// Sets (or with "" clears) the entry's cover link unless it is
// write-protected; changed tells whether the row took it.
bool setCoverLink(const QString &strID, const QString &strCoverID, bool &blnChanged, ErrPair &err);

} // namespace VideoStore
