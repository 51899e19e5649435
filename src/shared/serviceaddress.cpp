#include "shared/serviceaddress.h"

#include "localisation/storages/cp1252.h"
#include "platform/services.h"

#include <QUrl>

namespace {

const QString BaseKey = QStringLiteral("ServiceBase");

QString version(const ServiceAddress::Identity &who)
{
    return QString::number(who.major) + QLatin1Char('.') + QString::number(who.minor);
}

} // namespace

namespace ServiceAddress {

QString baseAddress()
{
    QString base =
        Services::settings().text(AppNames::Tavlin, AppNames::ProgrammSettings, BaseKey).trimmed();
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

void setBaseAddress(const QString &base)
{
    Services::settings().setValue(AppNames::Tavlin, AppNames::ProgrammSettings, BaseKey, base);
}

QString pageAddress(const QString &page)
{
    const QString base = baseAddress();
    return base.isEmpty() ? QString() : base + QStringLiteral("Services/") + page;
}

QString request(const QString &page, const Keys &keys)
{
    QString address = pageAddress(page);
    if (address.isEmpty())
        return {};
    QStringList pairs;
    for (const auto &[key, value] : keys)
        pairs << key + QLatin1Char('=') + encodeUtf8(value);
    if (!pairs.isEmpty())
        address += QLatin1Char('?') + pairs.join(QLatin1Char('&'));
    return address;
}

QString encodeUtf8(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString encodeCp1252(const QString &value)
{
    QByteArray bytes;
    for (const QChar c : value) {
        QByteArray one;
        if (!Cp1252::encode(QString(c), one))
            one = QByteArrayLiteral("?");
        bytes += one;
    }
    return QString::fromLatin1(bytes.toPercentEncoding());
}

QString idFromGuid(const QString &guid)
{
    if (guid.size() >= 2 && guid.startsWith(QLatin1Char('{')) && guid.endsWith(QLatin1Char('}')))
        return guid.mid(1, guid.size() - 2);
    return guid;
}

QString updateCenter(const Identity &who, const QString &localisation, const QString &mode)
{
    return request(
        QStringLiteral("UpdateCenter.aspx"),
        {{QStringLiteral("ID"), idFromGuid(who.guid)},
         {QStringLiteral("Version"), version(who)},
         {QStringLiteral("Build"), QStringLiteral("%1").arg(who.revision, 3, 10, QLatin1Char('0'))},
         {QStringLiteral("Language"), localisation.toUpper()},
         {QStringLiteral("Mode"), mode}});
}

QString dvdArchivUpdate(const Identity &who, const QString &dbLanguage, bool hd,
                        const QString &archivState)
{
    return request(
        QStringLiteral("DVDArchivUpdate.aspx"),
        {{QStringLiteral("ID"), idFromGuid(who.guid)},
         {QStringLiteral("Version"), version(who)},
         {QStringLiteral("Build"), QString::number(who.revision)},
         {QStringLiteral("Language"), dbLanguage},
         {QStringLiteral("Mode"), hd ? QStringLiteral("UpdateHD") : QStringLiteral("Update")},
         {QStringLiteral("ArchivState"), archivState}});
}

QString bugReport()
{
    return pageAddress(QStringLiteral("BugReport.aspx"));
}

QString usageNotice(Notice notice, const QString &id, const QString &language,
                    const QString &keyword)
{
    QString detail = QStringLiteral("Download");
    QString module;
    bool withLanguage = true;
    switch (notice) {
    case Notice::CddbDownload:
        module = QStringLiteral("CDDB");
        break;
    case Notice::CddbUpload:
        detail = QStringLiteral("Upload");
        module = QStringLiteral("CDDB");
        break;
    case Notice::BrenvikDownload:
        module = QStringLiteral("Brenvik");
        break;
    case Notice::MirelleDownload:
        module = QStringLiteral("Mirelle");
        break;
    case Notice::MirelleUpload:
        detail = QStringLiteral("Upload");
        module = QStringLiteral("Mirelle");
        withLanguage = false;
        break;
    }
    Keys keys{{QStringLiteral("ID"), id},
              {QStringLiteral("Version"), QStringLiteral("25")},
              {QStringLiteral("Mode"), QStringLiteral("Inform")},
              {QStringLiteral("ModeDetail"), detail}};
    if (withLanguage)
        keys.append({QStringLiteral("Language"), language});
    keys.append({QStringLiteral("Module"), module});
    keys.append({QStringLiteral("Keyword"), keyword});
    return request(QStringLiteral("OnlineRequest.aspx"), keys);
}

} // namespace ServiceAddress
