#pragma once

// What became of one file handed to a portable player. The views count
// these for their report. A file of the same name on the player is replaced
// by the copy.
enum class CopyOutcome {
    Copied,         // the file is on the player
    Unsupported,    // the player does not play the file's medium
    Missing,        // the source file does not exist (any more)
    NoRoom,         // the player's volume has too little free space
    AlreadyThere,   // kept for the views' reports; a copy no longer ends so
    Failed,         // reading or writing failed; the error pair says why
    PlayerNotFound, // no mounted volume carries the player's label; the user was told
};

// True for the outcomes after which a copy run cannot go on with the next
// file (the player is full, gone, or a write failed).
inline bool endsCopyRun(CopyOutcome outcome)
{
    return outcome == CopyOutcome::NoRoom || outcome == CopyOutcome::PlayerNotFound ||
           outcome == CopyOutcome::Failed;
}
