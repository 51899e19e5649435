#pragma once

// Lengths, rates and channels read from an audio file's own structure
// where TagLib misreads them or only estimates them: the wide WAV forms
// (RF64, BW64) whose sizes stand in their "ds64" chunk, the MPEG frames of
// an MP3 without a VBR header, the sample sizes and decoder boxes of an MP4
// audio track, the last page of an Ogg stream.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace TagLib {
class File;
namespace Ogg {
class File;
}
} // namespace TagLib

// (No MPEG::File or MP4::File is declared here: TagLib's MPEG frame header
// and MP4 box list take a TagLib::File, and a declaration in front of
// theirs would change what they take.)

namespace AudioAnalysis {

// A WAV file in the RF64 or BW64 form: its format chunk and the size of
// its audio data as the "ds64" chunk states it (the 32-bit sizes of such a
// file say 0xFFFFFFFF), bounded by the bytes the file holds.
struct WideWave
{
    qint32 sampleRate = 0;
    qint32 channels = 0;
    qint64 bytesPerSecond = 0;
    qint64 dataBytes = 0;
};
// None for a file of the plain RIFF form and for one whose chunks do not
// hold together.
std::optional<WideWave> readWideWave(TagLib::File &file);

// Whether the first MPEG frame (at offset) is a VBR header frame of the
// Xing/Info or VBRI kind, from which TagLib takes the length.
bool hasMpegVbrHeader(TagLib::File &file, long offset);

// The bit rate (kbit/s) of the frames after the one at offset: of the
// first frame of its stream that another frame follows (a damaged header
// right after it is passed over); 0 when there is none.
qint32 nextMpegFrameBitrate(const QString &fileName, qint64 offset);

// The MPEG frames of a stream, followed from the one at offset as long as
// they are frames of one stream, read in pieces. A walk that is not done
// within budgetMs (-1: none) stops: complete is false then.
struct MpegWalk
{
    qint64 frames = 0;
    qint64 samples = 0;
    qint64 bytes = 0;
    qint32 sampleRate = 0;
    bool complete = true;
};
MpegWalk walkMpegFrames(const QString &fileName, qint64 offset, qint64 budgetMs = -1);

// Whether the frames of the stream from offset to end have different bit
// rates: the first frames and a few at places spread over the stream are
// compared, so that a constant-rate stream is told without reading it
// whole. A place where no frame stands counts as different (only a walk
// tells what is there), and so does a stream under a megabyte (read whole
// at no more cost).
bool mpegRatesDiffer(const QString &fileName, qint64 offset, qint64 end);

// The channels of an Opus stream in an MP4 file's first audio track, as
// its "dOps" box states them; 0 for a track of another codec.
qint32 mp4OpusChannels(TagLib::File &file);

// The bytes of the samples of an MP4 file's first audio track, as its
// "stsz" box states them; 0 where it states none.
qint64 mp4AudioBytes(TagLib::File &file);

// The granule position of an Ogg file's last page: the samples of its
// stream; 0 when it has none.
qint64 oggLastGranule(TagLib::Ogg::File &file);

// The frame whose header stands at h (at least four bytes): its length,
// its samples and sample rate, and what tells its stream from others; a
// length of 0 for no frame.
struct MpegFrame
{
    qint64 length = 0;
    qint32 samples = 0;
    qint32 sampleRate = 0;
    qint32 bitrate = 0; // kbit/s
    int kind = 0;
};
MpegFrame mpegFrame(const uchar *h);

} // namespace AudioAnalysis
