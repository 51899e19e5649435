/*
 * Lets the user choose which columns of a category appear in its list view, printout or export, in
 * what order, and which one sorts first. Init has to succeed before the other steps, because it
 * fixes the table and the flag and order columns they query. Until OK the choice lives in the two
 * list widgets: the item text is the column name, the user data its row ID, the tick the primary
 * sort column. storeChoice then writes both lists, the sort text and, for the list view, the tree
 * node statements. The statement builders read the columns from the database but the tick from the
 * widget.
 */
#include "maintenance/frmspaltenauswahl.h"

#include "app/windows/busywindow.h"
#include "common/columnabstractionlayer.h"
#include "common/treenodes.h"
#include "controls/ctlorvane.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/sqlitelayer.h"
#include "maintenance/columnsql.h"
#include "maintenance/frmspaltensortierung.h"
#include "platform/services.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Serves as the object name, as the form name in error texts and as the form name handed to the
// help call.
const QString FormName = QStringLiteral("frmSpaltenauswahl");
// A QPointer turns null by itself when the dialog is destroyed, so loadedInstance() cannot return
// a dangling pointer. If two choosers exist, the one built last is reported.
QPointer<frmSpaltenauswahl> s_loaded;

// The tab becomes part of table and view names in the SQL text, where a bound value cannot stand.
// Init and CreateSQLStatement therefore accept only these three spellings; the comparison is
// case-sensitive.
bool knownCategory(const QString &tab)
{
    return tab == QLatin1String("Audio") || tab == QLatin1String("Video") ||
           tab == QLatin1String("DVDArchiv");
}

// The parent must not be null: it supplies the style for the icon and owns the button.
QToolButton *pictureButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon,
                           const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(tip);
    b->setAutoRaise(false);
    return b;
}

// Init stores the row's ID under Qt::UserRole. It stays with the item when the item changes lists,
// so storeChoice can address the row without going by its name.
qint32 idOf(const QListWidgetItem *item)
{
    return item->data(Qt::UserRole).toInt();
}

} // namespace

