/*
 * Beeps through the installed handler when there is one, else through QApplication; both functions
 * share one static handler.
 */
#include "common/systembeep.h"

#include <QApplication>

namespace {
std::function<void()> &handler()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void SystemBeep()
{
    if (handler())
        handler()();
    else
        QApplication::beep();
}

void setSystemBeepHandler(std::function<void()> h)
{
    handler() = std::move(h);
}
