// Times a whole automatic adding run of the audio view over a folder of
// audio files into a catalogue: folder choice, scan against the
// catalogue, one entry per file through the view (analysis, panel, save),
// final selection and sort. Prints files per second beside a bare loop
// over the same files (TagLib's tag and audio properties, the frames of an
// MP3 without a VBR header walked where the program must walk them, the
// rows inserted through the program's connection), and the window's
// longest stall during the run ("stall: <ms>"). The category tree
// is there as in the main window and the automatic filter sync keeps its
// shipped setting, so the tree's rebuild at the end is timed too.
//
//   tavlin_bench_autoadding <catalogue> <folder> <settings database> [bare|run]
//   tavlin_bench_autoadding --make <originals> <folder> <files>
//   tavlin_bench_autoadding --make-real <originals> <folder> <files> <kind>
//   tavlin_bench_autoadding --covers-loop <catalogue> <folder>
//   tavlin_bench_autoadding <catalogue> <folder> <settings database> writeback <title>
//   tavlin_bench_autoadding --bare-write <folder> <title>
// The first form times both, or only the bare loop or only the run (each
// then in a process of its own, so that each can read the files cold).
// The files of the other forms are copies of originals of four formats and
// four lengths, <originals>/a-<seconds>.<ext> with ext mp3, m4a, flac and
// ogg and seconds 15, 60, 150 and 240: every third file is an MP3, the
// others MP3, M4A, FLAC and Ogg in turn.
// The second form copies them into folders of nine and gives each copy tags
// as a collection has them: per 2,000 files 110 artists, 220 albums of nine
// files each, genres and years spread.
// The third form copies them into a folder per artist and album and tags
// the copies as a real collection: a thirty-third as many artists as
// files, with names in several European alphabets, three albums of eleven
// files an artist, titles and album names of usual lengths. Kind "plain"
// leaves it at that, kind "covers" gives every third file (an MP3) the
// front cover <originals>/cover.jpg, kind "onealbum" gives every file one
// artist and one album (the folders stay those of the other kinds), kind
// "noheader" takes every second file from the MP3s without a VBR header
// <originals>/a-<seconds>-cbr.mp3 and -vbr.mp3 in turn, the others from
// the M4A, FLAC and Ogg originals.
// The fourth form is the physical cost of a folder's covers: it reads the
// front covers of the folder's MP3s (not timed), then times a bare loop
// that inserts each cover's bytes as an entry's preview cover into the
// catalogue through the SQLite C API alone, with the engine's default
// settings, as the sqlite3 shell would run them: one prepared insert, a
// commit after every 100 entries and at the end.
// It prints "loop: <seconds> <covers> <bytes>".
// Kind "writeback" of the third form makes the set of the tag-write
// benchmark: 60-second MP3s (each with the front cover), FLACs and M4As in
// turn, tagged as the real set.
// The "writeback" form gives every entry of the folder's files the title
// <title> and its ID in the catalogue (not timed), then times the audio
// view's "write tags back" over a selection of those entries, from the
// command to its end; it prints "rates: <files per second> -" and
// "memory: <resident before> <peak during> <resident after>" (KiB).
// The fifth form is the bare loop the write is measured against: the same
// safe work for every file of the folder, written with TagLib alone: a
// hidden copy beside the file, the new title "<title> <n>" saved into it,
// the copy synced, renamed over the file, and each folder synced once
// after its files, as the program's run does. It prints
// "rates: - <files per second>".

#include "common/general.h"
#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "media/autoaddingrun.h"
#include "media/frmanimationautoadding.h"
#include "media/mediainfosource.h"
#include "mediahelper/audiolengths.h"
#include "mediahelper/audiotagreader.h"
#include "platform/heaptuning.h"
#include "platform/services.h"
#include "settings/user.h"
#include "tree/ctl_treeview.h"
#include "views/audio/ctlaudio.h"
#include "views/audio/viewautoaddtarget.h"
#include "views/gridmodel.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QTemporaryFile>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>
#include <memory>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#include <taglib/tag.h>

namespace {

// A field of /proc/self/status, in KiB.
qint64 statusKiB(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Lets the peak of the resident size start again from its current value.
void resetPeak()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd >= 0) {
        (void)::write(fd, "5", 1);
        ::close(fd);
    }
}

