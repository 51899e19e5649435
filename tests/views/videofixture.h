#pragma once

// A main catalogue of the real layout with a handful of video entries, their
// lookups and links, opened as the program's connections, for the video
// view and its data object.

#include "common/commonfixture.h"

class VideoFixture : public CommonFixture
{
public:
    // 1 Alien: DVD, two actors, German and English, English subtitles.
    // 2 Brazil: AVI file on the hard disk, one actor.
    // 3 Casablanca: write-protected video tape.
    // 4 Dune: nothing but its title, every other column NULL.
    bool seed()
    {
        if (!openCatalogue())
            return false;
        return exec(
            g_conMainDB,
            {"INSERT INTO tblSchauspieler (ID, Schauspieler) VALUES (901, 'Sigourney Weaver'), "
             "(902, 'Tom Skerritt'), (903, 'Jonathan Pryce')",
             "INSERT INTO tblVideoGenre (ID, VideoGenre) VALUES (901, 'Weltraumhorror'), (902, 'Ärztedrama')",
             "INSERT INTO tblJahr (ID, Jahr) VALUES (901, 1979)",
             "INSERT INTO tblLeiher (ID, Person) VALUES (901, 'Anna')",
             "INSERT INTO tblVideoMain (ID, Filmtitel, Dateiname, Dateipfad, Filmlänge, nMedium, "
             "nQuelle, nVideoGenre, nJahr, Schreibgeschützt, IsDVD, Indiziert, FilmNr, Bemerkung) "
             "VALUES "
             "(1, 'Alien', '', '', 7020, (SELECT ID FROM tblMedium WHERE Medium = 'DVD'), NULL, "
             "901, 901, 0, -1, 0, 7, 'eins'), "
             "(2, 'Brazil', 'brazil.avi', '/nowhere/brazil.avi', 8520, "
             "(SELECT ID FROM tblMedium WHERE Medium = 'AVI'), "
             "(SELECT ID FROM tblQuelle WHERE Quelle = 'Festplatte'), 902, NULL, 0, 0, 0, 8, "
             "'zwei'), "
             "(3, 'Casablanca', '', '', 6120, (SELECT ID FROM tblMedium WHERE Medium = 'Video'), "
             "NULL, 902, NULL, -1, 0, 0, 9, 'drei')",
             "INSERT INTO tblVideoMain (ID, Filmtitel) VALUES (4, 'Dune')",
             "INSERT INTO tblVideoSchauspieler (IDVideo, IDSchauspieler) VALUES (1, 901), "
             "(1, 902), (2, 903), (3, 901)",
             "INSERT INTO tblVideoSprache (IDVideo, IDSprache) SELECT 1, ID FROM tblSprache "
             "WHERE Sprache IN ('Deutsch', 'Englisch')",
             "INSERT INTO tblVideoUntertitel (IDVideo, IDUntertitel) SELECT 1, ID FROM tblSprache "
             "WHERE Sprache = 'Englisch'",
             "INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Zurück) VALUES "
             "(901, 2, 'Video', 0), (901, 2, 'Audio', 0)"});
    }

    QString cell(const QString &sql) const
    {
        const QStringList r = rows(g_conMainDB, sql);
        return r.isEmpty() ? QStringLiteral("<none>") : r.first();
    }

    // Every row of the tables an entry touches, to compare a file before and
    // after a failed write.
    QStringList snapshot() const
    {
        QStringList out;
        for (const char *t :
             {"tblVideoMain", "tblSchauspieler", "tblVideoSchauspieler", "tblSprache",
              "tblVideoSprache", "tblVideoUntertitel", "tblVideoGenre", "tblStudio",
              "tblVideoStudio", "tblJahr", "tblLeihhistorie"})
            out << rows(g_conMainDB, QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2")
                                         .arg(QString::fromLatin1(t)));
        return out;
    }
};
