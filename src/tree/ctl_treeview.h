#pragma once

#include "common/lookuporder.h"
#include "db/rowwatch.h"
#include "views/categorytree.h"

#include <QHash>
#include <QIcon>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QStackedLayout;
class QTreeWidget;
class QTreeWidgetItem;

// The category tree on the left of the main window: four trees (by
// KategorieIndex: 0 DVD archive, 1 cover, 2 video, 3 audio), of which the
// one of the current category is shown. Each node has a key (a dotted
// path), a text, an image key and a Tag: a full statement (roots, special
// nodes), filter criteria, "TAVLIN_FOLDER" (the program's folders) or
// "USER_FOLDER" (the user's folders). A click on a node tells the main
// window through FilterSelected how to filter or re-open the category's
// view; the context menu edits the stored folders and filters.
//
// Looking a node up by key is exact; every comparison of keys and Tags that
// the control makes itself ignores letter case.
class ctl_TreeView : public CategoryTree
{
    Q_OBJECT

public:
    explicit ctl_TreeView(QWidget *parent = nullptr);
    ~ctl_TreeView() override;

    // --- public operations
    bool Init(ErrPair &err) override;
    bool Terminate(bool blnIsUnexpectedTerminate, ErrPair &err);
    void ShowTreeView(qint16 intKategorie, const QString &strNodeName = QString()) override;
    void SelectTreeNode(qint16 intKategorie, const QString &strNodeName) override;
    QString GetTreeMainNodeStatement(qint16 intKategorie, const QString &strNodeName) override;
    void ReInitTreeView(qint16 intKategorie, const QString &strNodeName) override;
    void SetTreeNodeStatement(qint16 intKategorie, const QString &strNodeName,
                              const QString &strNodeFilter,
                              bool blnGetNodeFilterFromDB = false) override;
    QString GetCurrentTreeNodeFolderName(qint16 intKategorie) override;
    QString GetCurrentTreeNodeName(qint16 intKategorie) override;
    QString GetCurrentTreeNodeSQLFilter(qint16 intKategorie) override;
    // Copies a node (a folder with everything below it) to the complete new
    // key strTargetFolderName; strCurrentNodeBase is the key of the folder
    // that holds the node (a folder's own key). False with the pair as
    // passed when the new key is in use (the user was told); false with the
    // pair filled on failure.
    bool CopyCurrentTreeMedienNode(const QString &strCurrentNodeName,
                                   const QString &strCurrentNodeBase,
                                   const QString &strTargetFolderName, bool blnIsFolder,
                                   ErrPair &err);
    bool DeleteCurrentTreeMedienNode(const QString &strNodeName, bool blnIsFolder, ErrPair &err);
    bool RenameCurrentTreeMedienNode(const QString &strOldNodeName, const QString &strNewNodeName,
                                     bool blnIsFolder, ErrPair &err);
    void treeMedienEnabled(qint16 intKategorie, bool blnEnabled, bool blnInvisible) override;

    void setAudioDQEIsActive(bool value) override { m_audioDQE = value; }
    void setVideoDQEIsActive(bool value) override { m_videoDQE = value; }
    void setCoverDQEIsActive(bool value) override { m_coverDQE = value; }
    void setDVDArchivDQEIsActive(bool value) override { m_dvdArchivDQE = value; }

    // --- what the handlers and tests reach
    QTreeWidget *treeMedien(int index) const;
    QTreeWidgetItem *node(int index, const QString &key) const;
    static QString keyOf(const QTreeWidgetItem *item);
    static QString tagOf(const QTreeWidgetItem *item);
    static QString imageOf(const QTreeWidgetItem *item);
    qint16 currentCategory() const { return mintAktuelleKategorie; }
    // The node click (as a click of the user on the node of that tree).
    void treeMedien_NodeClick(int index, QTreeWidgetItem *item);
    // Opens the context menu at pos for the selected node of the current
    // tree (right button released there).
    void treeMedien_MouseUp(Qt::MouseButton button, const QPoint &globalPos);
    QMenu *mnuTree() const { return m_menu; }
    QAction *menuEntry(const char *name) const;

    void mnuTreeNewFilter_Click();
    void mnuTreeCreateFolder_Click();
    void mnuTreeUpdateAutoFilter_Click();
    void mnuTreeCut_Click();
    void mnuTreeCopy_Click();
    void mnuTreePaste_Click();
    void mnuTreeEdit_Click();
    void mnuTreeRename_Click();
    void mnuTreeDelete_Click();

    struct Clipboard
    {
        QString text;
        QString tag;
        QString sourceFolder;
        QString targetFolder;
        int mode = 0; // 0 none, 1 copy, 2 cut
    };
    const Clipboard &clipboard() const { return m_clipboard; }
    QString lastNodeKey() const { return mstrLastNodeKey; }

