#pragma once

#include <QDialog>
#include <memory>

#include "taking/taking_screens.h"

namespace Ui {
class CReport;
}

// The score report after grading: the score, pass or fail, and the way to the
// answer review. Leaving it any other way empties the exam's question table
// and ends the program.
class CReport : public QDialog {
    Q_OBJECT

public:
    explicit CReport(const ReportValues& values, QWidget* parent = nullptr);
    ~CReport() override;

    // The close box and Esc end the program like "退出".
    void reject() override;

private slots:
    void OnViewExam();
    void OnExit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::CReport> m_ui;
    ReportValues m_values;
    bool m_leaving = false;
};
