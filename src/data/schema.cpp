#include "schema.h"

#include <QDir>
#include <QFileInfo>
#include <iterator>
#include <limits>

#include "adoconn.h"

namespace {

// ---- DDL per engine ----
//
// The steps below are written once, with the column types as placeholders;
// this is the one place where the engines' DDL differs. {id} is the autonumber
// row identity, {rowid} the identity column a table without an ID column gets
// where the engine has no implicit one (empty where it has: SQLite's rowid).
struct Ddl {
    QString id;
    QString integer;
    QString real;
    QString text;
    QString rowid;
};

const Ddl& DdlOf(SqlEngine engine) {
    static const Ddl sqlcipher{QStringLiteral("integer primary key autoincrement"),
                               QStringLiteral("integer"), QStringLiteral("real"),
                               QStringLiteral("text"), QString()};
    switch (engine) {
        case SqlEngine::SqlCipher:
            break;
    }
    return sqlcipher;
}

QStringList Fill(std::initializer_list<const char*> statements, const Ddl& ddl) {
    QStringList filled;
    for (const char* statement : statements) {
        filled << QString::fromUtf8(statement)
                      .replace(QLatin1String("{id}"), ddl.id)
                      .replace(QLatin1String("{int}"), ddl.integer)
                      .replace(QLatin1String("{real}"), ddl.real)
                      .replace(QLatin1String("{text}"), ddl.text)
                      .replace(QLatin1String("{rowid}"),
                               ddl.rowid.isEmpty() ? QString() : ddl.rowid + QLatin1String(", "));
    }
    return filled;
}

// ---- The steps ----

// Version 1: the tables as first designed.
// joinexam_person follows the grouping of the duplicate removal (姓名, 职务,
// 部门, 考试号), so that delete needs no sort of the whole table, and serves
// the lookups by name, department and job as well. question_page holds the
// identities in order with the columns the bank's search tests, so a page is
// found without sorting or reading whole rows.
QStringList FirstTables(DatabaseFile file, const Ddl& ddl) {
    switch (file) {
        case DatabaseFile::Personnel:
            return Fill(
                {
                    "create table LastPass ({rowid}系统管理员密码 {text}, 考试管理员密码 {text})",
                    "create table examinee (ID {id}, 编号 {int}, 姓名 {text}, 部门 {text}, "
                    "职务 {text})",
                    "create table ExamArrange (考试号 {id}, 编号 {int}, 考试名称 {text}, "
                    "试卷名称 {text}, 开始时间 {text}, 结束时间 {text}, 考试时限 {text}, "
                    "合格分数 {text}, 时效 {text}, 保存码 {text}, 备注 {text})",
                    "create table JoinExam (ID {id}, 编号 {int}, 姓名 {text}, 部门 {text}, "
                    "职务 {text}, 考试号 {int}, eid {int}, 数字码 {int}, 辅助码 {int}, "
                    "备注 {text})",
                    "create table ExamScore (ID {id}, 编号 {int}, 姓名 {text}, 部门 {text}, "
                    "职务 {text}, 考试号 {int}, 考试名称 {text}, 试卷名 {text}, 组卷时间 {text}, "
                    "考试时间 {text}, 考试用时 {text}, 判断码 {text}, 数字码 {int}, "
                    "\"32位码\" {text}, eid {int})",
                    "create index examinee_person on examinee (部门, 职务, 姓名)",
                    "create index joinexam_person on JoinExam (姓名, 职务, 部门, 考试号)",
                    "create index joinexam_exam on JoinExam (考试号, 辅助码)",
                    "create index joinexam_number on JoinExam (编号)",
                    "create index examarrange_name on ExamArrange (考试名称)",
                    "create index examscore_exam on ExamScore (考试号)",
                    "create index examscore_person on ExamScore (姓名, 部门, 职务)",
                },
                ddl);
        case DatabaseFile::Questions:
            return Fill(
                {
                    "create table question (ID {id}, 编号 {int}, 科目 {text}, 题型 {text}, "
                    "题干 {text}, 答案 {text}, A {text}, B {text}, C {text}, D {text}, "
                    "难度 {text}, 对象 {text}, 图片 {int})",
                    "create table Subject ({rowid}编号 {int}, 科目 {text})",
                    "create table exampaper ({rowid}编号 {int}, 名称 {text}, 科目 {text}, "
                    "科目选项 {text}, 单选题 {text}, 单选分值 {text}, 判断题 {text}, "
                    "判断分值 {text}, 多选题 {text}, 多选分值 {text}, 单选题数 {int}, "
                    "判断题数 {int}, 多选题数 {int}, 单选总分 {real}, 判断总分 {real}, "
                    "多选总分 {real}, 总题数 {int}, 满分 {text}, 创建时间 {text}, 备注 {text})",
                    "create table testpaper ({rowid}编号 {int}, 名称 {text}, 科目 {text}, "
                    "科目选项 {text}, 单选题 {text}, 单选分值 {text}, 判断题 {text}, "
                    "判断分值 {text}, 多选题 {text}, 多选分值 {text}, 单选题数 {int}, "
                    "判断题数 {int}, 多选题数 {int}, 单选总分 {real}, 判断总分 {real}, "
                    "多选总分 {real}, 总题数 {int}, 满分 {text}, 创建时间 {text}, 备注 {text})",
                    "create index question_draw on question (题型, 对象, 难度, 科目)",
                    "create index question_number on question (编号)",
                    "create index question_page on question (ID, 题型, 科目)",
                    "create index exampaper_name on exampaper (名称)",
                    "create index testpaper_name on testpaper (名称)",
                },
                ddl);
        case DatabaseFile::Exam:
            return Fill(
                {
                    "create table interim ({rowid}科目 {text}, 题型 {text}, 题干 {text}, "
                    "答案 {text}, A {text}, B {text}, C {text}, D {text}, 难度 {text}, "
                    "对象 {text}, 图片 {int}, 分值 {real})",
                    "create table question ({rowid}编号 {int}, 科目 {text}, 题型 {text}, "
                    "题干 {text}, 答案 {text}, A {text}, B {text}, C {text}, D {text}, "
                    "难度 {text}, 对象 {text}, 编码号 {text}, 分值 {real}, 图片 {int}, "
                    "备注 {text}, 答题 {text})",
                    "create index exam_question_number on question (编号)",
                },
                ddl);
    }
    return {};
}

// Version 2: the resume ticket of the exam questions.
QStringList ResumeTicket(DatabaseFile file, const Ddl& ddl) {
    if (file != DatabaseFile::Exam) {
        return {};
    }
    return Fill(
        {
            "create table if not exists ticket ({rowid}参考ID {int}, 考试号 {int}, 抽题时间 "
            "{text}, "
            "已用秒数 {int}, 当前题号 {int}, 当前答案 {text}, 备注 {text})",
        },
        ddl);
}

// Version 3: the answers kept with each result, for the item analysis and
// the answer sheet, and the bank ID that ties a drawn question to them.
// Results recorded before this step simply have no answers.
QStringList KeptAnswers(DatabaseFile file, const Ddl& ddl) {
    switch (file) {
        case DatabaseFile::Personnel:
            return Fill(
                {
                    "create table if not exists ExamAnswer (ID {id}, 成绩ID {int}, 题序 {int}, "
                    "题数 {int}, 试题ID {int}, 题型 {text}, 编码号 {text}, 分值 {text}, "
                    "答题 {text}, 正误 {int}, 得分 {text}, 备注 {text})",
                    "create index if not exists examanswer_result on ExamAnswer (成绩ID, 题序)",
                },
                ddl);
        case DatabaseFile::Questions:
            return {};
        case DatabaseFile::Exam:
            return Fill(
                {
                    "alter table interim add column 试题ID {int}",
                    "alter table question add column 试题ID {int}",
                },
                ddl);
    }
    return {};
}

using Step = QStringList (*)(DatabaseFile file, const Ddl& ddl);
// kSteps[n - 1] brings a database from version n - 1 to n.
constexpr Step kSteps[] = {FirstTables, ResumeTicket, KeptAnswers};
static_assert(std::size(kSteps) == kSchemaVersion, "one step per schema version");

// ---- Version and tables, per engine ----

QString VersionQuery(SqlEngine engine) {
    switch (engine) {
        case SqlEngine::SqlCipher:
            break;
    }
    return QStringLiteral("pragma user_version");
}

QStringList RecordVersion(SqlEngine engine, int version) {
    switch (engine) {
        case SqlEngine::SqlCipher:
            break;
    }
    return {QStringLiteral("pragma user_version = %1").arg(version)};
}

QString TablesQuery(SqlEngine engine) {
    switch (engine) {
        case SqlEngine::SqlCipher:
            break;
    }
    return QStringLiteral("select name from sqlite_master where type='table' order by name");
}

QString Place(const CADOConn& conn) {
    return QFileInfo(conn.Target()).absoluteFilePath();
}

bool RunSteps(CADOConn& conn, DatabaseFile file, int from, int to) {
    const Ddl& ddl = DdlOf(conn.Engine());
    for (int version = from + 1; version <= to; ++version) {
        for (const QString& statement : kSteps[version - 1](file, ddl)) {
            if (!conn.Execute(statement)) {
                return false;
            }
        }
    }
    for (const QString& statement : RecordVersion(conn.Engine(), to)) {
        if (!conn.Execute(statement)) {
            return false;
        }
    }
    return true;
}

}  // namespace

