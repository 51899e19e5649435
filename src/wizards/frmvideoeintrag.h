#pragma once

#include "wizards/autoaddingoptions.h"
#include "wizards/wizardframe.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

// "Videodatensatz-Assistent": a new video entry as an empty entry, from
// files on disk, or as a disc filled by the DVD information look-up.
class frmVideoEintrag : public WizardFrame, public AutoAddingOptions
{
    Q_OBJECT

public:
    explicit frmVideoEintrag(QWidget *owner = nullptr);

    // intMedium in: a medium key to preselect, 0 for DVD; out: the chosen
    // medium. intNewOption in: 0 the remembered
    // way, 1 empty entry, 2 DVD look-up, 3 files from disk; out: the way.
    // intNumberBlockID out: the chosen block, 0 for none.
    bool Init(qint16 &intMedium, qint32 &intNewOption, qint16 &intNumberBlockID);

    QString helpPage() const override;

    enum Way { Neu = 1, Brenvik = 2, AutoAdding = 3 };

    QRadioButton *optStep1_Neu, *optStep1_AutoAdding, *optStep1_Brenvik;
    QGroupBox *fraStep2_AutoAdding, *fraStep2_Brenvik;
    QCheckBox *chkStep2_UseFilenameAsTitle, *chkStep2_SearchOfflineBrenvik,
        *chkStep2_AutoCreateCover;
    QRadioButton *optStep2_BrenvikAll, *optStep2_Brenvik10, *optStep2_Brenvik15,
        *optStep2_Brenvik20, *optStep2_Brenvik25;
    QComboBox *cboStep2_Medium, *cboStep2_NumberBlock;
    QLabel *imgStep2_Medium, *lblStep2_NumberBlock;

protected:
    void leaveStep1() override;
    bool recordStep2() override;
    void storeOnFinish() override;
    bool tipsOn() const override;
    void setTipsOn(bool on) override;

private:
    void loadSettings();

    qint32 mintNewOption = 0;
    qint16 mintMedium = 0;
    qint16 mintNumberBlockID = 0;
};
