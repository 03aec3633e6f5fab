#pragma once

#include <QString>
#include <memory>

#include "data/sql_session.h"

// The first key of the server's transaction locks (a number no other program
// of the database uses); the second is 1 for the personnel tables, 2 for the
// question bank's.
inline constexpr int kServerLockClass = 0x4B656C;

// How long a statement waits for a lock before it gives up (PostgreSQL's
// lock_timeout): a PC never hangs on a row another PC holds.
inline constexpr const char* kServerLockWait = "30s";

// Connects to a PostgreSQL server: `connection` is a libpq connection string
// ("host=… dbname=…") or a service name ("service=kelvo"). On failure returns
// null and the text for the user, naming the server, in *problem. A
// connection given back by an earlier wrapper of this thread is taken again
// when one is idle.
std::unique_ptr<SqlSession> OpenPostgres(const QString& connection, QString* problem);

// Marks `connection` as reaching the server through a pooler in transaction
// mode (PgBouncer): the server process behind it may change between two
// transactions, so its sessions keep nothing on the server between them (no
// named statements, no startup options; the pooler's connections bring the
// lock wait limit). For every thread, from now on.
void UsePooledConnection(const QString& connection);

// Gives a session back to this thread's idle connections when it can serve
// the next wrapper as it is (connected, outside any transaction).
void ReturnPostgres(std::unique_ptr<SqlSession> session);

// Closes this thread's idle server connections (before a database they are
// connected to is copied or dropped).
void CloseIdleServerConnections();

// The server as the user knows it: "host:port/database", or the service.
QString ServerName(const QString& connection);

// Empty when the connection text can be used; otherwise why not, in Chinese
// (it cannot be read, or it holds a password, which belongs in libpq's
// password file or service file, never in a setting or on a command line).
QString ConnectionTextProblem(const QString& connection);

// The statement text as PostgreSQL is given it: '?' placeholders become $1,
// $2 …, and "like" matches without regard to case as the file engine's does.
// Quoted texts and names are left alone.
QString PostgresText(const QString& sql, int* parameterCount);
