#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CAdmin;
}

// The system-administrator console: both administrators' passwords, and the
// ways to the question bank, paper management, exam management and settings.
class CAdmin : public QDialog {
    Q_OBJECT

public:
    explicit CAdmin(QWidget* parent = nullptr);
    ~CAdmin() override;

private slots:
    void OnChangeSysPassword();
    void OnRestoreSysPassword();
    void OnChangeExamPassword();
    void OnRestoreExamPassword();
    void OnBack();
    void OnExit();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::CAdmin> m_ui;
};
