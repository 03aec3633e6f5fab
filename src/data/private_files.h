#pragma once

#include <QString>

// Files and folders the program makes are readable by their owner only:
// anyone else who could read the databases could open them with the
// program's own key, and the papers and pictures hold exam content.

// From now on every file this process creates is 0600 and every folder 0700
// (the process's file-creation mask), journals and temporary files included.
// Both programs call it first thing.
void KeepNewFilesPrivate();

// Gives a file Kelvo made the mode 0600, a folder 0700; false when it cannot.
bool MakePrivate(const QString& path);

// Makes the folder (and any missing parents) and gives each folder it made
// the mode 0700; a folder that was there keeps its own. False when it cannot
// be made.
bool MakePrivateFolder(const QString& path);
