#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CBankPassword;
}

// Asks for the system administrator's password before a bank question is
// opened in the question bank from the scores: accepted only when it holds.
class CBankPassword : public QDialog {
    Q_OBJECT

public:
    explicit CBankPassword(QWidget* parent = nullptr);
    ~CBankPassword() override;

private slots:
    void OnOk();

private:
    std::unique_ptr<Ui::CBankPassword> m_ui;
};
