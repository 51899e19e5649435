// The lookup-list editor: rename, relink and delete over every table that
// uses a list, one transaction per action, and the questions it asks.
#include "lookuplistfixture.h"

#include "maintenance/auswahllisten.h"
#include "maintenance/frmauswahldateneditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Returns the first list shown under that name in the category. Without a match the result is a
// default-built list, so the caller has to check RealTableName before using it.
AuswahlListe listNamed(const QString &key, const QString &visible)
{
    QList<AuswahlListe> lists;
    ErrPair err;
    AuswahlListen::readCatalogue(key, lists, err);
    for (const AuswahlListe &l : lists) {
        if (l.VisibleTableName == visible)
            return l;
    }
    return {};
}

// Gives "table.column" for each reference, sorted, so a comparison does not depend on the order in
// which references finds them. Expected lists must therefore be in sorted order as well.
QStringList refNames(const QList<ListReference> &refs)
{
    QStringList names;
    for (const ListReference &r : refs)
        names << r.table + QLatin1Char('.') + r.column;
    names.sort();
    return names;
}

// Selects the list and the entry in the open editor.
void choose(frmAuswahldatenEditor &editor, const QString &list, const QString &entry)
{
    // The list has to be switched first, because the entry is looked up among the items shown for
    // it.
    editor.cboAuswahlliste->setCurrentText(list);
    const QList<QListWidgetItem *> items =
        editor.lstAuswahldaten->findItems(entry, Qt::MatchExactly);
    // In a helper QVERIFY2 returns from the helper alone; the calling test is marked as failed but
    // runs on.
    QVERIFY2(!items.isEmpty(), qPrintable(entry));
    editor.lstAuswahldaten->setCurrentItem(items.first());
}

} // namespace

// Each test declares its fixture before the editor, so the editor is destroyed first, while the
// databases and the globals still exist. Keep that order in new tests.
class TestAuswahldatenEditor : public QObject
{
    Q_OBJECT

private slots:
    void relinkAndDeleteReachEveryUser_data();
    void relinkAndDeleteReachEveryUser();
    void rename_data();
    void rename();
    void failureLeavesTheFileUnchanged_data();
    void failureLeavesTheFileUnchanged();
    void deleteAsksWithTheNumberOfEntries();
};

// key is the category the editor is opened for, list the name shown in its combo box, and users
// the complete set of columns that refer to the list, sorted as refNames sorts them. No row names
// the same table twice, which lets the test use entry 1 in each table.
void TestAuswahldatenEditor::relinkAndDeleteReachEveryUser_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("users");
    QTest::newRow("plain: album") << "Audio"
                                  << "Album" << QStringList{"tblAudioMain.nAlbum"};
    // The editor is opened for audio, yet the year of a video has to move along, as both
    // categories share the table.
    QTest::newRow("shared: year") << "Audio"
                                  << "Jahr"
                                  << QStringList{"tblAudioMain.nJahr", "tblVideoMain.nJahr"};
    QTest::newRow("shared: borrower")
        << "Video"
        << "Leiher"
        << QStringList{"tblAudioMain.nVerliehen", "tblDVDArchivMain.nVerliehen",
                       "tblLeihhistorie.nLeiher", "tblVideoMain.nVerliehen"};
    QTest::newRow("shared: medium")
        << "Audio"
        << "Medium" << QStringList{"tblAudioMain.nMedium", "tblVideoMain.nMedium"};
    // The two categories use the same list under different column names, nCodec and nAudioCodec.
    QTest::newRow("shared: codec")
        << "Video"
        << "Audiocodec" << QStringList{"tblAudioMain.nCodec", "tblVideoMain.nAudioCodec"};
    // Both users are link tables holding pairs of video and value, where a move can produce a pair
    // that is already there.
    QTest::newRow("language") << "Video"
                              << "Sprache"
                              << QStringList{"tblVideoSprache.IDSprache",
                                             "tblVideoUntertitel.IDUntertitel"};
    QTest::newRow("many-valued: actors")
        << "Video"
        << "Schauspieler" << QStringList{"tblVideoSchauspieler.IDSchauspieler"};
}