// The original file i of a set is copied from (see the usage above).
QString originalFor(const QString &originals, int i)
{
    static const char *const formats[] = {"mp3", "m4a", "flac", "ogg"};
    static const int lengths[] = {15, 60, 150, 240};
    const char *ext = i % 3 == 0 ? "mp3" : formats[(i / 3) % 4];
    return originals + QStringLiteral("/a-%1.").arg(lengths[(i * 7 + i / 4) % 4]) +
           QString::fromLatin1(ext);
}

QStringList filesIn(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

TagLib::String tagText(const QString &text)
{
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

int makeFiles(const QString &originals, const QString &folder, int count)
{
    static const char *const genres[] = {"Rock",      "Pop",   "Jazz",  "Blues",   "Klassik",
                                         "Country",   "Metal", "Folk",  "Electronic", "Soul",
                                         "Reggae",    "Punk",  "Chanson", "Schlager", "Ambient",
                                         "Weltmusik", "Hörspiel", "Funk", "Gospel",  "Trance"};
    // Copies of the originals in folders of nine (copies are real files).
    for (int i = 1; i <= count; ++i) {
        const QString dir =
            folder + QStringLiteral("/%1").arg((i - 1) / 9, 4, 10, QLatin1Char('0'));
        const QString original = originalFor(originals, i);
        const QString ext = QFileInfo(original).suffix();
        QDir().mkpath(dir);
        const QString target =
            dir + QStringLiteral("/track%1.").arg(i, 5, 10, QLatin1Char('0')) + ext;
        if (!QFile::copy(original, target)) {
            std::fprintf(stderr, "cannot copy to %s\n", qPrintable(target));
            return 1;
        }
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    const QStringList files = filesIn(folder);
    for (int i = 0; i < files.size(); ++i) {
        // Nine files an album, two albums an artist.
        const int album = i / 9;
        const int artist = album / 2;
        TagLib::FileRef ref(QFile::encodeName(files.at(i)).constData());
        if (ref.isNull() || !ref.tag()) {
            std::fprintf(stderr, "cannot tag %s\n", qPrintable(files.at(i)));
            return 1;
        }
        TagLib::Tag *tag = ref.tag();
        tag->setArtist(tagText(QStringLiteral("Künstlerin %1 Ödberg").arg(artist)));
        tag->setAlbum(tagText(QStringLiteral("Album %1 – Überblick").arg(album)));
        tag->setTitle(tagText(QStringLiteral("Lied %1").arg(i)));
        tag->setGenre(tagText(QString::fromUtf8(genres[(album * 7) % 20])));
        tag->setYear(unsigned(1955 + (album * 13) % 69));
        tag->setTrack(unsigned(i % 9 + 1));
        if (!ref.save()) {
            std::fprintf(stderr, "cannot save the tags of %s\n", qPrintable(files.at(i)));
            return 1;
        }
    }
    std::printf("tagged %lld files: %d artists, %d albums\n", qlonglong(files.size()),
                int((files.size() + 17) / 18), int((files.size() + 8) / 9));
    return 0;
}

// Names as a collection has them: first names and surnames of several
// European languages, album and song titles of two to six words.
const char *const firstNames[] = {
    "Björn", "Zoë",       "Søren",  "Renée",  "Jürgen",   "Łucja",  "Mikaël", "Ágnes", "José",
    "Ørjan", "Françoise", "Dvořák", "Ingrid", "Eléonore", "Tomáš",  "Gülşen", "Åsa",   "Noël",
    "Maïa",  "Sigurður",  "Jiří",   "Anaïs",  "Käthe",    "Łukasz", "Märta"};
const char *const surnames[] = {"Ångström", "Müller",    "Nørgaard", "Sánchez",   "Wróblewski",
                                "Kovač",    "Þórsson",   "Fältskog", "Giménez",   "Öztürk",
                                "Lefèvre",  "Šimůnek",   "Haßler",   "Strømberg", "Ibáñez",
                                "Čapek",    "Löwenherz", "Dubček",   "Åkesson",   "Peña"};
const char *const words[] = {
    "Nächte", "über",      "Málaga",  "Sommer",    "Fähre",  "Licht",    "Straße",   "Herz",
    "Träume", "Ærø",       "Regen",   "Großstadt", "Winter", "Müde",     "Café",     "Señorita",
    "Brücke", "Sehnsucht", "Morgen",  "Øresund",   "Zeit",   "Flüstern", "Mädchen",  "Ende",
    "Anfang", "Wüste",     "Château", "Blau",      "Küste",  "Seele",    "Frühling", "Stern"};

QString phrase(int seed, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::fromUtf8(words[(seed * 7 + i * 13 + seed / 5) % 32]);
    return out.join(QLatin1Char(' '));
}

int makeRealFiles(const QString &originals, const QString &folder, int count, const QString &kind)
{
    static const char *const genres[] = {"Rock",      "Pop",   "Jazz",    "Blues",      "Klassik",
                                         "Country",   "Metal", "Folk",    "Electronic", "Soul",
                                         "Reggae",    "Punk",  "Chanson", "Schlager",   "Ambient",
                                         "Weltmusik", "Indie", "Funk",    "Gospel",     "Trance"};
    const bool writeBack = kind == QLatin1String("writeback");
    const bool covers = kind == QLatin1String("covers") || writeBack;
    const bool oneAlbum = kind == QLatin1String("onealbum");
    const bool noHeader = kind == QLatin1String("noheader");
    if (!covers && !oneAlbum && !noHeader && kind != QLatin1String("plain")) {
        std::fprintf(stderr, "unknown kind %s\n", qPrintable(kind));
        return 2;
    }
    QByteArray cover;
    if (covers) {
        QFile file(originals + QStringLiteral("/cover.jpg"));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "no cover.jpg in %s\n", qPrintable(originals));
            return 1;
        }
        cover = file.readAll();
    }
    const int artists = std::max(1, count / 33), albums = artists * 3;
    for (int i = 0; i < count; ++i) {
        // The folders are the same in every kind; only the tags differ.
        const int folderAlbum = int(qint64(i) * albums / count);
        const int album = oneAlbum ? 0 : folderAlbum;
        const int artist = album / 3;
        const QString artistName =
            QString::fromUtf8(firstNames[artist % 25]) + QLatin1Char(' ') +
            QString::fromUtf8(surnames[(artist / 25) % 20]) +
            (artist >= 500 ? QStringLiteral(" %1").arg(artist / 500 + 1) : QString());
        const QString albumName =
            oneAlbum ? QStringLiteral("Gesammelte Werke – Edition Ørsted")
                     : phrase(album, 2 + album % 3) + QStringLiteral(" (%1)").arg(album % 3 + 1);
        const QString dir = folder + QStringLiteral("/%1/%2")
                                         .arg(folderAlbum / 3, 4, 10, QLatin1Char('0'))
                                         .arg(folderAlbum, 5, 10, QLatin1Char('0'));
        QDir().mkpath(dir);
        static const char *const writeBackFormats[] = {"mp3", "flac", "m4a"};
        static const char *const otherFormats[] = {"m4a", "flac", "ogg"};
        static const int lengths[] = {15, 60, 150, 240};
        const QString length = QString::number(lengths[(i * 7 + i / 4) % 4]);
        const QString original =
            writeBack ? originals + QStringLiteral("/a-60.") +
                            QString::fromLatin1(writeBackFormats[i % 3])
            // Every second file an MP3 without a VBR header, constant and
            // variable rates in turn.
            : noHeader ? originals + QStringLiteral("/a-") + length +
                             (i % 2 == 0 ? (i % 4 == 0 ? QStringLiteral("-cbr.mp3")
                                                       : QStringLiteral("-vbr.mp3"))
                                         : QLatin1Char('.') +
                                               QString::fromLatin1(otherFormats[(i / 2) % 3]))
                       : originalFor(originals, i);
        const QString target =
            dir + QStringLiteral("/%1 %2.").arg(i, 5, 10, QLatin1Char('0')).arg(phrase(i, 2)) +
            QFileInfo(original).suffix();
        if (!QFile::copy(original, target)) {
            std::fprintf(stderr, "cannot copy to %s\n", qPrintable(target));
            return 1;
        }
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        // MP3s (those with a cover among them) through their ID3v2 tag, the
        // other formats through their own.
        const bool mp3 = target.endsWith(QLatin1String(".mp3"));
        std::unique_ptr<TagLib::MPEG::File> mpeg;
        std::unique_ptr<TagLib::FileRef> other;
        TagLib::Tag *tag = nullptr;
        TagLib::ID3v2::Tag *id3 = nullptr;
        if (mp3) {
            mpeg = std::make_unique<TagLib::MPEG::File>(QFile::encodeName(target).constData());
            tag = id3 = mpeg->isValid() ? mpeg->ID3v2Tag(true) : nullptr;
        } else {
            other = std::make_unique<TagLib::FileRef>(QFile::encodeName(target).constData());
            tag = other->isNull() ? nullptr : other->tag();
        }
        if (!tag) {
            std::fprintf(stderr, "cannot tag %s\n", qPrintable(target));
            return 1;
        }
        tag->setArtist(tagText(artistName));
        tag->setAlbum(tagText(albumName));
        tag->setTitle(tagText(phrase(i * 3 + 1, 2 + i % 5)));
        tag->setGenre(tagText(QString::fromUtf8(genres[(artist * 7) % 20])));
        tag->setYear(unsigned(1960 + (album * 13) % 64));
        tag->setTrack(unsigned(i % 12 + 1));
        if (covers && i % 3 == 0 && id3) {
            auto *frame = new TagLib::ID3v2::AttachedPictureFrame;
            frame->setMimeType("image/jpeg");
            frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            frame->setPicture(TagLib::ByteVector(cover.constData(), unsigned(cover.size())));
            id3->addFrame(frame);
        }
        if (mp3 ? !mpeg->save(TagLib::MPEG::File::ID3v2) : !other->save()) {
            std::fprintf(stderr, "cannot save the tags of %s\n", qPrintable(target));
            return 1;
        }
    }
    std::printf(
        "tagged %d files (%s; MP3, M4A, FLAC, Ogg): %d artists, %d albums%s\n", count,
        qPrintable(kind), oneAlbum ? 1 : artists, oneAlbum ? 1 : albums,
        covers ? qPrintable(
                     QStringLiteral(", a %1 KB cover in every third file").arg(cover.size() / 1024))
               : "");
    return 0;
}

int coversLoop(const QString &catalogue, const QString &folder)
{
    QList<QByteArray> covers;
    for (const QString &path : filesIn(folder)) {
        // Only the MP3s carry covers; read as MPEG, another format's whole
        // file would be searched for frames.
        if (!path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
            continue;
        TagLib::MPEG::File file(QFile::encodeName(path).constData());
        TagLib::ID3v2::Tag *tag = file.isValid() ? file.ID3v2Tag() : nullptr;
        if (!tag)
            continue;
        const TagLib::ID3v2::FrameList frames = tag->frameListMap()["APIC"];
        for (TagLib::ID3v2::Frame *frame : frames) {
            auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame);
            if (picture && picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) {
                const TagLib::ByteVector bytes = picture->picture();
                covers << QByteArray(bytes.data(), int(bytes.size()));
                break;
            }
        }
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(catalogue).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(catalogue));
        return 1;
    }
    constexpr qsizetype GroupEntries = 100;
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *insert = nullptr;
    bool ok = sqlite3_prepare_v2(db,
                                 "INSERT INTO tblAudioMain (Dateiname, IsCD, Schreibgeschützt, "
                                 "Vorschaucover) VALUES (?, 0, 0, ?)",
                                 -1, &insert, nullptr) == SQLITE_OK;
    qint64 bytes = 0;
    qsizetype inGroup = 0;
    bool open = false;
    for (qsizetype i = 0; ok && i < covers.size(); ++i) {
        if (!open)
            ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        open = true;
        const QByteArray name = "cover" + QByteArray::number(i) + ".mp3";
        sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 2, covers.at(i).constData(), int(covers.at(i).size()),
                          SQLITE_STATIC);
        ok = ok && sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        bytes += covers.at(i).size();
        if (ok && ++inGroup == GroupEntries) {
            ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            open = false;
            inGroup = 0;
        }
    }
    if (ok && open)
        ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    const double seconds = t.nsecsElapsed() / 1e9;
    if (!ok)
        std::fprintf(stderr, "the loop failed: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(insert);
    sqlite3_close(db);
    if (!ok)
        return 1;
    std::printf("loop: %.4f %lld %lld\n", seconds, qlonglong(covers.size()), bytes);
    return 0;
}

