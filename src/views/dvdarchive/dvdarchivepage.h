#pragma once

#include "views/dvdarchive/dvdarchiverecord.h"

#include <QSize>
#include <QString>

// The detail page of a disc: the user's HTML template with its "$"
// placeholders filled, built in memory. The template is read once and
// filled in one pass, so a value that holds the text of a placeholder stays
// as it is; every value is HTML-escaped before line breaks become "<br>",
// and the info link is kept only when it is an http or https address.
namespace DVDArchivPage {

// The address under which the page finds the disc's cover picture (the
// view hands the picture to its browser under this name).
QString coverUrl();

// The size at which the page shows a cover of the natural size: the
// width and height its picture tags give, the missing one following the
// picture's aspect, the natural size where they give none; the largest
// when the page shows the cover more than once, an empty size when not at all.
QSize coverSize(const QString &html, const QSize &natural);

// German placeholders when language is "DE" (any letter case), else the
// English ones; placeholders of the other set stay in the page.
QString fill(const QString &templ, const DVDArchivEntry &entry, const QString &language);

// The shipped template of a language, with every placeholder.
QString defaultTemplate(const QString &language);

// The template file of the name in the folder, or the shipped template of
// the language when the name is empty or the file cannot be read.
QString loadTemplate(const QString &folder, const QString &name, const QString &language);

} // namespace DVDArchivPage
