#pragma once

#include "errlog/krondel.h"

#include <QByteArray>
#include <QString>

// The offline DVD database: the DVD-archive file, opened read-only for each
// statement, answering searches and film requests in the German service's
// shape, handing out stored cover pictures and building the HTML detail page
// of a DVD. An object lives for one call of its creator.
class OfflineBrenvik
{
public:
    // The values of one archive row (tblDVDArchivMain, positions 0 to 27).
    struct ArchivDVD
    {
        qint32 ID = 0;
        QString Titel, Originaltitel, FSK;
        qint32 Länge = 0;
        QString Regie, Schauspieler, Genre, Land, Jahr, EAN, DVDVö, Studio, Bildformate, Tonformate,
            Sprachen, Untertitel, Extras;
        bool Indiziert = false;
        QString DVDTyp;
        quint8 DVDAnzahl = 0;
        QString Regionalcode, Verpackung, InfoLink, Inhalt;
        QString Cover; // the ID in decimal when a picture is stored, else ""
        bool MultiBox = false;
        QString Medium;
    };

    // Up to 50 rows (and their ties) whose title, original title or EAN
    // contains the text, in title order, restricted to the medium unless it
    // is "ALL" (any case); with an ID other than -1 that row alone. "%" and
    // "_" in the text act as wildcards. "" when nothing matches or on failure.
    QString SearchDVD(const QString &strSearch4TitleOrEAN, qint32 lngSearch4ID = -1,
                      const QString &strMedium = QStringLiteral("DVD"));
    // The film answer of one row, "" on failure.
    QString GetDVD(qint32 lngDVDID);
    // The stored picture as stored; empty when there is none.
    QByteArray GetDVDCover(qint32 lngDVDID);
    // Fills the detail template for the row and returns the working copy's
    // path; "" when the page could not be built.
    QString GetDVDDetailView(qint32 lngDVDID);

    const ArchivDVD &currentRecord() const { return m_record; }

    // Used by the writers and by tests.
    static QString FixSeperatorFormat(const QString &text);
    static QString ReplaceSpecialCharacters(const QString &text);
    static QString htmlEscape(const QString &text);

private:
    bool GetDVDData(qint32 id, ErrPair &err);

    ArchivDVD m_record;
};
