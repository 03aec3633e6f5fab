/*
 * Mirrors question pictures into the server table kelvo_picture when the questions connection is
 * PostgreSQL; on any other engine the writers do nothing and return true. Storing deletes the
 * number's row before inserting, so storing a number twice leaves one row. LocalPicture reads from
 * the server only when a server data source is in use and the cached file is absent; every failure
 * returns the path unchanged.
 */
#include "data/picture_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "data/adoconn.h"
#include "data/data_source.h"

bool StoreSharedPicture(CADOConn& questions, qint64 number, const QByteArray& bytes) {
    if (questions.Engine() != SqlEngine::PostgreSql) {
        return true;
    }
    // The insert runs only if the delete succeeded, and false from either leaves the caller's
    // transaction to undo both.
    return questions.Execute(QStringLiteral("delete from kelvo_picture where 图片=?"), {number}) &&
           questions.Execute(QStringLiteral("insert into kelvo_picture (图片, 内容) values (?, ?)"),
                             {number, bytes});
}

bool DropSharedPicture(CADOConn& questions, qint64 number) {
    if (questions.Engine() != SqlEngine::PostgreSql) {
        return true;
    }
    return questions.Execute(QStringLiteral("delete from kelvo_picture where 图片=?"), {number});
}

bool DropAllSharedPictures(CADOConn& questions) {
    if (questions.Engine() != SqlEngine::PostgreSql) {
        return true;
    }
    return questions.Execute(QStringLiteral("delete from kelvo_picture"));
}

QString LocalPicture(const QString& path, qint64 number) {
    if (!CurrentDataSource().IsServer() || QFileInfo::exists(path)) {
        return path;
    }
    CADOConn questions;
    if (!questions.Connect(QStringLiteral("questions.mdb"))) {
        return path;
    }
    const CRecordset rs =
        questions.Query(QStringLiteral("select 内容 from kelvo_picture where 图片=?"), {number});
    // No row, or more than one, writes nothing; the caller then finds no file.
    if (rs.GetRecordCount() != 1) {
        return path;
    }
    // Written whole beside the target and renamed over it, so that a run cut
    // off here never leaves half a picture in the cache.
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    const QByteArray bytes = rs.GetValue(QStringLiteral("内容")).toByteArray();
    // A failed open or short write skips commit, so QSaveFile discards its temporary file and the
    // target stays absent.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) {
        file.commit();
    }
    return path;
}
