#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class ctlOrvane;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// The frame the step dialogs share: page 1 chooses a way, a page per way
// holds its settings, a tips page closes the dialog. Forward buttons,
// cancel, Enter and F1 behave alike in all of them; what a dialog asks,
// records and stores is its own (the virtual steps below).
//
// A finish stores the dialog's settings and its way; a cancel or the
// window's close button stores nothing.
class WizardFrame : public QDialog
{
    Q_OBJECT

public:
    ~WizardFrame() override;

    // Runs instead of the modal loop when set: tests drive the dialog there
    // (it returns when the dialog is closed, or leaves it open as a cancel).
    using ModalRunner = std::function<void(WizardFrame *dialog)>;
    static void setModalRunner(ModalRunner runner);

    enum class Page { Step1, Step2, Tips, Closed };
    Page visiblePage() const;
    bool finished() const { return mblnFinished; }
    // Whether the dialog was shown waiting for the user.
    bool waitedForInput() const { return m_waited; }
    // The help page F1 opens now.
    virtual QString helpPage() const = 0;

    // The frame's buttons and handlers.
    void cmdStep1_Weiter_Click();
    void cmdStep2_Weiter_Click();
    void cmdStep3_Fertigstellen_Click();
    void cmdAbbrechen_Click();

    QGroupBox *fraStep1 = nullptr;
    QGroupBox *fraStep3 = nullptr;
    QCheckBox *chkStep3_DontShowAgain = nullptr;
    QPushButton *cmdStep1_Weiter = nullptr;
    QPushButton *cmdStep3_Fertigstellen = nullptr;
    ctlOrvane *ctlOrvaneHeader = nullptr;

protected:
    WizardFrame(QWidget *owner, const QString &formName, const QString &title,
                const QString &description, bool withDontShowAgain);

    // Pages: page 1, then the way pages, then the tips page (call
    // finishPages() after the last way page).
    QRadioButton *addWay(const char *name, const QString &caption, int way, int indent = 0);
    QGroupBox *addStep2Page(const char *name, const QString &caption);
    QLabel *addTip(const char *name, const QString &text, int way);
    void finishPages();
    // The button row of a page: "&Abbrechen" (index) and its forward button.
    void addButtons(QGroupBox *page, const char *stylerName, int cancelIndex, QPushButton *forward);
    QPushButton *forwardButton(const char *name, const QString &caption, int index = -1);
    static QLabel *tipLabel(QWidget *parent, const char *name, const QString &text);

    int selectedWay() const;
    void selectWay(int way);
    void showStep2(QGroupBox *page);

    // The modal pattern of Init: without a preset page 1 opens with the
    // remembered way selected; with a preset the way is selected and the
    // dialog opens at the page after page 1. A way without option leaves
    // the design default. Returns whether the user finished.
    bool runInit(bool preset, int way);

    // Dialog steps.
    virtual void leaveStep1() = 0;       // shows the way's page or goes on
    virtual bool recordStep2() = 0;      // false: stay on the page
    virtual void storeOnFinish() = 0;    // settings and remembered way
    virtual bool tipsOn() const = 0;     // the tips page is shown
    virtual void setTipsOn(bool on) = 0; // stored by "&Fertigstellen"
    virtual int tipWay() const { return selectedWay(); }

    // Number blocks: fills the box with the category's blocks (first
    // selected); the check shows the three-part message when numbering
    // from blocks is on but no block exists and returns true then.
    static void fillNumberBlocks(QComboBox *box, const QString &module);
    bool numberBlockCheck(QComboBox *box, bool fromBlocksOn, int first, int second, int third);
    static QComboBox *dropDown(QWidget *parent, const char *name);
    static void showIconOf(QComboBox *box, QLabel *image);
    static bool selectText(QComboBox *box, const QString &text);

    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

    bool mblnFinished = false;
    QString m_formName;

private:
    void unload();
    void showModal();
    void fitHeight();

    QStackedWidget *m_stack = nullptr;
    QList<QRadioButton *> m_ways;
    QList<QGroupBox *> m_step2Pages;
    QList<QPair<int, QLabel *>> m_tips;
    QBoxLayout *m_wayLayout = nullptr;
    QBoxLayout *m_tipLayout = nullptr;
    bool m_unloaded = false;
    bool m_inModal = false;
    bool m_waited = false;
};
