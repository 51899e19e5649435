#pragma once

#include "media/autoaddingrun.h"
#include "views/audio/ctlaudio.h"
#include "views/categoryview.h"

// The category view as the automatic adding run drives it.
class ViewAutoAddTarget : public AutoAddTarget
{
public:
    explicit ViewAutoAddTarget(CategoryView *view) : m_view(view) {}
    bool GetANDSetFileInfos(const QString &file, bool isNew, ErrPair &err) override
    {
        return m_view->GetANDSetFileInfos(file, isNew, err);
    }
    bool SaveChanges() override
    {
        m_view->SaveChanges();
        // The audio view tells whether its entry is still unsaved; the
        // others say so themselves when a save fails.
        const auto *audio = qobject_cast<const ctlAudio *>(m_view);
        return !audio || !audio->dataChanged();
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
};
