/*
 * Works the number-block dialog by calling its click handlers directly, with no event loop, and
 * after each step compares what the list widget shows, what the table holds and which messages
 * were recorded. Both the table and the messages belong to the WizardWorld that init builds, so
 * the dialogs are created inside the tests, once that world is open. The expected row lists are
 * complete: a block too many fails a test just as a missing one does.
 */
#include "wizardtestsupport.h"

#include "wizards/frmeinstellungennummernbloecke.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

// The number-block manager on a real catalogue file: new, edit, delete and
// the checks before a block is stored.
class tst_NumberBlockManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<WizardWorld> world;

    // Reads the items in widget order, so a comparison checks the sorting as well as the texts.
    static QStringList listed(const frmEinstellungenNummernBloecke &d)
    {
        QStringList out;
        for (int i = 0; i < d.lstNumberBlockOverview->count(); ++i)
            out << d.lstNumberBlockOverview->item(i)->text();
        return out;
    }
    // One string per row with the columns joined by "|", as in "Rock|500|599|0". The order is by
    // ID, thus the order of saving, while the dialog's list goes by start number.
    static QStringList stored()
    {
        return CommonFixture::rows(g_conMainDB,
                                   QStringLiteral("SELECT Name, Startnummer, Endnummer, Modul FROM "
                                                  "tblNummernBlöcke ORDER BY ID"));
    }
    // A reference to the live list: it grows with each message and is valid only while world
    // exists.
    const QList<RecordingMessageService::Shown> &shown() const
    {
        return world->fixture.messages->shown;
    }

