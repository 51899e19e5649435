// The one help opener: the page of the installation's language, its anchor,
// and a message instead of silence when a page is missing.

#include "platform/appfolders.h"
#include "platform/desktopopen.h"
#include "platform/services.h"
#include "shared/apphelp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Takes the place of the desktop's own handler for file addresses, so no browser starts.
// QDesktopServices finds the slot by the name "open" given in initTestCase(), so the two must be
// renamed together.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// All tests share one program folder, and the pages and log a test writes stay there for the next
// one. Language.ini is the exception, since init() removes it.
class TestAppHelp : public QObject
{
    Q_OBJECT

    QTemporaryDir m_program;
    UrlRecorder m_urls;
    RecordingMessageService *m_messages = nullptr;

    // Creates the parent folders first, as QFile does not. The file is closed on return, so its
    // bytes are on disk before the code under test reads them. A failing QVERIFY marks the test as
    // failed but leaves only this helper, not the test that called it.
    void writeFile(const QString &relative, const QByteArray &bytes = "<html></html>")
    {
        const QString path = m_program.filePath(relative);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void initTestCase()
    {
        AppFolders::setProgramFolder(m_program.path());
        Services::setSettings(new IniSettingsStore(m_program.filePath(QStringLiteral("settings"))));
        // The log folder named in LogPath is made here; missingPageIsTold() and
        // failuresAreLoggedInTheProgramsLanguage() read LogFile.xml from it.
        QVERIFY(QDir().mkpath(m_program.filePath(QStringLiteral("log"))));
        Services::settings().setValue(AppNames::Krondel, AppNames::Tavlin,
                                      QStringLiteral("LogPath"),
                                      m_program.filePath(QStringLiteral("log")));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
        // The same page in both languages.
        writeFile(QStringLiteral("Help/de/Einstieg.html"));
        writeFile(QStringLiteral("Help/en/Einstieg.html"));
    }
    void cleanupTestCase()
    {
        // The handler points at m_urls, which ends with this object, so it has to be taken out
        // first.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        AppFolders::setProgramFolder(QString());
        Services::setMessages(nullptr);
        Services::setSettings(nullptr);
    }
    void init()
    {
        // The tests compare exact counts, so addresses and messages of an earlier test or data row
        // must not be carried over.
        m_urls.opened.clear();
        m_messages = new RecordingMessageService;
        Services::setMessages(m_messages);
        // Without this the file of the "English" row would still be there for "no language file",
        // which would then open the page in en instead of de.
        QFile::remove(m_program.filePath(QStringLiteral("Language.ini")));
    }

    void opensThePageOfTheInstallationsLanguage_data()
    {
        QTest::addColumn<QByteArray>("languageIni");
        QTest::addColumn<QString>("folder");
        QTest::newRow("German") << QByteArray("[Language]\r\nLanguage=_DE\r\n") << "de";
        QTest::newRow("English") << QByteArray("[Language]\r\nLanguage=_EN\r\n") << "en";
        // Empty bytes mean that no Language.ini is written at all; German is the language then.
        QTest::newRow("no language file") << QByteArray() << "de";
    }

    void opensThePageOfTheInstallationsLanguage()
    {
        QFETCH(QByteArray, languageIni);
        QFETCH(QString, folder);
        if (!languageIni.isEmpty())
            writeFile(QStringLiteral("Language.ini"), languageIni);

        QVERIFY(AppHelp::openPage(QStringLiteral("Einstieg.html#Step4"), QStringLiteral("frmTest"),
                                  QStringLiteral("Form_KeyUp")));
        QCOMPARE(m_urls.opened.size(), 1);
        const QUrl url = m_urls.opened.constFirst();
        // The anchor is split off the name before the path is built: "Einstieg.html#Step4" with
        // _EN gives Help/en/Einstieg.html as the file and Step4 as the fragment.
        QCOMPARE(url.toLocalFile(), m_program.filePath(QStringLiteral("Help/") + folder +
                                                       QStringLiteral("/Einstieg.html")));
        QCOMPARE(url.fragment(), QStringLiteral("Step4"));
        QVERIFY(m_messages->shown.isEmpty());
    }

    void missingPageIsTold_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("missing") << QStringLiteral("Gibtesnicht.html#Step1");
        // Only in the other language's folder.
        QTest::newRow("other language only") << QStringLiteral("NurEnglisch.html");
        // A name that would lead out of the help folder is no page.
        QTest::newRow("outside the folder") << QStringLiteral("../../Language.ini");
        // Joined to the help folder, an empty name would point at Help/de itself, which exists.
        QTest::newRow("empty") << QString();
    }

    void missingPageIsTold()
    {
        QFETCH(QString, page);
        // The page exists in en only while the program is German, so the row "other language only"
        // shows that there is no falling back to the other folder.
        writeFile(QStringLiteral("Help/en/NurEnglisch.html"));
        // Selects German and also gives the row "../../Language.ini" a real target: two steps up
        // from Help/de is the program folder. That row is thus refused for leaving the help
        // folder, not because the file is absent.
        writeFile(QStringLiteral("Language.ini"), "[Language]\r\nLanguage=_DE\r\n");

        QVERIFY(!AppHelp::openPage(page, QStringLiteral("frmTest"), QStringLiteral("Form_KeyUp")));
        QVERIFY(m_urls.opened.isEmpty());
        QCOMPARE(m_messages->shown.size(), 1);
        const auto &shown = m_messages->shown.constFirst();
        QCOMPARE(shown.title, QStringLiteral("Tavlin V2"));
        QVERIFY(shown.text.startsWith(QStringLiteral("Die Hilfeseite zu diesem Fenster")));
        // The user learns where the page was looked for.
        QVERIFY(shown.text.contains(
            QDir::toNativeSeparators(m_program.filePath(QStringLiteral("Help/de")))));
        // And the error log keeps it under the window and its key handler.
        QFile log(m_program.filePath(QStringLiteral("log/LogFile.xml")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll())
                    .contains(QStringLiteral("(Modul frmTest - Sub Form_KeyUp)")));
    }

