// Windows open whole on a laptop's screen of 1280 x 720 pixels: their first
// size leaves room for the frame, whether it was designed, stored by the
// installation or given by the window itself.

#include "mainwindowfakes.h"

#include "app/frmtavlin.h"
#include "printing/report/reportpreview.h"
#include "support/screensize.h"

#include <QScreen>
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
};

void TestFirstSizes::windowsFitTheScreen_data()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QSize>("designed");

    // The installation's settings store 16500 x 11250 twips: 1100 x 750.
    QTest::newRow("main window, size of the installation")
        << Opener([](AppWorld &world) -> std::unique_ptr<QWidget> {
               Fakes::install();
               Fakes::makeUser();
               for (const auto &[key, value] : {std::pair{"WindowState", "0"},
                                                {"WindowSizeX", "16500"},
                                                {"WindowSizeY", "11250"}})
                   world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                                         QString::fromLatin1(key), QString::fromLatin1(value));
               auto window = std::make_unique<frmTavlin>();
               window->Form_Load();
               return window;
           })
        << QSize(1100, 750);
    QTest::newRow("print preview") << Opener([](AppWorld &) -> std::unique_ptr<QWidget> {
        Report::Table table;
        table.headers = {QStringLiteral("Titel")};
        table.rows = {{QStringLiteral("Eins")}};
        return std::make_unique<ReportPreview>(Report::Renderer(table), QStringLiteral("Liste"));
    }) << QSize(900, 760);
}

void TestFirstSizes::windowsFitTheScreen()
{
    QFETCH(Opener, open);
    QFETCH(QSize, designed);
    AppWorld world;
    const std::unique_ptr<QWidget> window = open(world);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const QRect area = window->screen()->availableGeometry();
    QCOMPARE(area.size(), QSize(1280, 720));
    QVERIFY2(area.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())));
    // Only the height was too much; the width stays as designed.
    QCOMPARE(window->width(), designed.width());
    QVERIFY(window->height() < designed.height());
}

TAVLIN_TEST_MAIN_ON_SCREEN(TestFirstSizes, 1280, 720)
#include "tst_firstsizes.moc"
