/*
 * Checks a working folder after a killed run, in two ways. ReadFilesIndependently reads the
 * personnel and questions data itself, from SQLCipher files or through libpq when the folder's
 * configured source is a server, and always reads the exam file. It recomputes every seal as an
 * upper-case MD5 over GB18030 bytes. Reader hides the two kinds of storage behind rows of
 * column-name-to-QVariant maps, so the three Check functions run unchanged on either, all
 * appending to one shared fault list. RunProgramVerifiers instead enters the folder, swaps in a
 * RecordingSeam and runs the program's own opening and entry queries, then restores the seam, data
 * source and directory.
 */
#include "verify.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QVariant>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

// Defined before the SQLCipher header so that it declares sqlite3_key, which File needs to unlock
// each file.
#define SQLITE_HAS_CODEC 1
#include <libpq-fe.h>
#include <sqlcipher/sqlite3.h>

#include "data/adoconn.h"
#include "data/data_source.h"
#include "data/database_key.h"
#include "data/message_seam.h"
#include "data/open_data.h"
#include "data/schema.h"
#include "kelvo_build_settings.h"
#include "records/exam_rows.h"
#include "taking/entry.h"

namespace {

// ---- The formulas, written out again from their definition ----

QString Md5(const QString& text) {
    // The seals are taken over GB18030 bytes, not UTF-8, so any non-ASCII field such as a Chinese
    // name must be encoded this way for the digest to match.
    QStringEncoder gbk("GB18030");
    const QByteArray bytes = gbk(text);
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// Fifteen significant digits in 'g' form drop a trailing ".0": 2.0 gives "2" and 0.5 gives "0.5",
// which is the text the question seal in CheckExam hashes.
QString Plain(double value) {
    return QString::number(value, 'g', 15);
}

// ---- A bare reading of one file, or of the server ----

using Row = std::map<QString, QVariant>;

// Each check sees only Rows, IntegrityCheck, Order and PicturesOnServer, so one check function
// serves both the server and the local files.
class Reader {
public:
    Reader(QString place, QStringList* faults) : m_place(std::move(place)), m_faults(faults) {}
    virtual ~Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool Ok() const { return m_ok; }
    // Prefixes the reader's place, the file name or "server", so a fault names the storage it came
    // from.
    void Fault(const QString& what) { *m_faults << m_place + ": " + what; }
    virtual std::vector<Row> Rows(const QString& sql) = 0;
    virtual void IntegrityCheck() = 0;
    // The column of a table's order.
    virtual QString Order(const QString& table) const = 0;
    // True when the pictures are on the server, not in the folder.
    virtual bool PicturesOnServer() const { return false; }

    // Only the first mismatch per table is reported. For example, rows numbered 1, 2, 4 give "row
    // 3 is 4". An empty table passes.
    void NumbersRunFromOne(const QString& table) {
        const std::vector<Row> rows =
            Rows(QStringLiteral("select 编号 from %1 order by %2").arg(table, Order(table)));
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].at(QStringLiteral("编号")).toLongLong() != qint64(i + 1)) {
                Fault(QStringLiteral("%1: 编号 of row %2 is %3")
                          .arg(table)
                          .arg(i + 1)
                          .arg(rows[i].at(QStringLiteral("编号")).toString()));
                return;
            }
        }
    }

protected:
    QString m_place;
    // Not owned: the caller's list must outlive the reader.
    QStringList* m_faults;
    // Stays false when opening fails, and Rows then returns nothing, so callers test Ok before
    // running any check.
    bool m_ok = false;
};

// The server read with libpq alone. Names the server folds to lower case
// come back as the tables name them.
class ServerReader final : public Reader {
public:
    ServerReader(const QString& connection, QStringList* faults)
        : Reader(QStringLiteral("server"), faults) {
        // PQconnectdb returns a connection object even on failure. The destructor's PQfinish
        // releases it in both cases.
        m_conn = PQconnectdb(connection.toUtf8().constData());
        if (PQstatus(m_conn) != CONNECTION_OK) {
            Fault(QStringLiteral("cannot connect: ") + QString::fromUtf8(PQerrorMessage(m_conn)));
            return;
        }
        m_ok = true;
    }
    ~ServerReader() override { PQfinish(m_conn); }

