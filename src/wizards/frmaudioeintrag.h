#pragma once

#include "wizards/autoaddingoptions.h"
#include "wizards/wizardframe.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

// "Audiodatensatz-Assistent": a new audio entry as an empty entry, from
// files on disk, or from an audio CD looked up by CDDB or typed in by hand.
class frmAudioEintrag : public WizardFrame, public AutoAddingOptions
{
    Q_OBJECT

public:
    explicit frmAudioEintrag(QWidget *owner = nullptr);

    // intNewOption in: 0 the remembered way, 1 empty entry, 2 audio CD by
    // CDDB, 3 files from disk; out: the way (0 until it was recorded).
    // blnDirectDataInsert out: the by-hand CD way. intNumberBlockID out: the
    // chosen block, 0 for none. True when the user finished.
    bool Init(bool &blnDirectDataInsert, qint32 &intNewOption, qint16 &intNumberBlockID);

    QString helpPage() const override;

    enum Way { Neu = 1, CDDB = 2, AutoAdding = 3, CDDBDirect = 4 };

    QRadioButton *optStep1_Neu, *optStep1_AutoAdding, *optStep1_CDDB, *optStep1_CDDBDirect;
    QGroupBox *fraStep2_AutoAdding, *fraStep2_CDDB, *fraStep2_BenötigteDaten;
    QCheckBox *chkStep2_SearchOfflineCDDB, *chkStep2_FuzzyMatch, *chkStep2_ShowBeforeAdd,
        *chkStep2_AutoCreateAudioFilter, *chkStep2_AddInterpretAlbumFilter,
        *chkStep2_AutoCreateCover;
    QComboBox *cboStep2_NumberBlock;

protected:
    void leaveStep1() override;
    bool recordStep2() override;
    void storeOnFinish() override;
    bool tipsOn() const override;
    void setTipsOn(bool on) override;

private:
    void loadSettings();

    qint32 mintNewOption = 0;
    bool mblnDirectDataInsert = false;
    qint16 mintNumberBlockID = 0;
};
