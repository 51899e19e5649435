/*
 * Loads lookup lists of ID, value and mark from the database, shows them in combo boxes, menus and
 * picture arrays, and writes changed selections back. LoadComboOrMenueData fills a list,
 * SetSelection and SetmSelection mark rows, GetSelection reads the mark, and SavemSelection turns
 * the marks into inserts and deletes. Combo items and menu entries made from a list carry its row
 * index, so they fit only as long as the rows keep their places. Searches by ID use an index that
 * is built on first need and dropped when rows are inserted. Most functions report failure by
 * returning false and filling an ErrPair.
 */
#include "common/lookuplists.h"

#include "common/commonerrors_p.h"
#include "common/commonsql_p.h"
#include "common/dbbitmap.h"
#include "common/lookuporder.h"
#include "common/menucontrolarray.h"
#include "db/dbconnection.h"
#include "db/sqlitelayer.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <algorithm>
#include <limits>

using namespace CommonErrors;

namespace {

bool equalNoCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qint32 findValue(const LookupList &list, const QString &value)
{
    // The first row wins when several values differ only in letter case.
    for (qsizetype i = 0; i < list.rowCount(); ++i) {
        if (equalNoCase(list.row(i).value, value))
            return qint32(i);
    }
    return -1;
}

// The combo's items for the list's rows: the value, and the row index as
// item data. The items of a list of many thousand values go in at once: the
// combo and its view take one insertion, not one per item.
void fillCombo(QComboBox *combo, const LookupList &list)
{
    // The quick way needs the standard item model and an empty combo; otherwise the items are
    // added one by one. Both ways keep the row index under Qt::UserRole, where itemData() finds
    // it.
    auto *model = qobject_cast<QStandardItemModel *>(combo->model());
    if (!model || combo->count() > 0) {
        for (qsizetype i = 0; i < list.rowCount(); ++i)
            combo->addItem(list.row(i).value, qint32(i));
        return;
    }
    QList<QStandardItem *> items;
    items.reserve(list.rowCount());
    for (qsizetype i = 0; i < list.rowCount(); ++i) {
        auto *item = new QStandardItem(list.row(i).value);
        item->setData(qint32(i), Qt::UserRole);
        items << item;
    }
    // The model takes ownership of the items here.
    model->invisibleRootItem()->appendRows(items);
}

bool notFilled(ErrPair &err, const QString &procedure)
{
    // Returns false in every case, so that a caller can report the error and leave in one
    // statement.
    fail(err, SubscriptOutOfRange, description(SubscriptOutOfRange), ModGlobal, Function,
         procedure);
    return false;
}

// The IDs that field 0 of a statement returns.
bool linkedIds(const QString &sql, QSet<qint32> &ids, bool &anyRow, ErrPair &err,
               const QString &procedure)
{
    QSqlQuery query;
    if (!CommonSql::run(connectionFor(DB_MAIN), sql, {}, query, err, ModGlobal, Function,
                        procedure)) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    // Set only once the statement has run. The IDs are added to the set without clearing it, so
    // callers pass an empty one.
    anyRow = false;
    while (query.next()) {
        anyRow = true;
        ids.insert(query.value(0).toInt());
    }
    return true;
}

// The whole number a text spells, when the text is its one spelling (no
// sign but a minus, no leading zero, no blank): then texts are equal,
// also with letter case ignored, exactly when their numbers are.
bool numberKey(const QString &text, qint64 &key)
{
    // "42", "0" and "-7" are accepted; "", "-", "007", "+5" and "-0" are not. A refusal only means
    // that the caller has to compare texts. The key is written on success alone.
    const qsizetype n = text.size();
    const qsizetype first = n > 0 && text.at(0) == QLatin1Char('-') ? 1 : 0;
    // 18 digits always fit.
    if (n == first || n - first > 18 || (text.at(first) == QLatin1Char('0') && n - first > 1) ||
        (first == 1 && text.at(1) == QLatin1Char('0')))
        return false;
    qint64 value = 0;
    for (qsizetype i = first; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    key = first ? -value : value;
    return true;
}

} // namespace

bool LookupList::keysReady() const
{
    // The outcome is remembered, a failed attempt included, so the rows are not read again on each
    // search. Whoever moves rows or changes IDs has to drop the keys.
    if (m_keyState != KeysUnknown)
        return m_keyState == KeysReady;
    // Set before the scan, so that the early return below leaves the list marked as unusable for
    // keys.
    m_keyState = KeysUnusable;
    m_firstEmptyValue = -1;
    QList<KeyRow> keys;
    keys.reserve(m_rows.size());
    qint64 lowest = 0;
    qint64 highest = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const LookupRow &r = m_rows.at(i);
        if (m_firstEmptyValue < 0 && r.value.isEmpty())
            m_firstEmptyValue = i;
        // A row without ID (a value the table lacks) is no row of a key.
        if (r.id.isEmpty())
            continue;
        // One ID in another spelling rules out the whole index, because a search by number could
        // not find that row.
        qint64 key = 0;
        if (!numberKey(r.id, key))
            return false;
        lowest = keys.isEmpty() ? key : std::min(lowest, key);
        highest = keys.isEmpty() ? key : std::max(highest, key);
        keys.append({key, i});
    }
    // IDs that lie close together get a table with direct access: IDs 10, 12 and 13 in rows 0 to 2
    // give m_firstKey 10 and the table 0, -1, 1, 2. The limit on the span keeps the table in
    // proportion to the rows; 100 IDs allow a span below 264. The difference cannot overflow, as
    // keys have at most 18 digits. The table holds row numbers as qint32, hence the limit on the
    // row count.
    if (!keys.isEmpty() && highest - lowest < 2 * keys.size() + 64 &&
        m_rows.size() < std::numeric_limits<qint32>::max()) {
        m_firstKey = lowest;
        m_rowOfKey = QList<qint32>(highest - lowest + 1, -1);
        for (const KeyRow &k : std::as_const(keys)) {
            // Only a free place is written, so a repeated ID keeps its first row, as a scan from
            // the top would find it.
            qint32 &row = m_rowOfKey[k.key - lowest];
            if (row < 0)
                row = qint32(k.row);
        }
    } else {
        // Scattered IDs are sorted for a binary search. The row as second criterion puts the first
        // row of a repeated ID in front, where std::lower_bound lands.
        std::sort(keys.begin(), keys.end(), [](const KeyRow &a, const KeyRow &b) {
            return a.key < b.key || (a.key == b.key && a.row < b.row);
        });
        m_keys = std::move(keys);
    }
    m_keyState = KeysReady;
    return true;
}

