/*
 * Builds database files with the layout and sample content of a given program version, for the
 * main catalogue, the user settings and the DVD archive. Each build creates the schema in the
 * wanted language, takes away views and triggers, undoes the version steps from the newest back,
 * puts back what that version had, inserts rows and sets the version number last. All statements
 * go through one Builder, which keeps the first error and skips what follows, so the helpers need
 * no checks of their own. The order matters, since columns can be dropped only once nothing refers
 * to them.
 */
#include "db/migration/migrationfixtures.h"

#include "db/dbversion.h"
#include "db/migration/referencelayout.h"
#include "db/schema/mainschema_p.h"
#include "db/schema/tabledef.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace MigrationFixtures {

namespace {

using Schema::Language;

// Runs statements until the first failure, which it remembers.
class Builder
{
public:
    // Keeps a reference to the connection, so the caller's database object has to outlive the
    // builder.
    explicit Builder(QSqlDatabase &db) : m_db(db) {}

    // An empty error text means success. exec() puts at least the bracketed statement into the
    // text, so a failure is noticed even when the driver reports no message.
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // After a failure nothing more is run, so the error names the first cause and not a later
    // effect of it. Values are bound by position to the question marks; a default QVariant is
    // bound as NULL.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        if (!ok())
            return;
        QSqlQuery q(m_db);
        bool done = q.prepare(sql);
        if (done) {
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values.at(i));
            done = q.exec();
        }
        if (!done)
            m_error =
                q.lastError().text() + QStringLiteral(" [") + sql.left(300) + QLatin1Char(']');
    }

    // Returns the names in the order of their rows in sqlite_master, without SQLite's internal
    // objects. The whole result is read into a list first, so callers can drop the objects while
    // they loop over it.
    QStringList names(const QString &type)
    {
        QStringList out;
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1' AND name NOT "
                              "LIKE 'sqlite_%' ORDER BY rowid")
                   .arg(type));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // sqlite_master holds the text of the CREATE statement, so the result can be run again to make
    // the same object. An unknown name gives an empty string.
    QString sqlOf(const QString &name)
    {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"));
        q.addBindValue(name);
        q.exec();
        return q.next() ? q.value(0).toString() : QString();
    }

    QStringList columns(const QString &table)
    {
        QStringList out;
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(Schema::quoted(table)));
        while (q.next())
            out << q.value(1).toString();
        return out;
    }

    // Views and Boolean triggers go first, so that columns can be dropped;
    // they are made again for the older version at the end.
    void dropViewsAndTriggers()
    {
        // The Boolean columns are read back from the trigger text. "AFTER UPDATE OF [A], [B] ON "
        // yields "[A], [B]" from the first pattern, and the second then picks out A and B.
        static const QRegularExpression updateOf(QStringLiteral("AFTER UPDATE OF (.*?) ON "));
        static const QRegularExpression bracketed(QStringLiteral("\\[([^\\]]+)\\]"));
        for (const QString &t : names(QStringLiteral("trigger"))) {
            if (t.endsWith(QLatin1String("_bool_update"))) {
                // The table name is what stands before the suffix: tblAudioMain_bool_update
                // belongs to tblAudioMain.
                const QString table = t.chopped(int(qstrlen("_bool_update")));
                auto it = bracketed.globalMatch(updateOf.match(sqlOf(t)).captured(1));
                while (it.hasNext())
                    m_bits[table] << it.next().captured(1);
            }
        }
        for (const QString &v : names(QStringLiteral("view"))) {
            // The text has to be saved before the drop, because it leaves sqlite_master together
            // with the view. templateView() hands it out later.
            m_views.insert(v, sqlOf(v));
            exec(QStringLiteral("DROP VIEW %1").arg(Schema::quoted(v)));
        }
        // Drops all triggers that names() lists, but only the columns of the _bool_update ones
        // were noted above, so restoreTriggers() rebuilds just the Boolean triggers.
        for (const QString &t : names(QStringLiteral("trigger")))
            exec(QStringLiteral("DROP TRIGGER %1").arg(Schema::quoted(t)));
    }

    // Makes the Boolean triggers for the columns that are still there. A column dropped by an undo
    // step must not be named, since the trigger would then refer to something missing. This has to
    // run after all drops, because a new trigger would stand in the way of dropping its columns.
    void restoreTriggers()
    {
        for (auto it = m_bits.cbegin(); it != m_bits.cend(); ++it) {
            const QStringList present = columns(it.key());
            QStringList bits;
            for (const QString &b : it.value()) {
                if (present.contains(b))
                    bits << b;
            }
            for (const QString &s : boolTriggerStatements(it.key(), bits))
                exec(s);
        }
    }

    // Filled only by dropViewsAndTriggers(); before that call, or for an unknown view, the text is
    // empty.
    QString templateView(const QString &name) const { return m_views.value(name); }

    // SQLite drops one column per ALTER TABLE, so each column gets a statement of its own. It
    // refuses a column that an index, a view or a trigger still uses, so those have to go first.
    void dropColumns(const QString &table, const QStringList &columns)
    {
        for (const QString &c : columns)
            exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                     .arg(Schema::quoted(table), Schema::quoted(c)));
    }

    // Gives a table another definition, keeping its rows.
    void redefine(const Schema::TableDef &table)
    {
        // The rows wait in the temp schema, which is not part of the database file, while the
        // table is dropped and made again.
        const QString copy = QStringLiteral("temp.[fixture_copy]");
        exec(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2")
                 .arg(copy, Schema::quoted(table.name)));
        exec(QStringLiteral("DROP TABLE %1").arg(Schema::quoted(table.name)));
        for (const QString &s : Schema::createStatements(table)) {
            // Triggers are left out because restoreTriggers() makes them at the end for the
            // columns that remain; making them here as well would clash with that.
            if (!s.startsWith(QLatin1String("CREATE TRIGGER")))
                exec(s);
        }
        // Both sides use SELECT * order, so the rows are matched by position and not by name. The
        // new definition may change types, lengths or constraints, but it must keep the same
        // columns in the same order.
        exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2")
                 .arg(Schema::quoted(table.name), copy));
        exec(QStringLiteral("DROP TABLE %1").arg(copy));
    }

    // Called last by each build, after structure and rows are done. It changes the row with ID 1
    // and adds none.
    void setVersion(const QString &version)
    {
        exec(QStringLiteral("UPDATE tblVersion SET Version = ? WHERE ID = 1"), {version});
    }

private:
    QSqlDatabase &m_db;
    QString m_error;
    // Table name to the Boolean columns found in its update trigger; filled once by
    // dropViewsAndTriggers().
    QHash<QString, QStringList> m_bits;
    // View name to its CREATE text from the freshly made schema, the template for the views of the
    // wanted version.
    QHash<QString, QString> m_views;
};

// True only if version is strictly lower. For 2.4, older(version, "2.4") is false and
// older(version, "2.5") is true, so the additions of step 2.4 stay and those of 2.5 are undone.
bool older(const QString &version, const char *than)
{
    return DbVersion::compare(version, QString::fromLatin1(than)) < 0;
}

