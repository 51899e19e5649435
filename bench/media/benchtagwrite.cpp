// Times writing a new title into every file of a folder: through the tag
// writer, whose media-info helper opens each file with TagLib, beside the
// write in the program's own process as the writer did it before the
// helper wrote tags (the helper read the file, then TagLib opened the file,
// the copy for the write and the copy again for the check, all in the
// program).
//
//   tavlin_bench_tagwrite --make <originals> <folder> <files>
//   tavlin_bench_tagwrite <folder> helper|inprocess <title>
//
// The first form copies the originals <originals>/t.<kind> (kinds mp3v23,
// mp3v24, flac, m4a, ogg, wma, wav; the suffix of the copy is the format's)
// in turn into <folder>, and gives every third copy the front cover
// <originals>/cover.jpg.
// The second form writes <title> into every file of the folder and prints
//   "rates: <files per second>", "failed: <files not written>",
//   "memory: <resident at the start> <peak> <resident after each tenth of
//   the files ...>" (KiB).

#include "media/audiotagreader_p.h"
#include "media/audiotagwriter.h"
#include "media/filestamp.h"
#include "media/mediainfosource.h"
#include "mediahelper/audiotagedit.h"
#include "mediahelper/audiotagreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <cstdio>

namespace {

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

// Gives the file the picture as its front cover, in the format's own tag.
bool addCover(const QString &path, const QByteArray &jpeg)
{
    const QByteArray name = QFile::encodeName(path);
    const TagLib::ByteVector bytes(jpeg.constData(), unsigned(jpeg.size()));
    const auto apic = [&bytes] {
        auto *frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setMimeType("image/jpeg");
        frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        frame->setPicture(bytes);
        return frame;
    };
    const auto flacPicture = [&bytes] {
        auto *picture = new TagLib::FLAC::Picture;
        picture->setMimeType("image/jpeg");
        picture->setType(TagLib::FLAC::Picture::FrontCover);
        picture->setData(bytes);
        return picture;
    };
    TagLib::FileRef ref(name.constData(), false);
    TagLib::File *file = ref.file();
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file)) {
        const int version = mpeg->ID3v2Tag(true)->header()->majorVersion() == 3 ? 3 : 4;
        mpeg->ID3v2Tag()->addFrame(apic());
        return mpeg->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                          version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4);
    }
    if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(file)) {
        flac->addPicture(flacPicture());
        return flac->save();
    }
    if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(file)) {
        TagLib::MP4::CoverArtList covers;
        covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG, bytes));
        mp4->tag()->setItem("covr", covers);
        return mp4->save();
    }
    if (auto *vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File *>(file)) {
        vorbis->tag()->addPicture(flacPicture());
        return vorbis->save();
    }
    if (auto *asf = dynamic_cast<TagLib::ASF::File *>(file)) {
        TagLib::ASF::Picture picture;
        picture.setMimeType("image/jpeg");
        picture.setType(TagLib::ASF::Picture::FrontCover);
        picture.setPicture(bytes);
        asf->tag()->addAttribute("WM/Picture", TagLib::ASF::Attribute(picture));
        return asf->save();
    }
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(file)) {
        wav->ID3v2Tag()->addFrame(apic());
        return wav->save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone,
                         TagLib::ID3v2::v3);
    }
    return false;
}

