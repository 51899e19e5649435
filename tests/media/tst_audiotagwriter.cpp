#include "damagedtags.h"
#include "hostileaudio.h"
#include "mediafixture.h"
#include "tagentry.h"
#include "support/englishtables.h"
#include "support/peakmemory.h"
#include "support/smalldisk.h"

#include "common/audiogenres.h"
#include "media/audioanalyser.h"
#include "media/audiotagwriter.h"
#include "media/filestamp.h"
#include "media/mediainfosource.h"
#include "media/playerlayer.h"
#include "media/playlistwriter.h"
#include "mediahelper/audiotagcheck.h"
#include "mediahelper/audiotagedit.h"
#include "mediahelper/confinement.h"
#include "mediahelper/protocol.h"
#include "mediahelper/tagitems.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "platform/stoppoint.h"
#include "support/fifo.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>
#include <QScopeGuard>
#include <QSet>

#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/privateframe.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/urllinkframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace {

const char *const ChildFlag = "--tag-write-child";

// The writing child: one tag write, in a process a stop point may kill;
// dataRoot, when given, holds its private data folder.
// TAVLIN_TEST_LINK_AT_COPY names a file: after the last look at the copy,
// a link to it is swapped in at the copy's name, as another user of the
// folder could.
void swapLinkInAtTheCopy(const QString &path, const QByteArray &linkTarget)
{
    StopPoint::setAction("tagwrite.proven", [path, linkTarget] {
        const QFileInfo file(path);
        const QDir folder = file.absoluteDir();
        const QStringList copies =
            folder.entryList({QLatin1Char('.') + file.completeBaseName() + QStringLiteral(".*")},
                             QDir::Files | QDir::Hidden | QDir::System);
        const QByteArray made = QFile::encodeName(folder.filePath(QStringLiteral("link.tmp")));
        if (copies.size() == 1 && ::symlink(linkTarget.constData(), made.constData()) == 0)
            (void)::rename(made.constData(),
                           QFile::encodeName(folder.filePath(copies.first())).constData());
    });
}

int runChild(const QString &path, const QString &dataRoot)
{
    if (!dataRoot.isEmpty())
        AppFolders::setCommonDataRoot(dataRoot);
    if (qEnvironmentVariableIsSet("TAVLIN_TEST_LINK_AT_COPY"))
        swapLinkInAtTheCopy(path, qgetenv("TAVLIN_TEST_LINK_AT_COPY"));
    AudioTagFields fields;
    fields.title = QStringLiteral("Neu");
    AudioTagWriter writer;
    if (writer.write(path, fields))
        return 0;
    std::fputs(writer.lastErrorText().toUtf8().constData(), stdout);
    return 1;
}

// The writing child of a run: one tag write for each file, in one run, in
// a process a stop point may kill; its private data folder in dataRoot.
const char *const RunChildFlag = "--tag-run-child";

// TAVLIN_TEST_WRITE_AHEAD: each file's write is prepared while the copy
// before it syncs, as the write-back of the audio view does.
int runChildOfRun(const QString &dataRoot, const QStringList &paths)
{
    AppFolders::setCommonDataRoot(dataRoot);
    AudioTagFields fields;
    fields.title = QStringLiteral("Neu");
    const bool ahead = qEnvironmentVariableIsSet("TAVLIN_TEST_WRITE_AHEAD");
    AudioTagWriter::Run run;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        if (ahead && i + 1 < paths.size())
            run.whileNextSyncs(
                [&run, &fields, next = paths.at(i + 1)] { run.writeAhead(next, fields); });
        AudioTagWriter writer;
        if (!writer.write(path, fields)) {
            std::fputs(writer.lastErrorText().toUtf8().constData(), stdout);
            return 1;
        }
    }
    return run.finish() ? 0 : 1;
}

// A helper that takes every write and changes the file while it writes the
// copy (appends a byte), as another program writing the file meanwhile
// would.
const char *const ChangingHelperFlag = "--changing-helper";

int changingHelper()
{
    char line[4096];
    QString filePath;
    while (std::fgets(line, sizeof line, stdin)) {
        QByteArray request(line);
        request.chop(request.endsWith('\n') ? 1 : 0);
        AudioTagFields fields;
        if (AudioTagEdit::isCopyRequest(request)) {
            QFile file(filePath);
            if (file.open(QIODevice::Append))
                file.write("x", 1);
        } else if (!AudioTagEdit::parseRequest(request, filePath, fields)) {
            return 1;
        }
        AudioTagEdit::Result written;
        written.changed = true;
        const QByteArray answer = AudioTagEdit::answer(written) + ".\n";
        std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
        std::fflush(stdout);
    }
    return 0;
}

// A helper that takes every write and hands back a copy that is not the
// one the program made, as a helper gone wrong on a hostile file might:
// "half" cuts it to half its size, "empty" empties it, "other" renames the
// file other over it, "link" puts a link to other in its place.
const char *const BadCopyHelperFlag = "--bad-copy-helper";

int badCopyHelper(const char *mode, const QString &other)
{
    char line[8192];
    while (std::fgets(line, sizeof line, stdin)) {
        QByteArray request(line);
        request.chop(request.endsWith('\n') ? 1 : 0);
        QString filePath;
        AudioTagFields fields;
        if (AudioTagEdit::isCopyRequest(request)) {
            const QByteArray copy = QFile::encodeName(AudioTagEdit::requestedCopy(request).path);
            struct stat st;
            if (::stat(copy.constData(), &st) != 0)
                return 1;
            if (std::strcmp(mode, "half") == 0) {
                if (::truncate(copy.constData(), st.st_size / 2) != 0)
                    return 1;
            } else if (std::strcmp(mode, "empty") == 0) {
                if (::truncate(copy.constData(), 0) != 0)
                    return 1;
            } else if (std::strcmp(mode, "other") == 0) {
                if (::rename(QFile::encodeName(other).constData(), copy.constData()) != 0)
                    return 1;
            } else if (::unlink(copy.constData()) != 0 ||
                       ::symlink(QFile::encodeName(other).constData(), copy.constData()) != 0) {
                return 1;
            }
        } else if (!AudioTagEdit::parseRequest(request, filePath, fields)) {
            return 1;
        }
        AudioTagEdit::Result written;
        written.changed = true;
        const QByteArray answer = AudioTagEdit::answer(written) + ".\n";
        std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
        std::fflush(stdout);
    }
    return 0;
}

// A helper that answers every write with the error number and detail given.
const char *const RefusingHelperFlag = "--refusing-helper";

int refusingHelper(int error, const QString &detail)
{
    char line[8192];
    while (std::fgets(line, sizeof line, stdin)) {
        AudioTagEdit::Result refused;
        refused.error = AudioTagWriter::Error(error);
        refused.detail = detail;
        const QByteArray answer = AudioTagEdit::answer(refused) + ".\n";
        std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
        std::fflush(stdout);
    }
    return 0;
}

// A writing helper gone wrong, as one taken over by a hostile file might
// be: it is confined as the helper is, takes the copy's descriptor as the
// helper does, and writes the tag with the helper's own code, but
//   "lying"  spoils the copy's audio and tells the copy's read as the file's;
//   "late"   changes the copy 50 ms after its answer;
//   "keeps"  keeps the copy and changes it 200 ms after its answer, when it
//            has taken the song's name;
//   "maps"   does so through a mapping of the copy, its descriptors closed;
//   "zeroes" zeroes the file's first bytes and puts its time back;
//   "drops"  drops the ID3v2 frames of the id given from the copy, and tells
//            the truth (the proof names what is lost).
const char *const MisbehavingHelperFlag = "--misbehaving-helper";

void spoilAt(int fd, off_t at)
{
    (void)::pwrite(fd, "\0\0\0\0\0\0\0\0", 8, at);
}

int misbehavingHelper(const char *mode, const char *frameId)
{
    const auto modeIs = [mode](const char *m) { return std::strcmp(mode, m) == 0; };
    const char *socket = std::getenv(AudioTagEdit::CopySocketVariable);
    const int copySocket = socket ? std::atoi(socket) : -1;
    HelperConfinement::confine();
    AudioTagEdit::Edit edit;
    char line[8192];
    while (std::fgets(line, sizeof line, stdin)) {
        QByteArray request(line);
        request.chop(request.endsWith('\n') ? 1 : 0);
        QString filePath;
        AudioTagFields fields;
        AudioTagEdit::Result result;
        int kept = -1;
        if (AudioTagEdit::isCopyRequest(request)) {
            AudioTagEdit::CopyFile copy = AudioTagEdit::requestedCopy(request);
            if (copy.path.isEmpty()) {
                edit.close();
                continue;
            }
            copy.fd = AudioTagEdit::receiveDescriptor(copySocket);
            kept = ::fcntl(copy.fd, F_DUPFD_CLOEXEC, 0);
            if (modeIs("zeroes")) {
                // Done with the file: the copy is told written untouched.
                ::close(copy.fd);
                edit.close();
                result.changed = result.proven = true;
                result.written = AudioTagCheck::Title;
            } else {
                result = edit.writeCopy(copy);
            }
            struct stat st;
            ::fstat(kept, &st);
            if (modeIs("lying")) {
                spoilAt(kept, st.st_size / 2);
                const QString held = QStringLiteral("/proc/self/fd/%1").arg(kept);
                const AudioTagCheck::Payload audio = AudioTagCheck::audioPayload(held);
                result.proof.audioFound = audio.found;
                result.proof.audioBytes = audio.bytes;
                result.proof.audioDigest = audio.digest;
                result.proof.items =
                    TagItems::summaries(TagItems::list(held), &result.proof.tooMany);
            } else if (modeIs("drops")) {
                TagLib::FileStream stream(::fcntl(kept, F_DUPFD_CLOEXEC, 0), false);
                TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance());
                file.ID3v2Tag(true)->removeFrames(frameId);
                file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
            }
        } else if (AudioTagEdit::parseRequest(request, filePath, fields)) {
            result = edit.open(filePath, fields);
            if (modeIs("zeroes")) {
                struct stat st;
                const QByteArray name = QFile::encodeName(filePath);
                const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
                if (::stat(name.constData(), &st) == 0 && fd >= 0) {
                    spoilAt(fd, 0);
                    const timespec times[2] = {st.st_atim, st.st_mtim};
                    ::futimens(fd, times);
                }
                if (fd >= 0)
                    ::close(fd);
            }
        } else {
            return 1;
        }
        const QByteArray answer = AudioTagEdit::answer(result) + ".\n";
        std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
        std::fflush(stdout);
        if (kept < 0)
            continue;
        void *mapped = MAP_FAILED;
        if (modeIs("maps")) {
            mapped = ::mmap(nullptr, 8, PROT_READ | PROT_WRITE, MAP_SHARED, kept, 0);
            ::close(kept);
        }
        if (modeIs("late") || modeIs("keeps") || modeIs("maps")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(modeIs("late") ? 50 : 200));
            if (mapped != MAP_FAILED)
                std::memset(mapped, 0, 8);
            else
                spoilAt(kept, 0);
        }
        if (!modeIs("keeps") && !modeIs("maps"))
            ::close(kept);
    }
    return 0;
}

// Confined as the writing helper is: exits with 0 when the held file still
// takes a write while the other file cannot be opened for one, made, or
// removed, each by the kernel's refusal (EACCES).
const char *const ConfinedOpenFlag = "--confined-open";

int confinedOpen(const char *other, const char *held)
{
    const int fd = ::open(held, O_RDWR | O_CLOEXEC);
    if (fd < 0 || !HelperConfinement::confine())
        return 10;
    int failures = 0;
    if (::pwrite(fd, "held", 4, 0) != 4)
        failures |= 1;
    errno = 0;
    if (::open(other, O_WRONLY | O_CLOEXEC) >= 0 || errno != EACCES)
        failures |= 2;
    const QByteArray made = QByteArray(other) + ".new";
    errno = 0;
    if (::open(made.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600) >= 0 || errno != EACCES)
        failures |= 4;
    errno = 0;
    if (::unlink(other) == 0 || errno != EACCES)
        failures |= 8;
    return failures;
}

} // namespace

