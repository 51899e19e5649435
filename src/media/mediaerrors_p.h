#pragma once

// Error numbers and texts shared by the analysers of this folder.

#include "errlog/krondel.h"

#include <QString>

namespace MediaErrors {

// The numbers the program has always reported for these failures.
constexpr qint32 InvalidProcedureCall = 5;
constexpr qint32 Overflow = 6;
constexpr qint32 OutOfMemory = 7;
constexpr qint32 FileNotFound = 53;
constexpr qint32 PathFileAccess = 75;
constexpr qint32 InvalidFileFormat = 321;

QString description(qint32 number);

// A failure raised inside an analysis; carried to the analysis' handler,
// which adds the module suffix.
struct Failure
{
    qint32 number;
    QString description;
};

[[noreturn]] void raise(qint32 number);

// The end of an error handler: the pair gets the description with the
// module suffix and, when log is set, one entry in the error log.
void fill(ErrPair &err, const Failure &failure, const QString &module, const QString &procedure,
          bool log);

} // namespace MediaErrors
