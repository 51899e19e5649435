#pragma once

// The media-info helper's reading mode ("tavlin-mediainfo --verify"): it
// reads files for the proof of a tag write that another helper process
// made (see TagItems::verifyRequest), by the bytes the files hold. It opens
// each file read-only, writes none and parses no tag with a tag library.

namespace TagVerify {

// Answers requests on standard input until its end; the process's exit
// code.
int run();

} // namespace TagVerify
