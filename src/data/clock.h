#pragma once

#include <QDateTime>
#include <functional>

// The program's one clock. Every screen and operation that needs the time of
// day asks it here, so a test can set the time for the whole program.

using Clock = std::function<QDateTime()>;

// The local time to the second, unless another clock is installed.
QDateTime Now();

// Installs a clock and returns the previous one; an empty clock brings back
// the local time.
Clock InstallClock(Clock clock);
