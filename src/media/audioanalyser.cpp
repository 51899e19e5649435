#include "media/audioanalyser.h"

#include "common/utilities.h"
#include "media/audiotagreader_p.h"
#include "media/mediaerrors_p.h"
#include "platform/services.h"


#include <exception>
#include <memory>

AudioHeaderAndTag udtAudioHeaderAndTag;

namespace {

const QString Module = QStringLiteral("AudioAnalyser");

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
    return GetString(606, QStringLiteral("Audiodateien")) +
           QStringLiteral(" (*.mp3,*.wma,*.aac,*.flac,*.ogg,*.mpc,*.ape,*.mp4,*.wav)|*.mp3;*.wma;"
                          "*.aac;*.flac;*.fla;*.ogg;*.mpc;*.mpp;*.mp+;*.ape;*.mac;*.mp4;*.m4a;"
                          "*.m4p;*.wav");
}

bool AudioAnalyser::GetHeaderAndTag(const QString &strFileName, ErrPair &err)
{
    AudioHeaderAndTag &rec = udtAudioHeaderAndTag;
    try {
        rec = AudioHeaderAndTag();

        const AudioAnalysis::KitValues values = AudioAnalysis::readFile(strFileName);
        if (values.formatNumber == AudioAnalysis::NotRecognised)
            return false;
        AudioAnalysis::fillRecord(values, rec);
        return true;
    } catch (const MediaErrors::Failure &failure) {
        MediaErrors::fill(err, failure, Module, QStringLiteral("GetHeaderAndTag"), true);
        return false;
    } catch (const std::exception &) {
        // A damaged file that makes a library ask for absurd memory.
        MediaErrors::fill(
            err, {MediaErrors::OutOfMemory, MediaErrors::description(MediaErrors::OutOfMemory)},
            Module, QStringLiteral("GetHeaderAndTag"), true);
        return false;
    }
}