private Q_SLOTS:
    void init()
    {
        world = std::make_unique<WizardWorld>();
        QVERIFY(world->open());
    }
    // Without this the next init would construct its world while the old one still exists, as the
    // assignment deletes the old object last.
    void cleanup() { world.reset(); }

    void emptyCategoryThenNewEditDelete()
    {
        // A block of module 1 must not appear under "Audio", yet has to survive everything done
        // there; it stays the first stored row to the end.
        world->addBlock(QStringLiteral("Filme"), 1, 99, 1);
        frmEinstellungenNummernBloecke d;
        d.prepare(QStringLiteral("Audio"));
        QVERIFY(listed(d).isEmpty());
        QVERIFY(!d.cmdNumberBlockEdit->isEnabled() && !d.cmdNumberBlockDelete->isEnabled());
        QVERIFY(!d.txtName->isEnabled());

        // Two new blocks: the list keeps start order and selects the first.
        for (const auto &b : {std::tuple{"Rock", "500", "599"}, std::tuple{"Pop", "100", "199"}}) {
            d.cmdNumberBlockCreate_Click();
            // On the second pass this also shows that "Rock" has been cleared from the box.
            QVERIFY(d.txtName->isEnabled() && d.txtName->text().isEmpty());
            d.txtName->setText(QString::fromUtf8(std::get<0>(b)));
            d.txtVon->setText(QString::fromUtf8(std::get<1>(b)));
            d.txtBis->setText(QString::fromUtf8(std::get<2>(b)));
            d.cmdÜbernehmen_Click();
        }
        QCOMPARE(listed(d), (QStringList{"Pop (100-199)", "Rock (500-599)"}));
        QCOMPARE(d.lstNumberBlockOverview->currentRow(), 0);
        QVERIFY(!d.txtName->isEnabled());
        // Saved as Rock, Pop, so the table has Rock first, while the list above has Pop first
        // because 100 is below 500. Module 0 comes from the category "Audio".
        QCOMPARE(stored(), (QStringList{"Filme|1|99|1", "Rock|500|599|0", "Pop|100|199|0"}));

        // Editing the second block changes that row.
        d.lstNumberBlockOverview->setCurrentRow(1);
        // setCurrentRow emits no click, so the handler that fills the fields is called here.
        d.lstNumberBlockOverview_Click();
        QCOMPARE(d.txtName->text(), QStringLiteral("Rock"));
        d.cmdNumberBlockEdit_Click();
        d.txtBis->setText(QStringLiteral("650"));
        d.cmdÜbernehmen_Click();
        QCOMPARE(stored().at(1), QStringLiteral("Rock|500|650|0"));

        // Deleting asks with the list text; No keeps, Yes deletes.
        d.lstNumberBlockOverview->setCurrentRow(1);
        d.lstNumberBlockOverview_Click();
        // The answer has to be queued first, as the question is asked and answered inside the
        // click handler.
        world->fixture.messages->queueAnswer(MessageService::Answer::No);
        d.cmdNumberBlockDelete_Click();
        QCOMPARE(
            shown().last().text,
            QStringLiteral("Wollen Sie den Nummernblock \"Rock (500-650)\" wirklich löschen?"));
        QCOMPARE(stored().size(), 3);
        // No new selection is made: after a No the block is still the chosen one.
        world->fixture.messages->queueAnswer(MessageService::Answer::Yes);
        d.cmdNumberBlockDelete_Click();
        QCOMPARE(listed(d), QStringList{"Pop (100-199)"});
        QCOMPARE(stored(), (QStringList{"Filme|1|99|1", "Pop|100|199|0"}));
    }

    void checksBeforeStoring_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message"); // empty: stored
        const QString name = QStringLiteral(
            "Der Name ist notwendig, um den Nummernblock eindeutig identifizieren zu können.\n\n"
            "Bitte tragen Sie den Namen in das entsprechende Feld ein.");
        const QString range = QStringLiteral(
            "Die Von- Bis- Felder sind notwendig, um dem Nummernblock einen eindeutigen "
            "Zahlenbereich zuzuweisen.\n\nBitte tragen Sie in die entsprechenden Felder einen "
            "numerischen Start- und Endwert ein.");
        const QString order = QStringLiteral("Das Bis-Feld muss immer (mindestens um einen "
                                             "Zähler) grösser sein als das Von-Feld.");
        QTest::newRow("no name (205, 206)") << ""
                                            << "1"
                                            << "2" << name;
        // Only an empty name is refused; the name is not trimmed before the check.
        QTest::newRow("blanks are a name") << "  "
                                           << "1"
                                           << "2" << QString();
        QTest::newRow("no start (207, 208)") << "A"
                                             << ""
                                             << "9" << range;
        QTest::newRow("letters as end") << "A"
                                        << "1"
                                        << "zehn" << range;
        QTest::newRow("-1 counts as no start") << "A"
                                               << "-1"
                                               << "9" << range;
        QTest::newRow("equal numbers (209)") << "A"
                                             << "5"
                                             << "5" << order;
        QTest::newRow("start above end") << "A"
                                         << "9"
                                         << "5" << order;
        // The smallest range that passes: the end is exactly one above the start.
        QTest::newRow("1 to 2 is a range") << "A"
                                           << "1"
                                           << "2" << QString();
        // 2.5 is rounded to 2, giving 2 to 3. Rounded up it would be 3 to 3 and be refused like
        // the equal numbers above.
        QTest::newRow("a half goes to the even number") << "A"
                                                        << "2.5"
                                                        << "3" << QString();
    }
    void checksBeforeStoring()
    {
        QFETCH(QString, name);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        frmEinstellungenNummernBloecke d;
        d.prepare(QStringLiteral("Video"));
        d.cmdNumberBlockCreate_Click();
        d.txtName->setText(name);
        d.txtVon->setText(from);
        d.txtBis->setText(to);
        d.cmdÜbernehmen_Click();
        if (message.isEmpty()) {
            QVERIFY(shown().isEmpty());
            QCOMPARE(stored().size(), 1);
            // Field 3 of "name|start|end|module" is the module, which is 1 for "Video".
            QCOMPARE(stored().first().section(QLatin1Char('|'), 3), QStringLiteral("1"));
            if (from == QLatin1String("2.5"))
                QCOMPARE(stored().first().section(QLatin1Char('|'), 1, 1), QStringLiteral("2"));
        } else {
            // Exactly one message, so the checks stop at the first failure.
            QCOMPARE(shown().size(), 1);
            QCOMPARE(shown().first().text, message);
            QCOMPARE(shown().first().title, QStringLiteral("Tavlin V2"));
            QVERIFY(stored().isEmpty());
            // The edit stays as typed.
            QVERIFY(d.txtName->isEnabled());
            QCOMPARE(d.txtVon->text(), from);
        }
    }
};

QTEST_MAIN(tst_NumberBlockManager)
#include "tst_numberblockmanager.moc"
