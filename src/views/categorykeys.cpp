/*
 * Converts between the category numberings and the key texts, answering input out of range with an
 * empty text, -1 or 0.
 */
#include "views/categorykeys.h"

#include <QStringList>

namespace Kategorie {

namespace {
// The position in the list is the index, so the order must match the Index enum and the length
// must match Count.
const QStringList &keys()
{
    // By KategorieIndex.
    static const QStringList k = {QStringLiteral("DVDArchiv"), QStringLiteral("Cover"),
                                  QStringLiteral("Video"), QStringLiteral("Audio")};
    return k;
}
} // namespace

QString keyOfIndex(int kategorieIndex)
{
    return kategorieIndex >= 0 && kategorieIndex < Count ? keys().at(kategorieIndex) : QString();
}

int indexOfKey(const QString &key)
{
    for (int i = 0; i < Count; ++i) {
        if (keys().at(i).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int indexOfModul(int modulNummer)
{
    // The two numberings run in opposite directions, so the same subtraction converts both ways:
    // module 1 gives 4 - 1 = 3, and modulOfIndex turns 3 back into 1.
    return modulNummer >= 1 && modulNummer <= Count ? Count - modulNummer : -1;
}

int modulOfIndex(int kategorieIndex)
{
    return kategorieIndex >= 0 && kategorieIndex < Count ? Count - kategorieIndex : 0;
}

} // namespace Kategorie
