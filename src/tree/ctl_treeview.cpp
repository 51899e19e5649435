/*
 * Builds and runs the filter trees of four media categories, one QTreeWidget per category, stacked
 * in one grid cell. Each node carries a dotted key, a Tag (SQL criteria, a statement or a folder
 * marker) and an image name in its item data, and m_keys maps keys back to nodes, so tree and map
 * have to change together. buildTree describes a category as fixed nodes and groups, then fills it
 * from TreeNodeStore or from lookup tables, reusing value nodes of the previous build where it can
 * prove them current. A click goes through treeMedien_NodeClick, which turns the Tag into
 * FilterSelected signals with the help of the flags and the last key it remembers. The menu
 * handlers change the stored rows first and then rebuild the tree or patch the single node.
 */
#include "tree/ctl_treeview.h"

#include "common/cdlistsql.h"
#include "common/columnabstractionlayer.h"
#include "common/directreads.h"
#include "common/lookuporder.h"
#include "common/treenodes.h"
#include "db/dbconnection.h"
#include "db/jetfunctions.h"
#include "db/rowwatch.h"
#include "db/sqlitelayer.h"
#include "platform/services.h"
#include "settings/user.h"
#include "shared/modtessaly.h"
#include "tree/treenodestore.h"
#include "views/categorykeys.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

const QString Module = QStringLiteral("ctl_TreeView");
// A Tag holding one of these two words marks a folder instead of criteria: treeMedien_NodeClick
// raises no signal for it. UserFolder also makes rename, delete and paste treat the node as a
// folder with rows below it.
const QString TavlinFolder = QStringLiteral("TAVLIN_FOLDER");
const QString UserFolder = QStringLiteral("USER_FOLDER");
// Shown for a fixed node that has neither a text number nor a text of its own, which is how the
// separators are drawn.
const QString Hyphens = QString(35, QLatin1Char('-'));

// The tree's answer to a key it does not hold.
constexpr qint32 ElementNotFound = 35601;
const QString ElementNotFoundText = QStringLiteral("Element not found");

// The key stored under KeyRole repeats the node's entry in m_keys. Change it through rekey, or
// node() goes on finding the item by its old key.
constexpr int KeyRole = Qt::UserRole;
constexpr int TagRole = Qt::UserRole + 1;
constexpr int ImageRole = Qt::UserRole + 2;

// A function-local static, so one box serves every instance of the control and is constructed on
// first use.
ctl_TreeView::InputBox &inputBox()
{
    static ctl_TreeView::InputBox box;
    return box;
}

// Asks through the installed box if there is one, else through QInputDialog. A cancelled dialog
// gives an empty string, the same as confirming an empty field, so callers treat both as no name
// entered.
QString askText(QWidget *parent, const QString &prompt, const QString &defaultAnswer)
{
    if (inputBox())
        return inputBox()(parent, prompt, defaultAnswer);
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, MessageService::defaultTitle(), prompt,
                                                 QLineEdit::Normal, defaultAnswer, &ok);
    return ok ? answer : QString();
}

MessageService::Answer tell(const QString &text,
                            MessageService::Icon icon = MessageService::Icon::Information,
                            MessageService::Buttons buttons = MessageService::Buttons::Ok)
{
    return Services::messages().show(text, icon, buttons);
}

bool equalNoCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// autoFilterNode places the result between single quotes, in a plain comparison as well as in a
// template, so an apostrophe inside the value must be masked or it would end the SQL literal
// early.
QString criteriaValue(const QString &value)
{
    return MaskApostrophe4SQL(value);
}

} // namespace

// One group below a category's ".Auto" folder and how it is filled.
struct ctl_TreeView::AutoGroup
{
    QString name; // the step of the key below ".Auto"
    // Passed to GetString together with german when addAutoGroups captions the group.
    int textNo = 0;
    const char *german = "";
    QString image;
    bool isVirtual = false;
    // Stored groups: the table order instead of the order by name, and the
    // key whose rows they show when it is not the group's own.
    bool keepTableOrder = false;
    QString storedParent;
    // Virtual groups: the values, the criteria column (shown name) or
    // template.
    TreeNodeStore::AutoFilterSource source;
    // Used only while criteriaTemplate is empty; autoFilterNode prefers the template and puts the
    // value in the place of XXX.
    QString criteriaColumn;
    QString criteriaTemplate;
};

// Creates the trees and the menu but no nodes; those come with Init or one of the tree builders.
// The trees and the menu are children of this widget, which therefore deletes them.
ctl_TreeView::ctl_TreeView(QWidget *parent) : CategoryTree(parent)
{
    setObjectName(QStringLiteral("ctl_TreeView"));
    // Every tree lies on the same spot; the visible one is the current
    // category's.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < Kategorie::Count; ++i) {
        auto *tree = new QTreeWidget(this);
        tree->setObjectName(QStringLiteral("treeMedien"));
        tree->setProperty("Index", i);
        tree->setHeaderHidden(true);
        tree->setColumnCount(1);
        // Lets the view take one row's height for all rows instead of measuring each, which
        // matters for groups with thousands of values.
        tree->setUniformRowHeights(true);
        tree->setVisible(i == Kategorie::Audio);
        // Mouse events arrive at the viewport, not at the tree itself, so the filter that handles
        // the right button has to sit there.
        tree->viewport()->installEventFilter(this);
        connect(tree, &QTreeWidget::itemClicked, this,
                [this, i](QTreeWidgetItem *item) { treeMedien_NodeClick(i, item); });
        // Activation can come from the mouse too. With a button still down it is ignored here and
        // left to itemClicked; with none down, as after the Enter key, it counts as a click.
        connect(tree, &QTreeWidget::itemActivated, this, [this, i](QTreeWidgetItem *item) {
            if (QApplication::mouseButtons() == Qt::NoButton)
                treeMedien_NodeClick(i, item);
        });
        layout->addWidget(tree, 0, 0);
        m_trees[i] = tree;
    }

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnuTree"));
    m_menu->setTitle(QStringLiteral("Menü für Tree"));
    // One row per menu entry. A null caption makes a separator and a null handler leaves the
    // action unconnected; the separators use both.
    struct Entry
    {
        const char *name;
        const char *caption;
        void (ctl_TreeView::*handler)();
    };
    const Entry entries[] = {
        {"mnuTreeNewFilter", "Neuen &Filter erstellen", &ctl_TreeView::mnuTreeNewFilter_Click},
        {"mnuTreeCreateFolder", "Neuen &Ordner erstellen",
         &ctl_TreeView::mnuTreeCreateFolder_Click},
        {"mnuTreeLine01", nullptr, nullptr},
        {"mnuTreeUpdateAutoFilter", "AutoFilter aktualisie&ren",
         &ctl_TreeView::mnuTreeUpdateAutoFilter_Click},
        {"mnuTreeLine02", nullptr, nullptr},
        {"mnuTreeCut", "&Ausschneiden", &ctl_TreeView::mnuTreeCut_Click},
        {"mnuTreeCopy", "&Kopieren", &ctl_TreeView::mnuTreeCopy_Click},
        {"mnuTreePaste", "Einfü&gen", &ctl_TreeView::mnuTreePaste_Click},
        {"mnuTreeLine03", nullptr, nullptr},
        {"mnuTreeEdit", "Filter &bearbeiten", &ctl_TreeView::mnuTreeEdit_Click},
        {"mnuTreeRename", "Filter &umbenennen", &ctl_TreeView::mnuTreeRename_Click},
        {"mnuTreeLine04", nullptr, nullptr},
        {"mnuTreeDelete", "Filter &löschen", &ctl_TreeView::mnuTreeDelete_Click},
    };
    for (const Entry &e : entries) {
        QAction *a =
            e.caption ? m_menu->addAction(QString::fromUtf8(e.caption)) : m_menu->addSeparator();
        // menuEntry looks the actions up by this name, so a name changed in the table has to be
        // changed at its callers as well.
        a->setObjectName(QString::fromLatin1(e.name));
        if (e.handler)
            connect(a, &QAction::triggered, this, e.handler);
    }

    // A failed LoadForm does not stop construction. It is logged only while g_objTessaly exists;
    // without that object the failure passes silently.
    if (!modTessaly::LoadForm(this) && g_objTessaly)
        Krondel::logError(0, QStringLiteral("Lokalisierung nicht geladen"), Module,
                          QStringLiteral("Sub"), QStringLiteral("UserControl_Initialize"));
}

ctl_TreeView::~ctl_TreeView() = default;

// Replaces the box for all instances at once, as inputBox() holds a single one. An empty box
// brings QInputDialog back.
void ctl_TreeView::setInputBox(InputBox box)
{
    inputBox() = std::move(box);
}

QTreeWidget *ctl_TreeView::treeMedien(int index) const
{
    return index >= 0 && index < Kategorie::Count ? m_trees[index] : nullptr;
}

// Finds a node by its exact key, letter case included. An index out of range or an unknown key
// gives nullptr, so callers need no range check of their own before asking.
QTreeWidgetItem *ctl_TreeView::node(int index, const QString &key) const
{
    if (index < 0 || index >= Kategorie::Count)
        return nullptr;
    return m_keys[index].value(key, nullptr);
}

// A null item gives an empty key, so the parent of a top-level node can be passed without a test.
QString ctl_TreeView::keyOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

QString ctl_TreeView::tagOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, TagRole).toString() : QString();
}

QString ctl_TreeView::imageOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, ImageRole).toString() : QString();
}

// Gives nullptr for a name the constructor did not set. The callers use the result directly, so
// they must pass one of the names in the constructor's table.
QAction *ctl_TreeView::menuEntry(const char *name) const
{
    return m_menu->findChild<QAction *>(QString::fromLatin1(name));
}

// Called between the steps of long work so that waiting events can be handled. Handlers may run
// inside the call, so members read before it need not hold the same values afterwards.
void ctl_TreeView::pump()
{
    Services::events().processEvents();
}

void ctl_TreeView::logHandlerError(const ErrPair &err, const QString &handler)
{
    Krondel::logError(err.lngErrNo, err.strErrDescr, Module, QStringLiteral("Sub"), handler);
}

// ------------------------------------------------------------ node helpers

QTreeWidgetItem *ctl_TreeView::addNode(int index, QTreeWidgetItem *parent, const QString &key,
                                       const QString &text, const QString &image, ErrPair &err)
{
    // A key is unique within its tree. The clash is found before an item is created, so the
    // failing call has nothing to undo and leaves both tree and map as they were.
    if (m_keys[index].contains(key)) {
        err.lngErrNo = 35602;
        err.strErrDescr = QStringLiteral("Key is not unique in collection");
        return nullptr;
    }
    // The constructor appends the item behind the existing children and makes the parent or the
    // tree its owner, so the order of the calls is the order shown.
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_trees[index]);
    item->setText(0, text);
    item->setData(0, KeyRole, key);
    item->setData(0, ImageRole, image);
    if (!image.isEmpty())
        item->setIcon(0, imageIcon(image));
    m_keys[index].insert(key, item);
    return item;
}

void ctl_TreeView::setTag(QTreeWidgetItem *item, const QString &tag)
{
    item->setData(0, TagRole, tag);
}

// Forgets the keys of the whole subtree before deleting it. Deleting a QTreeWidgetItem deletes its
// children too, and a key left in m_keys would then make node() return a dangling pointer. The
// walk uses a list instead of recursion, so deep nesting costs no call stack.
void ctl_TreeView::removeNode(int index, QTreeWidgetItem *item)
{
    QList<QTreeWidgetItem *> stack{item};
    while (!stack.isEmpty()) {
        QTreeWidgetItem *i = stack.takeLast();
        m_keys[index].remove(keyOf(i));
        for (int c = 0; c < i->childCount(); ++c)
            stack << i->child(c);
    }
    delete item;
}