// Builds the right side of an SQL IN: MPC and APE become ('MPC', 'APE'). A single quote inside a
// value is doubled, so that it does not end the literal.
QString inList(const QStringList &values)
{
    QStringList quotedValues;
    for (const QString &v : values)
        quotedValues << QLatin1Char('\'') +
                            QString(v).replace(QLatin1Char('\''), QStringLiteral("''")) +
                            QLatin1Char('\'');
    return QLatin1Char('(') + quotedValues.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Returns a copy, so the caller can change its columns without touching the schema's own list. An
// unknown name gives an empty definition.
Schema::TableDef mainTable(const QString &name)
{
    for (const Schema::TableDef &t : Schema::mainCatalogueTables()) {
        if (t.name == name)
            return t;
    }
    return {};
}

// Gives an expression its column heading in the wanted language. The name goes in as UTF-8 because
// several headings contain umlauts.
QString as(Language language, const QString &expression, const char *name)
{
    return expression + QStringLiteral(" AS [") +
           Schema::displayName(language, QString::fromUtf8(name)) + QLatin1Char(']');
}

// Removes "View.[column] AS [...]" items from a view's select list.
QString withoutColumns(QString sql, const QString &view, const QStringList &columns)
{
    // The pattern begins with the comma, so an item vanishes together with its separator and the
    // list stays valid; the first item of a select list therefore cannot be removed. The heading
    // after AS may be any text, which makes this work in each language. A column that is not found
    // leaves the text as it was.
    for (const QString &c : columns)
        sql.remove(QRegularExpression(
            QStringLiteral(", %1\\.\\[%2\\] AS \\[[^\\]]*\\]")
                .arg(QRegularExpression::escape(view), QRegularExpression::escape(c))));
    return sql;
}

// ---------------------------------------------------------- old view texts

QString oldAudioMainPart1()
{
    // Takes no language: AudioMain reads this view through the fixed names and gives the headings
    // itself. The date columns VerliehenAm and VerliehenBis are absent, so createMainViews() also
    // cuts them from AudioMain. time() with 'unixepoch' turns seconds into a clock time, so 184
    // becomes 00:03:04. The left joins keep a song whose key is NULL, as nJahr is in the sample
    // rows.
    return QStringLiteral(
        "CREATE VIEW AudioMain_Part1 AS SELECT tblAudioMain.ID, tblAudioMain.Dateiname, "
        "tblAudioMain.Dateipfad, tblAudioMain.Dateigrösse, tblAudioMain.Liedtitel AS Songtitel, "
        "time(tblAudioMain.Liedlänge, 'unixepoch') AS Songlänge, tblAudioMain.Kanäle, "
        "tblLeiher.Person AS Verliehen, tblAudioMain.Bewertung, tblAudioMain.IsCD AS IstCD, "
        "tblAudioMain.MediumName AS Mediumname, tblInterpret.Interpret, tblAlbum.Album, "
        "tblAudioGenre.AudioGenre AS Genre, tblJahr.Jahr, tblCDNr.CDNr, tblAudioMain.SongNr, "
        "tblAudioMain.Tonqualität, tblAudioMain.Bemerkung, tblAudioMain.Schreibgeschützt, "
        "tblAudioMain.ErfasstAm, tblAudioMain.EAN, tblAudioStandort.Standort FROM tblAudioMain "
        "LEFT JOIN tblAudioGenre ON tblAudioMain.nGenre = tblAudioGenre.ID "
        "LEFT JOIN tblAlbum ON tblAlbum.ID = tblAudioMain.nAlbum "
        "LEFT JOIN tblAudioStandort ON tblAudioStandort.ID = tblAudioMain.nStandort "
        "LEFT JOIN tblCDNr ON tblCDNr.ID = tblAudioMain.nCDNr "
        "LEFT JOIN tblInterpret ON tblInterpret.ID = tblAudioMain.nInterpret "
        "LEFT JOIN tblJahr ON tblJahr.ID = tblAudioMain.nJahr "
        "LEFT JOIN tblLeiher ON tblLeiher.ID = tblAudioMain.nVerliehen");
}

QString oldVideoMainPart1()
{
    // Has fixed names like the audio view and lacks VerliehenAm, VerliehenBis and Trailer. The
    // length is kept in seconds and shown in minutes; dividing by 60.0 avoids integer division, so
    // that rounding works. 5460 gives 91, while 5490 gives 91.5 and thus 92.
    return QStringLiteral(
        "CREATE VIEW VideoMain_Part1 AS SELECT tblVideoMain.ID, tblVideoMain.Dateiname, "
        "tblVideoMain.Dateipfad, tblVideoMain.Dateigrösse, tblVideoMain.Filmtitel, "
        "tblVideoMain.Originaltitel, CAST(ROUND(tblVideoMain.Filmlänge / 60.0) AS INTEGER) AS "
        "Filmlänge, tblVideoMain.Datenrate AS Videobitrate, tblVideoMain.Bewertung, "
        "tblVideoStandort.Standort, tblVideoMain.Bemerkung, tblVideoMain.IsDVD AS IstDVD, "
        "tblVideoMain.Bildqualität, tblVideoMain.Tonqualität, tblVideoMain.CDAnzahl, "
        "tblVideoMain.MediumName AS Mediumname, tblVideoMain.Kanäle, tblJahr.Jahr, "
        "tblVideoCodec.Codec AS Videocodec, tblResolution.Auflösung, tblTVNorm.TVNorm, "
        "tblFps.Framerate, tblAudioCodec.Codec AS Audiocodec, tblVideoMain.FilmNr, "
        "tblVideoMain.InfoLink, tblVideoMain.BewertungExtras, tblVideoMain.Indiziert, "
        "tblVideoMain.Schreibgeschützt, tblVideoMain.ErfasstAm, tblVideoMain.EAN, "
        "tblVideoMain.DVDVÖ, tblDVDVerpackung.DVDVerpackung AS Verpackung, "
        "tblBesitzstatus.Besitzstatus, tblLeiher.Person AS Verliehen FROM tblVideoMain "
        "LEFT JOIN tblAudioCodec ON tblAudioCodec.ID = tblVideoMain.nAudioCodec "
        "LEFT JOIN tblBesitzstatus ON tblBesitzstatus.ID = tblVideoMain.nBesitzstatus "
        "LEFT JOIN tblDVDVerpackung ON tblDVDVerpackung.ID = tblVideoMain.nDVDVerpackung "
        "LEFT JOIN tblFps ON tblFps.ID = tblVideoMain.nFramerate "
        "LEFT JOIN tblJahr ON tblJahr.ID = tblVideoMain.nJahr "
        "LEFT JOIN tblResolution ON tblResolution.ID = tblVideoMain.nAuflösung "
        "LEFT JOIN tblTVNorm ON tblTVNorm.ID = tblVideoMain.nTVNorm "
        "LEFT JOIN tblVideoCodec ON tblVideoCodec.ID = tblVideoMain.nVideoCodec "
        "LEFT JOIN tblVideoStandort ON tblVideoStandort.ID = tblVideoMain.nStandort "
        "LEFT JOIN tblLeiher ON tblLeiher.ID = tblVideoMain.nVerliehen");
}

// The lending views for audio as they were before 2.2. Zurück = -1 picks the returned loans for
// the history, and 0 the open ones for the status. The open sample loan of song 1 appears in the
// status view as "Geräusch - Zu spät". Of the headings only the one for Bis depends on the
// language. The history has Medium and Bemerkung in addition.
QString oldLendingAudio(Language language, bool history)
{
    const QString bis = Schema::displayName(language, QStringLiteral("Bis"));
    return history
               ? QStringLiteral(
                     "CREATE VIEW qryVerleihHistorieAudio AS SELECT tblAudioMain.ID, "
                     "tblLeihhistorie.Kategorie, tblMedium.Medium, tblAlbum.Album || ' - ' || "
                     "tblAudioMain.Liedtitel AS Titel, tblLeiher.Person AS [Verliehen an], "
                     "tblLeihhistorie.Von, tblLeihhistorie.Bis AS [%1], tblLeihhistorie.Bemerkung "
                     "FROM tblLeihhistorie INNER JOIN tblAudioMain ON tblAudioMain.ID = "
                     "tblLeihhistorie.nGeliehen INNER JOIN tblLeiher ON tblLeiher.ID = "
                     "tblLeihhistorie.nLeiher LEFT JOIN tblAlbum ON tblAlbum.ID = "
                     "tblAudioMain.nAlbum LEFT JOIN tblMedium ON tblMedium.ID = "
                     "tblAudioMain.nMedium WHERE tblLeihhistorie.Kategorie = 'Audio' AND "
                     "tblLeihhistorie.Zurück = -1 ORDER BY Titel")
                     .arg(bis)
               : QStringLiteral(
                     "CREATE VIEW qryVerleihStatusAudio AS SELECT tblAudioMain.ID, "
                     "tblLeihhistorie.Kategorie, tblAlbum.Album || ' - ' || tblAudioMain.Liedtitel "
                     "AS Titel, tblLeiher.Person AS [Verliehen an], tblLeihhistorie.Von AS Am, "
                     "tblLeihhistorie.Bis AS [%1] FROM tblLeihhistorie INNER JOIN tblAudioMain ON "
                     "tblAudioMain.ID = tblLeihhistorie.nGeliehen INNER JOIN tblLeiher ON "
                     "tblLeiher.ID = tblLeihhistorie.nLeiher LEFT JOIN tblAlbum ON tblAlbum.ID = "
                     "tblAudioMain.nAlbum WHERE tblLeihhistorie.Kategorie = 'Audio' AND "
                     "tblLeihhistorie.Zurück = 0 ORDER BY Titel")
                     .arg(bis);
}

// Joins audio and video only, because the DVD archive takes part from 2.3 on. UNION matches the
// columns by position, so both views need the same number of them. The sort names the translated
// heading of Bis, so the language must be the one used for the audio view.
QString oldLendingUnion(Language language, bool history)
{
    const QString bis = Schema::displayName(language, QStringLiteral("Bis"));
    return history ? QStringLiteral("CREATE VIEW qryVerleihHistorie AS SELECT * FROM "
                                    "qryVerleihHistorieAudio UNION SELECT * FROM "
                                    "qryVerleihHistorieVideo ORDER BY [%1] DESC, Kategorie, "
                                    "Medium, Titel")
                         .arg(bis)
                   : QStringLiteral("CREATE VIEW qryVerleihStatus AS SELECT * FROM "
                                    "qryVerleihStatusAudio UNION SELECT * FROM "
                                    "qryVerleihStatusVideo ORDER BY [%1], Kategorie, Titel")
                         .arg(bis);
}

// The archive view for 2.3 alone: earlier versions have no archive table, and later ones use the
// template. It reads neither Trailer nor Medium, because undoMainSteps() has dropped both columns
// by then. Each pair holds the source column and the untranslated heading, so Länge is shown under
// the name for Filmlänge.
QString dvdArchivMainOf23(Language language)
{
    QStringList select;
    const QList<QPair<const char *, const char *>> columns = {
        {"tblDVDArchivMain.ID", "ID"},
        {"tblDVDArchivMain.Titel", "Filmtitel"},
        {"tblDVDArchivMain.Originaltitel", "Originaltitel"},
        {"tblDVDArchivMain.FSK", "FSK"},
        {"tblDVDArchivMain.Länge", "Filmlänge"},
        {"tblDVDArchivMain.Genre", "Genre"},
        {"tblDVDArchivMain.Land", "Land"},
        {"tblDVDArchivMain.Jahr", "Jahr"},
        {"tblDVDArchivMain.Regionalcode", "RCCode"},
        {"tblDVDArchivMain.FilmNr", "FilmNr"},
        {"tblDVDArchivMain.Bewertung", "Bewertung"},
        {"tblBesitzstatus.Besitzstatus", "Besitzstatus"},
        {"tblLeiher.Person", "Verliehen"}};
    for (const auto &[expression, name] : columns)
        select << as(language, QString::fromUtf8(expression), name);
    return QStringLiteral("CREATE VIEW DVDArchivMain AS SELECT ") +
           select.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM tblDVDArchivMain LEFT JOIN tblBesitzstatus ON tblBesitzstatus.ID "
                          "= tblDVDArchivMain.nBesitzstatus LEFT JOIN tblLeiher ON tblLeiher.ID = "
                          "tblDVDArchivMain.nVerliehen");
}

