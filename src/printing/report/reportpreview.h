#pragma once

#include "printing/report/reportrenderer.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

// The print preview of a report or table: the pages one by one, printed on
// a printer the user chooses or saved as a PDF file.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    ReportPreview(const Report::Renderer &renderer, const QString &title,
                  QWidget *parent = nullptr);

    // Where "Als PDF speichern" writes; unset: a save dialog asks.
    using PdfChooser = std::function<QString(QWidget *owner, const QString &suggestion)>;
    static void setPdfChooser(PdfChooser chooser);

    int pageCount() const { return m_pages; }
    void showPage(int page);
    bool savePdf(const QString &path);

    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdPdf = nullptr;
    QPushButton *cmdClose = nullptr;
    QSpinBox *spnPage = nullptr;

private:
    void printPages();
    void choosePdf();

    Report::Renderer m_renderer;
    QString m_title;
    int m_pages = 0;
    QLabel *m_page = nullptr;
    QLabel *m_pageOf = nullptr;
    QScrollArea *m_scroll = nullptr;
};
