/*
 * Holds what a category view's grid needs whatever the category: cursor, sort, picked rows,
 * loading of the selected entry, refresh after saves, and runs over many entries with their
 * messages. User clicks arrive through the selection signals and end in rowColChange, which loads
 * the entry; code that moves the cursor itself mostly sets m_settingCursor to keep those handlers
 * quiet. Rows count from 1 here and from 0 in the model. After writes the changed rows are
 * refreshed, the remembered sort is restored and SelSpezificRow selects a row. While
 * mblnDoNotRestoreSort is set, sorting, cursor moves by showCurrentRow and lookup reloads are put
 * off.
 */
#include "views/categoryviewbase.h"

#include "app/windows/progresswindow.h"
#include "common/columnabstractionlayer.h"
#include "common/directreads.h"
#include "common/treenodes.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/writegroup.h"
#include "platform/services.h"
#include "platform/trash.h"
#include "views/categorysearch.h"
#include "views/viewhelpers.h"

#include <QAbstractButton>
#include <QBitArray>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <utility>

namespace {

using ViewHelpers::pump;

// The grid's row numbers. Qt's header measures its first and last hundred
// sections again whenever a row is added; the widest number is the last
// one, so only that one is measured, once for each count of digits.
class RowNumberHeader : public QHeaderView
{
public:
    explicit RowNumberHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    QSize sizeHint() const override
    {
        const int n = count();
        // Without rows there is no section n - 1 to measure, so the base class answers.
        if (n == 0)
            return QHeaderView::sizeHint();
        const qsizetype digits = QString::number(n).size();
        // Going from 99 to 100 rows changes the digit count from 2 to 3 and measures again; going
        // from 100 to 101 returns the stored size. A new font changes the width too, so it is
        // compared as well.
        if (digits != m_digits || font() != m_font) {
            m_hint = sectionSizeFromContents(0).expandedTo(sectionSizeFromContents(n - 1));
            m_digits = digits;
            m_font = font();
        }
        return m_hint;
    }

private:
    mutable QSize m_hint;
    // Zero matches no row count, since even one row has one digit; the first call with rows
    // therefore measures.
    mutable qsizetype m_digits = 0;
    mutable QFont m_font;
};

} // namespace

CategoryViewBase::CategoryViewBase(QWidget *parent) : CategoryView(parent)
{
    m_grid = new QTableView(this);
    // Replaced before the row height and resize mode are set below, because those settings belong
    // to the header object that is in place at that time.
    m_grid->setVerticalHeader(new RowNumberHeader(m_grid));
    m_model = new GridModel(m_grid);
    m_recordSet = SqlRecordSet(m_model);
    // The view gets its selection model with this call, so the connections to selectionModel()
    // below have to come after it.
    m_grid->setModel(m_model);
    m_cursorTimer = new QTimer(this);
    // Single shot, and started by showCurrentRow only while it is idle: many calls within 50 ms
    // end in one cursor move, to the row that is current when the timer fires.
    m_cursorTimer->setSingleShot(true);
    m_cursorTimer->setInterval(50);
    // Placing the cursor loads no entry (m_settingCursor): it may run while
    // a run's commit is away.
    m_cursorTimer->setProperty(GroupedWrites::ReadsNoCatalogue, true);
    connect(m_cursorTimer, &QTimer::timeout, this, [this] { placeCursor(mlngCurrentRow); });
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->setAlternatingRowColors(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    // Fires only when the row changes; moving along the columns of one row loads nothing.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { onCurrentChanged(); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                // Noted even while m_settingCursor is set, so that the picks also follow
                // selections made by code, such as SelectAllEntrys.
                notePicks(selected, deselected);
                // A click moves the cursor before it changes the selection.
                if (!m_settingCursor)
                    rowColChange();
            });
    // Picks are kept as row numbers, which may mean other entries once the model was reset, so
    // they are dropped here and at the row changes below.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { forgetPicks(); });
    // A saved row that moves or leaves shifts the rows after it.
    connect(m_model, &QAbstractItemModel::rowsMoved, this, [this] { forgetPicks(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { forgetPicks(); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { forgetPicks(); });
    // The rows of a run over many entries take their new places at once.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { forgetPicks(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &CategoryViewBase::onHeaderClicked);
}

void CategoryViewBase::openFilterEditor(const QString &module, const QString &connection,
                                        const QString &strNodeFilterName,
                                        const QString &strFilterInXML, bool blnCreateFilter)
{
    // Rows() counts one more than the data rows, so "> 1" means that the grid holds at least one
    // entry.
    ViewSearch::openFilterEditor(*this, {module, connection, Rows() > 1, true},
                                 QString::fromLatin1(metaObject()->className()), strNodeFilterName,
                                 strFilterInXML, blnCreateFilter);
}

bool CategoryViewBase::openQuickSearch(const QString &module, const QString &connection,
                                       QString &strUserNodeTag, bool &blnSelectNode, ErrPair &err)
{
    // The quick search offers the column the user is in first and steps
    // through the rows in the grid's remembered sort (the key column while
    // none was set).
    const QStringList headers = m_model ? m_model->columns() : QStringList();
    // Column numbers become names here. A number outside the list gives an empty name instead of
    // failing.
    return ViewSearch::quickSearch(*this, {module, connection, Rows() > 1, true},
                                   headers.value(mlngSortCol), mstrSortOrder,
                                   headers.value(currentCol()), strUserNodeTag, blnSelectNode, err);
}

bool CategoryViewBase::openGrid(const QString &connection, const QString &statement,
                                const QVariantList &values, ErrPair &err)
{
    const bool ok = m_recordSet.open(connection, statement, values, err);
    // Column 0 is the key column and stays out of sight. It is hidden after a failed open too, as
    // long as the model has columns.
    if (m_model->columnCount() > 0)
        m_grid->setColumnHidden(0, true);
    return ok;
}

void CategoryViewBase::fitHeaders()
{
    // Only widens, so a column the user made wider keeps its width. With a text of 60 pixels and a
    // header margin of 4, needed is 60 + 8 + 8 = 76: a column of 50 grows to 76, one of 100 stays.
    // Column 0 is hidden and left out.
    QHeaderView *header = m_grid->horizontalHeader();
    for (int c = 1; c < m_model->columnCount(); ++c) {
        const QString text = m_model->headerData(c, Qt::Horizontal).toString();
        const int needed =
            header->fontMetrics().horizontalAdvance(text) +
            2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
        if (header->sectionSize(c) < needed)
            header->resizeSection(c, needed);
    }
}

void CategoryViewBase::closeGrid()
{
    m_recordSet.close();
    m_model->clearRows();
}

qint32 CategoryViewBase::Rows() const
{
    // One more than the data rows: an empty grid gives 1, three entries give 4. Valid row numbers
    // therefore run from 1 to Rows() - 1, and the checks in this class are written against that.
    return m_model->rowCount() + 1;
}

QString CategoryViewBase::rowID(qint32 lngRow) const
{
    // Row 1 of the view is row 0 of the model.
    return m_model->id(lngRow - 1);
}

// Keeps the picked rows in the order the user picked them. Picking 4, 2 and 7, dropping 2 and
// picking it again leaves 4, 7, 2. m_picked holds the same rows as m_selectionOrder for quick
// look-up, so both must change together.
void CategoryViewBase::notePicks(const QItemSelection &selected, const QItemSelection &deselected)
{
    // Taken range by range, each row once, with the picked rows in a set:
    // a search of the list for every row of every event made picking many
    // rows one by one quadratic.
    QSet<int> dropped;
    for (const QItemSelectionRange &range : deselected) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            // remove() is true only for a row that was picked; a deselection that touches no
            // picked row leaves dropped empty and spares the pass over the list.
            if (m_picked.remove(r))
                dropped.insert(r);
        }
    }
    if (!dropped.isEmpty())
        m_selectionOrder.removeIf([&dropped](int r) { return dropped.contains(r); });
    for (const QItemSelectionRange &range : selected) {
        // A row counts as picked once its first cell is.
        if (range.left() > 0 || range.right() < 0)
            continue;
        for (int r = range.top(); r <= range.bottom(); ++r) {
            // A row already noted keeps its first place in the order and is not listed twice.
            if (!m_picked.contains(r)) {
                m_picked.insert(r);
                m_selectionOrder << r;
            }
        }
    }
}

