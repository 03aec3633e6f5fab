/*
 * The first screen: it puts picture faces on the five buttons and disables any way whose screen is
 * not available in this build. On an exam seat it also closes every administrator control. It then
 * hands each button to a slot. An administrator login goes through CheckAdminLogin; an accepted
 * one moves on with GoToScreen, and a refused one only shows the checker's message. Painting lays
 * a fixed background and two pictures over the dialog.
 */
#include "login.h"

#include <QPainter>

#include "admin_passwords.h"
#include "data/message_seam.h"
#include "data/data_source.h"
#include "look/look.h"
#include "look/navigation.h"
#include "ui_login.h"

CLogin::CLogin(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::CLogin>()) {
    m_ui->setupUi(this);
    // The fixed size matches the 800 by 600 rectangle that paintEvent fills with the background,
    // so the two change together.
    setFixedSize(800, 600);
    InstallEnterEscapeFilter(this);

    // Fields sit on the pale panels of the background picture.
    setStyleSheet(
        QStringLiteral("QLineEdit { background: white; border: 1px solid %1; border-radius: 4px;"
                       " padding: 0px 6px; color: #1e293b; selection-background-color: %2; }"
                       "QLineEdit:focus { border: 1px solid %2; }")
            .arg(kFieldBorderColour.name(), kAccentColour.name()));

    SetPictureFace(m_ui->examLoginButton, kLoginButtonFace);
    SetPictureFace(m_ui->sysLoginButton, kLoginButtonFace);
    SetPictureFace(m_ui->takeExamButton, kTakeExamButtonFace);
    SetPictureFace(m_ui->exitButton, kExitButtonFace);
    SetPictureFace(m_ui->aboutButton, kAboutButtonFace);

    // A way that leads to a screen this build does not have stays closed.
    m_ui->examLoginButton->setEnabled(IsScreenAvailable(ScreenId::ExamManager));
    m_ui->sysLoginButton->setEnabled(IsScreenAvailable(ScreenId::Admin));
    m_ui->takeExamButton->setEnabled(IsScreenAvailable(ScreenId::ExamEntry));
    // An exam seat offers only the examinee's way.
    if (CurrentDataSource().seat) {
        for (QWidget* admin : std::initializer_list<QWidget*>{
                 m_ui->examUserEdit, m_ui->examPasswordEdit, m_ui->examLoginButton,
                 m_ui->sysUserEdit, m_ui->sysPasswordEdit, m_ui->sysLoginButton}) {
            admin->setEnabled(false);
            admin->setToolTip(kExamSeatRefusalText);
        }
    }

    connect(m_ui->examLoginButton, &QPushButton::clicked, this, &CLogin::OnExamAdminLogin);
    connect(m_ui->sysLoginButton, &QPushButton::clicked, this, &CLogin::OnSysAdminLogin);
    connect(m_ui->takeExamButton, &QPushButton::clicked, this, &CLogin::OnTakeExam);
    connect(m_ui->exitButton, &QPushButton::clicked, this, &CLogin::OnExit);
    connect(m_ui->aboutButton, &QPushButton::clicked, this, &CLogin::OnAbout);
}

CLogin::~CLogin() = default;

void CLogin::Login(AdminRole role, const QString& user, const QString& password) {
    AdminMessage message;
    // Any outcome other than Accepted is refused with the title and text the check wrote into
    // message.
    if (CheckAdminLogin(role, user, password, &message) != LoginCheck::Accepted) {
        Seam().Notice(message.text, message.title);  // the typed texts stay
        return;
    }
    // Only the system administrator goes to the Admin screen; every other role that passes goes to
    // the exam manager.
    GoToScreen(this, role == AdminRole::SystemAdmin ? ScreenId::Admin : ScreenId::ExamManager);
}

void CLogin::OnExamAdminLogin() {
    Login(AdminRole::ExamAdmin, m_ui->examUserEdit->text(), m_ui->examPasswordEdit->text());
}

void CLogin::OnSysAdminLogin() {
    Login(AdminRole::SystemAdmin, m_ui->sysUserEdit->text(), m_ui->sysPasswordEdit->text());
}

void CLogin::OnTakeExam() {
    GoToScreen(this, ScreenId::ExamEntry);
}

void CLogin::OnExit() {
    OnExitProgram();
}

void CLogin::OnAbout() {
    ShowAboutMessage();
}

void CLogin::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPicture(painter, kLoginBackground, QRect(0, 0, 800, 600));
    // Drawn after the background so that the badge and watermark lie over it.
    PaintPicture(painter, kBadgePicture, QPoint(380, 420));
    PaintPicture(painter, kWatermarkPicture, QPoint(35, 285));
}