// ------------------------------------------------------------ main catalogue

void undoMainSteps(Builder &b, const QString &version)
{
    // The blocks run from the newest step to the oldest, and a version passes through each block
    // newer than itself: 2.2 undoes 2.5, 2.4 and 2.3 and keeps the rest. The order cannot be
    // turned round, since the 2.4 block drops columns of tblDVDArchivMain and the 2.3 block then
    // drops that table; the reverse would fail on a missing table.
    if (older(version, "2.5")) {
        b.exec(QStringLiteral("DELETE FROM tblTreeMedien WHERE NodeName IN ('Video.MPEG4', "
                              "'Audio.LP')"));
        b.exec(QStringLiteral("DELETE FROM tblMedium WHERE Medium IN ('MPEG4', 'LP')"));
        b.exec(QStringLiteral("DELETE FROM tblRCCode WHERE RCCode IN ('RC-7', 'RC-8', 'A/1', "
                              "'B/2', 'C/3')"));
        b.exec(QStringLiteral("DELETE FROM tblFSK WHERE FSK IN ('UK-12A', 'UC', 'U', 'R18', 'G', "
                              "'NC-17', 'NR')"));
        // Renamed in place and not deleted, so the row keeps its ID.
        b.exec(QStringLiteral("UPDATE tblFSK SET FSK = 'FSK-6' WHERE FSK = 'FSK-06'"));
        b.dropColumns(QStringLiteral("tblVersion"), {QStringLiteral("Language")});
    }
    if (older(version, "2.4")) {
        b.exec(QStringLiteral("DELETE FROM tblDVDTyp WHERE DVDTyp IN ('BLU-RAY', 'HD-DVD', "
                              "'WMV-HD')"));
        b.exec(QStringLiteral("DELETE FROM tblDVDVerpackung WHERE DVDVerpackung IN ('Blu-Ray "
                              "Case', 'HD-DVD Case')"));
        b.exec(QStringLiteral("DELETE FROM tblMedium WHERE Medium IN ('Blu-ray Disc', 'HD DVD', "
                              "'WMV HD')"));
        b.exec(QStringLiteral("DELETE FROM tblBesitzstatus WHERE Besitzstatus IN ('Verkauft', "
                              "'Sold')"));
        b.exec(QStringLiteral("DELETE FROM tblVideoCodec WHERE Codec IN ('MPEG-1 Video', "
                              "'MPEG-2 Video', 'MPEG-4 Video')"));
        // The old codec names take the place of the three removed ones. insertMainRows() looks
        // them up by name for its films before 2.4; without them the codec key of those films
        // would be NULL.
        for (const char *codec : {"MPEG4 V1", "MPEG4 V2", "S-MPEG4 V3"})
            b.exec(QStringLiteral("INSERT INTO tblVideoCodec (Codec) VALUES (?)"),
                   {QString::fromUtf8(codec)});
        b.exec(QStringLiteral("DELETE FROM tblTreeMedien WHERE NodeName IN ") +
               inList({"DVDArchiv.DVD", "DVDArchiv.Blu-ray Disc", "DVDArchiv.HD DVD",
                       "DVDArchiv.WMV HD", "Video.Blu-ray Disc", "Video.HD DVD", "Video.WMV HD"}));
        // Works only while no view or trigger names the column, which is why
        // dropViewsAndTriggers() comes first in buildMain().
        b.dropColumns(QStringLiteral("tblVideoMain"), {QStringLiteral("Trailer")});
        b.dropColumns(QStringLiteral("tblDVDArchivMain"),
                      {QStringLiteral("Trailer"), QStringLiteral("Medium")});
    }
    if (older(version, "2.3")) {
        b.exec(QStringLiteral(
            "DELETE FROM tblTreeMedien WHERE NodeName LIKE 'DVDArchiv.Auto.Bewertung.%'"));
        // These entries go before the column is narrowed to 10 characters below; 'Keine
        // Jugendfreigabe', for one, has 20.
        b.exec(QStringLiteral("DELETE FROM tblFSK WHERE FSK IN ('Infoprogramm', 'JK/SPIO', "
                              "'Keine Jugendfreigabe', 'Ungeprueft')"));
        // The columns that step 2.3 widens and makes compulsory.
        Schema::TableDef fsk = mainTable(QStringLiteral("tblFSK"));
        // Addresses the column by position, so FSK has to stay the second column of tblFSK.
        // redefine() copies the remaining rows.
        fsk.columns[1] = Schema::col(QStringLiteral("FSK"), Schema::ColKind::Text, 10);
        b.redefine(fsk);
        Schema::TableDef lending = mainTable(QStringLiteral("tblLeihhistorie"));
        // Audio and Video fit into 5 characters, DVD-Archiv does not; insertMainRows() writes a
        // loan of that kind only from 2.3 on. The loop goes by reference and so changes the local
        // copy of the definition.
        for (Schema::ColumnDef &c : lending.columns) {
            if (c.name == QLatin1String("Kategorie"))
                c = Schema::col(QStringLiteral("Kategorie"), Schema::ColKind::Text, 5);
        }
        b.redefine(lending);
        // With these tables gone, the views and rows of the DVD archive must be left out as well;
        // from23 sees to that in createMainViews() and insertMainRows().
        for (const char *table : {"qryDVDArchivAuswahldaten", "qryDVDArchivSuchdaten",
                                  "tblDVDArchivMain", "tblDVDArchivStandort"})
            b.exec(QStringLiteral("DROP TABLE %1").arg(QString::fromUtf8(table)));
    }
    if (older(version, "2.2")) {
        b.exec(QStringLiteral(
            "DELETE FROM tblTreeMedien WHERE NodeName LIKE 'Cover.Auto.Coverstatus.%'"));
        // The tree nodes, the media and the audio codecs are deleted in separate statements,
        // because each table holds its own rows for these formats.
        b.exec(QStringLiteral("DELETE FROM tblTreeMedien WHERE NodeName IN ") +
               inList({"Audio.MPC", "Audio.APE", "Audio.MP4", "Audio.WAV", "Video.MKV", "Video.OGM",
                       "Video.MOV", "Video.RM"}));
        b.exec(QStringLiteral("DELETE FROM tblMedium WHERE Medium IN ") +
               inList({"MPC", "APE", "MP4", "WAV", "MKV", "OGM", "MOV", "RM"}));
        b.exec(QStringLiteral("DELETE FROM tblAudioCodec WHERE Codec IN ") +
               inList({"MPC", "APE", "MP4", "WAV"}));
        b.exec(QStringLiteral("DROP TABLE [tblNummernBlöcke]"));
    }
    if (older(version, "2.1")) {
        b.exec(QStringLiteral("DROP TABLE qryAudioSuchdaten"));
        b.exec(QStringLiteral("DROP TABLE qryVideoSuchdaten"));
    }
}

