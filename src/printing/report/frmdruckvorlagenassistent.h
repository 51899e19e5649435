#pragma once

#include <QDialog>

class ctlOrvane;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The report-template wizard: a new template, or an existing one to edit,
// optionally as a copy under a new name. A new or copied file takes its
// name only when the user finishes, so cancelling leaves the folder as it
// was.
class frmDruckvorlagenAssistent : public QDialog
{
    Q_OBJECT

public:
    explicit frmDruckvorlagenAssistent(QWidget *parent = nullptr);

    // Shows the wizard modally; true when finished, with the template's file
    // name (without folder) in strTemplateFileName.
    bool Init(const QString &strCallingModule, QString &strTemplateFileName);
    // Prepares the window for a module without showing it (tests, Init).
    void prepare(const QString &strCallingModule);

    QString templateFileName() const { return mstrTemplateFileName; }
    bool finished() const { return mblnFinished; }

    ::ctlOrvane *ctlOrvane = nullptr;
    QGroupBox *fraStep1 = nullptr;
    QRadioButton *optStep1_Neu = nullptr;
    QRadioButton *optStep1_Bearbeiten = nullptr;
    QPushButton *cmdStep1_Weiter = nullptr;
    QGroupBox *fraStep2_Neu = nullptr;
    QGroupBox *fraStep2_Neu_Berichttyp = nullptr;
    QRadioButton *optStep2_Neu_BerichtTypListe = nullptr;
    QRadioButton *optStep2_Neu_BerichtTypDetail = nullptr;
    QGroupBox *fraStep2_Neu_BenoetigteDaten = nullptr;
    QLabel *lblStep2_BerichtName = nullptr;
    QLineEdit *txtStep2_Neu_BerichtName = nullptr;
    QGroupBox *fraStep2_Bearbeiten = nullptr;
    QGroupBox *fraStep2_Bearbeiten_Druckvorlage = nullptr;
    QLabel *lblStep2_Bearbeiten_Vorlage = nullptr;
    QComboBox *cboStep2_Bearbeiten_Vorlage = nullptr;
    QGroupBox *fraStep2_Bearbeiten_Optionen = nullptr;
    QCheckBox *chkStep2_Bearbeiten_KopieErzeugen = nullptr;
    QLabel *lblStep2_Bearbeiten_KopieName = nullptr;
    QLineEdit *txtStep2_Bearbeiten_KopieName = nullptr;
    QGroupBox *fraStep3 = nullptr;
    QLabel *lblStep3_Tipp = nullptr;
    QPushButton *cmdStep3_Fertigstellen = nullptr;
    QPushButton *cmdAbbrechen[4] = {};
    QPushButton *cmdStep2_Weiter[2] = {};

public Q_SLOTS:
    void cmdStep1_Weiter_Click();
    void cmdStep2_Weiter_Click(int index);
    void cmdStep3_Fertigstellen_Click();
    void cmdAbbrechen_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void GetLLReports();
    // Checks the name and asks before replacing; the file itself is
    // written at Finish. Gives the new file name, or "" when nothing is to
    // be made.
    QString CreateNewTemplate(const QString &newFileName, const QString &sourceFileName);
    // Writes the new or copied template; false when it fails (logged).
    bool writePending();
    bool checkName(const QString &name, int first, int second, QLineEdit *box);
    void leaveStep2();
    void showStep(QWidget *frame);
    QString folder() const;

    QString mstrCallingModule;
    QString mstrTemplateFileName;
    bool mblnFinished = false;
    // What Finish writes: the source file to copy ("" for a new, empty one).
    bool m_pending = false;
    QString m_pendingSource;
};
