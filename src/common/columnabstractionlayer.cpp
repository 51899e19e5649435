/*
 * Loads the display names of columns into one hash map per category and answers lookups from them.
 * Construction runs InitColumnAbstractionLayer, InitBaseColumns and fillMaps in turn; fillMaps
 * reads three column tables and then adds fixed entries, stopping at the first error. A failure is
 * logged but does not stop construction, so the object may hold partly filled maps. Lookups still
 * work then, falling back to the native name for whatever is absent.
 */
#include "common/columnabstractionlayer.h"

#include "common/commonerrors_p.h"
#include "common/commonsql_p.h"
#include "db/dbconnection.h"

#include <QSqlQuery>

using namespace CommonErrors;

ColumnAbstractionLayer *g_objColumnAbstractionLayer = nullptr;

namespace {
const QString Module = QStringLiteral("ColumnAbstractionLayer");

QString keyOf(const QString &nativeName)
{
    // Storing and looking up must both use this key; a name inserted without it could not be found
    // reliably.
    return nativeName.toCaseFolded();
}
} // namespace

ColumnAbstractionLayer::ColumnAbstractionLayer()
{
    InitColumnAbstractionLayer();
}

ColumnAbstractionLayer::NameMap *ColumnAbstractionLayer::mapOf(const QString &module)
{
    // std::as_const selects the const overload below; without it this function would call itself
    // endlessly. Casting const away is allowed because this overload runs only on a non-const
    // object.
    return const_cast<NameMap *>(std::as_const(*this).mapOf(module));
}

const ColumnAbstractionLayer::NameMap *ColumnAbstractionLayer::mapOf(const QString &module) const
{
    if (module == QLatin1String("Audio"))
        return &mcolAudioColumns;
    if (module == QLatin1String("Video"))
        return &mcolVideoColumns;
    if (module == QLatin1String("DVDArchiv"))
        return &mcolDVDArchivColumns;
    if (module == QLatin1String("Cover"))
        return &mcolCoverColumns;
    return nullptr;
}

void ColumnAbstractionLayer::InitColumnAbstractionLayer()
{
    ErrPair err;
    if (!InitBaseColumns(err)) {
        ErrPair raised;
        // The pair in raised is dropped afterwards. The call matters for its log entry, which adds
        // this procedure to the error text.
        raise(raised, err, Module, Sub, QStringLiteral("InitColumnAbstractionLayer"));
    }
}

bool ColumnAbstractionLayer::InitBaseColumns(ErrPair &err)
{
    if (fillMaps(err))
        return true;
    Krondel::logError(err.lngErrNo, err.strErrDescr);
    return false;
}

bool ColumnAbstractionLayer::fillMaps(ErrPair &err)
{
    const QString procedure = QStringLiteral("InitBaseColumns");
    // A native name that a map holds already stops the filling, as adding a
    // key twice to a collection does.
    const auto add = [&](NameMap &map, const QString &native, const QString &shown) {
        // Rows "Album" and "ALBUM" fold to the same key, so the second one ends the filling with
        // error 457. Entries added before it stay in the map.
        const QString key = keyOf(native);
        if (map.contains(key)) {
            err.lngErrNo = DuplicateKey;
            err.strErrDescr =
                Krondel::errorText(description(DuplicateKey), Module, Function, procedure);
            return false;
        }
        map.insert(key, shown);
        return true;
    };

    for (const QString &module :
         {QStringLiteral("Audio"), QStringLiteral("Video"), QStringLiteral("DVDArchiv")}) {
        QSqlQuery query;
        if (!CommonSql::run(
                connectionFor(DB_USER),
                QStringLiteral("SELECT SpalteShow, NativeColName FROM tbl%1Cols").arg(module), {},
                query, err, Module, Function, procedure))
            return false;
        // The dereference relies on mapOf knowing each name in the loop's list. A new category
        // needs a branch there first, and a table named after it, as "Audio" leads to
        // tblAudioCols.
        NameMap &map = *mapOf(module);
        while (query.next()) {
            // The SELECT lists the shown name first, so column 1 is the key and column 0 the
            // value.
            if (!add(map, CommonSql::valueText(query.value(1)),
                     CommonSql::valueText(query.value(0))))
                return false;
        }
    }

    // The fixed entries. The column tables of a current file list "Medium"
    // themselves; their row wins, and the cover entries are still added.
    const auto fixed = [](NameMap &map, const QString &native, const QString &shown) {
        const QString key = keyOf(native);
        if (!map.contains(key))
            map.insert(key, shown);
    };
    const bool german = g_strDBLanguage == QLatin1String("DE");
    const bool english = g_strDBLanguage == QLatin1String("EN");
    // For other database languages no fixed entry is added. The cover map, which no table fills,
    // then stays empty, and cover lookups return native names.
    if (german || english) {
        const QString medium = german ? QStringLiteral("Medium") : QStringLiteral("Media");
        fixed(mcolAudioColumns, QStringLiteral("Medium"), medium);
        fixed(mcolVideoColumns, QStringLiteral("Medium"), medium);
        fixed(mcolCoverColumns, QStringLiteral("Name"), QStringLiteral("Name"));
        fixed(mcolCoverColumns, QStringLiteral("Kategorie"),
              german ? QStringLiteral("Kategorie") : QStringLiteral("Category"));
        fixed(mcolCoverColumns, QStringLiteral("CoverTyp"),
              german ? QStringLiteral("CoverTyp") : QStringLiteral("CoverType"));
        fixed(mcolCoverColumns, QStringLiteral("Schreibgeschützt"),
              german ? QStringLiteral("Schreibgeschützt") : QStringLiteral("ReadOnly"));
    }
    return true;
}

QString ColumnAbstractionLayer::GetVirtualColumnName(const QString &strNativeColName,
                                                     const QString &strColSourceModule) const
{
    const NameMap *map = mapOf(strColSourceModule);
    // An unknown category returns silently, while a missing name in a known category is logged on
    // every lookup, so repeated lookups repeat the entry.
    if (!map)
        return strNativeColName;
    const auto it = map->constFind(keyOf(strNativeColName));
    if (it == map->constEnd()) {
        log(InvalidProcedureCall, description(InvalidProcedureCall), Module, Function,
            QStringLiteral("GetVirtualColumnName"));
        return strNativeColName;
    }
    return it.value();
}

QString VirtualColumnName(const QString &strNativeColName, const QString &strColSourceModule)
{
    if (!g_objColumnAbstractionLayer)
        return strNativeColName;
    return g_objColumnAbstractionLayer->GetVirtualColumnName(strNativeColName, strColSourceModule);
}
