/*
 * Runs DBMigrator on real SQLite files in a temporary folder and compares the results with the
 * files from before and with newly created ones. A test sets up an Env, lets MigrationFixtures
 * write files of an older version, keeps their bytes or rows, runs the migration and then reads
 * the files again through short-lived connections of its own. The state shared with the program is
 * global: the services, the database paths and language, the program folder and the
 * DBMigratorHooks. Env sets or clears these and puts them back in its destructor, so it has to
 * exist before DBConnect or a migration is called. Failures are forced by a probe that refuses one
 * numbered statement of a named step.
 */
#include "../heldfiles.h"
#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "db/dbtestsupport.h"
#include "db/dbversion.h"
#include "db/migration/dbmigrator.h"
#include "db/migration/migrationfixtures.h"
#include "db/migration/migrationmarker.h"
#include "db/schema/schema.h"
#include "platform/appfolders.h"
#include "platform/services.h"

#include <QDir>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using Schema::Language;

namespace {

// The version the tests migrate to. older(version, Current) is how they decide whether a file had
// to change, so raising it also means new expected values and further data rows.
const QString Current = QStringLiteral("2.5");

// Message boxes answered without a screen: Yes/No questions get the
// scripted answer, everything else OK.
class ScriptedMessages : public MessageService
{
public:
    // The text is noted before the answer is given, so a test can check afterwards what the user
    // would have been told, whichever answer it scripted.
    Answer show(const QString &text, Icon, Buttons buttons, const QString &, QWidget *) override
    {
        shown << text;
        return buttons == Buttons::YesNo ? yesNo : Answer::Ok;
    }
    // Searches for a part of a text and minds the letter case, so a test names only the fixed
    // words of a message and not the paths or versions around them.
    bool anyContains(const QString &part) const
    {
        for (const QString &t : shown) {
            if (t.contains(part))
                return true;
        }
        return false;
    }
    QStringList shown;
    // Decides whether the safety copies of a finished migration are deleted. Tests that look at
    // the copies afterwards set No before they migrate.
    Answer yesNo = Answer::Yes;
};

// A database folder of its own, recorded messages, an event pump that does
// not sleep, and the program folder of the sources (its migration data).
struct Env
{
    // Declared first and so destroyed last: the folder is deleted after the body of ~Env has
    // closed the connections to the files in it.
    QTemporaryDir dir;
    // Handed to Services by the constructor. Env keeps the pointer to script answers and read the
    // recorded texts and does not delete it itself.
    ScriptedMessages *messages = new ScriptedMessages;
    CountingEventPump *events = new CountingEventPump;

    // The language selects the program folder: German takes the one of the sources, English one
    // written here. Files made by a test should be given the same language, as
    // migratesCatalogueAndSettings does.
    explicit Env(Language language = Language::German)
    {
        // The settings live in the temporary folder too, so a run neither reads nor changes the
        // settings of whoever starts the tests.
        auto *store = new IniSettingsStore(dir.filePath(QStringLiteral("config")));
        QDir().mkpath(dir.filePath(QStringLiteral("log")));
        store->setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"),
                        dir.filePath(QStringLiteral("log")));
        Services::setSettings(store);
        Services::setMessages(messages);
        Services::setEvents(events);
        QDir().mkpath(dir.filePath(QStringLiteral("db")));
        if (language == Language::German) {
            AppFolders::setProgramFolder(QStringLiteral(TAVLIN_PROGRAM_SOURCE));
        } else {
            // An English installation: its language file says so.
            const QString program = dir.filePath(QStringLiteral("program"));
            // This folder gets nothing but the language file, none of the migration data that the
            // German set-up finds. The icon check in migratesCatalogueAndSettings therefore leaves
            // the English row out.
            QDir().mkpath(program);
            QFile ini(program + QStringLiteral("/Language.ini"));
            if (ini.open(QIODevice::WriteOnly))
                ini.write("[Language]\r\nLanguage=_EN\r\nPrefix=Control_\r\nExtension=.csv\r\n");
            AppFolders::setProgramFolder(program);
        }
        // The language is a global that outlives a test. Without clearing it, an English run could
        // hand its language to the German one after it.
        g_strDBLanguage.clear();
        // The tests pass no path to DBConnect, so the folder and the main file have to be set in
        // these globals beforehand. file() needs only dir, which is already constructed here.
        g_strDBFolder = dir.filePath(QStringLiteral("db"));
        g_strMainDBPath = file(QStringLiteral("Tavlin.db"));
    }
    // The clean-up sits in the destructor because a failing QVERIFY or QCOMPARE leaves the test
    // function with a return; code at the end of the test would then be skipped.
    ~Env()
    {
        // Several tests have disconnected already when they get here, so the result of this second
        // call is of no interest.
        ErrPair ignored;
        DisconnectDB(ignored);
        // The probes set by the tests hold references to local variables of the test function.
        // Left in place they would be called by the next migration, when those variables no longer
        // exist.
        DBMigratorHooks::reset();
        AppFolders::setProgramFolder(QString());
        g_strDBLanguage.clear();
        Services::setSettings(nullptr);
        Services::setMessages(nullptr);
        Services::setEvents(nullptr);
    }
    QString file(const QString &name) const { return dir.filePath(QStringLiteral("db/")) + name; }
    // Names of plain files sorted by name; hidden files are not listed. Expected lists have to be
    // in the same order: "Tavlin.db" comes before "Tavlin_1_1.db" because '.' sorts before '_'.
    QStringList databaseFolder() const
    {
        return QDir(dir.filePath(QStringLiteral("db"))).entryList(QDir::Files, QDir::Name);
    }
};

// A file that can't be read gives an empty array. A safety copy that was not made therefore
// differs from the bytes saved from the original.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lets a test put a path on one side and saved bytes on the other. The inner call goes to the
// overload for QByteArray from the included headers, which is the closer match, and not back to
// this function.
QByteArray pagesOf(const QString &path)
{
    return pagesOf(bytesOf(path));
}

// Runs f with a read-only connection to a file.
template <typename F> void withFile(const QString &path, F f)
{
    // addDatabase replaces a connection that already has the same name, so each call makes up its
    // own. That keeps it apart from the program's connections and from a withFile call inside
    // another.
    const QString name = QStringLiteral("tst-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Opened without options, so f can write as well; several tests prepare their files this
        // way. A failed open is not reported here and shows up as failing queries in f.
        db.open();
        f(db);
        db.close();
    }
    // Has to come after the block above: Qt wants no QSqlDatabase or query object left on a
    // connection that is removed. For the same reason f must not let a query or the handle outlive
    // its call.
    QSqlDatabase::removeDatabase(name);
}

// Gives the first column of the first row, an invalid QVariant when the query finds no row, and a
// text starting with "error: " when it fails. archiveStepRollsBack relies on that text to show
// that a column does not exist.
QVariant valueOf(const QString &path, const QString &sql)
{
    QVariant v;
    withFile(path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (q.exec(sql) && q.next())
            v = q.value(0);
        else if (q.lastError().isValid())
            v = QStringLiteral("error: ") + q.lastError().text();
    });
    return v;
}

// The first column is the key and the second the value. When a key occurs twice the last row wins,
// and NULL becomes an empty text. A failing query gives an empty map.
QMap<QString, QString> pairsOf(const QString &path, const QString &sql)
{
    QMap<QString, QString> out;
    withFile(path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        q.exec(sql);
        while (q.next())
            out.insert(q.value(0).toString(), q.value(1).toString());
    });
    return out;
}

// What makes a file's layout: the columns of every table (name, type, NOT
// NULL, default, key, references), and the statements of its views,
// indexes and triggers.
QMap<QString, QString> layoutOf(const QString &path)
{
    QMap<QString, QString> out;
    withFile(path, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        // Names starting with "sqlite_" belong to SQLite itself, such as sqlite_sequence or the
        // automatic indexes of UNIQUE and PRIMARY KEY constraints, and are left out.
        q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE "
                              "'sqlite_%'"));
        while (q.next()) {
            const QString type = q.value(0).toString();
            const QString name = q.value(1).toString();
            // Views, indexes and triggers are compared by their statement text, so a step has to
            // create them with the same wording as a new file. Tables are not: ALTER TABLE leaves
            // another text behind than a single CREATE TABLE, even when the columns are the same.
            if (type != QLatin1String("table")) {
                out.insert(type + QLatin1Char(' ') + name, q.value(2).toString());
                continue;
            }
            QStringList columns;
            QSqlQuery info(db);
            // The result columns used are 1 name, 2 type, 3 NOT NULL, 4 default and 5 key
            // position. A line reads like "ID INTEGER notnull=1 default= pk=1". The rows come in
            // column order and are not sorted, so the same columns in another order count as a
            // difference.
            info.exec(QStringLiteral("PRAGMA table_info([%1])").arg(name));
            while (info.next())
                columns << QStringLiteral("%1 %2 notnull=%3 default=%4 pk=%5")
                               .arg(info.value(1).toString(), info.value(2).toString(),
                                    info.value(3).toString(), info.value(4).toString(),
                                    info.value(5).toString());
            QSqlQuery keys(db);
            // Column 3 is the referring column, 2 the table it refers to and 4 the column there,
            // which gives lines such as "nVideoCodec -> tblVideoCodec(ID)".
            keys.exec(QStringLiteral("PRAGMA foreign_key_list([%1])").arg(name));
            while (keys.next())
                columns << QStringLiteral("%1 -> %2(%3)")
                               .arg(keys.value(3).toString(), keys.value(2).toString(),
                                    keys.value(4).toString());
            out.insert(QStringLiteral("table ") + name, columns.join(QLatin1Char('\n')));
        }
    });
    return out;
}