// Drops only the record of the picks, not the grid's selection. Until new picks are noted,
// selectedRows() answers from the selection model.
void CategoryViewBase::forgetPicks()
{
    m_selectionOrder.clear();
    m_picked.clear();
}

// Gives 0-based model rows, unlike currentRow(), in the order of picking when that is known.
QList<int> CategoryViewBase::selectedRows() const
{
    if (!m_selectionOrder.isEmpty())
        return m_selectionOrder;
    // Rows selected without a selection event (a fresh model) count too.
    QList<int> rows;
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        rows << i.row();
    return rows;
}

// Keys still name the same entries after the grid was sorted or read again, which row numbers do
// not.
QStringList CategoryViewBase::selectedIDs() const
{
    QStringList ids;
    for (int r : selectedRows())
        ids << m_model->id(r);
    return ids;
}

qint32 CategoryViewBase::selectedRowCount() const
{
    // Counted from the selection's ranges, each row once: Qt's
    // selectedRows() tests every row of every range against all ranges,
    // which takes seconds for thousands of rows picked one by one.
    const QItemSelection selection = m_grid->selectionModel()->selection();
    const int lastColumn = m_model->columnCount() - 1;
    // One bit for each model row, so that overlapping ranges count a row once: rows 0 to 4 and 3
    // to 6 give 7, not 9.
    QBitArray counted(m_model->rowCount());
    qint32 count = 0;
    for (const QItemSelectionRange &range : selection) {
        // A range of some cells only (never made by the grid's row
        // selection): a row counts only where all its cells are selected.
        if (range.left() != 0 || range.right() != lastColumn)
            return qint32(m_grid->selectionModel()->selectedRows().size());
        for (int r = range.top(); r <= range.bottom(); ++r) {
            // Rows outside the model are passed over, since the bit array has no place for them.
            if (r < 0 || r >= counted.size() || counted.testBit(r))
                continue;
            counted.setBit(r);
            ++count;
        }
    }
    return count;
}

// 0 means that no cell is current; no real row has that number.
qint32 CategoryViewBase::currentRow() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

// Without a current cell this gives 0, the hidden key column. Callers that need a visible column
// therefore take qMax(1, currentCol()).
qint32 CategoryViewBase::currentCol() const
{
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? i.column() : 0;
}

// Puts the cursor back on an entry whose input is still unsaved, without loading it again. When
// the entry is no longer in the grid, nothing moves.
void CategoryViewBase::returnToUnsavedEntry(const QString &strID)
{
    qint32 row = 0;
    if (GetRowFromID(row, strID)) {
        // Must come before the cursor move: the move runs rowColChange, which returns at once when
        // the row equals mlngCurrentRow. In the other order the entry would be loaded over the
        // user's input.
        mlngCurrentRow = row;
        setCurrentCell(row, qMax(1, currentCol()));
    }
}

void CategoryViewBase::setCurrentCell(qint32 lngRow, qint32 lngCol, qint32)
{
    // Row numbers outside 1 to Rows() - 1 are ignored without a word; SelSpezificRow clamps its
    // number before it calls.
    if (lngRow < 1 || lngRow >= Rows())
        return;
    const QModelIndex i = m_model->index(lngRow - 1, qMax(0, lngCol));
    // Replaces the whole selection by this one row, so several picked rows are lost with any call
    // that reaches here.
    m_grid->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
}

// Selects one row and loads its entry, even when that row was current already. Most refreshes and
// sorts of this class end here.
void CategoryViewBase::SelSpezificRow(qint32 lngRow)
{
    // An empty grid has no entry to show, so the detail panel is emptied and locked instead.
    if (Rows() < 2) {
        clearAndDisableDetails();
        return;
    }
    // With five entries Rows() is 6: a request for 0 becomes row 1, a request for 9 becomes row 5.
    if (lngRow <= 0)
        lngRow = 1;
    if (lngRow >= Rows())
        lngRow = Rows() - 1;
    // A cursor move still waiting from showCurrentRow would otherwise come after this one.
    m_cursorTimer->stop();
    {
        // Keeps the selection handlers from loading the entry during the move; the single load is
        // the rowColChange call at the end.
        m_settingCursor = true;
        setCurrentCell(lngRow, mlngSortCol != 0 ? mlngSortCol : 1);
        m_settingCursor = false;
    }
    // Column 1 is taken for the position because column 0 is hidden and has no rectangle on
    // screen.
    const QModelIndex i = m_model->index(lngRow - 1, 1);
    const QRect visible = m_grid->viewport()->rect();
    // Scrolls only when the row is not fully visible, so that the grid does not jump at each
    // selection.
    if (!visible.contains(m_grid->visualRect(i)))
        m_grid->scrollTo(i, QAbstractItemView::PositionAtTop);
    // rowColChange does nothing when the row equals mlngCurrentRow. Zero matches no row and so
    // forces the load.
    mlngCurrentRow = 0;
    rowColChange();
}

// Makes a row current without loading its entry, for callers that have the entry in the panel
// already or do not need it there.
void CategoryViewBase::showCurrentRow(qint32 lngRow)
{
    if (lngRow < 1 || lngRow >= Rows())
        return;
    mlngCurrentRow = lngRow;
    if (mblnDoNotRestoreSort) {
        // A running timer is not started again. Calls for rows 10, 11 and 12 within 50 ms give one
        // move to row 12, and a steady stream of calls cannot hold the move back for ever.
        if (!m_cursorTimer->isActive())
            m_cursorTimer->start();
        return;
    }
    placeCursor(lngRow);
}

