/*
 * Brings the stored grid views of a current-version catalogue into line with the reference layout
 * for its language. The view texts are read from sqlite_master and compared first, so a catalogue
 * that already matches is not written to. One difference is enough to have the whole set dropped
 * and created again within a single write scope. False comes back only when that writing fails,
 * with err filled and logged.
 */
#include "db/migration/dbmigrator.h"
#include "db/migration/referencelayout.h"

#include "db/dberror.h"
#include "db/dbversion.h"
#include "db/writegroup.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// In creation order: each view is made after the views it reads.
const char *const GridViews[] = {"AudioMain_Part1", "VideoMain_Part1", "AudioMain", "VideoMain",
                                 "DVDArchivMain"};

QString storedDefinition(const QSqlDatabase &db, const QString &view)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?"));
    q.addBindValue(view);
    // A missing view and a failed query both give an empty string, which the caller sees as a
    // difference from a non-empty layout statement.
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

bool fail(ErrPair &err, const QSqlError &error)
{
    DbError::fill(err, error, QStringLiteral("DBMigrator"), QStringLiteral("Function"),
                  QStringLiteral("RefreshCatalogueViews"));
    Krondel::logError(err.lngErrNo, err.strErrDescr);
    return false;
}

} // namespace

bool DBMigrator::RefreshCatalogueViews(const QSqlDatabase &db, ErrPair &err)
{
    err.clear();
    QString version;
    QString language;
    {
        // The inner block destroys this query before the write scope opens, so no unfinished
        // SELECT keeps a read transaction open.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT Version, [Language] FROM tblVersion")) || !q.next())
            return true; // not a catalogue of this layout: the migration handles it
        version = q.value(0).toString();
        language = q.value(1).toString();
    }
    // Older files get these views from their migration steps.
    if (DbVersion::compare(version, Schema::CurrentVersion) != 0)
        return true;
    // "en" matches too; any other value, even an empty one, selects German.
    const Schema::Language lang = language.compare(QLatin1String("EN"), Qt::CaseInsensitive) == 0
                                      ? Schema::Language::English
                                      : Schema::Language::German;
    const ReferenceLayout &layout = ReferenceLayout::get(DbFiles::Kind::Main, lang);
    if (!layout.valid())
        return true;

    bool current = true;
    for (const char *view : GridViews) {
        const QString name = QString::fromUtf8(view);
        // The comparison is exact: a change in spacing alone triggers the rebuild.
        if (storedDefinition(db, name) != layout.statement(name))
            current = false;
    }
    if (current)
        return true;

    WriteScope scope(db);
    if (!scope.isOpen()) {
        err.lngErrNo = DbError::GeneralFailure;
        err.strErrDescr = scope.errorText();
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    QSqlQuery q(db);
    for (const char *view : GridViews) {
        // IF EXISTS lets a catalogue that lacks some of the views pass.
        if (!q.exec(QStringLiteral("DROP VIEW IF EXISTS [%1]").arg(QString::fromUtf8(view))))
            return fail(err, q.lastError());
    }
    for (const char *view : GridViews) {
        if (!q.exec(layout.statement(QString::fromUtf8(view))))
            return fail(err, q.lastError());
    }
    if (!scope.commit()) {
        err.lngErrNo = DbError::GeneralFailure;
        err.strErrDescr = scope.errorText();
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    return true;
}
