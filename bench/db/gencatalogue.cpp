// Writes a large synthetic main catalogue for the benchmarks: the template
// layout filled with audio, video and My-DVD entries, covers and lendings,
// with lookup values of realistic counts. The same arguments give the same
// file.
//
//   tavlin_gen_catalogue <file> [audio entries] [video entries] [My DVDs]

#include "db/schema/schema.h"
#include "db/schema/sequence.h"
#include "db/sqlitelayer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <cstdio>

namespace {

using Schema::Sequence;

const char *syllables[] = {"ka",  "lo",  "mi", "ra", "ten", "vo", "sun", "del", "ar",  "no",
                           "bel", "tri", "os", "yu", "fen", "ga", "ri",  "mon", "ste", "la"};

QString word(Sequence &s, int parts)
{
    QString w;
    for (int i = 0; i < parts; ++i)
        w += QString::fromLatin1(syllables[s.below(20)]);
    w[0] = w[0].toUpper();
    return w;
}

struct Fail
{
    QString what;
};

void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw Fail{q.lastError().text() + QStringLiteral(" in ") + q.lastQuery()};
}

void fillLookup(QSqlDatabase &db, const QString &table, const QString &column, int count,
                Sequence &s, int parts)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO %1 (ID, %2) VALUES (?, ?)").arg(table, column));
    for (int i = 0; i < count; ++i) {
        q.bindValue(0, 1000 + i);
        q.bindValue(1, word(s, parts) + QLatin1Char(' ') + word(s, parts) +
                           QStringLiteral(" %1").arg(i));
        exec(q);
    }
}

int countOf(QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT max(ID) FROM ") + table);
    q.next();
    return q.value(0).toInt();
}

