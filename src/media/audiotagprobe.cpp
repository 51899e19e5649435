/*
 * Turns the tag values of one audio file into lines of text and back, so that they can cross
 * between two processes. One visitor walks the fields for both directions, and the overloads of
 * encode and decode pick the form by a field's type. A request is the media-info request with a
 * mark in front. Nothing is kept between calls.
 */
#include "media/audiotagprobe.h"

#include "media/mediainfoprobe.h"

#include <limits>
#include <type_traits>

namespace AudioTagProbe {

using AudioAnalysis::KitValues;

namespace {

// Every field of the values, by the name it travels under: a field added to
// KitValues travels once it has its line here.
template <typename Visit> void eachField(KitValues &v, Visit &&visit)
{
    visit("format", v.formatNumber);
    visit("bitrate", v.bitrate);
    visit("sampleRate", v.sampleRate);
    visit("channels", v.channels);
    visit("durationMs", v.durationMs);
    visit("nominalBitrate", v.nominalBitrate);
    visit("versionAndLayer", v.versionAndLayer);
    visit("title", v.title);
    visit("artist", v.artist);
    visit("album", v.album);
    visit("genre", v.genre);
    visit("year", v.year);
    visit("track", v.track);
    visit("picture", v.picture);
    visit("codec", v.codec);
}

QByteArray encode(const QString &text)
{
    QString kept = text;
    if (kept.size() > MaxTextUnits) {
        // With a high surrogate at index 65535, the last unit kept, the cut falls at 65535 units
        // instead of 65536.
        qsizetype units = MaxTextUnits;
        // Whole characters: a surrogate pair is not split.
        if (kept.at(units - 1).isHighSurrogate())
            --units;
        kept.truncate(units);
    }
    // Percent-encoding turns a tab or line break within a text into %09 or %0A, so neither can end
    // the name or the line early.
    return kept.toUtf8().toPercentEncoding();
}

template <typename Number>
std::enable_if_t<std::is_integral_v<Number>, QByteArray> encode(Number number)
{
    return QByteArray::number(qint64(number));
}

bool decode(const QByteArray &text, QString &value)
{
    value = QString::fromUtf8(QByteArray::fromPercentEncoding(text));
    return true;
}

bool decode(const QByteArray &bytes, QByteArray &value)
{
    // The bytes came as they are (see MediaInfoProbe::bytesLine).
    value = bytes;
    return true;
}

template <typename Number>
std::enable_if_t<std::is_integral_v<Number>, bool> decode(const QByteArray &text, Number &value)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    // The range is checked before narrowing: 40000 for the qint16 format is refused, not wrapped
    // to a negative number, and value stays untouched.
    if (!ok || number < qint64(std::numeric_limits<Number>::min()) ||
        number > qint64(std::numeric_limits<Number>::max()))
        return false;
    value = Number(number);
    return true;
}

} // namespace

QByteArray request(const QString &fileName)
{
    return "T\t" + MediaInfoProbe::request(fileName);
}

bool isRequest(const QByteArray &line)
{
    return line.startsWith("T\t");
}

QString requestedFile(const QByteArray &line)
{
    // Drops the two bytes of the mark unchecked, so isRequest must have accepted the line first.
    return MediaInfoProbe::requestedFile(line.mid(2));
}

QByteArray answer(const KitValues &values)
{
    QByteArray out = "O\n";
    // eachField takes a non-const reference, hence the copy.
    KitValues copy = values;
    eachField(copy, [&out](const char *name, const auto &value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QByteArray>) {
            out += MediaInfoProbe::bytesLine(name, value);
        } else {
            out += name;
            out += '\t';
            out += encode(value);
        }
        out += '\n';
    });
    return out;
}

bool parse(const QList<QByteArray> &lines, KitValues &values)
{
    // Fields without a line keep their defaults; after a false return, those decoded earlier
    // remain set.
    values = KitValues();
    for (const QByteArray &line : lines) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            return false;
        const QByteArray name = line.left(tab);
        // Only the first tab separates, so tabs within a picture's bytes stay in the value.
        const QByteArray text = line.mid(tab + 1);
        bool known = false;
        bool ok = true;
        eachField(values, [&](const char *field, auto &value) {
            if (!known && name == field) {
                known = true;
                ok = decode(text, value);
            }
        });
        // A field this side does not know is passed over.
        if (known && !ok)
            return false;
    }
    return true;
}

} // namespace AudioTagProbe
