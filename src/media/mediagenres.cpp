/*
 * Gives TagLib's ID3v1 genre names as QString, null for -1 or 256.
 */
#include "media/mediagenres.h"

#include <taglib/id3v1genres.h>

QString StandardGenreName(int number)
{
    if (number < 0 || number > 255)
        return QString();
    return QString::fromStdWString(TagLib::ID3v1::genre(number).toWString());
}
