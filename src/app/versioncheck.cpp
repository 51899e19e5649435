/*
 * Sorts a pair of database versions into one outcome by comparing each with the program's version,
 * leaving the reading of version texts to DbVersion.
 */
#include "app/versioncheck.h"

#include "db/dbversion.h"

namespace VersionCheck {

int compare(const QString &a, const QString &b, bool *ok)
{
    return DbVersion::compare(a, b, ok);
}

bool isReadable(const QString &version)
{
    return DbVersion::isValid(version);
}

Outcome check(const QString &programVersion, const QString &mainVersion, const QString &userVersion)
{
    if (!isReadable(mainVersion) || !isReadable(userVersion))
        return Outcome::Unreadable;
    const int m = compare(mainVersion, programVersion);
    const int u = compare(userVersion, programVersion);
    // With the program at 2.5, databases at 2.4 and 2.6 give Newer, as this test comes first.
    if (m > 0 || u > 0)
        return Outcome::Newer;
    if (m < 0 || u < 0)
        return Outcome::Older;
    return Outcome::Current;
}

} // namespace VersionCheck
