#include "app/menustate.h"

#include "platform/services.h"
#include "settings/user.h"

namespace MenuState {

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

bool Decision::enabled(const QString &toolbar, const QString &key) const
{
    for (const Item &i : items) {
        if (i.toolbar == toolbar && i.key == key)
            return i.enabled;
    }
    return false;
}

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
    if (in.page < 0 || in.page > 3)
        return d;
    d.valid = true;

    const bool A = in.dvdArchivIsActive;
    const bool AM = A && in.dvdArchivManagesDVDModule == 1;
    const bool S =
        !in.dvdArchivDBPath.isEmpty() && (in.dvdArchivIsActive || in.videoModuleIsActive);
    const bool WA = in.useWinAmp4Audio;
    const bool WV = in.useWinAmp4Video;
    const bool on = true;
    const bool off = false;

    // Columns by KategorieIndex: DVD archive (0), cover (1), video (2),
    // audio (3).
    struct Row
    {
        const char *toolbar;
        const char *key;
        bool state[4];
    };
    const Row rows[] = {
        {"tlbMain", "Neu", {AM, on, on, on}},
        {"tlbMain", "AutoAdding", {off, off, on, on}},
        {"tlbMain", "CDDB-Brenvik-Mirelle", {AM, on, on, on}},
        {"tlbMain", "Save", {off, on, on, on}},
        {"tlbMain", "Undo_Cancel", {off, off, on, on}},
        {"tlbMain", "Export", {off, off, on, on}},
        {"tlbMain", "Drucken", {off, on, on, on}},
        {"tlbExtras", "FastSearch", {A, on, on, on}},
        {"tlbExtras", "Filter", {A, on, on, on}},
        {"tlbExtras", "MultiChange", {off, off, on, on}},
        {"tlbExtras", "Sort", {A, on, on, on}},
        {"tlbOnline", "OnlineSynchronisation", {S, S, S, S}},
        {"tlbPlayer", "Play", {off, off, on, on}},
        {"tlbPlayer", "Pause", {off, off, WV, WA}},
        {"tlbPlayer", "Stop", {off, off, WV, WA}},
        {"tlbPlayer", "Add2Playlist", {off, off, off, WA}},
        {"", "mnuDateiNewEntry", {AM, on, on, on}},
        {"", "mnuDateiNewFileAdd", {off, off, on, on}},
        {"", "mnuDateiNewAutoAdd", {off, off, on, on}},
        {"", "mnuDateiNewAudioCD", {AM, on, on, on}},
        {"", "mnuDateiDatenExport", {off, off, on, on}},
        {"", "mnuDateiDrucken", {off, on, on, on}},
        {"", "mnuDateiDruckvorlagenBearbeiten", {off, off, on, on}},
        {"", "mnuEditSaveChanges", {off, on, on, on}},
        {"", "mnuEditCancelChanges", {off, off, on, on}},
        {"", "mnuEditSelectAll", {A, on, on, on}},
        {"", "mnuEditMultiChange", {off, off, on, on}},
        {"", "mnuAnsichtSpalten", {A, off, on, on}},
        {"", "mnuExtrasOnlineSynchronisation", {S, S, S, S}},
        {"", "mnuExtrasArchivDBCompress", {S, S, S, S}},
        {"", "mnuDatenSortieren", {A, on, on, on}},
        {"", "mnuDatenFastSearch", {A, on, on, on}},
        {"", "mnuDatenFilter", {A, on, on, on}},
        {"", "mnuDatenUpdateAutoFilter", {A, off, on, on}},
        {"", "mnuDatenBatchUpdate", {off, off, on, on}},
        {"", "mnuDatenAuswahllistenAufräumen", {off, off, on, on}},
        {"", "mnuDatenAuswahldatenEditieren", {off, off, on, on}},
        {"", "mnuDatenCleanDBFindTwice", {off, off, on, on}},
        {"", "mnuDatenCleanDBFindNoLink", {off, off, on, on}},
    };
    for (const Row &r : rows)
        d.items.append(
            {QString::fromLatin1(r.toolbar), QString::fromUtf8(r.key), r.state[in.page]});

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

} // namespace MenuState
