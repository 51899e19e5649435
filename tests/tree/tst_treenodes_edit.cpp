/*
 * Checks the operations that change stored tree nodes, first through direct calls on the tree
 * control and then through its menu commands with queued answers. Apart from the test of upperKey,
 * a test opens its own TreeFixture, seeds the rows it needs, builds the tree, acts, and then
 * compares rows, messages, selection or clipboard. Nodes are dot-separated paths: the tree keys
 * stored ones in upper case, while the rows keep the spelling they were written with. Rows are
 * seeded before the build because the tree reads them then; one added later needs ReInitTreeView.
 * A paste test keeps the order select, cut or copy, select the target, paste.
 */
#include "tree/ctl_treeview.h"
#include "tree/treenodestore.h"
#include "treefixture.h"

#include <QtTest>

// Copying, moving, renaming and deleting stored folders and filters, in
// one database and between the user settings (private) and the main
// catalogue (public), through the operations and the tree's commands.
class tst_TreeNodesEdit : public QObject
{
    Q_OBJECT

private slots:
    void upperKeyKeepsTheLength_data();
    void upperKeyKeepsTheLength();
    void copyFolderIntoTheOtherDatabase();
    void copyFolderIntoItselfCopiesOnce();
    void copyClashIsRefusedWithoutWriting_data();
    void copyClashIsRefusedWithoutWriting();
    void deleteTakesPrefixesLiterally();
    void renameMovesWhatIsBelow();
    void renameInLetterCaseOnly();
    void apostrophesAndSharpSThroughEveryOperation();
    void pasteCutAcrossDatabasesMovesAsOneUnit();
    void failedMoveLeavesBothDatabasesAsTheyWere();
    void pasteCutWithinOneDatabaseRenames();
    void pasteFolderIntoItselfIsRefused();
    void pasteCopyOntoAClashSelectsTheExistingNode();
    void newFolderCommand();
    void renameCommand();
    void deleteCommand_data();
    void deleteCommand();
};

namespace {

// Rows come back as name, criteria, icon key and a last text, joined by "|". The prefix matches in
// either letter case: "Audio.User.A.A" also finds rows stored as "AUDIO.USER.A.A". The order is
// not alphabetical, since renameMovesWhatIsBelow expects C before AB, so an expected list also
// fixes the order in which the rows lie.
QStringList mainRows(const QString &prefix)
{
    return TreeFixture::nodeRows(g_conMainDB, prefix);
}
// The same reading for the private side. A move between the databases is checked with both
// helpers, because rows that left one side might still not have arrived on the other.
QStringList userRows(const QString &prefix)
{
    return TreeFixture::nodeRows(g_conUserDB, prefix);
}

// A private folder A with X directly below and Y inside folder B.
bool seedPrivateFolder()
{
    // Returns bool so that the caller can wrap it in QVERIFY, and stops at the first insert that
    // fails. Both folders need rows of their own, as the tree shows a node only below a folder it
    // knows. The four rows are the base of the counts in the tests: 4 untouched, 8 after a copy
    // into itself, 3 after one filter is deleted.
    return TreeFixture::addFolder(QStringLiteral("Audio.User.A")) &&
           TreeFixture::addRow(QStringLiteral("Audio.User.A.X"), QStringLiteral("ID = 1"),
                               QStringLiteral("UserFilter_02"), QStringLiteral("<x1/>")) &&
           TreeFixture::addFolder(QStringLiteral("Audio.User.A.B")) &&
           TreeFixture::addRow(QStringLiteral("Audio.User.A.B.Y"), QStringLiteral("ID = 2"),
                               QStringLiteral("UserFilter_03"), QStringLiteral("<y/>"));
}

} // namespace

// Qt Test runs the slot of the same name without "_data" once for each row added here.
void tst_TreeNodesEdit::upperKeyKeepsTheLength_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::newRow("ascii") << "Audio.User.rock"
                           << "AUDIO.USER.ROCK";
    // QString::toUpper would turn "ß" into "SS" and make the key one letter longer than the name;
    // here "ö" is raised and "ß" stays.
    QTest::newRow("umlauts") << "Video.Global.Größe"
                             << "VIDEO.GLOBAL.GRÖßE";
    QTest::newRow("ligature stays one letter") << "Audio.User.ﬁx"
                                               << "AUDIO.USER.ﬁX";
    // The musical sign takes two QChars, so this name has size 4. Both halves have to come through
    // unchanged and together while the letters around them are raised.
    QTest::newRow("surrogates untouched") << QString::fromUtf8("a𝄞b") << QString::fromUtf8("A𝄞B");
}

