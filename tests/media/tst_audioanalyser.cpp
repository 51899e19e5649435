#include "hostileaudio.h"
#include "longwav.h"
#include "media/audioanalyser.h"
#include "mediahelper/protocol.h"
#include "media/audiotagreader_p.h"
#include "media/mediaerrors_p.h"
#include "media/mediainfosource.h"
#include "mediahelper/audiotagreader.h"
#include "mediafixture.h"
#include "platform/appfolders.h"
#include "support/peakmemory.h"

#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <array>
#include <cmath>
#include <vector>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

using AudioAnalysis::KitValues;

namespace {

const char *const ReadChildFlag = "--read-audio";

// A helper that answers each request with the file's first bytes as its
// title, then notes the request as a file in the folder given ("asked-1",
// "asked-2", ...).
const char *const NotingHelperFlag = "--noting-helper";

int notingHelper(const QString &folder)
{
    char line[4096];
    for (int n = 1; std::fgets(line, sizeof line, stdin); ++n) {
        KitValues values;
        QFile file(AudioTagProbe::requestedFile(QByteArray(line).trimmed()));
        if (file.open(QIODevice::ReadOnly))
            values.title = QString::fromUtf8(file.read(32));
        const QByteArray answer = AudioTagProbe::answer(values) + ".\n";
        std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
        std::fflush(stdout);
        QFile(folder + QStringLiteral("/asked-%1").arg(n)).open(QIODevice::WriteOnly);
    }
    return 0;
}

// A helper that answers its first request (title "answered") only once a
// file "go" stands in the folder given.
const char *const WaitingHelperFlag = "--waiting-helper";

int waitingHelper(const QString &folder)
{
    char line[4096];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    while (!QFileInfo::exists(folder + QStringLiteral("/go")))
        ::usleep(10 * 1000);
    KitValues values;
    values.title = QStringLiteral("answered");
    const QByteArray answer = AudioTagProbe::answer(values) + ".\n";
    std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
    std::fflush(stdout);
    return 0;
}

// A helper that answers each request with short lines and never ends them,
// until the program stops reading.
const char *const FloodingHelperFlag = "--flooding-helper";

int floodingHelper()
{
    char line[4096];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    QByteArray lines = "O\n";
    while (lines.size() < 64 * 1024)
        lines += "a\n";
    for (;;) {
        for (qsizetype pos = 0; pos < lines.size();) {
            const ssize_t written = ::write(1, lines.constData() + pos, size_t(lines.size() - pos));
            if (written <= 0)
                return 0;
            pos += written;
        }
    }
}

QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray box(const char *name, const QByteArray &payload, qint64 hole = 0)
{
    return be32(quint32(8 + payload.size() + hole)) + QByteArray(name, 4) + payload;
}

// One text item of an MP4 tag ("ilst"), UTF-8.
QByteArray textItem(const QByteArray &name, const QString &text)
{
    return box(name.constData(), box("data", be32(1) + be32(0) + text.toUtf8()));
}

// A piece of a crafted file: its bytes, then a hole of zeros that costs no
// disk.
struct Piece
{
    QByteArray bytes;
    qint64 hole = 0;
};

qint64 piecesSize(const QList<Piece> &pieces)
{
    qint64 size = 0;
    for (const Piece &piece : pieces)
        size += piece.bytes.size() + piece.hole;
    return size;
}

// Writes the pieces one after the other, the holes as holes.
bool writeSparse(const QString &path, const QList<Piece> &pieces)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    qint64 pos = 0;
    for (const Piece &piece : pieces) {
        if (!file.seek(pos) || file.write(piece.bytes) != piece.bytes.size())
            return false;
        pos += piece.bytes.size() + piece.hole;
    }
    return file.resize(pos);
}

// Gives an MP4 file as ffmpeg writes it ("moov" last, its "udta" last in
// it) a tag of its own: an "ilst" box of the pieces.
bool setMp4Items(const QString &path, const QList<Piece> &items)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    file.close();
    qint64 moov = 0;
    for (qint64 pos = 0; pos + 8 <= data.size();) {
        const quint32 size = qFromBigEndian<quint32>(data.constData() + pos);
        if (size < 8)
            return false;
        moov = pos;
        pos += size;
    }
    if (data.mid(moov + 4, 4) != "moov")
        return false;
    qint64 end = data.size();
    for (qint64 pos = moov + 8; pos + 8 <= data.size();) {
        const quint32 size = qFromBigEndian<quint32>(data.constData() + pos);
        if (size < 8)
            return false;
        if (data.mid(pos + 4, 4) == "udta" && pos + size == data.size())
            end = pos;
        pos += size;
    }
    const qint64 itemsSize = piecesSize(items);
    const QByteArray hdlr =
        box("hdlr", be32(0) + be32(0) + "mdir" + "appl" + be32(0) + be32(0) + QByteArray(1, '\0'));
    const QByteArray ilst = be32(quint32(8 + itemsSize)) + "ilst";
    const QByteArray meta = be32(quint32(8 + 4 + hdlr.size() + ilst.size() + itemsSize)) + "meta" +
                            be32(0) + hdlr + ilst;
    const QByteArray udta = be32(quint32(8 + meta.size() + itemsSize)) + "udta" + meta;
    const QByteArray moovBody = data.mid(moov + 8, end - moov - 8) + udta;
    QList<Piece> pieces{
        {data.left(moov) + be32(quint32(8 + moovBody.size() + itemsSize)) + "moov" + moovBody}};
    pieces += items;
    return writeSparse(path, pieces);
}

// The same with the text items, then a cover of coverBytes bytes whose
// content is a hole in the file, so a huge cover costs no disk.
bool setMp4Tag(const QString &path, const QList<QByteArray> &items, qint64 coverBytes)
{
    QList<Piece> pieces{{items.join()}};
    if (coverBytes > 0) {
        // A JPEG cover (type 13); its bytes are the hole.
        pieces.append({be32(quint32(8 + 16 + coverBytes)) + "covr" +
                           be32(quint32(16 + coverBytes)) + "data" + be32(13) + be32(0),
                       coverBytes});
    }
    return setMp4Items(path, pieces);
}

// A free-form MP4 item ("----") of its own name whose data (of no stated
// type, so it is kept as it stands) is a hole of the given size.
Piece freeFormItem(int number, qint64 dataBytes)
{
    const QByteArray mean = box("mean", be32(0) + "com.apple.iTunes");
    const QByteArray name = box("name", be32(0) + "Huge" + QByteArray::number(number));
    const QByteArray data = be32(quint32(16 + dataBytes)) + "data" + be32(0) + be32(0);
    return {be32(quint32(8 + mean.size() + name.size() + data.size() + dataBytes)) + "----" + mean +
                name + data,
            dataBytes};
}

QByteArray syncSafe(qint64 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (7 * (3 - i))) & 0x7f);
    return bytes;
}

QByteArray fixtureBytes(const char *name)
{
    QFile file(MediaFixture::fixture(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An ID3v2.4 frame whose content ends in a hole.
Piece id3v2Frame(const char *id, const QByteArray &content, qint64 hole = 0)
{
    return {QByteArray(id, 4) + syncSafe(content.size() + hole) + QByteArray(2, '\0') + content,
            hole};
}

// Runs ffmpeg with the arguments (quiet, overwriting); whether it made its
// file.
bool ffmpeg(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} +
                arguments);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// MPEG-1 Layer III frames (44.1 kHz, stereo, silent) of the bit rates in
// turn, padded as an encoder pads them, so that each rate holds on
// average, until they fill about bytes.
QByteArray mpegFramesOf(const QList<int> &kbits, qint64 bytes, qint64 &frames)
{
    static const QList<int> index{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    QByteArray out;
    QMap<int, qint64> rest;
    for (qsizetype n = 0; out.size() < bytes; ++n, ++frames) {
        const int rate = kbits.at(n % kbits.size());
        qint64 length = 144 * rate * 1000 / 44100;
        rest[rate] += 144 * rate * 1000 % 44100;
        const bool padded = rest[rate] >= 44100;
        if (padded)
            rest[rate] -= 44100;
        QByteArray frame(length + (padded ? 1 : 0), '\0');
        frame[0] = '\xff';
        frame[1] = '\xfb';
        frame[2] = char((index.indexOf(rate) << 4) | (padded ? 2 : 0));
        out += frame;
    }
    return out;
}

// An MP3 file (the audio and ID3v1 tag of a fixture) behind an ID3v2.4
// tag of the frames.
QList<Piece> mp3WithId3v2(const QList<Piece> &frames)
{
    QList<Piece> pieces{{QByteArray("ID3\x04\x00\x00", 6) + syncSafe(piecesSize(frames))}};
    pieces += frames;
    pieces.append({fixtureBytes("mp3_id3v1.mp3")});
    return pieces;
}

// An MP3 file with an APE tag of the items in front of its ID3v1 tag.
QList<Piece> mp3WithApe(const QList<Piece> &items)
{
    const QByteArray mp3 = fixtureBytes("mp3_id3v1.mp3");
    QByteArray footer = "APETAGEX";
    QByteArray numbers(16, '\0');
    qToLittleEndian<quint32>(2000, numbers.data());
    qToLittleEndian<quint32>(quint32(piecesSize(items) + 32), numbers.data() + 4);
    qToLittleEndian<quint32>(quint32(items.size()), numbers.data() + 8);
    footer += numbers + QByteArray(8, '\0');
    QList<Piece> pieces{{mp3.left(mp3.size() - 128)}};
    pieces += items;
    pieces.append({footer + mp3.right(128)});
    return pieces;
}

// An APE item whose value ends in a hole.
Piece apeItem(const QByteArray &key, const QByteArray &value, qint64 hole = 0)
{
    QByteArray head(8, '\0');
    qToLittleEndian<quint32>(quint32(value.size() + hole), head.data());
    return {head + key + '\0' + value, hole};
}

// A FLAC file (a fixture) with application blocks right after its stream
// information, each of blockBytes held in a hole.
QList<Piece> flacWithBlocks(int count, qint64 blockBytes)
{
    const QByteArray flac = fixtureBytes("flac_tags.flac");
    // "fLaC", then the stream information: 4 bytes of header, 34 of data.
    QByteArray head = flac.left(4 + 4 + 34);
    head[4] = char(uchar(head[4]) & 0x7f);
    QList<Piece> pieces{{head}};
    for (int i = 0; i < count; ++i) {
        const qint64 length = 4 + blockBytes;
        pieces.append({QByteArray(1, char(2)) + QByteArray(1, char(length >> 16)) +
                           QByteArray(1, char(length >> 8)) + QByteArray(1, char(length)) + "tavl",
                       blockBytes});
    }
    pieces.append({flac.mid(head.size())});
    return pieces;
}

// The WMA fixture with a padding object of paddingBytes (a hole) at the
// end of its header object.
QList<Piece> wmaWithPadding(qint64 paddingBytes)
{
    const QByteArray wma = fixtureBytes("wma_tags.wma");
    // The header object: its GUID, its size, the number of its objects.
    const qint64 headerSize = qFromLittleEndian<qint64>(wma.constData() + 16);
    QByteArray header = wma.left(headerSize);
    const qint64 objectSize = 24 + paddingBytes;
    qToLittleEndian<qint64>(headerSize + objectSize, header.data() + 16);
    qToLittleEndian<quint32>(qFromLittleEndian<quint32>(wma.constData() + 24) + 1,
                             header.data() + 24);
    QByteArray padding = QByteArray::fromHex("74d40618dfca0945a4ba9aabcb96aae8");
    QByteArray size(8, '\0');
    qToLittleEndian<qint64>(objectSize, size.data());
    return {{header + padding + size, paddingBytes}, {wma.mid(headerSize)}};
}

// The CRC of Ogg pages, over bytes and over a run of zeros.
quint32 oggCrc(quint32 crc, const QByteArray &bytes, qint64 zeros = 0)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 r = i << 24;
            for (int j = 0; j < 8; ++j)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    for (const char c : bytes)
        crc = (crc << 8) ^ table[((crc >> 24) ^ uchar(c)) & 0xff];
    for (qint64 i = 0; i < zeros; ++i)
        crc = (crc << 8) ^ table[(crc >> 24) & 0xff];
    return crc;
}

// An Ogg page holding a part of one packet (open: the packet goes on on
// the next page): its body the head bytes, zeros in a hole, the tail bytes.
QList<Piece> oggPage(const QByteArray &serial, qint64 granule, int sequence, int flags, bool open,
                     const QByteArray &head, qint64 zeros, const QByteArray &tail)
{
    qint64 size = head.size() + zeros + tail.size();
    QByteArray lacing;
    for (; size >= 255; size -= 255)
        lacing += char(255);
    if (!open)
        lacing += char(size);
    QByteArray page = "OggS" + QByteArray(1, '\0') + char(flags);
    QByteArray numbers(8 + 4 + 4 + 4, '\0');
    qToLittleEndian<qint64>(granule, numbers.data());
    numbers.replace(8, 4, serial);
    qToLittleEndian<quint32>(quint32(sequence), numbers.data() + 12);
    page += numbers + char(lacing.size()) + lacing + head;
    const quint32 crc = oggCrc(oggCrc(0, page, zeros), tail);
    qToLittleEndian<quint32>(crc, page.data() + 22);
    QList<Piece> pieces{{page, zeros}};
    if (!tail.isEmpty())
        pieces.append({tail});
    return pieces;
}

// The Ogg Vorbis fixture with a comment packet of a title and a picture
// comment whose value is a hole of pictureBytes.
QList<Piece> oggWithPictureComment(qint64 pictureBytes)
{
    const QByteArray ogg = fixtureBytes("ogg_tags.ogg");
    // The fixture's header packets, and where its audio pages start.
    QList<QByteArray> packets{QByteArray()};
    qint64 audio = 0;
    QByteArray serial;
    while (audio + 27 <= ogg.size() && packets.size() <= 3) {
        const int segments = uchar(ogg[audio + 26]);
        qint64 body = audio + 27 + segments;
        serial = ogg.mid(audio + 14, 4);
        for (int i = 0; i < segments; ++i) {
            const int value = uchar(ogg[audio + 27 + i]);
            packets.last() += ogg.mid(body, value);
            body += value;
            if (value < 255)
                packets.append(QByteArray());
        }
        audio = body;
    }
    QByteArray comment =
        QByteArray("\x03vorbis") + QByteArray(4, '\0') + QByteArray("\x02\0\0\0", 4);
    const QByteArray title = "TITLE=Huge Tag";
    QByteArray length(4, '\0');
    qToLittleEndian<quint32>(quint32(title.size()), length.data());
    comment += length + title;
    const QByteArray picture = "METADATA_BLOCK_PICTURE=";
    qToLittleEndian<quint32>(quint32(picture.size() + pictureBytes), length.data());
    comment += length + picture;
    // The head, the hole, the framing bit.
    const qint64 commentSize = comment.size() + pictureBytes + 1;

    QList<Piece> pieces = oggPage(serial, 0, 0, 2, false, packets.at(0), 0, {});
    int sequence = 1;
    constexpr qint64 PageBody = 255 * 255;
    for (qint64 done = 0; done < commentSize; ++sequence) {
        qint64 size = qMin(PageBody, commentSize - done);
        if (size == PageBody && done + size == commentSize)
            --size; // a closing page holds at most 254 full segments
        const bool last = done + size == commentSize;
        const QByteArray head = comment.mid(done, size);
        const QByteArray tail = last ? QByteArray(1, char(1)) : QByteArray();
        pieces += oggPage(serial, 0, sequence, done > 0 ? 1 : 0, !last, head,
                          size - head.size() - tail.size(), tail);
        done += size;
    }
    pieces += oggPage(serial, 0, sequence++, 0, false, packets.at(2), 0, {});
    // The audio pages as they were, numbered on.
    for (qint64 pos = audio; pos + 27 <= ogg.size(); ++sequence) {
        const int segments = uchar(ogg[pos + 26]);
        qint64 body = 0;
        for (int i = 0; i < segments; ++i)
            body += uchar(ogg[pos + 27 + i]);
        QByteArray page = ogg.mid(pos, 27 + segments + body);
        qToLittleEndian<quint32>(quint32(sequence), page.data() + 18);
        page.replace(22, 4, QByteArray(4, '\0'));
        qToLittleEndian<quint32>(oggCrc(0, page), page.data() + 22);
        pieces.append({page});
        pos += page.size();
    }
    return pieces;
}

// What a child process reads from a file: the record's title and picture
// and the peak of its resident memory, in KiB.
QJsonObject readInChild(const QString &path,
                        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(ReadChildFlag), path});
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit)
        return {};
    return QJsonDocument::fromJson(child.readAllStandardOutput()).object();
}

qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Files in the program's temporary folder, at any depth.
qint64 temporaryFiles()
{
    qint64 count = 0;
    QDirIterator it(AppFolders::tempFolder(), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

int readChild(const char *path)
{
    MediaFixture world;
    // The helper's limits of memory and processor time as the program has
    // them, its wait for an answer long: a slow or busy machine must not
    // end a read that the file itself allows (the wait has tests of its own).
    MediaInfoLimits limits;
    limits.timeMs = 120 * 1000;
    MediaInfoHelper::setShared(std::make_shared<MediaInfoHelper>(MediaInfoHelper::helperProgram(),
                                                                 QStringList(), limits));
    AudioAnalyser analyser;
    ErrPair err;
    const bool read = analyser.GetHeaderAndTag(QString::fromLocal8Bit(path), err);
    const AudioHeaderAndTag &rec = udtAudioHeaderAndTag;
    QJsonObject out{{QStringLiteral("read"), read},
                    {QStringLiteral("title"), rec.strTitle},
                    {QStringLiteral("picture"), rec.blnHasPicture},
                    {QStringLiteral("pictureBytes"), qint64(rec.bytPicture.size())},
                    {QStringLiteral("temporaryFiles"), temporaryFiles()},
                    {QStringLiteral("failure"), rec.strReadFailure},
                    {QStringLiteral("header"),
                     QStringList{rec.strCodec, rec.strBitrate, rec.strSampleRate,
                                 QString::number(rec.bytChannels), QString::number(rec.lngDuration)}
                         .join(u'|')},
                    {QStringLiteral("peakKiB"), peakResidentKiB()}};
    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Compact);
    fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}

int ffprobeChannels(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-select_streams"),
             QStringLiteral("a:0"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=channels"), QStringLiteral("-of"), QStringLiteral("json"),
             path});
    if (!p.waitForFinished(30000))
        return -1;
    const QJsonArray streams = QJsonDocument::fromJson(p.readAllStandardOutput())
                                   .object()
                                   .value(QStringLiteral("streams"))
                                   .toArray();
    return streams.isEmpty() ? -1
                             : streams.first().toObject().value(QStringLiteral("channels")).toInt();
}

QByteArray le(quint64 value, int bytes)
{
    QByteArray out(bytes, '\0');
    for (int i = 0; i < bytes; ++i)
        out[i] = char((value >> (8 * i)) & 0xff);
    return out;
}

// A WAV file of a wide form ("RF64" or "BW64"), 48 kHz stereo 16 bit, of
// the given length: its 32-bit sizes say 0xFFFFFFFF, its "ds64" chunk the
// real ones; a LIST INFO chunk with a title stands before the audio, which
// is a hole (a day of it costs no disk).
bool writeWideWave(const QString &path, const QByteArray &form, qint64 seconds)
{
    const qint64 dataBytes = seconds * 48000 * 4;
    const QByteArray title = "Wide Title";
    const QByteArray info = "INFO" + QByteArray("INAM") + le(quint64(title.size() + 1), 4) + title +
                            QByteArray(title.size() % 2 ? 1 : 2, '\0');
    const QByteArray fmt =
        le(1, 2) + le(2, 2) + le(48000, 4) + le(48000 * 4, 4) + le(4, 2) + le(16, 2);
    QByteArray body = "WAVE" + QByteArray("ds64") + le(28, 4);
    const qsizetype riffSizeAt = body.size();
    body += le(0, 8) + le(quint64(dataBytes), 8) + le(quint64(seconds * 48000), 8) + le(0, 4);
    body += "fmt " + le(quint64(fmt.size()), 4) + fmt;
    body += "LIST" + le(quint64(info.size()), 4) + info;
    body += "data" + le(0xffffffffu, 4);
    body.replace(riffSizeAt, 8, le(quint64(body.size() + dataBytes), 8));
    return writeSparse(path, {{form + le(0xffffffffu, 4) + body, dataBytes}});
}

} // namespace

Q_DECLARE_METATYPE(Piece)

class TestAudioAnalyser : public QObject
{
    Q_OBJECT

private slots:
    void init() { fx = std::make_unique<MediaFixture>(); }
    void cleanup() { fx.reset(); }

    void fixtures_data();
    void fixtures();
    void framesOfAnMp3WithoutVbrHeaderAreCounted_data();
    void framesOfAnMp3WithoutVbrHeaderAreCounted();
    void longMp3WithoutVbrHeader_data();
    void longMp3WithoutVbrHeader();
    void damagedFrameAfterInfoHeaderKeepsTheRate();
    void wideWaveFormsTakeTheirSizesFromDs64_data();
    void wideWaveFormsTakeTheirSizesFromDs64();
    void extendedHeaderKeepsTheLastFrame_data();
    void extendedHeaderKeepsTheLastFrame();
    void ratesNoFileCanHaveAreStoredEmpty_data();
    void ratesNoFileCanHaveAreStoredEmpty();
    void firstOfSeveralMediaInfoValues_data();
    void firstOfSeveralMediaInfoValues();
    void severalValuesOfAFieldAreJoined_data();
    void severalValuesOfAFieldAreJoined();
    void unreadableFiles_data();
    void unreadableFiles();
    void impossibleValuesAreNotGiven_data();
    void impossibleValuesAreNotGiven();
    void pictureOfEarlierFileIsGone();
    void coverIsHandedOnWithoutAFile();
    void rawAacReadUnderTheHelpersLimit();
    void genre_data();
    void genre();
    void trackYearAndLength_data();
    void trackYearAndLength();
    void failuresRaised_data();
    void failuresRaised();
    void failureKeepsEarlierFieldsAndIsLogged();
    void moreChannelsThanTheCatalogueHoldsAreTold();
    void codecNames_data();
    void codecNames();
    void extensionsAndFilter_data();
    void extensionsAndFilter();
    void aacChannelsOfMp4_data();
    void aacChannelsOfMp4();
    void longTagTextsCutToTheirColumns_data();
    void longTagTextsCutToTheirColumns();
    void largeEmbeddedPictureSkipped_data();
    void largeEmbeddedPictureSkipped();
    void coverIsReadWithoutTheAudioBehindIt();
    void hostileFilesEndOnlyTheHelper_data();
    void hostileFilesEndOnlyTheHelper();
    void helperCrashEndsOnlyItsFile();
    void anyNameTravelsToTheHelper_data();
    void anyNameTravelsToTheHelper();
    void answerKeepsItsBound();
    void floodOfShortLinesCostsNoMoreThanTheBound();
    void picturesTravelAsTheyAre_data();
    void picturesTravelAsTheyAre();
    void scannerRefusesWhatIsNotAnnounced_data();
    void scannerRefusesWhatIsNotAnnounced();
    void waitForTheHelperLetsEventsRun();
    void readAheadKeepsEachFileItsOwnValues();
    void filesAskedAheadReachTheHelperAtOnce();
    void fileChangedSinceAskedAheadIsReadAgain();

private:
    std::unique_ptr<MediaFixture> fx;
};

