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
