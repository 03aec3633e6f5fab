#pragma once

#include <QString>

#include "data/data_source.h"

// The local choice of where the data lives: section [server] of the folder's
// settings file, key "connection" (a libpq connection string or
// "service=NAME"; no password: that belongs in libpq's password file or
// service file), key "seat" (1 on an exam seat) and key "pooled" (1 when the
// connection goes through a pooler in transaction mode, such as PgBouncer).
// The environment variable KELVO_SERVER (same form) overrides the
// connection. A reason in *problem when the setting cannot be used.
DataSource ConfiguredDataSource(const QString& folder, QString* problem);

// Opens the data of the working folder `folder` for this process: chooses
// the source as configured, checks that each database can be used (a server
// reached and its login accepted, no database newer than this program; older
// ones are upgraded) and uses the source from then on. A PC whose server
// login may not read the administrators' rows is an exam seat whatever its
// setting says. Returns the reason for the user, naming the file or server,
// when the data cannot be used; nothing local is touched then.
QString OpenData(const QString& folder);

// Writes the local choice of a server into the folder's settings file
// (section [server]); false when the file cannot be written.
bool WriteServerSetting(const QString& folder, const QString& connection, bool seat,
                        bool pooled = false);
