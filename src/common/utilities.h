#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QImage;
class QLabel;
class QWidget;

// Small jobs on grids, labels, file names, tables and pictures.

// The first grid column from 1 on whose header text equals strColName
// (letter case ignored); 1 when none does. Column 0 (the row ID) is never
// looked at.
qint16 GetColPosFromName(const QString &strColName, const QAbstractItemView *flgGrid);

// Every two-character marker backslash-n (letter case ignored) in the
// label's text becomes a line break.
void FormatLabelLinebrakes(QLabel *lblLabel);

// Draws a tool bar in the plain style whatever the desktop theme (the
// Fusion style); every failure is ignored.
void DisableReBarTheme(QWidget *objCoolBar);

// Whether the text after the last "." of strFileName (at most four
// characters) equals an entry of a1_strExtensions (letter case ignored).
bool IsThisAValidFile(const QString &strFileName, const QStringList &a1_strExtensions);

// Sorts rows lngLow to lngHigh of a table of rows (column 0 a whole number
// as text, column 1 the value that travels with it) ascending by the number
// in column 0, in place. A column 0 that is no number stops that part of
// the sort with a log entry.
void QuickSort(QList<QStringList> &a2_strValues, qint32 lngLow, qint32 lngHigh);

// The width and height in pixels of a picture file. An empty path, a
// missing file or one that is no picture leave both as they were.
void GetPictureSizeFromFile(const QString &strPath, qint32 &lngWidth, qint32 &lngHeight);

// The width and height in pixels of a picture; a null picture fails with
// error 5 (logged) and leaves both as they were.
void PictureSize(const QImage &objPicture, qint32 &lngWidth, qint32 &lngHeight);
