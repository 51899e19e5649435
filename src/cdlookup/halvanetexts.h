#pragma once

#include <QString>

class QWidget;

// The component's own texts: its localisation loader (storage files
// "Control_halvane_<lang>.csv" and "String_halvane_<lang>.csv" in the
// program's "Language" folder), started by the first control and kept until
// the last one ends.
namespace HalvaneTexts {

void acquire();
void release();
// The text of the number, or the German text.
QString get(int number, const QString &german);
// Localises a form of the component by its objectName.
void load(QWidget *form);

inline const QString ProgramFileName = QStringLiteral("halvane");
inline const QString Product = QStringLiteral("Halvane");

} // namespace HalvaneTexts
