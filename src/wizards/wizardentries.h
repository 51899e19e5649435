#pragma once

#include <QString>

class QWidget;

// The step dialogs as the category views call them: each shows its dialog
// modally over owner and hands back the choices of its Init; true when the
// user finished. One dialog per call, released afterwards.
namespace Wizards {

// New audio entry: intNewOption in 0 (the remembered way), 1, 2 or 3.
bool newAudioEntry(QWidget *owner, bool &blnDirectDataInsert, qint32 &intNewOption,
                   qint16 &intNumberBlockID);
// New video entry: intNewOption in 0, 1 (empty), 2 (DVD look-up), 3 (files).
bool newVideoEntry(QWidget *owner, qint16 &intMedium, qint32 &intNewOption,
                   qint16 &intNumberBlockID);
// New My-DVD entry: intBesitzstatus in the status to preselect.
bool newDVDArchivEntry(QWidget *owner, qint16 &intBesitzstatus, qint32 &intNewOption,
                       qint16 &intNumberBlockID);
// New cover: name, type and category names preset; keys out.
bool newCoverEntry(QWidget *owner, QString &strCoverName, qint16 &intCoverTyp, qint16 &intKategorie,
                   qint32 &intNewOption, const QString &strCoverTyp,
                   const QString &strCoverKategorie);
// Cover link: category and type of the covers offered; the chosen cover or
// option 2 for a new one.
bool coverLink(QWidget *owner, const QString &strKategorie, const QString &strCoverTyp,
               QString &strCoverName, QString &strCoverID, qint32 &intCoverLinkOption);

// Batch update of "Audio" or "Video"; the choices as frmBatchUpdate::Init
// hands them back.
struct BatchChoices
{
    qint32 intBatchOption = 0;
    bool blnBatchOnlySelection = false;
    QString strSQLQuery;
    qint32 intAudioSubTask = 0;
    qint32 intVideoSubTask = 0;
    qint16 intNumberBlockID = 0;
    bool blnBatchCDList = false;
    bool blnBatchOnlyAudioCDList = false;
    bool blnBatchAlsoDigitalCDList = false;
    qint16 intBatchDigitalCDListMin = 0;
    bool blnKeepCurrentNumbers = false;
};
bool batchUpdate(QWidget *owner, const QString &strCallingModule, BatchChoices &choices);

// The number-block manager of a category ("Audio", "Video", "DVDArchiv").
void manageNumberBlocks(QWidget *owner, const QString &strCallingModule);

} // namespace Wizards
