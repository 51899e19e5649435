/*
 * Collects declared values and turns them into a report job held in memory. Callers declare fields
 * or variables, start a job with printWithBoxStart, and have print or printFields copy the current
 * declarations into a row of m_job. printEnd moves that job to m_finished, which preview shows and
 * previewDelete drops. m_running guards this order: row, progress and end calls return NoJob
 * without a started job. Static handlers can replace the preview and designer windows for every
 * engine object.
 */
#include "printing/report/qtreportengine.h"

#include "platform/services.h"
#include "printing/report/reportdesigner.h"
#include "printing/report/reportpreview.h"
#include "views/reportdata/reportcommon.h"

#include <QFileInfo>
#include <QImageReader>
#include <QProgressDialog>

namespace {

QtReportEngine::PreviewHandler &previewHandler()
{
    static QtReportEngine::PreviewHandler h;
    return h;
}

QtReportEngine::DesignerHandler &designerHandler()
{
    static QtReportEngine::DesignerHandler h;
    return h;
}

// Replaces value and code under a known name and appends an unknown one, so declaring the same
// field again for the next entry does not lengthen the list. A field keeps the place of its first
// declaration.
void upsert(QList<QtReportEngine::DeclaredField> &list, const QString &name, const QString &value,
            quint32 code)
{
    for (auto &f : list) {
        if (f.name == name) {
            f.sample = value;
            f.code = code;
            return;
        }
    }
    list.append({name, value, code});
}

} // namespace

QtReportEngine::QtReportEngine(QObject *parent) : ReportEngine(parent) {}
QtReportEngine::~QtReportEngine()
{
    // The dialog's owner may have deleted it already; the QPointer is then null and the delete
    // does nothing.
    delete m_progress;
}

void QtReportEngine::setPreviewHandler(PreviewHandler handler)
{
    previewHandler() = std::move(handler);
}

void QtReportEngine::setDesignerHandler(DesignerHandler handler)
{
    designerHandler() = std::move(handler);
}

int QtReportEngine::declareField(const QString &name, const QString &value, quint32 code)
{
    upsert(m_fields, name, value, code);
    return 0;
}

int QtReportEngine::declareVariable(const QString &name, const QString &value, quint32 code)
{
    upsert(m_variables, name, value, code);
    return 0;
}

int QtReportEngine::beginFields()
{
    // Without this call old fields stay in the list, and one that is not declared again carries
    // its last value into the next row.
    m_fields.clear();
    return 0;
}

int QtReportEngine::beginVariables()
{
    m_variables.clear();
    return 0;
}

int QtReportEngine::designer(QWidget *owner, const QString &title, int objectType,
                             const QString &templatePath)
{
    // Cards are built from variables, other templates from fields, the same split that print and
    // printFields make.
    const QList<DeclaredField> fields = objectType == ObjectCard ? m_variables : m_fields;
    if (designerHandler())
        return designerHandler()(owner, title, objectType, templatePath, fields);
    ReportDesigner dialog(templatePath, fields, owner);
    dialog.setWindowTitle(title);
    // The template is loaded before exec, so an unreadable one ends here with BadTemplate and its
    // text in m_lastError, and no window opens.
    if (!dialog.loadTemplate()) {
        m_lastError = dialog.lastError();
        return BadTemplate;
    }
    dialog.exec();
    return 0;
}

