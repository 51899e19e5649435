#pragma once

#include "errlog/krondel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// Walks a folder tree depth first: a folder's files first, then each of its
// subfolders in name order. Links to folders are never followed (a tree
// with a link back to an ancestor would never end), hidden folders are
// walked like others. Between folders window events run and the cancel
// check is asked, so a long walk stays responsive and can be stopped.
class DirectoryWalker
{
public:
    enum class Visit { Continue, Stop };
    // One call per folder with the names of its files (no folders, no
    // links to folders), sorted by name.
    using FolderVisitor = std::function<Visit(const QString &folder, const QStringList &fileNames)>;

    // Asked before each folder; true ends the walk.
    void setCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

    // Asked for each subfolder; false leaves it and all below it out.
    void setFolderFilter(std::function<bool(const QString &folder)> take)
    {
        m_take = std::move(take);
    }

    // False when root cannot be walked (empty, missing or unreadable; the
    // pair says why: 70 no permission, 76 path not found). A subfolder that
    // cannot be read is skipped with what lies below it: a permission
    // failure silently, any other one logged under module.
    bool walk(const QString &root, const FolderVisitor &visit, ErrPair &err,
              const QString &module = QStringLiteral("DirectoryWalker"));

    // How the last walk ended.
    bool stoppedByVisitor() const { return m_stopped; }
    bool cancelled() const { return m_wasCancelled; }
    // Subfolders of the last walk that could not be read.
    QStringList foldersNotOpened() const { return m_notOpened; }
    // Files of the folders walked whose names, or the name of a folder
    // above them, are not valid in the system's encoding (UTF-8): no file
    // operation of the program can reach them, so they are not among the
    // names visited, and a folder so named is not visited at all (it comes
    // after the other subfolders of its parent, every file below it
    // reported). Their paths as shown, a replacement character for each
    // byte that is not valid, in the order the folders were walked.
    QStringList namesNotCarried() const { return m_notCarried; }
    // Why such a file is not read, in the user's words.
    static QString nameNotCarriedReason();

    // Permission failure (the number the callers test for "no access").
    static constexpr qint32 PermissionDenied = 70;
    static constexpr qint32 PathNotFound = 76;

private:
    bool walkFolder(const QString &folder, const FolderVisitor &visit, ErrPair &err,
                    const QString &module);
    // Lets window events run; false when the walk is cancelled.
    bool goOn();
    // Reports every file below the folder at the path raw (a folder whose
    // name cannot be carried); false when the walk is cancelled.
    bool reportFilesBelow(const QByteArray &raw);

    std::function<bool()> m_cancelled;
    std::function<bool(const QString &)> m_take;
    QStringList m_notOpened;
    QStringList m_notCarried;
    bool m_stopped = false;
    bool m_wasCancelled = false;
};

// The folder under root (root itself first, then depth first) that holds a
// file named exactly fileName (letter case counts); empty when none does.
// False when root cannot be walked.
bool findFileInTree(const QString &root, const QString &fileName, QString &foundFolder,
                    ErrPair &err, const std::function<bool()> &cancelled = {});
