#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class CADOConn;

// The picture files of the bank: ".//QuestionMap//<number>.bmp" in the working
// folder, one per question that has a picture.

// A file the picture viewer may preview: its extension is exactly "jpg",
// "jpeg" or "bmp" (capitals are refused).
bool IsAcceptedPictureFile(const QString& path);

// Makes the picture folder when it is missing; false when it cannot be made
// (for instance when a plain file stands in its place).
bool EnsurePictureFolder();

// The number to name the picture of the question with row identity `id` by:
// the ID itself, unless another question already uses that number (rows made
// elsewhere), then a number above every number and identity in use. -1 when
// the bank cannot be read.
qint64 PictureNumberFor(CADOConn& questions, qint64 id);

// Writes the picture file of `number` completely or not at all. False when the
// folder or the file cannot be written.
bool WritePictureFile(qint64 number, const QByteArray& bmp);

// Removes the picture file of `number` unless another question still uses the
// number; true when a file was removed.
bool RemovePictureIfUnused(CADOConn& questions, const QVariant& number);

// Every *.bmp file in the picture folder (folders skipped).
QStringList BankPictureFiles();

// Removes the given files one by one, telling `progress` how many are done
// after each; returns how many were removed. Files that cannot be removed are
// passed over silently.
int RemoveFiles(const QStringList& files, const std::function<void(int done)>& progress = {});