void tst_TreeNodesEdit::upperKeyKeepsTheLength()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QCOMPARE(TreeNodeStore::upperKey(name), key);
    // The first comparison already implies this for correct data; the sizes are compared on their
    // own so that a row with a key of the wrong length cannot slip in.
    QCOMPARE(TreeNodeStore::upperKey(name).size(), name.size());
}

// The arguments are the node to copy, the folder it is taken from (for a folder, itself), the new
// name, whether it is a folder, and the error. The new name replaces the source's own part of each
// path, so "Audio.User.A.B.Y" becomes "Audio.Global.A.B.Y" with its criteria, icon and last text
// unchanged.
void tst_TreeNodesEdit::copyFolderIntoTheOtherDatabase()
{
    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(seedPrivateFolder());
    ctl_TreeView *tree = f.build();
    ErrPair err;
    // Keys as the tree holds them (upper case) find the rows.
    QVERIFY2(tree->CopyCurrentTreeMedienNode(QStringLiteral("AUDIO.USER.A"),
                                             QStringLiteral("AUDIO.USER.A"),
                                             QStringLiteral("Audio.Global.A"), true, err),
             qPrintable(err.strErrDescr));
    // A.B and A.B.Y come before A.X although A.X was seeded earlier: the copy writes its rows in
    // order of name. failedMoveLeavesBothDatabasesAsTheyWere counts on this order.
    QCOMPARE(mainRows(QStringLiteral("Audio.Global.A")),
             (QStringList{"Audio.Global.A|USER_FOLDER|Filter_Ordner|",
                          "Audio.Global.A.B|USER_FOLDER|Filter_Ordner|",
                          "Audio.Global.A.B.Y|ID = 2|UserFilter_03|<y/>",
                          "Audio.Global.A.X|ID = 1|UserFilter_02|<x1/>"}));
    // A copy leaves the source alone, so the four seeded rows are still there.
    QCOMPARE(userRows(QStringLiteral("Audio.User.A")).size(), 4);
}

// The target lies below the source, so rows just written also match the source's prefix. If the
// copy picked them up, A.A.A and deeper levels would appear; it has to work on the rows as they
// were at the start, which gives 4 + 4 = 8.
void tst_TreeNodesEdit::copyFolderIntoItselfCopiesOnce()
{
    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(seedPrivateFolder());
    ctl_TreeView *tree = f.build();
    ErrPair err;
    QVERIFY(tree->CopyCurrentTreeMedienNode(QStringLiteral("AUDIO.USER.A"),
                                            QStringLiteral("AUDIO.USER.A"),
                                            QStringLiteral("AUDIO.USER.A.A"), true, err));
    // The first part is in upper case because the target was given that way. What follows it, here
    // ".B.Y", is taken from the stored names.
    QCOMPARE(userRows(QStringLiteral("Audio.User.A.A")),
             (QStringList{"AUDIO.USER.A.A|USER_FOLDER|Filter_Ordner|",
                          "AUDIO.USER.A.A.B|USER_FOLDER|Filter_Ordner|",
                          "AUDIO.USER.A.A.B.Y|ID = 2|UserFilter_03|<y/>",
                          "AUDIO.USER.A.A.X|ID = 1|UserFilter_02|<x1/>"}));
    QCOMPARE(userRows(QStringLiteral("Audio.User.A")).size(), 8);
}

// The last row copies a folder onto the name of a stored filter in another spelling: a name is
// taken whatever the kind of node that holds it. "kind" is the word the message uses for the node
// being copied, not for the one in the way.
void tst_TreeNodesEdit::copyClashIsRefusedWithoutWriting_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<QString>("kind");
    QTest::newRow("filter, same case") << "Audio.Global.Taken" << false << "Filter";
    QTest::newRow("filter, other case") << "AUDIO.GLOBAL.TAKEN" << false << "Filter";
    QTest::newRow("folder") << "Audio.Global.taken" << true << "Ordner";
}

