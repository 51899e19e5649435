// The saved-filter updater: which filters follow a renamed or moved lookup
// value, and the choices the user makes for one opening of the editor.
#include "lookuplistfixture.h"

#include "maintenance/frmauswahldateneditor.h"
#include "maintenance/frmauswahldateneditorfilterupdater.h"
#include "tree/filterxml.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {

// Builds one equality condition. The initialiser is positional, so it depends on the member order
// of FilterRow, and the last member takes the words "True" or "False", not a bool:
// condition("Jahr", "1999", true) gives {"", "Jahr", "=", "1999", "", "UND", "True"}.
FilterRow condition(const QString &column, const QString &value, bool numeric = false)
{
    return FilterRow{"", column, "=", value, "", "UND", numeric ? "True" : "False"};
}

// Stores the rows as XML but puts the fixed text 'old criteria' into NodeFilter. That text does
// not follow from the rows, so a test can tell whether the updater has written the criteria anew
// or left them alone.
bool addFilter(const QString &connection, const QString &node, const QList<FilterRow> &rows,
               const QString &icon = QStringLiteral("UserFilter_01"))
{
    // The second argument keeps Qt from opening the connection here, so the fixture must have
    // opened it before.
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.prepare(QStringLiteral("INSERT INTO tblTreeMedien (NodeName, NodeFilter, NodeIcon, "
                             "NodeFilterInXML) VALUES (?, 'old criteria', ?, ?)"));
    q.addBindValue(node);
    q.addBindValue(icon);
    q.addBindValue(FilterXml::write(rows));
    return q.exec();
}

// The compare values of a stored filter, and its criteria.
QStringList valuesOf(const QString &connection, const QString &node, QString *criteria = nullptr)
{
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.prepare(
        QStringLiteral("SELECT NodeFilterInXML, NodeFilter FROM tblTreeMedien WHERE NodeName = ?"));
    q.addBindValue(node);
    // Failures come back as a one-element list instead of an empty one, so a failed QCOMPARE names
    // the cause. A statement that does not run counts as "no row" as well.
    if (!q.exec() || !q.next())
        return {QStringLiteral("no row")};
    // Filled before the XML is read, so the caller gets the criteria even when the XML is
    // unreadable. Without a row the caller's string stays as it was.
    if (criteria)
        *criteria = q.value(1).toString();
    QList<FilterRow> rows;
    ErrPair err;
    if (!FilterXml::read(q.value(0).toString(), rows, err))
        return {QStringLiteral("unreadable")};
    QStringList values;
    // Keeps the order of the stored rows, which lets the tests compare by position.
    for (const FilterRow &r : rows)
        values << r.Vergleichswert;
    return values;
}

// Answers the updater's dialog once it is shown.
void answerUpdater(bool global, bool priv, bool dontAsk, bool ok)
{
    // The zero timer fires as soon as an event loop runs, which is the dialog's own loop while the
    // click that opened it is still waiting. Call this directly before that click. The arguments
    // are captured by value because this function has returned by then.
    QTimer::singleShot(0, [=] {
        auto *dialog =
            qobject_cast<frmAuswahldatenEditorFilterUpdater *>(QApplication::activeModalWidget());
        // Fails when no modal window is open or when it is another form. QVERIFY only leaves the
        // lambda here: the failure is recorded, but the calling test goes on.
        QVERIFY(dialog);
        // All three boxes are set, so the outcome does not depend on the state in which the dialog
        // opens.
        dialog->chkUpdateGlobalFilters->setChecked(global);
        dialog->chkUpdatePrivateFilters->setChecked(priv);
        dialog->chkDontAskAgain->setChecked(dontAsk);
        (ok ? dialog->cmdOK : dialog->cmdAbbrechen)->click();
    });
}

} // namespace

// The data-driven test calls the static rewriteFilters directly and covers which rows match. The
// other two go through the editor's controls and answer the updater's dialog, so they cover how
// the choices reach the rewriting. Each test function opens its own fixture.
class TestFilterUpdater : public QObject
{
    Q_OBJECT

private slots:
    void rewritesTheConditionsOnTheColumn_data();
    void rewritesTheConditionsOnTheColumn();
    void sharedListRewritesBothCategories();
    void choicesLastForOneOpening();
};

