#pragma once

#include "views/datamark.h"
#include "views/lookuplinks.h"

#include <QByteArray>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The single-valued lookup fields of a video entry, by their column.
enum class VideoLookup {
    Jahr,
    VideoCodec,
    Aufloesung,
    TVNorm,
    FrameRate,
    AudioCodec,
    Frequenz,
    AudioBitrate,
    RegionalCode,
    DVDTyp,
    FSK,
    Genre,
    Medium,
    Quelle,
    Verpackung,
    Status,
    Verliehen,
    Standort,
    Count
};
constexpr int VideoLookupCount = int(VideoLookup::Count);

struct VideoLookupDef
{
    const char *column;      // column of tblVideoMain
    const char *table;       // lookup table
    const char *valueColumn; // its value column
    const char *listSql;     // the statement of the lookup list
    bool editable;           // typed text becomes a new row when saving
    int maxLen;              // the cut of a new text; 0: as typed
    const char *bidirection; // key of BidirectionUsed for lists other views share, or null
};
const VideoLookupDef &videoLookupDef(VideoLookup kind);

// The many-valued fields, in the order of their link tables.
enum class VideoList {
    Bildformat,
    Tonformat,
    Sprache,
    Untertitel,
    Schauspieler,
    Land,
    Firma,
    Regie,
    Drehbuch,
    Count
};
constexpr int VideoListCount = int(VideoList::Count);
const LookupLinks::LinkTable &videoListDef(VideoList list);
// The statement of a many-valued field's lookup list.
QString videoListSql(VideoList list);

// One row of tblVideoMain as the video view holds it, with the links of its
// many-valued fields. Lookup keys are texts, "" standing for NULL.
struct VideoRecord
{
    QString ID;
    QString Dateiname;
    QString Dateipfad;
    qint32 Dateigrösse = 0; // kilobytes
    QString Filmtitel;
    QString Originaltitel;
    qint32 Filmlänge = 0; // seconds
    qint32 Datenrate = 0;
    QString Filminhalt;
    QString Extras;
    quint8 Bewertung = 0;
    QString Bemerkung;
    bool IsDVD = false;
    quint8 Bildqualität = 0;
    quint8 Tonqualität = 0;
    quint8 CDAnzahl = 0;
    QString MediumName;
    quint8 Kanäle = 0;
    QByteArray MiniCover;
    QString nCover;
    qint32 FilmNr = 0;
    QString InfoLink;
    quint8 BewertungExtras = 0;
    bool Indiziert = false;
    bool Schreibgeschützt = false;
    QString ErfasstAm;
    QString EAN;
    QString DVDVÖ; // "YYYY-MM-DD" or "" (NULL)
    QString Trailer;
    QString lookup[VideoLookupCount];
    // The linked values of each many-valued field.
    QList<LookupLinks::LinkValue> links[VideoListCount];

    // Name of the linked cover ("" when none or when the cover is gone).
    QString CoverName;

    // The row as the load read it (empty for a record that was not read).
    // A save writes only the columns whose values differ from what this row
    // reads as, so that a column the user did not change keeps its stored
    // value, a NULL or a value of another form included.
    QSqlRecord asRead;
    // The catalogue's mark before that read, and after each save of the
    // record that found it standing.
    DataMark asReadMark;
};
