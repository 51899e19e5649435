/*
 * Copies an old catalogue into a new one, table by table. Each copy checks the columns on both
 * sides, prepares its insert, streams the old rows, cuts texts to the new widths and binds the
 * values by position. List keys can change between the files, so many references find their new
 * key through the list's text; lists and covers must therefore be copied before audio and film
 * entries. Look-ups are cached on first use and remember() adds new rows to them. A refused list,
 * entry or link row is reported and skipped; other failures fill err and end the copy.
 */
#include "db/legacy/cataloguecopy.h"

#include "common/textcut.h"

#include "db/dberror.h"
#include "db/legacy/legacytext.h"
#include "platform/services.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace {

// Window events run every so many rows, so the busy window stays drawn
// without slowing a copy of a large catalogue.
constexpr int PumpEvery = 32;

// LoadSelectionValueByID() and LoadAndUpdatemTableSelection() both turn this spelling into
// "Psychedelic" before they look in a new list. The two must agree, or the same genre would be
// found for one kind of reference and lost for the other.
const QString Psychadelic = QStringLiteral("Psychadelic");

// Caches use the text form of a key, so that an integer 7 in one table and a text "7" in another
// meet in the same entry.
QString keyText(const QVariant &key)
{
    return key.toString();
}

// A key read from a file: integers may come back as text or real.
std::optional<qint64> toKey(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 key = value.toLongLong(&ok);
    if (ok)
        return key;
    // A text such as "12.0" fails the integer reading but is whole as a real, which gives 12; the
    // text "12.5" gives no key.
    const double d = value.toDouble(&ok);
    if (ok && d == double(qint64(d)))
        return qint64(d);
    return std::nullopt;
}

// Anything but zero is true, so -1 and 1 both count; null and text that is no number are false.
bool isTrue(const QVariant &value)
{
    return !value.isNull() && value.toLongLong() != 0;
}

// A failed statement: the number the program reacts to and the engine's text.
void fromQuery(ErrPair &err, const QSqlQuery &q, const QString &procedure)
{
    // Has to run before the query is used again, since lastError() speaks of the latest statement
    // only.
    failWith(err, DbError::fromSqlError(q.lastError()), q.lastError().databaseText(), procedure);
}

// A prepared statement on the new file.
bool prepare(QSqlQuery &q, const QString &sql, ErrPair &err, const QString &procedure)
{
    // On failure err is already filled, so callers just return.
    if (q.prepare(sql))
        return true;
    fromQuery(err, q, procedure);
    return false;
}

// Binds by position, so values must hold one entry per placeholder, in the order of the columns
// given to insertStatement(). Nothing here compares the two lists; a shift by one would write
// values into the wrong columns.
bool run(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    return q.exec();
}

QString insertStatement(const QString &table, const QStringList &columns)
{
    QStringList names;
    for (const QString &c : columns)
        names << sqlName(c);
    // The three texts go in with one arg() call, so a "%1" inside a column name is not taken for a
    // placeholder. Two columns give "VALUES (?, ?)".
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(sqlName(table), names.join(QStringLiteral(", ")),
             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

// Reads the old rows of a table, whole, in their order.
class OldRows
{
public:
    OldRows(const QSqlDatabase &db, const QString &table) : m_query(db)
    {
        // Forward-only reading spares Qt from keeping rows already passed, which matters for
        // tables that hold whole images.
        m_query.setForwardOnly(true);
        // Rows come in rowid order, so the table must have a rowid. If the statement fails, ok()
        // is false and the caller takes the error from query().
        m_ok = m_query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(sqlName(table)));
        if (m_ok) {
            const QSqlRecord r = m_query.record();
            for (int i = 0; i < r.count(); ++i) {
                m_exact.insert(r.fieldName(i), i);
                // SQLite ignores case in ASCII letters only, while toLower() also folds umlauts,
                // so "DATEIGRÖSSE" is found for "Dateigrösse". Should two names differ in case
                // alone, this index keeps the later one and the exact index tells them apart.
                m_index.insert(r.fieldName(i).toLower(), i);
            }
        }
    }
    bool ok() const { return m_ok; }
    const QSqlQuery &query() const { return m_query; }
    bool next() { return m_query.next(); }
    // Columns are found by name as the file spells it, or ignoring case.
    QVariant value(const QString &column) const
    {
        const auto it = m_exact.constFind(column);
        // An unknown column gives index -1 and so an invalid value that reads as null. The copies
        // call checkOld() first, so that a missing column is an error and not a run of silent
        // nulls.
        return m_query.value(it != m_exact.cend() ? *it : m_index.value(column.toLower(), -1));
    }

private:
    QSqlQuery m_query;
    QHash<QString, int> m_exact;
    QHash<QString, int> m_index;
    bool m_ok = false;
};

} // namespace

// No rows are read here; the look-up caches fill when a table is first asked for. The copies below
// begin and end no transaction, so after a false result the rows inserted before it are the
// caller's to undo.
CatalogueCopy::CatalogueCopy(const QSqlDatabase &conOld, const QSqlDatabase &conNew,
                             ConversionReport &report, const QDate &today)
    : m_old(conOld), m_new(conNew), m_report(report), m_today(today), m_oldSchema(conOld),
      m_newSchema(conNew)
{
}

