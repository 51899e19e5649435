// Every road that hands a file or an address to the desktop tells the user
// when no program took it: the desktop's opener is a fake that fails, as
// xdg-open does where no viewer or browser is installed, or there is no
// opener at all (the test's platform has no desktop services).
#include "app/mainwindowdialogs.h"
#include "coverexchange/mirellelocal.h"
#include "dvdlookup/brenvikglobals.h"
#include "dvdlookup/frmofflinebrenvikdetailview.h"
#include "media/unreadfiles.h"
#include "media/unreadfileswindow.h"
#include "platform/desktopopen.h"
#include "platform/messageservice.h"
#include "platform/services.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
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
    // The list of unread files that no program takes is shown in a window
    // of the program; nothing else is said.
    void unreadListNobodyOpensIsShownInTheProgram_data()
    {
        QTest::addColumn<bool>("openerRuns");
        QTest::newRow("nothing started") << false;
        QTest::newRow("the opener fails") << true;
    }
    void unreadListNobodyOpensIsShownInTheProgram()
    {
        QFETCH(bool, openerRuns);
        DesktopOpen::setOpenerProgram(openerRuns ? m_opener : QString());
        auto *messages = new RecordingMessageService;
        messages->queueAnswer(MessageService::Answer::Yes);
        Services::setMessages(messages);
        UnreadFiles unread(UnreadFiles::dropTexts(QStringLiteral("Nicht gelesen:")));
        unread.listFile(QStringLiteral("/music/a.mp3"), QStringLiteral("Kaputt."));
        const QString list = unread.offer(QString());
        QVERIFY(!list.isEmpty());
        UnreadFilesWindow *shown = nullptr;
        QTRY_VERIFY([&shown] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *window = qobject_cast<UnreadFilesWindow *>(w);
                    window && window->isVisible())
                    shown = window;
            return shown != nullptr;
        }());
        QCOMPARE(shown->listPath(), list);
        QVERIFY(
            shown->txtList->toPlainText().contains(QStringLiteral("/music/a.mp3\n    Kaputt.")));
        QCOMPARE(messages->shown.size(), 1); // the question only
        delete shown;
        Services::setMessages(nullptr);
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