frmSpaltenauswahl::frmSpaltenauswahl(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Spaltenauswahl"));
    setModal(true);

    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormTitle(QStringLiteral("Spaltenauswahl"));
    ctlOrvane->setFormDescription(QStringLiteral("Hier können Sie die $Listenansicht der "
                                                 "einzelnen Module Ihren eigenen Wünschen "
                                                 "anpassen."));
    ctlOrvane->setFormLogo32Px(
        style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    ctlOrvane->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));

    lblBeschreibung = new QLabel(this);
    lblBeschreibung->setObjectName(QStringLiteral("lblBeschreibung"));
    lblBeschreibung->setTextFormat(Qt::PlainText);
    lblBeschreibung->setWordWrap(true);
    // The text holds a backslash followed by an n, not a line break; formatLineBreaks gets it at
    // the end of the constructor. $Listenansicht is a placeholder that Init replaces with the word
    // for the purpose.
    lblBeschreibung->setText(QStringLiteral(
        "Wählen Sie aus der Liste \"Verfügbare Spalten\" mit Hilfe der Pfeilschaltflächen die "
        "Spalten aus, welche in der $Listenansicht angezeigt werden sollen.\\nMit Hilfe der "
        "\"Nach oben\" / \"Nach unten\" Pfeilschaltflächen können Sie die Reihenfolge anpassen. "
        "Die Standardsortierung kann zusätzlich festgelegt werden."));

    lblAvailableCols = new QLabel(QStringLiteral("Verfügbare Spalten:"), this);
    lblAvailableCols->setObjectName(QStringLiteral("lblAvailableCols"));
    lstAvailableCols = new QListWidget(this);
    lstAvailableCols->setObjectName(QStringLiteral("lstAvailableCols"));
    lblSelectedCols = new QLabel(QStringLiteral("Gewählte Spalten:"), this);
    lblSelectedCols->setObjectName(QStringLiteral("lblSelectedCols"));
    imgSortierung = new QLabel(this);
    imgSortierung->setObjectName(QStringLiteral("imgSortierung"));
    imgSortierung->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    imgSortierung->setToolTip(
        QStringLiteral("Ansicht, Druck & Export wird nach erster Spalte sortiert."));
    lstSelectedCols = new QListWidget(this);
    lstSelectedCols->setObjectName(QStringLiteral("lstSelectedCols"));
    lblAvailableCols->setBuddy(lstAvailableCols);
    lblSelectedCols->setBuddy(lstSelectedCols);
    for (QListWidget *l : {lstAvailableCols, lstSelectedCols})
        l->setMinimumSize(200, 240);

    cmdUp = pictureButton(this, "cmdUp", QStyle::SP_ArrowUp,
                          QStringLiteral("Selektierten Eintrag nach oben verschieben"));
    cmdDown = pictureButton(this, "cmdDown", QStyle::SP_ArrowDown,
                            QStringLiteral("Selektierten Eintrag nach unten verschieben"));
    cmdSelectSelected = pictureButton(this, "cmdSelectSelected", QStyle::SP_ArrowRight,
                                      QStringLiteral("Selektierten Eintrag hinzufügen"));
    cmdSelectAll = pictureButton(this, "cmdSelectAll", QStyle::SP_MediaSkipForward,
                                 QStringLiteral("Alle Einträge hinzufügen"));
    cmdRemoveSelected = pictureButton(this, "cmdRemoveSelected", QStyle::SP_ArrowLeft,
                                      QStringLiteral("Selektierten Eintrag entfernen"));
    cmdRemoveAll = pictureButton(this, "cmdRemoveAll", QStyle::SP_MediaSkipBackward,
                                 QStringLiteral("Alle Einträge entfernen"));

    cmdSortierung = new QPushButton(QStringLiteral("Weitere Sortierung einstellen"), this);
    cmdSortierung->setObjectName(QStringLiteral("cmdSortierung"));
    // Hidden until Init knows the purpose; only printing and exporting offer further sort columns.
    cmdSortierung->setVisible(false);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));

    auto *layout = new QVBoxLayout(this);
    // The dialog keeps to its size hint, so it adapts when Init shows the sort button or changes
    // the description, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(ctlOrvane);
    auto *body = new QVBoxLayout;
    body->addWidget(lblBeschreibung);
    auto *lists = new QGridLayout;
    lists->addWidget(lblAvailableCols, 0, 0);
    lists->addWidget(lstAvailableCols, 1, 0);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QToolButton *b : {cmdSelectSelected, cmdSelectAll, cmdRemoveSelected, cmdRemoveAll})
        moves->addWidget(b);
    moves->addStretch();
    lists->addLayout(moves, 1, 1);
    auto *selectedHead = new QHBoxLayout;
    selectedHead->addWidget(lblSelectedCols);
    selectedHead->addStretch();
    selectedHead->addWidget(imgSortierung);
    lists->addLayout(selectedHead, 0, 2);
    lists->addWidget(lstSelectedCols, 1, 2);
    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(cmdUp);
    arrows->addWidget(cmdDown);
    arrows->addStretch();
    lists->addLayout(arrows, 1, 3);
    body->addLayout(lists);
    layout->addLayout(body);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSortierung);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAbbrechen);
    layout->addLayout(buttons);
    // Caps the wrapped text at 2 * 200 + 120 = 520 pixels, about the width of the two lists with
    // their buttons, so a long text wraps instead of widening the fixed-size dialog.
    lblBeschreibung->setMaximumWidth(lstAvailableCols->minimumWidth() * 2 + 120);

    connect(cmdUp, &QToolButton::clicked, this, &frmSpaltenauswahl::cmdUp_Click);
    connect(cmdDown, &QToolButton::clicked, this, &frmSpaltenauswahl::cmdDown_Click);
    connect(cmdSelectSelected, &QToolButton::clicked, this,
            &frmSpaltenauswahl::cmdSelectSelected_Click);
    connect(cmdSelectAll, &QToolButton::clicked, this, &frmSpaltenauswahl::cmdSelectAll_Click);
    connect(cmdRemoveSelected, &QToolButton::clicked, this,
            &frmSpaltenauswahl::cmdRemoveSelected_Click);
    connect(cmdRemoveAll, &QToolButton::clicked, this, &frmSpaltenauswahl::cmdRemoveAll_Click);
    connect(cmdSortierung, &QPushButton::clicked, this, &frmSpaltenauswahl::cmdSortierung_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmSpaltenauswahl::cmdOK_Click);
    connect(cmdAbbrechen, &QPushButton::clicked, this, &frmSpaltenauswahl::cmdAbbrechen_Click);
    // itemChanged reports changes made by code as well as clicks. That is why tickOnly sets a busy
    // flag and the methods that refill or reorder this list block its signals.
    connect(lstSelectedCols, &QListWidget::itemChanged, this,
            &frmSpaltenauswahl::lstSelectedCols_ItemCheck);
    connect(lstSelectedCols, &QListWidget::currentRowChanged, this, [this] { updateArrows(); });

    AppWindows::localiseForm(this);
    lblBeschreibung->setText(AppWindows::formatLineBreaks(lblBeschreibung->text()));
    // These copies are taken after the texts have been localised and still contain the
    // placeholder. Init starts from them each time, so a second Init with another purpose finds
    // $Listenansicht again instead of the word put in earlier.
    m_designDescription = ctlOrvane->FormDescription();
    m_designExplanation = lblBeschreibung->text();
    s_loaded = this;
}

frmSpaltenauswahl::~frmSpaltenauswahl()
{
    // The sort dialog goes with the chooser.
    if (frmSpaltensortierung *sort = frmSpaltensortierung::loadedInstance())
        sort->reject();
}

