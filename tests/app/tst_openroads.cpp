// Every road that hands a file or an address to the desktop tells the user
// when no program took it: the desktop's opener is a fake that fails, as
// xdg-open does where no viewer or browser is installed, or there is no
// opener at all (the test's platform has no desktop services).
#include "app/mainwindowdialogs.h"
#include "coverexchange/mirellelocal.h"
#include "dvdlookup/brenvikglobals.h"
#include "dvdlookup/frmofflinebrenvikdetailview.h"
#include "media/unreadfiles.h"
#include "platform/desktopopen.h"
#include "platform/messageservice.h"
#include "platform/services.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>
#include <QtTest>
#include <functional>

namespace {

using Road = std::function<void(const QString &file)>;

} // namespace

Q_DECLARE_METATYPE(Road)

class tst_OpenRoads : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_opener;

private Q_SLOTS:
    void initTestCase()
    {
        // An opener that ends with an error, as the desktop's does when no
        // program takes the address.
        const QString opener = m_dir.filePath(QStringLiteral("xdg-open"));
        QFile f(opener);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"xdg-open: no method available\" >&2\nexit 3\n");
        f.close();
        QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner));
        m_opener = opener;
        MainDialogs::reset();
        MirelleLocal::setOpener({});
    }
    void cleanupTestCase()
    {
        DesktopOpen::setOpenerProgram(QString());
        Services::setMessages(nullptr);
    }

    void failedOpenerIsTold_data()
    {
        QTest::addColumn<bool>("openerRuns"); // false: nothing can be started
        QTest::addColumn<Road>("road");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("named");
        QTest::newRow("main window: a file")
            << true << Road([](const QString &file) { MainDialogs::open(file); })
            << "Es wurde kein Programm gefunden"
            << "page.html";
        QTest::newRow("main window: a web address, nothing started")
            << false << Road([](const QString &) {
                   MainDialogs::open(QStringLiteral("https://example.org/"));
               })
            << "Es wurde kein Programm gefunden"
            << "example.org";
        QTest::newRow("list of unread files, nothing started")
            << false << Road([](const QString &) {
                   UnreadFiles unread(UnreadFiles::dropTexts(QStringLiteral("Nicht gelesen:")));
                   unread.listFiles({QStringLiteral("/music/a.mp3")});
                   QVERIFY(!unread.offer(QString()).isEmpty());
               })
            << "Es wurde kein Programm gefunden"
            << "tmpAutoAdding_Errors.txt";
        QTest::newRow("cover exchange: web page") << true << Road([](const QString &) {
            MirelleLocal::openWeb(QUrl(QStringLiteral("https://example.org/cover")));
        }) << "Die Seite konnte nicht im Browser"
                                                  << "example.org/cover";
        QTest::newRow("DVD look-up: web page") << true << Road([](const QString &) {
            Brenvik::openWeb(QUrl(QStringLiteral("https://example.org/film")));
        }) << "Die Seite konnte nicht im Browser"
                                               << "example.org/film";
        QTest::newRow("DVD look-up: link of the offline details")
            << true << Road([](const QString &) {
                   frmOfflineBrenvikDetailView view;
                   emit view.IEDVD->anchorClicked(QUrl(QStringLiteral("https://example.org/link")));
                   QTRY_VERIFY(!static_cast<RecordingMessageService &>(Services::messages())
                                    .shown.isEmpty());
               })
            << "Die Seite konnte nicht im Browser"
            << "example.org/link";
    }
    void failedOpenerIsTold()
    {
        QFETCH(bool, openerRuns);
        QFETCH(Road, road);
        QFETCH(QString, told);
        DesktopOpen::setOpenerProgram(openerRuns ? m_opener : QString());
        QFETCH(QString, named);
        auto *messages = new RecordingMessageService;
        // The unread-files list asks first whether to show it.
        messages->queueAnswer(MessageService::Answer::Yes);
        Services::setMessages(messages);
        const QString file = m_dir.filePath(QStringLiteral("page.html"));
        QFile page(file);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        road(file);
        QTRY_VERIFY(!messages->shown.isEmpty() &&
                    messages->shown.constLast().text.startsWith(told));
        QVERIFY2(messages->shown.constLast().text.contains(named),
                 qPrintable(messages->shown.constLast().text));
        Services::setMessages(nullptr);
    }
};

QTEST_MAIN(tst_OpenRoads)
#include "tst_openroads.moc"
