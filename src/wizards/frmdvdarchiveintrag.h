#pragma once

#include "wizards/wizardframe.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

// "DVD-Datensatz-Assistent": a new own entry in My DVDs, empty or taken
// over from the DVD selected in the archive list.
class frmDVDArchivEintrag : public WizardFrame
{
    Q_OBJECT

public:
    explicit frmDVDArchivEintrag(QWidget *owner = nullptr);

    // intBesitzstatus in: the status to preselect; out: the chosen one.
    // intNewOption in: 0 the remembered way, 1 empty entry, 2 take-over;
    // out: the way. intNumberBlockID out: the chosen block, 0 for none.
    bool Init(qint16 &intBesitzstatus, qint32 &intNewOption, qint16 &intNumberBlockID);

    QString helpPage() const override;
    bool unloaded() const { return mblnUnloaded; }

    enum Way { Neu = 1, Brenvik = 2 };

    QRadioButton *optStep1_Neu, *optStep1_Brenvik;
    QGroupBox *fraStep2_Brenvik;
    QCheckBox *chkStep2_AutoCreateCover;
    QComboBox *cboStep2_Status, *cboStep2_NumberBlock;
    QLabel *lblStep2_NumberBlock;

protected:
    void leaveStep1() override;
    bool recordStep2() override;
    void storeOnFinish() override;
    bool tipsOn() const override;
    void setTipsOn(bool on) override;

private:
    void loadSettings();

    qint16 mintBesitzstatus = 0;
    qint32 mintNewOption = 0;
    qint16 mintNumberBlockID = 0;
    bool mblnUnloaded = false;
};
