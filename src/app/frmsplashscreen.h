#pragma once

#include "errlog/krondel.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class frmTavlin;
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
// the main window is only ever loaded on open databases. While the last
// timer waits, the main window reads its grids, hidden; it is shown when the
// wait is over. Failures of the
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

    // Loads and shows the main window when the start has finished, in two
    // steps: `read` makes the window and fills its grids, hidden, while this
    // window waits (or, at the latest, when the wait is over); `show` finishes
    // the window's load and shows it once the wait is over. The defaults do
    // both with the program's main window; tests may record instead (a
    // loader given without `read` reads nothing beforehand).
    using MainWindowLoader = std::function<void()>;
    void setMainWindowLoader(MainWindowLoader show, MainWindowLoader read = {})
    {
        m_mainWindowLoader = std::move(show);
        m_mainWindowReader = std::move(read);
        m_ownLoader = true;
    }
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
    // Runs once the sequence has finished and this window is up: the main
    // window's grids are read while the wait runs.
    void readDuringWait();
    void readMainWindow();
    // The wait is over and the grids are read: the main window comes and
    // this window goes.
    void finishStart();
    void loadMainWindow();

    bool m_blnStartupFinished = false;
    qint16 intLadestatusStep = 0;
    bool m_mainWindowLoading = false;
    bool m_waitCursor = false;
    enum class Reading { NotYet, Running, Done };
    Reading m_reading = Reading::NotYet;
    bool m_waitOver = false;
    bool m_ownLoader = false;
    QPointer<frmTavlin> m_mainWindow;
    MainWindowLoader m_mainWindowLoader;
    MainWindowLoader m_mainWindowReader;
    FirstStartRunner m_firstStartRunner;
};
