#pragma once

#include <QList>
#include <QString>

// The report templates of a module's folder, as both wizards list them.
namespace ReportTemplates {

struct Entry
{
    QString name; // the file name up to its last "."
    int kind = 0; // 0 list (".LRPT"), 1 card (".DRPT")
};

// Files directly in the folder ending ".LRPT" or ".DRPT" (any case), in the
// order the folder gives them; other files are skipped. False when the
// folder cannot be read (the list is then empty).
bool list(const QString &folder, QList<Entry> &out);

// A report name the file system can hold as it stands: no path separator,
// not "." or "..", none of the characters a file name cannot hold on the
// platforms the templates travel to, no control characters.
bool isValidName(const QString &name);

} // namespace ReportTemplates