void tst_TreeNodesEdit::copyClashIsRefusedWithoutWriting()
{
    QFETCH(QString, target);
    QFETCH(bool, isFolder);
    QFETCH(QString, kind);

    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(seedPrivateFolder());
    QVERIFY(TreeFixture::addRow(QStringLiteral("Audio.Global.Taken"), QStringLiteral("ID = 9")));
    ctl_TreeView *tree = f.build();
    ErrPair err;
    // A refusal returns false but leaves the error empty. The caller has to tell the two apart by
    // lngErrNo: 0 means that the user has already been told by a message.
    QVERIFY(!tree->CopyCurrentTreeMedienNode(
        isFolder ? QStringLiteral("AUDIO.USER.A") : QStringLiteral("AUDIO.USER.A.X"),
        QStringLiteral("AUDIO.USER.A"), target, isFolder, err));
    QCOMPARE(err.lngErrNo, 0);
    QCOMPARE(err.strErrDescr, QString());
    // One surviving row with its own criteria "ID = 9" shows that nothing was overwritten and that
    // no part of the folder was copied before the clash was noticed.
    QCOMPARE(mainRows(QStringLiteral("Audio.Global")),
             QStringList{"Audio.Global.Taken|ID = 9|UserFilter_01|<x/>"});
    QCOMPARE(f.messages->shown.size(), 1);
    QCOMPARE(f.messages->shown[0].text,
             QStringLiteral("Es ist bereits ein gleichnamiger %1 vorhanden.\n\nDer %1 kann nicht "
                            "eingefügt werden.")
                 .arg(kind));
}

// In a LIKE pattern "_" stands for any one character, so an unescaped "A_B" would take AXB with
// it. Six rows are seeded: the folder deletion takes A_B and A_B.In, the filter deletion takes F,
// and three are left.
void tst_TreeNodesEdit::deleteTakesPrefixesLiterally()
{
    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(TreeFixture::addFolder(QStringLiteral("Audio.User.A_B")));
    QVERIFY(TreeFixture::addRow(QStringLiteral("Audio.User.A_B.In"), QStringLiteral("ID = 1")));
    QVERIFY(TreeFixture::addFolder(QStringLiteral("Audio.User.AXB")));
    QVERIFY(TreeFixture::addRow(QStringLiteral("Audio.User.AXB.In"), QStringLiteral("ID = 2")));
    QVERIFY(TreeFixture::addRow(QStringLiteral("Audio.User.F"), QStringLiteral("ID = 3")));
    // A row below a filter, which the tree's commands would not create; it shows that the flag
    // "false" limits the deletion to the exact name.
    QVERIFY(TreeFixture::addRow(QStringLiteral("Audio.User.F.Odd"), QStringLiteral("ID = 4")));
    ctl_TreeView *tree = f.build();
    ErrPair err;
    QVERIFY(tree->DeleteCurrentTreeMedienNode(QStringLiteral("AUDIO.USER.A_B"), true, err));
    // A filter takes only its own row.
    QVERIFY(tree->DeleteCurrentTreeMedienNode(QStringLiteral("AUDIO.USER.F"), false, err));
    // A name without a row deletes nothing.
    QVERIFY(tree->DeleteCurrentTreeMedienNode(QStringLiteral("AUDIO.USER.NONE"), true, err));
    QCOMPARE(userRows(QStringLiteral("Audio.User.")),
             (QStringList{"Audio.User.AXB|USER_FOLDER|Filter_Ordner|",
                          "Audio.User.AXB.In|ID = 2|UserFilter_01|<x/>",
                          "Audio.User.F.Odd|ID = 4|UserFilter_01|<x/>"}));
}

void tst_TreeNodesEdit::renameMovesWhatIsBelow()
{
    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(TreeFixture::addFolder(QStringLiteral("Video.Global.A")));
    QVERIFY(TreeFixture::addRow(QStringLiteral("Video.Global.A.X"), QStringLiteral("ID = 1")));
    QVERIFY(TreeFixture::addFolder(QStringLiteral("Video.Global.AB")));
    QVERIFY(TreeFixture::addRow(QStringLiteral("Video.Global.AB.X"), QStringLiteral("ID = 2")));
    ctl_TreeView *tree = f.build(2);
    ErrPair err;
    QVERIFY(tree->RenameCurrentTreeMedienNode(QStringLiteral("VIDEO.GLOBAL.A"),
                                              QStringLiteral("Video.Global.C"), true, err));
    // C stands before AB, in the place A had. The rows are changed where they lie and not deleted
    // and written again.
    QCOMPARE(mainRows(QStringLiteral("Video.Global.")),
             (QStringList{"Video.Global.C|USER_FOLDER|Filter_Ordner|",
                          "Video.Global.C.X|ID = 1|UserFilter_01|<x/>",
                          "Video.Global.AB|USER_FOLDER|Filter_Ordner|",
                          "Video.Global.AB.X|ID = 2|UserFilter_01|<x/>"}));
    // A clash is refused with its message and writes nothing.
    QVERIFY(!tree->RenameCurrentTreeMedienNode(QStringLiteral("VIDEO.GLOBAL.C"),
                                               QStringLiteral("Video.Global.ab"), true, err));
    QCOMPARE(err.lngErrNo, 0);
    QCOMPARE(f.messages->shown.size(), 1);
    QVERIFY(f.messages->shown[0].text.contains(QStringLiteral("Ordner kann nicht")));
    // The folder refused as "ab" still has its own row and the one of the filter below it, so the
    // clash was found before either was changed.
    QCOMPARE(mainRows(QStringLiteral("Video.Global.C")).size(), 2);
}

