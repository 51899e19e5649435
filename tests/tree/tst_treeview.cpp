/*
 * Checks what the four category trees show and what they tell the main window. The tests set
 * module flags, limits and rows first, because the tree reads them while it is built; changes made
 * later take effect through ReInitTreeView. Events reach the tests as texts in the fixture's list,
 * which is compared with a table or simply counted. Index 3 is audio, 2 video, 1 cover and 0 the
 * archive throughout. Rebuilt trees are compared with a second control built from the same
 * database, so that reuse of nodes or counts may change the speed but not the result.
 */
#include "db/dbfiles.h"
#include "db/sqlitelayer.h"
#include "tree/ctl_treeview.h"
#include "tree/treenodestore.h"
#include "treefixture.h"
#include "views/categorykeys.h"

#include "platform/appfolders.h"
#include "shared/modtessaly.h"

#include <QAction>
#include <QMenu>
#include <QUrl>
#include <QtTest>

#include <sqlite3.h>

// The four trees as they are built, the node click that tells the main
// window what to do, the automatic filter nodes and the context menu.
class tst_TreeView : public QObject
{
    Q_OBJECT

private slots:
    void nodeClickRaisesTheRightEvents_data();
    void nodeClickRaisesTheRightEvents();
    void fixedTreesFollowTheModuleFlags_data();
    void fixedTreesFollowTheModuleFlags();
    void fixedNodesTakeTheirTextImageAndTag();
    void storedNodesAreListedFoldersFirst();
    void automaticNodesListTheMostUsedWithTies_data();
    void automaticNodesListTheMostUsedWithTies();
    void automaticNodesKeysTextsAndCriteria();
    void rebuiltTreeEqualsANewOne_data();
    void rebuiltTreeEqualsANewOne();
    void countedGroupSeesAChangeMadeWhileCounting();
    void selectTreeNodeFindsKeysInEitherCase();
    void folderForANewFilter_data();
    void folderForANewFilter();
    void contextMenuByNodeKind_data();
    void contextMenuByNodeKind();
    void missingTableLeavesTagsEmpty();
    void iconsForEveryImageKey();
    void englishStorages();
};

namespace {

// The tree's key for the row "Audio.User.Rock", which several tests add. Stored nodes are keyed in
// upper case, fixed ones as written.
const QString Rock = QStringLiteral("AUDIO.USER.ROCK");

// "@key": the Tag of that node (a statement); "&key": the same (criteria).
QString expand(ctl_TreeView *tree, int index, QString event)
{
    QStringList parts = event.split(QLatin1Char('|'));
    // Fields 2 and 3 are the statement and the criteria; the others are compared as they stand.
    // The Tag goes in after the splitting, so its content cannot shift the fields.
    for (int i = 2; i <= 3 && i < parts.size(); ++i) {
        if (parts[i].startsWith(QLatin1Char('@')) || parts[i].startsWith(QLatin1Char('&')))
            parts[i] = ctl_TreeView::tagOf(tree->node(index, parts[i].mid(1)));
    }
    return parts.join(QLatin1Char('|'));
}

// Every node of a category's tree, depth first, with what a user sees of
// it, and the current node.
QStringList treeDump(ctl_TreeView *tree, int index)
{
    QStringList out;
    QTreeWidget *widget = tree->treeMedien(index);
    QList<QTreeWidgetItem *> stack;
    // Pushed from last to first, because the stack gives back its end: the nodes then come out in
    // the order the widget shows them. The children below are pushed the same way.
    for (int i = widget->topLevelItemCount() - 1; i >= 0; --i)
        stack << widget->topLevelItem(i);
    while (!stack.isEmpty()) {
        QTreeWidgetItem *item = stack.takeLast();
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(ctl_TreeView::keyOf(item), item->text(0), ctl_TreeView::tagOf(item),
                        ctl_TreeView::imageOf(item))
                   .arg(int(item->isExpanded()))
                   .arg(int(item->icon(0).isNull()));
        // The lookup by key must lead to the very item in the widget. After a rebuild that reuses
        // nodes, a lookup left pointing elsewhere adds a line here and so makes the dumps differ.
        if (tree->node(index, ctl_TreeView::keyOf(item)) != item)
            out << QStringLiteral("key not found: ") + ctl_TreeView::keyOf(item);
        for (int c = item->childCount() - 1; c >= 0; --c)
            stack << item->child(c);
    }
    // The current node is part of the comparison, so trees to be compared need the same selection
    // first.
    out << QStringLiteral("current: ") + ctl_TreeView::keyOf(widget->currentItem());
    return out;
}

} // namespace

// "before" lists nodes selected in advance, "flag" the query mode switched on after them,
// "clicked" the node of the one real click. The number in an expected event is 0 where just
// criteria are applied and 1 or 2 where a statement is sent along: 1 with the category's own, 2
// with that of the duplicates or of MyDVDs.
void tst_TreeView::nodeClickRaisesTheRightEvents_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("flag"); // query mode set by the main window
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QStringList>("expected");

    const QString rockEvent = QStringLiteral("3|0||&") + Rock + QLatin1Char('|') + Rock;
    QTest::newRow("stored filter") << 3 << "" << QStringList{} << Rock << QStringList{rockEvent};
    // The root has no criteria, so both middle fields are empty and the number is 0: the rows stay
    // loaded and the filter is lifted.
    QTest::newRow("root without flags: every row")
        << 3 << "" << QStringList{Rock} << "Audio" << QStringList{"3|0|||Audio"};
    QTest::newRow("fixed filter") << 3 << "" << QStringList{} << "Audio.MP3"
                                  << QStringList{"3|0||&Audio.MP3|Audio.MP3"};
    QTest::newRow("same node twice") << 3 << "" << QStringList{Rock} << Rock << QStringList{};
    // Only the node handled last is passed over. Rock was clicked earlier, but MP3 came between,
    // so Rock counts as new.
    QTest::newRow("first node again after another")
        << 3 << "" << QStringList{Rock, "Audio.MP3"} << Rock << QStringList{rockEvent};
    // From here to the fixed node without a row, the clicked nodes have nothing to apply and raise
    // no event. They still become the last node, as the end of the test checks.
    QTest::newRow("separator") << 3 << "" << QStringList{} << "Audio.Seperator02" << QStringList{};
    QTest::newRow("automatic folder") << 3 << "" << QStringList{} << "Audio.Auto" << QStringList{};
    QTest::newRow("automatic group")
        << 3 << "" << QStringList{} << "Audio.Auto.Genre" << QStringList{};
    QTest::newRow("public folder") << 3 << "" << QStringList{} << "Audio.Global" << QStringList{};
    QTest::newRow("user folder") << 3 << "" << QStringList{} << "AUDIO.GLOBAL.MINE"
                                 << QStringList{};
    QTest::newRow("fixed node without a row")
        << 2 << "" << QStringList{} << "Video.WMV HD" << QStringList{};
    // The node's Tag is a whole statement and not criteria, so it goes into the third field and
    // the fourth stays empty.
    QTest::newRow("duplicates") << 3 << "" << QStringList{} << "Audio.Dubletten"
                                << QStringList{"3|2|@Audio.Dubletten||Audio.Dubletten"};
    // The duplicates put their own statement in force, and Rock's criteria would then filter that
    // list. The category's statement is therefore sent first, followed by the criteria as a second
    // event.
    QTest::newRow("duplicates, then a filter reloads first")
        << 3 << "" << QStringList{"Audio.Dubletten"} << Rock
        << QStringList{QStringLiteral("3|1|@Audio||") + Rock, rockEvent};
    // MP3 already brought the category's statement back, so Rock needs only its criteria: one
    // event where the row above has two.
    QTest::newRow("after the reload one event again")
        << 3 << "" << QStringList{"Audio.Dubletten", "Audio.MP3"} << Rock << QStringList{rockEvent};
    // The root has no criteria to add, so the reload is the only event.
    QTest::newRow("duplicates, then the root reloads")
        << 3 << "" << QStringList{"Audio.Dubletten"} << "Audio" << QStringList{"3|1|@Audio||Audio"};
    // Without query mode a click on the root gives "3|0|||Audio"; with it the statement has to be
    // sent again, as the number 1 and the third field show.
    QTest::newRow("audio query mode, root")
        << 3 << "audio" << QStringList{} << "Audio" << QStringList{"3|1|@Audio||Audio"};
    QTest::newRow("video duplicates") << 2 << "" << QStringList{} << "Video.Dubletten"
                                      << QStringList{"2|2|@Video.Dubletten||Video.Dubletten"};
    // The reload carries the key of the clicked filter, not of the root, though its statement is
    // the root's.
    QTest::newRow("video query mode, filter")
        << 2 << "video" << QStringList{} << "Video.DVD"
        << QStringList{"2|1|@Video||Video.DVD", "2|0||&Video.DVD|Video.DVD"};
    QTest::newRow("cover query mode, root")
        << 1 << "cover" << QStringList{} << "Cover" << QStringList{"1|1|@Cover||Cover"};
    QTest::newRow("cover query mode, filter")
        << 1 << "cover" << QStringList{} << "Cover.PC"
        << QStringList{"1|1|@Cover||Cover.PC", "1|0||&Cover.PC|Cover.PC"};
    QTest::newRow("my dvds") << 0 << "" << QStringList{} << "DVDArchiv.MyDVDs"
                             << QStringList{"0|2|@DVDArchiv.MyDVDs||DVDArchiv.MyDVDs"};
    // In the archive MyDVDs works as a base that stays: a filter chosen after it sends the
    // statement of MyDVDs again, with number 2, and then its own criteria. In the audio tree a
    // filter after the duplicates goes back to the category's statement instead.
    QTest::newRow("filters stay inside my dvds")
        << 0 << "" << QStringList{"DVDArchiv.MyDVDs", "DVDArchiv.DVD"} << "DVDArchiv.HD DVD"
        << QStringList{"0|2|@DVDArchiv.MyDVDs||DVDArchiv.HD DVD",
                       "0|0||&DVDArchiv.HD DVD|DVDArchiv.HD DVD"};
    // The root is the way out of MyDVDs. It is needed even with another filter clicked in between,
    // because that filter did not end the MyDVDs state.
    QTest::newRow("archive root leaves my dvds")
        << 0 << "" << QStringList{"DVDArchiv.MyDVDs", "DVDArchiv.DVD"} << "DVDArchiv"
        << QStringList{"0|1|@DVDArchiv||DVDArchiv"};
    QTest::newRow("archive query mode, filter")
        << 0 << "dvdarchiv" << QStringList{} << "DVDArchiv.DVD"
        << QStringList{"0|1|@DVDArchiv||DVDArchiv.DVD", "0|0||&DVDArchiv.DVD|DVDArchiv.DVD"};
}