    std::vector<Row> Rows(const QString& sql) override {
        std::vector<Row> rows;
        if (!m_ok) {
            return rows;
        }
        // PQexec returns every value as text, so each value is converted below by its column's
        // type identifier.
        PGresult* result = PQexec(m_conn, sql.toUtf8().constData());
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            Fault(QStringLiteral("cannot read (%1): %2")
                      .arg(sql, QString::fromUtf8(PQresultErrorMessage(result))));
            PQclear(result);
            return rows;
        }
        for (int r = 0; r < PQntuples(result); ++r) {
            Row row;
            for (int c = 0; c < PQnfields(result); ++c) {
                // The server folds the names it was given unquoted: ID, A … D
                // and the "…ID" of 成绩ID and 试题ID come back in lower case.
                QString column = QString::fromUtf8(PQfname(result, c));
                // Worked cases: "id" becomes "ID", "a" becomes "A", and "成绩id" becomes "成绩ID"
                // because 绩, the character before "id", is non-ASCII. "eid" stays as it is, since
                // 'e' is ASCII, which matches the "eid" the checks ask for.
                if (column == QLatin1String("id") || column.size() == 1) {
                    column = column.toUpper();
                } else if (column.size() > 2 && column.endsWith(QLatin1String("id")) &&
                           column.at(column.size() - 3).unicode() > 0x7f) {
                    column = column.left(column.size() - 2) + QLatin1String("ID");
                }
                // A SQL NULL becomes an invalid QVariant, so IsNull reports it the same way File
                // does.
                if (PQgetisnull(result, r, c)) {
                    row[column] = QVariant();
                    continue;
                }
                const QByteArray text(PQgetvalue(result, r, c), PQgetlength(result, r, c));
                switch (PQftype(result, c)) {
                    case 20:  // int8
                    case 23:  // int4
                        row[column] = QVariant(text.toLongLong());
                        break;
                    case 701:  // float8
                        row[column] = QVariant(text.toDouble());
                        break;
                    // Any other type, such as text, numeric or a timestamp, is kept as the
                    // server's text form, which T then hands to the seal formulas as it stands.
                    default:
                        row[column] = QVariant(QString::fromUtf8(text));
                        break;
                }
            }
            rows.push_back(std::move(row));
        }
        PQclear(result);
        return rows;
    }
    // The server keeps its own pages sound; a killed client leaves none half
    // written.
    void IntegrityCheck() override {}
    // Arrangements are ordered by 考试号, the four tables named here by ID, and every other table by
    // "rowid".
    QString Order(const QString& table) const override {
        const QString name = table.toLower();
        if (name == QLatin1String("examarrange")) {
            return QStringLiteral("考试号");
        }
        return name == QLatin1String("examinee") || name == QLatin1String("joinexam") ||
                       name == QLatin1String("examscore") || name == QLatin1String("question")
                   ? QStringLiteral("ID")
                   : QStringLiteral("rowid");
    }
    bool PicturesOnServer() const override { return true; }

private:
    PGconn* m_conn = nullptr;
};

class File final : public Reader {
public:
    File(const QString& path, QStringList* faults)
        : Reader(QFileInfo(path).fileName(), faults), m_path(path) {
        // encodeName gives the path in the local file-system encoding that sqlite3_open_v2
        // expects.
        const QByteArray name = QFile::encodeName(path);
        // Read-write: a journal left hot by the kill is rolled back first, as
        // the engine does for the next program that opens the file.
        if (sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            Fault(QStringLiteral("cannot open"));
            return;
        }
        // The key is applied right after opening, before any statement reads a page of the
        // encrypted file.
        const QByteArray& key = DatabaseKey();
        sqlite3_key(m_db, key.constData(), static_cast<int>(key.size()));
        m_ok = true;
    }
    ~File() override { sqlite3_close(m_db); }