qsizetype LookupList::indexOfId(const QString &strID) const
{
    qint64 key = 0;
    // Text that is no plain number, the empty ID included, goes to the scan below, which compares
    // the texts exactly.
    if (numberKey(strID, key) && keysReady()) {
        // A filled table means that keysReady chose direct access; otherwise the sorted keys are
        // searched.
        if (!m_rowOfKey.isEmpty()) {
            // An ID outside the table's span is in no row, and a gap inside it holds -1, so both
            // mean "not found".
            const qint64 at = key - m_firstKey;
            return at >= 0 && at < m_rowOfKey.size() ? m_rowOfKey.at(at) : -1;
        }
        const auto it = std::lower_bound(m_keys.cbegin(), m_keys.cend(), key,
                                         [](const KeyRow &k, qint64 v) { return k.key < v; });
        return it != m_keys.cend() && it->key == key ? it->row : -1;
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == strID)
            return i;
    }
    return -1;
}

qsizetype LookupList::firstEmptyValue() const
{
    if (keysReady())
        return m_firstEmptyValue;
    // Without usable keys m_firstEmptyValue cannot be relied on: the scan in keysReady may have
    // stopped before it reached an empty value.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).value.isEmpty())
            return i;
    }
    return -1;
}

bool LoadComboOrMenueData(LookupList &a2_strAuswahldaten, bool blnOnlyArray, const QString &strSQL,
                          QComboBox *cboTarget, MenuControlArray *mnuArray, ErrPair &err,
                          const QVariantList &values)
{
    const QString procedure = QStringLiteral("LoadComboOrMenueData");
    QSqlQuery query;
    if (!CommonSql::run(connectionFor(DB_MAIN), strSQL, values, query, err, ModGlobal, Function,
                        procedure)) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    // Emptied only after the statement has run, so a failing statement leaves the list and the
    // controls as they were.
    a2_strAuswahldaten.reset();
    if (!blnOnlyArray) {
        if (cboTarget)
            cboTarget->clear();
        if (mnuArray) {
            // Entry 0 is never unloaded; it is reused for the first row below.
            while (mnuArray->count() > 1)
                mnuArray->unloadLast();
        }
    }
    qsizetype rows = 0;
    while (query.next()) {
        // A null ID or value ends the loading. The list then holds the rows read so far, while the
        // combo and menu are not filled.
        if (query.isNull(0) || query.isNull(1)) {
            fail(err, InvalidUseOfNull, description(InvalidUseOfNull), ModGlobal, Function,
                 procedure);
            return false;
        }
        LookupRow row{CommonSql::valueText(query.value(0)), CommonSql::valueText(query.value(1)),
                      QString()};
        if (rows == 0)
            a2_strAuswahldaten.setRow(0, row);
        else
            a2_strAuswahldaten.append(row);
        ++rows;
    }
    if (rows > 0 && !blnOnlyArray) {
        if (cboTarget)
            fillCombo(cboTarget, a2_strAuswahldaten);
        if (mnuArray) {
            for (qsizetype i = 0; i < a2_strAuswahldaten.rowCount(); ++i) {
                // Row 0 takes the entry that was kept, and each further row loads a new one. The
                // tag holds the row index as text, the counterpart of the combo's item data.
                QAction *item = i == 0 ? mnuArray->item(0) : mnuArray->load();
                item->setText(a2_strAuswahldaten.row(i).value);
                MenuControlArray::setTag(item, QString::number(i));
            }
        }
    }
    return true;
}