// The state is built with SelectTreeNode and the flags, while the step under test is a real mouse
// click, so the widget's own signals are covered as well.
void tst_TreeView::nodeClickRaisesTheRightEvents()
{
    QFETCH(int, index);
    QFETCH(QString, flag);
    QFETCH(QStringList, before);
    QFETCH(QString, clicked);
    QFETCH(QStringList, expected);

    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(
        TreeFixture::addRow(QStringLiteral("Audio.User.Rock"), QStringLiteral("Genre = 'Rock'")));
    QVERIFY(TreeFixture::addFolder(QStringLiteral("Audio.Global.Mine")));
    // A fixed node whose row is missing gets an empty Tag.
    QVERIFY(CommonFixture::exec(g_conMainDB,
                                {"DELETE FROM tblTreeMedien WHERE NodeName = 'Video.WMV HD'"}));
    ctl_TreeView *tree = f.build(index);
    // These come before the query mode is switched on; otherwise they would meet the flag
    // themselves and the click would no longer be the first to do so.
    for (const QString &key : before)
        tree->SelectTreeNode(qint16(index), key);
    if (flag == QStringLiteral("audio"))
        tree->setAudioDQEIsActive(true);
    else if (flag == QStringLiteral("video"))
        tree->setVideoDQEIsActive(true);
    else if (flag == QStringLiteral("cover"))
        tree->setCoverDQEIsActive(true);
    else if (flag == QStringLiteral("dvdarchiv"))
        tree->setDVDArchivDQEIsActive(true);
    // What the nodes selected in advance raised belongs to the preparation.
    f.events.clear();

    // A click of the user on the node.
    QTreeWidget *widget = tree->treeMedien(index);
    QTreeWidgetItem *item = tree->node(index, clicked);
    QVERIFY2(item, qPrintable(clicked));
    // Opens the collapsed folders above the item, such as Audio.Global above the folder Mine. An
    // item in a closed folder has no rectangle to click on.
    widget->scrollToItem(item);
    // Tall enough for a long tree, so that the middle of the item's rectangle lies inside the
    // viewport when it is clicked.
    widget->resize(400, 2000);
    widget->show();
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {},
                      widget->visualItemRect(item).center());

    QStringList want;
    // Filled in from the tree itself, so the comparison asks whether the right node's Tag was
    // sent, whatever its text.
    for (const QString &e : expected)
        want << expand(tree, index, e);
    QCOMPARE(f.events, want);
    // Holds for clicks without an event too: the node counts as handled although there was nothing
    // to apply.
    QCOMPARE(tree->lastNodeKey(), clicked);
}

// "rootChildren" are the keys directly below the root in their order, "groups" those below the
// automatic folder. Switching a module off empties the groups but leaves the nodes below the root
// as they are.
void tst_TreeView::fixedTreesFollowTheModuleFlags_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("myDVDs"); // DVDArchivManagesDVDModule
    QTest::addColumn<QStringList>("rootChildren");
    QTest::addColumn<QStringList>("groups");

    const QStringList audio = {
        "Audio.CD",     "Audio.Seperator01", "Audio.AAC",       "Audio.APE",         "Audio.FLAC",
        "Audio.MP3",    "Audio.MP4",         "Audio.MPC",       "Audio.OGG",         "Audio.WAV",
        "Audio.WMA",    "Audio.Seperator02", "Audio.Dubletten", "Audio.Seperator03", "Audio.Auto",
        "Audio.Global", "Audio.User"};
    const QStringList audioGroups = {
        "Audio.Auto.Album",     "Audio.Auto.Bewertung", "Audio.Auto.CDNr",     "Audio.Auto.Genre",
        "Audio.Auto.Interpret", "Audio.Auto.Jahr",      "Audio.Auto.Standort", "Audio.Auto.Titel"};
    QTest::newRow("audio") << 3 << true << 0 << audio << audioGroups;
    QTest::newRow("audio switched off") << 3 << false << 0 << audio << QStringList{};
    const QStringList video = {
        "Video.DVD",         "Video.Blu-ray Disc", "Video.HD DVD",      "Video.WMV HD",
        "Video.Video",       "Video.VideoCD",      "Video.SVideoCD",    "Video.Seperator01",
        "Video.AVI",         "Video.DivX",         "Video.MKV",         "Video.MOV",
        "Video.MPEG",        "Video.MPEG4",        "Video.OGM",         "Video.RM",
        "Video.WMV",         "Video.XviD",         "Video.Seperator02", "Video.Dubletten",
        "Video.Seperator03", "Video.Auto",         "Video.Global",      "Video.User"};
    const QStringList videoGroups = {"Video.Auto.Besitzstatus", "Video.Auto.Bewertung",
                                     "Video.Auto.FSK",          "Video.Auto.Genre",
                                     "Video.Auto.Jahr",         "Video.Auto.Schauspieler",
                                     "Video.Auto.Standort",     "Video.Auto.Titel"};
    QTest::newRow("video") << 2 << true << 0 << video << videoGroups;
    QTest::newRow("video switched off") << 2 << false << 0 << video << QStringList{};
    const QStringList cover = {
        "Cover.Audio", "Cover.Video",  "Cover.Seperator01", "Cover.Dreamcast", "Cover.GameCube",
        "Cover.PC",    "Cover.PS2",    "Cover.PSX",         "Cover.X-Box",     "Cover.Seperator02",
        "Cover.Auto",  "Cover.Global", "Cover.User"};
    QTest::newRow("cover") << 1 << true << 0 << cover << QStringList{"Cover.Auto.Coverstatus"};
    QTest::newRow("cover switched off") << 1 << false << 0 << cover << QStringList{};
    const QStringList archive = {"DVDArchiv.DVD",    "DVDArchiv.Blu-ray Disc", "DVDArchiv.HD DVD",
                                 "DVDArchiv.WMV HD", "DVDArchiv.Seperator01",  "DVDArchiv.Auto",
                                 "DVDArchiv.Global", "DVDArchiv.User"};
    const QStringList archiveGroups = {"DVDArchiv.Auto.FSK", "DVDArchiv.Auto.Genre",
                                       "DVDArchiv.Auto.Jahr", "DVDArchiv.Auto.Schauspieler",
                                       "DVDArchiv.Auto.Titel"};
    // The archive has eight nodes below its root, with Auto at position 5. MyDVDs goes in there
    // and moves Auto to 6, where the second separator then goes in; the order of the two inserts
    // matters.
    QStringList managed = archive;
    managed.insert(5, QStringLiteral("DVDArchiv.MyDVDs"));
    managed.insert(6, QStringLiteral("DVDArchiv.Seperator02"));
    // The five groups grow by two at the front, so Titel moves from 4 to 6 and Standort is put
    // before it. The result is the list of the video groups under the archive's name.
    QStringList managedGroups = archiveGroups;
    managedGroups.insert(0, QStringLiteral("DVDArchiv.Auto.Besitzstatus"));
    managedGroups.insert(1, QStringLiteral("DVDArchiv.Auto.Bewertung"));
    managedGroups.insert(6, QStringLiteral("DVDArchiv.Auto.Standort"));
    QTest::newRow("archive alone") << 0 << true << 0 << archive << archiveGroups;
    QTest::newRow("archive with my dvds") << 0 << true << 1 << managed << managedGroups;
    // The setting is a number, not a yes or no. The value 2 has to give the same tree as 0, so
    // only 1 may be taken as on.
    QTest::newRow("archive, another value counts as off")
        << 0 << true << 2 << archive << archiveGroups;
    // The two settings work apart from each other: MyDVDs and its separator are shown although the
    // archive is off, which empties only the automatic groups.
    QTest::newRow("archive switched off, my dvds") << 0 << false << 1 << managed << QStringList{};
}

