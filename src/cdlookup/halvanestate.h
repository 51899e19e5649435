#pragma once

#include "cdlookup/halvane.h"
#include "errlog/krondel.h"

// The state of one look-up control, shared by its look-up steps.
struct HalvaneState
{
    quint8 mbytLookupState = 0; // 0 nothing, 1 taken from a list, 2 exact or own entry
    QString mstrCategory;
    QString mstrQuery;
    qint16 mintRevision = 0;
    bool mblnOwnData = false;
    // The record holds a found entry (read from an answer): a one-track
    // disc has the same bounds as an empty record, so this is kept apart.
    bool mblnFoundData = false;
    QString mstrDriveLetter;
    QString mstrDiscID;
    QString mstrTOCLine;
    int mintTrackCount = 0;
    QList<qint32> mcolTrackLengths;
    QStringList ma1_strCategories;
    QStringList ma1_strGenres;
    udtCDDB_Data mudtCDDBData;
    udtCDDB_Data_Extended mudtCDDBDataExtended;

    // Properties.
    QString cddbServer, applicationName, applicationVersion, userID, offlineFolder, developerToken,
        searchLanguage;
    bool offlineUnix = false, searchOffline = false, fuzzy = false, showData = false,
         testSubmission = false;

    // The record of a reset: one empty track (the spare of a record being read).
    static void resetTracks(udtCDDB_Data &data)
    {
        data.a2_strTrackInfos.clear();
        data.a2_strTrackInfos.append(udtTrackInfo());
    }
};

// The CDDB categories, in the order the offline search goes through them.
QStringList cddbCategories();

// Answers of the CDDB protocol, as the server (or the offline folder, or the
// user's own entry) gives them.
namespace CddbAnswer {

// The number of the first three characters; 0 when they do not start with
// a digit.
int code(const QString &answer);
// Lines split at CR LF when the answer holds one, else at LF.
QStringList lines(const QString &answer);
// The disc titles of a 210/211 list: the text after the second blank of
// each line up to ".", the whole line when it has fewer than two blanks.
QStringList matchTitles(const QString &answer);
// A disc ID as it may enter a request: exactly eight hex digits.
bool isDiscId(const QString &id);

// Reads the answer to a query into the lookup state, the category and the
// disc ID. chooser: the 1-based choice among the titles, 0 cancelled; asked
// only when fuzzy is set. False only when the user cancelled (or an error
// ended it). A category or disc ID that is not a known category and eight
// hex digits counts as no match.
bool ParseLookupResult(HalvaneState &s, const QString &strResult, bool fuzzy,
                       const std::function<int(const QStringList &)> &chooser, ErrPair &err);

// Reads an answer to a read (code 210 and an xmcd record) into the record,
// the revision and the lookup state; any other code sets the state to 0.
bool ParseReadResult(HalvaneState &s, const QString &strResult, ErrPair &err);

} // namespace CddbAnswer

// Disc ID and query arguments from a TOC line.
struct DiscIdentity
{
    bool ok = false; // false: the line holds no blank
    int trackCount = 0;
    QList<qint32> trackLengths;
    QString discId;
    QString query;
};
DiscIdentity computeDiscIdentity(const QString &tocLine);

// "0" characters in front up to the length.
QString LeftZeroPad(const QString &text, int length);