    std::vector<Row> Rows(const QString& sql) override {
        std::vector<Row> rows;
        if (!m_ok) {
            return rows;
        }
        sqlite3_stmt* stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        // A length of -1 reads the SQL up to its terminating NUL. Only the first statement in the
        // text is prepared.
        if (sqlite3_prepare_v2(m_db, text.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            Fault(QStringLiteral("cannot read (%1): %2").arg(sql, sqlite3_errmsg(m_db)));
            return rows;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            Row row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // With "select *" these are the table's declared column names, so they are the
                // same keys the server path yields after folding.
                const QString column = QString::fromUtf8(sqlite3_column_name(stmt, c));
                switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_NULL:
                        row[column] = QVariant();
                        break;
                    case SQLITE_INTEGER:
                        row[column] = QVariant(qint64(sqlite3_column_int64(stmt, c)));
                        break;
                    case SQLITE_FLOAT:
                        row[column] = QVariant(sqlite3_column_double(stmt, c));
                        break;
                    // TEXT and any BLOB are both read as text.
                    default:
                        row[column] = QVariant(QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
                        break;
                }
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return rows;
    }

    void IntegrityCheck() override {
        const std::vector<Row> rows = Rows(QStringLiteral("pragma integrity_check"));
        if (rows.size() != 1 || rows[0].begin()->second.toString() != QLatin1String("ok")) {
            Fault(QStringLiteral("integrity check failed"));
        }
    }
    QString Order(const QString&) const override { return QStringLiteral("rowid"); }

private:
    QString m_path;
    sqlite3* m_db = nullptr;
};

// A missing column and a NULL both give an empty string, so T cannot tell them apart. IsNull is
// used where that difference matters.
QString T(const Row& row, const char* column) {
    const auto it = row.find(QString::fromUtf8(column));
    return it == row.end() ? QString() : it->second.toString();
}

// A missing column gives 0, and so does a NULL, because an invalid QVariant converts to 0.
qint64 I(const Row& row, const char* column) {
    const auto it = row.find(QString::fromUtf8(column));
    return it == row.end() ? 0 : it->second.toLongLong();
}

bool IsNull(const Row& row, const char* column) {
    const auto it = row.find(QString::fromUtf8(column));
    return it == row.end() || !it->second.isValid();
}

// Checks the personnel data: its seals, the taken marks and count codes, the numbering, and that
// results and kept answers match the participants.
void CheckPersonnel(Reader& file) {
    file.IntegrityCheck();
    for (const char* table : {"examinee", "ExamArrange", "JoinExam", "ExamScore"}) {
        file.NumbersRunFromOne(QLatin1String(table));
    }
    std::map<qint64, qint64> takenOfExam;
    // Counted rather than merely present, so when compared with results a duplicate result or a
    // duplicate taken row shows as a difference.
    std::map<std::tuple<qint64, qint64, QString>, int> takenRows;  // 考试号, eid, 姓名
    for (const Row& p : file.Rows(QStringLiteral("select * from JoinExam order by ID"))) {
        // An untaken participant, with 辅助码 NULL, adds nothing to the seal, while a taken one adds
        // its mark's text.
        const QString mark = IsNull(p, "辅助码") ? QString() : T(p, "辅助码");
        if (Md5(T(p, "姓名") + T(p, "考试号") + T(p, "数字码") + mark) != T(p, "备注")) {
            file.Fault(QStringLiteral("JoinExam %1: participant seal broken").arg(I(p, "ID")));
        }
        if (!mark.isEmpty()) {
            // A taken mark must be the row's ID plus kTakenAddend. For example, ID 7 must carry 7
            // + kTakenAddend.
            if (I(p, "辅助码") - I(p, "ID") != kelvo_build::kTakenAddend) {
                file.Fault(QStringLiteral("JoinExam %1: taken mark broken").arg(I(p, "ID")));
            }
            ++takenOfExam[I(p, "考试号")];
            ++takenRows[{I(p, "考试号"), I(p, "eid"), T(p, "姓名")}];
        }
    }
    for (const Row& a : file.Rows(QStringLiteral("select * from ExamArrange order by 考试号"))) {
        const QString status = IsNull(a, "时效") ? QString() : T(a, "时效");
        if (Md5(T(a, "考试名称") + T(a, "开始时间") + T(a, "结束时间") + status) != T(a, "备注")) {
            file.Fault(
                QStringLiteral("ExamArrange %1: arrangement seal broken").arg(I(a, "考试号")));
        }
        // operator[] yields 0 for an exam nobody took, so its count code is checked against the
        // text "0".
        const qint64 taken = takenOfExam[I(a, "考试号")];
        if (Md5(T(a, "考试名称") + QLatin1String(kelvo_build::kCountText) +
                QString::number(taken)) != T(a, "保存码")) {
            file.Fault(QStringLiteral("ExamArrange %1: count code does not match %2 taken")
                           .arg(I(a, "考试号"))
                           .arg(taken));
        }
    }
    std::map<std::tuple<qint64, qint64, QString>, int> results;
    std::map<qint64, double> scoreOf;  // ID → the decoded score
    for (const Row& r : file.Rows(QStringLiteral("select * from ExamScore order by ID"))) {
        const qint64 id = I(r, "ID");
        const qint64 pass = I(r, "数字码");
        // Either form passes: the ID plus the addend, or the addend minus the ID.
        if (pass - id != kelvo_build::kPassAddend && pass + id != kelvo_build::kPassAddend) {
            file.Fault(QStringLiteral("ExamScore %1: pass code broken").arg(id));
        }
        // ID and pass code enter as decimal numbers, and every other field as the text it was read
        // as.
        const QString seal = Md5(QLatin1String(kelvo_build::kResultPrefix) + T(r, "判断码") +
                                 T(r, "姓名") + QString::number(id) + T(r, "部门") + T(r, "职务") +
                                 T(r, "试卷名") + T(r, "组卷时间") + T(r, "考试名称") +
                                 T(r, "考试时间") + T(r, "考试用时") + QString::number(pass));
        if (seal != T(r, "32位码")) {
            file.Fault(QStringLiteral("ExamScore %1: result seal broken").arg(id));
        }
        ++results[{I(r, "考试号"), I(r, "eid"), T(r, "姓名")}];
        // Inverts the score coding: subtract kScoreAddend, then divide by kScoreMultiplier.
        scoreOf[id] =
            (T(r, "判断码").toDouble() - kelvo_build::kScoreAddend) / kelvo_build::kScoreMultiplier;
    }
    // The kept answers: none without its result, no result without its
    // answers, each result's rows numbered 1 … 题数, sealed, adding up to its
    // score.
    std::map<qint64, std::vector<Row>> answersOf;
    // Ordering by 题序 within each result lets the loop below compare each row's 题序 with its
    // position.
    for (Row& a : file.Rows(QStringLiteral("select * from ExamAnswer order by 成绩ID, 题序, ID"))) {
        const QString seal =
            Md5(QLatin1String(kelvo_build::kResultPrefix) + T(a, "成绩ID") + T(a, "题序") +
                T(a, "题数") + T(a, "试题ID") + T(a, "题型") + T(a, "编码号") + T(a, "分值") +
                T(a, "答题") + T(a, "正误") + T(a, "得分"));
        if (seal != T(a, "备注")) {
            file.Fault(QStringLiteral("ExamAnswer %1: seal broken").arg(I(a, "ID")));
        }
        // The row is moved only after its seal has been computed from it.
        answersOf[I(a, "成绩ID")].push_back(std::move(a));
    }
    for (const auto& [resultId, rows] : answersOf) {
        if (!scoreOf.count(resultId)) {
            file.Fault(QStringLiteral("ExamAnswer of result %1: no such result").arg(resultId));
            continue;
        }
        double sum = 0;
        // For example, rows with 题序 1, 2, 2 fail at the third row, which must be 3. 题数 must equal
        // the number of rows kept for that result.
        for (size_t i = 0; i < rows.size(); ++i) {
            sum += T(rows[i], "得分").toDouble();
            if (I(rows[i], "题序") != qint64(i + 1) || I(rows[i], "题数") != qint64(rows.size())) {
                file.Fault(QStringLiteral("result %1: kept answers incomplete").arg(resultId));
                // Breaking leaves sum partial, so a sum mismatch may be reported for the same
                // result as well.
                break;
            }
        }
        // The tolerance absorbs floating-point error in adding up per-question scores.
        if (qAbs(sum - scoreOf[resultId]) > 1e-6) {
            file.Fault(QStringLiteral("result %1: kept answers add up to %2, not %3")
                           .arg(resultId)
                           .arg(sum)
                           .arg(scoreOf[resultId]));
        }
    }
    for (const auto& [resultId, score] : scoreOf) {
        if (!answersOf.count(resultId)) {
            file.Fault(QStringLiteral("result %1 without its kept answers").arg(resultId));
        }
    }
    // The maps must hold the same keys with the same counts. For example, two results for one
    // person against one taken row differ.
    if (results != takenRows) {
        file.Fault(QStringLiteral("results and taken marks differ: %1 results, %2 taken rows")
                       .arg(results.size())
                       .arg(takenRows.size()));
    }
}

// Checks the questions data: numbering, that each named picture exists, and the paper seals.
void CheckQuestions(Reader& file, const QDir& folder) {
    file.IntegrityCheck();
    for (const char* table : {"question", "Subject", "exampaper", "testpaper"}) {
        file.NumbersRunFromOne(QLatin1String(table));
    }
    // A question naming a picture has its file (on a server, its row); a
    // file of no question (left when the kill came between a deletion and the
    // file's removal) is no loss.
    std::set<QString> onServer;
    // On a server the picture names are read once from kelvo_picture and looked up by name for
    // each question.
    if (file.PicturesOnServer()) {
        for (const Row& p : file.Rows(QStringLiteral("select 图片 from kelvo_picture"))) {
            onServer.insert(T(p, "图片"));
        }
    }
    for (const Row& q : file.Rows(
             QStringLiteral("select ID, 图片 from question where 图片 is not null order by ID"))) {
        // The folder path is still built on a server, but there it only names the picture in the
        // fault text.
        const QString picture =
            folder.filePath(QStringLiteral("QuestionMap/%1.bmp").arg(T(q, "图片")));
        if (file.PicturesOnServer() ? onServer.count(T(q, "图片")) == 0
                                    : !QFileInfo::exists(picture)) {
            file.Fault(QStringLiteral("question %1: picture file %2 missing")
                           .arg(I(q, "ID"))
                           .arg(picture));
        }
    }
    for (const char* table : {"exampaper", "testpaper"}) {
        for (const Row& p : file.Rows(
                 QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(table)))) {
            // The summary row of a multi-subject paper carries no seal.
            if (IsNull(p, "备注")) {
                continue;
            }
            const QString seal =
                Md5(T(p, "名称") + T(p, "科目选项") + T(p, "单选题") + T(p, "单选分值") +
                    T(p, "判断题") + T(p, "判断分值") + T(p, "多选题") + T(p, "多选分值") +
                    T(p, "科目") + T(p, "总题数") + T(p, "满分") + T(p, "创建时间"));
            if (seal != T(p, "备注")) {
                file.Fault(QStringLiteral("%1 %2: paper seal broken")
                               .arg(QLatin1String(table), T(p, "名称")));
            }
        }
    }
}

// Checks the exam file: numbering, question seals, the ticket and an empty interim table.
void CheckExam(Reader& file) {
    file.IntegrityCheck();
    file.NumbersRunFromOne(QStringLiteral("question"));
    const std::vector<Row> questions =
        file.Rows(QStringLiteral("select 分值, 编码号, 备注 from question order by rowid"));
    for (const Row& q : questions) {
        // Only the first broken question seal is reported, because of the break below.
        if (Md5(Plain(q.at(QStringLiteral("分值")).toDouble()) + T(q, "编码号")) != T(q, "备注")) {
            file.Fault(QStringLiteral("question: seal broken"));
            break;
        }
    }
    const std::vector<Row> tickets = file.Rows(QStringLiteral("select * from ticket"));
    // A sheet has its ticket from the draw until its result is recorded; the
    // report shows it without one.
    if (tickets.size() > 1 || (questions.empty() && !tickets.empty())) {
        file.Fault(QStringLiteral("a sheet of %1 questions with %2 tickets")
                       .arg(questions.size())
                       .arg(tickets.size()));
    }
    for (const Row& t : tickets) {
        // Each field framed as its length, ":" and its text.
        QString framed = QLatin1String(kelvo_build::kTicketPrefix);
        for (const QString& field :
             {QStringLiteral("考卷"), T(t, "参考ID"), T(t, "考试号"), T(t, "抽题时间"),
              T(t, "抽题号"), T(t, "已用秒数"), T(t, "当前题号"), T(t, "当前答案"),
              QString::number(questions.size())}) {
            // Length-prefixing keeps field boundaries in the hash: "1"+"23" and "12"+"3" frame as
            // "1:12:23" and "2:121:3". The length counts UTF-16 units, so "考卷" frames as "2:考卷".
            framed += QString::number(field.size()) + QLatin1Char(':') + field;
        }
        const QString seal = Md5(framed);
        if (seal != T(t, "备注")) {
            file.Fault(QStringLiteral("ticket: seal broken"));
        }
    }
    // Any row left in interim after a kill is a fault.
    if (!file.Rows(QStringLiteral("select 1 from interim limit 1")).empty()) {
        file.Fault(QStringLiteral("interim holds rows"));
    }
}

}  // namespace

