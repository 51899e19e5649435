/*
 * Small helpers for grids, labels, toolbars, file names, tables of texts and picture sizes. They
 * return no error: most failures go to the log, and the caller gets a fallback value or finds its
 * variables unchanged. QuickSort works in place through sortRange, which reads each key with
 * keyOf.
 */
#include "common/utilities.h"

#include "common/commonerrors_p.h"
#include "db/jetfunctions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

using namespace CommonErrors;

namespace {

// The number in column 0 of a row, as a comparison with a number reads it.
bool keyOf(const QList<QStringList> &table, qint32 row, double &key, qint32 &errNo)
{
    // The scans in sortRange do not check the ends of the range themselves, so the row is checked
    // here.
    if (row < 0 || row >= table.size()) {
        errNo = SubscriptOutOfRange;
        return false;
    }
    // A row without columns gives an empty text, which ends as a type mismatch below.
    const QString text = table.at(row).value(0).trimmed();
    bool ok = false;
    key = text.toDouble(&ok);
    // The form with a decimal point is tried first, then the user's locale: "1,5" fails the first
    // and is 1.5 where the comma is the decimal sign.
    if (!ok)
        key = QLocale().toDouble(text, &ok);
    if (!ok)
        errNo = TypeMismatch;
    return ok;
}

// One level of the sort; a failure ends this level only.
void sortRange(QList<QStringList> &table, qint32 low, qint32 high)
{
    if (high < low)
        return;
    qint32 errNo = 0;
    double pivotKey = 0;
    if (!keyOf(table, low + (high - low) / 2, pivotKey, errNo)) {
        log(errNo, description(errNo), ModGlobal, Sub, QStringLiteral("QuickSort"));
        return;
    }
    // Only the pivot is rounded, the keys compared with it are not: a middle key of 2.5 gives the
    // pivot 2.
    const double pivot = Jet::roundHalfEven(pivotKey); // the pivot is a 32-bit whole number
    qint32 i = low;
    qint32 j = high;
    double key = 0;
    while (i <= j) {
        for (;;) {
            if (!keyOf(table, i, key, errNo))
                break;
            if (!(key < pivot))
                break;
            ++i;
        }
        // A break leaves just the inner loop; errNo, which keyOf sets only on failure, tells a bad
        // key from the end of the scan.
        if (errNo == 0) {
            for (;;) {
                if (!keyOf(table, j, key, errNo))
                    break;
                if (!(key > pivot))
                    break;
                --j;
            }
        }
        if (errNo != 0) {
            // Rows swapped so far stay swapped, and the calling level goes on with its other part.
            log(errNo, description(errNo), ModGlobal, Sub, QStringLiteral("QuickSort"));
            return;
        }
        // Rows equal to the pivot are swapped too, so both indexes move on and the loop ends. Rows
        // with equal keys may therefore change their order.
        if (i <= j) {
            table.swapItemsAt(i, j);
            ++i;
            --j;
        }
    }
    // The two parts do not overlap, as j is now below i, so the order of the calls does not affect
    // the result.
    if (j - low < high - i) {
        sortRange(table, low, j);
        sortRange(table, i, high);
    } else {
        sortRange(table, i, high);
        sortRange(table, low, j);
    }
}

} // namespace

qint16 GetColPosFromName(const QString &strColName, const QAbstractItemView *flgGrid)
{
    const QAbstractItemModel *model = flgGrid ? flgGrid->model() : nullptr;
    if (!model) {
        log(InvalidProcedureCall, description(InvalidProcedureCall), ModGlobal, Function,
            QStringLiteral("GetColPosFromName"));
        return 1;
    }
    // Column 0 is never looked at, and 1 is also the answer for a name not found.
    for (int column = 1; column < model->columnCount(); ++column) {
        const QString header = model->headerData(column, Qt::Horizontal).toString();
        if (header.compare(strColName, Qt::CaseInsensitive) == 0)
            return qint16(column);
    }
    return 1;
}

void FormatLabelLinebrakes(QLabel *lblLabel)
{
    if (!lblLabel) {
        log(InvalidProcedureCall, description(InvalidProcedureCall), ModGlobal, Function,
            QStringLiteral("FormatLabelLinebrakes"));
        return;
    }
    QString text = lblLabel->text();
    // This turns a typed backslash and n, or N, into a real line break.
    text.replace(QLatin1String("\\n"), QLatin1String("\n"), Qt::CaseInsensitive);
    lblLabel->setText(text);
}

void DisableReBarTheme(QWidget *objCoolBar)
{
    if (!objCoolBar || !qApp)
        return;
    // One style serves all callers. setStyle() does not take ownership, so the application owns
    // it, and the guarded pointer becomes null when it is deleted.
    static QPointer<QStyle> plain;
    if (!plain) {
        plain = QStyleFactory::create(QStringLiteral("Fusion"));
        if (!plain)
            return;
        plain->setParent(qApp);
    }
    objCoolBar->setStyle(plain);
}

bool IsThisAValidFile(const QString &strFileName, const QStringList &a1_strExtensions)
{
    for (const QString &extension : a1_strExtensions) {
        const qsizetype dot = strFileName.lastIndexOf(QLatin1Char('.'));
        // An ending of more than four characters matches nothing: "a.jpeg" passes with 6 - 1 - 1 =
        // 4. The extensions are given without the dot.
        if (dot < 0 || strFileName.size() - dot - 1 > 4)
            return false;
        if (strFileName.mid(dot + 1).compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void QuickSort(QList<QStringList> &a2_strValues, qint32 lngLow, qint32 lngHigh)
{
    sortRange(a2_strValues, lngLow, lngHigh);
}

void GetPictureSizeFromFile(const QString &strPath, qint32 &lngWidth, qint32 &lngHeight)
{
    if (strPath.isEmpty() || !QFileInfo::exists(strPath))
        return;
    QImageReader reader(strPath);
    QSize size = reader.size();
    // Some formats do not tell their size up front; then the whole picture is decoded.
    if (!size.isValid()) {
        const QImage image = reader.read();
        if (image.isNull()) {
            log(InvalidPicture, description(InvalidPicture), ModGlobal, Sub,
                QStringLiteral("GetPictureSizeFromFile"));
            return;
        }
        size = image.size();
    }
    lngWidth = size.width();
    lngHeight = size.height();
}

void PictureSize(const QImage &objPicture, qint32 &lngWidth, qint32 &lngHeight)
{
    if (objPicture.isNull()) {
        log(InvalidProcedureCall, description(InvalidProcedureCall), ModGlobal, Sub,
            QStringLiteral("PictureSize"));
        return;
    }
    lngWidth = objPicture.width();
    lngHeight = objPicture.height();
}
