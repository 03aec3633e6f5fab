#include "cimportexam.h"

#include "data/message_seam.h"
#include "data/schema.h"
#include "look/import_prompt.h"
#include "question_import.h"
#include "ui_cimportexam.h"

CImportExam::CImportExam(const QString& path, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CImportExam>()), m_strPath(path) {
    m_ui->setupUi(this);
    SetUpImportPrompt(this, m_ui->notePanelFrame, m_ui->exitButton);
    connect(m_ui->importButton, &QPushButton::clicked, this, &CImportExam::OnImport);
}

CImportExam::~CImportExam() = default;

void CImportExam::ChooseAndImport(QWidget* opener, const std::function<void()>& emptyList) {
    const QString path = ChooseImportFile(QStringLiteral("题库导入"), kQuestionSheetBaseName,
                                          kChooseQuestionSheetText);
    if (path.isEmpty()) {
        return;
    }
    CImportExam dialog(path, opener);
    if (emptyList) {
        connect(&dialog, &CImportExam::Imported, opener, emptyList);
    }
    dialog.exec();
}

void CImportExam::OnImport() {
    ImportOutcome outcome;
    const bool opened =
        RunPromptWork(this, kQuestionsDb, [&](CADOConn& conn, const WorkProgress& report) {
            outcome = ImportQuestions(
                conn, m_strPath, LabelledImportProgress(report, QStringLiteral("正在写入题库……")));
        });
    if (opened) {
        Seam().Notice(outcome.status == ImportOutcome::Status::Cancelled
                          ? QStringLiteral("导入已取消，题库没有任何改动。")
                          : outcome.message,
                      kNoticeTitle);
        if (outcome.status == ImportOutcome::Status::Imported) {
            emit Imported();
        }
    }
    accept();
}