bool fill(QSqlDatabase &db, int audio, int video, int myDvds, ErrPair &err)
{
    try {
        Sequence s(20240601);
        const int artists = std::max(10, audio / 12), albums = std::max(10, audio / 10);
        const int actors = std::max(10, video), directors = std::max(10, video / 5);
        fillLookup(db, "tblInterpret", "Interpret", artists, s, 2);
        fillLookup(db, "tblAlbum", "Album", albums, s, 3);
        fillLookup(db, "tblCDNr", "CDNr", std::max(10, audio / 12), s, 1);
        fillLookup(db, "tblAudioStandort", "Standort", 40, s, 2);
        fillLookup(db, "tblVideoStandort", "Standort", 40, s, 2);
        fillLookup(db, "tblLeiher", "Person", 60, s, 2);
        fillLookup(db, "tblSchauspieler", "Schauspieler", actors, s, 2);
        fillLookup(db, "tblRegisseur", "Regisseur", directors, s, 2);
        fillLookup(db, "tblStudio", "Studio", 300, s, 2);
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO tblJahr (ID, Jahr) VALUES (?, ?)"));
            for (int y = 1950; y <= 2024; ++y) {
                q.bindValue(0, 1000 + y - 1950);
                q.bindValue(1, y);
                exec(q);
            }
        }
        const int genres = countOf(db, "tblAudioGenre"), vgenres = countOf(db, "tblVideoGenre");
        const int media = countOf(db, "tblMedium"), sources = countOf(db, "tblQuelle");
        const int codecs = countOf(db, "tblAudioCodec"), rates = countOf(db, "tblAudioDatenrate");
        const int freqs = countOf(db, "tblFrequenz"), fsk = countOf(db, "tblFSK");
        const QString created = QStringLiteral("2024-06-01 12:00:00");
        int covers = std::max(10, (audio / 12 + video) / 4);
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral(
                "INSERT INTO tblCover (ID, Name, nCoverTyp, nCoverKategorie) VALUES (?, ?, ?, ?)"));
            for (int i = 0; i < covers; ++i) {
                q.bindValue(0, 1000 + i);
                q.bindValue(1, word(s, 3));
                q.bindValue(2, 1 + s.below(3));
                q.bindValue(3, 1 + s.below(8));
                exec(q);
            }
        }
        QSqlQuery a(db);
        a.prepare(QStringLiteral("INSERT INTO tblAudioMain (ID, Dateiname, Dateipfad, Dateigrösse, "
                                 "Liedtitel, Liedlänge, "
                                 "Kanäle, Bewertung, IsCD, AudioCDToc, nInterpret, nAlbum, nGenre, "
                                 "nJahr, nCodec, nFrequenz, "
                                 "nBitDatenrate, nMedium, nQuelle, nCover, nCDNr, SongNr, "
                                 "Tonqualität, Bemerkung, ErfasstAm, "
                                 "nStandort) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= audio; ++i) {
            const bool cd = s.below(100) < 30;
            const int album = 1000 + s.skewed(albums);
            const QVariantList v = {i,
                                    cd ? QVariant() : QVariant(word(s, 3) + QStringLiteral(".mp3")),
                                    cd ? QVariant()
                                       : QVariant(QStringLiteral("/music/") + word(s, 2)),
                                    cd ? QVariant() : QVariant(3000 + s.below(9000)),
                                    word(s, 2) + QLatin1Char(' ') + word(s, 3),
                                    90 + s.below(400),
                                    2,
                                    10 * s.below(11),
                                    cd ? -1 : 0,
                                    cd ? QVariant(QStringLiteral("TOC-%1").arg(album)) : QVariant(),
                                    s.keyOrNull(artists, 3),
                                    QVariant(album),
                                    QVariant(1 + s.below(genres)),
                                    QVariant(1000 + s.below(75)),
                                    QVariant(1 + s.below(codecs)),
                                    QVariant(1 + s.below(freqs)),
                                    QVariant(1 + s.below(rates)),
                                    QVariant(1 + s.below(media)),
                                    QVariant(1 + s.below(sources)),
                                    s.keyOrNull(covers, 70),
                                    cd ? s.keyOrNull(audio / 12, 10) : QVariant(),
                                    1 + s.below(20),
                                    10 * s.below(11),
                                    s.below(100) < 10 ? QVariant(word(s, 4)) : QVariant(),
                                    created,
                                    s.keyOrNull(40, 50)};
            for (int c = 0; c < v.size(); ++c)
                a.bindValue(c, v[c]);
            exec(a);
        }
        QSqlQuery vq(db);
        vq.prepare(QStringLiteral(
            "INSERT INTO tblVideoMain (ID, Filmtitel, Originaltitel, Filmlänge, Filminhalt, "
            "Bewertung, "
            "nStandort, IsDVD, CDAnzahl, nJahr, nVideoCodec, nAudioCodec, nRCCode, nFSK, "
            "nVideoGenre, "
            "nMedium, nQuelle, nCover, FilmNr, ErfasstAm, nBesitzstatus, nTVNorm) VALUES "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery link(db);
        link.prepare(QStringLiteral(
            "INSERT INTO tblVideoSchauspieler (IDVideo, IDSchauspieler) VALUES (?, ?)"));
        QSqlQuery dir(db);
        dir.prepare(
            QStringLiteral("INSERT INTO tblVideoRegisseur (IDVideo, IDRegisseur) VALUES (?, ?)"));
        for (int i = 1; i <= video; ++i) {
            const QVariantList v = {i,
                                    word(s, 2) + QLatin1Char(' ') + word(s, 3),
                                    word(s, 3),
                                    4800 + s.below(4000),
                                    word(s, 4) + QLatin1Char(' ') + word(s, 5),
                                    10 * s.below(11),
                                    s.keyOrNull(40, 30),
                                    -1,
                                    1,
                                    QVariant(1000 + s.below(75)),
                                    QVariant(1 + s.below(8)),
                                    QVariant(1 + s.below(codecs)),
                                    QVariant(1 + s.below(12)),
                                    QVariant(1 + s.below(fsk)),
                                    QVariant(1 + s.below(vgenres)),
                                    QVariant(1 + s.below(media)),
                                    QVariant(1 + s.below(sources)),
                                    s.keyOrNull(covers, 60),
                                    i,
                                    created,
                                    QVariant(1 + s.below(4)),
                                    QVariant(1 + s.below(3))};
            for (int c = 0; c < v.size(); ++c)
                vq.bindValue(c, v[c]);
            exec(vq);
            for (int k = 0, n = 2 + s.below(4); k < n; ++k) {
                link.bindValue(0, i);
                link.bindValue(1, 1000 + s.skewed(actors));
                exec(link);
            }
            dir.bindValue(0, i);
            dir.bindValue(1, 1000 + s.below(directors));
            exec(dir);
        }
        QSqlQuery d(db);
        d.prepare(QStringLiteral(
            "INSERT INTO tblDVDArchivMain (ID, Titel, Originaltitel, FSK, Länge, Genre, Land, "
            "Jahr, EAN, "
            "DVDVö, DVDTyp, DVDAnzahl, Regionalcode, Verpackung, FilmNr, Bewertung, ErfasstAm, "
            "nBesitzstatus, nCover, Medium) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?)"));
        for (int i = 1; i <= myDvds; ++i) {
            const QVariantList v = {100000 + i,
                                    word(s, 2) + QLatin1Char(' ') + word(s, 3),
                                    word(s, 3),
                                    QStringLiteral("12"),
                                    80 + s.below(100),
                                    QStringLiteral("Drama"),
                                    QStringLiteral("USA"),
                                    1960 + s.below(60),
                                    QStringLiteral("40%1").arg(10000000000LL + i),
                                    QStringLiteral("2005-05-05 00:00:00"),
                                    QStringLiteral("DVD-9"),
                                    1,
                                    QStringLiteral("2"),
                                    QStringLiteral("Amaray"),
                                    i,
                                    10 * s.below(11),
                                    created,
                                    1 + s.below(3),
                                    s.keyOrNull(covers, 60),
                                    QStringLiteral("DVD")};
            for (int c = 0; c < v.size(); ++c)
                d.bindValue(c, v[c]);
            exec(d);
        }
        // Open and returned lendings across the three categories.
        QSqlQuery l(db);
        l.prepare(QStringLiteral(
            "INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Von, Bis, Zurück) "
            "VALUES (?, ?, ?, '2024-05-01 00:00:00', '2024-06-01 00:00:00', ?)"));
        const struct
        {
            const char *category;
            int count;
            int base;
        } lent[] = {{"Audio", audio, 1}, {"Video", video, 1}, {"DVD-Archiv", myDvds, 100001}};
        for (const auto &c : lent) {
            for (int i = 0; i < c.count / 50; ++i) {
                l.bindValue(0, 1000 + s.below(60));
                l.bindValue(1, c.base + s.below(std::max(1, c.count)));
                l.bindValue(2, QString::fromLatin1(c.category));
                l.bindValue(3, s.below(2) ? -1 : 0);
                exec(l);
            }
        }
    } catch (const Fail &f) {
        err.lngErrNo = -1;
        err.strErrDescr = f.what;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tavlin_gen_catalogue <file> [audio] [video] [my dvds]\n");
        return 2;
    }
    const int audio = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int video = argc > 3 ? std::atoi(argv[3]) : 20000;
    const int myDvds = argc > 4 ? std::atoi(argv[4]) : 5000;
    ErrPair err;
    const bool ok = Schema::makeDatabaseFile(
        QString::fromLocal8Bit(argv[1]),
        [&](QSqlDatabase &db, ErrPair &e) {
            return Schema::createMainCatalogue(db, Schema::Language::German, e) &&
                   fill(db, audio, video, myDvds, e);
        },
        err);
    if (!ok) {
        std::fprintf(stderr, "tavlin_gen_catalogue: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    return 0;
}