// Tag writing checked by an independent reader (ffprobe), the file left
// whole when writing fails; the playlist file and the player's command lines.
class tst_AudioTagWriter : public QObject
{
    Q_OBJECT

private:
    // A fixture's copy of the user's own (mode 0600) in the world's folder.
    static QString songIn(const MediaFixture &world, const QString &name,
                          const QString &fixture = QStringLiteral("mp3_id3v23.mp3"))
    {
        const QString path = world.dir.filePath(name);
        if (!QFile::copy(MediaFixture::fixture(fixture), path) ||
            !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
            return QString();
        return path;
    }

    static QByteArray digest(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
    }


    // The MD5 of a file's decoded audio, as ffmpeg decodes it.
    static QByteArray decodedAudio(const QString &path)
    {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
                                          QStringLiteral("-i"), path, QStringLiteral("-map"),
                                          QStringLiteral("0:a"), QStringLiteral("-f"),
                                          QStringLiteral("md5"), QStringLiteral("-")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return p.readAllStandardOutput().trimmed();
    }

    static QString text(const TagLib::String &value)
    {
        return QString::fromStdString(value.to8Bit(true));
    }

    // The title of an MP3's ID3v2 tag; empty for none.
    static QString titleOf(const QString &song)
    {
        TagLib::MPEG::File file(QFile::encodeName(song).constData());
        return file.isValid() && file.ID3v2Tag() ? text(file.ID3v2Tag()->title()) : QString();
    }

    static AudioTagFields titled(const QString &title)
    {
        AudioTagFields fields;
        fields.title = title;
        return fields;
    }

    // The copies left beside the songs of a folder (hidden files).
    static QStringList copiesIn(const QString &folder)
    {
        return QDir(folder).entryList({QStringLiteral(".*")},
                                      QDir::Files | QDir::Hidden | QDir::System);
    }

    // The five texts of a WMA file's content description that the file
    // holds (a length above 0), read from its header as it stands.
    static QStringList asfDescriptionTexts(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray header = f.read(1 << 16);
        const int at = header.indexOf(QByteArray::fromHex("3326B2758E66CF11A6D900AA0062CE6C"));
        if (at < 0 || header.size() < at + 34)
            return {};
        static const char *const names[] = {"Title", "Author", "Copyright", "Comment", "Rating"};
        QStringList texts;
        int pos = at + 34;
        for (int n = 0; n < 5; ++n) {
            const int length = qFromLittleEndian<quint16>(header.constData() + at + 24 + 2 * n);
            if (length > 0)
                texts << QStringLiteral("ASF|%1|%2").arg(
                             QLatin1String(names[n]),
                             QString::fromUtf16(reinterpret_cast<const char16_t *>(
                                                    header.constData() + pos),
                                                length / 2)
                                 .remove(QChar(0)));
            pos += length;
        }
        return texts;
    }

    // The frame names of the ID3v2 tag at the start of data, as they stand
    // in the file (TagLib shows an ID3v2.3 tag's date frames as one).
    static QString id3v2FrameNames(const QByteArray &data)
    {
        if (!data.startsWith("ID3") || data.size() < 10)
            return {};
        const auto syncSafe = [&data](int at) {
            return (int(data.at(at) & 0x7f) << 21) | (int(data.at(at + 1) & 0x7f) << 14) |
                   (int(data.at(at + 2) & 0x7f) << 7) | int(data.at(at + 3) & 0x7f);
        };
        const int version = data.at(3);
        const int end = qMin(int(data.size()), 10 + syncSafe(6));
        QStringList names;
        for (int pos = 10; pos + 10 <= end && data.at(pos) != 0;) {
            names << QString::fromLatin1(data.mid(pos, 4));
            pos += 10 + (version == 4 ? syncSafe(pos + 4)
                                      : int(qFromBigEndian<quint32>(data.constData() + pos + 4)));
        }
        names.sort();
        return names.join(QLatin1Char(','));
    }

    // The ID3v2 tag of an MP3 file (at its start) or of a WAV file (its
    // "ID3 " chunk).
    static QByteArray id3v2Bytes(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray data = f.readAll();
        if (!data.startsWith("RIFF"))
            return data;
        for (qsizetype pos = 12; pos + 8 <= data.size();) {
            const quint32 size = qFromLittleEndian<quint32>(data.constData() + pos + 4);
            if (data.mid(pos, 4).toLower() == "id3 ")
                return data.mid(pos + 8, size);
            pos += 8 + size + (size & 1);
        }
        return {};
    }

    static void dumpId3v2(QStringList &lines, TagLib::ID3v2::Tag *tag, const QString &path)
    {
        lines << QStringLiteral("ID3v2|frames|") + id3v2FrameNames(id3v2Bytes(path));
        lines << QStringLiteral("ID3v2|version|%1").arg(tag->header()->majorVersion());
        for (TagLib::ID3v2::Frame *frame : tag->frameList())
            lines << QStringLiteral("ID3v2|%1|%2").arg(
                         QString::fromLatin1(frame->frameID().data(), int(frame->frameID().size())),
                         text(frame->toString()));
    }

    // Every field of every tag of a file, one line each ("tag|key|value"),
    // as the file stores them: each tag apart, the keys in their own
    // spelling where the format keeps it.
    static QStringList tagDump(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        TagLib::FileRef ref(name.constData(), false);
        QStringList lines;
        if (ref.isNull())
            return lines;
        TagLib::File *file = ref.file();
        auto xiph = [&](TagLib::Ogg::XiphComment *comment) {
            if (!comment)
                return;
            lines << QStringLiteral("Vorbis|vendor|") + text(comment->vendorID());
            const TagLib::Ogg::FieldListMap map = comment->fieldListMap();
            for (auto it = map.begin(); it != map.end(); ++it)
                lines << QStringLiteral("Vorbis|%1|%2").arg(text(it->first),
                                                            text(it->second.toString("; ")));
        };
        if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file)) {
            if (mpeg->hasID3v2Tag())
                dumpId3v2(lines, mpeg->ID3v2Tag(), path);
            if (mpeg->hasAPETag()) {
                const TagLib::APE::ItemListMap &items = mpeg->APETag()->itemListMap();
                for (auto it = items.begin(); it != items.end(); ++it)
                    lines << QStringLiteral("APE|%1|%2").arg(text(it->second.key()),
                                                             text(it->second.toString()));
            }
            if (mpeg->hasID3v1Tag()) {
                TagLib::ID3v1::Tag *v1 = mpeg->ID3v1Tag();
                lines << QStringLiteral("ID3v1|title|") + text(v1->title())
                      << QStringLiteral("ID3v1|artist|") + text(v1->artist())
                      << QStringLiteral("ID3v1|album|") + text(v1->album())
                      << QStringLiteral("ID3v1|comment|") + text(v1->comment())
                      << QStringLiteral("ID3v1|year|%1").arg(v1->year())
                      << QStringLiteral("ID3v1|track|%1").arg(v1->track())
                      << QStringLiteral("ID3v1|genre|%1").arg(v1->genreNumber());
            }
        } else if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file)) {
            xiph(flac->xiphComment(false));
        } else if (auto *vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File *>(file)) {
            xiph(vorbis->tag());
        } else if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file)) {
            const TagLib::MP4::ItemMap items = mp4->tag()->itemMap();
            for (auto it = items.begin(); it != items.end(); ++it) {
                const TagLib::MP4::Item &item = it->second;
                QString value = text(item.toStringList().toString("; "));
                if (it->first == "trkn" || it->first == "disk")
                    value = QStringLiteral("%1/%2")
                                .arg(item.toIntPair().first)
                                .arg(item.toIntPair().second);
                lines << QStringLiteral("MP4|%1|%2").arg(text(it->first), value);
            }
        } else if (auto *asf = dynamic_cast<TagLib::ASF::File *>(file)) {
            lines << asfDescriptionTexts(path);
            const TagLib::ASF::AttributeListMap &map = asf->tag()->attributeListMap();
            for (auto it = map.begin(); it != map.end(); ++it)
                for (const TagLib::ASF::Attribute &attribute : it->second)
                    lines << QStringLiteral("ASF|%1|%2").arg(text(it->first),
                                                             text(attribute.toString()));
        } else if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file)) {
            if (wav->hasID3v2Tag())
                dumpId3v2(lines, wav->ID3v2Tag(), path);
            if (wav->hasInfoTag()) {
                const TagLib::RIFF::Info::FieldListMap map = wav->InfoTag()->fieldListMap();
                for (auto it = map.begin(); it != map.end(); ++it)
                    lines << QStringLiteral("INFO|%1|%2").arg(
                                 QString::fromLatin1(it->first.data(), int(it->first.size())),
                                 text(it->second));
            }
        }
        lines.sort();
        return lines;
    }

    static bool isTitleKey(const QString &key)
    {
        static const QStringList titleKeys = {QStringLiteral("tit2"), QStringLiteral("title"),
                                              QStringLiteral("\u00a9nam"), QStringLiteral("inam")};
        return titleKeys.contains(key.toLower());
    }

    // The dump with every title field holding title.
    static QStringList withTitle(const QStringList &dump, const QString &title)
    {
        QStringList lines;
        for (const QString &line : dump) {
            const QStringList parts = line.split(QLatin1Char('|'));
            lines << (isTitleKey(parts.at(1))
                          ? parts.at(0) + QLatin1Char('|') + parts.at(1) + QLatin1Char('|') + title
                          : line);
        }
        lines.sort();
        return lines;
    }

    // The dump with every track field holding number where it held 3,
    // whatever followed the 3 ("3/12" becomes "6/12").
    static QStringList withTrack(const QStringList &dump, int number)
    {
        static const QStringList trackKeys = {
            QStringLiteral("trck"),          QStringLiteral("track"), QStringLiteral("trkn"),
            QStringLiteral("iprt"),          QStringLiteral("itrk"),  QStringLiteral("tracknumber"),
            QStringLiteral("wm/tracknumber")};
        QStringList lines;
        for (const QString &line : dump) {
            const QStringList parts = line.split(QLatin1Char('|'));
            const QString value = parts.mid(2).join(QLatin1Char('|'));
            lines << (trackKeys.contains(parts.at(1).toLower()) &&
                              value.section(QLatin1Char('/'), 0, 0) == QLatin1String("3")
                          ? parts.at(0) + QLatin1Char('|') + parts.at(1) + QLatin1Char('|') +
                                QString::number(number) + value.mid(1)
                          : line);
        }
        lines.sort();
        return lines;
    }


    // An audio fixture tagged as a collection holds it: by ffmpeg, the
    // tags ffmpeg cannot write (an ID3v1 tag without a comment beside an
    // ID3v2 tag, an APE tag with its keys spelled "Title") added by TagLib.
    static bool makeTagged(const QString &kind, const QString &path,
                           const QMap<QString, QString> &fields)
    {
        QString source = QStringLiteral("mp3_id3v1.mp3");
        QStringList options;
        if (kind == QLatin1String("flac"))
            source = QStringLiteral("flac_tags.flac");
        else if (kind == QLatin1String("ogg"))
            source = QStringLiteral("ogg_tags.ogg");
        else if (kind == QLatin1String("m4a"))
            source = QStringLiteral("mp4_aac.m4a");
        else if (kind.startsWith(QLatin1String("wma")))
            source = QStringLiteral("wma_tags.wma");
        else if (kind.startsWith(QLatin1String("wav")))
            source = QStringLiteral("wav_tags.wav");
        if (kind == QLatin1String("v2.3") || kind == QLatin1String("v2.3+v1"))
            options << QStringLiteral("-id3v2_version") << QStringLiteral("3")
                    << QStringLiteral("-write_id3v1") << QStringLiteral("0");
        else if (kind == QLatin1String("v2.4") || kind == QLatin1String("v2.4+ape"))
            options << QStringLiteral("-id3v2_version") << QStringLiteral("4")
                    << QStringLiteral("-write_id3v1") << QStringLiteral("0");
        else if (kind == QLatin1String("v1"))
            options << QStringLiteral("-id3v2_version") << QStringLiteral("0");
        QStringList args = {QStringLiteral("-v"),         QStringLiteral("error"),
                            QStringLiteral("-i"),         MediaFixture::fixture(source),
                            QStringLiteral("-map"),       QStringLiteral("0:a"),
                            QStringLiteral("-c"),         QStringLiteral("copy"),
                            QStringLiteral("-map_metadata"), QStringLiteral("-1")};
        args << options;
        // The tags TagLib adds come on a file ffmpeg leaves without any.
        const bool byTagLib = kind == QLatin1String("v1") || kind == QLatin1String("wav+id3");
        for (auto it = fields.begin(); !byTagLib && it != fields.end(); ++it) {
            // Windows Media taggers name the year WM/Year.
            const QString key =
                kind.startsWith(QLatin1String("wma")) && it.key() == QLatin1String("date")
                    ? QStringLiteral("WM/Year")
                    : it.key();
            args << QStringLiteral("-metadata") << key + QLatin1Char('=') + it.value();
        }
        args << path;
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), args);
        if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0)
            return false;
        const QByteArray name = QFile::encodeName(path);
        auto tagString = [](const QString &value) {
            return TagLib::String(value.toStdString(), TagLib::String::UTF8);
        };
        if (kind == QLatin1String("v1")) {
            TagLib::MPEG::File mpeg(name.constData());
            TagLib::ID3v1::Tag *v1 = mpeg.ID3v1Tag(true);
            v1->setTitle(tagString(fields.value(QStringLiteral("title")).left(30)));
            v1->setArtist(tagString(fields.value(QStringLiteral("artist"))));
            v1->setAlbum(tagString(fields.value(QStringLiteral("album"))));
            v1->setComment(tagString(fields.value(QStringLiteral("comment"))));
            v1->setGenre(tagString(fields.value(QStringLiteral("genre"))));
            v1->setYear(fields.value(QStringLiteral("date")).left(4).toUInt());
            v1->setTrack(3);
            return mpeg.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripOthers,
                             TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate);
        }
        if (kind == QLatin1String("wav+id3")) {
            // An "ID3 " chunk beside the INFO chunk, as audio editors write it.
            TagLib::RIFF::WAV::File wav(name.constData());
            TagLib::ID3v2::Tag *id3 = wav.ID3v2Tag();
            id3->setTitle(tagString(fields.value(QStringLiteral("title"))));
            id3->setArtist(tagString(fields.value(QStringLiteral("artist"))));
            id3->setAlbum(tagString(fields.value(QStringLiteral("album"))));
            id3->setComment(tagString(fields.value(QStringLiteral("comment"))));
            id3->setGenre(tagString(fields.value(QStringLiteral("genre"))));
            TagLib::PropertyMap map = id3->properties();
            map.replace("DATE", tagString(fields.value(QStringLiteral("date"))));
            map.replace("TRACKNUMBER", tagString(fields.value(QStringLiteral("track"))));
            id3->setProperties(map);
            TagLib::RIFF::Info::Tag *info = wav.InfoTag();
            info->setTitle(tagString(fields.value(QStringLiteral("title")).left(60)));
            info->setArtist(tagString(fields.value(QStringLiteral("artist"))));
            return wav.save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone,
                            TagLib::ID3v2::v3);
        }
        if (kind == QLatin1String("v2.3+v1")) {
            TagLib::MPEG::File mpeg(name.constData());
            TagLib::ID3v1::Tag *v1 = mpeg.ID3v1Tag(true);
            v1->setTitle(tagString(fields.value(QStringLiteral("title")).left(30)));
            v1->setArtist(tagString(fields.value(QStringLiteral("artist"))));
            v1->setAlbum(tagString(fields.value(QStringLiteral("album"))));
            v1->setYear(2010);
            v1->setTrack(3);
            v1->setGenreNumber(13); // Pop
            return mpeg.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripNone,
                             TagLib::ID3v2::v3, TagLib::File::DoNotDuplicate);
        }
        if (kind == QLatin1String("wma+track")) {
            // A plain-named copy of the track beside WM/TrackNumber, as
            // other taggers leave it.
            TagLib::ASF::File asf(name.constData());
            asf.tag()->setAttribute(
                "track", TagLib::ASF::Attribute(tagString(fields.value(QStringLiteral("track")))));
            return asf.save();
        }
        if (kind == QLatin1String("v2.4+ape")) {
            TagLib::MPEG::File mpeg(name.constData());
            TagLib::APE::Tag *ape = mpeg.APETag(true);
            for (const char *key : {"Title", "Artist", "Album", "Genre", "Year", "Track",
                                    "Comment"}) {
                const QString value = fields.value(QString::fromLatin1(key).toLower());
                const QString field = QString::fromLatin1(key) == QLatin1String("Year")
                                          ? fields.value(QStringLiteral("date"))
                                          : value;
                ape->setItem(key, TagLib::APE::Item(key, tagString(field)));
            }
            return mpeg.save(TagLib::MPEG::File::APE, TagLib::File::StripNone,
                             TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate);
        }
        return true;
    }
    // A file of the collection in the world's folder; empty when it could
    // not be made. Its title is longer than the catalogue's column.
    static QString collectionFile(const MediaFixture &world, const QString &kind,
                                  const QString &genre, const QString &date)
    {
        const QString path = world.dir.filePath(
            QStringLiteral("song.") + (kind.startsWith(QLatin1String("wav")) ? QStringLiteral("wav")
                                       : kind.startsWith(QLatin1String("v"))
                                           ? QStringLiteral("mp3")
                                           : kind.section(QLatin1Char('+'), 0, 0)));
        QString longTitle;
        while (longTitle.size() < 300)
            longTitle += QStringLiteral("Überlänge ");
        const QMap<QString, QString> tagged = {
            {QStringLiteral("title"), longTitle.left(300)},
            {QStringLiteral("artist"), QStringLiteral("Fixture Artist")},
            {QStringLiteral("album"), QStringLiteral("Fixture Album")},
            {QStringLiteral("genre"), genre},
            {QStringLiteral("date"), date},
            {QStringLiteral("track"), QStringLiteral("3/12")},
            {QStringLiteral("comment"), QStringLiteral("Ein Kommentar")}};
        if (!makeTagged(kind, path, tagged))
            return {};
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // The collection's files: how each is tagged, the genre and date given
    // to the tagger, and the genre and year the catalogue reads from them.
    static void collectionFiles()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("genre");      // given to the tagger
        QTest::addColumn<QString>("date");       // given to the tagger
        QTest::addColumn<QString>("readGenre");  // what the catalogue reads
        QTest::addColumn<QString>("readYear");
        QTest::newRow("MP3 ID3v2.3") << "v2.3" << "Pop (Live)" << "2010-05-01" << "Pop (Live)"
                                     << "2010";
        QTest::newRow("MP3 ID3v2.4") << "v2.4" << "Pop (Live)" << "2010-05-01" << "Pop (Live)"
                                     << "2010";
        QTest::newRow("MP3 ID3v1 only") << "v1" << "Rock" << "2010" << "Rock" << "2010";
        QTest::newRow("MP3 ID3v2.3 and ID3v1 without a comment")
            << "v2.3+v1" << "Pop (Live)" << "2010-05-01" << "Pop (Live)" << "2010";
        QTest::newRow("MP3 ID3v2.4 and APE") << "v2.4+ape" << "(Unknown" << "2010-05-01"
                                             << "(Unknown" << "2010";
        QTest::newRow("FLAC") << "flac" << "Pop (Live)" << "2010-05-01" << "Pop (Live)"
                              << "2010";
        QTest::newRow("M4A, ISO date") << "m4a" << "Pop (Live)" << "2015-06-07T00:00:00Z"
                                       << "Pop (Live)" << "2015";
        QTest::newRow("Ogg Vorbis, genre bracket left open")
            << "ogg" << "(Unknown" << "2010-05-01" << "(Unknown" << "2010";
        QTest::newRow("WMA") << "wma" << "Pop (Live)" << "2010" << "Pop (Live)" << "2010";
        QTest::newRow("WAV, ID3 and INFO") << "wav+id3" << "Pop (Live)" << "2010-05-01"
                                           << "Pop (Live)" << "2010";
        QTest::newRow("WAV, INFO") << "wav" << "Pop (Live)" << "2010" << "Pop (Live)" << "2010";
    }