void LookupList::insertRows(const QList<qsizetype> &places, const QList<LookupRow> &rows)
{
    // Merges in one pass. The places are indexes into the old list, one per new row, and must be
    // ascending and not beyond its end: A, C, E with B at 1 and F at 3 gives A, B, C, E, F. A
    // place out of order would hold back its row and those after it.
    QList<LookupRow> merged;
    merged.reserve(m_rows.size() + rows.size());
    qsizetype next = 0;
    // Runs one step past the last row, so that new rows can go to the end.
    for (qsizetype i = 0; i <= m_rows.size(); ++i) {
        while (next < rows.size() && places.at(next) == i)
            merged << rows.at(next++);
        if (i < m_rows.size())
            merged << std::move(m_rows[i]);
    }
    // Read before the range is overwritten below; a range with equal ends holds no marks.
    const bool marked = m_markableFrom != m_markableTo;
    m_rows = std::move(merged);
    m_filled = true;
    // The keys hold row indexes, which the insertion has shifted.
    dropKeys();
    // Marks moved with their rows; the whole list is where they may be.
    m_markableFrom = 0;
    m_markableTo = marked ? m_rows.size() : 0;
    // A new row may bring a mark of its own, and GetSelection would miss it outside the range.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).mark.isEmpty())
            m_markableTo = m_rows.size();
    }
}