// Gives one text for each difference, and an empty list when the layouts agree. The first loop
// finds what is missing or different in the migrated file, the second what only that file has.
QStringList layoutDifferences(const QString &migrated, const QString &reference)
{
    const QMap<QString, QString> a = layoutOf(migrated);
    const QMap<QString, QString> b = layoutOf(reference);
    QStringList diffs;
    // Two files that could not be read would both give an empty map and so compare as equal.
    // Demanding at least five entries turns that case into a failure.
    if (a.size() < 5 || b.size() < 5)
        return {QStringLiteral("no layout read")};
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        if (!a.contains(it.key()))
            diffs << QStringLiteral("missing: ") + it.key();
        else if (a.value(it.key()) != it.value())
            diffs << QStringLiteral("differs: %1\n  migrated: %2\n  new file: %3")
                         .arg(it.key(), a.value(it.key()), it.value());
    }
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (!b.contains(it.key()))
            diffs << QStringLiteral("extra: ") + it.key();
    }
    return diffs;
}

// Every row of every table, by table and rowid.
using Row = QVariantMap;
using Snapshot = QMap<QString, QMap<qint64, Row>>;

// Reads a file into memory before the migration, so that lostData can compare it row by row
// afterwards. The tables are keyed by rowid because that identifies a row even where the table has
// no key column.
Snapshot snapshotOf(const QString &path)
{
    Snapshot out;
    withFile(path, [&](QSqlDatabase &db) {
        QStringList tables;
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                              "LIKE 'sqlite_%'"));
        while (q.next())
            tables << q.value(0).toString();
        // The names are gathered first, so the row queries do not run while the one on
        // sqlite_master is still being read.
        for (const QString &t : tables) {
            QSqlQuery rows(db);
            // The rowid is put first under a name of its own, which keeps it apart from the
            // table's own columns. The loop below starts at 1 to leave it out of the row.
            rows.exec(QStringLiteral("SELECT rowid AS [tst_rowid], * FROM [%1]").arg(t));
            const QSqlRecord r = rows.record();
            // This creates the entry even when the table has no rows, so the loss of an empty
            // table is noticed too.
            QMap<qint64, Row> &table = out[t];
            while (rows.next()) {
                Row row;
                for (int i = 1; i < r.count(); ++i)
                    row.insert(r.fieldName(i), rows.value(i));
                table.insert(rows.value(0).toLongLong(), row);
            }
        }
    });
    return out;
}

// What the steps change on purpose: (table, row, column) -> skip the
// comparison; column "" asks about the whole row (a row the steps remove).
using Expected = std::function<bool(const QString &, const Row &, const QString &)>;

// Looks only from the old state to the new one: rows, columns and tables that the steps added are
// not reported. Columns the steps remove are named in droppedColumns as "table.column".
QStringList lostData(const Snapshot &before, const QString &path, const Expected &expected,
                     const QStringList &droppedColumns = {})
{
    const Snapshot after = snapshotOf(path);
    QStringList diffs;
    // An unreadable file on either side would leave nothing to compare, which must not pass for
    // "nothing lost".
    if (before.isEmpty() || after.isEmpty())
        return {QStringLiteral("no rows read")};
    for (auto t = before.cbegin(); t != before.cend(); ++t) {
        if (!after.contains(t.key())) {
            diffs << QStringLiteral("table gone: ") + t.key();
            continue;
        }
        const QMap<qint64, Row> &now = after[t.key()];
        for (auto r = t.value().cbegin(); r != t.value().cend(); ++r) {
            // The empty column name asks about the whole row. This comes before the search in the
            // new file, because a row removed on purpose would otherwise be reported as gone.
            if (expected(t.key(), r.value(), QString()))
                continue;
            if (!now.contains(r.key())) {
                diffs << QStringLiteral("%1: row %2 gone").arg(t.key()).arg(r.key());
                continue;
            }
            const Row &row = now[r.key()];
            for (auto c = r.value().cbegin(); c != r.value().cend(); ++c) {
                // Being listed in droppedColumns is the only excuse for a column that no longer
                // exists. The expected function is asked afterwards and covers changed values
                // only.
                if (!row.contains(c.key())) {
                    if (!droppedColumns.contains(t.key() + QLatin1Char('.') + c.key()))
                        diffs << QStringLiteral("%1.%2 gone").arg(t.key(), c.key());
                    continue;
                }
                // The function gets the row as it was before the migration, so it can decide by
                // the old value, for instance by an FSK of "FSK-6".
                if (expected(t.key(), r.value(), c.key()))
                    continue;
                if (row.value(c.key()) != c.value())
                    diffs << QStringLiteral("%1 row %2 %3: %4 -> %5")
                                 .arg(t.key())
                                 .arg(r.key())
                                 .arg(c.key(), c.value().toString(), row.value(c.key()).toString());
            }
        }
    }
    return diffs;
}

// Builds a new file with the given Schema function. A failure is only a warning here; the test
// then fails in layoutDifferences. The callers use a folder beside "db", so the reference does not
// show up in databaseFolder().
QString referenceFile(const QString &folder, const QString &name,
                      const std::function<bool(QSqlDatabase &, ErrPair &)> &build)
{
    const QString path = folder + QLatin1Char('/') + name;
    ErrPair err;
    if (!Schema::makeDatabaseFile(path, build, err))
        qWarning("reference %s: %s", qPrintable(name), qPrintable(err.strErrDescr));
    return path;
}

// Compares the parts as numbers: "2.4" is older than "2.10", although it sorts after it as text.
// Equal versions are not older, and neither is a text that is no version, for which compare gives
// 0.
bool older(const QString &a, const QString &b)
{
    return DbVersion::compare(a, b) < 0;
}

using ArchivStep = bool (DBMigrator::*)(QString &, QSqlDatabase &, ErrPair &);
// Takes the version the file has now and gives the step that leads away from it: "2.2" gives
// MigrationDVDArchivDB2_3. For the current version or an unknown one the result is a null pointer,
// so callers must check it before the call.
ArchivStep archivStepFrom(const QString &version)
{
    static const QHash<QString, ArchivStep> steps = {
        {QStringLiteral("2.0"), &DBMigrator::MigrationDVDArchivDB2_1},
        {QStringLiteral("2.1"), &DBMigrator::MigrationDVDArchivDB2_2},
        {QStringLiteral("2.2"), &DBMigrator::MigrationDVDArchivDB2_3},
        {QStringLiteral("2.3"), &DBMigrator::MigrationDVDArchivDB2_4},
        {QStringLiteral("2.4"), &DBMigrator::MigrationDVDArchivDB2_5}};
    return steps.value(version);
}

// A version-1 conversion that "rebuilds" the catalogue by copying a
// prepared 2.0 catalogue to the place the driver names.
class FakeLegacySteps : public LegacyMigrationSteps
{
public:
    explicit FakeLegacySteps(QString source) : m_source(std::move(source)) {}
    // The tests that use this class expect only the catalogue rebuild. A call of one of the other
    // conversions makes the migration fail with the text from refuse().
    bool MigrationTavlinDB1_1(ErrPair &err) override { return refuse(err); }
    bool MigrationUserDB1_1(ErrPair &err) override { return refuse(err); }
    // Leaves the bool parameter as the caller set it.
    bool MigrationTavlinDB2_0(const QString &strRebuiltPath, bool &, ErrPair &err) override
    {
        // Kept so that the test can check which place the driver asked for.
        rebuiltPath = strRebuiltPath;
        // QFile::copy does not overwrite, so a file already at the target would make the copy
        // fail.
        QFile::remove(strRebuiltPath);
        if (QFile::copy(m_source, strRebuiltPath))
            return true;
        err = {12345, QStringLiteral("copy failed")};
        return false;
    }
    bool MigrationUserDB2_0(bool &, ErrPair &err) override { return refuse(err); }
    // Empty until MigrationTavlinDB2_0 has been called.
    QString rebuiltPath;

private:
    static bool refuse(ErrPair &err)
    {
        err = {12345, QStringLiteral("not expected")};
        return false;
    }
    // Path of a 2.0 catalogue that the test has made outside the database folder, so it does not
    // appear among the files checked there.
    QString m_source;
};

} // namespace

// Qt Test runs the private slots one after the other, and a slot with a "_data" partner once for
// each row of its table. A run builds its own Env and files and uses nothing an earlier one left
// behind.
class tst_DbMigration : public QObject
{
    Q_OBJECT

private slots:
    void versionsCompareAsNumbers_data();
    void versionsCompareAsNumbers();
    void migratesCatalogueAndSettings_data();
    void migratesCatalogueAndSettings();
    void migratesDVDArchiv_data();
    void migratesDVDArchiv();
    void doneMigrationLeavesNoMarkerACutCouldBringBack();
    void failedStepRestoresFiles_data();
    void failedStepRestoresFiles();
    void archiveStepRollsBack();
    void archiveChainRestoresCopy();
    void checksVolume_data();
    void checksVolume();
    void refusesVersionsWithoutStep_data();
    void refusesVersionsWithoutStep();
    void rebuildsVersionOneCatalogue_data();
    void rebuildsVersionOneCatalogue();
    void restoresVersionOneCatalogue();
    void settingsStep24ListStatements();
    void step25ComparesTextsWithoutCase();
    void step25AddsTheFileNameIndex();
};

