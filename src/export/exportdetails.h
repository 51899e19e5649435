#pragma once

#include <QString>
#include <memory>

// Fills the record placeholders of one template part of the HTML export
// for one entry. The category's report data answers it; tests use fakes.
class ExportDetails
{
public:
    virtual ~ExportDetails() = default;

    // strReplacedTemplateData comes in empty; a handler that fails leaves
    // it so. With blnIsDetailsTemplate and blnIsAudioCDList both true (the
    // songs of a CD) it appends, for every song of the CD, CR LF and the
    // part filled with that song. The entry's cover is stored at
    // strCoverOutputPath (a ".jpg" path), or a placeholder picture beside it.
    virtual void ReplaceDetails(const QString &strRecordID, const QString &strTemplateData,
                                QString &strReplacedTemplateData, const QString &strCoverOutputPath,
                                bool blnIsDetailsTemplate, bool blnIsAudioCDList) = 0;

    // The report data of a category ("Audio", "Video", "DVDArchiv") over the
    // main catalogue; timeFormat and detailsPages as the export runs.
    static std::unique_ptr<ExportDetails> forCategory(const QString &category, int timeFormat,
                                                      bool detailsPages);
};