// The old and the new name share the key AUDIO.USER.ROCK. The check for a name in use has to leave
// out the node's own row, or a change of letter case would be refused as a clash with itself.
void tst_TreeNodesEdit::renameInLetterCaseOnly()
{
    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(TreeFixture::addRow(QStringLiteral("Audio.User.rock"), QStringLiteral("ID = 1")));
    ctl_TreeView *tree = f.build();
    ErrPair err;
    QVERIFY(tree->RenameCurrentTreeMedienNode(QStringLiteral("AUDIO.USER.ROCK"),
                                              QStringLiteral("Audio.User.Rock"), false, err));
    QVERIFY(f.messages->shown.isEmpty());
    QCOMPARE(userRows(QStringLiteral("Audio.User.")),
             QStringList{"Audio.User.Rock|ID = 1|UserFilter_01|<x/>"});
}

// An apostrophe ends an SQL text unless it is doubled or bound, and "ß" changes length under
// ordinary upper-casing. One folder with both goes through build, copy, rename and delete, so that
// a step that treats either differently fails to find its rows.
void tst_TreeNodesEdit::apostrophesAndSharpSThroughEveryOperation()
{
    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(TreeFixture::addFolder(QStringLiteral("Audio.User.Straße")));
    QVERIFY(TreeFixture::addRow(QStringLiteral("Audio.User.Straße.Rock'n'Roll"),
                                QStringLiteral("Genre = 'Rock''n''Roll'")));
    ctl_TreeView *tree = f.build();
    // The key is made with upperKey, as the tree makes it, and reads "AUDIO.USER.STRAßE". A key
    // with "STRASSE" would find no node.
    const QString folder = TreeNodeStore::upperKey(QStringLiteral("Audio.User.Straße"));
    QVERIFY(tree->node(3, folder));
    QVERIFY(tree->node(3, folder + QStringLiteral(".ROCK'N'ROLL")));
    ErrPair err;
    QVERIFY(tree->CopyCurrentTreeMedienNode(folder, folder, QStringLiteral("Audio.Global.Straße"),
                                            true, err));
    QCOMPARE(mainRows(QStringLiteral("Audio.Global.")),
             (QStringList{"Audio.Global.Straße|USER_FOLDER|Filter_Ordner|",
                          "Audio.Global.Straße.Rock'n'Roll|Genre = 'Rock''n''Roll'|"
                          "UserFilter_01|<x/>"}));
    QVERIFY(
        tree->RenameCurrentTreeMedienNode(folder, QStringLiteral("Audio.User.Weg'e"), true, err));
    // The new folder name is one letter shorter than the old one. The rest of the path,
    // ".Rock'n'Roll", has to be cut off after the old name's length and not after the new one's.
    QCOMPARE(userRows(QStringLiteral("Audio.User.")),
             (QStringList{"Audio.User.Weg'e|USER_FOLDER|Filter_Ordner|",
                          "Audio.User.Weg'e.Rock'n'Roll|Genre = 'Rock''n''Roll'|"
                          "UserFilter_01|<x/>"}));
    QVERIFY(tree->DeleteCurrentTreeMedienNode(QStringLiteral("AUDIO.USER.WEG'E"), true, err));
    QVERIFY(userRows(QStringLiteral("Audio.User.")).isEmpty());
}

