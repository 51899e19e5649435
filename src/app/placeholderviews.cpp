#include "app/placeholderviews.h"

#include "platform/services.h"
#include "settings/user.h"
#include "views/categorykeys.h"

#include <QHeaderView>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The category's name as the start-module list shows it.
QString categoryCaption(int kategorieIndex)
{
    switch (kategorieIndex) {
    case Kategorie::Audio:
        return GetString(285, QStringLiteral("Audio"));
    case Kategorie::Video:
        return GetString(286, QStringLiteral("Video"));
    case Kategorie::Cover:
        return GetString(186, QStringLiteral("Cover"));
    case Kategorie::DVDArchiv:
        return GetString(287, QStringLiteral("DVD-Archiv"));
    }
    return QString();
}

const char *const ViewNames[] = {"ctlDVDArchiv", "ctlCover", "ctlVideo", "ctlAudio"};

} // namespace

bool PlaceholderRecordSet::setFilter(const QString &criteria, ErrPair &err)
{
    err.clear();
    m_filter = criteria;
    return true;
}

bool PlaceholderRecordSet::Requery(ErrPair &err)
{
    err.clear();
    return true;
}

PlaceholderView::PlaceholderView(int kategorieIndex, QWidget *parent)
    : CategoryView(parent), m_kategorieIndex(kategorieIndex)
{
    if (kategorieIndex >= 0 && kategorieIndex < 4)
        setObjectName(QString::fromLatin1(ViewNames[kategorieIndex]));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("flgGrid"));
    auto *model = new QStandardItemModel(0, 1, m_grid);
    model->setHorizontalHeaderLabels({QString()});
    m_grid->setModel(model);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);
}

bool PlaceholderView::moduleIsActive() const
{
    if (!g_objUser)
        return true;
    switch (m_kategorieIndex) {
    case Kategorie::Audio:
        return g_objUser->AudioModuleIsActive();
    case Kategorie::Video:
        return g_objUser->VideoModuleIsActive();
    case Kategorie::Cover:
        return g_objUser->CoverModuleIsActive();
    case Kategorie::DVDArchiv:
        return g_objUser->DVDArchivIsActive();
    }
    return false;
}

bool PlaceholderView::Init(const QString &strSQLStatement, ErrPair &err, bool, bool,
                           bool blnIsMyDVDArea)
{
    err.clear();
    m_statement = strSQLStatement;
    mblnIsMyDVDArea = blnIsMyDVDArea;
    bool active = moduleIsActive();
    emit DisableTreeAndRegister(active);
    return true;
}

bool PlaceholderView::InitWithValues(const QString &strSQLStatement, const QVariantList &,
                                     ErrPair &err, bool blnDoNotUseBaseSort,
                                     bool blnDoNotRestartDBConnection, bool blnIsMyDVDArea)
{
    return Init(strSQLStatement, err, blnDoNotUseBaseSort, blnDoNotRestartDBConnection,
                blnIsMyDVDArea);
}

bool PlaceholderView::Terminate(bool, ErrPair &err)
{
    err.clear();
    return true;
}

bool PlaceholderView::CreateNew(qint16, NewEntryRequest &)
{
    return false;
}

bool PlaceholderView::FastSearch(QString &, bool &blnSelectNode, ErrPair &err)
{
    err.clear();
    blnSelectNode = false;
    return true;
}

void PlaceholderView::GetMyEntryCounts()
{
    qint32 all = 0;
    qint32 current = 0;
    emit CurrentEntryCount(all, current);
}

GridRecordSet *PlaceholderView::GridData()
{
    GetMyEntryCounts();
    mblnShowOnlyFilterState = false;
    return &m_recordSet;
}

PlaceholderTree::PlaceholderTree(QWidget *parent) : CategoryTree(parent)
{
    setObjectName(QStringLiteral("ctl_TreeView"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < Kategorie::Count; ++i) {
        m_trees[i] = new QTreeWidget(this);
        m_trees[i]->setObjectName(QStringLiteral("treeMedien"));
        m_trees[i]->setProperty("Index", i);
        m_trees[i]->setHeaderHidden(true);
        m_stack->addWidget(m_trees[i]);
    }
}

void PlaceholderTree::build(int kategorieIndex)
{
    QTreeWidget *tree = m_trees[kategorieIndex];
    tree->clear();
    const QString key = Kategorie::keyOfIndex(kategorieIndex);
    auto *root = new QTreeWidgetItem(tree, {categoryCaption(kategorieIndex)});
    root->setData(0, Qt::UserRole, key);
    root->setExpanded(true);
    tree->setCurrentItem(root);
}

bool PlaceholderTree::Init(ErrPair &err)
{
    err.clear();
    for (int i = 0; i < Kategorie::Count; ++i)
        build(i);
    return true;
}

QString PlaceholderTree::GetCurrentTreeNodeFolderName(qint16 intKategorie)
{
    return Kategorie::keyOfIndex(intKategorie) + QStringLiteral(".User");
}

void PlaceholderTree::ShowTreeView(qint16 intKategorie, const QString &strNodeName)
{
    if (intKategorie < 0 || intKategorie >= Kategorie::Count)
        return;
    m_shown = intKategorie;
    m_stack->setCurrentIndex(intKategorie);
    if (!strNodeName.isEmpty())
        SelectTreeNode(intKategorie, strNodeName);
}

void PlaceholderTree::SelectTreeNode(qint16 intKategorie, const QString &strNodeName)
{
    if (intKategorie < 0 || intKategorie >= Kategorie::Count)
        return;
    QTreeWidget *tree = m_trees[intKategorie];
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toString().compare(strNodeName, Qt::CaseInsensitive) != 0)
            continue;
        tree->setCurrentItem(item);
        // A category root in the normal state: every row of the loaded list.
        qint16 kategorie = intKategorie;
        qint32 action = 0;
        QString statement;
        QString criteria;
        QString key = item->data(0, Qt::UserRole).toString();
        emit FilterSelected(kategorie, action, statement, criteria, key);
        return;
    }
}

void PlaceholderTree::ReInitTreeView(qint16 intKategorie, const QString &strNodeName)
{
    if (intKategorie < 0 || intKategorie >= Kategorie::Count)
        return;
    build(intKategorie);
    SelectTreeNode(intKategorie, strNodeName);
}

void PlaceholderTree::treeMedienEnabled(qint16 intKategorie, bool blnEnabled, bool blnInvisible)
{
    if (intKategorie < 0 || intKategorie >= Kategorie::Count)
        return;
    m_trees[intKategorie]->setEnabled(blnEnabled);
    m_trees[intKategorie]->setVisible(blnInvisible);
}
