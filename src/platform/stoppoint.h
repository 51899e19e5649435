#pragma once

// Named points in the program's write paths where a test can make the
// process die at once (SIGKILL), to check what the next start finds.
//
// A point is reached by StopPoint::reach("name"). When the environment
// variable TAVLIN_STOP_AT holds "name" the process kills itself there the
// first time; "name:N" kills it on the N-th time the point is reached. Without
// the variable a point costs one comparison of a cached pointer.
#include <functional>

namespace StopPoint {

void reach(const char *name);

// Tests: runs action in this process each time the point is reached (an
// empty action: none), to change a file at that moment.
void setAction(const char *name, std::function<void()> action);

} // namespace StopPoint
