#pragma once

#include <QDialog>
#include <memory>

#include "records/exam_questions.h"
#include "taking/taking_screens.h"

class CADOConn;

namespace Ui {
class CSeeAchievement;
}

// The answer review after the report: each question with the examinee's answer
// beside the standard answer, and every number marked right or wrong.
class CSeeAchievement : public QDialog {
    Q_OBJECT

public:
    explicit CSeeAchievement(const ReportValues& values, QWidget* parent = nullptr);
    ~CSeeAchievement() override;

    int CurrentNumber() const { return m_current; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void OnPrevQuestion();
    void OnNextQuestion();
    void OnNumberClicked(int number);
    void OnBack();

private:
    void ShowQuestion(int number);
    void ShowQuestion(CADOConn& exam, int number);

    std::unique_ptr<Ui::CSeeAchievement> m_ui;
    ReportValues m_values;
    TypeCounts m_counts;
    int m_current = 0;
    bool m_leaving = false;
};
