#pragma once

#include <QDialog>
#include <memory>

#include "data/passwords.h"

namespace Ui {
class CLogin;
}

// The first screen of every run: the two administrators log in with their
// built-in user names; an examinee goes on to exam entry.
class CLogin : public QDialog {
    Q_OBJECT

public:
    explicit CLogin(QWidget* parent = nullptr);
    ~CLogin() override;

private slots:
    void OnExamAdminLogin();
    void OnSysAdminLogin();
    void OnTakeExam();
    void OnExit();
    void OnAbout();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Login(AdminRole role, const QString& user, const QString& password);

    std::unique_ptr<Ui::CLogin> m_ui;
};
