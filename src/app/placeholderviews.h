/*
 * Declares an empty category view and the record set it hands out, both of which fulfil the full
 * interfaces of real ones, so callers need no special case. The view holds the record set as a
 * member, and a filter set through GridData is therefore still there at the next call.
 */
#pragma once

#include "views/categoryview.h"
#include "views/gridrecordset.h"

class QTableView;

// Stand-in for a category view until the real one is registered
// (AppHooks::setViewCreator): an empty grid. It answers every call as an
// empty category would.

class PlaceholderRecordSet : public GridRecordSet
{
public:
    // An unset or emptied filter reads back as "0", so callers never get an empty string here.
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
    // Does nothing, like the other empty overrides below: without rows there is nothing to save,
    // sort or select.
    void SaveChanges() override {}
    void Sort() override {}
    void Search(const QString &, const QString &, bool) override {}
    bool FastSearch(QString &strUserNodeTag, bool &blnSelectNode, ErrPair &err) override;
    void SelSpezificRow(qint32) override {}
    // Reports "not found" and leaves the row number as the caller passed it.
    bool GetRowFromID(qint32 &, const QString &) override { return false; }
    void RestoreGridSort() override {}
    void GetMyEntryCounts() override;
    void CheckSchreibschutz(bool = false) override {}
    void SelectAllEntrys() override {}
    GridRecordSet *GridData() override;

    // The statement last given to Init or InitWithValues, exactly as passed.
    QString statement() const { return m_statement; }

private:
    bool moduleIsActive() const;

    int m_kategorieIndex;
    QString m_statement;
    PlaceholderRecordSet m_recordSet;
    QTableView *m_grid = nullptr;
};
