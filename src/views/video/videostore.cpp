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
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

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

QVariant keyOrNull(const QString &id)
{
    return id.isEmpty() ? QVariant() : QVariant(id.toLongLong());
}

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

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
        return ok && text.size() <= def.maxLen ? QString::number(number) : QString();
    }
    if (def.maxLen > 0)
        CleanInput4DB(text, qint16(def.maxLen), false, true);
    return text;
}

bool write(VideoRecord &rec, const VideoStore::PendingLookups &lookups,
           const QStringList (&loadedLinks)[VideoListCount], VideoStore::Inserted &inserted,
           const QSqlRecord *asRead, ErrPair &err)
{
    for (int k = 0; k < VideoLookupCount; ++k) {
        if (!lookups.used[k])
            continue;
        const VideoStore::LookupText &value = lookups.values[k];
        if (!value.id.isEmpty()) {
            rec.lookup[k] = value.id;
            continue;
        }
        const VideoLookupDef &def = LookupDefs[k];
        // Fixed lists take a new value only as a look-up or a file hands it over.
        const QString text = def.editable ? prepared(VideoLookup(k), value.text)
                                          : TextCut::left(value.text.trimmed(), 50);
        if (text.isEmpty()) {
            rec.lookup[k].clear();
            continue;
        }
        bool added = false;
        if (!LookupLinks::resolveValue(QString::fromUtf8(def.table),
                                       QString::fromUtf8(def.valueColumn), text, rec.lookup[k],
                                       added, err))
            return false;
        if (added)
            inserted.lookups << VideoLookup(k);
    }

    QStringList names;
    QVariantList values;
    names.reserve(64);
    values.reserve(64);
    auto set = [&](const char *column, const QVariant &value) {
        names << QString::fromUtf8(column);
        values << value;
    };
    auto quoted = [&](qsizetype c) { return QLatin1Char('[') + names.at(c) + QLatin1Char(']'); };
    set("Dateiname", rec.Dateiname);
    set("Dateipfad", rec.Dateipfad);
    set("Dateigrösse", rec.Dateigrösse);
    set("Filmtitel", rec.Filmtitel);
    set("Originaltitel", rec.Originaltitel);
    set("Filmlänge", rec.Filmlänge);
    set("Datenrate", rec.Datenrate);
    set("Filminhalt", rec.Filminhalt);
    set("Extras", rec.Extras);
    set("Bewertung", rec.Bewertung);
    set("Bemerkung", rec.Bemerkung);
    set("IsDVD", rec.IsDVD ? -1 : 0);
    set("Bildqualität", rec.Bildqualität);
    set("Tonqualität", rec.Tonqualität);
    set("CDAnzahl", rec.CDAnzahl);
    set("MediumName", rec.MediumName);
    set("MiniCover", rec.MiniCover.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray))
                                             : QVariant(rec.MiniCover));
    set("Kanäle", rec.Kanäle);
    set("nCover", keyOrNull(rec.nCover));
    // No number is NULL, so that a numbering run finds the entry unnumbered.
    set("FilmNr", rec.FilmNr == 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(rec.FilmNr));
    set("InfoLink", rec.InfoLink);
    set("BewertungExtras", rec.BewertungExtras);
    set("Indiziert", rec.Indiziert ? -1 : 0);
    set("Schreibgeschützt", rec.Schreibgeschützt ? -1 : 0);
    set("EAN", rec.EAN);
    set("DVDVÖ", textOrNull(rec.DVDVÖ));
    set("Trailer", rec.Trailer);
    for (int k = 0; k < VideoLookupCount; ++k)
        set(LookupDefs[k].column, keyOrNull(rec.lookup[k]));
    // Only the columns whose values differ are written. The engine writes
    // the whole row again for any change, but a row whose size stays is
    // written in place, its picture's pages left as they are; and an index
    // is only updated when one of its columns is set. A row with no change
    // is not written at all.
    const qint64 id = rec.ID.toLongLong();
    QStringList sets;
    QVariantList changed;
    auto compare = [&](qsizetype c, const QVariant &stored) {
        if (StoreSupport::sameStoredValue(stored, values.at(c)))
            return;
        sets << quoted(c) + QStringLiteral(" = ?");
        changed << values.at(c);
    };
    if (asRead) {
        // The row as read in this transaction: it is what is stored.
        const StoreSupport::FieldIndex position(*asRead);
        for (qsizetype c = 0; c < names.size(); ++c)
            compare(c, asRead->value(position(names.at(c))));
    } else {
        QStringList columns;
        for (qsizetype c = 0; c < names.size(); ++c)
            columns << quoted(c);
        CachedStatement stored = StatementCache::prepare(
            mainDb(),
            QStringLiteral("SELECT %1 FROM tblVideoMain WHERE ID = ?").arg(columns.join(u", ")));
        stored->addBindValue(id);
        if (!stored->exec())
            return fail(err, stored->lastError(), "save");
        if (!stored->next()) {
            err.lngErrNo = 3021;
            err.strErrDescr = Krondel::errorText(
                QStringLiteral(
                    "Either BOF or EOF is True, or the current record has been deleted."),
                QStringLiteral("VideoStore"), QStringLiteral("Function"), QStringLiteral("save"));
            return false;
        }
        for (qsizetype c = 0; c < names.size(); ++c)
            compare(c, stored->value(int(c)));
    }
    if (!sets.isEmpty()) {
        CachedStatement q = StatementCache::prepare(
            mainDb(),
            QStringLiteral("UPDATE tblVideoMain SET %1 WHERE ID = ?").arg(sets.join(u", ")));
        for (const QVariant &v : std::as_const(changed))
            q->addBindValue(v);
        q->addBindValue(id);
        if (!q->exec())
            return fail(err, q->lastError(), "save");
    }
    for (int l = 0; l < VideoListCount; ++l) {
        bool added = false;
        if (!LookupLinks::writeLinks(ListDefs[l], rec.ID, loadedLinks[l], rec.links[l], added, err))
            return false;
        if (added)
            inserted.lists << VideoList(l);
    }
    return true;
}

