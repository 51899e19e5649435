/*
 * Finds the report templates of a folder by their file endings and checks whether a text can serve
 * as a report's file name.
 */
#include "printing/report/reporttemplates.h"

#include <QDir>

namespace ReportTemplates {

bool list(const QString &folder, QList<Entry> &out)
{
    out.clear();
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return false;
    // Hidden files are asked for too, so on Unix a template whose name starts with a dot is
    // listed.
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString &f : files) {
        const QString end = f.right(5);
        int kind = -1;
        if (end.compare(QLatin1String(".LRPT"), Qt::CaseInsensitive) == 0)
            kind = 0;
        else if (end.compare(QLatin1String(".DRPT"), Qt::CaseInsensitive) == 0)
            kind = 1;
        if (kind < 0)
            continue;
        out.append({f.left(f.lastIndexOf(QLatin1Char('.'))), kind});
    }
    return true;
}

bool isValidName(const QString &name)
{
    // Two dots in a row are refused anywhere in the name: "a..b" fails, "a.b" passes.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1String("..")))
        return false;
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || forbidden.contains(c))
            return false;
    }
    return true;
}

} // namespace ReportTemplates
