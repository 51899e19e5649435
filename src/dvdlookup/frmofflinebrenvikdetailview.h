#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;

// The detail page of an offline DVD: the DVD archive's HTML template filled
// with the DVD's values, shown modally until the user closes it.
class frmOfflineBrenvikDetailView : public QDialog
{
    Q_OBJECT

public:
    explicit frmOfflineBrenvikDetailView(QWidget *parent = nullptr);

    // Builds the page and shows it modally; a DVD whose page cannot be
    // built shows text 18 instead.
    void LoadDetailView(qint32 lngDVDID);

    // The page shown (tests).
    QString shownFile() const { return m_file; }

    QTextBrowser *IEDVD = nullptr;
    QPushButton *cmdSchliessen = nullptr;

private:
    QString m_file;
};
