/*
 * Edits a filter as a list of expressions, one per grid row, each made of optional brackets,
 * column, operator, compare value and link. The input line above the grid holds one expression at
 * a time: AddAusdruck writes it into a row and EditCurrentAusdruck loads a row back. The grid is
 * the source for both testing and saving, where CreateFilterString has the host turn it into a
 * filter string and XML. Column types, compare values, loading, testing and storing are requested
 * through signals. mintEditRow, mblnAusdruckExists and mblnFilterChanged carry the state that the
 * methods share.
 */
#include "tree/frmsearch.h"

#include "common/columnabstractionlayer.h"
#include "db/dbconnection.h"
#include "errlog/krondel.h"
#include "platform/services.h"
#include "shared/apphelp.h"
#include "shared/modtessaly.h"
#include "tree/filtergrid.h"
#include "tree/filterxml.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("frmSearch");

// Twips of the designed grid columns at 15 twips per pixel.
int px(int twips)
{
    // Integer division drops the fraction: 2130 gives 142, and 2150 gives 143.
    return twips / 15;
}

void pump()
{
    Services::events().processEvents();
}

} // namespace

// Builds the whole editor in order: actions, input line, grid, buttons, connections, then starting
// values. Menu and toolbar call the same methods for the commands they share, so a change in
// behaviour belongs in the method and not in one of the lambdas.
frmSearch::frmSearch(QWidget *parent) : QDialog(parent)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Filtereditor"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    auto addMenu = [&](const QString &name, const QString &title) {
        QMenu *m = menuBar->addMenu(title);
        m->setObjectName(name);
        return m;
    };
    // The name becomes the object name, by which action() finds the entry again, so it has to
    // differ from the toolbar keys: mnuEditAusdruckUp here, AusdruckUp there.
    auto addItem = [&](QMenu *menu, const QString &name, const QString &text, auto slot,
                       const QKeySequence &shortcut = {}) {
        QAction *a = menu->addAction(text);
        a->setObjectName(name);
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu *mnuFile = addMenu(QStringLiteral("mnuFile"), QStringLiteral("&Datei"));
    addItem(
        mnuFile, QStringLiteral("mnuFileDeleteFilter"), QStringLiteral("&Neuen Filter anlegen"),
        [this] { DeleteFilter(); }, QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFile->addSeparator();
    addItem(
        mnuFile, QStringLiteral("mnuFileSave"), QStringLiteral("Filter &speichern"),
        [this] { saveFilterCommand(false); }, QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFile->addSeparator();
    addItem(mnuFile, QStringLiteral("mnuFileClose"), QStringLiteral("&Beenden"),
            [this] { CheckUnsavedFilter(true); });
    QMenu *mnuEdit = addMenu(QStringLiteral("mnuEdit"), QStringLiteral("&Bearbeiten"));
    addItem(mnuEdit, QStringLiteral("mnuEditAddAusdruck"),
            QStringLiteral("Aktuellen Ausdruck &hinzufügen"), [this] { AddAusdruck(); });
    mnuEdit->addSeparator();
    addItem(mnuEdit, QStringLiteral("mnuEditDeleteAusdruck"),
            QStringLiteral("Selektierten Ausdruck &entfernen"),
            [this] { DeleteCurrentAusdruck(); });
    addItem(mnuEdit, QStringLiteral("mnuEditEditAusdruck"),
            QStringLiteral("Selektierten Ausdruck &bearbeiten"), [this] { EditCurrentAusdruck(); });
    mnuEdit->addSeparator();
    addItem(mnuEdit, QStringLiteral("mnuEditAusdruckDown"),
            QStringLiteral("Selektierten Ausdruck nach &unten verschieben"),
            [this] { MoveAusdruck(true); });
    addItem(mnuEdit, QStringLiteral("mnuEditAusdruckUp"),
            QStringLiteral("Selektierten Ausdruck nach &oben verschieben"),
            [this] { MoveAusdruck(false); });
    QMenu *mnuExtras = addMenu(QStringLiteral("mnuExtras"), QStringLiteral("E&xtras"));
    addItem(mnuExtras, QStringLiteral("mnuExtrasSetFilter"), QStringLiteral("Filter &testen"),
            [this] { SetFilter(); });
    addItem(mnuExtras, QStringLiteral("mnuExtrasResetFilter"), QStringLiteral("Filter &entfernen"),
            [this] { ResetFilter(); });
    mnuExtras->addSeparator();
    // Qt flips a checkable action before triggered is emitted, so the handler reads the state last
    // applied from the ticked property. With the values shown, a click finds ticked still true and
    // passes on false; setShowCompareValues then brings menu, button and property back together.
    QAction *compareMenu = addItem(
        mnuExtras, QStringLiteral("mnuExtrasShowCompareValues"),
        QStringLiteral("&Vergleichswerte anzeigen"), [this] {
            setShowCompareValues(
                !action(QStringLiteral("mnuExtrasShowCompareValues"))->property("ticked").toBool());
        });
    compareMenu->setCheckable(true);
    compareMenu->setChecked(true);
    // Has to agree with mblnShowCompareValues, which starts as true at the end of the constructor.
    compareMenu->setProperty("ticked", true);
    QMenu *mnuHelp = addMenu(QStringLiteral("mnuHelp"), QStringLiteral("&Hilfe"));
    addItem(mnuHelp, QStringLiteral("mnuHelpShow"),
            QStringLiteral("Hilfe zum Filtereditor &anzeigen"), [this] { showHelp(); });

    tlbMain = new QToolBar(this);
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    tlbMain->setIconSize(QSize(16, 16));
    auto addButton = [&](const QString &key, const QString &tip, QStyle::StandardPixmap icon,
                         auto slot) {
        QAction *a = tlbMain->addAction(style()->standardIcon(icon), tip);
        a->setObjectName(key);
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    addButton(QStringLiteral("Save"), QStringLiteral("Speichern"), QStyle::SP_DialogSaveButton,
              [this] { saveFilterCommand(false); });
    addButton(QStringLiteral("DeleteFilter"),
              QStringLiteral("Alle Kriterien löschen & neuen Filter anlegen"),
              QStyle::SP_FileDialogNewFolder, [this] { DeleteFilter(); });
    tlbMain->addSeparator();
    addButton(QStringLiteral("SetFilter"), QStringLiteral("Filter testen"),
              QStyle::SP_DialogApplyButton, [this] { SetFilter(); });
    addButton(QStringLiteral("ResetFilter"), QStringLiteral("Filter entfernen"),
              QStyle::SP_DialogResetButton, [this] { ResetFilter(); });
    tlbMain->addSeparator();
    QAction *compareButton = addButton(
        QStringLiteral("ShowCompareValues"), QStringLiteral("Vergleichswerte anzeigen"),
        QStyle::SP_FileDialogDetailedView, [this](bool checked) { setShowCompareValues(checked); });
    compareButton->setCheckable(true);
    compareButton->setChecked(true);
    tlbMain->addSeparator();
    addButton(QStringLiteral("AddAusdruck"), QStringLiteral("Aktuellen Ausdruck hinzufügen"),
              QStyle::SP_FileDialogStart, [this] { AddAusdruck(); });
    tlbMain->addSeparator();
    addButton(QStringLiteral("DeleteAusdruck"), QStringLiteral("Selektierten Ausdruck entfernen"),
              QStyle::SP_DialogDiscardButton, [this] { DeleteCurrentAusdruck(); });
    addButton(QStringLiteral("EditAusdruck"), QStringLiteral("Selektierten Ausdruck bearbeiten"),
              QStyle::SP_FileDialogContentsView, [this] { EditCurrentAusdruck(); });
    tlbMain->addSeparator();
    addButton(QStringLiteral("AusdruckDown"),
              QStringLiteral("Selektierten Ausdruck nach unten verschieben"), QStyle::SP_ArrowDown,
              [this] { MoveAusdruck(true); });
    addButton(QStringLiteral("AusdruckUp"),
              QStringLiteral("Selektierten Ausdruck nach oben verschieben"), QStyle::SP_ArrowUp,
              [this] { MoveAusdruck(false); });
    tlbMain->addSeparator();
    addButton(QStringLiteral("Hilfe"), QStringLiteral("Hilfe zum Filtereditor anzeigen"),
              QStyle::SP_DialogHelpButton, [this] { showHelp(); });

    auto *frmMain = new QGroupBox(QStringLiteral("Suchabfrage erstellen:"), this);
    frmMain->setObjectName(QStringLiteral("frmMain"));
    QFont boldFont = frmMain->font();
    boldFont.setBold(true);
    frmMain->setFont(boldFont);
    // The bold font of the group box is passed on to its children; this takes it off again, so
    // that only the title stays bold.
    auto plain = [&](QWidget *w) {
        QFont f = w->font();
        f.setBold(false);
        w->setFont(f);
    };
    auto label = [&](const QString &name, const QString &text) {
        auto *l = new QLabel(text, frmMain);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        plain(l);
        return l;
    };
    QLabel *lblSpalte = label(QStringLiteral("lblSpalte"), QStringLiteral("Spalte"));
    QLabel *lblOperator = label(QStringLiteral("lblOperator"), QStringLiteral("Operator"));
    QLabel *lblVergleichswert =
        label(QStringLiteral("lblVergleichswert"), QStringLiteral("Vergleichswert"));
    QLabel *lblVerknüpfen = label(QStringLiteral("lblVerknüpfen"), QStringLiteral("Verknüpfen"));
    const QString bracketTip =
        QStringLiteral("Verwenden Sie Klammern, und logische Konstrukte zu bilden");
    // The font weight of these two labels is the stored state: bold means the expression has that
    // bracket, plain means it has none.
    lblKlammerAuf = label(QStringLiteral("lblKlammerAuf"), QStringLiteral("("));
    lblKlammerZu = label(QStringLiteral("lblKlammerZu"), QStringLiteral(")"));
    for (QLabel *l : {lblKlammerAuf, lblKlammerZu}) {
        QFont f = l->font();
        f.setPointSize(12);
        l->setFont(f);
        l->setToolTip(bracketTip);
        // A label has no signal for a double click, so eventFilter picks it up.
        l->installEventFilter(this);
    }
    cboSpalte = new QComboBox(frmMain);
    cboSpalte->setObjectName(QStringLiteral("cboSpalte"));
    cboSpalte->setToolTip(
        QStringLiteral("Wählen Sie die Spalte, deren Wert Sie überprüfen wollen"));
    cboOperator = new QComboBox(frmMain);
    cboOperator->setObjectName(QStringLiteral("cboOperator"));
    cboOperator->setToolTip(QStringLiteral("Wählen Sie den Operator, mit dem Sie die selektierte "
                                           "Spalte mit dem Vergleichswert vergleichen wollen"));
    cboVergleichswert = new QComboBox(frmMain);
    cboVergleichswert->setObjectName(QStringLiteral("cboVergleichswert"));
    cboVergleichswert->setEditable(true);
    // Typed text must not become a list entry, since cboOperator_LostFocus takes a count of 0 to
    // mean that no values were loaded.
    cboVergleichswert->setInsertPolicy(QComboBox::NoInsert);
    cboVergleichswert->setToolTip(QStringLiteral("Geben Sie hier den Wert ein, oder wählen Sie "
                                                 "ihn aus der Liste aus, mit dem Sie die "
                                                 "selektierte Spalte vergleichen wollen"));
    cboUndOder = new QComboBox(frmMain);
    cboUndOder->setObjectName(QStringLiteral("cboUndOder"));
    cboUndOder->setToolTip(QStringLiteral("Wählen Sie hier die gewünschte Verknüpfung des letzten "
                                          "Abfrageausdruckes mit dem Aktuellen aus"));
    for (QComboBox *c : {cboSpalte, cboOperator, cboVergleichswert, cboUndOder}) {
        plain(c);
        c->installEventFilter(this);
    }
    cboSpalte->setMinimumWidth(px(2130));
    cboOperator->setMinimumWidth(px(1230));
    cboVergleichswert->setMinimumWidth(px(3660));
    cboUndOder->setMinimumWidth(px(960));

    flgFilter = new QTableWidget(1, FilterGrid::ColumnCount, frmMain);
    flgFilter->setObjectName(QStringLiteral("flgFilter"));
    plain(flgFilter);
    flgFilter->horizontalHeader()->hide();
    flgFilter->verticalHeader()->hide();
    flgFilter->setSelectionBehavior(QAbstractItemView::SelectRows);
    flgFilter->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows change only through the input line; a double click is then free to call
    // EditCurrentAusdruck.
    flgFilter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flgFilter->setMinimumHeight(px(2220));
    // AddAusdruck counts on one blank row in the empty grid, because it writes the first
    // expression into the last row without adding one.
    FilterGrid::setRows(flgFilter, {});

    auto *input = new QGridLayout;
    input->addWidget(lblSpalte, 0, 1);
    input->addWidget(lblOperator, 0, 2);
    input->addWidget(lblVergleichswert, 0, 3);
    input->addWidget(lblVerknüpfen, 0, 5);
    input->addWidget(lblKlammerAuf, 1, 0);
    input->addWidget(cboSpalte, 1, 1);
    input->addWidget(cboOperator, 1, 2);
    input->addWidget(cboVergleichswert, 1, 3);
    input->addWidget(lblKlammerZu, 1, 4);
    input->addWidget(cboUndOder, 1, 5);
    input->setColumnStretch(3, 1);
    auto *frameLayout = new QVBoxLayout(frmMain);
    frameLayout->addLayout(input);
    frameLayout->addWidget(flgFilter);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    cmdÜbernehmen = new QPushButton(QStringLiteral("&Übernehmen"), this);
    cmdÜbernehmen->setObjectName(QStringLiteral("cmdÜbernehmen"));
    for (QPushButton *b : {cmdOK, cmdAbbrechen, cmdÜbernehmen})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAbbrechen);
    buttons->addWidget(cmdÜbernehmen);

    auto *body = new QVBoxLayout(this);
    body->setMenuBar(menuBar);
    body->addWidget(tlbMain);
    body->addWidget(frmMain, 1);
    body->addLayout(buttons);
    body->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &frmSearch::cmdOK_Click);
    connect(cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdÜbernehmen, &QPushButton::clicked, this, [this] { saveFilterCommand(false); });
    connect(flgFilter, &QTableWidget::cellDoubleClicked, this, [this] { EditCurrentAusdruck(); });
    // Which direction a row can move depends on the row selected, so the move actions follow each
    // change of the current cell.
    connect(flgFilter, &QTableWidget::currentCellChanged, this, [this] { refreshMoveStates(); });
    // Runs at once on a choice, so the operators are ready before the box loses focus.
    connect(cboSpalte, &QComboBox::activated, this, [this] { cboSpalte_LostFocus(); });
    connect(cboOperator, &QComboBox::activated, this, [this] { cboOperator_LostFocus(); });
    connect(cboVergleichswert, &QComboBox::activated, this,
            [this] { cboVergleichswert->setToolTip(cboVergleichswert->currentText()); });

    // Load.
    modTessaly::LoadForm(this);
    cboUndOder->addItem(FilterXml::andWord());
    cboUndOder->addItem(FilterXml::orWord());
    cboUndOder->setCurrentIndex(0);
    // Twips for the columns in grid order, converted by px: 225 becomes 15 pixels and 3700 becomes
    // 246.
    const int widths[FilterGrid::ColumnCount] = {225, 2150, 1300, 3700, 225, 650, 0};
    for (int c = 0; c < FilterGrid::ColumnCount; ++c)
        flgFilter->setColumnWidth(c, px(widths[c]));
    // The numeric flag has to stay with its row, but it is not shown to the user.
    flgFilter->setColumnHidden(FilterGrid::IsNumeric, true);
    // -1 means that no row is being edited; any other value is the row AddAusdruck will overwrite.
    mintEditRow = -1;
    mblnShowCompareValues = true;
    EnableMoveAusdruck(false);
    pump();
}

// Searches the children of the dialog at any depth and returns null for an unknown name. A renamed
// action therefore also has to be renamed where it is looked up, for example in
// EnableMoveAusdruck.
QAction *frmSearch::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

void frmSearch::logError(const ErrPair &err, const QString &kind, const QString &procedure) const
{
    Krondel::logError(err.lngErrNo, err.strErrDescr, FormName, kind, procedure);
}

bool frmSearch::SetPossibleCols(const QStringList &a1_strPossibleCols, ErrPair &err)
{
    Q_UNUSED(err)
    cboSpalte->clear();
    // Each entry carries its 1-based position in the passed list, attached before the sort: from
    // Titel, Album the second entry, Album, moves to the top and keeps 2.
    for (int k = 0; k < a1_strPossibleCols.size(); ++k)
        cboSpalte->addItem(a1_strPossibleCols.at(k), k + 1);
    cboSpalte->model()->sort(0);
    cboSpalte->setCurrentIndex(-1);
    return true;
}

// Menu and toolbar both come here, which keeps the menu entry, the button and the flag alike.
// setChecked does not emit triggered, so the handlers are not called again.
void frmSearch::setShowCompareValues(bool value)
{
    mblnShowCompareValues = value;
    if (QAction *m = action(QStringLiteral("mnuExtrasShowCompareValues"))) {
        m->setChecked(value);
        m->setProperty("ticked", value);
    }
    if (QAction *b = action(QStringLiteral("ShowCompareValues")))
        b->setChecked(value);
}

// Has to run before the user saves, because saveFilterCommand passes the name and the create flag
// kept here to the host.
bool frmSearch::SetFilterValues(const QString &strFilterName, const QString &strFilterInXML,
                                bool blnCreateFilter, ErrPair &err)
{
    Q_UNUSED(err)
    mstrFilterName = strFilterName;
    mblnCreateFilter = blnCreateFilter;
    if (!blnCreateFilter) {
        QString xml = strFilterInXML;
        // The host is handed the grid to fill from the XML. Nothing here sets mblnFilterChanged,
        // so a filter that was only opened raises no question on closing.
        emit LoadFilterFromXML(xml, flgFilter);
        mblnAusdruckExists = true;
    }
    return true;
}

// Offers the operators that fit the column's type and records in mblnIsNumeric how its value is to
// be treated. AddAusdruck stores that flag with the row, so this has to have run for the selected
// column before an expression is added.
bool frmSearch::FillComboOperator(int intListIndex, ErrPair &err)
{
    Q_UNUSED(err)
    cboOperator->clear();
    if (intListIndex < 0)
        return true;
    int col = cboSpalte->itemData(intListIndex).toInt();
    int type = 0;
    bool boolean = false;
    // type and boolean are filled in by the receiver; unanswered they stay 0 and false, which
    // leads to the last branch with all ten operators.
    emit GetColDatatype(col, type, boolean);
    // The order matters: mid(0, 2) below picks = and <> for columns where greater and smaller are
    // not offered.
    const QStringList compare = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                 QStringLiteral("<="), QStringLiteral(">"),  QStringLiteral(">=")};
    const QStringList words = {
        GetString(477, QStringLiteral("enthält")), GetString(478, QStringLiteral("enthält nicht")),
        GetString(479, QStringLiteral("beginnt")), GetString(480, QStringLiteral("beginnt nicht"))};
    // With the database language EN the song length counts as numeric even when type 2 is reported
    // for it.
    const bool englishSongLength =
        g_strDBLanguage == QLatin1String("EN") &&
        cboSpalte->itemText(intListIndex) ==
            VirtualColumnName(QStringLiteral("Songlänge"), QStringLiteral("Audio"));
    if (type == 1 && boolean) {
        cboOperator->addItems(compare.mid(0, 2));
        mblnIsNumeric = true;
    } else if (type == 1 || (type == 2 && englishSongLength)) {
        cboOperator->addItems(compare);
        mblnIsNumeric = true;
    } else if (type == 2) {
        cboOperator->addItems(compare.mid(0, 2));
        cboOperator->addItems(words);
        mblnIsNumeric = false;
    } else {
        cboOperator->addItems(compare);
        cboOperator->addItems(words);
        mblnIsNumeric = false;
    }
    // Filling an empty combo box selects its first entry, so the selection is taken back and the
    // operator has to be chosen on purpose.
    cboOperator->setCurrentIndex(-1);
    return true;
}