// "expected" is the sign of the comparison of a with b. For a text that is no version compare also
// gives 0, so only "valid" tells this apart from two equal versions.
void tst_DbMigration::versionsCompareAsNumbers_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("valid");
    // As text "2.10" would come before "2.5", because '1' is less than '5'. Compared as numbers 10
    // is greater than 5.
    QTest::newRow("2.10 after 2.5") << "2.10"
                                    << "2.5" << 1 << true;
    QTest::newRow("2.4 before 2.5") << "2.4"
                                    << "2.5" << -1 << true;
    QTest::newRow("1.1 before 2.0") << "1.1"
                                    << "2.0" << -1 << true;
    // A part that is missing at the end counts as 0.
    QTest::newRow("2.5 equals 2.5.0") << "2.5"
                                      << "2.5.0" << 0 << true;
    QTest::newRow("2.3.5 before 2.4") << "2.3.5"
                                      << "2.4" << -1 << true;
    QTest::newRow("empty") << ""
                           << "2.5" << 0 << false;
    QTest::newRow("letters") << "2.x"
                             << "2.5" << 0 << false;
    // Here the dot promises a part that is not there. That makes the text invalid, unlike "2"
    // parts that are simply left off.
    QTest::newRow("missing part") << "2."
                                  << "2.5" << 0 << false;
}

void tst_DbMigration::versionsCompareAsNumbers()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QFETCH(bool, valid);
    // Starts with the opposite of the expected value, so the check below also proves that compare
    // sets it.
    bool ok = !valid;
    QCOMPARE(DbVersion::compare(a, b, &ok), expected);
    QCOMPARE(ok, valid);
    // Swapping the two sides must turn the sign around. For invalid texts there is no order to
    // check.
    if (valid)
        QCOMPARE(DbVersion::compare(b, a), -expected);
}

// The first rows give both files the same version. The mixed ones have one file at the current
// version, which then has to stay as it is while the other is migrated.
void tst_DbMigration::migratesCatalogueAndSettings_data()
{
    QTest::addColumn<QString>("mainVersion");
    QTest::addColumn<QString>("userVersion");
    QTest::addColumn<bool>("english");
    for (const char *v : {"2.0", "2.1", "2.2", "2.3", "2.4"})
        QTest::newRow(v) << QString::fromLatin1(v) << QString::fromLatin1(v) << false;
    QTest::newRow("catalogue 2.3, settings current") << "2.3"
                                                     << "2.5" << false;
    QTest::newRow("catalogue current, settings 2.1") << "2.5"
                                                     << "2.1" << false;
    QTest::newRow("English installation, 2.0") << "2.0"
                                               << "2.0" << true;
}

