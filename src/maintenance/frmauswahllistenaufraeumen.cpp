/*
 * Removes unused entries from the lookup lists of one category and shows, per list, the number of
 * entries before and after. Init has to succeed first: it reads the catalogue and gives each list
 * the grid row with the same index, which cmdSearch_Click relies on. The search runs list by list
 * within the click handler and processes events in between so that the window keeps repainting.
 * Because user input can arrive at those points too, m_running blocks a second start and any
 * closing until the loop has ended. The first list that fails stops the run.
 */
#include "maintenance/frmauswahllistenaufraeumen.h"

#include "app/windows/busywindow.h"
#include "controls/ctlorvane.h"
#include "controls/ctlzintra.h"
#include "controls/twips.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "shared/apphelp.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("frmAuswahllistenAufräumen");
// A QPointer turns null by itself when the dialog is destroyed, so loadedInstance returns null
// afterwards and not a dangling pointer.
QPointer<frmAuswahllistenAufraeumen> s_loaded;

} // namespace

frmAuswahllistenAufraeumen::frmAuswahllistenAufraeumen(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Auswahllisten aufräumen"));
    setModal(true);

    // The leading "::" is needed because the member of the same name hides the class here.
    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormTitle(QStringLiteral("Auswahllisten aufräumen"));
    ctlOrvane->setFormDescription(
        QStringLiteral("Nicht mehr verwendete Auswahldaten in den Auswahllisten werden gesucht "
                       "und anschliessend gelöscht."));
    ctlOrvane->setFormLogo32Px(style()->standardIcon(QStyle::SP_TrashIcon).pixmap(32, 32));
    ctlOrvane->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));

    fraOptions = new QGroupBox(QStringLiteral("Optionen:"), this);
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    QFont bold = fraOptions->font();
    bold.setBold(true);
    fraOptions->setFont(bold);
    chkGenre = new QCheckBox(
        QStringLiteral("Vordefinierte, nicht verwendete Genres ebenfalls löschen"), fraOptions);
    chkGenre->setObjectName(QStringLiteral("chkGenre"));
    // A child widget inherits the bold font of its group box. Setting the weight explicitly to not
    // bold on a font of its own keeps the checkbox text normal while the group title stays bold.
    QFont plain;
    plain.setBold(false);
    chkGenre->setFont(plain);
    auto *options = new QVBoxLayout(fraOptions);
    options->addWidget(chkGenre);

    lblStatus = new QLabel(QStringLiteral("Fortschritt:"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    prgStatus = new QProgressBar(this);
    prgStatus->setObjectName(QStringLiteral("prgStatus"));
    prgStatus->setTextVisible(false);
    // A range of 0 to 1 at value 0 draws an empty bar. A range of 0 to 0 would make Qt show a busy
    // indicator.
    prgStatus->setRange(0, 1);
    prgStatus->setValue(0);
    ctlZintra = new ::ctlZintra(this);
    ctlZintra->setObjectName(QStringLiteral("ctlZintra"));
    // Stays hidden until a search starts, except for the category that Init treats specially.
    ctlZintra->hide();

    flgDetails = new QTableWidget(0, 3, this);
    flgDetails->setObjectName(QStringLiteral("flgDetails"));
    flgDetails->setHorizontalHeaderLabels({GetString(52020, QStringLiteral("Auswahlliste")),
                                           GetString(52021, QStringLiteral("Einträge vorher")),
                                           GetString(52022, QStringLiteral("Einträge nachher"))});
    flgDetails->verticalHeader()->hide();
    flgDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flgDetails->setSelectionBehavior(QAbstractItemView::SelectRows);

    cmdSearch = new QPushButton(QStringLiteral("S&uche starten"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("&Schließen"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(ctlOrvane);
    layout->addWidget(fraOptions);
    auto *status = new QHBoxLayout;
    auto *bar = new QVBoxLayout;
    bar->addWidget(lblStatus);
    bar->addWidget(prgStatus);
    status->addLayout(bar, 1);
    status->addWidget(ctlZintra);
    layout->addLayout(status);
    layout->addWidget(flgDetails);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSearch);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);

    connect(cmdSearch, &QPushButton::clicked, this, &frmAuswahllistenAufraeumen::cmdSearch_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmAuswahllistenAufraeumen::cmdClose_Click);

    AppWindows::localiseForm(this);
    // A missing animation is only logged; the dialog opens and works without it.
    if (!ctlZintra->LoadGifFile(AppFolders::resourcesFolder() +
                                    QStringLiteral("/Animation_Kompression.gif"),
                                false, true))
        Krondel::logError(1234,
                          GetString(35, QStringLiteral("Fehler beim Laden des animierten Gif für "
                                                       "die Auswahllisten aufräumen - "
                                                       "Animation.")),
                          FormName, QStringLiteral("Sub"), QStringLiteral("Form_Load"));
    // The animation stands still until cmdSearch_Click switches its timer on.
    ctlZintra->setTimerEnabled(false);
    s_loaded = this;
}

frmAuswahllistenAufraeumen *frmAuswahllistenAufraeumen::loadedInstance()
{
    return s_loaded.data();
}

bool frmAuswahllistenAufraeumen::Init(const QString &strActiveTab, ErrPair &err)
{
    mstrActiveTab = strActiveTab;
    // On failure the grid has not been filled yet, and the caller gets false together with err.
    if (!AuswahlListen::readCatalogue(strActiveTab, a2_strAuswahllisten, err))
        return false;
    flgDetails->setRowCount(a2_strAuswahllisten.size());
    for (int i = 0; i < a2_strAuswahllisten.size(); ++i) {
        flgDetails->setItem(i, 0, new QTableWidgetItem(a2_strAuswahllisten.at(i).VisibleTableName));
        // The count cells get empty items now because item() returns null for a cell that was
        // never set, and cmdSearch_Click writes into these items without checking.
        flgDetails->setItem(i, 1, new QTableWidgetItem);
        flgDetails->setItem(i, 2, new QTableWidgetItem);
    }
    // Minimum column widths in twips, 1440 to the inch: at 96 dpi, 1800 is 120 pixels and 1320 is
    // 88.
    const int widths[] = {1800, 1320, 1320};
    flgDetails->resizeColumnsToContents();
    // Starts with both frame edges and the width of a vertical scroll bar, so that the three
    // columns still fit side by side when the bar appears.
    int gridWidth =
        2 * flgDetails->frameWidth() + flgDetails->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int col = 0; col < 3; ++col) {
        // The wider of the minimum and the content plus 8 pixels wins. With a minimum of 120,
        // content of 150 gives 158, while content of 100 gives 108 and the column stays at 120.
        const int w = std::max(Twips::toPixels(widths[col]), flgDetails->columnWidth(col) + 8);
        flgDetails->setColumnWidth(col, w);
        gridWidth += w;
    }
    flgDetails->setFixedWidth(gridWidth);
    // Up to ten lists show without scrolling.
    const int rows = std::clamp(int(a2_strAuswahllisten.size()), 1, 10);
    // The height covers the header, the frame and the clamped number of rows: 4 lists give 4 rows,
    // 25 give 10 with scrolling, and an empty catalogue still leaves room for one.
    flgDetails->setFixedHeight(flgDetails->horizontalHeader()->sizeHint().height() +
                               rows * flgDetails->verticalHeader()->defaultSectionSize() +
                               2 * flgDetails->frameWidth());
    // An empty catalogue would otherwise give the range 0 to 0, which Qt draws as a busy
    // indicator.
    prgStatus->setRange(0, std::max<int>(1, a2_strAuswahllisten.size()));
    prgStatus->setValue(0);
    // This category has no genre option. The box stays unticked while its group is hidden, so
    // cleanUp receives true as its third argument; the animation control is shown from the start.
    if (strActiveTab.compare(QLatin1String("DVDArchiv"), Qt::CaseInsensitive) == 0) {
        fraOptions->hide();
        ctlZintra->show();
    }
    ctlZintra->setTimerEnabled(false);
    return true;
}

void frmAuswahllistenAufraeumen::cmdSearch_Click()
{
    // cmdSearch stays enabled during the run, so a click can be delivered by the event processing
    // inside the loop. Without this check it would start a second, nested run.
    if (m_running)
        return;
    const QString question =
        GetString(29, QStringLiteral("Wollen Sie alle nicht mehr verwendeten Auswahldaten im ")) +
        mstrActiveTab + GetString(30, QStringLiteral("-Modul suchen und löschen?")) +
        QStringLiteral("\n\n") +
        GetString(31, QStringLiteral("Diese Aktion lässt sich nicht mehr rückgängig machen!"));
    // Any answer other than Yes returns before a list or control has been changed.
    if (Services::messages().show(question, MessageService::Icon::None,
                                  MessageService::Buttons::YesNo, MessageService::defaultTitle(),
                                  this) != MessageService::Answer::Yes)
        return;

    // Has to be set before the first processEvents below, since from there on a click, Escape or
    // the window's close button can be handled in the middle of the run.
    m_running = true;
    cmdClose->setEnabled(false);
    lblStatus->setText(GetString(32, QStringLiteral("Auswahllisten werden verarbeitet ...")));
    fraOptions->hide();
    ctlZintra->setTimerEnabled(true);
    ctlZintra->show();
    // Lets the new status text and the animation appear before the work begins.
    Services::events().processEvents();
    // Override cursors are stacked, so this needs exactly one restore. For that reason the loop
    // leaves with break on an error, which still leads through the code that resets the dialog.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Services::events().processEvents();

    bool ok = true;
    for (int i = 0; i < a2_strAuswahllisten.size(); ++i) {
        const AuswahlListe &list = a2_strAuswahllisten.at(i);
        // Set before the list is processed: with 4 lists the bar shows 1 of 4 during the first and
        // is already full during the last.
        prgStatus->setValue(i + 1);
        qint64 before = 0, after = 0;
        ErrPair err;
        // Selects the row of the current list and scrolls it to the top, so the list being
        // processed is visible even when there are more than ten.
        flgDetails->setCurrentCell(i, 0);
        flgDetails->scrollToItem(flgDetails->item(i, 0), QAbstractItemView::PositionAtTop);
        Services::events().processEvents();
        // The box asks for predefined genres to be deleted as well, while the argument carries the
        // opposite: unticked, the default, passes true.
        if (!AuswahlListen::cleanUp(mstrActiveTab, list, !chkGenre->isChecked(), before, after,
                                    err)) {
            // Only the count before is filled in for the failed list; its last cell stays empty.
            // Rows of lists finished earlier keep both numbers.
            flgDetails->item(i, 1)->setText(QString::number(before));
            Krondel::logError(err.lngErrNo, err.strErrDescr, FormName, QStringLiteral("Sub"),
                              QStringLiteral("cmdSearch_Click"));
            Services::messages().show(err.strErrDescr, MessageService::Icon::Critical,
                                      MessageService::Buttons::Ok, MessageService::defaultTitle(),
                                      this);
            ok = false;
            // The remaining lists are not attempted after a failure.
            break;
        }
        flgDetails->item(i, 1)->setText(QString::number(before));
        flgDetails->item(i, 2)->setText(QString::number(after));
        Services::events().processEvents();
        Services::events().wait(500);
    }
    // Reached after success and failure alike: cursor, running flag, close button and animation go
    // back to their idle state here.
    QApplication::restoreOverrideCursor();
    m_running = false;
    cmdClose->setEnabled(true);
    ctlZintra->setTimerEnabled(false);
    // After a failure cmdSearch is still enabled, so the search can be started again. The option
    // group remains hidden, and the new run uses the genre choice made before.
    if (!ok)
        return;
    // A complete run happens once per dialog, as nothing here enables the button again.
    cmdSearch->setEnabled(false);
    lblStatus->setText(GetString(33, QStringLiteral("Auswahllisten erfolgreich verarbeitet.")));
    Services::messages().show(
        GetString(34, QStringLiteral("Die Auswahllisten wurden erfolgreich verarbeitet.")),
        MessageService::Icon::Information, MessageService::Buttons::Ok,
        MessageService::defaultTitle(), this);
}

void frmAuswahllistenAufraeumen::cmdClose_Click()
{
    // Calls the base class directly and so passes by the check in the override below. That check
    // is not needed here because cmdClose is disabled during a run.
    QDialog::reject();
}

void frmAuswahllistenAufraeumen::reject()
{
    // Escape ends up here through QDialog. During a run it must have no effect, because
    // cmdSearch_Click is still executing and goes on using the dialog's widgets.
    if (m_running)
        return; // the lists are being processed
    QDialog::reject();
}

void frmAuswahllistenAufraeumen::closeEvent(QCloseEvent *event)
{
    // The window's close button arrives here; ignoring the event keeps the dialog open until the
    // run has ended.
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmAuswahllistenAufraeumen::keyPressEvent(QKeyEvent *event)
{
    // F1 opens the help page, also during a run when events are processed. Other keys go on to
    // QDialog, where Escape leads to reject and its check of m_running.
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("Auswahllisten_Aufräumen.html"), FormName,
                          QStringLiteral("Form_KeyUp"), this);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
