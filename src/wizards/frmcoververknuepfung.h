#pragma once

#include "wizards/wizardframe.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

// "Coververknüpfungs-Assistent": links entries to an existing cover, chosen
// from a list narrowed by category, type and unlinked covers, or asks for a
// new cover for them.
class frmCoverVerknuepfung : public WizardFrame
{
    Q_OBJECT

public:
    explicit frmCoverVerknuepfung(QWidget *owner = nullptr);

    // strKategorie, strCoverTyp in: the filters to preselect (a name not in
    // its list preselects nothing). strCoverName, strCoverID out: the chosen
    // cover. intCoverLinkOption in: 0 the remembered way, 1 existing cover,
    // 2 new cover; out: the way.
    bool Init(const QString &strKategorie, const QString &strCoverTyp, QString &strCoverName,
              QString &strCoverID, qint32 &intCoverLinkOption);

    QString helpPage() const override;

    enum Way { Verknuepfen = 1, Neu = 2 };

    QRadioButton *optStep1_Neu, *optStep1_Verknüpfen;
    QGroupBox *fraStep2;
    QComboBox *cboStep2_Kategorie, *cboStep2_CoverTyp, *cboStep2_Cover;
    QCheckBox *chkStep2_ShowUnlinked;

    // Rebuilds the cover list from the three filters.
    void CreateAndExecuteFilterStatement();

protected:
    void leaveStep1() override;
    bool recordStep2() override;
    void storeOnFinish() override;
    bool tipsOn() const override;
    void setTipsOn(bool on) override;

private:
    QString mstrCoverID;
    QString mstrCoverName;
    qint32 mintCoverLinkOption = 0;
};
