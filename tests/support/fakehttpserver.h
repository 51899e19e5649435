#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests of network code. Each path
// has a scripted answer; every request is recorded with its raw target
// ("/Services/Page.aspx?ID=..."), so a test can check what was sent.
// Answers can misbehave the way a real server or network does: hang,
// close early, announce more than they send, redirect.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

class FakeHttpServer : public QObject
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/xml; charset=utf-8";
        QList<QPair<QByteArray, QByteArray>> headers;
        // Never answer (the client's time-out must end the request).
        bool hang = false;
        // Announce the whole body's length, send only this many bytes and close.
        qsizetype truncateAt = -1;
        // Send the body one byte every this many milliseconds.
        int dripMs = 0;
        // In place of body: this many bytes made while they are sent, so a
        // huge answer is never held by the server.
        qint64 generatedBytes = -1;
        // In place of body: chunked data that never ends.
        bool endless = false;
    };

    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray path() const
        {
            return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        }
        QByteArray query() const
        {
            const qsizetype q = target.indexOf('?');
            return q < 0 ? QByteArray() : target.mid(q + 1);
        }
    };

    FakeHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                m_sockets << s;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>/"
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port()); }
    QUrl url(const QString &pathAndQuery) const
    {
        return QUrl(base() + (pathAndQuery.startsWith(QLatin1Char('/')) ? pathAndQuery.mid(1)
                                                                        : pathAndQuery));
    }

    // The answer for a path ("/Services/UpdateCenter.aspx"); a handler sees
    // the request and may pick the answer (e.g. by its query).
    void on(const QByteArray &path, const Answer &answer)
    {
        m_handlers.remove(path);
        m_fixed[path] = answer;
    }
    void on(const QByteArray &path, std::function<Answer(const Request &)> handler)
    {
        m_fixed.remove(path);
        m_handlers[path] = std::move(handler);
    }
    // A port on 127.0.0.1 where nothing listens, so a connection to it is
    // refused: one a listener had, closed again. 0 when none was had.
    static quint16 closedPort()
    {
        QTcpServer closed;
        return closed.listen(QHostAddress::LocalHost, 0) ? closed.serverPort() : 0;
    }
    static Answer text(const QByteArray &body, int status = 200)
    {
        Answer a;
        a.status = status;
        a.body = body;
        return a;
    }
    static Answer bytes(const QByteArray &body)
    {
        Answer a;
        a.body = body;
        a.contentType = "application/octet-stream";
        return a;
    }
    static Answer generated(qint64 size)
    {
        Answer a = bytes({});
        a.generatedBytes = size;
        return a;
    }
    static Answer endlessChunks()
    {
        Answer a = bytes({});
        a.endless = true;
        return a;
    }
    // The byte at a position of a generated body.
    static char generatedByte(qint64 at) { return char(at % 251); }

    static Answer redirect(const QByteArray &location)
    {
        Answer a;
        a.status = 302;
        a.headers.append({"Location", location});
        return a;
    }

    QList<Request> requests;
    // Requests to one path.
    QList<Request> requestsTo(const QByteArray &path) const
    {
        QList<Request> found;
        for (const Request &r : requests) {
            if (r.path() == path)
                found << r;
        }
        return found;
    }

private:
    void onData(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request r;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            r.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        if (buffer.size() < headerEnd + 4 + length)
            return;
        r.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        requests << r;
        answer(s, r);
    }

    void answer(QTcpSocket *s, const Request &r)
    {
        Answer a;
        if (m_handlers.contains(r.path()))
            a = m_handlers[r.path()](r);
        else if (m_fixed.contains(r.path()))
            a = m_fixed[r.path()];
        else
            a = text("not found", 404);
        if (a.hang)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\n";
        out += "Content-Type: " + a.contentType + "\r\n";
        if (a.endless || a.generatedBytes >= 0) {
            out += a.endless ? QByteArray("Transfer-Encoding: chunked\r\n")
                             : "Content-Length: " + QByteArray::number(a.generatedBytes) + "\r\n";
            out += "Connection: close\r\n\r\n";
            s->write(out);
            feedGenerated(s, a.endless, a.generatedBytes);
            return;
        }
        out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        out += "Connection: close\r\n";
        for (const auto &h : a.headers)
            out += h.first + ": " + h.second + "\r\n";
        out += "\r\n";
        if (a.dripMs > 0) {
            s->write(out);
            auto *timer = new QTimer(s);
            auto sent = std::make_shared<qsizetype>(0);
            connect(timer, &QTimer::timeout, s, [s, timer, sent, body = a.body] {
                if (*sent >= body.size()) {
                    timer->stop();
                    s->disconnectFromHost();
                    return;
                }
                s->write(body.mid((*sent)++, 1));
            });
            timer->start(a.dripMs);
            return;
        }
        out += a.truncateAt >= 0 ? a.body.left(a.truncateAt) : a.body;
        s->write(out);
        s->flush();
        s->disconnectFromHost();
    }

    // Writes the generated body as the socket drains, a little at a time.
    void feedGenerated(QTcpSocket *s, bool endless, qint64 size)
    {
        constexpr qint64 Piece = 64 * 251 * 16; // whole cycles of the pattern
        QByteArray piece(Piece, Qt::Uninitialized);
        for (qint64 i = 0; i < Piece; ++i)
            piece[i] = generatedByte(i);
        const QByteArray chunk = QByteArray::number(Piece, 16) + "\r\n" + piece + "\r\n";
        auto left = std::make_shared<qint64>(size);
        const auto feed = [s, endless, left, piece, chunk] {
            while (s->state() == QAbstractSocket::ConnectedState &&
                   s->bytesToWrite() < 1024 * 1024) {
                if (endless) {
                    // A socket that takes nothing more ends the feed.
                    if (s->write(chunk) <= 0)
                        return;
                    continue;
                }
                if (*left <= 0) {
                    *left = -1;
                    s->disconnectFromHost();
                    return;
                }
                const qint64 n = qMin(*left, qint64(piece.size()));
                s->write(piece.constData(), n);
                *left -= n;
            }
        };
        connect(s, &QTcpSocket::bytesWritten, s, feed);
        feed();
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QByteArray, Answer> m_fixed;
    QHash<QByteArray, std::function<Answer(const Request &)>> m_handlers;
};
