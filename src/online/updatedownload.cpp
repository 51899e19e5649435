#include "online/updatedownload.h"

#include "platform/appfolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace UpdateDownload {

bool matches(const QByteArray &bytes, const Expected &expected)
{
    if (expected.size >= 0 && bytes.size() != expected.size)
        return false;
    const auto same = [&bytes](const QString &hex, QCryptographicHash::Algorithm algorithm) {
        return hex.trimmed().isEmpty() || QCryptographicHash::hash(bytes, algorithm).toHex() ==
                                              hex.trimmed().toLower().toLatin1();
    };
    return same(expected.md5, QCryptographicHash::Md5) &&
           same(expected.sha256, QCryptographicHash::Sha256);
}

QString safeFileName(const QUrl &address)
{
    const QString segment = address.path(QUrl::FullyDecoded).section(QLatin1Char('/'), -1);
    QString name;
    for (const QChar c : segment) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                           c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_');
        name += plain ? c : QLatin1Char('_');
    }
    if (name.size() > 120)
        name = name.right(120);
    // After the cut: a name starting with a dot would be a hidden file.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty() || name.count(QLatin1Char('_')) == name.size())
        name = QStringLiteral("Update.bin");
    return name;
}

QString saveInto(const QString &folder, const QString &fileName, const QByteArray &bytes)
{
    if (folder.isEmpty() || fileName.isEmpty() || fileName.contains(QLatin1Char('/')) ||
        !AppFolders::makePrivateFolder(folder))
        return {};
    const QDir dir(folder);
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString path = dir.filePath(fileName);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(base + QStringLiteral(" (%1)").arg(n) + suffix);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!file.commit())
        return {};
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

} // namespace UpdateDownload
