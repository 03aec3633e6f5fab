#include "installation.h"

#include <sys/stat.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data/adoconn.h"
#include "data/passwords.h"
#include "data/private_files.h"
#include "data/schema.h"
#include "records/vocabulary.h"

namespace {

// The two import templates and the printed-paper template.
const char* const kTemplates[] = {"questions.xls", "examinee.xls", "wordtest.docx"};
// Marks a build folder as finished: from then on a run that was cut off
// while moving it into place is finished by the next run.
const QString kCompleteMark = QStringLiteral(".complete");
const QString kSettingsName = QStringLiteral("kelvoconf.ini");

bool FillLastPass(const QString& path, QString* error) {
    CADOConn conn;
    if (!conn.Connect(path)) {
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
        *error = conn.FailureText();
        return false;
    }
    return true;
}

// The names of an installation, personnel.mdb last: it is what makes a
// folder an installation, so it is moved into place last.
QStringList OwnedNames() {
    return {kQuestionsDb,
            kExamDb,
            kPictureFolder,
            QLatin1String(kTemplates[0]),
            QLatin1String(kTemplates[1]),
            QLatin1String(kTemplates[2]),
            kSettingsName,
            kPersonnelDb};
}

// Makes every part of an installation in the folder `build`.
bool Build(const QDir& build, const InstallationContent& addContent, QString* error) {
    for (DatabaseFile file :
         {DatabaseFile::Personnel, DatabaseFile::Questions, DatabaseFile::Exam}) {
        if (!CreateDatabaseFile(build.filePath(DatabaseFileName(file)), file, error)) {
            return false;
        }
    }
    if (!FillLastPass(build.filePath(kPersonnelDb), error)) {
        return false;
    }
    if (!build.mkpath(kPictureFolder) || !MakePrivate(build.filePath(kPictureFolder))) {
        *error =
            QStringLiteral("cannot create %1 (无法建立文件夹)").arg(build.filePath(kPictureFolder));
        return false;
    }
    for (const char* name : kTemplates) {
        const QString path = build.filePath(QLatin1String(name));
        if (!QFile::copy(QStringLiteral(":/templates/%1").arg(QLatin1String(name)), path)) {
            *error = QStringLiteral("cannot write %1 (无法写入文件)").arg(path);
            return false;
        }
        MakePrivate(path);
    }
    return !addContent || addContent(build.path(), error);
}

// The installation takes the place of a folder that was there with that
// folder's permissions; a folder it makes anew is its owner's alone, as the
// temporary folder it was built in.
void SetFolderPermissions(const QString& path, const QString& like) {
    struct stat existing;
    if (!like.isEmpty() && ::stat(QFile::encodeName(like).constData(), &existing) == 0) {
        ::chmod(QFile::encodeName(path).constData(), existing.st_mode & 07777);
    } else {
        MakePrivate(path);
    }
}

bool Rename(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Builds beside the target and renames the finished folder onto it (absent,
// or an empty folder): the installation appears at once, whole, or not at all.
QStringList CreateBeside(const QDir& target, const InstallationContent& addContent,
                         QString* error) {
    const QString parentPath = QFileInfo(target.absolutePath()).absolutePath();
    QDir parent(parentPath);
    const QString name = QFileInfo(target.absolutePath()).fileName();
    if (!parent.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot create %1 (无法建立文件夹)").arg(parentPath);
        return {};
    }
    // What a run that was cut off left behind is of no use.
    const QString prefix = QStringLiteral(".%1.kelvo-setup-").arg(name);
    for (const QString& leftover :
         parent.entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden)) {
        QDir(parent.filePath(leftover)).removeRecursively();
    }
    QTemporaryDir build(parent.filePath(prefix + QStringLiteral("XXXXXX")));
    if (!build.isValid()) {
        *error = QStringLiteral("cannot create a folder in %1 (无法建立文件夹): %2")
                     .arg(parentPath, build.errorString());
        return {};
    }
    if (!Build(QDir(build.path()), addContent, error)) {
        return {};
    }
    SetFolderPermissions(build.path(), target.exists() ? target.absolutePath() : QString());
    if (!Rename(build.path(), target.absolutePath())) {
        *error = QStringLiteral("cannot move the installation into %1 (无法移入目标文件夹): %2")
                     .arg(target.absolutePath(), QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    build.setAutoRemove(false);
    QStringList made;
    for (const QString& owned : OwnedNames()) {
        if (QFileInfo::exists(target.filePath(owned))) {
            made << target.filePath(owned);
        }
    }
    return made;
}

// Moves a finished build folder's parts into the target, personnel.mdb last,
// then removes the build folder. Parts moved by an earlier, interrupted run
// are no longer in the build folder.
QStringList FinishMove(const QDir& target, QString* error) {
    const QDir build(target.filePath(kSetupBuildFolder));
    QStringList made;
    for (const QString& owned : OwnedNames()) {
        const QString from = build.filePath(owned);
        const QString to = target.filePath(owned);
        // Settings the folder had already are the user's, and stay.
        if (owned == kSettingsName && QFileInfo::exists(to)) {
            continue;
        }
        if (QFileInfo::exists(from) && !Rename(from, to)) {
            *error = QStringLiteral("cannot move %1 into place (无法移入目标文件夹): %2")
                         .arg(to, QString::fromLocal8Bit(std::strerror(errno)));
            return {};
        }
        if (QFileInfo::exists(to)) {
            made << to;
        }
    }
    QFile::remove(build.filePath(kCompleteMark));
    if (!QDir(build.path()).removeRecursively()) {
        *error = QStringLiteral("cannot remove %1 (无法删除文件夹)").arg(build.path());
        return {};
    }
    return made;
}

// Builds inside a target that holds other files, in a folder of its own that
// is marked complete before its parts are moved out: a run cut off while
// building starts over, one cut off while moving is finished.
QStringList CreateInside(const QDir& target, const InstallationContent& addContent,
                         QString* error) {
    QDir build(target.filePath(kSetupBuildFolder));
    if (build.exists() && !build.removeRecursively()) {
        *error = QStringLiteral("cannot remove %1 (无法删除文件夹)").arg(build.path());
        return {};
    }
    if (!target.mkpath(kSetupBuildFolder) || !MakePrivate(build.path())) {
        *error = QStringLiteral("cannot create %1 (无法建立文件夹)").arg(build.path());
        return {};
    }
    if (!Build(build, addContent, error)) {
        build.removeRecursively();
        return {};
    }
    QFile mark(build.filePath(kCompleteMark));
    if (!mark.open(QIODevice::WriteOnly) || !mark.flush()) {
        *error = QStringLiteral("cannot write %1 (无法写入文件)").arg(mark.fileName());
        return {};
    }
    mark.close();
    return FinishMove(target, error);
}

}  // namespace

QStringList CreateInstallation(const QString& dir, QString* error) {
    return CreateInstallation(dir, error, {});
}

QStringList CreateInstallation(const QString& dir, QString* error,
                               const InstallationContent& addContent) {
    Q_INIT_RESOURCE(templates);
    QString ignored;
    if (!error) {
        error = &ignored;
    }
    const QDir target(QDir(dir).absolutePath());
    const QFileInfo info(target.absolutePath());
    if (info.exists() && !info.isDir()) {
        *error = QStringLiteral("%1 is not a folder (不是文件夹)").arg(target.absolutePath());
        return {};
    }
    // A run cut off while moving a finished build into place is finished.
    const QDir build(target.filePath(kSetupBuildFolder));
    if (QFileInfo::exists(build.filePath(kCompleteMark))) {
        return FinishMove(target, error);
    }
    for (const QString& name : OwnedNames()) {
        if (name != kSettingsName && QFileInfo::exists(target.filePath(name))) {
            *error = QStringLiteral(
                         "%1 already holds an installation (%2 exists); nothing was "
                         "changed (这个文件夹已经有Kelvo的安装，没有做任何改动)")
                         .arg(QDir::toNativeSeparators(target.absolutePath()), name);
            return {};
        }
    }
    const bool empty =
        !info.exists() ||
        target.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .isEmpty();
    return empty ? CreateBeside(target, addContent, error)
                 : CreateInside(target, addContent, error);
}
