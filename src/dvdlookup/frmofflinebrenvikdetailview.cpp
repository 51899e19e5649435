/*
 * Shows the detail page of one DVD from the offline database in a modal window. LoadDetailView
 * asks the database for the page as a local file, loads it into the text browser and runs the
 * dialog; without a file it reports an error and the window never opens.
 */
#include "dvdlookup/frmofflinebrenvikdetailview.h"

#include "dvdlookup/brenvikglobals.h"
#include "dvdlookup/offlinebrenvik.h"
#include "platform/screenfit.h"
#include "platform/services.h"
#include "shared/apphelp.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

frmOfflineBrenvikDetailView::frmOfflineBrenvikDetailView(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOfflineBrenvikDetailView"));
    setWindowTitle(QStringLiteral("OfflineBrenvik Detailansicht"));
    IEDVD = new QTextBrowser(this);
    IEDVD->setObjectName(QStringLiteral("IEDVD"));
    // Links of the page open in the user's browser, never inside the view.
    IEDVD->setOpenLinks(false);
    IEDVD->setOpenExternalLinks(false);
    connect(IEDVD, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        // Other schemes, such as file or mailto, are dropped, so a click on them does nothing.
        if (link.scheme() == QStringLiteral("http") || link.scheme() == QStringLiteral("https"))
            Brenvik::openWeb(link, this);
    });
    cmdSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    cmdSchliessen->setObjectName(QStringLiteral("cmdSchliessen"));
    connect(cmdSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSchliessen);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(IEDVD);
    layout->addLayout(buttons);
    // 9885 x 8460 twips at 15 twips per pixel.
    resize(ScreenFit::firstSize(this, QSize(659, 564)));
    setSizeGripEnabled(true);
    AppHelp::installKey(this, QStringLiteral("Video-Brenvik.html"),
                        QStringLiteral("frmOfflineBrenvikDetailView"));
    // Comes last, when the window and its button already have their names and German captions.
    Brenvik::localise(this);
}

void frmOfflineBrenvikDetailView::LoadDetailView(qint32 lngDVDID)
{
    OfflineBrenvik offline;
    m_file = offline.GetDVDDetailView(lngDVDID);
    // An empty path means no page could be had. Clearing the browser keeps the page of an earlier
    // call from remaining in it.
    if (m_file.isEmpty()) {
        IEDVD->clear();
        Services::messages().show(
            Brenvik::text(18, QStringLiteral("Es ist ein Fehler beim Laden der Detailansicht für "
                                             "die gewünschte DVD aufgetreten.")),
            MessageService::Icon::Critical, MessageService::Buttons::Ok, Brenvik::Product, this);
        return;
    }
    // The page has to be set first, because exec() returns only when the dialog is closed.
    IEDVD->setSource(QUrl::fromLocalFile(m_file));
    exec();
}
