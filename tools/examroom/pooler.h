#pragma once

#include <sys/types.h>

#include <QString>

#include "connection_text.h"

// A PgBouncer in transaction mode between the seats and the server, as the
// README advises for an exam room: the seats' many connections share a few
// server processes, which keep their caches and plans warm from seat to seat.
// Runs as a child of the room and is stopped (and its folder removed) when
// this goes.
class Pooler {
public:
    Pooler() = default;
    Pooler(const Pooler&) = delete;
    Pooler& operator=(const Pooler&) = delete;
    ~Pooler();

    // Starts it for `database` of the server `server` with `serverConnections`
    // server connections and room for `clients` seats, and waits until it
    // takes connections. `owner` is the server's operating-system user: a
    // pooler started by root runs as that user. False with the reason.
    bool Start(const ConnectionOptions& server, const QString& database, int serverConnections,
               int clients, uid_t owner, QString* error);

    // `seat` (a connection to the room's database) through the pooler.
    QString Through(ConnectionOptions seat) const;

    pid_t Pid() const { return m_pid; }

private:
    void Stop();

    pid_t m_pid = -1;
    QString m_folder;
};

// The operating-system user running process `pid`, or -1.
uid_t OwnerOf(pid_t pid);
