#pragma once

#include "errlog/krondel.h"
#include "views/storesupport.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>

// One cover entry as the panel shows it.
struct CoverEntry
{
    QString id;
    QString name;
    QImage front, back, inlay;
    QString frontType, backType, inlayType;
    double frontSize = 0, backSize = 0, inlaySize = 0;
    QVariant typId;       // tblCoverTyp.ID or null
    QVariant kategorieId; // tblCoverKategorie.ID or null
    bool schreibgeschuetzt = false;
    // Name, write protection, type and category as loaded, in the form a
    // save binds them; a save writes only those that differ.
    QVariantList asRead;
};

// One disc image of an entry.
struct DiscImage
{
    QString cdid;
    QString type;
    QString size; // KB as text
    QImage picture;
};

// The entries that link a cover, of the first category in the order
// Audio, DVDArchiv, Video.
struct CoverLinks
{
    QString kategorie;
    QStringList ids;
};

// What a bulk delete changed in the other categories.
struct LinkChanges
{
    bool audio = false;
    bool video = false;
    bool myDvd = false;
};

// The cover view's data object: every statement of the view runs here, on
// the main catalogue, with values bound. Pictures travel as bytes and are
// decoded in memory.
namespace CoverStore {

// Reads the row and its pictures; false (err filled) when it is gone.
bool load(const QString &strID, CoverEntry &entry, ErrPair &err);
// The disc images of the entry in the order they were added.
bool discs(const QString &strID, QList<DiscImage> &list, ErrPair &err);

// Writes name, write protection, type and category of the entry, those of
// them that differ from its asRead (all when it is empty), in one
// transaction; asRead takes what was written. others, when given (a save of
// the panel), weighs them against what another program wrote since that
// read (StoreSupport::weighOtherChanges).
bool save(CoverEntry &entry, ErrPair &err, StoreSupport::OtherChanges *others = nullptr);

// Stores a side's bytes with its type and size in one statement; a write-
// protected entry is left as it is (written false then).
bool storeSide(const QString &strID, const QString &side, const QByteArray &bytes,
               const QString &fileType, double size, bool &written, ErrPair &err);
// A new disc image: bytes, type and size in one insert (not for a write-
// protected entry); its key in cdid.
bool addDisc(const QString &strID, const QByteArray &bytes, const QString &fileType, double size,
             QString &cdid, ErrPair &err);
// Empties a side (the column comes from the fixed list of sides) or deletes
// a disc image; write-protected entries are spared.
bool deleteSide(const QString &strID, const QString &side, ErrPair &err);
bool deleteDisc(const QString &strID, const QString &cdid, ErrPair &err);

// The stored bytes of a side or a disc image (null when none).
bool sideBytes(const QString &strID, const QString &side, QByteArray &bytes, ErrPair &err);
bool discBytes(const QString &cdid, QByteArray &bytes, ErrPair &err);

// A new entry with its final name, type and category (0 or less: none);
// its key in strNewID.
bool create(const QString &name, qint32 typId, qint32 kategorieId, QString &strNewID,
            ErrPair &err);

// Deletes one entry unless it is write-protected: the links of the audio,
// video and My-DVD entries, its disc images and the row, in one
// transaction. changes receives what was changed; deleted whether the row
// went.
bool remove(const QString &strID, LinkChanges &changes, bool &deleted, ErrPair &err);

// The entries that use the cover.
bool links(const QString &strID, CoverLinks &result, ErrPair &err);

} // namespace CoverStore
