#pragma once

#include <QList>
#include <QTableView>
#include <functional>

class QLabel;
class LendingRecordSet;

// The grid of the lending windows: whole rows selected, sorting by a click
// on a header (the list keeps the query's order until then), cells not
// editable, long texts elided, a tip with the row while the scroll box is
// dragged, and a notice label laid over the grid when it is empty.
class LendingGrid : public QTableView
{
    Q_OBJECT

public:
    LendingGrid(QList<int> widthsTwips, QWidget *parent = nullptr);

    // Shows the record set (the caller keeps it); hides the ID column and
    // sets the designed widths.
    void bind(LendingRecordSet *rs);
    LendingRecordSet *recordSet() const { return m_rs; }
    // The notice shown over the empty grid, at top twips below the header.
    void setInfoLabel(QLabel *label, int topTwips);
    // The text of the tip while the scroll box is dragged, for a data row.
    void setScrollTip(std::function<QString(int row)> tip) { m_scrollTip = std::move(tip); }
    // Data rows selected, in the order of the selection.
    QList<int> selectedDataRows() const;
    // The tip that the cell under the mouse gave last.
    QString currentCellTip() const { return m_cellTip; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void placeInfoLabel();
    void applyWidths();

    QList<int> m_widths;
    LendingRecordSet *m_rs = nullptr;
    QLabel *m_info = nullptr;
    int m_infoTop = 0;
    std::function<QString(int)> m_scrollTip;
    QModelIndex m_lastCell;
    QString m_cellTip;
};
