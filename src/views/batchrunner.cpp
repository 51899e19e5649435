#include "views/batchrunner.h"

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
        if (hooks.select)
            hooks.select(ids.at(i));
        pump();
        if (hooks.work && hooks.work(ids.at(i)) == Step::End)
            return Outcome::Ended;
    }
    return Outcome::Completed;
}

} // namespace BatchRunner
