#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CWordPaper;
}

// The printed-paper dialog: asks for the exam name, time limit and pass mark,
// draws one set of questions for the paper and writes it as a word-processor
// document (or a PDF), which the desktop's program then opens.
class CWordPaper : public QDialog {
    Q_OBJECT

public:
    explicit CWordPaper(const QString& paperName, QWidget* parent = nullptr);
    ~CWordPaper() override;

    // What "导出试卷" of paper management does with the name of its selected
    // paper: with no paper selected (empty name) it says so; otherwise it runs
    // this dialog modally over `opener`, which stays open underneath. Returns
    // Accepted when a paper was made.
    static int ExportPaper(QWidget* opener, const QString& paperName);

private slots:
    void OnClearInputs();
    void OnGeneratePaper();
    void OnGeneratePdf();

private:
    enum class Output { Document, Pdf };
    void Generate(Output output);

    std::unique_ptr<Ui::CWordPaper> m_ui;
    QString m_strPaperName;
};
