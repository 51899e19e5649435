#pragma once

#include "disctoc/pimbrel.h"

#include <QByteArray>
#include <memory>

// Sends READ TOC/PMA/ATIP to a drive and hands back the answer's bytes, as
// many as the drive filled.
class TocTransport
{
public:
    virtual ~TocTransport() = default;
    virtual bool readTocPmaAtip(const QString &device, quint8 format, quint16 allocationLength,
                                QByteArray &answer) = 0;
};

// The SCSI generic pass-through of Linux (SG_IO on the device node),
// 5 seconds per command.
class SgIoTransport : public TocTransport
{
public:
    bool readTocPmaAtip(const QString &device, quint8 format, quint16 allocationLength,
                        QByteArray &answer) override;
};

// First way: the command through a transport; TOC and CD-Text.
class cSGIO : public PimbrelDriveWay
{
public:
    explicit cSGIO(std::shared_ptr<TocTransport> transport = std::make_shared<SgIoTransport>());
    bool InitPimbrel(const QString &strDrive, bool blnGetCDText) override;
    QString GetTOC() const override { return m_toc; }
    QString GetTEXT() const override { return m_text; }

private:
    std::shared_ptr<TocTransport> m_transport;
    QString m_toc;
    QString m_text;
};

// Second way: the CD-ROM ioctls of the kernel (TOC header and entries);
// the TOC only.
class cCDROMIoctl : public PimbrelDriveWay
{
public:
    bool InitPimbrel(const QString &strDrive, bool blnGetCDText) override;
    QString GetTOC() const override { return m_toc; }
    QString GetTEXT() const override { return {}; }

private:
    QString m_toc;
};
