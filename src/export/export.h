#pragma once

#include "app/windows/progresswindow.h"
#include "errlog/krondel.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>

class ExportDetails;
class QWidget;

// One export run over the rows of a category: HTML pages from a template
// set, an .xlsx workbook (or the temporary print workbook), a CSV or an
// XML file. Every file is written under a temporary name and takes its
// place only when the run succeeded; a failure or a cancel leaves the old
// files as they were and nothing of the run.
class Export : public QObject
{
    Q_OBJECT

public:
    enum Type { Html = 1, Excel = 2, Csv = 3, Xml = 4 };

    // details answers the record placeholders of the HTML export (may be
    // null: the parts are then left empty).
    explicit Export(QWidget *owner = nullptr, ExportDetails *details = nullptr);
    ~Export() override;

    // rsData: an executed query whose field 0 is "ID" and whose further
    // fields are the exported columns; read from its current position to
    // its end. strFileName comes back with the written file (the first list
    // page for HTML), empty when nothing was written. True also for no rows
    // (after the message), a cancelled dialog, a cancel during the run and
    // a type outside 1 to 4; false with err when the export failed. When
    // printing, a cancel gives false with 12121.
    bool DatenExport(QSqlQuery &rsData, qint32 intExportType, const QString &strCallingSource,
                     QString &strFileName, bool blnPrintOverExcel, ErrPair &err,
                     const QString &strSQLFilter);

    // The progress window while a run is going (tests press its button).
    frmAnimationFortschritt *progressWindow() const { return m_progress.data(); }

    // The save dialog: gives the chosen path, "" for a cancel. Tests install
    // their own; an empty function restores the dialog.
    using SaveChooser =
        std::function<QString(QWidget *owner, const QString &title, const QString &filter)>;
    static void setSaveChooser(SaveChooser chooser);

    // The page-number links of page p of P.
    static QString CreatePagingLinks(int p, int P);

    // Cuts the first section from its opening tag through its first closing
    // tag (letter case ignored); the text unchanged when either is missing
    // or the closing tag comes first.
    static QString cutSection(const QString &text, const QString &open, const QString &close);

private:
    bool Export2Excel(QSqlQuery &rsData, QString &strFileName, const QString &strCallingSource,
                      bool blnPrintOverExcel, ErrPair &err, const QString &strSQLFilter);
    bool Export2XML(QSqlQuery &rsData, QString &strFileName, const QString &strCallingSource,
                    ErrPair &err, const QString &strSQLFilter);
    bool Export2CSV(QSqlQuery &rsData, QString &strFileName, const QString &strCallingSource,
                    ErrPair &err, const QString &strSQLFilter);
    bool Export2HTML(QSqlQuery &rsData, QString &strFileName, const QString &strCallingSource,
                     ErrPair &err, const QString &strSQLFilter);
    // refused: set to the reason when the file is over the size a template
    // may have (the text is then empty, as for a missing file).
    QString LoadHTMLTemplateFile(const QString &strCallingSource, const QString &strFileName,
                                 QString *refused = nullptr);
    void LoadHTMLTemplateConfig(const QString &strCallingSource, bool &blnDynamicColumns);

    // Shared steps.
    bool chooseTarget(int titleNo, const QString &title, int typeNo, const QString &typeName,
                      const QString &pattern, int askNo1, int askNo2, QString &path);
    qint32 countRows(const QString &strCallingSource, const QString &strSQLFilter);
    void showProgress(const QString &caption, const QString &joinWord, qint32 total);
    // Advances the progress to row k; false when the user cancelled.
    bool step(qint32 k);
    void closeProgress();
    bool fail(ErrPair &err, qint32 number, const QString &text, const QString &procedure);

    QWidget *m_owner = nullptr;
    ExportDetails *m_details = nullptr;
    QPointer<frmAnimationFortschritt> m_progress;
    bool blnAbortExport = false;
    QElapsedTimer m_shown; // since the progress was last drawn
    QString m_joinWord;
    qint32 m_total = 0;
};