QString DatabaseFileName(DatabaseFile file) {
    switch (file) {
        case DatabaseFile::Personnel:
            return kPersonnelDb;
        case DatabaseFile::Questions:
            return kQuestionsDb;
        case DatabaseFile::Exam:
            return kExamDb;
    }
    return {};
}

QStringList SchemaStep(const CADOConn& conn, DatabaseFile file, int version) {
    if (version < 1 || version > kSchemaVersion) {
        return {};
    }
    return kSteps[version - 1](file, DdlOf(conn.Engine()));
}

int SchemaVersion(CADOConn& conn) {
    const CRecordset rs = conn.Query(VersionQuery(conn.Engine()));
    if (!rs.IsOpen()) {
        return -1;
    }
    return rs.GetRecordCount() == 0 ? 0 : static_cast<int>(rs.At(0, 0).toLongLong());
}

QStringList DatabaseTables(CADOConn& conn) {
    const CRecordset rs = conn.Query(TablesQuery(conn.Engine()));
    QStringList names;
    for (int r = 0; r < rs.GetRecordCount(); ++r) {
        names << rs.At(r, 0).toString();
    }
    return names;
}

std::optional<DatabaseFile> DatabaseFileOfTables(const QStringList& tables) {
    const auto has = [&tables](const char* name) {
        return tables.contains(QLatin1String(name), Qt::CaseInsensitive);
    };
    if (has("LastPass") && has("JoinExam")) {
        return DatabaseFile::Personnel;
    }
    if (has("exampaper") && has("question")) {
        return DatabaseFile::Questions;
    }
    if (has("interim") && has("question")) {
        return DatabaseFile::Exam;
    }
    return std::nullopt;
}