// The date is the one given to the constructor, so a copy that runs past midnight still stamps its
// rows alike, in the form "2001-05-09 00:00:00".
QString CatalogueCopy::todayText() const
{
    return m_today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// The counter belongs to the caller, so each copy counts from zero and lets events run after its
// 32nd, 64th, 96th row. Event handlers can therefore run between two rows.
void CatalogueCopy::pump(int &counter)
{
    if (++counter % PumpEvery == 0)
        Services::events().processEvents();
}

// Run before anything is prepared, so that a file of the wrong shape gives a message naming the
// spot, such as "The old catalogue has no column tblCD.CDID". It stops at the first thing missing
// and asks for the table first.
bool CatalogueCopy::checkColumns(LegacySchema &schema, const QString &which,
                                 const QString &table, const QStringList &columns, ErrPair &err,
                                 const QString &procedure)
{
    if (!schema.hasTable(table)) {
        failWith(err, DbError::TableNotFound,
                 QStringLiteral("The %1 catalogue has no table ").arg(which) + table, procedure);
        return false;
    }
    for (const QString &c : columns) {
        if (!schema.hasColumn(table, c)) {
            failWith(err, DbError::MissingParameter,
                     QStringLiteral("The %1 catalogue has no column ").arg(which) + table +
                         QLatin1Char('.') + c,
                     procedure);
            return false;
        }
    }
    return true;
}

bool CatalogueCopy::checkOld(const QString &table, const QStringList &columns, ErrPair &err,
                             const QString &procedure)
{
    return checkColumns(m_oldSchema, QStringLiteral("old"), table, columns, err, procedure);
}

bool CatalogueCopy::checkNew(const QString &table, const QStringList &columns, ErrPair &err,
                             const QString &procedure)
{
    return checkColumns(m_newSchema, QStringLiteral("new"), table, columns, err, procedure);
}

// MAX() over an empty table is null, which IFNULL turns into 0. A failed statement gives 0 as
// well, so 0 does not prove that the table is empty.
qint64 CatalogueCopy::maxKey(const QString &table)
{
    QSqlQuery q(m_new);
    if (q.exec(QStringLiteral("SELECT IFNULL(MAX(ID), 0) FROM %1").arg(sqlName(table))) && q.next())
        return q.value(0).toLongLong();
    return 0;
}

// Cuts a text to the width of its new column and reports the cut against the old entry. Numbers,
// images and other values that are not strings pass unchanged.
QVariant CatalogueCopy::fit(const QString &table, const QString &column, const QVariant &value,
                            const QString &entryTable, const QVariant &entryId)
{
    if (value.typeId() != QMetaType::QString)
        return value;
    // The width is asked for once per column and then kept, as this runs for each value of each
    // row.
    const QString id = table + QLatin1Char('|') + column;
    auto known = m_widths.constFind(id);
    if (known == m_widths.cend())
        known = m_widths.insert(id, m_newSchema.textWidth(table, column));
    const int width = *known;
    const QString text = value.toString();
    // A width of zero or less means no limit. Sizes are counted in UTF-16 units, as
    // QString::size() gives them.
    if (width <= 0 || text.size() <= width)
        return value;
    // An empty entryTable asks for a silent cut. Look-ups use that to give a text the same length
    // as the one stored in the new list, where the cut was already reported when the list was
    // copied.
    if (!entryTable.isEmpty())
        m_report.add(ConversionReport::Kind::TextCut, entryTable, entryId,
                     column + QStringLiteral(" (") + QString::number(text.size()) +
                         QStringLiteral(" > ") + QString::number(width) + QStringLiteral("): ") +
                         text.left(60));
    return TextCut::left(text, width);
}

// ------------------------------------------------------------------ look-ups

QVariant CatalogueCopy::LoadSelectionValueByID(const QString &table, const QString &valueColumn,
                                               const QString &keyColumn, const QVariant &key)
{
    // Without a key there is nothing to look up, and the list is not loaded for it.
    if (key.isNull() || key.toString().isEmpty())
        return {};
    const QString id = table + QLatin1Char('|') + valueColumn + QLatin1Char('|') + keyColumn;
    auto it = m_oldValues.find(id);
    if (it == m_oldValues.end()) {
        // The whole list at once: far fewer values than entries.
        QHash<QString, QVariant> values;
        // If a column is missing or the statement fails, an empty list is cached, and each key
        // asked for later counts as unknown without another try.
        if (m_oldSchema.hasColumn(table, valueColumn) && m_oldSchema.hasColumn(table, keyColumn)) {
            QSqlQuery q(m_old);
            q.setForwardOnly(true);
            if (q.exec(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY rowid")
                           .arg(sqlName(keyColumn), sqlName(valueColumn), sqlName(table)))) {
                while (q.next()) {
                    // With duplicate keys the first row in rowid order wins. This can happen
                    // because the key column need not be the ID: genres are looked up by
                    // GenreCode.
                    const QString k = keyText(q.value(0));
                    if (!values.contains(k))
                        values.insert(k, q.value(1));
                }
            }
        }
        it = m_oldValues.insert(id, values);
    }
    // A missing row, a null and an empty text all give a null result here. rekey() looks into the
    // cached list itself to tell a missing row from an empty one.
    const auto found = it->constFind(keyText(key));
    if (found == it->cend() || found->isNull() || found->toString().isEmpty())
        return {};
    if (found->toString() == Psychadelic)
        return QStringLiteral("Psychedelic");
    return *found;
}

// Turns a new list round, from folded text to ID. The first use reads the whole table, and later
// inserts are added through remember(). Callers use the reference at once, because the next call
// may add another list to the same container.
QHash<QString, qint64> &CatalogueCopy::newIndex(const QString &table, const QString &valueColumn)
{
    const QString id = table.toLower() + QLatin1Char('|') + valueColumn.toLower();
    auto it = m_newValues.find(id);
    if (it == m_newValues.end()) {
        QHash<QString, qint64> index;
        if (m_newSchema.hasColumn(table, valueColumn)) {
            QSqlQuery q(m_new);
            q.setForwardOnly(true);
            if (q.exec(QStringLiteral("SELECT ID, %1 FROM %2 ORDER BY ID")
                           .arg(sqlName(valueColumn), sqlName(table)))) {
                while (q.next()) {
                    if (q.value(1).isNull())
                        continue;
                    // Rows come in ID order, so among texts that fold alike the lowest ID is the
                    // one found.
                    const QString k = LegacyText::foldKey(q.value(1).toString());
                    if (!index.contains(k))
                        index.insert(k, q.value(0).toLongLong());
                }
            }
        }
        it = m_newValues.insert(id, index);
    }
    return *it;
}

// Must follow an insert into a list that is looked up by text. Without it the cached index would
// miss the new row, and ensureValue() would insert the same text a second time.
void CatalogueCopy::remember(const QString &table, const QString &valueColumn,
                             const QVariant &value, qint64 key)
{
    if (value.isNull())
        return;
    QHash<QString, qint64> &index = newIndex(table, valueColumn);
    const QString k = LegacyText::foldKey(value.toString());
    // If the index was first loaded just above, it has already read the new row from the file. An
    // entry that is there stays, so the first key for a text remains the valid one.
    if (!index.contains(k))
        index.insert(k, key);
}

// Null means not found, and also that there was nothing to look for: an empty text is never
// searched, even if the list has an empty row.
QVariant CatalogueCopy::LoadSelectionIDByValue(const QString &table, const QString &valueColumn,
                                               const QVariant &value)
{
    if (value.isNull() || value.toString().isEmpty())
        return {};
    const QHash<QString, qint64> &index = newIndex(table, valueColumn);
    const auto it = index.constFind(LegacyText::foldKey(value.toString()));
    return it == index.cend() ? QVariant() : QVariant(*it);
}

QVariant CatalogueCopy::rekey(const Rekey &r, const QVariant &oldKey, const QString &entryTable,
                              const QVariant &entryId)
{
    // An entry without a reference stays without one and gives no report line.
    if (oldKey.isNull())
        return {};
    const QString table = QString::fromUtf8(r.table);
    const QString value = QString::fromUtf8(r.value);
    // Results are kept per entry table and column, as one column refers to one list. With old key
    // 7 standing for "1999" and "1999" having the new ID 3, the first entry does both look-ups and
    // later ones get 3 straight away.
    const QString cacheId = entryTable + QLatin1Char('|') + QString::fromUtf8(r.column);
    QHash<QString, Resolved> &cache = m_resolved[cacheId];
    auto it = cache.constFind(keyText(oldKey));
    if (it == cache.cend()) {
        Resolved res;
        const QVariant oldText =
            LoadSelectionValueByID(table, value, QString::fromUtf8(r.oldKey), oldKey);
        if (oldText.isNull()) {
            // An empty value is no value; a missing row is a lost reference.
            const QHash<QString, QVariant> &old =
                m_oldValues[table + QLatin1Char('|') + value + QLatin1Char('|') +
                            QString::fromUtf8(r.oldKey)];
            if (!old.contains(keyText(oldKey)))
                res.lost = table + QStringLiteral(": key ") + keyText(oldKey) +
                           QStringLiteral(" not in the old list");
        } else {
            QVariant text = oldText;
            // Has to match nTableCopy(), which stores "23.976" as "23,976" in the new list; with
            // the point the text would not be found there.
            if (r.decimalComma)
                text = text.toString().replace(QLatin1Char('.'), QLatin1Char(','));
            // The new list holds the cut text, so the search needs it cut too. The empty entry
            // table keeps this from being reported again.
            text = fit(table, value, text, QString(), QVariant());
            res.key = LoadSelectionIDByValue(table, value, text);
            if (res.key.isNull())
                res.lost = table + QStringLiteral(": \"") + text.toString() +
                           QStringLiteral("\" not in the new list");
        }
        it = cache.insert(keyText(oldKey), res);
    }
    // The loss is cached with the result but reported for each entry, so the report names all
    // entries that lost the reference and not just the first.
    if (!it->lost.isEmpty())
        m_report.add(ConversionReport::Kind::ReferenceLost, entryTable, entryId,
                     QString::fromUtf8(r.column) + QStringLiteral(" - ") + it->lost);
    return it->key;
}

// For lists whose keys are carried over without translation: the key is checked against the new
// list and returned in either case, with a report line if it is not there.
QVariant CatalogueCopy::keepKey(const QString &table, const QVariant &oldKey,
                                const QString &entryTable, const QVariant &entryId,
                                const QString &column)
{
    if (oldKey.isNull())
        return {};
    auto it = m_newKeys.find(table);
    // The IDs of a list are read once, at the first reference to it, and not refreshed. Rows added
    // after that would be reported as missing, so these lists and the covers have to be complete
    // before the entries are copied.
    if (it == m_newKeys.end()) {
        QSet<qint64> keys;
        QSqlQuery q(m_new);
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT ID FROM %1").arg(sqlName(table)))) {
            while (q.next())
                keys.insert(q.value(0).toLongLong());
        }
        it = m_newKeys.insert(table, keys);
    }
    const std::optional<qint64> key = toKey(oldKey);
    if (key && it->contains(*key))
        return *key;
    // These keys are carried over as they stand, also one that names no
    // row (the old entry already pointed nowhere, or the new list lacks it):
    // it is kept and listed, so nothing changes without a line.
    m_report.add(ConversionReport::Kind::KeyKept, entryTable, entryId,
                 column + QStringLiteral(" - ") + table + QStringLiteral(": key ") +
                     keyText(oldKey) + QStringLiteral(" not in the new list, kept"));
    // A key that cannot be read as a whole number goes over exactly as the old file had it.
    return key ? QVariant(*key) : oldKey;
}

