/*
 * Keeps one installed clock in a static; Now calls it when set and otherwise reads the local time.
 */
#include "data/clock.h"

namespace {

QDateTime LocalNowToTheSecond() {
    QDateTime now = QDateTime::currentDateTime();
    // Rebuilding the time from hour, minute and second drops the milliseconds.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

Clock& InstalledClock() {
    static Clock clock;
    return clock;
}

}  // namespace

QDateTime Now() {
    const Clock& clock = InstalledClock();
    return clock ? clock() : LocalNowToTheSecond();
}

Clock InstallClock(Clock clock) {
    Clock previous = std::move(InstalledClock());
    InstalledClock() = std::move(clock);
    return previous;
}
