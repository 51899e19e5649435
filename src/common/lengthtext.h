#pragma once

#include <QString>

class QLineEdit;

// Lengths as the user types them into a length box: hours, minutes and
// seconds from the left, separated by colons, any number of hour places
// (an audio book or a long recording is a hundred hours and more). The
// panels of audio and video share one box shape and one reading, so that a
// length is taken the same way wherever it is typed.
namespace LengthText {

// Hours, minutes and seconds of a text in that form; a part left out or
// empty counts as 0. False for a text that is not of that form.
bool split(const QString &text, qint64 &hours, int &minutes, int &seconds);
// The typed text in the form h:mm:ss, its hours with at least `hourPlaces`
// places (no other leading zeros), minutes and seconds with two; a text
// not of the form is returned as it is.
QString normalised(const QString &text, int hourPlaces);
// The box takes digits and two colons only, and refuses a key that would
// make a length longer than a length in seconds can be stored (32 bits).
void install(QLineEdit *box);

} // namespace LengthText
