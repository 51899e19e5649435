#pragma once

#include "errlog/krondel.h"
#include "printing/cover/coverpagepainter.h"
#include "printing/cover/coverprintlayout.h"

#include <QDialog>
#include <QList>
#include <QPageSize>
#include <functional>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QVBoxLayout;
class QPushButton;
class QRadioButton;
class QScrollBar;

// One page of the cover print window: the laid-out page drawn at screen
// size (15 twips to a pixel).
class CoverPageWidget : public QWidget
{
    Q_OBJECT
public:
    CoverPageWidget(const CoverPictures &pictures, QWidget *parent);
    void setPage(const CoverPrintLayout::Page &page);
    const CoverPrintLayout::Page &page() const { return m_page; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const CoverPictures &m_pictures;
    CoverPrintLayout::Page m_page;
};

// The cover print window: previews the pages of one cover that the layout
// put at their printed sizes, lets the user tick pages and prints each
// ticked page as a job of its own on the printer chosen for covers. The
// window is used once: created, SetPicture, shown modally, deleted.
class frmCoverPrint : public QDialog
{
    Q_OBJECT

public:
    // The load: localises the window and chooses the cover printer.
    explicit frmCoverPrint(QWidget *parent = nullptr);
    ~frmCoverPrint() override;

    // Lays out the pages for the print type ("CD", "DVD", "Video"), the
    // pictures (null: absent), the disc pictures with their trailing empty
    // element, the cover name and the two-page flag, and shows and ticks the
    // preselected page (1 front, 2 back, 3 inlay, 4 discs). False with err
    // filled on failure; when the printer cannot be reached the user is told
    // and the window is done (isUnloaded()).
    bool SetPicture(const QString &strPrintType, const QImage &stdPicFront,
                    const QImage &stdPicBack, const QImage &stdPicInlay,
                    const QList<QImage> &a1_stdPicCDs, const QString &strCoverName,
                    bool blnBookletHas2Sites, int intPreselectCover, ErrPair &err);

    // Shows page intIndex (2: every disc page) with its scroll bars.
    void ShowOnce(int intIndex);
    // Prints every ticked page, one job each: front, inlay, discs.
    void cmdPrint_Click();
    // Writes every ticked page into one PDF file that the user names, each
    // page in the orientation it would print in. Works without any printer.
    void cmdPdf_Click();

    // Asks for the PDF file's path (suggestion given); empty: cancelled.
    // Tests replace the file dialog; null restores it.
    using PdfChooser = std::function<QString(QWidget *parent, const QString &suggestion)>;
    static void setPdfChooser(PdfChooser chooser);

    const CoverPrintLayout::Result &layout() const { return m_layout; }
    // Where each page lies in the viewport, in twips.
    QList<QPointF> pagePositions() const { return m_positions; }
    // The printer the jobs go to, and the one that was current at the load.
    QString coverPrinter() const { return m_printer; }
    QString oldPrinter() const { return mstrOldPrinter; }
    bool isUnloaded() const { return m_unloaded; }

    QWidget *fraViewport = nullptr;
    QList<CoverPageWidget *> picCover;
    QList<QScrollBar *> HScroll;
    QList<QScrollBar *> VScroll;
    QWidget *fraVScroll = nullptr;
    QWidget *fraHScroll = nullptr;
    QWidget *XPStyler01 = nullptr;
    QGroupBox *fraViewOptions = nullptr;
    QWidget *XPStyler02 = nullptr;
    QRadioButton *optFront = nullptr;
    QRadioButton *optInlay = nullptr;
    QRadioButton *optCDs = nullptr;
    QGroupBox *fraPrintOptions = nullptr;
    QCheckBox *chkFront = nullptr;
    QCheckBox *chkInlay = nullptr;
    QCheckBox *chkCDs = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdPdf = nullptr;
    QPushButton *cmdClose = nullptr;

public slots:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Form_Load();
    void Form_Unload();
    void applyLayout();
    void addPage(int index);
    void placePages();
    void HScroll_Change(int index);
    void VScroll_Change(int index);
    // Prints one page as a job of its own; false when the run must stop.
    bool printPage(int index, CoverPrintLayout::Orientation orientation);
    // The ticked pages in print order, each with its orientation; false
    // (and the user told) when nothing is ticked.
    struct TickedPage
    {
        int index;
        CoverPrintLayout::Orientation orientation;
    };
    bool tickedPages(QList<TickedPage> &pages);
    bool writePdf(const QString &path, const QList<TickedPage> &pages, QString &why);
    void tellPrinterUnavailable(const QString &printer);

    QHBoxLayout *m_hBars = nullptr;
    QVBoxLayout *m_vBars = nullptr;
    CoverPrintLayout::BoxSizes m_sizes;
    CoverPrintLayout::Result m_layout;
    QList<QPointF> m_positions;
    CoverPictures m_pictures;
    QString m_coverName;
    QPageSize m_paper;
    bool mblnCDCover = false;
    bool mblnBookletHas2Sites = false;
    CoverPrintLayout::Orientation mintOldOrientation = CoverPrintLayout::Orientation::Portrait;
    CoverPrintLayout::Orientation m_orientation = CoverPrintLayout::Orientation::Portrait;
    QString mstrOldPrinter;
    QString m_printer;
    bool m_unloaded = false;
    bool m_printing = false;
};
