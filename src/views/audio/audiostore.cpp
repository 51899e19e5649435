/*
 * Loads, saves, creates and deletes the entries of tblAudioMain and turns typed lookup texts into
 * keys of their tables. save() works on a copy of the record inside begin() and commit(); write()
 * resolves the lookups, compares the record with the row as it was read and updates only the
 * columns that differ. readFields() and columnValues() translate between row and record, and the
 * comparison relies on both sides passing through them. The open write scopes form a stack shared
 * by all callers, so each successful begin() needs exactly one commit() or rollback(). While a
 * BulkScope lives, lookups are answered from maps in memory.
 */
#include "views/audio/audiostore.h"

#include "common/directreads.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/jetfunctions.h"
#include "db/sqlitelayer.h"
#include "db/statementcache.h"
#include "db/writegroup.h"
#include "views/storesupport.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

// Indexed by the number of the AudioLookup value, so the rows must stay in the order of that enum.
// The targets in write() and the arrays of Bulk count on the same numbering.
const AudioLookupDef LookupDefs[] = {
    {AudioLookup::Bitrate, "tblAudioDatenrate", "Datenrate",
     "SELECT ID, Datenrate FROM tblAudioDatenrate ORDER BY Datenrate", 0, "AudioBitrate"},
    {AudioLookup::Album, "tblAlbum", "Album", "SELECT ID, Album FROM tblAlbum ORDER BY Album", 100,
     nullptr},
    {AudioLookup::Interpret, "tblInterpret", "Interpret",
     "SELECT ID, Interpret FROM tblInterpret ORDER BY Interpret", 100, nullptr},
    {AudioLookup::Genre, "tblAudioGenre", "AudioGenre",
     "SELECT ID, AudioGenre FROM tblAudioGenre ORDER BY AudioGenre", 50, nullptr},
    {AudioLookup::Jahr, "tblJahr", "Jahr", "SELECT ID, Jahr FROM tblJahr ORDER BY Jahr", 4, "Jahr"},
    {AudioLookup::CDNr, "tblCDNr", "CDNr",
     "SELECT ID, CDNr FROM tblCDNr ORDER BY IsNumeric(CDNr), VAL(CDNr), CDNr", 255, nullptr},
    {AudioLookup::Standort, "tblAudioStandort", "Standort",
     "SELECT ID, Standort FROM tblAudioStandort ORDER BY Standort", 255, nullptr},
    {AudioLookup::Verliehen, "tblLeiher", "Person",
     "SELECT ID, Person FROM tblLeiher ORDER BY Person", 50, "Verliehen"},
};

using StoreSupport::mainDb;

bool fail(ErrPair &err, const QSqlError &e, const char *procedure)
{
    return StoreSupport::fail(err, e, QStringLiteral("AudioStore"), procedure);
}

// The empty text becomes NULL and "12" the number 12. A text that is no number would become 0, so
// only keys belong here.
QVariant keyOrNull(const QString &id)
{
    return id.isEmpty() ? QVariant() : QVariant(id.toLongLong());
}

// The way back from keyOrNull(): NULL becomes the empty text.
QString keyText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// The prepared text of a new lookup value; "" when it is not taken.
QString prepared(AudioLookup kind, const QString &typed)
{
    QString text = typed.trimmed();
    const AudioLookupDef &def = audioLookupDef(kind);
    if (kind == AudioLookup::Jahr) {
        // A year is taken only with exactly four characters.
        bool ok = false;
        // "1999" is taken, while "99" and "abcd" give the empty text, which resolve() treats as no
        // link at all.
        const int year = text.toInt(&ok);
        return text.size() == 4 && ok ? QString::number(year) : QString();
    }
    // Only the bitrate has no limit, so its text is merely trimmed.
    if (def.maxLen > 0)
        CleanInput4DB(text, qint16(def.maxLen), false, true);
    return text;
}

// What a bulk scope keeps (see AudioStore::BulkScope).
struct Bulk
{
    // The connection at the time the scope was opened, used for reading the maps and for checking
    // added rows.
    QSqlDatabase db;
    // Case-folded text -> key of the first row (lowest key) with that text.
    QHash<QString, qint64> keys[8];
    // Set per table once its map is complete. A table is read at the first lookup that needs it,
    // not when the scope opens.
    bool read[8] = {};
    // Rows the scope added: a rolled-back savepoint may have taken them
    // away again, so they are checked before they are used.
    QSet<QString> added[8];
};