int QtReportEngine::printWithBoxStart(int objectType, const QString &templatePath, int options,
                                      int boxType, QWidget *owner, const QString &boxTitle)
{
    Q_UNUSED(options)
    Q_UNUSED(boxType)
    auto doc = std::make_unique<Report::Document>();
    QString error;
    // Loading goes into a new document, so a bad template leaves an earlier job, its rows and its
    // progress dialog as they were.
    if (!Report::load(templatePath, doc->layout, error)) {
        m_lastError = error;
        return BadTemplate;
    }
    // The file's ending decides the kind, as the print engine decided it.
    doc->layout.kind = objectType == ObjectCard ? Report::Kind::Card : Report::Kind::List;
    doc->title = QFileInfo(templatePath).completeBaseName();
    m_job = std::move(doc);
    m_finished.reset();
    m_running = true;
    delete m_progress;
    m_progress =
        new QProgressDialog(boxTitle, GetString(63000, QStringLiteral("Abbrechen")), 0, 100, owner);
    m_progress->setWindowTitle(QStringLiteral("Tavlin V2"));
    m_progress->setWindowModality(Qt::WindowModal);
    // The dialog appears only for jobs expected to take longer than half a second.
    m_progress->setMinimumDuration(500);
    m_progress->setValue(0);
    return 0;
}

void QtReportEngine::takeRow(const QList<DeclaredField> &from)
{
    Report::Values row;
    for (const DeclaredField &f : from) {
        Report::Value v{f.sample, f.code, {}};
        // The picture is read now: its file is removed after the row.
        if (f.code == ReportData::CodePicture && !f.sample.isEmpty()) {
            // A picture that cannot be read leaves a null image, and the path is cleared even
            // then, so it is not printed as text.
            QImageReader reader(f.sample);
            reader.setAutoTransform(true);
            v.picture = reader.read();
            v.text.clear();
        }
        row.insert(f.name, v);
    }
    m_job->rows.append(row);
}

int QtReportEngine::print()
{
    if (!m_running)
        return NoJob;
    // A card job prints one card per call; a list prints its head with the
    // first page, which needs no call of its own here.
    if (m_job->layout.kind == Report::Kind::Card)
        takeRow(m_variables);
    return 0;
}

int QtReportEngine::printFields()
{
    if (!m_running)
        return NoJob;
    takeRow(m_fields);
    return 0;
}

int QtReportEngine::fieldsEnd()
{
    return m_running ? 0 : NoJob;
}

int QtReportEngine::printEnd(int flags)
{
    Q_UNUSED(flags)
    if (m_progress) {
        // The dialog goes away even when no job is running; deleteLater lets its pending events
        // finish, and m_progress turns null with it.
        m_progress->close();
        m_progress->deleteLater();
    }
    if (!m_running)
        return NoJob;
    m_running = false;
    m_finished = std::move(m_job);
    return 0;
}

int QtReportEngine::progressText(const QString &text, int percent)
{
    if (!m_running)
        return NoJob;
    if (m_progress) {
        m_progress->setLabelText(text);
        // The percentage is clamped, so 130 becomes 100. For a modal dialog setValue also
        // processes events, which lets a click on cancel reach the check below. UserAbort does not
        // end the job; printEnd still has to.
        m_progress->setValue(qBound(0, percent, 100));
        if (m_progress->wasCanceled())
            return UserAbort;
    }
    return 0;
}

int QtReportEngine::preview(const QString &templatePath, const QString &previewFolder,
                            QWidget *owner)
{
    Q_UNUSED(templatePath)
    Q_UNUSED(previewFolder)
    if (!m_finished)
        return NoJob;
    if (previewHandler()) {
        // The job is lent by reference and stays in m_finished, so it can be shown again until
        // previewDelete or the next start.
        previewHandler()(*m_finished, owner);
        return 0;
    }
    ReportPreview dialog(Report::Renderer(*m_finished), m_finished->title, owner);
    dialog.exec();
    return 0;
}

int QtReportEngine::previewDelete(const QString &templatePath, const QString &previewFolder)
{
    Q_UNUSED(templatePath)
    Q_UNUSED(previewFolder)
    // The job lives in memory only; nothing lies on disk.
    m_finished.reset();
    return 0;
}

int QtReportEngine::setStringOption(int option, const QString &value)
{
    Q_UNUSED(option)
    Q_UNUSED(value)
    return 0;
}

int QtReportEngine::prohibitAction(int menuItem)
{
    Q_UNUSED(menuItem)
    return 0;
}
