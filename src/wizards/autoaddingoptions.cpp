/*
 * Builds the frame with the choices for duplicate records and subfolders, and carries them between
 * its widgets and the user's settings. addAutoAddingOptions has to run first, because loading and
 * storing use the widgets it creates.
 */
#include "wizards/autoaddingoptions.h"

#include "settings/user.h"
#include "wizards/wizardwidgets.h"

using namespace WizardWidgets;

void AutoAddingOptions::addAutoAddingOptions(QBoxLayout *outer, const char *lineName)
{
    QGroupBox *options =
        frame(outer, "fraStep2_AutoAddingOptionen", QStringLiteral("AutoAdding Optionen:"));
    QBoxLayout *dup = styler(column(options), "XPStyler03_Step2_AutoAdding");
    optStep2_Ignore =
        option(dup, "optStep2_Ignore", QStringLiteral("doppelte Datensätze verwerfen"), true);
    optStep2_Refresh =
        option(dup, "optStep2_Refresh", QStringLiteral("doppelte Datensätze aktualisieren"));
    optStep2_Add = option(dup, "optStep2_Add", QStringLiteral("doppelte Datensätze hinzufügen"));
    line(column(options), lineName);
    chkStep2_TrackSubFolders = check(column(options), "chkStep2_TrackSubFolders",
                                     QStringLiteral("Auch Unterordner durchsuchen"), true);
    chkStep2_TrackSubFolders->setToolTip(
        QStringLiteral("Aktivieren Sie dieses Kästchen, wenn auch alle Ordner unterhalb des "
                       "ausgewählten Startordners durchsucht werden sollen"));
}

void AutoAddingOptions::loadAutoAddingOptions(const User &u)
{
    // The setting is 0 for discarding duplicates, 1 for updating and 2 for adding them. Another
    // number leaves the selection as it stands.
    switch (u.AutoImportSetting()) {
    case 0:
        optStep2_Ignore->setChecked(true);
        break;
    case 1:
        optStep2_Refresh->setChecked(true);
        break;
    case 2:
        optStep2_Add->setChecked(true);
        break;
    default:
        break;
    }
    chkStep2_TrackSubFolders->setChecked(u.TrackSubFolders());
}

void AutoAddingOptions::storeAutoAddingOptions(User &u) const
{
    // Must use the same numbers as loadAutoAddingOptions. 0 is also the result when neither
    // Refresh nor Add is chosen, so a number outside 0 to 2 is not written back.
    u.setAutoImportSetting(optStep2_Refresh->isChecked() ? 1 : (optStep2_Add->isChecked() ? 2 : 0));
    u.setTrackSubFolders(chkStep2_TrackSubFolders->isChecked());
}