void tst_TreeNodesEdit::pasteCutAcrossDatabasesMovesAsOneUnit()
{
    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(seedPrivateFolder());
    ctl_TreeView *tree = f.build();
    tree->SelectTreeNode(3, QStringLiteral("Audio.User.A"));
    tree->mnuTreeCut_Click();
    // Mode 2 marks a cut, mode 1 a copy and mode 0 an empty clipboard. The source is held as the
    // tree's key in upper case, although the node was selected by its stored spelling.
    QCOMPARE(tree->clipboard().mode, 2);
    QCOMPARE(tree->clipboard().sourceFolder, QStringLiteral("AUDIO.USER.A"));
    tree->SelectTreeNode(3, QStringLiteral("Audio.Global"));
    // Paste builds the new name from the key of the selected node and the last part of the source.
    // The fixed folder's key is "Audio.Global", which gives "Audio.Global.A" in mixed case.
    tree->mnuTreePaste_Click();

    QCOMPARE(mainRows(QStringLiteral("Audio.Global.")),
             (QStringList{"Audio.Global.A|USER_FOLDER|Filter_Ordner|",
                          "Audio.Global.A.B|USER_FOLDER|Filter_Ordner|",
                          "Audio.Global.A.B.Y|ID = 2|UserFilter_03|<y/>",
                          "Audio.Global.A.X|ID = 1|UserFilter_02|<x1/>"}));
    QVERIFY(userRows(QStringLiteral("Audio.User.A")).isEmpty());
    // The tree is rebuilt with the pasted folder selected; the clipboard is
    // empty.
    QCOMPARE(ctl_TreeView::keyOf(tree->treeMedien(3)->currentItem()),
             QStringLiteral("AUDIO.GLOBAL.A"));
    QVERIFY(tree->node(3, QStringLiteral("AUDIO.GLOBAL.A.B.Y")));
    QVERIFY(!tree->node(3, QStringLiteral("AUDIO.USER.A")));
    QCOMPARE(tree->clipboard().mode, 0);

    // And a filter back into the private folder.
    tree->SelectTreeNode(3, QStringLiteral("AUDIO.GLOBAL.A.X"));
    tree->mnuTreeCut_Click();
    tree->SelectTreeNode(3, QStringLiteral("Audio.User"));
    tree->mnuTreePaste_Click();
    // A single filter takes just its last part along: "Audio.Global.A.X" pasted into "Audio.User"
    // becomes "Audio.User.X", without the folder A.
    QCOMPARE(userRows(QStringLiteral("Audio.User.")),
             QStringList{"Audio.User.X|ID = 1|UserFilter_02|<x1/>"});
    QCOMPARE(mainRows(QStringLiteral("Audio.Global.A.X")), QStringList{});
}

// A move between databases writes on one side and deletes on the other. When the writing fails,
// neither may keep a trace, or the folder would be there twice, in part, or not at all.
void tst_TreeNodesEdit::failedMoveLeavesBothDatabasesAsTheyWere()
{
    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(seedPrivateFolder());
    // The main catalogue refuses the third row of the move.
    QVERIFY(CommonFixture::exec(
        g_conMainDB, {"CREATE TRIGGER refuse BEFORE INSERT ON tblTreeMedien WHEN NEW.NodeName LIKE "
                      "'%.B.Y' BEGIN SELECT RAISE(ABORT, 'refused'); END"}));
    const QStringList before = userRows(QStringLiteral("Audio.User."));
    ctl_TreeView *tree = f.build();
    tree->SelectTreeNode(3, QStringLiteral("Audio.User.A"));
    tree->mnuTreeCut_Click();
    tree->SelectTreeNode(3, QStringLiteral("Audio.Global"));
    // Read after the selections, so that the later comparison counts only what the paste itself
    // logs.
    const int logged = f.logEntries();
    tree->mnuTreePaste_Click();

    QCOMPARE(userRows(QStringLiteral("Audio.User.")), before);
    QVERIFY(mainRows(QStringLiteral("Audio.Global.")).isEmpty());
    QVERIFY(f.logEntries() > logged);
    QVERIFY(f.lastLogText().contains(QStringLiteral("mnuTreePaste_Click")));
    // The clipboard is emptied after a failure too; trying again takes a new cut, as done below.
    QCOMPARE(tree->clipboard().mode, 0);
    // The other database is no longer attached: a second move works.
    QVERIFY(CommonFixture::exec(g_conMainDB, {"DROP TRIGGER refuse"}));
    tree->SelectTreeNode(3, QStringLiteral("Audio.User.A"));
    tree->mnuTreeCut_Click();
    tree->SelectTreeNode(3, QStringLiteral("Audio.Global"));
    tree->mnuTreePaste_Click();
    QCOMPARE(mainRows(QStringLiteral("Audio.Global.")).size(), 4);
    QVERIFY(userRows(QStringLiteral("Audio.User.")).isEmpty());
}

