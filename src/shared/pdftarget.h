#pragma once

#include <QString>

#include <functional>

class QWidget;

// Where a preview saves its pages as a PDF file.
namespace PdfTarget {

// Gives the chosen path; "" for a cancel. Tests install their own.
using Chooser = std::function<QString(QWidget *owner, const QString &suggestion)>;

// The user's choice of a PDF file: a save dialog with the caption that
// proposes name + ".pdf" in the documents folder (chooser instead when it is
// set), the name shortened to what the file system takes; ".pdf" is added
// when the chosen name lacks it. While a name is typed, a line below the
// name field says when it is longer than the file system takes; a chosen
// name that long is told and the dialog asks again with a shortened one.
// Empty for a cancel.
QString choose(QWidget *owner, const QString &caption, const QString &name,
               const Chooser &chooser);

// The longest file name in bytes that the file system of folder takes.
qsizetype maxNameBytes(const QString &folder);

// name made fit for a file name + ".pdf" in folder: "/" becomes "-", and
// whole characters are cut off its end until it fits.
QString fittingName(const QString &folder, const QString &name);

} // namespace PdfTarget
