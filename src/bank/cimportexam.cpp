/*
 * Fills the shared import prompt's description for the question workbook and adapts
 * ImportQuestions to it. The constructor and ChooseAndImport each build a fresh description, so
 * both paths show the same texts and run the same import.
 */
#include "cimportexam.h"

#include "data/schema.h"
#include "question_import.h"

CImportExam::CImportExam(const QString& path, QWidget* parent)
    : CImportPrompt(Description(), path, parent) {}

ImportPromptDescription CImportExam::Description() {
    ImportPromptDescription description;
    description.windowTitle = QStringLiteral("奥凡—题库导入提示");
    description.fileCaption = QStringLiteral("题库导入");
    description.baseName = kQuestionSheetBaseName;
    description.sheetFileName = QStringLiteral("questions.xls");
    description.wrongNameText = kChooseQuestionSheetText;
    description.whatText = QStringLiteral("题库");
    description.databaseFile = kQuestionsDb;
    description.cancelledText = QStringLiteral("导入已取消，题库没有任何改动。");
    // The callback wraps the progress report so each step carries the writing label. It then maps
    // the import status onto the prompt's status: Imported and Cancelled pass through, and any
    // other status counts as Refused. The message is passed on unchanged.
    description.import = [](CADOConn& conn, const QString& path, const WorkProgress& report) {
        const ImportOutcome outcome = ImportQuestions(
            conn, path, LabelledImportProgress(report, QStringLiteral("正在写入题库……")));
        return ImportPromptOutcome{outcome.status == ImportOutcome::Status::Imported
                                       ? ImportPromptOutcome::Status::Imported
                                   : outcome.status == ImportOutcome::Status::Cancelled
                                       ? ImportPromptOutcome::Status::Cancelled
                                       : ImportPromptOutcome::Status::Refused,
                                   outcome.message};
    };
    return description;
}

void CImportExam::ChooseAndImport(QWidget* opener, const std::function<void()>& emptyList) {
    CImportPrompt::ChooseAndImport(opener, Description(), emptyList);
}
