#pragma once

// A drive probe for which every path lies on one fixed disk, so that the
// code under test takes the paths of a test folder as a hard disk's.

#include "common/general.h"

class FixedDiskProbe : public DriveProbe
{
public:
    DriveInfo driveOf(const QString &) const override
    {
        DriveInfo d;
        d.root = QStringLiteral("/");
        d.device = QStringLiteral("/dev/sda1");
        d.kind = DriveInfo::Kind::Fixed;
        return d;
    }
    QList<DriveInfo> drives() const override { return {driveOf(QString())}; }
};
