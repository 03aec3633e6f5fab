#pragma once

#include <QDialog>
#include <memory>

#include "scores/answer_sheet.h"

namespace Ui {
class CAnswerSheet;
}

// An examinee's answer sheet, opened over the score query for an appeal: his
// questions with his answers beside the standard answers, read-only, and
// saved as a PDF to print.
class CAnswerSheet : public QDialog {
    Q_OBJECT

public:
    explicit CAnswerSheet(AnswerSheet sheet, QWidget* parent = nullptr);
    ~CAnswerSheet() override;

private slots:
    void OnExportPdf();

private:
    std::unique_ptr<Ui::CAnswerSheet> m_ui;
    AnswerSheet m_sheet;
};