// Moves the cursor and nothing else: no entry is loaded and mlngCurrentRow stays as it is.
void CategoryViewBase::placeCursor(qint32 lngRow)
{
    // Checked again here because the timer may call after the grid has lost rows.
    if (lngRow < 1 || lngRow >= Rows())
        return;
    m_settingCursor = true;
    setCurrentCell(lngRow, mlngSortCol != 0 ? mlngSortCol : 1);
    m_settingCursor = false;
    const QModelIndex i = m_model->index(lngRow - 1, 1);
    if (!m_grid->viewport()->rect().contains(m_grid->visualRect(i)))
        m_grid->scrollTo(i, QAbstractItemView::PositionAtTop);
}

// Leaves lngRow untouched when the key is not in the grid. sortAndSelect and afterSave rely on
// that: they set row 1 first and keep it when the search fails.
bool CategoryViewBase::GetRowFromID(qint32 &lngRow, const QString &strID)
{
    const int r = m_model->rowOfId(strID);
    if (r < 0)
        return false;
    lngRow = r + 1;
    return true;
}

// The record set sorts by column name. The key column and numbers outside the grid give an empty
// name. A failure is logged and not passed on, so Sort goes on as after a success.
void CategoryViewBase::sortBy(qint32 lngCol, const QString &order)
{
    const QString name = lngCol > 0 && lngCol < m_model->columns().size()
                             ? m_model->columns().at(lngCol)
                             : QString();
    ErrPair err;
    if (!m_recordSet.setSort(name, order, err)) {
        Krondel::logError(err.lngErrNo,
                          Krondel::errorText(err.strErrDescr, objectName(), QStringLiteral("Sub"),
                                             QStringLiteral("RestoreGridSort")));
    }
}

void CategoryViewBase::RestoreGridSort()
{
    if (mblnDoNotRestoreSort)
        return;
    restoreSortOrder();
    // Loads the first entry into the panel even when the rows were already in the right order.
    SelSpezificRow(1);
}

