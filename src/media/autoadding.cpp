/*
 * Walks a folder tree, collects the files with a wanted extension and sorts them by whether the
 * catalogue table already describes them. AddFiles drives the scan: it shows the progress window,
 * lets TrackFolders4Typ fill one list, then goes through that list and, where the import setting
 * calls for it, asks CheckDBEntry about the file. Cancel reaches the scan through mblnAbort, which
 * the walk and the loop poll. What could not be opened or compared gathers in m_problems, apart
 * from the result. The table name must be set before the first lookup, because the query is
 * prepared once from it.
 */
#include "media/autoadding.h"

#include "db/dbconnection.h"
#include "db/dberror.h"
#include "errlog/krondel.h"
#include "media/directorywalker.h"
#include "media/frmanimationautoadding.h"
#include "platform/services.h"
#include "settings/user.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStorageInfo>

#include <unistd.h>

namespace {

// One hook for all scans, empty until set; it is returned by reference so that setWindowHook can
// assign through it.
std::function<void(frmAnimationAutoAdding *)> &windowHook()
{
    static std::function<void(frmAnimationAutoAdding *)> hook;
    return hook;
}

// The extension: the text after the last "." of the name, at most four
// characters; empty when there is none.
QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString ext = name.mid(dot + 1);
    // "song.flac" gives "flac" (four characters), "a.jpeg2" gives nothing (five), and a name
    // ending in a dot gives an empty text as well.
    return ext.size() > 4 ? QString() : ext;
}

} // namespace

AutoAdding::AutoAdding(QObject *parent) : QObject(parent) {}

// AddFiles clears the pointer as it ends, so a window is found here only when AddFiles did not get
// that far.
AutoAdding::~AutoAdding()
{
    if (objAnimationAutoAdding)
        objAnimationAutoAdding->unload();
}

void AutoAdding::setWindowHook(std::function<void(frmAnimationAutoAdding *)> hook)
{
    windowHook() = std::move(hook);
}

void AutoAdding::AbortAutoAdding(bool &blnAbort)
{
    mblnAbort = blnAbort;
}

bool AutoAdding::isTrashFolder(const QString &folder)
{
    // Made absolute and cleaned, so that a relative path or a trailing slash does not defeat the
    // comparisons below. Symbolic links are not resolved.
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString home =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/Trash"));
    if (path == home)
        return true;
    // For uid 1000 the names are ".Trash" and ".Trash-1000". Testing the name first spares all
    // other folders the volume lookup below.
    const QString name = QFileInfo(path).fileName();
    if (name != QLatin1String(".Trash") &&
        name != QStringLiteral(".Trash-") + QString::number(::getuid()))
        return false;
    // The name alone is not enough: with a volume mounted at /media/usb, /media/usb/.Trash-1000 is
    // a trash folder, but /media/usb/music/.Trash-1000 is scanned like any other.
    const QString parent = QFileInfo(path).absolutePath();
    return QDir::cleanPath(QStorageInfo(parent).rootPath()) == QDir::cleanPath(parent);
}