private Q_SLOTS:
    void writtenTagReadsBack_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("mp3 id3v2.3") << QStringLiteral("mp3_id3v23.mp3");
        QTest::newRow("mp3 id3v1 only") << QStringLiteral("mp3_id3v1.mp3");
        QTest::newRow("flac") << QStringLiteral("flac_tags.flac");
        QTest::newRow("ogg vorbis") << QStringLiteral("ogg_tags.ogg");
        QTest::newRow("mp4") << QStringLiteral("mp4_aac.m4a");
        QTest::newRow("wma") << QStringLiteral("wma_tags.wma");
    }
    void writtenTagReadsBack()
    {
        QFETCH(QString, fixture);
        MediaFixture world;
        const QString path = world.dir.filePath(fixture);
        QVERIFY(QFile::copy(MediaFixture::fixture(fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const QFile::Permissions before = QFile::permissions(path);

        AudioTagFields fields;
        fields.title = QStringLiteral("Grüße aus Köln");
        fields.artist = QStringLiteral("Die Ärzte");
        fields.album = QStringLiteral("Album's Name");
        fields.genre = QStringLiteral("Hard Rock");
        fields.year = QStringLiteral("1999");
        fields.track = QStringLiteral("7");
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));

        const QMap<QString, QString> tags = MediaFixture::probe(path);
        QCOMPARE(tags.value(QStringLiteral("title")), fields.title);
        QCOMPARE(tags.value(QStringLiteral("artist")), fields.artist);
        QCOMPARE(tags.value(QStringLiteral("album")), fields.album);
        QCOMPARE(tags.value(QStringLiteral("genre")), fields.genre);
        QVERIFY2(tags.value(QStringLiteral("date")).startsWith(QLatin1String("1999")) ||
                     tags.value(QStringLiteral("year")) == QLatin1String("1999") ||
                     tags.value(QStringLiteral("wm/year")) == QLatin1String("1999"),
                 qPrintable(QStringList(tags.keys()).join(QLatin1Char(','))));
        QCOMPARE(tags.value(QStringLiteral("track")).section(QLatin1Char('/'), 0, 0),
                 QStringLiteral("7"));
        // The audio stays playable for the analyser, the file keeps its
        // rights, and no copy is left beside it.
        ErrPair err;
        QVERIFY(AudioAnalyser().GetHeaderAndTag(path, err));
        QCOMPARE(udtAudioHeaderAndTag.strTitle, fields.title);
        QCOMPARE(QFile::permissions(path), before);
        QCOMPARE(QDir(world.dir.path())
                     .entryList(QDir::Files | QDir::Hidden)
                     .filter(fixture.section('.', 0, 0))
                     .size(),
                 1);
    }

    // A title written alone changes the title alone: an ID3v2 tag keeps
    // its version, a track of a total and a full date keep their form
    // while their numbers stay.
    void titleWriteKeepsTheRestOfTheTag_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("track");
        QTest::addColumn<int>("id3v2Version"); // 0: no ID3v2 tag
        QTest::addColumn<QString>("probedTrack");
        QTest::addColumn<QString>("probedDate");
        QTest::newRow("mp3 id3v2.3")
            << QStringLiteral("mp3_id3v23.mp3") << QStringLiteral("Rock") << QStringLiteral("1999")
            << QStringLiteral("3") << 3 << QStringLiteral("3/12") << QStringLiteral("1999");
        QTest::newRow("mp3 id3v2.4")
            << QStringLiteral("mp3_id3v24.mp3") << QStringLiteral("Pop (Live)")
            << QStringLiteral("2010") << QStringLiteral("12") << 4 << QStringLiteral("12")
            << QStringLiteral("2010-05-01");
        QTest::newRow("mp4") << QStringLiteral("mp4_aac.m4a") << QStringLiteral("Jazz")
                             << QStringLiteral("2015") << QStringLiteral("5") << 0
                             << QStringLiteral("5/9") << QStringLiteral("2015");
    }
    void titleWriteKeepsTheRestOfTheTag()
    {
        QFETCH(QString, fixture);
        QFETCH(int, id3v2Version);
        MediaFixture world;
        const QString path = world.dir.filePath(fixture);
        QVERIFY(QFile::copy(MediaFixture::fixture(fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

        // What the catalogue holds of the file, with a new title.
        AudioTagFields fields;
        fields.title = QStringLiteral("Neuer Titel \U0001F3B5");
        fields.artist = QStringLiteral("Fixture Artist");
        fields.album = QStringLiteral("Fixture Album");
        QFETCH(QString, genre);
        QFETCH(QString, year);
        QFETCH(QString, track);
        fields.genre = genre;
        fields.year = year;
        fields.track = track;
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(4);
        if (id3v2Version > 0) {
            QVERIFY(head.startsWith("ID3"));
            QCOMPARE(int(head.at(3)), id3v2Version);
        }
        const QMap<QString, QString> tags = MediaFixture::probe(path);
        QCOMPARE(tags.value(QStringLiteral("title")), fields.title);
        QTEST(tags.value(QStringLiteral("track")), "probedTrack");
        QTEST(tags.value(QStringLiteral("date")), "probedDate");
        QCOMPARE(tags.value(QStringLiteral("genre")), genre);
    }

    // Files tagged as a collection holds them, with every kind of field:
    // a title longer than the catalogue's column, a genre with
    // parentheses, a full date, a track of a total, a comment, and for
    // each format what its tags look like in the wild. Read into an entry
    // and written back with nothing changed, each stays byte for byte;
    // written with a new title, its tags change in the title alone.
    void writeBackChangesOnlyWhatChanged_data() { collectionFiles(); }
    void writeBackChangesOnlyWhatChanged()
    {
        QFETCH(QString, kind);
        QFETCH(QString, genre);
        QFETCH(QString, date);
        MediaFixture world;
        const QString path = collectionFile(world, kind, genre, date);
        QVERIFY(!path.isEmpty());
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)),
                                  QFileDevice::FileModificationTime));
        }
        const QDateTime changed = QFileInfo(path).lastModified();
        const QByteArray before = digest(path);
        const QStringList dumped = tagDump(path);
        QVERIFY(!dumped.isEmpty());

        // The entry as reading the file makes it, the genre number by the
        // name the catalogue's list gives it.
        ErrPair err;
        QVERIFY2(AudioAnalyser().GetHeaderAndTag(path, err), qPrintable(err.strErrDescr));
        const AudioHeaderAndTag read = udtAudioHeaderAndTag;
        QTEST(read.strGenre, "readGenre");
        QTEST(read.strYear, "readYear");
        QCOMPARE(read.intTrack, qint16(3));
        AudioTagFields fields;
        fields.title = read.strTitle;
        fields.artist = read.strArtist;
        fields.album = read.strAlbum;
        fields.genre = read.strGenre.isEmpty() && read.bytGenreID > 0
                           ? AudioGenres::name(read.bytGenreID)
                           : read.strGenre;
        fields.year = read.strYear;
        fields.track = QString::number(read.intTrack);

        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(digest(path), before);
        QCOMPARE(QFileInfo(path).lastModified(), changed);

        fields.title = QStringLiteral("Ein neuer Titel");
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(tagDump(path), withTitle(dumped, fields.title));
        QVERIFY(AudioAnalyser().GetHeaderAndTag(path, err));
        const AudioHeaderAndTag reread = udtAudioHeaderAndTag;
        QCOMPARE(reread.strTitle, fields.title);
        QCOMPARE(reread.strArtist, read.strArtist);
        QCOMPARE(reread.strGenre, read.strGenre);
        QCOMPARE(reread.strYear, read.strYear);
        QCOMPARE(reread.intTrack, read.intTrack);
        QCOMPARE(reread.lngDuration, read.lngDuration);
        QCOMPARE(QDir(world.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A new track number keeps the total the file's field had beside the
    // old one, in every tag of every format, and in a WMA file's plain-named
    // copy of the track; nothing else changes.
    void newTrackKeepsTheTotal_data()
    {
        collectionFiles();
        QTest::newRow("WMA, a plain-named track beside WM/TrackNumber") << "wma+track"
                                                                        << "Pop (Live)"
                                                                        << "2010"
                                                                        << "Pop (Live)"
                                                                        << "2010";
    }
    void newTrackKeepsTheTotal()
    {
        QFETCH(QString, kind);
        QFETCH(QString, genre);
        QFETCH(QString, date);
        MediaFixture world;
        const QString path = collectionFile(world, kind, genre, date);
        QVERIFY(!path.isEmpty());
        const QStringList dumped = tagDump(path);
        QVERIFY(!dumped.isEmpty());
        AudioTagFields fields = entryOf(path);
        QCOMPARE(fields.track, QStringLiteral("3"));
        fields.track = QStringLiteral("6");
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QStringList expected = withTrack(dumped, 6);
        // A changed field goes into every tag of the file: the INFO chunk
        // beside the ID3 chunk had no track and takes the new number with
        // the total the ID3 chunk states.
        if (kind == QLatin1String("wav+id3"))
            expected << QStringLiteral("INFO|IPRT|6/12");
        expected.sort();
        QCOMPARE(tagDump(path), expected);
        QCOMPARE(entryOf(path).track, fields.track);
    }

    // A WMA field of two values (two WM/Genre attributes) reads in the
    // file's order; a write of another field keeps both, in that order.
    void wmaFieldOfTwoValuesStays_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("two genres")
            << QStringLiteral("WM/Genre") << QStringLiteral("Rock") << QStringLiteral("Pop");
        QTest::newRow("two albums")
            << QStringLiteral("WM/AlbumTitle") << QStringLiteral("Erstes Album")
            << QStringLiteral("Zweites Album");
    }
    void wmaFieldOfTwoValuesStays()
    {
        QFETCH(QString, attribute);
        QFETCH(QString, first);
        QFETCH(QString, second);
        MediaFixture world;
        const QString path = collectionFile(world, QStringLiteral("wma"), QStringLiteral("Jazz"),
                                            QStringLiteral("2010"));
        QVERIFY(!path.isEmpty());
        const QByteArray name = QFile::encodeName(path);
        const TagLib::String key(attribute.toStdString(), TagLib::String::UTF8);
        const auto values = [&] {
            TagLib::ASF::File asf(name.constData());
            QStringList list;
            for (const TagLib::ASF::Attribute &a : asf.tag()->attribute(key))
                list << text(a.toString());
            return list;
        };
        {
            TagLib::ASF::File asf(name.constData());
            QVERIFY(asf.isValid());
            TagLib::ASF::AttributeList list;
            list.append(
                TagLib::ASF::Attribute(TagLib::String(first.toStdString(), TagLib::String::UTF8)));
            list.append(
                TagLib::ASF::Attribute(TagLib::String(second.toStdString(), TagLib::String::UTF8)));
            asf.tag()->setAttribute(key, list);
            QVERIFY(asf.save());
        }
        // TagLib keeps the first value in the description, the second in
        // the metadata library, and lists them as the header has those.
        const QStringList stored = values();
        QCOMPARE(QSet<QString>(stored.begin(), stored.end()), (QSet<QString>{first, second}));
        AudioTagFields fields = entryOf(path);
        const QString shown = first + QStringLiteral("; ") + second;
        QCOMPARE(attribute == QLatin1String("WM/Genre") ? fields.genre : fields.album, shown);

        fields.title = QStringLiteral("Neuer Titel");
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(values(), stored);
        const AudioTagFields reread = entryOf(path);
        QCOMPARE(reread.title, fields.title);
        QCOMPARE(attribute == QLatin1String("WM/Genre") ? reread.genre : reread.album, shown);
    }

    // A file whose tag already holds every field is not written: same
    // bytes, same time of change, no copy.
    // Fields the entry clears go from the file's tags; no tag is left with
    // an empty field the file did not have (TagLib sets a cleared WMA
    // album, genre, year and track to an empty text or 0, and writes a WMA
    // description's missing texts as empty ones).
    void clearedFieldsLeaveNoEmptyField_data() { collectionFiles(); }
    void clearedFieldsLeaveNoEmptyField()
    {
        QFETCH(QString, kind);
        QFETCH(QString, genre);
        QFETCH(QString, date);
        MediaFixture world;
        const QString path = collectionFile(world, kind, genre, date);
        QVERIFY(!path.isEmpty());
        const QStringList before = tagDump(path);

        AudioTagFields fields;
        fields.title = QStringLiteral("Nur der Titel");
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        const QStringList after = tagDump(path);
        for (const QString &line : after) {
            const QStringList parts = line.split(QLatin1Char('|'));
            if (parts.at(1) == QLatin1String("frames")) {
                // Frames go, none comes.
                const QStringList names = parts.at(2).split(QLatin1Char(','));
                const QString had = before.filter(QStringLiteral("|frames|")).value(0);
                for (const QString &name : names)
                    QVERIFY2(had.contains(name), qPrintable(line));
                continue;
            }
            // ID3v1 has its fields at fixed places, empty or not.
            QVERIFY2(before.contains(line) || parts.at(0) == QLatin1String("ID3v1") ||
                         (isTitleKey(parts.at(1)) && parts.at(2) == fields.title),
                     qPrintable(line));
        }
        ErrPair err;
        QVERIFY(AudioAnalyser().GetHeaderAndTag(path, err));
        const AudioHeaderAndTag &read = udtAudioHeaderAndTag;
        QCOMPARE(read.strTitle, fields.title);
        QCOMPARE(read.strArtist, QString());
        QCOMPARE(read.strAlbum, QString());
        QCOMPARE(read.strGenre, QString());
        QCOMPARE(read.strYear, QString());
        QCOMPARE(read.intTrack, qint16(0));
    }

    // The entry may hold a field as the catalogue has it rather than as the
    // file spells it: a genre number by its name, a lookup value in the
    // letter case of the list's row.
    void fileHoldingTheTagIsLeftAlone_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("track");
        const QString artist = QStringLiteral("Fixture Artist");
        QTest::newRow("mp3 id3v2.3") << QStringLiteral("mp3_id3v23.mp3") << artist
                                     << QStringLiteral("Rock") << QStringLiteral("1999")
                                     << QStringLiteral("3");
        QTest::newRow("mp3 id3v2.3, artist and genre in another letter case")
            << QStringLiteral("mp3_id3v23.mp3") << QStringLiteral("FIXTURE artist")
            << QStringLiteral("rock") << QStringLiteral("1999") << QStringLiteral("3");
        QTest::newRow("flac") << QStringLiteral("flac_tags.flac") << artist
                              << QStringLiteral("(0)") << QStringLiteral("1985")
                              << QStringLiteral("7");
        QTest::newRow("flac, genre number by its name")
            << QStringLiteral("flac_tags.flac") << artist << QStringLiteral("Blues")
            << QStringLiteral("1985") << QStringLiteral("7");
        QTest::newRow("ogg, genre number by its name")
            << QStringLiteral("ogg_tags.ogg") << artist << QStringLiteral("Rock")
            << QStringLiteral("2021") << QString();
        QTest::newRow("mp4") << QStringLiteral("mp4_aac.m4a") << artist << QStringLiteral("Jazz")
                             << QStringLiteral("2015") << QStringLiteral("5");
    }
    void fileHoldingTheTagIsLeftAlone()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, artist);
        QFETCH(QString, genre);
        QFETCH(QString, year);
        QFETCH(QString, track);
        MediaFixture world;
        const QString path = world.dir.filePath(fixture);
        QVERIFY(QFile::copy(MediaFixture::fixture(fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        ErrPair err;
        QVERIFY(AudioAnalyser().GetHeaderAndTag(path, err));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)),
                                  QFileDevice::FileModificationTime));
        }
        const QDateTime changed = QFileInfo(path).lastModified();
        const QByteArray before = digest(path);

        AudioTagFields fields;
        fields.title = udtAudioHeaderAndTag.strTitle;
        fields.artist = artist;
        fields.album = QStringLiteral("Fixture Album");
        fields.genre = genre;
        fields.year = year;
        fields.track = track;
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(digest(path), before);
        QCOMPARE(QFileInfo(path).lastModified(), changed);
        QCOMPARE(QDir(world.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

        // One field that differs, and the file is written.
        fields.album = QStringLiteral("Anderes Album");
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(MediaFixture::probe(path).value(QStringLiteral("album")), fields.album);
        QVERIFY(QFileInfo(path).lastModified() != changed);
    }

    // A file whose tag holds every field gets no copy: it is written, with
    // nothing to write, in a folder that takes no copy (read-only, or on a
    // full disk), and neither it nor the folder changes.
    void nothingToChangeNeedsNoRoomForACopy_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("read-only folder") << false;
        QTest::newRow("folder on a full disk") << true;
    }
    void nothingToChangeNeedsNoRoomForACopy()
    {
        QFETCH(bool, fullDisk);
        MediaFixture world;
        const SmallDisk disk(4 * 1024 * 1024);
        QString folder = world.dir.filePath(QStringLiteral("music"));
        if (fullDisk) {
            QVERIFY(disk.mounted());
            folder = disk.path();
        } else {
            QVERIFY(QDir().mkpath(folder));
        }
        const QString path = folder + QStringLiteral("/song.mp3");
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        AudioTagFields fields = entryOf(path);
        QVERIFY(!fields.title.isEmpty());
        if (fullDisk)
            QVERIFY(disk.fillUpTo(4096));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)),
                                  QFileDevice::FileModificationTime));
        }
        const QByteArray folderName = QFile::encodeName(folder);
        const auto restore = qScopeGuard([&] { ::chmod(folderName.constData(), 0755); });
        if (!fullDisk)
            QCOMPARE(::chmod(folderName.constData(), 0555), 0);
        // A copy made and removed again would change the folder's time.
        const timespec longAgo[2] = {{1577934245, 0}, {1577934245, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, folderName.constData(), longAgo, 0), 0);
        const QByteArray before = digest(path);
        const FileStamp stamp = FileStamp::of(path);
        QVERIFY(stamp.valid);

        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::NoError);
        QCOMPARE(writer.lastErrorText(), QString());
        QCOMPARE(digest(path), before);
        QVERIFY(FileStamp::of(path) == stamp);
        struct stat st;
        QCOMPARE(::stat(folderName.constData(), &st), 0);
        QCOMPARE(qint64(st.st_mtim.tv_sec), qint64(1577934245));
        QCOMPARE(qint64(st.st_mtim.tv_nsec), qint64(0));

        if (fullDisk) {
            // A title to change needs the copy, which the disk does not take.
            fields.title = QStringLiteral("Neu");
            QVERIFY(!writer.write(path, fields));
            QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::CopyFailed);
            // In the user's language only; what the system said is for
            // the log.
            QCOMPARE(writer.lastErrorText(),
                     path + QStringLiteral(": Die Datei kann nicht gelesen oder ihre Kopie nicht "
                                           "geschrieben werden."));
            QVERIFY2(!writer.lastErrorDetail().isEmpty(), qPrintable(writer.lastErrorDetail()));
            QCOMPARE(digest(path), before);
            QCOMPARE(QDir(folder).entryList({QStringLiteral("*.mp3")}, QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("song.mp3")});
        }
    }

    // The date as taggers write it, read into the catalogue and written back
    // with a new title: an ID3v2.3 tag's TYER and TDAT and an ID3v2.4 full
    // date give the year and stay whole, a date text that gives no year
    // stays as the file had it.
    void dateKeptThroughReadAndWrite_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("dateText"); // put in by ffmpeg; empty: the fixture's
        QTest::addColumn<QString>("year");     // what the analysis reads
        QTest::addColumn<QString>("probedDate");
        QTest::addColumn<int>("id3v2Version"); // 0: no ID3v2 tag
        QTest::newRow("ID3v2.3 TYER and TDAT")
            << QStringLiteral("mp3_id3v23_date.mp3") << QString() << QStringLiteral("2010")
            << QStringLiteral("2010-05-01") << 3;
        QTest::newRow("ID3v2.4 full TDRC") << QStringLiteral("mp3_id3v24.mp3") << QString()
                                           << QStringLiteral("2010")
                                           << QStringLiteral("2010-05-01") << 4;
        QTest::newRow("Vorbis date that is no year")
            << QStringLiteral("flac_tags.flac") << QStringLiteral("1970s") << QString()
            << QStringLiteral("1970s") << 0;
    }
    void dateKeptThroughReadAndWrite()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, dateText);
        QFETCH(int, id3v2Version);
        MediaFixture world;
        const QString path = world.dir.filePath(fixture);
        if (dateText.isEmpty()) {
            QVERIFY(QFile::copy(MediaFixture::fixture(fixture), path));
        } else {
            QProcess ffmpeg;
            ffmpeg.start(QStringLiteral("ffmpeg"),
                         {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                          MediaFixture::fixture(fixture), QStringLiteral("-map"),
                          QStringLiteral("0:a"), QStringLiteral("-c"), QStringLiteral("copy"),
                          QStringLiteral("-metadata"), QStringLiteral("date=") + dateText, path});
            QVERIFY(ffmpeg.waitForFinished(30000));
            QCOMPARE(ffmpeg.exitCode(), 0);
            QCOMPARE(MediaFixture::probe(path).value(QStringLiteral("date")), dateText);
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

        ErrPair err;
        QVERIFY(AudioAnalyser().GetHeaderAndTag(path, err));
        const AudioHeaderAndTag &rec = udtAudioHeaderAndTag;
        QTEST(rec.strYear, "year");
        AudioTagFields fields;
        fields.title = QStringLiteral("Neuer Titel");
        fields.artist = rec.strArtist;
        fields.album = rec.strAlbum;
        fields.genre = MediaFixture::probe(path).value(QStringLiteral("genre"));
        fields.year = rec.strYear;
        fields.track = rec.intTrack > 0 ? QString::number(rec.intTrack) : QString();
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));

        const QMap<QString, QString> tags = MediaFixture::probe(path);
        QCOMPARE(tags.value(QStringLiteral("title")), fields.title);
        QTEST(tags.value(QStringLiteral("date")), "probedDate");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(4);
        if (id3v2Version > 0)
            QCOMPARE(int(head.at(3)), id3v2Version);
    }

    // An ID3v1 tag is written where the file had one, and only there.
    void id3v1OnlyWhereTheFileHadOne_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("hadId3v1");
        QTest::newRow("ID3v2.3 alone") << QStringLiteral("mp3_id3v23.mp3") << false;
        QTest::newRow("ID3v2.3 alone, a date") << QStringLiteral("mp3_id3v23_date.mp3") << false;
        QTest::newRow("ID3v2.4 alone") << QStringLiteral("mp3_id3v24.mp3") << false;
        QTest::newRow("ID3v2.4 and ID3v1") << QStringLiteral("mp3_tsse_id3v1.mp3") << true;
        QTest::newRow("ID3v1 alone") << QStringLiteral("mp3_id3v1.mp3") << true;
    }
    void id3v1OnlyWhereTheFileHadOne()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, hadId3v1);
        MediaFixture world;
        const QString path = world.dir.filePath(fixture);
        QVERIFY(QFile::copy(MediaFixture::fixture(fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const auto lastBlock = [&path] {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly) || !f.seek(f.size() - 128))
                return QByteArray();
            return f.read(128);
        };
        QCOMPARE(lastBlock().startsWith("TAG"), hadId3v1);

        AudioTagFields fields;
        fields.title = QStringLiteral("Neu");
        fields.artist = QStringLiteral("Fixture Artist");
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        const QByteArray block = lastBlock();
        QCOMPARE(block.startsWith("TAG"), hadId3v1);
        if (hadId3v1) // title: 30 bytes after "TAG", padded with zeros
            QCOMPARE(block.mid(3, 30), QByteArray("Neu").leftJustified(30, '\0'));
        QCOMPARE(MediaFixture::probe(path).value(QStringLiteral("title")), fields.title);
    }

    // A field of several values (two ARTIST comments) reads as one text;
    // writing the entry back with that text keeps both values.
    void severalValuesOfAFieldStay()
    {
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("a.flac"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("flac_tags.flac")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray name = QFile::encodeName(path);
        {
            TagLib::FileRef file(name.constData());
            QVERIFY(!file.isNull());
            TagLib::PropertyMap map = file.file()->properties();
            TagLib::StringList artists;
            artists.append(TagLib::String("Erster", TagLib::String::UTF8));
            artists.append(TagLib::String("Zweiter", TagLib::String::UTF8));
            map.replace("ARTIST", artists);
            file.file()->setProperties(map);
            QVERIFY(file.save());
        }
        AudioAnalyser analyser;
        ErrPair err;
        QVERIFY(analyser.GetHeaderAndTag(path, err));
        QCOMPARE(udtAudioHeaderAndTag.strArtist, QStringLiteral("Erster; Zweiter"));

        AudioTagFields fields;
        fields.title = QStringLiteral("Neu");
        fields.artist = udtAudioHeaderAndTag.strArtist;
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        TagLib::FileRef file(name.constData());
        QVERIFY(!file.isNull());
        const TagLib::StringList stored = file.file()->properties()["ARTIST"];
        QCOMPARE(int(stored.size()), 2);
        QCOMPARE(QString::fromStdString(stored.front().to8Bit(true)), QStringLiteral("Erster"));
        QCOMPARE(QString::fromStdString(stored.back().to8Bit(true)), QStringLiteral("Zweiter"));
        QCOMPARE(QString::fromStdString(file.tag()->title().to8Bit(true)), fields.title);
    }

    // A write the helper does not finish (its memory full, a crash, no
    // answer in time) and a file changed while its copy was written leave
    // the file as it was; the program names the file and the reason.
    void fileNotReadSafelyIsLeftAsItWas_data()
    {
        QTest::addColumn<QString>("helperFlag");
        QTest::addColumn<bool>("changes"); // the helper appends a byte
        QTest::addColumn<QString>("reason");
        QTest::newRow("tag whose reading is over the helper's memory")
            << QString() << false << QStringLiteral("mehr Speicher oder Zeit");
        QTest::newRow("the helper crashes on it")
            << QStringLiteral("--crash-on") << false << QStringLiteral("mehr Speicher oder Zeit");
        QTest::newRow("the helper stalls on it")
            << QStringLiteral("--stall-on") << false << QStringLiteral("dauerte zu lange");
        QTest::newRow("changed while the helper read it")
            << QString::fromLatin1(ChangingHelperFlag) << true << QStringLiteral("verändert");
    }
    void fileNotReadSafelyIsLeftAsItWas()
    {
        QFETCH(QString, helperFlag);
        QFETCH(bool, changes);
        QFETCH(QString, reason);
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("file.mp3"));
        if (helperFlag.isEmpty()) {
            // Four megabytes of NUL bytes in one APE item make TagLib build
            // over a gigabyte of strings.
            QVERIFY(HostileAudio::writeMp3WithNulApeItem(
                path, MediaFixture::fixture(QStringLiteral("mp3_id3v1.mp3")), 4 * 1000 * 1000));
        } else {
            QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), path));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        }
        // The helper's memory as always; a wait that a stall outlasts and
        // the gigabyte, on a busy machine, does not.
        MediaInfoLimits limits;
        limits.timeMs = helperFlag == QLatin1String("--stall-on") ? 1000 : 120000;
        limits.cpuSeconds = 120;
        std::shared_ptr<MediaInfoHelper> helper;
        if (changes)
            helper = std::make_shared<MediaInfoHelper>(QCoreApplication::applicationFilePath(),
                                                       QStringList{helperFlag});
        else
            helper = std::make_shared<MediaInfoHelper>(
                MediaInfoHelper::helperProgram(),
                helperFlag.isEmpty() ? QStringList() : QStringList{helperFlag, path}, limits);
        MediaInfoHelper::setShared(helper);
        const auto restore = qScopeGuard([] { MediaInfoHelper::setShared(nullptr); });
        QByteArray before;
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            before = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
        }
        AudioTagFields fields;
        fields.title = QStringLiteral("Neu");
        AudioTagWriter writer;
        QVERIFY(!writer.write(path, fields));
        QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::NotRead);
        QVERIFY2(writer.lastErrorText().startsWith(path + QStringLiteral(": ")),
                 qPrintable(writer.lastErrorText()));
        QVERIFY2(writer.lastErrorText().contains(reason), qPrintable(writer.lastErrorText()));
        if (changes) {
            // The change made meanwhile is kept, not overwritten.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().endsWith('x'));
        } else {
            QCOMPARE(digest(path), before);
        }
        QCOMPARE(QDir(world.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A file whose tag TagLib turns into a gigabyte (an APE item of 2.8 MB
    // of NUL bytes, each a value of its own) costs the program no more than
    // an ordinary file: the helper writes it where its limits allow that,
    // and where they do not, the file stays as it was and the program says
    // which file and why.
    void hugeTagCostsTheProgramNothing_data()
    {
        QTest::addColumn<bool>("roomForIt"); // the helper's limits allow the gigabyte
        QTest::newRow("within the helper's limits") << true;
        QTest::newRow("over the helper's memory") << false;
    }
    void hugeTagCostsTheProgramNothing()
    {
        QFETCH(bool, roomForIt);
        MediaFixture world;
        const QString ordinary = world.dir.filePath(QStringLiteral("ordinary.mp3"));
        const QString huge = world.dir.filePath(QStringLiteral("huge.mp3"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v1.mp3")), ordinary));
        QFile::setPermissions(ordinary, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(HostileAudio::writeMp3WithNulApeItem(
            huge, MediaFixture::fixture(QStringLiteral("mp3_id3v1.mp3")), 2800 * 1000));
        const QByteArray hugeBefore = digest(huge);
        // A wait the gigabyte does not outlast on a busy machine.
        MediaInfoLimits limits;
        limits.timeMs = 120000;
        limits.cpuSeconds = 120;
        if (roomForIt) {
            limits.dataBytes = 3LL * 1024 * 1024 * 1024;
            limits.addressBytes = 4LL * 1024 * 1024 * 1024;
        }
        MediaInfoHelper::setShared(std::make_shared<MediaInfoHelper>(
            MediaInfoHelper::helperProgram(), QStringList(), limits));
        const auto restore = qScopeGuard([] { MediaInfoHelper::setShared(nullptr); });
        AudioTagFields fields;
        fields.title = QStringLiteral("Neu");
        AudioTagWriter writer;
        qint64 peak[2] = {};
        for (int n = 0; n < 2; ++n) {
            const QString path = n == 0 ? ordinary : huge;
            const PeakMemory::Growth growth;
            QVERIFY(growth.isValid());
            const bool written = writer.write(path, fields);
            peak[n] = PeakMemory::peakKiB();
            if (n == 1 && !roomForIt) {
                QVERIFY(!written);
                QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::NotRead);
                QVERIFY2(writer.lastErrorText().startsWith(path + QStringLiteral(": ")),
                         qPrintable(writer.lastErrorText()));
                QVERIFY2(writer.lastErrorText().contains(QStringLiteral("mehr Speicher")),
                         qPrintable(writer.lastErrorText()));
                QCOMPARE(digest(path), hugeBefore);
                continue;
            }
            QVERIFY2(written, qPrintable(writer.lastErrorText()));
            // The ID3v1 tag at the end holds the new title.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.seek(file.size() - 128));
            const QByteArray block = file.read(128);
            QVERIFY(block.startsWith("TAG"));
            QCOMPARE(block.mid(3, 30), QByteArray("Neu").leftJustified(30, '\0'));
        }
        QVERIFY2(
            peak[1] - peak[0] < 64 * 1024,
            qPrintable(QStringLiteral("%1 KiB over %2 KiB").arg(peak[1] - peak[0]).arg(peak[0])));
        QCOMPARE(QDir(world.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // An M4A file of "udta" boxes nested deeper than TagLib's parser can
    // go on a small stack, written from a program whose stack has less room
    // than the helper's (2 MB): the program goes on. The helper writes the
    // file that its stack holds; one it crashes on is left as it was, and
    // the program says which file and why.
    void deepM4aLeavesTheProgramRunning_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("written");
        QTest::newRow("45,000 boxes, well within the helper's stack") << 45000 << true;
        QTest::newRow("60,000 boxes, beyond it") << 60000 << false;
    }
    void deepM4aLeavesTheProgramRunning()
    {
        QFETCH(int, depth);
        QFETCH(bool, written);
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("deep.m4a"));
        const QString m4a = MediaFixture::fixture(QStringLiteral("mp4_aac_mono.m4a"));
        // Behind the file's own tag: a write that left that tag old beside a
        // new one would be refused for it.
        QVERIFY(HostileAudio::writeAll(
            path, HostileAudio::mp4With(m4a, HostileAudio::nestedUdta(depth), true, true)));
        const QByteArray before = digest(path);

        QProcess child;
        child.setChildProcessModifier([] {
            struct rlimit stack
            {
            };
            ::getrlimit(RLIMIT_STACK, &stack);
            stack.rlim_cur = 2 * 1024 * 1024;
            ::setrlimit(RLIMIT_STACK, &stack);
        });
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(ChildFlag), path});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        const QString told = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(child.exitCode(), written ? 0 : 1);
        if (written) {
            AudioAnalysis::KitValues values;
            const auto helper = std::make_shared<MediaInfoHelper>(MediaInfoHelper::helperProgram());
            QCOMPARE(helper->readTags(path, values), MediaInfoHelper::Outcome::Answered);
            QCOMPARE(values.title, QStringLiteral("Neu"));
            QVERIFY(values.durationMs > 0);
        } else {
            QCOMPARE(digest(path), before);
            QVERIFY2(told.startsWith(path + QStringLiteral(": ")), qPrintable(told));
            QVERIFY2(told.contains(QStringLiteral("mehr Speicher oder Zeit")), qPrintable(told));
        }
        QCOMPARE(QDir(world.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // Files whose tags hold more than TagLib's parse takes in, or whose
    // size fields point past their tags, as damaged files of a collection
    // have them: TagLib's save would drop the fields it did not read or
    // overwrite audio. Each is left byte for byte as it was, no copy beside
    // it, and the user is told which file and why, in his language.
    void damagedTagLeavesTheFileAsItWas_data()
    {
        using namespace DamagedTags;
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("english");
        const QByteArray audio = mpegFrames(MediaFixture::fixture(QStringLiteral("mp3_id3v1.mp3")));
        const QByteArray title3 = textFrame(3, "TIT2", "Alter Titel");
        const QByteArray title4 = textFrame(4, "TIT2", "Alter Titel");
        const int notWhole = AudioTagWriter::TagNotWhole;
        QTest::newRow("ID3v2.4, POPM said shorter than it is")
            << "mp3" << id3Tag(4, title4 + popm(4, -3) + commonFrames(4)) + audio << notWhole
            << false;
        QTest::newRow("ID3v2.4, POPM said longer than it is")
            << "mp3" << id3Tag(4, title4 + popm(4, 12) + commonFrames(4)) + audio << notWhole
            << true;
        QTest::newRow("ID3v2.3, a wrong byte in the first frame's id")
            << "mp3" << id3Tag(3, textFrame(3, "TiT2", "Alter Titel") + commonFrames(3)) + audio
            << notWhole << false;
        QTest::newRow("ID3v2.3, TENC said longer than it is")
            << "mp3"
            << id3Tag(3, title3 + id3Frame(3, "TENC", QByteArray(1, '\0') + "LAME", 5) +
                             commonFrames(3)) +
                   audio
            << notWhole << false;
        QTest::newRow("ID3v2.3, a compressed frame that does not inflate")
            << "mp3"
            << id3Tag(3, title3 + commonFrames(3) +
                             id3Frame(3, "TXXX", be32(40) + "no zlib data", 0, char(0x80))) +
                   audio
            << notWhole << false;
        QTest::newRow("ID3v2.4, an extended header")
            << "mp3"
            << id3Tag(4,
                      syncSafe(6) + "\x01" + QByteArray(1, '\0') + textFrame(4, "TRCK", "3/12") +
                          title4 + textFrame(4, "TPE1", "Fixture Artist"),
                      0, 0x40) +
                   audio
            << notWhole << false;
        QTest::newRow("ID3v2.3, the tag said 2,000 bytes longer")
            << "mp3" << id3Tag(3, title3 + commonFrames(3), 2000) + audio << notWhole << true;
        QTest::newRow("MP3, a second ID3v2 tag behind the first")
            << "mp3"
            << id3Tag(3, title3 + textFrame(3, "TPE1", "Fixture Artist")) +
                   id3Tag(3, textFrame(3, "TALB", "Fixture Album") +
                                 textFrame(3, "TCOM", "Ein Komponist") +
                                 id3Frame(3, "APIC",
                                          QByteArray(1, '\0') + "image/jpeg" + '\0' + '\x03' +
                                              '\0' + QByteArray::fromHex("ffd8ffe000104a464946"))) +
                   audio
            << notWhole << false;
        // A frame TagLib reads but does not write again: the fresh read of
        // the copy misses it.
        QTest::newRow("ID3v2.3, RVAD that TagLib's save drops")
            << "mp3"
            << id3Tag(3, title3 + commonFrames(3) +
                             id3Frame(3, "RVAD", QByteArray::fromHex("03100100010000000000"))) +
                   audio
            << int(AudioTagWriter::FieldNotKept) << false;
        QByteArray ape = HostileAudio::readAll(MediaFixture::fixture(QStringLiteral("mp3_ape_id3v1.mp3")));
        const qsizetype footer = ape.lastIndexOf("APETAGEX");
        qToLittleEndian<quint32>(qFromLittleEndian<quint32>(ape.constData() + footer + 12) + 600,
                                 ape.data() + footer + 12);
        QTest::newRow("MP3, the APE tag said 600 bytes longer") << "mp3" << ape << notWhole << true;

        const FlacBlocks flac =
            flacBlocks(HostileAudio::readAll(MediaFixture::fixture(QStringLiteral("flac_tags.flac"))));
        const QList<QByteArray> comment = {"TITLE=Alter Titel", "ARTIST=Fixture Artist",
                                           "ALBUM=Fixture Album", "GENRE=Rock", "DATE=2010",
                                           "TRACKNUMBER=3"};
        FlacBlocks shortComment = flac;
        FlacBlocks twoComments = flac;
        for (qsizetype n = 0; n < flac.blocks.size(); ++n) {
            if (flac.blocks.at(n).first != 4)
                continue;
            shortComment.blocks[n].second = vorbisComment(comment, -4);
            twoComments.blocks.insert(
                n + 1, {4, vorbisComment({"ARTIST=Zweiter Interpret", "ALBUM=Zweites Album"})});
        }
        QTest::newRow("FLAC, a Vorbis comment of too short lengths")
            << "flac" << flacFile(shortComment) << notWhole << false;
        QTest::newRow("FLAC, a second Vorbis comment")
            << "flac" << flacFile(twoComments) << notWhole << false;
        QTest::newRow("FLAC, padding said longer than its room")
            << "flac" << flacFile(flac, 100) << notWhole << true;
        QTest::newRow("Ogg Vorbis, a comment of too short lengths")
            << "ogg"
            << oggWithCommentLength(
                   HostileAudio::readAll(MediaFixture::fixture(QStringLiteral("ogg_tags.ogg"))), -3)
            << notWhole << false;
        QTest::newRow("WAV, two INFO lists")
            << "wav"
            << wavWith(HostileAudio::readAll(MediaFixture::fixture(QStringLiteral("wav_tags.wav"))),
                       infoList({{"IART", "Zweiter Interpret"},
                                 {"IPRD", "Zweites Album"},
                                 {"ICMT", "Ein Kommentar"}}))
            << int(AudioTagWriter::Unwritable) << true;
        QByteArray wma = HostileAudio::readAll(MediaFixture::fixture(QStringLiteral("wma_tags.wma")));
        qToLittleEndian<qint64>(wma.size() + 5000, wma.data() + 16);
        QTest::newRow("WMA, the header said longer than the file") << "wma" << wma << notWhole
                                                                   << false;
    }
    void damagedTagLeavesTheFileAsItWas()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, bytes);
        QFETCH(int, error);
        QFETCH(bool, english);
        QVERIFY(!bytes.isEmpty());
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("damaged.") + suffix);
        QVERIFY(HostileAudio::writeAll(path, bytes));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        EnglishTables tables(QStringLiteral("media"));
        if (english)
            Services::setTextProvider(
                [&tables](int number, const QString &german) { return tables.GetString(number, german); });
        const auto german = qScopeGuard([] { Services::setTextProvider(nullptr); });

        AudioTagFields fields = entryOf(path);
        fields.title = QStringLiteral("Neuer Titel");
        AudioTagWriter writer;
        QVERIFY2(!writer.write(path, fields), "written");
        QCOMPARE(int(writer.lastErrorNumber()), error);
        const QString text = writer.lastErrorText();
        QVERIFY2(text.startsWith(path + QStringLiteral(": ")), qPrintable(text));
        // Refusals of a kind of their own name it; all say the file stays.
        if (error != int(AudioTagWriter::Unwritable))
            QVERIFY2(text.contains(english ? QStringLiteral("The tag was not written")
                                           : QStringLiteral("Der Tag wurde nicht geschrieben")),
                     qPrintable(text));
        QVERIFY2(text.contains(english ? QStringLiteral("file is left as it is")
                                       : QStringLiteral("Datei bleibt, wie sie ist")),
                 qPrintable(text));
        QCOMPARE(HostileAudio::readAll(path), bytes);
        QCOMPARE(QDir(world.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // Tags that hold together in the ways writers vary: ID3v2.4 frames of
    // plain sizes (as iTunes wrote them), an ID3v2.2 tag, bytes of no chunk
    // behind a WAV file's audio. They are written, every other field kept
    // as an independent reader (ffprobe) reads it.
    void wholeTagsOfOtherWritersAreWritten_data()
    {
        using namespace DamagedTags;
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray audio = mpegFrames(MediaFixture::fixture(QStringLiteral("mp3_id3v1.mp3")));
        const QByteArray longComment(300, 'k');
        QByteArray plain = textFrame(4, "TIT2", "Alter Titel") + textFrame(4, "TPE1", "Fixture Artist") +
                           QByteArray("COMM") + be32(quint32(5 + longComment.size())) +
                           QByteArray(2, '\0') + QByteArray("\0eng", 4) + '\0' + longComment +
                           textFrame(4, "TALB", "Fixture Album");
        QTest::newRow("ID3v2.4, frames of plain sizes") << "mp3" << id3Tag(4, plain) + audio;
        const auto v22 = [](const QByteArray &id, const QByteArray &text) {
            const QByteArray content = QByteArray(1, '\0') + text;
            return id + be32(quint32(content.size())).mid(1) + content;
        };
        QTest::newRow("ID3v2.2")
            << "mp3"
            << id3Tag(2, v22("TT2", "Alter Titel") + v22("TP1", "Fixture Artist") +
                             v22("TAL", "Fixture Album") + v22("TRK", "3/12")) +
                   audio;
        QTest::newRow("WAV, bytes of no chunk behind the audio")
            << "wav"
            << HostileAudio::readAll(MediaFixture::fixture(QStringLiteral("wav_tags.wav"))) +
                   QByteArray(16, char(0xff));
    }
    void wholeTagsOfOtherWritersAreWritten()
    {
        QFETCH(QString, suffix);
        QFETCH(QByteArray, bytes);
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("song.") + suffix);
        QVERIFY(HostileAudio::writeAll(path, bytes));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QMap<QString, QString> expected = MediaFixture::probe(path);
        QVERIFY(!expected.value(QStringLiteral("title")).isEmpty());
        AudioTagFields fields = entryOf(path);
        fields.title = QStringLiteral("Neuer Titel");
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        expected.insert(QStringLiteral("title"), fields.title);
        QCOMPARE(MediaFixture::probe(path), expected);
    }

    // Ordinary files of the formats no other test writes, made by ffmpeg:
    // a new title, every other field as an independent reader (ffprobe)
    // read it, the decoded audio as it was.
    void otherFormatsKeepEveryOtherField_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("Opus") << "opus" << QStringList{QStringLiteral("-c:a"), QStringLiteral("libopus")};
        QTest::newRow("WavPack") << "wv" << QStringList{QStringLiteral("-c:a"), QStringLiteral("wavpack")};
        QTest::newRow("Speex") << "spx"
                               << QStringList{QStringLiteral("-c:a"), QStringLiteral("libspeex")};
        QTest::newRow("AIFF, ID3 chunk")
            << "aiff" << QStringList{QStringLiteral("-write_id3v2"), QStringLiteral("1")};
        QTest::newRow("MP3 ID3v2.4 with a picture")
            << "mp3" << QStringList{QStringLiteral("-id3v2_version"), QStringLiteral("4")};
    }
    void otherFormatsKeepEveryOtherField()
    {
        QFETCH(QString, suffix);
        QFETCH(QStringList, options);
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("song.") + suffix);
        QStringList args = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                            MediaFixture::fixture(QStringLiteral("flac_tags.flac"))};
        if (suffix == QLatin1String("mp3"))
            args << QStringLiteral("-i") << MediaFixture::fixture(QStringLiteral("mp4_aac.m4a"))
                 << QStringLiteral("-map") << QStringLiteral("0:a") << QStringLiteral("-map")
                 << QStringLiteral("1:v") << QStringLiteral("-c:v") << QStringLiteral("copy");
        args << QStringLiteral("-map_metadata") << QStringLiteral("-1") << options;
        const QStringList tags = {QStringLiteral("title=Alter Titel"),
                                  QStringLiteral("artist=Fixture Artist"),
                                  QStringLiteral("album=Fixture Album"),
                                  QStringLiteral("genre=Rock"),
                                  QStringLiteral("date=2010"),
                                  QStringLiteral("track=3/12"),
                                  QStringLiteral("composer=Ein Komponist"),
                                  QStringLiteral("comment=Ein Kommentar")};
        for (const QString &tag : tags)
            args << QStringLiteral("-metadata") << tag;
        args << path;
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), args);
        QVERIFY(ffmpeg.waitForFinished(60000));
        QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QMap<QString, QString> expected = MediaFixture::probe(path);
        QCOMPARE(expected.value(QStringLiteral("title")), QStringLiteral("Alter Titel"));
        const QByteArray audio = decodedAudio(path);
        QVERIFY(!audio.isEmpty());

        AudioTagFields fields = entryOf(path);
        fields.title = QStringLiteral("Neuer Titel");
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        expected.insert(QStringLiteral("title"), fields.title);
        QCOMPARE(MediaFixture::probe(path), expected);
        QCOMPARE(decodedAudio(path), audio);
    }

    // The audio a write compares is found by its own structure: a copy
    // whose tags grew (the audio moved) holds the same audio, one byte of
    // the audio changed does not; an ID3v2 size that claims audio does not
    // hide it.
    void audioIsFoundByItsOwnStructure_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("MP3 ID3v2.3") << QStringLiteral("mp3_id3v23.mp3");
        QTest::newRow("MP3 APE and ID3v1") << QStringLiteral("mp3_ape_id3v1.mp3");
        QTest::newRow("FLAC") << QStringLiteral("flac_tags.flac");
        QTest::newRow("Ogg Vorbis") << QStringLiteral("ogg_tags.ogg");
        QTest::newRow("M4A") << QStringLiteral("mp4_aac.m4a");
        QTest::newRow("WMA") << QStringLiteral("wma_tags.wma");
        QTest::newRow("WAV") << QStringLiteral("wav_tags.wav");
    }
    void audioIsFoundByItsOwnStructure()
    {
        QFETCH(QString, fixture);
        MediaFixture world;
        const QString original = MediaFixture::fixture(fixture);
        const AudioTagCheck::Payload audio = AudioTagCheck::audioPayload(original);
        QVERIFY(audio.found);
        QVERIFY(audio.bytes > 0);

        const QString grown = world.dir.filePath(QStringLiteral("grown.") + QFileInfo(fixture).suffix());
        QVERIFY(QFile::copy(original, grown));
        QFile::setPermissions(grown, QFile::ReadOwner | QFile::WriteOwner);
        {
            const QByteArray name = QFile::encodeName(grown);
            TagLib::FileRef ref(name.constData());
            QVERIFY(!ref.isNull());
            ref.tag()->setComment(TagLib::String(std::string(20000, 'k')));
            QVERIFY(ref.save());
        }
        QVERIFY(HostileAudio::readAll(grown).size() > HostileAudio::readAll(original).size());
        QVERIFY(AudioTagCheck::audioPayload(grown) == audio);

        // One byte in the middle of the audio (of the "mdat" box of an M4A
        // file), changed.
        QByteArray bytes = HostileAudio::readAll(original);
        qsizetype at = bytes.size() * 3 / 4;
        if (fixture.endsWith(QLatin1String(".m4a"))) {
            const qsizetype mdat = bytes.indexOf("mdat") - 4;
            at = mdat + qsizetype(qFromBigEndian<quint32>(bytes.constData() + mdat)) / 2;
        }
        bytes[at] = char(bytes.at(at) ^ 0x10);
        const QString changed = world.dir.filePath(QStringLiteral("changed.") + QFileInfo(fixture).suffix());
        QVERIFY(HostileAudio::writeAll(changed, bytes));
        QVERIFY(AudioTagCheck::audioPayload(changed) != audio);

        if (bytes.startsWith("ID3")) {
            // The tag's size claims 2,000 bytes of the audio.
            QByteArray claimed = HostileAudio::readAll(original);
            const quint32 size = (quint32(claimed.at(6)) << 21) | (quint32(claimed.at(7)) << 14) |
                                 (quint32(claimed.at(8)) << 7) | quint32(claimed.at(9));
            claimed.replace(6, 4, DamagedTags::syncSafe(size + 2000));
            QVERIFY(HostileAudio::writeAll(changed, claimed));
            QVERIFY(AudioTagCheck::audioPayload(changed) == audio);
        }
    }

    void emptyTrackAndYearAreRemoved()
    {
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("a.flac"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("flac_tags.flac")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        AudioTagFields fields;
        fields.title = QStringLiteral("T");
        AudioTagWriter writer;
        QVERIFY(writer.write(path, fields));
        const QMap<QString, QString> tags = MediaFixture::probe(path);
        QVERIFY(!tags.contains(QStringLiteral("track")));
        QVERIFY(!tags.contains(QStringLiteral("date")));
        QVERIFY(!tags.contains(QStringLiteral("artist")));
    }

    void brokenFileStaysAsItWas_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("empty") << QStringLiteral("damaged_empty.mp3");
        QTest::newRow("random bytes") << QStringLiteral("damaged_random.ogg");
        QTest::newRow("truncated") << QStringLiteral("damaged_truncated.flac");
    }
    void brokenFileStaysAsItWas()
    {
        QFETCH(QString, fixture);
        MediaFixture world;
        const QString path = world.dir.filePath(fixture);
        QVERIFY(QFile::copy(MediaFixture::fixture(fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = digest(path);
        AudioTagFields fields;
        fields.title = QStringLiteral("X");
        AudioTagWriter writer;
        QVERIFY(!writer.write(path, fields));
        QVERIFY(writer.lastErrorNumber() != AudioTagWriter::NoError);
        QVERIFY(!writer.lastErrorText().isEmpty());
        QCOMPARE(digest(path), before);
        QCOMPARE(QDir(world.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A helper that hands back a copy cut short, emptied, replaced by
    // another file or by a link: the file stays byte for byte, and the
    // program says which file and why.
    void badCopyFromTheHelperLeavesTheFile_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("otherLeft"); // the other file lies at the copy's name
        QTest::newRow("half a copy") << QStringLiteral("half") << false;
        QTest::newRow("an empty copy") << QStringLiteral("empty") << false;
        QTest::newRow("another file's bytes") << QStringLiteral("other") << true;
        QTest::newRow("a link in its place") << QStringLiteral("link") << false;
    }
    void badCopyFromTheHelperLeavesTheFile()
    {
        QFETCH(QString, mode);
        QFETCH(bool, otherLeft);
        MediaFixture world;
        AppFolders::setCommonDataRoot(world.dir.filePath(QStringLiteral("data")));
        const auto rootBack = qScopeGuard([] { AppFolders::setCommonDataRoot(QString()); });
        const QDir music(world.dir.filePath(QStringLiteral("music")));
        QVERIFY(QDir().mkpath(music.path()));
        const QString path = music.filePath(QStringLiteral("song.mp3"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // Another file of the user, of the same size.
        const QString other = world.dir.filePath(QStringLiteral("other.mp3"));
        QVERIFY(QFile::copy(path, other));
        {
            QFile f(other);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(f.size() / 2));
            QVERIFY(f.write(QByteArray(64, 'x')) == 64);
        }
        const QByteArray before = digest(path);
        MediaInfoHelper::setShared(std::make_shared<MediaInfoHelper>(
            QCoreApplication::applicationFilePath(),
            QStringList{QString::fromLatin1(BadCopyHelperFlag), mode, other}));
        const auto restore = qScopeGuard([] { MediaInfoHelper::setShared(nullptr); });
        AudioTagFields fields;
        fields.title = QStringLiteral("Neu");
        AudioTagWriter writer;
        QVERIFY(!writer.write(path, fields));
        QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::CopyRefused);
        QVERIFY2(writer.lastErrorText().startsWith(path + QStringLiteral(": ")),
                 qPrintable(writer.lastErrorText()));
        QVERIFY2(writer.lastErrorText().contains(QStringLiteral("nicht mehr die Datei")),
                 qPrintable(writer.lastErrorText()));
        QCOMPARE(digest(path), before);
        QVERIFY(!QFileInfo(path).isSymLink());
        // Only the file that the program made goes; another file put at the
        // copy's name is not the program's to remove.
        QCOMPARE(music.entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                 otherLeft ? 2 : 1);
    }

    // What the helper answers is told in the user's language only: the
    // field that did not read back by its name there, no colon without
    // one, a file changed meanwhile as such.
    void helpersRefusalIsToldInTheUsersLanguage_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("told");
        QTest::newRow("no field named")
            << int(AudioTagWriter::CheckFailed) << QString()
            << QStringLiteral("Der geschriebene Tag liest sich nicht so zurück, wie er "
                              "geschrieben wurde.");
        QTest::newRow("the year") << int(AudioTagWriter::CheckFailed) << QStringLiteral("year")
                                  << QStringLiteral("Der geschriebene Tag liest sich nicht so "
                                                    "zurück, wie er geschrieben wurde: Jahr");
        QTest::newRow("changed meanwhile")
            << int(AudioTagWriter::NotRead) << QString()
            << QStringLiteral("Die Datei wurde verändert, während ihr Tag geschrieben wurde; sie "
                              "bleibt, wie sie ist.");
        QTest::newRow("no copy") << int(AudioTagWriter::CopyFailed) << QString()
                                 << QStringLiteral("Die Datei kann nicht gelesen oder ihre Kopie "
                                                   "nicht geschrieben werden.");
        // What would be lost is named, in words.
        QTest::newRow("another field lost")
            << int(AudioTagWriter::FieldNotKept) << QStringLiteral("ID3v2 TPE2")
            << QStringLiteral("Der Tag wurde nicht geschrieben; die Datei bleibt, wie sie ist. Ein "
                              "anderes Feld der Datei hätte in der Kopie gefehlt oder sich "
                              "geändert. Es ist der Albuminterpret (ID3v2 TPE2).");
        QTest::newRow("tag bytes not read")
            << int(AudioTagWriter::TagNotWhole) << QStringLiteral("ID3v2: data after its frames")
            << QStringLiteral("Der Tag wurde nicht geschrieben; die Datei bleibt, wie sie ist. "
                              "Ihre Tags enthalten mehr, als sich lesen lässt, und das Schreiben "
                              "hätte es verloren. Verloren ginge ein Teil des Tags „ID3v2“.");
    }
    void helpersRefusalIsToldInTheUsersLanguage()
    {
        QFETCH(int, error);
        QFETCH(QString, detail);
        QFETCH(QString, told);
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("song.mp3"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        MediaInfoHelper::setShared(std::make_shared<MediaInfoHelper>(
            QCoreApplication::applicationFilePath(),
            QStringList{QString::fromLatin1(RefusingHelperFlag), QString::number(error), detail}));
        const auto restore = qScopeGuard([] { MediaInfoHelper::setShared(nullptr); });
        AudioTagFields fields;
        fields.title = QStringLiteral("Neu");
        AudioTagWriter writer;
        QVERIFY(!writer.write(path, fields));
        QCOMPARE(writer.lastErrorText(), path + QStringLiteral(": ") + told);
    }

    // Characters that turn the writing direction round or are not shown,
    // in a file's name, do not reach the message: the reason after the
    // name reads as written.
    void directionMarksInTheNameAreNotShown()
    {
        MediaFixture world;
        const QString path = songIn(world, QStringLiteral("song\u202e3pm\u2066.mp3"));
        QVERIFY(!path.isEmpty());
        MediaInfoHelper::setShared(std::make_shared<MediaInfoHelper>(
            QCoreApplication::applicationFilePath(),
            QStringList{QString::fromLatin1(RefusingHelperFlag),
                        QString::number(AudioTagWriter::NotRead), QString()}));
        const auto restore = qScopeGuard([] { MediaInfoHelper::setShared(nullptr); });
        AudioTagFields fields;
        fields.title = QStringLiteral("Neu");
        AudioTagWriter writer;
        QVERIFY(!writer.write(path, fields));
        QVERIFY2(writer.lastErrorText().startsWith(
                     world.dir.filePath(QStringLiteral("song?3pm?.mp3: Die Datei wurde"))),
                 qPrintable(writer.lastErrorText()));
    }

    // A writing helper gone wrong is not believed: what it says of the
    // file, a copy it changes after its answer or keeps to change the song
    // later, and a write into the file itself (the kernel refuses it) all
    // leave the user's file as it was, and the user is told.
    void misbehavingWriterLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("tells the spoiled copy's read as the file's") << QStringLiteral("lying");
        QTest::newRow("changes the copy 50 ms after its answer") << QStringLiteral("late");
        QTest::newRow("keeps the copy to change the song later") << QStringLiteral("keeps");
        QTest::newRow("maps the copy to change the song later") << QStringLiteral("maps");
        QTest::newRow("zeroes the file and puts its time back") << QStringLiteral("zeroes");
    }
    void misbehavingWriterLeavesTheFileAsItWas()
    {
        QFETCH(QString, mode);
        MediaFixture world;
        const QString path = songIn(world, QStringLiteral("song.mp3"));
        QVERIFY(!path.isEmpty());
        const QByteArray before = digest(path);
        const auto helper = std::make_shared<MediaInfoHelper>(
            QCoreApplication::applicationFilePath(),
            QStringList{QString::fromLatin1(MisbehavingHelperFlag), mode});
        MediaInfoHelper::setShared(helper);
        const auto restore = qScopeGuard([] { MediaInfoHelper::setShared(nullptr); });
        AudioTagFields fields = entryOf(path);
        fields.title = QStringLiteral("Neu");
        AudioTagWriter writer;
        QVERIFY2(!writer.write(path, fields), "told as written");
        QVERIFY2(writer.lastErrorText().startsWith(path + QStringLiteral(": ")),
                 qPrintable(writer.lastErrorText()));
        // Whatever the helper still does to what it kept, once it is gone.
        MediaInfoHelper::setShared(nullptr);
        QCOMPARE(digest(path), before);
    }

    // The writing helper's confinement is the kernel's: a file it holds
    // still takes a write, no other opens for one, and none is made or
    // removed.
    void confinedHelperWritesOnlyWhatItHolds()
    {
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("other.mp3"));
        const QString held = dir.filePath(QStringLiteral("held.mp3"));
        for (const QString &name : {other, held}) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("before");
        }
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(ConfinedOpenFlag), other, held});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        QFile file(other);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("before"));
        QVERIFY(!QFileInfo::exists(other + QStringLiteral(".new")));
        QFile written(held);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("heldre"));
    }

    // A copy that lost an item the write was not to change is refused by
    // the proof, which names the item in words, also where the loss made
    // the copy much smaller (covers dropped).
    void lostItemIsNamedInWords_data()
    {
        QTest::addColumn<QByteArray>("frameId");
        QTest::addColumn<QString>("named");
        QTest::newRow("a cover larger than the song")
            << QByteArray("APIC") << QStringLiteral("das Bild (ID3v2 APIC");
        QTest::newRow("a URL frame")
            << QByteArray("WXXX") << QStringLiteral("ein Link (ID3v2 WXXX:Shop)");
        QTest::newRow("private data")
            << QByteArray("PRIV") << QStringLiteral("private Daten (ID3v2 PRIV");
    }
    void lostItemIsNamedInWords()
    {
        QFETCH(QByteArray, frameId);
        QFETCH(QString, named);
        MediaFixture world;
        const QString path = songIn(world, QStringLiteral("song.mp3"));
        QVERIFY(!path.isEmpty());
        {
            TagLib::MPEG::File file(QFile::encodeName(path).constData());
            TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
            auto *picture = new TagLib::ID3v2::AttachedPictureFrame;
            picture->setMimeType("image/jpeg");
            picture->setPicture(TagLib::ByteVector(200 * 1024, 'p'));
            tag->addFrame(picture);
            auto *shop = new TagLib::ID3v2::UserUrlLinkFrame;
            shop->setDescription("Shop");
            shop->setUrl("https://example.org/shop");
            tag->addFrame(shop);
            tag->addFrame(new TagLib::ID3v2::PrivateFrame);
            auto *priv =
                dynamic_cast<TagLib::ID3v2::PrivateFrame *>(tag->frameList("PRIV").front());
            priv->setOwner("org.example");
            priv->setData(TagLib::ByteVector("secret"));
            QVERIFY(
                file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3));
        }
        const QByteArray before = digest(path);
        MediaInfoHelper::setShared(std::make_shared<MediaInfoHelper>(
            QCoreApplication::applicationFilePath(),
            QStringList{QString::fromLatin1(MisbehavingHelperFlag), QStringLiteral("drops"),
                        QString::fromLatin1(frameId)}));
        const auto restore = qScopeGuard([] { MediaInfoHelper::setShared(nullptr); });
        AudioTagFields fields = entryOf(path);
        fields.title = QStringLiteral("Neu");
        AudioTagWriter writer;
        QVERIFY2(!writer.write(path, fields), "told as written");
        QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::ItemNotKept);
        QVERIFY2(writer.lastErrorText().contains(named), qPrintable(writer.lastErrorText()));
        QCOMPARE(digest(path), before);
    }

    // A link at the song's name is followed when the user or root made it,
    // or when nobody else may write its folder: the kernel's rule for
    // links in shared folders. Owners and modes from a real look at files
    // made here; "another" is a user other than the link's owner.
    void linkIsFollowedByTheKernelsRule_data()
    {
        QTest::addColumn<bool>("linkByAnother");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("followed");
        QTest::newRow("own link, shared folder") << false << 0775 << true;
        QTest::newRow("own link, private folder") << false << 0700 << true;
        QTest::newRow("another's link, folder the group writes") << true << 0775 << false;
        QTest::newRow("another's link, folder all write") << true << 0777 << false;
        QTest::newRow("another's link, sticky folder all write") << true << 01777 << false;
        QTest::newRow("another's link, folder only its owner writes") << true << 0755 << true;
    }
    void linkIsFollowedByTheKernelsRule()
    {
        QFETCH(bool, linkByAnother);
        QFETCH(int, folderMode);
        QFETCH(bool, followed);
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.filePath(QStringLiteral("music")));
        const QByteArray link = folder + "/song.mp3";
        QVERIFY(::mkdir(folder.constData(), 0700) == 0 &&
                ::chmod(folder.constData(), folderMode) == 0);
        QVERIFY(::symlink("../private.mp3", link.constData()) == 0);
        struct stat linkSt, folderSt;
        QVERIFY(::lstat(link.constData(), &linkSt) == 0 &&
                ::stat(folder.constData(), &folderSt) == 0);
        QCOMPARE(int(folderSt.st_mode & 07777), folderMode);
        // The writer is the folder's owner; the link is his or another's.
        const uid_t user = folderSt.st_uid;
        const uid_t linkOwner = linkByAnother ? user + 4242 : linkSt.st_uid;
        QCOMPARE(AudioTagWriter::mayFollowLink(linkOwner, folderSt.st_uid, folderSt.st_mode, user),
                 followed);
        // Root's links are followed anywhere.
        QVERIFY(AudioTagWriter::mayFollowLink(0, folderSt.st_uid, folderSt.st_mode, user + 1));
    }

    // A write through a link at the song's name: the user's own link
    // takes the tag in its target, as before; a link of another user in a
    // folder others may write to is not followed and no file changes (where
    // the test can make another user's link: as root).
    void linkOfAnotherUserIsNotWrittenThrough()
    {
        MediaFixture world;
        const QString music = world.dir.filePath(QStringLiteral("music"));
        QVERIFY(QDir().mkpath(music));
        QVERIFY(::chmod(QFile::encodeName(music).constData(), 0777) == 0);
        const QString target = songIn(world, QStringLiteral("private.mp3"));
        QVERIFY(!target.isEmpty());
        const QString link = music + QStringLiteral("/song.mp3");
        QVERIFY(QFile::link(target, link));
        AudioTagFields fields = entryOf(target);
        fields.title = QStringLiteral("Neu");
        {
            AudioTagWriter writer;
            QVERIFY2(writer.write(link, fields), qPrintable(writer.lastErrorText()));
            QCOMPARE(entryOf(target).title, fields.title);
            QVERIFY(QFileInfo(link).isSymLink());
        }
        if (::geteuid() != 0)
            return;
        QVERIFY(::lchown(QFile::encodeName(link).constData(), 4242, 4242) == 0);
        const QByteArray before = digest(target);
        fields.title = QStringLiteral("Anders");
        AudioTagWriter writer;
        QVERIFY(!writer.write(link, fields));
        QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::LinkNotFollowed);
        QVERIFY2(writer.lastErrorText().startsWith(link + QStringLiteral(": An der Stelle")),
                 qPrintable(writer.lastErrorText()));
        QCOMPARE(digest(target), before);
    }

    // The user's hidden files named as a copy would be and a FIFO of that
    // name (put there by anyone sharing the folder) are not the program's:
    // all stay after a write and after the start's tidy, and the FIFO
    // never holds either up. The write gives the file its new title.
    void userFilesNamedLikeCopiesStay()
    {
        MediaFixture world;
        AppFolders::setCommonDataRoot(world.dir.filePath(QStringLiteral("data")));
        const auto rootBack = qScopeGuard([] { AppFolders::setCommonDataRoot(QString()); });
        const QDir folder(world.dir.filePath(QStringLiteral("music")));
        QVERIFY(QDir().mkpath(folder.path()));
        const QString song = folder.filePath(QStringLiteral("song.mp3"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), song));
        QFile::setPermissions(song, QFile::ReadOwner | QFile::WriteOwner);
        const QStringList own = {QStringLiteral(".song.backup.mp3"),
                                 QStringLiteral(".notes.draft1.txt"), QStringLiteral("notes.txt"),
                                 QStringLiteral(".mix.Ab12Cd.mp3"), QStringLiteral("mix.mp3")};
        for (const QString &name : own) {
            QFile f(folder.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(name.toUtf8());
        }
        const FifoFile fifo(folder.filePath(QStringLiteral(".song.Xy34Zw.mp3")));
        QVERIFY(fifo.made());
        AudioTagFields fields;
        fields.title = QStringLiteral("Neu");
        AudioTagWriter writer;
        QVERIFY2(writer.write(song, fields), qPrintable(writer.lastErrorText()));
        AudioTagWriter::removeLeftoverCopies();
        QVERIFY(!fifo.readerFound());
        QVERIFY(fifo.stillThere());
        for (const QString &name : own) {
            QFile f(folder.filePath(name));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
            QCOMPARE(f.readAll(), name.toUtf8());
        }
        QCOMPARE(
            folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .size(),
            own.size() + 2);
        TagLib::MPEG::File file(QFile::encodeName(song).constData());
        QCOMPARE(text(file.ID3v2Tag()->title()), fields.title);
    }

    // A write killed once its copy was complete leaves the file as it was;
    // the next start removes the copy, which the record proves is that
    // write's, and nothing else: not a file of another kind put at its
    // name, not the copy of a write whose process still runs.
    void copyOfAKilledWriteIsTidiedAtTheNextStart_data()
    {
        QTest::addColumn<QString>("stopAt");
        QTest::addColumn<QString>("inItsPlace"); // put at the copy's name after the kill
        QTest::newRow("the copy as the write left it") << "tagwrite.copied" << QString();
        QTest::newRow("killed as the copy was made") << "tagwrite.made" << QString();
        QTest::newRow("a FIFO put at its name") << "tagwrite.copied"
                                                << "fifo";
        QTest::newRow("another file put at its name") << "tagwrite.copied"
                                                      << "file";
    }
    void copyOfAKilledWriteIsTidiedAtTheNextStart()
    {
        QFETCH(QString, stopAt);
        QFETCH(QString, inItsPlace);
        MediaFixture world;
        const QString dataRoot = world.dir.filePath(QStringLiteral("data"));
        AppFolders::setCommonDataRoot(dataRoot);
        const auto rootBack = qScopeGuard([] { AppFolders::setCommonDataRoot(QString()); });
        const QDir folder(world.dir.filePath(QStringLiteral("music")));
        QVERIFY(QDir().mkpath(folder.path()));
        const QString song = folder.filePath(QStringLiteral("song.mp3"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), song));
        QFile::setPermissions(song, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = digest(song);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVLIN_STOP_AT"), stopAt);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(ChildFlag), song, dataRoot});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(digest(song), before);
        QStringList left = folder.entryList(QDir::Files | QDir::Hidden);
        left.removeOne(QStringLiteral("song.mp3"));
        QCOMPARE(left.size(), 1);
        const QString copy = folder.filePath(left.first());
        std::unique_ptr<FifoFile> fifo;
        if (inItsPlace == QLatin1String("fifo")) {
            QVERIFY(QFile::remove(copy));
            fifo = std::make_unique<FifoFile>(copy);
            QVERIFY(fifo->made());
        } else if (inItsPlace == QLatin1String("file")) {
            // Made anew where the copy was: it may get the copy's inode.
            QVERIFY(QFile::remove(copy));
            QFile f(copy);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("the user's") == 10);
        }

        // A write that runs in another process: its record is held.
        const QString running = folder.filePath(QStringLiteral(".other.Ab12Cd.mp3"));
        QVERIFY(QFile::copy(song, running));
        struct stat runningStat;
        QCOMPARE(::stat(QFile::encodeName(running).constData(), &runningStat), 0);
        struct stat folderStat;
        QCOMPARE(::stat(QFile::encodeName(folder.path()).constData(), &folderStat), 0);
        const QString record =
            dataRoot + QStringLiteral("/Tavlin V2/TagWrites/tagcopies-held.list");
        QVERIFY(QDir().mkpath(QFileInfo(record).absolutePath()));
        {
            QFile f(record);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("I\t" + QByteArray::number(qulonglong(folderStat.st_dev)) + '\t' +
                    QByteArray::number(qulonglong(runningStat.st_dev)) + '\t' +
                    QByteArray::number(qulonglong(runningStat.st_ino)) + "\t-\t" +
                    QFile::encodeName(running).toHex() + '\n');
        }
        const int held = ::open(QFile::encodeName(record).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        const auto release = qScopeGuard([held] { ::close(held); });
        QCOMPARE(::flock(held, LOCK_EX), 0);

        // The next start.
        AudioTagWriter::removeLeftoverCopies();
        QStringList expected = {QStringLiteral(".other.Ab12Cd.mp3"), QStringLiteral("song.mp3")};
        if (fifo) {
            QVERIFY(!fifo->readerFound());
            QVERIFY(fifo->stillThere());
        }
        if (!inItsPlace.isEmpty()) {
            expected << left.first();
            expected.sort();
        }
        QCOMPARE(
            folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name),
            expected);
        QCOMPARE(digest(song), before);
        // The killed write's record went with its copy; the running one's stays.
        QCOMPARE(QDir(QFileInfo(record).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("tagcopies-held.list")});
    }

    // The records of the tests' tag writes go into the fixture's folder,
    // never into the user's private data folder.
    void writesOfTheTestsKeepTheirRecordsInTheFixture()
    {
        MediaFixture world;
        const QString data = AppFolders::commonDataFolder();
        QVERIFY2(data.startsWith(world.dir.path() + QLatin1Char('/')), qPrintable(data));
    }

    // A run over several files killed anywhere leaves each file as it was
    // or with its new tag, whole, the files before the kill written (their
    // folders' sync waits for the run's end), and the next start removes
    // the copy the kill left, or the file a swap put aside, found by the
    // record of its folder's group, so that only the files remain. So too
    // where each file's copy is written ahead while the copy before it
    // syncs: the next file's copy is there while the file in hand is
    // proven, swapped and renamed.
    void killedRunLeavesEveryFileOldOrNew_data()
    {
        QTest::addColumn<QString>("stopAt");
        QTest::addColumn<int>("written"); // the files written before the kill
        QTest::addColumn<bool>("ahead");
        QTest::newRow("after a rename, before the run's end") << "tagwrite.renamed:2" << 2 << false;
        QTest::newRow("a copy whole, not yet in place") << "tagwrite.copied:2" << 1 << false;
        QTest::newRow("a copy synced, not yet in place") << "tagwrite.proven:3" << 2 << false;
        QTest::newRow("a copy just made") << "tagwrite.made:2" << 1 << false;
        QTest::newRow("the names swapped, the old file aside")
            << "tagwrite.swapped:2" << 2 << false;
        QTest::newRow("the first group recorded, no copy named")
            << "tagwrite.grouped" << 0 << false;
        QTest::newRow("the second folder's group recorded") << "tagwrite.grouped:2" << 2 << false;
        QTest::newRow("ahead: the next copy whole, the first synced")
            << "tagwrite.copied:2" << 0 << true;
        QTest::newRow("ahead: the first proven, the next copy whole")
            << "tagwrite.proven:1" << 0 << true;
        QTest::newRow("ahead: the names swapped, the next copy whole")
            << "tagwrite.swapped:1" << 1 << true;
        QTest::newRow("ahead: renamed, the next copy whole") << "tagwrite.renamed:1" << 1 << true;
        QTest::newRow("ahead: the second folder's group recorded, the second not in place")
            << "tagwrite.grouped:2" << 1 << true;
    }
    void killedRunLeavesEveryFileOldOrNew()
    {
        QFETCH(QString, stopAt);
        QFETCH(int, written);
        QFETCH(bool, ahead);
        MediaFixture world;
        const QString dataRoot = world.dir.filePath(QStringLiteral("data"));
        AppFolders::setCommonDataRoot(dataRoot);
        const auto rootBack = qScopeGuard([] { AppFolders::setCommonDataRoot(QString()); });
        const QDir base(world.dir.filePath(QStringLiteral("music")));
        QVERIFY(base.mkpath(QStringLiteral("one")) && base.mkpath(QStringLiteral("two")));
        const QStringList songs{base.filePath(QStringLiteral("one/a.mp3")),
                                base.filePath(QStringLiteral("one/b.mp3")),
                                base.filePath(QStringLiteral("two/c.mp3"))};
        QList<QByteArray> before;
        for (const QString &song : songs) {
            QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), song));
            QFile::setPermissions(song, QFile::ReadOwner | QFile::WriteOwner);
            before << digest(song);
        }

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVLIN_STOP_AT"), stopAt);
        if (ahead)
            env.insert(QStringLiteral("TAVLIN_TEST_WRITE_AHEAD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    QStringList{QString::fromLatin1(RunChildFlag), dataRoot} + songs);
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // The next start.
        AudioTagWriter::removeLeftoverCopies();
        for (int i = 0; i < songs.size(); ++i) {
            const QString &song = songs.at(i);
            if (i >= written) {
                QVERIFY2(digest(song) == before.at(i), qPrintable(song));
                continue;
            }
            TagLib::MPEG::File file(QFile::encodeName(song).constData());
            QVERIFY2(file.isValid() && file.ID3v2Tag(), qPrintable(song));
            QCOMPARE(text(file.ID3v2Tag()->title()), QStringLiteral("Neu"));
            QVERIFY(file.audioProperties() && file.audioProperties()->lengthInMilliseconds() > 0);
        }
        for (const QString &folder : {QStringLiteral("one"), QStringLiteral("two")}) {
            QStringList expected;
            for (const QString &song : songs)
                if (QFileInfo(song).absolutePath() == base.filePath(folder))
                    expected << QFileInfo(song).fileName();
            QCOMPARE(QDir(base.filePath(folder))
                         .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot,
                                    QDir::Name),
                     expected);
        }
    }

    // The work a run does while the disk takes a copy runs once, for the
    // next write that syncs one, and may write tags itself while the
    // verifier still reads the copy in hand (each write proves its copy by
    // its own answers): another file takes its tag, and the file in hand
    // written within the work keeps
    // what that write gave it (the write in hand, of the file as it was
    // before, is refused as changed meanwhile, its copy gone).
    void workWhileACopySyncsMayWrite_data()
    {
        QTest::addColumn<int>("writtenWithin");
        QTest::addColumn<bool>("handWritten");
        QTest::newRow("another file") << 2 << true;
        QTest::newRow("the file in hand") << 0 << false;
    }
    void workWhileACopySyncsMayWrite()
    {
        QFETCH(int, writtenWithin);
        QFETCH(bool, handWritten);
        MediaFixture world;
        QStringList songs;
        for (const QString &name :
             {QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")}) {
            songs << world.dir.filePath(name);
            QVERIFY(
                QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), songs.last()));
            QFile::setPermissions(songs.last(), QFile::ReadOwner | QFile::WriteOwner);
        }
        const auto fieldsOf = titled;
        AudioTagWriter::Run run;
        int works = 0;
        bool withinWritten = false;
        run.whileNextSyncs([&] {
            ++works;
            AudioTagWriter within;
            withinWritten =
                within.write(songs.at(writtenWithin), fieldsOf(QStringLiteral("Innen")));
        });
        AudioTagWriter writer;
        QCOMPARE(writer.write(songs.at(0), fieldsOf(QStringLiteral("Außen"))), handWritten);
        if (!handWritten)
            QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::NotRead);
        QCOMPARE(works, 1);
        QVERIFY(withinWritten);
        QVERIFY2(writer.write(songs.at(1), fieldsOf(QStringLiteral("Zwei"))),
                 qPrintable(writer.lastErrorText()));
        QCOMPARE(works, 1);
        QVERIFY(run.finish());
        QCOMPARE(titleOf(songs.at(0)),
                 handWritten ? QStringLiteral("Außen") : QStringLiteral("Innen"));
        QCOMPARE(titleOf(songs.at(1)), QStringLiteral("Zwei"));
        if (writtenWithin == 2)
            QCOMPARE(titleOf(songs.at(2)), QStringLiteral("Innen"));
        // No copy is left beside the songs.
        QCOMPARE(QDir(world.dir.path())
                     .entryList({QStringLiteral("*.mp3")}, QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3"),
                              QStringLiteral("c.mp3")}));
    }

    // A write prepared ahead while the disk takes the copy in hand (its
    // helper's part done, its copy written) is taken by the run's write of
    // its file with the same fields: no copy is written again. Other
    // fields, a file changed meanwhile or the run's end drop it: its copy
    // goes, the file takes the write made anew or stays as it was. The file
    // whose copy syncs is not written ahead.
    void writeAheadGoesOnOnlyAsPrepared_data()
    {
        QTest::addColumn<int>("ahead");       // the song written ahead
        QTest::addColumn<QString>("then");    // the run's next write of song 1
        QTest::addColumn<int>("copiesAhead"); // copies written within the work
        QTest::addColumn<int>("copies");      // copies written in all
        QTest::newRow("taken") << 1 << "Zwei" << 1 << 2;
        QTest::newRow("other fields") << 1 << "Anders" << 1 << 3;
        QTest::newRow("the file changed meanwhile") << 1 << "changed" << 1 << 3;
        QTest::newRow("not reached") << 1 << QString() << 1 << 2;
        QTest::newRow("the file in hand") << 0 << "Zwei" << 0 << 2;
    }
    void writeAheadGoesOnOnlyAsPrepared()
    {
        QFETCH(int, ahead);
        QFETCH(QString, then);
        QFETCH(int, copiesAhead);
        QFETCH(int, copies);
        MediaFixture world;
        const QStringList songs{songIn(world, QStringLiteral("a.mp3")),
                                songIn(world, QStringLiteral("b.mp3"))};
        const QByteArray secondBefore = digest(songs.at(1));
        int copied = 0;
        StopPoint::setAction("tagwrite.copied", [&copied] { ++copied; });
        const auto noAction = qScopeGuard([] { StopPoint::setAction("tagwrite.copied", {}); });
        int copiedWithin = -1;
        {
            AudioTagWriter::Run run;
            run.whileNextSyncs([&] {
                const int before = copied;
                run.writeAhead(songs.at(ahead), titled(QStringLiteral("Zwei")));
                copiedWithin = copied - before;
            });
            AudioTagWriter writer;
            QVERIFY2(writer.write(songs.at(0), titled(QStringLiteral("Eins"))),
                     qPrintable(writer.lastErrorText()));
            QCOMPARE(copiedWithin, copiesAhead);
            if (then == QLatin1String("changed")) {
                // Another program touched the file since its copy was written.
                QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(songs.at(1)).constData(), nullptr,
                                    0) == 0);
                then = QStringLiteral("Zwei");
            }
            if (!then.isEmpty())
                QVERIFY2(writer.write(songs.at(1), titled(then)),
                         qPrintable(writer.lastErrorText()));
            QVERIFY(run.finish());
        }
        QCOMPARE(copied, copies);
        QCOMPARE(titleOf(songs.at(0)), QStringLiteral("Eins"));
        if (then.isEmpty())
            QCOMPARE(digest(songs.at(1)), secondBefore);
        else
            QCOMPARE(titleOf(songs.at(1)), then);
        QCOMPARE(copiesIn(world.dir.path()), QStringList());
    }

    // A failure of one of the two writes in flight is that file's own, told
    // as a write of it alone tells it: the next file, written ahead, that
    // the helper refuses (a broken file); the file in hand changed by
    // another program just before its swap. The other file is written.
    void failureOfAWriteInFlightIsItsOwn_data()
    {
        QTest::addColumn<QString>("fixture");  // the second file's
        QTest::addColumn<bool>("handChanged"); // the first file changed before its swap
        QTest::newRow("the next file broken") << "damaged_random.ogg" << false;
        QTest::newRow("the file in hand changed") << "mp3_id3v23.mp3" << true;
    }
    void failureOfAWriteInFlightIsItsOwn()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, handChanged);
        MediaFixture world;
        const QString first = songIn(world, QStringLiteral("a.mp3"));
        const QString second =
            songIn(world, QStringLiteral("b.") + QFileInfo(fixture).suffix(), fixture);
        const QByteArray secondBefore = digest(second);
        const qint64 firstSize = QFileInfo(first).size();
        bool changedFirst = false;
        if (handChanged)
            StopPoint::setAction("tagwrite.proven", [&] {
                QFile file(first);
                if (!std::exchange(changedFirst, true) && file.open(QIODevice::Append))
                    file.write("x", 1);
            });
        const auto noAction = qScopeGuard([] { StopPoint::setAction("tagwrite.proven", {}); });
        // What a write of the failing file alone tells.
        AudioTagWriter alone;
        if (!handChanged)
            QVERIFY(!alone.write(second, titled(QStringLiteral("Zwei"))));
        AudioTagWriter::Run run;
        run.whileNextSyncs([&] { run.writeAhead(second, titled(QStringLiteral("Zwei"))); });
        AudioTagWriter writer;
        QCOMPARE(writer.write(first, titled(QStringLiteral("Eins"))), !handChanged);
        if (handChanged) {
            QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::NotRead);
            QVERIFY2(writer.lastErrorText().startsWith(first + QStringLiteral(": ")),
                     qPrintable(writer.lastErrorText()));
        }
        AudioTagWriter next;
        QCOMPARE(next.write(second, titled(QStringLiteral("Zwei"))), handChanged);
        QVERIFY(run.finish());
        if (handChanged) {
            QCOMPARE(titleOf(second), QStringLiteral("Zwei"));
            // The other program's change stays, and the old tag with it.
            QCOMPARE(QFileInfo(first).size(), firstSize + 1);
            QVERIFY(titleOf(first) != QStringLiteral("Eins"));
        } else {
            QCOMPARE(next.lastErrorNumber(), alone.lastErrorNumber());
            QCOMPARE(next.lastErrorText(), alone.lastErrorText());
            QCOMPARE(digest(second), secondBefore);
            QCOMPARE(titleOf(first), QStringLiteral("Eins"));
        }
        QCOMPARE(copiesIn(world.dir.path()), QStringList());
    }

    // A link in the catalogue: the file it names takes the tag and the link
    // stays. A file with a second name (a hard link) is refused before
    // anything changes: a rename would leave the other name the old tag.
    void linkedFiles_data()
    {
        QTest::addColumn<bool>("hardLink");
        QTest::newRow("a symbolic link") << false;
        QTest::newRow("a hard link") << true;
    }
    void linkedFiles()
    {
        QFETCH(bool, hardLink);
        MediaFixture world;
        AppFolders::setCommonDataRoot(world.dir.filePath(QStringLiteral("data")));
        const auto rootBack = qScopeGuard([] { AppFolders::setCommonDataRoot(QString()); });
        const QString real = world.dir.filePath(QStringLiteral("song.mp3"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), real));
        QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(QDir().mkpath(world.dir.filePath(QStringLiteral("library"))));
        const QString link = world.dir.filePath(QStringLiteral("library/song.mp3"));
        const QByteArray realName = QFile::encodeName(real), linkName = QFile::encodeName(link);
        QCOMPARE(hardLink ? ::link(realName.constData(), linkName.constData())
                          : ::symlink(realName.constData(), linkName.constData()),
                 0);
        const QByteArray before = digest(real);
        AudioTagFields fields;
        fields.title = QStringLiteral("Neu");
        AudioTagWriter writer;
        const bool written = writer.write(link, fields);
        if (hardLink) {
            QVERIFY(!written);
            QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::NotKept);
            QVERIFY2(writer.lastErrorText().startsWith(link + QStringLiteral(": ")),
                     qPrintable(writer.lastErrorText()));
            QVERIFY2(writer.lastErrorText().contains(QStringLiteral("weitere Namen")),
                     qPrintable(writer.lastErrorText()));
            QCOMPARE(digest(real), before);
            QCOMPARE(digest(link), before);
            return;
        }
        QVERIFY2(written, qPrintable(writer.lastErrorText()));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), real);
        TagLib::MPEG::File file(realName.constData());
        QCOMPARE(text(file.ID3v2Tag()->title()), fields.title);
        QCOMPARE(
            QDir(world.dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
            QStringList());
    }

    // After a write the file keeps its owner and group (where the test may
    // give it others), its mode and its extended attributes.
    void ownerModeAndAttributesStay()
    {
        MediaFixture world;
        AppFolders::setCommonDataRoot(world.dir.filePath(QStringLiteral("data")));
        const auto rootBack = qScopeGuard([] { AppFolders::setCommonDataRoot(QString()); });
        const QString path = world.dir.filePath(QStringLiteral("song.mp3"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), path));
        const QByteArray name = QFile::encodeName(path);
        QCOMPARE(::chmod(name.constData(), 0640), 0);
        QCOMPARE(::setxattr(name.constData(), "user.rating", "5", 1, 0), 0);
        // Only root may give a file away; for anyone else it stays the
        // user's, which the write must keep as well.
        (void)::chown(name.constData(), 12345, 12345);
        struct stat before;
        QCOMPARE(::stat(name.constData(), &before), 0);
        AudioTagFields fields;
        fields.title = QStringLiteral("Neu");
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        struct stat after;
        QCOMPARE(::stat(name.constData(), &after), 0);
        QVERIFY(after.st_ino != before.st_ino); // replaced through its copy
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode, before.st_mode);
        char value[8] = {};
        QCOMPARE(int(::getxattr(name.constData(), "user.rating", value, sizeof value)), 1);
        QCOMPARE(value[0], '5');
        TagLib::MPEG::File file(name.constData());
        QCOMPARE(text(file.ID3v2Tag()->title()), fields.title);
    }

    // A file whose name takes up nearly all a name may hold gets its new
    // title: the copy has a short name of its own.
    void longNameIsWritten()
    {
        MediaFixture world;
        AppFolders::setCommonDataRoot(world.dir.filePath(QStringLiteral("data")));
        const auto rootBack = qScopeGuard([] { AppFolders::setCommonDataRoot(QString()); });
        // 250 bytes, with letters of two bytes across the place a cut
        // would fall.
        const QString name = QString(123, QChar(0x00e4)) + QStringLiteral(".mp3");
        QCOMPARE(QFile::encodeName(name).size(), 250);
        const QString path = world.dir.filePath(name);
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        AudioTagFields fields;
        fields.title = QStringLiteral("Neu");
        AudioTagWriter writer;
        QVERIFY2(writer.write(path, fields), qPrintable(writer.lastErrorText()));
        TagLib::MPEG::File file(QFile::encodeName(path).constData());
        QCOMPARE(text(file.ID3v2Tag()->title()), fields.title);
        QCOMPARE(
            QDir(world.dir.path()).entryList({QStringLiteral("*.mp3")}, QDir::Files | QDir::Hidden),
            QStringList{name});
    }

    // Another program that writes the file after the last look before the
    // rename keeps its change: the file is not replaced, and the user
    // hears why.
    void writeJustBeforeTheRenameIsKept()
    {
        MediaFixture world;
        AppFolders::setCommonDataRoot(world.dir.filePath(QStringLiteral("data")));
        const auto rootBack = qScopeGuard([] { AppFolders::setCommonDataRoot(QString()); });
        const QString path = world.dir.filePath(QStringLiteral("song.mp3"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        bool appended = false;
        StopPoint::setAction("tagwrite.proven", [&] {
            QFile f(path);
            appended = f.open(QIODevice::Append) && f.write("x", 1) == 1;
        });
        const auto noAction = qScopeGuard([] { StopPoint::setAction("tagwrite.proven", {}); });
        AudioTagFields fields;
        fields.title = QStringLiteral("Neu");
        AudioTagWriter writer;
        const bool written = writer.write(path, fields);
        QVERIFY(appended);
        QVERIFY(!written);
        QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::NotRead);
        QVERIFY2(writer.lastErrorText().contains(QStringLiteral("verändert")),
                 qPrintable(writer.lastErrorText()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().endsWith('x'));
        QCOMPARE(
            QDir(world.dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden),
            QStringList());
    }

    // In a folder that other users may write to, one of them puts a link
    // to the user's private file, or a file of his own, at the copy's name:
    // before the helper saves the tag, or after the program's last look at
    // the copy before the rename. Nothing is ever written outside the copy:
    // the private file and the other user's file keep every byte, the song
    // stays as it was, and no link or other file takes its name.
    void fileSwappedInAtTheCopysNameGetsNothing_data()
    {
        QTest::addColumn<QString>("at"); // the stop point where it is swapped in
        QTest::addColumn<bool>("link");  // a link to the private file, else a file of its own
        QTest::newRow("a link before the save") << "tagwrite.handed" << true;
        QTest::newRow("another file before the save") << "tagwrite.handed" << false;
        QTest::newRow("a link after the last look") << "tagwrite.proven" << true;
        QTest::newRow("another file after the last look") << "tagwrite.proven" << false;
    }
    void fileSwappedInAtTheCopysNameGetsNothing()
    {
        QFETCH(QString, at);
        QFETCH(bool, link);
        MediaFixture world;
        AppFolders::setCommonDataRoot(world.dir.filePath(QStringLiteral("data")));
        const auto rootBack = qScopeGuard([] { AppFolders::setCommonDataRoot(QString()); });
        const QDir music(world.dir.filePath(QStringLiteral("music")));
        QVERIFY(QDir().mkpath(music.path()));
        const QString song = music.filePath(QStringLiteral("song.mp3"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), song));
        QFile::setPermissions(song, QFile::ReadOwner | QFile::WriteOwner);
        // Both of the song's size and format: a save would go through them.
        const QString privateFile = world.dir.filePath(QStringLiteral("private.mp3"));
        const QString foreign = music.filePath(QStringLiteral("foreign.tmp"));
        QVERIFY(QFile::copy(song, privateFile));
        QVERIFY(link || QFile::copy(song, foreign));
        const QByteArray before = digest(song);
        const QByteArray privateBefore = digest(privateFile);

        QString swappedIn; // the copy's name, once swapped
        const QByteArray at8 = at.toLatin1();
        StopPoint::setAction(at8.constData(), [&] {
            const QStringList copies = music.entryList({QStringLiteral(".song.*")},
                                                       QDir::Files | QDir::Hidden | QDir::System);
            if (copies.size() != 1)
                return;
            const QString copy = music.filePath(copies.first());
            if (link) {
                const QString made = music.filePath(QStringLiteral("link.tmp"));
                if (::symlink(QFile::encodeName(privateFile).constData(),
                              QFile::encodeName(made).constData()) != 0)
                    return;
                if (::rename(QFile::encodeName(made).constData(),
                             QFile::encodeName(copy).constData()) == 0)
                    swappedIn = copy;
            } else if (::rename(QFile::encodeName(foreign).constData(),
                                QFile::encodeName(copy).constData()) == 0) {
                swappedIn = copy;
            }
        });
        const auto noAction = qScopeGuard([&at8] { StopPoint::setAction(at8.constData(), {}); });

        AudioTagFields fields;
        fields.title = QStringLiteral("Neu");
        AudioTagWriter writer;
        const bool written = writer.write(song, fields);
        QVERIFY(!swappedIn.isEmpty());
        QVERIFY(!written);
        QCOMPARE(writer.lastErrorNumber(), AudioTagWriter::CopyRefused);
        QVERIFY2(writer.lastErrorText().contains(QStringLiteral("nicht mehr die Datei")),
                 qPrintable(writer.lastErrorText()));
        QVERIFY(!QFileInfo(song).isSymLink());
        QCOMPARE(digest(song), before);
        QCOMPARE(digest(privateFile), privateBefore);
        // The link the program removes with its copy; the other user's file
        // is not the program's to remove, and keeps its bytes.
        QStringList expected{QStringLiteral("song.mp3")};
        if (!link) {
            QVERIFY(!QFileInfo(swappedIn).isSymLink());
            QCOMPARE(digest(swappedIn), before);
            expected << QFileInfo(swappedIn).fileName();
            expected.sort();
        }
        QCOMPARE(
            music.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDir::Name),
            expected);
    }

    // A write killed right after the swap of names that brought a link
    // swapped in by another user to the song's name: the next start removes
    // no file that the swap put aside unless the copy took the song's name,
    // so the song is not lost; it lies at the copy's name, whole.
    void songPutAsideByAKilledSwapStays()
    {
        MediaFixture world;
        const QString dataRoot = world.dir.filePath(QStringLiteral("data"));
        AppFolders::setCommonDataRoot(dataRoot);
        const auto rootBack = qScopeGuard([] { AppFolders::setCommonDataRoot(QString()); });
        const QDir music(world.dir.filePath(QStringLiteral("music")));
        QVERIFY(QDir().mkpath(music.path()));
        const QString song = music.filePath(QStringLiteral("song.mp3"));
        QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), song));
        QFile::setPermissions(song, QFile::ReadOwner | QFile::WriteOwner);
        const QString privateFile = world.dir.filePath(QStringLiteral("private.mp3"));
        QVERIFY(QFile::copy(song, privateFile));
        const QByteArray before = digest(song);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVLIN_STOP_AT"), QStringLiteral("tagwrite.swapped"));
        env.insert(QStringLiteral("TAVLIN_TEST_LINK_AT_COPY"), privateFile);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(ChildFlag), song, dataRoot});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFileInfo(song).isSymLink());

        // The next start.
        AudioTagWriter::removeLeftoverCopies();
        QStringList aside = music.entryList(QDir::Files | QDir::Hidden | QDir::System);
        aside.removeOne(QStringLiteral("song.mp3"));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(digest(music.filePath(aside.first())), before);
        QCOMPARE(digest(privateFile), before);
    }

    // Each line of the record of copies is on the disk before what it names
    // happens, so that after a power cut the next start finds every copy:
    // the record's name in its folder before its first line; where the
    // file system makes a file without a name, the copies of a folder's
    // group with their identities, in one line and one sync before any of
    // them gets a name (a run over several files of a folder syncs its
    // record once a folder, not once a file); elsewhere the plan of a copy
    // before the copy is made, the copy's identity before a byte is in it,
    // the file put aside before the swap. Watched in the order of a
    // writing child's system calls.
    void recordLinesReachTheDiskBeforeWhatTheyName_data()
    {
        QTest::addColumn<QStringList>("songs"); // more than one: written in one run
        QTest::newRow("one file") << QStringList{QStringLiteral("song.mp3")};
        QTest::newRow("a run over two folders")
            << QStringList{QStringLiteral("one/a.mp3"), QStringLiteral("one/b.mp3"),
                           QStringLiteral("one/c.mp3"), QStringLiteral("two/d.mp3")};
    }
    void recordLinesReachTheDiskBeforeWhatTheyName()
    {
        QFETCH(QStringList, songs);
        MediaFixture world;
        const QString dataRoot = world.dir.filePath(QStringLiteral("data"));
        const QDir music(world.dir.filePath(QStringLiteral("music")));
        QStringList paths;
        QSet<QByteArray> folders;
        for (const QString &name : std::as_const(songs)) {
            const QString song = music.filePath(name);
            QVERIFY(QDir().mkpath(QFileInfo(song).absolutePath()));
            QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp3_id3v23.mp3")), song));
            QFile::setPermissions(song, QFile::ReadOwner | QFile::WriteOwner);
            paths << song;
            folders << QFile::encodeName(QFileInfo(song).absolutePath());
        }
        const QStringList childArguments =
            paths.size() == 1 ? QStringList{QString::fromLatin1(ChildFlag), paths.first(), dataRoot}
                              : QStringList{QString::fromLatin1(RunChildFlag), dataRoot} + paths;
        const QString trace = world.dir.filePath(QStringLiteral("calls.txt"));
        QProcess child;
        child.start(QStringLiteral("strace"),
                    QStringList{QStringLiteral("-o"), trace, QStringLiteral("-s"),
                                QStringLiteral("4096"), QStringLiteral("-e"),
                                QStringLiteral("trace=openat,write,fdatasync,fsync,copy_file_range,"
                                               "renameat2,linkat"),
                                QCoreApplication::applicationFilePath()} +
                        childArguments);
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
        QFile file(trace);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> calls = file.readAll().split('\n');

        // Where each call of interest stands.
        static const QRegularExpression opened(QStringLiteral("^openat\\([^\"]*\"([^\"]*)\", "
                                                              "([A-Z_|]+).*\\) = (\\d+)$"));
        static const QRegularExpression linked(
            QStringLiteral("^linkat\\(AT_FDCWD, \"/proc/self/fd/(\\d+)\", AT_FDCWD, \"([^\"]*)\""));
        const QByteArray folder = QFile::encodeName(dataRoot) + "/Tavlin V2/TagWrites";
        int record = -1, folderFd = -1, copy = -1;
        qsizetype recordMade = -1, copyMade = -1, firstByte = -1, swap = -1, folderSynced = -1;
        QMap<char, qsizetype> lineAt;        // the record's lines by their kind, the first of each
        QMap<QByteArray, qsizetype> groupAt; // the groups' lines by their folder
        QList<qsizetype> recordSyncs;
        // The copies made without a name: where each was made, named (and
        // in which folder), where bytes went into it.
        struct Unnamed
        {
            qsizetype made = -1, named = -1;
            QByteArray folder;
            QList<qsizetype> bytes;
        };
        QList<Unnamed> unnamed;
        QMap<int, qsizetype> unnamedOn; // by descriptor, the last made there
        for (qsizetype i = 0; i < calls.size(); ++i) {
            const QString call = QString::fromUtf8(calls.at(i));
            const QRegularExpressionMatch m = opened.match(call);
            if (m.hasMatch()) {
                const QByteArray path = m.captured(1).toUtf8();
                const bool creates = m.captured(2).contains(QLatin1String("O_CREAT"));
                if (creates && path.startsWith(folder + "/tagcopies-")) {
                    record = m.captured(3).toInt();
                    recordMade = i;
                } else if (path == folder && record >= 0) {
                    folderFd = m.captured(3).toInt();
                } else if ((creates && path.startsWith(QFile::encodeName(music.path()) + "/")) ||
                           (folders.contains(path) &&
                            m.captured(2).contains(QLatin1String("O_TMPFILE")))) {
                    copy = m.captured(3).toInt();
                    if (copyMade < 0)
                        copyMade = i;
                    unnamedOn.remove(copy);
                    if (m.captured(2).contains(QLatin1String("O_TMPFILE"))) {
                        unnamedOn.insert(copy, unnamed.size());
                        unnamed.append({i, -1, {}, {}});
                    }
                }
                continue;
            }
            const QRegularExpressionMatch l = linked.match(call);
            if (l.hasMatch() && call.endsWith(QLatin1String(" = 0"))) {
                const int fd = l.captured(1).toInt();
                QVERIFY(unnamedOn.contains(fd));
                unnamed[unnamedOn.value(fd)].named = i;
                unnamed[unnamedOn.value(fd)].folder =
                    QFile::encodeName(QFileInfo(l.captured(2)).absolutePath());
                continue;
            }
            const auto on = [&call](const char *name, int fd) {
                return fd >= 0 && call.startsWith(QLatin1String(name) + QLatin1Char('(') +
                                                  QString::number(fd) + QLatin1Char(','));
            };
            const auto syncs = [&call](const char *name, int fd) {
                return fd >= 0 &&
                       call.startsWith(QLatin1String(name) + QLatin1Char('(') +
                                       QString::number(fd) + QLatin1Char(')')) &&
                       call.endsWith(QLatin1String(" = 0"));
            };
            static const QRegularExpression copied(
                QStringLiteral("^copy_file_range\\(\\d+, NULL, (\\d+), "));
            const QRegularExpressionMatch c = copied.match(call);
            if (on("write", record) && call.size() > 12) {
                const char kind = call.at(call.indexOf(QLatin1Char('"')) + 1).toLatin1();
                if (!lineAt.contains(kind))
                    lineAt.insert(kind, i);
                // "Q\t<device>\t<mark>\t<first>\t<folder in hex>\t..."
                if (kind == 'Q')
                    groupAt.insert(
                        QByteArray::fromHex(call.section(QStringLiteral("\\t"), 4, 4).toLatin1()),
                        i);
            } else if (syncs("fdatasync", record) || syncs("fsync", record)) {
                recordSyncs << i;
            } else if (syncs("fsync", folderFd) && folderSynced < 0) {
                folderSynced = i;
            } else if (c.hasMatch() || call.startsWith(QLatin1String("write("))) {
                const int fd =
                    c.hasMatch()
                        ? c.captured(1).toInt()
                        : call.section(QLatin1Char('('), 1).section(QLatin1Char(','), 0, 0).toInt();
                if (unnamedOn.contains(fd))
                    unnamed[unnamedOn.value(fd)].bytes << i;
                if (fd == copy && firstByte < 0)
                    firstByte = i;
            } else if (call.startsWith(QLatin1String("renameat2(")) &&
                       call.contains(QLatin1String("RENAME_EXCHANGE")) && swap < 0) {
                swap = i;
            }
        }
        const QByteArray seen = QByteArray::number(calls.size()) + " calls";
        QVERIFY2(recordMade >= 0 && copyMade > recordMade && swap > copyMade, seen.constData());
        const auto syncedBetween = [&recordSyncs](qsizetype from, qsizetype to) {
            return std::any_of(recordSyncs.cbegin(), recordSyncs.cend(),
                               [&](qsizetype at) { return at > from && at < to; });
        };
        if (lineAt.contains('Q')) {
            // One line and one sync for the group of each folder, before any
            // of its copies has a name; nothing else is recorded.
            QCOMPARE(lineAt.keys(), QList<char>{'Q'});
            QCOMPARE(QSet<QByteArray>(groupAt.keyBegin(), groupAt.keyEnd()), folders);
            QCOMPARE(recordSyncs.size(), folders.size());
            QVERIFY(folderSynced > recordMade && folderSynced < lineAt.value('Q'));
            qsizetype named = 0;
            for (const Unnamed &made : std::as_const(unnamed)) {
                if (made.named < 0) {
                    QVERIFY(made.bytes.isEmpty()); // a spare copy of the group
                    continue;
                }
                ++named;
                const qsizetype group = groupAt.value(made.folder, -1);
                QVERIFY2(group > made.made && syncedBetween(group, made.named) &&
                             !made.bytes.isEmpty() && made.bytes.first() > made.named,
                         seen.constData());
            }
            QCOMPARE(named, paths.size());
            return;
        }
        QVERIFY2(paths.size() == 1 && lineAt.contains('P') && lineAt.contains('I') &&
                     lineAt.contains('S'),
                 seen.constData());
        QVERIFY(firstByte > copyMade);
        QVERIFY(folderSynced > recordMade && folderSynced < lineAt.value('P'));
        QVERIFY(lineAt.value('P') < copyMade && syncedBetween(lineAt.value('P'), copyMade));
        QVERIFY(lineAt.value('I') > copyMade && syncedBetween(lineAt.value('I'), firstByte));
        QVERIFY(lineAt.value('S') < swap && syncedBetween(lineAt.value('S'), swap));
    }

    void playlistLinesWithCrLf()
    {
        MediaFixture world;
        const QString path = world.dir.filePath(QStringLiteral("list.m3u"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content that is replaced\n");
        old.close();
        PlaylistWriter writer(path);
        QVERIFY(writer.open());
        QVERIFY(writer.addPath(QStringLiteral("/musik/ä.mp3")));
        QVERIFY(writer.addPath(QStringLiteral("/musik/b c.flac")));
        QVERIFY(writer.finish());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("/musik/\xc3\xa4.mp3\r\n/musik/b c.flac\r\n"));
    }

    void playerCommandLines_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("line");
        const QString file = QStringLiteral("/m/a b;rm -rf x.mp3");
        QTest::newRow("play") << int(PlayerLayer::Command::Play)
                              << QStringList{QStringLiteral("audacious"), file};
        QTest::newRow("enqueue") << int(PlayerLayer::Command::Enqueue)
                                 << QStringList{QStringLiteral("audacious"), QStringLiteral("-e"),
                                                file};
        QTest::newRow("pause") << int(PlayerLayer::Command::Pause)
                               << QStringList{QStringLiteral("audacious"), QStringLiteral("-u")};
        QTest::newRow("stop") << int(PlayerLayer::Command::Stop)
                              << QStringList{QStringLiteral("audacious"), QStringLiteral("-s")};
    }
    void playerCommandLines()
    {
        QFETCH(int, command);
        QFETCH(QStringList, line);
        MediaFixture world;
        QStringList started;
        PlayerLayer::setLauncher([&](const QString &program, const QStringList &args) {
            started = QStringList{program} + args;
            return true;
        });
        // The file is one argument, whatever it holds: no shell sees it.
        QVERIFY(PlayerLayer::player(PlayerLayer::Command(command),
                                    QStringLiteral("/m/a b;rm -rf x.mp3")));
        PlayerLayer::setLauncher({});
        QCOMPARE(started, line);

        world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                              QStringLiteral("PlayerProgram"), QStringLiteral("vlc"));
        world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                              QStringLiteral("PlayerEnqueueArgs"),
                              QStringLiteral("--playlist-enqueue %f"));
        QCOMPARE(
            PlayerLayer::playerCommandLine(PlayerLayer::Command::Enqueue, QStringLiteral("/x.mp3")),
            (QStringList{QStringLiteral("vlc"), QStringLiteral("--playlist-enqueue"),
                         QStringLiteral("/x.mp3")}));
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], ChangingHelperFlag) == 0)
        return changingHelper();
    if (argc == 4 && std::strcmp(argv[1], RefusingHelperFlag) == 0)
        return refusingHelper(std::atoi(argv[2]), QString::fromUtf8(argv[3]));
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], MisbehavingHelperFlag) == 0) {
        QCoreApplication app(argc, argv);
        return misbehavingHelper(argv[2], argc == 4 ? argv[3] : "");
    }
    if (argc == 4 && std::strcmp(argv[1], ConfinedOpenFlag) == 0)
        return confinedOpen(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], BadCopyHelperFlag) == 0)
        return badCopyHelper(argv[2], QFile::decodeName(argv[3]));
    if (argc >= 4 && std::strcmp(argv[1], RunChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        QStringList paths;
        for (int i = 3; i < argc; ++i)
            paths << QString::fromLocal8Bit(argv[i]);
        return runChildOfRun(QString::fromLocal8Bit(argv[2]), paths);
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], ChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]),
                        argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString());
    }
    QCoreApplication app(argc, argv);
    tst_AudioTagWriter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_audiotagwriter.moc"
