#pragma once

#include "wizards/wizardentries.h"
#include "wizards/wizardframe.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// "Batch-Update": one of three tasks over the audio or video entries
// (preview covers and EAN, data refresh, renumbering), its scope and its
// settings. The calling view runs the task.
class frmBatchUpdate : public WizardFrame
{
    Q_OBJECT

public:
    explicit frmBatchUpdate(QWidget *owner = nullptr);

    // The choices; see Init.
    using Choices = Wizards::BatchChoices;

    // strCallingModule "Audio" or "Video". blnBatchOnlySelection in presets
    // the only-selection box. strSQLQuery out: the sort column (by which the
    // view walks its grid) or, for an album list, the list's statement,
    // ordered by the sort column for renumbering. True when finished.
    bool Init(const QString &strCallingModule, Choices &choices);

    QString helpPage() const override;

    enum Task { CoverAndEAN = 1, DataRefresh = 2, ReNumber = 3 };

    QRadioButton *optStep1_CoverAndEAN, *optStep1_DataRefresh, *optStep1_ReNumber;
    QCheckBox *chkStep1_BatchOnlySelection;
    QGroupBox *fraStep2_CoverAndEAN, *fraStep2_DataRefresh, *fraStep2_ReNumber;
    QCheckBox *chkStep2_CoverAndEAN_CDListe, *chkStep2_CoverAndEAN_DigitalCDList;
    QLineEdit *txtStep2_CoverAndEAN_DigitalCDList;
    QGroupBox *fraStep2_DataRefreshAudio, *fraStep2_DataRefreshVideo;
    QRadioButton *optStep2_DataRefresh_AutoAdding_Audio, *optStep2_DataRefresh_RemovedFiles_Audio,
        *optStep2_DataRefresh_V2Refresh_Video, *optStep2_DataRefresh_AllRefresh_Video;
    QComboBox *cboStep2_ReNumber_SortOrder, *cboStep2_ReNumber_NumberBlock;
    QCheckBox *chkStep2_ReNumber_KeepNumbers, *chkStep2_ReNumber_CDListe,
        *chkStep2_ReNumber_DigitalCDList;
    QLineEdit *txtStep2_ReNumber_DigitalCDList;
    QLabel *lblStep2_ReNumber_DigitalCDListLabel;
    QFrame *lnStep2_LL01, *lnStep2_LL02;

protected:
    void leaveStep1() override;
    bool recordStep2() override;
    void storeOnFinish() override {}
    bool tipsOn() const override { return true; }
    void setTipsOn(bool) override {}
    int tipWay() const override;

private:
    void prepare();
    bool audio() const { return mstrCallingModule == QLatin1String("Audio"); }
    bool blocksOn() const;

    QString mstrCallingModule;
    Choices m;
    QString mstrSortCol;
};