// Answers true when a re-query was attempted, also when it failed: row numbers from before may
// then be out of date, and sortAndSelect and placeNewEntry search by key instead.
bool CategoryViewBase::restoreSortOrder()
{
    if (mblnDoNotRestoreSort)
        return false;
    // 1 is ascending, 2 descending, and 0 means that no order was chosen, the same codes
    // rememberSort takes.
    qint32 order = 0;
    if (mstrSortOrder.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0)
        order = 1;
    else if (mstrSortOrder.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
        order = 2;
    // Re-read the rows in the remembered order (the statement's own order
    // while none was ever chosen). Every re-query applies the record set's
    // sort, so rows already read in this order are not read again.
    const QString column = order ? m_model->columns().value(mlngSortCol) : QString();
    const QString direction = order == 2   ? QStringLiteral("DESC")
                              : order == 1 ? QStringLiteral("ASC")
                                           : QString();
    // Compared before setSortOnly overwrites the record set's sort; afterwards the two would look
    // equal and the re-query would be left out.
    const bool changed = m_recordSet.sortColumn() != column ||
                         m_recordSet.sortOrder().compare(direction, Qt::CaseInsensitive) != 0;
    m_recordSet.setSortOnly(column, direction);
    ErrPair err;
    // A closed record set only gets the new sort noted and is not read.
    const bool reread = changed && m_recordSet.isOpen();
    if (reread && !m_recordSet.Requery(err)) {
        Krondel::logError(err.lngErrNo,
                          Krondel::errorText(err.strErrDescr, objectName(), QStringLiteral("Sub"),
                                             QStringLiteral("RestoreGridSort")));
    }
    // With order 0 the remembered text stays as it is; the call still renews the shaded column
    // when the grid has rows.
    rememberSort(mlngSortCol, order);
    return reread;
}

// The row that was current may stand anywhere after a sort, so the view starts again at the top.
void CategoryViewBase::afterSort(qint32 lngCol, qint32 intOrder)
{
    rememberSort(lngCol, intOrder);
    SelSpezificRow(1);
}

void CategoryViewBase::rememberSort(qint32 lngCol, qint32 intOrder)
{
    if (intOrder == 1)
        mstrSortOrder = QStringLiteral("ASC");
    else if (intOrder == 2)
        mstrSortOrder = QStringLiteral("DESC");
    // An empty grid keeps the column remembered before, so that the sort is still known when rows
    // come back.
    if (Rows() > 1) {
        mlngSortCol = lngCol;
        mlngSortColSel = lngCol;
        // -1 shades no column; the hidden key column 0 is treated as no sort column.
        m_model->setShadedColumn(lngCol > 0 ? lngCol : -1);
    }
}

void CategoryViewBase::Sort()
{
    // The hidden key column is never sorted from here; without a current cell, column 1 is taken.
    const qint32 col = qMax(1, currentCol());
    // The same column again reverses the last ascending sort; anything else
    // starts ascending.
    const bool again = col == mlngSortCol && col == mlngSortColSel;
    // After 1 the same column gives 2 and after 2 it gives 1, whatever m_sortDescendsFirst says.
    // The flag decides only when mbytSortOrder is neither, for example 0: then it starts with 2
    // instead of 1.
    const quint8 order =
        (again && (m_sortDescendsFirst ? mbytSortOrder != 2 : mbytSortOrder == 1)) ? 2 : 1;
    mbytSortOrder = order;
    // Both column fields are set to the sorted column, because the next call takes it for a repeat
    // only when both match.
    mlngSortColSel = col;
    mlngSortCol = col;
    sortBy(col, order == 2 ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    pump();
    afterSort(col, order);
    pump();
}

void CategoryViewBase::onHeaderClicked(int section)
{
    if (section <= 0 || Rows() < 2)
        return;
    // Sort reads its column from the current cell, so the cursor first goes to the clicked column.
    // This is done quietly, since Sort selects and loads row 1 afterwards.
    m_settingCursor = true;
    setCurrentCell(qMax(1, currentRow()), section);
    m_settingCursor = false;
    Sort();
}

void CategoryViewBase::SelectAllEntrys()
{
    pump();
    if (Rows() < 2)
        return;
    // The selection handler still notes all rows as picked, but does not try to load an entry.
    m_settingCursor = true;
    m_grid->selectAll();
    m_settingCursor = false;
}

// Raises the signal in each case: with the category switched off both numbers are 0.
void CategoryViewBase::GetMyEntryCounts()
{
    qint32 all = 0;
    qint32 current = 0;
    if (moduleIsActive()) {
        qint32 ignored = 0;
        ErrPair err;
        GetEntryCounts(all, ignored, countStatement(), QString(), false, err);
        // The number of entries shown comes from the grid itself; only the total is asked of
        // GetEntryCounts, whose second number is not used.
        current = Rows() - 1;
    }
    emit CurrentEntryCount(all, current);
}

GridRecordSet *CategoryViewBase::GridData()
{
    if (!mblnShowOnlyFilterState)
        SelSpezificRow(1);
    pump();
    GetMyEntryCounts();
    // Still reads the flag as it was on entry unless the count changed it; it is cleared after
    // this, so that one setting serves one reading of GridData.
    if (!mblnShowOnlyFilterState)
        SelSpezificRow(1);
    mblnShowOnlyFilterState = false;
    // Points to a member of the view: the caller must not delete it or use it after the view is
    // gone.
    return &m_recordSet;
}

bool CategoryViewBase::savePendingBeforeRun(ErrPair &why)
{
    why.clear();
    // While this pointer is set, tellSaveFailed also writes its error into the caller's pair. It
    // is cleared right after the save, because the pair belongs to the caller and may not exist
    // later.
    m_saveFailure = &why;
    const bool saved = savePendingEdit();
    m_saveFailure = nullptr;
    return saved;
}

// Copies the error for savePendingBeforeRun but answers true only for a lost connection. Other
// errors are copied as well, yet tellSaveFailed goes on and shows them.
bool CategoryViewBase::saveFailureTaken(const ErrPair &err)
{
    if (!m_saveFailure)
        return false;
    *m_saveFailure = err;
    return DbError::isConnectionLoss(err.lngErrNo);
}

void CategoryViewBase::tellSaveFailed(const ErrPair &err, const QString &headline, bool tell)
{
    if (saveFailureTaken(err))
        return;
    // An entry held by another program can look like a lost connection by its number. It is tested
    // first, so that no restart of the connection is asked for when waiting would do.
    const bool held = DbError::isHeldByAnother(err.strErrDescr);
    if (!held && DbError::isConnectionLoss(err.lngErrNo))
        emit RestartDBConnection();
    // A caller that wants no message still gets the restart of the connection above.
    if (!tell)
        return;
    const QString title =
        headline.isEmpty()
            ? GetString(23001, QStringLiteral("Der Eintrag konnte nicht gespeichert werden."))
            : headline;
    if (held)
        tellHeld(title, err,
                 GetString(23091, QStringLiteral("Ihre Eingaben bleiben hier stehen; "
                                                 "speichern Sie sie später noch einmal.")));
    else
        Services::messages().show(title + QStringLiteral("\n\n") + err.strErrDescr,
                                  MessageService::Icon::Critical, MessageService::Buttons::Ok);
}

void CategoryViewBase::tellHeld(const QString &headline, const ErrPair &err, const QString &after)
{
    Services::messages().show(headline + QStringLiteral("\n\n") +
                                  GetString(23045, QStringLiteral("Grund:")) + QLatin1Char(' ') +
                                  DbError::reasonForUser(err.strErrDescr) +
                                  (after.isEmpty() ? QString() : QStringLiteral("\n\n") + after),
                              MessageService::Icon::Critical, MessageService::Buttons::Ok);
}

// Shows a message only when another program holds the data. On false nothing was shown and the
// caller has to deal with the error itself.
bool CategoryViewBase::tellReadRefused(const ErrPair &err, bool creating)
{
    if (!DbError::isHeldByAnother(err.strErrDescr))
        return false;
    tellHeld(creating ? GetString(23186, QStringLiteral("Der neue Eintrag konnte nicht angelegt "
                                                        "werden."))
                      : GetString(23187, QStringLiteral("Der Eintrag konnte nicht geladen "
                                                        "werden.")),
             err, QString());
    return true;
}

bool CategoryViewBase::askOverOtherChanges(StoreSupport::OtherChanges &others)
{
    QStringList fields;
    for (const QString &column : std::as_const(others.columns)) {
        // The user knows the field by the label on the panel; a column without a widget is listed
        // by its column name.
        const QWidget *field = fieldWidget(column);
        fields << (field ? fieldCaption(field) : column);
    }
    const QStringList message{
        GetString(23092, QStringLiteral("Ein anderes Programm hat diese Felder des Eintrags "
                                        "geändert, seit er hier angezeigt wird, und Sie haben "
                                        "sie auch geändert:")),
        MessageService::list(fields.size(), [&](qsizetype i) { return fields.at(i); }),
        QString(),
        GetString(23093, QStringLiteral("Ja: Ihre Eingaben ersetzen die des anderen Programms.")),
        GetString(23094, QStringLiteral("Nein: Die Werte des anderen Programms bleiben; Ihre "
                                        "übrigen Änderungen werden gespeichert.")),
        GetString(23095, QStringLiteral("Abbrechen: Nichts wird gespeichert; Ihre Eingaben "
                                        "bleiben hier stehen."))};
    switch (Services::messages().show(MessageService::join(message), MessageService::Icon::Question,
                                      MessageService::Buttons::YesNoCancel)) {
    case MessageService::Answer::Yes:
        others.take = StoreSupport::OtherChanges::Take::Mine;
        return true;
    case MessageService::Answer::No:
        others.take = StoreSupport::OtherChanges::Take::Theirs;
        return true;
    // Cancelling leaves others.take as it was, and the caller must not save.
    default:
        return false;
    }
}

namespace {

// The layout among the layouts of layout (itself or nested) that holds
// widget.
QLayout *layoutHolding(QLayout *layout, const QWidget *widget)
{
    if (!layout)
        return nullptr;
    // indexOf finds only the layout's own items, so nested layouts are searched one by one below.
    if (layout->indexOf(widget) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i) {
        // An item that is a widget or a spacer has no layout; the null check at the top ends the
        // search there.
        if (QLayout *found = layoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    }
    return nullptr;
}

} // namespace

// Saves, and asks the user each time the save is refused because another program changed the same
// fields. The answer reaches the next attempt through others, so save has to work with that same
// object.
bool CategoryViewBase::saveOverOtherChanges(StoreSupport::OtherChanges &others, ErrPair &err,
                                            const std::function<bool(ErrPair &err)> &save)
{
    // Repeated without a limit, because the entry can be changed again between the answer and the
    // next attempt. The loop ends with a save, another error or a cancel.
    for (;;) {
        err.clear();
        if (save(err))
            return true;
        if (err.lngErrNo != StoreSupport::ChangedByAnother)
            return false;
        if (!askOverOtherChanges(others)) {
            // False with an empty err means that the user cancelled; false with err set is a real
            // failure.
            err.clear();
            return false;
        }
    }
}

// Compares names exactly, upper and lower case included, and takes the first match. A column that
// is not in the list gives null.
QWidget *
CategoryViewBase::widgetOf(const QString &column,
                           std::initializer_list<std::pair<const char *, QWidget *>> widgets)
{
    for (const auto &[name, widget] : widgets) {
        if (column == QString::fromUtf8(name))
            return widget;
    }
    return nullptr;
}

// Finds the name the user sees for a field: the label of its form row, then the nearest label to
// its left in a grid, then its own title or text. The object name is the last resort, so a field
// gives an empty text only when that is empty too.
QString CategoryViewBase::fieldCaption(const QWidget *field)
{
    // Takes off the shortcut mark and one colon at the end: "&Titel: " becomes "Titel".
    const auto caption = [](QString text) {
        text = text.trimmed();
        text.remove(QLatin1Char('&'));
        if (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        return text;
    };
    const QWidget *parent = field ? field->parentWidget() : nullptr;
    QLayout *holding = parent ? layoutHolding(parent->layout(), field) : nullptr;
    if (auto *form = qobject_cast<QFormLayout *>(holding)) {
        if (auto *label = qobject_cast<QLabel *>(form->labelForField(const_cast<QWidget *>(field))))
            if (const QString text = caption(label->text()); !text.isEmpty())
                return text;
    }
    if (auto *grid = qobject_cast<QGridLayout *>(holding)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(field), &row, &column, &rows, &columns);
        // Goes left until a label with text is found. For a field in column 3 with nothing in
        // column 2 and a label in column 1, the label of column 1 is taken.
        for (int c = column - 1; c >= 0; --c) {
            QLayoutItem *item = grid->itemAtPosition(row, c);
            if (auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr) {
                if (const QString text = caption(label->text()); !text.isEmpty())
                    return text;
            }
        }
    }
    // A box or a check box without a label beside it carries its own.
    QString own;
    if (auto *box = qobject_cast<const QGroupBox *>(field))
        own = caption(box->title());
    else if (auto *button = qobject_cast<const QAbstractButton *>(field))
        own = caption(button->text());
    if (!own.isEmpty())
        return own;
    return field ? field->objectName() : QString();
}

// Switching the flag off makes up for the lookup reloads that were put off. The grid's order is
// not restored here; that takes a call to RestoreGridSort or one of the refreshes.
void CategoryViewBase::setDoNotRestoreSort(bool value)
{
    mblnDoNotRestoreSort = value;
    if (value)
        return;
    // The list is emptied before the loop, so that reloading works on its own copy and each list
    // is done once.
    const QList<int> stale = std::exchange(m_staleLookups, {});
    for (int list : stale)
        reloadLookupList(list);
}

void CategoryViewBase::lookupValuesAdded(int list)
{
    if (!mblnDoNotRestoreSort) {
        reloadLookupList(list);
        return;
    }
    // Noted once: a list that gains five values while the flag is set is reloaded once at the end.
    if (!m_staleLookups.contains(list))
        m_staleLookups << list;
}

void CategoryViewBase::setEnableGrid(bool blnEnabled)
{
    m_grid->setEnabled(blnEnabled);
}

void CategoryViewBase::onCurrentChanged()
{
    if (m_settingCursor)
        return;
    rowColChange();
}

// Loads the entry of the row the user moved to. One click raises both the current-row and the
// selection signal; the first call that gets through sets mlngCurrentRow, and the second then
// finds nothing to do.
void CategoryViewBase::rowColChange()
{
    const qint32 row = currentRow();
    if (row == mlngCurrentRow || row < 1)
        return;
    // With several rows picked the panel keeps its entry. mlngCurrentRow is not changed either, so
    // a later click that leaves one other row selected still loads that one.
    if (selectedRowCount() > 1)
        return;
    // Set before pump() and the load, so that another signal for the same row in the meantime
    // returns at once.
    mlngCurrentRow = row;
    pump();
    if (Rows() > 1) {
        ErrPair err;
        if (!loadEntry(rowID(row), err))
            loadFailed(err);
    }
}

// ------------------------------------------------------------------ shared runs and filters

void CategoryViewBase::SelectSpecialNodeTree(const QString &strNodeName,
                                             const QString &strNewSQLFilter)
{
    SelSpezificRow(1);
    // An empty filter selects the node with the criteria it already has.
    if (!strNewSQLFilter.isEmpty()) {
        ErrPair err;
        if (!SetNewTreeMedienNodeFilter(strNodeName, strNewSQLFilter, QString(), err)) {
            Krondel::logError(err.lngErrNo,
                              Krondel::errorText(err.strErrDescr, objectName(),
                                                 QStringLiteral("Sub"),
                                                 QStringLiteral("SelectSpecialNodeTree")));
            // The tree is not sent to the node when its new criteria could not be set.
            return;
        }
    }
    // The signal passes its arguments by reference, so it gets copies; what a handler writes into
    // them is not used.
    QString node = strNodeName;
    QString filter = strNewSQLFilter;
    emit SelectSpecialTreeNode(node, filter);
    GetMyEntryCounts();
}

// Builds one comparison from the column's name as the filters know it. An empty value gives "=
// NULL"; quoted puts the value in apostrophes for text columns, and without it a value of 7 gives
// "= 7".
QString CategoryViewBase::quickFilterCondition(const QString &module, const QString &nativeColumn,
                                               const QString &value, bool quoted)
{
    QString condition = VirtualColumnName(nativeColumn, module);
    if (value.isEmpty())
        return condition + QStringLiteral(" = NULL");
    if (quoted)
        return condition + QStringLiteral(" = '") + MaskApostrophe4SQL(value) + QLatin1Char('\'');
    return condition + QStringLiteral(" = ") + MaskApostrophe4SQL(value);
}

// Ignores upper and lower case and leaves out the key column. An unknown column gives an empty
// text, just as an empty cell does.
QString CategoryViewBase::cellByColumnName(qint32 lngRow, const QString &columnName) const
{
    const QStringList &columns = m_model->columns();
    for (int c = 1; c < columns.size(); ++c) {
        if (columns.at(c).compare(columnName, Qt::CaseInsensitive) == 0)
            return m_model->text(lngRow - 1, c);
    }
    return QString();
}

void CategoryViewBase::requeryAndSelect(const QString &strID)
{
    ErrPair err;
    if (!m_recordSet.Requery(err)) {
        Krondel::logError(err.lngErrNo,
                          Krondel::errorText(err.strErrDescr, objectName(), QStringLiteral("Sub"),
                                             QStringLiteral("Requery")));
        // After a failed re-query neither the sort nor the selection is touched.
        return;
    }
    sortAndSelect(strID);
}

// Tries the cheapest way first: the refresh worked out ahead, then reading only the given entries,
// then reading everything again. False means that the grid is closed or that all of them failed,
// and the selection is then not restored.
bool CategoryViewBase::refreshRowsOf(const QStringList &ids, EntryRows *read,
                                     const QSet<QString> &gone, const EntryRefresh *planned)
{
    if (!m_recordSet.isOpen())
        return false;
    // The selection of the run's rows goes without a word, as a re-query
    // drops it: told of each row, the handlers would walk all the others.
    m_grid->selectionModel()->reset();
    // reset() sends no selection signal, so the picks have to be dropped by hand and the grid told
    // to repaint.
    forgetPicks();
    m_grid->viewport()->update();
    if (planned && m_recordSet.applyEntries(*planned))
        return true;
    ErrPair err;
    if (m_recordSet.refreshEntries(ids, err, read, gone) || m_recordSet.Requery(err))
        return true;
    Krondel::logError(err.lngErrNo,
                      Krondel::errorText(err.strErrDescr, objectName(), QStringLiteral("Sub"),
                                         QStringLiteral("Requery")));
    return false;
}

void CategoryViewBase::refreshAndSelect(const QStringList &ids, const QString &strID,
                                        EntryRows *read)
{
    if (!refreshRowsOf(ids, read))
        return;
    sortAndSelect(strID);
}

// Puts a new entry into the grid and gives its 1-based row, or 0 when the grid does not hold it,
// for instance because the statement leaves it out. The row is not selected; that is left to the
// caller.
qint32 CategoryViewBase::placeNewEntry(const QString &strID, ErrPair &err)
{
    int placed = -1;
    if (!m_recordSet.isOpen() || !m_recordSet.placeNewEntry(strID, placed, err)) {
        // The failed attempt may have written a row number, which would not hold after the full
        // re-query.
        placed = -1;
        m_recordSet.Requery(err);
    }
    pump();
    // Row 1 is not selected on the way: its entry would be loaded into the
    // panel only to make room for the new one.
    if (restoreSortOrder())
        placed = -1;
    // The row it was put in, unless the grid was read again since; the
    // search reads every row's key.
    if (placed >= 0 && placed < m_model->rowCount() && m_model->id(placed) == strID)
        return placed + 1;
    qint32 row = 0;
    return GetRowFromID(row, strID) ? row : 0;
}

// rowHint is a 0-based row where the entry is expected, and -1 stands for none. It is believed
// only when the grid was not read again and that row holds the key.
void CategoryViewBase::sortAndSelect(const QString &strID, int rowHint)
{
    pump();
    // Without selecting row 1 on the way: that loaded its entry into the
    // panel, cover and all, only for the entry below to replace it.
    const bool reread = restoreSortOrder();
    pump();
    // Remains 1 when strID is empty or no longer in the grid.
    qint32 row = 1;
    if (!reread && !strID.isEmpty() && rowHint >= 0 && rowHint < m_model->rowCount() &&
        m_model->id(rowHint) == strID)
        row = rowHint + 1;
    else if (!strID.isEmpty())
        GetRowFromID(row, strID);
    SelSpezificRow(row);
}

// Refreshes the saved entry's row and then selects it, or the entry selectID when one is given.
// When the single row cannot be refreshed, the whole grid is read again.
void CategoryViewBase::afterSave(const QString &savedID, const QString &selectID)
{
    const QString wanted = selectID.isEmpty() ? savedID : selectID;
    ErrPair err;
    int savedRow = -1;
    bool refreshed = false;
    if (!savedID.isEmpty() && m_recordSet.isOpen()) {
        if (mblnDoNotRestoreSort) {
            // While many entries are added or refreshed in one go the grid
            // is sorted once at the end: the row is only read again. It is
            // mostly the current or the last row; the search reads them all.
            for (const int candidate : {int(mlngCurrentRow) - 1, m_model->rowCount() - 1}) {
                if (savedRow < 0 && candidate >= 0 && candidate < m_model->rowCount() &&
                    m_model->id(candidate) == savedID)
                    savedRow = candidate;
            }
            if (savedRow < 0)
                savedRow = m_model->rowOfId(savedID);
            // Still false when the row is not in the grid, for example for a new entry; the full
            // re-query below then brings it in.
            refreshed = savedRow >= 0 && m_recordSet.refreshRow(savedID, savedRow, err);
        } else {
            savedRow = int(mlngCurrentRow) - 1;
            refreshed = m_recordSet.refreshEntry(savedID, savedRow, err);
        }
    }
    if (!refreshed) {
        requeryAndSelect(wanted);
        return;
    }
    pump();
    qint32 row = 1;
    if (wanted == savedID) {
        // savedRow counts from 0, so 6 becomes row 7; below 0 the selection falls back to row 1.
        if (savedRow >= 0)
            row = savedRow + 1;
    } else {
        GetRowFromID(row, wanted);
    }
    SelSpezificRow(row);
}

// Selects each row, which loads its entry, before work runs on it. The numbers are fixed at the
// start: if work moved rows, later numbers would mean other entries.
void CategoryViewBase::runOverRows(const QList<qint32> &rows, const QString &caption,
                                   const QString &von, bool &abortFlag,
                                   const std::function<bool(qint32 count)> &work)
{
    runWithProgress(qint32(rows.size()), caption, von, abortFlag, [&](qint32 count) {
        // count starts at 1, the list at 0: the first step takes rows.at(0).
        SelSpezificRow(rows.at(count - 1));
        pump();
        return work(count);
    });
}

void CategoryViewBase::runWithProgress(qint32 count, const QString &caption, const QString &von,
                                       bool &abortFlag,
                                       const std::function<bool(qint32 step)> &work)
{
    auto *progress = new frmAnimationFortschritt(window());
    progress->setWindowTitle(caption);
    progress->setWindowFlag(Qt::WindowStaysOnTopHint);
    progress->prgFortschritt->setMaximum(int(count));
    // von is the word between the numbers and brings its own spaces: " von " with 12 steps shows
    // "0 von 12".
    progress->lblFortschritt->setText(QStringLiteral("0") + von + QString::number(count));
    // The flag is held by reference, so it has to live at least as long as the progress window.
    connect(progress, &frmAnimationFortschritt::AbortAnimationFortschritt, this,
            [&abortFlag](bool &abort) { abortFlag = abort; });
    progress->show();
    for (qint32 step = 1; step <= count; ++step) {
        pump();
        // Looked at between two steps: an abort during step 3 lets that step finish and takes
        // effect before step 4. The flag is cleared so that the next run does not end at once.
        if (abortFlag) {
            abortFlag = false;
            break;
        }
        progress->prgFortschritt->setValue(step);
        progress->lblFortschritt->setText(QString::number(step) + von + QString::number(count));
        pump();
        // work ends the run early by answering false; the window is closed below in that case too.
        if (!work(step))
            break;
    }
    progress->unload();
    progress->deleteLater();
}

// Applies one change to the entries in log and brings the grid up to date afterwards. The refresh
// is worked out before the commit when possible and used only if it still fits; otherwise the
// entries are read again. At the end the row that was current is selected again.
SelectedRowsRun::Result CategoryViewBase::runMultiChange(
    MultiChangeLog &log, const QString &statusText, const QString &title, const QString &ofWord,
    const SelectedRowsRun::Step &step, const std::function<void()> &ended,
    const std::function<void()> &dropped)
{
    QString status = statusText;
    emit SetCurrentStatusInfo(status);
    // The key finds the entry wherever it ends up; the row number is kept as well, because the
    // refresh worked out ahead can translate it into the new row.
    const QString remembered = rowID(currentRow());
    const int rememberedRow = currentRow() - 1;
    SelectedRowsRun::Options options;
    options.title = title;
    options.ofWord = ofWord;
    // The runner leaves the grid alone, since refreshRowsOf does that below.
    options.requery = false;
    options.firstWait = 1500;
    options.connection = m_recordSet.connection();
    options.keepRows = true;
    options.dropped = dropped;
    // The grid row read of each entry brings its table row's pages too.
    QVariantList rowValues;
    const QString rowSql = m_recordSet.entryStatement(rowValues);
    options.warm.statements = {{rowSql, rowValues}};
    SelectedRowsRun runner(this);
    // Copied here because log is reset before the ids are needed for the refresh.
    const QStringList ids = log.ids();
    // A run that ends within its pause works out the grid's refresh while
    // the pause lasts. It is put in after the commit, only when the commit
    // stored what it shows and the grid is still the one it was worked
    // out for.
    EntryRefresh ahead;
    std::shared_ptr<EntryRows> aheadRows;
    bool gridChanged = false;
    QList<QMetaObject::Connection> watching;
    options.aheadOfCommit = [&](const std::shared_ptr<EntryRows> &rows) {
        aheadRows = rows;
        ErrPair err;
        // A plan that cannot be made is no error: the grid is then refreshed after the run.
        if (!m_recordSet.planEntries(ids, err, rows.get(), {}, ahead))
            return;
        // Any change of the model after this point makes the planned row positions doubtful, so
        // the plan is then given up.
        const auto changed = [&gridChanged] { gridChanged = true; };
        watching << connect(m_model, &QAbstractItemModel::modelReset, this, changed)
                 << connect(m_model, &QAbstractItemModel::layoutChanged, this, changed)
                 << connect(m_model, &QAbstractItemModel::rowsInserted, this, changed)
                 << connect(m_model, &QAbstractItemModel::rowsRemoved, this, changed)
                 << connect(m_model, &QAbstractItemModel::rowsMoved, this, changed)
                 << connect(m_model, &QAbstractItemModel::columnsInserted, this, changed)
                 << connect(m_model, &QAbstractItemModel::columnsRemoved, this, changed)
                 << connect(m_model, &QAbstractItemModel::dataChanged, this, changed);
    };
    const SelectedRowsRun::Result result = runner.run(ids, options, step);
    log.reset();
    if (ended)
        ended();
    QString empty;
    emit SetCurrentStatusInfo(empty);
    // Needed before the refresh, which changes the model itself, and before this method ends: the
    // handlers write to the local gridChanged.
    for (const QMetaObject::Connection &c : std::as_const(watching))
        disconnect(c);
    // The plan counts only if it was made, the grid stayed as it was, the run was not cancelled,
    // and the run's rows are the very ones the plan was built from and still usable.
    const bool useAhead = ahead.planned && !gridChanged && !result.cancelled && result.rows &&
                          result.rows == aheadRows && result.rows->usable;
    // Rows worked out ahead but not put in may hold rows read beside the
    // run's own: the entries' rows are then read again.
    EntryRows *read = aheadRows && !useAhead ? nullptr : result.rows.get();
    if (refreshRowsOf(ids, read, {}, useAhead ? &ahead : nullptr))
        sortAndSelect(remembered, useAhead ? ahead.newRowOf(rememberedRow) : -1);
    return result;
}

// Deletes the entries one by one in a run and, with withFile, sends their files to the trash once
// the delete is committed. An entry can be deleted, be protected, stay because its file cannot go
// to the trash, or go while its file stays; the user gets one message about what did not go as
// asked.
CategoryViewBase::DeleteOutcome
CategoryViewBase::deleteEntries(const QStringList &ids, bool withFile, const DeleteParts &parts,
                                const QString &module, const QString &procedure)
{
    DeleteOutcome outcome;
    // Entries that stay because their file cannot go to the trash now.
    QStringList keptWithFile;
    QStringList filesKept;
    // Entries that went while their files stayed because of their source,
    // with their names read while they were there.
    QStringList keptBySource;
    QStringList keptBySourceNames;
    SelectedRowsRun::Options options;
    options.title = parts.title;
    options.ofWord = parts.ofWord;
    options.connection = m_recordSet.connection();
    options.requery = false;
    // Only a delete with files lists files for the trash, and so needs the
    // list and its lock; a delete of entries alone never waits for them.
    if (withFile)
        options.trashTable = parts.table;
    if (!parts.rowStatement.isEmpty())
        options.warm.statements = {{parts.rowStatement, {QVariant()}}};
    SelectedRowsRun runner(this);
    outcome.run = runner.run(ids, options, [&](const QString &id, ErrPair &err) {
        bool sourceKeeps = false;
        // An empty file means that there is none to move; with sourceKeeps set, the entry's source
        // is the reason that it stays.
        const QString file = withFile && parts.fileOf ? parts.fileOf(id, sourceKeeps) : QString();
        const QString name = sourceKeeps && parts.caption ? parts.caption(id) : id;
        // The file's note in the trash is written beside the entry's delete,
        // which is undone when the note cannot be written (a full disk): the
        // entry then stays with its file.
        Trash::Place place;
        bool deleted = false;
        bool removed = false;
        if (file.isEmpty()) {
            removed = parts.remove(id, deleted, err);
        } else {
            WriteScope undo(QSqlDatabase::database(options.connection, false));
            // With the scope open the delete and the note can be undone together, so the note may
            // be written beside the delete and checked afterwards.
            if (undo.isOpen()) {
                runner.reserveInTrashBeside(id, file);
                removed = parts.remove(id, deleted, err);
                place = runner.reservedInTrash();
            } else {
                // Nothing to undo a delete with: the note comes first.
                place = runner.reserveInTrash(id, file);
                if (place.isValid())
                    removed = parts.remove(id, deleted, err);
            }
            // Without a valid note the file could not go to the trash. The delete is undone, the
            // error cleared and true answered, so that the run goes on with the next entry.
            if (!place.isValid()) {
                undo.rollback();
                err.clear();
                keptWithFile << id;
                filesKept << file;
                return true;
            }
            if (removed && undo.isOpen() && !undo.commit()) {
                err.lngErrNo = -1;
                err.strErrDescr = undo.errorText();
                removed = false;
            }
        }
        // The entry stays, so the note for its file is given back, and false reports the error to
        // the run.
        if (!removed) {
            Trash::release(place);
            return false;
        }
        // The call succeeded but the entry was not deleted. It is counted as protected, and the
        // run goes on.
        if (!deleted) {
            Trash::release(place);
            ++outcome.protectedCount;
            return true;
        }
        // Provisional until the commit; what the commit refused is taken out after the run.
        outcome.gone.insert(id);
        if (place.isValid()) {
            // The file moves only after the commit, so that an undone delete does not leave an
            // entry without its file.
            runner.trashAfterCommit(place);
        } else if (sourceKeeps) {
            keptBySource << id;
            keptBySourceNames << name;
        }
        return true;
    });
    const SelectedRowsRun::Result &run = outcome.run;
    // What a refused commit left is there still.
    for (const QString &id : run.notDone)
        outcome.gone.remove(id);
    for (const QString &id : run.gone)
        outcome.gone.insert(id);
    // Logged under the calling view's module and procedure, not under this class.
    if (!run.ok())
        Krondel::logError(run.err.lngErrNo, Krondel::errorText(run.err.strErrDescr, module,
                                                               QStringLiteral("Sub"), procedure));
    for (const QString &file : filesKept)
        Krondel::logError(75, Krondel::errorText(file, module, QStringLiteral("Sub"), procedure));
    for (qsizetype i = 0; i < run.notMoved.size(); ++i) {
        // leftAt goes with notMoved by index. An empty value means that no other place is known
        // for the file.
        const QString where = run.leftAt.value(i);
        Krondel::logError(
            75, Krondel::errorText(where.isEmpty()
                                       ? run.notMoved.at(i)
                                       : run.notMoved.at(i) + QStringLiteral(" -> ") + where,
                                   module, QStringLiteral("Sub"), procedure));
    }

    const QStringList notDeleted = keptWithFile + run.notDone;
    // Of those only the ones whose delete was committed.
    const QSet<QString> notDone(run.notDone.cbegin(), run.notDone.cend());
    // Runs from the end, so that removing an element does not shift those still to be looked at.
    // Both lists lose the same index to stay in step.
    for (qsizetype i = keptBySource.size() - 1; i >= 0; --i) {
        if (notDone.contains(keptBySource.at(i))) {
            keptBySource.removeAt(i);
            keptBySourceNames.removeAt(i);
        }
    }
    QStringList files = filesKept;
    for (qsizetype i = 0; i < run.notMoved.size(); ++i)
        files << (run.leftAt.value(i).isEmpty()
                      ? run.notMoved.at(i)
                      : run.notMoved.at(i) +
                            GetString(23042, QStringLiteral(" – die Datei liegt jetzt hier: ")) +
                            run.leftAt.at(i));
    // Nothing went wrong, so nothing is shown. Protected entries get no message here; the caller
    // finds their number in the outcome.
    if (notDeleted.isEmpty() && files.isEmpty() && keptBySource.isEmpty())
        return outcome;
    QStringList message;
    if (!notDeleted.isEmpty()) {
        // Only the names shown are read.
        message << GetString(23040, QStringLiteral("Diese Einträge wurden nicht gelöscht:"))
                << MessageService::list(notDeleted.size(), [&](qsizetype i) {
                       return parts.caption ? parts.caption(notDeleted.at(i)) : notDeleted.at(i);
                   });
        if (!run.ok() && !run.err.strErrDescr.isEmpty())
            message << GetString(23045, QStringLiteral("Grund:")) + QLatin1Char(' ') +
                           DbError::reasonForUser(run.err.strErrDescr);
    }
    if (!files.isEmpty()) {
        // An empty line parts this group from the one before, and only when there is one.
        if (!message.isEmpty())
            message << QString();
        message << GetString(23041, QStringLiteral("Diese Dateien wurden nicht in den Papierkorb "
                                                   "verschoben:"))
                << MessageService::list(files.size(), [&](qsizetype i) { return files.at(i); });
    }
    if (!keptBySource.isEmpty()) {
        if (!message.isEmpty())
            message << QString();
        message << GetString(23060, QStringLiteral("Diese Einträge wurden gelöscht, ihre Dateien "
                                                   "blieben wegen der Quelle des Eintrags an "
                                                   "ihrem Platz:"))
                << MessageService::list(keptBySourceNames.size(),
                                        [&](qsizetype i) { return keptBySourceNames.at(i); });
    }
    Services::messages().show(MessageService::join(message), MessageService::Icon::Warning,
                              MessageService::Buttons::Ok);
    return outcome;
}

// The title goes before the file name, and the path follows in brackets: title "A" and path "P"
// give "A (P)". With all three empty the key is shown, so the line in the message is not blank.
QString CategoryViewBase::entryCaption(const QString &id, const QString &title,
                                       const QString &fileName, const QString &path)
{
    QString name = title.isEmpty() ? fileName : title;
    if (!path.isEmpty())
        name += QStringLiteral(" (") + path + QLatin1Char(')');
    return name.isEmpty() ? id : name;
}

// Reports the entries a run left unchanged and those another program deleted. The latter come as
// names, because their captions can no longer be read by key.
void CategoryViewBase::tellNotChanged(const QStringList &given, const QString &reason,
                                      const std::function<QString(const QString &id)> &caption,
                                      const QStringList &goneNames)
{
    QStringList ids;
    QSet<QString> seen;
    for (const QString &id : given) {
        // Each entry is listed once, in its first place: a, b, a gives a, b and the number 2.
        if (!seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    // With nothing to report no message appears, so callers need not test for it.
    if (ids.isEmpty() && goneNames.isEmpty())
        return;
    QStringList message;
    if (!ids.isEmpty()) {
        message << GetString(23061, QStringLiteral("Einträge, die nicht geändert wurden: ")) +
                       QString::number(ids.size())
                << MessageService::list(ids.size(), [&](qsizetype i) {
                       return caption ? caption(ids.at(i)) : ids.at(i);
                   });
        if (!reason.isEmpty())
            message << GetString(23045, QStringLiteral("Grund:")) + QLatin1Char(' ') +
                           DbError::reasonForUser(reason);
    }
    if (!goneNames.isEmpty()) {
        if (!message.isEmpty())
            message << QString();
        message << GetString(23063, QStringLiteral("Diese Einträge wurden übergangen, weil ein "
                                                   "anderes Programm sie inzwischen gelöscht "
                                                   "hat: ")) +
                       QString::number(goneNames.size())
                << MessageService::list(goneNames.size(),
                                        [&](qsizetype i) { return goneNames.at(i); });
    }
    Services::messages().show(MessageService::join(message), MessageService::Icon::Warning,
                              MessageService::Buttons::Ok);
}

// Chooses the statement for the grid: the given one, else the one stored with the root node, else
// baseStatement. Text made only of spaces counts as empty in both tests.
QString CategoryViewBase::gridStatement(const QString &statement, const QString &rootNodeName,
                                        const QString &baseStatement)
{
    if (!statement.trimmed().isEmpty())
        return statement;
    const QString stored =
        GetDBValueDirect(QStringLiteral("SELECT NodeFilter FROM tblTreeMedien WHERE NodeName = '") +
                             rootNodeName + QStringLiteral("'"),
                         QString(), DB_USER);
    return stored.trimmed().isEmpty() ? baseStatement : stored;
}
