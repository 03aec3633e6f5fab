#pragma once

#include <QString>

// Where the shared data of this program lives, chosen once when the program
// opens its data: the database files of the working folder (the default, one
// PC), or a PostgreSQL server (an exam room: many PCs on one server). The
// examinee's working copy, exam.mdb, is a local file either way.
struct DataSource {
    // A libpq connection string or "service=NAME"; empty for the files.
    QString server;
    // This PC is an exam seat: it offers only 我要考试.
    bool seat = false;
    // The server is reached through a pooler in transaction mode (PgBouncer),
    // as an exam room's seats are.
    bool pooled = false;

    bool IsServer() const { return !server.isEmpty(); }
};

// The source in use; the files until UseDataSource says otherwise.
const DataSource& CurrentDataSource();
void UseDataSource(const DataSource& source);

// True when `file` names one of the databases the server holds in place of a
// file of the working folder (personnel.mdb and questions.mdb, as the
// program names them); never for a path.
bool IsSharedDatabaseName(const QString& file);
