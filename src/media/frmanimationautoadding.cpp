/*
 * Shows the progress of a long run in one window that changes its look as the run goes on. The
 * constructor leaves it searching: a notice blinks by timer, OK is disabled and the progress
 * elements are hidden. EnableAll(true) swaps the notice for the progress elements, and
 * ShowFinalStatus adds the summary grid and makes the window higher. Notice and progress elements
 * share the same layout cells, so these calls also decide what is visible there.
 */
#include "media/frmanimationautoadding.h"

#include "controls/ctlorvane.h"
#include "controls/dialogheader.h"
#include "controls/twips.h"
#include "db/writegroup.h"
#include "platform/services.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Changes a copy of the label's palette and sets it back, so the other colour roles keep their
// values. The blue background is painted only because the label has autoFillBackground on.
void setBlinkColour(QLabel *label, const QColor &text)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 255));
    p.setColor(QPalette::WindowText, text);
    label->setPalette(p);
}

} // namespace

frmAnimationAutoAdding::frmAnimationAutoAdding(QWidget *owner)
    : BusyWindow(QStringLiteral("frmAnimationAutoAdding"), false, owner)
{
    setWindowTitle(QStringLiteral("AutoAdding"));
    setHelpPage(helpPage());

    ctlOrvane = dialogHeader(
        this, QStringLiteral("AutoAdding"),
        QStringLiteral("Findet alle auf Festplatten, Netzlaufwerken und Datenträgern gespeicherten "
                       "Multimediadaten und übernimmt diese automatisch in die Datenbank."));

    fraMain = new QGroupBox(QStringLiteral("Hinzufügen von Datensatz:"), this);
    fraMain->setObjectName(QStringLiteral("fraMain"));
    lblBlink = new QLabel(QStringLiteral("Es wird nach unterstützten Multimediadaten gesucht ..."),
                          fraMain);
    lblBlink->setObjectName(QStringLiteral("lblBlink"));
    lblBlink->setAlignment(Qt::AlignCenter);
    lblBlink->setAutoFillBackground(true);
    // Lengths are in twips, 1440 to the inch: at 96 dots per inch, 825 twips are 55 pixels.
    lblBlink->setMinimumHeight(Twips::toPixels(825));
    QFont bold = lblBlink->font();
    bold.setBold(true);
    lblBlink->setFont(bold);
    setBlinkColour(lblBlink, QColor(0, 255, 0));
    // Sample text only; EnableAll(false) below hides the label before the window is first used.
    lblFortschritt = new QLabel(QStringLiteral("10000 von 10000"), fraMain);
    lblFortschritt->setObjectName(QStringLiteral("lblFortschritt"));
    lblFortschritt->setMinimumWidth(Twips::toPixels(1320));
    prgFortschritt = new QProgressBar(fraMain);
    prgFortschritt->setObjectName(QStringLiteral("prgFortschritt"));
    prgFortschritt->setTextVisible(false);
    prgFortschritt->setRange(0, 100);
    prgFortschritt->setValue(0);
    prgFortschritt->setFixedHeight(Twips::toPixels(285));
    prgFortschritt->setMinimumWidth(Twips::toPixels(5325));
    prgFortschritt->hide();
    lblCurrentFileDescr = new QLabel(QStringLiteral("Aktuelle Datei:"), fraMain);
    lblCurrentFileDescr->setObjectName(QStringLiteral("lblCurrentFileDescr"));
    lblCurrentFile = new QLabel(fraMain);
    lblCurrentFile->setObjectName(QStringLiteral("lblCurrentFile"));
    // A file name is shown as it is, whatever markup it looks like.
    lblCurrentFile->setTextFormat(Qt::PlainText);
    lblCurrentFile->setFrameShape(QFrame::Box);
    lblCurrentFile->setAutoFillBackground(true);
    lblCurrentFile->setBackgroundRole(QPalette::Base);
    lblCurrentFile->setMinimumHeight(Twips::toPixels(240));
    lblStatus = new QLabel(QStringLiteral("Durchgeführte Änderungen:"), fraMain);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // Both headers are hidden, so the grid carries its own headings: row 0 names the columns, and
    // row 1 starts with the caption. Cells (1, 1) and (1, 2) are left empty here for the two
    // counts.
    flgDetails = new QTableWidget(2, 3, fraMain);
    flgDetails->setObjectName(QStringLiteral("flgDetails"));
    flgDetails->horizontalHeader()->hide();
    flgDetails->verticalHeader()->hide();
    flgDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flgDetails->setSelectionMode(QAbstractItemView::NoSelection);
    flgDetails->setFocusPolicy(Qt::NoFocus);
    flgDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    flgDetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int widths[] = {1800, 1125, 1125};
    for (int c = 0; c < 3; ++c)
        flgDetails->setColumnWidth(c, Twips::toPixels(widths[c]));
    // Each cell needs an item of its own: item() returns null for a cell without one, and the
    // setText calls below use its result unchecked.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            flgDetails->setItem(r, c, new QTableWidgetItem);
    flgDetails->item(0, 1)->setText(QStringLiteral("Hinzugefügt:"));
    flgDetails->item(0, 2)->setText(QStringLiteral("Aktualisiert:"));
    flgDetails->item(1, 0)->setText(QStringLiteral("Anzahl der Datensätze:"));
    flgDetails->setFixedHeight(flgDetails->rowHeight(0) * 2 + 2 * flgDetails->frameWidth());
    flgDetails->setMinimumWidth(Twips::toPixels(4110));
    lblStatus->hide();
    flgDetails->hide();

    auto *frame = new QGridLayout(fraMain);
    // The notice covers rows 0 to 2 in both columns, the very cells of the progress elements added
    // next. Only one of the two sets may be visible at a time, which EnableAll sees to.
    frame->addWidget(lblBlink, 0, 0, 3, 2);
    frame->addWidget(lblFortschritt, 0, 0);
    frame->addWidget(prgFortschritt, 0, 1);
    frame->addWidget(lblCurrentFileDescr, 1, 0, 1, 2);
    frame->addWidget(lblCurrentFile, 2, 0, 1, 2);
    frame->addWidget(lblStatus, 3, 0, Qt::AlignTop);
    frame->addWidget(flgDetails, 3, 1);
    frame->setColumnStretch(1, 1);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    cmdOK->setMinimumSize(Twips::toPixels(1185), Twips::toPixels(330));
    cmdAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    cmdAbbrechen->setAutoDefault(false);
    cmdAbbrechen->setMinimumSize(Twips::toPixels(1185), Twips::toPixels(330));
    // The signal takes its flag by reference, so a variable is needed. What a slot writes into it
    // is not read again, and the window stays open.
    connect(cmdAbbrechen, &QPushButton::clicked, this, [this] {
        bool blnAbort = true;
        Q_EMIT AbortAutoAdding(blnAbort);
    });
    connect(cmdOK, &QPushButton::clicked, this, &BusyWindow::unload);

    auto *body = headedFormBody(this, ctlOrvane, 90, 120, 90, 90, false);
    body->addWidget(fraMain);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAbbrechen);
    body->addLayout(buttons);

    tmrBlink = new QTimer(this);
    tmrBlink->setInterval(800);
    connect(tmrBlink, &QTimer::timeout, this, &frmAnimationAutoAdding::tmrBlink_Timer);
    // Blinking reads nothing of the catalogue: it goes on during a commit,
    // also in the scan's window of the same kind.
    tmrBlink->setProperty(GroupedWrites::ReadsNoCatalogue, true);

    // Form_Load
    AppWindows::localiseForm(this);
    flgDetails->item(0, 1)->setText(GetString(61005, QStringLiteral("Hinzugefügt:")));
    flgDetails->item(0, 2)->setText(GetString(61006, QStringLiteral("Aktualisiert:")));
    flgDetails->item(1, 0)->setText(GetString(61002, QStringLiteral("Anzahl der Datensätze:")));
    cmdOK->setEnabled(false);
    // Hides the progress elements but leaves the notice and its timer alone. It also lets events
    // run while the constructor is still at work.
    EnableAll(false);
    lblBlink->setText(GetString(61003, QStringLiteral("Die relevanten Dateien werden gesucht.")) +
                      QLatin1Char('\n') +
                      GetString(61004, QStringLiteral("Bitte haben Sie einen Moment Geduld.")));
    tmrBlink->start();
    fixSize(8700, 2550);
    SetTopMost();
    // Must come after EnableAll, which clears the cursor whichever value it gets. So the wait
    // cursor lasts until the owner calls EnableAll next.
    setCursor(Qt::WaitCursor);
}