// Takes one list through both actions: every use of 9001 is moved to 9002 and 9001 deleted, then
// 9002 is deleted with its uses. All using columns are checked after each action.
void TestAuswahldatenEditor::relinkAndDeleteReachEveryUser()
{
    QFETCH(QString, key);
    QFETCH(QString, list);
    QFETCH(QStringList, users);
    LookupListFixture f;
    QVERIFY(f.open());
    const AuswahlListe l = listNamed(key, list);
    QVERIFY(!l.RealTableName.isEmpty());
    ErrPair err;
    // Checks the data row against the real references first; a column missing from users would
    // otherwise go untested below.
    QCOMPARE(refNames(AuswahlListen::references(l, err)), users);

    // Years are entered as numbers, so this list gets 1999 and 2001 where the others get "Old" and
    // "New". The editor is addressed by their text in both cases.
    const bool numeric = l.RealTableName == QLatin1String("tblJahr");
    QVERIFY(f.addValue(l.RealTableName, l.OrderColName, 9001,
                       numeric ? QVariant(1999) : QVariant("Old")));
    QVERIFY(f.addValue(l.RealTableName, l.OrderColName, 9002,
                       numeric ? QVariant(2001) : QVariant("New")));
    for (const QString &u : users) {
        // "tblAudioMain.nAlbum" splits at the dot into the table and the column.
        const QString table = u.section(u'.', 0, 0), column = u.section(u'.', 1);
        QVERIFY(f.use(table, column, 9001, 1));
        // Video 1 already has the new value in a link table: the pair
        // would be there twice after the move.
        if (table.startsWith(QLatin1String("tblVideo")) && table != QLatin1String("tblVideoMain"))
            QVERIFY(f.use(table, column, 9002, 1));
    }

    // The answer has to be queued before the click, because the question comes up while the click
    // is handled.
    f.messages->queueAnswer(MessageService::Answer::Yes);
    frmAuswahldatenEditor editor;
    QVERIFY(editor.Init(key, err));
    choose(editor, list, numeric ? QStringLiteral("1999") : QStringLiteral("Old"));
    editor.optRelinkOrDelete->setChecked(true);
    editor.cboRelink->setCurrentText(numeric ? QStringLiteral("2001") : QStringLiteral("New"));
    editor.chkDelete->setChecked(true);
    editor.chkFilterUpdater->setChecked(false);
    QVERIFY(editor.cmdAusfuehren->isEnabled());
    editor.cmdAusfuehren->click();

    for (const QString &u : users) {
        const QString table = u.section(u'.', 0, 0), column = u.section(u'.', 1);
        // A main table has one row, now with 9002. A link table had 9001 and 9002 for video 1, so
        // a single "9002" also proves that the pair was merged and not doubled.
        QCOMPARE(f.valuesOf(table, column), QStringList{"9002"});
    }
    QCOMPARE(f.rows(g_conMainDB,
                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = 9001").arg(l.RealTableName)),
             QStringList{"0"});

    // Deleting the value left behind clears every use.
    choose(editor, list, numeric ? QStringLiteral("2001") : QStringLiteral("New"));
    // The option and the tick are expected to outlast the first run; the test does not set them
    // again before the second click.
    QVERIFY(editor.optRelinkOrDelete->isChecked());
    QVERIFY(editor.chkDelete->isChecked());
    f.messages->queueAnswer(MessageService::Answer::Yes);
    editor.cmdAusfuehren->click();
    for (const QString &u : users) {
        const QString table = u.section(u'.', 0, 0), column = u.section(u'.', 1);
        const bool link =
            table.startsWith(QLatin1String("tblVideo")) && table != QLatin1String("tblVideoMain");
        // A link row goes together with its value, whereas an entry or a lending record stays and
        // has its column set to NULL.
        QCOMPARE(f.valuesOf(table, column), link ? QStringList{} : QStringList{"NULL"});
    }
    QCOMPARE(f.rows(g_conMainDB,
                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = 9002").arg(l.RealTableName)),
             QStringList{"0"});
    QCOMPARE(f.logEntries(), 0);
}

// An empty message stands for a rename that goes through without a box; otherwise it is the start
// of the expected text. expected is sorted by character code, as valuesOf returns it, so capitals
// come before small letters.
void TestAuswahldatenEditor::rename_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("message");
    // "Rock" equals the present "rock" when case is ignored, but that is the entry itself and must
    // not count as a duplicate.
    QTest::newRow("case only") << QStringList{"rock", "Pop"} << "rock"
                               << "Rock" << QStringList{"Pop", "Rock"} << "";
    // "ROCK" meets the other entry "Rock", so "Rok" has to keep its name.
    QTest::newRow("present in another case")
        << QStringList{"Rock", "Rok"} << "Rok"
        << "ROCK" << QStringList{"Rock", "Rok"} << "Der von Ihnen eingegebene Name ist schon";
    QTest::newRow("blanks are refused")
        << QStringList{"Rock"} << "Rock"
        << "   " << QStringList{"Rock"} << "Der neue Wert darf nicht leer sein.";
    // The blanks around the typed text are cut off, and the apostrophes must reach the database as
    // part of the value without ending an SQL string.
    QTest::newRow("apostrophe and umlaut")
        << QStringList{"Rock"} << "Rock"
        << "  Rock 'n' Röll " << QStringList{"Rock 'n' Röll"} << "";
}

void TestAuswahldatenEditor::rename()
{
    QFETCH(QStringList, values);
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    LookupListFixture f;
    QVERIFY(f.open());
    for (int i = 0; i < values.size(); ++i)
        QVERIFY(
            f.addValue(QStringLiteral("tblAlbum"), QStringLiteral("Album"), 100 + i, values.at(i)));
    // The keys follow the position in values: "Rok" in {"Rock", "Rok"} has the index 1 and so the
    // ID 101.
    QVERIFY(f.use(QStringLiteral("tblAudioMain"), QStringLiteral("nAlbum"),
                  100 + values.indexOf(entry)));
    ErrPair err;
    frmAuswahldatenEditor editor;
    QVERIFY(editor.Init(QStringLiteral("Audio"), err));
    editor.chkFilterUpdater->setChecked(false);
    choose(editor, QStringLiteral("Album"), entry);
    // Selecting an entry puts its name into the rename box. Checking it before typing shows that
    // the selection arrived.
    QCOMPARE(editor.txtRename->text(), entry);
    editor.txtRename->setText(typed);
    editor.cmdAusfuehren->click();

    QCOMPARE(f.valuesOf(QStringLiteral("tblAlbum"), QStringLiteral("Album")), expected);
    if (message.isEmpty()) {
        QVERIFY(f.messages->shown.isEmpty());
        // The shown list must agree with the table after the rename, with neither a leftover nor a
        // doubled row.
        QCOMPARE(editor.lstAuswahldaten->count(), expected.size());
    } else {
        QCOMPARE(f.messages->shown.size(), 1);
        QVERIFY2(f.messages->shown.first().text.startsWith(message),
                 qPrintable(f.messages->shown.first().text));
    }
    if (typed == QLatin1String("ROCK")) {
        // The present value is offered as the target of a move.
        QVERIFY(editor.optRelinkOrDelete->isChecked());
        // The box shows the stored spelling "Rock", not the typed "ROCK", and the move can be
        // started at once.
        QCOMPARE(editor.cboRelink->currentText(), QStringLiteral("Rock"));
        QVERIFY(editor.cmdAusfuehren->isEnabled());
    }
}

// Each trigger aborts the action at a different step: one when the year of the video is to change,
// the other when the old year is to be deleted. Changes made up to that point have to be rolled
// back.
void TestAuswahldatenEditor::failureLeavesTheFileUnchanged_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("second table refuses the move")
        << "CREATE TRIGGER stop BEFORE UPDATE OF nJahr ON tblVideoMain BEGIN SELECT "
           "RAISE(ABORT, 'refused'); END";
    QTest::newRow("value refuses to go")
        << "CREATE TRIGGER stop BEFORE DELETE ON tblJahr BEGIN SELECT RAISE(ABORT, "
           "'refused'); END";
}

