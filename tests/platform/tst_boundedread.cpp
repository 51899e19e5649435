// A file from outside is read whole only up to its reader's bound: a larger
// one is refused from its size, a pipe after one byte more than the bound.
#include "platform/boundedread.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <thread>

class TestBoundedRead : public QObject
{
    Q_OBJECT

private slots:
    void regularFiles_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("empty") << qint64(0) << true;
        QTest::newRow("at the bound") << qint64(4096) << true;
        QTest::newRow("one byte over") << qint64(4097) << false;
        // A hole: a huge file costs no disk, and is never read.
        QTest::newRow("four gigabytes") << qint64(4) * 1024 * 1024 * 1024 << false;
    }
    void regularFiles()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        QFile file(m_dir.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.resize(size));
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes("left over");
        QCOMPARE(BoundedRead::readAll(file, 4096, bytes), read);
        QCOMPARE(bytes.size(), read ? size : 0);
        QCOMPARE(BoundedRead::isTooLarge(file, 4096), !read);
    }

    // A small file read under a large bound holds what it read, not the
    // bound: a cover of a few KB read under the picture bound must not
    // keep 64 MiB of memory with it.
    void smallFileKeepsNoRoomForTheBound()
    {
        QFile file(m_dir.filePath(QStringLiteral("small")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(QByteArray(10000, 'x')), 10000);
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes;
        QVERIFY(BoundedRead::readAll(file, BoundedRead::PictureBytes, bytes));
        QCOMPARE(bytes, QByteArray(10000, 'x'));
        QVERIFY2(bytes.capacity() < 1024 * 1024, qPrintable(QString::number(bytes.capacity())));
    }

    // A pipe has no size: it is read up to one byte over the bound.
    void pipeOverTheBoundRefused()
    {
        const QString path = m_dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        std::thread writer([path] {
            QFile out(path);
            if (out.open(QIODevice::WriteOnly))
                out.write(QByteArray(10000, 'x'));
        });
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes;
        QVERIFY(!BoundedRead::readAll(in, 4096, bytes));
        QVERIFY(bytes.isEmpty());
        in.close();
        writer.join();
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestBoundedRead)
#include "tst_boundedread.moc"
