/*
 * Sends one local file to an FTP server with libcurl and returns the outcome in a Result. send()
 * blocks until the transfer ends; meanwhile libcurl fetches the data through readChunk and calls
 * onProgress, which runs the caller's tick. Both callbacks work on one Transfer on the stack of
 * send().
 */
#include "coverexchange/ftpupload.h"

#include <QByteArray>
#include <QFile>
#include <QUrl>

#include <curl/curl.h>

namespace FtpUpload {

namespace {

struct Transfer
{
    QFile *file = nullptr;
    const std::function<bool()> *tick = nullptr;
    bool aborted = false;
};

size_t readChunk(char *buffer, size_t size, size_t count, void *user)
{
    // A read of 0 bytes tells libcurl that the file has ended, so a read error (-1) must be turned
    // into the abort code.
    auto *t = static_cast<Transfer *>(user);
    const qint64 got = t->file->read(buffer, qint64(size * count));
    return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    // An empty tick is skipped. A non-zero return makes libcurl stop the transfer, and the flag
    // records that the caller wanted it.
    if (*t->tick && !(*t->tick)()) {
        t->aborted = true;
        return 1;
    }
    return 0;
}

} // namespace

Result send(const QString &host, const QString &remotePath, const QString &localFile,
            int timeoutSeconds, const std::function<bool()> &tick)
{
    // A function-local static, so libcurl is initialised on the first call only and the outcome
    // holds for later ones.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Result result;
    QFile file(localFile);
    if (!initialised || host.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        result.errorText =
            host.isEmpty() ? QStringLiteral("Kein FTP-Server eingestellt.") : file.errorString();
        return result;
    }
    QByteArray path;
    // "/upload/dvd/A B.jpg" splits into "", "upload", "dvd" and "A B.jpg", which join to
    // "//upload/dvd/A%20B.jpg"; mid(1) below drops the extra slash.
    for (const QString &segment : remotePath.split(QLatin1Char('/')))
        path += '/' + QUrl::toPercentEncoding(segment);
    path = path.mid(1);
    const QByteArray url = "ftp://" + host.toUtf8() + path;

    CURL *curl = curl_easy_init();
    if (!curl) {
        result.errorText = QStringLiteral("libcurl kann nicht gestartet werden.");
        return result;
    }
    Transfer t{&file, &tick};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(curl, CURLOPT_READDATA, &t);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    // Without this libcurl never calls the progress function, and tick would not run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(timeoutSeconds));
    // Ends a stalled transfer, not a slow one: there is no limit on the total time.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_FTP_RESPONSE_TIMEOUT, long(timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode code = curl_easy_perform(curl);
    // Must be read before the cleanup frees the handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.replyCode);
    curl_easy_cleanup(curl);

    result.ok = code == CURLE_OK;
    result.aborted = t.aborted;
    result.couldNotConnect = code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
                             code == CURLE_OPERATION_TIMEDOUT;
    // libcurl's own buffer names the host; the log gets the code's text.
    if (!result.ok)
        result.errorText =
            QString::fromUtf8(curl_easy_strerror(code)) +
            (result.replyCode ? QStringLiteral(" (%1)").arg(result.replyCode) : QString());
    return result;
}

} // namespace FtpUpload
