/*
 * Logs error 5 for a command's default, naming the command and the object's runtime class.
 */
#include "views/categoryview.h"

void CategoryView::noteDefaultReached(const char *command) const
{
    const QString name = QString::fromUtf8(command);
    Krondel::logError(5, QStringLiteral("The command reached no handler: ") + name,
                      QString::fromUtf8(metaObject()->className()), QStringLiteral("Sub"), name);
}
