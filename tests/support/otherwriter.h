#pragma once

// Another program that writes the catalogue, run as a child process of the
// test: it takes the write lock, adds a borrower, says "held" on its
// output, keeps the lock for a while and commits.

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace OtherWriter {

inline const char *const Flag = "--other-writer";

// The child's work: main() calls it when it finds Flag first.
inline int run(const char *file, int holdMs)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_busy_timeout(db, 60000);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO tblLeiher (Person) VALUES ('Carla')",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return 3;
    std::printf("held\n");
    std::fflush(stdout);
    ::usleep(useconds_t(holdMs) * 1000);
    const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 4;
}

inline int runIfAsked(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], Flag) == 0)
        return run(argv[2], std::atoi(argv[3]));
    return -1;
}

// Starts the child on file and returns once it holds the lock; false when
// it did not get there.
inline bool start(QProcess &child, const QString &file, int holdMs)
{
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(Flag), file, QString::number(holdMs)});
    if (!child.waitForStarted())
        return false;
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(60000))
            return false;
    }
    return child.readLine().trimmed() == QByteArray("held");
}

} // namespace OtherWriter
