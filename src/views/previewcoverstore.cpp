/*
 * Checks, scales and saves small cover pictures. A file's bytes pass through read, which
 * recognises the format by content and test-decodes them; store then writes those same bytes
 * unchanged into the entry's row, and scaledImage later decodes them for display. Both database
 * writes share one helper that prepares, binds and runs the statement on a named connection.
 */
#include "views/previewcoverstore.h"
#include "platform/boundedread.h"

#include "db/dberror.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace PreviewCoverStore {

Format formatOf(const QByteArray &b)
{
    // The length test comes first, so data shorter than three bytes is never indexed.
    if (b.size() >= 3 && uchar(b[0]) == 0xFF && uchar(b[1]) == 0xD8 && uchar(b[2]) == 0xFF)
        return Format::Jpeg;
    if (b.startsWith(QByteArray::fromRawData("\x89PNG\r\n\x1a\n", 8)))
        return Format::Png;
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
        return Format::Gif;
    return Format::None;
}

Read read(const QString &filePath, Picture &picture, ErrPair &err)
{
    // Emptied at the start and filled only at the end, so every result but Ok leaves the caller an
    // empty picture.
    picture = Picture();
    if (filePath.isEmpty() || !QFileInfo(filePath).isFile())
        return Read::NoFile;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        err.lngErrNo = 75;
        err.strErrDescr = file.errorString();
        return Read::Failed;
    }
    QByteArray bytes;
    if (!BoundedRead::readAll(file, BoundedRead::PictureBytes, bytes)) {
        err.lngErrNo = 7;
        err.strErrDescr = BoundedRead::tooLargeText(filePath, BoundedRead::PictureBytes);
        return Read::Failed;
    }
    const Format format = formatOf(bytes);
    if (format == Format::None)
        return Read::NotAPicture;
    // The size comes from the header; the check that the picture decodes
    // reads it at a thumbnail's size, so a large cover is never decoded whole.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const char *kind = format == Format::Jpeg ? "JPG" : format == Format::Png ? "PNG" : "GIF";
    QImageReader reader(&buffer, kind);
    QSize size = reader.size();
    QImage check;
    if (size.isValid()) {
        // A 3000 x 2000 picture is checked at 64 x 42. One of 1000 x 5 would come to 64 x 0, so
        // expandedTo lifts each side to at least one pixel.
        reader.setScaledSize(
            size.scaled(QSize(64, 64), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        check = reader.read();
    } else {
        check = reader.read();
        // The header gave no size, so it is taken from the fully decoded picture.
        size = check.size();
    }
    if (check.isNull())
        return Read::NotAPicture;
    picture.bytes = bytes;
    picture.size = size;
    return Read::Ok;
}

QSize sizeOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

QImage scaledImage(const QByteArray &bytes, const QSize &box, Qt::AspectRatioMode mode)
{
    if (bytes.isEmpty() || box.isEmpty())
        return QImage();
    QBuffer buffer;
    // The data must be set before opening: QBuffer ignores setData while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid()) {
        // For a box of 100 x 100, a 400 x 200 picture is read at 100 x 50 when the aspect is kept
        // and at 100 x 100 when it is ignored.
        reader.setScaledSize(size.scaled(box, mode).expandedTo(QSize(1, 1)));
        return reader.read();
    }
    // A format whose size is only known once read.
    const QImage image = reader.read();
    return image.isNull() ? image : image.scaled(box, mode, Qt::SmoothTransformation);
}

bool tooLarge(const QSize &size, const QSize &wanted)
{
    // One side over the limit is enough. For a wanted 100 x 100, a width of 300 still passes and
    // 301 is too large.
    return size.width() > wanted.width() * 3 || size.height() > wanted.height() * 3;
}

namespace {

bool run(const QString &connection, const QString &sql, const QVariantList &values, int &rows,
         ErrPair &err)
{
    // With false, a connection that is closed is not opened here.
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.prepare(sql)) {
        err.lngErrNo = DbError::fromSqlError(q.lastError());
        err.strErrDescr = q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        err.lngErrNo = DbError::fromSqlError(q.lastError());
        // A failed statement must not report 0, so an unmapped error becomes the general one.
        if (err.lngErrNo == 0)
            err.lngErrNo = DbError::GeneralFailure;
        err.strErrDescr = q.lastError().text();
        return false;
    }
    rows = q.numRowsAffected();
    return true;
}

} // namespace

bool store(const QString &connection, const QString &table, const QString &column,
           const QString &strID, const QByteArray &bytes, bool &written, ErrPair &err)
{
    int rows = 0;
    written = false;
    // Table and column names can't be bound and go into the SQL text, so they must be plain
    // identifiers chosen by the program.
    if (!run(connection,
             QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ? AND Schreibgeschützt = 0")
                 .arg(table, column),
             {bytes, strID.toLongLong()}, rows, err))
        return false;
    // No matching row, because the ID is missing or the entry is protected, is still a success;
    // only written tells the difference.
    written = rows > 0;
    return true;
}

bool clear(const QString &connection, const QString &table, const QString &column,
           const QString &strID, ErrPair &err)
{
    int rows = 0;
    // The row count is not passed on: true means that the statement ran, not that a row changed.
    return run(connection,
               QStringLiteral("UPDATE %1 SET %2 = NULL WHERE ID = ? AND Schreibgeschützt = 0")
                   .arg(table, column),
               {strID.toLongLong()}, rows, err);
}

void removeTemporary(const QString &filePath)
{
    if (!filePath.isEmpty())
        QFile::remove(filePath);
}

} // namespace PreviewCoverStore