// The main test of a successful run. It compares the layout with new files, looks for lost rows,
// checks the values that the steps write and ends with the safety copies.
void tst_DbMigration::migratesCatalogueAndSettings()
{
    QFETCH(QString, mainVersion);
    QFETCH(QString, userVersion);
    QFETCH(bool, english);
    const Language language = english ? Language::English : Language::German;
    Env env(language);
    env.messages->yesNo = MessageService::Answer::No; // keep the copies to look at them
    const QString mainPath = env.file(QStringLiteral("Tavlin.db"));
    const QString userPath = env.file(QStringLiteral("UserSettings.db"));
    QString why;
    QVERIFY2(MigrationFixtures::makeMainCatalogue(mainPath, mainVersion, language, &why),
             qPrintable(why));
    QVERIFY2(MigrationFixtures::makeUserSettings(userPath, userVersion, language, &why),
             qPrintable(why));
    // Bytes and rows are taken before DBConnect opens the files. The bytes serve for the safety
    // copies and for files that must not change, the rows for lostData.
    const QByteArray mainBytes = bytesOf(mainPath);
    const QByteArray userBytes = bytesOf(userPath);
    const Snapshot mainBefore = snapshotOf(mainPath);
    const Snapshot userBefore = snapshotOf(userPath);

    ErrPair err;
    QVERIFY(DBConnect(err));
    bool firstStart = false;
    DBMigrator migrator;
    QVERIFY2(migrator.MigrateDB2CurrentVersion(mainVersion, userVersion, Current, err, firstStart),
             qPrintable(err.strErrDescr));
    QCOMPARE(err.lngErrNo, 0);
    // Open on the migrated files, which carry the installation's language.
    QCOMPARE(GetDBVersion(DB_MAIN), Current);
    QCOMPARE(GetDBVersion(DB_USER), Current);
    const QString code = english ? QStringLiteral("EN") : QStringLiteral("DE");
    // Only a file that was migrated is held to the language code; one that was already current
    // keeps what it had.
    if (older(mainVersion, Current))
        QCOMPARE(GetDBLanguage(DB_MAIN), code);
    if (older(userVersion, Current))
        QCOMPARE(GetDBLanguage(DB_USER), code);
    // The connections are closed before the files are read from outside, so that everything
    // written has reached the files.
    DisconnectDB(err);

    // The same layout as a new file of this version.
    const QString refFolder = env.dir.filePath(QStringLiteral("reference"));
    // The reference is created in the language of the installation, since names such as the medium
    // column's "Medium" or "Media" depend on it.
    const QString mainRef = referenceFile(refFolder, QStringLiteral("main.db"),
                                          [language](QSqlDatabase &db, ErrPair &e) {
                                              return Schema::createMainCatalogue(db, language, e);
                                          });
    const QString userRef = referenceFile(refFolder, QStringLiteral("user.db"),
                                          [language](QSqlDatabase &db, ErrPair &e) {
                                              return Schema::createUserSettings(db, language, e);
                                          });
    QStringList diffs = layoutDifferences(mainPath, mainRef);
    QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(QLatin1Char('\n'))));
    diffs = layoutDifferences(userPath, userRef);
    QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(QLatin1Char('\n'))));
    // Every view answers.
    withFile(mainPath, [](QSqlDatabase &db) {
        QSqlQuery views(db);
        // SQLite looks up the tables and columns named in a view only when the view is queried, so
        // a view can exist and still fail. Selecting from it brings that to light.
        views.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'"));
        while (views.next()) {
            QSqlQuery q(db);
            // Inside a lambda QVERIFY2 returns from the lambda only. The failure is recorded, but
            // the test function goes on after withFile.
            QVERIFY2(
                q.exec(QStringLiteral("SELECT * FROM [%1]").arg(views.value(0).toString())),
                qPrintable(views.value(0).toString() + QLatin1Char(' ') + q.lastError().text()));
        }
    });

    // Every row is still there with its values, apart from what the steps
    // change on purpose (checked below).
    const QStringList oldCodecs = {"MPEG4 V1", "MPEG4 V2", "S-MPEG4 V3"};
    // Answers without looking at the column excuse the whole row, because lostData first asks with
    // an empty column name. Answers that test the column keep the row itself required and allow
    // only that one value to differ.
    const Expected mainChanges = [&](const QString &table, const Row &row, const QString &column) {
        if (table == QLatin1String("tblVersion"))
            return true;
        // The rows of the old codecs may disappear altogether. The films that used them are
        // checked below.
        if (table == QLatin1String("tblVideoCodec"))
            return oldCodecs.contains(row.value(QStringLiteral("Codec")).toString());
        // The row has to stay; only its text changes, from "FSK-6" to "FSK-06".
        if (table == QLatin1String("tblFSK"))
            return column == QLatin1String("FSK") &&
                   row.value(column).toString() == QLatin1String("FSK-6");
        if (table == QLatin1String("tblMedium")) // step 2.2 draws three icons anew
            return column == QLatin1String("Icon") &&
                   QStringList{"WMA", "DivX", "WMV"}.contains(row.value("Medium").toString());
        // The films may point to other codecs and region codes after the steps. Which ones they
        // have to be is checked further down by name, not by number.
        if (table == QLatin1String("tblVideoMain"))
            return column == QLatin1String("nVideoCodec") || column == QLatin1String("nRCCode");
        if (table == QLatin1String("tblDVDArchivMain"))
            return column == QLatin1String("FSK") || column == QLatin1String("Regionalcode");
        return false;
    };
    diffs = lostData(mainBefore, mainPath, mainChanges);
    QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(QLatin1Char('\n'))));
    const Expected userChanges = [](const QString &table, const Row &row, const QString &column) {
        if (table == QLatin1String("tblVersion"))
            return true;
        // The retired servers are the only rows of this table that may vanish. The others have to
        // keep their values.
        if (table == QLatin1String("tblCDDBServer"))
            return MigrationFixtures::retiredCddbServers.contains(
                row.value(QStringLiteral("CDDB-Server")).toString());
        // The medium is added to the list statements of these nodes. Their other columns must not
        // change, nor may the statements of nodes outside the archive.
        if (table == QLatin1String("tblTreeMedien"))
            return column == QLatin1String("NodeFilter") &&
                   row.value(QStringLiteral("NodeName"))
                       .toString()
                       .startsWith(QLatin1String("DVDArchiv"));
        return false;
    };
    // These two columns of the settings are removed on the way and are the only ones allowed to be
    // missing.
    diffs = lostData(userBefore, userPath, userChanges,
                     {QStringLiteral("tblUserSettings.PrintTimeFormat"),
                      QStringLiteral("tblUserSettings.ExportTimeFormat")});
    QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(QLatin1Char('\n'))));

    // Main catalogue: the codecs, age ratings and region codes the steps set.
    const QMap<QString, QString> codecs = pairsOf(
        mainPath, QStringLiteral("SELECT f.Filmtitel, c.Codec FROM tblVideoMain f LEFT JOIN "
                                 "tblVideoCodec c ON c.ID = f.nVideoCodec"));
    // The LEFT JOIN keeps a film whose number matches no region code. It then shows up with an
    // empty text instead of dropping out of the map.
    const QMap<QString, QString> regions = pairsOf(
        mainPath, QStringLiteral("SELECT f.Filmtitel, r.RCCode FROM tblVideoMain f LEFT JOIN "
                                 "tblRCCode r ON r.ID = f.nRCCode"));
    if (older(mainVersion, QStringLiteral("2.4"))) {
        QCOMPARE(codecs.value(QStringLiteral("Spur im Schnee")), QStringLiteral("MPEG-1 Video"));
        QCOMPARE(codecs.value(QStringLiteral("Letzte Reise")), QStringLiteral("MPEG-2 Video"));
        QCOMPARE(codecs.value(QStringLiteral("Ferne Insel")), QStringLiteral("MPEG-4 Video"));
        QCOMPARE(codecs.value(QStringLiteral("Kalte Nacht")), QStringLiteral("XviD"));
        // The two patterns match the three names in oldCodecs: "MPEG4 V1" and "MPEG4 V2" by the
        // first, "S-MPEG4 V3" by the second. lostData was told to skip these rows, so this is what
        // shows that they are gone.
        QCOMPARE(valueOf(mainPath, QStringLiteral("SELECT count(*) FROM tblVideoCodec WHERE "
                                                  "Codec LIKE 'MPEG4 V%' OR Codec LIKE "
                                                  "'%S-MPEG%'"))
                     .toInt(),
                 0);
        QCOMPARE(regions.value(QStringLiteral("Letzte Reise")), QStringLiteral("RC-0"));
        QCOMPARE(regions.value(QStringLiteral("Spur im Schnee")), QStringLiteral("RC-2"));
    } else {
        // Only catalogues of 2.4 and 2.5 get here. From 2.4 the last step still runs, and the two
        // films end at RC-0 and B/2. A file already at 2.5 keeps the RC-2 and RC-1 it was written
        // with.
        const bool step25 = older(mainVersion, Current);
        QCOMPARE(regions.value(QStringLiteral("Goldene Stunde")),
                 step25 ? QStringLiteral("RC-0") : QStringLiteral("RC-2"));
        QCOMPARE(regions.value(QStringLiteral("Kalte Nacht")),
                 step25 ? QStringLiteral("B/2") : QStringLiteral("RC-1"));
    }
    // This film has to come out the same from whichever version the catalogue started.
    QCOMPARE(codecs.value(QStringLiteral("Stille Küste")), QStringLiteral("DivX"));
    QCOMPARE(regions.value(QStringLiteral("Stille Küste")), QStringLiteral("RC-2"));
    QCOMPARE(valueOf(mainPath, QStringLiteral("SELECT count(*) FROM tblFSK WHERE FSK = 'FSK-6'"))
                 .toInt(),
             0);
    if (!older(mainVersion, QStringLiteral("2.3"))) {
        const bool step25 = older(mainVersion, Current);
        // Despite the short names, these say that step 2.5 or step 2.4 ran on this file, not that
        // it has that version.
        const bool step24 = older(mainVersion, QStringLiteral("2.4"));
        const QString discs = QStringLiteral(
            "SELECT FSK || '|' || Medium || '|' || Regionalcode FROM tblDVDArchivMain WHERE ID = ");
        // Expected for disc 4711: "06|DVD|2" from 2.3, where step 2.4 enters the medium;
        // "06|Blu-ray Disc|B" from 2.4, where step 2.5 sets the region by the medium; and
        // "6|Blu-ray Disc|2" for a file at 2.5, which no step touches.
        QCOMPARE(valueOf(mainPath, discs + QStringLiteral("4711")).toString(),
                 QStringLiteral("%1|%2|%3")
                     .arg(step25 ? "06" : "6", step24 ? "DVD" : "Blu-ray Disc",
                          step25 && !step24 ? "B" : "2"));
        // The same for disc 815: "16|DVD|2" from 2.3, "16|HD DVD|0" from 2.4 and "16|HD DVD|2" at
        // 2.5. The age rating 16 has two digits already and stays.
        QCOMPARE(valueOf(mainPath, discs + QStringLiteral("815")).toString(),
                 QStringLiteral("16|%1|%2")
                     .arg(step24 ? "DVD" : "HD DVD", step25 && !step24 ? "0" : "2"));
    }
    if (older(mainVersion, QStringLiteral("2.2")) && !english) {
        // The media icons of the migration data are stored as pictures.
        for (const char *medium : {"MPC", "WMA", "HD DVD", "LP"}) {
            const QByteArray icon =
                valueOf(mainPath, QStringLiteral("SELECT Icon FROM tblMedium WHERE Medium = '%1'")
                                      .arg(QLatin1String(medium)))
                    .toByteArray();
            // fromData gives a null image for data it can't decode, so a column holding a file
            // name, an error text or nothing at all fails here.
            QVERIFY2(!QImage::fromData(icon, "ICO").isNull(), medium);
        }
    }

    // User settings: the values the steps write and the rows they change.
    if (older(userVersion, Current)) {
        // A pattern for a single setting; the name of the column is filled in for each check.
        const QString settings = QStringLiteral("SELECT %1 FROM tblUserSettings WHERE ID = 1");
        if (older(userVersion, QStringLiteral("2.2"))) {
            QCOMPARE(valueOf(userPath, settings.arg("AudioOutputTimeFormat")).toInt(), 2);
            QCOMPARE(valueOf(userPath, settings.arg("VideoOutputTimeFormat")).toInt(), 1);
            // Yes/No columns given 1 hold -1.
            QCOMPARE(valueOf(userPath, settings.arg("NeuVideoDiscInsertInfoShow")).toInt(), -1);
            QCOMPARE(valueOf(userPath, settings.arg("AutoFilterAudioLimit")).toInt(), 500);
            const QMap<QString, QString> servers = pairsOf(
                userPath, QStringLiteral("SELECT [CDDB-Server], [CDDB-Server-Position] FROM "
                                         "tblCDDBServer"));
            for (const QString &host : MigrationFixtures::retiredCddbServers)
                QVERIFY(!servers.contains(host));
            QCOMPARE(servers.value(QStringLiteral("au.freedb.org")),
                     QStringLiteral("(Melbourne, Australia)"));
        }
        if (older(userVersion, QStringLiteral("2.4"))) {
            QCOMPARE(valueOf(userPath, settings.arg("AudioOutputCDList")).toInt(), -1);
            // The medium joins the list statements of the archive and My DVDs.
            const QString medium = english ? QStringLiteral("Media") : QStringLiteral("Medium");
            const QString filter =
                QStringLiteral("SELECT NodeFilter FROM tblTreeMedien WHERE NodeName = '%1'");
            // Works through the nodes as they were before the migration and derives the new
            // statement from the old: "SELECT ID FROM DVDArchivMain" has to become "SELECT ID,
            // Medium FROM DVDArchivMain".
            for (const Row &row : userBefore.value(QStringLiteral("tblTreeMedien"))) {
                const QString node = row.value(QStringLiteral("NodeName")).toString();
                // DVDArchiv.User is not held to this pattern, and lostData skips the statements of
                // these nodes as well.
                if (!node.startsWith(QLatin1String("DVDArchiv")) ||
                    node == QLatin1String("DVDArchiv.User"))
                    continue;
                QCOMPARE(valueOf(userPath, filter.arg(node)).toString(),
                         row.value(QStringLiteral("NodeFilter"))
                             .toString()
                             .replace(QStringLiteral(" FROM DVDArchivMain"),
                                      QStringLiteral(", ") + medium +
                                          QStringLiteral(" FROM DVDArchivMain")));
            }
            // For files below 2.3 the complete statement of My DVDs is written out instead of
            // being derived from an earlier row. It has German column names, hence the limit to
            // the German installation.
            if (older(userVersion, QStringLiteral("2.3")) && !english)
                QCOMPARE(
                    valueOf(userPath, filter.arg(QStringLiteral("DVDArchiv.MyDVDs"))).toString(),
                    QStringLiteral("SELECT ID, FilmNr, Filmtitel, Originaltitel, Filmlänge, "
                                   "Genre, Jahr, Land, DVDVö, Verliehen, Medium FROM "
                                   "DVDArchivMain ORDER BY Filmtitel"));
            // The medium column is shown last.
            QCOMPARE(valueOf(userPath, QStringLiteral(
                                           "SELECT (SELECT Reihenfolge FROM tblDVDArchivCols WHERE "
                                           "NativeColName = 'Medium') - (SELECT max(Reihenfolge) "
                                           "FROM tblDVDArchivCols WHERE IsVisible = -1 AND "
                                           "NativeColName <> 'Medium')"))
                         .toInt(),
                     1);
        }
        QCOMPARE(valueOf(userPath, QStringLiteral("SELECT count(*) FROM tblAudioCols WHERE "
                                                  "NativeColName IS NULL"))
                     .toInt(),
                 0);
        // In an English file the heading shown is "SongTitle", while the native name of the column
        // is still the German "Songtitel".
        if (english)
            QCOMPARE(valueOf(userPath, QStringLiteral("SELECT NativeColName FROM tblAudioCols "
                                                      "WHERE SpalteShow = 'SongTitle'"))
                         .toString(),
                     QStringLiteral("Songtitel"));
    }

    // The safety copies: made of exactly the files that changed, byte for
    // byte, offered for deletion and kept on "No".
    QStringList copies;
    if (older(mainVersion, Current)) {
        // The copy carries the old version in its name with the dots replaced: 2.3 gives
        // "Tavlin_2_3.db". replace changes the string it is called on, so it works on a temporary
        // copy of mainVersion.
        const QString copy =
            env.file(QStringLiteral("Tavlin_%1.db").arg(QString(mainVersion).replace('.', '_')));
        QCOMPARE(bytesOf(copy), mainBytes);
        copies << QFileInfo(copy).fileName();
    } else {
        // A catalogue that was already current must come out byte for byte the same, although it
        // was open during the run.
        QCOMPARE(bytesOf(mainPath), mainBytes);
    }
    if (older(userVersion, Current)) {
        const QString copy = env.file(
            QStringLiteral("UserSettings_%1.db").arg(QString(userVersion).replace('.', '_')));
        QCOMPARE(bytesOf(copy), userBytes);
        copies << QFileInfo(copy).fileName();
    } else {
        QCOMPARE(bytesOf(userPath), userBytes);
    }
    // Makes sure that the data row had something to migrate; with both files current the checks
    // above would prove little.
    QVERIFY(!copies.isEmpty());
    QStringList expectedFiles = copies;
    expectedFiles << QStringLiteral("Tavlin.db") << QStringLiteral("UserSettings.db");
    // databaseFolder() is sorted by name, so the expected list has to be sorted before the two are
    // compared.
    expectedFiles.sort();
    QCOMPARE(env.databaseFolder(), expectedFiles);
    // Expected in German for the English installation too.
    QVERIFY(env.messages->anyContains(QStringLiteral("Sicherheitskopien angelegt")));
}

