#pragma once

#include <QString>
#include <QStringList>

class CRecordset;

// MD5 digest of the text's GBK bytes as 32 upper-case hexadecimal digits.
QString MD5Hex(const QString& text);

// Text form of a double column value: plain decimal without trailing zeros
// (2 for 2.0, 2.5 for 2.5).
QString PlainNumberText(double value);

// ---- Participants (JoinExam) ----

// 数字码: participant addend + eid × ID.
qint64 ParticipantNumber(qint64 eid, qint64 rowId);
// 辅助码: ID + taken addend.
qint64 TakenMark(qint64 rowId);
bool IsTakenMarkOf(qint64 takenMark, qint64 rowId);
// 备注: MD5Hex(姓名 + 考试号 + 数字码 + 辅助码); takenMarkText is empty while
// the exam is not taken.
QString ParticipantSeal(const QString& name, qint64 examNo, qint64 participantNumber,
                        const QString& takenMarkText);

// ---- Arranged exams (ExamArrange) ----

// 备注: MD5Hex(考试名称 + 开始时间 + 结束时间 + 时效), 时效 empty while open.
QString ArrangementSeal(const QString& examName, const QString& start, const QString& end,
                        const QString& status);
// 保存码: MD5Hex(考试名称 + count text + number of participants who have taken it).
QString CountCode(const QString& examName, qint64 takenCount);

// ---- Papers (exampaper, testpaper) ----

struct PaperSealFields {
    QString name;          // 名称
    QString mode;          // 科目选项
    QString singleRule;    // 单选题
    QString singlePoints;  // 单选分值
    QString judgeRule;     // 判断题
    QString judgePoints;   // 判断分值
    QString multiRule;     // 多选题
    QString multiPoints;   // 多选分值
    QString subject;       // 科目
    QString totalCount;    // 总题数, decimal text
    QString fullScore;     // 满分
    QString createdAt;     // 创建时间
};
QString PaperSeal(const PaperSealFields& fields);
// The sealed texts of the current row of an exampaper or testpaper recordset.
PaperSealFields PaperSealFieldsOf(const CRecordset& row);

// ---- The exam's question table (exam.mdb) ----

// 备注: MD5Hex(分值 in plain form + 编码号).
QString QuestionSeal(double points, const QString& answerCode);

// ---- The sheet's ticket (exam.mdb) and its progress mark (personnel.mdb) ----
//
// Both are MD5Hex of the ticket prefix followed by their fields, each framed
// as its length in characters, ":" and its text, the first field naming which
// of the two it is: no digit can move from one field into its neighbour and
// keep the seal.

// Each field as "<length>:<text>", joined.
QString FramedFields(const QStringList& fields);

struct TicketSealFields {
    qint64 participantId = 0;  // 参考ID
    qint64 examNo = 0;         // 考试号
    QString drawnAt;           // 抽题时间
    QString drawId;            // 抽题号
    int secondsUsed = 0;       // 已用秒数
    int current = 0;           // 当前题号
    QString pending;           // 当前答案, empty when null
    int questionCount = 0;     // rows of the exam's question table
};
// 备注 of ticket: prefix + framed("考卷", 参考ID, 考试号, 抽题时间, 抽题号, 已用秒数,
// 当前题号, 当前答案, number of questions).
QString TicketSeal(const TicketSealFields& fields);
// The seal of a ticket written before tickets named their draw (no 抽题号):
// MD5Hex(prefix + 参考ID + 考试号 + 抽题时间 + 已用秒数 + number of questions).
QString LegacyTicketSeal(qint64 participantId, qint64 examNo, const QString& drawnAt,
                         int secondsUsed, int questionCount);

struct ProgressSealFields {
    qint64 participantId = 0;  // 参考ID
    qint64 examNo = 0;         // 考试号
    QString drawnAt;           // 抽题时间
    QString drawId;            // 抽题号
    int secondsUsed = 0;       // 已用秒数
    QString lastSaved;         // 最近保存, empty before the start
    int interruptions = 0;     // 中断次数
};
// 校验码 of ExamProgress: prefix + framed("进度", 参考ID, 考试号, 抽题时间, 抽题号,
// 已用秒数, 最近保存, 中断次数).
QString ProgressSeal(const ProgressSealFields& fields);

// ---- Results (ExamScore) ----

// 判断码: score × multiplier + addend, "%.1f".
QString CodedScore(double score);
// The score back from a 判断码 text.
double DecodeScore(const QString& codedScore);
// 数字码: pass addend + ID when passed, pass addend − ID when failed.
qint64 PassCode(qint64 rowId, bool passed);
enum class PassVerdict { Passed, Failed, Tampered };
PassVerdict ReadPassCode(qint64 passCode, qint64 rowId);

struct ResultSealFields {
    QString codedScore;   // 判断码
    QString name;         // 姓名
    qint64 rowId = 0;     // ID
    QString department;   // 部门
    QString job;          // 职务
    QString paperName;    // 试卷名
    QString paperTime;    // 组卷时间
    QString examName;     // 考试名称
    QString examTime;     // 考试时间
    QString timeUsed;     // 考试用时
    qint64 passCode = 0;  // 数字码
};
// 32位码: MD5Hex(result prefix + 判断码 + 姓名 + ID + 部门 + 职务 + 试卷名 + 组卷时间
// + 考试名称 + 考试时间 + 考试用时 + 数字码).
QString ResultSeal(const ResultSealFields& fields);
// The sealed values of the current row of an ExamScore recordset.
ResultSealFields ResultSealFieldsOf(const CRecordset& row);

// ---- Kept answers (ExamAnswer) ----

struct AnswerSealFields {
    qint64 resultId = 0;   // 成绩ID
    int number = 0;        // 题序
    int count = 0;         // 题数
    QString questionId;    // 试题ID, empty when not recorded
    QString type;          // 题型
    QString code;          // 编码号
    QString points;        // 分值
    QString answer;        // 答题, empty when not answered
    bool correct = false;  // 正误, 1 or 0
    QString given;         // 得分
};
// 备注: MD5Hex(result prefix + 成绩ID + 题序 + 题数 + 试题ID + 题型 + 编码号 + 分值 +
// 答题 + 正误 + 得分).
QString AnswerSeal(const AnswerSealFields& fields);

// ---- Answer codes ----

// True for one of the fifteen answer values ("A" … "CD", letters in order).
bool IsAnswerValue(const QString& answer);
// Ten digits R1 K1 R2 K2 R3 for an answer value; empty for any other text.
QString EncodeAnswer(const QString& answer);
// The answer value whose key sits at positions 3-4 and 7-8; empty otherwise.
QString DecodeAnswer(const QString& code);
// "10" … "99".
QString RandomTwoDigits();

// ---- Tamper stop ----

// Shows the message in the self-closing box for the given seconds (title
// "Kelvo提示"), then ends the program with code 0. Callers return at once.
void TamperStop(const QString& message, int seconds);
// The same with a plain OK box instead of the self-closing one.
void TamperStopWithBox(const QString& message);

inline const QString kDatabaseTamperedText = QStringLiteral("数据库已被篡改,将退出程序！");
inline const QString kPaperTamperedText = QStringLiteral("试卷已被篡改,将退出程序！");
inline const QString kExamQuestionsTamperedText = QStringLiteral("考卷已被篡改,将退出程序！");
inline const QString kDataDamagedText = QStringLiteral("数据已被人为损坏，将退出程序！");