frmSpaltenauswahl *frmSpaltenauswahl::loadedInstance()
{
    return s_loaded.data();
}

// Fills err, logs it and returns false, so a caller can report and leave in one statement.
bool frmSpaltenauswahl::fail(ErrPair &err, qint32 number, const QString &text,
                             const QString &procedure) const
{
    err.lngErrNo = number;
    err.strErrDescr = Krondel::errorText(text, FormName, QStringLiteral("Function"), procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
    return false;
}

// Loads the lists for one category and purpose. On an unknown pair it fails before the lists are
// touched; on a failed query they have already been emptied.
bool frmSpaltenauswahl::Init(const QString &strActiveTab, const QString &strActiveUsing,
                             const QString &strActiveFunction, ErrPair &err, bool blnIsMyDVDArea)
{
    err.clear();
    mstrActiveTab = strActiveTab;
    mstrActiveUsing = strActiveUsing;
    mstrActiveFunction = strActiveFunction;
    mblnIsMyDVDArea = blnIsMyDVDArea;

    // Zero marks an unknown purpose. Each branch below sets the text number together with the flag
    // and order columns, so the three purposes keep separate choices in the same table.
    int word = 0;
    QString german;
    if (strActiveUsing == QLatin1String("Ansicht")) {
        mstrOrderCol = QStringLiteral("Reihenfolge");
        mstrFlagCol = QStringLiteral("IsVisible");
        word = 488;
        german = QStringLiteral("Listenansicht");
    } else if (strActiveUsing == QLatin1String("Druck")) {
        mstrOrderCol = QStringLiteral("PrintOrder");
        mstrFlagCol = QStringLiteral("IsPrintCol");
        word = 489;
        german = QStringLiteral("Druckansicht");
    } else if (strActiveUsing == QLatin1String("Export")) {
        mstrOrderCol = QStringLiteral("ExportOrder");
        mstrFlagCol = QStringLiteral("IsExportCol");
        word = 490;
        german = QStringLiteral("Exportansicht");
    }
    if (word == 0 || !knownCategory(strActiveTab))
        return fail(err, 5,
                    QStringLiteral("Unknown category or purpose: ") + strActiveTab +
                        QLatin1Char('/') + strActiveUsing,
                    QStringLiteral("Init"));
    mstrSortCols = ColumnSql::sortSetting(strActiveTab, strActiveUsing);

    const QString purposeWord = GetString(word, german);
    // QString::replace changes the string it is called on, hence the local copy of the template.
    QString description = m_designDescription;
    ctlOrvane->setFormDescription(
        description.replace(QStringLiteral("$Listenansicht"), purposeWord));
    QString explanation = m_designExplanation;
    lblBeschreibung->setText(explanation.replace(QStringLiteral("$Listenansicht"), purposeWord));
    const bool wizard = strActiveUsing != QLatin1String("Ansicht");
    cmdSortierung->setVisible(wizard);

    lstAvailableCols->clear();
    {
        // Emptying the list would otherwise report a row change and run updateArrows in the middle
        // of the refill.
        QSignalBlocker block(lstSelectedCols);
        lstSelectedCols->clear();
    }
    // The archive's list view outside the My DVDs area does not offer extended columns. Rows left
    // out here are in neither list, so storeChoice does not touch their flag or order.
    const bool archiveOnly = strActiveTab == QLatin1String("DVDArchiv") &&
                             strActiveUsing == QLatin1String("Ansicht") && !blnIsMyDVDArea;
    // The false stops Qt from opening the connection here; it has to be open already.
    QSqlQuery q(QSqlDatabase::database(g_conUserDB, false));
    q.setForwardOnly(true);
    // For Audio and Ansicht this reads IsVisible, SpalteShow and ID from tblAudioCols, ordered by
    // IsVisible and then Reihenfolge. The second sort key restores the stored sequence of the
    // chosen columns; the unchosen ones are re-sorted by name as they are added.
    const QString sql =
        QStringLiteral("SELECT %1, SpalteShow, ID FROM tbl%2Cols %3 ORDER BY %1, %4")
            .arg(mstrFlagCol, strActiveTab,
                 archiveOnly ? QStringLiteral("WHERE IsExtendedCol=0") : QString(), mstrOrderCol);
    if (!q.exec(sql)) {
        DbError::fill(err, q.lastError(), FormName, QStringLiteral("Function"),
                      QStringLiteral("Init"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    // Only the first word of the stored sort text names the column to tick: "Titel DESC" gives
    // "Titel". An empty setting leaves every row unticked.
    const QString primary = mstrSortCols.section(QLatin1Char(' '), 0, 0);
    {
        QSignalBlocker block(lstSelectedCols);
        while (q.next()) {
            if (q.isNull(0))
                continue; // a row without a flag is offered in neither list
            auto *item = new QListWidgetItem(q.value(1).toString());
            item->setData(Qt::UserRole, q.value(2));
            if (q.value(0).toInt() != 0) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                // Setting a check state, even Unchecked, is what makes the view draw a box on the
                // row.
                item->setCheckState(!primary.isEmpty() && item->text() == primary ? Qt::Checked
                                                                                  : Qt::Unchecked);
                lstSelectedCols->addItem(item);
            } else {
                addAvailableSorted(item);
            }
        }
    }
    // Ends the read before pending events run, so no statement is left active on the connection
    // while other code may use it.
    q.finish();
    Services::events().processEvents();

    const bool anyAvailable = lstAvailableCols->count() > 0;
    cmdSelectAll->setEnabled(anyAvailable);
    cmdSelectSelected->setEnabled(anyAvailable);
    // Selecting a row at once lets the add button work without a click in the list first, as its
    // handler insists on a selected item.
    if (anyAvailable)
        lstAvailableCols->setCurrentRow(0);
    const bool anySelected = lstSelectedCols->count() > 0;
    cmdRemoveAll->setEnabled(anySelected);
    cmdRemoveSelected->setEnabled(anySelected);
    if (anySelected)
        lstSelectedCols->setCurrentRow(0);
    // Needed for an empty list as well: no row becomes current there, so no signal would disable
    // the arrows.
    updateArrows();
    return true;
}

// Inserts the item by name, ignoring case, and hands it to the list. The scan passes texts that
// are less or equal, so equal names keep their order of arrival. With "Album" and "Titel" present,
// "interpret" passes "Album", stops at "Titel" and goes in at row 1. The item must not belong to a
// list when it comes in.
void frmSpaltenauswahl::addAvailableSorted(QListWidgetItem *item)
{
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    // Dropping the checkable flag alone would leave the box visible, because the view draws one as
    // long as this role holds a value. It also removes the sort tick of a column that is no longer
    // chosen.
    item->setData(Qt::CheckStateRole, QVariant());
    int row = 0;
    while (row < lstAvailableCols->count() &&
           lstAvailableCols->item(row)->text().compare(item->text(), Qt::CaseInsensitive) <= 0)
        ++row;
    lstAvailableCols->insertItem(row, item);
}

// Makes the ticks behave like radio buttons. Rows are compared by pointer, not by text, and only
// those that differ are changed.
void frmSpaltenauswahl::tickOnly(QListWidgetItem *ticked)
{
    // Each setCheckState below raises itemChanged, which leads back to lstSelectedCols_ItemCheck;
    // without the flag that handler would call this method again for every row it changes.
    mblnItemCheckBusy = true;
    for (int i = 0; i < lstSelectedCols->count(); ++i) {
        QListWidgetItem *item = lstSelectedCols->item(i);
        const Qt::CheckState wanted = item == ticked ? Qt::Checked : Qt::Unchecked;
        if (item->checkState() != wanted)
            item->setCheckState(wanted);
    }
    mblnItemCheckBusy = false;
}

void frmSpaltenauswahl::lstSelectedCols_ItemCheck(QListWidgetItem *item)
{
    // The ticks this handler sets itself arrive here too.
    if (mblnItemCheckBusy)
        return;
    // Clearing the box of the ticked row arrives here too and ticks it again, so a click can move
    // the sort tick but not remove it.
    tickOnly(item);
}

// Enables the arrows by the position of the current row; with no current row or fewer than two
// rows there is nothing to move. It runs on every row change and after the list has been altered
// with its signals blocked.
void frmSpaltenauswahl::updateArrows()
{
    const int row = lstSelectedCols->currentRow();
    const int count = lstSelectedCols->count();
    if (row < 0 || count < 2) {
        cmdUp->setEnabled(false);
        cmdDown->setEnabled(false);
        return;
    }
    cmdUp->setEnabled(row > 0);
    cmdDown->setEnabled(row < count - 1);
    // At either end one arrow has just been disabled and cannot keep the keyboard focus, so the
    // focus goes to the arrow that still works.
    if (row == 0)
        cmdDown->setFocus();
    else if (row == count - 1)
        cmdUp->setFocus();
}

// Moves the current row by step, which is -1 or 1; a move past either end does nothing.
void frmSpaltenauswahl::moveSelected(int step)
{
    const int row = lstSelectedCols->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= lstSelectedCols->count())
        return;
    QListWidgetItem *item;
    {
        QSignalBlocker block(lstSelectedCols);
        // Taking the item out first makes target right in both directions. Moving B down in A, B,
        // C has target 2: without B the list is A, C, and inserting at 2 gives A, C, B. The tick
        // and the ID move with the item.
        item = lstSelectedCols->takeItem(row);
        lstSelectedCols->insertItem(target, item);
    }
    // Taking the item made another row current, so the moved one is made current again; repeated
    // clicks then keep moving the same column.
    lstSelectedCols->setCurrentItem(item);
    updateArrows();
}

void frmSpaltenauswahl::cmdUp_Click()
{
    moveSelected(-1);
}

void frmSpaltenauswahl::cmdDown_Click()
{
    moveSelected(1);
}

void frmSpaltenauswahl::cmdSelectSelected_Click()
{
    QListWidgetItem *current = lstAvailableCols->currentItem();
    // An item can be current without being selected, for example after a Ctrl+click on it, so both
    // are checked.
    if (!current || !current->isSelected()) {
        Services::messages().show(
            GetString(492, QStringLiteral("Sie müssen erst einen Eintrag aus der Liste der "
                                          "\"Verfügbaren Spalten\" wählen, bevor Sie diesen "
                                          "hinzufügen können.")),
            MessageService::Icon::Information, MessageService::Buttons::Ok,
            MessageService::defaultTitle(), this);
        return;
    }
    // takeItem gives up ownership and addItem below passes it to the other list. The same object
    // moves, with its text and row ID.
    QListWidgetItem *item = lstAvailableCols->takeItem(lstAvailableCols->row(current));
    {
        QSignalBlocker block(lstSelectedCols);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The new column goes in unticked at the end, so the present sort column and the order of
        // the others stay as they are.
        item->setCheckState(Qt::Unchecked);
        lstSelectedCols->addItem(item);
    }
    if (lstAvailableCols->count() == 0) {
        cmdSelectAll->setEnabled(false);
        cmdSelectSelected->setEnabled(false);
    } else {
        lstAvailableCols->setCurrentRow(0);
        lstAvailableCols->setFocus();
    }
    // At least one column is chosen now, so removing is possible whatever the buttons showed
    // before.
    cmdRemoveAll->setEnabled(true);
    cmdRemoveSelected->setEnabled(true);
    updateArrows();
}

// The count is read once because the list shrinks with each pass. Row 0 is moved every time, so
// the columns arrive in alphabetical order behind those already chosen. Making row 0 current first
// also keeps the handler from showing its message.
void frmSpaltenauswahl::cmdSelectAll_Click()
{
    const int count = lstAvailableCols->count();
    for (int i = 0; i < count; ++i) {
        lstAvailableCols->setCurrentRow(0);
        cmdSelectSelected_Click();
    }
}

// The counterpart of cmdSelectSelected_Click. Removing the ticked column leaves no tick at all;
// cmdOK_Click then ticks the first row.
void frmSpaltenauswahl::cmdRemoveSelected_Click()
{
    QListWidgetItem *current = lstSelectedCols->currentItem();
    if (!current || !current->isSelected()) {
        Services::messages().show(
            GetString(491, QStringLiteral("Sie müssen erst einen Eintrag aus der Liste der "
                                          "\"Gewählten Spalten\" wählen, bevor Sie diesen "
                                          "hinzufügen können.")),
            MessageService::Icon::Information, MessageService::Buttons::Ok,
            MessageService::defaultTitle(), this);
        return;
    }
    QListWidgetItem *item;
    {
        QSignalBlocker block(lstSelectedCols);
        item = lstSelectedCols->takeItem(lstSelectedCols->row(current));
    }
    addAvailableSorted(item);
    if (lstSelectedCols->count() == 0) {
        cmdRemoveAll->setEnabled(false);
        cmdRemoveSelected->setEnabled(false);
    } else {
        lstSelectedCols->setCurrentRow(0);
        lstSelectedCols->setFocus();
    }
    cmdSelectAll->setEnabled(true);
    cmdSelectSelected->setEnabled(true);
    updateArrows();
}

// Takes row 0 as often as there were rows at the start; each item is sorted back into the
// available list by name.
void frmSpaltenauswahl::cmdRemoveAll_Click()
{
    const int count = lstSelectedCols->count();
    for (int i = 0; i < count; ++i) {
        lstSelectedCols->setCurrentRow(0);
        cmdRemoveSelected_Click();
    }
}

// Returns the ticked column, or the full sort text for print and export. An empty result means
// that nothing is ticked. For the list view the name alone is the sort text, so blnOnlyColName
// makes no difference there.
QString frmSpaltenauswahl::GetSortOrderCol(bool blnOnlyColName) const
{
    QString ticked;
    for (int i = 0; i < lstSelectedCols->count(); ++i) {
        if (lstSelectedCols->item(i)->checkState() == Qt::Checked) {
            ticked = lstSelectedCols->item(i)->text();
            break;
        }
    }
    if (ticked.isEmpty())
        return QString();
    if (blnOnlyColName || mstrActiveUsing == QLatin1String("Ansicht"))
        return ticked;
    // The sort dialog may have changed the stored text since Init.
    const QString stored = ColumnSql::sortSetting(mstrActiveTab, mstrActiveUsing);
    // An empty stored text sorts by the ticked column alone.
    if (stored.isEmpty())
        return ticked;
    if (stored.startsWith(ticked))
        return stored;
    // Swaps only the first word and keeps the rest. With "Interpret" ticked and "Titel DESC"
    // stored, the first word is "Titel", five characters long, and the result is "Interpret DESC".
    const QString firstWord = stored.section(QLatin1Char(' '), 0, 0);
    return ticked + stored.mid(firstWord.size());
}

// Hands the sort dialog the ticked column and the chosen names in their present, possibly unsaved
// order. If its Init fails, the error is logged and the ticks stay.
void frmSpaltenauswahl::cmdSortierung_Click()
{
    QString primary = GetSortOrderCol(true);
    QStringList columns;
    for (int i = 0; i < lstSelectedCols->count(); ++i)
        columns << lstSelectedCols->item(i)->text();
    frmSpaltensortierung sort(this);
    ErrPair err;
    if (!sort.Init(mstrActiveTab, mstrActiveUsing, mstrActiveFunction, primary, &columns, err)) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return;
    }
    // Gives the row named by primary the only tick. If no row has that name, the ticks stay
    // unchanged.
    for (int i = 0; i < lstSelectedCols->count(); ++i) {
        if (lstSelectedCols->item(i)->text() == primary) {
            tickOnly(lstSelectedCols->item(i));
            break;
        }
    }
}

// Reads the stored choice, not the widgets, so moves not yet saved do not count. An empty list can
// be a valid result; callers must test err.lngErrNo to detect a failure, and must have cleared err
// before the call.
QStringList frmSpaltenauswahl::chosenColumns(bool blnIsMyDVDArea, ErrPair &err) const
{
    QStringList names;
    QSqlQuery q(QSqlDatabase::database(g_conUserDB, false));
    q.setForwardOnly(true);
    // For the archive the extended columns are left out unless the My DVDs area is asked for,
    // whatever the purpose.
    const bool archiveOnly = mstrActiveTab == QLatin1String("DVDArchiv") && !blnIsMyDVDArea;
    if (!q.exec(QStringLiteral("SELECT SpalteShow FROM tbl%1Cols WHERE %2 = -1 %3 ORDER BY %4")
                    .arg(mstrActiveTab, mstrFlagCol,
                         archiveOnly ? QStringLiteral("AND IsExtendedCol=0") : QString(),
                         mstrOrderCol))) {
        DbError::fill(err, q.lastError(), FormName, QStringLiteral("Function"),
                      QStringLiteral("CreateSQLStatement"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return {};
    }
    while (q.next())
        names << q.value(0).toString();
    q.finish();
    Services::events().processEvents();
    return names;
}

// Builds the text after ORDER BY from the tick in the widget and the stored columns. The list view
// sorts by one column, or by ID if none is chosen; print and export use the whole stored sort
// text. The caller clears err first, since an error number already set would end this early with
// an empty result.
QString frmSpaltenauswahl::sortClause(bool forDuplicates, bool blnIsMyDVDArea, ErrPair &err) const
{
    Q_UNUSED(forDuplicates)
    QString ticked = GetSortOrderCol(true);
    const QStringList chosen = chosenColumns(blnIsMyDVDArea, err);
    if (err.lngErrNo != 0)
        return QString();
    // Without a tick the first chosen column sorts, as OK would tick it.
    if (ticked.isEmpty() && !chosen.isEmpty())
        ticked = chosen.first();
    const bool list = mstrActiveUsing == QLatin1String("Ansicht");
    // An empty tick is not among the chosen columns either, so an archive with nothing chosen also
    // sorts by the film title.
    if (mstrActiveTab == QLatin1String("DVDArchiv") && !chosen.contains(ticked)) {
        // The archive never sorts by a column only My DVDs have.
        return ColumnSql::sortTerm(
            VirtualColumnName(QStringLiteral("Filmtitel"), QStringLiteral("DVDArchiv")));
    }
    if (list || ticked.isEmpty())
        return ticked.isEmpty() ? QStringLiteral("ID") : ColumnSql::sortTerm(ticked);
    // This is empty when nothing is ticked; the first chosen column found above then takes its
    // place.
    QString text = GetSortOrderCol(false);
    if (text.isEmpty())
        text = ticked;
    return ColumnSql::orderByOf(text, mstrActiveTab != QLatin1String("DVDArchiv"));
}

// Builds the statement for the current category and purpose; on failure strSQLStatement stays
// empty. Audio in the list view with Titel and Interpret chosen reads ID, Titel, Interpret and the
// medium from AudioMain.
bool frmSpaltenauswahl::CreateSQLStatement(QString &strSQLStatement, ErrPair &err,
                                           bool blnIsMyDVDArea)
{
    err.clear();
    strSQLStatement.clear();
    // An empty flag column means that no Init has recognised a purpose yet, so there is no table
    // column to filter by.
    if (!knownCategory(mstrActiveTab) || mstrFlagCol.isEmpty())
        return fail(err, 5, QStringLiteral("The column chooser has no category"),
                    QStringLiteral("CreateSQLStatement"));
    QStringList columns = chosenColumns(blnIsMyDVDArea, err);
    if (err.lngErrNo != 0)
        return false;
    const QString order = sortClause(false, blnIsMyDVDArea, err);
    if (err.lngErrNo != 0)
        return false;
    if (mstrActiveTab != QLatin1String("DVDArchiv") && mstrActiveUsing != QLatin1String("Export")) {
        // The grid and the printout need the medium. Chosen, it stands where
        // the chooser lists it, as the column widths are stored in that
        // order; not chosen, it comes last. An export keeps the chosen
        // columns alone.
        const QString medium = VirtualColumnName(QStringLiteral("Medium"), mstrActiveTab);
        if (!columns.contains(medium))
            columns << medium;
    }
    // ID comes first whatever the user chose, so the chosen columns start at field 1.
    QStringList select = {QStringLiteral("ID")};
    for (const QString &c : std::as_const(columns))
        select << ColumnSql::quoted(c);
    strSQLStatement = QStringLiteral("SELECT %1 FROM %2Main ORDER BY %3")
                          .arg(select.join(QStringLiteral(", ")), mstrActiveTab, order);
    return true;
}

// Builds the statement for the duplicates node of Audio or Video by joining the view to the table
// of duplicate IDs, such as AudioMain with tmpAudioDublettenIDs. The archive is refused.
bool frmSpaltenauswahl::CreateDublettenStatement(QString &strSQLStatement, ErrPair &err)
{
    err.clear();
    strSQLStatement.clear();
    if (mstrActiveTab != QLatin1String("Audio") && mstrActiveTab != QLatin1String("Video"))
        return fail(err, 5, QStringLiteral("No duplicates node for ") + mstrActiveTab,
                    QStringLiteral("CreateSQLStatement"));
    QStringList columns = chosenColumns(false, err);
    if (err.lngErrNo != 0)
        return false;
    const QString order = sortClause(true, false, err);
    if (err.lngErrNo != 0)
        return false;
    // The list's columns with the capture date just before the medium.
    const QString medium = VirtualColumnName(QStringLiteral("Medium"), mstrActiveTab);
    const QString captured = VirtualColumnName(QStringLiteral("ErfasstAm"), mstrActiveTab);
    // Removed first so that the date appears once, even if the user chose it. ErfasstAm, Titel,
    // Medium, Album becomes Titel, Medium, Album and then Titel, ErfasstAm, Medium, Album.
    columns.removeAll(captured);
    if (!columns.contains(medium))
        columns << medium;
    // The medium has just been added if it was missing, so indexOf cannot return -1 here.
    columns.insert(columns.indexOf(medium), captured);
    const QString view = mstrActiveTab + QStringLiteral("Main");
    const QString work = QStringLiteral("tmp") + mstrActiveTab + QStringLiteral("DublettenIDs");
    // The ID is qualified with the view because the statement joins two tables, and a bare name
    // found in both would be ambiguous.
    QStringList select = {view + QStringLiteral(".ID")};
    for (const QString &c : std::as_const(columns))
        select << ColumnSql::quoted(c);
    strSQLStatement =
        QStringLiteral("SELECT %1 FROM %2 INNER JOIN %3 ON %2.ID = %3.IDTwice ORDER BY %4")
            .arg(select.join(QStringLiteral(", ")), view, work, order);
    return true;
}

// Saves the choice as a whole: rows, sort text and node statements all take effect, or the
// transaction is rolled back and the old sort text restored. The steps build on each other, so
// their order matters.
bool frmSpaltenauswahl::storeChoice(ErrPair &err)
{
    QSqlDatabase db = QSqlDatabase::database(g_conUserDB, false);
    // Read before anything is changed, because undo writes it back itself after the rollback.
    const QString oldSort = ColumnSql::sortSetting(mstrActiveTab, mstrActiveUsing);
    const auto dbFail = [&](const QSqlError &e) {
        DbError::fill(err, e, FormName, QStringLiteral("Sub"), QStringLiteral("cmdOK_Click"));
        return false;
    };
    if (QSqlError begun; !SqliteLayer::beginWrite(db, begun))
        return dbFail(begun);
    const auto undo = [&] {
        db.rollback();
        ColumnSql::setSortSetting(mstrActiveTab, mstrActiveUsing, oldSort);
        return false;
    };

    QSqlQuery q(db);
    // The comma runs dbFail before undo, so the error is recorded before the rollback can replace
    // it; the value returned is undo's false.
    if (!q.prepare(QStringLiteral("UPDATE tbl%1Cols SET %2 = ?, %3 = ? WHERE ID = ?")
                       .arg(mstrActiveTab, mstrOrderCol, mstrFlagCol)))
        return dbFail(q.lastError()), undo();
    // Numbers each list from 1 in its displayed order. With Titel and Album chosen and Genre
    // available, they get 1 and 2 with flag -1, and Genre gets 1 with flag 0. The repeated 1 does
    // no harm, as Init sorts by the flag first. The flag must be -1, the value chosenColumns looks
    // for.
    const auto write = [&](QListWidget *list, int flag) {
        for (int i = 0; i < list->count(); ++i) {
            q.bindValue(0, i + 1);
            q.bindValue(1, flag);
            q.bindValue(2, idOf(list->item(i)));
            if (!q.exec())
                return dbFail(q.lastError());
        }
        return true;
    };
    if (!write(lstSelectedCols, -1) || !write(lstAvailableCols, 0))
        return undo();
    // The argument is worked out first, so for print and export it still starts from the old
    // stored text and changes only its leading column.
    ColumnSql::setSortSetting(mstrActiveTab, mstrActiveUsing, GetSortOrderCol(false));

    // Only the list view has tree nodes to update. This has to follow the UPDATEs: the builders
    // read the column table through the same connection and so see the new rows before the commit.
    if (mstrActiveUsing == QLatin1String("Ansicht")) {
        QList<QPair<QString, QString>> nodes;
        QString statement;
        // Kept apart from err, so a statement that fails to build does not count as a failure to
        // save.
        ErrPair buildErr;
        // A statement that cannot be built leaves its node as it was.
        if (mstrActiveTab == QLatin1String("DVDArchiv")) {
            // The archive has two nodes with different column sets: this one without the extended
            // columns, the My DVDs node with them.
            if (CreateSQLStatement(statement, buildErr, false))
                nodes << qMakePair(QStringLiteral("DVDArchiv"), statement);
            if (CreateSQLStatement(statement, buildErr, true))
                nodes << qMakePair(QStringLiteral("DVDArchiv.MyDVDs"), statement);
        } else {
            if (CreateSQLStatement(statement, buildErr, false))
                nodes << qMakePair(mstrActiveTab, statement);
            if (CreateDublettenStatement(statement, buildErr))
                nodes << qMakePair(mstrActiveTab + QStringLiteral(".Dubletten"), statement);
        }
        for (const auto &[node, sql] : std::as_const(nodes)) {
            // Unlike a statement that cannot be built, a node that cannot be written takes the
            // whole save back, including the column rows.
            if (!SetNewTreeMedienNodeFilter(node, sql, QString(), err))
                return undo();
        }
    }
    if (!db.commit()) {
        dbFail(db.lastError());
        return undo();
    }
    return true;
}

void frmSpaltenauswahl::cmdOK_Click()
{
    if (lstSelectedCols->count() == 0) {
        Services::messages().show(
            GetString(493, QStringLiteral("Es muss min. eine Spalte zu den \"Gewählten Spalten\" "
                                          "hinzugefügt werden, bevor die Spaltenauswahl "
                                          "gespeichert werden kann.")),
            MessageService::Icon::Information, MessageService::Buttons::Ok,
            MessageService::defaultTitle(), this);
        return;
    }
    // Must happen before storeChoice, which takes the sort column from the tick; without one it
    // would store an empty sort text.
    if (GetSortOrderCol(false).isEmpty())
        tickOnly(lstSelectedCols->item(0));
    ErrPair err;
    if (!storeChoice(err)) {
        // The old layout stays whole; the dialog stays open.
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return;
    }
    Services::events().processEvents();
    accept();
}

void frmSpaltenauswahl::cmdAbbrechen_Click()
{
    reject();
}

// Any print function other than "Bericht" gets the Excel page, and any export function other than
// "HTML" likewise. Before Init the purpose is empty and the general page is returned.
QString frmSpaltenauswahl::helpPage() const
{
    if (mstrActiveUsing == QLatin1String("Druck"))
        return mstrActiveFunction == QLatin1String("Bericht")
                   ? QStringLiteral("Druck_Assistent_Bericht.html#Spaltenauswahl")
                   : QStringLiteral("Druck_Assistent_Excel.html#Spaltenauswahl");
    if (mstrActiveUsing == QLatin1String("Export"))
        return mstrActiveFunction == QLatin1String("HTML")
                   ? QStringLiteral("Export_Assistent_HTML.html#Spaltenauswahl")
                   : QStringLiteral("Export_Assistent_Excel.html#Spaltenauswahl");
    return QStringLiteral("Spaltenauswahl.html");
}

void frmSpaltenauswahl::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(helpPage(), FormName, QStringLiteral("Form_KeyUp"), this);
        event->accept();
        return;
    }
    // The other keys go to QDialog, which closes on Escape and presses the default button on
    // Enter.
    QDialog::keyPressEvent(event);
}
