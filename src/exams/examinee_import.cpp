/*
 * Imports the examinee register from a workbook by describing the work as a SheetImportPlan and
 * handing it to RunSheetImport. The same three columns serve as the columns read, the names
 * written and the required fields. The plan carries the SQL that removes duplicate and unnamed
 * rows, the failure text, and a row check that refuses the sheet when a cell has a ';' or a line
 * break.
 */
#include "examinee_import.h"

#include "data/adoconn.h"
#include "data/schema.h"
#include "data/settings_file.h"

ImportOutcome ImportExaminees(CADOConn& personnel, const QString& path,
                              const ImportProgress& progress) {
    SheetImportPlan plan;
    plan.table = QStringLiteral("examinee");
    plan.columns =
        QStringList{QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("职务")};
    plan.names = plan.columns;
    plan.required = plan.columns;
    plan.removeDuplicatesSql = kRemoveDuplicateExamineesSql;
    plan.removeUnnamedSql = QStringLiteral("delete from examinee where 姓名 is null");
    plan.failedText = QStringLiteral("导入失败，考生库没有任何改动！");
    // The register refuses ';' in these texts, as the console does for a name.
    plan.checkRows = [](const std::vector<QStringList>& rows) {
        static const QString kRefusals[] = {QStringLiteral("考生姓名中不能含有';'！"),
                                            QStringLiteral("部门名称中不能含有';'！"),
                                            QStringLiteral("职务名称中不能含有';'！")};
        for (const QStringList& row : rows) {
            for (int column = 0; column < 3; ++column) {
                if (row[column].contains(QLatin1Char(';'))) {
                    return kRefusals[column];
                }
                if (HasLineBreak(row[column])) {
                    return QStringLiteral("考生信息中不能含有换行符（“%1”）！")
                        .arg(row[column].simplified());
                }
            }
        }
        return QString();
    };
    return RunSheetImport(personnel, path, plan, progress);
}
