/*
 * Stores lendings and returns in the history table tblLeihhistorie and feeds the lists of the
 * lending windows. A record set queries the main database, keeps the rows in memory and serves
 * them to a table view; sorting runs the query again. VerleihManager holds the dates, borrower and
 * remark of one lending and loads or writes it, and LendingReturn uses its writeReturn to close
 * several entries together. Both kinds of write run inside a savepoint, so a failing statement
 * takes back what was written before it. In the history, Zurück = 0 marks an open lending and -1 a
 * returned one.
 */
#include "lending/verleihmanager.h"

#include "common/directreads.h"
#include "common/localehelpers.h"
#include "db/dbconnection.h"
#include "db/sqlitelayer.h"
#include "db/statementcache.h"
#include "platform/services.h"

#include <QBrush>
#include <QColor>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString ModuleName = QStringLiteral("VerleihManager");
// The day set through LendingClock; while it is invalid, the system date counts.
QDate s_today;

QSqlDatabase mainDb()
{
    // With false Qt does not open the connection on demand, so it must be open before anything
    // here runs a statement.
    return QSqlDatabase::database(g_conMainDB, false);
}

// Entry and borrower IDs reach SQLite as numbers where they are numbers.
QVariant idValue(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    // " 42 " is bound as the integer 42, while "A7" is bound as the text it is. SQLite can treat
    // the number 42 and the text '42' as different values, so the type matters in comparisons.
    return ok ? QVariant(n) : QVariant(text);
}

