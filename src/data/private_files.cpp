/*
 * Restricts new and existing files to their owner through the POSIX umask and chmod calls.
 * MakePrivateFolder lists the missing folders before creating them, so only folders it made get
 * 0700.
 */
#include "private_files.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

void KeepNewFilesPrivate() {
    ::umask(077);
}

bool MakePrivate(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return false;
    }
    const mode_t mode = info.isDir() ? 0700 : 0600;
    return ::chmod(QFile::encodeName(info.absoluteFilePath()).constData(), mode) == 0;
}

bool MakePrivateFolder(const QString& path) {
    // The folders that are missing, innermost last.
    QStringList missing;
    for (QFileInfo at(QDir(path).absolutePath()); !at.exists();
         at = QFileInfo(at.absolutePath())) {
        missing.prepend(at.absoluteFilePath());
        // Stops at the root even when it does not exist, so the walk ends.
        if (at.isRoot()) {
            break;
        }
    }
    if (!QDir().mkpath(path)) {
        return false;
    }
    bool made = true;
    for (const QString& folder : missing) {
        // MakePrivate runs first, so a failure does not skip the remaining folders.
        made = MakePrivate(folder) && made;
    }
    return made;
}
