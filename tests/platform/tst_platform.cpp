/*
 * Checks where settings and folders land and who may read them, how messages and texts reach the
 * user, how a file goes to the trash and how large a window opens. QTest runs a slot once for each
 * row of its _data twin, where it has one. The slots share one process, so folder overrides,
 * installed services, environment variables and the working folder are set inside a slot and put
 * back there for the next one. The trash test starts this same program again as a child, and
 * main() decides by the arguments which of the two roles it plays.
 */
#include "platform/appfolders.h"
#include "platform/screenfit.h"
#include "platform/services.h"
#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void settingsStoreKeepsApplicationsAndSectionsApart();
    void settingsStoreMissingValueGivesDefault();
    void resourcesFolderFallsBack_data();
    void resourcesFolderFallsBack();
    void commonFoldersArePrivate_data();
    void commonFoldersArePrivate();
    void recordingMessagesAnswerAsScripted();
    void reentryGuardRefusesSecondEntry();
    void textsFallBackToGermanUntilProviderInstalled();
    void messageBoxOpensOverTheActiveWindow();
    void messageBoxOutlivesItsOwner();
    void dialogsStartInASensibleFolder_data();
    void dialogsStartInASensibleFolder();
    void userFileDialogsStartInTheFittingFolder_data();
    void userFileDialogsStartInTheFittingFolder();
    void tempFolderIsTheUsersOwn_data();
    void tempFolderIsTheUsersOwn();
    void trashTakesTheFileOrLeavesIt_data();
    void trashTakesTheFileOrLeavesIt();
    void firstSizeFitsTheArea_data();
    void firstSizeFitsTheArea();
};

namespace {

// The move runs in a child process: a move that never returns is stopped
// there and fails the test instead of hanging it.
const char *const TrashChildFlag = "--trash-child";

// Turns the result of the move into an exit code, the only thing the parent test reads from the
// child: 0 for moved, 1 for left in place.
int runTrashChild(const QString &file)
{
    return Trash::moveFile(file) ? 0 : 1;
}

} // namespace

// Two sections of one application use the same key, AppPath, with different values. Reading each
// back, and later removing just one, shows that neither the section nor the application is lost
// from the address of a value.
void TestPlatform::settingsStoreKeepsApplicationsAndSectionsApart()
{
    QTemporaryDir dir;
    // The cfg folder does not exist yet. The store has to make it on the first write, which is why
    // its permissions can be checked further down.
    IniSettingsStore store(dir.path() + QStringLiteral("/cfg"));
    QVERIFY(store.setValue(AppNames::Tavlin, AppNames::StartSettings, QStringLiteral("DB-Path"),
                           QStringLiteral("Default")));
    QVERIFY(store.setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"),
                           QStringLiteral("AppPath"), QStringLiteral("/opt/tavlin")));
    QVERIFY(store.setValue(AppNames::Krondel, QStringLiteral("Halvane"), QStringLiteral("AppPath"),
                           QStringLiteral("/elsewhere")));

    QCOMPARE(store.text(AppNames::Tavlin, AppNames::StartSettings, QStringLiteral("DB-Path")),
             QStringLiteral("Default"));
    QCOMPARE(store.text(AppNames::Krondel, QStringLiteral("Tavlin V2"), QStringLiteral("AppPath")),
             QStringLiteral("/opt/tavlin"));
    QCOMPARE(store.text(AppNames::Krondel, QStringLiteral("Halvane"), QStringLiteral("AppPath")),
             QStringLiteral("/elsewhere"));
    // One INI file per application, one group per section, private folder.
    QVERIFY(QFileInfo::exists(store.fileFor(AppNames::Tavlin)));
    QVERIFY(QFileInfo::exists(store.fileFor(AppNames::Krondel)));
    // A plain QSettings reads the file without the store's help and so pins the layout on disk:
    // the part before the slash is the INI group, here the section, and the part after it is the
    // key.
    QSettings raw(store.fileFor(AppNames::Krondel), QSettings::IniFormat);
    QCOMPARE(raw.value(QStringLiteral("Halvane/AppPath")).toString(), QStringLiteral("/elsewhere"));
    // QFileDevice keeps one hex digit for each class of user, with the group in 0x0070 and others
    // in 0x0007. The mask 0x0077 must therefore leave nothing; the owner's own bits are not looked
    // at.
    QCOMPARE(QFileInfo(store.rootFolder()).permissions() & 0x0077, QFileDevice::Permissions());

    // Removal is by section and key: the AppPath of the neighbouring section must survive it.
    store.remove(AppNames::Krondel, QStringLiteral("Halvane"), QStringLiteral("AppPath"));
    QVERIFY(
        !store.contains(AppNames::Krondel, QStringLiteral("Halvane"), QStringLiteral("AppPath")));
    QVERIFY(
        store.contains(AppNames::Krondel, QStringLiteral("Tavlin V2"), QStringLiteral("AppPath")));
}