void TestAudioAnalyser::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("bitrate");
    QTest::addColumn<QString>("sampleRate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("album");
    QTest::addColumn<QString>("genre");
    QTest::addColumn<int>("genreId");
    QTest::addColumn<QString>("year");
    QTest::addColumn<int>("track");
    QTest::addColumn<bool>("picture");

    // Values given to the encoders and tag tools by make-fixtures.sh; the
    // lengths include the encoders' padding.
    QTest::newRow("MP3 ID3v1, genre 0") << "mp3_id3v1.mp3"
                                        << "MP3"
                                        << "128"
                                        << "44100" << 2 << 3 << "First Title"
                                        << "Fixture Album"
                                        << "Blues" << 0 << "2003" << 3 << false;
    QTest::newRow("MP3 ID3v2.3") << "mp3_id3v23.mp3"
                                 << "MP3"
                                 << "192"
                                 << "48000" << 2 << 2 << "Second Title"
                                 << "Fixture Album"
                                 << "Rock" << 0 << "1999" << 3 << false;
    QTest::newRow("MPEG-2 Layer 3, ID3v2.4")
        << "mp3_id3v24.mp3"
        << "MP3"
        << "64"
        << "22050" << 1 << 4 << QStringLiteral("Dritter Titel äöü") << "Fixture Album"
        << "Pop (Live)" << 0 << "2010" << 12 << true;
    // Each field from the first tag that has it: an encoder's ID3v2 tag
    // with nothing but its name hides nothing of the ID3v1 tag behind it,
    // and an APE tag's fields win over ID3v1, which fills what APE lacks.
    QTest::newRow("MP3 ID3v2 with encoder only, ID3v1") << "mp3_tsse_id3v1.mp3"
                                                        << "MP3"
                                                        << "128"
                                                        << "44100" << 2 << 3 << "Tsse Title"
                                                        << "Fixture Album"
                                                        << "Rock" << 0 << "2004" << 6 << false;
    QTest::newRow("MP3 APE, then ID3v1") << "mp3_ape_id3v1.mp3"
                                         << "MP3"
                                         << "128"
                                         << "44100" << 2 << 3 << "Ape Title"
                                         << "Fixture Album"
                                         << "Jazz" << 0 << "1994" << 9 << false;
    // Cut in the middle of its audio: what the header (the length its lame
    // header states) and the tag say.
    QTest::newRow("MP3 cut in its audio") << "truncated_audio.mp3"
                                          << "MP3"
                                          << "192"
                                          << "48000" << 2 << 2 << "Second Title"
                                          << "Fixture Album"
                                          << "Rock" << 0 << "1999" << 3 << false;
    QTest::newRow("MP3 VBR, mean rate") << "mp3_vbr.mp3"
                                        << "MP3"
                                        << "35"
                                        << "44100" << 2 << 3 << "Vbr Title"
                                        << "Fixture Album"
                                        << "" << 0 << "" << 0 << false;
    QTest::newRow("FLAC, genre (0), picture not taken") << "flac_tags.flac"
                                                        << "FLAC"
                                                        << "111"
                                                        << "44100" << 2 << 3 << "Flac Title"
                                                        << "Fixture Album"
                                                        << "Blues" << 0 << "1985" << 7 << false;
    QTest::newRow("Ogg Vorbis nominal rate") << "ogg_tags.ogg"
                                             << "OGG Vorbis"
                                             << "128"
                                             << "44100" << 2 << 3 << "Ogg Title"
                                             << "Fixture Album"
                                             << "" << 17 << "2021" << 0 << false;
    QTest::newRow("MP4 AAC with cover") << "mp4_aac.m4a"
                                        << "MP4"
                                        << "128"
                                        << "44100" << 2 << 3 << "Mp4 Title"
                                        << "Fixture Album"
                                        << "Jazz" << 0 << "2015" << 5 << true;
    // A raw AAC stream has no stated rate: its mean comes out a little
    // above the one ffmpeg's encoder was given.
    QTest::newRow("raw AAC (ADTS)") << "aac_adts.aac"
                                    << "AAC"
                                    << "130"
                                    << "44100" << 2 << 3 << "Aac Title"
                                    << "Fixture Album"
                                    << "Soul" << 0 << "2012" << 4 << false;
    // ffmpeg's ASF muxer writes no year.
    QTest::newRow("WMA") << "wma_tags.wma"
                         << "WMA"
                         << "128"
                         << "44100" << 2 << 3 << "Wma Title"
                         << "Fixture Album"
                         << "Classical" << 0 << "" << 2 << false;
    QTest::newRow("WAV with RIFF INFO") << "wav_tags.wav"
                                        << "WAV"
                                        << "128"
                                        << "8000" << 1 << 3 << "Wav Title"
                                        << "Fixture Album"
                                        << "Ambient" << 0 << "2007" << 0 << false;
    // Audio TagLib opens but does not describe (or, the Ogg file, does not
    // open): its values as the media-info library reads them, the codec by
    // the name of the codec table.
    QTest::newRow("AC-3 in MP4") << "mp4_ac3.m4a"
                                 << "AC3"
                                 << "96"
                                 << "48000" << 2 << 2 << "Ac3 Title"
                                 << "Fixture Album"
                                 << "" << 0 << "" << 0 << false;
    QTest::newRow("FLAC in MP4") << "mp4_flac.m4a"
                                 << "FLAC"
                                 << "97"
                                 << "44100" << 1 << 2 << "Flac Mp4 Title"
                                 << "Fixture Album"
                                 << "" << 0 << "" << 0 << false;
    QTest::newRow("Ogg, Theora before Vorbis") << "ogg_theora_vorbis.ogg"
                                               << "OGG Vorbis"
                                               << "48"
                                               << "22050" << 1 << 2 << "Theora Title"
                                               << "Fixture Album"
                                               << "" << 0 << "" << 0 << false;
    QTest::newRow("RF64 WAV") << "wav_rf64.wav"
                              << "WAV"
                              << "128"
                              << "8000" << 1 << 2 << "Rf64 Title"
                              << "Fixture Album"
                              << "" << 0 << "" << 0 << false;
    QTest::newRow("WAV, data chunk empty") << "wav_empty_data.wav"
                                           << "WAV"
                                           << "128"
                                           << "8000" << 1 << 0 << "Empty Title"
                                           << "Fixture Album"
                                           << "" << 0 << "" << 0 << false;
    // TagLib's parse of the ID3v2 tag stops at the first frame ("tIT2"):
    // the fields of the frames after it as the media-info library reads
    // them; the damaged frame's title is lost.
    QTest::newRow("MP3, first frame id damaged") << "mp3_bad_first_frame_id.mp3"
                                                 << "MP3"
                                                 << "192"
                                                 << "48000" << 2 << 2 << ""
                                                 << "Fixture Album"
                                                 << "Rock" << 0 << "1999" << 3 << false;
    // A Vorbis comment that counts more comments than its bytes hold:
    // TagLib reads none of it, the media-info library the ones it holds.
    QTest::newRow("FLAC, comment count too high") << "flac_short_comment.flac"
                                                  << "FLAC"
                                                  << "111"
                                                  << "44100" << 2 << 3 << "Flac Title"
                                                  << "Fixture Album"
                                                  << "Blues" << 0 << "1985" << 7 << false;
    QTest::newRow("Ogg Vorbis, comment count too high") << "ogg_short_comment.ogg"
                                                        << "OGG Vorbis"
                                                        << "128"
                                                        << "44100" << 2 << 3 << "Ogg Title"
                                                        << "Fixture Album"
                                                        << "" << 17 << "2021" << 0 << false;
    // What TagLib only estimates or does not read. Without a VBR header
    // the length is the frames' (231 of 1152 samples: 6.03 s) and the rate
    // their mean, not the first frame's; the "Info" frame of a low-rate MP3
    // has a higher rate than the frames after it; ALAC states no mean, its
    // samples' bytes give it; Opus in MP4 has its channels in the "dOps"
    // box; FLAC in Ogg as ffmpeg writes it states no sample count, its last
    // page does.
    QTest::newRow("MP3 VBR without a Xing header") << "mp3_vbr_no_xing.mp3"
                                                   << "MP3"
                                                   << "53"
                                                   << "44100" << 2 << 6 << "No Xing Title"
                                                   << "Fixture Album"
                                                   << "" << 0 << "" << 0 << false;
    QTest::newRow("MP3 8 kHz mono, 8 kbit/s") << "mp3_8khz_8kbit.mp3"
                                              << "MP3"
                                              << "8"
                                              << "8000" << 1 << 5 << "Low Rate Title"
                                              << "Fixture Album"
                                              << "" << 0 << "" << 0 << false;
    QTest::newRow("ALAC in MP4") << "mp4_alac.m4a"
                                 << "MP4"
                                 << "137"
                                 << "44100" << 2 << 3 << "Alac Title"
                                 << "Fixture Album"
                                 << "" << 0 << "" << 0 << false;
    QTest::newRow("Opus in MP4") << "mp4_opus.mp4"
                                 << "Opus"
                                 << "74"
                                 << "48000" << 2 << 2 << "Opus Mp4 Title"
                                 << "Fixture Album"
                                 << "" << 0 << "" << 0 << false;
    QTest::newRow("FLAC in Ogg") << "ogg_flac.oga"
                                 << "FLAC"
                                 << "100"
                                 << "44100" << 2 << 3 << "Ogg Flac Title"
                                 << "Fixture Album"
                                 << "" << 0 << "" << 0 << false;
}

void TestAudioAnalyser::fixtures()
{
    QFETCH(QString, file);
    AudioAnalyser analyser;
    ErrPair err;
    QVERIFY(analyser.GetHeaderAndTag(MediaFixture::fixture(file), err));
    QCOMPARE(err.lngErrNo, 0);
    const AudioHeaderAndTag &rec = udtAudioHeaderAndTag;
    QTEST(rec.strCodec, "codec");
    QTEST(rec.strBitrate, "bitrate");
    QTEST(rec.strSampleRate, "sampleRate");
    QTEST(int(rec.bytChannels), "channels");
    QTEST(int(rec.lngDuration), "duration");
    QTEST(rec.strTitle, "title");
    QCOMPARE(rec.strArtist, QStringLiteral("Fixture Artist"));
    QTEST(rec.strAlbum, "album");
    QTEST(rec.strGenre, "genre");
    QTEST(int(rec.bytGenreID), "genreId");
    QTEST(rec.strYear, "year");
    QTEST(int(rec.intTrack), "track");
    QTEST(rec.blnHasPicture, "picture");
    if (rec.blnHasPicture)
        QCOMPARE(QImage::fromData(rec.bytPicture).size(), QSize(64, 48));
    else
        QVERIFY(rec.bytPicture.isEmpty());
    QCOMPARE(fx->logEntries(), 0);
}

void TestAudioAnalyser::framesOfAnMp3WithoutVbrHeaderAreCounted_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("id3v1");
    QTest::newRow("as encoded") << false << false;
    QTest::newRow("a frame header damaged halfway") << true << false;
    QTest::newRow("an ID3v1 tag at the end") << false << true;
}

// The length of an MP3 without a VBR header is its frames' (231 frames of
// 1152 samples: 6.03 s): a damaged frame halfway loses that frame only,
// and a tag after the frames is none.
void TestAudioAnalyser::framesOfAnMp3WithoutVbrHeaderAreCounted()
{
    QFETCH(bool, damaged);
    QFETCH(bool, id3v1);
    QByteArray mp3 = fixtureBytes("mp3_vbr_no_xing.mp3");
    if (damaged) {
        // The frames (MPEG-1 Layer 3, 44.1 kHz) from the end of the ID3v2
        // tag; the sync of the frame standing halfway made zero.
        static const int kbits[] = {0,   32,  40,  48,  56,  64,  80, 96,
                                    112, 128, 160, 192, 224, 256, 320};
        qsizetype pos = 10 + ((uchar(mp3[6]) << 21) | (uchar(mp3[7]) << 14) | (uchar(mp3[8]) << 7) |
                              uchar(mp3[9]));
        for (int frame = 0; frame < 115; ++frame) {
            QCOMPARE(uchar(mp3[pos]), uchar(0xff));
            pos += 144 * kbits[uchar(mp3[pos + 2]) >> 4] * 1000 / 44100 + ((mp3[pos + 2] >> 1) & 1);
        }
        mp3[pos] = 0;
        mp3[pos + 1] = 0;
    }
    if (id3v1)
        mp3 += "TAG" + QByteArray(125, ' ');
    const QString path = fx->dir.filePath(QStringLiteral("frames.mp3"));
    QVERIFY(writeSparse(path, {{mp3}}));
    AudioAnalyser analyser;
    ErrPair err;
    QVERIFY(analyser.GetHeaderAndTag(path, err));
    QCOMPARE(int(udtAudioHeaderAndTag.lngDuration), 6);
    QCOMPARE(udtAudioHeaderAndTag.strBitrate, QStringLiteral("53"));
}

void TestAudioAnalyser::longMp3WithoutVbrHeader_data()
{
    QTest::addColumn<QList<int>>("first");  // the rates of the first half's frames, in turn
    QTest::addColumn<QList<int>>("second"); // of the second half's
    QTest::addColumn<int>("mib");           // the size of each half
    // Over the helper's address space: the first frame's 128 kbit/s would
    // give 37:19:00.
    QTest::newRow("two rates in turn, 2 GiB") << QList<int>{128, 32} << QList<int>{128, 32} << 1024;
    QTest::newRow("a rate for each half") << QList<int>{128} << QList<int>{32} << 2;
    QTest::newRow("one rate") << QList<int>{128} << QList<int>{128} << 2;
}

