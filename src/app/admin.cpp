/*
 * Builds the system-administrator dialog from its form and wires its buttons. Four buttons lead to
 * other screens through GoToScreen, each passing a return to ScreenId::Admin. Four more hand the
 * typed passwords to the admin_passwords functions, and any message that comes back is shown
 * through the seam. Back leads to the login screen, Exit ends through OnExitProgram, and
 * paintEvent draws two fixed pictures over the dialog.
 */
#include "admin.h"

#include <QPainter>

#include "admin_passwords.h"
#include "data/message_seam.h"
#include "look/look.h"
#include "look/navigation.h"
#include "ui_admin.h"

CAdmin::CAdmin(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::CAdmin>()) {
    m_ui->setupUi(this);
    // Fixes the dialog at the size setupUi gave it, so it cannot be resized.
    setFixedSize(size());
    InstallEnterEscapeFilter(this);

    // Each way leads to one screen; a screen this build does not have keeps
    // its button closed.
    const struct {
        QPushButton* button;
        ScreenId target;
    } ways[] = {
        {m_ui->questionBankButton, ScreenId::QuestionBank},
        {m_ui->paperManagementButton, ScreenId::PaperManagement},
        {m_ui->examManagementButton, ScreenId::ExamManagement},
        {m_ui->settingsButton, ScreenId::Settings},
    };
    // A button is enabled only when IsScreenAvailable says its screen exists. The target is copied
    // out because the lambda must not capture way, which refers into ways, an array local to this
    // constructor.
    for (const auto& way : ways) {
        way.button->setEnabled(IsScreenAvailable(way.target));
        const ScreenId target = way.target;
        connect(way.button, &QPushButton::clicked, this,
                [this, target] { GoToScreen(this, target, ReturnToArgs(ScreenId::Admin)); });
    }

    connect(m_ui->sysChangeButton, &QPushButton::clicked, this, &CAdmin::OnChangeSysPassword);
    connect(m_ui->sysRestoreButton, &QPushButton::clicked, this, &CAdmin::OnRestoreSysPassword);
    connect(m_ui->examChangeButton, &QPushButton::clicked, this, &CAdmin::OnChangeExamPassword);
    connect(m_ui->examRestoreButton, &QPushButton::clicked, this, &CAdmin::OnRestoreExamPassword);
    connect(m_ui->backButton, &QPushButton::clicked, this, &CAdmin::OnBack);
    connect(m_ui->exitButton, &QPushButton::clicked, this, &CAdmin::OnExit);
}

CAdmin::~CAdmin() = default;

namespace {

// Shows nothing for empty text, so a declined question, whose result leaves the message cleared,
// brings no notice.
void Tell(const AdminMessage& message) {
    if (!message.text.isEmpty()) {
        Seam().Notice(message.text, message.title);
    }
}

}  // namespace

// The edits keep what was typed after a change or a restore.
void CAdmin::OnChangeSysPassword() {
    AdminMessage message;
    ChangeAdminPassword(AdminRole::SystemAdmin, m_ui->sysOldPasswordEdit->text(),
                        m_ui->sysNewPasswordEdit->text(), &message);
    Tell(message);
}

void CAdmin::OnRestoreSysPassword() {
    AdminMessage message;
    RestoreAdminPassword(AdminRole::SystemAdmin, &message);
    Tell(message);
}

void CAdmin::OnChangeExamPassword() {
    AdminMessage message;
    ChangeAdminPassword(AdminRole::ExamAdmin, m_ui->examOldPasswordEdit->text(),
                        m_ui->examNewPasswordEdit->text(), &message);
    Tell(message);
}

void CAdmin::OnRestoreExamPassword() {
    AdminMessage message;
    RestoreAdminPassword(AdminRole::ExamAdmin, &message);
    Tell(message);
}

// Goes back to login without return arguments.
void CAdmin::OnBack() {
    GoToScreen(this, ScreenId::Login);
}

void CAdmin::OnExit() {
    OnExitProgram();
}

void CAdmin::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPicture(painter, kWatermarkPicture, QPoint(230, 40));
    PaintPicture(painter, kBadgePicture, QPoint(550, 220));
}
