/*
 * Shows a lending record set as a read-only table that selects whole rows. bind attaches the model
 * and then sizes the columns from its data; a header click makes the same record set sort itself
 * again and moves the arrow. The notice label is a child laid over the grid and is placed anew on
 * each resize. Tips come from the cell under the pointer or, during a drag of the scroll box, from
 * the callback set by the owner.
 */
#include "lending/lendinggrid.h"

#include "controls/twips.h"
#include "lending/verleihmanager.h"

#include <QCursor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

LendingGrid::LendingGrid(QList<int> widthsTwips, QWidget *parent)
    : QTableView(parent), m_widths(std::move(widthsTwips))
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setMouseTracking(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView *h = horizontalHeader();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    h->setSortIndicator(-1, Qt::AscendingOrder);
    h->setHighlightSections(false);
    connect(h, &QHeaderView::sectionClicked, this, [this, h](int section) {
        if (!m_rs)
            return;
        // Only a click on the column already marked as ascending turns to descending. Any other
        // click, a third one on the same column included, gives ascending.
        const Qt::SortOrder order = h->isSortIndicatorShown() &&
                                            h->sortIndicatorSection() == section &&
                                            h->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        m_rs->sort(section, order);
        h->setSortIndicatorShown(true);
        h->setSortIndicator(section, order);
    });
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, [this](int) {
        // The topmost visible row, or -1 in an empty grid, which shows no tip.
        const int row = rowAt(0);
        if (m_scrollTip && row >= 0)
            QToolTip::showText(QCursor::pos(), m_scrollTip(row), this);
    });
}

void LendingGrid::bind(LendingRecordSet *rs)
{
    QAbstractItemModel *old = model();
    m_rs = rs;
    setModel(rs);
    Q_UNUSED(old)
    m_lastCell = QModelIndex();
    applyWidths();
}

void LendingGrid::applyWidths()
{
    if (!m_rs)
        return;
    // Short columns (category, dates, borrower) widen to their contents so
    // that the user's date form stays readable; titles and remarks keep
    // their width and end in an ellipsis.
    for (int c = 0; c < m_widths.size() && c < m_rs->columnCount(); ++c) {
        const int designed = Twips::toPixels(m_widths.at(c));
        // The limit is tested in twips, before the conversion, so the screen has no say in which
        // columns may widen: 1500 may, 2000 keeps its designed width.
        setColumnWidth(c, m_widths.at(c) < 2000 ? std::max({designed, sizeHintForColumn(c),
                                                            horizontalHeader()->sectionSizeHint(c)})
                                                : designed);
    }
    setColumnHidden(0, true);
    // Room for every column without scrolling sideways.
    int total = 0;
    for (int c = 1; c < m_rs->columnCount(); ++c)
        total += columnWidth(c);
    // The minimum can only grow: a narrower record set bound later keeps the wider one. The sum
    // starts at column 1 because the ID column is hidden.
    setMinimumWidth(
        qMax(minimumWidth(), total + 2 * frameWidth() + verticalScrollBar()->sizeHint().width()));
}

void LendingGrid::setInfoLabel(QLabel *label, int topTwips)
{
    m_info = label;
    m_infoTop = topTwips;
    // As a child the label belongs to the grid and is placed in the grid's coordinates. It stays
    // hidden until someone shows it.
    label->setParent(this);
    label->hide();
    placeInfoLabel();
}

void LendingGrid::placeInfoLabel()
{
    if (!m_info)
        return;
    const int h = qMax(m_info->sizeHint().height(), Twips::toPixels(285));
    // The label is pulled up if it would pass the lower edge. The header height then wins, so in a
    // very low grid the label still starts below the header.
    const int top = qMin(Twips::toPixels(m_infoTop), height() - h - 2);
    m_info->setGeometry(2, qMax(horizontalHeader()->height(), top), width() - 4, h);
}

void LendingGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeInfoLabel();
}

QList<int> LendingGrid::selectedDataRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    const QModelIndexList sel = selectionModel()->selectedRows();
    for (const QModelIndex &i : sel) {
        if (!rows.contains(i.row()))
            rows << i.row();
    }
    return rows;
}

bool LendingGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // The cell under the pointer gives its text; an empty cell leaves
        // the tip it had.
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex cell = indexAt(help->pos());
        if (cell.isValid() && cell != m_lastCell) {
            m_lastCell = cell;
            const QString text = cell.data(Qt::DisplayRole).toString();
            if (!text.isEmpty())
                m_cellTip = text;
        }
        if (!m_cellTip.isEmpty() && cell.isValid())
            QToolTip::showText(help->globalPos(), m_cellTip, viewport());
        else
            QToolTip::hideText();
        // Ends the event here, so the base class does not handle the tip a second time.
        return true;
    }
    return QTableView::viewportEvent(event);
}