    // The node tree's icon of an image key (all 77 keys of the image list).
    static QIcon imageIcon(const QString &imageKey);
    static QStringList imageKeys();

    // The input box of the editing commands: returns the answer, "" for an
    // empty answer or Cancel. Tests install their own; empty restores the
    // real dialog.
    using InputBox = std::function<QString(QWidget *parent, const QString &prompt,
                                           const QString &defaultAnswer)>;
    static void setInputBox(InputBox box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Tree building
    bool InitAudioTree(ErrPair &err);
    bool InitVideoTree(ErrPair &err);
    bool InitCoverTree(ErrPair &err);
    bool InitDVDArchivTree(ErrPair &err);
    bool buildTree(int index, ErrPair &err);
    bool buildTreeOf(int index, ErrPair &err);

    QTreeWidgetItem *addNode(int index, QTreeWidgetItem *parent, const QString &key,
                             const QString &text, const QString &image, ErrPair &err);
    void setTag(QTreeWidgetItem *item, const QString &tag);
    QString GetTreeNodeFilter(const QString &strNodeName, ErrPair &err);
    bool GetTreeUserNodes(int index, QTreeWidgetItem *parent, const QString &parentKey,
                          bool keepTableOrder, ErrPair &err);
    struct AutoGroup;
    bool GetVirtualAutoFilterNodes(int index, QTreeWidgetItem *group, const QString &groupKey,
                                   const AutoGroup &g, ErrPair &err);
    QTreeWidgetItem *autoFilterNode(int index, const QString &key, const QString &value,
                                    const AutoGroup &g);
    bool countedNodes(int index, QTreeWidgetItem *group, const QString &groupKey,
                      const AutoGroup &g, QList<QTreeWidgetItem *> &kept, bool countOn);
    bool addNewAutoFilterNodes(int index, QTreeWidgetItem *group, const QString &groupKey,
                               const AutoGroup &g, QList<QTreeWidgetItem *> &kept);
    void addAutoGroups(int index, QTreeWidgetItem *autoFolder, const QList<AutoGroup> &groups);

    static bool IsThisMainFolderNode(const QString &strNodeName);
    static bool IsThisMainUserFolderNode(const QString &strNodeName);
    void ClearTreeClipboard();
    void DisableTreeMenu();
    void raiseFilterSelected(qint16 kategorie, qint32 action, const QString &statement,
                             const QString &criteria, const QString &key);
    void removeNode(int index, QTreeWidgetItem *item);
    void rekey(int index, QTreeWidgetItem *item, const QString &newKey);
    bool moveAcrossAreas(const QString &source, const QString &base, const QString &target,
                         bool isFolder, ErrPair &err);
    bool refuseClash(const QString &target, bool isFolder, int firstText);
    void logHandlerError(const ErrPair &err, const QString &handler);
    void pump();

    QTreeWidget *m_trees[4] = {};
    QHash<QString, QTreeWidgetItem *> m_keys[4];
    // A group that shows every value of a lookup table of texts, as it was
    // read: rebuilding the tree keeps its nodes and adds those of the rows
    // added since, unless the table lost rows. The program adds and deletes
    // lookup rows but never changes a value in place.
    struct LookupGroupState
    {
        qint64 rows = 0;
        qint64 maxId = 0;
        QString criteriaColumn;
        QString criteriaTemplate;
    };
    QHash<QString, LookupGroupState> m_lookupGroups[4];
    // A group of the most used values (artists by their songs): the counts
    // of the values it shows, so that rows added since can be counted on
    // top of them, as long as nothing else changed either table.
    struct CountedGroupState
    {
        RowWatch::Mark countMark;
        qint64 countRows = 0;
        qint64 countLastRow = 0;
        RowWatch::Mark lookupMark;
        LookupOrder::TableState lookup;
        qint64 limit = 0;
        // Link -> rows naming it, for every link at or above the threshold
        // (for every link when there are fewer than the limit).
        QHash<qint64, qint64> counts;
        // Link -> the value of its node.
        QHash<qint64, QString> shown;
        QString criteriaColumn;
        QString criteriaTemplate;
    };
    QHash<QString, CountedGroupState> m_countedGroups[4];
    // During a rebuild: the value nodes of those groups, taken out of the
    // old tree, by group key.
    QHash<QString, QList<QTreeWidgetItem *>> m_keptNodes;
    QStackedLayout *m_stack = nullptr;
    QMenu *m_menu = nullptr;

    qint16 mintAktuelleKategorie = 0;
    QString mstrLastNodeKey;
    bool m_audioDQE = false;
    bool m_videoDQE = false;
    bool m_coverDQE = false;
    bool m_dvdArchivDQE = false;
    bool mblnAudioSpecialNodeActive = false;
    bool mblnVideoSpecialNodeActive = false;
    bool mblnDVDArchivSpecialNodeActive = false;
    Clipboard m_clipboard;
};
