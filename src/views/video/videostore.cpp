/*
 * Reads, saves and deletes entries of tblVideoMain together with their links and lookup values.
 * Loading fills a record through readFields and keeps the row it came from. Saving passes that row
 * and the edited record through columnValues and writes the columns where the two results differ.
 * The column lists and the code that walks them must agree in order, with the lookup columns at
 * the end in the order of LookupDefs. For a change of many entries, loadForChange hands out a
 * StoredRow that belongs with the save of that same entry. Saving and deleting run in a WriteScope
 * and are rolled back on failure.
 */
#include "views/video/videostore.h"
#include "common/textcut.h"

#include "common/directreads.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/statementcache.h"
#include "db/writegroup.h"
#include "views/storesupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Indexed by the number of the enum value, so the rows must stand in the order of VideoLookup:
// Genre is 11 and finds nVideoGenre. A row left out would still compile and leave null pointers at
// the end. The order also decides where the lookup columns stand in a save. The lists of nDVDTyp
// and nFSK name no sort order, so theirs is up to the engine.
const VideoLookupDef LookupDefs[VideoLookupCount] = {
    {"nJahr", "tblJahr", "Jahr", "SELECT ID, Jahr FROM tblJahr ORDER BY Jahr", true, 4, "Jahr"},
    {"nVideoCodec", "tblVideoCodec", "Codec", "SELECT ID, Codec FROM tblVideoCodec ORDER BY Codec",
     false, 0, nullptr},
    {"nAuflösung", "tblResolution", "Auflösung",
     "SELECT ID, Auflösung FROM tblResolution ORDER BY Auflösung", true, 10, nullptr},
    {"nTVNorm", "tblTVNorm", "TVNorm", "SELECT ID, TVNorm FROM tblTVNorm ORDER BY TVNorm", false, 0,
     nullptr},
    {"nFramerate", "tblFPS", "Framerate", "SELECT ID, Framerate FROM tblFPS ORDER BY Framerate",
     true, 6, nullptr},
    {"nAudioCodec", "tblAudioCodec", "Codec", "SELECT ID, Codec FROM tblAudioCodec ORDER BY Codec",
     false, 0, nullptr},
    {"nFrequenz", "tblFrequenz", "Frequenz",
     "SELECT ID, Frequenz FROM tblFrequenz ORDER BY Frequenz", false, 0, nullptr},
    {"nBitDatenrate", "tblAudioDatenrate", "Datenrate",
     "SELECT ID, Datenrate FROM tblAudioDatenrate ORDER BY Datenrate", true, 4, "AudioBitrate"},
    {"nRCCode", "tblRCCode", "RCCode", "SELECT ID, RCCode FROM tblRCCode ORDER BY RCCode", false, 0,
     nullptr},
    {"nDVDTyp", "tblDVDTyp", "DVDTyp", "SELECT ID, DVDTyp FROM tblDVDTyp", false, 0, nullptr},
    {"nFSK", "tblFSK", "FSK", "SELECT ID, FSK FROM tblFSK", false, 0, nullptr},
    {"nVideoGenre", "tblVideoGenre", "VideoGenre",
     "SELECT ID, VideoGenre FROM tblVideoGenre ORDER BY VideoGenre", true, 50, nullptr},
    {"nMedium", "tblMedium", "Medium",
     "SELECT ID, Medium FROM tblMedium WHERE IsAudioMedium = 0 ORDER BY Medium", false, 0, nullptr},
    {"nQuelle", "tblQuelle", "Quelle", "SELECT ID, Quelle FROM tblQuelle ORDER BY Quelle", false, 0,
     nullptr},
    {"nDVDVerpackung", "tblDVDVerpackung", "DVDVerpackung",
     "SELECT ID, DVDVerpackung FROM tblDVDVerpackung ORDER BY DVDVerpackung", true, 50, nullptr},
    {"nBesitzstatus", "tblBesitzstatus", "Besitzstatus",
     "SELECT ID, Besitzstatus FROM tblBesitzstatus ORDER BY Besitzstatus", false, 0, nullptr},
    {"nVerliehen", "tblLeiher", "Person", "SELECT ID, Person FROM tblLeiher ORDER BY Person", true,
     50, "Verliehen"},
    {"nStandort", "tblVideoStandort", "Standort",
     "SELECT ID, Standort FROM tblVideoStandort ORDER BY Standort", true, 255, nullptr},
};

