#pragma once

#include <QString>
#include <QStringList>

#include "data/adoconn.h"
#include "kelvo_build_settings.h"
#include "md5_of_gbk.h"

// Every seal and code from its formula, over the MD5 of the GBK text computed
// here: tests compare what the program wrote with these, never with the
// program's own seal functions, so a writer and a verifier that agree on a
// wrong formula still fail.
namespace expected {

// JoinExam.数字码: participant addend + eid × ID.
inline qint64 ParticipantNumber(qint64 eid, qint64 rowId) {
    return kelvo_build::kParticipantAddend + eid * rowId;
}

// JoinExam.辅助码: ID + taken addend.
inline qint64 TakenMark(qint64 rowId) {
    return rowId + kelvo_build::kTakenAddend;
}

// JoinExam.备注: 姓名 + 考试号 + 数字码 + 辅助码 (empty while not taken).
inline QString ParticipantSeal(const QString& name, qint64 examNo, qint64 number,
                               const QString& takenMark = QString()) {
    return Md5OfGbk(name + QString::number(examNo) + QString::number(number) + takenMark);
}

// ExamArrange.备注: 考试名称 + 开始时间 + 结束时间 + 时效 (empty while open).
inline QString ArrangementSeal(const QString& examName, const QString& start, const QString& end,
                               const QString& status = QString()) {
    return Md5OfGbk(examName + start + end + status);
}

// ExamArrange.保存码: 考试名称 + count text + the number who have taken it.
inline QString CountCode(const QString& examName, qint64 taken) {
    return Md5OfGbk(examName + QLatin1String(kelvo_build::kCountText) + QString::number(taken));
}

// exampaper / testpaper 备注 over the twelve texts of the row as stored.
inline QString PaperSeal(const CRecordset& row) {
    QString joined;
    for (const char* column : {"名称", "科目选项", "单选题", "单选分值", "判断题", "判断分值",
                               "多选题", "多选分值", "科目", "总题数", "满分", "创建时间"}) {
        joined += row.GetString(QString::fromUtf8(column));
    }
    return Md5OfGbk(joined);
}

// 备注 of the exam's question table: 分值 in plain form + 编码号.
inline QString QuestionSeal(const QString& plainPoints, const QString& answerCode) {
    return Md5OfGbk(plainPoints + answerCode);
}

// ExamScore.判断码: score × multiplier + addend, one decimal.
inline QString CodedScore(double score) {
    return QString::asprintf("%.1f",
                             score * kelvo_build::kScoreMultiplier + kelvo_build::kScoreAddend);
}

// ExamScore.数字码: pass addend ± ID.
inline qint64 PassCode(qint64 rowId, bool passed) {
    return passed ? kelvo_build::kPassAddend + rowId : kelvo_build::kPassAddend - rowId;
}

// ExamScore.32位码 over the texts of the row as stored.
inline QString ResultSeal(const CRecordset& row) {
    QString joined = QLatin1String(kelvo_build::kResultPrefix);
    for (const char* column : {"判断码", "姓名", "ID", "部门", "职务", "试卷名", "组卷时间",
                               "考试名称", "考试时间", "考试用时", "数字码"}) {
        joined += row.GetString(QString::fromUtf8(column));
    }
    return Md5OfGbk(joined);
}

// ExamAnswer.备注 over the texts of the row as stored: result prefix + 成绩ID +
// 题序 + 题数 + 试题ID + 题型 + 编码号 + 分值 + 答题 + 正误 + 得分.
inline QString AnswerSeal(const CRecordset& row) {
    QString joined = QLatin1String(kelvo_build::kResultPrefix);
    for (const char* column :
         {"成绩ID", "题序", "题数", "试题ID", "题型", "编码号", "分值", "答题", "正误", "得分"}) {
        joined += row.GetString(QString::fromUtf8(column));
    }
    return Md5OfGbk(joined);
}

// The resume ticket's and the progress mark's fields, each written as its
// length in characters, ":" and its text, after the ticket prefix.
inline QString Framed(const QStringList& fields) {
    QString joined = QLatin1String(kelvo_build::kTicketPrefix);
    for (const QString& field : fields) {
        joined += QStringLiteral("%1:%2").arg(field.size()).arg(field);
    }
    return Md5OfGbk(joined);
}

// ticket.备注: "考卷", 参考ID, 考试号, 抽题时间, 抽题号, 已用秒数, 当前题号,
// 当前答案, number of questions.
inline QString TicketSeal(qint64 participantId, qint64 examNo, const QString& drawnAt,
                          const QString& drawId, int secondsUsed, int current,
                          const QString& pending, int questions) {
    return Framed({QStringLiteral("考卷"), QString::number(participantId), QString::number(examNo),
                   drawnAt, drawId, QString::number(secondsUsed), QString::number(current), pending,
                   QString::number(questions)});
}

// ExamProgress.校验码: "进度", 参考ID, 考试号, 抽题时间, 抽题号, 已用秒数,
// 最近保存, 中断次数.
inline QString ProgressSeal(qint64 participantId, qint64 examNo, const QString& drawnAt,
                            const QString& drawId, int secondsUsed, const QString& lastSaved,
                            int interruptions) {
    return Framed({QStringLiteral("进度"), QString::number(participantId), QString::number(examNo),
                   drawnAt, drawId, QString::number(secondsUsed), lastSaved,
                   QString::number(interruptions)});
}

}  // namespace expected
