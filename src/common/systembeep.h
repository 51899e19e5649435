#pragma once

#include <functional>

// The system beep of input that is cut to a column's width. Tests install
// their own handler; an empty one restores the real beep.
void SystemBeep();
void setSystemBeepHandler(std::function<void()> handler);