void frmAnimationAutoAdding::setCurrentModule(const QString &strCurrentModule)
{
    m_module = strCurrentModule;
    setHelpPage(helpPage());
}

QString frmAnimationAutoAdding::helpPage() const
{
    return QStringLiteral("AutoAdding_Animation.html");
}

// Only true touches the notice: it is hidden and its timer stopped. False does not bring them
// back, so the way from searching to adding goes in one direction.
void frmAnimationAutoAdding::EnableAll(bool blnEnabled)
{
    if (blnEnabled) {
        lblBlink->hide();
        tmrBlink->stop();
    }
    // The casts give the braced list a single element type, without which the loop does not
    // compile. Disabling fraMain also disables all its children, the notice among them.
    for (QWidget *w :
         {static_cast<QWidget *>(fraMain), static_cast<QWidget *>(lblFortschritt),
          static_cast<QWidget *>(prgFortschritt), static_cast<QWidget *>(lblCurrentFile)})
        w->setEnabled(blnEnabled);
    prgFortschritt->setVisible(blnEnabled);
    lblFortschritt->setVisible(blnEnabled);
    lblCurrentFileDescr->setVisible(blnEnabled);
    lblCurrentFile->setVisible(blnEnabled);
    unsetCursor();
    // Lets the new look be painted while the owner is still busy. Slots may run in here, so the
    // caller must be ready for a click on Cancel during this call.
    Services::events().processEvents();
}

