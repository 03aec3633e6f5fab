#pragma once

#include <QString>
#include <QStringList>

// One seat of the room: a process of its own that sits the room's exam in its
// folder through the program's own functions, as the examinee's screens call
// them, and times each operation.

struct SeatOrders {
    QString folder;  // the seat's working folder (joined to the server as a seat)
    int seat = 0;    // 1 … N: examinee SeatName(seat)
    // Milliseconds after the room's go moment at which the seat begins; a
    // restarted seat (life > 0) begins at once.
    qint64 offsetMs = 0;
    int thinkMs = 0;  // mean time between two answers
    quint32 seed = 0;
    int life = 0;       // 0 the first run; a restart after a kill counts up
    int statusFd = -1;  // the room's status pipe: one line per event
    int goFd = -1;      // reaches its end at the go moment; -1 for none
    QString goFile;     // holds the go moment, steady-clock nanoseconds
};

// The orders as arguments after --seat-run, and back.
QStringList SeatArguments(const SeatOrders& orders);
bool ReadSeatOrders(const QStringList& arguments, SeatOrders* orders);

// Runs the seat; the exit code is 0 when it submitted.
int RunSeat(const SeatOrders& orders);

// The steady clock in nanoseconds, the same in every process of the machine.
qint64 SteadyNanoseconds();