QString UpgradeDatabase(CADOConn& conn, int targetVersion) {
    int version = SchemaVersion(conn);
    if (version < 0) {
        return conn.FailureText();
    }
    if (version > kSchemaVersion) {
        return QStringLiteral("数据库文件%1由更新版本的Kelvo创建，本程序无法打开。")
            .arg(Place(conn));
    }
    if (version >= targetVersion) {
        return {};
    }
    const std::optional<DatabaseFile> kind = DatabaseFileOfTables(DatabaseTables(conn));
    if (!kind) {
        return FileProblemText(conn.Target(), QStringLiteral("文件已损坏，或不是Kelvo的数据库文件"),
                               QStringLiteral("no Kelvo tables"));
    }
    // A file whose tables predate the version mark holds the first version.
    version = std::max(version, 1);
    // An older database is brought up step by step, all steps in one
    // transaction.
    CTransaction upgrade(conn);
    if (!RunSteps(conn, *kind, version, targetVersion) || !upgrade.Commit()) {
        return QStringLiteral("数据库文件%1是旧版本（第%2版），升级到第%3版失败：%4。\n（%5）")
            .arg(Place(conn))
            .arg(version)
            .arg(targetVersion)
            .arg(ReasonText(conn.LastEngineCode()), conn.LastError());
    }
    return {};
}

