/*
 * Password dialog that accepts only when CheckSystemAdminPassword grants access. On any other
 * result it clears the entry, shows the returned message and refocuses the field, so the user can
 * try again.
 */
#include "scores/cbankpassword.h"

#include "data/message_seam.h"
#include "look/look.h"
#include "scores/bank_access.h"
#include "ui_cbankpassword.h"

CBankPassword::CBankPassword(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::CBankPassword>()) {
    m_ui->setupUi(this);
    setFixedSize(size());
    SetAccentButton(m_ui->okButton);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CBankPassword::OnOk);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CBankPassword::~CBankPassword() = default;

void CBankPassword::OnOk() {
    QString message;
    // Every result other than Granted counts as a refusal.
    if (CheckSystemAdminPassword(m_ui->passwordEdit->text(), &message) != BankAccess::Granted) {
        m_ui->passwordEdit->clear();
        Seam().Notice(message, kNoticeTitle);
        m_ui->passwordEdit->setFocus();
        return;
    }
    accept();
}
