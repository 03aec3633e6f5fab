/*
 * Reads the paper table for the management screen's list and detail view, and deletes a paper.
 * LoadPaperList reads each exampaper row's values through kListedColumns into the cells shown
 * under kPaperListColumns. ReadPaperDetails rebuilds the per-type texts in the same 每题…分。 head
 * format as the composition display. DeletePaper removes a paper and, for multi-subject papers,
 * its sections inside one transaction.
 */
#include "papers/paper_management.h"

#include "data/adoconn.h"
#include "data/schema.h"
#include "papers/paper_composition.h"
#include "records/paper_rows.h"
#include "records/vocabulary.h"

// Entry i heads the list column filled from kListedColumns[i], so the two arrays must stay in the
// same order.
const std::array<PaperListColumn, 10> kPaperListColumns = {{
    {QStringLiteral("序号"), 42},
    {QStringLiteral("试卷名称"), 110},
    {QStringLiteral("单选题数"), 72},
    {QStringLiteral("单选分数"), 72},
    {QStringLiteral("判断题数"), 72},
    {QStringLiteral("判断分数"), 72},
    {QStringLiteral("多选题数"), 72},
    {QStringLiteral("多选分数"), 72},
    {QStringLiteral("满分"), 72},
    {QStringLiteral("创建时间"), 168},
}};

namespace {

// The exampaper column shown in each list column.
const std::array<QString, 10> kListedColumns = {
    QStringLiteral("编号"),     QStringLiteral("名称"),     QStringLiteral("单选题数"),
    QStringLiteral("单选总分"), QStringLiteral("判断题数"), QStringLiteral("判断总分"),
    QStringLiteral("多选题数"), QStringLiteral("多选总分"), QStringLiteral("满分"),
    QStringLiteral("创建时间"),
};

}  // namespace

std::vector<QStringList> LoadPaperList(CADOConn& questions) {
    std::vector<QStringList> rows;
    CRecordset rs = questions.Query(QStringLiteral("select * from exampaper order by rowid"));
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        QStringList cells;
        for (const QString& column : kListedColumns) {
            const QVariant value = rs.GetValue(column);
            // An invalid (null) value gives an empty cell, so every row keeps all ten cells.
            cells << (value.isValid() ? value.toString() : QString());
        }
        rows.push_back(cells);
    }
    return rows;
}

PaperDetails ReadPaperDetails(CADOConn& questions, int number) {
    PaperDetails details;
    const CRecordset rs = questions.Query(
        QStringLiteral("select * from exampaper where 编号=? order by rowid limit 1"), {number});
    if (rs.GetRecordCount() == 0) {
        return details;
    }
    details.found = true;
    // The rule text comes from the column named by the type itself, and the points from the
    // matching kPointsColumns entry; a type without points keeps an empty text.
    for (size_t type = 0; type < kQuestionTypes.size(); ++type) {
        const QString points = rs.GetString(kPointsColumns[type]);
        if (!points.isEmpty()) {
            details.texts[type] = QStringLiteral("每题") + points + QStringLiteral("分。") +
                                  rs.GetString(kQuestionTypes[type]);
        }
    }
    return details;
}

bool DeletePaper(CADOConn& questions, int number) {
    // Every early return below skips Commit; only a run through every step reaches it.
    CTransaction transaction(questions);
    const CRecordset rs = questions.Query(
        QStringLiteral("select 名称, 科目选项 from exampaper where 编号=? order by rowid limit 1"),
        {number});
    if (rs.GetRecordCount() == 0) {
        return false;
    }
    // The name and mode are read before the row goes, since the sections are deleted by the
    // paper's name afterwards.
    const QString name = rs.GetString(QStringLiteral("名称"));
    const bool multiSubject = rs.GetString(QStringLiteral("科目选项")) == kModeMultiSubject;
    if (DeleteAndRenumber(questions, kPaperTable, QStringLiteral("编号=?"), {number}) < 0) {
        return false;
    }
    if (multiSubject && !DeleteSections(questions, name)) {
        return false;
    }
    return transaction.Commit();
}