// Indexed by VideoList, in the same order. Sprache and Untertitel draw on the same value table and
// differ only in their link tables, so a language added through one field is offered by the other
// as well. Deleting an entry walks this table too, so a list missing here would leave its links
// behind.
const LookupLinks::LinkTable ListDefs[VideoListCount] = {
    {"Bildformat", "tblBildformat", "Bildformat", "tblVideoBildformat", "IDVideo", "IDBildformat"},
    {"Tonformat", "tblTonFormat", "TonFormat", "tblVideoTonformat", "IDVideo", "IDTonformat"},
    {"Sprache", "tblSprache", "Sprache", "tblVideoSprache", "IDVideo", "IDSprache"},
    {"Untertitel", "tblSprache", "Sprache", "tblVideoUntertitel", "IDVideo", "IDUntertitel"},
    {"Schauspieler", "tblSchauspieler", "Schauspieler", "tblVideoSchauspieler", "IDVideo",
     "IDSchauspieler"},
    {"Land", "tblHerstellungsland", "Herstellungsland", "tblVideoHerstellungsland", "IDVideo",
     "IDHerstellungsland"},
    {"Firma", "tblStudio", "Studio", "tblVideoStudio", "IDVideo", "IDStudio"},
    {"Regie", "tblRegisseur", "Regisseur", "tblVideoRegisseur", "IDVideo", "IDRegisseur"},
    {"Drehbuch", "tblDrehbuch", "Drehbuch", "tblVideoDrehbuch", "IDVideo", "IDDrehbuch"},
};

using StoreSupport::mainDb;

bool fail(ErrPair &err, const QSqlError &e, const char *procedure)
{
    return StoreSupport::fail(err, e, QStringLiteral("VideoStore"), procedure);
}

// Expects "" or the digits of a key: "17" becomes the number 17, while a text that is no number
// would become 0.
QVariant keyOrNull(const QString &id)
{
    return id.isEmpty() ? QVariant() : QVariant(id.toLongLong());
}

// Used for the date column, where no date is stored as NULL; the other text columns are bound as
// they are, empty or not.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The way back from keyOrNull: NULL becomes "", 17 becomes "17".
QString keyText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// The prepared text of a new lookup value; "" when it is not taken.
QString prepared(VideoLookup kind, const QString &typed)
{
    QString text = typed.trimmed();
    const VideoLookupDef &def = videoLookupDef(kind);
    if (kind == VideoLookup::Jahr || kind == VideoLookup::AudioBitrate) {
        // Number columns take whole numbers only.
        bool ok = false;
        const int number = text.toInt(&ok);
        // The length is checked on the trimmed text, the result built from the number. "1999"
        // passes, "01999" is too long and "19a9" is no number, so both give "". "0099" becomes
        // "99", which keeps leading zeros from making a second row for one value.
        return ok && text.size() <= def.maxLen ? QString::number(number) : QString();
    }
    // The editable rows of LookupDefs all give a length, so a new value typed by the user goes
    // through this cut.
    if (def.maxLen > 0)
        CleanInput4DB(text, qint16(def.maxLen), false, true);
    return text;
}

// The columns a save writes, in the order of columnValues.
const QStringList &columnNames()
{
    // Built once, on the first call. ID and ErfasstAm are left out on purpose of the list, so a
    // save never touches them.
    static const QStringList names = [] {
        QStringList out;
        for (const char *column :
             {"Dateiname",  "Dateipfad",       "Dateigrösse",  "Filmtitel",        "Originaltitel",
              "Filmlänge",  "Datenrate",       "Filminhalt",   "Extras",           "Bewertung",
              "Bemerkung",  "IsDVD",           "Bildqualität", "Tonqualität",      "CDAnzahl",
              "MediumName", "MiniCover",       "Kanäle",       "nCover",           "FilmNr",
              "InfoLink",   "BewertungExtras", "Indiziert",    "Schreibgeschützt", "EAN",
              "DVDVÖ",      "Trailer"})
            out << QString::fromUtf8(column);
        // The 27 columns above come first, so lookup k stands at 27 + k: Genre, number 11, at 38.
        // columnValues has to append the keys in the same way.
        for (const VideoLookupDef &def : LookupDefs)
            out << QString::fromUtf8(def.column);
        return out;
    }();
    return names;
}