bool AutoAdding::AddFiles(const QString &strStartLocation, const QString &strTable,
                          const QStringList &a1_strTypes, QStringList &a1_strFiles,
                          QList<UpdateFile> &a2_strUpdateFiles, bool &blnAbort, ErrPair &err)
{
    bool result = false;
    err.clear();
    a1_strFiles.clear();
    a2_strUpdateFiles.clear();
    m_problems = ScanProblems();
    m_table = strTable;
    try {
        // The name is put into the SQL text, since a table cannot be a bound value, so nothing but
        // these two names may pass. The throw ends in the handler below as error 5.
        if (strTable != QLatin1String("tblAudioMain") && strTable != QLatin1String("tblVideoMain"))
            throw std::invalid_argument("table");
        objAnimationAutoAdding = new frmAnimationAutoAdding;
        connect(objAnimationAutoAdding, &frmAnimationAutoAdding::AbortAutoAdding, this,
                &AutoAdding::AbortAutoAdding);
        objAnimationAutoAdding->show();
        if (windowHook())
            windowHook()(objAnimationAutoAdding);
        Services::events().processEvents();

        QStringList found;
        // The return value is not needed: files found before a walk failed are still sorted, and
        // m_started tells whether anything of a wanted type turned up.
        TrackFolders4Typ(strStartLocation, a1_strTypes, found);
        if (m_started && !mblnAbort) {
            const quint8 setting = g_objUser ? g_objUser->AutoImportSetting() : 0;
            bool completed = true;
            for (qsizetype i = 0; i < found.size(); ++i) {
                const QString &file = found.at(i);
                if (mblnAbort) {
                    completed = false;
                    break;
                }
                Services::events().processEvents();
                // A click on Cancel is delivered by the event call just above, so the flag is
                // looked at again before the catalogue is asked.
                if (mblnAbort) {
                    completed = false;
                    break;
                }
                bool checked = false;
                // A file the catalogue knows is dropped under setting 0, has its entries collected
                // under 1 and is added again under 2, which asks no query. Any other value adds
                // nothing.
                switch (setting) {
                case 0:
                case 1: {
                    const bool known =
                        CheckDBEntry(file, setting == 1 ? &a2_strUpdateFiles : nullptr, checked);
                    if (!checked && !m_problems.catalogueHeld.isEmpty()) {
                        // Every further file would wait as long for the
                        // same lock: the scan stops below.
                        m_problems.notCompared = found.size() - i;
                    } else if (!checked) {
                        m_problems.uncheckedFiles << file;
                    } else if (!known) {
                        a1_strFiles << file;
                    }
                    break;
                }
                case 2:
                    a1_strFiles << file;
                    break;
                default:
                    break;
                }
                // The breaks above leave only the switch; this one leaves the loop.
                if (m_problems.notCompared > 0)
                    break;
            }
            result = completed;
        }
    } catch (const std::exception &) {
        err.lngErrNo = 5;
        err.strErrDescr =
            QStringLiteral("Invalid procedure call or argument") +
            Krondel::errorPlace(QStringLiteral("AutoAdding"), QStringLiteral("Function"),
                                QStringLiteral("AddFiles"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        result = false;
    }
    // Reached after success, Cancel and a caught exception alike. The pointer is null if the
    // window has already been destroyed.
    if (objAnimationAutoAdding)
        objAnimationAutoAdding->unload();
    objAnimationAutoAdding = nullptr;
    // Handed to the caller before it is cleared; the value blnAbort came in with is never read.
    blnAbort = mblnAbort;
    mblnAbort = false;
    return result;
}

bool AutoAdding::TrackFolders4Typ(const QString &folder, const QStringList &types,
                                  QStringList &found)
{
    if (folder.isEmpty())
        return false;
    // A trash folder chosen as the start counts as walked with nothing found, so m_started stays
    // false and AddFiles returns false.
    if (isTrashFolder(folder))
        return true;
    const bool subFolders = g_objUser ? g_objUser->TrackSubFolders() : true;
    DirectoryWalker walker;
    walker.setCancelCheck([this] { return mblnAbort; });
    walker.setFolderFilter([](const QString &f) { return !AutoAdding::isTrashFolder(f); });
    ErrPair err;
    const QString start = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const bool walked = walker.walk(
        start,
        [&](const QString &dir, const QStringList &files) {
            for (const QString &name : files) {
                if (mblnAbort)
                    return DirectoryWalker::Visit::Stop;
                const QString ext = extensionOf(name);
                if (ext.isEmpty())
                    continue;
                for (const QString &type : types) {
                    // Types are compared without a dot and in any letter case. The break lists a
                    // file once even if its type is given twice.
                    if (ext.compare(type, Qt::CaseInsensitive) == 0) {
                        m_started = true;
                        found << QDir(dir).filePath(name);
                        break;
                    }
                }
            }
            // Without subfolders the walk ends after the first folder visited.
            if (!subFolders)
                return DirectoryWalker::Visit::Stop;
            return DirectoryWalker::Visit::Continue;
        },
        err, QStringLiteral("AutoAdding"));
    m_problems.unopenedFolders << walker.foldersNotOpened();
    for (const QString &path : walker.namesNotCarried()) {
        const QString ext = extensionOf(path.section(QLatin1Char('/'), -1));
        for (const QString &type : types) {
            if (!ext.isEmpty() && ext.compare(type, Qt::CaseInsensitive) == 0) {
                // Set here too, so that a scan whose only matches have such names does not count
                // as having found nothing.
                m_started = true;
                m_problems.namesNotCarried << path;
                break;
            }
        }
    }
    if (!walked) {
        m_problems.unopenedFolders << start;
        // A refused permission is reported through unopenedFolders alone; other failures also go
        // to the log.
        if (err.lngErrNo != DirectoryWalker::PermissionDenied)
            Krondel::logError(err.lngErrNo,
                              err.strErrDescr +
                                  Krondel::errorPlace(QStringLiteral("AutoAdding"),
                                                      QStringLiteral("Function"),
                                                      QStringLiteral("TrackFolders4Typ")));
        return false;
    }
    return !walker.cancelled() && !mblnAbort;
}

bool AutoAdding::CheckDBEntry(const QString &fullPath, QList<UpdateFile> *updates, bool &checked)
{
    // Stays false on the early returns, so that the caller can tell "not in the catalogue" from
    // "could not be asked"; both return false.
    checked = false;
    if (!m_query) {
        // One prepared statement for the whole scan; the catalogue's index on
        // file name and path answers it.
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB, false);
        auto q = std::make_unique<QSqlQuery>(db);
        q->setForwardOnly(true);
        if (!q->prepare(QStringLiteral("SELECT ID, Dateipfad FROM %1 WHERE Dateiname = ? AND "
                                       "Dateipfad = ? ORDER BY ID")
                            .arg(m_table))) {
            Krondel::logError(3001, q->lastError().text() +
                                        Krondel::errorPlace(QStringLiteral("AutoAdding"),
                                                            QStringLiteral("Function"),
                                                            QStringLiteral("CheckDBEntry")));
            return false;
        }
        // Kept only once prepared: after a failed prepare the next file tries again.
        m_query = std::move(q);
    }
    QSqlQuery &q = *m_query;
    q.addBindValue(QFileInfo(fullPath).fileName());
    q.addBindValue(fullPath);
    if (!q.exec()) {
        // A lock held by another program ends the scan in AddFiles; any other error costs this
        // file alone.
        if (DbError::isHeldByAnother(q.lastError().text()))
            m_problems.catalogueHeld = q.lastError().text();
        Krondel::logError(3001, q.lastError().text() +
                                    Krondel::errorPlace(QStringLiteral("AutoAdding"),
                                                        QStringLiteral("Function"),
                                                        QStringLiteral("CheckDBEntry")));
        return false;
    }
    bool any = false;
    // Several entries may describe the same file; each is appended, in the order of ID.
    while (q.next()) {
        any = true;
        if (updates)
            updates->append({q.value(0).toString(), q.value(1).toString()});
    }
    // Ends the result set but keeps the statement prepared for the next file.
    q.finish();
    checked = true;
    return any;
}
