// The steps of the DVD-archive file from version 2.0 to 2.5, run by the DVD
// archive view on its own connection.

#include "db/migration/dbmigrator.h"
#include "db/migration/migrationcontext.h"
#include "db/migration/migrationstep.h"

namespace {

using Group = std::function<void(MigrationStep &)>;

// Runs one step of the archive: the group issues its statements on the step object, and finish()
// settles the result together with the new version. The group returns nothing, so a failure inside
// it can reach the caller only through finish().
bool runArchivStep(const QString &procedure, const QString &newVersion, QString &version,
                   QSqlDatabase &connection, const Group &statements, ErrPair &err)
{
    MigrationStep step(
        connection, procedure,
        ReferenceLayout::get(DbFiles::Kind::DVDArchiv, MigrationContext::installationLanguage()));
    statements(step);
    if (!step.finish(newVersion, err))
        return false;
    // Set only after finish() succeeded, so after a failure the caller's text still names the
    // version it had before.
    version = newVersion;
    return true;
}

} // namespace

bool DBMigrator::MigrationDVDArchivDB2_1(QString &strDVDArchivVersion, QSqlDatabase &conDVDArchiv,
                                         ErrPair &err)
{
    return runArchivStep(
        QStringLiteral("MigrationDVDArchivDB2_1"), QStringLiteral("2.1"), strDVDArchivVersion,
        conDVDArchiv,
        [](MigrationStep &s) {
            s.createTable(QStringLiteral("qryDVDArchivSuchdaten"));
            // The filter accepts each row it is shown, so no reference row is held back; the list
            // names the columns to fill.
            s.insertReferenceRows(QStringLiteral("qryDVDArchivSuchdaten"),
                                  {QStringLiteral("VisibleColName"),
                                   QStringLiteral("RealTableName"), QStringLiteral("LinkColName"),
                                   QStringLiteral("OrderColName"),
                                   QStringLiteral("NoCompareSupported")},
                                  [](const QVariantHash &) { return true; });
        },
        err);
}

bool DBMigrator::MigrationDVDArchivDB2_2(QString &strDVDArchivVersion, QSqlDatabase &conDVDArchiv,
                                         ErrPair &err)
{
    // This version changes no tables. The empty group still goes through finish(), so the archive
    // gets its new version number and the chain has no gap between 2.1 and 2.3.
    return runArchivStep(
        QStringLiteral("MigrationDVDArchivDB2_2"), QStringLiteral("2.2"), strDVDArchivVersion,
        conDVDArchiv, [](MigrationStep &) {}, err);
}

bool DBMigrator::MigrationDVDArchivDB2_3(QString &strDVDArchivVersion, QSqlDatabase &conDVDArchiv,
                                         ErrPair &err)
{
    // Again only the version number moves on.
    return runArchivStep(
        QStringLiteral("MigrationDVDArchivDB2_3"), QStringLiteral("2.3"), strDVDArchivVersion,
        conDVDArchiv, [](MigrationStep &) {}, err);
}

bool DBMigrator::MigrationDVDArchivDB2_4(QString &strDVDArchivVersion, QSqlDatabase &conDVDArchiv,
                                         ErrPair &err)
{
    // Lives until the function returns, so the cursor covers the whole step, whether it succeeds
    // or fails.
    const MigrationContext::WaitCursor hourglass;
    return runArchivStep(
        QStringLiteral("MigrationDVDArchivDB2_4"), QStringLiteral("2.4"), strDVDArchivVersion,
        conDVDArchiv,
        [](MigrationStep &s) {
            // The column has to exist before the index and the UPDATE below can refer to it.
            s.addColumns(QStringLiteral("tblDVDArchivMain"), {QStringLiteral("Medium")});
            s.createIndex(QStringLiteral("tblDVDArchivMain_Medium"));
            // Every disc of an older archive is a DVD.
            s.exec(QStringLiteral("UPDATE tblDVDArchivMain SET Medium = 'DVD'"));
            // The row of the HD updates (ID 2).
            s.exec(QStringLiteral(
                "INSERT INTO tblUpdateVersion (LastUpdateVersion) VALUES ('20061120')"));
            // The view is made anew after the table has its Medium column, so that the new
            // definition can use it.
            s.dropView(QStringLiteral("DVDArchivMain"));
            s.createView(QStringLiteral("DVDArchivMain"));
        },
        err);
}

bool DBMigrator::MigrationDVDArchivDB2_5(QString &strDVDArchivVersion, QSqlDatabase &conDVDArchiv,
                                         ErrPair &err)
{
    const MigrationContext::WaitCursor hourglass;
    return runArchivStep(
        QStringLiteral("MigrationDVDArchivDB2_5"), QStringLiteral("2.5"), strDVDArchivVersion,
        conDVDArchiv,
        [](MigrationStep &s) {
            // The whole value is compared, so '16' is left alone, and a row already holding '06'
            // is not touched again.
            s.exec(QStringLiteral("UPDATE tblDVDArchivMain SET FSK = '06' WHERE FSK = '6'"));
            // Media compare without regard to case, as the catalogue's look-ups do.
            s.exec(QStringLiteral("UPDATE tblDVDArchivMain SET Regionalcode = '0' WHERE Medium = "
                                  "'HD DVD' COLLATE UNOCASE"));
            // UNOCASE is not one of SQLite's built-in collations: it must be registered on this
            // connection or the statement fails.
            s.exec(QStringLiteral("UPDATE tblDVDArchivMain SET Regionalcode = 'B' WHERE Medium = "
                                  "'Blu-ray Disc' COLLATE UNOCASE"));
            s.addColumns(QStringLiteral("tblVersion"), {QStringLiteral("Language")});
            // There is no WHERE, so each row of tblVersion receives the language code. The column
            // must have been added just before.
            s.exec(QStringLiteral("UPDATE tblVersion SET [Language] = ?"),
                   {MigrationContext::languageCode()});
        },
        err);
}
