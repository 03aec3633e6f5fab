#pragma once

#include <QString>
#include <map>

// libpq connection strings of the room: the one the tool is given, and the
// ones it derives from it (the room's own database, the seats' login).

using ConnectionOptions = std::map<QString, QString>;

// The options of a "key=value …" connection string; false with a reason for
// one that libpq cannot read, one that names a service (it cannot be checked
// here), holds a password, or reaches anything but this machine (a Unix
// socket or a loopback address).
bool ReadLocalConnection(const QString& text, ConnectionOptions* options, QString* error);

// The options as a connection string, each value quoted.
QString ConnectionText(const ConnectionOptions& options);

// The same connection with `key` set to `value`.
QString WithOption(const ConnectionOptions& options, const QString& key, const QString& value);
