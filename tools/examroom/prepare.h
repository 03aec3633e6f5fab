#pragma once

#include <sys/types.h>

#include <QString>
#include <memory>
#include <vector>

#include "pooler.h"

struct RoomOptions {
    int seats = 0;
    int windowSeconds = 0;
    quint32 seed = 1;
    bool keep = false;
    int pool = 0;    // server connections of a pooler for the seats; 0: none
    QString server;  // the maintenance connection as given (a superuser's)
};

// A prepared room: a fresh installation on its own database of the server,
// with the room's exam open now for every seat's examinee, and a working
// folder per seat joined to it as an exam seat.
struct Room {
    QString folder;                  // scratch folder: the admin folder, the seats, logs
    QString database;                // the room's database on the server
    QString maintenanceConnection;   // as given
    QString adminConnection;         // the superuser on the room's database
    QString seatConnection;          // kSeatLogin on the room's database (through the pooler)
    std::unique_ptr<Pooler> pooler;  // between the seats and the server, with --pool
    qint64 examNo = 0;
    QString paperName;
    int questions = 0;  // questions of the paper
    double passMark = 0;
    std::vector<QString> seatFolders;  // seat k in [k - 1]
    std::vector<qint64> examineeIds;   // the register's ID of seat k's examinee in [k - 1]
    pid_t postmaster = -1;
    int maxConnections = 0;
};

// Prepares the room; false with the reason. What was made is in *room for
// RemoveRoom even then.
bool PrepareRoom(const RoomOptions& options, Room* room, QString* error);

// Drops the room's database and removes its folder.
void RemoveRoom(const Room& room);
