/*
 * Lets the automatic adding run work on a category view by passing its calls on to that view.
 * Saving differs from the plain forwarding: it goes through CategoryViewBase where the view is
 * one, because that save reports its success. Requerying reaches the view's row set directly and
 * logs a failure.
 */
#pragma once

#include "media/autoaddingrun.h"
#include "views/categoryviewbase.h"
#include "views/gridrecordset.h"

// The category view as the automatic adding run drives it.
class ViewAutoAddTarget : public AutoAddTarget
{
public:
    // m_base becomes null when the view isn't derived from CategoryViewBase. The view is not
    // owned, must not be null and has to outlive this object.
    explicit ViewAutoAddTarget(CategoryView *view)
        : m_view(view), m_base(qobject_cast<CategoryViewBase *>(view))
    {
    }
    bool GetANDSetFileInfos(const QString &file, bool isNew, ErrPair &err) override
    {
        return m_view->GetANDSetFileInfos(file, isNew, err);
    }
    bool SaveChanges(ErrPair *why) override
    {
        // The views' own save of the pending entry answers whether it was
        // stored, so the run can end on it.
        if (m_base)
            return why ? m_base->savePendingBeforeRun(*why) : m_base->savePendingBeforeRun();
        // The plain SaveChanges returns nothing, so this path clears the error and reports true.
        if (why)
            why->clear();
        m_view->SaveChanges();
        return true;
    }
    void UndoChanges() override { m_view->UndoChanges(); }
    void RequeryGrid() override
    {
        ErrPair err;
        // A view without a row set is skipped. A failed requery is only logged, as the interface
        // has no result for it.
        if (GridRecordSet *rows = m_view->GridData(); rows && !rows->Requery(err))
            Krondel::logError(err.lngErrNo, err.strErrDescr);
    }
    bool GetRowFromID(qint32 &row, const QString &id) override
    {
        return m_view->GetRowFromID(row, id);
    }
    void SelSpezificRow(qint32 row) override { m_view->SelSpezificRow(row); }
    void GetMyEntryCounts() override { m_view->GetMyEntryCounts(); }
    void setEnableGrid(bool enabled) override { m_view->setEnableGrid(enabled); }
    void setDoNotRestoreSort(bool value) override { m_view->setDoNotRestoreSort(value); }
    void RestoreGridSort() override { m_view->RestoreGridSort(); }

private:
    CategoryView *m_view;
    CategoryViewBase *m_base;
};
