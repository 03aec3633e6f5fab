/*
 * Writes, deletes and reads back the sealed ExamAnswer rows that belong to one result.
 * WriteAnswerRows batches the rows into multi-row inserts, and each row carries an AnswerSeal over
 * its own fields. Reading goes row by row through AnswerFieldsOf, then AnswerSequence::Add, which
 * checks numbering, count and AnswerRowHolds, then KeptAnswerOf. ReadResultAnswers turns that walk
 * into a Kept, None, Tampered or Failed status.
 */
#include "records/answer_rows.h"

#include <QStringList>
#include <algorithm>

#include "data/adoconn.h"

namespace {

// A null id becomes empty text, so the seal covers "" for an unrecorded question, and KeptAnswerOf
// reads empty text back as no id.
QString QuestionIdText(const QVariant& id) {
    return id.isValid() ? QString::number(id.toLongLong()) : QString();
}

}  // namespace

bool WriteAnswerRows(CADOConn& personnel, qint64 resultId, const std::vector<KeptAnswer>& answers) {
    // Several rows a statement: a server answers each statement over the
    // network while the writers' lock is held. A file engine binds at most
    // 999 values a statement, so a statement takes at most 80 rows.
    constexpr int kRowsPerStatement = 80;
    // Eleven placeholders, one per column of kAnswerColumns and in the same order.
    const QString row = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const int count = static_cast<int>(answers.size());
    // With 170 answers this runs three statements of 80, 80 and 10 rows.
    for (int first = 0; first < count; first += kRowsPerStatement) {
        const int rows = std::min(kRowsPerStatement, count - first);
        QStringList values;
        QVariantList params;
        params.reserve(rows * kAnswerColumnCount);
        for (int i = first; i < first + rows; ++i) {
            const KeptAnswer& kept = answers[static_cast<size_t>(i)];
            AnswerSealFields seal;
            seal.resultId = resultId;
            // The number is the position in the whole list, not in the chunk, so 题序 runs 1 … n
            // across statements, and every row carries the same 题数 n.
            seal.number = i + 1;
            seal.count = count;
            seal.questionId = QuestionIdText(kept.questionId);
            seal.type = kept.type;
            seal.code = kept.code;
            // Points and given are bound as the same text that is sealed, so reading them back as
            // text reproduces the sealed value.
            seal.points = PlainNumberText(kept.points);
            seal.answer = kept.answer;
            seal.correct = kept.correct;
            seal.given = PlainNumberText(kept.given);
            values << row;
            // Bound in kAnswerColumns order. 正误 goes in as 1 or 0, which AnswerFieldsOf reads as
            // true only for the text "1". The seal goes last, into 备注.
            params << resultId << seal.number << count
                   << (kept.questionId.isValid() ? QVariant(kept.questionId.toLongLong())
                                                 : QVariant())
                   << seal.type << seal.code << seal.points << seal.answer << (seal.correct ? 1 : 0)
                   << seal.given << AnswerSeal(seal);
        }
        // Stops at the first failed statement; rows from earlier statements of this call are not
        // removed here.
        if (!personnel.Execute(QStringLiteral("insert into ExamAnswer (") + kAnswerColumns +
                                   QStringLiteral(") values ") + values.join(QStringLiteral(", ")),
                               params)) {
            return false;
        }
    }
    return true;
}

bool DeleteAnswersOfResults(CADOConn& personnel, const QString& condition,
                            const QVariantList& params) {
    // The condition is ours, never input; values come in as parameters.
    return personnel.Execute(
        QStringLiteral("delete from ExamAnswer where 成绩ID in (select ID from ExamScore where %1)")
            .arg(condition),
        params);
}

// Offsets are relative to `first`, so a select that puts these columns after others can still be
// read. All fields except the first three are taken as text, as the seal covers them.
AnswerSealFields AnswerFieldsOf(const CRowView& row, int first, QString* seal) {
    AnswerSealFields fields;
    fields.resultId = row.Int(first);
    fields.number = static_cast<int>(row.Int(first + 1));
    fields.count = static_cast<int>(row.Int(first + 2));
    fields.questionId = row.Text(first + 3);
    fields.type = row.Text(first + 4);
    fields.code = row.Text(first + 5);
    fields.points = row.Text(first + 6);
    fields.answer = row.Text(first + 7);
    fields.correct = row.Text(first + 8) == QLatin1String("1");
    fields.given = row.Text(first + 9);
    if (seal) {
        *seal = row.Text(first + 10);
    }
    return fields;
}

bool AnswerRowHolds(const AnswerSealFields& fields, const QString& seal) {
    if (AnswerSeal(fields) != seal) {
        return false;
    }
    // If the answer "B" equals the decoded code "B", the row is right and 得分 must equal the points
    // text, e.g. "2". Otherwise 得分 must be "0". An empty answer is never right, even when the code
    // decodes to empty.
    const bool right = !fields.answer.isEmpty() && fields.answer == DecodeAnswer(fields.code);
    return right == fields.correct && fields.given == (right ? fields.points : QStringLiteral("0"));
}

KeptAnswer KeptAnswerOf(const AnswerSealFields& fields) {
    KeptAnswer kept;
    kept.number = fields.number;
    // Empty text leaves questionId invalid, so BankId() gives 0.
    if (!fields.questionId.isEmpty()) {
        kept.questionId = fields.questionId.toLongLong();
    }
    kept.type = fields.type;
    kept.code = fields.code;
    kept.points = fields.points.toDouble();
    kept.answer = fields.answer;
    kept.correct = fields.correct;
    kept.given = fields.given.toDouble();
    return kept;
}

bool AnswerSequence::Add(const AnswerSealFields& fields, const QString& seal) {
    // The first row fixes the 题数 that every later row must repeat.
    if (m_next == 1) {
        m_count = fields.count;
    }
    // A first row with 题数 below 1 fails. Numbers must come exactly 1, 2, 3 …, so a gap or a
    // duplicate fails; rows numbered 1, 2, 4 fail at the third.
    if (m_count < 1 || fields.count != m_count || fields.number != m_next ||
        !AnswerRowHolds(fields, seal)) {
        return false;
    }
    ++m_next;
    return true;
}

ResultAnswers ReadResultAnswers(CADOConn& personnel, qint64 resultId) {
    ResultAnswers read;
    AnswerSequence sequence;
    bool broken = false;
    // Ordered by 题序 and then ID, so a duplicated number sits next to its twin and breaks the
    // sequence.
    const bool ran = personnel.ForEachRow(
        QStringLiteral("select ") + kAnswerColumns +
            QStringLiteral(" from ExamAnswer where 成绩ID=? order by 题序, ID"),
        {resultId}, [&](const CRowView& row) {
            QString seal;
            const AnswerSealFields fields = AnswerFieldsOf(row, 0, &seal);
            if (!sequence.Add(fields, seal)) {
                broken = true;
                // Returning false ends the walk at the first bad row.
                return false;
            }
            read.answers.push_back(KeptAnswerOf(fields));
            return true;
        });
    // A failed query keeps the default Failed status and returns no answers.
    if (!ran) {
        read.answers.clear();
        return read;
    }
    // Rows that all hold but stop short of 题数, for example when the last row was deleted, also
    // count as tampered.
    if (broken || (!read.answers.empty() && !sequence.Complete())) {
        read.answers.clear();
        read.status = AnswersStatus::Tampered;
        return read;
    }
    // No rows at all means the result predates kept answers.
    read.status = read.answers.empty() ? AnswersStatus::None : AnswersStatus::Kept;
    return read;
}
