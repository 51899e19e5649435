/*
 * Gives a host form two modal searches, one for a film's data and one for its preview cover, and
 * keeps each result in the control until the host reads it. A search builds its dialog on the
 * control's window, hands it the member record to fill and returns once the dialog is done. The
 * archive paths live in Brenvik::globals() and are therefore shared between controls, while the
 * user ID, developer token and results belong to one control. Failures are logged here and passed
 * out through the optional error pointers.
 */
#include "dvdlookup/ctlbrenvik.h"

#include "controls/frminfo.h"
#include "dvdlookup/brenvikglobals.h"
#include "dvdlookup/frmminicoverwizzard.h"
#include "dvdlookup/frmsearch.h"
#include "errlog/krondel.h"

#include <QHBoxLayout>
#include <QLabel>


using Brenvik::frmSearch;
namespace {

const QString Module = QStringLiteral("ctlBrenvik");

} // namespace

ctlBrenvik::ctlBrenvik(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctlBrenvik"));
    // The control's look on a form: its logo.
    auto *logo = new QLabel(this);
    logo->setPixmap(QPixmap(QStringLiteral(":/dvdlookup/brenvik.png")));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(logo);
    layout->addStretch();
    // Counted per control: the destructor's releaseLoader() pairs this call, so neither may be
    // dropped or repeated alone.
    Brenvik::acquireLoader();
}

ctlBrenvik::~ctlBrenvik()
{
    Brenvik::releaseLoader();
}

QSize ctlBrenvik::sizeHint() const
{
    // A pixel is 15 twips here: 1500 / 15 = 100 and 435 / 15 = 29.
    return {100, 29}; // 1500 x 435 twips
}

QString ctlBrenvik::DVDArchivDBPath() const
{
    return Brenvik::globals().g_strDVDArchivDBPath;
}

void ctlBrenvik::setDVDArchivDBPath(const QString &path)
{
    Brenvik::globals().g_strDVDArchivDBPath = path;
}

QString ctlBrenvik::DVDArchivTemplateFile() const
{
    return Brenvik::globals().g_strDVDArchivTemplateFile;
}

void ctlBrenvik::setDVDArchivTemplateFile(const QString &path)
{
    Brenvik::globals().g_strDVDArchivTemplateFile = path;
}

QString ctlBrenvik::DVDArchivTemplateImagePath() const
{
    return Brenvik::globals().g_strDVDArchivTemplateImagePath;
}

void ctlBrenvik::setDVDArchivTemplateImagePath(const QString &path)
{
    Brenvik::globals().g_strDVDArchivTemplateImagePath = path;
}

void ctlBrenvik::setSearchLanguage(const QString &language)
{
    // The getter and both searches read the member; the global is what other controls share. A
    // second control setting "EN" changes the global but not this member.
    m_searchLanguage = language;
    Brenvik::globals().g_strSearchLanguage = language;
}

bool ctlBrenvik::SearchBrenvik(const QString &strFilmtitel, bool blnSearchOfflineBrenvik,
                               qint32 lngOfflineDVDID, qint32 *lngErrNo, QString *strErrDescr,
                               const QString &strMedium)
{
    // Going through the setter stores the default in the global too, and it stays in force for
    // later calls.
    if (m_searchLanguage.isEmpty())
        setSearchLanguage(QStringLiteral("DE"));
    ErrPair err;
    if (lngErrNo)
        err.lngErrNo = *lngErrNo;
    if (strErrDescr)
        err.strErrDescr = *strErrDescr;
    bool taken = false;
    {
        frmSearch dialog(window());
        taken = dialog.SearchDVD(strFilmtitel, m_data, blnSearchOfflineBrenvik, lngOfflineDVDID,
                                 err, m_userID, strMedium, m_searchLanguage);
    }
    // A cancelled dialog also yields false, so the positive number alone marks a failure. Without
    // one, the caller's error variables stay untouched.
    if (!taken && err.lngErrNo > 0) {
        const QString description = Krondel::errorText(
            err.strErrDescr, Module, QStringLiteral("Function"), QStringLiteral("SearchBrenvik"));
        Krondel::logError(err.lngErrNo, description, 0, Brenvik::Product);
        if (lngErrNo)
            *lngErrNo = err.lngErrNo;
        if (strErrDescr)
            *strErrDescr = description;
    }
    return taken;
}

bool ctlBrenvik::SearchMiniCover(const QString &strFilmtitel, qint32 intSearchMode,
                                 qint32 lngOfflineDVDID, qint32 *lngErrNo, QString *strErrDescr,
                                 const QString &strMedium)
{
    if (m_searchLanguage.isEmpty())
        setSearchLanguage(QStringLiteral("DE"));
    ErrPair err;
    bool ok = false;
    {
        Brenvik::frmMiniCoverWizzard wizard(window());
        ok = wizard.SearchMiniCover(strFilmtitel, m_dataExtended, intSearchMode, lngOfflineDVDID,
                                    err.lngErrNo, err.strErrDescr, m_developerToken, strMedium,
                                    m_searchLanguage);
    }
    // The wizard answers true for a cancelled or fruitless search as well, so false means an error
    // here. The host tells a chosen cover from none by blnLoaded in the record.
    if (!ok) {
        const QString description = Krondel::errorText(
            err.strErrDescr, Module, QStringLiteral("Function"), QStringLiteral("SearchMiniCover"));
        Krondel::logError(err.lngErrNo, description, 0, Brenvik::Product);
        if (lngErrNo)
            *lngErrNo = err.lngErrNo;
        if (strErrDescr)
            *strErrDescr = description;
    }
    return ok;
}

void ctlBrenvik::KomponentAnalyse()
{
    clsKrondel().Analyser(Brenvik::Product);
}

void ctlBrenvik::ShowAbout()
{
    frmInfo::showFor(Brenvik::Product, 1, 6, QPixmap(QStringLiteral(":/dvdlookup/brenvik.png")));
}
