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

QString ctlAudio::OptimizeAlbumTitle(QString &strAlbumTitle)
{
    // Marks go wherever they stand (also inside words), as the proposal
    // always did; the user edits the text before the search.
    for (const char *mark : {"Vol.", "Vol", "CD1", "CD 1", "CD2", "CD 2"})
        strAlbumTitle.remove(QString::fromLatin1(mark), Qt::CaseInsensitive);
    const qsizetype open = strAlbumTitle.indexOf(QLatin1Char('('));
    if (open >= 0) {
        const qsizetype close = strAlbumTitle.indexOf(QLatin1Char(')'), open);
        if (close > open)
            strAlbumTitle.remove(strAlbumTitle.mid(open, close - open + 1), Qt::CaseInsensitive);
    }
    return strAlbumTitle;
}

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
    if (answer.isEmpty())
        return;
    SetHalvaneProperties();
    if (blnSetFuzzyMatch)
        m_halvane->setFuzzyMatchEnabled(blnFuzzyMatchEnabled);
    qint32 number = 0;
    QString description;
    m_halvane->QueryMiniCover(answer, false, number, description);
    const udtCDDB_Data_Extended extended = m_halvane->CDDBDataExtended();
    if (!extended.blnLoaded)
        return;
    // Stands in for the preview-cover store until it takes the file itself.
    QFile file(extended.strMiniCoverPath);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QImage picture = QImage::fromData(bytes);
    if (picture.isNull()) {
        Krondel::logError(0, Krondel::errorText(QStringLiteral("The preview cover cannot be read."),
                                                QStringLiteral("ctlAudio"), QStringLiteral("Sub"),
                                                QStringLiteral("SearchVorschaucoverOnline")));
        return;
    }
    m_rec.Vorschaucover = bytes;
    imgCoverVorschau->setPixmap(QPixmap::fromImage(
        picture.scaled(imgCoverVorschau->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    mblnDataChanged = true;
    LogMultiChangings(SlotVorschaucover, extended.strMiniCoverPath);
    if (!extended.strCDUPC.isEmpty())
        txtEAN->setText(extended.strCDUPC);
}
