/*
 * Moves the user's options between one settings row in SQLite and the members of a User object.
 * Init reads the row, creating it if the table is empty, passes each column through convertStored
 * and setFromStored, and then registers the object for the shared helpers and the database layer.
 * Save goes the other way, through value and toStored, inside one transaction. Fields are matched
 * to columns by position, and the switch cases are generated from the field list, so both
 * directions follow the same order. The destructor withdraws the registrations, because they refer
 * to the object itself.
 */
#include "settings/user.h"

#include "common/usersettingsaccess.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/dbfiles.h"
#include "db/sqlitelayer.h"
#include "platform/services.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <cmath>
#include <limits>

using UserSettingsRecord::Field;
using UserSettingsRecord::FieldType;

std::unique_ptr<User> g_objUser;

namespace {

const QString ModuleName = QStringLiteral("User");
// These numbers leave convertStored through errNo; Init logs them but does not put them into its
// own err.
constexpr qint32 ErrOverflow = 6;
constexpr qint32 ErrTypeMismatch = 13;
// A settings row that is still missing right after it was added.
constexpr qint32 ErrNoCurrentRecord = 3021;

QString tableName()
{
    return QString::fromLatin1(UserSettingsRecord::TableName);
}
QString keyColumn()
{
    return QString::fromLatin1(UserSettingsRecord::KeyColumn);
}

// Wraps a column name as an SQL identifier, doubling embedded quotes: a"b becomes "a""b". It is
// needed because the names are read from the table itself and cannot be bound as values. The inner
// QString copy is there because replace changes the string in place.
QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Fills err for failures that have no QSqlError behind them, then logs the same text. The line is
// a parameter because __LINE__ used in here would give this function's line instead of the failing
// one.
void fail(ErrPair &err, qint32 number, const QString &description, const QString &procedure,
          int line)
{
    err.lngErrNo = number;
    err.strErrDescr =
        Krondel::errorText(description, ModuleName, QStringLiteral("Function"), procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr, line);
}

// Counterpart of fail for errors reported by the database driver; DbError::fill writes number and
// text into err before they are logged.
void failQuery(ErrPair &err, const QSqlError &error, const QString &procedure, int line)
{
    DbError::fill(err, error, ModuleName, QStringLiteral("Function"), procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr, line);
}

// Decides by the variant's actual type, not by whether its content could be read as a number.
// Texts therefore go through parseNumber, and types outside this list that are not texts, such as
// byte arrays, end as a type mismatch.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}

// Reads a text as a number: the C form first, then the user's locale; the
// Boolean words count as -1 and 0, as stored Booleans do.
bool parseNumber(const QString &raw, double &number)
{
    // Surrounding blanks are dropped before the word comparisons, so " true " counts as -1 too.
    const QString text = raw.trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("Wahr"), Qt::CaseInsensitive) == 0) {
        number = -1;
        return true;
    }
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("Falsch"), Qt::CaseInsensitive) == 0) {
        number = 0;
        return true;
    }
    bool ok = false;
    // The C form has to come first: "1.234" then reads as 1.234 even under a German locale, where
    // the dot groups thousands and the result would be 1234.
    number = QLocale::c().toDouble(text, &ok);
    if (!ok)
        number = QLocale().toDouble(text, &ok);
    // The C form also accepts words such as "inf" and "nan"; the finite check turns them away, so
    // no range test or cast has to deal with them. An empty text fails here as well, since it
    // parses in neither form.
    return ok && std::isfinite(number);
}

// The database value bound for a property value.
QVariant toStored(const QVariant &value, FieldType type)
{
    // Works on variants that value() has already given the field's own type, so the conversions
    // here cannot fail.
    switch (type) {
    case FieldType::Text: {
        // A null QString would be written as NULL, which reads back as the
        // default ("Arial" for CoverFontName) instead of the empty text.
        const QString text = value.toString();
        return text.isNull() ? QStringLiteral("") : text;
    }
    case FieldType::Boolean:
        // True is written as -1. Reading back only asks whether the number differs from 0, so a
        // row holding 1 loads as true as well.
        return value.toBool() ? -1 : 0;
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        return value.toInt();
    case FieldType::Double:
        return value.toDouble();
    }
    return {};
}

} // namespace

// Answers the shared helpers with this object's values.
class User::Access : public UserSettingsAccess
{
public:
    // Keeps a reference, not a copy, so the helpers see a changed setting at once, before any
    // Save. The User must therefore outlive its registration.
    explicit Access(const User &user) : m_user(user) {}
    QString CDROMLetter() const override { return m_user.CDROMLetter(); }
    QString DVDROMLetter() const override { return m_user.DVDROMLetter(); }
    bool AudioOutputCDList() const override { return m_user.AudioOutputCDList(); }
    bool AudioOutputDigitalTracksCDList() const override
    {
        return m_user.AudioOutputDigitalTracksCDList();
    }
    int AudioOutputMinDigitalTracksPerAlbum() const override
    {
        return m_user.AudioOutputMinDigitalTracksPerAlbum();
    }

private:
    const User &m_user;
};

