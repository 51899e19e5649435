// Windows open whole on a laptop's screen of 1280 x 720 pixels, in both
// languages of the installation: their first size leaves room for the
// frame, whether it was designed, stored by the installation or given by
// the window itself, and the main window grows for its views no further
// than the screen holds.

#include "mainwindowfakes.h"

#include "app/frmtavlin.h"
#include "printing/report/reportpreview.h"
#include "support/screensize.h"

#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>
#include <functional>
#include <memory>

using Opener = std::function<std::unique_ptr<QWidget>(AppWorld &)>;
Q_DECLARE_METATYPE(Opener)

class TestFirstSizes : public QObject
{
    Q_OBJECT

private slots:
    void windowsFitTheScreen_data();
    void windowsFitTheScreen();
    void mainWindowGrowsNoTallerThanTheScreen_data();
    void mainWindowGrowsNoTallerThanTheScreen();
};

namespace {

QString geometryText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

void TestFirstSizes::windowsFitTheScreen_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QSize>("designed");

    // The installation's settings store 16500 x 11250 twips: 1100 x 750.
    const Opener mainWindow([](AppWorld &world) -> std::unique_ptr<QWidget> {
        for (const auto &[key, value] :
             {std::pair{"WindowState", "0"}, {"WindowSizeX", "16500"}, {"WindowSizeY", "11250"}})
            world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                                  QString::fromLatin1(key), QString::fromLatin1(value));
        auto window = std::make_unique<frmTavlin>();
        window->Form_Load();
        return window;
    });
    const Opener preview([](AppWorld &) -> std::unique_ptr<QWidget> {
        Report::Table table;
        table.headers = {QStringLiteral("Titel")};
        table.rows = {{QStringLiteral("Eins")}};
        return std::make_unique<ReportPreview>(Report::Renderer(table), QStringLiteral("Liste"));
    });
    for (const bool english : {false, true}) {
        const QByteArray language = english ? "English" : "German";
        QTest::newRow(language + ", main window, size of the installation")
            << english << mainWindow << QSize(1100, 750);
        QTest::newRow(language + ", print preview") << english << preview << QSize(900, 760);
    }
}

void TestFirstSizes::windowsFitTheScreen()
{
    QFETCH(bool, english);
    QFETCH(Opener, open);
    QFETCH(QSize, designed);
    AppWorld world;
    Fakes::install();
    world.useLanguage(english);
    Fakes::makeUser();
    const std::unique_ptr<QWidget> window = open(world);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();

    const QRect area = window->screen()->availableGeometry();
    QCOMPARE(area.size(), QSize(1280, 720));
    QVERIFY2(area.contains(window->frameGeometry()),
             qPrintable(geometryText(window->frameGeometry())));
    // Only the height was too much; the width stays as designed.
    QCOMPARE(window->width(), designed.width());
    QVERIFY(window->height() < designed.height());
    modTessaly::TerminateTessaly();
}

void TestFirstSizes::mainWindowGrowsNoTallerThanTheScreen_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("afterShow");
    for (const bool english : {false, true}) {
        const QByteArray language = english ? "English" : "German";
        QTest::newRow(language + ", view tall at the start") << english << false;
        // The bands switched on lay the window out again.
        QTest::newRow(language + ", view grown while shown") << english << true;
    }
}

// A view that needs more height than the screen has makes the window grow
// to the screen's available height at most; the status bar stays on it.
void TestFirstSizes::mainWindowGrowsNoTallerThanTheScreen()
{
    QFETCH(bool, english);
    QFETCH(bool, afterShow);
    AppWorld world;
    Fakes::install();
    world.useLanguage(english);
    Fakes::makeUser();
    // 1000 x 600 pixels, with the status bar shown.
    for (const auto &[key, value] : {std::pair{"WindowState", "0"},
                                     {"WindowSizeX", "15000"},
                                     {"WindowSizeY", "9000"},
                                     {"AnsichtStatusleiste", "-1"},
                                     {"AnsichtSymbolleiste", afterShow ? "0" : "-1"}})
        world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                              QString::fromLatin1(key), QString::fromLatin1(value));
    frmTavlin window;
    window.Form_Load();
    auto *panel = new QWidget;
    panel->setMinimumHeight(afterShow ? 10 : 1000);
    (new QVBoxLayout(window.view(Kategorie::Audio)))->addWidget(panel);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    if (afterShow) {
        panel->setMinimumHeight(1000);
        window.ShowSymbolleiste(true);
    }
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    const QRect area = window.screen()->availableGeometry();
    QVERIFY2(area.contains(window.frameGeometry()),
             qPrintable(geometryText(window.frameGeometry())));
    // It grew from its stored 600 pixels as far as the screen lets it.
    QVERIFY2(window.frameGeometry().height() > area.height() - 10,
             qPrintable(geometryText(window.frameGeometry())));
    // The views end above the status bar, which shows whole in the window.
    QStatusBar *status = window.statusBar();
    QVERIFY(status->isVisible());
    QVERIFY2(window.rect().contains(status->geometry()),
             qPrintable(geometryText(status->geometry())));
    const int viewsEnd =
        window.tabTavlin->mapTo(&window, QPoint(0, window.tabTavlin->height())).y();
    QVERIFY2(viewsEnd <= status->y(),
             qPrintable(QStringLiteral("%1 below %2").arg(viewsEnd).arg(status->y())));
    modTessaly::TerminateTessaly();
}

TAVLIN_TEST_MAIN_ON_SCREEN(TestFirstSizes, 1280, 720)
#include "tst_firstsizes.moc"