bool MergeNewLookupRows(LookupList &a2_strAuswahldaten, const QString &strTable,
                        const QString &strColumn, int (*compare)(QStringView, QStringView))
{
    // Adds rows that are new in the table to a loaded list without loading it again. Each return
    // of false comes before insertRows, so the list is then unchanged. The list must already be
    // sorted by the same comparison.
    const LookupList &list = a2_strAuswahldaten;
    if (!list.isFilled())
        return false;
    // The highest ID in the list separates known rows from new ones. An ID that is no number makes
    // that impossible.
    qint64 maxId = 0;
    for (qsizetype i = 0; i < list.rowCount(); ++i) {
        bool ok = false;
        const qint64 id = list.row(i).id.toLongLong(&ok);
        if (!ok)
            return false;
        maxId = qMax(maxId, id);
    }
    const QSqlDatabase db = connectionFor(DB_MAIN);
    // The counts have to add up: a list of 100 rows and 3 new ones need 103 in the table. If a
    // listed row has been deleted there, only 102 remain and the merge is refused.
    LookupOrder::TableState now;
    QList<LookupOrder::Row> added;
    if (!LookupOrder::readState(db, strTable, strColumn, now) || !now.allText ||
        !LookupOrder::readRowsAfter(db, strTable, strColumn, maxId, added) ||
        now.rows != list.rowCount() + added.size())
        return false;
    // Sorted new rows give ascending places, as insertRows needs them.
    std::stable_sort(added.begin(), added.end(),
                     [compare](const LookupOrder::Row &a, const LookupOrder::Row &b) {
                         return compare(a.value, b.value) < 0;
                     });
    QList<qsizetype> places;
    QList<LookupRow> rows;
    places.reserve(added.size());
    rows.reserve(added.size());
    for (qsizetype i = 0; i < added.size(); ++i) {
        const QString &v = added.at(i).value;
        // Values that compare as equal have no definite order among themselves, so the merge is
        // refused, here between new rows and below against the list.
        if (i > 0 && compare(added.at(i - 1).value, v) == 0)
            return false;
        // Binary search for the first row whose value is not less than the new one; with none, the
        // place is the end of the list.
        qsizetype lo = 0;
        qsizetype hi = list.rowCount();
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (compare(list.row(mid).value, v) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo < list.rowCount() && compare(list.row(lo).value, v) == 0)
            return false;
        places << lo;
        rows << LookupRow{QString::number(added.at(i).id), v, QString()};
    }
    a2_strAuswahldaten.insertRows(places, rows);
    return true;
}

bool LoadComboDataFromArray(const LookupList &a2_strAuswahldaten, QComboBox *cboTarget,
                            ErrPair &err)
{
    if (!cboTarget) {
        fail(err, InvalidProcedureCall, description(InvalidProcedureCall), ModGlobal, Function,
             QStringLiteral("LoadComboDataFromArray"));
        return false;
    }
    // A combo with as many items as the list has rows counts as filled and is left alone, which
    // spares the rebuilding of long lists.
    if (cboTarget->count() > 0 && cboTarget->count() == a2_strAuswahldaten.rowCount())
        return true;
    cboTarget->clear();
    fillCombo(cboTarget, a2_strAuswahldaten);
    return true;
}

bool LoadComboData(const QString &strSQL, QComboBox *cboTarget, bool blnWithoutItemData,
                   ErrPair &err, qint16 intDB, const QVariantList &values)
{
    const QString procedure = QStringLiteral("LoadComboData");
    if (!cboTarget) {
        fail(err, InvalidProcedureCall, description(InvalidProcedureCall), ModGlobal, Function,
             procedure);
        return false;
    }
    // Cleared before the statement runs, so the combo is empty after a failure of the statement.
    cboTarget->clear();
    QSqlQuery query;
    if (!CommonSql::run(connectionFor(intDB), strSQL, values, query, err, ModGlobal, Function,
                        procedure)) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    while (query.next()) {
        // A row without a value is skipped, whereas a missing ID is an error, unless item data is
        // not wanted.
        if (query.isNull(1))
            continue;
        if (blnWithoutItemData) {
            cboTarget->addItem(CommonSql::valueText(query.value(1)));
            continue;
        }
        if (query.isNull(0)) {
            fail(err, InvalidUseOfNull, description(InvalidUseOfNull), ModGlobal, Function,
                 procedure);
            return false;
        }
        // The item data is the ID itself, as FindIndex4ComboID expects it, and not a row index as
        // in fillCombo.
        cboTarget->addItem(CommonSql::valueText(query.value(1)), query.value(0).toInt());
    }
    // Releases the finished statement before pump() is called.
    query = QSqlQuery();
    CommonSql::pump();
    return true;
}