void tst_TreeView::fixedTreesFollowTheModuleFlags()
{
    QFETCH(int, index);
    QFETCH(bool, active);
    QFETCH(int, myDVDs);
    QFETCH(QStringList, rootChildren);
    QFETCH(QStringList, groups);

    TreeFixture f;
    QVERIFY(f.open());
    // The flags are set before the build, as the tree decides while building whether to fill the
    // automatic folder.
    switch (index) {
    case 3:
        g_objUser->setAudioModuleIsActive(active);
        break;
    case 2:
        g_objUser->setVideoModuleIsActive(active);
        break;
    case 1:
        g_objUser->setCoverModuleIsActive(active);
        break;
    case 0:
        g_objUser->setDVDArchivIsActive(active);
        break;
    }
    g_objUser->setDVDArchivManagesDVDModule(quint8(myDVDs));
    // One filter in the public folder of the category under test, to show below that stored
    // filters do not depend on the module flags.
    QVERIFY(TreeFixture::addRow(Kategorie::keyOfIndex(index) + QStringLiteral(".Global.Shared"),
                                QStringLiteral("ID = 1")));
    ctl_TreeView *tree = f.build(index);
    // A clean build logs nothing (every criteria column is known).
    QCOMPARE(f.lastLogText(), QString());
    QTreeWidget *widget = tree->treeMedien(index);
    QCOMPARE(widget->topLevelItemCount(), 1);
    QTreeWidgetItem *root = widget->topLevelItem(0);
    QCOMPARE(TreeFixture::childKeys(root), rootChildren);
    const QString key = Kategorie::keyOfIndex(index);
    QCOMPARE(TreeFixture::childKeys(tree->node(index, key + QStringLiteral(".Auto"))), groups);
    // The filter folders are filled whatever the flags say.
    QCOMPARE(TreeFixture::childKeys(tree->node(index, key + QStringLiteral(".Global"))),
             QStringList{key.toUpper() + QStringLiteral(".GLOBAL.SHARED")});
    // After a build the root is selected and expanded, the rest collapsed.
    QCOMPARE(widget->currentItem(), root);
    QVERIFY(root->isExpanded());
    QVERIFY(!tree->node(index, key + QStringLiteral(".Auto"))->isExpanded());
    // The build selects the root by itself, and that selection must not reach the main window as
    // if the user had clicked.
    QVERIFY(f.events.isEmpty());

    // A second build gives the same fixed nodes in the same order.
    tree->ReInitTreeView(qint16(index), key);
    // Compares the order as well as the keys, so nodes doubled, lost or moved by ReInitTreeView
    // are found.
    QCOMPARE(TreeFixture::childKeys(tree->treeMedien(index)->topLevelItem(0)), rootChildren);
}

// Spot checks on fixed nodes: the shown text and the image key cannot be derived from the node's
// key. "Cover.Audio", for example, has the image "AudioCD", and "Video.SVideoCD" shows "Super
// Video-CD".
void tst_TreeView::fixedNodesTakeTheirTextImageAndTag()
{
    TreeFixture f;
    QVERIFY(f.open());
    ctl_TreeView *tree = f.build();
    struct Expect
    {
        int index;
        const char *key;
        const char *text;
        const char *image;
    };
    // A separator is a node too, with dashes as its text and an empty image key.
    const Expect expected[] = {{3, "Audio.OGG", "OGG", "Ogg"},
                               {3, "Audio.Auto", "Automatische Filter", "Filter_Auto"},
                               {3, "Audio.Seperator01", "-----------------------------------", ""},
                               {2, "Video", "Video", "Kino"},
                               {2, "Video.VideoCD", "Video-CD", "CD"},
                               {2, "Video.SVideoCD", "Super Video-CD", "SVCD"},
                               {1, "Cover.PSX", "PSX", "PlayStation"},
                               {1, "Cover.Audio", "Audio", "AudioCD"},
                               {0, "DVDArchiv.MyDVDs", "Meine DVDs", "MyDVDs"},
                               {0, "DVDArchiv.User", "Private Filter", "Filter_User"}};
    for (const Expect &e : expected) {
        QTreeWidgetItem *n = tree->node(e.index, QString::fromUtf8(e.key));
        // The key is given as the message because the loop would otherwise not tell which node is
        // missing.
        QVERIFY2(n, e.key);
        QCOMPARE(n->text(0), QString::fromUtf8(e.text));
        QCOMPARE(ctl_TreeView::imageOf(n), QString::fromUtf8(e.image));
    }
    // Stored Tags: the root's statement and a medium's criteria from the
    // rows; folders carry the folder marker.
    QVERIFY(tree->GetTreeMainNodeStatement(3, QStringLiteral("Audio"))
                .startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive));
    // The criteria name the column through VirtualColumnName, not by its plain name, so the test
    // builds its expected text with the same function.
    QCOMPARE(ctl_TreeView::tagOf(tree->node(3, QStringLiteral("Audio.MP3"))),
             VirtualColumnName(QStringLiteral("Medium"), QStringLiteral("Audio")) +
                 QStringLiteral(" = 'MP3'"));
    QCOMPARE(ctl_TreeView::tagOf(tree->node(3, QStringLiteral("Audio.Global"))),
             QStringLiteral("TAVLIN_FOLDER"));
    // The lookup is exact.
    QCOMPARE(tree->GetTreeMainNodeStatement(3, QStringLiteral("audio")), QString());
    // The row "Audio.LP" is shown in no tree.
    QVERIFY(!tree->node(3, QStringLiteral("Audio.LP")));
    QVERIFY(!tree->node(3, QStringLiteral("AUDIO.LP")));
}

// Rows are added out of order and mixed with ones that must not appear. Folders come first, then
// filters, both by name, and the content of a folder follows it directly in the list of keys.
void tst_TreeView::storedNodesAreListedFoldersFirst()
{
    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(TreeFixture::addRow(QStringLiteral("Video.Global.Zebra"), QStringLiteral("ID = 3")));
    QVERIFY(TreeFixture::addFolder(QStringLiteral("Video.Global.B Folder")));
    QVERIFY(TreeFixture::addRow(QStringLiteral("Video.Global.B Folder.Inner"),
                                QStringLiteral("ID = 2")));
    QVERIFY(TreeFixture::addFolder(QStringLiteral("Video.Global.A Folder")));
    QVERIFY(TreeFixture::addRow(QStringLiteral("Video.Global.A Folder.Inner"),
                                QStringLiteral("ID = 1")));
    // Two levels below without the folder between: not shown.
    QVERIFY(TreeFixture::addRow(QStringLiteral("Video.Global.Missing.Orphan"),
                                QStringLiteral("ID = 4")));
    // No criteria, or an icon that is no filter's: not shown.
    QVERIFY(TreeFixture::addRow(QStringLiteral("Video.Global.Null"), QVariant()));
    QVERIFY(TreeFixture::addRow(QStringLiteral("Video.Global.Plain"), QStringLiteral("ID = 5"),
                                QString()));
    // Prefixes are literal: "_" is no wildcard.
    QVERIFY(TreeFixture::addFolder(QStringLiteral("Video.Global.A_B")));
    // Were "_" read as a wildcard, this filter would turn up below the folder A_B, which has to
    // stay empty.
    QVERIFY(
        TreeFixture::addRow(QStringLiteral("Video.Global.AXB.Hidden"), QStringLiteral("ID = 6")));
    // Case twins: the second is left out, the rest of the folder is shown.
    QVERIFY(TreeFixture::addRow(QStringLiteral("Video.Global.twin"), QStringLiteral("ID = 7")));
    QVERIFY(TreeFixture::addRow(QStringLiteral("Video.Global.Twin"), QStringLiteral("ID = 8")));

    ctl_TreeView *tree = f.build(2);
    // Twelve rows give seven nodes: the three folders, the two Inner filters, one of the twins and
    // Zebra. "A Folder" comes before "A_B" and both before "B Folder".
    QCOMPARE(
        TreeFixture::allKeysBelow(tree->node(2, QStringLiteral("Video.Global"))),
        (QStringList{"VIDEO.GLOBAL.A FOLDER", "VIDEO.GLOBAL.A FOLDER.INNER", "VIDEO.GLOBAL.A_B",
                     "VIDEO.GLOBAL.B FOLDER", "VIDEO.GLOBAL.B FOLDER.INNER", "VIDEO.GLOBAL.TWIN",
                     "VIDEO.GLOBAL.ZEBRA"}));
    QTreeWidgetItem *folder = tree->node(2, QStringLiteral("VIDEO.GLOBAL.A FOLDER"));
    QCOMPARE(folder->text(0), QStringLiteral("A Folder"));
    QCOMPARE(ctl_TreeView::tagOf(folder), QStringLiteral("USER_FOLDER"));
    QCOMPARE(ctl_TreeView::tagOf(tree->node(2, QStringLiteral("VIDEO.GLOBAL.ZEBRA"))),
             QStringLiteral("ID = 3"));

    // The archive's title group shows the video tree's title filters; the
    // rating folders keep the order they were stored in.
    const QStringList videoTitles =
        TreeFixture::childKeys(tree->node(2, QStringLiteral("Video.Auto.Titel")));
    QVERIFY(!videoTitles.isEmpty());
    QCOMPARE(TreeFixture::childKeys(tree->node(0, QStringLiteral("DVDArchiv.Auto.Titel"))),
             videoTitles);
    // Sorted as text, "100 %" would come before "20 %" and could not be the last of the eleven.
    // The order of storing is the one that puts the percentages right.
    const QStringList ratings = TreeFixture::childKeys(
        tree->node(0, TreeNodeStore::upperKey(QStringLiteral("DVDArchiv.Auto.Bewertung.Film"))));
    QCOMPARE(ratings.size(), 11);
    QVERIFY(ratings.first().endsWith(QStringLiteral(".0 %")));
    QVERIFY(ratings.last().endsWith(QStringLiteral(".100 %")));
}

