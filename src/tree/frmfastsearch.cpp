/*
 * Runs a modal quick-search dialog that leaves the searching itself to its host. SetPossibleCols
 * has to run before the dialog is shown, since it fills the column list and names the category
 * whose remembered settings are loaded. From then on CheckColDatatype asks the host for the type
 * of the chosen column, and cmdSearch_Click turns the state of the widgets into the arguments of
 * the Search signal. When the dialog ends, done writes the settings back to the same globals they
 * were read from.
 */
#include "tree/frmfastsearch.h"

#include "controls/ctlorvane.h"
#include "platform/services.h"
#include "settings/modglobalsettings.h"
#include "shared/apphelp.h"
#include "shared/modtessaly.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("frmFastSearch");

// Points at the three globals of one category, so loading and storing share a single mapping. The
// column is kept as its visible text, the compare choice as an index into cboVergleichen, and the
// result mode as 1 for jumping or 2 for the list.
struct Memory
{
    QString *col;
    qint32 *compare;
    qint32 *resultMode;
};

// The remembered settings of a category (exact key), or none.
bool memoryOf(const QString &module, Memory &m)
{
    // An unknown key returns false and leaves m unset, so a caller may dereference the pointers
    // only after true.
    if (module == QLatin1String("Audio"))
        m = {&g_strAudioFastSearchCol, &g_lngAudioFastSearchCompare,
             &g_lngAudioFastSearchResultMode};
    else if (module == QLatin1String("Video"))
        m = {&g_strVideoFastSearchCol, &g_lngVideoFastSearchCompare,
             &g_lngVideoFastSearchResultMode};
    else if (module == QLatin1String("Cover"))
        m = {&g_strCoverFastSearchCol, &g_lngCoverFastSearchCompare,
             &g_lngCoverFastSearchResultMode};
    else if (module == QLatin1String("DVDArchiv"))
        m = {&g_strDVDArchivFastSearchCol, &g_lngDVDArchivFastSearchCompare,
             &g_lngDVDArchivFastSearchResultMode};
    else
        return false;
    return true;
}

} // namespace

