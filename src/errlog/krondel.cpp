#include "errlog/krondel.h"

// Placeholder until the log is written; replaced by the real implementation.
bool clsKrondel::ErrLog(qint32, const QString &, qint32, const QString &) { return false; }
bool clsKrondel::Analyser(const QString &) { return false; }

namespace Krondel {
QString errorText(const QString &description, const QString &module, const QString &kind,
                  const QString &procedure)
{
    return description + QStringLiteral(" (Modul ") + module + QStringLiteral(" - ") + kind +
           QLatin1Char(' ') + procedure + QLatin1Char(')');
}
bool logError(qint32 number, const QString &description, qint32 line, const QString &product)
{
    return clsKrondel().ErrLog(number, description, line, product);
}
bool logError(qint32 number, const QString &description, const QString &module,
              const QString &kind, const QString &procedure, const QString &product)
{
    return logError(number, errorText(description, module, kind, procedure), 0, product);
}
QString supportAddress() { return QStringLiteral("support@tavlin.example"); }
} // namespace Krondel
