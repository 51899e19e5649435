#pragma once

// A catalogue and user settings of the real layout for the tree tests, the
// settings object with every module on, the column names of the catalogue,
// a tree control whose FilterSelected events are recorded, and an input box
// that answers from a script.

#include "common/columnabstractionlayer.h"
#include "common/commonfixture.h"
#include "common/treenodes.h"
#include "settings/user.h"
#include "tree/ctl_treeview.h"

#include <QTreeWidget>

class TreeFixture : public CommonFixture
{
public:
    TreeFixture()
    {
        g_objUser = std::make_unique<User>();
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setVideoModuleIsActive(true);
        g_objUser->setCoverModuleIsActive(true);
        g_objUser->setDVDArchivIsActive(true);
        g_objUser->setDVDArchivManagesDVDModule(1);
        g_objUser->setAutoFilterAudioLimitCount(500);
        g_objUser->setAutoFilterVideoLimitCount(500);
        ctl_TreeView::setInputBox([this](QWidget *, const QString &prompt, const QString &def) {
            prompts << prompt + QLatin1Char('|') + def;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }

    ~TreeFixture()
    {
        tree.reset();
        ctl_TreeView::setInputBox({});
        g_objColumnAbstractionLayer = nullptr;
        layer.reset();
        g_objUser.reset();
    }

    bool open()
    {
        if (!openCatalogue())
            return false;
        layer = std::make_unique<ColumnAbstractionLayer>();
        g_objColumnAbstractionLayer = layer.get();
        return true;
    }

    // A new control, built (Init) and showing the tree of the category;
    // its FilterSelected events go to `events` as
    // "category|action|statement|criteria|key".
    ctl_TreeView *build(int kategorie = 3)
    {
        tree = std::make_unique<ctl_TreeView>();
        QObject::connect(tree.get(), &CategoryTree::FilterSelected,
                         [this](qint16 &k, qint32 &a, QString &s, QString &c, QString &n) {
                             events << QStringLiteral("%1|%2|%3|%4|%5").arg(k).arg(a).arg(s, c, n);
                         });
        ErrPair err;
        if (!tree->Init(err))
            qWarning("Init: %s", qPrintable(err.strErrDescr));
        tree->ShowTreeView(qint16(kategorie));
        return tree.get();
    }

    // Inserts node rows (name, filter, icon, xml) into the database the name
    // routes to.
    static bool addRow(const QString &name, const QVariant &filter,
                       const QString &icon = QStringLiteral("UserFilter_01"),
                       const QString &xml = QStringLiteral("<x/>"))
    {
        const QString connection = TreeNodeDatabase(name) == DB_USER ? g_conUserDB : g_conMainDB;
        QSqlQuery q(QSqlDatabase::database(connection, false));
        q.prepare(QStringLiteral("INSERT INTO tblTreeMedien (NodeName, NodeFilter, NodeIcon, "
                                 "NodeFilterInXML) VALUES (?, ?, ?, ?)"));
        q.addBindValue(name);
        q.addBindValue(filter);
        q.addBindValue(icon);
        q.addBindValue(xml);
        if (!q.exec()) {
            qWarning("%s: %s", qPrintable(name), qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    }
    static bool addFolder(const QString &name)
    {
        return addRow(name, QStringLiteral("USER_FOLDER"), QStringLiteral("Filter_Ordner"),
                      QStringLiteral(""));
    }

    // Node rows of a database whose names begin with prefix (letter case
    // ignored), as "name|filter|icon|xml", in name order.
    static QStringList nodeRows(const QString &connection, const QString &prefix)
    {
        QStringList out;
        for (const QString &row : rows(
                 connection, QStringLiteral("SELECT NodeName, NodeFilter, NodeIcon, "
                                            "NodeFilterInXML FROM tblTreeMedien ORDER BY rowid"))) {
            if (row.startsWith(prefix, Qt::CaseInsensitive))
                out << row;
        }
        return out;
    }

    // Keys of the children of a node, in the tree's order.
    static QStringList childKeys(QTreeWidgetItem *item)
    {
        QStringList keys;
        for (int i = 0; item && i < item->childCount(); ++i)
            keys << ctl_TreeView::keyOf(item->child(i));
        return keys;
    }
    // Keys of every node below item, depth first.
    static QStringList allKeysBelow(QTreeWidgetItem *item)
    {
        QStringList keys;
        for (int i = 0; item && i < item->childCount(); ++i) {
            keys << ctl_TreeView::keyOf(item->child(i));
            keys << allKeysBelow(item->child(i));
        }
        return keys;
    }

    std::unique_ptr<ColumnAbstractionLayer> layer;
    std::unique_ptr<ctl_TreeView> tree;
    QStringList events;
    QStringList answers;
    QStringList prompts;
};