// The User is still being constructed when it is handed over, which works because Access only
// stores the reference and reads nothing yet.
User::User() : m_access(std::make_unique<Access>(*this)) {}

User::~User()
{
    // Withdraws the registrations only if this object is the registered one; a User that was never
    // loaded, or was replaced by a later one, must not cut off the current one. It has to happen
    // here because m_access is destroyed right after this body, and the provider's lambda holds
    // this pointer.
    if (&UserSettingsAccess::instance() == m_access.get()) {
        UserSettingsAccess::setInstance(nullptr);
        DbUser::setProvider({});
    }
}

bool User::convertStored(const QVariant &stored, const Field &field, QVariant &result,
                         qint32 &errNo, QString &errText)
{
    // A null variant counts as NULL whatever the field's type, so passing one to setValue resets
    // that property to its default.
    if (stored.isNull()) {
        result = UserSettingsRecord::defaultValue(field);
        return true;
    }
    // Both helpers return false so that a failing check can return them directly. The result stays
    // untouched on failure, and choosing a replacement is left to the caller.
    const auto mismatch = [&] {
        errNo = ErrTypeMismatch;
        errText = QStringLiteral("Type mismatch: the column %1 holds \"%2\"")
                      .arg(field.columnName(), stored.toString());
        return false;
    };
    const auto overflow = [&] {
        errNo = ErrOverflow;
        errText = QStringLiteral("Overflow: the column %1 holds %2")
                      .arg(field.columnName(), stored.toString());
        return false;
    };

    // Text fields take any stored type in its text form, so a number in a text column is kept as
    // its digits rather than refused.
    if (field.type == FieldType::Text) {
        result = stored.toString();
        return true;
    }

    double number = 0;
    if (isNumber(stored))
        number = stored.toDouble();
    else if (stored.typeId() != QMetaType::QString || !parseNumber(stored.toString(), number))
        return mismatch();

    // Boolean and Double are finished here because neither needs rounding or a range; the
    // whole-number types go on below.
    switch (field.type) {
    case FieldType::Boolean:
        result = number != 0;
        return true;
    case FieldType::Double:
        result = number;
        return true;
    default:
        break;
    }

    // Whole numbers round half to even (banker's rounding).
    const double whole = std::nearbyint(number);
    double low = 0;
    double high = 0;
    // The default branch covers Long, and would also cover a newly added field type that got no
    // case of its own.
    switch (field.type) {
    case FieldType::Byte:
        low = 0;
        high = 255;
        break;
    case FieldType::Integer:
        low = std::numeric_limits<qint16>::min();
        high = std::numeric_limits<qint16>::max();
        break;
    default:
        low = std::numeric_limits<qint32>::min();
        high = std::numeric_limits<qint32>::max();
        break;
    }
    // The range is tested after rounding and before the cast. For a Byte, 254.5 rounds to 254 and
    // is accepted, while 255.5 rounds to 256 and is an overflow; without the test the cast would
    // wrap or be undefined.
    if (whole < low || whole > high)
        return overflow();
    if (field.type == FieldType::Byte)
        result = QVariant::fromValue<quint8>(quint8(whole));
    else if (field.type == FieldType::Integer)
        result = QVariant::fromValue<qint16>(qint16(whole));
    else
        result = QVariant::fromValue<qint32>(qint32(whole));
    return true;
}

QVariant User::value(int position) const
{
    // The macro yields one case per field: position 36 becomes a return of m_CD1PosX wrapped as a
    // double. The key's position 0 and positions past the end give an invalid QVariant.
    switch (position) {
    case UserSettingsRecord::GuidPosition:
        return m_GUID;
#define TAVLIN_USER_GET_CASE(pos, prop, col, type, def, width, since)                              \
    case pos:                                                                                      \
        return QVariant::fromValue<TAVLIN_USER_CPPTYPE_##type>(m_##prop);
        TAVLIN_USER_SETTINGS_FIELDS(TAVLIN_USER_GET_CASE)
#undef TAVLIN_USER_GET_CASE
    default:
        return {};
    }
}

bool User::setValue(int position, const QVariant &value)
{
    // Must come before the call to field(), which indexes the array without a check in release
    // builds.
    if (position <= UserSettingsRecord::GuidPosition || position > UserSettingsRecord::FieldCount)
        return false;
    QVariant converted;
    qint32 errNo = 0;
    QString errText;
    if (!convertStored(value, UserSettingsRecord::field(position), converted, errNo, errText))
        return false;
    return setFromStored(position, converted);
}