QString quoted(const QString &identifier)
{
    // Quotes inside a name are doubled, as SQL requires: a"b becomes "a""b".
    return QLatin1Char('"') +
           QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Values are bound by position, so the list must follow the order of the question marks. On an
// error the database's message goes into failure; on success failure is left alone.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &values, QString &failure)
{
    if (!q.prepare(sql)) {
        failure = q.lastError().text();
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        failure = q.lastError().text();
        return false;
    }
    return true;
}

// The same on a cached statement (the writes of one entry of a run over
// many entries).
bool run(CachedStatement &st, const QVariantList &values, QString &failure)
{
    // The statement was prepared before it came here, so a mistake in its SQL is first noticed at
    // this test.
    if (!st.isPrepared()) {
        failure = st->lastError().text();
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        st->bindValue(i, values.at(i));
    if (!st->exec()) {
        failure = st->lastError().text();
        return false;
    }
    return true;
}

// A savepoint nests inside a caller's transaction. Its statements are
// prepared once: a lending of many entries opens one for each.
class Savepoint
{
public:
    // m_open tells whether there is still something to undo. The destructor rolls back unless
    // release or rollback has run, which covers every early exit from the scope.
    explicit Savepoint(const QString &name) : m_name(name)
    {
        m_open = exec(QStringLiteral("SAVEPOINT ") + m_name);
    }
    ~Savepoint()
    {
        if (m_open)
            rollback();
    }
    bool isOpen() const { return m_open; }
    bool release()
    {
        m_open = false;
        return exec(QStringLiteral("RELEASE ") + m_name);
    }
    void rollback()
    {
        m_open = false;
        // The error that led to the rollback is kept, because the two statements below overwrite
        // m_error if they fail.
        const QString error = m_error;
        exec(QStringLiteral("ROLLBACK TO ") + m_name);
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; RELEASE then takes
        // it off, so that a caller's transaction goes on as before.
        exec(QStringLiteral("RELEASE ") + m_name);
        m_error = error;
    }
    QString error() const { return m_error; }

private:
    bool exec(const QString &sql)
    {
        CachedStatement q = StatementCache::prepare(mainDb(), sql);
        if (q->exec())
            return true;
        m_error = q->lastError().text();
        return false;
    }

    QString m_name;
    QString m_error;
    bool m_open = false;
};

// Fills err and logs it in one step. Code that reports through here must not log the same error
// again.
void fail(qint32 number, const QString &description, const QString &kind, const QString &procedure,
          ErrPair &err)
{
    err.lngErrNo = number;
    err.strErrDescr = Krondel::errorText(description, ModuleName, kind, procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
}

} // namespace

namespace LendingClock {

QDate today()
{
    return s_today.isValid() ? s_today : QDate::currentDate();
}

void setToday(const QDate &day)
{
    // An invalid date switches back to the system date.
    s_today = day;
}

} // namespace LendingClock

namespace LendingDates {

QString shortFormat()
{
    QString separator;
    QString format;
    ErrPair err;
    GetSystemDateFormat(separator, format, err);
    // An error from the lookup is dropped; without a format the German pattern is used.
    return format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : format;
}

QString toShortText(const QDate &day)
{
    return day.isValid() ? day.toString(shortFormat()) : QString();
}

// Empty or unreadable text gives an invalid date, so callers must test isValid before they use the
// result.
QDate fromShortText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QString format = shortFormat();
    QDate d = QDate::fromString(t, format);
    if (!d.isValid()) {
        // Single-digit day and month as typed ("1.2.2024").
        QString loose = format;
        // dd.MM.yyyy turns into d.M.yyyy, which takes one or two digits. The separators stay, so
        // 1/2/2024 is still refused under this format.
        loose.replace(QStringLiteral("dd"), QStringLiteral("d"));
        loose.replace(QStringLiteral("MM"), QStringLiteral("M"));
        d = QDate::fromString(t, loose);
    }
    return d;
}

QDate fromStored(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // Only the date part is read: "2024-02-01 00:00:00" is cut to "2024-02-01". Text in another
    // form gives an invalid date.
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

QString toStored(const QDate &day)
{
    // ISO text sorts in date order, which the comparison in LoadVerleihStatus relies on. An
    // invalid date would give an empty string, so the writers test isValid first and bind NULL
    // instead.
    return day.toString(Qt::ISODate);
}

} // namespace LendingDates

// --- LendingRecordSet

LendingRecordSet::LendingRecordSet(const QString &statement, const QVariantList &values,
                                   QList<int> dateColumns, QObject *parent)
    : QAbstractTableModel(parent), m_statement(statement), m_values(values),
      m_dateColumns(std::move(dateColumns))
{
}

bool LendingRecordSet::Requery(ErrPair &err)
{
    QString sql = m_statement;
    // Before the first run m_fields is empty, so the statement's own order holds. A sort wraps the
    // whole statement as a subquery, which leaves its WHERE and its placeholders as they are, and
    // the same values still fit.
    if (m_sortColumn >= 0 && m_sortColumn < m_fields.size()) {
        sql = QStringLiteral("SELECT * FROM (") + m_statement + QStringLiteral(") ORDER BY ") +
              quoted(m_fields.at(m_sortColumn)) + QStringLiteral(" COLLATE ") +
              SqliteLayer::CollationName +
              (m_sortOrder == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString());
    }
    QSqlQuery q(mainDb());
    // The rows are read once, front to back, and copied below, so Qt need not buffer them as well.
    q.setForwardOnly(true);
    QString failure;
    if (!run(q, sql, m_values, failure)) {
        // The old rows and fields stay in place after a failure. The error is only handed back
        // here; logging it is up to the caller.
        err.lngErrNo = 3001;
        err.strErrDescr = Krondel::errorText(failure, ModuleName, QStringLiteral("Function"),
                                             QStringLiteral("Requery"));
        return false;
    }
    QStringList fields;
    const QSqlRecord rec = q.record();
    for (int c = 0; c < rec.count(); ++c)
        fields << rec.fieldName(c);
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int c = 0; c < fields.size(); ++c)
            row << q.value(c);
        rows << row;
    }
    // Everything has been fetched by now, so views do not meet a half-filled model. Fields and
    // rows must change together, because value checks a column against m_fields and then uses it
    // to index a row.
    beginResetModel();
    m_fields = fields;
    m_rows = rows;
    endResetModel();
    // Sent after the reset has ended, so receivers already find the new rows.
    emit AfterDataRefresh();
    return true;
}

