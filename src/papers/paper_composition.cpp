/*
 * Holds the database side of composing a paper, on a connection the caller opens. Counts go
 * through CountOf, which turns a failed query into -1; the callers map that to empty text or 0. A
 * multi-subject paper collects section rows in the section table. LiveSectionCount counts them
 * only while a composition is pending or an exampaper row of the name exists, so leftover sections
 * are ignored. SavePaper runs PreparePaper's checks, refuses existing names, then writes one paper
 * row or one section, asking after each section whether to go on. Each write runs under a
 * CTransaction.
 */
#include "papers/paper_composition.h"

#include "data/adoconn.h"
#include "data/message_seam.h"
#include "data/schema.h"
#include "papers/paper_display.h"
#include "records/vocabulary.h"

QString LaterSectionQuestion(int section) {
    // asprintf fills %d with the section number, 3 for a third section; the fixed closing line is
    // appended after it.
    return QString::asprintf(
               "多科第%d个科目组卷成功，是否继续？\n继续组卷请按'是'，放弃组卷请按'否'；\n",
               section) +
           QStringLiteral("完成组卷按'是'后再请按“多科完成”。");
}

namespace {

// -1 when the query fails.
qint64 CountOf(CADOConn& questions, const QString& sql, const QVariantList& params) {
    const CRecordset rs = questions.Query(sql, params);
    // -1 covers both a recordset that did not open and one with no rows. Otherwise the first cell
    // of the first row is the count.
    return rs.IsOpen() && rs.GetRecordCount() > 0 ? rs.At(0, 0).toLongLong() : -1;
}

qint64 PaperRowsNamed(CADOConn& questions, const QString& name) {
    return CountOf(questions, QStringLiteral("select count(*) from exampaper where 名称=?"),
                   {name});
}

}  // namespace

QString CountAvailable(CADOConn& questions, const QString& mode, const QString& type,
                       const QString& subject, const QString& object, const QString& difficulty) {
    // In all-subjects mode the subject is neither required nor part of the query.
    const bool anySubject = mode == kModeAllSubjects;
    if (object.isEmpty() || difficulty.isEmpty() || (!anySubject && subject.isEmpty())) {
        return {};
    }
    const qint64 count =
        anySubject
            ? CountOf(questions,
                      QStringLiteral("select count(*) from question where 题型=? and 对象=? and "
                                     "难度=?"),
                      {type, object, difficulty})
            : CountOf(questions,
                      QStringLiteral("select count(*) from question where 题型=? and 科目=? and "
                                     "对象=? and 难度=?"),
                      {type, subject, object, difficulty});
    // A failed query also gives empty text, just as a missing choice does.
    return count < 0 ? QString() : QString::number(count);
}

int LiveSectionCount(CADOConn& questions, const QString& name, bool multiPending) {
    // Without a pending composition, a name with no exampaper row gives 0 without looking at
    // testpaper. A failed lookup (-1) does the same. Example: two leftover sections, no paper row,
    // not pending: 0.
    if (!multiPending && PaperRowsNamed(questions, name) <= 0) {
        return 0;
    }
    const qint64 count =
        CountOf(questions, QStringLiteral("select count(*) from testpaper where 名称=?"), {name});
    return count < 0 ? 0 : static_cast<int>(count);
}

PointsPrefill PrefillPoints(CADOConn& questions, const QString& name, bool multiPending) {
    PointsPrefill prefill;
    // An empty name or no live section gives all types empty and unlocked.
    if (name.isEmpty() || LiveSectionCount(questions, name, multiPending) == 0) {
        return prefill;
    }
    for (size_t type = 0; type < kQuestionTypes.size(); ++type) {
        const QStringList values = DistinctSectionPoints(questions, name, kPointsColumns[type]);
        // Example: single-choice sections at 2 and 2 give "2", locked. Judge sections at 1 and 2
        // lock judge empty with its warning, and multi is never read. A type with no values stays
        // empty and unlocked.
        if (values.size() == 1) {
            prefill.points[type] = values.front();
            prefill.locked[type] = true;
        } else if (values.size() > 1) {
            prefill.locked[type] = true;
            prefill.warning = kQuestionTypes[type] + QStringLiteral("分值不统一！");
            break;
        }
    }
    return prefill;
}

bool SubjectComposed(CADOConn& questions, const QString& name, const QString& subject,
                     bool multiPending) {
    // The subject query runs only when live sections exist.
    return LiveSectionCount(questions, name, multiPending) > 0 &&
           CountOf(questions,
                   QStringLiteral("select count(*) from testpaper where 名称=? and 科目=?"),
                   {name, subject}) > 0;
}

