#include "shared/pdftarget.h"

#include "platform/appfolders.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextBoundaryFinder>

#include <unistd.h>

namespace PdfTarget {

namespace {

const QString Suffix = QStringLiteral(".pdf");

QString tooLongText(qsizetype limit)
{
    return GetString(9185, QStringLiteral("Der Dateiname ist zu lang: hier sind höchstens %1 Bytes "
                                          "erlaubt (Umlaute und Sonderzeichen zählen mehrfach)."))
        .arg(limit);
}

bool fits(const QString &folder, const QString &fileName)
{
    return QFile::encodeName(fileName).size() <= maxNameBytes(folder);
}

// The dialog greys Save for a name longer than the file system takes and
// says nothing; a line below the name field says why, as long as the typed
// name (with the ".pdf" it will get) does not fit. The desktop's own dialog,
// where one is used, has no such field and speaks for itself.
void explainTooLongNames(QFileDialog &dialog)
{
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (!edit || !grid)
        return;
    auto *reason = new QLabel(&dialog);
    reason->setObjectName(QStringLiteral("lblNameTooLong"));
    reason->setTextFormat(Qt::PlainText);
    reason->setWordWrap(true);
    reason->hide();
    grid->addWidget(reason, grid->rowCount(), 0, 1, grid->columnCount());
    const auto update = [&dialog, edit, reason] {
        const QString typed = edit->text().trimmed();
        const QFileInfo target(dialog.directory().filePath(typed));
        QString name = target.fileName();
        if (!name.isEmpty() && !name.endsWith(Suffix, Qt::CaseInsensitive))
            name += Suffix;
        const QString folder = target.absolutePath();
        const bool tooLong = !name.isEmpty() && !fits(folder, name);
        if (tooLong)
            reason->setText(tooLongText(maxNameBytes(folder)));
        reason->setVisible(tooLong);
    };
    QObject::connect(edit, &QLineEdit::textChanged, reason, update);
    QObject::connect(&dialog, &QFileDialog::directoryEntered, reason, update);
    update();
}

} // namespace

qsizetype maxNameBytes(const QString &folder)
{
    // The folder's file system tells its limit; where it does not (a folder
    // not made yet), the common one of Linux file systems.
    QFileInfo place(folder);
    while (!place.isDir() && place.absolutePath() != place.absoluteFilePath())
        place = QFileInfo(place.absolutePath());
    const long limit =
        ::pathconf(QFile::encodeName(place.absoluteFilePath()).constData(), _PC_NAME_MAX);
    return limit > 0 ? qsizetype(limit) : qsizetype(255);
}

QString fittingName(const QString &folder, const QString &name)
{
    QString base = name.trimmed();
    base.replace(QLatin1Char('/'), QLatin1Char('-'));
    base.remove(QChar(0));
    if (fits(folder, base + Suffix))
        return base;
    // Cut at the end of a whole character (a letter with its accents, a pair
    // that makes one sign), never inside one.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, base);
    qsizetype cut = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        if (!fits(folder, base.left(at) + Suffix))
            break;
        cut = at;
    }
    base.truncate(cut);
    return base.trimmed();
}

QString choose(QWidget *owner, const QString &caption, const QString &name, const Chooser &chooser)
{
    const QString start = AppFolders::dialogStartFolder(AppFolders::FileKind::Documents);
    QString suggestion = start + QLatin1Char('/') + fittingName(start, name) + Suffix;
    for (;;) {
        QString path;
        if (chooser) {
            path = chooser(owner, suggestion);
        } else {
            QFileDialog dialog(owner, caption, suggestion, QStringLiteral("PDF (*.pdf)"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            explainTooLongNames(dialog);
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                path = dialog.selectedFiles().constFirst();
        }
        if (path.isEmpty())
            return QString();
        if (!path.endsWith(Suffix, Qt::CaseInsensitive))
            path += Suffix;
        const QFileInfo chosen(path);
        AppFolders::rememberFolder(AppFolders::FileKind::Documents, path);
        if (fits(chosen.absolutePath(), chosen.fileName()))
            return path;
        // A name typed too long is said, and a shortened one offered.
        Services::messages().show(tooLongText(maxNameBytes(chosen.absolutePath())),
                                  MessageService::Icon::Warning, MessageService::Buttons::Ok,
                                  MessageService::defaultTitle(), owner);
        QString typed = chosen.fileName();
        typed.chop(Suffix.size());
        suggestion = chosen.absolutePath() + QLatin1Char('/') +
                     fittingName(chosen.absolutePath(), typed) + Suffix;
    }
}

} // namespace PdfTarget
