// The column chooser: the statements it builds for every category and
// purpose, what OK stores (and keeps whole when it fails), and the tick
// that marks the sort column.
#include "maintenancefixture.h"

#include "common/treenodes.h"
#include "maintenance/columnsql.h"
#include "maintenance/frmspaltenauswahl.h"
#include "maintenance/frmspaltensortierung.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

using Lang = Schema::Language;
// QTest::addColumn and QFETCH pass the language through Qt's meta-type system, which has to know
// the type. The macro belongs outside any namespace and before the first use.
Q_DECLARE_METATYPE(Schema::Language)

namespace {

// The texts in row order, which matters because the order of the chosen columns becomes the order
// in the statement.
QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Returns all ticked entries rather than the first, so a comparison also fails when a second tick
// is left over.
QStringList ticked(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    }
    return out;
}

// Compares the whole text, so "Medium" does not find "Mediumname". Returns null when nothing
// matches; most callers use the result directly, so the name has to be in the list they pass.
QListWidgetItem *itemOf(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// The tests call the chooser's click handlers directly and never show the dialog. Each one stores
// the column choice and the sort setting before Init, because the chooser takes its starting state
// from them.
class TestColumnChooser : public QObject
{
    Q_OBJECT

private slots:
    void statements_data();
    void statements();
    void listPrintAndExportSortAsTheGridDoes_data();
    void listPrintAndExportSortAsTheGridDoes();
    void okStoresLayoutSortAndTree();
    void okWithNothingChangedKeepsTheGrid_data();
    void okWithNothingChangedKeepsTheGrid();
    void failedOkKeepsOldLayout();
    void emptyChoiceIsRefused();
    void ticks_data();
    void ticks();
    void printSortFollowsTick_data();
    void printSortFollowsTick();
    void tickFollowsSortDialog();
    void addAndRemoveWithoutSelection();
};

// Names in braces are native names that the test turns into those of the language. stored is the
// sort setting before the chooser opens, tick a column ticked afterwards, and an empty second
// means that there is no further statement to check.
void TestColumnChooser::statements_data()
{
    QTest::addColumn<Lang>("lang");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<bool>("myDvds");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("tick");
    QTest::addColumn<QString>("expected");
    // Audio and video: the duplicates node; archive: the My-DVDs node.
    QTest::addColumn<QString>("second");

    // Every case runs in both languages with the same templates, so a display name built into a
    // statement in the wrong language shows up.
    for (Lang lang : {Lang::German, Lang::English}) {
        const QByteArray l = lang == Lang::German ? "de " : "en ";
        // The medium is not chosen, so it is added at the end. "Mediumname" must not be mistaken
        // for it, although it begins with the same letters. The duplicates statement also gets the
        // capture date, placed before the medium.
        QTest::newRow(l + "audio list, medium name chosen, medium last")
            << lang << "Audio"
            << "Ansicht" << false << QStringList{"Songtitel", "Mediumname", "Interpret"}
            << "{Interpret}"
            << ""
            << "SELECT ID, {Songtitel}, {Mediumname}, {Interpret}, {Medium} FROM AudioMain "
               "ORDER BY {Interpret} COLLATE UNOCASE"
            << "SELECT AudioMain.ID, {Songtitel}, {Mediumname}, {Interpret}, {ErfasstAm}, "
               "{Medium} FROM AudioMain INNER JOIN tmpAudioDublettenIDs ON AudioMain.ID = "
               "tmpAudioDublettenIDs.IDTwice ORDER BY {Interpret} COLLATE UNOCASE";
        // A chosen medium stays where it is and is not added again. In the duplicates statement
        // the capture date moves directly before the medium, so Medium, ErfasstAm becomes
        // ErfasstAm, Medium.
        QTest::newRow(l + "audio list, medium and capture date chosen, in their places")
            << lang << "Audio"
            << "Ansicht" << false << QStringList{"Medium", "ErfasstAm", "Songtitel"}
            << "{Songtitel}"
            << ""
            << "SELECT ID, {Medium}, {ErfasstAm}, {Songtitel} FROM AudioMain ORDER BY {Songtitel} "
               "COLLATE UNOCASE"
            << "SELECT AudioMain.ID, {ErfasstAm}, {Medium}, {Songtitel} FROM AudioMain INNER JOIN "
               "tmpAudioDublettenIDs ON AudioMain.ID = tmpAudioDublettenIDs.IDTwice ORDER BY "
               "{Songtitel} COLLATE UNOCASE";
        // The capture date, not chosen here, goes in before the medium in the middle of the list,
        // and Verliehen stays last.
        QTest::newRow(l + "video list, medium chosen in the middle")
            << lang << "Video"
            << "Ansicht" << false << QStringList{"Filmtitel", "Medium", "Verliehen"}
            << "{Filmtitel}"
            << ""
            << "SELECT ID, {Filmtitel}, {Medium}, {Verliehen} FROM VideoMain ORDER BY {Filmtitel} "
               "COLLATE UNOCASE"
            << "SELECT VideoMain.ID, {Filmtitel}, {ErfasstAm}, {Medium}, {Verliehen} FROM "
               "VideoMain INNER JOIN tmpVideoDublettenIDs ON VideoMain.ID = "
               "tmpVideoDublettenIDs.IDTwice ORDER BY {Filmtitel} COLLATE UNOCASE";
        // With neither a stored sort nor a tick, the first chosen column decides the order.
        QTest::newRow(l + "audio list, one column")
            << lang << "Audio"
            << "Ansicht" << false << QStringList{"Album"} << ""
            << ""
            << "SELECT ID, {Album}, {Medium} FROM AudioMain ORDER BY {Album} COLLATE UNOCASE"
            << "SELECT AudioMain.ID, {Album}, {ErfasstAm}, {Medium} FROM AudioMain INNER JOIN "
               "tmpAudioDublettenIDs ON AudioMain.ID = tmpAudioDublettenIDs.IDTwice ORDER BY "
               "{Album} COLLATE UNOCASE";
        // The number is sorted by its numeric value ahead of its text, as by text alone "10" would
        // come before "2". A missing number counts as 99999. The title that follows is compared
        // with UNOCASE.
        QTest::newRow(l + "audio print, CD number sort")
            << lang << "Audio"
            << "Druck" << false << QStringList{"Songtitel", "CDNr"}
            << "{CDNr} DESC, {Songtitel} ASC"
            << ""
            << "SELECT ID, {Songtitel}, {CDNr}, {Medium} FROM AudioMain ORDER BY "
               "IsNumeric({CDNr}), IIF({CDNr} IS NULL, 99999, VAL({CDNr})), {CDNr} DESC, "
               "{Songtitel} COLLATE UNOCASE ASC"
            << "";
        // An export holds the chosen columns and adds no medium, unlike list and print. The ticked
        // title decides the order although Interpret comes first.
        QTest::newRow(l + "audio export, empty stored sort, ticked column")
            << lang << "Audio"
            << "Export" << false << QStringList{"Interpret", "Songtitel"} << ""
            << "Songtitel"
            << "SELECT ID, {Interpret}, {Songtitel} FROM AudioMain ORDER BY {Songtitel} COLLATE "
               "UNOCASE"
            << "";
        QTest::newRow(l + "video export keeps the chosen order, medium first")
            << lang << "Video"
            << "Export" << false << QStringList{"Medium", "Filmtitel", "Jahr"} << "{Jahr}"
            << ""
            << "SELECT ID, {Medium}, {Filmtitel}, {Jahr} FROM VideoMain ORDER BY {Jahr} COLLATE "
               "UNOCASE"
            << "";
        QTest::newRow(l + "video list")
            << lang << "Video"
            << "Ansicht" << false << QStringList{"Filmtitel", "Jahr", "Dateigrösse"} << "{Jahr}"
            << ""
            << "SELECT ID, {Filmtitel}, {Jahr}, {Dateigrösse}, {Medium} FROM VideoMain ORDER BY "
               "{Jahr} COLLATE UNOCASE"
            << "SELECT VideoMain.ID, {Filmtitel}, {Jahr}, {Dateigrösse}, {ErfasstAm}, {Medium} "
               "FROM VideoMain INNER JOIN tmpVideoDublettenIDs ON VideoMain.ID = "
               "tmpVideoDublettenIDs.IDTwice ORDER BY {Jahr} COLLATE UNOCASE";
        // The first statement leaves out FilmNr, and since that was the sort column, it falls back
        // to the title. The second, for My DVDs, keeps all three columns and sorts by FilmNr.
        QTest::newRow(l + "archive list, My-DVDs sort column, title fallback")
            << lang << "DVDArchiv"
            << "Ansicht" << true << QStringList{"Filmtitel", "FilmNr", "Jahr"} << "{FilmNr}"
            << ""
            << "SELECT ID, {Filmtitel}, {Jahr} FROM DVDArchivMain ORDER BY {Filmtitel} COLLATE "
               "UNOCASE"
            << "SELECT ID, {Filmtitel}, {FilmNr}, {Jahr} FROM DVDArchivMain ORDER BY {FilmNr} "
               "COLLATE UNOCASE";
        // Bemerkung is missing from the first statement and present in the second. Jahr is in
        // both, so both sort by it. The archive gets no medium added.
        QTest::newRow(l + "archive list in the archive area")
            << lang << "DVDArchiv"
            << "Ansicht" << false << QStringList{"Jahr", "Bemerkung", "Filmtitel"} << "{Jahr}"
            << ""
            << "SELECT ID, {Jahr}, {Filmtitel} FROM DVDArchivMain ORDER BY {Jahr} COLLATE UNOCASE"
            << "SELECT ID, {Jahr}, {Bemerkung}, {Filmtitel} FROM DVDArchivMain ORDER BY {Jahr} "
               "COLLATE UNOCASE";
        // The second sort level, Jahr, is not among the chosen columns: a sort may name a column
        // that is not output. The direction follows the collation on each level.
        QTest::newRow(l + "archive print, two levels")
            << lang << "DVDArchiv"
            << "Druck" << true << QStringList{"Filmtitel", "Land"} << "{Land} DESC, {Jahr} ASC"
            << ""
            << "SELECT ID, {Filmtitel}, {Land} FROM DVDArchivMain ORDER BY {Land} COLLATE UNOCASE "
               "DESC, {Jahr} COLLATE UNOCASE "
               "ASC"
            << "";
    }
}

// Builds the statements from a stored choice, compares their text and then runs them, so that a
// statement with the expected wording but an unknown column or function fails as well.
void TestColumnChooser::statements()
{
    QFETCH(Lang, lang);
    QFETCH(QString, tab);
    QFETCH(QString, purpose);
    QFETCH(bool, myDvds);
    QFETCH(QStringList, chosen);
    QFETCH(QString, stored);
    QFETCH(QString, tick);
    QFETCH(QString, expected);
    QFETCH(QString, second);

    MaintenanceFixture f;
    QVERIFY(f.open(lang));
    QVERIFY(f.choose(tab, purpose, chosen));
    // One audio and one video entry, both with ID 1, give the duplicates statements below
    // something to join.
    QVERIFY(f.addAudio(1, "a.mp3", "/m/a.mp3", 10, "Song", "Artist", 200, false));
    QVERIFY(f.addVideo(1, "Film", QVariant(), 5400, true));
    ColumnSql::setSortSetting(tab, purpose, f.names(stored));

    frmSpaltenauswahl dialog;
    ErrPair err;
    QVERIFY2(dialog.Init(tab, purpose, purpose, err, myDvds), qPrintable(err.strErrDescr));
    // Ticking after Init does what a user would do in the open chooser, and takes effect in the
    // statement without OK.
    if (!tick.isEmpty())
        itemOf(dialog.lstSelectedCols, f.names(QLatin1Char('{') + tick + QLatin1Char('}')))
            ->setCheckState(Qt::Checked);

    QString statement;
    // The last argument asks for the My-DVDs form. For the archive it is set in print and export;
    // in the list the plain form comes first and the other one below.
    QVERIFY(dialog.CreateSQLStatement(
        statement, err, tab == QLatin1String("DVDArchiv") && purpose != QLatin1String("Ansicht")));
    QCOMPARE(statement, f.sql(expected));
    // The comparison relies on rows reporting a failed statement as a first row that starts with
    // "ERROR".
    QVERIFY2(!f.rows(g_conMainDB, statement).value(0).startsWith(QLatin1String("ERROR")),
             qPrintable(f.rows(g_conMainDB, statement).value(0)));

    if (second.isEmpty())
        return;
    QString other;
    // The archive has no duplicates node; its second statement comes from the same method with the
    // My-DVDs form switched on.
    if (tab == QLatin1String("DVDArchiv"))
        QVERIFY(dialog.CreateSQLStatement(other, err, true));
    else
        QVERIFY(dialog.CreateDublettenStatement(other, err));
    QCOMPARE(other, f.sql(second));
    // The temporary tables decide which entries count as duplicates. Without ID 1 in them the join
    // would be empty and the row count below could not show that it works.
    QVERIFY(CommonFixture::exec(g_conMainDB, {"INSERT INTO tmpAudioDublettenIDs VALUES (1)",
                                              "INSERT INTO tmpVideoDublettenIDs VALUES (1)"}));
    const QStringList rows = f.rows(g_conMainDB, other);
    QVERIFY2(rows.isEmpty() || !rows.first().startsWith(QLatin1String("ERROR")),
             qPrintable(rows.value(0)));
    // The archive table was not filled, so a row is expected for audio and video alone.
    if (tab != QLatin1String("DVDArchiv"))
        QCOMPARE(rows.size(), 1);
}

// The three purposes are compared on the same artists; the list has no stored sort and takes its
// order from the tick.
void TestColumnChooser::listPrintAndExportSortAsTheGridDoes_data()
{
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("artists");
    const QStringList ascending{"Apfel", "Ärzte", "éclair", "Strasse", "Straße", "Zebra"};
    QStringList descending = ascending;
    // The exact reverse is a valid expectation because no two names count as equal in the sort,
    // not even "Strasse" and "Straße". Equal names could come out in either order.
    std::reverse(descending.begin(), descending.end());
    QTest::newRow("list") << "Ansicht"
                          << "" << ascending;
    QTest::newRow("print") << "Druck"
                           << "{Interpret} ASC" << ascending;
    QTest::newRow("export, descending") << "Export"
                                        << "{Interpret} DESC" << descending;
}

// Letters first, accents and case after: "Ärzte" beside "Apfel", not after
// "Zebra", in every statement the chooser builds.
void TestColumnChooser::listPrintAndExportSortAsTheGridDoes()
{
    QFETCH(QString, purpose);
    QFETCH(QString, stored);
    QFETCH(QStringList, artists);
    MaintenanceFixture f;
    QVERIFY(f.open());
    QVERIFY(f.choose("Audio", purpose, {"Interpret", "Songtitel"}));
    int id = 0;
    // Entered in neither ascending nor descending order, so the order of insertion cannot pass for
    // a sorted result.
    for (const char *artist : {"Zebra", "Straße", "éclair", "Ärzte", "Apfel", "Strasse"})
        QVERIFY(f.addAudio(++id, QStringLiteral("%1.mp3").arg(id),
                           QStringLiteral("/m/%1.mp3").arg(id), 10, QStringLiteral("Song"),
                           QString::fromUtf8(artist), 200, false));
    ColumnSql::setSortSetting(QStringLiteral("Audio"), purpose, f.names(stored));
    frmSpaltenauswahl dialog;
    ErrPair err;
    QVERIFY2(dialog.Init("Audio", purpose, purpose, err, false), qPrintable(err.strErrDescr));
    if (stored.isEmpty())
        itemOf(dialog.lstSelectedCols, f.names(QStringLiteral("{Interpret}")))
            ->setCheckState(Qt::Checked);
    QString statement;
    QVERIFY(dialog.CreateSQLStatement(statement, err, false));
    QStringList got;
    // rows joins the fields with a bar. Field 0 is the ID, and field 1 is the artist because
    // Interpret was chosen first.
    for (const QString &row : f.rows(g_conMainDB, statement))
        got << row.section(QLatin1Char('|'), 1, 1);
    QCOMPARE(got, artists);
}

// Follows one OK into its three destinations: the column table, the sort setting in g_objUser and
// the statements of the two tree nodes.
void TestColumnChooser::okStoresLayoutSortAndTree()
{
    MaintenanceFixture f;
    QVERIFY(f.open());
    QVERIFY(f.choose("Audio", "Ansicht", {"Interpret", "Album"}));
    frmSpaltenauswahl dialog;
    ErrPair err;
    QVERIFY(dialog.Init("Audio", "Ansicht", "Ansicht", err, false));

    // Starting from an empty choice makes the order known: each added column goes to the end,
    // which gives Interpret, Songtitel, Jahr.
    dialog.cmdRemoveAll_Click();
    for (const char *name : {"Interpret", "Songtitel", "Jahr"}) {
        dialog.lstAvailableCols->setCurrentItem(
            itemOf(dialog.lstAvailableCols, QString::fromUtf8(name)));
        dialog.cmdSelectSelected_Click();
    }
    dialog.lstSelectedCols->setCurrentRow(1); // Songtitel
    QVERIFY(dialog.cmdUp->isEnabled());
    // Moves the title above the artist, so the expected order is Songtitel, Interpret, Jahr.
    dialog.cmdUp_Click();
    // The last column is ticked, so a sort that merely fell back to the first column would be
    // noticed.
    itemOf(dialog.lstSelectedCols, "Jahr")->setCheckState(Qt::Checked);
    dialog.cmdOK_Click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // The numbers start at 1 and follow the order in the chooser, not the order of the column IDs.
    QCOMPARE(f.rows(g_conUserDB, "SELECT SpalteShow, Reihenfolge FROM tblAudioCols WHERE "
                                 "IsVisible = -1 ORDER BY Reihenfolge"),
             QStringList({"Songtitel|1", "Interpret|2", "Jahr|3"}));
    // The others numbered alphabetically from 1.
    const QStringList rest = f.rows(g_conUserDB, "SELECT SpalteShow, Reihenfolge FROM "
                                                 "tblAudioCols WHERE IsVisible = 0 ORDER BY "
                                                 "Reihenfolge");
    QCOMPARE(rest.first(), QStringLiteral("Album|1"));
    // The audio layout has 30 columns; three are chosen, so 27 remain.
    QCOMPARE(rest.size(), 30 - 3);
    QCOMPARE(g_objUser->SortColAudioView(), QStringLiteral("Jahr"));
    const QString root = "SELECT ID, [Songtitel], [Interpret], [Jahr], [Medium] FROM AudioMain "
                         "ORDER BY [Jahr] COLLATE UNOCASE";
    // Sorted by name, the root node comes before the duplicates node. The bar at the end of each
    // expected row precedes the second field, NodeFilterInXML, which has to be empty.
    QCOMPARE(f.rows(g_conUserDB, "SELECT NodeFilter, NodeFilterInXML FROM tblTreeMedien WHERE "
                                 "NodeName IN ('Audio', 'Audio.Dubletten') ORDER BY NodeName"),
             QStringList(
                 {root + "|",
                  "SELECT AudioMain.ID, [Songtitel], [Interpret], [Jahr], [ErfasstAm], "
                  "[Medium] FROM AudioMain INNER JOIN tmpAudioDublettenIDs ON "
                  "AudioMain.ID = tmpAudioDublettenIDs.IDTwice ORDER BY [Jahr] COLLATE UNOCASE|"}));
    // The print layout is not touched by the list view's choice.
    QCOMPARE(f.rows(g_conUserDB, "SELECT COUNT(*) FROM tblAudioCols WHERE IsPrintCol = -1 AND "
                                 "SpalteShow = 'Jahr'"),
             QStringList{"1"});
}

void TestColumnChooser::okWithNothingChangedKeepsTheGrid_data()
{
    QTest::addColumn<Lang>("lang");
    QTest::addColumn<QString>("tab");
    for (Lang lang : {Lang::German, Lang::English}) {
        const QByteArray l = lang == Lang::German ? "de " : "en ";
        for (const char *tab : {"Audio", "Video"})
            QTest::newRow(l + tab) << lang << QString::fromLatin1(tab);
    }
}

// A new settings file lists the medium before the lending column; OK with
// the chooser as it opened keeps the grid's columns as they were, in the
// order the chooser shows.
void TestColumnChooser::okWithNothingChangedKeepsTheGrid()
{
    QFETCH(Lang, lang);
    QFETCH(QString, tab);
    MaintenanceFixture f;
    QVERIFY(f.open(lang));
    // Cuts the column list out of the node's statement: "SELECT ID, [A], [B] FROM AudioMain" gives
    // "ID", "[A]" and "[B]". It is read anew on each call, so it shows the state before and after
    // OK.
    const auto gridColumns = [&] {
        const QString statement = f.rows(g_conUserDB, QStringLiteral("SELECT NodeFilter FROM "
                                                                     "tblTreeMedien WHERE "
                                                                     "NodeName = '%1'")
                                                          .arg(tab))
                                      .value(0);
        return statement.section(QStringLiteral(" FROM "), 0, 0)
            .mid(QStringLiteral("SELECT ").size())
            .split(QStringLiteral(", "));
    };
    const QStringList before = gridColumns();
    // Checks the premise: without both columns in the grid, their order could not be put to the
    // test.
    QVERIFY2(before.contains(f.sql("{Medium}")) && before.contains(f.sql("{Verliehen}")),
             qPrintable(before.join(QLatin1Char(','))));

    frmSpaltenauswahl dialog;
    ErrPair err;
    QVERIFY2(dialog.Init(tab, "Ansicht", "Ansicht", err, false), qPrintable(err.strErrDescr));
    // The ID is in every statement but not in the chooser, so it is put in front; the names get
    // the brackets that the statement uses.
    QStringList listed = {QStringLiteral("ID")};
    for (const QString &name : texts(dialog.lstSelectedCols))
        listed << QLatin1Char('[') + name + QLatin1Char(']');
    dialog.cmdOK_Click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // The first comparison shows that OK changed nothing, the second that grid and chooser agree
    // on the order. Either could hold without the other.
    QCOMPARE(gridColumns(), before);
    QCOMPARE(gridColumns(), listed);
}

// OK has to store everything or nothing. The failure comes at the last of the tree's nodes by
// name, so the column table, the root node and the sort setting all have to keep their old state.
void TestColumnChooser::failedOkKeepsOldLayout()
{
    MaintenanceFixture f;
    QVERIFY(f.open());
    QVERIFY(f.choose("Video", "Ansicht", {"Filmtitel", "Jahr"}));
    g_objUser->setSortColVideoView("Filmtitel");
    const QString layout = "SELECT ID, SpalteShow, Reihenfolge, IsVisible FROM tblVideoCols "
                           "ORDER BY ID";
    const QString nodes = "SELECT NodeName, NodeFilter FROM tblTreeMedien ORDER BY NodeName";
    const QStringList before = f.rows(g_conUserDB, layout);
    const QStringList nodesBefore = f.rows(g_conUserDB, nodes);
    // The tree's row refuses the new statement, after the columns were written.
    QVERIFY(f.exec(g_conUserDB, {"CREATE TRIGGER refuse BEFORE UPDATE ON tblTreeMedien "
                                 "WHEN NEW.NodeName = 'Video.Dubletten' BEGIN "
                                 "SELECT RAISE(ABORT, 'refused'); END"}));

    frmSpaltenauswahl dialog;
    ErrPair err;
    QVERIFY(dialog.Init("Video", "Ansicht", "Ansicht", err, false));
    // Order, tick and set of columns are all changed, so each stored part would differ if it had
    // slipped through.
    dialog.lstSelectedCols->setCurrentRow(1);
    dialog.cmdUp_Click();
    itemOf(dialog.lstSelectedCols, "Jahr")->setCheckState(Qt::Checked);
    dialog.cmdSelectAll_Click();
    // Counted just before OK, so entries made earlier do not satisfy the check below.
    const int logged = f.logEntries();
    dialog.cmdOK_Click();

    QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open
    QCOMPARE(f.rows(g_conUserDB, layout), before);
    QCOMPARE(f.rows(g_conUserDB, nodes), nodesBefore);
    // The setting lives in an object, which a database rollback does not reset, so it is checked
    // on its own.
    QCOMPARE(g_objUser->SortColVideoView(), QStringLiteral("Filmtitel"));
    QVERIFY(f.logEntries() > logged);
    QVERIFY(f.lastLogText().contains("refused"));
}

void TestColumnChooser::emptyChoiceIsRefused()
{
    MaintenanceFixture f;
    QVERIFY(f.open());
    QVERIFY(f.choose("Audio", "Export", {"Interpret"}));
    frmSpaltenauswahl dialog;
    ErrPair err;
    // The purpose "Export" selects the columns; "Excel" is a separate argument naming the target.
    QVERIFY(dialog.Init("Audio", "Export", "Excel", err, false));
    // The dialog is never shown, so isVisible would be false for every button. isVisibleTo tells
    // whether the button would appear along with the dialog.
    QVERIFY(dialog.cmdSortierung->isVisibleTo(&dialog));
    dialog.cmdRemoveAll_Click();
    QVERIFY(!dialog.cmdRemoveAll->isEnabled());
    QVERIFY(!dialog.cmdRemoveSelected->isEnabled());
    dialog.cmdOK_Click();
    QCOMPARE(f.messages->shown.size(), 1);
    QVERIFY(f.messages->shown.first().text.startsWith("Es muss min. eine Spalte"));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The refusal comes before anything is stored, so the old export choice is still complete.
    QCOMPARE(f.rows(g_conUserDB, "SELECT SpalteShow FROM tblAudioCols WHERE IsExportCol = -1"),
             QStringList{"Interpret"});
}

// The chosen columns are Interpret, Songtitel and Album in every row. ticks is the state of the
// chooser after the steps, storedAfter the setting, which changes with "ok" alone.
void TestColumnChooser::ticks_data()
{
    QTest::addColumn<QString>("stored");
    // Steps: "tick X", "untick X", "up X", "down X", "remove X", "ok".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QString>("storedAfter");

    QTest::newRow("stored sort column ticked")
        << "Album" << QStringList{} << QStringList{"Album"} << "Album";
    QTest::newRow("empty sort, OK ticks the first")
        << "" << QStringList{"ok"} << QStringList{"Interpret"} << "Interpret";
    // Jahr is stored but not chosen, so no entry can carry the tick and OK falls back to the first
    // column.
    QTest::newRow("sort column no longer chosen")
        << "Jahr" << QStringList{"ok"} << QStringList{"Interpret"} << "Interpret";
    // The ticks exclude one another. Without "ok" the new tick is not stored, so the setting is
    // still Album.
    QTest::newRow("a second tick unticks the first")
        << "Album" << QStringList{"tick Songtitel"} << QStringList{"Songtitel"} << "Album";
    // Unticking the sort column directly is undone, as there would be none left; ticking another
    // one is the way to change it.
    QTest::newRow("the ticked box stays ticked")
        << "Album" << QStringList{"untick Album"} << QStringList{"Album"} << "Album";
    // Album goes from third place to first and back to second. It is not first at the end, so the
    // fallback to the first column would be noticed.
    QTest::newRow("moving keeps the tick")
        << "Album" << QStringList{"up Album", "up Album", "down Album", "ok"}
        << QStringList{"Album"} << "Album";
    QTest::newRow("removing loses the tick, OK ticks the first")
        << "Album" << QStringList{"remove Album", "ok"} << QStringList{"Interpret"} << "Interpret";
}

void TestColumnChooser::ticks()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, ticks);
    QFETCH(QString, storedAfter);

    MaintenanceFixture f;
    QVERIFY(f.open());
    QVERIFY(f.choose("Audio", "Ansicht", {"Interpret", "Songtitel", "Album"}));
    g_objUser->setSortColAudioView(stored);
    frmSpaltenauswahl dialog;
    ErrPair err;
    QVERIFY(dialog.Init("Audio", "Ansicht", "Ansicht", err, false));
    for (const QString &step : steps) {
        // "up Album" gives the verb "up" and the name "Album". For "ok" the name is empty and the
        // item is not used.
        const QString verb = step.section(' ', 0, 0);
        QListWidgetItem *item = itemOf(dialog.lstSelectedCols, step.section(' ', 1));
        if (verb == QLatin1String("tick"))
            item->setCheckState(Qt::Checked);
        else if (verb == QLatin1String("untick"))
            item->setCheckState(Qt::Unchecked);
        else if (verb == QLatin1String("up") || verb == QLatin1String("down")) {
            dialog.lstSelectedCols->setCurrentItem(item);
            verb == QLatin1String("up") ? dialog.cmdUp_Click() : dialog.cmdDown_Click();
            // The moved entry has to stay the current one, as the same item, so that further
            // clicks on the arrow move it on.
            QCOMPARE(dialog.lstSelectedCols->currentItem(), item);
        } else if (verb == QLatin1String("remove")) {
            dialog.lstSelectedCols->setCurrentItem(item);
            dialog.cmdRemoveSelected_Click();
        } else if (verb == QLatin1String("ok")) {
            dialog.cmdOK_Click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
    }
    QCOMPARE(ticked(dialog.lstSelectedCols), ticks);
    QCOMPARE(g_objUser->SortColAudioView(), storedAfter);
}