void TestPlatform::settingsStoreMissingValueGivesDefault()
{
    QTemporaryDir dir;
    IniSettingsStore store(dir.path() + QStringLiteral("/never-created"));
    QCOMPARE(store.text(AppNames::Krondel, QStringLiteral("Nobody"), QStringLiteral("LogPath")),
             QString());
    QCOMPARE(store.value(AppNames::Tavlin, AppNames::ProgrammSettings, QStringLiteral("Width"), 800)
                 .toInt(),
             800);
    // Reading must leave no trace: a lookup that finds nothing may not create the store's folder.
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/never-created")));
}

void TestPlatform::resourcesFolderFallsBack_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("expected");
    QTest::newRow("german") << QStringList{QStringLiteral("Ressourcen")}
                            << QStringLiteral("Ressourcen");
    QTest::newRow("english only") << QStringList{QStringLiteral("Resources")}
                                  << QStringLiteral("Resources");
    // With both folders present the German one wins, so the English name counts only when it
    // stands alone.
    QTest::newRow("both") << QStringList{QStringLiteral("Ressourcen"), QStringLiteral("Resources")}
                          << QStringLiteral("Ressourcen");
    // With neither folder present the German name is still returned, so the caller gets a path
    // that does not exist rather than an empty one.
    QTest::newRow("none") << QStringList{} << QStringLiteral("Ressourcen");
}

void TestPlatform::resourcesFolderFallsBack()
{
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    for (const QString &p : present)
        QVERIFY(QDir(dir.path()).mkdir(p));
    AppFolders::setProgramFolder(dir.path());
    QCOMPARE(AppFolders::resourcesFolder(), dir.path() + QLatin1Char('/') + expected);
    QCOMPARE(AppFolders::migrationDataFolder(),
             dir.path() + QLatin1Char('/') + expected + QStringLiteral("/Migrationsdaten"));
    // The language folder hangs directly below the program folder and does not follow the choice
    // between the two resource names.
    QCOMPARE(AppFolders::languageFolder(), dir.path() + QStringLiteral("/Language"));
    AppFolders::setProgramFolder({});
}

void TestPlatform::commonFoldersArePrivate_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("database");
    QTest::newRow("fresh german") << false << QString() << QStringLiteral("Datenbank");
    QTest::newRow("fresh english") << true << QString() << QStringLiteral("Database");
    // A folder already on disk outranks the language asked for: english is false here, yet
    // Database stays in use and no Datenbank is made beside it.
    QTest::newRow("english folder kept")
        << false << QStringLiteral("Database") << QStringLiteral("Database");
}