// Operator and compare value both depend on the column, so both are reset. Emptying the value list
// also tells cboOperator_LostFocus to fetch new values.
void frmSearch::cboSpalte_LostFocus()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ErrPair ignored;
    FillComboOperator(cboSpalte->currentIndex(), ignored);
    pump();
    cboVergleichswert->clear();
    cboVergleichswert->setEditText(QString());
    QApplication::restoreOverrideCursor();
}

void frmSearch::cboOperator_LostFocus()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    pump();
    // A filled list belongs to the current column and is kept, together with the text beside it;
    // only an empty one is fetched.
    if (cboVergleichswert->count() == 0)
        GetVergleichswerte(cboSpalte->currentIndex());
    QApplication::restoreOverrideCursor();
}

void frmSearch::GetVergleichswerte(int intListIndex)
{
    // Kept for the case that no list is loaded, so that turning the compare values off does not
    // cost the user the text already typed.
    const QString remembered = cboVergleichswert->currentText();
    cboVergleichswert->clear();
    cboVergleichswert->setEditText(QString());
    if (intListIndex == -1 || !mblnShowCompareValues) {
        cboVergleichswert->setEditText(remembered);
        return;
    }
    QString name = cboSpalte->itemText(intListIndex);
    emit GetColVergleichswerte(name, cboVergleichswert);
    // Neither the first value nor the old text may remain as a preset; EditCurrentAusdruck
    // therefore sets its text after this call.
    cboVergleichswert->setCurrentIndex(-1);
    cboVergleichswert->setEditText(QString());
}

