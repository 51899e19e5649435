/*
 * Asks the ways of reaching a drive in order and takes the TOC of the first that succeeds. A way
 * is created only when its turn comes.
 */
#include "disctoc/pimbrel.h"

#include "disctoc/linuxdrive.h"
#include "errlog/krondel.h"

AnalysePimbrel::AnalysePimbrel()
    : AnalysePimbrel({[] { return std::make_unique<cSGIO>(); },
                      [] { return std::make_unique<cCDROMIoctl>(); }})
{
}

AnalysePimbrel::AnalysePimbrel(std::vector<PimbrelWayFactory> ways) : m_ways(std::move(ways)) {}

AnalysePimbrel::~AnalysePimbrel() = default;

void AnalysePimbrel::KomponentAnalyse()
{
    clsKrondel().Analyser(QStringLiteral("Pimbrel"));
}

QString AnalysePimbrel::GetPimbrel(const QString &DriveLetter)
{
    for (const PimbrelWayFactory &make : m_ways) {
        std::unique_ptr<PimbrelDriveWay> way = make ? make() : nullptr;
        if (way && way->InitPimbrel(DriveLetter, m_readCDText)) {
            // Copied here because the way is destroyed on return.
            m_cdText = way->GetTEXT();
            return way->GetTOC();
        }
    }
    return {};
}

QString AnalysePimbrel::GetMediaText(const QString &DriveLetter)
{
    // Has to be set before GetPimbrel, which passes it on to the way.
    m_readCDText = true;
    GetPimbrel(DriveLetter);
    return m_cdText;
}
