// Times the conversion of a large catalogue of version 1.0 to the program's
// version through the migration driver, as the start runs it: safety
// copies, the clean-up in place, the rebuild into a copy of the template,
// the swap and the reconnect. The old catalogue is the conversion tests'
// fixture, scaled up with SQL: tracks and films with umlauts, typographic
// quotes, emoji and bare line feeds, padded lookup values, lent entries,
// the standard genre codes, and the films' link rows.
//
//   tavlin_bench_legacy [tracks] [films] [runs]

#include "common/audiogenres.h"
#include "db/dbconnection.h"
#include "db/legacy/legacyconversion.h"
#include "db/migration/dbmigrator.h"
#include "db/migration/migrationfixtures.h"
#include "db/schema/schema.h"
#include "legacyfixtures.h"
#include "platform/appfolders.h"
#include "platform/services.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The version the conversion aims at; the user settings file is made at this version from the
// start, so only the main catalogue is old.
const QString Current = QStringLiteral("2.5");

// Runs statements on a file in one transaction; false on the first failure.
bool scale(const QString &path, int tracks, int films, QString &why)
{
    // Qt registers connections by name, so a fresh name per call keeps this one from replacing
    // another.
    const QString name = QStringLiteral("bench-") + QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open() && db.transaction();
        // Does nothing once a statement has failed, so the calls below can follow each other
        // without checks and the reason kept is that of the first failing statement. Values are
        // bound by position, and the message carries the first 120 characters of the SQL.
        auto exec = [&](const QString &sql, const QVariantList &values = {}) {
            if (!ok)
                return;
            QSqlQuery q(db);
            ok = q.prepare(sql);
            for (int i = 0; ok && i < values.size(); ++i)
                q.bindValue(i, values.at(i));
            ok = ok && q.exec();
            if (!ok)
                why =
                    q.lastError().text() + QStringLiteral(" [") + sql.left(120) + QLatin1Char(']');
        };
        // Gives the numbers 1 to %1 as rows of seq. The count is filled in before the rest of the
        // statement is joined on, because a later arg() would also take the %02 in the track
        // names' printf for a place marker.
        const QString seq = QStringLiteral("WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT "
                                           "n + 1 FROM seq WHERE n < %1) ");
        // Lookup values, some of them padded twins of others.
        exec(seq.arg(5000) + QStringLiteral("INSERT INTO tblInterpret (ID, Interpret) SELECT 1000 "
                                            "+ n, 'Künstler ' || n FROM seq"));
        // These differ from the first 200 artists in the case of the first letter and a trailing
        // blank: 9040 is 'künstler 40 ' beside 1040 'Künstler 40'. Track 40 points at 9040, so the
        // twins are in use and not just lying in the table.
        exec(seq.arg(200) + QStringLiteral("INSERT INTO tblInterpret (ID, Interpret) SELECT 9000 "
                                           "+ n, 'künstler ' || n || ' ' FROM seq"));
        exec(seq.arg(8000) + QStringLiteral("INSERT INTO tblAlbum (ID, Album) SELECT 1000 + n, "
                                            "'Album „' || n || '“' FROM seq"));
        // The position in the list is stored as the genre code, so the order of names() matters
        // here.
        const QStringList genres = AudioGenres::names();
        for (int code = 0; code < genres.size(); ++code)
            exec(QStringLiteral("INSERT INTO tblAudioGenre (ID, AudioGenre, GenreCode) VALUES "
                                "(?, ?, ?)"),
                 {1000 + code, genres.at(code), code});
        // The keys of this and the next three tables, 1001 up to 1000 plus the count, are the
        // ranges that the link rows below compute. If a count changes, the matching modulus there
        // has to change with it.
        exec(seq.arg(3000) + QStringLiteral("INSERT INTO tblSchauspieler (ID, Schauspieler) "
                                            "SELECT 1000 + n, 'Schauspielerin Nr. ' || n FROM "
                                            "seq"));
        exec(seq.arg(1000) + QStringLiteral("INSERT INTO tblRegisseur (ID, Regisseur) SELECT 1000 "
                                            "+ n, 'Regisseur ' || n FROM seq"));
        exec(seq.arg(20) + QStringLiteral("INSERT INTO tblSprache (ID, Sprache) SELECT 1000 + n, "
                                          "'Sprache ' || n FROM seq"));
        exec(seq.arg(5) + QStringLiteral("INSERT INTO tblBildformat (ID, Bildformat) SELECT 1000 "
                                         "+ n, 'Format ' || n FROM seq"));

        // Tracks, modelled on the fixture's first one.
        exec(seq.arg(tracks) +
             QStringLiteral(
                 "INSERT INTO tblAudioMain (Dateiname, Dateipfad, Dateigrösse, Liedtitel, "
                 "Liedlänge, Kanäle, Verliehen, Bewertung, IsCD, AudioCDToc, MediumName, "
                 "nInterpret, nAlbum, nGenre, nJahr, nCodec, nFrequenz, nBitDatenrate, nMedium, "
                 "nQuelle, nCover, nCDNr) SELECT 'Track' || printf('%02d', n % 20 + 1) || "
                 "'.mp3', '/musik/Künstler ' || (n % 5000) || '/', 4000 + n % 3000, 'Lied Nr. ' "
                 "|| n || ' – Grüße 🎵', 120 + n % 300, 2, CASE WHEN n % 100 = 0 THEN ' Freund ' "
                 "|| (n % 50) || ' ' END, n % 11, CASE WHEN n % 10 = 0 THEN -1 ELSE 0 END, NULL, "
                 "NULL, CASE WHEN n % 40 = 0 THEN 9000 + n % 200 ELSE 1000 + n % 5000 END, 1000 + "
                 "n % 8000, n % 192, a.nJahr, a.nCodec, a.nFrequenz, a.nBitDatenrate, a.nMedium, "
                 "a.nQuelle, NULL, NULL FROM seq, (SELECT * FROM tblAudioMain WHERE ID = 1) a"));

        // Films with their link rows, filed under their own keys.
        exec(seq.arg(films) +
             QStringLiteral(
                 "INSERT INTO tblVideoMain (ID, Dateiname, Dateipfad, Dateigrösse, Filmtitel, "
                 "Originaltitel, Filmlänge, Datenrate, Verliehen, Filminhalt, Extras, Bewertung, "
                 "Standort, Bemerkung, IsDVD, Bildqualität, Tonqualität, CDAnzahl, MediumName, "
                 "Kanäle, MiniCover, nJahr, nVideoCodec, nAuflösung, nTVNorm, nFramerate, "
                 "nAudioCodec, nFrequenz, nBitDatenrate, nRCCode, nDVDTyp, nFSK, nVideoGenre, "
                 "nMedium, nQuelle, nCover, mBildformat, mTonformat, mSprache, mUntertitel, "
                 "mSchauspieler, mHerstellungsland, mStudio, mRegisseur, mDrehbuch) SELECT "
                 "10000 + n, NULL, NULL, NULL, 'Film ' || n || ' – Über „alles“', 'Film ' || n, "
                 "5400, 4500, CASE WHEN n % 50 = 0 THEN 'Nachbarin ' || (n % 7) END, 'Erste "
                 "Zeile „Inhalt“' || char(10) || 'zweite Zeile', NULL, n % 11, 'Regal ' || (n % "
                 "20) || ' ', NULL, -1, n % 11, n % 11, 1, '', 6, NULL, v.nJahr, CASE n % 4 WHEN "
                 "0 THEN 5 WHEN 1 THEN 6 WHEN 2 THEN 18 ELSE 19 END, v.nAuflösung, v.nTVNorm, "
                 "v.nFramerate, v.nAudioCodec, v.nFrequenz, v.nBitDatenrate, v.nRCCode, "
                 "v.nDVDTyp, v.nFSK, v.nVideoGenre, v.nMedium, v.nQuelle, NULL, 10000 + n, "
                 "10000 + n, 10000 + n, 10000 + n, 10000 + n, 10000 + n, 10000 + n, 10000 + n, "
                 "10000 + n FROM seq, (SELECT * FROM tblVideoMain WHERE ID = 1) v"));
        // The films added above have keys from 10001 on, so this picks them and leaves out the
        // fixture's film 1, which served as their model.
        const QString films10 = QStringLiteral("(SELECT ID FROM tblVideoMain WHERE ID > 10000)");
        // Each pair holds the target table with its columns, and the rest of a SELECT that yields
        // the second key. Film 10001 with k.n = 1 gets actor 1001 + (70007 + 13) % 3000 = 2021. A
        // film gets 10 actors, 2 languages, 3 subtitles, 1 picture format and 1 director, 17 rows
        // in all, so 5,000 films bring 85,000. The steps of k.n are chosen so that no film gets
        // the same key twice in one table.
        const QList<QPair<QString, QString>> links = {
            {QStringLiteral("tblVideoSchauspieler (IDVideo, IDSchauspieler)"),
             QStringLiteral("1001 + (f.ID * 7 + k.n * 13) % 3000 FROM %1 f, (SELECT n FROM seq "
                            "WHERE n <= 10) k")},
            {QStringLiteral("tblVideoSprache (IDVideo, IDSprache)"),
             QStringLiteral("1001 + (f.ID + k.n) % 20 FROM %1 f, (SELECT n FROM seq WHERE n <= "
                            "2) k")},
            {QStringLiteral("tblVideoUntertitel (IDVideo, IDUntertitel)"),
             QStringLiteral("1001 + (f.ID + k.n * 3) % 20 FROM %1 f, (SELECT n FROM seq WHERE n "
                            "<= 3) k")},
            {QStringLiteral("tblVideoBildformat (IDVideo, IDBildformat)"),
             QStringLiteral("1001 + f.ID % 5 FROM %1 f")},
            {QStringLiteral("tblVideoRegisseur (IDVideo, IDRegisseur)"),
             QStringLiteral("1001 + f.ID % 1000 FROM %1 f")}};
        // The sequence always runs to 10, and the selects cut it down with their own WHERE. Those
        // that do not read seq give one row per film.
        for (const auto &[into, select] : links)
            exec(seq.arg(10) + QStringLiteral("INSERT INTO %1 SELECT f.ID, ").arg(into) +
                 select.arg(films10));
        // After a failure nothing is committed, and SQLite rolls the open transaction back when
        // the connection closes.
        if (ok)
            ok = db.commit();
        db.close();
    }
    // Stands outside the block because the handle and its queries must be gone before Qt removes
    // the connection; otherwise it warns that the connection is still in use.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Returns the first column of the first row, or -1 if the file cannot be opened or the query