void TestAuswahldatenEditor::failureLeavesTheFileUnchanged()
{
    QFETCH(QString, trigger);
    LookupListFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addValue(QStringLiteral("tblJahr"), QStringLiteral("Jahr"), 9001, 1999));
    QVERIFY(f.addValue(QStringLiteral("tblJahr"), QStringLiteral("Jahr"), 9002, 2001));
    QVERIFY(f.use(QStringLiteral("tblAudioMain"), QStringLiteral("nJahr"), 9001, 1));
    QVERIFY(f.use(QStringLiteral("tblVideoMain"), QStringLiteral("nJahr"), 9001, 1));
    QVERIFY(f.exec(g_conMainDB, {trigger}));
    // Joins the sorted columns of both users and the keys of the year table into one list, so a
    // single comparison covers the moves and the deletion.
    const auto snapshot = [&f] {
        return f.valuesOf(QStringLiteral("tblAudioMain"), QStringLiteral("nJahr")) +
               f.valuesOf(QStringLiteral("tblVideoMain"), QStringLiteral("nJahr")) +
               f.valuesOf(QStringLiteral("tblJahr"), QStringLiteral("ID"));
    };
    const QStringList before = snapshot();

    ErrPair err;
    frmAuswahldatenEditor editor;
    QVERIFY(editor.Init(QStringLiteral("Audio"), err));
    editor.chkFilterUpdater->setChecked(false);
    choose(editor, QStringLiteral("Jahr"), QStringLiteral("1999"));
    editor.optRelinkOrDelete->setChecked(true);
    editor.cboRelink->setCurrentText(QStringLiteral("2001"));
    editor.chkDelete->setChecked(true);
    f.messages->queueAnswer(MessageService::Answer::Yes);
    editor.cmdAusfuehren->click();

    // Both entries still refer to 9001 and both years are still there, whichever step was refused.
    QCOMPARE(snapshot(), before);
    // Asked, then told.
    QCOMPARE(f.messages->shown.size(), 2);
    // The second box is the error, and it has to carry the database's own text, here the word
    // "refused" from the trigger.
    QCOMPARE(f.messages->shown.last().icon, MessageService::Icon::Critical);
    QVERIFY(f.messages->shown.last().text.contains(QStringLiteral("refused")));
    QCOMPARE(f.logEntries(), 1);
}

