// The lend and return dialogs: the three values kept in step, the checks
// of OK, Enter, and what Init hands back.
#include "lendingfixture.h"

#include "lending/frmverleihmanager.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace LendingData;

namespace {

// Runs step on the next modal dialog once it is open.
void whenModal(std::function<void(QWidget *)> step)
{
    // The zero timer fires when an event loop next runs, which here is the nested loop of the
    // modal dialog. So whenModal() has to be called before Init(), which blocks until the dialog
    // closes. The step is captured by value because this function has returned by then.
    QTimer::singleShot(0, qApp, [step] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        step(modal);
    });
}

// Counts messages by the beginning of their text, so a different message does not raise the
// number.
int shown590(const CommonFixture &fx)
{
    int n = 0;
    for (const auto &m : fx.messages->shown)
        n += m.text.startsWith(QStringLiteral("Die Anzahl der Tage")) ? 1 : 0;
    return n;
}

} // namespace

// Each test builds its dialog on the stack against a newly filled catalogue, so no test sees the
// changes of another.
class TestLendingDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<CommonFixture> m_fx;

private slots:
    // Qt Test calls this before each test function and, for data-driven tests, before each row.
    void init()
    {
        // The order matters: fill() writes through the main connection, so the catalogue must be
        // open first. It also fixes today's date, from which the dialogs take their presets.
        m_fx = std::make_unique<CommonFixture>();
        QVERIFY(m_fx->openCatalogue());
        QVERIFY(fill());
    }
    void cleanup()
    {
        m_fx.reset();
        // The date set by fill() lives outside the fixture, so resetting the fixture alone does
        // not replace it.
        LendingClock::setToday({});
    }

    void opensWithTodayAndFourteenDays()
    {
        frmVerleihManager d;
        QCOMPARE(d.dtpVerliehenAm->date(), Today);
        QCOMPARE(d.txtTage->text(), QStringLiteral("14"));
        QCOMPARE(d.UpDownTage->value(), 14);
        QCOMPARE(d.dtpVerliehenBis->date(), Today.addDays(14));
        // The list is filled, but no borrower is preselected.
        QCOMPARE(d.cboVerliehen->currentText(), QString());
        QStringList names;
        for (int i = 0; i < d.cboVerliehen->count(); ++i)
            names << d.cboVerliehen->itemText(i);
        QCOMPARE(names, (QStringList{"Anna", "Bernd", "O'Brien"}));
        // Index and ID differ: Bernd stands at index 1 but carries ID 2.
        QCOMPARE(d.cboVerliehen->itemData(1).toInt(), int(Bernd));
    }

    // A moveLentBy of 0 leaves the lent date alone. dueAfterLent counts from the lent date as it
    // stands after the move, not from today.
    void daysAndDueDate_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<int>("moveLentBy");
        QTest::addColumn<QString>("shownDays");
        QTest::addColumn<int>("dueAfterLent");
        QTest::addColumn<int>("messages");
        QTest::newRow("7") << "7" << 0 << "7" << 7 << 0;
        QTest::newRow("0") << "0" << 0 << "0" << 0 << 0;
        QTest::newRow("99") << "99" << 0 << "99" << 99 << 0;
        // Text that is no whole number of 0 or more falls back to 1 day, with one message.
        QTest::newRow("empty") << "" << 0 << "1" << 1 << 1;
        QTest::newRow("-3") << "-3" << 0 << "1" << 1 << 1;
        QTest::newRow("1,5") << "1,5" << 0 << "1" << 1 << 1;
        QTest::newRow("letters") << "ab" << 0 << "1" << 1 << 1;
        // The days stay and the due date follows: lent on 18 May plus 7 days gives 25 May.
        QTest::newRow("lent date moved") << "7" << 3 << "7" << 7 << 0;
    }
    void daysAndDueDate()
    {
        QFETCH(QString, days);
        QFETCH(int, moveLentBy);
        QFETCH(QString, shownDays);
        QFETCH(int, dueAfterLent);
        QFETCH(int, messages);
        frmVerleihManager d;
        d.txtTage->setText(days);
        if (moveLentBy)
            d.dtpVerliehenAm->setDate(Today.addDays(moveLentBy));
        QCOMPARE(d.txtTage->text(), shownDays);
        QCOMPARE(d.UpDownTage->value(), shownDays.toInt());
        QCOMPARE(d.dtpVerliehenBis->date(), d.dtpVerliehenAm->date().addDays(dueAfterLent));
        // An exact count: replacing bad text with "1" changes the field again, and that must not
        // bring up a second message.
        QCOMPARE(shown590(*m_fx), messages);
    }

    void upDownMovesDaysAndDueDate()
    {
        frmVerleihManager d;
        QTest::mouseClick(d.UpDownTage->upButton(), Qt::LeftButton);
        QCOMPARE(d.txtTage->text(), QStringLiteral("15"));
        QCOMPARE(d.dtpVerliehenBis->date(), Today.addDays(15));
        // The typed 0 must reach the up-down control as well. If it still held 15, the click below
        // would give 14 instead of stopping at 0.
        d.txtTage->setText(QStringLiteral("0"));
        QTest::mouseClick(d.UpDownTage->downButton(), Qt::LeftButton);
        QCOMPARE(d.txtTage->text(), QStringLiteral("0"));
    }

    // The due date set by hand is what OK hands on, even though the days
    // no longer match it; the name keeps its blanks.
    void okHandsBackNameAndDates()
    {
        frmVerleihManager d;
        std::unique_ptr<VerleihManager> obj;
        whenModal([](QWidget *w) {
            auto *d = qobject_cast<frmVerleihManager *>(w);
            QVERIFY(d);
            d->cboVerliehen->setEditText(QStringLiteral(" Neue Person "));
            // Seven days put the due date at 22 May; the next line replaces it with 30 June. In
            // the reverse order the days would overwrite the date set by hand.
            d->txtTage->setText(QStringLiteral("7"));
            d->dtpVerliehenBis->setDate(QDate(2024, 6, 30));
            d->cmdOK->click();
        });
        QVERIFY(d.Init(obj));
        QVERIFY(obj);
        QCOMPARE(obj->VerliehenAn(), QStringLiteral(" Neue Person "));
        QCOMPARE(obj->VerliehenVom(), LendingDates::toShortText(Today));
        QCOMPARE(obj->VerliehenBis(), LendingDates::toShortText(QDate(2024, 6, 30)));
        QVERIFY(!obj->Zurück());
        QCOMPARE(obj->Bemerkung(), QString());
        // The dialog itself wrote nothing.
        QCOMPARE(CommonFixture::rows(g_conMainDB, QStringLiteral("SELECT count(*) FROM tblLeiher")),
                 QStringList{"3"});
    }

    void blankBorrowerIsRefused()
    {
        frmVerleihManager d;
        // Shown without Init(), so nothing blocks and the dialog can still be examined after the
        // refused OK.
        d.show();
        d.cboVerliehen->setEditText(QStringLiteral("   "));
        d.cmdOK->click();
        QCOMPARE(m_fx->messages->shown.size(), 1);
        QVERIFY(m_fx->messages->shown.first().text.startsWith(
            QStringLiteral("Sie müssen in \"Verliehen an\" eine Person angeben")));
        QVERIFY(!d.okPressed());
        QVERIFY(d.isVisible());
        QVERIFY(!d.takeResult());
    }

    void enterInTheBorrowerFieldActsAsOk()
    {
        frmVerleihManager d;
        d.show();
        // Focus and key events need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.cboVerliehen->setFocus();
        QTest::keyClicks(d.cboVerliehen->lineEdit(), QStringLiteral("Bernd"));
        QTest::keyClick(d.cboVerliehen->lineEdit(), Qt::Key_Return);
        QVERIFY(d.okPressed());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        std::unique_ptr<VerleihManager> obj = d.takeResult();
        QVERIFY(obj);
        QCOMPARE(obj->VerliehenAn(), QStringLiteral("Bernd"));
    }

    void cancelGivesNothing()
    {
        frmVerleihManager d;
        // Starts with an object in place, to prove that cancelling empties the pointer and does
        // not just leave it untouched.
        std::unique_ptr<VerleihManager> obj = std::make_unique<VerleihManager>();
        whenModal([](QWidget *w) {
            w->findChild<QPushButton *>(QStringLiteral("cmdAbbrechen"))->click();
        });
        QVERIFY(!d.Init(obj));
        QVERIFY(!obj);
    }

    void returnDialogPreset_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("shownPerson");
        QTest::addColumn<QDate>("shownDate");
        QTest::newRow("one entry") << "Anna" << LendingDates::toShortText(QDate(2024, 5, 20))
                                   << "Anna" << QDate(2024, 5, 20);
        // With neither person nor due date, the dialog shows a placeholder name and today's date.
        QTest::newRow("several entries") << ""
                                         << ""
                                         << "-- MultiChange --" << Today;
    }
    void returnDialogPreset()
    {
        QFETCH(QString, person);
        QFETCH(QString, due);
        QFETCH(QString, shownPerson);
        QFETCH(QDate, shownDate);
        frmVerleihManagerZurück d;
        std::unique_ptr<VerleihManager> obj;
        QString seenPerson;
        QDate seenDate;
        // The values are read while the dialog is open and compared afterwards. Capturing by
        // reference works because Init() keeps this function's locals alive until the step has
        // closed the dialog.
        whenModal([&](QWidget *w) {
            seenPerson = w->findChild<QLineEdit *>(QStringLiteral("txtVerliehenAn"))->text();
            seenDate = w->findChild<QDateEdit *>(QStringLiteral("dtpVerliehenBis"))->date();
            QVERIFY(!w->findChild<QLineEdit *>(QStringLiteral("txtVerliehenAn"))->isEnabled());
            w->findChild<QLineEdit *>(QStringLiteral("txtBemerkung"))
                ->setText(QStringLiteral("alles gut"));
            // Key_Enter is the keypad key; the lend dialog's test sends Key_Return.
            QTest::keyClick(w->findChild<QLineEdit *>(QStringLiteral("txtBemerkung")),
                            Qt::Key_Enter);
        });
        QVERIFY(d.Init(obj, person, due));
        QCOMPARE(seenPerson, shownPerson);
        QCOMPARE(seenDate, shownDate);
        QVERIFY(obj);
        QVERIFY(obj->Zurück());
        QCOMPARE(obj->VerliehenAn(), shownPerson);
        QCOMPARE(obj->bisDate(), shownDate);
        QCOMPARE(obj->Bemerkung(), QStringLiteral("alles gut"));
        // The return dialog knows no lent date, so that field stays invalid; bisDate() carries the
        // date shown in the dialog.
        QVERIFY(!obj->vomDate().isValid());
    }

    void returnDialogRefusesADueTextThatIsNoDate()
    {
        frmVerleihManagerZurück d;
        std::unique_ptr<VerleihManager> obj;
        const int logged = m_fx->logEntries();
        // No step is queued here: Init() must return by itself, since an opened modal dialog would
        // wait for input that never comes.
        QVERIFY(!d.Init(obj, QStringLiteral("Anna"), QStringLiteral("bald")));
        QVERIFY(!obj);
        QVERIFY(!d.isVisible());
        QCOMPARE(m_fx->logEntries(), logged + 1);
    }
};

QTEST_MAIN(TestLendingDialogs)
#include "tst_lendingdialogs.moc"
