#pragma once

#include "errlog/krondel.h"

#include <QImage>
#include <QSqlDatabase>
#include <QString>

// Moves the content of one long-binary column of one row between the
// database and a picture or a file. The statement selects the column as its
// first column and the row as its first row ("SELECT Front FROM tblCover
// WHERE ID = " + key). ExecutionDB 0 runs it on the main catalogue, 1 on the
// user settings, 2 on conOwnDBConnection; other values fail.
//
// Each operation fills the error pair (" (Modul DBBitmap - Function ...)"),
// logs and returns false on failure. The only message shown is that of the
// file-name repair of DB2File.
class DBBitmap
{
public:
    // picPicture receives the picture of the column, decoded in memory; a
    // NULL column or one of fewer than two bytes gives the null picture.
    // No row, and bytes that are no picture, fail (the picture is then null;
    // a failure before the decoding leaves it as it was).
    bool DB2Bitmap(const QString &strSQLStatement, QImage &picPicture, ErrPair &err,
                   qint16 ExecutionDB, const QSqlDatabase &conOwnDBConnection = QSqlDatabase());

    // Writes the column's bytes to strFilePath (replacing a file there
    // through a temporary copy); a NULL column writes nothing. A file name
    // holding one of ? / \ : * < > | or the double quote is a bad file name:
    // the first time for this object the characters are removed from the
    // name, strFilePath gets the new path, the user is told (texts 615 to
    // 617) and the file is written; later bad names fail with error 52.
    bool DB2File(const QString &strSQLStatement, QString &strFilePath, ErrPair &err,
                 qint16 ExecutionDB, const QSqlDatabase &conOwnDBConnection = QSqlDatabase());

    // Stores the bytes of the file into the column of the selected row (an
    // empty file as an empty value). A statement without a row stores
    // nothing and succeeds. The statement must read one column of one table:
    // "SELECT col FROM table WHERE condition".
    bool Bitmap2DB(const QString &strSQLStatement, const QString &strFilePath, ErrPair &err,
                   qint16 ExecutionDB, const QSqlDatabase &conOwnDBConnection = QSqlDatabase());

private:
    bool m_fileNameRepaired = false;
};
