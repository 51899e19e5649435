#include "db/pendingtrash.h"

#include "db/sqlitelayer.h"
#include "platform/appfolders.h"
#include "platform/programlock.h"
#include "platform/services.h"
#include "platform/settingsstore.h"
#include "platform/trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <sqlite3.h>
#include <sys/stat.h>

#include <map>
#include <memory>

namespace PendingTrash {

namespace {

// The two tables whose entries have files.
const QStringList FileTables = {QStringLiteral("tblAudioMain"), QStringLiteral("tblVideoMain")};

QString cleanPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString catalogueFile(const QSqlDatabase &db)
{
    sqlite3 *h = SqliteLayer::handle(db);
    const char *name = h ? sqlite3_db_filename(h, "main") : nullptr;
    if (!name || !*name)
        return QString();
    return QFile::decodeName(name);
}

// The identity of a file as the list keeps it; false when it is no regular
// file (a folder, a link, a device) or cannot be looked at.
bool identityOf(const QString &path, QString &inode, qint64 &size)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    inode = QString::number(qulonglong(st.st_ino));
    size = qint64(st.st_size);
    return true;
}

bool isBelow(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString root = cleanPath(folder) + QLatin1Char('/');
    return cleanPath(path).startsWith(root);
}

// Files of the program itself: the catalogue with everything named after it
// beside it, any database, the program's data and settings folders.
bool isProgramFile(const QString &path, const QString &catalogue)
{
    const QFileInfo info(path);
    const QFileInfo cat(catalogue);
    if (info.absolutePath() == cat.absolutePath() && info.fileName().startsWith(cat.fileName()))
        return true;
    if (isBelow(path, AppFolders::commonDataFolder()) ||
        isBelow(path, IniSettingsStore::defaultRoot()))
        return true;
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3", 16);
}

bool writeList(const QString &file, const QString &catalogue, const QString &table,
               const QJsonArray &items, QString &error)
{
    const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("catalogue"), catalogue},
                                                      {QStringLiteral("table"), table},
                                                      {QStringLiteral("items"), items}})
                                .toJson(QJsonDocument::Compact);
    // QSaveFile syncs the new file before it takes the name.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        error = file + QStringLiteral(": ") + out.errorString();
        return false;
    }
    return true;
}

// Keeps a list that is not followed under a name of its own beside it.
QString keepAside(const QString &file)
{
    const QString base =
        file + QStringLiteral(".kept-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside) && n < 1000; ++n)
        aside = base + QStringLiteral("-%1").arg(n);
    return QFile::rename(file, aside) ? aside : QString();
}

struct Held
{
    std::unique_ptr<ProgramLock> lock;
    int count = 0;
};

std::map<QString, Held> &held()
{
    static std::map<QString, Held> h;
    return h;
}

} // namespace

QString listFile(const QSqlDatabase &db)
{
    const QString catalogue = catalogueFile(db);
    return catalogue.isEmpty() ? QString() : catalogue + QStringLiteral("-trash");
}

bool lock(const QSqlDatabase &db, int wait, QString *why)
{
    const QString file = listFile(db);
    if (file.isEmpty())
        return false;
    Held &h = held()[file];
    if (h.count > 0) {
        ++h.count;
        return true;
    }
    h.lock = std::make_unique<ProgramLock>(
        file + QStringLiteral(".lock"),
        GetString(23277, QStringLiteral("Solange sie dort liegt, werden die Dateien gelöschter "
                                        "Einträge dieses Katalogs nicht in den Papierkorb "
                                        "verschoben, und Einträge können nicht mit ihren "
                                        "Dateien gelöscht werden.")));
    if (!h.lock->tryLock(wait)) {
        if (why)
            *why = h.lock->reason();
        held().erase(file);
        return false;
    }
    h.count = 1;
    return true;
}

void unlock(const QSqlDatabase &db)
{
    const QString file = listFile(db);
    const auto it = held().find(file);
    if (it == held().end())
        return;
    if (--it->second.count <= 0)
        held().erase(it);
}

