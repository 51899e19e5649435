#pragma once

#include "wizards/wizardframe.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// "Coverdatensatz-Assistent": a new cover entry, empty or to be filled by
// the cover search, with its name, category and type.
class frmCoverEintrag : public WizardFrame
{
    Q_OBJECT

public:
    explicit frmCoverEintrag(QWidget *owner = nullptr);

    // strCoverName in: the proposed name; out: the name as typed.
    // intCoverTyp, intKategorie out: the chosen keys. intNewOption in: 0
    // the remembered way, 1 empty cover, 2 cover search (any other value
    // opens at the details page with the empty cover); out: the way.
    // strCoverTyp, strCoverKategorie in: names to preselect (a name that is
    // not in its list preselects nothing).
    bool Init(QString &strCoverName, qint16 &intCoverTyp, qint16 &intKategorie,
              qint32 &intNewOption, const QString &strCoverTyp, const QString &strCoverKategorie);

    QString helpPage() const override;

    enum Way { Neu = 1, Mirelle = 2 };

    QRadioButton *optStep1_Neu, *optStep1_Mirelle;
    QGroupBox *fraStep2, *fraStep2_Optionen;
    QCheckBox *chkStep2_CoverNameÜbernehmen;
    QLineEdit *txtStep2_CoverName;
    QComboBox *cboStep2_Kategorie, *cboStep2_CoverTyp;
    QLabel *imgStep2_Kategorie, *imgStep2_CoverTyp;

protected:
    void leaveStep1() override;
    bool recordStep2() override;
    void storeOnFinish() override;
    bool tipsOn() const override;
    void setTipsOn(bool on) override;

private:
    void loadSettings();

    QString mstrCoverName;
    qint16 mintCoverTyp = 0;
    qint16 mintKategorie = 0;
    qint32 mintNewOption = 0;
};