// The values a save binds for the record's columns (columnNames).
QVariantList columnValues(const VideoRecord &rec)
{
    QVariantList values;
    values.reserve(columnNames().size());
    // The position alone ties a value to its column, so a new field goes into the same place here
    // and in columnNames. Flags are written as -1 or 0, while readFields takes any value but 0 as
    // set. An empty cover is bound as a NULL of byte array type.
    values << rec.Dateiname << rec.Dateipfad << rec.Dateigrösse << rec.Filmtitel
           << rec.Originaltitel << rec.Filmlänge << rec.Datenrate << rec.Filminhalt << rec.Extras
           << rec.Bewertung << rec.Bemerkung << (rec.IsDVD ? -1 : 0) << rec.Bildqualität
           << rec.Tonqualität << rec.CDAnzahl << rec.MediumName
           << (rec.MiniCover.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray))
                                       : QVariant(rec.MiniCover))
           << rec.Kanäle
           << keyOrNull(rec.nCover)
           // No number is NULL, so that a numbering run finds the entry unnumbered.
           << (rec.FilmNr == 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(rec.FilmNr))
           << rec.InfoLink << rec.BewertungExtras << (rec.Indiziert ? -1 : 0)
           << (rec.Schreibgeschützt ? -1 : 0) << rec.EAN << textOrNull(rec.DVDVÖ) << rec.Trailer;
    for (int k = 0; k < VideoLookupCount; ++k)
        values << keyOrNull(rec.lookup[k]);
    return values;
}

// The columns of the row the record holds, in the order readFields reads
// them.
const QStringList &recordColumns()
{
    // Not interchangeable with columnNames: this list also holds ID and ErfasstAm, and it has
    // Kanäle before MiniCover where the other has them the other way round.
    static const QStringList names = [] {
        QStringList out =
            QString::fromUtf8("ID Dateiname Dateipfad Dateigrösse Filmtitel Originaltitel "
                              "Filmlänge Datenrate Filminhalt Extras Bewertung Bemerkung IsDVD "
                              "Bildqualität Tonqualität CDAnzahl MediumName Kanäle MiniCover "
                              "nCover FilmNr InfoLink BewertungExtras Indiziert Schreibgeschützt "
                              "ErfasstAm EAN DVDVÖ Trailer")
                .split(u' ');
        for (const VideoLookupDef &def : LookupDefs)
            out << QString::fromUtf8(def.column);
        return out;
    }();
    return names;
}

