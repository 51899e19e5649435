/*
 * Holds the run-time choices of the quick search and the entry wizards as plain globals and puts
 * them back to their start values in one function. That function works through Audio, Video, Cover
 * and DVDArchiv in turn, asking the column layer for one column name in each. It stops at the
 * first look-up that finds no column layer, so the order of the blocks decides which values are
 * already fresh at that point.
 */
#include "settings/modglobalsettings.h"

#include "common/columnabstractionlayer.h"
#include "errlog/krondel.h"

qint32 g_lngAudioNewOption = 0;
QString g_strAudioFastSearchCol;
qint32 g_lngAudioFastSearchCompare = 0;
qint32 g_lngAudioFastSearchResultMode = 0;
qint32 g_lngVideoNewOption = 0;
QString g_strVideoFastSearchCol;
qint32 g_lngVideoFastSearchCompare = 0;
qint32 g_lngVideoFastSearchResultMode = 0;
qint32 g_lngCoverNewOption = 0;
QString g_strCoverFastSearchCol;
qint32 g_lngCoverFastSearchCompare = 0;
qint32 g_lngCoverFastSearchResultMode = 0;
qint32 g_lngDVDArchivNewOption = 0;
QString g_strDVDArchivFastSearchCol;
qint32 g_lngDVDArchivFastSearchCompare = 0;
qint32 g_lngDVDArchivFastSearchResultMode = 0;
qint32 g_lngCoverLinkOption = 0;

namespace modGlobalSettings {

namespace {
constexpr qint32 ErrObjectNotSet = 91;
} // namespace

void InitSessionBasedVariables()
{
    // Returns false and leaves the target untouched when the layer object is missing, so each
    // caller can stop right away.
    const auto columnName = [](const char *nativeName, const char *module, QString &target) {
        if (!g_objColumnAbstractionLayer) {
            Krondel::logError(ErrObjectNotSet,
                              QStringLiteral("Object variable or With block variable not set"),
                              QStringLiteral("modGlobalSettings"), QStringLiteral("Sub"),
                              QStringLiteral("InitSessionBasedVariables"));
            return false;
        }
        target = g_objColumnAbstractionLayer->GetVirtualColumnName(QString::fromUtf8(nativeName),
                                                                   QString::fromUtf8(module));
        return true;
    };

    // Set before the look-up: without the layer this is already 1, while the compare and result
    // mode below keep their former values.
    g_lngAudioNewOption = 1;
    if (!columnName("Songtitel", "Audio", g_strAudioFastSearchCol))
        return;
    // The explicit 0 matters on a repeated call, when the user may have chosen another comparison
    // since.
    g_lngAudioFastSearchCompare = 0;
    g_lngAudioFastSearchResultMode = 1;

    g_lngVideoNewOption = 1;
    if (!columnName("Filmtitel", "Video", g_strVideoFastSearchCol))
        return;
    g_lngVideoFastSearchCompare = 0;
    g_lngVideoFastSearchResultMode = 1;

    g_lngCoverNewOption = 1;
    if (!columnName("Name", "Cover", g_strCoverFastSearchCol))
        return;
    g_lngCoverFastSearchCompare = 0;
    g_lngCoverFastSearchResultMode = 1;

    g_lngDVDArchivNewOption = 1;
    if (!columnName("Filmtitel", "DVDArchiv", g_strDVDArchivFastSearchCol))
        return;
    g_lngDVDArchivFastSearchCompare = 0;
    g_lngDVDArchivFastSearchResultMode = 1;

    // Unlike the wizards, the cover link starts with "create a new cover".
    g_lngCoverLinkOption = 2;
}

} // namespace modGlobalSettings
