#pragma once

#include <QString>

#include <functional>

#include <sys/types.h>

// The six tag fields the catalogue writes back into an audio file.
struct AudioTagFields
{
    QString title;
    QString artist;
    QString album;
    QString genre;
    QString year;  // not a number: no year
    QString track; // not a number: no track

    bool operator==(const AudioTagFields &) const = default;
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
// (see mediahelper/protocol.h), read-only, and the copy is made only when the entry
// changes the tag (a file the entry does not change is written in a folder
// that takes no copy, too): the helper writes the copy, and the copy
// replaces the file only when that write succeeded, the file stayed as it
// was when the helper read it (size and times of change), the copy is
// still the file the program made (the same file, a regular file of a
// plausible size), its audio is byte for byte the file's and a fresh read
// of it shows every other field as the file had it (see mediahelper/audiotagcheck.h).
// A file whose tags hold more than TagLib reads is not written: the save
// would drop it. The copy reaches the disk before the rename, and the
// folder after it (in a Run, once at the run's end). A file that would
// crash TagLib, stall it or fill its memory is left as it is.
// A link is followed: the file it names takes the tag, and the link stays;
// but not one another user may have put at the song's name (see
// mayFollowLink).
// The new file keeps the owner, group, mode and extended attributes of the
// old one; a file with further names (hard links), or one whose owner or
// attributes cannot be kept, is refused before anything changes.
// Each copy is recorded (in the private data folder) before it is made and
// with its identity once made; where the file system makes files without a
// name, the copies of a folder are made so ahead and recorded as a group,
// with one sync, before any of them is named (the writes of a Run share
// the group). removeLeftoverCopies() removes at start what killed writes
// left, and only what the record proves to be their copy.
// A new track number keeps the total the file had ("5/12" becomes "6/12").
// The error texts name the file and the reason, in the user's language;
// what the system said goes into lastErrorDetail(), for the log.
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
        NotRead = 6,      // the helper could not write the copy, or the file changed meanwhile
        TagNotWhole = 7,  // the file's tags hold more than TagLib reads: a save would drop it
        AudioNotKept = 8, // the copy's audio would not be the file's, byte for byte
        FieldNotKept = 9, // a field the write was not to change read back otherwise from the copy
        // The file holds the tag in a form a write would lose part of (or
        // none that can be written at all): it is left as it is.
        Unwritable = 10,
        // Found by the program itself, never told by the helper:
        NotKept = 11, // the file's other names, owner or attributes cannot be kept
        // The copy the helper gave back is not the one made, or implausible;
        // told by the helper, too, when what stands at the copy's name is
        // not the file the program made.
        CopyRefused = 12,
        // A tag item the entry does not change is not in the copy as the file
        // held it, by another reader's read of the copy's bytes.
        ItemNotKept = 13,
        // A link at the song's name that another user may have put there
        // (see mayFollowLink) is not followed.
        LinkNotFollowed = 14,
    };

    // Whether a link at a song's name is followed by a write of user: when
    // it is the user's or root's, or its folder is written by nobody else
    // (only its owner, the user or root, may). A link another user put in
    // a folder shared with him may point at any of the user's files.
    static bool mayFollowLink(uid_t linkOwner, uid_t folderOwner, mode_t folderMode, uid_t user);

    bool write(const QString &filePath, const AudioTagFields &fields);

    Error lastErrorNumber() const { return m_error; }
    QString lastErrorText() const { return m_errorText; }
    // What the system said about the failure (in English), empty when
    // nothing; for the error log only.
    QString lastErrorDetail() const { return m_errorDetail; }
    // Whether the file holds the new tag though write() failed: it was
    // changed while the tag was written, and its changed version lies
    // beside it under the copy's name (the error text names it).
    bool tagWritten() const { return m_written; }

    // Removes the copies of writes that were killed (their process is
    // gone): only a file at a recorded name that is still the file the
    // record names (device and inode), a regular file, looked at without
    // being opened. Called at start; a write calls it once per run, too.
    static void removeLeftoverCopies();

    // The writes of a run over several files: while a run is open on a
    // thread, the writes there sync each folder they renamed a file in
    // once, when the run finishes, instead of after every file. Each copy
    // still reaches the disk before it takes the file's name, so after a
    // power cut a file holds its old bytes or its new ones either way; the
    // end of the run waits until the new names are on the disk, too. A run
    // opened while another is open on the thread belongs to that one.
    class Run
    {
    public:
        Run();
        ~Run(); // finishes the run
        Run(const Run &) = delete;
        Run &operator=(const Run &) = delete;
        // Syncs the folders the run's writes renamed files in; false when
        // one of them did not reach the disk (why names it and the reason;
        // folder and error take the first one and the system's error number).
        bool finish(QString *why = nullptr, QString *folder = nullptr, int *error = nullptr);
        // Work for the run's thread while the disk takes a copy (the next
        // entry's preparation): the next write of the run that syncs a copy
        // runs it once, on this thread, while the sync runs on a thread of
        // its own, and goes on only once both ended. A write started within
        // the work does not run it. Empty: none.
        void whileNextSyncs(std::function<void()> work);
        // Starts the write of the next file (its helper's part, its copy
        // written and read back, up to the copy's sync), so that it runs
        // while the disk takes the copy in hand (within the work above).
        // The run's write of that file with the same fields, the file as it
        // was then, goes on from there, also with a failure kept for it;
        // another write of the file, the next writeAhead or the run's end
        // drops it, its copy removed and the file untouched. Never for the
        // file whose copy syncs now.
        void writeAhead(const QString &filePath, const AudioTagFields &fields);

    private:
        bool m_owner = false;
    };

private:
    Error m_error = NoError;
    QString m_errorText;
    QString m_errorDetail;
    bool m_written = false;
};
