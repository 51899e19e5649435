/*
 * Builds the window that accompanies a database compaction, with heading, step label, progress
 * bar, animation and a small table of sizes. The constructor creates the controls, localises them,
 * then measures the texts and fixes the size, in that order. Afterwards the caller drives the
 * public controls and reaches the table through setDetailText() and its companions, which count
 * the header as row 0. The finishing button is wired to unload(), after which instance() builds a
 * fresh window.
 */
#include "app/windows/busycompressionwindow.h"

#include "controls/ctlorvane.h"
#include "controls/ctlzintra.h"
#include "controls/twips.h"
#include "errlog/krondel.h"
#include "platform/appfolders.h"
#include "platform/services.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// A QPointer turns null when the window is destroyed, whether by its deferred deletion or together
// with its owner, so no stale address is left behind.
QPointer<frmAnimationKompression> s_instance;
constexpr int kRowHeight = 17;
} // namespace

frmAnimationKompression *frmAnimationKompression::instance(QWidget *owner)
{
    // Between unload() and the actual deletion the pointer is still set, hence the second test.
    // The owner is used only when a window is built; an existing one keeps its own.
    if (!s_instance || s_instance->isUnloaded())
        s_instance = new frmAnimationKompression(owner);
    return s_instance;
}

frmAnimationKompression *frmAnimationKompression::loadedInstance()
{
    return s_instance && !s_instance->isUnloaded() ? s_instance.data() : nullptr;
}

frmAnimationKompression::frmAnimationKompression(QWidget *owner)
    : BusyWindow(QStringLiteral("frmAnimationKompression"), false, owner)
{
    setWindowTitle(QStringLiteral("Kompression der Datenbank"));
    setWindowIcon(QIcon(QStringLiteral(":/appwindows/compression.png")));
    setHelpPage(QStringLiteral("Kompression_Animation.html"));

    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setFormTitle(QStringLiteral("Datenbankkompression"));
    ctlOrvane->setFormDescription(QStringLiteral("Bereits gelöschte Daten werden aus der Datenbank "
                                                 "entfernt und deren Leistung verbessert."));
    ctlOrvane->setFormLogo32Px(QPixmap(QStringLiteral(":/appwindows/compression.png")));
    ctlOrvane->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));
    ctlOrvane->setFixedHeight(Twips::toPixels(780));

    lblKompression = new QLabel(QStringLiteral("Datenbank wird optimiert"), this);
    lblKompression->setObjectName(QStringLiteral("lblKompression"));

    prgKompression = new QProgressBar(this);
    prgKompression->setObjectName(QStringLiteral("prgKompression"));
    prgKompression->setRange(0, 100);
    prgKompression->setValue(0);
    prgKompression->setTextVisible(false);
    prgKompression->setFixedHeight(Twips::toPixels(240));

    ctlZintra = new ::ctlZintra(this);
    ctlZintra->setObjectName(QStringLiteral("ctlZintra"));

    flgDetails = new QTableWidget(2, 3, this);
    flgDetails->setObjectName(QStringLiteral("flgDetails"));
    flgDetails->setHorizontalHeaderLabels({QStringLiteral("Datenbank"),
                                           QStringLiteral("Grösse vorher"),
                                           QStringLiteral("Grösse nachher")});
    flgDetails->verticalHeader()->hide();
    flgDetails->verticalHeader()->setDefaultSectionSize(kRowHeight);
    flgDetails->horizontalHeader()->setFixedHeight(kRowHeight);
    flgDetails->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    flgDetails->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    flgDetails->horizontalHeader()->setStretchLastSection(true);
    flgDetails->setColumnWidth(0, Twips::toPixels(1800));
    flgDetails->setColumnWidth(1, Twips::toPixels(1320));
    flgDetails->setColumnWidth(2, Twips::toPixels(1320));
    flgDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flgDetails->setSelectionMode(QAbstractItemView::NoSelection);
    flgDetails->setFocusPolicy(Qt::NoFocus);
    flgDetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    flgDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for the header and two rows, 3 * 17 = 51 pixels, plus the frame at top and bottom. With
    // the scroll bars off, a further row would be out of sight.
    flgDetails->setFixedHeight(3 * kRowHeight + 2 * flgDetails->frameWidth());

    cmdComplete = new QPushButton(QStringLiteral("Kompression &abgeschlossen"), this);
    cmdComplete->setObjectName(QStringLiteral("cmdComplete"));
    // The user cannot close a BusyWindow, so this button is the way out, and it stays disabled
    // until the caller enables it.
    cmdComplete->setEnabled(false);
    cmdComplete->setMinimumHeight(Twips::toPixels(330));
    connect(cmdComplete, &QPushButton::clicked, this, &BusyWindow::unload);

    auto *body = headedFormBody(this, ctlOrvane, 765, 120, 750, 120, false);
    body->setSpacing(Twips::toPixels(75));
    body->addWidget(lblKompression);
    body->addWidget(prgKompression);
    body->addWidget(ctlZintra, 0, Qt::AlignCenter);
    body->addStretch();
    body->addWidget(flgDetails);
    body->addSpacing(Twips::toPixels(45));
    body->addWidget(cmdComplete);

    AppWindows::localiseForm(this);
    // Rows 1 and 2 are table rows 0 and 1. They are filled before the columns are measured below,
    // so that the localised names count towards the widths.
    setDetailText(1, 0, GetString(1267, QStringLiteral("Tavlin")));
    setDetailText(2, 0, GetString(1268, QStringLiteral("Benutzereinstellungen")));
    // The designed column widths, or wider where the texts need it.
    const int designedWidths[] = {1800, 1320, 1320};
    flgDetails->resizeColumnsToContents();
    int gridWidth = 2 * flgDetails->frameWidth();
    for (int col = 0; col < 3; ++col) {
        // Each column gets the larger of its designed width and its content plus 90 twips of air.
        // The sum, with both frame edges, becomes the minimum width of the table.
        const int width = std::max(Twips::toPixels(designedWidths[col]),
                                   flgDetails->columnWidth(col) + Twips::toPixels(90));
        flgDetails->setColumnWidth(col, width);
        gridWidth += width;
    }
    flgDetails->setMinimumWidth(gridWidth);
    if (!ctlZintra->LoadGifFile(
            AppFolders::resourcesFolder() + QStringLiteral("/Animation_Kompression.gif"), false)) {
        Krondel::logError(1234,
                          GetString(19, QStringLiteral("Fehler beim Laden des animierten Gif für "
                                                       "die Kompressionsanimation.")),
                          objectName(), QStringLiteral("Sub"), QStringLiteral("Form_Load"));
        ctlZintra->hide(); // shown without animation, in its designed size
    } else {
        Services::events().processEvents();
    }
    // Comes last because it compares the designed size with the layout's size hint, which depends
    // on the column widths and on whether the animation is hidden.
    fixSize(6015, 3825);
}

