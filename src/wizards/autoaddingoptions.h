#pragma once

class QBoxLayout;
class QCheckBox;
class QRadioButton;
class User;

// The files-from-disk options the new-entry dialogs share: what becomes of
// entries already there (ignore, refresh, add) and whether subfolders are
// searched. A dialog with a files-from-disk way derives from it next to
// WizardFrame, so the controls keep their names on the dialog.
class AutoAddingOptions
{
public:
    QRadioButton *optStep2_Ignore = nullptr;
    QRadioButton *optStep2_Refresh = nullptr;
    QRadioButton *optStep2_Add = nullptr;
    QCheckBox *chkStep2_TrackSubFolders = nullptr;

protected:
    // The options frame in the page's column; lineName names the separator
    // above the subfolder box.
    void addAutoAddingOptions(QBoxLayout *outer, const char *lineName);
    void loadAutoAddingOptions(const User &u);
    void storeAutoAddingOptions(User &u) const;
};
