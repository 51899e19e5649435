#pragma once

#include "lending/verleihmanager.h"

#include <QDialog>
#include <memory>

class ctlOrvane;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Two stacked arrow buttons that step a whole number within a range.
class UpDownControl : public QWidget
{
    Q_OBJECT

public:
    explicit UpDownControl(QWidget *parent = nullptr);
    int value() const { return m_value; }
    void setValue(int value);
    void setRange(int minimum, int maximum);
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

Q_SIGNALS:
    void valueChanged(int value);

private:
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    int m_value = 0;
    int m_min = 0;
    int m_max = 99;
};

// The lend dialog: borrower, lent-on date and due date (as a date or as a
// number of days). It writes nothing; OK hands the lending back as a
// VerleihManager object.
class frmVerleihManager : public QDialog
{
    Q_OBJECT

public:
    explicit frmVerleihManager(QWidget *owner = nullptr);
    ~frmVerleihManager() override;

    // Shows the dialog modally; the built object (none on cancel) and the
    // OK flag.
    bool Init(std::unique_ptr<VerleihManager> &objNewVerleihManager);

    bool okPressed() const { return m_ok; }
    // The object OK built; the dialog keeps nothing afterwards.
    std::unique_ptr<VerleihManager> takeResult() { return std::move(m_result); }

    ::ctlOrvane *ctlOrvane = nullptr;
    QGroupBox *fraVerliehen = nullptr;
    QLabel *lblVerliehenAn = nullptr;
    QComboBox *cboVerliehen = nullptr;
    QLabel *lblVerliehenAm = nullptr;
    QDateEdit *dtpVerliehenAm = nullptr;
    QLabel *lblVerliehenBis = nullptr;
    QDateEdit *dtpVerliehenBis = nullptr;
    QLineEdit *txtTage = nullptr;
    UpDownControl *UpDownTage = nullptr;
    QLabel *lblTage = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAbbrechen = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void Form_Load();
    void txtTage_Change();
    void UpDownTage_Change();
    void dtpVerliehenAm_Change();
    void cmdOK_Click();

    bool m_ok = false;
    bool m_inDaysStep = false;
    std::unique_ptr<VerleihManager> m_result;
};

// The return dialog: the borrower (or the multi-change text), the return
// date and a remark; OK hands them back as a VerleihManager object marked
// as returned.
//
// No Q_OBJECT: the meta-object compiler takes only ASCII class names, and the
// dialog has no signals or slots of its own.
class frmVerleihManagerZurück : public QDialog
{
public:
    explicit frmVerleihManagerZurück(QWidget *owner = nullptr);
    ~frmVerleihManagerZurück() override;

    // Presets the fields (an empty borrower shows the multi-change text, an
    // empty date today), shows the dialog modally and hands back the object
    // and the OK flag. A date text that is no date gives false (logged)
    // without showing the dialog.
    bool Init(std::unique_ptr<VerleihManager> &objNewVerleihManager, const QString &strVerliehenAn,
              const QString &strVerliehenBis);
    // The presetting of Init alone; false (logged) for a date that is no
    // date.
    bool preset(const QString &strVerliehenAn, const QString &strVerliehenBis);

    bool okPressed() const { return m_ok; }
    std::unique_ptr<VerleihManager> takeResult() { return std::move(m_result); }

    ::ctlOrvane *ctlOrvane = nullptr;
    QGroupBox *fraZurück = nullptr;
    QLabel *lblVerliehenAn = nullptr;
    QLineEdit *txtVerliehenAn = nullptr;
    QLabel *lblVerliehenBis = nullptr;
    QDateEdit *dtpVerliehenBis = nullptr;
    QLabel *lblBemerkung = nullptr;
    QLineEdit *txtBemerkung = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAbbrechen = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void cmdOK_Click();

    bool m_ok = false;
    std::unique_ptr<VerleihManager> m_result;
};
