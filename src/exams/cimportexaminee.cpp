/*
 * Describes the examinee sheet and the personnel database to the shared import prompt. The
 * description is built anew both for the constructor and for ChooseAndImport; its import step runs
 * ImportExaminees and maps that outcome onto the prompt's.
 */
#include "cimportexaminee.h"

#include "data/schema.h"
#include "examinee_import.h"

CImportExaminee::CImportExaminee(const QString& path, QWidget* parent)
    : CImportPrompt(Description(), path, parent) {}

ImportPromptDescription CImportExaminee::Description() {
    ImportPromptDescription description;
    description.windowTitle = QStringLiteral("奥凡—导入考生提示");
    description.fileCaption = QStringLiteral("批量导入考生");
    description.baseName = kExamineeSheetBaseName;
    description.sheetFileName = QStringLiteral("examinee.xls");
    description.wrongNameText = kChooseExamineeSheetText;
    description.whatText = QStringLiteral("考生");
    description.databaseFile = kPersonnelDb;
    description.cancelledText = QStringLiteral("导入已取消，考生库没有任何改动。");
    // The import uses the connection and progress the prompt hands it, with the progress
    // relabelled while the register is written.
    description.import = [](CADOConn& conn, const QString& path, const WorkProgress& report) {
        const ImportOutcome outcome = ImportExaminees(
            conn, path, LabelledImportProgress(report, QStringLiteral("正在写入考生库……")));
        // Imported and Cancelled map across; every other status becomes Refused, and the message
        // passes through unchanged.
        return ImportPromptOutcome{outcome.status == ImportOutcome::Status::Imported
                                       ? ImportPromptOutcome::Status::Imported
                                   : outcome.status == ImportOutcome::Status::Cancelled
                                       ? ImportPromptOutcome::Status::Cancelled
                                       : ImportPromptOutcome::Status::Refused,
                                   outcome.message};
    };
    return description;
}

// emptyList goes to the prompt, which the console uses to empty its list.
void CImportExaminee::ChooseAndImport(QWidget* opener, const std::function<void()>& emptyList) {
    CImportPrompt::ChooseAndImport(opener, Description(), emptyList);
}