bool User::setFromStored(int position, const QVariant &converted)
{
    // Expects a value that convertStored or defaultValue has already brought to the member's exact
    // type; value<T>() would otherwise convert silently, or give an empty value when it cannot.
    // Unlike setValue it accepts the GUID position, which is how Init loads the identifier.
    switch (position) {
    case UserSettingsRecord::GuidPosition:
        m_GUID = converted.toString();
        return true;
#define TAVLIN_USER_SET_CASE(pos, prop, col, type, def, width, since)                              \
    case pos:                                                                                      \
        m_##prop = converted.value<TAVLIN_USER_CPPTYPE_##type>();                                  \
        return true;
        TAVLIN_USER_SETTINGS_FIELDS(TAVLIN_USER_SET_CASE)
#undef TAVLIN_USER_SET_CASE
    default:
        return false;
    }
}

bool User::Init(ErrPair &err)
{
    const QString procedure = QStringLiteral("Init");
    QSqlDatabase db = connectionFor(DB_USER);
    if (!db.isOpen()) {
        fail(err, DbError::ClosedObject,
             QStringLiteral("Operation is not allowed when the object is closed."), procedure,
             __LINE__);
        return false;
    }

    // The row with key 1 is the one Save writes; a table whose only row has
    // another key still gives that row.
    const QString select = QStringLiteral("SELECT * FROM %1 ORDER BY (%2 = %3) DESC, %2 LIMIT 1")
                               .arg(tableName(), keyColumn())
                               .arg(UserSettingsRecord::KeyValue);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(select)) {
        failQuery(err, query.lastError(), procedure, __LINE__);
        return false;
    }

    bool rowCreated = false;
    if (!query.next()) {
        // next() returns false both for an empty table and for a read error. Only lastError tells
        // them apart, and a row may be created only in the first case.
        if (query.lastError().isValid()) {
            failQuery(err, query.lastError(), procedure, __LINE__);
            return false;
        }
        // Closes the finished SELECT before the insert writes to the same table; the query object
        // is used again below.
        query.finish();
        // The user's identifier is made once, together with the row.
        QSqlQuery insert(db);
        // Only key and GUID are written, so columns without a default of their own stay NULL and
        // are loaded as the field defaults below. The GUID column's name is taken from the table
        // by position, like the other fields.
        insert.prepare(
            QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                .arg(tableName(), keyColumn(),
                     quotedName(
                         db.record(tableName()).fieldName(UserSettingsRecord::GuidPosition))));
        insert.addBindValue(UserSettingsRecord::KeyValue);
        insert.addBindValue(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
        if (!insert.exec()) {
            failQuery(err, insert.lastError(), procedure, __LINE__);
            return false;
        }
        Services::events().processEvents();
        rowCreated = true;
        if (!query.exec(select)) {
            failQuery(err, query.lastError(), procedure, __LINE__);
            return false;
        }
        if (!query.next()) {
            fail(err, ErrNoCurrentRecord,
                 QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                "deleted."),
                 procedure, __LINE__);
            return false;
        }
    }

    // The record is a copy of the row, so it stays usable after query.finish() for the identifier
    // update.
    const QSqlRecord row = query.record();
    // The key of the row really read, which need not be 1. The update below uses it so that a new
    // identifier lands in that same row.
    const QVariant key = row.value(UserSettingsRecord::KeyPosition);
    // Columns beyond the table's end (an older layout) keep their defaults.
    for (int position = UserSettingsRecord::GuidPosition;
         position <= UserSettingsRecord::FieldCount; ++position) {
        const Field &field = UserSettingsRecord::field(position);
        const QVariant stored = position < row.count() ? row.value(position) : QVariant();
        QVariant converted;
        qint32 errNo = 0;
        QString errText;
        if (!convertStored(stored, field, converted, errNo, errText)) {
            // One unreadable value must not cost the user every other setting.
            Krondel::logError(errNo,
                              Krondel::errorText(errText + QStringLiteral("; its default is used"),
                                                 ModuleName, QStringLiteral("Function"), procedure),
                              __LINE__);
            converted = UserSettingsRecord::defaultValue(field);
        }
        setFromStored(position, converted);
    }
    // Ends the read before anything else writes, including whatever the first-start hook does.
    query.finish();

    // A row that came without an identifier (made by other means) gets one
    // now, once; the readers need it whenever the row exists.
    if (m_GUID.isEmpty() && row.count() > UserSettingsRecord::GuidPosition) {
        const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                           .arg(tableName(),
                                quotedName(row.fieldName(UserSettingsRecord::GuidPosition)),
                                keyColumn()));
        update.addBindValue(guid);
        update.addBindValue(key);
        if (!update.exec()) {
            failQuery(err, update.lastError(), procedure, __LINE__);
            return false;
        }
        m_GUID = guid;
    }

    // Stands after the last step that can fail, so an Init that returns false has not registered
    // this object.
    UserSettingsAccess::setInstance(m_access.get());
    // The database layer reads the archive's file through the same object.
    DbUser::setProvider([this] {
        return DbUserValues{DVDArchivDBPath(), DVDArchivIsActive()};
    });

    // Runs after loading and registration, so the hook already works with filled properties and
    // helpers that answer. What it sets stays in memory until a Save.
    if (m_NickName.isEmpty() || rowCreated) {
        if (m_firstStartHook)
            m_firstStartHook();
    }
    Services::events().processEvents();
    return true;
}

