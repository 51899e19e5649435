#pragma once

#include "printing/report/qtreportengine.h"
#include "printing/report/reporttemplate.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QTreeWidget;

// The report designer: the declared fields with their samples on the left,
// the template on the right (page, header and footer lines, and the columns
// of a list or the boxes of a card), a preview with the samples, and saving
// into the template file.
class ReportDesigner : public QDialog
{
    Q_OBJECT

public:
    ReportDesigner(const QString &templatePath, const QList<QtReportEngine::DeclaredField> &fields,
                   QWidget *parent = nullptr);

    // Reads the template (a missing or empty file is a new one) into the
    // editors; false with lastError() when it cannot be read.
    bool loadTemplate();
    // Writes the editors into the template file; false with a message.
    bool saveTemplate();
    QString lastError() const { return m_error; }
    // Whether the editors hold something the file does not: a change, or a
    // new template that was never saved.
    bool isModified() const;

    // The template as the editors hold it.
    Report::Template currentTemplate() const;
    // The samples as one entry's values.
    Report::Values sampleValues() const;
    // Adds the field selected on the left (or name) as a list column or a
    // card box.
    void addField(const QString &name = QString());
    void showPreview();

    QTreeWidget *lstFields = nullptr;
    QTabWidget *tabDesign = nullptr;
    QComboBox *cboOrientation = nullptr;
    QDoubleSpinBox *spnBodySize = nullptr;
    QDoubleSpinBox *spnCardWidth = nullptr;
    QDoubleSpinBox *spnCardHeight = nullptr;
    QCheckBox *chkCardBorder = nullptr;
    QTableWidget *tblHeader = nullptr;
    QTableWidget *tblFooter = nullptr;
    QTableWidget *tblItems = nullptr; // columns of a list, boxes of a card
    QPushButton *cmdAddField = nullptr;
    QPushButton *cmdAddText = nullptr;
    QPushButton *cmdRemove = nullptr;
    QPushButton *cmdUp = nullptr;
    QPushButton *cmdDown = nullptr;
    QPushButton *cmdPreview = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdClose = nullptr;

public slots:
    // Every way of closing asks first when there is something unsaved: yes
    // saves (and stays open when that fails), no throws it away, cancel
    // stays.
    void done(int result) override;

private:
    void fillEditors(const Report::Template &t);
    void moveRow(int delta);

    QString m_path;
    Report::Kind m_kind;
    QList<QtReportEngine::DeclaredField> m_fields;
    QString m_error;
    QByteArray m_savedXml; // the template as its file holds it
    bool m_isNew = false;
};