// "throughChain" chooses between one call that does all steps with a safety copy around them and
// single calls of the steps, as two callers would use them.
void tst_DbMigration::migratesDVDArchiv_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("throughChain");
    QTest::newRow("2.0 step by step") << "2.0" << false;
    QTest::newRow("2.0 as a chain") << "2.0" << true;
    QTest::newRow("2.1 as a chain") << "2.1" << true;
    QTest::newRow("2.2 step by step") << "2.2" << false;
    QTest::newRow("2.3 as a chain") << "2.3" << true;
    QTest::newRow("2.4 step by step") << "2.4" << false;
}

void tst_DbMigration::migratesDVDArchiv()
{
    QFETCH(QString, version);
    QFETCH(bool, throughChain);
    Env env;
    const QString path = env.file(QStringLiteral("DVD-Archiv.db"));
    QString why;
    QVERIFY2(MigrationFixtures::makeDVDArchiv(path, version, Language::German, &why),
             qPrintable(why));
    const Snapshot before = snapshotOf(path);

    const QString connection = QStringLiteral("tst-archiv");
    ErrPair err;
    // The archive is not part of DBConnect. It has a connection of its own that is opened before
    // the migration and has to stay usable after it.
    QVERIFY(DbFiles::openConnection(connection, path, DbFiles::Kind::DVDArchiv, err));
    {
        // The false keeps QSqlDatabase::database from opening the connection by itself. The block
        // ends the life of this handle before closeConnection is called.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        DBMigrator migrator;
        // Passed by reference: a step that succeeds writes the version it has reached. The loop
        // below depends on that to find the next step and to end.
        QString current = version;
        if (throughChain) {
            QVERIFY2(migrator.MigrateDVDArchivDB2CurrentVersion(current, db, Current, err),
                     qPrintable(err.strErrDescr));
        } else {
            // As the DVD archive view calls them: the step of the version in hand.
            while (current != Current) {
                // From 2.2, for example, this calls the steps 2.3, 2.4 and 2.5 in turn. A step
                // that did not move the version on would be called again and again.
                const ArchivStep step = archivStepFrom(current);
                QVERIFY(step);
                QVERIFY2((migrator.*step)(current, db, err), qPrintable(err.strErrDescr));
            }
        }
        QCOMPARE(current, Current);
        // The caller goes on with the same handle, so it must still be open even if the chain
        // closed the file in between.
        QVERIFY(db.isOpen());
    }
    DbFiles::closeConnection(connection);

    const QString ref =
        referenceFile(env.dir.filePath(QStringLiteral("reference")), QStringLiteral("archiv.db"),
                      [](QSqlDatabase &db, ErrPair &e) {
                          return Schema::createDVDArchiv(db, Language::German, e);
                      });
    QStringList diffs = layoutDifferences(path, ref);
    QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(QLatin1Char('\n'))));
    // A medium column that is new does not count as a loss, since lostData looks from the old
    // columns to the new. Ratings and region codes are rewritten by the steps and checked by title
    // below.
    diffs = lostData(before, path, [](const QString &table, const Row &, const QString &column) {
        return table == QLatin1String("tblVersion") ||
               (table == QLatin1String("tblDVDArchivMain") &&
                (column == QLatin1String("FSK") || column == QLatin1String("Regionalcode")));
    });
    QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(QLatin1Char('\n'))));

    // Only archives from 2.4 on bring their own media. In older ones step 2.4 enters "DVD" for the
    // discs, and so step 2.5 leaves their region at 2.
    const bool hadMedium = !older(version, QStringLiteral("2.4"));
    const QMap<QString, QString> discs = pairsOf(
        path, QStringLiteral("SELECT Titel, FSK || '|' || Medium || '|' || Regionalcode FROM "
                             "tblDVDArchivMain"));
    // Step 2.5 sets the region by the medium: 0 for HD DVD and B for Blu-ray Disc. The rating 6
    // gets its second digit whatever the medium is.
    QCOMPARE(discs.value(QStringLiteral("Dunkle Stadt")),
             hadMedium ? QStringLiteral("06|HD DVD|0") : QStringLiteral("06|DVD|2"));
    QCOMPARE(discs.value(QStringLiteral("Wilde Flut")),
             hadMedium ? QStringLiteral("16|Blu-ray Disc|B") : QStringLiteral("16|DVD|2"));
    // A rating that is no number stays as it is.
    QCOMPARE(discs.value(QStringLiteral("Stille Stunde")), QStringLiteral("o. A.|DVD|2"));
    // A 2.3 archive has one row here, as archiveStepRollsBack checks, so the second row arrives
    // during the migration. Archives of all the versions tested end with the same two.
    QCOMPARE(pairsOf(path, QStringLiteral("SELECT ID, LastUpdateVersion FROM tblUpdateVersion")),
             (QMap<QString, QString>{{"1", "20080301"}, {"2", "20061120"}}));
    QCOMPARE(valueOf(path, QStringLiteral("SELECT count(*) FROM qryDVDArchivSuchdaten")).toInt(),
             9);
    QCOMPARE(valueOf(path, QStringLiteral("SELECT [Language] FROM tblVersion")).toString(),
             QStringLiteral("DE"));
    // After success the archive is alone in its folder: no copy has been left, not even by the
    // chain.
    QCOMPARE(QDir(env.dir.filePath(QStringLiteral("db"))).entryList(QDir::Files),
             QStringList{QStringLiteral("DVD-Archiv.db")});
}

// A migration told done must not be reported interrupted after a power cut:
// the marker's removal reaches the disk (its folder is synced) before the
// migration returns.
void tst_DbMigration::doneMigrationLeavesNoMarkerACutCouldBringBack()
{
    Env env(Language::German);
    // With No the copies stay, so deleting them adds nothing to the noted file calls.
    env.messages->yesNo = MessageService::Answer::No;
    const QString mainPath = env.file(QStringLiteral("Tavlin.db"));
    const QString userPath = env.file(QStringLiteral("UserSettings.db"));
    QString why;
    QVERIFY2(MigrationFixtures::makeMainCatalogue(mainPath, QStringLiteral("2.3"), Language::German,
                                                  &why),
             qPrintable(why));
    QVERIFY2(MigrationFixtures::makeUserSettings(userPath, QStringLiteral("2.3"), Language::German,
                                                 &why),
             qPrintable(why));
    ErrPair err;
    QVERIFY(DBConnect(err));
    const QString folder = QFileInfo(mainPath).absolutePath();
    // Starts after DBConnect, so the list holds what the migration does and not the opening of the
    // files.
    HeldFiles::startNoting();
    bool firstStart = false;
    DBMigrator migrator;
    QVERIFY2(migrator.MigrateDB2CurrentVersion(QStringLiteral("2.3"), QStringLiteral("2.3"),
                                               Current, err, firstStart),
             qPrintable(err.strErrDescr));
    // Taken before DisconnectDB. A sync caused only by closing the databases would come too late
    // to count.
    const QStringList calls = HeldFiles::noted();
    DisconnectDB(err);

    QVERIFY(!MigrationMarker::exists(folder));
    // An entry consists of the call and the path, such as "unlink" followed by the path of the
    // marker. indexOf compares whole entries and gives -1 when there is none.
    const qsizetype removed =
        calls.indexOf(QStringLiteral("unlink ") + MigrationMarker::pathIn(folder));
    QVERIFY2(removed >= 0, qPrintable(calls.join(QLatin1Char('\n'))));
    // The search starts at the removal, so a sync of the folder before it does not count; without
    // a later one the result is -1 and the check fails. The folder is looked up by its canonical
    // path, because the temporary folder may be reached through a symbolic link.
    QVERIFY2(calls.indexOf(QStringLiteral("sync ") + QFileInfo(folder).canonicalFilePath(),
                           removed) > removed,
             qPrintable(calls.join(QLatin1Char('\n'))));
}