// Finds the key of a value or adds a row for it. A null result means that the insert failed and
// err is set. Callers pass a value that is not empty: an empty one is never found by the search,
// so it would add a row on each call.
QVariant CatalogueCopy::ensureValue(const QString &table, const QString &column,
                                    const QVariant &value, ErrPair &err, const QString &procedure)
{
    QVariant key = LoadSelectionIDByValue(table, column, value);
    if (!key.isNull())
        return key;
    QSqlQuery q(m_new);
    if (!prepare(q, insertStatement(table, {column}), err, procedure))
        return {};
    if (!run(q, {value})) {
        fromQuery(err, q, procedure);
        return {};
    }
    key = q.lastInsertId();
    // Makes the next call with the same text find this row instead of inserting it again.
    remember(table, column, value, key.toLongLong());
    return key;
}

// Null has two meanings here: the entry is not lent out, or adding the person failed. Callers have
// to ask err.isSet() to tell them apart, since the first is normal and the second ends the copy.
QVariant CatalogueCopy::borrowerKey(const QVariant &verliehen, const QString &entryTable,
                                    const QVariant &entryId, ErrPair &err, const QString &procedure)
{
    if (verliehen.isNull())
        return {};
    // A name made of blanks alone counts as not lent, so no nameless person gets into tblLeiher.
    const QString name = LegacyText::trimBlanks(verliehen.toString());
    if (name.isEmpty())
        return {};
    const QVariant person =
        fit(QStringLiteral("tblLeiher"), QStringLiteral("Person"), name, entryTable, entryId);
    // Each person once, however often lent to.
    return ensureValue(QStringLiteral("tblLeiher"), QStringLiteral("Person"), person, err,
                       procedure);
}

