#pragma once

#include <sys/types.h>

#include <QString>
#include <QStringList>

// Child processes of the room, started and waited for without Qt's process
// machinery, so that the room can wait for any of its many seats at once.

// Starts `program` with `arguments`, its output and errors appended to the
// file `log`. Descriptors without close-on-exec stay open in it. -1 when it
// cannot start.
pid_t StartProgram(const QString& program, const QStringList& arguments, const QString& log);

// Waits for the process; its exit code, or -1 when a signal ended it.
int WaitProgram(pid_t pid);

// Runs the program to its end; its exit code, or -1.
int RunProgram(const QString& program, const QStringList& arguments, const QString& log);
