#pragma once

#include "shared/serviceaddress.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

class HttpClient;

// The product-search web service's item search, as both preview-cover
// wizards use it: keywords and request, the answer read into at most five
// usable items, and the download of an item's picture.
//
// The service's two hosts (German; every other language) and its access
// key are settings of application "Krondel", section "ProductSearch":
// "HostDE", "HostINT" (host or host:port) and "AccessKey". An empty host
// sends nothing. The key is never logged: addresses go to the log through
// maskedAddress().
namespace ProductSearch {

inline constexpr int MaxCandidates = 5;
inline constexpr qint32 LoadErrorNumber = 12345;

struct Hosts
{
    QString german;
    QString international;
};
Hosts hosts();
// The setting that holds the host of a search language ("HostDE" for "DE",
// "HostINT" otherwise).
ServiceAddress::Setting hostSetting(const QString &language);
void setHosts(const Hosts &hosts); // writes the settings
QString configuredAccessKey();
void setConfiguredAccessKey(const QString &key);

// The album title cleaned into search keywords: the volume and disc marks
// "Vol.", "Vol", "CD1", "CD 1", "CD2", "CD 2" go where they stand as words
// of their own, then the first bracketed part, then blanks at both ends.
QString albumKeywords(const QString &albumTitle);
// A film's keywords: the trimmed text, and unless the medium is "ALL" a
// blank and the medium ("Blu-ray Disc" shortened to "Blu-ray").
QString filmKeywords(const QString &searchText, const QString &medium);

enum class Index { Music, DVD };
enum class Encoding { Utf8, Cp1252 };
// The request: the host of the language ("DE", any case, is German), the
// template with the key in place of "$DevToken", the keywords encoded.
// Empty when the host is empty.
QUrl request(const Hosts &hosts, const QString &language, const QString &accessKey,
             const QString &keywords, Index index, Encoding encoding);
// The address as a log line may show it: the access key masked.
QString maskedAddress(const QUrl &address);

struct Item
{
    QString pictureUrl;
    QString title;
    QString artist;
    QString releaseDate; // as the answer gives it, year first
    QString ean;
    QString upc;
    QString audienceRating;
    QString runningTime;

    // "EAN" for the language "DE" (any case), else "UPC".
    QString code(const QString &language) const;
};

struct Answer
{
    enum class Status {
        Read,      // read to its end (items may be empty)
        NotLoaded, // not fetched, or not XML
        Failed     // readable XML but not the expected document
    };
    Status status = Status::NotLoaded;
    bool serviceError = false; // the service refused the request
    QList<Item> items;         // usable items, at most MaxCandidates
    qint32 errNo = 0;          // Failed only
    QString errDescr;          // Failed only
};

// Reads an answer document.
Answer read(const QByteArray &document);
// Fetches the answer through client (its time-out, size cap and abort)
// and reads it.
Answer fetch(HttpClient &client, const QUrl &address);

// Downloads a picture into filePath, deleting an older file of that name
// first. An empty link writes nothing and is no failure; a link that is not
// http or https is not fetched. The bytes are written as they come.
bool downloadPicture(HttpClient &client, const QString &link, const QString &filePath,
                     QString &why);

// The private folder (0700, under the user's own data folder) that holds
// the files handed between the wizards and their hosts; "" when it cannot
// be made.
QString handoverFolder();

// Deletes the files of folder whose names start with prefix and end in
// ".jpg" (the candidates' pictures).
void removeCandidateFiles(const QString &folder, const QString &prefix);

} // namespace ProductSearch