// A case in which nothing may change repeats "before" in "after". The test takes that equality as
// the sign to expect a count of 0 and the old criteria, so both lists must then be identical.
void TestFilterUpdater::rewritesTheConditionsOnTheColumn_data()
{
    QTest::addColumn<bool>("privateFilter");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QStringList>("before"); // Genre, then Titel
    QTest::addColumn<QString>("oldValue");
    QTest::addColumn<QString>("newValue");
    QTest::addColumn<QStringList>("after");
    // The stored "rock" matches the old value "Rock", so case does not count. Titel holds the same
    // word and must stay, which shows that the column decides as well as the value.
    QTest::newRow("public, other column untouched")
        << false << "UserFilter_03" << QStringList{"rock", "rock"} << "Rock"
        << "Hard Rock" << QStringList{"Hard Rock", "rock"};
    QTest::newRow("private") << true << "UserFilter_10" << QStringList{"Pop", "x"} << "pop"
                             << "Popmusik" << QStringList{"Popmusik", "x"};
    // Both names hold characters with a meaning in XML, so they must survive being written and
    // read again.
    QTest::newRow("ampersand and angle")
        << false << "UserFilter_01" << QStringList{"Rock & Roll", "x"} << "Rock & Roll"
        << "R&B <live>" << QStringList{"R&B <live>", "x"};
    // The new value has apostrophes, which must be doubled in the criteria but stay single in the
    // XML value.
    QTest::newRow("apostrophes") << false << "UserFilter_01" << QStringList{"Rock 'n' Roll", "x"}
                                 << "Rock 'n' Roll"
                                 << "Rock'n'Roll" << QStringList{"Rock'n'Roll", "x"};
    // The condition would match, but the icon marks the node as a folder and not as a filter, so
    // it is passed over.
    QTest::newRow("folder untouched")
        << false << "Folder_Closed" << QStringList{"Rock", "x"} << "Rock"
        << "Metal" << QStringList{"Rock", "x"};
    // "Rockabilly" begins with "Rock": only a whole value may match, not a part of one.
    QTest::newRow("other value untouched")
        << false << "UserFilter_01" << QStringList{"Rockabilly", "x"} << "Rock"
        << "Metal" << QStringList{"Rockabilly", "x"};
}

void TestFilterUpdater::rewritesTheConditionsOnTheColumn()
{
    QFETCH(bool, privateFilter);
    QFETCH(QString, icon);
    QFETCH(QStringList, before);
    QFETCH(QString, oldValue);
    QFETCH(QString, newValue);
    QFETCH(QStringList, after);
    LookupListFixture f;
    QVERIFY(f.open());
    // Private filters are in the user database under "Audio.User.", public ones in the main
    // database under "Audio.Global.". Connection and node name must be switched together.
    const QString connection = privateFilter ? g_conUserDB : g_conMainDB;
    const QString node =
        privateFilter ? QStringLiteral("Audio.User.Mine") : QStringLiteral("Audio.Global.Mine");
    QVERIFY(addFilter(connection, node,
                      {condition(QStringLiteral("Genre"), before.at(0)),
                       condition(QStringLiteral("Titel"), before.at(1))},
                      icon));
    // The other kind of filter is left alone.
    const QString otherNode =
        privateFilter ? QStringLiteral("Audio.Global.Other") : QStringLiteral("Audio.User.Other");
    // This filter has the same Genre value as the first one, so it would be rewritten too if the
    // call reached into the other database.
    QVERIFY(addFilter(privateFilter ? g_conMainDB : g_conUserDB, otherNode,
                      {condition(QStringLiteral("Genre"), before.at(0))}));

    // Starts at a value that no case expects, so the call must set the count itself, even when it
    // changes nothing.
    int number = -1;
    ErrPair err;
    QVERIFY(frmAuswahldatenEditorFilterUpdater::rewriteFilters(
        QStringLiteral("Audio"), privateFilter, QStringLiteral("Genre"), oldValue, newValue, number,
        err));
    QString criteria;
    QCOMPARE(valuesOf(connection, node, &criteria), after);
    // One filter at most can match in the chosen database, so the count is 1 after a change and 0
    // otherwise.
    QCOMPARE(number, after == before ? 0 : 1);
    if (after != before) {
        // The criteria hold the value as an SQL literal with doubled apostrophes: Rock'n'Roll must
        // appear as 'Rock''n''Roll'.
        QString quoted = newValue;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        QVERIFY2(criteria.contains(QLatin1Char('\'') + quoted + QLatin1Char('\'')),
                 qPrintable(criteria));
    } else {
        // A filter without a matching condition must not get its criteria written anew, not even
        // with the same meaning.
        QCOMPARE(criteria, QStringLiteral("old criteria"));
    }
    QCOMPARE(valuesOf(privateFilter ? g_conMainDB : g_conUserDB, otherNode),
             QStringList{before.at(0)});
}

