/*
 * Gives a filter a place in the category tree, either by asking for a name and icon or by writing
 * to a known node at once. Init is the entry point: it copies the filter into members and, for a
 * new filter, blocks in exec while cmdSpeichern_Click checks the name, builds the node key and
 * creates the node. mblnFilterSaved and mstrNewNodeName carry the outcome back, and Init changes
 * the caller's arguments only after a successful save.
 */
#include "tree/frmsavefilter.h"

#include "common/boundedtext.h"
#include "common/directreads.h"
#include "common/treenodes.h"
#include "controls/ctlorvane.h"
#include "platform/services.h"
#include "shared/apphelp.h"
#include "shared/modtessaly.h"
#include "tree/ctl_treeview.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString FormName = QStringLiteral("frmSaveFilter");
}

frmSaveFilter::frmSaveFilter(QWidget *parent) : QDialog(parent)
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("Filter speichern"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    ctlOrvane_ = new ctlOrvane(this);
    ctlOrvane_->setObjectName(QStringLiteral("ctlOrvane"));
    ctlOrvane_->setFormLogo32Px(style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(32, 32));
    ctlOrvane_->setFormTitle(QStringLiteral("Filter speichern"));
    ctlOrvane_->setFormDescription(QStringLiteral("Sie können den erstellten Filter in dem "
                                                  "aktuellen Modul speichern, um diesen schnell "
                                                  "zur Hand zu haben."));

    auto *lblMainNode = new QLabel(QStringLiteral("Aktuell gewähltes Modul:"), this);
    lblMainNode->setObjectName(QStringLiteral("lblMainNode"));
    txtMainNode = new QLineEdit(this);
    txtMainNode->setObjectName(QStringLiteral("txtMainNode"));
    txtMainNode->setReadOnly(true);
    txtMainNode->setAlignment(Qt::AlignCenter);
    QFont bold = txtMainNode->font();
    bold.setBold(true);
    txtMainNode->setFont(bold);
    txtMainNode->setBackgroundRole(QPalette::Button);
    txtMainNode->setToolTip(QStringLiteral("Die aktuelle Kategorie (Audio/Video/Cover)"));
    // Takes the display field out of the tab order and out of reach of mouse focus, so typing goes
    // to the filter name.
    txtMainNode->setFocusPolicy(Qt::NoFocus);

    auto *fraLine01 = new QFrame(this);
    fraLine01->setObjectName(QStringLiteral("fraLine01"));
    fraLine01->setFrameShape(QFrame::HLine);
    fraLine01->setFrameShadow(QFrame::Sunken);

    auto *lblIcon = new QLabel(QStringLiteral("Bitte wählen Sie das gewünschte Symbol für den "
                                              "Filter:"),
                               this);
    lblIcon->setObjectName(QStringLiteral("lblIcon"));
    imgcboIcons = new QComboBox(this);
    imgcboIcons->setObjectName(QStringLiteral("imgcboIcons"));
    imgcboIcons->setToolTip(QStringLiteral("Dieses Icon wird dann in der entsprechenden "
                                           "Kategorie unter dem User-Icon angezeigt, und enthält "
                                           "Ihren Filter"));
    auto *lblFilterName = new QLabel(QStringLiteral("Bitte geben Sie einen Filternamen an:"), this);
    lblFilterName->setObjectName(QStringLiteral("lblFilterName"));
    txtFilterName = new QLineEdit(this);
    txtFilterName->setObjectName(QStringLiteral("txtFilterName"));
    // The limit covers the typed name alone; the key built in cmdSpeichern_Click is longer by the
    // base name and a dot.
    BoundedText::limit(txtFilterName, 255);
    txtFilterName->setToolTip(QStringLiteral("Bitte verwenden Sie keine Sonderzeichen. Punkte "
                                             "werden nachher durch Tiefstriche ersetzt."));
    cmdSpeichern = new QPushButton(QStringLiteral("&Speichern"), this);
    cmdSpeichern->setObjectName(QStringLiteral("cmdSpeichern"));
    cmdAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    // Enter is handled in keyPressEvent, so neither button may claim it as its own click.
    cmdSpeichern->setAutoDefault(false);
    cmdAbbrechen->setAutoDefault(false);

    auto *form = new QGridLayout;
    form->addWidget(lblMainNode, 0, 0);
    form->addWidget(txtMainNode, 0, 1);
    form->addWidget(fraLine01, 1, 0, 1, 2);
    form->addWidget(lblIcon, 2, 0);
    form->addWidget(imgcboIcons, 2, 1, Qt::AlignRight);
    form->addWidget(lblFilterName, 3, 0, 1, 2);
    form->addWidget(txtFilterName, 4, 0, 1, 2);
    form->setColumnStretch(0, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSpeichern);
    buttons->addWidget(cmdAbbrechen);

    auto *body = new QVBoxLayout;
    body->addLayout(form);
    body->addLayout(buttons);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(ctlOrvane_);
    auto *inner = new QWidget(this);
    inner->setLayout(body);
    outer->addWidget(inner);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdSpeichern, &QPushButton::clicked, this, &frmSaveFilter::cmdSpeichern_Click);
    connect(cmdAbbrechen, &QPushButton::clicked, this, &frmSaveFilter::cmdAbbrechen_Click);
    // Picking an icon returns the focus to the name field. currentIndexChanged also fires for
    // changes made in code, so this already runs during Form_Load and needs txtFilterName to
    // exist.
    auto focusName = [this] { txtFilterName->setFocus(); };
    connect(imgcboIcons, &QComboBox::activated, this, focusName);
    connect(imgcboIcons, &QComboBox::currentIndexChanged, this, focusName);

    // Comes last because filling and preselecting the icon list uses the widgets and connections
    // made above.
    Form_Load();
}

