// The painting limit of long runs: windows painted at most once an
// interval, events delivered at every pump, painting as usual afterwards.

#include "media/paintlimiter.h"
#include "platform/eventpump.h"
#include "platform/services.h"

#include <QLabel>
#include <QtTest>

namespace {

class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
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
        PaintCounter counter;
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
            QVERIFY2(counter.paints <= 20 && counter.paints >= 10,
                     qPrintable(QString::number(counter.paints)));
        }
        QCOMPARE(delivered, 100);
    }

    void waitingPaintGoesThroughWhenReleased()
    {
        QLabel window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PaintCounter counter;
        window.installEventFilter(&counter);
        qint64 now = 0;
        PaintLimiter limiter(50, [&now] { return now; });
        window.setText(QStringLiteral("changed"));
        limiter.pump();
        QCOMPARE(counter.paints, 0);
        // A question shown in between paints its owner as usual.
        limiter.release();
        QTRY_COMPARE(counter.paints, 1);
        limiter.hold();
        window.setText(QStringLiteral("again"));
        limiter.pump();
        QCOMPARE(counter.paints, 1);
    }
};

QTEST_MAIN(tst_PaintLimiter)
#include "tst_paintlimiter.moc"
