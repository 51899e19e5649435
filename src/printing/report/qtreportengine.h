#pragma once

#include "printing/report/reportengine.h"
#include "printing/report/reportrenderer.h"

#include <QPointer>
#include <functional>
#include <memory>

class QProgressDialog;

// The program's report engine: it collects the declared values per entry,
// lays the job out from our own templates and shows it in the preview, from
// which the user prints or saves a PDF. Its designer edits the templates.
class QtReportEngine : public ReportEngine
{
    Q_OBJECT

public:
    explicit QtReportEngine(QObject *parent = nullptr);
    ~QtReportEngine() override;

    // What the preview call does with the finished job; unset: the preview
    // window. Tests write the job to PDF here.
    using PreviewHandler = std::function<void(const Report::Document &doc, QWidget *owner)>;
    static void setPreviewHandler(PreviewHandler handler);
    // What the designer call does; unset: the designer window. The
    // handler gets the declared fields and the template path and returns
    // the engine's result.
    struct DeclaredField
    {
        QString name;
        QString sample;
        quint32 code = 0;
    };
    using DesignerHandler =
        std::function<int(QWidget *owner, const QString &title, int objectType, const QString &path,
                          const QList<DeclaredField> &fields)>;
    static void setDesignerHandler(DesignerHandler handler);

    int declareField(const QString &name, const QString &value, quint32 code) override;
    int declareVariable(const QString &name, const QString &value, quint32 code) override;
    int beginFields() override;
    int beginVariables() override;
    int designer(QWidget *owner, const QString &title, int objectType,
                 const QString &templatePath) override;
    int print() override;
    int printFields() override;
    int fieldsEnd() override;
    int printEnd(int flags) override;
    int previewDelete(const QString &templatePath, const QString &previewFolder) override;
    int preview(const QString &templatePath, const QString &previewFolder, QWidget *owner) override;
    int progressText(const QString &text, int percent) override;
    int printWithBoxStart(int objectType, const QString &templatePath, int options, int boxType,
                          QWidget *owner, const QString &boxTitle) override;
    int setStringOption(int option, const QString &value) override;
    int prohibitAction(int menuItem) override;

    // Error codes of our own.
    static constexpr int NoJob = -1001;
    static constexpr int BadTemplate = -1005;

private:
    void takeRow(const QList<DeclaredField> &from);

    QList<DeclaredField> m_fields;
    QList<DeclaredField> m_variables;
    std::unique_ptr<Report::Document> m_job;
    std::unique_ptr<Report::Document> m_finished;
    bool m_running = false;
    QPointer<QProgressDialog> m_progress;
};
