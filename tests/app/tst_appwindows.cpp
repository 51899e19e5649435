#include "app/windows/aboutbox.h"
#include "app/windows/aboutsysinfo.h"
#include "app/windows/busybrenvikwindow.h"
#include "app/windows/busycompressionwindow.h"
#include "app/windows/busycoverwindow.h"
#include "app/windows/busymigrationwindow.h"
#include "app/windows/progresswindow.h"
#include "controls/ctlorvane.h"
#include "controls/ctlzintra.h"
#include "platform/appfolders.h"
#include "platform/services.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

const QString kShipped = QStringLiteral(TAVLIN_TEST_DATA "/../../resources/program/Ressourcen");

// Records the addresses the program asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

// Lets a test act at the n-th "let events run" of a loop.
class ScriptedPump : public EventPump
{
public:
    void processEvents() override
    {
        ++calls;
        if (onCall)
            onCall(calls);
    }
    void wait(int) override {}
    int calls = 0;
    std::function<void(int)> onCall;
};

enum class Window { Progress, CoverLoading, Brenvik, Migration, Compaction };

BusyWindow *openWindow(Window which)
{
    switch (which) {
    case Window::Progress:
        return new frmAnimationFortschritt;
    case Window::CoverLoading:
        return frmAnimationCoverLaden::instance();
    case Window::Brenvik:
        return frmAnimationBrenvik::instance();
    case Window::Migration:
        return frmAnimationMigration::instance();
    case Window::Compaction:
        return frmAnimationKompression::instance();
    }
    return nullptr;
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestAppWindows : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    RecordingMessageService *m_messages = nullptr;
    UrlRecorder m_urls;

    QString programFolder() const { return m_root.filePath(QStringLiteral("program")); }
    QString logFile() const { return m_root.filePath(QStringLiteral("log/LogFile.xml")); }

    int logEntries(const QString &text) const
    {
        QFile file(logFile());
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return int(QString::fromLatin1(file.readAll()).count(text));
    }

    void installAnimations(bool present)
    {
        const QString folder = programFolder() + QStringLiteral("/Ressourcen");
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        if (!present)
            return;
        for (const QString &name : QDir(kShipped).entryList({QStringLiteral("*.gif")}))
            QVERIFY(
                QFile::copy(kShipped + QLatin1Char('/') + name, folder + QLatin1Char('/') + name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        Services::setSettings(new IniSettingsStore(m_root.filePath(QStringLiteral("settings"))));
        QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("log"))));
        Services::settings().setValue(AppNames::Krondel, AppNames::Tavlin,
                                      QStringLiteral("LogPath"),
                                      m_root.filePath(QStringLiteral("log")));
        AppFolders::setProgramFolder(programFolder());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_urls, "open");
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void init()
    {
        m_messages = new RecordingMessageService;
        Services::setMessages(m_messages);
        Services::setEvents(new CountingEventPump);
        AppWindows::setFormLocaliser({});
        installAnimations(true);
        m_urls.opened.clear();
    }

    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *busy = qobject_cast<BusyWindow *>(w))
                busy->unload();
        flushDeletes();
    }

    void onlyTheProgramCloses_data()
    {
        QTest::addColumn<Window>("which");
        QTest::newRow("progress") << Window::Progress;
        QTest::newRow("cover loading") << Window::CoverLoading;
        QTest::newRow("DVD look-up") << Window::Brenvik;
        QTest::newRow("migration") << Window::Migration;
        QTest::newRow("compaction") << Window::Compaction;
    }

    void onlyTheProgramCloses()
    {
        QFETCH(Window, which);
        QPointer<BusyWindow> window = openWindow(which);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Close box, Alt+F4 and the task manager all arrive as a close request.
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(window->isVisible());

        window->unload();
        QVERIFY(!window->isVisible());
        flushDeletes();
        QVERIFY(window.isNull());
        QVERIFY(m_messages->shown.isEmpty());
    }

    void sharedWindowsLoadAfresh()
    {
        frmAnimationMigration *first = frmAnimationMigration::instance();
        QCOMPARE(frmAnimationMigration::instance(), first);
        QCOMPARE(frmAnimationMigration::loadedInstance(), first);
        first->unload();
        QVERIFY(!frmAnimationMigration::loadedInstance());
        QPointer<frmAnimationMigration> second = frmAnimationMigration::instance();
        QVERIFY(!second->isUnloaded());
        QCOMPARE(frmAnimationMigration::loadedInstance(), second.data());
    }

    void progressCancelReachesTheLoop()
    {
        auto *window = new frmAnimationFortschritt;
        window->setWindowTitle(QStringLiteral("Löschen"));
        window->show();
        bool abort = false;
        int raised = 0;
        connect(window, &frmAnimationFortschritt::AbortAnimationFortschritt, this,
                [&](bool &blnAbort) {
                    ++raised;
                    abort = blnAbort;
                });
        auto *pump = new ScriptedPump;
        pump->onCall = [window](int call) {
            if (call == 3) // the user clicks while the third step's events run
                QTest::mouseClick(window->cmdAbbrechen, Qt::LeftButton);
        };
        Services::setEvents(pump);

        const int steps = 10;
        window->prgFortschritt->setMaximum(steps);
        int done = 0;
        for (int i = 1; i <= steps; ++i) {
            if (abort)
                break;
            window->lblFortschritt->setText(QString::number(i) + QStringLiteral(" von ") +
                                            QString::number(steps));
            window->prgFortschritt->setValue(i);
            ++done;
            Services::events().processEvents();
        }
        QCOMPARE(done, 3);
        QCOMPARE(raised, 1);
        QVERIFY(window->isVisible()); // the window stays until the caller unloads it
        QVERIFY(window->cmdAbbrechen->isEnabled());
        QTest::mouseClick(window->cmdAbbrechen, Qt::LeftButton);
        QCOMPARE(raised, 2);
        QCOMPARE(window->windowTitle(), QStringLiteral("Löschen"));
    }

    void compactionWindow()
    {
        frmAnimationKompression *window = frmAnimationKompression::instance();
        window->show();
        QCOMPARE(window->detailRows(), 3);
        QCOMPARE(window->detailText(0, 0), QStringLiteral("Datenbank"));
        QCOMPARE(window->detailText(0, 2), QStringLiteral("Grösse nachher"));
        QCOMPARE(window->detailText(1, 0), QStringLiteral("Tavlin"));
        QCOMPARE(window->detailText(2, 0), QStringLiteral("Benutzereinstellungen"));
        QCOMPARE(window->ctlOrvane->FormTitle(), QStringLiteral("Datenbankkompression"));
        QVERIFY(window->ctlZintra->frameCount() > 1);
        QVERIFY(!window->testAttribute(Qt::WA_ShowWithoutActivating));

        window->setDetailText(1, 1, QStringLiteral("12,50 MB"));
        QCOMPARE(window->flgDetails->item(0, 1)->text(), QStringLiteral("12,50 MB"));
        window->setDetailRows(2); // the DVD archive has one file
        QCOMPARE(window->flgDetails->rowCount(), 1);

        QVERIFY(!window->cmdComplete->isEnabled());
        QTest::mouseClick(window->cmdComplete, Qt::LeftButton);
        QVERIFY(window->isVisible());
        window->ctlZintra->setTimerEnabled(false);
        window->cmdComplete->setEnabled(true);
        QTest::mouseClick(window->cmdComplete, Qt::LeftButton);
        QVERIFY(!frmAnimationKompression::loadedInstance());
    }

    void missingAnimationIsLogged_data()
    {
        QTest::addColumn<Window>("which");
        QTest::addColumn<QString>("module");
        QTest::newRow("DVD look-up") << Window::Brenvik << QStringLiteral("frmAnimationBrenvik");
        QTest::newRow("migration") << Window::Migration << QStringLiteral("frmAnimationMigration");
        QTest::newRow("compaction")
            << Window::Compaction << QStringLiteral("frmAnimationKompression");
    }

    void missingAnimationIsLogged()
    {
        QFETCH(Window, which);
        QFETCH(QString, module);
        installAnimations(false);
        const QString suffix =
            QStringLiteral("(Modul ") + module + QStringLiteral(" - Sub Form_Load)");
        const int before = logEntries(suffix);

        BusyWindow *window = openWindow(which);
        window->show();
        QVERIFY(window->isVisible());
        QCOMPARE(logEntries(suffix), before + 1);
        // The animated picture tells the user itself.
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().title, QStringLiteral("Zintra"));
        QVERIFY(!window->findChild<ctlZintra *>()->isVisible());
        QVERIFY(window->width() >= 1020 / 15);
    }

    void migrationWindowLook()
    {
        installAnimations(false);
        frmAnimationMigration *window = frmAnimationMigration::instance();
        window->show();
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(window->lblInfo->text(),
                 QStringLiteral("Die Datenbankmigration wird durchgeführt. Bitte haben Sie "
                                "Geduld.\nDieser Vorgang kann einige Minuten dauern."));
        QCOMPARE(window->prgProgress->maximum(), 10);
        QCOMPARE(window->fraProgress->title(), QStringLiteral("Schritt n von m :"));
        QCOMPARE(window->ctlOrvane->FormTitle(), QStringLiteral("Datenbankmigration"));
        QCOMPARE(window->ctlOrvane->width(), window->width());
    }

    void lookUpWindowShowsWaitCursor()
    {
        frmAnimationBrenvik *window = frmAnimationBrenvik::instance();
        QVERIFY(window->ctlZintra->OptimizeZintra());
        QCOMPARE(window->cursor().shape(), Qt::WaitCursor);
        window->unload();
        QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
        flushDeletes();

        installAnimations(false);
        frmAnimationBrenvik *plain = frmAnimationBrenvik::instance();
        QCOMPARE(plain->cursor().shape(), Qt::ArrowCursor);
    }

    void localisedBeforeTheLineBreaks()
    {
        QStringList localised;
        AppWindows::setFormLocaliser([&](QWidget *form) {
            localised << form->objectName();
            if (auto *info = form->findChild<QLabel *>(QStringLiteral("lblInfo")))
                info->setText(QStringLiteral("Migrating.\\nPlease wait."));
            if (auto *header = form->findChild<ctlOrvane *>())
                header->setProperty("FormTitle", QStringLiteral("Database migration"));
        });
        frmAnimationMigration *window = frmAnimationMigration::instance();
        auto *progress = new frmAnimationFortschritt;
        frmAbout about;
        QCOMPARE(localised, (QStringList{QStringLiteral("frmAnimationMigration"),
                                         QStringLiteral("frmAnimationFortschritt"),
                                         QStringLiteral("frmAbout")}));
        QCOMPARE(window->lblInfo->text(), QStringLiteral("Migrating.\nPlease wait."));
        QCOMPARE(window->ctlOrvane->FormTitle(), QStringLiteral("Database migration"));
        progress->unload();
    }

    void f1OpensHelpPage_data()
    {
        QTest::addColumn<Window>("which");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("module");
        QTest::newRow("migration")
            << Window::Migration << QStringLiteral("Migration_Animation.html")
            << QStringLiteral("frmAnimationMigration");
        QTest::newRow("compaction")
            << Window::Compaction << QStringLiteral("Kompression_Animation.html")
            << QStringLiteral("frmAnimationKompression");
    }

    void f1OpensHelpPage()
    {
        QFETCH(Window, which);
        QFETCH(QString, page);
        QFETCH(QString, module);
        // No Language.ini: the German pages.
        const QString helpFolder = AppFolders::helpFolder() + QStringLiteral("/de");
        QDir(AppFolders::helpFolder()).removeRecursively();
        const QString suffix =
            QStringLiteral("(Modul ") + module + QStringLiteral(" - Sub Form_KeyUp)");
        const int before = logEntries(suffix);

        BusyWindow *window = openWindow(which);
        window->show();
        QTest::keyRelease(window, Qt::Key_F1); // missing page: logged and told, nothing opened
        QVERIFY(m_urls.opened.isEmpty());
        QCOMPARE(logEntries(suffix), before + 1);
        QCOMPARE(m_messages->shown.size(), 1);
        QVERIFY(m_messages->shown[0].text.contains(page));

        QVERIFY(QDir().mkpath(helpFolder));
        QFile pageFile(helpFolder + QLatin1Char('/') + page);
        QVERIFY(pageFile.open(QIODevice::WriteOnly));
        pageFile.close();
        // Keys reach the window first, also from a control that has the focus.
        QWidget *control = window->findChild<QProgressBar *>();
        QTest::keyRelease(control, Qt::Key_F1);
        QCOMPARE(m_urls.opened, QList<QUrl>{QUrl::fromLocalFile(pageFile.fileName())});
    }

    // ----------------------------------------------------------- about box

    void aboutShowsVersionAndBuild()
    {
        frmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("Info zu Tavlin V2"));
        QCOMPARE(about.lblTitle->text(), QStringLiteral("Tavlin V2"));
        QVERIFY(about.lblTitle->font().bold());
        QCOMPARE(about.lblVersion->text(), QStringLiteral("Version 2.5"));
        QCOMPARE(about.lblBuild->text(), QStringLiteral("Build # 500"));
        QVERIFY(about.cmdOK->isDefault());
        QVERIFY(!about.imgSidebar->pixmap().isNull());
        QVERIFY(!about.imgTavlinLogo->pixmap().isNull());
    }

    void buildNumberHasThreeDigits_data()
    {
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("text");
        QTest::newRow("5") << 5 << QStringLiteral("Build # 005");
        QTest::newRow("50") << 50 << QStringLiteral("Build # 050");
        QTest::newRow("1234") << 1234 << QStringLiteral("Build # 1234");
    }

    void buildNumberHasThreeDigits()
    {
        QFETCH(int, revision);
        QFETCH(QString, text);
        ProgramVersion version;
        version.revision = revision;
        QCOMPARE(frmAbout::buildText(version), text);
        QCOMPARE(frmAbout(nullptr, version).lblBuild->text(), text);
    }

    void aboutClosesWithEnterAndEsc_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }

    void aboutClosesWithEnterAndEsc()
    {
        QFETCH(int, key);
        frmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::keyClick(&about, Qt::Key(key));
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(),
                 key == Qt::Key_Return ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    void aboutF1OpensLicencePage()
    {
        const QString helpFolder = AppFolders::helpFolder() + QStringLiteral("/de");
        QVERIFY(QDir().mkpath(helpFolder));
        QFile page(helpFolder + QStringLiteral("/_Lizenzvertrag-About.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        frmAbout about;
        about.show();
        QTest::keyRelease(about.cmdOK, Qt::Key_F1);
        QCOMPARE(m_urls.opened, QList<QUrl>{QUrl::fromLocalFile(page.fileName())});
    }

    void systemInformation()
    {
        QTemporaryDir proc;
        QFile cpu(proc.filePath(QStringLiteral("cpuinfo")));
        QVERIFY(cpu.open(QIODevice::WriteOnly));
        cpu.write(
            "processor\t: 0\nvendor_id\t: Test\nmodel name\t: Testprozessor 3000 @ 2.00GHz\n");
        cpu.close();
        QFile mem(proc.filePath(QStringLiteral("meminfo")));
        QVERIFY(mem.open(QIODevice::WriteOnly));
        mem.write("MemTotal:        2097152 kB\nMemFree:          1024 kB\n");
        mem.close();

        frmAbout about;
        about.setProcFolder(proc.path());
        QString processor;
        QString memory;
        QString system;
        QTimer::singleShot(0, &about, [&] {
            auto *info = qobject_cast<frmSysInfo *>(QApplication::activeModalWidget());
            QVERIFY(info);
            processor = info->lblProcessor->text();
            memory = info->lblMemory->text();
            system = info->lblOperatingSystem->text();
            info->accept();
        });
        QTest::mouseClick(about.cmdSysInfo, Qt::LeftButton);
        QCOMPARE(processor, QStringLiteral("Testprozessor 3000 @ 2.00GHz"));
        QCOMPARE(memory, QLocale().toString(2048) + QStringLiteral(" MB"));
        QCOMPARE(system, QSysInfo::prettyProductName());
        QVERIFY(m_messages->shown.isEmpty());

        // Without the kernel's files there is nothing to show.
        about.setProcFolder(proc.filePath(QStringLiteral("missing")));
        about.StartSysInfo();
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown.first().text,
                 QStringLiteral("Systeminformationen sind momentan nicht verfügbar"));
    }

    void getKeyValue_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("value");
        QTest::newRow("tab before colon")
            << QStringLiteral("model name") << true << QStringLiteral("Testprozessor");
        QTest::newRow("other case")
            << QStringLiteral("MODEL NAME") << true << QStringLiteral("Testprozessor");
        QTest::newRow("spaces after colon")
            << QStringLiteral("MemTotal") << true << QStringLiteral("2048 kB");
        QTest::newRow("missing value") << QStringLiteral("flags") << false << QString();
    }

    void getKeyValue()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        QFETCH(QString, value);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("facts")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("model name\t: Testprozessor\nMemTotal:     2048 kB\nno colon here\n");
        file.close();
        QString keyVal = QStringLiteral("vorher");
        QCOMPARE(GetKeyValue(file.fileName(), name, keyVal), found);
        QCOMPARE(keyVal, value);
        QVERIFY(!GetKeyValue(dir.filePath(QStringLiteral("missing")), name, keyVal));
        QVERIFY(keyVal.isEmpty());
    }
};

QTEST_MAIN(TestAppWindows)
#include "tst_appwindows.moc"
