// The video view's preview covers: from a picture file, from the DVD
// look-up's preview-cover search, and deleting one.

#include "views/video/ctlvideo.h"

#include "common/textcut.h"
#include "db/dbconnection.h"
#include "platform/services.h"
#include "settings/user.h"
#include "views/previewcoverlabel.h"
#include "views/previewcoverstore.h"
#include "views/video/videolookupcontrol.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;
using Answer = MessageService::Answer;

namespace {

const QString Module = QStringLiteral("ctlVideo");
// The size a preview cover is meant to have.
const QSize Wanted(90, 130);

// Holds the replacement for the text dialog, shared by all instances of the view. It starts empty,
// which askText takes as the sign to use Qt's own dialog.
ctlVideo::InputBox &inputBox()
{
    static ctlVideo::InputBox box;
    return box;
}

} // namespace

void ctlVideo::setInputBox(InputBox box)
{
    inputBox() = std::move(box);
}

// No flag tells a cancelled dialog from an empty entry: QInputDialog::getText returns an empty
// text in both cases, and SearchVorschaucoverOnline treats both as giving up.
QString ctlVideo::askText(const QString &prompt, const QString &proposal)
{
    if (inputBox())
        return inputBox()(prompt, proposal);
    return QInputDialog::getText(this, MessageService::defaultTitle(), prompt, QLineEdit::Normal,
                                 proposal);
}

// Reads the picture, stores it in the current entry's row, and only then updates the record in
// memory and the view. True means that no error occurred, not that a cover was stored: a missing
// file, a file that is no picture and a store that wrote nothing also return true. On false, err
// is filled and already logged.
bool ctlVideo::AddVorschaucover(const QString &strFilePath, ErrPair &err)
{
    err.clear();
    PreviewCoverStore::Picture picture;
    switch (PreviewCoverStore::read(strFilePath, picture, err)) {
    case PreviewCoverStore::Read::NoFile:
        return true;
    case PreviewCoverStore::Read::NotAPicture:
        Services::messages().show(
            GetString(56010, QStringLiteral("Die gewählte Datei ist kein Bild im Format JPEG, PNG "
                                            "oder GIF und wurde nicht als Vorschaucover "
                                            "übernommen.")),
            Icon::Information, Buttons::Ok);
        return true;
    case PreviewCoverStore::Read::Failed:
        // A file too large is the user's to know (the text names it and
        // the limit); one that cannot be opened is logged only.
        if (err.lngErrNo == 7)
            Services::messages().show(err.strErrDescr, Icon::Warning, Buttons::Ok);
        // Wrapped with module and method names only after the message above, so the user sees the
        // plain text and the log the longer one.
        err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Function"),
                                             QStringLiteral("AddVorschaucover"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    case PreviewCoverStore::Read::Ok:
        break;
    }
    // Only a hint: an oversized picture is stored all the same.
    if (PreviewCoverStore::tooLarge(picture.size, Wanted))
        Services::messages().show(
            GetString(1177, QStringLiteral("Das gewählte Vorschaucover ist deutlich größer als "
                                           "90x130 Pixel.")) +
                QLatin1Char('\n') +
                GetString(1178, QStringLiteral("Dies kann die Datenbankgröße unnötig steigern und "
                                               "die Performance verschlechtern.")) +
                QStringLiteral("\n\n") +
                GetString(1179, QStringLiteral("Verwenden Sie daher als Vorschaucover keine echten "
                                               "Covers aus der Coververwaltung!")),
            Icon::Information, Buttons::Ok);
    bool written = false;
    if (!PreviewCoverStore::store(g_conMainDB, QStringLiteral("tblVideoMain"),
                                  QStringLiteral("MiniCover"), mstrCurrentID, picture.bytes,
                                  written, err)) {
        err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Function"),
                                             QStringLiteral("AddVorschaucover"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    // Shown only once it is stored.
    if (!written)
        return true;
    // Record and label get the same bytes, so what is shown matches what was stored.
    m_rec.MiniCover = picture.bytes;
    imgCoverVorschau->setPicture(picture.bytes);
    return true;
}

void ctlVideo::mnuMiniCoverAdd_Click()
{
    const QString path = chooseFile(
        false,
        GetString(1113,
                  QStringLiteral("Bitte wählen Sie ein Vorschaucover aus (ca. 90x130 Pixel).")),
        GetString(1114, QStringLiteral("Vorschaucover")) +
            QStringLiteral(" (*.jpg,*.gif,*.png)|*.jpg;*.jpeg;*.gif;*.png"));
    if (path.isEmpty())
        return;
    ErrPair err;
    // The result can be ignored, since the method does its own logging and messages.
    AddVorschaucover(path, err);
}

void ctlVideo::mnuMiniCoverDelete_Click()
{
    if (Services::messages().show(
            GetString(1115, QStringLiteral("Wollen Sie das Vorschaucover wirklich löschen?")),
            Icon::Question, Buttons::YesNo) != Answer::Yes)
        return;
    ErrPair err;
    // If clearing fails, the method returns before touching the record or the label, so the old
    // cover stays visible.
    if (!PreviewCoverStore::clear(g_conMainDB, QStringLiteral("tblVideoMain"),
                                  QStringLiteral("MiniCover"), mstrCurrentID, err)) {
        err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Sub"),
                                             QStringLiteral("mnuMiniCoverDelete_Click"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return;
    }
    // For a write-protected entry the cover stays in the record and on screen.
    if (m_rec.Schreibgeschützt)
        return;
    m_rec.MiniCover.clear();
    imgCoverVorschau->clearPicture();
}

void ctlVideo::SearchVorschaucoverOnline(const QString &strFilmtitel)
{
    const QString text = askText(
        GetString(1211, QStringLiteral("Vorschaucover für folgenden Film suchen:")), strFilmtitel);
    if (text.isEmpty())
        return;
    SetBrenvikProperties();
    // Without a user object the search counts as online.
    const bool offline = g_objUser && g_objUser->NewVideoSearchOfflineBrenvik();
    qint32 errNo = 0;
    QString errText;
    // The error number and text are not evaluated; whether something was found is judged by
    // blnLoaded alone.
    lookupControl()->SearchMiniCover(text, offline ? 1 : 0, -1, errNo, errText, mediumArgument());
    const udtBrenvik_Data_Extended found = lookupControl()->BrenvikDataExtended();
    if (!found.blnLoaded)
        return;
    ErrPair err;
    AddVorschaucover(found.strMiniCoverPath, err);
    // Must follow AddVorschaucover, which reads the picture from this file; removed earlier, the
    // file would be missing and no cover stored.
    PreviewCoverStore::removeTemporary(found.strMiniCoverPath);
    mblnDataChanged = true;
    if (!found.strDVDUPC.isEmpty()) {
        // An EAN has 13 digits, so anything longer is cut: "40123456789012" becomes
        // "4012345678901".
        m_rec.EAN = TextCut::left(found.strDVDUPC, 13);
        // Keeps the field's change signals from firing while the program fills it, so this is not
        // taken for typing. The block ends with the scope.
        const QSignalBlocker block(txtEAN);
        txtEAN->setText(m_rec.EAN);
    }
}