void TestPlatform::commonFoldersArePrivate()
{
    QFETCH(bool, english);
    QFETCH(QString, existing);
    QFETCH(QString, database);
    QTemporaryDir dir;
    AppFolders::setCommonDataRoot(dir.path());
    // The root has to be set before this, because commonDataFolder() gives the path below that
    // root. The folder must also exist before ensureCommonFolders() runs, or there would be
    // nothing to keep.
    if (!existing.isEmpty())
        QVERIFY(QDir().mkpath(AppFolders::commonDataFolder() + QLatin1Char('/') + existing));

    QVERIFY(AppFolders::ensureCommonFolders(english));
    const QString base = dir.path() + QStringLiteral("/Tavlin V2");
    QCOMPARE(AppFolders::databaseFolder(), base + QLatin1Char('/') + database);
    const QStringList folders{base, AppFolders::logFolder(), AppFolders::templatesFolder(),
                              AppFolders::updatesFolder()};
    for (const QString &f : folders) {
        QFileInfo fi(f);
        QVERIFY2(fi.isDir(), qPrintable(f));
        // The folders hold the user's data, so not one of the six group and other bits may be set.
        // Naming the bits leaves the owner's permissions out of the comparison.
        QCOMPARE(fi.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                     QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
                 QFileDevice::Permissions());
    }
    // Only one of the two database folders is made.
    const QString other = database == QStringLiteral("Datenbank") ? QStringLiteral("Database")
                                                                  : QStringLiteral("Datenbank");
    QVERIFY(!QFileInfo::exists(base + QLatin1Char('/') + other));
    AppFolders::setCommonDataRoot({});
}

// The queue is used up in order: the first show() takes the scripted No, and the second finds the
// queue empty and gets Ok. Both calls are recorded, hence the size of 2.
void TestPlatform::recordingMessagesAnswerAsScripted()
{
    auto *fake = new RecordingMessageService;
    Services::setMessages(fake);
    fake->queueAnswer(MessageService::Answer::No);
    QCOMPARE(Services::messages().show(QStringLiteral("Migrate?"), MessageService::Icon::Question,
                                       MessageService::Buttons::YesNo),
             MessageService::Answer::No);
    // Without a scripted answer the first button is taken.
    QCOMPARE(Services::messages().show(QStringLiteral("Done")), MessageService::Answer::Ok);
    QCOMPARE(fake->shown.size(), 2);
    // The call gave no title, so the recorded one must be the default.
    QCOMPARE(fake->shown.at(0).title, QStringLiteral("Tavlin V2"));
    QCOMPARE(MessageService::join({QStringLiteral("a"), QStringLiteral("b")}),
             QStringLiteral("a\nb"));
    // The checks on fake->shown stand before this call, while fake is still the installed service.
    Services::setMessages(nullptr);
}

void TestPlatform::reentryGuardRefusesSecondEntry()
{
    bool busy = false;
    int ran = 0;
    // The handler is a std::function so that it can call itself by name. The guard sets busy for
    // as long as the outer call runs, and a nested call sees that and returns before it counts.
    std::function<void(int)> handler = [&](int depth) {
        ReentryGuard guard(busy);
        if (!guard.entered())
            return;
        ++ran;
        // The depth ends the recursion even if the guard should let everybody in. In that case
        // depths 0 to 3 would all count and ran would be 4 instead of 1.
        if (depth < 3)
            handler(depth + 1); // as if pumped events re-entered the handler
    };
    handler(0);
    QCOMPARE(ran, 1);
    QVERIFY(!busy);
    // The second call from outside shows that the guard let go when the first one ended: a flag
    // left set would keep ran at 1.
    handler(0);
    QCOMPARE(ran, 2);
}

void TestPlatform::textsFallBackToGermanUntilProviderInstalled()
{
    QCOMPARE(GetString(253, QStringLiteral("Wirklich beenden?")),
             QStringLiteral("Wirklich beenden?"));
    // The provider receives the number together with the German text and hands the German back for
    // a number it does not know. The later check on number 1 therefore passes through this lambda,
    // not through the fallback used without a provider.
    Services::setTextProvider([](int n, const QString &german) {
        return n == 253 ? QStringLiteral("Really quit?") : german;
    });
    QCOMPARE(GetString(253, QStringLiteral("Wirklich beenden?")), QStringLiteral("Really quit?"));
    QCOMPARE(GetString(1, QStringLiteral("Ja")), QStringLiteral("Ja"));
    Services::setTextProvider({});
}

