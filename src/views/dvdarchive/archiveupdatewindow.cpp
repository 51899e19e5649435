/*
 * Puts the online update window behind the interface the archive view works with. The adapter owns
 * the real window, passes Init on to it and repeats its install signal; create returns what a set
 * factory makes, or else this adapter.
 */
#include "views/dvdarchive/archiveupdatewindow.h"

#include "online/frmdvdarchivupdate.h"

namespace {

// The online services' update window behind the view's interface.
class OnlineUpdateWindow : public ArchiveUpdateWindow
{
public:
    explicit OnlineUpdateWindow(QWidget *parent) : m_window(new frmDVDArchivUpdate(parent))
    {
        // ok goes by reference through both signals, so the receiver has to be connected directly:
        // its answer must be there when the emit returns.
        connect(m_window, &frmDVDArchivUpdate::InstallUpdate, this,
                [this](const QString &version, bool hd, bool &ok) {
                    emit InstallUpdate(version, hd, ok);
                });
    }
    ~OnlineUpdateWindow() override { delete m_window; }

    bool Init(QString &strLastUpdateVersion, QString &strLastUpdateVersionHD,
              bool blnCheckOnlyAvailability) override
    {
        return m_window->Init(strLastUpdateVersion, strLastUpdateVersionHD,
                              blnCheckOnlyAvailability);
    }
    QString updateFolder() const override { return frmDVDArchivUpdate::downloadFolder(); }

private:
    frmDVDArchivUpdate *m_window;
};

ArchiveUpdateWindows::Factory &factory()
{
    // Built on first use, so setFactory may be called at any time during start-up.
    static ArchiveUpdateWindows::Factory f;
    return f;
}

} // namespace

namespace ArchiveUpdateWindows {

void setFactory(Factory f)
{
    factory() = std::move(f);
}

std::unique_ptr<ArchiveUpdateWindow> create(QWidget *parent)
{
    if (factory())
        return factory()(parent);
    return std::make_unique<OnlineUpdateWindow>(parent);
}

} // namespace ArchiveUpdateWindows