// Gives a reference to the one current scope, so that BulkScope can set and clear it; null means
// that none is open. There is no lock around it.
Bulk *&bulk()
{
    static Bulk *current = nullptr;
    return current;
}

// The text as the case-blind collation compares it: equal under it exactly
// when the folded texts are equal.
QString folded(const QString &text)
{
    // ASCII folds by lower-casing its capitals; most names are ASCII, and a
    // run folds every value of the lookup tables once.
    qsizetype firstCapital = -1;
    // Leaves firstCapital at -1 for ASCII without capitals, at the index of the first capital, or
    // at -2 when a character beyond ASCII turns up. The scan goes on after the first capital,
    // because a later "ö" still sends the whole text to the full folding.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0x80) {
            firstCapital = -2;
            break;
        }
        if (firstCapital == -1 && c >= u'A' && c <= u'Z')
            firstCapital = i;
    }
    if (firstCapital == -1)
        return text;
    if (firstCapital >= 0) {
        QString out = text;
        QChar *data = out.data();
        // Nothing before the first capital can change. Adding 32 turns "A" (65) into "a" (97).
        for (qsizetype i = firstCapital; i < out.size(); ++i)
            if (data[i].unicode() >= u'A' && data[i].unicode() <= u'Z')
                data[i] = QChar(data[i].unicode() + 32);
        return out;
    }
    // The full folding works on UTF-8. It and the short ways above must give the same form for
    // equal texts, or a lookup would miss a row in the map and insert it a second time.
    const QByteArray utf8 = text.toUtf8();
    const std::u32string f = Jet::foldUtf8(utf8.constData(), int(utf8.size()));
    return QString::fromUcs4(f.data(), qsizetype(f.size()));
}

