/*
 * Turns requests, answers and tag values into lines of text and back, for both ends of the
 * exchange between the program and the helper. A request is one line whose parts are split by
 * tabs; a leading T asks for tags, W for a tag write, and C hands over or calls off the copy for
 * that write. An answer is a run of lines that starts with O or E. Texts travel percent-encoded,
 * while a picture travels as raw bytes behind its announced length. AnswerScanner cuts the
 * received bytes into lines, and the parse functions then read values from lines already cut.
 */
#include "mediahelper/protocol.h"

#include "media/mediainfosource.h"

#include <cstring>
#include <limits>
#include <sys/socket.h>
#include <type_traits>
#include <utility>

#include <cerrno>

namespace AudioTagProbe {

using AudioAnalysis::KitValues;

namespace {

// Every field of the values, by the name it travels under: a field added to
// KitValues travels once it has its line here.
template <typename Visit> void eachField(KitValues &v, Visit &&visit)
{
    // The names are matched as text on the other side, and an unknown one is passed over there, so
    // a name changed on one side alone loses its value without an error.
    visit("format", v.formatNumber);
    visit("bitrate", v.bitrate);
    visit("sampleRate", v.sampleRate);
    visit("channels", v.channels);
    visit("durationMs", v.durationMs);
    visit("durationEstimated", v.durationEstimated);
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

// Percent-encoding keeps tabs and line breaks out of the line: "A", tab, "B" becomes "A%09B". It
// also turns "#" into "%23", so a title such as "#1" is not taken by AnswerScanner for an
// announcement of raw bytes.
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

// A bool is integral too and travels as 0 or 1.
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
    // The number is read in 64 bits and then held against the range of the field's own type, so
    // 3000000000 for a 32-bit signed field is refused rather than wrapped. For a bool, anything
    // but 0 and 1 is refused. The value is untouched on failure.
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
    // eachField takes its values by a reference that is not const, hence the copy. It shares the
    // picture's bytes and does not duplicate them.
    KitValues copy = values;
    eachField(copy, [&out](const char *name, const auto &value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QByteArray>) {
            MediaInfoProbe::appendBytesLine(out, name, value);
        } else {
            out += name;
            out += '\t';
            out += encode(value);
        }
        // Ends a raw picture too: appendBytesLine adds no line break after the bytes, and the
        // scanner refuses an answer without one there.
        out += '\n';
    });
    return out;
}

// Works on a list of its own, because the other overload empties the picture's line as it takes
// the bytes over.
bool parse(const QList<QByteArray> &lines, KitValues &values)
{
    return parse(QList<QByteArray>(lines), values);
}

// Expects the lines after the leading "O": a line without a tab fails the whole parse. A field
// with no line keeps its default, and after a failure the fields read before it stay set.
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
            // The order of this test matters: name is a view into line, and decoding a picture
            // changes and moves line away. Once known is set, name is no longer looked at for the
            // remaining fields.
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

namespace MediaInfoProbe {

// The helper answers in this order, one line for each entry. "Format" is listed for the general,
// video and audio streams, so only the kind together with the name tells those answers apart.
QList<Parameter> parameters()
{
    QList<Parameter> list{{MediaInfoSource::General, QStringLiteral("Duration")}};
    for (const auto kind : {MediaInfoSource::Video, MediaInfoSource::Audio}) {
        for (const char *name :
             {"CodecID", "Format", "Format_Version", "Format_Profile", "BitRate"})
            list.append({kind, QString::fromLatin1(name)});
    }
    for (const char *name : {"FrameRate", "Width", "Height"})
        list.append({MediaInfoSource::Video, QString::fromLatin1(name)});
    for (const char *name : {"SamplingRate", "Channel(s)"})
        list.append({MediaInfoSource::Audio, QString::fromLatin1(name)});
    // A raw AAC stream: its container format and its tag.
    for (const char *name :
         {"Format", "Title", "Performer", "Album", "Genre", "Recorded_Date", "Track/Position"})
        list.append({MediaInfoSource::General, QString::fromLatin1(name)});
    return list;
}

// Three bytes under the name "picture" give "picture", a tab, "#3", a line break and the three
// bytes. The caller adds the closing line break.
void appendBytesLine(QByteArray &out, QByteArrayView name, const QByteArray &bytes)
{
    out.append(name).append("\t#").append(QByteArray::number(bytes.size())).append('\n');
    out.append(bytes);
}

// Each call needs the whole answer received so far, from its first byte, since the positions kept
// between calls are offsets into it. Lines already taken are not read again.
AnswerScanner::State AnswerScanner::scan(const QByteArray &received)
{
    // More digits would announce more bytes than any bound allows.
    constexpr qsizetype MaxDigits = 12;
    for (;;) {
        // Past the bound the answer is refused: its lines are not kept.
        if (cost() > m_bound)
            return State::Incomplete;
        const qsizetype lineEnd = received.indexOf('\n', qMax(m_next, m_searched));
        if (lineEnd < 0) {
            // The next search for a line break starts here, so a long line that arrives in many
            // pieces is not searched from its start each time.
            m_searched = received.size();
            m_least = received.size();
            return State::Incomplete;
        }
        const QByteArrayView line(received.constData() + m_next, lineEnd - m_next);
        if (line == answerEnd()) {
            m_size = lineEnd + 1;
            m_least = m_size;
            return State::Complete;
        }
        const qsizetype tab = line.indexOf('\t');
        // Only a line with a single tab announces bytes. A media-info value that begins with "#"
        // follows a kind and a name, thus two tabs, and stays an ordinary line.
        const bool announces = tab >= 0 && line.indexOf('\t', tab + 1) < 0 &&
                               line.size() > tab + 1 && line.at(tab + 1) == '#';
        if (!announces) {
            m_lines.append(line.toByteArray());
            m_next = lineEnd + 1;
            continue;
        }
        const QByteArrayView digits = line.sliced(tab + 2);
        bool ok = !digits.isEmpty() && digits.size() <= MaxDigits;
        // Digits alone are accepted, so a sign or a space makes the answer malformed, and a count
        // cannot be negative.
        for (const char c : digits)
            ok = ok && c >= '0' && c <= '9';
        if (!ok)
            return State::Malformed;
        const qsizetype count = digits.toLongLong();
        // The bytes' own line break stands here.
        const qsizetype bytesEnd = lineEnd + 1 + count;
        m_least = qMax(received.size(), bytesEnd + 1);
        // With "O" and its line break first, "picture", tab, "#3" has its line break at 12, so
        // bytesEnd is 16 and 17 bytes are needed. Until then m_next stays at 2, and the
        // announcement is read again on the next call.
        if (received.size() <= bytesEnd)
            return State::Incomplete;
        if (received.at(bytesEnd) != '\n')
            return State::Malformed;
        // The name and the bytes in one allocation, copied once: a cover is
        // hundreds of kilobytes.
        QByteArray kept;
        kept.reserve(tab + 1 + count);
        // The "#" and the count are dropped, which leaves name, tab and bytes, the same shape as a
        // text field. The bytes may hold tabs and line breaks of their own; parse splits at the
        // first tab only.
        kept.append(line.first(tab + 1)).append(received.constData() + lineEnd + 1, count);
        m_lines.append(std::move(kept));
        m_next = bytesEnd + 1;
        m_searched = m_next;
    }
}

} // namespace MediaInfoProbe

namespace AudioTagEdit {

namespace {

// Unlike the encoding of tags that were read, this one does not shorten the text.
QByteArray encodeText(const QString &text)
{
    return text.toUtf8().toPercentEncoding();
}

QString decodeText(const QByteArray &text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

} // namespace

QByteArray request(const QString &filePath, const AudioTagFields &fields)
{
    return QByteArrayList{"W",
                          MediaInfoProbe::request(filePath),
                          encodeText(fields.title),
                          encodeText(fields.artist),
                          encodeText(fields.album),
                          encodeText(fields.genre),
                          encodeText(fields.year),
                          encodeText(fields.track)}
        .join('\t');
}

bool isRequest(const QByteArray &line)
{
    return line.startsWith("W\t");
}

// An empty field still counts as a part, so a sound request has exactly eight. On any other count
// the outputs are left as they were.
bool parseRequest(const QByteArray &line, QString &filePath, AudioTagFields &fields)
{
    const QByteArrayList parts = line.split('\t');
    if (parts.size() != 8 || parts.at(0) != "W")
        return false;
    filePath = MediaInfoProbe::requestedFile(parts.at(1));
    fields.title = decodeText(parts.at(2));
    fields.artist = decodeText(parts.at(3));
    fields.album = decodeText(parts.at(4));
    fields.genre = decodeText(parts.at(5));
    fields.year = decodeText(parts.at(6));
    fields.track = decodeText(parts.at(7));
    return !filePath.isEmpty();
}

// An empty path gives the bare "C", at which the helper closes its open edit and sends no answer.
QByteArray copyRequest(const CopyFile &copy)
{
    if (copy.path.isEmpty())
        return QByteArray("C");
    return "C\t" + MediaInfoProbe::request(copy.path) + '\t' + QByteArray::number(copy.device) +
           '\t' + QByteArray::number(copy.inode);
}

namespace {

// One byte with room for one descriptor beside it, as sent and received.
struct DescriptorMessage
{
    // A stream socket carries a descriptor only beside at least one byte of ordinary data; this is
    // that byte.
    char byte = 'C';
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    DescriptorMessage()
    {
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    // The message points at members of this same object, so a copy would still point into the
    // first one.
    DescriptorMessage(const DescriptorMessage &) = delete;
    DescriptorMessage &operator=(const DescriptorMessage &) = delete;
};

} // namespace

// The receiver gets a descriptor of its own; fd stays open here and remains the caller's to close.
// MSG_NOSIGNAL turns a closed peer into a false result instead of a signal that ends the process.
bool sendDescriptor(int socket, int fd)
{
    DescriptorMessage sent;
    cmsghdr *header = CMSG_FIRSTHDR(&sent.message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
    ssize_t n;
    do
        n = ::sendmsg(socket, &sent.message, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n == 1;
}

// The descriptor returned belongs to the caller, and close-on-exec keeps it from programs the
// process starts. A closed socket, an error or a message without exactly one descriptor gives -1.
int receiveDescriptor(int socket)
{
    DescriptorMessage got;
    ssize_t n;
    do
        n = ::recvmsg(socket, &got.message, MSG_CMSG_CLOEXEC);
    while (n < 0 && errno == EINTR);
    const cmsghdr *header = n == 1 ? CMSG_FIRSTHDR(&got.message) : nullptr;
    if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS ||
        header->cmsg_len != CMSG_LEN(sizeof(int)))
        return -1;
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
    return fd;
}

bool isCopyRequest(const QByteArray &line)
{
    return line == "C" || line.startsWith("C\t");
}

// A line that does not parse comes back with an empty path, which the helper's loop treats like
// the bare "C". The descriptor is not in the line: it comes over the socket afterwards.
CopyFile requestedCopy(const QByteArray &line)
{
    CopyFile copy;
    const QByteArrayList parts = line.split('\t');
    bool device = false;
    bool inode = false;
    if (parts.size() != 4 || parts.at(0) != "C")
        return copy;
    copy.device = parts.at(2).toULongLong(&device);
    copy.inode = parts.at(3).toULongLong(&inode);
    if (device && inode)
        copy.path = MediaInfoProbe::requestedFile(parts.at(1));
    return copy;
}

QByteArray answer(const Result &result)
{
    if (result.error != AudioTagWriter::NoError)
        return "E\t" + QByteArray::number(int(result.error)) + '\t' + encodeText(result.detail) +
               '\n';
    if (!result.changed)
        return QByteArray("O\nunchanged\n");
    if (!result.proven)
        return QByteArray("O\nchanged\n");
    return "O\nchanged\nF\t" + QByteArray::number(result.written) + '\n' +
           TagItems::proofLines(result.proof);
}

// Takes the lines without their line breaks and without the end mark. More than two lines are
// accepted only for a changed file, and then the third must be the "F" line.
bool parseAnswer(const QList<QByteArray> &lines, Result &result)
{
    result = Result();
    if (lines.size() >= 2 && lines.at(0) == "O" &&
        (lines.at(1) == "changed" || lines.at(1) == "unchanged")) {
        result.changed = lines.at(1) == "changed";
        if (lines.size() == 2)
            return true;
        // The proof of a written copy: the fields written, then the file's
        // audio and items.
        bool ok = false;
        if (!result.changed || !lines.at(2).startsWith("F\t"))
            return false;
        result.written = lines.at(2).mid(2).toInt(&ok);
        // One bad number or proof line ends the loop and leaves the result unproven.
        for (qsizetype i = 3; ok && i < lines.size(); ++i)
            ok = TagItems::parseProofLine(lines.at(i), result.proof);
        result.proven = ok;
        return ok;
    }
    // value() gives an empty array for a missing line or part, so an empty answer is refused by
    // the checks below.
    const QByteArrayList parts = lines.value(0).split('\t');
    bool ok = false;
    const int error = parts.value(1).toInt(&ok);
    // Only known error numbers pass, so the cast below is sound. An error added beyond Unwritable
    // is refused until it is named here, as CopyRefused is.
    if (lines.size() != 1 || parts.size() != 3 || parts.at(0) != "E" || !ok ||
        error <= AudioTagWriter::NoError ||
        (error > AudioTagWriter::Unwritable && error != AudioTagWriter::CopyRefused))
        return false;
    result.error = AudioTagWriter::Error(error);
    result.detail = decodeText(parts.at(2));
    return true;
}

} // namespace AudioTagEdit