// fails. It opens a connection of its own, so it works before the program has connected and after
// it has disconnected.
qint64 countOf(const QString &path, const QString &sql)
{
    qint64 n = -1;
    const QString name = QStringLiteral("count-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                n = q.value(0).toLongLong();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return n;
}

// One statement with one sum, since countOf() reads a single value. scale() adds rows to the first
// five tables; the last two hold only what the fixture put there.
const QString LinkCount = QStringLiteral(
    "SELECT (SELECT count(*) FROM tblVideoSchauspieler) + (SELECT count(*) FROM "
    "tblVideoSprache) + (SELECT count(*) FROM tblVideoUntertitel) + (SELECT count(*) FROM "
    "tblVideoBildformat) + (SELECT count(*) FROM tblVideoRegisseur) + (SELECT count(*) FROM "
    "tblVideoTonformat) + (SELECT count(*) FROM tblVideoHerstellungsland)");

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Missing arguments take the defaults, while text that is not a number reads as 0 and is
    // raised to 1. For the runs this also keeps the list of times from being empty at the end.
    const int tracks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    const int films = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

    // Answers questions by itself, so the conversion does not wait at a dialog while the clock
    // runs.
    Services::setMessages(new RecordingMessageService);
    registerLegacyConversion();
    std::vector<double> seconds;
    for (int r = 0; r < runs; ++r) {
        // Every run builds its own program folder, template and old catalogue, because the
        // conversion rewrites the catalogue it is given. The folder is removed at the end of the
        // pass.
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("program"));
        const QString folder = dir.filePath(QStringLiteral("db"));
        // SQLite creates a missing file but not a missing folder, so both folders have to exist
        // before the databases are made.
        QDir().mkpath(program + QStringLiteral("/Datenbank/Neu"));
        QDir().mkpath(folder);
        AppFolders::setProgramFolder(program);
        const QString templ = program + QStringLiteral("/Datenbank/Neu/Tavlin_Neu.db");
        ErrPair err;
        if (!Schema::makeDatabaseFile(
                templ,
                [](QSqlDatabase &db, ErrPair &e) {
                    return Schema::createMainCatalogue(db, Schema::Language::German, e);
                },
                err)) {
            std::fprintf(stderr, "template: %s\n", qPrintable(err.strErrDescr));
            return 1;
        }
        const QString main = folder + QStringLiteral("/Tavlin.db");
        const QString user = folder + QStringLiteral("/UserSettings.db");
        QString why;
        // The order matters: scale() copies fields from the entries with ID 1, so the fixture must
        // have been made first. The checks stop at the first failure, and why then holds its
        // reason.
        if (!LegacyFixtures::makeOldCatalogue(main, QStringLiteral("1.0"), templ, &why) ||
            !scale(main, tracks, films, why) ||
            !MigrationFixtures::makeUserSettings(user, Current, Schema::Language::German, &why)) {
            std::fprintf(stderr, "old catalogue: %s\n", qPrintable(why));
            return 1;
        }
        // Counted now because the converted catalogue takes the same path; afterwards the old
        // numbers could no longer be read. It also keeps the counting out of the measured time.
        const qint64 oldTracks = countOf(main, QStringLiteral("SELECT count(*) FROM tblAudioMain"));
        const qint64 oldFilms = countOf(main, QStringLiteral("SELECT count(*) FROM tblVideoMain"));
        const qint64 oldLinks = countOf(main, LinkCount);

        // DBConnect() is handed no path, so the folder and the catalogue are set here before it is
        // called.
        g_strDBFolder = folder;
        g_strMainDBPath = main;
        QElapsedTimer timer;
        timer.start();
        // Where the time goes: the driver names each point it passes.
        QStringList phases;
        // The times run from the start of the timer and are not lengths of single phases: to see
        // how long one step took, subtract the time of the point before it. Returning false lets
        // the conversion run on.
        DBMigratorHooks::setInterruptionProbe([&phases, &timer](const QString &point) {
            phases << QStringLiteral("%1 s %2").arg(timer.nsecsElapsed() / 1e9, 0, 'f', 2).arg(point);
            return false;
        });
        bool firstStart = false;
        DBMigrator migrator;
        // The migration is tried only if the connection stands, and connecting counts towards the
        // time.
        const bool done =
            DBConnect(err) && migrator.MigrateDB2CurrentVersion(QStringLiteral("1.0"), Current,
                                                                Current, err, firstStart);
        // Read before disconnecting and before anything is printed, so neither is in the result.
        const double s = timer.nsecsElapsed() / 1e9;
        DisconnectDB(err);
        if (!done) {
            std::fprintf(stderr, "conversion failed: %s\n", qPrintable(err.strErrDescr));
            return 1;
        }
        seconds.push_back(s);
        for (const QString &phase : phases)
            std::printf("  %s\n", qPrintable(phase));
        std::printf("run %d: %lld tracks, %lld films, %lld link rows -> %lld tracks, %lld films, "
                    "%lld link rows in %.2f s\n",
                    r + 1, oldTracks, oldFilms, oldLinks,
                    countOf(main, QStringLiteral("SELECT count(*) FROM tblAudioMain")),
                    countOf(main, QStringLiteral("SELECT count(*) FROM tblVideoMain")),
                    countOf(main, LinkCount), s);
    }
    // With an even number of runs the upper of the two middle times is printed. The 15 seconds are
    // only text: a slower conversion still ends with exit code 0, so whoever runs this has to
    // compare the figures.
    std::sort(seconds.begin(), seconds.end());
    std::printf("conversion 1.0 -> %s, median of %d runs: %.2f s (limit 15 s)\n",
                qPrintable(Current), runs, seconds[seconds.size() / 2]);
    return 0;
}