int LendingRecordSet::rowCount(const QModelIndex &parent) const
{
    // The model is a flat table, so a valid parent, which is a cell, has no rows below it.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LendingRecordSet::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant LendingRecordSet::value(int row, int column) const
{
    // A position outside the table gives an invalid value, which text turns into an empty string.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    return m_rows.at(row).at(column);
}

QString LendingRecordSet::text(int row, int column) const
{
    const QVariant v = value(row, column);
    if (v.isNull())
        return {};
    if (m_dateColumns.contains(column)) {
        const QDate d = LendingDates::fromStored(v);
        // A stored date that cannot be read is shown as it stands, so that the user sees the odd
        // value and not a blank.
        return d.isValid() ? LendingDates::toShortText(d) : v.toString();
    }
    return v.toString();
}

QVariant LendingRecordSet::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::ForegroundRole:
        return QBrush(QColor(0, 0, 0));
    case Qt::BackgroundRole:
        // The whole due column turns red, whatever date a row holds; the dates are not compared
        // here.
        if (index.column() == m_dueColumn)
            return QBrush(QColor(255, 0, 0));
        return QBrush(QColor(255, 255, 255));
    default:
        return {};
    }
}

namespace {

// The lending queries name their columns in German in every catalogue (the
// filters of the lending windows use those names); the header shows them in
// the program's language.
QString columnCaption(const QString &field)
{
    // The name serves twice: the field is matched against it, and it goes to GetString along with
    // the number. A query column must therefore be spelled as here, apart from upper and lower
    // case, to get a caption.
    static const struct
    {
        int number;
        const char *name;
    } captions[] = {{64100, "Kategorie"},    {64101, "Medium"},   {64102, "Titel"},
                    {64103, "Verliehen an"}, {64104, "Von"},      {64105, "Bis"},
                    {64106, "Am"},           {64107, "Bemerkung"}};
    for (const auto &c : captions) {
        const QString name = QString::fromUtf8(c.name);
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return GetString(c.number, name);
    }
    // A field that is not in the table is shown under its own name.
    return field;
}

} // namespace