// The editor is opened for Audio, but the list of years serves Video too, so a renamed year must
// reach the public filters of both. The private Video filter has the same condition and shows that
// the unticked box is obeyed.
void TestFilterUpdater::sharedListRewritesBothCategories()
{
    LookupListFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addValue(QStringLiteral("tblJahr"), QStringLiteral("Jahr"), 9001, 1999));
    QVERIFY(addFilter(g_conMainDB, QStringLiteral("Audio.Global.Y"),
                      {condition(QStringLiteral("Jahr"), QStringLiteral("1999"), true)}));
    QVERIFY(addFilter(g_conMainDB, QStringLiteral("Video.Global.Y"),
                      {condition(QStringLiteral("Jahr"), QStringLiteral("1999"), true)}));
    QVERIFY(addFilter(g_conUserDB, QStringLiteral("Video.User.Y"),
                      {condition(QStringLiteral("Jahr"), QStringLiteral("1999"), true)}));

    ErrPair err;
    frmAuswahldatenEditor editor;
    QVERIFY(editor.Init(QStringLiteral("Audio"), err));
    // The order matters: the list is chosen first because findItems below can only find values
    // already shown. Without a match, value(0) is a null pointer and no entry is selected.
    editor.cboAuswahlliste->setCurrentText(QStringLiteral("Jahr"));
    editor.lstAuswahldaten->setCurrentItem(
        editor.lstAuswahldaten->findItems(QStringLiteral("1999"), Qt::MatchExactly).value(0));
    editor.txtRename->setText(QStringLiteral("1998"));
    // Must be armed before the click, which returns only after the dialog has been closed.
    answerUpdater(true, false, false, true);
    editor.cmdAusfuehren->click();

    QCOMPARE(valuesOf(g_conMainDB, QStringLiteral("Audio.Global.Y")), QStringList{"1998"});
    QCOMPARE(valuesOf(g_conMainDB, QStringLiteral("Video.Global.Y")), QStringList{"1998"});
    QCOMPARE(valuesOf(g_conUserDB, QStringLiteral("Video.User.Y")), QStringList{"1999"});
}

// One chain of renames, A to B to C to D, in which each step needs the value the step before it
// left in the list. Filter F stays behind at "A" after the cancelled dialog, so G is added to
// follow the later steps.
void TestFilterUpdater::choicesLastForOneOpening()
{
    LookupListFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addValue(QStringLiteral("tblAlbum"), QStringLiteral("Album"), 100, "A"));
    QVERIFY(addFilter(g_conMainDB, QStringLiteral("Audio.Global.F"),
                      {condition(QStringLiteral("Album"), QStringLiteral("A"))}));
    ErrPair err;
    frmAuswahldatenEditor editor;
    QVERIFY(editor.Init(QStringLiteral("Audio"), err));
    editor.cboAuswahlliste->setCurrentText(QStringLiteral("Album"));
    // Picks the entry by its visible text, so "from" must be the name after the previous rename.
    const auto renameTo = [&editor](const QString &from, const QString &to) {
        editor.lstAuswahldaten->setCurrentItem(
            editor.lstAuswahldaten->findItems(from, Qt::MatchExactly).value(0));
        editor.txtRename->setText(to);
        editor.cmdAusfuehren->click();
    };
    // Cancel rewrites nothing and keeps the choices.
    answerUpdater(true, false, false, false);
    // Cancelling only concerns the filters: the value itself is renamed, as the next step finds
    // "B" in the list.
    renameTo(QStringLiteral("A"), QStringLiteral("B"));
    QCOMPARE(valuesOf(g_conMainDB, QStringLiteral("Audio.Global.F")), QStringList{"A"});
    // OK with "do not ask again": later changes run without the dialog.
    QVERIFY(addFilter(g_conMainDB, QStringLiteral("Audio.Global.G"),
                      {condition(QStringLiteral("Album"), QStringLiteral("B"))}));
    answerUpdater(true, false, true, true);
    renameTo(QStringLiteral("B"), QStringLiteral("C"));
    QCOMPARE(valuesOf(g_conMainDB, QStringLiteral("Audio.Global.G")), QStringList{"C"});
    // No answer is armed here. If the dialog opened after all, nothing would close it and the test
    // would hang at this click.
    renameTo(QStringLiteral("C"), QStringLiteral("D"));
    QCOMPARE(valuesOf(g_conMainDB, QStringLiteral("Audio.Global.G")), QStringList{"D"});
    QVERIFY(!QApplication::activeModalWidget());

    // A new opening asks again.
    frmAuswahldatenEditor second;
    // The first editor still exists with its "do not ask again", yet that choice must not carry
    // over to this one.
    QVERIFY(second.Init(QStringLiteral("Audio"), err));
    second.cboAuswahlliste->setCurrentText(QStringLiteral("Album"));
    second.lstAuswahldaten->setCurrentItem(
        second.lstAuswahldaten->findItems(QStringLiteral("D"), Qt::MatchExactly).value(0));
    second.txtRename->setText(QStringLiteral("E"));
    // Set only from inside the dialog, so it stays false if the second editor rewrites without
    // asking. The dialog is then cancelled, which is why G must still compare with "D" at the end.
    bool asked = false;
    QTimer::singleShot(0, [&asked] {
        if (auto *d = qobject_cast<frmAuswahldatenEditorFilterUpdater *>(
                QApplication::activeModalWidget())) {
            asked = true;
            d->cmdAbbrechen->click();
        }
    });
    second.cmdAusfuehren->click();
    QVERIFY(asked);
    QCOMPARE(valuesOf(g_conMainDB, QStringLiteral("Audio.Global.G")), QStringList{"D"});
}

QTEST_MAIN(TestFilterUpdater)
#include "tst_filterupdater.moc"
