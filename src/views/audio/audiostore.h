#pragma once

#include "errlog/krondel.h"
#include "views/audio/audiorecord.h"

#include <QList>
#include <QStringList>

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
// lookups that got a new row; the record's lookup keys are set.
bool save(AudioRecord &rec, const PendingLookups &lookups, QList<AudioLookup> &inserted,
          ErrPair &err);

// The same without its own transaction (inside begin()/commit()).
bool write(AudioRecord &rec, const PendingLookups &lookups, QList<AudioLookup> &inserted,
           ErrPair &err);
bool begin(ErrPair &err);
bool commit(ErrPair &err);
void rollback();

// A new empty row (IsCD 0, ErfasstAm today); its key in strNewID.
bool create(QString &strNewID, ErrPair &err);

// Deletes the row and its audio lending history unless it is write-
// protected. blnDeleted tells whether the row went.
bool remove(const QString &strID, bool &blnDeleted, ErrPair &err);

// The key of the lookup row whose value equals the text (case ignored), or
// "" when there is none.
QString findLookup(AudioLookup kind, const QString &text, ErrPair &err);

// Whether a catalogued audio CD (IsCD set) has this TOC text.
bool isDiscCatalogued(const QString &strAudioCDToc, bool &found, ErrPair &err);
// One more than the highest numeric CD number above 0 of the lookup list,
// or 1 when there is none.
qint32 nextCDNumber();

} // namespace AudioStore
