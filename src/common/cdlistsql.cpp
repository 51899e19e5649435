/*
 * Composes the SQL of the album lists as text; nothing is executed here. InitSQLStatements fills
 * the shared template strings from the current display names, and the two list functions call it,
 * then replace the "$" placeholders in copies of the templates. Because each call rewrites these
 * shared strings, calls belong on one thread at a time. ModifyCDNrOrderClause stands apart and
 * only rewrites a sort text that is handed in.
 */
#include "common/cdlistsql.h"

#include "common/columnabstractionlayer.h"
#include "common/directreads.h"
#include "common/usersettingsaccess.h"
#include "db/sqlitelayer.h"
#include "platform/services.h"

namespace {

QString mstrCDListeAudioCD;
QString mstrCDListeDigital;
QString mstrCDListeAudioCDAndDigital;
QString mstrCDListeDigitalUngrouped;

QString D(const QString &native)
{
    return VirtualColumnName(native, QStringLiteral("Audio"));
}

// Jet grouped, joined and sorted album names without regard to case.
QString nocase(const QString &expression)
{
    // The collation applies to this one expression, so every GROUP BY, ORDER BY or comparison term
    // that should ignore case has to be wrapped separately.
    return expression + QStringLiteral(" COLLATE ") + SqliteLayer::CollationName;
}

// The grouped list; groupTail follows the album and CD-flag columns of the
// GROUP BY, havingFlag is the condition on the CD flag.
QString groupedList(const QString &groupTail, const QString &havingFlag)
{
    const QString album = D(QStringLiteral("Album"));
    const QString interpret = D(QStringLiteral("Interpret"));
    const QString istCd = D(QStringLiteral("IstCD"));
    // This text ends up between single quotes in the statement, so its apostrophes have to be
    // masked first.
    const QString diverse = MaskApostrophe4SQL(GetString(854, QStringLiteral("Diverse")));
    // AudioMain_Grouped picks one track ID per album, and joining it back to AudioMain gives that
    // track's full row as qAlbumSong. qAlbumInterpretBase holds one row per album and artist, so
    // counting its rows per album gives NumInterprets. An album with tracks by "Abba", "ABBA" and
    // "Queen" has two such rows, and 2 > 1 selects the text for several artists. The artist count
    // has no CD-flag condition: CD and file tracks with the same album name are counted together.
    return QStringLiteral(" (SELECT qAlbumSong.*, IIF(NumInterprets > 1, '") + diverse +
           QStringLiteral("', qAlbumSong.") + interpret + QStringLiteral(") AS ") + interpret +
           QStringLiteral(
               "x FROM (SELECT * FROM AudioMain INNER JOIN (SELECT First(AudioMain.ID) AS "
               "[IDx] FROM tblAudioMain INNER JOIN AudioMain ON tblAudioMain.ID = "
               "AudioMain.ID GROUP BY ") +
           nocase(QStringLiteral("AudioMain.") + album) + QStringLiteral(", AudioMain.") + istCd +
           groupTail + QStringLiteral(" HAVING AudioMain.") + istCd + havingFlag +
           QStringLiteral(" AND AudioMain.") + album + QStringLiteral(" <> '' AND AudioMain.") +
           album +
           QStringLiteral(
               " IS NOT NULL) AS AudioMain_Grouped ON AudioMain.ID=AudioMain_Grouped.IDx "
               "ORDER BY ") +
           nocase(QLatin1Char('[') + album + QLatin1Char(']')) +
           QStringLiteral(") AS qAlbumSong INNER JOIN (SELECT ") + album +
           QStringLiteral(", Count(qAlbumInterpretBase.") + interpret +
           QStringLiteral(") AS NumInterprets FROM (SELECT AudioMain.") + album +
           QStringLiteral(", AudioMain.") + interpret +
           QStringLiteral(" FROM AudioMain GROUP BY ") +
           nocase(QStringLiteral("AudioMain.") + album) + QStringLiteral(", ") +
           nocase(QStringLiteral("AudioMain.") + interpret) +
           QStringLiteral(") AS qAlbumInterpretBase GROUP BY ") +
           nocase(QStringLiteral("qAlbumInterpretBase.") + album) +
           QStringLiteral(") AS qAlbumInterpret ON qAlbumInterpret.") + album +
           QStringLiteral(" = ") + nocase(QStringLiteral("qAlbumSong.") + album) +
           QStringLiteral(") ");
}

QString minimumText(int intMinDigitalTracks)
{
    // Only -1 stands for the user setting. Other numbers pass through unchanged, so 0 lets every
    // named digital album qualify.
    const int minimum = intMinDigitalTracks == -1
                            ? UserSettingsAccess::instance().AudioOutputMinDigitalTracksPerAlbum()
                            : intMinDigitalTracks;
    return QString::number(minimum);
}

const QString MinPlaceholder = QStringLiteral("$MinDigitalTracks");

} // namespace

