#pragma once

#include "views/categorytree.h"
#include "views/categoryview.h"
#include "views/gridrecordset.h"

class QStackedLayout;
class QTableView;
class QTreeWidget;

// Stand-ins for a category view and the category tree until the real ones
// are registered (AppHooks::setViewCreator, setTreeCreator): an empty grid,
// and a tree of the category roots. They answer every call as an empty
// category would.

class PlaceholderRecordSet : public GridRecordSet
{
public:
    QString Filter() const override { return m_filter.isEmpty() ? QStringLiteral("0") : m_filter; }
    bool setFilter(const QString &criteria, ErrPair &err) override;
    bool Requery(ErrPair &err) override;

private:
    QString m_filter;
};

class PlaceholderView : public CategoryView
{
    Q_OBJECT

public:
    // kategorieIndex: 0 DVD archive, 1 cover, 2 video, 3 audio.
    explicit PlaceholderView(int kategorieIndex, QWidget *parent = nullptr);

    bool Init(const QString &strSQLStatement, ErrPair &err, bool blnDoNotUseBaseSort = false,
              bool blnDoNotRestartDBConnection = false, bool blnIsMyDVDArea = false) override;
    bool InitWithValues(const QString &strSQLStatement, const QVariantList &values, ErrPair &err,
                        bool blnDoNotUseBaseSort = false, bool blnDoNotRestartDBConnection = false,
                        bool blnIsMyDVDArea = false) override;
    bool Terminate(bool blnIsUnexpectedTerminate, ErrPair &err) override;
    using CategoryView::Terminate;
    bool CreateNew(qint16 intNewOption, NewEntryRequest &request) override;
    using CategoryView::CreateNew;
    void SaveChanges() override {}
    void Sort() override {}
    void Search(const QString &, const QString &, bool) override {}
    bool FastSearch(QString &strUserNodeTag, bool &blnSelectNode, ErrPair &err) override;
    void SelSpezificRow(qint32) override {}
    bool GetRowFromID(qint32 &, const QString &) override { return false; }
    void RestoreGridSort() override {}
    void GetMyEntryCounts() override;
    void CheckSchreibschutz(bool = false) override {}
    void SelectAllEntrys() override {}
    GridRecordSet *GridData() override;

    QString statement() const { return m_statement; }

private:
    bool moduleIsActive() const;

    int m_kategorieIndex;
    QString m_statement;
    PlaceholderRecordSet m_recordSet;
    QTableView *m_grid = nullptr;
};

class PlaceholderTree : public CategoryTree
{
    Q_OBJECT

public:
    explicit PlaceholderTree(QWidget *parent = nullptr);

    bool Init(ErrPair &err) override;
    QString GetTreeMainNodeStatement(qint16, const QString &) override { return {}; }
    QString GetCurrentTreeNodeFolderName(qint16 intKategorie) override;
    QString GetCurrentTreeNodeSQLFilter(qint16) override { return {}; }
    void ShowTreeView(qint16 intKategorie, const QString &strNodeName = QString()) override;
    void SelectTreeNode(qint16 intKategorie, const QString &strNodeName) override;
    void ReInitTreeView(qint16 intKategorie, const QString &strNodeName) override;
    void SetTreeNodeStatement(qint16, const QString &, const QString &, bool = false) override {}
    void treeMedienEnabled(qint16 intKategorie, bool blnEnabled, bool blnInvisible) override;
    void setAudioDQEIsActive(bool) override {}
    void setVideoDQEIsActive(bool) override {}
    void setCoverDQEIsActive(bool) override {}
    void setDVDArchivDQEIsActive(bool) override {}

    qint16 shownCategory() const { return m_shown; }

private:
    void build(int kategorieIndex);

    QTreeWidget *m_trees[4] = {};
    QStackedLayout *m_stack = nullptr;
    qint16 m_shown = -1;
};
