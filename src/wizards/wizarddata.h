#pragma once

#include "errlog/krondel.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// What the step dialogs read from the catalogue. The dialogs' widgets run no
// SQL themselves; they ask these functions.
namespace WizardData {

// One entry of a picture list: the row's key, its text and its icon (null
// when the row has none).
struct IconEntry
{
    qint32 id = 0;
    QString text;
    QImage icon;
};

// The rows of a lookup table with icons ("SELECT ID, <column> AS [Text] FROM
// <table> ORDER BY <column>"), in name order. A row whose icon is stored but
// is no picture is left out; one without icon is listed without. False with
// err filled when the list cannot be read (the rows read so far stay).
bool iconList(const QString &table, const QString &column, const QString &where,
              QList<IconEntry> &entries, ErrPair &err);

// The video media that are no audio media, the cover types and the cover
// categories, each with its icon.
bool videoMedia(QList<IconEntry> &entries, ErrPair &err);
bool coverTypes(QList<IconEntry> &entries, ErrPair &err);
bool coverCategories(QList<IconEntry> &entries, ErrPair &err);

// One entry of a plain list: key and text.
struct Entry
{
    qint32 id = 0;
    QString text;
};

// The ownership statuses in text order.
bool ownershipStatuses(QList<Entry> &entries, ErrPair &err);
// Cover categories and types by name, for the cover-link filters.
bool categoryNames(QList<Entry> &entries, ErrPair &err);
bool typeNames(QList<Entry> &entries, ErrPair &err);

// The covers the cover-link list offers: those with a name whose type and
// category have the given names (an empty name: any), and with unlinkedOnly
// only those that no audio, video or My-DVD entry links to; by name. The
// names are bound, the columns are the catalogue's display names.
bool linkableCovers(const QString &typeName, const QString &categoryName, bool unlinkedOnly,
                    QList<Entry> &entries, ErrPair &err);

// The displayed names of the visible grid columns of "Audio" or "Video", in
// alphabetical order (the batch update's sort list).
QStringList visibleColumns(const QString &module, ErrPair &err);

// The batch update's album list ordered by a sort column: the album-list
// statement of the mode (1 audio CDs, 2 digital albums, 3 both) with its
// closing part replaced by an ORDER BY on the column, which goes in as a
// quoted identifier. For the artist column the list's own artist column
// (with "Diverse" for albums of several artists) is used.
QString orderedAlbumList(int mode, int minDigitalTracks, const QString &sortColumn);

// An identifier in double quotes, inner quotes doubled.
QString quotedIdentifier(const QString &name);

} // namespace WizardData