// The limit sets a least number of uses and not a strict number of nodes. With the uses sorted as
// 5, 5, 3, 3, 1, a limit of 3 ends at the first 3; Muse and Bach both have it, so four artists are
// shown.
void tst_TreeView::automaticNodesListTheMostUsedWithTies_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("artists");
    // Uses: Abba 5, Zappa 5, Muse 3, Bach 3, Cash 1, Dylan never.
    QTest::newRow("cut after the two most used") << 2 << QStringList{"Abba", "Zappa"};
    // The first place has 5 uses, which Zappa shares with Abba, so a limit of 1 gives two nodes.
    QTest::newRow("cut inside a tie keeps both") << 1 << QStringList{"Abba", "Zappa"};
    QTest::newRow("cut inside a later tie") << 3 << QStringList{"Abba", "Bach", "Muse", "Zappa"};
    QTest::newRow("as many as are used")
        << 5 << QStringList{"Abba", "Bach", "Cash", "Muse", "Zappa"};
    // Dylan has no entry and is left out even where the limit has room for him. The list is in
    // order of name, not of uses.
    QTest::newRow("above the count: used ones only")
        << 500 << QStringList{"Abba", "Bach", "Cash", "Muse", "Zappa"};
    QTest::newRow("limit 0") << 0 << QStringList{};
}

// Checks the texts below the artists' group in their order for one limit at a time.
void tst_TreeView::automaticNodesListTheMostUsedWithTies()
{
    QFETCH(int, limit);
    QFETCH(QStringList, artists);

    TreeFixture f;
    QVERIFY(f.open());
    // Neither by name nor by uses, so a correct list cannot come from the order of the inserts.
    const QList<QPair<QString, int>> uses = {{"Zappa", 5}, {"Muse", 3}, {"Abba", 5},
                                             {"Cash", 1},  {"Bach", 3}, {"Dylan", 0}};
    QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("DELETE FROM tblInterpret")));
    int id = 100;
    for (const auto &[name, count] : uses) {
        // The IDs are given by hand, from 101 on, since the entries refer to the artist by this
        // number.
        ++id;
        q.prepare(QStringLiteral("INSERT INTO tblInterpret (ID, Interpret) VALUES (?, ?)"));
        q.addBindValue(id);
        q.addBindValue(name);
        QVERIFY(q.exec());
        // One entry for each use; for Dylan, with a count of 0, the loop adds none.
        for (int i = 0; i < count; ++i) {
            q.prepare(
                QStringLiteral("INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES (?, ?)"));
            q.addBindValue(name);
            q.addBindValue(id);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
    }
    // Entries without an artist count for none.
    for (int i = 0; i < 9; ++i)
        QVERIFY(q.exec(QStringLiteral("INSERT INTO tblAudioMain (Liedtitel) VALUES ('x')")));
    // Has to be set before the build, which reads the limit as it counts.
    g_objUser->setAutoFilterAudioLimitCount(qint16(limit));
    ctl_TreeView *tree = f.build();
    QStringList shown;
    QTreeWidgetItem *group = tree->node(3, QStringLiteral("Audio.Auto.Interpret"));
    for (int i = 0; i < group->childCount(); ++i)
        shown << group->child(i)->text(0);
    QCOMPARE(shown, artists);
}

// A value from the database gives three things: the key, with upper case and "_" for a dot; the
// text as stored; and criteria with apostrophes doubled. They have to be kept apart, since only
// the criteria are SQL and only the key has to be free of dots.
void tst_TreeView::automaticNodesKeysTextsAndCriteria()
{
    TreeFixture f;
    QVERIFY(f.open());
    // The tables are emptied first, so that values the database already contains do not mix with
    // these. The film and its link give the actor a use, without which he might not be listed.
    QVERIFY(CommonFixture::exec(
        g_conMainDB, {"DELETE FROM tblAudioGenre",
                      "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Rock''n''Roll')",
                      "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Dr. Jazz')",
                      "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('')",
                      "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('blues')",
                      "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Blues')",
                      "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Dr_ Jazz')",
                      "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Straße')",
                      "DELETE FROM tblCDNr", "INSERT INTO tblCDNr (CDNr) VALUES ('10')",
                      "INSERT INTO tblCDNr (CDNr) VALUES ('B-Seite')",
                      "INSERT INTO tblCDNr (CDNr) VALUES ('9')", "DELETE FROM tblSchauspieler",
                      "INSERT INTO tblSchauspieler (ID, Schauspieler) VALUES (7, 'O''Toole')",
                      "INSERT INTO tblVideoMain (ID, Filmtitel) VALUES (1, 'Lawrence')",
                      "INSERT INTO tblVideoSchauspieler (IDVideo, IDSchauspieler) VALUES (1, 7)"}));
    ctl_TreeView *tree = f.build();
    const QString genre = VirtualColumnName(QStringLiteral("Genre"), QStringLiteral("Audio"));
    QTreeWidgetItem *group = tree->node(3, QStringLiteral("Audio.Auto.Genre"));
    QStringList got;
    for (int i = 0; i < group->childCount(); ++i) {
        QTreeWidgetItem *n = group->child(i);
        got << ctl_TreeView::keyOf(n) + QLatin1Char('|') + n->text(0) + QLatin1Char('|') +
                   ctl_TreeView::tagOf(n);
    }
    // By value; "." becomes "_" in the key only; "blues" and "Blues", and
    // "Dr. Jazz" and "Dr_ Jazz", share a key: the second is left out and
    // the group goes on; the key keeps the length of the text (ß).
    QCOMPARE(got,
             (QStringList{QStringLiteral("AUDIO.AUTO.GENRE.||") + genre + QStringLiteral(" = ''"),
                          QStringLiteral("AUDIO.AUTO.GENRE.BLUES|blues|") + genre +
                              QStringLiteral(" = 'blues'"),
                          QStringLiteral("AUDIO.AUTO.GENRE.DR_ JAZZ|Dr. Jazz|") + genre +
                              QStringLiteral(" = 'Dr. Jazz'"),
                          QStringLiteral("AUDIO.AUTO.GENRE.ROCK'N'ROLL|Rock'n'Roll|") + genre +
                              QStringLiteral(" = 'Rock''n''Roll'"),
                          QStringLiteral("AUDIO.AUTO.GENRE.STRAßE|Straße|") + genre +
                              QStringLiteral(" = 'Straße'")}));
    // A build without clashes logs nothing, as another test checks. The two values left out here
    // account for at least two entries.
    QCOMPARE(f.logEntries() >= 2, true);

    // CD numbers: numbers first in numeric order (German layout).
    QStringList numbers;
    QTreeWidgetItem *cds = tree->node(3, QStringLiteral("Audio.Auto.CDNr"));
    for (int i = 0; i < cds->childCount(); ++i)
        numbers << cds->child(i)->text(0);
    // As text "10" would come before "9". Values that are no numbers follow after the numbers.
    QCOMPARE(numbers, (QStringList{"9", "10", "B-Seite"}));

    // Actors: criteria from the template, apostrophe doubled.
    QTreeWidgetItem *actor = tree->node(2, QStringLiteral("VIDEO.AUTO.SCHAUSPIELER.O'TOOLE"));
    QVERIFY(actor);
    QCOMPARE(ctl_TreeView::tagOf(actor),
             QStringLiteral("ID IN (SELECT IDVideo AS [ID] FROM tblVideoSchauspieler WHERE "
                            "IDSchauspieler IN (SELECT ID FROM tblSchauspieler WHERE "
                            "Schauspieler = 'O''Toole'))"));
}

