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
// set); ".pdf" is added when the chosen name lacks it. Empty for a cancel.
QString choose(QWidget *owner, const QString &caption, const QString &name,
               const Chooser &chooser);

} // namespace PdfTarget
