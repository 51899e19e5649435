#pragma once

#include <QByteArray>
#include <QString>

// Decoding of the answers of READ TOC/PMA/ATIP (addresses as minute,
// second, frame). Both take the bytes the drive returned, of any length,
// and never read past them.
namespace mMisc {

// Format 0 (TOC): a 4-byte header (length, first and last track) and one
// 8-byte descriptor per track plus the lead-out. The TOC line, or "" when
// the answer holds no usable TOC.
QString processTOC(const QByteArray &udtTOC);

// Format 5 (CD-Text): a 4-byte header and 18-byte packs. The CD-Text line,
// or "" when no pack of a used type was found.
QString processTEXT(const QByteArray &udtCDText);

// The 10-byte READ TOC/PMA/ATIP command block: MSF addresses, the format
// (0 TOC, 5 CD-Text) and the allocation length.
QByteArray readTocCommand(quint8 format, quint16 allocationLength);

inline constexpr quint16 TocBufferSize = 804;
inline constexpr quint16 CDTextBufferSize = 4612;

} // namespace mMisc