// The stored sort of print can have several levels with directions, while the tick knows a single
// column. The rows show how the two are brought together on OK.
void TestColumnChooser::printSortFollowsTick_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("tick");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ticked column is first: unchanged") << "Interpret ASC, Songtitel DESC"
                                                       << "Interpret"
                                                       << "Interpret ASC, Songtitel DESC";
    // Interpret gives way to Songtitel, while its ASC and the whole second level stay. The title
    // then stands in both levels.
    QTest::newRow("only the first word is replaced") << "Interpret ASC, Songtitel DESC"
                                                     << "Songtitel"
                                                     << "Songtitel ASC, Songtitel DESC";
    QTest::newRow("a bare name") << "Album"
                                 << "Songtitel"
                                 << "Songtitel";
    QTest::newRow("empty: the ticked column") << ""
                                              << "Songtitel"
                                              << "Songtitel";
    // The comparison looks at the start of the stored text: "Songtitel2 DESC" begins with
    // "Songtitel", so it is left as it is.
    QTest::newRow("textual prefix counts as first") << "Songtitel2 DESC"
                                                    << "Songtitel"
                                                    << "Songtitel2 DESC";
}

void TestColumnChooser::printSortFollowsTick()
{
    QFETCH(QString, stored);
    QFETCH(QString, tick);
    QFETCH(QString, expected);
    MaintenanceFixture f;
    QVERIFY(f.open());
    QVERIFY(f.choose("Audio", "Druck", {"Interpret", "Songtitel", "Album"}));
    g_objUser->setSortColAudioPrint(stored);
    const QString tree = "SELECT NodeName, NodeFilter FROM tblTreeMedien ORDER BY NodeName";
    // Taken before the chooser opens, so a write to the tree during Init would be noticed too.
    const QStringList treeBefore = f.rows(g_conUserDB, tree);
    frmSpaltenauswahl dialog;
    ErrPair err;
    QVERIFY(dialog.Init("Audio", "Druck", "Excel", err, false));
    itemOf(dialog.lstSelectedCols, tick)->setCheckState(Qt::Checked);
    dialog.cmdOK_Click();
    QCOMPARE(g_objUser->SortColAudioPrint(), expected);
    // Print and export leave the tree alone.
    QCOMPARE(f.rows(g_conUserDB, tree), treeBefore);
}

