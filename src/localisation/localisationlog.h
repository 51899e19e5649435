#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// Every failure of the localisation goes to the error log through here: the
// loader's under "Tessaly", the storages' under "Varnel", the start of
// localisation under the component's own product name.
namespace LocalisationLog {

inline const QString LoaderProduct = QStringLiteral("Tessaly");
inline const QString StorageProduct = QStringLiteral("Varnel");

void write(qint32 number, const QString &text, qint32 line, const QString &product);

// Tests watch the entries here; the error log gets them all the same.
using Observer = std::function<void(qint32 number, const QString &text, const QString &product)>;
void setObserver(Observer observer);

} // namespace LocalisationLog
