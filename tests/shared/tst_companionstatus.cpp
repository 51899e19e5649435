// The components' status window: only their code closes it, it shows the
// hourglass while it is up, and a start step runs once after the delay,
// inside the modal window, which then unloads itself.
#include "platform/services.h"
#include "shared/companionstatus.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

// Each test gets a new event pump, so the waits and milliseconds it counts belong to that test
// alone.
class TestCompanionStatus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void designTextsAndLocalisation();
    void theUserCannotCloseIt();
    void startStepRunsOnceInsideTheModalWindow();
    void busyMessageWithoutStartStep();

private:
    CountingEventPump *m_pump = nullptr;
};

void TestCompanionStatus::init()
{
    m_pump = new CountingEventPump;
    Services::setEvents(m_pump);
}

// Override cursors form a stack, hence the loop. A test that stops before unload() would otherwise
// leave its hourglass to the next one, whose checks for no override cursor would fail.
void TestCompanionStatus::cleanup()
{
    Services::setEvents(nullptr);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TestCompanionStatus::designTextsAndLocalisation()
{
    CompanionStatusWindow w(QStringLiteral("CDDB-Daten werden geladen . . ."));
    QCOMPARE(w.objectName(), QStringLiteral("frmStatus"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Status"));
    QCOMPARE(w.fraMain->title(), QStringLiteral("Status:"));
    QCOMPARE(w.statusText(), QStringLiteral("CDDB-Daten werden geladen . . ."));
    QVERIFY(w.lblStatus->font().bold());

    // The component's loader localises the window; a text the caller set
    // before showing it stays.
    QStringList localised;
    // The localiser overwrites the label with "design" on purpose: the caller's text has to win
    // over it, while both titles take the localised wording.
    w.setLocaliser([&localised](QWidget *form) {
        localised << form->objectName();
        form->setWindowTitle(QStringLiteral("State"));
        form->findChild<QGroupBox *>(QStringLiteral("fraMain"))->setTitle(QStringLiteral("State:"));
        form->findChild<QLabel *>(QStringLiteral("lblStatus"))->setText(QStringLiteral("design"));
    });
    w.setStatusText(QStringLiteral("Searching for \"Alien\" . . ."));
    w.showStatus();
    // A single entry shows that the localiser ran exactly once and was given the window itself.
    QCOMPARE(localised, QStringList{QStringLiteral("frmStatus")});
    QCOMPARE(w.windowTitle(), QStringLiteral("State"));
    QCOMPARE(w.fraMain->title(), QStringLiteral("State:"));
    QCOMPARE(w.statusText(), QStringLiteral("Searching for \"Alien\" . . ."));
    w.unload();
}

void TestCompanionStatus::theUserCannotCloseIt()
{
    CompanionStatusWindow w(QStringLiteral("x"));
    w.showStatus();
    QVERIFY(w.isVisible());
    // Without an override cursor the arrow is compared, so the check fails instead of following a
    // null pointer.
    QCOMPARE(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                            : Qt::ArrowCursor,
             Qt::WaitCursor);

    QVERIFY(!w.close()); // close box, Alt+F4, the task list
    QVERIFY(w.isVisible());
    // Escape is tried apart from close() because Qt dialogs treat it as a way out of its own.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.isVisible());

    w.unload();
    QVERIFY(!w.isVisible());
    QVERIFY(!QApplication::overrideCursor());
    w.unload(); // again, and when not shown: harmless
    QVERIFY(!QApplication::overrideCursor());
}

// The step only records what it sees, as a QVERIFY in the lambda would leave the lambda and not
// the test. The starting values are the failing ones, for example closableDuringStep = true and
// waitedBefore = -1, so a step that never ran cannot pass.
void TestCompanionStatus::startStepRunsOnceInsideTheModalWindow()
{
    CompanionStatusWindow w(QStringLiteral("Brenvik-Daten werden gesucht . . ."));
    int runs = 0;
    bool visibleDuringStep = false;
    bool hourglassDuringStep = false;
    bool closableDuringStep = true;
    long long waitedBefore = -1;
    w.setStartStep([&] {
        ++runs;
        visibleDuringStep = w.isVisible();
        hourglassDuringStep = QApplication::overrideCursor() &&
                              QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        closableDuringStep = w.close();
        waitedBefore = m_pump->waitedMs;
    });
    // Returns only once the window has gone. The test never calls unload(), so a window that did
    // not unload itself would keep the test waiting here.
    w.showModal();

    QCOMPARE(runs, 1);
    QVERIFY(visibleDuringStep);
    QVERIFY(hourglassDuringStep);
    QVERIFY(!closableDuringStep);
    // The delay ran through the event service before the step.
    QCOMPARE(waitedBefore, 500LL);
    QVERIFY(!w.isVisible());
    QVERIFY(!QApplication::overrideCursor());
}

void TestCompanionStatus::busyMessageWithoutStartStep()
{
    CompanionStatusWindow w(QStringLiteral("x"));
    w.setStatusText(QStringLiteral("Vorschau-Cover werden gesucht . . ."));
    w.showStatus();
    QVERIFY(w.isVisible());
    w.hide();
    QVERIFY(!w.isVisible());
    w.unload();
    // Without a start step there is no delay, so the pump is never asked to wait.
    QCOMPARE(m_pump->waits, 0);
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestCompanionStatus)
#include "tst_companionstatus.moc"
