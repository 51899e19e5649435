/*
 * Compares the cover filter and the batch update with fixed expectations on a freshly opened
 * catalogue. The cover test obtains its list twice, straight from WizardData and from the combo
 * box of the dialog, and wants both equal. The batch tests let a WizardDriver fill in the pages
 * while Init runs; one then checks the returned Choices, both as SQL text and by running that SQL,
 * and the other checks that a bad number is refused. In each test the world is opened before a
 * dialog is built, and the driver is installed before Init is called.
 */
#include "wizardtestsupport.h"

#include "common/cdlistsql.h"
#include "common/columnabstractionlayer.h"
#include "wizards/frmbatchupdate.h"
#include "wizards/frmcoververknuepfung.h"
#include "wizards/wizarddata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

// What the cover-link list and the batch update read from a seeded
// catalogue.
class tst_WizardData : public QObject
{
    Q_OBJECT

    // Covers of every kind; "Rock 'n' Roll" is a category with an apostrophe.
    static QStringList seed()
    {
        // The links decide what "unlinked" leaves over: cover 2 is used by two audio rows, cover 3
        // by a video and cover 6 by a DVD archive row, so 1, 4, 7 and 8 stay free. Cover 5 has a
        // NULL name and appears in none of the expected lists. Categories 1 and 2 are not inserted
        // here, so the opened catalogue has to supply them.
        return {
            QStringLiteral("INSERT INTO tblCoverKategorie (ID, Kategorie) VALUES (90, 'Rock ''n'' "
                           "Roll')"),
            QStringLiteral("INSERT INTO tblCover (ID, Name, nCoverTyp, nCoverKategorie, "
                           "Schreibgeschützt) VALUES "
                           "(1, 'Abba', 1, 1, 0), (2, 'Beatles', 1, 1, 0), (3, 'Casablanca', 2, "
                           "2, 0), (4, 'Doors', 1, 90, 0), (5, NULL, 1, 1, 0), (6, 'Elvis''s "
                           "Best', 1, 90, 0), (7, 'Fargo', 3, 2, 0), (8, 'Genesis', 1, 1, 0)"),
            QStringLiteral("INSERT INTO tblAudioMain (ID, Liedtitel, nCover, IsCD, "
                           "Schreibgeschützt) VALUES (1, 'S', 2, 0, 0), (2, 'T', 2, 0, 0)"),
            QStringLiteral("INSERT INTO tblVideoMain (ID, Filmtitel, nCover) VALUES (1, 'F', 3)"),
            QStringLiteral("INSERT INTO tblDVDArchivMain (ID, nCover, ErfasstAm) VALUES (1, 6, "
                           "'2024-01-01 00:00:00')"),
        };
    }

private Q_SLOTS:
    void coverLinkList_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("unlinked");
        QTest::addColumn<QStringList>("expected");
        // The rows are the same for both languages, so type and category names such as "CD" and
        // "Audio" must find the same covers in a German and an English catalogue.
        for (bool english : {false, true}) {
            const char *lang = english ? "English" : "German";
            QTest::addRow("%s: no filter", lang)
                << english << QString() << QString() << false
                << QStringList{"1|Abba",         "2|Beatles", "3|Casablanca", "4|Doors",
                               "6|Elvis's Best", "7|Fargo",   "8|Genesis"};
            QTest::addRow("%s: CD and Audio", lang)
                << english << "CD"
                << "Audio" << false << QStringList{"1|Abba", "2|Beatles", "8|Genesis"};
            // Of the three CD covers in Audio, Beatles is used by audio rows 1 and 2, which leaves
            // Abba and Genesis.
            QTest::addRow("%s: CD and Audio, unlinked", lang)
                << english << "CD"
                << "Audio" << true << QStringList{"1|Abba", "8|Genesis"};
            // The apostrophes would end an SQL string literal early if the category name went into
            // the statement unescaped. Covers 4 and 6 carry category 90.
            QTest::addRow("%s: category with apostrophe", lang)
                << english << QString() << "Rock 'n' Roll" << false
                << QStringList{"4|Doors", "6|Elvis's Best"};
            QTest::addRow("%s: apostrophe, unlinked (My DVD link)", lang)
                << english << QString() << "Rock 'n' Roll" << true << QStringList{"4|Doors"};
            // Casablanca is the one cover of type 2, and video 1 uses it, so the right answer is
            // an empty list and not an error.
            QTest::addRow("%s: type only, unlinked (video link)", lang)
                << english << "DVD" << QString() << true << QStringList();
            QTest::addRow("%s: type Video", lang)
                << english << "Video" << QString() << false << QStringList{"7|Fargo"};
        }
    }
    void coverLinkList()
    {
        QFETCH(bool, english);
        QFETCH(QString, type);
        QFETCH(QString, category);
        QFETCH(bool, unlinked);
        QFETCH(QStringList, expected);
        WizardWorld world;
        QVERIFY(world.open(english ? Schema::Language::English : Schema::Language::German));
        QVERIFY(CommonFixture::exec(g_conMainDB, seed()));
        ColumnAbstractionLayer layer;
        // The global points at a local object here, and both the direct query and the dialog below
        // run while it is set.
        g_objColumnAbstractionLayer = &layer;
        QList<WizardData::Entry> covers;
        ErrPair err;
        // The result is kept and checked after the global has been reset, because a failing check
        // returns from the function at once.
        const bool ok = WizardData::linkableCovers(type, category, unlinked, covers, err);
        QStringList got;
        // Id and text are joined into one string, so a single comparison covers the ids, the names
        // and their order.
        for (const WizardData::Entry &c : std::as_const(covers))
            got << QStringLiteral("%1|%2").arg(c.id).arg(c.text);

        // The dialog shows the same list for the same filters.
        frmCoverVerknuepfung dialog;
        dialog.chkStep2_ShowUnlinked->setChecked(unlinked);
        QStringList shown;
        // An empty category or type leaves the combo box at its initial choice, which therefore
        // has to mean "no filter" for the two lists to agree.
        if (!category.isEmpty())
            QVERIFY(WizardFrameAccess::select(dialog.cboStep2_Kategorie, category));
        if (!type.isEmpty())
            QVERIFY(WizardFrameAccess::select(dialog.cboStep2_CoverTyp, type));
        // The list is rebuilt explicitly once all three filters are in place, so the result does
        // not depend on which change signals fired before.
        dialog.CreateAndExecuteFilterStatement();
        for (int i = 0; i < dialog.cboStep2_Cover->count(); ++i)
            shown << QStringLiteral("%1|%2")
                         .arg(dialog.cboStep2_Cover->itemData(i).toInt())
                         .arg(dialog.cboStep2_Cover->itemText(i));
        g_objColumnAbstractionLayer = nullptr;
        QVERIFY2(ok, qPrintable(err.strErrDescr));
        QCOMPARE(got, expected);
        QCOMPARE(shown, expected);
    }

    // The batch update's strSQLQuery for the edge cases, each run on the
    // catalogue.
    void batchStatement_data()
    {
        QTest::addColumn<int>("task");
        QTest::addColumn<bool>("cdList");
        QTest::addColumn<bool>("digital");
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<QString>("sortColumn");
        QTest::addColumn<QString>("expected"); // "<list>" stands for the album list
        QTest::addColumn<QStringList>("albums");
        // LIST1 and LIST3 are placeholders that the test replaces with the text of qryCDListe.
        // Digital One has two songs, fewer than the minimum of 7, so the two CD albums remain.
        QTest::newRow("preview covers, both lists, minimum 7: the list unchanged")
            << 1 << true << true << "7"
            << "Album"
            << "LIST3" << QStringList{"Live", "Shared"};
        QTest::newRow("renumbering the CD list by album")
            << 3 << true << false << "5"
            << "Album"
            << "LIST1 ORDER BY qAlbumSong.\"Album\")" << QStringList{"Live", "Shared"};
        // With a minimum of 2, Digital One and its two songs just qualify. Live is by A and
        // Digital One by B; Shared has songs by both artists and is expected last.
        QTest::newRow("renumbering both lists by artist")
            << 3 << true << true << "2"
            << "Interpret"
            << "LIST3 ORDER BY \"Interpretx\")" << QStringList{"Live", "Digital One", "Shared"};
        // With neither list ticked the statement is just the name of the sort column, so there is
        // nothing to run and no album is expected.
        QTest::newRow("renumbering without album list: the column") << 3 << false << false << "5"
                                                                    << "Album"
                                                                    << "Album" << QStringList();
        // Unquoted, CD-Nr would be read as a subtraction. Shared has number 10 and Live 20, so the
        // order is the reverse of that by album and shows that the chosen column really sorts.
        QTest::newRow("renumbering the CD list by a hyphenated column")
            << 3 << true << false << "5"
            << "CD-Nr"
            << "LIST1 ORDER BY qAlbumSong.\"CD-Nr\")" << QStringList{"Shared", "Live"};
    }
    void batchStatement()
    {
        QFETCH(int, task);
        QFETCH(bool, cdList);
        QFETCH(bool, digital);
        QFETCH(QString, minimum);
        QFETCH(QString, sortColumn);
        QFETCH(QString, expected);
        QFETCH(QStringList, albums);
        WizardWorld world;
        QVERIFY(world.open());
        // Live has one CD song, Shared two CD songs by different artists, and Digital One two
        // songs with IsCD 0 and no AudioCDToc, which is what the digital list and its minimum are
        // tried on.
        QVERIFY(CommonFixture::exec(
            g_conMainDB,
            {QStringLiteral("INSERT INTO tblInterpret (ID, Interpret) VALUES (1, 'A'), (2, 'B')"),
             QStringLiteral("INSERT INTO tblAlbum (ID, Album) VALUES (1, 'Live'), (2, 'Digital "
                            "One'), (4, 'Shared')"),
             QStringLiteral("INSERT INTO tblCDNr (ID, CDNr) VALUES (1, '20'), (3, '10')"),
             QStringLiteral(
                 "INSERT INTO tblAudioMain (ID, Liedtitel, nInterpret, nAlbum, IsCD, AudioCDToc, "
                 "SongNr, nCDNr, Schreibgeschützt) VALUES (1, 'L1', 1, 1, -1, 'TOC1', 1, 1, 0), "
                 "(5, 'S1', 1, 4, -1, 'TOC3', 1, 3, 0), (6, 'S2', 2, 4, -1, 'TOC3', 2, 3, 0), "
                 "(7, 'D1', 2, 2, 0, NULL, 1, NULL, 0), (8, 'D2', 2, 2, 0, NULL, 2, NULL, 0)")}));
        // A catalogue whose CD number is shown as "CD-Nr": the grid view
        // carries that name and the column table lists it.
        const QString view =
            CommonFixture::rows(g_conMainDB, QStringLiteral("SELECT sql FROM sqlite_master WHERE "
                                                            "name = 'AudioMain'"))
                .value(0);
        // Cuts off the CREATE VIEW part, so the old SELECT can serve as a subquery in the new
        // view. The text must be read before the view is dropped.
        const QString select =
            view.mid(view.indexOf(QLatin1String("SELECT"), 0, Qt::CaseInsensitive));
        QVERIFY(CommonFixture::exec(
            g_conMainDB, {QStringLiteral("DROP VIEW AudioMain"),
                          QStringLiteral("CREATE VIEW AudioMain AS SELECT *, CDNr AS \"CD-Nr\" "
                                         "FROM (") +
                              select + QLatin1Char(')')}));
        QVERIFY(CommonFixture::exec(
            g_conUserDB, {QStringLiteral("UPDATE tblAudioCols SET IsVisible = -1"),
                          QStringLiteral("INSERT INTO tblAudioCols (NativeColName, SpalteShow, "
                                         "IsVisible) VALUES ('CDNr', 'CD-Nr', -1)")}));

        WizardDriver driver;
        // Runs while Init is active further down, so the locals captured by reference are still
        // alive. The cast relies on this driver being used with a frmBatchUpdate.
        driver.prepare = [&](WizardFrame *w) {
            auto *d = static_cast<frmBatchUpdate *>(w);
            (task == 1 ? d->optStep1_CoverAndEAN : d->optStep1_ReNumber)->setChecked(true);
            // The task has to be chosen before moving on, and the fields of the second page are
            // filled after that.
            d->cmdStep1_Weiter_Click();
            QCheckBox *cd =
                task == 1 ? d->chkStep2_CoverAndEAN_CDListe : d->chkStep2_ReNumber_CDListe;
            QCheckBox *dig = task == 1 ? d->chkStep2_CoverAndEAN_DigitalCDList
                                       : d->chkStep2_ReNumber_DigitalCDList;
            cd->setChecked(cdList);
            dig->setChecked(digital);
            (task == 1 ? d->txtStep2_CoverAndEAN_DigitalCDList : d->txtStep2_ReNumber_DigitalCDList)
                ->setText(minimum);
            // The sort column is set for task 1 too; its expected text has no ORDER BY, so the
            // choice must not leak into the cover preview. findText gives -1 for a column the box
            // does not offer.
            const int i = d->cboStep2_ReNumber_SortOrder->findText(sortColumn);
            QVERIFY(i >= 0);
            d->cboStep2_ReNumber_SortOrder->setCurrentIndex(i);
        };
        driver.install();
        frmBatchUpdate dialog;
        frmBatchUpdate::Choices c;
        QVERIFY(dialog.Init(QStringLiteral("Audio"), c));
        QCOMPARE(c.intBatchOption, task);
        QCOMPARE(c.blnBatchCDList, cdList || digital);

        QString list = expected;
        // The CD list alone is built with -1 as its minimum, while the combined list takes the
        // number typed into the dialog.
        QString full1 = qryCDListe(1, -1);
        QString full3 = qryCDListe(3, minimum.toInt());
        // For renumbering, the last two characters of the list are cut so that the ORDER BY can go
        // inside it; the expected text then brings its own closing parenthesis. Task 1 keeps the
        // combined list whole.
        full1.chop(2);
        if (task == 3)
            full3.chop(2);
        list.replace(QLatin1String("LIST1"), full1);
        list.replace(QLatin1String("LIST3"), full3);
        QCOMPARE(c.strSQLQuery, list);
        if (!c.blnBatchCDList)
            return;
        // Without the digital list the typed number must be ignored: the CD-only rows enter 5 and
        // still expect -1.
        QCOMPARE(c.intBatchDigitalCDListMin, digital ? qint16(minimum.toInt()) : qint16(-1));
        // The statement goes directly after FROM, so it must work as a table source. For task 3
        // the rows are compared in the order they arrive, which tests the ORDER BY as well.
        QStringList rows =
            CommonFixture::rows(g_conMainDB, QStringLiteral("SELECT Album FROM ") + c.strSQLQuery);
        if (task == 1)
            rows.sort(); // the list itself has no order
        QCOMPARE(rows, albums);
    }

    // A minimum of "x" must keep the dialog on its second page. The driver then cancels, so Init
    // has to return false, and exactly one log entry is expected.
    void minimumMustBeAWholeNumber()
    {
        WizardWorld world;
        QVERIFY(world.open());
        frmBatchUpdate dialog;
        WizardDriver driver;
        driver.then = WizardDriver::Then::Cancel;
        driver.cancelAfterSteps = 0;
        driver.prepare = [](WizardFrame *w) {
            auto *d = static_cast<frmBatchUpdate *>(w);
            d->optStep1_ReNumber->setChecked(true);
            d->cmdStep1_Weiter_Click();
            d->txtStep2_ReNumber_DigitalCDList->setText(QStringLiteral("x"));
            d->cmdStep2_Weiter_Click();
            QCOMPARE(d->visiblePage(), WizardFrame::Page::Step2);
        };
        driver.install();
        frmBatchUpdate::Choices c;
        QVERIFY(!dialog.Init(QStringLiteral("Audio"), c));
        QCOMPARE(world.fixture.logEntries(), 1);
    }
};

QTEST_MAIN(tst_WizardData)
#include "tst_wizarddata.moc"
