#pragma once

#include "views/datamark.h"

#include <QByteArray>
#include <QSqlRecord>
#include <QString>
#include <QtGlobal>

// One row of tblAudioMain as the audio view holds it. Keys of lookup rows
// are texts, "" standing for NULL.
struct AudioRecord
{
    QString ID;
    QString Dateiname;
    QString Dateipfad;
    qint32 Dateigrösse = 0; // kilobytes
    QString Liedtitel;
    qint32 Liedlänge = 0; // seconds
    quint8 Kanäle = 0;
    QString nVerliehen;
    quint8 Bewertung = 0;
    bool IsCD = false;
    QString AudioCDToc;
    QString MediumName;
    QString nInterpret;
    QString nAlbum;
    QString nGenre;
    QString nJahr;
    QString nCodec;
    QString nFrequenz;
    QString nBitDatenrate;
    QString nMedium;
    QString nQuelle;
    QString nCover;
    QString nCDNr;
    qint16 SongNr = 0;
    quint8 Tonqualität = 0;
    QString Bemerkung;
    bool Schreibgeschützt = false;
    QString ErfasstAm;
    QString EAN;
    QString nStandort;
    QByteArray Vorschaucover;
    // Vorschaucover is written by the entry's next save rather than on its
    // own: a picture read from a file's tag is stored with the entry in one
    // write, so a large picture is not written twice.
    bool VorschaucoverWithSave = false;

    // Name of the linked cover ("" when none or when the cover is gone).
    QString CoverName;

    // The row as the load read it (empty for a record that was not read).
    // A save writes only the columns whose values differ from what this row
    // reads as, so that a column the user did not change keeps its stored
    // value, a NULL or a value of another form included; a record that was
    // not read writes every column.
    QSqlRecord asRead;
    // The catalogue's mark before that read, and after each save of the
    // record that found it standing.
    DataMark asReadMark;
};

// The editable lookup fields whose typed text becomes a row of their
// lookup table when it is new.
enum class AudioLookup { Bitrate, Album, Interpret, Genre, Jahr, CDNr, Standort, Verliehen };

struct AudioLookupDef
{
    AudioLookup kind;
    const char *table;
    const char *column;
    const char *listSql;
    int maxLen;              // the cut of a new text; 0: as typed
    const char *bidirection; // key of BidirectionUsed, or null
};

const AudioLookupDef &audioLookupDef(AudioLookup kind);
