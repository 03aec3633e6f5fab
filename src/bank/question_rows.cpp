/*
 * Checks, adds and deletes single questions and empties the bank, each inside a transaction on the
 * given connection. AddQuestion checks for a duplicate, inserts the row under the next position
 * number, and attaches an optional picture before committing. DeleteQuestion removes the row and
 * closes the numbering gap. Only after the commit does it remove the picture file, if no row still
 * uses it.
 */
#include "bank/question_rows.h"

#include <QFile>

#include "bank/question_pictures.h"
#include "data/adoconn.h"
#include "data/picture_store.h"
#include "data/schema.h"
#include "records/vocabulary.h"

namespace {

const QString kQuestionTable = QStringLiteral("question");

bool IsTrueFalse(const NewQuestion& question) {
    return question.type == kTrueFalse;
}

}  // namespace

// True/false questions are checked on judgeAnswer instead of answer and options, with their own
// message. For other types, every entry of options must also be filled.
QString MissingInputMessage(const NewQuestion& q) {
    if (IsTrueFalse(q)) {
        const bool complete = !q.stem.isEmpty() && !q.subject.isEmpty() && !q.type.isEmpty() &&
                              !q.object.isEmpty() && !q.difficulty.isEmpty() &&
                              !q.judgeAnswer.isEmpty();
        return complete ? QString() : QStringLiteral("数据选择不能为空！");
    }
    bool complete = !q.stem.isEmpty() && !q.answer.isEmpty() && !q.subject.isEmpty() &&
                    !q.type.isEmpty() && !q.object.isEmpty() && !q.difficulty.isEmpty();
    for (const QString& option : q.options) {
        complete = complete && !option.isEmpty();
    }
    return complete ? QString() : QStringLiteral("添加数据不能为空！");
}

std::optional<bool> IsDuplicateQuestion(CADOConn& questions, const NewQuestion& q) {
    // A true/false question is stored with fixed options, so subject, type,
    // stem and the chosen answer decide.
    const CRecordset rs =
        IsTrueFalse(q)
            ? questions.Query(QStringLiteral("select ID from question where 科目=? and 题型=? and "
                                             "题干=? and 答案=? limit 1"),
                              {q.subject, q.type, q.stem, q.judgeAnswer})
            : questions.Query(QStringLiteral("select ID from question where 科目=? and 题型=? and "
                                             "题干=? and 答案=? and A=? and B=? and C=? and D=? "
                                             "limit 1"),
                              {q.subject, q.type, q.stem, q.answer, q.options[0], q.options[1],
                               q.options[2], q.options[3]});
    if (!rs.IsOpen()) {
        return std::nullopt;
    }
    return rs.GetRecordCount() > 0;
}

AddResult AddQuestion(CADOConn& questions, const NewQuestion& q, const QByteArray& bmp) {
    AddResult result;
    CTransaction transaction(questions);
    if (!transaction.IsActive()) {
        return result;
    }
    // Every early return leaves outcome at its default and skips Commit; a failed duplicate lookup
    // ends here the same way.
    const std::optional<bool> duplicate = IsDuplicateQuestion(questions, q);
    if (!duplicate) {
        return result;
    }
    if (*duplicate) {
        result.outcome = AddOutcome::Duplicate;
        return result;
    }

    result.number = NextPositionNumber(questions, kQuestionTable);
    const bool judge = IsTrueFalse(q);
    // A true/false row stores Y and N as A and B, leaves C and D null, and takes its answer from
    // judgeAnswer.
    result.id = questions.Insert(
        QStringLiteral(
            "insert into question (编号, 科目, 题型, 题干, 答案, A, B, C, D, 难度, 对象) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {result.number, q.subject, q.type, q.stem, judge ? q.judgeAnswer : q.answer,
         judge ? QStringLiteral("Y") : q.options[0], judge ? QStringLiteral("N") : q.options[1],
         judge ? QVariant() : QVariant(q.options[2]), judge ? QVariant() : QVariant(q.options[3]),
         q.difficulty, q.object});
    if (result.id < 0 || questions.Failed()) {
        return result;
    }

    QString pictureFile;
    if (!bmp.isEmpty()) {
        // The number is known only now that the row exists; the file is in
        // place before the row may commit, and goes again if it cannot.
        result.picture = PictureNumberFor(questions, result.id);
        // A number of 0 or less, including -1 when the bank could not be read, ends the add before
        // the row commits.
        if (result.picture <= 0 || !WritePictureFile(result.picture, bmp)) {
            return result;
        }
        pictureFile = PicturePath(QString::number(result.picture));
        // If the shared copy or the row's 图片 link cannot be stored, the file just written is
        // removed so no picture is left without a row.
        if (!StoreSharedPicture(questions, result.picture, bmp) ||
            !questions.Execute(QStringLiteral("update question set 图片=? where ID=?"),
                               {result.picture, result.id})) {
            QFile::remove(pictureFile);
            return result;
        }
    }
    // If the commit fails, the picture file written above is removed.
    if (!transaction.Commit()) {
        if (!pictureFile.isEmpty()) {
            QFile::remove(pictureFile);
        }
        return result;
    }
    result.outcome = AddOutcome::Added;
    return result;
}

DeleteResult DeleteQuestion(CADOConn& questions, qint64 id) {
    DeleteResult result;
    QVariant picture;
    {
        CTransaction transaction(questions);
        if (!transaction.IsActive()) {
            return result;
        }
        const CRecordset row =
            questions.Query(QStringLiteral("select 编号, 图片 from question where ID=?"), {id});
        // Anything but exactly one matching row leaves deleted false.
        if (row.GetRecordCount() != 1) {
            return result;
        }
        result.number = static_cast<int>(row.GetInt(QStringLiteral("编号")));
        picture = row.GetValue(QStringLiteral("图片"));
        questions.Execute(QStringLiteral("delete from question where ID=?"), {id});
        // Neither statement's result is checked here; only the commit decides whether the delete
        // counts.
        questions.Execute(CloseGapSql(kQuestionTable, result.number));
        if (!transaction.Commit()) {
            return result;
        }
    }
    result.deleted = true;
    // Checked only after commit, when the deleted row no longer counts as a user of its picture
    // number.
    result.pictureRemoved = RemovePictureIfUnused(questions, picture);
    return result;
}

bool DeleteAllQuestions(CADOConn& questions) {
    CTransaction transaction(questions);
    // The delete and the dropping of shared pictures share one transaction. Only the commit result
    // is returned, and files in the picture folder are not touched here.
    questions.Execute(QStringLiteral("delete from question"));
    // Pictures kept on a server go with their questions.
    DropAllSharedPictures(questions);
    return transaction.Commit();
}
