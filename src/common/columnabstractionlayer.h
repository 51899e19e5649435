#pragma once

#include "errlog/krondel.h"

#include <QHash>
#include <QString>

// Maps the stored (native) name of a column to the name under which the
// grids, filters, reports and exports show it, per category. Created once
// at start-up, after both databases are open and g_strDBLanguage is known;
// the maps are read then from the column tables of the user settings
// (SpalteShow, NativeColName) plus fixed entries of the database language,
// and are not rebuilt later.
class ColumnAbstractionLayer
{
public:
    ColumnAbstractionLayer();

    // The display name of strNativeColName (letter case ignored) in the
    // category "Audio", "Video", "Cover" or "DVDArchiv" (compared exactly).
    // Another category gives the native name; a name the category lacks is
    // logged and gives the native name.
    QString GetVirtualColumnName(const QString &strNativeColName,
                                 const QString &strColSourceModule) const;

private:
    void InitColumnAbstractionLayer();
    bool InitBaseColumns(ErrPair &err);
    bool fillMaps(ErrPair &err);

    using NameMap = QHash<QString, QString>; // case-folded native name -> display name
    NameMap *mapOf(const QString &module);
    const NameMap *mapOf(const QString &module) const;

    NameMap mcolAudioColumns;
    NameMap mcolVideoColumns;
    NameMap mcolDVDArchivColumns;
    NameMap mcolCoverColumns;
};

// The program's one instance, created and deleted by the start-up and
// shut-down of the main window. Helpers that need display names read it
// through this pointer; while it is null they use the native names.
extern ColumnAbstractionLayer *g_objColumnAbstractionLayer;

// g_objColumnAbstractionLayer->GetVirtualColumnName, or the native name
// while there is no instance.
QString VirtualColumnName(const QString &strNativeColName, const QString &strColSourceModule);
