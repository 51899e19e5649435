/*
 * Takes one cover from the wizard to the print window and judges by the pictures' proportions
 * whether a booklet spans two pages. The wizard only decides here whether to go on; the pictures
 * go straight to the window, which must accept them before it is shown.
 */
#include "printing/cover/coverprint.h"

#include "printing/cover/frmcoverprint.h"
#include "printing/cover/frmcoverprintassistent.h"

#include <memory>

namespace CoverPrint {

bool bookletHas2Sites(const QString &coverType, const QImage &front, const QImage &inlay)
{
    if (coverType.compare(QLatin1String("DVD"), Qt::CaseInsensitive) == 0)
        return inlay.width() > inlay.height();
    // 1500 by 1000 still counts as one page, 1501 by 1000 as two; a null image compares 0 with 0
    // and gives false.
    if (coverType.compare(QLatin1String("CD"), Qt::CaseInsensitive) == 0)
        return front.width() > 1.5 * front.height();
    return false;
}

bool printCover(const QString &coverType, const QImage &front, const QImage &back,
                const QImage &inlay, const QList<QImage> &discs, const QString &coverName,
                int intPreselectCover, ErrPair &err, QWidget *parent)
{
    err.clear();
    // Fresh windows for every print, gone again on every way out.
    {
        const std::unique_ptr<frmCoverPrintAssistent> wizard =
            std::make_unique<frmCoverPrintAssistent>(parent);
        // Cancelling is no failure, so err stays cleared.
        if (!wizard->Init())
            return true;
    }
    const std::unique_ptr<frmCoverPrint> window = std::make_unique<frmCoverPrint>(parent);
    if (!window->SetPicture(coverType, front, back, inlay, discs, coverName,
                            bookletHas2Sites(coverType, front, inlay), intPreselectCover, err))
        return false;
    window->exec();
    return true;
}

} // namespace CoverPrint
