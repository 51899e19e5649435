/*
 * A modal dialog shows the number blocks of one category in a list and one block's name and range
 * in fields beside it. prepare fixes the category and fills the list; choosing a row loads it
 * through NumberBlockWizzard into the global udtNumberBlock and from there into the fields, which
 * stay locked until Neu or Bearbeiten opens them. mintSettingID carries the mode between the
 * handlers: -1 turns the next save into an insert, another value into an update of that row.
 * Saving runs the other way, from the fields into udtNumberBlock, through the checks and on to the
 * table. Saving and deleting both end by reloading the list, which locks the fields again.
 */
#include "wizards/frmeinstellungennummernbloecke.h"

#include "app/windows/busywindow.h"
#include "common/boundedtext.h"
#include "controls/ctlorvane.h"
#include "controls/twips.h"
#include "platform/services.h"
#include "shared/apphelp.h"
#include "wizards/numberblockwizzard.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Serves as the object name and as the form name given to the help call, so both stay the same.
const QString FormName = QStringLiteral("frmEinstellungenNummernBlöcke");

// Hands the widget back with its concrete type, so creating, naming and assigning fit in one
// expression. The name is decoded as UTF-8, which keeps the umlaut in names such as cmdÜbernehmen.
template <typename T> T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

QPushButton *button(const char *name, const QString &caption, int widthTwips)
{
    auto *b = named(new QPushButton(caption), name);
    // Push buttons in a QDialog are auto-default, so without this Enter in a text field would
    // press one of them.
    b->setAutoDefault(false);
    b->setMinimumWidth(Twips::toPixels(widthTwips));
    return b;
}

void info(QWidget *owner, const QString &text)
{
    Services::messages().show(text, MessageService::Icon::Information, MessageService::Buttons::Ok,
                              MessageService::defaultTitle(), owner);
}

// A number as the field holds it: a numeric text becomes a whole number,
// halves to the even one; anything else stays -1 (not set).
qint32 numberOf(const QString &text)
{
    // Takes an optional sign, one decimal mark (point or comma) and blanks around: "12", " 12,5 "
    // and ",5" pass, while "1.000,5", "1e3" and an empty text do not. Being static, the pattern is
    // built only once.
    static const QRegularExpression numeric(
        QStringLiteral("^\\s*[-+]?(\\d+([.,]\\d*)?|[.,]\\d+)\\s*$"));
    if (!numeric.match(text).hasMatch())
        return -1;
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = t.toDouble(&ok);
    // The range is checked before the cast, because converting a double that does not fit into
    // qint32 is undefined.
    if (!ok || value > 2147483647.0 || value < -2147483648.0)
        return -1;
    // With the default rounding mode 2,5 becomes 2 and 3,5 becomes 4.
    return qint32(std::nearbyint(value));
}

} // namespace