void createMainViews(Builder &b, const QString &version, Language language)
{
    // Gathers the view texts for the version and runs them at the end. Where a view did not
    // change, the saved template serves; otherwise an old text or a trimmed template does. A view
    // stands after the views it reads, such as AudioMain after AudioMain_Part1.
    QStringList views;
    const bool from22 = !older(version, "2.2");
    const bool from23 = !older(version, "2.3");
    const bool from24 = !older(version, "2.4");
    views << (from22 ? b.templateView(QStringLiteral("qryVerleihStatusAudio"))
                     : oldLendingAudio(language, false));
    views << (from22 ? b.templateView(QStringLiteral("qryVerleihHistorieAudio"))
                     : oldLendingAudio(language, true));
    // The _Ungrouped views exist from 2.2 on; the audio views written out for earlier versions do
    // not refer to them.
    if (from22)
        views << b.templateView(QStringLiteral("qryVerleihStatusAudio_Ungrouped"))
              << b.templateView(QStringLiteral("qryVerleihHistorieAudio_Ungrouped"));
    views << b.templateView(QStringLiteral("qryVerleihStatusVideo"))
          << b.templateView(QStringLiteral("qryVerleihHistorieVideo"));
    if (from23)
        views << b.templateView(QStringLiteral("qryVerleihStatusDVDArchiv"))
              << b.templateView(QStringLiteral("qryVerleihHistorieDVDArchiv"));
    // From 2.3 the template serves; before that the view must not mention the DVD archive views,
    // which are not made for such a version.
    views << (from23 ? b.templateView(QStringLiteral("qryVerleihStatus"))
                     : oldLendingUnion(language, false));
    views << (from23 ? b.templateView(QStringLiteral("qryVerleihHistorie"))
                     : oldLendingUnion(language, true));
    if (from24) {
        for (const char *v :
             {"AudioMain_Part1", "AudioMain", "VideoMain_Part1", "VideoMain", "DVDArchivMain"})
            views << b.templateView(QString::fromUtf8(v));
    } else {
        // The old Part1 views do not supply the lending dates or the trailer, so the same columns
        // are cut from the templates that read them. Left in, they would make AudioMain and
        // VideoMain fail as soon as they are queried.
        views << oldAudioMainPart1()
              << withoutColumns(b.templateView(QStringLiteral("AudioMain")),
                                QStringLiteral("AudioMain_Part1"),
                                {QStringLiteral("VerliehenAm"), QStringLiteral("VerliehenBis")})
              << oldVideoMainPart1()
              << withoutColumns(b.templateView(QStringLiteral("VideoMain")),
                                QStringLiteral("VideoMain_Part1"),
                                {QStringLiteral("VerliehenAm"), QStringLiteral("VerliehenBis"),
                                 QStringLiteral("Trailer")});
        if (from23)
            views << dvdArchivMainOf23(language);
    }
    // Taken from the template for each version, since no undo step changes what is built here for
    // covers.
    views << b.templateView(QStringLiteral("CoverMain"));
    for (const QString &v : views)
        b.exec(v);
}

