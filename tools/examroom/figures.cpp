/*
 * Summarizes latency samples as percentiles and reads processor time from /proc and getrusage.
 * ReadStat parses one process's /proc stat line. PostmasterOf uses it for the parent process,
 * ServerCpuSeconds sums the main process and its current children, and ProcessCpuSeconds reads one
 * process. Tick counts become seconds through sysconf(_SC_CLK_TCK).
 */
#include "figures.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct ProcStat {
    pid_t parent = -1;
    double own = 0;       // utime + stime, ticks
    double children = 0;  // cutime + cstime, ticks
};

// Fields of /proc/PID/stat after the command (which may hold blanks and
// parentheses): state, ppid, … utime (14), stime, cutime, cstime.
bool ReadStat(pid_t pid, ProcStat* stat) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray text = file.readAll();
    // The command sits in parentheses and may itself hold ')' or blanks, so fields are taken after
    // the last ')'. close + 2 skips ") ".
    const int close = text.lastIndexOf(')');
    if (close < 0) {
        return false;
    }
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // fields[0] is field 3 (state).
    if (fields.size() < 15) {
        return false;
    }
    // fields[1] is ppid; fields[11] and [12] are utime and stime (fields 14 and 15); fields[13]
    // and [14] are cutime and cstime.
    stat->parent = fields[1].toInt();
    stat->own = fields[11].toDouble() + fields[12].toDouble();
    stat->children = fields[13].toDouble() + fields[14].toDouble();
    return true;
}

}  // namespace

Summary Summarize(std::vector<double> values) {
    Summary summary;
    summary.count = values.size();
    if (values.empty()) {
        return summary;
    }
    std::sort(values.begin(), values.end());
    // Nearest rank: the ceil(p/100·n)-th smallest value, clamped to 1..n. With 10 values, p50 is
    // the 5th and p95 (ceil 9.5 = 10) the largest.
    const auto rank = [&values](double percent) {
        const size_t at = static_cast<size_t>(std::ceil(percent / 100.0 * values.size()));
        return values[std::clamp<size_t>(at, 1, values.size()) - 1];
    };
    summary.p50 = rank(50);
    summary.p95 = rank(95);
    summary.p99 = rank(99);
    summary.max = values.back();
    return summary;
}

pid_t PostmasterOf(pid_t backend) {
    ProcStat stat;
    return ReadStat(backend, &stat) ? stat.parent : -1;
}

double ServerCpuSeconds(pid_t postmaster) {
    double ticks = 0;
    ProcStat main;
    // The main process adds its own time and that of its ended, waited-for children. Each live
    // child found below adds only its own time.
    if (ReadStat(postmaster, &main)) {
        ticks += main.own + main.children;
    }
    struct CloseDir {
        void operator()(DIR* dir) const { closedir(dir); }
    };
    const std::unique_ptr<DIR, CloseDir> proc(opendir("/proc"));
    if (proc) {
        while (const dirent* entry = readdir(proc.get())) {
            bool number = false;
            const pid_t pid = QByteArray(entry->d_name).toInt(&number);
            ProcStat stat;
            // Non-numeric /proc entries are skipped, as is any process that ended before its stat
            // could be read.
            if (number && pid != postmaster && ReadStat(pid, &stat) && stat.parent == postmaster) {
                ticks += stat.own;
            }
        }
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ProcessCpuSeconds(pid_t pid) {
    ProcStat stat;
    return pid > 0 && ReadStat(pid, &stat) ? stat.own / static_cast<double>(sysconf(_SC_CLK_TCK))
                                           : 0;
}

double ChildrenCpuSeconds() {
    // Counts only children that have ended and been waited for. Seconds and microseconds are
    // summed separately, then joined.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
