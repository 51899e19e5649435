#pragma once

#include "errlog/krondel.h"

#include <QImage>
#include <QList>
#include <QString>

class QWidget;

// Printing one cover, as the cover view starts it.
namespace CoverPrint {

// Whether the pictures hold two pages side by side: for a "DVD" cover the
// booklet (the inlay picture) is wider than high, for a "CD" cover the front
// is more than one and a half times as wide as high. Type names compared
// without regard to case; every other type: false.
bool bookletHas2Sites(const QString &coverType, const QImage &front, const QImage &inlay);

// The cover view's print command: the cover print wizard; when the user
// goes on, the cover print window laid out for the cover's type name, its
// front, back and inlay (null: none stored), its disc pictures followed by
// one null image, its name and the preselected page (1 front, 2 back,
// 3 inlay, 4 discs, 0 none), shown modally. Both windows are gone when the
// call returns. True also when the wizard was cancelled; false with err
// filled when the pages could not be laid out (the caller logs it).
bool printCover(const QString &coverType, const QImage &front, const QImage &back,
                const QImage &inlay, const QList<QImage> &discs, const QString &coverName,
                int intPreselectCover, ErrPair &err, QWidget *parent = nullptr);

} // namespace CoverPrint