// A few entries of every kind, as a user of that version would have them.
void insertMainRows(Builder &b, const QString &version)
{
    const bool from22 = !older(version, "2.2");
    const bool from23 = !older(version, "2.3");
    const bool from24 = !older(version, "2.4");
    // Makes a subquery that finds a key by its text, such as (SELECT ID FROM tblMedium WHERE
    // Medium = 'MP3'). Fixed numbers would not do, because the undo steps delete and insert rows
    // in these tables. A name that is not found gives NULL. The value is pasted in as it stands,
    // so it must not contain a single quote.
    auto key = [](const char *table, const char *column, const char *value) {
        return QStringLiteral("(SELECT ID FROM %1 WHERE %2 = '%3')")
            .arg(QString::fromUtf8(table), QString::fromUtf8(column), QString::fromUtf8(value));
    };
    // Persons, artists and albums are used below by number and not by name. The rows count on the
    // keys 1 and 2 in the order of insertion, so new entries belong at the end.
    for (const char *person : {"Anna Berg", "Ben Cramer"})
        b.exec(QStringLiteral("INSERT INTO tblLeiher (Person) VALUES (?)"),
               {QString::fromUtf8(person)});
    for (const char *artist : {"Die Ärzte", "Mara Ost"})
        b.exec(QStringLiteral("INSERT INTO tblInterpret (Interpret) VALUES (?)"),
               {QString::fromUtf8(artist)});
    for (const char *album : {"Geräusch", "Nordlicht"})
        b.exec(QStringLiteral("INSERT INTO tblAlbum (Album) VALUES (?)"),
               {QString::fromUtf8(album)});
    b.exec(QStringLiteral("INSERT INTO tblCover (Name, Front, FrontDateityp, FrontDateigrösse, "
                          "nCoverTyp, nCoverKategorie, Schreibgeschützt) VALUES (?, ?, 'png', "
                          "4.0, 1, 1, 0)"),
           {QStringLiteral("Geräusch – Cover"), QByteArray("\x89PNG", 4)});
    // CoverID 1 is the cover inserted just before, and so is nCover 1 of the first song.
    b.exec(QStringLiteral("INSERT INTO tblCD (CoverID, CD, Dateityp, Dateigrösse) VALUES (1, ?, "
                          "'jpg', 2.5)"),
           {QByteArray("\xff\xd8\xff\xe0", 4)});

    // The two arguments are subqueries and become part of the statement text; the other values are
    // bound. Each song must pass 16 values in the order of the question marks, and the fixed
    // values 2, NULL, 80 and 0 take none.
    const QString audio =
        QStringLiteral(
            "INSERT INTO tblAudioMain (Dateiname, Dateipfad, Dateigrösse, Liedtitel, Liedlänge, "
            "Kanäle, nVerliehen, Bewertung, IsCD, MediumName, nInterpret, nAlbum, nGenre, nJahr, "
            "nMedium, SongNr, Tonqualität, Bemerkung, Schreibgeschützt, ErfasstAm, EAN, nCover) "
            "VALUES (?, ?, ?, ?, ?, 2, ?, ?, ?, ?, ?, ?, %1, NULL, %2, ?, 80, ?, 0, ?, ?, ?)")
            .arg(key("tblAudioGenre", "AudioGenre", "Rock"), key("tblMedium", "Medium", "MP3"));
    // This song is lent to person 1 and matches the open audio loan further down.
    b.exec(audio, {"01 Zu spät.mp3", "/musik/ärzte/", 4200311, "Zu spät", 184, 1, 70, 0, "", 1, 1,
                   1, "Lieblingslied", "2006-03-01 20:15:00", QVariant(), 1});
    b.exec(audio, {"02 Westerland.mp3", "/musik/ärzte/", 3900000, "Westerland", 221, QVariant(), 90,
                   0, "", 1, 1, 2, QVariant(), "2006-03-01 20:15:07", QVariant(), QVariant()});
    // A CD without a file: name, path and size are NULL, and IsCD is -1, the value for true. The
    // apostrophe in the remark needs no doubling because it is bound and not written into the
    // statement.
    b.exec(audio,
           {QVariant(), QVariant(), QVariant(), "Nordwind", 301, QVariant(), 50, -1, "Nordlicht CD",
            2, 2, 1, "it's a CD", "2005-11-30 09:00:00", "4006381333931", QVariant()});

    // Films: a DVD, and the codec cases of step 2.4 / the media of 2.5.
    struct Film
    {
        const char *title;
        const char *medium;
        const char *codec;
        const char *region;
    };
    // The first film fits each version. The others depend on 2.4: before it they use the old codec
    // names that undoMainSteps() put back, from it on media such as HD DVD that an earlier version
    // lacks. Either branch leaves at least two films, which the actor link to film 2 below needs.
    QList<Film> films = {{"Stille Küste", "DVD", "DivX", "RC-2"}};
    if (!from24)
        films << Film{"Spur im Schnee", "Video-CD", "MPEG4 V1", "RC-2"}
              << Film{"Letzte Reise", "Super Video-CD", "MPEG4 V2", "RC-0"}
              << Film{"Ferne Insel", "AVI", "S-MPEG4 V3", "RC-2"}
              << Film{"Kalte Nacht", "DivX", "XviD", "RC-2"};
    else
        films << Film{"Goldene Stunde", "HD DVD", "VC-1", "RC-2"}
              << Film{"Kalte Nacht", "Blu-ray Disc", "H.264", "RC-1"};
    // Counts the films to give each its own values: film 1 gets 5460 seconds, rating 10, number
    // 101 and the date 2007-01-01. The dates put a 0 before n, so they are valid for up to nine
    // films.
    int n = 0;
    for (const Film &f : films) {
        ++n;
        // The arguments 1 and 6 add the Trailer column and its question mark together, so the
        // columns and values always match in number. Both stand last in their lists.
        QString sql =
            QStringLiteral(
                "INSERT INTO tblVideoMain (Filmtitel, Originaltitel, Filmlänge, Datenrate, "
                "nVerliehen, Filminhalt, Bewertung, Bemerkung, IsDVD, Bildqualität, Tonqualität, "
                "CDAnzahl, nMedium, nVideoCodec, nRCCode, nJahr, nFSK, FilmNr, Indiziert, "
                "Schreibgeschützt, ErfasstAm, DVDVÖ, nBesitzstatus%1) VALUES (?, ?, ?, ?, ?, ?, ?, "
                "?, "
                "?, 70, 60, 1, %2, %3, %4, NULL, %5, ?, 0, 0, ?, ?, 1%6)")
                .arg(from24 ? QStringLiteral(", Trailer") : QString(),
                     key("tblMedium", "Medium", f.medium), key("tblVideoCodec", "Codec", f.codec),
                     key("tblRCCode", "RCCode", f.region), key("tblFSK", "FSK", "FSK-12"),
                     from24 ? QStringLiteral(", ?") : QString());
        QVariantList values = {QString::fromUtf8(f.title),
                               QStringLiteral("Original %1").arg(n),
                               5400 + n * 60,
                               4500,
                               n == 1 ? QVariant(2) : QVariant(),
                               QStringLiteral("„Inhalt“ %1\r\nZeile zwei").arg(n),
                               n * 10,
                               QVariant(),
                               n == 1 ? -1 : 0,
                               100 + n,
                               QStringLiteral("2007-0%1-01 00:00:00").arg(n),
                               QStringLiteral("2004-12-0%1 00:00:00").arg(n)};
        // Has to be appended after the other 12 values, because its question mark is the last one.
        if (from24)
            values << QStringLiteral("https://example.org/trailer/%1").arg(n);
        b.exec(sql, values);
    }
    // Refers to film 1 by number, which relies on the films getting their keys in the order of the
    // loop.
    b.exec(QStringLiteral("INSERT INTO tblVideoBildformat (IDVideo, IDBildformat) VALUES (1, 2)"));
    b.exec(QStringLiteral("INSERT INTO tblVideoSchauspieler (IDVideo, IDSchauspieler) VALUES (2, "
                          "1)"));

    // Zurück 0 marks this loan as open, so it belongs to the status views; the next one has -1 and
    // belongs to the history.
    b.exec(QStringLiteral("INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Von, Bis, "
                          "Zurück, Bemerkung) VALUES (1, 1, 'Audio', '2007-02-01 00:00:00', "
                          "'2007-03-01 00:00:00', 0, NULL)"));
    b.exec(QStringLiteral("INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Von, Bis, "
                          "Zurück, Bemerkung) VALUES (2, 1, 'Video', '2006-05-01 00:00:00', "
                          "'2006-05-10 00:00:00', -1, 'pünktlich zurück')"));
    // The doubled quotes stand for single ones inside the literal, so the stored filter reads
    // Genre = 'Rock'.
    b.exec(QStringLiteral("INSERT INTO tblTreeMedien (NodeName, NodeFilter, NodeIcon, "
                          "NodeFilterInXML) VALUES ('Audio.Global.Rock', 'Genre = ''Rock''', "
                          "'GlobalFilter_01', '<?xml version=\"1.0\"?><Filter/>')"));
    // The table is dropped for versions before 2.2, and an insert would then stop the whole build.
    if (from22)
        b.exec(QStringLiteral("INSERT INTO [tblNummernBlöcke] (Name, Startnummer, Endnummer, "
                              "Modul) VALUES ('Regal A', 1, 500, 1)"));
    if (from23) {
        b.exec(QStringLiteral("INSERT INTO tblDVDArchivStandort (Standort) VALUES ('Wohnzimmer')"));
        // As with the films, column and question mark for Medium are added together from 2.4 on.
        // The ID is given explicitly, so the loan below can name disc 4711, and the keys are
        // neither small nor in rising order (4711, then 815).
        const QString dvd =
            QStringLiteral(
                "INSERT INTO tblDVDArchivMain (ID, Titel, FSK, Länge, Regionalcode, FilmNr, "
                "Bewertung, ErfasstAm, nStandort, nBesitzstatus, nVerliehen%1) VALUES (?, ?, ?, ?, "
                "?, ?, ?, ?, ?, 1, ?%2)")
                .arg(from24 ? QStringLiteral(", Medium") : QString(),
                     from24 ? QStringLiteral(", ?") : QString());
        QVariantList first = {4711, "Dunkle Stadt",        "6", 98, "2", 12,
                              80,   "2007-06-01 12:00:00", 1,   1};
        QVariantList second = {815,        "Wilde Flut",          "16",       121,       "2", 13,
                               QVariant(), "2007-06-02 12:00:00", QVariant(), QVariant()};
        if (from24) {
            first << QStringLiteral("Blu-ray Disc");
            second << QStringLiteral("HD DVD");
        }
        b.exec(dvd, first);
        b.exec(dvd, second);
        // A loan with no end date: Bis is NULL, and Zurück 0 leaves it open.
        b.exec(QStringLiteral("INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Von, "
                              "Bis, Zurück) VALUES (1, 4711, 'DVD-Archiv', '2007-07-01 "
                              "00:00:00', NULL, 0)"));
    }
}