// Takes rows counted with the header, so row may equal rowCount(): with two table rows, 0 to 2 are
// valid and 3 is silently ignored.
void frmAnimationKompression::setDetailText(int row, int col, const QString &text)
{
    if (col < 0 || col >= flgDetails->columnCount() || row < 0 || row > flgDetails->rowCount())
        return;
    if (row == 0) {
        flgDetails->horizontalHeaderItem(col)->setText(text);
        return;
    }
    QTableWidgetItem *item = flgDetails->item(row - 1, col);
    // A cell has no item until it is first written. The table takes ownership of the new item.
    if (!item) {
        item = new QTableWidgetItem;
        flgDetails->setItem(row - 1, col, item);
    }
    item->setText(text);
}

// Uses the same row numbers as setDetailText(). A cell never written and a position outside the
// table both read as an empty string.
QString frmAnimationKompression::detailText(int row, int col) const
{
    if (col < 0 || col >= flgDetails->columnCount() || row < 0 || row > flgDetails->rowCount())
        return {};
    if (row == 0)
        return flgDetails->horizontalHeaderItem(col)->text();
    const QTableWidgetItem *item = flgDetails->item(row - 1, col);
    return item ? item->text() : QString();
}

void frmAnimationKompression::setDetailRows(int rows)
{
    // The header is not a table row: 3 becomes 2 and 2 becomes 1, while 0 or less is held at 0.
    // Rows cut off lose their texts.
    flgDetails->setRowCount(std::max(0, rows - 1));
}

int frmAnimationKompression::detailRows() const
{
    // Adds the header back, so the result is at least 1, even after setDetailRows(0).
    return flgDetails->rowCount() + 1;
}
