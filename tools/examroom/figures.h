#pragma once

#include <sys/types.h>

#include <QString>
#include <vector>

// Latency summaries and processor time, for the room's report.

struct Summary {
    size_t count = 0;
    double p50 = 0;
    double p95 = 0;
    double p99 = 0;
    double max = 0;
};
// Nearest-rank percentiles of the values (milliseconds).
Summary Summarize(std::vector<double> values);

// The postmaster of the server process `backend` (its parent), or -1.
pid_t PostmasterOf(pid_t backend);
// Processor seconds (user and system) of a PostgreSQL server: the postmaster,
// every process it runs now, and what its ended children used.
double ServerCpuSeconds(pid_t postmaster);
// Processor seconds (user and system) of one running process; 0 when gone.
double ProcessCpuSeconds(pid_t pid);
// Processor seconds of this process's ended and waited-for children.
double ChildrenCpuSeconds();