// An MP3 without a VBR header has the length of its frames, however long
// it is: where its rates differ they are walked (a walk that cannot finish
// in its time is told as estimated), a constant rate gives it by its size.
void TestAudioAnalyser::longMp3WithoutVbrHeader()
{
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, second);
    QFETCH(int, mib);
    const QString path = fx->dir.filePath(QStringLiteral("long.mp3"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    qint64 frames = 0;
    qint64 bytes = 0;
    for (const QList<int> &rates : {first, second}) {
        qint64 counted = 0;
        const QByteArray piece = mpegFramesOf(rates, 1024 * 1024, counted);
        for (int i = 0; i < mib; ++i) {
            QCOMPARE(file.write(piece), piece.size());
            frames += counted;
            bytes += piece.size();
        }
    }
    file.close();
    const double seconds = frames * 1152 / 44100.0;
    // The helper's own limits, its wait long enough for any machine: a walk
    // that runs out of its time gives an estimate, told as such.
    MediaInfoLimits limits;
    limits.timeMs = 120 * 1000;
    MediaInfoHelper::setShared(std::make_shared<MediaInfoHelper>(MediaInfoHelper::helperProgram(),
                                                                 QStringList(), limits));
    const auto sharedAgain = qScopeGuard([] { MediaInfoHelper::setShared(nullptr); });
    AudioAnalyser analyser;
    ErrPair err;
    QVERIFY(analyser.GetHeaderAndTag(path, err));
    const AudioHeaderAndTag &rec = udtAudioHeaderAndTag;
    const double off = rec.blnDurationEstimated ? seconds / 100 : 1;
    QVERIFY2(qAbs(rec.lngDuration - seconds) <= off,
             qPrintable(QStringLiteral("%1 s against %2").arg(rec.lngDuration).arg(seconds)));
    QCOMPARE(rec.strBitrate.toInt(), int(std::lround(bytes * 8 / seconds / 1000)));
}

// A damaged frame header after a CBR file's "Info" header is not the
// file's rate: the frames of the stream are 48 kbit/s (the header's own
// frame has more, to hold it), the damaged header says 128 (and no frame
// of the stream stands where its length ends).
void TestAudioAnalyser::damagedFrameAfterInfoHeaderKeepsTheRate()
{
    const QString path = fx->dir.filePath(QStringLiteral("bad-info.mp3"));
    QVERIFY(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=440:sample_rate=44100:duration=3"),
                    QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
                    QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("48k"),
                    QStringLiteral("-write_id3v1"), QStringLiteral("0"), path}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray mp3 = file.readAll();
    qsizetype pos =
        10 + ((uchar(mp3[6]) << 21) | (uchar(mp3[7]) << 14) | (uchar(mp3[8]) << 7) | uchar(mp3[9]));
    QCOMPARE(mp3.mid(pos + 36, 4), QByteArray("Info"));
    static const int kbits[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    pos += 144 * kbits[uchar(mp3[pos + 2]) >> 4] * 1000 / 44100 + ((mp3[pos + 2] >> 1) & 1);
    QCOMPARE(uchar(mp3[pos]), uchar(0xff));
    QCOMPARE(kbits[uchar(mp3[pos + 2]) >> 4], 48);
    mp3[pos + 2] = char((uchar(mp3[pos + 2]) & 0x0f) | (9 << 4)); // 128 kbit/s
    QVERIFY(file.seek(0));
    QCOMPARE(file.write(mp3), mp3.size());
    file.close();
    AudioAnalyser analyser;
    ErrPair err;
    QVERIFY(analyser.GetHeaderAndTag(path, err));
    QCOMPARE(udtAudioHeaderAndTag.strBitrate, QStringLiteral("48"));
    QCOMPARE(int(udtAudioHeaderAndTag.lngDuration), 3);
}

void TestAudioAnalyser::wideWaveFormsTakeTheirSizesFromDs64_data()
{
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<qint64>("seconds");
    // Over 4 GiB: the 32-bit data size would give 6:12:50.
    QTest::newRow("RF64, 25 h") << QByteArray("RF64") << qint64(25 * 3600);
    QTest::newRow("BW64, 25 h") << QByteArray("BW64") << qint64(25 * 3600);
    QTest::newRow("BW64, 2 s") << QByteArray("BW64") << qint64(2);
}

void TestAudioAnalyser::wideWaveFormsTakeTheirSizesFromDs64()
{
    QFETCH(QByteArray, form);
    QFETCH(qint64, seconds);
    const QString path = fx->dir.filePath(QStringLiteral("wide.wav"));
    QVERIFY(writeWideWave(path, form, seconds));
    AudioAnalyser analyser;
    ErrPair err;
    QVERIFY(analyser.GetHeaderAndTag(path, err));
    const AudioHeaderAndTag &rec = udtAudioHeaderAndTag;
    QCOMPARE(rec.strCodec, QStringLiteral("WAV"));
    QCOMPARE(int(rec.lngDuration), int(seconds));
    QCOMPARE(rec.strBitrate, QStringLiteral("1536"));
    QCOMPARE(rec.strSampleRate, QStringLiteral("48000"));
    QCOMPARE(int(rec.bytChannels), 2);
    QCOMPARE(rec.strTitle, QStringLiteral("Wide Title"));
}

void TestAudioAnalyser::extendedHeaderKeepsTheLastFrame_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("extended");
    QTest::addColumn<int>("padding");
    // Its size (the whole header's, sync-safe), one byte of flags, none set.
    const QByteArray v24 = syncSafe(6) + QByteArray("\x01\x00", 2);
    QTest::newRow("v2.4, no padding") << 4 << v24 << 0;
    QTest::newRow("v2.4, padding shorter than the extended header") << 4 << v24 << 2;
    // Its size without the size's bytes, two bytes of flags, the size of
    // the padding; with a check sum its size is 10 and 4 bytes follow.
    QTest::newRow("v2.3") << 3 << QByteArray(be32(6) + QByteArray(2, '\0') + be32(0)) << 0;
    QTest::newRow("v2.3 with a check sum, padded")
        << 3 << QByteArray(be32(10) + QByteArray("\x80\x00", 2) + be32(64) + be32(0x12345678))
        << 64;
}

// TagLib's walk over the frames of a tag with an extended header ends
// short of the tag's end by that header's size (a last frame standing
// there is lost), and it takes a v2.3 extended header's size as v2.4's
// (every frame is lost): the frames are read whole, the picture with them.
void TestAudioAnalyser::extendedHeaderKeepsTheLastFrame()
{
    QFETCH(int, version);
    QFETCH(QByteArray, extended);
    QFETCH(int, padding);
    const auto text = [version](const char *id, const QString &value) {
        // Sizes below 128 read alike sync-safe and plain (v2.3).
        return id3v2Frame(
            id, QByteArray(1, version == 3 ? '\x01' : '\x03') +
                    (version == 3 ? QByteArray("\xff\xfe", 2) +
                                        QByteArray(reinterpret_cast<const char *>(value.utf16()),
                                                   value.size() * 2)
                                  : value.toUtf8()));
    };
    const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a464946") + QByteArray(40, '\x11');
    QList<Piece> frames{{extended},
                        text("TIT2", QStringLiteral("Extended Title")),
                        text("TPE1", QStringLiteral("Fixture Artist")),
                        text("TALB", QStringLiteral("Fixture Album")),
                        text(version == 3 ? "TYER" : "TDRC", QStringLiteral("1999")),
                        text("TCON", QStringLiteral("Jazz")),
                        text("TRCK", QStringLiteral("3")),
                        id3v2Frame("APIC", QByteArray("\x00image/jpeg\x00\x03\x00", 14) + jpeg),
                        {QByteArray(padding, '\0')}};
    QList<Piece> pieces{{QByteArray("ID3", 3) + char(version) + QByteArray("\x00\x40", 2) +
                         syncSafe(piecesSize(frames))}};
    pieces += frames;
    pieces.append({fixtureBytes("mp3_id3v1.mp3").chopped(128)}); // its ID3v1 tag left out
    const QString path = fx->dir.filePath(QStringLiteral("extended.mp3"));
    QVERIFY(writeSparse(path, pieces));
    AudioAnalyser analyser;
    ErrPair err;
    QVERIFY(analyser.GetHeaderAndTag(path, err));
    const AudioHeaderAndTag &rec = udtAudioHeaderAndTag;
    QCOMPARE(rec.strTitle, QStringLiteral("Extended Title"));
    QCOMPARE(rec.strArtist, QStringLiteral("Fixture Artist"));
    QCOMPARE(rec.strAlbum, QStringLiteral("Fixture Album"));
    QCOMPARE(rec.strYear, QStringLiteral("1999"));
    QCOMPARE(rec.strGenre, QStringLiteral("Jazz"));
    QCOMPARE(int(rec.intTrack), 3);
    QCOMPARE(rec.bytPicture, jpeg);
}

void TestAudioAnalyser::ratesNoFileCanHaveAreStoredEmpty_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("sampleRate");
    QTest::addColumn<QString>("bitrate");
    // A second of mono 16 bit audio whose format chunk says 1,877,871,940 Hz.
    const QByteArray fmt =
        le(1, 2) + le(1, 2) + le(1877871940u, 4) + le(88200, 4) + le(2, 2) + le(16, 2);
    const QByteArray body =
        "WAVEfmt " + le(16, 4) + fmt + "data" + le(88200, 4) + QByteArray(88200, '\0');
    QTest::newRow("WAV of 1,877,871,940 Hz")
        << QByteArray("RIFF" + le(quint64(body.size()), 4) + body) << ""
        << "";
    // The VBR fixture whose Xing header says 2 GB in one frame: 657,666,867
    // kbit/s.
    QByteArray mp3 = fixtureBytes("mp3_vbr.mp3");
    const qsizetype xing = mp3.indexOf("Xing");
    mp3.replace(xing + 8, 8, be32(1) + be32(0x7fffffff));
    QTest::newRow("MP3 of 2 GB in one frame") << mp3 << "44100"
                                              << "";
}

void TestAudioAnalyser::ratesNoFileCanHaveAreStoredEmpty()
{
    QFETCH(QByteArray, bytes);
    const QString path = fx->dir.filePath(QStringLiteral("damaged"));
    QVERIFY(writeSparse(path, {{bytes}}));
    AudioAnalyser analyser;
    ErrPair err;
    QVERIFY(analyser.GetHeaderAndTag(path, err));
    QTEST(udtAudioHeaderAndTag.strSampleRate, "sampleRate");
    QTEST(udtAudioHeaderAndTag.strBitrate, "bitrate");
}

void TestAudioAnalyser::firstOfSeveralMediaInfoValues_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<double>("number");
    QTest::newRow("one value") << "44100" << 44100.0;
    // As the library answers for a FLAC file with a short picture block.
    QTest::newRow("two values") << "44100 / 300164" << 44100.0;
    QTest::newRow("channels of two stream parts") << "2 / 1" << 2.0;
    QTest::newRow("fraction first") << "2000.5 / 3" << 2000.5;
    QTest::newRow("none") << "" << 0.0;
    QTest::newRow("no number") << "Unknown / 2" << 0.0;
}

void TestAudioAnalyser::firstOfSeveralMediaInfoValues()
{
    QFETCH(QString, answer);
    QTEST(AudioAnalysis::mediaInfoNumber(answer), "number");
}

void TestAudioAnalyser::severalValuesOfAFieldAreJoined_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("FLAC, two ARTIST comments") << "flac_tags.flac";
    QTest::newRow("Ogg Vorbis, two ARTIST comments") << "ogg_tags.ogg";
    QTest::newRow("MP3 ID3v2.4, two TPE1 texts") << "mp3_id3v24.mp3";
}

