#pragma once

#include "views/storesupport.h"

#include "errlog/krondel.h"
#include "views/audio/audiorecord.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

// The audio view's data object: every statement of the view's entry
// editing runs here, on the main catalogue, with user text bound.
namespace AudioStore {

// The value of an editable lookup field: the key of the chosen row, or a
// typed text that is looked up (letter case ignored) and added when new.
struct LookupText
{
    QString id;
    QString text;
};

struct PendingLookups
{
    LookupText values[8]; // by AudioLookup
    bool used[8] = {};
};

// Reads the row; false (err filled) when it cannot be read or is gone.
bool load(const QString &strID, AudioRecord &rec, ErrPair &err);

// Writes the record's columns and, first, the new lookup values, in one
// transaction (nothing is written when a step fails). inserted receives the
// lookups that got a new row; the record's lookup keys are set. Only the
// columns whose values differ from the record's asRead are written. others,
// when given (a save of the panel), weighs them against what another
// program wrote since that read (StoreSupport::weighOtherChanges).
bool save(AudioRecord &rec, const PendingLookups &lookups, QList<AudioLookup> &inserted,
          ErrPair &err, StoreSupport::OtherChanges *others = nullptr);

// The same without its own transaction (inside begin()/commit()).
bool write(AudioRecord &rec, const PendingLookups &lookups, QList<AudioLookup> &inserted,
           ErrPair &err, StoreSupport::OtherChanges *others = nullptr);
bool begin(ErrPair &err);
bool commit(ErrPair &err);
void rollback();

// A new empty row (IsCD 0, ErfasstAm today); its key in strNewID, and the
// row as written in created when given.
bool create(QString &strNewID, ErrPair &err, AudioRecord *created = nullptr);

// While one exists, many entries are made and written in one go (the
// automatic adding, files dropped on the grid): each lookup table is read
// once into a map by its case-folded text, since no index serves the
// case-blind comparison of a typed value. Nothing but these writes may
// change the lookup tables meanwhile. Scopes do not nest; a second one is a
// no-op.
class BulkScope
{
public:
    BulkScope();
    ~BulkScope();
    BulkScope(const BulkScope &) = delete;
    BulkScope &operator=(const BulkScope &) = delete;

private:
    bool m_owner = false;
};

// Deletes the row and its audio lending history unless it is write-
// protected. blnDeleted tells whether the row went; a row that is gone
// fails with StoreSupport::EntryGone.
bool remove(const QString &strID, bool &blnDeleted, ErrPair &err);

// The key of the lookup row for the text (letter case ignored), added when
// there is none; blnAdded tells which.
bool ensureLookup(AudioLookup kind, const QString &text, QString &strID, bool &blnAdded,
                  ErrPair &err);

// The key of the lookup row whose value equals the text (case ignored), or
// "" when there is none.
QString findLookup(AudioLookup kind, const QString &text, ErrPair &err);

// The preview picture of a row (the file's bytes unchanged); a null array
// stores NULL. clearPreviewCover spares write-protected rows.
bool setPreviewCover(const QString &strID, const QByteArray &bytes, ErrPair &err);
bool clearPreviewCover(const QString &strID, ErrPair &err);

// The cover link of a row that is not write-protected; "" removes it.
bool setCoverLink(const QString &strID, const QString &strCoverID, ErrPair &err);

// The borrower of a row ("" none); write-protected rows too. A row that is
// gone fails with StoreSupport::EntryGone.
bool setBorrower(const QString &strID, const QString &strBorrowerID, ErrPair &err);

// Empties the CD numbers of all entries, or of those that
// the filter (criteria on AudioMain, values bound) lets through, and
// deletes the CD-number rows no entry uses any more; one transaction.
bool resetCDNumbers(const QString &strIDFilterSql, const QVariantList &values, ErrPair &err);

// Whether a catalogued audio CD (IsCD set) has this TOC text.
bool isDiscCatalogued(const QString &strAudioCDToc, bool &found, ErrPair &err);
// One more than the highest numeric CD number above 0 of the lookup list,
// or 1 when there is none.
qint32 nextCDNumber();

} // namespace AudioStore