QStringList ReadFilesIndependently(const QString& dir) {
    QStringList faults;
    const QDir folder(dir);
    // Decides whether personnel and questions live on a server or in local files. The exam file is
    // read locally either way.
    const DataSource source = ConfiguredDataSource(dir, nullptr);
    if (source.IsServer()) {
        // Both checks run over this single connection.
        ServerReader server(source.server, &faults);
        if (server.Ok()) {
            CheckPersonnel(server);
            CheckQuestions(server, folder);
        }
    } else {
        {
            // Each file has its own scope, so it is closed before the next one is opened.
            File personnel(folder.filePath(kPersonnelDb), &faults);
            if (personnel.Ok()) {
                CheckPersonnel(personnel);
            }
        }
        {
            File questions(folder.filePath(kQuestionsDb), &faults);
            if (questions.Ok()) {
                CheckQuestions(questions, folder);
            }
        }
    }
    {
        // Read last, whichever source held the other data.
        File exam(folder.filePath(kExamDb), &faults);
        if (exam.Ok()) {
            CheckExam(exam);
        }
    }
    return faults;
}

QStringList RunProgramVerifiers(const QString& dir) {
    QStringList faults;
    const QString previous = QDir::currentPath();
    // Returning here comes before the seam is swapped, so nothing needs restoring.
    if (!QDir::setCurrent(dir)) {
        return {QStringLiteral("cannot work in %1").arg(dir)};
    }
    auto owned = std::make_unique<RecordingSeam>();
    // The raw pointer lets the code read shown and ended after the seam has taken ownership.
    RecordingSeam* seam = owned.get();
    // The previous seam is kept and put back at the end.
    std::unique_ptr<MessageSeam> before = InstallMessageSeam(std::move(owned));
    // The data opened as the next start opens it.
    const QString unusable = OpenData(dir);
    if (!unusable.isEmpty()) {
        faults << QStringLiteral("the data does not open: ") + unusable;
    }
    {
        // A connection of its own that closes at the end of the block, before the next query opens
        // another.
        CADOConn personnel;
        if (!personnel.Connect(kPersonnelDb)) {
            faults << QStringLiteral("personnel.mdb does not open");
        } else if (VerifyParticipantSeals(personnel) != RowCheck::Intact) {
            faults << QStringLiteral("participant seals do not verify");
        }
    }
    std::vector<std::array<QString, 3>> people;
    {
        CADOConn personnel;
        if (personnel.Connect(kPersonnelDb)) {
            // One untaken participant per exam: every entry query verifies all
            // participant and arrangement seals, and the count codes of the
            // asker's exams. With nobody left untaken, the first row asks.
            CRecordset rows = personnel.Query(
                QStringLiteral("select 姓名, 部门, 职务 from JoinExam where ID in (select "
                               "min(ID) from JoinExam where 辅助码 is null group by 考试号) "
                               "order by ID"));
            // Every participant has taken their exam, so the first row is used for the entry
            // query.
            if (rows.GetRecordCount() == 0) {
                rows = personnel.Query(
                    QStringLiteral("select 姓名, 部门, 职务 from JoinExam order by ID limit 1"));
            }
            for (int r = 0; r < rows.GetRecordCount(); ++r) {
                people.push_back(
                    {rows.At(r, 0).toString(), rows.At(r, 1).toString(), rows.At(r, 2).toString()});
            }
        }
    }
    for (const auto& [name, department, job] : people) {
        const EntryQueryResult result =
            QueryOpenExams(name, department, job, QDateTime::currentDateTime());
        // A stop reported in the result or through the seam ends the loop, and the texts the seam
        // recorded are joined into the fault.
        if (result.stopped || seam->ended) {
            faults << QStringLiteral("the entry query of %1 ends in a tamper stop: %2")
                          .arg(name, seam->shown.join(QLatin1Char('|')));
            break;
        }
        if (result.failed) {
            faults << QStringLiteral("the entry query of %1 fails").arg(name);
        }
    }
    // Undone in reverse order of setup: the seam, then the data source, then the working folder.
    InstallMessageSeam(std::move(before));
    UseDataSource({});
    QDir::setCurrent(previous);
    return faults;
}
