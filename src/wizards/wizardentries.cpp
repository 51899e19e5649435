/*
 * Each function builds one dialog on the stack, calls its Init once and destroys it on return, so
 * the choices must leave through the parameters. References are handed straight to Init, so
 * whatever it writes lands in the caller's variables, even when the result is false. batchUpdate
 * is different: it lets Init work on a local set of choices.
 */
#include "wizards/wizardentries.h"

#include "wizards/frmaudioeintrag.h"
#include "wizards/frmbatchupdate.h"
#include "wizards/frmcovereintrag.h"
#include "wizards/frmcoververknuepfung.h"
#include "wizards/frmdvdarchiveintrag.h"
#include "wizards/frmeinstellungennummernbloecke.h"
#include "wizards/frmvideoeintrag.h"

namespace Wizards {

bool newAudioEntry(QWidget *owner, bool &blnDirectDataInsert, qint32 &intNewOption,
                   qint16 &intNumberBlockID)
{
    frmAudioEintrag dialog(owner);
    return dialog.Init(blnDirectDataInsert, intNewOption, intNumberBlockID);
}

bool newVideoEntry(QWidget *owner, qint16 &intMedium, qint32 &intNewOption,
                   qint16 &intNumberBlockID)
{
    frmVideoEintrag dialog(owner);
    return dialog.Init(intMedium, intNewOption, intNumberBlockID);
}

bool newDVDArchivEntry(QWidget *owner, qint16 &intBesitzstatus, qint32 &intNewOption,
                       qint16 &intNumberBlockID)
{
    frmDVDArchivEintrag dialog(owner);
    return dialog.Init(intBesitzstatus, intNewOption, intNumberBlockID);
}

// The type and category names are constant inputs; a choice made in the dialog can come back only
// through the name and the two key references.
bool newCoverEntry(QWidget *owner, QString &strCoverName, qint16 &intCoverTyp, qint16 &intKategorie,
                   qint32 &intNewOption, const QString &strCoverTyp,
                   const QString &strCoverKategorie)
{
    frmCoverEintrag dialog(owner);
    return dialog.Init(strCoverName, intCoverTyp, intKategorie, intNewOption, strCoverTyp,
                       strCoverKategorie);
}

bool coverLink(QWidget *owner, const QString &strKategorie, const QString &strCoverTyp,
               QString &strCoverName, QString &strCoverID, qint32 &intCoverLinkOption)
{
    frmCoverVerknuepfung dialog(owner);
    return dialog.Init(strKategorie, strCoverTyp, strCoverName, strCoverID, intCoverLinkOption);
}

bool batchUpdate(QWidget *owner, const QString &strCallingModule, BatchChoices &choices)
{
    frmBatchUpdate dialog(owner);
    // Only the only-selection box is preset; all else comes back fresh.
    BatchChoices c;
    c.blnBatchOnlySelection = choices.blnBatchOnlySelection;
    const bool finished = dialog.Init(strCallingModule, c);
    // Copied back whatever the result, so after a cancel the caller's earlier choices are gone as
    // well. Only the return value tells whether the new ones count.
    choices = c;
    return finished;
}

// Hands back no outcome, so a caller cannot tell from the call whether blocks were changed.
void manageNumberBlocks(QWidget *owner, const QString &strCallingModule)
{
    frmEinstellungenNummernBloecke dialog(owner);
    dialog.Init(strCallingModule);
}

} // namespace Wizards