// The entry's row as the query stands on it, its cover's name when the
// query reads it, and the links of the lists wanted.
bool readRecord(QSqlQuery &q, bool coverName, const bool (&lists)[VideoListCount], VideoRecord &rec,
                QSqlRecord *asRead, ErrPair &err)
{
    const QSqlRecord row = q.record();
    const StoreSupport::FieldIndex position(row);
    auto v = [&](const char *name) { return row.value(position(QString::fromUtf8(name))); };
    VideoRecord out;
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
    out.DVDVÖ = v("DVDVÖ").toString().left(10);
    out.Trailer = v("Trailer").toString();
    for (int k = 0; k < VideoLookupCount; ++k)
        out.lookup[k] = keyText(v(LookupDefs[k].column));
    if (coverName)
        out.CoverName = v("CoverName").toString();
    for (int l = 0; l < VideoListCount; ++l) {
        if (!lists[l])
            continue;
        QStringList ids;
        if (!LookupLinks::readLinks(ListDefs[l], out.ID, ids, err))
            return false;
        for (const QString &id : std::as_const(ids))
            out.links[l] << LookupLinks::LinkValue{id, QString()};
    }
    // Only a complete read replaces the caller's record.
    rec = out;
    if (asRead)
        *asRead = row;
    return true;
}

} // namespace

const VideoLookupDef &videoLookupDef(VideoLookup kind)
{
    return LookupDefs[int(kind)];
}

const LookupLinks::LinkTable &videoListDef(VideoList list)
{
    return ListDefs[int(list)];
}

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
    CachedStatement st = StoreSupport::entryStatement(QStringLiteral("tblVideoMain"));
    QSqlQuery &q = *st;
    if (!StoreSupport::readEntry(q, strID, QStringLiteral("VideoStore"), err))
        return false;
    bool lists[VideoListCount];
    std::fill(std::begin(lists), std::end(lists), true);
    return readRecord(q, true, lists, rec, nullptr, err);
}

