/*
 * Lets a test step in at a named point, either with a function run inside the process or with a
 * kill requested through the environment. reach runs a matching action first and only then counts
 * towards the kill, so both can be set on one point.
 */
#include "platform/stoppoint.h"

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

struct Target
{
    QByteArray name;
    long when = 1; // the N-th time the point is reached
    std::atomic<long> seen{0};
    bool active = false;
};

Target &target()
{
    // The variable is read once, at the first reach; later changes to it have no effect. The
    // object is never deleted, so points reached during shutdown still find it.
    static Target *t = [] {
        auto *result = new Target;
        const char *value = std::getenv("TAVLIN_STOP_AT");
        if (value && *value) {
            QByteArray spec(value);
            const int colon = spec.lastIndexOf(':');
            if (colon > 0) {
                bool ok = false;
                const long n = spec.mid(colon + 1).toLong(&ok);
                // "save:3" gives the name "save" and the third time. Without a positive number
                // after the colon, as in "save:0" or "a:b", the whole text stays the name and the
                // first time counts.
                if (ok && n > 0) {
                    result->when = n;
                    spec.truncate(colon);
                }
            }
            result->name = spec;
            result->active = true;
        }
        return result;
    }();
    return *t;
}

struct Action
{
    QByteArray name;
    std::function<void()> run;
};

std::atomic<Action *> &action()
{
    static std::atomic<Action *> a{nullptr};
    return a;
}

} // namespace

namespace StopPoint {

void setAction(const char *name, std::function<void()> run)
{
    Action *next = run ? new Action{QByteArray(name), std::move(run)} : nullptr;
    // The old action is deleted at once, so it must not be replaced while reach may still be
    // running it.
    delete action().exchange(next);
}

void reach(const char *name)
{
    if (Action *a = action().load(); a && a->name == name)
        a->run();
    Target &t = target();
    if (!t.active || std::strcmp(t.name.constData(), name) != 0)
        return;
    // fetch_add returns the count before this call, so exactly one caller matches even when
    // threads arrive together. SIGKILL cannot be caught: no destructor runs and no buffer is
    // flushed.
    if (t.seen.fetch_add(1) + 1 == t.when)
        std::raise(SIGKILL);
}

} // namespace StopPoint