// Two artists of one song in a tag read as one text that keeps them apart.
void TestAudioAnalyser::severalValuesOfAFieldAreJoined()
{
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QVERIFY(QFile::copy(MediaFixture::fixture(file), path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    {
        TagLib::FileRef ref(QFile::encodeName(path).constData());
        QVERIFY(!ref.isNull());
        TagLib::PropertyMap properties = ref.file()->properties();
        TagLib::StringList artists;
        artists.append(TagLib::String("Erster Künstler", TagLib::String::UTF8));
        artists.append(TagLib::String("Zweiter Künstler", TagLib::String::UTF8));
        properties.replace("ARTIST", artists);
        ref.file()->setProperties(properties);
        QVERIFY(ref.save());
    }
    AudioAnalyser analyser;
    ErrPair err;
    QVERIFY(analyser.GetHeaderAndTag(path, err));
    QCOMPARE(udtAudioHeaderAndTag.strArtist, QStringLiteral("Erster Künstler; Zweiter Künstler"));
}

void TestAudioAnalyser::unreadableFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("zero bytes") << MediaFixture::fixture("damaged_empty.mp3");
    QTest::newRow("random bytes as MP3") << MediaFixture::fixture("damaged_random.mp3");
    QTest::newRow("random bytes as Ogg") << MediaFixture::fixture("damaged_random.ogg");
    QTest::newRow("random bytes as WMA") << MediaFixture::fixture("damaged_random.wma");
    QTest::newRow("FLAC cut in its headers") << MediaFixture::fixture("damaged_truncated.flac");
    QTest::newRow("MP4 cut in its headers") << MediaFixture::fixture("damaged_truncated.m4a");
    QTest::newRow("MP4 with video only") << MediaFixture::fixture("damaged_noaudio.m4a");
    QTest::newRow("random bytes as AAC") << MediaFixture::fixture("damaged_random.aac");
    QTest::newRow("missing file") << MediaFixture::fixture("no_such_file.mp3");
    QTest::newRow("folder") << MediaFixture::fixture("");
    QTest::newRow("pipe") << QStringLiteral("fifo"); // made in the test, would block a read
}

void TestAudioAnalyser::unreadableFiles()
{
    QFETCH(QString, path);
    if (path == QLatin1String("fifo")) {
        path = fx->dir.filePath(QStringLiteral("pipe.mp3"));
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    AudioAnalyser analyser;
    udtAudioHeaderAndTag.strTitle = QStringLiteral("from before");
    ErrPair err;
    err.lngErrNo = 77;
    err.strErrDescr = QStringLiteral("left alone");
    QVERIFY(!analyser.GetHeaderAndTag(path, err));
    QCOMPARE(err.lngErrNo, 77);
    QCOMPARE(err.strErrDescr, QStringLiteral("left alone"));
    QVERIFY(udtAudioHeaderAndTag.strTitle.isEmpty());
    QVERIFY(udtAudioHeaderAndTag.strCodec.isEmpty());
    QCOMPARE(fx->logEntries(), 0);
}

// Values a damaged file's header states but its bytes cannot hold are not
// handed on: a length of 27 hours in 3 KB, a bit rate below 0; a file of ten
// hours and more keeps its length.
void TestAudioAnalyser::impossibleValuesAreNotGiven_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("bitrate");
    QTest::addColumn<int>("duration");
    QTest::newRow("Musepack, 27 h in 3 KB, rate below 0")
        << MediaFixture::fixture("damaged_negative_rate.mpc") << "MPC"
        << "" << 0;
    QTest::newRow("WAV of 10:00:05") << "long:36005"
                                     << "WAV"
                                     << "64" << 36005;
    QTest::newRow("WAV of 46:57:03") << "long:169023"
                                     << "WAV"
                                     << "64" << 169023;
    // Silence of 1000 Hz mono as ffmpeg's FLAC encoder writes it: 7 and 13
    // MB, below 1 kbit/s.
    QTest::newRow("FLAC of 25 h, 1000 Hz") << "flac:90000"
                                           << "FLAC"
                                           << "1" << 90000;
    QTest::newRow("FLAC of 46:57:03, 1000 Hz") << "flac:169023"
                                               << "FLAC"
                                               << "1" << 169023;
    // 64-bit float, 44.1 kHz stereo: 5644.8 kbit/s, 5645 as TagLib rounds it.
    QTest::newRow("WAV of 64-bit floats") << "f64:2"
                                          << "WAV"
                                          << "5645" << 2;
}

void TestAudioAnalyser::impossibleValuesAreNotGiven()
{
    QFETCH(QString, path);
    if (path.startsWith(QLatin1String("long:"))) {
        const qint64 seconds = path.mid(5).toLongLong();
        path = fx->dir.filePath(QStringLiteral("long.wav"));
        QVERIFY(LongWav::write(path, seconds));
    } else if (path.startsWith(QLatin1String("flac:")) || path.startsWith(QLatin1String("f64:"))) {
        const bool flac = path.startsWith(QLatin1String("flac:"));
        const QString seconds = path.section(u':', 1);
        path = fx->dir.filePath(flac ? QStringLiteral("silence.flac") : QStringLiteral("f64.wav"));
        QVERIFY(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        flac ? QStringLiteral("anullsrc=r=1000:cl=mono")
                             : QStringLiteral("sine=frequency=440:sample_rate=44100"),
                        QStringLiteral("-t"), seconds, QStringLiteral("-ac"),
                        flac ? QStringLiteral("1") : QStringLiteral("2"), QStringLiteral("-c:a"),
                        flac ? QStringLiteral("flac") : QStringLiteral("pcm_f64le"), path}));
    }
    AudioAnalyser analyser;
    ErrPair err;
    QVERIFY(analyser.GetHeaderAndTag(path, err));
    const AudioHeaderAndTag &rec = udtAudioHeaderAndTag;
    QTEST(rec.strCodec, "codec");
    QTEST(rec.strBitrate, "bitrate");
    QTEST(int(rec.lngDuration), "duration");
    QVERIFY(rec.strSampleRate.toInt() > 0);
    QVERIFY(rec.bytChannels > 0);

    // A rate of 0 or below from any reader is no rate.
    for (const qint32 rate : {0, -17}) {
        KitValues v;
        v.formatNumber = AudioAnalysis::Musepack;
        v.bitrate = rate;
        AudioHeaderAndTag filled;
        AudioAnalysis::fillRecord(v, filled);
        QVERIFY2(filled.strBitrate.isEmpty(), qPrintable(filled.strBitrate));
    }
}

void TestAudioAnalyser::pictureOfEarlierFileIsGone()
{
    AudioAnalyser analyser;
    ErrPair err;
    QVERIFY(analyser.GetHeaderAndTag(MediaFixture::fixture("mp4_aac.m4a"), err));
    QVERIFY(udtAudioHeaderAndTag.blnHasPicture);
    QVERIFY(!udtAudioHeaderAndTag.bytPicture.isEmpty());
    QVERIFY(!analyser.GetHeaderAndTag(MediaFixture::fixture("damaged_random.mp3"), err));
    QVERIFY(udtAudioHeaderAndTag.bytPicture.isEmpty());
    QVERIFY(analyser.GetHeaderAndTag(MediaFixture::fixture("mp3_id3v1.mp3"), err));
    QVERIFY(!udtAudioHeaderAndTag.blnHasPicture);
    QVERIFY(udtAudioHeaderAndTag.bytPicture.isEmpty());
}

// The cover travels as bytes: reading a file with a cover leaves no file
// behind in the temporary folder (a private one for the child).
void TestAudioAnalyser::coverIsHandedOnWithoutAFile()
{
    const QString temp = fx->dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(temp));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp);
    const QJsonObject read = readInChild(MediaFixture::fixture(QStringLiteral("mp4_aac.m4a")), env);
    QVERIFY(read.value(QStringLiteral("read")).toBool());
    QVERIFY(read.value(QStringLiteral("picture")).toBool());
    QVERIFY(read.value(QStringLiteral("pictureBytes")).toInteger() > 0);
    QCOMPARE(read.value(QStringLiteral("temporaryFiles")).toInteger(), 0);
}

void TestAudioAnalyser::rawAacReadUnderTheHelpersLimit()
{
    QVERIFY2(!MediaInfoHelper::helperProgram().isEmpty(), "tavlin-mediainfo beside the tests");
    // The tag's header, then a hole: no disk space.
    const QString path = fx->dir.filePath(QStringLiteral("hostile.aac"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10)) == 10);
    QVERIFY(file.resize(64LL * 1024 * 1024));
    file.close();
    const auto helper = std::make_shared<MediaInfoHelper>(
        MediaInfoHelper::helperProgram(), QStringList{QStringLiteral("--stall-on"), path});
    MediaInfoHelper::setShared(helper);
    const auto restore = qScopeGuard([] { MediaInfoHelper::setShared(nullptr); });

    AudioAnalyser analyser;
    ErrPair err;
    err.lngErrNo = 77;
    QVERIFY(!analyser.GetHeaderAndTag(path, err));
    QCOMPARE(err.lngErrNo, 77);
    QVERIFY(udtAudioHeaderAndTag.strCodec.isEmpty());
    QCOMPARE(helper->starts(), 1);

    QVERIFY(analyser.GetHeaderAndTag(MediaFixture::fixture("aac_adts.aac"), err));
    QCOMPARE(udtAudioHeaderAndTag.strCodec, QStringLiteral("AAC"));
    QCOMPARE(udtAudioHeaderAndTag.strTitle, QStringLiteral("Aac Title"));
    QCOMPARE(helper->starts(), 2);
    QCOMPARE(fx->logEntries(), 0);
}

static KitValues mp3Values()
{
    KitValues v;
    v.formatNumber = AudioAnalysis::Mpeg;
    v.versionAndLayer = QStringLiteral("MPEG 1.0 Layer 3");
    v.bitrate = 128;
    v.sampleRate = 44100;
    v.channels = 2;
    v.durationMs = 3000;
    return v;
}

void TestAudioAnalyser::genre_data()
{
    QTest::addColumn<QString>("tagGenre");
    QTest::addColumn<QString>("genre");
    QTest::addColumn<int>("genreId");
    QTest::newRow("number in brackets") << "(17)"
                                        << "" << 17;
    QTest::newRow("plain text") << "Rock"
                                << "Rock" << 0;
    QTest::newRow("number reference before its name") << "(17)Rock"
                                                      << "" << 17;
    QTest::newRow("text in brackets") << "(Rock)"
                                      << "(Rock)" << 0;
    QTest::newRow("bracket inside text") << "Pop (Live)"
                                         << "Pop (Live)" << 0;
    QTest::newRow("bracket left open") << "(Unknown"
                                       << "(Unknown" << 0;
    QTest::newRow("number bracket left open") << "(17"
                                              << "(17" << 0;
    QTest::newRow("genre 0 is Blues") << "(0)"
                                      << "Blues" << 0;
    QTest::newRow("above the numbered list of the views") << "(131)"
                                                          << "Indie" << 131;
    QTest::newRow("number beyond every list") << "(200)"
                                              << "(200)" << 0;
    QTest::newRow("number beyond a byte") << "(300)"
                                          << "(300)" << 0;
    QTest::newRow("empty") << ""
                           << "" << 0;
}

void TestAudioAnalyser::genre()
{
    QFETCH(QString, tagGenre);
    KitValues v = mp3Values();
    v.genre = tagGenre;
    AudioHeaderAndTag rec;
    AudioAnalysis::fillRecord(v, rec);
    QTEST(rec.strGenre, "genre");
    QTEST(int(rec.bytGenreID), "genreId");
}

void TestAudioAnalyser::trackYearAndLength_data()
{
    QTest::addColumn<QString>("track");
    QTest::addColumn<QString>("year");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<int>("expectedTrack");
    QTest::addColumn<QString>("expectedYear");
    QTest::addColumn<int>("expectedDuration");
    QTest::newRow("track of total") << "3/12"
                                    << "2003" << qint64(245500) << 3 << "2003" << 246;
    QTest::newRow("no track, half to even") << ""
                                            << "1999" << qint64(244500) << 0 << "1999" << 244;
    QTest::newRow("track no number, full date") << "A/B"
                                                << "2003-05-01" << qint64(1000) << 0 << "2003" << 1;
    QTest::newRow("date and time") << ""
                                   << "2003-05-01T20:15" << qint64(1000) << 0 << "2003" << 1;
    QTest::newRow("ISO date with time and zone")
        << ""
        << "2015-06-07T00:00:00Z" << qint64(1000) << 0 << "2015" << 1;
    QTest::newRow("time with fractions and offset")
        << ""
        << "2015-06-07 10:20:30.5+02:00" << qint64(1000) << 0 << "2015" << 1;
    QTest::newRow("zone without a time") << ""
                                         << "2015-06-07Z" << qint64(1000) << 0 << "" << 1;
    QTest::newRow("date text that is no year") << ""
                                               << "1970s" << qint64(1000) << 0 << "" << 1;
    QTest::newRow("plain track") << "12"
                                 << "" << qint64(0) << 12 << "" << 0;
}

void TestAudioAnalyser::trackYearAndLength()
{
    QFETCH(QString, track);
    QFETCH(QString, year);
    QFETCH(qint64, durationMs);
    KitValues v = mp3Values();
    v.track = track;
    v.year = year;
    v.durationMs = durationMs;
    AudioHeaderAndTag rec;
    AudioAnalysis::fillRecord(v, rec);
    QTEST(int(rec.intTrack), "expectedTrack");
    QTEST(rec.strYear, "expectedYear");
    QTEST(int(rec.lngDuration), "expectedDuration");
}

