#pragma once

#include "platform/eventpump.h"
#include "platform/messageservice.h"
#include "platform/settingsstore.h"

#include <QString>
#include <functional>

// The program-wide services that stand in for platform calls. Each has a
// default (real INI store, real message boxes, Qt's event loop); tests
// install their own with the setters and get the old one back.
namespace Services {

SettingsStore &settings();
MessageService &messages();
EventPump &events();

// Ownership passes to the registry; a null pointer restores the default.
void setSettings(SettingsStore *store);
void setMessages(MessageService *service);
void setEvents(EventPump *pump);

// Every user-visible text: text number and German fallback. Until a
// localisation loader is installed the German text is returned.
using TextProvider = std::function<QString(int number, const QString &german)>;
QString getString(int number, const QString &german);
void setTextProvider(TextProvider provider);

} // namespace Services

// Short form used throughout the program.
inline QString GetString(int number, const QString &german)
{
    return Services::getString(number, german);
}
