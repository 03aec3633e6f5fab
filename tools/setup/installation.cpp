#include "installation.h"

#include <sys/stat.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data/adoconn.h"
#include "data/data_source.h"
#include "data/open_data.h"
#include "data/passwords.h"
#include "data/pg_session.h"
#include "data/private_files.h"
#include "data/schema.h"
#include "data/seals.h"
#include "data/settings_file.h"
#include "records/answer_rows.h"
#include "records/exam_rows.h"
#include "records/paper_rows.h"
#include "records/vocabulary.h"

// The templates compiled in; declared outside any namespace, as Qt needs.
static void LoadTemplates() {
    Q_INIT_RESOURCE(templates);
}

namespace {

// The two import templates and the printed-paper template.
const char* const kTemplates[] = {"questions.xls", "examinee.xls", "wordtest.docx"};
// Marks a build folder as finished: from then on a run that was cut off
// while moving it into place is finished by the next run.
const QString kCompleteMark = QStringLiteral(".complete");
const QString kSettingsName = QStringLiteral("kelvoconf.ini");

// What a working folder is made for: a PC of its own (the three database
// files), or a PC of an exam room whose shared data is on a server.
struct FolderPlan {
    bool server = false;
    QString connection;
    bool seat = false;
    bool pooled = false;
    InstallationContent addContent;
};

bool FillLastPass(CADOConn& conn, QString* error) {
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

bool FillLastPass(const QString& path, QString* error) {
    CADOConn conn;
    if (!conn.Connect(path)) {
        *error = conn.LastError();
        return false;
    }
    return FillLastPass(conn, error);
}

// The names of an installation, the database that makes a folder an
// installation last, so it is moved into place last.
QStringList OwnedNames(const FolderPlan& plan) {
    if (plan.server) {
        return {kPictureFolder,
                QLatin1String(kTemplates[0]),
                QLatin1String(kTemplates[1]),
                QLatin1String(kTemplates[2]),
                kSettingsName,
                kExamDb};
    }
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
bool Build(const QDir& build, const FolderPlan& plan, QString* error) {
    const QList<DatabaseFile> files =
        plan.server ? QList<DatabaseFile>{DatabaseFile::Exam}
                    : QList<DatabaseFile>{DatabaseFile::Personnel, DatabaseFile::Questions,
                                          DatabaseFile::Exam};
    for (DatabaseFile file : files) {
        if (!CreateDatabaseFile(build.filePath(DatabaseFileName(file)), file, error)) {
            return false;
        }
    }
    if (!plan.server && !FillLastPass(build.filePath(kPersonnelDb), error)) {
        return false;
    }
    if (plan.server && !WriteServerSetting(build.path(), plan.connection, plan.seat, plan.pooled)) {
        *error =
            QStringLiteral("cannot write %1 (无法写入文件)").arg(build.filePath(kSettingsName));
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
    return !plan.addContent || plan.addContent(build.path(), error);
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
QStringList CreateBeside(const QDir& target, const FolderPlan& plan, QString* error) {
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
    if (!Build(QDir(build.path()), plan, error)) {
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
    for (const QString& owned : OwnedNames(plan)) {
        if (QFileInfo::exists(target.filePath(owned))) {
            made << target.filePath(owned);
        }
    }
    return made;
}

// Moves a finished build folder's parts into the target, personnel.mdb last,
// then removes the build folder. Parts moved by an earlier, interrupted run
// are no longer in the build folder.
QStringList FinishMove(const QDir& target, const FolderPlan& plan, QString* error) {
    const QDir build(target.filePath(kSetupBuildFolder));
    QStringList made;
    for (const QString& owned : OwnedNames(plan)) {
        const QString from = build.filePath(owned);
        const QString to = target.filePath(owned);
        // Settings the folder had already are the user's, and stay; only the
        // server they are to use is added.
        if (owned == kSettingsName && QFileInfo::exists(to)) {
            if (plan.server && QFileInfo::exists(from) &&
                !WriteServerSetting(target.path(), plan.connection, plan.seat, plan.pooled)) {
                *error = QStringLiteral("cannot write %1 (无法写入文件)").arg(to);
                return {};
            }
            made << to;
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
QStringList CreateInside(const QDir& target, const FolderPlan& plan, QString* error) {
    QDir build(target.filePath(kSetupBuildFolder));
    if (build.exists() && !build.removeRecursively()) {
        *error = QStringLiteral("cannot remove %1 (无法删除文件夹)").arg(build.path());
        return {};
    }
    if (!target.mkpath(kSetupBuildFolder) || !MakePrivate(build.path())) {
        *error = QStringLiteral("cannot create %1 (无法建立文件夹)").arg(build.path());
        return {};
    }
    if (!Build(build, plan, error)) {
        build.removeRecursively();
        return {};
    }
    QFile mark(build.filePath(kCompleteMark));
    if (!mark.open(QIODevice::WriteOnly) || !mark.flush()) {
        *error = QStringLiteral("cannot write %1 (无法写入文件)").arg(mark.fileName());
        return {};
    }
    mark.close();
    return FinishMove(target, plan, error);
}

QStringList CreateFolder(const QString& dir, const FolderPlan& plan, QString* error) {
    LoadTemplates();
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
        return FinishMove(target, plan, error);
    }
    for (const QString& name : OwnedNames(plan)) {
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
    return empty ? CreateBeside(target, plan, error) : CreateInside(target, plan, error);
}

}  // namespace

QStringList CreateInstallation(const QString& dir, QString* error) {
    return CreateInstallation(dir, error, {});
}

QStringList CreateInstallation(const QString& dir, QString* error,
                               const InstallationContent& addContent) {
    FolderPlan plan;
    plan.addContent = addContent;
    return CreateFolder(dir, plan, error);
}

// ---- An exam room ----

namespace {

bool Failed(QString* error, const QString& text) {
    *error = text;
    return false;
}

// Connects to the server's database to set it up; refuses a password in the
// connection text and a database that already holds tables.
bool OpenEmptyServer(CADOConn& conn, const QString& connection, QString* error) {
    const QString problem = ConnectionTextProblem(connection);
    if (!problem.isEmpty()) {
        return Failed(error, problem);
    }
    if (!conn.ConnectServer(connection)) {
        return Failed(error, conn.FailureText());
    }
    const QStringList tables = DatabaseTables(conn);
    if (conn.Failed()) {
        return Failed(error, conn.FailureText());
    }
    if (!tables.isEmpty()) {
        return Failed(error,
                      QStringLiteral("the database %1 is not empty (it holds %2); nothing was "
                                     "changed (服务器上的这个数据库不是空的，没有做任何改动)")
                          .arg(ServerName(connection), tables.join(QStringLiteral(", "))));
    }
    return true;
}

// Kelvo's tables, the administrators' initial passwords and the roles'
// grants, inside the caller's transaction.
bool MakeServerTables(CADOConn& conn, QString* error) {
    if (!CreateSchema(conn, DatabaseFile::Personnel, kSchemaVersion, error) ||
        !FillLastPass(conn, error)) {
        return false;
    }
    if (!conn.Execute(ServerRolesStatement())) {
        return Failed(error, conn.FailureText());
    }
    return true;
}

// Runs `work` with the server as this process's data source.
bool WithServerSource(const QString& connection, const std::function<bool()>& work) {
    const DataSource previous = CurrentDataSource();
    DataSource server;
    server.server = connection;
    UseDataSource(server);
    const bool done = work();
    UseDataSource(previous);
    return done;
}

// The working folder of a PC of the exam room, when one is named; content is
// added with the server as the data source.
QStringList MakeServerFolder(const ServerTarget& target, const InstallationContent& addContent,
                             QString* error) {
    const QString server = QStringLiteral("%1 (数据库服务器)").arg(ServerName(target.connection));
    if (target.folder.isEmpty()) {
        if (!addContent) {
            return {server};
        }
        // The content's pictures go to the server; their files are dropped.
        QTemporaryDir scratch;
        if (!scratch.isValid() || !QDir(scratch.path()).mkpath(kPictureFolder)) {
            *error = QStringLiteral("cannot create a temporary folder (无法建立临时文件夹)");
            return {};
        }
        const bool added =
            WithServerSource(target.connection, [&] { return addContent(scratch.path(), error); });
        return added ? QStringList{server} : QStringList{};
    }
    FolderPlan plan;
    plan.server = true;
    plan.connection = target.connection;
    plan.seat = target.seat;
    plan.pooled = target.pooled;
    plan.addContent = addContent;
    QStringList made;
    WithServerSource(target.connection, [&] {
        made = CreateFolder(target.folder, plan, error);
        return !made.isEmpty();
    });
    if (made.isEmpty()) {
        return {};
    }
    made.prepend(server);
    return made;
}

// A column name as the server's DDL made it: bare, so that the server folds
// it as it folded the DDL, except where SQL needs quotes ("32位码").
QString ColumnName(const QString& name) {
    return name.at(0).isDigit() ? QLatin1Char('"') + name + QLatin1Char('"') : name;
}

// Copies every row of a table of a file to the server with the identity that
// orders it there, keeping each value as it is; the number of rows copied,
// or -1.
qint64 CopyTable(CADOConn& file, CADOConn& server, const QString& table, QString* error) {
    const CRecordset info = file.Query(QStringLiteral("pragma table_info(%1)").arg(table));
    if (!info.IsOpen() || info.GetRecordCount() == 0) {
        *error = QStringLiteral("%1: %2").arg(table, file.FailureText());
        return -1;
    }
    QStringList columns;
    for (int r = 0; r < info.GetRecordCount(); ++r) {
        columns << info.At(r, info.ColumnIndex(QStringLiteral("name"))).toString();
    }
    const QString identity = server.RowIdentity(table);
    const bool ownIdentity = !columns.contains(identity, Qt::CaseInsensitive);
    QStringList targets;
    QStringList sources;
    if (ownIdentity) {
        targets << identity;
        sources << QStringLiteral("rowid");
    }
    for (const QString& column : columns) {
        targets << ColumnName(column);
        sources << QLatin1Char('"') + column + QLatin1Char('"');
    }
    QStringList marks;
    for (int i = 0; i < targets.size(); ++i) {
        marks << QStringLiteral("?");
    }
    const QString insert =
        QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(table, targets.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    qint64 copied = 0;
    const int count = static_cast<int>(targets.size());
    const bool read = file.ForEachRow(QStringLiteral("select %1 from %2 order by rowid")
                                          .arg(sources.join(QLatin1Char(',')), table),
                                      {}, [&](const CRowView& row) {
                                          QVariantList values;
                                          values.reserve(count);
                                          for (int c = 0; c < count; ++c) {
                                              values << row.Value(c);
                                          }
                                          if (!server.Execute(insert, values)) {
                                              return false;
                                          }
                                          ++copied;
                                          return true;
                                      });
    if (!read || server.Failed()) {
        *error =
            QStringLiteral("%1: %2").arg(table, read ? server.FailureText() : file.FailureText());
        return -1;
    }
    // New rows continue after the copied identities, and after those the
    // file handed out to rows deleted since: an identity is never given
    // twice (picture numbers and codes are made from them).
    const CRecordset handedOut =
        file.Query(QStringLiteral("select seq from sqlite_sequence where name=?"), {table});
    const qint64 lastHandedOut =
        handedOut.GetRecordCount() == 1 ? handedOut.GetInt(QStringLiteral("seq")) : 0;
    if (!server.Execute(QStringLiteral("select setval(pg_get_serial_sequence('%1', '%2'), "
                                       "greatest(coalesce(max(%2), 0), ?) + 1, false) from %1")
                            .arg(table.toLower(), identity.toLower()),
                        {lastHandedOut})) {
        *error = QStringLiteral("%1: %2").arg(table, server.FailureText());
        return -1;
    }
    return copied;
}

// Every seal the program checks, checked on the server's rows: the first
// table whose seal does not hold, or empty.
QString BrokenSeal(CADOConn& server) {
    if (VerifyParticipantSeals(server) != RowCheck::Intact) {
        return QStringLiteral("JoinExam");
    }
    if (VerifyArrangementSeals(server) != RowCheck::Intact) {
        return QStringLiteral("ExamArrange");
    }
    for (const QString& table : {kPaperTable, kSectionTable}) {
        CRecordset papers =
            server.Query(QStringLiteral("select * from %1 order by rowid").arg(table));
        if (!papers.IsOpen()) {
            return table;
        }
        for (papers.MoveFirst(); !papers.IsEOF(); papers.MoveNext()) {
            // A multi-subject paper's summary row has no seal; its sections do.
            const bool summary = table == kPaperTable &&
                                 papers.GetString(QStringLiteral("科目选项")) == kModeMultiSubject;
            if (!summary && !PaperSealHolds(papers)) {
                return table;
            }
        }
    }
    CRecordset results = server.Query(QStringLiteral("select * from ExamScore order by ID"));
    if (!results.IsOpen()) {
        return QStringLiteral("ExamScore");
    }
    QHash<qint64, qint64> resultsOfExam;
    for (results.MoveFirst(); !results.IsEOF(); results.MoveNext()) {
        const QString seal = results.GetString(QStringLiteral("32位码"));
        if (!seal.isEmpty() && ResultSeal(ResultSealFieldsOf(results)) != seal) {
            return QStringLiteral("ExamScore");
        }
        ++resultsOfExam[results.GetInt(QStringLiteral("考试号"))];
    }
    // The kept answers, each result's rows whole and in order.
    AnswerSequence sequence;
    qint64 resultId = 0;
    bool answersHold = true;
    const bool answersRead =
        server.ForEachRow(QStringLiteral("select ") + kAnswerColumns +
                              QStringLiteral(" from ExamAnswer order by 成绩ID, 题序, ID"),
                          {}, [&](const CRowView& row) {
                              QString seal;
                              const AnswerSealFields fields = AnswerFieldsOf(row, 0, &seal);
                              if (fields.resultId != resultId) {
                                  if (resultId != 0 && !sequence.Complete()) {
                                      answersHold = false;
                                      return false;
                                  }
                                  resultId = fields.resultId;
                                  sequence = AnswerSequence();
                              }
                              answersHold = sequence.Add(fields, seal);
                              return answersHold;
                          });
    if (!answersRead || !answersHold || (resultId != 0 && !sequence.Complete())) {
        return QStringLiteral("ExamAnswer");
    }
    CRecordset exams =
        server.Query(QStringLiteral("select 考试号, 考试名称, 保存码 from ExamArrange"));
    if (!exams.IsOpen()) {
        return QStringLiteral("ExamArrange");
    }
    for (exams.MoveFirst(); !exams.IsEOF(); exams.MoveNext()) {
        const qint64 count = resultsOfExam.value(exams.GetInt(QStringLiteral("考试号")));
        if (CountCode(exams.GetString(QStringLiteral("考试名称")), count) !=
            exams.GetString(QStringLiteral("保存码"))) {
            return QStringLiteral("ExamArrange (保存码)");
        }
    }
    return {};
}

}  // namespace

QString ServerRolesStatement() {
    LoadTemplates();
    QFile script(QStringLiteral(":/server/kelvo-roles.sql"));
    if (!script.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString text = QString::fromUtf8(script.readAll()).trimmed();
    if (text.endsWith(QLatin1Char(';'))) {
        text.chop(1);
    }
    return text;
}

QStringList CreateServerInstallation(const ServerTarget& target, QString* error,
                                     const InstallationContent& addContent) {
    QString ignored;
    if (!error) {
        error = &ignored;
    }
    CADOConn conn;
    if (!OpenEmptyServer(conn, target.connection, error)) {
        return {};
    }
    {
        CTransaction transaction(conn);
        if (!MakeServerTables(conn, error)) {
            return {};
        }
        if (!transaction.Commit()) {
            *error = conn.FailureText();
            return {};
        }
    }
    conn.Disconnect();
    return MakeServerFolder(target, addContent, error);
}

QStringList CopyInstallationToServer(const QString& from, const ServerTarget& target,
                                     QString* error) {
    QString ignored;
    if (!error) {
        error = &ignored;
    }
    const QDir source(from);
    CADOConn personnel;
    CADOConn questions;
    for (auto [conn, name] : {std::pair<CADOConn*, QString>{&personnel, kPersonnelDb},
                              std::pair<CADOConn*, QString>{&questions, kQuestionsDb}}) {
        if (!conn->Connect(source.filePath(name))) {
            *error = conn->FailureText();
            return {};
        }
        const int version = SchemaVersion(*conn);
        if (version < 0 || version > kSchemaVersion) {
            *error = version < 0 ? conn->FailureText()
                                 : QStringLiteral(
                                       "%1 was made by a newer Kelvo (由更新版本的"
                                       "Kelvo建立)")
                                       .arg(source.filePath(name));
            return {};
        }
    }
    CADOConn server;
    if (!OpenEmptyServer(server, target.connection, error)) {
        return {};
    }
    {
        CTransaction transaction(server);
        if (!CreateSchema(server, DatabaseFile::Personnel, kSchemaVersion, error) ||
            !server.Execute(ServerRolesStatement())) {
            if (error->isEmpty()) {
                *error = server.FailureText();
            }
            return {};
        }
        const std::pair<CADOConn*, QStringList> tables[] = {
            {&personnel,
             {QStringLiteral("LastPass"), QStringLiteral("examinee"), QStringLiteral("ExamArrange"),
              QStringLiteral("JoinExam"), QStringLiteral("ExamScore")}},
            {&questions,
             {QStringLiteral("question"), QStringLiteral("Subject"), kPaperTable, kSectionTable}},
        };
        for (const auto& [file, names] : tables) {
            for (const QString& table : names) {
                if (CopyTable(*file, server, table, error) < 0) {
                    return {};
                }
            }
        }
        // The kept answers, where the file has them (made by a Kelvo that
        // keeps them, or brought up to one).
        if (DatabaseTables(personnel).contains(QStringLiteral("ExamAnswer"), Qt::CaseInsensitive) &&
            CopyTable(personnel, server, QStringLiteral("ExamAnswer"), error) < 0) {
            return {};
        }
        // The pictures, by their numbers.
        const QDir pictures(source.filePath(kPictureFolder));
        for (const QFileInfo& picture :
             pictures.entryInfoList({QStringLiteral("*.bmp")}, QDir::Files)) {
            bool numbered = false;
            const qint64 number = picture.completeBaseName().toLongLong(&numbered);
            QFile bytes(picture.filePath());
            if (!numbered) {
                continue;  // not a picture of the bank
            }
            if (!bytes.open(QIODevice::ReadOnly) ||
                !server.Execute(
                    QStringLiteral("insert into kelvo_picture (图片, 内容) values (?, ?)"),
                    {number, bytes.readAll()})) {
                *error = QStringLiteral("%1: %2").arg(picture.filePath(), server.FailureText());
                return {};
            }
        }
        // The organisation and the objects; the old folder's choice of a
        // server is its own.
        ProfileFile settings(source.filePath(kSettingsName));
        settings.DeleteSection(QStringLiteral("server"));
        if (!server.Execute(QStringLiteral("insert into kelvo_setting (名称, 内容) values (?, ?)"),
                            {kSettingsName, settings.Text()})) {
            *error = server.FailureText();
            return {};
        }
        const QString broken = BrokenSeal(server);
        if (!broken.isEmpty()) {
            *error = QStringLiteral(
                         "a seal of %1 does not hold on the server; nothing was copied "
                         "(复制后校验码不符，没有复制任何数据)")
                         .arg(broken);
            return {};
        }
        if (!transaction.Commit()) {
            *error = server.FailureText();
            return {};
        }
    }
    server.Disconnect();
    return MakeServerFolder(target, {}, error);
}

QStringList JoinServerInstallation(const ServerTarget& target, QString* error) {
    QString ignored;
    if (!error) {
        error = &ignored;
    }
    const QString problem = ConnectionTextProblem(target.connection);
    if (!problem.isEmpty()) {
        *error = problem;
        return {};
    }
    if (target.pooled) {
        UsePooledConnection(target.connection);
    }
    CADOConn conn;
    if (!conn.ConnectServer(target.connection)) {
        *error = conn.FailureText();
        return {};
    }
    const QString unusable = UpgradeDatabase(conn);
    if (!unusable.isEmpty()) {
        *error = unusable;
        return {};
    }
    conn.Disconnect();
    return MakeServerFolder(target, {}, error);
}

QString UpgradeServerInstallation(const QString& connection, QString* error) {
    const QString problem = ConnectionTextProblem(connection);
    if (!problem.isEmpty()) {
        *error = problem;
        return {};
    }
    CADOConn conn;
    if (!conn.ConnectServer(connection)) {
        *error = conn.FailureText();
        return {};
    }
    const QString unusable = UpgradeDatabase(conn);
    if (!unusable.isEmpty()) {
        *error = unusable;
        return {};
    }
    if (!conn.Execute(ServerRolesStatement())) {
        *error = conn.FailureText();
        return {};
    }
    return ServerName(connection);
}