// The expected tree is not written down: it is the one a new control builds after the same
// changes. The two flags add whether nodes were reused, which the dump cannot show.
void tst_TreeView::rebuiltTreeEqualsANewOne_data()
{
    QTest::addColumn<QStringList>("changes");
    // Whether the CD numbers' group keeps the nodes it had: not when the
    // rows gained a value that is no text.
    QTest::addColumn<bool>("cdNodesKept");
    // Whether the most used artists were counted on from the rebuild
    // before (their nodes kept): only while entries were only added.
    QTest::addColumn<bool>("artistNodesKept");
    // Before: genres Blues, Dr. Jazz, Rock; CD numbers 9, 10, B-Seite;
    // artists Abba (2 entries), Bach (1), Cash (1); limit 2.
    QTest::newRow("nothing changed") << QStringList{} << true << true;
    QTest::newRow("new values between, before and after the others")
        << QStringList{"INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Pop')",
                       "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Ambient')",
                       "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Ärger')",
                       "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Zydeco')",
                       "INSERT INTO tblCDNr (CDNr) VALUES ('9,5')",
                       "INSERT INTO tblCDNr (CDNr) VALUES ('100')",
                       "INSERT INTO tblCDNr (CDNr) VALUES ('A-Seite')",
                       "INSERT INTO tblCDNr (CDNr) VALUES ('1')",
                       "INSERT INTO tblAudioStandort (Standort) VALUES ('Keller')",
                       "INSERT INTO tblFSK (FSK) VALUES ('ab 18'), ('ab 0')"}
        << true << true;
    // "ROCK" meets the key of "Rock", and "Dr_ Jazz" that of "Dr. Jazz", so these two may not add
    // nodes. "Dr, Jazz" has a key of its own and has to be put in beside them.
    QTest::newRow("value differing from a shown one in case or by '_'")
        << QStringList{"INSERT INTO tblAudioGenre (AudioGenre) VALUES ('ROCK')",
                       "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Dr_ Jazz')",
                       "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Dr, Jazz')"}
        << true << true;
    // Both values have the same key and only one can be shown. Which one depends on the sorting,
    // not on the order they were stored in, so the rebuild may not simply keep the node it had.
    QTest::newRow("value that sorts before a shown one of the same key")
        << QStringList{"DELETE FROM tblAudioGenre WHERE AudioGenre = 'Dr. Jazz'",
                       "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Dr_ Jazz')",
                       "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Dr. Jazz')"}
        << true << true;
    QTest::newRow("values gone")
        << QStringList{"DELETE FROM tblAudioGenre WHERE AudioGenre = 'Blues'",
                       "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Soul')",
                       "DELETE FROM tblCDNr WHERE CDNr = '9'"}
        << false << true;
    QTest::newRow("a number and a NULL among the values")
        << QStringList{"INSERT INTO tblAudioGenre (AudioGenre) VALUES (12)",
                       "INSERT INTO tblCDNr (CDNr) VALUES (NULL)",
                       "INSERT INTO tblCDNr (CDNr) VALUES (3)"}
        << false << true;
    // Afterwards Dylan has 3 uses, Abba and Cash 2 each, and Bach 1. The second place now has 2
    // uses, so Bach drops out while Abba's node has to stay the same item.
    QTest::newRow("new entries change the most used artists")
        << QStringList{"INSERT INTO tblInterpret (ID, Interpret) VALUES (204, 'Dylan')",
                       "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('a', 204)",
                       "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('b', 204)",
                       "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('c', 204)",
                       "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('d', 203)"}
        << true << true;
    // Zappa reaches 2 uses like Abba. The second place rises from 1 to 2 uses, and Bach and Cash,
    // with 1 each, are gone.
    QTest::newRow("a new artist ties into the most used, two drop out")
        << QStringList{"INSERT INTO tblInterpret (ID, Interpret) VALUES (205, 'Zappa')",
                       "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('a', 205)",
                       "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('b', 205)"}
        << true << true;
    // Artist 206 gets his name after his entries, and 207 never gets one. A count carried on from
    // the last rebuild has to treat such IDs just as a fresh count does.
    QTest::newRow("entries name an artist whose row comes later, and one with none")
        << QStringList{"INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('a', 206)",
                       "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('b', 206)",
                       "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('c', 206)",
                       "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('d', 207)",
                       "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('e', 207)",
                       "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('f', 207)",
                       "INSERT INTO tblInterpret (ID, Interpret) VALUES (206, 'Queen')"}
        << true << true;
    // Cash goes from 1 use to 3 and Abba from 2 to none. The number of entries and their IDs stay
    // the same, so looking for new entries alone would miss this.
    QTest::newRow("older entries change their artist")
        << QStringList{"UPDATE tblAudioMain SET nInterpret = 203 WHERE Liedtitel IN ('e', 'f')"}
        << true << false;
    // Bach loses his only use. A count that only adds cannot go down, so the artists have to be
    // counted afresh and Abba's node is made anew.
    QTest::newRow("an older entry goes")
        << QStringList{"DELETE FROM tblAudioMain WHERE Liedtitel = 'g'"} << true << false;
    // The entries are untouched and the counts still right, but the name behind one of them is
    // not.
    QTest::newRow("an artist's name changes in place")
        << QStringList{"UPDATE tblInterpret SET Interpret = 'Zebra' WHERE ID = 201"} << true
        << false;
    // The update concerns an entry that was itself added since the last build. It was not yet part
    // of the counts, so carrying them on stays correct: Abba 3, Bach 2, Cash 1.
    QTest::newRow("new entries, and one of them changes its artist")
        << QStringList{"INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('x', 202)",
                       "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('y', 202)",
                       "UPDATE tblAudioMain SET nInterpret = 201 WHERE Liedtitel = 'y'"}
        << true << true;
    // The same change as above made from outside. SQLite's change counters and update hooks for a
    // connection report only its own writes, so the tree cannot rely on them alone.
    QTest::newRow("older entries change their artist through another connection")
        << QStringList{"other: UPDATE tblAudioMain SET nInterpret = 203 WHERE Liedtitel IN "
                       "('e', 'f')"}
        << true << false;
    // The actors are in the video tree and counted through the table of links, which is why the
    // test rebuilds and dumps that tree as well.
    QTest::newRow("actors gain links")
        << QStringList{"INSERT INTO tblSchauspieler (ID, Schauspieler) VALUES (301, 'Garbo')",
                       "INSERT INTO tblVideoSchauspieler (IDVideo, IDSchauspieler) VALUES (1, 301)"}
        << true << true;
}