// "statement" is the number the probe gets within the named step. Adding or removing statements in
// a step moves these numbers, so the rows have to be adjusted to keep hitting the place they
// describe.
void tst_DbMigration::failedStepRestoresFiles_data()
{
    QTest::addColumn<QString>("mainVersion");
    QTest::addColumn<QString>("userVersion");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("statement");
    QTest::newRow("catalogue step 2.3, part-way") << "2.2"
                                                  << "2.2"
                                                  << "MigrationTavlinDB2_3" << 55;
    QTest::newRow("catalogue step 2.5, last statement") << "2.0"
                                                        << "2.0"
                                                        << "MigrationTavlinDB2_5" << 29;
    // By now the whole catalogue and the earlier settings steps are finished. The failure must
    // still bring both files back, not just the settings.
    QTest::newRow("settings step 2.4 after the catalogue is done") << "2.0"
                                                                   << "2.0"
                                                                   << "MigrationUserDB2_4" << 3;
    // The catalogue starts at 2.4 and the settings at 2.1, so the step that fails is the first one
    // for the settings.
    QTest::newRow("settings step 2.2, column drop") << "2.4"
                                                    << "2.1"
                                                    << "MigrationUserDB2_2" << 48;
}

void tst_DbMigration::failedStepRestoresFiles()
{
    QFETCH(QString, mainVersion);
    QFETCH(QString, userVersion);
    QFETCH(QString, procedure);
    QFETCH(int, statement);
    Env env;
    const QString mainPath = env.file(QStringLiteral("Tavlin.db"));
    const QString userPath = env.file(QStringLiteral("UserSettings.db"));
    QVERIFY(MigrationFixtures::makeMainCatalogue(mainPath, mainVersion, Language::German));
    QVERIFY(MigrationFixtures::makeUserSettings(userPath, userVersion, Language::German));
    const QByteArray mainBytes = bytesOf(mainPath);
    const QByteArray userBytes = bytesOf(userPath);
    int reached = 0;
    // The migrator asks the probe for its statements, and false makes the statement in question
    // fail. All others are let through, so what happened before the failure is real work that has
    // to be undone.
    DBMigratorHooks::setStatementProbe([&](const QString &step, int n) {
        if (step == procedure)
            reached = std::max(reached, n);
        return !(step == procedure && n == statement);
    });

    ErrPair err;
    QVERIFY(DBConnect(err));
    bool firstStart = false;
    DBMigrator migrator;
    QVERIFY(!migrator.MigrateDB2CurrentVersion(mainVersion, userVersion, Current, err, firstStart));
    QCOMPARE(reached, statement); // the step really got that far
    QVERIFY(err.lngErrNo != 0);
    // The functions add their names from the inside out: first the step that failed, then the
    // driver that called it.
    QVERIFY2(err.strErrDescr.contains(QStringLiteral("(Modul DBMigrator - Function ") + procedure +
                                      QStringLiteral(") (Modul DBMigrator - Function "
                                                     "MigrateDB2CurrentVersion)")),
             qPrintable(err.strErrDescr));
    // Both connections closed, both files as before, no copy left behind.
    QVERIFY(!connectionFor(DB_MAIN).isOpen());
    QVERIFY(!connectionFor(DB_USER).isOpen());
    QCOMPARE(pagesOf(mainPath), pagesOf(mainBytes));
    QCOMPARE(pagesOf(userPath), pagesOf(userBytes));
    // The run made safety copies before the steps. After a failure they are used up, so the folder
    // must look as it did at the start.
    QCOMPARE(env.databaseFolder(),
             (QStringList{QStringLiteral("Tavlin.db"), QStringLiteral("UserSettings.db")}));
}

void tst_DbMigration::archiveStepRollsBack()
{
    // A step fails part-way: the file stays at the version before it, with
    // nothing of the step in it.
    Env env;
    const QString path = env.file(QStringLiteral("DVD-Archiv.db"));
    QVERIFY(MigrationFixtures::makeDVDArchiv(path, QStringLiteral("2.3"), Language::German));
    // Lets the step do part of its work first, so there is something to roll back.
    DBMigratorHooks::setStatementProbe([](const QString &step, int n) {
        return !(step == QLatin1String("MigrationDVDArchivDB2_4") && n == 7);
    });
    const QString connection = QStringLiteral("tst-archiv");
    ErrPair err;
    QVERIFY(DbFiles::openConnection(connection, path, DbFiles::Kind::DVDArchiv, err));
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        QString version = QStringLiteral("2.3");
        DBMigrator migrator;
        // The step is called directly and not through the chain. No copy of the file protects it
        // here, so the step itself has to undo its changes; the version and the open handle stay
        // with the caller.
        QVERIFY(!migrator.MigrationDVDArchivDB2_4(version, db, err));
        QCOMPARE(version, QStringLiteral("2.3"));
        QVERIFY(err.strErrDescr.endsWith(
            QStringLiteral("(Modul DBMigrator - Function MigrationDVDArchivDB2_4)")));
        QVERIFY(db.isOpen());
    }
    DbFiles::closeConnection(connection);
    QCOMPARE(valueOf(path, QStringLiteral("SELECT Version FROM tblVersion")).toString(),
             QStringLiteral("2.3"));
    // The medium column does not exist before step 2.4, so the query has to fail, and valueOf
    // turns that into a text starting with "error". A value here would mean that the column had
    // survived the rollback.
    QVERIFY(valueOf(path, QStringLiteral("SELECT Medium FROM tblDVDArchivMain"))
                .toString()
                .startsWith(QLatin1String("error")));
    // The row that a finished migration adds must not be there either.
    QCOMPARE(valueOf(path, QStringLiteral("SELECT count(*) FROM tblUpdateVersion")).toInt(), 1);
}

void tst_DbMigration::archiveChainRestoresCopy()
{
    Env env;
    const QString path = env.file(QStringLiteral("DVD-Archiv.db"));
    QVERIFY(MigrationFixtures::makeDVDArchiv(path, QStringLiteral("2.0"), Language::German));
    const QByteArray bytes = bytesOf(path);
    // The steps up to 2.4 have succeeded when the last one fails. Rolling back that step alone
    // would leave the archive at 2.4; to get back to 2.0 the chain needs the copy it made at the
    // start.
    DBMigratorHooks::setStatementProbe([](const QString &step, int n) {
        return !(step == QLatin1String("MigrationDVDArchivDB2_5") && n == 2);
    });
    const QString connection = QStringLiteral("tst-archiv");
    ErrPair err;
    QVERIFY(DbFiles::openConnection(connection, path, DbFiles::Kind::DVDArchiv, err));
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        QString version = QStringLiteral("2.0");
        DBMigrator migrator;
        QVERIFY(!migrator.MigrateDVDArchivDB2CurrentVersion(version, db, Current, err));
        // The steps moved the version on while they ran, so the chain has to give the caller back
        // the one that the restored file has.
        QCOMPARE(version, QStringLiteral("2.0"));
        QVERIFY(err.strErrDescr.contains(QStringLiteral("MigrationDVDArchivDB2_5")));
        // Open again on the restored file.
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT Version FROM tblVersion")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("2.0"));
    }
    DbFiles::closeConnection(connection);
    QCOMPARE(pagesOf(path), pagesOf(bytes));
    QCOMPARE(env.databaseFolder(), QStringList{QStringLiteral("DVD-Archiv.db")});
}

// The probe answers with "available" bytes and "network" in place of the real drive. An empty
// message means that no text is looked for.
void tst_DbMigration::checksVolume_data()
{
    QTest::addColumn<qint64>("available");
    QTest::addColumn<bool>("network");
    QTest::addColumn<bool>("migrates");
    QTest::addColumn<QString>("message");
    // 100000 bytes are too few for the copies. The text has to name the drive as the probe gives
    // it.
    QTest::newRow("too little space") << qint64(100000) << false << false
                                      << "Auf dem Laufwerk /daten steht nicht genügend freier "
                                         "Speicher zur Verfügung";
    // A network drive is only worth a notice: the migration goes ahead all the same.
    QTest::newRow("network share with room") << Q_INT64_C(1000000000000) << true << true
                                             << "Ihre Datenbank liegt auf einem Netzlaufwerk.";
    QTest::newRow("enough space") << Q_INT64_C(1000000000000) << false << true << QString();
}

void tst_DbMigration::checksVolume()
{
    QFETCH(qint64, available);
    QFETCH(bool, network);
    QFETCH(bool, migrates);
    QFETCH(QString, message);
    Env env;
    const QString mainPath = env.file(QStringLiteral("Tavlin.db"));
    const QString userPath = env.file(QStringLiteral("UserSettings.db"));
    QVERIFY(
        MigrationFixtures::makeMainCatalogue(mainPath, QStringLiteral("2.4"), Language::German));
    QVERIFY(MigrationFixtures::makeUserSettings(userPath, QStringLiteral("2.4"), Language::German));
    const QByteArray mainBytes = bytesOf(mainPath);
    const QByteArray userBytes = bytesOf(userPath);
    QStringList asked;
    // Stands in for the query of the real volume, so the result does not depend on the machine
    // running the tests. The folders asked about are collected to check that the database's own is
    // among them.
    DBMigratorHooks::setVolumeProbe([&](const QString &folder) {
        asked << folder;
        return DBMigratorHooks::Volume{available, QStringLiteral("/daten"), network};
    });

    ErrPair err;
    QVERIFY(DBConnect(err));
    bool firstStart = false;
    DBMigrator migrator;
    QCOMPARE(migrator.MigrateDB2CurrentVersion(QStringLiteral("2.4"), QStringLiteral("2.4"),
                                               Current, err, firstStart),
             migrates);
    QVERIFY(asked.contains(QFileInfo(mainPath).absolutePath()));
    if (!message.isEmpty())
        QVERIFY2(env.messages->anyContains(message), qPrintable(env.messages->shown.join('\n')));
    if (!migrates) {
        // Refused before anything was copied or changed; the error pair is
        // untouched because the user has been told.
        QCOMPARE(err.lngErrNo, 0);
        QVERIFY(err.strErrDescr.isEmpty());
        QCOMPARE(bytesOf(mainPath), mainBytes);
        QCOMPARE(bytesOf(userPath), userBytes);
        QCOMPARE(env.databaseFolder(),
                 (QStringList{QStringLiteral("Tavlin.db"), QStringLiteral("UserSettings.db")}));
    }
}

