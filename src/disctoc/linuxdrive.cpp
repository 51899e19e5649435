/*
 * Reads the table of contents of a disc along two routes. One sends a raw command through SG_IO
 * and has mMisc decode the bytes; the other asks the kernel for each track address and joins them
 * itself. Both open the device anew for a read, and the decoded lines stay in the object for the
 * getters.
 */
#include "disctoc/linuxdrive.h"

#include "disctoc/mmisc.h"

#include <QFile>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr unsigned SgTimeoutMs = 5000;

class Descriptor
{
public:
    // O_NONBLOCK lets the open succeed even with no disc in the drive. A failed open leaves a
    // negative descriptor, which callers must test for.
    explicit Descriptor(const QString &device)
        : m_fd(::open(QFile::encodeName(device).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool SgIoTransport::readTocPmaAtip(const QString &device, quint8 format, quint16 allocationLength,
                                   QByteArray &answer)
{
    answer.clear();
    if (device.isEmpty())
        return false;
    const Descriptor d(device);
    if (d.fd() < 0)
        return false;
    QByteArray cdb = mMisc::readTocCommand(format, allocationLength);
    QByteArray buffer(allocationLength, '\0');
    unsigned char sense[32] = {};
    sg_io_hdr_t io{};
    io.interface_id = 'S';
    io.cmd_len = quint8(cdb.size());
    io.cmdp = reinterpret_cast<unsigned char *>(cdb.data());
    io.dxfer_direction = SG_DXFER_FROM_DEV;
    io.dxfer_len = allocationLength;
    io.dxferp = buffer.data();
    io.mx_sb_len = sizeof(sense);
    io.sbp = sense;
    io.timeout = SgTimeoutMs;
    if (::ioctl(d.fd(), SG_IO, &io) != 0)
        return false;
    // A zero return of the ioctl only means the request was carried out; the command's own outcome
    // is in these fields. Bit 0x08 of driver_status alone does not count as failure.
    if (io.status != 0 || io.host_status != 0 || (io.driver_status & ~0x08) != 0)
        return false;
    // resid counts the bytes that did not arrive: 804 asked for with 768 left over gives 36.
    const int filled = qBound(0, int(allocationLength) - io.resid, int(allocationLength));
    answer = buffer.left(filled);
    return true;
}

cSGIO::cSGIO(std::shared_ptr<TocTransport> transport) : m_transport(std::move(transport)) {}

bool cSGIO::InitPimbrel(const QString &strDrive, bool blnGetCDText)
{
    QByteArray answer;
    if (!m_transport || !m_transport->readTocPmaAtip(strDrive, 0, mMisc::TocBufferSize, answer))
        return false;
    m_toc = mMisc::processTOC(answer);
    // A failed CD-Text read leaves m_text as it was and the call still succeeds.
    if (blnGetCDText && m_transport->readTocPmaAtip(strDrive, 5, mMisc::CDTextBufferSize, answer))
        m_text = mMisc::processTEXT(answer);
    return true;
}

bool cCDROMIoctl::InitPimbrel(const QString &strDrive, bool)
{
    if (strDrive.isEmpty())
        return false;
    const Descriptor d(strDrive);
    if (d.fd() < 0)
        return false;
    cdrom_tochdr header{};
    if (::ioctl(d.fd(), CDROMREADTOCHDR, &header) != 0)
        return false;
    const int first = header.cdth_trk0;
    const int last = header.cdth_trk1;
    if (first < 1 || last < first || last - first + 1 > 99)
        return false;
    QStringList frames;
    // Runs one past the last track for the lead-out: tracks 1 to 3 give four entries.
    for (int track = first; track <= last + 1; ++track) {
        cdrom_tocentry entry{};
        entry.cdte_track = quint8(track > last ? CDROM_LEADOUT : track);
        entry.cdte_format = CDROM_MSF;
        if (::ioctl(d.fd(), CDROMREADTOCENTRY, &entry) != 0)
            return false;
        const auto &msf = entry.cdte_addr.msf;
        // With 75 frames to a second, 4:03:40 becomes 243 * 75 + 40 = 18265.
        frames << QString::number((qint64(msf.minute) * 60 + msf.second) * 75 + msf.frame);
    }
    m_toc = frames.join(QLatin1Char(' '));
    return true;
}