    void f1KeyOpensThePage()
    {
        QWidget window;
        // init() has removed Language.ini, so the German page is the one expected below.
        AppHelp::installKey(&window, QStringLiteral("Einstieg.html"), QStringLiteral("frmTest"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_F1);
        QCOMPARE(m_urls.opened.size(), 1);
        QVERIFY(
            m_urls.opened.constFirst().toLocalFile().endsWith(QStringLiteral("/de/Einstieg.html")));
    }

    // F1 where the desktop has no browser for the page: its opener says so
    // on the terminal and ends with an error; the user is told in a message.
    void pageWithoutBrowserIsTold()
    {
        QTemporaryDir bin;
        const QString opener = bin.filePath(QStringLiteral("xdg-open"));
        {
            // The inner block closes the script before it is started, because Linux does not
            // execute a file that is still open for writing.
            QFile f(opener);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\necho \"xdg-open: www-browser: not found\" >&2\nexit 3\n");
        }
        // A shell script needs the read permission besides the execute one, as the shell opens the
        // file itself.
        QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner));
        DesktopOpen::setOpenerProgram(opener);
        QWidget window;
        AppHelp::installKey(&window, QStringLiteral("Einstieg.html"), QStringLiteral("frmTest"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_F1);
        // The opener is a process of its own and ends some time after the key press has returned,
        // so the check keeps the event loop running until the message arrives.
        QTRY_COMPARE(m_messages->shown.size(), 1);
        // The opener is set for the whole program, so it is put back before later tests run.
        DesktopOpen::setOpenerProgram(QString());
        QVERIFY(m_messages->shown.constFirst().text.startsWith(
            QStringLiteral("Die Hilfeseite konnte nicht im Browser")));
        QVERIFY(m_messages->shown.constFirst().text.contains(QStringLiteral("Einstieg.html")));
    }

    // An English program logs both failures in English, with the page's path.
    void failuresAreLoggedInTheProgramsLanguage()
    {
        writeFile(QStringLiteral("Language.ini"), "[Language]\r\nLanguage=_EN\r\n");
        // The English column of the shipped table of these texts.
        QHash<int, QString> english;
        QFile table(
            QStringLiteral(TAVLIN_TEST_DATA "/../../resources/language/shared.strings.tsv"));
        QVERIFY(table.open(QIODevice::ReadOnly));
        for (const QString &line : QString::fromUtf8(table.readAll()).split(QLatin1Char('\n'))) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            // The first field is the text's number, the third its English wording. The empty
            // string after a final line break splits into one field and is passed over.
            if (fields.size() == 3)
                english.insert(fields[0].toInt(), fields[2]);
        }
        // The provider holds english by reference and must be taken out before that table goes out
        // of scope. A number missing from the table yields the German text, which the last two
        // checks would notice.
        Services::setTextProvider([&english](int number, const QString &german) {
            return english.value(number, german);
        });
        const QString logPath = m_program.filePath(QStringLiteral("log/LogFile.xml"));
        // Earlier tests logged German texts to the same file; they would break the checks below
        // that no German wording appears.
        QFile::remove(logPath);
        QVERIFY(!AppHelp::openPage(QStringLiteral("Gibtesnicht.html"), QStringLiteral("frmTest"),
                                   QStringLiteral("Form_KeyUp")));
        QTemporaryDir bin;
        const QString opener = bin.filePath(QStringLiteral("xdg-open"));
        {
            QFile f(opener);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nexit 3\n");
        }
        QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner));
        DesktopOpen::setOpenerProgram(opener);
        // The page exists, so the call succeeds although the opener will exit with 3. That failure
        // is reported later, as the second message after the one for the missing page.
        QVERIFY(AppHelp::openPage(QStringLiteral("Einstieg.html"), QStringLiteral("frmTest"),
                                  QStringLiteral("Form_KeyUp")));
        QTRY_COMPARE(m_messages->shown.size(), 2);
        DesktopOpen::setOpenerProgram(QString());
        Services::setTextProvider(nullptr);
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Read only after both messages have come, since the second failure is not known before
        // the opener has ended.
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY2(logged.contains(QStringLiteral("The help page of this window was not found: ") +
                                 m_program.filePath(QStringLiteral("Help/en/Gibtesnicht.html"))),
                 qPrintable(logged));
        QVERIFY2(
            logged.contains(QStringLiteral("The help page could not be opened in the browser: ") +
                            m_program.filePath(QStringLiteral("Help/en/Einstieg.html"))),
            qPrintable(logged));
        QVERIFY(!logged.contains(QStringLiteral("Hilfeseite")));
        QVERIFY(!logged.contains(QStringLiteral("Datei nicht gefunden")));
    }
};

QTEST_MAIN(TestAppHelp)
#include "tst_apphelp.moc"