void frmSearch::toggleBracket(QLabel *label)
{
    QFont f = label->font();
    f.setBold(!f.bold());
    label->setFont(f);
}

// Turns the input line into a grid row, replacing the row under edit or appending a new one.
// Column and operator are required, while the compare value may be empty.
void frmSearch::AddAusdruck()
{
    if (cboSpalte->currentText().isEmpty()) {
        Services::messages().show(GetString(481, QStringLiteral("Sie haben noch keine Spalte "
                                                                "ausgewählt, die geprüft werden "
                                                                "soll.")),
                                  MessageService::Icon::Information, MessageService::Buttons::Ok,
                                  MessageService::defaultTitle(), this);
        return;
    }
    if (cboOperator->currentText().isEmpty()) {
        Services::messages().show(GetString(482, QStringLiteral("Sie haben noch keinen Operator "
                                                                "ausgewählt.")),
                                  MessageService::Icon::Information, MessageService::Buttons::Ok,
                                  MessageService::defaultTitle(), this);
        return;
    }
    mblnFilterChanged = true;
    int target;
    // Example without an edit: the empty grid has one blank row, so the first expression goes to
    // row 0. For the second, mblnAusdruckExists is true, the count grows to 2 and the target is
    // row 1.
    if (mintEditRow >= 0) {
        target = mintEditRow;
        mintEditRow = -1;
    } else {
        if (mblnAusdruckExists)
            flgFilter->setRowCount(flgFilter->rowCount() + 1);
        target = flgFilter->rowCount() - 1;
    }
    mblnAusdruckExists = true;
    pump();
    FilterRow r;
    r.KlammerAuf = lblKlammerAuf->font().bold() ? QStringLiteral("(") : QString();
    r.Spalte = cboSpalte->currentText();
    r.Operator = cboOperator->currentText();
    r.Vergleichswert = cboVergleichswert->currentText();
    r.KlammerZu = lblKlammerZu->font().bold() ? QStringLiteral(")") : QString();
    r.Verknüpfung = cboUndOder->currentText();
    // Stored as the words True and False, since the grid row holds text.
    r.IsNumeric = mblnIsNumeric ? QStringLiteral("True") : QStringLiteral("False");
    FilterGrid::setRow(flgFilter, target, r);
    ResetAusdruckInput();
}

