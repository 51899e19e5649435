#pragma once

#include <QString>

// Database versions ("1.0", "2.3", "2.10") compared as numbers part by part:
// "2.10" is newer than "2.5", and "2.5" equals "2.5.0".
namespace DbVersion {

// True when the text is dot-separated whole numbers ("2", "2.5", "2.5.1").
bool isValid(const QString &version);

// -1, 0 or 1 as a is older than, equal to or newer than b. Sets *ok to false
// (and returns 0) when either text is no version.
int compare(const QString &a, const QString &b, bool *ok = nullptr);

// a and b name the same version.
bool same(const QString &a, const QString &b);

} // namespace DbVersion
