#pragma once

#include <QString>
#include <QStringList>
#include <QTest>
#include <cmath>
#include <vector>

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/seals.h"
#include "fixtures.h"
#include "records/answer_rows.h"
#include "records/vocabulary.h"

// An exam many examinees sat, for the item analysis screens: their answers
// follow their ability and each question's difficulty, one question is
// answered wrongly by everybody, and every result is sealed and kept with its
// answers as grading leaves it.

namespace analysis_scene {

struct SceneQuestion {
    qint64 id = 0;
    QString type;
    QString standard;
    double points = 0;
};

struct SceneExam {
    qint64 examNo = 0;
    QString name;
    std::vector<SceneQuestion> questions;
    std::vector<QString> examinees;
    std::vector<double> totals;  // in result order
    std::vector<QStringList> answers;
    int alwaysWrong = 0;  // the question nobody answered right
};

// A small generator of its own, so the scene is the same on every run.
class Dice {
public:
    explicit Dice(quint32 seed) : m_state(seed) {}
    double Next() {
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) / double(1u << 24);
    }

private:
    quint32 m_state;
};

// The bank rows of the standard bank with a valid answer: up to `perType` of
// each type, in ID order.
inline std::vector<SceneQuestion> BankQuestions(int perType) {
    std::vector<SceneQuestion> chosen;
    const double points[3] = {2, 1, 3};
    for (size_t t = 0; t < kQuestionTypes.size(); ++t) {
        const CRecordset rows = fixtures::Read(
            kQuestionsDb,
            QStringLiteral("select ID, 答案 from question where 题型=? order by ID limit ?"),
            {kQuestionTypes[t], perType});
        for (int r = 0; r < rows.GetRecordCount(); ++r) {
            chosen.push_back({rows.At(r, 0).toLongLong(), kQuestionTypes[t],
                              rows.At(r, 1).toString(), points[t]});
        }
    }
    return chosen;
}

// A wrong answer to the question, drawn by the dice: distractors near the
// front of the alphabet are favoured, so some are seldom chosen.
inline QString WrongAnswer(const SceneQuestion& q, Dice& dice) {
    if (q.type == kTrueFalse) {
        return q.standard == QStringLiteral("A") ? QStringLiteral("B") : QStringLiteral("A");
    }
    if (q.type == kMultipleChoice) {
        // One letter flipped: missing from the answer, or one too many.
        const QChar flipped(QLatin1Char(char('A' + int(dice.Next() * 4))));
        QString answer;
        for (const char c : {'A', 'B', 'C', 'D'}) {
            const QChar letter = QLatin1Char(c);
            if ((letter == flipped) != q.standard.contains(letter)) {
                answer += letter;
            }
        }
        return answer.isEmpty() ? QStringLiteral("AB") : answer;
    }
    QStringList wrong;
    for (const QString& letter :
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}) {
        if (letter != q.standard) {
            wrong << letter;
        }
    }
    const double u = dice.Next();
    return wrong.at(u < 0.6 ? 0 : (u < 0.9 ? 1 : 2));
}

// `takers` results of a new exam on 安全试卷 over `questions`; the pass mark
// is 60 % of the full score.
inline SceneExam SitManyExaminees(const QString& examName,
                                  const std::vector<SceneQuestion>& questions, int takers,
                                  int alwaysWrong) {
    SceneExam scene;
    scene.name = examName;
    scene.questions = questions;
    scene.alwaysWrong = alwaysWrong;
    double full = 0;
    for (const SceneQuestion& q : questions) {
        full += q.points;
    }
    const double passMark = std::round(full * 0.6);
    scene.examNo = fixtures::AddExam(examName, QStringLiteral("安全试卷"), fixtures::TimeText(-600),
                                     fixtures::TimeText(600), {}, QStringLiteral("30"),
                                     QString::number(passMark));
    Dice dice(20260501u);
    CADOConn conn;
    if (!conn.Connect(kPersonnelDb)) {
        QTest::qFail("no personnel database", __FILE__, __LINE__);
        return scene;
    }
    CTransaction transaction(conn);
    const qint64 firstNumber =
        conn.Query(QStringLiteral("select count(*) from ExamScore")).At(0, 0).toLongLong() + 1;
    for (int i = 0; i < takers; ++i) {
        const double ability = takers > 1 ? double(i) / (takers - 1) : 0.5;
        std::vector<KeptAnswer> kept;
        QStringList given;
        double total = 0;
        for (size_t j = 0; j < questions.size(); ++j) {
            const SceneQuestion& q = questions[j];
            const double difficulty = double(j % 7) / 6;  // 0 … 1
            const double p =
                1 / (1 + std::exp(-(6 * (ability - 0.5) - 2.5 * (difficulty - 0.5) + 0.8)));
            QString answer;
            const double u = dice.Next();
            if (int(j) == alwaysWrong) {
                answer = WrongAnswer(q, dice);
            } else if (u < p) {
                answer = q.standard;
            } else if (dice.Next() < 0.08) {
                answer.clear();
            } else {
                answer = WrongAnswer(q, dice);
            }
            KeptAnswer a;
            a.questionId = q.id;
            a.type = q.type;
            a.code = EncodeAnswer(q.standard);
            a.points = q.points;
            a.answer = answer;
            a.correct = !answer.isEmpty() && answer == q.standard;
            a.given = a.correct ? q.points : 0;
            total += a.given;
            kept.push_back(a);
            given << answer;
        }
        ResultSealFields seal;
        seal.codedScore = CodedScore(total);
        seal.name = QStringLiteral("考生%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        seal.department = i % 3 ? QStringLiteral("教务处") : QStringLiteral("信息中心");
        seal.job = QStringLiteral("科员");
        seal.paperName = QStringLiteral("安全试卷");
        seal.paperTime = QStringLiteral("2030/03/01 08:15:00");
        seal.examName = examName;
        seal.examTime = QStringLiteral("2030/05/02  09:30:00");
        seal.timeUsed = QStringLiteral("00:21:30");
        seal.rowId = conn.Insert(
            QStringLiteral("insert into ExamScore (编号, 姓名, 部门, 职务, 考试号, eid, 试卷名, "
                           "判断码, 考试名称, 考试用时, 考试时间, 组卷时间) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {firstNumber + i, seal.name, seal.department, seal.job, scene.examNo, 1000 + i,
             seal.paperName, seal.codedScore, examName, seal.timeUsed, seal.examTime,
             seal.paperTime});
        seal.passCode = PassCode(seal.rowId, total >= passMark);
        conn.Execute(QStringLiteral("update ExamScore set 数字码=?, \"32位码\"=? where ID=?"),
                     {seal.passCode, ResultSeal(seal), seal.rowId});
        if (seal.rowId < 0 || !WriteAnswerRows(conn, seal.rowId, kept)) {
            QTest::qFail("result not written", __FILE__, __LINE__);
            return scene;
        }
        scene.examinees.push_back(seal.name);
        scene.totals.push_back(total);
        scene.answers.push_back(given);
    }
    conn.Execute(QStringLiteral("update ExamArrange set 保存码=? where 考试号=?"),
                 {CountCode(examName, takers), scene.examNo});
    if (!transaction.Commit()) {
        QTest::qFail("scene not committed", __FILE__, __LINE__);
    }
    return scene;
}

}  // namespace analysis_scene
