#pragma once

#include "errlog/krondel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSqlQuery;

class frmAnimationAutoAdding;

// A catalogue entry that already describes a found file.
struct UpdateFile
{
    QString id;
    QString path; // the entry's stored Dateipfad
};

// What a scan could not do: files whose catalogue check failed (they are
// neither added nor refreshed), folders it could not open, and files whose
// names cannot be read.
struct ScanProblems
{
    QStringList uncheckedFiles;
    QStringList unopenedFolders;
    // Files of a wanted type whose names the program cannot carry (see
    // DirectoryWalker::namesNotCarried); they are not read.
    QStringList namesNotCarried;
    // The engine's text when another program held the catalogue past the
    // wait: the scan stopped there, and notCompared files found were not
    // compared with the catalogue (the one it stopped at included).
    QString catalogueHeld;
    qsizetype notCompared = 0;
};

// Finds the media files below a start folder whose extensions are wanted
// and sorts them against the category's main table: new files, and (import
// setting 1) the entries that already describe a found file. One object
// serves one scan. While it works it shows its own progress window, whose
// Cancel stops it before the next file or folder.
class AutoAdding : public QObject
{
    Q_OBJECT

public:
    explicit AutoAdding(QObject *parent = nullptr);
    ~AutoAdding() override;

    // strTable is "tblAudioMain" or "tblVideoMain". True when every found
    // file was sorted; false after Cancel (blnAbort true), when nothing
    // was found, or after a failure (err filled).
    bool AddFiles(const QString &strStartLocation, const QString &strTable,
                  const QStringList &a1_strTypes, QStringList &a1_strFiles,
                  QList<UpdateFile> &a2_strUpdateFiles, bool &blnAbort, ErrPair &err);

    const ScanProblems &problems() const { return m_problems; }

    // Whether a folder is a trash folder of the desktop (the user's own, or
    // ".Trash"/".Trash-<uid>" at the root of a volume); those are not
    // scanned.
    static bool isTrashFolder(const QString &folder);

    // Tests: runs with the scan's progress window once it is shown.
    static void setWindowHook(std::function<void(frmAnimationAutoAdding *)> hook);

    void AbortAutoAdding(bool &blnAbort);

private:
    bool TrackFolders4Typ(const QString &folder, const QStringList &types, QStringList &found);
    bool CheckDBEntry(const QString &fullPath, QList<UpdateFile> *updates, bool &checked);

    QPointer<frmAnimationAutoAdding> objAnimationAutoAdding;
    bool mblnAbort = false;
    bool m_started = false;
    QString m_table;
    ScanProblems m_problems;
    std::unique_ptr<QSqlQuery> m_query;
};