// The sort dialog stores its result itself, and the chooser then has to move its tick to the new
// first level. Cancelling the chooser does not take the stored sort back.
void TestColumnChooser::tickFollowsSortDialog()
{
    MaintenanceFixture f;
    QVERIFY(f.open());
    QVERIFY(f.choose("Video", "Export", {"Filmtitel", "Jahr", "Genre"}));
    g_objUser->setSortColVideoExport("Filmtitel ASC, Jahr DESC");
    frmSpaltenauswahl dialog;
    ErrPair err;
    QVERIFY(dialog.Init("Video", "Export", "HTML", err, false));
    // Of the two stored levels the first alone is shown as a tick.
    QCOMPARE(ticked(dialog.lstSelectedCols), QStringList{"Filmtitel"});

    QStringList offered;
    // Has to be scheduled before the click: the handler returns only when the sort dialog is
    // closed, so the timer runs inside that dialog's event loop and operates it.
    QTimer::singleShot(0, [&offered] {
        auto *sort = frmSpaltensortierung::loadedInstance();
        QVERIFY(sort);
        for (int i = 0; i < sort->cboSort01->count(); ++i)
            offered << sort->cboSort01->itemText(i);
        sort->cboSort01->setCurrentText("Genre");
        sort->optSort01_DESC->setChecked(true);
        sort->cmdOK->click();
    });
    dialog.cmdSortierung_Click();
    // The columns are offered alphabetically, not in the chosen order Filmtitel, Jahr, Genre.
    QCOMPARE(offered, QStringList({"Filmtitel", "Genre", "Jahr"}));
    QCOMPARE(ticked(dialog.lstSelectedCols), QStringList{"Genre"});
    // The first level changed from Filmtitel ASC to Genre DESC; the second, not touched in the
    // dialog, is kept.
    QCOMPARE(g_objUser->SortColVideoExport(), QStringLiteral("Genre DESC, Jahr DESC"));

    // Cancelling the chooser afterwards keeps what the sort dialog stored.
    dialog.cmdAbbrechen_Click();
    QCOMPARE(g_objUser->SortColVideoExport(), QStringLiteral("Genre DESC, Jahr DESC"));
    QString statement;
    // Opening the same chooser again reads the stored sort, and both levels have to arrive in the
    // statement with their directions.
    QVERIFY(dialog.Init("Video", "Export", "HTML", err, false));
    QVERIFY(dialog.CreateSQLStatement(statement, err, false));
    QCOMPARE(statement,
             QStringLiteral("SELECT ID, [Filmtitel], [Jahr], [Genre] FROM VideoMain ORDER BY "
                            "[Genre] COLLATE UNOCASE DESC, [Jahr] COLLATE UNOCASE DESC"));
}