QVariant LendingRecordSet::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_fields.size())
        return columnCaption(m_fields.at(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

void LendingRecordSet::sort(int column, Qt::SortOrder order)
{
    // Both members must be set before Requery, which builds the ORDER BY from them. They also stay
    // for later calls, so a refresh keeps the order the user chose.
    m_sortColumn = column;
    m_sortOrder = order;
    ErrPair err;
    if (!Requery(err))
        Krondel::logError(err.lngErrNo, err.strErrDescr);
}

void LendingRecordSet::setDueColumn(int column)
{
    m_dueColumn = column;
    // The data stays the same, so announcing the new background is enough and no query runs.
    // Without rows there would be no valid corner cells to name in the signal.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, int(m_fields.size()) - 1),
                         {Qt::BackgroundRole});
}

// --- VerleihManager

QString VerleihManager::VerliehenVom() const
{
    // A date that is not set gives this text and not an empty string, so a test for empty would
    // miss it.
    return m_vom.isValid() ? LendingDates::toShortText(m_vom) : QStringLiteral("00:00:00");
}

QString VerleihManager::VerliehenBis() const
{
    return m_bis.isValid() ? LendingDates::toShortText(m_bis) : QStringLiteral("00:00:00");
}

bool VerleihManager::setVerliehenVom(const QString &datVom, ErrPair &err)
{
    // The member changes only once the text has been read as a date; wrong or empty text leaves
    // the earlier date in place. Error 13 is handed back without being logged.
    const QDate d = LendingDates::fromShortText(datVom);
    if (!d.isValid()) {
        err.lngErrNo = 13;
        err.strErrDescr =
            Krondel::errorText(QStringLiteral("Type mismatch"), ModuleName,
                               QStringLiteral("Property"), QStringLiteral("Let VerliehenVom"));
        return false;
    }
    m_vom = d;
    return true;
}

bool VerleihManager::setVerliehenBis(const QString &strBis, ErrPair &err)
{
    // Follows the rules of setVerliehenVom. Empty text is an error here too, so this setter cannot
    // clear the due date.
    const QDate d = LendingDates::fromShortText(strBis);
    if (!d.isValid()) {
        err.lngErrNo = 13;
        err.strErrDescr =
            Krondel::errorText(QStringLiteral("Type mismatch"), ModuleName,
                               QStringLiteral("Property"), QStringLiteral("Let VerliehenBis"));
        return false;
    }
    m_bis = d;
    return true;
}

bool VerleihManager::Load(qint32 lngIDLeiher, const QString &strIDGeliehen,
                          const QString &strKategorie, ErrPair &err)
{
    QSqlQuery q(mainDb());
    q.setForwardOnly(true);
    QString failure;
    // Finds the open lending of this borrower and entry. The category has to match as well, since
    // entries of different categories live in separate tables and can share an ID.
    if (!run(q,
             QStringLiteral("SELECT tblLeiher.Person, tblLeihhistorie.Von, tblLeihhistorie.Bis "
                            "FROM tblLeihhistorie INNER JOIN tblLeiher ON tblLeiher.ID = "
                            "tblLeihhistorie.nLeiher WHERE tblLeihhistorie.nLeiher = ? AND "
                            "tblLeihhistorie.nGeliehen = ? AND tblLeihhistorie.Kategorie = ? AND "
                            "tblLeihhistorie.Zurück = 0"),
             {lngIDLeiher, idValue(strIDGeliehen), strKategorie}, failure)) {
        fail(3001, failure, QStringLiteral("Function"), QStringLiteral("Load"), err);
        return false;
    }
    if (!q.next()) {
        // Having no open lending is an error here and is logged, but its number differs from the
        // 3001 of a failed query, so a caller can tell the two apart.
        fail(12345,
             GetString(740, QStringLiteral("Kein aktueller Verleihstatus für übergebenen "
                                           "Datensatz vorhanden!")),
             QStringLiteral("Function"), QStringLiteral("Load"), err);
        return false;
    }
    // The members are filled only after a row was found. A date stored as NULL becomes an invalid
    // date, and the remark and the returned flag are not touched.
    m_verliehenAn = q.value(0).toString();
    m_vom = LendingDates::fromStored(q.value(1));
    m_bis = LendingDates::fromStored(q.value(2));
    return true;
}

bool VerleihManager::writeLending(const QString &strIDLeiher, const QString &strIDGeliehen,
                                  const QString &strKategorie, QString &failure)
{
    // Closes a lending that is still open before it inserts the new one, so the entry does not
    // count as lent to both borrowers. The two writes belong together, which is why Save calls
    // this inside a savepoint.
    QVariant open;
    {
        CachedStatement q = StatementCache::prepare(
            mainDb(),
            QStringLiteral("SELECT ID FROM tblLeihhistorie WHERE nGeliehen = ? AND Kategorie = ? "
                           "AND Zurück = 0 ORDER BY ID"));
        if (!run(q, {idValue(strIDGeliehen), strKategorie}, failure))
            return false;
        if (q->next())
            open = q->value(0);
    }
    // Without a row, open is still a default QVariant, and there is nothing to close.
    if (open.isValid()) {
        // Bis is left alone here, so the closed row keeps the date it had; only the remark is
        // emptied.
        CachedStatement q = StatementCache::prepare(
            mainDb(), QStringLiteral("UPDATE tblLeihhistorie SET Zurück = -1, Bemerkung = '' "
                                     "WHERE ID = ?"));
        if (!run(q, {open}, failure))
            return false;
    }
    CachedStatement q = StatementCache::prepare(
        mainDb(), QStringLiteral("INSERT INTO tblLeihhistorie (nLeiher, nGeliehen, Kategorie, Von, "
                                 "Bis, Zurück) VALUES (?, ?, ?, ?, ?, 0)"));
    // A date that is not set is stored as NULL, which fromStored reads back as an invalid date.
    return run(q,
               {idValue(strIDLeiher), idValue(strIDGeliehen), strKategorie,
                m_vom.isValid() ? QVariant(LendingDates::toStored(m_vom)) : QVariant(),
                m_bis.isValid() ? QVariant(LendingDates::toStored(m_bis)) : QVariant()},
               failure);
}

bool VerleihManager::writeReturn(const QString &strIDGeliehen, const QString &strKategorie,
                                 QString &failure)
{
    CleanInput4DB(m_bemerkung, 255, false, true);
    // Bis gets the date of the return and loses the due date it held. The update closes the open
    // rows of the entry for any borrower, and finding none still counts as success, since only an
    // error in the statement gives false.
    CachedStatement q = StatementCache::prepare(
        mainDb(), QStringLiteral("UPDATE tblLeihhistorie SET Bis = ?, Zurück = -1, Bemerkung = ? "
                                 "WHERE nGeliehen = ? AND Kategorie = ? AND Zurück = 0"));
    return run(q,
               {m_bis.isValid() ? QVariant(LendingDates::toStored(m_bis)) : QVariant(), m_bemerkung,
                idValue(strIDGeliehen), strKategorie},
               failure);
}

bool VerleihManager::Save(const QString &strIDLeiher, const QString &strIDGeliehen,
                          const QString &strKategorie, ErrPair &err)
{
    // There is nothing to save without a borrower, so this gives false and leaves err unset;
    // LendingRow::save relies on that to tell it from a failure. A return needs no borrower.
    if (strIDLeiher.isEmpty() && !m_zurück)
        return false;
    Savepoint sp(QStringLiteral("lending_save"));
    QString failure;
    bool ok = sp.isOpen();
    if (!ok)
        failure = sp.error();
    if (ok) {
        ok = m_zurück ? writeReturn(strIDGeliehen, strKategorie, failure)
                      : writeLending(strIDLeiher, strIDGeliehen, strKategorie, failure);
    }
    // Releasing is part of the write: if no outer transaction is open, this is where SQLite
    // commits, and that can fail too.
    if (ok && !sp.release()) {
        failure = sp.error();
        ok = false;
    }
    if (!ok) {
        sp.rollback();
        fail(3001, failure, QStringLiteral("Function"), QStringLiteral("Save"), err);
    }
    return ok;
}

QString VerleihManager::dueColumnName()
{
    return g_strDBLanguage == QLatin1String("DE") ? QStringLiteral("Bis") : QStringLiteral("Until");
}

std::unique_ptr<LendingRecordSet> VerleihManager::LoadVerleihStatus(bool blnLoadAll)
{
    QString sql = QStringLiteral("SELECT * FROM qryVerleihStatus");
    QVariantList values;
    if (!blnLoadAll) {
        // date() drops a time of day, and <= includes today: on 2024-03-10 an entry due on the
        // 10th is listed and one due on the 11th is not. An entry without a due date drops out, as
        // a comparison with NULL is not true.
        sql += QStringLiteral(" WHERE date(") + quoted(dueColumnName()) + QStringLiteral(") <= ?");
        values << LendingDates::toStored(LendingClock::today());
    }
    // Columns 4 and 5, counted from 0, are shown in the user's date format. The numbers depend on
    // the column order of qryVerleihStatus and must change with it.
    auto rs = std::make_unique<LendingRecordSet>(sql, values, QList<int>{4, 5});
    ErrPair err;
    if (!rs->Requery(err)) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        // Null tells the caller that the query failed; the error is already in the log.
        return nullptr;
    }
    return rs;
}

