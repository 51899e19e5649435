#pragma once

#include "errlog/krondel.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>

// The cover services of the cover exchange: the German cover-exchange site
// (HTML pages) and two English services (XML answers). Addresses, display
// names, the partner identifier and the two partner keys are settings
// (application "Krondel", section "Mirelle"); none is built in. Every
// answer is untrusted text: readers never index past what they found.
namespace CoverServices {

enum class Service { Exchange, English1, English2 };

// Settings of the component; "" when unset (nothing is then sent).
QString setting(const QString &key);
void setSetting(const QString &key, const QString &value);
inline const QString ExchangeBaseKey = QStringLiteral("CoverExchangeBase");
inline const QString ExchangeNameKey = QStringLiteral("CoverExchangeName");
inline const QString English1BaseKey = QStringLiteral("EnglishService1Base");
inline const QString English1NameKey = QStringLiteral("EnglishService1Name");
inline const QString English2BaseKey = QStringLiteral("EnglishService2Base");
inline const QString English2NameKey = QStringLiteral("EnglishService2Name");
inline const QString PartnerIdKey = QStringLiteral("PartnerId");
inline const QString PartnerKeyAKey = QStringLiteral("PartnerKeyA");
inline const QString PartnerKeyBKey = QStringLiteral("PartnerKeyB");
inline const QString FtpHostKey = QStringLiteral("FtpUploadHost");
inline const QString SupportMailKey = QStringLiteral("SupportMail");

// The site's base address without a closing "/", and its host name.
QString exchangeBase();
QString exchangeHost();
QString serviceName(Service service);

// The eleven category texts of the search dialog, in their order.
QStringList searchCategories();
// Code of a category text for "DE" or "EN" (case ignored); "" otherwise.
QString categoryCode(const QString &categoryText, const QString &language);

// MD5 of the text's single-byte (code page 1252) bytes, 32 lower-case
// hexadecimal digits.
QString digest(const QString &text);

// The search address; empty when the service has no base address or the
// language is neither "DE" nor "EN". englishService: 1 first, 0 second.
QString searchAddress(const QString &language, int englishService, const QString &searchText,
                      const QString &categoryCode);

// The most found titles an answer lists.
constexpr int MaxRows = 50;

struct Side
{
    QString name;
    QString link;
};

struct Row
{
    QString caption; // as shown, "&" single
    QString previewLink;
    QList<Side> sides; // at most 8
    bool sidesRead = true;
};

struct Answer
{
    enum class Outcome {
        Rows,       // found titles (possibly none for the first English service)
        NoResults,  // text 7
        Unreadable, // text 10
        Broken      // logged, rows read so far kept
    };
    Outcome outcome = Outcome::Broken;
    QString count;
    QList<Row> rows;
    bool capped = false; // text 9 " (davon 50 angezeigt)"
    ErrPair err;

    // ParseResult's value: rows were shown and may be saved.
    bool succeeded() const { return outcome == Outcome::Rows; }
};

// The answer of the cover-exchange site (language "DE").
Answer readExchangePage(const QString &page, const QString &categoryCode);
// The answers of the English services (XML bytes as received).
Answer readFirstEnglish(const QByteArray &xml);
Answer readSecondEnglish(const QByteArray &xml, const QString &categoryCode);

// The picture link of a side page of the cover-exchange site: the href of
// the first link that opens in a new window; "" when there is none.
QString pictureLink(const QString &sidePage);

// A link of the site as an absolute web address: relative links are
// resolved against the site's base address. Only http and https come back;
// anything else gives an empty URL.
QUrl siteUrl(const QString &link);
// An address that may be opened or fetched: http or https only.
QUrl webUrl(const QString &link);

// A failed request in words for the error log, without its address (the
// services' addresses, the partner identifier and the digests stay out).
QString failureText(int failure, int httpStatus, bool timedOut);

// The drawn size of a picture in a box (top left, proportions kept).
QSize fitPicture(const QSize &picture, const QSize &box);

// Category text that the search dialog preselects ("" keeps "Audio").
QString searchPreselection(const QString &coverKategorie, const QString &coverTyp);

// The upload's list, its folder codes, the preselection and the remote name.
QStringList uploadCategories();
QString uploadCode(const QString &categoryText);
QString uploadPreselection(const QString &coverKategorie, const QString &coverTyp);
QString remoteName(const QString &title, const QString &localPath);

} // namespace CoverServices
