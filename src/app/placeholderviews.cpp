/*
 * Provides a category page that works without data: a one-column table with no rows. Init keeps
 * the statement without running it and signals whether the category's module is active, and
 * GridData reports zero counts before it hands out a record set that merely remembers its filter.
 * The calls that take an error pair clear it and report success.
 */
#include "app/placeholderviews.h"

#include "settings/user.h"
#include "views/categorykeys.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Indexed by kategorieIndex, so the order must follow the category numbers.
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
    // setModel does not take ownership, so the grid is made the model's parent and releases it.
    auto *model = new QStandardItemModel(0, 1, m_grid);
    // An empty label, since the model would otherwise show the column number as its header.
    model->setHorizontalHeaderLabels({QString()});
    m_grid->setModel(model);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);
}

bool PlaceholderView::moduleIsActive() const
{
    // Without a user object the module counts as active, so Init signals true.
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
    // The argument is the active state: true stands for an active module, despite the signal's
    // name.
    emit DisableTreeAndRegister(active);
    return true;
}

bool PlaceholderView::InitWithValues(const QString &strSQLStatement, const QVariantList &,
                                     ErrPair &err, bool blnDoNotUseBaseSort,
                                     bool blnDoNotRestartDBConnection, bool blnIsMyDVDArea)
{
    // The values can be dropped because the statement is never run.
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
    // The counts are signalled before the caller gets the record set. The returned pointer is to a
    // member, so it is valid only as long as this view and must not be deleted.
    GetMyEntryCounts();
    mblnShowOnlyFilterState = false;
    return &m_recordSet;
}
