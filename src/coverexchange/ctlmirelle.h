#pragma once

#include "coverexchange/frmsearch.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class Tessaly;

// The cover-exchange control: a modal cover search with download, a modal
// cover upload by FTP, the component analysis of the bug report and the
// about box. Each side saved in the search dialog reaches the host as one
// DownloadedCover(picture file, side). The host keeps the control hidden.
class ctlMirelle : public QWidget
{
    Q_OBJECT

public:
    explicit ctlMirelle(QWidget *parent = nullptr);
    ~ctlMirelle() override;

    // Returns the empty text; the chosen name comes back in
    // strCoverSearchName (unchanged when the dialog gives none).
    QString SearchCover(QWidget *objCallingForm, bool blnTavlinExtensionEnabled = false,
                        const QString &strCoverTyp = {}, const QString &strCoverKategorie = {},
                        QString *strCoverSearchName = nullptr, bool blnDebugMode = false,
                        const QString &strUserID = {},
                        const QString &strSearchLanguage = QStringLiteral("DE"));

    // Always false.
    bool UploadCover(QWidget *objCallingForm, const QString &strFileName,
                     bool blnKillCoverFileAfterUpload, const QString &strCoverTyp,
                     const QString &strCoverKategorie, const QString &strCoverUploadName,
                     bool blnDebugMode = false, const QString &strUserID = {},
                     const QString &strSearchLanguage = QStringLiteral("DE"));

    void KomponentAnalyse();
    void ShowAbout();

    // The dialog of the last SearchCover (tests and debug mode).
    Mirelle::frmSearch *searchDialog() const { return mobjSearch; }

    static constexpr int majorVersion = 2;
    static constexpr int minorVersion = 5;

Q_SIGNALS:
    void DownloadedCover(const QString &strCoverFileName, const QString &strCoverSide);

private:
    std::shared_ptr<Tessaly> m_tessaly;
    QPointer<Mirelle::frmSearch> mobjSearch;
};
