/*
 * Keeps one instance of each service for the whole program and builds the default the first time a
 * getter finds its slot empty. A setter destroys the previous instance, so a reference from a
 * getter must not be kept across it. After a null pointer the next getter builds a new default.
 */
#include "platform/services.h"

#include <QApplication>
#include <memory>

namespace {
struct Registry
{
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MessageService> messages;
    std::unique_ptr<EventPump> events;
    Services::TextProvider texts;
};

Registry &registry()
{
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static Registry r;
    return r;
}
} // namespace

namespace Services {

SettingsStore &settings()
{
    auto &r = registry();
    if (!r.settings)
        r.settings = std::make_unique<IniSettingsStore>();
    return *r.settings;
}

MessageService &messages()
{
    auto &r = registry();
    // The choice is made once and kept: a first call before the QApplication exists settles on the
    // recording service until setMessages replaces it.
    if (!r.messages) {
        // Without a widget application there is nobody to show a box to.
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            r.messages = std::make_unique<WidgetMessageService>();
        else
            r.messages = std::make_unique<RecordingMessageService>();
    }
    return *r.messages;
}

EventPump &events()
{
    auto &r = registry();
    if (!r.events)
        r.events = std::make_unique<QtEventPump>();
    return *r.events;
}

void setSettings(SettingsStore *store) { registry().settings.reset(store); }
void setMessages(MessageService *service) { registry().messages.reset(service); }
void setEvents(EventPump *pump) { registry().events.reset(pump); }

QString getString(int number, const QString &german)
{
    // Calling an empty std::function would throw, so the German text is returned before that.
    const auto &p = registry().texts;
    if (!p)
        return german;
    return p(number, german);
}

void setTextProvider(TextProvider provider) { registry().texts = std::move(provider); }

} // namespace Services
