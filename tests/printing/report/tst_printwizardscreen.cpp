// The print wizard on a laptop's screen of 1366 x 768 pixels, in German and
// in English: every page of it, the report settings with the audio view's
// options the tallest, opens whole on the screen.
#include "../../support/englishtables.h"
#include "../../support/screensize.h"
#include "db/dbconnection.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "platform/settingsstore.h"
#include "printing/report/frmdruckassistent.h"
#include "printing/report/printout.h"
#include "settings/user.h"
#include "settings/usersettingsrecord.h"
#include "shared/modtessaly.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// Leads the print wizard through its three pages and compares its geometry with the available area
// of the screen. The fixture first fills the global services, the user settings and the template
// folders that the wizard works with. Each data row then builds a new wizard, chooses report or
// table output on the first page and moves on by calling the page handlers. After each move the
// window frame and the page's visible buttons must lie inside the area. The main macro at the end
// provides the screen, and its size must agree with the one the test asks for.
class tst_PrintWizardScreen : public QObject
{
    Q_OBJECT

private:
    // Holds the configuration and the template folders for the whole run and is deleted together
    // with the test object.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        AppFolders::setCommonDataRoot(m_dir.path());
        Services::setSettings(new IniSettingsStore(m_dir.filePath(QStringLiteral("config"))));
        Services::setMessages(new RecordingMessageService);
        Services::setEvents(new CountingEventPump);
        g_objUser = std::make_unique<User>();
        // A new User is given the default of each field except the GUID, so the wizard starts from
        // known settings.
        for (const UserSettingsRecord::Field &f : UserSettingsRecord::Fields)
            if (f.position != UserSettingsRecord::GuidPosition)
                g_objUser->setValue(f.position, UserSettingsRecord::defaultValue(f));
        for (const char *m : {"Audio", "Video", "DVDArchiv"})
            QVERIFY(
                AppFolders::makePrivateFolder(PrintOut::templateFolder(QString::fromLatin1(m))));
        g_strDBLanguage = QStringLiteral("DE");
    }
    void cleanupTestCase() { g_objUser.reset(); }

    void everyPageFitsTheScreen_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("module");
        QTest::addColumn<int>("format"); // 1 report, 2 table
        // Two languages, three modules and two formats make 12 rows.
        for (const bool english : {false, true}) {
            const QByteArray language = english ? "English" : "German";
            for (const char *module : {"Audio", "Video", "DVDArchiv"}) {
                QTest::addRow("%s, %s, report", language.constData(), module)
                    << english << QString::fromLatin1(module) << 1;
                QTest::addRow("%s, %s, table", language.constData(), module)
                    << english << QString::fromLatin1(module) << 2;
            }
        }
    }
    void everyPageFitsTheScreen()
    {
        QFETCH(bool, english);
        QFETCH(QString, module);
        QFETCH(int, format);
        if (english) {
            g_objTessaly = std::make_unique<Tessaly>(
                std::make_unique<EnglishTables>(QStringLiteral("printingreport")));
            Services::setTextProvider([](int number, const QString &german) {
                return g_objTessaly->GetString(number, german);
            });
        }
        // The guard is declared before the wizard and so runs after the wizard's destruction, also
        // when a failed check leaves the test early. No window can ask for a text once the table
        // is gone.
        const auto german = qScopeGuard([] {
            Services::setTextProvider(nullptr);
            g_objTessaly.reset();
        });
        frmDruckAssistent wizard;
        wizard.prepare(module, false, 0);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        const QRect area = wizard.screen()->availableGeometry();
        // The test means something only on a screen of exactly this size, so another size fails
        // here and not later with misleading geometry.
        QCOMPARE(area.size(), QSize(1366, 768));
        QCOMPARE(wizard.windowTitle(),
                 english ? QStringLiteral("Print wizard") : QStringLiteral("Druck-Assistent"));
        (format == 1 ? wizard.optStep1_LL : wizard.optStep1_Excel)->setChecked(true);
        // Page 1 is already open. Pages 2 and 3 are reached through the Weiter handlers, where the
        // argument 1 stands for the report variant of step 2 and 0 for the table variant.
        for (int page = 1; page <= 3; ++page) {
            if (page == 2)
                wizard.cmdStep1_Weiter_Click();
            else if (page == 3)
                wizard.cmdStep2_Weiter_Click(format == 1 ? 1 : 0);
            // Pending layout and resize events must be handled first, or the geometry of the
            // previous page would be measured.
            QCoreApplication::processEvents();
            QGroupBox *shown = page == 1     ? wizard.fraStep1
                               : page == 3   ? wizard.fraStep3
                               : format == 1 ? wizard.fraStep2_LL
                                             : wizard.fraStep2_Excel;
            QVERIFY2(shown->isVisible(), qPrintable(QString::number(page)));
            // frameGeometry includes the title bar and borders, which need room on the screen as
            // well.
            const QRect frame = wizard.frameGeometry();
            QVERIFY2(area.contains(frame),
                     qPrintable(QStringLiteral("page %1: %2,%3 %4x%5 on %6x%7")
                                    .arg(page)
                                    .arg(frame.x())
                                    .arg(frame.y())
                                    .arg(frame.width())
                                    .arg(frame.height())
                                    .arg(area.width())
                                    .arg(area.height())));
            // The buttons of the page are on the screen, whole.
            for (QPushButton *button : shown->findChildren<QPushButton *>()) {
                // Some buttons of a page can be hidden in the chosen variant; their stale
                // positions say nothing.
                if (!button->isVisible())
                    continue;
                // Button positions are relative to their parent, so they are mapped to screen
                // coordinates before the comparison.
                const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
                QVERIFY2(area.contains(onScreen), qPrintable(button->objectName()));
            }
        }
        QVERIFY(!wizard.grab().isNull());
    }
};

// Width and height must stay equal to the size compared in the test.
TAVLIN_TEST_MAIN_ON_SCREEN(tst_PrintWizardScreen, 1366, 768)

#include "tst_printwizardscreen.moc"