// The columns of the row as the record holds them, NULL read as 0 or "".
// values, when given, are the row's in the order of its fields.
void readFields(const QSqlRecord &row, VideoRecord &out, quint64 shape = 0,
                const QVariantList *values = nullptr)
{
    const QStringList &names = recordColumns();
    // The positions are looked up by name, so the row's own column order does not matter. Each
    // thread has its own object, and shape is passed on with the row; callers that have none pass
    // 0.
    thread_local const StoreSupport::ColumnPositions positions(names);
    const QList<int> &at = positions.in(row, shape);
    // Every call of v moves on by one column, so the reads below must stay in the order of
    // recordColumns. The name passed is compared only by the assertion; in a build without
    // assertions, two swapped lines would fill each other's fields. A column the row lacks gives
    // an invalid value, which reads as 0 or "".
    qsizetype next = 0;
    auto v = [&](const char *name) {
        Q_ASSERT(names.at(next) == QString::fromUtf8(name));
        Q_UNUSED(name);
        const int i = at.at(next++);
        return values ? values->value(i) : row.value(i);
    };
    out.ID = v("ID").toString();
    out.Dateiname = v("Dateiname").toString();
    out.Dateipfad = v("Dateipfad").toString();
    out.Dateigrösse = v("Dateigrösse").toInt();
    out.Filmtitel = v("Filmtitel").toString();
    out.Originaltitel = v("Originaltitel").toString();
    out.Filmlänge = v("Filmlänge").toInt();
    out.Datenrate = v("Datenrate").toInt();
    out.Filminhalt = v("Filminhalt").toString();
    out.Extras = v("Extras").toString();
    // The record holds 0 to 255 here, and a larger stored number keeps its low byte: 300 reads as
    // 44. Since the row goes through the same conversion when a save compares, such a value is not
    // rewritten unless the user changes it.
    out.Bewertung = quint8(v("Bewertung").toUInt());
    out.Bemerkung = v("Bemerkung").toString();
    out.IsDVD = v("IsDVD").toInt() != 0;
    out.Bildqualität = quint8(v("Bildqualität").toUInt());
    out.Tonqualität = quint8(v("Tonqualität").toUInt());
    out.CDAnzahl = quint8(v("CDAnzahl").toUInt());
    out.MediumName = v("MediumName").toString();
    out.Kanäle = quint8(v("Kanäle").toUInt());
    out.MiniCover = v("MiniCover").toByteArray();
    out.nCover = keyText(v("nCover"));
    out.FilmNr = v("FilmNr").toInt();
    out.InfoLink = v("InfoLink").toString();
    out.BewertungExtras = quint8(v("BewertungExtras").toUInt());
    out.Indiziert = v("Indiziert").toInt() != 0;
    out.Schreibgeschützt = v("Schreibgeschützt").toInt() != 0;
    out.ErfasstAm = v("ErfasstAm").toString();
    out.EAN = v("EAN").toString();
    // Only the day is kept: "2004-05-06T00:00:00" reads as "2004-05-06".
    out.DVDVÖ = v("DVDVÖ").toString().left(10);
    out.Trailer = v("Trailer").toString();
    for (int k = 0; k < VideoLookupCount; ++k)
        out.lookup[k] = keyText(v(LookupDefs[k].column));
}