void TestPlatform::messageBoxOpensOverTheActiveWindow()
{
    QWidget window;
    window.setGeometry(200, 150, 700, 500);
    window.show();
    // The box looks for its owner among the windows in use, so the window must really be active
    // before show() is called; showing it alone only asks for that.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QWidget *owner = nullptr;
    QPoint boxCentre;
    // show() blocks in an event loop of its own until the box is answered. A timer of 0 ms set
    // beforehand fires inside that loop, when the box is already open, and can inspect it and
    // click it.
    QTimer::singleShot(0, &window, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Owner and position are noted before the click, as the box is only there to be asked
        // while it is open.
        owner = box->parentWidget();
        boxCentre = box->frameGeometry().center();
        box->button(QMessageBox::Ok)->click();
    });
    // Callers give no owner; the box still belongs to the window in use.
    WidgetMessageService().show(QStringLiteral("Hinweis"), MessageService::Icon::Information,
                                MessageService::Buttons::Ok, MessageService::defaultTitle(),
                                nullptr);
    QCOMPARE(owner, &window);
    // The manhattan length adds the distances across and down. An offset of 15 and 20 pixels gives
    // 35 and passes, which leaves room for rounding and for the window frame.
    QVERIFY((boxCentre - window.frameGeometry().center()).manhattanLength() < 40);
}

void TestPlatform::messageBoxOutlivesItsOwner()
{
    // Made on the heap because it is destroyed by deleteLater() during the test; a window on the
    // stack would be destroyed a second time at the end of the slot.
    auto *window = new QWidget;
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    bool boxOpen = false;
    // The window goes away while its box is open, as a busy window does
    // when the work behind it ends.
    QTimer::singleShot(0, window, [&boxOpen, window] {
        boxOpen = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
        // The deletion waits until control is back in the event loop, here the one run by the box.
        // The owner thus disappears while show() is still on the stack.
        window->deleteLater();
    });
    const auto answer = WidgetMessageService().show(
        QStringLiteral("Weiter?"), MessageService::Icon::Question, MessageService::Buttons::YesNo,
        MessageService::defaultTitle(), nullptr);
    QVERIFY(boxOpen);
    // Neither Yes nor No was chosen, so the caller must be told Cancel and not be given one of the
    // two as if the user had picked it.
    QCOMPARE(answer, MessageService::Answer::Cancel);
}

void TestPlatform::dialogsStartInASensibleFolder_data()
{
    // Paths relative to a temporary root; "$DB" is the database folder,
    // "$HOME" the user's home.
    QTest::addColumn<QString>("preset");
    QTest::addColumn<bool>("databaseFolderExists");
    QTest::addColumn<QString>("expected");
    QTest::newRow("existing folder") << "backups" << true << "backups";
    // Only the folder exists, not the file. The whole path still comes back, so a dialog can
    // propose the file name as well.
    QTest::newRow("file in an existing folder")
        << "backups/Tavlin.db" << true << "backups/Tavlin.db";
    QTest::newRow("folder gone") << "gone/Tavlin.db" << true << "$DB";
    QTest::newRow("nothing given") << "" << true << "$DB";
    // The @ marks a preset handed over as it stands, without the root in front: the function
    // receives just Tavlin.db.
    QTest::newRow("bare file name") << "@Tavlin.db" << true << "$DB";
    QTest::newRow("no database folder yet") << "" << false << "$HOME";
}

void TestPlatform::dialogsStartInASensibleFolder()
{
    QFETCH(QString, preset);
    QFETCH(bool, databaseFolderExists);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("backups")));
    AppFolders::setCommonDataRoot(root.filePath(QStringLiteral("common")));
    if (databaseFolderExists)
        QVERIFY(QDir().mkpath(AppFolders::commonDataFolder() + QStringLiteral("/Datenbank")));
    // The working folder is never where a dialog opens.
    const QString oldWorking = QDir::currentPath();
    // The root becomes the working folder on purpose. A bare Tavlin.db resolved against it would
    // have an existing parent folder, and the row would then show that folder instead of the
    // database folder.
    QDir::setCurrent(root.path());
    const QString given = preset.isEmpty()          ? QString()
                          : preset.startsWith(u'@') ? preset.mid(1)
                                                    : root.filePath(preset);
    const QString folder = AppFolders::dialogStartFolder(given);
    // The working folder and the root are put back before the comparison, since a failing QCOMPARE
    // leaves the slot at once.
    QDir::setCurrent(oldWorking);
    AppFolders::setCommonDataRoot({});

    const QString want = expected == QStringLiteral("$DB")
                             ? root.filePath(QStringLiteral("common/Tavlin V2/Datenbank"))
                         : expected == QStringLiteral("$HOME") ? QDir::homePath()
                                                               : root.filePath(expected);
    QCOMPARE(folder, want);
}

