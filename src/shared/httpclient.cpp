/*
 * Sends one HTTP request at a time and waits for the answer in a local event loop, so callers get
 * a finished Result as from an ordinary function. get(), download() and post() check the address
 * with refusal() and then share run(), which collects the body or writes it to a sink. While run()
 * waits, member pointers lead to its local result, loop and timer; abort(), timeouts and size
 * checks all end the wait through finish(). After the wait, run() sorts whatever the reply reports
 * into one Failure and a text for the user.
 */
#include "shared/httpclient.h"

#include "platform/services.h"
#include "platform/writefailure.h"

#include <QEventLoop>
#include <QFileDevice>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <cerrno>

namespace {

constexpr int MaxRedirects = 5;
// Bytes taken from the reply at a time when they go into a sink; the
// reply holds at most a few of these before the transfer waits.
constexpr qint64 SinkChunkBytes = 1024 * 1024;
// Comes to 4 * 1048576 = 4194304 bytes.
constexpr qint64 ReadBufferBytes = 4 * SinkChunkBytes;

// Builds the answer for a request that was never sent.
HttpClient::Result refused(HttpClient::Failure failure, const QString &why)
{
    HttpClient::Result r;
    r.failure = failure;
    r.errorText = why;
    return r;
}

// The failures' texts are in the user's language: a failure the user asked
// for is told with them, and the log shows them as the user saw them.
QString badAddressText(const QString &where)
{
    return GetString(64460, QStringLiteral("Ungültige Adresse: %1")).arg(where);
}

QString abortedText(const QString &where)
{
    return GetString(64462, QStringLiteral("Die Anfrage an %1 wurde abgebrochen.")).arg(where);
}

// Picks the errors that are told as "no connection": the host or proxy was not found, refused, or
// did not answer in time. run() sorts the others separately.
bool isNoConnection(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

} // namespace

HttpClient::HttpClient(QNetworkAccessManager *network, QObject *owner)
    : QObject(owner), m_network(network)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    // A QObject emits destroyed() before it deletes its children, so a client owned by owner is
    // still alive here and can end its wait.
    if (owner)
        connect(owner, &QObject::destroyed, this, &HttpClient::abort);
}

HttpClient::~HttpClient()
{
    // Ends a transfer that run() is still waiting for; run() notices through its QPointer that the
    // client is gone.
    abort();
}

int HttpClient::deadlineMs(qint64 sentBytes) const
{
    // A deadline set explicitly is used as it is; only the DeadlineFitsTheCap value asks for one
    // worked out from the sizes.
    if (m_deadlineMs != DeadlineFitsTheCap)
        return m_deadlineMs;
    const qint64 waitMs = m_timeoutMs > 0 ? m_timeoutMs : configuredTimeoutMs();
    // Allows the idle wait plus the time a slow line needs for the largest permitted answer and
    // the sent body. With a wait of 60000 ms, 1000000 bytes in total and a rate of 10000 bytes per
    // second, that would be 60000 + 100000 = 160000 ms. The upper limit below applies to any
    // larger result.
    const qint64 ms = waitMs + (m_maxBytes + sentBytes) * 1000 / SlowLineBytesPerSecond;
    return int(qMin<qint64>(ms, LongDownloadDeadlineMs));
}

int HttpClient::configuredTimeoutMs()
{
    bool ok = false;
    const int seconds =
        Services::settings()
            .value(AppNames::Tavlin, AppNames::ProgrammSettings, QStringLiteral("HttpTimeout"), 60)
            .toInt(&ok);
    // The setting is in seconds, so 30 gives 30000 ms. A value that is not a number, zero or
    // negative falls back to 60000 ms.
    return (ok && seconds > 0) ? seconds * 1000 : 60000;
}

// Drops the query, fragment and user info, which can carry passwords or keys, before the address
// goes into a message or a log.
QString HttpClient::loggableAddress(const QUrl &address)
{
    return address.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString();
}