// Does the writing inside the transaction its caller has opened. Lookup values are settled first,
// because their keys are part of the columns compared next; then come the changed columns and last
// the links. rec is altered step by step, even when a later step fails, so the caller passes a
// copy.
bool write(VideoRecord &rec, const VideoStore::PendingLookups &lookups,
           const QStringList (&loadedLinks)[VideoListCount], VideoStore::Inserted &inserted,
           const VideoStore::StoredRow *asRead, StoreSupport::OtherChanges *others, ErrPair &err)
{
    for (int k = 0; k < VideoLookupCount; ++k) {
        // A lookup that is not in use keeps the key the record already has.
        if (!lookups.used[k])
            continue;
        const VideoStore::LookupText &value = lookups.values[k];
        // A known key wins over the text, which is then not looked at.
        if (!value.id.isEmpty()) {
            rec.lookup[k] = value.id;
            continue;
        }
        const VideoLookupDef &def = LookupDefs[k];
        // Fixed lists take a new value only as a look-up or a file hands it over.
        const QString text = def.editable ? prepared(VideoLookup(k), value.text)
                                          : TextCut::left(value.text.trimmed(), 50);
        // Empty text clears the key, and so does a number that prepared did not take; the column
        // is then stored as NULL.
        if (text.isEmpty()) {
            rec.lookup[k].clear();
            continue;
        }
        bool added = false;
        if (!LookupLinks::resolveValue(QString::fromUtf8(def.table),
                                       QString::fromUtf8(def.valueColumn), text, rec.lookup[k],
                                       added, err))
            return false;
        // The caller learns this way which lists have gained a row.
        if (added)
            inserted.lookups << VideoLookup(k);
    }

    const qint64 id = rec.ID.toLongLong();
    // The row the record was read from: a column is the user's change when
    // the record's value differs from what the row reads as. Comparing with
    // the stored value itself would take a NULL read as 0, a date stored
    // with its time or a rating with a fraction for a change and write over
    // it. A record that was not read compares with the row as it stands.
    QSqlRecord row = asRead ? asRead->row : rec.asRead;
    // The shape belongs to the row of the StoredRow and must not be used for any other row.
    const quint64 shape = asRead && !row.isEmpty() ? asRead->shape : 0;
    // Without a row from an earlier read, the stored one is fetched now and serves as the base of
    // the comparison.
    if (row.isEmpty()) {
        CachedStatement stored = StatementCache::prepare(
            mainDb(), QStringLiteral("SELECT * FROM tblVideoMain WHERE ID = ?"));
        if (!StoreSupport::readEntry(*stored, rec.ID, QStringLiteral("VideoStore"), err))
            return false;
        row = stored->record();
    }
    const QStringList &names = columnNames();
    const QVariantList now = columnValues(rec);
    QVariantList then;
    // Values worked out during the read are reused if their number fits. Otherwise the row takes
    // the same way as the record, through readFields and columnValues. A NULL in FilmNr reads as 0
    // and turns into NULL again, just as an untouched 0 in the record does, so the column counts
    // as unchanged.
    if (asRead && asRead->values.size() == names.size()) {
        then = asRead->values;
    } else {
        VideoRecord before;
        readFields(row, before);
        then = columnValues(before);
    }
    // Only the columns whose values differ are written. The engine writes
    // the whole row again for any change, but a row whose size stays is
    // written in place, its picture's pages left as they are; and an index
    // is only updated when one of its columns is set. A row with no change
    // is not written at all.
    QStringList sets;
    QList<qsizetype> changed;
    thread_local const StoreSupport::ColumnPositions positions(names);
    // From here on c is the common index into names, then, now and at; a negative position means
    // that the row has no such column.
    const QList<int> at = positions.in(row, shape);
    for (qsizetype c = 0; c < names.size(); ++c) {
        // A column markFound took out of the row is written as it is.
        if (StoreSupport::sameStoredValue(then.at(c), now.at(c)) && at.at(c) >= 0)
            continue;
        changed << c;
    }
    // A column markFound took out of the row holds what a file gave.
    if (others &&
        !StoreSupport::weighOtherChanges(QStringLiteral("tblVideoMain"), rec.ID,
                                         {names, then, now,
                                          [](const QSqlRecord &stored) {
                                              // A row read later is brought into the same form as
                                              // then and now, so that the three can be compared
                                              // value by value.
                                              VideoRecord current;
                                              readFields(stored, current);
                                              return columnValues(current);
                                          },
                                          asRead ? DataMark() : rec.asReadMark},
                                         changed, *others, err, QStringLiteral("VideoStore"),
                                         [&at](qsizetype c) { return at.at(c) >= 0; }))
        return false;
    // The placeholders and the bound values come from two loops over the same list and must stay
    // in step, with the ID last. For changed = 3, 9 the statement sets [Filmtitel] and [Bewertung]
    // and binds now[3], now[9] and the ID.
    for (const qsizetype c : std::as_const(changed))
        sets << QLatin1Char('[') + names.at(c) + QStringLiteral("] = ?");
    if (!sets.isEmpty()) {
        CachedStatement q = StatementCache::prepare(
            mainDb(),
            QStringLiteral("UPDATE tblVideoMain SET %1 WHERE ID = ?").arg(sets.join(u", ")));
        for (const qsizetype c : std::as_const(changed))
            q->addBindValue(now.at(c));
        q->addBindValue(id);
        if (!q->exec())
            return fail(err, q->lastError(), "save");
        // No row hit means that the entry has been deleted since it was read. The links come after
        // this check, so none are written for an entry found gone here.
        if (q->numRowsAffected() != 1)
            return StoreSupport::entryGone(err, QStringLiteral("VideoStore"), "save");
    }
    // Goes through all the lists, comparing the links as loaded with those the record wants now.
    for (int l = 0; l < VideoListCount; ++l) {
        bool added = false;
        if (!LookupLinks::writeLinks(ListDefs[l], rec.ID, loadedLinks[l], rec.links[l], added, err))
            return false;
        if (added)
            inserted.lists << VideoList(l);
    }
    // What is stored now, for the next save of the record.
    // (The columns of a table's row have names of their own, letter case
    // ignored: the position found is the field of that name.)
    for (const qsizetype c : std::as_const(changed)) {
        // A column taken out of the row is appended again at the end, so its new position is the
        // last one. Leaving it out would make the next save write it once more.
        int i = at.at(c);
        if (i < 0) {
            row.append(QSqlField(names.at(c)));
            i = row.count() - 1;
        }
        row.setValue(i, now.at(c));
    }
    // A second save of the same record now compares with what this one stored.
    rec.asRead = row;
    // With a StoredRow the record carries no mark of its own, so there is none to move forward.
    if (!asRead)
        rec.asReadMark = StoreSupport::markAfterSave(rec.asReadMark, others);
    return true;
}