// The bare loop of the tag-write benchmark (see the usage above).
int bareWrite(const QString &folder, const QString &title)
{
    const QStringList files = filesIn(folder);
    QStringList folders;
    QElapsedTimer t;
    t.start();
    int n = 0;
    for (const QString &path : files) {
        const QFileInfo info(path);
        QTemporaryFile copy(info.absolutePath() + QStringLiteral("/.bare.XXXXXX.") +
                            info.suffix());
        QFile source(path);
        if (!copy.open() || !source.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(path));
            return 1;
        }
        while (!source.atEnd())
            copy.write(source.read(1 << 20));
        copy.flush();
        {
            TagLib::FileRef ref(QFile::encodeName(copy.fileName()).constData(), false);
            if (ref.isNull() || !ref.tag()) {
                std::fprintf(stderr, "cannot open the copy of %s\n", qPrintable(path));
                return 1;
            }
            ref.tag()->setTitle(tagText(title + QStringLiteral(" %1").arg(++n)));
            if (!ref.save()) {
                std::fprintf(stderr, "cannot save the copy of %s\n", qPrintable(path));
                return 1;
            }
        }
        if (::fsync(copy.handle()) != 0 ||
            std::rename(QFile::encodeName(copy.fileName()).constData(),
                        QFile::encodeName(path).constData()) != 0) {
            std::fprintf(stderr, "cannot replace %s\n", qPrintable(path));
            return 1;
        }
        copy.setAutoRemove(false);
        if (!folders.contains(info.absolutePath()))
            folders << info.absolutePath();
    }
    // Each folder synced once, after its last rename, as the program's run
    // does.
    for (const QString &dirPath : std::as_const(folders)) {
        const int dir =
            ::open(QFile::encodeName(dirPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    std::printf("%-48s %8.2f s  %8.0f files/s\n", "bare safe TagLib write (copy, sync, rename)",
                seconds, files.size() / seconds);
    std::printf("rates: - %.0f\n", files.size() / seconds);
    return 0;
}

// A lookup's key for a text, inserted when the table has none: the keys
// read once, as the program's bulk adding reads them.
class BareLookup
{
public:
    BareLookup(const QString &table, const QString &column)
        : m_db(QSqlDatabase::database(g_conMainDB))
    {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("SELECT ID, [%1] FROM %2").arg(column, table));
        while (q.next())
            m_keys.insert(q.value(1).toString().toCaseFolded(), q.value(0).toLongLong());
        m_insert = QSqlQuery(m_db);
        m_insert.prepare(QStringLiteral("INSERT INTO %1 ([%2]) VALUES (?)").arg(table, column));
    }
    QVariant key(const QString &text)
    {
        if (text.isEmpty())
            return QVariant();
        const QString folded = text.toCaseFolded();
        const auto found = m_keys.constFind(folded);
        if (found != m_keys.cend())
            return *found;
        m_insert.addBindValue(text);
        if (!m_insert.exec())
            return QVariant();
        const qint64 id = m_insert.lastInsertId().toLongLong();
        m_keys.insert(folded, id);
        return id;
    }

private:
    QSqlDatabase m_db;
    QHash<QString, qint64> m_keys;
    QSqlQuery m_insert;
};

// The bare loop the run is measured against: for every file TagLib's tag
// and audio properties, the frames of an MP3 without a VBR header walked
// where their rates differ (as the program must), and the entry's row
// with its lookups inserted through the program's connection (its
// settings as it opens the catalogue), a commit every second as the run
// makes them. The rows inserted.
qint64 bareLoop(const QStringList &files)
{
    QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
    BareLookup artists(QStringLiteral("tblInterpret"), QStringLiteral("Interpret"));
    BareLookup albums(QStringLiteral("tblAlbum"), QStringLiteral("Album"));
    BareLookup genres(QStringLiteral("tblAudioGenre"), QStringLiteral("AudioGenre"));
    BareLookup years(QStringLiteral("tblJahr"), QStringLiteral("Jahr"));
    BareLookup codecs(QStringLiteral("tblAudioCodec"), QStringLiteral("Codec"));
    BareLookup rates(QStringLiteral("tblFrequenz"), QStringLiteral("Frequenz"));
    BareLookup bitrates(QStringLiteral("tblAudioDatenrate"), QStringLiteral("Datenrate"));
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO tblAudioMain (IsCD, Schreibgeschützt, ErfasstAm, Dateiname, Dateipfad, "
        "Dateigrösse, Liedtitel, Liedlänge, Kanäle, SongNr, nInterpret, nAlbum, nGenre, nJahr, "
        "nCodec, nFrequenz, nBitDatenrate) VALUES (0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?)"));
    const QString today = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
    qint64 rows = 0;
    QElapsedTimer sinceCommit;
    sinceCommit.start();
    db.transaction();
    for (const QString &f : files) {
        const QByteArray name = QFile::encodeName(f);
        TagLib::FileRef ref(name.constData(), true, TagLib::AudioProperties::Average);
        if (ref.isNull() || !ref.tag() || !ref.audioProperties())
            continue;
        const TagLib::Tag *tag = ref.tag();
        qint64 ms = ref.audioProperties()->lengthInMilliseconds();
        qint32 kbits = ref.audioProperties()->bitrate();
        if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(ref.file())) {
            const long first = mpeg->firstFrameOffset();
            if (first >= 0 && !mpeg->audioProperties()->xingHeader() &&
                AudioAnalysis::mpegRatesDiffer(f, first, QFileInfo(f).size())) {
                const AudioAnalysis::MpegWalk walk = AudioAnalysis::walkMpegFrames(f, first);
                if (walk.sampleRate > 0 && walk.samples > 0) {
                    ms = walk.samples * 1000 / walk.sampleRate;
                    kbits = qint32(walk.bytes * 8 / std::max<qint64>(ms, 1));
                }
            }
        }
        const QFileInfo info(f);
        insert.addBindValue(today);
        insert.addBindValue(info.fileName());
        insert.addBindValue(info.absoluteFilePath());
        insert.addBindValue(qint32(info.size() / 1024));
        insert.addBindValue(QString::fromStdWString(tag->title().toWString()));
        insert.addBindValue(qint32(ms / 1000));
        insert.addBindValue(ref.audioProperties()->channels());
        insert.addBindValue(qint32(tag->track()));
        insert.addBindValue(artists.key(QString::fromStdWString(tag->artist().toWString())));
        insert.addBindValue(albums.key(QString::fromStdWString(tag->album().toWString())));
        insert.addBindValue(genres.key(QString::fromStdWString(tag->genre().toWString())));
        insert.addBindValue(years.key(tag->year() > 0 ? QString::number(tag->year()) : QString()));
        insert.addBindValue(codecs.key(info.suffix().toUpper()));
        insert.addBindValue(rates.key(QString::number(ref.audioProperties()->sampleRate())));
        insert.addBindValue(bitrates.key(QString::number(kbits)));
        if (insert.exec())
            ++rows;
        if (sinceCommit.elapsed() >= 1000) {
            db.commit();
            db.transaction();
            sinceCommit.restart();
        }
    }
    db.commit();
    return rows;
}