bool CatalogueCopy::addLending(const QVariant &borrower, const QVariant &newId,
                               const QString &category, ErrPair &err, const QString &procedure)
{
    // Prepared at the first lent entry and shared by audio and film entries after that; a
    // catalogue with nothing lent never prepares it.
    if (!m_lending) {
        m_lending = std::make_unique<QSqlQuery>(m_new);
        if (!prepare(*m_lending,
                     QStringLiteral("INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, "
                                    "Von, Bis) VALUES (?, ?, ?, ?, ?)"),
                     err, procedure)) {
            // Dropped again on failure, because a statement left here would be taken for a
            // prepared one by the next call.
            m_lending.reset();
            return false;
        }
    }
    // The start and end dates both get the day of the copy, as the old entry gives no more than a
    // name.
    if (run(*m_lending, {borrower, newId, category, todayText(), todayText()}))
        return true;
    fromQuery(err, *m_lending, procedure);
    return false;
}

// -------------------------------------------------------------- covers, CDs

bool CatalogueCopy::tblCoverCopy(ErrPair &err)
{
    // Covers are inserted with their old ID, because the entries' nCover goes over through
    // keepKey() and not by way of a text.
    const QString procedure = QStringLiteral("tblCoverCopy");
    const QString table = QStringLiteral("tblCover");
    const QStringList columns = {"ID",
                                 "Name",
                                 "Front",
                                 "FrontDateityp",
                                 "FrontDateigrösse",
                                 "Back",
                                 "BackDateityp",
                                 "BackDateigrösse",
                                 "Inlay",
                                 "InlayDateityp",
                                 "InlayDateigrösse",
                                 "nCoverTyp"};
    const QString category = QStringLiteral("nCoverKategorie");
    if (!checkOld(table, columns + QStringList{category}, err, procedure) ||
        !checkNew(table, columns + QStringList{category}, err, procedure))
        return false;
    // Without a category the row takes the new table's default.
    QSqlQuery withCategory(m_new);
    QSqlQuery withoutCategory(m_new);
    // Leaving a column out of the INSERT is what brings in its default; binding null would store
    // null. Hence two statements, prepared once and chosen row by row.
    if (!prepare(withCategory, insertStatement(table, columns + QStringList{category}), err,
                 procedure) ||
        !prepare(withoutCategory, insertStatement(table, columns), err, procedure))
        return false;
    OldRows old(m_old, table);
    if (!old.ok()) {
        fromQuery(err, old.query(), procedure);
        return false;
    }
    int counter = 0;
    while (old.next()) {
        const QVariant id = old.value(QStringLiteral("ID"));
        QVariantList values;
        for (const QString &c : columns)
            values << fit(table, c, old.value(c), table, id);
        const QVariant kategorie = old.value(category);
        // A null category and category 5 both take the default; any other is carried over as it
        // stands.
        const bool keep = !kategorie.isNull() && kategorie.toLongLong() != 5;
        QSqlQuery &q = keep ? withCategory : withoutCategory;
        // The category is the last column of the longer statement, so it has to be the last value.
        if (keep)
            values << kategorie;
        if (!run(q, values)) {
            // A cover that cannot keep its key would take another one's
            // place: that ends the copy.
            fromQuery(err, q, procedure);
            return false;
        }
        pump(counter);
    }
    // Lets events run once more for the rows since the last multiple of 32.
    Services::events().processEvents();
    return true;
}

