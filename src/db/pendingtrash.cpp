#include "db/pendingtrash.h"

#include "db/sqlitelayer.h"
#include "platform/trash.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>
#include <sqlite3.h>

namespace PendingTrash {

namespace {

// Only a plain table name comes from the list into a statement.
bool plainName(const QString &table)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(table).hasMatch();
}

bool writeList(const QString &file, const QString &table, const QList<Item> &items,
               QString &error)
{
    QJsonArray list;
    for (const Item &item : items)
        list.append(QJsonObject{{QStringLiteral("id"), item.id},
                                {QStringLiteral("path"), item.path}});
    const QByteArray text =
        QJsonDocument(QJsonObject{{QStringLiteral("table"), table},
                                  {QStringLiteral("items"), list}})
            .toJson(QJsonDocument::Compact);
    // QSaveFile syncs the new file before it takes the name.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        error = file + QStringLiteral(": ") + out.errorString();
        return false;
    }
    return true;
}

} // namespace

QString listFile(const QSqlDatabase &db)
{
    sqlite3 *h = SqliteLayer::handle(db);
    const char *name = h ? sqlite3_db_filename(h, "main") : nullptr;
    if (!name || !*name)
        return QString();
    return QFile::decodeName(name) + QStringLiteral("-trash");
}

bool write(const QSqlDatabase &db, const QString &table, const QList<Item> &items,
           QString &error)
{
    const QString file = listFile(db);
    if (file.isEmpty()) {
        error = QStringLiteral("the catalogue has no file");
        return false;
    }
    return writeList(file, table, items, error);
}

void remove(const QSqlDatabase &db)
{
    const QString file = listFile(db);
    if (!file.isEmpty())
        QFile::remove(file);
}

Outcome complete(const QSqlDatabase &db)
{
    Outcome outcome;
    const QString file = listFile(db);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return outcome;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return outcome;
    const QJsonObject list = QJsonDocument::fromJson(in.readAll()).object();
    in.close();
    const QString table = list.value(QStringLiteral("table")).toString();
    QList<Item> kept;
    QSqlQuery present(db);
    const bool canAsk =
        plainName(table) &&
        present.prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE ID = ?").arg(table));
    for (const QJsonValue &value : list.value(QStringLiteral("items")).toArray()) {
        const Item item{value[QStringLiteral("id")].toString(),
                        value[QStringLiteral("path")].toString()};
        if (item.path.isEmpty())
            continue;
        present.bindValue(0, item.id);
        if (!canAsk || !present.exec() || !present.next()) {
            kept << item;
            continue;
        }
        const bool rowThere = present.value(0).toLongLong() > 0;
        present.finish();
        // A row that is there was not deleted: its file stays with it.
        const QFileInfo at(item.path);
        if (rowThere || (!at.exists() && !at.isSymLink()))
            continue;
        QString leftAt;
        if (!Trash::moveFile(item.path, &leftAt)) {
            outcome.notMoved << item.path;
            outcome.leftAt << leftAt;
        }
    }
    QString ignored;
    if (kept.isEmpty())
        QFile::remove(file);
    else
        writeList(file, table, kept, ignored);
    return outcome;
}

} // namespace PendingTrash