void frmSaveFilter::Form_Load()
{
    modTessaly::LoadForm(this);
    imgcboIcons->setIconSize(QSize(16, 16));
    // Builds the keys UserFilter_01 to UserFilter_10; the padding to two digits turns 7 into 07.
    // The entries show only an icon, and the key travels as item data until saving.
    for (int i = 1; i <= 10; ++i) {
        const QString key = QStringLiteral("UserFilter_%1").arg(i, 2, 10, QLatin1Char('0'));
        imgcboIcons->addItem(ctl_TreeView::imageIcon(key), QString(), key);
    }
    // Looked up by key, so the preselection does not depend on the order of the entries.
    imgcboIcons->setCurrentIndex(imgcboIcons->findData(QStringLiteral("UserFilter_07")));
}

bool frmSaveFilter::Init(const QString &strMainNodeName, const QString &strNodeFilter,
                         const QString &strNodeFilterInXML, QString &strNodeName,
                         bool &blnCreateFilter)
{
    // Cleared first, since a save from an earlier call on the same dialog would otherwise count
    // for this one.
    mblnFilterSaved = false;
    txtMainNode->setText(strMainNodeName);
    mstrNodeFilter = strNodeFilter;
    mstrNodeFilterInXML = strNodeFilterInXML;
    if (blnCreateFilter) {
        // On this path strNodeName names the folder, not the filter. For the main node Audio an
        // empty name gives Audio.User, and a filter called Rock then gets the key Audio.User.Rock.
        mstrNodeBaseName =
            strNodeName.isEmpty() ? strMainNodeName + QStringLiteral(".User") : strNodeName;
        // The result of exec is not needed: on this path mblnFilterSaved is set only after the
        // node was created.
        exec();
    } else {
        mstrNodeBaseName.clear();
        mstrNewNodeName = strNodeName;
        ErrPair err;
        // The node keeps its key here; a failure is logged and returns before any argument is
        // touched.
        if (!SetNewTreeMedienNodeFilter(strNodeName, strNodeFilter, strNodeFilterInXML, err)) {
            Krondel::logError(err.lngErrNo, err.strErrDescr, FormName, QStringLiteral("Function"),
                              QStringLiteral("Init"));
            return false;
        }
        mblnFilterSaved = true;
    }
    if (!mblnFilterSaved)
        return false;
    strNodeName = mstrNewNodeName;
    // Together with the key just handed back, this makes a later call with the same variables
    // update the node instead of asking for a name again.
    blnCreateFilter = false;
    return true;
}

void frmSaveFilter::cmdSpeichern_Click()
{
    if (txtFilterName->text().isEmpty()) {
        Services::messages().show(GetString(474, QStringLiteral("Sie haben keinen Filternamen "
                                                                "eingegeben!")),
                                  MessageService::Icon::Critical, MessageService::Buttons::Ok,
                                  MessageService::defaultTitle(), this);
        return;
    }
    QString name = txtFilterName->text();
    // A dot separates the parts of a key, so the name is put through CheckFilterName4Dot before it
    // is joined on. The field then shows the name that is really used.
    name = CheckFilterName4Dot(name, true);
    txtFilterName->setText(name);

    const QString key = mstrNodeBaseName + QLatin1Char('.') + name;
    ErrPair check;
    // The full key is looked up, so Rock may exist under both Audio.User and Video.User, but not
    // twice in one folder.
    if (IsNodeNameInDB(key, check)) {
        Services::messages().show(
            MessageService::join(
                {GetString(472, QStringLiteral("Der von Ihnen eingegebene Filtername wird bereits "
                                               "verwendet.")),
                 GetString(473, QStringLiteral("Bitte geben Sie einen anderen Filternamen "
                                               "ein."))}),
            MessageService::Icon::Information, MessageService::Buttons::Ok,
            MessageService::defaultTitle(), this);
        txtFilterName->setFocus();
        txtFilterName->selectAll();
        return;
    }
    const QString icon = imgcboIcons->currentData().toString();
    ErrPair err;
    // A failure leaves the dialog open with its input, and mblnFilterSaved stays false.
    if (!CreateNewTreeMedienNode(key, mstrNodeFilter, icon, mstrNodeFilterInXML, err)) {
        Krondel::logError(err.lngErrNo, err.strErrDescr, FormName, QStringLiteral("Sub"),
                          QStringLiteral("cmdSpeichern_Click"));
        return;
    }
    mblnFilterSaved = true;
    mstrNewNodeName = key;
    accept();
}

// mblnFilterSaved is still false here, which makes Init report that nothing was stored.
void frmSaveFilter::cmdAbbrechen_Click()
{
    reject();
}

void frmSaveFilter::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdSpeichern_Click();
        return;
    }
    // QDialog would treat Escape as reject, so the key is caught before the base class sees it.
    if (event->key() == Qt::Key_Escape)
        return; // Escape does nothing here
    QDialog::keyPressEvent(event);
}

void frmSaveFilter::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        AppHelp::openPage(QStringLiteral("Filter_Speichern.html"), FormName,
                          QStringLiteral("Form_KeyUp"), this);
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void frmSaveFilter::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtFilterName->setFocus();
}