bool CatalogueCopy::tblCDCopy(ErrPair &err)
{
    // CoverID and CDID go over unchanged, so the link to the covers holds without translation.
    // Unlike the entries below, a refused row here is not skipped but ends the copy.
    const QString procedure = QStringLiteral("tblCDCopy");
    const QString table = QStringLiteral("tblCD");
    const QStringList columns = {"CoverID", "CDID", "CD", "Dateityp", "Dateigrösse"};
    if (!checkOld(table, columns, err, procedure) || !checkNew(table, columns, err, procedure))
        return false;
    QSqlQuery q(m_new);
    if (!prepare(q, insertStatement(table, columns), err, procedure))
        return false;
    OldRows old(m_old, table);
    if (!old.ok()) {
        fromQuery(err, old.query(), procedure);
        return false;
    }
    int counter = 0;
    while (old.next()) {
        // Serves only to name the row in a report about a cut text.
        const QVariant id = old.value(QStringLiteral("CDID"));
        QVariantList values;
        for (const QString &c : columns)
            values << fit(table, c, old.value(c), table, id);
        if (!run(q, values)) {
            fromQuery(err, q, procedure);
            return false;
        }
        pump(counter);
    }
    Services::events().processEvents();
    return true;
}

// ------------------------------------------------------------- lookup lists

bool CatalogueCopy::nTableCopy(const QString &strSourceTable, const QString &strTargetTable,
                               const QString &strSourceCol, const QString &strTargetCol,
                               ErrPair &err)
{
    // Copies one column of texts into a list whose name and column may differ from the old ones.
    // The new table gives each row its own ID, which is why entries find their list rows through
    // rekey() and the text.
    const QString procedure = QStringLiteral("nTableCopy");
    if (!checkOld(strSourceTable, {strSourceCol}, err, procedure) ||
        !checkNew(strTargetTable, {strTargetCol}, err, procedure))
        return false;
    // The old ID is wanted for the report only, so a list without that column is still copied and
    // its lines carry a null key.
    const bool oldKeys = m_oldSchema.hasColumn(strSourceTable, QStringLiteral("ID"));
    QSqlQuery old(m_old);
    old.setForwardOnly(true);
    if (!old.exec(QStringLiteral("SELECT %1%2 FROM %3 ORDER BY rowid")
                      .arg(sqlName(strSourceCol), oldKeys ? QStringLiteral(", ID") : QString(),
                           sqlName(strSourceTable)))) {
        fromQuery(err, old, procedure);
        return false;
    }
    QSqlQuery q(m_new);
    if (!prepare(q, insertStatement(strTargetTable, {strTargetCol}), err, procedure))
        return false;
    const bool frameRate = strTargetCol == QLatin1String("Framerate");
    int counter = 0;
    while (old.next()) {
        QVariant value = old.value(0);
        const QVariant oldKey = oldKeys ? old.value(1) : QVariant();
        // "29.97" becomes "29,97". The Rekey entry for nFramerate has the matching flag set, so
        // both sides search and store the same spelling.
        if (frameRate && !value.isNull())
            value = value.toString().replace(QLatin1Char('.'), QLatin1Char(','));
        value = fit(strTargetTable, strTargetCol, value, strSourceTable, oldKey);
        if (!run(q, {value})) {
            // A row that the new list refuses costs one report line and the copy goes on; any
            // other error would likely hit the next rows too and ends it.
            if (DbError::fromSqlError(q.lastError()) != DbError::RowRefused) {
                fromQuery(err, q, procedure);
                return false;
            }
            m_report.add(ConversionReport::Kind::RowNotTaken, strSourceTable, oldKey,
                         strSourceCol + QStringLiteral(" \"") + value.toString() +
                             QStringLiteral("\": ") + q.lastError().databaseText());
            continue;
        }
        // Enters the text as stored, after the comma and the cut, since that is the form later
        // look-ups ask for.
        remember(strTargetTable, strTargetCol, value, q.lastInsertId().toLongLong());
        pump(counter);
    }
    Services::events().processEvents();
    return true;
}

// ------------------------------------------------------------ audio entries

