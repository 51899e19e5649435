#pragma once

#include "errlog/krondel.h"

#include <QString>
#include <QWidget>

// The category tree as the main window uses it: four trees, one per
// category (by KategorieIndex), of which one is shown. The tree answers the
// main window only by its signals, whose arguments are passed by reference
// (direct connection only).
class CategoryTree : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Builds the trees of all four categories.
    virtual bool Init(ErrPair &err) = 0;
    // The text stored with the node of that key; for the category roots and
    // "DVDArchiv.MyDVDs" the full statement that loads the category. Empty
    // (and logged) for a missing node.
    virtual QString GetTreeMainNodeStatement(qint16 intKategorie, const QString &strNodeName) = 0;
    // The folder that a new filter of the category goes to.
    virtual QString GetCurrentTreeNodeFolderName(qint16 intKategorie) = 0;
    // The criteria of the category's selected node.
    virtual QString GetCurrentTreeNodeSQLFilter(qint16 intKategorie) = 0;
    // The key of the category's selected node; empty when none is selected.
    virtual QString GetCurrentTreeNodeName(qint16 intKategorie) = 0;
    // Shows the tree of the category (hiding the others); with a node name
    // also selects that node as SelectTreeNode does.
    virtual void ShowTreeView(qint16 intKategorie, const QString &strNodeName = QString()) = 0;
    // Selects the node and runs the node-click logic (FilterSelected).
    virtual void SelectTreeNode(qint16 intKategorie, const QString &strNodeName) = 0;
    // Rebuilds the category's tree and selects the node.
    virtual void ReInitTreeView(qint16 intKategorie, const QString &strNodeName) = 0;
    // Gives the node new criteria in memory (or those stored for it).
    virtual void SetTreeNodeStatement(qint16 intKategorie, const QString &strNodeName,
                                      const QString &strNodeFilter,
                                      bool blnGetNodeFilterFromDB = false) = 0;
    // Enables the category's tree and shows it (blnInvisible true) or hides it.
    virtual void treeMedienEnabled(qint16 intKategorie, bool blnEnabled, bool blnInvisible) = 0;
    // Marks a category as loaded in query mode: the next node click there
    // first reloads the category root.
    virtual void setAudioDQEIsActive(bool value) = 0;
    virtual void setVideoDQEIsActive(bool value) = 0;
    virtual void setCoverDQEIsActive(bool value) = 0;
    virtual void setDVDArchivDQEIsActive(bool value) = 0;

Q_SIGNALS:
    // intFilterAction: 0 apply the node's criteria as the record set's
    // filter, 1 load the category root's statement, 2 load a special node's
    // statement.
    void FilterSelected(qint16 &intAktuelleKategorie, qint32 &intFilterAction,
                        QString &strKategorieSQLStatement, QString &strNodeFilterAsKriteria,
                        QString &strNodeKey);
    void FilterEdit(qint16 &intAktuelleKategorie, QString &strNodeName,
                    QString &strNodeFilterAsXML);
    void FilterCreate(qint16 &intAktuelleKategorie, QString &strNodeBaseName);
    void UpdateDVDArchivAutoFilter();
};
