#pragma once

// An image of a USB stick's file system in a file, made by the system's own
// tools with the volume serial given (eight hex digits, "1234ABCD"): FAT
// (mkfs.vfat) or exFAT (mkfs.exfat, then tune.exfat sets the serial).
// Nothing is mounted.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace FatImage {

enum class Kind { Fat, ExFat };

// The tools lie in the sbin folders, which an ordinary user's PATH lacks.
inline bool runTool(const QString &name, const QStringList &arguments)
{
    const QString tool = QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (tool.isEmpty()) {
        qWarning("%s is not installed (scripts/deps.sh lists its package)", qPrintable(name));
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s: %s", qPrintable(name), p.readAll().constData());
        return false;
    }
    return true;
}

inline bool make(Kind kind, const QString &file, const QString &serial)
{
    QFile::remove(file);
    if (kind == Kind::Fat)
        return runTool(QStringLiteral("mkfs.vfat"), {QStringLiteral("-C"), QStringLiteral("-i"),
                                                     serial, file, QStringLiteral("2048")});
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(4 * 1024 * 1024))
            return false;
    }
    return runTool(QStringLiteral("mkfs.exfat"), {file}) &&
           runTool(QStringLiteral("tune.exfat"),
                   {QStringLiteral("-I"), QStringLiteral("0x") + serial, file});
}

// The serial as the system writes it ("1234-ABCD").
inline QString shown(const QString &serial)
{
    return serial.left(4).toUpper() + QLatin1Char('-') + serial.mid(4).toUpper();
}

} // namespace FatImage
