/*
 * Swaps the texts of a form or user control for those found in a storage, which is chosen by the
 * last three letters of the configured file's path. A full load connects the storage, lists the
 * named widgets and menu items below the root, and sends them one by one to the menu or the
 * control lookup. Control keys are the dotted container path plus a property part, menu keys just
 * the owner plus the item. Single lookups bind the storage through bindForLookup, which can
 * succeed without a storage, so callers test m_storage before using it. Owner, root and keep flag
 * travel together in a Walk, while the storage and the "already reported" flags live as long as
 * the loader.
 */
#include "localisation/loader/tessaly.h"

#include "localisation/localisationlog.h"
#include "localisation/storages/istorage.h"
#include "localisation/storages/storagecsv.h"
#include "localisation/storages/storagedb.h"
#include "localisation/storages/storageexcel.h"
#include "platform/services.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWidgetAction>

namespace {

constexpr qint32 ErrLocalisation = 12345;
// Goes with the "Object variable" text when the file's ending selects no storage class.
constexpr qint32 ErrNoObject = 91;
// Used when the owner is not found above a control and when a user control lacks an expected
// property.
constexpr qint32 ErrNoProperty = 438;

// Builds for example " (Modul Tessaly - Function Load)". Callers append their own suffix to a
// description that may already carry one, so the chain reads from the innermost procedure
// outwards.
QString moduleSuffix(const char *kind, const char *procedure)
{
    return QStringLiteral(" (Modul Tessaly - %1 %2)")
        .arg(QLatin1String(kind), QLatin1String(procedure));
}

// The line is a parameter because __LINE__ has to be expanded where the error arises; inside this
// function it would give the same number for all callers.
void logLoader(qint32 number, const QString &text, int line)
{
    LocalisationLog::write(number, text, line, LocalisationLog::LoaderProduct);
}

// Matches the words anywhere in the name and in any case, so "picOuterFrame" counts. A control
// named like this gets no key at all; a container named like this is just left out of the path.
bool hasSkipWord(const QString &name)
{
    static const QLatin1String words[] = {QLatin1String("XPStyler"), QLatin1String("DetailsMover"),
                                          QLatin1String("Outer"), QLatin1String("Scroll")};
    for (const auto &w : words) {
        if (name.contains(w, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Qt's own parts and unnamed widgets: never localised, never in a key.
bool isUnnamed(const QObject *o)
{
    const QString n = o->objectName();
    return n.isEmpty() || n.startsWith(QLatin1String("qt_"));
}

// The class name without its namespace.
QByteArray className(const QObject *o)
{
    // With a namespace, "Ui::ctlOrvane" becomes "ctlOrvane". The prefix test in isUserControl and
    // the class comparisons in getControlLocalization rely on the bare name.
    const QByteArray full = o->metaObject()->className();
    const qsizetype colons = full.lastIndexOf("::");
    return colons < 0 ? full : full.mid(colons + 2);
}

// The system's user controls localise themselves with their own Load.
bool isUserControl(const QObject *o)
{
    return className(o).startsWith("ctl");
}

bool isCommonDialog(const QObject *o)
{
    // inherits() compares class names as text, so the print dialogs can be recognised without
    // including or linking their module.
    return o->inherits("QFileDialog") || o->inherits("QColorDialog") ||
           o->inherits("QFontDialog") || o->inherits("QAbstractPrintDialog") ||
           o->inherits("QPageSetupDialog");
}

// A common dialog whose title was set by the program, not the one Qt gives
// every dialog of its kind.
bool hasOwnDialogTitle(const QWidget *dialog)
{
    const QString title = dialog->windowTitle();
    if (title.isEmpty())
        return false;
    // Qt chooses a file dialog's default title by its modes, so the probe takes over both before
    // the titles are compared. A dialog left at Qt's title then compares equal and counts as
    // having none of its own.
    if (auto *file = qobject_cast<const QFileDialog *>(dialog)) {
        QFileDialog probe;
        probe.setOption(QFileDialog::DontUseNativeDialog);
        probe.setFileMode(file->fileMode());
        probe.setAcceptMode(file->acceptMode());
        return title != probe.windowTitle();
    }
    if (qobject_cast<const QColorDialog *>(dialog))
        return title != QColorDialog().windowTitle();
    if (qobject_cast<const QFontDialog *>(dialog))
        return title != QFontDialog().windowTitle();
    return false; // print dialogs are not looked into (their module is not linked here)
}

// Widgets that only hold the layout: left out of the container path.
bool isLayoutOnly(const QWidget *w)
{
    if (isUnnamed(w))
        return true;
    const QWidget *parent = w->parentWidget();
    if (!parent)
        return false;
    // A tab page's parent is the stacked widget inside the QTabWidget, not the QTabWidget itself,
    // hence the two steps up. A page of a free-standing stack falls through to the tests below.
    if (auto *stack = qobject_cast<const QStackedWidget *>(parent)) {
        if (auto *tabs = qobject_cast<const QTabWidget *>(stack->parentWidget()))
            return tabs->indexOf(const_cast<QWidget *>(w)) >= 0;
    }
    if (auto *mw = qobject_cast<const QMainWindow *>(parent))
        return mw->centralWidget() == w;
    // The content of a scroll area is a child of its viewport, so the area is found one level
    // above the parent.
    if (auto *viewport = parent; viewport && viewport->parentWidget()) {
        if (auto *area = qobject_cast<const QScrollArea *>(viewport->parentWidget()))
            return area->widget() == w;
    }
    return false;
}

// The "Index" property tells apart controls that share a name: 3 gives "(3)" and 0 gives "(0)". A
// missing, non-numeric or negative value adds nothing to the key.
QString indexPart(const QObject *o)
{
    const QVariant v = o->property("Index");
    bool ok = false;
    const int index = v.toInt(&ok);
    if (!v.isValid() || !ok || index < 0)
        return {};
    return QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

bool isMenuAction(const QAction *a)
{
    if (qobject_cast<const QWidgetAction *>(a))
        return false;
    if (auto *menu = qobject_cast<const QMenu *>(a->parent()); menu && menu->menuAction() == a)
        return false; // the menu's own caption: the QMenu stands for it
    // An action counts as soon as one menu or menu bar shows it. One that sits just in a tool bar
    // is left to the tool bar branch of getControlLocalization.
    const auto objects = a->associatedObjects();
    for (const QObject *o : objects) {
        if (qobject_cast<const QMenu *>(o) || qobject_cast<const QMenuBar *>(o))
            return true;
    }
    return false;
}

// Accepts any QAction, as collectMembers has already dropped those outside menus. Load relies on
// this test to cast everything else to QWidget.
bool isMenuItem(const QObject *o)
{
    return qobject_cast<const QMenu *>(o) || qobject_cast<const QAction *>(o);
}

// The controls collection of a form or user control: every named widget and
// menu item below it, in creation order, not entering other windows and
// user controls.
void collectMembers(const QObject *parent, QList<QObject *> &out)
{
    // A parent is listed before its children. A layout-only widget is not listed itself, but its
    // children still are, because the descent below happens either way.
    for (QObject *child : parent->children()) {
        if (auto *w = qobject_cast<QWidget *>(child)) {
            if (!isLayoutOnly(w))
                out.append(w);
            // A QMenu is a popup window to Qt; without the exception the items inside menus would
            // not be reached.
            const bool ownWindow = w->isWindow() && !qobject_cast<QMenu *>(w);
            // The window, user control or common dialog itself is already in the list at this
            // point; just its content is left out.
            if (ownWindow || isUserControl(w) || isCommonDialog(w))
                continue;
            collectMembers(w, out);
        } else if (auto *a = qobject_cast<QAction *>(child)) {
            if (!isUnnamed(a) && isMenuAction(a))
                out.append(a);
        }
    }
}

QString menuCaption(const QObject *item)
{
    if (auto *m = qobject_cast<const QMenu *>(item))
        return m->title();
    if (auto *a = qobject_cast<const QAction *>(item))
        return a->text();
    return {};
}

void setMenuCaption(QObject *item, const QString &text)
{
    if (auto *m = qobject_cast<QMenu *>(item))
        m->setTitle(text);
    else if (auto *a = qobject_cast<QAction *>(item))
        a->setText(text);
}

} // namespace

// One localisation run: the owner, the form or user control walked (when
// known) and the keep flag.
struct Tessaly::Walk
{
    // Serves as the first part of the keys and, compared without regard to case, as the name that
    // ends the climb through the parents.
    QString owner;
    // Null when GetMenue or GetControl handles a single item; the owner is then recognised without
    // comparing pointers.
    QWidget *root = nullptr;
    // Decides what an empty lookup does: true leaves the present text, false blanks it.
    bool keep = true;
};

Tessaly::Tessaly() = default;

// The flag tests the member because the parameter has been moved from by then. This requires
// m_storage to be declared before m_fixedStorage. A null storage leaves the flag false, and the
// path decides as usual.
Tessaly::Tessaly(std::unique_ptr<IStorage> storage)
    : m_storage(std::move(storage)), m_fixedStorage(m_storage != nullptr)
{
}

Tessaly::~Tessaly()
{
    if (m_storage)
        m_storage->DisconnectStorage();
}

// Bound means a storage can be asked, Silent that a known configuration problem was already
// reported. Every failure is logged here; FailedLogged tells the caller not to log it again, while
// after Failed the callers log the text once more with their own suffix.
Tessaly::Connect Tessaly::connectStorage(qint32 &lngErrNo, QString &strErrDescr)
{
    qint32 number = 0;
    QString description;
    bool alreadyLogged = false;
    const QString suffix = moduleSuffix("Function", "ConnectStorage");

    // A storage handed in at creation has no file to test.
    if (m_fixedStorage)
        return Connect::Bound;
    if (m_path.isEmpty()) {
        // Reported once per loader, in the log only: a missing configuration
        // must not bring up a box at every text.
        if (m_noPathReported)
            return Connect::Silent;
        m_noPathReported = true;
        number = ErrLocalisation;
        description = QStringLiteral("Es ist keine Lokalisierungsdatei konfiguriert "
                                     "(LocalizeStoragePath nicht gesetzt!).");
        alreadyLogged = true;
    } else if (!QFileInfo(m_path).isFile()) {
        // This test comes before the one for an existing storage, so a Load also notices a file
        // that vanished after the storage was bound.
        if (m_missingFileReported)
            return Connect::Silent;
        m_missingFileReported = true;
        number = ErrLocalisation;
        description = QStringLiteral("Die angegebene Lokalisierungsdatei ist nicht vorhanden (") +
                      m_path + QStringLiteral(")!");
        alreadyLogged = true;
    } else if (m_storage) {
        // A storage created earlier is taken as it is, without a second ConnectStorage.
        return Connect::Bound;
    } else {
        // "texte.csv" gives "CSV". An ending of four letters does not match: "texte.xlsx" gives
        // "LSX", no storage is created and the object error follows.
        const QString key = m_path.right(3).toUpper();
        if (key == QLatin1String("MDB"))
            m_storage = std::make_unique<StorageDB>();
        else if (key == QLatin1String("XLS"))
            m_storage = std::make_unique<StorageExcel>();
        else if (key == QLatin1String("CSV"))
            m_storage = std::make_unique<StorageCSV>();
        if (!m_storage) {
            number = ErrNoObject;
            description = QStringLiteral("Object variable or With block variable not set");
        } else {
            // Copies go to the storage so that its description does not reach the caller; of the
            // two, just the number is taken over below.
            qint32 storageNo = lngErrNo;
            QString storageDescr = strErrDescr;
            if (m_storage->ConnectStorage(m_path, storageNo, storageDescr))
                return Connect::Bound;
            // The storage stays bound; it logged its own description.
            number = storageNo;
            description = QStringLiteral("Es ist ein Fehler beim Verbinden der "
                                         "Lokalisierungsdatenbank (") +
                          key + QStringLiteral(") aufgetreten.");
        }
    }
    // The caller's pair is written on failures only. After Bound and Silent it keeps the values it
    // came in with.
    lngErrNo = number;
    strErrDescr = description + suffix;
    logLoader(lngErrNo, strErrDescr, __LINE__);
    return alreadyLogged ? Connect::FailedLogged : Connect::Failed;
}

// Without a path the first call logs and returns false; the second gets Silent and returns true
// although m_storage is still null. That is why the callers check both the result and the pointer.
bool Tessaly::bindForLookup(const QString &suffix)
{
    if (m_storage)
        return true;
    qint32 number = 0;
    QString description;
    const Connect result = connectStorage(number, description);
    // A failed connection whose number is not positive counts as usable, and the lookup goes on
    // with the bound storage.
    if (result == Connect::Failed && number > 0) {
        logLoader(number, description + suffix, __LINE__);
        return false;
    }
    return result != Connect::FailedLogged;
}

QString Tessaly::GetString(qint32 lngLocalizeID, const QString &strFallbackString)
{
    if (!bindForLookup(moduleSuffix("Function", "GetString")))
        return strFallbackString;
    // Reached without a storage after a Silent result; the fallback then comes back with no
    // further log entry.
    if (!m_storage)
        return strFallbackString;
    return m_storage->GetString(lngLocalizeID, strFallbackString);
}

bool Tessaly::Load(const QString &strModuleName, QWidget *objControlsList,
                   bool blnKeepDefaultIfNoLocalizationIsAvailable)
{
    // The number and description end here; a caller of this overload learns of a failure through
    // the result and the log alone.
    qint32 number = 0;
    QString description;
    return Load(strModuleName, objControlsList, blnKeepDefaultIfNoLocalizationIsAvailable, number,
                description);
}

bool Tessaly::Load(const QString &strModuleName, QWidget *objControlsList,
                   bool blnKeepDefaultIfNoLocalizationIsAvailable, qint32 &lngErrNo,
                   QString &strErrDescr)
{
    const QString suffix = moduleSuffix("Function", "Load");
    const Connect result = connectStorage(lngErrNo, strErrDescr);
    if (result == Connect::Failed || result == Connect::FailedLogged) {
        // Without a positive number the failure is treated as "nothing to localise": the load
        // reports success and no text changes.
        if (lngErrNo > 0) {
            strErrDescr += suffix;
            if (result == Connect::Failed)
                logLoader(lngErrNo, strErrDescr, __LINE__);
            return false;
        }
        return true;
    }
    // Past this line the result is Bound, so the lookups below may use m_storage without testing
    // it.
    if (result == Connect::Silent || !objControlsList)
        return true;

    Walk walk{strModuleName, objControlsList, blnKeepDefaultIfNoLocalizationIsAvailable};
    QList<QObject *> members;
    // The list holds bare pointers, so nothing that runs in the loop below may delete a collected
    // member.
    collectMembers(objControlsList, members);

    // The form's own title; a user control has none.
    if (!members.isEmpty() && objControlsList->isWindow() && !isUserControl(objControlsList)) {
        // For the root the path is just the owner, so a form loaded as "frmMain" is asked for as
        // "frmMain.Caption". A form without any listed member does not get here and keeps its
        // title.
        QString path;
        const QString fullName = getFullNamespace(walk, objControlsList, path, false);
        objControlsList->setWindowTitle(loadControlLocalization(
            walk, fullName, QStringLiteral("Caption"), objControlsList->windowTitle()));
    }

    for (QObject *member : std::as_const(members)) {
        const bool menu = isMenuItem(member);
        const bool ok = menu ? getMenueLocalization(walk, member)
                             : getControlLocalization(walk, static_cast<QWidget *>(member));
        // The first failure ends the load. Members handled before it keep their new texts; those
        // after it stay untouched.
        if (!ok) {
            lngErrNo = ErrLocalisation;
            strErrDescr =
                (menu ? QStringLiteral("Es ist ein Fehler beim Laden der Lokalisierung für das "
                                       "folgende Menü aufgetreten: ")
                      : QStringLiteral("Es ist ein Fehler beim Laden der Lokalisierung für das "
                                       "folgende Control aufgetreten: ")) +
                member->objectName() + QStringLiteral(" in ") + strModuleName + suffix;
            logLoader(lngErrNo, strErrDescr, __LINE__);
            return false;
        }
    }
    return true;
}

void Tessaly::GetMenue(QObject *objMenue, const QString &strOwnerName,
                       bool blnKeepDefaultIfNoLocalizationIsAvailable)
{
    const QString suffix = moduleSuffix("Sub", "GetMenue");
    if (!bindForLookup(suffix) || !m_storage || !objMenue)
        return;
    // With no root, the climb in getMenueLocalization stops at a widget with the owner's name, at
    // a window or at a user control.
    Walk walk{strOwnerName, nullptr, blnKeepDefaultIfNoLocalizationIsAvailable};
    if (!getMenueLocalization(walk, objMenue)) {
        logLoader(ErrLocalisation,
                  QStringLiteral("Es ist ein Fehler beim Laden der Lokalisierung für das folgende "
                                 "Menü aufgetreten: ") +
                      objMenue->objectName() + QStringLiteral(" in ") + strOwnerName + suffix,
                  __LINE__);
    }
}

void Tessaly::GetControl(QWidget *objControl, const QString &strOwnerName,
                         bool blnKeepDefaultIfNoLocalizationIsAvailable)
{
    const QString suffix = moduleSuffix("Sub", "GetControl");
    if (!bindForLookup(suffix) || !m_storage || !objControl)
        return;
    // With no root, getFullNamespace ends just at a widget that bears the owner's name, so the
    // control has to sit below one to get its complete path.
    Walk walk{strOwnerName, nullptr, blnKeepDefaultIfNoLocalizationIsAvailable};
    if (!getControlLocalization(walk, objControl)) {
        logLoader(ErrLocalisation,
                  QStringLiteral("Es ist ein Fehler beim Laden der Lokalisierung für das folgende "
                                 "Control aufgetreten: ") +
                      objControl->objectName() + QStringLiteral(" in ") + strOwnerName + suffix,
                  __LINE__);
    }
}

// Climbs to the owner first and appends names on the way back. For owner "frmMain", frame
// "fraData" and text box "txtName" with index 2, path grows from "frmMain" over "frmMain.fraData"
// to "frmMain.fraData.txtName(2)". walkingUp is false just for the control asked about, where a
// skip word gives an empty result.
QString Tessaly::getFullNamespace(Walk &walk, QWidget *control, QString &path, bool walkingUp)
{
    const QString name = control->objectName();
    if (!walkingUp && hasSkipWord(name))
        return {};
    const bool isOwner = control == walk.root || name.compare(walk.owner, Qt::CaseInsensitive) == 0;
    if (!isOwner) {
        QWidget *container = control->parentWidget();
        // The root is tested before the layout check, so that a root without a name still ends the
        // climb.
        while (container && container != walk.root && isLayoutOnly(container))
            container = container->parentWidget();
        // The level below then finds the path empty and takes the owner's name in place of its
        // own: with owner "frmY", "txtB" in "fraA" in an unrelated window ends up as "frmY.txtB".
        if (!container) {
            // The top was reached without meeting the owner: this level
            // fails, the levels below go on with the path as it stands.
            logLoader(ErrNoProperty,
                      QStringLiteral("Object doesn't support this property or method") +
                          moduleSuffix("Function", "GetFullNamespace"),
                      __LINE__);
            return {};
        }
        getFullNamespace(walk, container, path, true);
    }
    if (path.isEmpty())
        path = walk.owner;
    else if (!hasSkipWord(name))
        path += QLatin1Char('.') + name + indexPart(control);
    return path;
}

// Turns an empty result into the current text or, with the keep flag off, into an empty one. The
// caller writes back whatever it gets, so a missing entry can blank a control.
QString Tessaly::loadControlLocalization(Walk &walk, const QString &fullName, const QString &part,
                                         const QString &current)
{
    QString text;
    // Without a full name (a skip word in the control's name) nothing is asked.
    if (!fullName.isEmpty())
        text = m_storage->GetControlProperty(fullName + QLatin1Char('.') + part);
    if (text.isEmpty() && walk.keep)
        text = current;
    return text;
}

bool Tessaly::getMenueLocalization(Walk &walk, QObject *item)
{
    // The form or user control the item belongs to; menus and the menu bar
    // in between do not count.
    QString parentName;
    // Submenus do not show in the key: "mnuOpen" inside "mnuFile" on "frmMain" is asked for as
    // "frmMain.mnuOpen", so item names have to be unique within a form, apart from their index.
    for (QObject *p = item->parent(); p; p = p->parent()) {
        auto *w = qobject_cast<QWidget *>(p);
        if (!w || qobject_cast<QMenu *>(w) || qobject_cast<QMenuBar *>(w))
            continue;
        if (w == walk.root) {
            parentName = walk.owner;
            break;
        }
        // For a single item, or one inside a nested window or user control, the nearest such
        // widget gives its own object name instead of walk.owner.
        if (w->objectName().compare(walk.owner, Qt::CaseInsensitive) == 0 || w->isWindow() ||
            isUserControl(w)) {
            parentName = w->objectName();
            break;
        }
    }
    // If no fitting widget lies above the item, as with a popup menu that has no parent, the key
    // begins with the dot.
    const QString key = parentName + QLatin1Char('.') + item->objectName() + indexPart(item);
    QString text = m_storage->GetMenueCaption(key);
    if (text.isEmpty() && walk.keep)
        text = menuCaption(item);
    setMenuCaption(item, text);
    return true;
}

// The first matching branch wins, so their order matters: derived or special cases must be caught
// before a more general one. The name path is worked out once and shared by all parts; if it is
// empty, no part is looked up.
bool Tessaly::getControlLocalization(Walk &walk, QWidget *control)
{
    QString path;
    const QString fullName = getFullNamespace(walk, control, path, false);
    const auto localise = [&](const QString &part, const QString &current) {
        return loadControlLocalization(walk, fullName, part, current);
    };
    const QString caption = QStringLiteral("Caption");
    const QString toolTip = QStringLiteral("ToolTipText");
    const auto localiseToolTip = [&] {
        control->setToolTip(localise(toolTip, control->toolTip()));
    };
    // Gives parts such as "ItemText(0)", which makes a full key like "frmMain.cboArt.ItemText(0)".
    const auto indexed = [](const char *part, const QString &index) {
        return QLatin1String(part) + QLatin1Char('(') + index + QLatin1Char(')');
    };
    const QByteArray kind = className(control);

    // Compares the exact class, since a qobject_cast to QWidget would succeed for every control
    // and end the chain here.
    if (control->metaObject() == &QWidget::staticMetaObject ||
        control->metaObject() == &QFrame::staticMetaObject) {
        localiseToolTip(); // picture box
    } else if (auto *label = qobject_cast<QLabel *>(control)) {
        // Labels in a status bar are its panels.
        if (qobject_cast<QStatusBar *>(label->parentWidget()))
            return true;
        label->setText(localise(caption, label->text()));
        localiseToolTip();
    } else if (auto *edit = qobject_cast<QLineEdit *>(control);
               edit && edit->inputMask().isEmpty()) {
        // An edit box with an input mask fails this branch's condition and falls to the later
        // QLineEdit branch, which leaves its content alone.
        edit->setText(localise(QStringLiteral("Text"), edit->text()));
        localiseToolTip();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        plain->setPlainText(localise(QStringLiteral("Text"), plain->toPlainText()));
        localiseToolTip();
    } else if (auto *rich = qobject_cast<QTextEdit *>(control);
               rich && !qobject_cast<QTextBrowser *>(control)) {
        // The content is read and written as plain text, so formatting is lost even when the
        // storage has no entry. A QTextBrowser is excluded, matches no later branch and stays as
        // it is.
        rich->setPlainText(localise(QStringLiteral("Text"), rich->toPlainText()));
        localiseToolTip();
    } else if (auto *group = qobject_cast<QGroupBox *>(control)) {
        group->setTitle(localise(caption, group->title()));
        localiseToolTip();
    } else if (qobject_cast<QPushButton *>(control) || qobject_cast<QToolButton *>(control) ||
               qobject_cast<QCheckBox *>(control) || qobject_cast<QRadioButton *>(control)) {
        auto *button = static_cast<QAbstractButton *>(control);
        button->setText(localise(caption, button->text()));
        localiseToolTip();
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        const int count = combo->count();
        // Items are keyed by position from 0, so inserting or reordering entries shifts which
        // stored text they receive.
        for (int i = 0; i < count; ++i)
            combo->setItemText(
                i, localise(indexed("ItemText", QString::number(i)), combo->itemText(i)));
        localiseToolTip();
    } else if (auto *list = qobject_cast<QListWidget *>(control)) {
        const int count = list->count();
        for (int i = 0; i < count; ++i) {
            QListWidgetItem *item = list->item(i);
            item->setText(localise(indexed("ItemText", QString::number(i)), item->text()));
        }
        localiseToolTip();
    } else if (qobject_cast<QSpinBox *>(control) || qobject_cast<QDoubleSpinBox *>(control)) {
        localiseToolTip(); // up-down
    } else if (qobject_cast<QTableView *>(control) || qobject_cast<QTreeView *>(control)) {
        // The headings belong to the model, so other views on the same model change with them. A
        // view without a model has no columns to handle.
        QAbstractItemModel *model = static_cast<QAbstractItemView *>(control)->model();
        const int count = model ? model->columnCount() : 0;
        for (int i = 0; i < count; ++i) {
            const QString text =
                localise(indexed("ColumnName", QString::number(i)),
                         model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString());
            // A model without settable headers keeps its own.
            if (!model->setHeaderData(i, Qt::Horizontal, text, Qt::EditRole))
                model->setHeaderData(i, Qt::Horizontal, text, Qt::DisplayRole);
        }
    } else if (isCommonDialog(control)) {
        if (hasOwnDialogTitle(control)) {
            Services::messages().show(QStringLiteral("CommonDialog.DialogTitle gesetzt! Diese "
                                                     "Eigenschaft wird aktuell nicht unterstützt!"),
                                      MessageService::Icon::Information,
                                      MessageService::Buttons::Ok, QString());
        }
    } else if (auto *tabBar = qobject_cast<QTabBar *>(control)) {
        // Keys count from 1 here while Qt counts from 0, so the first tab is "TabCaption(1)". The
        // QTabWidget branch below uses "TabCaption(0)" for its first tab; aligning the two would
        // break stored keys.
        const int count = tabBar->count();
        for (int i = 1; i <= count; ++i) {
            tabBar->setTabText(
                i - 1, localise(indexed("TabCaption", QString::number(i)), tabBar->tabText(i - 1)));
            tabBar->setTabToolTip(i - 1, localise(indexed("TabToolTipText", QString::number(i)),
                                                  tabBar->tabToolTip(i - 1)));
        }
    } else if (auto *toolBar = qobject_cast<QToolBar *>(control)) {
        const auto actions = toolBar->actions();
        for (QAction *a : actions) {
            if (a->isSeparator() || qobject_cast<QWidgetAction *>(a))
                continue;
            // Buttons are keyed by object name rather than position, for example
            // "ButtonCaption(actOpen)", so rearranging the bar keeps the keys valid.
            const QString key = a->objectName();
            // The button shows the action's icon text; its menu caption is
            // the action's text. An unchanged text is not written back, so
            // that the icon text keeps following the caption.
            const QString iconText = localise(indexed("ButtonCaption", key), a->iconText());
            if (iconText != a->iconText())
                a->setIconText(iconText);
            // Qt derives an unset tool tip from the action's text; writing back an equal one would
            // freeze it, hence the comparison.
            const QString tip = localise(indexed("ButtonToolTipText", key), a->toolTip());
            if (tip != a->toolTip())
                a->setToolTip(tip);
        }
    } else if (auto *statusBar = qobject_cast<QStatusBar *>(control)) {
        // These labels were passed over by the label branch. They are keyed by their own names
        // below the status bar's path, as in "PanelText(lblCount)".
        const auto panels = statusBar->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        for (QLabel *panel : panels) {
            const QString key = panel->objectName();
            panel->setText(localise(indexed("PanelText", key), panel->text()));
            panel->setToolTip(localise(indexed("PanelToolTipText", key), panel->toolTip()));
        }
    } else if (qobject_cast<QProgressBar *>(control)) {
        localiseToolTip();
    } else if (auto *tabs = qobject_cast<QTabWidget *>(control)) {
        const int count = tabs->count();
        for (int i = 0; i < count; ++i)
            tabs->setTabText(i,
                             localise(indexed("TabCaption", QString::number(i)), tabs->tabText(i)));
    } else if (qobject_cast<QLineEdit *>(control)) {
        localiseToolTip(); // masked edit box
    } else if (qobject_cast<QDateTimeEdit *>(control) || qobject_cast<QCalendarWidget *>(control)) {
        localiseToolTip(); // date picker
    } else if (kind == "ctl_Esmolt" || kind == "ctlOrvane") {
        const bool orvane = kind == "ctlOrvane";
        const char *const parts[2] = {orvane ? "FormTitle" : "SettingTitle",
                                      orvane ? "FormDescription" : "SettingDescription"};
        for (const char *part : parts) {
            // indexOfProperty finds declared properties. Without the test, setProperty would
            // quietly attach a dynamic property of that name and the control would show no change.
            if (control->metaObject()->indexOfProperty(part) < 0) {
                logLoader(ErrNoProperty,
                          QStringLiteral("Object doesn't support this property or method (") +
                              QLatin1String(part) + QLatin1Char(')') +
                              moduleSuffix("Function", "GetControlLocalization"),
                          __LINE__);
                // The one place where a control lookup fails. If the second property is the
                // missing one, the first has already been set.
                return false;
            }
            control->setProperty(part,
                                 localise(QLatin1String(part), control->property(part).toString()));
        }
        if (orvane)
            localiseToolTip();
    }
    // A control that no branch recognises is left unchanged and counts as done, so a new widget
    // type does not stop a load.
    return true;
}
