/*
 * Keeps the bank's picture files in step with the question table. It picks a number to name a
 * question's picture, writes the file whole or not at all, and removes a file once no row refers
 * to its number. It also lists and removes picture files in bulk. Failed reads of the bank come
 * back as -1, nullopt or false.
 */
#include "bank/question_pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QVariant>
#include <algorithm>
#include <optional>

#include "data/adoconn.h"
#include "data/picture_store.h"
#include "data/private_files.h"
#include "records/vocabulary.h"

namespace {

// Nothing when the bank cannot be read.
std::optional<bool> NumberInUse(CADOConn& questions, qint64 number, qint64 exceptId) {
    const CRecordset rs =
        questions.Query(QStringLiteral("select ID from question where 图片=? and ID<>? limit 1"),
                        {number, exceptId});
    if (!rs.IsOpen()) {
        return std::nullopt;
    }
    // The row named by exceptId is left out, so a question never clashes with its own reference.
    return rs.GetRecordCount() > 0;
}

}  // namespace

bool IsAcceptedPictureFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ||
           suffix == QLatin1String("bmp");
}

bool EnsurePictureFolder() {
    const QFileInfo folder(kPictureFolder);
    // An existing folder is accepted as is. When the path exists but is not a folder, nothing is
    // made and the result is false.
    if (folder.isDir()) {
        return true;
    }
    return !folder.exists() && MakePrivateFolder(kPictureFolder);
}

qint64 PictureNumberFor(CADOConn& questions, qint64 id) {
    // The row's own ID is tried first; passing it as exceptId too keeps the row from clashing with
    // itself.
    const std::optional<bool> taken = NumberInUse(questions, id, id);
    if (!taken) {
        return -1;
    }
    if (!*taken) {
        return id;
    }
    // Above every number and identity in use, so no later row is named after it.
    const CRecordset rs =
        questions.Query(QStringLiteral("select max(图片) as n, max(ID) as m from question"));
    if (!rs.IsOpen()) {
        return -1;
    }
    // Example: with 图片 at most 40 and ID at most 57, the number is 58.
    return std::max(rs.GetInt(QStringLiteral("n")), rs.GetInt(QStringLiteral("m"))) + 1;
}

bool WritePictureFile(qint64 number, const QByteArray& bmp) {
    if (!EnsurePictureFolder()) {
        return false;
    }
    // Written beside the target and renamed over it only when complete.
    QSaveFile file(PicturePath(QString::number(number)));
    // The file is restricted to its owner before any bytes are written.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        return false;
    }
    // An incomplete file is dropped with the QSaveFile.
    return file.write(bmp) == bmp.size() && file.commit();
}

bool RemovePictureIfUnused(CADOConn& questions, const QVariant& number) {
    // An invalid or null value means the question had no picture, so nothing is looked up.
    if (!number.isValid() || number.isNull()) {
        return false;
    }
    const CRecordset rs = questions.Query(
        QStringLiteral("select ID from question where 图片=? limit 1"), {number.toLongLong()});
    // The file stays when the lookup fails, when a row still uses the number, or when the shared
    // picture cannot be dropped. The file is removed only after its shared record is gone.
    if (!rs.IsOpen() || rs.GetRecordCount() > 0 ||
        !DropSharedPicture(questions, number.toLongLong())) {
        return false;
    }
    return QFile::remove(PicturePath(QString::number(number.toLongLong())));
}

QStringList BankPictureFiles() {
    const QDir folder(kPictureFolder);
    QStringList files;
    for (const QFileInfo& info :
         folder.entryInfoList({QStringLiteral("*.bmp")}, QDir::Files | QDir::Hidden)) {
        files << info.filePath();
    }
    return files;
}

int RemoveFiles(const QStringList& files, const std::function<void(int done)>& progress) {
    int removed = 0;
    int done = 0;
    for (const QString& file : files) {
        // A failed removal still counts as done, so progress reaches files.size() even when fewer
        // files are removed.
        if (QFile::remove(file)) {
            ++removed;
        }
        ++done;
        if (progress) {
            progress(done);
        }
    }
    return removed;
}