// Adding or removing without a current entry must give a hint and change nothing; adding all then
// has to work from that state.
void TestColumnChooser::addAndRemoveWithoutSelection()
{
    MaintenanceFixture f;
    QVERIFY(f.open());
    QVERIFY(f.choose("Audio", "Ansicht", {"Interpret"}));
    frmSpaltenauswahl dialog;
    ErrPair err;
    QVERIFY(dialog.Init("Audio", "Ansicht", "Ansicht", err, false));
    // One chosen entry: no arrows.
    QVERIFY(!dialog.cmdUp->isEnabled());
    QVERIFY(!dialog.cmdDown->isEnabled());
    // Selection and current entry are separate in Qt, so both are cleared to leave nothing to add.
    dialog.lstAvailableCols->clearSelection();
    dialog.lstAvailableCols->setCurrentItem(nullptr);
    dialog.cmdSelectSelected_Click();
    dialog.lstSelectedCols->setCurrentItem(nullptr);
    dialog.cmdRemoveSelected_Click();
    QCOMPARE(f.messages->shown.size(), 2);
    QVERIFY(f.messages->shown.at(0).text.contains("Verfügbaren Spalten"));
    QVERIFY(f.messages->shown.at(1).text.contains("Gewählten Spalten"));
    QCOMPARE(texts(dialog.lstSelectedCols), QStringList{"Interpret"});

    dialog.cmdSelectAll_Click();
    // With nothing left to add, both add buttons have to be off.
    QCOMPARE(dialog.lstAvailableCols->count(), 0);
    QVERIFY(!dialog.cmdSelectAll->isEnabled());
    QVERIFY(!dialog.cmdSelectSelected->isEnabled());
    // Skips Interpret, which was chosen from the start and stays in front of the added columns.
    const QStringList added = texts(dialog.lstSelectedCols).mid(1);
    QStringList sorted = added;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QCOMPARE(added, sorted); // they arrive in alphabetical order
}

QTEST_MAIN(TestColumnChooser)
#include "tst_columnchooser.moc"