bool CatalogueCopy::tblAudioMainCopy(ErrPair &err)
{
    const QString procedure = QStringLiteral("tblAudioMainCopy");
    const QString table = QStringLiteral("tblAudioMain");
    // Columns with the same name in both files whose values are copied, cut to width where needed.
    static const QStringList kept = {"Dateiname",  "Dateipfad", "Dateigrösse", "Liedtitel",
                                     "Liedlänge",  "Kanäle",    "Bewertung",   "IsCD",
                                     "AudioCDToc", "MediumName"};
    // References translated by text. Each entry gives the column, its list, the list's text
    // column, the old key column and whether points become commas. Genres are keyed by GenreCode
    // in the old file, not by ID.
    static const Rekey rekeyed[] = {
        {"nInterpret", "tblInterpret", "Interpret", "ID", false},
        {"nAlbum", "tblAlbum", "Album", "ID", false},
        {"nGenre", "tblAudioGenre", "AudioGenre", "GenreCode", false},
        {"nJahr", "tblJahr", "Jahr", "ID", false},
        {"nBitDatenrate", "tblAudioDatenrate", "Datenrate", "ID", false},
        {"nCDNr", "tblCDNr", "CDNr", "ID", false}};
    // References whose keys go over as they are, each with the list that keepKey() checks them
    // against.
    static const QList<QPair<QString, QString>> fixed = {{"nCodec", "tblAudioCodec"},
                                                         {"nFrequenz", "tblFrequenz"},
                                                         {"nMedium", "tblMedium"},
                                                         {"nQuelle", "tblQuelle"},
                                                         {"nCover", "tblCover"}};
    // The order built here (kept, rekeyed, fixed, then SongNr, ErfasstAm and nVerliehen) is the
    // order in which the loop appends its values. A column added here needs its value at the same
    // place there.
    QStringList oldColumns = kept;
    QStringList newColumns = kept;
    for (const Rekey &r : rekeyed) {
        oldColumns << QString::fromUtf8(r.column);
        newColumns << QString::fromUtf8(r.column);
    }
    for (const auto &[column, list] : fixed) {
        oldColumns << column;
        newColumns << column;
    }
    oldColumns << QStringLiteral("Verliehen");
    newColumns << QStringLiteral("SongNr") << QStringLiteral("ErfasstAm")
               << QStringLiteral("nVerliehen");
    // tblLeihhistorie is checked here as well, although it is first written at a lent entry, so
    // that a lack shows before any row has been copied.
    if (!checkOld(table, oldColumns, err, procedure) ||
        !checkNew(table, newColumns, err, procedure) ||
        !checkNew(QStringLiteral("tblLeihhistorie"), {"nLeiher", "nGeliehen", "Kategorie"}, err,
                  procedure))
        return false;
    QSqlQuery insert(m_new);
    if (!prepare(insert, insertStatement(table, newColumns), err, procedure))
        return false;
    OldRows old(m_old, table);
    if (!old.ok()) {
        fromQuery(err, old.query(), procedure);
        return false;
    }
    int counter = 0;
    while (old.next()) {
        const QVariant id = old.value(QStringLiteral("ID"));
        QVariantList values;
        for (const QString &c : kept) {
            QVariant v = old.value(c);
            // A null flag is stored as 0, so the new entry has a definite "no".
            if (c == QLatin1String("IsCD") && v.isNull())
                v = 0;
            values << fit(table, c, v, table, id);
        }
        // Collected by name first, because an audio-CD track replaces two of them below before
        // they are put in column order.
        QHash<QString, QVariant> keys;
        for (const Rekey &r : rekeyed)
            keys.insert(QString::fromUtf8(r.column),
                        rekey(r, old.value(QString::fromUtf8(r.column)), table, id));
        for (const auto &[column, list] : fixed)
            keys.insert(column, keepKey(list, old.value(column), table, id, column));

        // An audio-CD track: its number from "TrackNN", PCM at 1411 kbit/s.
        QVariant songNr;
        if (isTrue(old.value(QStringLiteral("IsCD")))) {
            const QString name = old.value(QStringLiteral("Dateiname")).toString();
            // Takes two characters after the first five: "Track07.cda" gives "07" and so 7. Where
            // they are no number, as "1." in "Track1.cda", the song number stays null.
            const QString digits = name.mid(5, 2).trimmed();
            bool ok = false;
            const int number = digits.toInt(&ok);
            if (ok && !digits.isEmpty())
                songNr = number;
            QVariant pcm = LoadSelectionIDByValue(QStringLiteral("tblAudioCodec"),
                                                  QStringLiteral("Codec"), QStringLiteral("PCM"));
            // The codec then becomes null, replacing the old key, and the report says so.
            if (pcm.isNull())
                m_report.add(ConversionReport::Kind::ReferenceLost, table, id,
                             QStringLiteral("nCodec - tblAudioCodec: \"PCM\" not in the new "
                                            "list"));
            keys.insert(QStringLiteral("nCodec"), pcm);
            // The bit rate of an audio CD; the list of a new catalogue may
            // lack it.
            const QVariant rate = ensureValue(QStringLiteral("tblAudioDatenrate"),
                                              QStringLiteral("Datenrate"), 1411, err, procedure);
            // The value asked for is not empty, so null can only mean that the insert failed; err
            // is set by then.
            if (rate.isNull())
                return false;
            keys.insert(QStringLiteral("nBitDatenrate"), rate);
        }
        for (const Rekey &r : rekeyed)
            values << keys.value(QString::fromUtf8(r.column));
        for (const auto &[column, list] : fixed)
            values << keys.value(column);
        const QVariant borrower =
            borrowerKey(old.value(QStringLiteral("Verliehen")), table, id, err, procedure);
        // Needed because a null borrower alone does not show a failure.
        if (err.isSet())
            return false;
        values << songNr << todayText() << borrower;
        if (!run(insert, values)) {
            // A refused entry is listed with its title and left out; the jump to the next row also
            // skips its lending record.
            if (DbError::fromSqlError(insert.lastError()) != DbError::RowRefused) {
                fromQuery(err, insert, procedure);
                return false;
            }
            m_report.add(ConversionReport::Kind::RowNotTaken, table, id,
                         old.value(QStringLiteral("Liedtitel")).toString() + QStringLiteral(": ") +
                             insert.lastError().databaseText());
            continue;
        }
        // Must be read before addLending(): SQLite keeps one last row ID per connection, and the
        // history row would replace it.
        const QVariant newId = insert.lastInsertId();
        if (!borrower.isNull() &&
            !addLending(borrower, newId, QStringLiteral("Audio"), err, procedure))
            return false;
        pump(counter);
    }
    Services::events().processEvents();
    return true;
}

// ------------------------------------------------------------------- films