bool buildMain(QSqlDatabase &db, const QString &version, Language language, QString &why)
{
    ErrPair err;
    if (!Schema::createMainCatalogue(db, language, err)) {
        why = err.strErrDescr;
        return false;
    }
    Builder b(db);
    // From here the order is fixed. Views and triggers go before the columns they use, the
    // triggers return once the columns are settled, and the sample rows come after that, so they
    // are inserted with the triggers in place. A failure in any step makes the remaining ones do
    // nothing.
    b.dropViewsAndTriggers();
    undoMainSteps(b, version);
    b.restoreTriggers();
    createMainViews(b, version, language);
    insertMainRows(b, version);
    b.setVersion(version);
    // Empty on success, otherwise the first failed statement with its message. The caller gets
    // both results, so they have to be taken after the last step.
    why = b.error();
    return b.ok();
}

// ------------------------------------------------------------- user settings

QString oldArchivStatement(Language language, bool myDvds)
{
    // The select statement kept in the tree node before 2.4, with the column names in the wanted
    // language. For MyDVDs, FilmNr comes right after ID and Verliehen at the end; the other
    // columns are the same for both nodes.
    QStringList columns = {QStringLiteral("ID")};
    QStringList natives = {"Filmtitel", "Originaltitel", "Filmlänge", "Genre",
                           "Jahr",      "Land",          "DVDVö"};
    if (myDvds) {
        natives.prepend(QStringLiteral("FilmNr"));
        natives << QStringLiteral("Verliehen");
    }
    for (const QString &c : natives)
        columns << Schema::displayName(language, c);
    return QStringLiteral("SELECT %1 FROM DVDArchivMain ORDER BY %2")
        .arg(columns.join(QStringLiteral(", ")),
             Schema::displayName(language, QStringLiteral("Filmtitel")));
}

