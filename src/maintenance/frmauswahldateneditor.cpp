#include "maintenance/frmauswahldateneditor.h"

#include "app/windows/busywindow.h"
#include "common/boundedtext.h"
#include "common/directreads.h"
#include "common/utilities.h"
#include "controls/ctlorvane.h"
#include "maintenance/frmauswahldateneditorfilterupdater.h"
#include "platform/services.h"
#include "shared/apphelp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("frmAuswahldatenEditor");
QPointer<frmAuswahldatenEditor> s_loaded;

QString text27()
{
    return GetString(27, QStringLiteral("Selektieren Sie den Eintrag, den Sie verändern wollen"));
}
QString text28()
{
    return GetString(28, QStringLiteral("Neuer Zieleintrag für mit dem selektierten Eintrag "
                                        "verbundene Daten"));
}

void info(const QString &text, QWidget *parent)
{
    Services::messages().show(text, MessageService::Icon::Information, MessageService::Buttons::Ok,
                              MessageService::defaultTitle(), parent);
}

bool sharedByBoth(const QString &realTable)
{
    ErrPair err;
    QList<AuswahlListe> audio, video;
    if (!AuswahlListen::readCatalogue(QStringLiteral("Audio"), audio, err) ||
        !AuswahlListen::readCatalogue(QStringLiteral("Video"), video, err))
        return false;
    const auto has = [&realTable](const QList<AuswahlListe> &lists) {
        for (const AuswahlListe &l : lists) {
            if (l.RealTableName.compare(realTable, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    return has(audio) && has(video);
}

} // namespace

frmAuswahldatenEditor::frmAuswahldatenEditor(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Auswahldateneditor"));
    setModal(true);

    ctlOrvane = new ::ctlOrvane(this);
    ctlOrvane->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane->setFormTitle(QStringLiteral("Auswahldateneditor"));
    ctlOrvane->setFormDescription(QStringLiteral(
        "Hier können Sie Ihre Auswahldaten umbenennen, bzw. löschen. Hierzu wählen Sie eine "
        "Auswahlliste und anschließend einen der Einträge, um eine der Aktionen auf diesem "
        "auszuführen."));
    ctlOrvane->setFormLogo32Px(
        style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    ctlOrvane->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));

    lblAuswahlliste = new QLabel(QStringLiteral("Auswahlliste wählen:"), this);
    lblAuswahlliste->setObjectName(QStringLiteral("lblAuswahlliste"));
    cboAuswahlliste = new QComboBox(this);
    cboAuswahlliste->setObjectName(QStringLiteral("cboAuswahlliste"));
    cboAuswahlliste->setToolTip(QStringLiteral(
        "Wählen Sie einen Eintrag aus der Liste, dessen Elemente Sie bearbeiten wollen"));
    lblAuswahlliste->setBuddy(cboAuswahlliste);
    lblAuswahldaten = new QLabel(QStringLiteral("Auswahllisteneintrag wählen:"), this);
    lblAuswahldaten->setObjectName(QStringLiteral("lblAuswahldaten"));
    lstAuswahldaten = new QListWidget(this);
    lstAuswahldaten->setObjectName(QStringLiteral("lstAuswahldaten"));
    lstAuswahldaten->setToolTip(
        QStringLiteral("Selektieren Sie den Eintrag, den Sie verändern wollen"));
    lblAuswahldaten->setBuddy(lstAuswahldaten);

    fraAktionen = new QGroupBox(QStringLiteral("Aktionen:"), this);
    fraAktionen->setObjectName(QStringLiteral("fraAktionen"));
    optRename =
        new QRadioButton(QStringLiteral("Aktuell gewählten Eintrag umbenennen"), fraAktionen);
    optRename->setObjectName(QStringLiteral("optRename"));
    optRename->setChecked(true);
    optRelinkOrDelete = new QRadioButton(
        QStringLiteral("Aktuell gewählten Eintrag neu verknüpfen und/ oder löschen"), fraAktionen);
    optRelinkOrDelete->setObjectName(QStringLiteral("optRelinkOrDelete"));
    auto *modes = new QVBoxLayout(fraAktionen);
    modes->addWidget(optRename);
    modes->addWidget(optRelinkOrDelete);

    fraRename = new QGroupBox(QStringLiteral("Umbennennen:"), this);
    fraRename->setObjectName(QStringLiteral("fraRename"));
    lblRename = new QLabel(QStringLiteral("Neuer Wert:"), fraRename);
    lblRename->setObjectName(QStringLiteral("lblRename"));
    txtRename = new QLineEdit(fraRename);
    txtRename->setObjectName(QStringLiteral("txtRename"));
    BoundedText::limit(txtRename, 255);
    txtRename->setToolTip(QStringLiteral("Neuer Text für den selektierten Eintrag"));
    lblRename->setBuddy(txtRename);
    auto *rename = new QVBoxLayout(fraRename);
    rename->addWidget(lblRename);
    rename->addWidget(txtRename);

    fraRelink = new QGroupBox(QStringLiteral("Neuverknüpfung/ Löschen:"), this);
    fraRelink->setObjectName(QStringLiteral("fraRelink"));
    lblRelink = new QLabel(
        QStringLiteral("Neue Auswahl für alle mit aktuellem Eintrag verbundenen Datensätze:"),
        fraRelink);
    lblRelink->setObjectName(QStringLiteral("lblRelink"));
    lblRelink->setWordWrap(true);
    cboRelink = new QComboBox(fraRelink);
    cboRelink->setObjectName(QStringLiteral("cboRelink"));
    cboRelink->setToolTip(text28());
    lblRelink->setBuddy(cboRelink);
    chkDelete = new QCheckBox(QStringLiteral("Löschen des ausgewählten Eintrages"), fraRelink);
    chkDelete->setObjectName(QStringLiteral("chkDelete"));
    auto *relink = new QVBoxLayout(fraRelink);
    relink->addWidget(lblRelink);
    relink->addWidget(cboRelink);
    relink->addWidget(chkDelete);

    chkFilterUpdater = new QCheckBox(QStringLiteral("Filter automatisch anpassen"), this);
    chkFilterUpdater->setObjectName(QStringLiteral("chkFilterUpdater"));
    chkFilterUpdater->setChecked(true);

    cmdAusfuehren = new QPushButton(QStringLiteral("Aktion aus&führen"), this);
    cmdAusfuehren->setObjectName(QStringLiteral("cmdAusführen"));
    cmdAusfuehren->setToolTip(QStringLiteral(
        "Gewünschte Aktionen ausführen !!!Rückgängig ist hier nicht mehr möglich!!!"));
    cmdAusfuehren->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("&Schließen"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    lblAttention = new QLabel(
        QStringLiteral("Änderungen an den Auswahldaten wirken sich auf alle damit verknüpften "
                       "Datensätze aus.\\nÄnderungen können nicht mehr rückgängig gemacht "
                       "werden!!!"),
        this);
    lblAttention->setObjectName(QStringLiteral("lblAttention"));
    QPalette red = lblAttention->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblAttention->setPalette(red);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(ctlOrvane);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(lblAuswahlliste);
    left->addWidget(cboAuswahlliste);
    left->addWidget(lblAuswahldaten);
    left->addWidget(lstAuswahldaten, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(fraAktionen);
    right->addWidget(fraRename);
    right->addWidget(fraRelink);
    right->addWidget(chkFilterUpdater);
    right->addStretch();
    body->addLayout(left, 1);
    body->addLayout(right, 1);
    layout->addLayout(body);
    layout->addWidget(lblAttention);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAusfuehren);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons);
    lstAuswahldaten->setMinimumWidth(240);
    fraRelink->setMinimumWidth(320);

    connect(cboAuswahlliste, &QComboBox::currentIndexChanged, this,
            &frmAuswahldatenEditor::cboAuswahlliste_Click);
    connect(lstAuswahldaten, &QListWidget::currentRowChanged, this,
            &frmAuswahldatenEditor::lstAuswahldaten_Click);
    connect(optRename, &QRadioButton::toggled, this, [this](bool on) {
        mblnRenameMode = on;
        CheckUserSelection();
    });
    connect(txtRename, &QLineEdit::textChanged, this, &frmAuswahldatenEditor::CheckUserSelection);
    connect(cboRelink, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            cboRelink->setToolTip(cboRelink->currentText());
        CheckUserSelection();
    });
    connect(chkDelete, &QCheckBox::toggled, this, &frmAuswahldatenEditor::CheckUserSelection);
    connect(cmdAusfuehren, &QPushButton::clicked, this,
            &frmAuswahldatenEditor::cmdAusfuehren_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmAuswahldatenEditor::cmdClose_Click);

    AppWindows::localiseForm(this);
    FormatLabelLinebrakes(lblAttention);
    s_loaded = this;
}

frmAuswahldatenEditor::~frmAuswahldatenEditor() = default;

frmAuswahldatenEditor *frmAuswahldatenEditor::loadedInstance()
{
    return s_loaded.data();
}

bool frmAuswahldatenEditor::Init(const QString &strActiveTab, ErrPair &err)
{
    mstrActiveTab = strActiveTab;
    if (!AuswahlListen::readCatalogue(strActiveTab, a2_strAuswahllisten, err))
        return false;
    Services::events().processEvents();
    {
        const QSignalBlocker block(cboAuswahlliste);
        cboAuswahlliste->clear();
        for (const AuswahlListe &l : a2_strAuswahllisten)
            cboAuswahlliste->addItem(l.VisibleTableName);
        cboAuswahlliste->setCurrentIndex(-1);
    }
    if (cboAuswahlliste->count() > 0)
        cboAuswahlliste->setCurrentIndex(0);
    mblnRenameMode = true;
    return true;
}

void frmAuswahldatenEditor::cboAuswahlliste_Click()
{
    const int index = cboAuswahlliste->currentIndex();
    if (index < 0 || index >= a2_strAuswahllisten.size())
        return;
    QList<QPair<QString, QString>> entries;
    bool numeric = mblnIsNumericValue;
    ErrPair err;
    if (!AuswahlListen::readEntries(a2_strAuswahllisten.at(index), entries, numeric, err)) {
        showFailure(err, QStringLiteral("cboAuswahlliste_Click"));
        return;
    }
    Services::events().processEvents();
    if (!entries.isEmpty())
        mblnIsNumericValue = numeric;
    a2_strEintraege = entries;
    {
        const QSignalBlocker blockList(lstAuswahldaten);
        const QSignalBlocker blockRelink(cboRelink);
        lstAuswahldaten->clear();
        cboRelink->clear();
        for (const auto &e : entries) {
            lstAuswahldaten->addItem(e.second);
            cboRelink->addItem(e.second);
        }
        cboRelink->setCurrentIndex(-1);
    }
    m_lastTaken.clear();
    ResetActionControls();
    if (lstAuswahldaten->count() > 0) {
        lstAuswahldaten->setCurrentRow(0);
        lstAuswahldaten_Click();
    }
}

void frmAuswahldatenEditor::ResetActionControls()
{
    lstAuswahldaten->setToolTip(text27());
    {
        const QSignalBlocker blockText(txtRename);
        const QSignalBlocker blockRelink(cboRelink);
        txtRename->clear();
        cboRelink->setCurrentIndex(-1);
    }
    cboRelink->setToolTip(text28());
    cmdAusfuehren->setEnabled(false);
}

void frmAuswahldatenEditor::lstAuswahldaten_Click()
{
    QListWidgetItem *item = lstAuswahldaten->currentItem();
    const QString text = item ? item->text() : QString();
    if (item && m_lastTaken == text && lstAuswahldaten->toolTip() == text)
        return;
    ResetActionControls();
    if (!item)
        return;
    txtRename->setText(text);
    txtRename->selectAll();
    lstAuswahldaten->setToolTip(text);
    m_lastTaken = text;
    CheckUserSelection();
}

void frmAuswahldatenEditor::CheckUserSelection()
{
    if (mblnRenameMode)
        cmdAusfuehren->setEnabled(!txtRename->text().isEmpty());
    else
        cmdAusfuehren->setEnabled(cboRelink->currentIndex() >= 0 || chkDelete->isChecked());
}

qint64 frmAuswahldatenEditor::idOf(const QString &text) const
{
    for (const auto &e : a2_strEintraege) {
        if (e.second.compare(text, Qt::CaseInsensitive) == 0)
            return e.first.toLongLong();
    }
    return -1;
}

void frmAuswahldatenEditor::cmdAusfuehren_Click()
{
    const int listIndex = cboAuswahlliste->currentIndex();
    QListWidgetItem *item = lstAuswahldaten->currentItem();
    if (!item || listIndex < 0) {
        info(GetString(26, QStringLiteral("Sie müssen erst einen Wert links in der Liste "
                                          "auswählen, bevor die Ausführen drücken!")),
             this);
        return;
    }
    const AuswahlListe list = a2_strAuswahllisten.at(listIndex);
    const QString oldText = item->text();
    const qint64 oldId = a2_strEintraege.value(lstAuswahldaten->row(item)).first.toLongLong();

    if (mblnRenameMode) {
        QString newText = txtRename->text();
        CleanInput4DB(newText, -1, false, true);
        if (newText.isEmpty()) {
            // A value of blanks would blank the field of every entry using it.
            info(GetString(52000, QStringLiteral("Der neue Wert darf nicht leer sein.")), this);
            return;
        }
        if (newText.compare(oldText, Qt::CaseInsensitive) != 0) {
            bool exists = false;
            ErrPair err;
            if (!AuswahlListen::valueExists(list, newText, mblnIsNumericValue, exists, err)) {
                showFailure(err, QStringLiteral("cmdAusführen_Click"));
                return;
            }
            if (exists) {
                info(MessageService::join(
                         {GetString(24, QStringLiteral(
                                            "Der von Ihnen eingegebene Name ist schon vorhanden.")),
                          GetString(25, QStringLiteral(
                                            "Wählen Sie einfach bei der Neuauswahl für alle mit "
                                            "aktuellem Eintrag verbundene Datensätze den passenden "
                                            "aus und drücken Sie erneut \"Ausführen\"."))}),
                     this);
                for (int i = 0; i < cboRelink->count(); ++i) {
                    if (cboRelink->itemText(i).compare(newText, Qt::CaseInsensitive) == 0) {
                        cboRelink->setCurrentIndex(i);
                        break;
                    }
                }
                optRelinkOrDelete->setChecked(true);
                CheckUserSelection();
                return;
            }
        }
        ErrPair err;
        if (!AuswahlListen::rename(list, oldId, newText, err)) {
            showFailure(err, QStringLiteral("cmdAusführen_Click"));
            return;
        }
        if (chkFilterUpdater->isChecked())
            handToFilterUpdater(oldText, newText);
        reloadList();
        return;
    }

    const bool relink = cboRelink->currentIndex() >= 0;
    const QString target = relink ? cboRelink->currentText() : QString();
    const QVariant newId = relink ? QVariant(idOf(target)) : QVariant();
    if (chkDelete->isChecked()) {
        qint64 users = 0;
        ErrPair err;
        if (!AuswahlListen::useCount(list, oldId, users, err)) {
            showFailure(err, QStringLiteral("cmdAusführen_Click"));
            return;
        }
        if (relink && newId.toLongLong() != oldId)
            users = 0; // moved before the value goes
        const QString question =
            GetString(52001, QStringLiteral("Wollen Sie den Eintrag \"%1\" wirklich löschen?"))
                .arg(oldText) +
            QLatin1Char('\n') +
            GetString(52002, QStringLiteral("Datensätze, die diesen Eintrag verwenden: %1"))
                .arg(users);
        if (Services::messages().show(
                question, MessageService::Icon::Question, MessageService::Buttons::YesNo,
                MessageService::defaultTitle(), this) != MessageService::Answer::Yes)
            return;
    }
    ErrPair err;
    if (!AuswahlListen::relinkAndDelete(list, oldId, newId, chkDelete->isChecked(), err)) {
        showFailure(err, QStringLiteral("cmdAusführen_Click"));
        return;
    }
    if (relink && chkFilterUpdater->isChecked())
        handToFilterUpdater(oldText, target);
    reloadList();
}

void frmAuswahldatenEditor::handToFilterUpdater(const QString &oldValue, const QString &newValue)
{
    const int index = cboAuswahlliste->currentIndex();
    const AuswahlListe &list = a2_strAuswahllisten.at(index);
    if (!mfrmFilterUpdater)
        mfrmFilterUpdater = std::make_unique<frmAuswahldatenEditorFilterUpdater>(this);
    mfrmFilterUpdater->Init(mstrActiveTab, list.VisibleTableName, oldValue, newValue,
                            sharedByBoth(list.RealTableName));
}

void frmAuswahldatenEditor::reloadList()
{
    const int index = cboAuswahlliste->currentIndex();
    {
        const QSignalBlocker block(cboAuswahlliste);
        cboAuswahlliste->setCurrentIndex(-1);
    }
    cboAuswahlliste->setCurrentIndex(index);
}

void frmAuswahldatenEditor::showFailure(const ErrPair &err, const QString &procedure)
{
    Krondel::logError(err.lngErrNo, err.strErrDescr, FormName, QStringLiteral("Sub"), procedure);
    Services::messages().show(
        MessageService::join(
            {GetString(52003, QStringLiteral("Die Aktion ist fehlgeschlagen; "
                                             "die Auswahldaten sind unverändert.")),
             err.strErrDescr}),
        MessageService::Icon::Critical, MessageService::Buttons::Ok, MessageService::defaultTitle(),
        this);
}

void frmAuswahldatenEditor::cmdClose_Click()
{
    accept();
}

void frmAuswahldatenEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("Auswahldaten_Editor.html"), FormName,
                          QStringLiteral("Form_KeyUp"), this);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
