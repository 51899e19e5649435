#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The loop of a batch update that the category views share: one entry after
// the other, with the status text counting, a pause of half a second before
// and after the status, and the Esc key looked at before each entry. With a
// connection the writes of each entry (selecting it, which stores the edit
// of the one before, and its task) are grouped (GroupedWrites): a savepoint
// per entry in a transaction committed at least every second and at the
// end.
namespace BatchRunner {

// What the work on one entry tells the loop.
enum class Step { Next, End };
// How the run ended: after the last entry, by Esc, or by a step that
// ended it (a used-up number block).
enum class Outcome { Completed, Stopped, Ended };

struct Hooks
{
    std::function<bool()> escape;                  // true once after Esc (and clears it)
    std::function<void(const QString &)> status;   // the status bar text
    std::function<void()> pump;                    // let window events run
    std::function<void(int ms)> wait;              // a pause
    std::function<void(const QString &id)> select; // load the entry into the panel
    std::function<Step(const QString &id)> work;   // the task on the loaded entry
    QString connection;                            // where the writes go; empty: not grouped
    int commitInterval = 1000;                     // milliseconds between the group's commits
};

// The status texts: "Batch-Update (" count " von " total ")" and the
// starting text with 0.
struct Texts
{
    QString open;  // "Batch-Update ("
    QString von;   // " von "
    QString close; // ")"
};

Outcome run(const QStringList &ids, const Texts &texts, const Hooks &hooks);

} // namespace BatchRunner