// Builds a tree, marks two nodes, applies the changes, rebuilds, and compares the result with a
// new control on the same database. A second rebuild then has to give the same once more.
void tst_TreeView::rebuiltTreeEqualsANewOne()
{
    QFETCH(QStringList, changes);
    QFETCH(bool, cdNodesKept);
    QFETCH(bool, artistNodesKept);

    TreeFixture f;
    QVERIFY(f.open());
    g_objUser->setAutoFilterAudioLimitCount(2);
    QVERIFY(CommonFixture::exec(
        g_conMainDB,
        {"DELETE FROM tblAudioGenre", "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Rock')",
         "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Dr. Jazz')",
         "INSERT INTO tblAudioGenre (AudioGenre) VALUES ('Blues')", "DELETE FROM tblCDNr",
         "INSERT INTO tblCDNr (CDNr) VALUES ('10')",
         "INSERT INTO tblCDNr (CDNr) VALUES ('B-Seite')", "INSERT INTO tblCDNr (CDNr) VALUES ('9')",
         "DELETE FROM tblInterpret",
         "INSERT INTO tblInterpret (ID, Interpret) VALUES (201, 'Abba')",
         "INSERT INTO tblInterpret (ID, Interpret) VALUES (202, 'Bach')",
         "INSERT INTO tblInterpret (ID, Interpret) VALUES (203, 'Cash')",
         "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('e', 201)",
         "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('f', 201)",
         "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('g', 202)",
         "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('h', 203)"}));
    ctl_TreeView *tree = f.build();
    // The user had opened a group and chosen a node before.
    tree->node(3, QStringLiteral("Audio.Auto.Genre"))->setExpanded(true);
    tree->SelectTreeNode(3, QStringLiteral("AUDIO.AUTO.GENRE.ROCK"));
    // A mark on a node of a value that stays tells whether the rebuild
    // kept the node or made it anew.
    const QString nine = QStringLiteral("AUDIO.AUTO.CDNR.9");
    // A role used by this test alone. Data on an item lives as long as the item, so a mark still
    // found later proves that the item itself was kept.
    constexpr int Seen = Qt::UserRole + 50;
    tree->node(3, nine)->setData(0, Seen, true);
    const QString abba = QStringLiteral("AUDIO.AUTO.INTERPRET.ABBA");
    tree->node(3, abba)->setData(0, Seen, true);
    // "other: " changes go through a connection of their own.
    QStringList own;
    QStringList other;
    // The prefix "other: " has seven characters, which mid(7) cuts off. The tree's own connection
    // gets its changes first, then the other one.
    for (const QString &change : std::as_const(changes)) {
        if (change.startsWith(QStringLiteral("other: ")))
            other << change.mid(7);
        else
            own << change;
    }
    QVERIFY(CommonFixture::exec(g_conMainDB, own));
    if (!other.isEmpty()) {
        ErrPair err;
        // The connection's database name is a file URL; the second connection is opened by plain
        // path.
        const QString file = QUrl(QSqlDatabase::database(g_conMainDB).databaseName()).toLocalFile();
        QVERIFY(DbFiles::openConnection(QStringLiteral("other"), file, DbFiles::Kind::Main, err));
        QVERIFY(CommonFixture::exec(QStringLiteral("other"), other));
        // Closed before the rebuild, so that the tree meets the change as finished work and no
        // open connection beside it.
        DbFiles::closeConnection(QStringLiteral("other"));
    }
    tree->ReInitTreeView(3, QStringLiteral("Audio"));
    tree->ReInitTreeView(2, QStringLiteral("Video"));
    // Where the value is gone, as in the row that deletes CD number 9, there is no node to look at
    // and the flag is not compared. The same holds below for rows that push Abba out.
    if (QTreeWidgetItem *kept = tree->node(3, nine)) {
        QCOMPARE(kept->data(0, Seen).toBool(), cdNodesKept);
        // The mark is taken off again, so the kept item has nothing left from the test.
        kept->setData(0, Seen, QVariant());
    }
    if (QTreeWidgetItem *kept = tree->node(3, abba)) {
        QCOMPARE(kept->data(0, Seen).toBool(), artistNodesKept);
        kept->setData(0, Seen, QVariant());
    }
    const QStringList rebuilt = treeDump(tree, 3) + treeDump(tree, 2);

    // Built after the changes, so it has no earlier nodes or counts to carry on from.
    ctl_TreeView fresh;
    ErrPair err;
    QVERIFY(fresh.Init(err));
    // The rebuilt trees have their roots selected; the same is done here, because the current node
    // is part of the dump.
    fresh.SelectTreeNode(3, QStringLiteral("Audio"));
    fresh.SelectTreeNode(2, QStringLiteral("Video"));
    QCOMPARE(rebuilt, treeDump(&fresh, 3) + treeDump(&fresh, 2));
    // A second rebuild without changes keeps that.
    tree->ReInitTreeView(3, QStringLiteral("Audio"));
    tree->ReInitTreeView(2, QStringLiteral("Video"));
    QCOMPARE(treeDump(tree, 3) + treeDump(tree, 2), rebuilt);
}

