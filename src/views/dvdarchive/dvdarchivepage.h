#pragma once

#include "views/dvdarchive/dvdarchiverecord.h"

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

// German placeholders when language is "DE" (any letter case), else the
// English ones; placeholders of the other set stay in the page.
QString fill(const QString &templ, const DVDArchivEntry &entry, const QString &language);

// The shipped template of a language, with every placeholder.
QString defaultTemplate(const QString &language);

// The template file of the name in the folder, or the shipped template of
// the language when the name is empty or the file cannot be read.
QString loadTemplate(const QString &folder, const QString &name, const QString &language);

} // namespace DVDArchivPage