std::unique_ptr<LendingRecordSet> VerleihManager::LoadHistorie(const QString &strCondition,
                                                               const QVariantList &values)
{
    QString sql = QStringLiteral("SELECT * FROM qryVerleihHistorie");
    // The condition becomes part of the SQL as it stands. Values belong in it as question marks,
    // with values listing them in the same order.
    if (!strCondition.isEmpty())
        sql += QStringLiteral(" WHERE ") + strCondition;
    // The dates sit one column further right here than in the status query.
    auto rs = std::make_unique<LendingRecordSet>(sql, values, QList<int>{5, 6});
    ErrPair err;
    if (!rs->Requery(err)) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return nullptr;
    }
    return rs;
}

// --- LendingReturn

QString LendingReturn::mainTable(const QString &kategorie)
{
    // The comparison is case-sensitive, and an empty result stands for an unknown category, which
    // markReturned treats as an error. The table name must come from this fixed set because a
    // placeholder cannot stand for a table in SQL.
    if (kategorie == QLatin1String("Audio"))
        return QStringLiteral("tblAudioMain");
    if (kategorie == QLatin1String("Video"))
        return QStringLiteral("tblVideoMain");
    if (kategorie == QLatin1String("DVD-Archiv"))
        return QStringLiteral("tblDVDArchivMain");
    return {};
}

