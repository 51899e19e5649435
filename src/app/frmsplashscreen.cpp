/*
 * Shows a frameless start window while it prepares the program, then hands over to the main
 * window. Form_Load runs the sequence in runSequence: folders, settings, database files,
 * connection, version and language checks, user data, leftovers and backup. The sequence ends in a
 * Flow value, and only Continue sets m_blnStartupFinished, without which the splash timer never
 * opens the main window. After that two paths meet in finishStart: readDuringWait reads the
 * catalogue in advance, and tmrSplash_Timer marks the end of the minimum display time. The flags
 * m_waitOver, m_mainWindowLoading and m_reading keep these paths from loading the main window
 * twice. Dialogs shown during the sequence stop both timers and hide the window first.
 */
#include "app/frmsplashscreen.h"

#include "app/appbackend.h"
#include "app/apphooks.h"
#include "app/folderglobals.h"
#include "app/frmfirststart.h"
#include "app/frmtavlin.h"
#include "app/installsettings.h"
#include "app/versioncheck.h"
#include "controls/twips.h"
#include "db/dbconnection.h"
#include "db/filediagnosis.h"
#include "db/maintenance/newestbackup.h"
#include "db/writecheck.h"
#include "export/exportfiles.h"
#include "media/audiotagwriter.h"
#include "online/updatedownload.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "settings/user.h"
#include "shared/apphelp.h"
#include "shared/modtessaly.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Serves as object name, as module name in the error log and as the last argument of the help key,
// so a change here shows up in these places together.
const QString Module = QStringLiteral("frmSplashScreen");
using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;
using Answer = MessageService::Answer;

// The installation's placeholder for the program folder.
const QString AppPlaceholder = QStringLiteral("{app}");

// Components whose error logs find their folders through "Krondel".
const QStringList KrondelSections = {QStringLiteral("Tavlin V2"), QStringLiteral("Halvane"),
                                     QStringLiteral("Pimbrel"),   QStringLiteral("Mirelle"),
                                     QStringLiteral("Brenvik"),   QStringLiteral("Tessaly"),
                                     QStringLiteral("Varnel")};

// Module and kind are fixed here; callers pass the number, the text and the name of the method the
// entry should appear under. That name is typed by hand, so renaming a method does not change its
// log entries.
void logError(qint32 number, const QString &description, const QString &procedure)
{
    Krondel::logError(number, description, Module, QStringLiteral("Sub"), procedure);
}

// The parts are joined into one text by the message service; callers pass an empty QString as a
// part of its own to set paragraphs apart. The answer matters only to callers that ask for YesNo.
Answer message(const QStringList &parts, Icon icon, Buttons buttons = Buttons::Ok)
{
    return Services::messages().show(MessageService::join(parts), icon, buttons);
}

// Built from g_strDBFolder at each call, so it is valid only after InitProductConsts has set that
// folder. The settings file has no configurable place, unlike the catalogue in g_strMainDBPath.
QString userSettingsFile()
{
    return QDir(g_strDBFolder).filePath(QStringLiteral("UserSettings.db"));
}

// A Boolean text as the settings carry it: "True"/"False" (any letter case)
// or a number, 0 meaning False.
bool parseBoolean(const QString &text, bool &value)
{
    // Surrounding blanks are dropped before the comparison, so " true " counts as True.
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (!ok)
        return false;
    value = n != 0.0;
    return true;
}

} // namespace

