#pragma once

#include "errlog/krondel.h"
#include "views/dvdarchive/archiveupdatefile.h"

#include <QString>
#include <QStringList>

// Takes one unpacked DVD-archive update package into the archive file: the
// discs of its update file, their plot texts ("dvdinhalt/<ID>.txt") and
// covers ("dvdcover/<ID>.<any>"), and its version in tblUpdateVersion, all
// in one transaction. Lines that cannot be taken are skipped and reported;
// a database failure rolls everything back and leaves the package's files
// in place for the next attempt. The files go only after the commit.
namespace ArchiveUpdateImport {

// "tavlin.csv" or "tavlin_hd.csv".
QString updateFileName(bool hd);

struct Report
{
    int discs = 0;  // rows inserted or overwritten
    int covers = 0; // covers stored
    // The first ArchiveUpdateFile::MaxKeptFindings refused lines, and the
    // count of all.
    QList<ArchiveUpdateFile::Refusal> refusals;
    int refusedLines = 0;
    // Things taken with a change or left out that do not stop the package:
    // cut values, unusable cover files; the first MaxKeptFindings, and the
    // count of all.
    QStringList notes;
    int noteCount = 0;

    void addNote(const QString &note);
    int skippedLines() const { return refusedLines; }
    bool hasFindings() const { return refusedLines > 0 || noteCount > 0; }
    // One text for the error log, short enough for one entry: the package,
    // then the findings, each list ending with the count of those it leaves
    // out.
    QString logText(const QString &version) const;
};

// Imports the package lying in folder on the archive connection. version
// goes into row 1 (normal) or 2 (HD) of tblUpdateVersion. False with err
// filled when the update file is missing or the database refuses; nothing
// of the package is then written.
bool importPackage(const QString &connection, const QString &folder, const QString &version,
                   const ArchiveUpdateFile::Options &options, Report &report, ErrPair &err);

// The last installed versions: row 1 and, when hd is wanted, row 2.
bool readVersions(const QString &connection, bool withHD, QString &normal, QString &hd,
                  ErrPair &err);

} // namespace ArchiveUpdateImport