PreparedPaper PreparePaper(const SaveInputs& inputs, const QDateTime& now) {
    PreparedPaper prepared;
    // The name is checked before any display is parsed.
    if (inputs.name.isEmpty()) {
        prepared.refusal = kNoPaperNameText;
        return prepared;
    }
    std::array<DisplayContent, 3> contents;
    QString displaySubject;
    bool anyDisplay = false;
    for (size_t type = 0; type < contents.size(); ++type) {
        // Empty displays are skipped. The non-empty ones must all name the same subject: displays
        // 0 and 2 with subjects A and B are refused at display 2.
        if (inputs.displays[type].isEmpty()) {
            continue;
        }
        contents[type] = ParseDisplay(inputs.displays[type]);
        if (anyDisplay && contents[type].subject != displaySubject) {
            prepared.refusal = kDisplaySubjectsDifferText;
            return prepared;
        }
        displaySubject = contents[type].subject;
        anyDisplay = true;
    }
    PaperRow& row = prepared.row;
    row.name = inputs.name;
    row.mode = inputs.mode;
    // An all-subjects paper stores kNoSubject whatever subject was chosen.
    row.subject = inputs.mode == kModeAllSubjects ? kNoSubject : inputs.subject;
    row.single = MakePaperGroup(contents[0].entries, contents[0].points.toDouble());
    row.judge = MakePaperGroup(contents[1].entries, contents[1].points.toDouble());
    row.multi = MakePaperGroup(contents[2].entries, contents[2].points.toDouble());
    row.createdAt = PaperTimeText(now);
    // The row is still filled in, but SavePaper writes it only when refusal is empty.
    if (row.single.rule.isEmpty() && row.judge.rule.isEmpty() && row.multi.rule.isEmpty()) {
        prepared.refusal = kNoPaperDataText;
    }
    return prepared;
}

bool DeleteSections(CADOConn& questions, const QString& name) {
    CTransaction transaction(questions);
    // DeleteAndRenumber returns a negative value on failure. The commit is reached only after the
    // delete succeeded.
    return DeleteAndRenumber(questions, kSectionTable, QStringLiteral("名称=?"), {name}) >= 0 &&
           transaction.Commit();
}

namespace {

// Shows the failure notice and reports section 0.
SaveResult Failed() {
    Seam().Notice(kPaperSaveFailedText, kNoticeTitle);
    return {SaveOutcome::Failed, 0};
}

// The first section of a paper, together with the removal of sections a
// broken-off composition of the same name left behind.
bool WriteFirstSection(CADOConn& questions, const PaperRow& row) {
    CTransaction transaction(questions);
    // The old sections' delete and the new row's append share this transaction. The commit is
    // reached only when both succeed.
    return DeleteSections(questions, row.name) &&
           AppendPaperRow(questions, kSectionTable, row) > 0 && transaction.Commit();
}

bool WriteRow(CADOConn& questions, const QString& table, const PaperRow& row) {
    CTransaction transaction(questions);
    // An append that returns 0 or less counts as failure, and the commit is not reached.
    return AppendPaperRow(questions, table, row) > 0 && transaction.Commit();
}

}  // namespace

SaveResult SavePaper(CADOConn& questions, const SaveInputs& inputs, const QDateTime& now) {
    const PreparedPaper prepared = PreparePaper(inputs, now);
    if (!prepared.refusal.isEmpty()) {
        Seam().Notice(prepared.refusal, kNoticeTitle);
        return {SaveOutcome::Refused, 0};
    }
    const PaperRow& row = prepared.row;
    // The name is checked against exampaper rows, for sections as well. A failed lookup fails the
    // save.
    const qint64 named = PaperRowsNamed(questions, row.name);
    if (named < 0) {
        return Failed();
    }
    if (named > 0) {
        Seam().Notice(kPaperNameExistsText, kNoticeTitle);
        return {SaveOutcome::Refused, 0};
    }

    // One-subject and all-subjects papers go straight to kPaperTable as a single row.
    if (row.mode != kModeMultiSubject) {
        if (!WriteRow(questions, kPaperTable, row)) {
            return Failed();
        }
        Seam().Notice(kPaperSavedText, kNoticeTitle);
        return {SaveOutcome::Saved, 0};
    }

    // Without a pending composition, leftover sections count as none, so this save becomes a first
    // section that removes them.
    const int earlier = LiveSectionCount(questions, row.name, inputs.multiPending);
    if (earlier == 0) {
        // For the first section the question comes before writing, so "否" leaves nothing written.
        if (!Seam().AskYesNo(kFirstSectionQuestion, kReminderTitle)) {
            return {SaveOutcome::FirstDeclined, 0};
        }
        if (!WriteFirstSection(questions, row)) {
            return Failed();
        }
        return {SaveOutcome::SectionSaved, 1};
    }
    // A later section is written before the question. With 2 earlier sections, the third is
    // written and the question names 3; "否" then deletes all sections, this one included.
    if (!WriteRow(questions, kSectionTable, row)) {
        return Failed();
    }
    if (!Seam().AskYesNo(LaterSectionQuestion(earlier + 1), kReminderTitle)) {
        if (!DeleteSections(questions, row.name)) {
            return Failed();
        }
        return {SaveOutcome::MultiAbandoned, 0};
    }
    return {SaveOutcome::SectionSaved, earlier + 1};
}

bool FinishMultiSubject(CADOConn& questions, const QString& name, const QDateTime& now,
                        QStringList* messages) {
    QStringList said;
    // A negative return from the summary append is failure. The lines it said come first, then the
    // outcome line.
    const bool finished =
        AppendMultiSubjectSummary(questions, name, PaperTimeText(now), &said) >= 0;
    said << (finished ? kMultiFinishedText : kMultiFinishFailedText);
    // messages may be null when the caller needs only the result.
    if (messages) {
        *messages = said;
    }
    return finished;
}