// Only builds the window and its timers; neither timer is started here. The work begins with
// Form_Load, which the owner has to call.
frmSplashScreen::frmSplashScreen(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(Module);
    AppHelp::installKey(this, QStringLiteral("Programmstart.html"), Module);
    setAttribute(Qt::WA_StyledBackground, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    setPalette(pal);
    // The palette's white shows only because the widget fills its own background;
    // WA_StyledBackground is off so that a style sheet does not paint it instead.
    setAutoFillBackground(true);
    setFixedSize(Twips::toPixels(6300), Twips::toPixels(3300));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(Twips::toPixels(300), Twips::toPixels(300), Twips::toPixels(300),
                              Twips::toPixels(150));

    // The picture: the product logo and its name.
    auto *picture = new QHBoxLayout;
    auto *logo = new QLabel(this);
    logo->setPixmap(QPixmap(QStringLiteral(":/appwindows/tavlin.png"))
                        .scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto *name = new QLabel(QStringLiteral("Tavlin V2"), this);
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 2.4);
    big.setBold(true);
    name->setFont(big);
    picture->addWidget(logo);
    picture->addSpacing(Twips::toPixels(200));
    picture->addWidget(name, 1);
    outer->addLayout(picture);
    outer->addStretch(1);

    // Status caption and bar, in the right part of the window's bottom.
    auto *status = new QGridLayout;
    // The stretches split the width of 6300 into 1890, 2895 and the remaining 1515. Caption and
    // bar sit in the middle column, and the empty outer columns only hold them in place.
    status->setColumnStretch(0, 1890);
    status->setColumnStretch(1, 2895);
    status->setColumnStretch(2, 6300 - 1890 - 2895);
    lblLadestatus = new QLabel(QStringLiteral("Tavlin starten..."), this);
    lblLadestatus->setObjectName(QStringLiteral("lblLadestatus"));
    prgLadestatus = new QProgressBar(this);
    prgLadestatus->setObjectName(QStringLiteral("prgLadestatus"));
    // Eight steps match the first eight ticks of tmrLadestatus. The later ticks change only the
    // caption.
    prgLadestatus->setRange(0, 8);
    prgLadestatus->setValue(0);
    prgLadestatus->setTextVisible(false);
    prgLadestatus->setFixedHeight(Twips::toPixels(150));
    status->addWidget(lblLadestatus, 0, 1);
    status->addWidget(prgLadestatus, 1, 1);
    outer->addLayout(status);

    tmrLadestatus = new QTimer(this);
    tmrLadestatus->setObjectName(QStringLiteral("tmrLadestatus"));
    // Eight ticks of 450 ms make 3600 ms, the interval of tmrSplash, so the bar is full at about
    // the moment the minimum display time ends, provided that no dialog stops the timers in
    // between.
    tmrLadestatus->setInterval(450);
    connect(tmrLadestatus, &QTimer::timeout, this, &frmSplashScreen::tmrLadestatus_Timer);
    tmrSplash = new QTimer(this);
    tmrSplash->setObjectName(QStringLiteral("tmrSplash"));
    tmrSplash->setInterval(3600);
    connect(tmrSplash, &QTimer::timeout, this, &frmSplashScreen::tmrSplash_Timer);

    // availableGeometry leaves out task bars and docks, so the window is centred in the usable
    // area. Without a primary screen the placement is left to the window system.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The override cursor belongs to the whole application and is kept on a stack. If the window goes
// before Form_Load has taken the cursor back, it must be popped here, or the wait cursor would
// stay for the rest of the run.
frmSplashScreen::~frmSplashScreen()
{
    if (m_waitCursor)
        QApplication::restoreOverrideCursor();
}

void frmSplashScreen::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // shapeBorder: a thin frame around the whole window.
    QPainter p(this);
    p.setPen(QColor(0x80, 0x80, 0x80));
    // drawRect with a thin pen covers one pixel more than the given width and height; without the
    // -1 the right and bottom edges would fall outside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Starting an active QTimer would begin its interval anew, so running timers are left alone and
// repeated calls with true do no harm. Stopping does lose the time already run: a tmrSplash
// stopped after 3000 of 3600 ms waits the full 3600 ms again. The step count in intLadestatusStep
// is kept.
void frmSplashScreen::EnableTimers(bool blnEnabled)
{
    for (QTimer *t : {tmrLadestatus, tmrSplash}) {
        if (!blnEnabled)
            t->stop();
        else if (!t->isActive())
            t->start();
    }
}

// Failed still needs its message, which handleError gives; with Ended the user has been told and
// the end of the program requested. Both leave m_blnStartupFinished unset, so a tick of tmrSplash
// that still arrives only waits on and cannot open the main window.
void frmSplashScreen::Form_Load()
{
    StartError error;
    const Flow flow = runSequence(error);
    if (flow == Flow::Failed)
        handleError(error);
    if (flow != Flow::Continue)
        return;

    // Exit of the sequence.
    m_blnStartupFinished = true;
    // The counterpart to the cursor set in BackupInitalized. m_waitCursor is cleared so that the
    // destructor does not pop a second time.
    if (m_waitCursor) {
        QApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
    // The wait shows this window only: the catalogue is read meanwhile, once
    // the window's events have run.
    QTimer::singleShot(0, this, &frmSplashScreen::readDuringWait);
}

// The order is binding: folders before paths, files before the connection, connection before
// versions and languages, user data before what reads g_objUser. Continue means that each step is
// done, Failed that error is filled for handleError, Ended that the end of the program was already
// requested here or in a check.
frmSplashScreen::Flow frmSplashScreen::runSequence(StartError &error)
{
    AppBackend &backend = AppBackend::instance();
    SettingsStore &settings = Services::settings();

    EnableTimers(false);
    // Fills the folder globals that the rest of the sequence builds on, such as g_strDBFolder for
    // both database paths and g_strInstallFolder for FixKrondelPath.
    InitProductConsts();
    modTessaly::InitTessaly();
    modTessaly::LoadForm(this);
    lblLadestatus->setText(GetString(497, QStringLiteral("Tavlin starten ...")));

    // Installed for this user: both values are written by the installation.
    const QString appPath =
        settings.text(AppNames::Krondel, AppNames::Tavlin, QStringLiteral("AppPath"));
    const QString dbPath =
        settings.text(AppNames::Tavlin, AppNames::StartSettings, QStringLiteral("DB-Path"));
    // One missing value is enough to treat the user as not set up. handleError then offers the
    // installation instead of logging an error.
    if (appPath.isEmpty() || dbPath.isEmpty()) {
        error.source = StartError::Source::NotInstalled;
        error.err.lngErrNo = 13;
        return Flow::Failed;
    }
    // The placeholder is still there when the installation could not enter the real folder; it is
    // replaced before the start goes on.
    if (appPath == AppPlaceholder)
        FixKrondelPath();

    // "Default" stands for Tavlin.db in the database folder; another text is taken as the full
    // path as it stands. DB-Path itself keeps the word "Default", so the path follows the folder
    // if that changes.
    g_strMainDBPath = dbPath == QStringLiteral("Default")
                          ? QDir(g_strDBFolder).filePath(QStringLiteral("Tavlin.db"))
                          : dbPath;
    EnableTimers(true);

    // A migration stopped part-way is undone before any file is looked at.
    if (!AppHooks::recoverInterruptedMigration(g_strDBFolder)) {
        EnableTimers(false);
        hide();
        AppExit::endProgram();
        return Flow::Ended;
    }

    // The user gets one chance to point to the file. The timers stay stopped meanwhile, so the
    // display time does not run out behind the dialog.
    if (!QFileInfo::exists(g_strMainDBPath)) {
        EnableTimers(false);
        hide();
        message({GetString(498, QStringLiteral("Die Tavlin - Datenbank wurde nicht gefunden.")),
                 QString(),
                 GetString(499, QStringLiteral("Bitte wählen Sie diese im folgenden "
                                               "Datei-Auswahldialog aus."))},
                Icon::Critical);
        const QString chosen = AppDialogs::getOpenFileName(
            nullptr, GetString(500, QStringLiteral("Tavlin - Datenbank auswählen")),
            GetString(501, QStringLiteral("Tavlin Datenbank (Tavlin.db)")),
            QStringLiteral("Tavlin.db"), QString());
        if (chosen.isEmpty()) {
            error.source = StartError::Source::Cancelled;
            error.err.lngErrNo = 32755;
            return Flow::Failed;
        }
        // The path is stored at once, before the file has been opened or its version read. A file
        // that turns out to be unusable is therefore asked for again at the next start, unless the
        // user picks another one in SelectOtherDBPath.
        g_strMainDBPath = chosen;
        settings.setValue(AppNames::Tavlin, AppNames::StartSettings, QStringLiteral("DB-Path"),
                          chosen);
        EnableTimers(true);
        show();
    }

    // There is no file dialog here, because the settings file is looked for in the database folder
    // only. The user has to put it back and start again.
    if (!QFileInfo::exists(userSettingsFile())) {
        EnableTimers(false);
        hide();
        message({GetString(502, QStringLiteral("Die Datei UserSettings.db ist nicht im Ordner "
                                               "Datenbank vorhanden!")),
                 GetString(503, QStringLiteral("Falls Sie die Position der Datei verändert haben, "
                                               "kopieren Sie bitte die Datei an Ihren "
                                               "ursprünglichen Ort zurück."))},
                Icon::Critical);
        AppExit::endProgram();
        return Flow::Ended;
    }

    // Both files are known to exist by now, so what is reported here is about write access and not
    // about a missing file.
    warnAboutUnwritableFiles();

    // Connecting runs with the timers stopped, as warnAboutUnwritableFiles or the steps above may
    // have started them. The window is shown and one round of events handled first, so that it is
    // painted before the work begins.
    EnableTimers(false);
    show();
    Services::events().processEvents();

    if (!backend.DBConnect(error.err)) {
        error.source = StartError::Source::DBConnect;
        return Flow::Failed;
    }
    EnableTimers(true);

    // Versions can be read only through the open connection, and they are judged before user data
    // or columns are touched, so a database of the wrong version goes no further.
    const QString userVersion = backend.GetDBVersion(DB_USER);
    const QString mainVersion = backend.GetDBVersion(DB_MAIN);
    if (checkVersions(userVersion, mainVersion) == Flow::Ended)
        return Flow::Ended;
    // Gives the window a chance to repaint after a possible migration, before the next check.
    Services::events().processEvents();
    if (checkLanguages() == Flow::Ended)
        return Flow::Ended;

    backend.createColumnLayer();

    EnableTimers(false);
    // The callback lets the backend call for the first-start wizard in the middle of loading the
    // user. runFirstStart starts the timers again when it ends; the call after this block then
    // changes nothing for timers that already run.
    if (!backend.initUser(error.err, [this] { runFirstStart(); })) {
        error.source = StartError::Source::UserInit;
        return Flow::Failed;
    }
    EnableTimers(true);
    // Must follow initUser, since the value it carries over is written into g_objUser.
    LoadMigrateSettings();
    // Web-site exports that were stopped while they swapped the new site in
    // are completed now, so that each folder holds one whole site: every
    // folder on the list of swaps under way, and the last export folder
    // (earlier versions kept it in the audio dialogs' folder), where a swap
    // of an earlier version left only its journal.
    SiteSwap::finishPending();
    SiteSwap::finish(AppFolders::rememberedFolder(AppFolders::FileKind::WebExport));
    if (g_objUser)
        SiteSwap::finish(g_objUser->LastOpenPathAudio());
    // Downloads that a killed program left half written, and the copies of
    // tag writes it left beside the music files.
    UpdateDownload::removeLeftovers(AppFolders::updatesFolder());
    AudioTagWriter::removeLeftoverCopies();

    // From here the caption belongs to the backup; a running tmrLadestatus would overwrite it with
    // the next step's text.
    EnableTimers(false);
    lblLadestatus->setText(GetString(521, QStringLiteral("Backupassistent starten")));
    show();
    Services::events().processEvents();
    LoadDataBaseBackupAssistent();
    Services::events().processEvents();
    EnableTimers(true);
    return Flow::Continue;
}

// Returns Continue in two cases: the versions match, or the user agreed to a migration and it
// succeeded. Otherwise the end of the program is requested and Ended returned. The window is
// hidden before the first message and comes back only after a successful migration.
frmSplashScreen::Flow frmSplashScreen::checkVersions(const QString &userVersion,
                                                     const QString &mainVersion)
{
    const QString program = ProgramVersionText();
    const VersionCheck::Outcome outcome = VersionCheck::check(program, mainVersion, userVersion);
    if (outcome == VersionCheck::Outcome::Current)
        return Flow::Continue;
    EnableTimers(false);
    hide();

    switch (outcome) {
    // Handled by the early return above; the case is listed so that the switch names each outcome.
    case VersionCheck::Outcome::Current:
        break;
    case VersionCheck::Outcome::Unreadable: {
        // No version means no Tavlin database the program can judge: never
        // migrate it.
        const bool mainUnreadable = !VersionCheck::isReadable(mainVersion);
        QStringList files;
        if (mainUnreadable)
            files << QDir::toNativeSeparators(g_strMainDBPath);
        if (!VersionCheck::isReadable(userVersion))
            files << QDir::toNativeSeparators(userSettingsFile());
        message(
            QStringList{GetString(9101, QStringLiteral("Die Version der folgenden Datenbank "
                                                       "konnte nicht gelesen werden:"))} +
                files +
                QStringList{QString(),
                            GetString(9102, QStringLiteral("Die Datei ist beschädigt oder keine "
                                                           "Tavlin - Datenbank. Tavlin kann "
                                                           "so nicht gestartet werden und wird "
                                                           "nun geschlossen!"))},
            Icon::Critical);
        if (mainUnreadable)
            SelectOtherDBPath();
        AppExit::endProgram();
        return Flow::Ended;
    }
    case VersionCheck::Outcome::Newer: {
        // The message names the newer file; nothing is downloaded.
        const bool mainNewer = VersionCheck::compare(mainVersion, program) > 0;
        const QString version = mainNewer ? mainVersion : userVersion;
        const QString file = mainNewer ? g_strMainDBPath : userSettingsFile();
        message({GetString(514, QStringLiteral("Sie haben eine neuere Version der Datenbank (V")) +
                     version +
                     GetString(515, QStringLiteral("), welche nicht mit Ihrer installierten "
                                                   "Tavlin - Version (")) +
                     program + GetString(516, QStringLiteral(") kompatibel ist! ")) +
                     GetString(517, QStringLiteral("Möglicherweise hatten Sie vorher eine "
                                                   "aktuellere Version von Tavlin installiert, "
                                                   "und nun wieder auf eine ältere Version "
                                                   "gewechselt.")),
                 QString(),
                 GetString(518, QStringLiteral("Bitte installieren Sie wieder die neueste Version "
                                               "von Tavlin (min. V")) +
                     version +
                     GetString(519, QStringLiteral("), in dem Sie das Update auf die aktuelle "
                                                   "Version installieren! ")),
                 QString(), GetString(9103, QStringLiteral("Betroffene Datei:")),
                 QDir::toNativeSeparators(file), QString(),
                 GetString(9104, QStringLiteral("Tavlin wird nun beendet."))},
                Icon::Information);
        AppExit::endProgram();
        return Flow::Ended;
    }
    case VersionCheck::Outcome::Older: {
        const Answer answer = message(
            {GetString(504,
                       QStringLiteral("Sie haben eine neue Version von Tavlin installiert (V")) +
                 program + GetString(505, QStringLiteral(").")),
             GetString(506, QStringLiteral("Dies erfordert nun eine Konvertierung Ihrer "
                                           "Datenbank (V")) +
                 mainVersion + GetString(507, QStringLiteral(")!")),
             QString(),
             GetString(508, QStringLiteral("Drücken Sie Ja um Ihre Datenbank zur aktuellen "
                                           "Version zu konvertieren."))},
            Icon::None, Buttons::YesNo);
        // Conversion starts only on an explicit Yes. After success the sequence goes on with the
        // same start, so timers and window, stopped and hidden above, are brought back first.
        if (answer == Answer::Yes) {
            ErrPair err;
            if (AppHooks::migrate(mainVersion, userVersion, program, err, false)) {
                EnableTimers(true);
                show();
                return Flow::Continue;
            }
            message({GetString(509, QStringLiteral("Bei der Konvertierung der Datenbank in das "
                                                   "aktuelle Format sind Fehler aufgetreten.")),
                     GetString(510, QStringLiteral("Ihre Datenbank wurde auf den alten Stand "
                                                   "zurückgesetzt.")),
                     QString(),
                     GetString(511, QStringLiteral("Sollten Sie bei einem erneuten Versuch den "
                                                   "selben Fehler erneut erhalten, so füllen Sie "
                                                   "bitte den BugReport, welcher mit Tavlin "
                                                   "installiert wurde, aus."))},
                    Icon::Critical);
        } else {
            message({GetString(512, QStringLiteral("Sie haben die Konvertierung Ihrer Datenbank "
                                                   "abgebrochen.")),
                     GetString(513, QStringLiteral("Die aktuelle Version von Tavlin kann so nicht "
                                                   "gestartet werden und wird nun geschlossen!"))},
                    Icon::Information);
        }
        // Reached after a refusal as well as after a failed conversion. Another database may still
        // suit this program, so the user can choose one for the next start.
        SelectOtherDBPath();
        AppExit::endProgram();
        return Flow::Ended;
    }
    }
    return Flow::Continue;
}

// The two language marks are compared as plain texts, so a difference in letter case alone counts
// as different. The check runs after a possible migration and reads the marks anew from both
// databases.
frmSplashScreen::Flow frmSplashScreen::checkLanguages()
{
    AppBackend &backend = AppBackend::instance();
    const QString userLanguage = backend.GetDBLanguage(DB_USER);
    const QString mainLanguage = backend.GetDBLanguage(DB_MAIN);
    if (userLanguage == mainLanguage)
        return Flow::Continue;
    EnableTimers(false);
    hide();
    message({GetString(1231, QStringLiteral("Die Sprachversionen Ihrer Datenbanken "
                                            "(UserSettings.db [")) +
                 userLanguage + GetString(1232, QStringLiteral("] / Tavlin.db [")) + mainLanguage +
                 GetString(1233, QStringLiteral("]) unterscheiden sich.")),
             QString(),
             GetString(1234, QStringLiteral("Tavlin kann nur mit identischen Sprachversionen der "
                                            "Datenbanken geladen werden, und wird daher "
                                            "beendet."))},
            Icon::Information);
    SelectOtherDBPath();
    AppExit::endProgram();
    return Flow::Ended;
}

// Called by Form_Load for Failed only. Each branch leads to the end of the program; the sources
// differ in what is logged and said. A cancelled choice or a missing installation is no program
// error and is not logged at this point.
void frmSplashScreen::handleError(const StartError &error)
{
    using Source = StartError::Source;
    switch (error.source) {
    case Source::Cancelled:
        message({GetString(522, QStringLiteral("Sie haben keine Datenbank ausgewählt und der alte "
                                               "Pfad ist nicht mehr gültig.")),
                 GetString(523, QStringLiteral("Die Datenbank kann nicht geöffnet werden und "
                                               "Tavlin wird beendet."))},
                Icon::Critical);
        hide();
        AppExit::endProgram();
        return;
    case Source::NotInstalled:
        offerInstallation();
        return;
    case Source::DBConnect:
        logError(error.err.lngErrNo, error.err.strErrDescr, QStringLiteral("Form_Load"));
        // Must come before endProgram, because it may ask the user for another database for the
        // next start.
        reportUnopenedDatabase();
        AppExit::endProgram();
        return;
    case Source::UserInit:
        logError(error.err.lngErrNo, error.err.strErrDescr, QStringLiteral("Form_Load"));
        message({GetString(1235, QStringLiteral("Die Benutzerdaten konnten nicht geladen "
                                                "werden.")),
                 GetString(1236, QStringLiteral("Tavlin wird daher beendet."))},
                Icon::Critical);
        AppExit::endProgram();
        return;
    }
}

// Takes file and cause from what DbConnect recorded last, so no other connection attempt may come
// between the failure and this call.
void frmSplashScreen::reportUnopenedDatabase()
{
    // Without a file DBConnect failed for want of the database driver and
    // has said so.
    const DbConnect::Failure failure = DbConnect::lastFailure();
    if (failure.file.isEmpty())
        return;
    EnableTimers(false);
    hide();
    QStringList parts = {
        GetString(9196, QStringLiteral("Tavlin kann diese Datenbank nicht öffnen und wird nun "
                                       "beendet. Die Datei bleibt unverändert.")),
        GetString(9195, QStringLiteral("Datei:")) + QLatin1Char(' ') +
            QDir::toNativeSeparators(failure.file),
        DbDiagnosis::describe(failure.fault)};
    const QString backup = DbMaintenance::newestBackup(userSettingsFile(), failure.file);
    if (!backup.isEmpty()) {
        parts << QString()
              << GetString(9197, QStringLiteral("Die neueste Sicherung dieser Datei liegt hier:"))
              << QDir::toNativeSeparators(backup);
    }
    message(parts, Icon::Critical);
    // Another catalogue is a way out only when the catalogue itself fails;
    // the settings file has no other place.
    if (QFileInfo(failure.file).absoluteFilePath() == QFileInfo(g_strMainDBPath).absoluteFilePath())
        SelectOtherDBPath();
}

// Whatever the answer, the program ends: the imported settings take effect at the next start, when
// runSequence reads them from the beginning. InitProductConsts has already run, so the install and
// resource folders used below are set.
void frmSplashScreen::offerInstallation()
{
    const Answer answer = message(
        {GetString(524, QStringLiteral("Tavlin wurde nicht für den aktuellen User installiert.")),
         GetString(525, QStringLiteral("Sollen die nötigen Anpassungen nun vorgenommen werden?"))},
        Icon::None, Buttons::YesNo);
    if (answer != Answer::Yes) {
        message({GetString(529, QStringLiteral("Tavlin kann für den aktuellen User nicht gestartet "
                                               "werden."))},
                Icon::Information);
        AppExit::endProgram();
        return;
    }
    // The import needs no confirmation of its own here, so the line that
    // announces one is left out.
    message({GetString(526, QStringLiteral("Die notwendigen Registryschlüssel werden nun "
                                           "importiert.")),
             QString(),
             GetString(528, QStringLiteral("Tavlin wird hierfür beendet. Nach dem Import der "
                                           "Registryschlüssel müssen Sie Tavlin neu starten."))},
            Icon::Information);
    const bool english =
        modGlobalFunction::GetCurrentLocalization().toUpper() == QStringLiteral("EN");
    // The folders are made before the databases are installed, because databaseFolder is the
    // target of that step. The language decides both the folders and the databases that go into
    // them.
    AppFolders::ensureCommonFolders(english);
    auto settings = InstallSettings::importSettingsFile(
        QDir(g_strResourcesFolder).filePath(QStringLiteral("Tavlin.reg")), Services::settings());
    auto databases = InstallSettings::installDatabases(g_strInstallFolder,
                                                       AppFolders::databaseFolder(), english);
    // Problems of both steps go to the log one by one. The message below appears only when the
    // settings import as a whole reports failure.
    const QStringList problems = settings.problems + databases.problems;
    for (const QString &p : problems)
        logError(5, p, QStringLiteral("Form_Load"));
    if (!settings.ok) {
        message(QStringList{GetString(9107, QStringLiteral("Die Einstellungen der Installation "
                                                           "konnten nicht übernommen werden:"))} +
                    problems +
                    QStringList{QString(), GetString(529, QStringLiteral("Tavlin kann für den "
                                                                         "aktuellen User nicht "
                                                                         "gestartet werden."))},
                Icon::Critical);
    }
    AppExit::endProgram();
}

// The engine opens a file it may not write read-only and says nothing; the
// first save would fail with its own cryptic text. The user learns here,
// before anything else, which file or folder is in the way. The start goes
// on: the catalogue can still be looked at.
void frmSplashScreen::warnAboutUnwritableFiles()
{
    const QStringList paths = DbFiles::unwritablePaths({g_strMainDBPath, userSettingsFile()});
    if (paths.isEmpty())
        return;
    EnableTimers(false);
    hide();
    message({GetString(9971, QStringLiteral("Tavlin kann in die folgenden Dateien oder Ordner "
                                            "nicht schreiben:")),
             paths.join(QLatin1Char('\n')), QString(),
             GetString(9972, QStringLiteral("Änderungen an Ihren Daten können so nicht "
                                            "gespeichert werden.")),
             GetString(9973, QStringLiteral("Prüfen Sie die Schreibrechte der Dateien und des "
                                            "Ordners und ob der Datenträger schreibgeschützt "
                                            "ist, und starten Sie Tavlin danach erneut."))},
            Icon::Warning);
    // Only the path that showed a message reaches this point, so the window and the timers return
    // to the state they had on entry from runSequence.
    EnableTimers(true);
    show();
}

// German folder names win over English ones. With only "Resources" present g_strResourcesFolder
// gets that; with both present it gets "Ressourcen". The second name is returned without a check,
// so a global may name a folder that does not exist.
void frmSplashScreen::InitProductConsts()
{
    // Each value stands alone; a folder that does not exist is not created.
    const QString program = AppFolders::programFolder();
    const QString data = AppFolders::commonDataFolder();
    auto dirOr = [](const QString &preferred, const QString &fallback) {
        return QFileInfo(preferred).isDir() ? preferred : fallback;
    };
    g_strInstallFolder = program;
    g_strResourcesFolder =
        dirOr(program + QStringLiteral("/Ressourcen"), program + QStringLiteral("/Resources"));
    g_strMigrationDataFolder = dirOr(program + QStringLiteral("/Ressourcen/Migrationsdaten"),
                                     program + QStringLiteral("/Resources/Migrationdata"));
    g_strDBFolder = dirOr(data + QStringLiteral("/Datenbank"), data + QStringLiteral("/Database"));
    g_strLogFolder = data + QStringLiteral("/Log");
    g_strTempFolder = AppFolders::tempFolder();
    // This value and the next end in a slash, unlike the other folders set here. Code that appends
    // a file name has to mind the difference.
    g_strTemplatesFolder = data + QStringLiteral("/Templates/");
    g_strUpdatesFolder = data + QStringLiteral("/Updates/");
}

// Writes AppPath and LogPath for each of the seven sections, fourteen values in all. A failed
// write is logged with its section and the loop goes on, so one locked section does not keep the
// others from their paths. Needs g_strInstallFolder and g_strLogFolder to be set.
void frmSplashScreen::FixKrondelPath()
{
    SettingsStore &settings = Services::settings();
    for (const QString &section : KrondelSections) {
        if (!settings.setValue(AppNames::Krondel, section, QStringLiteral("AppPath"),
                               g_strInstallFolder)) {
            logError(5,
                     QStringLiteral("AppPath von ") + section +
                         QStringLiteral(" konnte nicht geschrieben werden"),
                     QStringLiteral("FixKrondelPath"));
        }
        if (!settings.setValue(AppNames::Krondel, section, QStringLiteral("LogPath"),
                               g_strLogFolder)) {
            logError(5,
                     QStringLiteral("LogPath von ") + section +
                         QStringLiteral(" konnte nicht geschrieben werden"),
                     QStringLiteral("FixKrondelPath"));
        }
    }
}

// Carries a setting over a migration as text of the form "Name=Value|Name=Value". Only
// AutoLoadCDCoverAndEAN is taken; other names are skipped. "Other=5|AutoLoadCDCoverAndEAN=True"
// thus sets the user's value to true.
void frmSplashScreen::LoadMigrateSettings()
{
    SettingsStore &settings = Services::settings();
    const QString key = QStringLiteral("tmpMigrateSettings");
    const QString text = settings.text(AppNames::Tavlin, AppNames::StartSettings, key);
    if (text.isEmpty())
        return;
    // Removed before it is read, so a malformed text is reported once and not at each start.
    settings.remove(AppNames::Tavlin, AppNames::StartSettings, key);
    for (const QString &piece : text.split(QLatin1Char('|'))) {
        // split keeps empty pieces, so "A=1|" or "A=1||B=2" yields one. Reading stops there, but a
        // value set from an earlier piece stays.
        if (piece.isEmpty()) {
            logError(9, QStringLiteral("Index außerhalb des gültigen Bereichs"),
                     QStringLiteral("LoadMigrateSettings"));
            return;
        }
        const QStringList parts = piece.split(QLatin1Char('='));
        if (parts.constFirst() != QStringLiteral("AutoLoadCDCoverAndEAN"))
            continue;
        bool value = false;
        // The name stands without "=", as in "AutoLoadCDCoverAndEAN|A=1", so there is no second
        // part to read. This is tested only for the one name in use; skipped names may lack a
        // value.
        if (parts.size() < 2) {
            logError(9, QStringLiteral("Index außerhalb des gültigen Bereichs"),
                     QStringLiteral("LoadMigrateSettings"));
            return;
        }
        if (!parseBoolean(parts.at(1), value)) {
            logError(13, QStringLiteral("Typen unverträglich"),
                     QStringLiteral("LoadMigrateSettings"));
            return;
        }
        if (g_objUser)
            g_objUser->setAutoLoadCDCoverAndEAN(value);
    }
}

// A backup that fails is reported and logged, but it does not stop the start: the method returns
// nothing and runSequence goes on to Continue. Without an assistant from the hook there is simply
// no backup.
void frmSplashScreen::LoadDataBaseBackupAssistent()
{
    std::unique_ptr<BackupAssistant> m_objDBBackupWizzard = AppHooks::createBackupAssistant();
    if (!m_objDBBackupWizzard)
        return;
    // Called back by the assistant, which lives only as long as this method, so the captured this
    // stays valid. m_waitCursor guards against a second push on the cursor stack, as the cursor is
    // taken back only once. The round of events brings the new caption to the screen.
    m_objDBBackupWizzard->BackupInitalized = [this] {
        lblLadestatus->setText(GetString(542, QStringLiteral("Backups werden ausgeführt")));
        if (!m_waitCursor) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_waitCursor = true;
        }
        Services::events().processEvents();
    };
    m_objDBBackupWizzard->BackupFinished = [] {};
    ErrPair err;
    m_objDBBackupWizzard->Init(err); // StartBackup decides from what Init read
    // Drops what Init reported, so that the number tested below can only come from StartBackup.
    err.clear();
    // False alone is no error: with the number at 0 the backup was just not carried out, and the
    // user is not bothered. Only false with a number above 0 brings the message.
    if (!m_objDBBackupWizzard->StartBackup(false, err) && err.lngErrNo > 0) {
        message(
            {GetString(539, QStringLiteral("Beim Ausführen des Backup-Assistenten ist ein "
                                           "Fehler aufgetreten.")),
             GetString(540, QStringLiteral("Das geplante Backup konnte nicht durchgeführt "
                                           "werden!")),
             QString(),
             GetString(541, QStringLiteral("Prüfen Sie Ihre Einstellungen unter dem Menü "
                                           "\"Extras\" - \"Datenbankbackup (Einstellungen)\"."))},
            Icon::Critical);
        logError(err.lngErrNo, err.strErrDescr, QStringLiteral("LoadDataBaseBackupAssistent"));
    }
}

// Changes the path for the next start only; the databases of this run are not opened again, and
// the callers end the program afterwards. A No or a cancelled dialog leaves the stored path as it
// was.
void frmSplashScreen::SelectOtherDBPath()
{
    const Answer answer =
        message({GetString(543, QStringLiteral("Wollen Sie beim nächsten Start von Tavlin eine "
                                               "andere Datenbank öffnen?"))},
                Icon::None, Buttons::YesNo);
    if (answer != Answer::Yes)
        return;
    const QString chosen = AppDialogs::getOpenFileName(
        nullptr, GetString(544, QStringLiteral("Tavlin - Datenbank auswählen")),
        GetString(545, QStringLiteral("Tavlin Datenbank (Tavlin.db)")), QStringLiteral("Tavlin.db"),
        QString());
    if (chosen.isEmpty())
        return;
    g_strMainDBPath = chosen;
    if (!Services::settings().setValue(AppNames::Tavlin, AppNames::StartSettings,
                                       QStringLiteral("DB-Path"), chosen)) {
        logError(5, QStringLiteral("DB-Path konnte nicht geschrieben werden"),
                 QStringLiteral("SelectOtherDBPath"));
    }
}

// Runs inside initUser. The wizard's exec has an event loop of its own in which timers would go on
// firing, so they are stopped for its duration. A runner set in m_firstStartRunner takes the
// wizard's place.
void frmSplashScreen::runFirstStart()
{
    // User.Init shows the wizard with the timers stopped.
    EnableTimers(false);
    if (m_firstStartRunner) {
        m_firstStartRunner();
    } else {
        frmFirstStart wizard;
        wizard.exec();
    }
    EnableTimers(true);
}

// Moves caption and bar one step per tick. The captions follow the clock and not the real work, so
// they say nothing reliable about how far runSequence has come. Step 3 has no caption and keeps
// that of step 2.
void frmSplashScreen::tmrLadestatus_Timer()
{
    ++intLadestatusStep;
    // Asked anew at each tick, because g_objUser may be set only while the steps are already
    // running. Without a user it is false.
    const bool keepSearching =
        g_objUser && (g_objUser->AutoSyncDVDArchiv() || g_objUser->AutoSearchUpdateTavlin());
    switch (intLadestatusStep) {
    case 1:
        lblLadestatus->setText(GetString(530, QStringLiteral("Einstellungen überprüfen")));
        break;
    case 2:
        lblLadestatus->setText(GetString(531, QStringLiteral("Datenbanken verbinden")));
        activateWindow();
        break;
    case 4:
        lblLadestatus->setText(GetString(533, QStringLiteral("Modul: Audio laden .")));
        break;
    case 5:
        lblLadestatus->setText(GetString(534, QStringLiteral("Modul: Video laden ..")));
        break;
    case 6:
        lblLadestatus->setText(GetString(535, QStringLiteral("Modul: Cover laden ...")));
        break;
    case 7:
        lblLadestatus->setText(GetString(536, QStringLiteral("Modul: DVD-Archiv laden ....")));
        // Without an automatic search the timer stops at step 8 with the bar full. With one it
        // ticks on through 9 and 10 under the same caption and ends at 11 with the search text.
        break;
    case 8:
    case 9:
    case 10:
        lblLadestatus->setText(GetString(537, QStringLiteral("Datenbestand abrufen .....")));
        if (!keepSearching)
            tmrLadestatus->stop();
        break;
    case 11:
        lblLadestatus->setText(
            GetString(538, QStringLiteral("Updatesuche (Software/Datenbank) ...")));
        tmrLadestatus->stop();
        break;
    default:
        break;
    }
    // Steps beyond the maximum of 8 are not passed on, so the bar stays full during 9 to 11.
    if (prgLadestatus->maximum() >= intLadestatusStep)
        prgLadestatus->setValue(intLadestatusStep);
}

// The first tick comes after 3600 ms and ends the minimum display time. If the sequence is not
// through by then, the timer asks again every 500 ms, so a slow start is followed by the main
// window within about half a second.
void frmSplashScreen::tmrSplash_Timer()
{
    if (!m_blnStartupFinished) {
        tmrSplash->setInterval(500);
        return;
    }
    // Set before the test on m_reading, so that readDuringWait sees it when its reading ends and
    // goes on by itself without waiting for the next tick.
    m_waitOver = true;
    // The grids' reading lets events run: the start goes on when it ends.
    if (m_reading == Reading::Running) {
        tmrSplash->setInterval(500);
        return;
    }
    finishStart();
}

// Does nothing if the splash timer came first: finishStart has then set m_mainWindowLoading and
// does the reading itself. If the wait ends during the reading, the main window is opened from
// here; if it ends later, from tmrSplash_Timer.
void frmSplashScreen::readDuringWait()
{
    if (m_mainWindowLoading || m_reading != Reading::NotYet)
        return;
    readMainWindow();
    if (m_waitOver)
        finishStart();
}

void frmSplashScreen::readMainWindow()
{
    // Set before the reading starts, because a tick of tmrSplash can arrive while it runs and must
    // find Running, or it would go straight on to finishStart with a half-read window.
    m_reading = Reading::Running;
    // With m_ownLoader the callbacks stand in for the main window here and in loadMainWindow, and
    // no frmTavlin is created. An unset callback is skipped, and the reading still counts as done.
    if (m_ownLoader) {
        if (m_mainWindowReader)
            m_mainWindowReader();
    } else {
        m_mainWindow = new frmTavlin();
        // The window has no parent, so it deletes itself when closed.
        m_mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_mainWindow->LoadUpToTheGrids();
    }
    m_reading = Reading::Done;
}

void frmSplashScreen::finishStart()
{
    // The main window's load lets events run while this window and its
    // timers still exist: load it once only.
    if (m_mainWindowLoading)
        return;
    // Set before anything that lets events run and not reset afterwards, so a tick or a late
    // readDuringWait that arrives during the load turns back at once.
    m_mainWindowLoading = true;
    // Only when the splash timer fires before the queued readDuringWait has run. In the usual
    // course the reading is done and only the rest of the load remains.
    if (m_reading == Reading::NotYet)
        readMainWindow();
    loadMainWindow();
    tmrLadestatus->stop();
    tmrSplash->stop();
    hide();
    // This method can run inside the timeout of tmrSplash, which is a child of this window.
    // Deleting at once would destroy the timer during its own signal; deleteLater waits for the
    // event loop.
    deleteLater();
}

void frmSplashScreen::loadMainWindow()
{
    if (m_ownLoader) {
        if (m_mainWindowLoader)
            m_mainWindowLoader();
        return;
    }
    // The window that readMainWindow prepared is used further, so its reading is not repeated.
    // Only if there is none is a new one created, and Form_Load then works without the advance
    // reading.
    frmTavlin *main = m_mainWindow;
    if (!main) {
        main = new frmTavlin();
        main->setAttribute(Qt::WA_DeleteOnClose);
    }
    main->Form_Load();
    // Lets the events gathered during Form_Load run before the window becomes visible.
    Services::events().processEvents();
    main->show();
}