// Another program moves an entry to another artist while the tree counts
// the most used artists, just after the counts were read: the rebuilds
// after it show what a fresh tree shows, not the counts of before.
void tst_TreeView::countedGroupSeesAChangeMadeWhileCounting()
{
    TreeFixture f;
    QVERIFY(f.open());
    g_objUser->setAutoFilterAudioLimitCount(2);
    QVERIFY(CommonFixture::exec(
        g_conMainDB,
        {"DELETE FROM tblInterpret",
         "INSERT INTO tblInterpret (ID, Interpret) VALUES (201, 'Alpha')",
         "INSERT INTO tblInterpret (ID, Interpret) VALUES (202, 'Beta')",
         "INSERT INTO tblInterpret (ID, Interpret) VALUES (203, 'Gamma')",
         "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('a1', 201)",
         "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('a2', 201)",
         "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('a3', 201)",
         "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('b1', 202)",
         "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('b2', 202)",
         "INSERT INTO tblAudioMain (Liedtitel, nInterpret) VALUES ('g1', 203)"}));
    const QString file = QUrl(QSqlDatabase::database(g_conMainDB).databaseName()).toLocalFile();
    // The other program: a connection of its own that does not wait for
    // locks.
    struct Other
    {
        sqlite3 *db = nullptr;
        bool counted = false; // the artists' counts were read
        bool tried = false;   // the change was tried after them
        bool done = false;    // and went through then
        ~Other() { sqlite3_close(db); }
    } other;
    // Without a busy timeout a locked database answers at once. That is needed, as the change runs
    // inside the callback on the tree's own thread: waiting for the tree's lock there would mean
    // waiting for itself.
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &other.db,
                             SQLITE_OPEN_READWRITE, nullptr),
             SQLITE_OK);
    const char *change = "UPDATE tblAudioMain SET nInterpret = 203 WHERE Liedtitel = 'a3'";
    // The change is made when the tree's connection asks its next statement
    // after the artists' counts.
    const auto onStatement = [](unsigned, void *context, void *statement, void *) -> int {
        auto *o = static_cast<Other *>(context);
        const QByteArray sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
        // This is the counting statement just starting; its rows are not read yet, so the change
        // waits for the statement after it.
        if (sql.contains("GROUP BY nInterpret")) {
            o->counted = true;
        } else if (o->counted && !o->tried) {
            // Set before the attempt and whatever its result, so the change is tried once. The
            // update runs on the other connection, which has no trace, and does not lead back into
            // this callback.
            o->tried = true;
            o->done = sqlite3_exec(o->db, "UPDATE tblAudioMain SET nInterpret = 203 WHERE "
                                          "Liedtitel = 'a3'",
                                   nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        return 0;
    };
    sqlite3 *treeDb = SqliteLayer::handle(QSqlDatabase::database(g_conMainDB));
    // Without the driver's own handle the trace could not be set and the test would prove nothing.
    QVERIFY(treeDb);
    sqlite3_trace_v2(treeDb, SQLITE_TRACE_STMT, onStatement, &other);
    ctl_TreeView *tree = f.build();
    // The trace goes as soon as the build is over. It points to "other", which is destroyed before
    // the fixture that was declared ahead of it.
    sqlite3_trace_v2(treeDb, 0, nullptr, nullptr);
    // If the counting statement were ever worded differently, the callback would not recognize it;
    // this line then fails, so the test cannot pass without having made its change.
    QVERIFY(other.tried);
    // The tree may hold its reading then; the change comes right after.
    if (!other.done)
        QCOMPARE(sqlite3_exec(other.db, change, nullptr, nullptr, nullptr), SQLITE_OK);

    // Gives the shown artists in order; a missing group gives an empty list, which then fails the
    // comparison instead of following a null pointer.
    const auto artists = [](ctl_TreeView *t) {
        QStringList names;
        QTreeWidgetItem *group = t->node(3, QStringLiteral("Audio.Auto.Interpret"));
        for (int i = 0; group && i < group->childCount(); ++i)
            names << group->child(i)->text(0);
        return names;
    };
    ctl_TreeView fresh;
    ErrPair err;
    QVERIFY(fresh.Init(err));
    fresh.SelectTreeNode(3, QStringLiteral("Audio"));
    // Written out once, so that the rebuilt tree is not merely compared with a fresh one that
    // might be wrong in the same way.
    QCOMPARE(artists(&fresh), (QStringList{"Alpha", "Beta", "Gamma"}));
    // The first rebuild meets counts taken around the change, the second those noted by the first.
    // Neither may fall back to Alpha and Beta alone.
    for (int rebuild = 1; rebuild <= 2; ++rebuild) {
        tree->ReInitTreeView(3, QStringLiteral("Audio"));
        QCOMPARE(artists(tree), artists(&fresh));
    }
}

// Selects nodes by key in several spellings, then looks at criteria set from outside and at which
// tree is shown.
void tst_TreeView::selectTreeNodeFindsKeysInEitherCase()
{
    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(
        TreeFixture::addRow(QStringLiteral("Audio.User.Rock"), QStringLiteral("Genre = 'Rock'")));
    ctl_TreeView *tree = f.build();

    // A stored node by its name in lower case: first try.
    tree->SelectTreeNode(3, QStringLiteral("audio.user.rock"));
    QCOMPARE(f.events.size(), 1);
    QVERIFY(f.events.last().endsWith(QStringLiteral("|") + Rock));
    // A fixed node as written: second try.
    tree->SelectTreeNode(3, QStringLiteral("Audio.MP3"));
    QCOMPARE(f.events.size(), 2);
    QVERIFY(f.events.last().endsWith(QStringLiteral("|Audio.MP3")));
    // A key in neither form: logged, selection kept, nothing raised.
    const int logged = f.logEntries();
    tree->SelectTreeNode(3, QStringLiteral("Audio.Nowhere"));
    QCOMPARE(f.events.size(), 2);
    QCOMPARE(f.logEntries(), logged + 1);
    QCOMPARE(ctl_TreeView::keyOf(tree->treeMedien(3)->currentItem()), QStringLiteral("Audio.MP3"));

    // New criteria for the private folder are applied even when it was the
    // node handled last.
    tree->SelectTreeNode(3, QStringLiteral("Audio.User"));
    f.events.clear();
    // In SQL a comparison with NULL is never true, so these criteria match no row; here they serve
    // just as a text that can be recognized. Selecting the same node twice normally raises
    // nothing, but new criteria have to get through.
    tree->SetTreeNodeStatement(3, QStringLiteral("Audio.User"), QStringLiteral("ID <> NULL"));
    tree->SelectTreeNode(3, QStringLiteral("Audio.User"));
    QCOMPARE(f.events, QStringList{QStringLiteral("3|0||ID <> NULL|Audio.User")});
    QCOMPARE(tree->GetCurrentTreeNodeSQLFilter(3), QStringLiteral("ID <> NULL"));
    // ... or those stored for it.
    QVERIFY(CommonFixture::exec(g_conUserDB, {"UPDATE tblTreeMedien SET NodeFilter = 'ID = 9' "
                                              "WHERE NodeName = 'Audio.User'"}));
    // With the last argument true the criteria come from the node's row and not from the text
    // given, which is empty here. The row was changed behind the tree's back just before, so the
    // value has to be read now.
    tree->SetTreeNodeStatement(3, QStringLiteral("Audio.User"), QString(), true);
    QCOMPARE(tree->GetCurrentTreeNodeSQLFilter(3), QStringLiteral("ID = 9"));

    // Showing another tree empties the clipboard.
    tree->SelectTreeNode(3, Rock);
    tree->mnuTreeCopy_Click();
    QCOMPARE(tree->clipboard().mode, 1);
    tree->ShowTreeView(2);
    QCOMPARE(tree->clipboard().mode, 0);
    // isVisibleTo asks whether the tree would be seen if the control were, so the test works
    // without showing the control.
    QVERIFY(tree->treeMedien(2)->isVisibleTo(tree));
    QVERIFY(!tree->treeMedien(3)->isVisibleTo(tree));
    // The arguments after the index are enabled and visible. They act separately: the tree is
    // first greyed but shown, then enabled but hidden.
    tree->treeMedienEnabled(2, false, true);
    QVERIFY(!tree->treeMedien(2)->isEnabled());
    QVERIFY(tree->treeMedien(2)->isVisibleTo(tree));
    tree->treeMedienEnabled(2, true, false);
    QVERIFY(!tree->treeMedien(2)->isVisibleTo(tree));
    // Another category's tree is not shown over the current one.
    tree->treeMedienEnabled(2, true, true);
    tree->treeMedienEnabled(3, true, true);
    QVERIFY(tree->treeMedien(2)->isVisibleTo(tree));
    QVERIFY(!tree->treeMedien(3)->isVisibleTo(tree));
}

// "folder" is where a new filter would be stored if the given node were selected. Nodes that
// cannot take filters, such as formats, separators and the automatic area, lead to the category's
// private folder.
void tst_TreeView::folderForANewFilter_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("folder");
    QTest::newRow("root") << 3 << "Audio"
                          << "Audio.User";
    QTest::newRow("separator") << 3 << "Audio.Seperator01"
                               << "Audio.User";
    QTest::newRow("fixed filter") << 3 << "Audio.MP3"
                                  << "Audio.User";
    QTest::newRow("duplicates") << 3 << "Audio.Dubletten"
                                << "Audio.User";
    QTest::newRow("public folder") << 3 << "Audio.Global"
                                   << "Audio.Global";
    QTest::newRow("private folder") << 3 << "Audio.User"
                                    << "Audio.User";
    QTest::newRow("user folder") << 3 << "AUDIO.USER.A"
                                 << "AUDIO.USER.A";
    // The filter's own folder is the answer, one level up. Stored folders come back with their key
    // in upper case, fixed ones such as "Audio.Global" in the row below as written.
    QTest::newRow("filter in a user folder") << 3 << "AUDIO.USER.A.X"
                                             << "AUDIO.USER.A";
    QTest::newRow("filter in the public folder") << 3 << "AUDIO.GLOBAL.Y"
                                                 << "Audio.Global";
    // The automatic area shows only what the program stores there.
    QTest::newRow("automatic folder") << 3 << "Audio.Auto"
                                      << "Audio.User";
    QTest::newRow("automatic group") << 3 << "Audio.Auto.Genre"
                                     << "Audio.User";
    QTest::newRow("automatic node") << 3 << "AUDIO.AUTO.GENRE.ROCK"
                                    << "Audio.User";
    QTest::newRow("stored automatic filter") << 3 << "AUDIO.AUTO.TITEL.A"
                                             << "Audio.User";
    // The node is borrowed from the video tree and its key begins with VIDEO. The category has to
    // come from the tree's index, or the new filter would end up in the video tree.
    QTest::newRow("archive title filter") << 0 << "VIDEO.AUTO.TITEL.B"
                                          << "DVDArchiv.User";
}

// The rows give the table its nodes: a folder with a filter, a public filter and one genre. The
// title filters come with the database and are not added here.
void tst_TreeView::folderForANewFilter()
{
    QFETCH(int, index);
    QFETCH(QString, selected);
    QFETCH(QString, folder);

    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(CommonFixture::exec(g_conMainDB, {"DELETE FROM tblAudioGenre",
                                              "INSERT INTO tblAudioGenre (AudioGenre) VALUES "
                                              "('Rock')"}));
    QVERIFY(TreeFixture::addFolder(QStringLiteral("Audio.User.A")));
    QVERIFY(TreeFixture::addRow(QStringLiteral("Audio.User.A.X"), QStringLiteral("ID = 1")));
    QVERIFY(TreeFixture::addRow(QStringLiteral("Audio.Global.Y"), QStringLiteral("ID = 2")));
    ctl_TreeView *tree = f.build(index);
    QTreeWidgetItem *n = tree->node(index, selected);
    QVERIFY2(n, qPrintable(selected));
    // Set on the widget directly, because the function reads the current item; no key lookup has
    // to work for this.
    tree->treeMedien(index)->setCurrentItem(n);
    QCOMPARE(tree->GetCurrentTreeNodeFolderName(qint16(index)), folder);
}

// Each letter in "enabled" is one menu entry in the order given below. An empty "renameCaption"
// means that the caption is not compared.
void tst_TreeView::contextMenuByNodeKind_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("clipboard");
    QTest::addColumn<bool>("opens");
    // Enabled (y) or not (n): new filter, new folder, refresh, cut, copy,
    // paste, edit, rename, delete.
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("renameCaption");

    // A filled clipboard alone does not allow pasting: the root takes no stored nodes, so the
    // sixth letter stays "n". New filter is open, since it goes to the private folder.
    QTest::newRow("root, clipboard filled") << 3 << "Audio" << true << true << "ynynnnnnn"
                                            << "Filter &umbenennen";
    // Differs from the audio root in the third letter: the automatic filters of the cover tree
    // cannot be refreshed.
    QTest::newRow("cover root") << 1 << "Cover" << false << true << "ynnnnnnnn"
                                << "Filter &umbenennen";
    QTest::newRow("fixed filter") << 3 << "Audio.MP3" << true << true << "ynynnnnnn"
                                  << "Filter &umbenennen";
    // The fixed folder can be pasted into and get new folders, but it cannot be cut, copied,
    // renamed or deleted itself. The next row differs in the paste entry alone.
    QTest::newRow("private folder, clipboard filled")
        << 3 << "Audio.User" << true << true << "yyynnynnn"
        << "Filter &umbenennen";
    QTest::newRow("private folder, clipboard empty")
        << 3 << "Audio.User" << false << true << "yyynnnnnn"
        << "Filter &umbenennen";
    // A folder the user made allows everything except editing, which belongs to filters. The
    // caption changes to "Ordner" to match.
    QTest::newRow("user folder") << 3 << "AUDIO.USER.A" << true << true << "yyyyyynyy"
                                 << "Ordner &umbenennen";
    // Everything but paste, for which the clipboard is empty here.
    QTest::newRow("stored filter") << 3 << "AUDIO.USER.A.X" << false << true << "yyyyynyyy"
                                   << "Filter &umbenennen";
    // Nothing can be stored among automatic nodes, so refreshing is the one entry left.
    QTest::newRow("automatic group") << 3 << "Audio.Auto.Genre" << true << true << "nnynnnnnn"
                                     << "";
    // Here refreshing is not offered either. With no entry left to choose, the menu does not open
    // at all.
    QTest::newRow("cover automatic group") << 1 << "Cover.Auto.Coverstatus" << false << false << ""
                                           << "";
    QTest::newRow("separator") << 3 << "Audio.Seperator01" << false << false << ""
                               << "";
}