// Both names are in the user settings, so the paste is a rename of the paths. The target AB begins
// with the letters of the source A, which must not be mistaken for pasting a folder into itself.
void tst_TreeNodesEdit::pasteCutWithinOneDatabaseRenames()
{
    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(seedPrivateFolder());
    QVERIFY(TreeFixture::addFolder(QStringLiteral("Audio.User.AB")));
    ctl_TreeView *tree = f.build();
    // A cut folder pasted on a sibling whose name begins with its own.
    tree->SelectTreeNode(3, QStringLiteral("AUDIO.USER.A"));
    tree->mnuTreeCut_Click();
    tree->SelectTreeNode(3, QStringLiteral("AUDIO.USER.AB"));
    tree->mnuTreePaste_Click();
    // The pasted paths begin with the target's key, "AUDIO.USER.AB", because stored nodes are
    // keyed in upper case. The rows keep their places, so X still comes before B, unlike after a
    // copy.
    QCOMPARE(userRows(QStringLiteral("Audio.User.")),
             (QStringList{"AUDIO.USER.AB.A|USER_FOLDER|Filter_Ordner|",
                          "AUDIO.USER.AB.A.X|ID = 1|UserFilter_02|<x1/>",
                          "AUDIO.USER.AB.A.B|USER_FOLDER|Filter_Ordner|",
                          "AUDIO.USER.AB.A.B.Y|ID = 2|UserFilter_03|<y/>",
                          "Audio.User.AB|USER_FOLDER|Filter_Ordner|"}));
    QCOMPARE(ctl_TreeView::keyOf(tree->treeMedien(3)->currentItem()),
             QStringLiteral("AUDIO.USER.AB.A"));

    // A filter cut onto a folder that holds one of its name: refused.
    QVERIFY(TreeFixture::addRow(QStringLiteral("Audio.User.X"), QStringLiteral("ID = 5")));
    // The row was written straight into the database; the rebuild makes the tree know it before
    // the clash is tried.
    tree->ReInitTreeView(3, QStringLiteral("Audio"));
    tree->SelectTreeNode(3, QStringLiteral("AUDIO.USER.AB.A.X"));
    tree->mnuTreeCut_Click();
    tree->SelectTreeNode(3, QStringLiteral("Audio.User"));
    f.messages->shown.clear();
    tree->mnuTreePaste_Click();
    QCOMPARE(f.messages->shown.size(), 1);
    QVERIFY(f.messages->shown[0].text.contains(QStringLiteral("Filter kann nicht")));
    QCOMPARE(userRows(QStringLiteral("Audio.User.X")),
             QStringList{"Audio.User.X|ID = 5|UserFilter_01|<x/>"});
    QVERIFY(tree->node(3, QStringLiteral("AUDIO.USER.AB.A.X")));
    QCOMPARE(tree->clipboard().mode, 0);
}

// Pasting A onto itself would make A.A, and onto A.B would make A.B.A, in both cases a folder
// below its own path. Direct copying allows that; a cut does not, since the source would have to
// vanish together with its new place.
void tst_TreeNodesEdit::pasteFolderIntoItselfIsRefused()
{
    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(seedPrivateFolder());
    ctl_TreeView *tree = f.build();
    for (const QString &target :
         {QStringLiteral("AUDIO.USER.A"), QStringLiteral("AUDIO.USER.A.B")}) {
        // Selected and cut anew in each round, because a refused paste empties the clipboard.
        tree->SelectTreeNode(3, QStringLiteral("AUDIO.USER.A"));
        tree->mnuTreeCut_Click();
        tree->SelectTreeNode(3, target);
        f.messages->shown.clear();
        tree->mnuTreePaste_Click();
        QCOMPARE(f.messages->shown.size(), 1);
        QCOMPARE(f.messages->shown[0].text,
                 QStringLiteral("Sie haben versucht, einen Ordner innerhalb der selben "
                                "Ordnerstruktur nach unten zu verschieben.\n\nDer Vorgang wurde "
                                "daher abgebrochen."));
        QCOMPARE(userRows(QStringLiteral("Audio.User.A")).size(), 4);
        QCOMPARE(tree->clipboard().mode, 0);
    }
}

