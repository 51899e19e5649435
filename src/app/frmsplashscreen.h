#pragma once

#include "errlog/krondel.h"

#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QTimer;

// The start window and the start sequence. Form_Load() is the whole start:
// folders, localisation, the installation check, the catalogue file, both
// databases with their version and language checks, the user settings (and
// the first-start wizard), carried-over settings and a due backup. Two
// timers animate the status caption and, once the sequence has finished,
// load and show the main window and unload this window.
//
// A fatal finding shows its message and ends the program (AppExit); so
// does every failure to open the databases or load the user settings, so
// the main window is only ever loaded on open databases. Failures of the
// smaller steps (folders, carried-over settings, the backup) are logged and
// the start goes on.
class frmSplashScreen : public QWidget
{
    Q_OBJECT

public:
    explicit frmSplashScreen(QWidget *parent = nullptr);
    ~frmSplashScreen() override;

    void Form_Load();

    // Enabled of tmrLadestatus and tmrSplash, in that order.
    void EnableTimers(bool blnEnabled);

    void tmrLadestatus_Timer();
    void tmrSplash_Timer();

    bool startupFinished() const { return m_blnStartupFinished; }
    int ladestatusStep() const { return intLadestatusStep; }

    // Loads and shows the main window when the start has finished. The
    // default creates the program's main window; tests may record instead.
    using MainWindowLoader = std::function<void()>;
    void setMainWindowLoader(MainWindowLoader loader) { m_mainWindowLoader = std::move(loader); }
    // Shows the first-start wizard modally (inside User.Init). The default
    // shows frmFirstStart.
    using FirstStartRunner = std::function<void()>;
    void setFirstStartRunner(FirstStartRunner runner) { m_firstStartRunner = std::move(runner); }

    QLabel *lblLadestatus = nullptr;
    QProgressBar *prgLadestatus = nullptr;
    QTimer *tmrLadestatus = nullptr;
    QTimer *tmrSplash = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Why the sequence stopped; the handler decides what follows.
    struct StartError
    {
        enum class Source { NotInstalled, Cancelled, DBConnect, UserInit };
        Source source = Source::DBConnect;
        ErrPair err;
    };
    enum class Flow { Continue, Failed, Ended };

    Flow runSequence(StartError &error);
    Flow checkVersions(const QString &userVersion, const QString &mainVersion);
    Flow checkLanguages();
    // Shows what the failure calls for and ends the program.
    void handleError(const StartError &error);
    // After DBConnect failed: which file, what is wrong with it, where its
    // newest backup lies, and for the catalogue the choice of another one.
    void reportUnopenedDatabase();
    void offerInstallation();
    void warnAboutUnwritableFiles();

    void InitProductConsts();
    void FixKrondelPath();
    void LoadMigrateSettings();
    void LoadDataBaseBackupAssistent();
    void SelectOtherDBPath();
    void runFirstStart();
    void loadMainWindow();

    bool m_blnStartupFinished = false;
    qint16 intLadestatusStep = 0;
    bool m_mainWindowLoading = false;
    bool m_waitCursor = false;
    MainWindowLoader m_mainWindowLoader;
    FirstStartRunner m_firstStartRunner;
};
