#pragma once

// What the view benchmarks share: messages printed to the terminal, the
// set-up of settings, messages and log, the median of the timed runs and
// the resident memory of the process, the machine's load, a catalogue's
// pages dropped from the system's file cache.

#include "platform/services.h"
#include "platform/settingsstore.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

// Messages go to the terminal; nothing waits for an answer, the given one
// is returned at once.
class PrintingMessages : public MessageService
{
public:
    explicit PrintingMessages(Answer answer = Answer::Ok) : m_answer(answer) {}

    Answer show(const QString &text, Icon, Buttons, const QString &, QWidget *) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return m_answer;
    }

private:
    Answer m_answer;
};

// Settings in folder/config, messages printed, the error log in logFolder,
// German databases.
inline void setUpBenchServices(const QString &folder, const QString &logFolder)
{
    Services::setSettings(new IniSettingsStore(folder + QStringLiteral("/config")));
    Services::setMessages(new PrintingMessages);
    Services::settings().setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"),
                                  QStringLiteral("LogPath"), logFolder);
}

// Settings of this run only (a file "tavlin-bench-<name>-<process id>" in
// the temporary folder), messages printed and answered with `answer`, the
// error log in the temporary folder.
inline void setUpRunServices(const char *name,
                             MessageService::Answer answer = MessageService::Answer::Ok)
{
    Services::setSettings(new IniSettingsStore(QDir::temp().filePath(
        QStringLiteral("tavlin-bench-%1-%2")
            .arg(QString::fromLatin1(name))
            .arg(QCoreApplication::applicationPid()))));
    Services::setMessages(new PrintingMessages(answer));
    Services::settings().setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"),
                                  QStringLiteral("LogPath"), QDir::tempPath());
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median of timed runs with their spread: "12.3 ms (10.1-15.0, 5 runs)".
inline QString withSpread(std::vector<double> v, const char *unit = "ms", int decimals = 1)
{
    if (v.empty())
        return QStringLiteral("-");
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1 %2 (%3-%4, %5 runs)")
        .arg(v[v.size() / 2], 0, 'f', decimals)
        .arg(QString::fromLatin1(unit))
        .arg(v.front(), 0, 'f', decimals)
        .arg(v.back(), 0, 'f', decimals)
        .arg(v.size());
}

// Resident memory of the process in MB.
inline double residentMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// The machine's load as the system averages it over the last minute (the
// first figure of /proc/loadavg): other work beside a run slows it.
inline double loadNow()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readLine().split(' ').value(0).toDouble() : -1;
}

// The file's pages written out, then, when cold, dropped from the system's
// file cache, so that the next run reads what it needs from the disk.
inline void settleFile(const QString &path, bool cold)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    if (cold) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    } else {
        // Read through, as the shell's copy is before its run: the system
        // may have dropped pages of a file read long ago.
        static char buffer[1 << 20];
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
    }
    ::close(fd);
}