// The entry's row as the query stands on it, its cover's name when the
// query reads it, and the links of the lists wanted.
bool readRecord(const QSqlRecord &row, bool coverName, const bool (&lists)[VideoListCount],
                VideoRecord &rec, VideoStore::StoredRow *asRead, ErrPair &err, quint64 shape = 0,
                const QVariantList *values = nullptr)
{
    VideoRecord out;
    readFields(row, out, shape, values);
    // CoverName is no column of recordColumns, so readFields does not fetch it; it is there only
    // if the caller's statement selects it.
    if (coverName)
        out.CoverName = row.value(QStringLiteral("CoverName")).toString();
    for (int l = 0; l < VideoListCount; ++l) {
        // A list that is not wanted stays empty in the record, which then says nothing about the
        // links the entry has.
        if (!lists[l])
            continue;
        QStringList ids;
        if (!LookupLinks::readLinks(ListDefs[l], out.ID, ids, err))
            return false;
        // Only the keys are read; the text of each link value stays empty.
        for (const QString &id : std::as_const(ids))
            out.links[l] << LookupLinks::LinkValue{id, QString()};
    }
    out.asRead = row;
    // Only a complete read replaces the caller's record.
    rec = out;
    // Keeping the values spares the save from converting the row a second time.
    if (asRead) {
        asRead->row = row;
        asRead->values = columnValues(out);
        asRead->shape = shape;
    }
    return true;
}

} // namespace

// The index is not checked, so VideoLookup::Count must not be passed.
const VideoLookupDef &videoLookupDef(VideoLookup kind)
{
    return LookupDefs[int(kind)];
}

// As above, VideoList::Count is no valid argument.
const LookupLinks::LinkTable &videoListDef(VideoList list)
{
    return ListDefs[int(list)];
}

// For Land this gives SELECT ID, Herstellungsland FROM tblHerstellungsland ORDER BY
// Herstellungsland.
QString videoListSql(VideoList list)
{
    const LookupLinks::LinkTable &def = videoListDef(list);
    return QStringLiteral("SELECT ID, %1 FROM %2 ORDER BY %1")
        .arg(QString::fromUtf8(def.valueColumn), QString::fromUtf8(def.valueTable));
}

