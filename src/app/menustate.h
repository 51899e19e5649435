#pragma once

#include <QList>
#include <QString>

// The main window's menu and toolbar state as one decision: the page shown,
// the user options that matter and what the program has registered go in,
// the enabled state of every command that depends on the category comes
// out, with the picture, tool tips and caption of the new-entry and look-up
// commands. The window only applies the decision (MakeMenueSettings);
// commands that no row names are never touched by it.
namespace MenuState {

// The parts that commands reach and that other parts of the program
// register. A command whose handler is missing stays disabled whatever the
// table says: it would do nothing.
struct Registrations
{
    // A real view per KategorieIndex; false while the page holds the
    // stand-in of a view not built yet.
    bool views[4] = {true, true, true, true};
    bool tree = true;
    bool columnChooser = true;
    bool findNoLinkEntries = true;
    bool findDubletten = true;
    bool auswahldatenEditor = true;
    bool auswahllistenAufraeumen = true;
    bool verleihErinnerung = true;
    bool verleihHistorie = true;
    bool updateCenter = true;
    bool bugReport = true;
    // The product web site (FAQ and forum pages).
    bool webSite = true;
};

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
    // Everything registered unless the caller says otherwise.
    Registrations registered;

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

// The commands outside the table that reach a dialog of another part: each
// with whether its handler is registered. The window keeps those without
// one disabled for good.
QList<Item> standing(const Registrations &registered);

} // namespace MenuState