// A cell as text, as QVariant::toString gives it.
QString textOf(sqlite3_stmt *stmt, int column)
{
    // The type has to be asked before the value is fetched as text, since SQLite may convert the
    // cell then and the type is no longer defined.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        // Goes through QVariant so that a fraction is written with the same digits as elsewhere in
        // the store.
        return QVariant(sqlite3_column_double(stmt, column)).toString();
    case SQLITE_BLOB:
        return QString::fromUtf8(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

// Every text of a lookup table, folded, with the key of its first row
// (lowest key), as findLookup finds it. Read straight from the connection:
// a large catalogue's artist and album tables have tens of thousands of
// rows, read once a run.
bool readKeys(const QSqlDatabase &db, const AudioLookupDef &def, QHash<QString, qint64> &keys)
{
    // Without a native handle the caller falls back to asking the table.
    sqlite3 *h = SqliteLayer::handle(db);
    if (!h)
        return false;
    const QString table = QLatin1String(def.table);
    const QByteArray sql =
        QStringLiteral("SELECT ID, %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY ID DESC")
            .arg(QLatin1String(def.column), table)
            .toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    // The count only sizes the hash in advance. If it fails, the map merely grows as it is filled.
    QSqlQuery size(db);
    if (size.exec(QStringLiteral("SELECT count(*) FROM ") + table) && size.next())
        keys.reserve(size.value(0).toLongLong());
    // Kept after the loop to tell the end of the rows from an error. Of "ABBA" with key 7 and
    // "Abba" with key 3, 7 is stored first and then replaced by 3.
    int rc;
    // From the highest key down: a text's lowest key comes last and stays.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        keys.insert(folded(textOf(stmt, 1)), sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// The key of the lookup row for the text through the bulk scope's map;
// false when the map cannot be had (the caller asks the table itself).
bool findInBulk(AudioLookup kind, const QString &text, QString &id)
{
    // True with an empty id means that the text is surely not in the table; false means that the
    // map gave no answer. resolve() inserts after the first and asks the table after the second.
    Bulk *b = bulk();
    const int k = int(kind);
    const AudioLookupDef &def = audioLookupDef(kind);
    if (!b->read[k]) {
        if (!readKeys(b->db, def, b->keys[k])) {
            // A map read halfway would make existing texts look new. It is emptied and stays
            // unread, so the next lookup tries again.
            b->keys[k].clear();
            return false;
        }
        b->read[k] = true;
    }
    const auto found = b->keys[k].constFind(folded(text));
    id = found == b->keys[k].cend() ? QString() : QString::number(*found);
    // Only rows added within the scope are checked again; keys read from the table are taken as
    // still valid, which saves a query per lookup.
    if (!id.isEmpty() && b->added[k].contains(id)) {
        CachedStatement q = StatementCache::prepare(
            b->db, QStringLiteral("SELECT 1 FROM %1 WHERE ID = ?").arg(QLatin1String(def.table)));
        q->addBindValue(id.toLongLong());
        if (!q->exec())
            return false;
        if (!q->next()) {
            // The row is gone, so the text is forgotten in both places and reported as missing,
            // and resolve() can insert it anew.
            b->keys[k].remove(folded(text));
            b->added[k].remove(id);
            id.clear();
        }
    }
    return true;
}

// Finds the key for a lookup field, in this order: a key already chosen, an empty text as no link,
// the bulk map, the table, and last a new row. The result tells only whether an error occurred; id
// may be empty after a success.
bool resolve(AudioLookup kind, const AudioStore::LookupText &value, QString &id, bool &inserted,
             ErrPair &err)
{
    inserted = false;
    // A given key wins over the text and is not checked against the table.
    if (!value.id.isEmpty()) {
        id = value.id;
        return true;
    }
    const QString text = prepared(kind, value.text);
    if (text.isEmpty()) {
        id.clear();
        return true;
    }
    // When this is true, id already holds the answer, be it a key or the empty text for a missing
    // row.
    const bool inBulk = bulk() && findInBulk(kind, text, id);
    if (!inBulk) {
        // An empty result can mean no match or a failed query, so the error has to be asked before
        // a row is inserted.
        id = AudioStore::findLookup(kind, text, err);
        if (err.isSet())
            return false;
    }
    if (!id.isEmpty())
        return true;
    const AudioLookupDef &def = audioLookupDef(kind);
    QSqlQuery q(mainDb());
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                  .arg(QLatin1String(def.table), QLatin1String(def.column)));
    q.addBindValue(text);
    if (!q.exec())
        return fail(err, q.lastError(), "write");
    id = q.lastInsertId().toString();
    inserted = true;
    // The next entry with the same text finds the new row in the map. The key is also marked as
    // added, since a rollback may take the row away.
    if (inBulk) {
        bulk()->keys[int(kind)].insert(folded(text), id.toLongLong());
        bulk()->added[int(kind)].insert(id);
    }
    return true;
}

} // namespace

namespace {

// The columns of the row as the record holds them, NULL read as 0 or "".
void readFields(const QSqlRecord &row, AudioRecord &out)
{
    // The columns in the order they are read below.
    static const QStringList names =
        QString::fromUtf8("ID Dateiname Dateipfad Dateigrösse Liedtitel Liedlänge Kanäle "
                          "nVerliehen Bewertung IsCD AudioCDToc MediumName nInterpret nAlbum "
                          "nGenre nJahr nCodec nFrequenz nBitDatenrate nMedium nQuelle nCover "
                          "nCDNr SongNr Tonqualität Bemerkung Schreibgeschützt ErfasstAm EAN "
                          "nStandort Vorschaucover")
            .split(u' ');
    // Looking up 31 columns by name for every row would be slow, so their positions are worked out
    // by a helper kept per thread.
    thread_local const StoreSupport::ColumnPositions positions(names);
    const QList<int> &at = positions.in(row);
    qsizetype next = 0;
    // Each call takes the next position, whatever name it is given. The assertion checks the name
    // in debug builds only, so a read moved out of order would otherwise fill a field from another
    // column without notice.
    auto v = [&](const char *name) {
        Q_ASSERT(names.at(next) == QString::fromUtf8(name));
        Q_UNUSED(name);
        return row.value(at.at(next++));
    };
    out.ID = v("ID").toString();
    out.Dateiname = v("Dateiname").toString();
    out.Dateipfad = v("Dateipfad").toString();
    out.Dateigrösse = v("Dateigrösse").toInt();
    out.Liedtitel = v("Liedtitel").toString();
    out.Liedlänge = v("Liedlänge").toInt();
    // Narrowing to the field's type and reading NULL as 0 lose detail. write() sends the stored
    // row through the same conversion, so this loss alone never counts as a change.
    out.Kanäle = quint8(v("Kanäle").toUInt());
    out.nVerliehen = keyText(v("nVerliehen"));
    out.Bewertung = quint8(v("Bewertung").toUInt());
    // Any number but 0 is true, so 1 and -1 read alike.
    out.IsCD = v("IsCD").toInt() != 0;
    out.AudioCDToc = v("AudioCDToc").toString();
    out.MediumName = v("MediumName").toString();
    out.nInterpret = keyText(v("nInterpret"));
    out.nAlbum = keyText(v("nAlbum"));
    out.nGenre = keyText(v("nGenre"));
    out.nJahr = keyText(v("nJahr"));
    out.nCodec = keyText(v("nCodec"));
    out.nFrequenz = keyText(v("nFrequenz"));
    out.nBitDatenrate = keyText(v("nBitDatenrate"));
    out.nMedium = keyText(v("nMedium"));
    out.nQuelle = keyText(v("nQuelle"));
    out.nCover = keyText(v("nCover"));
    out.nCDNr = keyText(v("nCDNr"));
    out.SongNr = qint16(v("SongNr").toInt());
    out.Tonqualität = quint8(v("Tonqualität").toUInt());
    out.Bemerkung = v("Bemerkung").toString();
    out.Schreibgeschützt = v("Schreibgeschützt").toInt() != 0;
    out.ErfasstAm = v("ErfasstAm").toString();
    out.EAN = v("EAN").toString();
    out.nStandort = keyText(v("nStandort"));
    out.Vorschaucover = v("Vorschaucover").toByteArray();
}

// The columns a save writes, in the order of columnValues; the preview
// picture only with a save that takes it.
const QStringList &columnNames()
{
    // Must match columnValues() position by position, and the picture must stay last, because
    // write() finds it as the last index. ID and ErfasstAm are missing on purpose: a save never
    // changes them.
    static const QStringList names = [] {
        QStringList out;
        for (const char *column :
             {"Dateiname", "Dateipfad", "Dateigrösse", "Liedtitel", "Liedlänge", "SongNr",
              "Kanäle", "Bewertung", "Tonqualität", "Bemerkung", "Schreibgeschützt", "IsCD",
              "AudioCDToc", "MediumName", "EAN", "nCodec", "nFrequenz", "nMedium", "nQuelle",
              "nCover", "nBitDatenrate", "nAlbum", "nInterpret", "nGenre", "nJahr", "nCDNr",
              "nStandort", "nVerliehen", "Vorschaucover"})
            out << QString::fromUtf8(column);
        return out;
    }();
    return names;
}

// The values a save binds for the record's columns (columnNames).
QVariantList columnValues(const AudioRecord &rec)
{
    // Takes the text by value, so cutting it to the column's length leaves the record as it is.
    auto clean = [](QString text, int len) {
        return CleanInput4DB(text, qint16(len), false, true);
    };
    auto textOrNull = [](const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    QVariantList values;
    values.reserve(columnNames().size());
    // Empty texts and a song number of 0 are stored as NULL, whereas size, length, channels and
    // the ratings are stored as 0.
    values << textOrNull(clean(rec.Dateiname, 255)) << textOrNull(clean(rec.Dateipfad, 255))
           << rec.Dateigrösse << textOrNull(clean(rec.Liedtitel, 255)) << rec.Liedlänge
           << (rec.SongNr == 0 ? QVariant() : QVariant(int(rec.SongNr))) << int(rec.Kanäle)
           << int(rec.Bewertung) << int(rec.Tonqualität) << textOrNull(clean(rec.Bemerkung, 255))
           << SqliteLayer::toDbBool(rec.Schreibgeschützt) << SqliteLayer::toDbBool(rec.IsCD)
           << textOrNull(clean(rec.AudioCDToc, 255)) << textOrNull(clean(rec.MediumName, 255))
           << textOrNull(clean(rec.EAN, 13));
    // The order of the keys is that of the names from nCodec to nVerliehen; swapping two would
    // write a key into the wrong column.
    for (const QString *key : {&rec.nCodec, &rec.nFrequenz, &rec.nMedium, &rec.nQuelle, &rec.nCover,
                               &rec.nBitDatenrate, &rec.nAlbum, &rec.nInterpret, &rec.nGenre,
                               &rec.nJahr, &rec.nCDNr, &rec.nStandort, &rec.nVerliehen})
        values << keyOrNull(*key);
    // A null array becomes a NULL of the binary type, while an array that is empty but not null is
    // stored as an empty value.
    values << (rec.Vorschaucover.isNull() ? QVariant(QMetaType(QMetaType::QByteArray))
                                          : QVariant(rec.Vorschaucover));
    return values;
}

} // namespace

const AudioLookupDef &audioLookupDef(AudioLookup kind)
{
    return LookupDefs[int(kind)];
}

namespace AudioStore {

// Reads one entry into a fresh record and hands it over only when complete, together with the raw
// row and the mark that a later save compares against.
bool load(const QString &strID, AudioRecord &rec, ErrPair &err)
{
    err.clear();
    // Taken before the read. Taken afterwards, it could cover a change made in between that the
    // row does not show.
    const DataMark mark = StoreSupport::dataMark();
    CachedStatement st = StoreSupport::entryStatement(QStringLiteral("tblAudioMain"));
    QSqlQuery &q = *st;
    if (!StoreSupport::readEntry(q, strID, QStringLiteral("AudioStore"), err))
        return false;
    const QSqlRecord row = q.record();
    AudioRecord out;
    readFields(row, out);
    // Comes with the entry's query but is not among columnNames(), so a save never writes it.
    out.CoverName = row.value(QStringLiteral("CoverName")).toString();
    out.asRead = row;
    out.asReadMark = mark;
    // Only a complete read replaces the caller's record.
    rec = out;
    return true;
}

// Returns the lowest key whose text equals the given one under the case-blind collation, the same
// row the bulk map gives. The result is empty for no match and for an error, so callers must look
// at err.
QString findLookup(AudioLookup kind, const QString &text, ErrPair &err)
{
    err.clear();
    const AudioLookupDef &def = audioLookupDef(kind);
    QSqlQuery q(mainDb());
    q.prepare(
        QStringLiteral("SELECT ID FROM %1 WHERE %2 = ? COLLATE %3 ORDER BY ID LIMIT 1")
            .arg(QLatin1String(def.table), QLatin1String(def.column), SqliteLayer::CollationName));
    q.addBindValue(text);
    if (!q.exec()) {
        fail(err, q.lastError(), "findLookup");
        return QString();
    }
    return q.next() ? q.value(0).toString() : QString();
}

// Stores the record within whatever transaction the caller has opened; it opens none itself. It
// changes rec as it goes, the keys first, so after a false result the caller should drop that
// record, as save() does with its copy.
bool write(AudioRecord &rec, const PendingLookups &lookups, QList<AudioLookup> &inserted,
           ErrPair &err, StoreSupport::OtherChanges *others)
{
    err.clear();
    // In the order of AudioLookup, since k serves both as index here and as the kind given to
    // resolve().
    QString *targets[8] = {&rec.nBitDatenrate, &rec.nAlbum, &rec.nInterpret, &rec.nGenre,
                           &rec.nJahr,         &rec.nCDNr,  &rec.nStandort,  &rec.nVerliehen};
    for (int k = 0; k < 8; ++k) {
        // A field that is not marked as used keeps the key the record already has.
        if (!lookups.used[k])
            continue;
        bool added = false;
        QString id;
        if (!resolve(AudioLookup(k), lookups.values[k], id, added, err))
            return false;
        *targets[k] = id;
        if (added)
            inserted << AudioLookup(k);
    }
    const QStringList &names = columnNames();
    const QVariantList now = columnValues(rec);
    // The columns whose values differ from what the row as read holds:
    // comparing with the stored value itself would take a NULL read as 0 or
    // a rating with a fraction for a change and write over it. A record that
    // was not read writes every column.
    QVariantList then;
    if (!rec.asRead.isEmpty()) {
        // The row as read takes the same way as the new values, through fields and back to
        // columns, so cut texts and defaults look alike on both sides.
        AudioRecord before;
        readFields(rec.asRead, before);
        then = columnValues(before);
    }
    QStringList sets;
    QList<qsizetype> changed;
    const qsizetype picture = names.size() - 1;
    for (qsizetype c = 0; c < names.size(); ++c) {
        // Left out even for a record that was not read, unless the picture is to go with this
        // save.
        if (c == picture && !rec.VorschaucoverWithSave)
            continue;
        if (!then.isEmpty() && StoreSupport::sameStoredValue(then.at(c), now.at(c)))
            continue;
        changed << c;
    }
    // Changes made by others can be weighed only against a row that was read, so a new record
    // skips this. It has to come before the UPDATE, and false ends the save with nothing written
    // to the entry.
    if (others && !then.isEmpty() &&
        !StoreSupport::weighOtherChanges(
            QStringLiteral("tblAudioMain"), rec.ID,
            {names, then, now,
             [](const QSqlRecord &stored) {
                 // Brings the row stored now into the same form as the two lists it is compared
                 // with.
                 AudioRecord current;
                 readFields(stored, current);
                 return columnValues(current);
             },
             rec.asReadMark},
            changed, *others, err, QStringLiteral("AudioStore"),
            [picture, &rec](qsizetype c) { return c != picture || rec.VorschaucoverWithSave; }))
        return false;
    for (const qsizetype c : std::as_const(changed))
        sets << QLatin1Char('[') + names.at(c) + QStringLiteral("] = ?");
    // Nothing differs, so the entry is not touched and the mark stays as it was. Lookup rows added
    // above remain part of the caller's transaction.
    if (sets.isEmpty())
        return true;
    // If only the title changed, changed holds index 3 and the statement sets [Liedtitel] alone.
    // Each combination of columns makes a text of its own for the statement cache.
    CachedStatement st = StatementCache::prepare(
        mainDb(),
        QStringLiteral("UPDATE tblAudioMain SET %1 WHERE ID = ?").arg(sets.join(u", ")));
    QSqlQuery &q = *st;
    // Bound in the order in which the placeholders were written above, with the ID last.
    for (const qsizetype c : std::as_const(changed))
        q.addBindValue(now.at(c));
    q.addBindValue(rec.ID.toLongLong());
    if (!q.exec())
        return fail(err, q.lastError(), "write");
    // SQLite counts a matched row even if its values stay the same, so any number but 1 means that
    // the entry no longer exists.
    if (q.numRowsAffected() != 1)
        return StoreSupport::entryGone(err, QStringLiteral("AudioStore"), "write");
    // What is stored now, for the next save of the record.
    if (!rec.asRead.isEmpty())
        for (const qsizetype c : std::as_const(changed))
            rec.asRead.setValue(names.at(c), now.at(c));
    // The row and mark held by the record move on before the transaction is committed. A caller
    // that rolls back must return to the record it had before, or the next save would leave out
    // columns that were never stored.
    rec.asReadMark = StoreSupport::markAfterSave(rec.asReadMark, others);
    return true;
}

namespace {

// The open write scopes of begin()/commit(): a save is a transaction of its
// own, or a savepoint when a caller (a grouped run) holds a transaction.
std::vector<std::unique_ptr<WriteScope>> &openScopes()
{
    // A stack: the last scope is the innermost, and commit() and rollback() act on that one.
    static std::vector<std::unique_ptr<WriteScope>> scopes;
    return scopes;
}

// Wraps a plain text as an SQL error, so that transaction failures are reported the same way as
// failed statements.
bool failText(ErrPair &err, const QString &text, const char *procedure)
{
    return fail(err, QSqlError(QString(), text, QSqlError::TransactionError), procedure);
}

} // namespace

bool begin(ErrPair &err)
{
    err.clear();
    auto scope = std::make_unique<WriteScope>(mainDb());
    if (!scope->isOpen())
        return failText(err, scope->errorText(), "begin");
    // Only an open scope is put on the stack, so a failed begin() must not be followed by
    // rollback().
    openScopes().push_back(std::move(scope));
    return true;
}

bool commit(ErrPair &err)
{
    err.clear();
    auto &scopes = openScopes();
    if (scopes.empty())
        return failText(err, QStringLiteral("no open transaction"), "commit");
    // Taken off the stack before the commit is tried. After a failed commit() the caller must not
    // call rollback(), which would undo the scope of an outer caller instead.
    std::unique_ptr<WriteScope> scope = std::move(scopes.back());
    scopes.pop_back();
    if (!scope->commit())
        return failText(err, scope->errorText(), "commit");
    if (scope->unconfirmed())
        WriteScope::tellUnconfirmed();
    return true;
}

void rollback()
{
    auto &scopes = openScopes();
    if (scopes.empty())
        return;
    scopes.back()->rollback();
    scopes.pop_back();
}

// Stores one record in a transaction or savepoint of its own. On any failure rec is unchanged and
// inserted is empty, so the caller never sees keys of rows that were undone.
bool save(AudioRecord &rec, const PendingLookups &lookups, QList<AudioLookup> &inserted,
          ErrPair &err, StoreSupport::OtherChanges *others)
{
    inserted.clear();
    // write() alters this copy; it replaces the caller's record only after the commit.
    AudioRecord work = rec;
    if (!begin(err))
        return false;
    if (!write(work, lookups, inserted, err, others)) {
        rollback();
        inserted.clear();
        return false;
    }
    // No rollback here, since commit() has already removed the scope.
    if (!commit(err)) {
        inserted.clear();
        return false;
    }
    rec = work;
    return true;
}

// Inserts a row with nothing but the two flags and today's date. The record handed back has no row
// as read, so its first save writes the columns without comparing them.
bool create(QString &strNewID, ErrPair &err, AudioRecord *created)
{
    err.clear();
    CachedStatement st = StatementCache::prepare(
        mainDb(), QStringLiteral("INSERT INTO tblAudioMain (IsCD, Schreibgeschützt, ErfasstAm) "
                                 "VALUES (0, 0, ?)"));
    QSqlQuery &q = *st;
    // The date at midnight, without the time of day.
    const QString today = SqliteLayer::toDbDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    q.addBindValue(today);
    if (!q.exec())
        return fail(err, q.lastError(), "create");
    strNewID = q.lastInsertId().toString();
    if (created) {
        *created = AudioRecord();
        created->ID = strNewID;
        created->ErfasstAm = today;
    }
    return true;
}

// Only the outermost scope creates the maps and owns them. A nested one finds them in place and
// leaves them to its caller when it ends.
BulkScope::BulkScope()
{
    if (bulk())
        return;
    bulk() = new Bulk;
    bulk()->db = mainDb();
    m_owner = true;
}

// The maps are dropped with the owner, so lookups after that ask the tables again.
BulkScope::~BulkScope()
{
    if (!m_owner)
        return;
    delete bulk();
    bulk() = nullptr;
}

// Deletes an entry and its lending history together. A write-protected entry is no error: the
// result is true and blnDeleted stays false.
bool remove(const QString &strID, bool &blnDeleted, ErrPair &err)
{
    blnDeleted = false;
    if (!begin(err))
        return false;
    QSqlQuery q(mainDb());
    // Has to run before the entry is deleted, because the subquery reads the protection from the
    // entry's own row. With that row gone it would give NULL, and no history would be deleted.
    q.prepare(QStringLiteral(
        "DELETE FROM tblLeihhistorie WHERE nGeliehen = ? AND Kategorie = 'Audio' AND "
        "(SELECT Schreibgeschützt FROM tblAudioMain WHERE ID = ?) = 0"));
    q.addBindValue(strID.toLongLong());
    q.addBindValue(strID.toLongLong());
    if (!q.exec()) {
        fail(err, q.lastError(), "remove");
        rollback();
        return false;
    }
    q.prepare(QStringLiteral("DELETE FROM tblAudioMain WHERE ID = ? AND Schreibgeschützt = 0"));
    q.addBindValue(strID.toLongLong());
    if (!q.exec()) {
        fail(err, q.lastError(), "remove");
        rollback();
        return false;
    }
    // At 0 the entry is either protected or missing, and the query that follows tells which.
    const bool gone = q.numRowsAffected() == 1;
    if (!gone) {
        // Write-protected, or deleted by another program meanwhile.
        q.prepare(QStringLiteral("SELECT 1 FROM tblAudioMain WHERE ID = ?"));
        q.addBindValue(strID.toLongLong());
        if (!q.exec()) {
            fail(err, q.lastError(), "remove");
            rollback();
            return false;
        }
        if (!q.next()) {
            rollback();
            return StoreSupport::entryGone(err, QStringLiteral("AudioStore"), "remove");
        }
    }
    // blnDeleted is set only after the commit, so it never reports a deletion that was undone.
    if (!commit(err))
        return false;
    blnDeleted = gone;
    return true;
}

namespace {

// Runs one statement with its values bound by position. The number of rows is handed out on
// request only; otherwise a statement that met no row looks like a success.
bool runBound(const QString &sql, const QVariantList &values, ErrPair &err, const char *procedure,
              int *affected = nullptr)
{
    err.clear();
    CachedStatement q = StatementCache::prepare(mainDb(), sql);
    if (!q.isPrepared())
        return fail(err, q->lastError(), procedure);
    for (const QVariant &v : values)
        q->addBindValue(v);
    if (!q->exec())
        return fail(err, q->lastError(), procedure);
    if (affected)
        *affected = q->numRowsAffected();
    return true;
}

} // namespace

// Passes an empty key so that resolve() goes by the text. strID comes back empty, with a true
// result, when the text is not taken, such as a year of two digits.
bool ensureLookup(AudioLookup kind, const QString &text, QString &strID, bool &blnAdded,
                  ErrPair &err)
{
    err.clear();
    blnAdded = false;
    return resolve(kind, LookupText{QString(), text}, strID, blnAdded, err);
}

// A null array stores NULL. Write protection is not asked here, unlike in clearPreviewCover().
bool setPreviewCover(const QString &strID, const QByteArray &bytes, ErrPair &err)
{
    return runBound(QStringLiteral("UPDATE tblAudioMain SET Vorschaucover = ? WHERE ID = ?"),
                    {bytes.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes),
                     keyOrNull(strID)},
                    err, "setPreviewCover");
}

// A protected entry keeps its picture and the result is still true, which says only that the
// statement ran.
bool clearPreviewCover(const QString &strID, ErrPair &err)
{
    return runBound(QStringLiteral("UPDATE tblAudioMain SET Vorschaucover = NULL WHERE ID = ? "
                                   "AND Schreibgeschützt=0"),
                    {keyOrNull(strID)}, err, "clearPreviewCover");
}

// An empty cover key removes the link. As with clearing the picture, a protected entry is passed
// over without an error.
bool setCoverLink(const QString &strID, const QString &strCoverID, ErrPair &err)
{
    return runBound(QStringLiteral("UPDATE tblAudioMain SET nCover = ? WHERE ID = ? AND "
                                   "Schreibgeschützt=0"),
                    {keyOrNull(strCoverID), keyOrNull(strID)}, err, "setCoverLink");
}

// An empty borrower key ends the lending. The number of rows is asked for because an unknown ID
// would otherwise pass as a success.
bool setBorrower(const QString &strID, const QString &strBorrowerID, ErrPair &err)
{
    int affected = 0;
    if (!runBound(QStringLiteral("UPDATE tblAudioMain SET nVerliehen = ? WHERE ID = ?"),
                  {keyOrNull(strBorrowerID), keyOrNull(strID)}, err, "setBorrower", &affected))
        return false;
    // No lending is recorded for an entry that is gone.
    return affected == 1 || StoreSupport::entryGone(err, QStringLiteral("AudioStore"),
                                                    "setBorrower");
}

// Removes the CD number from the chosen entries, then deletes the numbers that no entry uses any
// more, in one transaction. The filter becomes part of the SQL text, and values must fit its
// placeholders; an empty filter means all entries.
bool resetCDNumbers(const QString &strIDFilterSql, const QVariantList &values, ErrPair &err)
{
    if (!begin(err))
        return false;
    QString sql = QStringLiteral("UPDATE tblAudioMain SET nCDNr = NULL");
    if (!strIDFilterSql.isEmpty())
        sql += QStringLiteral(" WHERE ID IN (SELECT ID FROM AudioMain WHERE ") + strIDFilterSql +
               QLatin1Char(')');
    // The order matters, as a number becomes unused only once its links are cleared. The inner
    // join keeps NULL out of the list: NOT IN over a list that holds a NULL would match nothing,
    // and no number would be deleted.
    if (!runBound(sql, values, err, "resetCDNumbers") ||
        !runBound(QStringLiteral("DELETE FROM tblCDNr WHERE ID NOT IN (SELECT tblCDNr.ID FROM "
                                 "tblCDNr INNER JOIN tblAudioMain ON tblCDNr.ID = "
                                 "tblAudioMain.nCDNr)"),
                  {}, err, "resetCDNumbers")) {
        rollback();
        return false;
    }
    return commit(err);
}

} // namespace AudioStore
