/*
 * Runs one of three cover steps behind a modal status window. An Init method stores the mode and
 * its arguments, showModal hands control to the window, and the window's start step comes back
 * through tmrStartCallBack, which emits the matching signal. An Init method therefore has to run
 * before showModal.
 */
#include "coverexchange/mirellestatus.h"

#include "coverexchange/mirellelocal.h"
#include "shared/companionstatus.h"

#include <QLabel>

MirelleStatus::MirelleStatus(QWidget *owner)
    : m_window(new CompanionStatusWindow(QStringLiteral("Cover wird heruntergeladen . . ."), owner))
{
    m_window->setObjectName(QStringLiteral("frmStatus"));
    m_window->setLocaliser([](QWidget *w) { MirelleLocal::load(w); });
    // The callback captures this, so the window must not outlive the object; the destructor
    // deletes it.
    m_window->setStartStep([this] { tmrStartCallBack(); });
}

MirelleStatus::~MirelleStatus()
{
    m_window->unload();
    delete m_window;
}

void MirelleStatus::setStatusText(const QString &text)
{
    m_window->setStatusText(text);
}

QString MirelleStatus::statusText() const
{
    return m_window->statusText();
}

void MirelleStatus::InitSearch(const QString &strSearchText, const QString &strKategorie)
{
    m_searchText = strSearchText;
    m_kategorie = strKategorie;
    m_mode = QStringLiteral("Search");
}

void MirelleStatus::InitDownload(const QString &strCoverResultPageData)
{
    m_page = strCoverResultPageData;
    m_mode = QStringLiteral("Download");
}

void MirelleStatus::InitUpload()
{
    m_mode = QStringLiteral("Upload");
}

void MirelleStatus::showModal()
{
    m_window->showModal();
}

void MirelleStatus::tmrStartCallBack()
{
    // These words must match those the Init methods store.
    if (m_mode == QLatin1String("Search"))
        Q_EMIT StartSearch(m_searchText, m_kategorie);
    else if (m_mode == QLatin1String("Download"))
        Q_EMIT StartDownload(m_page);
    else if (m_mode == QLatin1String("Upload"))
        Q_EMIT StartUpload();
}
