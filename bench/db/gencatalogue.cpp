// Writes a large synthetic main catalogue for the benchmarks: the template
// layout filled with audio, video and My-DVD entries, covers and lendings,
// with lookup values of realistic counts. The same arguments give the same
// file.
//
//   tavlin_gen_catalogue [--user-like] <file> [audio entries] [video entries] [My DVDs]
//
// --user-like fills the catalogue as a user's is: the video entries' other
// columns filled, the half-filled text columns holding values, NULL and ''
// side by side (a text cleared once is '', one never entered NULL; 40 % of
// the original titles are one of the two), a third of the titles, artists
// and albums with umlauts, accents or a sharp s, a film's content of up to
// 2,000 characters and remarks of up to 255 (the column's width), a cover
// picture (MiniCover) of its own on every second video entry, a remark on
// every audio entry and a preview cover (Vorschaucover) of its own on every
// tenth, and a lending history on a tenth of the entries (one to three
// lendings, the last still open on a fifth of them). The pictures are JPEGs
// of 30-120 KB, each entry's bytes distinct (a comment segment of its own).
// With 100,000 audio and 100,000 video entries the file is about 4.9 GB.
// The entries' other values are those of the plain mode.

#include "db/schema/schema.h"
#include "db/schema/sequence.h"
#include "db/sqlitelayer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <cstdio>

