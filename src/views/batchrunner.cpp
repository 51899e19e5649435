/*
 * Walks through the ids one after the other, shows the progress and runs the hooks for selecting
 * and working on an entry. Hooks that are not set are skipped. With a connection name, selecting
 * and working run inside a shared write group, otherwise they are called directly.
 */
#include "views/batchrunner.h"

#include "db/writegroup.h"
#include "errlog/krondel.h"

#include <QSqlDatabase>

#include <memory>

namespace BatchRunner {

Outcome run(const QStringList &ids, const Texts &texts, const Hooks &hooks)
{
    const QString total = QString::number(ids.size());
    auto pump = [&] {
        if (hooks.pump)
            hooks.pump();
    };
    auto wait = [&](int ms) {
        if (hooks.wait)
            hooks.wait(ms);
    };
    if (hooks.status)
        hooks.status(texts.open + QStringLiteral("0") + texts.von + total + texts.close);
    pump();
    // Declared outside the loop so that one group spans all entries; it is destroyed on every way
    // out, including Esc and a step that ends the run.
    std::unique_ptr<GroupedWrites> group;
    if (!hooks.connection.isEmpty())
        group = std::make_unique<GroupedWrites>(QSqlDatabase::database(hooks.connection, false),
                                                hooks.commitInterval);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (hooks.escape && hooks.escape())
            return Outcome::Stopped;
        wait(500);
        pump();
        if (hooks.status)
            hooks.status(texts.open + QString::number(i + 1) + texts.von + total + texts.close);
        pump();
        wait(500);
        pump();
        Step step = Step::Next;
        // The step is handed out through the captured variable, because the return value belongs
        // to the group. That value is true even for Step::End, so ending the run doesn't report
        // the entry as failed.
        auto entry = [&] {
            if (hooks.select)
                hooks.select(ids.at(i));
            pump();
            if (hooks.work)
                step = hooks.work(ids.at(i));
            return true;
        };
        if (group) {
            // A failed group entry is logged and the loop goes on; only the step decides whether
            // the run ends.
            if (!group->entry(entry) && !group->errorText().isEmpty())
                Krondel::logError(-1, group->errorText());
        } else
            entry();
        if (step == Step::End)
            return Outcome::Ended;
    }
    return Outcome::Completed;
}

} // namespace BatchRunner
