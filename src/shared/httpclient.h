#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QEventLoop;
class QIODevice;
#include <QNetworkAccessManager>
class QNetworkReply;
class QTimer;

// The one HTTP client of the program and its companion components, over
// QNetworkAccessManager. Requests wait for their answer in a local event
// loop, so the caller reads like a blocking fetch; by default the user's
// input is held back meanwhile (a download with a cancel button allows it).
//
// Every request has a time-out (the setting "HttpTimeout" in seconds,
// 60 by default: no byte for that long ends it), a size cap, and goes only
// to http and https addresses, redirects included. Answers are untrusted:
// a failure comes back as a Failure with a text that never holds the
// address's query (keys and identifiers stay out of the error log).
class HttpClient : public QObject
{
    Q_OBJECT

public:
    enum class Failure {
        None,
        NoConnection, // refused, unknown host, unreachable, timed out
        BadAddress,   // empty, malformed, or a scheme other than http/https
        TooLarge,     // over the size cap
        Truncated,    // fewer bytes than the server announced
        HttpStatus,   // the server answered with a status other than 2xx
        Aborted,      // abort(), or the owner ended
        Other
    };

    struct Result
    {
        Failure failure = Failure::Other;
        QByteArray body; // empty when the answer went into a sink
        qint64 received = 0; // bytes of the answer taken
        int httpStatus = 0;
        bool timedOut = false;
        // The failure in words, with the address shown without its query.
        QString errorText;
        // When the answer could not be written into its sink: why, in the
        // user's words (a full disk, with the file's path).
        QString writeError;

        bool ok() const { return failure == Failure::None; }
        bool noConnection() const { return failure == Failure::NoConnection; }
        QString text() const { return QString::fromUtf8(body); }
    };

    using Header = QPair<QByteArray, QByteArray>;

    // network: the manager to use (a window's own, or the main window's);
    // null makes one of the client's own. owner: the client's parent; when
    // it ends, a running request ends as Aborted.
    explicit HttpClient(QNetworkAccessManager *network = nullptr, QObject *owner = nullptr);
    ~HttpClient() override;

    Result get(const QUrl &address);
    // A GET whose answer is written into sink as it arrives, so a large
    // download never lies in memory whole; the body stays empty. On a
    // failure the sink holds a part: the caller throws it away.
    Result download(const QUrl &address, QIODevice &sink);
    Result post(const QUrl &address, const QByteArray &body, const QList<Header> &headers = {});

    // Ends the running request; it returns with Failure::Aborted.
    void abort();
    bool isRunning() const { return m_reply != nullptr; }

    // Milliseconds without a byte after which a request ends as
    // NoConnection (timedOut set). Default: the setting, else 60 s.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    static int configuredTimeoutMs();

    // Largest answer accepted, in bytes; never more than HardMaxBytes,
    // whatever a caller (or a size a service announced) asks for.
    void setMaxBytes(qint64 bytes) { m_maxBytes = qBound<qint64>(0, bytes, HardMaxBytes); }
    qint64 maxBytes() const { return m_maxBytes; }
    static constexpr qint64 DefaultMaxBytes = 8 * 1024 * 1024;
    static constexpr qint64 HardMaxBytes = 1024LL * 1024 * 1024;

    // Milliseconds a request may last in all, however steadily bytes
    // arrive; then it ends as NoConnection (timedOut set). A server that
    // sends a byte now and then cannot hold it for ever. By default
    // (DeadlineFitsTheCap) the deadline fits what the request may move:
    // the bytes it sends (sentBytes) and the answer's size cap at a slow
    // line's rate, on top of the time a server may take to answer at all
    // (the time-out), so that it never cuts a request the time-out allows.
    void setDeadlineMs(int ms) { m_deadlineMs = ms; }
    int deadlineMs(qint64 sentBytes = 0) const;
    static constexpr int DeadlineFitsTheCap = -1;
    static constexpr qint64 SlowLineBytesPerSecond = 256 * 1024;
    // For the large downloads the user watches and can cancel.
    static constexpr int LongDownloadDeadlineMs = 3 * 60 * 60 * 1000;

    // Lets the user's input through while waiting (a cancel button).
    void setAllowUserInput(bool allow) { m_allowUserInput = allow; }

    // The address as it may be logged: scheme, host, port and path only.
    static QString loggableAddress(const QUrl &address);
    static bool isAllowedScheme(const QUrl &address);

Q_SIGNALS:
    void progress(qint64 received, qint64 total);

private:
    // Why a request cannot start (a refused address, a request running).
    std::optional<Result> refusal(const QUrl &address) const;
    Result run(QNetworkReply *reply, const QUrl &address, QIODevice *sink = nullptr,
               qint64 sentBytes = 0);
    void finish(Failure failure, const QString &why);

    QPointer<QNetworkAccessManager> m_network;
    QNetworkReply *m_reply = nullptr;
    QEventLoop *m_loop = nullptr;
    QTimer *m_timer = nullptr;
    Result *m_result = nullptr;
    QUrl m_address;
    int m_timeoutMs = -1;
    qint64 m_maxBytes = DefaultMaxBytes;
    int m_deadlineMs = DeadlineFitsTheCap;
    bool m_allowUserInput = false;
};