bool write(const QSqlDatabase &db, const QString &table, const QList<Item> &items, QString &error)
{
    const QString file = listFile(db);
    if (file.isEmpty()) {
        error = QStringLiteral("the catalogue has no file");
        return false;
    }
    QJsonArray list;
    for (const Item &item : items) {
        QString inode;
        qint64 size = -1;
        QJsonObject o{{QStringLiteral("id"), item.id}, {QStringLiteral("path"), item.path}};
        if (identityOf(item.path, inode, size)) {
            o.insert(QStringLiteral("inode"), inode);
            o.insert(QStringLiteral("size"), size);
        }
        list.append(o);
    }
    return writeList(file, cleanPath(catalogueFile(db)), table, list, error);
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
    // Another running copy is still making the commit of this list.
    if (!lock(db, 0))
        return outcome;
    const auto release = qScopeGuard([&db] { unlock(db); });
    const QString catalogue = cleanPath(catalogueFile(db));
    QJsonParseError parsed;
    QJsonDocument doc;
    {
        QFile in(file);
        if (in.open(QIODevice::ReadOnly))
            doc = QJsonDocument::fromJson(in.readAll(), &parsed);
        else
            parsed.error = QJsonParseError::IllegalValue;
    }
    const QJsonObject list = doc.object();
    const QString table = list.value(QStringLiteral("table")).toString();
    // Only a list written for this catalogue, about one of the two tables
    // with files, is followed.
    if (parsed.error != QJsonParseError::NoError ||
        !list.value(QStringLiteral("items")).isArray() || !FileTables.contains(table) ||
        list.value(QStringLiteral("catalogue")).toString() != catalogue) {
        outcome.keptAside = keepAside(file);
        if (outcome.keptAside.isEmpty())
            outcome.keptAside = file;
        return outcome;
    }
    QJsonArray kept;
    QSqlQuery present(db);
    QSqlQuery named(db);
    const bool canAsk =
        present.prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE ID = ?").arg(table)) &&
        named.prepare(QStringLiteral("SELECT (SELECT COUNT(*) FROM tblAudioMain WHERE Dateipfad "
                                     "= ?) + (SELECT COUNT(*) FROM tblVideoMain WHERE Dateipfad "
                                     "= ?)"));
    for (const QJsonValue &value : list.value(QStringLiteral("items")).toArray()) {
        const QJsonObject o = value.toObject();
        const Item item{o.value(QStringLiteral("id")).toString(),
                        o.value(QStringLiteral("path")).toString()};
        if (item.path.isEmpty())
            continue;
        present.bindValue(0, item.id);
        if (!canAsk || !present.exec() || !present.next()) {
            kept.append(o);
            continue;
        }
        const bool rowThere = present.value(0).toLongLong() > 0;
        present.finish();
        // A row that is there was not deleted: its file stays with it.
        if (rowThere)
            continue;
        const QFileInfo at(item.path);
        if (!at.exists() && !at.isSymLink()) {
            // Gone from a folder that is there: moved already. A missing
            // folder may be on a drive that is not mounted now.
            if (!at.absoluteDir().exists())
                kept.append(o);
            continue;
        }
        QString inode;
        qint64 size = -1;
        if (!identityOf(item.path, inode, size) ||
            inode != o.value(QStringLiteral("inode")).toString() ||
            size != o.value(QStringLiteral("size")).toInteger(-2) ||
            isProgramFile(item.path, catalogue)) {
            outcome.refused << item.path;
            continue;
        }
        named.bindValue(0, item.path);
        named.bindValue(1, item.path);
        if (!named.exec() || !named.next()) {
            kept.append(o);
            continue;
        }
        const bool stillNamed = named.value(0).toLongLong() > 0;
        named.finish();
        if (stillNamed) {
            outcome.refused << item.path;
            continue;
        }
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
        writeList(file, catalogue, table, kept, ignored);
    return outcome;
}

void tellLeftAlone(const Outcome &outcome)
{
    QStringList parts;
    if (!outcome.keptAside.isEmpty()) {
        parts << GetString(23166, QStringLiteral("Die Liste der Dateien, die nach einem "
                                                 "unterbrochenen Löschen in den Papierkorb "
                                                 "gehören, konnte nicht gelesen werden oder "
                                                 "gehört zu einer anderen Datenbank. Keine "
                                                 "Datei wurde verschoben; die Liste liegt jetzt "
                                                 "hier:")) +
                     QLatin1Char(' ') + QDir::toNativeSeparators(outcome.keptAside);
    }
    if (!outcome.refused.isEmpty()) {
        parts << GetString(23167, QStringLiteral("Diese Dateien standen auf der Liste eines "
                                                 "unterbrochenen Löschens, gehören aber zu "
                                                 "keinem gelöschten Eintrag dieser Datenbank. "
                                                 "Sie wurden nicht in den Papierkorb "
                                                 "verschoben:"))
              << MessageService::list(outcome.refused.size(), [&outcome](qsizetype i) {
                     return QDir::toNativeSeparators(outcome.refused.at(i));
                 });
    }
    if (!parts.isEmpty())
        Services::messages().show(MessageService::join(parts), MessageService::Icon::Warning);
}

} // namespace PendingTrash