bool LoadPicData(const QString &strSQLPrefix, QList<QImage> &a1_picPictures,
                 const LookupList &a2_strAuswahldaten, ErrPair &err)
{
    // The array has at least one picture, a null image, even for an empty list. Index i belongs to
    // row i, and each row takes a query of its own.
    a1_picPictures = {QImage()};
    DBBitmap bitmap;
    for (qsizetype i = 0; i < a2_strAuswahldaten.rowCount(); ++i) {
        a1_picPictures.resize(i + 1);
        QImage picture;
        ErrPair inner;
        if (!bitmap.DB2Bitmap(strSQLPrefix + a2_strAuswahldaten.row(i).id, picture, inner,
                              DB_MAIN)) {
            raise(err, inner, ModGlobal, Function, QStringLiteral("LoadPicData"));
            return false;
        }
        a1_picPictures[i] = picture;
    }
    return true;
}

bool LoadPicDataOfList(const QString &strSQL, QList<QImage> &a1_picPictures,
                       const LookupList &a2_strAuswahldaten, ErrPair &err)
{
    const QString procedure = QStringLiteral("LoadPicDataOfList");
    QSqlQuery query;
    if (!CommonSql::run(connectionFor(DB_MAIN), strSQL, {}, query, err, ModGlobal, Function,
                        procedure)) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    // One statement brings all pictures, which are then matched to the rows by the text of their
    // ID. The order of the result therefore does not matter.
    QHash<QString, QByteArray> stored;
    while (query.next()) {
        if (!query.isNull(0) && !query.isNull(1))
            stored.insert(CommonSql::valueText(query.value(0)), query.value(1).toByteArray());
    }
    query = QSqlQuery();
    // Built aside, so that a picture that cannot be read leaves the caller's array as it was.
    QList<QImage> pictures = {QImage()};
    pictures.resize(qMax<qsizetype>(1, a2_strAuswahldaten.rowCount()));
    for (qsizetype i = 0; i < a2_strAuswahldaten.rowCount(); ++i) {
        const QByteArray bytes = stored.value(a2_strAuswahldaten.row(i).id);
        // Fewer than two bytes count as no picture, and the row keeps its null image.
        if (bytes.size() < 2)
            continue;
        if (!pictures[i].loadFromData(bytes)) {
            fail(err, InvalidPicture, description(InvalidPicture), ModGlobal, Function, procedure);
            return false;
        }
    }
    a1_picPictures = pictures;
    CommonSql::pump();
    return true;
}

bool SetSelection(LookupList &a2_strAuswahldaten, const QString &strID, const QString &strValue,
                  ErrPair &err)
{
    // Marks are added and old ones stay, so a caller that wants a single selection calls
    // ClearSelection first. Finding no match is no error.
    if (!a2_strAuswahldaten.isFilled())
        return notFilled(err, QStringLiteral("SetSelection"));
    qint64 key = 0;
    if (strValue.isEmpty() && numberKey(strID, key)) {
        // Showing an entry marks its rows by ID: the first row with that ID
        // or with an empty value, found without reading the others.
        const LookupList &list = a2_strAuswahldaten;
        const qsizetype byId = list.indexOfId(strID);
        const qsizetype empty = list.firstEmptyValue();
        // The smaller index wins, just as the loop below would stop at the first match: ID in row
        // 7 and empty value in row 3 give 3. -1 stands for "none" and must not enter the minimum.
        const qsizetype i = byId < 0 ? empty : empty < 0 ? byId : std::min(byId, empty);
        if (i >= 0)
            a2_strAuswahldaten.row(i).mark = LookupList::Marked;
        return true;
    }
    for (qsizetype i = 0; i < a2_strAuswahldaten.rowCount(); ++i) {
        LookupRow &row = a2_strAuswahldaten.row(i);
        if (equalNoCase(row.value, strValue) || equalNoCase(row.id, strID)) {
            row.mark = LookupList::Marked;
            break;
        }
    }
    return true;
}

