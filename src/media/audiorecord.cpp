#include "media/audiotagreader_p.h"

#include "common/audiogenres.h"
#include "common/textcut.h"
#include "db/jetfunctions.h"
#include "db/schema/schema.h"
#include "media/mediaerrors_p.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace AudioAnalysis {

QString yearOfDate(const QString &date)
{
    if (date.isEmpty() || isNumeric(date))
        return date;
    // The forms of an ID3v2.4 time stamp and of ISO dates, from the month
    // on; a time may carry fractions and a zone ("2015-06-07T00:00:00Z", as
    // MP4 taggers write the date).
    static const QRegularExpression fullDate(
        QStringLiteral("^(\\d{4})-\\d{2}(-\\d{2}([T ]\\d{2}(:\\d{2}(:\\d{2}(\\.\\d+)?)?)?"
                       "(Z|[+-]\\d{2}(:?\\d{2})?)?)?)?$"));
    const QRegularExpressionMatch m = fullDate.match(date.trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

bool isNumeric(const QString &text)
{
    const auto number = Jet::toNumber(text);
    return number && std::isfinite(*number);
}

qint32 GetNumericValue(const QString &strValue)
{
    const auto number = Jet::toNumber(strValue);
    if (!number || !std::isfinite(*number))
        return 0;
    const double rounded = Jet::roundHalfEven(*number);
    if (rounded < double(std::numeric_limits<qint32>::min()) ||
        rounded > double(std::numeric_limits<qint32>::max())) {
        Krondel::logError(MediaErrors::Overflow, MediaErrors::description(MediaErrors::Overflow),
                          QStringLiteral("AudioAnalyser"), QStringLiteral("Function"),
                          QStringLiteral("GetNumericValue"));
        return 0;
    }
    return qint32(rounded);
}

QString GetTavlinMatchCodec(const QString &strVersionAndLayer)
{
    // Every MPEG version's Layer 3 is MP3 (MPEG-2 and 2.5 are the low
    // sample rates, not MP3 Pro).
    static const char *const mp3[] = {
        "MPEG 1.0 Layer 3",     "MPEG Audio 1 layer 3", "MPEG 2.0 Layer 3",
        "MPEG Audio 2 layer 3", "MPEG 2.5 Layer 3",     "MPEG Audio 2.5 layer 3",
    };
    for (const char *name : mp3) {
        if (strVersionAndLayer.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QStringLiteral("MP3");
    }
    return QStringLiteral("Unknown");
}

namespace {

template <typename T> T checkedRange(qint64 value)
{
    if (value < qint64(std::numeric_limits<T>::min()) ||
        value > qint64(std::numeric_limits<T>::max()))
        MediaErrors::raise(MediaErrors::Overflow);
    return T(value);
}

QString codecName(const KitValues &values)
{
    if (!values.codec.isEmpty())
        return values.codec;
    switch (values.formatNumber) {
    case Mpeg:
        return GetTavlinMatchCodec(values.versionAndLayer);
    case Wma:
        return QStringLiteral("WMA");
    case Ape:
        return QStringLiteral("APE");
    case Flac:
        return QStringLiteral("FLAC");
    case Wav:
        return QStringLiteral("WAV");
    case OggVorbis:
        return QStringLiteral("OGG Vorbis");
    case Musepack:
        return QStringLiteral("MPC");
    case Aac:
        return QStringLiteral("AAC");
    case Mp4:
        return QStringLiteral("MP4");
    default:
        return QString();
    }
}

bool deliversPicture(qint16 formatNumber)
{
    return formatNumber == Mpeg || formatNumber == Wma || formatNumber == Mp4;
}

} // namespace

void fillRecord(const KitValues &values, AudioHeaderAndTag &rec)
{
    // A rate of 0 or below is no rate the file has: none is given.
    const auto rate = [](qint32 kbits) { return kbits > 0 ? QString::number(kbits) : QString(); };
    rec.strBitrate = rate(values.bitrate);
    rec.strSampleRate = values.sampleRate > 0 ? QString::number(values.sampleRate) : QString();
    rec.bytChannels = checkedRange<quint8>(GetNumericValue(QString::number(values.channels)));
    // Whole seconds, halves to the even neighbour.
    rec.lngDuration = checkedRange<qint32>(qint64(Jet::roundHalfEven(values.durationMs / 1000.0)));
    rec.blnDurationEstimated = values.durationEstimated;
    // A tag may hold texts of any length; each goes into its column whole
    // characters at a time.
    auto cut = [](const QString &text, const char *table, const char *column) {
        return TextCut::left(text, Schema::textWidth(QLatin1String(table), QLatin1String(column)));
    };
    rec.strTitle = cut(values.title, "tblAudioMain", "Liedtitel");
    rec.strArtist = cut(values.artist, "tblInterpret", "Interpret");
    rec.strAlbum = cut(values.album, "tblAlbum", "Album");
    rec.strGenre = cut(values.genre, "tblAudioGenre", "AudioGenre");
    rec.strYear = yearOfDate(values.year);
    if (!values.track.isEmpty())
        rec.intTrack = checkedRange<qint16>(GetNumericValue(values.track.section(u'/', 0, 0)));

    rec.strCodec = codecName(values);
    if (values.formatNumber == OggVorbis)
        rec.strBitrate = rate(values.nominalBitrate);
    if (deliversPicture(values.formatNumber) && !values.picture.isEmpty()) {
        // Handed on as bytes: the caller stores them as they are and
        // decodes only what it shows.
        rec.blnHasPicture = true;
        rec.bytPicture = values.picture;
    }

    if (!rec.strBitrate.isEmpty() && !isNumeric(rec.strBitrate))
        rec.strBitrate.clear();
    if (!rec.strSampleRate.isEmpty() && !isNumeric(rec.strSampleRate))
        rec.strSampleRate.clear();

    // A genre number reference, "(17)" or "(17)Rock" as ID3v2.3 tags hold
    // them: the number, and no genre text. Any other text, parentheses or
    // not ("Pop (Live)", "(Unknown"), is the genre's name.
    static const QRegularExpression reference(QStringLiteral("^\\((\\d{1,3})\\)"));
    const QRegularExpressionMatch m = reference.match(rec.strGenre);
    const int number = m.hasMatch() ? m.captured(1).toInt() : -1;
    if (number >= 0 && !AudioGenres::name(number).isEmpty()) {
        rec.bytGenreID = quint8(number);
        rec.strGenre.clear();
        // The record's number 0 means "no genre" and the views take a
        // number only from 1 to 125, so genre 0 (Blues) and the numbers
        // above 125 travel by name.
        if (rec.bytGenreID == 0 || rec.bytGenreID > 125)
            rec.strGenre = AudioGenres::name(rec.bytGenreID);
    }
}

} // namespace AudioAnalysis