void TestAudioAnalyser::failuresRaised_data()
{
    QTest::addColumn<QString>("genre");
    QTest::addColumn<QString>("track");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("errNo");
    QTest::newRow("track beyond 16 bits") << ""
                                          << "40000/41000" << 2 << MediaErrors::Overflow;
    QTest::newRow("channels beyond a byte") << ""
                                            << "" << 300 << MediaErrors::Overflow;
}

void TestAudioAnalyser::failuresRaised()
{
    KitValues v = mp3Values();
    QFETCH(QString, genre);
    QFETCH(QString, track);
    QFETCH(int, channels);
    QFETCH(int, errNo);
    v.genre = genre;
    v.track = track;
    v.channels = channels;
    AudioHeaderAndTag rec;
    try {
        AudioAnalysis::fillRecord(v, rec);
        QFAIL("no failure raised");
    } catch (const MediaErrors::Failure &failure) {
        QCOMPARE(failure.number, errNo);
    }
}

void TestAudioAnalyser::failureKeepsEarlierFieldsAndIsLogged()
{
    // A track number beyond 16 bits: the failure comes after the header
    // and tag fields were set.
    KitValues v = mp3Values();
    v.title = QStringLiteral("Kept");
    v.track = QStringLiteral("40000");
    AudioHeaderAndTag rec;
    try {
        AudioAnalysis::fillRecord(v, rec);
        QFAIL("no failure raised");
    } catch (const MediaErrors::Failure &failure) {
        QCOMPARE(failure.number, MediaErrors::Overflow);
        ErrPair err;
        MediaErrors::fill(err, failure, QStringLiteral("AudioAnalyser"),
                          QStringLiteral("GetHeaderAndTag"), true);
        QVERIFY(err.strErrDescr.endsWith(
            QStringLiteral(" (Modul AudioAnalyser - Function GetHeaderAndTag)")));
    }
    QCOMPARE(rec.strTitle, QStringLiteral("Kept"));
    QCOMPARE(rec.strBitrate, QStringLiteral("128"));
    QVERIFY(!rec.blnHasPicture);
    QCOMPARE(fx->logEntries(), 1);
}

// A WAV file of 513 channels (as a multichannel recorder writes one): the
// catalogue holds up to 255, and the user reads that, not an overflow.
void TestAudioAnalyser::moreChannelsThanTheCatalogueHoldsAreTold()
{
    const int channels = 513;
    QByteArray format(16, '\0');
    qToLittleEndian<quint16>(1, format.data()); // PCM
    qToLittleEndian<quint16>(quint16(channels), format.data() + 2);
    qToLittleEndian<quint32>(8000, format.data() + 4);
    qToLittleEndian<quint32>(8000u * 2 * channels, format.data() + 8);
    qToLittleEndian<quint16>(quint16(2 * channels), format.data() + 12);
    qToLittleEndian<quint16>(16, format.data() + 14);
    const QByteArray samples(2 * channels * 800, '\x11');
    const auto chunk = [](const QByteArray &id, const QByteArray &body) {
        QByteArray size(4, '\0');
        qToLittleEndian<quint32>(quint32(body.size()), size.data());
        return id + size + body;
    };
    const QByteArray body = "WAVE" + chunk("fmt ", format) + chunk("data", samples);
    const QString path = fx->dir.filePath(QStringLiteral("many.wav"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(chunk("RIFF", body));
    file.close();
    ErrPair err;
    QVERIFY(!AudioAnalyser().GetHeaderAndTag(path, err));
    QVERIFY2(err.strErrDescr.startsWith(QStringLiteral("Die Datei hat 513 Kanäle; der Katalog "
                                                       "nimmt höchstens 255 auf.")),
             qPrintable(err.strErrDescr));
}

void TestAudioAnalyser::codecNames_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("versionAndLayer");
    QTest::addColumn<QString>("codec");
    QTest::newRow("MPEG-1 Layer 3") << 1 << "MPEG 1.0 Layer 3"
                                    << "MP3";
    QTest::newRow("MPEG-2 Layer 3 is MP3, not MP3 Pro") << 1 << "MPEG 2.0 Layer 3"
                                                        << "MP3";
    QTest::newRow("MPEG-2.5 Layer 3") << 1 << "MPEG 2.5 Layer 3"
                                      << "MP3";
    QTest::newRow("old text, letter case") << 1 << "mpeg audio 2 LAYER 3"
                                           << "MP3";
    QTest::newRow("Layer 2") << 1 << "MPEG 1.0 Layer 2"
                             << "Unknown";
    QTest::newRow("WMA") << 2 << ""
                         << "WMA";
    QTest::newRow("APE") << 3 << ""
                         << "APE";
    QTest::newRow("MPC") << 7 << ""
                         << "MPC";
    QTest::newRow("AAC") << 8 << ""
                         << "AAC";
    QTest::newRow("format above 9") << 10 << ""
                                    << "";
}

void TestAudioAnalyser::codecNames()
{
    QFETCH(int, format);
    QFETCH(QString, versionAndLayer);
    KitValues v = mp3Values();
    v.formatNumber = qint16(format);
    v.versionAndLayer = versionAndLayer;
    v.title = QStringLiteral("Still read");
    AudioHeaderAndTag rec;
    AudioAnalysis::fillRecord(v, rec);
    QTEST(rec.strCodec, "codec");
    QCOMPARE(rec.strTitle, QStringLiteral("Still read"));
}

void TestAudioAnalyser::extensionsAndFilter_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("mixed case") << "song.Mp3" << true;
    QTest::newRow("four letters") << "/music/a.b/song.flac" << true;
    QTest::newRow("plus sign") << "song.mp+" << true;
    QTest::newRow("longer extension") << "song.mp3x" << false;
    QTest::newRow("no dot") << "song" << false;
    QTest::newRow("video extension") << "film.mkv" << false;
}

void TestAudioAnalyser::extensionsAndFilter()
{
    QFETCH(QString, name);
    AudioAnalyser analyser;
    QTEST(analyser.IsValidFile(name), "valid");
    QCOMPARE(analyser.SupportedTypes().size(), 15);
    QCOMPARE(analyser.SupportedTypes().first(), QStringLiteral("MP3"));
    QCOMPARE(analyser.SupportedTypes().last(), QStringLiteral("WAV"));
    QVERIFY(analyser.AudioFileFilter().startsWith(QStringLiteral("Audiodateien (*.mp3,")));
    QVERIFY(analyser.AudioFileFilter().endsWith(QStringLiteral(";*.m4p;*.wav")));
}

void TestAudioAnalyser::aacChannelsOfMp4_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("channels");
    // MP4 writers put 2 into the sample entry's channel field whatever the
    // stream holds; ffprobe and MediaInfo go by the AAC configuration.
    QTest::newRow("stereo M4A") << "mp4_aac.m4a" << 2;
    QTest::newRow("mono M4A") << "mp4_aac_mono.m4a" << 1;
    QTest::newRow("mono AAC of an MP4 video") << "video_h264_aac.mp4" << 1;
}

void TestAudioAnalyser::aacChannelsOfMp4()
{
    QFETCH(QString, file);
    QFETCH(int, channels);
    const QString path = MediaFixture::fixture(file);
    QCOMPARE(ffprobeChannels(path), channels);
    ErrPair err;
    QVERIFY(AudioAnalyser().GetHeaderAndTag(path, err));
    QCOMPARE(udtAudioHeaderAndTag.strCodec, QStringLiteral("MP4"));
    QCOMPARE(int(udtAudioHeaderAndTag.bytChannels), channels);
}

void TestAudioAnalyser::longTagTextsCutToTheirColumns_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("width");  // of the column the field goes to
    QTest::addColumn<int>("before"); // letters in front of the emoji
    QTest::addColumn<bool>("emojiKept");
    // A 1 MB text with an emoji across the column's last unit is cut in
    // front of the emoji; one that ends on the last unit is kept whole.
    QTest::newRow("title, emoji across the limit") << "title" << 255 << 254 << false;
    QTest::newRow("title, emoji at the limit") << "title" << 255 << 253 << true;
    QTest::newRow("artist") << "artist" << 255 << 254 << false;
    QTest::newRow("album") << "album" << 255 << 254 << false;
    QTest::newRow("genre") << "genre" << 50 << 49 << false;
}

void TestAudioAnalyser::longTagTextsCutToTheirColumns()
{
    QFETCH(QString, field);
    QFETCH(int, width);
    QFETCH(int, before);
    QFETCH(bool, emojiKept);
    // The MP4 items: "\xa9" and three letters.
    const QHash<QString, QByteArray> items{{QStringLiteral("title"), "nam"},
                                           {QStringLiteral("artist"), "ART"},
                                           {QStringLiteral("album"), "alb"},
                                           {QStringLiteral("genre"), "gen"}};
    const QString emoji = QStringLiteral("\U0001F600");
    QString text = QString(before, u'a') + emoji;
    while (text.size() < 1024 * 1024)
        text += QStringLiteral("b\u00e4") + emoji;
    const QString path = fx->dir.filePath(QStringLiteral("long.m4a"));
    QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp4_aac_mono.m4a")), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(setMp4Tag(path, {textItem(QByteArray("\xa9") + items.value(field), text)}, 0));

    ErrPair err;
    QVERIFY(AudioAnalyser().GetHeaderAndTag(path, err));
    const AudioHeaderAndTag &rec = udtAudioHeaderAndTag;
    const QHash<QString, QString> read{{QStringLiteral("title"), rec.strTitle},
                                       {QStringLiteral("artist"), rec.strArtist},
                                       {QStringLiteral("album"), rec.strAlbum},
                                       {QStringLiteral("genre"), rec.strGenre}};
    const QString expected = QString(before, u'a') + (emojiKept ? emoji : QString());
    QCOMPARE(read.value(field), expected);
    QVERIFY(read.value(field).size() <= width);
    // Stored as UTF-8, the text reads back as it is: no half character.
    QCOMPARE(QString::fromUtf8(read.value(field).toUtf8()), read.value(field));
}

namespace {

// The bytes of a file the system holds in memory (-1: not known).
qint64 residentBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return -1;
    const long page = ::sysconf(_SC_PAGESIZE);
    void *map = ::mmap(nullptr, size_t(file.size()), PROT_READ, MAP_SHARED, file.handle(), 0);
    if (map == MAP_FAILED)
        return -1;
    std::vector<unsigned char> pages(size_t((file.size() + page - 1) / page));
    const bool known = ::mincore(map, size_t(file.size()), pages.data()) == 0;
    ::munmap(map, size_t(file.size()));
    if (!known)
        return -1;
    qint64 resident = 0;
    for (const unsigned char p : pages)
        resident += (p & 1) ? page : 0;
    return resident;
}

} // namespace

// Reading a file with a large cover brings the cover into memory, not the
// audio behind it: met cold with one large read, the system's read-ahead
// read on far past the cover (a megabyte and more where the device's
// read-ahead is large), bytes a collection of covers has to wait for.
void TestAudioAnalyser::coverIsReadWithoutTheAudioBehindIt()
{
    const QByteArray mp3 = fixtureBytes("mp3_id3v1.mp3");
    QVERIFY(mp3.size() > 128);
    const QByteArray picture = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(300 * 1024, 'p');
    const QByteArray apic = QByteArray("\x03image/jpeg\x00\x03\x00", 14) + picture;
    QByteArray bytes = QByteArray("ID3\x04\x00\x00", 6) + syncSafe(10 + apic.size()) + "APIC" +
                       syncSafe(apic.size()) + QByteArray(2, '\0') + apic;
    const qsizetype tagBytes = bytes.size();
    // Megabytes of audio behind the tag (its frames over and over), then
    // the ID3v1 tag.
    while (bytes.size() < tagBytes + 8 * 1024 * 1024)
        bytes += mp3.left(mp3.size() - 128);
    bytes += mp3.right(128);
    // Beside the test program, on a file system that keeps files on disk:
    // one that holds them in memory only has them all there always.
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/coverread-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cover.mp3"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        QVERIFY(file.flush());
        QCOMPARE(::fsync(file.handle()), 0);
        // Cold, as after a start of the machine.
        QCOMPARE(::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_DONTNEED), 0);
    }
    QVERIFY2(residentBytes(path) == 0,
             "the file stays in memory after it was written out: its file system keeps files "
             "in memory");

    const KitValues values = AudioAnalysis::readFile(path);
    QCOMPARE(values.formatNumber, AudioAnalysis::Mpeg);
    QCOMPARE(values.picture, picture);
    // The tag and the little the system reads around the other reads.
    const qint64 resident = residentBytes(path);
    QVERIFY2(resident <= tagBytes + 256 * 1024,
             qPrintable(QStringLiteral("%1 KB in memory for a tag of %2 KB")
                            .arg(resident / 1024)
                            .arg(tagBytes / 1024)));
}

