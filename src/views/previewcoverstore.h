#pragma once

#include "errlog/krondel.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The preview covers of the category views: small pictures kept as their
// file's bytes in a column of the entry's row. A picture is recognised by
// its content (JPEG, PNG or GIF), whatever its name says.
namespace PreviewCoverStore {

enum class Format { None, Jpeg, Png, Gif };
Format formatOf(const QByteArray &bytes);

// What reading a picture file gave.
enum class Read { Ok, NoFile, NotAPicture, Failed };
struct Picture
{
    QByteArray bytes;
    QSize size;
};
// Reads the file and checks that it is a picture of a known format that
// decodes; err is filled only for Failed (the file could not be read).
Read read(const QString &filePath, Picture &picture, ErrPair &err);

// The picture's size as its header gives it; invalid when it does not.
QSize sizeOf(const QByteArray &bytes);

// The picture scaled into box, keeping its aspect or stretched to the box,
// read at that size (a JPEG is decoded at a fraction of its size, never
// whole); null when the bytes hold no picture.
QImage scaledImage(const QByteArray &bytes, const QSize &box,
                   Qt::AspectRatioMode mode = Qt::KeepAspectRatio);

// Whether the picture is bigger than three times the size the view wants.
bool tooLarge(const QSize &size, const QSize &wanted);

// Writes the bytes into column of table for the entry, unless it is
// write-protected; the values are bound. written tells whether the row took
// them.
bool store(const QString &connection, const QString &table, const QString &column,
           const QString &strID, const QByteArray &bytes, bool &written, ErrPair &err);
// Clears the column of an entry that is not write-protected.
bool clear(const QString &connection, const QString &table, const QString &column,
           const QString &strID, ErrPair &err);

// Deletes a temporary picture that a search handed over; an empty path or a
// missing file is no failure.
void removeTemporary(const QString &filePath);

} // namespace PreviewCoverStore
