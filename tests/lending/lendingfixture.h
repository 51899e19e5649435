#pragma once

// A catalogue made from the template with lendings of all three categories
// around a fixed "today" (2024-05-15): due yesterday, today and tomorrow;
// one audio CD lent track by track to two borrowers; a song whose title
// ends in "(Audio-CD)"; and closed lendings for the history.

#include "common/commonfixture.h"
#include "lending/verleihmanager.h"

namespace LendingData {

inline const QDate Today(2024, 5, 15);

// Borrowers.
enum { Anna = 1, Bernd = 2, OBrien = 3 };

inline QStringList statements()
{
    return {
        "INSERT INTO tblLeiher (ID, Person) VALUES (1, 'Anna'), (2, 'Bernd'), (3, 'O''Brien')",
        "INSERT INTO tblAlbum (ID, Album) VALUES (1, 'Blue Album'), (2, 'Green Album')",
        // Songs of the green album; song 20's title only looks like a CD.
        "INSERT INTO tblAudioMain (ID, Liedtitel, nAlbum, IsCD, AudioCDToc, nVerliehen) VALUES "
        "(1, 'Song A', 2, 0, NULL, 1), (20, 'Live (Audio-CD)', 2, 0, NULL, 2), "
        "(21, 'Other', 2, 0, NULL, 2)",
        // One disc: tracks 10 and 11 lent to Anna, 12 to Bernd, 13 at home.
        "INSERT INTO tblAudioMain (ID, Liedtitel, nAlbum, IsCD, AudioCDToc, nVerliehen) VALUES "
        "(10, 'Track 1', 1, -1, 'TOC-1', 1), (11, 'Track 2', 1, -1, 'TOC-1', 1), "
        "(12, 'Track 3', 1, -1, 'TOC-1', 2), (13, 'Track 4', 1, -1, 'TOC-1', NULL)",
        "INSERT INTO tblVideoMain (ID, Filmtitel, nVerliehen) VALUES (1, 'Film A', 2), "
        "(2, 'Film A', NULL)",
        "INSERT INTO tblDVDArchivMain (ID, Titel, ErfasstAm, nVerliehen) VALUES "
        "(1, 'DVD A', '2024-01-01', 3)",
        // Open lendings.
        "INSERT INTO tblLeihhistorie (ID, nLeiher, nGeliehen, Kategorie, Von, Bis, Zurück, "
        "Bemerkung) VALUES "
        "(1, 1, 1, 'Audio', '2024-05-01', '2024-05-14', 0, NULL), "
        "(2, 1, 10, 'Audio', '2024-05-01', '2024-05-15', 0, NULL), "
        "(3, 1, 11, 'Audio', '2024-05-01', '2024-05-15', 0, NULL), "
        "(4, 2, 12, 'Audio', '2024-05-02', '2024-05-15', 0, NULL), "
        "(5, 2, 20, 'Audio', '2024-05-01', '2024-05-15', 0, NULL), "
        "(6, 2, 21, 'Audio', '2024-05-01', '2024-05-16', 0, NULL), "
        "(7, 2, 1, 'Video', '2024-05-01', '2024-05-16', 0, NULL), "
        "(8, 3, 1, 'DVD-Archiv', '2024-05-01', '2024-05-14', 0, NULL)",
        // Closed lendings.
        "INSERT INTO tblLeihhistorie (ID, nLeiher, nGeliehen, Kategorie, Von, Bis, Zurück, "
        "Bemerkung) VALUES "
        "(20, 2, 1, 'Audio', '2024-03-01', '2024-03-10', -1, 'ok'), "
        "(21, 3, 1, 'Video', '2024-02-01', '2024-02-20', -1, 'Kratzer'), "
        "(22, 1, 2, 'Video', '2024-01-01', '2024-01-15', -1, ''), "
        "(23, 1, 1, 'DVD-Archiv', '2023-12-01', '2023-12-24', -1, 'Danke')",
    };
}

inline bool fill()
{
    LendingClock::setToday(Today);
    return CommonFixture::exec(g_conMainDB, statements());
}

// The entries' borrower marks, "category:ID=nVerliehen".
inline QStringList marks()
{
    QStringList out;
    for (const QString &r : CommonFixture::rows(
             g_conMainDB,
             QStringLiteral("SELECT 'Audio:' || ID || '=' || ifnull(nVerliehen, 'NULL') FROM "
                            "tblAudioMain UNION ALL SELECT 'Video:' || ID || '=' || "
                            "ifnull(nVerliehen, 'NULL') FROM tblVideoMain UNION ALL SELECT "
                            "'DVD-Archiv:' || ID || '=' || ifnull(nVerliehen, 'NULL') FROM "
                            "tblDVDArchivMain ORDER BY 1")))
        out << r;
    return out;
}

// Every lending row, "ID|nLeiher|nGeliehen|Kategorie|Von|Bis|Zurück|Bemerkung".
inline QStringList history()
{
    return CommonFixture::rows(g_conMainDB,
                               QStringLiteral("SELECT * FROM tblLeihhistorie ORDER BY ID"));
}

// The lending rows of the entries that are open.
inline QStringList openRows()
{
    return CommonFixture::rows(
        g_conMainDB, QStringLiteral("SELECT Kategorie || ':' || nGeliehen FROM tblLeihhistorie "
                                    "WHERE Zurück = 0 ORDER BY Kategorie, nGeliehen"));
}

// A write to this lending row fails from now on.
inline bool failWritesTo(int historyId)
{
    return CommonFixture::exec(
        g_conMainDB,
        {QStringLiteral("CREATE TRIGGER injected_failure BEFORE UPDATE ON tblLeihhistorie WHEN "
                        "OLD.ID = %1 BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
             .arg(historyId)});
}

} // namespace LendingData