// The old key is read from the item, so its map entry has to go before the item's data is
// overwritten. If newKey already belongs to another node, the map points to this item afterwards;
// the caller makes sure the name is free.
void ctl_TreeView::rekey(int index, QTreeWidgetItem *item, const QString &newKey)
{
    m_keys[index].remove(keyOf(item));
    item->setData(0, KeyRole, newKey);
    m_keys[index].insert(newKey, item);
}

// Separators must match as a whole, while the automatic area is recognised by containment. So
// Audio.Auto, Audio.Auto.Genre and a value node such as AUDIO.AUTO.GENRE.ROCK all count as main
// folder nodes, and letter case does not matter.
bool ctl_TreeView::IsThisMainFolderNode(const QString &strNodeName)
{
    static const QStringList separators = {
        QStringLiteral("Audio.Seperator01"),     QStringLiteral("Audio.Seperator02"),
        QStringLiteral("Audio.Seperator03"),     QStringLiteral("Video.Seperator01"),
        QStringLiteral("Video.Seperator02"),     QStringLiteral("Video.Seperator03"),
        QStringLiteral("Cover.Seperator01"),     QStringLiteral("Cover.Seperator02"),
        QStringLiteral("DVDArchiv.Seperator01"), QStringLiteral("DVDArchiv.Seperator02")};
    if (separators.contains(strNodeName, Qt::CaseInsensitive))
        return true;
    for (const char *a : {"Audio.Auto", "Video.Auto", "Cover.Auto", "DVDArchiv.Auto"}) {
        if (strNodeName.contains(QLatin1String(a), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool ctl_TreeView::IsThisMainUserFolderNode(const QString &strNodeName)
{
    for (const char *k : {"Audio", "Video", "Cover", "DVDArchiv"}) {
        for (const char *f : {".User", ".Global"}) {
            if (equalNoCase(strNodeName, QLatin1String(k) + QLatin1String(f)))
                return true;
        }
    }
    return false;
}

void ctl_TreeView::ClearTreeClipboard()
{
    m_clipboard = Clipboard();
}

void ctl_TreeView::DisableTreeMenu()
{
    // These are the nine entries that have a handler. The other branch of treeMedien_MouseUp sets
    // each of the nine again, so what is disabled here does not carry over to the next menu.
    for (const char *name :
         {"mnuTreeCreateFolder", "mnuTreeNewFilter", "mnuTreeUpdateAutoFilter", "mnuTreeEdit",
          "mnuTreeCopy", "mnuTreeCut", "mnuTreePaste", "mnuTreeRename", "mnuTreeDelete"})
        menuEntry(name)->setEnabled(false);
}

// ------------------------------------------------------------ stored and automatic nodes

QString ctl_TreeView::GetTreeNodeFilter(const QString &strNodeName, ErrPair &err)
{
    // A failed read ends in an empty filter with the reason in err. buildTree and
    // SetTreeNodeStatement discard that err, so such a node simply gets an empty Tag.
    QString filter;
    if (!TreeNodeStore::nodeFilter(strNodeName, filter, err, QStringLiteral("GetTreeNodeFilter")))
        filter.clear();
    pump();
    return filter;
}

// Adds the stored folders below parentKey, each filled by recursion right after it is added, and
// then the filters, so folders come ahead of filters on every level. parentKey chooses the rows
// and parent the place they are shown; the two may differ, as when the DVD archive shows the title
// filters of the video tree. If the filters cannot be read, the folders already added stay.
bool ctl_TreeView::GetTreeUserNodes(int index, QTreeWidgetItem *parent, const QString &parentKey,
                                    bool keepTableOrder, ErrPair &err)
{
    const QString procedure = QStringLiteral("GetTreeUserNodes");
    QList<TreeNodeStore::Row> rows;
    if (!TreeNodeStore::childFolders(parentKey, rows, err, procedure))
        return false;
    auto add = [&](const TreeNodeStore::Row &row) -> QTreeWidgetItem * {
        // The key comes from the row's own name, not from the node it hangs under. Rows borrowed
        // from another category thus keep that category's prefix, which causes no clash because
        // each tree has its own key map.
        const QString key = TreeNodeStore::upperKey(row.name);
        ErrPair addErr;
        // The caption is the last step of the name: Audio.User.Rock shows Rock. Without a dot,
        // lastIndexOf gives -1 and the whole name is shown.
        QTreeWidgetItem *item =
            addNode(index, parent, key, row.name.mid(row.name.lastIndexOf(QLatin1Char('.')) + 1),
                    row.icon.toString(), addErr);
        if (!item) {
            // A name that only differs in letter case from one already
            // shown: that row is left out, the rest of the folder is shown.
            Krondel::logError(addErr.lngErrNo,
                              Krondel::errorText(addErr.strErrDescr + QStringLiteral(": ") + key,
                                                 Module, QStringLiteral("Function"), procedure));
            return nullptr;
        }
        setTag(item, row.filter.toString());
        return item;
    };
    for (const TreeNodeStore::Row &row : std::as_const(rows)) {
        if (QTreeWidgetItem *folder = add(row)) {
            // An error below one folder ends up here and is dropped, so one unreadable folder does
            // not keep its neighbours from being shown.
            ErrPair inner;
            GetTreeUserNodes(index, folder, keyOf(folder), keepTableOrder, inner);
        }
    }
    pump();
    if (!TreeNodeStore::childFilters(parentKey, keepTableOrder, rows, err, procedure))
        return false;
    for (const TreeNodeStore::Row &row : std::as_const(rows))
        add(row);
    pump();
    return true;
}

// Makes a value node without a parent, so that callers can attach a long list in one addChildren
// call. Its key is registered at once, before it hangs in the tree, so a caller must not drop the
// returned item. The key must be free, as it is not tested here.
QTreeWidgetItem *ctl_TreeView::autoFilterNode(int index, const QString &key, const QString &value,
                                              const AutoGroup &g)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, value);
    item->setData(0, KeyRole, key);
    item->setData(0, ImageRole, g.image);
    if (!g.image.isEmpty())
        item->setIcon(0, imageIcon(g.image));
    m_keys[index].insert(key, item);
    // With criteriaColumn Genre and the value Rock the Tag becomes Genre = 'Rock'. A template is
    // used where a simple comparison cannot express the link between the media row and the value.
    if (!g.criteriaTemplate.isEmpty()) {
        QString criteria = g.criteriaTemplate;
        criteria.replace(QStringLiteral("XXX"), criteriaValue(value), Qt::CaseInsensitive);
        setTag(item, criteria);
    } else {
        setTag(item, g.criteriaColumn + QStringLiteral(" = '") + criteriaValue(value) +
                         QLatin1Char('\''));
    }
    return item;
}

namespace {

QString autoFilterKey(const QString &groupKey, const QString &value)
{
    QString name = value;
    // A dot separates the steps of a key, so one inside a value would look like another level. The
    // value Vol. 1 below Audio.Auto.Album gets the key AUDIO.AUTO.ALBUM.VOL_ 1.
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return TreeNodeStore::upperKey(groupKey + QLatin1Char('.') + name);
}

} // namespace

// Extends a group by the rows its lookup table has gained since the last build, instead of reading
// the table again. Every test comes before the first change, so on false the tree, the key map and
// kept are as before, and the caller frees the kept nodes and reads the whole group. On true the
// group owns the nodes and kept is empty.
bool ctl_TreeView::addNewAutoFilterNodes(int index, QTreeWidgetItem *group, const QString &groupKey,
                                         const AutoGroup &g, QList<QTreeWidgetItem *> &kept)
{
    // The Tags of the kept nodes were made from the column or template recorded here. If either
    // has changed since, for instance because the column now goes by another shown name, the old
    // nodes would carry outdated criteria.
    const auto known = m_lookupGroups[index].constFind(groupKey);
    if (known == m_lookupGroups[index].cend() || known->criteriaColumn != g.criteriaColumn ||
        known->criteriaTemplate != g.criteriaTemplate)
        return false;
    const QSqlDatabase db = connectionFor(DB_MAIN);
    LookupOrder::TableState now;
    QList<LookupOrder::Row> added;
    // Kept nodes stand for the rows read before only while no row has gone
    // since and every value is a text (those sort as the comparison below).
    if (!LookupOrder::readState(db, g.source.lookupTable, g.source.valueColumn, now) ||
        !now.allText ||
        !LookupOrder::readRowsAfter(db, g.source.lookupTable, g.source.valueColumn, known->maxId,
                                    added) ||
        now.rows != known->rows + added.size())
        return false;
    // ModifyCDNrOrderClause changes the text of a column that needs the CD number order and
    // returns others as they are, so a difference tells which comparison the statement's own order
    // corresponds to.
    const bool cdOrder = ModifyCDNrOrderClause(g.source.valueColumn) != g.source.valueColumn;
    const auto compare = [&](const QString &a, const QString &b) {
        if (g.source.noOrder)
            return 0;
        return cdOrder ? LookupOrder::compareCDNr(a, b) : Jet::compareNoCase(a, b);
    };
    // The rows arrive by ID; sorting them the way the group is shown lets equal values be found by
    // comparing neighbours and lets the merge below run straight through.
    if (!g.source.noOrder)
        std::stable_sort(added.begin(), added.end(),
                         [&](const LookupOrder::Row &a, const LookupOrder::Row &b) {
                             return compare(a.value, b.value) < 0;
                         });
    // Where each new value goes among the kept nodes. A value that sorts
    // equal to another, or whose key is taken, leaves the order of the
    // rebuilt group to the statement: the group is read whole.
    QStringList keptKeys;
    keptKeys.reserve(kept.size());
    QSet<QString> keys;
    keys.reserve(kept.size() + added.size());
    for (const QTreeWidgetItem *item : std::as_const(kept)) {
        keptKeys << keyOf(item);
        keys.insert(keptKeys.constLast());
    }
    // Holds, for each new value, the index of the kept node it goes in front of; kept.size() means
    // behind the last one.
    QList<qsizetype> places;
    places.reserve(added.size());
    for (qsizetype i = 0; i < added.size(); ++i) {
        const QString &v = added.at(i).value;
        const QString key = autoFilterKey(groupKey, v);
        // After the sort, equal values stand next to each other, so comparing with the predecessor
        // is enough. Without an order there is no comparison, and just a taken key sends the group
        // back to a full read.
        if (keys.contains(key) ||
            (!g.source.noOrder && i > 0 && compare(added.at(i - 1).value, v) == 0))
            return false;
        keys.insert(key);
        // Without an order new rows belong at the end, which is where this default leaves them.
        qsizetype at = kept.size();
        if (!g.source.noOrder) {
            // The binary search needs kept to be in the same order that compare defines, and a
            // node's text is its value. With A, C and E kept, the value D gets place 2, in front
            // of E.
            at = std::lower_bound(kept.cbegin(), kept.cend(), v,
                                  [&](const QTreeWidgetItem *item, const QString &value) {
                                      return compare(item->text(0), value) < 0;
                                  }) -
                 kept.cbegin();
            if (at < kept.size() && compare(kept.at(at)->text(0), v) == 0)
                return false;
        }
        places << at;
    }
    // Nothing from here on can be refused, so the map and the tree may now be changed.
    QList<QTreeWidgetItem *> nodes;
    nodes.reserve(kept.size() + added.size());
    m_keys[index].reserve(m_keys[index].size() + kept.size() + added.size());
    qsizetype next = 0;
    // Merges both lists in one pass. The loop runs one step past the last kept node so that values
    // placed at kept.size() are picked up too. With A, C and E kept and places 2 and 3 for D and
    // F, the result is A, C, D, E, F.
    for (qsizetype i = 0; i <= kept.size(); ++i) {
        while (next < added.size() && places.at(next) == i) {
            const QString &v = added.at(next).value;
            nodes << autoFilterNode(index, autoFilterKey(groupKey, v), v, g);
            ++next;
        }
        if (i < kept.size()) {
            // buildTree emptied the key map before the groups were filled, so a reused node has to
            // be entered again or it could no longer be found by key.
            m_keys[index].insert(keptKeys.at(i), kept.at(i));
            nodes << kept.at(i);
        }
    }
    kept.clear();
    group->addChildren(nodes);
    // The next rebuild measures from these figures. They were read before the new rows, and the
    // row test above has confirmed that both readings agree.
    m_lookupGroups[index][groupKey] = {now.rows, now.maxId, g.criteriaColumn, g.criteriaTemplate};
    return true;
}

// ------------------------------------------------- groups of the most used values

namespace {

// Rows of the group's table naming each link (NULL left out); with afterRow
// only the links that rows above it name. False when the table cannot be
// read or a link is no integer (those the statement compares its own way).
bool readLinkCounts(const QSqlDatabase &db, const TreeNodeStore::AutoFilterSource &s,
                    qint64 afterRow, QHash<qint64, qint64> &counts)
{
    // With afterRow, the inner select merely picks which links are counted; COUNT still runs over
    // all rows of such a link. If link 7 had 10 rows and gains 2, the result is 12 and not 2, so
    // the caller replaces its old figure instead of adding to it.
    QString sql = QStringLiteral("SELECT %1, COUNT(*), typeof(%1) FROM %2 WHERE %1 IS NOT NULL")
                      .arg(s.linkColumn, s.countTable);
    // Row numbers to count on from start at 0, which readTableSize gives for an empty table; a
    // negative afterRow asks for the whole table.
    if (afterRow >= 0)
        sql += QStringLiteral(" AND %1 IN (SELECT %1 FROM %2 WHERE rowid > ?)")
                   .arg(s.linkColumn, s.countTable);
    sql += QStringLiteral(" GROUP BY ") + s.linkColumn;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    if (afterRow >= 0)
        q.addBindValue(afterRow);
    if (!q.exec())
        return false;
    while (q.next()) {
        if (q.value(2).toString() != QLatin1String("integer"))
            return false;
        counts.insert(q.value(0).toLongLong(), q.value(1).toLongLong());
    }
    return true;
}

// The table's rows and its highest row number (0 when empty), each asked
// on its own so that the engine takes its shortcuts (asked in one select,
// they would read every row).
bool readTableSize(const QSqlDatabase &db, const QString &table, qint64 &rows, qint64 &lastRow)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM %1), (SELECT COALESCE(MAX(rowid), 0) "
                               "FROM %1)")
                    .arg(table)) ||
        !q.next())
        return false;
    rows = q.value(0).toLongLong();
    lastRow = q.value(1).toLongLong();
    return true;
}

