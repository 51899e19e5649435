// The lending windows in the program as it ships: the reminder after the
// start, a return made there, and the history that follows.
#include "apptestsupport.h"

#include "app/frmsplashscreen.h"
#include "app/frmtavlin.h"
#include "app/programparts.h"
#include "lending/frmverleiherinnerung.h"
#include "lending/frmverleihhistorie.h"
#include "lending/lendinggrid.h"
#include "lending/verleihmanager.h"
#include "views/audio/ctlaudio.h"
#include "views/categorykeys.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>

namespace {

// A fixed day makes "due" independent of the date of the test run. lendSong() uses the same day as
// the end of a lending that is due.
const QDate Today(2024, 5, 15);

// Runs the statements in order and stops at the first that fails, with the statement and the
// database's message as a warning. The false argument keeps database() from opening a closed
// connection by itself.
bool exec(const QStringList &statements)
{
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    for (const QString &s : statements) {
        if (!q.exec(s)) {
            qWarning("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

// Gives the first column of the first row as text. A failed query or an empty result reads "ERROR"
// and a null reads "NULL", so a check for null cannot pass because the row is missing.
QString value(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("ERROR");
    return q.isNull(0) ? QStringLiteral("NULL") : q.value(0).toString();
}

// One song lent to Anna; with due, it is due today, else next week.
bool lendSong(bool due)
{
    // The rows refer to each other by fixed IDs: the history names borrower 1 and song 7, and the
    // song names album 1. The song's own nVerliehen must be set as well, since both tests read it
    // back afterwards.
    return exec({QStringLiteral("INSERT INTO tblLeiher (ID, Person) VALUES (1, 'Anna')"),
                 QStringLiteral("INSERT INTO tblAlbum (ID, Album) VALUES (1, 'Blue')"),
                 QStringLiteral("INSERT INTO tblAudioMain (ID, Liedtitel, nAlbum, IsCD, "
                                "nVerliehen) VALUES (7, 'Song', 1, 0, 1)"),
                 QStringLiteral("INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Von, "
                                "Bis, Zurück) VALUES (1, 7, 'Audio', '2024-05-01', '%1', 0)")
                     .arg(due ? QStringLiteral("2024-05-15") : QStringLiteral("2024-05-22"))});
}

// Starts the program as main() does, with the reminder wanted at start.
QPointer<frmTavlin> start(AppWorld &world, bool due)
{
    world.install();
    if (!world.makeDatabases() || !world.setNickName(QStringLiteral("Anna")))
        return nullptr;
    ProgramParts::registerAll();
    auto *splash = new frmSplashScreen();
    splash->Form_Load();
    // The lending goes in after the start-up has finished on the new databases and before the main
    // window exists, so the window finds it at its first look.
    if (!splash->startupFinished() || !lendSong(due))
        return nullptr;
    g_objUser->setAudioModuleIsActive(true);
    g_objUser->setShowVerleihErinnerungOnStartup(true);
    // The lending check needs no DVD archive file (its absence is reported).
    g_objUser->setDVDArchivIsActive(false);
    // Called directly instead of waiting for the splash screen's timer to run out.
    splash->tmrSplash_Timer();
    // The splash screen creates the main window and does not hand it over, so it is looked up
    // among the top-level widgets. The QPointer turns null if the window is deleted.
    QPointer<frmTavlin> w;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<frmTavlin *>(top))
            w = main;
    }
    return w;
}

} // namespace

class TestLendingMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init() { LendingClock::setToday(Today); }
    // Runs after a failed test too, so the fixed day does not reach the next one.
    void cleanup() { LendingClock::setToday({}); }

    void reminderAfterStartReturnsAnEntry()
    {
        AppWorld world;
        QPointer<frmTavlin> w = start(world, true);
        QVERIFY(w);
        QVERIFY(w->menuItem(QStringLiteral("mnuExtrasVerleihErinnerung"))->isEnabled());
        QVERIFY(w->menuItem(QStringLiteral("mnuExtrasVerleihHistorie"))->isEnabled());
        QVERIFY(w->tmrVerleihErinnerung->isActive());
        // CalcCurrentKTabPos() counts positions from 1 while the tab bar counts from 0, hence the
        // subtraction.
        w->tabKategorie->setCurrentIndex(w->CalcCurrentKTabPos(1) - 1);
        QCOMPARE(w->tabTavlin->currentIndex(), int(Kategorie::Audio));
        auto *audio = qobject_cast<ctlAudio *>(w->view(Kategorie::Audio));
        QVERIFY(audio);
        audio->SelSpezificRow(1);
        QCOMPARE(audio->lblVerliehenAn->text(), QStringLiteral("Anna"));

        // Stays at -1 if the reminder never opens, which differs from a reminder without rows.
        int listed = -1;
        // The reminder is modal and blocks the timer call below until it is closed. This step is
        // therefore queued beforehand and runs in the reminder's own event loop.
        QTimer::singleShot(0, qApp, [&listed] {
            auto *reminder =
                qobject_cast<frmVerleihErinnerung *>(QApplication::activeModalWidget());
            QVERIFY(reminder);
            listed = reminder->dataRows();
            reminder->flgVerliehen->selectAll();
            // Queued before the return is triggered, for the same reason: the confirmation dialog
            // blocks trigger() until its OK button is clicked from here.
            QTimer::singleShot(0, qApp, [] {
                QWidget *dialog = QApplication::activeModalWidget();
                QVERIFY(dialog);
                dialog->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
            });
            reminder->mnuGridZurück->trigger();
            reminder->cmdSchliessen->click();
        });
        // Returns after the queued steps have closed the reminder, so listed is filled in by now.
        w->tmrVerleihErinnerung_Timer();
        QCOMPARE(listed, 1);
        QVERIFY(!QApplication::activeModalWidget());

        // The audio view shows the song at home again.
        QCOMPARE(value(QStringLiteral("SELECT nVerliehen FROM tblAudioMain WHERE ID = 7")),
                 QStringLiteral("NULL"));
        // The label empties although the row was not selected again, so the open view has to
        // follow the return by itself.
        QCOMPARE(audio->lblVerliehenAn->text(), QString());

        // And the history lists the lending.
        QStringList titles;
        // The history window is modal too, so it is read and closed from a queued step.
        QTimer::singleShot(0, qApp, [&titles] {
            auto *history = qobject_cast<frmVerleihHistorie *>(QApplication::activeModalWidget());
            QVERIFY(history);
            for (int r = 0; r < history->dataRows(); ++r)
                titles << history->flgHistorie->recordSet()->text(r, 3);
            history->cmdSchliessen->click();
        });
        w->menuItem(QStringLiteral("mnuExtrasVerleihHistorie"))->trigger();
        QCOMPARE(titles, QStringList{QStringLiteral("Blue - Song")});
        QVERIFY(world.messages->shown.isEmpty());
        w->close();
        // The handler is kept outside the window and would otherwise stay set for the next test.
        DbConnect::setRepairHandler({});
    }

    void nothingDueShowsNoWindow()
    {
        AppWorld world;
        QPointer<frmTavlin> w = start(world, false);
        QVERIFY(w);
        bool opened = false;
        // Runs in the event loop of a window that should not open, and closes it, so a mistake
        // fails the test instead of hanging it.
        QTimer::singleShot(0, qApp, [&opened] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = true;
                modal->close();
            }
        });
        w->tmrVerleihErinnerung_Timer();
        // With no window the timer call returns at once. The queued step has to run here before
        // opened tells anything.
        QCoreApplication::processEvents();
        QVERIFY(!opened);
        // The lending that ends a week after the fixed day is still on record.
        QCOMPARE(value(QStringLiteral("SELECT nVerliehen FROM tblAudioMain WHERE ID = 7")),
                 QStringLiteral("1"));
        w->close();
        DbConnect::setRepairHandler({});
    }
};

QTEST_MAIN(TestLendingMainWindow)
#include "tst_lendingmainwindow.moc"
