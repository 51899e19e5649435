#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class IStorage;
class QObject;
class QWidget;

// The localisation loader. Each component that shows texts holds one (the
// main program's is g_objTessaly, see shared/modtessaly.h); its storage path
// is set once after creation. On first use the loader creates the storage
// that the path's last three characters choose ("CSV" text files, "MDB" a
// database file, "XLS" workbooks; letter case ignored), connects it and asks
// it for every text until the loader ends. Nothing ever fails towards the
// caller: where no text can be had, the German text (or the control's
// design-time text) stays, and the failure goes to the error log.
//
// Forms and user controls localise themselves while they load:
//     g_objTessaly->Load(objectName(), this);
//
// How Qt widgets are keyed (the storage keys of a form's controls):
// - A control's name is its objectName. The full name is the owner name
//   (the form's or user control's), then "." and the name of each container
//   from the outermost inwards, then "." and the control's own name. A
//   control that is an element of a control array carries its index in a
//   dynamic int property "Index" and adds "(" index ")" behind its name.
// - The property key is the full name, ".", and the property part below,
//   e.g. "frmEinstellungen.TabMain.chkDVDArchivAktivieren.Caption".
// - Containers whose name holds "XPStyler", "DetailsMover", "Outer" or
//   "Scroll" (any letter case) are left out of the path; a control whose own
//   name holds one of them is never looked up. Widgets without a name, Qt's
//   own parts (names starting "qt_"), the pages of a QTabWidget (controls on
//   a tab sit directly on the tab widget), a QMainWindow's central widget and
//   a QScrollArea's content widget are layout only: they never appear in a
//   key and are not localised themselves.
// - Menu items: QMenu (caption = title) and named QActions shown in a menu
//   or menu bar (caption = text). Their key is the name of the form or user
//   control they belong to, ".", the item's name and its "(" index ")"; the
//   nesting of menus does not appear.
// - Kinds, in the order they are told apart, with their property parts:
//     plain QWidget/QFrame (picture box)   ToolTipText
//     QLabel                               Caption, ToolTipText
//     QLineEdit (no input mask), QPlainTextEdit, QTextEdit (not QTextBrowser)
//                                          Text, ToolTipText
//     QGroupBox                            Caption, ToolTipText
//     QPushButton, QToolButton             Caption, ToolTipText
//     QCheckBox, QRadioButton              Caption, ToolTipText
//     QComboBox, QListWidget               ItemText(i) for i = 0.., ToolTipText
//     QSpinBox, QDoubleSpinBox             ToolTipText
//     QTableView, QTreeView (grids)        ColumnName(i) header texts, i = 0..
//     QFileDialog, QColorDialog, QFontDialog (common dialogs): nothing; a
//                                          window title of the program's own
//                                          is reported in a message box
//     QTabBar (tab strip)                  TabCaption(i), TabToolTipText(i), i = 1..
//     QToolBar                             ButtonCaption(key), ButtonToolTipText(key)
//                                          per action (key = the action's
//                                          objectName; caption = its iconText)
//     QStatusBar                           PanelText(key), PanelToolTipText(key)
//                                          per QLabel in the bar (key = its objectName)
//     QProgressBar                         ToolTipText
//     QTabWidget (tabbed dialog)           TabCaption(i), i = 0..
//     QLineEdit with an input mask         ToolTipText
//     QDateTimeEdit, QCalendarWidget       ToolTipText
//     ctl_Esmolt                           SettingTitle, SettingDescription
//     ctlOrvane                            FormTitle, FormDescription, ToolTipText
//   The two header controls are told by their class name and their texts are
//   read and written by property name. A form's own window title has the key
//   owner name + ".Caption".
// - The walk does not enter other windows (dialogs) or user controls (classes
//   whose name starts "ctl"): those localise themselves with their own Load.
class Tessaly
{
public:
    Tessaly();
    // A loader bound to the given storage from the start (tools and tests).
    explicit Tessaly(std::unique_ptr<IStorage> storage);
    ~Tessaly();

    Tessaly(const Tessaly &) = delete;
    Tessaly &operator=(const Tessaly &) = delete;

    // Localises the window title of a form and every control and menu item
    // of objControlsList (a form or user control). With keep true a text the
    // storage does not have stays as it is; with false it is cleared.
    // False when an error stopped the walk, with the pair filled.
    bool Load(const QString &strModuleName, QWidget *objControlsList,
              bool blnKeepDefaultIfNoLocalizationIsAvailable = true);
    bool Load(const QString &strModuleName, QWidget *objControlsList,
              bool blnKeepDefaultIfNoLocalizationIsAvailable, qint32 &lngErrNo,
              QString &strErrDescr);

    // The text of the number, or the German text.
    QString GetString(qint32 lngLocalizeID, const QString &strFallbackString);

    // One menu item (QMenu or QAction) or one control, as Load would.
    void GetMenue(QObject *objMenue, const QString &strOwnerName,
                  bool blnKeepDefaultIfNoLocalizationIsAvailable = true);
    void GetControl(QWidget *objControl, const QString &strOwnerName,
                    bool blnKeepDefaultIfNoLocalizationIsAvailable = true);

    QString LocalizeStoragePath() const { return m_path; }
    // Stored as it is; a storage bound before keeps its file.
    void setLocalizeStoragePath(const QString &path) { m_path = path; }

    bool hasBoundStorage() const { return m_storage != nullptr; }

private:
    enum class Connect { Bound, Failed, FailedLogged, Silent };
    Connect connectStorage(qint32 &lngErrNo, QString &strErrDescr);
    // Binds the storage for a single look-up; false when this call must
    // answer without it (the failure already logged).
    bool bindForLookup(const QString &suffix);

    struct Walk;
    bool getControlLocalization(Walk &walk, QWidget *control);
    bool getMenueLocalization(Walk &walk, QObject *item);
    QString loadControlLocalization(Walk &walk, const QString &fullName, const QString &part,
                                    const QString &current);
    QString getFullNamespace(Walk &walk, QWidget *control, QString &path, bool walkingUp);

    QString m_path;
    std::unique_ptr<IStorage> m_storage;
    bool m_fixedStorage = false;
    bool m_missingFileReported = false;
    bool m_noPathReported = false;
};
