#pragma once

#include "errlog/krondel.h"

#include <QSqlDatabase>
#include <QString>

// The clean-up of a version-1.0 catalogue before its own schema changes to
// 1.1, on the open connection to the old file. Each operation runs its
// statements in the caller's transaction; a failure ends the operation,
// fills the error pair (" (Modul DBMigrator - Function <name>)"), is logged
// and returns false, and what ran before it stays.
namespace OldCatalogueCleanup {

// Removes the link rows of the many-valued video fields that belong to no
// film (their IDVideo is none of the films' keys for that field) and keeps
// one row of each repeated pair of film and value.
bool CleanupmTable(QSqlDatabase &db, ErrPair &err);

// Removes the blanks at both ends of the values of the lookup lists that
// the catalogue "qry" + strModul + "Auswahldaten" names ("Audio" or
// "Video"). A value that then equals another value of its list (ignoring
// letter case) is merged into it: every reference moves to the value that
// stays, and the row is deleted. A value of blanks only is deleted with
// its references (single-valued references become NULL, link rows go).
// References are looked for wherever the two lookup catalogues say the list
// is used, so that no audio or video entry keeps the key of a deleted row,
// and a film linked to both merged values keeps one link.
bool TrimSpaces(QSqlDatabase &db, const QString &strModul, ErrPair &err);

} // namespace OldCatalogueCleanup