// Used to show that a table has merely grown at its end: the rows counted earlier plus the rows
// above the last row number of that time must add up to the present total.
bool readRowsAbove(const QSqlDatabase &db, const QString &table, qint64 row, qint64 &rows)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE rowid > ?").arg(table));
    q.addBindValue(row);
    if (!q.exec() || !q.next())
        return false;
    rows = q.value(0).toLongLong();
    return true;
}

// The count a link needs to be shown: the limit-th highest, so that the
// most used links and every link tied with the last of them are; every
// link when there are fewer than the limit.
qint64 thresholdOf(const QHash<qint64, qint64> &counts, qint64 limit)
{
    // Each link counted has at least one row, so a threshold of 0 lets all of them through.
    if (qint64(counts.size()) < limit)
        return 0;
    // nth_element reorders its input, so it works on a copy. The limit must be at least 1, as
    // limit - 1 is used as an index; countedNodes turns smaller limits away first.
    std::vector<qint64> c(counts.cbegin(), counts.cend());
    // Sorted downwards just as far as needed. For the counts 9, 7, 7, 3 and a limit of 2 the
    // element at index 1 is 7, so three links are shown: the 9 and both that have 7.
    std::nth_element(c.begin(), c.begin() + (limit - 1), c.end(), std::greater<qint64>());
    return c[size_t(limit - 1)];
}

struct LinkValue
{
    qint64 id = 0;
    QString value;
};

// The values of the links that have a row in the lookup table, in the
// group's order; false when one is no text.
bool readLinkValues(const QSqlDatabase &db, const TreeNodeStore::AutoFilterSource &s,
                    const QList<qint64> &ids, QList<LinkValue> &rows)
{
    // No links means no rows, which is a success and needs no query.
    if (ids.isEmpty())
        return true;
    // The links travel as one JSON text such as [3,17], which json_each unpacks inside the
    // statement. That takes a single bound parameter however many links there are, where one
    // placeholder per link would run into SQLite's limit on variables.
    QByteArray list = "[";
    for (qint64 id : ids) {
        if (list.size() > 1)
            list += ',';
        list += QByteArray::number(id);
    }
    list += ']';
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT ID, %1, typeof(%1) FROM %2 WHERE ID IN (SELECT value FROM "
                             "json_each(?)) ORDER BY %1 COLLATE %3, ID")
                  .arg(s.valueColumn, s.lookupTable, SqliteLayer::CollationName));
    q.addBindValue(QString::fromLatin1(list));
    if (!q.exec())
        return false;
    while (q.next()) {
        if (q.value(2).toString() != QLatin1String("text"))
            return false;
        // Appends to rows, which may already hold values that needed no query; the caller sorts
        // the joined list afterwards.
        rows.append({q.value(0).toLongLong(), q.value(1).toString()});
    }
    return true;
}

} // namespace

// Fills a group of the most used values and keeps what it counted. With
// countOn, counts the rows added since the group was last filled on top of
// what it counted then: a link's count only grows while rows are only
// added, so every link that can reach the new threshold is one counted
// before or one the new rows name; the nodes of the values that stay are
// kept. Else counts the table whole. False, with nothing changed, where
// the group is left to another way: anything else happened to either table
// since (a row changed or deleted, rows added below the highest, a change
// through another connection), a link or value is not as expected, two
// values are equal to the order or share a key.
bool ctl_TreeView::countedNodes(int index, QTreeWidgetItem *group, const QString &groupKey,
                                const AutoGroup &g, QList<QTreeWidgetItem *> &kept, bool countOn)
{
    const TreeNodeStore::AutoFilterSource &s = g.source;
    // The sorting and the test for equal values below presume an order, and the threshold presumes
    // a limit. Groups without them are left to the statement.
    if (s.limit <= 0 || s.noOrder)
        return false;
    const QSqlDatabase db = connectionFor(DB_MAIN);
    // The counts and the marks that tell later whether they still hold are
    // read in one snapshot; where none could be taken, the marks say so and
    // the next rebuild counts the group whole.
    const RowWatch::Snapshot snapshot(db);
    CountedGroupState now;
    now.limit = s.limit;
    now.criteriaColumn = g.criteriaColumn;
    now.criteriaTemplate = g.criteriaTemplate;
    // A lookup table holding anything but texts is refused here, because such values may sort
    // differently in SQLite than in Jet::compareNoCase, which orders the group below.
    if (!readTableSize(db, s.countTable, now.countRows, now.countLastRow) ||
        !LookupOrder::readState(db, s.lookupTable, s.valueColumn, now.lookup) ||
        !now.lookup.allText)
        return false;
    QHash<qint64, qint64> counts;
    QHash<qint64, QString> known;
    // Counting on needs a recorded state made with the same limit and criteria. Another limit
    // would need counts of links that were not kept, and other criteria would make the Tags of the
    // kept nodes outdated.
    if (countOn) {
        const auto before = m_countedGroups[index].constFind(groupKey);
        if (before == m_countedGroups[index].cend() || before->limit != s.limit ||
            before->criteriaColumn != g.criteriaColumn ||
            before->criteriaTemplate != g.criteriaTemplate)
            return false;
        const CountedGroupState &old = *before;
        qint64 added = 0;
        QList<LookupOrder::Row> newValues;
        // Shows that both tables have only gained rows at their ends since the record was made.
        // The marks must be unchanged and the sums must fit: 1000 rows recorded and 20 above the
        // recorded last row require exactly 1020 now. Otherwise a recorded count could be too high
        // or a remembered value outdated.
        if (!RowWatch::unchangedSince(db, s.countTable, old.countMark) ||
            !RowWatch::unchangedSince(db, s.lookupTable, old.lookupMark) ||
            !readRowsAbove(db, s.countTable, old.countLastRow, added) ||
            now.countRows != old.countRows + added ||
            !LookupOrder::readRowsAfter(db, s.lookupTable, s.valueColumn, old.lookup.maxId,
                                        newValues) ||
            now.lookup.rows != old.lookup.rows + newValues.size())
            return false;
        // The record holds just the links that reached the threshold of that time. A link left out
        // can matter again only if a new row names it, and then the next query delivers its full
        // count.
        counts = old.counts;
        QHash<qint64, qint64> changed;
        if (!readLinkCounts(db, s, old.countLastRow, changed))
            return false;
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            counts.insert(it.key(), it.value());
        // Values shown before need not be read again, because the test above has shown that the
        // existing lookup rows did not change.
        known = old.shown;
    } else if (!readLinkCounts(db, s, -1, counts)) {
        return false;
    }
    const qint64 threshold = thresholdOf(counts, s.limit);
    QList<LinkValue> rows;
    QList<qint64> unknown;
    // Keeps the counts of the links that reach the threshold and splits them into those whose
    // value is known and those to be looked up. A link that had no lookup row last time is not
    // among the known ones, so it is asked for again and appears once that row has been added.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() < threshold)
            continue;
        now.counts.insert(it.key(), it.value());
        const auto shown = known.constFind(it.key());
        if (shown != known.cend())
            rows.append({it.key(), *shown});
        else
            unknown << it.key();
    }
    if (!readLinkValues(db, s, unknown, rows))
        return false;
    // The known values were added in the order of the hash, so the joined list has to be sorted
    // here. The ID settles ties, which keeps the comparison consistent until equal values are
    // refused below.
    std::sort(rows.begin(), rows.end(), [](const LinkValue &a, const LinkValue &b) {
        const int c = Jet::compareNoCase(a.value, b.value);
        return c != 0 ? c < 0 : a.id < b.id;
    });
    // Tests the whole list before a node is made or moved, so that a refusal leaves the tree and
    // the key map untouched. Keys are compared with those of this group and with those already in
    // the tree.
    QSet<QString> keys;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString key = autoFilterKey(groupKey, rows.at(i).value);
        if (keys.contains(key) || m_keys[index].contains(key) ||
            (i > 0 && Jet::compareNoCase(rows.at(i - 1).value, rows.at(i).value) == 0))
            return false;
        keys.insert(key);
    }
    QHash<QString, QTreeWidgetItem *> keptByKey;
    for (QTreeWidgetItem *item : std::as_const(kept))
        keptByKey.insert(keyOf(item), item);
    QList<QTreeWidgetItem *> nodes;
    nodes.reserve(rows.size());
    // take removes a reused node from keptByKey, so what is left there after the loop belongs to
    // values that have dropped out of the group.
    for (const LinkValue &row : std::as_const(rows)) {
        const QString key = autoFilterKey(groupKey, row.value);
        if (QTreeWidgetItem *item = keptByKey.take(key)) {
            m_keys[index].insert(key, item);
            nodes << item;
        } else {
            // A value that newly reached the threshold, or the first filling of the group, gets a
            // new node.
            nodes << autoFilterNode(index, key, row.value, g);
        }
        now.shown.insert(row.id, row.value);
    }
    // The nodes of dropped values have neither a parent nor an entry in the key map at this point,
    // so deleting them is all that is needed.
    qDeleteAll(keptByKey);
    // The nodes now belong to the group or are deleted. The caller runs qDeleteAll over kept
    // afterwards, which must not meet them again.
    kept.clear();
    group->addChildren(nodes);
    if (snapshot.held()) {
        now.countMark = RowWatch::mark(db, s.countTable, now.countLastRow);
        now.lookupMark = RowWatch::mark(db, s.lookupTable, now.lookup.maxId);
    }
    // Recorded last, so that a refusal further up cannot leave a record that does not match the
    // nodes shown.
    m_countedGroups[index][groupKey] = now;
    return true;
}

