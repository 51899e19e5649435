/*
 * Turns an error number into a thrown Failure, and a Failure into the caller's ErrPair; raise()
 * looks the text up, so fill() needs only the Failure.
 */
#include "media/mediaerrors_p.h"

namespace MediaErrors {

QString description(qint32 number)
{
    switch (number) {
    case InvalidProcedureCall:
        return QStringLiteral("Invalid procedure call or argument");
    case Overflow:
        return QStringLiteral("Overflow");
    case OutOfMemory:
        return QStringLiteral("Out of memory");
    case FileNotFound:
        return QStringLiteral("File not found");
    case PathFileAccess:
        return QStringLiteral("Path/File access error");
    case InvalidFileFormat:
        return QStringLiteral("File not readable: no audio or video stream of a known format");
    default:
        // A number without its own case still gets a text, so a Failure from raise() never has an
        // empty description.
        return QStringLiteral("Application-defined or object-defined error");
    }
}

void raise(qint32 number)
{
    throw Failure{number, description(number)};
}

void fill(ErrPair &err, const Failure &failure, const QString &module, const QString &procedure,
          bool log)
{
    err.lngErrNo = failure.number;
    err.strErrDescr =
        Krondel::errorText(failure.description, module, QStringLiteral("Function"), procedure);
    // Logs from the pair, so both fields must be set first.
    if (log)
        Krondel::logError(err.lngErrNo, err.strErrDescr);
}

} // namespace MediaErrors