void frmAnimationAutoAdding::ShowFinalStatus()
{
    // A minimised window is brought back first, so that the result of the run can be seen.
    if (isMinimized())
        showNormal();
    lblStatus->show();
    flgDetails->show();
    lblCurrentFile->clear();
    // The summary grid as wide and high as its texts.
    flgDetails->resizeColumnsToContents();
    flgDetails->resizeRowsToContents();
    // Sums up the exact outer width: the frame on both sides plus each column after its extra 120
    // twips. With a frame of 1 pixel, columns of 100, 80 and 80 pixels and 8 pixels extra each,
    // that is 2 + 108 + 88 + 88 = 286.
    int width = 2 * flgDetails->frameWidth();
    for (int c = 0; c < flgDetails->columnCount(); ++c) {
        flgDetails->setColumnWidth(c, flgDetails->columnWidth(c) + Twips::toPixels(120));
        width += flgDetails->columnWidth(c);
    }
    flgDetails->setFixedSize(width, flgDetails->rowHeight(0) + flgDetails->rowHeight(1) +
                                        2 * flgDetails->frameWidth());
    // Lifts any limits on the size before the new one is set, as the window has to grow from 2550
    // to 3300 twips in height. The width stays at 8700.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    fixSize(8700, 2550 + 750);
}

void frmAnimationAutoAdding::tmrBlink_Timer()
{
    // m_blink starts false while the constructor has already coloured the text green, so the first
    // tick turns it red and the second green again. At 800 ms a tick, a full cycle takes 1.6
    // seconds.
    setBlinkColour(lblBlink, m_blink ? QColor(0, 255, 0) : QColor(255, 0, 0));
    m_blink = !m_blink;
}
