#include "question_import.h"

#include <QFile>
#include <QVariant>

#include "data/adoconn.h"
#include "data/picture_store.h"
#include "data/schema.h"
#include "records/vocabulary.h"

namespace {

// The group of the duplicate removal; the row with the smallest ID stays.
const QString kKeptQuestionIds =
    QStringLiteral("select min(id) from question group by 科目,题型,题干,答案,A,B,C,D,对象");

}  // namespace

ImportOutcome ImportQuestions(CADOConn& bank, const QString& path, const ImportProgress& progress) {
    QStringList orphans;
    SheetImportPlan plan;
    plan.table = QStringLiteral("question");
    plan.columns =
        QStringList{QStringLiteral("科目"), QStringLiteral("题型"), QStringLiteral("题干"),
                    QStringLiteral("答案"), QStringLiteral("A"),    QStringLiteral("B"),
                    QStringLiteral("C"),    QStringLiteral("D"),    QStringLiteral("难度"),
                    QStringLiteral("对象")};
    plan.required = plan.columns;
    plan.required.removeAll(QStringLiteral("C"));
    plan.required.removeAll(QStringLiteral("D"));
    plan.removeDuplicatesSql = kRemoveDuplicateQuestionsSql;
    plan.removeUnnamedSql = QStringLiteral("delete from question where 题型 is null");
    plan.failedText = QStringLiteral("导入失败，题库没有任何改动！");
    // The clean-up may drop a row with a picture while an equal older row
    // stays; note the pictures that no remaining row will show.
    plan.beforeCleanup = [&orphans](CADOConn& conn, qint64 firstAppendedId) {
        // Most banks have no pictures; spare them the grouping. Appended rows
        // carry none, so only the rows that were there before are looked at.
        const CRecordset any = conn.Query(
            QStringLiteral("select 1 from question where id<? and 图片 is not null limit 1"),
            {firstAppendedId});
        if (!any.IsOpen() || any.GetRecordCount() == 0) {
            return any.IsOpen();
        }
        const CRecordset rs = conn.Query(
            QStringLiteral("select 图片 from question where 图片 is not null and (题型 is null or "
                           "id not in(%1)) except select 图片 from question where 图片 is not "
                           "null and 题型 is not null and id in(%1)")
                .arg(kKeptQuestionIds));
        for (int row = 0; row < rs.GetRecordCount(); ++row) {
            orphans << rs.At(row, 0).toString();
        }
        return rs.IsOpen();
    };
    const ImportOutcome outcome = RunSheetImport(bank, path, plan, progress);
    if (outcome.status == ImportOutcome::Status::Imported) {
        for (const QString& picture : orphans) {
            DropSharedPicture(bank, picture.toLongLong());
            QFile::remove(PicturePath(picture));
        }
    }
    return outcome;
}
