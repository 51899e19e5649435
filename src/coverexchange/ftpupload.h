#pragma once

#include <QString>
#include <functional>

// One anonymous FTP upload through libcurl. While the transfer runs, tick
// is called often (the caller lets window events run there); it returns
// false to abort. A transfer that moves no byte for timeoutSeconds ends.
namespace FtpUpload {

struct Result
{
    bool ok = false;
    bool couldNotConnect = false;
    bool aborted = false;
    long replyCode = 0; // the server's last reply (550, 553 ...)
    QString errorText;
};

// host: "name" or "name:port"; remotePath: "/upload/dvd/Name.jpg" (each
// segment is percent-encoded here).
Result send(const QString &host, const QString &remotePath, const QString &localFile,
            int timeoutSeconds, const std::function<bool()> &tick);

} // namespace FtpUpload