QString GetSelection(const LookupList &a2_strAuswahldaten, qint32 &lngIndex, bool blnReturnID)
{
    // -1 tells "nothing marked" apart from a marked row whose text is empty.
    lngIndex = -1;
    // Only the range that may hold marks is read, which keeps this quick for long lists. A mark
    // outside it would not be seen.
    for (qsizetype i = a2_strAuswahldaten.markableFrom(); i < a2_strAuswahldaten.markableTo();
         ++i) {
        const LookupRow &row = a2_strAuswahldaten.row(i);
        if (!row.mark.isEmpty()) {
            lngIndex = qint32(i);
            return blnReturnID ? row.id : row.value;
        }
    }
    return QString();
}

QString SelectedOrStoredKey(const LookupList &a2_strAuswahldaten, const QString &strStoredID)
{
    qint32 index = -1;
    const QString id = GetSelection(a2_strAuswahldaten, index, true);
    // The stored ID is used only if no row is marked and the list lacks that ID. If the list has
    // it unmarked, nothing counts as selected and the result is empty.
    if (index >= 0 || strStoredID.isEmpty() || a2_strAuswahldaten.indexOfId(strStoredID) >= 0)
        return id;
    return strStoredID;
}

bool ClearSelection(LookupList &a2_strAuswahldaten, ErrPair &err)
{
    if (!a2_strAuswahldaten.isFilled()) {
        err.lngErrNo = SubscriptOutOfRange;
        err.strErrDescr = Krondel::errorText(description(SubscriptOutOfRange), ModGlobal, Function,
                                             QStringLiteral("ClearSelection"));
        return false;
    }
    a2_strAuswahldaten.clearMarks();
    return true;
}

bool ClearMenüSelection(MenuControlArray *mnuArray, ErrPair &err)
{
    if (!mnuArray) {
        fail(err, InvalidProcedureCall, description(InvalidProcedureCall), ModGlobal, Function,
             QStringLiteral("ClearMenüSelection"));
        return false;
    }
    // Only the check marks of the menu go; the marks in the list are the business of
    // ClearSelection.
    for (int i = 0; i < mnuArray->count(); ++i)
        mnuArray->item(i)->setChecked(false);
    return true;
}

qint32 FindIndex4Entry(const LookupList &a2_strAuswahldaten, const QString &strValue)
{
    // An unfilled list is logged but returns the same -1 as a value that is not found.
    if (!a2_strAuswahldaten.isFilled()) {
        log(SubscriptOutOfRange, description(SubscriptOutOfRange), ModGlobal, Function,
            QStringLiteral("FindIndex4Entry"));
        return -1;
    }
    return findValue(a2_strAuswahldaten, strValue);
}

qint32 FindIndex4ComboID(const QComboBox *cboTarget, qint32 lngID)
{
    if (!cboTarget) {
        log(InvalidProcedureCall, description(InvalidProcedureCall), ModGlobal, Function,
            QStringLiteral("FindIndex4ComboID"));
        return -1;
    }
    for (int i = 0; i < cboTarget->count(); ++i) {
        const QVariant data = cboTarget->itemData(i);
        // Item data that was never set would convert to 0 and match a search for ID 0, hence the
        // test for validity.
        if (data.isValid() && data.toInt() == lngID)
            return i;
    }
    return -1;
}