void TestPlatform::userFileDialogsStartInTheFittingFolder_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<bool>("standardExists");
    QTest::addColumn<QString>("expected"); // relative to the root; "$HOME" the home
    using K = AppFolders::FileKind;
    QTest::newRow("music") << int(K::Music) << "" << true << "Musik";
    QTest::newRow("videos") << int(K::Videos) << "" << true << "Videos";
    QTest::newRow("pictures") << int(K::Pictures) << "" << true << "Bilder";
    QTest::newRow("documents") << int(K::Documents) << "" << true << "Dokumente";
    QTest::newRow("remembered folder wins") << int(K::Music) << "backups" << true << "backups";
    QTest::newRow("remembered folder gone") << int(K::Music) << "gone/a.mp3" << true << "Musik";
    // The user's settings still name a pictures folder in this row, but it was not made. An entry
    // that leads nowhere must end in the home folder.
    QTest::newRow("no standard folder") << int(K::Pictures) << "" << false << "$HOME";
}

void TestPlatform::userFileDialogsStartInTheFittingFolder()
{
    QFETCH(int, kind);
    QFETCH(QString, preset);
    QFETCH(bool, standardExists);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QDir dir(root.path());
    QVERIFY(dir.mkdir(QStringLiteral("backups")));
    QVERIFY(dir.mkdir(QStringLiteral("config")));
    const QStringList names{QStringLiteral("Musik"), QStringLiteral("Videos"),
                            QStringLiteral("Bilder"), QStringLiteral("Dokumente")};
    if (standardExists) {
        for (const QString &name : names)
            QVERIFY(dir.mkdir(name));
    }
    // On Linux, QStandardPaths takes the user's folders from user-dirs.dirs in the configuration
    // folder. The file is written for each row, whether or not the folders it names exist.
    QFile dirs(root.filePath(QStringLiteral("config/user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write(
        QStringLiteral("XDG_MUSIC_DIR=\"%1/Musik\"\nXDG_VIDEOS_DIR=\"%1/Videos\"\n"
                       "XDG_PICTURES_DIR=\"%1/Bilder\"\nXDG_DOCUMENTS_DIR=\"%1/Dokumente\"\n")
            .arg(root.path())
            .toUtf8());
    dirs.close();
    // A database folder exists, and is never where a dialog for user files opens.
    AppFolders::setCommonDataRoot(root.filePath(QStringLiteral("common")));
    QVERIFY(QDir().mkpath(AppFolders::commonDataFolder() + QStringLiteral("/Datenbank")));
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Must be set before dialogStartFolder() is called; otherwise the folders of whoever runs the
    // test would be found.
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toLocal8Bit());
    const QString folder = AppFolders::dialogStartFolder(
        AppFolders::FileKind(kind), preset.isEmpty() ? QString() : root.filePath(preset));
    qputenv("XDG_CONFIG_HOME", oldConfig);
    AppFolders::setCommonDataRoot({});
    QCOMPARE(folder,
             expected == QStringLiteral("$HOME") ? QDir::homePath() : root.filePath(expected));
}

// What another user can leave under the shared temporary folder before the
// program starts: the private folder's name taken by a link or by a folder
// that is open to others.
void TestPlatform::tempFolderIsTheUsersOwn_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("nothing there") << QString();
    QTest::newRow("link to a folder of another") << QStringLiteral("link");
    QTest::newRow("folder open to everybody") << QStringLiteral("open");
    QTest::newRow("own folder open to its group") << QStringLiteral("group");
    QTest::newRow("file in its place") << QStringLiteral("file");
}