namespace VideoStore {

bool load(const QString &strID, VideoRecord &rec, ErrPair &err)
{
    err.clear();
    // The mark is taken before the row is read. Taken afterwards, it would already cover a change
    // made by others in between, and a later save could not notice it.
    const DataMark mark = StoreSupport::dataMark();
    CachedStatement st = StoreSupport::entryStatement(QStringLiteral("tblVideoMain"));
    QSqlQuery &q = *st;
    if (!StoreSupport::readEntry(q, strID, QStringLiteral("VideoStore"), err))
        return false;
    bool lists[VideoListCount];
    // The full load reads every list, so an empty one here does mean that the entry has no such
    // links.
    std::fill(std::begin(lists), std::end(lists), true);
    if (!readRecord(q.record(), true, lists, rec, nullptr, err))
        return false;
    rec.asReadMark = mark;
    return true;
}

// The lean read for changing many entries. With written null, all columns but the cover are read,
// otherwise the ones named there and a few fixed ones. Neither the cover's name nor a mark is set
// in the record.
bool loadForChange(const QString &strID, const QList<VideoList> &lists, VideoRecord &rec,
                   StoredRow &stored, ErrPair &err, const QStringList *written)
{
    err.clear();
    QSqlRecord row;
    QVariantList values;
    quint64 shape = 0;
    {
        // The columns not read are NULL: the preview cover's bytes always
        // (a change of many entries never writes the cover, and reading it
        // copied tens of kilobytes a film). Built once for a run's columns.
        thread_local QStringList builtFor;
        thread_local bool builtForAll = false;
        thread_local QString sql;
        // The text is built again only when the wish changes: from all columns to some, or to
        // another list. The lists are compared with their order, so the same names in another
        // order rebuild it too.
        if (sql.isEmpty() || builtForAll != !written || (written && *written != builtFor)) {
            // These are read whatever columns the run is going to write.
            static const QStringList needed = {QStringLiteral("ID"),
                                               QStringLiteral("Dateiname"),
                                               QStringLiteral("Dateipfad"),
                                               QStringLiteral("Filmtitel"),
                                               QStringLiteral("Schreibgeschützt"),
                                               QStringLiteral("nVerliehen")};
            QStringList columns;
            // A column not read still appears, as NULL AS its name, so the row keeps every column
            // readFields asks for. Such a column reads as 0 or "" both in the record and in the
            // base of the comparison, so a save leaves it alone. That is why written has to name
            // each column the run may change: setting an unread one to 0 would look like no
            // change.
            for (const QString &column : recordColumns()) {
                const bool read =
                    column != QLatin1String("MiniCover") &&
                    (!written || written->contains(column) || needed.contains(column));
                columns << (read ? QLatin1Char('[') + column + QLatin1Char(']')
                                 : QStringLiteral("NULL AS [") + column + QLatin1Char(']'));
            }
            sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM tblVideoMain WHERE ID = ?");
            builtForAll = !written;
            builtFor = written ? *written : QStringList();
        }
        CachedStatement st = StatementCache::prepare(mainDb(), sql);
        if (!StoreSupport::readEntryRow(st, strID, QStringLiteral("VideoStore"), row, err, &shape,
                                        &values))
            return false;
    }
    // All entries start as false, so only the lists asked for cost a query.
    bool wanted[VideoListCount] = {};
    for (const VideoList l : lists)
        wanted[int(l)] = true;
    return readRecord(row, false, wanted, rec, &stored, err, shape, &values);
}

// Makes the next save write these columns even if their values look unchanged: without a field in
// asRead their position is negative, and write takes them as changed. It works on the record's own
// row, so it has no effect on a save that is given a StoredRow.
void markFound(VideoRecord &rec, const QStringList &columns)
{
    for (const QString &column : columns) {
        const int i = rec.asRead.indexOf(column);
        // A name that is unknown or was already removed is passed over.
        if (i >= 0)
            rec.asRead.remove(i);
    }
}

// fileOf reads the result by position, path first and source second, so the order of the columns
// is fixed.
QString fileOfSql()
{
    return QStringLiteral("SELECT Dateipfad, nQuelle FROM tblVideoMain WHERE ID = ?");
}

// Both results are set only after a successful read; an empty strSourceID stands for an entry
// without a source.
bool fileOf(const QString &strID, QString &strPath, QString &strSourceID, ErrPair &err)
{
    err.clear();
    CachedStatement st = StatementCache::prepare(mainDb(), fileOfSql());
    QSqlQuery &q = *st;
    if (!StoreSupport::readEntry(q, strID, QStringLiteral("VideoStore"), err))
        return false;
    strPath = q.value(0).toString();
    strSourceID = keyText(q.value(1));
    return true;
}

// The function also, if given, runs after the entry is written and before the commit. Its failure
// takes back the entry, its links and any new lookup rows together.
bool save(VideoRecord &rec, const PendingLookups &lookups,
          const QStringList (&loadedLinks)[VideoListCount], Inserted &inserted, ErrPair &err,
          const AlsoInTransaction &also, const StoredRow *stored,
          StoreSupport::OtherChanges *others)
{
    err.clear();
    inserted = Inserted();
    QSqlDatabase db = mainDb();
    WriteScope scope(db);
    if (!scope.isOpen())
        return StoreSupport::scopeFailed(err, scope, QStringLiteral("VideoStore"), "save");
    // Writing changes keys, asRead and the mark along the way. If the caller's record took these
    // over and the transaction was then rolled back, its next save would compare with values that
    // were never stored and leave columns out.
    VideoRecord work = rec;
    if (!write(work, lookups, loadedLinks, inserted, stored, others, err) ||
        (also && !also(work, err))) {
        scope.rollback();
        // The new lookup rows went with the rollback, so none may be reported.
        inserted = Inserted();
        return false;
    }
    if (!scope.commit()) {
        StoreSupport::scopeFailed(err, scope, QStringLiteral("VideoStore"), "save");
        scope.rollback();
        inserted = Inserted();
        return false;
    }
    // An unconfirmed commit still counts as saved: the notice is given and the caller's record is
    // replaced.
    if (scope.unconfirmed())
        WriteScope::tellUnconfirmed();
    rec = work;
    return true;
}

// The result and deleted say different things: a write-protected entry gives true with deleted
// false, while false is kept for errors and for an entry that no longer exists.
bool remove(const QString &strID, bool &deleted, ErrPair &err)
{
    err.clear();
    deleted = false;
    QSqlDatabase db = mainDb();
    WriteScope scope(db);
    if (!scope.isOpen())
        return StoreSupport::scopeFailed(err, scope, QStringLiteral("VideoStore"), "remove");
    const qint64 id = strID.toLongLong();
    // Binds the ID as the only value and rolls back on an error, so a caller has nothing left to
    // do but return false. Each statement passed in must have exactly one placeholder.
    auto run = [&](CachedStatement &q) {
        q->addBindValue(id);
        if (q->exec())
            return true;
        fail(err, q->lastError(), "remove");
        scope.rollback();
        return false;
    };
    // The row first, unless it is protected: reading the protection
    // beforehand walked the pages of the entry's cover once more, for
    // every entry. Nothing of an entry left is written.
    {
        CachedStatement d = StatementCache::prepare(
            db, QStringLiteral("DELETE FROM tblVideoMain WHERE ID = ? AND Schreibgeschützt = 0"));
        if (!run(d))
            return false;
        // No row hit has two possible causes, which the query after the rollback tells apart by
        // whether the entry still exists.
        if (d->numRowsAffected() == 0) {
            scope.rollback();
            CachedStatement q = StatementCache::prepare(
                db, QStringLiteral("SELECT 1 FROM tblVideoMain WHERE ID = ?"));
            if (!run(q))
                return false;
            // Write-protected, or another program deleted it.
            return q->next() ? true
                             : StoreSupport::entryGone(err, QStringLiteral("VideoStore"), "remove");
        }
    }
    // Reached only once the row itself is deleted, so a protected entry keeps its links. For
    // Bildformat the statement is DELETE FROM tblVideoBildformat WHERE IDVideo = ?; the values in
    // tblBildformat stay for other entries.
    for (const LookupLinks::LinkTable &def : ListDefs) {
        CachedStatement d = StatementCache::prepare(
            db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                    .arg(QString::fromUtf8(def.linkTable), QString::fromUtf8(def.entryColumn)));
        if (!run(d))
            return false;
    }
    // The category belongs in the condition, because nGeliehen alone does not say which kind of
    // entry the number refers to.
    CachedStatement history = StatementCache::prepare(
        db,
        QStringLiteral("DELETE FROM tblLeihhistorie WHERE Kategorie = 'Video' AND nGeliehen = ?"));
    if (!run(history))
        return false;
    // Set before the commit and taken back if that fails, so the caller never sees true for an
    // entry that is still there.
    deleted = true;
    if (!scope.commit()) {
        StoreSupport::scopeFailed(err, scope, QStringLiteral("VideoStore"), "remove");
        scope.rollback();
        deleted = false;
        return false;
    }
    if (scope.unconfirmed())
        WriteScope::tellUnconfirmed();
    return true;
}

} // namespace VideoStore
