#pragma once

#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <vector>

#include "prepare.h"

// What became of one seat.
struct SeatRecord {
    pid_t pid = -1;
    int life = 0;  // runs so far minus one
    bool ready = false;
    qint64 startCpuMs = 0;  // processor time of its first life until ready
    bool running = false;
    bool done = false;  // reported its submission
    int questions = 0;
    bool victim = false;   // to be killed during its answering
    double killShare = 0;  // after this share of its questions
    int killDelayMs = 0;   // and this long after that answer
    qint64 killAt = 0;     // steady nanoseconds; 0 when none is due
    bool killedByRoom = false;
    bool resumed = false;  // a restart continued the interrupted exam
    bool tamperStop = false;
    qint64 deadline = 0;  // steady nanoseconds
    QStringList problems;
};

struct RunOutcome {
    std::vector<SeatRecord> seats;
    int kills = 0;
    double wallSeconds = 0;          // from the go moment to the last seat's end
    double seatCpuSeconds = 0;       // every seat process, restarts included
    double seatStartCpuSeconds = 0;  // of it, the first lives' starts before the go
    double serverCpuSeconds = 0;     // the server's processes in the same time
    int peakConnections = 0;         // the room database's connections, sampled
    int peakLockWaits = 0;           // of them waiting for a lock at once, sampled
    int thinkMs = 0;
    QStringList problems;  // of the room itself
};

// Starts every seat, waits until each is ready, gives the go, kills a tenth
// of the seats during their answering and restarts each at once, and waits
// until every seat has ended.
RunOutcome RunSeats(const Room& room, const RoomOptions& options);
