#pragma once

#include "db/migration/dbmigrator.h"

// The steps that bring the databases of program version 1 to version 2.0,
// run by the migration driver (DBMigrator) in the order of its chains.
//
// The catalogue of 1.0 is tidied and brought to 1.1 in place, in one
// transaction (the driver holds a safety copy of it). The catalogue of 1.1
// is never written: version 2.0 is built in a temporary file beside the
// target from a copy of the template (on the first start, of the installed
// catalogue), filled table by table, and only when it is complete does it
// take the target's name. What could not be taken over as it stood is
// written to the error log and counted in a message at the end.
class LegacyConversion : public LegacyMigrationSteps
{
public:
    bool MigrationTavlinDB1_1(ErrPair &err) override;
    bool MigrationUserDB1_1(ErrPair &err) override;
    bool MigrationTavlinDB2_0(const QString &strRebuiltPath, bool &blnCalledByFirstStart,
                              ErrPair &err) override;
    bool MigrationUserDB2_0(bool &blnCalledByFirstStart, ErrPair &err) override;

    // The template catalogue of the program folder ("Datenbank/Neu/
    // Tavlin_Neu.db", else "Database/New/Tavlin_New.db"); "" when neither
    // exists.
    static QString templateCatalogue();
};

// Registers the conversion with the migration driver
// (DBMigratorHooks::setLegacySteps); main() calls it once at start-up.
void registerLegacyConversion();
