#include "media/videoanalyser.h"

#include "common/utilities.h"
#include "db/jetfunctions.h"
#include "media/mediaerrors_p.h"
#include "platform/services.h"

#include <QLocale>

#include <cmath>
#include <exception>
#include <limits>
#include <optional>

VideoHeader udtVideoHeader;

namespace {

const QString Module = QStringLiteral("VideoAnalyser");

struct CodecRow
{
    const char *name;
    std::initializer_list<const char *> texts;
};

// Tested from the top; the first match wins.
const CodecRow CodecTable[] = {
    {"DivX V.3x", {"DIV3", "DivX 3", "DivX 3 Low"}},
    {"DivX V.4x", {"DIV4", "DivX 4"}},
    {"DivX V.5x", {"DIV5", "DivX 5", "DX50"}},
    {"DivX V.6x", {"DIV6", "DivX 6"}},
    {"MPEG-1 Video", {"MPG1", "MPEG", "MPEG1", "XMPG", "MPEG Video 1", "MPEG-1 Video"}},
    {"MPEG-2 Video", {"MPG2", "MPEG2", "MPEG Video 2", "MPEG-2 Video"}},
    {"MPEG-4 Video", {"MPG3", "MPG4", "MPEG4", "S-MPEG 4 V1", "S-MPEG 4 V2", "S-MPEG 4 V3"}},
    {"XviD V.1x", {"XVID"}},
    {"Cinepack", {"CVID"}},
    // Layer 3 of every MPEG version is MP3; MPEG-2 is not MP3 Pro.
    {"MP3",
     {"MPEG Audio 1 layer 3", "MPEG1/2 L3", "MPEG Audio 2 layer 3", "MPEG Audio 2.5 layer 3"}},
};

std::optional<QString> tableName(const QString &text)
{
    for (const CodecRow &row : CodecTable) {
        for (const char *candidate : row.texts) {
            if (text.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(row.name);
        }
    }
    return std::nullopt;
}

// The library writes its numbers in the C format ("25.000") whatever the
// user's locale.
std::optional<double> libraryNumber(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

template <typename T> T checkedWhole(const QString &text)
{
    const double value = Jet::roundHalfEven(libraryNumber(text).value_or(0.0));
    if (value < double(std::numeric_limits<T>::min()) ||
        value > double(std::numeric_limits<T>::max()))
        MediaErrors::raise(MediaErrors::Overflow);
    return T(value);
}

// The codec of the first stream of a kind. The library no longer answers
// "Codec/String"; what it named there is now the codec ID (the FourCC of
// AVI files, "XVID", "DX50") or the format with its version and layer
// ("MPEG Video" version 1, "MPEG Audio" version 2 layer 3). Those are
// matched against the table; otherwise the format name stands.
QString codecOf(MediaInfoSource &source, MediaInfoSource::StreamKind kind)
{
    const QString codecId = source.Get(QStringLiteral("CodecID"), kind);
    if (const auto name = tableName(codecId))
        return *name;
    const QString format = source.Get(QStringLiteral("Format"), kind);
    const QString version = source.Get(QStringLiteral("Format_Version"), kind)
                                .remove(QStringLiteral("Version"))
                                .trimmed();
    QString legacy;
    if (format == QLatin1String("MPEG Video"))
        legacy = QStringLiteral("MPEG Video %1").arg(version);
    else if (format == QLatin1String("MPEG Audio"))
        legacy = QStringLiteral("MPEG Audio %1 %2")
                     .arg(version, source.Get(QStringLiteral("Format_Profile"), kind).toLower());
    if (const auto name = tableName(legacy))
        return *name;
    return VideoAnalyser::GetTavlinMatchCodec(format);
}

} // namespace

VideoAnalyser::VideoAnalyser(SourceFactory factory)
    : m_a1_strSupportedTypes{QStringLiteral("AVI"),  QStringLiteral("DIVX"), QStringLiteral("MPG"),
                             QStringLiteral("MPEG"), QStringLiteral("DAT"),  QStringLiteral("WMV"),
                             QStringLiteral("XVID"), QStringLiteral("MKV"),  QStringLiteral("OGM"),
                             QStringLiteral("MOV"),  QStringLiteral("RM"),   QStringLiteral("RV"),
                             QStringLiteral("RMVB"), QStringLiteral("MP4"),  QStringLiteral("M4V"),
                             QStringLiteral("MP4V")},
      m_factory(std::move(factory))
{
    // Damaged files can stall the library or make it eat memory: the
    // helper process reads them under limits.
    if (!m_factory)
        m_factory = &ProbedMediaInfoSource::guarded;
}

bool VideoAnalyser::IsValidFile(const QString &strFileName) const
{
    return IsThisAValidFile(strFileName, m_a1_strSupportedTypes);
}

QString VideoAnalyser::VideoFileFilter() const
{
    return GetString(741, QStringLiteral("Videodateien")) +
           QStringLiteral(" (*.divx,*.avi,*.wmv,*.xvid,*.mpeg,*.mp4,*.dat,*.mkv,*.ogm,*.mov,*.rm)|"
                          "*.divx;*.avi;*.wmv;*.xvid;*.mpeg;*.mpg;*.dat;*.mp4;*.m4v;*.mp4v;*.mkv;"
                          "*.ogm;*.mov;*.rm;*.rv;*.rmvb");
}

QString VideoAnalyser::GetTavlinMatchCodec(const QString &strCodec)
{
    return tableName(strCodec).value_or(strCodec);
}

bool VideoAnalyser::GetHeader(const QString &strFileName, ErrPair &err)
{
    using Kind = MediaInfoSource::StreamKind;
    VideoHeader &rec = udtVideoHeader;
    rec = VideoHeader();
    std::unique_ptr<MediaInfoSource> source = m_factory();
    bool result = false;
    try {
        ErrPair openErr = err;
        if (!source->Open(strFileName, openErr))
            throw MediaErrors::Failure{openErr.lngErrNo, openErr.strErrDescr};

        auto get = [&](const char *parameter, Kind kind) {
            return source->Get(QLatin1String(parameter), kind);
        };
        rec.strVideoCodec = codecOf(*source, Kind::Video);
        rec.dblVideoBitrate = libraryNumber(get("BitRate", Kind::Video)).value_or(0.0);
        rec.dblFrameRate = libraryNumber(get("FrameRate", Kind::Video)).value_or(0.0);
        rec.intWidth = checkedWhole<qint16>(get("Width", Kind::Video));
        rec.intHeight = checkedWhole<qint16>(get("Height", Kind::Video));
        // Milliseconds, read wide: a 32-bit count ends after 24.8 days.
        const double playTimeMs = libraryNumber(get("Duration", Kind::General)).value_or(0.0);
        rec.strAudioCodec = codecOf(*source, Kind::Audio);
        rec.strAudioBitrate = get("BitRate", Kind::Audio);
        rec.strAudioSampleRate = get("SamplingRate", Kind::Audio);
        rec.bytAudioChannels = checkedWhole<quint8>(get("Channel(s)", Kind::Audio));

        rec.dblVideoBitrate /= 1000.0;
        if (rec.dblFrameRate > 1000)
            rec.dblFrameRate /= 1000.0;
        if (rec.dblFrameRate <= 3)
            rec.dblFrameRate *= 10.0;
        if (playTimeMs > 0) {
            const double seconds = Jet::roundHalfEven(playTimeMs / 1000.0);
            if (seconds <= double(std::numeric_limits<qint32>::max()))
                rec.lngPlayTime = qint32(seconds);
        }
        if (libraryNumber(rec.strAudioBitrate)) {
            const double kbits = Jet::roundHalfEven(*libraryNumber(rec.strAudioBitrate) / 1000.0);
            if (kbits < double(std::numeric_limits<qint16>::min()) ||
                kbits > double(std::numeric_limits<qint16>::max()))
                MediaErrors::raise(MediaErrors::Overflow);
            rec.strAudioBitrate = QString::number(qint16(kbits));
        } else {
            rec.strAudioBitrate.clear();
        }
        if (!libraryNumber(rec.strAudioSampleRate))
            rec.strAudioSampleRate.clear();
        result = true;
    } catch (const MediaErrors::Failure &failure) {
        MediaErrors::fill(err, failure, Module, QStringLiteral("GetHeader"), true);
    } catch (const std::exception &) {
        // A damaged file that makes the library ask for absurd memory.
        MediaErrors::fill(
            err, {MediaErrors::OutOfMemory, MediaErrors::description(MediaErrors::OutOfMemory)},
            Module, QStringLiteral("GetHeader"), true);
    }
    source->Close();
    return result;
}