bool loadForChange(const QString &strID, const QList<VideoList> &lists, VideoRecord &rec,
                   QSqlRecord &stored, ErrPair &err)
{
    err.clear();
    CachedStatement st = StatementCache::prepare(
        mainDb(), QStringLiteral("SELECT * FROM tblVideoMain WHERE ID = ?"));
    QSqlQuery &q = *st;
    if (!StoreSupport::readEntry(q, strID, QStringLiteral("VideoStore"), err))
        return false;
    bool wanted[VideoListCount] = {};
    for (const VideoList l : lists)
        wanted[int(l)] = true;
    return readRecord(q, false, wanted, rec, &stored, err);
}

bool fileOf(const QString &strID, QString &strPath, QString &strSourceID, ErrPair &err)
{
    err.clear();
    CachedStatement st = StatementCache::prepare(
        mainDb(), QStringLiteral("SELECT Dateipfad, nQuelle FROM tblVideoMain WHERE ID = ?"));
    QSqlQuery &q = *st;
    if (!StoreSupport::readEntry(q, strID, QStringLiteral("VideoStore"), err))
        return false;
    strPath = q.value(0).toString();
    strSourceID = keyText(q.value(1));
    return true;
}

bool save(VideoRecord &rec, const PendingLookups &lookups,
          const QStringList (&loadedLinks)[VideoListCount], Inserted &inserted, ErrPair &err,
          const AlsoInTransaction &also, const QSqlRecord *stored)
{
    err.clear();
    inserted = Inserted();
    QSqlDatabase db = mainDb();
    WriteScope scope(db);
    if (!scope.isOpen())
        return fail(err, db.lastError(), "save");
    VideoRecord work = rec;
    if (!write(work, lookups, loadedLinks, inserted, stored, err) || (also && !also(work, err))) {
        scope.rollback();
        inserted = Inserted();
        return false;
    }
    if (!scope.commit()) {
        fail(err, db.lastError(), "save");
        scope.rollback();
        inserted = Inserted();
        return false;
    }
    rec = work;
    return true;
}

bool remove(const QString &strID, bool &deleted, ErrPair &err)
{
    err.clear();
    deleted = false;
    QSqlDatabase db = mainDb();
    WriteScope scope(db);
    if (!scope.isOpen())
        return fail(err, db.lastError(), "remove");
    const qint64 id = strID.toLongLong();
    {
        CachedStatement q = StatementCache::prepare(
            db, QStringLiteral("SELECT Schreibgeschützt FROM tblVideoMain WHERE ID = ?"));
        q->addBindValue(id);
        if (!q->exec()) {
            fail(err, q->lastError(), "remove");
            scope.rollback();
            return false;
        }
        if (!q->next() || q->value(0).toInt() != 0) {
            scope.rollback();
            return true;
        }
    }
    QStringList statements;
    for (const LookupLinks::LinkTable &def : ListDefs)
        statements << QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                          .arg(QString::fromUtf8(def.linkTable),
                               QString::fromUtf8(def.entryColumn));
    statements << QStringLiteral(
        "DELETE FROM tblLeihhistorie WHERE Kategorie = 'Video' AND nGeliehen = ?");
    statements << QStringLiteral("DELETE FROM tblVideoMain WHERE ID = ? AND Schreibgeschützt = 0");
    for (const QString &sql : std::as_const(statements)) {
        CachedStatement d = StatementCache::prepare(db, sql);
        d->addBindValue(id);
        if (!d->exec()) {
            fail(err, d->lastError(), "remove");
            scope.rollback();
            return false;
        }
        deleted = d->numRowsAffected() > 0;
    }
    if (!scope.commit()) {
        fail(err, db.lastError(), "remove");
        scope.rollback();
        deleted = false;
        return false;
    }
    return true;
}

} // namespace VideoStore
