#pragma once

#include "controls/ctlorvane.h"

#include <QPixmap>
#include <QString>

// The header band a dialog opens with: named "ctlOrvane", the dialog's title
// and description, and the product logo. The form logo is the dialog's own.
inline ctlOrvane *dialogHeader(QWidget *dialog, const QString &title, const QString &description)
{
    auto *header = new ctlOrvane(dialog);
    header->setObjectName(QStringLiteral("ctlOrvane"));
    header->setFormTitle(title);
    header->setFormDescription(description);
    header->setProductLogo32Px(QPixmap(QStringLiteral(":/appwindows/tavlin.png")));
    return header;
}
