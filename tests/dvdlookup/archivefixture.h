/*
 * Builds a small film archive on disk for tests that read one without a network. The schema code
 * first creates an empty German database, then the given rows are inserted over a named connection
 * in one transaction, with fixed values for the columns no row describes. A digest of the file
 * lets a test compare its content at two moments.
 */
#pragma once

// A small DVD-archive file made by the schema code, with the rows the
// offline tests need.

#include "db/dbfiles.h"
#include "db/schema/schema.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>
#include <QVariant>

// One film of the archive; the defaults let a test name only the columns it cares about.
struct ArchiveRow
{
    int id;
    QString titel;
    QString originaltitel;
    QString ean;
    QString medium = QStringLiteral("DVD");
    QByteArray cover;
    QString regie;
    QString extras;
    QString inhalt;
    bool indiziert = false;
    bool multibox = false;
    QString fsk = QStringLiteral("FSK-12");
    QString dvdVo = QStringLiteral("2007-12-24");
};

inline bool makeArchive(const QString &path, const QList<ArchiveRow> &rows)
{
    ErrPair err;
    if (!Schema::makeDatabaseFile(
            path,
            [](QSqlDatabase &db, ErrPair &e) {
                return Schema::createDVDArchiv(db, Schema::Language::German, e);
            },
            err))
        return false;
    const QString name = QStringLiteral("archive_fixture");
    bool ok = DbFiles::openConnection(name, path, DbFiles::Kind::DVDArchiv, err);
    if (ok) {
        QSqlDatabase db = QSqlDatabase::database(name);
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "INSERT INTO tblDVDArchivMain (ID, Titel, Originaltitel, FSK, [Länge], Regie, "
            "Schauspieler, "
            "Genre, Land, Jahr, EAN, [DVDVö], Studio, Bildformate, Tonformate, Sprachen, "
            "Untertitel, "
            "Extras, Indiziert, DVDTyp, DVDAnzahl, Regionalcode, Verpackung, InfoLink, Inhalt, "
            "Cover, "
            "MultiBox, Medium) VALUES (?, ?, ?, ?, 117, ?, 'Sigourney Weaver, Tom Skerritt', "
            "'Horror', "
            "'USA, GB', 1979, ?, ?, 'Fox', '16:9', 'DD 5.1', 'Deutsch, Englisch', 'Deutsch', ?, ?, "
            "'DVD-9', 2, '2', 'Amaray', 'http://dvd.example/info', ?, ?, ?, ?)"));
        for (const ArchiveRow &r : rows) {
            // Values are bound by position, so this order must follow the 13 question marks, not
            // the order of the struct.
            q.addBindValue(r.id);
            q.addBindValue(r.titel);
            q.addBindValue(r.originaltitel);
            q.addBindValue(r.fsk);
            q.addBindValue(r.regie);
            q.addBindValue(r.ean);
            q.addBindValue(r.dvdVo);
            q.addBindValue(r.extras);
            // True is stored as -1, not 1.
            q.addBindValue(r.indiziert ? -1 : 0);
            q.addBindValue(r.inhalt);
            q.addBindValue(r.cover.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>())
                                             : QVariant(r.cover));
            q.addBindValue(r.multibox ? -1 : 0);
            q.addBindValue(r.medium);
            // After a failed row no further one is executed, and the commit is skipped.
            ok = ok && q.exec();
        }
        ok = ok && db.commit();
    }
    // The database handle and the query end with the block above, so neither still holds the
    // connection here.
    DbFiles::closeConnection(name);
    return ok;
}

// Gives an empty array, not a digest, if the file cannot be opened.
inline QByteArray fileDigest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
