/*
 * Gives the host one hidden widget from which it opens the cover search and cover upload dialogs.
 * SearchCover builds a fresh frmSearch, hands over the host's values, then calls SetDefaultValues
 * before showing it; the chosen name comes back through the caller's string. The search dialog is
 * held in a guarded pointer, so a later call or the destructor can tell whether it still exists.
 * UploadCover checks its input first and keeps no hold on its dialog.
 */
#include "coverexchange/ctlmirelle.h"

#include "controls/frminfo.h"
#include "coverexchange/frmsearch.h"
#include "coverexchange/frmupload.h"
#include "coverexchange/mirellelocal.h"
#include "errlog/krondel.h"

#include <QFileInfo>


using Mirelle::frmSearch;
using Mirelle::frmSearchHelp;
using Icon = MessageService::Icon;

ctlMirelle::ctlMirelle(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctlMirelle"));
    hide();
    m_tessaly = MirelleLocal::acquire();
}

// The search dialog is no child of this control, so it is ended here. The guarded pointer makes
// the delete harmless if close() has already destroyed the dialog.
ctlMirelle::~ctlMirelle()
{
    if (mobjSearch) {
        mobjSearch->close();
        delete mobjSearch.data();
    }
}

namespace {

// Modal and owned, or (debug) without a mode and without an owner.
void showDialog(QDialog *dialog, QWidget *owner, bool debug)
{
    // show() returns at once, so in debug mode the caller continues while the dialog is still
    // open. exec() below holds the caller until the dialog closes.
    if (debug) {
        dialog->setParent(nullptr, Qt::Dialog);
        dialog->show();
        return;
    }
    if (owner)
        dialog->setParent(owner->window(), Qt::Dialog);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->exec();
}

} // namespace

QString ctlMirelle::SearchCover(QWidget *objCallingForm, bool blnTavlinExtensionEnabled,
                                const QString &strCoverTyp, const QString &strCoverKategorie,
                                QString *strCoverSearchName, bool blnDebugMode,
                                const QString &strUserID, const QString &strSearchLanguage)
{
    if (mobjSearch) {
        // The older dialog may stay on screen, but no longer reports here.
        disconnect(mobjSearch, nullptr, this, nullptr);
        if (!mobjSearch->isVisible())
            mobjSearch->deleteLater();
    }
    auto *dialog = new frmSearch;
    // In normal mode the dialog must outlive its closing, because the name is read from it after
    // showDialog. In debug mode nobody waits, so it deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose, blnDebugMode);
    mobjSearch = dialog;
    connect(dialog, &frmSearch::DownloadedCover, this, &ctlMirelle::DownloadedCover);
    dialog->setTavlinExtensionEnabled(blnTavlinExtensionEnabled);
    dialog->setCoverTyp(strCoverTyp);
    dialog->setCoverKategorie(strCoverKategorie);
    dialog->setCoverSearchName(strCoverSearchName ? *strCoverSearchName : QString());
    dialog->setUserID(strUserID);
    dialog->setSearchLanguage(strSearchLanguage);
    // Comes after the setters: this call builds the form, and the form depends on the language.
    dialog->SetDefaultValues();
    showDialog(dialog, objCallingForm, blnDebugMode);
    // The guarded pointer is tested again because the dialog may have been destroyed while its
    // event loop ran.
    if (mobjSearch && strCoverSearchName && !mobjSearch->CoverSearchName().isEmpty())
        *strCoverSearchName = mobjSearch->CoverSearchName();
    return QString();
}

bool ctlMirelle::UploadCover(QWidget *objCallingForm, const QString &strFileName,
                             bool blnKillCoverFileAfterUpload, const QString &strCoverTyp,
                             const QString &strCoverKategorie, const QString &strCoverUploadName,
                             bool blnDebugMode, const QString &strUserID,
                             const QString &strSearchLanguage)
{
    if (strFileName.isEmpty()) {
        MirelleLocal::message(
            objCallingForm,
            MirelleLocal::text(23, QStringLiteral("Es wurde kein Dateiname übergeben.")),
            Icon::Critical);
        return false;
    }
    // The comparison is exact, so "de" is turned away as well.
    if (strSearchLanguage != QLatin1String("DE")) {
        MirelleLocal::message(
            objCallingForm,
            MirelleLocal::text(25,
                               QStringLiteral("Der Coverupload ist in dieser Sprachversion (")) +
                strSearchLanguage + MirelleLocal::text(26, QStringLiteral(" ) nicht möglich.")),
            Icon::Information);
        return false;
    }
    if (!QFileInfo(strFileName).isFile()) {
        MirelleLocal::message(
            objCallingForm,
            MirelleLocal::text(24, QStringLiteral("Die übergebene Datei existiert nicht.")),
            Icon::Critical);
        return false;
    }
    auto *dialog = new frmUpload;
    dialog->setFileName(strFileName);
    dialog->setKillAfterUpload(blnKillCoverFileAfterUpload);
    dialog->setCoverTyp(strCoverTyp);
    dialog->setCoverKategorie(strCoverKategorie);
    dialog->setCoverUploadName(strCoverUploadName);
    dialog->setUserID(strUserID);
    dialog->SetDefaultValues();
    // Without a wait the dialog has to delete itself; after the modal run it is deleted here.
    if (blnDebugMode) {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        showDialog(dialog, objCallingForm, true);
    } else {
        showDialog(dialog, objCallingForm, false);
        delete dialog;
    }
    return false;
}

void ctlMirelle::KomponentAnalyse()
{
    clsKrondel().Analyser(MirelleLocal::Product);
}

void ctlMirelle::ShowAbout()
{
    frmInfo::showFor(QStringLiteral("Mirelle"), majorVersion, minorVersion,
                     MirelleLocal::picture(MirelleLocal::Picture::Icon));
}