// Fills a group with one node per value, trying the cheapest way first. A group over a whole
// lookup table is extended or read anew; a group of the most used values is counted on, counted
// anew or, failing both, read by its statement. Each way that fails must leave the group empty for
// the next.
bool ctl_TreeView::GetVirtualAutoFilterNodes(int index, QTreeWidgetItem *group,
                                             const QString &groupKey, const AutoGroup &g,
                                             ErrPair &err)
{
    const QString procedure = QStringLiteral("GetVirtualAutoFilterNodes");
    // A source without a count table shows each row of its lookup table, as buildTree's lookup
    // helper leaves countTable empty and counted fills it.
    const bool wholeTable = g.source.countTable.isEmpty();
    if (wholeTable) {
        // take moves the nodes out of m_keptNodes, so buildTree's scope guard no longer frees
        // them; from here they are either attached to the group or deleted. The list is empty on
        // the first build.
        QList<QTreeWidgetItem *> kept = m_keptNodes.take(groupKey);
        if (!kept.isEmpty() && addNewAutoFilterNodes(index, group, groupKey, g, kept)) {
            pump();
            return true;
        }
        qDeleteAll(kept);
    } else {
        // The most used values: counted on from what was read before, else
        // counted anew; the statement itself only where neither can be.
        QList<QTreeWidgetItem *> kept = m_keptNodes.take(groupKey);
        // With no kept nodes, counting on is skipped and the group is counted whole.
        bool counted = !kept.isEmpty() && countedNodes(index, group, groupKey, g, kept, true);
        // After a success the list is empty and this does nothing; after a refusal it frees the
        // nodes that were not taken over.
        qDeleteAll(kept);
        kept.clear();
        if (!counted) {
            // The record has just proved unusable. Removing it first means that, if the full count
            // fails as well, no record stays behind for nodes that the statement will then
            // produce.
            m_countedGroups[index].remove(groupKey);
            counted = countedNodes(index, group, groupKey, g, kept, false);
        }
        if (counted) {
            pump();
            return true;
        }
    }
    // The record must not outlive the nodes it describes: if the statement fails, the next build
    // would otherwise take this group for one it can extend. It is written again below once the
    // values are in place.
    m_lookupGroups[index].remove(groupKey);
    QList<QVariant> values;
    if (!TreeNodeStore::autoFilterValues(g.source, values, err, procedure))
        return false;
    QList<QTreeWidgetItem *> nodes;
    nodes.reserve(values.size());
    for (const QVariant &value : std::as_const(values)) {
        // A NULL value, or one whose key another value of the group already
        // has (it differs only in letter case or by "." against "_"), gets
        // no node; the rest of the group still does.
        if (value.isNull()) {
            Krondel::logError(94, Krondel::errorText(QStringLiteral("Invalid use of Null"), Module,
                                                     QStringLiteral("Function"), procedure));
            continue;
        }
        const QString v = value.toString();
        const QString key = autoFilterKey(groupKey, v);
        // The map holds the keys of the whole tree, and autoFilterNode enters each new key at
        // once, so duplicates among the values read here are found as well.
        if (m_keys[index].contains(key)) {
            Krondel::logError(
                35602, Krondel::errorText(QStringLiteral("Key is not unique in collection: ") + key,
                                          Module, QStringLiteral("Function"), procedure));
            continue;
        }
        nodes << autoFilterNode(index, key, v, g);
    }
    group->addChildren(nodes);
    // Recorded for a whole table of texts alone, since these are the conditions
    // addNewAutoFilterNodes relies on. Without a record the next build reads the group from
    // scratch.
    LookupOrder::TableState state;
    if (wholeTable &&
        LookupOrder::readState(connectionFor(DB_MAIN), g.source.lookupTable, g.source.valueColumn,
                               state) &&
        state.allText)
        m_lookupGroups[index].insert(
            groupKey, {state.rows, state.maxId, g.criteriaColumn, g.criteriaTemplate});
    pump();
    return true;
}

// Adds one folder per group below the automatic folder and fills it from stored rows or from
// values. A group that fails is left out or stays empty while the following ones are still built,
// which is why this returns nothing.
void ctl_TreeView::addAutoGroups(int index, QTreeWidgetItem *autoFolder,
                                 const QList<AutoGroup> &groups)
{
    const QString autoKey = keyOf(autoFolder);
    for (const AutoGroup &g : groups) {
        // Groups keep the mixed case of their names, as in Audio.Auto.Genre, while the value nodes
        // below them get upper-case keys. SelectTreeNode takes both forms into account.
        const QString key = autoKey + QLatin1Char('.') + g.name;
        ErrPair err;
        QTreeWidgetItem *group = addNode(
            index, autoFolder, key, GetString(g.textNo, QString::fromUtf8(g.german)), g.image, err);
        if (!group)
            continue;
        // The marker makes a click on the group raise no signal and keeps new filters from being
        // stored below it.
        setTag(group, TavlinFolder);
        ErrPair inner;
        if (g.isVirtual)
            GetVirtualAutoFilterNodes(index, group, key, g, inner);
        else
            GetTreeUserNodes(index, group, g.storedParent.isEmpty() ? key : g.storedParent,
                             g.keepTableOrder, inner);
    }
}

// ------------------------------------------------------------ building the trees

namespace {

// The full key is the root's key, a dot and the name, so CD in the audio tree becomes Audio.CD.
// The strings are UTF-8 literals, which buildTree converts when it creates the node.
struct FixedNode
{
    const char *name; // step below the root; "" for the root
    int textNo;       // 0: the fixed text
    const char *text;
    const char *image;
    bool stored; // Tag from the node's row, else "TAVLIN_FOLDER"
};

} // namespace

bool ctl_TreeView::InitAudioTree(ErrPair &err)
{
    return buildTreeOf(Kategorie::Audio, err);
}

bool ctl_TreeView::InitVideoTree(ErrPair &err)
{
    return buildTreeOf(Kategorie::Video, err);
}

bool ctl_TreeView::InitCoverTree(ErrPair &err)
{
    return buildTreeOf(Kategorie::Cover, err);
}

bool ctl_TreeView::InitDVDArchivTree(ErrPair &err)
{
    return buildTreeOf(Kategorie::DVDArchiv, err);
}

// Wraps buildTree for its callers: on failure it adds the name of the category's procedure to the
// error text, logs it and passes it on in err. The index has to be in range already, as it is used
// on arrays unchecked.
bool ctl_TreeView::buildTreeOf(int index, ErrPair &err)
{
    // Ordered by category index: 0 is the DVD archive, 1 Cover, 2 Video and 3 Audio, matching the
    // numbers treeMedien_NodeClick uses.
    static const char *const procedures[] = {"InitDVDArchivTree", "InitCoverTree", "InitVideoTree",
                                             "InitAudioTree"};
    ErrPair inner;
    if (buildTree(index, inner))
        return true;
    err.lngErrNo = inner.lngErrNo;
    err.strErrDescr = Krondel::errorText(inner.strErrDescr, Module, QStringLiteral("Function"),
                                         QString::fromLatin1(procedures[index]));
    Krondel::logError(err.lngErrNo, err.strErrDescr);
    return false;
}