namespace {

using Schema::Sequence;

// word() draws an index below 20, the number of entries here, so both have to change together.
// Reordering the entries changes the generated names.
const char *syllables[] = {"ka",  "lo",  "mi", "ra", "ten", "vo", "sun", "del", "ar",  "no",
                           "bel", "tri", "os", "yu", "fen", "ga", "ri",  "mon", "ste", "la"};

// Joins that many drawn syllables and capitalises the first letter: indexes 0, 2 and 9 give
// "Kamino". At least one part is needed, since the first letter is changed in place. Each part
// takes a draw from the sequence, so another number of parts shifts the values drawn after it.
QString word(Sequence &s, int parts)
{
    QString w;
    for (int i = 0; i < parts; ++i)
        w += QString::fromLatin1(syllables[s.below(20)]);
    w[0] = w[0].toUpper();
    return w;
}

// A text column a user half filled: a value, NULL (never entered) or ''
// (entered and cleared).
QVariant halfFilled(Sequence &u, const QString &value, int filledPercent)
{
    // One draw decides between the three cases. With 60 percent filled, 0 to 59 gives the value,
    // 60 to 79 the empty text and 80 to 99 NULL.
    const int r = u.below(100);
    if (r < filledPercent)
        return value;
    // The empty literal is a non-null string and is stored as '', while a QVariant without a value
    // is stored as NULL.
    return r < filledPercent + (100 - filledPercent) / 2 ? QVariant(QStringLiteral(""))
                                                         : QVariant();
}

// A user's spelling of a generated name: in a third of the cases vowels
// become umlauts or accents and "ss" a sharp s, some at the start, so that
// sorting and searching meet letters beyond ASCII.
QString umlauted(Sequence &u, const QString &text)
{
    if (!u.chance(33))
        return text;
    // The two strings belong together by position: "o" at index 1 becomes "ö" at index 1. A letter
    // added to one needs its partner at the same place in the other.
    static const QString plain = QStringLiteral("aouAOUe");
    static const QString marked = QStringLiteral("äöüÄÖÜé");
    QString out = text;
    out.replace(QStringLiteral("ss"), QStringLiteral("ß"));
    for (qsizetype i = 0; i < out.size(); ++i) {
        const qsizetype k = plain.indexOf(out.at(i));
        if (k >= 0 && u.chance(40))
            out[i] = marked.at(k);
    }
    // Added after the loop, so that the letters of the prefix are not changed themselves.
    if (u.chance(20))
        out.prepend(u.chance(50) ? QStringLiteral("Über ") : QStringLiteral("Éclat "));
    return out;
}

// Text of a given length made of generated words, as a film's content or a
// remark a user typed.
QString prose(Sequence &u, int length)
{
    QString text;
    text.reserve(length + 16);
    // Adds whole words until the length is reached; the cut below then makes it exact, if need be
    // in the middle of a word.
    while (text.size() < length)
        text += umlauted(u, word(u, 1 + u.below(4))) + (u.chance(10) ? QStringLiteral(". ")
                                                                       : QStringLiteral(" "));
    text.truncate(length);
    return text;
}

// JPEG pictures of 30-120 KB: a smooth picture with noise, encoded at the
// sizes between the two, each then sized to its aim in a few steps.
QList<QByteArray> coverPictures(int count)
{
    QList<QByteArray> pictures;
    for (int n = 0; n < count; ++n) {
        Sequence p(7000 + n);
        // Spreads the aims evenly: with 32 pictures from 30,000 bytes for the first to 120,000 for
        // the last, about 2,900 apart. The max() avoids a division by zero for a single picture.
        const double aim = 30000 + 90000.0 * n / std::max(1, count - 1);
        double side = 300;
        QByteArray bytes;
        // Encodes, compares the size with the aim and corrects the side for the next pass. The
        // bytes kept are those of the fourth pass, so they come near the aim without having to
        // meet it exactly.
        for (int step = 0; step < 4; ++step) {
            QImage image(int(side), int(side * 1.4), QImage::Format_RGB888);
            for (int y = 0; y < image.height(); ++y) {
                uchar *line = image.scanLine(y);
                // The sum wraps at 256 into repeating gradients, whose slope depends on n % 5; the
                // drawn part is noise that JPEG cannot compress well, which keeps the files large.
                for (int x = 0; x < image.width() * 3; ++x)
                    line[x] = uchar((x / 3 + y) * (1 + n % 5) + (x % 3) * 60 + p.below(48));
            }
            bytes.clear();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG", 85);
            // The size grows roughly with the area, so the side changes by the square root: 40,000
            // bytes at side 300 with an aim of 90,000 give a factor of 1.5 and a side of 450.
            side *= std::sqrt(aim / double(bytes.size()));
        }
        pictures << bytes;
    }
    return pictures;
}

// One of the pictures, its bytes made the entry's own by a JPEG comment
// segment (after the start marker) naming the entry, with up to 2 KB of
// filler, as pictures of a collection are each different files.
QByteArray ownPicture(Sequence &u, const QList<QByteArray> &pictures, const QString &entry)
{
    const QByteArray &picture = pictures.at(u.below(int(pictures.size())));
    QByteArray comment = entry.toUtf8() + ' ';
    for (int k = 0, n = u.below(2048); k < n; ++k)
        comment += char('a' + u.below(26));
    // A JPEG segment's length counts its own two bytes but not the marker, and is written high
    // byte first: a comment of 1,000 bytes gives 1,002, the bytes 03 and EA. The field holds at
    // most 65,535, far above what the filler can reach.
    const int length = int(comment.size()) + 2;
    QByteArray segment("\xff\xfe", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += comment;
    // Decoders skip a comment segment, so the picture looks the same while the file differs.
    return picture.left(2) + segment + picture.mid(2);
}

// Carries the error text from exec() out of the nested loops to the catch in fill(), which turns
// it into an ErrPair; it does not leave fill().
struct Fail
{
    QString what;
};

// Runs a prepared statement whose values the caller has bound, and throws on failure, so that the
// insert loops need no checks of their own.
void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw Fail{q.lastError().text() + QStringLiteral(" in ") + q.lastQuery()};
}

// With marks, the names get a user's spelling (umlauted()) from it.
void fillLookup(QSqlDatabase &db, const QString &table, const QString &column, int count,
                Sequence &s, int parts, Sequence *marks = nullptr)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO %1 (ID, %2) VALUES (?, ?)").arg(table, column));
    for (int i = 0; i < count; ++i) {
        // The IDs run from 1000 without gaps, and fill() reaches a row by adding 1000 to a number
        // drawn below the count.
        q.bindValue(0, 1000 + i);
        // The running number at the end keeps the names of a table distinct even if the same
        // syllables are drawn twice.
        const QString name =
            word(s, parts) + QLatin1Char(' ') + word(s, parts) + QStringLiteral(" %1").arg(i);
        // The plain name is drawn from s in both modes; the spelling takes its draws from the
        // other sequence, so s stands at the same place afterwards.
        q.bindValue(1, marks ? umlauted(*marks, name) : name);
        exec(q);
    }
}