void InitSQLStatements()
{
    const QString album = D(QStringLiteral("Album"));
    const QString istCd = D(QStringLiteral("IstCD"));
    // Grouping by the table of contents as well keeps two discs with the same album name as two
    // rows.
    mstrCDListeAudioCD =
        groupedList(QStringLiteral(", tblAudioMain.AudioCDToc"), QStringLiteral("=-1"));
    // The minimum stays a placeholder because it may differ from call to call; a minimum of 5
    // later turns this into "COUNT(*) >= 5".
    mstrCDListeDigital =
        groupedList(QString(), QStringLiteral("=0 AND COUNT(*) >= ") + MinPlaceholder);
    // UNION needs the same columns on both sides, which holds because both lists come from
    // groupedList. A change to the columns of one list has to reach the other too.
    mstrCDListeAudioCDAndDigital = QStringLiteral(
        " (SELECT * FROM $qryCDListeAudioCD UNION SELECT * FROM $qryCDListeDigital) ");
    // The inner query finds the qualifying album names, and the outer condition brings back their
    // tracks: an album of 12 file tracks with a minimum of 5 gives 12 rows with the same IDx. The
    // "x" suffix keeps the inner album column apart from the one in AudioMain. IstCD is tested
    // again outside, since CD tracks may have the same album name.
    mstrCDListeDigitalUngrouped =
        QStringLiteral(
            " (SELECT * FROM AudioMain, (SELECT First(AudioMain.ID) AS [IDx], AudioMain.") +
        album + QStringLiteral(" AS [") + album +
        QStringLiteral(
            "x] FROM tblAudioMain INNER JOIN AudioMain ON tblAudioMain.ID = AudioMain.ID "
            "GROUP BY ") +
        nocase(QStringLiteral("AudioMain.") + album) + QStringLiteral(", AudioMain.") + istCd +
        QStringLiteral(" HAVING AudioMain.") + istCd + QStringLiteral("=0 AND COUNT(*) >= ") +
        MinPlaceholder + QStringLiteral(" AND AudioMain.") + album +
        QStringLiteral(" <> '' AND AudioMain.") + album +
        QStringLiteral(" IS NOT NULL) AS AudioMain_Grouped Where AudioMain.") + album +
        QStringLiteral(" = ") +
        nocase(QStringLiteral("AudioMain_Grouped.") + album + QLatin1Char('x')) +
        QStringLiteral(" And AudioMain.") + istCd + QStringLiteral(" = 0 ORDER BY ") +
        nocase(album) + QStringLiteral(", ") + D(QStringLiteral("SongNr")) + QStringLiteral(") ");
}

QString qryCDListe(int intMode, int intMinDigitalTracks)
{
    InitSQLStatements();
    const UserSettingsAccess &user = UserSettingsAccess::instance();
    const bool audioCds = user.AudioOutputCDList();
    const bool digital = user.AudioOutputDigitalTracksCDList();
    const QString minimum = minimumText(intMinDigitalTracks);
    // The minimum is filled in before this list is put into the combined statement, so that
    // statement needs no replacement of its own for it.
    QString digitalList = mstrCDListeDigital;
    digitalList.replace(MinPlaceholder, minimum);

    // In mode 0 the case with both settings on must be tested first; otherwise the next test would
    // return the CD list alone. With only the digital setting on, the first two tests fail and the
    // third returns the digital list.
    if (intMode == 3 || (intMode == 0 && audioCds && digital)) {
        QString both = mstrCDListeAudioCDAndDigital;
        both.replace(QStringLiteral("$qryCDListeAudioCD"), mstrCDListeAudioCD);
        both.replace(QStringLiteral("$qryCDListeDigital"), digitalList);
        return both;
    }
    if (intMode == 1 || (intMode == 0 && audioCds))
        return mstrCDListeAudioCD;
    if (intMode == 2 || (intMode == 0 && digital))
        return digitalList;
    return QString();
}

QString qryCDListeDigital_Ungrouped(int intMinDigitalTracks)
{
    InitSQLStatements();
    QString result = mstrCDListeDigitalUngrouped;
    return result.replace(MinPlaceholder, minimumText(intMinDigitalTracks));
}

QString ModifyCDNrOrderClause(const QString &strOrderClause)
{
    const QString v = D(QStringLiteral("CDNr"));
    // An empty name has to leave here, because an empty search text matches at every position and
    // replace would insert the expression throughout the clause.
    if (v.isEmpty() || !strOrderClause.contains(v, Qt::CaseSensitive))
        return strOrderClause;
    QString result = strOrderClause;
    // As text "10" would sort before "9"; VAL puts 9 before 10. The column itself comes last to
    // order entries whose values are equal.
    return result.replace(
        v, QStringLiteral("IsNumeric(%1), IIF(%1 IS NULL, 99999, VAL(%1)), %1").arg(v),
        Qt::CaseSensitive);
}
