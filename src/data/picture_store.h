#pragma once

#include <QByteArray>
#include <QString>

class CADOConn;

// The question pictures are files of the working folder's picture folder.
// With a server in use, the server keeps them (table kelvo_picture, one row
// per picture number) so that every PC sees them, and the folder is a cache:
// a picture is fetched into it the first time a PC shows it. A picture number
// is never given to another picture (numbers come from row identities, which
// the server never hands out twice), so a cached file never goes stale.

// Keeps the picture's bytes on the server, inside the caller's transaction;
// true at once when `questions` is a file.
bool StoreSharedPicture(CADOConn& questions, qint64 number, const QByteArray& bytes);
// Removes a picture from the server; true at once when `questions` is a file.
bool DropSharedPicture(CADOConn& questions, qint64 number);
// Removes every picture from the server (the bank was emptied), inside the
// caller's transaction; true at once when `questions` is a file.
bool DropAllSharedPictures(CADOConn& questions);
// `path` (the picture file of `number` in the folder) once the file is there:
// with a server in use a missing file is fetched into the folder first. The
// path as given when the picture cannot be had (the caller says it is
// missing).
QString LocalPicture(const QString& path, qint64 number);