void TestAudioAnalyser::largeEmbeddedPictureSkipped_data()
{
    QTest::addColumn<qint64>("coverBytes");
    QTest::addColumn<bool>("taken");
    QTest::newRow("small cover") << qint64(4096) << true;
    QTest::newRow("one byte above the bound")
        << qint64(AudioAnalysis::MaxPictureBytes + 1) << false;
    // Between the picture bound and the bound of a whole tag.
    QTest::newRow("24 MiB") << qint64(24) * 1024 * 1024 << false;
}

void TestAudioAnalyser::largeEmbeddedPictureSkipped()
{
    QFETCH(qint64, coverBytes);
    QFETCH(bool, taken);
    // The same file without a cover: what reading costs anyway.
    const QString plain = fx->dir.filePath(QStringLiteral("plain.m4a"));
    QVERIFY(QFile::copy(MediaFixture::fixture(QStringLiteral("mp4_aac_mono.m4a")), plain));
    QFile::setPermissions(plain, QFile::ReadOwner | QFile::WriteOwner);
    const QString covered = fx->dir.filePath(QStringLiteral("covered.m4a"));
    QVERIFY(QFile::copy(plain, covered));
    QVERIFY(setMp4Tag(plain, {textItem("\xa9nam", QStringLiteral("Big Cover"))}, 0));
    QVERIFY(setMp4Tag(covered, {textItem("\xa9nam", QStringLiteral("Big Cover"))}, coverBytes));
    QCOMPARE(QFileInfo(covered).size(), QFileInfo(plain).size() + 24 + coverBytes);

    const QJsonObject base = readInChild(plain);
    const QJsonObject read = readInChild(covered);
    QVERIFY(base.value(QStringLiteral("read")).toBool());
    QVERIFY(read.value(QStringLiteral("read")).toBool());
    // The other items are read as always.
    QCOMPARE(read.value(QStringLiteral("title")).toString(), QStringLiteral("Big Cover"));
    QCOMPARE(read.value(QStringLiteral("picture")).toBool(), taken);
    QCOMPARE(read.value(QStringLiteral("pictureBytes")).toInteger(), taken ? coverBytes : 0);
    // A cover above the bound costs no more than a bound's worth of memory
    // (a 100 MB one used to be held twice and written out).
    const qint64 extraKiB = read.value(QStringLiteral("peakKiB")).toInteger() -
                            base.value(QStringLiteral("peakKiB")).toInteger();
    QVERIFY2(extraKiB < 40 * 1024, qPrintable(QString::number(extraKiB)));
}

void TestAudioAnalyser::hostileFilesEndOnlyTheHelper_data()
{
    QTest::addColumn<QString>("plain"); // the fixture the file is made of
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<Piece>>("pieces");
    // The title read ("=": the plain file's own); null: the file is not read.
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("helperEnds"); // the helper died on the file, which says why
    constexpr qint64 MB = 1000 * 1000;
    const QString m4aFixture = MediaFixture::fixture(QStringLiteral("mp4_aac_mono.m4a"));
    const auto m4aWith = [&](const QByteArray &extra, bool insideMoov) {
        return QList<Piece>{{HostileAudio::mp4With(m4aFixture, extra, insideMoov)}};
    };
    const auto m4a = [](int items, qint64 itemBytes) {
        QList<Piece> pieces{{textItem("\xa9nam", QStringLiteral("Huge Tag"))}};
        for (int i = 0; i < items; ++i)
            pieces.append(freeFormItem(i, itemBytes));
        return pieces;
    };
    const QString huge = QStringLiteral("Huge Tag");
    // A box whose 64-bit size runs past any file: TagLib steps over it and
    // reads the file as it is.
    QTest::newRow("M4A, box of 2^63-1 bytes in moov")
        << "mp4_aac_mono.m4a"
        << "endless.m4a" << m4aWith(HostileAudio::endlessBox(), true) << "=" << false;
    QTest::newRow("M4A, box of 2^63-1 bytes before moov")
        << "mp4_aac_mono.m4a"
        << "endless.m4a" << m4aWith(HostileAudio::endlessBox(), false) << "=" << false;
    // Deeper than any stack: the helper crashes.
    QTest::newRow("M4A, 60000 nested udta boxes")
        << "mp4_aac_mono.m4a"
        << "deep.m4a" << m4aWith(HostileAudio::nestedUdta(60000), true) << QString() << true;
    // Small files of many small pieces: the memory of what TagLib builds
    // of them, not their size, is over the helper's limit.
    QTest::newRow("MP3, APE item of 4 MB of NUL bytes")
        << "mp3_id3v1.mp3"
        << "nul.mp3" << mp3WithApe({apeItem("Title", "Huge Tag"), apeItem("Comment", "", 4 * MB)})
        << QString() << true;
    QTest::newRow("M4A, 60 free-form items of 15 MB")
        << "mp4_aac_mono.m4a"
        << "huge.m4a" << m4a(60, 15 * MB) << QString() << true;
    QTest::newRow("MP3, 300 MB APE tag")
        << "mp3_id3v1.mp3"
        << "ape.mp3" << mp3WithApe({apeItem("Title", "Huge Tag"), apeItem("Comment", "", 300 * MB)})
        << QString() << true;
    QTest::newRow("Ogg, 352 MB picture comment")
        << "ogg_tags.ogg"
        << "picture.ogg" << oggWithPictureComment(352 * MB) << QString() << true;
    // Large, but well within what the helper may use: read there, the
    // picture over its bound left out.
    const Piece title = id3v2Frame("TIT2", QByteArray("\x03Huge Tag", 9));
    QList<Piece> texts{title};
    for (int i = 0; i < 8; ++i)
        texts.append(id3v2Frame("TXXX", QByteArray(1, '\x03'), 48 * MB / 8));
    QTest::newRow("MP3, 48 MB of ID3v2 text frames")
        << "mp3_id3v1.mp3"
        << "texts.mp3" << mp3WithId3v2(texts) << huge << false;
    const QByteArray apicHead = QByteArray("\x00image/jpeg\x00\x03\x00", 14);
    QTest::newRow("MP3, 40 MB APIC")
        << "mp3_id3v1.mp3"
        << "apic.mp3" << mp3WithId3v2({title, id3v2Frame("APIC", apicHead, 40 * MB)}) << huge
        << false;
    QTest::newRow("WMA, header of 100 MB")
        << "wma_tags.wma"
        << "padded.wma" << wmaWithPadding(100 * MB) << "=" << false;
    QTest::newRow("FLAC, 8 blocks of 15 MB")
        << "flac_tags.flac"
        << "blocks.flac" << flacWithBlocks(8, 15 * MB) << "=" << false;
}