void undoUserSteps(Builder &b, const QString &version, Language language)
{
    // Gives a column name as it is displayed in the language. The same language must have been
    // used to create the tables, or the deletions below would match no rows.
    auto shown = [language](const char *name) {
        return Schema::displayName(language, QString::fromUtf8(name));
    };
    if (older(version, "2.5")) {
        // From here on the untranslated column name is gone from the three tables, so the blocks
        // below have to find their rows by the displayed name in SpalteShow.
        for (const char *t : {"tblAudioCols", "tblVideoCols", "tblDVDArchivCols"})
            b.dropColumns(QString::fromUtf8(t), {QStringLiteral("NativeColName")});
        b.dropColumns(QStringLiteral("tblVersion"), {QStringLiteral("Language")});
    }
    if (older(version, "2.4")) {
        b.dropColumns(QStringLiteral("tblUserSettings"), {QStringLiteral("AudioOutputCDList")});
        b.exec(QStringLiteral("DELETE FROM tblAudioCols WHERE SpalteShow IN (?, ?)"),
               {shown("VerliehenAm"), shown("VerliehenBis")});
        b.exec(QStringLiteral("DELETE FROM tblVideoCols WHERE SpalteShow IN (?, ?, ?)"),
               {shown("VerliehenAm"), shown("VerliehenBis"), shown("Trailer")});
        b.exec(QStringLiteral("DELETE FROM tblDVDArchivCols WHERE SpalteShow IN (?, ?, ?, ?)"),
               {shown("VerliehenAm"), shown("VerliehenBis"), shown("Trailer"), shown("Medium")});
        // Both nodes get the old statement. Before 2.3 the MyDVDs node is deleted again further
        // down, so its update then has no lasting effect.
        b.exec(QStringLiteral("UPDATE tblTreeMedien SET NodeFilter = ? WHERE NodeName = "
                              "'DVDArchiv'"),
               {oldArchivStatement(language, false)});
        b.exec(QStringLiteral("UPDATE tblTreeMedien SET NodeFilter = ? WHERE NodeName = "
                              "'DVDArchiv.MyDVDs'"),
               {oldArchivStatement(language, true)});
    }
    if (older(version, "2.3")) {
        b.dropColumns(QStringLiteral("tblUserSettings"),
                      {"NewTippsDVDArchivShow", "NewDVDArchivAutoCreateCover",
                       "ExportHTMLTemplateDVDArchiv", "PrintLLTemplateDVDArchiv",
                       "DVDArchivOutputTimeFormat", "SortColDVDArchivExport",
                       "SortColDVDArchivPrint"});
        // The rows must go before the columns, because the condition needs IsExtendedCol, which
        // the next statement drops.
        b.exec(QStringLiteral("DELETE FROM tblDVDArchivCols WHERE IsExtendedCol = -1"));
        b.dropColumns(QStringLiteral("tblDVDArchivCols"),
                      {"ExportOrder", "IsExportCol", "PrintOrder", "IsPrintCol", "IsExtendedCol"});
        b.exec(QStringLiteral("DELETE FROM tblTreeMedien WHERE NodeName = 'DVDArchiv.MyDVDs'"));
    }
    if (older(version, "2.2")) {
        b.dropColumns(QStringLiteral("tblUserSettings"),
                      {"NeuVideoDiscInsertInfoShow", "AudioOutputDigitalTracksCDList",
                       "AudioOutputMinDigitalTracksPerAlbum", "AudioModuleIsActive",
                       "VideoModuleIsActive", "CoverModuleIsActive", "AutoFilterAudioLimit",
                       "AutoFilterVideoLimit", "AutoFilterDVDArchivLimit", "AutoCreateCDNumbers",
                       "AutoCreateDVDArchivNumbers", "AutoCreateCDNumbersFromBlocks",
                       "AutoCreateDVDNumbersFromBlocks", "AutoCreateDVDArchivNumbersFromBlocks",
                       "DVDArchivManagesDVDModule", "AudioOutputTimeFormat",
                       "VideoOutputTimeFormat"});
        // Before 2.2 there was one time format for printing and one for export; the
        // AudioOutputTimeFormat and VideoOutputTimeFormat dropped above came in their place.
        // insertUserRows() fills whichever pair exists.
        b.exec(QStringLiteral("ALTER TABLE tblUserSettings ADD COLUMN [PrintTimeFormat] INTEGER"));
        b.exec(QStringLiteral("ALTER TABLE tblUserSettings ADD COLUMN [ExportTimeFormat] INTEGER"));
        b.exec(QStringLiteral("DROP TABLE tblPlayerSettings"));
        // Puts two retired servers back into the list. retiredCddbServers has to hold at least two
        // entries for this.
        b.exec(QStringLiteral("INSERT INTO tblCDDBServer ([CDDB-Server], [CDDB-Server-Position]) "
                              "VALUES (?, '(random)')"),
               {retiredCddbServers.at(0)});
        b.exec(QStringLiteral("INSERT INTO tblCDDBServer ([CDDB-Server], [CDDB-Server-Position]) "
                              "VALUES (?, '(San Jose, California, USA)')"),
               {retiredCddbServers.at(1)});
    }
}

void insertUserRows(Builder &b, const QString &version)
{
    const bool from22 = !older(version, "2.2");
    // The row gets ID 1, which the updates below address. Only columns that exist in each
    // supported layout are named here; the ones that depend on the version follow separately.
    b.exec(QStringLiteral("INSERT INTO tblUserSettings (ID, FullName, NickName, CDROMLetter, "
                          "AutoImportSetting, FuzzyMatchEnabled, AutoTagWrite, CD1PosX, "
                          "BrenvikSettings, StartupModule, DVDArchivDBPath, DVDArchivIsActive) "
                          "VALUES (1, 'Jörg Ämmer', 'jö', '/dev/sr0', 2, -1, 0, 12.5, -1, 3, "
                          "'/daten/DVD-Archiv.db', -1)"));
    if (from22) {
        // These columns and tblPlayerSettings are missing before 2.2, where the other branch sets
        // the two older format columns instead. Both use the values 2 and 1.
        b.exec(QStringLiteral("UPDATE tblUserSettings SET AudioOutputTimeFormat = 2, "
                              "VideoOutputTimeFormat = 1, AutoFilterAudioLimit = 250 WHERE ID = "
                              "1"));
        b.exec(QStringLiteral("INSERT INTO tblPlayerSettings (VolumeName, PlayerName, "
                              "SupportedFormats, AutoCreateAlbumFolder, UseStartFolder, "
                              "StartFolderName, IsAudioPlayer) VALUES ('STICK', 'Taschenspieler', "
                              "'MP3;OGG', -1, 0, NULL, -1)"));
    } else {
        b.exec(QStringLiteral("UPDATE tblUserSettings SET PrintTimeFormat = 2, ExportTimeFormat = "
                              "1 WHERE ID = 1"));
    }
    // An update and not an insert, so it relies on createUserSettings() having made the row with
    // ID 1.
    b.exec(QStringLiteral("UPDATE tblBackupSettings SET BackupVerzeichnis = '/sicherung', "
                          "Intervall = 7, BackupMax = 3 WHERE ID = 1"));
    b.exec(QStringLiteral("UPDATE tblAudioCols SET Spaltenbreite = 3333 WHERE Reihenfolge = 1 "
                          "AND IsVisible = -1"));
    b.exec(QStringLiteral("INSERT INTO tblTreeMedien (NodeName, NodeFilter, NodeIcon, "
                          "NodeFilterInXML) VALUES ('Audio.User.Meine Lieblinge', 'Bewertung >= "
                          "80', 'UserFilter_03', '<?xml version=\"1.0\"?><Filter/>')"));
}

