#pragma once

#include <QList>
#include <QString>

// The main window's menu and toolbar state as one decision: the page shown
// and the user options that matter go in, the enabled state of every
// command that depends on the category comes out, with the picture, tool
// tips and caption of the new-entry and look-up commands. The window only
// applies the decision (MakeMenueSettings); commands that no row names are
// never touched.
namespace MenuState {

struct Inputs
{
    // KategorieIndex of the page shown: 0 DVD archive, 1 cover, 2 video,
    // 3 audio.
    int page = -1;
    bool dvdArchivIsActive = false;
    bool videoModuleIsActive = false;
    // 1: the user's own DVDs are kept in the DVD archive (My DVDs).
    int dvdArchivManagesDVDModule = 0;
    QString dvdArchivDBPath;
    bool useWinAmp4Audio = false;
    bool useWinAmp4Video = false;

    // The options as g_objUser holds them now (all off without a user).
    static Inputs fromUser(int page);
};

struct Item
{
    // "tlbMain", "tlbExtras", "tlbOnline", "tlbPlayer", or empty for a menu
    // item.
    QString toolbar;
    // The button key or the menu item's name.
    QString key;
    bool enabled = false;

    bool operator==(const Item &other) const = default;
};

struct Decision
{
    // False for a page outside 0..3, which changes nothing.
    bool valid = false;
    // In the order they are set: tlbMain, tlbExtras, tlbOnline and tlbPlayer
    // top to bottom, then the menu items.
    QList<Item> items;
    // Key of the picture of tlbMain "Neu" in the window's image list.
    QString newPicture;
    QString newToolTip;
    // Tool tip of tlbMain "CDDB-Brenvik-Mirelle".
    QString lookupToolTip;
    // Caption of mnuDateiNewAudioCD.
    QString lookupCaption;

    // The state of one row; false when no row names it.
    bool enabled(const QString &toolbar, const QString &key) const;
    bool names(const QString &toolbar, const QString &key) const;
};

Decision decide(const Inputs &inputs);

} // namespace MenuState