bool CreateSchema(CADOConn& conn, DatabaseFile file, int version, QString* error) {
    CTransaction transaction(conn);
    if (!RunSteps(conn, file, 0, version) || !transaction.Commit()) {
        if (error) {
            *error = conn.LastError();
        }
        return false;
    }
    return true;
}

bool CreateDatabaseFile(const QString& path, DatabaseFile file, QString* error, int version) {
    if (QFileInfo::exists(path)) {
        if (error) {
            *error = QStringLiteral("%1 already exists").arg(path);
        }
        return false;
    }
    CADOConn conn;
    if (!conn.CreateFile(path)) {
        if (error) {
            *error = conn.LastError();
        }
        return false;
    }
    return CreateSchema(conn, file, version, error);
}

QString CheckDatabaseFiles(const QString& folder) {
    const QDir dir(folder);
    for (const DatabaseFile file :
         {DatabaseFile::Personnel, DatabaseFile::Questions, DatabaseFile::Exam}) {
        CADOConn conn;
        if (!conn.Connect(dir.filePath(DatabaseFileName(file)))) {
            return conn.FailureText();
        }
        const QString problem = UpgradeDatabase(conn);
        if (!problem.isEmpty()) {
            return problem;
        }
    }
    return {};
}

int NextPositionNumber(CADOConn& conn, const QString& table) {
    // Table order is rowid order; the table name is one of ours, never input.
    CRecordset rs =
        conn.Query(QStringLiteral("select 编号 from %1 order by rowid desc limit 1").arg(table));
    if (rs.GetRecordCount() == 0) {
        return 1;
    }
    return static_cast<int>(rs.GetInt(QStringLiteral("编号"))) + 1;
}

QString CloseGapSql(const QString& table, int deletedNumber) {
    return QStringLiteral("update %1 set 编号=编号-1 where 编号>%2").arg(table).arg(deletedNumber);
}

QString CloseBlockGapSql(const QString& table, int count, int lastNumber) {
    return QStringLiteral("update %1 set 编号=编号-%2 where 编号>%3")
        .arg(table)
        .arg(count)
        .arg(lastNumber);
}

namespace {

// True when the rows in table order already carry 1, 2, 3 ...: read along the
// index of 编号 where there is one (sorted by it otherwise), each number must
// be its position and the rows must come in table order. An import that
// removed nothing leaves the table so; this one read spares the walk below.
bool NumberedInOrder(CADOConn& conn, const QString& table) {
    const CRecordset rs =
        conn.Query(QStringLiteral("select 编号, rowid from %1 order by 编号").arg(table));
    if (!rs.IsOpen()) {
        return false;
    }
    qint64 lastRowid = std::numeric_limits<qint64>::min();
    for (int row = 0; row < rs.GetRecordCount(); ++row) {
        const QVariant& number = rs.At(row, 0);
        const qint64 rowid = rs.At(row, 1).toLongLong();
        if (number.typeId() != QMetaType::LongLong || number.toLongLong() != row + 1 ||
            rowid <= lastRowid) {
            return false;
        }
        lastRowid = rowid;
    }
    return true;
}

}  // namespace

