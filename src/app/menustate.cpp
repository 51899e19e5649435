/*
 * Works out which menu and toolbar commands can be used on one category page, and which picture,
 * tool tips and caption the new-entry and look-up commands carry. fromUser gathers the user's
 * options into an Inputs; decide reads the page's column from a fixed table, combines it with what
 * is registered and returns a Decision, whose two lookups then search the finished list. standing
 * treats the commands whose state rests on registration alone, whatever the page. No widget is
 * touched here, so applying the result is up to the caller.
 */
#include "app/menustate.h"

#include "platform/services.h"
#include "settings/user.h"

namespace MenuState {

// Copies the options once; later changes in g_objUser do not reach the returned object. The page
// is stored unchecked, since decide rejects a bad one, and registered keeps its defaults, so a
// caller with missing parts has to fill it in before calling decide.
Inputs Inputs::fromUser(int page)
{
    Inputs in;
    in.page = page;
    if (!g_objUser)
        return in;
    in.dvdArchivIsActive = g_objUser->DVDArchivIsActive();
    in.videoModuleIsActive = g_objUser->VideoModuleIsActive();
    in.dvdArchivManagesDVDModule = g_objUser->DVDArchivManagesDVDModule();
    in.dvdArchivDBPath = g_objUser->DVDArchivDBPath();
    in.useWinAmp4Audio = g_objUser->UseWinAmp4Audio();
    in.useWinAmp4Video = g_objUser->UseWinAmp4Video();
    return in;
}

// Both toolbar and key have to match, with an empty toolbar for menu items; the first match wins.
// False can mean "disabled" or "not in the list", and names tells the two apart.
bool Decision::enabled(const QString &toolbar, const QString &key) const
{
    for (const Item &i : items) {
        if (i.toolbar == toolbar && i.key == key)
            return i.enabled;
    }
    return false;
}

// Also false for every pair when the decision is invalid, because decide then returns before it
// adds an item.
bool Decision::names(const QString &toolbar, const QString &key) const
{
    for (const Item &i : items) {
        if (i.toolbar == toolbar && i.key == key)
            return true;
    }
    return false;
}

Decision decide(const Inputs &in)
{
    Decision d;
    // Has to come before anything else: the page is used below as an index into reg.views,
    // Row::state and texts, which have four entries each. The default page -1 ends here with an
    // empty, invalid decision.
    if (in.page < 0 || in.page > 3)
        return d;
    d.valid = true;

    // A and AM differ only when the archive is active but does not manage the user's own DVDs.
    // With dvdArchivIsActive true and dvdArchivManagesDVDModule 0, A is true and AM false: on page
    // 0 "Filter" can be used while "Neu" stays off.
    const bool A = in.dvdArchivIsActive;
    const bool AM = A && in.dvdArchivManagesDVDModule == 1;
    // Independent of the page, which is why its rows repeat S in all four columns. An empty path
    // switches it off even when both modules are active.
    const bool S =
        !in.dvdArchivDBPath.isEmpty() && (in.dvdArchivIsActive || in.videoModuleIsActive);
    const bool WA = in.useWinAmp4Audio;
    const bool WV = in.useWinAmp4Video;
    const bool on = true;
    const bool off = false;

    // What a command needs to do anything: the view of the page, the
    // archive or audio view whatever the page, the tree, or a dialog.
    enum class Need {
        Nothing,
        View,
        ArchiveView,
        AudioView,
        AutoFilter, // the archive view on its page, the tree on the others
        ColumnChooser,
        FindNoLink,
        FindTwice,
        LookupEditor,
        LookupCleanUp,
    };
    const Registrations &reg = in.registered;
    // Translates a row's need into the matching registration flag. Need::View follows the page
    // shown, while ArchiveView and AudioView look at a fixed index: on page 2 the online
    // synchronisation still depends on reg.views[0].
    auto handled = [&](Need need) {
        switch (need) {
        case Need::Nothing:
            return true;
        case Need::View:
            return reg.views[in.page];
        case Need::ArchiveView:
            return reg.views[0];
        case Need::AudioView:
            return reg.views[3];
        case Need::AutoFilter:
            return in.page == 0 ? reg.views[0] : reg.tree;
        case Need::ColumnChooser:
            // The dialog alone is not enough, as it chooses columns for the view of the page,
            // which must be a real one too.
            return reg.columnChooser && reg.views[in.page];
        case Need::FindNoLink:
            return reg.findNoLinkEntries;
        case Need::FindTwice:
            return reg.findDubletten;
        case Need::LookupEditor:
            return reg.auswahldatenEditor;
        case Need::LookupCleanUp:
            return reg.auswahllistenAufraeumen;
        }
        return false;
    };

    // Columns by KategorieIndex: DVD archive (0), cover (1), video (2),
    // audio (3).
    struct Row
    {
        const char *toolbar;
        const char *key;
        bool state[4];
        Need need;
    };
    const Need V = Need::View;
    // The order of the rows is the order of Decision::items. A new command needs a state for each
    // of the four pages and the need that its handler really has; with a wrong need it would be
    // enabled although nothing answers it.
    const Row rows[] = {
        {"tlbMain", "Neu", {AM, on, on, on}, V},
        {"tlbMain", "AutoAdding", {off, off, on, on}, V},
        {"tlbMain", "CDDB-Brenvik-Mirelle", {AM, on, on, on}, V},
        {"tlbMain", "Save", {off, on, on, on}, V},
        {"tlbMain", "Undo_Cancel", {off, off, on, on}, V},
        {"tlbMain", "Export", {off, off, on, on}, V},
        {"tlbMain", "Drucken", {off, on, on, on}, V},
        {"tlbExtras", "FastSearch", {A, on, on, on}, V},
        {"tlbExtras", "Filter", {A, on, on, on}, V},
        {"tlbExtras", "MultiChange", {off, off, on, on}, V},
        {"tlbExtras", "Sort", {A, on, on, on}, V},
        {"tlbOnline", "OnlineSynchronisation", {S, S, S, S}, Need::ArchiveView},
        {"tlbPlayer", "Play", {off, off, on, on}, V},
        {"tlbPlayer", "Pause", {off, off, WV, WA}, V},
        {"tlbPlayer", "Stop", {off, off, WV, WA}, V},
        {"tlbPlayer", "Add2Playlist", {off, off, off, WA}, Need::AudioView},
        {"", "mnuDateiNewEntry", {AM, on, on, on}, V},
        {"", "mnuDateiNewFileAdd", {off, off, on, on}, V},
        {"", "mnuDateiNewAutoAdd", {off, off, on, on}, V},
        {"", "mnuDateiNewAudioCD", {AM, on, on, on}, V},
        {"", "mnuDateiDatenExport", {off, off, on, on}, V},
        {"", "mnuDateiDrucken", {off, on, on, on}, V},
        {"", "mnuDateiDruckvorlagenBearbeiten", {off, off, on, on}, V},
        {"", "mnuEditSaveChanges", {off, on, on, on}, V},
        {"", "mnuEditCancelChanges", {off, off, on, on}, V},
        {"", "mnuEditSelectAll", {A, on, on, on}, V},
        {"", "mnuEditMultiChange", {off, off, on, on}, V},
        {"", "mnuAnsichtSpalten", {A, off, on, on}, Need::ColumnChooser},
        {"", "mnuExtrasOnlineSynchronisation", {S, S, S, S}, Need::ArchiveView},
        {"", "mnuExtrasArchivDBCompress", {S, S, S, S}, Need::Nothing},
        {"", "mnuDatenSortieren", {A, on, on, on}, V},
        {"", "mnuDatenFastSearch", {A, on, on, on}, V},
        {"", "mnuDatenFilter", {A, on, on, on}, V},
        {"", "mnuDatenUpdateAutoFilter", {A, off, on, on}, Need::AutoFilter},
        {"", "mnuDatenBatchUpdate", {off, off, on, on}, V},
        {"", "mnuDatenAuswahllistenAufräumen", {off, off, on, on}, Need::LookupCleanUp},
        {"", "mnuDatenAuswahldatenEditieren", {off, off, on, on}, Need::LookupEditor},
        {"", "mnuDatenCleanDBFindTwice", {off, off, on, on}, Need::FindTwice},
        {"", "mnuDatenCleanDBFindNoLink", {off, off, on, on}, Need::FindNoLink},
    };
    // A command is enabled only if the table and the registration both agree. On page 3 with
    // useWinAmp4Audio false, "Pause" reads state[3] = WA = false and stays off although the audio
    // view is registered. Keys are decoded as UTF-8 because one menu name contains an umlaut.
    for (const Row &r : rows)
        d.items.append({QString::fromLatin1(r.toolbar), QString::fromUtf8(r.key),
                        r.state[in.page] && handled(r.need)});

    struct PageTexts
    {
        const char *picture;
        int newTip;
        const char *newTipText;
        int lookupTip;
        const char *lookupTipText;
        int lookupCaption;
        const char *lookupCaptionText;
    };
    // Indexed by page, so the order has to stay archive, cover, video, audio. The ampersand in the
    // captions marks the menu's access key, which is why the tool tips have their own texts
    // without it.
    const PageTexts texts[] = {
        {"Neu_DVDArchiv", 369, "Neue DVD verwalten", 370, "Neue DVD zur Verwaltung hinzufügen", 371,
         "Neue &DVD zur Verwaltung hinzufügen"},
        {"Neu_Cover", 366, "Neuer Coverdatensatz", 367, "Neues Cover hinzufügen (Mirelle)", 368,
         "Neues &Cover hinzufügen (Mirelle)"},
        {"Neu_Video", 363, "Neuer Videodatensatz", 364, "Neue DVD hinzufügen (Brenvik)", 365,
         "Neue &DVD hinzufügen (Brenvik)"},
        {"Neu_Audio", 360, "Neuer Audiodatensatz", 361, "Neue Audio-CD hinzufügen (CDDB)", 362,
         "Neue Audio-&CD hinzufügen (CDDB)"},
    };
    const PageTexts &t = texts[in.page];
    d.newPicture = QString::fromLatin1(t.picture);
    d.newToolTip = GetString(t.newTip, QString::fromUtf8(t.newTipText));
    d.lookupToolTip = GetString(t.lookupTip, QString::fromUtf8(t.lookupTipText));
    d.lookupCaption = GetString(t.lookupCaption, QString::fromUtf8(t.lookupCaptionText));
    return d;
}

// A command found both in the menu and on a toolbar gets two entries with the same flag, so both
// places agree. decide names none of these commands, so applying a page's decision cannot enable
// one of them again.
QList<Item> standing(const Registrations &r)
{
    return {
        {QString(), QStringLiteral("mnuExtrasVerleihErinnerung"), r.verleihErinnerung},
        {QStringLiteral("tlbDatenbank"), QStringLiteral("VerleihErinnerung"), r.verleihErinnerung},
        {QString(), QStringLiteral("mnuExtrasVerleihHistorie"), r.verleihHistorie},
        {QStringLiteral("tlbDatenbank"), QStringLiteral("VerleihHistorie"), r.verleihHistorie},
        {QString(), QStringLiteral("mnuExtrasUpdateCenter"), r.updateCenter},
        {QStringLiteral("tlbOnline"), QStringLiteral("UpdateCenter"), r.updateCenter},
        {QString(), QStringLiteral("mnuHelpBugReport"), r.bugReport},
        {QString(), QStringLiteral("mnuHelpFAQ"), r.webSite},
        {QString(), QStringLiteral("mnuHelpForum"), r.webSite},
    };
}

} // namespace MenuState