// No row leads to a migration. "text" is a part of the error that the driver has to give as the
// reason.
void tst_DbMigration::refusesVersionsWithoutStep_data()
{
    QTest::addColumn<QString>("mainVersion");
    QTest::addColumn<QString>("userVersion");
    QTest::addColumn<QString>("text");
    // Compared as text 2.10 would look older than 2.5 and be taken for a file to migrate.
    QTest::newRow("catalogue newer (2.10)") << "2.10"
                                            << "2.5"
                                            << "neuer als diese Version";
    QTest::newRow("settings newer (2.6)") << "2.5"
                                          << "2.6"
                                          << "neuer als diese Version";
    // 2.3.5 is older than 2.5, but no step starts from it. The step from 2.3 must not be used in
    // its place.
    QTest::newRow("between two steps (2.3.5)") << "2.3.5"
                                               << "2.5"
                                               << "\"2.3.5\"";
    QTest::newRow("no version") << ""
                                << "2.5"
                                << "keinen Konvertierungsschritt";
    // No legacy steps are set in this test, so the driver has nothing that could convert a
    // catalogue of version 1.
    QTest::newRow("version 1 without its conversion") << "1.1"
                                                      << "2.5"
                                                      << "Version 1.x";
    QTest::newRow("settings between two steps") << "2.5"
                                                << "2.2.1"
                                                << "\"2.2.1\"";
}

void tst_DbMigration::refusesVersionsWithoutStep()
{
    QFETCH(QString, mainVersion);
    QFETCH(QString, userVersion);
    QFETCH(QString, text);
    Env env;
    const QString mainPath = env.file(QStringLiteral("Tavlin.db"));
    const QString userPath = env.file(QStringLiteral("UserSettings.db"));
    // Both files get the current layout and then only another version number. The refusal has to
    // come from the version alone, before a step looks at the tables.
    QVERIFY(MigrationFixtures::makeMainCatalogue(mainPath, Current, Language::German));
    QVERIFY(MigrationFixtures::makeUserSettings(userPath, Current, Language::German));
    for (const auto &[path, version] :
         {qMakePair(mainPath, mainVersion), qMakePair(userPath, userVersion)}) {
        withFile(path, [&](QSqlDatabase &db) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE tblVersion SET Version = ?"));
            q.addBindValue(version);
            QVERIFY(q.exec());
        });
    }
    // Taken after the version was written, because this is the state that the refused migration
    // has to leave behind.
    const QByteArray mainBytes = bytesOf(mainPath);
    const QByteArray userBytes = bytesOf(userPath);

    ErrPair err;
    QVERIFY(DBConnect(err));
    bool firstStart = false;
    DBMigrator migrator;
    QVERIFY(!migrator.MigrateDB2CurrentVersion(mainVersion, userVersion, Current, err, firstStart));
    QVERIFY2(err.strErrDescr.contains(text), qPrintable(err.strErrDescr));
    QVERIFY(err.strErrDescr.endsWith(
        QStringLiteral("(Modul DBMigrator - Function MigrateDB2CurrentVersion)")));
    QCOMPARE(pagesOf(mainPath), pagesOf(mainBytes));
    QCOMPARE(pagesOf(userPath), pagesOf(userBytes));
    QCOMPARE(env.databaseFolder(),
             (QStringList{QStringLiteral("Tavlin.db"), QStringLiteral("UserSettings.db")}));
}

void tst_DbMigration::rebuildsVersionOneCatalogue_data()
{
    QTest::addColumn<bool>("deleteCopies");
    QTest::newRow("copies deleted") << true;
    QTest::newRow("copies kept") << false;
}

// A legacy conversion does not change the old catalogue but builds a new one beside it, which the
// driver then puts in its place before the 2.x steps go on from 2.0.
void tst_DbMigration::rebuildsVersionOneCatalogue()
{
    QFETCH(bool, deleteCopies);
    Env env;
    env.messages->yesNo = deleteCopies ? MessageService::Answer::Yes : MessageService::Answer::No;
    const QString mainPath = env.file(QStringLiteral("Tavlin.db"));
    const QString userPath = env.file(QStringLiteral("UserSettings.db"));
    const QString rebuilt = env.dir.filePath(QStringLiteral("rebuilt-2.0.db"));
    QVERIFY(MigrationFixtures::makeMainCatalogue(rebuilt, QStringLiteral("2.0"), Language::German));
    // Stands for a catalogue of version 1.1.
    QVERIFY(
        MigrationFixtures::makeMainCatalogue(mainPath, QStringLiteral("1.1"), Language::German));
    // The settings are current already, so no copy of them is expected in the folder.
    QVERIFY(MigrationFixtures::makeUserSettings(userPath, QStringLiteral("2.5"), Language::German));
    const QByteArray oldBytes = bytesOf(mainPath);
    // Another program's leftovers with similar names stay untouched.
    QFile other(env.file(QStringLiteral("Tavlin_2_1.db")));
    QVERIFY(other.open(QIODevice::WriteOnly) && other.write("not ours") == 8);
    other.close();
    auto legacy = std::make_shared<FakeLegacySteps>(rebuilt);
    DBMigratorHooks::setLegacySteps(legacy);

    ErrPair err;
    QVERIFY(DBConnect(err));
    bool firstStart = false;
    DBMigrator migrator;
    QVERIFY2(
        migrator.MigrateDB2CurrentVersion(QStringLiteral("1.1"), Current, Current, err, firstStart),
        qPrintable(err.strErrDescr));
    // The new catalogue is first built under a name of its own in the database folder, so the old
    // one is still whole while the conversion runs.
    QCOMPARE(legacy->rebuiltPath, env.file(QStringLiteral("Tavlin_New.db")));
    // The rebuilt catalogue took the old one's name and went on to 2.5.
    QCOMPARE(GetDBVersion(DB_MAIN), Current);
    DisconnectDB(err);
    QCOMPARE(valueOf(mainPath, QStringLiteral("SELECT count(*) FROM tblLeiher")).toInt(), 2);
    QStringList expected = {QStringLiteral("Tavlin.db"), QStringLiteral("Tavlin_2_1.db"),
                            QStringLiteral("UserSettings.db")};
    // Two files then hold the old catalogue unchanged: the safety copy named after version 1.1 and
    // the one moved aside as Tavlin_Old.db. With Yes both are deleted.
    if (!deleteCopies) {
        QCOMPARE(bytesOf(env.file(QStringLiteral("Tavlin_Old.db"))), oldBytes);
        QCOMPARE(bytesOf(env.file(QStringLiteral("Tavlin_1_1.db"))), oldBytes);
        expected << QStringLiteral("Tavlin_1_1.db") << QStringLiteral("Tavlin_Old.db");
    }
    expected.sort();
    QCOMPARE(env.databaseFolder(), expected);
    QCOMPARE(bytesOf(env.file(QStringLiteral("Tavlin_2_1.db"))), QByteArray("not ours"));
}

void tst_DbMigration::restoresVersionOneCatalogue()
{
    // A 2.x step fails after the rebuilt catalogue was swapped in: the
    // catalogue of version 1.1 is back under its name and nothing else of
    // the run is left.
    Env env;
    const QString mainPath = env.file(QStringLiteral("Tavlin.db"));
    const QString userPath = env.file(QStringLiteral("UserSettings.db"));
    const QString rebuilt = env.dir.filePath(QStringLiteral("rebuilt-2.0.db"));
    QVERIFY(MigrationFixtures::makeMainCatalogue(rebuilt, QStringLiteral("2.0"), Language::German));
    QVERIFY(
        MigrationFixtures::makeMainCatalogue(mainPath, QStringLiteral("1.1"), Language::German));
    // The settings would have to be migrated as well, but the catalogue comes first and fails, so
    // they must be left as they were.
    QVERIFY(MigrationFixtures::makeUserSettings(userPath, QStringLiteral("2.0"), Language::German));
    const QByteArray mainBytes = bytesOf(mainPath);
    const QByteArray userBytes = bytesOf(userPath);
    DBMigratorHooks::setLegacySteps(std::make_shared<FakeLegacySteps>(rebuilt));
    // Step 2.1 has gone through on the rebuilt catalogue by the time step 2.2 fails.
    DBMigratorHooks::setStatementProbe([](const QString &step, int n) {
        return !(step == QLatin1String("MigrationTavlinDB2_2") && n == 12);
    });

    ErrPair err;
    QVERIFY(DBConnect(err));
    bool firstStart = false;
    DBMigrator migrator;
    QVERIFY(!migrator.MigrateDB2CurrentVersion(QStringLiteral("1.1"), QStringLiteral("2.0"),
                                               Current, err, firstStart));
    QVERIFY(err.strErrDescr.contains(QStringLiteral("MigrationTavlinDB2_2")));
    QCOMPARE(pagesOf(mainPath), pagesOf(mainBytes));
    QCOMPARE(pagesOf(userPath), pagesOf(userBytes));
    // The unfinished rebuilt file, the old one moved aside and the copies must all be gone, or
    // they would be in the way of the next attempt.
    QCOMPARE(env.databaseFolder(),
             (QStringList{QStringLiteral("Tavlin.db"), QStringLiteral("UserSettings.db")}));
}

