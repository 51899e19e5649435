#pragma once

#include "errlog/krondel.h"
#include "views/reportdata/reportcommon.h"

#include <QString>
#include <QVariantList>
#include <functional>

class CategoryViewBase;
class QObject;
class QWidget;

// The print, export and template commands of the audio, video and
// DVD-archive views, once for all three. A view holds one object, hands it
// what differs (its part below) and forwards its three commands to it.
class ReportCommands
{
public:
    // What a view adds.
    struct Part
    {
        QString moduleKey;      // "Audio", "Video", "DVDArchiv"
        QString moduleName;     // "ctlAudio", for the error texts
        int noOptionExport = 0; // text numbers of "NoOption ..."
        int noOptionPrint = 0;
        // objPrint_DefineReportFields.
        std::function<void(ReportData::FieldSink &sink, bool isList)> defineFields;
        // Loads the entry when strID differs from the one loaded last;
        // coverPath is where its preview cover goes ("" none).
        std::function<bool(const QString &strID, const QString &coverPath, bool cdList,
                           ErrPair &err)>
            ensureLoaded;
        // SetValues4Report with the loaded entry, or with an empty one.
        std::function<void(ReportData::FieldSink &sink, bool isList, bool empty)> setValues;
        // SetValues4Export with the loaded entry.
        std::function<QString(const QString &templ, const QString &coverPath, bool details)>
            setValues4Export;
        // The audio CD list's details page: true when it answered.
        std::function<bool(const QString &strID, const QString &templ, const QString &coverPath,
                           QString &answer, ErrPair &err)>
            cdListDetails;
        // Drops the entry loaded last, so that a command never prints what
        // an earlier one loaded (the entry may have changed since, and a CD
        // list loads the same ID with its album's totals).
        std::function<void()> forgetLoaded;
        // Whether the cover of an exported entry goes beside the page.
        bool exportWritesCover = false;
    };

    ReportCommands(CategoryViewBase *view, Part part);

    bool DatenExport(qint16 &intExportType, QString &strSavedFileName);
    bool PrintCurrentData(QObject *LL11Report, qint32 intPrintOption = 0);
    bool EditPrintTemplates(QObject *LL11Report);

    // The wizards as the commands open them; unset: the program's own.
    using PrintWizard =
        std::function<bool(QWidget *owner, const QString &module, bool &onlySelection,
                           qint32 &option, QString &statement)>;
    using TemplateWizard =
        std::function<bool(QWidget *owner, const QString &module, QString &fileName)>;
    static void setPrintWizard(PrintWizard wizard);
    static void setTemplateWizard(TemplateWizard wizard);

    // The statement with the current tree node's filter put before each
    // "ORDER " and its values bound once per place. cancelled when the user
    // did not give the filter's comparison values.
    bool applySelectionFilter(QString &statement, QVariantList &values, QString &filterText,
                              bool &cancelled, ErrPair &err);

    // The entries of a statement in its order (their IDs as text).
    static bool readIDs(const QString &statement, const QVariantList &values, QStringList &ids,
                        ErrPair &err);

private:
    bool gridFiltered() const;
    void logError(const ErrPair &err, const QString &kind, const QString &procedure) const;

    CategoryViewBase *m_view;
    Part m_part;
};
