/*
 * Carries bytes from a database column into an image or a file, and from a file back into a
 * column. Both reading methods pick a connection, fetch the first field through one shared helper
 * that also logs its failures, and then decode or save the bytes. The writing method loads the
 * file first, takes the statement apart with a pattern, looks up the rowid of the row and updates
 * that one row. The flag for the file-name repair is the one piece of state that outlives a call.
 */
#include "common/dbbitmap.h"
#include "platform/boundedread.h"

#include "common/commonerrors_p.h"
#include "common/commonsql_p.h"
#include "db/dbconnection.h"
#include "platform/services.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>

using namespace CommonErrors;

namespace {

const QString Module = QStringLiteral("DBBitmap");

// Selector 2 hands back the caller's own connection. An unknown selector gives an invalid
// QSqlDatabase, which CommonSql::run refuses as a closed object, so callers need no check of their
// own.
QSqlDatabase connectionOf(qint16 executionDB, const QSqlDatabase &own)
{
    if (executionDB == 2)
        return own;
    if (executionDB == DB_MAIN || executionDB == DB_USER)
        return connectionFor(executionDB);
    return QSqlDatabase();
}

// Field 0 of the first row; false (pair filled and logged) when the
// statement fails or gives no row.
bool readColumn(const QSqlDatabase &db, const QString &sql, QByteArray &bytes, bool &isNull,
                ErrPair &err, const QString &procedure)
{
    QSqlQuery query;
    if (!CommonSql::run(db, sql, {}, query, err, Module, Function, procedure)) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    if (!query.next()) {
        fail(err, NoCurrentRecord, description(NoCurrentRecord), Module, Function, procedure);
        return false;
    }
    // For NULL the caller's bytes stay untouched, so the flag is what tells NULL from an empty
    // value: DB2File writes an empty file for the latter and no file for the former.
    isNull = query.isNull(0);
    if (!isNull)
        bytes = query.value(0).toByteArray();
    return true;
}

// Characters that the file systems the catalogue's files travel to refuse
// in a file name.
const QString BadNameCharacters = QStringLiteral("?/\\:*<>|\"");

bool isBadFileName(const QString &name)
{
    // Expects the name without its folder: the set holds the slash and the colon, so a full path
    // would count as bad.
    for (const QChar c : name) {
        if (BadNameCharacters.contains(c))
            return true;
    }
    return false;
}

} // namespace

bool DBBitmap::DB2Bitmap(const QString &strSQLStatement, QImage &picPicture, ErrPair &err,
                         qint16 ExecutionDB, const QSqlDatabase &conOwnDBConnection)
{
    const QString procedure = QStringLiteral("DB2Bitmap");
    QByteArray bytes;
    bool isNull = true;
    if (!readColumn(connectionOf(ExecutionDB, conOwnDBConnection), strSQLStatement, bytes, isNull,
                    err, procedure))
        return false;
    CommonSql::pump();
    picPicture = QImage();
    if (bytes.size() >= 2) {
        // Decoding goes into a local image, so the caller's picture is still the null one when the
        // bytes turn out to be no picture.
        QImage image;
        if (!image.loadFromData(bytes)) {
            fail(err, InvalidPicture, description(InvalidPicture), Module, Function, procedure);
            return false;
        }
        picPicture = image;
    }
    return true;
}