// The new name would be the filter's own, so the copy is refused with a message. The node already
// there is selected instead and raises one event.
void tst_TreeNodesEdit::pasteCopyOntoAClashSelectsTheExistingNode()
{
    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(seedPrivateFolder());
    ctl_TreeView *tree = f.build();
    // A filter copied onto its own folder.
    tree->SelectTreeNode(3, QStringLiteral("AUDIO.USER.A.X"));
    tree->mnuTreeCopy_Click();
    tree->SelectTreeNode(3, QStringLiteral("AUDIO.USER.A"));
    // Selecting the filter raised an event of its own; the list is cleared so that the count below
    // is the paste's alone.
    f.events.clear();
    tree->mnuTreePaste_Click();
    QCOMPARE(f.messages->shown.size(), 1);
    QCOMPARE(userRows(QStringLiteral("Audio.User.A.X")).size(), 1);
    QCOMPARE(ctl_TreeView::keyOf(tree->treeMedien(3)->currentItem()),
             QStringLiteral("AUDIO.USER.A.X"));
    QCOMPARE(f.events.size(), 1);
}

void tst_TreeNodesEdit::newFolderCommand()
{
    TreeFixture f;
    QVERIFY(f.open());
    ctl_TreeView *tree = f.build();
    tree->SelectTreeNode(3, QStringLiteral("Audio.Global"));
    // A dot becomes "_" without a message.
    f.answers << QStringLiteral("a.b");
    tree->mnuTreeCreateFolder_Click();
    QVERIFY(f.messages->shown.isEmpty());
    QCOMPARE(mainRows(QStringLiteral("Audio.Global.")),
             QStringList{"Audio.Global.a_b|USER_FOLDER|Filter_Ordner|"});
    QCOMPARE(ctl_TreeView::keyOf(tree->treeMedien(3)->currentItem()),
             QStringLiteral("AUDIO.GLOBAL.A_B"));
    // A prompt is recorded with the suggested text after "|", which is empty for a new folder.
    QCOMPARE(f.prompts, QStringList{"Bitte geben sie den Namen für den Ordner ein.|"});

    // A name in use in that folder: told once, not asked again.
    tree->SelectTreeNode(3, QStringLiteral("Audio.Global"));
    // "A_B" and the stored "a_b" have the same key, so the name counts as used. Two prompts after
    // two commands show that the command ends after its message.
    f.answers << QStringLiteral("A_B");
    tree->mnuTreeCreateFolder_Click();
    QCOMPARE(f.messages->shown.size(), 1);
    QCOMPARE(f.messages->shown[0].text,
             QStringLiteral("Der von Ihnen eingegebene Ordnername wird bereits verwendet.\nBitte "
                            "geben Sie einen anderen Ordnernamen ein."));
    QCOMPARE(f.prompts.size(), 2);
    // No answer.
    tree->mnuTreeCreateFolder_Click();
    QCOMPARE(f.messages->shown.last().text,
             QStringLiteral("Sie haben keinen Ordnernamen eingegeben!"));
    QCOMPARE(f.messages->shown.last().icon, MessageService::Icon::Critical);
    QCOMPARE(mainRows(QStringLiteral("Audio.Global.")).size(), 1);
}