// Used for the first address and again for every redirect target offered to run(). An address
// without a host is refused even if its scheme fits.
bool HttpClient::isAllowedScheme(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

std::optional<HttpClient::Result> HttpClient::refusal(const QUrl &address) const
{
    if (!isAllowedScheme(address))
        return refused(Failure::BadAddress, badAddressText(loggableAddress(address)));
    // m_reply is set for as long as run() waits. Its event loop can call back into code that
    // starts another request, which would overwrite the pointers of the first one.
    if (m_reply || !m_network)
        return refused(Failure::Other,
                       GetString(64461, QStringLiteral("Es läuft bereits eine Anfrage.")));
    return std::nullopt;
}

// Redirects are followed only after the client has checked each target.
static QNetworkRequest checkedRequest(const QUrl &address, int maxRedirects)
{
    QNetworkRequest request(address);
    // With this policy the reply emits redirected() and goes on only after redirectAllowed(),
    // which run() emits for an accepted target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    return request;
}

HttpClient::Result HttpClient::get(const QUrl &address)
{
    if (auto refusedResult = refusal(address))
        return *refusedResult;
    return run(m_network->get(checkedRequest(address, MaxRedirects)), address);
}

HttpClient::Result HttpClient::download(const QUrl &address, QIODevice &sink)
{
    if (auto refusedResult = refusal(address))
        return *refusedResult;
    return run(m_network->get(checkedRequest(address, MaxRedirects)), address, &sink);
}

HttpClient::Result HttpClient::post(const QUrl &address, const QByteArray &body,
                                    const QList<Header> &headers)
{
    if (auto refusedResult = refusal(address))
        return *refusedResult;
    QNetworkRequest request = checkedRequest(address, MaxRedirects);
    // setRawHeader() replaces an earlier value, so of two headers with the same name the last one
    // is sent.
    for (const Header &h : headers)
        request.setRawHeader(h.first, h.second);
    // The body's size goes along so that the overall deadline leaves time for the upload.
    return run(m_network->post(request, body), address, nullptr, body.size());
}

void HttpClient::abort()
{
    finish(Failure::Aborted, abortedText(loggableAddress(m_address)));
}

void HttpClient::finish(Failure failure, const QString &why)
{
    // Does nothing when no request is running, and keeps the first failure when several follow
    // each other. That matters because aborting the reply below can emit signals that lead back
    // here.
    if (!m_reply || !m_result || m_result->failure != Failure::None)
        return;
    // The failure is stored before abort(), so run() sees the real cause and does not judge the
    // reply by its cancellation error.
    m_result->failure = failure;
    m_result->errorText = why;
    if (m_timer)
        m_timer->stop();
    // Ends the transfer; its finished() leaves the wait.
    m_reply->abort();
    if (m_loop)
        m_loop->quit();
}

HttpClient::Result HttpClient::run(QNetworkReply *reply, const QUrl &address, QIODevice *sink,
                                   qint64 sentBytes)
{
    // The reply holds at most this much that was not taken yet, whether the
    // answer goes into a sink or stays in memory: without a limit it buffers
    // whatever the connection brings in before the cap is checked.
    reply->setReadBufferSize(ReadBufferBytes);
    Result result;
    result.failure = Failure::None;
    const QString where = loggableAddress(address);
    m_reply = reply;
    // Points to a local variable, so it is valid only until run() returns and has to be cleared
    // before that.
    m_result = &result;
    m_address = address;

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // This is the idle limit: the timer starts again whenever data moves, so it fires only after a
    // full interval without any.
    timer.setInterval(m_timeoutMs > 0 ? m_timeoutMs : configuredTimeoutMs());
    m_loop = &loop;
    m_timer = &timer;

    const auto tooLarge = [this, where] {
        finish(Failure::TooLarge,
               GetString(64463, QStringLiteral("Die Antwort von %1 ist größer als erlaubt "
                                               "(%2 Bytes)."))
                   .arg(where, QString::number(m_maxBytes)));
    };
    // Stops an answer whose announced length is already over the cap, without waiting for the
    // body. A length equal to the cap passes.
    connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        bool ok = false;
        const qint64 announced =
            reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && announced > m_maxBytes)
            tooLarge();
    });
    // Takes what the reply holds, into the body or the sink; one byte
    // beyond the cap is enough to know the answer is too large.
    enum class Taken { Ok, TooLarge, WriteFailed };
    int writeErrno = 0;
    // With a cap of 10 and 8 bytes received, room is 3. If 5 bytes are waiting, 3 are read, the
    // sink gets 2, received becomes 11 and the result is TooLarge.
    const auto take = [&] {
        while (result.received <= m_maxBytes) {
            // Only what has arrived: a read of the whole room would make a
            // buffer of that size for every piece that comes in.
            const qint64 room = m_maxBytes + 1 - result.received;
            const qint64 want =
                qMin(qMin(room, reply->bytesAvailable()), sink ? SinkChunkBytes : room);
            if (want <= 0)
                break;
            const QByteArray chunk = reply->read(want);
            // An empty read ends the loop, which would otherwise repeat without progress.
            if (chunk.isEmpty())
                break;
            // The sink never takes the byte that shows the answer too large.
            const qint64 fits = qMin<qint64>(chunk.size(), m_maxBytes - result.received);
            result.received += chunk.size();
            if (!sink)
                result.body += chunk;
            else if (fits > 0 && sink->write(chunk.constData(), fits) != fits) {
                // errno is copied at once, because later calls can change it before writeFailed()
                // reads the reason.
                writeErrno = errno;
                return Taken::WriteFailed;
            }
        }
        return result.received > m_maxBytes ? Taken::TooLarge : Taken::Ok;
    };
    const auto writeFailed = [&] {
        // For a file the reason is worked out from the device and the saved errno; other sinks
        // supply only their own error text.
        result.writeError =
            qobject_cast<QFileDevice *>(sink)
                ? WriteFailure::reason(*qobject_cast<QFileDevice *>(sink), writeErrno)
                : sink->errorString();
        return GetString(64464,
                         QStringLiteral("Die Antwort von %1 konnte nicht geschrieben werden: %2"))
            .arg(where, result.writeError);
    };
    connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        switch (take()) {
        case Taken::TooLarge:
            tooLarge();
            break;
        case Taken::WriteFailed:
            finish(Failure::Other, writeFailed());
            break;
        case Taken::Ok:
            timer.start();
            break;
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        timer.start();
        emit progress(received, total);
    });
    // Upload progress counts as activity too, so a long post is not cut off while its body is
    // still being sent.
    connect(reply, &QNetworkReply::uploadProgress, &loop, [&] { timer.start(); });
    // Qt ends a request over its redirect limit with no error and some
    // status of the last answer (a redirect's, or even 100); the client
    // counts the redirects it followed to tell a loop as such.
    int redirects = 0;
    connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl &target) {
        if (isAllowedScheme(target)) {
            ++redirects;
            emit reply->redirectAllowed();
        } else {
            finish(Failure::BadAddress,
                   GetString(64465,
                             QStringLiteral("Die Weiterleitung von %1 auf %2: wurde abgelehnt."))
                       .arg(where, target.scheme()));
        }
    });
    // finish() aborts the reply, so failures normally leave the wait by this signal as well.
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, &loop, [&] {
        // Both timers report NoConnection; this flag lets the caller tell a timeout from a refused
        // or unknown host.
        result.timedOut = true;
        finish(Failure::NoConnection,
               GetString(64466, QStringLiteral("Zeitüberschreitung bei der Anfrage an %1."))
                   .arg(where));
    });
    // Unlike the idle timer, this one is never restarted. It ends a transfer that keeps sending a
    // few bytes just often enough to look active.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setInterval(deadlineMs(sentBytes));
    connect(&deadline, &QTimer::timeout, &loop, [&] {
        result.timedOut = true;
        finish(Failure::NoConnection,
               GetString(64467, QStringLiteral("Die Anfrage an %1 dauerte länger als erlaubt."))
                   .arg(where));
    });

    // Events handled inside the loop can delete this client, so no member may be used after the
    // wait until self has been checked.
    QPointer<HttpClient> self(this);
    timer.start();
    deadline.start();
    // A reply that is already finished has emitted its signal before the connections were made,
    // and the loop would then run until a timer fired. Without m_allowUserInput, clicks and keys
    // are held back during the wait.
    if (!reply->isFinished())
        loop.exec(m_allowUserInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    deadline.stop();

    if (!self) {
        // The client ended while waiting; its manager may have taken the
        // reply with it, so nothing of it is read.
        if (result.failure == Failure::None) {
            result.failure = Failure::Aborted;
            result.errorText = abortedText(where);
        }
        result.body.clear();
        return result;
    }
    // From here on abort() has no effect and a new request is accepted again.
    m_reply = nullptr;
    m_result = nullptr;
    m_loop = nullptr;
    m_timer = nullptr;

    if (result.failure == Failure::None) {
        // Collects bytes still held by the reply after its last readyRead(). A reply that is not
        // open cannot be read and counts as Ok.
        const Taken last = reply->isOpen() ? take() : Taken::Ok;
        result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        bool lengthKnown = false;
        const qint64 announced =
            reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthKnown);
        const QNetworkReply::NetworkError error = reply->error();
        // The order of these tests decides what the user is told. Write and size failures come
        // first, since they hold whatever the server said. The status comes before Qt's error
        // code, because Qt also reports an error for an answer such as 404, and the number says
        // more.
        if (last == Taken::WriteFailed) {
            result.failure = Failure::Other;
            result.errorText = writeFailed();
        } else if (last == Taken::TooLarge) {
            result.failure = Failure::TooLarge;
            result.errorText =
                GetString(64468, QStringLiteral("Die Antwort von %1 ist größer als erlaubt."))
                    .arg(where);
        } else if (redirects > 0 && error == QNetworkReply::NoError &&
                   (result.httpStatus < 200 ||
                    (result.httpStatus >= 300 && result.httpStatus <= 399))) {
            // Redirects followed up to the limit, and the last still
            // redirected.
            result.failure = Failure::Other;
            result.errorText =
                GetString(64469, QStringLiteral("Die Weiterleitungen von %1 enden nicht (eine "
                                                "Schleife von Weiterleitungen; mehr als %2 "
                                                "befolgt)."))
                    .arg(where, QString::number(MaxRedirects));
        } else if (result.httpStatus >= 300 && result.httpStatus <= 399) {
            // A redirect that was not followed: Qt does not offer one to
            // another scheme (ftp:, file:) at all.
            result.failure = Failure::BadAddress;
            result.errorText =
                GetString(64470, QStringLiteral("Die Weiterleitung von %1 wurde nicht befolgt."))
                    .arg(where);
        } else if (result.httpStatus != 0 && (result.httpStatus < 200 || result.httpStatus > 299)) {
            // Status 0 means no HTTP status arrived, so that case goes on to the connection errors
            // below.
            result.failure = Failure::HttpStatus;
            result.errorText =
                GetString(64471, QStringLiteral("Der Server %1 antwortete mit dem Status %2."))
                    .arg(where, QString::number(result.httpStatus));
        } else if (lengthKnown && result.received < announced) {
            // If 1000 bytes were announced and 600 came, the text names both numbers. Being tested
            // before the connection errors, a line lost in the middle of the body is told as an
            // incomplete answer.
            result.failure = Failure::Truncated;
            result.errorText =
                GetString(64472,
                          QStringLiteral("Die Antwort von %1 ist unvollständig (%2 von %3 Bytes)."))
                    .arg(where, QString::number(result.received), QString::number(announced));
        } else if (isNoConnection(error)) {
            result.failure = Failure::NoConnection;
            result.errorText =
                GetString(64473, QStringLiteral("Keine Verbindung zu %1.")).arg(where);
        } else if (error == QNetworkReply::ProtocolUnknownError) {
            result.failure = Failure::BadAddress;
            result.errorText = badAddressText(where);
        } else if (error == QNetworkReply::RemoteHostClosedError ||
                   error == QNetworkReply::ProtocolFailure) {
            // Reached when no length was announced, or when it gave no sign of a gap, but the
            // connection still ended badly.
            result.failure = Failure::Truncated;
            result.errorText = GetString(64474, QStringLiteral("Die Verbindung zu %1 wurde vor "
                                                               "dem Ende der Antwort getrennt."))
                                   .arg(where);
        } else if (error != QNetworkReply::NoError) {
            result.failure = Failure::Other;
            result.errorText =
                GetString(64475, QStringLiteral("Die Anfrage an %1 ist fehlgeschlagen."))
                    .arg(where);
        }
    }
    // Callers never get a partial body together with a failure. Bytes already written to a sink
    // stay there, so the caller has to discard them.
    if (result.failure != Failure::None)
        result.body.clear();
    // The connected lambdas refer to local variables of this function, so they are cut off before
    // it returns. The reply itself is deleted later from the event loop, as its own signals may
    // still be on the call stack.
    reply->disconnect(&loop);
    reply->deleteLater();
    return result;
}
