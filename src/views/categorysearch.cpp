/*
 * Connects a category view with a search object that a registered factory creates, for the filter
 * editor and for the quick search. Both save the pending entry, create the search and attach the
 * same handlers, which jump to a row, show a tested filter or store one. The editor also remembers
 * the tree node shown before a test and restores it if the test was not stored. The quick search
 * instead hands a found condition back to its caller. The factory has to be set beforehand,
 * otherwise both return without opening anything.
 */
#include "views/categorysearch.h"

#include "common/treenodes.h"
#include "platform/services.h"
#include "views/categoryview.h"

namespace {

// A static inside the function exists from its first use on, so the factory can be set at any time
// during start-up.
CategorySearchFactory &factory()
{
    static CategorySearchFactory f;
    return f;
}

void logFailure(const ErrPair &err, const QString &module, const QString &kind,
                const QString &procedure)
{
    Krondel::logError(err.lngErrNo, err.strErrDescr, module, kind, procedure);
}

} // namespace

void setCategorySearchFactory(CategorySearchFactory f)
{
    factory() = std::move(f);
}

bool hasCategorySearchFactory()
{
    return bool(factory());
}

std::unique_ptr<CategorySearch> createCategorySearch(QWidget *owner)
{
    if (!factory())
        return nullptr;
    return factory()(owner);
}