void tst_TreeNodesEdit::renameCommand()
{
    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(TreeFixture::addRow(QStringLiteral("Audio.User.rock"), QStringLiteral("ID = 1")));
    QVERIFY(TreeFixture::addRow(QStringLiteral("Audio.User.Pop"), QStringLiteral("ID = 2")));
    QVERIFY(seedPrivateFolder());
    ctl_TreeView *tree = f.build();

    // Letter case only: the node keeps its key, shows the new text.
    tree->SelectTreeNode(3, QStringLiteral("AUDIO.USER.ROCK"));
    // The item is held as a pointer to show that renaming a filter changes the node in place and
    // does not make a new one.
    QTreeWidgetItem *rock = tree->treeMedien(3)->currentItem();
    f.answers << QStringLiteral("Rock");
    tree->mnuTreeRename_Click();
    QCOMPARE(rock->text(0), QStringLiteral("Rock"));
    QCOMPARE(ctl_TreeView::keyOf(rock), QStringLiteral("AUDIO.USER.ROCK"));
    QCOMPARE(userRows(QStringLiteral("Audio.User.Rock")),
             QStringList{"Audio.User.Rock|ID = 1|UserFilter_01|<x/>"});
    QCOMPARE(f.prompts, QStringList{"Bitte geben sie den neuen Namen für den Filter ein.|rock"});

    // A used name asks again; a dot is told about and becomes "_".
    f.answers << QStringLiteral("pop") << QStringLiteral("Hard.Rock");
    tree->mnuTreeRename_Click();
    QCOMPARE(f.messages->shown.size(), 2);
    QVERIFY(f.messages->shown[0].text.startsWith(
        QStringLiteral("Der von Ihnen eingegebene Name wird bereits verwendet.")));
    QVERIFY(
        f.messages->shown[1].text.startsWith(QStringLiteral("In Ihrem Filternamen ist ein Punkt")));
    QCOMPARE(ctl_TreeView::keyOf(rock), QStringLiteral("AUDIO.USER.HARD_ROCK"));
    QCOMPARE(rock->text(0), QStringLiteral("Hard_Rock"));
    // The lookup by the new key has to lead to the same item; otherwise the node could be seen but
    // no longer selected by its key.
    QCOMPARE(tree->node(3, QStringLiteral("AUDIO.USER.HARD_ROCK")), rock);
    QVERIFY(!userRows(QStringLiteral("Audio.User.Hard_Rock")).isEmpty());

    // The unchanged text does nothing; no answer tells so.
    const int shown = int(f.messages->shown.size());
    f.answers << QStringLiteral("Hard_Rock");
    tree->mnuTreeRename_Click();
    QCOMPARE(f.messages->shown.size(), shown);
    tree->mnuTreeRename_Click();
    QCOMPARE(f.messages->shown.last().text,
             QStringLiteral("Sie haben keinen Namen eingegeben oder Abbrechen gedrückt!"));

    // A folder is rebuilt with everything below it under the new name.
    tree->SelectTreeNode(3, QStringLiteral("AUDIO.USER.A"));
    f.answers << QStringLiteral("Z");
    tree->mnuTreeRename_Click();
    // Y lies two levels below the renamed folder. Finding it under Z shows that the rows and the
    // nodes took the new path all the way down.
    QVERIFY(tree->node(3, QStringLiteral("AUDIO.USER.Z.B.Y")));
    QCOMPARE(ctl_TreeView::keyOf(tree->treeMedien(3)->currentItem()),
             QStringLiteral("AUDIO.USER.Z"));
    QCOMPARE(userRows(QStringLiteral("Audio.User.Z")).size(), 4);
}

// The seeded folder has 4 rows: confirmed deletion of A leaves 0, a refusal leaves 4, and deletion
// of the filter X leaves 3. The warning about filters below is part of the question for a folder
// only.
void tst_TreeNodesEdit::deleteCommand_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("rowsLeft");
    QTest::newRow("folder, yes") << "AUDIO.USER.A" << true
                                 << "Wollen Sie den Ordner \"A\" wirklich löschen?\n\nAlle "
                                    "untergeordneten Filter werden ebenfalls gelöscht!"
                                 << 0;
    QTest::newRow("folder, no") << "AUDIO.USER.A" << false
                                << "Wollen Sie den Ordner \"A\" wirklich löschen?\n\nAlle "
                                   "untergeordneten Filter werden ebenfalls gelöscht!"
                                << 4;
    QTest::newRow("filter, yes") << "AUDIO.USER.A.X" << true
                                 << "Wollen Sie den Filter \"X\" wirklich löschen?" << 3;
}

void tst_TreeNodesEdit::deleteCommand()
{
    QFETCH(QString, selected);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(int, rowsLeft);

    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(seedPrivateFolder());
    ctl_TreeView *tree = f.build();
    tree->SelectTreeNode(3, selected);
    // The answer has to be queued before the command, which asks and goes on within the one call.
    f.messages->queueAnswer(yes ? MessageService::Answer::Yes : MessageService::Answer::No);
    tree->mnuTreeDelete_Click();
    QCOMPARE(f.messages->shown.size(), 1);
    QCOMPARE(f.messages->shown[0].text, question);
    QCOMPARE(f.messages->shown[0].buttons, MessageService::Buttons::YesNo);
    QCOMPARE(userRows(QStringLiteral("Audio.User.A")).size(), rowsLeft);
    // The node has to leave the tree exactly when its row was deleted, so a refusal is checked in
    // the tree as well as in the database.
    QCOMPARE(tree->node(3, selected) != nullptr, !yes);
}

// The main function comes from this macro. The class has Q_OBJECT inside a .cpp, so its moc output
// is included after it.
QTEST_MAIN(tst_TreeNodesEdit)
#include "tst_treenodes_edit.moc"
