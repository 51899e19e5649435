#include "shared/pdftarget.h"

#include "platform/appfolders.h"

#include <QFileDialog>

namespace PdfTarget {

QString choose(QWidget *owner, const QString &caption, const QString &name,
               const Chooser &chooser)
{
    const QString suggestion = AppFolders::dialogStartFolder(AppFolders::FileKind::Documents) +
                               QLatin1Char('/') + name + QStringLiteral(".pdf");
    QString path = chooser ? chooser(owner, suggestion)
                           : QFileDialog::getSaveFileName(owner, caption, suggestion,
                                                          QStringLiteral("PDF (*.pdf)"));
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    AppFolders::rememberFolder(AppFolders::FileKind::Documents, path);
    return path;
}

} // namespace PdfTarget
