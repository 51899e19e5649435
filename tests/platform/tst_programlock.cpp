// The one rule of the program's lock files: a holder proven gone gives the
// lock up, a running one is waited for, and a file that proves nothing (cut
// off, garbled, another machine's) is neither taken nor waited for, and is
// told once per run.

#include "platform/programlock.h"
#include "platform/services.h"
#include "support/fifo.h"
#include "support/permissionbits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

// A process id that is certainly not running any more.
qint64 goneProcess()
{
    QProcess gone;
    gone.start(QStringLiteral("true"));
    if (!gone.waitForStarted())
        return -1;
    const qint64 pid = gone.processId();
    gone.waitForFinished();
    return pid;
}

const QString Blocked = QStringLiteral("Solange sie dort liegt, geschieht nichts.");

} // namespace

class TestProgramLock : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_messages = new RecordingMessageService;
        Services::setMessages(m_messages);
    }
    void cleanup() { Services::setMessages(nullptr); }

    void fileThatProvesNothingIsToldOnceAndNotTaken_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("unopenable"); // its permission bits keep everyone out
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("said");
        const QByteArray running = QByteArray::number(QCoreApplication::applicationPid());
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        QTest::newRow("empty, cut off by a crash")
            << QByteArray() << false << int(ProgramLock::State::Unreadable)
            << "ist leer oder kann nicht";
        QTest::newRow("garbled") << QByteArray("\x01\x02zz\n") << false
                                 << int(ProgramLock::State::Unreadable)
                                 << "ist leer oder kann nicht";
        // A regular file of a lock's size that cannot be opened: it is told
        // as one that cannot be read, not as something else lying there. Read,
        // it would name a holder that is gone.
        QTest::newRow("cannot be opened (mode 000)")
            << QByteArray::number(goneProcess()) + "\ntavlin\n" + host + "\n"
            << true << int(ProgramLock::State::Unreadable)
            << "ist leer oder kann nicht gelesen werden";
        // The id of a process that runs here: on the other machine it proves
        // nothing.
        QTest::newRow("another machine") << running + "\ntavlin\nnas-kueche.example\n"
                                         << false << int(ProgramLock::State::OtherMachine)
                                         << "auf dem Rechner nas-kueche.example";
        // Two computers of one default name share the folder: the machine
        // id that the file records tells them apart.
        QTest::newRow("another machine of this host name")
            << running + "\ntavlin\n" + host + "\n0123456789abcdef0123456789abcdef\n"
            << false << int(ProgramLock::State::OtherMachine)
            << "auf einem anderen Rechner, der ebenfalls " + QString::fromUtf8(host) + " heißt";
    }
    void fileThatProvesNothingIsToldOnceAndNotTaken()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, unopenable);
        QFETCH(int, state);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("list.lock"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // Root passes permission bits: it gives that right up meanwhile.
        std::optional<PermissionBitsScope> bits;
        if (unopenable) {
            QVERIFY(f.setPermissions(QFileDevice::Permissions()));
            bits.emplace();
            QVERIFY(bits->ok());
        }

        // Not waited for: the long wait would be spent on a running holder
        // only.
        for (int attempt = 0; attempt < 3; ++attempt) {
            ProgramLock lock(file, Blocked);
            QVERIFY(!lock.tryLock(10 * 60 * 1000));
            QCOMPARE(int(lock.state()), state);
            QVERIFY2(lock.reason().contains(file), qPrintable(lock.reason()));
        }
        QCOMPARE(m_messages->shown.size(), 1);
        const QString text = m_messages->shown.first().text;
        QVERIFY2(text.contains(QStringLiteral("Die Sperrdatei ") + file), qPrintable(text));
        QVERIFY2(text.contains(said), qPrintable(text));
        QVERIFY2(text.contains(Blocked), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("löschen Sie die Sperrdatei")), qPrintable(text));
        QCOMPARE(m_messages->shown.first().icon, MessageService::Icon::Warning);

        // Work the user asked for is answered every time.
        ProgramLock asked(file, Blocked);
        QVERIFY(!asked.tryLock(0));
        asked.tell();
        asked.tell();
        QCOMPARE(m_messages->shown.size(), 2);

        // Left as it was, for the user to look at.
        bits.reset();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }

    // Where a lock file should be lies something that is no lock file: it
    // is never opened to be read (a FIFO would hold the open for ever, a
    // huge file the read), proves nothing, and is told like an unreadable
    // one; it stays as it is.
    void fileThatIsNoLockFileIsNeverRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a file of 1 GB") << "huge";
        QTest::newRow("a link to a lock file of a gone holder") << "link";
    }
    void fileThatIsNoLockFileIsNeverRead()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("list.lock"));
        std::unique_ptr<FifoFile> fifo;
        if (kind == QLatin1String("fifo")) {
            fifo = std::make_unique<FifoFile>(file);
            QVERIFY(fifo->made());
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(file));
        } else if (kind == QLatin1String("huge")) {
            // Its first line would be a gone holder's; the rest never ends.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::number(goneProcess()));
            QVERIFY(f.resize(qint64(1) << 30)); // sparse: no time, no room
        } else {
            const QString target = dir.filePath(QStringLiteral("elsewhere"));
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::number(goneProcess()) + "\ntavlin\n" +
                    QSysInfo::machineHostName().toUtf8() + "\n");
            f.close();
            QVERIFY(QFile::link(target, file));
        }
        const QFileInfo before(file);

        ProgramLock lock(file, Blocked);
        QVERIFY(!lock.tryLock(10 * 60 * 1000));
        QCOMPARE(lock.state(), ProgramLock::State::Unreadable);
        QCOMPARE(m_messages->shown.size(), 1);
        const QString text = m_messages->shown.first().text;
        QVERIFY2(text.contains(QStringLiteral("Die Sperrdatei ") + file +
                               QStringLiteral(" ist keine gewöhnliche Datei oder viel zu groß")),
                 qPrintable(text));
        QVERIFY2(text.contains(Blocked), qPrintable(text));
        if (fifo) {
            QVERIFY(!fifo->readerFound());
            QVERIFY(fifo->stillThere());
        }
        const QFileInfo after(file);
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.size(), before.size());
    }

    void holderDecidesWhetherTheLockIsTaken_data()
    {
        QTest::addColumn<bool>("holderRuns");
        QTest::addColumn<QString>("hostName"); // empty: none, as older files have
        // The file records this machine's id and boot, as QLockFile writes
        // them.
        QTest::addColumn<bool>("machineId");
        // Else a QLockFile of this process holds it and wrote the file.
        QTest::addColumn<bool>("writtenByHand");
        const QString here = QSysInfo::machineHostName();
        QTest::newRow("holder gone") << false << here << false << true;
        QTest::newRow("holder gone, no host name") << false << QString() << false << true;
        QTest::newRow("holder runs") << true << here << true << false;
        // The computer was renamed since: its machine id says it is this one.
        QTest::newRow("this machine under another host name, holder gone")
            << false << "vorher.example" << true << true;
        QTest::newRow("this machine under another host name, holder runs")
            << true << "vorher.example" << true << true;
    }
    void holderDecidesWhetherTheLockIsTaken()
    {
        QFETCH(bool, holderRuns);
        QFETCH(QString, hostName);
        QFETCH(bool, machineId);
        QFETCH(bool, writtenByHand);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("folder.lock"));
        std::unique_ptr<QLockFile> running;
        QProcess holder;
        if (writtenByHand) {
            // The holder: a process of this machine, gone or running.
            holder.start(QStringLiteral("sleep"), {QStringLiteral("600")});
            QVERIFY(holder.waitForStarted());
            const qint64 pid = holder.processId();
            if (!holderRuns) {
                holder.kill();
                QVERIFY(holder.waitForFinished());
            }
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray content = QByteArray::number(pid) + "\nsleep\n" + hostName.toUtf8() + "\n";
            if (machineId)
                content += QSysInfo::machineUniqueId() + "\n" + QSysInfo::bootUniqueId() + "\n";
            f.write(content);
        } else {
            running = std::make_unique<QLockFile>(file);
            QVERIFY(running->tryLock(0));
        }
        ProgramLock lock(file, Blocked);
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(lock.tryLock(holderRuns ? 300 : 0), !holderRuns);
        QCOMPARE(lock.state(), holderRuns ? ProgramLock::State::Busy : ProgramLock::State::Taken);
        if (holderRuns)
            QVERIFY(waited.elapsed() >= 300);
        QVERIFY(m_messages->shown.isEmpty());
        if (holderRuns) {
            running.reset();
            holder.kill();
            holder.waitForFinished();
            QVERIFY(lock.tryLock(0));
        }
        lock.unlock();
        // Nothing of the lock is left, nor of the way it was taken over.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

private:
    RecordingMessageService *m_messages = nullptr;
};

QTEST_MAIN(TestProgramLock)
#include "tst_programlock.moc"
