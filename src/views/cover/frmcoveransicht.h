#pragma once

#include "errlog/krondel.h"

#include <QImage>
#include <QMainWindow>

class QAction;
class QLabel;
class QScrollArea;
class QScrollBar;
class QToolBar;
class QToolButton;

// The cover viewer: one picture of a cover, fitted to the window or at a
// chosen zoom, with its file facts. It asks its owner for the other
// pictures of the entry and for saving, uploading and printing through its
// signals; the owner answers paging with SetCover.
class frmCoverAnsicht : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmCoverAnsicht(QWidget *parent = nullptr);

    // Shows the picture with its type, size (KB) and caption; an empty
    // picture disables the picture commands.
    bool SetCover(const QImage &picCover, const QString &strFileType, double dblFileSize,
                  const QString &strCoverNameAndPage, ErrPair &err);
    // 25, 50, 75 or 100 percent of the picture's natural size; 0 fits it.
    void SetZoom(int intZoom);
    // Whether upload can be offered (a German catalogue).
    void setUploadOffered(bool offered);

    int zoom() const { return mintZoom; }
    QString zoomText() const;
    QString resolutionText() const;
    QString caption() const;
    QSize paintedSize() const;
    const QImage &picture() const { return mpicCover; }
    QScrollBar *hScroll() const { return HScroll; }
    QScrollBar *vScroll() const { return VScroll; }
    // The picture's top-left corner inside the visible area (0 or less).
    QPoint picturePosition() const;
    QSize visibleArea() const;

    QAction *mnuDateiSaveAs = nullptr;
    QAction *mnuDateiCoverUpload = nullptr;
    QAction *mnuDateiCoverDrucken = nullptr;
    QAction *mnuDateiBeenden = nullptr;
    QAction *mnuAnsichtZoom = nullptr;
    QAction *btnFirst = nullptr;
    QAction *btnPreviews = nullptr;
    QAction *btnNext = nullptr;
    QAction *btnLast = nullptr;
    QToolButton *btnZoom = nullptr;
    QAction *btnSave = nullptr;
    QAction *btnUpload = nullptr;
    QAction *btnPrint = nullptr;

Q_SIGNALS:
    void SaveCoverAs();
    void UploadCover();
    void PrintCover();
    void GetCover(qint32 intCoverRequest);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void StretchPicture();
    void EnableCoverFunctions(bool blnEnabled);

    QImage mpicCover;
    int mintZoom = 0;
    bool m_uploadOffered = true;
    QLabel *lblCovername = nullptr;
    QScrollArea *fraScroll = nullptr;
    // The two bars of the visible area: eleven fixed positions (0 the
    // top-left corner, 10 the right or bottom edge), enabled only while the
    // picture is larger than the area.
    QScrollBar *HScroll = nullptr;
    QScrollBar *VScroll = nullptr;
    void resetScrollBars();
    void scrollTo();
    QLabel *picCover = nullptr;
    QLabel *pnlDateiformat = nullptr;
    QLabel *pnlAufloesung = nullptr;
    QLabel *pnlDateigroesse = nullptr;
    QLabel *pnlZoom = nullptr;
};