bool CatalogueCopy::tblVideoMainCopy(ErrPair &err)
{
    const QString procedure = QStringLiteral("tblVideoMainCopy");
    const QString table = QStringLiteral("tblVideoMain");
    static const QStringList kept = {
        "Dateiname",    "Dateipfad",   "Dateigrösse", "Filmtitel",  "Originaltitel", "Filmlänge",
        "Datenrate",    "Filminhalt",  "Extras",      "Bewertung",  "Bemerkung",     "IsDVD",
        "Bildqualität", "Tonqualität", "CDAnzahl",    "MediumName", "Kanäle",        "MiniCover"};
    // Works as for the audio entries; the frame rate alone has its points turned into commas.
    static const Rekey rekeyed[] = {
        {"nJahr", "tblJahr", "Jahr", "ID", false},
        {"nAuflösung", "tblResolution", "Auflösung", "ID", false},
        {"nFramerate", "tblFps", "Framerate", "ID", true},
        {"nBitDatenrate", "tblAudioDatenrate", "Datenrate", "ID", false},
        {"nVideoGenre", "tblVideoGenre", "VideoGenre", "ID", false}};
    static const QList<QPair<QString, QString>> fixed = {
        {"nTVNorm", "tblTVNorm"}, {"nFrequenz", "tblFrequenz"}, {"nRCCode", "tblRCCode"},
        {"nDVDTyp", "tblDVDTyp"}, {"nFSK", "tblFSK"},           {"nMedium", "tblMedium"},
        {"nQuelle", "tblQuelle"}, {"nCover", "tblCover"}};
    // Codec keys that mean the same in both versions; the others are left out.
    static const QList<qint64> videoCodecs = {5, 6, 18, 19};
    static const QList<qint64> audioCodecs = {5, 6, 7};
    // Describes one link table: its name, its column with the value's key, the list it points to
    // and the text column of that list.
    struct Link
    {
        const char *table;
        const char *column;
        const char *values;
        const char *value;
    };
    // Spoken languages and subtitles have a link table each but share the list tblSprache.
    static const Link links[] = {
        {"tblVideoBildformat", "IDBildformat", "tblBildformat", "Bildformat"},
        {"tblVideoTonformat", "IDTonformat", "tblTonformat", "Tonformat"},
        {"tblVideoSprache", "IDSprache", "tblSprache", "Sprache"},
        {"tblVideoUntertitel", "IDUntertitel", "tblSprache", "Sprache"},
        {"tblVideoSchauspieler", "IDSchauspieler", "tblSchauspieler", "Schauspieler"},
        {"tblVideoHerstellungsland", "IDHerstellungsland", "tblHerstellungsland",
         "Herstellungsland"},
        {"tblVideoStudio", "IDStudio", "tblStudio", "Studio"},
        {"tblVideoRegisseur", "IDRegisseur", "tblRegisseur", "Regisseur"},
        {"tblVideoDrehbuch", "IDDrehbuch", "tblDrehbuch", "Drehbuch"}};

    // As for audio, this order has to match the order in which values are appended in the loop:
    // kept, rekeyed, fixed, the two codecs, then location, date, status and borrower.
    QStringList oldColumns = kept;
    QStringList newColumns = kept;
    for (const Rekey &r : rekeyed) {
        oldColumns << QString::fromUtf8(r.column);
        newColumns << QString::fromUtf8(r.column);
    }
    for (const auto &[column, list] : fixed) {
        oldColumns << column;
        newColumns << column;
    }
    // Standort and Verliehen are plain texts in the old file and become the keys nStandort and
    // nVerliehen in the new one.
    oldColumns << QStringLiteral("nVideoCodec") << QStringLiteral("nAudioCodec")
               << QStringLiteral("Standort") << QStringLiteral("Verliehen");
    newColumns << QStringLiteral("nVideoCodec") << QStringLiteral("nAudioCodec")
               << QStringLiteral("nStandort") << QStringLiteral("ErfasstAm")
               << QStringLiteral("nBesitzstatus") << QStringLiteral("nVerliehen");
    if (!checkOld(table, oldColumns, err, procedure) ||
        !checkNew(table, newColumns, err, procedure) ||
        !checkNew(QStringLiteral("tblVideoStandort"), {"Standort"}, err, procedure))
        return false;
    // The link tables are read only after all films are in, so checking them here avoids failing
    // on a missing column after a long copy.
    for (const Link &l : links) {
        const QString linkTable = QString::fromUtf8(l.table);
        const QString linkColumn = QString::fromUtf8(l.column);
        if (!checkOld(linkTable, {"IDVideo", linkColumn}, err, procedure) ||
            !checkOld(QString::fromUtf8(l.values), {"ID", QString::fromUtf8(l.value)}, err,
                      procedure) ||
            !checkNew(linkTable, {"IDVideo", linkColumn}, err, procedure))
            return false;
    }
    QSqlQuery insert(m_new);
    if (!prepare(insert, insertStatement(table, newColumns), err, procedure))
        return false;
    OldRows old(m_old, table);
    if (!old.ok()) {
        fromQuery(err, old.query(), procedure);
        return false;
    }
    // Filled for inserted films only. Links of a film that was refused therefore find no entry and
    // are reported instead of being tied to a wrong film.
    QHash<qint64, qint64> films; // old key -> new key
    int counter = 0;
    while (old.next()) {
        const QVariant id = old.value(QStringLiteral("ID"));
        QVariantList values;
        for (const QString &c : kept) {
            QVariant v = old.value(c);
            if (c == QLatin1String("IsDVD") && v.isNull())
                v = 0;
            values << fit(table, c, v, table, id);
        }
        for (const Rekey &r : rekeyed)
            values << rekey(r, old.value(QString::fromUtf8(r.column)), table, id);
        for (const auto &[column, list] : fixed)
            values << keepKey(list, old.value(column), table, id, column);
        // A codec key outside the short list becomes null without a report line; one inside it
        // goes through keepKey() like the other fixed references.
        const std::optional<qint64> videoCodec = toKey(old.value(QStringLiteral("nVideoCodec")));
        values << (videoCodec && videoCodecs.contains(*videoCodec)
                       ? keepKey(QStringLiteral("tblVideoCodec"), *videoCodec, table, id,
                                 QStringLiteral("nVideoCodec"))
                       : QVariant());
        const std::optional<qint64> audioCodec = toKey(old.value(QStringLiteral("nAudioCodec")));
        values << (audioCodec && audioCodecs.contains(*audioCodec)
                       ? keepKey(QStringLiteral("tblAudioCodec"), *audioCodec, table, id,
                                 QStringLiteral("nAudioCodec"))
                       : QVariant());

        // Where the film is kept: one location row per text.
        QVariant location;
        const QString standort =
            LegacyText::trimBlanks(old.value(QStringLiteral("Standort")).toString());
        // An empty location stays null. Without this test ensureValue() would add a new empty row
        // for each such film.
        if (!standort.isEmpty()) {
            location = ensureValue(QStringLiteral("tblVideoStandort"), QStringLiteral("Standort"),
                                   fit(QStringLiteral("tblVideoStandort"),
                                       QStringLiteral("Standort"), standort, table, id),
                                   err, procedure);
            // The location is known to be non-empty here, so null means that the insert failed.
            if (location.isNull())
                return false;
        }
        const QVariant borrower =
            borrowerKey(old.value(QStringLiteral("Verliehen")), table, id, err, procedure);
        if (err.isSet())
            return false;
        // Each film gets the ownership status 1, as no old column is read for it.
        values << location << todayText() << 1 << borrower;
        if (!run(insert, values)) {
            if (DbError::fromSqlError(insert.lastError()) != DbError::RowRefused) {
                fromQuery(err, insert, procedure);
                return false;
            }
            m_report.add(ConversionReport::Kind::RowNotTaken, table, id,
                         old.value(QStringLiteral("Filmtitel")).toString() + QStringLiteral(": ") +
                             insert.lastError().databaseText());
            continue;
        }
        // Taken before addLending() inserts another row on the same connection.
        const QVariant newId = insert.lastInsertId();
        if (const std::optional<qint64> oldKey = toKey(id))
            films.insert(*oldKey, newId.toLongLong());
        if (!borrower.isNull() &&
            !addLending(borrower, newId, QStringLiteral("Video"), err, procedure))
            return false;
        pump(counter);
    }
    Services::events().processEvents();

    // Comes after the film loop because each link needs the new key of its film, and the map is
    // complete only now.
    for (const Link &l : links) {
        if (!LoadAndUpdatemTableSelection(QString::fromUtf8(l.table), QString::fromUtf8(l.column),
                                          QString::fromUtf8(l.values), QString::fromUtf8(l.value),
                                          films, err))
            return false;
        Services::events().processEvents();
    }
    return true;
}