// Rebuilds one tree from nothing in four steps: rescue the value nodes worth reusing, clear tree
// and map, describe the category's nodes and groups, then add them in display order. A fixed node
// that cannot be added ends the build with false and leaves the tree as far as it got; trouble
// inside groups and user folders does not.
bool ctl_TreeView::buildTree(int index, ErrPair &err)
{
    QTreeWidget *tree = m_trees[index];
    // The value nodes of the lookup groups outlive the rebuild; those left
    // unused at its end go.
    for (auto it = m_lookupGroups[index].cbegin(); it != m_lookupGroups[index].cend(); ++it) {
        // takeChildren detaches the nodes from the group, which must happen before tree->clear()
        // deletes everything still attached.
        if (QTreeWidgetItem *group = node(index, it.key()))
            m_keptNodes.insert(it.key(), group->takeChildren());
    }
    // A group has either a lookup record or a count record, depending on whether its source names
    // a count table, so the two loops do not fill the same key twice.
    for (auto it = m_countedGroups[index].cbegin(); it != m_countedGroups[index].cend(); ++it) {
        if (QTreeWidgetItem *group = node(index, it.key()))
            m_keptNodes.insert(it.key(), group->takeChildren());
    }
    // Runs on every way out, early returns included. It frees the nodes of groups that were not
    // filled this time, for instance because the module has been switched off.
    const auto dropKept = qScopeGuard([this] {
        for (const QList<QTreeWidgetItem *> &nodes : std::as_const(m_keptNodes))
            qDeleteAll(nodes);
        m_keptNodes.clear();
    });
    tree->clear();
    // The map still points to the items just deleted, so it has to be emptied before anything
    // looks up a key.
    m_keys[index].clear();

    // Without a user object the modules count as active, the limits fall back to 500 and the
    // My-DVDs parts are left out.
    const bool user = g_objUser != nullptr;
    const bool myDVDs = user && g_objUser->DVDArchivManagesDVDModule() == 1;
    const QString rootKey = Kategorie::keyOfIndex(index);
    auto column = [&](const char *native) {
        return VirtualColumnName(QString::fromLatin1(native), rootKey);
    };
    // Describes a group that shows its whole lookup table. The count fields stay unset, which is
    // what GetVirtualAutoFilterNodes goes by.
    auto lookup = [](const char *table, const char *value) {
        TreeNodeStore::AutoFilterSource s;
        s.lookupTable = QString::fromLatin1(table);
        s.valueColumn = QString::fromLatin1(value);
        return s;
    };
    // Turns such a source into one of the most used values: linkColumn of countTable holds the ID
    // of the value, and the rows naming it are its count.
    auto counted = [](TreeNodeStore::AutoFilterSource s, const char *countTable,
                      const char *linkColumn, qint64 limit) {
        s.countTable = QString::fromLatin1(countTable);
        s.linkColumn = QString::fromLatin1(linkColumn);
        s.limit = limit;
        return s;
    };
    auto virtualGroup = [](const char *name, int textNo, const char *german, const char *image,
                           TreeNodeStore::AutoFilterSource source, const QString &criteria) {
        AutoGroup g;
        g.name = QString::fromLatin1(name);
        g.textNo = textNo;
        g.german = german;
        g.image = QString::fromLatin1(image);
        g.isVirtual = true;
        g.source = std::move(source);
        g.criteriaColumn = criteria;
        return g;
    };
    // Describes a group whose filters are stored rows. With storedParent empty the rows are those
    // stored under the group's own key.
    auto storedGroup = [](const char *name, int textNo, const char *german, const char *image,
                          bool keepTableOrder, const QString &storedParent = QString()) {
        AutoGroup g;
        g.name = QString::fromLatin1(name);
        g.textNo = textNo;
        g.german = german;
        g.image = QString::fromLatin1(image);
        g.isVirtual = false;
        g.keepTableOrder = keepTableOrder;
        g.storedParent = storedParent;
        return g;
    };

    QList<FixedNode> nodes;
    FixedNode root;
    FixedNode autoFolder;
    FixedNode global;
    FixedNode userFolder;
    bool moduleActive = true;
    QList<AutoGroup> groups;
    // An empty text with the text number 0 makes textOf show the hyphens.
    const char *sep = "";
    switch (index) {
    case Kategorie::Audio: {
        // Stored nodes take their Tag from their own row. For the root this is the category's main
        // statement, which treeMedien_NodeClick later fetches through GetTreeMainNodeStatement.
        root = {"", 776, "Audio", "Audio", true};
        nodes = {{"CD", 0, "Audio-CD", "AudioCD", true},
                 {"Seperator01", 0, sep, "", false},
                 {"AAC", 0, "AAC", "AAC", true},
                 {"APE", 0, "APE", "APE", true},
                 {"FLAC", 0, "FLAC", "FLAC", true},
                 {"MP3", 0, "MP3", "MP3", true},
                 {"MP4", 0, "MP4", "MP4", true},
                 {"MPC", 0, "MPC", "MPC", true},
                 {"OGG", 0, "OGG", "Ogg", true},
                 {"WAV", 0, "WAV", "WAV", true},
                 {"WMA", 0, "WMA", "WMA", true},
                 {"Seperator02", 0, sep, "", false},
                 {"Dubletten", 764, "Dubletten", "Dubletten", true},
                 {"Seperator03", 0, sep, "", false}};
        autoFolder = {"Auto", 765, "Automatische Filter", "Filter_Auto", false};
        global = {"Global", 774, "Öffentliche Filter", "Filter_Öffentlich", false};
        userFolder = {"User", 775, "Private Filter", "Filter_User", true};
        moduleActive = !user || g_objUser->AudioModuleIsActive();
        const qint64 limit = user ? g_objUser->AutoFilterAudioLimitCount() : 500;
        // Albums and artists are limited to the most used values, as they can run to very many;
        // genres, years, locations and CD numbers show their whole tables. Ratings and titles come
        // from stored rows, the ratings in table order.
        groups = {
            virtualGroup("Album", 766, "Alben", "AutoFilter_Audio_Album",
                         counted(lookup("tblAlbum", "Album"), "tblAudioMain", "nAlbum", limit),
                         column("Album")),
            storedGroup("Bewertung", 767, "Bewertung", "AutoFilter_Audio_Bewertung", true),
            virtualGroup("CDNr", 768, "CD-Nr.", "AutoFilter_Audio_CDNr", lookup("tblCDNr", "CDNr"),
                         column("CDNr")),
            virtualGroup("Genre", 769, "Genres", "AutoFilter_Audio_Genre",
                         lookup("tblAudioGenre", "AudioGenre"), column("Genre")),
            virtualGroup(
                "Interpret", 770, "Interpreten", "AutoFilter_Audio_Interpret",
                counted(lookup("tblInterpret", "Interpret"), "tblAudioMain", "nInterpret", limit),
                column("Interpret")),
            virtualGroup("Jahr", 771, "Jahre", "AutoFilter_Audio_Jahr", lookup("tblJahr", "Jahr"),
                         column("Jahr")),
            virtualGroup("Standort", 772, "Standorte", "AutoFilter_Audio_Standort",
                         lookup("tblAudioStandort", "Standort"), column("Standort")),
            storedGroup("Titel", 773, "Titel", "AutoFilter_Audio_Titel", false)};
        break;
    }
    case Kategorie::Video: {
        root = {"", 777, "Video", "Kino", true};
        nodes = {{"DVD", 0, "DVD", "DVD", true},
                 {"Blu-ray Disc", 0, "Blu-ray Disc", "BluRay", true},
                 {"HD DVD", 0, "HD DVD", "HDDVD", true},
                 {"WMV HD", 0, "WMV HD", "WMVHD", true},
                 {"Video", 0, "Video", "Video", true},
                 {"VideoCD", 0, "Video-CD", "CD", true},
                 {"SVideoCD", 0, "Super Video-CD", "SVCD", true},
                 {"Seperator01", 0, sep, "", false},
                 {"AVI", 0, "AVI", "AVI", true},
                 {"DivX", 0, "DivX", "DivX", true},
                 {"MKV", 0, "MKV", "MKV", true},
                 {"MOV", 0, "MOV", "MOV", true},
                 {"MPEG", 0, "MPEG", "MPEG", true},
                 {"MPEG4", 0, "MPEG4", "MPEG4", true},
                 {"OGM", 0, "OGM", "OGM", true},
                 {"RM", 0, "RM", "RM", true},
                 {"WMV", 0, "WMV", "WMV", true},
                 {"XviD", 0, "XviD", "XviD", true},
                 {"Seperator02", 0, sep, "", false},
                 {"Dubletten", 778, "Dubletten", "Dubletten", true},
                 {"Seperator03", 0, sep, "", false}};
        autoFolder = {"Auto", 779, "Automatische Filter", "Filter_Auto", false};
        global = {"Global", 788, "Öffentliche Filter", "Filter_Öffentlich", false};
        userFolder = {"User", 789, "Private Filter", "Filter_User", true};
        moduleActive = !user || g_objUser->VideoModuleIsActive();
        const qint64 limit = user ? g_objUser->AutoFilterVideoLimitCount() : 500;
        TreeNodeStore::AutoFilterSource fsk = lookup("tblFSK", "FSK");
        // The values stay in the order of the table. Such a group is also extended by appending
        // new rows at its end instead of sorting them in.
        fsk.noOrder = true;
        AutoGroup actors =
            virtualGroup("Schauspieler", 785, "Schauspieler", "AutoFilter_Video_Schauspieler",
                         counted(lookup("tblSchauspieler", "Schauspieler"), "tblVideoSchauspieler",
                                 "IDSchauspieler", limit),
                         QString()); // the template gives the criteria
        // A film can have several actors, linked to it through a table of their own, so no single
        // column of the film could be compared with the name. The inner selects go from the name
        // to the actor's ID and from there to the films.
        actors.criteriaTemplate = QStringLiteral(
            "ID IN (SELECT IDVideo AS [ID] FROM tblVideoSchauspieler WHERE IDSchauspieler IN "
            "(SELECT ID FROM tblSchauspieler WHERE Schauspieler = 'XXX'))");
        groups = {virtualGroup("Besitzstatus", 780, "Besitzstatus", "AutoFilter_Video_Besitzstatus",
                               lookup("tblBesitzstatus", "Besitzstatus"), column("Besitzstatus")),
                  storedGroup("Bewertung", 781, "Bewertung", "AutoFilter_Video_Bewertung", true),
                  virtualGroup("FSK", 782, "FSKs", "AutoFilter_Video_FSK", fsk, column("FSK")),
                  virtualGroup("Genre", 783, "Genres", "AutoFilter_Video_Genre",
                               lookup("tblVideoGenre", "VideoGenre"), column("Genre")),
                  virtualGroup("Jahr", 784, "Jahre", "AutoFilter_Video_Jahr",
                               lookup("tblJahr", "Jahr"), column("Jahr")),
                  actors,
                  virtualGroup("Standort", 786, "Standorte", "AutoFilter_Video_Standort",
                               lookup("tblVideoStandort", "Standort"), column("Standort")),
                  storedGroup("Titel", 787, "Titel", "AutoFilter_Video_Titel", false)};
        break;
    }
    case Kategorie::Cover:
        root = {"", 790, "Cover", "Cover", true};
        nodes = {{"Audio", 0, "Audio", "AudioCD", true},
                 {"Video", 0, "Video", "Kino", true},
                 {"Seperator01", 0, sep, "", false},
                 {"Dreamcast", 0, "Dreamcast", "Dreamcast", true},
                 {"GameCube", 0, "GameCube", "GameCube", true},
                 {"PC", 0, "PC", "PC", true},
                 {"PS2", 0, "PS2", "PS2", true},
                 {"PSX", 0, "PSX", "PlayStation", true},
                 {"X-Box", 0, "X-Box", "X-Box", true},
                 {"Seperator02", 0, sep, "", false}};
        autoFolder = {"Auto", 791, "Automatische Filter", "Filter_Auto", false};
        global = {"Global", 793, "Öffentliche Filter", "Filter_Öffentlich", false};
        userFolder = {"User", 794, "Private Filter", "Filter_User", true};
        moduleActive = !user || g_objUser->CoverModuleIsActive();
        // The cover tree has no group read from lookup tables, so rebuilding it brings no new
        // automatic values; the menu does not offer the update there.
        groups = {
            storedGroup("Coverstatus", 792, "Coverstatus", "AutoFilter_Cover_Coverstatus", true)};
        break;
    case Kategorie::DVDArchiv: {
        root = {"", 795, "DVD-Archiv", "DVDArchiv", true};
        nodes = {{"DVD", 0, "DVD", "DVD", true},
                 {"Blu-ray Disc", 0, "Blu-ray Disc", "BluRay", true},
                 {"HD DVD", 0, "HD DVD", "HDDVD", true},
                 {"WMV HD", 0, "WMV HD", "WMVHD", true},
                 {"Seperator01", 0, sep, "", false}};
        // The same flag decides on this node and on the groups for ownership, rating and location
        // further down, so those parts appear or vanish together.
        if (myDVDs) {
            nodes << FixedNode{"MyDVDs", 796, "Meine DVDs", "MyDVDs", true}
                  << FixedNode{"Seperator02", 0, sep, "", false};
        }
        autoFolder = {"Auto", 797, "Automatische Filter", "Filter_Auto", false};
        global = {"Global", 806, "Öffentliche Filter", "Filter_Öffentlich", false};
        userFolder = {"User", 807, "Private Filter", "Filter_User", true};
        moduleActive = !user || g_objUser->DVDArchivIsActive();
        if (myDVDs) {
            groups << virtualGroup(
                          "Besitzstatus", 798, "Besitzstatus", "AutoFilter_Video_Besitzstatus",
                          lookup("tblBesitzstatus", "Besitzstatus"), column("Besitzstatus"))
                   << storedGroup("Bewertung", 799, "Bewertung", "AutoFilter_Video_Bewertung",
                                  true);
        }
        // These four groups show stored rows, whereas the video tree reads the same topics from
        // its lookup tables. For this category the update command emits UpdateDVDArchivAutoFilter
        // instead of rebuilding the tree itself.
        groups << storedGroup("FSK", 800, "FSKs", "AutoFilter_Video_FSK", false)
               << storedGroup("Genre", 801, "Genres", "AutoFilter_Video_Genre", false)
               << storedGroup("Jahr", 802, "Jahre", "AutoFilter_Video_Jahr", false)
               << storedGroup("Schauspieler", 803, "Schauspieler", "AutoFilter_Video_Schauspieler",
                              false);
        if (myDVDs) {
            groups << virtualGroup("Standort", 804, "Standorte", "AutoFilter_Video_Standort",
                                   lookup("tblDVDArchivStandort", "Standort"), column("Standort"));
        }
        // The title filters of the video tree.
        groups << storedGroup("Titel", 805, "Titel", "AutoFilter_Video_Titel", false,
                              QStringLiteral("Video.Auto.Titel"));
        break;
    }
    default:
        return true;
    }

    // A numbered text is looked up with the fixed one as second argument, a plain text is shown as
    // it is, and an empty one becomes the line of hyphens.
    auto textOf = [](const FixedNode &n) {
        if (n.textNo > 0)
            return GetString(n.textNo, QString::fromUtf8(n.text));
        return *n.text ? QString::fromUtf8(n.text) : Hyphens;
    };
    // Adds one fixed node and sets its Tag. It reports through buildTree's own err, so a failure
    // here is what the caller of the build gets to see.
    auto add = [&](QTreeWidgetItem *parent, const FixedNode &n) -> QTreeWidgetItem * {
        const QString key =
            *n.name ? rootKey + QLatin1Char('.') + QString::fromUtf8(n.name) : rootKey;
        QTreeWidgetItem *item =
            addNode(index, parent, key, textOf(n), QString::fromUtf8(n.image), err);
        if (!item)
            return nullptr;
        if (n.stored) {
            // A stored filter that cannot be read does not stop the build; the node is shown with
            // an empty Tag.
            ErrPair ignored;
            setTag(item, GetTreeNodeFilter(key, ignored));
        } else {
            setTag(item, TavlinFolder);
        }
        return item;
    };

    QTreeWidgetItem *rootItem = add(nullptr, root);
    if (!rootItem)
        return false;
    for (const FixedNode &n : std::as_const(nodes)) {
        if (!add(rootItem, n))
            return false;
    }
    QTreeWidgetItem *autoItem = add(rootItem, autoFolder);
    if (!autoItem)
        return false;
    // With an inactive module the automatic folder is still there but stays empty, so the tree
    // keeps its shape and the costly groups are not read.
    if (moduleActive)
        addAutoGroups(index, autoItem, groups);
    // The private and public folders are filled from their stored rows. An error in one leaves it
    // incomplete without holding up the other.
    for (const FixedNode &n : {global, userFolder}) {
        QTreeWidgetItem *folder = add(rootItem, n);
        if (!folder)
            return false;
        ErrPair inner;
        GetTreeUserNodes(index, folder, keyOf(folder), false, inner);
    }
    tree->collapseAll();
    // Selects the root without raising FilterSelected: the handlers are connected to itemClicked
    // and itemActivated, and setting the current item emits neither. Callers that want the filter
    // applied go through SelectTreeNode.
    tree->setCurrentItem(rootItem);
    rootItem->setExpanded(true);
    return true;
}

