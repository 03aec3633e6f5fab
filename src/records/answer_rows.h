#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

#include "data/seals.h"

class CADOConn;
class CRowView;

// The answers kept with each result (ExamAnswer of personnel.mdb): one sealed
// row per drawn question, written in the transaction that records the result
// and removed in the one that removes it. Results recorded before answers
// were kept have none.

struct KeptAnswer {
    int number = 0;       // 题序: the question's number in the exam
    QVariant questionId;  // 试题ID: the bank row it was drawn from; null when not recorded
    QString type;         // 题型
    QString code;         // 编码号: the standard answer as the exam coded it
    double points = 0;    // 分值
    QString answer;       // 答题, empty when not answered
    bool correct = false;
    double given = 0;  // 得分: the points when correct, else 0

    // The bank ID, or 0 when none was recorded.
    qint64 BankId() const { return questionId.isValid() ? questionId.toLongLong() : 0; }
};

// Writes the rows of one result in the order given, numbered 题序 1 … n with
// 题数 n, each sealed. Runs inside the caller's transaction.
bool WriteAnswerRows(CADOConn& personnel, qint64 resultId, const std::vector<KeptAnswer>& answers);

// Deletes the kept answers of the ExamScore rows that meet `condition` (SQL
// over ExamScore's own columns, '?' bound to `params`). Run it before those
// rows go, in the same transaction.
bool DeleteAnswersOfResults(CADOConn& personnel, const QString& condition,
                            const QVariantList& params = {});

// ---- Reading ----

// The columns a reader selects, in the order AnswerFieldsOf reads them.
inline const QString kAnswerColumns =
    QStringLiteral("成绩ID, 题序, 题数, 试题ID, 题型, 编码号, 分值, 答题, 正误, 得分, 备注");
inline constexpr int kAnswerColumnCount = 11;

// The sealed texts of a row read with kAnswerColumns from column `first` on;
// `seal` receives 备注.
AnswerSealFields AnswerFieldsOf(const CRowView& row, int first, QString* seal);
// True when the seal holds and the row agrees with itself: right exactly when
// the answer is the decoded standard answer, and the points given are the
// question's points when right and nothing otherwise.
bool AnswerRowHolds(const AnswerSealFields& fields, const QString& seal);
// The row as grading wrote it.
KeptAnswer KeptAnswerOf(const AnswerSealFields& fields);

// Follows the rows of one result in 题序 order: they must run 1 … 题数 with the
// same 题数, each holding.
class AnswerSequence {
public:
    // False at the first row that breaks the sequence or does not hold.
    bool Add(const AnswerSealFields& fields, const QString& seal);
    // True when the rows added are complete (at least one, up to 题数).
    bool Complete() const { return m_count > 0 && m_next == m_count + 1; }
    int Count() const { return m_count; }

private:
    int m_next = 1;
    int m_count = 0;
};

enum class AnswersStatus {
    Kept,      // the rows are complete and every seal holds
    None,      // the result was recorded before answers were kept
    Tampered,  // a row was changed, removed or added outside the program
    Failed,    // a statement failed
};

struct ResultAnswers {
    AnswersStatus status = AnswersStatus::Failed;
    std::vector<KeptAnswer> answers;  // in 题序 order
};

// The kept answers of one result, checked row by row and as a whole.
ResultAnswers ReadResultAnswers(CADOConn& personnel, qint64 resultId);
