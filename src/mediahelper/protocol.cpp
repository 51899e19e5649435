#include "media/audiotagprobe.h"

#include "media/mediainfoprobe.h"

#include <limits>
#include <type_traits>
#include <utility>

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
        qsizetype units = MaxTextUnits;
        // Whole characters: a surrogate pair is not split.
        if (kept.at(units - 1).isHighSurrogate())
            --units;
        kept.truncate(units);
    }
    return kept.toUtf8().toPercentEncoding();
}

template <typename Number>
std::enable_if_t<std::is_integral_v<Number>, QByteArray> encode(Number number)
{
    return QByteArray::number(qint64(number));
}

// Each decode takes the line and where its value begins; the line is its
// own (see parse).
bool decode(QByteArray &line, qsizetype from, QString &value)
{
    value = QString::fromUtf8(QByteArray::fromPercentEncoding(line.sliced(from)));
    return true;
}

bool decode(QByteArray &line, qsizetype from, QByteArray &value)
{
    // The bytes came as they are (see MediaInfoProbe::appendBytesLine);
    // taking off the name in front of them moves no bytes.
    line.remove(0, from);
    value = std::move(line);
    return true;
}

template <typename Number>
std::enable_if_t<std::is_integral_v<Number>, bool> decode(QByteArray &line, qsizetype from,
                                                          Number &value)
{
    bool ok = false;
    const qint64 number = QByteArrayView(line).sliced(from).toLongLong(&ok);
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
    return MediaInfoProbe::requestedFile(line.mid(2));
}

QByteArray answer(const KitValues &values)
{
    QByteArray out;
    // Room for the picture and the texts as they usually are: the picture
    // is copied once, straight into the answer.
    out.reserve(values.picture.size() + 4096);
    out += "O\n";
    KitValues copy = values;
    eachField(copy, [&out](const char *name, const auto &value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QByteArray>) {
            MediaInfoProbe::appendBytesLine(out, name, value);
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
    return parse(QList<QByteArray>(lines), values);
}

bool parse(QList<QByteArray> &&lines, KitValues &values)
{
    values = KitValues();
    for (QByteArray &line : lines) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            return false;
        const QByteArrayView name = QByteArrayView(line).first(tab);
        bool known = false;
        bool ok = true;
        eachField(values, [&](const char *field, auto &value) {
            if (!known && name == field) {
                known = true;
                ok = decode(line, tab + 1, value);
            }
        });
        // A field this side does not know is passed over.
        if (known && !ok)
            return false;
    }
    return true;
}

} // namespace AudioTagProbe