// Brings the input line back to empty and ends any edit. cboUndOder is left alone, so the chosen
// link carries over to the next expression.
void frmSearch::ResetAusdruckInput()
{
    for (QLabel *l : {lblKlammerAuf, lblKlammerZu}) {
        QFont f = l->font();
        f.setBold(false);
        l->setFont(f);
    }
    cboSpalte->setCurrentIndex(-1);
    // setCurrentIndex(-1) does not emit activated, so operators and values have to be cleared
    // here.
    cboOperator->clear();
    cboVergleichswert->clear();
    cboVergleichswert->setEditText(QString());
    mintEditRow = -1;
    cboSpalte->setFocus();
}

// Loads a row into the input line and leaves it in the grid until AddAusdruck overwrites it. The
// order is fixed: the column decides the operators, and fetching the values can empty the text, so
// the compare value is filled in after both.
void frmSearch::EditCurrentAusdruck()
{
    if (!mblnAusdruckExists)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Without a current row, currentRow is -1 and the first row is taken.
    const int r = qMax(0, flgFilter->currentRow());
    const FilterRow row = FilterGrid::row(flgFilter, r);
    mintEditRow = r;
    QFont f = lblKlammerAuf->font();
    f.setBold(!row.KlammerAuf.isEmpty());
    lblKlammerAuf->setFont(f);
    const int col = cboSpalte->findText(row.Spalte, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (col < 0) {
        logError(ErrPair{380, QStringLiteral("Invalid property value")}, QStringLiteral("Sub"),
                 QStringLiteral("EditCurrentAusdruck"));
        QApplication::restoreOverrideCursor();
        return;
    }
    cboSpalte->setCurrentIndex(col);
    ErrPair ignored;
    FillComboOperator(col, ignored);
    const int op =
        cboOperator->findText(row.Operator, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // The stored operator must be among those offered for this column, compared by exact text.
    if (op < 0) {
        logError(ErrPair{380, QStringLiteral("Invalid property value")}, QStringLiteral("Sub"),
                 QStringLiteral("EditCurrentAusdruck"));
        QApplication::restoreOverrideCursor();
        return;
    }
    cboOperator->setCurrentIndex(op);
    GetVergleichswerte(col);
    cboVergleichswert->setEditText(row.Vergleichswert);
    QFont z = lblKlammerZu->font();
    z.setBold(!row.KlammerZu.isEmpty());
    lblKlammerZu->setFont(z);
    // Unlike column and operator, the link is matched without regard to case, and an unknown one
    // leaves the present choice standing.
    const int link = cboUndOder->findText(row.Verknüpfung, Qt::MatchFixedString);
    if (link >= 0)
        cboUndOder->setCurrentIndex(link);
    QApplication::restoreOverrideCursor();
}

// Does more than ask: it also tells the user to finish the edit. Deleting or moving rows has to
// wait, because mintEditRow is a plain row number and could point at a different expression
// afterwards.
bool frmSearch::IsAusdruckInEdit()
{
    if (mintEditRow < 0)
        return false;
    Services::messages().show(
        GetString(486, QStringLiteral("Es wird gerade ein Ausdruck bearbeitet.")) +
            QStringLiteral("\n\n") +
            GetString(487, QStringLiteral("Bitte übernehmen Sie die Änderungen bevor Sie "
                                          "fortfahren.")),
        MessageService::Icon::Information, MessageService::Buttons::Ok,
        MessageService::defaultTitle(), this);
    return true;
}

void frmSearch::DeleteCurrentAusdruck()
{
    if (IsAusdruckInEdit())
        return;
    mblnFilterChanged = true;
    // The last row is blanked instead of removed, which keeps the one row that AddAusdruck
    // expects.
    if (flgFilter->rowCount() == 1) {
        FilterGrid::setRow(flgFilter, 0, FilterRow{});
        mblnAusdruckExists = false;
    } else {
        flgFilter->removeRow(qMax(0, flgFilter->currentRow()));
    }
}

void frmSearch::MoveAusdruck(bool blnDown)
{
    if (IsAusdruckInEdit())
        return;
    const int s = flgFilter->currentRow();
    const int target = blnDown ? s + 1 : s - 1;
    if (s < 0 || target < 0 || target >= flgFilter->rowCount()) {
        logError(ErrPair{381, QStringLiteral("Subscript out of range")}, QStringLiteral("Sub"),
                 QStringLiteral("MoveAusdruck"));
        return;
    }
    const FilterRow moving = FilterGrid::row(flgFilter, s);
    flgFilter->removeRow(s);
    // target still fits after the removal. With rows A, B, C, moving A down removes row 0 and
    // inserts at 1, giving B, A, C; moving C up removes row 2 and inserts at 1, giving A, C, B.
    flgFilter->insertRow(target);
    pump();
    FilterGrid::setRow(flgFilter, target, moving);
    // Selects the moved row, so repeated clicks carry the same expression further.
    flgFilter->setCurrentCell(target, FilterGrid::Spalte);
    // Called directly as well, since currentCellChanged is emitted only when the current cell
    // really changes.
    refreshMoveStates();
}

void frmSearch::EnableMoveAusdruck(bool blnEnabled)
{
    for (const char *name :
         {"AusdruckDown", "AusdruckUp", "mnuEditAusdruckDown", "mnuEditAusdruckUp"}) {
        if (QAction *a = action(QString::fromLatin1(name)))
            a->setEnabled(blnEnabled);
    }
}

void frmSearch::refreshMoveStates()
{
    if (flgFilter->rowCount() < 2) {
        EnableMoveAusdruck(false);
        return;
    }
    EnableMoveAusdruck(true);
    const int s = flgFilter->currentRow();
    // Of two rows, the first can only go down and the last only up. With no current row, -1, the
    // upward direction is off too.
    if (s <= 0) {
        action(QStringLiteral("AusdruckUp"))->setEnabled(false);
        action(QStringLiteral("mnuEditAusdruckUp"))->setEnabled(false);
    } else if (s == flgFilter->rowCount() - 1) {
        action(QStringLiteral("AusdruckDown"))->setEnabled(false);
        action(QStringLiteral("mnuEditAusdruckDown"))->setEnabled(false);
    }
}

// Returns true in two cases that callers must keep apart: a finished filter, or no expression at
// all with both strings empty. saveFilterCommand therefore tests for an empty filter.
bool frmSearch::CreateFilterString(QString &strFilter, QString &strFilterInXML, ErrPair &err)
{
    strFilter.clear();
    strFilterInXML.clear();
    if (!mblnAusdruckExists)
        return true;
    bool ok = false;
    // ok starts as false, so a conversion that nobody carries out counts as failed.
    emit CreateFilterStringAndXMLFromGrid(flgFilter, strFilter, strFilterInXML, ok);
    if (!ok) {
        err.lngErrNo = 13;
        err.strErrDescr =
            Krondel::errorText(QStringLiteral("Type mismatch"), QStringLiteral("frmSearch"),
                               QStringLiteral("Function"), QStringLiteral("CreateFilterString"));
        return false;
    }
    return true;
}

void frmSearch::SetFilter()
{
    // Without a line there is nothing to test; the view would otherwise keep
    // showing the result of an earlier test.
    if (FilterGrid::rows(flgFilter).isEmpty()) {
        Services::messages().show(GetString(9184, QStringLiteral("Sie haben noch keine "
                                                                 "Filterzeile angelegt, die "
                                                                 "getestet werden könnte.")),
                                  MessageService::Icon::Information, MessageService::Buttons::Ok,
                                  MessageService::defaultTitle(), this);
        return;
    }
    // Qt stacks override cursors, so each way out from here on has to restore this one exactly
    // once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    pump();
    QString filter;
    QString xml;
    ErrPair err;
    if (!CreateFilterString(filter, xml, err)) {
        logError(err, QStringLiteral("Sub"), QStringLiteral("SetFilter"));
        QApplication::restoreOverrideCursor();
        return;
    }
    bool activate = true;
    emit ProbeTestFilter(filter, xml, activate);
    QApplication::restoreOverrideCursor();
}

// Sends empty strings with activate false; the grid and its expressions stay as they are.
void frmSearch::ResetFilter()
{
    QString filter;
    QString xml;
    bool activate = false;
    emit ProbeTestFilter(filter, xml, activate);
}

// Common path for menu, toolbar, Übernehmen, OK and the question about unsaved work. True is
// returned only when the host has reported the filter as stored through saved.
bool frmSearch::saveFilterCommand(bool blnUnloadForm)
{
    QString filter;
    QString xml;
    ErrPair err;
    if (!CreateFilterString(filter, xml, err)) {
        logError(err, QStringLiteral("Function"), QStringLiteral("SaveFilter"));
        return false;
    }
    if (filter.isEmpty()) {
        Services::messages().show(GetString(483, QStringLiteral("Sie haben noch keinen Filter "
                                                                "angelegt, den Sie speichern "
                                                                "könnten.")),
                                  MessageService::Icon::Information, MessageService::Buttons::Ok,
                                  MessageService::defaultTitle(), this);
        return false;
    }
    bool saved = false;
    emit SaveFilter(filter, xml, mstrFilterName, mblnCreateFilter, saved);
    if (saved)
        mblnFilterChanged = false;
    pump();
    Q_UNUSED(blnUnloadForm)
    // OK closes the editor only once the filter is stored; a cancelled save
    // dialog keeps the work open.
    return saved;
}

void frmSearch::cmdOK_Click()
{
    if (saveFilterCommand(true))
        accept();
}

// Asks only while mblnFilterChanged is set. With blnUnloadForm the dialog is closed afterwards;
// without it, as in DeleteFilter, the caller carries on with the editor open.
void frmSearch::CheckUnsavedFilter(bool blnUnloadForm)
{
    if (mblnFilterChanged) {
        mblnFilterChanged = false;
        const auto answer = Services::messages().show(
            GetString(484, QStringLiteral("Sie haben Ihren aktuellen Filter noch nicht "
                                          "gespeichert!")) +
                QLatin1Char('\n') + GetString(485, QStringLiteral("Wollen Sie dies nun tun?")),
            MessageService::Icon::None, MessageService::Buttons::YesNo,
            MessageService::defaultTitle(), this);
        if (answer == MessageService::Answer::Yes)
            saveFilterCommand(blnUnloadForm);
    }
    if (blnUnloadForm) {
        // Tells closeEvent that the question has been dealt with, so it lets the dialog close.
        m_closingChecked = true;
        reject();
    }
}

void frmSearch::DeleteFilter()
{
    // Comes first, because saving still needs the old name, create flag and rows that are reset
    // below.
    CheckUnsavedFilter(false);
    mstrFilterName.clear();
    mblnCreateFilter = true;
    FilterGrid::setRows(flgFilter, {});
    mblnAusdruckExists = false;
    ResetAusdruckInput();
}

void frmSearch::showHelp()
{
    AppHelp::openPage(QStringLiteral("Filter_Editor.html"), FormName, QStringLiteral("Form_KeyUp"),
                      this);
}

void frmSearch::closeEvent(QCloseEvent *event)
{
    // The close box asks about unsaved work; Cancel and OK do not.
    if (!m_closingChecked) {
        // The close request is held back, and CheckUnsavedFilter ends the dialog by reject
        // instead.
        event->ignore();
        CheckUnsavedFilter(true);
        return;
    }
    QDialog::closeEvent(event);
}

void frmSearch::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        showHelp();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

bool frmSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == lblKlammerAuf || watched == lblKlammerZu)) {
        // The cast holds because the condition above admits only the two bracket labels. Returning
        // true ends the handling of the double click here.
        toggleBracket(static_cast<QLabel *>(watched));
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        if (watched == cboSpalte)
            cboSpalte_LostFocus();
        else if (watched == cboOperator)
            cboOperator_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}