void TestPlatform::tempFolderIsTheUsersOwn()
{
    QFETCH(QString, planted);
    QTemporaryDir shared;
    QTemporaryDir elsewhere;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(shared.path()));
    // The name the private folder has when nothing is in the way. It ends in the effective user
    // id, so users who share one temporary folder do not collide.
    const QString usual = shared.path() + QStringLiteral("/Tavlin-") + QString::number(::geteuid());
    if (planted == QStringLiteral("link"))
        QVERIFY(QFile::link(elsewhere.path(), usual));
    else if (planted == QStringLiteral("file"))
        QVERIFY(QFile(usual).open(QIODevice::WriteOnly));
    const QString target = elsewhere.filePath(QStringLiteral("taken"));
    if (planted == QStringLiteral("open") || planted == QStringLiteral("group")) {
        // The user's own folder, left open: whoever could write in it has
        // put a link where a file of the program will be written.
        const mode_t mode = planted == QStringLiteral("open") ? 0777 : 0770;
        // mkdir() takes the bits of the umask away from the mode: under 022 a wanted 0777 becomes
        // 0755. The chmod() afterwards sets the mode exactly, so the folder really is open.
        QVERIFY(::mkdir(QFile::encodeName(usual).constData(), mode) == 0 &&
                ::chmod(QFile::encodeName(usual).constData(), mode) == 0);
        // The link points at a file that does not exist. A program that followed it when writing
        // its log would create that file, and this is what the check on target notices.
        QVERIFY(QFile::link(target, usual + QStringLiteral("/LogFile.xml")));
    }

    // Both folders are asked for while TMPDIR still names the prepared folder; the variable is put
    // back before the checks begin.
    const QString folder = AppFolders::tempFolder();
    const QString run = AppFolders::runTempFolder();
    qputenv("TMPDIR", oldTmp);

    QVERIFY(!folder.isEmpty());
    // Whatever was planted, the folder stays directly inside the temporary folder; only its name
    // may change.
    QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(shared.path()).absoluteFilePath());
    // A name already taken in one of the planted ways is given up, not repaired: even the user's
    // own folder is passed over once it was open to its group.
    if (planted.isEmpty())
        QCOMPARE(folder, usual);
    else
        QVERIFY(folder != usual);
    // The next write into the folder makes a file of its own there.
    QFile next(folder + QStringLiteral("/LogFile.xml"));
    QVERIFY(next.open(QIODevice::WriteOnly));
    QCOMPARE(next.write("entry"), qint64(5));
    next.close();
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    for (const QString &f : {folder, run}) {
        struct stat st
        {
        };
        // lstat() does not follow links. With stat() a link to a folder would look like a folder
        // and pass the next check.
        QVERIFY2(::lstat(QFile::encodeName(f).constData(), &st) == 0, qPrintable(f));
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_uid, ::geteuid());
        // The mask 07777 takes in the set-id and sticky bits too, so the mode must be exactly
        // 0700.
        QCOMPARE(st.st_mode & 07777, mode_t(S_IRWXU));
    }
    // The run's folder lies inside the private one under a name of its own.
    QCOMPARE(QFileInfo(run).absolutePath(), folder);
    QVERIFY(QFileInfo(run).fileName().size() > 4);
}

void TestPlatform::trashTakesTheFileOrLeavesIt_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<bool>("trashPossible");
    QTest::newRow("home trash can be made") << "" << true;
    QTest::newRow("data folder cannot be made") << "data" << false;
    QTest::newRow("trash is a plain file") << "data/Trash" << false;
    QTest::newRow("trash's files folder is a plain file") << "data/Trash/files" << false;
    // QFile::moveToTrash alone looks for a free name there for ever.
    QTest::newRow("trash's info folder is a plain file") << "data/Trash/info" << false;
}

