#include "installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/adoconn.h"
#include "data/passwords.h"
#include "data/schema.h"
#include "records/vocabulary.h"

namespace {

// The two import templates and the printed-paper template.
const char* const kTemplates[] = {"questions.xls", "examinee.xls", "wordtest.docx"};

bool FillLastPass(const QString& path, QString* error) {
    CADOConn conn;
    if (!conn.ConnectQuietly(path)) {
        *error = conn.LastError();
        return false;
    }
    const auto sys =
        PasswordHashes(AdminRole::SystemAdmin, InitialPassword(AdminRole::SystemAdmin));
    const auto exam = PasswordHashes(AdminRole::ExamAdmin, InitialPassword(AdminRole::ExamAdmin));
    CTransaction transaction(conn);
    for (size_t i = 0; i < sys.size(); ++i) {
        conn.Execute(
            QStringLiteral("insert into LastPass (系统管理员密码, 考试管理员密码) values (?, ?)"),
            {sys[i], exam[i]});
    }
    if (!transaction.Commit()) {
        *error = conn.LastError();
        return false;
    }
    return true;
}

}  // namespace

QStringList CreateInstallation(const QString& dir, QString* error) {
    Q_INIT_RESOURCE(templates);
    QString ignored;
    if (!error) {
        error = &ignored;
    }
    QDir target(dir);
    const QStringList owned = {kPersonnelDb,
                               kQuestionsDb,
                               kExamDb,
                               kPictureFolder,
                               QLatin1String(kTemplates[0]),
                               QLatin1String(kTemplates[1]),
                               QLatin1String(kTemplates[2])};
    for (const QString& name : owned) {
        if (QFileInfo::exists(target.filePath(name))) {
            *error = QStringLiteral(
                         "%1 already holds an installation (%2 exists); nothing was "
                         "changed")
                         .arg(QDir::toNativeSeparators(target.absolutePath()), name);
            return {};
        }
    }
    if (!target.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot create %1").arg(dir);
        return {};
    }

    QStringList made;
    for (DatabaseFile file :
         {DatabaseFile::Personnel, DatabaseFile::Questions, DatabaseFile::Exam}) {
        const QString path = target.filePath(DatabaseFileName(file));
        if (!CreateDatabaseFile(path, file, error)) {
            return {};
        }
        made << path;
    }
    if (!FillLastPass(target.filePath(kPersonnelDb), error)) {
        return {};
    }
    if (!target.mkpath(kPictureFolder)) {
        *error = QStringLiteral("cannot create %1").arg(kPictureFolder);
        return {};
    }
    made << target.filePath(kPictureFolder);
    for (const char* name : kTemplates) {
        const QString path = target.filePath(QLatin1String(name));
        if (!QFile::copy(QStringLiteral(":/templates/%1").arg(QLatin1String(name)), path)) {
            *error = QStringLiteral("cannot write %1").arg(path);
            return {};
        }
        QFile::setPermissions(
            path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        made << path;
    }
    return made;
}
