#pragma once

// A FIFO where the program keeps a file of its own, for tests of files that
// must never be opened to be read: such an open waits for a writer for
// ever. A helper thread plays the writer from a few seconds on, again and
// again until the scope ends, so that code that does open the FIFO goes on
// (and its test fails) instead of hanging; it notes that it found a reader.

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class FifoFile
{
public:
    explicit FifoFile(const QString &path,
                      std::chrono::milliseconds patience = std::chrono::seconds(5))
        : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (!m_made)
            return;
        m_writer = std::thread([this, patience] {
            const auto from = std::chrono::steady_clock::now() + patience;
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (std::chrono::steady_clock::now() < from)
                    continue;
                // Opens only while a reader waits in its open.
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_readerFound = true;
                    ::close(fd);
                }
            }
        });
    }
    ~FifoFile()
    {
        m_stop = true;
        if (m_writer.joinable())
            m_writer.join();
    }
    FifoFile(const FifoFile &) = delete;
    FifoFile &operator=(const FifoFile &) = delete;

    bool made() const { return m_made; }
    // Whether anything opened the FIFO to read and waited for a writer.
    bool readerFound() const { return m_readerFound; }
    // Whether the FIFO still lies at its path.
    bool stillThere() const
    {
        struct stat st;
        return ::lstat(m_path.constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

private:
    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_readerFound{false};
    std::thread m_writer;
};