// ------------------------------------------------------------ public operations

bool ctl_TreeView::Init(ErrPair &err)
{
    // Stops at the first category that fails, so the trees after it in this list stay unbuilt.
    for (int index : {int(Kategorie::Audio), int(Kategorie::Video), int(Kategorie::Cover),
                      int(Kategorie::DVDArchiv)}) {
        ErrPair inner;
        if (!buildTreeOf(index, inner)) {
            err.lngErrNo = inner.lngErrNo;
            err.strErrDescr = Krondel::errorText(
                inner.strErrDescr, Module, QStringLiteral("Function"), QStringLiteral("Init"));
            Krondel::logError(err.lngErrNo, err.strErrDescr);
            return false;
        }
    }
    return true;
}

bool ctl_TreeView::Terminate(bool, ErrPair &err)
{
    err.clear();
    return true;
}

void ctl_TreeView::ShowTreeView(qint16 intKategorie, const QString &strNodeName)
{
    if (intKategorie < 0 || intKategorie >= Kategorie::Count)
        return;
    // The trees share one grid cell, so the others have to be hidden before the wanted one is
    // shown.
    for (QTreeWidget *tree : m_trees)
        tree->setVisible(false);
    // What was cut or copied belongs to the category being left; dropping it keeps it from being
    // pasted into another category's folders.
    ClearTreeClipboard();
    m_trees[intKategorie]->setVisible(true);
    // Must be set before SelectTreeNode, because the click handler chooses the reload flags and
    // the signal's base statement by the current category.
    mintAktuelleKategorie = intKategorie;
    if (!strNodeName.isEmpty())
        SelectTreeNode(intKategorie, strNodeName);
}

// Selects a node and acts as if it had been clicked, so views receive its filter. An unknown key
// is logged and changes neither the selection nor the filter in force.
void ctl_TreeView::SelectTreeNode(qint16 intKategorie, const QString &strNodeName)
{
    if (intKategorie < 0 || intKategorie >= Kategorie::Count) {
        Krondel::logError(9, QStringLiteral("Subscript out of range"), Module,
                          QStringLiteral("Sub"), QStringLiteral("SelectTreeNode"));
        return;
    }
    // Stored and automatic nodes have upper-case keys; fixed nodes keep
    // their mixed case and are found by the second try.
    QTreeWidgetItem *item = node(intKategorie, TreeNodeStore::upperKey(strNodeName));
    if (!item)
        item = node(intKategorie, strNodeName);
    if (!item) {
        Krondel::logError(ElementNotFound, ElementNotFoundText, Module, QStringLiteral("Sub"),
                          QStringLiteral("SelectTreeNode"));
        return;
    }
    m_trees[intKategorie]->setCurrentItem(item);
    // Called by hand because setCurrentItem does not emit itemClicked. If the key equals the last
    // one handled, nothing is raised; callers that need the signal again clear mstrLastNodeKey
    // first.
    treeMedien_NodeClick(intKategorie, item);
}

QString ctl_TreeView::GetTreeMainNodeStatement(qint16 intKategorie, const QString &strNodeName)
{
    // Takes the key exactly as given. The fixed nodes asked for here keep their mixed case, so the
    // caller must write it the same way.
    QTreeWidgetItem *item = node(intKategorie, strNodeName);
    if (!item) {
        Krondel::logError(ElementNotFound, ElementNotFoundText, Module, QStringLiteral("Function"),
                          QStringLiteral("GetTreeMainNodeStatement"));
        return QString();
    }
    return tagOf(item);
}

void ctl_TreeView::ReInitTreeView(qint16 intKategorie, const QString &strNodeName)
{
    // Without this, selecting the node that was active before the rebuild would count as a
    // repeated click, and its possibly changed filter would not be raised.
    mstrLastNodeKey.clear();
    if (intKategorie < 0 || intKategorie >= Kategorie::Count)
        return;
    ErrPair err;
    if (!buildTreeOf(intKategorie, err)) {
        logHandlerError(err, QStringLiteral("ReInitTreeView"));
        return;
    }
    pump();
    // If the named node no longer exists, SelectTreeNode logs that and the root selected by the
    // build remains current.
    SelectTreeNode(intKategorie, strNodeName);
}

void ctl_TreeView::SetTreeNodeStatement(qint16 intKategorie, const QString &strNodeName,
                                        const QString &strNodeFilter, bool blnGetNodeFilterFromDB)
{
    // The statement of a user node is about to change, so a click on that node must count as new
    // even if it was the last one. The comparison with 0 requires a category name in front of the
    // dot.
    if (strNodeName.indexOf(QStringLiteral(".User"), 0, Qt::CaseInsensitive) > 0)
        mstrLastNodeKey.clear();
    QTreeWidgetItem *item = node(intKategorie, strNodeName);
    if (!item) {
        Krondel::logError(ElementNotFound, ElementNotFoundText, Module, QStringLiteral("Sub"),
                          QStringLiteral("SetTreeNodeStatement"));
        return;
    }
    // With the flag set, strNodeFilter is ignored and the Tag is read from the stored row; an
    // unreadable row leaves it empty.
    if (blnGetNodeFilterFromDB) {
        ErrPair ignored;
        setTag(item, GetTreeNodeFilter(strNodeName, ignored));
    } else {
        setTag(item, strNodeFilter);
    }
}

// Finds the folder that new or pasted items go to. A selected folder answers with its own key and
// a filter inside the user areas with its parent's. A category root, or a fixed node directly
// below it such as Audio.CD, leads to Audio.User. Anything in the automatic area is redirected to
// the category's private folder. Without a selection the result is empty and the case is logged.
QString ctl_TreeView::GetCurrentTreeNodeFolderName(qint16 intKategorie)
{
    QTreeWidget *tree = treeMedien(intKategorie);
    QTreeWidgetItem *n = tree ? tree->currentItem() : nullptr;
    if (!n) {
        Krondel::logError(91, QStringLiteral("Object variable not set"), Module,
                          QStringLiteral("Function"),
                          QStringLiteral("GetCurrentTreeNodeFolderName"));
        return QString();
    }
    const QString key = keyOf(n);
    const QString tag = tagOf(n);
    const QString rootKey = Kategorie::keyOfIndex(intKategorie);
    QString folder;
    // The main folder test comes along because groups and separators carry the TAVLIN_FOLDER
    // marker too, yet must not take user filters.
    if (IsThisMainUserFolderNode(key) ||
        (!IsThisMainFolderNode(key) &&
         (equalNoCase(tag, UserFolder) || equalNoCase(tag, TavlinFolder)))) {
        folder = key;
    } else if (Kategorie::indexOfKey(key) < 0 && n->parent()) {
        // A parent that is a category root cannot hold filters directly, so its private folder
        // takes its place.
        const QString parentKey = keyOf(n->parent());
        folder =
            Kategorie::indexOfKey(parentKey) < 0 ? parentKey : parentKey + QStringLiteral(".User");
    } else {
        folder = key + QStringLiteral(".User");
    }
    // The automatic area shows only what the program puts there: a filter
    // made while one of its nodes is selected goes to the private folder.
    if (IsThisMainFolderNode(folder))
        folder = rootKey + QStringLiteral(".User");
    return folder;
}

QString ctl_TreeView::GetCurrentTreeNodeName(qint16 intKategorie)
{
    QTreeWidget *tree = treeMedien(intKategorie);
    QTreeWidgetItem *n = tree ? tree->currentItem() : nullptr;
    return n ? keyOf(n) : QString();
}

QString ctl_TreeView::GetCurrentTreeNodeSQLFilter(qint16 intKategorie)
{
    QTreeWidget *tree = treeMedien(intKategorie);
    QTreeWidgetItem *n = tree ? tree->currentItem() : nullptr;
    if (!n) {
        Krondel::logError(91, QStringLiteral("Object variable not set"), Module,
                          QStringLiteral("Function"),
                          QStringLiteral("GetCurrentTreeNodeSQLFilter"));
        return QString();
    }
    // The Tag is returned as it stands, so for a folder this is the marker word and not a criteria
    // text.
    return tagOf(n);
}

// Passing true in blnInvisible shows the tree, as the value goes to setVisible unchanged. An index
// out of range does nothing.
void ctl_TreeView::treeMedienEnabled(qint16 intKategorie, bool blnEnabled, bool blnInvisible)
{
    if (QTreeWidget *tree = treeMedien(intKategorie)) {
        tree->setEnabled(blnEnabled);
        // The trees share one spot: another category's tree is never shown
        // over the current one (ShowTreeView shows it when its tab comes).
        tree->setVisible(blnInvisible && intKategorie == mintAktuelleKategorie);
    }
}

// ------------------------------------------------------------ node click

void ctl_TreeView::raiseFilterSelected(qint16 kategorie, qint32 action, const QString &statement,
                                       const QString &criteria, const QString &key)
{
    // The signal gets local copies, so nothing a receiver does to its arguments can reach the
    // members or the caller's values.
    qint16 k = kategorie;
    qint32 a = action;
    QString s = statement;
    QString c = criteria;
    QString n = key;
    emit FilterSelected(k, a, s, c, n);
}

