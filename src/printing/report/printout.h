#pragma once

#include "errlog/krondel.h"
#include "views/reportdata/reportcommon.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>

class ReportEngine;
class QWidget;
namespace Report {
struct Table;
}

// The print engine of the audio, video and DVD-archive views. A view makes
// one object per print or template command and answers its two events: the
// declaration of every report field, and the values of one printed entry.
class PrintOut : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The entries to print, in print order, and the statement they came
    // from (the table print hands it to the export).
    struct Source
    {
        QStringList ids;
        QString statement;
        QVariantList values;
    };

    // intPrintType 1: report, 2: table print; other values print nothing.
    // True also when declined (no entries, no printer) or stopped by the
    // user; false with err filled and logged.
    bool PrintCurrentData(const Source &rsData, qint32 intPrintType,
                          const QString &strCallingSource, ErrPair &err,
                          const QString &strSQLFilter, ReportEngine *LL11Report, QWidget *owner);
    // Declares one field (bIsLLField) or variable with its value as text.
    bool DefineLL11DataFields(ReportEngine *LL11Report, const QString &sVarname,
                              const QVariant &sContent, quint32 nFieldType, bool bIsLLField);
    // Opens the designer on a template of the module's folder.
    bool EditLLTemplate(const QString &strTemplateFileName, const QString &strCallingSource,
                        ReportEngine *LL11Report, QWidget *owner, ErrPair &err);

    // The module's template folder, ending in "/".
    static QString templateFolder(const QString &module);
    // The template file name stored for the module.
    static QString storedTemplate(const QString &module);
    // "CD-Liste" for a German catalogue, "CD-List" otherwise.
    static QString cdListWord();
    static bool isCDListName(const QString &name);
    // The print workbook's path for a module, in the program's own
    // temporary folder.
    static QString workbookPath(const QString &module);
    // Where an entry's preview cover goes while it prints, in the program's
    // own temporary folder: "CoverPreview<ID>.jpg".
    static QString previewCoverPath(const QString &id);

    // Shows a finished table print; unset: the preview window.
    using TablePreview = std::function<void(const Report::Table &table, QWidget *owner)>;
    static void setTablePreview(TablePreview preview);

Q_SIGNALS:
    void DefineReportFields(ReportEngine *LL11ReportEngine, bool &blnIsListReport);
    void SetReportRowValues(QString &strRecordID, ReportEngine *LL11ReportEngine,
                            bool &blnIsAudioCDList, bool &blnIsListReport);

private:
    bool Print2LL(const Source &rsData, const QString &module, ReportEngine *engine, QWidget *owner,
                  ErrPair &err);
    bool Print2Excel(const Source &rsData, const QString &module, ErrPair &err,
                     const QString &filter, QWidget *owner);
};

// The print engine's side of the report-data units' declarations.
class PrintOutSink : public ReportData::FieldSink
{
public:
    PrintOutSink(PrintOut &printOut, ReportEngine *engine) : m_printOut(printOut), m_engine(engine)
    {
    }
    void clearFields() override;
    void clearVariables() override;
    void declare(const QString &name, const QVariant &value, quint32 code, bool asField) override;

private:
    PrintOut &m_printOut;
    ReportEngine *m_engine;
};
