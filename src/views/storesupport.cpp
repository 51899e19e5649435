#include "views/storesupport.h"

#include "db/dbconnection.h"
#include "db/dberror.h"
#include "platform/services.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace StoreSupport {

QSqlDatabase mainDb()
{
    return QSqlDatabase::database(g_conMainDB, false);
}

bool fail(ErrPair &err, const QSqlError &e, const QString &module, const char *procedure)
{
    err.lngErrNo = e.isValid() ? DbError::fromSqlError(e) : DbError::ClosedObject;
    if (err.lngErrNo == 0)
        err.lngErrNo = DbError::GeneralFailure;
    err.strErrDescr = Krondel::errorText(
        e.isValid() && !e.text().isEmpty()
            ? e.text()
            : QStringLiteral("Operation is not allowed when the object is closed."),
        module, QStringLiteral("Function"), QString::fromLatin1(procedure));
    return false;
}

CachedStatement entryStatement(const QString &table)
{
    return StatementCache::prepare(
        mainDb(), QStringLiteral("SELECT %1.*, tblCover.Name AS CoverName FROM %1 "
                                 "LEFT JOIN tblCover ON tblCover.ID = %1.nCover WHERE %1.ID = ?")
                      .arg(table));
}

namespace {

// What the driver binds as NULL: a null value, text or byte array.
bool bindsNull(const QVariant &v)
{
    if (v.isNull())
        return true;
    if (v.typeId() == QMetaType::QString)
        return v.toString().isNull();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().isNull();
    return false;
}

bool isIntegral(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

bool sameStoredValue(const QVariant &stored, const QVariant &bound)
{
    const bool storedNull = bindsNull(stored), boundNull = bindsNull(bound);
    if (storedNull || boundNull)
        return storedNull && boundNull;
    const int kind = stored.typeId();
    if (kind == QMetaType::QByteArray || bound.typeId() == QMetaType::QByteArray)
        return kind == bound.typeId() && stored.toByteArray() == bound.toByteArray();
    if (kind == QMetaType::QString || bound.typeId() == QMetaType::QString)
        return kind == bound.typeId() && stored.toString() == bound.toString();
    if (isIntegral(stored) && isIntegral(bound))
        return stored.toLongLong() == bound.toLongLong();
    if (kind == QMetaType::Double && bound.typeId() == QMetaType::Double)
        return stored.toDouble() == bound.toDouble();
    return false;
}

FieldIndex::FieldIndex(const QSqlRecord &record)
{
    m_names.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        m_names << record.fieldName(i);
}

int FieldIndex::operator()(const QString &name) const
{
    const qsizetype count = m_names.size();
    for (qsizetype k = 0; k < count; ++k) {
        const qsizetype i = (m_next + k) % count;
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            m_next = i + 1;
            return int(i);
        }
    }
    return -1;
}

bool readEntry(QSqlQuery &q, const QString &strID, const QString &module, ErrPair &err)
{
    q.addBindValue(strID.toLongLong());
    if (!q.exec())
        return fail(err, q.lastError(), module, "load");
    if (!q.next())
        return entryGone(err, module, "load");
    return true;
}

bool entryGone(ErrPair &err, const QString &module, const char *procedure)
{
    err.lngErrNo = EntryGone;
    err.strErrDescr = Krondel::errorText(
        GetString(23062, QStringLiteral("Der Eintrag ist nicht mehr im Katalog; ein anderes "
                                        "Programm hat ihn gelöscht.")),
        module, QStringLiteral("Function"), QString::fromLatin1(procedure));
    return false;
}

} // namespace StoreSupport
