#pragma once

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

class QTableWidgetItem;

namespace Ui {
class CExamLogin;
}

// Exam entry: the examinee gives name, department and job, lists his open
// exams, checks one and enters it.
class CExamLogin : public QDialog {
    Q_OBJECT

public:
    explicit CExamLogin(QWidget* parent = nullptr);
    ~CExamLogin() override;

private slots:
    void OnSelChangeDepartment(int index);
    void OnExamListItemChanged(QTableWidgetItem* item);
    void OnClearOptions();
    void OnQueryExams();
    void OnEnterExam();
    void OnBack();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void EmptyList();

    std::unique_ptr<Ui::CExamLogin> m_ui;
    // Who the listed exams were queried for: entering uses these, not what
    // the inputs hold by then.
    QString m_strExamineeName;
    QString m_department;
    QString m_job;
};