namespace ViewSearch {

namespace {

// The view's handlers of the three events of its search object.
void connectHandlers(CategoryView &view, CategorySearch &search, const QString &module)
{
    // The handlers outlive this function's references, so they capture plain pointers. Naming the
    // view as the context object makes Qt drop the connections when the view is destroyed.
    CategorySearch *s = &search;
    CategoryView *v = &view;
    QObject::connect(s, &CategorySearch::Jump2Data, v, [v](QString &strGUID) {
        qint32 row = 0;
        if (v->GetRowFromID(row, strGUID))
            v->SelSpezificRow(row);
    });
    QObject::connect(s, &CategorySearch::ProbeTestFilter, v,
                     [v, module](QString &strFilter, QString &, bool &blnAktivate) {
                         // An active test is shown on the module's private node, for instance
                         // "Audio.User", with the tested criteria; a test switched off shows the
                         // whole category. The signal takes references that can be changed, hence
                         // the local copies.
                         if (blnAktivate) {
                             QString node = module + QStringLiteral(".User");
                             QString filter = strFilter;
                             emit v->SelectSpecialTreeNode(node, filter);
                         } else {
                             emit v->SelectMainCategory();
                         }
                     });
    QObject::connect(s, &CategorySearch::SaveFilter, v,
                     [v, s, module](QString &strFilter, QString &strFilterInXML,
                                    QString &strFilterName, bool &blnCreateFilter, bool &blnSaved) {
                         // When storing fails, blnSaved is left untouched. It is set only after
                         // the tree has been rebuilt with the new node, and the handler that
                         // openFilterEditor adds relies on it.
                         if (!s->SaveFilterNode(module, strFilter, strFilterInXML, strFilterName,
                                                blnCreateFilter))
                             return;
                         QString node = strFilterName;
                         emit v->ReIntiTreeMedien(node);
                         blnSaved = true;
                     });
}

} // namespace

// Opens the editor for a new or a stored filter, and afterwards puts the tree back if a test was
// left unstored.
void openFilterEditor(CategoryView &view, const Context &context, const QString &viewModule,
                      const QString &strNodeFilterName, const QString &strFilterInXML,
                      bool blnCreateFilter)
{
    // A stored filter may be edited even when it shows no rows, since otherwise one that matches
    // nothing could not be corrected. A name given together with blnCreateFilter counts as a new
    // filter and needs data.
    const bool editsStoredFilter = !strNodeFilterName.isEmpty() && !blnCreateFilter;
    if (!context.hasDataRow && !editsStoredFilter) {
        Services::messages().show(
            GetString(873, QStringLiteral("Es sind aktuell keine Daten vorhanden, in denen Sie "
                                          "filtern können.")) +
                QStringLiteral("\n\n") +
                GetString(874, QStringLiteral("Wechseln Sie auf den Hauptfilter oder einen "
                                              "Filter, welcher Daten enthält, und führen Sie die "
                                              "Filtererstellung erneut aus.")),
            MessageService::Icon::Information);
        return;
    }
    // The pending entry is stored first, because tests and stored filters change the rows on show.
    view.SaveChanges();
    std::unique_ptr<CategorySearch> search = createCategorySearch(&view);
    if (!search)
        return;
    connectHandlers(view, *search, context.module);

    // A test shows its rows on the private node and a removed test the whole
    // category; an editor closed after a test that was not stored puts back
    // the node (and, for the private node, the criteria) shown before that
    // test: the one shown when the editor opened, or the filter stored last.
    QString nodeBefore;
    QString criteriaBefore;
    // The signals serve as questions: whoever is connected writes the answer into the argument
    // before emit returns.
    emit view.GetCurrentTreeNodeName(nodeBefore);
    emit view.GetCurrentTreeNodeSQLFilter(criteriaBefore);
    bool tried = false;
    QObject::connect(search.get(), &CategorySearch::ProbeTestFilter, &view,
                     [&tried](QString &, QString &, bool &) { tried = true; });
    // Runs after the handler that stores the filter and shows its node.
    QObject::connect(search.get(), &CategorySearch::SaveFilter, &view,
                     [&](QString &, QString &, QString &, bool &, bool &blnSaved) {
                         if (!blnSaved)
                             return;
                         tried = false;
                         // Emptied first, so that a question nobody answers leaves no value from
                         // before the storing.
                         nodeBefore.clear();
                         criteriaBefore.clear();
                         emit view.GetCurrentTreeNodeName(nodeBefore);
                         emit view.GetCurrentTreeNodeSQLFilter(criteriaBefore);
                     });

    ErrPair err;
    // The handlers above capture local variables by reference, and the restoring below expects the
    // editor to be done when this call returns. An error is logged and doesn't skip the restoring.
    if (!search->OpenSearch(context.connection,
                            QStringLiteral("SELECT * FROM ") + context.module +
                                QStringLiteral("Main"),
                            context.module, strNodeFilterName, strFilterInXML, blnCreateFilter,
                            context.showCompareValues, err))
        logFailure(err, viewModule, QStringLiteral("Sub"), QStringLiteral("Search"));
    // If the node before the test was "Audio.User", it is selected again with its old criteria, or
    // the main category is shown if it had none. Another node is selected by name with empty
    // criteria.
    if (tried && !nodeBefore.isEmpty()) {
        const bool privateNode =
            nodeBefore.compare(context.module + QStringLiteral(".User"), Qt::CaseInsensitive) == 0;
        QString node = nodeBefore;
        QString criteria = privateNode ? criteriaBefore : QString();
        if (privateNode && criteria.isEmpty()) {
            emit view.SelectMainCategory();
        } else {
            emit view.SelectSpecialTreeNode(node, criteria);
        }
    }
}

// False means that err is filled. True also covers the cases without data or without a factory, so
// blnSelectNode alone tells the caller whether to select the private node with strUserNodeTag.
bool quickSearch(CategoryView &view, const Context &context, const QString &sortColumn,
                 const QString &sortOrder, const QString &currentColName, QString &strUserNodeTag,
                 bool &blnSelectNode, ErrPair &err)
{
    blnSelectNode = false;
    if (!context.hasDataRow) {
        Services::messages().show(
            GetString(871, QStringLiteral("Es sind aktuell keine Daten vorhanden, in denen Sie "
                                          "suchen können.")) +
                QStringLiteral("\n\n") +
                GetString(872, QStringLiteral("Wechseln Sie auf den Hauptfilter oder einen "
                                              "Filter, welcher Daten enthält, und führen Sie die "
                                              "Suche erneut aus.")),
            MessageService::Icon::Information);
        return true;
    }
    view.SaveChanges();
    // The criteria of the node on show are passed to the search along with the statement.
    QString criteria;
    emit view.GetCurrentTreeNodeSQLFilter(criteria);
    std::unique_ptr<CategorySearch> search = createCategorySearch(&view);
    if (!search)
        return true;
    connectHandlers(view, *search, context.module);

    const QString order = sortOrder.isEmpty() ? QStringLiteral("ASC") : sortOrder;
    // The sort column is a shown name, which may hold blanks.
    const QString column =
        sortColumn.startsWith(QLatin1Char('['))
            ? sortColumn
            : QLatin1Char('[') + QString(sortColumn).remove(QLatin1Char(']')) + QLatin1Char(']');
    // With no order given, the column Titel A leads to "Order By [Titel A] ASC". Closing brackets
    // within a name are removed because they would end the bracketed name too early; a name that
    // already starts with a bracket is used as it stands.
    const QString statement = QStringLiteral("SELECT * FROM ") + context.module +
                              QStringLiteral("Main Order By ") + column + QLatin1Char(' ') + order;
    quint8 mode = 0;
    QString condition;
    if (!search->OpenFastSearch(context.connection, statement, criteria, context.module,
                                currentColName, mode, condition, err))
        return false;
    // Only mode 2 turns the condition into the private node's filter; with other modes the view
    // stays as it is and blnSelectNode remains false.
    if (mode == 2) {
        view.SelSpezificRow(1);
        ErrPair stored;
        // The condition is stored on the private node before it is handed out, so after a failure
        // the caller gets neither a tag nor the request to select the node.
        if (!SetNewTreeMedienNodeFilter(context.module + QStringLiteral(".User"), condition,
                                        QString(), stored)) {
            err = stored;
            return false;
        }
        strUserNodeTag = condition;
        blnSelectNode = true;
        view.GetMyEntryCounts();
    }
    return true;
}

} // namespace ViewSearch
