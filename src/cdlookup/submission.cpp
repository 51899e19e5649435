/*
 * Builds the text pieces of a CDDB submission from plain values: the xmcd body, the request
 * headers and the message for the server's answer. The functions share no state and send nothing
 * themselves. The body has to be built and encoded before the headers, because submissionHeaders
 * takes its length as an argument; submissionAnswerMessage comes last, once a status line has
 * arrived.
 */
#include "cdlookup/submission.h"

#include "cdlookup/halvane.h"

QString buildSubmissionText(const SubmissionFields &f)
{
    const QString crlf = QStringLiteral("\r\n");
    // The last TOC number is the lead-out and not a track: 150, 15000, 225000 gives n = 2. For an
    // empty TOC qMax turns -1 into 0.
    const int n = qMax(0, int(f.toc.size()) - 1);
    QString t;
    t += QStringLiteral("# xmcd") + crlf + QLatin1Char('#') + crlf;
    t += QStringLiteral("# Track frame offsets:") + crlf;
    for (int i = 0; i < n; ++i)
        t += QStringLiteral("#\t") + f.toc.at(i) + crlf;
    t += QLatin1Char('#') + crlf;
    // TOC numbers count frames, 75 to the second, and the division drops the remainder: a lead-out
    // of 225010 gives 3000 seconds.
    const qint64 leadOut = f.toc.isEmpty() ? 0 : f.toc.last().toLongLong();
    t += QStringLiteral("# Disc length: ") + QString::number(leadOut / 75) +
         QStringLiteral(" seconds") + crlf;
    t += QLatin1Char('#') + crlf;
    t += QStringLiteral("# Revision: ") + QString::number(f.revision) + crlf;
    t += QStringLiteral("# Submitted via: Quorbel - Halvane Version: ") +
         QString::number(ctlHalvane::majorVersion) + QLatin1Char('.') +
         QString::number(ctlHalvane::minorVersion) + crlf;
    t += QLatin1Char('#') + crlf;
    t += QStringLiteral("DISCID=") + f.discId + crlf;
    t += QStringLiteral("DTITLE=") + f.artist + QStringLiteral(" / ") + f.album + crlf;
    t += QStringLiteral("DYEAR=") + f.year + crlf;
    t += QStringLiteral("DGENRE=") + f.genre + crlf;
    for (int k = 0; k < f.rows.size(); ++k) {
        const auto &[artist, title] = f.rows.at(k);
        t += QStringLiteral("TTITLE") + QString::number(k) + QLatin1Char('=') +
             (artist.isEmpty() ? title : artist + QStringLiteral(" / ") + title) + crlf;
    }
    QString notes = f.notes;
    // CR LF pairs must go first; replacing single LFs first would leave each pair's CR behind. A
    // break becomes a backslash and an "n", so the notes stay on one EXTD line.
    notes.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    notes.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    t += QStringLiteral("EXTD=") + notes + crlf;
    for (int k = 0; k < n; ++k)
        t += QStringLiteral("EXTT") + QString::number(k) + QLatin1Char('=') + crlf;
    t += QStringLiteral("PLAYORDER=") + crlf;
    return t;
}

QList<QPair<QByteArray, QByteArray>>
submissionHeaders(const QString &category, const QString &discId, const QString &helloHost,
                  bool test, const QString &applicationName, const QString &applicationVersion,
                  qsizetype length)
{
    // Header values travel as ISO-8859-1 and never hold a line break.
    const auto value = [](const QString &v) {
        QString one = v;
        one.remove(QLatin1Char('\r'));
        one.remove(QLatin1Char('\n'));
        return one.toLatin1();
    };
    // Content-Length counts bytes on the wire, so length must be the size of the encoded body, not
    // the character count of the QString.
    return {{"Category", value(category)},
            {"Discid", value(discId)},
            {"User-Email", "cddb@" + value(helloHost)},
            {"Submit-Mode", test ? QByteArray("test") : QByteArray("submit")},
            {"X-Cddbd-Note", "Sent by " + value(applicationName) + ' ' + value(applicationVersion)},
            {"Content-Length", QByteArray::number(length)}};
}

QString submissionAnswerMessage(const QString &statusLine, const QString &supportLine)
{
    const QString crlf = QStringLiteral("\r\n");
    // The codes are searched for anywhere in the line, and the first match decides. An empty
    // status line matches none and gets the last message.
    if (statusLine.contains(QStringLiteral("200 OK")))
        return {};
    if (statusLine.contains(QStringLiteral("500")))
        return QStringLiteral("Missing required header information.") + crlf + supportLine;
    if (statusLine.contains(QStringLiteral("501")))
        return QStringLiteral("Invalid header information [details].") + crlf + supportLine;
    return QStringLiteral("Unknown Responseheader.") + crlf + supportLine;
}