bool CatalogueCopy::LoadAndUpdatemTableSelection(const QString &linkTable,
                                                 const QString &linkColumn,
                                                 const QString &valueTable,
                                                 const QString &valueColumn,
                                                 const QHash<qint64, qint64> &films, ErrPair &err)
{
    // Errors carry the name of the film copy, the step this belongs to.
    const QString procedure = QStringLiteral("tblVideoMainCopy");
    QSqlQuery old(m_old);
    old.setForwardOnly(true);
    // In the order of the films, each film's links in their own order.
    if (!old.exec(QStringLiteral("SELECT l.IDVideo, l.%1, v.%2 FROM %3 AS l LEFT JOIN %4 AS v ON "
                                 "v.ID = l.%1 ORDER BY l.IDVideo, l.rowid")
                      .arg(sqlName(linkColumn), sqlName(valueColumn), sqlName(linkTable),
                           sqlName(valueTable)))) {
        fromQuery(err, old, procedure);
        return false;
    }
    QSqlQuery insert(m_new);
    if (!prepare(insert, insertStatement(linkTable, {QStringLiteral("IDVideo"), linkColumn}), err,
                 procedure))
        return false;
    int counter = 0;
    while (old.next()) {
        const QVariant film = old.value(0);
        const std::optional<qint64> oldFilm = toKey(film);
        // The old link names a film by its old key, so one without an entry in the map has no new
        // film to belong to.
        if (!oldFilm || !films.contains(*oldFilm)) {
            m_report.add(ConversionReport::Kind::RowNotTaken, linkTable, QVariant(),
                         QStringLiteral("IDVideo ") + film.toString() +
                             QStringLiteral(" belongs to no film"));
            continue;
        }
        QVariant text = old.value(2);
        if (text.isNull() || text.toString().isEmpty()) {
            m_report.add(ConversionReport::Kind::RowNotTaken, linkTable, QVariant(),
                         QStringLiteral("IDVideo ") + film.toString() + QStringLiteral(", ") +
                             linkColumn + QLatin1Char(' ') + old.value(1).toString() +
                             QStringLiteral(": no value in ") + valueTable);
            continue;
        }
        // The text comes straight from the join and not through LoadSelectionValueByID(), so the
        // spelling has to be changed here as well.
        if (text.toString() == Psychadelic)
            text = QStringLiteral("Psychedelic");
        // Cut silently to the width of the new list, as in rekey(), so that a long name is still
        // found.
        text = fit(valueTable, valueColumn, text, QString(), QVariant());
        const QVariant key = LoadSelectionIDByValue(valueTable, valueColumn, text);
        if (key.isNull()) {
            m_report.add(ConversionReport::Kind::RowNotTaken, linkTable, QVariant(),
                         QStringLiteral("IDVideo ") + film.toString() + QStringLiteral(": \"") +
                             text.toString() + QStringLiteral("\" not in the new list ") +
                             valueTable);
            continue;
        }
        // Both keys are new ones: with old film 12 stored as 3 and its actor found under 40, the
        // row becomes (3, 40).
        if (!run(insert, {films.value(*oldFilm), key})) {
            // A refused link loses just that link; the film and its other links stay.
            if (DbError::fromSqlError(insert.lastError()) != DbError::RowRefused) {
                fromQuery(err, insert, procedure);
                return false;
            }
            m_report.add(ConversionReport::Kind::RowNotTaken, linkTable, QVariant(),
                         QStringLiteral("IDVideo ") + film.toString() + QStringLiteral(": ") +
                             insert.lastError().databaseText());
        }
        pump(counter);
    }
    return true;
}
