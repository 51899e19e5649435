#pragma once

#include <QDialog>
#include <functional>

class ctlOrvane;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

// The portable players of one category: lists them and creates, edits and
// deletes them through the configuration dialog and PlayerWizzard.
// No Q_OBJECT: moc takes no letters beyond ASCII in a class name, and the
// dialog has no signals of its own.
class frmPlayerÜbersicht : public QDialog
{
public:
    explicit frmPlayerÜbersicht(QWidget *owner = nullptr);

    // Keeps the module ("Audio" or "Video"), fills the list and shows the
    // dialog modally.
    void Init(const QString &strCallingModule);
    void prepare(const QString &strCallingModule);
    void LoadConfiguredPlayers();

    // Tests: runs the configuration dialog instead of showing it modally.
    using ConfigurationRunner = std::function<void(class frmPlayerKonfiguration &dialog)>;
    static void setConfigurationRunner(ConfigurationRunner runner);

    ::ctlOrvane *ctlOrvane = nullptr;
    QLabel *lblPlayerOverview = nullptr;
    QListWidget *lstPlayerOverview = nullptr;
    QGroupBox *fraPlayerOptions = nullptr;
    QPushButton *cmdPlayerCreate = nullptr;
    QPushButton *cmdPlayerEdit = nullptr;
    QPushButton *cmdPlayerDelete = nullptr;
    QPushButton *cmdClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void openConfiguration(qint32 id);
    void cmdPlayerEdit_Click();
    void cmdPlayerDelete_Click();

    QString m_module;
};
