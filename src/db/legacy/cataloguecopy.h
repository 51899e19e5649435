#pragma once

#include "db/legacy/conversionreport.h"
#include "db/legacy/legacyschema.h"
#include "errlog/krondel.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

// The table copies that fill a new catalogue of version 2.0 from an old
// catalogue of version 1.1: covers and disc images with their keys, the
// lookup lists under new keys, and the audio and video entries with every
// reference carried over by its text (old key -> old text -> new key).
//
// conOld is only read. conNew is written with prepared statements; the
// caller holds it in one transaction. Each copy returns false with the
// error pair filled (" (Modul DBMigrator - Function <copy>)") when a failure
// stopped it; what it could not take over without stopping (a row the new
// catalogue refuses, a reference to a value the new catalogue lacks, a text
// longer than its new column, which is cut to it) goes to the report.
class CatalogueCopy
{
public:
    CatalogueCopy(const QSqlDatabase &conOld, const QSqlDatabase &conNew, ConversionReport &report,
                  const QDate &today = QDate::currentDate());
    CatalogueCopy(const CatalogueCopy &) = delete;
    CatalogueCopy &operator=(const CatalogueCopy &) = delete;

    // Every cover with its key, pictures, types and sizes; a category of 5
    // or none leaves the new table's default.
    bool tblCoverCopy(ErrPair &err);
    // Every disc image with its key and its cover's key.
    bool tblCDCopy(ErrPair &err);
    // Appends every value of one old lookup list to the new list (new keys;
    // the new list's own rows stay). Frame rates take a decimal comma.
    bool nTableCopy(const QString &strSourceTable, const QString &strTargetTable,
                    const QString &strSourceCol, const QString &strTargetCol, ErrPair &err);
    // Every audio entry: re-keyed lookups, kept fixed keys, completed CD
    // tracks, the conversion date and the borrower with an open lending.
    bool tblAudioMainCopy(ErrPair &err);
    // Every film: as the audio entries, plus its location, its codec keys
    // that keep their meaning, ownership, and its nine link lists.
    bool tblVideoMainCopy(ErrPair &err);

    // The text of an old lookup value by its key (keyColumn is "ID", or
    // "GenreCode" for the audio genres); null when the key is null, the row
    // is missing or its value is empty. "Psychadelic" reads "Psychedelic".
    QVariant LoadSelectionValueByID(const QString &table, const QString &valueColumn,
                                    const QString &keyColumn, const QVariant &key);
    // The key of a value in a new lookup list, letter case ignored, the
    // lowest key when several rows hold it; null when none does.
    QVariant LoadSelectionIDByValue(const QString &table, const QString &valueColumn,
                                    const QVariant &value);

    // The highest key of a new entry table before the copies ("0" when
    // empty): the rows above it are the converted ones.
    qint64 maxKey(const QString &table);

private:
    struct Rekey
    {
        const char *column; // entry column
        const char *table;  // lookup list (old and new)
        const char *value;  // its value column
        const char *oldKey; // the old list's key column
        bool decimalComma;  // frame rates
    };
    struct Resolved
    {
        QVariant key;
        QString lost; // why the reference could not be carried over
    };

    // Re-keys one reference of an old row; a lost one is reported.
    QVariant rekey(const Rekey &r, const QVariant &oldKey, const QString &entryTable,
                   const QVariant &entryId);
    // A fixed key that the new list must hold (codecs, media, covers ...).
    QVariant keepKey(const QString &table, const QVariant &oldKey, const QString &entryTable,
                     const QVariant &entryId, const QString &column);
    // The text cut to the new column's declared length; a cut is reported.
    QVariant fit(const QString &table, const QString &column, const QVariant &value,
                 const QString &entryTable, const QVariant &entryId);
    // The key of a value in a new list, added when the list lacks it.
    QVariant ensureValue(const QString &table, const QString &column, const QVariant &value,
                         ErrPair &err, const QString &procedure);
    // The borrower's key (the name added once) and the open lending row.
    QVariant borrowerKey(const QVariant &verliehen, const QString &entryTable,
                         const QVariant &entryId, ErrPair &err, const QString &procedure);
    bool addLending(const QVariant &borrower, const QVariant &newId, const QString &category,
                    ErrPair &err, const QString &procedure);
    // Copies the links of one many-valued field for every copied film.
    bool LoadAndUpdatemTableSelection(const QString &linkTable, const QString &linkColumn,
                                      const QString &valueTable, const QString &valueColumn,
                                      const QHash<qint64, qint64> &films, ErrPair &err);

    // Every name must be in the schema before it goes into a statement.
    bool checkColumns(LegacySchema &schema, const QString &which, const QString &table,
                      const QStringList &columns, ErrPair &err, const QString &procedure);
    bool checkOld(const QString &table, const QStringList &columns, ErrPair &err,
                  const QString &procedure);
    bool checkNew(const QString &table, const QStringList &columns, ErrPair &err,
                  const QString &procedure);
    QHash<QString, qint64> &newIndex(const QString &table, const QString &valueColumn);
    void remember(const QString &table, const QString &valueColumn, const QVariant &value,
                  qint64 key);
    QString todayText() const;
    void pump(int &counter);

    QSqlDatabase m_old;
    QSqlDatabase m_new;
    ConversionReport &m_report;
    QDate m_today;
    LegacySchema m_oldSchema;
    LegacySchema m_newSchema;
    // old list "table|valueColumn|keyColumn" -> old key text -> value text
    QHash<QString, QHash<QString, QVariant>> m_oldValues;
    // new list "table|valueColumn" -> folded value -> lowest key
    QHash<QString, QHash<QString, qint64>> m_newValues;
    // rekey cache: "table|column" -> old key text -> result
    QHash<QString, QHash<QString, Resolved>> m_resolved;
    // keys each fixed list of the new catalogue holds
    QHash<QString, QSet<qint64>> m_newKeys;
    // declared text lengths of the new columns, "table|column"
    QHash<QString, int> m_widths;
    // the insert of a lending row, prepared once
    std::unique_ptr<QSqlQuery> m_lending;
};
