#pragma once

#include "errlog/krondel.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// The backup assistant: copies the main catalogue and "UserSettings.db"
// into the backup folder as one backup set, "yyyy.MM.dd_Tavlin.db" and
// "yyyy.MM.dd_UserSettings.db", when the interval has passed since the
// newest set there (or at once on the user's command). Its four settings
// are the row of tblBackupSettings; every property write is stored at once.
// The copies are the engine's own consistent snapshots, taken while the
// program's connections stay open.
class DBBackupWizzard : public QObject
{
    Q_OBJECT

public:
    explicit DBBackupWizzard(QObject *parent = nullptr);

    // Reads the settings row (ID 1) of the user-settings connection.
    bool Init(ErrPair &err);

    // Backs up when due, or always with blnRaiseBackup. True: nothing was
    // due or the set was written. False with error number 0: the user has
    // been told why nothing was written, or another running copy holds the
    // folder. False with a number: an error, already logged.
    // BackupFinished is emitted at the end of every run. A run that is not
    // due touches the folder only to settle what killed runs left: their
    // copies in progress go, a set they moved aside is put back.
    bool StartBackup(bool blnRaiseBackup, ErrPair &err);

    QString BackupVerzeichnis() const { return m_BackupVerzeichnis; }
    void setBackupVerzeichnis(const QString &strBackupVerzeichnis);
    // 0 never, 1 daily, 2 every two days, 7 weekly, 14 every two weeks.
    quint8 Intervall() const { return m_Intervall; }
    void setIntervall(quint8 bytIntervall);
    // The number of sets above which Verfahren applies.
    quint8 BackupMax() const { return m_BackupMax; }
    void setBackupMax(quint8 bytBackupMax);
    // At more than BackupMax sets: 0 cancel and tell the user, 1 delete the
    // oldest set, 2 delete every backup set of the folder.
    quint8 Verfahren() const { return m_Verfahren; }
    void setVerfahren(quint8 bytVerfahren);

    // Today's date for the due test and the names of the set; tests install
    // their own clock, an empty one restores the system date.
    using Clock = std::function<QDate()>;
    static void setClock(Clock clock);
    static QDate today();

    // A file the assistant wrote: a valid date "yyyy.MM.dd" followed by
    // "_Tavlin.db" or "_UserSettings.db" (letter case ignored). Only such
    // files are ever deleted (by the limit, both files of a complete set),
    // besides the copies in progress that killed runs left under the
    // assistant's own reserved name. A set file of the day that a run
    // replaces lies under a reserved name of its own until the new set is
    // complete; it is never removed before, and is put back when the run
    // was killed. Only complete sets,
    // both files of one date, are backups: the due test and the limit count
    // them. A lone file of a date is kept and never counted.
    static bool isBackupSetFile(const QString &fileName);

    // The set files of the folder whose partner is missing, sorted.
    QStringList loneSetFiles() const;

Q_SIGNALS:
    void BackupInitalized();
    void BackupFinished();

private:
    QString GetNewestBackup() const;
    QString GetOldestBackup() const;
    QStringList completeSets() const;
    bool storeValue(const QString &column, const QVariant &value, const QString &property);
    bool deleteSets(const QStringList &datePrefixes, ErrPair &err);
    bool writeSet(const QString &date, ErrPair &err) const;
    bool hasLeftovers() const;
    void removeLeftoverCopies() const;
    bool restoreSetsMovedAside() const;

    QString m_BackupVerzeichnis;
    quint8 m_Intervall = 0;
    quint8 m_BackupMax = 0;
    quint8 m_Verfahren = 0;
};
