#pragma once

#include "db/maintenance/mainwindowhost.h"

#include <QObject>
#include <memory>

class DBBackupWizzard;

// The main window's commands on the catalogue files:
//   File menu      "Datenbank wechseln"          mnuDateiChangeDB_Click()
//                  "Neue Datenbank anlegen"      mnuDateiNewDB_Click()
//   Extras menu    "Datenbank komprimieren"      CompressDataBase()
//                  "DVD-Archiv komprimieren"     CompressArchivDataBase()
//                  "Datenbankbackup (Einstellungen)"  LoadBackupAssistent()
//                  "Datenbankbackup (ausführen)"      StartDBBackup()
// The main window creates one object with its host callbacks and calls
// these from its menu and toolbar handlers. Only one of them runs at a
// time: a command started while another is under way does nothing.
class DbFileCommands : public QObject
{
    Q_OBJECT

public:
    explicit DbFileCommands(MainWindowHost host, QObject *parent = nullptr);
    ~DbFileCommands() override;

    // Opens another catalogue file. The file is checked first (it opens, its
    // version and language fit); only a file that passes is stored as the
    // catalogue of every later start. An older catalogue is stored and the
    // program ends, so that the next start converts it.
    void mnuDateiChangeDB_Click();
    // Creates "Tavlin.db" in a folder the user picks, from the installed
    // template, checks it and then switches to it.
    void mnuDateiNewDB_Click();

    void CompressDataBase();
    void CompressArchivDataBase();

    // The backup settings dialog, modal; a fresh dialog on every call.
    void LoadBackupAssistent();
    // Runs a backup at once.
    void StartDBBackup();

    // True while one of the commands runs.
    static bool isRunning();

private:
    void reconnect();
    void objDBBackupWizzard_BackupInitalized();
    void objDBBackupWizzard_BackupFinished();

    MainWindowHost m_host;
    std::unique_ptr<DBBackupWizzard> objDBBackupWizzard;
    bool m_busyCursor = false;
};
