// What the windows look like in both languages of the installation: every
// category name shows at the default tree width, no settings description is
// cut, buttons keep the style's spacing, the wizard's pages keep a margin
// and every form header has its picture.

#include "mainwindowfakes.h"

#include "app/frmfirststart.h"
#include "app/frmtavlin.h"
#include "app/windows/busycompressionwindow.h"
#include "app/windows/busymigrationwindow.h"
#include "controls/ctl_esmolt.h"
#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "db/maintenance/frmdbbackup.h"
#include "db/statistics/frmstatistik.h"
#include "settings/frmeinstellungen.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

namespace {

// Shared by the data functions of the tests that run once per language; those tests fetch the
// column as english.
void languages()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("German") << false;
    QTest::newRow("English") << true;
}

} // namespace

// Shows the real windows and measures their geometry, so the results depend on the style and fonts
// in use. For that reason the limits are taken from the style and the font metrics where possible,
// not from fixed pixel counts.
class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    // The call log outlives a single test, so each one starts with it empty.
    void init() { Fakes::callLog().clear(); }

    void categoryNamesShowAtTheDefaultTreeWidth_data() { languages(); }
    void categoryNamesShowAtTheDefaultTreeWidth()
    {
        QFETCH(bool, english);
        AppWorld world;
        Fakes::install();
        world.useLanguage(english);
        Fakes::makeUser();
        // The width the installation's settings file gives a new user.
        world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                              QStringLiteral("TreeSizeX"), QStringLiteral("4050"));
        frmTavlin w;
        w.Form_Load();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // At 15 twips to the pixel the stored 4050 stands for 270 pixels. The bar takes that width
        // unless leastWidth() is larger.
        CategoryTabBar *tabs = w.tabKategorie;
        QCOMPARE(tabs->count(), 4);
        // The stored width, unless the names need more.
        QCOMPARE(tabs->width(), qMax(Twips::toPixels(4050), tabs->leastWidth()));
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect rect = tabs->tabRect(i);
            const QString name = tabs->tabText(i).trimmed();
            // QRect::right() is the last pixel inside the tab, so in a bar 270 pixels wide it may
            // be 269 at most.
            QVERIFY2(rect.left() >= 0 && rect.right() < tabs->width(), qPrintable(name));
            // The style draws the name inside its own padding.
            QVERIFY2(rect.width() - tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr,
                                                               tabs) >=
                         tabs->fontMetrics().horizontalAdvance(name),
                     qPrintable(name));
        }
        // Nothing is scrolled away.
        for (QAbstractButton *arrow : tabs->findChildren<QAbstractButton *>())
            QVERIFY(!arrow->isVisible());
        modTessaly::TerminateTessaly();
    }

    // The tree width stored at closing comes back whole: after a restart
    // every category name still shows in full.
    void categoryNamesShowAfterARestart_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("stored");
        QTest::newRow("German, default width") << false << "4050";
        QTest::newRow("English, default width") << true << "4050";
        // 1500 twips are just 100 pixels, which puts the rule that the names win over the stored
        // width to the test.
        QTest::newRow("German, narrow stored width") << false << "1500";
        QTest::newRow("English, narrow stored width") << true << "1500";
    }
    void categoryNamesShowAfterARestart()
    {
        QFETCH(bool, english);
        QFETCH(QString, stored);
        AppWorld world;
        Fakes::install();
        world.useLanguage(english);
        Fakes::makeUser();
        world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                              QStringLiteral("TreeSizeX"), stored);
        int firstWidth = 0;
        // The three runs share one store: closing a window writes the width that the next one
        // loads. A width that grew or shrank by a single pixel on the way through twips would
        // already fail in the second run.
        for (int run = 0; run < 3; ++run) {
            modTessaly::InitTessaly(); // each start loads its texts anew
            frmTavlin w;
            w.Form_Load();
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // Layout work queued by showing the window is finished before its width is read.
            QCoreApplication::processEvents();
            CategoryTabBar *tabs = w.tabKategorie;
            // The first run sets the width that the later runs must reproduce.
            if (run == 0)
                firstWidth = tabs->width();
            QCOMPARE(tabs->width(), firstWidth);
            // Rendering the window brings its layout up to date, so the tab positions read below
            // are the ones a user sees.
            const QImage shot = w.grab().toImage();
            QVERIFY(!shot.isNull());
            for (int i = 0; i < tabs->count(); ++i) {
                const QRect rect = tabs->tabRect(i);
                const QString name = tabs->tabText(i).trimmed();
                QVERIFY2(rect.right() < tabs->width(), qPrintable(name));
                QVERIFY2(rect.width() - tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace,
                                                                   nullptr, tabs) >=
                             tabs->fontMetrics().horizontalAdvance(name),
                         qPrintable(QStringLiteral("%1 after restart %2").arg(name).arg(run)));
            }
            for (QAbstractButton *arrow : tabs->findChildren<QAbstractButton *>())
                QVERIFY(!arrow->isVisible());
            // Closing is what stores the tree width; without it the next run would load the value
            // set before the loop.
            w.close();
        }
        modTessaly::TerminateTessaly();
    }

    void settingsDescriptionsAreNotCut_data() { languages(); }
    void settingsDescriptionsAreNotCut()
    {
        QFETCH(bool, english);
        AppWorld world;
        world.useLanguage(english);
        Fakes::makeUser();
        frmEinstellungen dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // Every page laid out once.
        auto *pages = dialog.findChild<QTabWidget *>(QStringLiteral("TabMain"));
        for (int page = 0; page < pages->count(); ++page) {
            // A page that has not been current yet may not have its final size, so each is brought
            // to the front before anything is measured.
            pages->setCurrentIndex(page);
            QCoreApplication::processEvents();
        }
        const QList<ctl_Esmolt *> headers = dialog.findChildren<ctl_Esmolt *>();
        // Guards the loop below: with no headers found it would pass without checking anything.
        QVERIFY(headers.size() > 20);
        for (ctl_Esmolt *header : headers) {
            auto *description =
                header->findChild<QLabel *>(QStringLiteral("lblSettingDescription"));
            const QString name = header->objectName();
            // heightForWidth() gives the height the wrapped text needs at the label's present
            // width; a smaller label would cut off its last line.
            QVERIFY2(description->height() >= description->heightForWidth(description->width()),
                     qPrintable(name));
            // The group's controls start below the description.
            auto *grid = qobject_cast<QGridLayout *>(header->parentWidget()->layout());
            QVERIFY2(grid, qPrintable(name));
            // The body is found by its place as the second item of the box's grid, so adding
            // another item before it would break this lookup.
            QWidget *body = grid->itemAt(1)->widget();
            // The label and the controls have different parents. Both are mapped into the box
            // around them, so that their positions can be compared.
            const QRect descriptionInBox(description->mapTo(header->parentWidget(), QPoint()),
                                         description->size());
            for (QWidget *control : body->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                // isVisibleTo() ignores that the box's page may be behind another one. It skips
                // just the controls hidden within the body itself, which take no room.
                if (!control->isVisibleTo(body))
                    continue;
                const QPoint top = control->mapTo(header->parentWidget(), QPoint());
                QVERIFY2(top.y() > descriptionInBox.bottom(),
                         qPrintable(name + QLatin1Char(' ') + control->objectName()));
            }
        }
        modTessaly::TerminateTessaly();
    }

    void dialogButtonsKeepTheStylesSpacing()
    {
        AppWorld world;
        Fakes::makeUser();
        frmEinstellungen settings;
        frmDBBackup backup;
        // The casts give the list one element type, without which the loop could not deduce it.
        for (QWidget *dialog :
             {static_cast<QWidget *>(&settings), static_cast<QWidget *>(&backup)}) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            const int spacing =
                dialog->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, dialog);
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"));
            auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("cmdAbbrechen"));
            auto *apply = dialog->findChild<QPushButton *>(QStringLiteral("cmdÜbernehmen"));
            // right() is the button's last pixel, hence the further 1. With OK ending at pixel 179
            // and Cancel starting at 186, the gap is 186 - 179 - 1 = 6 pixels.
            QVERIFY2(cancel->x() - ok->geometry().right() - 1 >= spacing,
                     qPrintable(dialog->objectName()));
            QVERIFY2(apply->x() - cancel->geometry().right() - 1 >= spacing,
                     qPrintable(dialog->objectName()));
        }
    }

    void wizardPagesKeepAMargin()
    {
        AppWorld world;
        Fakes::makeUser();
        frmFirstStart wizard;
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        // Matches fraStep followed by exactly one digit, so other group boxes inside the pages are
        // not measured.
        for (QGroupBox *page :
             wizard.findChildren<QGroupBox *>(QRegularExpression(QStringLiteral("^fraStep\\d$")))) {
            // Just the page on display is measured; the others are hidden at this point.
            if (!page->isVisible())
                continue;
            // 120 twips are 8 pixels, asked for on the left here and on the right in the next
            // line.
            QVERIFY(page->x() >= Twips::toPixels(120));
            QVERIFY(wizard.width() - page->geometry().right() - 1 >= Twips::toPixels(120));
        }
    }

    void formHeadersHaveTheirPicture()
    {
        AppWorld world;
        Fakes::makeUser();
        frmFirstStart wizard;
        frmEinstellungen settings;
        frmStatistik statistics;
        frmDBBackup backup;
        // These two windows come from instance() and are not local objects like the four above, so
        // they have to be unloaded by hand at the end.
        auto *migration = frmAnimationMigration::instance();
        auto *compaction = frmAnimationKompression::instance();
        for (QWidget *form :
             {static_cast<QWidget *>(&wizard), static_cast<QWidget *>(&settings),
              static_cast<QWidget *>(&statistics), static_cast<QWidget *>(&backup),
              static_cast<QWidget *>(migration), static_cast<QWidget *>(compaction)}) {
            auto *header = form->findChild<ctlOrvane *>();
            QVERIFY2(header, qPrintable(form->objectName()));
            // A header without a picture would still be found by findChild(), so the pixmap itself
            // is checked as well.
            QVERIFY2(!header->FormLogo32Px().isNull(), qPrintable(form->objectName()));
        }
        migration->unload();
        compaction->unload();
    }
};

// Widgets are shown here, so this needs the full QApplication that QTEST_MAIN creates.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