// Gives the highest ID, not the number of rows: the two agree where the IDs run from 1 without
// gaps, as the callers' 1 + below(count) expects. An empty table yields NULL and so 0.
int countOf(QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT max(ID) FROM ") + table);
    q.next();
    return q.value(0).toInt();
}

// Fills the lookup tables first, as the entries refer to their IDs, then the audio, video and
// My-DVD entries and last the lendings. A failed statement ends it with the error in err and
// false. User-like mode takes the same draws from s and changes or extends the finished rows with
// values from u.
bool fill(QSqlDatabase &db, int audio, int video, int myDvds, bool userLike, ErrPair &err)
{
    try {
        Sequence s(20240601);
        // The user-like values come from a sequence of their own, so that the
        // plain mode's values stay the same in both modes.
        Sequence u(20241218);
        const QList<QByteArray> pictures = userLike ? coverPictures(32) : QList<QByteArray>();
        Sequence *spelling = userLike ? &u : nullptr;
        // At 100,000 audio entries this makes 8,333 artists and 10,000 albums; the minimum of 10
        // leaves small catalogues something to choose from.
        const int artists = std::max(10, audio / 12), albums = std::max(10, audio / 10);
        const int actors = std::max(10, video), directors = std::max(10, video / 5);
        fillLookup(db, "tblInterpret", "Interpret", artists, s, 2, spelling);
        fillLookup(db, "tblAlbum", "Album", albums, s, 3, spelling);
        fillLookup(db, "tblCDNr", "CDNr", std::max(10, audio / 12), s, 1);
        fillLookup(db, "tblAudioStandort", "Standort", 40, s, 2);
        fillLookup(db, "tblVideoStandort", "Standort", 40, s, 2);
        fillLookup(db, "tblLeiher", "Person", 60, s, 2);
        fillLookup(db, "tblSchauspieler", "Schauspieler", actors, s, 2, spelling);
        fillLookup(db, "tblRegisseur", "Regisseur", directors, s, 2, spelling);
        fillLookup(db, "tblStudio", "Studio", 300, s, 2);
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO tblJahr (ID, Jahr) VALUES (?, ?)"));
            // 75 years with the IDs 1000 to 1074; the entries' 1000 + s.below(75) has to match
            // this range.
            for (int y = 1950; y <= 2024; ++y) {
                q.bindValue(0, 1000 + y - 1950);
                q.bindValue(1, y);
                exec(q);
            }
        }
        // These tables are not filled here: their rows must exist before fill() runs, and their
        // highest ID sets the range of the keys drawn below.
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
                                 "nStandort, Vorschaucover) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= audio; ++i) {
            // Three in ten entries are tracks of a CD: they have no file name, path or size, but a
            // text in AudioCDToc and -1 in IsCD.
            const bool cd = s.below(100) < 30;
            // Drawn before the row because it is used twice: CD tracks of album 1007 share the
            // text "TOC-1007" and so belong together.
            const int album = 1000 + s.skewed(albums);
            // The values stand in the order of the columns in the INSERT, as they are bound by
            // position. The elements of a braced list are evaluated from left to right, so moving
            // one also changes which draws the others get.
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
                                    s.keyOrNull(40, 50),
                                    QVariant(QMetaType::fromType<QByteArray>())};
            // Index 4 is Liedtitel, 23 Bemerkung and 26 Vorschaucover; a column added before them
            // moves these numbers.
            QVariantList row = v;
            if (userLike) {
                row[4] = umlauted(u, row[4].toString());
                if (row[23].isNull())
                    row[23] = prose(u, 10 + u.below(246));
                if (i % 10 == 0)
                    row[26] = ownPicture(u, pictures, QStringLiteral("audio %1").arg(i));
            }
            for (int c = 0; c < row.size(); ++c)
                a.bindValue(c, row[c]);
            exec(a);
        }
        QSqlQuery vq(db);
        QString videoColumns = QStringLiteral(
            "ID, Filmtitel, Originaltitel, Filmlänge, Filminhalt, Bewertung, nStandort, IsDVD, "
            "CDAnzahl, nJahr, nVideoCodec, nAudioCodec, nRCCode, nFSK, nVideoGenre, nMedium, "
            "nQuelle, nCover, FilmNr, ErfasstAm, nBesitzstatus, nTVNorm");
        // The 22 further columns follow the 22 common ones, and their values are appended to the
        // row further down in the same order.
        if (userLike)
            videoColumns += QStringLiteral(
                ", Dateiname, Dateipfad, Dateigrösse, Datenrate, Extras, Bemerkung, "
                "Bildqualität, Tonqualität, MediumName, Kanäle, MiniCover, nAuflösung, "
                "nFramerate, nFrequenz, nBitDatenrate, nDVDTyp, InfoLink, BewertungExtras, EAN, "
                "DVDVÖ, nDVDVerpackung, Trailer");
        // Counts the columns by their commas, so that the question marks follow the list: 21
        // commas make 22 columns, 43 make 44.
        const int videoColumnCount = int(videoColumns.count(QLatin1Char(','))) + 1;
        QStringList marks;
        for (int c = 0; c < videoColumnCount; ++c)
            marks << QStringLiteral("?");
        vq.prepare(QStringLiteral("INSERT INTO tblVideoMain (%1) VALUES (%2)")
                       .arg(videoColumns, marks.join(QStringLiteral(", "))));
        const int resolutions = countOf(db, "tblResolution"), fps = countOf(db, "tblFps");
        const int dvdTypes = countOf(db, "tblDVDTyp"), packings = countOf(db, "tblDVDVerpackung");
        // For an empty table the key is NULL and no draw is taken. Otherwise a nullPercent of 30
        // leaves about 30 of 100 entries without a key and gives the others an ID from 1 to count.
        const auto keyOrNullOf = [&](int count, int nullPercent) {
            return count > 0 && u.below(100) >= nullPercent ? QVariant(1 + u.below(count))
                                                            : QVariant();
        };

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
            QVariantList row = v;
            if (userLike) {
                row[1] = umlauted(u, row[1].toString());
                row[2] = halfFilled(u, umlauted(u, row[2].toString()), 60);
                row[4] = prose(u, 40 + u.below(1961));
                // Drawn once for the three file columns, so that name, path and size are all there
                // or all NULL.
                const bool file = u.chance(60);
                const QString title = row[1].toString();
                // Appends the 22 values in the order of the columns added to videoColumns. The EAN
                // comes to 13 digits, entry 5 giving 4020000000005, and the date parts are drawn
                // so that each date exists: years 2010 to 2024, months 01 to 09, days 10 to 18.
                row << (file ? QVariant(title + QStringLiteral(".mkv")) : QVariant())
                    << (file ? QVariant(QStringLiteral("/video/") + word(u, 2)) : QVariant())
                    << (file ? QVariant(700000 + u.below(4000000)) : QVariant())
                    << QVariant(1000 + u.below(8000))
                    << halfFilled(u, word(u, 3) + QLatin1Char(' ') + word(u, 4), 30)
                    << halfFilled(u, prose(u, 10 + u.below(246)), 50)
                    << QVariant(10 * u.below(11)) << QVariant(10 * u.below(11))
                    << halfFilled(u, QStringLiteral("Disc ") + word(u, 2), 40)
                    << QVariant(u.chance(50) ? 2 : 6)
                    << (i % 2 == 0 ? QVariant(ownPicture(u, pictures,
                                                         QStringLiteral("video %1").arg(i)))
                                   : QVariant(QMetaType::fromType<QByteArray>()))
                    << keyOrNullOf(resolutions, 30) << keyOrNullOf(fps, 30)
                    << QVariant(1 + u.below(freqs)) << QVariant(1 + u.below(rates))
                    << keyOrNullOf(dvdTypes, 40)
                    << halfFilled(u, QStringLiteral("https://example.org/film/%1").arg(i), 30)
                    << QVariant(10 * u.below(11))
                    << halfFilled(u, QStringLiteral("40%1").arg(20000000000LL + i), 50)
                    << (u.chance(50) ? QVariant(QStringLiteral("20%1-0%2-1%3 00:00:00")
                                                    .arg(10 + u.below(15))
                                                    .arg(1 + u.below(9))
                                                    .arg(u.below(9)))
                                     : QVariant())
                    << keyOrNullOf(packings, 40)
                    << halfFilled(u, QStringLiteral("/video/trailer/") + word(u, 3), 20);
            }
            for (int c = 0; c < row.size(); ++c)
                vq.bindValue(c, row[c]);
            exec(vq);
            // Two to five actors a film; the number is drawn once, when the loop starts. The
            // film's row is already written, so the links name an existing ID.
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
            // The IDs start at 100001, which the base in the lendings' table below has to match.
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
        // The two dates are fixed in the text, so four values are bound and the last of them,
        // index 3, is Zurück.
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
            // One lending for 50 entries: 100,000 give 2,000, and a category with fewer than 50
            // gets none.
            for (int i = 0; i < c.count / 50; ++i) {
                l.bindValue(0, 1000 + s.below(60));
                // base is the first ID of the category, so with 5,000 My DVDs the draw lands on
                // 100001 to 105000.
                l.bindValue(1, c.base + s.below(std::max(1, c.count)));
                l.bindValue(2, QString::fromLatin1(c.category));
                l.bindValue(3, s.below(2) ? -1 : 0);
                exec(l);
            }
        }
        // A user's history: a tenth of the audio and video entries lent one
        // to three times, the last lending still open on a fifth of them
        // (the entry then names the borrower).
        for (const char *category : {"Audio", "Video"}) {
            if (!userLike)
                break;
            const bool audioSide = qstrcmp(category, "Audio") == 0;
            QSqlQuery open(db);
            open.prepare(QStringLiteral("UPDATE %1 SET nVerliehen = ? WHERE ID = ?")
                             .arg(audioSide ? QStringLiteral("tblAudioMain")
                                            : QStringLiteral("tblVideoMain")));
            QSqlQuery h(db);
            h.prepare(QStringLiteral("INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, "
                                     "Von, Bis, Zurück, Bemerkung) VALUES (?, ?, ?, ?, ?, ?, ?)"));
            for (int i = 1, n = audioSide ? audio : video; i <= n; ++i) {
                if (!u.chance(10))
                    continue;
                const int times = 1 + u.below(3);
                const bool stillOut = u.chance(20);
                // Declared outside the loop, so that after it the borrower of the last lending is
                // still known for the UPDATE.
                int person = 1000;
                for (int k = 0; k < times; ++k) {
                    person = 1000 + u.below(60);
                    // Up to 3,499 days after the first of January 2015, so no lending starts later
                    // than 2024-07-31.
                    const QDate from = QDate(2015, 1, 1).addDays(u.below(3500));
                    // Only the last lending can be open: with three lendings and stillOut set, k =
                    // 0 and 1 are returned and k = 2 is not.
                    const bool returned = k + 1 < times || !stillOut;
                    h.bindValue(0, person);
                    h.bindValue(1, i);
                    h.bindValue(2, QString::fromLatin1(category));
                    h.bindValue(3, from.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));
                    h.bindValue(4, from.addDays(14 + u.below(30)).toString(Qt::ISODate) +
                                       QStringLiteral(" 00:00:00"));
                    h.bindValue(5, returned ? -1 : 0);
                    h.bindValue(6, u.chance(30) ? QVariant(prose(u, 10 + u.below(100)))
                                                : QVariant());
                    exec(h);
                }
                if (stillOut) {
                    open.bindValue(0, person);
                    open.bindValue(1, i);
                    exec(open);
                }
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
    QStringList args = app.arguments().mid(1);
    // Taken out before the positions are read, so the option may stand anywhere among the
    // arguments.
    const bool userLike = args.removeAll(QStringLiteral("--user-like")) > 0;
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: tavlin_gen_catalogue [--user-like] <file> [audio] [video] "
                             "[my dvds]\n");
        return 2;
    }
    // A missing argument takes the default, while one that is not a number becomes 0 and leaves
    // that category empty.
    const int audio = args.size() > 1 ? args[1].toInt() : 100000;
    const int video = args.size() > 2 ? args[2].toInt() : 20000;
    const int myDvds = args.size() > 3 ? args[3].toInt() : 5000;
    ErrPair err;
    const bool ok = Schema::makeDatabaseFile(
        args[0],
        [&](QSqlDatabase &db, ErrPair &e) {
            // fill() needs the tables and runs only when the layout was made; the false of either
            // is handed to makeDatabaseFile().
            return Schema::createMainCatalogue(db, Schema::Language::German, e) &&
                   fill(db, audio, video, myDvds, userLike, e);
        },
        err);
    if (!ok) {
        std::fprintf(stderr, "tavlin_gen_catalogue: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    return 0;
}
