#pragma once

#include "data/clock.h"

// Sets the program's clock for the lifetime of the object.
class ScopedClock {
public:
    explicit ScopedClock(Clock clock) : m_previous(InstallClock(std::move(clock))) {}
    ~ScopedClock() { InstallClock(std::move(m_previous)); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock m_previous;
};