// Builds the controls and connects them, but reads no blocks: until prepare has run, the list is
// empty and the category is not set.
frmEinstellungenNummernBloecke::frmEinstellungenNummernBloecke(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Nummernblöcke konfigurieren"));
    setModal(true);
    ctlOrvaneHeader = new ctlOrvane(this);
    ctlOrvaneHeader->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvaneHeader->setFormTitle(QStringLiteral("Nummernblöcke konfigurieren"));
    ctlOrvaneHeader->setFormDescription(
        QStringLiteral("Zeigt bereits konfigurierte Nummernblöcke an, und ermöglicht diese zu "
                       "bearbeiten oder weitere Nummernblöcke anzulegen."));
    ctlOrvaneHeader->setFormLogo32Px(QPixmap(QStringLiteral(":/shared/settings.png")));
    ctlOrvaneHeader->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));

    // Widgets created here without a parent get one from the layouts they are put into further
    // down.
    lblBlockOverview =
        named(new QLabel(QStringLiteral("Konfigurierte Nummernblöcke:")), "lblBlockOverview");
    lstNumberBlockOverview = named(new QListWidget, "lstNumberBlockOverview");
    lstNumberBlockOverview->setSelectionMode(QAbstractItemView::SingleSelection);
    lstNumberBlockOverview->setMinimumSize(Twips::toPixels(2850), Twips::toPixels(1425));
    fraBlockProperties =
        named(new QGroupBox(QStringLiteral("Eigenschaften:")), "fraBlockProperties");
    lblName = named(new QLabel(QStringLiteral("Name:"), fraBlockProperties), "lblName");
    txtName = named(new QLineEdit(fraBlockProperties), "txtName");
    BoundedText::limit(txtName, 50);
    lblVon = named(new QLabel(QStringLiteral("Von:"), fraBlockProperties), "lblVon");
    txtVon = named(new QLineEdit(fraBlockProperties), "txtVon");
    BoundedText::limit(txtVon, 5);
    txtVon->setFixedWidth(Twips::toPixels(645));
    lblBis = named(new QLabel(QStringLiteral("Bis:"), fraBlockProperties), "lblBis");
    txtBis = named(new QLineEdit(fraBlockProperties), "txtBis");
    BoundedText::limit(txtBis, 5);
    txtBis->setFixedWidth(Twips::toPixels(645));
    lblName->setBuddy(txtName);
    lblVon->setBuddy(txtVon);
    lblBis->setBuddy(txtBis);
    cmdÜbernehmen = button("cmdÜbernehmen", QStringLiteral("&Übernehmen"), 1185);
    cmdNumberBlockCreate = button("cmdNumberBlockCreate", QStringLiteral("Neu"), 825);
    cmdNumberBlockEdit = button("cmdNumberBlockEdit", QStringLiteral("Bearbeiten"), 1050);
    cmdNumberBlockDelete = button("cmdNumberBlockDelete", QStringLiteral("Löschen"), 825);
    cmdClose = button("cmdClose", QStringLiteral("&Schließen"), 1185);

    auto *grid = new QGridLayout(fraBlockProperties);
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(txtName, 0, 1, 1, 3);
    grid->addWidget(lblVon, 1, 0);
    grid->addWidget(txtVon, 1, 1);
    grid->addWidget(lblBis, 1, 2, Qt::AlignRight);
    grid->addWidget(txtBis, 1, 3);
    auto *apply = named(new QWidget(fraBlockProperties), "XPStyler01");
    auto *applyRow = new QHBoxLayout(apply);
    applyRow->setContentsMargins(0, 0, 0, 0);
    applyRow->addStretch();
    applyRow->addWidget(cmdÜbernehmen);
    grid->addWidget(apply, 2, 0, 1, 4);
    // Row 3 holds nothing and takes the spare height, so the fields stay together at the top of
    // the frame however tall the list is.
    grid->setRowStretch(3, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(lblBlockOverview);
    left->addWidget(lstNumberBlockOverview, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(fraBlockProperties, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdNumberBlockCreate);
    buttons->addWidget(cmdNumberBlockEdit);
    buttons->addWidget(cmdNumberBlockDelete);
    buttons->addStretch();
    buttons->addWidget(cmdClose);

    auto *body = headedFormBody(this, ctlOrvaneHeader, 90, 120, 90, 90, true);
    body->addLayout(top);
    body->addLayout(buttons);

    // No block is loaded yet, so there is nothing to change or delete. LoadConfiguredNumberBlocks
    // enables the two buttons as soon as the list has a row.
    EnableOrDisableEditFields(false);
    cmdNumberBlockEdit->setEnabled(false);
    cmdNumberBlockDelete->setEnabled(false);

    // itemClicked reports clicks by the user; selecting a row from code does not send it, so
    // LoadConfiguredNumberBlocks calls the handler itself.
    connect(lstNumberBlockOverview, &QListWidget::itemClicked, this,
            [this] { lstNumberBlockOverview_Click(); });
    connect(cmdNumberBlockCreate, &QPushButton::clicked, this,
            [this] { cmdNumberBlockCreate_Click(); });
    connect(cmdNumberBlockEdit, &QPushButton::clicked, this,
            [this] { cmdNumberBlockEdit_Click(); });
    connect(cmdNumberBlockDelete, &QPushButton::clicked, this,
            [this] { cmdNumberBlockDelete_Click(); });
    connect(cmdÜbernehmen, &QPushButton::clicked, this, [this] { cmdÜbernehmen_Click(); });
    // Closing asks nothing: entries that were not applied are dropped, while applied ones are
    // already written.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    AppWindows::localiseForm(this);
}

// Must run before the dialog is used. The text selects the rows when the list is read, and the
// code derived from it goes into Modul when a block is saved; GetNumberBlockNameList uses the same
// moduleCode, so a new block shows up in the list it was created from.
void frmEinstellungenNummernBloecke::prepare(const QString &strCallingModule)
{
    mstrCallingModule = strCallingModule;
    mbytModul = NumberBlockWizzard::moduleCode(strCallingModule);
    LoadConfiguredNumberBlocks();
}

void frmEinstellungenNummernBloecke::Init(const QString &strCallingModule)
{
    prepare(strCallingModule);
    // The result of exec is of no interest, since each change is written at the moment it is
    // applied or confirmed.
    exec();
}

// Rebuilds the list from the table and selects its first row. As the rows are sorted by
// Startnummer, the selection after a save is the block with the lowest start, not necessarily the
// one just saved.
void frmEinstellungenNummernBloecke::LoadConfiguredNumberBlocks()
{
    lstNumberBlockOverview->clear();
    NumberBlockWizzard blocks;
    QVector<NumberBlockName> list;
    blocks.GetNumberBlockNameList(mstrCallingModule, list);
    // The last element is an empty placeholder and is left out: two blocks arrive as three
    // elements and give two rows. After a failed query only the placeholder is there, and the list
    // stays empty.
    for (qsizetype i = 0; i + 1 < list.size(); ++i) {
        auto *item = new QListWidgetItem(list.at(i).text, lstNumberBlockOverview);
        // The ID travels with the row, so the handlers need not take it from the displayed text.
        item->setData(Qt::UserRole, list.at(i).id.toInt());
    }
    const bool any = lstNumberBlockOverview->count() > 0;
    if (any)
        lstNumberBlockOverview->setCurrentRow(0);
    cmdNumberBlockEdit->setEnabled(any);
    cmdNumberBlockDelete->setEnabled(any);
    // Brings the fields and mintSettingID in line with the new selection; with an empty list it
    // sets the ID to -1 and locks the fields.
    lstNumberBlockOverview_Click();
}

void frmEinstellungenNummernBloecke::lstNumberBlockOverview_Click()
{
    QListWidgetItem *item = lstNumberBlockOverview->currentItem();
    // In Qt an item can be current without being selected, for example after a Ctrl+click on the
    // selected row, so both states are tested.
    if (!item || !item->isSelected()) {
        mintSettingID = -1;
    } else {
        mintSettingID = qint16(item->data(Qt::UserRole).toInt());
        NumberBlockWizzard blocks;
        // LoadSetting resets udtNumberBlock first. If the row no longer exists, the fields
        // therefore show the defaults of NumberBlock and not the block viewed before.
        blocks.LoadSetting(mintSettingID);
        txtName->setText(udtNumberBlock.Name);
        txtVon->setText(QString::number(udtNumberBlock.Startnummer));
        txtBis->setText(QString::number(udtNumberBlock.Endnummer));
    }
    // Viewing a row locks the fields again, so clicking a row in the middle of an edit replaces
    // what was typed and ends the edit.
    EnableOrDisableEditFields(false);
}

// The apply button is switched together with the fields, so the user can save only after Neu or
// Bearbeiten.
void frmEinstellungenNummernBloecke::EnableOrDisableEditFields(bool enabled)
{
    // The casts give the braced list one element type; it could not be deduced from a mix of
    // QLineEdit and QPushButton pointers.
    for (QWidget *w : {static_cast<QWidget *>(txtName), static_cast<QWidget *>(txtVon),
                       static_cast<QWidget *>(txtBis), static_cast<QWidget *>(cmdÜbernehmen)})
        w->setEnabled(enabled);
}

void frmEinstellungenNummernBloecke::cmdNumberBlockCreate_Click()
{
    EnableOrDisableEditFields(true);
    txtName->clear();
    txtVon->clear();
    txtBis->clear();
    // Comes after the fields are enabled, because a disabled widget does not take the focus.
    txtName->setFocus();
    // Marks the entry as new, so that SaveSetting inserts a row. The row in the list stays
    // selected meanwhile.
    mintSettingID = -1;
}

// Only unlocks the fields. It loads nothing itself and relies on lstNumberBlockOverview_Click
// having filled them and set mintSettingID.
void frmEinstellungenNummernBloecke::cmdNumberBlockEdit_Click()
{
    QListWidgetItem *item = lstNumberBlockOverview->currentItem();
    if (!item || !item->isSelected()) {
        info(this, GetString(57213, QStringLiteral("Bitte wählen Sie zuerst einen bereits "
                                                   "konfigurierten Nummernblock, bevor Sie "
                                                   "\"Bearbeiten\" drücken.")));
        return;
    }
    EnableOrDisableEditFields(true);
}

void frmEinstellungenNummernBloecke::cmdNumberBlockDelete_Click()
{
    QListWidgetItem *item = lstNumberBlockOverview->currentItem();
    if (!item || !item->isSelected()) {
        info(this, GetString(57212, QStringLiteral("Bitte wählen Sie zuerst einen bereits "
                                                   "konfigurierten Nummernblock, bevor Sie "
                                                   "\"Löschen\" drücken.")));
        return;
    }
    // The row's text, name and range together, is set between two separately translated halves of
    // the question.
    const auto answer = Services::messages().show(
        GetString(57210, QStringLiteral("Wollen Sie den Nummernblock \"")) + item->text() +
            GetString(57211, QStringLiteral("\" wirklich löschen?")),
        MessageService::Icon::None, MessageService::Buttons::YesNo, MessageService::defaultTitle(),
        this);
    // Any answer other than Yes keeps the block.
    if (answer != MessageService::Answer::Yes)
        return;
    NumberBlockWizzard blocks;
    // The ID comes from the row and not from mintSettingID, which Neu sets to -1 while the row
    // remains selected.
    blocks.DeleteSetting(qint16(item->data(Qt::UserRole).toInt()));
    // Clearing the list destroys its items, so item must not be used after this call.
    LoadConfiguredNumberBlocks();
}

void frmEinstellungenNummernBloecke::cmdÜbernehmen_Click()
{
    SaveSettings();
}

// Fills the shared record first and then checks the record, not the fields. A failed check returns
// before anything is written and leaves the fields open with their text, so the user can correct
// it and apply again.
void frmEinstellungenNummernBloecke::SaveSettings()
{
    NumberBlockWizzard blocks;
    // Starts from a fresh record, so nothing of the block viewed last can remain in it.
    blocks.CleanUpGlobalUDT();
    udtNumberBlock.ID = mintSettingID;
    udtNumberBlock.Name = txtName->text();
    udtNumberBlock.Startnummer = numberOf(txtVon->text());
    udtNumberBlock.Endnummer = numberOf(txtBis->text());
    udtNumberBlock.Modul = mbytModul;
    if (udtNumberBlock.Name.isEmpty()) {
        info(this, GetString(57205, QStringLiteral("Der Name ist notwendig, um den Nummernblock "
                                                   "eindeutig identifizieren zu können.")) +
                       QStringLiteral("\n\n") +
                       GetString(57206, QStringLiteral("Bitte tragen Sie den Namen in das "
                                                       "entsprechende Feld ein.")));
        return;
    }
    // numberOf gives -1 for an empty or non-numeric field, so one test covers both cases.
    if (udtNumberBlock.Startnummer == -1 || udtNumberBlock.Endnummer == -1) {
        info(this, GetString(57207, QStringLiteral("Die Von- Bis- Felder sind notwendig, um dem "
                                                   "Nummernblock einen eindeutigen Zahlenbereich "
                                                   "zuzuweisen.")) +
                       QStringLiteral("\n\n") +
                       GetString(57208, QStringLiteral("Bitte tragen Sie in die entsprechenden "
                                                       "Felder einen numerischen Start- und "
                                                       "Endwert ein.")));
        return;
    }
    // Equal ends are refused as well: 5 to 5 is rejected, 5 to 6 is the smallest range from 5.
    if (udtNumberBlock.Startnummer >= udtNumberBlock.Endnummer) {
        info(this, GetString(57209, QStringLiteral("Das Bis-Feld muss immer (mindestens um einen "
                                                   "Zähler) grösser sein als das Von-Feld.")));
        return;
    }
    blocks.SaveSetting();
    // SaveSetting returns no result, so the reload is what shows the user the state of the table.
    LoadConfiguredNumberBlocks();
}

void frmEinstellungenNummernBloecke::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("Einstellungen_Nummernblöcke.html"), FormName,
                          QStringLiteral("Form_KeyUp"), this);
        return;
    }
    // Other keys go on to QDialog, which among other things closes the dialog on Escape.
    QDialog::keyPressEvent(event);
}
