#pragma once

// A second copy of the program beside the one under test, run as a child
// process of the test: a holder keeps the catalogue locked for itself until
// it is stopped; a runner adds borrowers in one transaction after another
// and says on its output how many it has been told are stored.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>

#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace SecondCopy {

inline const char *const HolderFlag = "--second-copy-holder";
inline const char *const RunnerFlag = "--second-copy-runner";

// Takes the exclusive lock (no other connection may even read), says "held"
// and keeps it until its input ends.
inline int hold(const char *file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 2;
    std::printf("held\n");
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

// Commits ten borrowers at a time, as a run of the program does, until the
// stop file exists; after each commit that succeeded it prints the number
// stored so far. A commit that fails is not counted.
inline int run(const char *file, const char *stopFile)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr);
    long told = 0;
    while (::access(stopFile, F_OK) != 0) {
        bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (int i = 0; ok && i < 10; ++i)
            ok = sqlite3_exec(db, "INSERT INTO tblLeiher (Person) VALUES ('Second copy')", nullptr,
                              nullptr, nullptr) == SQLITE_OK;
        if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            told += 10;
            std::printf("%ld\n", told);
            std::fflush(stdout);
        } else {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        ::usleep(2000);
    }
    sqlite3_close(db);
    return 0;
}

inline int runIfAsked(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], HolderFlag) == 0)
        return hold(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], RunnerFlag) == 0)
        return run(argv[2], argv[3]);
    return -1;
}

// Starts the child and returns once it holds the lock (holder) or has
// stored its first borrowers (runner).
inline bool start(QProcess &child, const QStringList &arguments)
{
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForStarted())
        return false;
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(60000))
            return false;
    }
    return true;
}

inline bool startHolder(QProcess &child, const QString &file)
{
    return start(child, {QString::fromLatin1(HolderFlag), file}) &&
           child.readLine().trimmed() == QByteArray("held");
}

inline bool startRunner(QProcess &child, const QString &file, const QString &stopFile)
{
    return start(child, {QString::fromLatin1(RunnerFlag), file, stopFile});
}

// Stops the runner and gives the last number it was told is stored (-1
// when it did not end as asked).
inline long stopRunner(QProcess &child, const QString &stopFile)
{
    QFile(stopFile).open(QIODevice::WriteOnly);
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return -1;
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    long last = 0;
    for (const QByteArray &line : lines) {
        if (!line.trimmed().isEmpty())
            last = line.trimmed().toLong();
    }
    return last;
}

} // namespace SecondCopy