// Turns a click into FilterSelected. Action 0 carries criteria to apply to the current statement,
// while 1 and 2 carry a whole statement, 2 being used for the duplicates and My-DVDs nodes. The
// flags remember that a view shows something other than its category's main statement, so that
// this is raised first when an ordinary filter follows.
void ctl_TreeView::treeMedien_NodeClick(int index, QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString key = keyOf(item);
    // A repeated click on the same node raises nothing. Keys are compared without letter case, as
    // the same node may be named in either form.
    if (equalNoCase(key, mstrLastNodeKey))
        return;
    const QString tag = tagOf(item);
    qint32 action = 0;
    QString statement;
    QString criteria;
    bool raise = true;

    // Either flag means that the main statement has to be raised again. Both are read up front
    // because the branches below reset them.
    const bool audioReload = mblnAudioSpecialNodeActive || m_audioDQE;
    const bool videoReload = mblnVideoSpecialNodeActive || m_videoDQE;
    const bool dvdReload = mblnDVDArchivSpecialNodeActive || m_dvdArchivDQE;

    // A click on the category root. Where a reload is due it raises the main statement with action
    // 1; otherwise it raises action 0 with empty criteria, which merely lifts the filter.
    if (Kategorie::indexOfKey(key) >= 0) {
        bool reload = false;
        switch (mintAktuelleKategorie) {
        case Kategorie::Audio:
            reload = audioReload;
            if (reload)
                mblnAudioSpecialNodeActive = m_audioDQE = false;
            break;
        case Kategorie::Video:
            reload = videoReload;
            if (reload)
                mblnVideoSpecialNodeActive = m_videoDQE = false;
            break;
        case Kategorie::Cover:
            reload = m_coverDQE;
            m_coverDQE = false;
            break;
        case Kategorie::DVDArchiv:
            reload = dvdReload;
            if (reload)
                mblnDVDArchivSpecialNodeActive = m_dvdArchivDQE = false;
            break;
        }
        if (reload) {
            action = 1;
            statement = tag;
        }
    } else if (equalNoCase(key, QStringLiteral("Audio.Dubletten"))) {
        // Raises the node's own statement and sets the flag, so that the next ordinary filter or
        // the root brings the main statement back first.
        action = 2;
        statement = tag;
        mblnAudioSpecialNodeActive = true;
    } else if (equalNoCase(key, QStringLiteral("Video.Dubletten"))) {
        action = 2;
        statement = tag;
        mblnVideoSpecialNodeActive = true;
    } else if (equalNoCase(key, QStringLiteral("DVDArchiv.MyDVDs"))) {
        action = 2;
        statement = tag;
        mblnDVDArchivSpecialNodeActive = true;
    } else if (tag.isEmpty() || equalNoCase(tag, TavlinFolder) || equalNoCase(tag, UserFolder)) {
        // Folders, separators and nodes without criteria raise nothing, but they still become the
        // last key below. Clicking a filter, then a folder and then the same filter therefore
        // raises the filter twice.
        raise = false;
    } else {
        // An ordinary filter is just a set of criteria and needs the right statement underneath.
        // Where a flag is set, two signals go out: first the base statement with empty criteria,
        // then the filter itself with action 0.
        const qint16 current = mintAktuelleKategorie;
        switch (current) {
        case Kategorie::Audio:
            if (audioReload) {
                raiseFilterSelected(current, 1,
                                    GetTreeMainNodeStatement(3, QStringLiteral("Audio")), QString(),
                                    key);
                // Reset once the main statement has been raised, so further filters in this
                // category send their criteria alone.
                mblnAudioSpecialNodeActive = m_audioDQE = false;
            }
            break;
        case Kategorie::Video:
            if (videoReload) {
                raiseFilterSelected(current, 1,
                                    GetTreeMainNodeStatement(2, QStringLiteral("Video")), QString(),
                                    key);
                mblnVideoSpecialNodeActive = m_videoDQE = false;
            }
            break;
        case Kategorie::Cover:
            if (m_coverDQE) {
                raiseFilterSelected(current, 1,
                                    GetTreeMainNodeStatement(1, QStringLiteral("Cover")), QString(),
                                    key);
                m_coverDQE = false;
            }
            break;
        case Kategorie::DVDArchiv:
            if (dvdReload) {
                // Inside the My-DVDs area a filter narrows that area, so its statement is raised
                // as the base instead of the main one. The flag stays set, so this happens before
                // each further filter until the root is clicked.
                if (mblnDVDArchivSpecialNodeActive)
                    raiseFilterSelected(
                        current, 2, GetTreeMainNodeStatement(0, QStringLiteral("DVDArchiv.MyDVDs")),
                        QString(), key);
                else
                    raiseFilterSelected(current, 1,
                                        GetTreeMainNodeStatement(0, QStringLiteral("DVDArchiv")),
                                        QString(), key);
                // The My-DVDs area stays until its root is clicked.
                m_dvdArchivDQE = false;
            }
            break;
        }
        action = 0;
        criteria = tag;
    }
    if (raise)
        raiseFilterSelected(qint16(index), action, statement, criteria, key);
    mstrLastNodeKey = key;
}

// ------------------------------------------------------------ context menu

bool ctl_TreeView::eventFilter(QObject *watched, QEvent *event)
{
    // The right button selects nothing: the menu works on the selected
    // node, whose Tag the views read as the criteria in force.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            // Swallows the press for the trees' viewports alone; events of other watched objects
            // go on to the base class.
            for (QTreeWidget *tree : m_trees) {
                if (watched == tree->viewport())
                    return true;
            }
        }
    }
    // The menu opens on release, and just for the tree of the current category. Returning true
    // keeps the release from the tree, which did not see the press either.
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < Kategorie::Count; ++i) {
            if (watched == m_trees[i]->viewport() && i == mintAktuelleKategorie) {
                auto *mouse = static_cast<QMouseEvent *>(event);
                if (mouse->button() == Qt::RightButton) {
                    treeMedien_MouseUp(mouse->button(), mouse->globalPosition().toPoint());
                    return true;
                }
            }
        }
    }
    return CategoryTree::eventFilter(watched, event);
}

// Sets the menu's entries for the selected node and opens it. The private and public areas allow
// editing, the rest of the tree allows new filters and the update, the automatic area offers the
// update alone, and separators get no menu.
void ctl_TreeView::treeMedien_MouseUp(Qt::MouseButton button, const QPoint &globalPos)
{
    if (button != Qt::RightButton)
        return;
    QTreeWidgetItem *n = m_trees[mintAktuelleKategorie]->currentItem();
    if (!n)
        return;
    const QString key = keyOf(n);
    const bool isCover = mintAktuelleKategorie == Kategorie::Cover;
    // The closing dot limits this to nodes inside the two areas: AUDIO.USER.ROCK matches,
    // Audio.User itself does not. So the area folders can take new content but cannot be renamed,
    // cut or deleted.
    const bool below = key.contains(QStringLiteral(".Global."), Qt::CaseInsensitive) ||
                       key.contains(QStringLiteral(".User."), Qt::CaseInsensitive);
    const bool userFolder = IsThisMainUserFolderNode(key);

    if (!IsThisMainFolderNode(key)) {
        menuEntry("mnuTreeUpdateAutoFilter")->setEnabled(!isCover);
        menuEntry("mnuTreeCreateFolder")->setEnabled(userFolder || below);
        menuEntry("mnuTreeNewFilter")->setEnabled(true);
        // Rename and delete serve folders and filters alike, so their captions are set anew each
        // time. Editing applies to filters only.
        if (equalNoCase(tagOf(n), UserFolder)) {
            menuEntry("mnuTreeEdit")->setEnabled(false);
            menuEntry("mnuTreeRename")
                ->setText(GetString(760, QStringLiteral("Ordner &umbenennen")));
            menuEntry("mnuTreeDelete")->setText(GetString(761, QStringLiteral("Ordner &löschen")));
        } else {
            menuEntry("mnuTreeEdit")->setEnabled(below);
            menuEntry("mnuTreeRename")
                ->setText(GetString(762, QStringLiteral("Filter &umbenennen")));
            menuEntry("mnuTreeDelete")->setText(GetString(763, QStringLiteral("Filter &löschen")));
        }
        menuEntry("mnuTreeCopy")->setEnabled(below);
        menuEntry("mnuTreeCut")->setEnabled(below);
        // Pasting needs something on the clipboard and a target in one of the user areas.
        menuEntry("mnuTreePaste")->setEnabled(m_clipboard.mode != 0 && (userFolder || below));
        menuEntry("mnuTreeRename")->setEnabled(below);
        menuEntry("mnuTreeDelete")->setEnabled(below);
        // popup returns at once; the chosen entry's handler runs later and reads the selected node
        // again.
        m_menu->popup(globalPos);
    } else if (key.contains(QStringLiteral(".Auto"), Qt::CaseInsensitive) && !isCover) {
        DisableTreeMenu();
        menuEntry("mnuTreeUpdateAutoFilter")->setEnabled(true);
        m_menu->popup(globalPos);
    }
}

void ctl_TreeView::mnuTreeNewFilter_Click()
{
    qint16 kategorie = mintAktuelleKategorie;
    QString folder = GetCurrentTreeNodeFolderName(mintAktuelleKategorie);
    emit FilterCreate(kategorie, folder);
}

void ctl_TreeView::mnuTreeCreateFolder_Click()
{
    QString name = askText(this,
                           GetString(747, QStringLiteral("Bitte geben sie den Namen für den "
                                                         "Ordner ein.")),
                           QString());
    // An empty answer also covers a cancelled prompt, so both lead to this message.
    if (name.isEmpty()) {
        tell(GetString(750, QStringLiteral("Sie haben keinen Ordnernamen eingegeben!")),
             MessageService::Icon::Critical);
        return;
    }
    // The name becomes one step of a dotted key, so a dot inside it would be taken for a further
    // level.
    name = CheckFilterName4Dot(name, false);
    // With Audio.User selected and the name Rock entered, the key is Audio.User.Rock.
    const QString key =
        GetCurrentTreeNodeFolderName(mintAktuelleKategorie) + QLatin1Char('.') + name;
    ErrPair check;
    if (IsNodeNameInDB(key, check)) {
        tell(MessageService::join(
            {GetString(748, QStringLiteral("Der von Ihnen eingegebene Ordnername wird bereits "
                                           "verwendet.")),
             GetString(749, QStringLiteral("Bitte geben Sie einen anderen Ordnernamen ein."))}));
        return;
    }
    ErrPair err;
    if (!CreateNewTreeMedienNode(key, UserFolder, QStringLiteral("Filter_Ordner"),
                                 QStringLiteral(""), err)) {
        logHandlerError(err, QStringLiteral("mnuTreeCreateFolder_Click"));
        return;
    }
    // The tree is rebuilt from the stored rows, and the new folder is found again and selected
    // although its node now has an upper-case key.
    ReInitTreeView(mintAktuelleKategorie, key);
}

void ctl_TreeView::mnuTreeUpdateAutoFilter_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    pump();
    // Audio and Video are rebuilt here, which reads their lookup groups again, and end with the
    // root selected. The DVD archive is left to the receiver of the signal, and for Cover nothing
    // happens.
    switch (mintAktuelleKategorie) {
    case Kategorie::DVDArchiv:
        emit UpdateDVDArchivAutoFilter();
        break;
    case Kategorie::Video:
        ReInitTreeView(Kategorie::Video, QStringLiteral("Video"));
        break;
    case Kategorie::Audio:
        ReInitTreeView(Kategorie::Audio, QStringLiteral("Audio"));
        break;
    default:
        break;
    }
    QApplication::restoreOverrideCursor();
    pump();
}

// Only remembers the node; the stored rows stay untouched until it is pasted, so a cut without a
// paste changes nothing.
void ctl_TreeView::mnuTreeCut_Click()
{
    ClearTreeClipboard();
    QTreeWidgetItem *n = m_trees[mintAktuelleKategorie]->currentItem();
    if (!n)
        return;
    m_clipboard.text = n->text(0);
    m_clipboard.tag = tagOf(n);
    // For a folder this is the folder's own key, for a filter the key of the folder it lies in.
    // mnuTreePaste_Click relies on that difference when it puts the source key together.
    m_clipboard.sourceFolder = GetCurrentTreeNodeFolderName(mintAktuelleKategorie);
    // 2 stands for moving and 1 for copying; 0 is taken as an empty clipboard.
    m_clipboard.mode = 2;
}

