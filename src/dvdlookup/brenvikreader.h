#pragma once

#include "dvdlookup/ctlbrenvik.h"
#include "errlog/krondel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// Reading the answers of the DVD services and of the offline DVD database:
// the list of films found, and one film into udtBrenvik_Data. Answers are
// untrusted text; nothing in them is run or opened.
namespace BrenvikReader {

// One row of the result list, as the search dialog shows it.
struct SearchRow
{
    QString optionTag;    // code "|" multibox flag
    QString titleCaption; // "&" doubled for the label
    QString titleToolTip;
    QString titleTag; // the film's page
    QString fsk;
    QString laufzeit; // with " Min."
    QString genre;
};

// The rows of a search answer. False with a message (text 24) for an
// answer that is not XML or holds errorDocument, false with text 23 when no
// film is listed, false after a logged error (a film element lacking an
// element the row needs); the rows read before the error stay in rows.
// filmCount: the number of films the answer lists (set when readable).
// At most MaxSearchRows rows are read; filmCount still counts every film.
constexpr int MaxSearchRows = 50;
bool ParseSearch(const QString &answer, const QString &workingLanguage, const QString &medium,
                 QList<SearchRow> &rows, ErrPair &err, int *filmCount = nullptr);

// Fetches a preview picture: an http(s) address online, the archive ID
// offline. False with a reason when it could not be had.
using CoverFetcher =
    std::function<bool(const QString &link, bool offline, QByteArray &bytes, QString &why)>;

struct MovieContext
{
    QString workingLanguage; // "DE" or "EN"
    QString globalLanguage;  // the component's search language (age rating)
    bool offlineAnswer = false;
    CoverFetcher fetchCover;
};

// Empties the record: texts empty, numbers 0, the flag false, each list one
// empty entry.
void ClearMovieData(udtBrenvik_Data &data);

// Reads a film answer into data (cleared first). False for an answer that
// is not XML, holds errorDocument or has another document element. A
// value that does not convert leaves only its own field at the default
// (logged); a preview picture that cannot be had shows text 30.
bool ParseMovie(const QString &answer, const MovieContext &context, udtBrenvik_Data &data,
                ErrPair &err);

// The preview picture file of the last read, "" when none was written.
QString lastMiniCoverFile();

// Text to Boolean as the services write it: "true"/"false" in any case,
// numbers (0 is false). False when the text is neither.
bool textToBool(const QString &text, bool &value);

} // namespace BrenvikReader
