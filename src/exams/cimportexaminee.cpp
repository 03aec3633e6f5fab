#include "cimportexaminee.h"

#include "data/message_seam.h"
#include "data/schema.h"
#include "examinee_import.h"
#include "look/import_prompt.h"
#include "ui_cimportexaminee.h"

CImportExaminee::CImportExaminee(const QString& path, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CImportExaminee>()), m_strPath(path) {
    m_ui->setupUi(this);
    SetUpImportPrompt(this, m_ui->notePanelFrame, m_ui->exitButton);
    connect(m_ui->importButton, &QPushButton::clicked, this, &CImportExaminee::OnImport);
}

CImportExaminee::~CImportExaminee() = default;

void CImportExaminee::ChooseAndImport(QWidget* opener, const std::function<void()>& emptyList) {
    const QString path = ChooseImportFile(QStringLiteral("批量导入考生"), kExamineeSheetBaseName,
                                          kChooseExamineeSheetText);
    if (path.isEmpty()) {
        return;
    }
    CImportExaminee dialog(path, opener);
    if (emptyList) {
        connect(&dialog, &CImportExaminee::Imported, opener, emptyList);
    }
    dialog.exec();
}

void CImportExaminee::OnImport() {
    ImportOutcome outcome;
    const bool opened =
        RunPromptWork(this, kPersonnelDb, [&](CADOConn& conn, const WorkProgress& report) {
            outcome =
                ImportExaminees(conn, m_strPath,
                                LabelledImportProgress(report, QStringLiteral("正在写入考生库……")));
        });
    if (opened) {
        Seam().Notice(outcome.status == ImportOutcome::Status::Cancelled
                          ? QStringLiteral("导入已取消，考生库没有任何改动。")
                          : outcome.message,
                      kNoticeTitle);
        if (outcome.status == ImportOutcome::Status::Imported) {
            emit Imported();
        }
    }
    accept();
}