void ctl_TreeView::mnuTreeCopy_Click()
{
    mnuTreeCut_Click();
    // Without a selected node the cut has left the clipboard empty, and it must stay so.
    if (m_clipboard.mode != 0)
        m_clipboard.mode = 1;
}

// Returns true if target is already taken, after telling the user. The message is put together
// from six consecutive texts starting at firstText, so 808 stands for 808 to 813 and 814 for 814
// to 819. Callers then return false with err unset, which is how a refusal differs from a failure.
bool ctl_TreeView::refuseClash(const QString &target, bool isFolder, int firstText)
{
    ErrPair check;
    if (!IsNodeNameInDB(target, check))
        return false;
    const QString kind = isFolder ? GetString(firstText + 1, QStringLiteral("Ordner"))
                                  : GetString(firstText + 2, QStringLiteral("Filter"));
    tell(GetString(firstText, QStringLiteral("Es ist bereits ein gleichnamiger ")) + kind +
         GetString(firstText + 3, QStringLiteral(" vorhanden.")) + QStringLiteral("\n\n") +
         GetString(firstText + 4, QStringLiteral("Der ")) + kind +
         GetString(firstText + 5, QStringLiteral(" kann nicht eingefügt werden.")));
    return true;
}

bool ctl_TreeView::CopyCurrentTreeMedienNode(const QString &strCurrentNodeName,
                                             const QString &strCurrentNodeBase,
                                             const QString &strTargetFolderName, bool blnIsFolder,
                                             ErrPair &err)
{
    // Tested before a row is written, so a refused copy leaves the stored rows as they were.
    if (refuseClash(strTargetFolderName, blnIsFolder, 808))
        return false;
    return TreeNodeStore::copyRows(strCurrentNodeName, strCurrentNodeBase, strTargetFolderName,
                                   blnIsFolder, false, err,
                                   QStringLiteral("CopyCurrentTreeMedienNode"));
}

bool ctl_TreeView::moveAcrossAreas(const QString &source, const QString &base,
                                   const QString &target, bool isFolder, ErrPair &err)
{
    if (refuseClash(target, isFolder, 808))
        return false;
    // The same copy with the flag for moving set, so the source rows go within the same operation
    // and a failure cannot leave half a move.
    return TreeNodeStore::copyRows(source, base, target, isFolder, true, err,
                                   QStringLiteral("CopyCurrentTreeMedienNode"));
}

bool ctl_TreeView::DeleteCurrentTreeMedienNode(const QString &strNodeName, bool blnIsFolder,
                                               ErrPair &err)
{
    return TreeNodeStore::deleteRows(strNodeName, blnIsFolder, err,
                                     QStringLiteral("DeleteCurrentTreeMedienNode"));
}

bool ctl_TreeView::RenameCurrentTreeMedienNode(const QString &strOldNodeName,
                                               const QString &strNewNodeName, bool blnIsFolder,
                                               ErrPair &err)
{
    // A change of letter case alone keeps the same key, so the clash test would find the node
    // itself and refuse the rename.
    if (!equalNoCase(strOldNodeName, strNewNodeName) &&
        refuseClash(strNewNodeName, blnIsFolder, 814))
        return false;
    return TreeNodeStore::renameRows(strOldNodeName, strNewNodeName, blnIsFolder, err,
                                     QStringLiteral("RenameCurrentTreeMedienNode"));
}

// Copies or moves what the clipboard holds into the folder of the selected node. There are three
// outcomes: a rebuild that selects the target, a logged error, or nothing more than a message
// already shown. The clipboard is emptied in each case, so a second paste needs a new copy.
void ctl_TreeView::mnuTreePaste_Click()
{
    const QString handler = QStringLiteral("mnuTreePaste_Click");
    m_clipboard.targetFolder = GetCurrentTreeNodeFolderName(mintAktuelleKategorie);
    const QString s = m_clipboard.sourceFolder;
    const QString t = m_clipboard.targetFolder;
    const bool isFolder = equalNoCase(m_clipboard.tag, UserFolder);
    // sourceFolder already is the folder's own key, but for a filter it is the parent's. A filter
    // Rock cut from AUDIO.USER therefore has the source key AUDIO.USER.Rock.
    const QString sourceKey = isFolder ? s : s + QLatin1Char('.') + m_clipboard.text;
    const QString targetKey = t + QLatin1Char('.') + m_clipboard.text;
    bool rebuild = false;
    ErrPair err;
    bool failed = false;

    if (m_clipboard.mode == 1) {
        // No success and no error number means that the name was taken. The tree is then rebuilt
        // all the same and shows the existing node of that name.
        if (CopyCurrentTreeMedienNode(sourceKey, s, targetKey, isFolder, err) || err.lngErrNo == 0)
            rebuild = true;
        else
            failed = true;
    } else if (m_clipboard.mode == 2) {
        // The two folders are kept in different databases, so changing the name of the rows cannot
        // move them.
        if (TreeNodeDatabase(s) != TreeNodeDatabase(t)) {
            // Into the other area: copied and deleted as one unit.
            if (moveAcrossAreas(sourceKey, s, targetKey, isFolder, err) || err.lngErrNo == 0)
                rebuild = true;
            else
                failed = true;
        } else if (isFolder &&
                   (equalNoCase(t, s) || t.startsWith(s + QLatin1Char('.'), Qt::CaseInsensitive))) {
            // A folder cannot go into itself or below itself, since its new key would start with
            // its old one. The dot in the test keeps a neighbour apart: AUDIO.USER.AB does not
            // count as lying below AUDIO.USER.A.
            tell(
                GetString(758, QStringLiteral("Sie haben versucht, einen Ordner innerhalb der "
                                              "selben Ordnerstruktur nach unten zu verschieben.")) +
                QStringLiteral("\n\n") +
                GetString(759, QStringLiteral("Der Vorgang wurde daher abgebrochen.")));
        } else if (RenameCurrentTreeMedienNode(sourceKey, targetKey, isFolder, err)) {
            rebuild = true;
        } else if (err.lngErrNo != 0) {
            // A move refused because of a taken name has no error number; it is neither logged nor
            // followed by a rebuild, as the message has been shown.
            failed = true;
        }
    }
    if (failed)
        logHandlerError(err, handler);
    else if (rebuild)
        ReInitTreeView(mintAktuelleKategorie, targetKey);
    // Comes last, because the keys and the folder test above are built from the clipboard's
    // content.
    ClearTreeClipboard();
}

void ctl_TreeView::mnuTreeEdit_Click()
{
    QTreeWidgetItem *n = m_trees[mintAktuelleKategorie]->currentItem();
    if (!n)
        return;
    QString key = keyOf(n);
    QString xml;
    bool found = false;
    ErrPair err;
    if (!TreeNodeStore::nodeFilterXml(key, xml, found, err, QStringLiteral("mnuTreeEdit_Click"))) {
        return;
    }
    // A node without a stored filter definition opens no editor.
    if (found) {
        qint16 kategorie = mintAktuelleKategorie;
        emit FilterEdit(kategorie, key, xml);
    }
}

// Asks for a new name, renames the stored rows and then brings the tree into line, by a rebuild
// for a folder and in place for a filter.
void ctl_TreeView::mnuTreeRename_Click()
{
    QTreeWidget *tree = m_trees[mintAktuelleKategorie];
    QTreeWidgetItem *n = tree->currentItem();
    if (!n)
        return;
    const bool isFolder = equalNoCase(tagOf(n), UserFolder);
    const QString key = keyOf(n);
    const QString parentKey = keyOf(n->parent());
    const QString prompt =
        GetString(751, QStringLiteral("Bitte geben sie den neuen Namen für den ")) +
        (isFolder ? GetString(752, QStringLiteral("Ordner"))
                  : GetString(753, QStringLiteral("Filter"))) +
        GetString(754, QStringLiteral(" ein."));
    QString name;
    // Repeats until the name is free or the user gives up. The old name is offered again each
    // time, and leaving it unchanged ends the command without a message.
    for (;;) {
        name = askText(this, prompt, n->text(0));
        pump();
        if (name == n->text(0))
            return;
        if (name.isEmpty()) {
            tell(GetString(757, QStringLiteral("Sie haben keinen Namen eingegeben oder Abbrechen "
                                               "gedrückt!")));
            return;
        }
        // If just the letter case changes, the database would report the node's own name as taken,
        // so the test below is skipped. Changing rock to Rock is therefore allowed.
        const bool caseOnly = equalNoCase(name, n->text(0));
        name = CheckFilterName4Dot(name, true);
        ErrPair check;
        if (!caseOnly && IsNodeNameInDB(parentKey + QLatin1Char('.') + name, check)) {
            tell(MessageService::join(
                {GetString(755, QStringLiteral("Der von Ihnen eingegebene Name wird bereits "
                                               "verwendet.")),
                 GetString(756, QStringLiteral("Bitte geben Sie einen anderen Namen ein."))}));
            continue;
        }
        break;
    }
    ErrPair err;
    if (!RenameCurrentTreeMedienNode(key, parentKey + QLatin1Char('.') + name, isFolder, err)) {
        // An error number of 0 means the rename was refused with a message, so there is nothing to
        // log.
        if (err.lngErrNo != 0)
            logHandlerError(err, QStringLiteral("mnuTreeRename_Click"));
        return;
    }
    // The key the next build gives the node, so it is found by it.
    const QString newKey = TreeNodeStore::upperKey(parentKey + QLatin1Char('.') + name);
    // The keys of everything inside a folder contain its name, so a renamed folder needs a
    // rebuild. A filter has no nodes below it, and changing its key and caption is enough and
    // keeps the tree's expanded state.
    if (isFolder) {
        ReInitTreeView(mintAktuelleKategorie, newKey);
    } else {
        // The map entry has to follow the new key, or the next selection by name would not find
        // the node.
        rekey(mintAktuelleKategorie, n, newKey);
        n->setText(0, name);
    }
}

void ctl_TreeView::mnuTreeDelete_Click()
{
    QTreeWidget *tree = m_trees[mintAktuelleKategorie];
    QTreeWidgetItem *n = tree->currentItem();
    if (!n)
        return;
    // Passed on to the delete, which for a folder takes the rows below it as well, as the question
    // warns.
    const bool isFolder = equalNoCase(tagOf(n), UserFolder);
    QString question;
    if (isFolder) {
        question = GetString(742, QStringLiteral("Wollen Sie den Ordner \"")) + n->text(0) +
                   GetString(743, QStringLiteral("\" wirklich löschen?")) + QStringLiteral("\n\n") +
                   GetString(744, QStringLiteral("Alle untergeordneten Filter werden ebenfalls "
                                                 "gelöscht!"));
    } else {
        question = GetString(745, QStringLiteral("Wollen Sie den Filter \"")) + n->text(0) +
                   GetString(746, QStringLiteral("\" wirklich löschen?"));
    }
    // Anything but an explicit Yes leaves the node alone, including a closed message box.
    if (tell(question, MessageService::Icon::None, MessageService::Buttons::YesNo) !=
        MessageService::Answer::Yes)
        return;
    ErrPair err;
    // The stored rows go first. If that fails, the tree still shows the node, in agreement with
    // what is stored.
    if (!DeleteCurrentTreeMedienNode(keyOf(n), isFolder, err)) {
        logHandlerError(err, QStringLiteral("mnuTreeDelete_Click"));
        return;
    }
    // Deletes the item, so n must not be used after this.
    removeNode(mintAktuelleKategorie, n);
    // Removing the current item makes the view choose another one without a click. Selecting it
    // here raises its filter, so that the views do not go on showing the deleted one.
    if (QTreeWidgetItem *now = tree->currentItem())
        SelectTreeNode(mintAktuelleKategorie, keyOf(now));
}