void tst_DbMigration::settingsStep24ListStatements()
{
    // The medium joins the archive's list statement after every
    // " FROM DVDArchivMain" written so, and is the tenth column when no
    // column is shown.
    Env env;
    const QString mainPath = env.file(QStringLiteral("Tavlin.db"));
    const QString userPath = env.file(QStringLiteral("UserSettings.db"));
    // The catalogue is already current, so only the settings steps 2.4 and 2.5 run.
    QVERIFY(MigrationFixtures::makeMainCatalogue(mainPath, Current, Language::German));
    QVERIFY(MigrationFixtures::makeUserSettings(userPath, QStringLiteral("2.3"), Language::German));
    withFile(userPath, [](QSqlDatabase &db) {
        QSqlQuery q(db);
        // With no visible column there is no highest position to add one to, as there is in
        // migratesCatalogueAndSettings. This leads to the other way of finding the position.
        QVERIFY(q.exec(QStringLiteral("UPDATE tblDVDArchivCols SET IsVisible = 0")));
        // The statement has the searched words twice, once in a subquery, to show that every place
        // is changed and not just the first.
        QVERIFY(q.exec(QStringLiteral(
            "UPDATE tblTreeMedien SET NodeFilter = 'SELECT ID FROM DVDArchivMain WHERE ID IN "
            "(SELECT ID FROM DVDArchivMain)' WHERE NodeName = 'DVDArchiv'")));
        // The same words in small letters. They are not recognised, so this statement has to come
        // out unchanged.
        QVERIFY(q.exec(QStringLiteral("UPDATE tblTreeMedien SET NodeFilter = 'SELECT ID from "
                                      "dvdarchivmain' WHERE NodeName = 'DVDArchiv.MyDVDs'")));
    });
    ErrPair err;
    QVERIFY(DBConnect(err));
    bool firstStart = false;
    DBMigrator migrator;
    QVERIFY2(
        migrator.MigrateDB2CurrentVersion(Current, QStringLiteral("2.3"), Current, err, firstStart),
        qPrintable(err.strErrDescr));
    DisconnectDB(err);
    const QMap<QString, QString> nodes = pairsOf(
        userPath, QStringLiteral("SELECT NodeName, NodeFilter FROM tblTreeMedien WHERE NodeName "
                                 "LIKE 'DVDArchiv%'"));
    QCOMPARE(nodes.value(QStringLiteral("DVDArchiv")),
             QStringLiteral("SELECT ID, Medium FROM DVDArchivMain WHERE ID IN (SELECT ID, Medium "
                            "FROM DVDArchivMain)"));
    QCOMPARE(nodes.value(QStringLiteral("DVDArchiv.MyDVDs")),
             QStringLiteral("SELECT ID from dvdarchivmain"));
    QCOMPARE(valueOf(userPath, QStringLiteral("SELECT Reihenfolge FROM tblDVDArchivCols WHERE "
                                              "SpalteShow = 'Medium' AND IsVisible = -1"))
                 .toInt(),
             10);
}

void tst_DbMigration::step25ComparesTextsWithoutCase()
{
    // Values typed in another letter case are found as the catalogue's
    // look-ups find them.
    Env env;
    const QString mainPath = env.file(QStringLiteral("Tavlin.db"));
    const QString userPath = env.file(QStringLiteral("UserSettings.db"));
    const QString archivPath = env.file(QStringLiteral("DVD-Archiv.db"));
    // Starting from 2.4 leaves step 2.5 as the only one to run, so the results below are its work
    // alone.
    QVERIFY(
        MigrationFixtures::makeMainCatalogue(mainPath, QStringLiteral("2.4"), Language::German));
    QVERIFY(MigrationFixtures::makeUserSettings(userPath, Current, Language::German));
    QVERIFY(MigrationFixtures::makeDVDArchiv(archivPath, QStringLiteral("2.4"), Language::German));
    // Media such as "HD DVD" become "hd dvd". The catalogue and the archive get the same change,
    // so their results can be compared at the end.
    const QString lowerCase = QStringLiteral(
        "UPDATE tblDVDArchivMain SET Medium = lower(Medium) WHERE Medium IN ('HD DVD', "
        "'Blu-ray Disc')");
    withFile(mainPath, [&lowerCase](QSqlDatabase &db) {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("UPDATE tblFSK SET FSK = 'fsk-6' WHERE FSK = 'FSK-6'")));
        // If the fixture had no such row, the update would change nothing and the check after the
        // migration would be worth little.
        QCOMPARE(q.numRowsAffected(), 1);
        QVERIFY(q.exec(lowerCase));
    });
    withFile(archivPath, [&lowerCase](QSqlDatabase &db) { QSqlQuery(db).exec(lowerCase); });

    ErrPair err;
    QVERIFY(DBConnect(err));
    bool firstStart = false;
    DBMigrator migrator;
    QVERIFY2(
        migrator.MigrateDB2CurrentVersion(QStringLiteral("2.4"), Current, Current, err, firstStart),
        qPrintable(err.strErrDescr));
    DisconnectDB(err);
    // The new text replaces the old one completely, small letters included: "fsk-6" becomes
    // "FSK-06" and not "fsk-06".
    QCOMPARE(valueOf(mainPath, QStringLiteral("SELECT count(*) FROM tblFSK WHERE FSK = 'FSK-06'"))
                 .toInt(),
             1);
    QCOMPARE(valueOf(mainPath, QStringLiteral("SELECT count(*) FROM tblFSK WHERE FSK = 'fsk-6'"))
                 .toInt(),
             0);

    const QString connection = QStringLiteral("tst-archiv-case");
    // The archive is migrated by itself after the catalogue, through a connection of its own. The
    // migrator object can be used again for that.
    QVERIFY(DbFiles::openConnection(connection, archivPath, DbFiles::Kind::DVDArchiv, err));
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        QString version = QStringLiteral("2.4");
        QVERIFY2(migrator.MigrateDVDArchivDB2CurrentVersion(version, db, Current, err),
                 qPrintable(err.strErrDescr));
    }
    DbFiles::closeConnection(connection);
    // Joins medium and region of the discs into one text. The inner query sorts them, so the order
    // does not depend on how the rows are stored. The media are looked up in small letters because
    // step 2.5 reads them without changing them.
    const QString regions = QStringLiteral(
        "SELECT group_concat(Medium || ':' || Regionalcode, ', ') FROM (SELECT Medium, "
        "Regionalcode FROM tblDVDArchivMain WHERE Medium IN ('hd dvd', 'blu-ray disc') ORDER BY "
        "Medium)");
    QCOMPARE(valueOf(mainPath, regions).toString(), QStringLiteral("blu-ray disc:B, hd dvd:0"));
    // Catalogue and archive have separate steps for 2.5, which have to agree on the regions.
    QCOMPARE(valueOf(archivPath, regions).toString(), valueOf(mainPath, regions).toString());
}

void tst_DbMigration::step25AddsTheFileNameIndex()
{
    // A catalogue without the index of the look-up by file name and path
    // gets it; the look-up then searches instead of reading the table.
    Env env;
    const QString mainPath = env.file(QStringLiteral("Tavlin.db"));
    const QString userPath = env.file(QStringLiteral("UserSettings.db"));
    QVERIFY(
        MigrationFixtures::makeMainCatalogue(mainPath, QStringLiteral("2.4"), Language::German));
    QVERIFY(MigrationFixtures::makeUserSettings(userPath, Current, Language::German));
    withFile(mainPath, [](QSqlDatabase &db) {
        // Only the index on the audio table is taken away. The one on the video table stays, so
        // the step has to cope with finding one of the two already there.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("DROP INDEX tblAudioMain_Dateiname")));
    });
    ErrPair err;
    QVERIFY(DBConnect(err));
    bool firstStart = false;
    DBMigrator migrator;
    QVERIFY2(
        migrator.MigrateDB2CurrentVersion(QStringLiteral("2.4"), Current, Current, err, firstStart),
        qPrintable(err.strErrDescr));
    DisconnectDB(err);
    QCOMPARE(valueOf(mainPath, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN "
                                              "('tblAudioMain_Dateiname', "
                                              "'tblVideoMain_Dateiname')"))
                 .toInt(),
             2);
    QString plan;
    withFile(mainPath, [&plan](QSqlDatabase &db) {
        QSqlQuery q(db);
        // The migration only has to provide the index; whether SQLite uses it for this look-up is
        // shown by the query plan. Nothing is read, so the file name does not have to exist.
        QVERIFY(q.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT ID, Dateipfad FROM tblAudioMain "
                                      "WHERE Dateiname = 'a.mp3' AND Dateipfad = '/m/a.mp3'")));
        // Column 3 of the plan holds its readable text, such as "SEARCH tblAudioMain USING INDEX
        // tblAudioMain_Dateiname (Dateiname=?)". Reading the whole table would show up as a SCAN
        // without this index.
        while (q.next())
            plan += q.value(3).toString();
    });
    QVERIFY2(plan.contains(QLatin1String("INDEX tblAudioMain_Dateiname")), qPrintable(plan));
}

// The test class with its Q_OBJECT is declared in this source file and not in a header, so the
// output of moc has to be included here, after the class.
QTEST_MAIN(tst_DbMigration)
#include "tst_dbmigration.moc"
