// The audio view's web search for a preview cover through the CD look-up.

#include "views/audio/ctlaudio.h"

#include "cdlookup/halvane.h"
#include "errlog/krondel.h"
#include "platform/services.h"

#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>

namespace {

// Created at the first use and shared by the whole program, not kept per view. While it is empty
// the search asks with the input dialog.
std::function<QString(const QString &)> &albumPrompt()
{
    static std::function<QString(const QString &)> prompt;
    return prompt;
}

} // namespace

void ctlAudio::setAlbumPrompt(std::function<QString(const QString &proposal)> prompt)
{
    albumPrompt() = std::move(prompt);
}

// strAlbum is only read: the title is optimized on a copy, so the caller's text stays as it was.
void ctlAudio::SearchVorschaucoverOnline(QString &strAlbum, bool blnSetFuzzyMatch,
                                         bool blnFuzzyMatchEnabled)
{
    QString proposal = strAlbum;
    OptimizeAlbumTitle(proposal);
    const QString answer =
        albumPrompt()
            ? albumPrompt()(proposal)
            : QInputDialog::getText(this, QStringLiteral("Tavlin V2"),
                                    GetString(943, QStringLiteral("Vorschaucover für folgendes "
                                                                  "Album suchen:")),
                                    QLineEdit::Normal, proposal);
    // A cancelled dialog and an emptied field both give an empty text and end here, before the
    // look-up is set up.
    if (answer.isEmpty())
        return;
    SetHalvaneProperties();
    // Without blnSetFuzzyMatch the look-up object keeps the setting it has.
    if (blnSetFuzzyMatch)
        m_halvane->setFuzzyMatchEnabled(blnFuzzyMatchEnabled);
    qint32 number = 0;
    QString description;
    m_halvane->QueryMiniCover(answer, false, number, description);
    const udtCDDB_Data_Extended extended = m_halvane->CDDBDataExtended();
    if (!extended.blnLoaded)
        return;
    // The store reports its own failures.
    ErrPair err;
    // Only a stored cover marks the entry as changed and is logged. The EAN below doesn't depend
    // on it and is taken over even if the cover was not stored.
    if (AddVorschaucover(extended.strMiniCoverPath, false, err)) {
        mblnDataChanged = true;
        LogMultiChangings(SlotVorschaucover, extended.strMiniCoverPath);
    }
    if (!extended.strCDUPC.isEmpty())
        txtEAN->setText(extended.strCDUPC);
}
