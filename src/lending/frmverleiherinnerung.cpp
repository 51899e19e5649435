/*
 * Lists lent items in a grid and records the return of the selected ones. LoadList fetches a new
 * record set through VerleihManager, binds it to the grid and keeps it in m_rs. AfterDataRefresh
 * then brings the heading, the due column and the message for an empty list into line with it, as
 * it does after each later refresh of that set. The context menu command asks for the return
 * details in frmVerleihManagerZurück, passes the rows to LendingReturn::markReturned and
 * requeries. The constructor already loads the list, so the rows can be counted before the window
 * is shown.
 */
#include "lending/frmverleiherinnerung.h"

#include "app/windows/busywindow.h"
#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "lending/frmverleihmanager.h"
#include "lending/lendinggrid.h"
#include "lending/lendinglogo.h"
#include "platform/services.h"
#include "shared/apphelp.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("frmVerleihErinnerung");

// Columns of qryVerleihStatus, read by position.
enum Column { ColID = 0, ColKategorie, ColTitel, ColPerson, ColAm, ColBis };

} // namespace

// Form_Load() comes last because it loads the list, and the refresh that follows reads or sets the
// check box, the grid and both labels.
frmVerleihErinnerung::frmVerleihErinnerung(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Verleiherinnerungen"));
    setModal(true);

    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormTitle(QStringLiteral("Verleiherinnerungen"));
    ctlOrvane->setFormDescription(
        QStringLiteral("Alle zur Rückgabe fälligen Audio- und Videodaten werden angezeigt. "
                       "Per Kontextmenü können Sie Einträge als zurückerhalten markieren."));
    ctlOrvane->setFormLogo32Px(lendingLogo());
    ctlOrvane->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));

    lblHeader = new QLabel(this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    flgVerliehen = new LendingGrid({345, 990, 3105, 1410, 990, 990}, this);
    flgVerliehen->setObjectName(QStringLiteral("flgVerliehen"));
    flgVerliehen->setMinimumSize(Twips::toPixels(7800), Twips::toPixels(3030));
    lblInfoMessage = new QLabel(
        QStringLiteral("Aktuell sind keine Audio- & Videodaten fällig/ verliehen"), this);
    lblInfoMessage->setObjectName(QStringLiteral("lblInfoMessage"));
    lblInfoMessage->setTextFormat(Qt::PlainText);
    lblInfoMessage->setAlignment(Qt::AlignCenter);
    lblInfoMessage->setFrameShape(QFrame::Box);
    // A label normally paints no background, so whatever lies beneath would show through the text.
    // The layout built below never receives this label; its placing is left to setInfoLabel().
    lblInfoMessage->setAutoFillBackground(true);
    lblInfoMessage->setBackgroundRole(QPalette::Window);
    QFont infoFont = lblInfoMessage->font();
    infoFont.setPointSizeF(9.75);
    lblInfoMessage->setFont(infoFont);
    // With a buddy the label reads "&&" as one ampersand.
    lblInfoMessage->setBuddy(flgVerliehen);
    flgVerliehen->setInfoLabel(lblInfoMessage, 1450);
    chkShowAll = new QCheckBox(QStringLiteral("Auch noch nicht fällige Einträge anzeigen"), this);
    chkShowAll->setObjectName(QStringLiteral("chkShowAll"));
    cmdSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    cmdSchliessen->setObjectName(QStringLiteral("cmdSchliessen"));
    // Push buttons in a dialog are auto-default, so Enter would otherwise press this one and close
    // the window.
    cmdSchliessen->setAutoDefault(false);
    cmdSchliessen->setMinimumWidth(Twips::toPixels(1410));

    mnuGrid = new QMenu(QStringLiteral("Grid"), this);
    mnuGrid->setObjectName(QStringLiteral("mnuGrid"));
    mnuGridZurück = mnuGrid->addAction(QStringLiteral("Selektierte Einträge als zurück markieren"));
    mnuGridZurück->setObjectName(QStringLiteral("mnuGridZurück"));

    auto *body = headedFormBody(this, ctlOrvane, 90, 120, 90, 90, true);
    body->addWidget(lblHeader);
    body->addWidget(flgVerliehen, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkShowAll);
    bottom->addStretch();
    bottom->addWidget(cmdSchliessen);
    body->addLayout(bottom);

    // Reads m_rs at the time of the call instead of capturing the record set, because LoadList
    // replaces the object. A row of category Audio gives "Audio: " and its title; without a record
    // set the tip is empty.
    flgVerliehen->setScrollTip([this](int row) {
        return m_rs ? m_rs->text(row, ColKategorie) + QStringLiteral(": ") +
                          m_rs->text(row, ColTitel)
                    : QString();
    });
    connect(cmdSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    // The state of the box is an argument of the query, so each toggle loads the list anew instead
    // of hiding rows.
    connect(chkShowAll, &QCheckBox::toggled, this, &frmVerleihErinnerung::LoadList);
    connect(mnuGridZurück, &QAction::triggered, this, &frmVerleihErinnerung::mnuGridZurück_Click);
    connect(flgVerliehen, &QWidget::customContextMenuRequested, this,
            &frmVerleihErinnerung::flgVerliehen_ContextMenu);

    Form_Load();
}

frmVerleihErinnerung::~frmVerleihErinnerung()
{
    // m_rs is a member and is destroyed before the child widgets, so the grid has to let go of the
    // model first.
    flgVerliehen->setModel(nullptr);
}

// The window is built and its list loaded in either case, as the count comes from that list. The
// box is still unchecked then, so LoadVerleihStatus gets false. A failed load counts as 0 rows
// and, with blnOnlyWhenDue, also keeps the window closed.
bool frmVerleihErinnerung::showReminder(QWidget *owner, bool blnOnlyWhenDue)
{
    frmVerleihErinnerung window(owner);
    if (blnOnlyWhenDue && window.dataRows() < 1)
        return false;
    window.exec();
    return true;
}

int frmVerleihErinnerung::dataRows() const
{
    return m_rs ? m_rs->rowCount() : 0;
}

void frmVerleihErinnerung::Form_Load()
{
    AppWindows::localiseForm(this);
    // Kept with its xxx so that each refresh can put in the current count: 3 rows turn "(xxx)"
    // into "(3)". It must be set before LoadList(), which already builds the heading from it.
    m_headerTemplate =
        GetString(582, QStringLiteral("Aktuell verliehene Audio- und Videodaten (xxx):"));
    LoadList();
}

void frmVerleihErinnerung::LoadList()
{
    std::unique_ptr<LendingRecordSet> rs =
        VerleihManager().LoadVerleihStatus(chkShowAll->isChecked());
    if (!rs)
        return; // logged; the grid keeps what it showed
    // Made for each new record set; the connection to the previous one ends when that object is
    // destroyed.
    connect(rs.get(), &LendingRecordSet::AfterDataRefresh, this,
            &frmVerleihErinnerung::AfterDataRefresh);
    // The grid must show the new set before m_rs takes it over, because the assignment destroys
    // the old one.
    flgVerliehen->bind(rs.get());
    m_rs = std::move(rs);
    // The rows were loaded before the signal was connected, so the first refresh is called
    // directly.
    AfterDataRefresh();
}

// Needs m_rs to be set, as it is used without a check; LoadList therefore calls this only after
// the move.
void frmVerleihErinnerung::AfterDataRefresh()
{
    Services::events().processEvents();
    flgVerliehen->bind(m_rs.get());
    const int rows = dataRows();
    lblHeader->setText(
        QString(m_headerTemplate).replace(QStringLiteral("xxx"), QString::number(rows)));
    // While only due entries are requested the due date column is passed, otherwise -1, which is
    // no column.
    m_rs->setDueColumn(chkShowAll->isChecked() ? -1 : int(ColBis));
    lblInfoMessage->setVisible(rows == 0);
}

void frmVerleihErinnerung::flgVerliehen_ContextMenu(const QPoint &pos)
{
    if (flgVerliehen->selectedDataRows().isEmpty())
        return;
    // For a scroll area the position arrives in viewport coordinates, hence the mapping through
    // the viewport.
    mnuGrid->popup(flgVerliehen->viewport()->mapToGlobal(pos));
}

void frmVerleihErinnerung::mnuGridZurück_Click()
{
    if (!m_rs)
        return;
    const QList<int> selected = flgVerliehen->selectedDataRows();
    QString person;
    QString due;
    // Person and due date are passed on for a single row only. With several rows both stay empty,
    // and the dialog shows its placeholder and today's date.
    if (selected.size() == 1) {
        person = m_rs->text(selected.first(), ColPerson);
        due = m_rs->text(selected.first(), ColBis);
    }
    std::unique_ptr<VerleihManager> obj;
    {
        // The block destroys the dialog before any message appears or data is written; obj is
        // declared outside and keeps the result. Init gives false on cancel and on a due date it
        // can't read.
        frmVerleihManagerZurück dialog(this);
        if (!dialog.Init(obj, person, due))
            return;
    }
    // The context menu does not open without a selection, but this method is public and can be
    // called directly.
    if (selected.isEmpty()) {
        Services::messages().show(
            GetString(583, QStringLiteral("Sie müssen erst einen oder mehrere Einträge "
                                          "selektieren, bevor Sie diese als Zurückerhalten "
                                          "markieren können.")),
            MessageService::Icon::Information, MessageService::Buttons::Ok,
            MessageService::defaultTitle(), this);
        return;
    }

    // The values are copied out of the record set now, since the row numbers lose their meaning
    // with the requery. The bis of a row is its due date; the day of return is in obj.
    QList<LendingReturn::Row> rows;
    for (int r : selected) {
        LendingReturn::Row row;
        row.id = m_rs->value(r, ColID).toInt();
        row.kategorie = m_rs->value(r, ColKategorie).toString();
        row.person = m_rs->value(r, ColPerson).toString();
        row.von = LendingDates::fromStored(m_rs->value(r, ColAm));
        row.bis = LendingDates::fromStored(m_rs->value(r, ColBis));
        rows << row;
    }
    ErrPair err;
    if (!LendingReturn::markReturned(rows, *obj, err)) {
        Services::messages().show(
            MessageService::join(
                {GetString(47000, QStringLiteral("Die selektierten Einträge konnten nicht als "
                                                 "zurückerhalten markiert werden; sie bleiben "
                                                 "verliehen.")),
                 err.strErrDescr}),
            MessageService::Icon::Critical, MessageService::Buttons::Ok,
            MessageService::defaultTitle(), this);
        // Leaves before the requery, so the list and the selection stay as they were.
        return;
    }
    Services::events().processEvents();

    const int last = selected.last();
    ErrPair requeryErr;
    if (!m_rs->Requery(requeryErr)) {
        Krondel::logError(requeryErr.lngErrNo, requeryErr.strErrDescr);
        return;
    }
    Services::events().processEvents();
    const int count = dataRows();
    if (count == 0)
        return;
    // Returned rows leave the list, so the old position may lie past its end. With 10 rows and the
    // last three returned, last is 9 and count 7, which selects row 6; with rows 2 and 3 returned,
    // last is 3 and count 8, which selects row 3.
    const int row = qMin(last, count - 1);
    flgVerliehen->selectRow(row);
    flgVerliehen->scrollTo(m_rs->index(row, ColKategorie), QAbstractItemView::PositionAtTop);
}

void frmVerleihErinnerung::keyReleaseEvent(QKeyEvent *event)
{
    // F1 is used up here; other keys go on to QDialog.
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("Verleih_Erinnerung.html"), FormName,
                          QStringLiteral("Form_KeyUp"), this);
        return;
    }
    QDialog::keyReleaseEvent(event);
}