bool LendingReturn::entriesOf(const Row &row, QList<qint32> &ids, QString &failure)
{
    ids.clear();
    // Only audio rows are expanded: a CD can appear as one row that stands for many tracks, each
    // an entry with its own lending.
    if (row.kategorie == QLatin1String("Audio")) {
        QSqlQuery q(mainDb());
        q.setForwardOnly(true);
        if (!run(q, QStringLiteral("SELECT IsCD FROM tblAudioMain WHERE ID = ?"), {row.id},
                 failure))
            return false;
        if (q.next() && q.value(0).toInt() != 0) {
            // Lets go of the first result before q is prepared again. The next query compares with
            // IS because = is not true for two NULLs; a disc without a due date would otherwise
            // find none of its tracks.
            q.finish();
            // The open lendings of this disc's tracks with the row's
            // borrower and dates: what the grouped row stands for.
            if (!run(q,
                     QStringLiteral(
                         "SELECT T.ID FROM tblAudioMain AS R INNER JOIN tblAudioMain AS T "
                         "ON T.nAlbum IS R.nAlbum AND T.AudioCDToc IS R.AudioCDToc "
                         "AND T.IsCD <> 0 "
                         "INNER JOIN tblLeihhistorie AS H ON H.nGeliehen = T.ID "
                         "AND H.Kategorie = 'Audio' AND H.Zurück = 0 "
                         "INNER JOIN tblLeiher AS L ON L.ID = H.nLeiher "
                         "WHERE R.ID = ? AND L.Person IS ? AND date(H.Von) IS ? "
                         "AND date(H.Bis) IS ? ORDER BY T.ID"),
                     {row.id, row.person,
                      row.von.isValid() ? QVariant(LendingDates::toStored(row.von)) : QVariant(),
                      row.bis.isValid() ? QVariant(LendingDates::toStored(row.bis)) : QVariant()},
                     failure))
                return false;
            while (q.next())
                ids << q.value(0).toInt();
            // Without a match the row's own entry is used, so a true result comes with at least
            // one ID.
            if (ids.isEmpty())
                ids << row.id;
            return true;
        }
    }
    ids << row.id;
    return true;
}

bool LendingReturn::markReturned(const QList<Row> &rows, VerleihManager &objVerleihManager,
                                 ErrPair &err)
{
    QString failure;
    bool ok = true;
    {
        // One savepoint spans all rows, so an error in the third row also takes back the first
        // two. The block ends before the error is logged, and the destructor has undone a
        // broken-off batch by then.
        Savepoint sp(QStringLiteral("lending_return"));
        ok = sp.isOpen();
        if (!ok)
            failure = sp.error();
        for (const Row &row : rows) {
            if (!ok)
                break;
            const QString table = mainTable(row.kategorie);
            if (table.isEmpty()) {
                failure = QStringLiteral("Unknown category '%1'").arg(row.kategorie);
                ok = false;
                break;
            }
            QList<qint32> ids;
            if (!entriesOf(row, ids, failure)) {
                ok = false;
                break;
            }
            for (qint32 id : std::as_const(ids)) {
                QSqlQuery q(mainDb());
                // Both places must agree: the main table drops its borrower and the history closes
                // the open lending. writeReturn is called directly, not through Save, since the
                // savepoint around the loop already covers it.
                if (!run(q,
                         QStringLiteral("UPDATE %1 SET nVerliehen = NULL WHERE ID = ?").arg(table),
                         {id}, failure) ||
                    !objVerleihManager.writeReturn(QString::number(id), row.kategorie, failure)) {
                    ok = false;
                    // Leaves only the inner loop; the test of ok at the top of the outer loop
                    // stops the remaining rows.
                    break;
                }
            }
        }
        if (ok && !sp.release()) {
            failure = sp.error();
            ok = false;
        }
    }
    if (!ok) {
        err.lngErrNo = 3001;
        err.strErrDescr =
            Krondel::errorText(failure, QStringLiteral("frmVerleihErinnerung"),
                               QStringLiteral("Sub"), QStringLiteral("mnuGridZurück_Click"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
    }
    return ok;
}
