// The painting limit of long runs: windows painted and laid out at most
// once an interval, events delivered at every pump, painting and layouts as
// usual afterwards.

#include "db/writegroup.h"
#include "media/paintlimiter.h"
#include "platform/eventpump.h"
#include "platform/services.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Counts the events of one type that reach the objects it watches.
class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type type) : m_type(type) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }
    int count = 0;

private:
    QEvent::Type m_type;
};

// A grid that counts its passes over all rows.
class CountingGrid : public QTableView
{
public:
    void doItemsLayout() override
    {
        ++layouts;
        QTableView::doItemsLayout();
    }
    int layouts = 0;
};

// A panel that tells when it is painted or its own timer fires.
class PaintProbe : public QWidget
{
public:
    using QWidget::QWidget;
    std::function<void()> painted; // also called by its own timer

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (painted)
            painted();
    }
    void timerEvent(QTimerEvent *event) override
    {
        killTimer(event->timerId());
        if (painted)
            painted();
    }
};

} // namespace

class tst_PaintLimiter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Services::setEvents(new QtEventPump); }

    void paintsOnceAnIntervalAndDeliversEveryEvent()
    {
        QLabel window;
        window.resize(200, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        EventCounter counter(QEvent::Paint);
        window.installEventFilter(&counter);

        qint64 now = 0;
        int delivered = 0;
        {
            PaintLimiter limiter(50, [&now] { return now; });
            // A file every 10 ms for a second, each changing the label.
            for (int file = 1; file <= 100; ++file) {
                now += 10;
                window.setText(QString::number(file));
                QMetaObject::invokeMethod(
                    &window, [&delivered] { ++delivered; }, Qt::QueuedConnection);
                limiter.pump();
            }
            QCOMPARE(limiter.paints(), 20);
            QVERIFY2(counter.count <= 20 && counter.count >= 10,
                     qPrintable(QString::number(counter.count)));
        }
        QCOMPARE(delivered, 100);
    }

    void laysOutOnceAnIntervalAndCatchesUpAfterwards()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *label = new QLabel(QStringLiteral("0"));
        auto *grid = new CountingGrid;
        QStandardItemModel model(0, 1);
        grid->setModel(&model);
        layout->addWidget(label);
        layout->addWidget(grid);
        window.resize(300, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        EventCounter counter(QEvent::LayoutRequest);
        window.installEventFilter(&counter);
        grid->layouts = 0;

        qint64 now = 0;
        int delivered = 0;
        {
            PaintLimiter limiter(50, [&now] { return now; });
            // A file every 10 ms for a second, each adding a grid row and
            // widening a label.
            for (int file = 1; file <= 100; ++file) {
                now += 10;
                label->setText(QString(file, QLatin1Char('x')));
                model.appendRow(new QStandardItem(QString::number(file)));
                QMetaObject::invokeMethod(
                    &window, [&delivered] { ++delivered; }, Qt::QueuedConnection);
                limiter.pump();
            }
            QVERIFY2(grid->layouts <= 20 && grid->layouts >= 10,
                     qPrintable(QString::number(grid->layouts)));
            QVERIFY2(counter.count <= 20 && counter.count >= 10,
                     qPrintable(QString::number(counter.count)));
            QCOMPARE(delivered, 100);
            label->setText(QString(150, QLatin1Char('x')));
            model.appendRow(new QStandardItem(QStringLiteral("last")));
            limiter.pump();
        }
        // What waited is laid out once the run ends.
        QTRY_VERIFY(label->width() >= label->sizeHint().width());
        QTRY_COMPARE(grid->verticalHeader()->sectionViewportPosition(100),
                     100 * grid->verticalHeader()->defaultSectionSize());
        const int layouts = grid->layouts;
        model.appendRow(new QStandardItem(QStringLiteral("after")));
        QTRY_COMPARE(grid->layouts, layouts + 1);
    }

    void loopInsideTheRunIsNotHeld()
    {
        // A message box shown from the run (a save that failed) runs an
        // event loop of its own: it and the grid lay out and paint there.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *grid = new CountingGrid;
        QStandardItemModel model(0, 1);
        grid->setModel(&model);
        layout->addWidget(grid);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        EventCounter counter(QEvent::Paint);
        window.installEventFilter(&counter);
        qint64 now = 0;
        PaintLimiter limiter(50, [&now] { return now; });
        model.appendRow(new QStandardItem(QStringLiteral("1")));
        limiter.pump();
        const int layouts = grid->layouts;
        const int paints = counter.count;
        window.update();
        // The loop ends when both went through (or after a bound that only
        // a held loop reaches).
        QEventLoop loop;
        QTimer look;
        connect(&look, &QTimer::timeout, &loop, [&] {
            if (grid->layouts > layouts && counter.count > paints)
                loop.quit();
        });
        look.start(1);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY(grid->layouts > layouts);
        QVERIFY(counter.count > paints);
        // Back in the run, the limit holds again.
        model.appendRow(new QStandardItem(QStringLiteral("2")));
        limiter.pump();
        QCOMPARE(grid->layouts, layouts + 1);
    }

    void waitingPaintGoesThroughWhenReleased()
    {
        QLabel window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        EventCounter counter(QEvent::Paint);
        window.installEventFilter(&counter);
        qint64 now = 0;
        PaintLimiter limiter(50, [&now] { return now; });
        window.setText(QStringLiteral("changed"));
        limiter.pump();
        QCOMPARE(counter.count, 0);
        // A question shown in between paints its owner as usual.
        limiter.release();
        QTRY_COMPARE(counter.count, 1);
        limiter.hold();
        window.setText(QStringLiteral("again"));
        limiter.pump();
        QCOMPARE(counter.count, 1);
    }

    // While a commit is away on a thread of its own, an event that may
    // reach the catalogue (a timer or a posted call of another window, a
    // click there) runs only once the commit is back; the run's own
    // window, painting and objects of no window go on at once.
    void eventsThatMayReachTheCatalogueWaitForTheCommit_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("waits");
        QTest::newRow("timer of another window") << "timer" << true;
        QTest::newRow("call posted to another window") << "posted" << true;
        QTest::newRow("click in another window") << "click" << true;
        QTest::newRow("click on the run's window") << "cancel" << false;
        QTest::newRow("timer of no window") << "free timer" << false;
        QTest::newRow("timer marked as reading no catalogue") << "marked timer" << false;
        QTest::newRow("a widget's own timer") << "widget timer" << false;
        QTest::newRow("painting another window") << "paint" << false;
    }

    void eventsThatMayReachTheCatalogueWaitForTheCommit()
    {
        QFETCH(QString, what);
        QFETCH(bool, waits);
        QWidget runWindow;
        auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), &runWindow);
        runWindow.show();
        QWidget mainWindow;
        auto *button = new QPushButton(QStringLiteral("Menü"), &mainWindow);
        auto *panel = new PaintProbe(&mainWindow);
        panel->move(0, 40);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));

        bool back = false;
        bool waited = false;
        bool ran = false;
        bool ranWhileAway = false;
        const auto act = [&] {
            ran = true;
            ranWhileAway = !back;
        };
        QTimer otherTimer(&mainWindow);
        otherTimer.setProperty(GroupedWrites::ReadsNoCatalogue,
                               what == QLatin1String("marked timer"));
        QTimer freeTimer;
        const CommitTurns turns(&runWindow, [&](int ms) {
            if (ms < 0) {
                waited = true;
                back = true;
            }
            return back;
        });
        for (QTimer *timer : {&otherTimer, &freeTimer}) {
            timer->setSingleShot(true);
            QObject::connect(timer, &QTimer::timeout, act);
        }
        QObject::connect(button, &QPushButton::clicked, act);
        QObject::connect(cancel, &QPushButton::clicked, act);
        panel->painted = act;
        if (what == QLatin1String("timer") || what == QLatin1String("marked timer"))
            otherTimer.start(0);
        else if (what == QLatin1String("widget timer"))
            panel->startTimer(0);
        else if (what == QLatin1String("free timer"))
            freeTimer.start(0);
        else if (what == QLatin1String("posted"))
            QMetaObject::invokeMethod(&mainWindow, act, Qt::QueuedConnection);
        else if (what == QLatin1String("click"))
            QTest::mouseClick(button, Qt::LeftButton);
        else if (what == QLatin1String("cancel"))
            QTest::mouseClick(cancel, Qt::LeftButton);
        else
            panel->update();
        QTRY_VERIFY(ran);
        QCOMPARE(waited, waits);
        QCOMPARE(ranWhileAway, !waits);
    }
};

QTEST_MAIN(tst_PaintLimiter)
#include "tst_paintlimiter.moc"