// A file goes into the home trash, or stays where it was: never into a
// folder beside the program's working folder, and the move always returns.
void TestPlatform::trashTakesTheFileOrLeavesIt()
{
    QFETCH(QString, blocked);
    QFETCH(bool, trashPossible);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString work = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    // A plain file where a folder of the trash belongs.
    if (!blocked.isEmpty()) {
        // Needed for the row that blocks data itself, because that folder was made just above. For
        // the deeper paths there is nothing to remove yet.
        QDir(dir.filePath(blocked)).removeRecursively();
        // Makes the folders above the blocker: for data/Trash/info this is data/Trash, so the
        // trash is half there and only its last part is a plain file.
        QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(blocked)).absolutePath()));
        QFile blocker(dir.filePath(blocked));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
    }
    const QString file = dir.filePath(QStringLiteral("film.mkv"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("frames");
    f.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the child gets the changed data folder, so the real trash of the user is not touched
    // and this process keeps its environment.
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    child.setProcessEnvironment(env);
    // An empty folder of its own: a files or info folder that turns up in it can only come from a
    // trash path taken relative to the working folder.
    child.setWorkingDirectory(work);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(TrashChildFlag), file});
    QVERIFY(child.waitForStarted());
    // The wait is limited to 30 seconds. After that the child is killed and waited for again, so
    // that no process is left behind when QFAIL leaves the slot.
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished();
        QFAIL("the move to the trash did not return");
    }
    // Checked before the exit code, which has no meaning after a crash.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    const bool moved = child.exitCode() == 0;
    QCOMPARE(moved, trashPossible);
    // The file must be in exactly one place: gone from here when the trash took it, still here
    // when it could not.
    QCOMPARE(QFileInfo::exists(file), !trashPossible);
    QCOMPARE(QFileInfo::exists(data + QStringLiteral("/Trash/files/film.mkv")), trashPossible);
    QVERIFY(!QFileInfo::exists(work + QStringLiteral("/files")));
    QVERIFY(!QFileInfo::exists(work + QStringLiteral("/info")));
}

void TestPlatform::firstSizeFitsTheArea_data()
{
    QTest::addColumn<QSize>("designed");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("expected");
    // Each row with a frame of a 34-pixel title bar and 4-pixel borders.
    QTest::newRow("fits as designed")
        << QSize(900, 700) << QSize() << QRect(0, 0, 1366, 768) << QSize(900, 700);
    // The borders and title bar take 34 + 4 = 38 pixels of the height, so 768 leaves 730 for the
    // contents. The width of 900 fits and stays.
    QTest::newRow("too tall") << QSize(900, 760) << QSize() << QRect(0, 0, 1366, 768)
                              << QSize(900, 730);
    QTest::newRow("a panel takes its part")
        << QSize(1100, 750) << QSize(804, 600) << QRect(0, 27, 1366, 741) << QSize(1100, 703);
    // Both directions are cut on their own: 1280 - 8 = 1272 across and 720 - 38 = 682 down.
    QTest::newRow("too wide and too tall")
        << QSize(1400, 800) << QSize() << QRect(0, 0, 1280, 720) << QSize(1272, 682);
    // The area would leave 792 by 562, less than the minimum both ways. The minimum wins, even
    // though the window is then larger than the screen.
    QTest::newRow("never below the minimum")
        << QSize(1100, 750) << QSize(804, 600) << QRect(0, 0, 800, 600) << QSize(804, 600);
    // An empty area sets no upper limit, but the minimum still holds: 700 by 500 grows to 804 by
    // 600.
    QTest::newRow("no screen known")
        << QSize(700, 500) << QSize(804, 600) << QRect() << QSize(804, 600);
}

void TestPlatform::firstSizeFitsTheArea()
{
    QFETCH(QSize, designed);
    QFETCH(QSize, minimum);
    QFETCH(QRect, area);
    QFETCH(QSize, expected);
    // QSize() is -1 by -1 and not valid; it stands for a row without a minimum and is passed on as
    // 0 by 0. QMargins takes left, top, right, bottom, so the 34 is the title bar.
    QCOMPARE(ScreenFit::fitted(designed, minimum.isValid() ? minimum : QSize(0, 0), area,
                               QMargins(4, 34, 4, 4)),
             expected);
}

// Written out instead of using QTEST_MAIN because the child role has to be recognised before QTest
// sees the arguments, which it would take for its own.
int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], TrashChildFlag) == 0) {
        // The child shows no window, so the core application is enough. The parent role below
        // needs QApplication for its widgets and message boxes.
        QCoreApplication app(argc, argv);
        return runTrashChild(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestPlatform test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_platform.moc"
