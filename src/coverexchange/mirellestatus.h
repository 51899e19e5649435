#pragma once

#include <QObject>
#include <QString>

class CompanionStatusWindow;
class QWidget;

// The cover component's status window ("frmStatus"): the shared window in
// one of three modes. Shown modally, it raises the event of its mode once,
// 500 ms after it is drawn, and closes itself when the handler returns; a
// window without a mode raises nothing.
class MirelleStatus : public QObject
{
    Q_OBJECT

public:
    explicit MirelleStatus(QWidget *owner = nullptr);
    ~MirelleStatus() override;

    void setStatusText(const QString &text);
    QString statusText() const;

    void InitSearch(const QString &strSearchText, const QString &strKategorie);
    void InitDownload(const QString &strCoverResultPageData);
    void InitUpload();
    QString mode() const { return m_mode; }

    // Returns once the step has run and the window has closed.
    void showModal();

Q_SIGNALS:
    void StartSearch(const QString &strSearchText, const QString &strKategorie);
    void StartDownload(const QString &strResultData);
    void StartUpload();

private:
    void tmrStartCallBack();

    CompanionStatusWindow *m_window = nullptr;
    QString m_mode;
    QString m_searchText;
    QString m_kategorie;
    QString m_page;
};
