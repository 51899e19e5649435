#pragma once

// A main catalogue of the real layout with a handful of audio entries and
// their lookups, opened as the program's connections, for the grid and the
// audio view; the program's private data folder (where tag writes keep the
// record of their copies) in the fixture's temporary folder.

#include "common/commonfixture.h"
#include "platform/appfolders.h"

class AudioFixture : public CommonFixture
{
public:
    AudioFixture() { AppFolders::setCommonDataRoot(dir.filePath(QStringLiteral("data"))); }
    ~AudioFixture() { AppFolders::setCommonDataRoot(QString()); }

    bool seed()
    {
        if (!openCatalogue())
            return false;
        return exec(
            g_conMainDB,
            {"INSERT INTO tblInterpret (ID, Interpret) VALUES (901, 'Abba'), (902, 'Beatles'), "
             "(903, 'Cure')",
             "INSERT INTO tblAlbum (ID, Album) VALUES (901, 'Arrival'), (902, 'Help')",
             "INSERT INTO tblAudioGenre (ID, AudioGenre) VALUES (901, 'Pop'), (902, 'Rock')",
             "INSERT INTO tblJahr (ID, Jahr) VALUES (901, '1976'), (902, '1965')",
             "INSERT INTO tblLeiher (ID, Person) VALUES (901, 'Anna')",
             "INSERT INTO tblAudioMain (ID, Dateiname, Liedtitel, Liedlänge, nInterpret, "
             "nAlbum, nGenre, nJahr, IsCD, Schreibgeschützt, Bemerkung, SongNr) VALUES "
             "(1, 'a.mp3', 'Dancing Queen', 231, 901, 901, 901, 901, 0, 0, 'eins', 3), "
             "(2, 'b.mp3', 'Yesterday', 125, 902, 902, 902, 902, 0, 0, 'zwei', NULL), "
             "(3, 'c.mp3', 'Boys', 150, 903, NULL, 902, NULL, 0, -1, 'drei', NULL), "
             "(4, 'd.mp3', 'Help!', 140, 902, 902, 902, 902, 0, 0, 'vier', NULL)",
             "INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Zurück) VALUES "
             "(901, 3, 'Audio', 0), (901, 1, 'Video', 0), (901, 2, 'Audio', 0)"});
    }

    QString cell(const QString &sql) const
    {
        const QStringList r = rows(g_conMainDB, sql);
        return r.isEmpty() ? QStringLiteral("<none>") : r.first();
    }
};
