#pragma once

#include "db/statistics/statistikcharts.h"
#include "errlog/krondel.h"

#include <QDialog>
#include <QString>

class ctlOrvane;
class QChartView;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The database statistics: where the three database files lie and how
// large they are, how many entries each category holds, and per category
// a chart of the ten most frequent values of a field chosen from a list.
// The window only reads.
//
// The main window opens it with the name of the DVD archive view's
// connection to the archive file (CategoryView::DVDArchivConnection()):
//     frmStatistik dlg(this);
//     dlg.Init(dvdArchivView->DVDArchivConnection());
// The window uses that connection but never closes it; an empty or closed
// one only leaves the archive's count at 0 and its charts empty.
class frmStatistik : public QDialog
{
    Q_OBJECT

public:
    explicit frmStatistik(QWidget *parent = nullptr);
    ~frmStatistik() override;

    // Keeps the archive connection, fills the window and shows it modally;
    // returns when it is closed.
    void Init(const QString &conDVDArchiv);

    // Fills the window (Init calls it before showing the window). Tests set
    // the connection and call it directly to look at a filled window
    // without the modal loop.
    void setDVDArchivConnection(const QString &conDVDArchiv) { m_conDVDArchiv = conDVDArchiv; }
    void Form_Load();

    // The help page of a tab: "Statistik.html#Allgemein" for tab 0 ..
    // "Statistik.html#DVDArchiv" for tab 4.
    static QString helpTopic(int tab);

private:
    void buildForm();
    QWidget *buildAllgemein();
    QWidget *buildChartTab(StatistikCharts::Module module);
    bool loadFields(ErrPair &err);
    void fillLists();

    void cboDiagramminhaltAudio_Click();
    void cboDiagramminhaltVideo_Click();
    void cboDiagramminhaltCover_Click();
    void cboDiagramminhaltDVDArchiv_Click();
    void diagramminhaltClick(StatistikCharts::Module module, QComboBox *list, QChartView *chart,
                             const QString &procedure);
    bool GetAndSetChartData(const StatistikCharts::ChartStatement &statement,
                            const QString &strChartTitle, QChartView *objChart, ErrPair &err,
                            const QString &conDB);
    qint64 GetDVDArchivCounts();
    void cmdSchliessen_Click();
    void Form_KeyUp(int keyCode);

    void setBusy(QWidget *widget, bool busy);

    QString m_conDVDArchiv;

    ctlOrvane *m_ctlOrvane = nullptr;
    QTabWidget *regMain = nullptr;
    QPushButton *cmdSchliessen = nullptr;

    QGroupBox *fraAllgemeines = nullptr;
    QLineEdit *txtTavlinDBPath = nullptr;
    QLineEdit *txtUserDBPath = nullptr;
    QLineEdit *txtDVDArchivPath = nullptr;
    QLineEdit *txtTavlinGrösse = nullptr;
    QLineEdit *txtUserGrösse = nullptr;
    QLineEdit *txtDVDArchivGrösse = nullptr;
    QGroupBox *fraDetails = nullptr;
    QLineEdit *txtAudioAnzahl = nullptr;
    QLineEdit *txtVideoAnzahl = nullptr;
    QLineEdit *txtCoverAnzahl = nullptr;
    QLineEdit *txtDVDArchivAnzahl = nullptr;

    QComboBox *cboDiagramminhaltAudio = nullptr;
    QComboBox *cboDiagramminhaltVideo = nullptr;
    QComboBox *cboDiagramminhaltCover = nullptr;
    QComboBox *cboDiagramminhaltDVDArchiv = nullptr;
    QChartView *chtAudio = nullptr;
    QChartView *chtVideo = nullptr;
    QChartView *chtCover = nullptr;
    QChartView *chtDVDArchiv = nullptr;
    QLabel *lblDVDArchivDeaktiviert = nullptr;
};
