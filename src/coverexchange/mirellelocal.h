#pragma once

#include "platform/messageservice.h"

#include <QPixmap>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class Tessaly;
class QWidget;

// The cover component's own localisation and its common helpers. Every
// control holds the loader through acquire(); it lives until the last
// control that holds it has ended.
namespace MirelleLocal {

inline const QString Product = QStringLiteral("Mirelle");
inline const QString FileName = QStringLiteral("mirelle");

std::shared_ptr<Tessaly> acquire();

// A text of Mirelle's own storage, or the German text.
QString text(int number, const QString &german);
// Localises a form by its objectName.
void load(QWidget *form);

// A message box titled "Mirelle".
MessageService::Answer message(QWidget *parent, const QString &text, MessageService::Icon icon,
                               MessageService::Buttons buttons = MessageService::Buttons::Ok);

// One error-log entry under "Mirelle".
void log(qint32 number, const QString &description, const QString &module, const QString &kind,
         const QString &procedure);

// The component's pictures, drawn here: its icon (a cover under a
// magnifier), the upload's form logo and the search hint's drawing of a
// cover dragged from the browser onto a drop field.
enum class Picture { Icon, Upload, DragHint };
QPixmap picture(Picture which);

// Opens a web address in the user's browser (tests replace it).
using Opener = std::function<void(const QUrl &)>;
void setOpener(Opener opener);
void openWeb(const QUrl &address);

} // namespace MirelleLocal
