#pragma once

#include <QString>

// The six tag fields the catalogue writes back into an audio file.
struct AudioTagFields
{
    QString title;
    QString artist;
    QString album;
    QString genre;
    QString year;  // not a number: no year
    QString track; // not a number: no track
};

// Writes tag fields into an audio file without ever leaving it half
// written: the tag goes into a copy beside the file, the copy is read back
// and compared, and only then does it replace the original (one rename).
// Any failure leaves the original untouched and removes the copy.
// Only the fields the entry changes are written. A field keeps the file's
// own text where the entry holds that text or what the catalogue made of
// it on reading (cut to its column or the panel's box, trimmed, a genre
// number by its name, a lookup value in another letter case; the year of a
// full date, the number of a track "3/12"); a file the entry does not
// change is not touched at all. A file whose tag a write would spoil (see
// Unwritable) is left as it is.
// A write fills no tag from another, adds no empty field and keeps the
// form of the tags: an ID3v2 tag its version, APE keys their spelling.
// TagLib opens the file only in the media-info helper, under its limits
// (see audiotagedit.h), read-only, and the copy is made only when the entry
// changes the tag (a file the entry does not change is written in a folder
// that takes no copy, too): the helper writes the copy, and the copy
// replaces the file only when that write succeeded and the file stayed as
// it was when the helper read it (size and times of change). A file that
// would crash TagLib, stall it or fill its memory is left as it is.
// A new track number keeps the total the file had ("5/12" becomes "6/12").
// The error texts name the file and the reason, in the user's language.
class AudioTagWriter
{
public:
    enum Error {
        NoError = 0,
        NotAudio = 1,    // TagLib does not recognise the file
        CopyFailed = 2,  // the copy could not be made
        SaveFailed = 3,  // TagLib refused to save the tag
        CheckFailed = 4, // the copy did not read back what was written
        ReplaceFailed = 5,
        NotRead = 6, // the helper could not write the copy, or the file changed meanwhile
        // The file holds the tag in a form a write would lose part of (or
        // none that can be written at all): it is left as it is.
        Unwritable = 7,
    };

    bool write(const QString &filePath, const AudioTagFields &fields);

    Error lastErrorNumber() const { return m_error; }
    QString lastErrorText() const { return m_errorText; }

private:
    bool fail(Error error, const QString &text);
    Error m_error = NoError;
    QString m_errorText;
};