frmFastSearch::frmFastSearch(QWidget *parent) : QDialog(parent)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Suche"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    ctlOrvane_ = new ctlOrvane(this);
    ctlOrvane_->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane_->setFormLogo32Px(
        style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
    ctlOrvane_->setFormTitle(QStringLiteral("Suche"));
    ctlOrvane_->setFormDescription(QStringLiteral("Schnell nach gewünschten Daten suchen und die "
                                                  "Ergebnisse direkt anzeigen oder als Liste "
                                                  "darstellen."));

    auto *lblSuchenNach = new QLabel(QStringLiteral("Suchen nach:"), this);
    lblSuchenNach->setObjectName(QStringLiteral("lblSuchenNach"));
    txtSuchenNach = new QLineEdit(this);
    txtSuchenNach->setObjectName(QStringLiteral("txtSuchenNach"));
    auto *lblSuchenIn = new QLabel(QStringLiteral("Suchen in:"), this);
    lblSuchenIn->setObjectName(QStringLiteral("lblSuchenIn"));
    cboSuchenIn = new QComboBox(this);
    cboSuchenIn->setObjectName(QStringLiteral("cboSuchenIn"));
    // Leaving the list also reaches CheckColDatatype, through eventFilter.
    cboSuchenIn->installEventFilter(this);
    auto *lblVergleichen = new QLabel(QStringLiteral("Vergleichen:"), this);
    lblVergleichen->setObjectName(QStringLiteral("lblVergleichen"));
    cboVergleichen = new QComboBox(this);
    cboVergleichen->setObjectName(QStringLiteral("cboVergleichen"));
    cboVergleichen->setToolTip(QStringLiteral("Bei numerischen Spalten ist nur ein Vergleich der "
                                              "ganzen Spalte möglich"));
    auto *fraAnzeigeart = new QGroupBox(QStringLiteral("Anzeigeart:"), this);
    fraAnzeigeart->setObjectName(QStringLiteral("fraAnzeigeart"));
    optJump = new QRadioButton(QStringLiteral("Zu gefundenem Ergebnis springen"), fraAnzeigeart);
    optJump->setObjectName(QStringLiteral("optJump"));
    optFilter = new QRadioButton(QStringLiteral("Gefundene Ergebnisse als Listenansicht anzeigen"),
                                 fraAnzeigeart);
    optFilter->setObjectName(QStringLiteral("optFilter"));
    auto *frameLayout = new QVBoxLayout(fraAnzeigeart);
    frameLayout->addWidget(optJump);
    frameLayout->addWidget(optFilter);
    cmdSearch = new QPushButton(QStringLiteral("&Suchen"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    // With autoDefault off, neither button claims Enter for itself, and the key arrives in
    // keyPressEvent.
    cmdSearch->setAutoDefault(false);
    cmdAbbrechen->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(lblSuchenNach, 0, 0);
    grid->addWidget(txtSuchenNach, 0, 1);
    grid->addWidget(cmdSearch, 0, 2);
    grid->addWidget(cmdAbbrechen, 1, 2);
    grid->addWidget(lblSuchenIn, 1, 0);
    grid->addWidget(cboSuchenIn, 1, 1);
    grid->addWidget(lblVergleichen, 2, 0);
    grid->addWidget(cboVergleichen, 2, 1);
    grid->addWidget(fraAnzeigeart, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    txtSuchenNach->setMinimumWidth(220);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(ctlOrvane_);
    auto *inner = new QWidget(this);
    inner->setLayout(grid);
    outer->addWidget(inner);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(txtSuchenNach, &QLineEdit::textChanged, this,
            [this](const QString &text) { cmdSearch->setEnabled(!text.isEmpty()); });
    connect(cmdSearch, &QPushButton::clicked, this, &frmFastSearch::cmdSearch_Click);
    // activated reports choices made by the user, not setCurrentIndex, so SetPossibleCols has to
    // call CheckColDatatype itself.
    connect(cboSuchenIn, &QComboBox::activated, this, [this] {
        bool numeric = false;
        CheckColDatatype(numeric);
    });
    connect(cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    // Load.
    modTessaly::LoadForm(this);
    // textChanged has not fired yet for the empty field, so the starting state is set by hand.
    cmdSearch->setEnabled(false);
    optJump->setChecked(true);
    // The item data 0, 1 and 2 is what Search receives as compare mode. The list is not sorted, so
    // index and data agree, and CheckColDatatype can pick the whole-field entry by index 1.
    cboVergleichen->addItem(GetString(234, QStringLiteral("Teil des Feldinhaltes")), 0);
    cboVergleichen->addItem(GetString(235, QStringLiteral("Ganzes Feld")), 1);
    cboVergleichen->addItem(GetString(236, QStringLiteral("Anfang des Feldinhaltes")), 2);
    cboVergleichen->setCurrentIndex(0);
}

bool frmFastSearch::SetPossibleCols(const QStringList &a1_strPossibleCols, const QString &,
                                    const QString &strCallingModule, ErrPair &err)
{
    Q_UNUSED(err)
    mstrCallingModule = strCallingModule;
    cboSuchenIn->clear();
    // The number is attached before sorting and travels with its entry: from Titel, Album the list
    // becomes Album with 2, Titel with 1. Readers must therefore use the item data and not the
    // row.
    for (int i = 0; i < a1_strPossibleCols.size(); ++i)
        cboSuchenIn->addItem(a1_strPossibleCols.at(i), i + 1);
    cboSuchenIn->model()->sort(0);
    Memory m;
    if (memoryOf(mstrCallingModule, m)) {
        const int found =
            cboSuchenIn->findText(*m.col, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        // A remembered column that is not offered: the first entry.
        cboSuchenIn->setCurrentIndex(found >= 0 ? found : 0);
        // A stored index outside the list is ignored, which keeps the entry selected so far.
        if (*m.compare >= 0 && *m.compare < cboVergleichen->count())
            cboVergleichen->setCurrentIndex(*m.compare);
        if (*m.resultMode == 2)
            optFilter->setChecked(true);
        else
            optJump->setChecked(true);
    }
    // Comes after the restore, so that a numeric column overrides the remembered compare choice.
    bool numeric = false;
    CheckColDatatype(numeric);
    return true;
}

// Sets blnIsNumeric only to true and otherwise leaves it alone, so callers start with false.
void frmFastSearch::CheckColDatatype(bool &blnIsNumeric)
{
    int col = cboSuchenIn->currentData().toInt();
    int type = 0;
    // The host answers by writing into type, which needs a direct connection. If nobody answers,
    // type stays 0 and the column counts as not numeric.
    emit GetColDatatype(col, type);
    if (type == 1) {
        cboVergleichen->setCurrentIndex(1);
        blnIsNumeric = true;
    }
}

void frmFastSearch::cmdSearch_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Services::events().processEvents();
    bool numeric = false;
    CheckColDatatype(numeric);
    quint8 result = optJump->isChecked() ? 1 : 2;
    int col = cboSuchenIn->currentData().toInt();
    // Mode 3 lies outside the list's 0 to 2 and marks a numeric column: with the third compare
    // entry chosen, a text column sends 2, while a numeric one sends 3.
    quint8 mode = numeric ? 3 : quint8(cboVergleichen->currentData().toInt());
    QString text = txtSuchenNach->text();
    emit Search(text, col, mode, result);
    // Only the list view closes the dialog; after a jump it stays open for the next search.
    if (result == 2)
        accept();
    QApplication::restoreOverrideCursor();
    Services::events().processEvents();
}

// Mirror of the restore in SetPossibleCols; a category without an entry in memoryOf stores
// nothing.
void frmFastSearch::rememberSettings()
{
    Memory m;
    if (!memoryOf(mstrCallingModule, m))
        return;
    *m.col = cboSuchenIn->currentText();
    *m.compare = cboVergleichen->currentIndex();
    *m.resultMode = optJump->isChecked() ? 1 : 2;
}

// accept and reject both end here, so a cancelled dialog remembers its settings too.
void frmFastSearch::done(int result)
{
    rememberSettings();
    QDialog::done(result);
}

void frmFastSearch::keyPressEvent(QKeyEvent *event)
{
    // Enter searches, also while the button is disabled.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdSearch_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmFastSearch::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("Suche.html"), FormName, QStringLiteral("Form_KeyUp"),
                          this);
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void frmFastSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtSuchenNach->setFocus();
}

// Only observes the focus change; the event is still passed on, so the combo box handles it as
// usual.
bool frmFastSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cboSuchenIn && event->type() == QEvent::FocusOut) {
        bool numeric = false;
        CheckColDatatype(numeric);
    }
    return QDialog::eventFilter(watched, event);
}
