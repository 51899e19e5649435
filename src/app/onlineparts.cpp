#include "app/onlineparts.h"

#include "app/apphooks.h"
#include "app/mainwindowdialogs.h"
#include "cdlookup/halvane.h"
#include "disctoc/pimbrel.h"
#include "dvdlookup/ctlbrenvik.h"
#include "online/componentanalysis.h"
#include "online/frmbugreport.h"
#include "online/frmupdatecenter.h"
#include "online/online.h"

#include <QPointer>

namespace {

// The online object as the main window knows it.
class MainWindowOnline : public OnlineContact
{
public:
    MainWindowOnline()
    {
        connect(&m_online, &Online::Check4TavlinUpdate, this, &OnlineContact::Check4TavlinUpdate);
        connect(&m_online, &Online::Check4DVDArchivUpdate, this,
                &OnlineContact::Check4DVDArchivUpdate);
    }
    bool Init(QNetworkAccessManager *InetHttp, ErrPair &err) override
    {
        return m_online.Init(InetHttp, err);
    }
    // The main window always passes false; the contact has no flag.
    bool SyncTavlinWithServer(bool, ErrPair &err) override
    {
        return m_online.SyncTavlinWithServer(err);
    }

private:
    Online m_online;
};

// The components' analyses for the bug report, each on an object made for
// the call (the look-up controls hidden).
template <class Component>
class Analysis : public ComponentAnalysis
{
public:
    void KomponentAnalyse() override { Component().KomponentAnalyse(); }
};

QPointer<frmUpdateCenter> s_updateCenter;

// One update centre window per command: Init, then shown when the caller
// asks for it; released with this object.
class MainWindowUpdateCenter : public MainDialogs::UpdateCenter
{
public:
    MainWindowUpdateCenter() : m_window(new frmUpdateCenter) { s_updateCenter = m_window; }
    ~MainWindowUpdateCenter() override { delete m_window; }
    bool Init(bool &blnUpdatesAvailable, bool blnUser) override
    {
        if (!m_window)
            return false;
        m_window->setUserAsked(blnUser);
        return m_window->Init(blnUpdatesAvailable);
    }
    void showModal(QWidget *owner) override
    {
        if (!m_window)
            return;
        if (owner)
            m_window->setParent(owner, m_window->windowFlags());
        m_window->exec();
    }

private:
    QPointer<frmUpdateCenter> m_window;
};

} // namespace

namespace OnlineParts {

void registerAll()
{
    AppHooks::setOnlineFactory([] { return std::make_unique<MainWindowOnline>(); });
    MainDialogs::setUpdateCenter([] { return std::make_unique<MainWindowUpdateCenter>(); });
    ComponentAnalyses::setPimbrel([] { return std::make_unique<Analysis<AnalysePimbrel>>(); });
    ComponentAnalyses::setHalvane([] { return std::make_unique<Analysis<ctlHalvane>>(); });
    ComponentAnalyses::setBrenvik([] { return std::make_unique<Analysis<ctlBrenvik>>(); });
    MainDialogs::setBugReport([](QWidget *owner) {
        frmBugReport report(owner);
        report.exec();
    });
    AppHooks::addSecondaryWindowUnloader(QStringLiteral("frmUpdateCenter"), [] {
        if (s_updateCenter)
            s_updateCenter->close();
    });
}

} // namespace OnlineParts