bool User::Save(ErrPair &err)
{
    const QString procedure = QStringLiteral("Save");
    QSqlDatabase db = connectionFor(DB_USER);
    if (!db.isOpen()) {
        fail(err, DbError::ClosedObject,
             QStringLiteral("Operation is not allowed when the object is closed."), procedure,
             __LINE__);
        return false;
    }
    // Read from the live table, because its real column names and column count decide what can be
    // written.
    const QSqlRecord columns = db.record(tableName());
    if (columns.isEmpty()) {
        fail(err, DbError::TableNotFound,
             QStringLiteral("The table %1 does not exist.").arg(tableName()), procedure, __LINE__);
        return false;
    }

    // The count, the insert and the update share this transaction, so a failure in one of them
    // leaves the row as it was.
    if (QSqlError begun; !SqliteLayer::beginWrite(db, begun)) {
        failQuery(err, begun, procedure, __LINE__);
        return false;
    }
    // Fills and logs the error first, then undoes the transaction, and returns false so that each
    // failing step can leave in a single statement.
    const auto rollBack = [&](const QSqlError &error, int line) {
        failQuery(err, error, procedure, line);
        db.rollback();
        return false;
    };

    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(tableName(), keyColumn()));
    query.addBindValue(UserSettingsRecord::KeyValue);
    if (!query.exec() || !query.next())
        return rollBack(query.lastError(), __LINE__);
    const bool rowExists = query.value(0).toLongLong() > 0;
    query.finish();

    // Works on a copy: the member takes a new identifier only once the commit has succeeded, so a
    // failed Save leaves the object without an identifier the database does not have.
    QString guid = m_GUID;
    if (!rowExists) {
        // Without the row nothing would be written; it is made here, with
        // the identifier this user already has, or a new one.
        if (guid.isEmpty())
            guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                           .arg(tableName(), keyColumn(),
                                quotedName(columns.fieldName(UserSettingsRecord::GuidPosition))));
        insert.addBindValue(UserSettingsRecord::KeyValue);
        insert.addBindValue(guid);
        if (!insert.exec())
            return rollBack(insert.lastError(), __LINE__);
    }

    // Every field from position 2, by position; GUID is never written.
    QStringList assignments;
    QVariantList values;
    // Column 0 is the key, so the last position is the column count minus 1. A table of the first
    // layout has 111 columns, and the loop then ends at 110 instead of 135.
    const int last = qMin(UserSettingsRecord::FieldCount, int(columns.count()) - 1);
    for (int position = UserSettingsRecord::GuidPosition + 1; position <= last; ++position) {
        assignments << quotedName(columns.fieldName(position)) + QStringLiteral(" = ?");
        values << toStored(value(position), UserSettingsRecord::field(position).type);
    }
    // A table with only key and GUID gives no assignments, and an UPDATE with an empty SET list
    // would be a syntax error.
    if (!assignments.isEmpty()) {
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                           .arg(tableName(), assignments.join(QStringLiteral(", ")), keyColumn()));
        for (const QVariant &v : std::as_const(values))
            update.addBindValue(v);
        // Placeholders are filled in order of binding, so the key has to follow the field values,
        // as its question mark follows theirs.
        update.addBindValue(UserSettingsRecord::KeyValue);
        if (!update.exec())
            return rollBack(update.lastError(), __LINE__);
    }
    if (!db.commit())
        return rollBack(db.lastError(), __LINE__);
    m_GUID = guid;

    Services::events().processEvents();
    return true;
}

void User::Terminate()
{
    ErrPair saveErr;
    if (!Save(saveErr)) {
        Krondel::logError(saveErr.lngErrNo,
                          Krondel::errorText(saveErr.strErrDescr, ModuleName,
                                             QStringLiteral("Function"),
                                             QStringLiteral("Terminate")),
                          __LINE__);
    }
}
