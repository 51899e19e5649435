#pragma once

#include "errlog/krondel.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// The search as the category views reach it: the filter editor, the quick
// search and the interactive placeholders of saved filters. A view creates
// one object per task (createCategorySearch), connects the three events to
// its handlers, makes one call and releases the object. The tree library
// provides the implementation; the program registers it at start.
//
// Signals pass their arguments by reference (direct connection only): what
// the view writes into them goes back to the dialog.
class CategorySearch : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The filter editor over strMainSQLStatement on the named connection,
    // for a new filter in the folder strNodeFilterName (blnCreateFilter) or
    // the saved filter strNodeFilterName with its XML. True when the editor
    // was shown and closed, or not needed because the statement gave no row.
    virtual bool OpenSearch(const QString &conDBConnection, const QString &strMainSQLStatement,
                            const QString &strCallingModule, const QString &strNodeFilterName,
                            const QString &strFilterInXML, bool blnCreateFilter,
                            bool blnShowCompareValues, ErrPair &err) = 0;

    // The quick search over the rows that strCurrentSQLFilter (the current
    // node's criteria or statement) leaves of strMainSQLStatement, which ends
    // in " ORDER BY ...". After the call strCurrentSQLFilter holds the
    // criteria with their interactive values answered; bytLastResultMode and
    // strLastFilter describe the last search carried out (0 and "" when
    // none was).
    virtual bool OpenFastSearch(const QString &conDBConnection, const QString &strMainSQLStatement,
                                QString &strCurrentSQLFilter, const QString &strCallingModule,
                                const QString &strCurrentColName, quint8 &bytLastResultMode,
                                QString &strLastFilter, ErrPair &err) = 0;

    // Asks a value for every interactive placeholder of the criteria and
    // puts it in its place. False when the values could not be asked for;
    // the criteria must then not be applied.
    virtual bool ReplaceSQLFilterPlaceholder(QString &strCriteria) = 0;

    // The save-filter dialog (frmSaveFilter.Init): stores the filter as a
    // new node below the folder strNodeName (blnCreateFilter) or into the
    // stored node strNodeName. True when stored; strNodeName then holds the
    // stored node and blnCreateFilter is false.
    virtual bool SaveFilterNode(const QString &strMainNodeName, const QString &strNodeFilter,
                                const QString &strNodeFilterInXML, QString &strNodeName,
                                bool &blnCreateFilter) = 0;

Q_SIGNALS:
    // The quick search in jump mode found the row with that key.
    void Jump2Data(QString &strGUID);
    // The editor tests its filter on the view (blnAktivate) or removes the test.
    void ProbeTestFilter(QString &strFilter, QString &strFilterInXML, bool &blnAktivate);
    // The editor asks the view to store its filter; the view sets blnSaved
    // and, for a new filter, the stored node's name and blnCreateFilter false.
    void SaveFilter(QString &strFilter, QString &strFilterInXML, QString &strFilterName,
                    bool &blnCreateFilter, bool &blnSaved);
};

using CategorySearchFactory = std::function<std::unique_ptr<CategorySearch>(QWidget *owner)>;
// Empty unregisters.
void setCategorySearchFactory(CategorySearchFactory factory);
bool hasCategorySearchFactory();
// Null while nothing is registered.
std::unique_ptr<CategorySearch> createCategorySearch(QWidget *owner);

class CategoryView;

// The views' side of the search, the same for every category: what a view's
// Search and FastSearch do around the CategorySearch object, and its
// handlers of the three events.
namespace ViewSearch {

struct Context
{
    QString module;          // "Audio", "Video", "Cover", "DVDArchiv"
    QString connection;      // the connection of the category's rows
    bool hasDataRow = false; // the grid holds at least one data row
    bool showCompareValues = true;
};

// The view's Search: refuses with texts 873/874 when there is nothing to
// filter and no stored filter is edited; otherwise saves pending changes
// and opens the filter editor over "SELECT * FROM <Module>Main". A failure
// is logged under the view's module name.
void openFilterEditor(CategoryView &view, const Context &context, const QString &viewModule,
                      const QString &strNodeFilterName, const QString &strFilterInXML,
                      bool blnCreateFilter);

// The view's FastSearch: texts 871/872 on an empty grid; otherwise asks the
// main window for the current node's criteria and opens the quick search
// sorted by sortColumn and sortOrder ("ASC" when empty). A list search
// selects row 1, stores the condition for "<Module>.User" and hands it back
// in strUserNodeTag with blnSelectNode true; the view then recounts.
bool quickSearch(CategoryView &view, const Context &context, const QString &sortColumn,
                 const QString &sortOrder, const QString &currentColName, QString &strUserNodeTag,
                 bool &blnSelectNode, ErrPair &err);

} // namespace ViewSearch