// However a file makes TagLib crash, stall or fill memory, the program
// reading it (a child here, so that its peak of memory is its own) stays
// small and whole: the file is read in the helper, or not read, with the
// reason when it ended the helper.
void TestAudioAnalyser::hostileFilesEndOnlyTheHelper()
{
    QFETCH(QString, plain);
    QFETCH(QString, name);
    QFETCH(QList<Piece>, pieces);
    QFETCH(QString, title);
    QFETCH(bool, helperEnds);
    const QString path = fx->dir.filePath(name);
    if (name.endsWith(QLatin1String(".m4a")) && pieces.size() > 1) {
        QVERIFY(QFile::copy(MediaFixture::fixture(plain), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(setMp4Items(path, pieces));
    } else {
        QVERIFY(!pieces.first().bytes.isEmpty());
        QVERIFY(writeSparse(path, pieces));
    }

    const QJsonObject base = readInChild(MediaFixture::fixture(plain));
    const QJsonObject got = readInChild(path);
    QVERIFY2(!got.isEmpty(), "the program reading the file ended");
    QCOMPARE(got.value(QStringLiteral("read")).toBool(), !title.isNull());
    if (!title.isNull()) {
        QCOMPARE(got.value(QStringLiteral("header")).toString(),
                 base.value(QStringLiteral("header")).toString());
        QCOMPARE(got.value(QStringLiteral("title")).toString(),
                 title == QLatin1String("=") ? base.value(QStringLiteral("title")).toString()
                                             : title);
        QVERIFY(!got.value(QStringLiteral("title")).toString().isEmpty());
        QVERIFY(!got.value(QStringLiteral("picture")).toBool());
    }
    QCOMPARE(!got.value(QStringLiteral("failure")).toString().isEmpty(), helperEnds);
    // The program's own memory: what reading the plain file costs, give or
    // take the answer of a picture.
    const qint64 extraKiB = got.value(QStringLiteral("peakKiB")).toInteger() -
                            base.value(QStringLiteral("peakKiB")).toInteger();
    QVERIFY2(extraKiB < 32 * 1024, qPrintable(QString::number(extraKiB)));
}

// One helper reads file after file; the file it crashes on is not read and
// says why, and the next file's values are its own, read by a new helper.
void TestAudioAnalyser::helperCrashEndsOnlyItsFile()
{
    const QString crashing = fx->dir.filePath(QStringLiteral("crash.m4a"));
    QVERIFY(QFile::copy(MediaFixture::fixture("mp4_aac.m4a"), crashing));
    const auto helper = std::make_shared<MediaInfoHelper>(
        MediaInfoHelper::helperProgram(), QStringList{QStringLiteral("--crash-on"), crashing});
    MediaInfoHelper::setShared(helper);
    const auto restore = qScopeGuard([] { MediaInfoHelper::setShared(nullptr); });
    AudioAnalyser analyser;
    ErrPair err;
    QVERIFY(analyser.GetHeaderAndTag(MediaFixture::fixture("flac_tags.flac"), err));
    QVERIFY(udtAudioHeaderAndTag.strReadFailure.isEmpty());

    QVERIFY(!analyser.GetHeaderAndTag(crashing, err));
    QVERIFY(!err.isSet());
    QVERIFY(udtAudioHeaderAndTag.strCodec.isEmpty());
    QVERIFY(udtAudioHeaderAndTag.strTitle.isEmpty());
    QVERIFY(!udtAudioHeaderAndTag.strReadFailure.isEmpty());

    QVERIFY(analyser.GetHeaderAndTag(MediaFixture::fixture("mp3_id3v1.mp3"), err));
    const AudioHeaderAndTag &rec = udtAudioHeaderAndTag;
    QCOMPARE(rec.strCodec, QStringLiteral("MP3"));
    QCOMPARE(rec.strTitle, QStringLiteral("First Title"));
    QVERIFY(!rec.blnHasPicture);
    QVERIFY(rec.bytPicture.isEmpty());
    QVERIFY(rec.strReadFailure.isEmpty());
    QCOMPARE(helper->starts(), 2);
    QCOMPARE(fx->logEntries(), 0);
}

// Any name travels in one request line, and every value of the file
// travels back whole, the cover byte for byte.
void TestAudioAnalyser::anyNameTravelsToTheHelper_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("line break and tab") << QStringLiteral("Lied\nmit\tZeichen ä.m4a");
    QTest::newRow("the answer's end line") << QStringLiteral("a\n.\nb.m4a");
    QTest::newRow("percent signs") << QStringLiteral("100%25 %.m4a");
    QTest::newRow("dot first") << QStringLiteral(".m4a");
}

void TestAudioAnalyser::anyNameTravelsToTheHelper()
{
    QFETCH(QString, name);
    const QString path = fx->dir.filePath(name);
    QVERIFY(QFile::copy(MediaFixture::fixture("mp4_aac.m4a"), path));
    const QString direct = MediaFixture::fixture("mp4_aac.m4a");
    const KitValues expected = AudioAnalysis::readFile(direct);
    const auto helper = std::make_shared<MediaInfoHelper>(MediaInfoHelper::helperProgram());
    KitValues values;
    QCOMPARE(helper->readTags(path, values), MediaInfoHelper::Outcome::Answered);
    QCOMPARE(values.formatNumber, expected.formatNumber);
    QCOMPARE(values.title, expected.title);
    QCOMPARE(values.artist, expected.artist);
    QCOMPARE(values.durationMs, expected.durationMs);
    QVERIFY(!values.picture.isEmpty());
    QCOMPARE(values.picture, expected.picture);
    QCOMPARE(helper->starts(), 1);
}

// A text longer than any column travels cut, whole characters at a time;
// the answer stays within its bound.
void TestAudioAnalyser::answerKeepsItsBound()
{
    KitValues values;
    values.formatNumber = AudioAnalysis::Mp4;
    values.title = QString(AudioTagProbe::MaxTextUnits - 1, u'a') + QString::fromUtf8("😀");
    values.artist = QString(4 * AudioTagProbe::MaxTextUnits, u'\n');
    values.picture = QByteArray(AudioAnalysis::MaxPictureBytes, '\xff');
    const QByteArray answer = AudioTagProbe::answer(values) + ".\n";
    QVERIFY(answer.size() <= AudioTagProbe::MaxAnswerBytes);
    MediaInfoProbe::AnswerScanner scanner(AudioTagProbe::MaxAnswerBytes);
    QCOMPARE(scanner.scan(answer), MediaInfoProbe::AnswerScanner::State::Complete);
    QCOMPARE(scanner.size(), answer.size());
    // Its lines too stay within the bound, as the exchange counts them.
    QVERIFY(scanner.cost() <= AudioTagProbe::MaxAnswerBytes);
    QList<QByteArray> lines = scanner.lines();
    QCOMPARE(lines.takeFirst(), QByteArray("O"));
    KitValues back;
    QVERIFY(AudioTagProbe::parse(lines, back));
    QCOMPARE(back.title, QString(AudioTagProbe::MaxTextUnits - 1, u'a'));
    QCOMPARE(back.artist, QString(AudioTagProbe::MaxTextUnits, u'\n'));
    QCOMPARE(back.picture.size(), values.picture.size());
    QCOMPARE(back.formatNumber, values.formatNumber);
}

// A helper that floods short lines is refused once the lines the program
// keeps apart cost the answer's bound, not once their bytes alone reach it:
// what the program holds stays near the bound.
void TestAudioAnalyser::floodOfShortLinesCostsNoMoreThanTheBound()
{
    const auto helper = std::make_shared<MediaInfoHelper>(
        QCoreApplication::applicationFilePath(),
        QStringList{QString::fromLatin1(FloodingHelperFlag)});
    const PeakMemory::Growth growth;
    QVERIFY(growth.isValid());
    KitValues values;
    QCOMPARE(helper->readTags(MediaFixture::fixture("mp3_id3v1.mp3"), values),
             MediaInfoHelper::Outcome::TooLong);
    const qint64 boundMiB = AudioTagProbe::MaxAnswerBytes / (1024 * 1024);
    QVERIFY2(growth.mib() < 2 * boundMiB,
             qPrintable(QStringLiteral("%1 MiB against a bound of %2 MiB")
                            .arg(growth.mib())
                            .arg(boundMiB)));
}

// A picture's bytes travel as they are, whatever they hold (the end line,
// line breaks, a line that looks like an announcement), however the pipe
// cuts them, and the answer that follows in the same bytes stays whole.
void TestAudioAnalyser::picturesTravelAsTheyAre_data()
{
    QTest::addColumn<int>("piece");
    QTest::newRow("byte by byte") << 1;
    QTest::newRow("in pieces of 7") << 7;
    QTest::newRow("at once") << (1 << 20);
}

void TestAudioAnalyser::picturesTravelAsTheyAre()
{
    QFETCH(int, piece);
    KitValues first;
    first.formatNumber = AudioAnalysis::Mpeg;
    first.title = QStringLiteral("Vorher");
    first.picture = QByteArray("\xff\xd8\n.\npicture\t#3\n\n\n\t#\n", 20) + QByteArray(3, '\n');
    KitValues second;
    second.title = QStringLiteral("Danach");
    const QByteArray received =
        AudioTagProbe::answer(first) + ".\n" + AudioTagProbe::answer(second) + ".\n";
    QByteArray buffer;
    MediaInfoProbe::AnswerScanner scanner;
    auto state = MediaInfoProbe::AnswerScanner::State::Incomplete;
    for (qsizetype at = 0;
         at < received.size() && state != MediaInfoProbe::AnswerScanner::State::Complete;
         at += piece) {
        buffer += received.mid(at, piece);
        state = scanner.scan(buffer);
        QVERIFY(state != MediaInfoProbe::AnswerScanner::State::Malformed);
    }
    QCOMPARE(state, MediaInfoProbe::AnswerScanner::State::Complete);
    QList<QByteArray> lines = scanner.lines();
    QCOMPARE(lines.takeFirst(), QByteArray("O"));
    KitValues back;
    QVERIFY(AudioTagProbe::parse(lines, back));
    QCOMPARE(back.picture, first.picture);
    QCOMPARE(back.title, first.title);
    MediaInfoProbe::AnswerScanner next;
    QCOMPARE(next.scan(received.mid(scanner.size())),
             MediaInfoProbe::AnswerScanner::State::Complete);
    QList<QByteArray> nextLines = next.lines();
    nextLines.removeFirst();
    QVERIFY(AudioTagProbe::parse(nextLines, back));
    QCOMPARE(back.title, second.title);
    QVERIFY(back.picture.isEmpty());
}

// Bytes announced but not there as told end the exchange; an announced size
// is known, and can be refused, before the bytes come.
void TestAudioAnalyser::scannerRefusesWhatIsNotAnnounced_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("state");
    QTest::addColumn<qint64>("leastSize"); // -1: not compared
    using State = MediaInfoProbe::AnswerScanner::State;
    QTest::newRow("no line break after the bytes")
        << QByteArray("O\npicture\t#3\nabcd\n.\n") << int(State::Malformed) << qint64(-1);
    QTest::newRow("no number") << QByteArray("O\npicture\t#\n.\n") << int(State::Malformed)
                               << qint64(-1);
    QTest::newRow("not a number") << QByteArray("O\npicture\t#1x\n.\n") << int(State::Malformed)
                                  << qint64(-1);
    QTest::newRow("more than any bound")
        << QByteArray("O\npicture\t#9999999999999\n.\n") << int(State::Malformed) << qint64(-1);
    QTest::newRow("announced, still coming")
        << QByteArray("O\npicture\t#900000000\nab") << int(State::Incomplete)
        << qint64(2 + 19 + 900000000 + 1);
}

void TestAudioAnalyser::scannerRefusesWhatIsNotAnnounced()
{
    QFETCH(QByteArray, received);
    QFETCH(int, state);
    QFETCH(qint64, leastSize);
    MediaInfoProbe::AnswerScanner scanner;
    QCOMPARE(int(scanner.scan(received)), state);
    // -1: the state alone is the point.
    if (leastSize >= 0)
        QCOMPARE(qint64(scanner.leastSize()), leastSize);
}

// Files asked for ahead are read in turn by one helper; a file read out of
// that turn gets its own values all the same, from a new helper.
// While the adding holds a pump, a wait for the helper lets the window
// events run: a helper that answers only once the pump has run is
// answered, and a read asked of it from inside the pump is refused,
// leaving the answer awaited whole.
void TestAudioAnalyser::waitForTheHelperLetsEventsRun()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    MediaInfoLimits limits;
    limits.timeMs = 60 * 1000;
    const auto helper = std::make_shared<MediaInfoHelper>(
        QCoreApplication::applicationFilePath(),
        QStringList{QString::fromLatin1(WaitingHelperFlag), folder.path()}, limits);
    int pumps = 0;
    auto nested = MediaInfoHelper::Outcome::Answered;
    KitValues values;
    {
        const MediaInfoHelper::PumpWhileWaiting pump([&] {
            if (pumps++ > 0)
                return;
            KitValues other;
            nested = helper->readTags(MediaFixture::fixture("mp3_id3v1.mp3"), other);
            QFile(folder.filePath(QStringLiteral("go"))).open(QIODevice::WriteOnly);
        });
        QCOMPARE(helper->readTags(MediaFixture::fixture("flac_tags.flac"), values),
                 MediaInfoHelper::Outcome::Answered);
    }
    QCOMPARE(values.title, QStringLiteral("answered"));
    QVERIFY(pumps >= 1);
    QCOMPARE(nested, MediaInfoHelper::Outcome::NotStarted);
    QCOMPARE(helper->starts(), 1);
}

void TestAudioAnalyser::readAheadKeepsEachFileItsOwnValues()
{
    const QString a = MediaFixture::fixture("mp3_id3v1.mp3");
    const QString b = MediaFixture::fixture("flac_tags.flac");
    const QString c = MediaFixture::fixture("mp4_aac.m4a");
    const auto helper = std::make_shared<MediaInfoHelper>(MediaInfoHelper::helperProgram());
    const auto check = [&](const QString &file) {
        KitValues values;
        QCOMPARE(helper->readTags(file, values), MediaInfoHelper::Outcome::Answered);
        const KitValues expected = AudioAnalysis::readFile(file);
        QCOMPARE(values.formatNumber, expected.formatNumber);
        QCOMPARE(values.title, expected.title);
        QCOMPARE(values.picture, expected.picture);
    };
    helper->readTagsAhead({a, b});
    check(a);
    helper->readTagsAhead({b, c});
    check(b);
    QCOMPARE(helper->starts(), 1);
    check(a); // c was asked for ahead
    check(c);
    QCOMPARE(helper->starts(), 2);
}

// The files asked for ahead reach the helper when asked, not when the
// program next waits for an answer: it reads them while the program stores
// the file before (which runs no event loop in between).
void TestAudioAnalyser::filesAskedAheadReachTheHelperAtOnce()
{
    QTemporaryDir notes;
    QVERIFY(notes.isValid());
    const auto helper = std::make_shared<MediaInfoHelper>(
        QCoreApplication::applicationFilePath(),
        QStringList{QString::fromLatin1(NotingHelperFlag), notes.path()});
    const QString a = MediaFixture::fixture("mp3_id3v1.mp3");
    const QString b = MediaFixture::fixture("flac_tags.flac");
    helper->readTagsAhead({a, b});
    const QString second = notes.filePath(QStringLiteral("asked-2"));
    // Waited for without an event loop, as the program's storing does.
    for (int i = 0; i < 1000 && !QFileInfo::exists(second); ++i)
        QThread::msleep(10);
    QVERIFY(QFileInfo::exists(second));
    KitValues values;
    QCOMPARE(helper->readTags(a, values), MediaInfoHelper::Outcome::Answered);
    QCOMPARE(helper->readTags(b, values), MediaInfoHelper::Outcome::Answered);
    QCOMPARE(helper->starts(), 1);
}

// An answer asked for ahead and not taken (a run that ended early) is not
// the file's any more once the file changed: the file is read again.
void TestAudioAnalyser::fileChangedSinceAskedAheadIsReadAgain()
{
    QTemporaryDir notes;
    QVERIFY(notes.isValid());
    const QString file = notes.filePath(QStringLiteral("lied.mp3"));
    const auto put = [&](const QByteArray &bytes) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    };
    put("eins");
    const auto helper = std::make_shared<MediaInfoHelper>(
        QCoreApplication::applicationFilePath(),
        QStringList{QString::fromLatin1(NotingHelperFlag), notes.path()});
    helper->readTagsAhead({file});
    const QString answered = notes.filePath(QStringLiteral("asked-1"));
    for (int i = 0; i < 1000 && !QFileInfo::exists(answered); ++i)
        QThread::msleep(10);
    QVERIFY(QFileInfo::exists(answered));
    put("zwei"); // the same size, written again
    KitValues values;
    QCOMPARE(helper->readTags(file, values), MediaInfoHelper::Outcome::Answered);
    QCOMPARE(values.title, QStringLiteral("zwei"));
    // Unchanged, the answer asked for ahead is taken as it is.
    helper->readTagsAhead({file});
    QCOMPARE(helper->readTags(file, values), MediaInfoHelper::Outcome::Answered);
    QCOMPARE(values.title, QStringLiteral("zwei"));
    QCOMPARE(helper->starts(), 2);
}

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], NotingHelperFlag) == 0) {
        QCoreApplication app(argc, argv);
        return notingHelper(QString::fromLocal8Bit(argv[2]));
    }
    if (argc >= 3 && std::strcmp(argv[1], WaitingHelperFlag) == 0) {
        QCoreApplication app(argc, argv);
        return waitingHelper(QString::fromLocal8Bit(argv[2]));
    }
    if (argc >= 2 && std::strcmp(argv[1], FloodingHelperFlag) == 0)
        return floodingHelper();
    if (argc >= 3 && std::strcmp(argv[1], ReadChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return readChild(argv[2]);
    }
    QCoreApplication app(argc, argv);
    TestAudioAnalyser test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_audioanalyser.moc"