class PrintingMessages : public MessageService
{
public:
    Answer show(const QString &text, Icon, Buttons, const QString &, QWidget *) override
    {
        ++shown;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return Answer::No;
    }
    int shown = 0;
};

qint64 count(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(g_conMainDB));
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

// The "writeback" form (see the usage above), once the connections and the
// settings are set up.
int writeBack(const QString &folder, const QString &title, const PrintingMessages &messages)
{
    QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
    QSqlQuery q(db);
    const QString pattern = QDir(folder).absolutePath() + QStringLiteral("/%");
    q.prepare(QStringLiteral("UPDATE tblAudioMain SET Liedtitel = ? || ' ' || ID WHERE Dateipfad "
                             "LIKE ?"));
    q.addBindValue(title);
    q.addBindValue(pattern);
    if (!q.exec()) {
        std::fprintf(stderr, "cannot set the titles\n");
        return 1;
    }
    QStringList ids;
    q.prepare(QStringLiteral("SELECT ID FROM tblAudioMain WHERE Dateipfad LIKE ?"));
    q.addBindValue(pattern);
    q.exec();
    while (q.next())
        ids << q.value(0).toString();
    ctlAudio view;
    view.resize(1400, 900);
    view.show();
    ErrPair err;
    if (!view.Init(QStringLiteral("SELECT ID, Interpret, Album, Songtitel, Songlänge, Genre, Jahr, "
                                  "CDNr, SongNr, Bewertung, Medium, Verliehen FROM AudioMain ORDER "
                                  "BY Interpret"),
                   err)) {
        std::fprintf(stderr, "Init failed: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    QItemSelection selection;
    for (const QString &id : ids) {
        const int r = view.model()->rowOfId(id);
        selection.select(view.model()->index(r, 0),
                         view.model()->index(r, view.model()->columnCount() - 1));
    }
    view.grid()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (ids.size() != filesIn(folder).size() || view.selectedIDs().size() != ids.size()) {
        std::fprintf(stderr, "%lld entries of the folder's files, %lld selected\n",
                     qlonglong(ids.size()), qlonglong(view.selectedIDs().size()));
        return 1;
    }
    resetPeak();
    const qint64 residentBefore = statusKiB("VmRSS");
    QElapsedTimer t;
    t.start();
    view.mnuAudioTagWriteBack_Click();
    const double seconds = t.nsecsElapsed() / 1e9;
    const qint64 residentPeak = statusKiB("VmHWM");
    const qint64 residentAfter = statusKiB("VmRSS");
    std::printf("%-48s %8.2f s  %8.0f files/s\n", "the audio view's write tags back", seconds,
                ids.size() / seconds);
    std::printf("rates: %.0f -\n", ids.size() / seconds);
    std::printf("memory: %lld %lld %lld\n", residentBefore, residentPeak, residentAfter);
    // A file not written is no rate: the script stops.
    if (messages.shown != 0) {
        std::fprintf(stderr, "the write told %d messages\n", messages.shown);
        return 3;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--make") == 0)
        return makeFiles(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         std::atoi(argv[4]));
    if (argc == 6 && qstrcmp(argv[1], "--make-real") == 0)
        return makeRealFiles(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                             std::atoi(argv[4]), QString::fromLocal8Bit(argv[5]));
    if (argc == 4 && qstrcmp(argv[1], "--bare-write") == 0)
        return bareWrite(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && qstrcmp(argv[1], "--covers-loop") == 0)
        return coversLoop(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    // The heap as the program sets it up at its start.
    HeapTuning::keepFreedMemoryForReuse();
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(
            stderr,
            "usage: tavlin_bench_autoadding <catalogue> <folder> <settings db> [bare|run]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    // TAVLIN_BENCH_READ_IN_PROCESS: the files' tags are read in this
    // process, as before the helper read them, for the comparison.
    const bool inProcess = qEnvironmentVariableIsSet("TAVLIN_BENCH_READ_IN_PROCESS");
    if (inProcess)
        MediaInfoHelper::readInThisProcess(&AudioAnalysis::readFile);
    Services::setSettings(new IniSettingsStore(QDir::temp().filePath(
        QStringLiteral("tavlin-bench-autoadding-%1").arg(QCoreApplication::applicationPid()))));
    auto *messages = new PrintingMessages;
    Services::setMessages(messages);
    Services::settings().setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"),
                                  QStringLiteral("LogPath"), QDir::tempPath());
    ErrPair err;
    if (!DbFiles::openConnection(g_conMainDB, QString::fromLocal8Bit(argv[1]), DbFiles::Kind::Main,
                                 err) ||
        !DbFiles::openConnection(g_conUserDB, QString::fromLocal8Bit(argv[3]), DbFiles::Kind::User,
                                 err)) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    InitDBMappingValues();
    g_objUser = std::make_unique<User>();
    // The settings as the program ships them (the copied settings file).
    if (!g_objUser->Init(err)) {
        std::fprintf(stderr, "cannot read the settings: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    g_objUser->setAudioModuleIsActive(true);
    g_objUser->setAutoImportSetting(0);
    g_objUser->setTrackSubFolders(true);

    const QStringList files = filesIn(folder);
    const QString part = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    if (part == QLatin1String("writeback"))
        return writeBack(folder, argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString(),
                         *messages);

    // The bare loop: the same work without the program around it.
    QElapsedTimer t;
    t.start();
    const qint64 bareRows = part == QLatin1String("run") ? 0 : bareLoop(files);
    const double bare = t.nsecsElapsed() / 1e9;
    if (part == QLatin1String("bare")) {
        std::printf("%-48s %8.2f s  %8.0f files/s\n", "bare loop (tags, frames, rows)", bare,
                    files.size() / bare);
        std::printf("rates: - %.0f\n", files.size() / bare);
        if (bareRows != files.size()) {
            std::fprintf(stderr, "the bare loop stored %lld of %lld rows\n", bareRows,
                         qlonglong(files.size()));
            return 3;
        }
        return 0;
    }

    ctlAudio view;
    view.resize(1400, 900);
    view.show();
    if (!view.Init(QStringLiteral("SELECT ID, Interpret, Album, Songtitel, Songlänge, Genre, Jahr, "
                                  "CDNr, SongNr, Bewertung, Medium, Verliehen FROM AudioMain ORDER "
                                  "BY Interpret"),
                   err)) {
        std::fprintf(stderr, "Init failed: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    // The category tree as the main window has it, showing the audio tree.
    ctl_TreeView tree;
    if (!tree.Init(err)) {
        std::fprintf(stderr, "tree Init failed: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    tree.ShowTreeView(3);
    tree.show();
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain"));
    ViewAutoAddTarget target(&view);
    General::setFolderChooser([folder](QWidget *, const QString &) { return folder; });
    AutoAddingRun::setSummaryWait([](frmAnimationAutoAdding *) {});
    AutoAddHost host;
    host.kategorieIndex = 3;
    host.view = &target;
    // As the main window hands them over.
    host.treeEnabled = [&tree](bool enabled) { tree.treeMedienEnabled(3, enabled, true); };
    int treeRebuilds = 0;
    host.reInitAudioTree = [&tree, &treeRebuilds] {
        ++treeRebuilds;
        tree.ReInitTreeView(3, QStringLiteral("Audio"));
    };
    // The window's longest stall: the longest time between two turns of a
    // timer of the GUI thread that would run every 10 ms.
    QElapsedTimer sinceTurn;
    qint64 longestStall = 0;
    qint64 stallEnded = 0; // ms into the run
    QTimer turns;
    turns.setTimerType(Qt::PreciseTimer);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 gap = sinceTurn.restart();
        if (gap > longestStall) {
            longestStall = gap;
            stallEnded = t.elapsed();
        }
    });
    resetPeak();
    const qint64 residentBefore = statusKiB("VmRSS");
    t.restart();
    sinceTurn.start();
    turns.start(10);
    const AutoAddSummary summary = AutoAddingRun::CreateNewAutoAddEntry(host);
    const double run = t.nsecsElapsed() / 1e9;
    turns.stop();
    const qint64 residentPeak = statusKiB("VmHWM");
    const qint64 after = count(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain"));

    std::printf("files: %lld, catalogue before: %lld entries, added: %d (rows %lld), failed: %d\n",
                qlonglong(files.size()), before, summary.added, after - before, summary.failed);
    std::printf("automatic filter sync: %s, tree rebuilt: %d times\n",
                g_objUser->AutoFilterAudioAutoSync() ? "on" : "off", treeRebuilds);
    std::printf("%-48s %8.2f s  %8.0f files/s\n", "whole automatic adding run", run,
                files.size() / run);
    if (part.isEmpty()) {
        std::printf("%-48s %8.2f s  %8.0f files/s\n", "bare loop (tags, frames, rows)", bare,
                    files.size() / bare);
    }
    std::printf("stall: %lld ms, the window's longest during the run, ending %.2f s into it\n",
                longestStall, stallEnded / 1000.0);
    std::printf("tags read %s; resident before the run %lld KiB, peak during it %lld KiB\n",
                inProcess ? "in this process" : "by the helper", residentBefore, residentPeak);
    // For the scripts' tables.
    std::printf("rates: %.0f %s\n", files.size() / run,
                part.isEmpty() ? qPrintable(QString::number(files.size() / bare, 'f', 0)) : "-");
    std::printf("seconds: %.4f\n", run);
    std::printf("memory: %lld %lld\n", residentBefore, residentPeak);
    // A run whose files were not all stored is no rate: the scripts stop.
    if (summary.failed != 0 || after - before != files.size()) {
        std::fprintf(stderr, "the run did not store every file (%lld of %lld; %d failed)\n",
                     after - before, qlonglong(files.size()), summary.failed);
        return 3;
    }
    return 0;
}
