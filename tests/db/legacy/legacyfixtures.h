#pragma once

#include "db/schema/schema.h"

#include <QString>

// Catalogues of program version 1 for the conversion tests, built on demand
// into temporary folders, and the empty 2.0 catalogue they are converted
// into. The old catalogues hold a mix of rows as years of use leave them:
// umlauts, typographic quotes, bare line feeds, texts longer than the new
// columns, empty lookup lists and values, entries that point to deleted
// lookup rows and covers, link rows of deleted films, covers with and
// without pictures, borrowers with blanks and apostrophes. A "1.0" file
// also has what its clean-up removes: padded and blank lookup values,
// repeated and orphaned link rows, plots with typographic quotes.
namespace LegacyFixtures {

// The 2.0 layout of the migration tests' fixtures, without their sample
// entries: what the template of a new catalogue holds at 2.0.
bool makeTemplate20(const QString &path, Schema::Language language, QString *why = nullptr);

// A main catalogue of version "1.0" or "1.1". Its fixed lists (codecs,
// media, sources, ...) are those of the template: the same keys and texts.
bool makeOldCatalogue(const QString &path, const QString &version, const QString &templatePath,
                      QString *why = nullptr);

// A user-settings file of version "1.0" or "1.1" with two private filters.
bool makeOldUserSettings(const QString &path, const QString &version, QString *why = nullptr);

// Bytes that stand for pictures.
QByteArray picture(char tag);

// A text of n characters.
QString longText(int n);

} // namespace LegacyFixtures