// Fills the clipboard if asked, selects the node, and calls the handler for the mouse button
// directly. The states are read while the menu is open, since opening it is what sets them.
void tst_TreeView::contextMenuByNodeKind()
{
    QFETCH(int, index);
    QFETCH(QString, selected);
    QFETCH(bool, clipboard);
    QFETCH(bool, opens);
    QFETCH(QString, enabled);
    QFETCH(QString, renameCaption);

    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(TreeFixture::addFolder(QStringLiteral("Audio.User.A")));
    QVERIFY(TreeFixture::addRow(QStringLiteral("Audio.User.A.X"), QStringLiteral("ID = 1")));
    QVERIFY(TreeFixture::addRow(QStringLiteral("Audio.User.B"), QStringLiteral("ID = 2")));
    QVERIFY(TreeFixture::addRow(QStringLiteral("Cover.User.C"), QStringLiteral("ID = 2")));
    ctl_TreeView *tree = f.build(index);
    // The copied filter is not one of the nodes under test, so the clipboard does not depend on
    // the selection made afterwards.
    if (clipboard) {
        tree->SelectTreeNode(qint16(index), index == 3 ? QStringLiteral("AUDIO.USER.B")
                                                       : QStringLiteral("COVER.USER.C"));
        tree->mnuTreeCopy_Click();
    }
    tree->treeMedien(index)->setCurrentItem(tree->node(index, selected));
    tree->treeMedien_MouseUp(Qt::RightButton, QPoint(10, 10));
    QMenu *menu = tree->mnuTree();
    QCOMPARE(menu->isVisible(), opens);
    // For nodes without a menu the test ends here. What follows runs only where the menu opens.
    if (!opens)
        return;
    QString states;
    for (const char *name :
         {"mnuTreeNewFilter", "mnuTreeCreateFolder", "mnuTreeUpdateAutoFilter", "mnuTreeCut",
          "mnuTreeCopy", "mnuTreePaste", "mnuTreeEdit", "mnuTreeRename", "mnuTreeDelete"})
        states += tree->menuEntry(name)->isEnabled() ? QLatin1Char('y') : QLatin1Char('n');
    // Hidden before the comparisons, which would leave the function on failure with the menu still
    // open; the left button then also starts from a closed menu.
    menu->hide();
    QCOMPARE(states, enabled);
    if (!renameCaption.isEmpty())
        QCOMPARE(tree->menuEntry("mnuTreeRename")->text(), renameCaption);
    // Only the right button opens it.
    tree->treeMedien_MouseUp(Qt::LeftButton, QPoint(10, 10));
    QVERIFY(!menu->isVisible());

    // A right click on another node opens the menu of the selected one and
    // leaves the selection (and the criteria in force) as they were.
    QTreeWidget *widget = tree->treeMedien(index);
    widget->resize(400, 2000);
    widget->show();
    QTreeWidgetItem *root = widget->topLevelItem(0);
    // A real click on the root this time. Qt would normally make the clicked item current, and the
    // control has to prevent that for the right button.
    QTest::mouseClick(widget->viewport(), Qt::RightButton, {},
                      widget->visualItemRect(root).center());
    QCOMPARE(widget->currentItem(), tree->node(index, selected));
    QCOMPARE(menu->isVisible(), opens);
    menu->hide();
}

// The fixed nodes come from the program and only their Tags from the table, so the trees can still
// be shown without it.
void tst_TreeView::missingTableLeavesTagsEmpty()
{
    TreeFixture f;
    QVERIFY(f.open());
    QVERIFY(CommonFixture::exec(g_conMainDB, {"DROP TABLE tblTreeMedien"}));
    QVERIFY(CommonFixture::exec(g_conUserDB, {"DROP TABLE tblTreeMedien"}));
    // Built directly and not through the fixture, so that the result of Init can be checked.
    ctl_TreeView tree;
    ErrPair err;
    // Failed reads are logged and leave Tags and folders empty; the build
    // goes on.
    QVERIFY(tree.Init(err));
    // The node exists while its Tag is empty, which makes a later click on it raise no statement
    // that could not be run.
    QCOMPARE(ctl_TreeView::tagOf(tree.node(3, QStringLiteral("Audio"))), QString());
    QCOMPARE(tree.node(3, QStringLiteral("Audio.User"))->childCount(), 0);
    QVERIFY(tree.node(0, QStringLiteral("DVDArchiv.User")));
    QVERIFY(f.logEntries() > 0);
}

// The number and both ends of the list are fixed, so an image added, lost or moved is noticed.
// Drawing each icon finds keys without a usable picture, which an icon object alone would not
// reveal.
void tst_TreeView::iconsForEveryImageKey()
{
    const QStringList keys = ctl_TreeView::imageKeys();
    QCOMPARE(keys.size(), 77);
    QCOMPARE(keys.first(), QStringLiteral("Tavlin"));
    QCOMPARE(keys.last(), QStringLiteral("LP"));
    for (const QString &key : keys)
        QVERIFY2(!ctl_TreeView::imageIcon(key).pixmap(16, 16).isNull(), qPrintable(key));
}

// Sets up a program folder of its own in the fixture's temporary folder, starts the language
// tables from it, and compares captions of the menu and the tree.
void tst_TreeView::englishStorages()
{
    // The storages the build writes from the language tables, chosen by an
    // English "Language.ini".
    TreeFixture f;
    QVERIFY(f.open());
    const QString program = f.dir.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(program));
    // The macro is a string literal, so it joins with the path after it while compiling.
    const QString built = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin");
    QFile ini(built + QStringLiteral("/Language.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QFile english(program + QStringLiteral("/Language.ini"));
    QVERIFY(english.open(QIODevice::WriteOnly));
    // Every "_DE" in the file becomes "_EN", which points the entries to the English storages. The
    // built file itself stays as it is.
    english.write(ini.readAll().replace("_DE", "_EN"));
    // Closing writes out what is still buffered; the language tables are read from this file soon
    // after.
    english.close();
    QVERIFY(
        QFile::link(built + QStringLiteral("/Language"), program + QStringLiteral("/Language")));
    // The folder has to be set before InitTessaly, which loads the language from it, and both
    // before the build, as the captions are taken while the tree is built.
    AppFolders::setProgramFolder(program);
    modTessaly::InitTessaly();

    ctl_TreeView *tree = f.build();
    QCOMPARE(tree->menuEntry("mnuTreeNewFilter")->text(), QStringLiteral("New &filter"));
    QCOMPARE(tree->menuEntry("mnuTreeUpdateAutoFilter")->text(),
             QStringLiteral("&Refresh automatic filters"));
    QCOMPARE(tree->node(3, QStringLiteral("Audio.Auto"))->text(0),
             QStringLiteral("Automatic filters"));
    QCOMPARE(tree->node(3, QStringLiteral("Audio.Auto.Interpret"))->text(0),
             QStringLiteral("Artists"));
    QCOMPARE(tree->node(0, QStringLiteral("DVDArchiv.MyDVDs"))->text(0), QStringLiteral("My DVDs"));
    QCOMPARE(tree->node(2, QStringLiteral("Video.Global"))->text(0),
             QStringLiteral("Public filters"));
    // Format nodes keep their names.
    QCOMPARE(tree->node(2, QStringLiteral("Video.SVideoCD"))->text(0),
             QStringLiteral("Super Video-CD"));
    // The rename caption depends on the node the menu is opened for, so the menu is opened on a
    // real selection before its text is read.
    tree->SelectTreeNode(3, QStringLiteral("Audio.User"));
    tree->treeMedien_MouseUp(Qt::RightButton, QPoint(5, 5));
    QCOMPARE(tree->menuEntry("mnuTreeRename")->text(), QStringLiteral("Re&name filter"));
    tree->mnuTree()->hide();

    // The tree goes first, while the language tables it took its texts from are still there. The
    // program folder counts for the whole process and is set back last.
    f.tree.reset();
    modTessaly::TerminateTessaly();
    AppFolders::setProgramFolder(QString());
}

QTEST_MAIN(tst_TreeView)
#include "tst_treeview.moc"
