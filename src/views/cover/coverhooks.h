#pragma once

#include "errlog/krondel.h"

#include <QImage>
#include <QList>
#include <QString>
#include <functional>

class QWidget;

// What the cover view asks of pieces that come from elsewhere: the new-
// cover wizard, the cover exchange (search, download and upload on cover
// web sites) and the cover print. Each is reached through this small
// interface, so that the piece can be swapped for its real form or a fake.

// The new-cover wizard's contract: preset name, type and category names
// and way in; the user's name, type and category keys and way out.
struct NewCoverChoice
{
    QString name;
    qint32 typId = 0;
    qint32 kategorieId = 0;
    qint16 option = 0; // 1 an empty entry, 2 then a cover search
    QString typName;
    QString kategorieName;
};
using NewCoverWizard = std::function<bool(QWidget *owner, NewCoverChoice &choice)>;

// The cover exchange. searchCover runs the search dialog; every picture the
// user saves arrives through downloaded (a file, and the side "Front",
// "Back", "Inlay", "CD" or "Default") while it runs, and searchName may
// come back with the title of the chosen result. uploadCover hands one
// picture file (which the exchange deletes when done) over for upload.
struct CoverExchangeRequest
{
    QString coverTyp;
    QString coverKategorie;
    QString name;
    QString userId;
    QString language;
    bool debugMode = false;
};
class CoverExchange
{
public:
    virtual ~CoverExchange() = default;
    virtual void searchCover(QWidget *owner, const CoverExchangeRequest &request,
                             const std::function<void(const QString &file, const QString &side)>
                                 &downloaded,
                             QString &searchName) = 0;
    virtual void uploadCover(QWidget *owner, const QString &fileName,
                             const CoverExchangeRequest &request) = 0;
};

// The cover print: type name, pictures, the disc images followed by one
// empty slot, name, the two-page booklet flag and the preselected page.
struct CoverPrintJob
{
    QString coverType;
    QImage front, back, inlay;
    QList<QImage> discs;
    QString coverName;
    bool bookletHas2Sites = false;
    int preselect = 0;
};
using CoverPrinter = std::function<bool(QWidget *owner, const CoverPrintJob &job, ErrPair &err)>;

// Picks a file to open or save; empty when cancelled.
using CoverFileDialog = std::function<QString(QWidget *owner, const QString &title,
                                              const QString &filter, const QString &proposal)>;
// Asks for a text; bool false when cancelled.
using CoverInputBox =
    std::function<bool(QWidget *owner, const QString &prompt, QString &answer)>;