bool SetmSelection(LookupList &a2_strAuswahldaten, const QString &strSQL, ErrPair &err)
{
    const QString procedure = QStringLiteral("SetmSelection");
    if (!a2_strAuswahldaten.isFilled())
        return notFilled(err, procedure);
    QSet<qint32> ids;
    bool anyRow = false;
    if (!linkedIds(strSQL, ids, anyRow, err, procedure))
        return false;
    // Marks are only added here; rows that are not linked keep the mark they have. The first row
    // without an ID ends the pass.
    for (qsizetype i = 0; i < a2_strAuswahldaten.rowCount(); ++i) {
        LookupRow &row = a2_strAuswahldaten.row(i);
        if (row.id.isEmpty())
            break;
        if (ids.contains(row.id.toInt()))
            row.mark = LookupList::Marked;
    }
    return true;
}

qint32 GetmSelection(const LookupList &a2_strAuswahldaten, const QString &strValue)
{
    // Looks for the value whatever the marks are, and unlike FindIndex4Entry logs nothing for an
    // unfilled list.
    return findValue(a2_strAuswahldaten, strValue);
}

bool SavemSelection(const QString &strSelectSQL, const QString &strInsertPrefix,
                    const QString &strDeletePrefix, const LookupList &a2_strAuswahldaten,
                    ErrPair &err)
{
    const QString procedure = QStringLiteral("SavemSelection");
    if (!a2_strAuswahldaten.isFilled())
        return notFilled(err, procedure);
    // The links are read before anything is written, as the loop below compares the marks with
    // this state.
    QSet<qint32> linked;
    bool anyRow = false;
    if (!linkedIds(strSelectSQL, linked, anyRow, err, procedure))
        return false;

    QSqlDatabase db = connectionFor(DB_MAIN);
    // Inside a caller's transaction this joins it; otherwise it is our own.
    const bool ownTransaction = SqliteLayer::beginWrite(db);
    // Runs one statement with the row's ID bound as a number. An ID that is no whole number fails
    // with TypeMismatch, and that undoes our own transaction.
    const auto runFor = [&](const QString &sql, const QString &id) {
        bool ok = false;
        const qint32 key = id.toInt(&ok);
        if (!ok) {
            fail(err, TypeMismatch, description(TypeMismatch), ModGlobal, Function, procedure);
            return false;
        }
        QSqlQuery query;
        if (!CommonSql::run(db, sql, {key}, query, err, ModGlobal, Function, procedure)) {
            Krondel::logError(err.lngErrNo, err.strErrDescr);
            return false;
        }
        return true;
    };
    // The insert prefix has to end inside its open value list, and the delete prefix right before
    // the compared ID.
    const QString insertSql = strInsertPrefix + QStringLiteral("?)");
    const QString deleteSql = strDeletePrefix + QStringLiteral("?");

    bool ok = true;
    for (qsizetype i = 0; ok && i < a2_strAuswahldaten.rowCount(); ++i) {
        const LookupRow &row = a2_strAuswahldaten.row(i);
        const bool marked = row.mark == LookupList::Marked;
        if (!anyRow) {
            // No links yet: every marked row is inserted.
            if (marked)
                ok = runFor(insertSql, row.id);
            continue;
        }
        if (row.id.isEmpty())
            break;
        // Only differences are written: with 1 and 2 linked and 2 and 3 marked, 1 is deleted, 3 is
        // inserted and 2 is left alone.
        const bool isLinked = linked.contains(row.id.toInt());
        if (isLinked && !marked)
            ok = runFor(deleteSql, row.id);
        else if (!isLinked && marked)
            ok = runFor(insertSql, row.id);
    }
    // A transaction that the caller began is not rolled back here; the caller learns of the
    // failure by the false and has to end it.
    if (!ok) {
        if (ownTransaction)
            db.rollback();
        return false;
    }
    if (ownTransaction && !db.commit()) {
        // The error is taken before the rollback, which could replace the connection's last error.
        // The rollback then ends the transaction that the failed commit may have left open.
        CommonErrors::failSql(err, db.lastError(), ModGlobal, Function, procedure);
        db.rollback();
        return false;
    }
    CommonSql::pump();
    return true;
}