int make(const QString &originals, const QString &folder, int files)
{
    const QStringList kinds = {QStringLiteral("mp3v23"), QStringLiteral("mp3v24"),
                               QStringLiteral("flac"),   QStringLiteral("m4a"),
                               QStringLiteral("ogg"),    QStringLiteral("wma"),
                               QStringLiteral("wav")};
    QFile cover(originals + QStringLiteral("/cover.jpg"));
    if (!cover.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray jpeg = cover.readAll();
    QDir().mkpath(folder);
    for (int n = 0; n < files; ++n) {
        const QString kind = kinds.at(n % kinds.size());
        const QString suffix = kind.startsWith(QLatin1String("mp3")) ? QStringLiteral("mp3") : kind;
        const QString path =
            QStringLiteral("%1/%2.%3").arg(folder).arg(n, 4, 10, QLatin1Char('0')).arg(suffix);
        if (!QFile::copy(originals + QStringLiteral("/t.") + kind, path))
            return 1;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (n % 3 == 0 && !addCover(path, jpeg)) {
            std::fprintf(stderr, "no cover for %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

// The write as the program did it before the helper wrote tags: the helper
// read the file, TagLib opened it in the program to see whether it needs
// a write, then the copy for the write and for the check.
bool writeInProcess(const QString &path, const AudioTagFields &fields)
{
    AudioAnalysis::KitValues values;
    const std::shared_ptr<MediaInfoHelper> helper = MediaInfoHelper::shared();
    if (!helper || helper->readTags(path, values) != MediaInfoHelper::Outcome::Answered)
        return false;
    const FileStamp read = FileStamp::of(path);
    {
        const QByteArray name = QFile::encodeName(path);
        TagLib::FileRef file(name.constData(), true);
        if (file.isNull() || AudioAnalysis::fieldText(file.file(), "TITLE") == fields.title)
            return false;
    }
    const QFileInfo original(path);
    QTemporaryFile copy(original.absolutePath() + QStringLiteral("/.") +
                        original.completeBaseName() + QStringLiteral(".XXXXXX.") +
                        original.suffix());
    QFile source(path);
    if (!copy.open() || !source.open(QIODevice::ReadOnly))
        return false;
    while (!source.atEnd())
        if (copy.write(source.read(1 << 20)) < 0)
            return false;
    copy.close();
    // Opening, saving and checking, in this process.
    AudioTagEdit::Edit edit;
    AudioTagEdit::Result result = edit.open(copy.fileName(), fields);
    const FileStamp made = FileStamp::of(copy.fileName());
    if (result.changed)
        result = edit.writeCopy({copy.fileName(), quint64(made.device), quint64(made.inode)});
    if (result.error != AudioTagWriter::NoError || !result.changed ||
        !(FileStamp::of(path) == read))
        return false;
    QFile::setPermissions(copy.fileName(), QFile::permissions(path));
    if (std::rename(QFile::encodeName(copy.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0)
        return false;
    copy.setAutoRemove(false);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--make"))
        return make(args.at(2), args.at(3), args.at(4).toInt());
    if (args.size() != 4 ||
        (args.at(2) != QLatin1String("helper") && args.at(2) != QLatin1String("inprocess"))) {
        std::fputs("usage: tavlin_bench_tagwrite --make <originals> <folder> <files> | "
                   "<folder> helper|inprocess <title>\n",
                   stderr);
        return 2;
    }
    const bool inProcess = args.at(2) == QLatin1String("inprocess");
    QStringList files;
    const QDir folder(args.at(1));
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
        files << folder.filePath(name);
    if (files.isEmpty())
        return 1;
    // The entries as reading the files makes them, every field but the
    // title the file's own; read before the clock starts, as the catalogue
    // holds them.
    QList<AudioTagFields> entries;
    for (const QString &file : files) {
        AudioAnalysis::KitValues values;
        if (!MediaInfoHelper::shared() ||
            MediaInfoHelper::shared()->readTags(file, values) != MediaInfoHelper::Outcome::Answered)
            return 1;
        AudioTagFields fields;
        fields.title = args.at(3);
        fields.artist = values.artist;
        fields.album = values.album;
        fields.genre = values.genre;
        fields.year = values.year;
        fields.track = values.track.section(QLatin1Char('/'), 0, 0);
        entries << fields;
    }
    QList<qint64> resident;
    const qint64 before = statusKiB("VmRSS");
    const qsizetype tenth = files.size() / 10 > 0 ? files.size() / 10 : 1;
    int failed = 0;
    QElapsedTimer clock;
    clock.start();
    for (qsizetype n = 0; n < files.size(); ++n) {
        bool written = false;
        if (inProcess) {
            written = writeInProcess(files.at(n), entries.at(n));
        } else {
            AudioTagWriter writer;
            written = writer.write(files.at(n), entries.at(n));
            if (!written)
                std::fprintf(stderr, "%s\n", qPrintable(writer.lastErrorText()));
        }
        failed += written ? 0 : 1;
        if ((n + 1) % tenth == 0)
            resident << statusKiB("VmRSS");
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::printf("rates: %.1f\n", files.size() / seconds);
    std::printf("failed: %d\n", failed);
    std::printf("memory: %lld %lld", before, statusKiB("VmHWM"));
    for (qint64 kib : resident)
        std::printf(" %lld", kib);
    std::printf("\n");
    return 0;
}