bool DBBitmap::DB2File(const QString &strSQLStatement, QString &strFilePath, ErrPair &err,
                       qint16 ExecutionDB, const QSqlDatabase &conOwnDBConnection)
{
    const QString procedure = QStringLiteral("DB2File");
    QByteArray bytes;
    bool isNull = true;
    if (!readColumn(connectionOf(ExecutionDB, conOwnDBConnection), strSQLStatement, bytes, isNull,
                    err, procedure))
        return false;
    if (!isNull) {
        CommonSql::pump();
        // For "covers/a:b.jpg" the slash is at 6, which gives the folder "covers/" and the name
        // "a:b.jpg", repaired to "ab.jpg". Without a slash lastIndexOf gives -1: the folder is
        // then empty and the whole text is the name.
        const qsizetype slash = strFilePath.lastIndexOf(QLatin1Char('/'));
        const QString folder = strFilePath.left(slash + 1);
        QString name = strFilePath.mid(slash + 1);
        if (isBadFileName(name)) {
            if (m_fileNameRepaired) {
                fail(err, BadFileName, description(BadFileName), Module, Function, procedure);
                return false;
            }
            // Set before the message and the write, so the one repair is used up even if saving
            // then fails.
            m_fileNameRepaired = true;
            for (const QChar c : BadNameCharacters)
                name.remove(c);
            strFilePath = folder + name;
            Services::messages().show(
                MessageService::join(
                    {GetString(615,
                               QStringLiteral("Es sind ungültige Zeichen für den Dateinamen im "
                                              "Covername vorhanden.")),
                     QString(),
                     GetString(616, QStringLiteral("Tavlin wird versuchen, alle ungültigen Zeichen "
                                                   "aus dem Dateiname zu entfernen.")),
                     GetString(617, QStringLiteral(
                                        "Sollte das Cover dennoch nicht gespeichert werden können, "
                                        "tragen Sie den Namen für das Cover selber ein, oder "
                                        "löschen Sie die ungültigen Zeichen im Covernamen."))}),
                MessageService::Icon::Critical, MessageService::Buttons::Ok);
        }
        QSaveFile file(strFilePath);
        // The order of the tests matters: commit is reached after a complete write, and it is what
        // puts the new content in place of the old file. After a short write the temporary copy is
        // discarded and an existing file keeps its content.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.commit()) {
            fail(err, PathFileAccess,
                 description(PathFileAccess) + QStringLiteral(" (") + file.errorString() +
                     QLatin1Char(')'),
                 Module, Function, procedure);
            return false;
        }
    }
    CommonSql::pump();
    return true;
}

bool DBBitmap::Bitmap2DB(const QString &strSQLStatement, const QString &strFilePath, ErrPair &err,
                         qint16 ExecutionDB, const QSqlDatabase &conOwnDBConnection)
{
    const QString procedure = QStringLiteral("Bitmap2DB");
    QFile file(strFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        // Tells a file that is missing from one that exists but cannot be opened.
        const qint32 number = file.exists() ? PathFileAccess : FileNotFound;
        fail(err, number, description(number), Module, Function, procedure);
        return false;
    }
    QByteArray bytes;
    if (!BoundedRead::readAll(file, BoundedRead::PictureBytes, bytes)) {
        fail(err, InvalidPicture, BoundedRead::tooLargeText(strFilePath, BoundedRead::PictureBytes),
             Module, Function, procedure);
        return false;
    }
    file.close();
    if (bytes.isNull())
        bytes = QByteArray("", 0); // an empty file is an empty value, not NULL
    CommonSql::pump();

    // The row and column that the statement reads are written by rowid.
    static const QRegularExpression form(
        QStringLiteral("^\\s*SELECT\\s+(?:(?:\\[[^\\]]+\\]|\\w+)\\.)?(\\[[^\\]]+\\]|\\w+)\\s+"
                       "FROM\\s+(\\[[^\\]]+\\]|\\w+)\\s+(WHERE\\s+.+)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption |
            QRegularExpression::UseUnicodePropertiesOption);
    // "SELECT [Front] FROM tblCover WHERE ID = 5" gives group 1 "[Front]", group 2 "tblCover" and
    // group 3 "WHERE ID = 5". Brackets stay part of the captured names, so these can be put into
    // new statements as they are. A table prefix before the column is matched but not captured,
    // since the SET clause takes the bare column.
    const QRegularExpressionMatch m = form.match(strSQLStatement);
    if (!m.hasMatch()) {
        fail(err, InvalidProcedureCall,
             QStringLiteral("The statement does not read one column of one table"), Module,
             Function, procedure);
        return false;
    }
    const QSqlDatabase db = connectionOf(ExecutionDB, conOwnDBConnection);
    QSqlQuery query;
    // Both pieces go into one arg call, which replaces them in a single pass. With chained calls,
    // a "%1" or "%2" inside the caller's condition could be taken for a placeholder.
    if (!CommonSql::run(db,
                        QStringLiteral("SELECT rowid FROM %1 %2").arg(m.captured(2), m.captured(3)),
                        {}, query, err, Module, Function, procedure)) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    if (query.next()) {
        const QVariant rowid = query.value(0);
        // The rowid has been copied out, so the reading statement can be released before the same
        // table is written. Its cursor would otherwise still be open during the UPDATE.
        query = QSqlQuery();
        if (!CommonSql::run(db,
                            QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                                .arg(m.captured(2), m.captured(1)),
                            {bytes, rowid}, query, err, Module, Function, procedure)) {
            Krondel::logError(err.lngErrNo, err.strErrDescr);
            return false;
        }
    }
    query = QSqlQuery();
    CommonSql::pump();
    return true;
}