bool buildUser(QSqlDatabase &db, const QString &version, Language language, QString &why)
{
    ErrPair err;
    if (!Schema::createUserSettings(db, language, err)) {
        why = err.strErrDescr;
        return false;
    }
    Builder b(db);
    b.dropViewsAndTriggers();
    // Unlike the main catalogue, this undo needs the language, because displayed column names are
    // stored as data in the settings.
    undoUserSteps(b, version, language);
    b.restoreTriggers();
    insertUserRows(b, version);
    b.setVersion(version);
    why = b.error();
    return b.ok();
}

// -------------------------------------------------------------- DVD archive

bool buildArchiv(QSqlDatabase &db, const QString &version, Language language, QString &why)
{
    // Follows the same pattern as the other two builds, but keeps the undo steps and the rows in
    // one function because there are few of them.
    ErrPair err;
    if (!Schema::createDVDArchiv(db, language, err)) {
        why = err.strErrDescr;
        return false;
    }
    Builder b(db);
    b.dropViewsAndTriggers();
    const bool from24 = !older(version, "2.4");
    if (older(version, "2.5"))
        b.dropColumns(QStringLiteral("tblVersion"), {QStringLiteral("Language")});
    if (!from24) {
        // SQLite refuses to drop a column that is still indexed, so the index on Medium has to go
        // first.
        b.exec(QStringLiteral("DROP INDEX tblDVDArchivMain_Medium"));
        b.dropColumns(QStringLiteral("tblDVDArchivMain"), {QStringLiteral("Medium")});
        // The HD updates' row came with step 2.4; before it the key counter
        // stood at the one row of the DVD updates.
        b.exec(QStringLiteral("DELETE FROM tblUpdateVersion WHERE LastUpdateVersion = '20061120'"));
        // Deleting a row does not lower the AUTOINCREMENT counter in sqlite_sequence. Set back to
        // 1, it gives the next row the key 2.
        b.exec(
            QStringLiteral("UPDATE sqlite_sequence SET seq = 1 WHERE name = 'tblUpdateVersion'"));
    }
    if (older(version, "2.1"))
        b.exec(QStringLiteral("DROP TABLE qryDVDArchivSuchdaten"));
    b.restoreTriggers();
    // These four views are taken over unchanged for each version; dropViewsAndTriggers() saved
    // their texts.
    for (const char *v : {"qryFSKList", "qryGenreList", "qryJahrList", "qrySchauspielerList"})
        b.exec(b.templateView(QString::fromUtf8(v)));
    // The Medium column no longer exists before 2.4, so its item is cut from the select list;
    // otherwise the view would name a missing column.
    b.exec(from24 ? b.templateView(QStringLiteral("DVDArchivMain"))
                  : withoutColumns(b.templateView(QStringLiteral("DVDArchivMain")),
                                   QStringLiteral("tblDVDArchivMain"), {QStringLiteral("Medium")}));

    // Takes 14 values, or 15 with Medium, whose column and question mark are added together. The
    // fixed 0 is for Indiziert and uses no value.
    const QString disc = QStringLiteral("INSERT INTO tblDVDArchivMain (ID, Titel, Originaltitel, "
                                        "FSK, Länge, Regie, Genre, Jahr, "
                                        "EAN, DVDVö, Regionalcode, DVDTyp, Indiziert, MultiBox, "
                                        "Cover%1) VALUES (?, ?, ?, ?, ?, "
                                        "?, ?, ?, ?, ?, ?, ?, 0, ?, ?%2)")
                             .arg(from24 ? QStringLiteral(", Medium") : QString(),
                                  from24 ? QStringLiteral(", ?") : QString());
    // The first disc has all fields filled, the other two leave different ones NULL, among them
    // director, EAN, release date and cover. The second is a MultiBox, marked with -1.
    QList<QVariantList> discs = {
        {1, "Dunkle Stadt", "Dark City", "6", 98, "Ada Holm", "Krimi", 1998, "4006680012345",
         "2001-05-01 00:00:00", "2", "DVD-9", 0, QByteArray("\x89PNG", 4)},
        {2, "Wilde Flut", QVariant(), "16", 121, "Kurt Lind", "Drama", 2004, QVariant(),
         "2006-10-01 00:00:00", "2", "DVD-5", -1, QVariant()},
        {3, "Stille Stunde", "Silent Hour", "o. A.", 90, QVariant(), "Animation", 2002, QVariant(),
         QVariant(), "2", "DVD-5", 0, QVariant()}};
    // Matched to the discs by index: disc 1 is HD DVD, 2 is Blu-ray Disc and 3 is DVD. A further
    // disc needs an entry here too, or at(i) runs past the end from 2.4 on.
    const QStringList media = {QStringLiteral("HD DVD"), QStringLiteral("Blu-ray Disc"),
                               QStringLiteral("DVD")};
    for (int i = 0; i < discs.size(); ++i) {
        QVariantList values = discs.at(i);
        if (from24)
            values << media.at(i);
        b.exec(disc, values);
    }
    b.setVersion(version);
    why = b.error();
    return b.ok();
}

// Shared frame of the three public functions: Schema::makeDatabaseFile() supplies the connection
// for the path, and build fills it. The build functions report a plain text, while that call
// expects an ErrPair, so the text is carried over in between.
bool make(const QString &path, QString *why,
          const std::function<bool(QSqlDatabase &, QString &)> &build)
{
    ErrPair err;
    QString text;
    const bool ok = Schema::makeDatabaseFile(
        path,
        [&](QSqlDatabase &db, ErrPair &e) {
            if (build(db, text))
                return true;
            // The number only marks the failure; the cause is in the text.
            e.lngErrNo = -1;
            e.strErrDescr = text;
            return false;
        },
        err);
    // why may be null when the caller does not need the reason. On success it is left untouched,
    // so it can still hold an earlier text.
    if (!ok && why)
        *why = err.strErrDescr;
    return ok;
}

} // namespace

// Creates the file at path as a main catalogue of the given version. The result is false if the
// schema, an undo step or a sample row fails, and why then receives the message.
bool makeMainCatalogue(const QString &path, const QString &version, Schema::Language language,
                       QString *why)
{
    return make(path, why, [&](QSqlDatabase &db, QString &text) {
        return buildMain(db, version, language, text);
    });
}

// Same contract as makeMainCatalogue(). The language also decides which displayed column names the
// rows contain, so a test should expect them in that language.
bool makeUserSettings(const QString &path, const QString &version, Schema::Language language,
                      QString *why)
{
    return make(path, why, [&](QSqlDatabase &db, QString &text) {
        return buildUser(db, version, language, text);
    });
}

// Same contract as makeMainCatalogue(), for the separate DVD archive database with its three
// sample discs. The lambda captures by reference, which works because make() has finished with it
// before this function returns.
bool makeDVDArchiv(const QString &path, const QString &version, Schema::Language language,
                   QString *why)
{
    return make(path, why, [&](QSqlDatabase &db, QString &text) {
        return buildArchiv(db, version, language, text);
    });
}

} // namespace MigrationFixtures