// Three entries use the album, so the question has to name the number 3. The answer No must leave
// the entries and the value as they were.
void TestAuswahldatenEditor::deleteAsksWithTheNumberOfEntries()
{
    LookupListFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addValue(QStringLiteral("tblAlbum"), QStringLiteral("Album"), 100, "Live"));
    // Without an entry ID, use takes the next free number, which gives three separate rows with
    // the same album.
    for (int i = 0; i < 3; ++i)
        QVERIFY(f.use(QStringLiteral("tblAudioMain"), QStringLiteral("nAlbum"), 100));
    ErrPair err;
    frmAuswahldatenEditor editor;
    QVERIFY(editor.Init(QStringLiteral("Audio"), err));
    choose(editor, QStringLiteral("Album"), QStringLiteral("Live"));
    editor.optRelinkOrDelete->setChecked(true);
    editor.chkDelete->setChecked(true);
    f.messages->queueAnswer(MessageService::Answer::No);
    editor.cmdAusfuehren->click();
    QCOMPARE(f.messages->shown.size(), 1);
    QCOMPARE(f.messages->shown.first().buttons, MessageService::Buttons::YesNo);
    QVERIFY(f.messages->shown.first().text.contains(QStringLiteral(": 3")));
    // The outer parentheses keep the commas inside the braces from splitting the arguments of the
    // macro.
    QCOMPARE(f.valuesOf(QStringLiteral("tblAudioMain"), QStringLiteral("nAlbum")),
             (QStringList{"100", "100", "100"}));
    QCOMPARE(f.valuesOf(QStringLiteral("tblAlbum"), QStringLiteral("Album")), QStringList{"Live"});
}

// Supplies main with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestAuswahldatenEditor)
#include "tst_auswahldateneditor.moc"
