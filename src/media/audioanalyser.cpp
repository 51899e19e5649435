/*
 * Turns one audio file into the shared record udtAudioHeaderAndTag. GetHeaderAndTag gets raw
 * values from the helper process, or from an in-process reader when one is set, refuses what the
 * record cannot take and lets AudioAnalysis::fillRecord convert the rest. ReadAhead hands the
 * coming files to the same shared helper, so it pays off only when called before them. The
 * accepted extensions stand apart from this: neither reading method checks them.
 */
#include "media/audioanalyser.h"

#include "common/utilities.h"
#include "media/audiotagreader_p.h"
#include "media/mediaerrors_p.h"
#include "media/mediainfosource.h"
#include "platform/services.h"


#include <exception>
#include <memory>

// Nothing here locks the record, so two analyses must not overlap, and a caller that needs the
// values later has to copy them.
AudioHeaderAndTag udtAudioHeaderAndTag;

namespace {

const QString Module = QStringLiteral("AudioAnalyser");

// Expects an outcome other than Answered; that one would fall into the default text as well.
QString readFailure(MediaInfoHelper::Outcome outcome)
{
    switch (outcome) {
    case MediaInfoHelper::Outcome::TimedOut:
        return GetString(61160, QStringLiteral("Die Datei wurde nicht gelesen: das Lesen dauerte "
                                               "zu lange."));
    case MediaInfoHelper::Outcome::NotStarted:
        return GetString(61162, QStringLiteral("Die Datei wurde nicht gelesen: das Hilfsprogramm "
                                               "zum Lesen (tavlin-mediainfo) fehlt oder startet "
                                               "nicht."));
    default:
        return GetString(61161, QStringLiteral("Die Datei wurde nicht gelesen: das Lesen brauchte "
                                               "mehr Speicher oder Zeit als erlaubt oder brach "
                                               "ab."));
    }
}

} // namespace

AudioAnalyser::AudioAnalyser()
    : m_a1_strSupportedTypes{QStringLiteral("MP3"),  QStringLiteral("WMA"), QStringLiteral("AAC"),
                             QStringLiteral("FLAC"), QStringLiteral("FLA"), QStringLiteral("OGG"),
                             QStringLiteral("MPC"),  QStringLiteral("MPP"), QStringLiteral("MP+"),
                             QStringLiteral("APE"),  QStringLiteral("MAC"), QStringLiteral("MP4"),
                             QStringLiteral("M4A"),  QStringLiteral("M4P"), QStringLiteral("WAV")}
{
}

bool AudioAnalyser::IsValidFile(const QString &strFileName) const
{
    return IsThisAValidFile(strFileName, m_a1_strSupportedTypes);
}

QString AudioAnalyser::AudioFileFilter() const
{
    // The part behind the bar repeats the constructor's 15 extensions, while the shorter one in
    // front leaves out fla, mpp, mp+, mac, m4a and m4p. A new type has to be added here and in the
    // constructor.
    return GetString(606, QStringLiteral("Audiodateien")) +
           QStringLiteral(" (*.mp3,*.wma,*.aac,*.flac,*.ogg,*.mpc,*.ape,*.mp4,*.wav)|*.mp3;*.wma;"
                          "*.aac;*.flac;*.fla;*.ogg;*.mpc;*.mpp;*.mp+;*.ape;*.mac;*.mp4;*.m4a;"
                          "*.m4p;*.wav");
}

void AudioAnalyser::ReadAhead(const QStringList &files)
{
    // With an in-process reader GetHeaderAndTag never asks the helper, so reading ahead would be
    // wasted work.
    if (MediaInfoHelper::inProcessReader())
        return;
    if (const std::shared_ptr<MediaInfoHelper> helper = MediaInfoHelper::shared())
        helper->readTagsAhead(files);
}

bool AudioAnalyser::GetHeaderAndTag(const QString &strFileName, ErrPair &err)
{
    AudioHeaderAndTag &rec = udtAudioHeaderAndTag;
    try {
        // Cleared first, so that an early return cannot leave the previous file's tag behind.
        rec = AudioHeaderAndTag();

        // TagLib meets the user's file in the helper, not in the program:
        // a file that crashes it, stalls it or fills its memory ends that
        // helper only, and the next file gets a new one. (Only
        // a benchmark's comparison reads here.)
        AudioAnalysis::KitValues values;
        // Starts as Answered because the in-process reader reports no outcome; its values must
        // still pass the check below.
        MediaInfoHelper::Outcome outcome = MediaInfoHelper::Outcome::Answered;
        if (const MediaInfoHelper::TagReader reader = MediaInfoHelper::inProcessReader()) {
            values = reader(strFileName);
        } else {
            const std::shared_ptr<MediaInfoHelper> helper = MediaInfoHelper::shared();
            outcome = helper ? helper->readTags(strFileName, values)
                             : MediaInfoHelper::Outcome::NotStarted;
        }
        if (outcome != MediaInfoHelper::Outcome::Answered) {
            // The reason travels in the record and err stays untouched; an unrecognised format
            // also returns false, but with strReadFailure empty.
            rec.strReadFailure = readFailure(outcome);
            return false;
        }
        if (values.formatNumber == AudioAnalysis::NotRecognised)
            return false;
        // The catalogue keeps a file's channels in a byte: a file of more
        // is told by its number, not as an overflow.
        if (values.channels > 255) {
            MediaErrors::fill(err,
                              {MediaErrors::Overflow,
                               GetString(61310, QStringLiteral("Die Datei hat %1 Kanäle; der "
                                                               "Katalog nimmt höchstens 255 auf."))
                                   .arg(values.channels)},
                              Module, QStringLiteral("GetHeaderAndTag"), true);
            return false;
        }
        // May fail halfway: a track of "40000/1" exceeds the qint16 limit of 32767 after title and
        // artist are set but before the codec, so the record counts only when true is returned.
        AudioAnalysis::fillRecord(values, rec);
        return true;
    } catch (const MediaErrors::Failure &failure) {
        MediaErrors::fill(err, failure, Module, QStringLiteral("GetHeaderAndTag"), true);
        return false;
    } catch (const std::exception &) {
        // A damaged file that makes a library ask for absurd memory (read
        // in this process).
        MediaErrors::fill(
            err, {MediaErrors::OutOfMemory, MediaErrors::description(MediaErrors::OutOfMemory)},
            Module, QStringLiteral("GetHeaderAndTag"), true);
        return false;
    }
}
