// Opening with the desktop's program: an opener that finds no program for
// an address must reach the user, not only the terminal.
#include "platform/desktopopen.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_DesktopOpen : public QObject
{
    Q_OBJECT

private slots:
    void openerOutcomeIsReported_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("failed");
        // What xdg-open does when no program takes the address.
        QTest::newRow("no program for it")
            << QByteArray("#!/bin/sh\necho \"xdg-open: $1: www-browser: not found\" >&2\nexit 3\n")
            << true;
        QTest::newRow("opened") << QByteArray("#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/got\"\n")
                                << false;
    }
    void openerOutcomeIsReported()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, failed);
        QTemporaryDir dir;
        const QString opener = dir.filePath(QStringLiteral("opener"));
        QFile f(opener);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        DesktopOpen::setOpenerProgram(opener);

        int told = 0;
        const QUrl page = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Hilfe.html")));
        QVERIFY(DesktopOpen::openUrl(page, [&told] { ++told; }));
        if (failed) {
            QTRY_COMPARE(told, 1);
        } else {
            QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("got"))));
            // The opener has ended and been seen to end: its watcher is gone.
            QTRY_VERIFY(qApp->findChildren<QProcess *>().isEmpty());
            QCOMPARE(told, 0);
            QFile got(dir.filePath(QStringLiteral("got")));
            QVERIFY(got.open(QIODevice::ReadOnly));
            QCOMPARE(got.readAll().trimmed(), page.toLocalFile().toUtf8());
        }

        // An opener that cannot be started at all is a failure too.
        DesktopOpen::setOpenerProgram(dir.filePath(QStringLiteral("missing")));
        told = 0;
        QVERIFY(DesktopOpen::openUrl(page, [&told] { ++told; }));
        QTRY_COMPARE(told, 1);
        DesktopOpen::setOpenerProgram(QString());
    }
};

QTEST_MAIN(tst_DesktopOpen)
#include "tst_desktopopen.moc"
