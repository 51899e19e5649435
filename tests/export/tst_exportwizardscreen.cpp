// The export wizard on a laptop's screen of 1366 x 768 pixels, in German and
// in English: each page of it opens whole on the screen, its middle where
// the first page's was.
#include "exportfixture.h"

#include "support/screensize.h"

#include "app/windows/busywindow.h"
#include "export/frmexportassistent.h"
#include "settings/user.h"
#include "shared/modtessaly.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {

// The build's output has to be there before this test runs: the language storages and their ini
// are taken from it.
const QString Shipped = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin");

// Gives failure messages a short form: a window at 10, 20 of 300 by 200 pixels reads "10,20
// 300x200".
QString where(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class tst_ExportWizardScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ExportFixture> fx;

private slots:
    void init()
    {
        fx = std::make_unique<ExportFixture>();
        QVERIFY(fx->open());
    }
    // The language is undone here and not at the end of the test, as a failed check leaves the
    // test early and the next row sets up its own. The fixture goes last.
    void cleanup()
    {
        AppWindows::setFormLocaliser({});
        modTessaly::TerminateTessaly();
        AppFolders::setProgramFolder(QString());
        fx.reset();
    }

    // Two languages, two categories and two formats make eight rows. The texts differ in length
    // between languages, and the pages differ between formats, so each mix may need another size.
    void everyPageStaysWhereTheFirstWas_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("format"); // as the first page numbers them
        for (const char *language : {"_DE", "_EN"}) {
            for (const char *category : {"Audio", "Video"}) {
                // The + 1 skips the underscore, so a row is named "DE, Audio, HTML".
                QTest::addRow("%s, %s, HTML", language + 1, category)
                    << QByteArray(language) << QString::fromLatin1(category) << 1;
                QTest::addRow("%s, %s, workbook", language + 1, category)
                    << QByteArray(language) << QString::fromLatin1(category) << 2;
            }
        }
    }
    void everyPageStaysWhereTheFirstWas()
    {
        QFETCH(QByteArray, language);
        QFETCH(QString, category);
        QFETCH(int, format);
        // The build's language storages, in the language of the row.
        const QString program = fx->dir.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(program));
        QFile shipped(Shipped + QStringLiteral("/Language.ini"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QFile ini(program + QStringLiteral("/Language.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Turns the German entry into the row's language; for "_DE" the text stays as it is.
        ini.write(shipped.readAll().replace("_DE", language));
        ini.close();
        QVERIFY(QFile::link(Shipped + QStringLiteral("/Language"),
                            program + QStringLiteral("/Language")));
        AppFolders::setProgramFolder(program);
        modTessaly::InitTessaly();
        AppWindows::setFormLocaliser([](QWidget *form) { modTessaly::LoadForm(form); });
        g_objUser->setExportHTMLTemplateAudio(QStringLiteral("CD-Liste"));
        g_objUser->setExportHTMLTemplateVideo(QStringLiteral("Alles"));

        frmExportAssistent wizard;
        // Opened without a format, so that it starts on the first page, whose place the later ones
        // are measured against.
        wizard.open(category, false, 0);
        (format == 1 ? wizard.optStep1_HTML : wizard.optStep1_Excel)->setChecked(true);
        wizard.show();
        // The window's place is read after this, once it is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        const QRect area = wizard.screen()->availableGeometry();
        // Checks the premise: on a larger screen the limits below would prove nothing.
        QCOMPARE(area.size(), QSize(1366, 768));
        const QRect first = wizard.frameGeometry();
        // Page 1 is compared with itself, so for it the limits of the screen and the buttons are
        // what counts.
        for (int page = 1; page <= 3; ++page) {
            if (page == 2)
                wizard.cmdStep1_Weiter_Click();
            else if (page == 3)
                wizard.cmdStep2_Weiter_Click(format == 1 ? 1 : 0);
            // Lets a pending change of size or place happen before the frame is read.
            QCoreApplication::processEvents();
            const QRect frame = wizard.frameGeometry();
            const QString seen = QStringLiteral("page %1: %2, the first %3")
                                     .arg(page)
                                     .arg(where(frame), where(first));
            QVERIFY2(area.contains(frame), qPrintable(seen));
            // A page as wide as the first keeps its place; a wider one
            // grows to both sides alike.
            QVERIFY2(qAbs(frame.center().x() - first.center().x()) <= 1, qPrintable(seen));
            // The buttons of the other pages are hidden and passed over. A button's own position
            // counts from its parent, so it is mapped to the screen before it is compared.
            for (QPushButton *button : wizard.findChildren<QPushButton *>()) {
                if (!button->isVisible())
                    continue;
                const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
                QVERIFY2(area.contains(onScreen), qPrintable(button->objectName()));
            }
        }
    }
};

// The two numbers are the screen's size in pixels, the same that the test compares with at its
// start.
TAVLIN_TEST_MAIN_ON_SCREEN(tst_ExportWizardScreen, 1366, 768)

#include "tst_exportwizardscreen.moc"