bool RenumberTable(CADOConn& conn, const QString& table) {
    if (NumberedInOrder(conn, table)) {
        return true;
    }
    // The engine here predates window functions and "update ... from", so the
    // positions come from a recursive walk over the rowid index (each step one
    // index seek) and the rows whose 编号 changes are written back in one
    // "replace" that keeps their rowid. The columns are read from the table
    // itself; an integer primary key is the rowid and comes along with it. The
    // table name is one of ours, never input.
    const CRecordset info = conn.Query(QStringLiteral("pragma table_info(%1)").arg(table));
    if (!info.IsOpen() || info.GetRecordCount() == 0) {
        return false;
    }
    QStringList targets{QStringLiteral("rowid")};
    QStringList values{QStringLiteral("q.rowid")};
    for (int row = 0; row < info.GetRecordCount(); ++row) {
        const QString name = info.At(row, info.ColumnIndex(QStringLiteral("name"))).toString();
        const bool rowidAlias =
            info.At(row, info.ColumnIndex(QStringLiteral("pk"))).toInt() == 1 &&
            info.At(row, info.ColumnIndex(QStringLiteral("type")))
                    .toString()
                    .compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0;
        if (rowidAlias) {
            continue;
        }
        const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
        targets << quoted;
        values << (name == QStringLiteral("编号") ? QStringLiteral("seq.n")
                                                  : QStringLiteral("q.") + quoted);
    }
    const QString sqlText =
        QStringLiteral(
            "with recursive seq(rid, n) as (select (select min(rowid) from %1), 1 union all "
            "select (select min(rowid) from %1 where rowid > seq.rid), seq.n + 1 from seq "
            "where seq.rid is not null) "
            "replace into %1 (%2) select %3 from seq join %1 as q on q.rowid = seq.rid "
            "where q.编号 is not seq.n")
            .arg(table, targets.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
    return conn.Execute(sqlText);
}

int DeleteAndRenumber(CADOConn& conn, const QString& table, const QString& condition,
                      const QVariantList& params) {
    // kelvo_gone lists the deleted numbers in ascending order, so a row's
    // position there is the count of deleted rows at or below its number; a
    // remaining row drops by the position of its nearest deleted number
    // below, found by one index seek. The table name and the condition are
    // ours, never input; values come in as parameters.
    conn.Execute(QStringLiteral("drop table if exists temp.kelvo_gone"));
    if (!conn.Execute(
            QStringLiteral("create temp table kelvo_gone (pos integer primary key, n integer)")) ||
        !conn.Execute(QStringLiteral("create index temp.kelvo_gone_n on kelvo_gone (n)"))) {
        return -1;
    }
    const CRecordset count = conn.Query(
        QStringLiteral("select count(*) as n from %1 where %2").arg(table, condition), params);
    const bool done =
        count.IsOpen() &&
        conn.Execute(QStringLiteral("insert into temp.kelvo_gone (n) select 编号 from %1 where "
                                    "(%2) and 编号 is not null order by 编号")
                         .arg(table, condition),
                     params) &&
        // A number deleted twice keeps only its last position.
        conn.Execute(QStringLiteral("delete from temp.kelvo_gone where pos<(select max(pos) from "
                                    "temp.kelvo_gone g where g.n=kelvo_gone.n)")) &&
        conn.Execute(QStringLiteral("delete from %1 where %2").arg(table, condition), params) &&
        conn.Execute(QStringLiteral("update %1 set 编号=编号-(select pos from temp.kelvo_gone "
                                    "where n<%1.编号 order by n desc limit 1) where "
                                    "编号>(select min(n) from temp.kelvo_gone)")
                         .arg(table)) &&
        conn.Execute(QStringLiteral("drop table temp.kelvo_gone"));
    return done ? static_cast<int>(count.GetInt(QStringLiteral("n"))) : -1;
}
