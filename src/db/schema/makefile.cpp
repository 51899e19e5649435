/*
 * Builds a new SQLite database under a temporary name beside the target and renames it into place
 * only after the caller's build function, the commit and VACUUM have succeeded. On failure the
 * temporary file is removed and a file already at the target stays as it was.
 */
#include "db/dberror.h"
#include "db/dbfiles.h"
#include "db/schema/schema.h"
#include "db/sqlitelayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cstdio>

namespace Schema {

bool makeDatabaseFile(const QString &path,
                      const std::function<bool(QSqlDatabase &, ErrPair &)> &build, ErrPair &err)
{
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath())) {
        err.lngErrNo = DbError::GeneralFailure;
        err.strErrDescr = QStringLiteral("Cannot create the folder ") + target.absolutePath();
        return false;
    }
    const QString temp = target.absoluteFilePath() + QStringLiteral(".new");
    // A file left by an interrupted run would otherwise be opened with its old tables.
    QFile::remove(temp);
    const QString conn = QStringLiteral("tavlin-makefile-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(temp);
        if (!db.open()) {
            DbError::fill(err, db.lastError(), QStringLiteral("Schema"), QStringLiteral("Function"),
                          QStringLiteral("makeDatabaseFile"));
        } else {
            QString why;
            QSqlQuery q(db);
            // Pages are written once, in order: a small, compact file.
            q.exec(QStringLiteral("PRAGMA page_size=4096"));
            if (!SqliteLayer::prepare(db, &why)) {
                err.lngErrNo = DbError::GeneralFailure;
                err.strErrDescr = why;
            } else if (db.transaction()) {
                ok = build(db, err);
                ok = ok ? db.commit() : (db.rollback(), false);
                // SQLite refuses VACUUM inside a transaction, so it has to follow the commit.
                if (ok)
                    ok = q.exec(QStringLiteral("VACUUM"));
                // An error that build has already reported is kept.
                if (!ok && err.lngErrNo == 0)
                    DbError::fill(err, db.lastError(), QStringLiteral("Schema"),
                                  QStringLiteral("Function"), QStringLiteral("makeDatabaseFile"));
            }
            q.finish();
            db.close();
        }
    }
    // Qt wants no QSqlDatabase or QSqlQuery of a connection alive when it is removed; the block
    // above ends their lifetime first.
    QSqlDatabase::removeDatabase(conn);
    // Where POSIX rules apply, std::rename replaces an existing target in one step, while
    // QFile::rename refuses to overwrite.
    if (ok && std::rename(QFile::encodeName(temp).constData(),
                          QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        err.lngErrNo = DbError::GeneralFailure;
        err.strErrDescr = QStringLiteral("Cannot move ") + temp + QStringLiteral(" to ") + path;
        ok = false;
    }
    if (!ok)
        QFile::remove(temp);
    return ok;
}

} // namespace Schema
