#pragma once

// The tag edit of the media helper: the two steps of a write (see
// protocol.h for what the program asks and is told).

#include "mediahelper/protocol.h"

#include <QString>

#include <memory>

namespace AudioTagEdit {

// One write in the helper, in its two steps. Used from one thread.
class Edit
{
public:
    Edit();
    ~Edit();
    Edit(const Edit &) = delete;
    Edit &operator=(const Edit &) = delete;

    // Opens the file read-only (its suffix names the format) and finds
    // which fields the entry changes: changed, the file held open for
    // writeCopy(); not changed, the file holds every field already.
    Result open(const QString &filePath, const AudioTagFields &fields);
    // After open() answered "changed": reads the file's audio, to be
    // compared with the copy's, while the program copies the file (the
    // file holds still until its copy replaces it, or the write is refused).
    // writeCopy() reads it itself when it was not taken here.
    void takeAudio();
    // Writes the changes open() found into the copy of the file, which
    // holds the file's bytes, and reads them back; the file is let go.
    // A file in which no audio is found is refused here. Only the file of
    // the copy's identity is written: what stands at its name is opened
    // without following a link, and anything but that file is refused
    // (CopyRefused) before a byte is written.
    Result writeCopy(const CopyFile &copy);
    // Lets the file go without a write.
    void close();

private:
    struct Parsed;
    std::unique_ptr<Parsed> m_parsed;
};

} // namespace AudioTagEdit
