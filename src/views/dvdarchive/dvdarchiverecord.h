#pragma once

#include <QByteArray>
#include <QSqlRecord>
#include <QString>

// One disc as the view loads it: the columns the archive and My DVDs share,
// and the user data that only My DVDs have. Texts of NULL columns are empty,
// numbers 0; dates are kept in the stored ISO form.
struct DVDArchivEntry
{
    qint32 lngID = 0;
    QString strTitel;
    QString strOriginaltitel;
    QString strFSK;
    qint32 lngLänge = 0;
    QString strRegie;
    QString strSchauspieler;
    QString strGenre;
    QString strLand;
    QString strJahr;
    QString strEAN;
    QString strDVDVö;
    QString strStudio;
    QString strBildformate;
    QString strTonformate;
    QString strSprachen;
    QString strUntertitel;
    QString strExtras;
    bool blnIndiziert = false;
    QString strDVDTyp;
    qint32 bytDVDAnzahl = 0;
    QString strRegionalcode;
    QString strVerpackung;
    QString strInfoLink;
    QString strInhalt;
    QString strMedium;
    bool blnMultiBox = false;
    QByteArray bytCover;

    // My DVDs only.
    qint32 lngFilmNr = 0;
    QString strBemerkung;
    qint32 bytBewertung = 0;
    qint32 bytBildqualität = 0;
    qint32 bytTonqualität = 0;
    qint32 bytBewertungExtras = 0;
    bool blnSchreibgeschützt = false;
    QString strErfasstAm;
    QString strStandort;    // the location's text
    QString strBesitzstatus; // the ownership status's text
    QString strVerliehen;   // the borrower's name
    QString strCoverID;
    QString strCoverName;
    QString strTrailer;
    // My DVDs: the row as loaded, with the texts of its lookups; a save
    // writes only the columns whose values differ from it.
    QSqlRecord asRead;
};
