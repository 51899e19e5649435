#pragma once

#include "errlog/krondel.h"

#include <QByteArray>
#include <QDialog>
#include <QList>

#include <functional>

class ctlMirelle;
class ctlOrvane;
class HttpClient;
class QCheckBox;
class QIODevice;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Sends a description of a problem to the maker together with the
// program's diagnostic files: "BugReport.xml" (the user's answers and the
// database versions), the component analysis "AnalyserFile.log" and the
// error log "LogFile.xml", as one multipart upload to "BugReport.aspx".
class frmBugReport : public QDialog
{
    Q_OBJECT

public:
    explicit frmBugReport(QWidget *parent = nullptr);
    ~frmBugReport() override;

    void cmdSenden_Click();

    // "BugReport.xml" as written: ISO-8859-1, CR LF, every value escaped.
    struct Answers
    {
        QString nickName;
        QString auftretendeStelle;
        QString anzahlDBUser;
        QString userSettingsDBVersion;
        QString tavlinDBVersion;
        QString dbLanguage;
        QString localisation;
        bool vermehrt = false;
        QString email;
        QString beschreibungFehler;
        QString beschreibungVorgehen;
    };
    static QByteArray bugReportXml(const Answers &answers);

    struct FilePart
    {
        QString name;
        QString path;
        QByteArray bytes;
    };
    // The upload body and its boundary: "AaB03x" unless that occurs in a
    // part, then a longer one that does not.
    static QByteArray uploadBody(const QList<FilePart> &files, const QString &submittedBy,
                                 const QString &bugText, QByteArray *boundary = nullptr);

    // What the report carries of the error log: its newest entries, at
    // most maxBytes of them, as a log of their own ("LogFile.xml" keeps
    // its layout, ISO-8859-1, CR LF). Only the log's last maxBytes (before
    // a hole at its end) are read, with its declaration; a comment says
    // that older entries were left out, and where the log could not be
    // read.
    static constexpr qint64 ReportLogBytes = 2 * 1024 * 1024;
    static QByteArray logExcerpt(QIODevice &log, qint64 maxBytes);
    // Runs on the thread that reads the log, just before it reads (tests
    // hold the read there); empty: nothing.
    static void setLogReadStep(std::function<void()> step);

    // "ö" -> "oe", "ü" -> "ue", "ä" -> "ae", case ignored.
    static QString ReplaceUmlaute(const QString &text);

    // The window's own client (tests shorten its time-out).
    HttpClient &http() { return *m_http; }

    ::ctlOrvane *ctlOrvane = nullptr;
    QGroupBox *fraInfo = nullptr;
    QLabel *lblInfo = nullptr;
    QGroupBox *fraFehlerDetails = nullptr;
    QGroupBox *fraAuftretendeStelle = nullptr;
    QRadioButton *optAudio = nullptr;
    QRadioButton *optVideo = nullptr;
    QRadioButton *optCover = nullptr;
    QRadioButton *optDVDArchiv = nullptr;
    QRadioButton *optAndere = nullptr;
    QGroupBox *fraBeschreibungFehler = nullptr;
    QPlainTextEdit *txtBeschreibungFehler = nullptr;
    QGroupBox *fraBeschreibungVorgehen = nullptr;
    QPlainTextEdit *txtBeschreibungVorgehen = nullptr;
    QGroupBox *fraAnzahlDBUser = nullptr;
    QSpinBox *txtAnzahlDBUser = nullptr;
    QGroupBox *fraSonstiges = nullptr;
    QCheckBox *chkFehlerVermehrt = nullptr;
    QLabel *lblEMail = nullptr;
    QLineEdit *txtEMail = nullptr;
    // Tells while the error log is read for the report.
    QLabel *lblWorking = nullptr;
    QPushButton *cmdSenden = nullptr;
    QPushButton *cmdAbbrechen = nullptr;
    ::ctlMirelle *ctlMirelle = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool checkInput();
    // The report's excerpt of the error log, read on a thread of its own
    // while the window answers and tells that it works. False when the
    // log could not be read (error says why) or the window was closed
    // meanwhile (error empty).
    bool readLog(QByteArray &bytes, QString &error);
    void send(const QByteArray &body, const QByteArray &boundary);

    HttpClient *m_http = nullptr;
};
